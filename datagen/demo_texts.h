#pragma once
// The texts of the demo data set, in one place so that each part of the game adds the entries it shows.

#include "datagen/language_writer.h"

#include <vector>

namespace wx::datagen {

// The English language table, in ascending entry order.
std::vector<LanguageEntry> EnglishTexts();

} // namespace wx::datagen
