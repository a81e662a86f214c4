/*
 * Follows a controller's reading to the key events it causes: TJoysticks polls a backend, compares
 * the reading with what was held before and sends each change as a key code to a sink. Three
 * numbers must be kept apart: the identity comes from the backend, the id is the place in
 * TJoysticks, and the key slot decides the codes. PollAll detects new and lost controllers only on
 * some calls, and a detection can move controllers to other slots, so tests usually poll through a
 * detection before they check single polls. A fake backend supplies the readings, except in the
 * last test, which uses a virtual SDL joystick.
 */
#include "core/joystick.h"

#include "core/declars.h"
#include "platform/joysticks.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace wx {
namespace {

// The defaulted comparison takes in both fields, so a whole sequence of events can be compared as
// a vector, order included.
struct KeyEvent {
    int32_t Code = 0;
    bool Down = false;
    bool operator==(const KeyEvent&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyEvent. Without it a failure would print raw bytes.
void PrintTo(const KeyEvent& event, std::ostream* out) {
    *out << (event.Down ? "press " : "release ") << event.Code;
}

// Takes the key slot, not the id: the two differ as soon as a lower id is absent.
KeyEvent Press(int32_t keySlot, int32_t control) {
    return {JoystickKeyCode(keySlot, control), true};
}

KeyEvent Release(int32_t keySlot, int32_t control) {
    return {JoystickKeyCode(keySlot, control), false};
}

// Buttons are counted from 1 here, so Button(1) is JoystickButton1 itself.
int32_t Button(int32_t b) {
    return JoystickButton1 + b - 1;
}

// Valid for 1 to 32. Button 32 needs the unsigned 1u, and a shift by 32 or more would be
// undefined.
uint32_t ButtonBit(int32_t b) {
    return 1u << (b - 1);
}

// The default range of the fake: 0 .. 65535, centre 32767.
constexpr int32_t Centre = 32767;

class JoystickTest : public testing::Test {
public:
    // Declared before Sticks, so it is destroyed after it: Sticks is given a pointer to it in
    // SetUp.
    FakeJoystickBackend Backend;
    TJoysticks Sticks;
    std::vector<KeyEvent> Events;

    void SetUp() override {
        Sticks.SetBackend(&Backend);
        // Collects the events in the fixture. Without a sink of its own TJoysticks writes to the
        // shared key tables, as the JoystickKeyTables test shows.
        Sticks.SetKeySink([this](int32_t code, bool down) { Events.push_back({code, down}); });
    }

    // Polls until a detection has run; the first poll always detects.
    void PollThroughDetection() {
        // The countdown is back at its full value right after a detection, which is how the loop
        // knows that one has run. It has to poll before it checks, since the value may still be
        // full from the detection before, and the new one would then be skipped.
        do {
            Sticks.PollAll();
        } while (Sticks.RedetectCountdown != JoystickRedetectCountdown);
    }

    // The events of one poll of every joystick.
    std::vector<KeyEvent> Poll() {
        // Drops what earlier polls or detections left, so the result belongs to this poll alone.
        Events.clear();
        Sticks.PollAll();
        return Events;
    }

    // Replaces the whole position and all buttons, so a call without the last argument also lets
    // go of the buttons. A failed ASSERT only leaves this helper, not the test that called it.
    void SetStick(int32_t identity, int32_t x, int32_t y, uint32_t buttons = 0) {
        FakeJoystickBackend::Controller* controller = Backend.Find(identity);
        ASSERT_NE(controller, nullptr);
        controller->Reading.X = x;
        controller->Reading.Y = y;
        controller->Reading.Buttons = buttons;
    }

    // Controllers 13 and 15 left at ids 3 and 5 after the ones at ids 0, 1, 2 and 4 were pulled out.
    void PlugControllersAtIds3And5() {
        for (int32_t identity = 10; identity <= 15; ++identity) {
            Backend.Plug(identity);
        }
        // Two detections are needed: this one gives identities 10 to 15 the ids 0 to 5, and the
        // one after the unplugging notices the loss. With a single one, 13 and 15 would take the
        // lowest ids instead.
        PollThroughDetection();
        for (int32_t identity : {10, 11, 12, 14}) {
            Backend.Unplug(identity);
        }
        PollThroughDetection();
        Events.clear();
    }
};

TEST_F(JoystickTest, PresentControllersTakeTheFirstKeySlotsWhateverTheirIds) {
    PlugControllersAtIds3And5();
    ASSERT_TRUE(Sticks.ById(3).Present);
    ASSERT_TRUE(Sticks.ById(5).Present);
    EXPECT_EQ(Sticks.ByKeySlot(0).Id, 3);
    EXPECT_EQ(Sticks.ByKeySlot(1).Id, 5);
    // The absent ones follow in id order.
    std::vector<int32_t> order;
    for (int32_t keySlot = 0; keySlot < JoystickCount; ++keySlot) {
        EXPECT_EQ(Sticks.ByKeySlot(keySlot).KeySlot, keySlot);
        order.push_back(Sticks.ByKeySlot(keySlot).Id);
    }
    EXPECT_EQ(order, (std::vector<int32_t>{3, 5, 0, 1, 2, 4, 6, 7, 8}));

    struct Case {
        int32_t Identity;
        int32_t FirstCode;
    };
    // Full left is the first code of a slot: 65550 for slot 0 and 65600 for slot 1, so slots are
    // 50 codes apart. The codes are written as numbers and not with Press, so that a change to the
    // coding itself fails here.
    for (const Case& c : {Case{13, 65550}, Case{15, 65600}}) {
        SCOPED_TRACE(c.Identity);
        SetStick(c.Identity, 0, Centre);
        EXPECT_EQ(Poll(), (std::vector<KeyEvent>{{c.FirstCode, true}}));
        SetStick(c.Identity, Centre, Centre);
        EXPECT_EQ(Poll(), (std::vector<KeyEvent>{{c.FirstCode, false}}));
    }
}

TEST_F(JoystickTest, ANewControllerTakesTheLowestFreeIdAndWhatOthersHoldMovesToTheirNewCodes) {
    PlugControllersAtIds3And5();
    SetStick(13, Centre, Centre, ButtonBit(1));
    ASSERT_EQ(Poll(), (std::vector<KeyEvent>{Press(0, Button(1))}));

    // Identity 20 gets the free id 0 and, as the lowest present id, key slot 0. This pushes 13
    // from slot 0 to 1 and 15 from slot 1 to 2 while 13 still holds its button.
    Backend.Plug(20);
    Events.clear();
    PollThroughDetection();
    EXPECT_EQ(Sticks.ById(0).Identity, 20);
    EXPECT_EQ(Sticks.ById(0).KeySlot, 0);
    EXPECT_EQ(Sticks.ById(3).KeySlot, 1);
    EXPECT_EQ(Sticks.ById(5).KeySlot, 2);
    // Nothing stays down under the old code, and the button is still held under the new one.
    EXPECT_EQ(Events, (std::vector<KeyEvent>{Release(0, Button(1)), Press(1, Button(1))}));

    // The release must come under the new code; under the old one, the key would stay down for
    // good.
    SetStick(13, Centre, Centre, 0);
    EXPECT_EQ(Poll(), (std::vector<KeyEvent>{Release(1, Button(1))}));
}

TEST_F(JoystickTest, AnAxisCountsAsPushedFrom5000UnitsAwayFromTheCentreOfItsRange) {
    struct Case {
        std::string Name;
        JoystickRange Range;
        int32_t X;
        int32_t Y;
        // -1: no control.
        int32_t Control;
    };
    const JoystickRange full{0, 65535, 0, 65535};
    // (10000 + 30001) div 2: the centre is rounded down.
    const JoystickRange offset{10000, 30001, 0, 65535};
    // The offset centre is 20000, so right begins at 25000 and left at 15000. Rounded up to 20001
    // it would turn 15001 into a push to the left and 25000 into none, which the last four cases
    // would catch.
    const std::vector<Case> cases = {
        {"left at 5000", full, Centre - 5000, Centre, JoystickLeft},
        {"not left at 4999", full, Centre - 4999, Centre, -1},
        {"right at 5000", full, Centre + 5000, Centre, JoystickRight},
        {"not right at 4999", full, Centre + 4999, Centre, -1},
        {"up at 5000", full, Centre, Centre - 5000, JoystickUp},
        {"not up at 4999", full, Centre, Centre - 4999, -1},
        {"down at 5000", full, Centre, Centre + 5000, JoystickDown},
        {"not down at 4999", full, Centre, Centre + 4999, -1},
        {"right of an offset centre", offset, 25000, Centre, JoystickRight},
        {"not right of an offset centre", offset, 24999, Centre, -1},
        {"left of an offset centre", offset, 15000, Centre, JoystickLeft},
        {"not left of an offset centre", offset, 15001, Centre, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new backend and new sticks for each case, so that no held direction or countdown
        // carries over from the case before.
        FakeJoystickBackend backend;
        TJoysticks sticks;
        std::vector<KeyEvent> events;
        sticks.SetBackend(&backend);
        sticks.SetKeySink([&events](int32_t code, bool down) { events.push_back({code, down}); });
        backend.Plug(1, c.Range);
        // The first poll detects the controller, which gets id 0 and key slot 0. Its readings
        // count from the next poll on.
        sticks.PollAll();
        ASSERT_TRUE(events.empty());

        backend.Find(1)->Reading.X = c.X;
        backend.Find(1)->Reading.Y = c.Y;
        std::vector<KeyEvent> pushed;
        if (c.Control >= 0) {
            pushed.push_back(Press(0, c.Control));
        }
        // Held over several polls, it is pressed once.
        for (int poll = 0; poll < 3; ++poll) {
            sticks.PollAll();
        }
        EXPECT_EQ(events, pushed);
        const TJoystick& stick = sticks.ById(0);
        EXPECT_EQ(stick.LeftHeld(), c.Control == JoystickLeft);
        EXPECT_EQ(stick.RightHeld(), c.Control == JoystickRight);
        EXPECT_EQ(stick.UpHeld(), c.Control == JoystickUp);
        EXPECT_EQ(stick.DownHeld(), c.Control == JoystickDown);

        events.clear();
        // Back to the centre of the case's own range. The second poll shows that the release is
        // sent once only.
        backend.Find(1)->Reading.X = static_cast<int32_t>((c.Range.XMin + c.Range.XMax) / 2);
        backend.Find(1)->Reading.Y = static_cast<int32_t>((c.Range.YMin + c.Range.YMax) / 2);
        sticks.PollAll();
        sticks.PollAll();
        std::vector<KeyEvent> released;
        if (c.Control >= 0) {
            released.push_back(Release(0, c.Control));
        }
        EXPECT_EQ(events, released);
    }
}

TEST_F(JoystickTest, PressedDirectionsAreTrueOnlyOnThePollThatPushesThem) {
    Backend.Plug(1);
    PollThroughDetection();
    const TJoystick& stick = Sticks.ById(0);

    SetStick(1, Centre - 30000, Centre + 30000);
    Poll();
    EXPECT_TRUE(stick.LeftPressed());
    EXPECT_TRUE(stick.DownPressed());
    EXPECT_FALSE(stick.RightPressed());
    EXPECT_FALSE(stick.UpPressed());

    // The same reading again: the directions are still held, but no longer new.
    Poll();
    EXPECT_FALSE(stick.LeftPressed());
    EXPECT_FALSE(stick.DownPressed());
    EXPECT_TRUE(stick.LeftHeld());
    EXPECT_TRUE(stick.DownHeld());

    // Swings to the opposite corner in one poll, without a stop at the centre, so the old
    // direction must end in the same poll in which the new one begins.
    SetStick(1, Centre + 30000, Centre - 30000);
    Poll();
    EXPECT_TRUE(stick.RightPressed());
    EXPECT_TRUE(stick.UpPressed());
    EXPECT_FALSE(stick.LeftHeld());
}

TEST_F(JoystickTest, ButtonsSendTheCodesAfterTheFourDirections) {
    PlugControllersAtIds3And5();
    struct Case {
        int32_t Identity;
        int32_t ButtonNumber;
        int32_t Code;
    };
    // Button 1 is the slot's first code plus 4, so button 32 of slot 0 is 65550 + 4 + 31 = 65585,
    // and the same button of slot 1 is 50 higher.
    for (const Case& c : {Case{13, 1, 65554}, Case{13, 16, 65569}, Case{13, 32, 65585}, Case{15, 32, 65635}}) {
        SCOPED_TRACE(testing::Message() << "identity " << c.Identity << " button " << c.ButtonNumber);
        SetStick(c.Identity, Centre, Centre, ButtonBit(c.ButtonNumber));
        EXPECT_EQ(Poll(), (std::vector<KeyEvent>{{c.Code, true}}));
        SetStick(c.Identity, Centre, Centre, 0);
        EXPECT_EQ(Poll(), (std::vector<KeyEvent>{{c.Code, false}}));
    }
}

TEST_F(JoystickTest, APollSendsItsPressesBeforeItsReleasesEachInControlOrder) {
    Backend.Plug(1);
    PollThroughDetection();
    SetStick(1, Centre + 9000, Centre, ButtonBit(32) | ButtonBit(1));
    EXPECT_EQ(Poll(), (std::vector<KeyEvent>{Press(0, JoystickRight), Press(0, Button(1)), Press(0, Button(32))}));

    SetStick(1, Centre, Centre - 9000, ButtonBit(2));
    // Right and buttons 1 and 32 give way to up and button 2 in a single poll. As the presses come
    // first, old and new keys overlap for a moment instead of leaving a gap with nothing held.
    EXPECT_EQ(Poll(), (std::vector<KeyEvent>{Press(0, JoystickUp), Press(0, Button(2)), Release(0, JoystickRight),
                                             Release(0, Button(1)), Release(0, Button(32))}));
}

TEST_F(JoystickTest, DetectionRunsOnTheFirstPollAndOnEvery101stAfterIt) {
    Backend.Plug(1);
    Sticks.PollAll();
    EXPECT_TRUE(Sticks.ById(0).Present);

    Backend.Plug(2);
    std::vector<int32_t> changes;
    bool present = false;
    // The first call detected, so the next detections fall on 102, 203 and 304. They see in turn
    // controller 2 arrive, controller 2 gone and controller 3 arrive at the same id. The loop ends
    // before the one due at 405.
    for (int32_t call = 2; call <= 400; ++call) {
        // Polling the present controllers does not bring the next detection closer.
        Sticks.PollPresent();
        Sticks.PollAll();
        if (Sticks.ById(1).Present != present) {
            present = !present;
            changes.push_back(call);
            if (present) {
                Backend.Unplug(2);
            } else {
                Backend.Plug(3);
            }
        }
    }
    EXPECT_EQ(changes, (std::vector<int32_t>{102, 203, 304}));
}

TEST_F(JoystickTest, PollingOnlyThePresentOnesNeverDetectsANewController) {
    Backend.Plug(1);
    // Uses up the detection of the first poll, so controller 2 arrives too late for it.
    Sticks.PollAll();
    Backend.Plug(2);
    // Pushed fully left, so that polling it by mistake would show up as an event.
    SetStick(2, 0, Centre);
    for (int call = 0; call < 300; ++call) {
        Sticks.PollPresent();
    }
    EXPECT_FALSE(Sticks.ById(1).Present);
    EXPECT_TRUE(Events.empty());
}

TEST_F(JoystickTest, AControllerThatIsGoneOrSilentReleasesEverythingAndPressesNothing) {
    struct Case {
        std::string Name;
        // Run after the controller at id 0 has pushed left, up and buttons 1 and 32.
        std::function<void(JoystickTest&)> Lose;
    };
    const std::vector<Case> cases = {
        {"unplugged", [](JoystickTest& t) { t.Backend.Unplug(1); }},
        {"no longer answering", [](JoystickTest& t) { t.Backend.Find(1)->Reading.Answering = false; }},
        {"removed just before a detection",
         [](JoystickTest& t) {
             // With no poll in between, the detection itself finds the loss and has to release
             // what was held. A countdown of 0 makes the direct call to Redetect detect at once.
             t.Backend.Unplug(1);
             t.Sticks.RedetectCountdown = 0;
             t.Sticks.Redetect();
         }},
    };
    const std::vector<KeyEvent> releases = {Release(0, JoystickLeft), Release(0, JoystickUp), Release(0, Button(1)),
                                            Release(0, Button(32))};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Sticks is shared by the cases. In the next detection controller 1 takes id 0 again, the
        // lowest free one, so that each case starts alike.
        Backend.Controllers.clear();
        Backend.Plug(1);
        Backend.Plug(2);
        PollThroughDetection();
        SetStick(1, 0, 0, ButtonBit(1) | ButtonBit(32));
        Poll();

        Events.clear();
        c.Lose(*this);
        // Long enough for the detection after the loss, so that nothing comes back or moves with it.
        for (int call = 0; call <= JoystickRedetectCountdown + 1; ++call) {
            Sticks.PollAll();
        }
        EXPECT_EQ(Events, releases);
        EXPECT_FALSE(Sticks.ById(0).LeftHeld());
        EXPECT_FALSE(Sticks.ById(0).UpHeld());
        EXPECT_FALSE(Sticks.ById(0).Present);
        // The detection has passed slot 0 on to the other controller. Since that one holds
        // nothing, the change of slot sends no events.
        EXPECT_EQ(Sticks.ByKeySlot(0).Id, 1);
    }
}

TEST_F(JoystickTest, AControllerThatAnswersAgainPressesWhatItHolds) {
    Backend.Plug(1);
    PollThroughDetection();
    SetStick(1, Centre, Centre, ButtonBit(3));
    Poll();
    // The reading keeps its button bit while the controller is silent. A silent controller counts
    // as holding nothing, so the button is released now and pressed anew once it answers.
    Backend.Find(1)->Reading.Answering = false;
    ASSERT_EQ(Poll(), (std::vector<KeyEvent>{Release(0, Button(3))}));

    Backend.Find(1)->Reading.Answering = true;
    EXPECT_EQ(Poll(), (std::vector<KeyEvent>{Press(0, Button(3))}));
}

TEST_F(JoystickTest, AControllerFoundHoldingAButtonPressesItAfterItsDetection) {
    Backend.Plug(1).Reading.Buttons = ButtonBit(5);
    Sticks.PollAll();
    // The detecting poll only finds the controller. The button must not be taken as already held,
    // or its press would never be sent.
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(Poll(), (std::vector<KeyEvent>{Press(0, Button(5))}));
}

TEST(JoystickKeyTables, PressesReachTheSharedKeyTables) {
    // Takes the real keyboard out of the test: only what the joystick sends can make a key count
    // as held.
    SetKeyHeldPoll([](int32_t) { return false; });
    ClearKeyStates();
    FakeJoystickBackend backend;
    TJoysticks sticks;
    sticks.SetBackend(&backend);
    backend.Plug(1).Reading.Buttons = ButtonBit(2);
    // No sink is set, so events go to the shared tables. The first poll detects, the second sends
    // the press.
    sticks.PollAll();
    sticks.PollAll();
    EXPECT_TRUE(KeyPressedNow(JoystickKeyCode(0, Button(2))));
    LatchKeyStates();
    backend.Find(1)->Reading.Buttons = 0;
    sticks.PollAll();
    EXPECT_FALSE(KeyHeld(JoystickKeyCode(0, Button(2))));
    // The tables and the poll function outlive this test, so both are reset for the tests that
    // follow.
    ClearKeyStates();
    SetKeyHeldPoll(nullptr);
}

TEST(SdlJoystickBackend, ReadsAVirtualControllerUntilItIsDetached) {
    SdlJoystickBackend backend;
    if (!backend.Started()) {
        GTEST_SKIP() << "the joystick subsystem cannot start here";
    }
    // Two axes, 32 buttons and no hats, enough to reach the lowest and the highest button bit.
    int deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 32, 0);
    if (deviceIndex < 0) {
        GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
    }
    SDL_Joystick* handle = SDL_JoystickOpen(deviceIndex);
    ASSERT_NE(handle, nullptr) << SDL_GetError();
    // A device index shifts when other devices come or go, while the instance id stays with the
    // controller; that is why it serves as the identity.
    const int32_t identity = SDL_JoystickInstanceID(handle);
    SDL_JoystickSetVirtualAxis(handle, 0, -32768);
    SDL_JoystickSetVirtualAxis(handle, 1, 32767);
    SDL_JoystickSetVirtualButton(handle, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(handle, 31, SDL_PRESSED);

    // SDL applies the values set on a virtual joystick at its next update, so reading before this
    // would still give the old state.
    backend.Update();
    EXPECT_EQ(backend.Range(identity), (JoystickRange{0, 65535, 0, 65535}));
    // SDL's axes run from -32768 to 32767 and are shifted by 32768, so the ends become 0 and
    // 65535. SDL counts buttons from 0: buttons 0 and 31 set bits 0 and 31, which gives
    // 0x80000001.
    EXPECT_EQ(backend.Read(identity), (JoystickReading{true, 0, 65535, 0x80000001u}));

    TJoysticks sticks;
    std::vector<KeyEvent> events;
    sticks.SetBackend(&backend);
    sticks.SetKeySink([&events](int32_t code, bool down) { events.push_back({code, down}); });
    sticks.PollAll();
    sticks.PollAll();
    // Looked up rather than taken as 0, because other controllers on the machine may hold lower
    // slots.
    int32_t keySlot = -1;
    for (int32_t id = 0; id < JoystickCount; ++id) {
        if (sticks.ById(id).Identity == identity) {
            keySlot = sticks.ById(id).KeySlot;
        }
    }
    ASSERT_GE(keySlot, 0);
    EXPECT_EQ(events, (std::vector<KeyEvent>{Press(keySlot, JoystickLeft), Press(keySlot, JoystickDown),
                                             Press(keySlot, Button(1)), Press(keySlot, Button(32))}));

    events.clear();
    SDL_JoystickClose(handle);
    // Detaching takes a device index, which may have changed since the attachment, so it is
    // searched for again by the instance id.
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == identity) {
            SDL_JoystickDetachVirtual(index);
        }
    }
    // One poll is enough for the releases: they do not wait for the next detection.
    sticks.PollAll();
    EXPECT_EQ(events, (std::vector<KeyEvent>{Release(keySlot, JoystickLeft), Release(keySlot, JoystickDown),
                                             Release(keySlot, Button(1)), Release(keySlot, Button(32))}));
    EXPECT_FALSE(backend.Read(identity).Answering);
    EXPECT_FALSE(backend.Range(identity).has_value());
}

} // namespace
} // namespace wx
