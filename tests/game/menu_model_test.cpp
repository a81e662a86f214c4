// The menu as the file describes it and as the pages use it: what the reader makes of every field, of the
// language layers and of a file cut short or damaged; where buttons are hit and which of their layers show;
// page focus, the results page's delay and the tooltip's timing.

#include "game/menu.h"

#include "core/declars.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/setup.h"
#include "core/texts.h"
#include "datagen/archive_writer.h"
#include "datagen/menu_writer.h"
#include "level/level.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "platform/displays.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::MenuButtonRecord;
using datagen::MenuFile;
using datagen::MenuLayerRecord;
using datagen::MenuPageRecord;

// The reader runs without textures, settings, font or level unless a test gives them.
class MenuModelTest : public ::testing::Test {
protected:
    // The reader and the pages reach these objects through globals, so the fixture takes them away
    // here and hands them back in TearDown. A test that needs one sets it after this has run.
    void SetUp() override {
        SavedTexLib = TexLib;
        TexLib = nullptr;
        // The name has to be qualified: GoogleTest's Test class declares a member called Setup to
        // catch a misspelt SetUp, and inside the fixture the plain name would find that instead of
        // the global.
        SavedSetup = wx::Setup;
        wx::Setup = nullptr;
        SavedFont = WobFont;
        WobFont = nullptr;
        SavedMouse = GameMouse;
        GameMouse = TGameMouse{};
        // TearDown relies on this order: entries 3, 7 and 12 land at indexes 0, 1 and 2. The
        // sample menu refers to texts 3 and 12 and the tooltip test overwrites 7; a test that
        // writes another entry has to add it in both places.
        SavedTexts = {LanguageTexts[3], LanguageTexts[7], LanguageTexts[12]};
    }
    void TearDown() override {
        TexLib = SavedTexLib;
        wx::Setup = SavedSetup;
        WobFont = SavedFont;
        GameMouse = SavedMouse;
        LanguageTexts[3] = SavedTexts[0];
        LanguageTexts[7] = SavedTexts[1];
        LanguageTexts[12] = SavedTexts[2];
        // Set to null rather than to a saved value. The test that uses this global points it at a
        // local archive object, which is already destroyed when TearDown runs.
        MassFile = nullptr;
    }

    // Reads a menu from bytes in memory, with no archive on disk. The caller owns the menu, so a
    // test can still look at what a failed read left in it.
    static bool Load(TWizMenu& menu, const std::vector<uint8_t>& bytes) {
        TMassFileStream stream("Objects\\WX_Menu.mnu", bytes);
        return menu.LoadFromStream(stream);
    }

    // GoogleTest builds a new fixture object for each test, so these carry the outside state
    // across one test and are not shared between tests.
    TTexLib* SavedTexLib = nullptr;
    TSetup* SavedSetup = nullptr;
    TWobFont* SavedFont = nullptr;
    TGameMouse SavedMouse;
    std::vector<std::u16string> SavedTexts;
};

// Two language layers of two pages: the main menu with a button of every optional part and without, a
// slider and a list, and a results page whose buttons name no default.
MenuFile SampleMenu() {
    // Neighbouring fields get different values, such as 1.5 and 2 for the scale and 3 and 4 for
    // the position, so a reader that swaps or skips a field fails on a definite expectation.
    MenuLayerRecord normal;
    normal.Texture = "Menu\\none.png";
    normal.Scale = {1.5f, 2.0f};
    normal.Position = {3.0f, 4.0f};
    normal.Color = 0x80FF4020u;
    normal.Align = 3;
    normal.Caption = u"~12";
    normal.CaptionScale = 0.75f;
    normal.CaptionPos = {5.0f, 6.0f};
    normal.CaptionAlign = 4;
    normal.CaptionColor1 = 0xFF010203u;
    normal.CaptionColor2 = 0xFF040506u;
    normal.CaptionColor3 = 0xFF070809u;
    normal.NormalState = true;
    normal.WordWrap = true;
    normal.FocusColors = false;
    normal.Shadow = true;
    // Apart from one flag this layer keeps the record's defaults. The reading test counts on that
    // when it expects focus colours on and the normal state off.
    MenuLayerRecord focusedLook;
    focusedLook.AlwaysShown = true;

    MenuButtonRecord play;
    play.Name = "play";
    play.TargetPage = 5;
    play.Transition = 2;
    // This is the highest id the sample gives, so the ids the reader hands out start at 8. Raising
    // it, or giving another button a higher id, shifts the generated ids expected in the reading
    // test.
    play.Id = 7;
    play.Position = {10.0f, 20.0f};
    play.Selectable = true;
    // Given the wrong way round: the reader puts its edges in order.
    play.Left = 50.0f;
    play.Top = 10.0f;
    play.Right = -50.0f;
    play.Bottom = -10.0f;
    play.EscapeButton = true;
    play.HasNeighbours = true;
    play.NeighbourLeft = 1;
    play.NeighbourRight = 2;
    play.NeighbourUp = 3;
    play.NeighbourDown = 4;
    play.ParticlesOnTop = true;
    // Optional parts carry their own marker. A button without this one reads back a tab link of
    // -1, while one without neighbours reads back 0, so the two kinds of missing link are not told
    // by the same value.
    play.HasTabNext = true;
    play.TabNext = 9;
    play.AnchorRow = 1;
    play.Hint = u"~3";
    play.Layers = {normal, focusedLook};

    MenuButtonRecord label;
    label.Name = "label";
    label.Position = {-30.0f, 40.0f};
    label.HasRect = false;
    label.Layers = {MenuLayerRecord{}};

    // A slider is made of layers, not of a button flag: a track that fills with the value and a
    // knob that travels between two points. The track alone is enough for HasSlider, as the
    // geometry test shows.
    MenuLayerRecord track;
    track.ProgressFill = true;
    MenuLayerRecord knob;
    knob.SliderKnob = true;
    knob.HasKnobPath = true;
    knob.KnobStart = {-100.0f, 1.0f};
    knob.KnobEnd = {100.0f, 2.0f};
    MenuButtonRecord volume;
    volume.Name = "volume";
    volume.Selectable = true;
    volume.Layers = {track, knob};

    MenuButtonRecord choice;
    choice.Name = "choice";
    choice.Selectable = true;
    choice.DefaultFocus = true;
    choice.IsList = true;
    // Zero is written on purpose, to see the reader replace it by its own row count of 5.
    choice.VisibleRows = 0;
    choice.CyclicList = true;
    choice.AnchorRow = 2;

    // Stands after the default button so that the two focus rules give different answers: the
    // first default is index 3, the last button read is index 4. Without it both would name the
    // same button.
    MenuButtonRecord last;
    last.Name = "last";

    MenuPageRecord main;
    main.PageType = MenuPageMain;
    main.Background = "Menu\\none.png";
    main.Width = 800.0f;
    main.Height = 600.0f;
    main.Buttons = {play, label, volume, choice, last};

    MenuButtonRecord next;
    next.Name = "next";
    // Lower than 7 and placed after it in the file, so the reader has to find the highest id
    // rather than go on from the latest one read.
    next.Id = 3;
    MenuButtonRecord other;
    other.Name = "other";
    MenuPageRecord results;
    results.PageType = MenuPageResults;
    results.Buttons = {next, other};

    MenuFile file;
    file.LayerLetters = "ed";
    file.Layers = {{main, results}, {main, results}};
    // The sole difference between the two layers. It lets a test see from the caption which layer
    // is current.
    file.Layers[1][0].Buttons[0].Layers[0].Caption = u"Spielen";
    return file;
}

TEST_F(MenuModelTest, EveryFieldOfPagesButtonsAndLayersReadsBackAsWritten) {
    TWizMenu menu;
    // Checks whose failure would make later lines follow a null pointer or index past the end are
    // ASSERTs and stop the test; plain value checks are EXPECTs, so one run reports several wrong
    // fields.
    ASSERT_TRUE(Load(menu, datagen::MenuFileBytes(SampleMenu())));

    ASSERT_EQ(menu.Layers.size(), 2u);
    EXPECT_EQ(menu.LayerLetters, "ed");
    ASSERT_EQ(menu.Pages.size(), 2u);
    ASSERT_NE(menu.CurrentPage, nullptr);
    EXPECT_EQ(menu.CurrentPage->PageType, MenuPageMain);
    // Without settings the first layer is current, so Pages gives the pages of layer 0. The
    // caption checked below is "~12" and not the "Spielen" of layer 1.
    const TWizMenuList& main = *menu.Pages[0];
    EXPECT_EQ(main.Menu, &menu);
    EXPECT_EQ(main.BackgroundPath, "Menu\\none.png");
    EXPECT_EQ(main.Background, nullptr) << "no texture registry, no texture";
    EXPECT_EQ(main.Width, 800.0f);
    EXPECT_EQ(main.Height, 600.0f);
    ASSERT_EQ(main.ButtonCount(), 5);

    const TWizButton& play = *main.Buttons[0];
    EXPECT_EQ(play.Page, &main);
    EXPECT_EQ(play.Name, "play");
    EXPECT_EQ(play.TargetPage, 5);
    EXPECT_EQ(play.Transition, 2);
    EXPECT_EQ(play.Id, 7);
    EXPECT_EQ(play.Position.X, 10.0f);
    EXPECT_EQ(play.Position.Y, 20.0f);
    EXPECT_TRUE(play.Selectable);
    EXPECT_TRUE(play.Visible);
    // Written as left 50, top 10, right -50, bottom -10. The reader swaps each pair that stands
    // the wrong way round, which gives -50, -10, 50, 10 relative to the button's position.
    EXPECT_EQ(play.Rect.Left, -50.0f);
    EXPECT_EQ(play.Rect.Top, -10.0f);
    EXPECT_EQ(play.Rect.Right, 50.0f);
    EXPECT_EQ(play.Rect.Bottom, 10.0f);
    EXPECT_TRUE(play.EscapeButton);
    EXPECT_FALSE(play.DefaultFocus);
    EXPECT_EQ(play.NeighbourLeft, 1);
    EXPECT_EQ(play.NeighbourRight, 2);
    EXPECT_EQ(play.NeighbourUp, 3);
    EXPECT_EQ(play.NeighbourDown, 4);
    EXPECT_TRUE(play.ParticlesOnTop);
    EXPECT_EQ(play.TabNext, 9);
    EXPECT_EQ(play.AnchorRow, 1);
    EXPECT_EQ(play.Hint, u"~3");
    ASSERT_EQ(play.LayerCount(), 2);
    const TWizButtonLayer& normal = play.Layers[0];
    EXPECT_TRUE(normal.Visible);
    EXPECT_EQ(normal.TexturePath, "Menu\\none.png");
    EXPECT_EQ(normal.Texture, nullptr);
    EXPECT_EQ(normal.Scale.X, 1.5f);
    EXPECT_EQ(normal.Scale.Y, 2.0f);
    EXPECT_EQ(normal.Position.X, 3.0f);
    EXPECT_EQ(normal.Position.Y, 4.0f);
    EXPECT_EQ(normal.Color, 0x80FF4020u);
    EXPECT_EQ(normal.Align, 3);
    // The reference to a language text is kept as it stands in the file. Reading does not replace
    // it by the text.
    EXPECT_EQ(normal.Caption, u"~12");
    EXPECT_EQ(normal.CaptionScale, 0.75f);
    EXPECT_EQ(normal.CaptionPos.X, 5.0f);
    EXPECT_EQ(normal.CaptionPos.Y, 6.0f);
    EXPECT_EQ(normal.CaptionAlign, 4);
    EXPECT_EQ(normal.CaptionColor1, 0xFF010203u);
    EXPECT_EQ(normal.CaptionColor2, 0xFF040506u);
    EXPECT_EQ(normal.CaptionColor3, 0xFF070809u);
    EXPECT_TRUE(normal.NormalState);
    EXPECT_TRUE(normal.WordWrap);
    EXPECT_FALSE(normal.FocusColors);
    EXPECT_TRUE(normal.Shadow);
    EXPECT_FALSE(normal.AlwaysShown);
    EXPECT_TRUE(play.Layers[1].AlwaysShown);
    EXPECT_TRUE(play.Layers[1].FocusColors);
    EXPECT_FALSE(play.Layers[1].NormalState);

    // Without the rectangle's marker a button is the point of its position.
    const TWizButton& label = *main.Buttons[1];
    EXPECT_EQ(label.Rect.Left, 0.0f);
    EXPECT_EQ(label.Rect.Bottom, 0.0f);
    // The rectangle is added to the position and its edges count as inside, so an empty rectangle
    // at (-30, 40) is hit at exactly that point and missed one unit to the right.
    EXPECT_TRUE(label.HitTest(-30.0f, 40.0f));
    EXPECT_FALSE(label.HitTest(-29.0f, 40.0f));
    EXPECT_EQ(label.TabNext, -1) << "no tab link";
    EXPECT_EQ(label.NeighbourUp, 0);

    const TWizButton& volume = *main.Buttons[2];
    EXPECT_TRUE(volume.HasSlider());
    EXPECT_TRUE(volume.Layers[0].ProgressFill);
    EXPECT_TRUE(volume.Layers[1].SliderKnob);
    EXPECT_EQ(volume.Layers[1].KnobStart.X, -100.0f);
    EXPECT_EQ(volume.Layers[1].KnobStart.Y, 1.0f);
    EXPECT_EQ(volume.Layers[1].KnobEnd.X, 100.0f);
    EXPECT_EQ(volume.Layers[1].KnobEnd.Y, 2.0f);
    EXPECT_FALSE(play.HasSlider());

    const TWizButton& choice = *main.Buttons[3];
    EXPECT_TRUE(choice.IsList);
    EXPECT_TRUE(choice.CyclicList);
    EXPECT_EQ(choice.VisibleRows, 5) << "a file's 0 rows show five";
    EXPECT_EQ(choice.AnchorRow, 2);
    EXPECT_TRUE(choice.DefaultFocus);

    // A page focuses its first default button; without one the last button read keeps the focus.
    EXPECT_EQ(main.Focused, &choice);
    EXPECT_EQ(main.FocusedIndex, 3);
    // Neither button of the results page is a default, so the focus is where reading left it, on
    // the second and last one.
    EXPECT_EQ(menu.Pages[1]->Focused, menu.Pages[1]->Buttons[1].get());

    // Buttons without an id get one above every id of the file, in file order, layer by layer.
    const auto id = [&](size_t layer, size_t page, size_t button) {
        return menu.Layers[layer][page]->Buttons[button]->Id;
    };
    // The highest given id is 7. Layer 0 therefore hands out 8 to 11 on its first page and 12 to
    // the second button of the results page, whose first keeps its 3. Layer 1 goes on with 13 to
    // 16 and then 17, while its first button keeps 7. Given ids thus repeat between languages, and
    // generated ones do not.
    EXPECT_EQ(id(0, 0, 1), 8);
    EXPECT_EQ(id(0, 0, 2), 9);
    EXPECT_EQ(id(0, 0, 3), 10);
    EXPECT_EQ(id(0, 0, 4), 11);
    EXPECT_EQ(id(0, 1, 0), 3);
    EXPECT_EQ(id(0, 1, 1), 12);
    EXPECT_EQ(id(1, 0, 0), 7);
    EXPECT_EQ(id(1, 0, 1), 13);
    EXPECT_EQ(id(1, 1, 1), 17);

    // The other language shows the same screen.
    menu.SelectLayer(1);
    EXPECT_EQ(menu.LayerIndex, 1);
    ASSERT_NE(menu.CurrentPage, nullptr);
    EXPECT_EQ(menu.CurrentPage, menu.Layers[1][0].get());
    EXPECT_EQ(menu.CurrentPage->Buttons[0]->Layers[0].Caption, u"Spielen");
}

TEST_F(MenuModelTest, AnEmptyLetterStringReadsNineLayers) {
    MenuFile file = SampleMenu();
    file.LayerLetters.clear();
    // One layer is left in the description, yet nine layers with pages and buttons are expected
    // below, so the bytes for the other eight have to come from the writer.
    file.Layers.resize(1);
    TWizMenu menu;
    ASSERT_TRUE(Load(menu, datagen::MenuFileBytes(file))) << "nine layers of records and the end are read";
    EXPECT_EQ(menu.Layers.size(), 9u);
    // The reader fills in its own letters, in the same order by which the settings' language picks
    // a layer.
    EXPECT_EQ(menu.LayerLetters, "edcsrpafi");
    for (const auto& layer : menu.Layers) {
        ASSERT_EQ(layer.size(), 2u);
        EXPECT_EQ(layer[0]->ButtonCount(), 5);
        EXPECT_EQ(layer[1]->PageType, MenuPageResults);
    }
}

// The pages of a file cut short, and how they compare with those of the whole file: either no pages at all,
// or every layer with the first layer's page types, the first layer whole, and each other page whole or
// empty; a current page of the current layer; buttons that belong to their pages.
void ExpectConsistent(const TWizMenu& cut, const TWizMenu& whole, size_t length) {
    // The trace adds the length to failures reported from this function. An ASSERT here returns
    // from this function and not from the test, so the caller's loop goes on to the next length.
    SCOPED_TRACE("cut after " + std::to_string(length) + " bytes");
    // This is the outcome when the cut falls too early to keep a whole first layer: the layers,
    // the pages and the current page must be empty together, with no pointer left to a discarded
    // page.
    if (cut.Layers.empty()) {
        EXPECT_TRUE(cut.Pages.empty());
        EXPECT_EQ(cut.CurrentPage, nullptr);
        return;
    }
    ASSERT_EQ(cut.Layers.size(), whole.Layers.size());
    for (size_t l = 0; l < cut.Layers.size(); ++l) {
        ASSERT_EQ(cut.Layers[l].size(), whole.Layers[0].size());
        for (size_t p = 0; p < cut.Layers[l].size(); ++p) {
            const TWizMenuList& page = *cut.Layers[l][p];
            // Pages point back at their menu and buttons at their page. Both links must lead into
            // this menu, also for pages that stayed empty after the cut.
            EXPECT_EQ(page.Menu, &cut);
            EXPECT_EQ(page.PageType, whole.Layers[l][p]->PageType);
            const int32_t buttons = whole.Layers[l][p]->ButtonCount();
            if (l == 0) {
                EXPECT_EQ(page.ButtonCount(), buttons);
            } else {
                // A later page that was cut in the middle must not keep the buttons read so far.
                // Either its full count is there or none at all.
                EXPECT_TRUE(page.ButtonCount() == 0 || page.ButtonCount() == buttons) << page.ButtonCount();
            }
            for (const auto& button : page.Buttons) {
                EXPECT_EQ(button->Page, &page);
                // Ids are also handed out after a failed read. Zero means no id, and lookups by id
                // would not find such a button.
                EXPECT_NE(button->Id, 0);
            }
            // An empty page may have no focus. Otherwise the pointer and the index, which are kept
            // side by side, must name the same button.
            EXPECT_TRUE(page.Focused == nullptr || page.IndexOf(page.Focused) == page.FocusedIndex);
        }
    }
    ASSERT_NE(cut.CurrentPage, nullptr);
    EXPECT_EQ(cut.CurrentPage, cut.Layers[static_cast<size_t>(cut.LayerIndex)][0].get());
}

TEST_F(MenuModelTest, AFileCutShortAtAnyByteLeavesAConsistentMenu) {
    const std::vector<uint8_t> bytes = datagen::MenuFileBytes(SampleMenu());
    TWizMenu whole;
    ASSERT_TRUE(Load(whole, bytes));
    // Runs over each proper prefix, from no bytes to one byte short. The full length is left out
    // because it reads successfully, as the menu loaded above shows.
    for (size_t length = 0; length < bytes.size(); ++length) {
        TWizMenu cut;
        const bool read = Load(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        EXPECT_FALSE(read) << "cut after " << length << " bytes";
        ExpectConsistent(cut, whole, length);
        // Cut only in the end's reserved bytes, everything has been read.
        if (length >= bytes.size() - 32) {
            // The last page of the last layer is the last one stored, so finding its two buttons
            // shows that the reader got through the pages before the cut.
            EXPECT_EQ(cut.Layers[1][1]->ButtonCount(), 2);
        }
    }
}

TEST_F(MenuModelTest, ACountTheBytesLeftCannotHoldLeavesTheMenuWithoutPages) {
    // One layer "e" of one page with one button (no name, no optional part) of one layer: the page count
    // follows the letters and 28 reserved bytes, the button count the page's type, background, size and 16
    // reserved bytes, the layer count the button's first 40 bytes.
    MenuButtonRecord button;
    button.HasRect = false;
    button.Layers = {MenuLayerRecord{}};
    MenuPageRecord page;
    page.PageType = MenuPageMain;
    page.Buttons = {button};
    MenuFile file;
    file.LayerLetters = "e";
    file.Layers = {{page}};
    const std::vector<uint8_t> bytes = datagen::MenuFileBytes(file);
    // The positions come to 33, 69 and 113. For the first, 4 bytes hold the length of the letters,
    // 1 the single letter and 28 are reserved. A second letter, a background path or a button name
    // would shift the counts behind it, and the patches below would hit other fields.
    constexpr size_t PageCountAt = 4 + 1 + 28;
    constexpr size_t ButtonCountAt = PageCountAt + 4 + 4 + 4 + 8 + 16;
    constexpr size_t LayerCountAt = ButtonCountAt + 4 + 40;
    {
        // The undamaged bytes must load first. Otherwise the failures below could come from the
        // file itself and not from the patched count.
        TWizMenu menu;
        ASSERT_TRUE(Load(menu, bytes));
        ASSERT_EQ(menu.Pages.size(), 1u);
        ASSERT_EQ(menu.Pages[0]->ButtonCount(), 1);
        ASSERT_EQ(menu.Pages[0]->Buttons[0]->LayerCount(), 1);
    }
    struct Case {
        size_t At;
        int32_t Count;
    };
    // Each count is tried both far too large and negative. 0x40000000 is chosen for sums in 32
    // bits: multiplied by a record size that is a multiple of four it wraps round to 0, so a limit
    // checked by multiplying would let it through.
    for (const Case& c : {Case{PageCountAt, 0x7FFFFFFF}, Case{PageCountAt, -1}, Case{ButtonCountAt, 0x7FFFFFFF},
                          Case{ButtonCountAt, -5}, Case{LayerCountAt, 0x40000000}, Case{LayerCountAt, -1}}) {
        std::vector<uint8_t> damaged = bytes;
        // Copied bytewise because the positions are odd, such as 33, and writing through an
        // int32_t pointer there would be a misaligned access.
        std::memcpy(damaged.data() + c.At, &c.Count, sizeof(c.Count));
        TWizMenu menu;
        EXPECT_FALSE(Load(menu, damaged)) << "count " << c.Count << " at " << c.At;
        EXPECT_TRUE(menu.Layers.empty());
        EXPECT_TRUE(menu.Pages.empty());
        EXPECT_EQ(menu.CurrentPage, nullptr);
    }
}

TEST_F(MenuModelTest, TheMenuIsReadFromTheDataRootsMenuFileAndStaysEmptyWithoutOne) {
    // Declared before the archive object so that it is destroyed after it: locals go in reverse
    // order, and the files are closed with before their folder is removed.
    test::TempFolder folder{"menu-file"};
    ASSERT_FALSE(folder.Path().empty());
    datagen::ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("Objects\\WX_Menu.mnu", datagen::MenuFileBytes(SampleMenu())));
    ASSERT_TRUE(writer.WriteTo((folder.Path() / datagen::ArchiveFileName(1)).string()));
    TMassFile archives(folder.Path().string() + "/");
    // The menus below are given paths and not the archive object, so the global has to be in place
    // before the first of them loads.
    MassFile = &archives;

    TWizMenu menu;
    // Besides reading the pages, Create sets the starting values checked below: the view size, the
    // skill of a new player and -1 as the key of no picked player.
    menu.Create(archives.DataRoot());
    EXPECT_EQ(menu.Layers.size(), 2u);
    EXPECT_EQ(menu.CurrentPageType(), MenuPageMain);
    EXPECT_EQ(menu.ViewWidth, 1024);
    EXPECT_EQ(menu.FullHeight, 768);
    EXPECT_EQ(menu.NewPlayerSkill, 1);
    EXPECT_EQ(menu.PickerPlayerKey, -1);

    // A path below the data root finds the same file.
    TWizMenu relative;
    relative.LoadFromFile("Objects\\WX_Menu.mnu");
    EXPECT_EQ(relative.Layers.size(), 2u);

    // A file that is not there leaves an empty menu with no current page. Callers have to reckon
    // with that null pointer.
    TWizMenu missing;
    missing.LoadFromFile("Objects\\Other.mnu");
    EXPECT_TRUE(missing.Layers.empty());
    EXPECT_EQ(missing.CurrentPage, nullptr);
}

TEST_F(MenuModelTest, TheLanguageOfTheSettingsSelectsItsLayerAndALanguageTheFileLacksTheFirst) {
    test::TempFolder user{"menu-user"};
    ASSERT_FALSE(user.Path().empty());
    FakeDisplayEnumerator displays;
    TSetup setup(user.Path().string(), displays);
    // Points at a local object. TearDown puts the former pointer back once the test is over.
    wx::Setup = &setup;
    MenuFile file = SampleMenu();
    // The file's letters only count the layers: the layers stand in the order "edcsrpafi".
    file.LayerLetters = "xyz";
    // Three layers cover the first three letters of the order, e, d and c. The letter i stands at
    // index 8, past the end, so Italian falls back to layer 0 as an unknown language does.
    file.Layers.resize(3, file.Layers[0]);
    const std::vector<uint8_t> bytes = datagen::MenuFileBytes(file);
    struct Case {
        const char* Language;
        int32_t Layer;
    };
    for (const Case& c :
         {Case{"english", 0}, Case{"deutsch", 1}, Case{"czech", 2}, Case{"italian", 0}, Case{"klingon", 0}}) {
        // Has to be set before loading, since the layer is chosen while the menu is read.
        setup.Language = c.Language;
        TWizMenu menu;
        ASSERT_TRUE(Load(menu, bytes));
        EXPECT_EQ(menu.LayerIndex, c.Layer) << c.Language;
        ASSERT_NE(menu.CurrentPage, nullptr);
        EXPECT_EQ(menu.CurrentPage, menu.Layers[static_cast<size_t>(c.Layer)][0].get()) << c.Language;
    }
}

TEST(MenuAnchor, TheNineAnchorsGiveTheTopLeftCornerAndAnyOtherValueThePointItself) {
    struct Case {
        int32_t Align;
        float X, Y;
    };
    // A box of 40 x 20 anchored at (100, 50).
    for (const Case& c :
         {Case{0, 80, 40}, Case{1, 100, 50}, Case{2, 80, 50}, Case{3, 60, 50}, Case{4, 100, 40}, Case{5, 60, 40},
          Case{6, 100, 30}, Case{7, 80, 30}, Case{8, 60, 30}, Case{9, 100, 50}, Case{-1, 100, 50}}) {
        // Align 0 centres the box both ways: 100 - 40 / 2 = 80 and 50 - 20 / 2 = 40. Align 8 puts
        // its bottom right corner on the point: 100 - 40 = 60 and 50 - 20 = 30. Align 1 puts the
        // top left corner there, so it gives the same result as values outside 0 to 8.
        const TMyPoint corner = AnchorPoint(100.0f, 50.0f, 40.0f, 20.0f, c.Align);
        EXPECT_EQ(corner.X, c.X) << "align " << c.Align;
        EXPECT_EQ(corner.Y, c.Y) << "align " << c.Align;
    }
}

// A button at (100, 50) with the rectangle (-20, -10) .. (20, 10) and no layers, so rows are 30 high.
TWizButton ButtonAt(TWizMenuList* page) {
    // The page may be null, which is enough for pure geometry. The button is returned by value and
    // is not among the page's buttons; a test that needs it there assigns it over one made by
    // AddButton.
    TWizButton button(page);
    button.Position = {100.0f, 50.0f};
    button.Rect = {-20.0f, -10.0f, 20.0f, 10.0f};
    return button;
}

TEST(MenuButtonGeometry, AButtonIsHitInsideItsRectangleAndAnOpenListOverItsRows) {
    TWizButton button = ButtonAt(nullptr);
    EXPECT_EQ(button.RowHeight(), 30);
    EXPECT_EQ(button.Center().X, 100.0f);
    EXPECT_EQ(button.Center().Y, 50.0f);
    // The rectangle is relative to the position: 100 - 20 = 80 on the left and 50 + 10 = 60 at the
    // bottom.
    const TMyRect bounds = button.BoundsRect();
    EXPECT_EQ(bounds.Left, 80.0f);
    EXPECT_EQ(bounds.Bottom, 60.0f);
    struct Case {
        bool List, Open, Cyclic;
        int32_t Items;
        float X, Y;
        bool Hit;
    };
    // Four rows with the anchor on the second: one row above the rectangle, two below; a cyclic list's
    // arrows add one row at each end.
    for (const Case& c : {Case{false, false, false, 0, 80, 40, true}, Case{false, false, false, 0, 120, 60, true},
                          Case{false, false, false, 0, 121, 50, false}, Case{false, false, false, 0, 100, 61, false},
                          Case{true, false, false, 3, 100, 70, false}, Case{true, true, false, 3, 100, 10, true},
                          Case{true, true, false, 3, 100, 9, false}, Case{true, true, false, 3, 100, 120, true},
                          Case{true, true, false, 3, 100, 121, false}, Case{true, true, true, 3, 100, -20, true},
                          Case{true, true, true, 3, 100, 150, true}, Case{true, true, true, 3, 100, 151, false},
                          Case{true, true, true, 0, 100, 70, false}, Case{true, true, true, 0, 100, 60, true}}) {
        // The rectangle covers y 40 to 60 and stands for the anchor row. Open, the list adds one
        // row above and two below: 40 - 30 = 10 and 60 + 2 * 30 = 120. Cyclic arrows widen that to
        // -20 and 150. The four visible rows set the extent although there are three items, but
        // with no items at all the rectangle alone is hit, arrows or not. Edges count as inside.
        button.IsList = c.List;
        button.ListOpen = c.Open;
        button.CyclicList = c.Cyclic;
        button.ItemCount = c.Items;
        button.VisibleRows = 4;
        button.AnchorRow = 1;
        EXPECT_EQ(button.HitTest(c.X, c.Y), c.Hit) << "list " << c.List << " open " << c.Open << " cyclic " << c.Cyclic
                                                   << " items " << c.Items << " at " << c.X << ", " << c.Y;
    }
}

TEST(MenuButtonGeometry, WithoutATextureASliderTakesNoValueAndAButtonWithoutTrackIsFull) {
    TWizButton button = ButtonAt(nullptr);
    EXPECT_EQ(button.ValueAtX(100.0f), 100.0f);
    // A layer without a texture has no width. The track then gives no range to divide by, and the
    // value must come out as 0 rather than as a division by zero.
    button.Layers.resize(1);
    button.Layers[0].ProgressFill = true;
    EXPECT_TRUE(button.HasSlider());
    EXPECT_EQ(button.ValueAtX(100.0f), 0.0f) << "a track of no width";
    // Starts from 40 so that the 0 below can be told from a value that was not written.
    button.Value = 40.0f;
    button.SetValueFromX(150.0f);
    EXPECT_EQ(button.Value, 0.0f);
}

// A visible layer shows when it is marked as shown in both looks or when its normal state is the
// opposite of the button's focus. If the button cannot be selected, or its layers all have the
// same normal state, there are no two looks to choose between, and the visible layers show
// regardless of focus.
TEST(MenuButtonFocusRule, LayersShowByTheirNormalStateAgainstTheFocusUnlessTheButtonCannotTellTheLooksApart) {
    struct Case {
        const char* What;
        bool Selectable;
        bool Focused;
        std::vector<bool> Normal;
        std::vector<bool> Always;
        std::vector<bool> Shown;
    };
    const std::vector<Case> cases = {
        {"unfocused shows its normal look", true, false, {true, false}, {false, false}, {true, false}},
        {"focused shows its focused look", true, true, {true, false}, {false, false}, {false, true}},
        {"an always shown layer shows both ways", true, false, {true, false}, {false, true}, {true, true}},
        {"a button that cannot be chosen shows all", false, true, {true, false}, {false, false}, {true, true}},
        {"all normal layers show focused", true, true, {true, true}, {false, false}, {true, true}},
        {"no normal layer shows unfocused", true, false, {false, false}, {false, false}, {true, true}},
    };
    for (const Case& c : cases) {
        TWizMenuList page(nullptr);
        TWizButton* button = page.AddButton();
        // A second button is needed so that the focus can rest elsewhere. Buttons are held by
        // pointer, so the one added first stays where it is when the page grows.
        TWizButton* other = page.AddButton();
        button->Selectable = c.Selectable;
        button->Layers.resize(c.Normal.size());
        for (size_t i = 0; i < c.Normal.size(); ++i) {
            button->Layers[i].NormalState = c.Normal[i];
            button->Layers[i].AlwaysShown = c.Always[i];
        }
        // Written directly, without going through SelectButton, so the stored index stays at the
        // second button. IsFocused must therefore go by the pointer.
        page.Focused = c.Focused ? button : other;
        EXPECT_EQ(button->IsFocused(), c.Focused);
        for (size_t i = 0; i < c.Normal.size(); ++i) {
            EXPECT_EQ(button->LayerShown(static_cast<int32_t>(i)), c.Shown[i]) << c.What << ", layer " << i;
        }
        // Hiding wins even where the button shows its layers regardless of focus. An index past
        // the last layer gives false instead of reading beyond the end.
        button->Layers[0].Visible = false;
        EXPECT_FALSE(button->LayerShown(0)) << c.What << ": a hidden layer never shows";
        EXPECT_FALSE(button->LayerShown(5));
    }
}

TEST(MenuPage, FocusFallsBackToTheFirstButtonAndLinksOfNoneNameNoButton) {
    TWizMenuList page(nullptr);
    // On an empty page a failed search has no first button to fall back to, so the focus stays
    // null with index -1.
    EXPECT_FALSE(page.FocusButton("any"));
    EXPECT_EQ(page.Focused, nullptr);
    EXPECT_EQ(page.FocusedIndex, -1);
    for (const char* name : {"a", "b", "c"}) {
        page.AddButton()->Name = name;
    }
    EXPECT_EQ(page.Focused, page.Buttons[2].get()) << "each added button takes the focus";
    page.FocusDefault();
    EXPECT_EQ(page.FocusedIndex, 2) << "no default button: the focus stays";
    // The result tells whether the name was found, not whether the focus moved: a missing name
    // returns false and still moves the focus from index 2 to 0.
    EXPECT_FALSE(page.FocusButton("missing"));
    EXPECT_EQ(page.FocusedIndex, 0);
    EXPECT_TRUE(page.FocusButton("c"));
    EXPECT_EQ(page.Focused, page.Buttons[2].get());
    page.SelectButton(99);
    EXPECT_EQ(page.FocusedIndex, 2);
    // Moving the focus closes an open list with its selection taken back.
    TWizButton& list = *page.Buttons[0];
    list.IsList = true;
    list.SetItems({u"one", u"two", u"three"});
    // Opened while the first item is selected. The change to item 2 comes afterwards, so closing
    // brings the selection back to 0; done before opening, it would be the selection to return to.
    list.ToggleList();
    list.ItemIndex = 2;
    page.SelectButton(1);
    EXPECT_FALSE(list.ListOpen);
    EXPECT_EQ(list.ItemIndex, 0);
    // Moves the focus away from button 1 first. It already had the focus, so FocusDefault would
    // otherwise seem to work without doing anything.
    page.SelectButton(2);
    page.Buttons[1]->DefaultFocus = true;
    page.FocusDefault();
    EXPECT_EQ(page.FocusedIndex, 1);

    // The first button is given id 0 on purpose, so a lookup without a guard would find it when
    // asked for 0. The buttons without a tab link play the same part for the search for -1.
    page.Buttons[0]->Id = 0;
    page.Buttons[1]->Id = 5;
    page.Buttons[2]->TabNext = 5;
    EXPECT_EQ(page.ButtonById(5), page.Buttons[1].get());
    EXPECT_EQ(page.ButtonById(0), nullptr);
    EXPECT_EQ(page.ButtonByTabNext(5), page.Buttons[2].get());
    EXPECT_EQ(page.ButtonByTabNext(-1), nullptr) << "buttons without a tab link name none";
    EXPECT_EQ(page.IndexOf(page.Buttons[2].get()), 2);
    EXPECT_EQ(page.IndexOfButton("b"), 1);
    page.ShowButton("b", false);
    EXPECT_FALSE(page.Buttons[1]->Visible);
}

// A menu of one layer with pages of the types, built in memory.
void BuildMenu(TWizMenu& menu, const std::vector<int32_t>& types) {
    // Pages are added to the layer before SelectLayer, which makes them the menu's current set. No
    // page is current after this until GoToPage or SelectPage is called.
    menu.Clear();
    menu.Layers.resize(1);
    for (const int32_t type : types) {
        auto page = std::make_unique<TWizMenuList>(&menu);
        page->PageType = type;
        menu.Layers[0].push_back(std::move(page));
    }
    menu.SelectLayer(0);
}

TEST(MenuPages, TheResultsPageWaitsLongAfterAMatchAndBrieflyAfterTheReplayControls) {
    TWizMenu menu;
    BuildMenu(menu, {MenuPageMain, MenuPageReplay, MenuPageResults});
    TWizMenuList& results = *menu.Pages[2];
    // Adding buttons moves the focus to the newest one, so the default button is focused later
    // only because GoToPage does it.
    results.AddButton()->Name = "watch_replay";
    results.AddButton()->Name = "next";
    results.Buttons[0]->DefaultFocus = true;

    EXPECT_EQ(menu.CurrentPage, nullptr);
    menu.GoToPage(MenuPageMain);
    EXPECT_EQ(menu.CurrentPageType(), MenuPageMain);
    // With no page before it, the first page entered is recorded as its own predecessor.
    EXPECT_EQ(menu.PreviousPageType, MenuPageMain) << "no page before";

    menu.GoToPage(MenuPageResults);
    // The delay depends on the page being left: 200 when coming from the main page here, 20 when
    // coming from the replay page below.
    EXPECT_EQ(menu.ShowDelay, 200.0f);
    EXPECT_EQ(results.Focused, results.Buttons[0].get()) << "the default button is focused";

    // The delay and the focus are both moved off the expected values, so that 20 and the default
    // button afterwards must come from entering the page again.
    menu.ShowDelay = 0.0f;
    results.SelectButton(1);
    menu.GoToPage(MenuPageReplay);
    EXPECT_EQ(menu.PreviousPageType, MenuPageResults);
    menu.GoToPage(MenuPageResults);
    EXPECT_EQ(menu.PreviousPageType, MenuPageReplay);
    EXPECT_EQ(menu.ShowDelay, 20.0f);
    EXPECT_EQ(results.Focused, results.Buttons[0].get());

    // A page type the menu lacks leaves everything as it is.
    menu.GoToPage(42);
    EXPECT_EQ(menu.CurrentPageType(), MenuPageResults);
    EXPECT_EQ(menu.PreviousPageType, MenuPageReplay);
    EXPECT_EQ(menu.ShowDelay, 20.0f);

    // Indexes outside the pages are pulled to the nearest end: -3 gives 0 and 99 gives 2, the last
    // of three.
    menu.SelectPage(-3);
    EXPECT_EQ(menu.CurrentPageIndex, 0);
    menu.SelectPage(99);
    EXPECT_EQ(menu.CurrentPageIndex, 2);
}

TEST_F(MenuModelTest, TheMenuStaysHiddenOverTheTutorialAndPresentationsAndShowsWithItsInputLockElsewhere) {
    TWizMenu menu;
    BuildMenu(menu, {MenuPageMain});
    menu.GoToPage(MenuPageMain);
    // Constructing a level makes it the current one, which the next check makes sure of. Show
    // looks at that level, so changing its fields here is enough to steer it.
    TLevel level;
    ASSERT_EQ(CurrentLevel, &level);
    level.Key = "TUTORIAL";
    // Set to true first, to show that Show hides a visible menu in this case and does not merely
    // leave it alone.
    menu.Visible = true;
    menu.Show();
    EXPECT_FALSE(menu.Visible);
    // The key stays the same for the next two calls, so the presentation flag alone decides
    // between hidden and shown.
    level.Key = "KOS1_GRANON";
    level.Presentation = true;
    menu.Show();
    EXPECT_FALSE(menu.Visible);
    level.Presentation = false;
    menu.InputLock = 0;
    menu.Show();
    EXPECT_TRUE(menu.Visible);
    EXPECT_GT(menu.InputLock, 0);
    menu.Hide();
    EXPECT_FALSE(menu.Visible);
}

TEST_F(MenuModelTest, TheTooltipShowsAfterFiftyIdleStepsBesideTheFocusedButtonAndFadesInAndOut) {
    LanguageTexts[7] = u"Tip";
    TWizMenu menu;
    BuildMenu(menu, {MenuPageMain});
    menu.GoToPage(MenuPageMain);
    TWizMenuList& page = *menu.CurrentPage;
    TWizButton* button = page.AddButton();
    *button = ButtonAt(&page);
    button->Hint = u"~7";

    // The argument is a number of steps added to the idle count: 30 + 20 = 50, which is still one
    // short of showing the tooltip.
    page.UpdateHint(30);
    page.UpdateHint(20);
    EXPECT_EQ(page.HintIdle, 50);
    EXPECT_FALSE(page.HintShown) << "fifty steps are not yet more than fifty";
    EXPECT_EQ(page.HintAlpha, 0);
    page.UpdateHint(1);
    ASSERT_TRUE(page.HintShown);
    // The tooltip stands 12 to the right of and 18 below its anchor, here the button's position
    // (100, 50). Led by the mouse it uses the same offset from the pointer: (90, 45) gives (102,
    // 63).
    EXPECT_EQ(page.HintPos.X, 112.0f);
    EXPECT_EQ(page.HintPos.Y, 68.0f);
    EXPECT_EQ(page.HintTextShown, u"Tip");
    EXPECT_EQ(page.HintAlpha, 30);
    // The tooltip already has 30, and eight more steps would make 30 + 8 * 30 = 270, so the limit
    // of 255 is reached and tested as well.
    for (int32_t step = 0; step < 8; ++step) {
        page.UpdateHint(1);
    }
    EXPECT_EQ(page.HintAlpha, 255);

    // A key moves the focus: the tooltip fades by 30 a step.
    menu.NavDown = true;
    page.UpdateHint(1);
    menu.NavDown = false;
    // The tooltip counts as not shown at once, while its alpha runs down separately from 255 to
    // 225, so it can still be drawn while fading.
    EXPECT_FALSE(page.HintShown);
    EXPECT_EQ(page.HintIdle, 0);
    EXPECT_EQ(page.HintAlpha, 225);

    // Led by the mouse, the tooltip waits for the mouse over the focused button and shows beside it.
    GameMouse.Moved = true;
    menu.MousePos = {300.0f, 300.0f};
    page.UpdateHint(1);
    // Cleared so that the following updates count as idle time and not as further mouse movement.
    GameMouse.Moved = false;
    EXPECT_TRUE(page.HintByMouse);
    page.UpdateHint(60);
    EXPECT_FALSE(page.HintShown) << "the mouse is elsewhere";
    menu.MousePos = {90.0f, 45.0f};
    // One step is enough here: the 60 steps spent with the mouse at (300, 300) were counted too,
    // and just the place was missing. (90, 45) lies inside the button's area of 80 to 120 by 40 to
    // 60.
    page.UpdateHint(1);
    ASSERT_TRUE(page.HintShown);
    EXPECT_EQ(page.HintPos.X, 102.0f);
    EXPECT_EQ(page.HintPos.Y, 63.0f);

    page.ResetHint();
    EXPECT_FALSE(page.HintShown);
    EXPECT_EQ(page.HintIdle, 0);

    // Nothing shows for a button without a hint.
    button->Hint.clear();
    // Cleared by hand, so the 0 checked below means that no fading in began. A hundred steps are
    // well past the limit, which leaves the missing hint as the reason.
    page.HintAlpha = 0;
    page.UpdateHint(100);
    EXPECT_FALSE(page.HintShown);
    EXPECT_EQ(page.HintAlpha, 0);
}

} // namespace
} // namespace wx
