// The start of the game on the demo data: the logo level plays, its timeline fades to black and queues the
// swap, and the menu's background level takes over with its characters rolling as computer players.

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "datagen/archive_writer.h"
#include "datagen/demo_figures.h"
#include "datagen/demo_levels.h"
#include "datagen/demo_replays.h"
#include "game/game_man.h"
#include "level/level.h"
#include "support/temp_folder.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

class LogoHandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Folder.Path().empty());
        datagen::ArchiveWriter writer;
        ASSERT_TRUE(datagen::AddDemoLevels(writer));
        ASSERT_TRUE(datagen::AddDemoReplays(writer));
        ASSERT_TRUE(datagen::AddDemoFigures(writer));
        ASSERT_TRUE(writer.WriteTo((Folder.Path() / datagen::ArchiveFileName(1)).string()));
        Root = Folder.Path().string() + "/";
        Archives = std::make_unique<TMassFile>(Root);
        MassFile = Archives.get();
        MainLoopCommand = 0;
    }
    void TearDown() override {
        MainLoopCommand = 0;
        CurrentLevel = nullptr;
        MassFile = nullptr;
    }

    static std::vector<TMyPoint> Centres(const TLevel& level) {
        std::vector<TMyPoint> centres;
        for (const TWobbix* body : level.Characters) {
            centres.push_back({body->CenterX, body->CenterY});
        }
        return centres;
    }

    test::TempFolder Folder{"logo-hand-over"};
    std::string Root;
    std::unique_ptr<TMassFile> Archives;
};

TEST_F(LogoHandOverTest, TheLogoFadesToTheMenuLevelWhoseCharactersThenRollAsComputerPlayers) {
    TGameMan manager;
    // The start-up order: the menu's background into one slot, the logo into the other, which is current.
    ASSERT_TRUE(manager.LoadLevel(std::string(datagen::BuiltInLevels()[10].MapFile), 0));
    manager.SetActiveLevel(manager.OtherLevel);
    ASSERT_TRUE(manager.LoadLevel(Root + "Levels\\Logo.map", 0));
    TLevel* logo = CurrentLevel;
    TLevel* background = manager.OtherLevel;
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(logo->Key, "LOGO");
    EXPECT_EQ(logo->Characters.size(), 9u);

    // The timeline fades at step 830 for 70 steps, holds one step and then queues the swap.
    int32_t steps = 0;
    while (MainLoopCommand != SwapLevelsCommand && steps < 2000) {
        logo->PlayStep();
        logo->CheckRestartTimer();
        steps += 1;
    }
    EXPECT_EQ(steps, 830 + 70 + 2);
    ASSERT_EQ(MainLoopCommand, SwapLevelsCommand);

    // What the main loop does with the queued swap.
    MainLoopCommand = 0;
    manager.SwapToOtherLevel();
    ASSERT_EQ(CurrentLevel, background);
    CurrentLevel->Wobbixs->SetAllBots();
    EXPECT_EQ(background->Tick, 0);
    ASSERT_FALSE(background->Characters.empty());

    const std::vector<TMyPoint> before = Centres(*background);
    for (int32_t i = 0; i < 300; ++i) {
        background->PlayStep();
        background->CheckRestartTimer();
    }
    EXPECT_EQ(background->Tick, 300);
    const std::vector<TMyPoint> after = Centres(*background);
    ASSERT_EQ(after.size(), before.size());
    bool moved = false;
    for (size_t i = 0; i < after.size(); ++i) {
        moved = moved || after[i].X != before[i].X || after[i].Y != before[i].Y;
    }
    EXPECT_TRUE(moved);
}

} // namespace
} // namespace wx
