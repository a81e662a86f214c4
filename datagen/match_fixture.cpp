/*
 * Builds a complete test level in memory together with an index of what was placed in it.
 * MakeMatchFixture lays down the header, floor and walls, then lets FixtureBuilder append one
 * outline object and one record per requested boost. The records stay in the fixture as plain
 * structs for tests to look up, and are serialised into the level's byte sections once the last
 * one is in place.
 */
#include "datagen/match_fixture.h"

#include "datagen/material_writer.h"
#include "datagen/navigation_builder.h"
#include "datagen/navigation_writer.h"
#include "datagen/scenery_writer.h"
#include "datagen/sky_writer.h"
#include "datagen/typed_writer.h"

#include <string>
#include <utility>

namespace wx::datagen {

namespace {

constexpr float FloorBottom = 900.0f;
constexpr float WallThickness = 100.0f;
constexpr float WallTop = 300.0f;
constexpr float SpawnLeft = 200.0f;
constexpr float SpawnGap = 100.0f;
constexpr float SpawnLift = 60.0f;

class FixtureBuilder {
public:
    explicit FixtureBuilder(MatchFixture& fixture) : Fixture(fixture) {}

    // The object index is read before the push, so it names the object about to be added. Floor
    // and walls already hold 0 to 2, so the first boost shows on object 3. The result indexes
    // Fixture.Boosts, not the objects.
    int32_t Add(BoostRecord boost, float x, const char* name) {
        const float half = MatchBoostSize / 2.0f;
        const auto objectIndex = static_cast<int32_t>(Fixture.File.SplineObjects.size());
        Fixture.File.SplineObjects.push_back(
            PlainBlockObject(x - half, MatchBoostY - half, x + half, MatchBoostY + half, name, false));
        ShowOn(boost, objectIndex, BoostObjectOutline);
        Fixture.Boosts.push_back(std::move(boost));
        Fixture.BoostObjects.push_back(objectIndex);
        return static_cast<int32_t>(Fixture.Boosts.size()) - 1;
    }

private:
    MatchFixture& Fixture;
};

// The computer players' map of the box: the floor between the walls, which the walls' tops do not reach
// above.
LevelRecordBytes FixtureNavigation() {
    NavigationWorld world;
    world.Left = 0.0f;
    world.Top = WallTop;
    world.Right = MatchFloorRight;
    world.Bottom = FloorBottom;
    // Floor height is solid across the full width, wall height only within 100 of either end: (50,
    // 500) is solid, (1500, 500) is open.
    world.Solid = [](float x, float y) {
        const bool wall = x <= WallThickness || x >= MatchFloorRight - WallThickness;
        return x >= 0.0f && x <= MatchFloorRight && y <= FloorBottom && (y >= MatchFloorTop || (wall && y >= WallTop));
    };
    TypedWriter out;
    WriteNavigation(out, BuildNavigation(world, NavigationCharacter{}));
    return out.Take();
}

} // namespace

// The slot is not range-checked; slot 8 gives x 200 + 100 * 8 = 1000.
LevelPoint MatchSpawnPoint(int32_t slot) {
    return {SpawnLeft + SpawnGap * static_cast<float>(slot), MatchFloorTop - SpawnLift};
}

MatchFixture MakeMatchFixture(const MatchFixtureOptions& options) {
    MatchFixture fixture;
    LevelFile& level = fixture.File;
    level.Header.Title = "Match fixture";
    level.Header.GravityFactor = 1.0f;
    level.Header.RollForceFactor = 1.0f;
    level.Header.JumpFactor = 1.0f;
    level.Header.SlotCount = options.Slots;
    std::vector<LevelPoint> spawns;
    // All nine points are written whatever options.Slots says; only the header's slot count
    // follows the option.
    for (int32_t slot = 0; slot < LevelSlotLimit; ++slot) {
        spawns.push_back(MatchSpawnPoint(slot));
    }
    level.Header.SpawnPoints = spawns;

    TypedWriter sky;
    WriteSky(sky, SkyRecord{});
    level.Sky = sky.Take();

    level.SplineObjects.push_back(PlainBlockObject(0.0f, MatchFloorTop, MatchFloorRight, FloorBottom, "Floor", true));
    level.SplineObjects.push_back(PlainBlockObject(0.0f, WallTop, WallThickness, MatchFloorTop, "Left wall", true));
    level.SplineObjects.push_back(
        PlainBlockObject(MatchFloorRight - WallThickness, WallTop, MatchFloorRight, MatchFloorTop, "Right wall", true));

    // Must come after the floor and walls, whose three places in the object list set the offset
    // between boost and object indexes.
    FixtureBuilder builder(fixture);
    if (options.Diamond) {
        fixture.Diamond = builder.Add(DiamondBoost(100), MatchDiamondX, "Diamond");
    }
    if (options.RaceCourse) {
        for (size_t order = 0; order < MatchCheckpointX.size(); ++order) {
            fixture.Checkpoints.push_back(
                builder.Add(CheckpointBoost(static_cast<int32_t>(order)), MatchCheckpointX[order], "CheckPoint"));
        }
    }
    if (options.Flags) {
        for (int32_t team = 0; team < 2; ++team) {
            fixture.FlagBases[static_cast<size_t>(team)] =
                builder.Add(FlagBaseBoost(team), MatchFlagBaseX[static_cast<size_t>(team)], "Flag base");
        }
        // A second loop keeps both bases ahead of both flags; with only Flags set, the bases are
        // boosts 0 and 1, the flags 2 and 3.
        for (int32_t team = 0; team < 2; ++team) {
            fixture.Flags[static_cast<size_t>(team)] =
                builder.Add(FlagBoost(team), MatchFlagBaseX[static_cast<size_t>(team)], "Flag");
        }
    }
    if (options.Wind) {
        fixture.Winds.push_back(FanWind(MatchWindApex, 0.0f, 1.0f, 400.0f, 20.0f));
    }

    // Serialised after the last Add, since a boost appended later would be missing from these
    // bytes.
    TypedWriter boosts;
    WriteBoosts(boosts, BoostSection{fixture.Boosts, std::nullopt});
    level.Boosts = boosts.Take();
    for (const WindRecord& wind : fixture.Winds) {
        TypedWriter out;
        WriteWind(out, wind);
        level.Winds.push_back(out.Take());
    }

    // Centred over the floor: radius 1500 around x 1500 spans 0 to 3000.
    level.Lights = OneLampLights(1500.0f, 1500.0f, 400.0f);
    level.FixedMaterials = DefaultFixedMaterials();
    level.Navigation = FixtureNavigation();
    return fixture;
}

} // namespace wx::datagen
