/*
 * Checks the key tables that the game's steps read: an event changes a code's state, and each
 * latch moves on to the next step, turning a fresh press into a held key and carrying out releases
 * that had to wait. The tables belong to the whole program, so the fixture empties them before and
 * after each test. A scripted keyboard answers the poll that the latch makes for modifier keys.
 * The tests cover event order, codes out of range, full lists, clearing and the modifier poll.
 */
#include "core/declars.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wx {
namespace {

// The keyboard as the latch's modifier poll sees it.
std::array<bool, 256> HeldKeys{};

bool FakeKeyHeld(int32_t virtualKey) {
    // The range is tested before the index is used, because the array's brackets check nothing and
    // a negative code would turn into a huge size_t.
    return virtualKey >= 0 && virtualKey < 256 && HeldKeys[static_cast<size_t>(virtualKey)];
}

constexpr int32_t Space = 32;

// What a step sees of one code.
enum class Seen { Up, Pressed, Held };

// A key that has just gone down also answers KeyHeld, so Pressed has to be asked first; the other
// way round it would show as Held.
Seen SeenByStep(int32_t code) {
    if (KeyPressedNow(code)) {
        return Seen::Pressed;
    }
    return KeyHeld(code) ? Seen::Held : Seen::Up;
}

class KeyStates : public testing::Test {
protected:
    // The poll is installed before the tables are drained, because draining latches and each latch
    // asks the poll about the modifier keys.
    void SetUp() override {
        HeldKeys.fill(false);
        SetKeyHeldPoll(&FakeKeyHeld);
        DrainTables();
    }
    void TearDown() override {
        DrainTables();
        SetKeyHeldPoll(nullptr);
    }
    // Empties the tables and both lists: the deferred releases survive a clear, two latches end them.
    static void DrainTables() {
        ClearKeyStates();
        LatchKeyStates();
        LatchKeyStates();
        // The latches above may have taken modifier keys from the poll, and this second clear
        // drops them again.
        ClearKeyStates();
    }
};

struct EventCase {
    const char* What;
    // Key events before the first step: code and down.
    std::vector<std::pair<int32_t, bool>> Events;
    int32_t Code;
    // What three steps in a row see, the tables latched after each.
    std::array<Seen, 3> Steps;
};

// A release that arrives in the same step as its press is put off so that the step still sees the
// press. Space down and up before step 0 gives Pressed, then Held after the first latch, and Up
// only after the second.
TEST_F(KeyStates, EveryEventReachesTheNextStepAndReleasesFollowAStepLater) {
    const EventCase cases[] = {
        {"a press alone", {{Space, true}}, Space, {Seen::Pressed, Seen::Held, Seen::Held}},
        {"a press and a release before one step",
         {{Space, true}, {Space, false}},
         Space,
         {Seen::Pressed, Seen::Held, Seen::Up}},
        {"a release alone", {{Space, false}}, Space, {Seen::Up, Seen::Up, Seen::Up}},
        {"auto-repeated presses",
         {{Space, true}, {Space, true}, {Space, true}},
         Space,
         {Seen::Pressed, Seen::Held, Seen::Held}},
        {"a tap of the left button",
         {{MouseLeftKey, true}, {MouseLeftKey, false}},
         MouseLeftKey,
         {Seen::Pressed, Seen::Held, Seen::Up}},
        {"a wheel notch has no release and lasts one step",
         {{WheelUpKey, true}},
         WheelUpKey,
         {Seen::Pressed, Seen::Up, Seen::Up}},
        {"the other wheel direction too", {{WheelDownKey, true}}, WheelDownKey, {Seen::Pressed, Seen::Up, Seen::Up}},
        {"a joystick button",
         {{JoystickKeyCode(8, 35), true}},
         JoystickKeyCode(8, 35),
         {Seen::Pressed, Seen::Held, Seen::Held}},
        {"the generic Alt key is never recorded", {{AltKeyCode, true}}, AltKeyCode, {Seen::Up, Seen::Up, Seen::Up}},
    };
    for (const EventCase& test : cases) {
        SCOPED_TRACE(test.What);
        DrainTables();
        for (const auto& [code, down] : test.Events) {
            SetKeyState(code, down);
        }
        for (size_t step = 0; step < test.Steps.size(); ++step) {
            // The look comes before the latch, so step 0 sees the events just sent and step 2 sees
            // the result of two latches.
            EXPECT_EQ(SeenByStep(test.Code), test.Steps[step]) << "step " << step;
            LatchKeyStates();
        }
    }
}

// Here the press was latched before the release came, so a step has already had its chance to see
// it and nothing needs putting off: the key reads Up even before the next latch.
TEST_F(KeyStates, AReleaseInTheStepAfterAPressEndsTheKeyAtTheNextLatch) {
    SetKeyState(Space, true);
    LatchKeyStates();
    SetKeyState(Space, false);
    EXPECT_EQ(SeenByStep(Space), Seen::Up);
    LatchKeyStates();
    EXPECT_EQ(SeenByStep(Space), Seen::Up);
}

TEST_F(KeyStates, CodesOutsideTheTablesAreIgnored) {
    // KeyCodeCount is the first code past the end and KeyCodeCount - 1, pressed below, the last
    // one inside.
    for (const int32_t code : {-1, INT_MIN, KeyCodeCount, KeyCodeCount + 1, INT_MAX}) {
        SCOPED_TRACE(code);
        SetKeyState(code, true);
        SetKeyState(code, false);
        EXPECT_FALSE(KeyPressedNow(code));
        EXPECT_FALSE(KeyHeld(code));
        SyncModifierKey(code);
    }
    EXPECT_FALSE(AnyKeyPressedNow());
    LatchKeyStates();
    SetKeyState(KeyCodeCount - 1, true);
    EXPECT_TRUE(KeyPressedNow(KeyCodeCount - 1));
}

// A press needs a place in the event list for the latch to carry it into the previous table.
// Without one the code stays Pressed for a second step, and LastPressedKey still names the last
// listed press.
TEST_F(KeyStates, EventsBeyondTheListChangeTheTableButAreNotLatched) {
    for (int32_t code = 0; code < KeyEventCapacity; ++code) {
        SetKeyState(1000 + code, true);
    }
    const int32_t unlisted = 5000;
    SetKeyState(unlisted, true);
    EXPECT_TRUE(KeyPressedNow(unlisted));
    EXPECT_EQ(LastPressedKey(), 1000 + KeyEventCapacity - 1);
    LatchKeyStates();
    // The listed codes are held now; the unlisted one never reached the previous table.
    EXPECT_EQ(SeenByStep(1000), Seen::Held);
    EXPECT_EQ(SeenByStep(1000 + KeyEventCapacity - 1), Seen::Held);
    EXPECT_EQ(SeenByStep(unlisted), Seen::Pressed);
}

// Each release here follows its press within one step and fills one place of the deferred list.
// Code 3000 finds no place left, so its release acts immediately and the step never sees the
// press.
TEST_F(KeyStates, ReleasesBeyondTheDeferredListTakeEffectAtOnce) {
    for (int32_t code = 0; code < KeyEventCapacity; ++code) {
        SetKeyState(1000 + code, true);
    }
    for (int32_t code = 0; code < KeyEventCapacity; ++code) {
        SetKeyState(1000 + code, false);
    }
    // The list of events is full as well: the extra press is not listed.
    SetKeyState(3000, true);
    SetKeyState(3000, false);
    EXPECT_EQ(SeenByStep(1000 + KeyEventCapacity - 1), Seen::Pressed);
    EXPECT_EQ(SeenByStep(3000), Seen::Up);
    LatchKeyStates();
    EXPECT_EQ(SeenByStep(1000), Seen::Held);
    LatchKeyStates();
    EXPECT_EQ(SeenByStep(1000), Seen::Up);
    EXPECT_EQ(SeenByStep(1000 + KeyEventCapacity - 1), Seen::Up);
}

TEST_F(KeyStates, TheNewestPressOfTheStepIsTheLastPressedKey) {
    EXPECT_FALSE(AnyKeyPressedNow());
    EXPECT_EQ(LastPressedKey(), 0);
    SetKeyState(65, true);
    SetKeyState(66, true);
    // A release is an event too, but it must not replace 66 as the newest press.
    SetKeyState(67, false);
    EXPECT_TRUE(AnyKeyPressedNow());
    EXPECT_EQ(LastPressedKey(), 66);
    LatchKeyStates();
    // Held keys are no presses.
    EXPECT_FALSE(AnyKeyPressedNow());
    EXPECT_EQ(LastPressedKey(), 0);
}

// Code 65 is already latched and 66 is fresh, so the clear has to deal with both kinds.
TEST_F(KeyStates, ClearingForgetsEveryKey) {
    SetKeyState(65, true);
    LatchKeyStates();
    SetKeyState(66, true);
    ClearKeyStates();
    EXPECT_EQ(SeenByStep(65), Seen::Up);
    EXPECT_EQ(SeenByStep(66), Seen::Up);
    EXPECT_FALSE(AnyKeyPressedNow());
}

struct ModifierCase {
    const char* What;
    int32_t Code;
};

// No key event is sent here: the latch alone reads the poll. A key found down is Pressed after one
// latch and Held after the next, and it reads Up right after the latch that finds it released.
TEST_F(KeyStates, TheLatchTakesTheModifierKeysFromTheKeyboard) {
    const ModifierCase cases[] = {
        {"Tab", 9},         {"Caps Lock", 20},   {"left Shift", 160}, {"right Shift", 161},
        {"left Ctrl", 162}, {"right Ctrl", 163}, {"left Alt", 164},   {"right Alt", 165},
    };
    for (const ModifierCase& test : cases) {
        SCOPED_TRACE(test.What);
        DrainTables();
        HeldKeys[static_cast<size_t>(test.Code)] = true;
        LatchKeyStates();
        EXPECT_EQ(SeenByStep(test.Code), Seen::Pressed);
        LatchKeyStates();
        EXPECT_EQ(SeenByStep(test.Code), Seen::Held);
        HeldKeys[static_cast<size_t>(test.Code)] = false;
        LatchKeyStates();
        EXPECT_EQ(SeenByStep(test.Code), Seen::Up);
        LatchKeyStates();
        EXPECT_EQ(SeenByStep(test.Code), Seen::Up);
    }
}

} // namespace
} // namespace wx
