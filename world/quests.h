#pragma once
// Quests: small tasks that a character of the level gives to the player.
//
// This is the part of the quests that the level relies on: the list, each quest's record as the level file
// stores it (name, giver, kind and target block, start rules, prerequisites, reward, arrow switches), the
// boosts shown or hidden when it is done, and its speeches with the objects and characters they refer to.
// Boost and particle-system targets are indexes into the level's lists, which the level repairs when an
// entry goes. Testing and completing quests live with the quest rules.

#include "core/my_geometry.h"
#include "world/speech.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace wx {

class TBoost;
class TBoosts;
class TFrmAnimMan;
class TMassFileStream;
class TMySound;
class TParticleSystem;
class TQuests;
class TSplineAnimMan;
class TSplineObj;
class TWind;
class TWobbix;

enum class TQuestKind : uint8_t {
    ReachArea = 0,
    TakeBoost = 1,
    LightStars = 2,
    DeliverBoost = 3,
    ParticlesInZone = 4,
    Plain = 5,
};

// What the quests report as they happen (the simulator prints them).
enum class TQuestEventKind : uint8_t { Started, Completed, Speech };

// What the quests need of their level. The level implements it; every service has a neutral default, so that
// a list without a level, or a test, overrides only what it needs.
//
// Every answer the rules compute with comes from the level's state that every peer holds alike: the roster,
// the lists, the step. The sun point in particular is the sky's sun seen from a camera placed on the player
// character at the level's base view, never from the camera this machine draws with.
class TQuestHost {
public:
    TQuestHost() = default;
    TQuestHost(const TQuestHost&) = delete;
    TQuestHost& operator=(const TQuestHost&) = delete;
    virtual ~TQuestHost() = default;

    // The level's step number.
    virtual int32_t Step() const { return 0; }
    // The player character: the roster's first character; nullptr for none.
    virtual TWobbix* PlayerCharacter() const { return nullptr; }
    // The n-th character placed by the level file; nullptr outside.
    virtual TWobbix* LevelBody(int32_t n) const {
        static_cast<void>(n);
        return nullptr;
    }
    // A white floating score text at the point, staying there for duration steps.
    virtual void AddScoreHint(const std::string& text, TMyPoint point, int32_t duration) {
        static_cast<void>(text);
        static_cast<void>(point);
        static_cast<void>(duration);
    }
    // The level's own particle systems (the quests' particle indexes point into it), its winds, its spline
    // animations and its frame-animation manager.
    virtual std::span<TParticleSystem* const> ParticleSystems() const { return {}; }
    virtual std::span<const std::unique_ptr<TWind>> Winds() const { return {}; }
    virtual TSplineAnimMan* SplineAnims() { return nullptr; }
    virtual TFrmAnimMan* FrameAnims() { return nullptr; }
    // A quest's sparkle system: an unregistered drops system of the level's particle manager, and its
    // release when the quest goes. nullptr: no sparkles.
    virtual TParticleSystem* CreateSparkles() { return nullptr; }
    virtual void ReleaseSparkles(TParticleSystem* system) { static_cast<void>(system); }
    // The sky's sun point in main-layer coordinates, the same on every peer; false without a sky.
    virtual bool SunPoint(TMyPoint& point) const {
        static_cast<void>(point);
        return false;
    }
    // Within reach of the sun point.
    virtual bool IsNearSkyTarget(TMyPoint point) const {
        static_cast<void>(point);
        return false;
    }
    // The playing sound of an id; nullptr for none (no sound, no device, id 0).
    virtual TMySound* FindSound(int32_t id) {
        static_cast<void>(id);
        return nullptr;
    }
    // A quest started or was completed, a speech played (name: the quest's, or the speech's animation).
    // Reporting never changes the world.
    virtual void Report(TQuestEventKind kind, const std::string& name) {
        static_cast<void>(kind);
        static_cast<void>(name);
    }
};

// Where an arrow of the quests or of the match objective is drawn (TQuests::PlaceArrow).
struct TArrowPlacement {
    uint32_t Colour = 0xFFFFFFFFu;
    float Size = 0.0f;
    float Angle = 0.0f;
    TMyPoint Position{0.0f, 0.0f};
};

// The arrows of a quest: pairs of points, from the giver (or the player) to what it points at.
struct TArrowTargets {
    static constexpr int32_t Capacity = 16;
    struct TPair {
        TMyPoint From{0.0f, 0.0f};
        TMyPoint To{0.0f, 0.0f};
    };
    std::array<TPair, Capacity> Pairs{};
    int32_t Count = 0;
    bool Valid = false;
    void Add(TMyPoint from, TMyPoint to) {
        if (Count < Capacity) {
            Pairs[static_cast<size_t>(Count)] = {from, to};
            Count += 1;
        }
    }
};

// The stored size of a quest's kind and target.
constexpr int32_t QuestTargetBlockSize = 24;
// Markers inside a quest record.
constexpr uint8_t QuestSpeechMarker = 0x9B;
constexpr int16_t QuestBoostListMarker = 10101;

class TQuest {
public:
    explicit TQuest(TQuests* owner = nullptr);
    ~TQuest();
    TQuest(const TQuest&) = delete;
    TQuest& operator=(const TQuest&) = delete;

    // Back to idle, as at every restart of the level.
    void Reset();
    // Running from any state: its start speeches play, a reach-area giver follows the player, the sparkles
    // burst.
    void Start();
    // Done from any state; the reward is paid only the first time.
    void Complete();
    // The giver: the GiverIndex-th character the level file placed; nullptr for none.
    TWobbix* GiverCharacter() const;
    TArrowTargets ArrowTargets() const;
    // Sparkles along the first arrow, in the arrow's colour; from the step only.
    void SparkleBurst();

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
    TSpeechMan Speeches;
    // Drawn along the first arrow; held by the level's particle manager, nullptr without one.
    TParticleSystem* Sparkles = nullptr;
    TQuests* Owner = nullptr;
};

// What the speeches of the quest records may point at, by index; a missing list resolves nothing.
struct TQuestLinkTargets {
    const std::vector<std::unique_ptr<TSplineObj>>* SplineObjs = nullptr;
    const std::vector<TWobbix*>* Characters = nullptr;
};

class TQuests {
public:
    // boosts is the level's boost list, through which boost indexes are resolved; may be nullptr. host is
    // the level's services; nullptr answers as an empty level.
    explicit TQuests(TBoosts* boosts, TQuestHost* host = nullptr);
    TQuests(const TQuests&) = delete;
    TQuests& operator=(const TQuests&) = delete;

    // A quest that is added unnamed (the level file's records are read into one before their name is
    // known).
    TQuest* Add();
    // A new quest of that name, selected; nullptr for an empty or used name.
    TQuest* Add(const std::string& name);
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    // Exact comparison; -1 or nullptr when none has the name.
    int32_t IndexOf(const std::string& name) const;
    TQuest* Find(const std::string& name) const;
    bool Delete(const std::string& name);
    void DeleteAll();
    // Clamped into the list; nothing selected when it is empty.
    void Select(int32_t index);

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
    // Before the level frees its objects: the boost lists, the speeches' objects and characters and the
    // sparkle systems go.
    void ClearLinks();

    // ---- The play step ----

    // Every step: the running quests count the steps; a first arrow that comes within reach bursts.
    void Tick(int32_t steps);
    // On the second step after a full restart: the automatic quests start.
    void StartPending();
    // Every step but the first after a full restart: the per-step completion tests.
    void CheckCompletion();
    // What a completion does beyond the quest itself: emitters, winds, the quests waiting for it and the
    // spline animations of its name.
    void OnQuestCompleted(const TQuest& quest);
    // The names name existing quests that are all done, and completed is one of them.
    bool PrerequisitesMet(const std::vector<std::string>& names, const TQuest& completed) const;

    // ---- Events from the boosts, the characters and the speeches ----

    void OnBoostTaken(int32_t boostIndex);
    // The carried boost of that index moved.
    void CheckDelivery(int32_t boostIndex);
    bool IsCarryAllowed(int32_t boostIndex) const;
    // The player character stands with its first carried item where a running quest wants it.
    bool IsCarriedItemAtTarget() const;
    bool HasActiveStarQuest() const;
    void CompleteStarQuest();
    // The character of that number was touched (or died): the quests it gives on touch start.
    void OnGiverTouched(int32_t characterIndex);
    void StartByName(const std::string& name);
    // Every quest is optional, done, or takes a Magic Gate.
    bool AllRequiredDone() const;

    // ---- Arrows ----

    // Where an arrow from `from` to `to` stands at the level's step; false when it is not drawn (the quest
    // draws none, it has faded out, or it is near and noNear is set). quest may be nullptr (the match
    // objective's arrows).
    bool PlaceArrow(TMyPoint from, TMyPoint to, const TQuest* quest, bool noNear, TArrowPlacement& arrow) const;

    // The level's services; never nullptr (a neutral host without a level).
    TQuestHost& Host() const;

    TBoosts* Boosts = nullptr;
    TQuestHost* QuestHost = nullptr;
    std::vector<std::unique_ptr<TQuest>> Items;
    TQuest* Selected = nullptr;
    int32_t SelectedIndex = 0;

private:
    bool LoadQuest(TMassFileStream& stream, TQuest& quest, const TQuestLinkTargets& targets) const;
    bool LoadBoostList(TMassFileStream& stream, std::vector<TBoost*>& list) const;
    TQuest* NewQuest();
};

// The scale of the level's base view (a character's camera at zoom 1), by which the arrows grow.
constexpr float QuestArrowZoom = 1.8f;

} // namespace wx
