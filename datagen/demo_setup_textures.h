#pragma once
// The fixed pictures of the demo's set-up screens: the colour swatch of each of the nine player colours, the
// icons of the computer players' five skills and of a human player, and the small icons of the four game
// modes that the level previews carry. The lobby, the level and mode page and the career stage show them.
//
// Each is 32 pixels square, with alpha.

#include "datagen/picture_writers.h"

#include <cstdint>
#include <optional>
#include <string>

namespace wx::datagen {

inline constexpr int32_t SetupPictureSide = 32;

// The drawing of a set-up picture's name; nothing for any other name.
std::optional<PictureData> DrawSetupTexture(const std::string& name);

} // namespace wx::datagen
