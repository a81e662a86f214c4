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

    // Answers as if the archives were asked from the last opened to the first, the first that holds the
    // path answering; one merged index of every archive's findable files gives that answer at once.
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
    // The record a folder record name (with its backslash) and file record name lead to, and the archive
    // that answers for it. The records live in the archives' directories, which stay unchanged once read.
    struct IndexSlot {
        const TMassDirHeader* Folder = nullptr;
        // nullptr marks a free slot.
        const TMassFileHeader* File = nullptr;
        uint32_t Hash = 0;
        uint32_t Archive = 0;
    };

    // Adds the files the newest archive finds, overriding the older archives' records of the same names.
    void IndexArchive(uint32_t archive);
    // Makes room for entries records at no more than half the slots in use.
    void ReserveIndex(size_t entries);
    // The slot holding folder and fileName, or the free slot where they belong.
    size_t ProbeIndex(std::string_view folder, std::string_view fileName, uint32_t hash) const;
    const IndexSlot* FindIndexed(std::string_view folder, std::string_view fileName, uint32_t hash) const;

    std::string Root;
    std::vector<std::unique_ptr<TMassFileFile>> Archives;
    std::vector<std::string> Result;
    // Open addressing with linear probing; the slot count is a power of two.
    std::vector<IndexSlot> Index;
    size_t IndexUsed = 0;
};

// The archive set of the program, created and owned by the program start-up.
inline TMassFile* MassFile = nullptr;

// Whether the archive set holds the file at path; false when there is no archive set.
bool DataFileExists(const std::string& path);

// The path below the data root of a level or a replay that a user names in any of three ways: by its
// archive path ("Levels\Race.map", "Wzvs\Race.wzv"; the folder in any case, "/" taken for "\"), by its
// file name ("Race.map") or by its bare name ("Race"), which gets the kind's extension.
std::string LevelArchivePath(std::string_view name);
std::string ReplayArchivePath(std::string_view name);

} // namespace wx
