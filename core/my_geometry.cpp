// Plane geometry of the 2D world.
//
// The results are part of the lockstep simulation, so every routine keeps to one evaluation model: an
// expression is evaluated in double and rounded to a Single only where it is stored in a Single (a
// length, a coordinate, a sine, an edge direction). The segment tests decide by the sign of double
// cross products, and their intersection point comes from the parameter t = r / den along the first
// segment, checked against both segments' coordinate ranges.
//
// The mapping between triangles (mesh deformation along splines) works on ratios: a point on an edge
// keeps its ratio along the edge; an interior point lies on the line from a vertex through it to the
// opposite edge, and keeps both its ratio along that line and the ratio of the line's end on the edge.

#include "core/my_geometry.h"

#include "core/det_math.h"

#include <algorithm>
#include <cmath>

namespace wx {

namespace {

// Scales an easing parameter of 0 .. 1 to a quarter turn, over which the cosine falls from 1 to 0
// and the sine rises from 0 to 1.
constexpr double HalfPi = 1.57079632679489661923;

// The squares are taken in double, where those of even the smallest Singles do not vanish. A
// result of 0 therefore means that both x and y are exactly 0, which the callers rely on when they
// test for it before dividing.
float LengthOf(float x, float y) {
    const double wideX = static_cast<double>(x);
    const double wideY = static_cast<double>(y);
    return static_cast<float>(std::sqrt(wideX * wideX + wideY * wideY));
}

// Exact comparison without a tolerance: a point one rounding step away counts as a different one.
bool SamePoint(const TMyPoint& a, const TMyPoint& b) {
    return a.X == b.X && a.Y == b.Y;
}

// Inclusive, with the end points in either order.
bool WithinRange(float value, float end1, float end2) {
    return std::min(end1, end2) <= value && value <= std::max(end1, end2);
}

// The comparisons are strict, so boxes that merely touch are not apart: spans 0 .. 2 and 2 .. 5
// share the 2 and go on to the full test. Taking min and max first lets each segment run in either
// direction.
bool BoxesApart(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
    return std::min(x1, x2) > std::max(x3, x4) || std::max(x1, x2) < std::min(x3, x4) ||
           std::min(y1, y2) > std::max(y3, y4) || std::max(y1, y2) < std::min(y3, y4);
}

// Where the line through p1 and p2 crosses the segment q1-q2 (inclusive); no range check along p1-p2.
bool LineCrossesSegment(const TMyPoint& p1, const TMyPoint& p2, const TMyPoint& q1, const TMyPoint& q2, float& x,
                        float& y) {
    // The direction is rounded to a Single here, while SegmentsIntersectXY keeps it in double. The
    // two can therefore disagree on a very near miss, and swapping one for the other changes
    // results.
    const float lx = q2.X - q1.X;
    const float ly = q2.Y - q1.Y;
    // For p1 (0, 0), p2 (4, 4), q1 (0, 4) and q2 (4, 0) the direction of q is (4, -4), r is 4 * 4
    // - 0 * -4 = 16 and den is 4 * 4 + 4 * 4 = 32, so t = 0.5 and the crossing is (2, 2).
    const double r = (static_cast<double>(q1.Y) - static_cast<double>(p1.Y)) * static_cast<double>(lx) -
                     (static_cast<double>(q1.X) - static_cast<double>(p1.X)) * static_cast<double>(ly);
    // r is 0 when p1 lies on the line of q, so the order of the arguments matters. A p ending on q
    // meets it with t = 1, but the same p reversed starts there and is refused here.
    if (r == 0.0) {
        return false;
    }
    const float dx = p2.X - p1.X;
    const float dy = p2.Y - p1.Y;
    const double den =
        static_cast<double>(lx) * static_cast<double>(dy) - static_cast<double>(ly) * static_cast<double>(dx);
    // Parallel lines that do not coincide get this far and would divide by zero below.
    if (den == 0.0) {
        return false;
    }
    const double t = r / den;
    // The crossing of an exactly horizontal or vertical segment lies on its line. The rounding of the sum
    // moves it off by a hair, which the conversion to float undoes except near 0: without this a vertex
    // would pass through a floor at y = 0.
    const float crossX =
        lx == 0.0f ? q1.X : static_cast<float>(static_cast<double>(p1.X) + static_cast<double>(dx) * t);
    const float crossY =
        ly == 0.0f ? q1.Y : static_cast<float>(static_cast<double>(p1.Y) + static_cast<double>(dy) * t);
    // Only the range of q is tested; t may be negative or above 1. MapPointBetweenTriangles needs
    // this, because it passes an interior point as p2 and the crossing lies beyond it.
    if (!WithinRange(crossX, q1.X, q2.X) || !WithinRange(crossY, q1.Y, q2.Y)) {
        return false;
    }
    // Written only after every test has passed, so a miss leaves the caller's values alone.
    x = crossX;
    y = crossY;
    return true;
}

// The edge function dy * x - dx * y - anchor.X * dy + anchor.Y * dx, evaluated left to right; its sign
// tells the side of the edge's line.
double EdgeValue(double dy, double dx, const TMyPoint& anchor, double x, double y) {
    // The value is 0 on the line itself. The grouping is part of the result: another order of the
    // additions can round differently and flip the sign of a point close to the line.
    return ((dy * x - dx * y) - static_cast<double>(anchor.X) * dy) + static_cast<double>(anchor.Y) * dx;
}

// Directions of the edges a-c, a-b and c-b.
struct TTriangleEdges {
    // Each pair is the second point minus the first: AcDy is c.Y - a.Y and CbDy is b.Y - c.Y.
    // InsideEdges expects exactly these directions; turning one round flips the sign it tests.
    double AcDy, AcDx, AbDy, AbDx, CbDy, CbDx;
};

// Widens before subtracting, so the difference is not rounded to a Single. The forms of the
// triangle test that take a TMyPoint use this one.
TTriangleEdges EdgesInDoubles(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c) {
    const auto diff = [](float to, float from) { return static_cast<double>(to) - static_cast<double>(from); };
    return {diff(c.Y, a.Y), diff(c.X, a.X), diff(b.Y, a.Y), diff(b.X, a.X), diff(b.Y, c.Y), diff(b.X, c.X)};
}

TTriangleEdges EdgesInSingles(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c) {
    const auto diff = [](float to, float from) { return static_cast<double>(to - from); };
    return {diff(c.Y, a.Y), diff(c.X, a.X), diff(b.Y, a.Y), diff(b.X, a.X), diff(b.Y, c.Y), diff(b.X, c.X)};
}

// The winding of the triangle (the side of b from a-c) decides which signs mean inside.
bool InsideEdges(const TTriangleEdges& edges, const TMyPoint& a, const TMyPoint& b, double x, double y,
                 bool inclusive) {
    // With a (0, 0), b (4, 0) and c (0, 4), acB is 16. The point (1, 1) gives ac = 4, ab = -4 and
    // cb = 8, which is inside; (3, 3) gives ac = 12, ab = -12 and cb = -8, which fails on the edge
    // c-b.
    const double acB = EdgeValue(edges.AcDy, edges.AcDx, a, static_cast<double>(b.X), static_cast<double>(b.Y));
    const double ac = EdgeValue(edges.AcDy, edges.AcDx, a, x, y);
    const double ab = EdgeValue(edges.AbDy, edges.AbDx, a, x, y);
    const double cb = EdgeValue(edges.CbDy, edges.CbDx, b, x, y);
    // The opposite winding mirrors all three signs. A flat triangle, with acB equal to 0, takes
    // the second set.
    if (acB > 0.0) {
        return inclusive ? ac >= 0.0 && ab <= 0.0 && cb >= 0.0 : ac > 0.0 && ab < 0.0 && cb > 0.0;
    }
    return inclusive ? ac <= 0.0 && ab >= 0.0 && cb <= 0.0 : ac < 0.0 && ab > 0.0 && cb < 0.0;
}

} // namespace

void NormalizeXY(float& x, float& y) {
    const float length = LengthOf(x, y);
    // Without this exit the reciprocal below would divide by zero.
    if (length == 0.0f) {
        x = 0.0f;
        y = 1.0f;
        return;
    }
    // The reciprocal is rounded to a Single once and then multiplied in; dividing each coordinate
    // by the length would round differently. (3, 4) has length 5 and becomes about (0.6, 0.8).
    const float k = 1.0f / length;
    x = x * k;
    y = y * k;
}

void NormalizePoint(TMyPoint& point) {
    NormalizeXY(point.X, point.Y);
}

void SetVectorLength(TMyPoint& point, float length) {
    const float current = LengthOf(point.X, point.Y);
    // A zero vector has no direction to scale, so it becomes (0, 1) whatever length was asked for.
    if (current == 0.0f) {
        point = {0.0f, 1.0f};
        return;
    }
    // One factor for both coordinates keeps the direction: (3, 4) set to length 10 gets k = 2 and
    // becomes (6, 8). A negative length turns the vector round.
    const float k = length / current;
    point.X = point.X * k;
    point.Y = point.Y * k;
}

// The length is measured before NormalizeXY overwrites the point. A zero vector returns 0 although
// the point becomes (0, 1), so the caller can still tell the two cases apart.
float NormalizeGetLength(TMyPoint& point) {
    const float length = LengthOf(point.X, point.Y);
    NormalizeXY(point.X, point.Y);
    return length;
}

// Both differences are computed before the assignment, so result may be the same object as a or b.
void SubPoints(const TMyPoint& a, const TMyPoint& b, TMyPoint& result) {
    result = {a.X - b.X, a.Y - b.Y};
}

void MakeIntPair(int32_t x, int32_t y, TIntPair& pair) {
    pair = {x, y};
}

// Subtracts in double, so the result can differ in the last bits from the length of a SubPoints
// result, which was rounded to Singles first.
float Distance(const TMyPoint& a, const TMyPoint& b) {
    const double dx = static_cast<double>(a.X) - static_cast<double>(b.X);
    const double dy = static_cast<double>(a.Y) - static_cast<double>(b.Y);
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// The sine and cosine are rounded to Singles before use, so this equals a call of RotateXYCS with
// stored values. Note the argument order there: cosine first.
void RotateXY(float& x, float& y, float angle) {
    const float s = static_cast<float>(DetSin(static_cast<double>(angle)));
    const float c = static_cast<float>(DetCos(static_cast<double>(angle)));
    RotateXYCS(x, y, c, s);
}

void RotateXYCS(float& x, float& y, float c, float s) {
    // Both inputs are copied first, because the formula for y still needs the old x after x has
    // been overwritten. With c = 0 and s = 1 the vector (1, 0) becomes (0, -1), which points up on
    // a Y axis that grows downwards.
    const double wideX = static_cast<double>(x);
    const double wideY = static_cast<double>(y);
    const double wideC = static_cast<double>(c);
    const double wideS = static_cast<double>(s);
    x = static_cast<float>(wideX * wideC + wideY * wideS);
    y = static_cast<float>(-wideX * wideS + wideC * wideY);
}

void InterpolateVectors(const TMyPoint& a, const TMyPoint& b, TMyPoint& result, float t) {
    const double wideT = static_cast<double>(t);
    float x =
        static_cast<float>(static_cast<double>(a.X) + (static_cast<double>(b.X) - static_cast<double>(a.X)) * wideT);
    float y =
        static_cast<float>(static_cast<double>(a.Y) + (static_cast<double>(b.Y) - static_cast<double>(a.Y)) * wideT);
    // The straight blend supplies only the direction. Opposite vectors of equal length cancel out
    // at t = 0.5, and NormalizeXY then supplies (0, 1).
    NormalizeXY(x, y);
    const float lengthA = LengthOf(a.X, a.Y);
    const float lengthB = LengthOf(b.X, b.Y);
    // For a (2, 0), b (0, 4) and t = 0.5 the length is 3 and the result about (1.34, 2.68); the
    // straight blend (1, 2) would be only about 2.24 long.
    const double length =
        static_cast<double>(lengthA) + wideT * (static_cast<double>(lengthB) - static_cast<double>(lengthA));
    result = {static_cast<float>(static_cast<double>(x) * length), static_cast<float>(static_cast<double>(y) * length)};
}

bool PointInRect(const TMyPoint& point, const TMyRect& rect) {
    return PointInRectXY(point.X, point.Y, rect);
}

// A rect whose sides are in the wrong order contains no point; NormalizeRectF puts them in order.
bool PointInRectXY(float x, float y, const TMyRect& rect) {
    return rect.Left <= x && x <= rect.Right && rect.Top <= y && y <= rect.Bottom;
}

bool PointInRectYX(const TMyRect& rect, float x, float y) {
    return PointInRectXY(x, y, rect);
}

bool PointFarFromRect(const TMyPoint& point, const TMyRect& rect, float d) {
    // With a negative d this keeps a point inside the rect from counting as far; for d of 0 or
    // more the tests below would refuse it anyway.
    if (PointInRect(point, rect)) {
        return false;
    }
    const double x = static_cast<double>(point.X);
    const double y = static_cast<double>(point.Y);
    const double distance = static_cast<double>(d);
    // Each side is tested by itself, not the straight distance: a point 3 to the right of and 3
    // below a corner is not far for d = 4, although it is about 4.24 away.
    return static_cast<double>(rect.Left) - x > distance || static_cast<double>(rect.Top) - y > distance ||
           x - static_cast<double>(rect.Right) > distance || y - static_cast<double>(rect.Bottom) > distance;
}

bool RectsOverlap(const TMyRect& a, const TMyRect& b) {
    return !(a.Left > b.Right || a.Right < b.Left || a.Top > b.Bottom || a.Bottom < b.Top);
}

// A negative d shrinks the rect and can carry its sides past each other: Left 0 and Right 4 with d
// = -3 become 3 and 1.
void InflateRectF(TMyRect& rect, float d) {
    rect.Left -= d;
    rect.Top -= d;
    rect.Right += d;
    rect.Bottom += d;
}

void NormalizeRectF(TMyRect& rect) {
    if (rect.Left > rect.Right) {
        std::swap(rect.Left, rect.Right);
    }
    if (rect.Top > rect.Bottom) {
        std::swap(rect.Top, rect.Bottom);
    }
}

void OffsetRectF(TMyRect& rect, float dx, float dy) {
    rect.Left += dx;
    rect.Right += dx;
    rect.Top += dy;
    rect.Bottom += dy;
}

bool PointInTriangle(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c, const TMyPoint& point) {
    return InsideEdges(EdgesInDoubles(a, b, c), a, b, static_cast<double>(point.X), static_cast<double>(point.Y),
                       false);
}

bool PointInTriangle(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c, float x, float y) {
    return InsideEdges(EdgesInSingles(a, b, c), a, b, static_cast<double>(x), static_cast<double>(y), false);
}

bool PointInTriangleInclusive(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c, const TMyPoint& point) {
    return InsideEdges(EdgesInDoubles(a, b, c), a, b, static_cast<double>(point.X), static_cast<double>(point.Y), true);
}

bool IsPositiveTurn(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c) {
    // Coinciding points make no turn, and this answer does not depend on the two products below
    // cancelling out exactly.
    if (SamePoint(c, a) || SamePoint(c, b)) {
        return false;
    }
    // With a (0, 0) and b (4, 0), the point c (0, -4) gives 0 * 0 - (-4) * 4 = 16, a positive
    // turn. Three points on one line give 0 and so false.
    const double cross =
        (static_cast<double>(c.X) - static_cast<double>(a.X)) * (static_cast<double>(b.Y) - static_cast<double>(a.Y)) -
        (static_cast<double>(c.Y) - static_cast<double>(a.Y)) * (static_cast<double>(b.X) - static_cast<double>(a.X));
    return cross > 0.0;
}

bool PointOnSegment(const TMyPoint& p, const TMyPoint& q, const TMyPoint& x) {
    if (SamePoint(x, p) || SamePoint(x, q)) {
        return false;
    }
    // This also forces dy to 0 on a horizontal segment and dx to 0 on a vertical one, which the
    // choice of ratio below builds on.
    if (!WithinRange(x.X, p.X, q.X) || !WithinRange(x.Y, p.Y, q.Y)) {
        return false;
    }
    const double dx = static_cast<double>(x.X) - static_cast<double>(p.X);
    const double dy = static_cast<double>(x.Y) - static_cast<double>(p.Y);
    const double ex = static_cast<double>(q.X) - static_cast<double>(p.X);
    const double ey = static_cast<double>(q.Y) - static_cast<double>(p.Y);
    // The ratios are compared exactly: on (0, 0)-(4, 2) the point (2, 1) matches with 2 == 2,
    // while one displaced by a rounding step fails. A vertical segment is handled here too, as 0
    // == 0.
    if (dy != 0.0 && ey != 0.0) {
        return ex / ey == dx / dy;
    }
    // Horizontal segments come here and compare 0 with 0. A point level with p on a sloping
    // segment comes here too and fails, since the slope is not 0.
    if (dx != 0.0 && ex != 0.0) {
        return ey / ex == dy / dx;
    }
    return false;
}

// Three stages, each for a case the others can miss: a triangle vertex within the rect, the rect
// wholly within the triangle, and edges that cross while neither shape holds a corner of the
// other.
bool TriangleIntersectsRect(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c, const TMyRect& rect) {
    if (PointInRect(a, rect) || PointInRect(b, rect) || PointInRect(c, rect)) {
        return true;
    }
    const float left = rect.Left;
    const float top = rect.Top;
    const float right = rect.Right;
    const float bottom = rect.Bottom;
    if (PointInTriangle(a, b, c, left, top) || PointInTriangle(a, b, c, right, top) ||
        PointInTriangle(a, b, c, right, bottom) || PointInTriangle(a, b, c, left, bottom)) {
        return true;
    }
    const TMyPoint* const edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    // The triangle's edge is the first segment in each call. The order matters, because
    // SegmentsIntersectXY refuses a first segment that starts on the line of the second.
    for (const auto& edge : edges) {
        const TMyPoint& p = *edge[0];
        const TMyPoint& q = *edge[1];
        if (SegmentsIntersectXY(p.X, p.Y, q.X, q.Y, left, top, right, top) ||
            SegmentsIntersectXY(p.X, p.Y, q.X, q.Y, right, top, right, bottom) ||
            SegmentsIntersectXY(p.X, p.Y, q.X, q.Y, right, bottom, left, bottom) ||
            SegmentsIntersectXY(p.X, p.Y, q.X, q.Y, left, bottom, left, top)) {
            return true;
        }
    }
    return false;
}

bool SegmentIntersection(const TMyPoint& p1, const TMyPoint& p2, const TMyPoint& q1, const TMyPoint& q2, float& x,
                         float& y) {
    // Turns away pairs that lie apart with comparisons alone, before any product or division.
    if (BoxesApart(p1.X, p1.Y, p2.X, p2.Y, q1.X, q1.Y, q2.X, q2.Y)) {
        return false;
    }
    return SegmentIntersectionPoint(p1, p2, q1, q2, x, y);
}

bool SegmentIntersectionPoint(const TMyPoint& p1, const TMyPoint& p2, const TMyPoint& q1, const TMyPoint& q2, float& x,
                              float& y) {
    // Locals are needed because LineCrossesSegment can succeed and the check along p still fail; x
    // and y must then stay as they were.
    float crossX;
    float crossY;
    if (!LineCrossesSegment(p1, p2, q1, q2, crossX, crossY)) {
        return false;
    }
    // Takes the place of a test that t lies in 0 .. 1, on the rounded coordinates. For p (0,
    // 0)-(1, 1) and q (0, 4)-(4, 0) the crossing (2, 2) lies on q but beyond p2.
    if (!WithinRange(crossX, p1.X, p2.X) || !WithinRange(crossY, p1.Y, p2.Y)) {
        return false;
    }
    x = crossX;
    y = crossY;
    return true;
}

bool SegmentsIntersect(const TMyPoint& p1, const TMyPoint& p2, const TMyPoint& q1, const TMyPoint& q2) {
    float x;
    float y;
    return SegmentIntersection(p1, p2, q1, q2, x, y);
}

bool SegmentsIntersectXY(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
    if (BoxesApart(x1, y1, x2, y2, x3, y3, x4, y4)) {
        return false;
    }
    // Unlike LineCrossesSegment, the directions stay in double here.
    const double lx = static_cast<double>(x4) - static_cast<double>(x3);
    const double ly = static_cast<double>(y4) - static_cast<double>(y3);
    const double r = (static_cast<double>(y3) - static_cast<double>(y1)) * lx -
                     (static_cast<double>(x3) - static_cast<double>(x1)) * ly;
    if (r == 0.0) {
        return false;
    }
    const double dx = static_cast<double>(x2) - static_cast<double>(x1);
    const double dy = static_cast<double>(y2) - static_cast<double>(y1);
    const double den = dy * lx - dx * ly;
    if (den == 0.0) {
        return false;
    }
    const double t = r / den;
    // As in LineCrossesSegment: a crossing of an axis-aligned segment stays on its line.
    const float crossX = lx == 0.0 ? x3 : static_cast<float>(static_cast<double>(x1) + dx * t);
    const float crossY = ly == 0.0 ? y3 : static_cast<float>(static_cast<double>(y1) + dy * t);
    return WithinRange(crossX, x1, x2) && WithinRange(crossX, x3, x4) && WithinRange(crossY, y1, y2) &&
           WithinRange(crossY, y3, y4);
}

void MapPointOnSegment(const TMyPoint& p, const TMyPoint& q, const TMyPoint& x, const TMyPoint& mappedP,
                       const TMyPoint& mappedQ, TMyPoint& result) {
    const float length = Distance(p, q);
    // With p and q in one place there is no ratio to take, and the division below would be by
    // zero.
    if (length == 0.0f) {
        return;
    }
    // The ratio is rounded to a Single before it is widened. It has no sign, so x must lie on the
    // q side of p. With p (0, 0), q (4, 0) and x (1, 0), k is 0.25, and the image of (0, 0)-(0, 8)
    // gives (0, 2).
    const double k = static_cast<double>(Distance(p, x) / length);
    const float mappedX = static_cast<float>(static_cast<double>(mappedP.X) +
                                             (static_cast<double>(mappedQ.X) - static_cast<double>(mappedP.X)) * k);
    const float mappedY = static_cast<float>(static_cast<double>(mappedP.Y) +
                                             (static_cast<double>(mappedQ.Y) - static_cast<double>(mappedP.Y)) * k);
    result = {mappedX, mappedY};
}

bool MapPointBetweenTriangles(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c, const TMyPoint& mappedA,
                              const TMyPoint& mappedB, const TMyPoint& mappedC, const TMyPoint& point,
                              TMyPoint& result) {
    // Vertices map exactly, with no rounding. They must come first, since PointOnSegment excludes
    // end points and no line can be drawn from a vertex to itself.
    if (SamePoint(point, a)) {
        result = mappedA;
        return true;
    }
    if (SamePoint(point, b)) {
        result = mappedB;
        return true;
    }
    if (SamePoint(point, c)) {
        result = mappedC;
        return true;
    }
    // A point on an edge is mapped from the ends of that edge alone; the third vertex has no
    // influence on it.
    if (PointOnSegment(a, b, point)) {
        MapPointOnSegment(a, b, point, mappedA, mappedB, result);
        return true;
    }
    if (PointOnSegment(b, c, point)) {
        MapPointOnSegment(b, c, point, mappedB, mappedC, result);
        return true;
    }
    if (PointOnSegment(c, a, point)) {
        MapPointOnSegment(c, a, point, mappedC, mappedA, result);
        return true;
    }
    // Inclusive, because PointOnSegment compares exactly and can miss a point that the edge
    // function puts at 0.
    if (!PointInTriangleInclusive(a, b, c, point)) {
        return false;
    }

    // A vertex, the opposite edge, and their images; vertical and horizontal lines through the vertex
    // take the same crossing as any other line.
    struct TCorner {
        const TMyPoint& Vertex;
        const TMyPoint& EdgeStart;
        const TMyPoint& EdgeEnd;
        const TMyPoint& MappedVertex;
        const TMyPoint& MappedEdgeStart;
        const TMyPoint& MappedEdgeEnd;
    };
    const TCorner corners[3] = {
        {a, b, c, mappedA, mappedB, mappedC},
        {b, c, a, mappedB, mappedC, mappedA},
        {c, a, b, mappedC, mappedA, mappedB},
    };
    // One crossing is enough. The next vertex is tried when rounding puts the crossing just
    // outside the opposite edge, or when the vertex lies on that edge's line.
    for (const TCorner& corner : corners) {
        TMyPoint crossing;
        if (!LineCrossesSegment(corner.Vertex, point, corner.EdgeStart, corner.EdgeEnd, crossing.X, crossing.Y)) {
            continue;
        }
        // A defined starting value, since MapPointOnSegment leaves its result untouched for an
        // edge of zero length.
        TMyPoint mappedCrossing = corner.MappedEdgeStart;
        MapPointOnSegment(corner.EdgeStart, corner.EdgeEnd, crossing, corner.MappedEdgeStart, corner.MappedEdgeEnd,
                          mappedCrossing);
        // In the triangle (0, 0), (4, 0), (0, 4) the point (1, 1) has its crossing at (2, 2), with
        // both ratios 0.5. Mapped to (0, 0), (8, 0), (0, 4), the crossing becomes (4, 2) and the
        // point (2, 1).
        MapPointOnSegment(corner.Vertex, crossing, point, corner.MappedVertex, mappedCrossing, result);
        return true;
    }
    return false;
}

// Starts slowly and speeds up: t = 0.5 gives about 0.29.
float EaseIn(float t) {
    return static_cast<float>(1.0 - DetCos(static_cast<double>(t) * HalfPi));
}

float EaseInStrong(float t) {
    return static_cast<float>(1.0 - DetCos(static_cast<double>(EaseIn(t)) * HalfPi));
}

// Drops fastest at the start: t = 0.25 gives about 0.62 and t = 0.5 about 0.29.
float EaseFall(float t) {
    return static_cast<float>(1.0 - DetSin(static_cast<double>(t) * HalfPi));
}

bool IsBetween(float x, float from, float to) {
    if (from < to) {
        return from < x && x < to;
    }
    // From 350 to 10, both 355 and 5 are between and 180 is not. When from equals to, every
    // ordinary number passes.
    return x >= from || x <= to;
}

} // namespace wx
