/*
 * Builds small archives in a temporary folder and checks what the archive classes answer for them.
 * Well-formed ones come from datagen::ArchiveWriter; odd ones use its damage settings or are laid
 * out record by record with TypedWriter. TMassFile is queried as the whole set, where a newer
 * archive answers before an older one, and TMassFileFile as one archive, which must be opened and
 * have its directory read first. Both find a file by their data root followed by its path in the
 * archive. DataFileExists and TMassFileStream take no set, so tests using them point the global
 * MassFile at theirs.
 */
#include "core/mass_file.h"

#include "core/mass_file_stream.h"
#include "datagen/archive_writer.h"
#include "datagen/typed_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace wx {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

// Copies the characters without a terminator, so a stored file is as long as its text: "update"
// gives 6 bytes.
Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::string AsText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A data root in a fresh temporary folder, removed with everything in it at the end of the test.
class ArchiveSetTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests may rely on Root naming
    // an existing folder.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "wobbix-archives-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name from
        // here on.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Root = pattern + "/";
    }
    void TearDown() override {
        // The sets that tests publish here are local to the test body and are gone by the time
        // this runs.
        MassFile = nullptr;
        std::error_code error;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(Root, error);
    }

    // Archive 1 becomes Wobbix.msf and archive 2 Wobbix2.msf, the names some tests open directly.
    // A failed assertion leaves this helper but not the test that called it.
    void Write(int number, const datagen::ArchiveWriter& writer, const datagen::ArchiveDamage& damage = {}) {
        ASSERT_TRUE(writer.WriteTo(Root + datagen::ArchiveFileName(number), damage));
    }

    // Truncates an existing file, so a test can put one version after another under the same name.
    // The bytes go out as given, with no check that they form an archive.
    void WriteBytes(const std::string& name, const Bytes& bytes) {
        std::ofstream out(Root + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    // Ends in a slash, so that an archive path can be appended directly.
    std::string Root;
};

// Archives 1 and 3 exist and 2 does not; the gap must not end the search for archives, so the
// count is 2. Logo.map is in both and comes from archive 3, while Race.map is only in archive 1
// and is still reached.
TEST_F(ArchiveSetTest, AHigherArchiveOverridesTheLowerOnesEvenWithANumberMissing) {
    datagen::ArchiveWriter base;
    base.AddFile("Levels\\Logo.map", Text("base logo"));
    base.AddFile("Levels\\Race.map", Text("base race"));
    Write(1, base);
    datagen::ArchiveWriter third;
    third.AddFile("Levels\\Logo.map", Text("update"));
    Write(3, third);

    TMassFile set(Root);
    EXPECT_EQ(set.ArchiveCount(), 2);
    Bytes data;
    ASSERT_TRUE(set.Extract(Root + "Levels\\Logo.map", data));
    EXPECT_EQ(AsText(data), "update");
    // The size has to come from the overriding file as well: "update" has 6 bytes, "base logo"
    // would give 9.
    EXPECT_EQ(set.FileSize(Root + "Levels\\Logo.map"), 6);
    ASSERT_TRUE(set.Extract(Root + "Levels\\Race.map", data));
    EXPECT_EQ(AsText(data), "base race");
    EXPECT_FALSE(set.Extract(Root + "Levels\\Gone.map", data));
    // The buffer still held "base race" before the call, so a failed Extract has to clear it and
    // not just leave it alone.
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(set.FileSize(Root + "Levels\\Gone.map"), 0);
}

TEST_F(ArchiveSetTest, TheDataRootGetsItsSlashAndAnArchiveSetWithoutArchivesHoldsNothing) {
    datagen::ArchiveWriter base;
    base.AddFile("Levels\\Logo.map", Text("logo"));
    Write(1, base);
    std::string withoutSlash = Root.substr(0, Root.size() - 1);
    TMassFile set(withoutSlash);
    EXPECT_EQ(set.DataRoot(), Root);
    EXPECT_TRUE(set.Exists(Root + "Levels\\Logo.map"));

    // A folder that does not exist is no error: construction succeeds with a count of 0 and
    // lookups answer false.
    TMassFile empty(Root + "nothing-here/");
    EXPECT_EQ(empty.ArchiveCount(), 0);
    EXPECT_FALSE(empty.Exists(Root + "nothing-here/Levels\\Logo.map"));
    // MassFile is still null because neither set was assigned to it, so the global lookup answers
    // false although archive 1 holds the file.
    EXPECT_FALSE(DataFileExists(Root + "Levels\\Logo.map")) << "no archive set";
}

TEST_F(ArchiveSetTest, LookupsIgnoreCaseAndTakeEitherSeparator) {
    datagen::ArchiveWriter base;
    base.AddFile("levels\\Logo.MAP", Text("logo"));
    base.AddFile("Objects/Animations/Walk.gms", Text("walk"));
    // Longer than most paths, so that it cannot be turned into names the way short ones are.
    const std::string longFolder = "Deep" + std::string(300, 'd');
    base.AddFile(longFolder + "\\Long.map", Text("long"));
    Write(1, base);
    TMassFile set(Root);
    MassFile = &set;
    std::string longUpper = longFolder;
    // Changes just the small d letters, giving a folder that differs from the stored one in case
    // alone.
    std::transform(longUpper.begin(), longUpper.end(), longUpper.begin(), [](char c) { return c == 'd' ? 'D' : c; });

    struct Lookup {
        std::string Path;
        bool Found;
    };
    // The misses differ from a stored path by one character or one folder, so a match on a prefix,
    // on the file name alone or on part of the folder would show up here. The last three entries
    // repeat this for a folder of 304 characters.
    const std::vector<Lookup> lookups = {
        {"Levels\\Logo.map", true},
        {"LEVELS\\LOGO.MAP", true},
        {"levels/logo.MAP", true},
        {"Objects\\Animations\\walk.GMS", true},
        {"objects/animations\\Walk.gms", true},
        {"Levels\\Logo.ma", false},
        {"Level\\Logo.map", false},
        {"Objects\\Walk.gms", false},
        {"Animations\\Walk.gms", false},
        {longUpper + "/LONG.MAP", true},
        {longFolder + "x\\Long.map", false},
        {longFolder + "\\Long.mapx", false},
    };
    for (const Lookup& lookup : lookups) {
        EXPECT_EQ(DataFileExists(Root + lookup.Path), lookup.Found) << lookup.Path;
        // The three stored files hold 4 bytes each, so one number serves for every hit, and a miss
        // reports 0.
        EXPECT_EQ(set.FileSize(Root + lookup.Path), lookup.Found ? 4 : 0) << lookup.Path;
    }
    // Reading the archive by itself shows the form its names have: upper case, backslashes, and a
    // folder name that keeps its trailing backslash. Folders stay in the order in which they were
    // added.
    TMassFileFile archive(Root);
    ASSERT_TRUE(archive.Open(Root + "Wobbix.msf"));
    ASSERT_TRUE(archive.ReadDirectory());
    ASSERT_EQ(archive.Directories().size(), 3u);
    EXPECT_EQ(archive.Directories()[0].Name, "LEVELS\\");
    EXPECT_EQ(archive.Directories()[0].Files[0].Name, "LOGO.MAP");
    EXPECT_EQ(archive.Directories()[1].Name, "OBJECTS\\ANIMATIONS\\");
}

// Two steps show in the table. The folder is put in front unless the name already starts with it,
// in either case and with either separator, and the extension is appended when the last part of
// the name has none. The rest stays as the caller wrote it: v1.2/Race becomes
// Levels\v1.2/Race.map, with mixed separators.
TEST_F(ArchiveSetTest, ALevelOrReplayNamedByItsArchivePathItsFileNameOrItsBareNameIsOneFile) {
    datagen::ArchiveWriter base;
    base.AddFile("Levels\\MED1_BacBac.map", Text("level"));
    base.AddFile("Levels\\v1.2\\Race.map", Text("older"));
    base.AddFile("Wzvs\\Menu.wzv", Text("replay"));
    Write(1, base);
    TMassFile set(Root);
    MassFile = &set;

    // Resolve is the function under test, so levels and replays can share one table.
    struct Case {
        std::string (*Resolve)(std::string_view);
        std::string Name;
        std::string Path;
    };
    const std::vector<Case> cases = {
        {LevelArchivePath, "Levels\\MED1_BacBac.map", "Levels\\MED1_BacBac.map"},
        {LevelArchivePath, "MED1_BacBac.map", "Levels\\MED1_BacBac.map"},
        {LevelArchivePath, "MED1_BacBac", "Levels\\MED1_BacBac.map"},
        {LevelArchivePath, "levels/med1_bacbac", "levels/med1_bacbac.map"},
        {LevelArchivePath, "LEVELS\\MED1_BacBac.MAP", "LEVELS\\MED1_BacBac.MAP"},
        // A dot in a folder is no extension.
        {LevelArchivePath, "Levels\\v1.2\\Race", "Levels\\v1.2\\Race.map"},
        {LevelArchivePath, "v1.2/Race", "Levels\\v1.2/Race.map"},
        {ReplayArchivePath, "Wzvs\\Menu.wzv", "Wzvs\\Menu.wzv"},
        {ReplayArchivePath, "Menu.wzv", "Wzvs\\Menu.wzv"},
        {ReplayArchivePath, "Menu", "Wzvs\\Menu.wzv"},
        {ReplayArchivePath, "wzvs/menu", "wzvs/menu.wzv"},
    };
    for (const Case& c : cases) {
        const std::string path = c.Resolve(c.Name);
        EXPECT_EQ(path, c.Path) << c.Name;
        // The resolved path must also name a stored file; this check goes through MassFile, which
        // is why it is set above.
        EXPECT_TRUE(DataFileExists(Root + path)) << c.Name;
    }
    // Another extension is kept, so such a name is not the level.
    EXPECT_EQ(LevelArchivePath("MED1_BacBac.wzv"), "Levels\\MED1_BacBac.wzv");
    EXPECT_EQ(ReplayArchivePath("Levels\\Menu"), "Wzvs\\Levels\\Menu.wzv");
}

TEST_F(ArchiveSetTest, ListingAFolderNamesEachFileOnceAcrossArchives) {
    datagen::ArchiveWriter base;
    base.AddFile("Objects\\Animations\\Walk.gms", Text("old walk"));
    base.AddFile("Objects\\Animations\\Jump.gms", Text("jump"));
    base.AddFile("Objects\\Animations\\Sub\\Deep.gms", Text("deep"));
    base.AddFile("Objects\\Other.gms", Text("other"));
    Write(1, base);
    datagen::ArchiveWriter update;
    update.AddFile("objects\\animations\\walk.GMS", Text("new walk"));
    update.AddFile("Objects\\Animations\\Run.gms", Text("run"));
    update.AddFile("Objects\\Animations\\Notes.txt", Text("notes"));
    // This name has no dot, so the .gms listing must skip it while the .* listing includes it.
    update.AddFile("Objects\\Animations\\gms", Text("no extension"));
    Write(2, update);
    TMassFile set(Root);

    // The newer archive is listed first, in its stored order: WALK and RUN from archive 2, then
    // JUMP from archive 1, whose own Walk.gms repeats a name already taken. Sub\Deep.gms and
    // Objects\Other.gms lie in other folders and do not count. The folder is given without the
    // data root.
    EXPECT_EQ(set.ListFiles("Objects\\Animations\\", ".gms"), 3);
    EXPECT_THAT(set.ListResult(), ElementsAre("OBJECTS\\ANIMATIONS\\WALK.GMS", "OBJECTS\\ANIMATIONS\\RUN.GMS",
                                              "OBJECTS\\ANIMATIONS\\JUMP.GMS"));
    EXPECT_EQ(set.ListFiles("objects\\ANIMATIONS\\", ".GMS"), 3);
    // Five names: WALK, RUN, NOTES and GMS from archive 2 and JUMP from archive 1.
    EXPECT_EQ(set.ListFiles("Objects\\Animations\\", ".*"), 5);
    EXPECT_THAT(set.ListResult(), UnorderedElementsAre("OBJECTS\\ANIMATIONS\\WALK.GMS", "OBJECTS\\ANIMATIONS\\RUN.GMS",
                                                       "OBJECTS\\ANIMATIONS\\JUMP.GMS",
                                                       "OBJECTS\\ANIMATIONS\\NOTES.TXT", "OBJECTS\\ANIMATIONS\\GMS"));
    EXPECT_EQ(set.ListFiles("Objects\\Missing\\", ".*"), 0);
    // A listing that finds nothing replaces the previous result, so the five names are not left
    // behind.
    EXPECT_TRUE(set.ListResult().empty());
}

TEST_F(ArchiveSetTest, AFolderPartShorterThanFiveCharactersIsNeverPresent) {
    datagen::ArchiveWriter writer;
    writer.AddFile("Abc\\X.map", Text("three"));
    writer.AddFile("Abcd\\X.map", Text("four"));
    writer.AddFile("Ab\\X.map", Text("two"));
    Write(1, writer);
    // With an empty data root the folder part is the relative folder alone.
    TMassFileFile archive("");
    ASSERT_TRUE(archive.Open(Root + "Wobbix.msf"));
    ASSERT_TRUE(archive.ReadDirectory());
    EXPECT_FALSE(archive.Exists("Abc\\X.map"));
    EXPECT_TRUE(archive.Exists("Abcd\\X.map"));
    Bytes data;
    EXPECT_TRUE(archive.Extract("abcd/x.map", data));
    EXPECT_EQ(AsText(data), "four");

    // The archive set's data root always has its slash, so only the root "/" leaves room for such a
    // path. Loaders ask whether a file exists before they read it; reading is not refused.
    TMassFile set("/");
    // Constructing the set opens the archives lying in its root, and such files could change the
    // answers below.
    if (set.ArchiveCount() != 0) {
        GTEST_SKIP() << "this machine has archives in /";
    }
    ASSERT_TRUE(set.AddArchive(Root + "Wobbix.msf"));
    EXPECT_FALSE(set.Exists("/Ab\\X.map"));
    EXPECT_TRUE(set.Exists("/Abc\\X.map"));
    // FileSize and Extract do not apply the limit: both reach the 3 bytes of the file that Exists
    // denies.
    EXPECT_EQ(set.FileSize("/ab/x.map"), 3);
    ASSERT_TRUE(set.Extract("/Ab\\X.map", data));
    EXPECT_EQ(AsText(data), "two");
}

TEST_F(ArchiveSetTest, AnArchiveFindsOnlyTheFirstFolderRecordOfANameAndTheFirstFileRecordInIt) {
    datagen::ArchiveWriter base;
    base.AddFile("Levels\\A.map", Text("base a"));
    base.AddFile("Levels\\B.map", Text("base b"));
    Write(1, base);
    // Two folder records of the same name (the second in lower case), and repeated file names.
    datagen::TypedWriter update;
    // The layout is the 11 signature characters without a terminator, then the folder count. A
    // folder has a name and a file count, and a file has a name, a size and an offset counted from
    // the data start.
    update.Bytes("W O B B I X", 11).Int32(2);
    update.String("LEVELS\\").Int32(4);
    update.String("A.MAP").Int32(5).Int32(0);
    // This record is valid too, covering the 6 bytes of "second" from offset 5, so getting "first"
    // proves which of the two won.
    update.String("A.MAP").Int32(6).Int32(5);
    // Offset 100000 lies far outside the 23 data bytes. Once this record is dropped, the next
    // D.MAP, at offset 11, is the first that can be found.
    update.String("D.MAP").Int32(4).Int32(100000);
    update.String("D.MAP").Int32(4).Int32(11);
    update.String("levels\\").Int32(2);
    update.String("B.MAP").Int32(4).Int32(15);
    update.String("C.MAP").Int32(4).Int32(19);
    // The order fixes the offsets used above: first at 0, second at 5, dddd at 11, hide at 15 and
    // only at 19.
    for (const char* bytes : {"first", "second", "dddd", "hide", "only"}) {
        update.Bytes(Text(bytes));
    }
    WriteBytes("Wobbix2.msf", update.Data());
    TMassFile set(Root);
    ASSERT_EQ(set.ArchiveCount(), 2);

    struct Answer {
        const char* Path;
        // Empty when no archive answers.
        const char* Bytes;
    };
    const std::vector<Answer> answers = {
        {"Levels\\A.map", "first"},
        // Only in the second folder record of the update, which is never searched: the base answers.
        {"Levels\\B.map", "base b"},
        {"Levels\\C.map", ""},
        // The first record of the name points past the end and is dropped.
        {"Levels\\D.map", "dddd"},
    };
    for (const Answer& answer : answers) {
        std::string path = Root + answer.Path;
        // An empty text stands for a miss, so this table cannot describe a stored file of size 0.
        bool found = *answer.Bytes != '\0';
        Bytes data;
        EXPECT_EQ(set.Exists(path), found) << answer.Path;
        EXPECT_EQ(set.Extract(path, data), found) << answer.Path;
        EXPECT_EQ(AsText(data), answer.Bytes) << answer.Path;
        EXPECT_EQ(set.FileSize(path), static_cast<int32_t>(std::strlen(answer.Bytes))) << answer.Path;
    }

    // The same archive without the set: B.map is missing here, so the answer above came from the
    // base and not from the second folder record.
    TMassFileFile archive(Root);
    ASSERT_TRUE(archive.Open(Root + "Wobbix2.msf"));
    ASSERT_TRUE(archive.ReadDirectory());
    EXPECT_EQ(archive.FileSize(Root + "Levels\\A.map"), 5);
    EXPECT_FALSE(archive.Exists(Root + "Levels\\B.map"));
    EXPECT_FALSE(archive.Exists(Root + "Levels\\C.map"));
    EXPECT_TRUE(archive.Exists(Root + "Levels\\D.map"));
}

TEST_F(ArchiveSetTest, AnArchiveAddedLaterOverridesTheOnesOpenedBeforeIt) {
    datagen::ArchiveWriter base;
    base.AddFile("Levels\\Logo.map", Text("base"));
    base.AddFile("Levels\\Race.map", Text("race"));
    Write(1, base);
    TMassFile set(Root);
    datagen::ArchiveWriter update;
    update.AddFile("Levels\\Logo.map", Text("update"));
    update.AddFile("Levels\\New.map", Text("new"));
    ASSERT_TRUE(update.WriteTo(Root + "Update.msf"));

    // Update.msf is on disk by now, which alone does not make it part of the set.
    EXPECT_FALSE(set.Exists(Root + "Levels\\New.map"));
    ASSERT_TRUE(set.AddArchive(Root + "Update.msf"));
    // A file that cannot be opened is refused and leaves the count at 2.
    EXPECT_FALSE(set.AddArchive(Root + "Missing.msf"));
    EXPECT_EQ(set.ArchiveCount(), 2);
    Bytes data;
    ASSERT_TRUE(set.Extract(Root + "Levels\\Logo.map", data));
    EXPECT_EQ(AsText(data), "update");
    ASSERT_TRUE(set.Extract(Root + "Levels\\Race.map", data));
    EXPECT_EQ(AsText(data), "race");
    EXPECT_TRUE(set.Exists(Root + "Levels\\New.map"));

    // The base archive opened once more overrides the update in its turn.
    ASSERT_TRUE(set.AddArchive(Root + "Wobbix.msf"));
    ASSERT_TRUE(set.Extract(Root + "Levels\\Logo.map", data));
    EXPECT_EQ(AsText(data), "base");
    // Overriding goes file by file: New.map is not in the base, so its 3 bytes still come from the
    // update.
    EXPECT_EQ(set.FileSize(Root + "Levels\\New.map"), 3);
}

TEST_F(ArchiveSetTest, EachOfThousandsOfFilesComesFromTheNewestArchiveHoldingIt) {
    constexpr int Files = 1500;
    // The folder follows from the number modulo 7, so the files are spread over Set0 to Set6.
    auto path = [](int file, const char* prefix) {
        return "Objects\\Set" + std::to_string(file % 7) + "\\" + prefix + std::to_string(file) + ".gms";
    };
    // Archive 1 holds every file, archive 2 every second one and archive 3 every third one.
    for (int number = 1; number <= 3; ++number) {
        datagen::ArchiveWriter writer;
        // The step equals the archive number and starts at 0, so archive 3 holds files 0, 3, 6 and
        // so on.
        for (int file = 0; file < Files; file += number) {
            writer.AddFile(path(file, "F"), Text(std::to_string(number)));
        }
        Write(number, writer);
    }
    TMassFile set(Root);
    ASSERT_EQ(set.ArchiveCount(), 3);
    for (int file = 0; file < Files; ++file) {
        SCOPED_TRACE(file);
        // Divisibility by 3 is tested first because archive 3 is the newest: file 6 is in all
        // three archives and gives 3, file 4 gives 2 and file 5 gives 1.
        int newest = file % 3 == 0 ? 3 : file % 2 == 0 ? 2 : 1;
        Bytes data;
        ASSERT_TRUE(set.Extract(Root + path(file, "f"), data));
        EXPECT_EQ(AsText(data), std::to_string(newest));
        // Both misses ask in a folder that exists: the G name shares the folder of its F twin, and
        // adding 1500 moves to another of the seven folders. It is the file name that has to rule
        // them out.
        EXPECT_FALSE(set.Exists(Root + path(file, "G")));
        EXPECT_EQ(set.FileSize(Root + path(file + Files, "F")), 0);
    }
}

TEST_F(ArchiveSetTest, APathWithoutAFolderOrDirectlyInTheDataRootIsNeverFound) {
    // Folder records named "" and "\" that a path in the data root might be taken to mean.
    datagen::TypedWriter writer;
    writer.Bytes("W O B B I X", 11).Int32(3);
    // All three records point at the same 4 bytes, so a wrong match would return real data and be
    // noticed.
    writer.String("").Int32(1).String("LOGO.MAP").Int32(4).Int32(0);
    writer.String("\\").Int32(1).String("LOGO.MAP").Int32(4).Int32(0);
    writer.String("LEVELS\\").Int32(1).String("LOGO.MAP").Int32(4).Int32(0);
    writer.Bytes(Text("logo"));
    WriteBytes("Wobbix.msf", writer.Data());
    TMassFile set(Root);

    // Shows that the hand-built archive can be read, so the misses below do not come from a broken
    // directory.
    EXPECT_TRUE(set.Exists(Root + "Levels\\Logo.map"));
    // The last three lack the data root altogether. Even Levels\Logo.map, a correct path inside
    // the archive, is not found without it.
    const std::vector<std::string> neverFound = {
        Root + "Logo.map", Root + "\\Logo.map", Root + "/Logo.map", "Logo.map", "Levels\\Logo.map", "",
    };
    for (const std::string& path : neverFound) {
        Bytes data;
        EXPECT_FALSE(set.Exists(path)) << path;
        EXPECT_FALSE(set.Extract(path, data)) << path;
        EXPECT_EQ(set.FileSize(path), 0) << path;
    }
}

TEST_F(ArchiveSetTest, RecordsPointingOutsideTheArchiveAreDroppedAndTheLowerArchiveAnswers) {
    const std::vector<datagen::RecordDamage> damages = {
        datagen::RecordDamage::OffsetPastEnd, datagen::RecordDamage::SizePastEnd, datagen::RecordDamage::NegativeOffset,
        datagen::RecordDamage::NegativeSize,  datagen::RecordDamage::OffsetMax,   datagen::RecordDamage::SizeMax,
    };
    datagen::ArchiveWriter base;
    base.AddFile("Levels\\Bad.map", Text("from the base"));
    Write(1, base);
    for (datagen::RecordDamage damage : damages) {
        SCOPED_TRACE(static_cast<int>(damage));
        datagen::ArchiveWriter update;
        // Good.map is added before the bad record and After.map behind it, so together they show
        // that dropping one record leaves its neighbours readable.
        update.AddFile("Levels\\Good.map", Text("good"));
        update.AddFile("Levels\\Bad.map", Text("damaged"));
        update.AddFile("Levels\\After.map", Text("after"));
        datagen::ArchiveDamage bad;
        bad.File = "Levels\\Bad.map";
        bad.Record = damage;
        Write(2, update, bad);

        TMassFile set(Root);
        Bytes data;
        ASSERT_TRUE(set.Extract(Root + "Levels\\Bad.map", data));
        EXPECT_EQ(AsText(data), "from the base");
        ASSERT_TRUE(set.Extract(Root + "Levels\\Good.map", data));
        EXPECT_EQ(AsText(data), "good");
        ASSERT_TRUE(set.Extract(Root + "Levels\\After.map", data));
        EXPECT_EQ(AsText(data), "after");

        TMassFileFile archive(Root);
        ASSERT_TRUE(archive.Open(Root + "Wobbix2.msf"));
        // A dropped record does not make the directory incomplete, so this still returns true.
        EXPECT_TRUE(archive.ReadDirectory());
        EXPECT_FALSE(archive.Exists(Root + "Levels\\Bad.map"));
        // A single archive reports -1 for a file it lacks, where the set reports 0. This keeps a
        // missing file distinct from an empty one.
        EXPECT_EQ(archive.FileSize(Root + "Levels\\Bad.map"), -1);
        EXPECT_FALSE(archive.Extract(Root + "Levels\\Bad.map", data));
    }
}

// Where a damaged directory ends, the data start is lost: the records read before the damage stay, and
// their bytes are whatever lies at their offsets, but never bytes outside the archive.
void ExpectOnlyBytesInsideTheArchive(TMassFile& set, const std::string& path) {
    Bytes data;
    if (set.Extract(path, data)) {
        EXPECT_EQ(static_cast<int32_t>(data.size()), set.FileSize(path)) << path;
    } else {
        EXPECT_TRUE(data.empty()) << path;
    }
}

TEST_F(ArchiveSetTest, CountsTheFileCannotHoldStopTheDirectoryAndKeepWhatWasRead) {
    datagen::ArchiveWriter writer;
    writer.AddFile("Levels\\Logo.map", Text("logo"));
    writer.AddFile("Sounds\\Hit.ogg", Text("hit"));
    // LogoPresent and Complete are the results expected from Exists and ReadDirectory; the two
    // Extra numbers go into the damage.
    struct CountCase {
        const char* Name;
        int32_t ExtraFolders;
        int32_t ExtraFiles;
        bool LogoPresent;
        bool Complete;
    };
    const std::vector<CountCase> cases = {
        {"a folder count of two thousand million", 2000000000, 0, false, false},
        {"a file count of two thousand million in the last folder", 0, 2000000000, true, false},
        {"a negative folder count", -1000, 0, false, true},
        {"a negative file count in the last folder", 0, -1000, true, true},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.Name);
        datagen::ArchiveDamage damage;
        damage.ExtraFolders = c.ExtraFolders;
        damage.ExtraFiles = c.ExtraFiles;
        Write(1, writer, damage);
        TMassFileFile archive(Root);
        ASSERT_TRUE(archive.Open(Root + "Wobbix.msf"));
        EXPECT_EQ(archive.ReadDirectory(), c.Complete);
        EXPECT_EQ(archive.Exists(Root + "Levels\\Logo.map"), c.LogoPresent);
        EXPECT_FALSE(archive.Exists(Root + "Sounds\\Hit.ogg"));
        TMassFile set(Root);
        ExpectOnlyBytesInsideTheArchive(set, Root + "Levels\\Logo.map");
    }

    // A folder count one too high makes the reader take the files' bytes for a folder record.
    datagen::ArchiveDamage oneMore;
    oneMore.ExtraFolders = 1;
    Write(1, writer, oneMore);
    TMassFile set(Root);
    ExpectOnlyBytesInsideTheArchive(set, Root + "Levels\\Logo.map");
    ExpectOnlyBytesInsideTheArchive(set, Root + "Sounds\\Hit.ogg");
}

TEST_F(ArchiveSetTest, EveryTruncationOfAnArchiveReadsInsideItAndCutFilesAreNotFound) {
    datagen::ArchiveWriter writer;
    writer.AddFile("Levels\\Logo.map", Text("logo bytes"));
    writer.AddFile("Levels\\Empty.map", {});
    writer.AddFile("Objects\\Animations\\Walk.gms", Text("walk"));
    const Bytes full = writer.Build();
    ASSERT_FALSE(full.empty());
    struct StoredFile {
        std::string Path;
        std::string Bytes;
        // Where the file's bytes end, counted from the data start.
        size_t End;
    };
    // The files lie one after another: 10 bytes, then none, then 4. Empty.map therefore ends at 10
    // like Logo.map, without bytes of its own.
    const std::vector<StoredFile> files = {{"Levels\\Logo.map", "logo bytes", 10},
                                           {"Levels\\Empty.map", "", 10},
                                           {"Objects\\Animations\\Walk.gms", "walk", 14}};
    // The data part is 10 + 0 + 4 = 14 bytes at the end; the signature and the directory come
    // before it.
    const size_t dataStart = full.size() - 14;

    // The bound is inclusive, so the last round reads the archive uncut.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE(cut);
        WriteBytes("Wobbix.msf", Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
        TMassFile set(Root);
        for (const StoredFile& file : files) {
            if (cut < dataStart) {
                ExpectOnlyBytesInsideTheArchive(set, Root + file.Path);
                continue;
            }
            Bytes data;
            // With 9 data bytes left even Empty.map is gone, because its place at 10 is past the
            // end. With 10, it and Logo.map are found, and Walk.gms needs all 14.
            bool whole = cut >= dataStart + file.End;
            EXPECT_EQ(set.Extract(Root + file.Path, data), whole) << file.Path;
            EXPECT_EQ(AsText(data), whole ? file.Bytes : "") << file.Path;
        }
    }
}

TEST_F(ArchiveSetTest, AnArchiveWrittenByTheWriterReadsBackRecordForRecord) {
    Bytes large(100000);
    for (size_t i = 0; i < large.size(); ++i) {
        // The second term makes neighbouring blocks of 256 bytes differ: byte 0 is 0, while byte
        // 256 is 1792 + 1 = 1793, stored as 1. A read displaced by one block would not compare
        // equal.
        large[i] = static_cast<uint8_t>(i * 7 + i / 256);
    }
    datagen::ArchiveWriter writer;
    writer.AddFile("Textures\\Sky.png", large);
    writer.AddFile("Textures\\Empty.png", {});
    writer.AddFile("Languages\\WobbixEN.txt", Text("texts"));
    writer.AddFile("Textures\\One.png", {0x42});
    Write(1, writer);

    TMassFileFile archive(Root);
    ASSERT_TRUE(archive.Open(Root + "Wobbix.msf"));
    ASSERT_TRUE(archive.ReadDirectory());
    const auto& dirs = archive.Directories();
    ASSERT_EQ(dirs.size(), 2u);
    EXPECT_EQ(dirs[0].Name, "TEXTURES\\");
    ASSERT_EQ(dirs[0].Files.size(), 3u);
    EXPECT_EQ(dirs[0].Files[0].Name, "SKY.PNG");
    EXPECT_EQ(dirs[0].Files[0].Size, 100000);
    EXPECT_EQ(dirs[1].Name, "LANGUAGES\\");

    Bytes data;
    ASSERT_TRUE(archive.Extract(Root + "Textures\\Sky.png", data));
    EXPECT_EQ(data, large);
    // An empty file is a hit: Extract returns true, and the buffer loses the 100000 bytes of
    // Sky.png.
    ASSERT_TRUE(archive.Extract(Root + "Textures\\Empty.png", data));
    EXPECT_TRUE(data.empty());
    ASSERT_TRUE(archive.Extract(Root + "Textures\\One.png", data));
    EXPECT_THAT(data, ElementsAre(0x42));
    // ExtractRecord takes a directory record directly, so it needs neither a path nor the data
    // root.
    ASSERT_TRUE(archive.ExtractRecord(dirs[1].Files[0], data));
    EXPECT_EQ(AsText(data), "texts");
}

TEST_F(ArchiveSetTest, AStreamTakesItsBytesFromTheArchiveSet) {
    datagen::ArchiveWriter writer;
    datagen::TypedWriter level;
    level.Int32(77).String("Logo");
    writer.AddFile("Levels\\Logo.map", level.Data());
    Write(1, writer);

    TMassFileStream before(Root + "Levels\\Logo.map");
    EXPECT_EQ(before.Size(), 0) << "no archive set yet";

    TMassFile set(Root);
    MassFile = &set;
    TMassFileStream stream(Root + "levels/logo.map");
    // The name is kept as it was given, although the lookup ignored its case and separator.
    EXPECT_EQ(stream.FileName(), Root + "levels/logo.map");
    // The number takes 4 bytes and the string 8: its 4 characters and 4 further bytes stored with
    // them.
    EXPECT_EQ(stream.Size(), 12);
    EXPECT_EQ(stream.ReadIntegerValue(), 77);
    std::string name;
    stream.ReadString(name);
    EXPECT_EQ(name, "Logo");
    EXPECT_FALSE(stream.Failed());

    TMassFileStream missing(Root + "Levels\\Missing.map");
    EXPECT_EQ(missing.Size(), 0);
    // A read past the end yields 0, which could also be a stored value, so Failed() is what tells
    // the two apart.
    EXPECT_EQ(missing.ReadIntegerValue(), 0);
    EXPECT_TRUE(missing.Failed());
}

} // namespace
} // namespace wx
