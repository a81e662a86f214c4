/*
 * Messages are queued by RequestMessage and shown one per call of ShowPendingMessage, which hands
 * the result to the request's OnAnswer handler. The tests steer the answer through the
 * environment: a script variable replaces the user, and with neither script nor display the text
 * goes to stderr and the first button is taken. Queue and environment belong to the whole process,
 * so each test must show everything it requested and restore the variables through ScopedEnv. The
 * last test covers line wrapping, which needs no queue.
 */
#include "platform/message_box.h"

#include "support/scoped_env.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wx {
namespace {

using test::ScopedEnv;

// The full-screen question: two buttons and the check box.
MessageRequest Question(std::vector<MessageAnswer>& answers) {
    MessageRequest request;
    request.Title = "Wobbix Tournament";
    request.Text = "Play in full screen?";
    request.Buttons = {"Yes", "No", ""};
    request.CheckBoxText = "Don't ask again";
    // The handler holds a reference to the vector, so the vector must live until the message has
    // been answered.
    request.OnAnswer = [&answers](const MessageAnswer& answer) { answers.push_back(answer); };
    return request;
}

struct ScriptCase {
    const char* Name;
    const char* Script;
    int Button;
    bool Checked;
};

// GoogleTest finds this function by its name and argument type and uses it to print a parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.Name;
}

class ScriptedAnswers : public testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptedAnswers, TheScriptAnswersTheQuestion) {
    const ScriptCase& c = GetParam();
    ScopedEnv script("WOBBIX_MESSAGE_ANSWERS", c.Script);
    std::vector<MessageAnswer> answers;
    RequestMessage(Question(answers));
    ASSERT_TRUE(ShowPendingMessage());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Button, c.Button);
    EXPECT_EQ(answers[0].Checked, c.Checked);
}

// Blanks around the parts are ignored. An answer that names an absent button or does not parse as
// a whole gives button 1 unticked: "2+maybe" does not keep its 2. The names become part of the
// test names, so they must consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(Answers, ScriptedAnswers,
                         testing::Values(ScriptCase{"SecondButton", "2", 2, false},
                                         ScriptCase{"FirstButtonTicked", "1+checked", 1, true},
                                         ScriptCase{"SecondButtonUnticked", " 2 + unchecked ", 2, false},
                                         ScriptCase{"AbsentButtonIsTheFirst", "3", 1, false},
                                         ScriptCase{"GarbageIsTheFirst", "yes please", 1, false},
                                         ScriptCase{"UnknownStateIsTheFirst", "2+maybe", 1, false},
                                         ScriptCase{"EmptyScriptIsTheFirst", "", 1, false}),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.Name); });

TEST(MessageBox, ScriptedAnswersAreUsedInOrderAndEachMessageIsOneLineOnStdout) {
    // One entry is used per message. After the first, the variable holds "1", and after the second
    // it is empty but still set, so later calls read from where the earlier ones stopped.
    ScopedEnv script("WOBBIX_MESSAGE_ANSWERS", "2+checked,1");
    std::vector<MessageAnswer> answers;
    RequestMessage(Question(answers));
    MessageRequest16 notice;
    notice.Title = u"Wobbix Tournament";
    // The line break must come out as a blank, so that a message stays one line of output, and the
    // accented letter must arrive as the UTF-8 bytes c3 a4.
    notice.Text = u"Another copy\nis running \u00e4";
    notice.Buttons = {u"OK", u"", u""};
    notice.OnAnswer = [&answers](const MessageAnswer& answer) { answers.push_back(answer); };
    RequestMessage(notice);
    EXPECT_TRUE(MessagePending());

    // Capture spans both messages, so the text below also checks their order. Buttons are listed
    // as far as they exist, and the check box part is left out for the notice, which has none.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ShowPendingMessage());
    EXPECT_STREQ(std::getenv("WOBBIX_MESSAGE_ANSWERS"), "1");
    EXPECT_TRUE(ShowPendingMessage());
    EXPECT_STREQ(std::getenv("WOBBIX_MESSAGE_ANSWERS"), "");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(MessagePending());
    EXPECT_FALSE(ShowPendingMessage());

    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].Button, 2);
    EXPECT_TRUE(answers[0].Checked);
    EXPECT_EQ(answers[1].Button, 1);
    EXPECT_FALSE(answers[1].Checked);
    EXPECT_EQ(printed, "message \"Wobbix Tournament\" \"Play in full screen?\" buttons \"Yes\" \"No\" check \"Don't "
                       "ask again\" answer 2+checked\n"
                       "message \"Wobbix Tournament\" \"Another copy is running \xc3\xa4\" buttons \"OK\" answer 1\n");
}

TEST(MessageBox, AHandlerMayRequestTheNextMessageWhichWaitsForTheNextCall) {
    ScopedEnv script("WOBBIX_MESSAGE_ANSWERS", "1,1");
    int shown = 0;
    MessageRequest second;
    second.Text = "second";
    second.OnAnswer = [&](const MessageAnswer&) { ++shown; };
    MessageRequest first;
    first.Text = "first";
    // The handler runs inside ShowPendingMessage and adds to the queue at that moment. The new
    // message must wait for the next call: one call shows one message, so shown is 1 after the
    // first and 2 after the second.
    first.OnAnswer = [&](const MessageAnswer&) {
        ++shown;
        RequestMessage(second);
    };
    RequestMessage(first);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ShowPendingMessage());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(MessagePending());
    EXPECT_TRUE(ShowPendingMessage());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown, 2);
}

TEST(MessageBox, WithoutADisplayTheTextGoesToStderrAndTheFirstButtonIsTaken) {
    // A null value stands for an unset variable. All three have to be unset, since a script would
    // answer first and either display variable could lead to a real box that waits for a user.
    ScopedEnv script("WOBBIX_MESSAGE_ANSWERS", nullptr);
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    std::vector<MessageAnswer> answers;
    MessageRequest request = Question(answers);
    // The carriage return and the line feed each become a blank, which explains the two blanks
    // before the line end in the expected output.
    request.Text = "Data compatibility error.\r\n";
    request.CheckBoxChecked = true;
    RequestMessage(request);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ShowPendingMessage());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "Wobbix Tournament: Data compatibility error.  \n");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Button, 1);
    EXPECT_TRUE(answers[0].Checked) << "the check box keeps the state it was shown with";
}

// The system box draws each line of its text as one line: a long sentence would run off the screen.
TEST(MessageBox, ALongTextIsBrokenAtBlanksIntoLinesTheBoxCanShow) {
    struct Case {
        const char* Name;
        std::string Text;
        size_t Length;
        std::string Wrapped;
    };
    // With a length of 9, "one two" fits, but adding "three" would make 13 and "three four" makes
    // 10, so both breaks are needed. The accented row has 8 bytes but 5 characters and fits a
    // length of 5, so the count must not be in bytes.
    const Case cases[] = {
        {"short text", "Play in full screen?", 64, "Play in full screen?"},
        {"broken at the last blank that fits", "one two three four", 9, "one two\nthree\nfour"},
        {"line breaks of the text stay", "first line\nsecond", 64, "first line\nsecond"},
        {"a word longer than a line stays whole", "a verylongword b", 5, "a\nverylongword\nb"},
        {"runs of blanks become one", "a   b", 64, "a b"},
        {"accented letters count once", "\xC3\xA9\xC3\xA9\xC3\xA9 x", 5, "\xC3\xA9\xC3\xA9\xC3\xA9 x"},
        {"empty text", "", 64, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrapMessageText(c.Text, c.Length), c.Wrapped) << c.Name;
    }
    // Forty words of four letters and a blank give 200 characters, wrapped here with the default
    // length.
    std::string sentence;
    for (int i = 0; i < 40; ++i) {
        sentence += "word ";
    }
    const std::string wrapped = WrapMessageText(sentence);
    size_t start = 0;
    while (start < wrapped.size()) {
        // The last line has no line break after it; find then returns npos, and the minimum turns
        // that into the end of the text. Characters are single bytes here, so the byte distance is
        // the line length.
        const size_t end = std::min(wrapped.find('\n', start), wrapped.size());
        EXPECT_LE(end - start, MessageLineLength);
        start = end + 1;
    }
}

} // namespace
} // namespace wx
