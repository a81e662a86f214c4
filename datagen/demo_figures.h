#pragma once
// The characters' figures of the demo data set: one figure file per material, "Objects\Figures\0000.gms"
// to "0005.gms" (round, square, soft round, small round, egg with two material rows, star with an overlay).

#include "datagen/archive_writer.h"
#include "datagen/figure_writer.h"

#include <string>
#include <vector>

namespace wx::datagen {

// The figure records, by figure number (index = number).
std::vector<FigureRecord> DemoFigures();
// The figure files, relative to the data root.
std::vector<std::string> DemoFigureFiles();
bool AddDemoFigures(ArchiveWriter& archive);

} // namespace wx::datagen
