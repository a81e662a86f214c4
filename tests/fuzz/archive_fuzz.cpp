// Writes each input to a file and opens it as an archive: alone, and as the archive set of a data root
// that holds it as "Wobbix.msf" and then once more as its own override. The directory is read, every
// record is listed and extracted, and a few names (fixed ones and the records' own) are looked up. Besides
// the sanitizers it checks what the readers promise: every record the directory keeps lies inside the
// archive and extracts to exactly its bytes, and the set answers every lookup as the archive alone does,
// also through a typed stream that takes its bytes from the set.

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "fuzz/check.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace wx::fuzz {
namespace {

// Records whose names are looked up per input (each as stored and in another spelling), so that a
// directory of thousands of records does not slow every run down.
constexpr size_t MaxRecordLookups = 32;

// The data root of this process, made once and removed at exit. It lies in memory where /dev/shm is
// there, so that writing every input costs no disk.
class DataRoot {
public:
    DataRoot() {
        std::error_code error;
        std::filesystem::path parent = "/dev/shm";
        if (!std::filesystem::is_directory(parent, error) || access(parent.c_str(), W_OK) != 0) {
            parent = std::filesystem::temp_directory_path(error);
        }
        std::string pattern = (parent / "wobbix-archive-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("cannot make the fuzzer's data root");
            std::abort();
        }
        Folder = pattern + "/";
    }
    ~DataRoot() {
        std::error_code error;
        std::filesystem::remove_all(Folder, error);
    }
    DataRoot(const DataRoot&) = delete;
    DataRoot& operator=(const DataRoot&) = delete;

    // With a trailing "/".
    std::string Folder;
};

const std::string& RootFolder() {
    static const DataRoot root;
    return root.Folder;
}

void WriteInput(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(data, 1, size, file) == size;
    if (file == nullptr || std::fclose(file) != 0 || !written) {
        std::perror("cannot write the archive");
        std::abort();
    }
}

std::string LowerWithSlashes(std::string path) {
    for (char& c : path) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

// Checks every kept record and returns the paths to look up.
std::vector<std::string> CheckRecords(TMassFileFile& archive, const std::string& root, const uint8_t* data,
                                      size_t size) {
    const int64_t dataStart = archive.DataStart();
    Check(dataStart >= 0 && dataStart <= static_cast<int64_t>(size), "the data start lies inside the archive");
    std::vector<std::string> paths;
    for (const char* name : {"Levels\\Logo.map", "levels/logo.MAP", "Languages\\WobbixEN.txt",
                             "Objects\\Animations\\Walk.gms", "Logo.map", "Levels\\", "A\\B", ""}) {
        paths.push_back(root + name);
    }
    // Shorter than the data root.
    paths.push_back("x");
    std::vector<uint8_t> bytes;
    size_t recordLookups = 0;
    for (const TMassDirHeader& folder : archive.Directories()) {
        for (const TMassFileHeader& record : folder.Files) {
            const int64_t start = dataStart + int64_t{record.Offset};
            Check(record.Offset >= 0 && record.Size >= 0 && start + record.Size <= static_cast<int64_t>(size),
                  "a kept record lies inside the archive");
            Check(archive.ExtractRecord(record, bytes) && bytes.size() == static_cast<size_t>(record.Size) &&
                      std::equal(bytes.begin(), bytes.end(), data + start),
                  "a kept record extracts to its bytes");
            if (recordLookups < MaxRecordLookups) {
                ++recordLookups;
                paths.push_back(root + folder.Name + record.Name);
                paths.push_back(LowerWithSlashes(root + folder.Name + record.Name));
            }
        }
    }
    return paths;
}

void CheckSetAgainstArchive(TMassFile& set, TMassFileFile& archive, const std::vector<std::string>& paths) {
    std::vector<uint8_t> fromArchive;
    std::vector<uint8_t> fromSet;
    for (const std::string& path : paths) {
        Check(set.Exists(path) == archive.Exists(path), "the set knows what the archive knows");
        Check(set.FileSize(path) == std::max(archive.FileSize(path), 0), "the set tells the archive's size");
        const bool extracted = archive.Extract(path, fromArchive);
        Check(set.Extract(path, fromSet) == extracted && fromSet == fromArchive,
              "the set extracts what the archive extracts");
        MassFile = &set;
        TMassFileStream stream(path);
        MassFile = nullptr;
        Check(stream.Size() == static_cast<int32_t>(fromSet.size()), "a stream takes its bytes from the set");
    }
    int32_t records = 0;
    for (const TMassDirHeader& folder : archive.Directories()) {
        records += static_cast<int32_t>(folder.Files.size());
    }
    for (size_t i = 0; i < std::min<size_t>(archive.Directories().size(), 4); ++i) {
        const std::string& folder = archive.Directories()[i].Name;
        for (const char* extension : {".*", ".map"}) {
            const int32_t listed = set.ListFiles(folder, extension);
            Check(listed >= 0 && listed <= records && static_cast<size_t>(listed) == set.ListResult().size(),
                  "a listing names each file once");
        }
    }
}

} // namespace
} // namespace wx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace wx::fuzz;
    const std::string& root = RootFolder();
    const std::string archivePath = root + "Wobbix.msf";
    WriteInput(archivePath, data, size);

    wx::TMassFileFile archive(root);
    Check(archive.Open(archivePath), "an archive file opens");
    archive.ReadDirectory();
    const std::vector<std::string> paths = CheckRecords(archive, root, data, size);

    wx::TMassFile set(root);
    Check(set.ArchiveCount() == 1, "the set opens the base archive of its data root");
    Check(set.AddArchive(archivePath), "an archive file opens");
    CheckSetAgainstArchive(set, archive, paths);
    return 0;
}
