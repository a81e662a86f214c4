#pragma once
// The pictures of the on-screen display in the demo data set: the score panel and its rules, the strike
// line, the name-tag bar, the message box, the corner casing of split-screen views, the boost gauge and the
// boost-effect icons, the team icons, the three lights of the countdown, the chat window and its rule, and
// the controller keys.
//
// They are drawn as clean shapes with soft edges. The pictures that the game tints (the rules, the strike
// line, the casing and the gauge) are white, so that the drawing colour is the colour that shows.

#include "datagen/picture_writers.h"

#include <optional>
#include <string>
#include <vector>

namespace wx::datagen {

// The display's pictures that no other list of the demo data names; the library lists them last, so the
// indexes of every other texture stay.
std::vector<std::string> DemoHudTextureNames();

// The drawing of a display picture's name; nothing for any other name.
std::optional<PictureData> DrawHudTexture(const std::string& name);

} // namespace wx::datagen
