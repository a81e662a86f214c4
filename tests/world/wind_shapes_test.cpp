// The wind builders of the data writers read back through the game's wind record: each area shape gets
// the geometry the game computes for it, and the switch options land in their fields.

#include "world/wind.h"

#include "core/mass_file_stream.h"
#include "datagen/wind_shapes.h"
#include "support/record_stream.h"
#include "world/spline_obj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace wx {
namespace {

namespace dg = datagen;

constexpr float Near = 1e-3f;
constexpr float Pi = 3.14159265f;

class WindShapesTest : public ::testing::Test {
protected:
    // The one object is the target of index 0, which the gate builders below are given.
    WindShapesTest() { Objects.push_back(std::make_unique<TSplineObj>(&Level)); }
    ~WindShapesTest() override {
        // Winds and objects point at each other after a load, so the links are undone while both
        // still exist.
        for (auto& wind : Winds) {
            wind->UnlinkObject();
        }
    }

    // Reads the record into a new default wind and checks that the reader ends exactly behind it.
    // The reference stays valid when further winds are loaded.
    TWind& Load(const dg::WindRecord& record) {
        Winds.push_back(TWind::CreateDefault(&Level));
        TWind& wind = *Winds.back();
        test::ReadUpToSentinel("wind", test::WrittenBytes(dg::WriteWind, record),
                               [&](TMassFileStream& stream) { return wind.LoadFromStream(stream, Objects); });
        return wind;
    }

    test::TRecordLevel Level;
    std::vector<std::unique_ptr<TSplineObj>> Objects;
    std::vector<std::unique_ptr<TWind>> Winds;
};

TEST_F(WindShapesTest, EachShapeReadsBackWithItsArea) {
    struct ShapeCase {
        const char* Name;
        dg::WindRecord Record;
        bool Circular;
        // The sign carries the sense of the wind: InwardWind is given 15 and must store -15, a
        // pull toward the centre.
        float Strength;
        float Length;
        float Direction;
        float StartAngle;
        float EndAngle;
        TMyRect Bounds;
    };
    // The fan that straddles angle 0 has one edge above and one below it, so its bounds reach the point
    // straight right of the apex at its full length.
    const float straddleTop = 500.0f + 300.0f * std::sin(-0.3f);
    // The fan points along 0.2 and is 1.0 wide, so it runs from -0.3 to 0.7. With Y growing
    // downward, the negative edge is the top one: 500 - 88.7 = 411.3, and the other ends at 500 +
    // 193.3 = 693.3.
    const float straddleBottom = 500.0f + 300.0f * std::sin(0.7f);
    // The upward fan is bounded by its arc's highest point, 300 above the apex at Y 400, and by
    // its edge ends 300 * sin(0.5), about 143.8, to either side. The two circles share their
    // bounds, since the sign of the strength does not change the area.
    const std::vector<ShapeCase> cases = {
        {"outward", dg::OutwardWind({400.0f, 600.0f}, 200.0f, 15.0f, 30.0f), true, 15.0f, 200.0f, 0.0f, 0.0f, 0.0f,
         TMyRect{200.0f, 400.0f, 600.0f, 800.0f}},
        {"inward", dg::InwardWind({400.0f, 600.0f}, 200.0f, 15.0f), true, -15.0f, 200.0f, 0.0f, 0.0f, 0.0f,
         TMyRect{200.0f, 400.0f, 600.0f, 800.0f}},
        {"fan upward", dg::FanWind({100.0f, 700.0f}, -Pi / 2.0f, 1.0f, 300.0f, 20.0f), false, 20.0f, 300.0f, -Pi / 2.0f,
         -Pi / 2.0f - 0.5f, -Pi / 2.0f + 0.5f,
         TMyRect{100.0f - 300.0f * std::sin(0.5f), 400.0f, 100.0f + 300.0f * std::sin(0.5f), 700.0f}},
        {"fan straddling angle 0", dg::FanWind({900.0f, 500.0f}, 0.2f, 1.0f, 300.0f, 20.0f), false, 20.0f, 300.0f, 0.2f,
         -0.3f, 0.7f, TMyRect{900.0f, straddleTop, 1200.0f, straddleBottom}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TWind& wind = Load(c.Record);
        EXPECT_EQ(wind.Circular, c.Circular);
        EXPECT_FLOAT_EQ(wind.Strength, c.Strength);
        EXPECT_NEAR(wind.Length, c.Length, Near);
        // Direction and edge angles have no part in a circle; the zeros in those rows are fillers
        // and are not compared.
        if (!c.Circular) {
            EXPECT_NEAR(wind.Direction, c.Direction, Near);
            EXPECT_NEAR(wind.StartAngle, c.StartAngle, Near);
            EXPECT_NEAR(wind.EndAngle, c.EndAngle, Near);
        }
        EXPECT_NEAR(wind.Bounds.Left, c.Bounds.Left, 0.05f);
        EXPECT_NEAR(wind.Bounds.Top, c.Bounds.Top, 0.05f);
        EXPECT_NEAR(wind.Bounds.Right, c.Bounds.Right, 0.05f);
        EXPECT_NEAR(wind.Bounds.Bottom, c.Bounds.Bottom, 0.05f);
    }
}

TEST_F(WindShapesTest, SwitchOptionsReadBackAndGatesLinkTheObject) {
    // The options are put on one record one after another, which shows that none of them undoes
    // what another has set.
    dg::WindRecord record = dg::FanWind({0.0f, 0.0f}, 0.0f, 1.0f, 100.0f, 5.0f);
    dg::SwitchByPresence(record, true, 20, 45);
    // The boost, carrier and follow options each name object 0, so the wind ends up with that one
    // link.
    dg::GateByBoost(record, 0);
    dg::GateByCarrier(record, 0);
    dg::FollowCarrier(record, 0);
    dg::PushParticles(record);
    dg::StartOff(record, "Storm");
    const TWind& wind = Load(record);
    EXPECT_TRUE(wind.PresenceTrigger);
    EXPECT_TRUE(wind.WholeBody);
    EXPECT_EQ(wind.OnDelay, 20);
    EXPECT_EQ(wind.OffDelay, 45);
    EXPECT_TRUE(wind.BoostGate);
    EXPECT_TRUE(wind.CarriedGate);
    EXPECT_TRUE(wind.FollowsCarrier);
    EXPECT_TRUE(wind.PushesParticles);
    // StartOff turns the wind's reset state around; a record without it starts on, as the second
    // wind below shows.
    EXPECT_FALSE(wind.OnAtReset);
    EXPECT_EQ(wind.Object, Objects[0].get());

    dg::WindRecord animated = dg::OutwardWind({0.0f, 0.0f}, 50.0f, 2.0f);
    dg::GateByAnimation(animated, 0, "Fan", 2, 6);
    // The next record names the same object, which can hold only one wind. The first wind lets go
    // of it before the second is loaded.
    Winds.back()->UnlinkObject();
    const TWind& gated = Load(animated);
    EXPECT_TRUE(gated.AnimationGate);
    EXPECT_EQ(gated.AnimationName, "Fan");
    EXPECT_EQ(gated.FirstFrame, 2);
    EXPECT_EQ(gated.LastFrame, 6);
    // A record whose builder set neither of these options reads as a wind that pushes characters
    // and is on at a reset.
    EXPECT_TRUE(gated.AffectsCharacters);
    EXPECT_TRUE(gated.OnAtReset);
}

} // namespace
} // namespace wx
