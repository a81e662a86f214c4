/*
 * Simulates and keeps a body of water whose surface is a row of spring-driven columns, each tied
 * to a vertex of the body's mesh. A record is read first; Rebuild then makes the mesh from the
 * outline, links the stored columns to its vertices and sets the bounds. Update moves the surface,
 * then the spouts, the waves and the wobble of the texture coordinates. Splashes and waves only
 * change column velocities, which the next surface step turns into heights. The front line's
 * heights live in the mesh vertices, the back line's in the columns, and SeedPoint.Y is the rest
 * level both return to.
 */
#include "world/water.h"

#include "world/particle_system.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/trace.h"
#include "media/level_media.h"
#include "media/lights.h"
#include "media/mesh.h"
#include "media/tex_lib.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace wx {

namespace {
constexpr int32_t TraceWater = TraceWaterRecord;

// Every new water is drawn a little behind the one made before it.
float NextDrawDepth = -1.0f;
constexpr float DrawDepthStep = 0.0001f;

// Markers and versions inside the record.
constexpr uint8_t WaterBlockMarker = 0xDE;
constexpr uint8_t WaterAcidMarker = 0xCA;
constexpr uint8_t WaterScrollMarker = 'o';
constexpr uint8_t WaterGravityMarker = 'y';
constexpr int16_t WaterVersion = 10101;
constexpr int32_t WaterReservedBytes = 24;
// Four integers and four floats of four bytes each, in the order LoadFromStream reads them; a
// field added there has to be counted here as well.
constexpr int32_t WaterColumnRecordSize = 32;
constexpr int32_t WaterPointRecordSize = 8;
// Position, four settings, the marker and the reserved bytes; the push is optional.
constexpr int32_t SpoutMinRecordSize = 36;
// The bounds reach this far above the top of the outline.
constexpr float WaterBoundsHeadroom = 50.0f;
// The body's mesh: refined to edges of at most 120, in cells of 300, with the built-in water texture when
// it has none of its own.
constexpr float WaterMaxEdgeLength = 120.0f;
constexpr float WaterCellSize = 300.0f;
constexpr const char* WaterTextureName = "Levels\\water.png";
// The surface: the springs move on every third update; the back line is damped a little more and moves
// a little faster than the front.
constexpr int32_t SurfaceRhythm = 3;
constexpr float BackDamping = 0.977f;
constexpr float FrontStepFactor = 0.13f;
constexpr float BackStepFactor = 0.17f;
// A splash reaches the columns this close to its point.
constexpr float SplashReach = 35.0f;
// The level material manager's water parents: the water, the drops, the bubbles.
constexpr std::array<int32_t, WaterMaterialSlots> WaterParentSlots{1, 2, 3};

// Skipping past the end does not fail the stream; a record cut inside its reserved bytes is cut all the same.
bool ReadWhole(const TMassFileStream& stream) {
    return !stream.Failed() && stream.Position() <= stream.Size();
}

} // namespace
// Takes the next draw depth from a counter all waters share: the first gets -1.0, the second
// -1.0001. Without a level or a material manager the water makes its own materials, so the
// Materials slots are filled in both cases and can be used without a null check.
TWater::TWater(TLevelMedia* level) : Level(level) {
    Trace(TraceWater + 0);
    DrawDepth = NextDrawDepth;
    NextDrawDepth -= DrawDepthStep;
    Mesh = std::make_unique<TMesh>(nullptr, level);
    TMaterialMan* manager = level != nullptr ? level->Materials : nullptr;
    for (size_t i = 0; i < Materials.size(); ++i) {
        if (manager != nullptr) {
            Materials[i] =
                manager->NewChildMaterial(&manager->FixedMaterials[static_cast<size_t>(WaterParentSlots[i])]);
        } else {
            // OwnMaterials keeps the material alive; Materials holds only a plain pointer to it,
            // so the two slots have to change together.
            OwnMaterials[i] = std::make_unique<TMaterial>();
            Materials[i] = OwnMaterials[i].get();
        }
    }
}

TWater::~TWater() {
    Trace(TraceWater + 1);
}

// Reads the record field by field in its fixed order and hands the result over only at the end.
// The columns get just their stored VertexIndex here; Rebuild turns it into Vertex once the mesh
// exists, and sets the bounds too.
bool TWater::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceWater + 2);
    // Read into a fresh copy: what the record leaves out keeps the defaults of a new water, and a cut record
    // leaves this water as it was.
    TWaterData data;
    // The record holds no name, so the present one is carried over; otherwise the assignment at
    // the end would replace it with the default.
    data.Name = Name;
    stream.ReadSingle(data.SeedPoint.X);
    stream.ReadSingle(data.SeedPoint.Y);
    stream.ReadColor(data.TopColour);
    stream.ReadColor(data.BottomColour);
    stream.ReadInteger(data.Layer);
    data.Acid = stream.ReadBoolean();

    const int32_t pointCount = std::max(0, stream.ReadIntegerValue());
    // The count is checked before the resize, so a damaged one ends the load instead of sizing an
    // array. Negative counts have already become 0 and give an empty list. The other lists of the
    // record follow the same pattern.
    if (stream.Failed() || !stream.CountFits(pointCount, WaterPointRecordSize)) {
        return false;
    }
    data.Outline.resize(static_cast<size_t>(pointCount));
    for (TMyPoint& point : data.Outline) {
        stream.ReadSingle(point.X);
        stream.ReadSingle(point.Y);
    }

    const int32_t columnCount = std::max(0, stream.ReadIntegerValue());
    if (stream.Failed() || !stream.CountFits(columnCount, WaterColumnRecordSize)) {
        return false;
    }
    data.Columns.resize(static_cast<size_t>(columnCount));
    for (TWaterColumn& column : data.Columns) {
        stream.ReadInteger(column.Reserved);
        stream.ReadInteger(column.VertexIndex);
        stream.ReadSingle(column.FrontForce);
        stream.ReadSingle(column.FrontVelocity);
        stream.ReadSingle(column.RiseLimit);
        stream.ReadSingle(column.SinkLimit);
        stream.ReadInteger(column.Left);
        stream.ReadInteger(column.Right);
        // A neighbour outside the columns ends the run there, as the surface rules expect of a run's end.
        if (column.Left < -1 || column.Left >= columnCount) {
            column.Left = -1;
        }
        if (column.Right < -1 || column.Right >= columnCount) {
            column.Right = -1;
        }
    }

    const int32_t spoutCount = std::max(0, stream.ReadIntegerValue());
    if (stream.Failed() || !stream.CountFits(spoutCount, SpoutMinRecordSize)) {
        return false;
    }
    data.Spouts.resize(static_cast<size_t>(spoutCount));
    for (TBubbleSpout& spout : data.Spouts) {
        spout.ReadFromStream(stream);
    }

    stream.ReadColor(data.SplashStartColour);
    stream.ReadColor(data.BubbleColour);
    // Three slots; further records are skipped so that the rest of the record is read in step.
    const int32_t materialCount = std::max(0, stream.ReadIntegerValue());
    if (stream.Failed() || !stream.CountFits(materialCount, MaterialRecordSize)) {
        return false;
    }
    // The states wait in local materials because the water's own must not change before the whole
    // record has been read.
    std::array<TMaterial, WaterMaterialSlots> materials{};
    const int32_t materialsKept = std::min(materialCount, WaterMaterialSlots);
    for (int32_t i = 0; i < materialsKept; ++i) {
        materials[static_cast<size_t>(i)].LoadFromStream(stream);
    }
    stream.Skip((materialCount - materialsKept) * MaterialRecordSize);

    data.SplashEndColour = data.SplashStartColour;
    // The marker byte is consumed whether or not it matches. The same marker also opens the mesh,
    // wobble, wave and texture-name blocks further on, so only the position in the record tells
    // which block follows; the order of these reads cannot be changed.
    if (stream.ReadByteValue() == WaterBlockMarker) {
        stream.ReadColor(data.SplashEndColour);
    }
    data.AcidStrength = 1.0f;
    if (stream.ReadByteValue() == WaterAcidMarker) {
        stream.ReadSingle(data.AcidStrength);
    }
    stream.ReadColor(data.StripColour);

    std::unique_ptr<TMesh> mesh;
    // Without this version the rest of the record is not read, and the settings below keep the
    // defaults of a new water. The second version value inside guards only the three splash
    // factors; the marked blocks after them are read either way.
    if (stream.ReadSmallIntValue() == WaterVersion) {
        stream.ReadSingle(data.FrictionFactor);
        stream.ReadSingle(data.Damping);
        if (stream.ReadSmallIntValue() == WaterVersion) {
            stream.ReadSingle(data.SplashStrengthFactor);
            stream.ReadSingle(data.SplashDropSizeFactor);
            stream.ReadSingle(data.SplashDropSpeedFactor);
        }
        if (stream.ReadByteValue() == WaterBlockMarker) {
            mesh = std::make_unique<TMesh>(nullptr, Level);
            if (!mesh->ReadSections(stream, true)) {
                return false;
            }
        }
        if (stream.ReadByteValue() == WaterBlockMarker) {
            data.Wobble = stream.ReadBoolean();
            stream.ReadInteger(data.WobbleMinPeriod);
            stream.ReadInteger(data.WobbleMaxPeriod);
            stream.ReadSingle(data.WobbleRangeX);
            stream.ReadSingle(data.WobbleRangeY);
        }
        if (stream.ReadByteValue() == WaterBlockMarker) {
            stream.ReadInteger(data.WaveSourceCount);
            stream.ReadInteger(data.WaveWidth);
            stream.ReadSingle(data.WaveAmplitude);
            stream.ReadInteger(data.WavePeriod);
            // The body has twenty wave slots.
            data.WaveSourceCount = std::clamp(data.WaveSourceCount, 0, WaterWaveSourceSlots);
        }
        if (stream.ReadByteValue() == WaterScrollMarker) {
            stream.ReadSingle(data.TextureScrollFactor);
        }
        if (stream.ReadByteValue() == WaterBlockMarker) {
            stream.ReadString(data.ParticleTextureName);
        }
        if (stream.ReadByteValue() == WaterGravityMarker) {
            stream.ReadSingle(data.GravityFactor);
        }
        stream.Skip(WaterReservedBytes);
    }
    // The last point at which the load can fail: everything below changes this water.
    if (!ReadWhole(stream)) {
        return false;
    }

    static_cast<TWaterData&>(*this) = std::move(data);
    // The spouts were read into the local copy without a link to their water, so they get it now.
    AttachSpouts();
    // Only the slots the record had are assigned; with one stored material, slots 1 and 2 keep the
    // states they had.
    for (int32_t i = 0; i < materialsKept; ++i) {
        Materials[static_cast<size_t>(i)]->AssignStates(materials[static_cast<size_t>(i)]);
    }
    if (mesh != nullptr) {
        Mesh = std::move(mesh);
    }
    return true;
}

// Puts the water back to rest: both lines at the seed level without speed, sources, spouts and
// wobble at their start. The outline, the columns' links and the mesh itself stay, so no Rebuild
// is needed afterwards.
void TWater::Reset() {
    Trace(TraceWater + 3);
    SurfaceCounter = 0;
    for (TWaterColumn& column : Columns) {
        column.FrontForce = 0.0f;
        column.FrontVelocity = 0.0f;
        column.BackForce = 0.0f;
        column.BackVelocity = 0.0f;
        column.BackHeight = SeedPoint.Y;
        SetFrontY(column, SeedPoint.Y);
    }
    // The whole source starts afresh, not only its countdown: the column and strength a source kept from
    // the run before would make a restarted run differ from a freshly loaded one until the source fires.
    for (TWaveSource& source : WaveSources) {
        source = TWaveSource{};
    }
    // Made again at the next update.
    WobblePoints.clear();
    for (TBubbleSpout& spout : Spouts) {
        spout.Reset();
    }
    UpdateBounds();
    if (Mesh != nullptr) {
        // The count was taken when Rebuild made the cells, so it is bounded by the cells the mesh
        // has now. The top of these cells is the water line, which goes back to the rest level
        // with the surface.
        const size_t cells = std::min(Mesh->Cells.size(), static_cast<size_t>(std::max(0, SurfaceCellCount)));
        for (size_t i = 0; i < cells; ++i) {
            Mesh->Cells[i].Rect.Top = SeedPoint.Y;
        }
    }
}

// Does nothing while the water is not valid or has no outline, so the previous bounds and depth
// then remain. With an outline from 300 to 500 and the seed at 300, Bounds runs from 250 to 500
// and Depth is 200: the headroom does not count as depth.
void TWater::UpdateBounds() {
    Trace(TraceWater + 4);
    if (!Valid || Outline.empty()) {
        return;
    }
    TMyRect rect{};
    PointsBounds(Outline, rect);
    rect.Top -= WaterBoundsHeadroom;
    Bounds = rect;
    Depth = Bounds.Bottom - SeedPoint.Y;
    if (Mesh != nullptr) {
        // The mesh reaches as high as the crests may.
        Mesh->BoundsMargins[1] = -WaterBoundsHeadroom;
        Mesh->UpdateBounds();
    }
}

// Shifts the seed, the outline and the mesh by the same amount. Seed and outline must move
// together, because BuildColumns finds the surface by comparing their Y values exactly. Rebuilding
// the columns drops their velocities and sets the back line to the new level.
void TWater::Move(float dx, float dy, const TFragments* grid) {
    Trace(TraceWater + 5);
    if (dx == 0.0f && dy == 0.0f) {
        return;
    }
    SeedPoint.X += dx;
    SeedPoint.Y += dy;
    PointsTranslate(Outline, dx, dy);
    if (Mesh != nullptr) {
        Mesh->Move(dx, dy);
        PointsTranslate(Mesh->DeformedVertices, dx, dy);
        if (!Mesh->Outline.empty()) {
            BuildColumns(grid);
        }
    }
    ApplyGradient();
    UpdateBounds();
}

// Gives the corners of one mesh triangle as they are drawn. All three vertex indices are checked
// before anything is written, so a, b and c are untouched when it returns false.
bool TWater::GridTriangle(int32_t index, TMyPoint& a, TMyPoint& b, TMyPoint& c) const {
    Trace(TraceWater + 6);
    if (Mesh == nullptr || index < 0 || static_cast<size_t>(index) >= Mesh->Triangles.size()) {
        return false;
    }
    const std::span<const TMyPoint> vertices = Mesh->DrawVertices();
    const TMeshTriangle& triangle = Mesh->Triangles[static_cast<size_t>(index)];
    const auto inside = [&](int32_t vertex) { return vertex >= 0 && static_cast<size_t>(vertex) < vertices.size(); };
    if (!inside(triangle.A) || !inside(triangle.B) || !inside(triangle.C)) {
        return false;
    }
    a = vertices[static_cast<size_t>(triangle.A)];
    b = vertices[static_cast<size_t>(triangle.B)];
    c = vertices[static_cast<size_t>(triangle.C)];
    return true;
}

int32_t TWater::DrawInLayer(TLayer& layer) {
    Trace(TraceWater + 7);
    static_cast<void>(layer);
    int32_t drawn = 0;
    Render(drawn);
    return drawn;
}

// Fills the table with a sine of amplitude 0.3 that takes 32 entries for a full swing: entry 0 is
// 0, entry 8 is 0.3, entry 16 is about 0 and entry 24 is -0.3.
void InitBubbleWobble() {
    Trace(TraceWater + 8);
    for (int32_t i = 0; i < BubbleWobbleCount; ++i) {
        const double angle = static_cast<double>(i) * std::numbers::pi / 16.0;
        BubbleWobble[static_cast<size_t>(i)] = static_cast<float>(0.3 * DetSin(angle));
    }
}

void TWater::AttachSpouts() {
    Trace(TraceWater + 9);
    for (TBubbleSpout& spout : Spouts) {
        spout.Water = this;
    }
}

// The deformed vertices once the mesh has any, otherwise the source vertices. Reading and writing
// column heights both go through this choice, so they cannot end up on different arrays. The
// pointer leads into the mesh and must not be kept once the mesh is replaced.
std::vector<TMyPoint>* TWater::SurfaceVertices() {
    Trace(TraceWater + 10);
    if (Mesh == nullptr) {
        return nullptr;
    }
    return !Mesh->DeformedVertices.empty() ? &Mesh->DeformedVertices : &Mesh->SourceVertices;
}

const std::vector<TMyPoint>* TWater::SurfaceVertices() const {
    Trace(TraceWater + 11);
    if (Mesh == nullptr) {
        return nullptr;
    }
    return !Mesh->DeformedVertices.empty() ? &Mesh->DeformedVertices : &Mesh->SourceVertices;
}

// A column without a usable vertex reports the rest level, so it feels no spring force of its own
// and acts on its neighbours like still water.
float TWater::FrontY(const TWaterColumn& column) const {
    Trace(TraceWater + 12);
    const std::vector<TMyPoint>* vertices = SurfaceVertices();
    if (vertices == nullptr || column.Vertex < 0 || static_cast<size_t>(column.Vertex) >= vertices->size()) {
        return SeedPoint.Y;
    }
    return (*vertices)[static_cast<size_t>(column.Vertex)].Y;
}

// The 0 returned for a column without a usable vertex is not a position: Splash tests Vertex
// first, or a splash near x = 0 would pick such a column.
float TWater::ColumnX(const TWaterColumn& column) const {
    Trace(TraceWater + 13);
    const std::vector<TMyPoint>* vertices = SurfaceVertices();
    if (vertices == nullptr || column.Vertex < 0 || static_cast<size_t>(column.Vertex) >= vertices->size()) {
        return 0.0f;
    }
    return (*vertices)[static_cast<size_t>(column.Vertex)].X;
}

// The column is const because its front height is not stored in it but in the mesh vertex it
// names; without such a vertex the call does nothing.
void TWater::SetFrontY(const TWaterColumn& column, float y) {
    Trace(TraceWater + 14);
    std::vector<TMyPoint>* vertices = SurfaceVertices();
    if (vertices == nullptr || column.Vertex < 0 || static_cast<size_t>(column.Vertex) >= vertices->size()) {
        return;
    }
    (*vertices)[static_cast<size_t>(column.Vertex)].Y = y;
}

// Makes the mesh anew from the outline around the given seed point; the point (0, 0) leaves
// everything as it is. The columns are linked only after refining, when the final vertices are
// known, and the buffers are updated last so that they include the gradient's colours.
void TWater::Rebuild(float x, float y) {
    Trace(TraceWater + 15);
    if (x == 0.0f && y == 0.0f) {
        return;
    }
    SeedPoint = {x, y};
    // Has to be set before UpdateBounds, which returns at once for a water that is not valid.
    Valid = true;
    UpdateBounds();

    Mesh->SetOutline(Outline, static_cast<int32_t>(Outline.size()));
    Mesh->Triangulate();
    if (Mesh->Texture == nullptr && TexLib != nullptr) {
        Mesh->SetTexture(TexLib->GetTexture(WaterTextureName));
    }
    Mesh->Refine(WaterMaxEdgeLength);
    Mesh->BuildCells(WaterCellSize);

    // Counts the cells at the start of the list whose top lies exactly on the rest level and stops
    // at the first other one. Reset relies on these being the first cells.
    SurfaceCellCount = 0;
    for (const TFragment_Of_Triangles& cell : Mesh->Cells) {
        if (cell.Rect.Top != SeedPoint.Y) {
            break;
        }
        SurfaceCellCount += 1;
    }
    if (Level != nullptr && Level->Lights != nullptr) {
        Level->Lights->AssignToMesh(*Mesh, Layer);
    }
    // A stored column may name any index: only one inside the new mesh's vertices moves a vertex.
    const std::vector<TMyPoint>* vertices = SurfaceVertices();
    const int32_t vertexCount = vertices != nullptr ? static_cast<int32_t>(vertices->size()) : 0;
    for (TWaterColumn& column : Columns) {
        column.Vertex = column.VertexIndex >= 0 && column.VertexIndex < vertexCount ? column.VertexIndex : -1;
    }
    ApplyGradient();
    Mesh->UpdateBuffers(true);
}

// Advances the water by one simulation step. The waves come after the surface, so their push is
// first felt by a later surface step. The parity matters only to the waves.
void TWater::Update(uint8_t stepParity, std::span<TWobbix* const> characters) {
    Trace(TraceWater + 16);
    StepSurface();
    StepSpouts(characters);
    StepWaves(stepParity);
    if (Wobble && Mesh != nullptr) {
        // The points are made anew after a Reset or when the mesh has a different number of
        // texture coordinates, since there is one point per coordinate.
        if (WobblePoints.size() != Mesh->UVs.size()) {
            WobblePoints.assign(Mesh->UVs.size(), TWobblePoint{});
            WobblePointsInit(WobblePoints, WobbleMinPeriod, WobbleMaxPeriod, WobbleRangeX, WobbleRangeY);
        }
        // One step of the wobble per simulation step, whatever the frame does: its draws are the world's.
        WobblePointsStep(WobblePoints, 1);
    } else {
        WobblePoints.clear();
        if (Mesh != nullptr) {
            Mesh->ClearSecondUVs();
        }
    }
}

// Works in three passes: each column's pull to the rest level, the pull between neighbours, then
// the movement. The forces must be complete before any height changes, or the result would depend
// on the order of the columns. Y grows downwards, so a crest has a smaller Y than the level.
void TWater::StepSurface() {
    Trace(TraceWater + 17);
    // The springs move on every third update.
    SurfaceCounter += 1;
    if (SurfaceCounter <= SurfaceRhythm - 1) {
        return;
    }
    SurfaceCounter -= SurfaceRhythm;
    const float level = SeedPoint.Y;
    const int32_t count = static_cast<int32_t>(Columns.size());
    for (TWaterColumn& column : Columns) {
        column.FrontForce = level - FrontY(column);
        column.BackForce = level - column.BackHeight;
    }
    for (const TWaterColumn& column : Columns) {
        const float front = FrontY(column);
        for (const int32_t neighbour : {column.Left, column.Right}) {
            if (neighbour < 0 || neighbour >= count) {
                continue;
            }
            // Each column pulls its neighbours towards its own height. With the level at 100, a
            // column at 94 between two at 100 starts with a force of 6 and gets 6 more from each
            // side, 18 in all; with Damping 1 and no earlier speed it moves 18 x 0.13 = 2.34 down,
            // to 96.34.
            TWaterColumn& other = Columns[static_cast<size_t>(neighbour)];
            other.FrontForce += front - FrontY(other);
            other.BackForce += column.BackHeight - other.BackHeight;
        }
    }
    for (TWaterColumn& column : Columns) {
        column.FrontVelocity = (column.FrontVelocity + column.FrontForce) * Damping;
        column.BackVelocity = (column.BackVelocity + column.BackForce) * Damping * BackDamping;
        // The ends of a run hold the surface to the basin's rim.
        if (column.Left < 0 || column.Right < 0) {
            SetFrontY(column, level);
            column.BackHeight = level;
            continue;
        }
        float front = FrontY(column) + column.FrontVelocity * FrontStepFactor;
        column.BackHeight += column.BackVelocity * BackStepFactor;
        // Stops a line that has gone too far and takes away its speed, so that it does not go on
        // pressing against the limit. With the level at 100 and a SinkLimit of 20, a height of 130
        // becomes 120; with a RiseLimit of 30, a height of 60 becomes 70.
        const auto limit = [&](float& y, float& velocity) {
            if (y >= level && y - level > column.SinkLimit) {
                y = level + column.SinkLimit;
                velocity = 0.0f;
            } else if (y < level && level - y > column.RiseLimit) {
                y = level - column.RiseLimit;
                velocity = 0.0f;
            }
        };
        limit(front, column.FrontVelocity);
        limit(column.BackHeight, column.BackVelocity);
        // Written only after the limits, so the mesh vertex does not receive a height beyond them.
        SetFrontY(column, front);
    }
}

// Lets each source push the columns around it on every call with parity 0, not only when it
// chooses a new place. A width below 1 is refused first, because the pulse divides by it.
void TWater::StepWaves(uint8_t stepParity) {
    Trace(TraceWater + 18);
    if (stepParity != 0 || WaveWidth < 1) {
        return;
    }
    const int32_t count = static_cast<int32_t>(Columns.size());
    const int32_t sources = std::clamp(WaveSourceCount, 0, WaterWaveSourceSlots);
    const float width = static_cast<float>(WaveWidth);
    for (int32_t s = 0; s < sources; ++s) {
        TWaveSource& source = WaveSources[static_cast<size_t>(s)];
        if (source.Countdown > 0) {
            source.Countdown -= 1;
        } else {
            // The column and strength stay for WavePeriod + 1 of these steps: with a period of 2 a
            // source chooses, counts down twice and chooses again on the third step after.
            source.Countdown = WavePeriod;
            // The order of the three draws is part of the simulation: swapping them gives other
            // waves from the same random sequence. The strength lies between half and all of the
            // amplitude, so a share of 0.2 with an amplitude of 10 gives 6, and the sign then
            // makes it a push down or up.
            const float share = static_cast<float>(Random());
            const int32_t sign = Random(2);
            const int32_t column = Random(count);
            source.Strength = (share * 0.5f + 0.5f) * WaveAmplitude;
            if (sign == 1) {
                source.Strength = -source.Strength;
            }
            source.Column = column;
        }
        // A triangular pulse around the source: the left half drives only the front line. Only the k whose
        // column exists are visited, so a stored width far beyond the surface costs nothing.
        const int64_t centre = source.Column;
        const int64_t reach = WaveWidth;
        const int64_t last = static_cast<int64_t>(count) - 1;
        for (int64_t k = std::max<int64_t>(0, reach - centre); k <= std::min(reach, last - centre + reach); ++k) {
            Columns[static_cast<size_t>(centre - reach + k)].FrontVelocity +=
                static_cast<float>(k) / width * source.Strength;
        }
        for (int64_t k = std::max<int64_t>(0, centre + reach - last); k <= std::min(reach - 1, centre + reach); ++k) {
            TWaterColumn& column = Columns[static_cast<size_t>(centre + reach - k)];
            const float push = static_cast<float>(k) / width * source.Strength;
            column.FrontVelocity += push;
            column.BackVelocity += push;
        }
    }
}

void TWater::StepSpouts(std::span<TWobbix* const> characters) {
    Trace(TraceWater + 19);
    for (TBubbleSpout& spout : Spouts) {
        // Set again before every update, so a spout added since the last AttachSpouts also knows
        // its water.
        spout.Water = this;
        spout.Update(characters);
    }
}

// Acts on at most two columns, the first two in column order that lie less than 35 from x; these
// need not be the nearest ones. Without any such column nothing happens. Only velocities change
// here, so the surface itself moves at its next step.
void TWater::Splash(float x, float strength) {
    Trace(TraceWater + 20);
    int32_t p = -1;
    int32_t q = -1;
    for (size_t i = 0; i < Columns.size(); ++i) {
        const TWaterColumn& column = Columns[i];
        if (column.Vertex < 0 || !(std::fabs(ColumnX(column) - x) < SplashReach)) {
            continue;
        }
        if (p < 0) {
            p = static_cast<int32_t>(i);
        } else {
            q = static_cast<int32_t>(i);
            break;
        }
    }
    if (p < 0) {
        return;
    }
    TWaterColumn& first = Columns[static_cast<size_t>(p)];
    const float dp = strength * std::fabs(ColumnX(first) - x) / SplashReach;
    float dq = 0.0f;
    if (q >= 0) {
        dq = strength * std::fabs(ColumnX(Columns[static_cast<size_t>(q)]) - x) / SplashReach;
    }
    first.FrontVelocity += dp;
    first.BackVelocity += dq;
    if (q >= 0) {
        TWaterColumn& second = Columns[static_cast<size_t>(q)];
        second.FrontVelocity += dq;
        second.BackVelocity += dp;
    }
}

bool TWater::AddBubble(bool splash, float x, float y, float vx, float vy, float push) {
    Trace(TraceWater + 21);
    static_cast<void>(splash);
    static_cast<void>(x);
    static_cast<void>(y);
    static_cast<void>(vx);
    static_cast<void>(vy);
    static_cast<void>(push);
    return false;
}

// Returns the drop's description whether or not a particle could be had: without a particle
// system, or when it has none to give, only the visible particle is left out. The particle takes
// the start colour; the end colour is found only in the returned drop.
TWaterSplashDrop TWater::SpawnSplashDrop(TMyPoint position, float vx, float vy, float size) {
    Trace(TraceWater + 22);
    TWaterSplashDrop drop;
    drop.Position = position;
    drop.VelX = vx;
    drop.VelY = vy;
    drop.Size = size;
    drop.StartColour = SplashStartColour;
    drop.EndColour = SplashEndColour;
    if (Particles != nullptr) {
        if (TParticle* particle = Particles->Allocate()) {
            particle->Position = position;
            particle->Velocity = {vx, vy};
            particle->Size = size;
            particle->Colour = SplashStartColour;
            particle->Lives = static_cast<uint8_t>(drop.Life & 0xFF);
        }
    }
    return drop;
}

void TWater::ApplyGradient() {
    Trace(TraceWater + 23);
    if (Mesh != nullptr) {
        Mesh->VerticalGradient(TopColour, BottomColour);
    }
}

// Makes one column for each outline point that lies exactly on the seed level and links neighbours
// within each unbroken run. The columns are built in a local list and replace the old ones at the
// end. A point's outline index also serves as its vertex index, so the mesh has to keep the
// outline points as its first vertices, in the same order.
void TWater::BuildColumns(const TFragments* grid) {
    Trace(TraceWater + 24);
    const float level = SeedPoint.Y;
    const int32_t pointCount = static_cast<int32_t>(Outline.size());
    // The number of columns is needed in advance: it tells a column whether another will follow,
    // and lets the main loop stop after the last one.
    int32_t count = 0;
    for (const TMyPoint& point : Outline) {
        if (point.Y == level) {
            count += 1;
        }
    }
    const std::vector<TMyPoint>* vertices = SurfaceVertices();
    const int32_t vertexCount = vertices != nullptr ? static_cast<int32_t>(vertices->size()) : 0;
    // The clearance to the level geometry along a vertical ray of 50 from the point, less 2.
    const auto clearance = [&](const TMyPoint& point, float dy) {
        float hitX = 0.0f;
        float hitY = 0.0f;
        TCollisionEdge* edge = nullptr;
        if (grid == nullptr ||
            !grid->FindNearestHitXY(hitX, hitY, point.X, point.Y, point.X, point.Y + dy, edge, false, false)) {
            return WaterBoundsHeadroom;
        }
        // A hit 30 away leaves 28, one closer than 2 leaves 0, and no hit or no grid gives the
        // full 50.
        return std::clamp(std::fabs(hitY - point.Y) - 2.0f, 0.0f, WaterBoundsHeadroom);
    };
    std::vector<TWaterColumn> columns;
    columns.reserve(static_cast<size_t>(count));
    bool previousOnLine = false;
    for (int32_t i = 0; i < pointCount && static_cast<int32_t>(columns.size()) < count; ++i) {
        const TMyPoint& point = Outline[static_cast<size_t>(i)];
        if (point.Y != level) {
            if (!columns.empty()) {
                // The last column had already been linked to the next one, so the link is cut when
                // the run ends. With points 0, 1 and 4 on the level, column 1 first points to
                // column 2 and point 2 sets that back to -1; column 2 then starts a new run with
                // no left neighbour.
                columns.back().Right = -1;
            }
            previousOnLine = false;
            continue;
        }
        TWaterColumn column;
        column.VertexIndex = i;
        column.Vertex = i < vertexCount ? i : -1;
        column.BackHeight = level;
        column.RiseLimit = clearance(point, WaterBoundsHeadroom);
        column.SinkLimit = clearance(point, -WaterBoundsHeadroom);
        const int32_t index = static_cast<int32_t>(columns.size());
        column.Left = index == 0 || !previousOnLine ? -1 : index - 1;
        column.Right = index + 1 < count ? index + 1 : -1;
        columns.push_back(column);
        previousOnLine = true;
    }
    Columns = std::move(columns);
    // Can only take validity away, when the outline has fewer than three points; Rebuild is what
    // sets it.
    if (Valid) {
        Valid = Outline.size() > 2;
    }
}

// The range of indices for GridTriangle; 0 when the mesh has triangles but no vertices to draw
// them with. GridTriangle can still refuse a single index, so its result has to be checked.
int32_t TWater::GridTriangleCount() const {
    Trace(TraceWater + 25);
    if (Mesh == nullptr || Mesh->DrawVertices().empty()) {
        return 0;
    }
    return static_cast<int32_t>(Mesh->Triangles.size());
}

} // namespace wx
