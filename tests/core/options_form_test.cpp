/*
 * Checks how the options form fits stored settings to the sound devices, language files and
 * monitors that are present. Tests write to the global Setup, build a form over fake displays and
 * a device list, and read the result back. FormCreate settles the sound device and loads the
 * language, while SelectedMonitor answers from the current settings without it. Setup, MassFile
 * and the language hooks are globals, so the fixture resets them after each test.
 */
#include "core/options_form.h"

#include "core/mass_file.h"
#include "core/setup.h"
#include "core/texts.h"
#include "datagen/archive_writer.h"
#include "datagen/language_writer.h"
#include "platform/displays.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

// Settings in a temporary user folder over two monitors, the second of them the primary one.
class OptionsFormTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(UserFolder.Path().empty());
        FakeDisplayEnumerator::Display first;
        first.Bounds = DisplayBounds{0, 0, 1280, 1024};
        first.Desktop = DisplayMode{1280, 1024, 32, 60};
        FakeDisplayEnumerator::Display second = first;
        second.Bounds = DisplayBounds{1280, 0, 1920, 1080};
        second.Primary = true;
        Displays.Displays = {first, second};
        // Comes after the displays are filled in, because MakeSetup hands them to the new settings
        // object.
        MakeSetup();
    }
    void TearDown() override {
        wx::Setup = nullptr;
        MassFile = nullptr;
        // The flag and the hooks outlive the test that set them, so they are cleared for the next
        // one.
        LanguageTableReady = false;
        SetLanguageHook = nullptr;
        LanguageTextHook = nullptr;
        LanguageSettingsHook = nullptr;
    }

    void MakeSetup() {
        // Cleared first so that the global does not point at the old settings while they are being
        // replaced.
        wx::Setup = nullptr;
        TheSetup = std::make_unique<TSetup>(UserFolder.Path().string(), Displays);
        wx::Setup = TheSetup.get();
    }

    test::TempFolder UserFolder{"wobbix-options-form"};
    FakeDisplayEnumerator Displays;
    std::unique_ptr<TSetup> TheSetup;
};

struct DeviceCase {
    const char* Name;
    const char* Stored;
    std::vector<std::string> Present;
    const char* Result;
};

void PrintTo(const DeviceCase& c, std::ostream* out) {
    *out << c.Name;
}

class SoundDeviceDefault : public OptionsFormTest, public testing::WithParamInterface<DeviceCase> {};

TEST_P(SoundDeviceDefault, AStoredDeviceStaysOnlyWhileItIsPresent) {
    const DeviceCase& c = GetParam();
    wx::Setup->SoundDevice = c.Stored;
    TOptionsForm form(Displays, [&c] { return c.Present; });
    // A stored name that is not in the list gives way to the first device, but an empty list
    // changes nothing: Headphones stays stored while no device is present.
    form.FormCreate();
    EXPECT_EQ(wx::Setup->SoundDevice, c.Result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundDeviceDefault,
    testing::Values(DeviceCase{"PresentDeviceStays", "Headphones", {"Speakers", "Headphones"}, "Headphones"},
                    DeviceCase{"GoneDeviceGivesTheFirst", "Headphones", {"Speakers", "HDMI"}, "Speakers"},
                    DeviceCase{"NoDeviceKeepsTheStoredName", "Headphones", {}, "Headphones"},
                    DeviceCase{"NoStoredDeviceGivesTheFirst", "", {"Speakers"}, "Speakers"}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.Name); });

TEST_F(OptionsFormTest, CreatingTheWindowLoadsTheLanguageOfTheSettings) {
    test::TempFolder data("wobbix-options-data");
    ASSERT_FALSE(data.Path().empty());
    const std::vector<datagen::LanguageEntry> german = {{1442, u"Läuft schon."}};
    auto file = datagen::KeyLineLanguageFile(german);
    ASSERT_TRUE(file);
    datagen::ArchiveWriter archive;
    ASSERT_TRUE(archive.AddFile("Languages\\WobbixDE.txt", *file));
    ASSERT_TRUE(archive.WriteTo((data.Path() / datagen::ArchiveFileName(1)).string()));
    // Constructed after the archive has been written, because the set looks for its archives at
    // that moment.
    TMassFile massFile(data.Path().string());
    MassFile = &massFile;
    ConnectLanguageHooks();
    wx::Setup->Language = "deutsch";
    // Set to false so that finding it true below can be credited to FormCreate.
    LanguageTableReady = false;

    TOptionsForm form(Displays, [] { return std::vector<std::string>(); });
    form.FormCreate();
    EXPECT_TRUE(LanguageTableReady);
    // The number of an entry in the language file is its index in the table.
    EXPECT_EQ(LanguageTexts[1442], u"Läuft schon.");
    EXPECT_EQ(wx::Setup->Language, "deutsch");
    LanguageTexts[1442].clear();

    // The archive holds no file for this language, and the name is stored all the same.
    SetLanguage(u"polski");
    EXPECT_EQ(wx::Setup->Language, "polski") << "the language switch stores its name in the settings";
    MassFile = nullptr;
}

struct MonitorCase {
    int32_t Setting;
    int32_t Monitor;
};

TEST_F(OptionsFormTest, TheSelectedMonitorIsThePrimaryForMinusOneAndStaysWithinTheMonitors) {
    TOptionsForm form(Displays, [] { return std::vector<std::string>(); });
    // The primary monitor has index 1, so -1 gives 1. Other values are limited to the range 0 to
    // 1: 7 becomes 1, and -5 becomes 0 and not the primary.
    for (const MonitorCase& c :
         {MonitorCase{-1, 1}, MonitorCase{0, 0}, MonitorCase{1, 1}, MonitorCase{7, 1}, MonitorCase{-5, 0}}) {
        wx::Setup->SelectedMonitor = c.Setting;
        EXPECT_EQ(form.SelectedMonitor(), c.Monitor) << "Selected_Monitor " << c.Setting;
    }
    // The display list is consulted anew on the next call, so emptying it takes effect on the same
    // form.
    Displays.Displays.clear();
    wx::Setup->SelectedMonitor = -1;
    EXPECT_EQ(form.SelectedMonitor(), 0) << "no monitors";
}

} // namespace
} // namespace wx
