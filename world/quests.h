#pragma once
// Quests: small tasks that a character of the level gives to the player.
//
// This is the part of the quests that the level relies on: the list, each quest's name, kind and targets
// (indexes into the level's boost and particle-system lists, which the level repairs when an entry goes),
// the boosts shown or hidden when it is done, and its speeches with the objects and characters they refer
// to. Starting, testing and completing quests live with the quest rules.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {

class TBoost;
class TBoosts;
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

// One speech of a quest, as far as the level sees it.
struct TQuestSpeech {
    // The face animation file the speech plays; preloaded with the level.
    std::string AnimationFile;
    // Not owned.
    TSplineObj* Object = nullptr;
    TWobbix* Character = nullptr;
};

class TQuest {
public:
    std::string Name;
    bool Completed = false;
    TQuestKind Kind = TQuestKind::ReachArea;
    // Take boost and deliver boost: an index in the level's boost list, -1 none.
    int32_t TargetBoost = -1;
    // Particles in zone: an index in the level's particle-system list, -1 none.
    int32_t ParticleIndex = -1;
    // Not owned.
    std::vector<TBoost*> ShowOnDone;
    std::vector<TBoost*> HideOnDone;
    std::vector<TQuestSpeech> Speeches;
};

class TQuests {
public:
    // boosts is the level's boost list, through which boost indexes are resolved; may be nullptr.
    explicit TQuests(TBoosts* boosts);
    TQuests(const TQuests&) = delete;
    TQuests& operator=(const TQuests&) = delete;

    TQuest* Add();
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }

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
};

} // namespace wx
