#pragma once
// A folder of its own for one test, removed with everything in it when the object goes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace wx::test {

class TempFolder {
public:
    // Makes parent/prefix-XXXXXX with a unique suffix; Path() is empty when that fails, which the test
    // asserts on before it uses the folder.
    explicit TempFolder(std::string_view prefix,
                        const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
        std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) {
            Folder = pattern;
        }
    }
    // A folder that cannot be removed fails the test that made it: the test left something behind.
    ~TempFolder() {
        if (Folder.empty()) {
            return;
        }
        std::error_code error;
        std::filesystem::remove_all(Folder, error);
        if (error) {
            ADD_FAILURE() << "cannot remove " << Folder << ": " << error.message();
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return Folder; }

private:
    std::filesystem::path Folder;
};

} // namespace wx::test
