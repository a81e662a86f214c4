// The navigation map builder on small side views: the areas lie on the walkable surfaces, every cell
// belongs to the surface it falls onto, the links say how a character passes from one area to the next,
// and the route table holds the routes a search over those links finds.

#include "datagen/navigation_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace wx::datagen {
namespace {

// A floor (top 300) with a step up to 240 from x 440 on, a platform over the floor (x 160..280, top 160,
// bottom 200) and a shelf over the step too high to jump onto (x 540..660, top 40, bottom 60). Cells of 20;
// a character of radius 20 that jumps 200 high, with areas as wide as the world, so that the floor is cut
// only where jumps and drops leave it and for the run-up of three cells before each jump.
NavigationWorld StepAndPlatform() {
    NavigationWorld world;
    world.Right = 700.0f;
    world.Bottom = 400.0f;
    world.CellSize = 20.0f;
    world.Solid = [](float x, float y) {
        return y >= 300.0f || (x >= 440.0f && y >= 240.0f) ||
               (x >= 160.0f && x <= 280.0f && y >= 160.0f && y <= 200.0f) ||
               (x >= 540.0f && x <= 660.0f && y >= 40.0f && y <= 60.0f);
    };
    return world;
}

NavigationCharacter SmallCharacter() {
    NavigationCharacter character;
    character.Radius = 20.0f;
    character.JumpHeight = 200.0f;
    character.AreaWidth = 1000.0f;
    return character;
}

// Ids in the order of their first cells, column by column, top to bottom.
enum Area : uint8_t {
    FloorLeft = 1,
    BeforePlatform,
    Platform,
    UnderPlatform,
    AfterPlatform,
    FloorMiddle,
    BeforeStep,
    Step,
    Shelf,
};

uint8_t CellAt(const NavigationRecord& record, float x, float y) {
    const auto column =
        static_cast<int32_t>((x - record.Left) * static_cast<float>(record.Width) / (record.Right - record.Left));
    const auto row =
        static_cast<int32_t>((y - record.Top) * static_cast<float>(record.Height) / (record.Bottom - record.Top));
    return record.Cells[static_cast<size_t>(column * record.Height + row)];
}

float Between(const NavigationRecord& record, uint8_t a, uint8_t b) {
    const NavigationAreaRecord& from = record.Areas[a];
    const NavigationAreaRecord& to = record.Areas[b];
    const double dx = static_cast<double>(from.CentreX) - static_cast<double>(to.CentreX);
    const double dy = static_cast<double>(from.CentreY) - static_cast<double>(to.CentreY);
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

struct LinkCase {
    uint8_t Target;
    bool Left;
    bool Right;
    bool Jump;
};

std::string Describe(const std::vector<NavigationLinkRecord>& links) {
    std::string text;
    for (const NavigationLinkRecord& link : links) {
        text += " ->" + std::to_string(link.Target) + (link.RollLeft ? "L" : "") + (link.RollRight ? "R" : "") +
                (link.Jump ? "J" : "") + (link.Brake ? "B" : "") + (link.M ? "m" : "");
    }
    return text;
}

TEST(NavigationBuilder, AreasLieOnTheSurfacesAndEveryCellBelongsToTheSurfaceBelowIt) {
    const NavigationRecord record = BuildNavigation(StepAndPlatform(), SmallCharacter());
    ASSERT_EQ(record.Width, 35);
    ASSERT_EQ(record.Height, 20);
    EXPECT_EQ(record.Right, 700.0f);
    EXPECT_EQ(record.Bottom, 400.0f);
    ASSERT_TRUE(record.HasAreas);
    ASSERT_TRUE(record.HasRouteTable);
    // Centres where a character rolling in the middle of each area has its centre.
    struct CentreCase {
        uint8_t Area;
        float X;
        float Y;
    };
    for (const CentreCase& test : std::vector<CentreCase>{{FloorLeft, 50.0f, 280.0f},
                                                          {BeforePlatform, 130.0f, 280.0f},
                                                          {Platform, 220.0f, 140.0f},
                                                          {UnderPlatform, 220.0f, 280.0f},
                                                          {AfterPlatform, 310.0f, 280.0f},
                                                          {FloorMiddle, 360.0f, 280.0f},
                                                          {BeforeStep, 410.0f, 280.0f},
                                                          {Step, 570.0f, 220.0f},
                                                          {Shelf, 600.0f, 20.0f}}) {
        SCOPED_TRACE(static_cast<int>(test.Area));
        EXPECT_NEAR(record.Areas[test.Area].CentreX, test.X, 0.01f);
        EXPECT_NEAR(record.Areas[test.Area].CentreY, test.Y, 0.01f);
    }
    const std::set<uint8_t> ids(record.Cells.begin(), record.Cells.end());
    EXPECT_EQ(ids.size(), 9u);
    EXPECT_EQ(*ids.begin(), FloorLeft);
    EXPECT_EQ(*ids.rbegin(), Shelf);
    struct CellCase {
        const char* What;
        float X;
        float Y;
        uint8_t Area;
    };
    for (const CellCase& test : std::vector<CellCase>{
             {"high above the floor", 50.0f, 10.0f, FloorLeft},
             {"just above the floor", 30.0f, 290.0f, FloorLeft},
             {"inside the floor", 30.0f, 390.0f, FloorLeft},
             {"above the run-up to the platform", 130.0f, 10.0f, BeforePlatform},
             {"above the platform", 210.0f, 10.0f, Platform},
             {"inside the platform", 210.0f, 170.0f, Platform},
             {"between the platform and the floor", 210.0f, 250.0f, UnderPlatform},
             {"inside the floor under the platform", 210.0f, 350.0f, UnderPlatform},
             {"right of the platform", 310.0f, 100.0f, AfterPlatform},
             {"above the shelf", 550.0f, 10.0f, Shelf},
             {"between the shelf and the step", 550.0f, 150.0f, Step},
             {"inside the step", 690.0f, 390.0f, Step},
         }) {
        EXPECT_EQ(CellAt(record, test.X, test.Y), test.Area) << test.What;
    }
}

TEST(NavigationBuilder, LinksRollAlongTheGroundJumpUpStepsAndLedgesAndFallOffEdges) {
    const NavigationRecord record = BuildNavigation(StepAndPlatform(), SmallCharacter());
    struct AreaLinks {
        uint8_t Area;
        std::vector<LinkCase> Links;
    };
    // The shelf is too high to jump onto, but a character on it falls onto the step.
    const std::vector<AreaLinks> cases = {
        {FloorLeft, {{BeforePlatform, false, true, false}}},
        {BeforePlatform,
         {{FloorLeft, true, false, false}, {UnderPlatform, false, true, false}, {Platform, false, true, true}}},
        {Platform, {{BeforePlatform, true, false, false}, {AfterPlatform, false, true, false}}},
        {UnderPlatform, {{BeforePlatform, true, false, false}, {AfterPlatform, false, true, false}}},
        {AfterPlatform,
         {{UnderPlatform, true, false, false}, {Platform, true, false, true}, {FloorMiddle, false, true, false}}},
        {FloorMiddle, {{AfterPlatform, true, false, false}, {BeforeStep, false, true, false}}},
        {BeforeStep, {{FloorMiddle, true, false, false}, {Step, false, true, true}}},
        {Step, {{BeforeStep, true, false, false}}},
        {Shelf, {{Step, true, false, false}}},
    };
    for (const AreaLinks& area : cases) {
        const std::vector<NavigationLinkRecord>& links = record.Areas[area.Area].Links;
        SCOPED_TRACE("area " + std::to_string(area.Area) + ":" + Describe(links));
        ASSERT_EQ(links.size(), area.Links.size());
        for (size_t k = 0; k < links.size(); ++k) {
            EXPECT_EQ(links[k].Target, area.Links[k].Target);
            EXPECT_EQ(links[k].RollLeft, area.Links[k].Left);
            EXPECT_EQ(links[k].RollRight, area.Links[k].Right);
            EXPECT_EQ(links[k].Jump, area.Links[k].Jump);
            EXPECT_FALSE(links[k].Brake);
            EXPECT_FALSE(links[k].M);
            // The length the game computes from the centres when it reads the block.
            EXPECT_EQ(links[k].Length, Between(record, area.Area, links[k].Target));
        }
    }
}

TEST(NavigationBuilder, OutOfAPitTooNarrowForARunUpTheJumpIsAStandingOne) {
    // A pit 40 wide between a wall (x below 100) and a rim 80 high (from x 140 on): no room for the run-up
    // of three radii, so the jump out is taken braking; the way back in is a plain drop.
    NavigationWorld world;
    world.Right = 400.0f;
    world.Bottom = 400.0f;
    world.CellSize = 20.0f;
    world.Solid = [](float x, float y) { return y >= 300.0f || x < 100.0f || (x >= 140.0f && y >= 220.0f); };
    const NavigationRecord record = BuildNavigation(world, SmallCharacter());
    const uint8_t pit = CellAt(record, 120.0f, 290.0f);
    const uint8_t rim = CellAt(record, 300.0f, 210.0f);
    ASSERT_NE(pit, 0);
    ASSERT_NE(rim, 0);
    const auto linkTo = [&](uint8_t from, uint8_t to) -> const NavigationLinkRecord* {
        for (const NavigationLinkRecord& link : record.Areas[from].Links) {
            if (link.Target == to) {
                return &link;
            }
        }
        return nullptr;
    };
    const NavigationLinkRecord* out = linkTo(pit, rim);
    ASSERT_NE(out, nullptr) << Describe(record.Areas[pit].Links);
    EXPECT_TRUE(out->RollRight && out->Jump && out->Brake) << Describe(record.Areas[pit].Links);
    bool droppedBack = false;
    for (const NavigationLinkRecord& link : record.Areas[rim].Links) {
        EXPECT_FALSE(link.Brake) << Describe(record.Areas[rim].Links);
        droppedBack = droppedBack || (link.Target == pit && link.RollLeft && !link.Jump);
    }
    EXPECT_TRUE(droppedBack) << Describe(record.Areas[rim].Links);
}

TEST(NavigationBuilder, TheRouteTableHoldsTheFirstLinkAndLengthOfEachRoute) {
    const NavigationRecord record = BuildNavigation(StepAndPlatform(), SmallCharacter());
    const auto entry = [](uint8_t from, uint8_t to) { return static_cast<size_t>(from) * 256 + to; };
    const auto along = [&record](std::vector<uint8_t> path) {
        float length = 0.0f;
        for (size_t k = 0; k + 1 < path.size(); ++k) {
            length += Between(record, path[k], path[k + 1]);
        }
        return length;
    };
    struct RouteCase {
        const char* What;
        uint8_t From;
        uint8_t To;
        uint8_t Flags;
        float Length;
    };
    const uint8_t right = NavigationRouteFlags(false, true, false, false, false);
    const uint8_t left = NavigationRouteFlags(true, false, false, false, false);
    const uint8_t rightJump = NavigationRouteFlags(false, true, true, false, false);
    const uint8_t leftJump = NavigationRouteFlags(true, false, true, false, false);
    const std::vector<RouteCase> cases = {
        {"along the floor under the platform and up the step", FloorLeft, Step, right,
         along({FloorLeft, BeforePlatform, UnderPlatform, AfterPlatform, FloorMiddle, BeforeStep, Step})},
        {"back down the step and along the floor", Step, FloorLeft, left,
         along({Step, BeforeStep, FloorMiddle, AfterPlatform, UnderPlatform, BeforePlatform, FloorLeft})},
        {"to the run-up, then up onto the platform", FloorLeft, Platform, right,
         along({FloorLeft, BeforePlatform, Platform})},
        {"up onto the platform from its run-up", BeforePlatform, Platform, rightJump,
         along({BeforePlatform, Platform})},
        {"up onto the platform from its right", AfterPlatform, Platform, leftJump, along({AfterPlatform, Platform})},
        {"off the platform to the right and up the step", Platform, Step, right,
         along({Platform, AfterPlatform, FloorMiddle, BeforeStep, Step})},
        {"off the shelf and all the way back", Shelf, FloorLeft, left,
         along({Shelf, Step, BeforeStep, FloorMiddle, AfterPlatform, UnderPlatform, BeforePlatform, FloorLeft})},
        {"onto the shelf: no way up", FloorLeft, Shelf, 0, 0.0f},
        {"onto the shelf from the step: too high", Step, Shelf, 0, 0.0f},
        {"from an area to itself", Step, Step, 0, 0.0f},
        {"to an id without an area", FloorLeft, 10, 0, 0.0f},
        {"from an id without an area", 10, FloorLeft, 0, 0.0f},
    };
    for (const RouteCase& test : cases) {
        SCOPED_TRACE(test.What);
        EXPECT_EQ(record.RouteFlags[entry(test.From, test.To)], test.Flags);
        EXPECT_FLOAT_EQ(record.RouteLengths[entry(test.From, test.To)], test.Length);
    }
}

TEST(NavigationBuilder, AShorterChainOfLinksWinsOverAShorterCountOfLongerOnes) {
    // From 1 the target 5 is two links away over a detour down through 2, and three links away straight
    // along through 3 and 4, which is shorter in all. Area 6 is as far through 2 as through 5: the way found
    // first stays.
    NavigationRecord record;
    record.Width = 1;
    record.Height = 6;
    record.Cells = {1, 2, 3, 4, 5, 6};
    record.HasAreas = true;
    record.Areas.resize(256);
    const auto place = [&record](uint8_t id, float x, float y) {
        record.Areas[id].CentreX = x;
        record.Areas[id].CentreY = y;
    };
    place(1, 0.0f, 0.0f);
    place(2, 0.0f, 100.0f);
    place(3, 30.0f, 0.0f);
    place(4, 60.0f, 0.0f);
    place(5, 100.0f, 0.0f);
    place(6, 100.0f, 100.0f);
    const auto link = [](uint8_t target, bool left, bool jump) {
        NavigationLinkRecord record;
        record.Target = target;
        record.RollLeft = left;
        record.RollRight = !left;
        record.Jump = jump;
        // A stale length: the game computes its own from the centres.
        record.Length = 1.0f;
        return record;
    };
    record.Areas[1].Links = {link(2, true, false), link(3, false, true)};
    record.Areas[2].Links = {link(5, false, false), link(6, false, false)};
    record.Areas[3].Links = {link(4, false, false)};
    record.Areas[4].Links = {link(5, false, false)};
    record.Areas[5].Links = {link(6, false, false)};
    FillNavigationRoutes(record);
    EXPECT_FLOAT_EQ(record.Areas[1].Links[0].Length, 100.0f);
    EXPECT_EQ(record.RouteFlags[1 * 256 + 5], NavigationRouteFlags(false, true, true, false, false));
    EXPECT_FLOAT_EQ(record.RouteLengths[1 * 256 + 5], 100.0f);
    EXPECT_EQ(record.RouteFlags[2 * 256 + 5], NavigationRouteFlags(false, true, false, false, false));
    EXPECT_EQ(record.RouteFlags[1 * 256 + 6], NavigationRouteFlags(true, false, false, false, false));
    EXPECT_FLOAT_EQ(record.RouteLengths[1 * 256 + 6], 200.0f);
    EXPECT_EQ(record.RouteFlags[5 * 256 + 1], 0) << "no link leads back";
    EXPECT_EQ(record.RouteLengths[5 * 256 + 1], 0.0f);
}

TEST(NavigationBuilder, AWideWorldGetsAtMostAThousandColumnsAndTwoHundredFiftyFiveAreas) {
    struct WideCase {
        const char* What;
        NavigationWorld World;
        bool Connected;
    };
    NavigationWorld floor;
    floor.Right = 60000.0f;
    floor.Bottom = 400.0f;
    floor.Solid = [](float, float y) { return y >= 300.0f; };
    // Five hundred pillars over a bottomless pit, none reachable from another.
    NavigationWorld pillars = floor;
    pillars.Right = 30000.0f;
    pillars.Solid = [](float x, float y) { return y >= 300.0f && std::fmod(x, 60.0f) < 30.0f; };
    for (const WideCase& test : std::vector<WideCase>{{"a long floor", floor, true}, {"pillars", pillars, false}}) {
        SCOPED_TRACE(test.What);
        const NavigationRecord record = BuildNavigation(test.World, NavigationCharacter{});
        EXPECT_EQ(record.Width, 1000);
        EXPECT_GE(record.Right, test.World.Right - 1.0f);
        const std::set<uint8_t> ids(record.Cells.begin(), record.Cells.end());
        EXPECT_GE(*ids.rbegin(), test.Connected ? 100 : 255);
        EXPECT_LE(ids.size(), test.Connected ? 255u : 256u);
        // The areas run left to right: the first and the last one along the floor reach each other.
        const uint8_t last = record.Cells[static_cast<size_t>(999 * record.Height)];
        EXPECT_EQ(record.RouteFlags[1 * 256 + last] != 0, test.Connected);
        EXPECT_EQ(record.RouteFlags[static_cast<size_t>(last) * 256 + 1] != 0, test.Connected);
    }
}

TEST(NavigationBuilder, AWorldWithoutCellsGetsAnEmptyMap) {
    struct EmptyCase {
        const char* What;
        NavigationWorld World;
    };
    NavigationWorld flat = StepAndPlatform();
    NavigationWorld noSize = flat;
    noSize.Right = noSize.Left;
    NavigationWorld noCells = flat;
    noCells.CellSize = 0.0f;
    NavigationWorld noGround = flat;
    noGround.Solid = nullptr;
    for (const EmptyCase& test :
         std::vector<EmptyCase>{{"no width", noSize}, {"no cell size", noCells}, {"no solid test", noGround}}) {
        SCOPED_TRACE(test.What);
        const NavigationRecord record = BuildNavigation(test.World, SmallCharacter());
        EXPECT_EQ(record.Width, 0);
        EXPECT_TRUE(record.Cells.empty());
        EXPECT_FALSE(record.HasAreas);
    }
}

} // namespace
} // namespace wx::datagen
