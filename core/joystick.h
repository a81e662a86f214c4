#pragma once
// The joysticks: up to nine game controllers whose stick directions and 32 buttons become key codes of
// the shared key tables, so that key bindings, the character controls and the menu treat a controller
// like a keyboard.
//
// Each controller the back end reports keeps one of nine ids (0 .. 8) for as long as it stays plugged
// in; a new controller takes the lowest free id. The codes a controller sends depend on its key slot,
// its place among the present controllers in id order, so that the first present controller always
// sends the same codes whatever its id. Ids, presence and key slots change only at a detection, which
// runs on the first PollAllJoysticks and on every 101st one after it.
//
// A poll reads each present controller and compares the reading with the one before: a direction or
// button that became pushed is sent as a press, then one that stopped being pushed as a release. The
// key tables always hold what each controller pushes under its current key slot: a controller that is
// gone or stops answering reads as centred with no buttons, which releases everything it held, and a
// controller whose key slot changes at a detection moves what it holds to its new codes.

#include "core/declars.h"
#include "platform/joysticks.h"

#include <array>
#include <cstdint>
#include <functional>

namespace wx {

constexpr int32_t JoystickCount = 9;
// Left, right, up, down, then buttons 1 to 32.
constexpr int32_t JoystickControlCount = 36;
constexpr int32_t JoystickButtonCount = 32;
// An axis counts as pushed from this many units away from its centre.
constexpr int32_t JoystickPushDistance = 5000;
// A detection runs when the countdown falls below 0, and then starts it again from here.
constexpr int32_t JoystickRedetectCountdown = 100;

enum TJoystickControl : int32_t {
    JoystickLeft = 0,
    JoystickRight = 1,
    JoystickUp = 2,
    JoystickDown = 3,
    JoystickButton1 = 4,
};

// A control is a TJoystickControl or JoystickButton1 + b - 1 for button b; JoystickKeyCode (key tables)
// gives its code in a key slot.

// Where presses and releases go; SetKeyState of the key tables unless a test replaces it.
using TKeyStateSink = std::function<void(int32_t code, bool down)>;

// One controller id. A set bit n of a control mask is control n pushed.
struct TJoystick {
    int32_t Id = 0;
    int32_t KeySlot = 0;
    // The last detection found the controller.
    bool Present = false;
    // The back end's identity of the controller that holds this id; -1 when none does.
    int32_t Identity = -1;
    // The identity the last detection found present; -1 when none.
    int32_t DetectedIdentity = -1;
    int32_t CentreX = 0;
    int32_t CentreY = 0;
    // The reading of the last poll, and of the poll before.
    int32_t X = 0;
    int32_t Y = 0;
    uint32_t Buttons = 0;
    int32_t PreviousX = 0;
    int32_t PreviousY = 0;
    uint32_t PreviousButtons = 0;

    // Presence and centre; the key slot becomes the id until the detection numbers the controllers.
    void Detect(JoystickBackend* backend);
    // Reads the controller and sends its presses, then its releases.
    void Poll(JoystickBackend* backend, const TKeyStateSink& setKeyState);
    // Both readings centred with no buttons.
    void Centre();

    uint64_t HeldControls() const;
    uint64_t PressedControls() const;

    // Direction tests on the last two polls, for the menu.
    bool LeftHeld() const;
    bool RightHeld() const;
    bool UpHeld() const;
    bool DownHeld() const;
    bool LeftPressed() const;
    bool RightPressed() const;
    bool UpPressed() const;
    bool DownPressed() const;

private:
    uint64_t ControlsAt(int32_t x, int32_t y, uint32_t buttons) const;
};

class TJoysticks {
public:
    TJoysticks();

    // The back end must outlive its use; null (the default) reports no controllers.
    void SetBackend(JoystickBackend* backend);
    // Null restores SetKeyState.
    void SetKeySink(TKeyStateSink sink);

    // Polls all nine, then counts down to the next detection.
    void PollAll();
    // Polls the present ones only; detects nothing.
    void PollPresent();
    // The countdown; a detection when it falls below 0.
    void Redetect();

    // Out-of-range ids and positions give the last object.
    TJoystick& ById(int32_t id);
    // The object at a position of the present-first order, which is its key slot.
    TJoystick& ByKeySlot(int32_t keySlot);

    int32_t RedetectCountdown = 0;

private:
    void AssignControllers();
    void DetectAll();

    JoystickBackend* Backend = nullptr;
    TKeyStateSink KeySink;
    std::array<TJoystick, JoystickCount> Objects{};
    // Indexes into Objects, present ones first, each part in id order.
    std::array<int32_t, JoystickCount> PresentFirst{};
};

// The program's joysticks.
extern TJoysticks Joysticks;

// Once per main-loop tick and after every simulation step.
void PollAllJoysticks();
// When the application is activated, and by the menu.
void PollPresentJoysticks();
void RedetectJoysticks();

} // namespace wx
