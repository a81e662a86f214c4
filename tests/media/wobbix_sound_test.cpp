// The sound tool run as a user runs it, on the demo data, with SDL's dummy audio driver: it plays the
// positional pass and the music and ends by itself.

#include "support/demo_data.h"
#include "support/scoped_env.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace wx {
namespace {

namespace fs = std::filesystem;

std::string SoundToolPath() {
    return WOBBIX_SOUND_PATH;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WobbixSoundTest : public testing::Test {
protected:
    // Both checks are fatal, so a tool that was not built gives one clear message instead of a
    // failed run in each test.
    void SetUp() override {
        ASSERT_FALSE(Folder.Path().empty());
        ASSERT_TRUE(fs::exists(SoundToolPath())) << "build the wobbix-sound target";
    }

    // Output and Errors are replaced on every call and describe only the latest run.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), SoundToolPath());
        const int status = test::RunProgram(std::move(args), Folder.Path() / "out.txt", Folder.Path() / "err.txt");
        Output = ReadText(Folder.Path() / "out.txt");
        Errors = ReadText(Folder.Path() / "err.txt");
        return status;
    }

    test::TempFolder Folder{"wobbix-sound"};
    // As a member this is set before SetUp and stays for every run of the test. The dummy driver
    // needs no sound hardware.
    test::ScopedEnv Driver{"SDL_AUDIODRIVER", "dummy"};
    std::string Output;
    std::string Errors;
};

TEST_F(WobbixSoundTest, OnTheDemoDataThePassAndTheMusicPlayAndTheToolEndsWell) {
    ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
    const fs::path& root = test::DemoDataRoot();
    ASSERT_EQ(Run({"--data", root.string(), "--seconds", "0.4"}), 0) << Errors;
    EXPECT_NE(Output.find("music faded out"), std::string::npos) << Output;
    // The fade must be reported in any case, but the playing lines are required only when the tool
    // says that it opened an audio driver.
    if (Output.find("audio: driver") != std::string::npos) {
        EXPECT_NE(Output.find("playing"), std::string::npos) << Output;
        EXPECT_NE(Output.find("music: Music\\wob-jumpup-mini.ogg playing"), std::string::npos) << Output;
    }
}

TEST_F(WobbixSoundTest, ArchivesWithoutSoundsAndBadArgumentsAreRefused) {
    // This folder is never created, so the data root itself is missing. That is a failed run with
    // status 1, unlike the bad arguments below, which give 2.
    EXPECT_EQ(Run({"--data", (Folder.Path() / "empty").string(), "--seconds", "0.1"}), 1);
    EXPECT_NE(Errors.find("no sample library"), std::string::npos) << Errors;
    // The bad values are a zero duration, a word instead of a number, an option without its value
    // and a volume of 3.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--seconds", "0"}, {"--seconds", "x"}, {"--seconds"}, {"--volume", "3"}}) {
        EXPECT_EQ(Run(args), 2) << args.front();
    }
}

} // namespace
} // namespace wx
