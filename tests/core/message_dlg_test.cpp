/*
 * Shows messages on the form, answers them by script and checks the form, the settings and the
 * main timer afterwards. ShowMessage makes a message pending and the form visible;
 * ShowPendingMessage then takes the scripted answer, or TntFormClose acts as the close box. The
 * question with a check box stores its outcome in the global Setup and turns the timer on, while a
 * plain message leaves the timer off unless the program is quitting.
 */
#include "core/message_dlg.h"

#include "core/main_form.h"
#include "core/setup.h"
#include "platform/app.h"
#include "platform/displays.h"
#include "platform/message_box.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wx {
namespace {

// The message form over first-start settings, with the main timer off as the start-up leaves it while a
// message is up. Answers come from WOBBIX_MESSAGE_ANSWERS.
class MessageFormTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(UserFolder.Path().empty());
        QuitRequested = false;
        TheSetup = std::make_unique<TSetup>(UserFolder.Path().string(), Displays);
        wx::Setup = TheSetup.get();
        TheApp.SetTickEnabled(false);
    }
    void TearDown() override {
        // Takes the messages still waiting while Setup is valid, so that none is carried over into
        // the next test.
        while (ShowPendingMessage()) {
        }
        wx::Setup = nullptr;
        QuitRequested = false;
    }

    void AskFullScreen() { Form.ShowMessage(u"Full screen?", u"Yes", u"No", u"Do not ask again"); }
    void Answer(const char* answer) {
        // The script has to be in place while ShowPendingMessage runs; the variable gets its
        // former value back when the helper returns.
        test::ScopedEnv script("WOBBIX_MESSAGE_ANSWERS", answer);
        ASSERT_TRUE(ShowPendingMessage());
    }

    test::TempFolder UserFolder{"wobbix-message-form"};
    test::ScopedEnv Answers{"WOBBIX_MESSAGE_ANSWERS", ""};
    VirtualClock Clock;
    App TheApp{Clock};
    FakeDisplayEnumerator Displays;
    std::unique_ptr<TSetup> TheSetup;
    // Declared after TheApp, which it is given, so that it is built later and destroyed earlier.
    TMessageForm Form{TheApp};
};

TEST_F(MessageFormTest, TheFormIsVisibleFromShowingUntilAButtonClosedIt) {
    EXPECT_FALSE(Form.Visible());
    Form.ShowMessage(u"Data compatibility error.", u"OK", u"", u"");
    EXPECT_TRUE(Form.Visible());
    // An empty caption hides its button. The remaining one stands at 226, against 306 when two are
    // shown.
    EXPECT_FALSE(Form.Button2Visible);
    EXPECT_EQ(Form.Button1Left, 226) << "a lone button sits in the middle";
    Answer("1");
    EXPECT_FALSE(Form.Visible());
}

TEST_F(MessageFormTest, AMessageWithoutACheckBoxLeavesTheTimerOff) {
    Form.ShowMessage(u"Already running.", u"OK", u"", u"");
    Answer("1");
    EXPECT_FALSE(TheApp.TickEnabled());
}

TEST_F(MessageFormTest, WhenTheProgramQuitsClosingSwitchesTheTimerOnSoTheNextTickEndsIt) {
    QuitRequested = true;
    Form.ShowMessage(u"Already running.", u"OK", u"", u"");
    Answer("1");
    EXPECT_TRUE(TheApp.TickEnabled());
    EXPECT_FALSE(Form.Visible());
}

TEST_F(MessageFormTest, TheCloseBoxOfTheQuestionKeepsFullScreenAndStoresTheCheckBox) {
    wx::Setup->FullScreen = true;
    wx::Setup->ShowFullscreenDialog = false;
    AskFullScreen();
    EXPECT_TRUE(Form.CheckBoxChecked) << "the box starts ticked when the question is not to be asked";
    // The result is false, yet the form is hidden afterwards and the full-screen setting stays as
    // it was.
    EXPECT_FALSE(Form.TntFormClose()) << "the close box does not close by itself";
    EXPECT_FALSE(Form.Visible());
    EXPECT_TRUE(wx::Setup->FullScreen);
    EXPECT_FALSE(wx::Setup->ShowFullscreenDialog);
    EXPECT_TRUE(TheApp.TickEnabled());
}

// Answer is the script: the number of the button, with +checked for a ticked box. The last three
// fields are the settings expected afterwards.
struct AnswerCase {
    const char* Name;
    const char* Answer;
    bool FullScreen;
    int32_t Monitor;
    bool AskAgain;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.Name;
}

class FullscreenAnswers : public MessageFormTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(FullscreenAnswers, TheAnswerIsStoredInTheSettingsAndTheTimerRunsAgain) {
    const AnswerCase& c = GetParam();
    // Starting from full screen on monitor 1 shows that the first button keeps both values and the
    // second sets them to false and 0.
    wx::Setup->FullScreen = true;
    wx::Setup->SelectedMonitor = 1;
    int closeActions = 0;
    Form.CloseAction = [&closeActions] { ++closeActions; };
    AskFullScreen();
    EXPECT_EQ(Form.Button1Left, 306);
    Answer(c.Answer);
    EXPECT_EQ(wx::Setup->FullScreen, c.FullScreen);
    EXPECT_EQ(wx::Setup->SelectedMonitor, c.Monitor);
    EXPECT_EQ(wx::Setup->ShowFullscreenDialog, c.AskAgain);
    EXPECT_TRUE(TheApp.TickEnabled());
    EXPECT_FALSE(Form.Visible());
    EXPECT_EQ(closeActions, 1);
}

// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Answers, FullscreenAnswers,
                         testing::Values(AnswerCase{"Yes", "1", true, 1, true},
                                         AnswerCase{"YesTicked", "1+checked", true, 1, false},
                                         AnswerCase{"No", "2", false, 0, true},
                                         AnswerCase{"NoTicked", "2+checked", false, 0, false}),
                         [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace wx
