#include "datagen/demo_textures.h"

#include "datagen/demo_boost_textures.h"
#include "datagen/demo_effect_textures.h"
#include "datagen/demo_faces.h"
#include "datagen/demo_font_patterns.h"
#include "datagen/demo_hud_textures.h"
#include "datagen/demo_menu_textures.h"
#include "datagen/demo_setup_textures.h"
#include "datagen/font_writer.h"
#include "datagen/picture_writers.h"
#include "datagen/texlib_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

namespace wx::datagen {

namespace {

// The boosts' faces and the flag bases, which are drawn as shapes rather than patterns.
bool IsBoostTexture(const std::string& name) {
    const std::string_view view(name);
    return view.starts_with("Boosts\\Faces\\") || view.starts_with("Boosts\\Domky\\");
}

// The stand-ins of the solid objects and the names whose patterns they keep.
constexpr std::array<std::pair<const char*, const char*>, 2> StandIns = {{
    {SolidFlagTexture, "TourMenu\\boost-flag.png"},
    {SolidLineTexture, "TourMenu\\linka_b.png"},
}};

// The name a pattern is picked by: a stand-in's is the name whose pattern it keeps.
std::string PatternName(const std::string& name) {
    for (const auto& [standIn, original] : StandIns) {
        if (name == standIn) {
            return original;
        }
    }
    return name;
}

constexpr int32_t FontGlyphCount = DemoFontGlyphCount;

std::string Numbered(const char* pattern, int32_t a, int32_t b = 0) {
    char text[128];
    std::snprintf(text, sizeof(text), pattern, static_cast<int>(a), static_cast<int>(b));
    return text;
}

// FNV-1a: a stable pick of colour and pattern per name, the same on every machine.
uint32_t NameHash(const std::string& name) {
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return hash;
}

// The glyph of a character the demo font draws no letter for.
PictureData BoxGlyph(int32_t index) {
    constexpr int32_t Width = 16;
    constexpr int32_t Height = 32;
    // The game crops a glyph to its ink, so the box's right edge and top set the glyph's width and extent;
    // the notch, a transparent cut into the right side at a height picked by the index, keeps glyphs of
    // equal width apart on the screen.
    const int32_t left = 1;
    const int32_t right = 6 + index % 9;
    const int32_t top = 6 + index % 4;
    const int32_t bottom = 26;
    const int32_t notchTop = top + 2 + (index / 9) % 14;
    PictureData picture{Width, Height, 4, std::vector<uint8_t>(static_cast<size_t>(Width * Height * 4), 0)};
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            const bool notch = y >= notchTop && y < notchTop + 3 && x > left + (right - left) / 2;
            if (!notch) {
                uint8_t* pixel = &picture.Pixels[static_cast<size_t>((y * Width + x) * 4)];
                pixel[0] = 255;
                pixel[1] = 255;
                pixel[2] = 255;
                pixel[3] = 255;
            }
        }
    }
    return picture;
}

// The sky and fog pictures. All shapes come from integer hashes and plain float arithmetic (no library
// functions beyond the square root), so every machine draws the same bytes.

constexpr int32_t SheetSide = 128;
constexpr int32_t StarSide = 32;
constexpr int32_t DiscSide = 128;

uint32_t LatticeHash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t hash =
        seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
    hash ^= hash >> 16;
    hash *= 0x7FEB352Du;
    hash ^= hash >> 15;
    hash *= 0x846CA68Bu;
    hash ^= hash >> 16;
    return hash;
}

float LatticeValue(int32_t x, int32_t y, uint32_t seed) {
    return static_cast<float>(LatticeHash(x, y, seed) & 0xFFFFu) / 65535.0f;
}

float SmoothStep(float edge0, float edge1, float value) {
    const float t = std::clamp((value - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Value noise over a lattice of period x period cells laid across the picture, wrapping at its edges, so
// that a sheet of it repeats without a seam.
float TilingNoise(int32_t x, int32_t y, int32_t side, int32_t period, uint32_t seed) {
    const int32_t cell = side / period;
    const int32_t ix = x / cell;
    const int32_t iy = y / cell;
    const float fx = SmoothStep(0.0f, 1.0f, (static_cast<float>(x % cell) + 0.5f) / static_cast<float>(cell));
    const float fy = SmoothStep(0.0f, 1.0f, (static_cast<float>(y % cell) + 0.5f) / static_cast<float>(cell));
    const int32_t nx = (ix + 1) % period;
    const int32_t ny = (iy + 1) % period;
    const float top = LatticeValue(ix, iy, seed) + (LatticeValue(nx, iy, seed) - LatticeValue(ix, iy, seed)) * fx;
    const float bottom = LatticeValue(ix, ny, seed) + (LatticeValue(nx, ny, seed) - LatticeValue(ix, ny, seed)) * fx;
    return top + (bottom - top) * fy;
}

// Octaves of tiling noise over a side x side picture, from a coarse lattice of firstPeriod cells upwards,
// each of half the weight, stretched to fill 0 .. 1 (a few coarse lattice values alone would leave a sheet
// all cloud or all clear). Rows from the top down.
std::vector<float> TilingField(int32_t side, int32_t firstPeriod, int32_t octaves, uint32_t seed) {
    std::vector<float> field(static_cast<size_t>(side * side), 0.0f);
    float weight = 0.5f;
    int32_t period = firstPeriod;
    for (int32_t octave = 0; octave < octaves; ++octave) {
        for (int32_t y = 0; y < side; ++y) {
            for (int32_t x = 0; x < side; ++x) {
                field[static_cast<size_t>(y * side + x)] +=
                    weight * TilingNoise(x, y, side, period, seed + static_cast<uint32_t>(octave));
            }
        }
        weight *= 0.5f;
        period *= 2;
    }
    const auto [low, high] = std::minmax_element(field.begin(), field.end());
    const float lowest = *low;
    const float range = std::max(*high - lowest, 1e-6f);
    for (float& value : field) {
        value = (value - lowest) / range;
    }
    return field;
}

uint8_t ToByte(float value) {
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

PictureData NewPicture(int32_t side) {
    return {side, side, 4, std::vector<uint8_t>(static_cast<size_t>(side * side * 4), 0)};
}

void SetPixel(PictureData& picture, int32_t x, int32_t y, float red, float green, float blue, float alpha) {
    uint8_t* pixel = &picture.Pixels[static_cast<size_t>((y * picture.Width + x) * 4)];
    pixel[0] = ToByte(red);
    pixel[1] = ToByte(green);
    pixel[2] = ToByte(blue);
    pixel[3] = ToByte(alpha);
}

// The distance of a pixel's centre from the picture's centre, in picture widths.
float CentreDistance(int32_t x, int32_t y, int32_t side) {
    const float dx = static_cast<float>(2 * x + 1 - side);
    const float dy = static_cast<float>(2 * y + 1 - side);
    return std::sqrt(dx * dx + dy * dy) / static_cast<float>(2 * side);
}

// Puffs of cloud: soft round blobs scattered over the picture, each reaching across its edges so that
// the sum repeats without a seam. Where puffs overlap the density saturates towards 1 instead of piling
// up. Rows from the top down.
std::vector<float> TilingPuffs(int32_t side, int32_t count, float smallest, float largest, uint32_t seed) {
    std::vector<float> field(static_cast<size_t>(side * side), 0.0f);
    for (int32_t puff = 0; puff < count; ++puff) {
        const float cx = LatticeValue(puff, 0, seed) * static_cast<float>(side);
        const float cy = LatticeValue(puff, 1, seed) * static_cast<float>(side);
        const float radius = smallest + (largest - smallest) * LatticeValue(puff, 2, seed);
        const float weight = 0.6f + 0.4f * LatticeValue(puff, 3, seed);
        for (int32_t y = 0; y < side; ++y) {
            for (int32_t x = 0; x < side; ++x) {
                float dx = std::abs(static_cast<float>(x) + 0.5f - cx);
                float dy = std::abs(static_cast<float>(y) + 0.5f - cy);
                dx = std::min(dx, static_cast<float>(side) - dx);
                dy = std::min(dy, static_cast<float>(side) - dy);
                const float reach = 1.0f - (dx * dx + dy * dy) / (radius * radius);
                if (reach > 0.0f) {
                    field[static_cast<size_t>(y * side + x)] += weight * reach * reach;
                }
            }
        }
    }
    for (float& value : field) {
        value = value / (value + 0.8f);
    }
    return field;
}

// Clouds with soft rims and clear sky between them; the thin rims are a little greyer than the thick
// middles. Every pixel keeps the cloud colour, so that filtering at the rims darkens nothing.
PictureData DrawClouds() {
    PictureData picture = NewPicture(SheetSide);
    const std::vector<float> puffs = TilingPuffs(SheetSide, 16, 16.0f, 34.0f, 11u);
    const std::vector<float> grain = TilingField(SheetSide, 8, 2, 13u);
    for (int32_t y = 0; y < SheetSide; ++y) {
        for (int32_t x = 0; x < SheetSide; ++x) {
            const size_t at = static_cast<size_t>(y * SheetSide + x);
            const float density = puffs[at] * (0.8f + 0.2f * grain[at]);
            const float cover = SmoothStep(0.05f, 0.55f, density);
            const float shade = 0.82f + 0.18f * SmoothStep(0.3f, 0.8f, density);
            SetPixel(picture, x, y, shade, shade, shade * 1.02f, cover);
        }
    }
    return picture;
}

// A thin, even haze: never clear and never opaque, with slow swells.
PictureData DrawHaze() {
    PictureData picture = NewPicture(SheetSide);
    const std::vector<float> field = TilingField(SheetSide, 4, 3, 23u);
    for (int32_t y = 0; y < SheetSide; ++y) {
        for (int32_t x = 0; x < SheetSide; ++x) {
            const float density = field[static_cast<size_t>(y * SheetSide + x)];
            SetPixel(picture, x, y, 0.86f, 0.9f, 1.0f, 0.22f + 0.4f * density);
        }
    }
    return picture;
}

// One star: a bright core of about two pixels, a faint glow and four short rays, clear elsewhere.
PictureData DrawStar() {
    PictureData picture = NewPicture(StarSide);
    for (int32_t y = 0; y < StarSide; ++y) {
        for (int32_t x = 0; x < StarSide; ++x) {
            const float distance = CentreDistance(x, y, StarSide) * static_cast<float>(StarSide);
            const float core = 1.0f - SmoothStep(1.0f, 2.5f, distance);
            const float glow = 0.35f * (1.0f - SmoothStep(1.5f, 5.0f, distance));
            // The rays: the centre row and column, fading out towards a third of the side.
            const bool onAxis =
                x == StarSide / 2 || x == StarSide / 2 - 1 || y == StarSide / 2 || y == StarSide / 2 - 1;
            const float ray = onAxis ? 0.5f * (1.0f - SmoothStep(2.0f, 10.0f, distance)) : 0.0f;
            SetPixel(picture, x, y, 1.0f, 1.0f, 1.0f, std::max({core, glow, ray}));
        }
    }
    return picture;
}

// A sun: a white core turning yellow towards its rim, and a corona that fades out before the edge.
PictureData DrawSun() {
    PictureData picture = NewPicture(DiscSide);
    for (int32_t y = 0; y < DiscSide; ++y) {
        for (int32_t x = 0; x < DiscSide; ++x) {
            const float distance = CentreDistance(x, y, DiscSide);
            const float body = 1.0f - SmoothStep(0.28f, 0.31f, distance);
            const float corona = 0.75f * (1.0f - SmoothStep(0.29f, 0.46f, distance));
            const float warm = SmoothStep(0.0f, 0.31f, distance);
            SetPixel(picture, x, y, 1.0f, 1.0f - 0.12f * warm, 0.85f - 0.45f * warm, std::max(body, corona));
        }
    }
    return picture;
}

// A moon: a pale disc with a narrow rim and darker seas and craters, which change its colour only, so that
// its outline stays round.
PictureData DrawMoon() {
    struct Crater {
        float X;
        float Y;
        float Radius;
        float Darkness;
    };
    static constexpr std::array<Crater, 6> Craters{{{0.40f, 0.38f, 0.09f, 0.16f},
                                                    {0.58f, 0.45f, 0.06f, 0.12f},
                                                    {0.47f, 0.62f, 0.11f, 0.14f},
                                                    {0.66f, 0.64f, 0.04f, 0.2f},
                                                    {0.33f, 0.55f, 0.035f, 0.22f},
                                                    {0.55f, 0.28f, 0.03f, 0.18f}}};
    PictureData picture = NewPicture(DiscSide);
    for (int32_t y = 0; y < DiscSide; ++y) {
        for (int32_t x = 0; x < DiscSide; ++x) {
            const float distance = CentreDistance(x, y, DiscSide);
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(DiscSide);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(DiscSide);
            float light = 0.95f - 0.1f * SmoothStep(0.2f, 0.4f, distance);
            for (const Crater& crater : Craters) {
                const float cx = u - crater.X;
                const float cy = v - crater.Y;
                light -= crater.Darkness *
                         (1.0f - SmoothStep(crater.Radius * 0.7f, crater.Radius, std::sqrt(cx * cx + cy * cy)));
            }
            const float body = 1.0f - SmoothStep(0.385f, 0.4f, distance);
            const float halo = 0.25f * (1.0f - SmoothStep(0.39f, 0.45f, distance));
            SetPixel(picture, x, y, light * 0.96f, light * 0.97f, light, std::max(body, halo));
        }
    }
    return picture;
}

// The light around a disc: brightest in the middle, falling off to nothing at the edge, with a faint ring.
PictureData DrawGlow() {
    PictureData picture = NewPicture(DiscSide);
    for (int32_t y = 0; y < DiscSide; ++y) {
        for (int32_t x = 0; x < DiscSide; ++x) {
            const float reach = 1.0f - std::min(CentreDistance(x, y, DiscSide) * 2.0f, 1.0f);
            const float ring = 0.12f * (1.0f - std::min(std::abs(reach - 0.35f) * 10.0f, 1.0f));
            SetPixel(picture, x, y, 1.0f, 0.97f, 0.88f, reach * reach * 0.9f + ring * reach);
        }
    }
    return picture;
}

// Fog: broad, soft banks of varying thickness over a thin base, grainy enough not to look like clouds;
// the fog's own colour tints it.
PictureData DrawFog() {
    PictureData picture = NewPicture(SheetSide);
    const std::vector<float> banks = TilingPuffs(SheetSide, 20, 22.0f, 44.0f, 37u);
    const std::vector<float> grain = TilingField(SheetSide, 8, 3, 41u);
    for (int32_t y = 0; y < SheetSide; ++y) {
        for (int32_t x = 0; x < SheetSide; ++x) {
            const size_t at = static_cast<size_t>(y * SheetSide + x);
            const float wisp = SmoothStep(0.0f, 0.8f, banks[at] * (0.65f + 0.35f * grain[at]));
            const float grey = 0.9f + 0.1f * wisp;
            SetPixel(picture, x, y, grey, grey, grey, 0.14f + 0.62f * wisp);
        }
    }
    return picture;
}

struct SkyPicture {
    const std::string* Name;
    PictureData (*Draw)();
};

std::array<SkyPicture, 7> SkyPictures() {
    const DemoSkyTextureSet& sky = DemoSkyTextures();
    return {{{&sky.Clouds, DrawClouds},
             {&sky.Haze, DrawHaze},
             {&sky.Star, DrawStar},
             {&sky.Sun, DrawSun},
             {&sky.Moon, DrawMoon},
             {&sky.Glow, DrawGlow},
             {&sky.Fog, DrawFog}}};
}

} // namespace

const DemoSkyTextureSet& DemoSkyTextures() {
    static const DemoSkyTextureSet Set{"Sky\\clouds.png", "Sky\\haze.png", "Sky\\star.png", "Sky\\sun.png",
                                       "Sky\\moon.png",   "Sky\\glow.png", "Sky\\fog.png"};
    return Set;
}

std::vector<std::string> DemoSkyTextureNames() {
    std::vector<std::string> names;
    for (const SkyPicture& picture : SkyPictures()) {
        names.push_back(*picture.Name);
    }
    return names;
}

namespace {

// Every texture of the library in library order: the fixed slot textures first, then the sky's, the boosts'
// faces, the particles' pictures, the characters' face frames, the display's own pictures, the stand-ins and
// the menu's own pictures.
// The later groups come last so that the indexes the level files hold stay.
std::vector<std::string> LibraryTextureNames() {
    std::vector<std::string> names = DemoTextureNames();
    for (const std::vector<std::string>& group :
         {DemoSkyTextureNames(), DemoBoostTextureNames(), DemoEffectTextureNames(), DemoFaceFrameNames(),
          DemoHudTextureNames(), DemoStandInTextureNames()}) {
        names.insert(names.end(), group.begin(), group.end());
    }
    // The menu's own pictures that no table above names; the menu file names them by path.
    for (const std::string& name : DemoMenuPictureNames()) {
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    return names;
}

} // namespace

int32_t DemoTextureIndex(const std::string& name) {
    const std::vector<std::string> names = LibraryTextureNames();
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int32_t>(found - names.begin());
}

std::vector<std::string> DemoTextureNames() {
    std::vector<std::string> names;
    auto add = [&](const std::string& name) {
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    };
    for (int32_t c = 0; c < 9; ++c) {
        for (int32_t v = 0; v < 7; ++v) {
            add(Numbered("Wobbixs\\TourWobbixs\\wz_%d_%d.png", c, v));
            add(Numbered("Wobbixs\\TourWobbixs desatured\\wz_%d_%d.png", c, v));
        }
    }
    for (int32_t c = 0; c < 9; ++c) {
        add(Numbered("TourMenu\\WobColor_%d.png", c));
        add(Numbered("Wobbixs\\TourWobbixs\\wz_ico_%d_0.png", c));
    }
    for (int32_t k = 0; k < 5; ++k) {
        add(Numbered("TourMenu\\AI_Skill_%d.png", k));
    }
    add("TourMenu\\AI_Human.png");
    for (const char* type : {"touch", "diamonds", "race", "capture"}) {
        add(std::string("TourMenu\\gametype-") + type + "-onRollOver.png");
    }
    for (int32_t k = 0; k < 4; ++k) {
        add(Numbered("TourMenu\\game_setup-levelpreview_GameModeIcon%d.png", k));
    }
    for (int32_t n = 1; n <= 9; ++n) {
        add(Numbered("TourMenu\\UI_Panel_part_%d.png", n));
    }
    for (int32_t n = 1; n <= 9; ++n) {
        add(Numbered("TourMenu\\UI_Panel_part_%db.png", n));
    }
    add("TourMenu\\UI_Panel_Mini.png");
    add("TourMenu\\gamescreen-levelname.png");
    for (const char* splash : {"touchlast", "dia", "race", "ctf", "loading"}) {
        add(std::string("TourMenu\\splash_") + splash + ".png");
    }
    for (int32_t n = 1; n <= 12; ++n) {
        add(Numbered("TourMenu\\semafor-infinitywheel%02d.png", n));
    }
    for (const char* name :
         {"TourMenu\\semafor-off.png", "TourMenu\\semafor-red.png", "TourMenu\\semafor-yellow.png",
          "TourMenu\\semafor-green.png", "TourMenu\\linka_a.png", "TourMenu\\linka_b.png", "TourMenu\\linka_c.png"}) {
        add(name);
    }
    for (int32_t n = 0; n <= 9; ++n) {
        add(Numbered("Boosts\\Domky\\domek%d.png", n));
    }
    for (int32_t n = 0; n <= 4; ++n) {
        add(Numbered("TourMenu\\SipkaQuest%d.png", n));
    }
    for (const char* hint : {"touchlast", "diamonds", "race", "flag"}) {
        add(std::string("TourMenu\\hint_") + hint + ".jpg");
    }
    for (const char* name : {"Levels\\water.png", "Levels\\WaterBubble3.png", "Levels\\kvapka.png",
                             "Levels\\x_glue1.png", "Levels\\recfill.png"}) {
        add(name);
    }
    for (const char* name : {"Menu\\BoostBar1.png",
                             "Menu\\BoostBar2.png",
                             "TourMenu\\cursor_arrow.png",
                             "TourMenu\\ControllerKeys GFX\\controllerArrow.png",
                             "TourMenu\\ControllerKeys GFX\\controllerDot.png",
                             "TourMenu\\gamescreen_left_teamname.png",
                             "TourMenu\\gamescreen_left_playername.png",
                             "TourMenu\\gamescreen_top_playername.png",
                             "TourMenu\\message-box.png",
                             "TourMenu\\players_list-row.png",
                             "TourMenu\\players_list-bottom_row.png",
                             "TourMenu\\players_list-top_row.png",
                             "TourMenu\\theLineA.png",
                             "TourMenu\\theLineB.png",
                             "TourMenu\\game_setup-levelpreview_bgGameModeIcon.png",
                             "TourMenu\\boost-magnetizer.png",
                             "TourMenu\\boost-shield.png",
                             "TourMenu\\boost-superjumper.png",
                             "TourMenu\\boost-star.png",
                             "TourMenu\\boost-flag.png",
                             "TourMenu\\window-large.png",
                             "TourMenu\\Hint.png",
                             "TourMenu\\popup_row_onRollOut.png",
                             "TourMenu\\theLine.png",
                             "TourMenu\\arrow1_Up.png",
                             "TourMenu\\arrow1_Down.png",
                             "TourMenu\\bntNext.png",
                             "TourMenu\\btnBack.png",
                             "TourMenu\\btnNo.png",
                             "TourMenu\\btnPgDown.png",
                             "TourMenu\\btnPgUp.png",
                             "TourMenu\\btnPlus.png",
                             "TourMenu\\btnYes.png",
                             "TourMenu\\dialog-yes_no.png",
                             "TourMenu\\icoAudio.png",
                             "TourMenu\\icoAudioOn.png",
                             "TourMenu\\icoControll.png",
                             "TourMenu\\icoControllOn.png",
                             "TourMenu\\icoVideo.png",
                             "TourMenu\\icoVideoOn.png",
                             "TourMenu\\window-small.png"}) {
        add(name);
    }
    for (const char* key : {"keyLeft", "keyRight", "keyUp", "keyDown", "keyBackspace", "keyEnter", "keyShift",
                            "keySpace", "keyUni", "keyUniWide"}) {
        add(std::string("TourMenu\\ControllerKeys GFX\\") + key + ".png");
    }
    return names;
}

std::vector<std::string> DemoStandInTextureNames() {
    std::vector<std::string> names;
    for (const auto& [standIn, original] : StandIns) {
        names.emplace_back(standIn);
    }
    return names;
}

int32_t DemoTextureSide(const std::string& name) {
    if (DrawDemoFace(name)) {
        return DemoFaceSide;
    }
    if (IsBoostTexture(name)) {
        return BoostTextureSide;
    }
    if (DrawEffectTexture(name)) {
        return EffectTextureSide;
    }
    if (DrawSetupTexture(name)) {
        return SetupPictureSide;
    }
    return (NameHash(PatternName(name)) & 1u) != 0 ? 32 : 16;
}

std::vector<uint8_t> DemoTexturePicture(const std::string& name) {
    for (const SkyPicture& sky : SkyPictures()) {
        if (*sky.Name == name) {
            return WritePngPicture(sky.Draw());
        }
    }
    if (std::optional<PictureData> boost = DrawBoostTexture(name)) {
        return WritePngPicture(*boost);
    }
    if (std::optional<PictureData> effect = DrawEffectTexture(name)) {
        return WritePngPicture(*effect);
    }
    if (std::optional<PictureData> face = DrawDemoFace(name)) {
        return WritePngPicture(*face);
    }
    if (std::optional<PictureData> hud = DrawHudTexture(name)) {
        return WritePngPicture(*hud);
    }
    if (std::optional<PictureData> menu = DrawMenuTexture(name)) {
        return WritePngPicture(*menu);
    }
    if (std::optional<PictureData> setup = DrawSetupTexture(name)) {
        return WritePngPicture(*setup);
    }
    const uint32_t hash = NameHash(PatternName(name));
    const int32_t side = DemoTextureSide(name);
    const bool jpeg = name.size() >= 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
    const int32_t channels = jpeg ? 3 : 4;
    const uint8_t red = static_cast<uint8_t>(64 + (hash >> 8) % 192);
    const uint8_t green = static_cast<uint8_t>(64 + (hash >> 16) % 192);
    const uint8_t blue = static_cast<uint8_t>(64 + (hash >> 24) % 192);
    const uint32_t pattern = (hash >> 1) % 3;
    PictureData picture{side, side, channels, std::vector<uint8_t>(static_cast<size_t>(side * side * channels))};
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            // A disc, a diagonal gradient or a frame: shapes whose alpha edges show how a texture is blended.
            int32_t alpha = 255;
            const int32_t dx = 2 * x + 1 - side;
            const int32_t dy = 2 * y + 1 - side;
            if (pattern == 0) {
                alpha = dx * dx + dy * dy <= side * side ? 255 : 0;
            } else if (pattern == 1) {
                alpha = (x + y) * 255 / (2 * side - 2);
            } else {
                const bool edge = x < side / 4 || y < side / 4 || x >= side - side / 4 || y >= side - side / 4;
                alpha = edge ? 255 : 96;
            }
            const int32_t shade = 128 + 127 * y / (side - 1);
            uint8_t* pixel = &picture.Pixels[static_cast<size_t>((y * side + x) * channels)];
            pixel[0] = static_cast<uint8_t>(red * shade / 255);
            pixel[1] = static_cast<uint8_t>(green * shade / 255);
            pixel[2] = static_cast<uint8_t>(blue * shade / 255);
            if (channels == 4) {
                pixel[3] = static_cast<uint8_t>(alpha);
            }
        }
    }
    return jpeg ? WriteJpegPicture(picture) : WritePngPicture(picture);
}

bool AddDemoTextures(ArchiveWriter& archive) {
    const std::vector<std::string> names = LibraryTextureNames();
    std::vector<TexLibRecord> records;
    for (const std::string& name : names) {
        records.push_back({name, true, false});
        std::vector<uint8_t> picture = DemoTexturePicture(name);
        if (picture.empty() || !archive.AddFile("Textures\\" + name, std::move(picture))) {
            return false;
        }
    }
    std::vector<uint8_t> library = WriteTexLib(records);
    return !library.empty() && archive.AddFile(TexLibPath, std::move(library));
}

bool AddDemoFont(ArchiveWriter& archive) {
    const std::array<char16_t, DemoFontGlyphCount>& characters = DemoFontCharacters();
    for (int32_t index = 0; index < FontGlyphCount; ++index) {
        // A character listed twice shows the later glyph, so the earlier one keeps a box and every glyph
        // file stays distinct.
        const char16_t ch = characters[static_cast<size_t>(index)];
        const bool shown = std::find(characters.begin() + index + 1, characters.end(), ch) == characters.end();
        PictureData picture;
        if (!shown || !DrawDemoGlyph(ch, picture)) {
            picture = BoxGlyph(index);
        }
        std::vector<uint8_t> bytes = WritePngPicture(picture);
        if (bytes.empty() || !archive.AddFile(GlyphFileName(index), std::move(bytes))) {
            return false;
        }
    }
    return true;
}

} // namespace wx::datagen
