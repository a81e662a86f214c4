#pragma once
// A collision edge as the level builds it, for tests and benchmarks that make their worlds by hand: bounds,
// normal (dy, -dx) normalised, tangent, reciprocals, and the slide and stick surface values.

#include "world/collision_edge.h"

#include <algorithm>
#include <cmath>

namespace wx::test {

inline TCollisionEdge MakeEdge(TMyPoint p1, TMyPoint p2, float slide = 0.0f, float stick = 0.0f) {
    TCollisionEdge edge;
    edge.P1 = p1;
    edge.P2 = p2;
    edge.MinX = std::min(p1.X, p2.X);
    edge.MaxX = std::max(p1.X, p2.X);
    edge.MinY = std::min(p1.Y, p2.Y);
    edge.MaxY = std::max(p1.Y, p2.Y);
    const float dx = p2.X - p1.X;
    const float dy = p2.Y - p1.Y;
    const float length = std::sqrt(dx * dx + dy * dy);
    edge.Normal = {dy / length, -dx / length};
    edge.Tangent = {edge.Normal.Y, -edge.Normal.X};
    edge.InvDX = dx != 0.0f ? 1.0f / dx : 0.0f;
    edge.InvDY = dy != 0.0f ? 1.0f / dy : 0.0f;
    edge.SurfaceA1 = slide;
    edge.SurfaceA2 = slide;
    edge.HasSurfaceA = slide != 0.0f;
    edge.SurfaceB1 = stick;
    edge.SurfaceB2 = stick;
    edge.HasSurfaceB = stick != 0.0f;
    return edge;
}

} // namespace wx::test
