// The world runs bit for bit the same from the same inputs: nine characters steered by a fixed script roll,
// jump and brake over a floor with a bowl for a few thousand steps, and the hash of the whole world must
// equal the stored one, whatever the compiler and its optimisation level. The same run twice, a run after
// a restart and a run that draws a frame between its steps all give that hash too.
//
// The scene is built here rather than read from a level file, so that only the character physics and the
// level's world queries decide the result. Every character is a computer player whose steering byte the
// script sets before its step, which is the path a steered character's byte takes through the input stage.
//
// A second set of runs goes the whole way of the game: a demo level read from the archives, its players
// made by the restart, the script written into the level's input record and played back by the level's
// own play step. Its hash follows the demo data, so only its runs are compared with each other.

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "level/world_hash.h"
#include "media/mdx.h"
#include "media/sounds.h"
#include "platform/audio.h"
#include "platform/gfx.h"
#include "support/character_scene.h"
#include "support/demo_data.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wx {
namespace {

constexpr int32_t CharacterCount = 9;
constexpr int32_t RunSteps = 3000;
// The floor's top; the bowl sinks into it between BowlLeft and BowlRight.
constexpr float FloorTop = 800.0f;
constexpr float FloorBottom = 900.0f;
constexpr float BowlLeft = 450.0f;
constexpr float BowlRight = 950.0f;
constexpr float BowlDepth = 60.0f;
constexpr float WallWidth = 60.0f;
constexpr float SceneRight = 1600.0f;
constexpr int32_t BowlSegments = 10;
constexpr int32_t FlatSegments = 8;
// Steps of one phase of the script.
constexpr int32_t ScriptPhase = 120;
constexpr int32_t JumpHoldSteps = 10;

const char* const GoldenFile = WOBBIX_SOURCE_DIR "/tests/level/golden/determinism.hash";

// The control byte of a player slot at a step: each slot cycles through rolling right, jumping to the
// right, rolling left, jumping to the left and braking, the slots out of phase with each other.
uint8_t ScriptByte(int32_t slot, int32_t tick) {
    const int32_t phase = (tick / ScriptPhase + slot) % 5;
    const bool jump = tick % ScriptPhase < JumpHoldSteps;
    switch (phase) {
    case 0:
        return ControlRightBit;
    case 1:
        return static_cast<uint8_t>(ControlRightBit | (jump ? ControlJumpBit : 0));
    case 2:
        return ControlLeftBit;
    case 3:
        return static_cast<uint8_t>(ControlLeftBit | (jump ? ControlJumpBit : 0));
    default:
        return ControlBrakeBit;
    }
}

// The scene: a floor with a bowl between two walls, and the characters.
constexpr test::TBowlFloor Floor{.FloorTop = FloorTop,
                                 .FloorBottom = FloorBottom,
                                 .BowlLeft = BowlLeft,
                                 .BowlRight = BowlRight,
                                 .BowlDepth = BowlDepth,
                                 .WallWidth = WallWidth,
                                 .SceneRight = SceneRight,
                                 .FlatSegments = FlatSegments,
                                 .BowlSegments = BowlSegments};

class TScene : public test::TCharacterScene {
public:
    TScene() {
        test::AddBowlFloor(*Level, Floor);
        Restart();
    }

    // The level back at its start with the players made anew, as a restart makes them.
    void Restart() {
        RemoveCharacters();
        for (int32_t i = 0; i < CharacterCount; ++i) {
            AddComputerPlayer(150.0f + 160.0f * static_cast<float>(i), 700.0f - 40.0f * static_cast<float>(i % 3));
        }
        Level->Restart(false, false);
    }

    // One step of the world: the step number and the seed move on as in the level's step, then every
    // character takes its slot's byte and runs its step in roster order.
    void Step() {
        TCharacterScene::Step([this](size_t slot, TWobbix& body) {
            body.Controls.BotControlByte = ScriptByte(static_cast<int32_t>(slot), Level->Tick);
        });
    }

    // Draws every character through the renderer (the bodies' own drawing, the glue strands and the
    // overlays), as a frame between two steps would.
    void DrawFrame() {
        for (const std::unique_ptr<TWobbix>& body : Bodies) {
            body->UpdateMesh();
            body->Render();
            body->DrawGlue();
            body->DrawOverlay();
        }
    }

    uint64_t Hash() const { return WorldHash(*Level); }

    // The deepest vertex over the flat parts of the floor, measured below its top (negative: above it).
    float DeepestBelowFlatFloor() const {
        float deepest = -1.0e9f;
        for (const std::unique_ptr<TWobbix>& body : Bodies) {
            for (const TWobbixVertex& vertex : body->Vertices) {
                const bool flat = (vertex.X > WallWidth && vertex.X < BowlLeft) ||
                                  (vertex.X > BowlRight && vertex.X < SceneRight - WallWidth);
                if (flat && vertex.Y - FloorTop > deepest) {
                    deepest = vertex.Y - FloorTop;
                }
            }
        }
        return deepest;
    }
};

std::string ReadGolden() {
    std::ifstream file(GoldenFile);
    std::string text;
    file >> text;
    return text;
}

class DeterminismTest : public testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override {
        MDX.SetDevice(nullptr);
        ResetGlobals();
    }

    static void ResetGlobals() {
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        ForceOneStep = false;
        LevelHooks = {};
    }

    // Runs the scene for RunSteps steps; the hash after every 100th step goes into trail.
    static uint64_t Run(TScene& scene, std::vector<uint64_t>& trail, bool drawFrames) {
        for (int32_t step = 1; step <= RunSteps; ++step) {
            scene.Step();
            if (drawFrames) {
                scene.DrawFrame();
            }
            if (step % 100 == 0) {
                trail.push_back(scene.Hash());
            }
        }
        return scene.Hash();
    }
};

TEST_F(DeterminismTest, NineScriptedCharactersEndWithTheStoredHash) {
    TScene scene;
    std::vector<uint64_t> trail;
    float deepest = -1.0e9f;
    for (int32_t step = 1; step <= RunSteps; ++step) {
        scene.Step();
        deepest = std::max(deepest, scene.DeepestBelowFlatFloor());
    }
    const std::string hash = HashText(scene.Hash());
    // The scripts that compare builds read this line.
    std::printf("hash %s\n", hash.c_str());
    EXPECT_EQ(hash, ReadGolden()) << "a change of the hash must be deliberate: update " << GoldenFile;
    // No vertex sinks through the flat floor (the contact keeps it 0.1 in front of the edge).
    EXPECT_LE(deepest, 0.0f);
    // The characters are still in the scene and apart from the floor they moved.
    for (const std::unique_ptr<TWobbix>& body : scene.Bodies) {
        EXPECT_GT(body->CenterX, WallWidth) << "body " << body->Id;
        EXPECT_LT(body->CenterX, SceneRight - WallWidth) << "body " << body->Id;
        EXPECT_LT(body->CenterY, FloorTop + BowlDepth) << "body " << body->Id;
    }
}

TEST_F(DeterminismTest, TheSameRunTwiceAndARunAfterARestartGiveTheSameHashes) {
    std::vector<uint64_t> first;
    std::vector<uint64_t> second;
    std::vector<uint64_t> restarted;
    TScene one;
    const uint64_t firstHash = Run(one, first, false);
    TScene two;
    const uint64_t secondHash = Run(two, second, false);
    EXPECT_EQ(firstHash, secondHash);
    EXPECT_EQ(first, second);

    // The first scene, restarted, runs the script again from its start.
    one.Restart();
    const uint64_t restartedHash = Run(one, restarted, false);
    EXPECT_EQ(restartedHash, firstHash);
    ASSERT_EQ(restarted.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(restarted[i], first[i]) << "the runs part after step " << (i + 1) * 100;
    }
}

TEST_F(DeterminismTest, DrawingFramesBetweenTheStepsDoesNotChangeTheWorld) {
    std::vector<uint64_t> plain;
    std::vector<uint64_t> drawn;
    TScene quiet;
    const uint64_t plainHash = Run(quiet, plain, false);

    auto device = std::make_unique<RecordingDevice>();
    MDX.SetDevice(std::move(device));
    ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
    TScene rendered;
    const uint64_t drawnHash = Run(rendered, drawn, true);
    EXPECT_EQ(drawnHash, plainHash);
    EXPECT_EQ(drawn, plain);
}

// The demo level with nine players, played through the level's own step.
constexpr const char* DemoLevel = "Levels\\Logo.map";
constexpr int32_t LevelRunSteps = 1000;

class LevelRunTest : public DeterminismTest {
protected:
    void SetUp() override {
        DeterminismTest::SetUp();
        ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
        const std::filesystem::path& root = test::DemoDataRoot();
        Archives = std::make_unique<TMassFile>(root.string());
        MassFile = Archives.get();
        LobbySettings = &Lobby;
        MatchSettings = &Match;
    }

    void TearDown() override {
        MassFile = nullptr;
        DeterminismTest::TearDown();
    }

    // Loads the level, records the script for every step and restarts the level to play it back; the hash
    // after every 100th step goes into trail.
    uint64_t PlayLevel(std::vector<uint64_t>& trail, bool drawFrames, bool restartFirst) {
        auto level = std::make_unique<TLevel>();
        EXPECT_TRUE(level->LoadFromFile(Archives->DataRoot() + DemoLevel, 0));
        for (int32_t round = restartFirst ? 0 : 1; round < 2; ++round) {
            level->InputRecord.Clear();
            for (int32_t tick = 0; tick <= LevelRunSteps; ++tick) {
                for (int32_t slot = 0; slot < CharacterCount; ++slot) {
                    level->InputRecord.RecordControl(ScriptByte(slot, tick), slot, 0, tick);
                }
            }
            level->Restart(true, false);
            // The first round plays half the run before the restart that the second round starts with.
            const int32_t steps = round == 0 ? LevelRunSteps / 2 : LevelRunSteps;
            for (int32_t step = 1; step <= steps; ++step) {
                level->PlayStep();
                if (drawFrames) {
                    level->RenderFrame(false);
                }
                if (round == 1 && step % 100 == 0) {
                    trail.push_back(WorldHash(*level));
                }
            }
        }
        const uint64_t hash = WorldHash(*level);
        level.reset();
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        return hash;
    }

    std::unique_ptr<TMassFile> Archives;
    TGameSettings Lobby;
    TGameSettings Match;
};

TEST_F(LevelRunTest, ADemoLevelPlaysTheSameTwiceAfterARestartAndWhileDrawing) {
    std::vector<uint64_t> first;
    std::vector<uint64_t> second;
    std::vector<uint64_t> restarted;
    std::vector<uint64_t> drawn;
    const uint64_t firstHash = PlayLevel(first, false, false);
    std::printf("level hash %s\n", HashText(firstHash).c_str());
    EXPECT_EQ(PlayLevel(second, false, false), firstHash);
    EXPECT_EQ(second, first);
    EXPECT_EQ(PlayLevel(restarted, false, true), firstHash);
    EXPECT_EQ(restarted, first);

    auto device = std::make_unique<RecordingDevice>();
    MDX.SetDevice(std::move(device));
    ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
    EXPECT_EQ(PlayLevel(drawn, true, false), firstHash);
    EXPECT_EQ(drawn, first);
}

// The menu's background level plays the replay its file names as soon as it is loaded. What this machine
// hears and how many views it draws must not change what the replay does.
constexpr const char* ReplayLevel = "Levels\\KOS1_Granon.map";
constexpr int32_t ReplaySteps = 1200;

class ReplayRunTest : public LevelRunTest {
protected:
    // Plays the loaded replay (and, with restart, half of it, then all of it again after a replay restart);
    // the hash of every 100th step goes into trail.
    uint64_t PlayReplay(std::vector<uint64_t>& trail, bool withSound, int32_t views, bool restart) {
        std::unique_ptr<TSoundMan> sounds;
        if (withSound) {
            sounds = std::make_unique<TSoundMan>(Archives->DataRoot(),
                                                 std::make_unique<TAudioDevice>(TAudioDevice::Offline()));
            SoundMan = sounds.get();
        }
        auto level = std::make_unique<TLevel>();
        EXPECT_TRUE(level->LoadFromFile(Archives->DataRoot() + ReplayLevel, 0));
        EXPECT_TRUE(level->ReplayMode);
        EXPECT_GT(level->RecordedLength(), ReplaySteps);
        return PlayRounds(std::move(level), ReplaySteps, restart, views, trail);
    }

    // Plays the level for steps (with restart, half of them first and a replay restart before all of them),
    // updating its sounds on their steps and drawing it in views between the steps; the hash of every 100th
    // step of the last round goes into trail. The level goes afterwards; the hash of its end is the result.
    static uint64_t PlayRounds(std::unique_ptr<TLevel> level, int32_t stepCount, bool restart, int32_t views,
                               std::vector<uint64_t>& trail) {
        TLevel::FrameHooks.PlayerCharacter = [&level](int32_t index) -> TWobbix* {
            return index >= 0 && index < static_cast<int32_t>(level->Characters.size())
                       ? level->Characters[static_cast<size_t>(index)]
                       : nullptr;
        };
        for (int32_t round = restart ? 0 : 1; round < 2; ++round) {
            const int32_t steps = round == 0 ? stepCount / 2 : stepCount;
            for (int32_t step = 1; step <= steps; ++step) {
                level->PlayStep();
                if (level->SoundStep) {
                    level->UpdateSounds(1);
                }
                for (int32_t view = 0; view < views; ++view) {
                    level->FollowPlayer(view);
                    level->RenderFrame(false);
                }
                if (round == 1 && step % 100 == 0) {
                    trail.push_back(WorldHash(*level));
                }
            }
            if (round == 0) {
                level->Restart(true, false);
            }
        }
        const uint64_t hash = WorldHash(*level);
        TLevel::FrameHooks.PlayerCharacter = nullptr;
        level.reset();
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        SoundMan = nullptr;
        return hash;
    }
};

TEST_F(ReplayRunTest, TheLoadedReplayPlaysTheSameAfterARestartWithOrWithoutSoundAndWithOneOrFourViews) {
    std::vector<uint64_t> plain;
    const uint64_t plainHash = PlayReplay(plain, false, 0, false);
    std::vector<uint64_t> restarted;
    EXPECT_EQ(PlayReplay(restarted, false, 0, true), plainHash);
    EXPECT_EQ(restarted, plain);
    std::vector<uint64_t> heard;
    EXPECT_EQ(PlayReplay(heard, true, 0, false), plainHash);
    EXPECT_EQ(heard, plain);

    auto device = std::make_unique<RecordingDevice>();
    MDX.SetDevice(std::move(device));
    ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
    for (const int32_t views : {1, 4}) {
        std::vector<uint64_t> drawn;
        EXPECT_EQ(PlayReplay(drawn, views == 4, views, false), plainHash) << views << " views";
        EXPECT_EQ(drawn, plain) << views << " views";
    }
}

// Matches on demo levels whose boosts and winds act: a race through a fan that switches by presence,
// diamonds taken beside a fan that pushes the particles, and diamonds on the level with the most at once. (Capture the
// flag goes through wobbix-sim in the comparison across builds: its teams start at their flags, which this test's
// level, without a texture library, holds at the origin.) Whether this machine hears the sounds, and a restart in the
// middle, must not change the match; the hash of each is printed for the comparison across builds.
struct TMatchRun {
    const char* Level;
    int32_t Mode;
};
constexpr std::array<TMatchRun, 3> MatchRuns{{{"Levels\\TUK1_TukTuk.map", ModeRace},
                                              {"Levels\\SUR3_Cross.map", ModeDiamonds},
                                              {"Levels\\TUK4_Wodnan.map", ModeDiamonds}}};
// The demo level with the most at once (rain, a water with spouts, emitters, winds, boosts, an animated
// decoration) is also drawn in one and in four views between its steps.
constexpr size_t RichestRun = 2;
constexpr int32_t MatchPlayers = 4;
constexpr int32_t MatchSteps = 3000;

// Every slot rolls right, and jumps once at step 150 (wobbix-sim's script).
uint8_t MatchScriptByte(int32_t slot, int32_t tick) {
    static_cast<void>(slot);
    const bool jump = tick >= 150 && tick < 150 + JumpHoldSteps;
    return static_cast<uint8_t>(ControlRightBit | (jump ? ControlJumpBit : 0));
}

class MatchRunTest : public ReplayRunTest {
protected:
    // Four players (capture the flag in two teams) play the script; with restart, half the run is played and
    // the level restarted for the whole run. The hash of every 100th step goes into trail.
    uint64_t PlayMatch(const TMatchRun& run, std::vector<uint64_t>& trail, bool withSound, bool restart,
                       int32_t views = 0) {
        std::unique_ptr<TSoundMan> sounds;
        if (withSound) {
            sounds = std::make_unique<TSoundMan>(Archives->DataRoot(),
                                                 std::make_unique<TAudioDevice>(TAudioDevice::Offline()));
            SoundMan = sounds.get();
        }
        auto level = std::make_unique<TLevel>();
        EXPECT_TRUE(level->LoadFromFile(Archives->DataRoot() + run.Level, 0));
        Match.Reset();
        Match.Mode = run.Mode;
        for (int32_t i = 1; i < MatchPlayers; ++i) {
            Match.AddPlayer(u"comp", true, 0, true);
        }
        for (int32_t i = 0; i < Match.PlayerCount; ++i) {
            Match.Players[static_cast<size_t>(i)].TeamId = run.Mode == ModeFlags ? i % 2 : i;
        }
        Match.RebuildTeams();
        Events = 0;
        level->EventListener = [this](const TGameEvent& event) {
            Events += event.Kind == TGameEventKind::Pickup || event.Kind == TGameEventKind::Capture ? 1 : 0;
        };
        level->InputRecord.Clear();
        for (int32_t tick = 0; tick <= MatchSteps; ++tick) {
            for (int32_t slot = 0; slot < MatchPlayers; ++slot) {
                level->InputRecord.RecordControl(MatchScriptByte(slot, tick), slot, 0, tick);
            }
        }
        level->Restart(true, false);
        return PlayRounds(std::move(level), MatchSteps, restart, views, trail);
    }

    // The pickups and captures of the last match played.
    int32_t Events = 0;
};

TEST_F(MatchRunTest, AMatchPlaysTheSameTwiceAfterARestartWithOrWithoutSoundAndDrawnInOneOrFourViews) {
    for (const TMatchRun& run : MatchRuns) {
        SCOPED_TRACE(run.Level);
        std::vector<uint64_t> first;
        const uint64_t firstHash = PlayMatch(run, first, false, false);
        std::printf("match hash %s\n", HashText(firstHash).c_str());
        EXPECT_GT(Events, 0) << "the match takes boosts";
        std::vector<uint64_t> again;
        EXPECT_EQ(PlayMatch(run, again, false, false), firstHash);
        EXPECT_EQ(again, first);
        std::vector<uint64_t> restarted;
        EXPECT_EQ(PlayMatch(run, restarted, false, true), firstHash);
        EXPECT_EQ(restarted, first);
        std::vector<uint64_t> heard;
        EXPECT_EQ(PlayMatch(run, heard, true, false), firstHash);
        EXPECT_EQ(heard, first);
    }

    auto device = std::make_unique<RecordingDevice>();
    MDX.SetDevice(std::move(device));
    ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
    const TMatchRun& rich = MatchRuns[RichestRun];
    std::vector<uint64_t> plain;
    const uint64_t plainHash = PlayMatch(rich, plain, false, false);
    for (const int32_t views : {1, 4}) {
        std::vector<uint64_t> drawn;
        EXPECT_EQ(PlayMatch(rich, drawn, views == 4, false, views), plainHash) << views << " views";
        EXPECT_EQ(drawn, plain) << views << " views";
    }
}

} // namespace
} // namespace wx
