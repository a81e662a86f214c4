#pragma once
// Wind areas: a circle around the start point or a fan opening from the start point toward the end point
// that pushes characters and particles.
//
// This is the part of a wind that its level relies on: its placement and settings, its layer, the spline
// object it may be linked to, and its area as the collision grid files it. The push itself lives with the
// wind rules.

#include "core/mass_file_stream.h"
#include "core/my_geometry.h"
#include "media/layers.h"
#include "world/fragments.h"
#include "world/spline_obj.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace wx {

class TLevelMedia;
class TWobbix;
struct TParticle;

// Boost kinds whose winds follow their own rules.
constexpr int32_t WindTeleportKind = 18;
constexpr int32_t WindMagicGateKind = 19;
// The damping of a radial wind without its own on the object of a Teleport or Magic Gate: the body is
// held a little so that it does not shoot through the gate.
constexpr float WindGateDamping = 0.05f;

// What a wind asks of its level and roster. The defaults are a level without characters.
class TWindHost {
public:
    // The level's first character; nullptr for none.
    virtual TWobbix* FirstCharacter() const { return nullptr; }
    // The character that carries the boost (the roster's carrier lookup); nullptr for none.
    virtual TWobbix* CarrierOf(const TSplineObjBoost* boost) const {
        static_cast<void>(boost);
        return nullptr;
    }

protected:
    ~TWindHost() = default;
};

// The spacing of a copy made by Assign.
constexpr float WindCopyOffset = 100.0f;

// The gust strengths that winds following a carrier cycle through as they push particles, one table shared
// by every wind. Made once at program start by InitWindGusts.
constexpr int32_t WindGustCount = 64;
inline std::array<float, WindGustCount> WindGusts{};
// Fills WindGusts: entry i is Random(3000) x 0.015 (0 .. 44.985), the i-th draw of the run-time generator
// seeded with 100. The draws come from a generator of their own, so the program's generator is not moved.
void InitWindGusts();

// Everything the wind record and the switch rules set, kept apart so that a record is read into a copy and
// taken over only when it was read whole.
struct TWindData {
    TMyPoint Start{0.0f, 0.0f};
    TMyPoint End{100.0f, 0.0f};
    TMyPoint SavedStart{0.0f, 0.0f};
    TMyPoint SavedEnd{100.0f, 0.0f};
    float InnerRadius = 0.0f;
    float Damping = 0.0f;
    // Opening of a sector in radians.
    float Width = 0.0f;
    float Strength = 0.0f;
    bool Circular = false;
    bool FollowsCarrier = false;
    // On only while the object's boost is carried.
    bool CarriedGate = false;
    bool OnAtReset = true;
    // Active: the wind works in this step.
    bool On = true;
    bool PushesParticles = false;
    bool AffectsCharacters = true;
    std::string QuestName;
    // Set by the quest event; keeps the wind on until the next reset.
    bool QuestSwitch = false;
    // Read and written back, no effect in play.
    int32_t EditorValue = 0;
    // Switched by the level's first character being inside; with WholeBody every vertex must be.
    bool PresenceTrigger = false;
    bool WholeBody = false;
    int32_t OnDelay = 0;
    int32_t OffDelay = 0;
    bool Presence = false;
    int32_t OnCounter = 0;
    int32_t OffCounter = 0;
    // On only while the object's frame animation named AnimationName shows FirstFrame..LastFrame.
    bool AnimationGate = false;
    std::string AnimationName;
    int32_t FirstFrame = 0;
    int32_t LastFrame = 0;
    // On only while the object's boost is shown.
    bool BoostGate = false;
    // The object index the record names, -1 when it names none.
    int32_t ObjectIndex = -1;
    // Geometry, recomputed after every move and load.
    float Length = 0.0f;
    float HalfWidth = 0.0f;
    float Direction = 0.0f;
    float StartAngle = 0.0f;
    float EndAngle = 0.0f;
    TMyRect Bounds{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t GustIndex = 0;
    int32_t Layer = 0;
};

class TWind final : public TSplineObjWind, public TWindShape, public TLayerObject, public TWindData {
public:
    // A wind with default values.
    explicit TWind(TLevelMedia* level);
    // A wind with explicit values; the width is given in degrees.
    TWind(const TMyPoint& start, const TMyPoint& end, float widthDegrees, float strength, TLevelMedia* level);
    ~TWind() override;
    TWind(const TWind&) = delete;
    TWind& operator=(const TWind&) = delete;

    // The wind a level makes before it reads a wind record into it.
    static std::unique_ptr<TWind> CreateDefault(TLevelMedia* level);

    // One wind record. A named object index links the wind to that object of the list (the level's spline
    // objects, or the selection of an object group); an index outside the list links nothing. False when
    // the record is cut; the wind then keeps what it held before.
    bool LoadFromStream(TMassFileStream& stream, std::span<const std::unique_ptr<TSplineObj>> objects);
    bool LoadFromStream(TMassFileStream& stream, std::span<TSplineObj* const> selection);
    // Presence off, on := on at reset, back to the saved placement, quest switch and the presence
    // counters cleared.
    void Reset();
    // Length, direction, edge angles and bounds from the placement.
    void UpdateGeometry();

    // Nothing for nullptr; otherwise every setting of the other wind, its points included, then this copy
    // moves WindCopyOffset along x.
    void Assign(const TWind* other);
    // Links both ways.
    void LinkObject(TSplineObj* object) override;
    // Clears the link and the object's side.
    void UnlinkObject() override;
    // Clears the link only: the level is deleting the object.
    void ForgetObject();
    void MoveBy(float dx, float dy);
    // No object is linked.
    bool IsFree() const { return Object == nullptr; }

    // ---- The push and the switch ----

    // The push the wind gives at a point (a vertex or a particle); false where it gives none.
    bool ForceAt(const TMyPoint& point, TMyPoint& force) const;
    // The point lies in the area the presence trigger watches.
    bool Contains(const TMyPoint& point) const;
    // The boost of the linked object; nullptr without one.
    TSplineObjBoost* ObjectBoost() const { return Object != nullptr ? Object->Boost : nullptr; }
    // Presence off; an active wind that follows a carrier moves its start onto the carrier's centre.
    void FollowCarrier(const TWindHost& host);
    // The switch of this step: the quest switch, the presence trigger, then the boost, animation and
    // carried gates, each later one overruling the earlier.
    void UpdateSwitch(const TWindHost& host);
    // Active winds only: every particle of the list gets 4 x factor x the force at its position.
    void PushParticles(TParticle* head, float factor);
    // Active winds only: particles strictly inside the zone are spared; every other particle with a force
    // gets it scaled by the next gust of the table.
    void PushParticlesWithGusts(TParticle* head, const TMyRect& zone, float factor);

    // TWindShape
    TWindArea GridArea() const override;

    // TLayerObject
    TLayerObjectKind LayerKind() const override { return TLayerObjectKind::Wind; }
    int32_t LayerIndex() const override { return Layer; }
    void SetLayerIndex(int32_t index) override { Layer = index; }
    int32_t DrawInLayer(TLayer& layer) override;

    TLevelMedia* Level = nullptr;
    // Not owned.
    TSplineObj* Object = nullptr;

private:
    // ForceAt without the call trace, for the particle loops.
    bool PushAt(const TMyPoint& point, TMyPoint& force) const;
    bool LoadRecord(TMassFileStream& stream, const std::function<TSplineObj*(int32_t)>& objectAt);
};

} // namespace wx
