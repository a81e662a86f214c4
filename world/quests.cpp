#include "world/quests.h"

#include "core/trace.h"
#include "world/boost.h"

#include <algorithm>

namespace wx {

namespace {
// The quests trace under the level's base until they have their own.
constexpr int32_t TraceQuests = TraceLevel + 600;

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
} // namespace

TQuests::TQuests(TBoosts* boosts) : Boosts(boosts) {
    Trace(TraceQuests + 0);
}

TQuest* TQuests::Add() {
    Trace(TraceQuests + 1);
    Items.push_back(std::make_unique<TQuest>());
    Selected = Items.back().get();
    SelectedIndex = Count() - 1;
    return Selected;
}

void TQuests::OnBoostDeleted(int32_t index) {
    Trace(TraceQuests + 2);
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
    Trace(TraceQuests + 3);
    if (index < 0) {
        return;
    }
    for (const auto& quest : Items) {
        quest->ParticleIndex = FollowRemoval(quest->ParticleIndex, index);
    }
}

void TQuests::DetachObject(const TSplineObj* object) {
    Trace(TraceQuests + 4);
    for (const auto& quest : Items) {
        for (TQuestSpeech& speech : quest->Speeches) {
            if (speech.Object == object) {
                speech.Object = nullptr;
            }
        }
    }
}

void TQuests::ClearLinks() {
    Trace(TraceQuests + 5);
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
