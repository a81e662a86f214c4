// The pictures of the set-up screens as the demo data set holds them.

#include "datagen/demo_faces.h"
#include "datagen/demo_setup_textures.h"
#include "datagen/demo_textures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wx::datagen {
namespace {

std::string Numbered(const std::string& prefix, int32_t n, const std::string& suffix) {
    return prefix + std::to_string(n) + suffix;
}

// Colours run from 0 to 8; number 9 is used below as the first name that must not be drawn.
std::string Swatch(int32_t colour) {
    return Numbered("TourMenu\\WobColor_", colour, ".png");
}

std::string SkillIcon(int32_t picture) {
    return Numbered("TourMenu\\AI_Skill_", picture, ".png");
}

// The mean colour of the pixels that are mostly opaque.
std::array<double, 3> MeanColour(const PictureData& picture, int32_t left = 0, int32_t top = 0, int32_t right = -1,
                                 int32_t bottom = -1) {
    // The rectangle leaves out its right and bottom edge, and a negative value there means the
    // picture's full width or height, so a call without limits covers everything.
    right = right < 0 ? picture.Width : right;
    bottom = bottom < 0 ? picture.Height : bottom;
    std::array<double, 3> sum{};
    double count = 0.0;
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x) {
            const uint8_t* pixel = &picture.Pixels[static_cast<size_t>((y * picture.Width + x) * picture.Channels)];
            // Transparent corners and soft edges would pull the mean away from the real colour.
            // Pictures without an alpha channel count in full.
            if (picture.Channels == 4 && pixel[3] < 200) {
                continue;
            }
            for (size_t c = 0; c < 3; ++c) {
                sum[c] += pixel[c];
            }
            count += 1.0;
        }
    }
    for (double& c : sum) {
        // If no pixel counted, the sums are divided by 1 and the result is black instead of not a
        // number.
        c /= count > 0.0 ? count : 1.0;
    }
    return sum;
}

// How far apart two colours' hues lie, whatever their brightness (a skin is shaded, a swatch is not).
double Distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    // Each channel is taken as its share of the sum, so (200, 100, 0) and (100, 50, 0) have red
    // shares of about 0.664 and 0.662 and lie almost together. The added 1 avoids a division by
    // zero for black. The result stays squared, which is enough for comparing distances.
    const double sumA = a[0] + a[1] + a[2] + 1.0;
    const double sumB = b[0] + b[1] + b[2] + 1.0;
    double d = 0.0;
    for (size_t c = 0; c < 3; ++c) {
        d += (a[c] / sumA - b[c] / sumB) * (a[c] / sumA - b[c] / sumB);
    }
    return d;
}

// The pixels of a picture that are gold: the lit marks.
int32_t GoldPixels(const PictureData& picture) {
    int32_t count = 0;
    // Steps in fours, so the picture must have four channels.
    for (size_t at = 0; at + 3 < picture.Pixels.size(); at += 4) {
        const uint8_t* p = &picture.Pixels[at];
        // Strong red and green with little blue: (230, 180, 60) at full alpha counts, while white
        // fails the blue limit.
        count += p[0] > 200 && p[1] > 160 && p[2] < 120 && p[3] > 128 ? 1 : 0;
    }
    return count;
}

TEST(DemoSetupTextures, EverySetupPictureIsDrawnSquareWithTheSideTheMenuScalesItBy) {
    std::vector<std::string> names;
    for (int32_t colour = 0; colour < 9; ++colour) {
        names.push_back(Swatch(colour));
    }
    for (int32_t picture = 0; picture < 5; ++picture) {
        names.push_back(SkillIcon(picture));
    }
    names.push_back("TourMenu\\AI_Human.png");
    for (int32_t mode = 0; mode < 4; ++mode) {
        names.push_back(Numbered("TourMenu\\game_setup-levelpreview_GameModeIcon", mode, ".png"));
    }
    // Keeps the pixels of the pictures already seen, so each new one is compared with all before
    // it and no two of the 19 can be alike.
    std::vector<std::vector<uint8_t>> pixels;
    for (const std::string& name : names) {
        const std::optional<PictureData> picture = DrawSetupTexture(name);
        ASSERT_TRUE(picture.has_value()) << name;
        EXPECT_EQ(picture->Width, SetupPictureSide) << name;
        EXPECT_EQ(picture->Height, SetupPictureSide) << name;
        EXPECT_EQ(picture->Channels, 4) << name;
        EXPECT_EQ(DemoTextureSide(name), SetupPictureSide) << name;
        EXPECT_FALSE(DemoTexturePicture(name).empty()) << name;
        // Transparent corners: the icons stand on the page.
        EXPECT_EQ(picture->Pixels[3], 0) << name;
        for (const std::vector<uint8_t>& other : pixels) {
            EXPECT_NE(other, picture->Pixels) << name << " looks like another picture";
        }
        pixels.push_back(picture->Pixels);
    }
    // The first number after each valid range must give no picture, neither a default nor a
    // repeat.
    EXPECT_FALSE(DrawSetupTexture("TourMenu\\WobColor_9.png").has_value());
    EXPECT_FALSE(DrawSetupTexture("TourMenu\\AI_Skill_5.png").has_value());
}

TEST(DemoSetupTextures, APlayersSwatchHasTheColourOfThePlayersCharacter) {
    // The swatches are collected first, because each skin is then compared with all nine and not
    // just with its own.
    std::vector<std::array<double, 3>> swatches;
    for (int32_t colour = 0; colour < 9; ++colour) {
        const std::optional<PictureData> swatch = DrawSetupTexture(Swatch(colour));
        ASSERT_TRUE(swatch.has_value());
        // Below the gloss.
        swatches.push_back(MeanColour(*swatch, 6, 14, 26, 26));
    }
    for (int32_t colour = 0; colour < 9; ++colour) {
        const std::optional<PictureData> skin = DrawDemoFace(Numbered("Wobbixs\\TourWobbixs\\wz_", colour, "_0.png"));
        ASSERT_TRUE(skin.has_value());
        const std::array<double, 3> body = MeanColour(*skin);
        int32_t nearest = 0;
        // The strict comparison keeps the lower number on a tie, so two swatches of equal hue
        // would make the higher colour fail.
        for (int32_t other = 1; other < 9; ++other) {
            if (Distance(body, swatches[static_cast<size_t>(other)]) <
                Distance(body, swatches[static_cast<size_t>(nearest)])) {
                nearest = other;
            }
        }
        EXPECT_EQ(nearest, colour) << "the skin of colour " << colour << " looks like swatch " << nearest;
    }
}

TEST(DemoSetupTextures, AStrongerComputerPlayersIconShowsMoreMarks) {
    // The pictures count down from the strongest skill: the game shows picture 4 - skill.
    int32_t before = 1 << 30;
    for (int32_t picture = 0; picture < 5; ++picture) {
        const std::optional<PictureData> icon = DrawSetupTexture(SkillIcon(picture));
        ASSERT_TRUE(icon.has_value());
        const int32_t gold = GoldPixels(*icon);
        // Strictly fewer gold pixels than the picture before, so two icons with equally many marks
        // fail. The large starting value lets picture 0, the strongest skill, pass without a
        // predecessor.
        EXPECT_LT(gold, before) << SkillIcon(picture);
        before = gold;
    }
}

} // namespace
} // namespace wx::datagen
