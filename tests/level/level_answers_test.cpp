// What the level answers its characters and its spline objects: the catch-up handicap of the match, the
// rain's grip, the flag a capture-the-flag player starts at, the match's level for the dark tint, the input
// freeze and block, the mouse aim and control hint of a local player, and the spline objects' questions
// about the zoom, the player's checkpoint and the teams.

#include "core/declars.h"
#include "core/main_form.h"
#include "core/setup.h"
#include "core/texts.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/mesh.h"
#include "platform/displays.h"
#include "support/character_scene.h"
#include "support/temp_folder.h"
#include "world/boost.h"
#include "world/particle_system.h"
#include "world/spline_obj.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace wx {
namespace {

class LevelAnswersTest : public testing::Test, public test::TCharacterScene {
public:
    void SetUp() override {
        ResetGlobals();
        MatchSettings = &Match;
        LobbySettings = &Lobby;
        test::AddSolidOutline(*Level, test::SlabOutline(0.0f, 2000.0f, 800.0f, 900.0f, 20));
        Level->BuildCollisionEdges();
        ForceOneStep = false;
    }
    void TearDown() override {
        RemoveCharacters();
        Level.reset();
        ResetGlobals();
    }

    static void ResetGlobals() {
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        wx::Setup = nullptr;
        ForceOneStep = false;
        LevelHooks = {};
        GameMouse.X = 0;
        GameMouse.Y = 0;
        ClearKeyStates();
    }

    // Two teams (or more) of the match settings, team 0 leading.
    void Teams(int32_t mode, int32_t count) {
        Match.Mode = mode;
        Match.TeamCount = count;
        for (int32_t t = 0; t < count; ++t) {
            TMultiTeam& team = Match.Teams[static_cast<size_t>(t)];
            team.TeamId = t;
            team.Rank = t;
            team.Score = 100 - t;
            team.RaceProgress = 10 - t;
            team.RaceTime = 500;
        }
    }

    TGameSettings Match;
    TGameSettings Lobby;
};

TEST_F(LevelAnswersTest, TheCatchUpRuleSlowsTheLeadersAndHelpsTheOthers) {
    struct TCase {
        const char* What;
        int32_t Mode;
        int32_t Teams;
        bool CatchUp;
        int32_t Team;
        bool Tied;
        bool Raced;
        float Handicap;
    };
    const TCase cases[] = {
        {"touch last: nobody holds the objective", ModeTouchLast, 2, true, 0, false, true, 1.1f},
        {"diamonds: the leading team", ModeDiamonds, 2, true, 0, false, true, 0.9f},
        {"diamonds: a trailing team", ModeDiamonds, 2, true, 1, false, true, 1.1f},
        {"diamonds: scores tied", ModeDiamonds, 2, true, 1, true, true, 1.0f},
        {"race: the first of three", ModeRace, 3, true, 0, false, true, 0.9f},
        {"race: the second of three", ModeRace, 3, true, 1, false, true, 1.0f},
        {"race: the last of three", ModeRace, 3, true, 2, false, true, 1.1f},
        {"race: a team that has not raced", ModeRace, 3, true, 2, false, false, 1.0f},
        {"capture the flag: no flag carried", ModeFlags, 2, true, 0, false, true, 1.1f},
        {"the rule switched off", ModeDiamonds, 2, false, 1, false, true, 1.0f},
        {"a single team", ModeDiamonds, 1, true, 0, false, true, 1.0f},
    };
    TWobbix& body = AddComputerPlayer(500.0f, 700.0f);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Teams(c.Mode, c.Teams);
        Match.CatchUp = c.CatchUp;
        if (c.Tied) {
            Match.Teams[1].Score = Match.Teams[0].Score;
        }
        if (!c.Raced) {
            Match.Teams[static_cast<size_t>(c.Team)].RaceTime = 0;
        }
        body.Team = c.Team;
        EXPECT_FLOAT_EQ(Level->World.RollHandicap(body), c.Handicap);
    }
    // Without match settings nobody is handicapped.
    MatchSettings = nullptr;
    EXPECT_EQ(Level->World.RollHandicap(body), 1.0f);
}

TEST_F(LevelAnswersTest, AWetLevelMakesTheCharactersSlipAsItsRainGives) {
    TWobbix& body = AddComputerPlayer(500.0f, 760.0f);
    body.BaseSkid = 0.2f;
    Level->Rain->Slipperiness = 0.8f;
    Level->Rain->Colour = 0xFF8090A0u;
    Step();
    EXPECT_FLOAT_EQ(body.Skid, 0.2f);

    Level->Rain->Intensity = 0.5f;
    EXPECT_EQ(Level->World.RainWetness(), 0.5f);
    EXPECT_EQ(Level->World.RainColour(), 0xFF8090A0u);
    Step();
    EXPECT_FLOAT_EQ(body.Skid, 0.2f + (0.8f - 0.2f) * 0.5f);
}

TEST_F(LevelAnswersTest, ACaptureTheFlagPlayerStartsAtItsTeamsFlag) {
    Teams(ModeFlags, 2);
    Level->SpawnPoints[0] = {100.0f, 700.0f};
    Level->SpawnPoints[1] = {1700.0f, 700.0f};
    // The flag of team 1 stands on an object whose mesh is centred on (1200, 650).
    test::AddSolidOutline(*Level, {{1150.0f, 600.0f}, {1250.0f, 600.0f}, {1250.0f, 700.0f}, {1150.0f, 700.0f}});
    TSplineObj* pole = Level->SplineObjs.back().get();
    pole->Meshes->Item(0)->SetOrigin(1200.0f, 650.0f);
    TBoost* flag = Level->Boosts->Add();
    flag->BoostKind = 20;
    flag->KindBlock[0] = 20;
    flag->Carried = true;
    // The flag's team number, at its place in the kind block.
    flag->SetBlockInt(4, 1);
    flag->UpdateFromBlock();
    flag->LinkObject(pole);

    TWobbix& player = AddComputerPlayer(500.0f, 700.0f);
    EXPECT_EQ(Level->World.MatchMode(), ModeFlags);
    player.Team = 1;
    player.Reset();
    EXPECT_NEAR(player.CenterX, 1200.0f, 1.0f);
    EXPECT_NEAR(player.CenterY, 650.0f, 1.0f);
    // A team without a flag of its own starts at its player's start point.
    player.Team = 0;
    player.Reset();
    EXPECT_NEAR(player.CenterX, 100.0f, 1.0f);
    // In the other match types the common start point.
    Match.Mode = ModeDiamonds;
    player.Team = 1;
    player.Reset();
    EXPECT_NEAR(player.CenterX, 100.0f, 1.0f);
}

TEST_F(LevelAnswersTest, TheMatchLevelNumberIsKnownOnlyWhileAMatchOrAReplayRuns) {
    Match.Level = 7;
    EXPECT_EQ(Level->World.MatchLevelNumber(), -1);
    LevelHooks.InMatch = [] { return true; };
    EXPECT_EQ(Level->World.MatchLevelNumber(), 7);
    LevelHooks.InMatch = {};
    Level->ReplayMode = true;
    EXPECT_EQ(Level->World.MatchLevelNumber(), 7);
}

TEST_F(LevelAnswersTest, TheInputFreezeStopsEveryCharacterUntilThePlayStepHasCountedItDown) {
    TWobbix& body = AddComputerPlayer(500.0f, 760.0f);
    const auto steer = [](size_t, TWobbix& character) { character.Controls.BotControlByte = ControlRightBit; };
    Level->InputFreeze = 2;
    Level->InputBlock = 3;
    EXPECT_EQ(Level->World.ControlFreeze(), 2);
    EXPECT_EQ(Level->World.InputSituation().InputFreeze, 2);
    EXPECT_EQ(Level->World.InputSituation().InputBlock, 3);
    TCharacterScene::Step(steer);
    EXPECT_FALSE(body.Controls.RollRight);
    Level->PlayStep();
    Level->PlayStep();
    EXPECT_EQ(Level->InputFreeze, 0);
    TCharacterScene::Step(steer);
    EXPECT_TRUE(body.Controls.RollRight);
}

TEST_F(LevelAnswersTest, ALocalPlayersMouseAimsInPlayAndItsHintFollowsTheJump) {
    test::TempFolder folder("level-answers");
    ASSERT_FALSE(folder.Path().empty());
    FakeDisplayEnumerator displays;
    TSetup settings(folder.Path().string(), displays);
    settings.ResolutionX = 1000;
    settings.ResolutionY = 800;
    settings.HumanDevice[0] = 0;
    settings.DeviceKeys[0][KeySlotJump] = 32;
    wx::Setup = &settings;
    LanguageTexts[1470] = u"Jump!";
    Match.Reset();
    ASSERT_NE(Match.LocalSlot, nullptr);

    TWobbix& body = AddCharacter(500.0f, 760.0f, 16, 30.0);
    body.Participant = true;
    body.PlayerSlot = Match.LocalSlot;
    // The pointer to the right of the middle of the screen, where the camera puts the character.
    GameMouse.X = 900;
    GameMouse.Y = 400;
    Step();
    EXPECT_FLOAT_EQ(body.Controls.AimFraction.X, 0.9f);
    EXPECT_FLOAT_EQ(body.Controls.AimFraction.Y, 0.5f);
    EXPECT_GT(body.Controls.AimVector.X, 100.0f);
    EXPECT_LT(std::fabs(body.Controls.AimVector.Y), 40.0f);

    // Once the keys have stopped the mouse, moving it aims no more.
    body.Controls.MouseAimSuspended = true;
    const TMyPoint aim = body.Controls.AimVector;
    GameMouse.X = 100;
    Step();
    EXPECT_EQ(body.Controls.AimVector.X, aim.X);

    // A jump press shows the jump hint over the character, which then fades by 2 a step.
    SetKeyState(32, true);
    Step();
    EXPECT_EQ(body.Controls.HintText, u"Jump!");
    EXPECT_EQ(body.Controls.HintTimer, ControlHintSteps);
    Step();
    EXPECT_EQ(body.Controls.HintTimer, ControlHintSteps - 2);
    LanguageTexts[1470].clear();
}

TEST_F(LevelAnswersTest, ThePointerAimsTheLocalPlayersCharacterAndTellsWhetherTheMouseSteers) {
    test::TempFolder folder("level-pointer");
    ASSERT_FALSE(folder.Path().empty());
    FakeDisplayEnumerator displays;
    TSetup settings(folder.Path().string(), displays);
    settings.ResolutionX = 1000;
    settings.ResolutionY = 800;
    settings.HumanDevice[0] = MouseDevice;
    wx::Setup = &settings;
    Match.Reset();
    TWobbix& mine = AddCharacter(500.0f, 760.0f, 16, 30.0);
    mine.Participant = true;
    mine.PlayerSlot = Match.LocalSlot;
    mine.Controls.MouseAimSuspended = true;
    TWobbix& bot = AddComputerPlayer(900.0f, 760.0f);

    // Outside a match the pointer aims but does not steer; a move with resume lets the mouse aim again.
    EXPECT_FALSE(Level->MouseControlCharacters(100, 400, true));
    EXPECT_LT(mine.Controls.AimVector.X, -100.0f);
    EXPECT_FALSE(mine.Controls.MouseAimSuspended);
    EXPECT_EQ(bot.Controls.AimVector.X, 0.0f);

    LevelHooks.InMatch = [] { return true; };
    EXPECT_TRUE(Level->MouseControlCharacters(900, 400, false));
    EXPECT_GT(mine.Controls.AimVector.X, 100.0f);
    settings.HumanDevice[0] = 0;
    EXPECT_FALSE(Level->MouseControlCharacters(900, 400, false));
    settings.HumanDevice[0] = CombinedDevice;
    EXPECT_TRUE(Level->MouseControlCharacters(900, 400, false));

    // With the menu up nobody aims.
    LevelHooks.MenuVisible = [] { return true; };
    EXPECT_FALSE(Level->MouseControlCharacters(900, 400, true));
    EXPECT_EQ(mine.Controls.AimVector.X, 0.0f);
    EXPECT_TRUE(mine.Controls.MouseAimSuspended);
}

TEST_F(LevelAnswersTest, SplineObjectsReadTheZoomThePlayersCheckpointAndTheTeamsOfTheLevel) {
    const TSplineObjHost& host = *Level;
    EXPECT_EQ(host.LevelZoom(), 1.0f);
    Level->Zoom.Current = 2.5f;
    EXPECT_EQ(host.LevelZoom(), 2.5f);

    int32_t next = -1;
    bool finished = true;
    Level->Player = nullptr;
    EXPECT_FALSE(host.PlayerCheckpoint(next, finished));
    TWobbix& player = AddComputerPlayer(500.0f, 760.0f);
    Level->Player = &player;
    player.NextCheckpoint = 4;
    player.Laps = 1;
    Match.Targets[ModeRace] = 2;
    ASSERT_TRUE(host.PlayerCheckpoint(next, finished));
    EXPECT_EQ(next, 4);
    EXPECT_FALSE(finished);
    player.Laps = 2;
    host.PlayerCheckpoint(next, finished);
    EXPECT_TRUE(finished);
    // A practice run never finishes its laps.
    Match.Practice = true;
    host.PlayerCheckpoint(next, finished);
    EXPECT_FALSE(finished);

    Teams(ModeFlags, 3);
    Match.Teams[1].TeamId = 6;
    EXPECT_EQ(host.TeamCount(), 3);
    EXPECT_EQ(host.TeamColourIndex(1), 6);
    EXPECT_EQ(host.TeamColour(6), Match.TeamColor(6));
    EXPECT_FALSE(host.InOverlayPass());
}

} // namespace
} // namespace wx
