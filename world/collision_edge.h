#pragma once
// One collision edge of the level.
//
// The level cuts the outlines of the solid objects of its main layer into these records, keeps them in
// one flat array and hands them to the collision grid (TFragments), which stores plain pointers into that
// array; the level rebuilds the grid whenever it rebuilds the array. The records carry everything the
// per-vertex collision test needs (bounds, reciprocals, normal, neighbours), so the physics computes
// nothing per test.

#include "core/my_geometry.h"

#include <cstdint>

namespace wx {

class TSplineObj;

struct TCollisionEdge {
    // Start and end point.
    TMyPoint P1{}, P2{};
    // Bounds of the segment.
    float MaxX = 0.0f, MinX = 0.0f, MaxY = 0.0f, MinY = 0.0f;
    // Unit normal (P2.Y - P1.Y, -(P2.X - P1.X)) normalised; a zero-length edge gets (0, 1).
    TMyPoint Normal{0.0f, 1.0f};
    // The normal turned by 90 degrees: (Normal.Y, -Normal.X).
    TMyPoint Tangent{1.0f, 0.0f};
    // Direction of the normal in radians.
    float Angle = 0.0f;
    // The neighbouring edges on the same closed outline.
    TCollisionEdge* Prev = nullptr;
    TCollisionEdge* Next = nullptr;
    // 1 / (P2.X - P1.X) and 1 / (P2.Y - P1.Y); 0 where the difference is 0.
    float InvDX = 0.0f, InvDY = 0.0f;
    TSplineObj* Owner = nullptr;
    // Slide values at the start and at the end: how far a touching vertex slides along the surface.
    float SurfaceA1 = 0.0f, SurfaceA2 = 0.0f;
    // Stick values at the start and at the end: how strongly a touching vertex sticks to the surface.
    float SurfaceB1 = 0.0f, SurfaceB2 = 0.0f;
    // One of the slide (stick) values is not 0.
    bool HasSurfaceA = false, HasSurfaceB = false;
    // Point flags of the outline points at the start and the end, with the two values stored beside each
    // flag.
    bool StartFlag = false, EndFlag = false;
    TMyPoint StartExtra{}, EndExtra{};
    // Copied from the owner: characters pass through the edge (OwnerFlag1), particles pass through it
    // (OwnerFlag2).
    bool OwnerFlag1 = false, OwnerFlag2 = false;
};

// What the edge build and the world queries need of a character; the character implements it.
class TCollisionBody {
public:
    // Bodies collide only with bodies of the same group.
    virtual int32_t CollisionGroup() const = 0;
    // The body is left out of the sweeps of other bodies' vertices (RayCast), though RayHitsCharacter still
    // tests it.
    virtual bool IsNonColliding() const = 0;
    // The nearest crossing of the moving point's path with the body outline; may push the body.
    virtual bool RayHitsBody(const TMyPoint& start, const TMyPoint& end, TMyPoint& hit) = 0;
    // Whether the moving edge (from the first vertex to the new position, beside the second vertex) crosses
    // the body outline.
    virtual bool EdgeHitsBody(const TMyPoint& firstVertex, const TMyPoint& newPosition, const TMyPoint& secondVertex,
                              uint8_t flag) = 0;
    // Every vertex forgets its current edge (edge reference nil, edge state 0): the edges are about to go.
    virtual void ForgetEdges() = 0;

protected:
    ~TCollisionBody() = default;
};

} // namespace wx
