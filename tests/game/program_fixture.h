#pragma once
// The game as its composition root builds it, on the demo data set, headless on the offscreen video driver
// and on a clock the test moves: each pass of the loop sees 10 ms, so each tick runs one step and draws its
// frame, as a machine that keeps up does.

#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/setup.h"
#include "game/game_man.h"
#include "game/game_parts.h"
#include "game/wobbix_program.h"
#include "level/level.h"
#include "media/mdx.h"
#include "platform/app.h"
#include "platform/gfx.h"
#include "support/demo_data.h"
#include "support/scoped_env.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wx::test {

// A frame as the main loop presented it.
struct TPresentedFrame {
    std::string LevelKey;
    int32_t Tick = -1;
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Rgba;
};

class ProgramFixture : public ::testing::Test {
protected:
    static constexpr int64_t PassMs = 10;

    void SetUp() override {
        ASSERT_FALSE(Home.Path().empty());
        ASSERT_TRUE(DemoDataWritten()) << "the demo data tool failed";
        GlDevice probe;
        if (!probe.Available()) {
            GTEST_SKIP() << "no OpenGL 3.3 core context can be made here";
        }
    }
    void TearDown() override { Program.reset(); }

    // Builds the program; second starts skip the first start's questions, as a player's second start does.
    void Start(bool firstStart = false) {
        LastFrame = TPresentedFrame{};
        TProgramOptions options;
        options.DataRoot = DemoDataRoot().string();
        options.UserFolder = (Home.Path() / "user").string();
        options.MainClock = &Time;
        options.FramePresented = [this] { OnFrame(); };
        options.FirstStartDone = !firstStart;
        Program = std::make_unique<TWobbixProgram>(options);
        Program->Show();
    }

    // Runs passes until the condition holds after one; false when it did not within the passes.
    bool RunUntil(const std::function<bool()>& condition, int32_t passes = 20000) {
        for (int32_t pass = 0; pass < passes && !Program->Closed(); ++pass) {
            Time.Advance(PassMs);
            Program->RunPass(0);
            if (condition()) {
                return true;
            }
        }
        return false;
    }

    bool RunToLevelStep(const std::string& key, int32_t tick) {
        return RunUntil([&] { return LastFrame.LevelKey == key && LastFrame.Tick >= tick; });
    }

    void OnFrame() {
        LastFrame = TPresentedFrame{};
        if (CurrentLevel == nullptr || MDX.Device() == nullptr) {
            return;
        }
        LastFrame.LevelKey = CurrentLevel->Key;
        LastFrame.Tick = CurrentLevel->Tick;
        if (KeepPixels) {
            MDX.Device()->ReadBackBuffer(LastFrame.Rgba, LastFrame.Width, LastFrame.Height);
        }
    }

    ScopedEnv Video{"SDL_VIDEODRIVER", "offscreen"};
    ScopedEnv Audio{"SDL_AUDIODRIVER", "dummy"};
    TempFolder Home{"wobbix-program-home"};
    ScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
    ScopedEnv Answers{"WOBBIX_MESSAGE_ANSWERS", "1,2"};
    VirtualClock Time;
    std::unique_ptr<TWobbixProgram> Program;
    // Frames are read back only while this is set: reading every frame would slow the runs down.
    bool KeepPixels = false;
    TPresentedFrame LastFrame;
};

// How many pixels of two frames of one size differ by more than the tolerance in some channel.
inline int32_t DifferingPixels(const TPresentedFrame& a, const TPresentedFrame& b, int tolerance) {
    if (a.Rgba.size() != b.Rgba.size()) {
        return -1;
    }
    int32_t differing = 0;
    for (size_t at = 0; at + 3 < a.Rgba.size(); at += 4) {
        for (size_t channel = 0; channel < 3; ++channel) {
            if (std::abs(a.Rgba[at + channel] - b.Rgba[at + channel]) > tolerance) {
                differing++;
                break;
            }
        }
    }
    return differing;
}

// The distinct colours of a frame, up to a limit: a frame of one colour is a black (or blank) screen.
inline int32_t DistinctColours(const std::vector<uint8_t>& rgba, int32_t limit) {
    std::vector<uint32_t> seen;
    for (size_t at = 0; at + 3 < rgba.size() && static_cast<int32_t>(seen.size()) < limit; at += 4) {
        const uint32_t colour = uint32_t{rgba[at]} << 16 | uint32_t{rgba[at + 1]} << 8 | rgba[at + 2];
        if (std::find(seen.begin(), seen.end(), colour) == seen.end()) {
            seen.push_back(colour);
        }
    }
    return static_cast<int32_t>(seen.size());
}

} // namespace wx::test
