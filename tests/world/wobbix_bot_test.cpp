// The computer players' steering and the character camera, against a small world whose navigation answers
// the test sets: the pacing by skill, getting unstuck, the jump's spin gate, the choice among targets the
// map can and cannot route to, and the camera's zones and smoothing.

#include "world/wobbix.h"

#include "core/declars.h"
#include "media/mesh.h"
#include "support/record_stream.h"
#include "support/round_body.h"
#include "world/boost.h"
#include "world/spline_obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace wx {
namespace {

constexpr int32_t LeftBit = 0x01;
constexpr int32_t RightBit = 0x02;
constexpr int32_t JumpBit = 0x20;
constexpr int32_t BrakeBit = 0x40;

// A world whose navigation map answers what the test sets: the link every route starts with, the route
// length to each target X, and which target X lie off the grid.
struct TBotWorld final : TWobbixWorld {
    int32_t Tick() const override { return Step; }
    int32_t MatchMode() const override { return Mode; }
    bool NavInsideGrid(TMyPoint point) const override { return InsideGrid && !OffGrid.contains(point.X); }
    bool NavDirections(TMyPoint from, TMyPoint to, TAI_Link& link) override {
        static_cast<void>(from);
        static_cast<void>(to);
        DirectionCalls += 1;
        link = Link;
        return true;
    }
    float NavPathLength(TMyPoint from, TMyPoint to) override {
        static_cast<void>(from);
        const auto found = Lengths.find(to.X);
        return found != Lengths.end() ? found->second : 0.0f;
    }
    TBoosts* LevelBoosts() override { return &Boosts; }
    bool CameraView(const TWobbix& body, TMyRect& view) override {
        if (!HasView) {
            return false;
        }
        view = {body.CameraPoint.X - ViewHalf, body.CameraPoint.Y - ViewHalf, body.CameraPoint.X + ViewHalf,
                body.CameraPoint.Y + ViewHalf};
        return true;
    }

    int32_t Step = 100;
    int32_t Mode = -1;
    bool InsideGrid = true;
    std::map<float, bool> OffGrid;
    std::map<float, float> Lengths;
    TAI_Link Link{};
    int32_t DirectionCalls = 0;
    bool HasView = false;
    float ViewHalf = 200.0f;
    TBoosts Boosts;
};

class WobbixBotTest : public ::testing::Test {
protected:
    WobbixBotTest() : Body(&World, 1, 0, 0.0f, 0.0f, nullptr) {
        ResetRandomTable();
        test::ShapeRoundBody(Body, 12, 30.0, 500.0f, 500.0f);
        Body.Bot = true;
        Body.Participant = true;
        Body.BotSkill = 4;
    }

    // A boost of the level's list whose object is a 20 x 20 square centred on (x, y).
    TBoost& Placed(int32_t kind, float x, float y) {
        TBoost& boost = *World.Boosts.Add();
        boost.BoostKind = static_cast<uint8_t>(kind);
        boost.KindBlock[0] = static_cast<uint8_t>(kind);
        auto object = std::make_unique<TSplineObj>(&Media);
        TMesh* mesh = object->Meshes->AddMesh();
        mesh->Bounds = {x - 10.0f, y - 10.0f, x + 10.0f, y + 10.0f};
        object->Meshes->Bounds = mesh->Bounds;
        boost.LinkObject(object.get());
        Objects.push_back(std::move(object));
        World.Boosts.Changed();
        return boost;
    }

    // One step of the steering at the world's next step number.
    int32_t Drive() {
        World.Step += 1;
        Body.BotDriver();
        return Body.Controls.BotControlByte;
    }

    test::TRecordLevel Media;
    std::vector<std::unique_ptr<TSplineObj>> Objects;
    TBotWorld World;
    TWobbix Body;
};

TEST_F(WobbixBotTest, AComputerPlayerDecidesAsOftenAsItsSkillAllows) {
    // Skill 4 decides every step; the others decide nine steps in a row and then hold their byte for
    // between half and all of their reaction length. A skill outside 0..4 plays as the nearest one.
    struct Case {
        int32_t Skill;
        int32_t ShortestHold;
        int32_t LongestHold;
    };
    for (const Case c : {Case{0, 54, 109}, Case{1, 44, 89}, Case{2, 34, 69}, Case{3, 19, 39}, Case{4, 0, 0},
                         Case{9, 0, 0}, Case{-5, 54, 109}}) {
        ResetRandomTable();
        Body.BotSkill = c.Skill;
        Body.ReactionCounter = 0;
        World.Mode = MatchModeDiamonds;
        if (World.Boosts.Count() == 0) {
            Placed(BoostKindDiamond, 900.0f, 500.0f);
        }
        std::vector<int32_t> holds;
        int32_t run = 0;
        for (int32_t i = 0; i < 3000; ++i) {
            const int32_t before = World.DirectionCalls;
            Drive();
            if (World.DirectionCalls == before) {
                run += 1;
            } else if (run > 0) {
                holds.push_back(run);
                run = 0;
            }
        }
        if (c.LongestHold == 0) {
            EXPECT_TRUE(holds.empty()) << "skill " << c.Skill;
            continue;
        }
        ASSERT_FALSE(holds.empty()) << "skill " << c.Skill;
        EXPECT_GE(*std::min_element(holds.begin(), holds.end()), c.ShortestHold) << "skill " << c.Skill;
        EXPECT_LE(*std::max_element(holds.begin(), holds.end()), c.LongestHold) << "skill " << c.Skill;
    }
}

TEST_F(WobbixBotTest, ComputerPlayersStartOneAfterAnother) {
    World.Mode = MatchModeDiamonds;
    Placed(BoostKindDiamond, 900.0f, 500.0f);
    World.Link.FlagR = 1;
    Body.Id = 10;
    World.Step = 0;
    // Character 10 waits until step 25.
    while (World.Step < 24) {
        EXPECT_EQ(Drive(), 0) << "step " << World.Step;
    }
    EXPECT_EQ(Drive(), RightBit);
}

TEST_F(WobbixBotTest, AComputerPlayerPinnedInOneSpotJumps) {
    // No target: the byte stays 0 but for the stuck test, which samples the centre every 8 steps and jumps
    // once ten samples lie in a box smaller than 15 x 15.
    World.Step = 799;
    int32_t firstJump = -1;
    for (int32_t i = 0; i < 200 && firstJump < 0; ++i) {
        if ((Drive() & JumpBit) != 0) {
            firstJump = World.Step;
        }
    }
    EXPECT_EQ(firstJump, 800 + 9 * 8) << "the tenth sample";

    // Moving 2 units a sample (18 over ten) is getting somewhere.
    Body.Controls.BotControlByte = 0;
    for (int32_t i = 0; i < 400; ++i) {
        if (World.Step % 8 == 7) {
            Body.Translate(2.0f, 0.0f);
            Body.UpdateCentre();
        }
        EXPECT_EQ(Drive() & JumpBit, 0) << "step " << World.Step;
    }
}

TEST_F(WobbixBotTest, RollingOneWayTooLongEndsInAJump) {
    World.Mode = MatchModeDiamonds;
    Placed(BoostKindDiamond, 900.0f, 500.0f);
    World.Link.FlagL = 1;
    int32_t jumpStep = -1;
    for (int32_t i = 1; i <= 400 && jumpStep < 0; ++i) {
        // Moving, so that the stuck test stays quiet.
        Body.Translate(-3.0f, 0.0f);
        Body.UpdateCentre();
        if ((Drive() & JumpBit) != 0) {
            jumpStep = i;
        }
    }
    // The first step with the bit only starts the count: the 371st held step jumps.
    EXPECT_EQ(jumpStep, 372);
    EXPECT_EQ(Body.LeftHoldSteps, 0);
    EXPECT_EQ(Body.RightHoldSteps, 0);
}

TEST_F(WobbixBotTest, AJumpLinkJumpsOnlyWhenTheSpinSuitsAndTheBodyTouches) {
    World.Mode = MatchModeDiamonds;
    Placed(BoostKindDiamond, 900.0f, 500.0f);
    struct Case {
        bool Left, Right, Brake;
        float Spin;
        int32_t Glued;
        int32_t Contacts;
        int32_t Step;
        bool Jumps;
    };
    const Case cases[] = {
        {false, true, false, 0.35f, 0, 1, 100, true},  // rolling right fast enough
        {false, true, false, 0.2f, 0, 1, 100, false},  // too slow
        {true, false, false, -0.35f, 0, 1, 100, true}, // left, turning left
        {true, false, false, 0.35f, 0, 1, 100, false}, // left, turning right
        {true, true, false, 0.35f, 0, 1, 100, false},  // both: both tests, which no spin passes
        {false, true, true, 0.05f, 0, 1, 100, true},   // braking to the right: a slow turn
        {false, true, true, 0.2f, 0, 1, 100, false},   // braking, turning too fast
        {true, true, true, -0.05f, 0, 1, 100, true},   // braking with both: only the left test
        {false, false, true, 0.02f, 0, 1, 100, true},  // braking straight up: nearly still
        {false, false, false, 0.0f, 0, 1, 100, true},  // no roll, no brake: no spin test
        {false, true, false, 0.0f, 2, 1, 100, true},   // stuck fast: no spin test
        {false, true, false, 0.35f, 0, 0, 100, false}, // in the air
        {false, true, false, 0.35f, 0, 1, 104, false}, // the fifth step lets go
    };
    for (const Case& c : cases) {
        World.Link = {};
        World.Link.FlagJ = 1;
        World.Link.FlagL = c.Left ? 1 : 0;
        World.Link.FlagR = c.Right ? 1 : 0;
        World.Link.FlagB = c.Brake ? 1 : 0;
        Body.Spin = c.Spin;
        Body.GluedCount = c.Glued;
        Body.ContactCount = c.Contacts;
        Body.ReactionCounter = 0;
        World.Step = c.Step - 1;
        const int32_t control = Drive();
        EXPECT_EQ((control & JumpBit) != 0, c.Jumps)
            << "left " << c.Left << " right " << c.Right << " brake " << c.Brake << " spin " << c.Spin;
        EXPECT_EQ((control & LeftBit) != 0, c.Left);
        EXPECT_EQ((control & RightBit) != 0, c.Right);
        EXPECT_EQ((control & BrakeBit) != 0, c.Brake);
    }
}

TEST_F(WobbixBotTest, TargetsTheMapCannotRouteToRankLast) {
    World.Mode = MatchModeDiamonds;
    Body.BotSkill = 3;
    // Unreachable (-1), off the grid (0), and two reachable ones of which the second is nearer.
    TBoost& unreachable = Placed(BoostKindDiamond, 100.0f, 500.0f);
    TBoost& offGrid = Placed(BoostKindDiamond, 200.0f, 500.0f);
    Placed(BoostKindDiamond, 300.0f, 500.0f);
    TBoost& nearest = Placed(BoostKindDiamond, 400.0f, 500.0f);
    World.Lengths = {{100.0f, -1.0f}, {200.0f, 0.0f}, {300.0f, 800.0f}, {400.0f, 600.0f}};
    World.OffGrid = {{200.0f, true}};
    EXPECT_EQ(Body.NearestDiamond(BoostKindDiamond), &nearest);

    // With none reachable the first stays.
    World.Boosts.Remove(World.Boosts.Item(3), false, false);
    World.Boosts.Remove(World.Boosts.Item(2), false, false);
    EXPECT_EQ(Body.NearestDiamond(BoostKindDiamond), &unreachable);
    static_cast<void>(offGrid);
}

TEST_F(WobbixBotTest, AtTopSkillCheapDiamondsCountTheirRouteLonger) {
    World.Mode = MatchModeDiamonds;
    TBoost& cheap = Placed(BoostKindDiamond, 100.0f, 500.0f);
    TBoost& middle = Placed(BoostKindDiamond, 200.0f, 500.0f);
    TBoost& dear = Placed(BoostKindDiamond, 300.0f, 500.0f);
    cheap.Points = 50;
    middle.Points = 100;
    dear.Points = 500;
    // Rated 2 x 400 = 800, 1.5 x 500 = 750 and 780.
    World.Lengths = {{100.0f, 400.0f}, {200.0f, 500.0f}, {300.0f, 780.0f}};
    Body.BotSkill = 4;
    EXPECT_EQ(Body.NearestDiamond(BoostKindDiamond), &middle);
    Body.BotSkill = 2;
    EXPECT_EQ(Body.NearestDiamond(BoostKindDiamond), &cheap);
    // Equal ratings: the first of the list.
    World.Lengths = {{100.0f, 500.0f}, {200.0f, 500.0f}, {300.0f, 500.0f}};
    EXPECT_EQ(Body.NearestDiamond(BoostKindDiamond), &cheap);
}

TEST_F(WobbixBotTest, AComputerPlayerOffTheMapKeepsRollingTheWayItDid) {
    World.Mode = MatchModeDiamonds;
    Placed(BoostKindDiamond, 100.0f, 500.0f);
    World.Link.FlagL = 1;
    World.Link.FlagJ = 1;
    Body.Spin = -0.5f;
    Body.ContactCount = 1;
    EXPECT_EQ(Drive(), LeftBit | JumpBit);
    World.InsideGrid = false;
    World.Link = {};
    World.Link.FlagR = 1;
    const int32_t calls = World.DirectionCalls;
    EXPECT_EQ(Drive(), LeftBit) << "the direction stays, the jump goes";
    EXPECT_EQ(World.DirectionCalls, calls);
}

TEST_F(WobbixBotTest, AFinishedRacerStopsSteering) {
    World.Mode = MatchModeRace;
    TBoost& checkpoint = Placed(BoostKindCheckPoint, 900.0f, 500.0f);
    static_cast<void>(checkpoint);
    World.Link.FlagR = 1;
    Body.Finished = true;
    EXPECT_EQ(Drive(), 0);
    EXPECT_EQ(World.DirectionCalls, 0);
}

TEST_F(WobbixBotTest, TheCameraFollowsTheBodyWithItsSmoothing) {
    Body.CameraPoint = {0.0f, 0.0f};
    Body.UpdateCamera();
    EXPECT_FLOAT_EQ(Body.CameraPoint.X, Body.CenterX * 0.12f);
    EXPECT_FLOAT_EQ(Body.CameraPoint.Y, Body.CenterY * 0.15f);
    EXPECT_FLOAT_EQ(Body.CameraZoom, 1.0f);
    // 101 updates settle it, as the reset does.
    for (int32_t i = 0; i < 101; ++i) {
        Body.UpdateCamera();
    }
    EXPECT_NEAR(Body.CameraPoint.X, Body.CenterX, 0.01f);
    EXPECT_NEAR(Body.CameraPoint.Y, Body.CenterY, 0.01f);
}

TEST_F(WobbixBotTest, CameraZonesPullZoomAndKeepTheViewOutOfARegion) {
    const auto settle = [&] {
        Body.CameraPoint = {Body.CenterX, Body.CenterY};
        for (int32_t i = 0; i < 300; ++i) {
            Body.UpdateCamera();
        }
    };
    const auto put = [](TBoost& boost, int32_t offset, float value) {
        std::memcpy(boost.KindBlock.data() + offset, &value, sizeof(value));
        boost.UpdateFromBlock();
    };
    // A pull zone whose radii are equal acts with its full weight anywhere inside it.
    TBoost& zone = Placed(BoostKindCamera, 600.0f, 500.0f);
    zone.KindBlock[1] = 1;
    put(zone, 4, 200.0f);
    put(zone, 8, 200.0f);
    settle();
    EXPECT_NEAR(Body.CameraPoint.X, 600.0f, 0.01f);
    EXPECT_NEAR(Body.CameraPoint.Y, 500.0f, 0.01f);

    // A zoom zone: full weight inside its inner radius; half way out the weight is a half, and a sum of
    // weights below 1 leaves the zoom at 1.
    zone.KindBlock[1] = 0;
    zone.KindBlock[3] = 1;
    put(zone, 20, 100.0f);
    put(zone, 24, 300.0f);
    put(zone, 36, 2.0f);
    settle();
    EXPECT_FLOAT_EQ(Body.CameraZoom, 2.0f);
    Body.Translate(-100.0f, 0.0f);
    Body.UpdateCentre();
    settle();
    EXPECT_FLOAT_EQ(Body.CameraZoom, 1.0f);

    // A clamping zone's object (here 590 .. 610) marks a region the view must not enter: with the view's
    // right edge limited to 590, a view 400 wide around the body at 400 is moved back by 0.8 of its
    // overshoot of 10 every step, and settles there.
    zone.KindBlock[3] = 0;
    zone.KindBlock[43] = 1;
    zone.UpdateFromBlock();
    World.HasView = true;
    settle();
    EXPECT_NEAR(Body.CameraPoint.X, 392.0f, 0.01f);
    EXPECT_NEAR(Body.CameraPoint.Y, Body.CenterY, 0.01f);
}

} // namespace
} // namespace wx
