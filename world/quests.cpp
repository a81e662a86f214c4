/*
 * Runs a level's quests: reads them from a stream, starts them, tests them, and on completion pays
 * the reward, switches boosts, emitters and winds and starts the quests that waited. TQuests owns
 * the quests and hands out the level through TQuestHost; a neutral host stands in without one.
 * Some kinds complete by polling in CheckCompletion, the others when an event such as a taken
 * boost is reported. Completion runs in a loop: a quest marks itself done, then calls back into
 * its list, which may start dependants. Boosts and particle systems are partly held by index, so
 * their deletion has to be reported here.
 */
#include "world/quests.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/mass_file_stream.h"
#include "core/trace.h"
#include "media/frm_anim.h"
#include "media/mesh.h"
#include "world/boost.h"
#include "world/particle_system.h"
#include "world/spline_anim.h"
#include "world/spline_obj.h"
#include "world/wind.h"
#include "world/wobbix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace wx {

namespace {
// The smallest stored sizes, against which counts from the file are checked before anything is read or
// allocated: a quest record with empty strings, no prerequisites, speeches or boost lists, and an empty
// target block; a speech record with empty strings and no markers.
constexpr int64_t MinQuestRecordSize = 44;
// The sum of a record's fixed parts: two string lengths of 4 bytes, six single bytes (two markers,
// three flags, one reserved) and 10 reserved bytes make 24. The 44 of a quest is added up the same
// way from LoadQuest, so a field added to either reader changes its constant too.
constexpr int64_t MinSpeechRecordSize = 24;
// An empty string still stores its length.
constexpr int64_t MinStringSize = 4;
constexpr int64_t BoostIndexSize = 4;

void RemoveBoost(std::vector<TBoost*>& list, const TBoost* boost) {
    list.erase(std::remove(list.begin(), list.end(), boost), list.end());
}

// An index into a list from which entry removed goes: equal becomes -1, greater goes down by one.
int32_t FollowRemoval(int32_t index, int32_t removed) {
    // With entry 3 removed, 5 becomes 4, 3 becomes -1, and 2 or an unset -1 stays. The removed
    // index has to be 0 or above: with -1 every valid index would slip down by one, so both
    // callers test it first.
    if (index == removed) {
        return -1;
    }
    return index > removed ? index - 1 : index;
}

// Copies bytes instead of casting the pointer, because a value may start at an unaligned offset.
// The caller keeps offset plus size inside the block, and T has to be trivially copyable.
template <typename T> void PutAt(std::array<uint8_t, QuestTargetBlockSize>& block, size_t offset, const T& value) {
    std::memcpy(block.data() + offset, &value, sizeof(T));
}

template <typename T> T GetAt(const std::array<uint8_t, QuestTargetBlockSize>& block, size_t offset) {
    T value;
    std::memcpy(&value, block.data() + offset, sizeof(T));
    return value;
}

// The rectangle's four Singles, left, top, right, bottom, from offset on; the reach-area rectangle starts at
// an odd offset, so the block is handled as bytes.
void PutRect(std::array<uint8_t, QuestTargetBlockSize>& block, size_t offset, const TMyRect& rect) {
    PutAt(block, offset, rect.Left);
    PutAt(block, offset + 4, rect.Top);
    PutAt(block, offset + 8, rect.Right);
    PutAt(block, offset + 12, rect.Bottom);
}

// The inverse of PutRect: the values are listed in the order in which PutRect stores them.
TMyRect GetRect(const std::array<uint8_t, QuestTargetBlockSize>& block, size_t offset) {
    return {GetAt<float>(block, offset), GetAt<float>(block, offset + 4), GetAt<float>(block, offset + 8),
            GetAt<float>(block, offset + 12)};
}

// Byte 0 of the block is the kind. A reach area fills bytes 1 to 16; a target boost sits in bytes
// 4 to 7 and a delivery rectangle in 8 to 23. The layouts overlap, so a block can be read only
// after its kind is known.
constexpr size_t AreaOffset = 1;
constexpr size_t TargetBoostOffset = 4;
constexpr size_t TargetRectOffset = 8;

// A null list, a negative index or one past the end all give nullptr, so a bad index from the file
// links nothing. The result points into the vector itself and lasts only while that list is
// unchanged.
template <typename T> const T* ListEntry(const std::vector<T>* list, int32_t index) {
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->size()) {
        return nullptr;
    }
    return &(*list)[static_cast<size_t>(index)];
}

// Speech list: Int32 count, 16 reserved bytes, the speech records.
bool LoadSpeeches(TMassFileStream& stream, TSpeechMan& speeches, const TQuestLinkTargets& targets) {
    Trace(TraceQuestRecord + 0);
    speeches.Clear();
    const int32_t count = stream.ReadIntegerValue();
    stream.ReadReserved(16);
    // The count is checked against the bytes left before the first insert, so a damaged count
    // cannot grow the list. A false from here may leave speeches half read; LoadFromStream then
    // throws the whole quest list away.
    if (stream.Failed() || !stream.CountFits(count, MinSpeechRecordSize)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        TSpeech& speech = *speeches.Insert(i);
        stream.ReadString(speech.AnimationFile);
        if (stream.ReadByteValue() == QuestSpeechMarker) {
            // The index is consumed even when it links nothing; otherwise the fields behind it
            // would be read from the wrong place. Without the marker no index is stored at all.
            const int32_t objectIndex = stream.ReadIntegerValue();
            if (const auto* object = ListEntry(targets.SplineObjs, objectIndex)) {
                speech.SetObject(object->get());
            }
        }
        speech.PlayOnQuestStart = stream.ReadBoolean();
        speech.PlayOnQuestDone = stream.ReadBoolean();
        speech.Reserved = stream.ReadByteValue();
        speech.PlayAfterPrevious = stream.ReadBoolean();
        if (stream.ReadByteValue() == QuestSpeechMarker) {
            const int32_t characterIndex = stream.ReadIntegerValue();
            if (TWobbix* const* character = ListEntry(targets.Characters, characterIndex)) {
                speech.SetCharacter(*character);
            }
        }
        stream.ReadString(speech.QuestToStart);
        stream.ReadReserved(10);
        if (stream.Failed()) {
            return false;
        }
    }
    return true;
}
} // namespace

// A reach-area quest completed by another giver than the player needs it to stay this long.
constexpr int32_t AreaStaySteps = 100;
// The first arrow coming within this distance bursts the sparkles.
constexpr float SparkleReach = 1200.0f;
constexpr int32_t SparkleBurstCount = 50;
constexpr int32_t RewardHintSteps = 300;
// The companion groups a reach-area giver may take when it is done.
constexpr int32_t FreeGroupCount = 20;
// A sun target nearer to the giver than this gives no valid arrow.
constexpr float SunArrowMinimum = 44.0f;

// All four edges count as inside. A rectangle whose left lies beyond its right contains no point.
bool InRect(const TMyRect& rect, TMyPoint point) {
    return point.X >= rect.Left && point.X <= rect.Right && point.Y >= rect.Top && point.Y <= rect.Bottom;
}

TMyPoint CentreOf(const TWobbix& body) {
    return {body.CenterX, body.CenterY};
}

float PointDistance(TMyPoint a, TMyPoint b) {
    const float dx = b.X - a.X;
    const float dy = b.Y - a.Y;
    return std::sqrt(dx * dx + dy * dy);
}

TMyPoint ObjectOriginOf(const TBoost& boost) {
    return boost.Object != nullptr && boost.Object->Meshes != nullptr ? boost.Object->Meshes->GetOrigin()
                                                                      : TMyPoint{0.0f, 0.0f};
}

// The neutral host of a list without a level.
TQuestHost& NoLevel() {
    // Created at the first call and shared by every quest or list without a host, so callers can
    // use a reference without testing for null.
    static TQuestHost host;
    return host;
}

// Clears only the play state; the loaded settings and links stay. With LastDistance at 0 the next
// Tick cannot burst the sparkles just because the target is already near.
void TQuest::Reset() {
    Started = false;
    Done = false;
    LastDistance = 0.0f;
    Time = 0;
    AreaTime = 0;
}

// Starts from the block as it was read and overwrites only the bytes the kind uses, so the others
// survive a save. For TakeBoost that means bytes 0 and 4 to 7.
std::array<uint8_t, QuestTargetBlockSize> TQuest::TargetBlock() const {
    std::array<uint8_t, QuestTargetBlockSize> block = StoredTarget;
    block[0] = static_cast<uint8_t>(Kind);
    switch (Kind) {
    case TQuestKind::ReachArea:
        PutRect(block, AreaOffset, Area);
        break;
    case TQuestKind::TakeBoost:
        PutAt(block, TargetBoostOffset, TargetBoost);
        break;
    case TQuestKind::DeliverBoost:
        PutAt(block, TargetBoostOffset, TargetBoost);
        PutRect(block, TargetRectOffset, TargetRect);
        break;
    default:
        break;
    }
    return block;
}

// Keeps the raw block for TargetBlock and decodes only the fields of its kind. Fields belonging to
// other kinds keep their former values, and a kind without a case here lives on in the raw bytes.
void TQuest::SetTargetBlock(const std::array<uint8_t, QuestTargetBlockSize>& block) {
    StoredTarget = block;
    Kind = static_cast<TQuestKind>(block[0]);
    switch (Kind) {
    case TQuestKind::ReachArea:
        Area = GetRect(block, AreaOffset);
        break;
    case TQuestKind::TakeBoost:
        TargetBoost = GetAt<int32_t>(block, TargetBoostOffset);
        break;
    case TQuestKind::DeliverBoost:
        TargetBoost = GetAt<int32_t>(block, TargetBoostOffset);
        TargetRect = GetRect(block, TargetRectOffset);
        break;
    default:
        break;
    }
}

TQuests::TQuests(TBoosts* boosts, TQuestHost* host) : Boosts(boosts), QuestHost(host) {
    Trace(TraceQuestRecord + 1);
}

// Adds without a name check, unlike the overload that takes a name: the loader needs the quest
// first and fills in the name afterwards.
TQuest* TQuests::Add() {
    Trace(TraceQuestRecord + 2);
    return NewQuest();
}

// The old list goes before the first read, so a failure leaves an empty list and not the previous
// one. A failure in any record also discards the quests already read.
bool TQuests::LoadFromStream(TMassFileStream& stream, const TQuestLinkTargets& targets) {
    Trace(TraceQuestRecord + 3);
    Items.clear();
    Selected = nullptr;
    SelectedIndex = 0;
    const int32_t count = stream.ReadIntegerValue();
    stream.Skip(4);
    stream.ReadReserved(32);
    bool ok = !stream.Failed() && stream.CountFits(count, MinQuestRecordSize);
    for (int32_t i = 0; ok && i < count; ++i) {
        ok = LoadQuest(stream, *Add(), targets);
    }
    if (!ok) {
        Trace(TraceQuestRecord + 4);
        Items.clear();
        Selected = nullptr;
        SelectedIndex = 0;
    }
    return ok;
}

// The order of the reads is the file format. A false return leaves the quest partly filled, and
// the caller drops it.
bool TQuests::LoadQuest(TMassFileStream& stream, TQuest& quest, const TQuestLinkTargets& targets) const {
    Trace(TraceQuestRecord + 5);
    stream.ReadString(quest.Name);
    stream.ReadInteger(quest.GiverIndex);

    // The block may be stored shorter or longer than it is kept: missing bytes are zero, extra ones skipped.
    const int32_t blockLength = stream.ReadIntegerValue();
    if (stream.Failed() || !stream.CountFits(blockLength, 1)) {
        return false;
    }
    std::array<uint8_t, QuestTargetBlockSize> block{};
    const int32_t kept = std::min(blockLength, QuestTargetBlockSize);
    stream.Read(block.data(), kept);
    stream.Skip(blockLength - kept);
    quest.SetTargetBlock(block);

    quest.AutoStart = stream.ReadBoolean();
    quest.StartAfterPrerequisites = stream.ReadBoolean();
    const int32_t prerequisiteCount = stream.ReadIntegerValue();
    // Each name takes at least its 4-byte length, so a count that passes is bounded by the bytes
    // left; this has to come before the resize below allocates that many strings.
    if (stream.Failed() || !stream.CountFits(prerequisiteCount, MinStringSize)) {
        return false;
    }
    quest.Prerequisites.resize(static_cast<size_t>(prerequisiteCount));
    for (std::string& name : quest.Prerequisites) {
        stream.ReadString(name);
    }

    // The marker byte is read in either case; any other value means no speech list follows, and
    // the quest keeps its empty one.
    if (stream.ReadByteValue() == QuestSpeechMarker && !LoadSpeeches(stream, quest.Speeches, targets)) {
        return false;
    }
    quest.CheckAlways = stream.ReadBoolean();
    if (!LoadBoostList(stream, quest.ShowOnDone)) {
        return false;
    }
    quest.ArrowAlwaysVisible = stream.ReadBoolean();
    quest.Optional = stream.ReadBoolean();
    quest.NoArrow = stream.ReadBoolean();
    // Stored one higher, so that 0 is none; a negative value is no index either.
    const int32_t storedParticle = stream.ReadIntegerValue();
    quest.ParticleIndex = storedParticle > 0 ? storedParticle - 1 : -1;
    stream.ReadReserved(1);
    if (!LoadBoostList(stream, quest.HideOnDone)) {
        return false;
    }
    stream.ReadInteger(quest.Reward);
    quest.ProtectGiver = stream.ReadBoolean();
    quest.RearmShown = stream.ReadBoolean();
    quest.StartOnTouch = stream.ReadBoolean();
    stream.ReadReserved(5);
    return !stream.Failed();
}

// Int16 marker; behind QuestBoostListMarker an Int32 count and that many boost indexes. Indexes outside the
// boost list and repeats are dropped.
bool TQuests::LoadBoostList(TMassFileStream& stream, std::vector<TBoost*>& list) const {
    Trace(TraceQuestRecord + 6);
    // The marker is always stored. Another value means an empty list, and nothing more is read for
    // it.
    if (stream.ReadSmallIntValue() != QuestBoostListMarker) {
        return !stream.Failed();
    }
    const int32_t count = stream.ReadIntegerValue();
    if (stream.Failed() || !stream.CountFits(count, BoostIndexSize)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = stream.ReadIntegerValue();
        // Without a boost list the indexes are still read, to keep the stream in step, and are
        // then dropped. Keeping each boost once means that Complete handles it once per pass over
        // the list.
        TBoost* boost = Boosts != nullptr ? Boosts->Item(index) : nullptr;
        if (boost != nullptr && std::find(list.begin(), list.end(), boost) == list.end()) {
            list.push_back(boost);
        }
    }
    return !stream.Failed();
}

void TQuests::ResetAll() {
    Trace(TraceQuestRecord + 7);
    for (const auto& quest : Items) {
        quest->Reset();
    }
}

// Call this while the boost still stands at its index: the pointer to strip from the show and hide
// lists is looked up there. Afterwards the index may already name the next boost.
void TQuests::OnBoostDeleted(int32_t index) {
    Trace(TraceQuestRecord + 8);
    const TBoost* boost = Boosts != nullptr ? Boosts->Item(index) : nullptr;
    for (const auto& quest : Items) {
        if (boost != nullptr) {
            RemoveBoost(quest->ShowOnDone, boost);
            RemoveBoost(quest->HideOnDone, boost);
        }
        // Only these two kinds store a target boost in their block, so only their index follows
        // the removal.
        if (index >= 0 && (quest->Kind == TQuestKind::TakeBoost || quest->Kind == TQuestKind::DeliverBoost)) {
            quest->TargetBoost = FollowRemoval(quest->TargetBoost, index);
        }
    }
}

void TQuests::OnParticleSystemDeleted(int32_t index) {
    Trace(TraceQuestRecord + 9);
    if (index < 0) {
        return;
    }
    for (const auto& quest : Items) {
        quest->ParticleIndex = FollowRemoval(quest->ParticleIndex, index);
    }
}

void TQuests::DetachObject(const TSplineObj* object) {
    Trace(TraceQuestRecord + 10);
    for (const auto& quest : Items) {
        quest->Speeches.DetachObject(object);
    }
}

// Drops the pointers without calling the objects behind them. With Sparkles null the destructor
// also has nothing left to release, so the quests may outlive the particle systems after this
// call.
void TQuests::ClearLinks() {
    Trace(TraceQuestRecord + 11);
    for (const auto& quest : Items) {
        quest->ShowOnDone.clear();
        quest->HideOnDone.clear();
        quest->Speeches.ClearLinks();
        // The particle manager frees the sparkle systems with the level.
        quest->Sparkles = nullptr;
    }
}

} // namespace wx

namespace wx {

// ---- The quest ----

TQuest::TQuest(TQuests* owner) : Owner(owner) {
    // The host may answer with no sparkle system, so SparkleBurst tests for one. A quest without
    // an owner has none.
    Trace(TraceQuestRecord + 12);
    Speeches.Quests = owner;
    if (owner != nullptr) {
        Sparkles = owner->Host().CreateSparkles();
    }
}

// The sparkles go back through the owner's host, which therefore has to be alive still, unless
// ClearLinks has run first.
TQuest::~TQuest() {
    Trace(TraceQuestRecord + 13);
    if (Sparkles != nullptr && Owner != nullptr) {
        Owner->Host().ReleaseSparkles(Sparkles);
    }
}

// Looked up anew on each call, so no pointer to a character is kept between steps. Callers have to
// expect nullptr.
TWobbix* TQuest::GiverCharacter() const {
    Trace(TraceQuestRecord + 14);
    return Owner != nullptr ? Owner->Host().LevelBody(GiverIndex) : nullptr;
}

// Does not test whether the quest already runs or is done; callers that care test first. Clearing
// Done opens a finished quest again, reward included. Time and AreaTime are left to Reset.
void TQuest::Start() {
    Trace(TraceQuestRecord + 15);
    Started = true;
    Done = false;
    TQuestHost& host = Owner != nullptr ? Owner->Host() : NoLevel();
    host.Report(TQuestEventKind::Started, Name);
    Speeches.PlayOnStart();
    if (Kind == TQuestKind::ReachArea) {
        // A giver that is led somewhere goes with the player: it shares the player's companions.
        TWobbix* giver = GiverCharacter();
        const TWobbix* player = host.PlayerCharacter();
        // A giver that is a participant keeps its own group, here and in Complete.
        if (giver != nullptr && !giver->Participant && player != nullptr) {
            giver->CompanionGroup = player->CompanionGroup;
        }
    }
    SparkleBurst();
}

void TQuest::Complete() {
    Trace(TraceQuestRecord + 16);
    TQuestHost& host = Owner != nullptr ? Owner->Host() : NoLevel();
    TWobbix* player = host.PlayerCharacter();
    TWobbix* giver = GiverCharacter();
    // Tests the old Done, so it has to stand before Done is set below: a quest tested always is
    // paid once, however often it completes. The hint appears over the giver for a reached area,
    // over the player otherwise.
    if (!Done && Reward != 0 && player != nullptr) {
        player->AddPoints(Reward);
        const TWobbix* at = Kind == TQuestKind::ReachArea ? giver : player;
        if (at != nullptr) {
            host.AddScoreHint(std::to_string(Reward), CentreOf(*at), RewardHintSteps);
        }
    }
    const bool wasDone = Done;
    // Both flags are set before anything else is told of the completion, because PrerequisitesMet
    // reads Done while this call is still running.
    Started = false;
    Done = true;
    // A quest tested always completes again at every test; it is told once.
    if (!wasDone) {
        host.Report(TQuestEventKind::Completed, Name);
    }
    if (ProtectGiver && giver != nullptr) {
        giver->QuestProtected = true;
    }
    if (Kind == TQuestKind::ReachArea && giver != nullptr && !giver->Participant) {
        // The giver stays where it was led: it leaves the player's companions for a group of its own that
        // nobody standing on it has.
        for (int32_t n = -1; n >= -FreeGroupCount; --n) {
            // Tries -1 down to -20 and takes the first free one: with -1 blocked and -2 free, both
            // groups become -2. With all 20 blocked the giver keeps the groups it has.
            if (!giver->SpawnPointBlocked(n)) {
                giver->CompanionGroup = n;
                giver->CollisionGroup = n;
                break;
            }
        }
    }
    for (TBoost* boost : ShowOnDone) {
        if (!boost->Visible) {
            boost->Appear(false);
        }
    }
    // A second pass over the same boosts. The pass above leaves visible ones alone; this one puts
    // each back to its start and shows it again, visible or not.
    if (RearmShown) {
        for (TBoost* boost : ShowOnDone) {
            if (TSplineObj* object = boost->Object; object != nullptr) {
                if (TFrmAnim* animation = object->FrameAnim; animation != nullptr) {
                    // Cleared before the stop, so that stopping cannot call a handler left from
                    // the earlier run.
                    animation->OnFinish = nullptr;
                    animation->Stop(true);
                }
                if (TSplineAnimMan* anims = host.SplineAnims(); anims != nullptr) {
                    for (const auto& anim : anims->Anims) {
                        if (anim->Object == object) {
                            anim->Reset();
                        }
                    }
                }
                for (TSplineObjEmitter* emitter : object->Emitters) {
                    emitter->Restart(RestartByObject);
                }
            }
            boost->Reset();
            boost->Appear(false);
        }
    }
    // Comes after both show passes, so a boost named in both lists is told to disappear last.
    for (TBoost* boost : HideOnDone) {
        boost->Disappear(false);
    }
    if (Owner != nullptr) {
        // Dependent quests start inside this call, before this quest's own closing speeches play.
        // The quest is passed by reference and has to stay in the list until the call returns;
        // quests added meanwhile do not move it, since the list holds pointers.
        Owner->OnQuestCompleted(*this);
    }
    Speeches.PlayOnDone();
}

// Collects from-to pairs for the quest's arrows. Count and Valid are separate answers: Tick
// measures the first pair whenever there is one, while SparkleBurst also demands Valid. Without a
// giver or an owner there are no pairs.
TArrowTargets TQuest::ArrowTargets() const {
    Trace(TraceQuestRecord + 17);
    TArrowTargets targets;
    const TWobbix* giver = GiverCharacter();
    if (giver == nullptr || Owner == nullptr) {
        return targets;
    }
    TQuestHost& host = Owner->Host();
    const TWobbix* player = host.PlayerCharacter();
    const TMyPoint from = CentreOf(*giver);
    targets.Valid = true;
    const TBoost* target = Owner->Boosts != nullptr ? Owner->Boosts->Item(TargetBoost) : nullptr;
    // The lambda below reads the boost's object without a test, so a target without one counts as
    // no target.
    if (target != nullptr && target->Object == nullptr) {
        target = nullptr;
    }
    // To a boost: the particle nearest to the giver of its emitter, or the centre of its shown object.
    const auto toBoost = [&](const TBoost& boost, bool gateRule) {
        // An emitter boost is found by its particles alone: with no live particle it gets no
        // arrow, and its object is not used instead.
        if (boost.Emitter != nullptr) {
            TMyPoint nearest{0.0f, 0.0f};
            if (boost.Emitter->Emiter->NearestParticle(from, nearest)) {
                targets.Add(from, nearest);
            }
            return;
        }
        if (!boost.Visible) {
            return;
        }
        // A gate the player cannot afford yet gets no arrow: with a minimum of 50 points, a score
        // of 40 adds nothing. Deliveries pass false and skip this rule.
        if (gateRule && boost.BoostKind == BoostKindMagicGate && player != nullptr &&
            player->Score < boost.MinimumScore) {
            return;
        }
        const TMyRect bounds = boost.Object->Meshes != nullptr ? boost.Object->Meshes->Bounds : TMyRect{};
        targets.Add(from, {(bounds.Left + bounds.Right) / 2.0f, (bounds.Top + bounds.Bottom) / 2.0f});
    };

    switch (Kind) {
    case TQuestKind::ReachArea:
        if (!giver->Dead) {
            // With another giver the arrow leads the player to that giver. For giver 0, or without
            // a player, it leads from the giver to the middle of the area.
            if (GiverIndex != 0 && player != nullptr) {
                targets.Add(CentreOf(*player), from);
            } else {
                targets.Add(from, {(Area.Left + Area.Right) / 2.0f, (Area.Top + Area.Bottom) / 2.0f});
            }
        }
        break;
    case TQuestKind::TakeBoost:
        if (target != nullptr) {
            toBoost(*target, true);
        }
        break;
    case TQuestKind::LightStars: {
        const TBoost* item = giver->Boosts != nullptr ? giver->Boosts->GetCarriedItem(0) : nullptr;
        const bool starCarried = item != nullptr && item->BoostKind == BoostKindStar;
        // Three stages, tested in this order: a lit star in hand points to every slot of its
        // group, a carried star that passes StarLitNearSky points to the sun, and otherwise each
        // loose star still to be fetched gets an arrow. Each break leaves the whole case, so
        // stages never mix.
        if (starCarried && item->StarLit()) {
            if (Owner->Boosts != nullptr) {
                for (const auto& boost : Owner->Boosts->Items) {
                    if (boost->BoostKind == BoostKindStar && boost->StarIsSlot() &&
                        boost->StarGroup() == item->StarGroup() && boost->Object != nullptr) {
                        targets.Add(from, ObjectOriginOf(*boost));
                    }
                }
            }
            break;
        }
        if (starCarried && item->StarLitNearSky()) {
            TMyPoint sun{0.0f, 0.0f};
            if (host.SunPoint(sun)) {
                targets.Add(from, sun);
                // At 44 or nearer the pair stays in the list but the answer turns invalid, so no
                // sparkles burst there.
                targets.Valid = PointDistance(sun, from) > SunArrowMinimum;
            }
            break;
        }
        if (Owner->Boosts != nullptr) {
            for (const auto& boost : Owner->Boosts->Items) {
                // Slots are skipped, and a lit star counts only while it has no partner.
                if (boost->BoostKind == BoostKindStar && boost->Visible && boost->Object != nullptr &&
                    !boost->StarIsSlot() && (!boost->StarLit() || boost->Partner == nullptr) &&
                    boost->StarLitNearSky()) {
                    targets.Add(from, ObjectOriginOf(*boost));
                }
            }
        }
        break;
    }
    case TQuestKind::DeliverBoost:
        if (target != nullptr) {
            const TBoost* item =
                player != nullptr && player->Boosts != nullptr ? player->Boosts->GetCarriedItem(0) : nullptr;
            // The carried item is compared through its Source, because it is not the listed boost
            // itself.
            if (item != nullptr && item->Source == target) {
                targets.Add(from,
                            {(TargetRect.Left + TargetRect.Right) / 2.0f, (TargetRect.Top + TargetRect.Bottom) / 2.0f});
            } else if (!giver->IsCarrying()) {
                // A giver that already carries something else gets no arrow to the boost.
                toBoost(*target, false);
            }
        }
        break;
    case TQuestKind::ParticlesInZone: {
        const std::span<TParticleSystem* const> systems = host.ParticleSystems();
        if (ParticleIndex >= 0 && static_cast<size_t>(ParticleIndex) < systems.size() &&
            systems[static_cast<size_t>(ParticleIndex)]->Emiter != nullptr) {
            targets.Add(from, systems[static_cast<size_t>(ParticleIndex)]->Emiter->Position);
        }
        break;
    }
    case TQuestKind::Plain:
    default:
        break;
    }
    // No pair overrides the Valid set at the top, so a valid result has at least one pair.
    if (targets.Count == 0) {
        targets.Valid = false;
    }
    return targets;
}

void TQuest::SparkleBurst() {
    Trace(TraceQuestRecord + 18);
    if (Sparkles == nullptr || Sparkles->Emiter == nullptr || Owner == nullptr) {
        return;
    }
    // Only the first pair gets a burst. PlaceArrow also refuses for a quest marked NoArrow or a
    // target too far away, so sparkles appear only where an arrow could be placed.
    const TArrowTargets targets = ArrowTargets();
    TArrowPlacement arrow;
    if (!targets.Valid || targets.Count == 0 ||
        !Owner->PlaceArrow(targets.Pairs[0].From, targets.Pairs[0].To, this, false, arrow)) {
        return;
    }
    // The burst flies out along the arrow: the sparkles are drawn in the arrow's own frame.
    TParticleSystem_Emiter& emitter = *Sparkles->Emiter;
    emitter.On = true;
    emitter.Position = {-3.0f, 0.0f};
    emitter.Velocity = {12.0f, 0.0f};
    // The same colour at both ends leaves the four channel deltas at 0.
    emitter.SetStartColor(arrow.Colour);
    emitter.SetEndColor(arrow.Colour);
    // Inside the step: these draws stand at a fixed place of the step's sequence, and their number does not
    // depend on the pool (a full pool recycles its newest particle).
    emitter.Spawn(SparkleBurstCount);
}

// ---- The list ----

TQuestHost& TQuests::Host() const {
    Trace(TraceQuestRecord + 19);
    return QuestHost != nullptr ? *QuestHost : NoLevel();
}

// The new quest becomes the selected one. The index is taken after the push, so that Count already
// includes it.
TQuest* TQuests::NewQuest() {
    Trace(TraceQuestRecord + 20);
    Items.push_back(std::make_unique<TQuest>(this));
    Selected = Items.back().get();
    SelectedIndex = Count() - 1;
    return Selected;
}

// Refuses an empty or taken name with nullptr, since Find, Delete and the prerequisites tell
// quests apart by name alone.
TQuest* TQuests::Add(const std::string& name) {
    Trace(TraceQuestRecord + 21);
    if (name.empty() || IndexOf(name) >= 0) {
        return nullptr;
    }
    TQuest* quest = NewQuest();
    quest->Name = name;
    return quest;
}

// The first match wins. Loaded quests are not checked for repeats, so a later quest of the same
// name cannot be reached by name.
int32_t TQuests::IndexOf(const std::string& name) const {
    Trace(TraceQuestRecord + 22);
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items[static_cast<size_t>(i)]->Name == name) {
            return i;
        }
    }
    return -1;
}

TQuest* TQuests::Find(const std::string& name) const {
    Trace(TraceQuestRecord + 23);
    const int32_t index = IndexOf(name);
    return index >= 0 ? Items[static_cast<size_t>(index)].get() : nullptr;
}

bool TQuests::Delete(const std::string& name) {
    Trace(TraceQuestRecord + 24);
    const int32_t index = IndexOf(name);
    if (index < 0) {
        return false;
    }
    Items.erase(Items.begin() + index);
    // The selected pointer may have just been freed, so it is taken again from the index. With A,
    // B, C and B selected, deleting A selects C; deleting the last quest while it is selected
    // moves to the one before.
    Select(SelectedIndex);
    return true;
}

void TQuests::DeleteAll() {
    Trace(TraceQuestRecord + 25);
    Items.clear();
    Selected = nullptr;
    SelectedIndex = 0;
}

void TQuests::Select(int32_t index) {
    Trace(TraceQuestRecord + 26);
    // Tested before the clamp, whose upper bound would be -1 here, below its lower one.
    if (Items.empty()) {
        Selected = nullptr;
        SelectedIndex = 0;
        return;
    }
    SelectedIndex = std::clamp(index, 0, Count() - 1);
    Selected = Items[static_cast<size_t>(SelectedIndex)].get();
}

// ---- The play step ----

void TQuests::Tick(int32_t steps) {
    Trace(TraceQuestRecord + 27);
    for (const auto& quest : Items) {
        if (quest->Started && !quest->Done) {
            quest->Time += steps;
        }
        // Done for every quest, started or not; only the time above depends on the state.
        const TArrowTargets targets = quest->ArrowTargets();
        if (targets.Count > 0) {
            const float m = PointDistance(targets.Pairs[0].From, targets.Pairs[0].To);
            // Bursts on the way in only: 1250 then 1190 bursts, 1190 then 1180 does not. A new or
            // reset quest holds 0, so its target first has to be measured at 1200 or farther.
            if (m < SparkleReach && quest->LastDistance >= SparkleReach) {
                quest->SparkleBurst();
            }
            quest->LastDistance = m;
        }
    }
}

void TQuests::StartPending() {
    Trace(TraceQuestRecord + 28);
    // A start may start others (through its speeches): the list is walked by index.
    for (size_t i = 0; i < Items.size(); ++i) {
        TQuest& quest = *Items[i];
        if (quest.AutoStart && !quest.Started) {
            quest.Start();
        }
    }
}

// Polls the kinds that can be judged from the level's state. Taking, delivering and star quests
// are absent here because OnBoostTaken, CheckDelivery and CompleteStarQuest complete them.
void TQuests::CheckCompletion() {
    Trace(TraceQuestRecord + 29);
    for (size_t i = 0; i < Items.size(); ++i) {
        TQuest& quest = *Items[i];
        // CheckAlways lets a quest be tested before it starts and again after it is done. A quest
        // without a giver is skipped below, whatever its kind.
        if (!((quest.Started && !quest.Done) || quest.CheckAlways)) {
            continue;
        }
        const TWobbix* giver = quest.GiverCharacter();
        if (giver == nullptr) {
            continue;
        }
        switch (quest.Kind) {
        case TQuestKind::ReachArea:
            if (!giver->Dead && InRect(quest.Area, CentreOf(*giver))) {
                // The player completes at once; another giver has to stay.
                quest.AreaTime = quest.GiverIndex != 0 ? quest.AreaTime + 1 : AreaStaySteps;
                // Counts calls of this method, not ticks: another giver has to be inside at 100
                // tests in a row, and one test outside or dead starts the count again.
                if (quest.AreaTime >= AreaStaySteps) {
                    quest.Complete();
                }
            } else {
                quest.AreaTime = 0;
            }
            break;
        case TQuestKind::ParticlesInZone: {
            const std::span<TParticleSystem* const> systems = Host().ParticleSystems();
            if (quest.ParticleIndex >= 0 && static_cast<size_t>(quest.ParticleIndex) < systems.size()) {
                const TParticleSystem& system = *systems[static_cast<size_t>(quest.ParticleIndex)];
                // A target of 0 is met by an empty zone.
                if (system.CountInZone() >= system.ZoneTarget) {
                    quest.Complete();
                }
            }
            break;
        }
        case TQuestKind::Plain:
            // Has no condition of its own, so it completes at the first test after its start.
            quest.Complete();
            break;
        default:
            break;
        }
    }
}

void TQuests::OnQuestCompleted(const TQuest& quest) {
    Trace(TraceQuestRecord + 30);
    // The emitters named like the quest stop; those that waited for it start.
    for (TParticleSystem* system : Host().ParticleSystems()) {
        if (system->Emiter == nullptr) {
            continue;
        }
        if (system->Name == quest.Name) {
            system->Emiter->On = false;
        }
        if (system->QuestName == quest.Name) {
            system->Emiter->RestartEmitting();
        }
    }
    for (const auto& wind : Host().Winds()) {
        if (wind->QuestName == quest.Name) {
            wind->QuestSwitch = true;
        }
    }
    // The quests that start here may complete others in turn; the walk keeps the count it started with.
    const size_t count = Items.size();
    for (size_t i = 0; i < count && i < Items.size(); ++i) {
        TQuest& other = *Items[i];
        // The quest that completed is left out, so it cannot restart itself as its own
        // prerequisite.
        if (&other != &quest && other.StartAfterPrerequisites && !other.Started &&
            PrerequisitesMet(other.Prerequisites, quest)) {
            other.Start();
        }
    }
    if (TSplineAnimMan* anims = Host().SplineAnims(); anims != nullptr) {
        anims->StartQuestAnims(quest.Name);
    }
}

// True when the completed quest is listed and every listed quest that exists is done. With A and B
// listed, completing A alone gives false and completing B afterwards gives true; completing an
// unlisted C gives false even then. Names that match no quest are ignored.
bool TQuests::PrerequisitesMet(const std::vector<std::string>& names, const TQuest& completed) const {
    Trace(TraceQuestRecord + 31);
    if (names.empty()) {
        return false;
    }
    bool completedListed = false;
    for (const std::string& name : names) {
        const TQuest* quest = Find(name);
        if (quest == nullptr) {
            continue;
        }
        if (!quest->Done) {
            return false;
        }
        completedListed = completedListed || quest == &completed;
    }
    return completedListed;
}

// ---- Events ----

void TQuests::OnBoostTaken(int32_t boostIndex) {
    Trace(TraceQuestRecord + 32);
    for (size_t i = 0; i < Items.size(); ++i) {
        TQuest& quest = *Items[i];
        // The index counts in the level's boost list, not among the carried copies. Every running
        // quest for that boost completes, not just the first.
        if (quest.Started && !quest.Done && quest.Kind == TQuestKind::TakeBoost && quest.TargetBoost == boostIndex) {
            quest.Complete();
        }
    }
}

// Judges by the origin of the boost's own mesh, so a boost without object or mesh delivers
// nothing. IsCarriedItemAtTarget tests the player's centre instead, while the item is still in
// hand.
void TQuests::CheckDelivery(int32_t boostIndex) {
    Trace(TraceQuestRecord + 33);
    const TBoost* boost = Boosts != nullptr ? Boosts->Item(boostIndex) : nullptr;
    if (boost == nullptr || boost->Object == nullptr || boost->Object->Meshes == nullptr) {
        return;
    }
    for (size_t i = 0; i < Items.size(); ++i) {
        TQuest& quest = *Items[i];
        if (quest.Started && !quest.Done && quest.Kind == TQuestKind::DeliverBoost && quest.TargetBoost == boostIndex &&
            InRect(quest.TargetRect, boost->Object->Meshes->GetOrigin())) {
            quest.Complete();
        }
    }
}

// A boost no delivery quest wants may be carried freely; a wanted one only while such a quest
// runs. Completing clears Started, so after delivery it is refused again, unless another running
// quest wants it.
bool TQuests::IsCarryAllowed(int32_t boostIndex) const {
    Trace(TraceQuestRecord + 34);
    bool targeted = false;
    for (const auto& quest : Items) {
        if (quest->Kind == TQuestKind::DeliverBoost && quest->TargetBoost == boostIndex) {
            if (quest->Started) {
                return true;
            }
            targeted = true;
        }
    }
    return !targeted;
}

bool TQuests::IsCarriedItemAtTarget() const {
    Trace(TraceQuestRecord + 35);
    const TWobbix* player = Host().PlayerCharacter();
    if (player == nullptr || !player->IsCarrying()) {
        return false;
    }
    const TMyPoint c = CentreOf(*player);
    const TBoost* item = player->Boosts->GetCarriedItem(0);
    if (item == nullptr) {
        return false;
    }
    // Quests name the boost in the level's list, so the copy in hand is traced back to it; -1
    // matches no delivery.
    const int32_t source = item->Source != nullptr ? item->Source->IndexInOwner() : -1;
    bool starQuest = false;
    for (const auto& quest : Items) {
        if (!quest->Started) {
            continue;
        }
        if (quest->Kind == TQuestKind::DeliverBoost && source >= 0 && quest->TargetBoost == source &&
            InRect(quest->TargetRect, c)) {
            return true;
        }
        // Only remembered here: a delivery quest later in the list may still answer true on its
        // own.
        starQuest = starQuest || quest->Kind == TQuestKind::LightStars;
    }
    return starQuest && item->BoostKind == BoostKindStar && !item->StarLit() && item->StarLitNearSky() &&
           Host().IsNearSkyTarget(c);
}

bool TQuests::HasActiveStarQuest() const {
    Trace(TraceQuestRecord + 36);
    return std::any_of(Items.begin(), Items.end(), [](const std::unique_ptr<TQuest>& quest) {
        return quest->Kind == TQuestKind::LightStars && quest->Started && !quest->Done;
    });
}

void TQuests::CompleteStarQuest() {
    Trace(TraceQuestRecord + 37);
    for (const auto& quest : Items) {
        if (quest->Kind == TQuestKind::LightStars && quest->Started) {
            // One report completes one quest, the first that runs; the return also keeps the loop
            // from going on after Complete has set off other quests.
            quest->Complete();
            return;
        }
    }
}

void TQuests::OnGiverTouched(int32_t characterIndex) {
    Trace(TraceQuestRecord + 38);
    for (size_t i = 0; i < Items.size(); ++i) {
        TQuest& quest = *Items[i];
        if (quest.StartOnTouch && !quest.Started && quest.GiverIndex == characterIndex) {
            quest.Start();
        }
    }
}

// An unknown name does nothing. A quest already running or done is started again.
void TQuests::StartByName(const std::string& name) {
    Trace(TraceQuestRecord + 39);
    if (TQuest* quest = Find(name); quest != nullptr) {
        quest->Start();
    }
}

// Optional quests never hold the level back, and an empty list counts as done. A quest to take the
// gate is passed over, since the gate would otherwise wait for itself.
bool TQuests::AllRequiredDone() const {
    Trace(TraceQuestRecord + 40);
    return std::all_of(Items.begin(), Items.end(), [this](const std::unique_ptr<TQuest>& quest) {
        if (quest->Optional || quest->Done) {
            return true;
        }
        // Taking the Magic Gate is the way out itself.
        const TBoost* target = Boosts != nullptr ? Boosts->Item(quest->TargetBoost) : nullptr;
        return quest->Kind == TQuestKind::TakeBoost && target != nullptr && target->BoostKind == BoostKindMagicGate;
    });
}

// ---- Arrows ----

bool TQuests::PlaceArrow(TMyPoint from, TMyPoint to, const TQuest* quest, bool noNear, TArrowPlacement& arrow) const {
    Trace(TraceQuestRecord + 41);
    if (quest != nullptr && quest->NoArrow) {
        return false;
    }
    const float dx = to.X - from.X;
    const float dy = to.Y - from.Y;
    float m = std::sqrt(dx * dx + dy * dy);
    // Stands in when both points coincide, where dividing by m would fail.
    TMyPoint u{0.0f, 1.0f};
    if (m > 0.0f) {
        u = {dx / m, dy / m};
    }
    const float pulse = EaseInOut(static_cast<float>(Host().Step() % 100) / 25.0f);
    // The arrow swings outward in a wave that repeats every 100 steps. The swing grows with
    // distance: with a pulse of 1 it is 0 at 80, 20 at 380 and at most 40 from 680 on.
    const float o = std::clamp((m - 80.0f) / 15.0f * pulse, 0.0f, 40.0f);
    // A direction of (0, -1) gives angle 0, and (1, 0) gives minus a quarter turn.
    arrow.Angle = static_cast<float>(-DetAtan2(static_cast<double>(u.Y), static_cast<double>(u.X))) -
                  std::numbers::pi_v<float> / 2.0f;

    // The share of the way at which the arrow stands: 1 below 300, then falling to 0.3 at 600 and
    // to 0 at 1200. At 450 it is 0.65, at 900 it is 0.15.
    float reach = 0.0f;
    if (m < 300.0f) {
        reach = 1.0f;
    } else if (m < 600.0f) {
        reach = (m - 600.0f) * 0.7f / -300.0f + 0.3f;
    } else if (m <= 1200.0f) {
        reach = (m - 1200.0f) * 0.3f / -600.0f;
    }
    // Full up to 600, then 100 at 1200 and 0 at 3000: 900 gives 177 and 2100 gives 50.
    int32_t alpha = 0;
    if (m <= 600.0f) {
        alpha = 255;
    } else if (m <= 1200.0f) {
        alpha = TruncInt(static_cast<double>((1.0f - (m - 600.0f) / 600.0f) * 155.0f)) + 100;
    } else if (m <= 3000.0f) {
        alpha = TruncInt(static_cast<double>((1.0f - (m - 1200.0f) / 1800.0f) * 100.0f));
    }
    if (quest == nullptr || quest->ArrowAlwaysVisible) {
        alpha = std::max(alpha, 150);
    }
    // Has to stand before the near fade below: a far arrow is refused, while one faded to 0 close
    // to its target still yields a placement.
    if (alpha <= 0) {
        return false;
    }
    // Replaces the value above, the floor of 150 included: 150 away gives 127, and 100 or nearer
    // gives 0.
    if (m < 200.0f) {
        alpha = TruncInt(static_cast<double>(std::max(m - 100.0f, 0.0f) * 255.0f / 100.0f));
    }
    // Stays 80 short of the target, but never closer than 80 to the start, and then adds the
    // swing: at 200 the base is 120, at 100 it is 80.
    float distance = std::max(std::min(m * reach, m - 80.0f), 80.0f) + o;
    arrow.Position = {from.X + u.X * distance, from.Y + u.Y * distance};
    if (m < 90.0f) {
        if (noNear) {
            return false;
        }
        // From here m is the shortfall to 90, no longer the distance. At 50 it becomes 40, and the
        // arrow moves back from 80 to 40, just short of the target.
        m = 90.0f - m;
        arrow.Position = {arrow.Position.X - u.X * m, arrow.Position.Y - u.Y * m};
    }
    // Up to 1500 the size is the full 0.4 before the zoom; at 3000 it is 0.3.
    arrow.Size = std::clamp(300.0f / std::max(m, 1.0f) + 0.2f, 0.15f, 0.4f) * QuestArrowZoom;
    const int32_t blue = m > 1900.0f ? 255 : RoundInt(static_cast<double>(m / 1900.0f * 100.0f + 155.0f));
    // Alpha goes in the top byte and blue in the lowest, with the two between at full. At 950
    // alpha is 164 and blue 205, packed as A4FFFFCD; nearer arrows have less blue.
    arrow.Colour = static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | 0x00FFFF00u |
                   static_cast<uint32_t>(std::clamp(blue, 0, 255));
    return true;
}

} // namespace wx
