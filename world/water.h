#pragma once
// Bodies of water.
//
// This is the part of a water that its level relies on: its record in the level file, its layer, its
// bounds and seed point, and its surface as the collision grid looks it up. The waves, splashes and
// drawing live with the water rules.

#include "core/mass_file_stream.h"
#include "core/my_geometry.h"
#include "media/layers.h"
#include "media/materials.h"
#include "world/fragments.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {

class TLevelMedia;
class TMesh;

// The sideways wobble of a rising bubble by its phase (0 .. 31): entry i is 0.3 x sin(i x pi / 16), one
// full turn over the table. Made once at program start by InitBubbleWobble, with the simulation's own sine
// so that every machine has the same table.
constexpr int32_t BubbleWobbleCount = 32;
inline std::array<float, BubbleWobbleCount> BubbleWobble{};
void InitBubbleWobble();

// One column of the surface: a spring on the level line at one outline point.
struct TWaterColumn {
    // Index of the surface point in the outline and of its vertex in the mesh.
    int32_t VertexIndex = 0;
    float FrontForce = 0.0f;
    float FrontVelocity = 0.0f;
    float BackForce = 0.0f;
    float BackVelocity = 0.0f;
    float BackHeight = 0.0f;
    // How far a crest may rise above, and a trough sink below, the level line (0 to 50).
    float RiseLimit = 0.0f;
    float SinkLimit = 0.0f;
    // Neighbour columns, -1 at the end of a surface run.
    int32_t Left = -1;
    int32_t Right = -1;
    // The first Int32 of the stored column; carried so that a body written back is the same.
    int32_t Reserved = 0;
};

// A point inside the body that releases rising bubbles: the settings its record holds.
struct TWaterSpout {
    TMyPoint Position{0.0f, 0.0f};
    float Rate = 0.0f;
    float Spread = 0.0f;
    float Direction = 0.0f;
    float Speed = 0.0f;
    float Push = 0.04f;
};

struct TWaveSource {
    int32_t Column = 0;
    int32_t Countdown = 0;
    float Strength = 0.0f;
};

constexpr int32_t WaterWaveSourceSlots = 20;
constexpr int32_t WaterMaterialSlots = 3;

// Everything the water record sets, kept apart so that a record is read into a copy and taken over only
// when it was read whole.
struct TWaterData {
    std::string Name;
    int32_t Layer = 0;
    TMyRect Bounds{0.0f, 0.0f, 0.0f, 0.0f};
    // The point the surface is traced from; its Y is the level line, the Y of the calm surface.
    TMyPoint SeedPoint{0.0f, 0.0f};
    bool Acid = false;
    float AcidStrength = 1.0f;
    std::vector<TMyPoint> Outline;
    std::vector<TWaterColumn> Columns;
    std::vector<TWaterSpout> Spouts;
    float GravityFactor = -1.0f;
    std::string ParticleTextureName = "Effects\\kvapka7.png";
    uint32_t TopColour = 0x96373782u;
    uint32_t BottomColour = 0xDC0F0F50u;
    uint32_t StripColour = 0;
    uint32_t SplashStartColour = 0x969B9BE6u;
    uint32_t SplashEndColour = 0x969B9BE6u;
    uint32_t BubbleColour = 0x4B646464u;
    float FrictionFactor = 1.0f;
    float Damping = 0.975f;
    float SplashStrengthFactor = 1.0f;
    float SplashDropSizeFactor = 1.0f;
    float SplashDropSpeedFactor = 1.0f;
    bool Wobble = false;
    int32_t WobbleMinPeriod = 20;
    int32_t WobbleMaxPeriod = 100;
    float WobbleRangeX = 0.08f;
    float WobbleRangeY = 0.08f;
    float TextureScrollFactor = 0.0f;
    std::array<TWaveSource, WaterWaveSourceSlots> WaveSources{};
    int32_t WaveSourceCount = 0;
    int32_t WaveWidth = 4;
    float WaveAmplitude = 2.0f;
    int32_t WavePeriod = 30;
    int32_t SurfaceCounter = 0;
    // Bottom of the bounds minus the level line.
    float Depth = 0.0f;
    bool Valid = false;
};

class TWater final : public TWaterShape, public TLayerObject, public TWaterData {
public:
    explicit TWater(TLevelMedia* level);
    ~TWater() override;
    TWater(const TWater&) = delete;
    TWater& operator=(const TWater&) = delete;

    // One water record. False when the record is cut or a count does not fit the data left; the water then
    // keeps what it held before.
    bool LoadFromStream(TMassFileStream& stream);
    // Back to the calm surface of the level line: forces, velocities, wave countdowns and the counter.
    void Reset();

    // Moves the water and its seed point by (dx, dy).
    void Move(float dx, float dy);
    // The outline's rectangle raised by 50 at the top, and the depth below the level line.
    void UpdateBounds();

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
    // The water, drop and bubble materials: children of the level's water parents when the level has a
    // material manager, else owned by the water.
    std::array<TMaterial*, WaterMaterialSlots> Materials{};
    // The triangulated body; its sections come from the record when it stores them.
    std::unique_ptr<TMesh> Mesh;
    // Z of the body when drawn: every new water lies a little behind the one before.
    float DrawDepth = 0.0f;

private:
    std::array<std::unique_ptr<TMaterial>, WaterMaterialSlots> OwnMaterials;
};

} // namespace wx
