// Speed of the game messages that go out every step or every few: a client's input (1002), the
// periodic sync report (1018) and a time-scale event (2007), each built in the send buffer and read back
// from its bytes. Goal: a round trip of at most 1 µs. The frames of a hosting game (1002 with five frames
// of nine columns, the usual resend window) are measured beside them for comparison.

#include "game/game_messages.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

template <typename Message> void RoundTrip(benchmark::State& state, Message message) {
    wx::TSendBuffer buffer;
    Message read;
    for (auto _ : state) {
        const bool written = wx::WriteMessage(buffer, message);
        const bool parsed = wx::ReadMessage(buffer.Message(), read);
        benchmark::DoNotOptimize(written);
        benchmark::DoNotOptimize(parsed);
        benchmark::DoNotOptimize(read);
    }
}

void BM_ClientInputRoundTrip(benchmark::State& state) {
    RoundTrip(state, wx::TMsgClientInput{12345, 2, {0x11, 0x82, 0, 0}});
}
BENCHMARK(BM_ClientInputRoundTrip);

void BM_SyncCheckRoundTrip(benchmark::State& state) {
    RoundTrip(state, wx::TMsgSyncCheck{40, 61, 0x5A});
}
BENCHMARK(BM_SyncCheckRoundTrip);

void BM_TimeScaleRoundTrip(benchmark::State& state) {
    RoundTrip(state, wx::TMsgTimeScale{12200, 1.3f, 50.0f, 400.0f, 50.0f});
}
BENCHMARK(BM_TimeScaleRoundTrip);

void BM_HostFramesRoundTrip(benchmark::State& state) {
    wx::TMsgHostFrames frames;
    for (int32_t f = 0; f < 5; ++f) {
        wx::TMessageFrame frame;
        frame.Step = 1000 - f;
        frame.ColumnCount = 9;
        frame.Controls.fill(static_cast<uint8_t>(f));
        frame.Checks.fill(0x33);
        frames.Frames.push_back(frame);
    }
    RoundTrip(state, frames);
}
BENCHMARK(BM_HostFramesRoundTrip);

} // namespace
