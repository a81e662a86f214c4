#include "core/texts.h"

#include "core/mass_file.h"
#include "datagen/archive_writer.h"
#include "datagen/language_writer.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace wx {
namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::u16string>;
using testing::ElementsAre;

// UTF-16 little-endian with its byte-order mark and CR LF after every line, written unit by unit so that
// files the writers refuse to make (odd halves, bad keys) can be fed to the loader too.
Bytes RawLanguageFile(const Lines& lines) {
    Bytes bytes{0xFF, 0xFE};
    for (const std::u16string& line : lines) {
        for (char16_t unit : line + u"\r\n") {
            bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<uint8_t>(unit >> 8));
        }
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------------------
// Line splitting

struct SplitCase {
    const char* Name;
    Bytes Input;
    Lines Expected;
};

TEST(Utf16LinesTest, EveryByteOrderAndLineEndGivesTheSameLines) {
    const std::vector<SplitCase> cases = {
        {"little-endian with mark, CR LF",
         {0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 'b', 0, '\r', 0, '\n', 0},
         {u"a", u"b"}},
        {"no mark reads little-endian", {'a', 0, '\n', 0, 'b', 0}, {u"a", u"b"}},
        {"big-endian mark swaps", {0xFE, 0xFF, 0, 'a', 0x20, 0x26, 0, '\r', 0, 'b'}, {u"a\u2026", u"b"}},
        {"CR, LF and CR LF mixed",
         {'a', 0, '\r', 0, 'b', 0, '\n', 0, 'c', 0, '\r', 0, '\n', 0, 'd', 0},
         {u"a", u"b", u"c", u"d"}},
        {"LF CR is two line ends", {'a', 0, '\n', 0, '\r', 0, 'b', 0}, {u"a", u"", u"b"}},
        {"empty lines stay", {0xFF, 0xFE, '\r', 0, '\n', 0, '\r', 0, '\n', 0}, {u"", u""}},
        {"odd trailing byte ignored", {0xFF, 0xFE, 'a', 0, 'b', 0, 'c'}, {u"ab"}},
        {"mark only", {0xFF, 0xFE}, {}},
        {"nothing", {}, {}},
        {"a single byte", {'a'}, {}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(SplitUtf16Lines(c.Input), c.Expected) << c.Name;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Keys and translations

class TextTableTest : public testing::Test {
protected:
    void SetUp() override {
        SavedTexts = std::make_unique<std::array<std::u16string, LanguageTextCount>>(LanguageTexts);
        SavedTeams = TeamNames;
        SavedLevels = LevelDisplayNames;
        SavedReady = LanguageTableReady;
        SavedSettings = LanguageSettingsHook;
        SavedMenu = SelectLanguageFromSettings;
        SavedMassFile = MassFile;
        LanguageTexts = {};
    }
    void TearDown() override {
        LanguageTexts = *SavedTexts;
        TeamNames = SavedTeams;
        LevelDisplayNames = SavedLevels;
        LanguageTableReady = SavedReady;
        LanguageSettingsHook = SavedSettings;
        SelectLanguageFromSettings = SavedMenu;
        MassFile = SavedMassFile;
    }

private:
    std::unique_ptr<std::array<std::u16string, LanguageTextCount>> SavedTexts;
    std::array<std::u16string, TeamNameCount> SavedTeams;
    std::array<std::u16string, LevelDisplayNameCount> SavedLevels;
    bool SavedReady = false;
    LanguageSettings* SavedSettings = nullptr;
    MenuLanguageSwitch SavedMenu = nullptr;
    TMassFile* SavedMassFile = nullptr;
};

struct KeyCase {
    std::u16string Text;
    int32_t Key;
    std::u16string Translated;
    std::u16string KeyOnly;
};

TEST_F(TextTableTest, AKeyNamesEntriesZeroTo1999AndAnythingElseShowsAsItIs) {
    LanguageTexts[0] = u"zero";
    LanguageTexts[12] = u"twelve";
    LanguageTexts[17] = u"seventeen";
    LanguageTexts[1999] = u"last";
    LanguageTexts[2000] = u"beyond the keys";
    const std::vector<KeyCase> cases = {
        {u"~12abc", 12, u"twelve", u"twelve"},
        {u"~", -1, u"~", u"~"},
        {u"~x", -1, u"~x", u"~x"},
        {u"~x12", -1, u"~x12", u"~x12"},
        {u"2000", -1, u"2000", u"2000"},
        {u"~2000", -1, u"~2000", u"~2000"},
        {u"17", 17, u"seventeen", u"17"},
        {u"~17", 17, u"seventeen", u"seventeen"},
        {u"~0", 0, u"zero", u"zero"},
        {u"~0012", 12, u"twelve", u"twelve"},
        {u"~1999", 1999, u"last", u"last"},
        {u"12abc", -1, u"12abc", u"12abc"},
        {u"~-5", -1, u"~-5", u"~-5"},
        {u"~4294967308", -1, u"~4294967308", u"~4294967308"},
        {u"", -1, u"", u""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.Text.begin(), c.Text.end()));
        EXPECT_EQ(ParseTextKey(c.Text), c.Key);
        EXPECT_EQ(Translate(c.Text), c.Translated);
        EXPECT_EQ(TranslateText(c.Text, false), c.Translated);
        EXPECT_EQ(TranslateText(c.Text, true), c.KeyOnly);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Loading files from the archive set

class FakeSettings : public LanguageSettings {
public:
    void StoreLanguage(std::u16string_view name) override { Stored.emplace_back(name); }
    // The settings know a language by its first letter.
    bool IsLanguageSupported(std::u16string_view name) const override {
        return !name.empty() && std::u16string_view(u"ecsdp").find(name.front()) != std::u16string_view::npos;
    }
    void BuildLanguageList() override { ++ListsBuilt; }

    Lines Stored;
    int ListsBuilt = 0;
};

class LanguageFileTest : public TextTableTest {
protected:
    void SetUp() override {
        TextTableTest::SetUp();
        ASSERT_FALSE(Folder.Path().empty());
        Root = Folder.Path().string() + "/";
        LanguageTableReady = true;
    }
    void TearDown() override {
        TextTableTest::TearDown();
        Set.reset();
    }

    // Replaces the archive set with one holding these files (paths relative to the data root).
    void UseArchive(const std::map<std::string, Bytes>& files) {
        datagen::ArchiveWriter writer;
        for (const auto& [path, bytes] : files) {
            ASSERT_TRUE(writer.AddFile(path, bytes));
        }
        MassFile = nullptr;
        Set.reset();
        ASSERT_TRUE(writer.WriteTo(Root + datagen::ArchiveFileName(1)));
        Set = std::make_unique<TMassFile>(Root);
        MassFile = Set.get();
    }

    static Bytes KeyLineFile(const std::vector<datagen::LanguageEntry>& entries,
                             const datagen::KeyLineOptions& options = {}) {
        const std::optional<Bytes> bytes = datagen::KeyLineLanguageFile(entries, options);
        EXPECT_TRUE(bytes.has_value());
        return bytes.value_or(Bytes{});
    }

    test::TempFolder Folder{"wobbix-texts"};
    std::string Root;
    std::unique_ptr<TMassFile> Set;
};

constexpr const char* EnglishFile = "Languages\\WobbixEN.txt";
constexpr const char* GermanFile = "Languages\\WobbixDE.txt";

TEST_F(LanguageFileTest, TheKeyLineLayoutSkipsCommentsAndEmptyLinesAndTakesEveryTextAsItIs) {
    LanguageTexts[3] = u"kept";
    LanguageTexts[4] = u"overwritten";
    const std::vector<datagen::LanguageEntry> entries = {
        {1, u"One"},    {4, u""}, {7, u"~9"}, {1820, u"Red team"}, {1828, u"Ninth team"}, {1841, u"Second level"},
        {2000, u"Top"},
    };
    datagen::KeyLineOptions options;
    options.CommentLines = true;
    options.EmptyLines = true;
    options.PlainDigitKeys = true;
    UseArchive({{EnglishFile, KeyLineFile(entries, options)}});
    FakeSettings settings;
    LanguageSettingsHook = &settings;

    EXPECT_TRUE(LoadLanguageFile(Root + EnglishFile));

    EXPECT_EQ(LanguageTexts[1], u"One");
    EXPECT_EQ(LanguageTexts[3], u"kept");
    EXPECT_EQ(LanguageTexts[4], u"");
    EXPECT_EQ(LanguageTexts[7], u"~9");
    EXPECT_EQ(LanguageTexts[9], u"");
    EXPECT_EQ(LanguageTexts[2000], u"Top");
    EXPECT_EQ(TeamNames[0], u"Red team");
    EXPECT_EQ(TeamNames[8], u"Ninth team");
    EXPECT_EQ(LevelDisplayNames[1], u"Second level");
    EXPECT_EQ(LevelDisplayNames[0], u"");
    EXPECT_EQ(settings.ListsBuilt, 1);
}

TEST_F(LanguageFileTest, TheExportLayoutPairsTheFirstHalfOfTheLinesWithTheSecond) {
    const std::vector<datagen::LanguageEntry> entries = {{5, u"T0"}, {9, u"T1"}, {1822, u"Blue team"}};
    const std::optional<Bytes> bytes = datagen::ExportLanguageFile(entries);
    ASSERT_TRUE(bytes.has_value());
    UseArchive({{EnglishFile, *bytes}});

    EXPECT_TRUE(LoadLanguageFile(Root + EnglishFile));

    EXPECT_EQ(LanguageTexts[5], u"T0");
    EXPECT_EQ(LanguageTexts[9], u"T1");
    EXPECT_EQ(TeamNames[2], u"Blue team");
}

struct LayoutCase {
    const char* Name;
    Lines File;
    std::map<int32_t, std::u16string> Expected;
};

// Every case starts from entries 1 to 9 holding "old"; an entry the case does not list must still hold it.
TEST_F(LanguageFileTest, OddLineCountsAndKeysOutsideTheTableNeverShiftTextsOntoOtherEntries) {
    const std::vector<LayoutCase> cases = {
        {"export, even count", {u"T0", u"T1", u"5", u"9"}, {{5, u"T0"}, {9, u"T1"}}},
        {"export, odd count drops the last line", {u"T0", u"T1", u"5", u"9", u"7"}, {{5, u"T0"}, {9, u"T1"}}},
        {"export, a single line", {u"3"}, {}},
        {"export, empty lines dropped first", {u"", u"T0", u"", u"T1", u"5", u"", u"9"}, {{5, u"T0"}, {9, u"T1"}}},
        {"export, a bad number skips its pair", {u"T0", u"T1", u"T2", u"2001", u"x", u"6"}, {{6, u"T2"}}},
        {"key lines, key past the table", {u"~5000", u"~3", u"~4", u"four"}, {{4, u"four"}}},
        {"key lines, key past 32 bits", {u"~4294967298", u"~2", u"~8", u"eight"}, {{8, u"eight"}}},
        {"key lines, plain key past the table",
         {u"~1", u"one", u"2001", u"~6", u"3", u"three"},
         {{1, u"one"}, {3, u"three"}}},
        {"key lines, last key without text", {u"~1", u"one", u"~2"}, {{1, u"one"}}},
        {"key lines, no digits is a comment", {u"~", u"~x", u"~6", u"six"}, {{6, u"six"}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int32_t i = 1; i <= 9; ++i) {
            LanguageTexts[static_cast<size_t>(i)] = u"old";
        }
        UseArchive({{EnglishFile, RawLanguageFile(c.File)}});
        EXPECT_TRUE(LoadLanguageFile(Root + EnglishFile));
        for (int32_t i = 1; i <= 9; ++i) {
            const auto expected = c.Expected.find(i);
            EXPECT_EQ(LanguageTexts[static_cast<size_t>(i)], expected != c.Expected.end() ? expected->second : u"old")
                << "entry " << i;
        }
    }
}

TEST_F(LanguageFileTest, EllipsisAndSharpSAreStoredAsLettersTheFontHas) {
    UseArchive({{EnglishFile, KeyLineFile({{1, u"Wait\u2026 and go\u2026"}, {2, u"Stra\u00DFe \u00DF\u2026\u00DF"}})}});

    EXPECT_TRUE(LoadLanguageFile(Root + EnglishFile));

    EXPECT_EQ(LanguageTexts[1], u"Wait... and go...");
    EXPECT_EQ(LanguageTexts[2], u"Strasse ss...ss");
}

TEST_F(LanguageFileTest, AFileWithoutLinesLoadsNothingButCountsAsFound) {
    LanguageTexts[1] = u"kept";
    UseArchive({{EnglishFile, Bytes{}}, {GermanFile, Bytes{0xFF, 0xFE}}});

    EXPECT_TRUE(LoadLanguageFile(Root + EnglishFile));
    EXPECT_TRUE(LoadLanguageFile(Root + GermanFile));
    EXPECT_FALSE(LoadLanguageFile(Root + "Languages\\WobbixPL.txt"));

    EXPECT_EQ(LanguageTexts[1], u"kept");
}

TEST_F(LanguageFileTest, NothingLoadsBeforeTheTableIsReady) {
    UseArchive({{EnglishFile, KeyLineFile({{1, u"One"}})}});
    FakeSettings settings;
    LanguageSettingsHook = &settings;
    bool menuSwitched = false;
    static bool* switched = nullptr;
    switched = &menuSwitched;
    SelectLanguageFromSettings = [] { *switched = true; };
    LanguageTableReady = false;

    EXPECT_FALSE(LoadLanguageFile(Root + EnglishFile));
    SetLanguage(u"english");

    EXPECT_EQ(LanguageTexts[1], u"");
    EXPECT_THAT(settings.Stored, ElementsAre(u"english"));
    EXPECT_EQ(settings.ListsBuilt, 0);
    EXPECT_FALSE(menuSwitched);
}

// ---------------------------------------------------------------------------------------------------------
// Switching the language

TEST_F(LanguageFileTest, SetLanguageLoadsTheFileOfTheNamedLanguageAndSwitchesTheMenu) {
    UseArchive({{EnglishFile, KeyLineFile({{1, u"One"}})}, {GermanFile, KeyLineFile({{1, u"Eins"}})}});
    static int menuSwitches = 0;
    menuSwitches = 0;
    SelectLanguageFromSettings = [] { ++menuSwitches; };

    SetLanguage(u"Deutsch");

    EXPECT_EQ(LanguageTexts[1], u"Eins");
    EXPECT_EQ(menuSwitches, 1);
}

struct FallbackCase {
    const char* Name;
    std::u16string Language;
    bool WithSettings;
    Lines Stored;
};

TEST_F(LanguageFileTest, ALanguageWithoutAFileLoadsEnglish) {
    const std::vector<FallbackCase> cases = {
        {"unsupported, no settings", u"russian", false, {}},
        {"unsupported letter is stored as english", u"russian", true, {u"russian", u"english"}},
        {"supported letter but no such language stays stored", u"espanol", true, {u"espanol"}},
        {"the language's file is missing", u"polski", true, {u"polski"}},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.Name);
        UseArchive({{EnglishFile, KeyLineFile({{1, u"One"}})}, {GermanFile, KeyLineFile({{1, u"Eins"}})}});
        LanguageTexts[1] = u"";
        FakeSettings settings;
        LanguageSettingsHook = c.WithSettings ? &settings : nullptr;

        SetLanguage(c.Language);

        EXPECT_EQ(LanguageTexts[1], u"One");
        EXPECT_EQ(settings.Stored, c.Stored);
    }
}

TEST_F(LanguageFileTest, WithoutAnEnglishFileTheTableKeepsItsTexts) {
    UseArchive({{GermanFile, KeyLineFile({{1, u"Eins"}})}});
    LanguageTexts[1] = u"before";

    SetLanguage(u"russian");
    EXPECT_EQ(LanguageTexts[1], u"before");

    MassFile = nullptr;
    SetLanguage(u"deutsch");
    EXPECT_EQ(LanguageTexts[1], u"before");
}

} // namespace
} // namespace wx
