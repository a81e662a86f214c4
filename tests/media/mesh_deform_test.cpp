// Spline deformation: the patch grid, the patch map and the multi-mesh deformation.

#include "media/mesh.h"
#include "media/spline.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace wx {
namespace {

// Rounding of the handles (a third of a side written as 33.33) and of the float maths.
constexpr float Tolerance = 0.02f;

// A ring of four splines and the pointer array the deformation takes.
struct TRing {
    // Pointers holds the addresses of this object's own Splines. Splines is declared first, so the
    // four splines exist by the time their addresses are taken, and a test can edit a spline
    // directly and have the deformation see the change through the pointers.
    std::array<TSpline, 4> Splines;
    std::array<TSpline*, 4> Pointers{&Splines[0], &Splines[1], &Splines[2], &Splines[3]};

    // A memberwise copy would carry over pointers into the source ring's splines, so the copy
    // would deform by another object's edges, or by dead ones once that object is gone. Copying is
    // therefore ruled out.
    TRing(const TRing&) = delete;
    TRing& operator=(const TRing&) = delete;

    // Straight edges through the corners, each handle a third of its side pointing along it: top (left to
    // right), right (down), bottom (right to left), left (up).
    TRing(TMyPoint topLeft, TMyPoint topRight, TMyPoint bottomRight, TMyPoint bottomLeft) {
        const std::array<TMyPoint, 4> corners{topLeft, topRight, bottomRight, bottomLeft};
        for (size_t i = 0; i < 4; i++) {
            const TMyPoint from = corners[i];
            // The modulo closes the ring: for i = 3 the next corner is corner 0, so the left edge
            // ends at the top left where the top edge begins.
            const TMyPoint to = corners[(i + 1) % 4];
            const TMyPoint third{(to.X - from.X) / 3.0f, (to.Y - from.Y) / 3.0f};
            // The handles are offsets from their own end points, not absolute positions. An edge
            // from (0, 0) to (100, 0) gets (33.33, 0) at its start and (-33.33, 0) at its end,
            // both pointing into the edge.
            Splines[i].SetPoints(from, third, TMyPoint{-third.X, -third.Y}, to);
        }
        LinkSplineRing(Pointers);
    }

    // The straight 100 x 200 rectangle a new level object starts with, handles written as stored.
    static void MakeDefault(TRing& ring) {
        // The number pairs are start point, start handle, end point and end handle, the same order
        // SetPoints takes. The vertical edges are 200 long, so their handles are 66.67. The
        // records are rewritten in place, so the ring's pointers stay valid.
        InitSplineRecord(ring.Splines[0], 0.0f, 0.0f, 33.33f, 0.0f, 100.0f, 0.0f, -33.33f, 0.0f);
        InitSplineRecord(ring.Splines[1], 100.0f, 0.0f, 0.0f, 66.67f, 100.0f, 200.0f, 0.0f, -66.67f);
        InitSplineRecord(ring.Splines[2], 100.0f, 200.0f, -33.33f, 0.0f, 0.0f, 200.0f, 33.33f, 0.0f);
        InitSplineRecord(ring.Splines[3], 0.0f, 200.0f, 0.0f, -66.67f, 0.0f, 0.0f, 0.0f, 66.67f);
    }
};

// Both axes are checked separately, so a failure shows which coordinate is off, and the label
// tells apart the many calls made from loops.
void ExpectNear(const TMyPoint& actual, const TMyPoint& expected, const char* what) {
    EXPECT_NEAR(actual.X, expected.X, Tolerance) << what;
    EXPECT_NEAR(actual.Y, expected.Y, Tolerance) << what;
}

// Points on a regular lattice over the rect, borders included, plus points off the lattice.
std::vector<TMyPoint> LatticePoints(const TMyRect& rect) {
    // Builds 81 lattice points row by row and two extra ones. On a rect 100 wide the x step is
    // 12.5, so under a patch of ten columns only x = 0, 50 and 100 meet a column border; the other
    // points test the interpolation inside the cells.
    std::vector<TMyPoint> points;
    for (int32_t j = 0; j <= 8; j++) {
        for (int32_t i = 0; i <= 8; i++) {
            points.push_back(TMyPoint{rect.Left + (rect.Right - rect.Left) * static_cast<float>(i) / 8.0f,
                                      rect.Top + (rect.Bottom - rect.Top) * static_cast<float>(j) / 8.0f});
        }
    }
    points.push_back(TMyPoint{rect.Left + 3.7f, rect.Top + 11.3f});
    // Just short of the far corner: the point belongs to the last cell but sits almost at its end,
    // where a wrong cell index or fraction would show.
    points.push_back(TMyPoint{rect.Right - 0.01f, rect.Bottom - 0.01f});
    return points;
}

TEST(PatchGrid, HasOnePointPerGridNodeWithTheRingsCornersAtTheCorners) {
    TRing ring({10.0f, 20.0f}, {110.0f, 0.0f}, {130.0f, 220.0f}, {0.0f, 200.0f});
    std::vector<TMyPoint> grid;
    BuildPatchGrid(ring.Pointers, 4, 3, grid);
    // Four columns and three rows of cells need 5 x 4 = 20 nodes. They are stored row by row, so a
    // node's index is row * 5 + column: 4 ends the first row, 15 starts the last row and 19 ends
    // it.
    ASSERT_EQ(grid.size(), 20u);
    ExpectNear(grid[0], {10.0f, 20.0f}, "top left");
    ExpectNear(grid[4], {110.0f, 0.0f}, "top right");
    ExpectNear(grid[19], {130.0f, 220.0f}, "bottom right");
    ExpectNear(grid[15], {0.0f, 200.0f}, "bottom left");
    // The first and last rows follow the top and bottom edges.
    ExpectNear(grid[2], ring.Splines[0].Evaluate(0.5f), "top middle");
    // The bottom spline runs from right to left while the grid row runs from left to right. At the
    // middle, parameter 0.5, both directions give the same point, so the comparison needs no
    // reversal.
    ExpectNear(grid[17], ring.Splines[2].Evaluate(0.5f), "bottom middle");

    // The grid still holds 20 points from the call above, so finding it empty shows that a refused
    // request clears the output instead of leaving stale nodes. The second refusal comes from a
    // ring of only three splines.
    BuildPatchGrid(ring.Pointers, 0, 3, grid);
    EXPECT_TRUE(grid.empty());
    BuildPatchGrid(std::span<TSpline* const>(ring.Pointers.data(), 3), 4, 3, grid);
    EXPECT_TRUE(grid.empty());
}

TEST(PatchMap, TheDefaultRingMapsItsOwnRectangleOntoItself) {
    // The ring has no default constructor, so it starts with four equal corners that MakeDefault
    // then overwrites completely.
    TRing ring({0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    TRing::MakeDefault(ring);
    const TMyRect rect{0.0f, 0.0f, 100.0f, 200.0f};
    std::vector<TMyPoint> points = LatticePoints(rect);
    const std::vector<TMyPoint> original = points;
    // The output starts at (-1, -1), which lies outside the rect and further from it than the
    // tolerance, so an entry that was never written cannot pass for a mapped one.
    std::vector<TMyPoint> output(points.size(), TMyPoint{-1.0f, -1.0f});
    MapPointsThroughPatch(points, output, ring.Pointers, 10, 10, &rect);
    for (size_t i = 0; i < points.size(); i++) {
        ExpectNear(output[i], original[i], "identity");
    }
}

TEST(PatchMap, AStraightRingMapsTheSquareAffinely) {
    // Corners are listed in ring order: top left, top right, bottom right, bottom left. Image is a
    // plain function pointer, which the lambdas below can fill because they capture nothing.
    struct TCase {
        const char* Name;
        std::array<TMyPoint, 4> Corners;
        // The image of (x, y) of the unit square 0..100 x 0..100.
        TMyPoint (*Image)(TMyPoint);
    };
    const std::array cases{
        TCase{"moved and doubled",
              {TMyPoint{200.0f, 100.0f}, {400.0f, 100.0f}, {400.0f, 300.0f}, {200.0f, 300.0f}},
              [](TMyPoint p) {
                  // Checked against the corners: (100, 100) gives (400, 300), the bottom right
                  // corner listed above.
                  return TMyPoint{200.0f + 2.0f * p.X, 100.0f + 2.0f * p.Y};
              }},
        TCase{"sheared",
              {TMyPoint{0.0f, 0.0f}, {100.0f, 0.0f}, {150.0f, 100.0f}, {50.0f, 100.0f}},
              [](TMyPoint p) {
                  // The bottom edge is shifted right by 50 over a height of 100, hence half of Y:
                  // (0, 100) goes to (50, 100), the listed bottom left corner.
                  return TMyPoint{p.X + 0.5f * p.Y, p.Y};
              }},
        TCase{"upside down",
              {TMyPoint{100.0f, 100.0f}, {0.0f, 100.0f}, {0.0f, 0.0f}, {100.0f, 0.0f}},
              [](TMyPoint p) {
                  // The ring is turned by half a turn, so the source's top left (0, 0) goes to
                  // (100, 100). This covers a ring whose sides run against the axes.
                  return TMyPoint{100.0f - p.X, 100.0f - p.Y};
              }},
    };
    const TMyRect rect{0.0f, 0.0f, 100.0f, 100.0f};
    for (const TCase& c : cases) {
        TRing ring(c.Corners[0], c.Corners[1], c.Corners[2], c.Corners[3]);
        std::vector<TMyPoint> points = LatticePoints(rect);
        std::vector<TMyPoint> output(points.size());
        // With straight edges the exact image is affine, so interpolating within cells adds no
        // error and the expected formula holds for points off the grid nodes too.
        MapPointsThroughPatch(points, output, ring.Pointers, 5, 5, &rect);
        for (size_t i = 0; i < points.size(); i++) {
            ExpectNear(output[i], c.Image(points[i]), c.Name);
        }
    }
}

TEST(PatchMap, PointsOnGridNodesLandOnTheCurvedEdges) {
    // The top edge bulges upwards; the other edges stay straight.
    TRing ring({0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}, {0.0f, 100.0f});
    // Only the handles change. The end points stay on the neighbouring corners, so the ring
    // remains closed.
    ring.Splines[0].SetPoints({0.0f, 0.0f}, {30.0f, -60.0f}, {-30.0f, -60.0f}, {100.0f, 0.0f});
    const TMyRect rect{0.0f, 0.0f, 100.0f, 100.0f};
    // Four columns over a width of 100 put nodes at 0, 25, 50 and 75, so the first four points lie
    // exactly on the top row's nodes and match the spline at parameters 0, 0.25, 0.5 and 0.75. The
    // fifth is on the straight bottom edge.
    std::vector<TMyPoint> points{{0.0f, 0.0f}, {25.0f, 0.0f}, {50.0f, 0.0f}, {75.0f, 0.0f}, {50.0f, 100.0f}};
    std::vector<TMyPoint> output(points.size());
    MapPointsThroughPatch(points, output, ring.Pointers, 4, 4, &rect);
    for (size_t i = 0; i < 4; i++) {
        ExpectNear(output[i], ring.Splines[0].Evaluate(static_cast<float>(i) / 4.0f), "top edge");
    }
    // Guards against an edge that was flattened in both the map and the comparison. For a cubic
    // Bezier curve with both handles 60 up, the middle lies at 2 * 3/8 * -60 = -45.
    EXPECT_LT(output[2].Y, -40.0f);
    ExpectNear(output[4], {50.0f, 100.0f}, "bottom edge");
}

TEST(PatchMap, PointsOutsideTheRectAreClampedInPlaceFirst) {
    TRing ring({0.0f, 0.0f}, {200.0f, 0.0f}, {200.0f, 200.0f}, {0.0f, 200.0f});
    const TMyRect rect{0.0f, 0.0f, 100.0f, 100.0f};
    // The first two points lie outside the rect and the last two exactly on its borders. The
    // source rect is half the size of the ring, so an image is twice the clamped point: (-10, 250)
    // is clamped to (0, 100) and lands on (0, 200).
    std::vector<TMyPoint> points{{-10.0f, 250.0f}, {150.0f, 50.0f}, {100.0f, 100.0f}, {100.0f, 0.0f}};
    std::vector<TMyPoint> output(points.size());
    MapPointsThroughPatch(points, output, ring.Pointers, 10, 10, &rect);
    // The caller's own array is altered by the mapping. Code that needs the unclamped points
    // afterwards has to keep a copy.
    ExpectNear(points[0], {0.0f, 100.0f}, "clamped source");
    ExpectNear(points[1], {100.0f, 50.0f}, "clamped source");
    ExpectNear(output[0], {0.0f, 200.0f}, "clamped image");
    ExpectNear(output[1], {200.0f, 100.0f}, "clamped image");
    // The right and bottom borders fall into the last column and row, so they map too.
    ExpectNear(output[2], {200.0f, 200.0f}, "bottom right corner");
    // Dividing x = 100 by the column width of 10 gives column 10, one past the last one. The
    // border point has to be counted in column 9 for this corner to come out right.
    ExpectNear(output[3], {200.0f, 0.0f}, "top right corner");
}

TEST(PatchMap, WithoutARectThePointsBoundsAreTaken) {
    TRing ring({0.0f, 0.0f}, {20.0f, 0.0f}, {20.0f, 20.0f}, {0.0f, 20.0f});
    std::vector<TMyPoint> points{{5.0f, 5.0f}, {15.0f, 5.0f}, {10.0f, 15.0f}};
    std::vector<TMyPoint> output(points.size());
    // The three points span 5..15 on both axes, so that square is stretched over the ring. (10,
    // 15) is halfway across and at the bottom, which gives (10, 20).
    MapPointsThroughPatch(points, output, ring.Pointers, 2, 2, nullptr);
    ExpectNear(output[0], {0.0f, 0.0f}, "bounds corner");
    ExpectNear(output[1], {20.0f, 0.0f}, "bounds corner");
    ExpectNear(output[2], {10.0f, 20.0f}, "bounds edge");
}

TEST(PatchMap, ADegenerateRectLeavesThePointsUnmapped) {
    TRing ring({0.0f, 0.0f}, {20.0f, 0.0f}, {20.0f, 20.0f}, {0.0f, 20.0f});
    // The cases are zero width, zero height and a left border beyond the right one. None of them
    // gives a usable divisor for the position within the rect.
    for (const TMyRect rect :
         {TMyRect{0.0f, 0.0f, 0.0f, 100.0f}, TMyRect{0.0f, 50.0f, 100.0f, 50.0f}, TMyRect{10.0f, 0.0f, 0.0f, 100.0f}}) {
        std::vector<TMyPoint> points{{5.0f, 500.0f}};
        std::vector<TMyPoint> output{{-7.0f, -7.0f}};
        MapPointsThroughPatch(points, output, ring.Pointers, 4, 4, &rect);
        EXPECT_EQ(output[0].X, -7.0f);
        EXPECT_EQ(output[0].Y, -7.0f);
        // Y = 500 is outside the rects, so clamping would have changed it. That it survives shows
        // that the rect is rejected before the input is touched.
        EXPECT_EQ(points[0].Y, 500.0f);
    }
    // Points that are all one point have no bounds to map from either.
    std::vector<TMyPoint> same{{3.0f, 3.0f}, {3.0f, 3.0f}};
    // Bounds taken from two equal points have zero width and height, so the null rect case ends in
    // the same refusal and the output keeps its preset values.
    std::vector<TMyPoint> output{{-7.0f, -7.0f}, {-7.0f, -7.0f}};
    MapPointsThroughPatch(same, output, ring.Pointers, 4, 4, nullptr);
    EXPECT_EQ(output[1].X, -7.0f);
}

class DeformTest : public testing::Test {
protected:
    // A 4 x 4 lattice of vertices over 0..100 x 0..200 with triangles, as the first mesh of the object.
    TMesh& AddShape() {
        TMesh& mesh = *Multi.AddMesh();
        for (int32_t j = 0; j < 4; j++) {
            for (int32_t i = 0; i < 4; i++) {
                // Vertices are stored row by row, so vertex (i, j) has index j * 4 + i. The
                // corners are 0, 3, 12 and 15, which the tests below use by number.
                mesh.SourceVertices.push_back(
                    TMyPoint{100.0f * static_cast<float>(i) / 3.0f, 200.0f * static_cast<float>(j) / 3.0f});
            }
        }
        for (int16_t j = 0; j < 3; j++) {
            for (int16_t i = 0; i < 3; i++) {
                const auto v = static_cast<int16_t>(j * 4 + i);
                // Each lattice square is split into two triangles. For v = 0 these are {0, 1, 4}
                // and {1, 5, 4}, sharing the diagonal from 1 to 4; nine squares give 18 triangles.
                mesh.Triangles.push_back(TMeshTriangle{v, static_cast<int16_t>(v + 1), static_cast<int16_t>(v + 4)});
                mesh.Triangles.push_back(TMeshTriangle{static_cast<int16_t>(v + 1), static_cast<int16_t>(v + 5),
                                                       static_cast<int16_t>(v + 4)});
            }
        }
        mesh.UpdateBounds();
        mesh.UpdateSourceBounds();
        return mesh;
    }

    TMultiMesh Multi{nullptr, nullptr};
    // This equals the rectangle of the default ring, which is why deforming with that ring must
    // leave the vertices where they are.
    const TMyRect Source{0.0f, 0.0f, 100.0f, 200.0f};
};

TEST_F(DeformTest, TheDefaultRingLeavesTheShapeInPlace) {
    TMesh& mesh = AddShape();
    TRing ring({0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    TRing::MakeDefault(ring);
    // The first flag marks an animation step and the second asks for the outline to be mapped as
    // well. Both are off here, so only the vertices are deformed.
    Multi.DeformBySplines(ring.Pointers, Source, 10, 10, false, false);
    ASSERT_EQ(mesh.DeformedVertices.size(), mesh.SourceVertices.size());
    for (size_t i = 0; i < mesh.SourceVertices.size(); i++) {
        ExpectNear(mesh.DeformedVertices[i], mesh.SourceVertices[i], "identity");
    }
    // Both marks must be raised by the deformation, since the buffers are refilled from them;
    // without the vertex mark the mesh would go on being drawn in its old shape.
    EXPECT_TRUE(mesh.VerticesChanged);
    EXPECT_TRUE(mesh.TrianglesChanged);
    // The origin is the average of the four corners.
    ExpectNear(mesh.GetOrigin(), {50.0f, 100.0f}, "origin");
    EXPECT_NEAR(Multi.Bounds.Right, 100.0f, Tolerance);
    EXPECT_NEAR(Multi.Bounds.Bottom, 200.0f, Tolerance);
}

TEST_F(DeformTest, MovingTheTopRightCornerDragsTheVerticesNearItMost) {
    TMesh& mesh = AddShape();
    TRing ring({0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    TRing::MakeDefault(ring);
    // The top right corner is stored twice, as the end of the top spline and the start of the
    // right one. Both copies have to move together or the ring would open at that corner.
    ring.Splines[0].P1 = TMyPoint{160.0f, -40.0f};
    ring.Splines[1].P0 = TMyPoint{160.0f, -40.0f};
    Multi.DeformBySplines(ring.Pointers, Source, 10, 10, false, false);
    const auto moved = [&](size_t i) { return Distance(mesh.DeformedVertices[i], mesh.SourceVertices[i]); };
    // Vertex 3 is the top-right corner, 12 the bottom-left one, 5 and 10 lie between.
    ExpectNear(mesh.DeformedVertices[3], {160.0f, -40.0f}, "top right");
    ExpectNear(mesh.DeformedVertices[12], {0.0f, 200.0f}, "bottom left");
    // Vertices 3, 6, 9 and 12 form the diagonal from the moved corner to the opposite one, so the
    // displacement must shrink along it. Vertices 2 and 1 check the same along the top edge.
    EXPECT_GT(moved(3), moved(6));
    EXPECT_GT(moved(6), moved(9));
    EXPECT_GT(moved(9), moved(12));
    EXPECT_GT(moved(2), moved(1));
}

TEST_F(DeformTest, ALayerIsDeformedOnlyWhenAnimated) {
    TMesh& shape = AddShape();
    TMesh& layer = *Multi.AddMesh();
    ASSERT_TRUE(layer.SetMaster(&shape));
    // The layer gets two vertices of its own, at opposite corners of the source rect, so their
    // images must be the ring's own corners: (10, 10) and (110, 210).
    layer.SourceVertices = {{0.0f, 0.0f}, {100.0f, 200.0f}};
    TRing ring({10.0f, 10.0f}, {110.0f, 10.0f}, {110.0f, 210.0f}, {10.0f, 210.0f});
    Multi.DeformBySplines(ring.Pointers, Source, 10, 10, false, false);
    // The layer was skipped entirely: its array has not even been sized, while the shape in the
    // same call was moved by (10, 10).
    EXPECT_TRUE(layer.DeformedVertices.empty());
    ExpectNear(shape.DeformedVertices[0], {10.0f, 10.0f}, "shape");

    Multi.DeformBySplines(ring.Pointers, Source, 10, 10, true, false);
    ASSERT_EQ(layer.DeformedVertices.size(), 2u);
    ExpectNear(layer.DeformedVertices[0], {10.0f, 10.0f}, "layer");
    ExpectNear(layer.DeformedVertices[1], {110.0f, 210.0f}, "layer");
}

TEST_F(DeformTest, AnimationKeepsTheDeformedSizeButGrowsItToTheVertices) {
    TMesh& mesh = AddShape();
    TRing ring({10.0f, 10.0f}, {110.0f, 10.0f}, {110.0f, 210.0f}, {10.0f, 210.0f});
    // Too short: grown so that every source vertex has a place.
    mesh.DeformedVertices.assign(3, TMyPoint{0.0f, 0.0f});
    Multi.DeformBySplines(ring.Pointers, Source, 10, 10, true, false);
    ASSERT_EQ(mesh.DeformedVertices.size(), 16u);
    ExpectNear(mesh.DeformedVertices[15], {110.0f, 210.0f}, "last vertex");
    // Longer than the vertices: kept as it is.
    mesh.DeformedVertices.resize(20, TMyPoint{-5.0f, -5.0f});
    Multi.DeformBySplines(ring.Pointers, Source, 10, 10, true, false);
    ASSERT_EQ(mesh.DeformedVertices.size(), 20u);
    // There are 16 source vertices, so entries 16 to 19 have nothing to be computed from and must
    // keep the values they had.
    EXPECT_EQ(mesh.DeformedVertices[19].X, -5.0f);
    // Not animated: sized to the vertices.
    Multi.DeformBySplines(ring.Pointers, Source, 10, 10, false, false);
    // Without animation the same array of 20 is cut back, so the surplus entries kept by the
    // animated call are lost here.
    EXPECT_EQ(mesh.DeformedVertices.size(), 16u);
}

TEST_F(DeformTest, ATextureShapedMeshMapsItsOutlineWithTheSamePatch) {
    TMesh& mesh = AddShape();
    mesh.TextureShaped = true;
    const std::vector<TMyPoint> outline{{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 200.0f}, {0.0f, 200.0f}};
    mesh.SetOutline(outline, 4);
    TRing ring({0.0f, 0.0f}, {200.0f, 0.0f}, {200.0f, 400.0f}, {0.0f, 400.0f});
    // The outline is mapped because the last flag is set and the mesh is texture shaped. The ring
    // is twice the size of the source, so (100, 200) becomes (200, 400).
    Multi.DeformBySplines(ring.Pointers, Source, 10, 10, false, true);
    ASSERT_EQ(mesh.Outline.size(), 4u);
    ExpectNear(mesh.Outline[2], {200.0f, 400.0f}, "outline");
    // The source outline keeps the undeformed points, so a later deformation can start from them
    // again instead of adding to the previous result.
    ExpectNear(mesh.SourceOutline[2], {100.0f, 200.0f}, "source outline");
    ASSERT_EQ(mesh.EdgeNormals.size(), 4u);
    // The top edge runs to the right; its normal points up (the world's Y grows downwards).
    ExpectNear(mesh.EdgeNormals[0], {0.0f, -1.0f}, "edge normal");
}

TEST_F(DeformTest, AnIncompleteRingChangesNothing) {
    TMesh& mesh = AddShape();
    TRing ring({10.0f, 10.0f}, {110.0f, 10.0f}, {110.0f, 210.0f}, {10.0f, 210.0f});
    // The pointer array is copied so that the gap is made only in the copy; the second call still
    // uses the complete ring and fails on its zero column count alone.
    std::array<TSpline*, 4> broken = ring.Pointers;
    broken[2] = nullptr;
    Multi.DeformBySplines(broken, Source, 10, 10, false, false);
    Multi.DeformBySplines(ring.Pointers, Source, 0, 10, false, false);
    // One check serves both calls: if either had gone ahead, the deformed array would have been
    // sized to the 16 source vertices.
    EXPECT_TRUE(mesh.DeformedVertices.empty());
}

} // namespace
} // namespace wx
