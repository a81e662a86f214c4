// A 1024 x 1024 texture with alpha, as a level loads dozens of: decoded from PNG, cropped and bled. The
// goal is under 40 ms per picture.

#include "datagen/picture_writers.h"
#include "media/picture.h"

#include <benchmark/benchmark.h>

namespace {

// An opaque disc on a transparent field, with colour noise that keeps the PNG from compressing to nothing.
std::vector<uint8_t> DiscPng() {
    constexpr int32_t Size = 1024;
    wx::datagen::PictureData picture{Size, Size, 4, {}};
    picture.Pixels.reserve(static_cast<size_t>(Size) * Size * 4);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < Size; ++y) {
        for (int32_t x = 0; x < Size; ++x) {
            seed = seed * 134775813u + 1u;
            const int32_t dx = x - 512;
            const int32_t dy = y - 480;
            const bool inside = dx * dx + dy * dy < 400 * 400;
            picture.Pixels.insert(picture.Pixels.end(),
                                  {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(seed >> 24),
                                   static_cast<uint8_t>(inside ? 255 : 0)});
        }
    }
    return wx::datagen::WritePngPicture(picture);
}

void DecodeCropAndBleed1024Png(benchmark::State& state) {
    const std::vector<uint8_t> png = DiscPng();
    for (auto _ : state) {
        wx::TPicture picture;
        picture.LoadFromBytes("Textures\\Disc.png", png, true);
        benchmark::DoNotOptimize(picture.Pixels.data());
    }
}
BENCHMARK(DecodeCropAndBleed1024Png)->Unit(benchmark::kMillisecond);

} // namespace
