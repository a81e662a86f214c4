#pragma once
// The pictures of the blocking splashes of the demo data set: the first logo shown at start-up and the grey
// quit splash. Both are drawn from plain arithmetic (a rounded plate with a ring of nine coloured dots, the
// players' colours), so every machine writes the same bytes.

#include "datagen/archive_writer.h"

#include <string>
#include <vector>

namespace wx::datagen {

// The first logo: an opaque JPEG, wider than high, as the start-up scales it to the screen.
inline constexpr const char* FirstLogoPicture = "Tournament\\FirstLogo.jpg";
// The quit splash: a PNG with alpha, drawn at its own size.
inline constexpr const char* QuitSplashPicture = "TourMenu\\splash_WX_grey.png";
inline constexpr int32_t SplashPictureWidth = 256;
inline constexpr int32_t SplashPictureHeight = 128;

// The names below "Textures\", each once. The texture library finds them by name; they are not in its file.
std::vector<std::string> DemoOverlayTextureNames();

// Adds every picture below "Textures\".
bool AddDemoOverlayTextures(ArchiveWriter& archive);

} // namespace wx::datagen
