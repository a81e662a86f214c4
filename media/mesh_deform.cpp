// Spline deformation of meshes.
//
// A level object's meshes are bent into the area bounded by its ring of four Bezier splines. The source
// rectangle (the undeformed shape's bounds) is laid over with a regular grid of columns x rows squares, each
// split into two triangles along the diagonal from its upper-right to its lower-left corner. The same grid
// is laid out curved inside the spline patch: its columns are Bezier curves from the top edge to the bottom
// edge whose handles blend from the left edge's to the right edge's. Every vertex is then carried from its
// triangle of the straight grid to the matching triangle of the curved one.
//
// The deformed vertices become collision edges, so every peer must compute them alike: the patch map works
// in double precision throughout and rounds to Singles only where a point is stored.

#include "media/mesh.h"

#include "core/det_math.h"
#include "core/trace.h"
#include "media/spline.h"

#include <algorithm>
#include <cstddef>

namespace wx {

namespace {

constexpr size_t PatchSplineCount = 4;

bool PatchUsable(std::span<TSpline* const> splines, int32_t columns, int32_t rows) {
    return columns >= 1 && rows >= 1 && splines.size() >= PatchSplineCount &&
           std::all_of(splines.begin(), splines.begin() + PatchSplineCount,
                       [](const TSpline* spline) { return spline != nullptr; });
}

TMyRect PointBounds(std::span<const TMyPoint> points) {
    TMyRect bounds{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const TMyPoint& point : points) {
        bounds.Left = std::min(bounds.Left, point.X);
        bounds.Top = std::min(bounds.Top, point.Y);
        bounds.Right = std::max(bounds.Right, point.X);
        bounds.Bottom = std::max(bounds.Bottom, point.Y);
    }
    return bounds;
}

} // namespace

void BuildPatchGrid(std::span<TSpline* const> splines, int32_t columns, int32_t rows, std::vector<TMyPoint>& output) {
    Trace(TraceMeshDeform + 0);
    if (!PatchUsable(splines, columns, rows)) {
        output.clear();
        return;
    }
    const TSpline& top = *splines[0];
    const TSpline& right = *splines[1];
    const TSpline& bottom = *splines[2];
    const TSpline& left = *splines[3];
    const auto stride = static_cast<size_t>(columns) + 1;
    output.assign(stride * (static_cast<size_t>(rows) + 1), TMyPoint{0.0f, 0.0f});
    for (int32_t c = 0; c <= columns; c++) {
        const float t = static_cast<float>(c) / static_cast<float>(columns);
        const TMyPoint a = top.Evaluate(t);
        const TMyPoint b = bottom.Evaluate(1.0f - t);
        // The handles at the top corners are the left edge's end handle and the right edge's start handle;
        // at the bottom corners the left edge's start handle and the right edge's end handle.
        TMyPoint startHandle{};
        TMyPoint endHandle{};
        InterpolateVectors(left.H1, right.H0, startHandle, t);
        InterpolateVectors(left.H0, right.H1, endHandle, t);
        const TSpline cross(a.X, a.Y, startHandle.X, startHandle.Y, b.X, b.Y, endHandle.X, endHandle.Y);
        for (int32_t r = 0; r <= rows; r++) {
            output[static_cast<size_t>(r) * stride + static_cast<size_t>(c)] =
                cross.Evaluate(static_cast<float>(r) / static_cast<float>(rows));
        }
    }
}

void MapPointsThroughPatch(std::span<TMyPoint> points, std::span<TMyPoint> output, std::span<TSpline* const> splines,
                           int32_t columns, int32_t rows, const TMyRect* rect) {
    Trace(TraceMeshDeform + 1);
    if (points.empty() || !PatchUsable(splines, columns, rows)) {
        return;
    }
    const TMyRect area = rect != nullptr ? *rect : PointBounds(points);
    const double l = static_cast<double>(area.Left);
    const double t = static_cast<double>(area.Top);
    const double r = static_cast<double>(area.Right);
    const double b = static_cast<double>(area.Bottom);
    // A rectangle without area has no grid to map through (its cell size would be zero).
    if (!(r - l > 0.0) || !(b - t > 0.0)) {
        return;
    }

    const auto stride = static_cast<size_t>(columns) + 1;
    std::vector<TMyPoint> source(stride * (static_cast<size_t>(rows) + 1));
    for (int32_t row = 0; row <= rows; row++) {
        for (int32_t column = 0; column <= columns; column++) {
            source[static_cast<size_t>(row) * stride + static_cast<size_t>(column)] =
                TMyPoint{static_cast<float>(l + column / static_cast<double>(columns) * (r - l)),
                         static_cast<float>(t + row / static_cast<double>(rows) * (b - t))};
        }
    }
    std::vector<TMyPoint> patch;
    BuildPatchGrid(splines, columns, rows, patch);
    const auto at = [stride](std::vector<TMyPoint>& grid, int32_t column, int32_t row) -> const TMyPoint& {
        return grid[static_cast<size_t>(row) * stride + static_cast<size_t>(column)];
    };

    const double fx = 1.0 / ((r - l) / columns);
    const double fy = 1.0 / ((b - t) / rows);
    const size_t count = std::min(points.size(), output.size());
    for (size_t i = 0; i < count; i++) {
        TMyPoint& p = points[i];
        if (p.X > area.Right) {
            p.X = area.Right;
        }
        if (p.Y > area.Bottom) {
            p.Y = area.Bottom;
        }
        if (p.X < area.Left) {
            p.X = area.Left;
        }
        if (p.Y < area.Top) {
            p.Y = area.Top;
        }
        // A point on the right or bottom border belongs to the last column or row.
        const int32_t column = std::max(std::min(TruncInt((static_cast<double>(p.X) - l) * fx), columns - 1), 0);
        const int32_t row = std::max(std::min(TruncInt((static_cast<double>(p.Y) - t) * fy), rows - 1), 0);
        if (!MapPointBetweenTriangles(at(source, column, row), at(source, column + 1, row), at(source, column, row + 1),
                                      at(patch, column, row), at(patch, column + 1, row), at(patch, column, row + 1), p,
                                      output[i])) {
            MapPointBetweenTriangles(at(source, column, row + 1), at(source, column + 1, row),
                                     at(source, column + 1, row + 1), at(patch, column, row + 1),
                                     at(patch, column + 1, row), at(patch, column + 1, row + 1), p, output[i]);
        }
    }
}

void TMultiMesh::DeformBySplines(std::span<TSpline* const> splines, const TMyRect& sourceRect, int32_t columns,
                                 int32_t rows, bool animated, bool withOutline) {
    Trace(TraceMeshDeform + 2);
    if (!PatchUsable(splines, columns, rows)) {
        return;
    }
    // The four corners of the ring, averaged in double.
    double cornerX = 0.0;
    double cornerY = 0.0;
    for (size_t s = 0; s < PatchSplineCount; s++) {
        cornerX += static_cast<double>(splines[s]->P0.X);
        cornerY += static_cast<double>(splines[s]->P0.Y);
    }
    const auto originX = static_cast<float>(cornerX / 4.0);
    const auto originY = static_cast<float>(cornerY / 4.0);

    for (const std::unique_ptr<TMesh>& item : Meshes) {
        TMesh& mesh = *item;
        mesh.VerticesChanged = true;
        mesh.TrianglesChanged = true;
        const bool projectsTexture = !mesh.TextureShaped && !mesh.TextureFromSource;
        if (!animated && (mesh.SourceVertices.empty() || mesh.Master() != nullptr)) {
            if (projectsTexture) {
                mesh.ComputeUVs();
            }
            continue;
        }
        mesh.SetOrigin(originX, originY);
        const auto vertexCount = static_cast<int32_t>(mesh.SourceVertices.size());
        // During animation the deformed array keeps its size, but it must hold every source vertex.
        if (!animated || static_cast<int32_t>(mesh.DeformedVertices.size()) < vertexCount) {
            mesh.SetDeformedCount(vertexCount);
        }
        MapPointsThroughPatch(mesh.SourceVertices, mesh.DeformedVertices, splines, columns, rows, &sourceRect);
        if (withOutline) {
            if (mesh.TextureShaped) {
                mesh.SetOutline({}, static_cast<int32_t>(mesh.SourceOutline.size()));
                MapPointsThroughPatch(mesh.SourceOutline, mesh.Outline, splines, columns, rows, &sourceRect);
                mesh.ComputeEdgeNormals();
            } else {
                mesh.OutlineFromEdgeRing();
            }
        }
        if (!animated) {
            mesh.ComputeOutlineNormals();
            if (projectsTexture) {
                mesh.ComputeUVs();
            }
        }
        mesh.UpdateBounds();
        mesh.UpdateCellBounds();
    }
    UpdateBounds();
}

} // namespace wx
