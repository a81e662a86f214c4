#pragma once
// The quest level of the demo data set ("Quests.map"): a flat floor with a hump, the player at the left and
// a friend, a character of the level's own, a little to its right. A player who only rolls right plays it
// through:
//
// - "welcome" (automatic, plain, optional) is done at once; its speeches play: the houses run backwards on
//   the first diamond's object, then the friend pulls a face, and that speech starts "walk on";
// - "diamond" (automatic) is done when the player takes the first diamond; it pays 100;
// - "fountain" (automatic) is done when the fountain over the hump has filled its basin with drops;
// - "walk on" (started by the speech) is done when the player reaches the middle of the level;
// - "friend" waits for "diamond" and "walk on"; it is done when the friend, pushed about by the players, has
//   stayed on the level's floor for 100 steps. Then the second diamond shows, the third goes, the friend is
//   protected, and it pays 200;
// - "thanks" (optional, plain) starts when the friend is touched to death, or else once the friend is brought.
//
// The boosts are placed by the level builder on its floor path, in the order QuestLevelBoosts gives them;
// the quests refer to them and to their objects by index.

#include "datagen/boost_writer.h"
#include "datagen/level_writer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace wx::datagen {

inline constexpr const char* QuestLevelTitle = "Quests";
// The level's characters: the player and the friend.
inline constexpr int32_t QuestLevelCharacters = 2;

struct QuestLevelBoost {
    BoostRecord Boost;
    // Where along the floor path (0 the left end, 1 the right end).
    float Fraction = 0.0f;
};

// The boosts of the quest level in section order: the first diamond, the diamond that shows when the
// friend is brought, the diamond that then goes.
std::vector<QuestLevelBoost> QuestLevelBoosts();

// The quests section and the fountain of the level. objects[i] is the spline object that shows boost i;
// left and right bound the floor path, floorTop is the floor's top (the hump lies between 0.5 and 0.62 of
// the path).
void AddQuestLevelContent(LevelFile& file, std::span<const int32_t> objects, float left, float right, float floorTop);

} // namespace wx::datagen
