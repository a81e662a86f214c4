#pragma once
// The levels of the demo data set: the built-in level table's files, which the game checks for at every
// start, and the logo, menu-background and tutorial levels it loads by name.
//
// Every level is small: a box of solid spline objects in texture mode (floor, walls and, in some, a
// ceiling) with slopes, bowls, steps and platforms inside, a sky, a background layer with hills, and nine
// spawn points that lie above the floor, so that each level loads fast and the characters land at once.
//
// The table's levels but the menu background hold the match objects of the match types they allow, each
// used only in its type: diamonds; a course of three checkpoints (right from the race start to the middle
// and the far end of the floor, then back to the finish just right of the start); a base and a flag for
// each of two teams at the two outer spawn points; the Secret. Two power-ups per level, used in every type,
// cover every other kind across the set, and some levels have winds. Every boost is shown by a small
// non-solid object of its own with the kind's face, 40 above the floor path.
//
// Some levels have rain, pools of water with waves and bubble spouts on their floor paths, drop emitters
// (a fountain, sprays, sparks, drops that carry a diamond) or a swaying decoration; the richest level has
// all of them together with winds and boosts.
//
// Every level carries the computer players' navigation map, built from the exact shape of its floor, walls,
// ceiling and parts for a character of the level's gravity and jump.

#include "datagen/archive_writer.h"
#include "datagen/boost_kinds.h"
#include "datagen/level_writer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wx::datagen {

// The folder of the data root that holds every level file.
inline constexpr std::string_view LevelFolder = "Levels\\";
inline constexpr std::string_view LogoLevelFile = "Logo.map";
inline constexpr std::string_view TutorialLevelFile = "tutorial.map";
// A small level of a teleport and a magic gate that leads to the tutorial.
inline constexpr std::string_view GateLevelFile = "Gates.map";
// A small level of quests that a player who only rolls right plays through (demo_quest_level.h).
inline constexpr std::string_view QuestLevelFile = "Quests.map";
// The table entry the game shows behind its menus.
inline constexpr int32_t MenuBackgroundLevelIndex = 10;
// The table entry with rain, a water with spouts, drop emitters, winds, boosts and an animated decoration
// at once ("TUK4_Wodnan.map").
inline constexpr size_t RichestLevelIndex = 8;

struct BuiltInLevel {
    // The file name below the level folder.
    std::string_view MapFile;
    // The English name the menus show; empty for the final career level, which has none.
    std::u16string_view DisplayName;
    // The picture the setup screens show for the level, below the textures folder.
    std::string_view Preview;
};

// The 21 entries of the built-in level table in table order: a level's position is the level number the
// game messages and settings carry, so the order is fixed.
std::span<const BuiltInLevel> BuiltInLevels();

// The match types a table entry allows; none outside the table.
BoostModes BuiltInLevelModes(size_t tableIndex);

// Every level file of the demo data set below the level folder: the table's files in table order, then
// "Logo.map", "tutorial.map", "Gates.map" and "Quests.map".
std::vector<std::string> DemoLevelFiles();

struct DemoLevel {
    LevelFile File;
    // The bodies of the level's characters section; 0 when it has none (the game then adds its default
    // body).
    int32_t CharacterCount = 0;
};

// The level of one file of DemoLevelFiles(); a plain box for any other name.
DemoLevel MakeDemoLevel(std::string_view mapFile);

// Adds every file of DemoLevelFiles() below the level folder.
bool AddDemoLevels(ArchiveWriter& archive);

// The preview picture of a table entry: an opaque JPEG of PreviewWidth x PreviewHeight pixels that shows
// the level's box from the side, its sky's colours behind its floor, walls and parts. Empty for an index
// outside the table.
inline constexpr int32_t PreviewWidth = 128;
inline constexpr int32_t PreviewHeight = 64;
std::vector<uint8_t> DemoLevelPreview(size_t tableIndex);

// Adds the preview picture of every table entry below "Textures\".
bool AddDemoLevelPreviews(ArchiveWriter& archive);

} // namespace wx::datagen
