// Measuring one 100-character line of the font, as menus and the on-screen display do for every text they
// centre, each frame. The goal is under 2 microseconds per line.

#include "media/wob_font.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_TextWidthOfAHundredCharacters(benchmark::State& state) {
    const wx::TWobFont font;
    std::u16string line;
    for (int i = 0; i < 100; ++i) {
        line.push_back(i % 7 == 6 ? u' ' : static_cast<char16_t>(u'a' + i % 26));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(font.TextWidth(line));
    }
}
BENCHMARK(BM_TextWidthOfAHundredCharacters);

void BM_MeasureWrappedHundredCharacters(benchmark::State& state) {
    const wx::TWobFont font;
    const std::u16string line =
        u"The quick brown fox jumps over the lazy dog and keeps running across the wide green field now";
    wx::TMyRect rect{};
    for (auto _ : state) {
        font.MeasureWrapped(line, rect, 1.0f, 300.0f);
        benchmark::DoNotOptimize(rect);
    }
}
BENCHMARK(BM_MeasureWrappedHundredCharacters);

} // namespace
