// Wind areas at work: the push at a point, the on/off switch and its gates, the push on particles and on
// characters.

#include "world/wind.h"

#include "core/det_math.h"
#include "media/frm_anim.h"
#include "world/fragments.h"
#include "world/particle_system.h"
#include "world/spline_obj.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

// Forces in these tests are often a few hundredths, so the tolerance is finer than for lengths and
// positions.
constexpr float Near = 1e-4f;

// A wind from (0, 0) of the given length toward the direction (radians).
std::unique_ptr<TWind> MakeWind(bool circular, float direction, float width, float strength, float length = 100.0f) {
    // The constructor's end point is only a start value. End, Width and Circular are then set
    // directly, so UpdateGeometry must follow, or length, angles and bounds would still describe
    // the old shape. A wind made here is on from the beginning.
    auto wind = std::make_unique<TWind>(TMyPoint{0.0f, 0.0f}, TMyPoint{100.0f, 0.0f}, 0.0f, strength, nullptr);
    wind->Circular = circular;
    wind->Width = width;
    wind->End = {length * static_cast<float>(DetCos(direction)), length * static_cast<float>(DetSin(direction))};
    wind->UpdateGeometry();
    return wind;
}

// The winds of MakeWind start at the origin, so this gives a point at a known angle and distance
// from the wind. It uses the same angle functions as MakeWind.
TMyPoint AtAngle(float angle, float distance) {
    return {distance * static_cast<float>(DetCos(angle)), distance * static_cast<float>(DetSin(angle))};
}

// Used on forces as well: their size can be compared even where they point in different
// directions.
float Length(const TMyPoint& p) {
    return std::sqrt(p.X * p.X + p.Y * p.Y);
}

// A boost whose answers to the wind's questions are plain fields. As it stands it is shown, has a
// closed gate and does not teleport others, so a test sets only what its case is about.
struct TFakeBoost final : TSplineObjBoost {
    int32_t Kind() const override { return BoostKind; }
    int32_t OrderNumber() const override { return 0; }
    int32_t FlagTeam() const override { return 0; }
    bool CarriesFlag() const override { return false; }
    TLight* Light() const override { return nullptr; }
    bool IsShown() const override { return Shown; }
    bool IsGateOpen() const override { return Open; }
    bool TeleportsOthers() const override { return Others; }
    // 5 serves as a kind without a rule of its own, in contrast to WindMagicGateKind and
    // WindTeleportKind.
    int32_t BoostKind = 5;
    bool Shown = true;
    bool Open = false;
    bool Others = false;
};

struct TFakeHost final : TWindHost {
    TWobbix* FirstCharacter() const override { return First; }
    // The carrier is given out only for the boost in Carried. Two null pointers also match, so a
    // wind without a boost gets whatever Carrier holds; a test that sets Carrier should set
    // Carried or give the wind's object a boost.
    TWobbix* CarrierOf(const TSplineObjBoost* boost) const override { return boost == Carried ? Carrier : nullptr; }
    TWobbix* First = nullptr;
    const TSplineObjBoost* Carried = nullptr;
    TWobbix* Carrier = nullptr;
};

// A square body of four vertices around the centre, half side r.
void PlaceSquare(TWobbix& body, float x, float y, float r) {
    // The vertex count is set before the corners are written. Their order is top left, top right,
    // bottom right, bottom left, which matters to tests that pick out a vertex by its index.
    body.SetVertexCount(4);
    const std::array<TMyPoint, 4> corners{{{x - r, y - r}, {x + r, y - r}, {x + r, y + r}, {x - r, y + r}}};
    for (size_t i = 0; i < corners.size(); ++i) {
        body.Vertices[i].X = corners[i].X;
        body.Vertices[i].Y = corners[i].Y;
        // Velocities start from zero so that what a test finds in them afterwards is the wind's
        // push alone.
        body.Vertices[i].VelX = 0.0f;
        body.Vertices[i].VelY = 0.0f;
    }
    // The corners were written directly, so centre and bounds must be brought up to date by hand;
    // the winds work with both.
    body.UpdateCentre();
    body.UpdateBounds();
}

TEST(WindForceTest, ThePushAtAPointFollowsTheRadialAndTheFanRule) {
    struct TCase {
        const char* Name;
        bool Circular;
        float Direction;
        float Width;
        float Strength;
        float InnerRadius;
        TMyPoint Point;
        bool Pushes;
        TMyPoint Force;
    };
    // A fan pushes with the share of its width that lies between the point and the nearer edge,
    // times strength over distance plus 3. On the middle line that share is one half: 0.5 * 2 / 20
    // = 0.05.
    const float middle = 0.5f * 2.0f / (17.0f + 3.0f);
    // A radial wind pushes with strength over distance, held within -5 to 5: 20 / 40 gives 0.5,
    // while 100 / 10 is cut to 5. Below a distance of 1 the division uses 1, but the offset is not
    // stretched to unit length, so strength 0.5 at a distance of 0.5 gives 0.5 * 0.5 = 0.25. A
    // strength of 0.05 at 99 comes to about 0.0005, which no longer counts as a push.
    const TCase cases[] = {
        {"a strong radial wind is clamped to 5", true, 0.0f, 0.0f, 100.0f, 0.0f, {10.0f, 0.0f}, true, {5.0f, 0.0f}},
        {"a pulling radial wind is clamped to -5", true, 0.0f, 0.0f, -100.0f, 0.0f, {0.0f, 10.0f}, true, {0.0f, -5.0f}},
        {"a point closer than 1 is pushed as at 1", true, 0.0f, 0.0f, 0.5f, 0.0f, {0.5f, 0.0f}, true, {0.25f, 0.0f}},
        {"a radial wind weakens with distance", true, 0.0f, 0.0f, 20.0f, 0.0f, {0.0f, 40.0f}, true, {0.0f, 0.5f}},
        {"inside the inner radius nothing", true, 0.0f, 0.0f, 20.0f, 30.0f, {20.0f, 0.0f}, false, {}},
        {"beyond the length nothing", true, 0.0f, 0.0f, 20.0f, 0.0f, {0.0f, 101.0f}, false, {}},
        {"too weak to count", true, 0.0f, 0.0f, 0.05f, 0.0f, {99.0f, 0.0f}, false, {}},
        {"a fan is strongest on its middle line", false, 0.0f, 1.0f, 2.0f, 0.0f, {17.0f, 0.0f}, true, {middle, 0.0f}},
        {"a fan gives nothing on its start edge", false, 0.0f, 1.0f, 2.0f, 0.0f, AtAngle(-0.5f, 17.0f), false, {}},
        {"a fan gives nothing on its end edge", false, 0.0f, 1.0f, 2.0f, 0.0f, AtAngle(0.5f, 17.0f), false, {}},
        {"outside the fan nothing", false, 0.0f, 1.0f, 2.0f, 0.0f, {0.0f, 17.0f}, false, {}},
        {"a fan of no width gives nothing", false, 0.0f, 0.0f, 2.0f, 0.0f, {17.0f, 0.0f}, false, {}},
    };
    for (const TCase& c : cases) {
        auto wind = MakeWind(c.Circular, c.Direction, c.Width, c.Strength);
        wind->InnerRadius = c.InnerRadius;
        // A start value that no case expects, so a push that returned true without writing the
        // force would be noticed.
        TMyPoint force{-7.0f, -7.0f};
        ASSERT_EQ(wind->ForceAt(c.Point, force), c.Pushes) << c.Name;
        // Without a push the force has no meaning, so it is looked at only when ForceAt returned
        // true.
        if (c.Pushes) {
            EXPECT_NEAR(force.X, c.Force.X, Near) << c.Name;
            EXPECT_NEAR(force.Y, c.Force.Y, Near) << c.Name;
        }
    }
}

TEST(WindForceTest, TheFanFadesToNothingAtBothEdges) {
    auto wind = MakeWind(false, 0.0f, 1.0f, 2.0f);
    TMyPoint nearStart;
    TMyPoint nearEnd;
    TMyPoint quarter;
    ASSERT_TRUE(wind->ForceAt(AtAngle(-0.499f, 17.0f), nearStart));
    ASSERT_TRUE(wind->ForceAt(AtAngle(0.499f, 17.0f), nearEnd));
    ASSERT_TRUE(wind->ForceAt(AtAngle(0.25f, 17.0f), quarter));
    EXPECT_LT(Length(nearStart), 1e-4f);
    EXPECT_LT(Length(nearEnd), 1e-4f);
    // The point at 0.25 lies a quarter of the width from the end edge at 0.5, which gives 0.25 * 2
    // / 20 = 0.025.
    EXPECT_NEAR(Length(quarter), 0.25f * 2.0f / 20.0f, Near);
}

TEST(WindForceTest, AFanOffCentreAcrossTheAngleZeroPushesAsTheSameFanCentredOnIt) {
    // From -0.3 to 0.7: the angle 0.3 lies 0.6 of the width from the start edge, as the angle -0.1 does in
    // the fan from -0.5 to 0.5.
    auto straddling = MakeWind(false, 0.2f, 1.0f, 2.0f);
    auto centred = MakeWind(false, 0.0f, 1.0f, 2.0f);
    TMyPoint pushed;
    TMyPoint mirrored;
    ASSERT_TRUE(straddling->ForceAt(AtAngle(0.3f, 40.0f), pushed));
    ASSERT_TRUE(centred->ForceAt(AtAngle(-0.1f, 40.0f), mirrored));
    // The nearer edge is the one at 0.7, 0.4 of the width away: 0.4 * 2 / (40 + 3) is about
    // 0.0186. In the centred fan -0.1 is just as far from its edge at -0.5.
    EXPECT_NEAR(Length(pushed), 0.4f * 2.0f / 43.0f, Near);
    EXPECT_NEAR(Length(pushed), Length(mirrored), Near);
    // A fan across the angle pi, off its centre, measures the same way.
    auto behind = MakeWind(false, 3.0f, 1.0f, 2.0f);
    TMyPoint back;
    // This fan runs from 2.5 to 3.5. Its end lies beyond pi, where an angle measured from a point
    // jumps to negative values, so the distance to that edge has to be taken across the jump:
    // again 0.4.
    ASSERT_TRUE(behind->ForceAt(AtAngle(3.1f, 40.0f), back));
    EXPECT_NEAR(Length(back), 0.4f * 2.0f / 43.0f, Near);
}

TEST(WindForceTest, TheBoundsHoldTheCircleOrTheFanAndNothingOutsideIsPushed) {
    auto circle = MakeWind(true, 0.0f, 0.0f, 20.0f);
    // A circle's bounds come from its length alone; the width of 0 and the direction play no part.
    EXPECT_NEAR(circle->Bounds.Left, -100.0f, Near);
    EXPECT_NEAR(circle->Bounds.Right, 100.0f, Near);
    EXPECT_NEAR(circle->Bounds.Top, -100.0f, Near);
    EXPECT_NEAR(circle->Bounds.Bottom, 100.0f, Near);
    // A quarter fan around the direction 0: from the start point out to the arc's widest reach.
    auto fan = MakeWind(false, 0.0f, 3.14159265f / 2.0f, 20.0f);
    EXPECT_NEAR(fan->Bounds.Left, 0.0f, Near);
    // The fan's edges end at X 70.7, but the direction 0 lies between them, so the arc reaches the
    // full length of 100.
    EXPECT_NEAR(fan->Bounds.Right, 100.0f, Near);
    EXPECT_NEAR(fan->Bounds.Top, -70.7107f, 1e-3f);
    EXPECT_NEAR(fan->Bounds.Bottom, 70.7107f, 1e-3f);
    TMyPoint force;
    // (50, 71) is just below the bounds and at about 55 degrees, outside the 45 degrees the fan
    // opens to either side.
    EXPECT_FALSE(fan->ForceAt({50.0f, 71.0f}, force));
    EXPECT_TRUE(fan->ForceAt({50.0f, 0.0f}, force));
}

// Drives the on/off switch of a wind with one character, one object and a host that reports both.
// The character starts at (50, 0), well inside the fans used here, which are 1 radian wide and 100
// long.
class WindSwitchTest : public testing::Test {
protected:
    void SetUp() override {
        PlaceSquare(First, 50.0f, 0.0f, 5.0f);
        Host.First = &First;
        Object.Boost = &Boost;
    }

    // The switch after every step of a run in which the first character is inside on the steps marked 1.
    std::string Run(TWind& wind, const std::string& inside) {
        // One step per character of the string, so the result lines up with the input position by
        // position. The wind's counters are not touched here: a second Run on the same wind goes
        // on from where the first one ended.
        std::string result;
        for (char c : inside) {
            // At X 50 the whole square is inside the fan; at X 300 it is far past the length of
            // 100. The body must be moved before UpdateSwitch, which judges the step by its
            // current vertices.
            PlaceSquare(First, c == '1' ? 50.0f : 300.0f, 0.0f, 5.0f);
            wind.UpdateSwitch(Host);
            result += wind.On ? '1' : '0';
        }
        return result;
    }

    TWobbix First{nullptr, 1, 9999, 0.0f, 0.0f, nullptr};
    TFakeBoost Boost;
    TFakeHost Host;
    TFrmAnim Animation{nullptr};
    TSplineObj Object{nullptr};
};

TEST_F(WindSwitchTest, APresenceWindStartsAfterItsOnDelayAndBlowsOnForItsOffDelay) {
    auto wind = MakeWind(false, 0.0f, 1.0f, 2.0f);
    wind->PresenceTrigger = true;
    wind->OnDelay = 3;
    wind->OffDelay = 2;
    // A new wind is on, and a presence wind that began that way would hide its on delay.
    wind->On = false;
    // The on delay of 3 is over on the third step inside. The off delay of 2 counts the first step
    // outside as well, so the wind blows on step 5 and is off on step 6.
    EXPECT_EQ(Run(*wind, "1111000"), "0011100");
    // Back inside before the off delay ran out: it keeps blowing.
    EXPECT_EQ(Run(*wind, "1110101000"), "0011111100");
}

TEST_F(WindSwitchTest, APresenceWindLeftBeforeItsOnDelayNeverStartsAndWithoutOnDelayStillKeepsItsOffDelay) {
    auto wind = MakeWind(false, 0.0f, 1.0f, 2.0f);
    wind->PresenceTrigger = true;
    wind->OnDelay = 3;
    wind->OffDelay = 2;
    wind->On = false;
    // Two steps inside, out, then two more: the delay starts over.
    EXPECT_EQ(Run(*wind, "1100110111"), "0000000001");
    // Without an on delay the wind starts on the very step the character enters. It then blows for
    // one step outside and stops on the second.
    wind->OnDelay = 0;
    wind->Reset();
    EXPECT_EQ(Run(*wind, "10000"), "11000");
}

TEST_F(WindSwitchTest, AWholeBodyTriggerNeedsEveryVertexInsideAndOneVertexDoesOtherwise) {
    for (bool wholeBody : {false, true}) {
        auto wind = MakeWind(false, 0.0f, 1.0f, 2.0f);
        wind->PresenceTrigger = true;
        wind->WholeBody = wholeBody;
        // Three corners beyond the wind's reach, one inside.
        PlaceSquare(First, 100.0f, 0.0f, 8.0f);
        // The two right-hand corners, at X 108, lie past the length of 100, which is enough to
        // keep a whole-body trigger off. The vertex moved to (95, 0) is inside and is enough for
        // the other kind.
        First.Vertices[0].X = 95.0f;
        First.Vertices[0].Y = 0.0f;
        wind->UpdateSwitch(Host);
        // The wind was on when made and has no delays set, so the whole-body case must be switched
        // off within this single step.
        EXPECT_EQ(wind->On, !wholeBody) << wholeBody;
        PlaceSquare(First, 50.0f, 0.0f, 5.0f);
        wind->UpdateSwitch(Host);
        EXPECT_TRUE(wind->On) << wholeBody;
    }
}

TEST_F(WindSwitchTest, AResetStartsThePresenceDelaysAfresh) {
    auto wind = MakeWind(false, 0.0f, 1.0f, 2.0f);
    wind->PresenceTrigger = true;
    wind->OnDelay = 3;
    // With this off, Reset leaves the wind off and what follows depends on the delay alone.
    wind->OnAtReset = false;
    wind->Reset();
    EXPECT_EQ(Run(*wind, "11"), "00");
    wind->Reset();
    // Two of the three steps had been counted before the reset. Had the count survived, the wind
    // would start on the first step here instead of the third.
    EXPECT_EQ(Run(*wind, "111"), "001");
}

TEST_F(WindSwitchTest, LaterGatesOverruleEarlierOnes) {
    struct TCase {
        const char* Name;
        bool Presence;
        bool BoostGate;
        bool AnimationGate;
        bool CarriedGate;
        bool Shown;
        int32_t Kind;
        bool Open;
        std::string AnimName;
        int32_t Frame;
        bool Carried;
        bool On;
    };
    // The order is presence, boost, animation, carried boost: a gate that is enabled writes its
    // own answer over the one before it. In the row with presence and a hidden boost the first
    // character stands inside, so presence alone would start the wind, yet it ends up off. A magic
    // gate is judged by being open, not merely by being shown.
    const TCase cases[] = {
        {"a shown boost", false, true, false, false, true, 5, false, "", 0, false, true},
        {"a hidden boost", false, true, false, false, false, 5, false, "", 0, false, false},
        {"a closed magic gate", false, true, false, false, true, WindMagicGateKind, false, "", 0, false, false},
        {"an open magic gate", false, true, false, false, true, WindMagicGateKind, true, "", 0, false, true},
        {"the boost gate overrules the presence", true, true, false, false, false, 5, false, "", 0, false, false},
        {"a frame in the range, any case", false, false, true, false, true, 5, false, "DOOR", 4, false, true},
        {"the last frame of the range", false, false, true, false, true, 5, false, "door", 6, false, true},
        {"a frame beyond the range", false, false, true, false, true, 5, false, "door", 7, false, false},
        {"another animation", false, false, true, false, true, 5, false, "gate", 4, false, false},
        {"no animation on the object", false, false, true, false, true, 5, false, "", 4, false, false},
        {"the animation overrules a hidden boost", false, true, true, false, false, 5, false, "door", 4, false, true},
        {"a carried boost", false, false, false, true, true, 5, false, "", 0, true, true},
        {"the carried gate overrules the animation", false, false, true, true, true, 5, false, "door", 4, false, false},
    };
    for (const TCase& c : cases) {
        auto wind = MakeWind(false, 0.0f, 1.0f, 2.0f);
        wind->Object = &Object;
        // Rows without presence begin with the wind on, so an expected off can only come from the
        // gate under test.
        wind->On = !c.Presence;
        wind->PresenceTrigger = c.Presence;
        wind->BoostGate = c.BoostGate;
        wind->AnimationGate = c.AnimationGate;
        // The names in the table are written DOOR and door on purpose: the comparison ignores
        // case.
        wind->AnimationName = "Door";
        wind->FirstFrame = 2;
        // The range includes its last frame: 6 still blows, 7 does not.
        wind->LastFrame = 6;
        wind->CarriedGate = c.CarriedGate;
        Boost.Shown = c.Shown;
        Boost.BoostKind = c.Kind;
        Boost.Open = c.Open;
        Animation.Name = c.AnimName;
        Animation.Frame = c.Frame;
        // An empty name in the table stands for an object that has no animation, and the gate must
        // then close the wind.
        Object.FrameAnim = c.AnimName.empty() ? nullptr : &Animation;
        Host.Carried = c.Carried ? &Boost : nullptr;
        // The carrier is set for all rows; whether the boost counts as carried depends on
        // Host.Carried alone.
        Host.Carrier = &First;
        wind->UpdateSwitch(Host);
        EXPECT_EQ(wind->On, c.On) << c.Name;
        // The wind only borrows the fixture's object, so the pointer is dropped before the wind is
        // destroyed at the end of the pass.
        wind->Object = nullptr;
    }
    Object.FrameAnim = nullptr;
}

TEST_F(WindSwitchTest, AQuestSwitchKeepsTheWindOnUntilTheReset) {
    auto wind = MakeWind(false, 0.0f, 1.0f, 2.0f);
    wind->OnAtReset = false;
    wind->Reset();
    wind->QuestSwitch = true;
    for (int32_t step = 0; step < 3; ++step) {
        // The wind is turned off by hand before each update to show that the quest switch turns it
        // on anew each time, and not just once.
        wind->On = false;
        wind->UpdateSwitch(Host);
        EXPECT_TRUE(wind->On) << step;
    }
    // Reset clears QuestSwitch as well, so the update after it finds nothing that would turn the
    // wind on.
    wind->Reset();
    wind->UpdateSwitch(Host);
    EXPECT_FALSE(wind->On);
}

// The carrier stands at (500, 200), away from the wind's start at the origin, so a move cannot be
// missed.
TEST(WindFollowTest, AnActiveCarriedWindMovesOntoItsCarrierAndAnIdleOneStays) {
    TSplineObj object(nullptr);
    TFakeBoost boost;
    object.Boost = &boost;
    TWobbix carrier(nullptr, 1, 9999, 0.0f, 0.0f, nullptr);
    PlaceSquare(carrier, 500.0f, 200.0f, 5.0f);
    TFakeHost host;
    host.Carried = &boost;
    host.Carrier = &carrier;
    for (bool on : {true, false}) {
        auto wind = MakeWind(true, 0.0f, 0.0f, 2.0f);
        wind->Object = &object;
        wind->FollowsCarrier = true;
        wind->On = on;
        wind->Presence = true;
        wind->FollowCarrier(host);
        // The presence mark is cleared whether the wind is on or not; only the move depends on
        // being on.
        EXPECT_FALSE(wind->Presence);
        EXPECT_NEAR(wind->Start.X, on ? 500.0f : 0.0f, Near);
        EXPECT_NEAR(wind->Start.Y, on ? 200.0f : 0.0f, Near);
        // Start and end move together, so following the carrier does not stretch the wind.
        EXPECT_NEAR(wind->Length, 100.0f, Near);
        wind->Object = nullptr;
    }
}

class WindParticleTest : public testing::Test {
protected:
    void SetUp() override {
        // The gust table is global. It is saved here and put back in TearDown, so other tests
        // still find the real gusts.
        Saved = WindGusts;
        for (int32_t i = 0; i < WindGustCount; ++i) {
            // Each gust equals its own index, so the velocity of a particle tells which entry it
            // was given.
            WindGusts[static_cast<size_t>(i)] = static_cast<float>(i);
        }
        // Newest first: one in the middle of the fan, one beside it, one out of its reach.
        Particles[0].Position = {20.0f, 0.0f};
        Particles[1].Position = AtAngle(0.25f, 20.0f);
        Particles[2].Position = {500.0f, 0.0f};
        // Links the three into a list in both directions; the first has no Previous and the last
        // no Next.
        for (size_t i = 0; i + 1 < Particles.size(); ++i) {
            Particles[i].Next = &Particles[i + 1];
            Particles[i + 1].Previous = &Particles[i];
        }
    }
    void TearDown() override { WindGusts = Saved; }

    std::array<float, WindGustCount> Saved{};
    std::array<TParticle, 3> Particles{};
};

TEST_F(WindParticleTest, AnActiveWindPushesTheParticlesInItsAreaFourTimesTheFactor) {
    auto wind = MakeWind(false, 0.0f, 1.0f, 2.3f);
    TMyPoint middle;
    ASSERT_TRUE(wind->ForceAt(Particles[0].Position, middle));
    wind->PushParticles(&Particles[0], 0.5f);
    // Four times the factor 0.5 makes 2. The force in the middle at distance 20 is 0.5 * 2.3 / 23
    // = 0.05, so the particle gains about 0.1.
    EXPECT_NEAR(Particles[0].Velocity.X, 2.0f * middle.X, Near);
    EXPECT_GT(Length(Particles[1].Velocity), 0.0f);
    EXPECT_EQ(Particles[2].Velocity.X, 0.0f);
    wind->On = false;
    const TMyPoint before = Particles[0].Velocity;
    wind->PushParticles(&Particles[0], 0.5f);
    EXPECT_EQ(Particles[0].Velocity.X, before.X);
}

TEST_F(WindParticleTest, GustsScaleEachPushedParticleInTurnAndTheTableWraps) {
    auto wind = MakeWind(false, 0.0f, 1.0f, 2.3f);
    TMyPoint middle;
    TMyPoint side;
    ASSERT_TRUE(wind->ForceAt(Particles[0].Position, middle));
    ASSERT_TRUE(wind->ForceAt(Particles[1].Position, side));
    const float factor = 0.5f;
    // The gusty push is made of 70 percent of the steady one plus a part that grows with the gust
    // and fills the remaining 30 percent at a gust of 45. With factor 0.5 that is 1.4 for gust 0
    // and 1.4 + 0.84 = 2.24 for gust 63. The index can stand in for the gust because SetUp made
    // them equal.
    const auto gust = [&](int32_t index) { return 4.0f * factor * 0.7f + 4.0f * factor / 45.0f * 0.3f * index; };
    // Starting on the last of the 64 entries makes the second pushed particle wrap round to entry
    // 0.
    wind->GustIndex = 63;
    // This zone is far from all the particles, so it spares none of them.
    wind->PushParticlesWithGusts(&Particles[0], TMyRect{-1000.0f, -1000.0f, -900.0f, -900.0f}, factor);
    EXPECT_NEAR(Particles[0].Velocity.X, middle.X * gust(63), Near);
    EXPECT_NEAR(Particles[1].Velocity.X, side.X * gust(0), Near);
    EXPECT_NEAR(Particles[1].Velocity.Y, side.Y * gust(0), Near);
    // The particle out of reach takes no gust.
    EXPECT_EQ(wind->GustIndex, 1);
    // A particle strictly inside the zone is spared and takes no gust either.
    const TMyPoint spared = Particles[0].Velocity;
    // The zone holds the particle at (20, 0) but not the second one, whose Y is about 4.9. Only
    // that second one takes a gust, so the index moves from 1 to 2.
    wind->PushParticlesWithGusts(&Particles[0], TMyRect{15.0f, -2.0f, 25.0f, 2.0f}, factor);
    EXPECT_EQ(Particles[0].Velocity.X, spared.X);
    EXPECT_EQ(wind->GustIndex, 2);
}

// A world whose grid holds the winds everywhere (a grid without edges gives every point every wind).
class WindWorld final : public TWobbixWorld {
public:
    TFragments* Grid() override { return &Cells; }
    // The grid is rebuilt from scratch with pointers to winds it does not own. A test whose wind
    // dies before the world must file an empty list first, or the grid would keep a dangling
    // pointer.
    void File(std::vector<TWindShape*> winds) { Cells.Build({}, winds, {}); }
    TFragments Cells{nullptr};
};

class WindPushTest : public testing::Test {
protected:
    void SetUp() override {
        PlaceSquare(Body, 50.0f, 0.0f, 5.0f);
        Body.Participant = true;
        Host.First = &Body;
        Object.Boost = &Boost;
    }

    // The fans here blow toward +X and the bodies start at rest, so a sum above 0 means that the
    // body was pushed.
    static float PushX(const TWobbix& body) {
        float sum = 0.0f;
        for (const TWobbixVertex& vertex : body.Vertices) {
            sum += vertex.VelX;
        }
        return sum;
    }

    // Declared first because the two bodies are built with its address and must be destroyed
    // before it.
    WindWorld World;
    TWobbix Body{&World, 1, 9999, 0.0f, 0.0f, nullptr};
    TWobbix Other{&World, 2, 9999, 0.0f, 0.0f, nullptr};
    TFakeHost Host;
    TFakeBoost Boost;
    TSplineObj Object{nullptr};
};

// Each row starts from the same pushed participant and changes one situation. The rules covered
// concern the state of the wind, the state of the character, and the boost or carrier the wind
// belongs to.
TEST_F(WindPushTest, AWindPushesOnlyTheCharactersItMayTouch) {
    struct TCase {
        const char* Name;
        std::function<void(TWind&, TWobbix&, TWindHost&)> Change;
        bool Pushed;
    };
    const TCase cases[] = {
        {"a participant in an active wind", [](TWind&, TWobbix&, TWindHost&) {}, true},
        {"a passive wind", [](TWind& w, TWobbix&, TWindHost&) { w.AffectsCharacters = false; }, false},
        {"a wind switched off", [](TWind& w, TWobbix&, TWindHost&) { w.On = false; }, false},
        {"a wind-proof bystander", [](TWind&, TWobbix& b, TWindHost&) { b.Participant = false, b.WindProof = true; },
         false},
        {"a wind-proof participant", [](TWind&, TWobbix& b, TWindHost&) { b.WindProof = true; }, true},
        {"a wind-proof bystander in a carried wind",
         [](TWind& w, TWobbix& b, TWindHost&) { b.Participant = false, b.WindProof = true, w.FollowsCarrier = true; },
         true},
        {"a dead character", [](TWind&, TWobbix& b, TWindHost&) { b.Dead = true; }, false},
        {"a character in a teleport fade", [](TWind&, TWobbix& b, TWindHost&) { b.TeleportPending = true; }, false},
        {"a finished racer and a free wind", [](TWind&, TWobbix& b, TWindHost&) { b.Finished = true; }, true},
        {"a finished racer and an object's wind",
         [this](TWind& w, TWobbix& b, TWindHost&) { b.Finished = true, w.Object = &Object; }, false},
        {"a morphing bystander", [](TWind&, TWobbix& b, TWindHost&) { b.Participant = false, b.MorphLeft = 1; }, false},
        {"a morphing participant", [](TWind&, TWobbix& b, TWindHost&) { b.MorphLeft = 1; }, true},
        {"a bystander by a hidden teleport",
         [this](TWind& w, TWobbix& b, TWindHost&) {
             // Others is true here, so it is the hidden boost alone that spares the bystander.
             b.Participant = false, w.Object = &Object, Boost.BoostKind = WindTeleportKind, Boost.Shown = false,
             Boost.Others = true;
         },
         false},
        {"a bystander by a teleport for the player only",
         [this](TWind& w, TWobbix& b, TWindHost&) {
             // The boost stays shown as by default; only the refusal to teleport others makes the
             // difference to the next row.
             b.Participant = false, w.Object = &Object, Boost.BoostKind = WindTeleportKind, Boost.Others = false;
         },
         false},
        {"a bystander by a teleport for everybody",
         [this](TWind& w, TWobbix& b, TWindHost&) {
             b.Participant = false, w.Object = &Object, Boost.BoostKind = WindTeleportKind, Boost.Others = true;
         },
         true},
        {"the carrier of a carried wind",
         [this](TWind& w, TWobbix& b, TWindHost&) {
             // The host names this very body as the carrier of the wind's boost, so the wind must
             // not blow its own carrier about.
             w.FollowsCarrier = true, w.Object = &Object, Host.Carried = &Boost, Host.Carrier = &b;
         },
         false},
        {"a companion of the first character in a carried wind",
         [this](TWind& w, TWobbix& b, TWindHost&) {
             // Another character becomes the first one, since the tested body would otherwise be
             // the first character itself. Equal companion groups then let the push through; the
             // next row differs only in the group number.
             w.FollowsCarrier = true, Host.First = &Other, Other.CompanionGroup = 3, b.CompanionGroup = 3;
         },
         true},
        {"a stranger to the first character in a carried wind",
         [this](TWind& w, TWobbix& b, TWindHost&) {
             w.FollowsCarrier = true, Host.First = &Other, Other.CompanionGroup = 3, b.CompanionGroup = 4;
         },
         false},
        {"a character beside the wind's bounds",
         [](TWind&, TWobbix& b, TWindHost&) { PlaceSquare(b, 50.0f, 200.0f, 5.0f); }, false},
    };
    for (const TCase& c : cases) {
        auto wind = MakeWind(false, 0.0f, 1.0f, 20.0f);
        World.File({wind.get()});
        // A new body for each row, because marks such as Dead or Finished would otherwise carry
        // over into the rows after it.
        TWobbix body(&World, 1, 9999, 0.0f, 0.0f, nullptr);
        PlaceSquare(body, 50.0f, 0.0f, 5.0f);
        body.Participant = true;
        // Boost and host belong to the fixture and are put back to their defaults in place, so
        // Object.Boost still points to a valid boost.
        Boost = TFakeBoost{};
        Host = TFakeHost{};
        Host.First = &body;
        c.Change(*wind, body, Host);
        // A row may have changed the wind, so its geometry is refreshed before it is applied. The
        // grid needs no new build: without edges it offers the wind at every point.
        wind->UpdateGeometry();
        body.ApplyWinds(Host);
        EXPECT_EQ(PushX(body) > 0.0f, c.Pushed) << c.Name;
        // InWind must agree with the actual push: a wind that is near but may not touch the
        // character does not set it.
        EXPECT_EQ(body.InWind, c.Pushed) << c.Name;
        wind->Object = nullptr;
        // The wind ends with this pass, so the grid is emptied first.
        World.File({});
    }
}

TEST_F(WindPushTest, ARadialWindMovesTheWholeBodyLessItsDamping) {
    struct TCase {
        const char* Name;
        float Damping;
        int32_t Kind;
        float Expected;
    };
    // The force at the centre (50, 0): 20 / 50 = 0.4; the body moves at 2 units a step.
    const TCase cases[] = {
        {"no damping", 0.0f, 5, 0.4f},
        {"its own damping", 0.1f, 5, 0.4f - 0.1f * 2.0f},
        {"a teleport holds the body a little", 0.0f, WindTeleportKind, 0.4f - 0.05f * 2.0f},
        {"a magic gate holds the body a little", 0.0f, WindMagicGateKind, 0.4f - 0.05f * 2.0f},
        {"a gate's own damping wins", 0.2f, WindMagicGateKind, 0.4f - 0.2f * 2.0f},
    };
    for (const TCase& c : cases) {
        auto wind = MakeWind(true, 0.0f, 0.0f, 20.0f);
        wind->Damping = c.Damping;
        wind->Object = &Object;
        Boost.BoostKind = c.Kind;
        World.File({wind.get()});
        // The same body serves all rows, so it is placed again to clear the vertex velocities of
        // the row before.
        PlaceSquare(Body, 50.0f, 0.0f, 5.0f);
        // The speed is given to the centre only. The vertices stay at rest, so their velocity
        // after the call is exactly the push less the damping.
        Body.CenterVelX = 2.0f;
        Body.CenterVelY = 0.0f;
        Body.ApplyWinds(Host);
        for (const TWobbixVertex& vertex : Body.Vertices) {
            // All four vertices get the same velocity although they lie at different distances: a
            // radial wind is measured once, at the centre.
            EXPECT_NEAR(vertex.VelX, c.Expected, Near) << c.Name;
            EXPECT_NEAR(vertex.VelY, 0.0f, Near) << c.Name;
        }
        wind->Object = nullptr;
        World.File({});
    }
}

TEST_F(WindPushTest, AFanPushesVertexByVertexAndSparesTheVerticesInWater) {
    auto wind = MakeWind(false, 0.0f, 1.0f, 20.0f);
    World.File({wind.get()});
    // Vertex 1 is the top right corner. It lies inside the fan like the others, so only the water
    // can be the reason that it gets no push.
    Body.Vertices[1].InWater = true;
    Body.ApplyWinds(Host);
    for (int32_t i = 0; i < Body.Count; ++i) {
        const TWobbixVertex& vertex = Body.Vertices[static_cast<size_t>(i)];
        TMyPoint force;
        // ApplyWinds changes velocities but not positions, so the force asked for afterwards is
        // the one each vertex was given.
        ASSERT_TRUE(wind->ForceAt({vertex.X, vertex.Y}, force));
        EXPECT_NEAR(vertex.VelX, i == 1 ? 0.0f : force.X, Near) << i;
        EXPECT_NEAR(vertex.VelY, i == 1 ? 0.0f : force.Y, Near) << i;
    }
    EXPECT_FALSE(Body.ForceSlide);
}

TEST_F(WindPushTest, OnlyACarriedWindThatPushesMakesTheBodySlide) {
    for (bool follows : {false, true}) {
        auto wind = MakeWind(false, 0.0f, 1.0f, 20.0f);
        // The wind has no object and the body is the host's first character, so it is pushed in
        // both passes and only the sliding differs.
        wind->FollowsCarrier = follows;
        World.File({wind.get()});
        // Cleared before each pass, so the mark found afterwards was set by this call.
        Body.ForceSlide = false;
        Body.ApplyWinds(Host);
        EXPECT_EQ(Body.ForceSlide, follows);
        World.File({});
    }
}

} // namespace
} // namespace wx
