// Speed of the game save with 100 player profiles, each with its whole career played part way: written to
// the user folder in one piece (temporary file, flush to disk, rename) and read back, and both in memory to
// show the share of the disk. Goal: loading and saving at most 10 ms each.

#include "game/wob_profile.h"
#include "platform/stream.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

constexpr int32_t ProfileCount = 100;

wx::TWobProfileList PlayedProfiles() {
    wx::TWobProfileList profiles;
    for (int32_t p = 0; p < ProfileCount; ++p) {
        auto profile = std::make_unique<wx::TWobProfile>(nullptr);
        profile->Name = u"Player " + std::u16string(1, static_cast<char16_t>(u'A' + p % 26));
        profile->TeamId = p % 9;
        profile->Started = true;
        for (int32_t i = 0; i < p % 40; ++i) {
            profile->Challenges[static_cast<size_t>(i)].Unlocked = true;
            profile->RecordChallengeResult(i, i % 3 == 0 ? 1 : 0, false);
        }
        profiles.push_back(std::move(profile));
    }
    return profiles;
}

// A folder of the benchmark's own, removed with its contents when the object goes.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wobbix-save-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            Folder = pattern;
        }
    }
    ~BenchFolder() {
        std::error_code error;
        std::filesystem::remove_all(Folder, error);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    bool Made() const { return !Folder.empty(); }
    std::string SavePath() const { return wx::GameSavePath(Folder.string()); }

private:
    std::filesystem::path Folder;
};

void BM_SaveHundredProfiles(benchmark::State& state) {
    BenchFolder folder;
    if (!folder.Made()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const wx::TWobProfileList profiles = PlayedProfiles();
    for (auto _ : state) {
        if (!wx::SaveGameSave(folder.SavePath(), profiles)) {
            state.SkipWithError("the game save could not be written");
            return;
        }
    }
}
BENCHMARK(BM_SaveHundredProfiles)->Unit(benchmark::kMillisecond);

void BM_LoadHundredProfiles(benchmark::State& state) {
    BenchFolder folder;
    if (!folder.Made() || !wx::SaveGameSave(folder.SavePath(), PlayedProfiles())) {
        state.SkipWithError("the game save could not be written");
        return;
    }
    for (auto _ : state) {
        wx::TWobProfileList loaded;
        if (!wx::LoadGameSave(folder.SavePath(), loaded, nullptr) || loaded.size() != ProfileCount) {
            state.SkipWithError("the game save did not read back whole");
            return;
        }
        benchmark::DoNotOptimize(loaded.back()->CurrentChallenge);
    }
}
BENCHMARK(BM_LoadHundredProfiles)->Unit(benchmark::kMillisecond);

void BM_WriteAndReadHundredProfilesInMemory(benchmark::State& state) {
    const wx::TWobProfileList profiles = PlayedProfiles();
    for (auto _ : state) {
        wx::MemoryStream stream;
        wx::WriteGameSave(stream, profiles);
        stream.Seek(0, wx::SeekOrigin::Begin);
        wx::TWobProfileList loaded;
        if (!wx::ReadGameSave(stream, loaded, nullptr)) {
            state.SkipWithError("the game save did not read back whole");
            return;
        }
        benchmark::DoNotOptimize(loaded.back()->CurrentChallenge);
    }
}
BENCHMARK(BM_WriteAndReadHundredProfilesInMemory)->Unit(benchmark::kMillisecond);

} // namespace
