/*
 * Shows a message through the deferred message box and turns the player's answer into settings, a
 * restarted tick and a close. ShowMessage records the controls and returns; the answer arrives
 * later and runs one of the two button handlers. Both end in CloseByButton, which closes the form
 * and then calls CloseAction.
 */
#include "core/message_dlg.h"

#include "core/main_form.h"
#include "core/setup.h"
#include "core/trace.h"
#include "platform/app.h"
#include "platform/message_box.h"

namespace wx {

TMessageForm::TMessageForm(App& app) : TheApp(app) {
    Trace(TraceMessageDlg + 0);
}

void TMessageForm::ShowMessage(const std::u16string& text, const std::u16string& first, const std::u16string& second,
                               const std::u16string& checkBoxText) {
    Trace(TraceMessageDlg + 1);
    Text = text;
    Button2Visible = !second.empty();
    Button1Left = Button2Visible ? 306 : 226;
    Button1Text = first;
    Button2Text = second;
    CheckBoxText = checkBoxText;
    CheckBoxVisible = !checkBoxText.empty();
    // The box carries the opposite sense of the setting: ticked means the dialog is not shown
    // again. The button handlers invert it back.
    CheckBoxChecked = Setup != nullptr && !Setup->ShowFullscreenDialog;
    Shown = true;

    MessageRequest16 request;
    request.Title = Caption;
    request.Text = Text;
    request.Buttons = {Button1Text, Button2Visible ? Button2Text : std::u16string(), std::u16string()};
    request.CheckBoxText = CheckBoxVisible ? CheckBoxText : std::u16string();
    request.CheckBoxChecked = CheckBoxChecked;
    // The handler keeps a pointer to this form, so the form must outlive the pending answer. The
    // tick state is copied before a button handler runs, because the handler stores it in Setup.
    request.OnAnswer = [this](const MessageAnswer& answer) {
        if (CheckBoxVisible) {
            CheckBoxChecked = answer.Checked;
        }
        if (answer.Button == 2 && Button2Visible) {
            TntButton2Click();
        } else {
            TntButton1Click();
        }
    };
    RequestMessage(std::move(request));
}

void TMessageForm::TntButton1Click() {
    Trace(TraceMessageDlg + 2);
    // Only the full-screen question has the check box, and only that question is answered without ending
    // the program: the other messages leave the timer to the close, which the quit request drives.
    if (CheckBoxVisible) {
        if (Setup != nullptr) {
            Setup->ShowFullscreenDialog = !CheckBoxChecked;
        }
        TheApp.SetTickEnabled(true);
    }
    CloseByButton();
}

void TMessageForm::TntButton2Click() {
    Trace(TraceMessageDlg + 3);
    if (CheckBoxVisible) {
        if (Setup != nullptr) {
            Setup->FullScreen = false;
            Setup->SelectedMonitor = 0;
            Setup->ShowFullscreenDialog = !CheckBoxChecked;
        }
        TheApp.SetTickEnabled(true);
    }
    CloseByButton();
}

bool TMessageForm::TntFormClose() {
    Trace(TraceMessageDlg + 4);
    if (QuitRequested) {
        // The next tick ends the program.
        TheApp.SetTickEnabled(true);
        return true;
    }
    // Set when a button handler is already closing the form. Without it, this function would call
    // the first button's handler again, which would close again without end.
    if (ClosingByButton) {
        ClosingByButton = false;
        return true;
    }
    // The nested call has already closed the form and run CloseAction, so the outer close is
    // refused.
    TntButton1Click();
    return false;
}

void TMessageForm::Close() {
    Trace(TraceMessageDlg + 5);
    if (TntFormClose()) {
        Shown = false;
    }
}

void TMessageForm::CloseByButton() {
    Trace(TraceMessageDlg + 6);
    ClosingByButton = true;
    Close();
    // Runs after Close, so that the action normally finds the form no longer visible.
    if (CloseAction) {
        CloseAction();
    }
}

} // namespace wx
