/*
 * Builds an archive in memory: a header, a directory of folders with each file's size and offset,
 * then the contents back to back. AddFile, or PackFolder for a whole directory tree, fills the
 * folder list. Build and WriteTo both go through BuildChecked, which leaves that list unchanged,
 * so one writer can give several archives. An ArchiveDamage makes the result deliberately broken,
 * with wrong counts, one bad record or a cut end.
 */
#include "datagen/archive_writer.h"

#include "datagen/typed_writer.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <limits>

namespace wx::datagen {

namespace {

constexpr std::string_view Magic = "W O B B I X";
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();

// The game upper-cases every name before it compares, so two names that differ only in case are one.
bool SameName(std::string_view a, std::string_view b) {
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

struct SplitPath {
    std::string Folder;
    std::string Name;
};

// The folder keeps its closing backslash: "a/b/c.txt" gives "a\b\" and "c.txt". A path without a
// folder, or one that ends in a separator, gives nothing.
std::optional<SplitPath> Split(std::string_view path) {
    std::string normal(path);
    std::replace(normal.begin(), normal.end(), '/', '\\');
    const size_t slash = normal.rfind('\\');
    if (slash == std::string::npos || slash + 1 == normal.size()) {
        return std::nullopt;
    }
    return SplitPath{normal.substr(0, slash + 1), normal.substr(slash + 1)};
}

} // namespace

// Adding a path again, in whatever case, replaces the bytes but keeps the first spelling and
// position. Only a path that Split refuses gives false.
bool ArchiveWriter::AddFile(std::string_view path, std::vector<uint8_t> bytes) {
    std::optional<SplitPath> split = Split(path);
    if (!split) {
        return false;
    }
    auto folder = std::find_if(Folders.begin(), Folders.end(),
                               [&](const Folder& candidate) { return SameName(candidate.Name, split->Folder); });
    if (folder == Folders.end()) {
        Folders.push_back(Folder{split->Folder, {}});
        // push_back may move the folders, so the iterator is taken anew.
        folder = std::prev(Folders.end());
    }
    auto file = std::find_if(folder->Files.begin(), folder->Files.end(),
                             [&](const File& candidate) { return SameName(candidate.Name, split->Name); });
    if (file != folder->Files.end()) {
        file->Bytes = std::move(bytes);
    } else {
        folder->Files.push_back(File{std::move(split->Name), std::move(bytes)});
    }
    return true;
}

std::optional<std::vector<uint8_t>> ArchiveWriter::BuildChecked(const ArchiveDamage& damage) const {
    // Extra files are counted in the last folder unless the damage names a file.
    const Folder* damagedFolder = Folders.empty() ? nullptr : &Folders.back();
    const File* damagedFile = nullptr;
    if (!damage.File.empty()) {
        std::optional<SplitPath> split = Split(damage.File);
        damagedFolder = nullptr;
        for (const Folder& folder : Folders) {
            if (split && SameName(folder.Name, split->Folder)) {
                damagedFolder = &folder;
                for (const File& file : folder.Files) {
                    if (SameName(file.Name, split->Name)) {
                        damagedFile = &file;
                    }
                }
            }
        }
        // A misspelt damage path must fail, or the archive would come out undamaged.
        if (damagedFile == nullptr) {
            return std::nullopt;
        }
    }
    if ((damage.ExtraFiles != 0 && damagedFolder == nullptr) ||
        (damage.Record != RecordDamage::None && damagedFile == nullptr)) {
        return std::nullopt;
    }

    TypedWriter out;
    out.Bytes(Magic.data(), Magic.size());
    // Only the count changes; no records are written for the extra folders.
    out.Int32(static_cast<int32_t>(Folders.size()) + damage.ExtraFolders);

    size_t dataSize = 0;
    size_t damagedSizeField = 0;
    int64_t damagedOffset = 0;
    for (const Folder& folder : Folders) {
        out.String(folder.Name);
        const int32_t extra = &folder == damagedFolder ? damage.ExtraFiles : 0;
        out.Int32(static_cast<int32_t>(folder.Files.size()) + extra);
        for (const File& file : folder.Files) {
            // Comparing with the room left cannot overflow, and it keeps the size and offset casts
            // below lossless.
            if (file.Bytes.size() > static_cast<size_t>(Int32Max) - dataSize) {
                return std::nullopt;
            }
            out.String(file.Name);
            if (&file == damagedFile) {
                // The offset field follows this four-byte size field, hence the + 4 in the patches
                // below.
                damagedSizeField = out.Size();
                damagedOffset = static_cast<int64_t>(dataSize);
            }
            out.Int32(static_cast<int32_t>(file.Bytes.size()));
            // Offsets count from the start of the data, not of the archive: files of 10 and 5
            // bytes get 0 and 10.
            out.Int32(static_cast<int32_t>(dataSize));
            dataSize += file.Bytes.size();
        }
    }
    if (out.Size() > static_cast<size_t>(Int32Max) - dataSize) {
        return std::nullopt;
    }

    const auto dataEnd = static_cast<int64_t>(dataSize);
    // The record is patched afterwards because the end of the data is known only now. With files
    // of 10 and 5 bytes and the second damaged, OffsetPastEnd writes 16 and SizePastEnd writes 15
    // - 10 + 1 = 6, one byte too many.
    switch (damage.Record) {
    case RecordDamage::None:
        break;
    case RecordDamage::OffsetPastEnd:
        out.PatchInt32(damagedSizeField + 4, static_cast<int32_t>(dataEnd + 1));
        break;
    case RecordDamage::SizePastEnd:
        out.PatchInt32(damagedSizeField, static_cast<int32_t>(dataEnd - damagedOffset + 1));
        break;
    case RecordDamage::NegativeOffset:
        out.PatchInt32(damagedSizeField + 4, -1);
        break;
    case RecordDamage::NegativeSize:
        out.PatchInt32(damagedSizeField, -1);
        break;
    case RecordDamage::OffsetMax:
        out.PatchInt32(damagedSizeField + 4, Int32Max);
        break;
    case RecordDamage::SizeMax:
        out.PatchInt32(damagedSizeField, Int32Max);
        break;
    }

    // Must follow the order of the directory loop, since the offsets were summed in it.
    for (const Folder& folder : Folders) {
        for (const File& file : folder.Files) {
            out.Bytes(file.Bytes);
        }
    }
    std::vector<uint8_t> bytes = out.Take();
    if (damage.CutAfter && *damage.CutAfter < bytes.size()) {
        bytes.resize(*damage.CutAfter);
    }
    return bytes;
}

std::vector<uint8_t> ArchiveWriter::Build(const ArchiveDamage& damage) const {
    // A failed build becomes an empty vector, the same result as a cut after 0 bytes; WriteTo can
    // tell the two apart.
    return BuildChecked(damage).value_or(std::vector<uint8_t>{});
}

bool ArchiveWriter::WriteTo(const std::string& filePath, const ArchiveDamage& damage) const {
    const std::optional<std::vector<uint8_t>> bytes = BuildChecked(damage);
    if (!bytes) {
        return false;
    }
    return WriteFileAtomic(filePath, *bytes);
}

// The first archive carries no number, the second is "Wobbix2.msf"; outside 1 to 20 the name is
// empty.
std::string ArchiveFileName(int number) {
    if (number == 1) {
        return "Wobbix.msf";
    }
    if (number >= 2 && number <= 20) {
        return "Wobbix" + std::to_string(number) + ".msf";
    }
    return {};
}

// On failure, files added so far stay in the writer.
bool PackFolder(const std::string& dir, ArchiveWriter& writer, std::vector<std::string>* topLevelFiles) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root(dir);
    if (!fs::is_directory(root, error)) {
        return false;
    }

    std::vector<fs::path> files;
    fs::recursive_directory_iterator entries(root, error);
    if (error) {
        return false;
    }
    for (const fs::recursive_directory_iterator end; entries != end; entries.increment(error)) {
        if (error) {
            return false;
        }
        if (entries->is_regular_file(error)) {
            files.push_back(entries->path().lexically_relative(root));
        }
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops without
    // reaching its own check.
    if (error) {
        return false;
    }
    // Directory order is unspecified; sorting gives the same archive for the same tree.
    std::sort(files.begin(), files.end());

    for (const fs::path& relative : files) {
        // AddFile would refuse a file without a folder, so its name goes to the caller instead.
        if (!relative.has_parent_path()) {
            if (topLevelFiles != nullptr) {
                topLevelFiles->push_back(relative.string());
            }
            continue;
        }
        std::vector<uint8_t> bytes;
        // An archive cannot hold a file larger than its Int32 sizes.
        const FileReadStatus read = ReadWholeFile((root / relative).string(), bytes, Int32Max);
        if (read != FileReadStatus::Read || !writer.AddFile(relative.generic_string(), std::move(bytes))) {
            return false;
        }
    }
    return true;
}

} // namespace wx::datagen
