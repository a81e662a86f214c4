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
    // The rule flag: a character that finished the race keeps racing.
    virtual bool KeepRacingAfterFinish() const { return false; }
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
    virtual void PlaySoundAt(const std::string& file, TMyPoint point, float pitch, const TLevelSound* params) {
        static_cast<void>(file);
        static_cast<void>(point);
        static_cast<void>(pitch);
        static_cast<void>(params);
    }
    // A sound that starts at the character and follows it.
    virtual void PlaySoundFollowing(const std::string& file, TWobbix& character, float pitch,
                                    const TLevelSound* params) {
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

    // kind 1 moves within the level; other kinds leave it (to the target id or name) after delay steps.
    virtual void StartTransition(int32_t kind, TMyPoint target, int32_t targetId, const std::string& targetName,
                                 int32_t delay) {
        static_cast<void>(kind);
        static_cast<void>(target);
        static_cast<void>(targetId);
        static_cast<void>(targetName);
        static_cast<void>(delay);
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

// The boost kinds the level itself looks at.
constexpr uint8_t BoostKindMorpher = 1;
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
    int32_t FlagTeam() const override { return Team; }
    bool CarriesFlag() const override { return Carried; }
    TLight* Light() const override { return AttachedLight; }

    // TLevelSoundBoost
    bool SoundActive() const override { return Visible; }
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
    TSplineObj* Object = nullptr;
    TLight* AttachedLight = nullptr;
    TParticleSystem* Emitter = nullptr;
};

// Bit 27 of the boost section's header announces the sound table; bits 0..26 hold the count.
constexpr uint32_t BoostSoundTableFlag = 1u << 27;
constexpr uint32_t BoostCountMask = BoostSoundTableFlag - 1u;

class TBoosts {
public:
    TBoosts() = default;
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
};

} // namespace wx
