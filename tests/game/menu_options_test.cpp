// The options pages as a player uses them: the sound sliders and switches, the graphics and screen page with
// its resolution and language lists, the controls page with its device lists and the key capture, and the
// restoring of the default controls. The pages are built in code with the buttons the menu file names, and
// driven through the menu's own step and button presses, on real settings, a real level and the sound
// manager over the offline mixer.

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/options_form.h"
#include "core/setup.h"
#include "core/texts.h"
#include "datagen/archive_writer.h"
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

constexpr int32_t Hub = 20;
constexpr int32_t Sound = 21;
constexpr int32_t Graphics = 22;
constexpr int32_t Controls = 23;
constexpr int32_t Capture = 24;
constexpr int32_t RestoreDefaults = 50;
// Pages the options return to.
constexpr std::initializer_list<int32_t> OtherPages{1, 4, 5, 9, 10, 55};

constexpr int32_t KeyK = 75;
constexpr int32_t EscapeKey = 27;

std::u16string U(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// Each language entry reads as "T" and its number, so that a caption tells which entry it shows.
std::u16string T(int32_t entry) {
    return U("T" + std::to_string(entry));
}

std::string Track(int32_t entry) {
    return MusicPlaylist()[static_cast<size_t>(entry)].Path;
}

DisplayMode Mode(int32_t width, int32_t height, int32_t hz) {
    return DisplayMode{width, height, 32, hz};
}

class MenuOptionsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Folder.Path().empty());
        UserFolder = (Folder.Path() / "user").string();
        std::filesystem::create_directories(UserFolder);
        SavedTexts = LanguageTexts;
        for (int32_t i = 0; i < LanguageTextCount; ++i) {
            LanguageTexts[static_cast<size_t>(i)] = T(i);
        }
        Monitor({Mode(1920, 1080, 60), Mode(1280, 720, 60), Mode(800, 600, 75)});
        Settings = std::make_unique<TSetup>(UserFolder, Displays);
        wx::Setup = Settings.get();
        WizMenu = &Menu;
        MainLoopCommand = 0;
        BuildPages(Menu.Layers.emplace_back());
        Menu.Pages.clear();
        for (auto& page : Menu.Layers[0]) {
            Menu.Pages.push_back(page.get());
        }
        Menu.Visible = true;
        Menu.GoToPage(1);
    }

    void TearDown() override {
        MainLoopCommand = 0;
        WizMenu = nullptr;
        CurrentLevel = nullptr;
        SoundMan = nullptr;
        Sounds.reset();
        MassFile = nullptr;
        Archives.reset();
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

    void Monitor(std::vector<DisplayMode> modes) {
        Displays.Displays = {
            FakeDisplayEnumerator::Display{{0, 0, 1920, 1080}, Mode(1920, 1080, 60), modes, "one", true}};
    }

    // The pages of one layer with the buttons the options pages name.
    static void BuildPages(std::vector<std::unique_ptr<TWizMenuList>>& pages, TWizMenu* menu = nullptr) {
        const auto add = [&](int32_t type, std::initializer_list<const char*> names) {
            auto& page = pages.emplace_back(std::make_unique<TWizMenuList>(menu != nullptr ? menu : WizMenu));
            page->PageType = type;
            for (const char* name : names) {
                TWizButton* button = page->AddButton();
                button->Name = name;
                button->Selectable = true;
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
            controls->FindButton(binding)->TargetPage = Capture;
        }
        for (const char* list : {"human", "device", "control_type"}) {
            controls->FindButton(list)->IsList = true;
        }
        add(Capture, {"caption", "title"});
        add(RestoreDefaults, {"yes", "no"});
    }

    TWizButton& Button(const std::string& name) {
        TWizButton* button = Menu.Button(name);
        EXPECT_NE(button, nullptr) << name << " on page " << Menu.CurrentPageType();
        static TWizButton none(nullptr);
        return button != nullptr ? *button : none;
    }
    std::u16string Caption(const std::string& name) {
        TWizButton& button = Button(name);
        return button.Layers.empty() ? std::u16string() : button.Layers[0].Caption;
    }
    bool Shown(const std::string& name) { return Button(name).Visible; }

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
    bool Press(const std::string& name) {
        Menu.InputLock = 0;
        return Menu.ButtonAction(Menu.CurrentPageType(), name);
    }
    // Chooses an item of a list as the player does: open it, step to the item, close it.
    void Choose(const std::string& name, int32_t item) {
        TWizButton& list = Button(name);
        list.ToggleList();
        list.ItemIndex = item;
        list.ToggleList();
        ASSERT_FALSE(list.ListOpen);
        Press(name);
    }
    // A key pressed for one menu step.
    void PressKey(int32_t code) {
        ClearKeyStates();
        SetKeyState(code, true);
        Step();
        ClearKeyStates();
    }

    // The sound manager over the offline mixer, with the menu track and one playlist track of style 1.
    void StartSound() {
        datagen::ArchiveWriter writer;
        std::vector<datagen::SampleLibRecord> library;
        for (const int32_t entry : {0, 2}) {
            datagen::SampleLibRecord record;
            record.Path = Track(entry);
            record.Params.OuterRadius = 100000.0f;
            library.push_back(record);
            ASSERT_TRUE(
                writer.AddFile("Sounds\\" + Track(entry),
                               datagen::WriteOggVorbis(datagen::SinePcm(22050, 1, 22050, 440.0, 8000.0), 1, 22050)));
        }
        ASSERT_TRUE(writer.AddFile("Sounds\\Wobbix.SoundLib", datagen::WriteSampleLib(library)));
        const std::string root = Folder.Path().string() + "/";
        ASSERT_TRUE(writer.WriteTo(root + datagen::ArchiveFileName(1)));
        Archives = std::make_unique<TMassFile>(root);
        MassFile = Archives.get();
        Sounds = std::make_unique<TSoundMan>(root, std::make_unique<TAudioDevice>(TAudioDevice::Offline()));
        SoundMan = Sounds.get();
    }
    std::string MusicPlaying() const {
        const TMySound* music = Sounds->Music.get();
        return music != nullptr && music->Sample != nullptr && music->IsPlaying() ? music->Sample->Path : "";
    }

    test::TempFolder Folder{"menu-options"};
    std::string UserFolder;
    FakeDisplayEnumerator Displays;
    std::unique_ptr<TSetup> Settings;
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TSoundMan> Sounds;
    TWizMenu Menu;
    std::array<std::u16string, LanguageTextCount> SavedTexts;
};

TEST_F(MenuOptionsTest, TheResolutionListOffersTheMonitorsModes) {
    struct Case {
        int32_t Modes;
        int32_t Rows;
        int32_t Anchor;
    };
    for (const Case c : {Case{3, 3, 1}, Case{4, 4, 1}, Case{5, 5, 2}, Case{9, 7, 3}}) {
        std::vector<DisplayMode> modes;
        for (int32_t i = 0; i < c.Modes; ++i) {
            modes.push_back(Mode(2000 - 100 * i, 1000 - 50 * i, 60));
        }
        Monitor(modes);
        Settings->EnumDisplayModes();
        TWizMenuList* page = Menu.FindPage(Graphics);
        TWizButton& list = *page->FindButton("scr_resolution");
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
    for (const bool anyMonitor : {true, false}) {
        if (anyMonitor) {
            Monitor({});
        } else {
            Displays.Displays.clear();
        }
        Settings->EnumDisplayModes();
        TWizMenuList* page = Menu.FindPage(Graphics);
        TWizButton& list = *page->FindButton("scr_resolution");
        list.TopItem = 3;
        list.ItemIndex = 2;
        Menu.FillResolutionList(page, 1);
        EXPECT_EQ(list.ItemCount, 0);
        EXPECT_TRUE(list.ItemTexts.empty());
        EXPECT_EQ(list.TopItem, 0);
        EXPECT_EQ(list.ItemIndex, 0);
    }
}

} // namespace
} // namespace wx
