// The demo data's levels as the game loads them: every level file of the demo archive read through
// TLevel::LoadFromFile, played for a while, and the menu background level's replay played back.

#include "core/mass_file.h"
#include "datagen/demo_levels.h"
#include "datagen/demo_replays.h"
#include "level/game_settings.h"
#include "level/input_record.h"
#include "level/level.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"
#include "world/controls.h"
#include "world/spline_obj.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wx {
namespace {

// The box the demo levels are built in: the floor's top and how far above it the walls end.
constexpr float FloorTop = 800.0f;
constexpr float HighestJump = -1500.0f;

// The demo data set as wobbix-mkdata writes it, made once for all the tests: the levels need the figures,
// textures and replays beside them.
class DemoLevelsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DataFolder = new test::TempFolder("demo-levels");
        Root = DataFolder->Path().string() + "/data/";
        MadeData = !DataFolder->Path().empty() && test::RunProgram({WOBBIX_MKDATA_PATH, Root}, {}, {}) == 0;
    }
    static void TearDownTestSuite() {
        delete DataFolder;
        DataFolder = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(MadeData);
        Archives = std::make_unique<TMassFile>(Root);
        MassFile = Archives.get();
        LobbySettings = &Lobby;
        MatchSettings = &Match;
    }
    void TearDown() override {
        CurrentLevel = nullptr;
        LobbySettings = nullptr;
        MatchSettings = nullptr;
        MassFile = nullptr;
    }

    std::unique_ptr<TLevel> Load(const std::string& file) {
        auto level = std::make_unique<TLevel>();
        EXPECT_TRUE(level->LoadFromFile(Root + "Levels\\" + file, 0)) << file;
        return level;
    }

    static int32_t LevelBodies(const TLevel& level) {
        return static_cast<int32_t>(std::count_if(level.Wobbixs->Items.begin(), level.Wobbixs->Items.end(),
                                                  [](const auto& body) { return body->LevelPlaced; }));
    }

    static std::vector<std::pair<float, float>> Positions(const TLevel& level) {
        std::vector<std::pair<float, float>> positions;
        for (const TWobbix* body : level.Characters) {
            positions.emplace_back(body->CenterX, body->CenterY);
        }
        return positions;
    }

    static inline test::TempFolder* DataFolder = nullptr;
    static inline std::string Root;
    static inline bool MadeData = false;
    std::unique_ptr<TMassFile> Archives;
    TGameSettings Lobby;
    TGameSettings Match;
};

TEST_F(DemoLevelsTest, EveryLevelLoadsWithItsSolidObjectsSpawnPointsAndCharacters) {
    const std::vector<std::string> files = datagen::DemoLevelFiles();
    ASSERT_EQ(files.size(), 23u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const datagen::DemoLevel plan = datagen::MakeDemoLevel(file);
        std::unique_ptr<TLevel> level = Load(file);
        ASSERT_EQ(level->SplineObjs.size(), plan.File.SplineObjects.size());
        int32_t solids = 0;
        for (const auto& object : level->SplineObjs) {
            EXPECT_TRUE(object->TextureMode) << object->Name;
            if (!object->Solid) {
                continue;
            }
            solids += 1;
            // A solid object without edges would let the characters fall through it.
            EXPECT_TRUE(std::any_of(level->Edges.begin(), level->Edges.end(), [&object](const TCollisionEdge& edge) {
                return edge.Owner == object.get();
            })) << object->Name;
        }
        // At least the floor and the two walls.
        EXPECT_GE(solids, 3);
        const std::vector<datagen::LevelPoint>& spawns = *plan.File.Header.SpawnPoints;
        ASSERT_EQ(spawns.size(), level->SpawnPoints.size());
        for (size_t i = 0; i < spawns.size(); ++i) {
            EXPECT_FLOAT_EQ(level->SpawnPoints[i].X, spawns[i].X) << i;
            EXPECT_FLOAT_EQ(level->SpawnPoints[i].Y, spawns[i].Y) << i;
        }
        EXPECT_FLOAT_EQ(level->GravityFactor, plan.File.Header.GravityFactor.value_or(1.0f));
        EXPECT_FLOAT_EQ(level->RollForceFactor, plan.File.Header.RollForceFactor.value_or(1.0f));
        EXPECT_EQ(LevelBodies(*level), std::max(plan.CharacterCount, 1));
        // The slot colour tables give every participant an opaque colour: a missing table draws them
        // see-through.
        for (const TWobbix* body : level->Characters) {
            if (body->Participant) {
                EXPECT_EQ(body->BodyColor >> 24, 0xFFu) << body->Id;
                EXPECT_NE(body->BodyColor & 0xFFFFFFu, 0u) << body->Id;
            }
        }
    }
}

TEST_F(DemoLevelsTest, TheLogoAndTutorialLevelsCarryTheKeysTheRosterKnows) {
    std::unique_ptr<TLevel> logo = Load(std::string(datagen::LogoLevelFile));
    EXPECT_EQ(logo->Key, "LOGO");
    EXPECT_TRUE(logo->Presentation);
    // Free play on the logo level: nine computer players.
    EXPECT_EQ(logo->Characters.size(), 9u);
    std::unique_ptr<TLevel> tutorial = Load(std::string(datagen::TutorialLevelFile));
    EXPECT_EQ(tutorial->Key, "TUTORIAL");
}

// Every slot rolls right, jumps, then rolls left and jumps, played back from the input record as a replay
// is: the characters must move and stay in the box, on or above the floor, never through it or over a wall.
TEST_F(DemoLevelsTest, CharactersRollJumpAndLandOnTheFloorsOfEveryLevel) {
    constexpr int32_t steps = 400;
    for (const std::string& file : datagen::DemoLevelFiles()) {
        SCOPED_TRACE(file);
        const datagen::DemoLevel plan = datagen::MakeDemoLevel(file);
        float lastSpawn = 0.0f;
        for (const datagen::LevelPoint& point : *plan.File.Header.SpawnPoints) {
            lastSpawn = std::max(lastSpawn, point.X);
        }
        std::unique_ptr<TLevel> level = Load(file);
        ASSERT_FALSE(level->Characters.empty());
        level->InputRecord.Clear();
        for (int32_t tick = 0; tick <= steps; ++tick) {
            const bool jump = (tick >= 120 && tick < 135) || (tick >= 320 && tick < 335);
            const uint8_t roll = tick < 220 ? ControlRightBit : ControlLeftBit;
            for (int32_t slot = 0; slot < InputSlotCount; ++slot) {
                level->InputRecord.RecordControl(static_cast<uint8_t>(roll | (jump ? ControlJumpBit : 0)), slot, 0,
                                                 tick);
            }
        }
        level->Restart(true, false);
        const std::vector<std::pair<float, float>> start = Positions(*level);
        for (int32_t step = 0; step < steps; ++step) {
            level->PlayStep();
        }
        const std::vector<std::pair<float, float>> end = Positions(*level);
        ASSERT_EQ(end.size(), start.size());
        for (size_t i = 0; i < end.size(); ++i) {
            const auto [x, y] = end[i];
            EXPECT_NE(x, start[i].first) << i;
            EXPECT_LT(y, FloorTop) << i;
            EXPECT_GT(y, HighestJump) << i;
            EXPECT_GT(x, 0.0f) << i;
            // The last spawn point lies half a ninth of the inner width from the right wall.
            EXPECT_LT(x, lastSpawn * 1.2f) << i;
        }
    }
}

TEST_F(DemoLevelsTest, TheMenuBackgroundLevelPlaysItsReplayTheSameWayTwice) {
    const std::string file(datagen::BuiltInLevels()[datagen::MenuBackgroundLevelIndex].MapFile);
    std::vector<std::vector<std::pair<float, float>>> runs;
    for (int32_t run = 0; run < 2; ++run) {
        std::unique_ptr<TLevel> level = Load(file);
        EXPECT_TRUE(level->PlayReplayOnLoad);
        EXPECT_TRUE(level->ReplayMode);
        EXPECT_EQ(level->RecordedLength(), datagen::MenuReplayFrames);
        EXPECT_EQ(Match.Level, datagen::MenuBackgroundLevelIndex);
        EXPECT_EQ(Match.PlayerCount, datagen::MenuReplayPlayers);
        // One body per player of the replay's settings.
        EXPECT_EQ(level->Characters.size(), static_cast<size_t>(datagen::MenuReplayPlayers));
        const std::vector<std::pair<float, float>> start = Positions(*level);
        for (int32_t step = 0; step < 600; ++step) {
            level->PlayStep();
        }
        runs.push_back(Positions(*level));
        EXPECT_NE(runs.back(), start) << "the replay moves nobody";
        for (const auto& [x, y] : runs.back()) {
            EXPECT_LT(y, FloorTop);
        }
        // A restart in replay mode plays the same run again.
        level->Restart(true, false);
        for (int32_t step = 0; step < 600; ++step) {
            level->PlayStep();
        }
        EXPECT_EQ(Positions(*level), runs.back());
    }
    EXPECT_EQ(runs[0], runs[1]);
}

} // namespace
} // namespace wx
