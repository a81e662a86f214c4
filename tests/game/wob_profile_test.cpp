/*
 * Checks a player's career profile and the save file that holds it. The first tests drive a
 * TWobProfile directly: results go in through RecordChallengeResult, and unlocking, selection and
 * the computer players' skill are read back. The match tests then start attempts and look at the
 * LobbySettings these fill. The save tests run profiles through the writer and the reader in
 * memory, with the datagen writer as a second source of bytes, and feed in short, overlong and cut
 * saves. The last ones work on real files, to show that a failed or interrupted save leaves the
 * old one whole.
 */
#include "game/wob_profile.h"

#include "datagen/game_save_writer.h"
#include "game/game_fixture.h"
#include "game/game_man.h"
#include "level/game_settings.h"
#include "platform/atomic_file.h"
#include "platform/stream.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace wx {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A profile with every challenge before `until` completed and the four after them open, as the unlock
// rules leave a career played in order.
void CompleteInOrder(TWobProfile& profile, int32_t until) {
    for (int32_t i = 0; i < until; ++i) {
        // Unlocking by hand makes the helper independent of the unlock rules under test. A result
        // of rank 0 outside practice then completes the challenge.
        profile.Challenges[static_cast<size_t>(i)].Unlocked = true;
        ASSERT_TRUE(profile.RecordChallengeResult(i, 0, false));
    }
}

// The stream check is an EXPECT because an ASSERT returns without a value and so compiles only in
// functions returning void. After a failed write the caller still gets the bytes written so far.
Bytes SaveBytes(const TWobProfileList& profiles) {
    MemoryStream stream;
    EXPECT_TRUE(WriteGameSave(stream, profiles));
    return stream.Data();
}

// The bytes of one profile serve as a single value to compare whole states by. Fields that are not
// saved, such as Practice, escape such a comparison.
Bytes SaveBytes(const TWobProfile& profile) {
    MemoryStream stream;
    EXPECT_TRUE(profile.SaveToStream(stream));
    return stream.Data();
}

// The reader's answer goes back unchecked, because the damage tests expect false together with a
// partly filled list.
bool ReadBytes(const Bytes& bytes, TWobProfileList& profiles) {
    MemoryStream stream(bytes);
    return ReadGameSave(stream, profiles, nullptr);
}

// What every profile must be after any load, however damaged the save.
void ExpectUsable(const TWobProfile& profile) {
    // There are nine teams, 0 to 8, and five skill levels, 0 to 4.
    EXPECT_GE(profile.TeamId, 0);
    EXPECT_LE(profile.TeamId, 8);
    EXPECT_GE(profile.AISkill, 0);
    EXPECT_LE(profile.AISkill, 4);
    // These three checks are fatal because CurrentRecord and the loop below rely on the count and
    // the index being in range.
    ASSERT_EQ(profile.ChallengeCount, CareerChallengeCount);
    ASSERT_GE(profile.CurrentChallenge, 0);
    ASSERT_LT(profile.CurrentChallenge, CareerChallengeCount);
    // Challenge 0 passes without being unlocked, since it is the lowest index a selection can fall
    // back to.
    EXPECT_TRUE(profile.CurrentChallenge == 0 || profile.CurrentRecord().Unlocked);
    // Level, mode and target must come from the built-in career whatever the save stored, so they
    // are compared with the datagen table and not with the input.
    const std::vector<datagen::GameSaveChallenge> career = datagen::CareerChallenges();
    for (int32_t i = 0; i < CareerChallengeCount; ++i) {
        const TChallengeRecord& record = profile.Challenges[static_cast<size_t>(i)];
        EXPECT_EQ(record.Level, career[static_cast<size_t>(i)].Level);
        EXPECT_EQ(record.Mode, career[static_cast<size_t>(i)].Mode);
        EXPECT_EQ(record.Target, career[static_cast<size_t>(i)].Target);
    }
}

TEST(WobProfileTest, ANewProfileStartsTheCareerWithOnlyTheFirstChallengeOpen) {
    TWobProfile profile(nullptr);
    EXPECT_EQ(profile.Name, u"Player");
    EXPECT_EQ(profile.TeamId, 5);
    EXPECT_EQ(profile.AISkill, 0);
    EXPECT_FALSE(profile.Started);
    // All four flags start as true and are stored as zeros, so the saved byte is the inverse of
    // the flag.
    EXPECT_EQ(profile.HintFlags, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(profile.ChallengeCount, 81);
    EXPECT_EQ(profile.CurrentChallenge, 0);
    EXPECT_FALSE(profile.AllChallengesCompleted());
    // The career as the save format's writer knows it, from its own table.
    const std::vector<datagen::GameSaveChallenge> career = datagen::CareerChallenges();
    ASSERT_EQ(career.size(), 81u);
    for (size_t i = 0; i < career.size(); ++i) {
        const TChallengeRecord& record = profile.Challenges[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(record.Unlocked, i == 0);
        // 1000 stands for no result yet. Any real rank is lower, so the first result replaces it.
        EXPECT_EQ(record.BestRank, 1000);
        EXPECT_EQ(record.Attempts, 0);
        EXPECT_FALSE(record.Completed);
        // With a required rank of 0 only the best rank completes a challenge; rank 2 leaves it
        // open.
        EXPECT_EQ(record.RequiredRank, 0);
        EXPECT_EQ(record.Level, career[i].Level);
        EXPECT_EQ(record.Mode, career[i].Mode);
        EXPECT_EQ(record.Target, career[i].Target);
        EXPECT_EQ(record.Opponents, career[i].Opponents);
    }
    EXPECT_EQ(profile.Challenges[80].Level, 20);
    EXPECT_EQ(profile.Challenges[80].Target, 50000000);
}

TEST(WobProfileTest, ASelectionFallsBackToTheNearestOpenChallengeBelow) {
    TWobProfile profile(nullptr);
    // Only 0 and 3 are open now. Asking for 10 steps down to 3, asking for 2 passes the locked 1
    // and ends at 0, and -5 and 500 lie outside the career but still give a valid selection.
    profile.Challenges[3].Unlocked = true;
    const struct {
        int32_t Asked;
        int32_t Selected;
    } cases[] = {{3, 3}, {10, 3}, {2, 0}, {-5, 0}, {500, 3}};
    for (const auto& c : cases) {
        profile.SelectChallenge(c.Asked);
        EXPECT_EQ(profile.CurrentChallenge, c.Selected) << c.Asked;
    }
    // With 0 and 3 completed, the first uncompleted challenge is 1. It is locked, so the selection
    // falls to 0: the fallback looks for an unlocked challenge, even one already completed.
    profile.Challenges[0].Completed = true;
    profile.Challenges[3].Completed = true;
    profile.SelectFirstOpenChallenge();
    EXPECT_EQ(profile.CurrentChallenge, 0) << "challenge 1 is the first open one, but locked";
}

TEST(WobProfileTest, CompletingAChallengeOpensTheNextOnes) {
    {
        TWobProfile profile(nullptr);
        // The arguments are the challenge, the rank reached and whether it was practice.
        // Completing 0 opens just challenge 1, while completing 3 below opens 4 to 7.
        EXPECT_TRUE(profile.RecordChallengeResult(0, 0, false));
        EXPECT_TRUE(profile.Challenges[0].Completed);
        EXPECT_TRUE(profile.Challenges[1].Unlocked);
        EXPECT_FALSE(profile.Challenges[2].Unlocked);
        EXPECT_EQ(profile.CurrentChallenge, 1);
    }
    {
        // Challenge 3 finished first opens four challenges at once.
        TWobProfile profile(nullptr);
        profile.Challenges[3].Unlocked = true;
        EXPECT_TRUE(profile.RecordChallengeResult(3, 0, false));
        for (int32_t i = 4; i <= 7; ++i) {
            EXPECT_TRUE(profile.Challenges[static_cast<size_t>(i)].Unlocked) << i;
        }
        EXPECT_FALSE(profile.Challenges[8].Unlocked);
        EXPECT_EQ(profile.CurrentChallenge, 4);
    }
    {
        TWobProfile profile(nullptr);
        CompleteInOrder(profile, 9);
        // Everything from 9 to 79 is open beforehand, so finishing 9 finds nothing locked among
        // the next challenges. The check on 80 shows that the final challenge is not opened in
        // their place.
        for (int32_t i = 9; i < 80; ++i) {
            profile.Challenges[static_cast<size_t>(i)].Unlocked = true;
        }
        EXPECT_TRUE(profile.RecordChallengeResult(9, 0, false));
        EXPECT_EQ(profile.CurrentChallenge, 10);
        EXPECT_FALSE(profile.Challenges[80].Unlocked);
    }
    {
        // Played in order, the career keeps four challenges open and never opens the final one.
        TWobProfile profile(nullptr);
        CompleteInOrder(profile, 20);
        // Challenges 0 to 19 are completed, and finishing 19 opened 20 to 23, hence the limit of
        // 24.
        for (int32_t i = 20; i < 81; ++i) {
            EXPECT_EQ(profile.Challenges[static_cast<size_t>(i)].Unlocked, i < 24) << i;
        }
        EXPECT_EQ(profile.CurrentChallenge, 20);
        // This records 0 to 19 a second time before going on to 79; repeating a completed
        // challenge is accepted.
        CompleteInOrder(profile, 80);
        // True although challenge 80 was never completed, so the final challenge does not count
        // here.
        EXPECT_TRUE(profile.AllChallengesCompleted());
        EXPECT_FALSE(profile.Challenges[80].Unlocked);
        // Only 80 is left uncompleted, and since it is locked the selection ends on 79.
        profile.SelectFirstOpenChallenge();
        EXPECT_EQ(profile.CurrentChallenge, 79);
    }
}

TEST(WobProfileTest, AMissedRankKeepsTheChallengeOpenAndARecordOnlyImproves) {
    TWobProfile profile(nullptr);
    // The return value says that the result was taken into the profile, not that the challenge was
    // won: rank 2 gives true and completes nothing.
    EXPECT_TRUE(profile.RecordChallengeResult(0, 2, false));
    EXPECT_FALSE(profile.Challenges[0].Completed);
    EXPECT_FALSE(profile.Challenges[1].Unlocked);
    EXPECT_EQ(profile.Challenges[0].BestRank, 2);
    EXPECT_TRUE(profile.RecordChallengeResult(0, 0, false));
    // The best rank goes from 1000 to 2, then to 0, and a later rank 3 neither raises it again nor
    // takes back the completion.
    EXPECT_TRUE(profile.RecordChallengeResult(0, 3, false));
    EXPECT_EQ(profile.Challenges[0].BestRank, 0);
    EXPECT_TRUE(profile.Challenges[0].Completed);
}

TEST(WobProfileTest, TheComputerPlayersSkillFollowsThePlayersResults) {
    // Below skill 3 a rise takes two wins in a row, at 3 a single win is enough, and 4 is the top.
    // A loss costs two levels from 3 or 4 and one level below that, down to 0. From 0, four wins
    // give 2, because the count of wins starts again after each rise. From 1, win, loss, win ends
    // at 0, because the loss also clears the count.
    const struct {
        int32_t Skill;
        std::vector<int32_t> Ranks;
        int32_t Expected;
    } cases[] = {
        {1, {0, 0}, 2},    {1, {0}, 1},          {2, {0, 0}, 3},    {3, {0}, 4}, {4, {0}, 4},
        {4, {1}, 2},       {3, {1}, 1},          {2, {1}, 1},       {0, {1}, 0}, {1, {0, 1}, 0},
        {1, {0, 1, 0}, 0}, {0, {0, 0, 0, 0}, 2}, {2, {0, 0, 0}, 4},
    };
    for (const auto& c : cases) {
        TWobProfile profile(nullptr);
        profile.AISkill = c.Skill;
        for (const int32_t rank : c.Ranks) {
            // Each result goes to challenge 0, so the skill keeps moving even when a completed
            // challenge is played again.
            profile.RecordChallengeResult(0, rank, false);
        }
        EXPECT_EQ(profile.AISkill, c.Expected) << "from skill " << c.Skill << " after " << c.Ranks.size();
    }
}

TEST(WobProfileTest, APracticeMatchOrAMatchWithoutResultChangesNothing) {
    TWobProfile profile(nullptr);
    // With skill 2 and one success already counted, one more win would raise the skill to 3, so a
    // result that slipped through would show in the bytes.
    profile.AISkill = 2;
    profile.Successes = 1;
    const Bytes before = SaveBytes(profile);
    EXPECT_FALSE(profile.RecordChallengeResult(0, 0, true));
    // A rank of -1 means the match had no result. The two calls after it use the indexes just
    // outside 0 to 80.
    EXPECT_FALSE(profile.RecordChallengeResult(0, -1, false));
    EXPECT_FALSE(profile.RecordChallengeResult(81, 0, false));
    EXPECT_FALSE(profile.RecordChallengeResult(-1, 0, false));
    EXPECT_EQ(SaveBytes(profile), before);
}

// Tests that set up a match through LobbySettings use this fixture, which adds nothing to the
// shared game fixture.
class ChallengeMatchTest : public test::GameFixture {};

TEST_F(ChallengeMatchTest, AChallengeSetsUpTheLobbyWithThePlayerAndTheComputerPlayers) {
    TGameMan manager;
    TWobProfile profile(&manager);
    profile.Name = u"Ann";
    profile.TeamId = 5;
    profile.AISkill = 2;
    // Challenge 19: level 16, capture the flag to 5, a team mate and two players of team (4 + 5) mod 9.
    profile.Challenges[19].Unlocked = true;
    // Name, team and skill must be set before this call, because it carries them into the lobby's
    // player slots.
    EXPECT_TRUE(profile.BeginChallengeAttempt(19, *LobbySettings));
    const TGameSettings& lobby = *LobbySettings;
    EXPECT_EQ(lobby.Level, 16);
    EXPECT_EQ(lobby.Mode, ModeFlags);
    EXPECT_EQ(lobby.Targets[ModeFlags], 5);
    ASSERT_EQ(lobby.PlayerCount, 4);
    int32_t humans = 0;
    std::vector<int32_t> botTeams;
    // The loop tells the players apart by IsBot and the teams are sorted afterwards, so the test
    // does not depend on which slot the player gets.
    for (int32_t i = 0; i < lobby.PlayerCount; ++i) {
        const TMultiPlayer& player = lobby.Players[static_cast<size_t>(i)];
        EXPECT_TRUE(player.IsLocal);
        EXPECT_EQ(player.NetId, 0);
        if (player.IsBot) {
            botTeams.push_back(player.TeamId);
            EXPECT_EQ(player.AISkill, 2);
        } else {
            humans += 1;
            EXPECT_EQ(player.Name, u"Ann");
            EXPECT_EQ(player.TeamId, 5);
            ASSERT_NE(lobby.LocalSlot, nullptr);
            EXPECT_EQ(lobby.LocalSlot->Name, u"Ann");
        }
    }
    EXPECT_EQ(humans, 1);
    std::sort(botTeams.begin(), botTeams.end());
    // The team mate is on the player's team 5 and both opponents are on (4 + 5) mod 9 = 0, which
    // sorts to 0, 0, 5 and makes two teams.
    EXPECT_EQ(botTeams, (std::vector<int32_t>{0, 0, 5}));
    EXPECT_EQ(lobby.TeamCount, 2);
    // An attempt counts when it starts; no result has been recorded yet.
    EXPECT_EQ(profile.Challenges[19].Attempts, 1);
    EXPECT_TRUE(profile.Started);

    // The final career level brings no computer players.
    profile.ApplyChallenge(80, *LobbySettings);
    // The three computer players set up for challenge 19 are gone, so applying a challenge
    // replaces the lobby's players instead of adding to them.
    EXPECT_EQ(LobbySettings->PlayerCount, 1);
    EXPECT_EQ(LobbySettings->Level, 20);
    EXPECT_EQ(LobbySettings->Targets[ModeDiamonds], 50000000);
}

TEST_F(ChallengeMatchTest, TheFirstAttemptOfSomeChallengesEasesTheMatchAndOnlyTheFirstStartAsksForASave) {
    TGameMan manager;
    TWobProfile profile(&manager);
    profile.AISkill = 3;
    // Two things happen here for different reasons: the call returns true because the profile was
    // not started before, and the skill drops from 3 to 2 because challenge 2 had no attempts.
    EXPECT_TRUE(profile.BeginChallengeAttempt(2, *LobbySettings));
    EXPECT_EQ(profile.AISkill, 2);
    EXPECT_FALSE(profile.BeginChallengeAttempt(2, *LobbySettings));
    EXPECT_EQ(profile.AISkill, 2);
    EXPECT_EQ(profile.Challenges[2].Attempts, 2);
    // This is also a first attempt, but challenge 3 does not ease the skill, and the profile has
    // already been started, so the call returns false.
    EXPECT_FALSE(profile.BeginChallengeAttempt(3, *LobbySettings));
    EXPECT_EQ(profile.AISkill, 2);

    LobbySettings->SpeedIndex = 0;
    profile.BeginChallengeAttempt(8, *LobbySettings);
    EXPECT_EQ(LobbySettings->SpeedIndex, 1);
    // The index goes back to 0 first; otherwise the 1 left by the first attempt would hide whether
    // the second one changes it.
    LobbySettings->SpeedIndex = 0;
    profile.BeginChallengeAttempt(8, *LobbySettings);
    EXPECT_EQ(LobbySettings->SpeedIndex, 0) << "only the first attempt";

    // The skill is already at its lowest, and a first attempt must not take it below 0.
    profile.AISkill = 0;
    profile.BeginChallengeAttempt(6, *LobbySettings);
    EXPECT_EQ(profile.AISkill, 0);

    // An index outside 0 to 80 is refused before the lobby is touched; the player count stands in
    // for the rest of it.
    const int32_t players = LobbySettings->PlayerCount;
    EXPECT_FALSE(profile.BeginChallengeAttempt(81, *LobbySettings));
    EXPECT_FALSE(profile.BeginChallengeAttempt(-1, *LobbySettings));
    EXPECT_EQ(LobbySettings->PlayerCount, players);
}

TEST(GameSaveTest, AChallengeRecordKeepsItsStoredLayout) {
    TChallengeRecord record;
    record.Unlocked = true;
    // Four different bytes make the byte order visible: the low byte 0x01 must come first, at
    // offset 1, right after the Unlocked flag.
    record.Level = 0x04030201;
    record.Mode = 3;
    record.Target = 5;
    record.Attempts = 7;
    record.BestRank = 1000;
    record.RequiredRank = 0;
    record.Completed = true;
    record.Opponents = {0, 8, -1, -1, -1, -1, -1, 4};
    const std::array<uint8_t, 58> bytes = EncodeChallengeRecord(record);
    datagen::TypedWriter expected;
    // BestRank and RequiredRank are not set here, so the writer's defaults must equal the 1000 and
    // 0 given to the record above.
    datagen::GameSaveChallenge same;
    same.Unlocked = true;
    same.Level = 0x04030201;
    same.Mode = 3;
    same.Target = 5;
    same.Attempts = 7;
    same.Completed = true;
    same.Opponents = record.Opponents;
    datagen::WriteGameSaveChallenge(expected, same);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected.Data());
    EXPECT_EQ(bytes[1], 0x01);
    // One flag byte and six four-byte numbers come first, which puts Completed at 1 + 6 * 4 = 25.
    EXPECT_EQ(bytes[25], 1);
    // Opponents 8 and -1 lie in neighbouring bytes, so each opponent takes one byte and -1 is
    // stored as 0xFF.
    EXPECT_EQ(bytes[28], 8);
    EXPECT_EQ(bytes[29], 0xFF);
    EXPECT_EQ(DecodeChallengeRecord(bytes), record);
}

TEST(GameSaveTest, SavingAndLoadingKeepsEveryProfileAndItsCareer) {
    TWobProfileList profiles;
    profiles.push_back(std::make_unique<TWobProfile>(nullptr));
    profiles.push_back(std::make_unique<TWobProfile>(nullptr));
    TWobProfile& ann = *profiles[0];
    // One of these letters lies above 0xFF, so a name stored with one byte per character would not
    // come back.
    ann.Name = u"Ann \u00e9\u4e2d";
    ann.TeamId = 2;
    ann.Started = true;
    ann.HintFlags = {false, true, false, true};
    CompleteInOrder(ann, 6);
    // Rank 3 misses challenge 6, so the current challenge stays at 6, which is checked after
    // loading.
    ann.RecordChallengeResult(6, 3, false);
    ann.Challenges[6].Attempts = 4;
    // Set to true so that the false found after loading proves the choice was not stored.
    ann.Practice = true;
    TWobProfile& bob = *profiles[1];
    bob.Name = u"Bob";
    // Team 8 and skill 4 are the highest valid values and must pass the loader's range correction
    // unchanged.
    bob.TeamId = 8;
    bob.AISkill = 4;
    bob.Successes = 1;

    test::TempFolder folder("wx-save");
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = GameSavePath(folder.Path().string());
    EXPECT_EQ(fs::path(path).filename(), "Wobbix Tournament GameSave");
    ASSERT_TRUE(SaveGameSave(path, profiles));

    TWobProfileList loaded;
    ASSERT_TRUE(LoadGameSave(path, loaded, nullptr));
    ASSERT_EQ(loaded.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const TWobProfile& a = *profiles[i];
        const TWobProfile& b = *loaded[i];
        EXPECT_EQ(b.Name, a.Name);
        EXPECT_EQ(b.TeamId, a.TeamId);
        EXPECT_EQ(b.AISkill, a.AISkill);
        EXPECT_EQ(b.Started, a.Started);
        EXPECT_EQ(b.HintFlags, a.HintFlags);
        EXPECT_EQ(b.Successes, a.Successes);
        EXPECT_EQ(b.Failures, a.Failures);
        EXPECT_EQ(b.Challenges, a.Challenges);
        EXPECT_EQ(b.CurrentChallenge, a.CurrentChallenge);
    }
    EXPECT_EQ(loaded[0]->CurrentChallenge, 6);
    // The career page's last choice is not part of the save.
    EXPECT_FALSE(loaded[0]->Practice);
    // The file must hold exactly what the stream writer produces, with nothing added before or
    // after it.
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadWholeFile(path, bytes, 1 << 20), FileReadStatus::Read);
    EXPECT_EQ(bytes, SaveBytes(profiles));
}

TEST(GameSaveTest, TheFormatsWriterAndTheGameWriteTheSameBytes) {
    datagen::GameSaveFile file;
    file.Profiles.push_back(datagen::NewGameSaveProfile(u"Player", 5));
    datagen::GameSaveProfile played = datagen::NewGameSaveProfile(u"Zoe", 0);
    played.AISkill = 3;
    played.Started = true;
    // This agrees with the records below, where 0 to 3 are completed and 4 to 7 are open. The
    // first open challenge is 4, so loading has nothing to adjust before the bytes are compared.
    played.CurrentChallenge = 4;
    played.Failures = 1;
    played.HintFlags = {false, false, true, false};
    for (size_t i = 0; i < 4; ++i) {
        played.Challenges[i].Unlocked = true;
        played.Challenges[i].Completed = true;
        played.Challenges[i].BestRank = 0;
        // The attempts run from 1 to 4, so records read in the wrong order would show.
        played.Challenges[i].Attempts = static_cast<int32_t>(i + 1);
    }
    for (size_t i = 4; i < 8; ++i) {
        played.Challenges[i].Unlocked = true;
    }
    played.Challenges[4].Attempts = 2;
    played.Challenges[4].BestRank = 1;
    file.Profiles.push_back(played);
    const Bytes written = datagen::BuildGameSave(file);

    TWobProfileList profiles;
    ASSERT_TRUE(ReadBytes(written, profiles));
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[1]->Name, u"Zoe");
    EXPECT_EQ(profiles[1]->CurrentChallenge, 4);
    EXPECT_EQ(SaveBytes(profiles), written);

    // A fresh profile as the game makes it is the writer's new profile; its hints are stored as zeros.
    TWobProfileList fresh;
    fresh.push_back(std::make_unique<TWobProfile>(nullptr));
    datagen::GameSaveFile freshFile;
    freshFile.Profiles.push_back(datagen::NewGameSaveProfile(u"Player", 5));
    const Bytes freshBytes = SaveBytes(fresh);
    EXPECT_EQ(freshBytes, datagen::BuildGameSave(freshFile));
    // Counted from the end: the 24 bytes of the trailer, 7 bytes between it and the hints, then
    // the 4 hint bytes themselves.
    const size_t hints = freshBytes.size() - 24 - 7 - 4;
    EXPECT_EQ(Bytes(freshBytes.begin() + static_cast<ptrdiff_t>(hints),
                    freshBytes.begin() + static_cast<ptrdiff_t>(hints + 4)),
              Bytes(4, 0));
}

TEST(GameSaveTest, LoadingPutsTheBuiltInCareerOverTheStoredChallengesAndKeepsTheProgress) {
    datagen::GameSaveProfile stored = datagen::NewGameSaveProfile(u"Old", 3);
    // Fewer records than the career's 81, so the loader has to fill up the rest.
    stored.Challenges.resize(40);
    for (datagen::GameSaveChallenge& challenge : stored.Challenges) {
        challenge.Level = 7;
        challenge.Mode = 9;
        challenge.Target = -4;
        challenge.RequiredRank = 5;
        challenge.Opponents = {1, 1, 1, 1, 1, 1, 1, 1};
    }
    stored.Challenges[0].Completed = true;
    stored.Challenges[0].BestRank = 0;
    stored.Challenges[0].Attempts = 9;
    stored.Challenges[1].Unlocked = true;
    datagen::GameSaveFile file;
    file.Profiles.push_back(stored);
    // A block of a save that knew no careers: the profile gets the fresh one, and its other fields count.
    datagen::GameSaveProfile noCareer;
    noCareer.Name = u"Older";
    noCareer.WithCareer = false;
    noCareer.Challenges = datagen::CareerChallenges();
    noCareer.Successes = 1;
    noCareer.HintFlags = {true, false, true, true};
    file.Profiles.push_back(noCareer);

    TWobProfileList profiles;
    ASSERT_TRUE(ReadBytes(datagen::BuildGameSave(file), profiles));
    ASSERT_EQ(profiles.size(), 2u);
    const TWobProfile& old = *profiles[0];
    ExpectUsable(old);
    EXPECT_TRUE(old.Challenges[0].Completed);
    EXPECT_EQ(old.Challenges[0].Attempts, 9);
    EXPECT_TRUE(old.Challenges[1].Unlocked);
    EXPECT_FALSE(old.Challenges[2].Unlocked);
    // The stored progress has 0 completed and 1 open, so loading selects 1.
    EXPECT_EQ(old.CurrentChallenge, 1);
    EXPECT_EQ(old.Challenges[5].RequiredRank, 0);
    // ExpectUsable does not look at the opponents, so a fresh profile serves as the reference for
    // them.
    EXPECT_EQ(old.Challenges[5].Opponents, TWobProfile(nullptr).Challenges[5].Opponents);
    // Records beyond the 40 stored ones are the fresh career's.
    EXPECT_FALSE(old.Challenges[50].Unlocked);
    EXPECT_EQ(old.Challenges[50].BestRank, 1000);
    const TWobProfile& older = *profiles[1];
    ExpectUsable(older);
    EXPECT_EQ(older.Name, u"Older");
    EXPECT_EQ(older.Successes, 1);
    EXPECT_EQ(older.HintFlags, (std::array<bool, 4>{true, false, true, true}));
    EXPECT_TRUE(older.Challenges[0].Unlocked);
    EXPECT_FALSE(older.Challenges[1].Unlocked);
}

TEST(GameSaveTest, EveryCutOfASaveLoadsTheProfilesBeforeTheCutAndLeavesThemUsable) {
    datagen::GameSaveFile file;
    datagen::GameSaveProfile first = datagen::NewGameSaveProfile(u"Al", 1);
    // Three records and two keep the save small, since it is loaded once for every possible cut.
    first.Challenges.resize(3);
    first.Challenges[0].Completed = true;
    first.Challenges[1].Unlocked = true;
    first.AISkill = 2;
    file.Profiles.push_back(first);
    datagen::GameSaveProfile second = datagen::NewGameSaveProfile(u"Bea", 7);
    second.Challenges.resize(2);
    second.HintFlags = {false, false, false, false};
    file.Profiles.push_back(second);
    const Bytes whole = datagen::BuildGameSave(file);
    // The reference is the whole save after loading, not the input, because loading fills up the
    // career and so changes what is written back.
    TWobProfileList expected;
    ASSERT_TRUE(ReadBytes(whole, expected));
    ASSERT_EQ(expected.size(), 2u);
    const size_t trailer = whole.size() - 24;

    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        TWobProfileList profiles;
        const bool read = ReadBytes(Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut)), profiles);
        // A cut inside the 24-byte trailer still counts as a good read, because both profiles are
        // complete by then.
        EXPECT_EQ(read, cut >= trailer);
        ASSERT_LE(profiles.size(), 2u);
        for (const std::unique_ptr<TWobProfile>& profile : profiles) {
            ExpectUsable(*profile);
        }
        // The profiles whose blocks lie wholly before the cut are read as they were saved.
        for (size_t i = 0; i + 1 < profiles.size() || (read && i < profiles.size()); ++i) {
            EXPECT_EQ(SaveBytes(*profiles[i]), SaveBytes(*expected[i])) << i;
        }
    }
}

TEST(GameSaveTest, DamagedCountsStopTheReadingAndKeepWhatCameBefore) {
    datagen::GameSaveFile base;
    base.Profiles.push_back(datagen::NewGameSaveProfile(u"Kept", 2));
    base.Profiles.push_back(datagen::NewGameSaveProfile(u"Damaged", 3));
    base.Profiles[0].Challenges[0].Completed = true;
    base.Profiles[0].Challenges[1].Unlocked = true;
    // An empty optional lets the writer state the true count. Records changes how many records are
    // really written, and Profiles is the number expected in the list after loading.
    struct Case {
        const char* What;
        std::optional<int32_t> ProfileCount;
        std::optional<int32_t> RecordCount;
        // Records the damaged profile really holds; 0 keeps the career's 81.
        size_t Records;
        size_t Profiles;
    };
    // A profile count that cannot fit the bytes is refused before any block is read, which leaves
    // no profiles. Three stated for two is small enough to try and yields a third profile from the
    // trailer. A bad record count ends the reading inside the second profile, which stays in the
    // list.
    const Case cases[] = {
        {"more profiles than the bytes hold", std::numeric_limits<int32_t>::max(), {}, 0, 0},
        {"three profiles stated, two present", 3, {}, 0, 3},
        {"a negative profile count", -1, {}, 0, 0},
        {"one record more than the room, all present", {}, {}, 102, 2},
        {"a huge record count", {}, std::numeric_limits<int32_t>::max(), 0, 2},
        {"a negative record count", {}, -1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        datagen::GameSaveFile file = base;
        file.StatedProfileCount = c.ProfileCount;
        file.Profiles[1].StatedChallengeCount = c.RecordCount;
        if (c.Records > 0) {
            file.Profiles[1].Challenges.resize(c.Records);
        }
        TWobProfileList profiles;
        // The list starts with one profile, so a case that expects none also shows that the old
        // content is dropped although the load fails.
        profiles.push_back(std::make_unique<TWobProfile>(nullptr));
        EXPECT_FALSE(ReadBytes(datagen::BuildGameSave(file), profiles));
        ASSERT_EQ(profiles.size(), c.Profiles);
        for (const std::unique_ptr<TWobProfile>& profile : profiles) {
            ExpectUsable(*profile);
        }
        if (c.Profiles > 0) {
            EXPECT_EQ(profiles[0]->Name, u"Kept");
            EXPECT_TRUE(profiles[0]->Challenges[1].Unlocked);
            EXPECT_EQ(profiles[0]->CurrentChallenge, 1);
            // The name is read before the record count, so it survives the damage behind it.
            EXPECT_EQ(profiles[1]->Name, u"Damaged");
        }
        if (c.Profiles > 2) {
            // The profile the count announces reads on into the trailer's zeros: a nameless player with a
            // fresh career.
            EXPECT_EQ(profiles[2]->Name, u"");
            EXPECT_EQ(profiles[2]->Challenges[0].Attempts, 0);
        }
    }
    // A full room of 101 records is no damage; the records past the career are not used.
    datagen::GameSaveFile full = base;
    // There is room for 101 records, 20 more than the career has, which is why 102 above is the
    // first number that fails.
    full.Profiles[1].Challenges.resize(101);
    TWobProfileList profiles;
    EXPECT_TRUE(ReadBytes(datagen::BuildGameSave(full), profiles));
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[1]->ChallengeCount, 81);
}

TEST(GameSaveTest, TeamAndSkillOutsideTheirRangesAreBroughtBackIntoThem) {
    // Teams wrap around modulo 9 and the skill is clamped. Team 14 becomes 5 and -1 becomes 8. The
    // lowest int32_t leaves a remainder of -2, which becomes 7; a plain % would keep the negative
    // value. Skill 9 becomes 4 and -3 becomes 0.
    const struct {
        int32_t TeamId;
        int32_t Skill;
        int32_t ExpectedTeam;
        int32_t ExpectedSkill;
    } cases[] = {{14, 9, 5, 4}, {-1, -3, 8, 0}, {9, 4, 0, 4}, {std::numeric_limits<int32_t>::min(), 2, 7, 2}};
    for (const auto& c : cases) {
        datagen::GameSaveFile file;
        file.Profiles.push_back(datagen::NewGameSaveProfile(u"P", c.TeamId));
        file.Profiles[0].AISkill = c.Skill;
        TWobProfileList profiles;
        // Values out of range are corrected and do not count as damage, so the load still
        // succeeds.
        ASSERT_TRUE(ReadBytes(datagen::BuildGameSave(file), profiles));
        ASSERT_EQ(profiles.size(), 1u);
        EXPECT_EQ(profiles[0]->TeamId, c.ExpectedTeam) << c.TeamId;
        EXPECT_EQ(profiles[0]->AISkill, c.ExpectedSkill) << c.Skill;
    }
}

TEST_F(ChallengeMatchTest, CountersAtTheirLimitFromASaveStayThere) {
    datagen::GameSaveFile file;
    file.Profiles.push_back(datagen::NewGameSaveProfile(u"P", 1));
    // One more attempt would overflow a signed counter, which is undefined behaviour in C++.
    file.Profiles[0].Challenges[0].Attempts = std::numeric_limits<int32_t>::max();
    file.Profiles[0].Failures = std::numeric_limits<int32_t>::max();
    TWobProfileList profiles;
    ASSERT_TRUE(ReadBytes(datagen::BuildGameSave(file), profiles));
    TGameMan manager;
    TWobProfile& profile = *profiles[0];
    profile.BeginChallengeAttempt(0, *LobbySettings);
    EXPECT_EQ(profile.Challenges[0].Attempts, std::numeric_limits<int32_t>::max());
    profile.Failures = std::numeric_limits<int32_t>::max();
    profile.AISkill = 2;
    EXPECT_TRUE(profile.RecordChallengeResult(0, 1, false));
    EXPECT_EQ(profile.AISkill, 1);
    // An overflow would typically show as a negative count. The check allows both staying at the
    // limit and starting again.
    EXPECT_GE(profile.Failures, 0);
}

// Each test begins with Old already on disk, its bytes kept in OldBytes, and with New ready in
// memory but not yet saved. GoogleTest builds a new fixture for each test, so each one also gets
// its own folder.
class GameSaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Folder.Path().empty());
        // The slash at the end covers a folder given with its separator; the other save test
        // passes the folder without one.
        Path = GameSavePath(Folder.Path().string() + "/");
        Old.push_back(std::make_unique<TWobProfile>(nullptr));
        Old[0]->Name = u"Saved before";
        ASSERT_TRUE(SaveGameSave(Path, Old));
        OldBytes = SaveBytes(Old);
        New.push_back(std::make_unique<TWobProfile>(nullptr));
        New.push_back(std::make_unique<TWobProfile>(nullptr));
        // The second profile and its long name make the new save clearly different from the old
        // one.
        New[1]->Name = std::u16string(5000, u'x');
    }

    Bytes FileBytes() const {
        Bytes bytes;
        // Not fatal, since an ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(ReadWholeFile(Path, bytes, 1 << 20), FileReadStatus::Read);
        return bytes;
    }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(Folder.Path())) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no defined order, so the names are sorted before they are
        // compared. Names starting with a dot are listed too, which is how a forgotten temporary
        // would be noticed.
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempFolder Folder{"wx-gamesave"};
    std::string Path;
    TWobProfileList Old;
    TWobProfileList New;
    Bytes OldBytes;
};

TEST_F(GameSaveFileTest, ASaveNeverWritesIntoTheOldFile) {
    // A reader that opened the old save before the new one was written still reads it whole: the new
    // save is a new file that took the old one's name.
    const int handle = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(SaveGameSave(Path, New));
    // The 16 spare bytes let the read return more than the old size if the file behind the handle
    // had grown.
    Bytes seen(OldBytes.size() + 16);
    // A rename leaves an open descriptor on the old file, while writing in place would show the
    // new bytes here.
    const ssize_t got = ::pread(handle, seen.data(), seen.size(), 0);
    ::close(handle);
    ASSERT_EQ(got, static_cast<ssize_t>(OldBytes.size()));
    seen.resize(OldBytes.size());
    EXPECT_EQ(seen, OldBytes);
    EXPECT_EQ(FileBytes(), SaveBytes(New));
    EXPECT_EQ(Entries(), std::vector<std::string>{"Wobbix Tournament GameSave"});
}

TEST_F(GameSaveFileTest, ASaveInterruptedBeforeItTakesTheOldOnesPlaceLeavesTheOldSaveWhole) {
    // The program killed between writing the new save and renaming it leaves a finished temporary beside
    // the old save; the next start reads the old careers and the next save replaces them.
    const fs::path leftover = Folder.Path() / ".Wobbix Tournament GameSave.a1B2c3";
    {
        // The block closes the stream, so the leftover is completely written before the load
        // below.
        std::ofstream out(leftover, std::ios::binary);
        // The leftover is a complete save of two profiles. If the loader took it by mistake, the
        // size check below would see 2 instead of 1.
        const Bytes bytes = SaveBytes(New);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    TWobProfileList loaded;
    ASSERT_TRUE(LoadGameSave(Path, loaded, nullptr));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->Name, u"Saved before");
    ASSERT_TRUE(SaveGameSave(Path, New));
    EXPECT_EQ(FileBytes(), SaveBytes(New));

    // A save cut short by a full disk fails and keeps the old save, and leaves no temporary of its own.
    ASSERT_TRUE(SaveGameSave(Path, Old));
    {
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Writing past the file size limit raises SIGXFSZ, which ends the process by default. Once
        // it is ignored, the write fails with an error that SaveGameSave can report.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Only the soft limit is lowered, so it can be raised again without privileges. 1000 bytes
        // is far too little for careers of 81 records at 58 bytes each.
        limit.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Not an ASSERT, because leaving the test here would keep the limit and the ignored signal
        // for the tests that follow.
        EXPECT_FALSE(SaveGameSave(Path, New));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(FileBytes(), OldBytes);
    // The leftover from before is still there, so a save neither removes nor reuses temporaries it
    // did not create.
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{".Wobbix Tournament GameSave.a1B2c3", "Wobbix Tournament GameSave"}));
}

TEST_F(GameSaveFileTest, AMissingOrUnreadableSaveLeavesTheProfilesAsTheyWere) {
    TWobProfileList profiles;
    profiles.push_back(std::make_unique<TWobProfile>(nullptr));
    // When no bytes can be read, for a missing file or for a folder in place of a file, the list
    // keeps its profile. The empty file further down can be read, so there the list is cleared.
    EXPECT_FALSE(LoadGameSave(Path + " missing", profiles, nullptr));
    EXPECT_EQ(profiles.size(), 1u);
    EXPECT_FALSE(LoadGameSave(Folder.Path().string(), profiles, nullptr));
    EXPECT_EQ(profiles.size(), 1u);
    // A save that holds nothing is damaged from its start: no profiles, as on a first start.
    ASSERT_TRUE(WriteFileAtomic(Path, std::string_view()));
    EXPECT_FALSE(LoadGameSave(Path, profiles, nullptr));
    EXPECT_TRUE(profiles.empty());
}

} // namespace
} // namespace wx
