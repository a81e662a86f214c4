/*
 * Checks a grid that files a level's collision edges, winds and waters into cells and answers hit,
 * crossing, water and wind queries from them. The tests make edges with MakeEdge or Frame, add
 * fake waters and winds where needed, call Build, and then compare the queries with answers worked
 * out by hand or with a plain search over all edges. A hit comes back as a pointer into the edge
 * vector, so that vector must outlive the grid and must not grow after Build. The order of edges,
 * waters and winds is part of the contract, because it settles ties and the order of the results.
 */
#include "world/fragments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using wx::TCollisionEdge;
using wx::TFragment;
using wx::TFragments;
using wx::TMyPoint;
using wx::TMyRect;
using wx::TWaterShape;
using wx::TWindArea;
using wx::TWindShape;

// The fields the grid reads, as the level fills them.
TCollisionEdge MakeEdge(TMyPoint p1, TMyPoint p2) {
    // P1 and P2 keep their direction while the four bounds are sorted, so code that changes an end
    // point by hand must refresh the bounds as well. The owner flags keep their defaults, and
    // tests that need them set them afterwards.
    TCollisionEdge edge;
    edge.P1 = p1;
    edge.P2 = p2;
    edge.MinX = std::min(p1.X, p2.X);
    edge.MaxX = std::max(p1.X, p2.X);
    edge.MinY = std::min(p1.Y, p2.Y);
    edge.MaxY = std::max(p1.Y, p2.Y);
    return edge;
}

// Stands in for a water with plain public data, so a test can give it broken triangles or shift
// its vertices after the grid was built.
class TFakeWater : public TWaterShape {
public:
    // Reported as the bounds and not derived from Vertices. Several tests leave it all zero, which
    // is the point (0, 0); it already lies on the corner of their frame, so it does not widen the
    // grid.
    TMyRect Rect{};
    std::vector<TMyPoint> Vertices;
    std::vector<std::array<int32_t, 3>> Triangles;

    TMyRect GridBounds() const override { return Rect; }
    // Without vertices the count is zero even when triangles are listed, which is how an empty
    // mesh presents itself to the grid.
    int32_t GridTriangleCount() const override { return Vertices.empty() ? 0 : static_cast<int32_t>(Triangles.size()); }
    // Returns false for an index outside the list and for a triangle that names a missing vertex.
    bool GridTriangle(int32_t index, TMyPoint& a, TMyPoint& b, TMyPoint& c) const override {
        if (index < 0 || static_cast<size_t>(index) >= Triangles.size()) {
            return false;
        }
        const auto& t = Triangles[static_cast<size_t>(index)];
        // All three indices are tested before the outputs are written, so a refused triangle
        // leaves a, b and c as they were. With two vertices, {0, 1, 5} is refused at the 5.
        for (const int32_t v : t) {
            if (v < 0 || static_cast<size_t>(v) >= Vertices.size()) {
                return false;
            }
        }
        a = Vertices[static_cast<size_t>(t[0])];
        b = Vertices[static_cast<size_t>(t[1])];
        c = Vertices[static_cast<size_t>(t[2])];
        return true;
    }
    // Shifts the vertices and leaves Rect alone. The grid is not told, so its cells still reflect
    // the positions at the time of Build.
    void Move(float dx, float dy) {
        for (TMyPoint& p : Vertices) {
            p.X += dx;
            p.Y += dy;
        }
    }
};

class TFakeWind : public TWindShape {
public:
    explicit TFakeWind(TWindArea area) : Area(area) {}
    // As the wind tests fill it: whether the wind moves with its object, whether it is a full
    // circle, the centre, a point on the outer radius, the outer radius, the inner radius and the
    // opening angle in radians.
    TWindArea Area;
    TWindArea GridArea() const override { return Area; }
};

// A frame of four edges around the rectangle, so that the grid's bounds are exactly that rectangle.
std::vector<TCollisionEdge> Frame(float left, float top, float right, float bottom) {
    // The edges are the top, right, bottom and left in that order and take indices 0 to 3, so the
    // first edge a test appends is number 4.
    return {MakeEdge({left, top}, {right, top}), MakeEdge({right, top}, {right, bottom}),
            MakeEdge({right, bottom}, {left, bottom}), MakeEdge({left, bottom}, {left, top})};
}

// --- dimensions ---------------------------------------------------------------------------------------

struct TDimensionCase {
    const char* Name;
    // The extent given to the grid; the two counts after it are what Build must make of that
    // extent.
    float Width, Height;
    int32_t Columns, Rows;
};

// The count is the extent divided by 40 and rounded down, but at least one: 1000 gives 25, 79
// gives 1, 80 gives 2, 159.9 gives 3. The remainder is spread over the cells, so 119.9 makes two
// cells of 59.95.
const TDimensionCase DimensionCases[] = {
    {"a level 1000 wide and 30 high", 1000.0f, 30.0f, 25, 1}, {"an extent of 79 is one cell", 79.0f, 79.0f, 1, 1},
    {"an extent of 80 is two cells", 80.0f, 80.0f, 2, 2},     {"cells widen up to just below 80", 119.9f, 159.9f, 2, 3},
    {"a zero extent is one cell", 0.0f, 0.0f, 1, 1},          {"a zero width beside a height", 0.0f, 400.0f, 1, 10},
};

TEST(CollisionGridDimensions, CellsAreAtLeastFortyUnitsOrTheWholeExtent) {
    for (const TDimensionCase& test : DimensionCases) {
        SCOPED_TRACE(test.Name);
        // One diagonal edge spans exactly the wanted extent. Starting it at (10, 20) shows that
        // the grid lines begin at the level's bounds and not at zero.
        std::vector<TCollisionEdge> edges = {MakeEdge({10.0f, 20.0f}, {10.0f + test.Width, 20.0f + test.Height})};
        TFragments grid(nullptr);
        grid.Build(edges, {}, {});
        ASSERT_FALSE(grid.IsEmpty());
        EXPECT_EQ(grid.Columns(), test.Columns);
        EXPECT_EQ(grid.Rows(), test.Rows);
        // There is one more line than there are cells, since both outer borders are lines too.
        ASSERT_EQ(grid.XLines().size(), static_cast<size_t>(test.Columns) + 1);
        ASSERT_EQ(grid.YLines().size(), static_cast<size_t>(test.Rows) + 1);
        EXPECT_FLOAT_EQ(grid.XLines().front(), 10.0f);
        EXPECT_FLOAT_EQ(grid.XLines().back(), 10.0f + test.Width);
        EXPECT_FLOAT_EQ(grid.YLines().back(), 20.0f + test.Height);
        if (test.Width > 0.0f) {
            // The inverse is the count over the extent, 25 / 1000 = 0.025 in the first case.
            // Multiplying an offset by it gives the column.
            EXPECT_FLOAT_EQ(grid.InvCellWidth(), static_cast<float>(test.Columns) / test.Width);
        } else {
            // A zero width must give a zero inverse instead of a division by zero, which puts each
            // X offset into column 0.
            EXPECT_EQ(grid.InvCellWidth(), 0.0f);
        }
    }
}

TEST(CollisionGridDimensions, WaterBoundsExtendTheGridButWindsDoNot) {
    std::vector<TCollisionEdge> edges = {MakeEdge({0.0f, 0.0f}, {100.0f, 100.0f})};
    TFakeWater water;
    // Reaches past the edges on the left and at the bottom but not at the top and right, so each
    // side of the union has a known source: -50 and 300 from the water, 0 and 100 from the edge.
    water.Rect = {-50.0f, 20.0f, 60.0f, 300.0f};
    // A full circle of radius 100 around (1000, 1000). If winds counted, the right and bottom
    // bounds would jump to 1100.
    TFakeWind wind({false, true, {1000.0f, 1000.0f}, {1100.0f, 1000.0f}, 100.0f, 0.0f, 0.0f});
    TWaterShape* waters[] = {&water};
    TWindShape* winds[] = {&wind};
    TFragments grid(nullptr);
    grid.Build(edges, winds, waters);
    EXPECT_EQ(grid.Bounds().Left, -50.0f);
    EXPECT_EQ(grid.Bounds().Top, 0.0f);
    EXPECT_EQ(grid.Bounds().Right, 100.0f);
    EXPECT_EQ(grid.Bounds().Bottom, 300.0f);
}

// A damaged level with coordinates far apart must not make the grid allocate without bound.
TEST(CollisionGridDimensions, TheNumberOfCellsIsCappedAndCellsWiden) {
    struct TCase {
        const char* Name;
        TMyPoint P1, P2;
    } cases[] = {
        {"huge in both directions", {-1e30f, -1e30f}, {1e30f, 1e30f}},
        {"huge in one direction", {0.0f, 0.0f}, {1e9f, 40.0f}},
        {"infinite", {-std::numeric_limits<float>::infinity(), 0.0f}, {std::numeric_limits<float>::infinity(), 1e6f}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // The small second edge puts ordinary geometry near the origin, where the first query
        // below runs.
        std::vector<TCollisionEdge> edges = {MakeEdge(test.P1, test.P2), MakeEdge({0.0f, 0.0f}, {10.0f, 10.0f})};
        TFragments grid(nullptr);
        grid.Build(edges, {}, {});
        EXPECT_GE(grid.Columns(), 1);
        EXPECT_GE(grid.Rows(), 1);
        EXPECT_LE(grid.Columns(), TFragments::MaxColumnsOrRows);
        EXPECT_LE(grid.Rows(), TFragments::MaxColumnsOrRows);
        // The product is formed in 64 bits, because two large 32-bit counts could overflow before
        // the comparison.
        EXPECT_LE(static_cast<int64_t>(grid.Columns()) * grid.Rows(), TFragments::MaxCells);
        // Queries stay inside the grid whatever the coordinates.
        float x = 0.0f;
        float y = 0.0f;
        TCollisionEdge* hit = nullptr;
        // The result is not checked. The call has to return without touching a cell outside the
        // grid, however wide the cells have become.
        grid.FindNearestHitXY(x, y, -5.0f, 5.0f, 15.0f, 5.0f, hit, false, false);
        TWaterShape* water = nullptr;
        // These coordinates do not fit an int32_t, so the query has to cope with an index that
        // cannot be represented.
        EXPECT_FALSE(grid.FindWaterAt({1e38f, -1e38f}, water));
    }
}

TEST(CollisionGridDimensions, NotANumberCoordinatesGiveBorderCellsNotFaults) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The position matters because bounds gathered edge by edge meet the NaN either as their
    // starting value or against bounds that are already valid.
    for (const bool nanFirst : {true, false}) {
        SCOPED_TRACE(nanFirst ? "the first edge" : "a later edge");
        std::vector<TCollisionEdge> edges = {MakeEdge({0.0f, 0.0f}, {400.0f, 400.0f})};
        // MakeEdge makes this edge uneven: min and max with 5 first and NaN second return 5, so
        // the Y bounds are both 5 while the X bounds are NaN.
        edges.insert(nanFirst ? edges.begin() : edges.end(), MakeEdge({nan, 5.0f}, {nan, nan}));
        TFragments grid(nullptr);
        grid.Build(edges, {}, {});
        float x = 0.0f;
        float y = 0.0f;
        TCollisionEdge* hit = nullptr;
        // This call, the crossing and the wind query have no expected answer. They pass by
        // returning, since a comparison with NaN is false and gives no sensible cell.
        grid.FindNearestHitXY(x, y, nan, nan, 100.0f, 0.0f, hit, false, false);
        grid.SegmentCrossesEdge({nan, 0.0f}, {0.0f, nan}, false, false);
        TWaterShape* water = nullptr;
        EXPECT_FALSE(grid.FindWaterAt({nan, nan}, water));
        grid.WindsAt({nan, 1.0f});
    }
}

// --- empty and degenerate grids ---------------------------------------------------------------------

TEST(CollisionGridEmpty, AGridWithoutEdgesFindsNothing) {
    // The water and the winds are real enough to be found: (10, 10) lies inside the triangle. What
    // hides the water is the absence of edges, not bad data.
    TFakeWater water;
    water.Rect = {0.0f, 0.0f, 100.0f, 100.0f};
    water.Vertices = {{0.0f, 0.0f}, {100.0f, 0.0f}, {0.0f, 100.0f}};
    water.Triangles = {{0, 1, 2}};
    TFakeWind first({true, false, {}, {}, 0.0f, 0.0f, 0.0f});
    TFakeWind second({false, true, {0.0f, 0.0f}, {50.0f, 0.0f}, 50.0f, 0.0f, 0.0f});
    TWaterShape* waters[] = {&water};
    TWindShape* winds[] = {&first, &second};

    // Two ways to be empty: one grid is never built, the other is built with winds and waters but
    // no edges. Both must answer the edge and water queries alike and differ only in the winds.
    TFragments unbuilt(nullptr);
    TFragments withoutEdges(nullptr);
    withoutEdges.Build({}, winds, waters);
    for (const TFragments* grid : {&unbuilt, &withoutEdges}) {
        EXPECT_TRUE(grid->IsEmpty());
        // The starting values differ from zero, so a query that wrote its outputs despite finding
        // nothing would be noticed.
        float x = -1.0f;
        float y = -1.0f;
        TCollisionEdge* hit = nullptr;
        EXPECT_FALSE(grid->FindNearestHitXY(x, y, -100.0f, -100.0f, 100.0f, 100.0f, hit, false, false));
        EXPECT_EQ(x, -1.0f);
        EXPECT_EQ(hit, nullptr);
        EXPECT_FALSE(grid->SegmentCrossesEdge({-100.0f, 10.0f}, {100.0f, 10.0f}, false, false));
        TWaterShape* found = nullptr;
        EXPECT_FALSE(grid->FindWaterAt({10.0f, 10.0f}, found));
        // An empty grid has no cell at all, not even the first, so callers of Cell must expect
        // null.
        EXPECT_EQ(grid->Cell(0, 0), nullptr);
    }
    // Nothing was ever handed to this grid, so its whole list of winds is empty.
    EXPECT_TRUE(unbuilt.WindsAt({0.0f, 0.0f}).empty());
    // Every point lies outside, so it gets the whole list.
    const auto all = withoutEdges.WindsAt({0.0f, 0.0f});
    // Asserted before indexing. The list keeps the order in which the winds were passed to Build.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], &first);
    EXPECT_EQ(all[1], &second);
}

TEST(CollisionGridEmpty, AFlatLevelHasOneColumnAndPointsOffItsLineAreOutside) {
    // Both edges lie on the line X = 5, which makes the bounds 0 wide and 200 high: one column and
    // 200 / 40 = 5 rows.
    std::vector<TCollisionEdge> edges = {MakeEdge({5.0f, 0.0f}, {5.0f, 100.0f}),
                                         MakeEdge({5.0f, 100.0f}, {5.0f, 200.0f})};
    TFragments grid(nullptr);
    grid.Build(edges, {}, {});
    EXPECT_EQ(grid.Columns(), 1);
    EXPECT_EQ(grid.Rows(), 5);
    float x = 0.0f;
    float y = 0.0f;
    TCollisionEdge* hit = nullptr;
    ASSERT_TRUE(grid.FindNearestHitXY(x, y, 0.0f, 150.0f, 10.0f, 150.0f, hit, false, false));
    // At Y 150 the sweep can meet the second edge alone, since the first ends at 100.
    EXPECT_EQ(hit, &edges[1]);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, 150.0f);
    int32_t column = -1;
    int32_t row = -1;
    // Row 3 follows from 150 / 40 = 3.75 rounded down.
    EXPECT_TRUE(grid.CellOfPoint(5.0f, 150.0f, column, row));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 3);
    // With a zero inverse width each X would compute to column 0, so the bounds themselves must
    // reject points on either side of the line.
    EXPECT_FALSE(grid.CellOfPoint(6.0f, 150.0f, column, row));
    EXPECT_FALSE(grid.CellOfPoint(4.0f, 150.0f, column, row));
}

// --- filing -------------------------------------------------------------------------------------------

bool Lists(const TFragment* cell, const TCollisionEdge* edge) {
    // A null cell counts as not listing the edge, so a wrong index makes a check for a listed edge
    // fail without a crash.
    return cell != nullptr && std::find(cell->Edges.begin(), cell->Edges.end(), edge) != cell->Edges.end();
}

TEST(CollisionGridFiling, AnEdgeThroughACellCornerIsListedInThatCell) {
    // Two by two cells; the diagonal touches the upper left and lower right cells only at their shared
    // corner (40, 40).
    std::vector<TCollisionEdge> edges = {MakeEdge({0.0f, 80.0f}, {80.0f, 0.0f})};
    TFragments grid(nullptr);
    grid.Build(edges, {}, {});
    ASSERT_EQ(grid.Columns(), 2);
    ASSERT_EQ(grid.Rows(), 2);
    // A segment running from (0, 0) to (80, 80) passes through just the two corner-touched cells
    // and meets the edge at (40, 40). It would miss the edge if those cells did not list it.
    for (int32_t c = 0; c < 2; ++c) {
        for (int32_t r = 0; r < 2; ++r) {
            EXPECT_TRUE(Lists(grid.Cell(c, r), &edges[0])) << c << "," << r;
        }
    }
}

TEST(CollisionGridFiling, EdgesAreListedInTheirOrderOnlyInCellsTheyTouch) {
    // A frame of 400 by 400 gives ten by ten cells of 40, so an index below is a coordinate
    // divided by 40 and rounded down.
    std::vector<TCollisionEdge> edges = Frame(0.0f, 0.0f, 400.0f, 400.0f);
    edges.push_back(MakeEdge({50.0f, 50.0f}, {150.0f, 50.0f}));    // row 1, columns 1 to 3
    edges.push_back(MakeEdge({60.0f, 45.0f}, {100.0f, 55.0f}));    // row 1, columns 1 and 2
    edges.push_back(MakeEdge({210.0f, 215.0f}, {290.0f, 285.0f})); // falls through rows 5 to 7
    TFragments grid(nullptr);
    grid.Build(edges, {}, {});
    const TFragment* cell = grid.Cell(1, 1);
    ASSERT_NE(cell, nullptr);
    // The size shows that no frame edge strayed into this cell; the two checks after it show that
    // the edges come in level order.
    ASSERT_EQ(cell->Edges.size(), 2u);
    EXPECT_EQ(cell->Edges[0], &edges[4]);
    EXPECT_EQ(cell->Edges[1], &edges[5]);
    EXPECT_TRUE(Lists(grid.Cell(3, 1), &edges[4]));
    // Edge 5 ends at X 100, in column 2, whose right border is 120.
    EXPECT_FALSE(Lists(grid.Cell(3, 1), &edges[5]));
    EXPECT_FALSE(Lists(grid.Cell(1, 0), &edges[4]));
    // The edge rises 70 over 80. It crosses Y 240 at X 238.6, just before the column line at 240,
    // and Y 280 at X 284.3, just after the one at 280. That gives this staircase of five cells.
    const std::pair<int32_t, int32_t> crossed[] = {{5, 5}, {5, 6}, {6, 6}, {7, 6}, {7, 7}};
    for (const auto& [c, r] : crossed) {
        EXPECT_TRUE(Lists(grid.Cell(c, r), &edges[6])) << c << "," << r;
    }
    // The other four cells of the edge's three by three bounding box. Filing by bounding box alone
    // would list the edge there too.
    const std::pair<int32_t, int32_t> missed[] = {{6, 5}, {7, 5}, {5, 7}, {6, 7}};
    for (const auto& [c, r] : missed) {
        EXPECT_FALSE(Lists(grid.Cell(c, r), &edges[6])) << c << "," << r;
    }
    // The right border lies at X 400, and 400 / 40 would name column 10. An edge on the outer line
    // belongs to the last column, 9.
    EXPECT_TRUE(Lists(grid.Cell(9, 4), &edges[1]));
}

TEST(CollisionGridFiling, AnEdgeLyingOnACellLineIsFoundFromAbove) {
    // A box 2000 x 1200 from y -300 has 30 rows of 40; the line of row 23 lies at 620 but is rounded to just
    // below it, so the index of y 620 (row 23) names a cell that the flat top of a step at 620 does not
    // touch. Such a step top must still stop what falls on it, along its whole width.
    std::vector<TCollisionEdge> edges = Frame(0.0f, -300.0f, 2000.0f, 900.0f);
    edges.push_back(MakeEdge({1100.0f, 620.0f}, {1400.0f, 620.0f}));
    TFragments grid(nullptr);
    grid.Build(edges, {}, {});
    // The case depends on this row count: the rounding described above belongs to a height of 1200
    // split into 30 rows.
    ASSERT_EQ(grid.Rows(), 30);
    // Steps of 10 from 1110 to 1390 cover the step's width and leave out its two end points. Whole
    // tens are exact in a float, so the loop gathers no error.
    for (float x = 1110.0f; x < 1400.0f; x += 10.0f) {
        float hitX = 0.0f;
        float hitY = 0.0f;
        TCollisionEdge* edge = nullptr;
        // The sweep ends at 790, above the frame's bottom at 900, so the step top is the single
        // edge in its way.
        ASSERT_TRUE(grid.FindNearestHit({x, 300.0f}, {x, 790.0f}, hitX, hitY, edge, false, false)) << x;
        EXPECT_EQ(edge, &edges.back()) << x;
        EXPECT_FLOAT_EQ(hitY, 620.0f) << x;
    }
}

// --- nearest hit --------------------------------------------------------------------------------------

// The same search over every edge of the level in its order, with the same replacement rule.
bool BruteNearestHit(std::vector<TCollisionEdge>& edges, TMyPoint start, TMyPoint end, float& hitX, float& hitY,
                     TCollisionEdge*& edge, bool skipCharacterless, bool skipSecond) {
    // The starting best lies 100000 away on both axes, so a crossing closer than that on either
    // axis replaces it and becomes the first candidate.
    TMyPoint best = {start.X + 100000.0f, start.Y + 100000.0f};
    bool found = false;
    for (TCollisionEdge& candidate : edges) {
        // Each flag excludes an edge only when its own switch is set; with both switches off,
        // flagged edges count like the others.
        if ((skipCharacterless && candidate.OwnerFlag1) || (skipSecond && candidate.OwnerFlag2)) {
            continue;
        }
        float x;
        float y;
        // x and y are uninitialised and are read only after this call has returned true.
        if (!wx::SegmentIntersectionPoint(start, end, candidate.P1, candidate.P2, x, y)) {
            continue;
        }
        // Nearer on one axis is enough, because on a vertical or horizontal sweep the other
        // distance is the same for each crossing. The comparison is strict, so of two equally near
        // crossings the earlier edge stays.
        if (std::abs(best.X - start.X) > std::abs(x - start.X) || std::abs(best.Y - start.Y) > std::abs(y - start.Y)) {
            best = {x, y};
            edge = &candidate;
            found = true;
        }
    }
    // The coordinates are written just when something was found, and edge was set under the same
    // condition, so a miss leaves all outputs as the caller had them.
    if (found) {
        hitX = best.X;
        hitY = best.Y;
    }
    return found;
}

bool BruteCrosses(const std::vector<TCollisionEdge>& edges, TMyPoint a, TMyPoint b, bool skipCharacterless,
                  bool skipSecond) {
    // Equality is exact, without tolerance: a segment ending a rounding step away from an edge's
    // end point is not treated as sharing it.
    const auto same = [](TMyPoint p, TMyPoint q) { return p.X == q.X && p.Y == q.Y; };
    for (const TCollisionEdge& candidate : edges) {
        if ((skipCharacterless && candidate.OwnerFlag1) || (skipSecond && candidate.OwnerFlag2)) {
            continue;
        }
        // The edge counts when the segments intersect and neither end of the tested segment is an
        // end point of the edge. A segment whose middle passes over an end point still counts.
        if (wx::SegmentsIntersect(a, b, candidate.P1, candidate.P2) && !same(a, candidate.P1) &&
            !same(a, candidate.P2) && !same(b, candidate.P1) && !same(b, candidate.P2)) {
            return true;
        }
    }
    return false;
}

// Closed outlines of random blobs, a few long ground lines across many cells, some pass-through
// objects.
std::vector<TCollisionEdge> RandomLevel(std::mt19937& random) {
    // Shifting leaves 24 random bits, which a float holds exactly, and the factor is 1 / 2^24, so
    // the fraction runs from 0 to just below 1. Each draw advances the shared engine, so adding or
    // moving one changes the draws after it.
    const auto uniform = [&random](float low, float high) {
        return low + (high - low) * static_cast<float>(random() >> 8) * (1.0f / 16777216.0f);
    };
    std::vector<TCollisionEdge> edges;
    for (int blob = 0; blob < 70; ++blob) {
        const TMyPoint centre = {uniform(0.0f, 4000.0f), uniform(0.0f, 1500.0f)};
        // Between 6 and 25 corners.
        const int count = 6 + static_cast<int>(random() % 20);
        const float radius = uniform(15.0f, 160.0f);
        // The flags are drawn once for the whole outline and independently of each other, so a
        // level holds blobs with neither, either or both.
        const bool flag1 = random() % 5 == 0;
        const bool flag2 = random() % 5 == 0;
        std::vector<TMyPoint> outline;
        for (int i = 0; i < count; ++i) {
            // The angle grows evenly while the radius varies between 0.6 and 1.2 of the blob's
            // own. The outline is therefore uneven but does not cross itself.
            const double angle = 6.283185307179586 * i / count;
            const float r = radius * uniform(0.6f, 1.2f);
            outline.push_back({centre.X + r * static_cast<float>(std::cos(angle)),
                               centre.Y + r * static_cast<float>(std::sin(angle))});
        }
        // Neighbouring edges take the same stored corner, and the modulo closes the ring. Corners
        // are thus exactly equal, which is what the end point rule and the ties in the comparison
        // test rely on.
        for (int i = 0; i < count; ++i) {
            TCollisionEdge edge =
                MakeEdge(outline[static_cast<size_t>(i)], outline[static_cast<size_t>((i + 1) % count)]);
            edge.OwnerFlag1 = flag1;
            edge.OwnerFlag2 = flag2;
            edges.push_back(edge);
        }
    }
    // Each line spans at least 2500 units in X and carries no flag, so it is filed in a long run
    // of cells and is never skipped.
    for (int line = 0; line < 6; ++line) {
        edges.push_back(MakeEdge({uniform(-50.0f, 500.0f), uniform(0.0f, 1500.0f)},
                                 {uniform(3000.0f, 4050.0f), uniform(0.0f, 1500.0f)}));
    }
    return edges;
}

TEST(CollisionGridNearestHit, MatchesASearchOverAllEdgesOnRandomSegments) {
    // The fixed seed repeats the same sequence of draws on each run, so a failing segment number
    // can be looked up again.
    std::mt19937 random(20261219u);
    std::vector<TCollisionEdge> edges = RandomLevel(random);
    TFragments grid(nullptr);
    grid.Build(edges, {}, {});
    const auto uniform = [&random](float low, float high) {
        return low + (high - low) * static_cast<float>(random() >> 8) * (1.0f / 16777216.0f);
    };
    int hits = 0;
    int crossings = 0;
    for (int i = 0; i < 10000; ++i) {
        // Starts reach 150 units beyond the area of the blob centres on each side, so some
        // segments begin outside the grid or leave it.
        TMyPoint start = {uniform(-150.0f, 4150.0f), uniform(-150.0f, 1650.0f)};
        // One segment in ten is long enough to cross many cells; the others stay within a few.
        const float length = i % 10 == 0 ? uniform(200.0f, 1500.0f) : uniform(0.5f, 120.0f);
        const double angle = uniform(0.0f, 6.2831853f);
        TMyPoint end = {start.X + length * static_cast<float>(std::cos(angle)),
                        start.Y + length * static_cast<float>(std::sin(angle))};
        // Four of the thirteen remainders replace the random segment with a special one:
        // axis-parallel, or sharing an exact end point with an edge.
        switch (i % 13) {
        case 0: // vertical
            end.X = start.X;
            break;
        case 1: // horizontal
            end.Y = start.Y;
            break;
        case 2: // ending on an edge's end point
            end = edges[random() % edges.size()].P1;
            break;
        case 3: // starting on one
            start = edges[random() % edges.size()].P2;
            break;
        default:
            break;
        }
        // These two patterns repeat every 12 segments, and at 10, for example, both are set. Since
        // 12 and 13 share no factor, each special shape above meets each combination of the
        // switches.
        const bool skipCharacterless = i % 3 == 1;
        const bool skipSecond = i % 4 == 2;
        SCOPED_TRACE("segment " + std::to_string(i));

        float gridX = 0.0f;
        float gridY = 0.0f;
        TCollisionEdge* gridEdge = nullptr;
        float bruteX = 0.0f;
        float bruteY = 0.0f;
        TCollisionEdge* bruteEdge = nullptr;
        const bool gridHit = grid.FindNearestHit(start, end, gridX, gridY, gridEdge, skipCharacterless, skipSecond);
        const bool bruteHit =
            BruteNearestHit(edges, start, end, bruteX, bruteY, bruteEdge, skipCharacterless, skipSecond);
        ASSERT_EQ(gridHit, bruteHit);
        if (gridHit) {
            ++hits;
            // Compared exactly: the grid has to reach the same floats as an intersection with the
            // whole segment. Intersecting a piece clipped to a cell could round differently.
            ASSERT_EQ(gridX, bruteX);
            ASSERT_EQ(gridY, bruteY);
            if (gridEdge != bruteEdge) {
                // Two edges crossing in the same point: the grid meets them in another order.
                float x = 0.0f;
                float y = 0.0f;
                // A different edge is accepted only if it meets the segment in exactly the same
                // point, so a farther edge still fails.
                ASSERT_TRUE(wx::SegmentIntersectionPoint(start, end, gridEdge->P1, gridEdge->P2, x, y));
                ASSERT_EQ(x, bruteX);
                ASSERT_EQ(y, bruteY);
            }
        }
        const bool crosses = grid.SegmentCrossesEdge(start, end, skipCharacterless, skipSecond);
        ASSERT_EQ(crosses, BruteCrosses(edges, start, end, skipCharacterless, skipSecond));
        crossings += crosses ? 1 : 0;
    }
    // The level is dense enough that the comparison means something.
    EXPECT_GT(hits, 1000);
    // Without such a floor, two searches that both found nothing would agree on each segment and
    // the test would pass.
    EXPECT_GT(crossings, 1000);
}

TEST(CollisionGridNearestHit, AnEdgeNearerInEitherAxisReplacesTheBestSoFar) {
    // A vertical sweep: every crossing is equally near in X, so the nearer one in Y wins in either order.
    for (const bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "the near edge first" : "the far edge first");
        std::vector<TCollisionEdge> edges = Frame(0.0f, 0.0f, 400.0f, 400.0f);
        // Both in the same cell, so the grid meets them in their order.
        const TCollisionEdge nearEdge = MakeEdge({0.0f, 15.0f}, {40.0f, 15.0f});
        // Seen from the start at Y 5, the far edge is 25 away and the near one 10. Far first: 10
        // is less than 25 and replaces it. Near first: 25 is not nearer and the X distances are
        // both 0, so the near edge stays.
        const TCollisionEdge farEdge = MakeEdge({0.0f, 30.0f}, {40.0f, 30.0f});
        edges.push_back(nearFirst ? nearEdge : farEdge);
        edges.push_back(nearFirst ? farEdge : nearEdge);
        TFragments grid(nullptr);
        grid.Build(edges, {}, {});
        float x = 0.0f;
        float y = 0.0f;
        TCollisionEdge* hit = nullptr;
        ASSERT_TRUE(grid.FindNearestHitXY(x, y, 10.0f, 5.0f, 10.0f, 100.0f, hit, false, false));
        EXPECT_EQ(y, 15.0f);
        // The four frame edges come first, so the near edge is number 4 or 5 depending on the
        // order.
        EXPECT_EQ(hit, &edges[nearFirst ? 4 : 5]);
    }
}

TEST(CollisionGridNearestHit, OfTwoEdgesCrossingInOnePointTheFirstListedWins) {
    std::vector<TCollisionEdge> edges = Frame(0.0f, 0.0f, 400.0f, 400.0f);
    // This edge ends at (20, 20), where the next one begins, and both lie in the first cell. The
    // sweep at X 20 meets both there at equal distance, and since a replacement must be strictly
    // nearer, number 4 stays.
    edges.push_back(MakeEdge({0.0f, 20.0f}, {20.0f, 20.0f}));
    edges.push_back(MakeEdge({20.0f, 20.0f}, {35.0f, 20.0f}));
    TFragments grid(nullptr);
    grid.Build(edges, {}, {});
    float x = 0.0f;
    float y = 0.0f;
    TCollisionEdge* hit = nullptr;
    ASSERT_TRUE(grid.FindNearestHitXY(x, y, 20.0f, 10.0f, 20.0f, 30.0f, hit, false, false));
    EXPECT_EQ(hit, &edges[4]);
    EXPECT_EQ(x, 20.0f);
    EXPECT_EQ(y, 20.0f);
}

TEST(CollisionGridNearestHit, PassThroughEdgesAreSkippedByTheirFlag) {
    std::vector<TCollisionEdge> edges = Frame(0.0f, 0.0f, 400.0f, 400.0f);
    // The three vertical lines at 100, 120 and 140 carry the first flag, the second flag and none,
    // so the X of the hit tells which edges were skipped.
    edges.push_back(MakeEdge({100.0f, 0.0f}, {100.0f, 400.0f}));
    edges.back().OwnerFlag1 = true; // characters pass through
    edges.push_back(MakeEdge({120.0f, 0.0f}, {120.0f, 400.0f}));
    edges.back().OwnerFlag2 = true; // particles pass through
    edges.push_back(MakeEdge({140.0f, 0.0f}, {140.0f, 400.0f}));
    TFragments grid(nullptr);
    grid.Build(edges, {}, {});
    struct TCase {
        bool SkipCharacterless, SkipSecond;
        float HitX;
    } cases[] = {{false, false, 100.0f}, {true, false, 120.0f}, {false, true, 100.0f}, {true, true, 140.0f}};
    for (const TCase& test : cases) {
        SCOPED_TRACE(std::to_string(test.SkipCharacterless) + std::to_string(test.SkipSecond));
        float x = 0.0f;
        float y = 0.0f;
        TCollisionEdge* hit = nullptr;
        ASSERT_TRUE(
            grid.FindNearestHitXY(x, y, 50.0f, 200.0f, 200.0f, 200.0f, hit, test.SkipCharacterless, test.SkipSecond));
        EXPECT_EQ(x, test.HitX);
        EXPECT_EQ(hit->P1.X, test.HitX);
        // This segment stops at 130, between the second and third line. It crosses something
        // unless both flagged lines are skipped, when the nearest hit is the one at 140.
        EXPECT_EQ(grid.SegmentCrossesEdge({50.0f, 200.0f}, {130.0f, 200.0f}, test.SkipCharacterless, test.SkipSecond),
                  test.HitX < 130.0f);
    }
}

TEST(CollisionGridNearestHit, ASegmentReachingInFromLeftOfTheGridIsClampedIntoTheFirstColumn) {
    // The diagonal sets the bounds to 400 by 400 and would be met at X 50. The sweep ends at 20,
    // so the line at X 10 is the single one it can hit.
    std::vector<TCollisionEdge> edges = {MakeEdge({0.0f, 0.0f}, {400.0f, 400.0f}),
                                         MakeEdge({10.0f, 0.0f}, {10.0f, 100.0f})};
    TFragments grid(nullptr);
    grid.Build(edges, {}, {});
    float x = 0.0f;
    float y = 0.0f;
    TCollisionEdge* hit = nullptr;
    // The start lies more than a cell left of the grid, so its computed column is negative; the
    // search has to begin in column 0 instead of giving up.
    ASSERT_TRUE(grid.FindNearestHitXY(x, y, -50.0f, 50.0f, 20.0f, 50.0f, hit, false, false));
    EXPECT_EQ(hit, &edges[1]);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 50.0f);
    // Entirely left of the grid: nothing to hit, and the outputs stay as they were.
    x = -7.0f;
    hit = nullptr;
    EXPECT_FALSE(grid.FindNearestHitXY(x, y, -50.0f, 50.0f, -5.0f, 60.0f, hit, false, false));
    EXPECT_EQ(x, -7.0f);
    EXPECT_EQ(hit, nullptr);
}

struct TCrossCase {
    const char* Name;
    TMyPoint A, B;
    bool Crosses;
};

// The table is written for an edge from (20, 200) to (100, 200). Ending exactly on one of its end
// points does not count, but passing over that point does, because neither end of the segment
// equals it. Ending on the middle counts, and lying along the edge does not.
const TCrossCase CrossCases[] = {
    {"a segment across the middle", {50.0f, 190.0f}, {50.0f, 210.0f}, true},
    {"a segment ending on the edge's end point", {60.0f, 190.0f}, {20.0f, 200.0f}, false},
    {"a segment ending on the edge's other end point", {140.0f, 210.0f}, {100.0f, 200.0f}, false},
    {"a segment ending on the edge's middle", {50.0f, 190.0f}, {50.0f, 200.0f}, true},
    {"a segment passing through an end point", {100.0f, 190.0f}, {100.0f, 210.0f}, true},
    {"a segment that stops short", {50.0f, 190.0f}, {50.0f, 199.0f}, false},
    {"a segment along the edge", {30.0f, 200.0f}, {90.0f, 200.0f}, false},
};

TEST(CollisionGridCrossing, EndPointsOfTheEdgeDoNotCount) {
    std::vector<TCollisionEdge> edges = Frame(0.0f, 0.0f, 400.0f, 400.0f);
    // Well inside the frame, which none of the table's segments reaches, so the answers depend on
    // this edge alone.
    edges.push_back(MakeEdge({20.0f, 200.0f}, {100.0f, 200.0f}));
    TFragments grid(nullptr);
    grid.Build(edges, {}, {});
    for (const TCrossCase& test : CrossCases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(grid.SegmentCrossesEdge(test.A, test.B, false, false), test.Crosses);
    }
}

// --- waters -------------------------------------------------------------------------------------------

TEST(CollisionGridWater, APointIsInAWaterOnlyStrictlyInsideOneOfItsTriangles) {
    std::vector<TCollisionEdge> edges = Frame(0.0f, 0.0f, 400.0f, 400.0f);
    TFakeWater empty; // a mesh without vertices is skipped
    empty.Triangles = {{0, 1, 2}};
    TFakeWater broken; // a triangle naming a vertex that does not exist is never filed nor hit
    broken.Vertices = {{100.0f, 100.0f}, {300.0f, 100.0f}};
    broken.Triangles = {{0, 1, 5}};
    TFakeWater water;
    water.Vertices = {{100.0f, 100.0f}, {300.0f, 100.0f}, {300.0f, 300.0f}, {100.0f, 300.0f}};
    // Two triangles make the square from 100 to 300, split along the diagonal from (100, 100) to
    // (300, 300).
    water.Triangles = {{0, 1, 2}, {0, 2, 3}};
    TFakeWater second; // overlaps the first; listed after it
    second.Vertices = {{150.0f, 150.0f}, {250.0f, 150.0f}, {200.0f, 250.0f}};
    second.Triangles = {{0, 1, 2}};
    // The order decides which water is reported where two overlap. The two unusable ones come
    // first, so the search has to get past them to the usable pair.
    TWaterShape* waters[] = {&empty, &broken, &water, &second};
    TFragments grid(nullptr);
    grid.Build(edges, {}, waters);

    struct TCase {
        const char* Name;
        TMyPoint Point;
        TWaterShape* Water;
    } cases[] = {
        {"inside the first triangle", {250.0f, 150.0f}, &water},
        {"inside the second triangle", {150.0f, 250.0f}, &water},
        {"inside both waters: the first listed", {200.0f, 200.0f + 1.0f}, &water},
        {"on the outline", {200.0f, 100.0f}, nullptr},
        {"on a corner", {300.0f, 300.0f}, nullptr},
        {"outside the waters", {50.0f, 50.0f}, nullptr},
        {"outside the grid", {500.0f, 200.0f}, nullptr},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Reset for each case, so a miss must leave the pointer null and cannot show the water of
        // the case before.
        TWaterShape* found = nullptr;
        EXPECT_EQ(grid.FindWaterAt(test.Point, found), test.Water != nullptr);
        EXPECT_EQ(found, test.Water);
    }
    // On the shared diagonal of the two triangles the point is strictly inside neither, but it is inside
    // the second water.
    TWaterShape* found = nullptr;
    // A water that fails its strict test does not end the search; the next one in the cell is
    // tried.
    EXPECT_TRUE(grid.FindWaterAt({200.0f, 200.0f}, found));
    EXPECT_EQ(found, &second);
}

TEST(CollisionGridWater, AMovingSurfaceIsSeenInTheCellsItOverlappedWhenBuilt) {
    std::vector<TCollisionEdge> edges = Frame(0.0f, 0.0f, 400.0f, 400.0f);
    TFakeWater water;
    // The triangle lies in the first column, in rows 2 and 3. These are the cells it stays filed
    // in through all the moves below.
    water.Vertices = {{0.0f, 100.0f}, {30.0f, 100.0f}, {0.0f, 140.0f}};
    water.Triangles = {{0, 1, 2}};
    TWaterShape* waters[] = {&water};
    TFragments grid(nullptr);
    grid.Build(edges, {}, waters);
    TWaterShape* found = nullptr;
    EXPECT_TRUE(grid.FindWaterAt({5.0f, 110.0f}, found));

    // Moved half a cell to the left, beyond the grid: a point less than a cell left of the grid falls into
    // the first column and is found there; a point further out is outside.
    water.Move(-35.0f, 0.0f);
    // The quotient -20 / 40 = -0.5 loses its fraction towards zero and gives column 0. The
    // vertices are read at the time of the query, so the shifted triangle, now from X -35 to -5,
    // contains the point.
    EXPECT_TRUE(grid.FindWaterAt({-20.0f, 110.0f}, found));
    EXPECT_EQ(found, &water);
    water.Move(-30.0f, 0.0f);
    found = nullptr;
    // Here -45 / 40 = -1.125 gives column -1, which is outside, although the shifted triangle does
    // contain the point.
    EXPECT_FALSE(grid.FindWaterAt({-45.0f, 110.0f}, found));
    EXPECT_EQ(found, nullptr);

    // Moved into a cell it did not overlap: not found there.
    water.Move(265.0f, 0.0f);
    // The moves add up to 200, so the triangle starts at X 200 and contains the point. That point
    // falls in column 5, where the water was not filed at Build.
    EXPECT_FALSE(grid.FindWaterAt({205.0f, 110.0f}, found));
}

// --- winds --------------------------------------------------------------------------------------------

bool Holds(std::span<TWindShape* const> winds, const TWindShape* wind) {
    // Compares pointers, so two winds with equal areas still count as different.
    return std::find(winds.begin(), winds.end(), wind) != winds.end();
}

TEST(CollisionGridWinds, WindsAreFiledInTheCellsTheirAreaCovers) {
    std::vector<TCollisionEdge> edges = Frame(0.0f, 0.0f, 400.0f, 400.0f);
    // A quarter fan opening to the right of (200, 200), reaching 100 units.
    TFakeWind sector({false, false, {200.0f, 200.0f}, {300.0f, 200.0f}, 100.0f, 0.0f, 1.5707964f});
    // A ring between 100 and 150 units around (200, 200).
    TFakeWind ring({false, true, {200.0f, 200.0f}, {350.0f, 200.0f}, 150.0f, 100.0f, 0.0f});
    // Moves with its object: everywhere.
    TFakeWind carried({true, false, {0.0f, 0.0f}, {10.0f, 0.0f}, 10.0f, 0.0f, 1.0f});
    // No radius: nowhere.
    TFakeWind point({false, true, {100.0f, 100.0f}, {100.0f, 100.0f}, 0.0f, 0.0f, 0.0f});
    TWindShape* winds[] = {&sector, &ring, &carried, &point};
    TFragments grid(nullptr);
    grid.Build(edges, winds, {});

    // The expectations are about the cell and not the point itself. (290, 205) is about 90 from
    // the centre and so short of the ring, but its cell reaches from 80 to about 126 and overlaps
    // the ring's 100 to 150.
    struct TCase {
        const char* Name;
        TMyPoint Point;
        bool Sector, Ring;
    } cases[] = {
        {"the fan's apex", {205.0f, 205.0f}, true, false}, {"inside the fan", {290.0f, 205.0f}, true, true},
        {"behind the fan", {110.0f, 205.0f}, false, true}, {"above the fan", {210.0f, 110.0f}, false, true},
        {"beyond both", {20.0f, 20.0f}, false, false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const auto found = grid.WindsAt(test.Point);
        // At the apex the cell's farthest corner is about 57 from the centre, so the whole cell
        // lies in the ring's hole and the ring must be absent, while the fan, which starts at
        // radius 0, is present.
        EXPECT_EQ(Holds(found, &sector), test.Sector);
        EXPECT_EQ(Holds(found, &ring), test.Ring);
        EXPECT_TRUE(Holds(found, &carried));
        EXPECT_FALSE(Holds(found, &point));
    }
    // No cell holds a wind twice, and winds keep their order.
    for (int32_t c = 0; c < grid.Columns(); ++c) {
        for (int32_t r = 0; r < grid.Rows(); ++r) {
            const auto& list = grid.Cell(c, r)->Winds;
            // A set drops repeats, so equal sizes mean that no wind was filed twice in the cell.
            EXPECT_EQ(std::set<TWindShape*>(list.begin(), list.end()).size(), list.size());
            // The sort key is a wind's position in the array given to Build, so a cell may leave
            // winds out but may not reorder them.
            EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [&winds](TWindShape* a, TWindShape* b) {
                return std::find(std::begin(winds), std::end(winds), a) <
                       std::find(std::begin(winds), std::end(winds), b);
            }));
        }
    }
    // Outside the grid every wind counts.
    const auto outside = grid.WindsAt({-100.0f, 200.0f});
    // The wind without a radius is filed in no cell, yet it appears here, because a point outside
    // gets the whole list. Callers still have to test a returned wind against the point.
    ASSERT_EQ(outside.size(), 4u);
    EXPECT_EQ(outside[0], &sector);
    EXPECT_EQ(outside[3], &point);
}

} // namespace
