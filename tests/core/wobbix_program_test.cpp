// The game program as a player's desktop or a service manager starts it: headless, on a data root written
// by the demo data tool, with its user folder and lock in a temporary home.

#include "core/mass_file.h"
#include "core/setup.h"
#include "datagen/archive_writer.h"
#include "datagen/demo_levels.h"
#include "datagen/demo_texts.h"
#include "platform/text.h"
#include "support/scoped_env.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wx {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

// Generous: the sanitizer build starts slowly. Waiting is bounded so that a hang fails the test instead of
// stalling the run; nothing is measured.
constexpr auto PatienceLimit = std::chrono::seconds(60);

std::string EnglishText(int32_t entry) {
    for (const datagen::LanguageEntry& line : datagen::EnglishTexts()) {
        if (line.Number == entry) {
            return Utf16ToUtf8(line.Text);
        }
    }
    return {};
}

using test::ReadText;

// One running copy of the game with its output in files.
class RunningGame : public test::RunningProgram {
public:
    RunningGame(const fs::path& outFile, const fs::path& errFile) : RunningProgram(WOBBIX_PATH, outFile, errFile) {}
    bool WaitForOutput(const std::string& text) { return RunningProgram::WaitForOutput(text, PatienceLimit); }
    std::optional<int> Terminate() { return RunningProgram::Terminate(PatienceLimit); }
    std::optional<int> WaitForExit() { return RunningProgram::WaitForExit(PatienceLimit); }
};

// A temporary home, runtime folder and data root, and the environment of a headless start pointing at them.
class WobbixProgramTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Root.Path().empty());
        fs::create_directories(Home);
        fs::create_directories(Runtime);
        chmod(Runtime.c_str(), 0700);
        ASSERT_EQ(test::RunProgram({WOBBIX_MKDATA_PATH, Data.string()}, {}, {}), 0);
    }

    fs::path UserFolder() const { return Home / "Wobbix Tournament files"; }

    // Writes the archive again without the file at path (folder and name as the archive stores them).
    void RemoveFromData(const std::string& folder, const std::string& name) {
        const std::string archivePath = (Data / datagen::ArchiveFileName(1)).string();
        TMassFileFile archive;
        ASSERT_TRUE(archive.Open(archivePath));
        ASSERT_TRUE(archive.ReadDirectory());
        datagen::ArchiveWriter writer;
        bool removed = false;
        for (const TMassDirHeader& dir : archive.Directories()) {
            for (const TMassFileHeader& file : dir.Files) {
                if (dir.Name == folder && file.Name == name) {
                    removed = true;
                    continue;
                }
                std::vector<uint8_t> bytes;
                ASSERT_TRUE(archive.ExtractRecord(file, bytes));
                ASSERT_TRUE(writer.AddFile(dir.Name + file.Name, std::move(bytes)));
            }
        }
        ASSERT_TRUE(removed) << folder << name << " is not in the demo data";
        ASSERT_TRUE(writer.WriteTo(archivePath + ".new"));
        fs::rename(archivePath + ".new", archivePath);
    }

    test::TempFolder Root{"wobbix-program"};
    fs::path Home = Root.Path() / "home";
    fs::path Runtime = Root.Path() / "runtime";
    fs::path Data = Root.Path() / "data";
    ScopedEnv HomeEnv{"HOME", Home.c_str()};
    ScopedEnv ConfigEnv{"XDG_CONFIG_HOME", (Home / ".config").c_str()};
    ScopedEnv RuntimeEnv{"XDG_RUNTIME_DIR", Runtime.c_str()};
    ScopedEnv DataEnv{"WOBBIX_DATA_ROOT", Data.c_str()};
    ScopedEnv VideoEnv{"SDL_VIDEODRIVER", "offscreen"};
    ScopedEnv AudioEnv{"SDL_AUDIODRIVER", "dummy"};
    // No display to show a box on: each message goes to the error output and is answered with its first
    // button.
    ScopedEnv DisplayEnv{"DISPLAY", nullptr};
    ScopedEnv WaylandEnv{"WAYLAND_DISPLAY", nullptr};
    ScopedEnv AnswersEnv{"WOBBIX_MESSAGE_ANSWERS", nullptr};
};

TEST_F(WobbixProgramTest, AHeadlessGameStartsRunsAndEndsCleanlyOnSigterm) {
    RunningGame game(Root.Path() / "out", Root.Path() / "err");
    ASSERT_TRUE(game.Started());
    // A first start probes the firewall and then asks about full screen; the answer starts the game.
    ASSERT_TRUE(game.WaitForOutput(EnglishText(1365))) << ReadText(Root.Path() / "err");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(game.Terminate(), std::optional<int>(0)) << ReadText(Root.Path() / "err");
    const fs::path settings = UserFolder() / SettingsFileName;
    ASSERT_TRUE(fs::exists(settings));
    EXPECT_NE(ReadText(settings).find("Unblock_Message"), std::string::npos);
}

TEST_F(WobbixProgramTest, ASecondCopyTellsThePlayerAndEndsWithAFailureStatus) {
    RunningGame first(Root.Path() / "out1", Root.Path() / "err1");
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(first.WaitForOutput(EnglishText(1884).substr(0, 20))) << ReadText(Root.Path() / "err1");

    const std::string expected = EnglishText(1442);
    ASSERT_FALSE(expected.empty());
    // The second copy writes the same settings, so it must see the first whatever runtime folder its
    // session gave it.
    const fs::path otherRuntime = Root.Path() / "other-runtime";
    fs::create_directories(otherRuntime);
    const std::vector<std::pair<const char*, const char*>> runtimes = {
        {"the same runtime folder", Runtime.c_str()},
        {"another runtime folder", otherRuntime.c_str()},
        {"no runtime folder", nullptr},
    };
    for (const auto& [name, runtime] : runtimes) {
        ScopedEnv secondRuntime("XDG_RUNTIME_DIR", runtime);
        const fs::path secondErr = Root.Path() / "err2";
        // A second copy that missed the first would play on, so it runs only as long as patience lasts.
        RunningGame second(Root.Path() / "out2", secondErr);
        ASSERT_TRUE(second.Started());
        const std::optional<int> secondStatus = second.WaitForExit();
        ASSERT_TRUE(secondStatus.has_value()) << name << ": the second copy did not stop";
        EXPECT_NE(*secondStatus, 0) << name;
        EXPECT_NE(ReadText(secondErr).find(expected), std::string::npos) << name << ": " << ReadText(secondErr);
    }

    EXPECT_EQ(first.Terminate(), std::optional<int>(0)) << "the first copy is not disturbed";
}

TEST_F(WobbixProgramTest, AMissingLevelFileStopsTheStartWithADataError) {
    const std::string firstLevel(datagen::BuiltInLevels()[0].MapFile);
    RemoveFromData("LEVELS\\", AsciiUpperCase(firstLevel));
    const fs::path err = Root.Path() / "err";
    const int status = test::RunProgram({WOBBIX_PATH}, Root.Path() / "out", err);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1);
    EXPECT_NE(ReadText(err).find("Data compatibility error."), std::string::npos) << ReadText(err);
}

TEST_F(WobbixProgramTest, AMissingLogoLevelStopsTheStartWithADataError) {
    RemoveFromData("LEVELS\\", "LOGO.MAP");
    const fs::path err = Root.Path() / "err";
    const int status = test::RunProgram({WOBBIX_PATH}, Root.Path() / "out", err);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1);
    EXPECT_NE(ReadText(err).find("Data compatibility error."), std::string::npos) << ReadText(err);
}

// A machine whose graphics offer no OpenGL 3.3 core profile: the player is told and the game ends with a
// failure status instead of showing a black window.
TEST_F(WobbixProgramTest, WithoutUsableGraphicsTheStartShowsItsMessageAndEndsWithAFailureStatus) {
    ScopedEnv oldGl{"MESA_GL_VERSION_OVERRIDE", "2.1"};
    const fs::path err = Root.Path() / "err";
    const int status = test::RunProgram({WOBBIX_PATH}, Root.Path() / "out", err);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1);
    const std::string expected = EnglishText(905);
    ASSERT_FALSE(expected.empty());
    EXPECT_NE(ReadText(err).find(expected), std::string::npos) << ReadText(err);
}

} // namespace
} // namespace wx
