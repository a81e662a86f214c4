// Existence tests over a full archive set: twenty archives of five thousand files each, as loaders ask
// before every data file they open.

#include "core/mass_file.h"
#include "datagen/archive_writer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

constexpr int Archives = 20;
constexpr int FilesPerArchive = 5000;
constexpr int Lookups = 100000;

std::string FileName(int archive, int file) {
    // The archive number is part of the name, so no two archives share a path. The files spread
    // over 50 folders: archive 3, file 127 gives Objects\Set27\File3_127.gms.
    return "Objects\\Set" + std::to_string(file % 50) + "\\File" + std::to_string(archive) + "_" +
           std::to_string(file) + ".gms";
}

void DataFileExistsOverTwentyArchives(benchmark::State& state) {
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "wobbix-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string root = pattern + "/";
    for (int archive = 1; archive <= Archives; ++archive) {
        wx::datagen::ArchiveWriter writer;
        for (int file = 0; file < FilesPerArchive; ++file) {
            writer.AddFile(FileName(archive, file), {static_cast<uint8_t>(file)});
        }
        if (!writer.WriteTo(root + wx::datagen::ArchiveFileName(archive))) {
            state.SkipWithError("cannot write the archives");
            return;
        }
    }
    wx::TMassFile set(root);
    // The global points at a local object, so it is cleared again before this function returns.
    wx::MassFile = &set;
    std::vector<std::string> paths;
    for (int i = 0; i < Lookups; ++i) {
        // Every fourth path is absent, so that it is asked of all twenty archives.
        int archive = 1 + i % Archives;
        // 7919 shares no factor with 5000, so the file numbers jump about and none repeats within
        // 5000 lookups: 0, 2919, 838 and so on. The largest product, about 792 million, still fits
        // an int.
        int file = (i * 7919) % FilesPerArchive;
        paths.push_back(root + (i % 4 == 3 ? FileName(archive, file) + "x" : FileName(archive, file)));
    }
    // The paths are built beforehand, so string building stays out of the timing.
    for (auto _ : state) {
        int found = 0;
        for (const std::string& path : paths) {
            found += wx::DataFileExists(path) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Lookups);
    wx::MassFile = nullptr;
    std::error_code error;
    // With an error code passed, a failed removal does not throw.
    std::filesystem::remove_all(pattern, error);
}
BENCHMARK(DataFileExistsOverTwentyArchives)->Unit(benchmark::kMillisecond);

} // namespace
