// The tutorial as a player starts it in the game its composition root builds: the main loop's tutorial
// command loads the tutorial level, its story script plays the instructor's lines and shows the controls,
// and the tour ends in the menu, which shows because the level's key has changed before the menu is asked.

#include "program_fixture.h"

#include "game/menu.h"
#include "level/story_script.h"
#include "world/wobbix.h"

#include <cstdint>
#include <set>

namespace wx {
namespace {

class TutorialRun : public test::ProgramFixture {};

TEST_F(TutorialRun, TheTutorialPlaysTheInstructorsLinesAndEndsWithTheMenuShown) {
    // The tour's five thousand steps run headless: no video driver that exists, so no frame is drawn.
    test::ScopedEnv noVideo{"SDL_VIDEODRIVER", "none"};
    Start();
    ASSERT_TRUE(RunUntil([] { return !StartupPending && GameMan != nullptr && WizMenu != nullptr; }));
    MainLoopCommand = CommandTutorial;
    ASSERT_TRUE(RunUntil([] { return CurrentLevel != nullptr && CurrentLevel->Key == "TUTORIAL"; }, 2000));
    TLevel* tutorial = CurrentLevel;
    ASSERT_TRUE(tutorial->StoryScript->IsRunning());
    EXPECT_FALSE(WizMenu->Visible) << "the tour keeps the screen to itself";

    std::set<int32_t> linesPlayed;
    const bool ended = RunUntil(
        [&] {
            if (CurrentLevel != tutorial) {
                return true;
            }
            const TWobbix* instructor = tutorial->Characters.empty() ? nullptr : tutorial->Characters.front();
            for (int32_t line = 264; line <= 268; ++line) {
                if (instructor != nullptr && instructor->FacePlaying(line)) {
                    linesPlayed.insert(line);
                }
            }
            return !tutorial->StoryScript->IsRunning();
        },
        12000);
    ASSERT_TRUE(ended) << "the tour did not end";
    ASSERT_EQ(CurrentLevel, tutorial);
    EXPECT_EQ(linesPlayed, (std::set<int32_t>{264, 265, 266, 267, 268}));
    EXPECT_EQ(tutorial->Key, "tutorial done...");
    EXPECT_TRUE(WizMenu->Visible) << "the tour ends in the menu";
}

} // namespace
} // namespace wx
