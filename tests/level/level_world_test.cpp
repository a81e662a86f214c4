// The level as the world of its characters: the physics' ray queries reach the level's collision edges and
// the other characters of the roster, an edge rebuild makes every character forget its edges, and a body
// dropped onto a floor object of the level comes to rest on it.

#include "level/level.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file_stream.h"
#include "datagen/scenery_writer.h"
#include "datagen/typed_writer.h"
#include "level/game_settings.h"
#include "media/layers.h"
#include "media/level_media.h"
#include "support/character_scene.h"
#include "world/collision_edge.h"
#include "world/fragments.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace wx {
namespace {

// The demo floor's slab: x 0 .. 1600, its top at y 800 (Y down), 100 deep.
constexpr float FloorTop = 800.0f;
constexpr float FloorLeft = 0.0f;
constexpr float FloorRight = 1600.0f;
constexpr float FloorBottom = 900.0f;
// A traced outline cuts the top into many short edges; so does this one.
constexpr int32_t TopEdges = 16;

class LevelWorldTest : public testing::Test, public test::TCharacterScene {
public:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override {
        RemoveCharacters();
        Level.reset();
        ResetGlobals();
    }

    static void ResetGlobals() {
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        ForceOneStep = false;
        LevelHooks = {};
    }

    // One solid object-mode spline object on the main layer; the collision edges are built from it.
    void AddFloor() {
        test::AddSolidOutline(*Level, test::SlabOutline(FloorLeft, FloorRight, FloorTop, FloorBottom, TopEdges));
        Level->BuildCollisionEdges();
        ForceOneStep = false;
    }

    // A round character of n vertices centred on (x, y), living in the level, appended to the roster.
    TWobbix& AddCharacter(float x, float y, int32_t n = 16, float radius = 30.0f) {
        TWobbix& body = TCharacterScene::AddCharacter(x, y, n, radius);
        TweenInit(body.RollFactor, 1.0f);
        return body;
    }
};

TEST_F(LevelWorldTest, ACharacterOfTheLevelFindsTheFloorEdgesThroughRayCast) {
    AddFloor();
    TWobbix& body = AddCharacter(400.0f, 600.0f);
    ASSERT_EQ(body.Level, &Level->World);
    ASSERT_EQ(Level->World.Grid(), Level->Grid.get());

    float hitX = -1.0f;
    float hitY = -1.0f;
    TCollisionEdge* edge = nullptr;
    TWobbix* hitBody = &body;
    ASSERT_TRUE(body.Level->RayCast(&body, {820.0f, 700.0f}, {820.0f, 850.0f}, hitX, hitY, edge, hitBody));
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(hitBody, nullptr);
    EXPECT_EQ(edge->Owner, Level->SplineObjs[0].get());
    EXPECT_NEAR(hitX, 820.0f, 1e-3f);
    EXPECT_NEAR(hitY, FloorTop, 1e-3f);
    // The normal of the top points up, out of the floor.
    EXPECT_NEAR(edge->Normal.Y, -1.0f, 1e-6f);

    // A miss leaves the outputs as they were.
    edge = nullptr;
    hitBody = nullptr;
    hitX = -1.0f;
    EXPECT_FALSE(body.Level->RayCast(&body, {820.0f, 600.0f}, {900.0f, 700.0f}, hitX, hitY, edge, hitBody));
    EXPECT_EQ(hitX, -1.0f);
    EXPECT_EQ(edge, nullptr);
}

struct MateCase {
    const char* Name;
    int32_t OtherGroup;
    bool OtherDead;
    // What RayCast and RayHitsCharacter find of the other character.
    bool RayCastHits;
    bool RayHitsCharacterFinds;
};

TEST_F(LevelWorldTest, CharactersSeeEachOtherOnlyWithinTheirCollisionGroup) {
    const MateCase cases[] = {
        {"same group", 1, false, true, true},
        {"other group", 2, false, false, false},
        // Dead bodies are left out of the vertex sweeps, not out of the outline test.
        {"same group, dead", 1, true, false, true},
    };
    for (const MateCase& row : cases) {
        SCOPED_TRACE(row.Name);
        RemoveCharacters();
        TWobbix& mover = AddCharacter(400.0f, 700.0f);
        TWobbix& other = AddCharacter(600.0f, 700.0f);
        other.CollisionGroup = row.OtherGroup;
        other.Dead = row.OtherDead;

        const std::vector<TCollisionBody*> bodies = Level->CollisionBodies();
        ASSERT_EQ(bodies.size(), 2u);
        EXPECT_EQ(bodies[0], &mover.Collision);
        EXPECT_EQ(bodies[1], &other.Collision);

        // A horizontal segment from beside the mover into the other's outline (its left side at x 570).
        float hitX = 0.0f;
        float hitY = 0.0f;
        TCollisionEdge* edge = nullptr;
        TWobbix* hitBody = nullptr;
        const bool hit = Level->World.RayCast(&mover, {520.0f, 700.0f}, {680.0f, 700.0f}, hitX, hitY, edge, hitBody);
        EXPECT_EQ(hit, row.RayCastHits);
        if (row.RayCastHits) {
            EXPECT_EQ(hitBody, &other);
            EXPECT_EQ(edge, nullptr);
            EXPECT_NEAR(hitX, 570.0f, 0.5f);
        }
        TWobbix* found = Level->World.RayHitsCharacter(&mover, {520.0f, 700.0f}, {680.0f, 700.0f});
        EXPECT_EQ(found, row.RayHitsCharacterFinds ? &other : nullptr);
        // A body never finds itself.
        EXPECT_EQ(Level->World.RayHitsCharacter(&mover, {340.0f, 700.0f}, {460.0f, 700.0f}), nullptr);
    }
}

TEST_F(LevelWorldTest, RebuildingTheEdgesMakesEveryCharacterForgetItsEdge) {
    AddFloor();
    TWobbix& first = AddCharacter(400.0f, 760.0f);
    TWobbix& second = AddCharacter(900.0f, 760.0f);
    for (TWobbix* body : {&first, &second}) {
        for (TWobbixVertex& vertex : body->Vertices) {
            vertex.NearSurface = true;
            vertex.NearEdge = &Level->Edges[0];
        }
    }
    Level->BuildCollisionEdges();
    ForceOneStep = false;
    for (TWobbix* body : {&first, &second}) {
        for (const TWobbixVertex& vertex : body->Vertices) {
            EXPECT_FALSE(vertex.NearSurface) << "body " << body->Id << " vertex " << vertex.Index;
            EXPECT_EQ(vertex.NearEdge, nullptr) << "body " << body->Id << " vertex " << vertex.Index;
        }
    }
}

TEST_F(LevelWorldTest, ACharacterDroppedOntoTheFloorComesToRestAboveIt) {
    AddFloor();
    TWobbix& body = AddCharacter(810.0f, 650.0f);
    bool landed = false;
    float lowest = 1.0e9f;
    float highest = -1.0e9f;
    float fastest = 0.0f;
    for (int32_t step = 0; step < 300; ++step) {
        Step();
        for (const TWobbixVertex& vertex : body.Vertices) {
            ASSERT_LT(vertex.Y, FloorTop) << "step " << step << " vertex " << vertex.Index;
        }
        landed = landed || body.ContactCount > 0;
        if (step >= 250) {
            lowest = std::min(lowest, body.CenterY);
            highest = std::max(highest, body.CenterY);
            fastest = std::max({fastest, std::fabs(body.CenterVelX), std::fabs(body.CenterVelY)});
        }
    }
    EXPECT_TRUE(landed);
    EXPECT_GT(body.ContactCount, 0);
    EXPECT_LT(highest - lowest, 2.0f);
    EXPECT_LT(fastest, 0.5f);
    // Squashed a little, it still stands about its own size above the floor.
    EXPECT_LT(highest, FloorTop - 22.0f);
    EXPECT_GT(lowest, FloorTop - 32.0f);
}

TEST_F(LevelWorldTest, TheFloorIsSolidOnTheLayerOfDepthOneWhateverItsIndex) {
    // Layers -1 to 1; the main plane (depth 1) is layer 1, layer 0 lies behind it.
    datagen::TypedWriter writer;
    datagen::LayerRecord front;
    front.Depth = 1.2f;
    datagen::LayerRecord behind;
    behind.Depth = 0.5f;
    datagen::WriteLayerSection(writer, {-1, {front, behind, datagen::LayerRecord{}}});
    TMassFileStream layers("layers", writer.Take());
    ASSERT_TRUE(Level->Layers->LoadFromStream(layers));
    struct TCase {
        int32_t Layer;
        bool Solid;
    };
    for (const TCase c : {TCase{1, true}, TCase{0, false}, TCase{-1, false}}) {
        SCOPED_TRACE(c.Layer);
        Level->SplineObjs.clear();
        AddFloor();
        Level->SplineObjs[0]->Layer = c.Layer;
        Level->BuildCollisionEdges();
        ForceOneStep = false;
        EXPECT_EQ(Level->Edges.empty(), !c.Solid);
        float hitX = 0.0f;
        float hitY = 0.0f;
        TCollisionEdge* edge = nullptr;
        ASSERT_NE(Level->Grid, nullptr);
        EXPECT_EQ(Level->Grid->FindNearestHitXY(hitX, hitY, 820.0f, 700.0f, 820.0f, 850.0f, edge, true, false),
                  c.Solid);
    }
}

} // namespace
} // namespace wx
