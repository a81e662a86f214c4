#pragma once
// What the demo tutorial level holds besides the box, the steps and the ramp of its plan: the room far off
// the course into which the story script puts the second character at its start, and the match objects of
// the three match types the script shows one after the other, each used only in its type: a base and a
// flag for each of two teams (capture the flag), diamonds (diamonds) and a course of three checkpoints
// (race). The tutorial plays them in free play with the roster's two characters.

#include "datagen/boost_kinds.h"

#include <cstdint>
#include <vector>

namespace wx::datagen {

// Where the story script's "init_wz" puts the second character.
inline constexpr float TutorialRoomX = 25798.0f;
inline constexpr float TutorialRoomY = 9168.0f;

// One solid rectangle of the room.
struct TutorialRoomPart {
    float Left;
    float Top;
    float Right;
    float Bottom;
    const char* Name;
};

// The room around (TutorialRoomX, TutorialRoomY): a floor a little below that point, two walls and a
// ceiling, so that a character put there lands and stays.
std::vector<TutorialRoomPart> TutorialRoom();

// One match object of the tutorial, at a fraction of the floor path a rolling character follows (0 its
// left end, 1 its right end).
struct TutorialBoost {
    BoostRecord Boost;
    float Along;
    // A flag base is shown in its team's base picture; -1 for the other boosts, which show their kind's face.
    int32_t BaseTeam = -1;
};

// The bases and flags of teams 0 and 1 at the two ends of the path, six diamonds between them and the
// checkpoints 0 (middle), 1 (right end) and 2 (near the start); each enabled only in its match type.
std::vector<TutorialBoost> TutorialBoosts();

} // namespace wx::datagen
