#pragma once
// The collision grid: the level's spatial index.
//
// A uniform grid of cells of about 40 units lies over the level's collision edges, the triangles of its
// waters and its wind areas; every segment sweep of the characters and drops, every water lookup and
// every wind lookup of a point goes through the cell lists, so no query scans all edges. The grid holds
// plain references only: the level owns the edges, waters and winds and builds a fresh grid whenever
// it rebuilds its edges.
//
// The order of every list (edges in their order, cells column by column and rows within a column) is
// part of the results: the nearest-hit rule below is not a strict order, so the order of the tests
// decides between crossings that are equally near.

#include "core/my_geometry.h"
#include "world/collision_edge.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace wx {

class TLevel;

// What the grid reads of a body of water. A water's mesh triangles are looked up in its current vertex
// array at query time, so a moving surface is seen as it moves (but only in the cells its triangles
// overlapped when the grid was built).
class TWaterShape {
public:
    virtual ~TWaterShape() = default;
    // The rectangle that the water adds to the grid's bounds.
    virtual TMyRect GridBounds() const = 0;
    // The number of triangles of the mesh; 0 when the mesh has neither deformed nor base vertices.
    virtual int32_t GridTriangleCount() const = 0;
    // The corners of triangle index in the current vertex array (the deformed vertices when present,
    // else the base vertices). False when the triangle or one of its vertex indexes lies outside the
    // arrays, or the mesh has no vertices: such a triangle is never filed nor hit.
    virtual bool GridTriangle(int32_t index, TMyPoint& a, TMyPoint& b, TMyPoint& c) const = 0;
};

// The area of a wind as the grid files it.
struct TWindArea {
    // The wind is linked to a level object and may move anywhere with it: it is filed in every cell.
    bool MovesWithObject = false;
    // A full circle around the origin instead of a sector.
    bool Circular = false;
    // Centre of the circle or apex of the sector.
    TMyPoint Origin{};
    // Gives the direction of the sector and the outer radius.
    TMyPoint DirectionPoint{};
    // Distance of the direction point from the origin; a wind with a radius of 0 or less is in no cell.
    float Radius = 0.0f;
    // No force closer than this; 0 or less means none.
    float InnerRadius = 0.0f;
    // Opening of a sector in radians.
    float SectorAngle = 0.0f;
};

class TWindShape {
public:
    virtual ~TWindShape() = default;
    virtual TWindArea GridArea() const = 0;
};

struct TWaterTriangle {
    TWaterShape* Water = nullptr;
    int32_t Triangle = 0;
};

// One cell.
struct TFragment {
    std::vector<TCollisionEdge*> Edges;
    std::vector<TWaterTriangle> Waters;
    std::vector<TWindShape*> Winds;
};

class TFragments {
public:
    // The nominal cell size.
    static constexpr float CellSize = 40.0f;
    // A damaged level must not make the grid allocate without bound: beyond these limits the cells
    // widen instead of growing in number.
    static constexpr int32_t MaxColumnsOrRows = 65536;
    static constexpr int64_t MaxCells = 262144;

    // An empty grid: no cells, every point outside, every sweep without a hit.
    explicit TFragments(TLevel* level);
    TFragments(const TFragments&) = delete;
    TFragments& operator=(const TFragments&) = delete;

    // Builds the grid over the edges (which must stay where they are while the grid is used), the winds
    // and the waters. Without edges the grid stays empty: nothing is filed and every point is outside.
    void Build(std::span<TCollisionEdge> edges, std::span<TWindShape* const> winds,
               std::span<TWaterShape* const> waters);

    // The nearest crossing of the segment start to end with an indexed edge. skipCharacterless skips the
    // edges that characters pass through (OwnerFlag1), skipSecond those that particles pass through
    // (OwnerFlag2). A crossing replaces the best so far when it is nearer to the start in X or nearer in
    // Y. hitX, hitY and edge are written only on a hit.
    bool FindNearestHit(const TMyPoint& start, const TMyPoint& end, float& hitX, float& hitY, TCollisionEdge*& edge,
                        bool skipCharacterless, bool skipSecond) const;
    bool FindNearestHitXY(float& hitX, float& hitY, float x1, float y1, float x2, float y2, TCollisionEdge*& edge,
                          bool skipCharacterless, bool skipSecond) const;
    // Whether the segment a to b crosses an indexed edge anywhere but at the edge's own end points.
    bool SegmentCrossesEdge(const TMyPoint& a, const TMyPoint& b, bool skipCharacterless, bool skipSecond) const;
    // The first water (in the cell's list order) one of whose triangles strictly contains the point;
    // false outside the grid. water is written only when one is found.
    bool FindWaterAt(const TMyPoint& point, TWaterShape*& water) const;
    // The winds filed in the point's cell; a point outside the grid gets every wind given to Build.
    std::span<TWindShape* const> WindsAt(const TMyPoint& point) const;

    TLevel* Level() const { return Level_; }
    bool IsEmpty() const { return Cells_.empty(); }
    int32_t Columns() const { return Columns_; }
    int32_t Rows() const { return Rows_; }
    float ColumnStep() const { return ColumnStep_; }
    float RowStep() const { return RowStep_; }
    // 0 along an axis whose extent is 0 (or not a number).
    float InvCellWidth() const { return InvCellWidth_; }
    float InvCellHeight() const { return InvCellHeight_; }
    const TMyRect& Bounds() const { return Bounds_; }
    // Columns + 1 and Rows + 1 cell borders; empty while the grid is empty.
    const std::vector<float>& XLines() const { return XLines_; }
    const std::vector<float>& YLines() const { return YLines_; }
    // nullptr outside 0..Columns - 1, 0..Rows - 1 or while the grid is empty.
    const TFragment* Cell(int32_t column, int32_t row) const;
    // The cell containing the point, by the point rule (see the .cpp); false outside.
    bool CellOfPoint(float x, float y, int32_t& column, int32_t& row) const;

private:
    struct TCellRange {
        int32_t FirstColumn, LastColumn, FirstRow, LastRow;
    };

    void Clear();
    TCellRange RangeOf(float minX, float minY, float maxX, float maxY) const;
    TMyRect CellRect(int32_t column, int32_t row) const;
    TFragment& CellAt(int32_t column, int32_t row) { return Cells_[static_cast<size_t>(column) * Rows_ + row]; }
    const TFragment& CellAt(int32_t column, int32_t row) const {
        return Cells_[static_cast<size_t>(column) * Rows_ + row];
    }
    void FileEdges(std::span<TCollisionEdge> edges);
    void FileWaters(std::span<TWaterShape* const> waters);
    void FileWinds(std::span<TWindShape* const> winds);
    void FileWindTriangle(TWindShape* wind, const TMyPoint& a, const TMyPoint& b, const TMyPoint& c);

    TLevel* Level_;
    std::vector<TFragment> Cells_; // column * Rows_ + row
    int32_t Columns_ = 1;
    int32_t Rows_ = 1;
    float ColumnStep_ = 1.0f;
    float RowStep_ = 1.0f;
    float InvCellWidth_ = 0.0f;
    float InvCellHeight_ = 0.0f;
    bool FlatX_ = true;
    bool FlatY_ = true;
    std::vector<float> XLines_;
    std::vector<float> YLines_;
    TMyRect Bounds_{0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<TWindShape*> AllWinds_;
};

} // namespace wx
