/*
 * Runs the wobbix-mkdata program as a child process on a temporary folder, then takes its archive
 * apart and compares the contents with what the datagen functions return inside the test process.
 * ReadFile loads Wobbix.msf, ArchiveContents splits it into a map from path to bytes, and
 * LanguageContents or TexLibNames decode single entries of that map. These readers return nothing
 * for malformed input, so the tests assert a value before using it. The fixture gives each test
 * its own root, so runs do not share output. The last three tests call the datagen functions
 * without running the program.
 */
#include "datagen/demo_boost_textures.h"
#include "datagen/demo_effect_textures.h"
#include "datagen/demo_faces.h"
#include "datagen/demo_hud_textures.h"
#include "datagen/demo_levels.h"
#include "datagen/demo_menu_textures.h"
#include "datagen/demo_texts.h"
#include "datagen/demo_textures.h"
#include "datagen/font_writer.h"
#include "datagen/language_writer.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace wx::datagen {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Runs wobbix-mkdata with the given arguments, its error output going to errorFile; the exit status, or -1.
int RunMkdata(const std::vector<std::string>& arguments, const fs::path& errorFile) {
    // The program's path goes first, as argument zero; the cases about wrong usage therefore count
    // only what follows it.
    std::vector<std::string> argv = {WOBBIX_MKDATA_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return test::RunProgram(argv, {}, errorFile);
}

// A file that cannot be opened gives an empty vector, not an error. ArchiveContents then rejects
// it as shorter than its header, so a missing archive shows up as a missing value in the tests.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads an archive's directory as the format lays it out and hands back every file by folder + name;
// nothing when a record or a file's bytes lie outside the archive.
std::optional<std::map<std::string, Bytes>> ArchiveContents(const Bytes& archive) {
    // The first 11 bytes are skipped without being checked; the directory starts right behind
    // them.
    size_t position = 11;
    bool inside = archive.size() >= position;
    // Reads four bytes, low byte first, and moves on. Once a read fails, the shared flag stays
    // false and later reads return 0 without touching the archive. The flag is tested before the
    // subtraction, which would wrap around if position were past the end.
    auto int32 = [&]() -> int32_t {
        if (!inside || archive.size() - position < 4) {
            inside = false;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i) {
            value |= static_cast<uint32_t>(archive[position + i]) << (8 * i);
        }
        position += 4;
        return static_cast<int32_t>(value);
    };
    auto text = [&]() -> std::string {
        const int32_t length = int32();
        // A negative length has to be ruled out before the cast, which would turn it into a huge
        // unsigned number.
        if (!inside || length < 0 || archive.size() - position < static_cast<size_t>(length)) {
            inside = false;
            return {};
        }
        position += static_cast<size_t>(length);
        // The position has already moved behind the text, so the start is found by going back by
        // its length.
        return std::string(archive.begin() + static_cast<std::ptrdiff_t>(position - static_cast<size_t>(length)),
                           archive.begin() + static_cast<std::ptrdiff_t>(position));
    };
    struct Record {
        std::string Path;
        int32_t Size;
        int32_t Offset;
    };
    std::vector<Record> records;
    const int32_t folders = int32();
    // Both loops also watch the flag, so a damaged count in the billions ends at the first read
    // past the end and does not run to its full number.
    for (int32_t d = 0; inside && d < folders; ++d) {
        const std::string folder = text();
        const int32_t files = int32();
        for (int32_t f = 0; inside && f < files; ++f) {
            const std::string name = text();
            const int32_t size = int32();
            const int32_t offset = int32();
            records.push_back({folder + name, size, offset});
        }
    }
    if (!inside) {
        return std::nullopt;
    }
    std::map<std::string, Bytes> contents;
    // Offsets in the records count from the end of the directory, not from the start of the
    // archive, which is why records are collected first and resolved only now.
    const size_t dataSize = archive.size() - position;
    for (const Record& record : records) {
        // The offset is compared first so that the subtraction cannot wrap, and no sum is formed
        // that might overflow. With 100 data bytes, offset 90 and size 20, only 10 bytes remain
        // and the archive is rejected.
        if (record.Size < 0 || record.Offset < 0 || static_cast<size_t>(record.Offset) > dataSize ||
            dataSize - static_cast<size_t>(record.Offset) < static_cast<size_t>(record.Size)) {
            return std::nullopt;
        }
        const auto begin = archive.begin() + static_cast<std::ptrdiff_t>(position + static_cast<size_t>(record.Offset));
        // If two records carry the same path, the later one replaces the earlier one in the map.
        contents[record.Path] = Bytes(begin, begin + record.Size);
    }
    return contents;
}

// Reads a key-line language file the way the format lays it out: a byte-order mark, then "~N" lines each
// followed by the text of entry N, every line ended by "\r\n". Nothing when the file breaks that layout
// or names an entry twice.
std::optional<std::map<int32_t, std::u16string>> LanguageContents(const Bytes& file) {
    // An odd size cannot be whole 16-bit units. A file with nothing but the byte-order mark passes
    // and gives an empty map.
    if (file.size() < 2 || file.size() % 2 != 0 || file[0] != 0xFF || file[1] != 0xFE) {
        return std::nullopt;
    }
    std::u16string units;
    for (size_t i = 2; i < file.size(); i += 2) {
        units.push_back(static_cast<char16_t>(file[i] | file[i + 1] << 8));
    }
    std::vector<std::u16string> lines;
    size_t start = 0;
    // Two line ends in a row produce an empty line, which is kept: "~0", line end, line end
    // becomes the key "~0" with an empty text. Dropping empty lines would shift the pairing of
    // keys and texts.
    for (size_t end = units.find(u"\r\n"); end != std::u16string::npos; end = units.find(u"\r\n", start)) {
        lines.push_back(units.substr(start, end - start));
        start = end + 2;
    }
    // The start equals the size only if the last line was ended too. An odd number of lines means
    // a key without its text.
    if (start != units.size() || lines.size() % 2 != 0) {
        return std::nullopt;
    }
    std::map<int32_t, std::u16string> entries;
    for (size_t i = 0; i < lines.size(); i += 2) {
        const std::u16string& key = lines[i];
        // A key is a tilde and one to four digits, so plain digit keys and comment lines in a
        // key's place are refused here.
        if (key.size() < 2 || key.size() > 5 || key[0] != u'~') {
            return std::nullopt;
        }
        int32_t number = 0;
        for (size_t d = 1; d < key.size(); ++d) {
            if (key[d] < u'0' || key[d] > u'9') {
                return std::nullopt;
            }
            // "~12" gives 1, then 1 * 10 + 2 = 12. Four digits reach 9999 at most, far from
            // overflow.
            number = number * 10 + (key[d] - u'0');
        }
        // Entries are compared by value, so "~7" and "~07" name the same entry and the second one
        // makes the file invalid.
        if (!entries.emplace(number, lines[i + 1]).second) {
            return std::nullopt;
        }
    }
    return entries;
}

// The text a language entry has when nobody wrote one for it, such as "T17" for 17. Letter and
// digits are ASCII, so widening each char gives the right UTF-16 unit.
std::u16string Placeholder(int32_t number) {
    const std::string text = "T" + std::to_string(number);
    return std::u16string(text.begin(), text.end());
}

// GoogleTest creates a new fixture object for each test, so each one works in a folder of its own
// and writes its archive there.
class Mkdata : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the program is never
        // started with an empty root.
        ASSERT_FALSE(Temp.Path().empty());
        Root = Temp.Path();
    }

    wx::test::TempFolder Temp{"wobbix-mkdata"};
    fs::path Root;
};

TEST_F(Mkdata, WritesTheBaseArchiveWithTheEnglishLanguageFileIntoANewFolder) {
    // Neither "new" nor "data" exists yet, so the program has to create both levels.
    const fs::path dataRoot = Root / "new" / "data";
    ASSERT_EQ(RunMkdata({dataRoot.string()}, Root / "errors"), 0);

    const std::optional<std::map<std::string, Bytes>> contents = ArchiveContents(ReadFile(dataRoot / "Wobbix.msf"));
    ASSERT_TRUE(contents.has_value());
    const auto language = contents->find("Languages\\WobbixEN.txt");
    ASSERT_NE(language, contents->end());
    // The expected bytes come from the same writer with its default options, so this checks that
    // the program packs that output unchanged; whether the layout itself is right is left to the
    // language writer's tests.
    const std::optional<Bytes> expected = KeyLineLanguageFile(EnglishTexts());
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(language->second, *expected);
}

TEST_F(Mkdata, FailsWithAMessageWhenItCannotWriteTheDataRoot) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program runs against it.
    std::ofstream(Root / "plain") << "not a folder";
    // A usage error has a status of its own.
    const std::vector<std::tuple<std::string, std::vector<std::string>, int>> cases = {
        {"no data root", {}, 2},
        {"two data roots", {(Root / "a").string(), (Root / "b").string()}, 2},
        {"data root is a file", {(Root / "plain").string()}, 1},
        {"data root below a file", {(Root / "plain" / "data").string()}, 1},
    };
    for (const auto& [name, arguments, status] : cases) {
        EXPECT_EQ(RunMkdata(arguments, Root / "errors"), status) << name;
        EXPECT_GT(fs::file_size(Root / "errors"), 0u) << name;
    }
    // Two roots are refused before anything is written, so not even the first of them may appear.
    EXPECT_FALSE(fs::exists(Root / "a"));
}

TEST_F(Mkdata, TheArchiveHoldsEveryLevelTheGameLoadsAndNoOther) {
    ASSERT_EQ(RunMkdata({Root.string()}, Root / "errors"), 0);
    const std::optional<std::map<std::string, Bytes>> contents = ArchiveContents(ReadFile(Root / "Wobbix.msf"));
    ASSERT_TRUE(contents.has_value());

    // The start-up's levels, the table's and the gate level the game reaches by its name.
    std::set<std::string> expected = {"Levels\\Logo.map", "Levels\\tutorial.map", "Levels\\Gates.map",
                                      "Levels\\Quests.map"};
    for (const BuiltInLevel& level : BuiltInLevels()) {
        expected.insert("Levels\\" + std::string(level.MapFile));
    }
    // Four fixed names and the 21 of the built-in table. A table entry that repeated one of the
    // fixed names would make the set smaller.
    ASSERT_EQ(expected.size(), 25u);
    std::set<std::string> levels;
    for (const auto& [path, bytes] : *contents) {
        if (path.starts_with("Levels\\")) {
            levels.insert(path);
            EXPECT_FALSE(bytes.empty()) << path;
        }
    }
    // Comparing whole sets catches a missing level as well as one that nobody expects.
    EXPECT_EQ(levels, expected);
}

TEST_F(Mkdata, TheEnglishLanguageFileHoldsEveryStartUpTextAndAPlaceholderForEveryOtherEntry) {
    ASSERT_EQ(RunMkdata({Root.string()}, Root / "errors"), 0);
    const std::optional<std::map<std::string, Bytes>> contents = ArchiveContents(ReadFile(Root / "Wobbix.msf"));
    ASSERT_TRUE(contents.has_value());
    const auto file = contents->find("Languages\\WobbixEN.txt");
    ASSERT_NE(file, contents->end());
    const std::optional<std::map<int32_t, std::u16string>> texts = LanguageContents(file->second);
    ASSERT_TRUE(texts.has_value());

    for (int32_t number = 0; number <= 2000; ++number) {
        EXPECT_TRUE(texts->contains(number)) << number;
    }
    // The loop found 0 to 2000, which are 2001 numbers, so an equal size rules out an entry
    // outside that range.
    EXPECT_EQ(texts->size(), 2001u);

    // Texts of our own: present, and not a placeholder.
    std::vector<int32_t> ownTexts = {841, 905, 1365, 1366, 1367, 1368, 1442, 1884, 1888};
    for (int32_t number = 1820; number <= 1828; ++number) {
        ownTexts.push_back(number);
    }
    for (int32_t number = 1840; number <= 1859; ++number) {
        ownTexts.push_back(number);
    }
    // The loading line and the tutorial's captions.
    ownTexts.push_back(0);
    for (int32_t number = 1777; number <= 1789; ++number) {
        ownTexts.push_back(number);
    }
    for (int32_t number : ownTexts) {
        const auto text = texts->find(number);
        ASSERT_NE(text, texts->end()) << number;
        EXPECT_FALSE(text->second.empty()) << number;
        EXPECT_NE(text->second, Placeholder(number)) << number;
    }

    // Entries 1819, 1829 and 1860 lie just outside the ranges with texts of their own and must
    // still be placeholders, which pins the ends of those ranges. Entry 2000 is the last of the
    // file.
    const std::vector<std::pair<int32_t, std::u16string>> exact = {
        {0, u"Loading..."}, {17, u"T17"},           {1819, u"T1819"},   {1829, u"T1829"},         {1860, u"T1860"},
        {2000, u"T2000"},   {1840, u"Chamber bee"}, {1850, u"Atomic"},  {1859, u"Surreal Dream"}, {1891, u"English"},
        {1892, u"Czech"},   {1893, u"Slovak"},      {1894, u"Italian"}, {1895, u"Spanish"},       {1896, u"French"},
        {1897, u"Deutsch"}, {1898, u"Polski"},      {1899, u"Russian"},
    };
    for (const auto& [number, text] : exact) {
        const auto found = texts->find(number);
        ASSERT_NE(found, texts->end()) << number;
        EXPECT_EQ(found->second, text) << number;
    }
    // Level names start at entry 1840, so level 10 is entry 1850. The loop stops before the
    // table's level 20, whose display name is empty.
    for (size_t level = 0; level < 20; ++level) {
        EXPECT_EQ(texts->at(1840 + static_cast<int32_t>(level)), BuiltInLevels()[level].DisplayName) << level;
    }
}

// The library file's names as the format lays them out: a UInt32 count, then per entry a UInt16 length, the
// name and 32 further bytes. Nothing when an entry runs past the end or bytes are left over.
std::optional<std::vector<std::string>> TexLibNames(const Bytes& file) {
    // The count needs four bytes before it can be read.
    if (file.size() < 4) {
        return std::nullopt;
    }
    // The top byte is widened to unsigned before the shift, because shifted by 24 as an int it
    // could reach the sign bit.
    const uint32_t count = file[0] | file[1] << 8 | file[2] << 16 | static_cast<uint32_t>(file[3]) << 24;
    std::vector<std::string> names;
    size_t position = 4;
    for (uint32_t k = 0; k < count; ++k) {
        // The position never passes the end, since each step below is checked first, so the
        // subtraction cannot wrap. A count that is too large ends here.
        if (file.size() - position < 2) {
            return std::nullopt;
        }
        const size_t length = file[position] | file[position + 1] << 8;
        position += 2;
        if (file.size() - position < length + 32) {
            return std::nullopt;
        }
        names.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(position),
                           file.begin() + static_cast<std::ptrdiff_t>(position + length));
        // A name of 5 characters takes 2 + 5 + 32 = 39 bytes in all. The 32 bytes after the name
        // are stepped over without being looked at.
        position += length + 32;
    }
    if (position != file.size()) {
        return std::nullopt;
    }
    return names;
}

// The menu's pictures that the fixed slot tables do not name already: the library lists them last.
size_t MenuPicturesOfTheirOwn() {
    // A menu picture that is also a fixed slot texture has one place in the library. Adding the
    // full number of menu pictures to the totals would count it twice.
    const std::vector<std::string> fixed = DemoTextureNames();
    size_t count = 0;
    for (const std::string& name : DemoMenuPictureNames()) {
        count += std::find(fixed.begin(), fixed.end(), name) == fixed.end() ? 1 : 0;
    }
    return count;
}

// Subtracting 1 and masking clears the lowest set bit: 32 & 31 is 0, while 48 & 47 leaves 32. Zero
// would pass the mask and is excluded first.
bool IsPowerOfTwo(uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

TEST_F(Mkdata, TheTextureLibraryListsTheFixedSlotTexturesAndEachIsAPowerOfTwoPictureWithAlpha) {
    ASSERT_EQ(RunMkdata({Root.string()}, Root / "errors"), 0);
    const std::optional<std::map<std::string, Bytes>> contents = ArchiveContents(ReadFile(Root / "Wobbix.msf"));
    ASSERT_TRUE(contents.has_value());
    const auto library = contents->find("Textures\\Wobbix.TexLib");
    ASSERT_NE(library, contents->end());
    const std::optional<std::vector<std::string>> names = TexLibNames(library->second);
    ASSERT_TRUE(names.has_value());

    const std::set<std::string> listed(names->begin(), names->end());
    // The set drops repeats, so its size matches the list only if no name occurs twice.
    EXPECT_EQ(listed.size(), names->size()) << "a texture listed twice";
    // A sample of every table: skins and their grey copies, setup icons, menu parts, level and key textures.
    for (const char* name :
         {"Wobbixs\\TourWobbixs\\wz_0_0.png", "Wobbixs\\TourWobbixs\\wz_8_6.png",
          "Wobbixs\\TourWobbixs desatured\\wz_4_3.png", "Wobbixs\\TourWobbixs\\wz_ico_8_0.png",
          "TourMenu\\WobColor_0.png", "TourMenu\\AI_Skill_4.png", "TourMenu\\AI_Human.png",
          "TourMenu\\gametype-capture-onRollOver.png", "TourMenu\\game_setup-levelpreview_GameModeIcon3.png",
          "TourMenu\\UI_Panel_part_9b.png", "TourMenu\\semafor-infinitywheel12.png", "Boosts\\Domky\\domek9.png",
          "TourMenu\\hint_flag.jpg", "Levels\\water.png", "Menu\\BoostBar2.png", "TourMenu\\window-small.png",
          "TourMenu\\ControllerKeys GFX\\keyUniWide.png"}) {
        EXPECT_TRUE(listed.contains(name)) << name;
    }
    // 63 skins, 63 grey copies, 18 setup colours and icons, 14 further setup textures, 119 interface textures,
    // then the named sky and fog textures, the boosts' faces, the particles' pictures, the face frames, the
    // on-screen display's own pictures and the stand-ins of the solid objects.
    const std::vector<std::string> sky = DemoSkyTextureNames();
    // The five numbers above make 63 + 63 + 18 + 14 + 119 = 277. The other groups are counted by
    // their own lists, so this sum follows when one of them grows, but the 277 must be changed by
    // hand.
    EXPECT_EQ(names->size(), 277u + sky.size() + DemoBoostTextureNames().size() + DemoEffectTextureNames().size() +
                                 DemoFaceFrameNames().size() + DemoHudTextureNames().size() +
                                 DemoStandInTextureNames().size() + MenuPicturesOfTheirOwn());

    for (const std::string& name : *names) {
        // The sky's sheets and discs are larger pictures, and so are the display's panels, lights and the chat
        // window.
        const bool skyTexture = std::find(sky.begin(), sky.end(), name) != sky.end();
        const bool hudTexture = DrawHudTexture(name).has_value() || DrawMenuTexture(name).has_value();
        // The sky is asked first, so a sky texture is held to 256 even if one of the two drawing
        // functions knows its name as well. Names in neither group may be 32 at most.
        const uint32_t largest = skyTexture ? 256 : hudTexture ? 1024 : 32;
        const auto file = contents->find("Textures\\" + name);
        ASSERT_NE(file, contents->end()) << name;
        const Bytes& bytes = file->second;
        // JPEG has no alpha channel and another header, so its start marker is checked and the PNG
        // checks are skipped.
        if (name.ends_with(".jpg")) {
            ASSERT_GE(bytes.size(), 2u) << name;
            EXPECT_EQ(bytes[0], 0xFF) << name;
            EXPECT_EQ(bytes[1], 0xD8) << name;
            continue;
        }
        // The PNG signature, then the header chunk: width, height, bit depth and colour type 6 (with alpha).
        ASSERT_GE(bytes.size(), 26u) << name;
        EXPECT_EQ(bytes[1], 'P') << name;
        // The signature takes 8 bytes and the chunk's length and type another 8, so the width
        // starts at 16 and the height at 20. PNG stores the high byte first: 0, 0, 1, 0 is 256.
        const uint32_t width = static_cast<uint32_t>(bytes[16]) << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19];
        const uint32_t height = static_cast<uint32_t>(bytes[20]) << 24 | bytes[21] << 16 | bytes[22] << 8 | bytes[23];
        EXPECT_TRUE(IsPowerOfTwo(width) && width <= largest) << name << " " << width;
        EXPECT_TRUE(IsPowerOfTwo(height) && height <= largest) << name << " " << height;
        EXPECT_EQ(bytes[25], 6) << name;
    }
}

// The sky and fog textures follow the fixed slot textures in the library, the boosts' faces and the particles' pictures
// follow them, so the indexes the demo levels may give them are their places there, and their pictures are in the
// archive as drawn.
TEST_F(Mkdata, TheSkyTexturesFollowTheFixedSlotTexturesInTheLibraryAndAreInTheArchive) {
    ASSERT_EQ(RunMkdata({Root.string()}, Root / "errors"), 0);
    const std::optional<std::map<std::string, Bytes>> contents = ArchiveContents(ReadFile(Root / "Wobbix.msf"));
    ASSERT_TRUE(contents.has_value());
    const auto library = contents->find("Textures\\Wobbix.TexLib");
    ASSERT_NE(library, contents->end());
    const std::optional<std::vector<std::string>> names = TexLibNames(library->second);
    ASSERT_TRUE(names.has_value());

    const std::vector<std::string> sky = DemoSkyTextureNames();
    ASSERT_EQ(sky.size(), 7u);
    // The number of fixed textures is also the library index of the first sky texture. Each later
    // group starts at the sum of the groups before it, so a texture added to an earlier group
    // moves the later ones.
    const size_t fixed = DemoTextureNames().size();
    const std::vector<std::string> boosts = DemoBoostTextureNames();
    const std::vector<std::string> effects = DemoEffectTextureNames();
    const std::vector<std::string> faces = DemoFaceFrameNames();
    ASSERT_EQ(names->size(), fixed + sky.size() + boosts.size() + effects.size() + faces.size() +
                                 DemoHudTextureNames().size() + DemoStandInTextureNames().size() +
                                 MenuPicturesOfTheirOwn());
    // The characters' face frames last, after the particles' pictures, each under the name the game asks for.
    for (size_t k = 0; k < faces.size(); ++k) {
        const size_t index = fixed + sky.size() + boosts.size() + effects.size() + k;
        EXPECT_EQ((*names)[index], faces[k]);
        // Levels refer to textures by number, so the index the function gives must match the
        // name's place in the file the program really wrote.
        EXPECT_EQ(DemoTextureIndex(faces[k]), static_cast<int32_t>(index)) << faces[k];
        EXPECT_NE(contents->find("Textures\\" + faces[k]), contents->end()) << faces[k];
    }
    for (size_t k = 0; k < effects.size(); ++k) {
        const size_t index = fixed + sky.size() + boosts.size() + k;
        EXPECT_EQ((*names)[index], effects[k]);
        EXPECT_EQ(DemoTextureIndex(effects[k]), static_cast<int32_t>(index)) << effects[k];
        const auto file = contents->find("Textures\\" + effects[k]);
        ASSERT_NE(file, contents->end()) << effects[k];
    }
    for (const char* name : {"Effects\\RainDrop.png", "Effects\\kvapka7.png", "Effects\\hvezda_4.png"}) {
        EXPECT_NE(std::find(effects.begin(), effects.end(), name), effects.end()) << name;
    }
    for (size_t k = 0; k < boosts.size(); ++k) {
        const size_t index = fixed + sky.size() + k;
        EXPECT_EQ((*names)[index], boosts[k]);
        EXPECT_EQ(DemoTextureIndex(boosts[k]), static_cast<int32_t>(index)) << boosts[k];
        const auto file = contents->find("Textures\\" + boosts[k]);
        ASSERT_NE(file, contents->end()) << boosts[k];
        // The picture is drawn again here and compared byte by byte with the one in the archive,
        // which works because the same name gives the same picture.
        EXPECT_EQ(file->second, DemoTexturePicture(boosts[k])) << boosts[k];
    }
    // The flag bases, which the game picks by a team's colour index, differ from each other.
    std::set<Bytes> bases;
    for (int32_t colour = 0; colour < FlagBaseTextureCount; ++colour) {
        const auto file = contents->find("Textures\\" + FlagBaseTexture(colour));
        ASSERT_NE(file, contents->end()) << colour;
        bases.insert(file->second);
    }
    // Equal pictures fall together in the set, so two colours sharing a base would make it smaller
    // than the number of colours.
    EXPECT_EQ(bases.size(), static_cast<size_t>(FlagBaseTextureCount));
    for (size_t k = 0; k < sky.size(); ++k) {
        EXPECT_EQ((*names)[fixed + k], sky[k]);
        EXPECT_TRUE(sky[k].starts_with("Sky\\")) << sky[k];
        EXPECT_EQ(DemoTextureIndex(sky[k]), static_cast<int32_t>(fixed + k)) << sky[k];
        const auto file = contents->find("Textures\\" + sky[k]);
        ASSERT_NE(file, contents->end()) << sky[k];
        EXPECT_EQ(file->second, DemoTexturePicture(sky[k])) << sky[k];
    }
    // Index 0 is a valid texture, so an unknown name is reported as -1 and not as 0.
    EXPECT_EQ(DemoTextureIndex((*names)[0]), 0);
    EXPECT_EQ(DemoTextureIndex("Sky\\none.png"), -1);
    // Every name the sky set hands out is one of the listed ones.
    const DemoSkyTextureSet& set = DemoSkyTextures();
    // Holds pointers so that the strings of the set are not copied into the list.
    for (const std::string* name : {&set.Clouds, &set.Haze, &set.Star, &set.Sun, &set.Moon, &set.Glow, &set.Fog}) {
        EXPECT_NE(std::find(sky.begin(), sky.end(), *name), sky.end()) << *name;
    }
}

TEST_F(Mkdata, TheArchiveHoldsAGlyphPictureForEveryFontGlyph) {
    ASSERT_EQ(RunMkdata({Root.string()}, Root / "errors"), 0);
    const std::optional<std::map<std::string, Bytes>> contents = ArchiveContents(ReadFile(Root / "Wobbix.msf"));
    ASSERT_TRUE(contents.has_value());
    std::set<Bytes> distinct;
    // Glyphs count from 0 to 251 here, while the file names checked below run from 001 to 252.
    for (int32_t glyph = 0; glyph < 252; ++glyph) {
        const auto file = contents->find(GlyphFileName(glyph));
        ASSERT_NE(file, contents->end()) << glyph;
        ASSERT_GE(file->second.size(), 26u) << glyph;
        EXPECT_EQ(file->second[25], 6) << glyph;
        distinct.insert(file->second);
    }
    // These names are written out, not taken from GlyphFileName, so a numbering that the program
    // and that function both got wrong would still be noticed.
    EXPECT_TRUE(contents->contains("Textures\\Font\\fnt001.png"));
    EXPECT_TRUE(contents->contains("Textures\\Font\\fnt252.png"));
    EXPECT_FALSE(contents->contains("Textures\\Font\\fnt253.png"));
    // Whole files are compared, so one picture used for two glyphs brings the number below 252.
    EXPECT_EQ(distinct.size(), 252u) << "glyphs that look the same";
}

TEST_F(Mkdata, TheArchiveHoldsAPreviewPictureOfEveryBuiltInLevel) {
    ASSERT_EQ(RunMkdata({Root.string()}, Root / "errors"), 0);
    const std::optional<std::map<std::string, Bytes>> contents = ArchiveContents(ReadFile(Root / "Wobbix.msf"));
    ASSERT_TRUE(contents.has_value());
    const std::span<const BuiltInLevel> levels = BuiltInLevels();
    std::set<Bytes> distinct;
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto file = contents->find("Textures\\" + std::string(levels[i].Preview));
        ASSERT_NE(file, contents->end()) << levels[i].Preview;
        // The preview is drawn by the level's index but stored under the name in its table row, so
        // this also catches previews assigned to the wrong level.
        EXPECT_EQ(file->second, DemoLevelPreview(i)) << levels[i].Preview;
        // A JPEG: the start-of-image marker.
        ASSERT_GE(file->second.size(), 2u);
        EXPECT_EQ(file->second[0], 0xFF);
        EXPECT_EQ(file->second[1], 0xD8);
        distinct.insert(file->second);
    }
    EXPECT_EQ(distinct.size(), levels.size()) << "previews that look the same";
    // The first index past the table gives an empty result, so a caller can tell that there is no
    // such preview.
    EXPECT_TRUE(DemoLevelPreview(levels.size()).empty());
}

TEST(DemoTextures, PicturesAreTheSameForTheSameName) {
    for (const std::string& name : {std::string("Levels\\water.png"), std::string("TourMenu\\hint_race.jpg")}) {
        // Draws the picture twice in one process. One name is a PNG and the other a JPEG, so both
        // ways of encoding are covered.
        EXPECT_EQ(DemoTexturePicture(name), DemoTexturePicture(name)) << name;
        EXPECT_FALSE(DemoTexturePicture(name).empty()) << name;
    }
}

TEST(DemoTexts, HoldEveryEntryOnceInAscendingOrderWithAText) {
    const std::vector<LanguageEntry> entries = EnglishTexts();
    ASSERT_EQ(entries.size(), 2001u);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Number and position being equal proves three things at once: ascending order, no
        // repeated entry and no gap between 0 and 2000.
        EXPECT_EQ(entries[i].Number, static_cast<int32_t>(i));
        EXPECT_FALSE(entries[i].Text.empty()) << i;
    }
}

TEST(DemoLevels, KeepTheLevelNumbersOfTheBuiltInTable) {
    const std::span<const BuiltInLevel> levels = BuiltInLevels();
    ASSERT_EQ(levels.size(), 21u);
    // The position in the table is the level's number, so reordering rows would change which level
    // a number means. The samples are spread from the first row to the last, which has a map and a
    // preview but no display name.
    const std::vector<std::tuple<size_t, std::string_view, std::u16string_view, std::string_view>> cases = {
        {0, "MED1_BacBac.map", u"Chamber bee", "LevelPreviews\\MED1.jpg"},
        {5, "TUK1_TukTuk.map", u"Blower", "LevelPreviews\\TUK1.jpg"},
        {10, "KOS1_Granon.map", u"Atomic", "LevelPreviews\\KOS1.jpg"},
        {19, "SUR5_Surreal Dream.map", u"Surreal Dream", "LevelPreviews\\SUR5.jpg"},
        {20, "Congratulations.map", u"", "LevelPreviews\\Congratulations.jpg"},
    };
    for (const auto& [index, mapFile, displayName, preview] : cases) {
        EXPECT_EQ(levels[index].MapFile, mapFile) << index;
        EXPECT_EQ(levels[index].DisplayName, displayName) << index;
        EXPECT_EQ(levels[index].Preview, preview) << index;
    }
    std::set<std::string_view> files;
    for (const BuiltInLevel& level : levels) {
        // Two levels with the same map file would share one path in the archive, so the second
        // insertion has to succeed for each row.
        EXPECT_TRUE(files.insert(level.MapFile).second) << level.MapFile;
    }
}

} // namespace
} // namespace wx::datagen
