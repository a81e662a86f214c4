#pragma once
// The developer status window.
//
// The window shows the frame rate and named running counters to the developers. The game creates it
// and never shows it, so the calls that report only to a visible window return at once; the renderer's
// device creation records its samples regardless. Nothing in the game reads the counters back.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace wx {

constexpr int32_t StatusRingLength = 50;
constexpr int32_t MaxStatusCounters = 100;

// One named counter.
struct TMyState {
    std::string Name;
    // The latest value added.
    int32_t Last = 0;
    std::array<int32_t, StatusRingLength> Ring{};
    // The integer mean (truncated toward zero) of the valid ring values.
    int32_t Mean = 0;
    // The ring slot of the latest value.
    int32_t Position = 0;
    // The number of valid ring values.
    int32_t Filled = 0;
};

class TStatus {
public:
    TStatus();

    // Called every frame with the frame rate; the hidden window shows nothing.
    void SetFPS(float fps);
    // AddSample while the window is visible, which in the game it never is.
    void AddSampleIfVisible(std::string_view name, int32_t value);
    // Adds value to the counter named name, creating the counter when there is room; a new name beyond
    // MaxStatusCounters counters is ignored.
    void AddSample(std::string_view name, int32_t value);

    int32_t CounterCount() const;
    // nullptr when no counter has exactly this name.
    const TMyState* FindCounter(std::string_view name) const;

private:
    // The window is never shown in the game.
    static constexpr bool Visible = false;

    std::array<TMyState, MaxStatusCounters> Counters{};
    int32_t CountersInUse = 0;
};

// Set by the program start-up, which owns the form.
inline TStatus* Status = nullptr;

} // namespace wx
