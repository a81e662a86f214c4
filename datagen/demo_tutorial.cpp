#include "datagen/demo_tutorial.h"

#include <array>
#include <utility>

namespace wx::datagen {

namespace {

// The room's inside: 800 wide and 400 high, its floor 100 below the drop point.
constexpr float RoomHalfWidth = 400.0f;
constexpr float RoomFloorDrop = 100.0f;
constexpr float RoomHeight = 400.0f;
constexpr float RoomWall = 100.0f;

constexpr int32_t TutorialDiamonds = 6;
constexpr int32_t DiamondPoints = 100;
constexpr int32_t DiamondRespawnSteps = 300;

BoostRecord Only(BoostRecord boost, BoostGameMode mode) {
    SetBoostModes(boost, BoostModes::Only(mode));
    return boost;
}

} // namespace

std::vector<TutorialRoomPart> TutorialRoom() {
    const float left = TutorialRoomX - RoomHalfWidth;
    const float right = TutorialRoomX + RoomHalfWidth;
    const float floor = TutorialRoomY + RoomFloorDrop;
    const float ceiling = floor - RoomHeight;
    return {
        {left - RoomWall, floor, right + RoomWall, floor + RoomWall, "Room floor"},
        {left - RoomWall, ceiling - RoomWall, left, floor, "Room left wall"},
        {right, ceiling - RoomWall, right + RoomWall, floor, "Room right wall"},
        {left, ceiling - RoomWall, right, ceiling, "Room ceiling"},
    };
}

std::vector<TutorialBoost> TutorialBoosts() {
    std::vector<TutorialBoost> boosts;
    // Capture the flag: each team's flag lies on its base, team 0 at the start, team 1 at the far end.
    constexpr std::array<float, 2> baseAlong = {0.0f, 1.0f};
    for (int32_t team = 0; team < 2; ++team) {
        boosts.push_back({Only(FlagBaseBoost(team), BoostGameMode::Flags), baseAlong[static_cast<size_t>(team)], team});
    }
    for (int32_t team = 0; team < 2; ++team) {
        boosts.push_back({Only(FlagBoost(team), BoostGameMode::Flags), baseAlong[static_cast<size_t>(team)]});
    }
    // Diamonds, spread between the bases.
    for (int32_t k = 1; k <= TutorialDiamonds; ++k) {
        BoostRecord diamond = Only(DiamondBoost(DiamondPoints), BoostGameMode::Diamonds);
        diamond.RespawnDelay = DiamondRespawnSteps;
        boosts.push_back({std::move(diamond), static_cast<float>(k) / (TutorialDiamonds + 1)});
    }
    // The race: right to the middle and the end of the path, then back to the finish near the start.
    constexpr std::array<float, 3> course = {0.5f, 1.0f, 0.1f};
    for (size_t order = 0; order < course.size(); ++order) {
        boosts.push_back({Only(CheckpointBoost(static_cast<int32_t>(order)), BoostGameMode::Race), course[order]});
    }
    return boosts;
}

} // namespace wx::datagen
