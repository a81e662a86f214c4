/*
 * Turns raw stick and button readings into 64-bit control masks and sends the difference between
 * two polls to a key sink as presses and releases. TJoysticks holds the back end, the sink and a
 * fixed array of TJoystick objects; each object keeps its current and previous reading, from which
 * the masks are recomputed on demand. PollAll updates the back end, polls the objects and then
 * counts down to a detection. A detection reassigns ids, renumbers key slots and corrects the keys
 * already sent, so it must know what was held before it changes anything.
 */
#include "core/joystick.h"

#include "core/trace.h"

#include <optional>
#include <utility>

namespace wx {

TJoysticks Joysticks;

namespace {

// Presses and releases go out control by control in a fixed order (directions, then buttons 1 to 32),
// the order in which the key tables' event list records them.
void SendControls(const TKeyStateSink& setKeyState, uint64_t controls, int32_t keySlot, bool down) {
    Trace(TraceJoystick + 0);
    if (controls == 0 || !setKeyState) {
        return;
    }
    // Bit n stands for control n: a mask of 17 (bits 0 and 4) sends left, then button 1.
    for (int32_t control = 0; control < JoystickControlCount; ++control) {
        if ((controls >> control & 1u) != 0) {
            setKeyState(JoystickKeyCode(keySlot, control), down);
        }
    }
}

// The midpoint rounds down: a range of 0 to 65535 gives 32767.
int32_t RangeCentre(uint32_t low, uint32_t high) {
    Trace(TraceJoystick + 1);
    // In 64 bits: a range near the top of the unsigned values must not wrap to a centre near 0.
    return static_cast<int32_t>((static_cast<uint64_t>(low) + high) / 2);
}

constexpr uint64_t LeftBit = uint64_t{1} << JoystickLeft;
constexpr uint64_t RightBit = uint64_t{1} << JoystickRight;
constexpr uint64_t UpBit = uint64_t{1} << JoystickUp;
constexpr uint64_t DownBit = uint64_t{1} << JoystickDown;

} // namespace

void TJoystick::Detect(JoystickBackend* backend) {
    Trace(TraceJoystick + 2);
    // Only provisional: DetectAll overwrites it once it knows which controllers are present.
    KeySlot = Id;
    Present = false;
    if (backend != nullptr && Identity >= 0) {
        JoystickReading reading = backend->Read(Identity);
        // Presence needs both an answer and a range, since without a range there is no centre to
        // measure pushes from.
        std::optional<JoystickRange> range = reading.Answering ? backend->Range(Identity) : std::nullopt;
        if (range) {
            Present = true;
            CentreX = RangeCentre(range->XMin, range->XMax);
            CentreY = RangeCentre(range->YMin, range->YMax);
        }
    }
    if (!Present) {
        // Identity stays, so a listed but silent controller keeps its id. Forgetting
        // DetectedIdentity makes its return count as a new arrival, which is centred again.
        DetectedIdentity = -1;
        return;
    }
    // A controller that has just come starts from rest, measured against its own centre: whatever it
    // holds already is pressed by the next poll.
    if (Identity != DetectedIdentity) {
        Centre();
    }
    DetectedIdentity = Identity;
}

void TJoystick::Poll(JoystickBackend* backend, const TKeyStateSink& setKeyState) {
    Trace(TraceJoystick + 3);
    // The old reading must be saved before the new one replaces it, or no change could be found
    // below.
    PreviousX = X;
    PreviousY = Y;
    PreviousButtons = Buttons;
    JoystickReading reading;
    if (Present && backend != nullptr) {
        reading = backend->Read(Identity);
    }
    if (reading.Answering) {
        X = reading.X;
        Y = reading.Y;
        Buttons = reading.Buttons;
    } else {
        // Unplugged or silent: nothing may stay pushed, or a character would run on by itself.
        X = CentreX;
        Y = CentreY;
        Buttons = 0;
    }
    // Both masks use the current centre, so they differ only by what the reading changed. Going
    // from left (1) to left with button 1 (17) presses 17 & ~1 = 16 and releases 1 & ~17 = 0.
    uint64_t before = ControlsAt(PreviousX, PreviousY, PreviousButtons);
    uint64_t now = ControlsAt(X, Y, Buttons);
    SendControls(setKeyState, now & ~before, KeySlot, true);
    SendControls(setKeyState, before & ~now, KeySlot, false);
}

// Sends nothing to the sink. A caller that centres a controller with held controls has to release
// their keys itself, as DetectAll does from its saved masks.
void TJoystick::Centre() {
    Trace(TraceJoystick + 4);
    X = CentreX;
    Y = CentreY;
    Buttons = 0;
    PreviousX = CentreX;
    PreviousY = CentreY;
    PreviousButtons = 0;
}

uint64_t TJoystick::HeldControls() const {
    Trace(TraceJoystick + 5);
    return ControlsAt(X, Y, Buttons);
}

// True for one poll only: when left is pushed and kept, the first poll gives 1 & ~0 = 1 and the
// next 1 & ~1 = 0.
uint64_t TJoystick::PressedControls() const {
    Trace(TraceJoystick + 6);
    return ControlsAt(X, Y, Buttons) & ~ControlsAt(PreviousX, PreviousY, PreviousButtons);
}

bool TJoystick::LeftHeld() const {
    Trace(TraceJoystick + 7);
    return (HeldControls() & LeftBit) != 0;
}

bool TJoystick::RightHeld() const {
    Trace(TraceJoystick + 8);
    return (HeldControls() & RightBit) != 0;
}

bool TJoystick::UpHeld() const {
    Trace(TraceJoystick + 9);
    return (HeldControls() & UpBit) != 0;
}

bool TJoystick::DownHeld() const {
    Trace(TraceJoystick + 10);
    return (HeldControls() & DownBit) != 0;
}

bool TJoystick::LeftPressed() const {
    Trace(TraceJoystick + 11);
    return (PressedControls() & LeftBit) != 0;
}

bool TJoystick::RightPressed() const {
    Trace(TraceJoystick + 12);
    return (PressedControls() & RightBit) != 0;
}

bool TJoystick::UpPressed() const {
    Trace(TraceJoystick + 13);
    return (PressedControls() & UpBit) != 0;
}

bool TJoystick::DownPressed() const {
    Trace(TraceJoystick + 14);
    return (PressedControls() & DownBit) != 0;
}

uint64_t TJoystick::ControlsAt(int32_t x, int32_t y, uint32_t buttons) const {
    Trace(TraceJoystick + 15);
    // Widened first, because the difference of two 32-bit values can overflow 32 bits.
    int64_t dx = static_cast<int64_t>(x) - CentreX;
    int64_t dy = static_cast<int64_t>(y) - CentreY;
    // Also widened before the shift by 4: button 32 is bit 31 and lands on bit 35, which 32 bits
    // would lose.
    uint64_t controls = static_cast<uint64_t>(buttons) << JoystickButton1;
    // The limit itself counts as pushed: with a centre of 32767, 27767 is left and 27768 is not.
    // The axes are tested separately, so a diagonal sets two bits.
    if (dx <= -JoystickPushDistance) {
        controls |= LeftBit;
    }
    if (dx >= JoystickPushDistance) {
        controls |= RightBit;
    }
    if (dy <= -JoystickPushDistance) {
        controls |= UpBit;
    }
    if (dy >= JoystickPushDistance) {
        controls |= DownBit;
    }
    return controls;
}

TJoysticks::TJoysticks() : KeySink(SetKeyState) {
    Trace(TraceJoystick + 16);
    for (int32_t id = 0; id < JoystickCount; ++id) {
        Objects[static_cast<size_t>(id)].Id = id;
        Objects[static_cast<size_t>(id)].KeySlot = id;
        // Identity order keeps ByKeySlot valid before the first detection.
        PresentFirst[static_cast<size_t>(id)] = id;
    }
}

// Runs no detection: ids and presence found through the former back end stay until the next
// DetectAll.
void TJoysticks::SetBackend(JoystickBackend* backend) {
    Trace(TraceJoystick + 17);
    Backend = backend;
}

void TJoysticks::SetKeySink(TKeyStateSink sink) {
    Trace(TraceJoystick + 18);
    KeySink = sink ? std::move(sink) : TKeyStateSink(SetKeyState);
}

void TJoysticks::PollAll() {
    Trace(TraceJoystick + 19);
    if (Backend != nullptr) {
        Backend->Update();
    }
    for (TJoystick& joystick : Objects) {
        joystick.Poll(Backend, KeySink);
    }
    // Comes after the polls, so the masks DetectAll saves match the keys just sent.
    Redetect();
}

void TJoysticks::PollPresent() {
    Trace(TraceJoystick + 20);
    if (Backend != nullptr) {
        Backend->Update();
    }
    for (TJoystick& joystick : Objects) {
        if (joystick.Present) {
            joystick.Poll(Backend, KeySink);
        }
    }
}

void TJoysticks::Redetect() {
    Trace(TraceJoystick + 21);
    // From 0 the first call reaches -1, detects and restarts at 100; the next 100 calls bring it
    // to 0 and the one after detects again.
    --RedetectCountdown;
    if (RedetectCountdown >= 0) {
        return;
    }
    RedetectCountdown = JoystickRedetectCountdown;
    DetectAll();
}

TJoystick& TJoysticks::ById(int32_t id) {
    Trace(TraceJoystick + 22);
    size_t index = id >= 0 && id < JoystickCount ? static_cast<size_t>(id) : JoystickCount - 1;
    return Objects[index];
}

TJoystick& TJoysticks::ByKeySlot(int32_t keySlot) {
    Trace(TraceJoystick + 23);
    size_t position = keySlot >= 0 && keySlot < JoystickCount ? static_cast<size_t>(keySlot) : JoystickCount - 1;
    // Maps the slot to an object: if only id 2 is present, slot 0 gives Objects[2].
    return Objects[static_cast<size_t>(PresentFirst[position])];
}

// A controller keeps its id while the back end lists it; a new one takes the lowest free id, and one
// beyond the ninth waits until an id is free.
void TJoysticks::AssignControllers() {
    Trace(TraceJoystick + 24);
    int32_t count = Backend != nullptr ? Backend->ControllerCount() : 0;
    // Ids of unlisted controllers are freed first, so a new controller can take one in the same
    // detection.
    for (TJoystick& joystick : Objects) {
        bool listed = false;
        for (int32_t index = 0; index < count && joystick.Identity >= 0 && !listed; ++index) {
            listed = Backend->ControllerIdentity(index) == joystick.Identity;
        }
        if (!listed) {
            joystick.Identity = -1;
        }
    }
    for (int32_t index = 0; index < count; ++index) {
        int32_t identity = Backend->ControllerIdentity(index);
        // A negative identity would look like a free id.
        if (identity < 0) {
            continue;
        }
        TJoystick* free = nullptr;
        bool known = false;
        for (TJoystick& joystick : Objects) {
            // The scan covers all objects even after a free one is found, so a known controller,
            // or one listed twice, never gets a second id.
            known = known || joystick.Identity == identity;
            if (free == nullptr && joystick.Identity < 0) {
                free = &joystick;
            }
        }
        if (free == nullptr) {
            return;
        }
        if (!known) {
            free->Identity = identity;
        }
    }
}

void TJoysticks::DetectAll() {
    Trace(TraceJoystick + 25);
    // Saved first, because the steps below change identities, centres, readings and key slots, and
    // the releases need the old masks and slots.
    std::array<uint64_t, JoystickCount> heldBefore{};
    std::array<int32_t, JoystickCount> slotBefore{};
    for (size_t i = 0; i < Objects.size(); ++i) {
        heldBefore[i] = Objects[i].HeldControls();
        slotBefore[i] = Objects[i].KeySlot;
    }
    AssignControllers();
    for (TJoystick& joystick : Objects) {
        joystick.Detect(Backend);
    }
    size_t position = 0;
    // Present ones are numbered first, then absent ones, so each slot is used once. With only ids
    // 2 and 5 present, they get slots 0 and 1, and id 0 gets slot 2.
    for (bool present : {true, false}) {
        for (size_t i = 0; i < Objects.size(); ++i) {
            if (Objects[i].Present == present) {
                Objects[i].KeySlot = static_cast<int32_t>(position);
                PresentFirst[position] = static_cast<int32_t>(i);
                ++position;
            }
        }
    }
    // Makes the new mask of an absent controller 0, so everything it held is released below.
    for (TJoystick& joystick : Objects) {
        if (!joystick.Present) {
            joystick.Centre();
        }
    }
    // What a controller held stays held under its new codes and nothing stays down under codes it no
    // longer has. Every release goes out before any press, since a controller can take over the key slot
    // another one has just left.
    for (size_t i = 0; i < Objects.size(); ++i) {
        bool moved = Objects[i].KeySlot != slotBefore[i];
        uint64_t now = Objects[i].HeldControls();
        // A changed slot changes every code, so the whole old mask is released. In an unchanged
        // slot only controls no longer held are.
        SendControls(KeySink, moved ? heldBefore[i] : heldBefore[i] & ~now, slotBefore[i], false);
    }
    for (size_t i = 0; i < Objects.size(); ++i) {
        bool moved = Objects[i].KeySlot != slotBefore[i];
        uint64_t now = Objects[i].HeldControls();
        // A controller holding left that moves from slot 1 to 0 has released left in slot 1 above
        // and presses it in slot 0 here.
        SendControls(KeySink, moved ? now : now & ~heldBefore[i], Objects[i].KeySlot, true);
    }
}

void PollAllJoysticks() {
    Trace(TraceJoystick + 26);
    Joysticks.PollAll();
}

void PollPresentJoysticks() {
    Trace(TraceJoystick + 27);
    Joysticks.PollPresent();
}

// Takes one step of the countdown PollAll also uses; it detects at once only when that stands at 0
// or below.
void RedetectJoysticks() {
    Trace(TraceJoystick + 28);
    Joysticks.Redetect();
}

} // namespace wx
