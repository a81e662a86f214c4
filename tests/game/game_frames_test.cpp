// The game program as a player starts it, run as a real process on the offscreen video driver: its first
// frames of the logo level and of the menu's background level are drawn, and equal the frames the frame
// writer makes of the same level and step.

#include "support/png_picture.h"
#include "support/scoped_env.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wx {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

// Generous, for the sanitizer build; waiting is bounded so that a hang fails instead of stalling the run.
constexpr auto PatienceLimit = std::chrono::seconds(120);

using test::ReadText;

// The captured frame of a level, whatever step it shows; nothing while none is written.
std::optional<fs::path> CapturedFrame(const fs::path& folder, const std::string& key) {
    if (!fs::exists(folder)) {
        return std::nullopt;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(key + "-", 0) == 0 && entry.path().extension() == ".png") {
            return entry.path();
        }
    }
    return std::nullopt;
}

int32_t StepOf(const fs::path& frame, const std::string& key) {
    const std::string stem = frame.stem().string();
    return std::stoi(stem.substr(key.size() + 1));
}

// The pixels of two pictures of one size that differ by more than the tolerance in a colour channel.
int32_t DifferingPixels(const test::Picture& a, const test::Picture& b, int tolerance) {
    int32_t differing = 0;
    for (size_t at = 0; at + 3 < a.Rgba.size() && at + 3 < b.Rgba.size(); at += 4) {
        for (size_t channel = 0; channel < 3; ++channel) {
            if (std::abs(a.Rgba[at + channel] - b.Rgba[at + channel]) > tolerance) {
                differing++;
                break;
            }
        }
    }
    return differing;
}

// The mean colour of a row: the sky's gradient makes the rows at the top and lower down differ.
std::array<double, 3> RowMean(const test::Picture& picture, int32_t row) {
    std::array<double, 3> sum{};
    for (int32_t x = 0; x < picture.Width; ++x) {
        const size_t at = (static_cast<size_t>(row) * static_cast<size_t>(picture.Width) + static_cast<size_t>(x)) * 4;
        for (size_t channel = 0; channel < 3; ++channel) {
            sum[channel] += picture.Rgba[at + channel];
        }
    }
    for (double& channel : sum) {
        channel /= picture.Width;
    }
    return sum;
}

class GameFrames : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Root.Path().empty());
        fs::create_directories(Home);
        fs::create_directories(Frames);
        ASSERT_EQ(test::RunProgram({WOBBIX_MKDATA_PATH, Data.string()}, Root.Path() / "mkdata.out", {}), 0);
    }

    // Starts the game, waits until it has written a frame of every level key, and ends it.
    void RunGameUntilCaptured(const std::vector<std::string>& keys) {
        const fs::path out = Root.Path() / "game.out";
        const fs::path err = Root.Path() / "game.err";
        test::RunningProgram game(WOBBIX_PATH, out, err);
        ASSERT_TRUE(game.Started());
        const bool all = game.WaitFor(
            [&] {
                return std::all_of(keys.begin(), keys.end(),
                                   [&](const std::string& key) { return CapturedFrame(Frames, key).has_value(); });
            },
            PatienceLimit);
        const bool endedEarly = game.Exited();
        const std::optional<int> status = game.Terminate(PatienceLimit);
        const fs::path errorLog = Home / "Wobbix Tournament files" / "Wobbix Tournament - error log.txt";
        ASSERT_TRUE(all) << "the game did not show every level" << (endedEarly ? " and ended by itself" : "")
                         << " (status " << status.value_or(-1) << "); its output:\n"
                         << ReadText(out) << ReadText(err) << ReadText(errorLog);
        EXPECT_EQ(status, std::optional<int>(0)) << ReadText(err);
    }

    std::optional<test::Picture> Shot(const std::string& level, int32_t step) {
        const fs::path file = Root.Path() / (level + "-shot.png");
        const int status = test::RunProgram({WOBBIX_SHOT_PATH, "--out", file.string(), "--size", "800x600", "--data",
                                             Data.string(), "--level", level, "--steps", std::to_string(step)},
                                            Root.Path() / "shot.out", Root.Path() / "shot.err");
        EXPECT_EQ(status, 0) << ReadText(Root.Path() / "shot.err");
        return test::ReadPng(file);
    }

    test::TempFolder Root{"wobbix-frames"};
    fs::path Home = Root.Path() / "home";
    fs::path Data = Root.Path() / "data";
    fs::path Frames = Root.Path() / "frames";
    ScopedEnv HomeEnv{"HOME", Home.c_str()};
    ScopedEnv ConfigEnv{"XDG_CONFIG_HOME", (Home / ".config").c_str()};
    ScopedEnv DataEnv{"WOBBIX_DATA_ROOT", Data.c_str()};
    ScopedEnv VideoEnv{"SDL_VIDEODRIVER", "offscreen"};
    ScopedEnv AudioEnv{"SDL_AUDIODRIVER", "dummy"};
    ScopedEnv DisplayEnv{"DISPLAY", nullptr};
    ScopedEnv WaylandEnv{"WAYLAND_DISPLAY", nullptr};
    // A player's first start: the firewall notice is closed, and the game is to run in a window.
    ScopedEnv AnswersEnv{"WOBBIX_MESSAGE_ANSWERS", "1,2"};
    ScopedEnv CaptureEnv{"WOBBIX_FRAME_CAPTURE", Frames.c_str()};
    ScopedEnv CaptureAtEnv{"WOBBIX_FRAME_CAPTURE_AT", "LOGO@200,KOS1_GRANON@120"};
};

TEST_F(GameFrames, TheLogoAndTheMenuBackgroundAreDrawnAsTheFrameWriterDrawsThem) {
    RunGameUntilCaptured({"LOGO", "KOS1_GRANON"});
    for (const auto& [key, level] : {std::pair<std::string, std::string>{"LOGO", "Logo.map"},
                                     std::pair<std::string, std::string>{"KOS1_GRANON", "KOS1_Granon.map"}}) {
        SCOPED_TRACE(level);
        const std::optional<fs::path> captured = CapturedFrame(Frames, key);
        ASSERT_TRUE(captured.has_value());
        const std::optional<test::Picture> game = test::ReadPng(*captured);
        ASSERT_TRUE(game.has_value());
        ASSERT_EQ(game->Width, 800);
        ASSERT_EQ(game->Height, 600);
        // The sky's gradient: the top of the picture is another colour than lower down.
        const std::array<double, 3> top = RowMean(*game, 0);
        const std::array<double, 3> lower = RowMean(*game, 300);
        EXPECT_GT(std::abs(top[0] - lower[0]) + std::abs(top[1] - lower[1]) + std::abs(top[2] - lower[2]), 3.0);

        const std::optional<test::Picture> shot = Shot(level, StepOf(*captured, key));
        ASSERT_TRUE(shot.has_value());
        ASSERT_EQ(shot->Width, game->Width);
        ASSERT_EQ(shot->Height, game->Height);
        EXPECT_EQ(DifferingPixels(*game, *shot, 2), 0)
            << "the game's frame " << captured->filename() << " differs from the frame writer's";
    }
}

} // namespace
} // namespace wx
