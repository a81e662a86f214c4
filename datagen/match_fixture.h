#pragma once
// A small level for match tests: a flat floor in a box with one spawn point per slot and, as asked, a
// diamond, a race course of checkpoints, the two teams' flag bases with their flags, or a wind, each at a
// known point on the floor so that a test reaches it by rolling a character right.
//
// Placement (world units, Y grows downwards):
// - The floor's top is at MatchFloorTop (800) from x 0 to MatchFloorRight (3000); walls 100 wide stand at
//   both ends, up to y 300. Nothing else is solid.
// - Spawn point s (0..8) lies at x = 200 + 100 s, y = 740, 60 above the floor; the header's slot count is
//   the fixture's slots. There is no characters section: the game adds its default body, and a match adds
//   its players' bodies at the spawn points.
// - Every boost is shown by its own square object, 48 wide, non-solid, whose centre lies 40 above the floor
//   (y 760) at the x given below; a body rolling along the floor overlaps it. The objects follow the floor,
//   walls in the level's spline-object list, in the order of the boosts, and boost i shows on the object
//   named by MatchFixture::BoostObjects[i].
// - Diamond: one diamond (kind 14, 100 points) at x 600.
// - Race course: checkpoints 0, 1, 2 (kind 24) at x 800, 1200, 1600; the last one is the finish. A lap is
//   all three, rolling right from the race start (spawn point 1, x 300).
// - Flags: team 0's base at x 500 and team 1's at x 2000, each with its team's carried flag lying on it
//   (same centre): the two bases (teams 0, 1), then the two flags. Every boost is used in every game mode.
// - Wind: a fan with its apex at (1000, 760) blowing right (direction 0), 1 radian wide, 400 long,
//   strength 20, pushing characters only.
// - Navigation: the computer players' map of the floor between the walls.
// The boosts come in the order diamond, checkpoints, bases, flags; MatchFixture names their indexes.

#include "datagen/boost_kinds.h"
#include "datagen/level_writer.h"
#include "datagen/wind_shapes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace wx::datagen {

inline constexpr float MatchFloorTop = 800.0f;
inline constexpr float MatchFloorRight = 3000.0f;
inline constexpr float MatchBoostY = 760.0f;
inline constexpr float MatchBoostSize = 48.0f;
inline constexpr float MatchDiamondX = 600.0f;
inline constexpr std::array<float, 3> MatchCheckpointX = {800.0f, 1200.0f, 1600.0f};
inline constexpr std::array<float, 2> MatchFlagBaseX = {500.0f, 2000.0f};
inline constexpr WindPoint MatchWindApex = {1000.0f, 760.0f};

// The spawn point of a slot.
LevelPoint MatchSpawnPoint(int32_t slot);

struct MatchFixtureOptions {
    int32_t Slots = 2;
    bool Diamond = false;
    bool RaceCourse = false;
    bool Flags = false;
    bool Wind = false;
};

struct MatchFixture {
    LevelFile File;
    // What each boost of the section is, in section order, and the index of the spline object that shows it.
    std::vector<BoostRecord> Boosts;
    std::vector<int32_t> BoostObjects;
    std::vector<WindRecord> Winds;
    // Indexes into Boosts; -1 (or empty) when not asked for.
    int32_t Diamond = -1;
    std::vector<int32_t> Checkpoints;
    std::array<int32_t, 2> FlagBases{-1, -1};
    std::array<int32_t, 2> Flags{-1, -1};
};

MatchFixture MakeMatchFixture(const MatchFixtureOptions& options);

} // namespace wx::datagen
