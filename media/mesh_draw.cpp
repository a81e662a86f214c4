// Cells, hit tests, GPU buffers and drawing of meshes.
//
// A mesh's triangles are regrouped into cells: a grid of squares over its bounds, each triangle going to
// the square under the centre of its bounding box, each cell's rect then shrunk or grown to the union of
// its triangles' boxes. The cells are culled against the visible area one by one and carry the lights that
// reach them, so a large level mesh sends only its visible part and each part is lit by the few lights near
// it. The cell triangles are stored cell after cell, which lets a run of visible neighbouring cells with the
// same lights go to the device as one indexed draw call.
//
// Every triangle index is checked against the vertices before a cell takes its triangle, so the index
// buffer never names a vertex the vertex buffer does not hold, whatever a file put into the triangles.

#include "media/mesh.h"

#include "core/trace.h"
#include "media/level_media.h"
#include "media/lights.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/tex_lib.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace wx {

namespace {

constexpr uint32_t MeshVertexNormalOffset = 12;
constexpr uint32_t MeshVertexColourOffset = 24;
constexpr uint32_t MeshVertexUVOffset = 28;

// Below this alpha a vertex is invisible; a triangle of three such vertices is never drawn nor hit.
constexpr uint32_t InvisibleAlpha = 15;

bool TriangleIndexesValid(const TMeshTriangle& triangle, size_t vertexCount) {
    const auto valid = [vertexCount](int16_t index) { return index >= 0 && static_cast<size_t>(index) < vertexCount; };
    return valid(triangle.A) && valid(triangle.B) && valid(triangle.C);
}

TMyRect TriangleBox(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c) {
    return TMyRect{std::min({a.X, b.X, c.X}), std::min({a.Y, b.Y, c.Y}), std::max({a.X, b.X, c.X}),
                   std::max({a.Y, b.Y, c.Y})};
}

void UniteRect(TMyRect& rect, const TMyRect& other) {
    rect.Left = std::min(rect.Left, other.Left);
    rect.Top = std::min(rect.Top, other.Top);
    rect.Right = std::max(rect.Right, other.Right);
    rect.Bottom = std::max(rect.Bottom, other.Bottom);
}

// Per channel min(255, channel x percentage div 100) in integer arithmetic; alpha only when asked.
uint32_t ApplyTint(uint32_t colour, uint32_t tint) {
    const auto channel = [](uint32_t value, int shift) { return (value >> shift) & 0xFFu; };
    const auto scaled = [&](int shift) {
        return std::min<uint32_t>(255u, channel(colour, shift) * channel(tint, shift) / 100u) << shift;
    };
    uint32_t result = colour;
    if (channel(tint, 16) != 100u || channel(tint, 8) != 100u || channel(tint, 0) != 100u) {
        result = (result & 0xFF000000u) | scaled(16) | scaled(8) | scaled(0);
    }
    if (channel(tint, 24) != 100u) {
        result = (result & 0x00FFFFFFu) | scaled(24);
    }
    return result;
}

// The end of the master chain, whose vertices and triangles a layer's cells are built from.
const TMesh& ShapeSource(const TMesh& mesh) {
    const TMesh* source = &mesh;
    while (source->Master() != nullptr) {
        source = source->Master();
    }
    return *source;
}

void WriteMeshVertex(uint8_t* vertex, const TMyPoint& position, uint32_t colour, const TMyPoint& uv) {
    const std::array<float, 3> place{position.X, position.Y, 0.0f};
    const std::array<float, 3> normal{0.0f, 0.0f, -1.0f};
    const std::array<float, 2> coordinates{uv.X, uv.Y};
    std::memcpy(vertex, place.data(), sizeof(place));
    std::memcpy(vertex + MeshVertexNormalOffset, normal.data(), sizeof(normal));
    std::memcpy(vertex + MeshVertexColourOffset, &colour, sizeof(colour));
    std::memcpy(vertex + MeshVertexUVOffset, coordinates.data(), sizeof(coordinates));
}

} // namespace

bool IsRectVisible(const TMyRect& rect) {
    Trace(TraceMeshDraw + 0);
    return RectsOverlap(rect, VisibleRect);
}

bool TMesh::BuildCells(float cellSize) {
    Trace(TraceMeshDraw + 1);
    if (cellSize <= 0.0f) {
        // One cell over everything; the caller (the soft character) fills the cell triangles itself.
        ClearCells();
        TFragment_Of_Triangles cell;
        cell.Rect = Bounds;
        cell.TriangleCount = static_cast<int32_t>(Triangles.size());
        cell.SameLights = false;
        Cells.push_back(std::move(cell));
        CellsBounds = Bounds;
        return true;
    }

    ClearCells();
    if (Master() != nullptr) {
        Bounds = GetBounds();
        if (Bounds.Right - Bounds.Left <= 0.0f || Bounds.Bottom - Bounds.Top <= 0.0f) {
            return false;
        }
    }
    const std::span<const TMyPoint> vertices = DrawVertices();
    const std::vector<TMeshTriangle>& triangles = ShapeSource(*this).Triangles;
    if (vertices.empty() || triangles.empty()) {
        return false;
    }
    UpdateBounds();
    const float left = Bounds.Left;
    const float top = Bounds.Top;
    const float width = Bounds.Right - Bounds.Left;
    const float height = Bounds.Bottom - Bounds.Top;
    if (!(width > 0.0f) || !(height > 0.0f)) {
        return false;
    }
    int32_t columns = TruncInt(static_cast<double>(width / cellSize));
    int32_t rows = TruncInt(static_cast<double>(height / cellSize));
    // Taken before the counts are raised: a mesh narrower than a cell maps every centre to column 0.
    const float fx = static_cast<float>(columns) / width;
    const float fy = static_cast<float>(rows) / height;
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    // Only cells that receive a triangle survive, and a surviving cell's rect is the union of its
    // triangles' boxes, so the cells are made from the triangles' grid squares alone: the work and the
    // memory follow the triangles, not the grid, however large the bounds are against the cell size.
    struct TPlacedTriangle {
        int64_t Cell = 0;
        size_t Triangle = 0;
        bool operator<(const TPlacedTriangle& other) const {
            return Cell != other.Cell ? Cell < other.Cell : Triangle < other.Triangle;
        }
    };
    std::vector<TPlacedTriangle> placed;
    placed.reserve(triangles.size());
    const bool hasColours = !Colours.empty();
    const auto alphaAt = [this](int16_t index) {
        const auto at = static_cast<size_t>(index);
        return (at < Colours.size() ? Colours[at] : MainColour) >> 24;
    };
    for (size_t t = 0; t < triangles.size(); t++) {
        const TMeshTriangle& triangle = triangles[t];
        if (!TriangleIndexesValid(triangle, vertices.size())) {
            continue;
        }
        if (hasColours && alphaAt(triangle.A) <= InvisibleAlpha && alphaAt(triangle.B) <= InvisibleAlpha &&
            alphaAt(triangle.C) <= InvisibleAlpha) {
            continue;
        }
        const TMyRect box =
            TriangleBox(vertices[static_cast<size_t>(triangle.A)], vertices[static_cast<size_t>(triangle.B)],
                        vertices[static_cast<size_t>(triangle.C)]);
        int32_t column = TruncInt(static_cast<double>(((box.Left + box.Right) / 2.0f - left) * fx));
        int32_t row = TruncInt(static_cast<double>(((box.Top + box.Bottom) / 2.0f - top) * fy));
        column = std::min(std::max(column, 0), columns - 1);
        row = std::min(std::max(row, 0), rows - 1);
        placed.push_back(TPlacedTriangle{static_cast<int64_t>(row) * columns + column, t});
    }
    std::sort(placed.begin(), placed.end());

    CellTriangles.resize(placed.size());
    for (size_t p = 0; p < placed.size(); p++) {
        const TMeshTriangle& triangle = triangles[placed[p].Triangle];
        const TMyRect box =
            TriangleBox(vertices[static_cast<size_t>(triangle.A)], vertices[static_cast<size_t>(triangle.B)],
                        vertices[static_cast<size_t>(triangle.C)]);
        if (p == 0 || placed[p].Cell != placed[p - 1].Cell) {
            TFragment_Of_Triangles cell;
            cell.Rect = box;
            cell.FirstTriangle = static_cast<int32_t>(p);
            cell.SameLights = true;
            Cells.push_back(std::move(cell));
        } else {
            UniteRect(Cells.back().Rect, box);
        }
        Cells.back().TriangleCount++;
        CellTriangles[p] = triangle;
    }
    UpdateCellBounds();
    return true;
}

void TMesh::ClearCells() {
    Trace(TraceMeshDraw + 2);
    for (TFragment_Of_Triangles& cell : Cells) {
        cell.Reserved.clear();
    }
    Cells.clear();
}

void TMesh::UpdateCellBounds() {
    Trace(TraceMeshDraw + 3);
    if (Cells.empty()) {
        return;
    }
    CellsBounds = Cells.front().Rect;
    for (const TFragment_Of_Triangles& cell : Cells) {
        UniteRect(CellsBounds, cell.Rect);
    }
}

bool TMesh::HitTest(const TMyPoint& point) const {
    Trace(TraceMeshDraw + 4);
    if (!PointInRect(point, GetBounds())) {
        return false;
    }
    const std::span<const TMyPoint> vertices = DrawVertices();
    const auto inside = [&](size_t first, size_t count) {
        const size_t end = std::min(CellTriangles.size(), first + count);
        for (size_t t = first; t < end; t++) {
            const TMeshTriangle& triangle = CellTriangles[t];
            if (TriangleIndexesValid(triangle, vertices.size()) &&
                PointInTriangle(vertices[static_cast<size_t>(triangle.A)], vertices[static_cast<size_t>(triangle.B)],
                                vertices[static_cast<size_t>(triangle.C)], point)) {
                return true;
            }
        }
        return false;
    };
    if (Cells.empty()) {
        return inside(0, CellTriangles.size());
    }
    for (const TFragment_Of_Triangles& cell : Cells) {
        if (cell.FirstTriangle >= 0 && cell.TriangleCount > 0 && PointInRect(point, cell.Rect) &&
            inside(static_cast<size_t>(cell.FirstTriangle), static_cast<size_t>(cell.TriangleCount))) {
            return true;
        }
    }
    return false;
}

bool TMesh::IsVisible() const {
    Trace(TraceMeshDraw + 5);
    return IsRectVisible(GetBounds());
}

bool TMesh::Draw(int32_t& triangleCounter, bool cull) {
    Trace(TraceMeshDraw + 6);
    EnsureBuffers();
    UpdateBuffers(false);
    if (Cells.empty() || (cull && !IsRectVisible(CellsBounds))) {
        return false;
    }
    if (AlphaRef != 0.0f) {
        MDX.SetAlphaTest(AlphaRef);
    }
    const auto vertexCount = static_cast<int32_t>(DrawVertices().size());
    const auto cellTriangleCount = static_cast<int32_t>(CellTriangles.size());
    bool drawn = false;
    const auto drawBatch = [&](const TFragment_Of_Triangles& firstCell, int32_t first, int32_t count) {
        // A cell list that a caller sized without filling the cell triangles cannot draw past them.
        count = std::min(count, cellTriangleCount - first);
        if (count < 1) {
            return;
        }
        // A texture the device refuses draws nothing, as a refused texture drops a flush's vertices.
        if (!MDX.SetTexture(DrawTexture())) {
            return;
        }
        if (Material != nullptr) {
            Material->Apply();
        }
        if ((Material == nullptr || Material->IsLit()) && Level != nullptr && Level->Lights != nullptr &&
            Level->Lights->Enabled) {
            Level->Lights->ActivateLights(firstCell);
        }
        if (MDX.DrawIndexedBuffer(&VertexBuffer, &IndexBuffer, count, vertexCount, first * 3,
                                  GfxPrimitive::TriangleList)) {
            drawn = true;
        }
        triangleCounter += count;
    };

    const TFragment_Of_Triangles* batchCell = nullptr;
    int32_t batchFirst = 0;
    int32_t batchCount = 0;
    bool previousVisible = false;
    for (const TFragment_Of_Triangles& cell : Cells) {
        if (cull && !IsRectVisible(cell.Rect)) {
            if (batchCell != nullptr) {
                drawBatch(*batchCell, batchFirst, batchCount);
                batchCell = nullptr;
            }
            previousVisible = false;
            continue;
        }
        if (batchCell != nullptr && cell.SameLights && previousVisible) {
            batchCount += cell.TriangleCount;
        } else {
            if (batchCell != nullptr) {
                drawBatch(*batchCell, batchFirst, batchCount);
            }
            batchCell = &cell;
            batchFirst = cell.FirstTriangle;
            batchCount = cell.TriangleCount;
        }
        previousVisible = true;
    }
    if (batchCell != nullptr) {
        drawBatch(*batchCell, batchFirst, batchCount);
    }

    if (AlphaRef != 0.0f) {
        MDX.SetAlphaTest(0.0f);
    }
    return drawn;
}

void TMesh::EnsureVertexBuffer() {
    Trace(TraceMeshDraw + 7);
    const auto count = static_cast<int32_t>(DrawVertices().size());
    if (count < 1 ||
        (VertexBuffer.Buffer != nullptr && VertexBufferSize == count && VertexBufferFormat == MeshVertexFormat)) {
        return;
    }
    VertexBuffer.Release();
    VertexBufferSize = 0;
    VertexBufferFormat = 0;
    if (MDX.CreateVertexBuffer(count, MeshVertexFormat, &VertexBuffer, Level)) {
        VertexBufferSize = count;
        VertexBufferFormat = MeshVertexFormat;
    }
}

void TMesh::EnsureIndexBuffer() {
    Trace(TraceMeshDraw + 8);
    const auto count = static_cast<int32_t>(CellTriangles.size() * 3);
    if (IndexBuffer.Buffer != nullptr && IndexCount == count) {
        return;
    }
    IndexBuffer.Release();
    IndexCount = 0;
    if (MDX.CreateIndexBuffer(count, &IndexBuffer, Level)) {
        IndexCount = count;
    }
}

void TMesh::EnsureBuffers() {
    Trace(TraceMeshDraw + 9);
    EnsureVertexBuffer();
    EnsureIndexBuffer();
}

void TMesh::FillVertexBuffer(bool force) {
    Trace(TraceMeshDraw + 10);
    EnsureVertexBuffer();
    if (!force && !VerticesChanged) {
        return;
    }
    // The change stays pending until a buffer took it: a mesh filled before the device exists (or while a
    // buffer is refused) must still be filled once its buffer is there.
    GfxVertexBuffer* buffer = VertexBuffer.Buffer.get();
    if (buffer == nullptr) {
        return;
    }
    const std::span<const TMyPoint> vertices = DrawVertices();
    const size_t count = std::min<size_t>(vertices.size(), buffer->VertexCount());
    uint8_t* data = buffer->Lock(0, 0, true);
    if (data == nullptr) {
        return;
    }
    VerticesChanged = false;
    const bool tinted = Tint != 0x64646464u;
    const bool secondUVs = !SecondUVs.empty();
    for (size_t i = 0; i < count; i++) {
        // Colours and coordinates shorter than the vertices read as the main colour and (0, 0).
        uint32_t colour = i < Colours.size() ? Colours[i] : MainColour;
        if (tinted) {
            colour = ApplyTint(colour, Tint);
        }
        TMyPoint uv = i < UVs.size() ? UVs[i] : TMyPoint{0.0f, 0.0f};
        if (secondUVs) {
            const TMyPoint second = i < SecondUVs.size() ? SecondUVs[i] : TMyPoint{0.0f, 0.0f};
            uv.X += second.X + SecondUVOffset.X;
            uv.Y += second.Y + SecondUVOffset.Y;
        }
        WriteMeshVertex(data + i * MeshVertexSize, vertices[i], colour, uv);
    }
    MDX.CheckResult(buffer->Unlock());
}

bool TMesh::FillIndexBuffer(bool force) {
    Trace(TraceMeshDraw + 11);
    EnsureIndexBuffer();
    if (!force && !TrianglesChanged) {
        return false;
    }
    // As for the vertices: pending until a buffer took the triangles.
    GfxIndexBuffer* buffer = IndexBuffer.Buffer.get();
    if (buffer == nullptr) {
        return false;
    }
    if (CellTriangles.empty()) {
        TrianglesChanged = false;
        return false;
    }
    const size_t count = std::min<size_t>(CellTriangles.size(), buffer->IndexCount() / 3);
    uint8_t* data = buffer->Lock(0, 0, true);
    if (data == nullptr) {
        return false;
    }
    TrianglesChanged = false;
    for (size_t t = 0; t < count; t++) {
        const std::array<int16_t, 3> indexes{CellTriangles[t].A, CellTriangles[t].B, CellTriangles[t].C};
        std::memcpy(data + t * 6, indexes.data(), sizeof(indexes));
    }
    return MDX.CheckResult(buffer->Unlock());
}

void TMesh::UpdateBuffers(bool force) {
    Trace(TraceMeshDraw + 12);
    FillVertexBuffer(force);
    FillIndexBuffer(force);
}

void TMesh::UpdateVertexRange(int32_t first, int32_t count) {
    Trace(TraceMeshDraw + 13);
    GfxVertexBuffer* buffer = VertexBuffer.Buffer.get();
    const std::span<const TMyPoint> vertices = DrawVertices();
    if (count <= 0 || buffer == nullptr || vertices.empty() || first < 0) {
        return;
    }
    const size_t available = std::min<size_t>(vertices.size(), buffer->VertexCount());
    const auto start = static_cast<size_t>(first);
    if (start >= available) {
        return;
    }
    const size_t end = std::min(available, start + static_cast<size_t>(count));
    uint8_t* data = buffer->Lock(static_cast<uint32_t>(start * MeshVertexSize),
                                 static_cast<uint32_t>((end - start) * MeshVertexSize), false);
    if (data == nullptr) {
        return;
    }
    for (size_t i = start; i < end; i++) {
        const uint32_t colour = i < Colours.size() ? Colours[i] : MainColour;
        const TMyPoint uv = i < UVs.size() ? UVs[i] : TMyPoint{0.0f, 0.0f};
        WriteMeshVertex(data + (i - start) * MeshVertexSize, vertices[i], colour, uv);
    }
    MDX.CheckResult(buffer->Unlock());
}

void TMesh::ReleaseBuffers() {
    Trace(TraceMeshDraw + 14);
    VertexBuffer.Release();
    IndexBuffer.Release();
    VertexBufferSize = 0;
    VertexBufferFormat = 0;
    IndexCount = 0;
    // The buffers made again by the next draw must be filled, as after a device reset.
    VerticesChanged = true;
    TrianglesChanged = true;
}

bool TMultiMesh::IsVisible() const {
    Trace(TraceMeshDraw + 15);
    return IsRectVisible(Bounds);
}

bool TMultiMesh::Draw(int32_t& triangleCounter) {
    Trace(TraceMeshDraw + 16);
    if (!IsVisible()) {
        return false;
    }
    bool drawn = false;
    for (const std::unique_ptr<TMesh>& mesh : Meshes) {
        if (mesh->DrawCulled(triangleCounter)) {
            drawn = true;
        }
    }
    return drawn;
}

void TMultiMesh::BuildCells(bool onlyMissing) {
    Trace(TraceMeshDraw + 17);
    for (const std::unique_ptr<TMesh>& mesh : Meshes) {
        if (!onlyMissing || mesh->Cells.empty()) {
            mesh->BuildCells(MeshCellSizeObject);
        }
    }
}

void TMultiMesh::AssignLights(int32_t layer) {
    Trace(TraceMeshDraw + 18);
    TLevelMedia* level = Level != nullptr ? Level : CurrentLevelMedia;
    if (level == nullptr || level->Lights == nullptr) {
        return;
    }
    for (const std::unique_ptr<TMesh>& mesh : Meshes) {
        level->Lights->AssignToMesh(*mesh, layer);
    }
}

} // namespace wx
