#pragma once
// Particle systems: a pool of particles, the emitter that makes them, and the manager that owns every
// system of a level.
//
// This is the part of the particle systems that the level relies on: identity, layer, texture and
// material, the emitter's settings that the level sets by value, and the emitter's links to a spline
// object, a boost, a wind area, a character and a second system. The particles' motion and drawing live
// with the particle rules.
//
// Every link is a plain pointer; the level's ForgetObject clears the links to an object before it goes,
// and the manager's ForgetLinks clears them all before the level frees its objects.

#include "core/my_geometry.h"
#include "media/layers.h"
#include "media/materials.h"
#include "world/spline_obj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {

class TBoost;
class TLevelMedia;
class TMyTexture;
class TParticleSystem;
class TWind;
class TWobbix;

// Particles of a new drop system.
constexpr int32_t DropSystemCapacity = 1024;

class TParticleSystem_Emiter final : public TSplineObjEmitter {
public:
    explicit TParticleSystem_Emiter(TParticleSystem* system);
    ~TParticleSystem_Emiter();
    TParticleSystem_Emiter(const TParticleSystem_Emiter&) = delete;
    TParticleSystem_Emiter& operator=(const TParticleSystem_Emiter&) = delete;

    // Nothing when the same object is attached; otherwise leaves the old object and registers with the new
    // one. nullptr detaches.
    void AttachObject(TSplineObj* object);
    void SetLinkedSystem(TParticleSystem* system);
    void SetWind(TWind* wind);
    void SetCharacter(TWobbix* character);
    void SetBoost(TBoost* boost);
    void ForgetLinkedSystem();
    void ForgetWind();
    void ForgetCharacter();
    // Clears the object, boost, wind and character links without telling them.
    void ForgetLinks();
    void SetStartColor(uint32_t colour) { StartColour = colour; }
    void SetEndColor(uint32_t colour) { EndColour = colour; }

    // TSplineObjEmitter
    int32_t DrawPass() const override { return DrawPassValue; }
    bool IsFree() const override { return Free; }
    int32_t SystemLayer() const override;
    int32_t Render() override;
    void DetachObject() override { Object = nullptr; }
    bool RestartWhenShown() const override { return RestartShown; }
    bool RestartWhenHidden() const override { return RestartHidden; }
    void Restart(int32_t kind) override;
    bool RestartOnPlay() const override { return false; }
    void RestartEmission() override {}

    TParticleSystem* System = nullptr;

    // The values of the drop emitter record, in record order.
    TMyPoint Position{0.0f, 0.0f};
    TMyPoint Velocity{0.0f, 0.0f};
    float MinimumSize = 0.0f;
    float MaximumSize = 0.0f;
    float Spread = 0.0f;
    float SpeedRange = 0.0f;
    uint32_t StartColour = 0xFFFFFFFFu;
    uint32_t EndColour = 0xFFFFFFFFu;
    uint8_t WaterCoupling = 0;
    int32_t Interval = 0;
    int32_t IntervalRange = 0;
    int32_t Lives = 0;
    float ImpactFactor = 0.0f;
    float TouchProbability = 1.0f;
    float MinimumBounceSpeed = 0.0f;
    float MaximumBounceSpeed = 0.0f;
    float DissolveAmount = 0.0f;
    float EnergyLoss = 0.0f;
    uint8_t FadeOutStep = 0;
    float CarryFactor = 0.0f;
    uint8_t DirectionTable = 0;
    uint8_t RenderMode = 0;
    TMyPoint Size{0.0f, 0.0f};
    float Drag = 1.0f;
    float Damping = 1.0f;
    int32_t Burst = 0;
    uint8_t DrawPassValue = 0;
    float ReservedSingle = 0.0f;
    uint8_t FadeInStep = 0;
    uint8_t EmissionMode = 0;
    bool RestartShown = false;
    bool RestartHidden = false;
    uint8_t ScaleTable = 0;
    float BounceFactor = 0.3f;
    bool RandomDirectionStart = false;
    bool Collide = true;
    bool CarriedWindsPush = true;
    bool OwnWindOnly = false;
    float SizeChange = 0.0f;
    bool Free = false;
    // 0: no limit.
    float SpawnDistanceLimit = 0.0f;
    bool AlwaysSpawn = false;
    // The level's emitter list index of the linked system; -1 none.
    int32_t LinkedIndex = -1;

    // Not owned.
    TSplineObj* Object = nullptr;
    TParticleSystem* LinkedSystem = nullptr;
    TWind* Wind = nullptr;
    TWobbix* Character = nullptr;
    TBoost* Boost = nullptr;
};

using TDrops_Emiter = TParticleSystem_Emiter;

enum class TParticleSystemKind { Drops, Rain };

class TParticleSystem final : public TLayerObject {
public:
    TParticleSystem(TLevelMedia* level, TParticleSystemKind kind, int32_t capacity);
    ~TParticleSystem();
    TParticleSystem(const TParticleSystem&) = delete;
    TParticleSystem& operator=(const TParticleSystem&) = delete;

    // Clears the emitter's object, boost, wind and character links.
    void ForgetLinks() { Emiter->ForgetLinks(); }
    void SetLayer(int32_t layer) { Layer = layer; }

    // TLayerObject
    TLayerObjectKind LayerKind() const override { return TLayerObjectKind::ParticleSystem; }
    int32_t LayerIndex() const override { return Layer; }
    void SetLayerIndex(int32_t index) override { Layer = index; }
    int32_t DrawInLayer(TLayer& layer) override;
    bool IsHidden() const override { return Hidden; }
    const TLayerObject* Emitter() const override { return Emiter->Object; }

    TLevelMedia* Level = nullptr;
    TParticleSystemKind Kind = TParticleSystemKind::Drops;
    int32_t Capacity = 0;
    std::string Name;
    int32_t Layer = 0;
    bool Hidden = false;
    // Advanced on every step instead of on alternate steps.
    bool AdvanceEveryStep = false;
    float WindFactor = 0.0f;
    float Gravity = 0.0f;
    TMyTexture* Texture = nullptr;
    std::unique_ptr<TMaterial> Material;
    std::unique_ptr<TParticleSystem_Emiter> Emiter;
};

class TParticleSystem_Manager {
public:
    explicit TParticleSystem_Manager(TLevelMedia* level);
    ~TParticleSystem_Manager();
    TParticleSystem_Manager(const TParticleSystem_Manager&) = delete;
    TParticleSystem_Manager& operator=(const TParticleSystem_Manager&) = delete;

    TParticleSystem* CreateRain(int32_t capacity);
    // A new drop system, registered for ticking unless doNotRegister.
    TParticleSystem* CreateDrops(bool doNotRegister);
    // Removes and frees the system; false when the manager does not hold it.
    bool Remove(TParticleSystem* system);
    void Clear();
    void ForgetLinks();
    bool Owns(const TParticleSystem* system) const;
    bool IsRegistered(const TParticleSystem* system) const;
    int32_t Count() const { return static_cast<int32_t>(Systems.size()); }

    TLevelMedia* Level = nullptr;
    // Every system, in creation order.
    std::vector<std::unique_ptr<TParticleSystem>> Systems;
    // The systems the manager advances.
    std::vector<TParticleSystem*> Registered;
};

} // namespace wx
