#pragma once
// The levels of the demo data set: the built-in level table's files, which the game checks for at every
// start, and the logo, menu-background and tutorial levels it loads by name.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wx::datagen {

// The folder of the data root that holds every level file.
inline constexpr std::string_view LevelFolder = "Levels\\";

struct BuiltInLevel {
    // The file name below the level folder.
    std::string_view MapFile;
    // The English name the menus show; empty for the final career level, which has none.
    std::u16string_view DisplayName;
};

// The 21 entries of the built-in level table in table order: a level's position is the level number the
// game messages and settings carry, so the order is fixed.
std::span<const BuiltInLevel> BuiltInLevels();

// Every level file of the demo data set below the level folder: the table's files in table order, then
// "Logo.map" and "tutorial.map".
std::vector<std::string> DemoLevelFiles();

// A stand-in for a level file so that the game's start-up check finds the file: a short header text and
// the level's file name, each as a length-prefixed string.
std::vector<uint8_t> PlaceholderLevelFile(std::string_view mapFile);

} // namespace wx::datagen
