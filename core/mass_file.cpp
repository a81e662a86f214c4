// Archive lookups. A looked-up path is the data root followed by the relative folder and the file name.
// The data root's characters are removed by count, not compared, and the rest names the folder record
// (upper case, backslashes, with a trailing backslash) and the file record. Stored names are compared
// exactly in upper case; only ASCII letters change case, so names in other encodings match byte for byte.
//
// The directory is read through a small window over the archive file, so that opening twenty archives of
// thousands of records costs a few reads rather than one per field. Every count is checked against the
// bytes left in the file before anything is reserved for it.
//
// Loaders ask for every data file before they open it, so the set answers from one merged index rather
// than asking each archive in turn. The index is an open-addressing hash table (FNV-1a over the folder
// name followed by the file name, a power-of-two slot count kept at most half full, linear probing)
// whose slots point at the records in the archives' directories. Each archive, as it is opened, adds the
// records that a search of its own directory would find: only the first folder record of a name, and in
// it only the first file record of a name. A record of the newest archive replaces an older archive's
// record of the same names, which is the answer of asking the archives from the last opened to the first.
// A path is turned into the two names in one buffer on the stack; only a path of more than a few hundred
// characters takes an allocation.

#include "core/mass_file.h"

#include "core/mass_file_stream.h"
#include "core/trace.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

namespace wx {

namespace {

constexpr int32_t MagicLength = 11;
// The fixed fields of a folder record (name length, file count) and of a file record (name length,
// size, offset).
constexpr int64_t FolderRecordMinimum = 8;
constexpr int64_t FileRecordMinimum = 12;
constexpr int32_t LastArchiveNumber = 20;
// A path whose folder part is shorter than this, with its backslash, lies at the top of a drive.
constexpr size_t MinimumFolderLength = 5;

std::string UpperAscii(std::string text) {
    Trace(TraceMassFile + 0);
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// The folder record and file record names a path asks for, upper case, side by side in one buffer.
struct LookupName {
    LookupName() = default;
    LookupName(const LookupName&) = delete;
    LookupName& operator=(const LookupName&) = delete;

    // With its trailing backslash.
    std::string_view Folder;
    std::string_view File;
    // The length of the whole folder part, data root included, with its backslash.
    size_t FullFolderLength = 0;
    uint32_t Hash = 0;
    std::array<char, 256> Inline;
    std::string Long;
};

// FNV-1a over the folder name followed by the file name, folded to the width of a slot's hash.
uint32_t NameHash(std::string_view folder, std::string_view fileName) {
    Trace(TraceMassFile + 1);
    uint64_t hash = 14695981039346656037ull;
    for (std::string_view part : {folder, fileName}) {
        for (char c : part) {
            hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
        }
    }
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// False when the path has no folder part or lies directly in the data root: such a path is never found.
bool SplitPath(std::string_view path, size_t rootLength, LookupName& name) {
    Trace(TraceMassFile + 2);
    // Only a separator past the first character below the data root leaves a folder to look in; "/"
    // counts as "\" there, while the data root's own characters are never looked at.
    size_t separator = std::string_view::npos;
    for (size_t i = path.size(); i > rootLength + 1; --i) {
        if (path[i - 1] == '\\' || path[i - 1] == '/') {
            separator = i - 1;
            break;
        }
    }
    if (separator == std::string_view::npos) {
        return false;
    }
    // A folder part that already ends with a backslash keeps it instead of getting a second one.
    bool folderEndsWithBackslash = path[separator - 1] == '\\' || path[separator - 1] == '/';
    size_t folderLength = separator - rootLength + (folderEndsWithBackslash ? 0 : 1);
    size_t length = folderLength + (path.size() - separator - 1);
    char* out = name.Inline.data();
    if (length > name.Inline.size()) {
        name.Long.resize(length);
        out = name.Long.data();
    }
    size_t n = 0;
    for (size_t i = rootLength; i < path.size(); ++i) {
        char c = path[i];
        if (i == separator) {
            if (!folderEndsWithBackslash) {
                out[n++] = '\\';
            }
            continue;
        }
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c == '/') {
            c = '\\';
        }
        out[n++] = c;
    }
    name.Folder = std::string_view(out, folderLength);
    name.File = std::string_view(out + folderLength, length - folderLength);
    name.FullFolderLength = separator + 1;
    name.Hash = NameHash(name.Folder, name.File);
    return true;
}

bool HasExtension(const std::string& fileName, const std::string& extension) {
    Trace(TraceMassFile + 3);
    if (extension == ".*") {
        return true;
    }
    size_t dot = fileName.rfind('.');
    return dot != std::string::npos && std::string_view(fileName).substr(dot) == extension;
}

// Reads the directory fields front to back through a window of the archive file.
class DirectoryReader {
public:
    explicit DirectoryReader(Stream& source) : Source(source), SourceSize(source.Size()) { Trace(TraceMassFile + 4); }

    bool ReadInteger(int32_t& value) {
        Trace(TraceMassFile + 5);
        if (!Fill(4)) {
            return false;
        }
        std::memcpy(&value, Window.data() + Cursor, 4);
        Cursor += 4;
        return true;
    }

    bool ReadString(std::string& value) {
        Trace(TraceMassFile + 6);
        int32_t n;
        if (!ReadInteger(n)) {
            return false;
        }
        if (n < 0 || n > MaxStringLength) {
            value.clear();
            return true;
        }
        if (!Fill(n)) {
            return false;
        }
        value.assign(reinterpret_cast<const char*>(Window.data() + Cursor), static_cast<size_t>(n));
        Cursor += static_cast<size_t>(n);
        return true;
    }

    bool Skip(int32_t n) {
        Trace(TraceMassFile + 7);
        if (!Fill(n)) {
            return false;
        }
        Cursor += static_cast<size_t>(n);
        return true;
    }

    // The offset in the archive file of the next field.
    int64_t Position() const {
        Trace(TraceMassFile + 8);
        return WindowStart + static_cast<int64_t>(Cursor);
    }

    int64_t BytesLeft() const {
        Trace(TraceMassFile + 9);
        return SourceSize - Position();
    }

private:
    // Makes n bytes available at the cursor; false when the file ends first.
    bool Fill(int64_t n) {
        Trace(TraceMassFile + 10);
        int64_t have = static_cast<int64_t>(Window.size() - Cursor);
        if (have >= n) {
            return true;
        }
        if (n > BytesLeft()) {
            return false;
        }
        Window.erase(Window.begin(), Window.begin() + static_cast<std::ptrdiff_t>(Cursor));
        WindowStart += static_cast<int64_t>(Cursor);
        Cursor = 0;
        int64_t wanted = std::min(std::max(n - have, ChunkSize), SourceSize - WindowStart - have);
        Window.resize(static_cast<size_t>(have + wanted));
        int64_t got = Source.Read(Window.data() + have, wanted);
        Window.resize(static_cast<size_t>(have + std::max<int64_t>(got, 0)));
        return got >= n - have;
    }

    static constexpr int64_t ChunkSize = 65536;
    Stream& Source;
    int64_t SourceSize;
    std::vector<uint8_t> Window;
    size_t Cursor = 0;
    int64_t WindowStart = 0;
};

std::string ArchiveName(int32_t number) {
    Trace(TraceMassFile + 11);
    return number == 1 ? "Wobbix.msf" : "Wobbix" + std::to_string(number) + ".msf";
}

} // namespace

TMassFileFile::TMassFileFile(std::string dataRoot) : Root(std::move(dataRoot)) {
    Trace(TraceMassFile + 12);
}

bool TMassFileFile::Open(const std::string& archivePath) {
    Trace(TraceMassFile + 13);
    Dirs.clear();
    FolderIndex.clear();
    FileIndex.clear();
    if (!Archive.Open(archivePath, FileMode::Read)) {
        ArchiveSize = 0;
        return false;
    }
    ArchiveSize = Archive.Size();
    return true;
}

bool TMassFileFile::ReadDirectory() {
    Trace(TraceMassFile + 14);
    Dirs.clear();
    FolderIndex.clear();
    FileIndex.clear();
    if (!Archive.IsOpen() || Archive.Seek(0, SeekOrigin::Begin) != 0) {
        return false;
    }
    DirectoryReader reader(Archive);
    bool complete = false;
    int32_t folderCount = 0;
    if (reader.Skip(MagicLength) && reader.ReadInteger(folderCount) &&
        int64_t{std::max(folderCount, 0)} * FolderRecordMinimum <= reader.BytesLeft()) {
        complete = true;
        for (int32_t i = 0; i < folderCount && complete; ++i) {
            TMassDirHeader folder;
            int32_t fileCount = 0;
            if (!reader.ReadString(folder.Name) || !reader.ReadInteger(fileCount) ||
                int64_t{std::max(fileCount, 0)} * FileRecordMinimum > reader.BytesLeft()) {
                complete = false;
                break;
            }
            folder.Name = UpperAscii(std::move(folder.Name));
            folder.Files.reserve(static_cast<size_t>(std::max(fileCount, 0)));
            for (int32_t j = 0; j < fileCount; ++j) {
                TMassFileHeader file;
                if (!reader.ReadString(file.Name) || !reader.ReadInteger(file.Size) ||
                    !reader.ReadInteger(file.Offset)) {
                    complete = false;
                    break;
                }
                file.Name = UpperAscii(std::move(file.Name));
                folder.Files.push_back(std::move(file));
            }
            Dirs.push_back(std::move(folder));
        }
    }
    // Where a damaged directory stops is the best guess of where its data begins.
    DataStartOffset = reader.Position();

    FileIndex.resize(Dirs.size());
    for (size_t i = 0; i < Dirs.size(); ++i) {
        std::erase_if(Dirs[i].Files, [this](const TMassFileHeader& file) {
            return file.Offset < 0 || file.Size < 0 ||
                   DataStartOffset + int64_t{file.Offset} + int64_t{file.Size} > ArchiveSize;
        });
        FolderIndex.try_emplace(Dirs[i].Name, i);
        for (size_t j = 0; j < Dirs[i].Files.size(); ++j) {
            FileIndex[i].try_emplace(Dirs[i].Files[j].Name, j);
        }
    }
    return complete;
}

bool TMassFileFile::Exists(const std::string& path) const {
    Trace(TraceMassFile + 15);
    LookupName name;
    return SplitPath(path, Root.size(), name) && name.FullFolderLength >= MinimumFolderLength &&
           Find(name.Folder, name.File) != nullptr;
}

int32_t TMassFileFile::FileSize(const std::string& path) const {
    Trace(TraceMassFile + 16);
    LookupName name;
    const TMassFileHeader* record = SplitPath(path, Root.size(), name) ? Find(name.Folder, name.File) : nullptr;
    return record != nullptr ? record->Size : -1;
}

bool TMassFileFile::Extract(const std::string& path, std::vector<uint8_t>& data) {
    Trace(TraceMassFile + 17);
    LookupName name;
    const TMassFileHeader* record = SplitPath(path, Root.size(), name) ? Find(name.Folder, name.File) : nullptr;
    if (record == nullptr) {
        data.clear();
        return false;
    }
    return ExtractRecord(*record, data);
}

bool TMassFileFile::ExtractRecord(const TMassFileHeader& record, std::vector<uint8_t>& data) {
    Trace(TraceMassFile + 18);
    data.clear();
    int64_t start = DataStartOffset + int64_t{record.Offset};
    if (!Archive.IsOpen() || record.Offset < 0 || record.Size < 0 || start + int64_t{record.Size} > ArchiveSize) {
        return false;
    }
    data.resize(static_cast<size_t>(record.Size));
    if (Archive.Seek(start, SeekOrigin::Begin) != start || Archive.Read(data.data(), record.Size) != record.Size) {
        data.clear();
        return false;
    }
    return true;
}

const TMassFileHeader* TMassFileFile::Find(std::string_view folder, std::string_view fileName) const {
    Trace(TraceMassFile + 19);
    auto folderEntry = FolderIndex.find(folder);
    if (folderEntry == FolderIndex.end()) {
        return nullptr;
    }
    const auto& files = FileIndex[folderEntry->second];
    auto fileEntry = files.find(fileName);
    if (fileEntry == files.end()) {
        return nullptr;
    }
    return &Dirs[folderEntry->second].Files[fileEntry->second];
}

const std::vector<TMassDirHeader>& TMassFileFile::Directories() const {
    Trace(TraceMassFile + 20);
    return Dirs;
}

int64_t TMassFileFile::DataStart() const {
    Trace(TraceMassFile + 21);
    return DataStartOffset;
}

TMassFile::TMassFile(std::string dataRoot) : Root(std::move(dataRoot)) {
    Trace(TraceMassFile + 22);
    if (Root.empty() || Root.back() != '/') {
        Root += '/';
    }
    for (int32_t number = 1; number <= LastArchiveNumber; ++number) {
        AddArchive(Root + ArchiveName(number));
    }
}

bool TMassFile::AddArchive(const std::string& archivePath) {
    Trace(TraceMassFile + 23);
    if (!FileExists(archivePath)) {
        return false;
    }
    auto archive = std::make_unique<TMassFileFile>(Root);
    if (!archive->Open(archivePath)) {
        return false;
    }
    // A damaged directory still serves the records read before the damage.
    archive->ReadDirectory();
    Archives.push_back(std::move(archive));
    IndexArchive(static_cast<uint32_t>(Archives.size() - 1));
    return true;
}

void TMassFile::IndexArchive(uint32_t archive) {
    Trace(TraceMassFile + 24);
    const std::vector<TMassDirHeader>& dirs = Archives[archive]->Directories();
    size_t records = 0;
    for (const TMassDirHeader& dir : dirs) {
        records += dir.Files.size();
    }
    ReserveIndex(IndexUsed + records);
    // A later folder record of a name already seen is never searched, so its files are not this
    // archive's to answer for, even where an older archive holds them.
    std::set<std::string_view> searchedFolders;
    for (const TMassDirHeader& dir : dirs) {
        if (!searchedFolders.insert(dir.Name).second) {
            continue;
        }
        for (const TMassFileHeader& file : dir.Files) {
            uint32_t hash = NameHash(dir.Name, file.Name);
            IndexSlot& slot = Index[ProbeIndex(dir.Name, file.Name, hash)];
            if (slot.File == nullptr) {
                ++IndexUsed;
            } else if (slot.Archive == archive) {
                // The first file record of a name is the one a search finds.
                continue;
            }
            slot = IndexSlot{&dir, &file, hash, archive};
        }
    }
}

void TMassFile::ReserveIndex(size_t entries) {
    Trace(TraceMassFile + 25);
    size_t slots = std::max<size_t>(Index.size(), 16);
    while (slots / 2 < entries) {
        slots *= 2;
    }
    if (slots == Index.size()) {
        return;
    }
    std::vector<IndexSlot> old = std::move(Index);
    Index.assign(slots, IndexSlot{});
    size_t mask = slots - 1;
    for (const IndexSlot& slot : old) {
        if (slot.File == nullptr) {
            continue;
        }
        size_t i = slot.Hash & mask;
        while (Index[i].File != nullptr) {
            i = (i + 1) & mask;
        }
        Index[i] = slot;
    }
}

size_t TMassFile::ProbeIndex(std::string_view folder, std::string_view fileName, uint32_t hash) const {
    Trace(TraceMassFile + 26);
    size_t mask = Index.size() - 1;
    size_t i = hash & mask;
    while (Index[i].File != nullptr) {
        const IndexSlot& slot = Index[i];
        if (slot.Hash == hash && slot.File->Name == fileName && slot.Folder->Name == folder) {
            return i;
        }
        i = (i + 1) & mask;
    }
    return i;
}

const TMassFile::IndexSlot* TMassFile::FindIndexed(std::string_view folder, std::string_view fileName,
                                                   uint32_t hash) const {
    Trace(TraceMassFile + 27);
    if (Index.empty()) {
        return nullptr;
    }
    const IndexSlot& slot = Index[ProbeIndex(folder, fileName, hash)];
    return slot.File != nullptr ? &slot : nullptr;
}

bool TMassFile::Exists(const std::string& path) const {
    Trace(TraceMassFile + 28);
    LookupName name;
    return SplitPath(path, Root.size(), name) && name.FullFolderLength >= MinimumFolderLength &&
           FindIndexed(name.Folder, name.File, name.Hash) != nullptr;
}

bool TMassFile::Extract(const std::string& path, std::vector<uint8_t>& data) {
    Trace(TraceMassFile + 29);
    data.clear();
    LookupName name;
    if (!SplitPath(path, Root.size(), name)) {
        return false;
    }
    const IndexSlot* slot = FindIndexed(name.Folder, name.File, name.Hash);
    return slot != nullptr && Archives[slot->Archive]->ExtractRecord(*slot->File, data);
}

int32_t TMassFile::FileSize(const std::string& path) const {
    Trace(TraceMassFile + 30);
    LookupName name;
    if (!SplitPath(path, Root.size(), name)) {
        return 0;
    }
    const IndexSlot* slot = FindIndexed(name.Folder, name.File, name.Hash);
    return slot != nullptr ? slot->File->Size : 0;
}

int32_t TMassFile::ListFiles(const std::string& folder, const std::string& extension) {
    Trace(TraceMassFile + 31);
    Result.clear();
    std::string folderName = UpperAscii(folder);
    std::replace(folderName.begin(), folderName.end(), '/', '\\');
    std::string filter = UpperAscii(extension);
    std::set<std::string> listed;
    for (auto archive = Archives.rbegin(); archive != Archives.rend(); ++archive) {
        for (const TMassDirHeader& dir : (*archive)->Directories()) {
            if (dir.Name != folderName) {
                continue;
            }
            for (const TMassFileHeader& file : dir.Files) {
                if (HasExtension(file.Name, filter)) {
                    std::string entry = dir.Name + file.Name;
                    if (listed.insert(UpperAscii(entry)).second) {
                        Result.push_back(std::move(entry));
                    }
                }
            }
        }
    }
    return static_cast<int32_t>(Result.size());
}

const std::vector<std::string>& TMassFile::ListResult() const {
    Trace(TraceMassFile + 32);
    return Result;
}

const std::string& TMassFile::DataRoot() const {
    Trace(TraceMassFile + 33);
    return Root;
}

int32_t TMassFile::ArchiveCount() const {
    Trace(TraceMassFile + 34);
    return static_cast<int32_t>(Archives.size());
}

bool DataFileExists(const std::string& path) {
    Trace(TraceMassFile + 35);
    return MassFile != nullptr && MassFile->Exists(path);
}

namespace {

// folder ends with its backslash; extension starts with its dot.
std::string NamedFileArchivePath(std::string_view name, std::string_view folder, std::string_view extension) {
    Trace(TraceMassFile + 36);
    auto sameLetter = [](char a, char b) {
        auto fold = [](char c) {
            return c == '/' ? '\\' : c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        };
        return fold(a) == fold(b);
    };
    const bool inFolder =
        name.size() >= folder.size() && std::equal(folder.begin(), folder.end(), name.begin(), sameLetter);
    std::string path = inFolder ? std::string(name) : std::string(folder) + std::string(name);
    const size_t slash = path.find_last_of("\\/");
    const size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
    if (path.find('.', fileStart) == std::string::npos) {
        path += extension;
    }
    return path;
}

} // namespace

std::string LevelArchivePath(std::string_view name) {
    Trace(TraceMassFile + 37);
    return NamedFileArchivePath(name, "Levels\\", ".map");
}

std::string ReplayArchivePath(std::string_view name) {
    Trace(TraceMassFile + 38);
    return NamedFileArchivePath(name, "Wzvs\\", ".wzv");
}

} // namespace wx
