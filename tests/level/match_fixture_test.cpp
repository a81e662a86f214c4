// The match fixture of the data writers as the game loads it: its boosts linked to their own non-solid
// objects at the documented points, its wind, and a floor a character rolls along to reach them.

#include "datagen/match_fixture.h"

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "level/game_settings.h"
#include "level/input_record.h"
#include "level/level.h"
#include "media/mesh.h"
#include "support/demo_data.h"
#include "world/boost.h"
#include "world/controls.h"
#include "world/spline_obj.h"
#include "world/wind.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace wx {
namespace {

namespace dg = datagen;

// Writes the fixture out as level file bytes and reads them back through the loader, so the tests
// see what survives the file and not the fixture's own records. The caller owns the level; the
// stream lives only for the read.
std::unique_ptr<TLevel> Load(const dg::MatchFixture& fixture) {
    auto level = std::make_unique<TLevel>();
    TMassFileStream stream("Levels\\Fixture.map", dg::WriteLevelFile(fixture.File));
    level->ReadLevel(stream);
    return level;
}

// The fixture needs no file of the data set, but its characters need the demo figures.
class MatchFixtureTest : public ::testing::Test {
protected:
    // The globals are plain pointers to this fixture's members and must be in place before a test
    // calls Load. A failed data tool ends the set-up at its first line, before any of them is set.
    void SetUp() override {
        ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
        Archives = std::make_unique<TMassFile>(test::DemoDataRoot().string() + "/");
        MassFile = Archives.get();
        LobbySettings = &Lobby;
        MatchSettings = &Match;
    }
    // The level is a local of the test body and is gone by now, so CurrentLevel must not keep its
    // address for the next test. MassFile is cleared while Archives still owns the object behind
    // it.
    void TearDown() override {
        CurrentLevel = nullptr;
        LobbySettings = nullptr;
        MatchSettings = nullptr;
        MassFile = nullptr;
    }

    std::unique_ptr<TMassFile> Archives;
    TGameSettings Lobby;
    TGameSettings Match;
};

TEST_F(MatchFixtureTest, EveryBoostShowsOnItsOwnObjectAtItsPlace) {
    // Kinds and Xs run parallel to the level's boosts, entry i describing boost i. An empty Xs
    // skips the horizontal check for that case.
    struct FixtureCase {
        const char* Name;
        dg::MatchFixtureOptions Options;
        std::vector<int32_t> Kinds;
        std::vector<float> Xs;
    };
    // The flags case lists each base position twice, since a flag and its base share one place.
    // The last case turns everything on and so pins the order of the groups: diamond, checkpoints,
    // then flags.
    const std::vector<FixtureCase> cases = {
        {"diamond", {.Diamond = true}, {14}, {dg::MatchDiamondX}},
        {"race course",
         {.RaceCourse = true},
         {24, 24, 24},
         {dg::MatchCheckpointX[0], dg::MatchCheckpointX[1], dg::MatchCheckpointX[2]}},
        {"flags",
         {.Flags = true},
         {20, 20, 20, 20},
         {dg::MatchFlagBaseX[0], dg::MatchFlagBaseX[1], dg::MatchFlagBaseX[0], dg::MatchFlagBaseX[1]}},
        {"everything",
         {.Slots = 4, .Diamond = true, .RaceCourse = true, .Flags = true, .Wind = true},
         {14, 24, 24, 24, 20, 20, 20, 20},
         {}},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const dg::MatchFixture fixture = dg::MakeMatchFixture(c.Options);
        std::unique_ptr<TLevel> level = Load(fixture);
        // Must stop the test on a mismatch, because the loop below indexes Kinds by the level's
        // own boost count.
        ASSERT_EQ(level->Boosts->Count(), static_cast<int32_t>(c.Kinds.size()));
        ASSERT_EQ(level->SplineObjs.size(), fixture.File.SplineObjects.size());
        for (int32_t i = 0; i < level->Boosts->Count(); ++i) {
            const TBoost& boost = *level->Boosts->Item(i);
            EXPECT_EQ(boost.BoostKind, c.Kinds[static_cast<size_t>(i)]) << i;
            // BoostObjects turns a boost's index into the index of its spline object. The
            // comparison below is by address, so a look-alike object at the same place would not
            // pass.
            const TSplineObj* object =
                level->SplineObjs[static_cast<size_t>(fixture.BoostObjects[static_cast<size_t>(i)])].get();
            ASSERT_EQ(boost.Object, object) << i;
            EXPECT_FALSE(object->Solid) << i;
            ASSERT_NE(object->Meshes, nullptr);
            ASSERT_NE(object->Meshes->Item(0), nullptr);
            // The outline the touch test uses, as the file stores it.
            const std::vector<TMyPoint>& outline = object->Meshes->Item(0)->Outline;
            ASSERT_FALSE(outline.empty());
            // Starts from the first point and not from zeros, which would drag Left and Top to 0
            // for an outline lying wholly at positive coordinates.
            TMyRect bounds{outline[0].X, outline[0].Y, outline[0].X, outline[0].Y};
            for (const TMyPoint& point : outline) {
                bounds = {std::min(bounds.Left, point.X), std::min(bounds.Top, point.Y),
                          std::max(bounds.Right, point.X), std::max(bounds.Bottom, point.Y)};
            }
            // The middle of the bounds is the boost's place: an outline from x 380 to 420 would
            // give centre 400 and width 40.
            if (!c.Xs.empty()) {
                EXPECT_NEAR((bounds.Left + bounds.Right) / 2.0f, c.Xs[static_cast<size_t>(i)], 1.0f) << i;
            }
            EXPECT_NEAR((bounds.Top + bounds.Bottom) / 2.0f, dg::MatchBoostY, 1.0f) << i;
            EXPECT_NEAR(bounds.Right - bounds.Left, dg::MatchBoostSize, 1.0f) << i;
        }
        for (size_t order = 0; order < fixture.Checkpoints.size(); ++order) {
            EXPECT_EQ(level->Boosts->Item(fixture.Checkpoints[order])->CheckpointOrder, static_cast<int32_t>(order));
        }
        for (int32_t team = 0; team < 2; ++team) {
            // A negative index means the fixture has no flag for this team, so it must not reach
            // Item.
            if (fixture.Flags[static_cast<size_t>(team)] < 0) {
                continue;
            }
            const TBoost& flag = *level->Boosts->Item(fixture.Flags[static_cast<size_t>(team)]);
            const TBoost& base = *level->Boosts->Item(fixture.FlagBases[static_cast<size_t>(team)]);
            // Flag and base have the same kind, 20; only Carried tells them apart.
            EXPECT_TRUE(flag.Carried);
            EXPECT_FALSE(base.Carried);
            EXPECT_EQ(flag.Team, team);
            EXPECT_EQ(base.Team, team);
        }
        EXPECT_EQ(level->Winds.size(), c.Options.Wind ? 1u : 0u);
        if (c.Options.Wind) {
            EXPECT_FALSE(level->Winds[0]->Circular);
            EXPECT_NEAR(level->Winds[0]->Start.X, dg::MatchWindApex.X, 1e-3f);
        }
        ASSERT_EQ(level->SpawnPoints.size(), 9u);
        EXPECT_FLOAT_EQ(level->SpawnPoints[1].X, dg::MatchSpawnPoint(1).X);
    }
}

TEST_F(MatchFixtureTest, ACharacterRollingRightFromTheFirstSpawnPassesThroughTheDiamond) {
    const dg::MatchFixture fixture = dg::MakeMatchFixture({.Diamond = true});
    std::unique_ptr<TLevel> level = Load(fixture);
    ASSERT_FALSE(level->Characters.empty());
    level->InputRecord.Clear();
    constexpr int32_t steps = 600;
    // Runs from tick 0 to 600 inclusive, one entry more than the steps played, so both ends of the
    // run have a byte.
    for (int32_t tick = 0; tick <= steps; ++tick) {
        level->InputRecord.RecordControl(ControlRightBit, 0, 0, tick);
    }
    level->Restart(true, false);
    const TWobbix& body = *level->Characters[0];
    bool touched = false;
    for (int32_t step = 0; step < steps && !touched; ++step) {
        level->PlayStep();
        // Compares centres only and does not ask whether the boost was taken. The height may
        // differ by a full boost size, twice the sideways allowance, as the body's centre rides
        // above the floor at its own height.
        touched = std::abs(body.CenterX - dg::MatchDiamondX) < dg::MatchBoostSize / 2.0f &&
                  std::abs(body.CenterY - dg::MatchBoostY) < dg::MatchBoostSize;
    }
    EXPECT_TRUE(touched) << body.CenterX << ", " << body.CenterY;
}

} // namespace
} // namespace wx
