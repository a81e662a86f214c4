#pragma once
// The solid world of the demo data set: an object-group file with five solid spline objects in texture
// mode on the main layer that close a box of about 1600 x 900 units (Y down) around a play area: a floor, a
// slope rising to the right, a bowl sunk into the floor, a wall on the left and a ceiling.

#include "datagen/archive_writer.h"

#include <cstdint>
#include <vector>

namespace wx::datagen {

// The file, relative to the data root; the game names it "Demo\solid_world.gms" below the object folder.
inline constexpr const char* DemoSolidWorldFile = "Objects\\Demo\\solid_world.gms";
// The group name its header carries.
inline constexpr const char* DemoSolidWorldName = "Solid world";

// The object-group file.
std::vector<uint8_t> DemoSolidWorldGroup();

// Adds the file.
bool AddDemoSolidWorld(ArchiveWriter& archive);

} // namespace wx::datagen
