#pragma once
// The textures of the demo data set: the texture library file with every texture the game fills its fixed
// slot tables with, a small picture drawn in code for each of them, the pictures of the skies and fogs of
// the demo levels, the boosts' faces, the particles' pictures, and the font's 252 glyph pictures.

#include "datagen/archive_writer.h"

#include <string>
#include <vector>

namespace wx::datagen {

// The path of the texture library file relative to the data root.
inline constexpr const char* TexLibPath = "Textures\\Wobbix.TexLib";

// The names, relative to the Textures folder, of every texture the fixed slot tables name, each once, in
// the order the game fills the tables.
std::vector<std::string> DemoTextureNames();

// The sky and fog pictures of the demo levels, by their names below "Textures\". The sheets tile, so that
// the scrolling cell layers show no seams; the discs are round and clear outside, since the sky's disc fan
// reaches slightly past the picture's edge.
struct DemoSkyTextureSet {
    // Cell sheets of the sky: white clouds with soft edges and clear gaps, or an even, thin haze.
    std::string Clouds;
    std::string Haze;
    // What every quad of a star tile shows: one small point with a faint glow on transparent.
    std::string Star;
    // Discs, and the glow drawn as the quad over a disc.
    std::string Sun;
    std::string Moon;
    std::string Glow;
    // The fog sheet: translucent wisps that never hide everything behind them.
    std::string Fog;
};
const DemoSkyTextureSet& DemoSkyTextures();

// Every sky and fog texture, in the order the library lists them after the fixed slot textures. They are
// plain named textures: the levels' sky and fog records name them by path.
std::vector<std::string> DemoSkyTextureNames();

// The demo's solid objects first wore the patterns of two interface names ("TourMenu\boost-flag.png" and
// "TourMenu\linka_b.png") that the on-screen display now draws as its own pictures; they keep those
// patterns under names of their own, listed last in the library. The demo levels and the solid world name
// these.
inline constexpr const char* SolidFlagTexture = "Demo\\solid_flag.png";
inline constexpr const char* SolidLineTexture = "Demo\\solid_line.png";
std::vector<std::string> DemoStandInTextureNames();

// The registration index the game gives a texture of the demo library (its place in the library file),
// or -1 for a name the library does not list.
int32_t DemoTextureIndex(const std::string& name);

// The picture of one demo texture: for a sky, fog, boost or particle texture its drawing (at most
// 128 x 128, PNG with alpha); otherwise a 16 x 16 or 32 x 32 pattern with alpha picked by the name, PNG (or an opaque
// JPEG for a ".jpg" name). The same name always gives the same bytes.
std::vector<uint8_t> DemoTexturePicture(const std::string& name);

// The side in pixels of the square pattern DemoTexturePicture gives for a name that is not a sky or fog
// texture.
int32_t DemoTextureSide(const std::string& name);

// Adds the library file and every named texture below "Textures\".
bool AddDemoTextures(ArchiveWriter& archive);

// Adds a glyph picture for each of the font's 252 glyphs: the letter shape of its character, or, for a
// character the demo font has no shape for, a box whose width and notch vary with the index.
bool AddDemoFont(ArchiveWriter& archive);

} // namespace wx::datagen
