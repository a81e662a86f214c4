// The game manager's match rules on a demo level: the team scores and ranks of every step, the winner of
// each match type with its ties, the end of a match with its results, pause and the way back to the lobby.

#include "game/game_man.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "game/menu.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "net/dx_network.h"
#include "support/demo_data.h"
#include "world/boost.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

// The fixture keeps a real level loaded, because the manager reads scores, laps and flags from the
// level's characters. Tests set those values on the bodies and read the outcome from
// MatchSettings, CurrentLevel and the manager, all of which are shared through globals.
class GameManMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
        Archives = std::make_unique<TMassFile>(test::DemoDataRoot().string() + "/");
        // The global only borrows the archives that Archives owns, and it is set before the level
        // is loaded.
        MassFile = Archives.get();
        Manager = std::make_unique<TGameMan>();
        // Four bee holds the objects of every match type.
        ASSERT_TRUE(Manager->LoadLevel("MED5_Sepaw.map", 0));
        ASSERT_GE(CurrentLevel->Characters.size(), 4u);
    }

    void TearDown() override {
        // The manager goes first, while the archives still exist. The globals are cleared next, so
        // that none of them points to a freed object when the archives go.
        Manager.reset();
        CurrentLevel = nullptr;
        MassFile = nullptr;
        Archives.reset();
    }

    // A running match of the mode whose player i plays the level's character i in team teams[i].
    void Match(int32_t mode, const std::vector<int32_t>& teams) {
        TGameSettings& settings = *MatchSettings;
        settings.Reset();
        settings.Mode = mode;
        // The loop starts at 1 because the reset settings already hold player 0, the local human.
        // The added ones are computer players.
        for (size_t i = 1; i < teams.size(); ++i) {
            settings.AddPlayer(u"comp", true, 0, true);
        }
        for (size_t i = 0; i < teams.size(); ++i) {
            settings.Players[i].TeamId = teams[i];
            settings.Players[i].CharacterIndex = static_cast<int32_t>(i);
        }
        // The team ids were written straight into the players, so the team list has to be rebuilt
        // from them before anything reads it.
        settings.RebuildTeams();
        settings.ClearScores(false);
        Manager->InMatch = true;
        Manager->MatchFinished = false;
        // Some tests call Match several times on the same loaded level. Without this reset, the
        // progress of one case would count in the next.
        for (TWobbix* body : CurrentLevel->Characters) {
            body->Score = 0;
            body->Laps = 0;
            body->NextCheckpoint = 0;
            body->FlagCaptures = 0;
        }
    }

    TWobbix& Body(size_t i) const { return *CurrentLevel->Characters[i]; }
    // The argument is a position in the team list, not a TeamId. The two can differ, which is why
    // FinishMatch is given the result of TeamIndexById further down.
    const TMultiTeam& Team(int32_t t) const { return MatchSettings->Teams[static_cast<size_t>(t)]; }

    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TGameMan> Manager;
};

// Each value is written as score, as flags and as race progress at once, so the mode alone decides
// which of them counts. A winner of -1 means that the match goes on.
TEST_F(GameManMatchTest, EachMatchTypeHasItsWinnerAndItsTies) {
    struct Case {
        const char* What;
        int32_t Mode;
        std::vector<int32_t> Teams;
        // Per character: score, captured flags, checkpoints taken in the whole race.
        std::vector<int32_t> Values;
        int32_t Target;
        int32_t Winner;
        // The winner the settings keep (touch-last and diamonds keep nothing while undecided).
        int32_t Stored;
    };
    // In the diamonds case team 0 has 300 + 200 = 500 and reaches the target, while team 1 stays
    // at 400. In the race of three, team 0 counts as its slower member with 4 checkpoints, so the
    // 12 of the other do not help, and team 1 wins with 9, which is three laps.
    const std::vector<Case> cases = {
        {"touch-last over the target", ModeTouchLast, {0, 1}, {3000, 2000}, 2500, 0, 0},
        {"touch-last below the target", ModeTouchLast, {0, 1}, {2000, 1000}, 2500, -1, -1},
        {"touch-last, two teams exactly on it", ModeTouchLast, {0, 1}, {2500, 2500}, 2500, -1, -1},
        {"diamonds of a team of two", ModeDiamonds, {0, 1, 0}, {300, 400, 200}, 500, 0, 0},
        {"race: both finish in one step, the higher team wins", ModeRace, {0, 1}, {9, 9}, 3, 1, 1},
        {"race: nobody yet", ModeRace, {0, 1}, {8, 5}, 3, -1, -1},
        {"race: a team is as far as its slowest member", ModeRace, {0, 0, 1}, {12, 4, 9}, 3, 1, 1},
        {"capture the flag: both reach it, the lower team wins", ModeFlags, {0, 1}, {3, 3}, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Match(c.Mode, c.Teams);
        MatchSettings->Targets[static_cast<size_t>(c.Mode)] = c.Target;
        const int32_t checkpoints = CurrentLevel->Boosts->CheckpointCount();
        ASSERT_GT(checkpoints, 0);
        for (size_t i = 0; i < c.Values.size(); ++i) {
            Body(i).Score = c.Values[i];
            Body(i).FlagCaptures = c.Values[i];
            // Checkpoints of a race of three per lap, scaled to the level's course.
            const int32_t taken = c.Values[i] * checkpoints / 3;
            // On a course of 6 checkpoints the value 8 becomes 16 taken, which is 2 laps and next
            // checkpoint 4. The value 9 gives exactly 3 laps on a course of any length, and a
            // smaller value always stays below 3.
            Body(i).Laps = taken / checkpoints;
            Body(i).NextCheckpoint = taken % checkpoints;
        }
        // UpdateScores is not called first, so DecideWinner has to gather the team scores from the
        // characters itself.
        EXPECT_EQ(Manager->DecideWinner(), c.Winner);
        EXPECT_EQ(MatchSettings->Winner, c.Stored);
    }
}

TEST_F(GameManMatchTest, ARaceWithoutLapsAsksForOneLapAndIsNeverDecidedAtTheStart) {
    Match(ModeRace, {0, 1});
    // A target of 0 is treated as one lap: nobody has won with 0 laps, and the first completed lap
    // decides the race.
    MatchSettings->Targets[ModeRace] = 0;
    EXPECT_EQ(Manager->DecideWinner(), -1) << "every team at 0 would have won at the start";
    Body(0).Laps = 1;
    EXPECT_EQ(Manager->DecideWinner(), 0);
}

TEST_F(GameManMatchTest, AnOfflinePracticeNeverEndsByTheRules) {
    Match(ModeDiamonds, {0, 1});
    // This is set after Match, because Match resets the settings.
    MatchSettings->Practice = true;
    Body(0).Score = 100000;
    EXPECT_EQ(Manager->DecideWinner(), -1);
}

// Ranks count from 0. The scores 0, 0, 100 put team 2 first and leave teams 0 and 1 in list order
// behind it. Once team 1 has 200 it moves from rank 2 to 0, and PrevRank holds the rank of the
// update before.
TEST_F(GameManMatchTest, RanksKeepEqualTeamsInTheirOrderAndRememberTheLastRanks) {
    Match(ModeDiamonds, {0, 1, 2});
    Body(2).Score = 100;
    Manager->UpdateScores();
    EXPECT_EQ(Team(2).Rank, 0);
    EXPECT_EQ(Team(0).Rank, 1);
    EXPECT_EQ(Team(1).Rank, 2);
    Body(1).Score = 200;
    Manager->UpdateScores();
    EXPECT_EQ(Team(1).Rank, 0);
    EXPECT_EQ(Team(1).PrevRank, 2);
    EXPECT_EQ(Team(2).Rank, 1);
    EXPECT_EQ(Team(2).PrevRank, 0);
}

TEST_F(GameManMatchTest, AFinishedMatchKeepsItsResultsAndCountsGamesPerWin) {
    Match(ModeDiamonds, {0, 1});
    MatchSettings->Players[0].Games = 3;
    MatchSettings->Players[0].Wins = 0;
    MatchSettings->Targets[ModeDiamonds] = 500;
    Body(0).Score = 900;
    // This call also brings the team scores up to date and stores the winner before the match is
    // finished, as in a running match.
    ASSERT_EQ(Manager->DecideWinner(), 0);
    // The profile's current challenge records the local team's rank.
    TWobProfile& profile = *Manager->AddProfile(u"Ann", 5);
    // The index is read before the finish, so the checks below look at the challenge that was
    // played even if finishing moves the profile on to another one.
    const int32_t challenge = profile.CurrentChallenge;
    Manager->FinishMatch(0);
    EXPECT_TRUE(Manager->MatchFinished);
    EXPECT_FALSE(Manager->InMatch);
    EXPECT_EQ(CurrentLevel->FinishHold, 400);
    EXPECT_EQ(Team(0).FinalScore, 900);
    EXPECT_EQ(MatchSettings->Players[0].LastScore, 900);
    // Four games and one win: 400 games per win in percent; none won: 0.
    EXPECT_EQ(MatchSettings->Players[0].GamesPerWin, 400);
    EXPECT_EQ(MatchSettings->Players[1].GamesPerWin, 0);
    EXPECT_EQ(MatchSettings->Players[0].ModeWins[ModeDiamonds], 1);
    // The only local human won alone.
    ASSERT_EQ(CurrentLevel->NarrationQueue.Count, 1);
    EXPECT_EQ(CurrentLevel->NarrationQueue.Entries[0], "Dubb\\Finish_You_Win.ogg");
    EXPECT_EQ(profile.Challenges[static_cast<size_t>(challenge)].BestRank, 0);
    EXPECT_TRUE(profile.Challenges[static_cast<size_t>(challenge)].Completed);
    // A second finish of the same match changes nothing.
    Manager->FinishMatch(1);
    EXPECT_EQ(MatchSettings->Players[0].Wins, 1);
}

TEST_F(GameManMatchTest, AMatchEndedWithoutAWinnerIsQuietAndShort) {
    Match(ModeDiamonds, {0, 1});
    // The queue is emptied first, so that a count of 0 afterwards speaks for FinishMatch alone.
    CurrentLevel->ClearNarrationQueue();
    Manager->FinishMatch(-1);
    EXPECT_TRUE(Manager->MatchFinished);
    EXPECT_EQ(CurrentLevel->FinishHold, 100);
    EXPECT_EQ(CurrentLevel->NarrationQueue.Count, 0);
    // A match without a winner does not count as a played game either.
    EXPECT_EQ(MatchSettings->Players[0].Games, 0);
}

TEST_F(GameManMatchTest, TheLocalPlayersHearWhetherTheyWonTogether) {
    struct Case {
        const char* What;
        std::vector<int32_t> Teams;
        int32_t Winner;
        const char* Heard;
    };
    // Slot 0 and slot 1 are this machine's players (slot 1 a second person), slot 2 a computer player.
    const std::vector<Case> cases = {
        {"one team that lost", {0, 0, 1}, 1, "Dubb\\Finish_You_Lost.ogg"},
        {"one team that won", {0, 0, 1}, 0, "Dubb\\Finish_Your_Team_Wins.ogg"},
        {"different teams", {0, 1, 2}, 2, "Dubb\\FinishX.ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Match(ModeDiamonds, c.Teams);
        // Match adds slot 1 as a computer player, so it is turned into a second local human
        // afterwards. The narration depends on the local humans and their teams.
        MatchSettings->Players[1].IsBot = false;
        MatchSettings->Players[1].IsLocal = true;
        ASSERT_EQ(MatchSettings->LocalHumanCount(), 2);
        // The scoring body must belong to the winning team: slot 0 when team 0 wins, otherwise
        // slot 2, which is in team 1 in the first case and in team 2 in the last.
        Body(static_cast<size_t>(c.Winner == 0 ? 0 : 2)).Score = 1000;
        Manager->UpdateScores();
        CurrentLevel->ClearNarrationQueue();
        Manager->FinishMatch(MatchSettings->TeamIndexById(c.Teams[static_cast<size_t>(c.Winner == 0 ? 0 : 2)]));
        ASSERT_EQ(CurrentLevel->NarrationQueue.Count, 1);
        EXPECT_EQ(CurrentLevel->NarrationQueue.Entries[0], c.Heard);
    }
}

TEST_F(GameManMatchTest, TheWayBackToTheLobbyLeavesTheMatchWithComputerPlayers) {
    Match(ModeDiamonds, {0, 1});
    Manager->TogglePause(-1);
    EXPECT_TRUE(Manager->Paused);
    Manager->TogglePause(1);
    EXPECT_FALSE(Manager->Paused);
    EXPECT_EQ(Manager->PauseSlot, 1);
    // The flag is set directly, so that ReturnToLobby has a pause to lift.
    Manager->Paused = true;
    Manager->ReturnToLobby();
    EXPECT_FALSE(Manager->InMatch);
    EXPECT_FALSE(Manager->Paused);
    for (const TWobbix* body : CurrentLevel->Characters) {
        // Characters that take no part in the match are left out of the check. The participants
        // must all be steered by the computer once the players are gone.
        if (body->Participant) {
            EXPECT_TRUE(body->Bot);
        }
    }
}

TEST_F(GameManMatchTest, APracticeEndsByItsFadeAndTheChallengeStartsForReal) {
    TWobProfile& profile = *Manager->AddProfile(u"Ann", 5);
    profile.HintFlags = {false, false, false, false};
    Manager->StartChallenge(false, true);
    ASSERT_TRUE(Manager->InMatch);
    EXPECT_TRUE(MatchSettings->Practice);
    EXPECT_EQ(MatchSettings->PlayerCount, 1) << "a practice is played alone";
    // The practice already counts as an attempt, so the real start that follows brings the number
    // to 2.
    EXPECT_EQ(profile.Challenges[0].Attempts, 1);
    // The fade the practice's end key starts runs its command when it is over.
    CurrentLevel->StartFade(0u, 0xFF000000u, 2, FadeFinishPractice);
    // Five steps outlast the short fade, and its command runs inside PlayStep.
    for (int32_t i = 0; i < 5; ++i) {
        CurrentLevel->PlayStep();
    }
    EXPECT_TRUE(Manager->InMatch);
    EXPECT_FALSE(MatchSettings->Practice);
    EXPECT_FALSE(LobbySettings->Practice);
    EXPECT_EQ(MatchSettings->PlayerCount, 2) << "the challenge's opponent is back";
    EXPECT_EQ(profile.Challenges[0].Attempts, 2);
}

} // namespace
} // namespace wx
