#pragma once
// Quests: small tasks that a character of the level gives to the player.
//
// This is the part of the quests that the level relies on: the list, each quest's record as the level file
// stores it (name, giver, kind and target block, start rules, prerequisites, reward, arrow switches), the
// boosts shown or hidden when it is done, and its speeches with the objects and characters they refer to.
// Boost and particle-system targets are indexes into the level's lists, which the level repairs when an
// entry goes. Testing and completing quests live with the quest rules.

#include "core/my_geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wx {

class TBoost;
class TBoosts;
class TMassFileStream;
class TSplineObj;
class TWobbix;

enum class TQuestKind : uint8_t {
    ReachArea = 0,
    TakeBoost = 1,
    LightStars = 2,
    DeliverBoost = 3,
    ParticlesInZone = 4,
    Plain = 5,
};

// The stored size of a quest's kind and target.
constexpr int32_t QuestTargetBlockSize = 24;
// Markers inside a quest record.
constexpr uint8_t QuestSpeechMarker = 0x9B;
constexpr int16_t QuestBoostListMarker = 10101;

// One speech of a quest.
struct TQuestSpeech {
    TQuestSpeech() = default;
    TQuestSpeech(std::string animationFile, TSplineObj* object, TWobbix* character)
        : AnimationFile(std::move(animationFile)), Object(object), Character(character) {}

    // The face animation file the speech plays; preloaded with the level.
    std::string AnimationFile;
    // Not owned. Setting one target clears the other.
    TSplineObj* Object = nullptr;
    TWobbix* Character = nullptr;
    // The quest to start when the speech finishes; empty for none.
    std::string QuestToStart;
    bool PlayOnQuestStart = false;
    bool PlayOnQuestDone = false;
    // Kept as read; no effect.
    uint8_t Reserved = 0;
    bool PlayAfterPrevious = false;
};

class TQuest {
public:
    // Back to idle, as at every restart of the level.
    void Reset();
    // The 24-byte target block as the level file stores it: the bytes read with it, overlaid with the
    // fields the kind uses (so that a repaired boost index is stored as it now is).
    std::array<uint8_t, QuestTargetBlockSize> TargetBlock() const;
    // Takes kind and targets from a stored target block; the block is kept for the bytes no kind uses.
    void SetTargetBlock(const std::array<uint8_t, QuestTargetBlockSize>& block);

    std::string Name;
    bool Started = false;
    bool Done = false;
    // Steps counted while running.
    int32_t Time = 0;
    // The n-th character placed by the level file; 0 is the player's own character.
    int32_t GiverIndex = 0;
    // The completion test runs also while the quest is idle or done.
    bool CheckAlways = false;
    // Length of the first arrow at the previous step.
    float LastDistance = 0.0f;
    bool ArrowAlwaysVisible = false;
    bool NoArrow = false;
    // Not needed for the level exit.
    bool Optional = false;
    bool AutoStart = false;
    bool StartOnTouch = false;
    bool StartAfterPrerequisites = false;
    // Names of the quests this one waits for.
    std::vector<std::string> Prerequisites;
    bool ProtectGiver = false;
    bool RearmShown = false;
    int32_t Reward = 0;

    TQuestKind Kind = TQuestKind::ReachArea;
    // Reach area: the rectangle the giver has to reach.
    TMyRect Area{0.0f, 0.0f, 100.0f, 100.0f};
    // Take boost and deliver boost: an index in the level's boost list, -1 none.
    int32_t TargetBoost = -1;
    // Deliver boost: where the boost has to be brought.
    TMyRect TargetRect{0.0f, 0.0f, 0.0f, 0.0f};
    // The stored target block as last read; the bytes of it that the kind does not use are kept from here.
    std::array<uint8_t, QuestTargetBlockSize> StoredTarget{};

    // Reach area: consecutive steps the giver has stood in the area.
    int32_t AreaTime = 0;
    // Particles in zone: an index in the level's particle-system list, -1 none.
    int32_t ParticleIndex = -1;
    // Not owned.
    std::vector<TBoost*> ShowOnDone;
    std::vector<TBoost*> HideOnDone;
    std::vector<TQuestSpeech> Speeches;
};

// What the speeches of the quest records may point at, by index; a missing list resolves nothing.
struct TQuestLinkTargets {
    const std::vector<std::unique_ptr<TSplineObj>>* SplineObjs = nullptr;
    const std::vector<TWobbix*>* Characters = nullptr;
};

class TQuests {
public:
    // boosts is the level's boost list, through which boost indexes are resolved; may be nullptr.
    explicit TQuests(TBoosts* boosts);
    TQuests(const TQuests&) = delete;
    TQuests& operator=(const TQuests&) = delete;

    TQuest* Add();
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }

    // The quests section of the level file (after its marker): every quest is deleted first, then the
    // records are read. Boost indexes resolve through Boosts, speech targets through targets. False on
    // damaged or cut data; the list is then empty.
    bool LoadFromStream(TMassFileStream& stream, const TQuestLinkTargets& targets = {});
    // Every quest back to idle; run at every restart.
    void ResetAll();

    // Boost index is about to be deleted: it leaves every ShowOnDone and HideOnDone, and the targets of
    // take-boost and deliver-boost quests follow the removal (the index itself becomes -1).
    void OnBoostDeleted(int32_t index);
    // A particle system index is deleted: ParticleIndex equal to it becomes -1, greater ones go down by one.
    void OnParticleSystemDeleted(int32_t index);
    // The object is being deleted: no speech may refer to it.
    void DetachObject(const TSplineObj* object);
    // Before the level frees its objects: the boost lists and the speeches' objects and characters go.
    void ClearLinks();

    TBoosts* Boosts = nullptr;
    std::vector<std::unique_ptr<TQuest>> Items;
    TQuest* Selected = nullptr;
    int32_t SelectedIndex = 0;

private:
    bool LoadQuest(TMassFileStream& stream, TQuest& quest, const TQuestLinkTargets& targets) const;
    bool LoadBoostList(TMassFileStream& stream, std::vector<TBoost*>& list) const;
};

} // namespace wx
