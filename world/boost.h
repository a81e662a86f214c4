#pragma once
// Boosts: the pickups, power-ups, checkpoints, flags, stars and gates placed in a level, each drawn by a
// spline object.
//
// This is the part of a boost that its level relies on: the kind, the spline object that shows it, the
// figure of a figure boost, the sound, the indexes of other boosts it links to, and the lists that hold
// them. What a boost does when taken lives with the pickup rules.

#include "core/mass_file_stream.h"
#include "media/level_sounds.h"
#include "media/lights.h"
#include "world/spline_obj.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace wx {

class TBoost;
class TBoosts;
class TParticleSystem;
class TWobbix;

// The flag lines shown over a character.
enum class TFlagText : uint8_t { LostFlag, GotFlag, GotEnemyFlag, BroughtBack };

// What the boosts need of their level and of the match. The level implements it; every service has a
// neutral default (no level: nothing happens, queries answer false, 0 or nullptr), so that a list without a
// level, or a test, overrides only what it needs. The level's list holds the host (TBoosts::World); a
// character's list reaches it through its character's world (TWobbixWorld::BoostWorld).
//
// Nothing the simulation computes may depend on an answer that differs between peers: the local-human
// queries only choose whether a sound plays or a text shows, and the viewport size only places the HUD
// symbol of a carried copy on this screen.
class TBoostWorld {
public:
    TBoostWorld() = default;
    TBoostWorld(const TBoostWorld&) = delete;
    TBoostWorld& operator=(const TBoostWorld&) = delete;
    virtual ~TBoostWorld() = default;

    // ---- Timing and match settings ----

    // The level's step number.
    virtual int32_t Step() const { return 0; }
    // 0 touch-last, 1 diamonds, 2 race, 3 capture the flag; -1 without match settings.
    virtual int32_t MatchMode() const { return -1; }
    virtual int32_t TeamCount() const { return 0; }
    // Added to a flag's team number.
    virtual int32_t TeamOffset() const { return 0; }
    virtual bool Practice() const { return false; }
    virtual int32_t LapTarget() const { return 0; }
    // The checkpoints of the level's list.
    virtual int32_t CheckpointCount() const { return 0; }
    // The rule flag: a character that finished the race keeps racing.
    virtual bool KeepRacingAfterFinish() const { return false; }
    // The rule flag: team mates exchange items when they touch (the rule's default: they do).
    virtual bool TeamPassing() const { return true; }
    // The character is played by a human on this machine.
    virtual bool IsLocalHuman(const TWobbix& character) const {
        static_cast<void>(character);
        return false;
    }
    // With exactly one local human player: its character; otherwise nullptr.
    virtual const TWobbix* SoleLocalHuman() const { return nullptr; }
    // A team's rank (0 the first), checkpoint total and member count; the text of a rank.
    virtual int32_t TeamRank(int32_t team) const {
        static_cast<void>(team);
        return 0;
    }
    virtual int32_t TeamCheckpointTotal(int32_t team) const {
        static_cast<void>(team);
        return 0;
    }
    virtual int32_t TeamMemberCount(int32_t team) const {
        static_cast<void>(team);
        return 0;
    }
    // The character of member n of a team; nullptr outside.
    virtual TWobbix* TeamMember(int32_t team, int32_t member) {
        static_cast<void>(team);
        static_cast<void>(member);
        return nullptr;
    }
    virtual std::string RankText(int32_t rank) const {
        static_cast<void>(rank);
        return {};
    }
    // The match's scores after a checkpoint or a capture.
    virtual void UpdateRaceScores() {}
    virtual void UpdateFlagScores() {}
    virtual void OnLapCompleted(TWobbix& character) { static_cast<void>(character); }
    virtual void OnFlagCaptured(TWobbix& character) { static_cast<void>(character); }

    // ---- Level state ----

    // Not 0: player input and Magic Gate takes are blocked.
    virtual int32_t InputBlock() const { return 0; }
    virtual bool QuestLevel() const { return false; }
    // The quests: whether the boost of that index may be carried now (true without quests); a boost was
    // taken; the light-up-stars quest.
    virtual bool IsCarryAllowed(int32_t boostIndex) const {
        static_cast<void>(boostIndex);
        return true;
    }
    virtual void OnBoostTaken(int32_t boostIndex) { static_cast<void>(boostIndex); }
    // The object of the level's boost of that index was moved away from its place (it follows its carrier,
    // or a star was put into a slot).
    virtual void OnBoostMoved(int32_t boostIndex) { static_cast<void>(boostIndex); }
    virtual bool HasActiveStarQuest() const { return false; }
    virtual void CompleteStarQuest() {}
    // The level's exit is open.
    virtual bool CanExit() const { return false; }
    // Within 20 units of the sky's target point (main-layer coordinates).
    virtual bool IsNearSkyTarget(TMyPoint point) const {
        static_cast<void>(point);
        return false;
    }
    // The sky's target point mapped to the main layer; false without a sky target.
    virtual bool SkyTarget(TMyPoint& point) const {
        static_cast<void>(point);
        return false;
    }
    // The first level sound with the id; nullptr for id 0 or none.
    virtual TLevelSound* FindLevelSound(int32_t id) {
        static_cast<void>(id);
        return nullptr;
    }
    // The level's first fixed light (the ambient light boosts tint); nullptr for none.
    virtual TLight* FirstFixedLight() { return nullptr; }
    // The rain's particle count fades to count over steps.
    virtual void FadeRain(int32_t count, int32_t steps) {
        static_cast<void>(count);
        static_cast<void>(steps);
    }

    // ---- Messages, texts and voices ----

    // Message slot 0 or 1 at the screen centre.
    virtual void ShowMessageSlot(int32_t slot) { static_cast<void>(slot); }
    // A floating text at a point, or following a character when follow is set, for duration steps.
    virtual void AddScoreHint(const std::string& text, TMyPoint point, const TWobbix* follow, int32_t duration) {
        static_cast<void>(text);
        static_cast<void>(point);
        static_cast<void>(follow);
        static_cast<void>(duration);
    }
    // A text over one character, or over every character with nullptr, for duration steps.
    virtual void MessageCharacters(const std::u16string& text, TWobbix* character, int32_t duration) {
        static_cast<void>(text);
        static_cast<void>(character);
        static_cast<void>(duration);
    }
    // The texts of the flag lines over a character; empty without a language file.
    virtual std::u16string FlagText(TFlagText which) const {
        static_cast<void>(which);
        return {};
    }
    // Entry n of the boost texts of the language file; empty without one.
    virtual std::u16string BoostText(int32_t entry) const {
        static_cast<void>(entry);
        return {};
    }
    // The announcer: a queued narration line, or a voice at once.
    virtual void QueueNarration(const std::string& file) { static_cast<void>(file); }
    virtual void PlayVoice(const std::string& file) { static_cast<void>(file); }
    // The character says a voice file (forced: over what it says now).
    virtual void SayVoice(TWobbix& character, const std::string& file) {
        static_cast<void>(character);
        static_cast<void>(file);
    }

    // ---- Sounds ----

    // A sound at a point (when a listener is in range), with the level sound's parameters when one is given.
    virtual void PlaySoundAt(const std::string& file, TMyPoint point, float pitch, TLevelSound* params) {
        static_cast<void>(file);
        static_cast<void>(point);
        static_cast<void>(pitch);
        static_cast<void>(params);
    }
    // A sound that starts at the character and follows it.
    virtual void PlaySoundFollowing(const std::string& file, TWobbix& character, float pitch, TLevelSound* params) {
        static_cast<void>(file);
        static_cast<void>(character);
        static_cast<void>(pitch);
        static_cast<void>(params);
    }
    // A sound at the listener.
    virtual void PlaySoundAtListener(const std::string& file) { static_cast<void>(file); }
    // The file kind of a figure (0 rubber, 1 wind, 2 water), for the Morpher's sound.
    virtual int32_t FigureFileKind(int32_t figure) const {
        static_cast<void>(figure);
        return 0;
    }

    // ---- Transitions, restart and time scale ----

    // kind 1 moves the character to the target point within the level; other kinds leave the level (for the
    // target name, or the level of the other slot) after delay steps.
    virtual void StartTransition(int32_t kind, TMyPoint target, int32_t targetId, const std::string& targetName,
                                 int32_t delay, TWobbix* character) {
        static_cast<void>(kind);
        static_cast<void>(target);
        static_cast<void>(targetId);
        static_cast<void>(targetName);
        static_cast<void>(delay);
        static_cast<void>(character);
    }
    // 0: a magic gate was used.
    virtual void WarnRestart(int32_t reason) { static_cast<void>(reason); }
    // The level's first character records the step a gate was used at.
    virtual void RecordGateStep() {}
    // The level's time scale moves to value (relative: added) over ramp steps, holds, and returns to 1.
    virtual void ChangeZoom(bool relative, int32_t rampSteps, int32_t holdSteps, float value) {
        static_cast<void>(relative);
        static_cast<void>(rampSteps);
        static_cast<void>(holdSteps);
        static_cast<void>(value);
    }
    // The time-scale change for the peers of a network match.
    virtual void SendTimeScaleEvent(int32_t key, float factor, int32_t rampSteps, int32_t holdSteps,
                                    int32_t rampDownSteps) {
        static_cast<void>(key);
        static_cast<void>(factor);
        static_cast<void>(rampSteps);
        static_cast<void>(holdSteps);
        static_cast<void>(rampDownSteps);
    }

    // ---- The roster ----

    // The level's characters in roster order.
    virtual int32_t CharacterCount() const { return 0; }
    virtual TWobbix* Character(int32_t index) {
        static_cast<void>(index);
        return nullptr;
    }
    virtual void TweenGravityAll(bool relative, int32_t steps, float value) {
        static_cast<void>(relative);
        static_cast<void>(steps);
        static_cast<void>(value);
    }
    virtual void TweenViewAngleAll(bool relative, int32_t steps, float value) {
        static_cast<void>(relative);
        static_cast<void>(steps);
        static_cast<void>(value);
    }
    // Every participant changes place with another.
    virtual void ExchangePositions() {}
    // The character travels toward a point over steps (a magic gate).
    virtual void TravelToward(TWobbix& character, TMyPoint point, int32_t steps) {
        static_cast<void>(character);
        static_cast<void>(point);
        static_cast<void>(steps);
    }

    // ---- Objects ----

    // Before a boost of the level list is deleted: every reference to it goes.
    virtual void ForgetObject(TBoost& boost) { static_cast<void>(boost); }
    virtual void DeleteSplineObj(TSplineObj& object) { static_cast<void>(object); }
    virtual void DeleteParticleSystem(TParticleSystem& system) { static_cast<void>(system); }

    // ---- This screen only (never part of the step's results) ----

    // The viewport's size in pixels.
    virtual void ViewportSize(int32_t& width, int32_t& height) const {
        width = 0;
        height = 0;
    }
    // Where the character is on this screen.
    virtual TMyPoint ScreenPosition(const TWobbix& character) const {
        static_cast<void>(character);
        return {0.0f, 0.0f};
    }
};

// The boost kinds.
constexpr int32_t BoostKindNone = 0;
constexpr int32_t BoostKindMorpher = 1;
constexpr int32_t BoostKindMagicPower = 2;
constexpr int32_t BoostKindScaler = 3;
constexpr int32_t BoostKindLight = 4;
constexpr int32_t BoostKindCamera = 5;
constexpr int32_t BoostKindRegenerator = 6;
constexpr int32_t BoostKindGraviter = 7;
constexpr int32_t BoostKindDiver = 8;
constexpr int32_t BoostKindAcidCoat = 9;
constexpr int32_t BoostKindTurbo = 10;
constexpr int32_t BoostKindMagnetizer = 11;
constexpr int32_t BoostKindBuck = 12;
constexpr int32_t BoostKindStar = 13;
constexpr int32_t BoostKindDiamond = 14;
constexpr int32_t BoostKindStopper = 15;
constexpr int32_t BoostKindSkidStick = 16;
constexpr int32_t BoostKindRainWind = 17;
constexpr int32_t BoostKindTeleport = 18;
constexpr int32_t BoostKindMagicGate = 19;
constexpr int32_t BoostKindSecret = 21;
constexpr int32_t BoostKindInvisible = 22;
constexpr int32_t BoostKindHiccup = 23;
constexpr int32_t BoostKindTrigger = 25;
constexpr int32_t BoostKindSpeeder = 26;
// Flag teams 0 .. 8 have cached flags and bases; -1 is no team.
constexpr int32_t BoostFlagTeams = 9;
// The record stores the game-mode enables in this order of modes.
constexpr std::array<int32_t, 4> BoostStoredModeOrder{1, 0, 2, 3};
constexpr int32_t BoostNoTeam = -1;
constexpr int32_t BoostKindCount = 27;
constexpr int32_t BoostKindBlockSize = 68;
// The names of the kinds, by kind.
extern const std::array<const char*, BoostKindCount> BoostKindNames;
// The take sound of each kind when neither the boost nor the level names one; empty for kinds without.
extern const std::array<const char*, BoostKindCount> BoostDefaultTakeSounds;
// A take sound of this name asks for the level's or the kind's sound; one of the other name is silence.
constexpr const char* BoostTakeSoundDefault = "default";
constexpr const char* BoostTakeSoundNone = " no sample";

// Everything a boost record sets (and the timers a reset sets back), kept apart so that a record is read
// into a copy and taken over only when it was read whole.
struct TBoostData {
    std::string Name = "select type...";
    uint8_t BoostKind = 0;
    int32_t Points = 50;
    // Steps before a taken boost shows again; 0 or less: never.
    int32_t RespawnDelay = 2200;
    int32_t Duration = 2000;
    // Steps it stays visible before hiding by itself; 0: unlimited.
    int32_t Lifetime = 0;
    // 0 or less: unlimited.
    int32_t MaxAppearances = 0;
    int32_t AppearancesLeft = 0;
    bool StartsHidden = false;
    bool Visible = true;
    bool Disabled = false;
    // Steps counted while hidden; -1: none.
    int32_t RespawnCounter = 0;
    // Steps left of a running effect; -1: unlimited.
    int32_t Remaining = 0;
    int32_t VisibleCounter = 0;
    // 0..4: how the object behaves and how touching is tested.
    int32_t ObjectMode = 0;
    int32_t PickupBlock = 0;
    bool Carried = false;
    uint32_t CarriedLightColour = 0;
    bool AutoTake = false;
    bool Stealable = false;
    bool LayerFlag = false;
    int32_t LayerKey = 0;
    int32_t BonusPoints = 0;
    int32_t BonusPeriod = 0;
    int32_t BonusCounter = 0;
    int32_t QuestTakes = 0;
    int32_t QuestTakesLeft = 0;
    uint32_t AmbientColour = 0;
    float AmbientFactor = 0.0f;
    // Kind of carried item that must be held to take it; 0: none.
    int32_t KeyKind = 0;
    int32_t MinimumScore = 0;
    // Whether the boost is used in each game mode, by mode number.
    std::array<bool, 4> ModeEnables{true, true, true, true};
    // The sound played when taken; empty: the kind's default.
    std::string OwnTakeSound;
    std::string AmbientSound;
    // The voice file the taker says when taking it; its face animation is preloaded with the level.
    std::string SoundFile;
    bool LaughOnTake = false;
    // Level sounds that gate and shape the ambient and the take sound; 0: none.
    int32_t AmbientSoundId = 0;
    int32_t TakeSoundId = 0;
    int32_t Age = 0;
    bool JustDropped = false;
    // Byte 0 is the kind copy, then the kind's parameters.
    std::array<uint8_t, BoostKindBlockSize> KindBlock{};
    std::string TargetName;
    int32_t PickupWait = 0;
    // Indexes into the level's boost list of the boosts this one switches or targets.
    std::vector<int32_t> LinkedBoosts;
    // Kept from the kind block for the level's use: the figure a figure boost gives (kind 1) and the figure
    // of a checkpoint's last taker, a checkpoint's order number, a flag's team.
    int32_t FigureId = 0;
    int32_t CheckpointOrder = 0;
    int32_t Team = 0;
};

class TBoost final : public TSplineObjBoost, public TLevelSoundBoost, public TLightBoost, public TBoostData {
public:
    // Visible, 50 points, respawn delay 2200, duration 2000, every game mode enabled.
    explicit TBoost(TBoosts* owner);
    ~TBoost();
    TBoost(const TBoost&) = delete;
    TBoost& operator=(const TBoost&) = delete;

    // One boost record. Object indexes i with first <= i < first + count link the boost to objects[i -
    // first] (when it lies inside the list); a light record in it becomes a new light of lights (read and
    // dropped without lights). False when the record is cut or a count does not fit the data left; the boost
    // is then left as it was and nothing is created or linked.
    bool LoadFromStream(TMassFileStream& stream, std::span<const std::unique_ptr<TSplineObj>> objects, int32_t first,
                        int32_t count, TLights* lights);

    // An Int32 or Single parameter of the kind block at a byte offset (0 outside the block).
    int32_t BlockInt(int32_t offset) const;
    float BlockSingle(int32_t offset) const;
    bool BlockBool(int32_t offset) const;
    // Refreshes FigureId, CheckpointOrder and Team from the kind block.
    void UpdateFromBlock();
    uint32_t BlockColour(int32_t offset) const;
    uint8_t BlockByte(int32_t offset) const;
    void SetBlockInt(int32_t offset, int32_t value);
    void SetBlockBool(int32_t offset, bool value);

    // ---- The kind block, by kind ----

    // 1 Morpher.
    int32_t MorphFigureId() const { return BlockInt(4); }
    // 3 Scaler.
    float ScaleFactor() const { return BlockSingle(4); }
    // 4 Wobbix Light.
    uint32_t LightColour() const { return BlockColour(1); }
    float LightBlend() const { return BlockSingle(8); }
    // 5 Camera.
    bool CameraPull() const { return BlockBool(1); }
    bool CameraShift() const { return BlockBool(2); }
    bool CameraZoom() const { return BlockBool(3); }
    float PullInnerRadius() const { return BlockSingle(4); }
    float PullOuterRadius() const { return BlockSingle(8); }
    float ShiftInnerRadius() const { return BlockSingle(12); }
    float ShiftOuterRadius() const { return BlockSingle(16); }
    float ZoomInnerRadius() const { return BlockSingle(20); }
    float ZoomOuterRadius() const { return BlockSingle(24); }
    float ShiftX() const { return BlockSingle(28); }
    float ShiftY() const { return BlockSingle(32); }
    float ZoomValue() const { return BlockSingle(36); }
    bool ClampTop() const { return BlockBool(40); }
    bool ClampBottom() const { return BlockBool(41); }
    bool ClampLeft() const { return BlockBool(42); }
    bool ClampRight() const { return BlockBool(43); }
    // 6 Regenerator.
    bool FullRegeneration() const { return BlockBool(1); }
    // 7 Graviter.
    float GraviterValue() const { return BlockSingle(4); }
    int32_t GraviterSteps() const { return BlockInt(8); }
    bool GraviterRelative() const { return BlockBool(12); }
    bool GraviterView() const { return BlockBool(13); }
    bool GraviterGravity() const { return BlockBool(14); }
    // 10 Turbo.
    float TurboFactor() const { return BlockSingle(4); }
    bool TurboRelative() const { return BlockBool(8); }
    int32_t TurboSteps() const { return BlockInt(12); }
    // 13 Light-up Star (a star or a slot).
    bool StarLitAtStart() const { return BlockBool(1); }
    bool StarLit() const { return BlockBool(2); }
    void SetStarLit(bool lit) { SetBlockBool(2, lit); }
    bool StarLitByGroup() const { return BlockBool(3); }
    uint32_t StarLitColour() const { return BlockColour(4); }
    uint32_t StarUnlitColour() const { return BlockColour(8); }
    bool StarLitNearSky() const { return BlockBool(12); }
    bool StarIsSlot() const { return BlockBool(14); }
    uint8_t StarColourGroup() const { return BlockByte(15); }
    uint8_t StarGroup() const { return BlockByte(16); }
    // 15 Stopper.
    int32_t StopperSlowSteps() const { return BlockInt(4); }
    int32_t StopperHoldSteps() const { return BlockInt(8); }
    float StopperLaunchX() const { return BlockSingle(16); }
    float StopperLaunchY() const { return BlockSingle(20); }
    bool StopperLaunch() const { return BlockBool(24); }
    // 16 Skid & Stick.
    bool SkidOn() const { return BlockBool(1); }
    bool StickOn() const { return BlockBool(2); }
    float SkidValue() const { return BlockSingle(4); }
    float StickValue() const { return BlockSingle(8); }
    // 17 Rain & Wind.
    int32_t RainTarget() const { return BlockInt(4); }
    int32_t RainFadeSteps() const { return BlockInt(8); }
    // 18 Teleport.
    TMyPoint TeleportTarget() const { return {BlockSingle(4), BlockSingle(8)}; }
    bool TeleportStays() const { return BlockBool(12); }
    bool TeleportsOthers() const override { return BlockBool(13); }
    // 19 Magic Gate; the transition kind is also the packed colour of the open light.
    bool GateOpen() const { return BlockBool(1); }
    void SetGateOpen(bool open) { SetBlockBool(1, open); }
    int32_t GateTransition() const { return BlockInt(4); }
    uint32_t GateOpenColour() const { return static_cast<uint32_t>(BlockInt(4)); }
    bool GateTravel() const { return BlockBool(8); }
    int32_t GateTargetId() const { return BlockInt(12); }
    // 20 Flag.
    int32_t FlagTeamNumber() const { return BlockInt(4); }
    // 23 Hiccup.
    bool HiccupHold() const { return BlockBool(1); }
    // 24 CheckPoint.
    int32_t LastTakeStep() const { return BlockInt(4); }
    int32_t LastTakeFigure() const { return BlockInt(8); }
    int32_t CheckpointOrderNumber() const { return BlockInt(20); }
    // 25 Trigger.
    bool TriggerResetState() const { return BlockBool(1); }
    bool TriggerState() const { return BlockBool(2); }
    // 26 Speeder.
    float SpeederFactor() const { return BlockSingle(4); }
    int32_t SpeederRamp() const { return BlockInt(8); }
    bool SpeederRelative() const { return BlockBool(12); }
    int32_t SpeederRampDown() const { return BlockInt(20); }

    // ---- Life ----

    // The level restart: timers, kind states, the game mode's enable; then it shows or hides at once.
    void Reset();
    // The per-step timers (respawn, lifetime, stars, gates, teleports of others; for copies the pickup wait,
    // the bonus, the HUD slide and the remaining time).
    void Tick(int32_t steps);
    // Shows the boost (initial: the reset's appearance), at a point when one is given.
    void Appear(bool initial, const TMyPoint* point = nullptr);
    void Disappear(bool instant);
    // Kind 13: lit, with its light fading to the lit colour.
    void LightUp();
    // Kind 19: open, with its light fading to the open colour.
    void Open();
    void PlayAmbientSound();
    // A new copy in a character's list takes over what its effect needs from the level boost.
    void CopyFrom(const TBoost& source);
    // Removes the other boost's index from the links when present, else appends it.
    void ToggleLink(const TBoost& other);
    // The objective of the touch-last mode.
    bool IsObjective() const;
    // The team of a flag with the match's team offset; -1 for none.
    int32_t FlagTeamOf() const;
    // The centre of a boost's object; (0, 0) without one.
    static TMyPoint GetBoostPosition(const TBoost* boost);
    // Emitters of the object flagged for a light-up (flagged) or linked to the boost (linked) burst.
    void RestartEmitters(bool flagged, bool linked);
    // For a copy: the emitters its take created on the source's object go.
    void ReleaseObjectEmitters();
    void AttachEmitter(TParticleSystem* emitter);
    void ReleaseEmitter();
    bool StarGroupComplete() const;
    // Moves the object (for a while: it goes back to its own place when the boost appears without a point)
    // so that its centre lies on the point, turned to the angle (radians) when turn is set.
    void PlaceObject(TMyPoint centre, float angle, bool turn);
    // Taking it (boost_take.cpp).
    void Take(TWobbix& character);
    // The level and match services of the owning list (a default that does nothing without one).
    TBoostWorld& Host() const;
    // The list belongs to a character.
    bool IsCopy() const;

    // The boost's own take sound: the one its record names, else the own default of an Acid Coat, a
    // Magnetizer, a Buck, a Stopper or a Hiccup, else BoostTakeSoundDefault.
    std::string GetOwnTakeSound() const;
    // The take sound that plays: the own one, else the level's take sound of the kind, else the kind's
    // default, which for a Morpher depends on the material of the figure it gives (figureFileKind answers it
    // for a figure number: 1 wind, 2 water, anything else rubber). Empty: the take is silent.
    std::string ResolveTakeSound(const std::function<int32_t(int32_t figure)>& figureFileKind) const;

    // Links both ways, when the boost has no object and the object shows no boost.
    void LinkObject(TSplineObj* object);
    // Clears both links.
    void DetachObject();
    // Clears the object, light and emitter references without telling them (before the level frees them).
    void ForgetLinks();
    // The index in the owning list, -1 when none.
    int32_t IndexInOwner() const;

    // TSplineObjBoost
    int32_t Kind() const override { return BoostKind; }
    int32_t OrderNumber() const override { return CheckpointOrder; }
    int32_t FlagTeam() const override { return FlagTeamOf(); }
    bool CarriesFlag() const override { return Carried; }
    TLight* Light() const override { return AttachedLight; }
    // What a wind linked to the object asks: a Magic Gate's open state (IsShown below answers the rest).
    bool IsGateOpen() const override { return GateOpen(); }

    // TLevelSoundBoost
    // Shown, and for a Magic Gate open.
    bool SoundActive() const override { return Visible && (BoostKind != BoostKindMagicGate || GateOpen()); }
    bool ObjectOrigin(TMyPoint& origin) const override;

    // TLightBoost: the light that follows the boost. AttachLight drops the previous light.
    bool HasObject() const override { return Object != nullptr; }
    bool ObjectShown() const override;
    TMyPoint ObjectOrigin() const override;
    bool IsShown() const override { return Visible; }
    void AttachLight(TLight* light) override;
    void DetachLight(TLight* light) override;

    TBoosts* Owner = nullptr;
    // Not owned.
    TWobbix* Taker = nullptr;
    // The star or slot it is paired with.
    TBoost* Partner = nullptr;
    // A copy's level boost.
    TBoost* Source = nullptr;
    // A copy's item symbol on the HUD (this screen only).
    TMyPoint HudTarget{0.0f, 0.0f};
    TMyPoint HudPosition{0.0f, 0.0f};
    int32_t HudStepsLeft = 0;
    int32_t HudSteps = 0;
    // The object has been moved from its own place (a star in a slot, a carried flag).
    bool ObjectMoved = false;
    TSplineObj* Object = nullptr;
    TLight* AttachedLight = nullptr;
    TParticleSystem* Emitter = nullptr;
};

// A packed colour (as the stream reads it) as the lights take it.
TColor4f PackedColour4f(uint32_t colour);

// Bit 27 of the boost section's header announces the sound table; bits 0..26 hold the count.
constexpr uint32_t BoostSoundTableFlag = 1u << 27;
constexpr uint32_t BoostCountMask = BoostSoundTableFlag - 1u;

class TBoosts {
public:
    TBoosts();
    ~TBoosts();
    TBoosts(const TBoosts&) = delete;
    TBoosts& operator=(const TBoosts&) = delete;

    // The boost section: the boosts it holds are appended, their object indexes name objects 0..highestIndex
    // of the list (others link nothing), and the level take sounds come from its sound table. False when a
    // record is cut or a count does not fit; the boosts read whole before it are kept.
    bool LoadFromStream(TMassFileStream& stream, std::span<const std::unique_ptr<TSplineObj>> objects,
                        int32_t highestIndex, TLights* lights);

    // Appends a new boost, selects and returns it.
    TBoost* Add();
    // Clamped into the list.
    void Select(int32_t index);
    // See boost_take.cpp.
    void Remove(TBoost* boost, bool deleteObject, bool deleteEmitters);
    void ResetAll();
    void TickAll(int32_t steps);
    void ExpireEffects();
    // The level and match services (a default that does nothing without any).
    TBoostWorld& Host() const;
    bool OwnedByLevel() const { return Character == nullptr; }

    // ---- Queries ----

    TBoost* GetCarriedItem(int32_t n) const;
    int32_t CarriedCount() const;
    TBoost* FindKind(int32_t kind) const;
    int32_t CountKind(int32_t kind) const;
    TBoost* FindBySource(const TBoost* source) const;
    float MaxSkid() const;
    float MaxStick() const;
    TBoost* FindObjective();
    int32_t CheckpointCount();
    TBoost* FindCheckpoint(int32_t order);
    // The carriable flag and the base of a team 0 .. 8; nullptr for none or another team number.
    TBoost* FindFlag(int32_t team);
    TBoost* FindFlagBase(int32_t team);
    TBoost* FindLastTakenCheckpoint() const;
    int32_t CollectVisibleOfKind(int32_t kind, TBoost** out, int32_t capacity) const;
    // The kind-5 boosts, rebuilt with every change of the list.
    const std::vector<TBoost*>& CameraBoosts() const { return CameraBoosts_; }
    void SetLinkedVisible(const std::vector<int32_t>& indexes, bool state);
    void LightStarsNear(const TBoost& boost, float distance);
    bool StarGroupComplete(const TBoost& boost) const;
    // The HUD slot of a copy on this screen; only the symbol's display position uses it.
    TMyPoint HudSlot(const TBoost& copy) const;
    // The pickup test of one character against the level's list.
    void CheckPickups(TWobbix& character);
    // The take's common part and the kind's effect; the new copy or nullptr.
    TBoost* ApplyBoost(TBoost& boost, TWobbix& character, bool score, const TMyPoint* point = nullptr);
    void DropCarriedItem(TWobbix& character) { static_cast<void>(character); }
    // Clears the caches and rebuilds the camera boosts (after every change of the list).
    void Changed();
    // Before a character is freed: no boost names it as its taker.
    void ForgetCharacter(const TWobbix* character);
    int32_t IndexOf(const TBoost* boost) const;
    // nullptr outside the list.
    TBoost* Item(int32_t index) const;
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    // The boost whose spline-object face is this one, nullptr when none.
    TBoost* FindByFace(const TSplineObjBoost* face) const;
    void ForgetLinks();
    // Before boost index is deleted: every other boost's links above it go down by one and links to it go.
    void OnBoostDeleted(int32_t index);
    // Removes every entry, last to first.
    void RemoveAll();

    std::vector<std::unique_ptr<TBoost>> Items;
    TBoost* Selected = nullptr;
    // The level and match services of a level's list; nullptr for none.
    TBoostWorld* World = nullptr;
    // The character that owns the list; nullptr for a level's list.
    TWobbix* Character = nullptr;
    // Take sound per kind read from the level file; empty: not set.
    std::array<std::string, BoostKindCount> LevelTakeSounds;

private:
    int32_t CheckpointCount_ = -1;
    std::array<int32_t, 101> CheckpointCache_{};
    std::array<int32_t, BoostFlagTeams> FlagCache_{};
    std::array<int32_t, BoostFlagTeams> FlagBaseCache_{};
    int32_t ObjectiveIndex_ = -1;
    std::vector<TBoost*> CameraBoosts_;
};

} // namespace wx
