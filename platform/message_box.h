#pragma once
// The deferred message box. Code inside a tick only records a request; the outer loop shows it after the
// tick has returned, so the game's state is never entered again from inside a modal box. The answer goes
// to the handler the requester gave.
//
// The system box has no check box, so a requested check box doubles the buttons: each button B comes as
// "B" (box not ticked) and as "B + <check box text>" (ticked). The initial state of the check box decides
// which of the two forms of the first button the Return key presses. Closing the box without a button
// counts as the first button with the check box left as it was.
//
// Without a display the message is printed to stderr as one line and the first button is taken. For tests
// and scripted runs, WOBBIX_MESSAGE_ANSWERS holds a comma-separated list of answers ("2", "1+checked",
// "1+unchecked"), taken off the front of the variable one per message; each such message is printed to
// stdout as one line. An answer without "+checked" leaves the check box unticked; a missing or unreadable
// answer (or an absent button) is button 1.

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace wx {

struct MessageAnswer {
    // 1-based index of the chosen button.
    int Button = 1;
    bool Checked = false;
};

using MessageAnswerHandler = std::function<void(const MessageAnswer&)>;

// What the system box shows beside the text.
enum class MessageKind { Information, Error };

constexpr size_t MaxMessageButtons = 3;

// Texts are UTF-8. Empty button texts are absent buttons; a message with none shows "OK". An empty check
// box text means no check box.
struct MessageRequest {
    std::string Title;
    std::string Text;
    std::array<std::string, MaxMessageButtons> Buttons;
    std::string CheckBoxText;
    bool CheckBoxChecked = false;
    MessageKind Kind = MessageKind::Information;
    MessageAnswerHandler OnAnswer;
};

struct MessageRequest16 {
    std::u16string Title;
    std::u16string Text;
    std::array<std::u16string, MaxMessageButtons> Buttons;
    std::u16string CheckBoxText;
    bool CheckBoxChecked = false;
    MessageKind Kind = MessageKind::Information;
    MessageAnswerHandler OnAnswer;
};

// The system box shows each line of its text as one line, however wide: the text is broken at blanks into
// lines of at most this many characters first. Line breaks of the text stay; a word longer than a line
// stays whole on a line of its own.
constexpr size_t MessageLineLength = 64;
std::string WrapMessageText(std::string_view text, size_t lineLength = MessageLineLength);

// Main thread only. Requests wait in the order they were made; none is dropped.
void RequestMessage(MessageRequest request);
void RequestMessage(MessageRequest16 request);
bool MessagePending();

// Shows the oldest waiting request, then calls its handler. Returns false when none was waiting.
bool ShowPendingMessage();

// Shows a request at once, ahead of the waiting ones and in the same ways (system box, script, stderr),
// and returns the answer; its handler is not called. Only for a message after which the caller never
// returns to the loop, such as the error that ends the program: anywhere else it would enter the game's
// state again from inside a tick.
MessageAnswer ShowMessageNow(const MessageRequest& request);

} // namespace wx
