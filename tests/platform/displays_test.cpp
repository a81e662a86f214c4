/*
 * Checks two display enumerators: a fake that answers from records the test fills in, and one that
 * asks SDL. Both are held to the same rule, that an index outside the range gets an empty or false
 * answer. The fake is compared with exact values, while the SDL tests take the displays the
 * machine has and check mainly that sizes are positive and answers agree. The last test changes
 * SDL_VIDEODRIVER for the whole process and must put it back.
 */
#include "platform/displays.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace wx {
namespace {

// The second display sits to the right of the first, has no desktop mode and is the primary one,
// so code that takes display 0 for the primary would be noticed.
FakeDisplayEnumerator TwoMonitors() {
    FakeDisplayEnumerator fake;
    fake.Displays.push_back({{0, 0, 1920, 1080},
                             DisplayMode{1920, 1080, 32, 60},
                             {{1920, 1080, 32, 60}, {1024, 768, 32, 75}, {1024, 768, 16, 60}},
                             "first",
                             false});
    fake.Displays.push_back({{1920, 0, 1280, 1024}, std::nullopt, {{1280, 1024, 32, 60}}, "second", true});
    return fake;
}

TEST(FakeDisplays, ReportWhatTheTestFilledAndNothingOutsideIt) {
    FakeDisplayEnumerator fake = TwoMonitors();
    DisplayEnumerator& displays = fake;
    EXPECT_EQ(displays.DisplayCount(), 2);
    EXPECT_EQ(displays.Bounds(1), (DisplayBounds{1920, 0, 1280, 1024}));
    EXPECT_EQ(displays.DesktopMode(0), (DisplayMode{1920, 1080, 32, 60}));
    EXPECT_FALSE(displays.DesktopMode(1).has_value());
    EXPECT_EQ(displays.Modes(0).size(), 3u);
    EXPECT_EQ(displays.DeviceName(1), "second");
    EXPECT_TRUE(displays.IsPrimary(1));
    // Covers the nearest index on either side of the range and the two extremes of the type.
    for (int32_t outside : {-1, 2, INT32_MIN, INT32_MAX}) {
        EXPECT_FALSE(displays.Bounds(outside).has_value()) << outside;
        EXPECT_FALSE(displays.DesktopMode(outside).has_value()) << outside;
        EXPECT_TRUE(displays.Modes(outside).empty()) << outside;
        EXPECT_EQ(displays.DeviceName(outside), "") << outside;
        EXPECT_FALSE(displays.IsPrimary(outside)) << outside;
        // Display 1 does list this mode, so only the index can be the reason for the refusal.
        EXPECT_FALSE(displays.SwitchMode(nullptr, outside, {1280, 1024, 32, 60})) << outside;
    }
}

TEST(FakeDisplays, AcceptOnlyListedModesAndRecordSwitchesAndRestores) {
    FakeDisplayEnumerator fake = TwoMonitors();
    EXPECT_TRUE(fake.SwitchMode(nullptr, 0, {1024, 768, 32, 75}));
    // Each number occurs in a listed mode, but no entry has all four: 1024 by 768 at 32 bits goes
    // with 75, and at 16 bits with 60. The mode has to match as a whole.
    EXPECT_FALSE(fake.SwitchMode(nullptr, 0, {1024, 768, 32, 60}));
    EXPECT_FALSE(fake.SwitchMode(nullptr, 1, {1024, 768, 32, 75}));
    fake.RestoreMode(nullptr);
    // Of the three attempts only the accepted one is recorded.
    EXPECT_EQ(fake.Switches, (std::vector<FakeDisplayEnumerator::Switch>{{0, {1024, 768, 32, 75}}}));
    EXPECT_EQ(fake.RestoreCount, 1);
}

TEST(SdlDisplays, AnswerConsistentlyForEveryDisplayTheyCount) {
    SdlDisplayEnumerator displays;
    int32_t count = displays.DisplayCount();
    if (count == 0) {
        // The skip also returns from the test, so the checks on display 0 below run only when
        // there is one.
        GTEST_SKIP() << "no display on this machine";
    }
    EXPECT_EQ(displays.DisplayCount(), count);
    for (int32_t i = 0; i < count; ++i) {
        std::optional<DisplayBounds> bounds = displays.Bounds(i);
        ASSERT_TRUE(bounds.has_value()) << i;
        EXPECT_GT(bounds->Width, 0);
        EXPECT_GT(bounds->Height, 0);
        std::optional<DisplayMode> desktop = displays.DesktopMode(i);
        ASSERT_TRUE(desktop.has_value()) << i;
        EXPECT_GT(desktop->Width, 0);
        for (const DisplayMode& mode : displays.Modes(i)) {
            EXPECT_GT(mode.Width, 0);
            EXPECT_GT(mode.Height, 0);
            EXPECT_GT(mode.BitsPerPixel, 0);
        }
    }
    EXPECT_TRUE(displays.IsPrimary(0));
    // The count itself is the first index past the end.
    EXPECT_FALSE(displays.Bounds(count).has_value());
    EXPECT_TRUE(displays.Modes(-1).empty());
    EXPECT_FALSE(displays.SwitchMode(nullptr, 0, {640, 480, 32, 60}));

    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && std::string(driver) == "offscreen") {
        // The offscreen display's desktop is a padded 24-bit format of four bytes per pixel.
        EXPECT_EQ(displays.DesktopMode(0)->BitsPerPixel, 32);
    }
}

TEST(SdlDisplays, NoVideoMeansNoDisplaysRatherThanAFailure) {
    const char* saved = std::getenv("SDL_VIDEODRIVER");
    // The text is copied because setenv may invalidate what getenv returned. Afterwards the old
    // pointer serves only to tell whether the variable was set.
    std::string savedDriver = saved != nullptr ? saved : "";
    ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    {
        // The enumerator is created after the driver name changes, and the inner block destroys it
        // before the name is restored.
        SdlDisplayEnumerator displays;
        EXPECT_EQ(displays.DisplayCount(), 0);
        EXPECT_FALSE(displays.Bounds(0).has_value());
        EXPECT_FALSE(displays.DesktopMode(0).has_value());
        EXPECT_TRUE(displays.Modes(0).empty());
        EXPECT_EQ(displays.DeviceName(0), "");
        EXPECT_FALSE(displays.IsPrimary(0));
    }
    // Unset and empty are different states, so a variable that was absent is removed rather than
    // set to an empty string.
    if (saved != nullptr) {
        ::setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
    } else {
        ::unsetenv("SDL_VIDEODRIVER");
    }
}

} // namespace
} // namespace wx
