#include "world/quests.h"

#include "core/mass_file_stream.h"
#include "core/trace.h"
#include "world/boost.h"

#include <algorithm>
#include <cstring>

namespace wx {

namespace {
// The smallest stored sizes, against which counts from the file are checked before anything is read or
// allocated: a quest record with empty strings, no prerequisites, speeches or boost lists, and an empty
// target block; a speech record with empty strings and no markers.
constexpr int64_t MinQuestRecordSize = 44;
constexpr int64_t MinSpeechRecordSize = 24;
constexpr int64_t MinStringSize = 4;
constexpr int64_t BoostIndexSize = 4;

void RemoveBoost(std::vector<TBoost*>& list, const TBoost* boost) {
    list.erase(std::remove(list.begin(), list.end(), boost), list.end());
}

// An index into a list from which entry removed goes: equal becomes -1, greater goes down by one.
int32_t FollowRemoval(int32_t index, int32_t removed) {
    if (index == removed) {
        return -1;
    }
    return index > removed ? index - 1 : index;
}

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

TMyRect GetRect(const std::array<uint8_t, QuestTargetBlockSize>& block, size_t offset) {
    return {GetAt<float>(block, offset), GetAt<float>(block, offset + 4), GetAt<float>(block, offset + 8),
            GetAt<float>(block, offset + 12)};
}

constexpr size_t AreaOffset = 1;
constexpr size_t TargetBoostOffset = 4;
constexpr size_t TargetRectOffset = 8;

template <typename T> const T* ListEntry(const std::vector<T>* list, int32_t index) {
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->size()) {
        return nullptr;
    }
    return &(*list)[static_cast<size_t>(index)];
}

// Speech list: Int32 count, 16 reserved bytes, the speech records.
bool LoadSpeeches(TMassFileStream& stream, std::vector<TQuestSpeech>& speeches, const TQuestLinkTargets& targets) {
    Trace(TraceQuestRecord + 0);
    speeches.clear();
    const int32_t count = stream.ReadIntegerValue();
    stream.ReadReserved(16);
    if (stream.Failed() || !stream.CountFits(count, MinSpeechRecordSize)) {
        return false;
    }
    speeches.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        TQuestSpeech& speech = speeches.emplace_back();
        stream.ReadString(speech.AnimationFile);
        if (stream.ReadByteValue() == QuestSpeechMarker) {
            const int32_t objectIndex = stream.ReadIntegerValue();
            if (const auto* object = ListEntry(targets.SplineObjs, objectIndex)) {
                speech.Object = object->get();
                speech.Character = nullptr;
            }
        }
        speech.PlayOnQuestStart = stream.ReadBoolean();
        speech.PlayOnQuestDone = stream.ReadBoolean();
        speech.Reserved = stream.ReadByteValue();
        speech.PlayAfterPrevious = stream.ReadBoolean();
        if (stream.ReadByteValue() == QuestSpeechMarker) {
            const int32_t characterIndex = stream.ReadIntegerValue();
            if (TWobbix* const* character = ListEntry(targets.Characters, characterIndex)) {
                speech.Character = *character;
                speech.Object = nullptr;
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

void TQuest::Reset() {
    Started = false;
    Done = false;
    LastDistance = 0.0f;
    Time = 0;
    AreaTime = 0;
}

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

TQuests::TQuests(TBoosts* boosts) : Boosts(boosts) {
    Trace(TraceQuestRecord + 1);
}

TQuest* TQuests::Add() {
    Trace(TraceQuestRecord + 2);
    Items.push_back(std::make_unique<TQuest>());
    Selected = Items.back().get();
    SelectedIndex = Count() - 1;
    return Selected;
}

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
    if (stream.Failed() || !stream.CountFits(prerequisiteCount, MinStringSize)) {
        return false;
    }
    quest.Prerequisites.resize(static_cast<size_t>(prerequisiteCount));
    for (std::string& name : quest.Prerequisites) {
        stream.ReadString(name);
    }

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
    if (stream.ReadSmallIntValue() != QuestBoostListMarker) {
        return !stream.Failed();
    }
    const int32_t count = stream.ReadIntegerValue();
    if (stream.Failed() || !stream.CountFits(count, BoostIndexSize)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = stream.ReadIntegerValue();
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

void TQuests::OnBoostDeleted(int32_t index) {
    Trace(TraceQuestRecord + 8);
    const TBoost* boost = Boosts != nullptr ? Boosts->Item(index) : nullptr;
    for (const auto& quest : Items) {
        if (boost != nullptr) {
            RemoveBoost(quest->ShowOnDone, boost);
            RemoveBoost(quest->HideOnDone, boost);
        }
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
        for (TQuestSpeech& speech : quest->Speeches) {
            if (speech.Object == object) {
                speech.Object = nullptr;
            }
        }
    }
}

void TQuests::ClearLinks() {
    Trace(TraceQuestRecord + 11);
    for (const auto& quest : Items) {
        quest->ShowOnDone.clear();
        quest->HideOnDone.clear();
        for (TQuestSpeech& speech : quest->Speeches) {
            speech.Object = nullptr;
            speech.Character = nullptr;
        }
    }
}

} // namespace wx
