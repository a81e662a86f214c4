#include "datagen/demo_textures.h"

#include "datagen/demo_font_patterns.h"
#include "datagen/font_writer.h"
#include "datagen/picture_writers.h"
#include "datagen/texlib_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace wx::datagen {

namespace {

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

} // namespace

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

std::vector<uint8_t> DemoTexturePicture(const std::string& name) {
    const uint32_t hash = NameHash(name);
    const int32_t side = (hash & 1u) != 0 ? 32 : 16;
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
    const std::vector<std::string> names = DemoTextureNames();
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
