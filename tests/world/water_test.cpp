// The rules of a water's surface and of its bubble spouts, on a water read from its record and built at
// its seed point.

#include "world/water.h"

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "datagen/typed_writer.h"
#include "datagen/water_writer.h"
#include "support/record_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace wx {
namespace {

// Y grows downward here: the basin's floor is at 500 and the air lies at values below 400, so a
// column that sinks has a Y larger than this.
constexpr float LevelLine = 400.0f;

// A basin 100 to 300 with a surface point every 20, a column on each.
datagen::WaterRecord Basin() {
    datagen::WaterRecord record;
    record.SeedX = 200.0f;
    record.LevelLine = LevelLine;
    constexpr int32_t points = 11;
    for (int32_t i = 0; i < points; ++i) {
        record.Outline.push_back({100.0f + 20.0f * static_cast<float>(i), LevelLine});
        datagen::WaterColumnRecord column;
        column.VertexIndex = i;
        // Columns are linked by index, with -1 for no neighbour: column 0 has no left one and
        // column 10, at X 300, no right one.
        column.Left = i - 1;
        column.Right = i + 1 < points ? i + 1 : -1;
        record.Columns.push_back(column);
    }
    // The last two outline points close the basin along its floor. They get no column, so the
    // outline has 13 points for 11 columns.
    record.Outline.push_back({300.0f, 500.0f});
    record.Outline.push_back({100.0f, 500.0f});
    // The tail is filled in even when it holds only defaults, because the wave test writes through
    // record.Tail afterwards.
    record.Tail = datagen::WaterTailRecord{};
    return record;
}

class WaterTest : public testing::Test {
protected:
    void SetUp() override {
        // The scope makes State the generator the water draws from, so a test can tell from
        // RandSeed whether a step used a random number. The fixed seed makes the runs repeatable.
        Random = std::make_unique<TRandomScope>(State);
        State.RandSeed = 7;
    }

    // Each call replaces the previous water, so references into an earlier one (columns, spouts)
    // are dead afterwards. The order matters: loading fills in SeedPoint, Rebuild works from that
    // point, and Reset then puts the built water into its starting state.
    TWater& Build(const datagen::WaterRecord& record) {
        Water = std::make_unique<TWater>(nullptr);
        test::ReadUpToSentinel("water", test::WrittenBytes(datagen::WriteWater, record, true),
                               [&](TMassFileStream& stream) { return Water->LoadFromStream(stream); });
        Water->Rebuild(Water->SeedPoint.X, Water->SeedPoint.Y);
        Water->Reset();
        return *Water;
    }

    TWaterColumn& Column(int32_t i) { return Water->Columns[static_cast<size_t>(i)]; }

    // Members are destroyed in reverse order: first the water, then the scope, and last the state
    // the scope was opened on.
    TRandomState State;
    std::unique_ptr<TRandomScope> Random;
    std::unique_ptr<TWater> Water;
};

TEST_F(WaterTest, ASplashShareGoesToTheTwoNearestColumnsByTheirDistance) {
    Build(Basin());
    // The first two columns within 35 of X 200 are 4 (X 180) and 5 (X 200): exactly on column 5, it
    // keeps no front share and takes column 4's as its back share.
    Water->Splash(200.0f, 7.0f);
    EXPECT_EQ(Column(4).FrontVelocity, 7.0f * 20.0f / 35.0f);
    EXPECT_EQ(Column(4).BackVelocity, 0.0f);
    EXPECT_EQ(Column(5).FrontVelocity, 0.0f);
    EXPECT_EQ(Column(5).BackVelocity, 7.0f * 20.0f / 35.0f);
    // Column 6 is also 20 away from X 200, but two columns were already found before it, so it
    // gets no share.
    EXPECT_EQ(Column(6).FrontVelocity, 0.0f);
    // At X 190 they are 3 (30 away) and 4 (10 away).
    Water->Reset();
    Water->Splash(190.0f, -1.0f);
    // A column's front share is its own distance over 35 and its back share is the other column's.
    // Column 3 at X 160 gets 30/35 in front and 10/35 behind, and column 4 at X 180 the reverse.
    EXPECT_EQ(Column(3).FrontVelocity, -30.0f / 35.0f);
    EXPECT_EQ(Column(3).BackVelocity, -10.0f / 35.0f);
    EXPECT_EQ(Column(4).FrontVelocity, -10.0f / 35.0f);
    EXPECT_EQ(Column(4).BackVelocity, -30.0f / 35.0f);
    // Far from every column nothing moves.
    Water->Reset();
    // X 500 is 200 beyond the last column at X 300, well outside the reach of 35.
    Water->Splash(500.0f, 5.0f);
    for (const TWaterColumn& column : Water->Columns) {
        EXPECT_EQ(column.FrontVelocity, 0.0f);
    }
}

TEST_F(WaterTest, TheSpringsMoveOnEveryThirdUpdateAndTheRunsEndsStayOnTheLine) {
    Build(Basin());
    Column(5).FrontVelocity = 10.0f;
    Column(0).FrontVelocity = 10.0f;
    Water->StepSurface();
    Water->StepSurface();
    // Two updates only count up; the velocity of 10 has not moved the surface yet.
    EXPECT_EQ(Water->FrontY(Column(5)), LevelLine);
    Water->StepSurface();
    // The velocity is damped first and moves the column afterwards: 10 * 0.975 * 0.13 is about
    // 1.27 below the line. Column 0 was given the same velocity but is an end of the run, so it
    // stays put.
    EXPECT_EQ(Water->FrontY(Column(5)), LevelLine + 10.0f * 0.975f * 0.13f);
    EXPECT_EQ(Water->FrontY(Column(0)), LevelLine);
    // A trough is held at its sink limit and stops.
    Column(5).SinkLimit = 2.0f;
    // Unchecked, this velocity would carry the column more than 12 below the line, far past the
    // limit of 2. Three more updates contain exactly one that moves.
    Column(5).FrontVelocity = 100.0f;
    for (int32_t i = 0; i < 3; ++i) {
        Water->StepSurface();
    }
    EXPECT_EQ(Water->FrontY(Column(5)), LevelLine + 2.0f);
    EXPECT_EQ(Column(5).FrontVelocity, 0.0f);
}

TEST_F(WaterTest, WaveSourcesRestOnOddStepsAndPushOnEvenOnes) {
    datagen::WaterRecord record = Basin();
    record.Tail->Waves = datagen::WaterWavesRecord{2, 3, 2.0f, 30};
    Build(record);
    const uint32_t seed = State.RandSeed;
    Water->StepWaves(1);
    // An unchanged seed shows that an odd step does not even draw a random number.
    EXPECT_EQ(State.RandSeed, seed);
    for (const TWaterColumn& column : Water->Columns) {
        EXPECT_EQ(column.FrontVelocity, 0.0f);
    }
    Water->StepWaves(0);
    EXPECT_NE(State.RandSeed, seed);
    EXPECT_EQ(Water->WaveSources[0].Countdown, 30);
    float pushed = 0.0f;
    for (const TWaterColumn& column : Water->Columns) {
        // Absolute values are summed so that pushes up and down cannot cancel out and look like
        // still water.
        pushed += std::fabs(column.FrontVelocity);
    }
    EXPECT_GT(pushed, 0.0f);
}

TEST_F(WaterTest, ASpoutReadsItsRateWithinZeroToTwoThousand) {
    struct Case {
        float Stored;
        float Read;
    };
    // The two ends of the range take in the infinite and oversized rates. NaN compares false with
    // everything, so an ordinary clamp would let it through; it has to come out as 0.
    const Case cases[] = {{2.5f, 2.5f},
                          {-3.0f, 0.0f},
                          {1.0e9f, 2000.0f},
                          {std::numeric_limits<float>::infinity(), 2000.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases) {
        datagen::WaterRecord record = Basin();
        record.Spouts.push_back({200.0f, 480.0f, c.Stored, 0.2f, 0.0f, 1.0f, std::nullopt});
        Build(record);
        EXPECT_EQ(Water->Spouts[0].Rate, c.Read) << c.Stored;
    }
}

TEST_F(WaterTest, AFreshSpoutReleasesIntoAGrownListAndNeverKeepsMoreThanTwoThousand) {
    datagen::WaterRecord record = Basin();
    record.Spouts.push_back({200.0f, 480.0f, 2000.0f, 0.2f, 0.0f, 0.0f, std::nullopt});
    Build(record);
    TBubbleSpout& spout = Water->Spouts[0];
    ASSERT_TRUE(spout.Bubbles.empty());
    spout.Emit();
    // One release leaves 500 entries of which one is live. BubbleCount, not the size of the list,
    // tells how many bubbles there are.
    EXPECT_EQ(spout.BubbleCount, 1);
    EXPECT_EQ(spout.Bubbles.size(), 500u);
    // A still spout (speed 0) keeps its bubbles below the surface for a while; the cap holds.
    spout.Update({});
    spout.Update({});
    EXPECT_EQ(spout.BubbleCount, TBubbleSpout::MaxBubbles);
    EXPECT_EQ(spout.Bubbles.size(), 2000u + 500u);
    // The splash flag alternates in groups of four releases.
    for (int32_t i = 0; i < 12; ++i) {
        // Releases 0 to 3 are without a splash, 4 to 7 with one, 8 to 11 without again.
        EXPECT_EQ(spout.Bubbles[static_cast<size_t>(i)].Splash, i >= 4 && i < 8) << i;
    }
}

TEST_F(WaterTest, ABubbleWithoutASplashPassesTheLineAndVanishesFiftyAboveIt) {
    Build(Basin());
    std::vector<TWaterBubble> bubbles(1);
    bubbles[0].X = 200.0f;
    bubbles[0].Y = LevelLine + 1.0f;
    bubbles[0].RiseSpeed = -3.0f;
    bubbles[0].VelY = -3.0f;
    int32_t count = 1;
    TMyRect rect{};
    int32_t updates = 0;
    // StepBubbles lowers count when the bubble goes. The bound ends the loop should the bubble
    // never leave; at a steady 3 per update the way from 401 to above 350 takes about 18.
    while (count == 1 && updates < 1000) {
        Water->StepBubbles(bubbles, count, false, {}, LevelLine - 50.0f, rect);
        updates += 1;
    }
    EXPECT_EQ(count, 0);
    // The vector keeps its size when count drops to 0, so the last position of the bubble can
    // still be read.
    EXPECT_LT(bubbles[0].Y, LevelLine - 50.0f);
    for (const TWaterColumn& column : Water->Columns) {
        EXPECT_EQ(column.FrontVelocity, 0.0f);
    }
}

TEST_F(WaterTest, ASplashDropTakesTheWatersSplashColours) {
    datagen::WaterRecord record = Basin();
    // The two colours differ in each byte, so a swapped pair or a mixed-up channel would show.
    record.SplashStartColour = 0x11223344u;
    record.SplashEndColour = 0x55667788u;
    Build(record);
    const TWaterSplashDrop drop = Water->SpawnSplashDrop({10.0f, 20.0f}, 1.0f, -2.0f, 7.0f);
    EXPECT_EQ(drop.StartColour, 0x11223344u);
    EXPECT_EQ(drop.EndColour, 0x55667788u);
    EXPECT_EQ(drop.Life, 70);
    EXPECT_EQ(drop.VelY, -2.0f);
    EXPECT_FALSE(Water->AddBubble(true, 200.0f, 450.0f, 0.0f, 0.0f, 1.0f));
}

} // namespace
} // namespace wx
