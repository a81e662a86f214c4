#pragma once
// The archive set: every data file of the game lies in the archives "Wobbix.msf" and "Wobbix2.msf" to
// "Wobbix20.msf" in the data root. An archive with a higher number overrides the lower ones, so an update
// ships as one more archive holding only the changed files.

#include "platform/stream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wx {

struct TMassFileHeader {
    // Upper case, name and extension without the folder.
    std::string Name;
    int32_t Size = 0;
    // From the data start of the archive.
    int32_t Offset = 0;
};

struct TMassDirHeader {
    // Upper case, relative to the data root, ending with a backslash ("LEVELS\").
    std::string Name;
    std::vector<TMassFileHeader> Files;
};

// One open archive. Its file stays open for the life of the archive; the directory is held in memory.
class TMassFileFile {
public:
    // Paths are looked up below dataRoot, whose leading characters are removed from every path.
    explicit TMassFileFile(std::string dataRoot = "");

    bool Open(const std::string& archivePath);
    // Reads the directory of the open archive. A directory cut short or holding a count it cannot hold
    // keeps the records read before that point and answers false. Records whose bytes lie outside the
    // archive file are dropped.
    bool ReadDirectory();

    // Whether the archive holds the file at path (data root, folders, file name; "\" or "/" between
    // folders, any case). A folder part shorter than 5 characters, with its backslash, is never present.
    bool Exists(const std::string& path) const;
    // The file's size, or -1 when the archive does not hold it.
    int32_t FileSize(const std::string& path) const;
    // The file's bytes; false with no bytes when the archive does not hold it or reading failed.
    bool Extract(const std::string& path, std::vector<uint8_t>& data);
    bool ExtractRecord(const TMassFileHeader& record, std::vector<uint8_t>& data);
    // The record of an upper-case folder name (with its trailing backslash) and file name, or nullptr.
    const TMassFileHeader* Find(std::string_view folder, std::string_view fileName) const;

    const std::vector<TMassDirHeader>& Directories() const;
    // The file offset right after the directory.
    int64_t DataStart() const;

private:
    std::string Root;
    FileStream Archive;
    int64_t ArchiveSize = 0;
    int64_t DataStartOffset = 0;
    std::vector<TMassDirHeader> Dirs;
    // The first folder record of each name and the first file record of each name within it, which is
    // what a scan of the records in their stored order finds.
    std::map<std::string, size_t, std::less<>> FolderIndex;
    std::vector<std::map<std::string, size_t, std::less<>>> FileIndex;
};

class TMassFile {
public:
    // Opens the archives of the data root (a "/" is added when it does not end with one): "Wobbix.msf",
    // then "Wobbix2.msf" .. "Wobbix20.msf" in ascending order, each only when it exists.
    explicit TMassFile(std::string dataRoot);

    // Opens one more archive, which then overrides every archive opened before it.
    bool AddArchive(const std::string& archivePath);

    // The archives are asked from the last opened to the first; the first that holds the path answers.
    bool Exists(const std::string& path) const;
    bool Extract(const std::string& path, std::vector<uint8_t>& data);
    // 0 when no archive holds the path.
    int32_t FileSize(const std::string& path) const;

    // Lists the files of a relative folder ("Objects\Animations\") with an extension (".gms", or ".*" for
    // all) as folder plus file name in upper case, each once; returns the count.
    int32_t ListFiles(const std::string& folder, const std::string& extension);
    const std::vector<std::string>& ListResult() const;

    const std::string& DataRoot() const;
    int32_t ArchiveCount() const;

private:
    std::string Root;
    std::vector<std::unique_ptr<TMassFileFile>> Archives;
    std::vector<std::string> Result;
};

// The archive set of the program, created and owned by the program start-up.
inline TMassFile* MassFile = nullptr;

// Whether the archive set holds the file at path; false when there is no archive set.
bool DataFileExists(const std::string& path);

} // namespace wx
