// wobbix-sound [--data DIR] [--seconds S]
// wobbix-sound --help
//
// Plays sounds of an archive set through the sound manager, for listening to the mixer and the positional
// sound: a looping sound moves past the listener from far left to far right, then the menu music plays and
// fades out. S is the length of each of the two parts (default 3). It prints what it does to stdout.
//
// Exit status: 0 when both parts ran, also on a machine without an audio device (the sound manager then
// runs silently, as the game does); 1 when the archives hold no sample library or not the sample it plays;
// 2 on a usage error. --help prints the usage and exits 0.

#include "core/declars.h"
#include "core/mass_file.h"
#include "core/trace.h"
#include "media/music.h"
#include "media/sounds.h"
#include "platform/audio.h"
#include "platform/command_line.h"
#include "platform/folders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace wx;

constexpr int ExitPlayed = 0;
constexpr int ExitFailed = 1;

constexpr const char* Usage = "usage: wobbix-sound [--data DIR] [--seconds S]\n"
                              "  --data DIR   the data root with the archives (default: the program's folder)\n"
                              "  --seconds S  the length of the pass and of the music (default 3, at most 60)\n";
constexpr const char* PassingSample = "Boosts\\Turbo.ogg";
// The sound passes from this far left of the listener to as far right: beyond the outer radius of the demo
// sample, so it fades in, pans across and fades out.
constexpr float PassDistance = 1800.0f;
// One update per simulation step of 10 ms, as the level runs it.
constexpr int32_t StepMilliseconds = 10;
constexpr double MaxSeconds = 60.0;

struct TSoundOptions {
    std::optional<std::string> DataRoot;
    double Seconds = 3.0;
};

std::optional<TSoundOptions> ParseOptions(int argc, char** argv) {
    Trace(TraceMusic + 900);
    const std::optional<std::vector<CommandOption>> pairs = ReadOptions(argc, argv);
    if (!pairs) {
        return std::nullopt;
    }
    TSoundOptions options;
    for (const auto& [name, value] : *pairs) {
        if (name == "--data") {
            options.DataRoot = std::string(value);
        } else if (name == "--seconds") {
            // The arguments end with a null character, and the value runs to the end of its argument.
            const char* text = value.data();
            char* end = nullptr;
            const double seconds = std::strtod(text, &end);
            if (end == text || *end != '\0' || !(seconds > 0.0) || seconds > MaxSeconds) {
                return std::nullopt;
            }
            options.Seconds = seconds;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

int32_t StepsFor(double seconds) {
    return static_cast<int32_t>(seconds * 1000.0 / StepMilliseconds) + 1;
}

void Step() {
    std::this_thread::sleep_for(std::chrono::milliseconds(StepMilliseconds));
}

void PassBy(TSoundMan& manager, int32_t steps) {
    Trace(TraceMusic + 901);
    const TMyPoint listener{0.0f, 0.0f};
    TMySound* sound = manager.NewLoopSoundByName(PassingSample, TMyPoint{-PassDistance, 0.0f});
    if (sound == nullptr) {
        std::printf("no sound could be made (no audio device, or sound off): the pass runs silently\n");
    }
    const int32_t id = sound != nullptr ? sound->Id : 0;
    const int32_t reportEvery = std::max(1, steps / 8);
    for (int32_t step = 0; step < steps; ++step) {
        const float t = static_cast<float>(step) / static_cast<float>(std::max(1, steps - 1));
        const float x = -PassDistance + 2.0f * PassDistance * t;
        if (TMySound* passing = manager.FindSound(id)) {
            passing->Position = TMyPoint{x, 0.0f};
            // Out of range a loop is not started; it starts once the listener can hear it.
            if (!passing->IsPlaying()) {
                passing->Play();
            }
        }
        manager.Update(listener, 1);
        if (step % reportEvery == 0) {
            const TMySound* passing = manager.FindSound(id);
            const TAudioBuffer* buffer = passing != nullptr ? passing->Buffer : nullptr;
            if (buffer != nullptr) {
                std::printf("pass: x %7.1f  volume %6d  pan %6d  %s\n", static_cast<double>(x), buffer->GetVolume(),
                            buffer->GetPan(), buffer->IsPlaying() ? "playing" : "silent");
            } else {
                std::printf("pass: x %7.1f  no buffer\n", static_cast<double>(x));
            }
        }
        Step();
    }
    manager.FreeSound(id);
}

void PlayMusic(TSoundMan& manager, int32_t steps) {
    Trace(TraceMusic + 902);
    const TMyPoint listener{0.0f, 0.0f};
    // The menus update the manager once a frame; the first update starts the menu track.
    for (int32_t step = 0; step < steps; ++step) {
        manager.Update(listener, 20);
        Step();
    }
    const TMySound* music = manager.Music.get();
    std::printf("music: %s %s\n", music != nullptr && music->Sample != nullptr ? music->Sample->Path.c_str() : "none",
                music != nullptr && music->IsPlaying() ? "playing" : "silent");
    manager.FadeOutMusic(std::min(1000, steps * StepMilliseconds / 2));
    std::printf("music faded out\n");
}

int PlaySounds(const TSoundOptions& options) {
    Trace(TraceMusic + 903);
    TMassFile archives(options.DataRoot.value_or(ProgramFolder()));
    MassFile = &archives;
    auto device = std::make_unique<TAudioDevice>(TAudioDevice::OpenDefault(true));
    if (device->HasOutput()) {
        std::printf("audio: driver %s\n", device->DriverName().c_str());
    } else {
        std::printf("audio: no output device\n");
    }
    auto manager = std::make_unique<TSoundMan>(archives.DataRoot(), std::move(device));
    SoundMan = manager.get();
    int result = ExitPlayed;
    if (manager->Samples.empty()) {
        std::fprintf(stderr, "wobbix-sound: no sample library in the archives of %s\n", archives.DataRoot().c_str());
        result = ExitFailed;
    } else if (manager->FindSample(PassingSample) == nullptr) {
        std::fprintf(stderr, "wobbix-sound: the sample library has no %s\n", PassingSample);
        result = ExitFailed;
    } else {
        std::printf("samples: %zu\n", manager->Samples.size());
        PassBy(*manager, StepsFor(options.Seconds));
        PlayMusic(*manager, StepsFor(options.Seconds));
    }
    manager->ReleaseSampleBuffers();
    manager->FreeLevelSounds();
    SoundMan = nullptr;
    manager.reset();
    MassFile = nullptr;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    Trace(TraceMusic + 904);
    if (AsksForHelp(argc, argv)) {
        return ShowUsage(Usage);
    }
    const std::optional<TSoundOptions> options = ParseOptions(argc, argv);
    if (!options) {
        return UsageError(Usage);
    }
    wx::InitDeclars(0);
    return PlaySounds(*options);
}
