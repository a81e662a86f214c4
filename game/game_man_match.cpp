// The game manager's side of a running match: the team scores and ranks of every step, the rules that decide
// the winner, the end of the match with its voices and results, pause and the way back to the lobby.
//
// The scores are read from the characters of the current level through the players' character indexes; a
// player whose index lies outside the roster adds nothing (a level that lost characters).

#include "game/game_man.h"

#include "core/det_math.h"
#include "core/texts.h"
#include "core/trace.h"
#include "game/level_table.h"
#include "game/menu.h"
#include "media/sounds.h"
#include "world/boost.h"
#include "world/wobbix.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace wx {

namespace {

// Steps the result stays on screen before the finished level loops its replay.
constexpr int32_t FinishHoldWithWinner = 400;
constexpr int32_t FinishHoldWithoutWinner = 100;
constexpr int32_t FinishFlashSteps = 10;
// A team's laps before its members' are taken: more than any member completes.
constexpr int32_t NoLapsYet = 1000000;
// Language texts: the team names by team id, and "wins" after the winner's name.
constexpr int32_t TeamNameText = 1820;
constexpr int32_t WinsText = 1663;
constexpr int32_t PracticeMusicFadeMs = 300;

// Null means the player has no character to read: no level, a negative index, or one at or past
// the roster's size. With six characters, indexes 0 to 5 pass and 6 gives null. Callers test the
// result before they use it.
TWobbix* CharacterOf(const TMultiPlayer& player) {
    if (CurrentLevel == nullptr || player.CharacterIndex < 0 ||
        static_cast<size_t>(player.CharacterIndex) >= CurrentLevel->Characters.size()) {
        return nullptr;
    }
    return CurrentLevel->Characters[static_cast<size_t>(player.CharacterIndex)];
}

// The team at a is better than the one at b by the rules of the mode.
bool Better(int32_t mode, const TMultiTeam& a, const TMultiTeam& b) {
    // Each comparison is strict, so two equal teams are not better in either direction. RankTeams
    // relies on that to leave them in place.
    switch (mode) {
    case ModeRace:
        // Progress counts first, and the earlier time only splits a tie: progress 12 at step 900
        // beats 12 at step 950 but loses to 13 at any step.
        return a.RaceProgress > b.RaceProgress || (a.RaceProgress == b.RaceProgress && a.RaceTime < b.RaceTime);
    case ModeFlags:
        return a.Flags > b.Flags || (a.Flags == b.Flags && a.FlagTime < b.FlagTime);
    default:
        // Points have no tie-break, so teams level on points rank by their index.
        return a.Score > b.Score;
    }
}

std::u16string LanguageText(int32_t entry) {
    // An entry outside the table gives an empty text, so a caption can still be put together from
    // what remains.
    return entry >= 0 && entry < LanguageTextCount ? LanguageTexts[static_cast<size_t>(entry)] : std::u16string();
}

} // namespace

// ---- Scores and ranks ----

void TGameMan::UpdateScores() {
    Trace(TraceGameMan + 30);
    // The scores are rebuilt from the characters, then ranked by RankTeams. A mode outside these
    // four leaves both scores and ranks as they were.
    switch (MatchSettings->Mode) {
    case ModeTouchLast:
    case ModeDiamonds:
        UpdatePointScores();
        break;
    case ModeRace:
        UpdateRaceScores();
        break;
    case ModeFlags:
        UpdateFlagScores();
        break;
    default:
        break;
    }
}

void TGameMan::UpdatePointScores() {
    Trace(TraceGameMan + 31);
    TGameSettings& settings = *MatchSettings;
    for (int32_t t = 0; t < settings.TeamCount; ++t) {
        TMultiTeam& team = settings.Teams[static_cast<size_t>(t)];
        // The sum starts again from zero on each call, so repeated calls do not pile up points.
        // Members with 3 and 4 points give 7 however often this runs.
        team.Score = 0;
        for (int32_t m = 0; m < team.MemberCount; ++m) {
            if (const TWobbix* body = CharacterOf(settings.Players[static_cast<size_t>(team.Members[m])])) {
                team.Score += body->Score;
            }
        }
    }
    RankTeams();
}

void TGameMan::UpdateRaceScores() {
    Trace(TraceGameMan + 32);
    TGameSettings& settings = *MatchSettings;
    // With fewer characters than players the slowest member can't be known. Leaving before a team
    // is touched keeps the last progress and ranks.
    if (CurrentLevel == nullptr || static_cast<int32_t>(CurrentLevel->Characters.size()) < settings.PlayerCount) {
        return;
    }
    // A team races as fast as its slowest member.
    for (int32_t t = 0; t < settings.TeamCount; ++t) {
        TMultiTeam& team = settings.Teams[static_cast<size_t>(t)];
        team.RaceProgress = 0;
        team.RaceTime = 0;
        team.Laps = NoLapsYet;
        for (int32_t m = 0; m < team.MemberCount; ++m) {
            const TWobbix* body = CharacterOf(settings.Players[static_cast<size_t>(team.Members[m])]);
            if (body == nullptr) {
                return;
            }
            const int32_t progress = body->RaceProgress();
            team.Laps = std::min(team.Laps, body->Laps);
            // The first member always sets the values, since the starting 0 would pass for the
            // slowest progress. Members at 14 (step 500), 11 (step 620) and 11 (step 640) give the
            // team progress 11 and time 640: the slowest progress, at the latest step among those
            // who share it.
            if (m == 0 || progress < team.RaceProgress) {
                team.RaceProgress = progress;
                team.RaceTime = body->LastCheckpointStep;
            } else if (progress == team.RaceProgress) {
                team.RaceTime = std::max(team.RaceTime, body->LastCheckpointStep);
            }
        }
    }
    RankTeams();
}

void TGameMan::UpdateFlagScores() {
    Trace(TraceGameMan + 33);
    TGameSettings& settings = *MatchSettings;
    for (int32_t t = 0; t < settings.TeamCount; ++t) {
        TMultiTeam& team = settings.Teams[static_cast<size_t>(t)];
        team.Flags = 0;
        team.FlagTime = 0;
        // Marks that no tie-break has been taken yet, so the first one replaces the starting 0
        // outright instead of being compared with it.
        bool first = true;
        for (int32_t m = 0; m < team.MemberCount; ++m) {
            const TWobbix* body = CharacterOf(settings.Players[static_cast<size_t>(team.Members[m])]);
            if (body == nullptr) {
                // The other members still count here, unlike in a race, where a team can't be
                // measured without each member.
                continue;
            }
            team.Flags += body->FlagCaptures;
            // Zero stands for no tie-break and is left out; of the rest the largest is kept.
            // Members with 2 captures at 300, 1 at 450 and none at 0 give the team 3 flags and
            // time 450.
            if (body->CaptureTieBreak != 0) {
                team.FlagTime = first ? body->CaptureTieBreak : std::max(team.FlagTime, body->CaptureTieBreak);
                first = false;
            }
        }
    }
    RankTeams();
}

void TGameMan::RankTeams() {
    Trace(TraceGameMan + 34);
    TGameSettings& settings = *MatchSettings;
    // The clamp keeps the loops inside the fixed arrays, whatever team count the settings hold.
    const int32_t count = std::clamp(settings.TeamCount, 0, MaxTeams);
    // Team indexes are sorted rather than the teams, because the winner and the final ranks
    // address teams by index. Scores 5, 9, 9 turn the order 0, 1, 2 into 1, 2, 0, so team 1 gets
    // rank 0, team 2 rank 1 and team 0 rank 2.
    std::array<int32_t, MaxTeams> order{};
    for (int32_t i = 0; i < count; ++i) {
        order[static_cast<size_t>(i)] = i;
    }
    // An exchange sort that swaps neighbours only when the later one is strictly better keeps equal teams
    // in their index order.
    for (int32_t pass = 0; pass < count; ++pass) {
        for (int32_t i = 0; i + 1 < count; ++i) {
            const TMultiTeam& a = settings.Teams[static_cast<size_t>(order[static_cast<size_t>(i)])];
            const TMultiTeam& b = settings.Teams[static_cast<size_t>(order[static_cast<size_t>(i + 1)])];
            if (Better(settings.Mode, b, a)) {
                std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(i + 1)]);
            }
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        TMultiTeam& team = settings.Teams[static_cast<size_t>(i)];
        // The old ranks are saved before new ones are written. A second ranking in the same step
        // copies the fresh rank here, and the change since the step before is lost.
        team.PrevRank = team.Rank;
    }
    for (int32_t r = 0; r < count; ++r) {
        // Ranks run from 0 for the best and are all different, even between teams with equal
        // results.
        settings.Teams[static_cast<size_t>(order[static_cast<size_t>(r)])].Rank = r;
    }
}

// ---- The winner ----

int32_t TGameMan::DecideWinner() {
    Trace(TraceGameMan + 35);
    TGameSettings& settings = *MatchSettings;
    // Practice on this machine has no winner. It leaves before UpdateScores, so this call does not
    // refresh scores or ranks either.
    if (!NetworkGame && settings.Practice) {
        return -1;
    }
    UpdateScores();
    // A decision stands once it is stored, even if another team overtakes later. The scores above
    // are still refreshed, so the ranks go on following the characters.
    if (settings.Winner != -1) {
        return settings.Winner;
    }
    const int32_t count = std::clamp(settings.TeamCount, 0, MaxTeams);
    const auto team = [&settings](int32_t t) -> const TMultiTeam& { return settings.Teams[static_cast<size_t>(t)]; };
    int32_t result = -1;
    switch (settings.Mode) {
    case ModeTouchLast:
    case ModeDiamonds: {
        if (count == 0) {
            return -1;
        }
        int32_t best = 0;
        for (int32_t t = 1; t < count; ++t) {
            if (team(t).Score > team(best).Score) {
                best = t;
            }
        }
        // Testing the leader is enough, as no other team has more. Reaching the target exactly
        // counts.
        if (team(best).Score < settings.Targets[static_cast<size_t>(settings.Mode)]) {
            return -1;
        }
        // A tie at the top decides nothing and play goes on past the target. With a target of 10,
        // scores of 12 and 12 give no winner; 13 and 12 then do.
        const auto holders = std::count_if(settings.Teams.begin(), settings.Teams.begin() + count,
                                           [&](const TMultiTeam& t) { return t.Score == team(best).Score; });
        result = holders > 1 ? -1 : best;
        if (result != -1) {
            settings.Winner = result;
        }
        break;
    }
    case ModeRace: {
        const int32_t checkpoints =
            CurrentLevel != nullptr && CurrentLevel->Boosts != nullptr ? CurrentLevel->Boosts->CheckpointCount() : 0;
        // The goal is counted in checkpoints, the unit the team's progress is compared in: 8
        // checkpoints and a target of 3 laps make 24, and a target of 0 falls back to 8 below.
        int32_t goal = checkpoints * settings.Targets[ModeRace];
        // A lap target of 0 would let every team finish at the start and the last team win in the first step:
        // such a race asks for one lap. A level without checkpoints has no course, and no race ends on it.
        if (goal <= 0) {
            goal = checkpoints;
        }
        if (goal > 0) {
            // The search runs from the last team down and stops at the first hit. If teams 1 and 3
            // reach the goal in the same step, team 3 wins; the race time plays no part here.
            for (int32_t t = count - 1; t >= 0 && result == -1; --t) {
                if (team(t).RaceProgress >= goal) {
                    result = t;
                }
            }
        }
        settings.Winner = result;
        break;
    }
    case ModeFlags:
        // Here the lowest index wins when several teams reach the target in one step. The flag
        // time affects only the ranks.
        for (int32_t t = 0; t < count && result == -1; ++t) {
            if (team(t).Flags >= settings.Targets[ModeFlags]) {
                result = t;
            }
        }
        settings.Winner = result;
        break;
    default:
        return -1;
    }
    // Zero means that no decision has been noted yet. A replay leaves the tick alone, so the
    // recorded moment survives when the match is shown again.
    if (result != -1 && CurrentLevel != nullptr && !CurrentLevel->ReplayMode && CurrentLevel->DecidedTick == 0) {
        CurrentLevel->DecidedTick = CurrentLevel->Tick;
    }
    return result;
}

// ---- The end of the match ----

void TGameMan::FinishMatch(int32_t winner) {
    Trace(TraceGameMan + 36);
    // A second call must do nothing, or the wins and games below would be counted twice.
    // StartChallenge clears the flag for the next match.
    if (MatchFinished) {
        return;
    }
    TGameSettings& settings = *MatchSettings;
    if (CurrentLevel != nullptr) {
        CurrentLevel->FinishFlash = FinishFlashSteps;
    }
    // A local game, the authority and a server settle the results. Other machines skip the final
    // values and the win counts but still play the ending.
    const bool decides = !NetworkGame || IsAuthority() || ServerMode;
    if (decides) {
        for (int32_t t = 0; t < settings.TeamCount; ++t) {
            TMultiTeam& team = settings.Teams[static_cast<size_t>(t)];
            // The final values are copies of the current ones, so the scores must be up to date
            // before this call. The outcome below is judged by this copied rank.
            team.FinalRank = team.Rank;
            team.FinalScore = team.Score;
            team.FinalLaps = team.Laps;
            team.FinalFlags = team.Flags;
            for (int32_t m = 0; m < team.MemberCount; ++m) {
                TMultiPlayer& player = settings.Players[static_cast<size_t>(team.Members[m])];
                // A player without a character keeps the last values from before.
                if (const TWobbix* body = CharacterOf(player)) {
                    player.LastScore = body->Score;
                    player.LastFlags = body->FlagCaptures;
                    player.LastLaps = body->Laps;
                }
            }
        }
    }
    const int32_t localTeam = settings.LocalSlot != nullptr ? settings.TeamIndexById(settings.LocalSlot->TeamId) : -1;
    // No valid winner, such as -1, ends the match with the short hold only: no voice, no caption,
    // no wins or games counted and no results page.
    if (winner < 0 || winner >= settings.TeamCount) {
        MatchFinished = true;
        if (CurrentLevel != nullptr) {
            CurrentLevel->FinishHold = FinishHoldWithoutWinner;
        }
        SetInGame(false);
        return;
    }

    // What the local players hear.
    enum class TOutcome { YouWin, YourTeamWins, Finish, Lost };
    TOutcome outcome = TOutcome::Finish;
    const auto finalRank = [&settings](int32_t t) {
        return t >= 0 && t < settings.TeamCount ? settings.Teams[static_cast<size_t>(t)].FinalRank : -1;
    };
    // With one local human the outcome follows the team's final rank, where 0 is a win and
    // anything else a loss. The size of the team picks between the two winning lines.
    if (localTeam >= 0 && settings.LocalHumanCount() == 1) {
        if (finalRank(localTeam) != 0) {
            outcome = TOutcome::Lost;
        } else {
            outcome = settings.Teams[static_cast<size_t>(localTeam)].MemberCount == 1 ? TOutcome::YouWin
                                                                                      : TOutcome::YourTeamWins;
        }
    } else if (localTeam >= 0) {
        // Several local humans share one voice line, so it is personal only if all are on the same
        // team. Team ids 2 and 2 give a win or a loss; 2 and 5 give the neutral finish.
        int32_t teamId = -1;
        bool same = true;
        for (int32_t i = 0; i < settings.PlayerCount; ++i) {
            const TMultiPlayer& player = settings.Players[static_cast<size_t>(i)];
            if (player.IsBot || !player.IsLocal) {
                continue;
            }
            // The comparison must come before the id is replaced, and once false it stays false.
            same = same && (teamId == -1 || teamId == player.TeamId);
            teamId = player.TeamId;
        }
        if (same && teamId != -1) {
            outcome = finalRank(settings.TeamIndexById(teamId)) == 0 ? TOutcome::YourTeamWins : TOutcome::Lost;
        }
    }
    if (CurrentLevel != nullptr) {
        CurrentLevel->ClearNarrationQueue();
        const char* line = "Dubb\\FinishX.ogg";
        switch (outcome) {
        case TOutcome::YouWin:
            line = "Dubb\\Finish_You_Win.ogg";
            break;
        case TOutcome::YourTeamWins:
            line = "Dubb\\Finish_Your_Team_Wins.ogg";
            break;
        case TOutcome::Lost:
            line = "Dubb\\Finish_You_Lost.ogg";
            break;
        case TOutcome::Finish:
            break;
        }
        CurrentLevel->QueueNarration(line);
        CurrentLevel->PlayVoice(outcome == TOutcome::Lost ? "Dubb\\Finish_Lost_People.ogg"
                                                          : "Dubb\\Finish_Win_People.ogg");
        // The winner's caption over every character: the player's name for a team of one, else the team's.
        const TMultiTeam& team = settings.Teams[static_cast<size_t>(winner)];
        // The member index is checked before it is used to read a name; a team of one with a bad
        // index gets the team's name. Team id 2 reads text 1822, and ids beyond the last team use
        // the last name.
        std::u16string caption = team.MemberCount == 1 && team.Members[0] >= 0 && team.Members[0] < settings.PlayerCount
                                     ? settings.Players[static_cast<size_t>(team.Members[0])].Name
                                     : LanguageText(TeamNameText + std::clamp(team.TeamId, 0, MaxTeams - 1));
        caption += u" " + LanguageText(WinsText);
        WinnerCaption = caption;
        // Over every character, with the final whistle.
        CurrentLevel->MessageCharacters(caption, 4, nullptr);
    }
    MatchFinished = true;
    if (CurrentLevel != nullptr) {
        CurrentLevel->FinishHold = FinishHoldWithWinner;
    }
    if (decides) {
        const TMultiTeam& team = settings.Teams[static_cast<size_t>(winner)];
        for (int32_t m = 0; m < team.MemberCount; ++m) {
            TMultiPlayer& player = settings.Players[static_cast<size_t>(team.Members[m])];
            player.Wins += 1;
            if (settings.Mode >= 0 && settings.Mode < ModeCount) {
                player.ModeWins[static_cast<size_t>(settings.Mode)] += 1;
            }
        }
        // This follows the wins, so the ratio includes the match just ended. A player at 5 games
        // and 2 wins gets 5 * 100 / 2 = 250; without a win it stays 0 and avoids the division by
        // zero.
        for (int32_t i = 0; i < settings.PlayerCount; ++i) {
            TMultiPlayer& player = settings.Players[static_cast<size_t>(i)];
            player.Games += 1;
            // Games per win in percent, as the results page shows it.
            player.GamesPerWin = player.Wins > 0 ? RoundInt(player.Games * 100.0 / player.Wins) : 0;
        }
        // The tests run left to right: a network game or a missing profile records nothing, and
        // the save is written only when the recording returns true.
        if (!NetworkGame && SelectedProfile != nullptr &&
            SelectedProfile->RecordChallengeResult(SelectedProfile->CurrentChallenge, finalRank(localTeam),
                                                   settings.Practice)) {
            SaveProfiles();
        }
    }
    SetInGame(false);
    if (WizMenu != nullptr) {
        WizMenu->Show();
        WizMenu->GoToPage(MenuPageResults);
    }
}

// ---- Challenges and profiles ----

void TGameMan::StartChallenge(bool load, bool practice) {
    Trace(TraceGameMan + 37);
    if (SelectedProfile == nullptr) {
        return;
    }
    if (SelectedProfile->BeginChallengeAttempt(SelectedProfile->CurrentChallenge, *LobbySettings)) {
        SaveProfiles();
    }
    // A challenge is played on this machine alone.
    FreeNetwork();
    NetworkGame = false;
    SetInGame(true);
    MatchFinished = false;
    TGameSettings& settings = *MatchSettings;
    settings.Practice = practice;
    if (practice) {
        // At most one player stays, and an empty list stays empty. The teams are rebuilt
        // afterwards because their member lists are indexes into the players.
        settings.PlayerCount = std::min(settings.PlayerCount, 1);
        settings.SortPlayers();
        settings.RebuildTeams();
    }
    settings.ClearScores(false);
    DesynchFlag = false;
    WaitingForPlayers = false;
    WaitPageShown = false;
    if (WizMenu != nullptr) {
        WizMenu->Hide();
    }
    ShowMatchInformation = true;
    // A level number outside the table is not loaded, even when a load was asked for; the current
    // level is restarted instead.
    if (load && settings.Level >= 0 && settings.Level < NetGameLevelCount) {
        LoadMatchLevel(settings.Level);
        if (SoundMan != nullptr) {
            SoundMan->NextMusicTrack();
        }
    } else if (CurrentLevel != nullptr) {
        CurrentLevel->Restart(false, false);
    }
    // Read only after the load or restart, so that it describes the level about to be played.
    const bool timeRace = CurrentLevel != nullptr && CurrentLevel->TimeRace;
    if (CurrentLevel != nullptr) {
        if (practice || timeRace) {
            CurrentLevel->NoCountdown();
        } else {
            CurrentLevel->StartCountdown();
        }
    }
    if (settings.LocalSlot != nullptr) {
        settings.LocalSlot->LevelLoaded = true;
    }
    ShowMatchInformation = false;
    // The match type's hint, until the profile has seen it; the match waits behind it.
    if (!timeRace && settings.Mode >= 0 && settings.Mode < ModeCount &&
        SelectedProfile->HintFlags[static_cast<size_t>(settings.Mode)]) {
        if (WizMenu != nullptr) {
            WizMenu->GoToPage(MenuPageMatchHint);
            WizMenu->Show();
        }
        // TogglePause flips the state, so calling it while already paused would start the match
        // behind the hint. The -1 says that no player asked for the pause.
        if (!Paused) {
            TogglePause(-1);
        }
    }
}

void TGameMan::FinishPractice() {
    Trace(TraceGameMan + 38);
    if (SoundMan != nullptr) {
        SoundMan->FadeOutMusic(PracticeMusicFadeMs);
        SoundMan->NextMusicTrack();
        // Once, so that the new track is under way before the challenge's level loads.
        SoundMan->Update(SoundMan->MainListener, 1);
    }
    SetInGame(false);
    // The practice flag is held in three places, and all are cleared before StartChallenge, which
    // hands the lobby settings to the profile for the new attempt.
    MatchSettings->Practice = false;
    LobbySettings->Practice = false;
    if (SelectedProfile != nullptr) {
        SelectedProfile->Practice = false;
    }
    // Without a load the current level is restarted, and without practice it gets its countdown
    // unless it is a time race.
    StartChallenge(false, false);
}

TWobProfile* TGameMan::AddProfile(const std::u16string& name, int32_t teamId) {
    Trace(TraceGameMan + 39);
    // The list owns the profile through a pointer, so later additions do not move it and the
    // returned pointer stays good while the profile is in the list. Nothing is saved here.
    Profiles.push_back(std::make_unique<TWobProfile>(this));
    Profiles.back()->Name = name;
    Profiles.back()->TeamId = teamId;
    SelectProfile(static_cast<int32_t>(Profiles.size()) - 1);
    return SelectedProfile;
}

void TGameMan::SelectProfile(int32_t index) {
    Trace(TraceGameMan + 40);
    if (Profiles.empty()) {
        SelectedProfile = nullptr;
        SelectedProfileIndex = 0;
        return;
    }
    // An index outside the list picks the nearest end: with three profiles, 7 selects 2 and -1
    // selects 0. The selected pointer does not own the profile, so a selection is needed again
    // after the list is replaced.
    SelectedProfileIndex = std::clamp(index, 0, static_cast<int32_t>(Profiles.size()) - 1);
    SelectedProfile = Profiles[static_cast<size_t>(SelectedProfileIndex)].get();
}

void TGameMan::LoadProfiles() {
    Trace(TraceGameMan + 41);
    if (!GameSaveFile.empty()) {
        // A damaged save keeps the profiles read before the damage.
        LoadGameSave(GameSaveFile, Profiles, this);
    }
    // This runs even without a save file, so an empty list ends with no selected profile instead
    // of an old pointer.
    SelectProfile(0);
}

void TGameMan::SaveProfiles() {
    Trace(TraceGameMan + 42);
    // Without a file name, progress lives only in memory and the call quietly does nothing.
    if (!GameSaveFile.empty()) {
        SaveGameSave(GameSaveFile, Profiles);
    }
}

// ---- Pause and the way back to the lobby ----

void TGameMan::TogglePause(int32_t slot) {
    Trace(TraceGameMan + 43);
    Paused = !Paused;
    // With -1 the pause still flips, but the slot noted for an earlier pause is kept.
    if (slot == -1) {
        return;
    }
    // The authority pauses for a player; telling the others comes with network play.
    PauseSlot = slot;
}

void TGameMan::ReturnToLobby() {
    Trace(TraceGameMan + 44);
    SetInGame(false);
    Paused = false;
    WaitingForPlayers = false;
    // The level is not freed on the way back; its characters are handed to bots.
    if (CurrentLevel != nullptr) {
        CurrentLevel->SetAllBots();
    }
    MatchSettings->ConvertExtraLocalsToBots();
    // Only the authority clears the ready flags; other machines leave theirs as they are.
    if (IsAuthority()) {
        LobbySettings->ResetReadyFlags();
    }
}

} // namespace wx
