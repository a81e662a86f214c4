#pragma once
// Particle systems: a pool of particles, the emitter that makes them, and the manager that owns every
// system of a level.
//
// This is the part of the particle systems that the level relies on: identity, layer, texture and
// material, the emitter's settings that the level sets by value or reads from its file, the restart
// schedule, and the emitter's links to a spline object, a boost, a wind area, a character and a second
// system. The particles' motion and drawing live with the particle rules.
//
// Two records are read here. The rain record fills the rain's count schedule, colours and material; the
// drop-emitter record fills a placed emitter and its system. Both readers parse the whole record into a
// copy first and change nothing when the record is cut short, so a damaged file never leaves a
// half-configured system behind.
//
// Every link is a plain pointer; the level's ForgetObject clears the links to an object before it goes,
// and the manager's ForgetLinks clears them all before the level frees its objects.

#include "core/mass_file_stream.h"
#include "core/my_geometry.h"
#include "media/layers.h"
#include "media/materials.h"
#include "world/spline_obj.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace wx {

class TBoost;
class TFragments;
class TLevelMedia;
class TLevelSound;
class TSoundMan;
class TMyTexture;
class TParticleSystem;
class TTexLib;
class TWind;
class TWobbix;

// One particle of a system's pool. Live particles form a list from the newest along Next; a free particle's
// Next is the next free one. The drops fields are read only by the drops family.
struct TParticle {
    TParticle* Previous = nullptr;
    TParticle* Next = nullptr;
    TMyPoint Position{0.0f, 0.0f};
    TMyPoint Velocity{0.0f, 0.0f};
    float Size = 0.0f;
    // Rain: the drop splashes where it lands.
    bool RainSplash = false;
    uint32_t Colour = 0;
    // Kept for the particle's age; no family uses it.
    int32_t Age = 0;
    // Drops: -20 .. 9, used up by the first move.
    int32_t StartDelay = 0;
    // Drops: bounces and touches left; 255 is unlimited.
    uint8_t Lives = 0;
    // Drops: the alpha change per move.
    uint8_t FadeOutStep = 0;
    uint8_t FadeInStep = 0;
    // Drops: may touch characters, and while NoTouchTicks is above 0 it cannot.
    bool Touchable = false;
    int8_t NoTouchTicks = 0;
    // Drops: what a hit does to a character and to the particle.
    float ImpactFactor = 0.0f;
    float CarryFactor = 0.0f;
    float BounceFactor = 0.0f;
    float DissolveAmount = 0.0f;
    bool TouchSoundPlayed = false;
    // Drops: positions in the path tables.
    int32_t DirectionIndex = 0;
    int32_t ScaleIndex = 0;
};

// What the particle systems read of their level: the collision grid, the roster, gravity, the waters, the
// sounds, the quests and the floating hints. The level (level/level_particles.cpp) answers every question;
// the defaults answer as an empty level, so a test host overrides only what it needs.
class TParticleHost {
public:
    TParticleHost() = default;
    TParticleHost(const TParticleHost&) = delete;
    TParticleHost& operator=(const TParticleHost&) = delete;
    virtual ~TParticleHost() = default;

    // The collision grid; nullptr for none.
    virtual const TFragments* Grid() const { return nullptr; }
    // The roster in roster order.
    virtual int32_t CharacterCount() const { return 0; }
    virtual TWobbix* Character(int32_t index) const {
        static_cast<void>(index);
        return nullptr;
    }
    // The character carrying a copy of the boost; nullptr for none.
    virtual TWobbix* FindCarrier(const TBoost* boost) const {
        static_cast<void>(boost);
        return nullptr;
    }
    // The first character whose own boosts hold a copy taken from the boost; nullptr for none.
    virtual TWobbix* FindHolder(const TBoost* boost) const {
        static_cast<void>(boost);
        return nullptr;
    }
    virtual bool RadialGravity() const { return false; }
    virtual TMyPoint GravityCentre() const { return {0.0f, 0.0f}; }
    // Whether a water contains the point, and that water's drop system (nullptr when it has none).
    virtual bool WaterAt(TMyPoint point, TParticleSystem*& drops) {
        static_cast<void>(point);
        drops = nullptr;
        return false;
    }
    // The level's splash system, which the rain's ground splashes go into.
    virtual TParticleSystem* Splashes() { return nullptr; }
    // A quest of that name exists and is not completed yet.
    virtual bool QuestPending(const std::string& name) const {
        static_cast<void>(name);
        return false;
    }
    // The sound manager and the level sounds; nullptr for none.
    virtual TSoundMan* Sounds() { return nullptr; }
    virtual TLevelSound* FindLevelSound(int32_t id) {
        static_cast<void>(id);
        return nullptr;
    }
    // Draws the floating hint of that id; false once it has gone.
    virtual bool DrawHint(int32_t id) {
        static_cast<void>(id);
        return false;
    }
    // A floating hint over a point; returns its id (0 when none was shown).
    virtual int32_t AddHint(const std::u16string& text, TMyPoint at, float scale, int32_t style, uint32_t colour,
                            int32_t holdTime) {
        static_cast<void>(text);
        static_cast<void>(at);
        static_cast<void>(scale);
        static_cast<void>(style);
        static_cast<void>(colour);
        static_cast<void>(holdTime);
        return 0;
    }
    // The packed colour of a team colour of the match (1 and above); false without match settings.
    virtual bool TeamColour(int32_t teamColour, uint32_t& colour) const {
        static_cast<void>(teamColour);
        static_cast<void>(colour);
        return false;
    }
    // The text of a language-table key ("~..."); the key itself without a table.
    virtual std::u16string LanguageText(const std::u16string& key) const { return key; }
};

// Particles of a new drop system.
constexpr int32_t DropSystemCapacity = 1024;
// Gravity per tick of a new system.
constexpr float DefaultParticleGravity = 1.0f / 310.0f;
// The restart kinds: objects, boosts and quests restart with 0, the level with 1.
constexpr int32_t RestartByObject = 0;
constexpr int32_t RestartByLevel = 1;

// The marker bytes and version words of the drop-emitter record.
constexpr uint8_t DropsExtendedMarker = 'd';
constexpr uint8_t DropsSecondBlockMarker = 1;
constexpr uint8_t DropsBounceFactorMarker = 0xDE;
constexpr uint8_t DropsBoostMarker = 'o';
constexpr uint8_t DropsSoundBlockMarker = 0xC7;
constexpr uint8_t DropsCycleMarker = 0xA7;
constexpr int16_t DropsWindVersion = 10101;
constexpr uint8_t DropsCharacterMarker = '{';
constexpr uint8_t DropsWindFactorMarker = 0xDE;
constexpr uint8_t DropsZoneMarker = 0xBF;
constexpr int16_t DropsNameVersion = 10101;
constexpr uint8_t DropsLinkedIndexMarker = 0xEA;
constexpr int16_t DropsRateVersion = 11011;
constexpr int16_t DropsSoundIdVersion = 999;
constexpr uint8_t DropsWideHintMarker = 0xDE;
constexpr uint8_t DropsTailMarker = 'o';
constexpr int32_t DropsDampingVersion = 1010101;
// A size change outside this range reads as 0.
constexpr float DropsSizeChangeLimit = 10000.0f;
constexpr float DropsDefaultBounceFactor = 0.3f;

// What a drop-emitter record links to: the level's lists as they stand when the emitters are read. Every
// index from the record is checked against them; one outside links nothing.
struct TDropsRecordLinks {
    // Indexed from 1 by the record.
    std::span<const std::unique_ptr<TSplineObj>> Objects;
    std::span<const std::unique_ptr<TBoost>> Boosts;
    std::span<const std::unique_ptr<TWind>> Winds;
    // The roster in roster order; the record's index is clamped into it.
    std::span<TWobbix* const> Characters;
    // Looks up the record's texture name; nullptr finds nothing.
    TTexLib* TexLib = nullptr;
    // Decides whether the emitter's layer is the main plane; nullptr leaves that flag alone.
    const TLayers* Layers = nullptr;
};

// The emitter's settings: what the record, the level and the menu set by value. Kept apart from the
// emission state and the links so that a record can be parsed into a copy and taken over whole.
struct TParticleEmiterSettings {
    // Colour range: the current colour starts as the start colour; the deltas are end minus start per
    // channel.
    uint32_t CurrentColour = 0xFFFFFFFFu;
    int32_t RedDelta = 0;
    int32_t GreenDelta = 0;
    int32_t BlueDelta = 0;
    int32_t AlphaDelta = 0;
    uint32_t StartColour = 0xFFFFFFFFu;
    uint32_t EndColour = 0xFFFFFFFFu;

    // The values of the drop emitter record, in record order.
    TMyPoint Position{0.0f, 0.0f};
    TMyPoint Velocity{0.0f, 0.0f};
    float MinimumSize = 0.0f;
    float MaximumSize = 0.0f;
    float Spread = 0.0f;
    float SpeedRange = 0.0f;
    uint8_t WaterCoupling = 0;
    int32_t Interval = 10;
    int32_t IntervalRange = 10;
    int32_t Lives = 0;
    float ImpactFactor = 0.0f;
    float TouchProbability = 1.0f;
    float MinimumBounceSpeed = 0.0f;
    float MaximumBounceSpeed = 0.0f;
    float DissolveAmount = 0.0f;
    // The record's texture name, kept as read.
    std::string TextureName;
    bool HasMaterial = false;
    float EnergyLoss = 0.0f;
    uint8_t FadeOutStep = 0;
    float CarryFactor = 0.0f;
    uint8_t DirectionTable = 0;
    uint8_t RenderMode = 0;
    TMyPoint Size{0.0f, 0.0f};
    float Drag = 1.0f;
    int32_t Burst = 0;
    // The record's 1-based spline-object index; 0 none.
    int32_t ObjectIndex = 0;
    uint8_t DrawPassValue = 0;
    float ReservedSingle = 0.0f;
    uint8_t FadeInStep = 0;
    uint8_t EmissionMode = 0;
    bool RestartShown = false;
    bool RestartHidden = false;
    uint8_t ScaleTable = 0;
    float BounceFactor = DropsDefaultBounceFactor;
    bool CarrierWhenUnlit = false;
    bool CarrierWhenLit = false;
    bool ObjectWhenUnlit = false;
    bool ObjectWhenLit = false;
    bool RestartOnLightUp = false;
    bool RandomDirectionStart = false;
    // The record's boost index; -1 none.
    int32_t BoostIndex = -1;
    bool Collide = true;
    bool CollideNow = true;
    bool RestartWithLevel = false;
    float SizeChange = 0.0f;
    bool CycleOn = false;
    bool StartsOff = false;
    int32_t OnTime = 0;
    int32_t OnTimeRange = 0;
    int32_t OffTime = 0;
    int32_t OffTimeRange = 0;
    // The record's wind and character indexes; -1 none.
    int32_t WindIndex = -1;
    int32_t CharacterIndex = -1;
    uint8_t ReservedByte = 0;
    uint8_t ZoneReservedByte = 0;
    bool RestartOnDeath = false;
    bool OwnWindOnly = false;
    bool CarriedWindsPush = true;
    bool NeedsAnimation = false;
    // The level's emitter list index of the linked system; -1 none.
    int32_t LinkedIndex = -1;
    uint8_t RateSwitch = 0;
    float ReservedPair[2] = {0.0f, 0.0f};
    float CullDistance = 0.0f;
    int32_t FirstOffTime = 0;
    float Damping = 1.0f;
    bool CarrierColour = false;
    bool NeedsPickupBlock = false;
    int32_t TeamColour = 0;
    bool Free = false;
    // 0: no limit.
    float SpawnDistanceLimit = 0.0f;
    bool AlwaysSpawn = false;
};

class TParticleSystem_Emiter final : public TSplineObjEmitter, public TParticleEmiterSettings {
public:
    explicit TParticleSystem_Emiter(TParticleSystem* system);
    ~TParticleSystem_Emiter();
    TParticleSystem_Emiter(const TParticleSystem_Emiter&) = delete;
    TParticleSystem_Emiter& operator=(const TParticleSystem_Emiter&) = delete;

    // One drop-emitter record into this emitter and its system. False when the record is cut short or the
    // stream had failed; then nothing is changed.
    bool LoadFromStream(TMassFileStream& stream, const TDropsRecordLinks& links);

    // Nothing when the same object is attached; otherwise leaves the old object and registers with the new
    // one. nullptr detaches.
    void AttachObject(TSplineObj* object);
    void SetLinkedSystem(TParticleSystem* system);
    void SetWind(TWind* wind);
    void SetCharacter(TWobbix* character);
    void SetBoost(TBoost* boost);
    void ForgetLinkedSystem();
    void ForgetWind();
    void ForgetCharacter();
    // Clears the object, boost, wind and character links without telling them.
    void ForgetLinks();
    // Store the colour and recompute the current colour and the four channel deltas.
    void SetStartColor(uint32_t colour);
    void SetEndColor(uint32_t colour);
    // The state a restart gives the emitter: emission and cycle from the start, and for drops the rate
    // switch and collision settings taken up again.
    void Reset(int32_t kind);
    // Makes the particles due after the system's clock moved by ticks.
    void Emit(int32_t ticks);
    // Makes count particles; returns the last one made, nullptr when none was.
    TParticle* Spawn(int32_t count);
    // The burst count of particles at once, at most the pool.
    TParticle* SpawnBurst();
    // Emission and cycle start again at the system's clock; the burst is made and the hint shown.
    void RestartEmitting();
    // nullptr without a character link; else the carrier of the object's boost, or the linked character.
    TWobbix* Carrier() const;
    // The first character holding a copy of the object's boost; nullptr without one.
    TWobbix* FindHolder() const;
    // The position of the live particle nearest to the point (the newest wins ties); false without one.
    bool NearestParticle(TMyPoint point, TMyPoint& result) const;
    // Every live particle takes the colour.
    void ColourAll(uint32_t colour);
    void SetEmitRect(float x, float y, float width, float height);

    // TSplineObjEmitter
    int32_t DrawPass() const override { return DrawPassValue; }
    bool IsFree() const override { return Free; }
    int32_t SystemLayer() const override;
    int32_t Render() override;
    void DetachObject() override { Object = nullptr; }
    bool RestartWhenShown() const override { return RestartShown; }
    bool RestartWhenHidden() const override { return RestartHidden; }
    void Restart(int32_t kind) override;
    bool RestartOnPlay() const override { return false; }
    void RestartEmission() override {}

    TParticleSystem* System = nullptr;

    // The emission and cycle state.
    int32_t NextEmission = 0;
    int32_t CycleElapsed = 0;
    int32_t CycleLength = 0;
    bool On = true;

    // Not owned.
    TSplineObj* Object = nullptr;
    TParticleSystem* LinkedSystem = nullptr;
    TWind* Wind = nullptr;
    TWobbix* Character = nullptr;
    TBoost* Boost = nullptr;

private:
    void EmitRain();
    void EmitDrops(int32_t ticks);
    TParticle* SpawnRain(int32_t count);
    TParticle* SpawnDrops(int32_t count);
    // The drops' on/off cycle; false when the emitter is off for this advance.
    bool StepCycle(int32_t ticks);
    void PlayCycleSound();
    // The source mesh of a spawn; false when nothing may be made.
    bool SpawnSource(TMesh*& source) const;
    void StartParticle(TParticle& particle, TMesh* source);
    void FinishParticle(TParticle& particle);
};

using TDrops_Emiter = TParticleSystem_Emiter;

enum class TParticleSystemKind { Drops, Rain };

// The strategy that moves a system's particles; the base moves nothing.
class TParticleSystem_Player {
public:
    explicit TParticleSystem_Player(TParticleSystem* system) : System(system) {}
    virtual ~TParticleSystem_Player() = default;
    TParticleSystem_Player(const TParticleSystem_Player&) = delete;
    TParticleSystem_Player& operator=(const TParticleSystem_Player&) = delete;
    virtual void Play(int32_t ticks) { static_cast<void>(ticks); }
    TParticleSystem* System = nullptr;
};

// The strategy that draws a system's particles; the base draws nothing.
class TParticleSystem_Renderer {
public:
    explicit TParticleSystem_Renderer(TParticleSystem* system) : System(system) {}
    virtual ~TParticleSystem_Renderer() = default;
    TParticleSystem_Renderer(const TParticleSystem_Renderer&) = delete;
    TParticleSystem_Renderer& operator=(const TParticleSystem_Renderer&) = delete;
    // The number of particles drawn; viewRect may be nullptr (no culling).
    virtual int32_t Render(const TMyRect* viewRect) {
        static_cast<void>(viewRect);
        return 0;
    }
    TParticleSystem* System = nullptr;
};

class TRain_Player final : public TParticleSystem_Player {
public:
    using TParticleSystem_Player::TParticleSystem_Player;
    void Play(int32_t ticks) override;
};

class TDrops_Player final : public TParticleSystem_Player {
public:
    using TParticleSystem_Player::TParticleSystem_Player;
    void Play(int32_t ticks) override;

private:
    void PlaySound(const std::string& name, int32_t soundId, TMyPoint at);
    // The roster of the current call.
    std::vector<TWobbix*> Bodies;
};

class TRain_Renderer final : public TParticleSystem_Renderer {
public:
    using TParticleSystem_Renderer::TParticleSystem_Renderer;
    int32_t Render(const TMyRect* viewRect) override;
};

class TDrops_Renderer final : public TParticleSystem_Renderer {
public:
    using TParticleSystem_Renderer::TParticleSystem_Renderer;
    int32_t Render(const TMyRect* viewRect) override;
};

class TParticleSystem final : public TLayerObject {
public:
    TParticleSystem(TLevelMedia* level, TParticleSystemKind kind, int32_t capacity);
    ~TParticleSystem();
    TParticleSystem(const TParticleSystem&) = delete;
    TParticleSystem& operator=(const TParticleSystem&) = delete;

    // The rain record into this system. False when the record is cut short or the stream had failed; then
    // nothing is changed.
    bool LoadFromStream(TMassFileStream& stream);
    // Clock, count schedule and hint back to their start, then the emitter's reset.
    void Restart(int32_t kind);
    // Spawn count and fade target, both at most the maximum.
    void SetSpawnCount(int32_t count);
    // Clears the emitter's object, boost, wind and character links.
    void ForgetLinks() { Emiter->ForgetLinks(); }
    void SetLayer(int32_t layer) { Layer = layer; }
    // Also decides the main-layer flag when the layers know the index.
    void SetLayer(int32_t layer, const TLayers* layers);
    // The area the system covers, for placing an object group: around the emitter position, at least 30
    // units wide and high.
    void GetBounds(TMyRect& rect) const;

    // ---- The pool ----
    // A particle from the free list put at the front of the live list; with the free list empty, the
    // newest live particle unchanged (the caller sets it up again), so a full pool recycles its newest.
    // nullptr only for a pool of no particles.
    TParticle* Allocate();
    // Unlinks a live particle onto the free list; returns the one that followed it in the live list.
    TParticle* ReleaseParticle(TParticle* particle);
    void ReleaseAll();
    // The pool rebuilt empty at n particles.
    void SetCapacity(int32_t n);

    // ---- The step ----
    // clock += ticks; the emitter emits, then the particles move.
    void Advance(int32_t ticks);
    // Rain: the drop count fades from the live count to target over ticks, from now. The target is at most
    // the pool.
    void SetFade(int32_t target, int32_t ticks);
    // Live particles strictly inside the zone.
    int32_t CountInZone() const;
    // Rain: the rectangle around the first character the drops fall in; false without one.
    bool RainArea(TMyRect& rect) const;
    // Drops: every drawn particle of an emitter that follows a character stands on its holder; done in the
    // step, so drawing never moves particles.
    void FollowHolder();
    // Draws the particles; the number drawn. viewRect may be nullptr (no culling).
    int32_t Render(const TMyRect* viewRect);
    TParticleHost* Host() const;

    // TLayerObject
    TLayerObjectKind LayerKind() const override { return TLayerObjectKind::ParticleSystem; }
    int32_t LayerIndex() const override { return Layer; }
    void SetLayerIndex(int32_t index) override { Layer = index; }
    int32_t DrawInLayer(TLayer& layer) override;
    bool IsHidden() const override { return Hidden; }
    const TLayerObject* Emitter() const override { return Emiter->Object; }

    TLevelMedia* Level = nullptr;
    TParticleSystemKind Kind = TParticleSystemKind::Drops;
    int32_t Capacity = 0;
    // The capacity given at creation.
    int32_t Maximum = 0;
    std::string Name;
    std::string QuestName;
    bool MainLayer = true;
    int32_t Layer = 0;
    bool Hidden = false;
    // Advanced on every step instead of on alternate steps.
    bool AdvanceEveryStep = false;
    // How strongly the level's wind areas push the particles; 0: not at all.
    float WindFactor = 0.0f;
    float Gravity = DefaultParticleGravity;
    // The pool: every particle, the free list, the live particles newest first and their count, the
    // particles asked for in the current advance and every allocation ever made.
    std::vector<TParticle> Particles;
    TParticle* FreeHead = nullptr;
    TParticle* LiveHead = nullptr;
    int32_t LiveCount = 0;
    int32_t Spawned = 0;
    int32_t Serial = 0;
    // Not in a layer's list: the level draws it itself.
    bool DrawnByLevel = false;
    // Not owned; set by the manager.
    TParticleHost* ParticleHost = nullptr;
    TMyTexture* Texture = nullptr;
    // The material the particles are drawn with.
    std::unique_ptr<TMaterial> Material;
    std::unique_ptr<TParticleSystem_Emiter> Emiter;
    std::unique_ptr<TParticleSystem_Player> Player;
    std::unique_ptr<TParticleSystem_Renderer> Renderer;
    // Ticks since the last restart.
    int32_t Clock = 0;

    // Sample names of the drops' sounds and the level sounds that gate them (0 none).
    std::string BounceSound;
    std::string WaterSound;
    std::string TouchSound;
    std::string CycleSound;
    int32_t BounceSoundId = 0;
    int32_t WaterSoundId = 0;
    int32_t TouchSoundId = 0;
    int32_t CycleSoundId = 0;

    // Rain: the target count, its schedule set at restart and the current schedule.
    int32_t SpawnCount = 0;
    float RainValues[2] = {0.0f, 0.0f};
    int32_t FadeStart = 0;
    int32_t FadeLength = 0;
    int32_t FadeFrom = 0;
    int32_t FadeTo = 0;
    int32_t FadeStartTick = 0;
    int32_t FadeTicks = 0;
    // The rain record's material switch, kept as read.
    int32_t RainHasMaterial = 0;
    float Drift = 0.0f;
    float Slipperiness = 0.0f;
    uint32_t Colour = 0xFFFFFFFFu;
    uint32_t SplashColour = 0xFFFFFFFFu;
    float Intensity = 0.0f;

    // Drops: the zone quests count particles in and, with zone bounds, the particles' living area. With
    // zone gusts, winds that follow a carrier push the particles with gusts and spare those in the zone.
    bool ZoneGusts = false;
    TMyRect Zone{};
    bool ZoneBounds = false;
    int32_t ZoneTarget = 0;

    // The floating text shown over the emitter at restart.
    int32_t HintId = 0;
    std::u16string HintText;
    int32_t HintHoldTime = 0;
    uint32_t HintColour = 0;
    bool ShowHint = false;
};

class TParticleSystem_Manager {
public:
    explicit TParticleSystem_Manager(TLevelMedia* level);
    ~TParticleSystem_Manager();
    TParticleSystem_Manager(const TParticleSystem_Manager&) = delete;
    TParticleSystem_Manager& operator=(const TParticleSystem_Manager&) = delete;

    TParticleSystem* CreateRain(int32_t capacity);
    // Advances the registered systems in list order: an always-ticked system every call, any other when
    // parity differs from whether its index is even. trailing (a system the level keeps outside the list)
    // takes the next index.
    void TickAll(int32_t ticks, int32_t parity, TParticleSystem* trailing = nullptr);
    // The emitters that restart on their linked character's death.
    void RestartForCharacter(const TWobbix* character);
    // Frees the registered system at the index and closes the gap; false for a bad index.
    bool Delete(int32_t index);
    // A new drop system, registered for ticking unless doNotRegister.
    TParticleSystem* CreateDrops(bool doNotRegister);
    // Removes and frees the system; false when the manager does not hold it.
    bool Remove(TParticleSystem* system);
    void Clear();
    void ForgetLinks();
    // Restarts every registered system, in list order.
    void RestartAll(int32_t kind);
    bool Owns(const TParticleSystem* system) const;
    bool IsRegistered(const TParticleSystem* system) const;
    int32_t Count() const { return static_cast<int32_t>(Systems.size()); }

    TLevelMedia* Level = nullptr;
    // The default textures of new rain and drop systems come from here; nullptr leaves them without one.
    TTexLib* TexLib = nullptr;
    // Given to every system the manager makes; not owned.
    TParticleHost* Host = nullptr;
    // Every system, in creation order.
    std::vector<std::unique_ptr<TParticleSystem>> Systems;
    // The systems the manager advances.
    std::vector<TParticleSystem*> Registered;
};

// After the level has read its N emitters: every emitter whose linked index lies in 0 .. N - 1 is linked to
// that system of the list; any other index links nothing.
void LinkEmitterSystems(std::span<TParticleSystem* const> systems);

} // namespace wx
