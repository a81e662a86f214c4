/*
 * Drives a bare TLevel through PlayStep and checks what a step, a restart, a fade, a countdown and
 * a restart timer do to it, then loads a level from a small archive written on the spot. Much of
 * the outcome shows in process-wide globals such as MainLoopCommand, QuitRequested, ForceOneStep
 * and the current random state, not in the level itself. The fixture puts the level pointers and
 * main-loop flags back around each test but leaves the random state alone, so tests that look at
 * the seed first restart or step the level.
 */
#include "level/level.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "datagen/archive_writer.h"
#include "datagen/level_writer.h"
#include "level/game_settings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wx {
namespace {

// Repeats the generator's seed step without drawing numbers. The arithmetic must stay unsigned,
// since it relies on wrapping at 32 bits. From seed 0, two draws give 1 and then 134775814.
uint32_t AdvanceSeed(uint32_t seed, int draws) {
    for (int i = 0; i < draws; ++i) {
        seed = seed * 134775813u + 1u;
    }
    return seed;
}

// The main-loop globals and the level globals a test touches, back to their start values around it.
class LevelTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }

    static void ResetGlobals() {
        CurrentLevel = nullptr;
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        MassFile = nullptr;
        MainLoopCommand = 0;
        QuitRequested = false;
        ForceOneStep = false;
    }

    // Calls PlayStep alone. An armed restart timer is acted on by CheckRestartTimer, which a test
    // has to call itself.
    static void Steps(TLevel& level, int count) {
        for (int i = 0; i < count; ++i) {
            level.PlayStep();
        }
    }
};

TEST_F(LevelTest, ANewLevelBecomesCurrentAndOnlyClearsCurrentLevelWhenItIsTheCurrentOne) {
    auto first = std::make_unique<TLevel>();
    EXPECT_EQ(CurrentLevel, first.get());
    auto second = std::make_unique<TLevel>();
    EXPECT_EQ(CurrentLevel, second.get());
    // Destroying a level that is no longer current must leave the pointer to the newer one
    // untouched; otherwise replacing a level would lose its successor.
    first.reset();
    EXPECT_EQ(CurrentLevel, second.get());
    second.reset();
    EXPECT_EQ(CurrentLevel, nullptr);
}

TEST_F(LevelTest, EachStepCountsTheTickFlipsTheParityAndMarksEveryFourthStepAsSoundStep) {
    TLevel level;
    level.Restart(false, false);
    for (int32_t tick = 1; tick <= 9; ++tick) {
        level.PlayStep();
        SCOPED_TRACE(tick);
        EXPECT_EQ(level.Tick, tick);
        // Nine ticks cover two sound steps, 4 and 8, and end on an odd tick, where the parity is
        // 1.
        EXPECT_EQ(level.SoundStep, tick % 4 == 0);
        EXPECT_EQ(level.StepParity, tick % 2);
    }
}

TEST_F(LevelTest, EachStepEndsWithTheSeedOfItsTickAdvancedByItsLastTwoStageMarkers) {
    TLevel level;
    level.Restart(false, false);
    for (int32_t tick = 1; tick <= 3; ++tick) {
        level.PlayStep();
        // The expected seed depends on the tick number alone, not on where the previous step
        // ended: tick 3 starts from 3 and is advanced twice. An extra draw after the last stage
        // that sets the seed would break this.
        EXPECT_EQ(CurrentRandom().RandSeed, AdvanceSeed(static_cast<uint32_t>(tick), 2)) << "tick " << tick;
    }
}

TEST_F(LevelTest, TheStepTakesTheGameSpeedOfTheMatchSettingsSpeedIndex) {
    struct Case {
        int32_t SpeedIndex;
        float Speed;
    };
    // Indexes outside the table count as its nearest end.
    const Case cases[] = {{0, 0.6f}, {3, 0.9f}, {4, 1.0f}, {5, 1.4f}, {9, 1.4f}, {-1, 0.6f}};
    TGameSettings settings;
    MatchSettings = &settings;
    for (const Case& c : cases) {
        TLevel level;
        // Set after the level is built but before its step, so the speed must be taken during
        // PlayStep and not at construction.
        settings.SpeedIndex = c.SpeedIndex;
        level.PlayStep();
        EXPECT_EQ(level.GameSpeed, c.Speed) << "speed index " << c.SpeedIndex;
    }
    // The settings are a local of this test, so the global pointer is dropped before they go out
    // of scope; TearDown runs only after that.
    MatchSettings = nullptr;
}

TEST_F(LevelTest, RestartReturnsToTickZeroWithTheFixedSeedAndAsksForOneStep) {
    TLevel level;
    // An odd number of steps leaves the parity at 1, so the 0 expected after the restart is a real
    // change.
    Steps(level, 7);
    // Control recorded at step 11 gives the record a length, so the 0 below shows that a normal
    // restart empties it.
    level.InputRecord.RecordControl(0, 0, 0, 11);
    // Cleared by hand so that the true expected below can only come from Restart.
    ForceOneStep = false;

    level.Restart(false, false);

    EXPECT_EQ(level.Tick, 0);
    EXPECT_EQ(level.StepParity, 0);
    EXPECT_TRUE(ForceOneStep);
    EXPECT_FALSE(level.ReplayMode);
    EXPECT_FALSE(level.MatchFinished);
    EXPECT_EQ(level.RecordedLength(), 0);
    // The table is refilled from seed 100, and the first check value is the first draw from seed 100.
    TRandomState fresh;
    int32_t firstDraw = 0;
    {
        // The scope makes the fresh state current just for this block. After it, CurrentRandom()
        // is again the state the restart left, and the two can be compared.
        TRandomScope scope(fresh);
        ResetRandomTable();
        // Set after the table is filled, so the draw starts from 100 whatever the filling did to
        // the seed.
        CurrentRandom().RandSeed = 100;
        firstDraw = Random(1000);
    }
    EXPECT_EQ(CurrentRandom().Table, fresh.Table);
    EXPECT_EQ(CurrentRandom().TablePosition, 0);
    EXPECT_EQ(level.CheckValues[0], firstDraw);
}

TEST_F(LevelTest, EveryRestartLeavesTheSameRandomStateWhateverRanBefore) {
    TLevel level;
    level.Restart(false, false);
    TRandomState first = CurrentRandom();
    for (int run = 0; run < 2; ++run) {
        // Runs 3 steps the first time and 43 the second, and the extra draw after them moves the
        // state on outside a step, so each restart begins from a different random state.
        Steps(level, 3 + 40 * run);
        Random(77);
        level.Restart(false, false);
        EXPECT_EQ(CurrentRandom().RandSeed, first.RandSeed);
        EXPECT_EQ(CurrentRandom().Table, first.Table);
        EXPECT_EQ(CurrentRandom().TablePosition, first.TablePosition);
    }
}

TEST_F(LevelTest, AReplayRestartKeepsTheRecordAndMarksTheLevelFinished) {
    TLevel level;
    level.InputRecord.RecordControl(0, 0, 0, 39);
    level.Restart(true, false);
    EXPECT_TRUE(level.ReplayMode);
    EXPECT_TRUE(level.MatchFinished);
    // Steps count from 0, so a last entry at step 39 makes a length of 40. A restart with false as
    // its first argument would have emptied the record.
    EXPECT_EQ(level.RecordedLength(), 40);
}

TEST_F(LevelTest, AFadeRunsItsCommandOnTheSecondStepAfterReachingItsEndColour) {
    struct Case {
        const char* Action;
        int32_t Command;
        bool Quit;
    };
    const Case cases[] = {
        {"~swap_levels~", SwapLevelsCommand, false},
        {"~quit~", 0, true},
        {"something else", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Action);
        // MainLoopCommand and QuitRequested outlive the level. Without this, the quit of the
        // second case would still be set in the third, which expects none.
        ResetGlobals();
        TLevel level;
        level.StartFade(0x00000000u, 0xFF000000u, 70, c.Action);
        // Step 70 reaches the end colour and step 71 still holds it with the fade active; the
        // single step further down is the 72nd, which ends the fade and runs its command. An
        // unknown action ends the fade with no other effect.
        Steps(level, 71);
        EXPECT_TRUE(level.Fade.Active);
        EXPECT_EQ(level.Fade.Step, 70);
        EXPECT_EQ(MainLoopCommand, 0);
        EXPECT_FALSE(QuitRequested);
        level.PlayStep();
        EXPECT_FALSE(level.Fade.Active);
        EXPECT_EQ(MainLoopCommand, c.Command);
        EXPECT_EQ(QuitRequested, c.Quit);
    }
}

TEST_F(LevelTest, TheWorldStandsStillUntilTheCountdownReachesItsGoMark) {
    TLevel level;
    level.GameSpeed = 0.6f;
    level.StartCountdown();
    EXPECT_EQ(level.CountdownLength, 180);
    EXPECT_EQ(level.CountdownGo, 45);
    // 180 - 134 leaves 46, one above the go mark, so the tick has not moved. The next step reaches
    // 45 and is already played as tick 1.
    Steps(level, 134);
    EXPECT_EQ(level.Tick, 0);
    EXPECT_EQ(level.CountdownLeft, 46);
    level.PlayStep();
    EXPECT_EQ(level.Tick, 1);
    EXPECT_EQ(level.CountdownLeft, 45);
}

TEST_F(LevelTest, AnArmedRestartTimerRestartsTheLevelAfterTheStepThatRunsItOut) {
    TLevel level;
    level.ArmRestartTimer(2, false);
    level.PlayStep();
    // The timer is run down in PlayStep, but the restart happens here, between steps. Armed with
    // 2, it survives the first pair of calls and restarts on the second, which puts the tick back
    // from 2 to 0.
    level.CheckRestartTimer();
    EXPECT_EQ(level.Tick, 1);
    level.PlayStep();
    level.CheckRestartTimer();
    EXPECT_EQ(level.Tick, 0);
    EXPECT_FALSE(level.RestartArmed);
}

TEST_F(LevelTest, LoadingTakesOnlyFilesOfTheArchiveSetAndKeysTheLevelByItsFileName) {
    test::TempFolder folder("level-load");
    ASSERT_FALSE(folder.Path().empty());
    datagen::ArchiveWriter writer;
    ASSERT_TRUE(datagen::AddLevelFile(writer, "Tutorial.map", datagen::DemoStyleLevel("Tutorial")));
    ASSERT_TRUE(writer.WriteTo((folder.Path() / datagen::ArchiveFileName(1)).string()));
    std::string root = folder.Path().string() + "/";
    TMassFile archives(root);
    MassFile = &archives;

    // Declared after the archives, so it is destroyed before them and MassFile stays valid for as
    // long as the level lives.
    TLevel level;
    EXPECT_FALSE(level.LoadFromFile(root + "Levels\\Missing.map", 0));
    // A failed load leaves the title of a new level in place and does not ask for a step.
    EXPECT_EQ(level.Title, "Enter level name!");
    EXPECT_FALSE(ForceOneStep);

    EXPECT_TRUE(level.LoadFromFile(root + "Levels\\Tutorial.map", 0));
    EXPECT_EQ(level.Title, "Tutorial");
    // The key is the file name in upper case without folder and extension, while FileName keeps
    // the path just as it was passed in.
    EXPECT_EQ(level.Key, "TUTORIAL");
    EXPECT_EQ(level.FileName, root + "Levels\\Tutorial.map");
    EXPECT_TRUE(ForceOneStep);
}

} // namespace
} // namespace wx
