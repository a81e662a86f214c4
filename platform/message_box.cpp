/*
 * Queues questions for the player and gets an answer to each, from a script, a system box or a
 * default. RequestMessage only stores a request; ShowPendingMessage takes the oldest, has
 * ShowMessageNow answer it and passes the result to the request's handler. ShowMessageNow looks
 * for scripted answers in the environment first, then tries SDL's box, and falls back to stderr
 * and the default answer when no box can be shown. The three ways build their choices with the
 * same function, so a button number means the same in each. No lock guards the queue.
 */
#include "platform/message_box.h"

#include "platform/text.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string_view>
#include <vector>

namespace wx {

namespace {

// One choice the box offers: a button of the request and the check box state that goes with it.
struct Choice {
    // The slot number counted from 1, which is also the number an answer carries.
    int Button = 1;
    bool Checked = false;
    std::string Label;
};

std::deque<MessageRequest>& PendingRequests() {
    // Built on first use, so a request made while other globals are still being constructed finds
    // a ready queue.
    static std::deque<MessageRequest> requests;
    return requests;
}

constexpr const char* ScriptVariable = "WOBBIX_MESSAGE_ANSWERS";

// Present buttons keep their slot number, so an absent middle button does not renumber the last one.
std::vector<Choice> ButtonChoices(const MessageRequest& request) {
    std::vector<Choice> choices;
    for (size_t slot = 0; slot < request.Buttons.size(); ++slot) {
        if (!request.Buttons[slot].empty()) {
            choices.push_back({static_cast<int>(slot) + 1, false, request.Buttons[slot]});
        }
    }
    // The list is never empty, which the callers that take front() rely on.
    if (choices.empty()) {
        choices.push_back({1, false, "OK"});
    }
    return choices;
}

// The answer taken when nobody chose one: the first button with the check box as it was.
MessageAnswer DefaultAnswer(const MessageRequest& request) {
    return {ButtonChoices(request).front().Button, !request.CheckBoxText.empty() && request.CheckBoxChecked};
}

std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        // Read as unsigned because a signed char would make the bytes of UTF-8 letters negative,
        // below 0x20, and blank them. Line breaks become spaces, so a message stays on one line of
        // output.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            c = ' ';
        }
    }
    return line;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads a button digit with an optional check box state: "2 + checked" is button 2 with the box
// ticked, and "2" alone leaves it unticked. The button must be one the request offers, so 2 fails
// when that slot is empty. A tick for a request without a check box is accepted but dropped. On
// failure answer is left as it was.
bool ParseAnswer(std::string_view raw, const MessageRequest& request, MessageAnswer& answer) {
    std::string_view text = Trimmed(raw);
    bool checked = false;
    const size_t plus = text.find('+');
    if (plus != std::string_view::npos) {
        const std::string_view state = Trimmed(text.substr(plus + 1));
        if (state == "checked") {
            checked = true;
        } else if (state != "unchecked") {
            return false;
        }
        text = Trimmed(text.substr(0, plus));
    }
    if (text.size() != 1 || text[0] < '1' || text[0] > '9') {
        return false;
    }
    const int button = text[0] - '0';
    for (const Choice& choice : ButtonChoices(request)) {
        if (choice.Button == button) {
            answer.Button = button;
            answer.Checked = checked && !request.CheckBoxText.empty();
            return true;
        }
    }
    return false;
}

// The answers left stay in the variable itself, so a test or a script that sets it starts afresh and a
// program started from here inherits only what is left. The variable is replaced, never removed: once
// empty it still means scripted answers.
std::string TakeScriptedAnswer(std::string_view script) {
    const size_t comma = script.find(',');
    // Both parts are copied before setenv, because script points into the environment and the call
    // may overwrite or free that text. "1,2+checked" returns "1" and leaves "2+checked"; without a
    // comma the whole text is taken and an empty string is left.
    const std::string answer(script.substr(0, comma));
    const std::string rest(comma == std::string_view::npos ? std::string_view() : script.substr(comma + 1));
    setenv(ScriptVariable, rest.c_str(), 1);
    return answer;
}

MessageAnswer ScriptedAnswer(const MessageRequest& request, const char* script) {
    const std::string raw = TakeScriptedAnswer(script);
    MessageAnswer answer;
    if (!ParseAnswer(raw, request, answer)) {
        // An unusable entry has still been used up. It gives the first button with the box
        // unticked, whereas DefaultAnswer keeps the request's initial tick.
        answer = {ButtonChoices(request).front().Button, false};
    }
    std::string line = "message \"" + OneLine(request.Title) + "\" \"" + OneLine(request.Text) + "\" buttons";
    for (const Choice& choice : ButtonChoices(request)) {
        line += " \"" + OneLine(choice.Label) + "\"";
    }
    if (!request.CheckBoxText.empty()) {
        line += " check \"" + OneLine(request.CheckBoxText) + "\"";
    }
    line += " answer " + std::to_string(answer.Button) + (answer.Checked ? "+checked" : "");
    std::printf("%s\n", line.c_str());
    // Flushed at once, so that a program reading through a pipe sees the line before the next
    // message.
    std::fflush(stdout);
    return answer;
}

// Returns false when no box could be shown (no display).
bool SystemBoxAnswer(const MessageRequest& request, MessageAnswer& answer) {
    // SDL's box has no check box, so each button is offered a second time with the check box text
    // added. Buttons 1 and 2 become four choices with ids 0 to 3, and a click on id 3 means button
    // 2, ticked.
    std::vector<Choice> choices = ButtonChoices(request);
    const bool hasCheckBox = !request.CheckBoxText.empty();
    if (hasCheckBox) {
        // The count is taken before the loop, as the list grows inside it and the loop would
        // otherwise never end.
        const size_t plain = choices.size();
        for (size_t i = 0; i < plain; ++i) {
            choices.push_back({choices[i].Button, true, choices[i].Label + " + " + request.CheckBoxText});
        }
    }
    const MessageAnswer initial = DefaultAnswer(request);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < choices.size(); ++i) {
        SDL_MessageBoxButtonData button{};
        button.buttonid = static_cast<int>(i);
        // SDL gets pointers into the labels, so choices must not change from here until the box
        // has closed.
        button.text = choices[i].Label.c_str();
        if (choices[i].Button == initial.Button && choices[i].Checked == initial.Checked) {
            button.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        buttons.push_back(button);
    }
    SDL_MessageBoxData data{};
    data.flags = (request.Kind == MessageKind::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION) |
                 SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.title = request.Title.c_str();
    // Needs a name of its own: data.message points into it while the box is open.
    const std::string text = WrapMessageText(request.Text);
    data.message = text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int hit = -1;
    if (SDL_ShowMessageBox(&data, &hit) != 0) {
        return false;
    }
    // When the box is closed without a button, hit stays negative and the initial choice is the
    // answer.
    if (hit >= 0 && static_cast<size_t>(hit) < choices.size()) {
        answer = {choices[static_cast<size_t>(hit)].Button, choices[static_cast<size_t>(hit)].Checked};
    } else {
        answer = initial;
    }
    return true;
}

} // namespace

// Fills each line with as many words as fit. At a length of 10, "one two three" has used 7 after
// "two", and 7 + 1 + 5 = 13 is too long, so "three" starts a new line. Line breaks in the text are
// kept, runs of blanks shrink to one, and a word longer than the limit stays whole.
std::string WrapMessageText(std::string_view text, size_t lineLength) {
    // Characters are counted as UTF-8 sequences, not bytes, so that a line of accented letters is no shorter.
    const auto characters = [](std::string_view part) {
        size_t count = 0;
        for (const char c : part) {
            // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter
            // counts as one.
            count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
        }
        return count;
    };
    std::string wrapped;
    size_t lineStart = 0;
    while (true) {
        const size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        size_t used = 0;
        size_t at = 0;
        while (at < line.size()) {
            const size_t blank = std::min(line.find(' ', at), line.size());
            const std::string_view word = line.substr(at, blank - at);
            at = blank + 1;
            if (word.empty()) {
                continue;
            }
            const size_t length = characters(word);
            if (used > 0 && used + 1 + length > lineLength) {
                wrapped += '\n';
                used = 0;
            } else if (used > 0) {
                wrapped += ' ';
                used += 1;
            }
            wrapped += word;
            used += length;
        }
        // A text that ends in a line break has lineEnd at size - 1, so the break is written and
        // one more pass over an empty line ends the loop.
        if (lineEnd >= text.size()) {
            break;
        }
        wrapped += '\n';
        lineStart = lineEnd + 1;
    }
    return wrapped;
}

void RequestMessage(MessageRequest request) {
    PendingRequests().push_back(std::move(request));
}

void RequestMessage(MessageRequest16 request) {
    MessageRequest converted;
    converted.Title = Utf16ToUtf8(request.Title);
    converted.Text = Utf16ToUtf8(request.Text);
    for (size_t i = 0; i < MaxMessageButtons; ++i) {
        converted.Buttons[i] = Utf16ToUtf8(request.Buttons[i]);
    }
    converted.CheckBoxText = Utf16ToUtf8(request.CheckBoxText);
    converted.CheckBoxChecked = request.CheckBoxChecked;
    converted.Kind = request.Kind;
    converted.OnAnswer = std::move(request.OnAnswer);
    RequestMessage(std::move(converted));
}

bool MessagePending() {
    return !PendingRequests().empty();
}

// Handles one request per call and returns true if there was one, even when no box could be shown.
// The call blocks while a box is open.
bool ShowPendingMessage() {
    if (PendingRequests().empty()) {
        return false;
    }
    // Taken off the queue first: the handler may well request the next message.
    MessageRequest request = std::move(PendingRequests().front());
    PendingRequests().pop_front();
    const MessageAnswer answer = ShowMessageNow(request);
    if (request.OnAnswer) {
        request.OnAnswer(answer);
    }
    return true;
}

MessageAnswer ShowMessageNow(const MessageRequest& request) {
    MessageAnswer answer;
    // Checked first, so a scripted run needs no display. A variable that is set but empty also
    // counts as a script.
    if (const char* script = std::getenv(ScriptVariable); script != nullptr) {
        answer = ScriptedAnswer(request, script);
    } else if (!SystemBoxAnswer(request, answer)) {
        std::fprintf(stderr, "%s: %s\n", OneLine(request.Title).c_str(), OneLine(request.Text).c_str());
        std::fflush(stderr);
        answer = DefaultAnswer(request);
    }
    return answer;
}

} // namespace wx
