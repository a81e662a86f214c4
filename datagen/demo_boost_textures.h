#pragma once
// The pictures of the boosts' objects in the demo data set: a face per boost kind (a diamond, a flag, a
// checkpoint post, a gate, a star and its slot, and a round power-up symbol for every other kind) and the
// flag bases the game puts on a base's object by its team's colour index ("Boosts\Domky\domek" + n).
//
// Every picture is 32 x 32 pixels with alpha, clear round its shape. The flag and the checkpoint are
// drawn in light greys: the game tints a carried flag with its team's colour and dims a checkpoint that is
// not the next one.

#include "datagen/picture_writers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wx::datagen {

inline constexpr int32_t BoostTextureSide = 32;
// Flag-base pictures: one per colour index 0..8, then one for a team without a colour.
inline constexpr int32_t FlagBaseTextureCount = 10;

// The face of a boost kind (0..26), below "Textures\"; the kind-13 slot has its own.
std::string BoostFaceTexture(int32_t kind);
std::string StarSlotTexture();
// "Boosts\Domky\domek" + n + ".png".
std::string FlagBaseTexture(int32_t colourIndex);

// The faces, each once, in kind order and then the slot: the library lists them after the sky textures.
// The flag bases are in the fixed slot tables already.
std::vector<std::string> DemoBoostTextureNames();

// The drawing of a face or flag-base name; nothing for any other name.
std::optional<PictureData> DrawBoostTexture(const std::string& name);

} // namespace wx::datagen
