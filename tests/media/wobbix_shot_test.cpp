// The frame writer run as a user runs it, its pictures decoded and compared with the stored test scene.
// Tests that need a picture are skipped when the tool reports that no OpenGL context can be made here.

#include "support/demo_data.h"
#include "support/png_picture.h"
#include "support/scoped_env.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace wx {
namespace {

namespace fs = std::filesystem;

// The statuses tell the causes apart: 2 when the arguments are refused, 1 when a run fails for
// another reason, such as a missing level or an unwritable picture.
constexpr int ExitWritten = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
// Per channel, in 1/255: what another rasteriser's rounding may change in a correct frame.
constexpr int Tolerance = 2;

using test::Picture;
using test::ReadPng;

// A file that cannot be opened gives an empty string, because streaming from its closed buffer
// inserts nothing. A missing file and an empty one therefore look the same to the caller.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One run of the tool. Status starts at -1, which is none of the three exit codes above.
struct ShotResult {
    int Status = -1;
    std::string Errors;

    // Exit status 1 is shared with other failures, so the message decides. If the tool's wording
    // changed, the tests that skip on this would fail instead.
    bool NoOpenGl() const { return Status == ExitFailed && Errors.find("OpenGL context") != std::string::npos; }
};

class WobbixShotTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running. With an empty folder path, the files
    // below would become relative names in the working directory.
    void SetUp() override { ASSERT_FALSE(Folder.Path().empty()); }

    // Callers pass only the options; the program path is put in front of this function's own copy.
    // Runs within one test share the file names, and a picture from an earlier run stays until the
    // test removes it.
    ShotResult Shoot(std::vector<std::string> args) {
        args.insert(args.begin(), WOBBIX_SHOT_PATH);
        ShotResult result;
        const fs::path errors = Folder.Path() / "errors.txt";
        result.Status = test::RunProgram(std::move(args), Folder.Path() / "output.txt", errors);
        result.Errors = ReadText(errors);
        return result;
    }

    // A data root as the demo data tool writes it.
    static fs::path DemoDataRoot() {
        // This is EXPECT and not ASSERT because ASSERT returns without a value, which a function
        // returning a path cannot do. After a failure the test therefore goes on.
        EXPECT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
        return test::DemoDataRoot();
    }

    fs::path OutFile() const { return Folder.Path() / "frame.png"; }

    // GoogleTest builds a new fixture object for each test, so tests do not share this member,
    // while the runs within one test do.
    test::TempFolder Folder{"wobbix-shot"};
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, and inside a helper
// it would leave only the helper. Use it before checking for ExitWritten, since a run without a
// context ends with status 1 and would count as a failure.
#define SKIP_WITHOUT_OPENGL(result)                                                                                    \
    if ((result).NoOpenGl()) {                                                                                         \
        GTEST_SKIP() << "no OpenGL context can be made here: " << (result).Errors;                                     \
    }

TEST_F(WobbixShotTest, TestSceneMatchesTheStoredPictureWithinTwoLevelsPerChannel) {
    // Without --level the tool draws its built-in test scene, so no demo data is needed.
    const ShotResult result = Shoot({"--out", OutFile().string(), "--size", "128x96"});
    SKIP_WITHOUT_OPENGL(result);
    ASSERT_EQ(result.Status, ExitWritten) << result.Errors;

    const std::optional<Picture> drawn = ReadPng(OutFile());
    const std::optional<Picture> stored = ReadPng(fs::path(WOBBIX_SOURCE_DIR) / "tests/media/golden/test_scene.png");
    ASSERT_TRUE(drawn.has_value());
    ASSERT_TRUE(stored.has_value());
    // Equal sizes are required before the loops, because the drawn picture's coordinates are used
    // to read the stored one as well.
    ASSERT_EQ(drawn->Width, stored->Width);
    ASSERT_EQ(drawn->Height, stored->Height);
    int32_t differing = 0;
    for (int32_t y = 0; y < drawn->Height; y++) {
        for (int32_t x = 0; x < drawn->Width; x++) {
            const std::array<int, 4> a = drawn->At(x, y);
            const std::array<int, 4> b = stored->At(x, y);
            for (size_t channel = 0; channel < 4; channel++) {
                // The channels are plain ints, so the difference may be negative before abs.
                // Against a stored 204, a drawn 202 or 206 passes and 207 does not.
                if (std::abs(a[channel] - b[channel]) > Tolerance) {
                    // The increment sits in the condition, so every differing pixel is counted but
                    // only the first five are reported. A wholly wrong 128x96 picture would
                    // otherwise print 12288 failures.
                    if (differing++ < 5) {
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << channel << ": drawn "
                                      << a[channel] << ", stored " << b[channel];
                    }
                    // Leaves only the channel loop, so a pixel with several wrong channels counts
                    // once.
                    break;
                }
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels outside the tolerance";
}

// The colours the scene's parts must have, whatever picture is stored: each view's clear colour, the
// checker's two cells (white first) plain and tinted, the directional light at N.L = 0.8 on white, and the
// spot at its centre and outside its cone.
TEST_F(WobbixShotTest, TestSceneShowsBothViewsTheCheckerAndBothLights) {
    const ShotResult result = Shoot({"--out", OutFile().string(), "--size", "128x96"});
    SKIP_WITHOUT_OPENGL(result);
    ASSERT_EQ(result.Status, ExitWritten) << result.Errors;
    const std::optional<Picture> drawn = ReadPng(OutFile());
    ASSERT_TRUE(drawn.has_value());
    // The probes below use fixed coordinates up to (127, 95), so the size must be exact before any
    // pixel is read.
    ASSERT_EQ(drawn->Width, 128);
    ASSERT_EQ(drawn->Height, 96);

    struct Probe {
        const char* What;
        int32_t X, Y;
        std::array<int, 3> Rgb;
    };
    // Neighbouring probes pin edges: x = 15 is still background and x = 16 is the first cell, so
    // the checker must start exactly there. The tint multiplies per channel: (220, 40, 40) by
    // (255, 208, 96) / 255 gives 220, 32.6 and 15.1, hence (220, 33, 15). A full channel at N.L =
    // 0.8 gives 0.8 * 255 = 204.
    const Probe probes[] = {
        {"left view's clear colour", 0, 0, {32, 56, 104}}, {"right view's clear colour", 127, 95, {40, 90, 40}},
        {"left of the checker", 15, 9, {32, 56, 104}},     {"checker's first cell", 16, 9, {255, 255, 255}},
        {"checker's second cell", 20, 9, {220, 40, 40}},   {"checker's second row", 16, 13, {220, 40, 40}},
        {"tinted first cell", 81, 9, {255, 208, 96}},      {"tinted second cell", 85, 9, {220, 33, 15}},
        {"directional light", 30, 70, {204, 173, 102}},    {"directional light's first pixel", 8, 48, {204, 173, 102}},
        {"spot light's centre", 96, 67, {153, 204, 255}},  {"outside the spot light's cone", 72, 48, {0, 0, 0}},
    };
    for (const Probe& probe : probes) {
        const std::array<int, 4> pixel = drawn->At(probe.X, probe.Y);
        for (size_t channel = 0; channel < 3; channel++) {
            EXPECT_NEAR(pixel[channel], probe.Rgb[channel], Tolerance)
                << probe.What << " at (" << probe.X << ", " << probe.Y << ") channel " << channel;
        }
        // Alpha gets no tolerance: the written picture must be fully opaque, also where only the
        // clear colour shows.
        EXPECT_EQ(pixel[3], 255) << probe.What;
    }
}

TEST_F(WobbixShotTest, UsageErrorsExitTwoAndWriteNothing) {
    const std::string out = OutFile().string();
    // Each case must end with status 2 on any machine, so there is no skip: the arguments have to
    // be refused before OpenGL is needed. The player counts 0 and 5 come without a data root and
    // must still give a usage error, not a missing level.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--size", "64x64"},
        {"--out"},
        {"--out", ""},
        {"--out", out, "--size", "64"},
        {"--out", out, "--size", "0x64"},
        {"--out", out, "--size", "64x99999"},
        {"--out", out, "--size", "64x64junk"},
        {"--out", out, "--steps", "-1"},
        {"--out", out, "--steps", "many"},
        {"--out", out, "--level"},
        {"--out", out, "--colour", "red"},
        {"--out", out, "--level", "Logo", "--players", "0"},
        {"--out", out, "--level", "Logo", "--players", "5"},
        // A match needs a level.
        {"--out", out, "--players", "2"},
    };
    for (const std::vector<std::string>& args : cases) {
        // Each argument is quoted so that an empty one shows up as '' in the failure message.
        std::string shown;
        for (const std::string& arg : args) {
            shown += " '" + arg + "'";
        }
        const ShotResult result = Shoot(args);
        EXPECT_EQ(result.Status, ExitUsage) << shown;
        EXPECT_NE(result.Errors.find("usage: wobbix-shot"), std::string::npos) << shown;
        // All cases share this path, so a picture written by one of them would make the later ones
        // fail too.
        EXPECT_FALSE(fs::exists(OutFile())) << shown;
    }
}

TEST_F(WobbixShotTest, MissingLevelExitsOneWithAMessageAndWritesNothing) {
    const fs::path root = DemoDataRoot();
    const fs::path empty = Folder.Path() / "empty";
    fs::create_directory(empty);
    // The level is looked up once among real archives and once in a folder that exists but holds
    // nothing; both must end the same way.
    for (const fs::path& data : {root, empty}) {
        const ShotResult result =
            Shoot({"--out", OutFile().string(), "--data", data.string(), "--level", "Nowhere.map"});
        EXPECT_EQ(result.Status, ExitFailed) << data;
        // Status 1 alone could also mean a missing OpenGL context. Asking for the level's name,
        // without a skip, requires the lookup to fail before a context is made.
        EXPECT_NE(result.Errors.find("Nowhere.map"), std::string::npos) << result.Errors;
        EXPECT_FALSE(fs::exists(OutFile())) << data;
    }
}

TEST_F(WobbixShotTest, LevelOfTheDemoDataIsSteppedAndWrittenAtTheRequestedSize) {
    const fs::path root = DemoDataRoot();
    const ShotResult result = Shoot({"--out", OutFile().string(), "--size", "80x60", "--data", root.string(), "--level",
                                     "Logo.map", "--steps", "25"});
    SKIP_WITHOUT_OPENGL(result);
    ASSERT_EQ(result.Status, ExitWritten) << result.Errors;
    const std::optional<Picture> drawn = ReadPng(OutFile());
    ASSERT_TRUE(drawn.has_value());
    EXPECT_EQ(drawn->Width, 80);
    EXPECT_EQ(drawn->Height, 60);
    // The logo level is drawn, not just cleared: its sky, floors and characters give more than one colour.
    const std::array<int, 4> first = drawn->At(0, 0);
    // The flag stands in both loop conditions, so the search ends at the first pixel that differs
    // from the top left one. A picture that was only cleared would leave it false.
    bool varied = false;
    for (int32_t y = 0; y < drawn->Height && !varied; ++y) {
        for (int32_t x = 0; x < drawn->Width && !varied; ++x) {
            varied = drawn->At(x, y) != first;
        }
    }
    EXPECT_TRUE(varied);
    EXPECT_EQ(first[3], 255);
}

// The pixels that the test picks out of a part of a view of a four-way split picture: the part's left, top,
// width and height are fractions of the view.
int32_t CountInView(const Picture& picture, int32_t view, std::array<float, 4> part,
                    const std::function<bool(std::array<int, 4>)>& pick) {
    // Halves are rounded down, so with an odd size the last column or row belongs to no view.
    const int32_t viewWidth = picture.Width / 2;
    const int32_t viewHeight = picture.Height / 2;
    // Views are numbered row by row: 0 and 1 on top, 2 and 3 below. In a 400x300 picture a view is
    // 200x150, so view 3 with the part {0.35, 0, 0.3, 0.4} covers x from 270 to 329 and y from 150
    // to 209.
    const auto left = view % 2 * viewWidth + static_cast<int32_t>(part[0] * static_cast<float>(viewWidth));
    const auto top = view / 2 * viewHeight + static_cast<int32_t>(part[1] * static_cast<float>(viewHeight));
    const auto width = static_cast<int32_t>(part[2] * static_cast<float>(viewWidth));
    const auto height = static_cast<int32_t>(part[3] * static_cast<float>(viewHeight));
    int32_t count = 0;
    for (int32_t y = top; y < top + height; ++y) {
        for (int32_t x = left; x < left + width; ++x) {
            count += pick(picture.At(x, y)) ? 1 : 0;
        }
    }
    return count;
}

TEST_F(WobbixShotTest, AMatchOfFourLocalPlayersShowsTheLightInEveryViewDuringTheCountdownAndTheTablesAfterIt) {
    const fs::path root = DemoDataRoot();
    // The lit red lamp of the light, and the yellow of the followed player's name in the score table.
    const auto red = [](std::array<int, 4> pixel) { return pixel[0] > 230 && pixel[1] < 90 && pixel[2] < 90; };
    const auto yellow = [](std::array<int, 4> pixel) { return pixel[0] > 230 && pixel[1] > 200 && pixel[2] < 60; };
    // The light hangs at the top in the middle, the table in the top left corner.
    constexpr std::array<float, 4> Light{0.35f, 0.0f, 0.3f, 0.4f};
    constexpr std::array<float, 4> Table{0.0f, 0.0f, 0.3f, 0.3f};
    // Step 50 of the 180 steps of the countdown shows red; by step 300 the match runs.
    for (const auto& [step, countdown] : {std::pair<const char*, bool>{"50", true}, {"300", false}}) {
        SCOPED_TRACE(step);
        const ShotResult result = Shoot({"--out", OutFile().string(), "--size", "400x300", "--data", root.string(),
                                         "--level", "MED1_BacBac", "--steps", step, "--players", "4"});
        SKIP_WITHOUT_OPENGL(result);
        ASSERT_EQ(result.Status, ExitWritten) << result.Errors;
        const std::optional<Picture> drawn = ReadPng(OutFile());
        ASSERT_TRUE(drawn.has_value());
        for (int32_t view = 0; view < 4; ++view) {
            SCOPED_TRACE(view);
            // Both comparisons work in both directions: at step 50 red must be present and yellow
            // absent, at step 300 the reverse. One matching pixel is enough to count as present.
            EXPECT_EQ(CountInView(*drawn, view, Light, red) > 0, countdown);
            EXPECT_EQ(CountInView(*drawn, view, Table, yellow) > 0, !countdown);
        }
        // Removed so that the next round can only read a picture it wrote itself.
        fs::remove(OutFile());
    }
}

TEST_F(WobbixShotTest, ALevelNamedByItsArchivePathItsFileNameOrItsBareNameIsFound) {
    const fs::path root = DemoDataRoot();
    // The spellings differ in separator, letter case, folder and extension, and all must lead to
    // the same level.
    for (const char* name : {"Levels\\Logo.map", "Logo", "levels/logo.MAP"}) {
        const ShotResult result =
            Shoot({"--out", OutFile().string(), "--size", "16x16", "--data", root.string(), "--level", name});
        // Checked before the OpenGL question, so the lookup is still tested on machines that
        // cannot draw.
        EXPECT_EQ(result.Errors.find("is not in the archives"), std::string::npos) << name << ": " << result.Errors;
        if (!result.NoOpenGl()) {
            EXPECT_EQ(result.Status, ExitWritten) << name << ": " << result.Errors;
            EXPECT_TRUE(fs::exists(OutFile())) << name;
        }
        // Without this the next name's existence check could be met by the previous picture.
        // Removing a file that was never written is no error.
        fs::remove(OutFile());
    }
}

TEST_F(WobbixShotTest, PictureThatCannotBeWrittenExitsOne) {
    // The parent folder is deliberately not created, and the tool must not create it either.
    const fs::path out = Folder.Path() / "no such folder" / "frame.png";
    const ShotResult result = Shoot({"--out", out.string(), "--size", "32x32"});
    SKIP_WITHOUT_OPENGL(result);
    EXPECT_EQ(result.Status, ExitFailed);
    // A missing context would also give status 1, so the message has to show that writing was what
    // failed.
    EXPECT_NE(result.Errors.find("cannot write"), std::string::npos) << result.Errors;
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(WobbixShotTest, VideoDriverWithoutOpenGlExitsOneAndWritesNothing) {
    // SDL's dummy video driver offers no OpenGL, which forces the failure on every machine. This
    // pins the status and wording that the skips in the other tests rely on, so it must not skip
    // itself.
    const test::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    const ShotResult result = Shoot({"--out", OutFile().string(), "--size", "32x32"});
    EXPECT_TRUE(result.NoOpenGl()) << result.Status << ": " << result.Errors;
    EXPECT_FALSE(fs::exists(OutFile()));
}

} // namespace
} // namespace wx
