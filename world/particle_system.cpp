#include "world/particle_system.h"

#include "core/trace.h"
#include "world/boost.h"

#include <algorithm>

namespace wx {

namespace {
// The particle systems trace under the level's base until they have their own.
constexpr int32_t TraceParticles = TraceLevel + 500;
} // namespace

TParticleSystem_Emiter::TParticleSystem_Emiter(TParticleSystem* system) : System(system) {
    Trace(TraceParticles + 0);
}

TParticleSystem_Emiter::~TParticleSystem_Emiter() {
    Trace(TraceParticles + 1);
    AttachObject(nullptr);
    SetBoost(nullptr);
}

void TParticleSystem_Emiter::AttachObject(TSplineObj* object) {
    Trace(TraceParticles + 2);
    if (object == Object) {
        return;
    }
    if (Object != nullptr) {
        // The object forgets the emitter and calls DetachObject, which clears Object.
        Object->RemoveEmitter(this);
        Object = nullptr;
    }
    Object = object;
    if (object != nullptr) {
        object->AddEmitter(this);
    }
}

void TParticleSystem_Emiter::SetLinkedSystem(TParticleSystem* system) {
    Trace(TraceParticles + 3);
    LinkedSystem = system;
}

void TParticleSystem_Emiter::SetWind(TWind* wind) {
    Trace(TraceParticles + 4);
    Wind = wind;
}

void TParticleSystem_Emiter::SetCharacter(TWobbix* character) {
    Trace(TraceParticles + 5);
    Character = character;
}

void TParticleSystem_Emiter::SetBoost(TBoost* boost) {
    Trace(TraceParticles + 6);
    if (Boost == boost) {
        return;
    }
    if (Boost != nullptr && Boost->Emitter == System) {
        Boost->Emitter = nullptr;
    }
    Boost = boost;
    if (boost != nullptr) {
        boost->Emitter = System;
    }
}

void TParticleSystem_Emiter::ForgetLinkedSystem() {
    Trace(TraceParticles + 7);
    LinkedSystem = nullptr;
}

void TParticleSystem_Emiter::ForgetWind() {
    Trace(TraceParticles + 8);
    Wind = nullptr;
}

void TParticleSystem_Emiter::ForgetCharacter() {
    Trace(TraceParticles + 9);
    Character = nullptr;
}

void TParticleSystem_Emiter::ForgetLinks() {
    Trace(TraceParticles + 10);
    Object = nullptr;
    Boost = nullptr;
    Wind = nullptr;
    Character = nullptr;
}

int32_t TParticleSystem_Emiter::SystemLayer() const {
    Trace(TraceParticles + 11);
    return System != nullptr ? System->Layer : 0;
}

int32_t TParticleSystem_Emiter::Render() {
    Trace(TraceParticles + 12);
    return 0;
}

void TParticleSystem_Emiter::Restart(int32_t kind) {
    Trace(TraceParticles + 13);
    static_cast<void>(kind);
}

TParticleSystem::TParticleSystem(TLevelMedia* level, TParticleSystemKind kind, int32_t capacity)
    : Level(level), Kind(kind), Capacity(capacity), Material(std::make_unique<TMaterial>()),
      Emiter(std::make_unique<TParticleSystem_Emiter>(this)) {
    Trace(TraceParticles + 14);
}

TParticleSystem::~TParticleSystem() {
    Trace(TraceParticles + 15);
    // The emitter leaves its object and boost while this system still exists.
    Emiter.reset();
}

int32_t TParticleSystem::DrawInLayer(TLayer& layer) {
    Trace(TraceParticles + 16);
    static_cast<void>(layer);
    return 0;
}

TParticleSystem_Manager::TParticleSystem_Manager(TLevelMedia* level) : Level(level) {
    Trace(TraceParticles + 17);
}

TParticleSystem_Manager::~TParticleSystem_Manager() {
    Trace(TraceParticles + 18);
    Clear();
}

TParticleSystem* TParticleSystem_Manager::CreateRain(int32_t capacity) {
    Trace(TraceParticles + 19);
    Systems.push_back(std::make_unique<TParticleSystem>(Level, TParticleSystemKind::Rain, std::max(capacity, 0)));
    TParticleSystem* system = Systems.back().get();
    Registered.push_back(system);
    return system;
}

TParticleSystem* TParticleSystem_Manager::CreateDrops(bool doNotRegister) {
    Trace(TraceParticles + 20);
    Systems.push_back(std::make_unique<TParticleSystem>(Level, TParticleSystemKind::Drops, DropSystemCapacity));
    TParticleSystem* system = Systems.back().get();
    if (!doNotRegister) {
        Registered.push_back(system);
    }
    return system;
}

bool TParticleSystem_Manager::Remove(TParticleSystem* system) {
    Trace(TraceParticles + 21);
    auto found = std::find_if(Systems.begin(), Systems.end(),
                              [system](const std::unique_ptr<TParticleSystem>& held) { return held.get() == system; });
    if (system == nullptr || found == Systems.end()) {
        return false;
    }
    Registered.erase(std::remove(Registered.begin(), Registered.end(), system), Registered.end());
    // Taken out of the list before it is freed, so that nothing finds it half-destroyed.
    std::unique_ptr<TParticleSystem> removed = std::move(*found);
    Systems.erase(found);
    removed.reset();
    return true;
}

void TParticleSystem_Manager::Clear() {
    Trace(TraceParticles + 22);
    Registered.clear();
    while (!Systems.empty()) {
        std::unique_ptr<TParticleSystem> last = std::move(Systems.back());
        Systems.pop_back();
        last.reset();
    }
}

void TParticleSystem_Manager::ForgetLinks() {
    Trace(TraceParticles + 23);
    for (const auto& system : Systems) {
        system->ForgetLinks();
    }
}

bool TParticleSystem_Manager::Owns(const TParticleSystem* system) const {
    Trace(TraceParticles + 24);
    return std::any_of(Systems.begin(), Systems.end(),
                       [system](const std::unique_ptr<TParticleSystem>& held) { return held.get() == system; });
}

bool TParticleSystem_Manager::IsRegistered(const TParticleSystem* system) const {
    Trace(TraceParticles + 25);
    return std::find(Registered.begin(), Registered.end(), system) != Registered.end();
}

} // namespace wx
