// The level as its particle systems see it, and the particles the characters make through the level: the
// sparks of sliding bodies, the sprays of wet ones and the splash of a water body that bursts.

#include "core/trace.h"
#include "level/level.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/sounds.h"
#include "world/boost.h"
#include "world/fragments.h"
#include "world/quests.h"
#include "world/water.h"
#include "world/wobbixs_man.h"

#include <algorithm>

namespace wx {

namespace {
// Most methods here answer a particle system's questions by reading the level's current state,
// with null or false when the level has nothing to offer. The spawning methods go the other way:
// they take a particle from one of the level's shared systems and fill it in, and do nothing if
// the system is absent or hands out none. Sparks go to the dust system, while sprays and splashes
// share the effect system that Splashes also exposes. The two hint methods pass drawing and text
// on to the level's own hints.
constexpr int32_t TraceParticleHost = TraceLevelPlay + 700;
} // namespace

const TFragments* TLevelParticleHost::Grid() const {
    Trace(TraceParticleHost + 0);
    return Level.Grid.get();
}

int32_t TLevelParticleHost::CharacterCount() const {
    Trace(TraceParticleHost + 1);
    return static_cast<int32_t>(Level.Characters.size());
}

// An index outside 0 to CharacterCount() - 1 gives null, so callers must check the result.
TWobbix* TLevelParticleHost::Character(int32_t index) const {
    Trace(TraceParticleHost + 2);
    if (index < 0 || index >= CharacterCount()) {
        return nullptr;
    }
    return Level.Characters[static_cast<size_t>(index)];
}

TWobbix* TLevelParticleHost::FindCarrier(const TBoost* boost) const {
    Trace(TraceParticleHost + 3);
    return boost != nullptr && Level.Wobbixs != nullptr ? Level.Wobbixs->FindCarrier(boost) : nullptr;
}

// Asks each character's own boosts for one whose source is this boost; the first match in list
// order wins. FindCarrier leaves its search to Wobbixs instead.
TWobbix* TLevelParticleHost::FindHolder(const TBoost* boost) const {
    Trace(TraceParticleHost + 4);
    if (boost == nullptr) {
        return nullptr;
    }
    for (TWobbix* character : Level.Characters) {
        if (character != nullptr && character->Boosts != nullptr && character->Boosts->FindBySource(boost) != nullptr) {
            return character;
        }
    }
    return nullptr;
}

bool TLevelParticleHost::RadialGravity() const {
    Trace(TraceParticleHost + 5);
    return Level.RadialGravity;
}

TMyPoint TLevelParticleHost::GravityCentre() const {
    Trace(TraceParticleHost + 6);
    return Level.GravityCentre;
}

bool TLevelParticleHost::WaterAt(TMyPoint point, TParticleSystem*& drops) {
    Trace(TraceParticleHost + 7);
    // Cleared before the search, so the caller never reads a stale system, whether or not water is
    // found.
    drops = nullptr;
    TWater* water = nullptr;
    // The waters keep no drop system of their own yet: a drop that falls into one only disappears.
    return Level.FindWaterAt(water, point.X, point.Y) && water != nullptr;
}

TParticleSystem* TLevelParticleHost::Splashes() {
    Trace(TraceParticleHost + 8);
    return Level.EffectParticles;
}

// False covers both a finished quest and a name the level does not know. If two quests share a
// name, the first in the list decides.
bool TLevelParticleHost::QuestPending(const std::string& name) const {
    Trace(TraceParticleHost + 9);
    if (Level.Quests == nullptr) {
        return false;
    }
    const auto& items = Level.Quests->Items;
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&name](const std::unique_ptr<TQuest>& quest) { return quest->Name == name; });
    return found != items.end() && !(*found)->Done;
}

TSoundMan* TLevelParticleHost::Sounds() {
    Trace(TraceParticleHost + 10);
    return SoundMan;
}

TLevelSound* TLevelParticleHost::FindLevelSound(int32_t id) {
    Trace(TraceParticleHost + 11);
    return Level.FindLevelSound(id);
}

// On false the caller's colour is left untouched.
bool TLevelParticleHost::TeamColour(int32_t teamColour, uint32_t& colour) const {
    Trace(TraceParticleHost + 12);
    const int32_t teams = Level.BoostHost.TeamCount();
    // Without this check a team count of zero would reach the modulo below.
    if (teams < 1) {
        return false;
    }
    // The remainder of a negative number is negative in C++, so teams is added and the remainder
    // taken again. With 4 teams and offset 0, teamColour 1 gives team 0, while teamColour 0 gives
    // -1, then 3.
    const int32_t team = (((teamColour + Level.BoostHost.TeamOffset() - 1) % teams) + teams) % teams;
    const int32_t index = Level.TeamColourIndex(team);
    const auto& table = Level.SlotColourTables[0];
    if (index < 0 || index >= static_cast<int32_t>(table.size())) {
        return false;
    }
    colour = table[static_cast<size_t>(index)];
    return true;
}

// ---- What the characters make ----

void TLevelWorld::SpawnSpark(float x, float y, float vx, float vy, float size) {
    Trace(TraceParticleHost + 13);
    TParticle* spark = Level.DustParticles != nullptr ? Level.DustParticles->Allocate() : nullptr;
    if (spark == nullptr) {
        return;
    }
    spark->NoTouchTicks = 120;
    spark->FadeOutStep = 5;
    spark->ImpactFactor = 0.0f;
    spark->CarryFactor = 0.0f;
    spark->Touchable = false;
    spark->Lives = 2;
    spark->Position = {x, y};
    spark->Velocity = {vx, vy};
    spark->Size = size;
    spark->Colour = PackColor(128, 128, 128, 128);
}

// Unlike a spark, a spray has a fixed size, takes the rain's colour and sets no fade-out step of
// its own.
void TLevelWorld::SpawnRainSpray(float x, float y, float vx, float vy) {
    Trace(TraceParticleHost + 14);
    TParticle* spray = Level.EffectParticles != nullptr ? Level.EffectParticles->Allocate() : nullptr;
    if (spray == nullptr) {
        return;
    }
    spray->NoTouchTicks = 120;
    spray->ImpactFactor = 0.0f;
    spray->CarryFactor = 0.0f;
    spray->Touchable = false;
    spray->Lives = 2;
    spray->Position = {x, y};
    spray->Velocity = {vx, vy};
    spray->Size = 7.0f;
    spray->Colour = RainColour();
}

// Sets no touch, impact or carry fields, so these stay as Allocate left them.
void TLevel::AddSplashParticle(const TSplashParticle& splash) {
    Trace(TraceParticleHost + 15);
    TParticle* particle = EffectParticles != nullptr ? EffectParticles->Allocate() : nullptr;
    if (particle == nullptr) {
        return;
    }
    particle->Position = {splash.X, splash.Y};
    particle->Velocity = {splash.VelX, splash.VelY};
    particle->Size = splash.Size;
    particle->Colour = splash.Colour;
    // Only the low byte of Life is kept: 300 would become 44.
    particle->Lives = static_cast<uint8_t>(splash.Life & 0xFF);
}

bool TLevelParticleHost::DrawHint(int32_t id) {
    Trace(TraceParticleHost + 16);
    // Material and lighting are set before the hint is drawn, because DrawXHint draws under the
    // current device state. Lighting is not switched back on here.
    Level.MaterialMan->FixedMaterials[0].Apply();
    MDX.SetLighting(false);
    return Level.DrawXHint(id);
}

int32_t TLevelParticleHost::AddHint(const std::u16string& text, TMyPoint at, float scale, int32_t style,
                                    uint32_t colour, int32_t holdTime) {
    Trace(TraceParticleHost + 17);
    // AddXHint takes its arguments in another order, with the hold time before the colour and the
    // scale last. The style is narrowed to a byte, so only 0 to 255 pass unchanged.
    return Level.AddXHint(text, at, holdTime, colour, static_cast<uint8_t>(style), scale);
}

} // namespace wx
