#pragma once
// The monitors and their display modes. The game lists every monitor's modes, picks one, and switches
// that monitor to it for a full-screen window; leaving full screen gives the monitor its desktop mode
// back. A machine without a display reports no monitors, which is not an error.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace wx {

struct DisplayMode {
    int32_t Width = 0;
    int32_t Height = 0;
    // Formats of four bytes per pixel count as 32, whatever their padding.
    int32_t BitsPerPixel = 0;
    // 0 when the display does not say.
    int32_t RefreshRate = 0;

    bool operator==(const DisplayMode&) const = default;
};

// The monitor's place on the desktop, in desktop pixels.
struct DisplayBounds {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    bool operator==(const DisplayBounds&) const = default;
};

// Displays are numbered from 0; every query with a number outside 0 .. DisplayCount() - 1 gives nothing,
// an empty list, an empty name or false.
class DisplayEnumerator {
public:
    virtual ~DisplayEnumerator() = default;

    virtual int32_t DisplayCount() = 0;
    virtual std::optional<DisplayBounds> Bounds(int32_t display) = 0;
    // The mode the desktop uses, also while a full-screen window has switched the display.
    virtual std::optional<DisplayMode> DesktopMode(int32_t display) = 0;
    // Every usable mode the display offers, in the platform's order, duplicates included.
    virtual std::vector<DisplayMode> Modes(int32_t display) = 0;
    virtual std::string DeviceName(int32_t display) = 0;
    virtual bool IsPrimary(int32_t display) = 0;

    // Puts the window full screen on the display in the given mode (the nearest the display offers);
    // false when there is no such display or it refuses the mode.
    virtual bool SwitchMode(SDL_Window* window, int32_t display, const DisplayMode& mode) = 0;
    // Takes the window out of full screen, which gives its display the desktop mode again.
    virtual void RestoreMode(SDL_Window* window) = 0;
};

// The displays SDL's video subsystem reports. The subsystem is started by the constructor and stopped
// by the destructor; when it cannot start, there are no displays.
class SdlDisplayEnumerator : public DisplayEnumerator {
public:
    SdlDisplayEnumerator();
    ~SdlDisplayEnumerator() override;
    SdlDisplayEnumerator(const SdlDisplayEnumerator&) = delete;
    SdlDisplayEnumerator& operator=(const SdlDisplayEnumerator&) = delete;

    int32_t DisplayCount() override;
    std::optional<DisplayBounds> Bounds(int32_t display) override;
    std::optional<DisplayMode> DesktopMode(int32_t display) override;
    std::vector<DisplayMode> Modes(int32_t display) override;
    std::string DeviceName(int32_t display) override;
    bool IsPrimary(int32_t display) override;
    bool SwitchMode(SDL_Window* window, int32_t display, const DisplayMode& mode) override;
    void RestoreMode(SDL_Window* window) override;

private:
    bool VideoStarted = false;
};

// Displays held in memory, for tests: fill Displays, then read what the code under test switched.
class FakeDisplayEnumerator : public DisplayEnumerator {
public:
    struct Display {
        DisplayBounds Bounds;
        // Nothing models a display whose desktop mode cannot be read.
        std::optional<DisplayMode> Desktop;
        std::vector<DisplayMode> Modes;
        std::string Name;
        bool Primary = false;
    };
    struct Switch {
        int32_t Display = 0;
        DisplayMode Mode;
        bool operator==(const Switch&) const = default;
    };

    std::vector<Display> Displays;
    // Every accepted switch, in order; a switch is accepted when the display lists exactly that mode.
    std::vector<Switch> Switches;
    int32_t RestoreCount = 0;

    int32_t DisplayCount() override;
    std::optional<DisplayBounds> Bounds(int32_t display) override;
    std::optional<DisplayMode> DesktopMode(int32_t display) override;
    std::vector<DisplayMode> Modes(int32_t display) override;
    std::string DeviceName(int32_t display) override;
    bool IsPrimary(int32_t display) override;
    bool SwitchMode(SDL_Window* window, int32_t display, const DisplayMode& mode) override;
    void RestoreMode(SDL_Window* window) override;

private:
    const Display* Find(int32_t display) const;
};

} // namespace wx
