#pragma once
// The textures of the demo data set: the texture library file with every texture the game fills its fixed
// slot tables with, a small picture drawn in code for each of them, and the font's 252 glyph pictures.

#include "datagen/archive_writer.h"

#include <string>
#include <vector>

namespace wx::datagen {

// The path of the texture library file relative to the data root.
inline constexpr const char* TexLibPath = "Textures\\Wobbix.TexLib";

// The names, relative to the Textures folder, of every texture the fixed slot tables name, each once, in
// the order the game fills the tables.
std::vector<std::string> DemoTextureNames();

// The picture of one demo texture: a 16 x 16 or 32 x 32 pattern with alpha picked by the name, PNG (or
// an opaque JPEG for a ".jpg" name); the same name always gives the same bytes.
std::vector<uint8_t> DemoTexturePicture(const std::string& name);

// Adds the library file and every named texture below "Textures\".
bool AddDemoTextures(ArchiveWriter& archive);

// Adds a glyph picture for each of the font's 252 glyphs: the letter shape of its character, or, for a
// character the demo font has no shape for, a box whose width and notch vary with the index.
bool AddDemoFont(ArchiveWriter& archive);

} // namespace wx::datagen
