#include "core/declars.h"

#include <benchmark/benchmark.h>

namespace {

bool NoKeyHeld(int32_t /*virtualKey*/) {
    return false;
}

} // namespace

// The latch runs after every simulation step; a step with ten input events should latch in 200 ns or less.
static void LatchWithTenEvents(benchmark::State& state) {
    wx::SetKeyHeldPoll(&NoKeyHeld);
    wx::ClearKeyStates();
    for (auto _ : state) {
        for (int32_t code = 65; code < 70; ++code) {
            wx::SetKeyState(code, true);
            wx::SetKeyState(code + 10, false);
        }
        wx::LatchKeyStates();
        benchmark::ClobberMemory();
    }
    wx::SetKeyHeldPoll(nullptr);
}
BENCHMARK(LatchWithTenEvents);

// The same with the platform's keyboard answering the modifier poll.
static void LatchWithTenEventsAndKeyboardPoll(benchmark::State& state) {
    wx::SetKeyHeldPoll(nullptr);
    wx::ClearKeyStates();
    for (auto _ : state) {
        for (int32_t code = 65; code < 70; ++code) {
            wx::SetKeyState(code, true);
            wx::SetKeyState(code + 10, false);
        }
        wx::LatchKeyStates();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LatchWithTenEventsAndKeyboardPoll);
