// What the level answers its characters and its spline objects beyond its header values: the questions
// about the match (its mode, teams, level, catch-up handicap and flags) from the match settings, the rain
// from the rain system, the story script, the desynchronisation report, the mouse aim of a local player
// from the level's camera (in the step and when the pointer moves), the control hint texts, and the
// navigation map's answers to the computer players' steering.
//
// The answers that the physics step reads (the handicap, the mode, the flags, the freeze) are the same on
// every peer, since they come from the match settings and the level that every peer holds alike. The mouse
// aim and the hints concern this machine's players only and reach the others through the control byte.

#include "level/level.h"

#include "core/declars.h"
#include "core/setup.h"
#include "core/texts.h"
#include "core/trace.h"
#include "level/ai.h"
#include "level/game_settings.h"
#include "level/story_script.h"
#include "media/mesh.h"
#include "world/boost.h"
#include "world/particle_system.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <algorithm>
#include <cstddef>

namespace wx {

namespace {

// The catch-up rule slows the leaders and helps the others.
constexpr float LeaderHandicap = 0.9f;
constexpr float ChaserHandicap = 1.1f;
// A race spreads the handicap from 0.9 for the first team to 1.1 for the last.
constexpr double RaceHandicapLow = 0.9;
constexpr double RaceHandicapRange = 0.2;

// The language entries of the control hints shown over a local player's character.
constexpr size_t JumpHintEntry = 1470;
constexpr size_t BrakeHintEntry = 1471;

// The team record of the body's team in the match; nullptr outside the table.
const TMultiTeam* TeamOf(const TGameSettings& settings, const TWobbix& body) {
    const int32_t teams = std::clamp(settings.TeamCount, 0, MaxTeams);
    if (body.Team < 0 || body.Team >= teams) {
        return nullptr;
    }
    return &settings.Teams[static_cast<size_t>(body.Team)];
}

// The main plane's view of the level's camera over a viewport of that size.
TMyRect MainViewOver(const TLevel& level, int32_t viewportWidth, int32_t viewportHeight) {
    const TMyPoint centre = level.Camera.Centre;
    const float scale = level.Camera.Zoom;
    const auto width = static_cast<float>(viewportWidth);
    const auto height = static_cast<float>(viewportHeight);
    TMyRect view{};
    view.Left = centre.X - width / 2.0f * scale;
    view.Right = view.Left + width * scale;
    view.Top = centre.Y - height / 2.0f * scale;
    view.Bottom = view.Top + height * scale;
    return view;
}

} // namespace

// ---- The characters' questions ----

int32_t TLevelWorld::ControlFreeze() const {
    Trace(TraceLevel + 89);
    return Level.InputFreeze;
}

float TLevelWorld::RainWetness() const {
    Trace(TraceLevel + 90);
    return Level.Rain != nullptr ? Level.Rain->Intensity : 0.0f;
}

float TLevelWorld::RainSlipperiness() const {
    Trace(TraceLevel + 91);
    return Level.Rain != nullptr ? Level.Rain->Slipperiness : 0.0f;
}

uint32_t TLevelWorld::RainColour() const {
    Trace(TraceLevel + 92);
    return Level.Rain != nullptr ? Level.Rain->Colour : 0xFFFFFFFFu;
}

TTutorialKeys* TLevelWorld::Tutorial() {
    Trace(TraceLevel + 93);
    return Level.StoryScript.get();
}

void TLevelWorld::ReportDesync() {
    Trace(TraceLevel + 94);
    if (LevelHooks.Desynchronise) {
        LevelHooks.Desynchronise();
    }
}

float TLevelWorld::RollHandicap(const TWobbix& body) const {
    Trace(TraceLevel + 95);
    const TGameSettings* settings = MatchSettings;
    if (settings == nullptr || !settings->CatchUp || settings->TeamCount < 2) {
        return 1.0f;
    }
    const TMultiTeam* team = TeamOf(*settings, body);
    switch (settings->Mode) {
    case ModeTouchLast:
        return body.HoldsObjective() ? LeaderHandicap : ChaserHandicap;
    case ModeDiamonds:
        if (settings->ScoresTied()) {
            return 1.0f;
        }
        return team != nullptr && team->Rank == 0 ? LeaderHandicap : ChaserHandicap;
    case ModeRace:
        // A team has its rank once it has raced.
        if (team == nullptr || team->RaceTime == 0) {
            return 1.0f;
        }
        return static_cast<float>(RaceHandicapLow + RaceHandicapRange * static_cast<double>(team->Rank) /
                                                        static_cast<double>(settings->TeamCount - 1));
    case ModeFlags:
        return body.CarriedFlagTeam() == -1 ? ChaserHandicap : LeaderHandicap;
    default:
        return 1.0f;
    }
}

int32_t TLevelWorld::MatchMode() const {
    Trace(TraceLevel + 96);
    return MatchSettings != nullptr ? MatchSettings->Mode : -1;
}

bool TLevelWorld::TeamFlagCentre(const TWobbix& body, TMyPoint& centre) {
    Trace(TraceLevel + 97);
    if (Level.Boosts == nullptr) {
        return false;
    }
    const TBoost* flag = Level.Boosts->FindFlag(body.Team);
    if (flag == nullptr || flag->Object == nullptr || flag->Object->Meshes == nullptr) {
        return false;
    }
    centre = flag->Object->Meshes->GetOrigin();
    return true;
}

int32_t TLevelWorld::MatchLevelNumber() const {
    Trace(TraceLevel + 98);
    if (MatchSettings == nullptr || Level.IsFreePlay()) {
        return -1;
    }
    return MatchSettings->Level;
}

bool TLevelWorld::MouseAimView(const TWobbix& body, TViewportRect& viewport, TMyRect& viewRect) {
    Trace(TraceLevel + 99);
    const auto* slot = static_cast<const TMultiPlayer*>(body.PlayerSlot);
    if (slot == nullptr || MatchSettings == nullptr) {
        return false;
    }
    TPlayerViewport view;
    MatchSettings->GetPlayerViewport(slot, view);
    if (view.Width == 0 || view.Height == 0) {
        return false;
    }
    viewport = {view.X, view.Y, view.Width, view.Height};
    // The pointer is read against the view this player sees: the camera on its character, over its
    // viewport. The main plane's view is worked out here from that viewport rather than from the renderer's,
    // which belongs to the frame and may show another player's view.
    Level.SetCameraTarget(&body);
    viewRect = MainViewOver(Level, view.Width, view.Height);
    return true;
}

TBoosts* TLevelWorld::LevelBoosts() {
    Trace(TraceLevel + 100);
    return Level.Boosts.get();
}

float TLevelWorld::CameraZoomFactor() const {
    Trace(TraceLevel + 101);
    return ZoomFactor;
}

bool TLevelWorld::CameraView(const TWobbix& body, TMyRect& view) {
    Trace(TraceLevel + 102);
    // Worked out from the body's own view size, like the mouse aim: the renderer's viewport belongs to the
    // frame and may show another player's view.
    Level.SetCameraTarget(&body);
    view = MainViewOver(Level, body.ViewportWidth, body.ViewportHeight);
    return true;
}

TMyPoint TLevelWorld::MousePoint() const {
    Trace(TraceLevel + 103);
    return {static_cast<float>(GameMouse.X), static_cast<float>(GameMouse.Y)};
}

std::u16string TLevelWorld::JumpHintText() const {
    return LanguageTexts[JumpHintEntry];
}

std::u16string TLevelWorld::BrakeHintText() const {
    return LanguageTexts[BrakeHintEntry];
}

// ---- The spline objects' questions ----

float TLevel::LevelZoom() const {
    return Zoom.Current;
}

bool TLevel::PlayerCheckpoint(int32_t& nextCheckpoint, bool& finishedLaps) const {
    Trace(TraceLevel + 104);
    nextCheckpoint = 0;
    finishedLaps = false;
    if (Player == nullptr) {
        return false;
    }
    nextCheckpoint = Player->NextCheckpoint;
    // A practice run never finishes its laps.
    finishedLaps = MatchSettings != nullptr && !MatchSettings->Practice &&
                   Player->Laps >= MatchSettings->Targets[static_cast<size_t>(ModeRace)];
    return true;
}

int32_t TLevel::TeamCount() const {
    Trace(TraceLevel + 105);
    return MatchSettings != nullptr ? std::clamp(MatchSettings->TeamCount, 0, MaxTeams) : 0;
}

int32_t TLevel::TeamColourIndex(int32_t team) const {
    Trace(TraceLevel + 106);
    if (team < 0 || team >= TeamCount()) {
        return 0;
    }
    // A team record's id is its colour.
    return MatchSettings->Teams[static_cast<size_t>(team)].TeamId;
}

uint32_t TLevel::TeamColour(int32_t colourIndex) const {
    Trace(TraceLevel + 107);
    return MatchSettings != nullptr ? MatchSettings->TeamColor(colourIndex) : 0xFFFFFFFFu;
}

// ---- The pointer ----

bool TLevel::MouseControlCharacters(int32_t x, int32_t y, bool resume) {
    Trace(TraceLevel + 108);
    const bool menu = LevelHooks.MenuVisible && LevelHooks.MenuVisible();
    for (TWobbix* character : Characters) {
        if (menu) {
            character->Controls.ClearMouseAim();
            continue;
        }
        // A remote player's or a computer player's character aims by its own control bytes only: a pointer
        // handed to it would make this machine's world differ from the other peers'.
        if (!character->Participant || character->PlayerSlot == nullptr ||
            !World.ControlOwner(*character).LocalHuman()) {
            continue;
        }
        TViewportRect viewport;
        TMyRect view{0.0f, 0.0f, 0.0f, 0.0f};
        if (World.MouseAimView(*character, viewport, view)) {
            SetMouseAim(character->Controls, viewport, view, {character->CenterX, character->CenterY}, resume,
                        static_cast<float>(x), static_cast<float>(y));
        }
    }
    const bool inMatch = LevelHooks.InMatch && LevelHooks.InMatch();
    if (!inMatch || menu || MatchSettings == nullptr || Setup == nullptr) {
        return false;
    }
    const int32_t players = std::clamp(MatchSettings->PlayerCount, 0, MaxPlayers);
    for (int32_t i = 0; i < players; ++i) {
        const TMultiPlayer& player = MatchSettings->Players[static_cast<size_t>(i)];
        if (player.IsBot || !player.IsLocal || player.SplitIndex < 0 || player.SplitIndex >= HumanCount) {
            continue;
        }
        const int32_t device = Setup->HumanDevice[static_cast<size_t>(player.SplitIndex)];
        if (device == MouseDevice || device == CombinedDevice) {
            return true;
        }
    }
    return false;
}

void TLevelWorld::ReportEvent(TGameEventKind kind, const TWobbix& body, int32_t value) {
    if (!Level.EventListener) {
        return;
    }
    TGameEvent event;
    event.Kind = kind;
    event.Step = Level.Tick;
    event.Character = Level.Wobbixs != nullptr ? Level.Wobbixs->IndexOf(&body) : -1;
    event.Value = value;
    Level.EventListener(event);
}

bool TLevelWorld::NavInsideGrid(TMyPoint point) const {
    Trace(TraceLevel + 109);
    int32_t column = 0;
    int32_t row = 0;
    return Level.Navigation != nullptr && Level.Navigation->CellAt(point, column, row);
}

bool TLevelWorld::NavDirections(TMyPoint from, TMyPoint to, TAI_Link& link) {
    Trace(TraceLevel + 110);
    return Level.Navigation != nullptr && Level.Navigation->GetDirections(from, to, nullptr, &link);
}

bool TLevelWorld::NavInAreaDirection(uint8_t area, TMyPoint from, TMyPoint to) {
    Trace(TraceLevel + 111);
    if (Level.Navigation == nullptr) {
        return TWobbixWorld::NavInAreaDirection(area, from, to);
    }
    return Level.Navigation->InAreaDirection(area, from, to);
}

void TLevelWorld::NavChooseFleeLink(TWobbix& body) {
    Trace(TraceLevel + 112);
    if (Level.Navigation != nullptr) {
        Level.Navigation->ChooseFleeLink(body);
    }
}

float TLevelWorld::NavPathLength(TMyPoint from, TMyPoint to) {
    Trace(TraceLevel + 113);
    return Level.Navigation != nullptr ? Level.Navigation->PathLength(from, to) : 0.0f;
}

} // namespace wx
