#pragma once
// The message form: the one small window through which the game talks to the player before its own
// menus exist (the full-screen question and the start-up failures). It is shown while the main timer is
// off, and closing it lets the start-up go on or end.
//
// A modal box inside a tick would leave the timer off for good, so the form is shown through the
// deferred message box: ShowMessage records the request, the loop shows it after the tick has returned
// and then runs the handler of the button that was chosen. The system box has no check box of its own;
// the message box layer offers each button with and without it.

#include <cstdint>
#include <functional>
#include <string>

namespace wx {

class App;

class TMessageForm {
public:
    static constexpr const char16_t* Caption = u"Wobbix Tournament";

    // The app's tick is the main timer the buttons switch back on.
    explicit TMessageForm(App& app);

    // An empty second text hides the second button; an empty check-box text hides the check box.
    void ShowMessage(const std::u16string& text, const std::u16string& first, const std::u16string& second,
                     const std::u16string& checkBoxText);

    // The yes answer.
    void TntButton1Click();
    // The no answer.
    void TntButton2Click();
    // Whether the form may close. The close box of the window counts as the first button.
    bool TntFormClose();
    void TntFormShow() {}

    // From ShowMessage until a button handler has closed the form.
    bool Visible() const { return Shown; }

    // Called after either button has closed the form; set or cleared by the caller before ShowMessage.
    std::function<void()> CloseAction;

    // The controls as the last ShowMessage set them.
    std::u16string Text;
    std::u16string Button1Text;
    std::u16string Button2Text;
    std::u16string CheckBoxText;
    bool Button2Visible = false;
    // The first button sits in the middle when it is alone.
    int32_t Button1Left = 226;
    bool CheckBoxVisible = false;
    bool CheckBoxChecked = false;

private:
    void Close();
    // Both buttons close the form the same way and then run the close action.
    void CloseByButton();

    App& TheApp;
    bool Shown = false;
    bool ClosingByButton = false;
};

} // namespace wx
