#include "world/wobbix.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "support/collision_edge_builder.h"
#include "world/collision_edge.h"
#include "world/fragments.h"
#include "world/water.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

namespace {

using wx::TCollisionEdge;
using wx::TFragments;
using wx::TMyPoint;
using wx::TWobbix;
using wx::TWobbixVertex;
using wx::TWobbixWorld;
using wx::test::MakeEdge;

// The floor of the box falls by this much over its width. An exactly level edge would let a vertex through
// now and then: the segment test wants the computed crossing to lie within the edge's Y range, which for a
// level edge is the single value 0, and the crossing is rounded.
constexpr float FloorFall = 0.5f;

float FloorY(float x) {
    return FloorFall * (x + 500.0f) / 1000.0f;
}

// A closed box whose floor lies at about y = 0 (Y grows downwards, so the inside has negative Y).
class TBoxWorld : public TWobbixWorld {
public:
    explicit TBoxWorld(float floorSlide = 0.0f, float floorStick = 0.0f, float floorFall = FloorFall) : Grid_(nullptr) {
        Edges_.reserve(4);
        Edges_.push_back(MakeEdge({-500.0f, 0.0f}, {500.0f, floorFall}, floorSlide, floorStick));
        Edges_.push_back(MakeEdge({500.0f, floorFall}, {500.0f, -600.0f}));
        Edges_.push_back(MakeEdge({500.0f, -600.0f}, {-500.0f, -600.0f}));
        Edges_.push_back(MakeEdge({-500.0f, -600.0f}, {-500.0f, 0.0f}));
        Grid_.Build(Edges_, {}, {});
    }

    float Gravity() const override { return GravityValue; }
    float JumpFactor() const override { return JumpFactorValue; }
    int32_t Tick() const override { return Step; }
    TFragments* Grid() override { return &Grid_; }
    int32_t BodyCount() const override { return static_cast<int32_t>(Bodies.size()); }
    TWobbix* Body(int32_t index) override {
        return index >= 0 && static_cast<size_t>(index) < Bodies.size() ? Bodies[static_cast<size_t>(index)] : nullptr;
    }
    void CountJump(bool sticky) override {
        Jumps += 1;
        StickyJumps += sticky ? 1 : 0;
    }

    // One play step: the seed is set from the step number, as the level does.
    void StepAll() {
        Step += 1;
        wx::CurrentRandom().RandSeed = static_cast<uint32_t>(Step);
        for (TWobbix* body : Bodies) {
            body->Update();
        }
    }

    float GravityValue = 1.0f;
    float JumpFactorValue = 1.0f;
    int32_t Step = 0;
    int32_t Jumps = 0;
    int32_t StickyJumps = 0;
    std::vector<TWobbix*> Bodies;

private:
    std::vector<TCollisionEdge> Edges_;
    TFragments Grid_;
};

// A round body of n vertices, its centre at (x, y), wound clockwise on screen like the game's figures.
std::unique_ptr<TWobbix> MakeRound(TWobbixWorld* world, int32_t n, float radius, float x, float y,
                                   int32_t material = 0) {
    auto body = std::make_unique<TWobbix>(world, 1, 0, x, y, nullptr);
    body->SetMaterial(material);
    wx::TWobFigure& figure = *body->Figure;
    figure.SetCount(n);
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        figure.Points[static_cast<size_t>(i)].X = static_cast<float>(radius * wx::DetCos(a));
        figure.Points[static_cast<size_t>(i)].Y = static_cast<float>(radius * wx::DetSin(a));
        figure.TexCoords[static_cast<size_t>(i)] = {0.5f, 0.5f};
    }
    figure.BuildSprings();
    body->PlaceAt(true, x, y);
    // What the body's reset does before a match: the rolling push is multiplied by this tween.
    wx::TweenInit(body->RollFactor, 1.0f);
    return body;
}

// The largest depth of a vertex below the floor (negative while all are above it).
float DepthBelowFloor(const TWobbix& body) {
    float depth = -1.0e9f;
    for (const TWobbixVertex& vertex : body.Vertices) {
        depth = std::max(depth, vertex.Y - FloorY(vertex.X));
    }
    return depth;
}

TMyPoint MeanVelocity(const TWobbix& body) {
    TMyPoint sum{0.0f, 0.0f};
    for (const TWobbixVertex& vertex : body.Vertices) {
        sum.X += vertex.VelX;
        sum.Y += vertex.VelY;
    }
    const float n = static_cast<float>(body.Vertices.size());
    return {sum.X / n, sum.Y / n};
}

// ---- MoveVertex ----

class MoveVertexTest : public ::testing::Test {
protected:
    // Vertex 0 of a small body 5 units above a level floor, ready to be moved by hand.
    void SetUpBody(float slide, float stick) {
        world_ = std::make_unique<TBoxWorld>(slide, stick, 0.0f);
        body_ = MakeRound(world_.get(), 8, 20.0f, 0.0f, -200.0f);
        TWobbixVertex& vertex = body_->Vertices[0];
        vertex.X = 0.0f;
        vertex.Y = -5.0f;
    }

    std::unique_ptr<TBoxWorld> world_;
    std::unique_ptr<TWobbix> body_;
};

TEST_F(MoveVertexTest, SlipperyEdgeKeepsTheTangentialRemainderScaledBySlide) {
    SetUpBody(0.5f, 0.0f);
    TWobbixVertex& vertex = body_->Vertices[0];
    const float c = std::numbers::sqrt2_v<float> / 2.0f;
    // The floor is reached after 5 units down; 10 units of the move are left beyond it, at 45 degrees.
    float mx = 5.0f + 10.0f * c;
    float my = 5.0f + 10.0f * c;
    vertex.VelX = mx;
    vertex.VelY = my;
    body_->MoveVertex(0, mx, my);
    EXPECT_TRUE(vertex.Contact);
    EXPECT_EQ(vertex.ContactBody, nullptr);
    EXPECT_NEAR(vertex.X, 5.0f, 1e-4f);
    EXPECT_NEAR(vertex.Y, -0.1f, 1e-5f);
    EXPECT_NEAR(mx, 10.0f * c * 0.5f, 0.05f);
    EXPECT_EQ(my, 0.0f);
    EXPECT_FLOAT_EQ(vertex.Slide, 0.5f);
    // The velocity is turned along the surface and keeps its direction of travel.
    EXPECT_GT(vertex.VelX, 0.0f);
    EXPECT_EQ(vertex.VelY, 0.0f);
    EXPECT_EQ(body_->ContactCount, 1);
}

TEST_F(MoveVertexTest, EdgeWithoutSlideStopsTheVertexDeadJustInFront) {
    SetUpBody(0.0f, 0.0f);
    TWobbixVertex& vertex = body_->Vertices[0];
    float mx = 3.0f;
    float my = 20.0f;
    vertex.VelX = mx;
    vertex.VelY = my;
    body_->MoveVertex(0, mx, my);
    EXPECT_TRUE(vertex.Contact);
    EXPECT_EQ(mx, 0.0f);
    EXPECT_EQ(my, 0.0f);
    EXPECT_EQ(vertex.VelX, 0.0f);
    EXPECT_EQ(vertex.VelY, 0.0f);
    EXPECT_FLOAT_EQ(vertex.Slide, 1.0f);
    EXPECT_NEAR(vertex.X, 0.75f, 1e-5f);
    EXPECT_NEAR(vertex.Y, -0.1f, 1e-5f);
}

TEST_F(MoveVertexTest, FreeMoveFinishesWithoutContact) {
    SetUpBody(0.0f, 0.0f);
    TWobbixVertex& vertex = body_->Vertices[0];
    float mx = 2.0f;
    float my = 3.0f;
    body_->MoveVertex(0, mx, my);
    EXPECT_FALSE(vertex.Contact);
    EXPECT_EQ(mx, 0.0f);
    EXPECT_EQ(my, 0.0f);
    EXPECT_FLOAT_EQ(vertex.X, 2.0f);
    EXPECT_FLOAT_EQ(vertex.Y, -2.0f);
    EXPECT_EQ(body_->ContactCount, 0);
}

struct GlueCase {
    float EdgeStick;
    float BodyStick;
    bool Glues;
    float Pull;
};

class MoveVertexGlueTest : public MoveVertexTest, public ::testing::WithParamInterface<GlueCase> {};

TEST_P(MoveVertexGlueTest, GluesAboveTheStickThreshold) {
    const GlueCase& glue = GetParam();
    SetUpBody(0.0f, glue.EdgeStick);
    body_->Stick = glue.BodyStick;
    TWobbixVertex& vertex = body_->Vertices[0];
    float mx = 0.0f;
    float my = 10.0f;
    body_->MoveVertex(0, mx, my);
    EXPECT_EQ(vertex.Glued, glue.Glues);
    EXPECT_EQ(body_->GluedCount, glue.Glues ? 1 : 0);
    if (glue.Glues) {
        EXPECT_FLOAT_EQ(vertex.GluePull, glue.Pull);
        EXPECT_FLOAT_EQ(vertex.GlueBreak, 55.0f);
        // The anchor lies one unit into the surface.
        EXPECT_NEAR(vertex.GlueX, 0.0f, 1e-6f);
        EXPECT_NEAR(vertex.GlueY, 0.9f, 1e-5f);
        EXPECT_FLOAT_EQ(vertex.GlueNormalY, -1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Stick, MoveVertexGlueTest,
                         ::testing::Values(GlueCase{0.15f, 0.0f, false, 0.0f}, GlueCase{0.16f, 0.0f, true, 0.0096f},
                                           GlueCase{0.0f, 0.15f, false, 0.0f}, GlueCase{0.0f, 0.2f, true, 0.2f * 0.06f},
                                           GlueCase{0.1f, 0.3f, true, 0.3f * 0.06f}));

TEST(WobbixGlueTest, GlueHoldsWithin55AndBreaksBeyond) {
    for (const float distance : {54.5f, 55.5f}) {
        // No world: nothing moves the vertex before the glue step, the anchor distance stays as set.
        auto body = MakeRound(nullptr, 8, 20.0f, 0.0f, 0.0f);
        TWobbixVertex& vertex = body->Vertices[0];
        vertex.Glued = true;
        vertex.GlueX = vertex.X;
        vertex.GlueY = vertex.Y + distance;
        vertex.GlueBreak = wx::GlueBreakDistance;
        vertex.GluePull = 0.01f;
        body->GluedCount = 1;
        body->Update();
        if (distance < 55.0f) {
            EXPECT_TRUE(vertex.Glued);
            EXPECT_EQ(body->GluedCount, 1);
            // The free vertex beside it shows what gravity and friction gave: the glue pulls (55 - 54.5) x
            // 0.01 more towards the anchor.
            EXPECT_NEAR(vertex.VelY - body->Vertices[1].VelY, 0.005f, 1e-4f);
        } else {
            EXPECT_FALSE(vertex.Glued);
            EXPECT_EQ(body->GluedCount, 0);
            EXPECT_EQ(body->GlueBreaks, 1);
        }
    }
}

// ---- Falling and resting ----

// A soft body never stops quite dead: it rests when its centre stays within a small band and moves slowly.
TEST(WobbixStepTest, DropsOntoTheFloorNeverCrossesItAndComesToRest) {
    for (const int32_t vertices : {12, 24}) {
        TBoxWorld world;
        auto body = MakeRound(&world, vertices, 30.0f, 0.0f, -150.0f);
        world.Bodies.push_back(body.get());
        bool landed = false;
        float lowest = 1.0e9f;
        float highest = -1.0e9f;
        float fastest = 0.0f;
        for (int32_t step = 0; step < 300; ++step) {
            world.StepAll();
            ASSERT_LT(DepthBelowFloor(*body), 0.0f) << vertices << " vertices, step " << step;
            landed = landed || body->ContactCount > 0;
            if (step >= 250) {
                lowest = std::min(lowest, body->CenterY);
                highest = std::max(highest, body->CenterY);
                fastest = std::max({fastest, std::fabs(body->CenterVelX), std::fabs(body->CenterVelY)});
            }
        }
        EXPECT_TRUE(landed);
        EXPECT_GT(body->ContactCount, 0);
        EXPECT_LT(highest - lowest, 2.0f) << vertices << " vertices";
        EXPECT_LT(fastest, 0.5f) << vertices << " vertices";
        // Squashed a little, it still stands about its own size above the floor.
        EXPECT_LT(highest, -22.0f);
        EXPECT_GT(lowest, -32.0f);
    }
}

// A body dead and not visible makes no draw; every other body makes at least the first stage draw.
TEST(WobbixStepTest, AnAcidBurnHurtsAgainOnceTheHurtTimerHasRunOut) {
    TBoxWorld world;
    std::unique_ptr<TWobbix> body = MakeRound(&world, 12, 20.0f, 400.0f, FloorY(400.0f) - 30.0f);
    body->Participant = true;
    world.Bodies.push_back(body.get());
    body->ShrinkVertex(0, 0.99f);
    const int32_t hurt = body->HurtTimer;
    ASSERT_GE(hurt, 70);
    ASSERT_LT(hurt, 170);
    // A burn while the timer runs does not hurt anew.
    world.StepAll();
    body->ShrinkVertex(1, 0.99f);
    EXPECT_EQ(body->HurtTimer, hurt - 1);
    for (int32_t step = 1; step < hurt + 5; ++step) {
        world.StepAll();
    }
    EXPECT_EQ(body->HurtTimer, 0);
    body->ShrinkVertex(2, 0.99f);
    EXPECT_GE(body->HurtTimer, 70);
}

TEST(WobbixStepTest, OnlyAHiddenDeadBodySkipsTheRandomDraws) {
    auto body = MakeRound(nullptr, 8, 20.0f, 0.0f, 0.0f);
    wx::TRandomState state;
    wx::TRandomScope scope(state);
    body->Dead = true;
    body->Visible = false;
    body->RespawnDelay = 0;
    state.RandSeed = 5;
    body->Update();
    EXPECT_EQ(state.RandSeed, 5u);
    body->Dead = false;
    body->Visible = true;
    body->Update();
    EXPECT_NE(state.RandSeed, 5u);
}

// ---- Water ----

// Water below a surface line; the bodies read its factors from the world, so an empty water stands for it.
class TPoolWorld : public TWobbixWorld {
public:
    explicit TPoolWorld(float surface) : Surface(surface) {}

    wx::TWater* FindWaterAt(TMyPoint point) override { return point.Y > Surface ? PoolTag() : nullptr; }
    wx::TWaterInfo WaterProperties(const wx::TWater* water) const override {
        wx::TWaterInfo info;
        info.SurfaceLevel = water != nullptr ? Surface : 0.0f;
        return info;
    }
    static wx::TWater* PoolTag() {
        static wx::TWater pool(nullptr);
        return &pool;
    }

    float Surface;
};

struct HalfInWaterCase {
    int32_t Vertices;
    // The water surface relative to the body centre.
    float Surface;
    int32_t ExpectedInWater;
    bool HalfInWater;
};

class WobbixHalfInWaterTest : public ::testing::TestWithParam<HalfInWaterCase> {};

TEST_P(WobbixHalfInWaterTest, NeedsHalfTheVerticesAndAtLeastOne) {
    const HalfInWaterCase& water = GetParam();
    TPoolWorld world(water.Surface);
    auto body = MakeRound(&world, water.Vertices, 30.0f, 0.0f, 0.0f);
    world.Surface = water.Surface;
    body->Update();
    int32_t inWater = 0;
    for (const TWobbixVertex& vertex : body->Vertices) {
        inWater += vertex.InWater ? 1 : 0;
    }
    ASSERT_EQ(inWater, water.ExpectedInWater);
    EXPECT_EQ(body->InWaterCount, inWater);
    EXPECT_EQ(body->HalfInWater, water.HalfInWater);
    EXPECT_EQ(body->AnyInWater, inWater >= 1);
    EXPECT_EQ(body->AllInWater, inWater >= 1 && inWater == water.Vertices);
    EXPECT_EQ(body->Water, inWater >= 1 ? TPoolWorld::PoolTag() : nullptr);
}

// A single vertex (half of one is none) and rings of 16: the ring's vertices at y = 30 sin(i x 22.5 deg).
INSTANTIATE_TEST_SUITE_P(Counts, WobbixHalfInWaterTest,
                         ::testing::Values(HalfInWaterCase{1, 10.0f, 0, false}, HalfInWaterCase{1, -10.0f, 1, true},
                                           HalfInWaterCase{16, 25.0f, 3, false}, HalfInWaterCase{16, 1.0f, 7, false},
                                           HalfInWaterCase{16, -1.0f, 9, true}, HalfInWaterCase{16, -40.0f, 16, true}));

TEST(WobbixWaterTest, WaterLiftsAndSlowsTheSubmergedVertices) {
    TPoolWorld world(-100.0f);
    auto body = MakeRound(&world, 12, 20.0f, 0.0f, 0.0f);
    body->Update();
    ASSERT_TRUE(body->AllInWater);
    // Gravity 1 times the water's factor -1, then the water friction of material 0.
    for (const TWobbixVertex& vertex : body->Vertices) {
        EXPECT_NEAR(vertex.VelY, -0.994f, 1e-4f);
    }
    EXPECT_FLOAT_EQ(body->Depth, body->CenterY + 100.0f);
}

// ---- Teleport ----

TEST(WobbixTeleportTest, FadesOutMovesAtHalfTimeAndFadesIn) {
    auto body = MakeRound(nullptr, 8, 20.0f, 0.0f, 0.0f);
    body->StartTeleportFade({300.0f, -50.0f});
    std::vector<int32_t> alpha;
    for (int32_t step = 0; step < 100; ++step) {
        body->Update();
        alpha.push_back(body->TeleportAlpha);
        if (step < 49) {
            EXPECT_NEAR(body->CenterX, 0.0f, 1e-3f);
        } else if (step == 49) {
            EXPECT_NEAR(body->CenterX, 300.0f, 1e-3f);
        }
    }
    EXPECT_FALSE(body->TeleportPending);
    // 255 - trunc((50 x 510 - 99 x 255) / 50).
    EXPECT_EQ(alpha[0], 250);
    EXPECT_EQ(alpha[49], 0);
    EXPECT_EQ(alpha[99], 255);
    for (size_t i = 1; i < 50; ++i) {
        EXPECT_LE(alpha[i], alpha[i - 1]);
    }
    for (size_t i = 51; i < 100; ++i) {
        EXPECT_GE(alpha[i], alpha[i - 1]);
    }
}

TEST(WobbixTeleportTest, FadeWithoutAHalfKeepsTheBodyShown) {
    auto body = MakeRound(nullptr, 8, 20.0f, 0.0f, 0.0f);
    body->TeleportPending = true;
    body->TeleportFade = 3;
    body->TeleportFadeHalf = 0;
    for (int32_t step = 0; step < 3; ++step) {
        body->Update();
        EXPECT_EQ(body->TeleportAlpha, 255);
    }
    EXPECT_FALSE(body->TeleportPending);
}

// ---- Rolling ----

// The tutorial script steers: the simplest source of the input stage to hold a key with.
class TScriptedKeys : public wx::TTutorialKeys {
public:
    bool InjectKeys(wx::TControlFlags& flags, bool playerCharacter) override {
        static_cast<void>(playerCharacter);
        flags.ClearControls();
        flags.RollLeft = Left;
        flags.RollRight = Right;
        flags.BrakeHeld = Brake;
        return true;
    }
    bool Left = false;
    bool Right = false;
    bool Brake = false;
};

class TScriptedWorld : public TBoxWorld {
public:
    wx::TTutorialKeys* Tutorial() override { return &Keys; }
    TScriptedKeys Keys;
};

struct RollCase {
    bool Left;
    bool Right;
    // -1 travels left, +1 right.
    float Direction;
};

class WobbixRollTest : public ::testing::TestWithParam<RollCase> {};

TEST_P(WobbixRollTest, HeldRollKeyRollsTheBodyThatWay) {
    const RollCase& roll = GetParam();
    TScriptedWorld world;
    auto body = MakeRound(&world, 16, 30.0f, 0.0f, -40.0f);
    body->Participant = true;
    // Any slot will do: the script steers the body before the slot is looked at.
    static int slot = 0;
    body->PlayerSlot = &slot;
    world.Bodies.push_back(body.get());
    for (int32_t step = 0; step < 150; ++step) {
        world.StepAll();
    }
    const float startX = body->CenterX;
    world.Keys.Left = roll.Left;
    world.Keys.Right = roll.Right;
    for (int32_t step = 0; step < 100; ++step) {
        world.StepAll();
        ASSERT_LT(DepthBelowFloor(*body), 0.0f);
    }
    EXPECT_GT((body->CenterX - startX) * roll.Direction, 30.0f);
    // Rolling left turns the body anticlockwise on the screen, which lowers its angle.
    EXPECT_GT(body->Spin * roll.Direction, 0.0f);
    // The brake stops it again.
    world.Keys.Left = false;
    world.Keys.Right = false;
    world.Keys.Brake = true;
    for (int32_t step = 0; step < 200; ++step) {
        world.StepAll();
    }
    EXPECT_LT(std::fabs(body->Spin), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Directions, WobbixRollTest,
                         ::testing::Values(RollCase{true, false, -1.0f}, RollCase{false, true, 1.0f}));

// ---- Jump ----

// A body resting on the floor of its own world.
struct RestingBody {
    explicit RestingBody(int32_t material = 0, float jumpFactor = 1.0f) {
        world.JumpFactorValue = jumpFactor;
        body = MakeRound(&world, 16, 30.0f, 0.0f, -40.0f, material);
        body->Participant = true;
        world.Bodies.push_back(body.get());
        for (int32_t step = 0; step < 200; ++step) {
            world.StepAll();
        }
    }

    // One step with the jump key going down in it (the body has no player slot, so its flags stay as set).
    void StepWithJumpPress() {
        body->Controls.JumpHeld = true;
        body->Controls.JumpPressed = true;
        world.StepAll();
        body->Controls.JumpPressed = false;
    }

    TBoxWorld world;
    std::unique_ptr<TWobbix> body;
};

TEST(WobbixJumpTest, FlatGroundJumpsStraightUpWithTheJumpFactor) {
    for (const float factor : {1.0f, 1.5f}) {
        RestingBody resting(0, factor);
        ASSERT_GT(resting.body->ContactCount, 0);
        resting.StepWithJumpPress();
        EXPECT_EQ(resting.body->JumpTimer, 50);
        EXPECT_EQ(resting.body->JumpWindow, 0);
        EXPECT_EQ(resting.world.Jumps, 1);
        const TMyPoint velocity = MeanVelocity(*resting.body);
        EXPECT_NEAR(velocity.X, 0.0f, 0.3f);
        EXPECT_NEAR(velocity.Y, -11.0f * factor, 0.5f);
        // The next step carries it up, off the floor.
        resting.world.StepAll();
        EXPECT_LT(resting.body->CenterVelY, -5.0f);
    }
}

TEST(WobbixJumpTest, MaterialOneNeverJumps) {
    RestingBody resting(1);
    ASSERT_EQ(resting.body->Material, 1);
    for (int32_t step = 0; step < 30; ++step) {
        resting.StepWithJumpPress();
        EXPECT_EQ(resting.body->JumpTimer, 0);
        EXPECT_EQ(resting.body->JumpWindow, 0);
    }
    EXPECT_EQ(resting.world.Jumps, 0);
}

TEST(WobbixJumpTest, NearSurfaceWaitsFourStepsOfGraceThenJumps) {
    TBoxWorld world;
    world.GravityValue = 0.0f;
    // The lowest vertex floats 5 units above the floor: near it, not touching it.
    auto body = MakeRound(&world, 16, 30.0f, 0.0f, -35.0f);
    body->Participant = true;
    world.Bodies.push_back(body.get());
    body->Controls.JumpHeld = true;
    body->Controls.JumpPressed = true;
    for (int32_t step = 1; step <= 5; ++step) {
        world.StepAll();
        body->Controls.JumpPressed = false;
        ASSERT_EQ(body->ContactCount, 0);
        if (step < 5) {
            EXPECT_EQ(body->JumpTimer, 0) << "step " << step;
            EXPECT_EQ(body->JumpGrace, 4 - step);
        } else {
            EXPECT_EQ(body->JumpTimer, 50);
            EXPECT_NEAR(MeanVelocity(*body).Y, -11.0f, 0.5f);
        }
    }
}

// The jump key pressed some steps before landing: the first step on which a jump push happens, or -1.
int32_t JumpStepAfterPress(int32_t pressStep, int32_t lastStep) {
    TBoxWorld world;
    auto body = MakeRound(&world, 16, 30.0f, 0.0f, -300.0f);
    body->Participant = true;
    world.Bodies.push_back(body.get());
    for (int32_t step = 1; step <= lastStep; ++step) {
        body->Controls.JumpHeld = step >= pressStep;
        body->Controls.JumpPressed = step == pressStep;
        world.StepAll();
        if (body->JumpTimer == 50) {
            return step;
        }
    }
    return -1;
}

TEST(WobbixJumpTest, WindowCarriesAPressInTheAirUpToTheLanding) {
    // The step of the first contact of an undisturbed fall.
    int32_t landing = -1;
    {
        TBoxWorld world;
        auto body = MakeRound(&world, 16, 30.0f, 0.0f, -300.0f);
        world.Bodies.push_back(body.get());
        for (int32_t step = 1; step <= 200 && landing < 0; ++step) {
            world.StepAll();
            if (body->ContactCount > 0) {
                landing = step;
            }
        }
    }
    ASSERT_GT(landing, 30);
    const int32_t early = JumpStepAfterPress(landing - 20, landing + 40);
    EXPECT_GE(early, landing - 4);
    EXPECT_LE(early, landing);
    EXPECT_EQ(JumpStepAfterPress(landing - 26, landing + 40), -1);
}

// Jump called by hand on bodies whose contacts are set by hand.
struct JumpCase {
    bool TouchesBody;
    float OwnShare;
    float PartnerShare;
};

class WobbixSharedJumpTest : public ::testing::TestWithParam<JumpCase> {};

TEST_P(WobbixSharedJumpTest, PushIsSharedWithATouchedBody) {
    const JumpCase& jump = GetParam();
    auto self = MakeRound(nullptr, 8, 20.0f, 0.0f, 0.0f);
    auto other = MakeRound(nullptr, 8, 20.0f, 0.0f, 40.0f);
    // Vertex 2 is the lowest one of the ring: the push goes straight up.
    TWobbixVertex& bottom = self->Vertices[2];
    ASSERT_NEAR(bottom.Y, 20.0f, 1e-4f);
    bottom.Contact = true;
    bottom.Slide = 1.0f;
    bottom.ContactBody = jump.TouchesBody ? other.get() : nullptr;
    self->JumpWindow = 10;
    int32_t grace = 4;
    ASSERT_TRUE(self->Jump(grace, 11));
    EXPECT_EQ(self->JumpTimer, 50);
    for (const TWobbixVertex& vertex : self->Vertices) {
        EXPECT_NEAR(vertex.VelX, 0.0f, 1e-4f);
        EXPECT_NEAR(vertex.VelY, -11.0f * jump.OwnShare, 1e-4f);
    }
    for (const TWobbixVertex& vertex : other->Vertices) {
        EXPECT_NEAR(vertex.VelY, 11.0f * jump.PartnerShare, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Partners, WobbixSharedJumpTest,
                         ::testing::Values(JumpCase{false, 1.0f, 0.0f}, JumpCase{true, 0.79f, 0.79f}));

TEST(WobbixJumpTest, NoContactNoJump) {
    auto body = MakeRound(nullptr, 8, 20.0f, 0.0f, 0.0f);
    body->JumpWindow = 10;
    int32_t grace = 4;
    EXPECT_FALSE(body->Jump(grace, 11));
    EXPECT_EQ(grace, 4);
    EXPECT_EQ(body->JumpTimer, 0);
}

// ---- Determinism ----

struct RunState {
    std::vector<float> Values;
};

// Two bodies dropped onto each other and onto a slippery, sticky floor, one of them jumping now and then.
RunState RunScenario(int32_t steps) {
    wx::TRandomState random;
    wx::TRandomScope scope(random);
    TBoxWorld world(0.3f, 0.2f);
    auto lower = MakeRound(&world, 12, 25.0f, 0.0f, -60.0f, 0);
    auto upper = MakeRound(&world, 20, 30.0f, 15.0f, -180.0f, 2);
    lower->Participant = true;
    upper->Participant = true;
    upper->Id = 2;
    world.Bodies = {lower.get(), upper.get()};
    RunState state;
    for (int32_t step = 0; step < steps; ++step) {
        lower->Controls.JumpHeld = step % 60 < 5;
        lower->Controls.JumpPressed = step % 60 == 0;
        world.StepAll();
    }
    for (const TWobbix* body : world.Bodies) {
        for (const TWobbixVertex& v : body->Vertices) {
            state.Values.insert(state.Values.end(), {v.X, v.Y, v.VelX, v.VelY, v.ForceX, v.ForceY});
        }
        state.Values.insert(state.Values.end(), {body->CenterX, body->CenterY, body->Spin, body->MaxSpringForce});
    }
    state.Values.push_back(static_cast<float>(random.RandSeed));
    return state;
}

TEST(WobbixStepTest, TwoIdenticalRunsGiveBitIdenticalState) {
    const RunState first = RunScenario(600);
    const RunState second = RunScenario(600);
    ASSERT_EQ(first.Values.size(), second.Values.size());
    EXPECT_EQ(std::memcmp(first.Values.data(), second.Values.data(), first.Values.size() * sizeof(float)), 0);
}

} // namespace
