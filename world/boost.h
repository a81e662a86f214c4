#pragma once
// Boosts: the pickups, power-ups, checkpoints, flags, stars and gates placed in a level, each drawn by a
// spline object.
//
// This is the part of a boost that its level relies on: the kind, the spline object that shows it, the
// figure of a figure boost, the sound, the indexes of other boosts it links to, and the lists that hold
// them. What a boost does when taken lives with the pickup rules.

#include "media/level_sounds.h"
#include "world/spline_obj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {

class TBoosts;
class TParticleSystem;

// The boost kinds the level itself looks at.
constexpr uint8_t BoostKindMorpher = 1;

class TBoost final : public TSplineObjBoost, public TLevelSoundBoost {
public:
    explicit TBoost(TBoosts* owner);
    ~TBoost();
    TBoost(const TBoost&) = delete;
    TBoost& operator=(const TBoost&) = delete;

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

    TBoosts* Owner = nullptr;
    uint8_t BoostKind = 0;
    bool Visible = true;
    // The figure a figure boost gives (kind 1), and the figure of a checkpoint.
    int32_t FigureId = 0;
    int32_t CheckpointOrder = 0;
    int32_t Team = 0;
    bool Carried = false;
    // The sound file the boost plays when taken; its face animation is preloaded with the level.
    std::string SoundFile;
    // Indexes into the level's boost list of the boosts this one switches or targets.
    std::vector<int32_t> LinkedBoosts;
    // Not owned.
    TSplineObj* Object = nullptr;
    TLight* AttachedLight = nullptr;
    TParticleSystem* Emitter = nullptr;
};

class TBoosts {
public:
    TBoosts() = default;
    ~TBoosts();
    TBoosts(const TBoosts&) = delete;
    TBoosts& operator=(const TBoosts&) = delete;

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
};

} // namespace wx
