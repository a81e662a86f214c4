#pragma once
// The level's collision edges and the world queries the character physics asks every tick.
//
// The outlines of the solid objects of the main layer are cut into one flat array of TCollisionEdge
// records; the edges of one outline are linked into a closed ring through Prev and Next, and each record
// carries its bounds, reciprocals, normal and surface values so that the per-vertex test computes nothing.
// The collision grid (TFragments) indexes the edges, the waters and the winds; the queries below go
// through it and, for the characters, through the small TCollisionBody interface (world/collision_edge.h), which the
// characters implement.
//
// The level owns the edge array and the grid. The grid and every Prev/Next point into the array, so the
// array is filled once per build with its capacity reserved up front and never grows afterwards.

#include "core/my_geometry.h"
#include "world/collision_edge.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace wx {

class TFragments;
class TLevel;
class TSplineObj;
class TWaterShape;
class TWindShape;

// Only the solid objects of the main plane make collision edges: the layers whose depth factor is exactly
// this. Without a depth lookup the main plane is layer CollisionLayer.
constexpr float MainLayerDepth = 1.0f;
constexpr int32_t CollisionLayer = 0;
// The depth factor of a layer index.
using TLayerDepth = std::function<float(int32_t layer)>;

// Rebuilds edges and grid from the objects (in list order) and hands the winds and waters to the new grid.
// An object makes edges when it is solid, lies on a layer of depth MainLayerDepth and has a first mesh with
// a non-empty edge ring. The points come from the mesh's working outline in texture mode and from its deformed
// vertices (the shape that is drawn; the source vertices while it has none) in object mode. A ring walk
// stops at a link outside the ring, and an entry whose point lies outside the point list makes no edge;
// the edges made still form a closed ring. Every character forgets its edge first, the old grid goes
// before the old edges, and the main loop is told not to catch up the time spent (ForceOneStep).
// level is only handed to the new grid.
void BuildCollisionEdges(std::span<TSplineObj* const> objects, std::span<TCollisionBody* const> characters,
                         std::span<TWindShape* const> winds, std::span<TWaterShape* const> waters, TLevel* level,
                         std::vector<TCollisionEdge>& edges, std::unique_ptr<TFragments>& grid,
                         const TLayerDepth& layerDepth = {});

// The nearest hit of the segment start to end against the edges that characters do not pass through and
// against every other character of the moving character's group that is not non-colliding (roster order).
// A character's crossing replaces the hit so far unless that one is at least as near to the start in X and
// at least as near in Y; a character hit clears hitEdge. hitX, hitY and hitEdge are written only on a hit;
// hitCharacter is always written (nullptr unless a character was hit). Without a grid only the characters
// are tested, without a moving character only the edges.
bool RayCast(const TFragments* grid, std::span<TCollisionBody* const> characters, float& hitX, float& hitY,
             float startX, float startY, float endX, float endY, TCollisionEdge*& hitEdge, const TCollisionBody* moving,
             TCollisionBody*& hitCharacter);

// The first other character of the moving character's group, in roster order, whose outline the moving
// edge crosses (TCollisionBody::EdgeHitsBody with the arguments unchanged); hitCharacter is nullptr when
// there is none.
bool RayHitsCharacter(std::span<TCollisionBody* const> characters, const TMyPoint& firstVertex,
                      const TMyPoint& newPosition, const TCollisionBody* moving, TCollisionBody*& hitCharacter,
                      uint8_t flag, const TMyPoint& secondVertex);

// The water whose surface triangles contain the point, through the grid; water is nullptr when there is
// none (or no grid).
bool FindWaterAt(const TFragments* grid, TWaterShape*& water, float x, float y);

} // namespace wx
