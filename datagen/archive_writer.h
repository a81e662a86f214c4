#pragma once
// The writer of the archive files that hold all game data. An archive is the text "W O B B I X", the
// folder records with their file records (name, size, offset from the data start), and then the files'
// bytes back to back in the order of the records.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wx::datagen {

// How the record of the damaged file lies about where its bytes are.
enum class RecordDamage {
    None,
    OffsetPastEnd,  // the bytes would start one byte after the end of the archive
    SizePastEnd,    // the bytes would end one byte after the end of the archive
    NegativeOffset, // offset -1
    NegativeSize,   // size -1
    OffsetMax,      // offset 2^31 - 1, where adding the data start overflows an Int32
    SizeMax,        // size 2^31 - 1
};

// Damage for the readers' tests; the default damages nothing.
struct ArchiveDamage {
    // The file whose record is damaged, by the path given to AddFile; it also picks the folder for
    // ExtraFiles (the last folder when empty).
    std::string File;
    RecordDamage Record = RecordDamage::None;
    // Added to the stored folder count, so that it promises folders that do not follow.
    int32_t ExtraFolders = 0;
    // Added to the stored file count of the chosen folder.
    int32_t ExtraFiles = 0;
    // Keeps only this many bytes of the archive.
    std::optional<size_t> CutAfter;
};

class ArchiveWriter {
public:
    // Path relative to the data root, such as "Levels\Logo.map" ("/" works as a separator too). A path whose
    // folder was added before, in any case, joins that folder; a path added before, in any case, gets the new
    // bytes. False for a path without a folder or without a file name: the game finds neither.
    bool AddFile(std::string_view path, std::vector<uint8_t> bytes);

    // The archive's bytes. Empty when the data does not fit the Int32 sizes and offsets of the format, or
    // when the damage names a file or folder the archive does not hold.
    std::vector<uint8_t> Build(const ArchiveDamage& damage = {}) const;

    // Replaces the file at filePath in one rename, so that a failure leaves no half-written archive behind.
    // False on any failure.
    bool WriteTo(const std::string& filePath, const ArchiveDamage& damage = {}) const;

private:
    struct File {
        std::string Name;
        std::vector<uint8_t> Bytes;
    };
    struct Folder {
        std::string Name; // with its trailing backslash
        std::vector<File> Files;
    };

    std::optional<std::vector<uint8_t>> BuildChecked(const ArchiveDamage& damage) const;

    std::vector<Folder> Folders;
};

// "Wobbix.msf" for the base archive (1), "Wobbix2.msf" to "Wobbix20.msf" for the archives that override it;
// empty for any other number.
std::string ArchiveFileName(int number);

// Adds every file below dir with its subfolder as the folder ("dir/Levels/Logo.map" as "Levels\Logo.map"),
// in sorted order so that the archive does not depend on the order the file system lists. Files directly
// in dir would lie in the data root, where the game never looks: they are not added but listed in
// topLevelFiles (when given). False when dir or one of its files cannot be read.
bool PackFolder(const std::string& dir, ArchiveWriter& writer, std::vector<std::string>* topLevelFiles);

} // namespace wx::datagen
