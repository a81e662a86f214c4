// The collision grid.
//
// Build takes the bounds of the edges (and waters), cuts them into Columns x Rows cells of at least 40
// units (the whole extent when it is smaller) and files every edge, water triangle and wind area in the
// cells whose rectangles it touches; the cell rectangles come from the border tables XLines and YLines.
// Queries map a point to its cell by truncating (x - Left) * InvCellWidth towards zero: a range (a sweep,
// a filing) clamps its indexes into the grid, a point whose index falls outside is outside the grid.
// Indexes are clamped while still floats, so a NaN or a huge coordinate from a damaged level gives a
// border cell instead of an undefined conversion.
//
// An axis whose extent is 0 has one cell and an inverse cell size of 0: every range falls into that
// cell, a point is inside along that axis only when it lies exactly on the bounds, and an edge is filed
// in the cells its bounds overlap (it lies on the cells' line and crosses none of their sides).

#include "world/fragments.h"

#include <algorithm>
#include <cmath>

namespace wx {

namespace {

// The sector angle of a full-circle wind.
constexpr float FullCircle = 6.28318530717958647692f;
constexpr int32_t WindSlices = 25;

// trunc(value) clamped into 0 .. count - 1; NaN gives 0.
int32_t ClampedIndex(float value, int32_t count) {
    if (!(value > 0.0f)) {
        return 0;
    }
    const float last = static_cast<float>(count - 1);
    if (value >= last) {
        return count - 1;
    }
    return static_cast<int32_t>(value);
}

// Cells along one axis: trunc(extent / 40), at least 1, at most MaxColumnsOrRows.
int32_t CellCount(float extent) {
    const float cells = extent / TFragments::CellSize;
    if (!(cells >= 1.0f)) {
        return 1;
    }
    if (cells >= static_cast<float>(TFragments::MaxColumnsOrRows)) {
        return TFragments::MaxColumnsOrRows;
    }
    return static_cast<int32_t>(cells);
}

bool EdgeTouchesRect(const TCollisionEdge& edge, const TMyRect& rect) {
    if (PointInRect(edge.P1, rect) || PointInRect(edge.P2, rect)) {
        return true;
    }
    const float x1 = edge.P1.X;
    const float y1 = edge.P1.Y;
    const float x2 = edge.P2.X;
    const float y2 = edge.P2.Y;
    return SegmentsIntersectXY(x1, y1, x2, y2, rect.Left, rect.Top, rect.Right, rect.Top) ||
           SegmentsIntersectXY(x1, y1, x2, y2, rect.Right, rect.Top, rect.Right, rect.Bottom) ||
           SegmentsIntersectXY(x1, y1, x2, y2, rect.Right, rect.Bottom, rect.Left, rect.Bottom) ||
           SegmentsIntersectXY(x1, y1, x2, y2, rect.Left, rect.Bottom, rect.Left, rect.Top);
}

bool Skipped(const TCollisionEdge& edge, bool skipCharacterless, bool skipSecond) {
    return (skipCharacterless && edge.OwnerFlag1) || (skipSecond && edge.OwnerFlag2);
}

bool SamePoint(const TMyPoint& a, const TMyPoint& b) {
    return a.X == b.X && a.Y == b.Y;
}

void Extend(TMyRect& bounds, float x, float y) {
    bounds.Left = std::min(bounds.Left, x);
    bounds.Right = std::max(bounds.Right, x);
    bounds.Top = std::min(bounds.Top, y);
    bounds.Bottom = std::max(bounds.Bottom, y);
}

TMyPoint Add(const TMyPoint& a, const TMyPoint& b) {
    return {a.X + b.X, a.Y + b.Y};
}

} // namespace

TFragments::TFragments(TLevel* level) : Level_(level) {}

void TFragments::Clear() {
    Cells_.clear();
    Columns_ = 1;
    Rows_ = 1;
    ColumnStep_ = 1.0f;
    RowStep_ = 1.0f;
    InvCellWidth_ = 0.0f;
    InvCellHeight_ = 0.0f;
    FlatX_ = true;
    FlatY_ = true;
    XLines_.clear();
    YLines_.clear();
    Bounds_ = {0.0f, 0.0f, 0.0f, 0.0f};
    AllWinds_.clear();
}

void TFragments::Build(std::span<TCollisionEdge> edges, std::span<TWindShape* const> winds,
                       std::span<TWaterShape* const> waters) {
    Clear();
    AllWinds_.assign(winds.begin(), winds.end());
    if (edges.empty()) {
        return;
    }

    Bounds_ = {edges[0].P1.X, edges[0].P1.Y, edges[0].P1.X, edges[0].P1.Y};
    for (const TCollisionEdge& edge : edges) {
        Extend(Bounds_, edge.P1.X, edge.P1.Y);
        Extend(Bounds_, edge.P2.X, edge.P2.Y);
    }
    for (const TWaterShape* water : waters) {
        const TMyRect rect = water->GridBounds();
        Extend(Bounds_, rect.Left, rect.Top);
        Extend(Bounds_, rect.Right, rect.Bottom);
    }

    const float width = Bounds_.Right - Bounds_.Left;
    const float height = Bounds_.Bottom - Bounds_.Top;
    Columns_ = CellCount(width);
    Rows_ = CellCount(height);
    // Halving the longer side keeps the cells as square as the level allows.
    while (static_cast<int64_t>(Columns_) * Rows_ > MaxCells) {
        if (Columns_ >= Rows_) {
            Columns_ = (Columns_ + 1) / 2;
        } else {
            Rows_ = (Rows_ + 1) / 2;
        }
    }
    ColumnStep_ = 1.0f / static_cast<float>(Columns_);
    RowStep_ = 1.0f / static_cast<float>(Rows_);
    FlatX_ = !(width > 0.0f);
    FlatY_ = !(height > 0.0f);
    InvCellWidth_ = FlatX_ ? 0.0f : 1.0f / (width / static_cast<float>(Columns_));
    InvCellHeight_ = FlatY_ ? 0.0f : 1.0f / (height / static_cast<float>(Rows_));

    XLines_.resize(static_cast<size_t>(Columns_) + 1);
    for (int32_t i = 0; i <= Columns_; ++i) {
        XLines_[static_cast<size_t>(i)] = Bounds_.Left + width * static_cast<float>(i) * ColumnStep_;
    }
    YLines_.resize(static_cast<size_t>(Rows_) + 1);
    for (int32_t j = 0; j <= Rows_; ++j) {
        YLines_[static_cast<size_t>(j)] = Bounds_.Top + height * static_cast<float>(j) * RowStep_;
    }

    Cells_.resize(static_cast<size_t>(Columns_) * static_cast<size_t>(Rows_));
    FileEdges(edges);
    FileWaters(waters);
    FileWinds(winds);
}

TFragments::TCellRange TFragments::RangeOf(float minX, float minY, float maxX, float maxY) const {
    const float left = Bounds_.Left;
    const float top = Bounds_.Top;
    return {ClampedIndex((minX - left) * InvCellWidth_, Columns_),
            ClampedIndex((maxX - left) * InvCellWidth_, Columns_), ClampedIndex((minY - top) * InvCellHeight_, Rows_),
            ClampedIndex((maxY - top) * InvCellHeight_, Rows_)};
}

TMyRect TFragments::CellRect(int32_t column, int32_t row) const {
    const auto c = static_cast<size_t>(column);
    const auto r = static_cast<size_t>(row);
    return {XLines_[c], YLines_[r], XLines_[c + 1], YLines_[r + 1]};
}

const TFragment* TFragments::Cell(int32_t column, int32_t row) const {
    if (Cells_.empty() || column < 0 || column >= Columns_ || row < 0 || row >= Rows_) {
        return nullptr;
    }
    return &CellAt(column, row);
}

// Truncation towards zero: a point less than one cell left of (or above) the grid still falls into the
// first column (row).
bool TFragments::CellOfPoint(float x, float y, int32_t& column, int32_t& row) const {
    if (Cells_.empty()) {
        return false;
    }
    const auto axisIndex = [](float offset, float inverse, bool flat, int32_t count, int32_t& index) {
        if (flat) {
            index = 0;
            return offset == 0.0f;
        }
        const float value = offset * inverse;
        if (!(value > -1.0f) || !(value < static_cast<float>(count))) {
            return false;
        }
        index = static_cast<int32_t>(value);
        return true;
    };
    int32_t c = 0;
    int32_t r = 0;
    if (!axisIndex(x - Bounds_.Left, InvCellWidth_, FlatX_, Columns_, c) ||
        !axisIndex(y - Bounds_.Top, InvCellHeight_, FlatY_, Rows_, r)) {
        return false;
    }
    column = c;
    row = r;
    return true;
}

void TFragments::FileEdges(std::span<TCollisionEdge> edges) {
    // Along a flat axis every edge lies on the cells' line and can cross none of their sides: there it
    // touches a cell whenever the two overlap.
    const bool flat = FlatX_ || FlatY_;
    for (TCollisionEdge& edge : edges) {
        // The cell index of a coordinate and the cell lines are rounded apart: an edge lying on a cell line
        // can fall just outside the cell its coordinate names, and would then be filed nowhere and let the
        // characters through. The neighbouring cells are tried too; the touch test decides.
        const TCellRange range = RangeOf(edge.MinX, edge.MinY, edge.MaxX, edge.MaxY);
        const TMyRect box = {edge.MinX, edge.MinY, edge.MaxX, edge.MaxY};
        const int32_t lastColumn = std::min(range.LastColumn + 1, Columns_ - 1);
        const int32_t lastRow = std::min(range.LastRow + 1, Rows_ - 1);
        for (int32_t c = std::max(range.FirstColumn - 1, 0); c <= lastColumn; ++c) {
            for (int32_t r = std::max(range.FirstRow - 1, 0); r <= lastRow; ++r) {
                const TMyRect cell = CellRect(c, r);
                if (flat ? RectsOverlap(box, cell) : EdgeTouchesRect(edge, cell)) {
                    CellAt(c, r).Edges.push_back(&edge);
                }
            }
        }
    }
}

void TFragments::FileWaters(std::span<TWaterShape* const> waters) {
    for (TWaterShape* water : waters) {
        const int32_t count = water->GridTriangleCount();
        for (int32_t t = 0; t < count; ++t) {
            TMyPoint a;
            TMyPoint b;
            TMyPoint c;
            if (!water->GridTriangle(t, a, b, c)) {
                continue;
            }
            const TCellRange range = RangeOf(std::min({a.X, b.X, c.X}), std::min({a.Y, b.Y, c.Y}),
                                             std::max({a.X, b.X, c.X}), std::max({a.Y, b.Y, c.Y}));
            for (int32_t column = range.FirstColumn; column <= range.LastColumn; ++column) {
                for (int32_t row = range.FirstRow; row <= range.LastRow; ++row) {
                    if (TriangleIntersectsRect(a, b, c, CellRect(column, row))) {
                        CellAt(column, row).Waters.push_back({water, t});
                    }
                }
            }
        }
    }
}

// A fixed wind's area is swept in slices from the first edge of the sector to the last; each slice is a
// triangle from the origin, or two triangles between the inner and the outer arc.
void TFragments::FileWinds(std::span<TWindShape* const> winds) {
    for (TWindShape* wind : winds) {
        const TWindArea area = wind->GridArea();
        if (area.MovesWithObject) {
            for (TFragment& cell : Cells_) {
                if (cell.Winds.empty() || cell.Winds.back() != wind) {
                    cell.Winds.push_back(wind);
                }
            }
            continue;
        }
        if (!(area.Radius > 0.0f)) {
            continue;
        }
        const float angle = area.Circular ? FullCircle : area.SectorAngle;
        TMyPoint first = {area.DirectionPoint.X - area.Origin.X, area.DirectionPoint.Y - area.Origin.Y};
        RotateXY(first.X, first.Y, -angle / 2.0f);
        const bool hasInner = area.InnerRadius > 0.0f;
        const auto inner = [&area](const TMyPoint& direction) {
            return TMyPoint{area.Origin.X + direction.X * area.InnerRadius / area.Radius,
                            area.Origin.Y + direction.Y * area.InnerRadius / area.Radius};
        };
        TMyPoint previous = first;
        for (int32_t i = 1; i <= WindSlices; ++i) {
            TMyPoint direction = first;
            RotateXY(direction.X, direction.Y, static_cast<float>(i) / static_cast<float>(WindSlices) * angle);
            const TMyPoint previousOuter = Add(area.Origin, previous);
            const TMyPoint outer = Add(area.Origin, direction);
            if (hasInner) {
                const TMyPoint previousInner = inner(previous);
                const TMyPoint currentInner = inner(direction);
                FileWindTriangle(wind, previousInner, previousOuter, outer);
                FileWindTriangle(wind, previousInner, outer, currentInner);
            } else {
                FileWindTriangle(wind, area.Origin, previousOuter, outer);
            }
            previous = direction;
        }
    }
}

// Winds are filed one after another, so a wind already in a cell is that cell's last entry.
void TFragments::FileWindTriangle(TWindShape* wind, const TMyPoint& a, const TMyPoint& b, const TMyPoint& c) {
    const TCellRange range = RangeOf(std::min({a.X, b.X, c.X}), std::min({a.Y, b.Y, c.Y}), std::max({a.X, b.X, c.X}),
                                     std::max({a.Y, b.Y, c.Y}));
    for (int32_t column = range.FirstColumn; column <= range.LastColumn; ++column) {
        for (int32_t row = range.FirstRow; row <= range.LastRow; ++row) {
            TFragment& cell = CellAt(column, row);
            if (!cell.Winds.empty() && cell.Winds.back() == wind) {
                continue;
            }
            if (TriangleIntersectsRect(a, b, c, CellRect(column, row))) {
                cell.Winds.push_back(wind);
            }
        }
    }
}

bool TFragments::FindNearestHit(const TMyPoint& start, const TMyPoint& end, float& hitX, float& hitY,
                                TCollisionEdge*& edge, bool skipCharacterless, bool skipSecond) const {
    if (Cells_.empty()) {
        return false;
    }
    const float minX = std::min(start.X, end.X);
    const float maxX = std::max(start.X, end.X);
    const float minY = std::min(start.Y, end.Y);
    const float maxY = std::max(start.Y, end.Y);
    TMyPoint best = {start.X + 100000.0f, start.Y + 100000.0f};
    TCollisionEdge* bestEdge = nullptr;
    const TCellRange range = RangeOf(minX, minY, maxX, maxY);
    for (int32_t c = range.FirstColumn; c <= range.LastColumn; ++c) {
        for (int32_t r = range.FirstRow; r <= range.LastRow; ++r) {
            for (TCollisionEdge* candidate : CellAt(c, r).Edges) {
                if (Skipped(*candidate, skipCharacterless, skipSecond)) {
                    continue;
                }
                if (candidate->MinX > maxX || candidate->MaxX < minX || candidate->MinY > maxY ||
                    candidate->MaxY < minY) {
                    continue;
                }
                float x;
                float y;
                if (!SegmentIntersectionPoint(start, end, candidate->P1, candidate->P2, x, y)) {
                    continue;
                }
                // Nearer along either axis wins; an equally near crossing keeps the one found first.
                if (std::abs(best.X - start.X) > std::abs(x - start.X) ||
                    std::abs(best.Y - start.Y) > std::abs(y - start.Y)) {
                    best = {x, y};
                    bestEdge = candidate;
                }
            }
        }
    }
    if (bestEdge == nullptr) {
        return false;
    }
    hitX = best.X;
    hitY = best.Y;
    edge = bestEdge;
    return true;
}

bool TFragments::FindNearestHitXY(float& hitX, float& hitY, float x1, float y1, float x2, float y2,
                                  TCollisionEdge*& edge, bool skipCharacterless, bool skipSecond) const {
    return FindNearestHit({x1, y1}, {x2, y2}, hitX, hitY, edge, skipCharacterless, skipSecond);
}

bool TFragments::SegmentCrossesEdge(const TMyPoint& a, const TMyPoint& b, bool skipCharacterless,
                                    bool skipSecond) const {
    if (Cells_.empty()) {
        return false;
    }
    const TCellRange range = RangeOf(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
    for (int32_t c = range.FirstColumn; c <= range.LastColumn; ++c) {
        for (int32_t r = range.FirstRow; r <= range.LastRow; ++r) {
            for (const TCollisionEdge* candidate : CellAt(c, r).Edges) {
                if (Skipped(*candidate, skipCharacterless, skipSecond)) {
                    continue;
                }
                if (!SegmentsIntersect(a, b, candidate->P1, candidate->P2)) {
                    continue;
                }
                if (SamePoint(a, candidate->P1) || SamePoint(a, candidate->P2) || SamePoint(b, candidate->P1) ||
                    SamePoint(b, candidate->P2)) {
                    continue;
                }
                return true;
            }
        }
    }
    return false;
}

bool TFragments::FindWaterAt(const TMyPoint& point, TWaterShape*& water) const {
    int32_t column = 0;
    int32_t row = 0;
    if (!CellOfPoint(point.X, point.Y, column, row)) {
        return false;
    }
    for (const TWaterTriangle& entry : CellAt(column, row).Waters) {
        TMyPoint a;
        TMyPoint b;
        TMyPoint c;
        if (!entry.Water->GridTriangle(entry.Triangle, a, b, c)) {
            continue;
        }
        if (PointInTriangle(a, b, c, point)) {
            water = entry.Water;
            return true;
        }
    }
    return false;
}

std::span<TWindShape* const> TFragments::WindsAt(const TMyPoint& point) const {
    int32_t column = 0;
    int32_t row = 0;
    if (!CellOfPoint(point.X, point.Y, column, row)) {
        return AllWinds_;
    }
    return CellAt(column, row).Winds;
}

} // namespace wx
