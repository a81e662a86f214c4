#include "level/collision_edges.h"

#include "core/det_math.h"
#include "core/main_form.h"
#include "media/mesh.h"
#include "world/fragments.h"
#include "world/spline_obj.h"

#include <cmath>
#include <cstddef>

namespace wx {
namespace {

// The first mesh of an object that makes edges, nullptr when the object makes none. The main plane is the
// layer drawn without parallax: a level may number its layers so that the main one is not layer 0.
TMesh* EdgeMesh(const TSplineObj* object, const TLayerDepth& layerDepth) {
    if (object == nullptr || !object->Solid || object->Meshes == nullptr) {
        return nullptr;
    }
    const float depth = layerDepth ? layerDepth(object->Layer) : (object->Layer == CollisionLayer ? 1.0f : 0.0f);
    if (depth != MainLayerDepth) {
        return nullptr;
    }
    return object->Meshes->Item(0);
}

// The points the edge ring indexes: the working outline of a texture-mode object, the drawn vertices of an
// object-mode one.
const std::vector<TMyPoint>& EdgePoints(const TSplineObj& object, const TMesh& mesh) {
    if (object.TextureMode) {
        return mesh.Outline;
    }
    return mesh.DeformedVertices.empty() ? mesh.SourceVertices : mesh.DeformedVertices;
}

// Walks the ring of one object from entry 0 and appends its edges (without their links).
void AppendObjectEdges(TSplineObj& object, const TMesh& mesh, std::vector<TCollisionEdge>& edges) {
    const std::vector<TMeshEdge>& ring = mesh.EdgeRing;
    const std::vector<TMyPoint>& points = EdgePoints(object, mesh);
    const size_t count = ring.size();
    const auto pointAt = [&points](int32_t index, TMyPoint& point) {
        if (index < 0 || static_cast<size_t>(index) >= points.size()) {
            return false;
        }
        point = points[static_cast<size_t>(index)];
        return true;
    };
    // The point flags follow the walk: step j of the walk is outline point j (the working outline of an
    // object-mode mesh is laid out in ring order).
    const auto flagAt = [&mesh](size_t index, bool& flag, TMyPoint& extra) {
        if (index >= mesh.OutlinePoints.size()) {
            return;
        }
        const TOutlinePoint& point = mesh.OutlinePoints[index];
        flag = point.Flag != 0;
        extra = {point.NormalX, point.NormalY};
    };

    size_t entry = 0;
    for (size_t j = 0; j < count && edges.size() < edges.capacity(); ++j) {
        const TMeshEdge& start = ring[entry];
        if (start.Next < 0 || static_cast<size_t>(start.Next) >= count) {
            break;
        }
        const TMeshEdge& end = ring[static_cast<size_t>(start.Next)];
        TCollisionEdge edge;
        if (pointAt(start.Vertex, edge.P1) && pointAt(end.Vertex, edge.P2)) {
            edge.Owner = &object;
            flagAt(j, edge.StartFlag, edge.StartExtra);
            flagAt(j + 1 < count ? j + 1 : 0, edge.EndFlag, edge.EndExtra);

            float nx = edge.P2.Y - edge.P1.Y;
            float ny = -(edge.P2.X - edge.P1.X);
            NormalizeXY(nx, ny);
            edge.Normal = {nx, ny};
            edge.Tangent = {ny, -nx};
            edge.Angle = static_cast<float>(DetAtan2(static_cast<double>(ny), static_cast<double>(nx)));

            edge.SurfaceA1 = start.ParamA;
            edge.SurfaceA2 = end.ParamA;
            edge.SurfaceB1 = start.ParamB;
            edge.SurfaceB2 = end.ParamB;
            edge.HasSurfaceA = edge.SurfaceA1 != 0.0f || edge.SurfaceA2 != 0.0f;
            edge.HasSurfaceB = edge.SurfaceB1 != 0.0f || edge.SurfaceB2 != 0.0f;
            edge.OwnerFlag1 = object.CharactersPassThrough;
            edge.OwnerFlag2 = object.ParticlesPassThrough;
            edges.push_back(edge);
        }
        entry = static_cast<size_t>(start.Next);
    }
}

// Closes the edges first .. edges.size() - 1 of one outline into a ring.
void LinkRing(std::vector<TCollisionEdge>& edges, size_t first) {
    const size_t last = edges.size();
    for (size_t i = first; i < last; ++i) {
        edges[i].Prev = &edges[i == first ? last - 1 : i - 1];
        edges[i].Next = &edges[i + 1 == last ? first : i + 1];
    }
}

// 1 / (b - a), 0 where the difference is 0.
float Reciprocal(float a, float b) {
    const double difference = static_cast<double>(b) - static_cast<double>(a);
    return difference == 0.0 ? 0.0f : static_cast<float>(1.0 / difference);
}

void FinishEdge(TCollisionEdge& edge) {
    edge.InvDX = Reciprocal(edge.P1.X, edge.P2.X);
    edge.InvDY = Reciprocal(edge.P1.Y, edge.P2.Y);
    edge.MaxX = edge.P1.X > edge.P2.X ? edge.P1.X : edge.P2.X;
    edge.MinX = edge.P1.X < edge.P2.X ? edge.P1.X : edge.P2.X;
    edge.MaxY = edge.P1.Y > edge.P2.Y ? edge.P1.Y : edge.P2.Y;
    edge.MinY = edge.P1.Y < edge.P2.Y ? edge.P1.Y : edge.P2.Y;
}

// Per axis, not by distance: a crossing only keeps its place when the other one is at least as far from the
// start in X and in Y.
bool AtLeastAsFarInBothAxes(const TMyPoint& candidate, const TMyPoint& best, const TMyPoint& start) {
    const double sx = static_cast<double>(start.X);
    const double sy = static_cast<double>(start.Y);
    return std::fabs(static_cast<double>(candidate.X) - sx) >= std::fabs(static_cast<double>(best.X) - sx) &&
           std::fabs(static_cast<double>(candidate.Y) - sy) >= std::fabs(static_cast<double>(best.Y) - sy);
}

// The other characters of the moving character's group, in roster order.
template <typename Visit>
void ForEachGroupMate(std::span<TCollisionBody* const> characters, const TCollisionBody* moving, Visit visit) {
    if (moving == nullptr) {
        return;
    }
    const int32_t group = moving->CollisionGroup();
    for (TCollisionBody* character : characters) {
        if (character == nullptr || character == moving || character->CollisionGroup() != group) {
            continue;
        }
        if (visit(*character)) {
            return;
        }
    }
}

} // namespace

void BuildCollisionEdges(std::span<TSplineObj* const> objects, std::span<TCollisionBody* const> characters,
                         std::span<TWindShape* const> winds, std::span<TWaterShape* const> waters, TLevel* level,
                         std::vector<TCollisionEdge>& edges, std::unique_ptr<TFragments>& grid,
                         const TLayerDepth& layerDepth) {
    // A rebuild can take a while; the frame timer must not catch that time up.
    ForceOneStep = true;
    for (TCollisionBody* character : characters) {
        if (character != nullptr) {
            character->ForgetEdges();
        }
    }
    // The grid points into the old edges.
    grid.reset();
    edges.clear();

    size_t total = 0;
    for (TSplineObj* object : objects) {
        if (TMesh* mesh = EdgeMesh(object, layerDepth)) {
            mesh->UpdateEdgeParams();
            total += mesh->EdgeRing.size();
        }
    }
    // Shrinks a much larger old array too; every edge pointer is made after this.
    std::vector<TCollisionEdge>().swap(edges);
    edges.reserve(total);

    for (TSplineObj* object : objects) {
        const TMesh* mesh = EdgeMesh(object, layerDepth);
        if (mesh == nullptr || mesh->EdgeRing.empty()) {
            continue;
        }
        const size_t first = edges.size();
        AppendObjectEdges(*object, *mesh, edges);
        LinkRing(edges, first);
    }
    for (TCollisionEdge& edge : edges) {
        FinishEdge(edge);
    }

    grid = std::make_unique<TFragments>(level);
    grid->Build(edges, winds, waters);
}

bool RayCast(const TFragments* grid, std::span<TCollisionBody* const> characters, float& hitX, float& hitY,
             float startX, float startY, float endX, float endY, TCollisionEdge*& hitEdge, const TCollisionBody* moving,
             TCollisionBody*& hitCharacter) {
    bool hit = false;
    if (grid != nullptr) {
        hit = grid->FindNearestHitXY(hitX, hitY, startX, startY, endX, endY, hitEdge, true, false);
    }
    hitCharacter = nullptr;
    const TMyPoint start{startX, startY};
    const TMyPoint end{endX, endY};
    ForEachGroupMate(characters, moving, [&](TCollisionBody& character) {
        TMyPoint crossing{};
        if (character.IsNonColliding() || !character.RayHitsBody(start, end, crossing)) {
            return false;
        }
        if (!hit || !AtLeastAsFarInBothAxes(crossing, {hitX, hitY}, start)) {
            hit = true;
            hitX = crossing.X;
            hitY = crossing.Y;
            hitEdge = nullptr;
            hitCharacter = &character;
        }
        return false;
    });
    return hit;
}

bool RayHitsCharacter(std::span<TCollisionBody* const> characters, const TMyPoint& firstVertex,
                      const TMyPoint& newPosition, const TCollisionBody* moving, TCollisionBody*& hitCharacter,
                      uint8_t flag, const TMyPoint& secondVertex) {
    hitCharacter = nullptr;
    ForEachGroupMate(characters, moving, [&](TCollisionBody& character) {
        if (!character.EdgeHitsBody(firstVertex, newPosition, secondVertex, flag)) {
            return false;
        }
        hitCharacter = &character;
        return true;
    });
    return hitCharacter != nullptr;
}

bool FindWaterAt(const TFragments* grid, TWaterShape*& water, float x, float y) {
    water = nullptr;
    return grid != nullptr && grid->FindWaterAt({x, y}, water);
}

} // namespace wx
