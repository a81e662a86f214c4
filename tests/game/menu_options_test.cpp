// The options pages as a player uses them: the sound sliders and switches, the graphics and screen page with
// its resolution and language lists, the controls page with its device lists and the key capture, and the
// restoring of the default controls. The pages are built in code with the buttons the menu file names, and
// driven through the menu's own step and button presses, on real settings, a real level and the sound
// manager over the offline mixer.

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/options_form.h"
#include "core/setup.h"
#include "core/texts.h"
#include "datagen/archive_writer.h"
#include "datagen/demo_menu.h"
#include "datagen/language_writer.h"
#include "datagen/ogg_writer.h"
#include "datagen/sample_lib_writer.h"
#include "game/menu.h"
#include "level/level.h"
#include "media/music.h"
#include "media/sounds.h"
#include "platform/audio.h"
#include "platform/displays.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace wx {
namespace {

// The menu finds pages by these numbers, and the generated demo menu at the end of the tests uses
// the same ones, so they can't be renumbered here alone.
constexpr int32_t Hub = 20;
constexpr int32_t Sound = 21;
constexpr int32_t Graphics = 22;
constexpr int32_t Controls = 23;
constexpr int32_t Capture = 24;
constexpr int32_t RestoreDefaults = 50;
// Pages the options return to.
constexpr std::initializer_list<int32_t> OtherPages{1, 4, 5, 9, 10, 55};

// Letter keys have the code of their capital letter, so 75 is K, and the demo menu test expects
// the caption "K" for it.
constexpr int32_t KeyK = 75;
constexpr int32_t EscapeKey = 27;

// Widens byte by byte, which is right for ASCII only; a character of several UTF-8 bytes would
// fall apart into several units.
std::u16string U(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// Each language entry reads as "T" and its number, so that a caption tells which entry it shows.
std::u16string T(int32_t entry) {
    return U("T" + std::to_string(entry));
}

// The index isn't checked, so the entry has to lie within the playlist. The path serves both as a
// name in the archive and as the value MusicPlaying is compared with.
std::string Track(int32_t entry) {
    return MusicPlaylist()[static_cast<size_t>(entry)].Path;
}

// The third member is the same for all modes, so test modes differ in size and refresh rate alone.
DisplayMode Mode(int32_t width, int32_t height, int32_t hz) {
    return DisplayMode{width, height, 32, hz};
}

// Builds a menu whose pages exist only in memory and connects it to the program's global pointers.
// Those pointers refer to members of this fixture or to locals of a test, so TearDown has to clear
// them before the next test starts. Tests that need sound or languages write a small archive into
// the temporary folder first.
class MenuOptionsTest : public testing::Test {
protected:
    void SetUp() override {
        // Without a temporary folder the settings would have nowhere to be stored, so the setup
        // stops here.
        ASSERT_FALSE(Folder.Path().empty());
        UserFolder = (Folder.Path() / "user").string();
        std::filesystem::create_directories(UserFolder);
        // The language texts are global, so they are kept here and put back in TearDown for the
        // tests that run afterwards.
        SavedTexts = LanguageTexts;
        for (int32_t i = 0; i < LanguageTextCount; ++i) {
            LanguageTexts[static_cast<size_t>(i)] = T(i);
        }
        // The monitor has to be described before the settings are made, because they are given the
        // display list. Later changes reach them through EnumDisplayModes.
        Monitor({Mode(1920, 1080, 60), Mode(1280, 720, 60), Mode(800, 600, 75)});
        Settings = std::make_unique<TSetup>(UserFolder, Displays);
        wx::Setup = Settings.get();
        // Set before the pages are built, since BuildPages gives this menu to the pages when no
        // other is passed.
        WizMenu = &Menu;
        MainLoopCommand = 0;
        BuildPages(Menu.Layers.emplace_back());
        Menu.Pages.clear();
        // The layer owns the pages and the menu's page list holds plain pointers to them, so the
        // first layer has to stay in place as long as the list is used.
        for (auto& page : Menu.Layers[0]) {
            Menu.Pages.push_back(page.get());
        }
        Menu.Visible = true;
        Menu.GoToPage(1);
    }

    void TearDown() override {
        MainLoopCommand = 0;
        WizMenu = nullptr;
        // A level is a local of the test that made it and is gone by now, so the pointer mustn't
        // stay.
        CurrentLevel = nullptr;
        // Taken down in the reverse order of StartSound: the sound manager goes first, then the
        // archives that were opened before it.
        SoundMan = nullptr;
        Sounds.reset();
        MassFile = nullptr;
        Archives.reset();
        // The music state, the language hooks and the table flag are global as well. Left as they
        // are, they would decide which track or text the next test gets.
        MusicState = TMusicState{};
        LanguageSettingsHook = nullptr;
        SetLanguageHook = nullptr;
        LanguageTextHook = nullptr;
        SelectLanguageFromSettings = nullptr;
        LanguageTableReady = false;
        wx::Setup = nullptr;
        LanguageTexts = SavedTexts;
        ClearKeyStates();
    }

    // Describes a single monitor whose current mode stays at 1920 by 1080 whatever modes are
    // offered. An empty list therefore means a monitor without modes, not a missing monitor; for
    // that the display list itself has to be emptied.
    void Monitor(std::vector<DisplayMode> modes) {
        Displays.Displays = {
            FakeDisplayEnumerator::Display{{0, 0, 1920, 1080}, Mode(1920, 1080, 60), modes, "one", true}};
    }

    // The pages of one layer with the buttons the options pages name.
    static void BuildPages(std::vector<std::unique_ptr<TWizMenuList>>& pages, TWizMenu* menu = nullptr) {
        // The returned pointer stays valid while further pages are added, because the vector moves
        // the owning pointers and not the pages themselves.
        const auto add = [&](int32_t type, std::initializer_list<const char*> names) {
            auto& page = pages.emplace_back(std::make_unique<TWizMenuList>(menu != nullptr ? menu : WizMenu));
            page->PageType = type;
            for (const char* name : names) {
                TWizButton* button = page->AddButton();
                button->Name = name;
                button->Selectable = true;
                // The hints button needs three layers because the controls test reads layers 1 and
                // 2; one layer is enough for the captions read elsewhere.
                button->Layers.resize(std::string(name) == "show_ctrl_hints" ? 3 : 1);
            }
            return page.get();
        };
        for (const int32_t type : OtherPages) {
            add(type, {"back"});
        }
        add(Hub, {"back"});
        TWizMenuList* sound = add(Sound, {"master_bar", "music_bar", "narrator", "soundtrack"});
        for (const char* slider : {"master_bar", "music_bar"}) {
            // A slider's track: a fill bar 100 units wide.
            TWizButtonLayer& track = sound->FindButton(slider)->Layers[0];
            track.ProgressFill = true;
        }
        add(Graphics, {"details", "priority", "background", "screen", "scr_correction", "scr_mode", "scr_mode_go",
                       "scr_resolution", "scr_resolution_", "scr_split", "language"});
        TWizMenuList* controls = add(
            Controls, {"next",         "back",          "human",         "device",    "control_type", "mousectrl",
                       "left1",        "right1",        "up1",           "down1",     "brake1",       "jump1",
                       "info1",        "menu1",         "mousectrl_cap", "left1_cap", "right1_cap",   "up1_cap",
                       "down1_cap",    "brake1_cap",    "jump1_cap",     "info1_cap", "menu1_cap",    "show_ctrl_hints",
                       "set_defaults", "ctrl_default0", "ctrl_default40"});
        for (const char* binding : {"left1", "right1", "brake1", "jump1", "info1", "up1", "down1", "menu1"}) {
            // Pressing a binding leads to its target page, so without this the key capture
            // wouldn't open from these buttons.
            controls->FindButton(binding)->TargetPage = Capture;
        }
        for (const char* list : {"human", "device", "control_type"}) {
            controls->FindButton(list)->IsList = true;
        }
        add(Capture, {"caption", "title"});
        add(RestoreDefaults, {"yes", "no"});
    }

    // A missing button fails the test with its name and page, and the shared empty button is
    // returned so that the test can go on without reading through a null pointer.
    TWizButton& Button(const std::string& name) {
        TWizButton* button = Menu.Button(name);
        EXPECT_NE(button, nullptr) << name << " on page " << Menu.CurrentPageType();
        static TWizButton none(nullptr);
        return button != nullptr ? *button : none;
    }
    std::u16string Caption(const std::string& name) {
        TWizButton& button = Button(name);
        // A button without layers, such as the empty one returned for a missing name, reads as an
        // empty caption.
        return button.Layers.empty() ? std::u16string() : button.Layers[0].Caption;
    }
    bool Shown(const std::string& name) { return Button(name).Visible; }

    // Goes to the page and steps once, because captions and visibility are filled by the step. The
    // assertion leaves only this helper when it fails; the calling test goes on.
    void Enter(int32_t page) {
        Menu.GoToPage(page);
        ASSERT_EQ(Menu.CurrentPageType(), page);
        Step();
    }
    // One menu step with the input lock of the page entry run out.
    void Step() {
        Menu.InputLock = 0;
        Menu.Update();
    }
    // Returns what the button's action returns: true asks the caller to follow the button's own
    // link, false means that no link is to be followed. The link isn't followed here, so after a
    // press that returns true the page is still the same.
    bool Press(const std::string& name) {
        Menu.InputLock = 0;
        return Menu.ButtonAction(Menu.CurrentPageType(), name);
    }
    // Chooses an item of a list as the player does: open it, step to the item, close it.
    void Choose(const std::string& name, int32_t item) {
        TWizButton& list = Button(name);
        list.ToggleList();
        // The item is changed while the list is open, and the press at the end lets the page act
        // on the closed list's item. Without that press the setting would keep its old value.
        list.ItemIndex = item;
        list.ToggleList();
        ASSERT_FALSE(list.ListOpen);
        Press(name);
    }
    // A key pressed for one menu step.
    void PressKey(int32_t code) {
        // Cleared before, so that this key is the only one down, and after, so that the next step
        // doesn't find it still held.
        ClearKeyStates();
        SetKeyState(code, true);
        Step();
        ClearKeyStates();
    }

    // The sound manager over the offline mixer, with the menu track and one playlist track of style 1.
    void StartSound() {
        datagen::ArchiveWriter writer;
        std::vector<datagen::SampleLibRecord> library;
        // Only entries 0 and 2 get a file, so when the soundtrack changes in a test, the track
        // that plays tells which entry was chosen.
        for (const int32_t entry : {0, 2}) {
            datagen::SampleLibRecord record;
            record.Path = Track(entry);
            record.Params.OuterRadius = 100000.0f;
            library.push_back(record);
            ASSERT_TRUE(
                writer.AddFile("Sounds\\" + Track(entry),
                               datagen::WriteOggVorbis(datagen::SinePcm(22050, 1, 22050, 440.0, 8000.0), 1, 22050)));
        }
        // The library lists the tracks by the same paths under which they are stored, less the
        // "Sounds" folder; the two have to agree for a track to be found.
        ASSERT_TRUE(writer.AddFile("Sounds\\Wobbix.SoundLib", datagen::WriteSampleLib(library)));
        // The archive name is appended directly, so the folder has to end with a slash.
        const std::string root = Folder.Path().string() + "/";
        ASSERT_TRUE(writer.WriteTo(root + datagen::ArchiveFileName(1)));
        Archives = std::make_unique<TMassFile>(root);
        // The archive is opened and made global before the sound manager is built, so that the
        // manager can find its library and tracks.
        MassFile = Archives.get();
        Sounds = std::make_unique<TSoundMan>(root, std::make_unique<TAudioDevice>(TAudioDevice::Offline()));
        SoundMan = Sounds.get();
    }
    // Gives an empty text when there is no music, no sample or the track has stopped, so one
    // comparison covers both silence and the wrong track.
    std::string MusicPlaying() const {
        const TMySound* music = Sounds->Music.get();
        return music != nullptr && music->Sample != nullptr && music->IsPlaying() ? music->Sample->Path : "";
    }

    test::TempFolder Folder{"menu-options"};
    std::string UserFolder;
    // Declared before the settings that were given it, so it is destroyed after them.
    FakeDisplayEnumerator Displays;
    std::unique_ptr<TSetup> Settings;
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TSoundMan> Sounds;
    TWizMenu Menu;
    std::array<std::u16string, LanguageTextCount> SavedTexts;
};

TEST_F(MenuOptionsTest, TheVolumeSlidersSetTheSettingsAndTheSoundAndTheHubSavesThem) {
    StartSound();
    Settings->MasterVolume = 100;
    Settings->MusicVolume = 80;
    Enter(Sound);
    ASSERT_EQ(MusicPlaying(), Track(0));
    EXPECT_EQ(Button("master_bar").Value, 100.0f);
    EXPECT_EQ(Button("music_bar").Value, 80.0f);
    // Measured at a master volume of 100, as the level to compare with after the slider is moved.
    const int32_t loud = Sounds->Music->Buffer->GetVolume();

    // A click on the track sets the value, and the press applies it.
    Button("master_bar").Value = 30.4f;
    EXPECT_TRUE(Press("master_bar"));
    EXPECT_EQ(Settings->MasterVolume, 30);
    EXPECT_LT(Sounds->Music->Buffer->GetVolume(), loud) << "the music is quieter at once";

    // Music turned off stops; turned up again it plays, though the manager keeps a stopped track silent.
    Button("music_bar").Value = 0.0f;
    Press("music_bar");
    Step();
    EXPECT_EQ(Settings->MusicVolume, 0);
    EXPECT_EQ(MusicPlaying(), "");
    Button("music_bar").Value = 54.6f;
    Press("music_bar");
    EXPECT_EQ(Settings->MusicVolume, 55);
    EXPECT_EQ(MusicPlaying(), Track(0));

    // Right on the focused slider moves it by 5 and applies it at once.
    Menu.CurrentPage->FocusButton("master_bar");
    // The navigation flag is set directly in place of a key. The master volume was 30, so one step
    // to the right gives 35.
    Menu.NavRight = true;
    Step();
    EXPECT_EQ(Settings->MasterVolume, 35);
    EXPECT_EQ(Button("master_bar").Value, 35.0f);

    Enter(Hub);
    // A second settings object on the same folder reads what entering the hub has written, which
    // the object in memory couldn't prove.
    TSetup stored(UserFolder, Displays);
    EXPECT_EQ(stored.MasterVolume, 35);
    EXPECT_EQ(stored.MusicVolume, 55);
}

TEST_F(MenuOptionsTest, TheNarratorTogglesAndTheSoundtrackCyclesAndSwitchesTheMusic) {
    StartSound();
    // With the first choice done and the position at entry 0, the search for the next track has a
    // fixed start, and changing to style 1 must find entry 2.
    MusicState.FirstChoicePending = false;
    MusicState.PlaylistPosition = 0;
    Settings->Narrator = true;
    Settings->SoundTrack = 0;
    Enter(Sound);
    EXPECT_EQ(Caption("narrator"), T(1529));
    EXPECT_EQ(Caption("soundtrack"), T(1525));

    Press("narrator");
    Step();
    EXPECT_FALSE(Settings->Narrator);
    EXPECT_EQ(Caption("narrator"), T(1530));

    Press("soundtrack");
    Step();
    EXPECT_EQ(Settings->SoundTrack, 1);
    EXPECT_EQ(Caption("soundtrack"), T(1526));
    EXPECT_EQ(MusicPlaying(), Track(2)) << "the next track of the chosen style plays";
    Press("soundtrack");
    // Three presses in all make the full round and come back to 0.
    Press("soundtrack");
    EXPECT_EQ(Settings->SoundTrack, 0);
}

TEST_F(MenuOptionsTest, TheGraphicsButtonsChangeTheirSettingsAndCaptions) {
    TLevel level;
    // The details button also writes to the current level, so one has to exist for its value to be
    // read.
    CurrentLevel = &level;
    Settings->Details = 0;
    Settings->AppPriority = 0;
    Settings->Background = true;
    Enter(Graphics);
    EXPECT_EQ(Caption("details"), T(1538));
    EXPECT_EQ(Caption("priority"), T(1456));
    EXPECT_EQ(Caption("background"), T(1541));
    // Both numbers are 1 because SetUp lists a single monitor.
    EXPECT_EQ(Caption("screen"), u"1 T1543 1");

    // Details wrap after the third, and the level takes each at once.
    const float detail[] = {0.5f, 0.25f, 1.0f};
    for (int32_t press = 0; press < 3; ++press) {
        Press("details");
        Step();
        EXPECT_EQ(Settings->Details, (press + 1) % 3);
        EXPECT_EQ(level.SetupDetail, detail[press]);
        EXPECT_EQ(Caption("details"), T(1538 + (press + 1) % 3));
    }

    // High priority is kept as a setting whether or not the system grants it; normal comes back.
    Press("priority");
    Step();
    EXPECT_EQ(Settings->AppPriority, 1);
    EXPECT_EQ(Caption("priority"), T(1457));
    Press("priority");
    EXPECT_EQ(Settings->AppPriority, 0);
    // Asks the system for the real priority of this process, where 0 is the normal one, so the
    // press has to change more than the setting.
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 0);

    Press("background");
    Step();
    EXPECT_FALSE(Settings->Background);
    EXPECT_EQ(Caption("background"), T(1542));

    Settings->SetScreenCorrection(1);
    Step();
    EXPECT_EQ(Caption("scr_correction"), T(1544));
    Press("scr_correction");
    Step();
    EXPECT_EQ(Caption("scr_correction"), u"16:8");
    // Equal to the number of presets, this index is one past the last, and the next step has to
    // bring it back.
    Settings->ScreenCorrection = Settings->PresetCount;
    Step();
    EXPECT_EQ(Settings->ScreenCorrection, 0) << "a preset beyond the presets returns to the first";
    EXPECT_EQ(Caption("scr_correction"), T(1545));

    EXPECT_TRUE(Press("screen"));
    // The press only leaves a command; changing the monitor is the main loop's work, so nothing
    // about the window can be checked here.
    EXPECT_EQ(MainLoopCommand, CommandNextMonitor);

    // Without a lobby of more players the two-player layouts take turns.
    Settings->SplitScreens2 = 0;
    Press("scr_split");
    EXPECT_EQ(Settings->SplitScreens2, 1);
    Press("scr_split");
    EXPECT_EQ(Settings->SplitScreens2, 0);
}

TEST_F(MenuOptionsTest, TheModeButtonShowsOnlyWhileTheChosenModeDiffersFromTheCurrentOne) {
    Settings->FullScreen = false;
    Enter(Graphics);
    EXPECT_FALSE(Shown("scr_mode_go"));
    EXPECT_FALSE(Shown("scr_resolution"));
    EXPECT_EQ(Caption("scr_mode"), T(1546));

    // Full screen chosen in a window: the button and the resolutions show.
    Press("scr_mode");
    Step();
    EXPECT_EQ(Caption("scr_mode"), T(1547));
    EXPECT_TRUE(Shown("scr_mode_go"));
    EXPECT_TRUE(Shown("scr_resolution") && Shown("scr_resolution_"));
    // Choosing a resolution and going to it are separate: the list item becomes the selected mode
    // with "scr_mode_go".
    Choose("scr_resolution", 1);
    Press("scr_mode_go");
    EXPECT_EQ(MainLoopCommand, CommandFullscreen);
    EXPECT_EQ(Settings->SelectedMode, 1);

    // In full screen at the chosen mode nothing differs, until another resolution is chosen.
    MainLoopCommand = 0;
    // Stands for the main loop having carried out the command. Full screen and mode 1 now agree
    // with what the page has chosen, so the button hides.
    Settings->FullScreen = true;
    Enter(Graphics);
    EXPECT_FALSE(Shown("scr_mode_go"));
    // Item 2 differs from the selected mode 1, which is enough to show the button although full
    // screen itself stays chosen.
    Choose("scr_resolution", 2);
    Step();
    EXPECT_TRUE(Shown("scr_mode_go"));
    Press("scr_mode_go");
    EXPECT_EQ(MainLoopCommand, CommandFullscreen);
    EXPECT_EQ(Settings->SelectedMode, 2);

    // A window chosen in full screen.
    MainLoopCommand = 0;
    // The current state is full screen, so this press chooses the window. The resolutions hide,
    // since they apply to full screen.
    Press("scr_mode");
    Step();
    EXPECT_TRUE(Shown("scr_mode_go"));
    EXPECT_FALSE(Shown("scr_resolution"));
    Press("scr_mode_go");
    EXPECT_EQ(MainLoopCommand, CommandWindowed);
}

TEST_F(MenuOptionsTest, TheResolutionListOffersTheMonitorsModes) {
    struct Case {
        int32_t Modes;
        int32_t Rows;
        int32_t Anchor;
    };
    // The list shows as many rows as there are modes, up to seven, and the anchor is the middle
    // row: (rows - 1) / 2 gives 1 for three and four rows, 2 for five and 3 for seven. Nine modes
    // therefore show seven rows with the anchor at 3.
    for (const Case c : {Case{3, 3, 1}, Case{4, 4, 1}, Case{5, 5, 2}, Case{9, 7, 3}}) {
        std::vector<DisplayMode> modes;
        for (int32_t i = 0; i < c.Modes; ++i) {
            // Sizes fall by 100 by 50 from item to item, so item 1 is 1900 by 950 and its text
            // shows that the order of the modes is kept.
            modes.push_back(Mode(2000 - 100 * i, 1000 - 50 * i, 60));
        }
        Monitor(modes);
        // The settings keep their earlier modes until they are asked to read the monitor again.
        Settings->EnumDisplayModes();
        TWizMenuList* page = Menu.FindPage(Graphics);
        TWizButton& list = *page->FindButton("scr_resolution");
        // A top item left from a longer list wraps by the number of modes: 11 becomes 2 for three
        // modes, 3 for four, 1 for five and 2 for nine.
        list.TopItem = 11;
        Menu.FillResolutionList(page, 99);
        ASSERT_EQ(list.ItemCount, c.Modes);
        EXPECT_EQ(list.ItemTexts[1], u"1900 X 950   60 HZ");
        EXPECT_TRUE(list.CyclicList);
        EXPECT_EQ(list.ItemIndex, c.Modes - 1) << "an item beyond the modes is the last";
        EXPECT_EQ(list.TopItem, 11 % c.Modes);
        EXPECT_EQ(list.Layers[0].Caption, list.ItemTexts[static_cast<size_t>(c.Modes - 1)]);
        EXPECT_EQ(list.VisibleRows, c.Rows) << c.Modes;
        EXPECT_EQ(list.AnchorRow, c.Anchor) << c.Modes;
        // -1 keeps the item.
        list.ItemIndex = 1;
        Menu.FillResolutionList(page, -1);
        EXPECT_EQ(list.ItemIndex, 1);
    }
}

TEST_F(MenuOptionsTest, AMonitorWithoutModesGivesAnEmptyResolutionList) {
    // There are two ways to have no modes: a monitor that offers none, and no monitor at all. Both
    // have to end in the same empty list.
    for (const bool anyMonitor : {true, false}) {
        if (anyMonitor) {
            Monitor({});
        } else {
            Displays.Displays.clear();
        }
        Settings->EnumDisplayModes();
        Settings->FullScreen = true;
        Enter(Graphics);
        TWizButton& list = Button("scr_resolution");
        // Positions left from an earlier list have to return to 0. They can't be wrapped as in a
        // filled list, because a remainder by a count of zero is undefined.
        list.TopItem = 3;
        list.ItemIndex = 2;
        Step();
        EXPECT_EQ(list.ItemCount, 0);
        EXPECT_TRUE(list.ItemTexts.empty());
        EXPECT_EQ(list.TopItem, 0);
        EXPECT_EQ(list.ItemIndex, 0);
        EXPECT_FALSE(Shown("scr_mode_go")) << "no other mode to go to";
    }
}

TEST_F(MenuOptionsTest, TheLanguageListShowsTheLanguagesAndAChangeShowsThisPageInTheNewLanguage) {
    // The German layer, and language files whose texts tell the languages apart.
    BuildPages(Menu.Layers.emplace_back(), &Menu);
    datagen::ArchiveWriter writer;
    // Both files define entry 1546, the caption of the mode button in a window, and this one text
    // shows which file was read.
    const std::vector<datagen::LanguageEntry> english{{1546, u"Window"}};
    const std::vector<datagen::LanguageEntry> german{{1546, u"Fenster"}};
    ASSERT_TRUE(writer.AddFile("Languages\\WobbixEN.txt", *datagen::KeyLineLanguageFile(english)));
    ASSERT_TRUE(writer.AddFile("Languages\\WobbixDE.txt", *datagen::KeyLineLanguageFile(german)));
    const std::string root = Folder.Path().string() + "/";
    ASSERT_TRUE(writer.WriteTo(root + datagen::ArchiveFileName(1)));
    Archives = std::make_unique<TMassFile>(root);
    MassFile = Archives.get();
    // The archive is already open at this point, so the language files can be found through the
    // hooks once a language is chosen.
    ConnectLanguageHooks();
    LanguageTableReady = true;
    SelectLanguageFromSettings = [] { WizMenu->SelectLanguageFromSettings(); };
    Settings->Language = "english";
    Settings->FullScreen = false;
    // Built after the archive is in place, so that the list can take in its languages.
    Settings->BuildLanguageList();
    const int32_t deutsch = Settings->LanguageIndex("deutsch");
    // English has index 0, so the other language needs a higher one for the choice below to be a
    // change.
    ASSERT_GT(deutsch, 0);

    Enter(Graphics);
    TWizMenuList* englishPage = Menu.CurrentPage;
    TWizButton& list = Button("language");
    ASSERT_EQ(list.ItemCount, static_cast<int32_t>(Settings->LanguageList.size()));
    EXPECT_EQ(list.ItemTexts[static_cast<size_t>(deutsch)],
              Settings->LanguageList[static_cast<size_t>(deutsch)].DisplayName);
    // Unlike the resolutions, the languages don't wrap around, and the list shows them all at
    // once.
    EXPECT_FALSE(list.CyclicList);
    EXPECT_EQ(list.VisibleRows, list.ItemCount);
    EXPECT_EQ(list.ItemIndex, 0);

    // The same language again changes nothing.
    Choose("language", 0);
    // Comparing the page pointers shows that the same page object stays, not just a page of the
    // same type.
    EXPECT_EQ(Menu.CurrentPage, englishPage);

    Choose("language", deutsch);
    EXPECT_EQ(Settings->Language, "deutsch");
    EXPECT_EQ(Menu.LayerIndex, 1);
    // The type stays the same while the object is another, from the second layer. The reference
    // taken above still belongs to the English page, which is why the button is looked up again
    // below.
    EXPECT_NE(Menu.CurrentPage, englishPage);
    EXPECT_EQ(Menu.CurrentPageType(), Graphics);
    Step();
    EXPECT_EQ(Caption("scr_mode"), u"Fenster");
    EXPECT_EQ(Button("language").ItemIndex, deutsch);
}

TEST_F(MenuOptionsTest, TheDeviceListOffersWhatTheControllerTypeCanPlayWith) {
    struct Case {
        int32_t Type;
        int32_t Stored;
        int32_t ShownItem;
        int32_t DeviceAfter;
    };
    // The steered type has no mouse and no "none": a stored mouse reads as the first keyboard.
    Settings->HumanDevice[0] = 0;
    // Type 1 lists devices 0, 1, 3, 4, 5 and 6, so a stored 4 is item 3, while a stored 2 or 7 has
    // no item and is changed to 0. Type 0 puts "none" first, so device 7 is item 0 and the others
    // follow one later: 2 is item 3 and 6 is item 7.
    for (const Case c : {Case{1, 2, 0, 0}, Case{1, 7, 0, 0}, Case{1, 4, 3, 4}, Case{1, 1, 1, 1}, Case{0, 7, 0, 7},
                         Case{0, 2, 3, 2}, Case{0, 6, 7, 6}}) {
        Settings->HumanControllerType[1] = c.Type;
        Settings->HumanDevice[1] = c.Stored;
        Enter(Controls);
        // The second human is chosen so that a change made to the wrong one would show in the
        // first human's device, which is checked at the end of each case.
        Choose("human", 1);
        Step();
        EXPECT_EQ(Menu.CaptureHuman, 1);
        const TWizButton& devices = Button("device");
        if (c.Type == 1) {
            EXPECT_EQ(devices.ItemTexts,
                      (std::vector<std::u16string>{T(1656), T(1657), T(1659), T(1660), T(1661), T(1662)}));
        } else {
            ASSERT_EQ(devices.ItemCount, 8);
            EXPECT_EQ(devices.ItemTexts[0], T(1767));
            EXPECT_EQ(devices.ItemTexts[3], T(1658));
        }
        EXPECT_EQ(devices.ItemIndex, c.ShownItem) << c.Type << " " << c.Stored;
        EXPECT_EQ(Settings->HumanDevice[1], c.DeviceAfter) << c.Type << " " << c.Stored;
        EXPECT_EQ(Button("control_type").ItemIndex, c.Type);
        EXPECT_EQ(Settings->HumanDevice[0], 0) << "the other humans keep their devices";
    }

    // Choosing: the steered type's third item is the first joystick; the free type's first is none.
    Settings->HumanControllerType[1] = 1;
    // The loop ended with type 0, so the device list has to be filled again for type 1 before an
    // item is chosen by its position.
    Step();
    Choose("device", 2);
    EXPECT_EQ(Settings->HumanDevice[1], 3);
    Choose("control_type", 0);
    EXPECT_EQ(Settings->HumanControllerType[1], 0);
    Step();
    // The device is still 3, but in the list of type 0 it stands one place after "none" and the
    // mouse: item 4 instead of item 2.
    EXPECT_EQ(Button("device").ItemIndex, 4);
    Choose("device", 0);
    EXPECT_EQ(Settings->HumanDevice[1], 7);
}

TEST_F(MenuOptionsTest, TheControlsPageShowsTheBindingsTheDeviceHas) {
    Settings->HumanControllerType[0] = 0;
    Settings->HumanDevice[0] = 0;
    Settings->ControllerHints = true;
    Enter(Controls);
    // Device 0 starts with the arrow keys, 37 for left and 38 for up.
    EXPECT_EQ(Caption("left1"), TWizMenu::KeyCodeName(37, 0));
    // Without this check, two empty names would also compare as equal.
    EXPECT_FALSE(Caption("left1").empty());
    EXPECT_EQ(Caption("up1"), TWizMenu::KeyCodeName(38, 0));
    EXPECT_TRUE(Shown("up1") && Shown("up1_cap") && Shown("jump1"));
    EXPECT_FALSE(Shown("menu1") || Shown("menu1_cap") || Shown("mousectrl"));
    EXPECT_FALSE(Shown("ctrl_default0"));
    EXPECT_TRUE(Shown("show_ctrl_hints"));
    EXPECT_TRUE(Button("show_ctrl_hints").Layers[1].Visible && Button("show_ctrl_hints").Layers[2].Visible);
    Press("show_ctrl_hints");
    Step();
    // The third layer is the one that shows whether the hints are on; it goes out with the
    // setting.
    EXPECT_FALSE(Button("show_ctrl_hints").Layers[2].Visible);

    // A joystick has a menu button; the steered type has no up and down.
    Settings->HumanDevice[0] = 3;
    Settings->HumanControllerType[0] = 1;
    Step();
    EXPECT_TRUE(Shown("menu1") && Shown("menu1_cap"));
    // The bindings are stored by device and then by key, and the menu key has index 7.
    EXPECT_EQ(Caption("menu1"), TWizMenu::KeyCodeName(Settings->DeviceKeys[3][7], 0));
    EXPECT_FALSE(Shown("up1") || Shown("down1_cap") || Shown("show_ctrl_hints"));

    // The mouse has no steering keys.
    Settings->HumanControllerType[0] = 0;
    Settings->HumanDevice[0] = 2;
    Step();
    EXPECT_TRUE(Shown("mousectrl") && Shown("jump1"));
    EXPECT_FALSE(Shown("left1") || Shown("up1"));

    // No device: the default scheme's texts instead of the bindings.
    Settings->HumanDevice[0] = 7;
    Step();
    // With no device the two default texts take the place of the bindings, so the keys and their
    // captions have to hide together.
    EXPECT_TRUE(Shown("ctrl_default0") && Shown("ctrl_default40"));
    EXPECT_FALSE(Shown("jump1") || Shown("jump1_cap") || Shown("mousectrl") || Shown("menu1"));
}

TEST_F(MenuOptionsTest, KeyCaptureTakesOnlyAKeyOfTheDevicesKind) {
    Settings->HumanControllerType[0] = 0;
    Settings->HumanDevice[0] = 1;
    Enter(Controls);
    // False, because no link is to be followed after the press: the capture page is already open.
    EXPECT_FALSE(Press("jump1"));
    ASSERT_EQ(Menu.CurrentPageType(), Capture);
    // The jump key has index 3 among a device's bindings, and the capture writes to that index.
    EXPECT_EQ(Menu.CaptureKey, 3);
    Step();
    EXPECT_EQ(Caption("caption"), u"T1645 T1652 T1646");
    EXPECT_EQ(Caption("title"), T(1657));

    // A joystick button has no name for a keyboard: the page stays and the binding too.
    const int32_t before = Settings->DeviceKeys[1][3];
    PressKey(JoystickKeyCode(0, 5));
    EXPECT_EQ(Menu.CurrentPageType(), Capture);
    EXPECT_EQ(Settings->DeviceKeys[1][3], before);
    PressKey(KeyK);
    EXPECT_EQ(Menu.CurrentPageType(), Controls);
    EXPECT_EQ(Settings->DeviceKeys[1][3], KeyK);
    // 32 is the space bar, the jump key the first keyboard started with.
    EXPECT_EQ(Settings->DeviceKeys[0][3], 32) << "only the human's device changes";

    // A joystick takes only its own buttons.
    Settings->HumanDevice[0] = 4;
    Step();
    Press("menu1");
    ASSERT_EQ(Menu.CurrentPageType(), Capture);
    Step();
    EXPECT_EQ(Caption("caption"), u"T1643 2 T1644 T503 T1646");
    // A keyboard key and a button of the other joystick are both refused, and neither closes the
    // page.
    PressKey(KeyK);
    PressKey(JoystickKeyCode(0, 9));
    EXPECT_EQ(Menu.CurrentPageType(), Capture) << "the first joystick's button is not the second's";
    PressKey(JoystickKeyCode(1, 9));
    EXPECT_EQ(Menu.CurrentPageType(), Controls);
    EXPECT_EQ(Settings->DeviceKeys[4][7], JoystickKeyCode(1, 9));
}

TEST_F(MenuOptionsTest, EscapeLeavesKeyCaptureWithoutBinding) {
    Settings->HumanDevice[0] = 0;
    // A copy of the whole table, so that a key written to the wrong device or index would be
    // noticed too.
    const auto bindings = Settings->DeviceKeys;
    Enter(Controls);
    Press("left1");
    ASSERT_EQ(Menu.CurrentPageType(), Capture);
    // The flag and the key are both set, as a real press would do. The page has to take it as
    // leaving and not store 27 as the new binding.
    Menu.NavEscape = true;
    PressKey(EscapeKey);
    EXPECT_EQ(Menu.CurrentPageType(), Controls);
    EXPECT_EQ(Settings->DeviceKeys, bindings);
}

TEST_F(MenuOptionsTest, RestoringTheDefaultsResetsEveryHumansControls) {
    // The humans start with different devices and types, so a reset of the chosen human alone
    // wouldn't pass.
    Settings->HumanDevice = {4, 2, 7, 1};
    Settings->HumanControllerType = {1, 1, 0, 1};
    Settings->DeviceKeys[0][0] = KeyK;
    Enter(Controls);
    // A human other than the first is chosen, to show that the restoring also returns the choice
    // to human 0.
    Choose("human", 2);
    Step();
    EXPECT_FALSE(Press("set_defaults"));
    ASSERT_EQ(Menu.CurrentPageType(), RestoreDefaults);
    Press("no");
    EXPECT_EQ(Menu.CurrentPageType(), Controls);
    // "no" leads back with the changed key still in place, so the reset belongs to "yes" alone.
    EXPECT_EQ(Settings->DeviceKeys[0][0], KeyK);

    Press("set_defaults");
    Press("yes");
    EXPECT_EQ(Menu.CurrentPageType(), Controls);
    EXPECT_EQ(Menu.CaptureHuman, 0);
    EXPECT_EQ(Button("human").ItemIndex, 0);
    EXPECT_EQ(Settings->DeviceKeys[0][0], 37);
    EXPECT_EQ(Settings->HumanControllerType, (std::array<int32_t, 4>{0, 0, 0, 0}));
}

TEST_F(MenuOptionsTest, TheControlsPageLeadsOnToTheChallengeOnlyFromTheCareer) {
    // The controls page remembers which page it was entered from: coming from page 5 gives it the
    // way on to the challenge.
    Menu.GoToPage(5);
    Enter(Controls);
    EXPECT_TRUE(Menu.ControlsFromCareer);
    EXPECT_TRUE(Shown("next"));
    EXPECT_EQ(Menu.CurrentPage->Focused, &Button("next"));
    // Back from the key capture keeps it.
    Press("jump1");
    // Leaving the capture enters the controls page again from another page, which mustn't count as
    // a new origin.
    Menu.NavEscape = true;
    Step();
    ASSERT_EQ(Menu.CurrentPageType(), Controls);
    EXPECT_TRUE(Menu.ControlsFromCareer);
    EXPECT_FALSE(Press("next"));
    EXPECT_EQ(MainLoopCommand, CommandStartChallenge);
    // False here, because this way back depends on where the page was entered from; the action
    // goes to page 5 itself.
    EXPECT_FALSE(Press("back"));
    EXPECT_EQ(Menu.CurrentPageType(), 5);

    Menu.GoToPage(Hub);
    Enter(Controls);
    EXPECT_FALSE(Menu.ControlsFromCareer);
    EXPECT_FALSE(Shown("next"));
    EXPECT_EQ(Menu.CurrentPage->Focused, &Button("back"));
    // True from the hub, since the button's own link is then the right way back.
    EXPECT_TRUE(Press("back"));
}

TEST_F(MenuOptionsTest, TheHubReturnsToWhereTheOptionsWereOpened) {
    // A return value without a page of its own, here 7, leads to page 1 just as 0 does. The target
    // pages have to be among those BuildPages adds.
    for (const auto& [from, page] : {std::pair{0, 1}, {1, 55}, {2, 9}, {3, 10}, {4, 4}, {7, 1}}) {
        Menu.SettingsReturn = from;
        Enter(Hub);
        EXPECT_FALSE(Press("back"));
        EXPECT_EQ(Menu.CurrentPageType(), page) << from;
    }
}

TEST_F(MenuOptionsTest, TheDemoMenusOptionsPagesBindAKeyAndSwitchToFullScreen) {
    TWizMenu demo;
    // The menu is read from generated bytes, so this test checks the buttons and links of a loaded
    // menu file against the code that drives them, not against the pages built above.
    TMassFileStream file("Objects\\WX_Menu.mnu", datagen::DemoMenuFileBytes());
    ASSERT_TRUE(demo.LoadFromStream(file));
    // The global menu is changed to the loaded one, so that code which reaches the menu through
    // the pointer works on the same pages as the test.
    WizMenu = &demo;
    demo.Visible = true;
    // A press as the navigation makes it: the action, then the button's own link when the action asks.
    const auto press = [&demo](const std::string& name) {
        demo.InputLock = 0;
        // Cleared together with the input lock, so that the test doesn't have to wait for a page
        // change to finish.
        demo.InTransition = false;
        TWizButton* button = demo.Button(name);
        ASSERT_NE(button, nullptr) << name;
        if (demo.ButtonAction(demo.CurrentPageType(), name)) {
            button->FollowLink();
        }
    };
    const auto step = [&demo] {
        demo.InputLock = 0;
        demo.InTransition = false;
        demo.Update();
    };
    Settings->HumanDevice[0] = 0;
    Settings->HumanControllerType[0] = 0;
    demo.GoToPage(Hub);
    // The hub's button leads on through its own link in the file, which is why the press here
    // follows links where the fixture's Press doesn't.
    press("controls");
    step();
    ASSERT_EQ(demo.CurrentPageType(), Controls);
    EXPECT_EQ(demo.Button("left1")->Layers[0].Caption, TWizMenu::KeyCodeName(37, 0));
    press("jump1");
    step();
    ASSERT_EQ(demo.CurrentPageType(), Capture);
    EXPECT_EQ(demo.Button("caption")->Layers[0].Caption, u"T1645 T1652 T1646");
    ClearKeyStates();
    SetKeyState(KeyK, true);
    step();
    ClearKeyStates();
    EXPECT_EQ(demo.CurrentPageType(), Controls);
    EXPECT_EQ(Settings->DeviceKeys[0][3], KeyK);
    // The page has changed but its captions are filled by a step, so the new key's name is read
    // after one more.
    step();
    EXPECT_EQ(demo.Button("jump1")->Layers[0].Caption, u"K");

    Settings->FullScreen = false;
    demo.GoToPage(Graphics);
    step();
    // The three modes of the monitor described in SetUp.
    ASSERT_EQ(demo.Button("scr_resolution")->ItemCount, 3);
    EXPECT_FALSE(demo.Button("scr_mode_go")->Visible);
    press("scr_mode");
    step();
    EXPECT_TRUE(demo.Button("scr_mode_go")->Visible);
    press("scr_mode_go");
    // The chosen full screen is handed to the main loop as a command, the same as with the pages
    // built in code.
    EXPECT_EQ(MainLoopCommand, CommandFullscreen);
}

} // namespace
} // namespace wx
