#include "world/boost.h"

#include "core/trace.h"
#include "media/mesh.h"

#include <algorithm>

namespace wx {

namespace {
// The boosts trace under the level's base until they have their own.
constexpr int32_t TraceBoost = TraceLevel + 200;
} // namespace

TBoost::TBoost(TBoosts* owner) : Owner(owner) {
    Trace(TraceBoost + 0);
}

TBoost::~TBoost() {
    Trace(TraceBoost + 1);
    DetachObject();
}

void TBoost::LinkObject(TSplineObj* object) {
    Trace(TraceBoost + 2);
    if (object == nullptr || Object != nullptr || object->Boost != nullptr) {
        return;
    }
    Object = object;
    object->Boost = this;
}

void TBoost::DetachObject() {
    Trace(TraceBoost + 3);
    if (Object != nullptr && Object->Boost == this) {
        Object->Boost = nullptr;
    }
    Object = nullptr;
}

void TBoost::ForgetLinks() {
    Trace(TraceBoost + 4);
    Object = nullptr;
    AttachedLight = nullptr;
    Emitter = nullptr;
}

int32_t TBoost::IndexInOwner() const {
    Trace(TraceBoost + 5);
    return Owner != nullptr ? Owner->IndexOf(this) : -1;
}

bool TBoost::ObjectOrigin(TMyPoint& origin) const {
    Trace(TraceBoost + 6);
    if (Object == nullptr || Object->Meshes == nullptr) {
        return false;
    }
    origin = Object->Meshes->GetOrigin();
    return true;
}

TBoosts::~TBoosts() {
    Trace(TraceBoost + 7);
    RemoveAll();
}

TBoost* TBoosts::Add() {
    Trace(TraceBoost + 8);
    Items.push_back(std::make_unique<TBoost>(this));
    Selected = Items.back().get();
    return Selected;
}

int32_t TBoosts::IndexOf(const TBoost* boost) const {
    Trace(TraceBoost + 9);
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i].get() == boost) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

TBoost* TBoosts::Item(int32_t index) const {
    Trace(TraceBoost + 10);
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return Items[static_cast<size_t>(index)].get();
}

TBoost* TBoosts::FindByFace(const TSplineObjBoost* face) const {
    Trace(TraceBoost + 11);
    if (face == nullptr) {
        return nullptr;
    }
    for (const auto& boost : Items) {
        if (static_cast<const TSplineObjBoost*>(boost.get()) == face) {
            return boost.get();
        }
    }
    return nullptr;
}

void TBoosts::ForgetLinks() {
    Trace(TraceBoost + 12);
    for (const auto& boost : Items) {
        boost->ForgetLinks();
    }
}

void TBoosts::OnBoostDeleted(int32_t index) {
    Trace(TraceBoost + 13);
    for (const auto& boost : Items) {
        auto& links = boost->LinkedBoosts;
        links.erase(std::remove(links.begin(), links.end(), index), links.end());
        for (int32_t& link : links) {
            if (link > index) {
                link -= 1;
            }
        }
    }
}

void TBoosts::RemoveAll() {
    Trace(TraceBoost + 14);
    Selected = nullptr;
    while (!Items.empty()) {
        Items.pop_back();
    }
}

} // namespace wx
