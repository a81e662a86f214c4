// The level's part of the quests: what the quest rules ask of the level (the roster, the lists, the score
// hints, the sparkle systems, the sun point), the boosts' quest events passed on to the quest list, and the
// drawing: the arrows of the running quests and of the match objective in the main plane, and the sparkles
// along the quests' first arrows in the on-screen display.
//
// The sun point. A light-up star that is carried to the sky lights when it comes near the sun, and the quest
// arrows point at it; both run in the step. The sun is drawn at a parallax depth, so where it appears in the
// main plane depends on a camera. The step never asks this machine's camera (with split screen, or on
// another peer, that camera is somewhere else): it maps the sun through a camera placed on the player
// character, the roster's first, at the base view (1024 x 768 at zoom 1.8). With the main layer at depth 1
// the mapping comes down to x = c.x + s * b * (p.x - b * c.x) for camera centre c, view scale s, sky depth b
// and sun position p; the viewport's size cancels out.
//
// The sparkles. A burst is spawned in the step, at a fixed place of the step's random sequence (the quest
// starts, its first arrow comes within reach). Moving the sparkles is drawing: it happens once per step that
// a frame shows, under a generator of the level's own, so the frames never change the simulation's sequence.

#include "level/level.h"

#include "core/declars.h"
#include "core/trace.h"
#include "level/game_settings.h"
#include "media/effects.h"
#include "media/frm_anim.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/sounds.h"
#include "media/tex_lib.h"
#include "world/boost.h"
#include "world/particle_system.h"
#include "world/quests.h"
#include "world/spline_anim.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <algorithm>
#include <array>
#include <string>

namespace wx {

namespace {

constexpr int32_t TraceLevelQuests = TraceQuestRecord + 200;

// The base view through which the step sees the sky: a character's camera at zoom 1 over the reference
// screen, scaled by the level's zoom factor.
constexpr float SunViewScale = 1.8f;
// How near the sun a star lights up.
constexpr float SkyTargetReach = 20.0f;
constexpr uint32_t RewardHintColour = 0xFFFFFFFFu;
constexpr int32_t ArrowTextureCount = 5;
// The match objective's arrows blink: the first texture while the step's phase of 70 is past 9.
constexpr int32_t BlinkPeriod = 70;
constexpr int32_t BlinkOn = 9;
constexpr int32_t DiamondArrowCapacity = 32;
constexpr int32_t SparkleMinimumAlpha = 61;
constexpr float SparkleShift = 0.5f * 1.3994140625f;
constexpr float SparkleCameraFactor = 0.7145847871598046f;
// The sparkle system's own tuning.
constexpr int32_t SparkleCapacity = 256;
constexpr float SparkleMinimumSize = 6.0f;
constexpr float SparkleMaximumSize = 14.0f;
constexpr float SparkleSpread = 0.5f;
constexpr float SparkleSpeedRange = 0.6f;
constexpr uint8_t SparkleFadeOut = 6;
constexpr int32_t SparkleInterval = 1000000;

std::string ArrowTexture(int32_t n) {
    return "TourMenu\\SipkaQuest" + std::to_string(std::clamp(n, 0, ArrowTextureCount - 1)) + ".png";
}

} // namespace

// ---- What the quests ask of the level ----

int32_t TLevelQuestHost::Step() const {
    Trace(TraceLevelQuests + 0);
    return Level.Tick;
}

TWobbix* TLevelQuestHost::PlayerCharacter() const {
    Trace(TraceLevelQuests + 1);
    return Level.FirstCharacter();
}

TWobbix* TLevelQuestHost::LevelBody(int32_t n) const {
    Trace(TraceLevelQuests + 2);
    return Level.Wobbixs != nullptr ? Level.Wobbixs->LevelBody(n) : nullptr;
}

void TLevelQuestHost::AddScoreHint(const std::string& text, TMyPoint point, int32_t duration) {
    Trace(TraceLevelQuests + 3);
    Level.AddScoreHint(text, point, duration, nullptr, RewardHintColour, RewardHintColour, 0.0f);
}

std::span<TParticleSystem* const> TLevelQuestHost::ParticleSystems() const {
    Trace(TraceLevelQuests + 4);
    return Level.ParticleSystems;
}

std::span<const std::unique_ptr<TWind>> TLevelQuestHost::Winds() const {
    Trace(TraceLevelQuests + 5);
    return Level.Winds;
}

TSplineAnimMan* TLevelQuestHost::SplineAnims() {
    Trace(TraceLevelQuests + 6);
    return Level.SplineAnims.get();
}

TFrmAnimMan* TLevelQuestHost::FrameAnims() {
    Trace(TraceLevelQuests + 7);
    return Level.FrameAnimMan.get();
}

TParticleSystem* TLevelQuestHost::CreateSparkles() {
    Trace(TraceLevelQuests + 8);
    if (Level.ParticleManager == nullptr) {
        return nullptr;
    }
    TParticleSystem* system = Level.ParticleManager->CreateDrops(true);
    // Drawn in the arrow's own frame on the display: it meets nothing of the level (no grid, no characters,
    // no waters, no sounds), and the level draws it itself.
    system->ParticleHost = nullptr;
    system->DrawnByLevel = true;
    system->Gravity = 0.0f;
    system->WindFactor = 0.0f;
    system->SetCapacity(SparkleCapacity);
    if (TexLib != nullptr) {
        system->Texture = TexLib->GetTexture("Effects\\hvezda_4.png");
    }
    if (system->Material != nullptr) {
        // Blend mode 2, the strong additive pair.
        system->Material->SrcBlend = Blenders[2].SrcBlend;
        system->Material->DestBlend = Blenders[2].DestBlend;
    }
    TParticleSystem_Emiter& emitter = *system->Emiter;
    emitter.SetStartColor(0xFFFFFFFFu);
    emitter.SetEndColor(0x64FFFFFFu);
    emitter.On = false;
    emitter.Interval = SparkleInterval;
    emitter.IntervalRange = 0;
    emitter.MinimumSize = SparkleMinimumSize;
    emitter.MaximumSize = SparkleMaximumSize;
    emitter.Spread = SparkleSpread;
    emitter.SpeedRange = SparkleSpeedRange;
    emitter.FadeOutStep = SparkleFadeOut;
    emitter.ImpactFactor = 0.0f;
    // Never touchable: a draw of 0 would pass a probability of 0.
    emitter.TouchProbability = -1.0f;
    emitter.Collide = false;
    emitter.CollideNow = false;
    emitter.Lives = 255;
    return system;
}

void TLevelQuestHost::ReleaseSparkles(TParticleSystem* system) {
    Trace(TraceLevelQuests + 9);
    if (Level.ParticleManager != nullptr && system != nullptr) {
        Level.ParticleManager->Remove(system);
    }
}

bool TLevelQuestHost::SunPoint(TMyPoint& point) const {
    Trace(TraceLevelQuests + 10);
    return Level.SunPoint(point);
}

bool TLevelQuestHost::IsNearSkyTarget(TMyPoint point) const {
    Trace(TraceLevelQuests + 11);
    return Level.IsNearSkyTarget(point);
}

TMySound* TLevelQuestHost::FindSound(int32_t id) {
    Trace(TraceLevelQuests + 12);
    return SoundMan != nullptr ? SoundMan->FindSound(id) : nullptr;
}

void TLevelQuestHost::Report(TQuestEventKind kind, const std::string& name) {
    Trace(TraceLevelQuests + 13);
    if (Level.QuestListener) {
        Level.QuestListener(kind, name);
    }
}

// ---- The boosts' quest events ----

bool TLevelBoostWorld::IsCarryAllowed(int32_t boostIndex) const {
    Trace(TraceLevelQuests + 14);
    return Level.Quests == nullptr || Level.Quests->IsCarryAllowed(boostIndex);
}

void TLevelBoostWorld::OnBoostTaken(int32_t boostIndex) {
    Trace(TraceLevelQuests + 15);
    if (Level.Quests != nullptr) {
        Level.Quests->OnBoostTaken(boostIndex);
    }
}

void TLevelBoostWorld::OnBoostMoved(int32_t boostIndex) {
    Trace(TraceLevelQuests + 16);
    if (Level.Quests != nullptr) {
        Level.Quests->CheckDelivery(boostIndex);
    }
}

bool TLevelBoostWorld::HasActiveStarQuest() const {
    Trace(TraceLevelQuests + 17);
    return Level.Quests != nullptr && Level.Quests->HasActiveStarQuest();
}

void TLevelBoostWorld::CompleteStarQuest() {
    Trace(TraceLevelQuests + 18);
    if (Level.Quests != nullptr) {
        Level.Quests->CompleteStarQuest();
    }
}

bool TLevelBoostWorld::IsNearSkyTarget(TMyPoint point) const {
    Trace(TraceLevelQuests + 19);
    return Level.IsNearSkyTarget(point);
}

bool TLevelBoostWorld::SkyTarget(TMyPoint& point) const {
    Trace(TraceLevelQuests + 20);
    return Level.SunPoint(point);
}

// ---- The sun point ----

bool TLevel::SunPoint(TMyPoint& point) const {
    Trace(TraceLevelQuests + 21);
    if (Sky == nullptr) {
        return false;
    }
    const float b = Sky->Sheet.Depth;
    const TMyPoint p = Sky->DiscPosition;
    // A sky at the main layer's own depth shows its sun where it is, whatever the camera.
    if (b == 1.0f) {
        point = p;
        return true;
    }
    const TWobbix* player = FirstCharacter();
    if (player == nullptr) {
        return false;
    }
    const TMyPoint c{player->CenterX, player->CenterY};
    point = {c.X + SunViewScale * b * (p.X - b * c.X), c.Y + SunViewScale * b * (p.Y - b * c.Y)};
    return true;
}

// ---- Drawing ----

void TLevel::DrawObjectiveArrows() {
    Trace(TraceLevelQuests + 22);
    if (Quests == nullptr) {
        return;
    }
    TTexLib* library = TexLib;
    const auto texture = [library](int32_t n) {
        return library != nullptr ? library->GetTexture(ArrowTexture(n)) : nullptr;
    };
    // One arrow: the placement's colour for a quest, the given colour for the objective.
    const auto drawArrow = [this, &texture](int32_t n, TMyPoint from, uint32_t colour, const TQuest* quest, bool noNear,
                                            TMyPoint to) {
        TArrowPlacement arrow;
        if (!Quests->PlaceArrow(from, to, quest, noNear, arrow)) {
            return;
        }
        const float scale = 1.5f * arrow.Size;
        // Unlit: a flat screen quad has no normals for the level's lights, which leave it at the ambient
        // colour, black in a night level, where the player needs the arrows as much as anywhere.
        DrawSpriteLit(texture(n), arrow.Position, scale, scale, arrow.Angle, quest != nullptr ? arrow.Colour : colour,
                      0, static_cast<int32_t>(GfxTextureOp::Modulate), false, true);
    };

    for (const auto& quest : Quests->Items) {
        if (!quest->Started) {
            continue;
        }
        const TArrowTargets targets = quest->ArrowTargets();
        if (targets.Count == 0 || !targets.Valid) {
            continue;
        }
        for (int32_t i = 0; i < targets.Count; ++i) {
            const auto& pair = targets.Pairs[static_cast<size_t>(i)];
            drawArrow(0, pair.From, 0xFFFFFFFFu, quest.get(), false, pair.To);
        }
    }

    const bool inMatch = LevelHooks.InMatch ? LevelHooks.InMatch() : false;
    if (!inMatch || MatchSettings == nullptr || MatchSettings->PlayerCount < 1 || TimeRace || Player == nullptr ||
        Boosts == nullptr) {
        return;
    }
    const bool blinkFirst = Tick % BlinkPeriod > BlinkOn;
    const auto blink = [blinkFirst](int32_t first, int32_t second) { return blinkFirst ? first : second; };
    const TMyPoint from{Player->CenterX, Player->CenterY};
    constexpr uint32_t white = 0xFFFFFFFFu;
    switch (MatchSettings->Mode) {
    case ModeTouchLast: {
        const TWobbix* leader = Wobbixs != nullptr ? Wobbixs->FindLeader() : nullptr;
        if (leader != nullptr) {
            if (leader != Player) {
                drawArrow(blink(0, 1), from, white, nullptr, true, {leader->CenterX, leader->CenterY});
            }
        } else if (const TBoost* objective = Boosts->FindObjective(); objective != nullptr) {
            drawArrow(blink(0, 1), from, white, nullptr, true, TBoost::GetBoostPosition(objective));
        }
        break;
    }
    case ModeDiamonds: {
        std::array<TBoost*, DiamondArrowCapacity> diamonds{};
        const int32_t count = Boosts->CollectVisibleOfKind(BoostKindDiamond, diamonds.data(), DiamondArrowCapacity);
        for (int32_t i = 0; i < count && i < DiamondArrowCapacity; ++i) {
            const TBoost* diamond = diamonds[static_cast<size_t>(i)];
            const int32_t n = diamond->Points < 51 ? blink(2, 4) : diamond->Points <= 100 ? blink(3, 4) : blink(1, 4);
            drawArrow(n, from, white, nullptr, true, TBoost::GetBoostPosition(diamond));
        }
        break;
    }
    case ModeRace:
        if (!Player->HasFinishedLaps()) {
            if (const TBoost* checkpoint = Boosts->FindCheckpoint(Player->NextCheckpoint); checkpoint != nullptr) {
                drawArrow(blink(1, 4), from, white, nullptr, false, TBoost::GetBoostPosition(checkpoint));
            }
        }
        break;
    case ModeFlags: {
        const bool carrying = Player->CarriedFlagTeam() >= 0;
        const int32_t teams = std::clamp(MatchSettings->TeamCount, 0, MaxTeams);
        for (int32_t team = 0; team < teams; ++team) {
            const TBoost* flag = Boosts->FindFlag(team);
            if (flag == nullptr) {
                continue;
            }
            const TWobbix* carrier = Wobbixs != nullptr ? Wobbixs->FindCarrier(flag) : nullptr;
            if (carrier == Player || (team == Player->Team && carrier == nullptr)) {
                continue;
            }
            const TMyPoint at =
                carrier != nullptr ? TMyPoint{carrier->CenterX, carrier->CenterY} : TBoost::GetBoostPosition(flag);
            drawArrow(carrying ? blink(4, 0) : blink(0, 4), from, white, nullptr, false, at);
        }
        if (carrying) {
            if (const TBoost* base = Boosts->FindFlagBase(Player->Team); base != nullptr) {
                drawArrow(blink(1, 4), from, white, nullptr, false, TBoost::GetBoostPosition(base));
            }
        }
        break;
    }
    default:
        break;
    }
}

void TLevel::DrawQuestSparkles() {
    Trace(TraceLevelQuests + 23);
    if (Quests == nullptr) {
        return;
    }
    const TWobbix* player = FirstCharacter();
    // The sparkles move once per step shown, whatever the number of views, under their own generator.
    const int32_t steps = SparkleStep < 0 || Tick < SparkleStep ? 1 : Tick - SparkleStep;
    const bool advance = steps > 0;
    SparkleStep = Tick;
    const TMyPoint c{HudWidth / 2.0f, HudHeight / 2.0f};
    const TMyRect view{0.0f, 0.0f, HudWidth, HudHeight};
    for (const auto& quest : Quests->Items) {
        TParticleSystem* sparkles = quest->Sparkles;
        if (sparkles == nullptr) {
            continue;
        }
        if (advance) {
            TRandomScope own(SparkleRandom);
            sparkles->Advance(std::min(steps, 100));
        }
        if (!quest->Started || player == nullptr) {
            continue;
        }
        const TArrowTargets targets = quest->ArrowTargets();
        TArrowPlacement arrow;
        if (targets.Count == 0 || !targets.Valid ||
            !Quests->PlaceArrow(targets.Pairs[0].From, targets.Pairs[0].To, quest.get(), false, arrow) ||
            (arrow.Colour >> 24) < SparkleMinimumAlpha) {
            continue;
        }
        const TMyPoint f = targets.Pairs[0].From;
        const TMyPoint d{(arrow.Position.X - f.X) * SparkleShift, (arrow.Position.Y - f.Y) * SparkleShift};
        float ex = (Camera.Centre.X - player->CenterX) * SparkleCameraFactor;
        float ey = (Camera.Centre.Y - player->CenterY) * SparkleCameraFactor;
        RotateXY(ex, ey, -arrow.Angle);
        MDX.PushMatrix();
        MDX.Translate(-ex, -ey, 0.0f);
        MDX.RotateZ(-arrow.Angle);
        MDX.Translate(c.X + d.X, c.Y + d.Y, 0.0f);
        DrawnPrimitives += sparkles->Render(&view);
        MDX.PopMatrix();
    }
}

} // namespace wx
