#pragma once
// Plane geometry of the 2D world on Singles.
//
// The world's Y axis grows downwards and the formulas are written for that plane as they are. Every
// expression is evaluated in double and rounded to a Single where its result is stored in a Single
// (a vector length, a coordinate, a cosine); products that decide a side or a crossing stay in double.
// These roundings are part of the results the lockstep simulation depends on, so each intermediate
// keeps the type stated beside it.

#include "core/det_math.h"

#include <cstdint>

namespace wx {

struct TMyPoint {
    float X, Y;
};

// Left <= Right and Top <= Bottom unless a routine says otherwise.
struct TMyRect {
    float Left, Top, Right, Bottom;
};

struct TIntPair {
    int32_t X, Y;
};

// Vectors. A zero vector normalises to (0, 1).
void NormalizeXY(float& x, float& y);
void NormalizePoint(TMyPoint& point);
void SetVectorLength(TMyPoint& point, float length);
float NormalizeGetLength(TMyPoint& point);
void SubPoints(const TMyPoint& a, const TMyPoint& b, TMyPoint& result);
void MakeIntPair(int32_t x, int32_t y, TIntPair& pair);
float Distance(const TMyPoint& a, const TMyPoint& b);
// Angle in radians.
void RotateXY(float& x, float& y, float angle);
void RotateXYCS(float& x, float& y, float c, float s);
// Interpolates the direction and the length of a and b separately.
void InterpolateVectors(const TMyPoint& a, const TMyPoint& b, TMyPoint& result, float t);

// Rectangles; edges are inclusive.
bool PointInRect(const TMyPoint& point, const TMyRect& rect);
bool PointInRectXY(float x, float y, const TMyRect& rect);
bool PointInRectYX(const TMyRect& rect, float x, float y);
// True when the point lies more than d outside the rect on some side.
bool PointFarFromRect(const TMyPoint& point, const TMyRect& rect, float d);
bool RectsOverlap(const TMyRect& a, const TMyRect& b);
void InflateRectF(TMyRect& rect, float d);
void NormalizeRectF(TMyRect& rect);
void OffsetRectF(TMyRect& rect, float dx, float dy);

// Triangles and turns. PointInTriangle is strict; the Inclusive form accepts the edges too.
bool PointInTriangle(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c, const TMyPoint& point);
bool PointInTriangle(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c, float x, float y);
bool PointInTriangleInclusive(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c, const TMyPoint& point);
bool IsPositiveTurn(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c);
// x lies on the segment p-q, its end points excluded.
bool PointOnSegment(const TMyPoint& p, const TMyPoint& q, const TMyPoint& x);
bool TriangleIntersectsRect(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c, const TMyRect& rect);

// Segments. A first segment that starts on the line of the second does not meet it, and parallel
// (also collinear) segments never meet. The point is written only when the segments meet.
bool SegmentIntersection(const TMyPoint& p1, const TMyPoint& p2, const TMyPoint& q1, const TMyPoint& q2, float& x,
                         float& y);
// The same without the bounding-box pre-test.
bool SegmentIntersectionPoint(const TMyPoint& p1, const TMyPoint& p2, const TMyPoint& q1, const TMyPoint& q2, float& x,
                              float& y);
bool SegmentsIntersect(const TMyPoint& p1, const TMyPoint& p2, const TMyPoint& q1, const TMyPoint& q2);
bool SegmentsIntersectXY(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);

// Mapping between triangles (mesh deformation along splines). The result is left unchanged when
// p and q coincide, and when MapPointBetweenTriangles returns false.
void MapPointOnSegment(const TMyPoint& p, const TMyPoint& q, const TMyPoint& x, const TMyPoint& mappedP,
                       const TMyPoint& mappedQ, TMyPoint& result);
bool MapPointBetweenTriangles(const TMyPoint& a, const TMyPoint& b, const TMyPoint& c, const TMyPoint& mappedA,
                              const TMyPoint& mappedB, const TMyPoint& mappedC, const TMyPoint& point,
                              TMyPoint& result);

// Easing curves over t in 0 .. 1.
float EaseIn(float t);
float EaseInStrong(float t);
// Falls from 1 to 0.
float EaseFall(float t);
// Exclusive when from < to; otherwise the range wraps around (as for angles) and is inclusive.
bool IsBetween(float x, float from, float to);

} // namespace wx
