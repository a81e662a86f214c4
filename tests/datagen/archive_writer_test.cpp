/*
 * Checks the archive writer byte for byte against a directory and data block assembled by hand, so
 * an error in the writer cannot hide in the expected result. SmallArchive makes the sample writer,
 * SmallArchiveBytes spells out what it must build, and the position constants tell Patched where
 * to alter those bytes for the damage cases. The fixture at the end repeats the comparison through
 * real files: WriteTo must store what Build returns, and PackFolder must arrive at the same
 * archive from a folder tree. A change of the sample files therefore has to be carried into the
 * expected bytes, the constants and the folder tree together.
 */
#include "datagen/archive_writer.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace wx::datagen {
namespace {

using Bytes = std::vector<uint8_t>;

// Lowest byte first: 3 becomes 03 00 00 00. The value goes through uint32_t before the shift, so
// -1 comes out as four FF bytes, which the negative damage cases rely on.
void Append(Bytes& bytes, int32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    }
}

// Adds the characters alone, with no length and no terminator, as the magic at the start of the
// archive needs.
void AppendText(Bytes& bytes, std::string_view text) {
    for (char c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
    }
}

// Names in the directory carry their length in front: "Levels\\" becomes 07 00 00 00 and then its
// seven characters, with no terminator.
void Append(Bytes& bytes, std::string_view text) {
    Append(bytes, static_cast<int32_t>(text.size()));
    AppendText(bytes, text);
}

// Two folders, one of them reached twice with another case, and a folder two levels deep.
ArchiveWriter SmallArchive() {
    ArchiveWriter writer;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
    // cannot stand in a function that returns a writer.
    EXPECT_TRUE(writer.AddFile("Levels\\Logo.map", {1, 2, 3}));
    EXPECT_TRUE(writer.AddFile("Objects/Animations/Fire.gms", {4, 5}));
    EXPECT_TRUE(writer.AddFile("LEVELS\\Other.map", {6}));
    return writer;
}

// Where the fields of SmallArchive lie.
constexpr size_t FolderCountAt = 11;
// These follow from the bytes below: magic 11, folder count 4, name length 4 and "Levels\\" 7 put
// this count at 26. Logo.map's record takes 4 + 8 + 4 + 4 = 20 bytes from 30 on, so the record of
// Other.map starts at 50 and its size field at 50 + 4 + 9 = 63.
constexpr size_t LevelsFileCountAt = 26;
constexpr size_t OtherSizeAt = 63;
constexpr size_t OtherOffsetAt = 67;
constexpr size_t AnimationsFileCountAt = 94;
constexpr size_t DataStart = 118;
constexpr size_t ArchiveSize = 124;

// A file record is name, size, offset, with the offset counted from the start of the data and not
// of the archive. Other.map has offset 3 because the three bytes of Logo.map come first.
Bytes SmallArchiveBytes() {
    Bytes bytes;
    AppendText(bytes, "W O B B I X");
    Append(bytes, 2);
    Append(bytes, "Levels\\");
    Append(bytes, 2);
    Append(bytes, "Logo.map");
    Append(bytes, 3);
    Append(bytes, 0);
    Append(bytes, "Other.map");
    Append(bytes, 1);
    Append(bytes, 3);
    Append(bytes, "Objects\\Animations\\");
    Append(bytes, 1);
    Append(bytes, "Fire.gms");
    Append(bytes, 2);
    Append(bytes, 4);
    // Fire.gms was added second but its bytes 4 and 5 come last, since the data follows the
    // folders of the directory and not the order of the AddFile calls.
    for (uint8_t data : {1, 2, 3, 6, 4, 5}) {
        bytes.push_back(data);
    }
    return bytes;
}

// The damage builders set only the fields they are about and leave the rest at their defaults, so
// a test case carries a single kind of damage.
ArchiveDamage DamagedRecord(std::string file, RecordDamage record) {
    ArchiveDamage damage;
    damage.File = std::move(file);
    damage.Record = record;
    return damage;
}

// The file name selects the folder whose count is raised; an empty name selects the last folder.
ArchiveDamage ExtraFiles(std::string file, int32_t extra) {
    ArchiveDamage damage;
    damage.File = std::move(file);
    damage.ExtraFiles = extra;
    return damage;
}

ArchiveDamage ExtraFolders(int32_t extra) {
    ArchiveDamage damage;
    damage.ExtraFolders = extra;
    return damage;
}

// The size is the number of bytes kept: 0 leaves nothing, and a size beyond the end leaves the
// archive whole.
ArchiveDamage CutAfter(size_t size) {
    ArchiveDamage damage;
    damage.CutAfter = size;
    return damage;
}

// Overwrites four bytes in its own copy and keeps the length, so the undamaged original can serve
// all cases. The position must leave room for four bytes.
Bytes Patched(Bytes bytes, size_t at, int32_t value) {
    Bytes field;
    Append(field, value);
    std::copy(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

TEST(ArchiveWriter, WritesMagicFoldersFilesAndThenTheDataInDirectoryOrder) {
    const Bytes expected = SmallArchiveBytes();
    ASSERT_EQ(expected.size(), ArchiveSize);
    EXPECT_EQ(SmallArchive().Build(), expected);
}

TEST(ArchiveWriter, AnArchiveWithoutFilesHoldsOnlyTheMagicAndAZeroFolderCount) {
    const Bytes expected = {'W', ' ', 'O', ' ', 'B', ' ', 'B', ' ', 'I', ' ', 'X', 0, 0, 0, 0};
    EXPECT_EQ(ArchiveWriter().Build(), expected);
}

TEST(ArchiveWriter, AddingAPathAgainInAnotherCaseReplacesItsBytesUnderTheFirstName) {
    ArchiveWriter writer = SmallArchive();
    ASSERT_TRUE(writer.AddFile("levels/other.MAP", {9}));
    Bytes expected = SmallArchiveBytes();
    // The data block is 1, 2, 3, 6, 4, 5, so index 3 is the single byte of Other.map. The
    // directory stays as it was, including the spelling from the first call.
    expected[DataStart + 3] = 9;
    EXPECT_EQ(writer.Build(), expected);
}

TEST(ArchiveWriter, RefusesPathsTheGameCannotFind) {
    for (const char* path : {"Logo.map", "", "Levels\\", "Levels/"}) {
        ArchiveWriter writer;
        EXPECT_FALSE(writer.AddFile(path, {1})) << path;
        // A refused path must not leave an empty folder or record behind, so the writer still
        // builds the same bytes as a fresh one.
        EXPECT_EQ(writer.Build(), ArchiveWriter().Build()) << path;
    }
}

TEST(ArchiveWriter, EachDamageChangesOnlyWhatItNames) {
    constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
    // Data size is 124 - 118 = 6. An offset of 7 leads to 118 + 7 = 125, and with offset 3 a size
    // of 4 leads to 118 + 3 + 4 = 125, both just beyond the 124 bytes.
    constexpr int32_t DataSize = ArchiveSize - DataStart;
    constexpr int32_t OtherOffset = 3;
    struct DamageCase {
        std::string Name;
        ArchiveDamage Damage;
        Bytes Expected;
    };
    const Bytes undamaged = SmallArchiveBytes();
    const std::vector<DamageCase> cases = {
        {"none", {}, undamaged},
        // The data start plus the offset is one byte after the end.
        {"offset past the end", DamagedRecord("Levels\\Other.map", RecordDamage::OffsetPastEnd),
         Patched(undamaged, OtherOffsetAt, DataSize + 1)},
        // The data start plus offset plus size is one byte after the end.
        {"size past the end", DamagedRecord("Levels/Other.map", RecordDamage::SizePastEnd),
         Patched(undamaged, OtherSizeAt, DataSize - OtherOffset + 1)},
        {"negative offset", DamagedRecord("levels\\other.map", RecordDamage::NegativeOffset),
         Patched(undamaged, OtherOffsetAt, -1)},
        {"negative size", DamagedRecord("Levels\\Other.map", RecordDamage::NegativeSize),
         Patched(undamaged, OtherSizeAt, -1)},
        {"largest offset", DamagedRecord("Levels\\Other.map", RecordDamage::OffsetMax),
         Patched(undamaged, OtherOffsetAt, Int32Max)},
        {"largest size", DamagedRecord("Levels\\Other.map", RecordDamage::SizeMax),
         Patched(undamaged, OtherSizeAt, Int32Max)},
        {"folder count", ExtraFolders(1), Patched(undamaged, FolderCountAt, 3)},
        {"file count of the named file's folder", ExtraFiles("Levels\\Other.map", 2),
         Patched(undamaged, LevelsFileCountAt, 4)},
        {"file count of the last folder", ExtraFiles("", 1), Patched(undamaged, AnimationsFileCountAt, 2)},
        {"cut inside a record", CutAfter(50), Bytes(undamaged.begin(), undamaged.begin() + 50)},
        {"cut to nothing", CutAfter(0), {}},
        {"cut beyond the end", CutAfter(1000), undamaged},
    };
    // Builds a new archive for each case, so no damage can carry over into the next one.
    for (const DamageCase& c : cases) {
        EXPECT_EQ(SmallArchive().Build(c.Damage), c.Expected) << c.Name;
    }
}

TEST(ArchiveWriter, DamageToAFileTheArchiveDoesNotHoldBuildsNothing) {
    const std::vector<ArchiveDamage> cases = {
        DamagedRecord("Levels\\Missing.map", RecordDamage::NegativeSize),
        ExtraFiles("Missing\\Logo.map", 1),
        DamagedRecord("Logo.map", RecordDamage::None),
    };
    // The last case asks for no record damage at all, yet naming a file that is not held is enough
    // to get an empty result.
    for (const ArchiveDamage& damage : cases) {
        EXPECT_TRUE(SmallArchive().Build(damage).empty()) << damage.File;
    }
    // An empty name means the last folder, and an archive without folders has none to damage.
    EXPECT_TRUE(ArchiveWriter().Build(ExtraFiles("", 1)).empty());
    EXPECT_TRUE(ArchiveWriter().Build(DamagedRecord("", RecordDamage::NegativeSize)).empty());
}

// Number 1 is the base archive and has no digit in its name; 20 is still valid, while 0, 21 and
// negative numbers give an empty name.
TEST(ArchiveFileName, NamesTheBaseArchiveAndTheNumberedOnes) {
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "Wobbix.msf"}, {2, "Wobbix2.msf"}, {20, "Wobbix20.msf"}, {0, ""}, {21, ""}, {-1, ""},
    };
    for (const auto& [number, name] : cases) {
        EXPECT_EQ(ArchiveFileName(number), name) << number;
    }
}

class ArchiveFiles : public ::testing::Test {
protected:
    // A fatal failure here keeps gtest from running the test body, so no test works with an empty
    // root.
    void SetUp() override {
        ASSERT_FALSE(Temp.Path().empty());
        Root = Temp.Path();
    }

    // The stream closes when the function returns, so the bytes are in the file before a test
    // reads or packs it.
    void WriteFile(const std::filesystem::path& relative, const Bytes& bytes) {
        std::filesystem::create_directories((Root / relative).parent_path());
        std::ofstream out(Root / relative, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A file that cannot be opened reads as empty, so a test that expects an empty file has to
    // check separately that it exists.
    static Bytes ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    test::TempFolder Temp{"wobbix-archive"};
    std::filesystem::path Root;
};

TEST_F(ArchiveFiles, WriteToStoresTheBuiltBytesAndLeavesNoTemporaryFile) {
    const std::filesystem::path path = Root / "Wobbix.msf";
    ASSERT_TRUE(SmallArchive().WriteTo(path.string()));
    EXPECT_EQ(ReadFile(path), SmallArchiveBytes());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Root), std::filesystem::directory_iterator()), 1);
}

TEST_F(ArchiveFiles, WriteToWritesDamagedArchivesToo) {
    const std::filesystem::path path = Root / "Wobbix.msf";
    // An empty result is no failure in itself: cutting to 0 bytes succeeds and leaves an empty
    // file, while damage to an unknown file makes WriteTo fail.
    ASSERT_TRUE(SmallArchive().WriteTo(path.string(), CutAfter(0)));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(ReadFile(path).empty());
}

TEST_F(ArchiveFiles, WriteToFailsWithoutLeavingAFileBehind) {
    EXPECT_FALSE(SmallArchive().WriteTo((Root / "missing" / "Wobbix.msf").string()));
    // Here the folder exists and it is the build that fails, so this covers a different way out
    // than the missing parent folder above.
    EXPECT_FALSE(SmallArchive().WriteTo((Root / "Wobbix.msf").string(),
                                        DamagedRecord("Levels\\Missing.map", RecordDamage::None)));
    EXPECT_TRUE(std::filesystem::is_empty(Root));
}

TEST_F(ArchiveFiles, PackFolderAddsFilesBelowTheFolderInSortedOrderAndReportsTopLevelFiles) {
    // Written out of order on purpose: Objects before Levels and Other.map before Logo.map, so
    // only sorting gives the expected bytes. The empty folder must not show up in the folder count
    // of 2.
    WriteFile("readme.txt", {7});
    WriteFile("Objects/Animations/Fire.gms", {4, 5});
    WriteFile("Levels/Other.map", {6});
    WriteFile("Levels/Logo.map", {1, 2, 3});
    std::filesystem::create_directories(Root / "Empty");

    ArchiveWriter packed;
    std::vector<std::string> topLevel;
    ASSERT_TRUE(PackFolder(Root.string(), packed, &topLevel));
    EXPECT_EQ(packed.Build(), SmallArchiveBytes());
    EXPECT_EQ(topLevel, std::vector<std::string>{"readme.txt"});
}

TEST_F(ArchiveFiles, PackFolderFailsOnAMissingFolder) {
    ArchiveWriter packed;
    EXPECT_FALSE(PackFolder((Root / "missing").string(), packed, nullptr));
    // A path that exists but is a file must be refused just like a missing one.
    WriteFile("plain", {1});
    EXPECT_FALSE(PackFolder((Root / "plain").string(), packed, nullptr));
}

} // namespace
} // namespace wx::datagen
