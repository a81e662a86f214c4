/*
 * Pins down the edge rules of the geometry helpers: which borders count as inside, what a zero
 * vector turns into and when an output is left untouched. The tests largely walk tables of cases
 * and put the case into the failure message. SegmentCases serves two tests, which hold the four
 * forms of the segment test to the same answers. Results are compared exactly where a rounding
 * error would matter or cannot arise, and with a tolerance elsewhere. Y grows downwards
 * throughout, so (0, 1) points down.
 */
#include "core/my_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using wx::TMyPoint;
using wx::TMyRect;

// For failure messages only: std::to_string writes six decimals, so two points that differ by less
// look the same in the text.
std::string Describe(const TMyPoint& p) {
    return "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")";
}

// P1-P2 is the first segment and Q1-Q2 the second, and the order matters, because the start and
// the end of the first are treated differently. The tests over SegmentCases compare Point only
// when Meets is true, so misses leave it at zero.
struct TSegmentCase {
    const char* Name;
    TMyPoint P1, P2, Q1, Q2;
    bool Meets;
    TMyPoint Point;
};

// The first segment does not count its start but does count its end. At the shared corner (10, 0)
// the segment ending there hits, while the one starting there, with the two exchanged, misses; so
// a path made of several moves meets a line at a joint once, not twice. The crossing at a fraction
// solves y = x / 3 and y = 3x - 4, which gives x = 1.5 and y = 0.5. Parallel and collinear
// segments miss even when they overlap.
const TSegmentCase SegmentCases[] = {
    {"a first segment starting on the other's line", {0, 0}, {10, 0}, {0, -5}, {0, 5}, false, {}},
    {"a crossing at the origin", {-1, 0}, {10, 0}, {0, -5}, {0, 5}, true, {0, 0}},
    {"a diagonal cross", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
    {"a crossing at a fraction", {0, 0}, {3, 1}, {1, -1}, {2, 2}, true, {1.5f, 0.5f}},
    {"collinear overlapping segments", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false, {}},
    {"parallel segments with overlapping boxes", {0, 0}, {10, 10}, {1, 0}, {11, 10}, false, {}},
    {"parallel segments apart", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false, {}},
    {"the first segment ending where the second starts", {0, 0}, {5, 5}, {5, 5}, {10, 0}, true, {5, 5}},
    {"the first segment ending on the second's end", {0, 0}, {10, 0}, {10, 0}, {10, 10}, true, {10, 0}},
    {"the same corner with the segments exchanged", {10, 0}, {10, 10}, {0, 0}, {10, 0}, false, {}},
    {"an end touching the middle of the other", {5, -5}, {5, 0}, {0, 0}, {10, 0}, true, {5, 0}},
    {"boxes apart", {0, 0}, {1, 1}, {5, 5}, {6, 7}, false, {}},
    {"lines crossing beyond the second segment", {0, 0}, {4, 4}, {4, 0}, {3, 0.5f}, false, {}},
    {"lines crossing beyond the first segment", {0, 0}, {1, 1}, {3, 0}, {0, 3}, false, {}},
};

TEST(SegmentIntersection, MeetsOnlyWhereBothSegmentsReachAndReportsThePoint) {
    for (const TSegmentCase& c : SegmentCases) {
        // A value that no case has as a coordinate, so that any write on a miss is noticed.
        float x = -777.0f;
        float y = -777.0f;
        const bool meets = wx::SegmentIntersection(c.P1, c.P2, c.Q1, c.Q2, x, y);
        EXPECT_EQ(meets, c.Meets) << c.Name;
        if (c.Meets) {
            // Exact comparison works because the expected coordinates, such as 1.5 and 0.5, have
            // no rounding error as floats.
            EXPECT_EQ(x, c.Point.X) << c.Name;
            EXPECT_EQ(y, c.Point.Y) << c.Name;
        } else {
            EXPECT_EQ(x, -777.0f) << c.Name << ": the point is written only on a hit";
            EXPECT_EQ(y, -777.0f) << c.Name << ": the point is written only on a hit";
        }
    }
}

// Runs the shared table through the three other entry points, so that a change to the edge rule in
// one form cannot drift away from the rest unnoticed.
TEST(SegmentIntersection, TheOtherFormsAgreeOnEveryCase) {
    for (const TSegmentCase& c : SegmentCases) {
        float x = 0.0f;
        float y = 0.0f;
        const bool withoutBox = wx::SegmentIntersectionPoint(c.P1, c.P2, c.Q1, c.Q2, x, y);
        EXPECT_EQ(withoutBox, c.Meets) << "SegmentIntersectionPoint: " << c.Name;
        // On a wrong hit c.Point is just the zero default, and comparing it would only add noise
        // to the failure reported above.
        if (withoutBox && c.Meets) {
            EXPECT_EQ(x, c.Point.X) << c.Name;
            EXPECT_EQ(y, c.Point.Y) << c.Name;
        }
        EXPECT_EQ(wx::SegmentsIntersect(c.P1, c.P2, c.Q1, c.Q2), c.Meets) << "SegmentsIntersect: " << c.Name;
        EXPECT_EQ(wx::SegmentsIntersectXY(c.P1.X, c.P1.Y, c.P2.X, c.P2.Y, c.Q1.X, c.Q1.Y, c.Q2.X, c.Q2.Y), c.Meets)
            << "SegmentsIntersectXY: " << c.Name;
    }
}

// A vertex moving through a floor or a wall that lies exactly on an axis at 0: the rounding of the
// crossing must not lose it, or the vertex passes through.
TEST(SegmentIntersection, ACrossingOfAFloorOrAWallAtZeroIsFoundOnIt) {
    // The fraction along each move is not exact: the first case crosses at 1.93 / 3.72 of its way,
    // and start plus fraction times length can then miss 0 by a rounding step. As the floor's own
    // range in y is just 0 .. 0, a point a hair off it would count as beside it.
    const TSegmentCase cases[] = {
        {"a short move through a floor at y 0", {2.25f, -1.93f}, {25.0f, 1.79f}, {-1000, 0}, {1000, 0}, true, {}},
        {"a long move through a floor at y 0", {-32.0f, -1.72f}, {24.0f, 1.51f}, {-1000, 0}, {1000, 0}, true, {}},
        {"a move through a wall at x 0", {-3.98f, -4.0f}, {2.62f, -39.0f}, {0, -1000}, {0, 1000}, true, {}},
    };
    for (const TSegmentCase& c : cases) {
        // A floor has one y for both ends and a wall one x. That shared coordinate has to come out
        // as 0; the position along the floor or wall is not checked.
        const bool floor = c.Q1.Y == c.Q2.Y;
        float x = -777.0f;
        float y = -777.0f;
        ASSERT_TRUE(wx::SegmentIntersection(c.P1, c.P2, c.Q1, c.Q2, x, y)) << c.Name;
        EXPECT_EQ(floor ? y : x, 0.0f) << c.Name;
        ASSERT_TRUE(wx::SegmentIntersectionPoint(c.P1, c.P2, c.Q1, c.Q2, x, y)) << c.Name;
        EXPECT_EQ(floor ? y : x, 0.0f) << c.Name;
        EXPECT_TRUE(wx::SegmentsIntersectXY(c.P1.X, c.P1.Y, c.P2.X, c.P2.Y, c.Q1.X, c.Q1.Y, c.Q2.X, c.Q2.Y)) << c.Name;
    }
}

TEST(IsBetween, ExclusiveRangesAndInclusiveWrappingRanges) {
    struct TCase {
        float X, From, To;
        bool Between;
    };
    // With From below To both ends are outside. Otherwise the range wraps and both ends are
    // inside: 300 .. 20 holds 300 and 350 but not 100. No full turn enters into it, so degrees and
    // radians follow the same rule: 3.0 is in 2.5 .. -2.5 because it is at least 2.5, and -3.0
    // because it is at most -2.5. Equal ends make a wrapped range that holds everything, hence 123
    // in 5 .. 5.
    const TCase cases[] = {
        {350, 300, 20, true},        {100, 300, 20, false},     {300, 300, 20, true},       {10, 10, 20, false},
        {20, 10, 20, false},         {15, 10, 20, true},        {3.0f, 2.5f, -2.5f, true}, // across +pi
        {-3.0f, 2.5f, -2.5f, true},                                                        // across -pi
        {0.0f, 2.5f, -2.5f, false},  {2.5f, 2.5f, -2.5f, true}, {-2.5f, 2.5f, -2.5f, true}, {0.0f, -1.0f, 1.0f, true},
        {-1.0f, -1.0f, 1.0f, false}, {123, 5, 5, true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(wx::IsBetween(c.X, c.From, c.To), c.Between) << c.X << " in " << c.From << " .. " << c.To;
    }
}

TEST(Vectors, NormalisingGivesUnitLengthAndAZeroVectorPointsDown) {
    float x = 0.0f;
    float y = 0.0f;
    // A zero vector has no direction to keep and dividing by its length would give NaN, so a fixed
    // unit vector is expected instead.
    wx::NormalizeXY(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 1.0f);

    x = 3.0f;
    y = 4.0f;
    wx::NormalizeXY(x, y);
    EXPECT_EQ(x, 0.6f);
    EXPECT_EQ(y, 0.8f);

    TMyPoint point{3.0f, 4.0f};
    // Returns the length from before the call, while the point itself becomes the unit vector.
    EXPECT_EQ(wx::NormalizeGetLength(point), 5.0f);
    EXPECT_EQ(point.X, 0.6f);
    EXPECT_EQ(point.Y, 0.8f);

    point = {3.0f, 4.0f};
    // The length goes from 5 to 10, so both coordinates double.
    wx::SetVectorLength(point, 10.0f);
    EXPECT_EQ(point.X, 6.0f);
    EXPECT_EQ(point.Y, 8.0f);

    point = {0.0f, 0.0f};
    // The result has length 1 and not the 10 asked for, so a caller cannot count on the requested
    // length when the input may be zero.
    wx::SetVectorLength(point, 10.0f);
    EXPECT_EQ(point.X, 0.0f) << "a zero vector is not scaled";
    EXPECT_EQ(point.Y, 1.0f) << "a zero vector is not scaled";
}

TEST(Vectors, NormalisingHugeVectorsDoesNotOverflow) {
    // 3e30 squared is 9e60, far above the float limit of about 3.4e38. Squaring in float would
    // give an infinite length and a zero vector, although the true length, 5e30, fits.
    float x = 3e30f;
    float y = 4e30f;
    wx::NormalizeXY(x, y);
    EXPECT_FLOAT_EQ(x, 0.6f);
    EXPECT_FLOAT_EQ(y, 0.8f);
    EXPECT_FLOAT_EQ(wx::Distance({0, 0}, {3e30f, 4e30f}), 5e30f);
}

TEST(Vectors, AQuarterTurnSendsTheXAxisUpwards) {
    float x = 1.0f;
    float y = 0.0f;
    // The angle is the float nearest to a quarter turn, not the exact one, and its cosine is about
    // -4.4e-8; hence the tolerance on x. The sine rounds to 1, so y can be compared exactly.
    wx::RotateXY(x, y, 1.5707964f);
    EXPECT_NEAR(x, 0.0f, 1e-7f);
    EXPECT_EQ(y, -1.0f);
}

TEST(Vectors, InterpolationBlendsDirectionAndLengthSeparately) {
    TMyPoint result{};
    wx::InterpolateVectors({1.0f, 0.0f}, {0.0f, 2.0f}, result, 0.5f);
    // The direction of (0.5, 1) with the mean length 1.5, not the plain mean (0.5, 1).
    EXPECT_NEAR(std::sqrt(result.X * result.X + result.Y * result.Y), 1.5f, 1e-6f);
    // The ratio checks the direction without the length: 1 / 0.5 = 2. The plain mean has the same
    // ratio, and only its length of about 1.118 tells it apart.
    EXPECT_NEAR(result.Y / result.X, 2.0f, 1e-6f);
}

TEST(Rectangles, EdgesCountAsInside) {
    const TMyRect a{0, 0, 10, 10};
    EXPECT_TRUE(wx::RectsOverlap(a, {10, 0, 20, 10})) << "sharing an edge";
    EXPECT_TRUE(wx::RectsOverlap(a, {10, 10, 20, 20})) << "sharing a corner";
    EXPECT_TRUE(wx::RectsOverlap(a, {2, 2, 3, 3})) << "contained";
    EXPECT_FALSE(wx::RectsOverlap(a, {10.001f, 0, 20, 10})) << "apart";
    EXPECT_TRUE(wx::PointInRect({10, 0}, a));
    EXPECT_TRUE(wx::PointInRectXY(0, 10, a));
    EXPECT_FALSE(wx::PointInRectYX(a, 10.5f, 5));
}

TEST(Rectangles, PointFarFromRectNeedsMoreThanTheDistanceOnOneSide) {
    const TMyRect rect{0, 0, 10, 10};
    struct TCase {
        TMyPoint Point;
        bool Far;
    };
    // The limit itself is still near: 2 beyond the left or bottom edge is not far, 2.5 is. Being
    // too far along one axis is enough, even when the other coordinate lies within the rectangle.
    const TCase cases[] = {
        {{5, 5}, false}, {{-2, 5}, false}, {{-2.5f, 5}, true}, {{5, 12}, false}, {{5, 12.5f}, true}, {{13, 13}, true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(wx::PointFarFromRect(c.Point, rect, 2.0f), c.Far) << Describe(c.Point);
    }
}

TEST(Rectangles, NormalizeInflateAndOffset) {
    // Left and right, and top and bottom, start out exchanged. Normalising gives (0, 5, 10, 20),
    // inflating by 1 gives (-1, 4, 11, 21), and the offset gives the values checked at the end.
    // The order matters: moving the edges of an exchanged rectangle outwards would shrink it.
    TMyRect rect{10, 20, 0, 5};
    wx::NormalizeRectF(rect);
    EXPECT_EQ(rect.Left, 0);
    EXPECT_EQ(rect.Top, 5);
    EXPECT_EQ(rect.Right, 10);
    EXPECT_EQ(rect.Bottom, 20);
    wx::InflateRectF(rect, 1);
    wx::OffsetRectF(rect, 100, 200);
    EXPECT_EQ(rect.Left, 99);
    EXPECT_EQ(rect.Top, 204);
    EXPECT_EQ(rect.Right, 111);
    EXPECT_EQ(rect.Bottom, 221);
}

TEST(Triangles, StrictAndInclusiveTestsOnVerticesEdgesAndInsideForBothWindings) {
    struct TCase {
        const char* Name;
        TMyPoint Point;
        bool Strict, Inclusive;
    };
    // The slanted edge is x + y = 10, so (4.9, 5) with the sum 9.9 is just inside and (5.1, 5)
    // with 10.1 just outside. The strict and the inclusive test differ only on the border.
    const TCase cases[] = {
        {"a vertex", {0, 0}, false, true},
        {"another vertex", {10, 0}, false, true},
        {"an edge", {5, 0}, false, true},
        {"the slanted edge", {5, 5}, false, true},
        {"inside", {2, 3}, true, true},
        {"just inside", {4.9f, 5}, true, true},
        {"just outside", {5.1f, 5}, false, false},
        {"outside", {-1, 2}, false, false},
    };
    const TMyPoint a{0, 0};
    const TMyPoint b{10, 0};
    const TMyPoint c{0, 10};
    for (const TCase& t : cases) {
        EXPECT_EQ(wx::PointInTriangle(a, b, c, t.Point), t.Strict) << t.Name;
        // Exchanging b and c reverses the winding and with it the sign of every edge test, which
        // must not change the answer.
        EXPECT_EQ(wx::PointInTriangle(a, c, b, t.Point), t.Strict) << t.Name << ", other winding";
        EXPECT_EQ(wx::PointInTriangle(a, b, c, t.Point.X, t.Point.Y), t.Strict) << t.Name << ", two Singles";
        EXPECT_EQ(wx::PointInTriangle(a, c, b, t.Point.X, t.Point.Y), t.Strict) << t.Name << ", two Singles";
        EXPECT_EQ(wx::PointInTriangleInclusive(a, b, c, t.Point), t.Inclusive) << t.Name;
        EXPECT_EQ(wx::PointInTriangleInclusive(a, c, b, t.Point), t.Inclusive) << t.Name << ", other winding";
    }
}

TEST(Triangles, TurnsAndPointsOnSegments) {
    // With y growing downwards, (5, -5) lies above the line from (0, 0) to (10, 0), and that side
    // is the positive one.
    EXPECT_TRUE(wx::IsPositiveTurn({0, 0}, {10, 0}, {5, -5}));
    EXPECT_FALSE(wx::IsPositiveTurn({0, 0}, {10, 0}, {5, 5}));
    EXPECT_FALSE(wx::IsPositiveTurn({0, 0}, {10, 0}, {0, 0})) << "c on a";

    struct TCase {
        const char* Name;
        TMyPoint P, Q, X;
        bool On;
    };
    // An end point does not count as on the segment. The vertical and horizontal cases matter
    // because the segment's box has no width or no height there, so a strict comparison on both
    // axes would reject every point of it.
    const TCase cases[] = {
        {"the middle", {0, 0}, {10, 10}, {5, 5}, true},
        {"an end point", {0, 0}, {10, 10}, {10, 10}, false},
        {"beside the line", {0, 0}, {10, 10}, {5, 6}, false},
        {"on the line beyond the end", {0, 0}, {10, 10}, {11, 11}, false},
        {"on a vertical segment", {3, 0}, {3, 10}, {3, 4}, true},
        {"on a horizontal segment", {0, 3}, {10, 3}, {4, 3}, true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(wx::PointOnSegment(c.P, c.Q, c.X), c.On) << c.Name;
    }
}

TEST(Triangles, TriangleIntersectsRectByVertexCornerOrCrossingEdge) {
    const TMyRect rect{0, 0, 10, 10};
    struct TCase {
        const char* Name;
        TMyPoint A, B, C;
        bool Meets;
    };
    // Each hit needs another way of finding it. The thin triangle has its vertices at x -5 and 15,
    // outside the rectangle, and at x 0 it spans only y 4.25 to 5.75, so it covers no corner
    // either; only its edges crossing the sides give it away.
    const TCase cases[] = {
        {"a vertex inside", {5, 5}, {20, 5}, {20, 20}, true},
        {"the rect inside the triangle", {-100, -100}, {100, -100}, {0, 100}, true},
        {"a thin triangle through the middle", {-5, 4}, {15, 5}, {-5, 6}, true},
        {"apart", {20, 20}, {30, 20}, {20, 30}, false},
        {"beside a corner", {11, -1}, {20, -1}, {20, 9}, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(wx::TriangleIntersectsRect(c.A, c.B, c.C, rect), c.Meets) << c.Name;
    }
}

// An affine map (with shear), under which the ratios the mapping keeps are preserved, so the mapped
// point must be the image of the point.
TMyPoint Affine(const TMyPoint& p) {
    // The determinant is 2 * 3 + 1 * 1 = 7, so the map neither flattens a triangle nor reverses
    // its winding. For example (2, 3) goes to (107, 57).
    return {2.0f * p.X + p.Y + 100.0f, 3.0f * p.Y - p.X + 50.0f};
}

TEST(MapPointBetweenTriangles, MapsVerticesEdgesAndInteriorPointsToTheirImages) {
    struct TCase {
        const char* Name;
        TMyPoint A, B, C, Point;
    };
    // In the cases on a vertical or horizontal, the point shares its x or y with a vertex. A
    // calculation by the slope of the line through the two would divide by zero there.
    const TCase cases[] = {
        {"vertex a", {0, 0}, {10, 0}, {0, 10}, {0, 0}},
        {"vertex b", {0, 0}, {10, 0}, {0, 10}, {10, 0}},
        {"vertex c", {0, 0}, {10, 0}, {0, 10}, {0, 10}},
        {"edge a-b", {0, 0}, {10, 0}, {0, 10}, {5, 0}},
        {"edge b-c", {0, 0}, {10, 0}, {0, 10}, {2.5f, 7.5f}},
        {"edge c-a", {0, 0}, {10, 0}, {0, 10}, {0, 2.5f}},
        {"inside", {0, 0}, {10, 0}, {0, 10}, {2, 3}},
        {"inside, other winding", {0, 0}, {0, 10}, {10, 0}, {2, 3}},
        {"on the vertical through a vertex", {2, 0}, {0, 10}, {6, 6}, {2, 4}},
        {"on the horizontal through a vertex", {0, 2}, {10, 0}, {6, 6}, {4, 2}},
        {"on the vertical through the apex", {5, 0}, {10, 10}, {0, 10}, {5, 4}},
    };
    for (const TCase& c : cases) {
        TMyPoint result{-1, -1};
        ASSERT_TRUE(wx::MapPointBetweenTriangles(c.A, c.B, c.C, Affine(c.A), Affine(c.B), Affine(c.C), c.Point, result))
            << c.Name;
        const TMyPoint expected = Affine(c.Point);
        // Floats near 100 are about 8e-6 apart, so the tolerance leaves room for several rounding
        // steps.
        EXPECT_NEAR(result.X, expected.X, 1e-4f) << c.Name << " gives " << Describe(result);
        EXPECT_NEAR(result.Y, expected.Y, 1e-4f) << c.Name << " gives " << Describe(result);
    }
}

TEST(MapPointBetweenTriangles, AVertexMapsExactlyToItsImage) {
    const TMyPoint a{0, 0};
    const TMyPoint b{10, 0};
    const TMyPoint c{0, 10};
    TMyPoint result{};
    // The target triangle is flat, as its corners all lie on y = x + 1. A vertex must still land
    // on its image without rounding.
    ASSERT_TRUE(wx::MapPointBetweenTriangles(a, b, c, {1, 2}, {3, 4}, {5, 6}, b, result));
    EXPECT_EQ(result.X, 3);
    EXPECT_EQ(result.Y, 4);
}

TEST(MapPointBetweenTriangles, AnOutsidePointFailsAndLeavesTheResult) {
    const TMyPoint a{0, 0};
    const TMyPoint b{10, 0};
    const TMyPoint c{0, 10};
    // The last three sit close to the rules: (6, 6) is just past the slanted edge, (-1, 5) just
    // left of the edge c-a, and (15, 0) on the line through a and b but beyond b.
    for (const TMyPoint outside : {TMyPoint{20, 20}, TMyPoint{6, 6}, TMyPoint{-1, 5}, TMyPoint{15, 0}}) {
        TMyPoint result{-7, -9};
        EXPECT_FALSE(wx::MapPointBetweenTriangles(a, b, c, Affine(a), Affine(b), Affine(c), outside, result))
            << Describe(outside);
        EXPECT_EQ(result.X, -7);
        EXPECT_EQ(result.Y, -9);
    }
}

TEST(Easing, CurvesRunFromTheirStartToTheirEnd) {
    struct TCase {
        const char* Name;
        float (*Curve)(float);
        float T, Expected;
    };
    // 0.29289322 is 1 - cos(45 degrees). EaseFall runs from 1 down to 0 and matches EaseIn(1 - t)
    // in its three rows, so its middle value is the same as EaseIn's and not 1 minus it.
    const TCase cases[] = {
        {"EaseIn", wx::EaseIn, 0.0f, 0.0f},
        {"EaseIn", wx::EaseIn, 1.0f, 1.0f},
        {"EaseIn", wx::EaseIn, 0.5f, 0.29289322f},
        {"EaseInStrong", wx::EaseInStrong, 0.0f, 0.0f},
        {"EaseInStrong", wx::EaseInStrong, 1.0f, 1.0f},
        {"EaseInStrong", wx::EaseInStrong, 0.5f, 0.10398107f},
        {"EaseFall", wx::EaseFall, 0.0f, 1.0f},
        {"EaseFall", wx::EaseFall, 1.0f, 0.0f},
        {"EaseFall", wx::EaseFall, 0.5f, 0.29289322f},
    };
    for (const TCase& c : cases) {
        EXPECT_NEAR(c.Curve(c.T), c.Expected, 1e-6f) << c.Name << "(" << c.T << ")";
    }
}

} // namespace
