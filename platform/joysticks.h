#pragma once
// Game controllers. The game reads two axes (X and Y) and up to 32 buttons of every plugged-in controller
// once per tick; everything else a controller offers is ignored. A controller is named by an identity that
// stays the same for as long as it is plugged in, so that the game can keep it in one place while others
// come and go. A machine without controllers, or without a joystick subsystem, reports none.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct _SDL_Joystick;

namespace wx {

// One reading of a controller. The axes run over the controller's range; button b is bit b - 1.
struct JoystickReading {
    // False when the controller no longer delivers readings (unplugged, driver gone); the other fields are
    // then zero.
    bool Answering = false;
    int32_t X = 0;
    int32_t Y = 0;
    uint32_t Buttons = 0;

    bool operator==(const JoystickReading&) const = default;
};

// The lowest and highest value each axis can report.
struct JoystickRange {
    uint32_t XMin = 0;
    uint32_t XMax = 0;
    uint32_t YMin = 0;
    uint32_t YMax = 0;

    bool operator==(const JoystickRange&) const = default;
};

class JoystickBackend {
public:
    virtual ~JoystickBackend() = default;

    // Takes in what the controllers did since the last call, and which were plugged in or removed.
    virtual void Update() = 0;
    // The controllers plugged in, numbered 0 .. ControllerCount() - 1 in the platform's order.
    virtual int32_t ControllerCount() = 0;
    // The identity of the controller at index: not negative, the same while it stays plugged in and never
    // given to another controller. -1 for an index outside the list.
    virtual int32_t ControllerIdentity(int32_t index) = 0;
    // Nothing for an identity that is not plugged in.
    virtual std::optional<JoystickRange> Range(int32_t identity) = 0;
    // A reading that is not answering for an identity that is not plugged in.
    virtual JoystickReading Read(int32_t identity) = 0;
};

// The controllers SDL's joystick subsystem reports, read also while the game's window has no focus. The
// subsystem is started by the constructor and stopped by the destructor; when it cannot start, there are
// no controllers. Axis values are shifted from SDL's -32768 .. 32767 to 0 .. 65535, the range Range
// reports.
class SdlJoystickBackend : public JoystickBackend {
public:
    SdlJoystickBackend();
    ~SdlJoystickBackend() override;
    SdlJoystickBackend(const SdlJoystickBackend&) = delete;
    SdlJoystickBackend& operator=(const SdlJoystickBackend&) = delete;

    bool Started() const { return SubsystemStarted; }

    void Update() override;
    int32_t ControllerCount() override;
    int32_t ControllerIdentity(int32_t index) override;
    std::optional<JoystickRange> Range(int32_t identity) override;
    JoystickReading Read(int32_t identity) override;

private:
    // The open device of identity, opened on first use; null when it is not plugged in.
    _SDL_Joystick* Open(int32_t identity);

    bool SubsystemStarted = false;
    std::vector<std::pair<int32_t, _SDL_Joystick*>> Opened;
};

// Controllers held in memory, for tests: plug them in, set their readings, pull them out.
class FakeJoystickBackend : public JoystickBackend {
public:
    struct Controller {
        int32_t Identity = 0;
        JoystickRange Range;
        JoystickReading Reading;
    };

    // In the platform's order.
    std::vector<Controller> Controllers;
    int32_t UpdateCount = 0;

    // Appends an answering controller whose axes rest at the middle of range.
    Controller& Plug(int32_t identity, JoystickRange range = {0, 65535, 0, 65535});
    void Unplug(int32_t identity);
    // Null when identity is not plugged in.
    Controller* Find(int32_t identity);

    void Update() override;
    int32_t ControllerCount() override;
    int32_t ControllerIdentity(int32_t index) override;
    std::optional<JoystickRange> Range(int32_t identity) override;
    JoystickReading Read(int32_t identity) override;
};

} // namespace wx
