#pragma once
// Cubic Bezier segments. Every shaped level object is bounded by a closed ring of four segments; the inner
// control points are kept as handles relative to the segment's end points, so moving an end point drags its
// handle along.

#include "core/mass_file_stream.h"
#include "core/my_geometry.h"

#include <cstdint>
#include <span>

namespace wx {

// Bytes of one spline record in data files.
constexpr int32_t SplineRecordSize = 78;

class TSpline {
public:
    // All points zero, widths 0, segment count 10.
    TSpline() = default;
    // Widths 10 and 10, segment count 10.
    TSpline(float p0x, float p0y, float h0x, float h0y, float p1x, float p1y, float h1x, float h1y);

    // Replaces the four points; nothing else changes.
    void SetPoints(const TMyPoint& p0, const TMyPoint& h0, const TMyPoint& h1, const TMyPoint& p1);
    // The curve point at t (not clamped): P0 at 0, P1 at 1; control points P0, P0 + H0, P1 + H1, P1.
    TMyPoint Evaluate(float t) const;
    // Points, segment count and flags; the widths stay.
    void Assign(const TSpline& source);
    // One 78-byte record; the links are not stored.
    void LoadFromStream(TMassFileStream& stream);

    TMyPoint P0{};
    TMyPoint P1{};
    TMyPoint H0{};
    TMyPoint H1{};
    // Stored, copied and loaded; the game does not interpret them.
    float Width1 = 0.0f;
    float Width2 = 0.0f;
    // Straight lines the segment is drawn with.
    int32_t SegmentCount = 10;
    // Ring links, not owned.
    TSpline* Previous = nullptr;
    TSpline* Next = nullptr;
    // Stored, copied and loaded; the game does not interpret them.
    uint8_t Flag1 = 0;
    uint8_t Flag2 = 0;
};

// The same as TSpline::SetPoints with the eight values given singly.
void InitSplineRecord(TSpline& spline, float p0x, float p0y, float h0x, float h0y, float p1x, float p1y, float h1x,
                      float h1y);
// Links the splines into a ring in array order; false when empty or an entry is missing.
bool LinkSplineRing(std::span<TSpline* const> splines);
// For every source entry: creates the target when it is missing (default constructed; the caller owns and
// deletes it) and copies points, widths, segment count and flags (not the links). False when there are no
// sources, a source entry is missing or the targets are fewer.
bool CopySplines(std::span<TSpline* const> source, std::span<TSpline*> target);
// Moves the end points; handles are relative and stay.
bool TranslateSplines(std::span<TSpline* const> splines, float dx, float dy);
// Turns end points about (cx, cy) and handles about the origin by angle (radians): x' = c x + s y,
// y' = -s x + c y relative to the centre.
bool RotateSplines(std::span<TSpline* const> splines, float angle, float cx, float cy);

} // namespace wx
