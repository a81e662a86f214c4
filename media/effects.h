#pragma once
// The level's background effects: the sky behind every layer, the fog sheet drawn in one layer, and the
// short camera zoom-in.
//
// The sky draws a vertical colour gradient (when the renderer clears a view), a field of star tiles, a
// textured disc with an optional quad over it, and a cell layer: a grid of 6 x 6 textured cells that
// scrolls and whose grid points wobble between random targets. The fog is the same kind of cell sheet,
// translucent, with every cell fading its opacity up and down on its own. Both have a parallax depth of
// their own and compute their view from the level camera at every draw.
//
// Sky and fog are stepped inside the play step and rebuilt at every restart, and they draw from the
// run-time random generator while they do. Those draws are part of the lockstep stream that every peer
// repeats, so each one is made in the order the rules give, also for values nothing ever shows (the cell
// brightness of the sky, the clouds). Drawing makes no draw at all.
//
// The level lives above the media engine. What the effects read of it at a draw (camera, zoom, detail
// scale) comes through TEffectsView, which the level fills; its materials come through TLevelMedia.

#include "core/color4f.h"
#include "core/mass_file_stream.h"
#include "core/my_geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace wx {

class TLevelMedia;
class TMaterial;
class TMesh;
class TMyTexture;

// The level camera as the effects see it; the zoom effect changes only Zoom.
struct TEffectsCamera {
    TMyPoint Centre{};
    float ViewportWidth = 0.0f;
    float ViewportHeight = 0.0f;
    float Zoom = 1.0f;
};

// What the sky and fog read of their level at a draw; the level keeps it up to date.
struct TEffectsView {
    TEffectsCamera Camera;
    // The followed character's own camera centre and viewport; the size is zero except in split screen.
    TMyPoint PlayerCentre{};
    float PlayerViewportWidth = 0.0f;
    float PlayerViewportHeight = 0.0f;
    // The level's detail scale: 1.0, 0.5 or 0.25.
    float DetailScale = 1.0f;
};

// A grid point that wanders between random targets: eased from From to To over Period steps.
struct TCellWobble {
    int32_t Time = 0;
    int32_t Period = 10;
    TMyPoint Offset{};
    TMyPoint From{};
    TMyPoint To{};
};

// The scrolling, wobbling sheet of cells that the sky's cell layer and the fog share: the parameters and
// what derives from them.
struct TCellSheet {
    static constexpr int32_t Columns = 6;
    static constexpr int32_t Rows = 6;

    // Derives the animation values. width and height below 1 become 60, a depth below 0.001 becomes
    // 0.001; change and wobble are percentages, the direction is in degrees.
    void SetParameters(float depth, float cellHeight, float cellWidth, float change100, float wobble100, float speed,
                       float directionDegrees);
    // The same with the stored values (the direction goes to degrees and back).
    void SetStoredParameters();
    // A cell size below 1 has no cells to draw (and nothing to divide by).
    bool HasCells() const { return CellSizeX >= 1.0f && CellSizeY >= 1.0f; }
    // Moves the scroll offset by steps, each coordinate wrapped into 0 .. pattern size.
    void Scroll(int32_t steps);
    // A new random wobble target within the amplitude; draws x, then y.
    TMyPoint RandomWobbleTarget() const;
    // Starts the wobble of a cell from random values: from, to, then the period.
    void RandomWobbleStart(TCellWobble& wobble) const;
    // One step of a cell's wobble; a new target (and period) when the leg is over.
    void StepWobble(TCellWobble& wobble, int32_t steps) const;

    // Radians.
    float Direction = 0.0f;
    float Speed = 0.0f;
    // Fractions.
    float Wobble = 0.0f;
    float Change = 0.0f;
    float CellWidth = 0.0f;
    float CellHeight = 0.0f;
    // At least 0.001 once the parameters are set.
    float Depth = 0.001f;

    float SpeedPerStep = 0.0f;
    float SpeedX = 0.0f;
    float SpeedY = 0.0f;
    // Cell width and height × 0.006 / depth.
    float CellFactorX = 0.0f;
    float CellFactorY = 0.0f;
    float CellSizeX = 0.0f;
    float CellSizeY = 0.0f;
    float PatternWidth = 0.0f;
    float PatternHeight = 0.0f;
    int32_t WobbleAmplitudeX = 0;
    int32_t WobbleAmplitudeY = 0;
    // trunc(150 / change); 0 when change is 0.
    int32_t WobblePeriod = 0;

    float ScrollX = 0.0f;
    float ScrollY = 0.0f;
};

struct TSkyCell {
    int32_t Brightness = 0;
    int32_t BrightnessFrom = 0;
    int32_t BrightnessTo = 0;
    int32_t BrightnessTime = 0;
    int32_t BrightnessPeriod = 0;
    TCellWobble Wobble;
};

// Clouds are placed and turned but never drawn; their draws keep the random stream in step.
struct TSkyCloud {
    TMyPoint Position{};
    float Size = 0.0f;
    uint32_t Colour = 0;
    int32_t Spin = 0;
    TMyTexture* Texture = nullptr;
};

constexpr int32_t SkyStarTileColumns = 6;
constexpr int32_t SkyStarTileRows = 6;
constexpr int32_t SkyCloudTextureCount = 5;
// The marker of the material record in the sky record, and of the optional blocks.
constexpr int32_t SkyMaterialMarker = 1111;
constexpr uint8_t SkyCloudMarker = 0xDE;
constexpr uint8_t FogColourMarker = 0xDE;
constexpr int32_t SkyReservedCloudBytes = 16;
constexpr int32_t SkyReservedEndBytes = 2;
constexpr int32_t FogReservedBytes = 15;
// More clouds than this in a record is taken for damage.
constexpr int32_t SkyMaxClouds = 100000;
// The rim vertices of the disc's triangle fan.
constexpr int32_t SkyDiscSegments = 30;

class TMSky {
public:
    explicit TMSky(TLevelMedia* level);
    ~TMSky();
    TMSky(const TMSky&) = delete;
    TMSky& operator=(const TMSky&) = delete;

    // Reads the sky record; false when the stream failed or a value is out of its range. The caller
    // rebuilds the sky afterwards.
    bool LoadFromStream(TMassFileStream& stream);
    // Everything derived, drawn again from the run-time generator: scroll, parameters, star tiles,
    // clouds and cells.
    void Rebuild();
    void Reset() { Rebuild(); }
    void SetParameters(float depth, float cellHeight, float cellWidth, float change100, float wobble100, float speed,
                       float directionDegrees);
    // One simulation step (called with 1).
    void Update(int32_t steps);
    // Stars, disc, quad and cell layer; counter grows by the primitives drawn.
    void Draw(int32_t& counter);
    // The gradient over the whole view; the renderer calls it when it clears a view.
    void DrawGradient();
    // The view rectangle the sky shows now.
    TMyRect ComputeView() const;

    TLevelMedia* Level = nullptr;
    // The level's view; nullptr draws around the origin with the renderer's stored viewport.
    const TEffectsView* View = nullptr;

    // The base colour of the sky; the gradient always draws both colours opaque.
    uint32_t GradientTop = 0;
    uint32_t GradientBottom = 0;

    TCellSheet Sheet;
    // Columns of cells.
    std::vector<std::vector<TSkyCell>> Cells;
    uint8_t CellsShown = 0;
    uint32_t CellTop = 0;
    uint32_t CellBottom = 0;
    int32_t CellTexture = 109;
    // A copy of the level's fixed material 0 with lighting off.
    TMaterial* Material = nullptr;
    TMyRect ViewRect{};

    uint8_t StarsShown = 0;
    int32_t StarTexture = 0;
    int32_t StarCount = 0;
    std::array<std::unique_ptr<TMesh>, SkyStarTileColumns * SkyStarTileRows> StarTiles;
    float StarTileSize = 0.0f;
    uint32_t StarColour1 = 0;
    uint32_t StarColour2 = 0;
    float StarSize1 = 0.0f;
    float StarSize2 = 0.0f;

    uint8_t CloudsOn = 0;
    uint32_t CloudColour1 = 0;
    uint32_t CloudColour2 = 0;
    int32_t CloudCount = 100;
    float CloudSpread = 0.0f;
    float CloudSizeMin = 40.0f;
    float CloudSizeMax = 100.0f;
    std::array<TMyTexture*, SkyCloudTextureCount> CloudTextures{};
    std::vector<TSkyCloud> Clouds;
    int32_t CloudSpinCountdown = 0;

    uint8_t DiscShown = 0;
    TMyPoint DiscPosition{500.0f, 500.0f};
    int32_t DiscTexture = 107;
    float DiscSize = 1.0f;
    // Radians.
    float QuadAngle = 0.87266463f;
    uint32_t DiscColour = 0xFFC8C8C8u;

    uint8_t QuadShown = 0;
    int32_t QuadTexture = 108;
    uint32_t QuadColour = 0x9BFFFFFFu;
    float QuadScale = 1.0f;
    // 1: the quad is drawn before the disc; 0: after the cell layer.
    uint8_t QuadFirst = 0;

private:
    void RebuildStarTiles();
    void RebuildClouds();
    void RebuildCells();
    void UpdateClouds(int32_t steps);
    void DrawStars(int32_t& counter);
    void DrawDisc();
    void DrawQuad();
    void DrawCells(int32_t& counter);

    // The material when the level has no material manager.
    std::unique_ptr<TMaterial> OwnMaterial;
};

struct TFogCell {
    float Opacity = 0.0f;
    float OpacityFrom = 0.0f;
    float OpacityTo = 0.0f;
    int32_t OpacityTime = 0;
    int32_t OpacityPeriod = 0;
    TCellWobble Wobble;
};

class TMFog {
public:
    // The defaults, their parameters and a first rebuild.
    explicit TMFog(TLevelMedia* level);
    ~TMFog();
    TMFog(const TMFog&) = delete;
    TMFog& operator=(const TMFog&) = delete;

    // Reads the fog record, then sets the parameters and rebuilds; false when the stream failed.
    bool LoadFromStream(TMassFileStream& stream);
    // The cells' wobble is reset only when reset is set.
    void SetParameters(bool reset, float depth, float cellHeight, float cellWidth, float change100, float wobble100,
                       float speed, float directionDegrees);
    // A new cell grid with random start values.
    void Rebuild();
    void Reset() { Rebuild(); }
    void Update(int32_t steps);
    // Nothing unless shown; counter grows by the primitives drawn.
    void Draw(int32_t& counter);
    TMyRect ComputeView() const;
    // The lowest and highest cell opacity.
    float LowOpacity() const { return SecondColour.A; }
    float HighOpacity() const { return Colour.A; }

    TLevelMedia* Level = nullptr;
    const TEffectsView* View = nullptr;

    TCellSheet Sheet;
    std::vector<std::vector<TFogCell>> Cells;
    // The layer the fog is drawn in.
    int32_t Layer = 0;
    uint8_t Shown = 0;
    // Its alpha is the highest cell opacity.
    TColor4f Colour{1.0f, 1.0f, 1.0f, 0.9f};
    // Only its alpha is used: the lowest cell opacity.
    TColor4f SecondColour{1.0f, 1.0f, 1.0f, 0.0f};
    int32_t Texture = 290;
    TMaterial* Material = nullptr;
    TMyRect ViewRect{};

private:
    std::unique_ptr<TMaterial> OwnMaterial;
};

// The level's fog by the name the level uses for it.
using TFog = TMFog;

// A short zoom-in of the level camera, in seconds. It is created finished.
class TCameraEffects {
public:
    // While running: camera zoom := factor × (0.5 + 0.5 × (1 - EaseFall(time / duration))).
    void Apply(TEffectsCamera& camera) const;
    // While running, time += seconds (the level passes 0.01 a step).
    void Advance(float seconds);
    bool Running() const { return Time < Duration; }

    float Time = 0.41f;
    float Duration = 0.41f;
    float Factor = 0.0f;
};

} // namespace wx
