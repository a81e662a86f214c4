// What the level answers its boosts: the match questions from the match settings, the sounds through the
// sound manager, the announcer through the level's cues, the roster operations through the roster, and the
// transition a teleport or a gate starts.
//
// The questions the step computes with (mode, teams, targets, ranks, the input block, the exit) are the same
// on every peer: they come from the match settings and the level that every peer holds alike. Whether a
// character is a local human, and where it is on this screen, only decide what this machine plays and shows.
//
// The presentation parts (floating texts, the race and flag score tables of the game manager) are first cuts here: each
// call is made at its place and does what exists.

#include "level/level.h"

#include "core/declars.h"
#include "core/setup.h"
#include "core/trace.h"
#include "level/game_settings.h"
#include "level/multi_sel.h"
#include "media/level_sounds.h"
#include "media/sounds.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <algorithm>
#include <functional>
#include <string>

namespace wx {

namespace {

// An empty std::function throws when called, so a hook that nobody has set is skipped here.
void Tell(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}

} // namespace

// This is the counter RecordGateStep stamps into GateStep, so the two can be compared directly.
int32_t TLevelBoostWorld::Step() const {
    return Level.Tick;
}

// Without match settings the mode is -1. ModeRace serves as an index into Targets, so a test
// against it fails then.
int32_t TLevelBoostWorld::MatchMode() const {
    return MatchSettings != nullptr ? MatchSettings->Mode : -1;
}

// The bound for every team index below. Without match settings it is 0, so no index passes the
// range checks in TeamRank, TeamCheckpointTotal and TeamMemberCount; that is why they may read
// MatchSettings without a null test of their own.
int32_t TLevelBoostWorld::TeamCount() const {
    return MatchSettings != nullptr ? std::clamp(MatchSettings->TeamCount, 0, MaxTeams) : 0;
}

int32_t TLevelBoostWorld::TeamOffset() const {
    return MatchSettings != nullptr ? MatchSettings->FlagRotation : 0;
}

bool TLevelBoostWorld::Practice() const {
    return MatchSettings != nullptr && MatchSettings->Practice;
}

// Reads the race entry of the targets whatever mode is being played, so a caller that cares must
// ask MatchMode as well.
int32_t TLevelBoostWorld::LapTarget() const {
    return MatchSettings != nullptr ? MatchSettings->Targets[static_cast<size_t>(ModeRace)] : 0;
}

int32_t TLevelBoostWorld::CheckpointCount() const {
    return Level.Boosts != nullptr ? Level.Boosts->CheckpointCount() : 0;
}

bool TLevelBoostWorld::KeepRacingAfterFinish() const {
    return MatchSettings != nullptr && MatchSettings->RaceOnAfterFinish;
}

// Unlike Practice and KeepRacingAfterFinish, this one answers true when there are no match
// settings.
bool TLevelBoostWorld::TeamPassing() const {
    return MatchSettings == nullptr || MatchSettings->TeamPassing;
}

// PlayerSlot is cast without a check, so it must be null or point to a TMultiPlayer. A bot run by
// this machine is local but does not count as human.
bool TLevelBoostWorld::IsLocalHuman(const TWobbix& character) const {
    const auto* slot = static_cast<const TMultiPlayer*>(character.PlayerSlot);
    return character.Participant && slot != nullptr && slot->IsLocal && !slot->IsBot;
}

// Gives null in split screen as well as when nobody local plays, so a caller cannot take null to
// mean that there are no local humans.
const TWobbix* TLevelBoostWorld::SoleLocalHuman() const {
    Trace(TraceLevelPlay + 60);
    if (MatchSettings == nullptr || MatchSettings->LocalHumanCount() != 1) {
        return nullptr;
    }
    const TMultiPlayer* local = MatchSettings->LocalPlayer(0);
    if (local == nullptr) {
        return nullptr;
    }
    // The distance from the start of Players is the slot number: a pointer to Players[2] gives 2.
    // This needs LocalPlayer to return an element of that same array, not a copy.
    return SlotCharacter(static_cast<int32_t>(local - MatchSettings->Players.data()));
}

// Goes from the slot to its CharacterIndex and from there to the level's roster, checking both
// steps. The roster entry itself is returned as it stands and may be null.
TWobbix* TLevelBoostWorld::SlotCharacter(int32_t slot) const {
    if (MatchSettings == nullptr || slot < 0 || slot >= std::min(MatchSettings->PlayerCount, MaxPlayers)) {
        return nullptr;
    }
    const int32_t index = MatchSettings->Players[static_cast<size_t>(slot)].CharacterIndex;
    if (index < 0 || static_cast<size_t>(index) >= Level.Characters.size()) {
        return nullptr;
    }
    return Level.Characters[static_cast<size_t>(index)];
}

// Ranks count from 0, and an unknown team also answers 0, so the result alone does not tell first
// place from a bad index.
int32_t TLevelBoostWorld::TeamRank(int32_t team) const {
    if (team < 0 || team >= TeamCount()) {
        return 0;
    }
    return MatchSettings->Teams[static_cast<size_t>(team)].Rank;
}

int32_t TLevelBoostWorld::TeamCheckpointTotal(int32_t team) const {
    if (team < 0 || team >= TeamCount()) {
        return 0;
    }
    // The team's race standing is that of its slowest member: the checkpoints it has taken in all.
    return MatchSettings->Teams[static_cast<size_t>(team)].RaceProgress;
}

int32_t TLevelBoostWorld::TeamMemberCount(int32_t team) const {
    if (team < 0 || team >= TeamCount()) {
        return 0;
    }
    return std::clamp(MatchSettings->Teams[static_cast<size_t>(team)].MemberCount, 0, MaxPlayers);
}

// A bad team index has a member count of 0, so the one test on member also rejects the team and
// missing match settings. Members holds slot numbers, not roster indices, hence the way through
// SlotCharacter.
TWobbix* TLevelBoostWorld::TeamMember(int32_t team, int32_t member) {
    if (member < 0 || member >= TeamMemberCount(team)) {
        return nullptr;
    }
    return SlotCharacter(MatchSettings->Teams[static_cast<size_t>(team)].Members[static_cast<size_t>(member)]);
}

// Ranks are stored from 0 and shown from 1: rank 0 reads "1." and rank 2 reads "3.".
std::string TLevelBoostWorld::RankText(int32_t rank) const {
    return std::to_string(rank + 1) + ".";
}

void TLevelBoostWorld::UpdateRaceScores() {
    // First cut: the game manager's score update fills every mode's table from the characters.
    Tell(LevelHooks.UpdateScores);
}

void TLevelBoostWorld::UpdateFlagScores() {
    Tell(LevelHooks.UpdateScores);
}

// The level compares the team's Laps with the last lap it announced, so the lap must be counted
// before this call or the announcement is dropped.
void TLevelBoostWorld::OnLapCompleted(TWobbix& character) {
    Level.OnLapCompleted(character);
}

// The level may draw from the shared random table here, so the call has to come at the same step
// on every peer. The capture must be counted first: with a target of 3, the losing warning is due
// when the scorers' Flags is 2.
void TLevelBoostWorld::OnFlagCaptured(TWobbix& character) {
    Level.OnFlagCaptured(character);
}

int32_t TLevelBoostWorld::InputBlock() const {
    return Level.InputBlock;
}

bool TLevelBoostWorld::CanExit() const {
    return Level.CanExit(true, true, true);
}

TLevelSound* TLevelBoostWorld::FindLevelSound(int32_t id) {
    return Level.FindLevelSound(id);
}

// The light list keeps ownership; the pointer is good only while that light stays in the list.
TLight* TLevelBoostWorld::FirstFixedLight() {
    if (Level.LightList == nullptr || Level.LightList->FixedLights.empty()) {
        return nullptr;
    }
    return Level.LightList->FixedLights.front().get();
}

void TLevelBoostWorld::ShowMessageSlot(int32_t slot) {
    Level.ShowMessageSlot(slot);
}

std::u16string TLevelBoostWorld::FlagText(TFlagText which) const {
    // First cut: the flag messages come with the match messages of the language table.
    static_cast<void>(which);
    return {};
}

// The file does not sound at once: it waits until the current narration has ended and the pause
// after it has run down.
void TLevelBoostWorld::QueueNarration(const std::string& file) {
    Level.QueueNarration(file);
}

void TLevelBoostWorld::PlayVoice(const std::string& file) {
    Level.PlayVoice(file);
}

void TLevelBoostWorld::SayVoice(TWobbix& character, const std::string& file) {
    character.Say(file, true, 0, true);
}

// Whistle kind -1 is below the first valid kind, so the message comes without a whistle. A null
// character addresses the whole roster. A duration of 0 or less leaves the timing that ShowMessage
// gives.
void TLevelBoostWorld::MessageCharacters(const std::u16string& text, TWobbix* character, int32_t duration) {
    Level.MessageCharacters(text, -1, character, duration);
}

void TLevelBoostWorld::PlaySoundAt(const std::string& file, TMyPoint point, float pitch, TLevelSound* params) {
    Trace(TraceLevelPlay + 61);
    if (SoundMan == nullptr || file.empty()) {
        return;
    }
    const float radius = params != nullptr ? params->Params.OuterRadius : -1.0f;
    // Audibility is decided while the sound is being made, so the radius has to be known before
    // the parameters are applied. No sound comes back when it would not be heard.
    if (TMySound* sound = SoundMan->NewSoundIfAudible(file, point, radius)) {
        sound->Position = point;
        if (params != nullptr) {
            sound->ApplyLevelSound(*params);
        }
        // Multiplied in after the level sound's parameters, so the pitch adds to the factor
        // already there: a factor of 1.2 with pitch 0.5 plays at 0.6.
        sound->FrequencyFactor *= pitch;
        sound->Play();
    }
}

void TLevelBoostWorld::PlaySoundFollowing(const std::string& file, TWobbix& character, float pitch,
                                          TLevelSound* params) {
    Trace(TraceLevelPlay + 62);
    if (SoundMan == nullptr || file.empty()) {
        return;
    }
    // Refreshed before use, because both the audibility test and the starting position read it.
    character.SoundCentre = {character.CenterX, character.CenterY};
    const float radius = params != nullptr ? params->Params.OuterRadius : -1.0f;
    if (TMySound* sound = SoundMan->NewSoundIfAudible(file, character.SoundCentre, radius)) {
        sound->Position = character.SoundCentre;
        // The sound keeps a pointer into the character, not a copy, so the character must stay
        // alive and in place while the sound tracks it.
        sound->TrackedPosition = &character.SoundCentre;
        if (params != nullptr) {
            sound->ApplyLevelSound(*params);
        }
        sound->FrequencyFactor *= pitch;
        sound->Play();
    }
}

// Skips the audibility test and takes the listener's position once; TLevel::PlayAtListener, by
// contrast, also tracks the listener as it moves.
void TLevelBoostWorld::PlaySoundAtListener(const std::string& file) {
    if (SoundMan == nullptr || file.empty()) {
        return;
    }
    if (TMySound* sound = SoundMan->NewSoundByName(file)) {
        sound->Position = SoundMan->MainListener;
        sound->Play();
    }
}

int32_t TLevelBoostWorld::FigureFileKind(int32_t figure) const {
    TMultiSelection selection(&Level);
    return selection.FigureFileKind(figure);
}

// The level takes the delay before the name and the id last. Both are int32_t, so swapping them
// would compile without complaint.
void TLevelBoostWorld::StartTransition(int32_t kind, TMyPoint target, int32_t targetId, const std::string& targetName,
                                       int32_t delay, TWobbix* character) {
    Level.StartTransition(kind, target, delay, targetName, targetId, character);
}

// Only zero or not zero reaches the level; the reason's number is lost.
void TLevelBoostWorld::WarnRestart(int32_t reason) {
    Level.WarnRestart(reason != 0);
}

// Only the first character carries the stamp, whoever went through the gate.
void TLevelBoostWorld::RecordGateStep() {
    if (TWobbix* first = Level.FirstCharacter(); first != nullptr) {
        first->GateStep = Level.Tick;
    }
}

// The level expects the value before the hold steps. Numbers convert silently between the two
// types, so a mix-up would go unnoticed.
void TLevelBoostWorld::ChangeZoom(bool relative, int32_t rampSteps, int32_t holdSteps, float value) {
    Level.ChangeZoom(relative, rampSteps, value, holdSteps);
}

int32_t TLevelBoostWorld::CharacterCount() const {
    return static_cast<int32_t>(Level.Characters.size());
}

TWobbix* TLevelBoostWorld::Character(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= Level.Characters.size()) {
        return nullptr;
    }
    return Level.Characters[static_cast<size_t>(index)];
}

void TLevelBoostWorld::TweenGravityAll(bool relative, int32_t steps, float value) {
    if (Level.Wobbixs != nullptr) {
        Level.Wobbixs->TweenGravityAll(relative, steps, value);
    }
}

void TLevelBoostWorld::TweenViewAngleAll(bool relative, int32_t steps, float value) {
    if (Level.Wobbixs != nullptr) {
        Level.Wobbixs->TweenViewAngleAll(relative, steps, value);
    }
}

// Only sets up the travel and moves nothing itself. The running count and the total start out
// equal, and a second call replaces a travel under way.
void TLevelBoostWorld::TravelToward(TWobbix& character, TMyPoint point, int32_t steps) {
    character.GateTarget = point;
    character.GateTravel = steps;
    character.GateTravelTotal = steps;
}

void TLevelBoostWorld::ExchangePositions() {
    if (Level.Wobbixs != nullptr) {
        Level.Wobbixs->ExchangePositions();
    }
}

void TLevelBoostWorld::ForgetObject(TBoost& boost) {
    Level.ForgetObject(&boost);
}

void TLevelBoostWorld::DeleteSplineObj(TSplineObj& object) {
    Level.DeleteSplineObj(&object);
}

void TLevelBoostWorld::DeleteParticleSystem(TParticleSystem& system) {
    Level.DeleteParticleSystem(&system);
}

void TLevelBoostWorld::ViewportSize(int32_t& width, int32_t& height) const {
    width = static_cast<int32_t>(Level.Camera.ViewportWidth);
    height = static_cast<int32_t>(Level.Camera.ViewportHeight);
}

// Scales the character's place within the camera's view to the viewport. With a view from 100 to
// 300 and a viewport 800 wide, a centre at 150 gives 50 / 200 * 800 = 200. Nothing is clamped: a
// centre at 350 gives 1000, beyond the edge.
TMyPoint TLevelBoostWorld::ScreenPosition(const TWobbix& character) const {
    const TMyRect& view = Level.Camera.View;
    const float width = view.Right - view.Left;
    const float height = view.Bottom - view.Top;
    // An empty or inverted view would divide by zero or mirror the result, so the corner is
    // returned instead.
    if (width <= 0.0f || height <= 0.0f) {
        return {0.0f, 0.0f};
    }
    return {(character.CenterX - view.Left) / width * Level.Camera.ViewportWidth,
            (character.CenterY - view.Top) / height * Level.Camera.ViewportHeight};
}

// The host is part of the level: the pointer lives as long as the level does, and the caller must
// not delete it.
TBoostWorld* TLevelWorld::BoostWorld() {
    return &Level.BoostHost;
}

void TLevelBoostWorld::FadeRain(int32_t count, int32_t steps) {
    Trace(TraceLevelPlay + 63);
    if (Level.Rain != nullptr) {
        Level.Rain->SetFade(count, steps);
    }
}

// The colours are fixed here, so callers choose only the text, the place, the character to follow
// and the duration.
void TLevelBoostWorld::AddScoreHint(const std::string& text, TMyPoint point, const TWobbix* follow, int32_t duration) {
    Trace(TraceLevelPlay + 64);
    Level.AddScoreHint(text, point, duration, follow, HighlightTop, HighlightBottom, 0.0f);
}

} // namespace wx
