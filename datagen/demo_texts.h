#pragma once
// The texts of the demo data set, in one place so that each part of the game adds the entries it shows.

#include "datagen/language_writer.h"

#include <vector>

namespace wx::datagen {

// The English language table: every entry 0 to 2000 once, in ascending entry order. An entry without a
// text of its own reads "T" and its number ("T17"), so a text the game shows but the data lacks names
// the entry it needs.
std::vector<LanguageEntry> EnglishTexts();

} // namespace wx::datagen
