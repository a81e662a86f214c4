#pragma once
// Bodies of water.
//
// A water is a closed basin outline whose upper edge lies on the level line, filled by a triangulated mesh.
// Its surface is a chain of spring columns on the mesh's surface vertices that carry waves; wave sources
// keep it moving, bubble spouts release rising bubbles, and characters and bubbles splash it. The collision
// grid files the mesh triangles, so the level finds the water at a point through the grid.
//
// Everything the water does in its step is part of the lockstep simulation: the random draws of the wave
// sources, the bubbles and the texture wobble come from the run-time generator in the order written here.
// Drawing (water_draw.cpp) reads the state and changes none of it.

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "core/my_geometry.h"
#include "media/layers.h"
#include "media/materials.h"
#include "world/fragments.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace wx {

class TLevelMedia;
class TParticleSystem;
class TMesh;
class TWater;
class TWobbix;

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
    // The mesh vertex the column moves: VertexIndex once the mesh is built and the index lies inside its
    // vertices, else -1 (such a column stays on the level line, is not drawn and takes no splash).
    int32_t Vertex = -1;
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

// One rising bubble of a spout.
struct TWaterBubble {
    float X = 0.0f;
    float Y = 0.0f;
    float PreviousX = 0.0f;
    float PreviousY = 0.0f;
    // Also the wobble amplitude and the half size when drawn.
    float Size = 0.0f;
    // The horizontal and vertical speeds the bubble tends to; negative is upwards.
    float Drift = 0.0f;
    float RiseSpeed = 0.0f;
    float VelX = 0.0f;
    float VelY = 0.0f;
    // Index into BubbleWobble, 0 .. 31.
    int32_t Phase = 0;
    int32_t Ticks = 0;
    float Push = 0.0f;
    // The bubble breaks the surface with a splash.
    bool Splash = false;
};

// A point inside the body that releases rising bubbles.
class TBubbleSpout {
public:
    static constexpr int32_t MaxBubbles = 2000;
    static constexpr int32_t GrowBy = 500;
    // The highest rate a record may ask for: more bubbles a step than may ever be alive.
    static constexpr float MaxRate = 2000.0f;

    explicit TBubbleSpout(TWater* water = nullptr) : Water(water) {}

    // The record inside the water record; the rate is kept to 0 .. MaxRate (not a number reads as 0).
    void ReadFromStream(TMassFileStream& stream);
    // Releases the bubbles owed by the rate, then moves every bubble and pushes the characters it passes.
    void Update(std::span<TWobbix* const> characters);
    void Emit();
    void Reset();

    TWater* Water = nullptr;
    TMyPoint Position{0.0f, 0.0f};
    // Grows in steps of GrowBy and never shrinks; the first BubbleCount entries are alive.
    std::vector<TWaterBubble> Bubbles;
    int32_t BubbleCount = 0;
    // Around the bubbles, rebuilt every update: it finds the characters they may touch and culls drawing.
    TMyRect BubbleRect{0.0f, 0.0f, 0.0f, 0.0f};
    // Bubbles released since the last reset.
    int32_t Serial = 0;
    // Bubbles per update.
    float Rate = 1.0f;
    // Half width of the release cone and its rotation, in radians.
    float Spread = 0.3490658f;
    float Direction = 0.0f;
    float Speed = 1.0f;
    // Factor of the push on characters.
    float Push = 0.04f;
    // Fractional bubbles owed.
    float Accumulator = 0.0f;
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
    std::vector<TBubbleSpout> Spouts;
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
    // The leading mesh cells whose top lies on the level line.
    int32_t SurfaceCellCount = 0;
};

// One splash drop thrown by a character entering or leaving a water, every random draw made.
struct TWaterSplashDrop {
    TMyPoint Position{0.0f, 0.0f};
    float VelX = 0.0f;
    float VelY = 0.0f;
    float Size = 0.0f;
    int32_t Life = 70;
    uint32_t StartColour = 0;
    uint32_t EndColour = 0;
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
    // Builds the body from the stored outline at the seed point (x, y): the mesh, its cells, lights and
    // colours, and the columns' vertices. Nothing when both are 0.
    void Rebuild(float x, float y);
    // Back to the calm surface of the level line: forces, velocities, wave countdowns, the counter, the
    // wobble and the spouts.
    void Reset();
    // One simulation step: the surface springs, the spouts, the wave sources (only while stepParity is 0)
    // and the texture wobble. The spouts' bubbles push the characters they pass.
    void Update(uint8_t stepParity, std::span<TWobbix* const> characters);
    void StepSurface();
    void StepWaves(uint8_t stepParity);
    void StepSpouts(std::span<TWobbix* const> characters);
    // The surface disturbed at x: the two nearest columns within 35 take the strength.
    void Splash(float x, float strength);
    // The water keeps no free bubbles: nothing happens and the answer is false.
    bool AddBubble(bool splash, float x, float y, float vx, float vy, float push);
    // One splash drop at the position with its velocity and size, in the water's splash colours.
    TWaterSplashDrop SpawnSplashDrop(TMyPoint position, float vx, float vy, float size);
    // Moves the bubbles of one list, removing those that splash or rise past the kill line, and pushes
    // the skin of the characters they pass (when pushCharacters is set).
    void StepBubbles(std::vector<TWaterBubble>& bubbles, int32_t& count, bool pushCharacters,
                     std::span<TWobbix* const> characters, float killLine, TMyRect& rect);

    // Moves the water and its seed point by (dx, dy) and builds its columns again; the grid gives the
    // columns' clearance to the level geometry (none without a grid).
    void Move(float dx, float dy, const TFragments* grid = nullptr);
    // The columns from the outline points on the level line.
    void BuildColumns(const TFragments* grid);
    // The outline's rectangle raised by 50 at the top, and the depth below the level line.
    void UpdateBounds();
    void ApplyGradient();

    // The front surface height of a column: its vertex's Y, the level line for a column without a vertex.
    float FrontY(const TWaterColumn& column) const;
    float ColumnX(const TWaterColumn& column) const;

    // TWaterShape: the triangles of the current mesh.
    TMyRect GridBounds() const override { return Bounds; }
    int32_t GridTriangleCount() const override;
    bool GridTriangle(int32_t index, TMyPoint& a, TMyPoint& b, TMyPoint& c) const override;

    // TLayerObject
    TLayerObjectKind LayerKind() const override { return TLayerObjectKind::Water; }
    int32_t LayerIndex() const override { return Layer; }
    void SetLayerIndex(int32_t index) override { Layer = index; }
    int32_t DrawInLayer(TLayer& layer) override;

    // Drawing (water_draw.cpp): the body, its surface strip and its bubbles; the counter grows by the
    // triangles drawn.
    void Render(int32_t& drawCounter);
    void DrawSurface();
    void DrawBubbles(TMaterial* material);

    TLevelMedia* Level = nullptr;
    // The splash drops the characters throw; owned by the level's particle manager, nullptr until the level
    // gives the water one.
    TParticleSystem* Particles = nullptr;
    // The water, drop and bubble materials: children of the level's water parents when the level has a
    // material manager, else owned by the water.
    std::array<TMaterial*, WaterMaterialSlots> Materials{};
    // The triangulated body; its sections come from the record when it stores them.
    std::unique_ptr<TMesh> Mesh;
    // Z of the body when drawn: every new water lies a little behind the one before.
    float DrawDepth = 0.0f;
    // One per texture coordinate of the mesh while the wobble is on.
    std::vector<TWobblePoint> WobblePoints;

private:
    // The vertex array the columns move: the mesh's deformed vertices when it has any, else its base ones.
    std::vector<TMyPoint>* SurfaceVertices();
    const std::vector<TMyPoint>* SurfaceVertices() const;
    void SetFrontY(const TWaterColumn& column, float y);
    void AttachSpouts();

    std::array<std::unique_ptr<TMaterial>, WaterMaterialSlots> OwnMaterials;
};

} // namespace wx
