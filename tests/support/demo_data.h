#pragma once
// The demo data set as wobbix-mkdata writes it, written once for the whole test program when a test first
// asks for it and removed when the program ends: the tests that only read it share it. Needs
// WOBBIX_MKDATA_PATH, which the test programs that run the demo data tool define.

#include "support/subprocess.h"
#include "support/temp_folder.h"

#include <filesystem>

namespace wx::test {

// The data root, without a trailing separator; it holds no archive when the tool failed.
inline const std::filesystem::path& DemoDataRoot() {
    static TempFolder folder{"demo-data"};
    static const std::filesystem::path root = [] {
        const std::filesystem::path data = folder.Path() / "data";
        RunProgram({WOBBIX_MKDATA_PATH, data.string()}, folder.Path() / "mkdata.out", folder.Path() / "mkdata.err");
        return data;
    }();
    return root;
}

inline bool DemoDataWritten() {
    return std::filesystem::exists(DemoDataRoot() / "Wobbix.msf");
}

} // namespace wx::test
