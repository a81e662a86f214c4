#pragma once
// The objects of the demo data set: a few object meshes (a rock, a plank and a round blob; the rock and the
// plank with a mesh cache beside them) and the frame animations the level and the characters name.

#include "datagen/archive_writer.h"

#include <string>
#include <vector>

namespace wx::datagen {

// The object files, relative to the data root ("Objects\Demo\rock.gms").
std::vector<std::string> DemoObjectFiles();
// Of those, the ones with a ".cache" file beside them.
std::vector<std::string> DemoCachedObjectFiles();
// The animation files, relative to the data root ("Objects\Animations\0045.gms").
std::vector<std::string> DemoAnimationFiles();

// Adds every object file, its cache where it has one, and every animation file.
bool AddDemoObjects(ArchiveWriter& archive);

} // namespace wx::datagen
