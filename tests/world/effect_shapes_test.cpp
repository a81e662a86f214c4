// The effect builders of the data writers read back through the game's own records: the rain, the drop
// emitters, the waters and the sways each carry what makes them behave as their kind.

#include "core/mass_file_stream.h"
#include "datagen/decoration_anims.h"
#include "datagen/particle_shapes.h"
#include "datagen/spline_obj_writer.h"
#include "datagen/water_shapes.h"
#include "media/mesh.h"
#include "support/record_stream.h"
#include "world/boost.h"
#include "world/particle_system.h"
#include "world/spline_anim.h"
#include "world/spline_obj.h"
#include "world/water.h"
#include "world/wind.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace wx {
namespace {

namespace dg = datagen;

constexpr float Pi = 3.14159265f;
// The longest edge a water's mesh keeps when it is rebuilt from its outline.
constexpr float WaterRefineEdge = 120.0f;

// The lists a drop emitter may link: two boosts, nothing else.
struct EffectLevel {
    // Two boosts let a wrong link show: the boost drops name index 1, so a reader that resolved it
    // to the first entry would hand back a different pointer.
    EffectLevel() {
        Boosts.Add();
        Boosts.Add();
    }
    // The values must keep the order of the fields in TDropsRecordLinks. Objects, Winds and
    // Characters stay empty here, so a case that links to one of those has to fill its list first.
    TDropsRecordLinks Links() const { return {Objects, Boosts.Items, Winds, Characters, nullptr, nullptr}; }

    // Declared first because the initialiser of Particles takes its address. Members are built in
    // order of declaration and destroyed in reverse, so the level outlasts the other members.
    test::TRecordLevel Level;
    std::vector<std::unique_ptr<TSplineObj>> Objects;
    TBoosts Boosts;
    std::vector<std::unique_ptr<TWind>> Winds;
    std::vector<TWobbix*> Characters;
    // Last, so that its systems leave the boosts while they still exist.
    TParticleSystem_Manager Particles{&Level};
};

TEST(EffectShapesTest, ARainShowerReadsBackWithItsCountScheduleSkidAndSplash) {
    EffectLevel world;
    // The system is created with 300 while the record below carries 150, so a value left over from
    // creation cannot pass for one that was read.
    TParticleSystem* rain = world.Particles.CreateRain(300);
    // The writer function and its record go in on one side and the game's own loader runs on the
    // other, so a field written in the wrong order or size shows up as a wrong value below.
    test::ReadUpToSentinel(
        "rain", test::WrittenBytes(dg::WriteParticleSystem, dg::RainShower(150, 200, 800, 0.3f, 0xFF405060u, 0.1f)),
        [&](TMassFileStream& stream) { return rain->LoadFromStream(stream); });
    EXPECT_EQ(rain->SpawnCount, 150);
    // RainShower takes a single count, 150, and both the spawn count and the fade target must come
    // back with it.
    EXPECT_EQ(rain->FadeTo, 150);
    EXPECT_EQ(rain->FadeStart, 200);
    EXPECT_EQ(rain->FadeLength, 800);
    EXPECT_FLOAT_EQ(rain->Slipperiness, 0.3f);
    EXPECT_FLOAT_EQ(rain->Drift, 0.1f);
    EXPECT_EQ(rain->SplashColour, 0xFF405060u);
    // The streaks are see-through.
    EXPECT_LT(rain->Colour >> 24, 0xFFu);
}

TEST(EffectShapesTest, EachDropEmitterReadsBackAsItsKind) {
    // A case pairs a record with the texture its kind must use and with the checks that hold for
    // that kind alone. What the kinds share is checked once, in the loop below.
    struct EmitterCase {
        const char* Name;
        dg::DropEmitterRecord Record;
        const char* Texture;
        // What the kind needs of the emitter as the game holds it.
        std::function<void(const TParticleSystem&)> Check;
    };
    const std::vector<EmitterCase> cases = {
        {"sparks", dg::SparksEmitter({100.0f, 700.0f}, 30, 60, "FX\\ticks.ogg"), dg::SparkTexture,
         [](const TParticleSystem& system) {
             const TParticleSystem_Emiter& e = *system.Emiter;
             // Y grows downwards in the level, so a negative Y velocity throws the drops up.
             EXPECT_LT(e.Velocity.Y, 0.0f) << "thrown up";
             EXPECT_GT(e.Spread, 1.0f) << "and out to the sides";
             EXPECT_TRUE(e.CycleOn);
             EXPECT_TRUE(e.StartsOff);
             EXPECT_EQ(e.OnTime, 30);
             EXPECT_EQ(e.OffTime, 60);
             EXPECT_EQ(system.CycleSound, "FX\\ticks.ogg");
             EXPECT_GT(e.FadeOutStep, 0);
             EXPECT_GT(system.WindFactor, 0.0f) << "winds blow sparks";
         }},
        {"spray", dg::SprayEmitter({400.0f, 600.0f}, -Pi / 4.0f, 9.0f), dg::WaterDropTexture,
         [](const TParticleSystem& system) {
             const TParticleSystem_Emiter& e = *system.Emiter;
             // The angle of -Pi/4 at speed 9 splits into about 6.364 along X and -6.364 along Y.
             // The sine and cosine round, hence a tolerance here where the fountain below is
             // compared exactly.
             EXPECT_NEAR(e.Velocity.X, 9.0f * std::cos(Pi / 4.0f), 1e-4f);
             EXPECT_NEAR(e.Velocity.Y, -9.0f * std::sin(Pi / 4.0f), 1e-4f);
             EXPECT_GT(e.ImpactFactor, 0.0f) << "a spray wets and pushes what it hits";
             EXPECT_GT(e.TouchProbability, 0.0f);
             EXPECT_FALSE(e.CycleOn);
         }},
        {"fountain", dg::FountainEmitter({900.0f, 745.0f}, 11.0f), dg::WaterDropTexture,
         [](const TParticleSystem& system) {
             const TParticleSystem_Emiter& e = *system.Emiter;
             EXPECT_EQ(e.Velocity.X, 0.0f);
             EXPECT_EQ(e.Velocity.Y, -11.0f);
             EXPECT_GT(e.Interval, 0) << "it runs on its own";
             EXPECT_EQ(e.ImpactFactor, 0.0f);
         }},
        {"boost drops", dg::BoostDropsEmitter({300.0f, 200.0f}, {500.0f, 20.0f}, 1, "Boosts\\Faces\\diamond.png"),
         "Boosts\\Faces\\diamond.png",
         [](const TParticleSystem& system) {
             const TParticleSystem_Emiter& e = *system.Emiter;
             // Position and Size span the rectangle in this mode, so the size from the record has
             // to come back as well as the mode.
             EXPECT_EQ(e.EmissionMode, 7) << "anywhere in the rectangle";
             EXPECT_EQ(e.Size.X, 500.0f);
             EXPECT_EQ(e.Size.Y, 20.0f);
             EXPECT_GT(e.Interval, 0);
         }},
    };
    for (const EmitterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh level for each case keeps systems and links of one kind from reaching the next.
        EffectLevel world;
        TParticleSystem* system = world.Particles.CreateDrops(false);
        test::ReadUpToSentinel(
            "drops", test::WrittenBytes(dg::WriteDropEmitter, c.Record),
            [&](TMassFileStream& stream) { return system->Emiter->LoadFromStream(stream, world.Links()); });
        const TParticleSystem_Emiter& e = *system->Emiter;
        EXPECT_EQ(e.Position.X, c.Record.PositionX);
        EXPECT_EQ(e.Position.Y, c.Record.PositionY);
        EXPECT_EQ(e.TextureName, c.Texture);
        EXPECT_EQ(system->Layer, 0) << "the main layer, where drops collide and touch";
        EXPECT_TRUE(e.Collide);
        EXPECT_GT(e.MaximumSize, e.MinimumSize);
        // Only the boost drops carry a boost, the level's second one.
        EXPECT_EQ(e.Boost, c.Record.HasBoost ? world.Boosts.Items[1].get() : nullptr);
        // Runs last, on the same loaded system, after the checks that apply to each kind.
        c.Check(*system);
    }
}

// A water as the game holds it: its columns are the outline's points on the level line, in order, each
// run ending at the basin's walls; no outline edge is long enough for the mesh refinement to split.
void ExpectSurfaceOnTheOutline(const TWater& water) {
    // The comparisons with this value are exact: a surface point must carry the very float of the
    // level line, since a point off by a rounding step would not count as surface.
    const float line = water.SeedPoint.Y;
    size_t onLine = 0;
    for (const TMyPoint& point : water.Outline) {
        onLine += point.Y == line ? 1 : 0;
    }
    // A failed ASSERT returns from this helper and not from the test that called it, so the caller
    // carries on with its own checks.
    ASSERT_EQ(water.Columns.size(), onLine);
    for (size_t k = 0; k < water.Columns.size(); ++k) {
        const TWaterColumn& column = water.Columns[k];
        // The range is asserted before the index is used, because the next check reads the outline
        // through it.
        ASSERT_GE(column.VertexIndex, 0);
        ASSERT_LT(static_cast<size_t>(column.VertexIndex), water.Outline.size());
        EXPECT_EQ(water.Outline[static_cast<size_t>(column.VertexIndex)].Y, line) << k;
        // Left and Right link the columns into one chain with -1 at its ends: three columns have
        // Left -1, 0, 1 and Right 1, 2, -1. A water with two separate surfaces would need other
        // expectations here.
        EXPECT_EQ(column.Left, k == 0 ? -1 : static_cast<int32_t>(k) - 1) << k;
        EXPECT_EQ(column.Right, k + 1 == water.Columns.size() ? -1 : static_cast<int32_t>(k) + 1) << k;
        EXPECT_GE(column.RiseLimit, 0.0f) << k;
        EXPECT_LE(column.RiseLimit, dg::WaterWaveLimit) << k;
        EXPECT_EQ(column.SinkLimit, dg::WaterWaveLimit) << k;
    }
    for (size_t k = 0; k < water.Outline.size(); ++k) {
        const TMyPoint& a = water.Outline[k];
        // The modulo joins the last point to the first, so the closing edge is measured too.
        const TMyPoint& b = water.Outline[(k + 1) % water.Outline.size()];
        // An edge with both ends on the level line belongs to the surface and must keep the column
        // spacing; walls and floor follow the outline's own spacing. The 1e-3 added below absorbs
        // float rounding in the length.
        const float limit = a.Y == line && b.Y == line ? dg::WaterSurfaceSpacing : dg::WaterOutlineSpacing;
        EXPECT_LE(std::hypot(b.X - a.X, b.Y - a.Y), limit + 1e-3f) << k;
        EXPECT_GE(a.Y, line) << "nothing of the body lies above its level line";
    }
}

TEST(EffectShapesTest, WatersReadBackWithTheirSurfaceWavesAndSpouts) {
    struct WaterCase {
        const char* Name;
        dg::WaterRecord Record;
        // The rise limit of the deepest column and of the first, at the basin's left wall.
        float DeepestRise;
        float EdgeRise;
    };
    // The pool gets waves and two spouts while the bowl below gets neither, so the loader meets
    // both a filled and an empty set of these parts.
    dg::WaterRecord pool = dg::PoolWater(100.0f, 420.0f, 500.0f, 530.0f);
    dg::AddWaves(pool, 3, 4, 2.0f, 30);
    // This spout leaves the trailing arguments at their defaults and the next one sets them, so
    // both forms go through the writer.
    dg::AddBubbleSpout(pool, {200.0f, 525.0f}, 0.4f);
    dg::AddBubbleSpout(pool, {300.0f, 520.0f}, 1.5f, 0.2f, 0.08f);
    // A bowl whose floor meets the level line at both ends and sinks 200 below it in the middle.
    dg::WaterRecord bowl = dg::BasinWater(700.0f, {{0.0f, 700.0f}, {150.0f, 900.0f}, {300.0f, 700.0f}});
    // The pool expects 28 at its wall and at its deepest column alike. The bowl expects 0 at its
    // wall, where there is no depth, and the full wave limit somewhere in its middle.
    const std::vector<WaterCase> cases = {{"pool", pool, 28.0f, 28.0f}, {"bowl", bowl, dg::WaterWaveLimit, 0.0f}};
    for (const WaterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TRecordLevel level;
        TWater water(&level);
        test::ReadUpToSentinel("water", test::WrittenBytes(dg::WriteWater, c.Record),
                               [&](TMassFileStream& stream) { return water.LoadFromStream(stream); });
        EXPECT_EQ(water.SeedPoint.Y, c.Record.LevelLine);
        ExpectSurfaceOnTheOutline(water);
        float deepest = 0.0f;
        for (const TWaterColumn& column : water.Columns) {
            deepest = std::max(deepest, column.RiseLimit);
        }
        EXPECT_FLOAT_EQ(deepest, c.DeepestRise);
        EXPECT_FLOAT_EQ(water.Columns.front().RiseLimit, c.EdgeRise);
        // The body's mesh as a rebuild makes it from the outline: the triangles cover the basin exactly, and
        // the refinement leaves the outline's points where they are, so each column's index names its own
        // surface vertex.
        TMesh mesh(nullptr, &level);
        mesh.SetOutline(water.Outline, static_cast<int32_t>(water.Outline.size()));
        // Asserted, since the refinement and the area sums below need the triangles.
        ASSERT_TRUE(mesh.Triangulate());
        mesh.Refine(WaterRefineEdge);
        // Half the size of the cross product, so the winding of a triangle does not matter: (0,0),
        // (4,0), (0,3) gives 6. The parameter c hides the loop's case of the same name inside the
        // lambda.
        const auto area = [](TMyPoint a, TMyPoint b, TMyPoint c) {
            return 0.5 * std::fabs(static_cast<double>((b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y)));
        };
        double covered = 0.0;
        for (const TMeshTriangle& t : mesh.DrawTriangles()) {
            const std::span<const TMyPoint> v = mesh.DrawVertices();
            // Absolute areas are added, so a gap makes the sum too small and an overlap makes it
            // too large.
            covered += area(v[static_cast<size_t>(t.A)], v[static_cast<size_t>(t.B)], v[static_cast<size_t>(t.C)]);
        }
        double outlineArea = 0.0;
        for (size_t k = 0; k < water.Outline.size(); ++k) {
            const TMyPoint& a = water.Outline[k];
            const TMyPoint& b = water.Outline[(k + 1) % water.Outline.size()];
            // The shoelace sum has a sign that depends on the direction of the outline, which is
            // why its absolute value is compared. The tolerance is a thousandth of the area: 30
            // for an area of 30000.
            outlineArea += 0.5 * static_cast<double>(a.X * b.Y - b.X * a.Y);
        }
        EXPECT_NEAR(covered, std::fabs(outlineArea), 1e-3 * std::fabs(outlineArea));
        for (const TWaterColumn& column : water.Columns) {
            // The outline's index is used directly on the mesh's source vertices. This holds as
            // long as the mesh keeps the outline's points first and in their order.
            const TMyPoint& vertex = mesh.SourceVertices[static_cast<size_t>(column.VertexIndex)];
            EXPECT_EQ(vertex.X, water.Outline[static_cast<size_t>(column.VertexIndex)].X);
            EXPECT_EQ(vertex.Y, water.SeedPoint.Y);
        }
        EXPECT_EQ(water.ParticleTextureName, dg::WaterDropTexture);
        EXPECT_GT(water.StripColour >> 24, 0u) << "the surface strip shows";
        // Equal counts are required before both lists are read by the same index.
        ASSERT_EQ(water.Spouts.size(), c.Record.Spouts.size());
        for (size_t k = 0; k < water.Spouts.size(); ++k) {
            EXPECT_EQ(water.Spouts[k].Position.X, c.Record.Spouts[k].X);
            EXPECT_EQ(water.Spouts[k].Rate, c.Record.Spouts[k].Rate);
            // Push is optional in the record and is read here without a test, so a spout added to
            // these cases must have it set.
            EXPECT_EQ(water.Spouts[k].Push, *c.Record.Spouts[k].Push);
        }
        // Waves may be absent, as in the bowl, and then the game must hold zero sources. Tail
        // itself is read without a test and has to be present in each record.
        const int32_t sources = c.Record.Tail->Waves ? c.Record.Tail->Waves->SourceCount : 0;
        EXPECT_EQ(water.WaveSourceCount, sources);
    }
}

TEST(EffectShapesTest, ASwayTakesItsObjectAndLeansItsTopOnly) {
    test::TRecordLevel level;
    std::vector<std::unique_ptr<TSplineObj>> objects;
    // Two solid objects, of which the animation names index 1. The first is the control: it must
    // stay solid after loading.
    for (int32_t i = 0; i < 2; ++i) {
        objects.push_back(std::make_unique<TSplineObj>(&level));
        objects.back()->AddMesh();
        objects.back()->Solid = true;
    }
    // The ring runs around the rectangle: element 0 is the top from X 300 to 360, element 2 the
    // bottom from 360 back to 300.
    const std::array<dg::SplineRecord, 4> ring = dg::RectSplineRing(300.0f, 400.0f, 360.0f, 500.0f);
    TSplineAnimMan anims;
    test::ReadUpToSentinel(
        "anims",
        test::WrittenBytes(dg::WriteSplineAnims, dg::SplineAnimsRecord{{dg::SwayAnimation(1, ring, 20.0f, 1500)}}),
        [&](TMassFileStream& stream) { return anims.LoadFromStream(stream, objects); });
    ASSERT_EQ(anims.Count(), 1);
    const TSplineAnim& sway = *anims.Anims[0];
    EXPECT_EQ(sway.Object, objects[1].get());
    EXPECT_FALSE(objects[1]->Solid) << "an animated object is never solid";
    EXPECT_TRUE(objects[0]->Solid);
    EXPECT_EQ(sway.MinimumPeriod, 1500);
    ASSERT_EQ(sway.FrameCount(), 2);
    const TSpline& uprightTop = sway.Frames[0].Shape[0];
    const TSpline& leanedTop = sway.Frames[1].Shape[0];
    const TSpline& leanedBottom = sway.Frames[1].Shape[2];
    // With a lean of 20 the top's ends move from 300 and 360 to 320 and 380 at an unchanged height
    // of 400, while the bottom keeps 360 and 300.
    EXPECT_FLOAT_EQ(uprightTop.P0.X, 300.0f);
    EXPECT_FLOAT_EQ(leanedTop.P0.X, 320.0f);
    EXPECT_FLOAT_EQ(leanedTop.P1.X, 380.0f);
    EXPECT_FLOAT_EQ(leanedTop.P0.Y, 400.0f);
    EXPECT_FLOAT_EQ(leanedBottom.P0.X, 360.0f);
    EXPECT_FLOAT_EQ(leanedBottom.P1.X, 300.0f);
}

} // namespace
} // namespace wx
