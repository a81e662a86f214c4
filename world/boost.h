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

class TBoosts;
class TParticleSystem;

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
    // Take sound per kind read from the level file; empty: not set.
    std::array<std::string, BoostKindCount> LevelTakeSounds;
};

} // namespace wx
