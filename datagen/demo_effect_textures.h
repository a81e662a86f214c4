#pragma once
// The particle pictures of the demo data set: the rain's streak, the water drop the waters and their
// splashes throw, a spark and a four-pointed sparkle. Each is 32 x 32 pixels with alpha, clear at its
// edges, drawn from plain arithmetic so that every machine writes the same bytes.

#include "datagen/picture_writers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wx::datagen {

inline constexpr int32_t EffectTextureSide = 32;

// The names below "Textures\", each once: the library lists them after the boosts' faces.
std::vector<std::string> DemoEffectTextureNames();

// The drawing of one of those names; nothing for any other name.
std::optional<PictureData> DrawEffectTexture(const std::string& name);

} // namespace wx::datagen
