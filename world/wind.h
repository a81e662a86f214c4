#pragma once
// Wind areas: a circle around the start point or a fan opening from the start point toward the end point
// that pushes characters and particles.
//
// This is the part of a wind that its level relies on: its placement and settings, its layer, the spline
// object it may be linked to, and its area as the collision grid files it. The push itself lives with the
// wind rules.

#include "core/my_geometry.h"
#include "media/layers.h"
#include "world/fragments.h"
#include "world/spline_obj.h"

#include <cstdint>
#include <string>

namespace wx {

class TLevelMedia;

// The spacing of a copy made by Assign.
constexpr float WindCopyOffset = 100.0f;

class TWind final : public TSplineObjWind, public TWindShape, public TLayerObject {
public:
    // A wind with default values.
    explicit TWind(TLevelMedia* level);
    // A wind with explicit values; the width is given in degrees.
    TWind(const TMyPoint& start, const TMyPoint& end, float widthDegrees, float strength, TLevelMedia* level);
    ~TWind() override;
    TWind(const TWind&) = delete;
    TWind& operator=(const TWind&) = delete;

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

    // TWindShape
    TWindArea GridArea() const override;

    // TLayerObject
    TLayerObjectKind LayerKind() const override { return TLayerObjectKind::Wind; }
    int32_t LayerIndex() const override { return Layer; }
    void SetLayerIndex(int32_t index) override { Layer = index; }
    int32_t DrawInLayer(TLayer& layer) override;

    TLevelMedia* Level = nullptr;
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
    bool OnAtReset = true;
    bool On = true;
    bool PushesParticles = false;
    std::string QuestName;
    bool QuestSwitch = false;
    int32_t Layer = 0;
    // Not owned.
    TSplineObj* Object = nullptr;
};

} // namespace wx
