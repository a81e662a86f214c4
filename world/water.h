#pragma once
// Bodies of water.
//
// This is the part of a water that its level relies on: its layer, its bounds and seed point, and its
// surface as the collision grid looks it up. The waves, splashes and drawing live with the water rules.

#include "core/my_geometry.h"
#include "media/layers.h"
#include "world/fragments.h"

#include <cstdint>
#include <string>

namespace wx {

class TLevelMedia;

class TWater final : public TWaterShape, public TLayerObject {
public:
    explicit TWater(TLevelMedia* level);
    ~TWater() override;
    TWater(const TWater&) = delete;
    TWater& operator=(const TWater&) = delete;

    // Moves the water and its seed point by (dx, dy).
    void Move(float dx, float dy);

    // TWaterShape: the surface has no triangles until it is built.
    TMyRect GridBounds() const override { return Bounds; }
    int32_t GridTriangleCount() const override { return 0; }
    bool GridTriangle(int32_t index, TMyPoint& a, TMyPoint& b, TMyPoint& c) const override;

    // TLayerObject
    TLayerObjectKind LayerKind() const override { return TLayerObjectKind::Water; }
    int32_t LayerIndex() const override { return Layer; }
    void SetLayerIndex(int32_t index) override { Layer = index; }
    int32_t DrawInLayer(TLayer& layer) override;

    TLevelMedia* Level = nullptr;
    std::string Name;
    int32_t Layer = 0;
    TMyRect Bounds{0.0f, 0.0f, 0.0f, 0.0f};
    // The point the surface is traced from.
    TMyPoint SeedPoint{0.0f, 0.0f};
    bool Acid = false;
};

} // namespace wx
