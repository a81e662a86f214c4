// The sound output's two heavy jobs: mixing many voices (goal: 64 voices for 10 s of output in under
// 100 ms) and decoding a whole music track (goal: 60 s of 44.1 kHz stereo in under 0.5 s).

#include "datagen/ogg_writer.h"
#include "platform/audio.h"
#include "platform/ogg_vorbis.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// 64 voices of mixed kinds: mono and stereo, at and off the output rate, looping, panned, some attenuated.
void MixSixtyFourVoicesForTenSeconds(benchmark::State& state) {
    constexpr int32_t seconds = 10;
    constexpr int32_t chunk = 1024;
    wx::TAudioDevice device = wx::TAudioDevice::Offline();
    const auto mono =
        std::make_shared<wx::TPcmData>(wx::TPcmData{1, 22050, wx::datagen::SinePcm(22050, 1, 22050, 330.0, 3000.0)});
    const auto stereo =
        std::make_shared<wx::TPcmData>(wx::TPcmData{2, 44100, wx::datagen::SinePcm(44100, 2, 44100, 440.0, 3000.0)});
    std::vector<std::unique_ptr<wx::TAudioBuffer>> voices;
    for (int i = 0; i < 64; ++i) {
        voices.push_back(device.CreateBuffer(i % 2 == 0 ? mono : stereo));
        voices.back()->SetFrequency(i % 4 < 2 ? voices.back()->Rate() : 30000 + i * 500);
        voices.back()->SetVolume(-(i * 37));
        voices.back()->SetPan((i % 5 - 2) * 400);
        voices.back()->Play(true);
    }
    std::vector<int16_t> out(static_cast<size_t>(chunk) * 2);
    for (auto _ : state) {
        for (int32_t done = 0; done < seconds * wx::AudioOutputRate; done += chunk) {
            device.Mix(out.data(), chunk);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64 * seconds * wx::AudioOutputRate);
}
BENCHMARK(MixSixtyFourVoicesForTenSeconds)->Unit(benchmark::kMillisecond);

void DecodeSixtySecondsOfStereo(benchmark::State& state) {
    constexpr int64_t frames = int64_t{60} * 44100;
    std::vector<int16_t> pcm = wx::datagen::SinePcm(frames, 2, 44100, 440.0, 8000.0);
    // Some movement in the signal, so that the codec has real work, as with music.
    for (size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<int16_t>(pcm[i] / 2 + static_cast<int16_t>((i * 2654435761u >> 20) % 4000) - 2000);
    }
    const std::vector<uint8_t> file = wx::datagen::WriteOggVorbis(pcm, 2, 44100, 0.4f);
    for (auto _ : state) {
        auto decoded = wx::DecodeOggVorbis(file);
        if (!decoded || decoded->Frames() != frames) {
            state.SkipWithError("decoding failed");
            break;
        }
        benchmark::DoNotOptimize(decoded->Samples.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(DecodeSixtySecondsOfStereo)->Unit(benchmark::kMillisecond);

} // namespace
