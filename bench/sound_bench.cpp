// The sound manager's update with a busy scene: 200 one-shots and 50 loops playing around the listener on the
// offline mixer, some of them flickering, with the listener moving a little every step so that volumes, pans
// and frequencies change. Goal: below 100 µs per update.

#include "core/mass_file.h"
#include "datagen/archive_writer.h"
#include "datagen/ogg_writer.h"
#include "datagen/sample_lib_writer.h"
#include "media/sounds.h"
#include "platform/audio.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t OneShotCount = 200;
constexpr int32_t LoopCount = 50;
// Four one-shot samples of 64 buffers each hold the 200 one-shots.
constexpr int32_t OneShotSamples = 4;

// Writes one short tone under five sample names, fills the scene from them once, and then times
// nothing but the manager's Update.
void SoundUpdateWithTwoHundredOneShotsAndFiftyLoops(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "wobbix-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string root = pattern + "/";
    const std::vector<uint8_t> tone =
        wx::datagen::WriteOggVorbis(wx::datagen::SinePcm(22050, 1, 22050, 330.0, 8000.0), 1, 22050);
    std::vector<wx::datagen::SampleLibRecord> records;
    wx::datagen::ArchiveWriter writer;
    // The bound is inclusive and gives five records: samples 0 to 3 serve the one-shots and sample
    // 4 serves the loops.
    for (int32_t i = 0; i <= OneShotSamples; ++i) {
        wx::datagen::SampleLibRecord record;
        record.Path = "Bench\\tone" + std::to_string(i) + ".ogg";
        // The cache count is one less than the buffers wanted: 63 for 64 buffers and 49 for the 50
        // loops.
        record.CacheCount = i < OneShotSamples ? 63 : LoopCount - 1;
        // Samples 1 and 3 flicker, so half of the one-shots do, and none of the loops.
        record.Params.Flicker = i % 2 == 1;
        record.Params.NearPitch = 110.0f;
        record.Params.FarPitch = 90.0f;
        records.push_back(record);
        writer.AddFile("Sounds\\" + record.Path, tone);
    }
    writer.AddFile("Sounds\\Wobbix.SoundLib", wx::datagen::WriteSampleLib(records));
    if (!writer.WriteTo(root + wx::datagen::ArchiveFileName(1))) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    {
        // The inner block destroys the manager and the archives before the folder under them is
        // removed.
        wx::TMassFile archives(root);
        wx::MassFile = &archives;
        wx::TSoundMan man(root, std::make_unique<wx::TAudioDevice>(wx::TAudioDevice::Offline()));
        for (int32_t i = 0; i < OneShotCount; ++i) {
            wx::TMySound* sound = man.NewSound(i % OneShotSamples);
            // After SkipWithError the timed loop below runs no iterations, so leaving this loop is
            // enough.
            if (sound == nullptr) {
                state.SkipWithError("no buffer for a one-shot");
                break;
            }
            // Lays the one-shots out in 10 rows of 20, 40 units apart, from (-400, -200) to (360,
            // 160). Sound 25, for example, lands at (-200, -160).
            sound->Position = {static_cast<float>((i % 20) * 40 - 400), static_cast<float>((i / 20) * 40 - 200)};
            sound->Play();
        }
        for (int32_t i = 0; i < LoopCount; ++i) {
            wx::TMySound* loop =
                man.NewLoopSound(OneShotSamples, {static_cast<float>(i * 20 - 500), static_cast<float>(i % 7 * 30)});
            if (loop != nullptr) {
                loop->Play();
            }
        }
        float x = 0.0f;
        for (auto _ : state) {
            // The listener drifts right by 1.5 units an update and jumps back to -100 once it is
            // past 100, so it stays among the sounds however many iterations run.
            x = x > 100.0f ? -100.0f : x + 1.5f;
            man.Update({x, 0.0f}, 1);
        }
        // Reports how many sounds were still listed at the end, which shows whether the scene
        // stayed busy.
        state.counters["sounds"] = static_cast<double>(man.OneShots.size() + man.Loops.size());
        wx::MassFile = nullptr;
    }
    std::error_code error;
    std::filesystem::remove_all(pattern, error);
}

BENCHMARK(SoundUpdateWithTwoHundredOneShotsAndFiftyLoops)->Unit(benchmark::kMicrosecond);

} // namespace
