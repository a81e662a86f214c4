/*
 * Serves controller readings from two sources behind one interface: SDL devices, and a list in
 * memory that a test fills by hand. The SDL side keeps open handles keyed by SDL's instance id:
 * Range and Read open a device when first asked about it, Update refreshes the state and closes
 * handles whose device is gone, and the destructor closes the rest. Call Update before a round of
 * reads, since Read takes the state SDL last gathered.
 */
#include "platform/joysticks.h"

#include <SDL.h>

#include <algorithm>

namespace wx {

namespace {

// A centred SDL axis, 0, comes out as 32768, and the top value, 32767, as 65535.
constexpr int32_t SdlAxisOffset = 32768;
constexpr uint32_t SdlAxisTop = 65535;
// Buttons has 32 bits; a larger bound would shift 1u by 32 or more, which is undefined.
constexpr int SdlReadButtons = 32;

} // namespace

SdlJoystickBackend::SdlJoystickBackend() {
    // Players often keep another window in front (a chat, the server window) while they play: the
    // controllers must be read whichever window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SubsystemStarted = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (SubsystemStarted) {
        // The game reads the state once per tick; queued joystick events would only pile up unread.
        SDL_JoystickEventState(SDL_IGNORE);
    }
}

SdlJoystickBackend::~SdlJoystickBackend() {
    // The handles are closed while the subsystem still runs, since quitting it first would leave
    // them dangling. If it never started, Open refused every request and the list is empty.
    for (auto& [identity, joystick] : Opened) {
        SDL_JoystickClose(joystick);
    }
    Opened.clear();
    if (SubsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
}

void SdlJoystickBackend::Update() {
    if (!SubsystemStarted) {
        return;
    }
    SDL_JoystickUpdate();
    // A removed controller keeps its handle until it is closed; its identity never comes back.
    std::erase_if(Opened, [](const std::pair<int32_t, SDL_Joystick*>& entry) {
        if (SDL_JoystickGetAttached(entry.second) == SDL_TRUE) {
            return false;
        }
        // The predicate runs once per entry, so each handle is closed once and its entry goes with
        // it; a later Open cannot return the closed pointer.
        SDL_JoystickClose(entry.second);
        return true;
    });
}

int32_t SdlJoystickBackend::ControllerCount() {
    if (!SubsystemStarted) {
        return 0;
    }
    int count = SDL_NumJoysticks();
    return count > 0 ? count : 0;
}

int32_t SdlJoystickBackend::ControllerIdentity(int32_t index) {
    if (index < 0 || index >= ControllerCount()) {
        return -1;
    }
    SDL_JoystickID identity = SDL_JoystickGetDeviceInstanceID(index);
    return identity >= 0 ? identity : -1;
}

SDL_Joystick* SdlJoystickBackend::Open(int32_t identity) {
    if (!SubsystemStarted || identity < 0) {
        return nullptr;
    }
    // Device indexes shift as controllers come and go, so the search goes by identity: first among
    // the open handles, then over the current devices.
    for (auto& [openIdentity, joystick] : Opened) {
        if (openIdentity == identity) {
            return joystick;
        }
    }
    int count = ControllerCount();
    for (int index = 0; index < count; ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) != identity) {
            continue;
        }
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        // A failed open is not remembered, so the next call tries again.
        if (joystick != nullptr) {
            Opened.emplace_back(identity, joystick);
        }
        return joystick;
    }
    return nullptr;
}

std::optional<JoystickRange> SdlJoystickBackend::Range(int32_t identity) {
    if (Open(identity) == nullptr) {
        return std::nullopt;
    }
    return JoystickRange{0, SdlAxisTop, 0, SdlAxisTop};
}

JoystickReading SdlJoystickBackend::Read(int32_t identity) {
    SDL_Joystick* joystick = Open(identity);
    // A cached handle outlives its device until the next Update, so attachment is checked here
    // too.
    if (joystick == nullptr || SDL_JoystickGetAttached(joystick) != SDL_TRUE) {
        return {};
    }
    JoystickReading reading;
    reading.Answering = true;
    // A controller without a second axis reads as resting there.
    int axes = SDL_JoystickNumAxes(joystick);
    reading.X = (axes > 0 ? SDL_JoystickGetAxis(joystick, 0) : 0) + SdlAxisOffset;
    reading.Y = (axes > 1 ? SDL_JoystickGetAxis(joystick, 1) : 0) + SdlAxisOffset;
    int buttons = std::min(SDL_JoystickNumButtons(joystick), SdlReadButtons);
    for (int button = 0; button < buttons; ++button) {
        if (SDL_JoystickGetButton(joystick, button) != 0) {
            reading.Buttons |= 1u << button;
        }
    }
    return reading;
}

// The reference points into the vector, so a later Plug or Unplug can invalidate it. Identities
// are not checked for duplicates: Find would return the first, Unplug would remove them all.
FakeJoystickBackend::Controller& FakeJoystickBackend::Plug(int32_t identity, JoystickRange range) {
    Controller controller;
    controller.Identity = identity;
    controller.Range = range;
    controller.Reading.Answering = true;
    // The sum is widened to 64 bits because two large uint32_t bounds could wrap; 0 and 65535 give
    // 32767.
    controller.Reading.X = static_cast<int32_t>((static_cast<uint64_t>(range.XMin) + range.XMax) / 2);
    controller.Reading.Y = static_cast<int32_t>((static_cast<uint64_t>(range.YMin) + range.YMax) / 2);
    Controllers.push_back(controller);
    return Controllers.back();
}

void FakeJoystickBackend::Unplug(int32_t identity) {
    std::erase_if(Controllers, [identity](const Controller& controller) { return controller.Identity == identity; });
}

FakeJoystickBackend::Controller* FakeJoystickBackend::Find(int32_t identity) {
    for (Controller& controller : Controllers) {
        if (controller.Identity == identity) {
            return &controller;
        }
    }
    return nullptr;
}

void FakeJoystickBackend::Update() {
    ++UpdateCount;
}

int32_t FakeJoystickBackend::ControllerCount() {
    return static_cast<int32_t>(Controllers.size());
}

int32_t FakeJoystickBackend::ControllerIdentity(int32_t index) {
    if (index < 0 || index >= ControllerCount()) {
        return -1;
    }
    return Controllers[static_cast<size_t>(index)].Identity;
}

std::optional<JoystickRange> FakeJoystickBackend::Range(int32_t identity) {
    const Controller* controller = Find(identity);
    if (controller == nullptr) {
        return std::nullopt;
    }
    return controller->Range;
}

JoystickReading FakeJoystickBackend::Read(int32_t identity) {
    const Controller* controller = Find(identity);
    // A controller that is not answering gives zeros, whatever its stored fields hold.
    if (controller == nullptr || !controller->Reading.Answering) {
        return {};
    }
    return controller->Reading;
}

} // namespace wx
