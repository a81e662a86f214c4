/*
 * Answers questions about monitors in two ways: one class asks SDL, the other reads a list filled
 * in by its user. Both check the display number first, and a bad number gives an empty answer
 * instead of an error. On the SDL side the answers depend on the video subsystem that the
 * constructor tries to start; without it the display count is 0 and the range checks refuse each
 * number. The in-memory side records accepted switches and counts restores, so that a caller can
 * compare them afterwards.
 */
#include "platform/displays.h"

#include <SDL.h>

namespace wx {

namespace {

// A two-byte format such as RGB565 keeps its 16 bits, and packed RGB24, at three bytes, keeps 24.
DisplayMode ToDisplayMode(const SDL_DisplayMode& mode) {
    // Padded formats such as XRGB8888 report 24 bits but occupy four bytes; the game's mode lists keep
    // only 32-bit modes, so they must count as 32 or no mode would be offered.
    int32_t bits = SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format));
    return DisplayMode{mode.w, mode.h, bits, mode.refresh_rate};
}

} // namespace

SdlDisplayEnumerator::SdlDisplayEnumerator() : VideoStarted(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}

SdlDisplayEnumerator::~SdlDisplayEnumerator() {
    // SDL counts the starts of a subsystem, so a quit without a successful start would take away a
    // start made elsewhere.
    if (VideoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

int32_t SdlDisplayEnumerator::DisplayCount() {
    if (!VideoStarted) {
        return 0;
    }
    // SDL reports an error as a negative number; it becomes 0 here, so callers can use the count
    // as an upper bound.
    int count = SDL_GetNumVideoDisplays();
    return count > 0 ? count : 0;
}

std::optional<DisplayBounds> SdlDisplayEnumerator::Bounds(int32_t display) {
    SDL_Rect rect{};
    if (display < 0 || display >= DisplayCount() || SDL_GetDisplayBounds(display, &rect) != 0) {
        return std::nullopt;
    }
    return DisplayBounds{rect.x, rect.y, rect.w, rect.h};
}

std::optional<DisplayMode> SdlDisplayEnumerator::DesktopMode(int32_t display) {
    SDL_DisplayMode mode{};
    // The desktop query ignores a switch made for a full-screen window; SDL's query for the
    // current mode would return the switched one.
    if (display < 0 || display >= DisplayCount() || SDL_GetDesktopDisplayMode(display, &mode) != 0) {
        return std::nullopt;
    }
    return ToDisplayMode(mode);
}

std::vector<DisplayMode> SdlDisplayEnumerator::Modes(int32_t display) {
    std::vector<DisplayMode> modes;
    if (display < 0 || display >= DisplayCount()) {
        return modes;
    }
    // A negative count signals an error; the loop then does not run and the list stays empty.
    int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        // Some drivers (the offscreen one) list a mode with no size, which no window could use.
        if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            modes.push_back(ToDisplayMode(mode));
        }
    }
    return modes;
}

std::string SdlDisplayEnumerator::DeviceName(int32_t display) {
    // SDL may return null for a display, and building a std::string from null is undefined, hence
    // the test below.
    const char* name = display >= 0 && display < DisplayCount() ? SDL_GetDisplayName(display) : nullptr;
    return name != nullptr ? std::string(name) : std::string();
}

// SDL lists the primary monitor first on every desktop it supports and has no other way to ask.
bool SdlDisplayEnumerator::IsPrimary(int32_t display) {
    return display == 0 && DisplayCount() > 0;
}

bool SdlDisplayEnumerator::SwitchMode(SDL_Window* window, int32_t display, const DisplayMode& mode) {
    if (window == nullptr || display < 0 || display >= DisplayCount()) {
        return false;
    }
    // The format stays 0, which makes SDL look for the desktop's format; BitsPerPixel therefore
    // plays no part in the choice. A refresh rate of 0 likewise means the desktop's rate.
    SDL_DisplayMode wanted{};
    wanted.w = mode.Width;
    wanted.h = mode.Height;
    wanted.refresh_rate = mode.RefreshRate;
    SDL_DisplayMode closest{};
    if (SDL_GetClosestDisplayMode(display, &wanted, &closest) == nullptr) {
        return false;
    }
    // A full-screen window takes the display it stands on, so it moves there before the switch.
    SDL_Rect rect{};
    if (SDL_GetDisplayBounds(display, &rect) == 0) {
        SDL_SetWindowPosition(window, rect.x, rect.y);
    }
    // The mode is set first so that entering full screen uses it; if SDL refuses it, the window
    // does not go full screen.
    return SDL_SetWindowDisplayMode(window, &closest) == 0 &&
           SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}

void SdlDisplayEnumerator::RestoreMode(SDL_Window* window) {
    if (window != nullptr) {
        SDL_SetWindowFullscreen(window, 0);
    }
}

// The pointer leads into Displays, so it must not be kept across a change to that vector.
const FakeDisplayEnumerator::Display* FakeDisplayEnumerator::Find(int32_t display) const {
    if (display < 0 || static_cast<size_t>(display) >= Displays.size()) {
        return nullptr;
    }
    return &Displays[static_cast<size_t>(display)];
}

int32_t FakeDisplayEnumerator::DisplayCount() {
    return static_cast<int32_t>(Displays.size());
}

std::optional<DisplayBounds> FakeDisplayEnumerator::Bounds(int32_t display) {
    const Display* found = Find(display);
    return found != nullptr ? std::optional(found->Bounds) : std::nullopt;
}

std::optional<DisplayMode> FakeDisplayEnumerator::DesktopMode(int32_t display) {
    const Display* found = Find(display);
    return found != nullptr ? found->Desktop : std::nullopt;
}

std::vector<DisplayMode> FakeDisplayEnumerator::Modes(int32_t display) {
    const Display* found = Find(display);
    return found != nullptr ? found->Modes : std::vector<DisplayMode>();
}

std::string FakeDisplayEnumerator::DeviceName(int32_t display) {
    const Display* found = Find(display);
    return found != nullptr ? found->Name : std::string();
}

bool FakeDisplayEnumerator::IsPrimary(int32_t display) {
    const Display* found = Find(display);
    return found != nullptr && found->Primary;
}

// Unlike the SDL version it takes no nearest mode: with 1920x1080 at 60 Hz listed, a request for
// 59 Hz fails and records nothing. The window is ignored and may be null.
bool FakeDisplayEnumerator::SwitchMode(SDL_Window*, int32_t display, const DisplayMode& mode) {
    const Display* found = Find(display);
    if (found == nullptr) {
        return false;
    }
    for (const DisplayMode& offered : found->Modes) {
        if (offered == mode) {
            Switches.push_back(Switch{display, mode});
            return true;
        }
    }
    return false;
}

void FakeDisplayEnumerator::RestoreMode(SDL_Window*) {
    ++RestoreCount;
}

} // namespace wx
