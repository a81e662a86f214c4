#include "core/setup.h"

#include "core/declars.h"
#include "datagen/typed_writer.h"
#include "platform/ini_file.h"
#include "platform/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace wx {
namespace {

using testing::ElementsAre;

DisplayMode Mode(int32_t width, int32_t height, int32_t bits, int32_t rate) {
    return DisplayMode{width, height, bits, rate};
}

// A user folder in a fresh temporary folder and two monitors: a primary 1920 x 1080 one and a
// 1280 x 1024 one to its right.
class SetupTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "wobbix-setup-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
        PingCache.clear();
        SetLanguageHook = nullptr;
        LanguageTextHook = nullptr;

        FakeDisplayEnumerator::Display first;
        first.Bounds = DisplayBounds{0, 0, 1920, 1080};
        first.Desktop = Mode(1920, 1080, 32, 60);
        first.Modes = {Mode(1920, 1080, 32, 60), Mode(1024, 768, 32, 60), Mode(800, 600, 32, 60)};
        first.Name = "display-0";
        first.Primary = true;
        FakeDisplayEnumerator::Display second;
        second.Bounds = DisplayBounds{1920, 0, 1280, 1024};
        second.Desktop = Mode(1280, 1024, 32, 75);
        second.Modes = {Mode(1280, 1024, 32, 75), Mode(1024, 768, 32, 75)};
        second.Name = "display-1";
        Displays.Displays = {first, second};
    }
    void TearDown() override {
        PingCache.clear();
        SetLanguageHook = nullptr;
        LanguageTextHook = nullptr;
        chmod(Folder.c_str(), 0700);
        std::error_code error;
        std::filesystem::remove_all(Folder, error);
    }

    std::string SettingsPath() const { return Folder + "/" + SettingsFileName; }
    std::string CachePath() const { return Folder + "/" + PingCacheFileName; }

    void WriteFile(const std::string& path, std::string_view text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        ASSERT_TRUE(out.good());
    }
    void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::unique_ptr<IniFile> SavedIni() {
        auto ini = std::make_unique<IniFile>();
        EXPECT_TRUE(ini->Load(SettingsPath()));
        return ini;
    }
    std::unique_ptr<TSetup> Start() { return std::make_unique<TSetup>(Folder, Displays); }

    std::string Folder;
    FakeDisplayEnumerator Displays;
};

TEST_F(SetupTest, OutOfRangeSettingsAreLimitedToTheirRanges) {
    struct Case {
        const char* Text;
        std::function<int32_t(const TSetup&)> Field;
        int32_t Expected;
    };
    const std::vector<Case> cases = {
        // The monitor is limited, not wrapped: 5 on two monitors is the last one.
        {"[Video]\nSelected_Monitor=5\n", [](const TSetup& s) { return s.SelectedMonitor; }, 1},
        {"[Video]\nSelected_Monitor=-2\n", [](const TSetup& s) { return s.SelectedMonitor; }, 0},
        {"[Video]\nScreen_Correction=12\n", [](const TSetup& s) { return s.ScreenCorrection; }, 11},
        {"[Video]\nScreen_Correction=-4\n", [](const TSetup& s) { return s.ScreenCorrection; }, 0},
        {"[Others]\nApp_Priority=7\n", [](const TSetup& s) { return s.AppPriority; }, 1},
        {"[Others]\nApp_Priority=-1\n", [](const TSetup& s) { return s.AppPriority; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // Full screen, so that the window's own aspect preset does not replace the one read.
        WriteFile(SettingsPath(), std::string(c.Text) + "[Video]\nWindowed=0\n");
        EXPECT_EQ(c.Field(*Start()), c.Expected);
    }
}

TEST_F(SetupTest, KeyBindingsAreReadWithTheArrowPlayerFixUpsAndOutOfRangeCodesBindNothing) {
    WriteFile(SettingsPath(), "[Controllers]\n"
                              "Device_Key_0_key_3=16\n"
                              "Device_Key_0_key_2=17\n"
                              "Device_Key_1_key_3=16\n"
                              "Device_Key_1_key_2=17\n"
                              "Device_Key_2_key_0=70001\n"
                              "Device_Key_3_key_1=-5\n"
                              "Device_Key_4_key_0=70000\n"
                              "Device_Key_3_key_7=5\n"
                              "Human_2_device=3\n");
    const auto setup = Start();
    EXPECT_EQ(setup->DeviceKeys[0][KeySlotJump], 161);
    EXPECT_EQ(setup->DeviceKeys[0][KeySlotBrake], 163);
    // Only the arrow-key player is moved to the right-hand keys.
    EXPECT_EQ(setup->DeviceKeys[1][KeySlotJump], 16);
    EXPECT_EQ(setup->DeviceKeys[1][KeySlotBrake], 17);
    EXPECT_EQ(setup->DeviceKeys[2][KeySlotLeft], 0);
    EXPECT_EQ(setup->DeviceKeys[3][KeySlotRight], 0);
    EXPECT_EQ(setup->DeviceKeys[4][KeySlotLeft], 70000);
    // The menu slot is never read; it keeps the joystick's default.
    EXPECT_EQ(setup->DeviceKeys[3][KeySlotMenu], 65554);
    EXPECT_THAT(setup->HumanDevice, ElementsAre(7, 3, 5, 6));
    EXPECT_EQ(setup->CombinedKeys[0], (TKeyBindings{37, 39, 17, 32, 13, 38, 40, 0}));
    EXPECT_EQ(SavedIni()->ReadInt32("Controllers", "Device_Key_2_key_0", -1), 0);
}

TEST_F(SetupTest, NamesAreReadFromHexTextAndSavedAsUpperCaseHex) {
    WriteFile(SettingsPath(), "[Player]\nPlayerNameWH=00410042\nGameNameWH=010D0041\n");
    const auto setup = Start();
    EXPECT_EQ(setup->PlayerName, u"AB");
    EXPECT_EQ(setup->GameName, u"\u010DA");
    EXPECT_EQ(SavedIni()->ReadString("Player", "GameNameWH", ""), "010D0041");
}

TEST_F(SetupTest, ASaveKeepsUnknownKeysAndSectionsAndDropsTheOlderControllerKeys) {
    WriteFile(SettingsPath(), "; written by hand\n"
                              "[Custom]\nFoo=bar\n"
                              "[Video]\nMyKey=3\nresolution x=1024\n"
                              "[Controllers]\nHuman_1_controller_1=2\nHuman_4_device_2=1\nController_Type7=1\n"
                              "Controller_Dir_0_key_0=5\nDevice_Dir_6_key_6=5\n");
    Start();
    const std::string text = ReadFile(SettingsPath());
    EXPECT_NE(text.find("; written by hand"), std::string::npos);
    const auto ini = SavedIni();
    EXPECT_EQ(ini->ReadString("Custom", "Foo", ""), "bar");
    EXPECT_EQ(ini->ReadInt32("Video", "MyKey", 0), 3);
    // Matched without regard to case, and kept in its spelling rather than added twice.
    EXPECT_NE(text.find("resolution x="), std::string::npos);
    EXPECT_EQ(text.find("Resolution X="), std::string::npos);
    for (const char* key : {"Human_1_controller_1", "Human_4_device_2", "Controller_Type7", "Controller_Dir_0_key_0",
                            "Device_Dir_6_key_6"}) {
        EXPECT_FALSE(ini->HasKey("Controllers", key)) << key;
    }
}

TEST_F(SetupTest, AMissingFileIsWrittenWithEveryKeyAndTheDefaults) {
    const auto setup = Start();
    const auto ini = SavedIni();
    std::vector<std::pair<std::string, std::string>> keys = {
        {"Video", "Resolution X"},
        {"Video", "Resolution Y"},
        {"Video", "Resolution BPP"},
        {"Video", "Resolution Frequency"},
        {"Video", "Selected_Monitor"},
        {"Video", "Windowed"},
        {"Video", "Screen_Correction"},
        {"Video", "Details"},
        {"Video", "Background"},
        {"Video", "VSync"},
        {"Video", "Split_Screens_Switch_2_Players"},
        {"Video", "Split_Screens_Switch_3_Players"},
        {"Video", "Split_Screens_Switch_4_Players"},
        {"Video", "Show_Controller_Hints"},
        {"Audio", "Master_Volume"},
        {"Audio", "Music_Volume"},
        {"Audio", "SoundTrack"},
        {"Audio", "Narrator"},
        {"Language", "Language"},
        {"Player", "PlayerNameWH"},
        {"Player", "GameNameWH"},
        {"Player", "GameDescWH"},
        {"Player", "GamePassWH"},
        {"Others", "Unblock_Message"},
        {"Others", "Show_Fullscreen_Dialog"},
        {"Others", "lv"},
        {"Others", "WXS_Manual_Connect_Address"},
        {"Others", "WXS_Manual_Connect_Port"},
        {"Others", "App_Priority"},
    };
    for (int n = 1; n <= 4; ++n) {
        keys.emplace_back("Controllers", "Human_" + std::to_string(n) + "_device");
        keys.emplace_back("Controllers", "Human_Controller_Type" + std::to_string(n - 1));
    }
    for (int d = 0; d <= 6; ++d) {
        for (int k = 0; k <= 6; ++k) {
            keys.emplace_back("Controllers", "Device_Key_" + std::to_string(d) + "_key_" + std::to_string(k));
        }
    }
    for (const auto& [section, key] : keys) {
        EXPECT_TRUE(ini->HasKey(section, key)) << section << " " << key;
    }
    EXPECT_FALSE(ini->HasKey("Audio", "Sounds_On"));
    EXPECT_FALSE(ini->HasKey("Audio", "Sound_Device"));

    // The desktop mode of the primary monitor, full screen, and the defaults of the table.
    EXPECT_EQ(ini->ReadString("Video", "Resolution X", ""), "1920");
    EXPECT_EQ(ini->ReadString("Video", "Resolution Y", ""), "1080");
    EXPECT_EQ(ini->ReadString("Video", "Windowed", ""), "0");
    EXPECT_EQ(ini->ReadString("Audio", "Music_Volume", ""), "100");
    EXPECT_EQ(ini->ReadString("Others", "lv", ""), "ecsdp");
    EXPECT_EQ(ini->ReadString("Others", "WXS_Manual_Connect_Port", ""), "25778");
    EXPECT_EQ(ini->ReadString("Controllers", "Device_Key_0_key_2", ""), "163");
    EXPECT_EQ(ini->ReadString("Controllers", "Human_1_device", ""), "7");
    EXPECT_TRUE(setup->FullScreen);
    EXPECT_TRUE(setup->SoundsOn);
    EXPECT_EQ(setup->Language, "english");
}

TEST_F(SetupTest, SoundsOnAndTheSoundDeviceAreReadButNeverWritten) {
    WriteFile(SettingsPath(), "[Audio]\nSounds_On=0\nSound_Device=Speakers\n");
    const auto setup = Start();
    EXPECT_FALSE(setup->SoundsOn);
    EXPECT_EQ(setup->SoundDevice, "Speakers");
    setup->SoundsOn = true;
    setup->SoundDevice = "Headphones";
    ASSERT_TRUE(setup->SaveSettings());
    EXPECT_EQ(SavedIni()->ReadString("Audio", "Sounds_On", ""), "0");
    EXPECT_EQ(SavedIni()->ReadString("Audio", "Sound_Device", ""), "Speakers");
}

TEST_F(SetupTest, StartingInAWindowForcesTheResolutionPresetWhichTheNextSaveWrites) {
    WriteFile(SettingsPath(), "[Video]\nWindowed=1\nScreen_Correction=3\n");
    const auto setup = Start();
    EXPECT_FALSE(setup->FullScreen);
    EXPECT_EQ(setup->ScreenCorrection, 1);
    ASSERT_TRUE(setup->SaveSettings());
    EXPECT_EQ(SavedIni()->ReadInt32("Video", "Screen_Correction", -1), 1);
}

TEST_F(SetupTest, APlainHexPasswordIsReadAndSavedSealed) {
    const std::string plain = WideToHex(u"secret");
    WriteFile(SettingsPath(), "[Player]\nGamePassWH=" + plain + "\n");
    EXPECT_EQ(Start()->GamePass, u"secret");

    const std::string stored = SavedIni()->ReadString("Player", "GamePassWH", "");
    EXPECT_TRUE(stored.starts_with("S1:"));
    EXPECT_EQ(ReadFile(SettingsPath()).find(plain), std::string::npos);
    // The next start opens the sealed form.
    EXPECT_EQ(Start()->GamePass, u"secret");
}

TEST_F(SetupTest, ASealedPasswordThatWasChangedReadsAsEmpty) {
    {
        const auto setup = Start();
        setup->GamePass = u"pw";
        ASSERT_TRUE(setup->SaveSettings());
    }
    std::string stored = SavedIni()->ReadString("Player", "GamePassWH", "");
    ASSERT_GT(stored.size(), 4u);
    stored.back() = stored.back() == '0' ? '1' : '0';
    WriteFile(SettingsPath(), "[Video]\nWindowed=0\n[Player]\nGamePassWH=" + stored + "\n");
    EXPECT_EQ(Start()->GamePass, u"");
}

TEST_F(SetupTest, AFailedSaveKeepsTheOldFile) {
    const auto setup = Start();
    const std::string before = ReadFile(SettingsPath());
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(Folder.c_str(), 0500), 0);
        setup->MasterVolume = 7;
        EXPECT_FALSE(setup->SaveSettings());
        ASSERT_EQ(chmod(Folder.c_str(), 0700), 0);
        EXPECT_EQ(ReadFile(SettingsPath()), before);
    }

    // A settings path that is a folder is neither read nor replaced.
    std::filesystem::remove(SettingsPath());
    std::filesystem::create_directory(SettingsPath());
    EXPECT_FALSE(setup->SaveSettings());
    EXPECT_TRUE(std::filesystem::is_directory(SettingsPath()));
    EXPECT_FALSE(setup->LoadSettings());
}

TEST_F(SetupTest, ModesAreThe32BitOnesLargestFirstWithoutDuplicates) {
    Displays.Displays[0].Modes = {Mode(1024, 768, 32, 60),  Mode(800, 600, 16, 60),  Mode(1024, 768, 32, 75),
                                  Mode(1280, 1024, 32, 60), Mode(1024, 768, 32, 75), Mode(1024, 600, 32, 85),
                                  Mode(1024, 768, 24, 85)};
    const auto setup = Start();
    ASSERT_EQ(setup->MonitorCount, 2);
    EXPECT_THAT(setup->Monitors[0].Modes,
                ElementsAre(TDisplayMode{1280, 1024, 32, 60}, TDisplayMode{1024, 768, 32, 75},
                            TDisplayMode{1024, 768, 32, 60}, TDisplayMode{1024, 600, 32, 85}));
}

TEST_F(SetupTest, AMonitorWithoutAReadableDesktopModeGets800x600At70Hz) {
    Displays.Displays[0].Desktop = std::nullopt;
    Displays.Displays[1].Desktop = Mode(0, 0, 32, 60);
    const auto setup = Start();
    EXPECT_EQ(setup->Monitors[0].Desktop, (TDisplayMode{800, 600, 32, 70}));
    EXPECT_EQ(setup->Monitors[1].Desktop, (TDisplayMode{800, 600, 32, 70}));
    // It is also the resolution a missing settings file starts with.
    EXPECT_EQ(setup->ResolutionX, 800);
    EXPECT_EQ(setup->ResolutionY, 600);
    EXPECT_EQ(setup->Frequency, 70);
}

TEST_F(SetupTest, AModeIsFoundByItsFrequencyThenByItsSizeAndDepth) {
    const auto setup = Start();
    // Monitor 0 lists 1920 x 1080, 1024 x 768 and 800 x 600, all at 60 Hz.
    setup->FindMode(1024, 768, 60, 32);
    EXPECT_EQ(setup->SelectedMode, 1);
    setup->FindMode(800, 600, 75, 32);
    EXPECT_EQ(setup->SelectedMode, 2);
    setup->FindMode(800, 600, 60, 16);
    EXPECT_EQ(setup->SelectedMode, 0);
    // The save writes the selected mode, not the resolution fields.
    setup->FindMode(1024, 768, 60, 32);
    setup->SetResolutionX(640);
    ASSERT_TRUE(setup->SaveSettings());
    EXPECT_EQ(SavedIni()->ReadInt32("Video", "Resolution X", 0), 1024);
}

TEST_F(SetupTest, WithoutAny32BitModeTheSaveWritesTheResolutionInUse) {
    Displays.Displays[0].Modes = {Mode(1024, 768, 16, 60)};
    const auto setup = Start();
    ASSERT_TRUE(setup->Monitors[0].Modes.empty());
    setup->SetResolutionX(1111);
    setup->SetResolutionY(555);
    ASSERT_TRUE(setup->SaveSettings());
    EXPECT_EQ(SavedIni()->ReadInt32("Video", "Resolution X", 0), 1111);
    EXPECT_EQ(SavedIni()->ReadInt32("Video", "Resolution Y", 0), 555);
}

TEST_F(SetupTest, ViewportFactorsKeepTheAreaAndShowThePresetsProportions) {
    WriteFile(SettingsPath(), "[Video]\nWindowed=0\nResolution X=1024\nResolution Y=768\nScreen_Correction=3\n");
    const auto setup = Start();
    // 16:9 shown on a 4:3 resolution: a = 4/3.
    EXPECT_EQ(setup->ReferenceWidth, 1600);
    EXPECT_EQ(setup->ReferenceHeight, 900);
    EXPECT_FLOAT_EQ(setup->ViewportFactorX, 1.1547005f);
    EXPECT_FLOAT_EQ(setup->ViewportFactorY, 0.8660254f);
    EXPECT_EQ(setup->CorrectedWidth, 1182);
    EXPECT_EQ(setup->CorrectedHeight, 665);

    setup->SetScreenCorrection(1);
    EXPECT_EQ(setup->ViewportFactorX, 1.0f);
    EXPECT_EQ(setup->CorrectedWidth, 1024);
    EXPECT_EQ(setup->CorrectedHeight, 768);

    // The preset wraps: 14 is preset 2 (2:1). Without a resolution height the reference ratio alone counts.
    setup->SetScreenCorrection(14);
    EXPECT_EQ(setup->ScreenCorrection, 2);
    setup->SetResolutionY(0);
    EXPECT_FLOAT_EQ(setup->ViewportFactorX, 1.4142135f);
    EXPECT_FLOAT_EQ(setup->ViewportFactorY, 0.70710677f);

    // Sizes that give no ratio leave the picture uncorrected.
    setup->SetScreenCorrection(1);
    setup->SetResolutionX(0);
    EXPECT_EQ(setup->ViewportFactorX, 1.0f);
    EXPECT_EQ(setup->ViewportFactorY, 1.0f);
}

struct RecordingHooks : TMonitorSwitchHooks {
    void RestoreDisplayMode() override { Calls.push_back("restore"); }
    void MoveMainWindow(int32_t left, int32_t top) override {
        Calls.push_back("move " + std::to_string(left) + "," + std::to_string(top));
    }
    void SetFullscreenMode(int32_t width, int32_t height, int32_t bits, int32_t frequency, int32_t monitor) override {
        Calls.push_back("switch " + std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bits) +
                        "@" + std::to_string(frequency) + " on " + std::to_string(monitor));
    }
    std::vector<std::string> Calls;
};

TEST_F(SetupTest, SelectingAMonitorTakesItsSizeAndMovesTheSwitchedDisplay) {
    WriteFile(SettingsPath(), "[Video]\nWindowed=0\n");
    const auto setup = Start();
    RecordingHooks hooks;
    setup->MonitorHooks = &hooks;
    setup->DisplayChanged = true;
    setup->SelectMonitor(1, true);
    EXPECT_EQ(setup->SelectedMonitor, 1);
    EXPECT_EQ(setup->DesktopWidth, 1280);
    EXPECT_EQ(setup->ReferenceHeight, 1024);
    // The mode matching the monitor's size.
    EXPECT_EQ(setup->SelectedMode, 0);
    EXPECT_THAT(hooks.Calls, ElementsAre("restore", "move 1920,0", "switch 1280x1024x32@75 on 1"));

    // Past the last monitor wraps to the first; without a switched display the window only moves.
    hooks.Calls.clear();
    setup->DisplayChanged = false;
    setup->SelectMonitor(2, true);
    EXPECT_EQ(setup->SelectedMonitor, 0);
    EXPECT_THAT(hooks.Calls, ElementsAre("move 0,0"));

    hooks.Calls.clear();
    setup->SelectMonitor(0, true);
    EXPECT_TRUE(hooks.Calls.empty());
}

TEST_F(SetupTest, LanguagesAreNamedByLetterAndTheListHoldsTheOfferedOnes) {
    const auto setup = Start();
    const std::vector<std::pair<std::string, char>> letters = {
        {"english", 'e'}, {"Slovak", 's'},  {"CZECH", 'c'},   {"polski", 'p'}, {"russian", 'r'}, {"spanish", 'a'},
        {"french", 'f'},  {"italian", 'i'}, {"deutsch", 'd'}, {"German", 'd'}, {"klingon", 'e'},
    };
    for (const auto& [name, letter] : letters) {
        EXPECT_EQ(TSetup::LanguageLetter(name), letter) << name;
    }
    EXPECT_EQ(TSetup::LanguageName('d'), "deutsch");
    EXPECT_EQ(TSetup::LanguageName('x'), "english");
    EXPECT_TRUE(setup->IsLanguageSupported("Polski"));
    EXPECT_FALSE(setup->IsLanguageSupported("french"));

    LanguageTextHook = [](int32_t entry) { return Utf8ToUtf16(std::to_string(entry)); };
    setup->BuildLanguageList();
    EXPECT_THAT(setup->LanguageList,
                ElementsAre(TLanguageListEntry{u"1891", "english"}, TLanguageListEntry{u"1892", "czech"},
                            TLanguageListEntry{u"1893", "slovak"}, TLanguageListEntry{u"1897", "deutsch"},
                            TLanguageListEntry{u"1898", "polski"}));
    EXPECT_EQ(setup->LanguageIndex("slovak"), 2);
    EXPECT_EQ(setup->LanguageIndex("Slovak"), 0);

    LanguageTextHook = nullptr;
    setup->SupportedLetters = "fr";
    setup->BuildLanguageList();
    EXPECT_THAT(setup->LanguageList, ElementsAre(TLanguageListEntry{u"", "english"}));
}

std::string LanguageSelected;

TEST_F(SetupTest, LoadingSelectsTheLanguageRead) {
    WriteFile(SettingsPath(), "[Language]\nLanguage=czech\n");
    LanguageSelected.clear();
    SetLanguageHook = [](const std::string& name) { LanguageSelected = name; };
    Start();
    EXPECT_EQ(LanguageSelected, "czech");
}

std::vector<uint8_t> PingCacheFile(const std::vector<TWXAdressesPingCache>& entries) {
    datagen::TypedWriter writer;
    writer.Int32(static_cast<int32_t>(entries.size()));
    for (const TWXAdressesPingCache& entry : entries) {
        writer.String(entry.Address).Int32(entry.Ping);
    }
    return writer.Take();
}

const std::vector<TWXAdressesPingCache> ThreeServers = {
    {"wobbix.example.org:25778", 35}, {"", -1}, {"192.168.0.7:25000", 1200}};

TEST_F(SetupTest, ThePingCacheIsReadAtStartAndWrittenWithTheSettings) {
    WriteFile(CachePath(), PingCacheFile(ThreeServers));
    const auto setup = Start();
    EXPECT_EQ(PingCache, ThreeServers);

    PingCache = {{"10.0.0.1:1", 5}};
    ASSERT_TRUE(setup->SaveSettings());
    const std::vector<uint8_t> expected = PingCacheFile({{"10.0.0.1:1", 5}});
    EXPECT_EQ(ReadFile(CachePath()), std::string(expected.begin(), expected.end()));
    PingCache.clear();
    setup->LoadPingCache();
    EXPECT_THAT(PingCache, ElementsAre(TWXAdressesPingCache{"10.0.0.1:1", 5}));

    // An empty cache leaves the file as it is.
    PingCache.clear();
    EXPECT_TRUE(setup->SavePingCache());
    setup->LoadPingCache();
    EXPECT_EQ(PingCache.size(), 1u);
}

TEST_F(SetupTest, ACutOffPingCacheKeepsTheEntriesBeforeTheCut) {
    const auto setup = Start();
    const std::vector<uint8_t> whole = PingCacheFile(ThreeServers);
    // The ends of the three entries.
    const std::vector<size_t> ends = {4 + 4 + 24 + 4, 4 + 4 + 24 + 4 + 8, whole.size()};
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        WriteFile(CachePath(), std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length)));
        PingCache = {{"before", 1}};
        setup->LoadPingCache();
        if (length < 4) {
            EXPECT_THAT(PingCache, ElementsAre(TWXAdressesPingCache{"before", 1}));
            continue;
        }
        size_t complete = 0;
        while (complete < ends.size() && ends[complete] <= length) {
            ++complete;
        }
        EXPECT_EQ(PingCache, std::vector<TWXAdressesPingCache>(
                                 ThreeServers.begin(), ThreeServers.begin() + static_cast<ptrdiff_t>(complete)));
    }
}

TEST_F(SetupTest, ADamagedPingCacheStopsAtTheDamage) {
    const auto setup = Start();
    struct Case {
        const char* Name;
        size_t Offset;
        int32_t Value;
        size_t Kept;
    };
    const std::vector<Case> cases = {
        {"count far beyond the entries", 0, 0x7FFFFFFF, 3},
        {"negative count", 0, -1, 0},
        {"negative length of the second entry", 36, -1, 1},
        {"length above a megabyte", 4, (1 << 20) + 1, 0},
        {"length past the end", 36, 1000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        datagen::TypedWriter writer;
        writer.Bytes(PingCacheFile(ThreeServers));
        ASSERT_TRUE(writer.PatchInt32(c.Offset, c.Value));
        WriteFile(CachePath(), writer.Data());
        setup->LoadPingCache();
        EXPECT_EQ(PingCache, std::vector<TWXAdressesPingCache>(ThreeServers.begin(),
                                                               ThreeServers.begin() + static_cast<ptrdiff_t>(c.Kept)));
    }
}

} // namespace
} // namespace wx
