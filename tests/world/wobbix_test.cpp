/*
 * Checks the life of a soft body with no game around it: creation, placing, material, figure
 * changes, scaling, rotation, gravity, damage and random velocity. Most cases fill the body's own
 * figure with a ring of points, let the body build its vertices and spring table from it, call one
 * operation and read the public fields back. Regular rings are used because their chords and
 * centre can be worked out by hand. Two tables have to be kept apart when reading the checks: the
 * springs in the figure are the target shape, and the springs in the vertices are what the body
 * currently has.
 */
#include "world/wobbix.h"

#include "world/sets.h"
#include "world/wob_figure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace wx {
namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Gives the body's figure n points on a circle (or the points given) and builds its springs.
void SetRing(TWobFigure& figure, int32_t n, float radius, int32_t material = 0) {
    figure.Material = material;
    figure.SetCount(n);
    for (int32_t i = 0; i < n; ++i) {
        // Point 0 lies at (radius, 0), and for an even n point n/2 lies opposite it. The spring
        // between those two is therefore 2 * radius long, which many checks below rely on.
        const double angle = 2.0 * std::numbers::pi * i / n;
        figure.Points[static_cast<size_t>(i)].X = static_cast<float>(radius * std::cos(angle));
        figure.Points[static_cast<size_t>(i)].Y = static_cast<float>(radius * std::sin(angle));
        figure.TexCoords[static_cast<size_t>(i)] = {static_cast<float>(i), 0.5f};
    }
    // Springs are built last because their rest lengths come from the point positions set in the
    // loop.
    figure.BuildSprings();
}

// A body without a world, wearing a ring figure and placed at (100, 200). The figure is filled
// before PlaceAt because placing is what gives the body its vertices. With the default radius of
// 40, vertex 0 starts at x = 140.
struct Body {
    explicit Body(int32_t n, float radius = 40.0f, int32_t material = 0) : W(nullptr, 1, 0, 0.0f, 0.0f, nullptr) {
        SetRing(*W.Figure, n, radius, material);
        W.Material = material;
        W.PlaceAt(true, 100.0f, 200.0f);
    }
    TWobbix W;
};

TEST(Wobbix, CreationAndPlacing) {
    TWobbix empty(nullptr, 3, 12, 5.0f, 6.0f, nullptr);
    EXPECT_EQ(empty.Id, 3);
    EXPECT_EQ(empty.FigureId, 12);
    EXPECT_EQ(empty.BaseFigureId, 12);
    EXPECT_EQ(empty.Count, 0) << "no vertices until a figure is applied";
    EXPECT_EQ(empty.CameraPoint.X, 5.0f);
    EXPECT_EQ(empty.BodyColor, 0xFFFFFFFFu);
    EXPECT_EQ(empty.RollingSounds[1].SpinHigh, 40.0f);
    EXPECT_EQ(empty.RollingSounds[2].SpinHigh, 60.0f);
    EXPECT_EQ(empty.RollingSounds[0].SpinHigh, 80.0f);
    EXPECT_EQ(empty.FirstVertex().X, 0.0f) << "a body without vertices reads 0 for vertex 0";
    // With no vertices the updates have nothing to work on. A centre divided by a zero vertex
    // count would be NaN and fail the CenterX check below.
    empty.UpdateCentre();
    empty.UpdateAngle();
    empty.UpdateBounds();
    empty.UpdateGravityPull();
    empty.BuildSprings(false);
    EXPECT_EQ(empty.CenterX, 0.0f);

    Body body(8);
    TWobbix& w = body.W;
    ASSERT_EQ(w.Count, 8);
    EXPECT_EQ(w.SpawnX, 100.0f);
    EXPECT_TRUE(w.GroupCheckPending);
    EXPECT_NEAR(w.CenterX, 100.0f, 1e-4f);
    EXPECT_NEAR(w.CenterY, 200.0f, 1e-4f);
    // The ring reaches 40 to each side of the centre: 100 - 40 = 60 on the left and 200 + 40 = 240
    // at the bottom. Y grows downwards, so the bottom is the larger value.
    EXPECT_NEAR(w.Bounds.Left, 60.0f, 1e-4f);
    EXPECT_NEAR(w.Bounds.Bottom, 240.0f, 1e-4f);
    for (int32_t i = 0; i < 8; ++i) {
        const TWobbixVertex& v = w.Vertices[static_cast<size_t>(i)];
        EXPECT_EQ(v.Index, i);
        EXPECT_EQ(v.Next, (i + 1) % 8);
        // i + 7 stands for i - 1 without going negative: vertex 0 gets 7, which closes the ring.
        EXPECT_EQ(v.Prev, (i + 7) % 8);
        EXPECT_EQ(v.OldX, v.X);
        EXPECT_EQ(v.U, static_cast<float>(i));
        // The table is full, with one entry for each vertex including the vertex itself.
        EXPECT_EQ(v.Springs.size(), 8u);
    }
    EXPECT_EQ(w.BlendFrom.size(), 8u);
    EXPECT_EQ(w.FirstVertex().X, w.Vertices[0].X);
}

TEST(Wobbix, SpringsOfCoincidingPointsAreInert) {
    TWobbix w(nullptr, 1, 0, 0.0f, 0.0f, nullptr);
    // The vertices must exist before SetMaterial, because a body without vertices does not take
    // over elasticity and damping, and the stiffness below depends on elasticity.
    w.SetVertexCount(3);
    w.SetMaterial(0);
    w.Vertices[0].X = 5.0f;
    w.Vertices[1].X = 5.0f;
    w.Vertices[2].X = -5.0f;
    w.BuildSprings(false);
    // Stiffness divides by the rest length, so a length of 0 is a special case that gives 0
    // instead of infinity. Vertices 0 and 1 share a position and hit it, as does each diagonal
    // entry.
    EXPECT_EQ(w.SpringStiffness(0.0f), 0.0f);
    EXPECT_EQ(w.Vertices[0].Springs[1].Rest, 0.0f);
    EXPECT_EQ(w.Vertices[0].Springs[1].Stiffness, 0.0f);
    EXPECT_EQ(w.Vertices[2].Springs[2].Stiffness, 0.0f) << "the diagonal";
    EXPECT_FLOAT_EQ(w.Vertices[0].Springs[2].Rest, 10.0f);
    EXPECT_FLOAT_EQ(w.Vertices[2].Springs[0].Stiffness, 40.0f / 10.0f * w.Elasticity);
    // KeepRest recomputes only the stiffness.
    w.Vertices[0].Springs[2].Rest = 20.0f;
    // Rest 20 and elasticity 2 give 40 / 20 * 2 = 4. Had the rest length been measured again from
    // the positions, it would return to 10 and the stiffness would be 8.
    w.Elasticity = 2.0f;
    w.BuildSprings(true);
    EXPECT_FLOAT_EQ(w.Vertices[0].Springs[2].Rest, 20.0f);
    EXPECT_FLOAT_EQ(w.Vertices[0].Springs[2].Stiffness, 4.0f);
}

TEST(Wobbix, SetMaterialTable) {
    struct Case {
        int32_t Given;
        int32_t Stored;
        int32_t Row; // the table row copied, -1 for none
    };
    // A negative number is stored as 0, while 7 is stored as given although no row is copied for
    // it. Material 4 is absent because it uses two rows and has its own test.
    const Case cases[] = {{-3, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {5, 5, 5}, {7, 7, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Given);
        Body body(6);
        TWobbix& w = body.W;
        for (TWobbixVertex& v : w.Vertices) {
            // -9 marks values that were not overwritten. It must disappear when a row is copied
            // and survive when there is none.
            v.AirFriction = -9.0f;
        }
        w.Elasticity = -9.0f;
        w.SetMaterial(c.Given);
        EXPECT_EQ(w.Material, c.Stored);
        EXPECT_EQ(w.Figure->Material, c.Stored);
        TMaterialValues values{};
        if (c.Row < 0) {
            EXPECT_EQ(w.Vertices[3].AirFriction, -9.0f);
            EXPECT_EQ(w.Elasticity, -9.0f);
            continue;
        }
        ASSERT_TRUE(Sets.GetMaterial(c.Row, false, values));
        for (const TWobbixVertex& v : w.Vertices) {
            EXPECT_EQ(v.AirGravity, values.AirGravity);
            EXPECT_EQ(v.AirFriction, values.AirFriction);
            EXPECT_EQ(v.AirRoll, values.AirRoll);
            EXPECT_EQ(v.WaterFriction, values.WaterFriction);
            EXPECT_EQ(v.WaterRoll, values.WaterRoll);
        }
        EXPECT_EQ(w.Elasticity, values.Elasticity);
        EXPECT_EQ(w.Damping, values.Damping);
    }

    // A body without vertices keeps its elasticity and damping.
    TWobbix empty(nullptr, 1, 0, 0.0f, 0.0f, nullptr);
    empty.Elasticity = 7.0f;
    empty.SetMaterial(2);
    EXPECT_EQ(empty.Elasticity, 7.0f);
}

TEST(Wobbix, TwoRowMaterialSplitsByHeight) {
    TMaterialValues upper{};
    TMaterialValues lower{};
    ASSERT_TRUE(Sets.GetMaterial(4, false, upper));
    ASSERT_TRUE(Sets.GetMaterial(4, true, lower));
    // Points at heights 0, 0.5, 0.9 and 1 of the figure: the last two take the lower row.
    TWobbix w(nullptr, 1, 0, 0.0f, 0.0f, nullptr);
    w.Figure->SetCount(4);
    // Y runs from 0 to 100, so 50 is height 0.5 and 90 is height 0.9. The switch to the lower row
    // falls somewhere between these two; the test does not pin the exact limit.
    const float heights[] = {0.0f, 50.0f, 90.0f, 100.0f};
    for (size_t i = 0; i < 4; ++i) {
        w.Figure->Points[i].X = static_cast<float>(i);
        w.Figure->Points[i].Y = heights[i];
    }
    w.SetVertexCount(4);
    w.SetMaterial(4);
    EXPECT_EQ(w.Vertices[0].AirRoll, upper.AirRoll);
    EXPECT_EQ(w.Vertices[1].AirGravity, upper.AirGravity);
    EXPECT_EQ(w.Vertices[2].AirGravity, lower.AirGravity);
    EXPECT_EQ(w.Vertices[3].WaterRoll, lower.WaterRoll);
    // Elasticity is held once per body, so it comes from the upper row even though half of the
    // vertices took the lower one.
    EXPECT_EQ(w.Elasticity, upper.Elasticity);

    // Another point count than the body: only the number changes.
    TWobbix other(nullptr, 1, 0, 0.0f, 0.0f, nullptr);
    other.Figure->SetCount(4);
    other.Figure->Points[3].Y = 10.0f;
    // Five vertices against four figure points: the heights come from the figure's points, so they
    // cannot be matched to the vertices and the vertex values stay at 0.
    other.SetVertexCount(5);
    other.SetMaterial(4);
    EXPECT_EQ(other.Material, 4);
    EXPECT_EQ(other.Vertices[0].AirGravity, 0.0f);
}

TEST(Wobbix, UpdateAngleSamplesFiveVerticesAtMost) {
    struct Case {
        int32_t Count;
        std::vector<int32_t> Sampled;
    };
    // The expected indices spread evenly from the first vertex to the last, rounded down: for 20
    // vertices k * 19 / 4 gives 0, 4, 9, 14 and 19. A single vertex gives no sample at all.
    const Case cases[] = {{1, {}}, {2, {0, 1}}, {3, {0, 1, 2}}, {5, {0, 1, 2, 3, 4}}, {20, {0, 4, 9, 14, 19}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Count);
        Body body(c.Count);
        TWobbix& w = body.W;
        for (TWobbixVertex& v : w.Vertices) {
            // 99 marks a vertex as not sampled; a different value afterwards shows that
            // UpdateAngle wrote to it.
            v.Angle = 99.0f;
        }
        // Spin is the new body angle minus the previous one. The unturned body measures 0, so the
        // result is 0 - 0.25 = -0.25 and the old spin of 0.5 is replaced.
        w.BodyAngle = 0.25f;
        w.Spin = 0.5f;
        w.UpdateAngle();
        std::vector<int32_t> sampled;
        for (int32_t i = 0; i < c.Count; ++i) {
            if (w.Vertices[static_cast<size_t>(i)].Angle != 99.0f) {
                sampled.push_back(i);
            }
        }
        EXPECT_EQ(sampled, c.Sampled);
        if (c.Count < 2) {
            EXPECT_EQ(w.BodyAngle, 0.25f);
            EXPECT_EQ(w.Spin, 0.5f);
        } else {
            EXPECT_NEAR(w.BodyAngle, 0.0f, 1e-4f) << "the body lies as its figure";
            EXPECT_NEAR(w.Spin, -0.25f, 1e-4f);
        }
    }
}

TEST(Wobbix, SpinStaysWithinHalfATurnThroughFullRevolutions) {
    Body body(12);
    TWobbix& w = body.W;
    w.UpdateAngle();
    // Turning the body by 0.3 rad a step for three revolutions: the body angle wraps, the spin never jumps.
    const float step = 0.3f;
    // 63 steps of 0.3 make 18.9 rad, just over three turns. The first wrap comes at step 11, where
    // 3.3 becomes about -2.98. The plain difference from 3.0 would be -5.98, and adding a full
    // turn brings the spin back to 0.3.
    for (int32_t k = 1; k <= 63; ++k) {
        w.Rotate(-step);
        w.UpdateCentre();
        w.UpdateAngle();
        EXPECT_NEAR(w.Spin, step, 1e-3f) << k;
        EXPECT_GE(w.BodyAngle, -Pi);
        EXPECT_LE(w.BodyAngle, Pi);
    }
}

TEST(Wobbix, ApplyFigureResizesAndBlends) {
    // 12 points onto 16 vertices without Force: resized, the whole table copied.
    Body shrinking(16, 40.0f);
    SetRing(*shrinking.W.Figure, 12, 30.0f);
    shrinking.W.ApplyFigure(false, 1.0f, false);
    ASSERT_EQ(shrinking.W.Count, 12);
    EXPECT_EQ(shrinking.W.BlendTo.size(), 12u);
    for (int32_t i = 0; i < 12; ++i) {
        const TWobbixVertex& v = shrinking.W.Vertices[static_cast<size_t>(i)];
        ASSERT_EQ(v.Springs.size(), 12u);
        EXPECT_FLOAT_EQ(v.Springs[3].Rest, shrinking.W.Figure->Points[static_cast<size_t>(i)].Springs[3].Rest);
        EXPECT_EQ(v.RestX, shrinking.W.Figure->Points[static_cast<size_t>(i)].X);
        EXPECT_EQ(v.Next, (i + 1) % 12);
        EXPECT_NE(v.AirFriction, 0.0f) << "the vertices have their material";
    }
    EXPECT_NEAR(shrinking.W.Vertices[0].RestRadius, 30.0f, 1e-4f);

    // Same count, no Force: only rest offsets and texture coordinates.
    Body same(16, 40.0f);
    // 1234 is a marker no ring of this size could produce. It must survive, since without Force an
    // equal point count leaves the spring table alone.
    same.W.Vertices[0].Springs[5].Rest = 1234.0f;
    SetRing(*same.W.Figure, 16, 20.0f);
    same.W.Figure->TexCoords[2] = {0.25f, 0.75f};
    same.W.SizeFactor = 3.0f;
    same.W.ApplyFigure(false, 1.0f, false);
    EXPECT_EQ(same.W.Vertices[0].Springs[5].Rest, 1234.0f);
    EXPECT_EQ(same.W.Vertices[2].U, 0.25f);
    EXPECT_EQ(same.W.Vertices[2].V, 0.75f);
    EXPECT_EQ(same.W.SizeFactor, 3.0f);
    EXPECT_NEAR(same.W.Vertices[4].RestRadius, 20.0f, 1e-4f);

    // Force with a factor: the table moves part of the way.
    Body blended(16, 40.0f);
    // Spring 8 of 16 spans the ring, so it goes from 80 towards 40 and a factor of 0.25 leaves it
    // at 70. The stiffness is blended by the same factor on its own, not recomputed from the
    // blended length.
    const float before = blended.W.Vertices[0].Springs[8].Rest;
    const float stiffBefore = blended.W.Vertices[0].Springs[8].Stiffness;
    SetRing(*blended.W.Figure, 16, 20.0f);
    const TSpring target = blended.W.Figure->Points[0].Springs[8];
    blended.W.SizeFactor = 3.0f;
    blended.W.ApplyFigure(false, 0.25f, true);
    EXPECT_FLOAT_EQ(blended.W.Vertices[0].Springs[8].Rest, before + 0.25f * (target.Rest - before));
    EXPECT_FLOAT_EQ(blended.W.Vertices[0].Springs[8].Stiffness, stiffBefore + 0.25f * (target.Stiffness - stiffBefore));
    // Force also resets the size factor to 1, unlike the unforced call above, which kept 3.
    EXPECT_EQ(blended.W.SizeFactor, 1.0f);
    EXPECT_NEAR(blended.W.Vertices[0].X, 140.0f, 1e-4f) << "positions are not changed";
    EXPECT_FLOAT_EQ(blended.W.CenterV, 0.5f);
}

TEST(Wobbix, MorphGrowsTheRingAndEndsOnTheFigure) {
    Body body(12, 30.0f);
    TWobbix& w = body.W;
    // This has to be a copy, because Morph resizes the vertex array and a reference into it could
    // dangle.
    const TWobbixVertex last = w.Vertices[11];
    const float before = w.Vertices[0].Springs[6].Rest;
    SetRing(*w.Figure, 16, 30.0f);
    const float target = w.Figure->Points[0].Springs[6].Rest;
    w.Morph(true);
    EXPECT_EQ(w.MorphLeft, 80);
    EXPECT_EQ(w.MorphTotal, 80);
    ASSERT_EQ(w.Count, 16);
    for (int32_t i = 12; i < 16; ++i) {
        const TWobbixVertex& v = w.Vertices[static_cast<size_t>(i)];
        // Added vertices step away from the old last one by 0.5 to the right and 0.5 up each, so
        // vertex 12 is offset by 0.5 and vertex 15 by 2. No two of them share a position.
        EXPECT_FLOAT_EQ(v.X, last.X + 0.5f * static_cast<float>(i - 11)) << i;
        EXPECT_FLOAT_EQ(v.Y, last.Y - 0.5f * static_cast<float>(i - 11)) << i;
    }
    // The starting call already moves the table by 3/80 of the way. The chord was 60 and the
    // target is about 55.43, so it becomes about 59.83.
    EXPECT_FLOAT_EQ(w.Vertices[0].Springs[6].Rest, before + 3.0f / 80.0f * (target - before));
    // The caller counts down; the last step copies the figure's table exactly.
    while (w.MorphLeft >= 1) {
        // The count goes down before the call, so the final Morph sees 0 steps left, and that is
        // the call that lands on the figure.
        w.MorphLeft -= 1;
        w.Morph(false);
    }
    EXPECT_FLOAT_EQ(w.Vertices[0].Springs[6].Rest, target);
    EXPECT_FLOAT_EQ(w.Vertices[0].Springs[6].Stiffness, w.SpringStiffness(target));

    // A morph step without a start (total 0) takes the figure rather than dividing by zero.
    Body unstarted(8, 30.0f);
    SetRing(*unstarted.W.Figure, 8, 10.0f);
    unstarted.W.Morph(false);
    EXPECT_FLOAT_EQ(unstarted.W.Vertices[0].Springs[4].Rest, 20.0f);
}

TEST(Wobbix, ScaleKeepsTheCentreAndTakesTheNewRestShape) {
    Body body(10, 40.0f);
    TWobbix& w = body.W;
    w.Scale(false, 0.25f, 0.25f);
    w.UpdateCentre();
    EXPECT_NEAR(w.CenterX, 100.0f, 1e-4f);
    EXPECT_NEAR(w.CenterY, 200.0f, 1e-4f);
    // The chord across the ring was 80, and 80 * 0.25 = 20.
    EXPECT_NEAR(w.Vertices[0].Springs[5].Rest, 20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(w.SizeFactor, 0.25f);
    w.Scale(true, 2.0f, 2.0f);
    EXPECT_FLOAT_EQ(w.SizeFactor, 0.5f);
    // 160 is 80 * 2, so the figure still had its original size here: the first call, with false,
    // changed only the body. The size factor does accumulate over both calls, 0.25 * 2 = 0.5.
    EXPECT_NEAR(w.Figure->Points[0].Springs[5].Rest, 160.0f, 1e-3f);
}

TEST(Wobbix, GravityDirectionAndPull) {
    // A stand-alone world whose gravity points at a movable centre. The negative strength is there
    // to make the view turn over.
    class Radial final : public TWobbixWorld {
    public:
        bool RadialGravity() const override { return true; }
        TMyPoint GravityCentre() const override { return Centre; }
        float Gravity() const override { return -1.0f; }
        TMyPoint Centre{0.0f, 0.0f};
    };
    Radial world;
    TWobbix w(&world, 1, 0, 0.0f, 0.0f, nullptr);
    SetRing(*w.Figure, 6, 10.0f);
    // Body and gravity centre coincide, so the direction between them has length 0 and cannot be
    // normalised. The expected result is no direction at all.
    w.PlaceAt(true, 0.0f, 0.0f);
    w.UpdateGravityDirection();
    EXPECT_EQ(w.GravityX, 0.0f) << "on the gravity centre the body floats";
    EXPECT_EQ(w.GravityY, 0.0f);
    // The centre is now 100 below the body, and (0, 100) divided by its length gives the direction
    // (0, 1).
    world.Centre = {0.0f, 100.0f};
    w.UpdateGravityDirection();
    EXPECT_NEAR(w.GravityY, 1.0f, 1e-6f);
    EXPECT_NEAR(w.ViewAngle.Current, 0.0f + 180.0f, 1e-3f) << "negative gravity turns the view over";

    // Only vertex 0 is changed, yet all vertices must end with the same pull. The turn of 60
    // degrees has a cosine of 0.5, which takes 0.4 down to 0.2.
    w.Vertices[0].AirGravity = 2.0f;
    TweenInit(w.GravityTurn, 60.0f);
    w.UpdateGravityPull();
    for (const TWobbixVertex& v : w.Vertices) {
        EXPECT_NEAR(v.AirGravityPull, 0.2f, 1e-6f) << "0.4 x cos 60, from vertex 0";
    }
}

TEST(Wobbix, ShrinkVertexRebuildsBothTables) {
    Body body(8, 40.0f, 3);
    TWobbix& w = body.W;
    w.ShrinkVertex(2, 0.5f);
    EXPECT_FLOAT_EQ(w.Damage, 0.5f);
    const TFigurePoint& shrunk = w.Figure->Points[2];
    EXPECT_NEAR(std::hypot(shrunk.X, shrunk.Y), 20.0f, 1e-4f);
    EXPECT_EQ(w.Vertices[2].Springs[5].Rest, shrunk.Springs[5].Rest);
    // Each spring is stored twice, once from either end. Shrinking point 2 must update row 2 and
    // also entry 2 of the other rows, in the body and in the figure, or the two ends would
    // disagree about the length.
    EXPECT_EQ(w.Vertices[5].Springs[2].Rest, shrunk.Springs[5].Rest);
    EXPECT_EQ(w.Figure->Points[5].Springs[2].Stiffness, w.SpringStiffness(shrunk.Springs[5].Rest));
    w.ShrinkVertex(-1, 0.5f);
    w.ShrinkVertex(99, 0.5f);
    // Set only after the two out-of-range calls, so that these still add 0.5 each: 0.5 + 0.5 + 0.5
    // = 1.5. The call for vertex 3 then adds nothing.
    w.AcidProof = true;
    w.ShrinkVertex(3, 0.5f);
    EXPECT_FLOAT_EQ(w.Damage, 1.5f) << "out-of-range vertices still count, an acid-proof body does not";
}

TEST(Wobbix, RandomVelocityDrawsTwiceAVertexXFirst) {
    Body body(3);
    TWobbix& w = body.W;
    // Leaves each vertex at (0.5, 1), so the checks below also show that the random part is added
    // to the existing velocity instead of replacing it.
    w.AddVelocity(1.0f, 2.0f);
    w.ScaleVelocities(0.5f);
    TRandomState state;
    state.RandSeed = 42;
    TRandomState expected = state;
    {
        // The inner block ends this scope before the second one starts, so the body and the
        // expectation each draw from their own state, both seeded with 42.
        TRandomScope scope(state);
        w.AddRandomVelocity(10.0f, 20.0f, 0.5f);
    }
    TRandomScope scope(expected);
    for (const TWobbixVertex& v : w.Vertices) {
        const float r1 = static_cast<float>(Random());
        const float r2 = static_cast<float>(Random());
        // A draw of 0.5 would give 0.5 + 10 * (0.5 * 0.5 + 1) = 13. The order of the two draws
        // matters: swapping them would change both components.
        EXPECT_EQ(v.VelX, 0.5f + 10.0f * (0.5f * r1 + 1.0f));
        EXPECT_EQ(v.VelY, 1.0f + 20.0f * (0.5f * r2 + 1.0f));
    }
    // Three vertices with two draws each make six; equal seeds at the end show that the body drew
    // neither more nor fewer.
    EXPECT_EQ(state.RandSeed, expected.RandSeed);

    // Placing again clears every vertex state.
    w.Vertices[1].Glued = true;
    w.Vertices[1].ForceX = 3.0f;
    // With false the spawn point is left as it was, so SpawnX stays 100 although 0 is passed.
    w.PlaceAt(false, 0.0f, 0.0f);
    EXPECT_EQ(w.SpawnX, 100.0f);
    EXPECT_FALSE(w.Vertices[1].Glued);
    EXPECT_EQ(w.Vertices[1].ForceX, 0.0f);
    EXPECT_EQ(w.Vertices[1].VelY, 0.0f);
}

} // namespace
} // namespace wx
