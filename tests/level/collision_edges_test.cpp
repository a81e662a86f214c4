/*
 * Turns small hand-made meshes into collision edges and checks their geometry, links, flags and
 * surface values, then puts ray, character and water queries to the result. A test fills a
 * TEdgeWorld with objects, sets their flags and mesh data, and calls Build, which produces the
 * edges and the grid together; queries come after that. The grid answers with pointers into the
 * world's edge vector, so a new build calls for taking those pointers again. Fake bodies and a
 * fake water give preset answers, and the bodies count how often they are asked, which shows
 * whether a query skipped a body or asked it and got a miss.
 */
#include "level/collision_edges.h"

#include "core/main_form.h"
#include "media/mesh.h"
#include "media/tex_lib.h"
#include "world/fragments.h"
#include "world/spline_obj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace wx {
namespace {

// The angle of a normal that points straight down on screen; the top side of a square has its
// negative.
constexpr float HalfPi = std::numbers::pi_v<float> / 2.0f;

// Clockwise on screen (Y down): the normals point out of the square.
const std::vector<TMyPoint> Square{{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}, {0.0f, 100.0f}};

// Each entry holds its point, the entry before and the entry after, both wrapping round. For a
// count of 4, entry 0 gets (0 + 4 - 1) % 4 = 3 as its predecessor and entry 3 gets 0 as its
// successor; adding the count first keeps the predecessor from becoming -1. With a count of 1 the
// entry links to itself.
std::vector<TMeshEdge> PlainRing(int32_t count) {
    std::vector<TMeshEdge> ring;
    for (int32_t i = 0; i < count; ++i) {
        ring.push_back({i, (i + count - 1) % count, (i + 1) % count, 0.0f, 0.0f});
    }
    return ring;
}

// An object-mode object whose first mesh has the given drawn vertices and edge ring.
std::unique_ptr<TSplineObj> ObjectOf(const std::vector<TMyPoint>& vertices, std::vector<TMeshEdge> ring) {
    auto object = std::make_unique<TSplineObj>(nullptr);
    TMesh* mesh = object->Meshes->AddMesh();
    mesh->SourceVertices = vertices;
    // Source and deformed vertices start out equal, so a test that needs to tell which of the two
    // the edges come from has to change one of them.
    mesh->DeformedVertices = vertices;
    mesh->EdgeRing = std::move(ring);
    mesh->Outline = vertices;
    // One default entry per vertex, which leaves the points unflagged until a test fills them in.
    mesh->OutlinePoints.resize(vertices.size());
    return object;
}

std::unique_ptr<TSplineObj> SquareObject() {
    return ObjectOf(Square, PlainRing(4));
}

// A body whose answers are set beforehand. It does no geometry: the crossing it reports need not
// lie on the segment it is asked about, which lets a test choose distances freely.
class TFakeBody final : public TCollisionBody {
public:
    TFakeBody(int32_t group, std::optional<TMyPoint> crossing = std::nullopt) : Group(group), Crossing(crossing) {}

    int32_t CollisionGroup() const override { return Group; }
    bool IsNonColliding() const override { return NonColliding; }
    bool RayHitsBody(const TMyPoint& start, const TMyPoint& end, TMyPoint& hit) override {
        static_cast<void>(start);
        static_cast<void>(end);
        ++RayTests;
        // The output is written on a crossing alone, so after a miss the caller's point is as it
        // was.
        if (Crossing) {
            hit = *Crossing;
        }
        return Crossing.has_value();
    }
    bool EdgeHitsBody(const TMyPoint& firstVertex, const TMyPoint& newPosition, const TMyPoint& secondVertex,
                      uint8_t flag) override {
        ++EdgeTests;
        // The latest call overwrites these, so they can be compared with the arguments of a single
        // query.
        First = firstVertex;
        Position = newPosition;
        Second = secondVertex;
        Flag = flag;
        return EdgeHit;
    }
    void ForgetEdges() override { ++Forgotten; }

    int32_t Group;
    std::optional<TMyPoint> Crossing;
    bool NonColliding = false;
    bool EdgeHit = false;
    int32_t RayTests = 0;
    int32_t EdgeTests = 0;
    int32_t Forgotten = 0;
    TMyPoint First{}, Position{}, Second{};
    uint8_t Flag = 0;
};

// One right triangle fills the upper left half of the 100 x 100 bounds: a point is in the water
// where (x - 200) + y is at most 100. So (220, 20) gives 40 and is inside, while (290, 90) gives
// 180 and is outside although the bounds contain it.
class TFakeWater final : public TWaterShape {
public:
    TMyRect GridBounds() const override { return {200.0f, 0.0f, 300.0f, 100.0f}; }
    int32_t GridTriangleCount() const override { return 1; }
    bool GridTriangle(int32_t index, TMyPoint& a, TMyPoint& b, TMyPoint& c) const override {
        static_cast<void>(index);
        a = {200.0f, 0.0f};
        b = {300.0f, 0.0f};
        c = {200.0f, 100.0f};
        return true;
    }
};

// The level's side of a build: its objects, edges and grid.
struct TEdgeWorld {
    // Held by pointer so that an object keeps its address when the vector grows; the references
    // that Add returned stay valid until their object is erased.
    std::vector<std::unique_ptr<TSplineObj>> Objects;
    // Borrowed from the test, as the waters are, and an entry may be null.
    std::vector<TCollisionBody*> Characters;
    std::vector<TWaterShape*> Waters;
    // Neighbouring edges point at each other inside this vector, and the grid's hits point into it
    // too. Adding, erasing or copying edges by hand would leave those pointers wrong, so changes
    // go through Build.
    std::vector<TCollisionEdge> Edges;
    std::unique_ptr<TFragments> Grid;
    // The layers' depth factors; empty: layer 0 is the main plane.
    TLayerDepth Depths;

    // A build asks the main loop for a single step; other tests expect the flag clear.
    ~TEdgeWorld() { ForceOneStep = false; }

    TSplineObj& Add(std::unique_ptr<TSplineObj> object) {
        Objects.push_back(std::move(object));
        return *Objects.back();
    }
    // Edges come out in the order of the objects, which is what lets the tests compute the index
    // where a ring begins. It can be called again after a change to the objects and then replaces
    // both edges and grid.
    void Build() {
        std::vector<TSplineObj*> list;
        for (const auto& object : Objects) {
            list.push_back(object.get());
        }
        BuildCollisionEdges(list, Characters, {}, Waters, nullptr, Edges, Grid, Depths);
    }
};

// The wrap is taken within the ring and the offset added afterwards: for the ring of 4 that starts
// at 4, the successor of edge 7 is 4 + (3 + 1) % 4 = 4, not 8. The range must lie inside the
// vector, so callers assert the number of edges first.
void ExpectClosedRing(const std::vector<TCollisionEdge>& edges, size_t first, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const TCollisionEdge& edge = edges[first + i];
        EXPECT_EQ(edge.Next, &edges[first + (i + 1) % count]) << "edge " << first + i;
        EXPECT_EQ(edge.Prev, &edges[first + (i + count - 1) % count]) << "edge " << first + i;
    }
}

// ---- Building the edges ----

TEST(CollisionEdgesTest, ASquareOutlineBecomesFourLinkedEdgesWithOutwardNormals) {
    TEdgeWorld world;
    TSplineObj& object = world.Add(SquareObject());
    object.CharactersPassThrough = true;
    TMesh& mesh = *object.Meshes->Item(0);
    // Outline point 1 is both the end of edge 0 and the start of edge 1, so one flagged point
    // shows up on two edges. The third value is the flag, and the 7 below checks that any nonzero
    // value will do, not just 1.
    mesh.OutlinePoints[1] = {0.25f, 0.5f, 1};
    mesh.OutlinePoints[2] = {0.75f, -0.5f, 7};
    world.Build();

    ASSERT_EQ(world.Edges.size(), 4u);
    ExpectClosedRing(world.Edges, 0, 4);
    struct TExpected {
        TMyPoint P1, P2, Normal;
        float Angle, InvDX, InvDY;
    };
    // Each normal is (dy, -dx) divided by the length. Edge 0 runs from (0, 0) to (100, 0), so dx =
    // 100 and dy = 0 give (0, -1), which is up and out of the square, at an angle of -pi/2. Its
    // InvDX is 1 / 100 = 0.01, and InvDY is 0 because there is no reciprocal of a zero difference.
    const TExpected expected[] = {
        {{0.0f, 0.0f}, {100.0f, 0.0f}, {0.0f, -1.0f}, -HalfPi, 0.01f, 0.0f},
        {{100.0f, 0.0f}, {100.0f, 100.0f}, {1.0f, 0.0f}, 0.0f, 0.0f, 0.01f},
        {{100.0f, 100.0f}, {0.0f, 100.0f}, {0.0f, 1.0f}, HalfPi, -0.01f, 0.0f},
        // The normal's Y is -0 here, which turns the angle to -pi.
        {{0.0f, 100.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f}, -std::numbers::pi_v<float>, 0.0f, -0.01f},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TCollisionEdge& edge = world.Edges[i];
        const TExpected& want = expected[i];
        EXPECT_EQ(edge.P1.X, want.P1.X);
        EXPECT_EQ(edge.P1.Y, want.P1.Y);
        EXPECT_EQ(edge.P2.X, want.P2.X);
        EXPECT_EQ(edge.P2.Y, want.P2.Y);
        EXPECT_FLOAT_EQ(edge.Normal.X, want.Normal.X);
        EXPECT_FLOAT_EQ(edge.Normal.Y, want.Normal.Y);
        // The tangent is the normal turned by a quarter, (Ny, -Nx). For edge 0 that is (-1, 0), so
        // it points against the walk from P1 to P2.
        EXPECT_FLOAT_EQ(edge.Tangent.X, want.Normal.Y);
        EXPECT_FLOAT_EQ(edge.Tangent.Y, -want.Normal.X);
        EXPECT_NEAR(edge.Angle, want.Angle, 1e-6f);
        EXPECT_FLOAT_EQ(edge.InvDX, want.InvDX);
        EXPECT_FLOAT_EQ(edge.InvDY, want.InvDY);
        // The bounds are sorted whatever way the edge runs: edge 2 goes from x = 100 to x = 0 and
        // still has MinX 0.
        EXPECT_EQ(edge.MinX, std::fmin(want.P1.X, want.P2.X));
        EXPECT_EQ(edge.MaxX, std::fmax(want.P1.X, want.P2.X));
        EXPECT_EQ(edge.MinY, std::fmin(want.P1.Y, want.P2.Y));
        EXPECT_EQ(edge.MaxY, std::fmax(want.P1.Y, want.P2.Y));
        EXPECT_EQ(edge.Owner, &object);
        EXPECT_TRUE(edge.OwnerFlag1);
        EXPECT_FALSE(edge.OwnerFlag2);
        EXPECT_FALSE(edge.HasSurfaceA);
        EXPECT_FALSE(edge.HasSurfaceB);
    }
    // Point flags and their values go with the start and the end of each edge.
    EXPECT_FALSE(world.Edges[0].StartFlag);
    EXPECT_TRUE(world.Edges[0].EndFlag);
    EXPECT_EQ(world.Edges[0].EndExtra.X, 0.25f);
    EXPECT_EQ(world.Edges[0].EndExtra.Y, 0.5f);
    EXPECT_TRUE(world.Edges[1].StartFlag);
    EXPECT_TRUE(world.Edges[1].EndFlag);
    EXPECT_EQ(world.Edges[1].EndExtra.X, 0.75f);
    EXPECT_TRUE(world.Edges[2].StartFlag);
    EXPECT_FALSE(world.Edges[2].EndFlag);
    EXPECT_FALSE(world.Edges[3].EndFlag);
}

TEST(CollisionEdgesTest, OnlySolidObjectsOfTheMainPlaneWithAMeshMakeEdges) {
    // The main plane is the layer of depth factor 1.0, whatever its index.
    const TLayerDepth depths = [](int32_t layer) {
        // Two layers share the factor 1.0 to show that the index does not matter, and 1.0001 shows
        // that a near miss is not rounded into the main plane.
        switch (layer) {
        case 0:
        case 2:
            return 1.0f;
        case 3:
            return 1.0001f;
        default:
            return 0.5f;
        }
    };
    struct TCase {
        const char* Name;
        bool Solid;
        int32_t Layer;
        bool WithMesh;
        bool WithDepths;
        size_t Edges;
    };
    const TCase cases[] = {
        {"solid on the main layer", true, CollisionLayer, true, false, 4},
        {"background layer", true, 1, true, false, 0},
        {"foreground layer", true, -1, true, false, 0},
        {"not solid", false, CollisionLayer, true, false, 0},
        {"no mesh", true, CollisionLayer, false, false, 0},
        {"layer 0 at depth 1", true, 0, true, true, 4},
        {"another layer at depth 1", true, 2, true, true, 4},
        {"a layer at depth 0.5", true, 1, true, true, 0},
        {"a layer just off depth 1", true, 3, true, true, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEdgeWorld world;
        TSplineObj& object = world.Add(SquareObject());
        object.Solid = c.Solid;
        object.Layer = c.Layer;
        if (!c.WithMesh) {
            object.Meshes->Clear();
        }
        if (c.WithDepths) {
            world.Depths = depths;
        }
        world.Build();
        EXPECT_EQ(world.Edges.size(), c.Edges);
        // A grid is made even when no edge is, so a query needs no special case for an empty
        // level.
        ASSERT_NE(world.Grid, nullptr);
        // Characters fall through a level without edges.
        float x = 0.0f;
        float y = 0.0f;
        TCollisionEdge* edge = nullptr;
        // The ray goes straight down at x = 50 from y = -50 and ends inside the square, so the top
        // side at y = 0 is the one edge it can meet.
        EXPECT_EQ(world.Grid->FindNearestHitXY(x, y, 50.0f, -50.0f, 50.0f, 50.0f, edge, true, false), c.Edges > 0);
    }
}

TEST(CollisionEdgesTest, AnObjectModeOutlineIsTheDrawnShapeWalkedAlongTheRing) {
    TEdgeWorld world;
    // The ring runs 0 -> 2 -> 1 -> 3 through the array.
    std::vector<TMyPoint> drawn{{0.0f, 0.0f}, {100.0f, 100.0f}, {100.0f, 0.0f}, {0.0f, 100.0f}};
    // A ring entry is its point, its predecessor and its successor. Joined in array order, the
    // first side would be the diagonal from (0, 0) to (100, 100); a proper square comes out only
    // if the successors are followed.
    TSplineObj& object = world.Add(
        ObjectOf(drawn, {{0, 3, 2, 0.0f, 0.0f}, {1, 2, 3, 0.0f, 0.0f}, {2, 0, 1, 0.0f, 0.0f}, {3, 1, 0, 0.0f, 0.0f}}));
    TMesh& mesh = *object.Meshes->Item(0);
    // The undeformed shape lies elsewhere: edges there would be invisible walls.
    for (TMyPoint& point : mesh.SourceVertices) {
        point.X += 1000.0f;
    }
    world.Build();

    ASSERT_EQ(world.Edges.size(), 4u);
    const TMyPoint starts[] = {{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}, {0.0f, 100.0f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(world.Edges[i].P1.X, starts[i].X) << i;
        EXPECT_EQ(world.Edges[i].P1.Y, starts[i].Y) << i;
        EXPECT_EQ(world.Edges[i].P2.X, world.Edges[(i + 1) % 4].P1.X) << i;
    }

    // Without deformed vertices the mesh is drawn from its source vertices, and so are the edges.
    mesh.DeformedVertices.clear();
    world.Build();
    ASSERT_EQ(world.Edges.size(), 4u);
    EXPECT_EQ(world.Edges[0].P1.X, 1000.0f);
}

TEST(CollisionEdgesTest, SurfaceValuesComeFromTheRingEntriesAtBothEnds) {
    TEdgeWorld world;
    TSplineObj& object = world.Add(SquareObject());
    TMyTexture texture("Stone.png", nullptr, 1);
    TMesh& ground = *object.Meshes->Item(0);
    ground.Texture = &texture;
    // Both meshes have the same skid value, so the layer cannot change it at any vertex and the
    // stick value alone shows where the layer counts.
    ground.SkidValue = 0.5f;
    // A layer that is opaque only at vertex 2 and replaces the stick value there.
    TMesh& layer = *object.Meshes->AddMesh();
    // The layer gets no vertices or ring of its own, and the four edges expected below show that
    // it adds none to those of its master.
    ASSERT_TRUE(layer.SetMaster(&ground));
    layer.Texture = &texture;
    layer.SkidValue = 0.5f;
    layer.StickValue = 2.0f;
    layer.Colours = {0x00FFFFFF, 0x00FFFFFF, 0xFFFFFFFF, 0x00FFFFFF};
    world.Build();

    ASSERT_EQ(world.Edges.size(), 4u);
    for (const TCollisionEdge& edge : world.Edges) {
        EXPECT_EQ(edge.SurfaceA1, 0.5f);
        EXPECT_EQ(edge.SurfaceA2, 0.5f);
        EXPECT_TRUE(edge.HasSurfaceA);
    }
    // Vertex 2 is the end of edge 1 and the start of edge 2. Edge 1 therefore goes from 0 to 2,
    // edge 2 from 2 to 0, and a nonzero value at either end is enough for HasSurfaceB.
    const float stickAtStart[] = {0.0f, 0.0f, 2.0f, 0.0f};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(world.Edges[i].SurfaceB1, stickAtStart[i]);
        EXPECT_EQ(world.Edges[i].SurfaceB2, stickAtStart[(i + 1) % 4]);
        EXPECT_EQ(world.Edges[i].HasSurfaceB, i == 1 || i == 2);
    }
}

TEST(CollisionEdgesTest, ATextureModeObjectUsesItsWorkingOutline) {
    TEdgeWorld world;
    // Vertices and ring are left empty, so whatever edges appear must come from the outline set
    // below.
    TSplineObj& object = world.Add(ObjectOf({}, {}));
    object.TextureMode = true;
    TMesh& mesh = *object.Meshes->Item(0);
    mesh.TextureShaped = true;
    mesh.Outline = {{10.0f, 10.0f}, {50.0f, 10.0f}, {30.0f, 40.0f}};
    mesh.OutlinePoints.resize(3);
    mesh.SkidValue = 0.0f;
    mesh.StickValue = 3.0f;
    world.Build();

    ASSERT_EQ(world.Edges.size(), 3u);
    ExpectClosedRing(world.Edges, 0, 3);
    // The closing edge: from the last outline point at x = 30 back to the first at x = 10.
    EXPECT_EQ(world.Edges[2].P1.X, 30.0f);
    EXPECT_EQ(world.Edges[2].P2.X, 10.0f);
    EXPECT_FALSE(world.Edges[0].HasSurfaceA);
    EXPECT_TRUE(world.Edges[0].HasSurfaceB);
    EXPECT_EQ(world.Edges[0].SurfaceB2, 3.0f);
}

TEST(CollisionEdgesTest, EachOutlineIsItsOwnRingAndARebuildReplacesTheEdges) {
    TEdgeWorld world;
    TSplineObj& first = world.Add(SquareObject());
    world.Add(SquareObject());
    TSplineObj& third = world.Add(ObjectOf({{200.0f, 0.0f}, {300.0f, 0.0f}, {250.0f, 50.0f}}, PlainRing(3)));
    third.ParticlesPassThrough = true;
    TFakeBody body(1);
    world.Characters = {&body, nullptr};
    // Cleared first, so that the check after the build proves that the build set it.
    ForceOneStep = false;
    world.Build();

    // 4 + 4 + 3 edges, with the rings starting at 0, 4 and 8.
    ASSERT_EQ(world.Edges.size(), 11u);
    ExpectClosedRing(world.Edges, 0, 4);
    ExpectClosedRing(world.Edges, 4, 4);
    ExpectClosedRing(world.Edges, 8, 3);
    EXPECT_EQ(world.Edges[0].Owner, &first);
    EXPECT_EQ(world.Edges[8].Owner, &third);
    EXPECT_TRUE(world.Edges[8].OwnerFlag2);
    // The body is told once per build to drop its edges, since the ones it might remember are
    // replaced. The null entry beside it has to be passed over.
    EXPECT_EQ(body.Forgotten, 1);
    EXPECT_TRUE(ForceOneStep);

    // This destroys the first object, so the reference to it must not be used from here on.
    world.Objects.erase(world.Objects.begin());
    world.Build();
    EXPECT_EQ(world.Edges.size(), 7u);
    EXPECT_EQ(body.Forgotten, 2);
    // The new grid knows only the new edges.
    float x = 0.0f;
    float y = 0.0f;
    TCollisionEdge* edge = nullptr;
    ASSERT_TRUE(world.Grid->FindNearestHitXY(x, y, 250.0f, -50.0f, 250.0f, 20.0f, edge, false, false));
    // With one square gone the triangle starts at 4 instead of 8. The ray at x = 250 stops at y =
    // 20, above the tip at y = 50, so it meets the top side alone.
    EXPECT_EQ(edge, &world.Edges[4]);
}

// ---- Damaged and degenerate outlines ----

TEST(CollisionEdgesTest, DegenerateOutlinesStaySafe) {
    struct TCase {
        const char* Name;
        std::vector<TMyPoint> Points;
        std::vector<TMeshEdge> Ring;
        size_t OutlinePoints;
        size_t Edges;
    };
    // The walk ends at the first entry with a bad link or point, and that entry makes no edge.
    // With a link to 9 in entry 2, entries 0 and 1 remain and give 2 edges; with -1 in entry 0
    // nothing remains. What is left must still close into a ring.
    const TCase cases[] = {
        {"empty ring", Square, {}, 4, 0},
        {"one point", {{5.0f, 5.0f}}, PlainRing(1), 1, 1},
        {"link outside the ring stops the walk",
         Square,
         {{0, 3, 1, 0.0f, 0.0f}, {1, 0, 2, 0.0f, 0.0f}, {2, 1, 9, 0.0f, 0.0f}, {3, 2, 0, 0.0f, 0.0f}},
         4,
         2},
        {"negative link", Square, {{0, 3, -1, 0.0f, 0.0f}, {1, 0, 2, 0.0f, 0.0f}}, 4, 0},
        {"ring shorter than a cycle", Square, {{0, 0, 1, 0.0f, 0.0f}, {1, 0, 1, 0.0f, 0.0f}}, 4, 2},
        {"point outside the vertices",
         Square,
         {{0, 3, 1, 0.0f, 0.0f}, {1, 0, 2, 0.0f, 0.0f}, {70, 1, 3, 0.0f, 0.0f}, {3, 2, 0, 0.0f, 0.0f}},
         4,
         2},
        {"no point flags", Square, PlainRing(4), 0, 4},
        {"fewer point flags than entries", Square, PlainRing(4), 2, 4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEdgeWorld world;
        TSplineObj& object = world.Add(ObjectOf(c.Points, c.Ring));
        // All the points supplied are flagged, so an edge without a start flag is one that had no
        // point to read.
        object.Meshes->Item(0)->OutlinePoints.assign(c.OutlinePoints, TOutlinePoint{1.0f, 2.0f, 1});
        world.Build();
        ASSERT_EQ(world.Edges.size(), c.Edges);
        if (!world.Edges.empty()) {
            ExpectClosedRing(world.Edges, 0, world.Edges.size());
        }
        for (size_t i = 0; i < world.Edges.size(); ++i) {
            // Edges beyond the supplied points count as unflagged: with 2 points for 4 edges,
            // edges 0 and 1 have the flag and 2 and 3 do not.
            EXPECT_EQ(world.Edges[i].StartFlag, i < c.OutlinePoints) << i;
        }
    }
}

TEST(CollisionEdgesTest, AZeroLengthEdgeGetsTheDefaultNormalAndNoReciprocals) {
    TEdgeWorld world;
    world.Add(ObjectOf({{10.0f, 10.0f}, {10.0f, 10.0f}, {60.0f, 10.0f}}, PlainRing(3)));
    world.Build();

    ASSERT_EQ(world.Edges.size(), 3u);
    // Both ends lie at (10, 10), so there is no length to divide by. The default normal (0, 1)
    // keeps NaN out of later steps, and tangent and angle follow from it as for other edges: (1,
    // 0) and pi/2.
    const TCollisionEdge& edge = world.Edges[0];
    EXPECT_EQ(edge.Normal.X, 0.0f);
    EXPECT_EQ(edge.Normal.Y, 1.0f);
    EXPECT_EQ(edge.Tangent.X, 1.0f);
    EXPECT_EQ(edge.Tangent.Y, 0.0f);
    EXPECT_NEAR(edge.Angle, HalfPi, 1e-6f);
    EXPECT_EQ(edge.InvDX, 0.0f);
    EXPECT_EQ(edge.InvDY, 0.0f);
    EXPECT_EQ(edge.MinX, 10.0f);
    EXPECT_EQ(edge.MaxX, 10.0f);
}

// ---- Queries ----

// A wall at x = 100 from y = 0 to 100 (the left side of a square from 100 to 200) and a segment along
// y = 50 from x = 0 towards it.
class RayCastTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Add(ObjectOf({{100.0f, 0.0f}, {200.0f, 0.0f}, {200.0f, 100.0f}, {100.0f, 100.0f}}, PlainRing(4)));
        world.Build();
        // The fourth side runs from (100, 100) back to (100, 0). The pointer belongs to this
        // build, so a test that builds again must not compare with it afterwards.
        wall = &world.Edges[3];
    }

    struct TResult {
        bool Hit = false;
        // A start value that no expected hit has, so a miss can be seen to leave the coordinates
        // alone.
        float X = -1.0f;
        float Y = -1.0f;
        TCollisionEdge* Edge = nullptr;
        TCollisionBody* Character = nullptr;
    };

    TResult Cast(std::vector<TCollisionBody*> roster, const TCollisionBody* moving, bool withGrid = true) {
        TResult result;
        // Starts as a body that is in no roster, so a null afterwards must have been written by
        // the query.
        result.Character = &sentinel;
        // The segment is long enough to cross the far side at x = 200 as well, so the wall has to
        // win by being nearer.
        result.Hit = RayCast(withGrid ? world.Grid.get() : nullptr, roster, result.X, result.Y, 0.0f, 50.0f, 300.0f,
                             50.0f, result.Edge, moving, result.Character);
        return result;
    }

    TEdgeWorld world;
    TCollisionEdge* wall = nullptr;
    TFakeBody mover{1};
    TFakeBody sentinel{99};
};

TEST_F(RayCastTest, TheNearestOfEdgesAndCharactersOfTheSameGroupWins) {
    struct TCase {
        const char* Name;
        std::vector<std::optional<TMyPoint>> Crossings;
        std::vector<int32_t> Groups;
        int32_t Winner; // -1: the wall
        TMyPoint Point;
    };
    // Distances are compared per axis from the start (0, 50), and a candidate must be strictly
    // nearer in one of them: a character at x = 100 ties with the wall and loses. In the last case
    // the first body is 60 and 20 away, the second 90 and 5; since 5 is less than 20, the second
    // replaces it.
    const TCase cases[] = {
        {"no character", {}, {}, -1, {100.0f, 50.0f}},
        {"character before the wall", {TMyPoint{60.0f, 50.0f}}, {1}, 0, {60.0f, 50.0f}},
        {"character behind the wall", {TMyPoint{150.0f, 50.0f}}, {1}, -1, {100.0f, 50.0f}},
        {"character as far as the wall", {TMyPoint{100.0f, 50.0f}}, {1}, -1, {100.0f, 50.0f}},
        {"character of another group", {TMyPoint{60.0f, 50.0f}}, {2}, -1, {100.0f, 50.0f}},
        {"character missed", {std::nullopt}, {1}, -1, {100.0f, 50.0f}},
        {"the nearer of two, later", {TMyPoint{80.0f, 50.0f}, TMyPoint{60.0f, 50.0f}}, {1, 1}, 1, {60.0f, 50.0f}},
        {"the nearer of two, earlier", {TMyPoint{60.0f, 50.0f}, TMyPoint{80.0f, 50.0f}}, {1, 1}, 0, {60.0f, 50.0f}},
        // Nearer in Y alone is enough, though farther in X.
        {"nearer in one axis", {TMyPoint{60.0f, 70.0f}, TMyPoint{90.0f, 55.0f}}, {1, 1}, 1, {90.0f, 55.0f}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::unique_ptr<TFakeBody>> bodies;
        // The mover stands first in the roster, so a winner's index counts the bodies of the case
        // and not the roster entries.
        std::vector<TCollisionBody*> roster{&mover};
        for (size_t i = 0; i < c.Crossings.size(); ++i) {
            bodies.push_back(std::make_unique<TFakeBody>(c.Groups[i], c.Crossings[i]));
            roster.push_back(bodies.back().get());
        }
        const TResult result = Cast(roster, &mover);
        EXPECT_TRUE(result.Hit);
        EXPECT_EQ(result.X, c.Point.X);
        EXPECT_EQ(result.Y, c.Point.Y);
        // A hit names either an edge or a character, and the other of the two is null.
        if (c.Winner < 0) {
            EXPECT_EQ(result.Edge, wall);
            EXPECT_EQ(result.Character, nullptr);
        } else {
            EXPECT_EQ(result.Edge, nullptr);
            EXPECT_EQ(result.Character, bodies[static_cast<size_t>(c.Winner)].get());
        }
    }
}

TEST_F(RayCastTest, SkipsItselfNonCollidingCharactersAndPassThroughEdges) {
    TFakeBody ghost(1, TMyPoint{60.0f, 50.0f});
    ghost.NonColliding = true;
    // Both bodies would report a crossing in front of the wall, so the wall can win only if
    // neither is considered; the zero counts show that they were not even asked.
    mover.Crossing = TMyPoint{10.0f, 50.0f};
    TResult result = Cast({&mover, &ghost}, &mover);
    EXPECT_EQ(result.Edge, wall);
    EXPECT_EQ(mover.RayTests, 0);
    EXPECT_EQ(ghost.RayTests, 0);

    world.Objects[0]->CharactersPassThrough = true;
    // The edges get their pass-through flag when they are built, so the change to the object needs
    // a new build before the ray sees it.
    world.Build();
    result = Cast({&mover}, &mover);
    EXPECT_FALSE(result.Hit);
    EXPECT_EQ(result.X, -1.0f);
    EXPECT_EQ(result.Character, nullptr);
}

TEST_F(RayCastTest, WorksWithoutAGridOrWithoutAMovingCharacter) {
    TFakeBody other(1, TMyPoint{60.0f, 50.0f});
    TResult result = Cast({&mover, &other}, &mover, false);
    EXPECT_TRUE(result.Hit);
    EXPECT_EQ(result.Character, &other);
    EXPECT_EQ(result.Edge, nullptr);

    other.Crossing.reset();
    result = Cast({&mover, &other}, &mover, false);
    EXPECT_FALSE(result.Hit);
    EXPECT_EQ(result.Character, nullptr);

    other.Crossing = TMyPoint{60.0f, 50.0f};
    // The casts above have already asked this body, so the count starts again.
    other.RayTests = 0;
    // Without a moving character there is no group to compare with, and the roster is left out
    // altogether: the wall is hit although the other body would be nearer.
    result = Cast({&mover, &other}, nullptr);
    EXPECT_EQ(result.Edge, wall);
    EXPECT_EQ(result.Character, nullptr);
    EXPECT_EQ(other.RayTests, 0);
}

TEST(RayHitsCharacterTest, FindsTheFirstOtherCharacterOfTheGroupInRosterOrder) {
    TFakeBody mover(3);
    mover.EdgeHit = true;
    TFakeBody otherGroup(4);
    otherGroup.EdgeHit = true;
    TFakeBody missed(3);
    TFakeBody ghost(3);
    ghost.NonColliding = true;
    ghost.EdgeHit = true;
    TFakeBody later(3);
    later.EdgeHit = true;
    // The order matters: the mover itself, a null and another group are passed over, one body is
    // asked and misses, and the next one hits. The last would hit too, but its count of zero shows
    // that the search stops at the first hit.
    const std::vector<TCollisionBody*> roster{&mover, nullptr, &otherGroup, &missed, &ghost, &later};

    TCollisionBody* found = &later;
    ASSERT_TRUE(RayHitsCharacter(roster, {1.0f, 2.0f}, {3.0f, 4.0f}, &mover, found, 5, {6.0f, 7.0f}));
    // Non-colliding characters are still in the way of moving edges.
    EXPECT_EQ(found, &ghost);
    EXPECT_EQ(mover.EdgeTests, 0);
    EXPECT_EQ(otherGroup.EdgeTests, 0);
    EXPECT_EQ(later.EdgeTests, 0);
    EXPECT_EQ(missed.EdgeTests, 1);
    EXPECT_EQ(missed.First.X, 1.0f);
    EXPECT_EQ(missed.Position.Y, 4.0f);
    EXPECT_EQ(missed.Second.X, 6.0f);
    EXPECT_EQ(missed.Flag, 5);

    ghost.EdgeHit = false;
    later.EdgeHit = false;
    // The mover and the body of the other group are still set to hit, so a false result also shows
    // that they stay excluded when nothing else is found.
    EXPECT_FALSE(RayHitsCharacter(roster, {}, {}, &mover, found, 0, {}));
    EXPECT_EQ(found, nullptr);
    // Set to a body again, so that the null after the call without a mover is that call's own
    // doing.
    found = &later;
    EXPECT_FALSE(RayHitsCharacter(roster, {}, {}, nullptr, found, 0, {}));
    EXPECT_EQ(found, nullptr);
}

TEST(FindWaterAtTest, FindsTheWaterThroughTheGrid) {
    TEdgeWorld world;
    TFakeWater water;
    world.Add(SquareObject());
    world.Waters = {&water};
    world.Build();

    struct TCase {
        const char* Name;
        TMyPoint Point;
        bool Found;
    };
    const TCase cases[] = {
        {"inside the surface", {220.0f, 20.0f}, true},
        {"in the bounds, outside the triangles", {290.0f, 90.0f}, false},
        {"in the ground", {50.0f, 50.0f}, false},
        {"outside the grid", {-500.0f, 50.0f}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts at the water itself, so that a miss has to clear it and cannot pass by leaving it
        // alone.
        TWaterShape* found = &water;
        EXPECT_EQ(FindWaterAt(world.Grid.get(), found, c.Point.X, c.Point.Y), c.Found);
        EXPECT_EQ(found, c.Found ? &water : nullptr);
    }
    TWaterShape* found = &water;
    // The same point is found when there is a grid, so the miss comes from the missing grid alone.
    EXPECT_FALSE(FindWaterAt(nullptr, found, 220.0f, 20.0f));
    EXPECT_EQ(found, nullptr);
}

} // namespace
} // namespace wx
