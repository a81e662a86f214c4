/*
 * Animates and draws a level's sky and fog, and sets the camera's zoom during a timed effect. Sky
 * and fog each keep a grid of cells over a TCellSheet, which turns the stored parameters into cell
 * sizes, scroll speeds and wobble limits. Rebuild sizes the grid and draws random start values,
 * Update ages them by a number of steps, and Draw works out a view rectangle for the sheet's depth
 * and sends strips to the shared MDX device. Until Rebuild has run there are no cells to draw. The
 * order of the Random calls decides which cell gets which value.
 */
#include "media/effects.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/trace.h"
#include "media/level_media.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/tex_lib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace wx {

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float DegreesPerRadian = 180.0f / Pi;
constexpr float RadiansPerDegree = Pi / 180.0f;
constexpr double TwoPi = 6.283185307179586;

// A strip may not hold more vertices than a dynamic buffer, and a view of tiny cells may not make the
// frame endless: beyond these the walks stop.
constexpr int32_t MaxStripColumns = DynamicBufferVertices / 2 - 1;
constexpr int32_t MaxStripRows = 4096;
constexpr int32_t MaxStarTileWalk = 1024;

// The layout WriteVertex fills: position, packed colour and one pair of texture coordinates. It
// has to match the layout in which the locked buffer is later read.
constexpr uint32_t TexturedFormat = GfxFormatPosition | GfxFormatDiffuse | GfxFormatTex1;

// One default view, built at the first call and shared by each sky or fog that has no View set.
const TEffectsView& DefaultView() {
    static TEffectsView view;
    return view;
}

// Truncation alone rounds toward zero, so -0.5 would land in cell 0 instead of cell -1 and the
// grid would slip on the left and top of the origin.
int32_t FloorInt(float x) {
    return TruncInt(std::floor(static_cast<double>(x)));
}

// Non-negative remainder of the grid index by the grid size.
int32_t WrapIndex(int32_t index, int32_t size) {
    // The remainder takes the sign of the index: with size 8, -1 gives -1 and is lifted to 7.
    const int32_t r = index % size;
    return r < 0 ? r + size : r;
}

// Brings a scroll offset back into 0 to pattern, both ends included. With a pattern of 100, 103
// gives 3 and -4 gives 96.
float WrapIntoPattern(float value, float pattern) {
    // Written as a negation so that a pattern that is not a number is caught too. It also keeps
    // the division below from dividing by zero.
    if (!(pattern > 0.0f)) {
        return value;
    }
    if (value < 0.0f) {
        value += pattern;
    } else if (value > pattern) {
        value -= pattern;
    }
    // Only a step longer than the pattern gets here.
    if (value < 0.0f || value > pattern) {
        // With a pattern of 100, 250 has become 150 by now; the floor of 1.5 takes off one more
        // pattern and leaves 50.
        value -= static_cast<float>(std::floor(static_cast<double>(value / pattern))) * pattern;
    }
    return value;
}

// The level camera's view rectangle at a parallax depth.
TMyRect DepthView(const TMyPoint& centre, float width, float height, float zoom, float depth) {
    // The centre is multiplied by the depth and the size divided by it. With centre 100, width
    // 800, zoom 1 and depth 2, Left is 200 - 200 = 0 and Right is 400. Depth must not be zero;
    // TCellSheet::SetParameters keeps it at 0.001 or more.
    TMyRect rect{};
    rect.Left = centre.X * depth - width / 2.0f * zoom / depth;
    rect.Right = rect.Left + width * zoom / depth;
    rect.Top = centre.Y * depth - height / 2.0f * zoom / depth;
    rect.Bottom = rect.Top + height * zoom / depth;
    return rect;
}

// The texture of a cell sheet at the detail the factor asks for, loaded; nullptr without a registry.
TMyTexture* SheetTexture(int32_t index, float factor) {
    if (TexLib == nullptr) {
        return nullptr;
    }
    TMyTexture* base = TexLib->GetItem(index);
    if (base == nullptr) {
        return nullptr;
    }
    // The base is loaded before it is asked for a detail level, and the texture it answers with,
    // which may be another object, is loaded in turn.
    base->Load();
    TMyTexture* texture = base->GetLODByFactor(factor);
    if (texture != nullptr) {
        texture->Load();
    }
    return texture;
}

// Snaps the scale to one of three factors, limits included in the lower one: 0.3 gives a quarter,
// 0.5 a half and 0.6 full detail.
float DetailFactor(float detailScale) {
    if (detailScale <= 0.333f) {
        return 0.25f;
    }
    if (detailScale <= 0.5f) {
        return 0.5f;
    }
    return 1.0f;
}

// Moves the caller's pointer on by one vertex, so successive calls fill the buffer in order. The
// caller must keep the number of calls within the buffer. The values are copied as bytes, so the
// address needs no particular alignment.
void WriteVertex(uint8_t*& data, float x, float y, uint32_t colour, float u, float v) {
    const float position[3] = {x, y, 0.0f};
    const float uv[2] = {u, v};
    std::memcpy(data, position, sizeof(position));
    std::memcpy(data + GfxDiffuseOffset(TexturedFormat), &colour, sizeof(colour));
    std::memcpy(data + GfxTexCoordOffset(TexturedFormat, 0), uv, sizeof(uv));
    data += GfxVertexSize(TexturedFormat);
}

// The cell strips of a sheet over the view, one triangle strip per row of cells. The grid hangs at the
// scroll offset; the walk starts one column left of the grid line at or before the view's left edge and at
// the row line at or above its top, and each strip joins a row line to the line above it, so wobbling
// cells never open a gap at the edges. colourOf gives a vertex's colour from its cell and its y.
template <typename Cell, typename ColourOf>
int32_t DrawCellStrips(const TCellSheet& sheet, const std::vector<std::vector<Cell>>& cells, const TMyRect& view,
                       const TMyTexture* texture, TMaterial* material, ColourOf colourOf) {
    // Wrapped indices go straight into the grid below, so it must measure exactly Columns by Rows.
    // A grid that has not been built yet fails here and nothing is drawn.
    if (!sheet.HasCells() || cells.size() != static_cast<size_t>(TCellSheet::Columns)) {
        return 0;
    }
    for (const std::vector<Cell>& column : cells) {
        if (column.size() != static_cast<size_t>(TCellSheet::Rows)) {
            return 0;
        }
    }
    const float cellX = sheet.CellSizeX;
    const float cellY = sheet.CellSizeY;
    // With cells 100 wide, no scroll and a view starting at 130, the floor is 1 and the walk
    // starts at column 0. The spare column covers cells whose wobble pulls them to the right.
    const int32_t firstColumn = FloorInt((view.Left - sheet.ScrollX) / cellX) - 1;
    const int32_t firstRow = FloorInt((view.Top - sheet.ScrollY) / cellY);
    // A view 400 wide with cells of 100 gives 4 + 4 = 8. The upper limit keeps a strip within one
    // dynamic buffer.
    const int32_t columns =
        std::clamp(TruncInt(static_cast<double>((view.Right - view.Left) / cellX)) + 4, 0, MaxStripColumns);
    const int32_t rows =
        std::clamp(TruncInt(static_cast<double>((view.Bottom - view.Top) / cellY)) + 4, 0, MaxStripRows);
    // A strip gives two triangles fewer than it has vertices, so 8 columns make 14. A single
    // column makes none and ends the call.
    const int32_t triangles = 2 * columns - 2;
    if (triangles < 1) {
        return 0;
    }
    int32_t drawn = 0;
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* data = nullptr;
        if (!MDX.LockDynamicBuffer(false, true, true, data) || data == nullptr) {
            return drawn;
        }
        // The loop writes one pair more than columns, which is why MaxStripColumns is one less
        // than half the buffer's vertices.
        for (int32_t column = 0; column <= columns; ++column) {
            const int32_t gridX = firstColumn + column;
            // The lower line comes first and then the one above, which gives the zigzag a strip
            // needs. The next row uses this row's lower line as its upper one and computes the
            // same points from the same cells, so the strips meet without a seam.
            for (const int32_t line : {firstRow + row, firstRow + row - 1}) {
                const Cell& cell = cells[static_cast<size_t>(WrapIndex(gridX, TCellSheet::Columns))]
                                        [static_cast<size_t>(WrapIndex(line, TCellSheet::Rows))];
                const float x = sheet.ScrollX + static_cast<float>(gridX) * cellX + cell.Wobble.Offset.X;
                const float y = sheet.ScrollY + static_cast<float>(line) * cellY + cell.Wobble.Offset.Y;
                // The texture coordinates use the unwrapped grid index, so the texture runs on
                // across the border of the pattern. Scrolling by a whole pattern changes them by
                // exactly 1.
                WriteVertex(data, x, y, colourOf(cell, y),
                            static_cast<float>(gridX) / static_cast<float>(TCellSheet::Columns),
                            static_cast<float>(line) / static_cast<float>(TCellSheet::Rows));
            }
        }
        MDX.FlushDynamicBuffer(triangles, GfxPrimitive::TriangleStrip, texture, material);
        drawn += triangles;
    }
    return drawn;
}

// A copy of the level's fixed material 0 with lighting off; a material of its own without a manager.
TMaterial* MakeUnlitMaterial(TLevelMedia* level, std::unique_ptr<TMaterial>& own) {
    TMaterial* material = nullptr;
    if (level != nullptr && level->Materials != nullptr) {
        // The level's manager supplies this material and own stays empty. In the other branch own
        // holds the material and has to live as long as the returned pointer is used.
        material = level->Materials->NewMaterial();
        material->Assign(&level->Materials->FixedMaterials[0]);
    } else {
        own = std::make_unique<TMaterial>();
        material = own.get();
    }
    // Has to follow Assign, or the copied lighting value would replace it.
    material->Lighting = 0;
    return material;
}

// A texture path of a record, looked up when not empty.
void ReadTexturePath(TMassFileStream& stream, int32_t& index) {
    // The string is read even when it ends up unused, so the stream stays in step. An empty path
    // leaves the index as it was.
    std::string path;
    stream.ReadString(path);
    if (!path.empty() && TexLib != nullptr) {
        index = TexLib->FindTexture(path)->Index;
    }
}

} // namespace

// ---- TCellSheet ----

void TCellSheet::SetParameters(float depth, float cellHeight, float cellWidth, float change100, float wobble100,
                               float speed, float directionDegrees) {
    Trace(TraceEffects + 1);
    // The negated tests also catch values that are not numbers. Depth is raised to the limit
    // because it is a divisor below, while cell sizes under 1 fall back to 60.
    if (!(depth >= 0.001f)) {
        depth = 0.001f;
    }
    if (!(cellWidth >= 1.0f)) {
        cellWidth = 60.0f;
    }
    if (!(cellHeight >= 1.0f)) {
        cellHeight = 60.0f;
    }
    Depth = depth;
    CellWidth = cellWidth;
    CellHeight = cellHeight;
    Speed = speed;
    // Direction is kept in radians, and Wobble and Change as fractions, though the arguments are
    // degrees and percentages. Callers that pass stored values back in must convert them first.
    Direction = directionDegrees * RadiansPerDegree;
    // The fog's built-in speed of 400 at depth 1.1 gives about 0.218 units per step.
    SpeedPerStep = speed / depth * 0.01f * 0.06f;
    Wobble = wobble100 / 100.0f;
    Change = change100 / 100.0f;
    CellFactorX = cellWidth * 0.006f / depth;
    CellFactorY = cellHeight * 0.006f / depth;
    // Sizes are cut to whole units: width 250 at depth 1.1 gives 409.09 and so 409. A small cell
    // at great depth can be cut to 0 (width 1 at depth 2 gives 0.9), so the drawing asks HasCells
    // before it divides.
    CellSizeX = static_cast<float>(TruncInt(static_cast<double>(300.0f * CellFactorX)));
    CellSizeY = static_cast<float>(TruncInt(static_cast<double>(300.0f * CellFactorY)));
    PatternWidth = static_cast<float>(Columns) * CellSizeX;
    PatternHeight = static_cast<float>(Rows) * CellSizeY;
    SpeedX = static_cast<float>(DetCos(static_cast<double>(Direction))) * SpeedPerStep;
    SpeedY = static_cast<float>(DetSin(static_cast<double>(Direction))) * SpeedPerStep;
    // At full wobble a cell point may move a quarter of the cell. With size 409 and wobble 0.85
    // that is 86.9, cut to 86.
    WobbleAmplitudeX = TruncInt(static_cast<double>(CellSizeX * 0.25f * Wobble));
    WobbleAmplitudeY = TruncInt(static_cast<double>(CellSizeY * 0.25f * Wobble));
    // Change 0.4 gives a period of 375 steps. A change of 0 would divide by zero and gives the
    // period 0 instead.
    WobblePeriod = Change != 0.0f ? TruncInt(static_cast<double>(150.0f / Change)) : 0;
}

// Computes the derived values anew from the stored ones, turning fractions and radians back into
// the units SetParameters takes.
void TCellSheet::SetStoredParameters() {
    Trace(TraceEffects + 2);
    SetParameters(Depth, CellHeight, CellWidth, Change * 100.0f, Wobble * 100.0f, Speed, Direction * DegreesPerRadian);
}

// The cells repeat after a whole pattern, so the jump back at the wrap cannot be seen, and the
// offsets stay small enough to keep their precision.
void TCellSheet::Scroll(int32_t steps) {
    Trace(TraceEffects + 3);
    ScrollX = WrapIntoPattern(ScrollX + static_cast<float>(steps) * SpeedX, PatternWidth);
    ScrollY = WrapIntoPattern(ScrollY + static_cast<float>(steps) * SpeedY, PatternHeight);
}

// Subtracting the amplitude centres the draw on zero. The horizontal draw comes first; swapping
// the two would give other targets from the same generator state.
TMyPoint TCellSheet::RandomWobbleTarget() const {
    const int32_t x = Random(2 * WobbleAmplitudeX) - WobbleAmplitudeX;
    const int32_t y = Random(2 * WobbleAmplitudeY) - WobbleAmplitudeY;
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Uses five draws: two for the start, two for the target and one for the period. Offset begins at
// From, so the first interpolated step does not jump.
void TCellSheet::RandomWobbleStart(TCellWobble& wobble) const {
    wobble.From = RandomWobbleTarget();
    wobble.Offset = wobble.From;
    wobble.To = RandomWobbleTarget();
    wobble.Time = 0;
    const int32_t extra = Random(WobblePeriod);
    // The random extra makes neighbouring cells fall out of step with each other.
    wobble.Period = WobblePeriod + extra;
}

void TCellSheet::StepWobble(TCellWobble& wobble, int32_t steps) const {
    if (wobble.Time + steps < wobble.Period) {
        // Time 100 of period 400 gives entry 63 of the ease table. The product is taken in 64 bits
        // so that a long time cannot overflow it, and the clamp keeps the index inside the table.
        const int64_t position =
            wobble.Period > 0 ? static_cast<int64_t>(wobble.Time) * 255 / static_cast<int64_t>(wobble.Period) : 0;
        const float t = EaseTable[static_cast<size_t>(std::clamp<int64_t>(position, 0, EaseTableSize - 1))];
        wobble.Offset.X = wobble.From.X + (wobble.To.X - wobble.From.X) * t;
        wobble.Offset.Y = wobble.From.Y + (wobble.To.Y - wobble.From.Y) * t;
        // Added after the offset is computed, so the offset shown belongs to the time before this
        // update.
        wobble.Time += steps;
    } else {
        // Offset is left alone here; the next update starts from the old target. Steps beyond the
        // end of the period are dropped, not carried over.
        wobble.Time = 0;
        const int32_t extra = Random(WobblePeriod);
        wobble.Period = WobblePeriod + extra;
        wobble.From = wobble.To;
        wobble.To = RandomWobbleTarget();
    }
}

// ---- TMSky ----

TMSky::TMSky(TLevelMedia* level) : Level(level) {
    Trace(TraceEffects + 4);
    // Only the material exists after construction. Cells, star tiles and clouds wait for Rebuild.
    Material = MakeUnlitMaterial(level, OwnMaterial);
}

// The headers included here make TMesh and TMaterial complete types, as destroying the owned ones
// requires.
TMSky::~TMSky() = default;

// The order of the reads is the file format. The sheet's fields are filled raw, with the direction
// in radians, and the derived sizes and speeds are not computed, so Rebuild must follow before the
// sky is updated or drawn.
bool TMSky::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceEffects + 5);
    stream.ReadColor(GradientTop);
    stream.ReadByte(CellsShown);
    stream.ReadInteger(CellTexture);
    stream.ReadSingle(Sheet.Direction);
    stream.ReadSingle(Sheet.Speed);
    stream.ReadSingle(Sheet.Wobble);
    stream.ReadSingle(Sheet.Change);
    stream.ReadSingle(Sheet.CellWidth);
    stream.ReadSingle(Sheet.CellHeight);
    stream.ReadSingle(Sheet.Depth);
    stream.ReadColor(CellTop);
    stream.ReadByte(DiscShown);
    stream.ReadInteger(DiscTexture);
    stream.ReadSingle(DiscPosition.X);
    stream.ReadSingle(DiscPosition.Y);
    stream.ReadSingle(DiscSize);
    stream.ReadSingle(QuadAngle);
    stream.ReadColor(DiscColour);
    stream.ReadByte(QuadShown);
    stream.ReadInteger(QuadTexture);
    stream.ReadSingle(QuadScale);
    stream.ReadColor(QuadColour);
    stream.ReadByte(StarsShown);
    stream.ReadInteger(StarTexture);
    stream.ReadInteger(StarCount);
    stream.ReadSingle(StarSize1);
    stream.ReadSingle(StarSize2);
    stream.ReadColor(StarColour1);
    stream.ReadColor(StarColour2);
    // A path that is not empty replaces the index read earlier; an empty one keeps it.
    ReadTexturePath(stream, CellTexture);
    ReadTexturePath(stream, DiscTexture);
    ReadTexturePath(stream, QuadTexture);
    ReadTexturePath(stream, StarTexture);
    stream.ReadColor(GradientBottom);
    stream.ReadColor(CellBottom);
    // The marker is consumed whether or not it matches. Without a match the material stays as the
    // constructor made it and reading goes on directly behind the marker.
    if (stream.ReadIntegerValue() == SkyMaterialMarker) {
        Material->LoadFromStream(stream);
    }
    if (stream.ReadByteValue() == SkyCloudMarker) {
        stream.ReadByte(CloudsOn);
        stream.ReadSingle(CloudSizeMin);
        stream.ReadSingle(CloudSizeMax);
        for (TMyTexture*& texture : CloudTextures) {
            std::string name;
            stream.ReadString(name);
            // A slot without a name becomes null, and RebuildClouds passes over it.
            texture = TexLib != nullptr && !name.empty() ? TexLib->GetTexture(name) : nullptr;
        }
        stream.ReadColor(CloudColour1);
        stream.ReadColor(CloudColour2);
        stream.ReadInteger(CloudCount);
        // These bytes belong to the cloud block, so they are skipped only when the block is
        // present.
        stream.Skip(SkyReservedCloudBytes);
    }
    stream.ReadByte(QuadFirst);
    stream.Skip(SkyReservedEndBytes);
    // Too many clouds count as a failed load, while a negative count passes and is later clamped
    // to 0. On failure the fields read so far keep their new values.
    return !stream.Failed() && CloudCount <= SkyMaxClouds;
}

void TMSky::SetParameters(float depth, float cellHeight, float cellWidth, float change100, float wobble100, float speed,
                          float directionDegrees) {
    Trace(TraceEffects + 6);
    Sheet.SetParameters(depth, cellHeight, cellWidth, change100, wobble100, speed, directionDegrees);
    // The old offsets belong to the former amplitude, so they are cleared. Brightness does not
    // depend on the sheet's parameters and is kept.
    for (std::vector<TSkyCell>& column : Cells) {
        for (TSkyCell& cell : column) {
            cell.Wobble = TCellWobble{};
        }
    }
}

// The order matters: the grid is sized first, SetParameters then derives the depth limit,
// amplitude and period, and the three rebuilds use them. RebuildClouds may set the generator's
// seed, so moving RebuildCells ahead of it would change the cells.
void TMSky::Rebuild() {
    Trace(TraceEffects + 7);
    Sheet.ScrollX = 0.0f;
    Sheet.ScrollY = 0.0f;
    Cells.assign(TCellSheet::Columns, std::vector<TSkyCell>(TCellSheet::Rows));
    // The arguments run in exactly the reverse of the order in which LoadFromStream reads the
    // fields: height before width, change before wobble.
    SetParameters(Sheet.Depth, Sheet.CellHeight, Sheet.CellWidth, Sheet.Change * 100.0f, Sheet.Wobble * 100.0f,
                  Sheet.Speed, Sheet.Direction * DegreesPerRadian);
    RebuildStarTiles();
    RebuildClouds();
    RebuildCells();
}

void TMSky::RebuildStarTiles() {
    Trace(TraceEffects + 8);
    // Depth 0.5 gives tiles of 400 units. DrawStars places the tiles at multiples of this size, so
    // both must use the same value.
    StarTileSize = 200.0f / Sheet.Depth;
    const float largest = 8.0f / Sheet.Depth * StarSize1;
    const float smallest = 8.0f / Sheet.Depth * StarSize2;
    // The mesh path only binds what it is given: a star texture without its device copy would leave the
    // quads modulating nothing, so they would show as dark squares.
    TMyTexture* starTexture = TexLib != nullptr ? TexLib->GetItem(StarTexture) : nullptr;
    if (starTexture != nullptr) {
        starTexture->Load();
    }
    for (std::unique_ptr<TMesh>& tile : StarTiles) {
        // Meshes are created on the first rebuild and filled again on later ones.
        if (!tile) {
            tile = std::make_unique<TMesh>(nullptr, Level);
        }
        tile->SetTexture(starTexture);
        if (tile->Material != nullptr) {
            tile->Material->Lighting = 0;
        }
        tile->BuildRandomQuads(StarCount, StarColour1, StarColour2, largest, smallest, StarTileSize);
    }
}

void TMSky::RebuildClouds() {
    Trace(TraceEffects + 9);
    // Cleared before the early return, so switching the clouds off also removes the old ones.
    Clouds.clear();
    std::vector<TMyTexture*> textures;
    for (TMyTexture* texture : CloudTextures) {
        if (texture != nullptr) {
            textures.push_back(texture);
        }
    }
    if (CloudsOn == 0 || textures.empty()) {
        return;
    }
    // The clouds are laid out from this one drawn number. The earlier seed is not put back, and
    // when the function returns early the seed is not touched at all.
    const int32_t seed = Random(100);
    CurrentRandom().RandSeed = static_cast<uint32_t>(seed);
    CloudSpread = Sheet.Depth > 0.0f ? 1300.0f / Sheet.Depth : 1300.0f;
    const int32_t count = std::clamp(CloudCount, 0, SkyMaxClouds);
    Clouds.reserve(static_cast<size_t>(count));
    const auto channel = [](uint32_t colour, int32_t shift) { return static_cast<double>((colour >> shift) & 0xFFu); };
    // Blends one channel and puts it back in its place: 0x20 and 0x60 at weight 0.5 give 32 + 64 *
    // 0.5 = 64, or 0x40.
    const auto mix = [&](int32_t shift, double weight) {
        const double a = channel(CloudColour1, shift);
        const double b = channel(CloudColour2, shift);
        return static_cast<uint32_t>(TruncInt(a + (b - a) * weight) & 0xFF) << shift;
    };
    for (int32_t i = 0; i < count; ++i) {
        TSkyCloud cloud;
        // Each cloud takes six draws in a fixed order: x, y, size, colour, alpha and texture.
        // Leaving one out or swapping two changes this cloud and those after it.
        const double xDraw = Random();
        cloud.Position.X = static_cast<float>(xDraw * static_cast<double>(CloudSpread));
        const double yDraw = Random();
        cloud.Position.Y = static_cast<float>(yDraw * static_cast<double>(CloudSpread));
        const double sizeDraw = Random();
        // With sizes from 10 to 20, a draw of 0.5 and depth 0.5, the size is 15 * 0.1 / 0.5 = 3.
        cloud.Size = static_cast<float>(
            (static_cast<double>(CloudSizeMin) + sizeDraw * static_cast<double>(CloudSizeMax - CloudSizeMin)) * 0.1 /
            static_cast<double>(Sheet.Depth));
        const double colourDraw = Random();
        const double alphaDraw = Random();
        // The three colour channels share one weight, so the result lies on the line between the
        // two colours; alpha varies on its own.
        cloud.Colour = mix(24, alphaDraw) | mix(16, colourDraw) | mix(8, colourDraw) | mix(0, colourDraw);
        cloud.Spin = 0;
        const int32_t pick = Random(static_cast<int32_t>(textures.size()));
        cloud.Texture = textures[static_cast<size_t>(std::clamp(pick, 0, static_cast<int32_t>(textures.size()) - 1))];
        Clouds.push_back(cloud);
    }
}

void TMSky::RebuildCells() {
    Trace(TraceEffects + 10);
    // Set by SetParameters, so that must have run. Only the first brightness period depends on it;
    // Update draws the later ones from 280 upward.
    const int32_t period = Sheet.WobblePeriod;
    for (std::vector<TSkyCell>& column : Cells) {
        for (TSkyCell& cell : column) {
            cell.BrightnessFrom = Random(200);
            cell.BrightnessTo = Random(200);
            cell.Brightness = cell.BrightnessFrom;
            cell.BrightnessTime = 0;
            const int32_t extra = Random(period);
            cell.BrightnessPeriod = period + extra;
            Sheet.RandomWobbleStart(cell.Wobble);
        }
    }
}

void TMSky::Update(int32_t steps) {
    Trace(TraceEffects + 11);
    for (std::vector<TSkyCell>& column : Cells) {
        for (TSkyCell& cell : column) {
            // The value is computed from the time before this update. From 40 to 140 at time 70 of
            // 280 it is 40 + 100 * 70 / 280 = 65.
            if (cell.BrightnessTime + steps < cell.BrightnessPeriod) {
                if (cell.BrightnessPeriod > 0) {
                    cell.Brightness =
                        cell.BrightnessFrom +
                        static_cast<int32_t>(static_cast<int64_t>(cell.BrightnessTo - cell.BrightnessFrom) *
                                             cell.BrightnessTime / cell.BrightnessPeriod);
                }
                cell.BrightnessTime += steps;
            } else {
                // The old target becomes the new start, so the brightness goes on without a jump.
                // This update leaves Brightness itself unchanged.
                cell.BrightnessTime = 0;
                const int32_t extra = Random(180);
                cell.BrightnessPeriod = 280 + extra;
                cell.BrightnessFrom = cell.BrightnessTo;
                cell.BrightnessTo = Random(200);
            }
            Sheet.StepWobble(cell.Wobble, steps);
        }
    }
    // Called once per update, after the loop, because the scroll offset is shared by the whole
    // grid.
    Sheet.Scroll(steps);
    if (CloudsOn != 0) {
        UpdateClouds(steps);
    }
}

void TMSky::UpdateClouds(int32_t steps) {
    Trace(TraceEffects + 12);
    CloudSpinCountdown -= steps;
    if (CloudSpinCountdown >= 0) {
        return;
    }
    // Adding instead of setting keeps the overshoot: a countdown of 3 less 5 steps is -2 and
    // becomes 48. One call makes at most one change, however many steps it covers.
    CloudSpinCountdown += 50;
    for (TSkyCloud& cloud : Clouds) {
        const int32_t pick = Random(2);
        if (cloud.Spin != 0) {
            // A turning cloud stops or reverses and a still one starts in either direction, so the
            // spin changes each time.
            cloud.Spin = pick == 0 ? 0 : (cloud.Spin == -1 ? 1 : -1);
        } else {
            cloud.Spin = pick == 0 ? 1 : -1;
        }
    }
}

TMyRect TMSky::ComputeView() const {
    const TEffectsView& view = View != nullptr ? *View : DefaultView();
    TMyPoint centre = view.Camera.Centre;
    float width = view.Camera.ViewportWidth;
    float height = view.Camera.ViewportHeight;
    // One nonzero size is enough for the player's own viewport to win over the camera's. The zoom
    // comes from the camera in either case.
    if (view.PlayerViewportWidth != 0.0f || view.PlayerViewportHeight != 0.0f) {
        centre = view.PlayerCentre;
        width = view.PlayerViewportWidth;
        height = view.PlayerViewportHeight;
    } else if (View == nullptr) {
        width = MDX.StoredViewport().Width;
        height = MDX.StoredViewport().Height;
    }
    return DepthView(centre, width, height, view.Camera.Zoom, Sheet.Depth);
}

void TMSky::Draw(int32_t& counter) {
    Trace(TraceEffects + 13);
    MDX.SetLighting(false);
    MDX.SetAlphaTest(-1.0f);
    ViewRect = ComputeView();
    // Set before the parts are drawn, since they lay themselves out against VisibleRect.
    MDX.SetView2D(true, ViewRect.Left, ViewRect.Top, ViewRect.Right, ViewRect.Bottom);
    if (StarsShown != 0) {
        DrawStars(counter);
    }
    // The parts are painted from back to front. QuadFirst puts the quad behind the disc and the
    // cells; otherwise it is drawn last, on top of them.
    if (QuadFirst != 0) {
        DrawQuad();
    }
    DrawDisc();
    DrawCells(counter);
    if (QuadFirst == 0) {
        DrawQuad();
    }
    MDX.SetAlphaTest(0.0f);
    if (DiscShown != 0) {
        counter += 2;
    }
    if (QuadShown != 0) {
        counter += 2;
    }
}

void TMSky::DrawStars(int32_t& counter) {
    Trace(TraceEffects + 14);
    const float tile = StarTileSize;
    // A tile size of zero would divide by zero below, so nothing is drawn then.
    if (!(tile > 0.0f)) {
        return;
    }
    const TMyRect visible = VisibleRect;
    const int32_t firstX = FloorInt(visible.Left / tile);
    const int32_t firstY = FloorInt(visible.Top / tile);
    // The count is generous and the breaks end the walk. For a view from -50 to 550 with tiles of
    // 200 the walk may take 6 columns from -1 on, but stops at x = 600 after four.
    const int32_t columns =
        std::min(TruncInt(static_cast<double>((visible.Right - visible.Left) / tile)) + 3, MaxStarTileWalk);
    const int32_t rows =
        std::min(TruncInt(static_cast<double>((visible.Bottom - visible.Top) / tile)) + 3, MaxStarTileWalk);
    for (int32_t column = 0; column < columns; ++column) {
        const int32_t gridX = firstX + column;
        const float x = static_cast<float>(gridX) * tile;
        if (x > visible.Right) {
            break;
        }
        for (int32_t row = 0; row < rows; ++row) {
            const int32_t gridY = firstY + row;
            const float y = static_cast<float>(gridY) * tile;
            if (y > visible.Bottom) {
                break;
            }
            const int32_t tileX = WrapIndex(gridX - 1, SkyStarTileColumns);
            const int32_t tileY = WrapIndex(gridY, SkyStarTileRows);
            // The tiles are stored column by column, hence the factor SkyStarTileRows. Wrapping
            // repeats the same few meshes across the whole sky.
            TMesh* mesh = StarTiles[static_cast<size_t>(tileX * SkyStarTileRows + tileY)].get();
            if (mesh == nullptr) {
                continue;
            }
            // The pair of push and pop keeps one tile's translation from adding to the next.
            MDX.PushMatrix();
            MDX.Translate(x, y, 0.0f);
            // The tile's cells lie at the origin; the walk has culled it already.
            mesh->Draw(counter, false);
            MDX.PopMatrix();
        }
    }
}

void TMSky::DrawDisc() {
    Trace(TraceEffects + 15);
    if (DiscShown == 0 || TexLib == nullptr) {
        return;
    }
    TMyTexture* texture = TexLib->GetItem(DiscTexture);
    if (texture == nullptr) {
        return;
    }
    texture->Load();
    const TMyRect visible = VisibleRect;
    const float depth = Sheet.Depth;
    // A texture 128 wide with DiscSize 1 at depth 0.5 gives a radius of 128.
    const float radius = static_cast<float>(texture->UsedWidth) * 0.5f * DiscSize / depth;
    const TMyPoint uvCentre = texture->Frame.Centre;
    const float uvWidth = texture->Frame.Size.X;
    const float width = visible.Right - visible.Left;
    const float height = visible.Bottom - visible.Top;
    const float relativeX = width != 0.0f ? (DiscPosition.X - visible.Left) / width : 0.0f;
    const float relativeY = height != 0.0f ? (DiscPosition.Y - visible.Top) / height : 0.0f;
    // Only the hub of the fan is shifted, toward the view's middle, which distorts the picture as
    // the disc nears an edge. At 0.9 of the width the shift is 0.24 of the radius. The clamps hold
    // the hub within about 0.85 of the radius, inside the rim at 1.04.
    const float shiftX = ClampFloat(-1.0f, 1.0f, relativeX - 0.5f) * 0.6f * radius;
    // The neutral height is 0.3 of the view, not its middle.
    const float shiftY = ClampFloat(-1.0f, 1.0f, relativeY - 0.3f) * 0.6f * radius;
    uint8_t* data = nullptr;
    if (!MDX.LockDynamicBuffer(false, true, true, data) || data == nullptr) {
        return;
    }
    WriteVertex(data, DiscPosition.X - shiftX, DiscPosition.Y - shiftY, DiscColour, uvCentre.X, uvCentre.Y);
    // The last step repeats the first rim point, which closes the circle.
    for (int32_t k = 0; k <= SkyDiscSegments; ++k) {
        float vx = 0.0f;
        float vy = -0.52f;
        RotateXY(vx, vy, static_cast<float>(static_cast<double>(k) / SkyDiscSegments * TwoPi));
        // The rim reaches 0.52 of the frame's width from the texture centre. The width serves both
        // directions, so the picture is treated as square.
        WriteVertex(data, DiscPosition.X + vx * 2.0f * radius, DiscPosition.Y + vy * 2.0f * radius, DiscColour,
                    uvCentre.X + vx * uvWidth, uvCentre.Y + vy * uvWidth);
    }
    MDX.FlushDynamicBuffer(SkyDiscSegments, GfxPrimitive::TriangleFan, texture, Material);
}

void TMSky::DrawQuad() {
    Trace(TraceEffects + 16);
    // The quad is placed at the disc's position and is drawn only when the disc is shown too.
    if (DiscShown == 0 || QuadShown == 0 || TexLib == nullptr) {
        return;
    }
    TMyTexture* texture = TexLib->GetItem(QuadTexture);
    if (texture == nullptr) {
        return;
    }
    texture->Load();
    // These are half extents: a texture 64 wide at scale 0.5 gives 32 to each side. Unlike the
    // disc's radius, they are not divided by the depth.
    const float halfWidth = static_cast<float>(texture->UsedWidth) * QuadScale;
    const float halfHeight = static_cast<float>(texture->UsedHeight) * QuadScale;
    const std::array<TMyPoint, 4> corners{
        {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight}, {-halfWidth, halfHeight}}};
    uint8_t* data = nullptr;
    if (!MDX.LockDynamicBuffer(false, true, true, data) || data == nullptr) {
        return;
    }
    for (size_t k = 0; k < corners.size(); ++k) {
        float x = corners[k].X;
        float y = corners[k].Y;
        // Rotated around its own centre first and moved to the disc afterwards; the other way
        // round it would swing around the origin.
        RotateXY(x, y, QuadAngle);
        WriteVertex(data, DiscPosition.X + x, DiscPosition.Y + y, QuadColour, texture->Frame.Corners[k].X,
                    texture->Frame.Corners[k].Y);
    }
    MDX.FlushDynamicBuffer(2, GfxPrimitive::TriangleFan, texture, Material);
}

void TMSky::DrawCells(int32_t& counter) {
    Trace(TraceEffects + 17);
    if (CellsShown == 0) {
        return;
    }
    const TEffectsView& view = View != nullptr ? *View : DefaultView();
    float factor = DetailFactor(view.DetailScale);
    // A small device viewport gets the quarter-size texture whatever the detail setting says.
    if (MDX.StoredViewport().Width <= 400.0f || MDX.StoredViewport().Height <= 400.0f) {
        factor = 0.25f;
    }
    const TMyTexture* texture = SheetTexture(CellTexture, factor);
    const TMyRect visible = VisibleRect;
    const float height = visible.Bottom - visible.Top;
    counter += DrawCellStrips(Sheet, Cells, visible, texture, Material, [&](const TSkyCell&, float y) {
        // Measured at the wobbled height. The strips reach beyond the view, so the weight can lie
        // a little outside 0 to 1.
        const float t = height > 0.0f ? (y - visible.Top) / height : 0.0f;
        return LerpColor(CellTop, CellBottom, t);
    });
}

void TMSky::DrawGradient() {
    Trace(TraceEffects + 18);
    // Both stored colours are made opaque for good, not just for this draw.
    GradientTop |= 0xFF000000u;
    GradientBottom |= 0xFF000000u;
    ViewRect = ComputeView();
    MDX.SetView2D(true, ViewRect.Left, ViewRect.Top, ViewRect.Right, ViewRect.Bottom);
    MDX.DisableDepth();
    MDX.SetLighting(false);
    MDX.SetUntexturedBlend();
    TMyRect rect = VisibleRect;
    // The small margin keeps the edge of the view covered.
    InflateRectF(rect, 0.1f);
    // Top pair first and then the bottom pair, as a strip needs; the colours below follow the same
    // order.
    const std::array<TMyPoint, 4> points{
        {{rect.Left, rect.Top}, {rect.Right, rect.Top}, {rect.Left, rect.Bottom}, {rect.Right, rect.Bottom}}};
    const std::array<uint32_t, 4> colours{GradientTop, GradientTop, GradientBottom, GradientBottom};
    uint8_t* data = nullptr;
    if (!MDX.LockDynamicBuffer(false, true, false, data) || data == nullptr) {
        return;
    }
    MDX.AddColouredVertices(points, colours);
    MDX.FlushDynamicBuffer(2, GfxPrimitive::TriangleStrip);
}

// ---- TMFog ----

TMFog::TMFog(TLevelMedia* level) : Level(level) {
    Trace(TraceEffects + 19);
    Material = MakeUnlitMaterial(level, OwnMaterial);
    // The grid is still empty, so no reset is asked for. Together with Rebuild this gives a fog
    // that works without being loaded.
    SetParameters(false, 1.1f, 80.0f, 250.0f, 40.0f, 85.0f, 400.0f, 0.0f);
    Rebuild();
}

TMFog::~TMFog() = default;

bool TMFog::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceEffects + 20);
    stream.ReadByte(Shown);
    stream.ReadSingle(Sheet.Direction);
    stream.ReadSingle(Sheet.Speed);
    stream.ReadSingle(Sheet.Wobble);
    stream.ReadSingle(Sheet.Change);
    stream.ReadSingle(Sheet.CellWidth);
    stream.ReadSingle(Sheet.CellHeight);
    stream.ReadSingle(Sheet.Depth);
    stream.ReadColor4f(Colour);
    stream.ReadInteger(Layer);
    ReadTexturePath(stream, Texture);
    Material->LoadFromStream(stream);
    if (stream.ReadByteValue() == FogColourMarker) {
        stream.ReadColor4f(SecondColour);
    } else {
        // Without the marker the second colour is the first with its alpha at the far end: 0.8
        // gives 0 and 0.3 gives 1.
        SecondColour = Colour;
        SecondColour.A = Colour.A >= 0.5f ? 0.0f : 1.0f;
    }
    stream.Skip(FogReservedBytes);
    // Unlike the sky, the fog rebuilds itself at the end of loading, even when the stream has
    // failed.
    SetParameters(true, Sheet.Depth, Sheet.CellHeight, Sheet.CellWidth, Sheet.Change * 100.0f, Sheet.Wobble * 100.0f,
                  Sheet.Speed, Sheet.Direction * DegreesPerRadian);
    Rebuild();
    return !stream.Failed();
}

void TMFog::SetParameters(bool reset, float depth, float cellHeight, float cellWidth, float change100, float wobble100,
                          float speed, float directionDegrees) {
    Trace(TraceEffects + 21);
    Sheet.SetParameters(depth, cellHeight, cellWidth, change100, wobble100, speed, directionDegrees);
    // Without a reset the cells finish their current movement, and the new amplitude applies from
    // the next target on.
    if (!reset) {
        return;
    }
    for (std::vector<TFogCell>& column : Cells) {
        for (TFogCell& cell : column) {
            cell.Wobble = TCellWobble{};
        }
    }
}

void TMFog::Rebuild() {
    Trace(TraceEffects + 22);
    Sheet.ScrollX = 0.0f;
    Sheet.ScrollY = 0.0f;
    Cells.assign(TCellSheet::Columns, std::vector<TFogCell>(TCellSheet::Rows));
    SetParameters(true, Sheet.Depth, Sheet.CellHeight, Sheet.CellWidth, Sheet.Change * 100.0f, Sheet.Wobble * 100.0f,
                  Sheet.Speed, Sheet.Direction * DegreesPerRadian);
    // Opacities are drawn between the two limits: low 0.2, high 0.8 and a draw of 0.5 give 0.5.
    const double low = static_cast<double>(LowOpacity());
    const double range = static_cast<double>(HighOpacity() - LowOpacity());
    const int32_t period = Sheet.WobblePeriod;
    for (std::vector<TFogCell>& column : Cells) {
        for (TFogCell& cell : column) {
            const double fromDraw = Random();
            cell.OpacityFrom = static_cast<float>(low + fromDraw * range);
            const double toDraw = Random();
            cell.OpacityTo = static_cast<float>(low + toDraw * range);
            cell.Opacity = cell.OpacityFrom;
            cell.OpacityTime = 0;
            const int32_t extra = Random(period);
            cell.OpacityPeriod = period + extra;
            Sheet.RandomWobbleStart(cell.Wobble);
        }
    }
}

void TMFog::Update(int32_t steps) {
    Trace(TraceEffects + 23);
    // Read anew at each update, so a change of the limits reaches each cell with its next target.
    const double low = static_cast<double>(LowOpacity());
    const double range = static_cast<double>(HighOpacity() - LowOpacity());
    for (std::vector<TFogCell>& column : Cells) {
        for (TFogCell& cell : column) {
            if (cell.OpacityTime + steps < cell.OpacityPeriod) {
                if (cell.OpacityPeriod > 0) {
                    // The same scheme as the sky's brightness, but in floats, so nothing is cut to
                    // whole numbers.
                    cell.Opacity = cell.OpacityFrom + (cell.OpacityTo - cell.OpacityFrom) *
                                                          static_cast<float>(cell.OpacityTime) /
                                                          static_cast<float>(cell.OpacityPeriod);
                }
                cell.OpacityTime += steps;
            } else {
                cell.OpacityTime = 0;
                const int32_t extra = Random(180);
                cell.OpacityPeriod = 280 + extra;
                cell.OpacityFrom = cell.OpacityTo;
                const double toDraw = Random();
                cell.OpacityTo = static_cast<float>(low + toDraw * range);
            }
            Sheet.StepWobble(cell.Wobble, steps);
        }
    }
    Sheet.Scroll(steps);
}

TMyRect TMFog::ComputeView() const {
    // The fog follows the camera's viewport and does not look at the player's own, as the sky
    // does.
    const TEffectsView& view = View != nullptr ? *View : DefaultView();
    float width = view.Camera.ViewportWidth;
    float height = view.Camera.ViewportHeight;
    if (View == nullptr) {
        width = MDX.StoredViewport().Width;
        height = MDX.StoredViewport().Height;
    }
    return DepthView(view.Camera.Centre, width, height, view.Camera.Zoom, Sheet.Depth);
}

void TMFog::Draw(int32_t& counter) {
    Trace(TraceEffects + 24);
    if (Shown == 0) {
        return;
    }
    if (Level != nullptr) {
        // The fog's level stays the current one after the call.
        CurrentLevelMedia = Level;
    }
    ViewRect = ComputeView();
    MDX.SetView2D(true, ViewRect.Left, ViewRect.Top, ViewRect.Right, ViewRect.Bottom);
    const TEffectsView& view = View != nullptr ? *View : DefaultView();
    const TMyTexture* texture = SheetTexture(Texture, DetailFactor(view.DetailScale));
    const TColor4f colour = Colour;
    counter += DrawCellStrips(Sheet, Cells, VisibleRect, texture, Material, [&](const TFogCell& cell, float) {
        // A copy, so the fog's own colour stays as it is. An alpha of 0.5 in a cell of opacity 0.5
        // gives 0.25.
        TColor4f vertex = colour;
        vertex.A = colour.A * cell.Opacity;
        return Color4fToColor(vertex);
    });
}

// ---- TCameraEffects ----

void TCameraEffects::Apply(TEffectsCamera& camera) const {
    Trace(TraceEffects + 25);
    // Once the time is up the camera's zoom is left alone. With a time of zero or more the test
    // also rules out a duration of 0, so the division holds.
    if (Time < Duration) {
        // Replaces the zoom instead of scaling it. With Factor 2, an ease value of 1 gives zoom 1
        // and an ease value of 0 gives 2.
        camera.Zoom = Factor * (0.5f + 0.5f * (1.0f - EaseFall(Time / Duration)));
    }
}

void TCameraEffects::Advance(float seconds) {
    Trace(TraceEffects + 26);
    if (Time < Duration) {
        // The last addition may pass Duration; Apply then does nothing, so the overshoot has no
        // effect.
        Time += seconds;
    }
}

} // namespace wx
