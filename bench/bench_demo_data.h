#pragma once
// The demo data set of the benchmarks that play or draw demo levels: written once per benchmark run by the
// data tool into a folder of the run, and removed at exit.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace wx::bench {

class TBenchDemoData {
public:
    TBenchDemoData() {
        Root = std::filesystem::temp_directory_path() / ("wobbix-bench-data-" + std::to_string(getpid()));
        const std::string command = std::string(WOBBIX_MKDATA_PATH) + " '" + Root.string() + "' >/dev/null";
        Written = std::system(command.c_str()) == 0 && std::filesystem::exists(Root / "Wobbix.msf");
    }
    ~TBenchDemoData() {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    TBenchDemoData(const TBenchDemoData&) = delete;
    TBenchDemoData& operator=(const TBenchDemoData&) = delete;

    std::filesystem::path Root;
    bool Written = false;
};

// The one data set of the run, written on first use.
inline const TBenchDemoData& BenchDemoData() {
    static const TBenchDemoData data;
    return data;
}

} // namespace wx::bench
