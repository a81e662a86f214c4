#include "core/joystick.h"
#include "platform/joysticks.h"

#include <benchmark/benchmark.h>

#include <cstdint>

// The joysticks are polled once per tick and after every simulation step: a poll of all nine, with every
// one of them plugged in, should cost less than 2 µs. The sticks swing and a button blinks, so that the
// poll also sends presses and releases.
static void PollNineJoysticks(benchmark::State& state) {
    wx::FakeJoystickBackend backend;
    for (int32_t identity = 0; identity < wx::JoystickCount; ++identity) {
        backend.Plug(identity);
    }
    wx::TJoysticks sticks;
    sticks.SetBackend(&backend);
    int64_t events = 0;
    sticks.SetKeySink([&events](int32_t, bool) { ++events; });
    sticks.PollAll();
    int32_t poll = 0;
    for (auto _ : state) {
        if (++poll % 16 == 0) {
            for (wx::FakeJoystickBackend::Controller& controller : backend.Controllers) {
                controller.Reading.X = 65535 - controller.Reading.X;
                controller.Reading.Buttons ^= 1u;
            }
        }
        sticks.PollAll();
    }
    benchmark::DoNotOptimize(events);
}
BENCHMARK(PollNineJoysticks);
