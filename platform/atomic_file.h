#pragma once
// Whole-file reads and writes for settings, keys, saves and caches. A write never leaves a half-written
// file behind: the bytes go to a temporary file in the same folder, reach the disk, and then take the
// old file's place in one rename, so a crash or a full disk keeps the previous version.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace wx {

// Returns false when the file could not be replaced; the old file, if any, is then unchanged and no
// temporary file is left behind. The new file gets exactly the given permission bits.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, mode_t mode = 0644);
bool WriteFileAtomic(const std::string& path, std::string_view bytes, mode_t mode = 0644);

enum class FileReadStatus {
    Read,
    // The file (or a folder on its path) does not exist.
    Missing,
    // The file holds more than the limit allows; nothing was kept of it.
    TooLarge,
    // Anything else: not a regular file, no permission, an I/O error.
    Failed,
};

// Reads a regular file of at most maxBytes bytes. On anything but Read, bytes is left empty.
FileReadStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes);

} // namespace wx
