/*
 * Checks how the firewall notice is shown, closed and destroyed, and what a network object reports
 * when hosting fails. The fixture fills the language texts that the notice displays and sets its
 * answers through an environment variable. A test then calls FormShow, which leaves a message
 * pending, and ShowPendingMessage, which answers it and so runs the close callback.
 */
#include "core/texts.h"
#include "net/dx_network.h"
#include "net/message_dlg_firewall.h"
#include "platform/message_box.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace wx {
namespace {

class FirewallNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        LanguageTexts[FirewallNoticeTextEntry] = u"A firewall may block the game.";
        LanguageTexts[FirewallNoticeButtonEntry] = u"Fine";
    }
    void TearDown() override {
        // Pending messages outlive the notice that raised them, so any left over are answered here
        // and cannot reach the next test.
        while (ShowPendingMessage()) {
        }
        LanguageTexts[FirewallNoticeTextEntry].clear();
        LanguageTexts[FirewallNoticeButtonEntry].clear();
    }

    test::ScopedEnv Answers{"WOBBIX_MESSAGE_ANSWERS", "1,1"};
};

TEST_F(FirewallNoticeTest, ShowingSetsTheShownFlagAndClosingRunsTheCloseCallbackEachTime) {
    int closes = 0;
    TMessageDlgFirewall notice([&closes] { closes += 1; });
    EXPECT_FALSE(notice.Shown);
    EXPECT_FALSE(notice.Visible());

    for (int round = 1; round <= 2; ++round) {
        notice.FormShow();
        EXPECT_TRUE(notice.Shown);
        EXPECT_TRUE(notice.Visible());
        EXPECT_EQ(notice.LabelText, u"A firewall may block the game.");
        EXPECT_EQ(notice.ButtonText, u"Fine");
        // Showing alone must not run the callback: in round 2 the count is still 1 until the
        // message is answered.
        EXPECT_EQ(closes, round - 1);

        ASSERT_TRUE(ShowPendingMessage());
        EXPECT_FALSE(notice.Visible());
        EXPECT_TRUE(notice.Shown);
        EXPECT_EQ(closes, round);
    }
}

TEST_F(FirewallNoticeTest, AnAnswerAfterTheNoticeIsGoneReachesNothing) {
    int closes = 0;
    auto notice = std::make_unique<TMessageDlgFirewall>([&closes] { closes += 1; });
    notice->FormShow();
    // The notice is destroyed while its message is still pending. The message can be answered
    // afterwards, but the callback must no longer run.
    notice.reset();
    ASSERT_TRUE(ShowPendingMessage());
    EXPECT_EQ(closes, 0);
}

TEST(Network, HostingFailsAndKeepsTheFailureWhileThereIsNoSessionLayer) {
    TICSNetwork network;
    EXPECT_EQ(network.ErrorCode, NetResultOk);
    EXPECT_EQ(network.Host(u"", u"", true, 0, FirewallProbePort), NetResultFailed);
    EXPECT_EQ(network.ErrorCode, NetResultFailed);
    // Set by hand so that CloseSession has something to clear, although no session was ever
    // opened.
    network.LanDiscoveryActive = true;
    network.CloseSession();
    EXPECT_FALSE(network.LanDiscoveryActive);
}

} // namespace
} // namespace wx
