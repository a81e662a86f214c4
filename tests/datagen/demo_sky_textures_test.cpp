#include "datagen/demo_textures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wx::datagen {
namespace {

struct Rgba {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;

    int Alpha(int32_t x, int32_t y) const {
        return Pixels[(static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 4 + 3];
    }
};

// Decodes the PNG as libpng sees it, whatever colour type it holds.
std::optional<Rgba> Decode(const std::vector<uint8_t>& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    Rgba picture;
    picture.Width = static_cast<int32_t>(image.width);
    picture.Height = static_cast<int32_t>(image.height);
    picture.Pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.Pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

Rgba Picture(const std::string& name) {
    std::optional<Rgba> picture = Decode(DemoTexturePicture(name));
    EXPECT_TRUE(picture.has_value()) << name;
    return picture.value_or(Rgba{});
}

// The share of pixels whose alpha lies in low .. high.
double Share(const Rgba& picture, int low, int high) {
    size_t count = 0;
    for (int32_t y = 0; y < picture.Height; ++y) {
        for (int32_t x = 0; x < picture.Width; ++x) {
            const int alpha = picture.Alpha(x, y);
            count += alpha >= low && alpha <= high ? 1 : 0;
        }
    }
    return static_cast<double>(count) / static_cast<double>(picture.Width * picture.Height);
}

// The largest alpha step between neighbouring pixels, inside the picture and across its wrapped edges.
std::pair<int, int> LargestSteps(const Rgba& picture) {
    int inside = 0;
    int across = 0;
    for (int32_t y = 0; y < picture.Height; ++y) {
        for (int32_t x = 0; x < picture.Width; ++x) {
            const int32_t right = (x + 1) % picture.Width;
            const int32_t below = (y + 1) % picture.Height;
            const int stepRight = std::abs(picture.Alpha(x, y) - picture.Alpha(right, y));
            const int stepDown = std::abs(picture.Alpha(x, y) - picture.Alpha(x, below));
            (right == 0 ? across : inside) = std::max(right == 0 ? across : inside, stepRight);
            (below == 0 ? across : inside) = std::max(below == 0 ? across : inside, stepDown);
        }
    }
    return {inside, across};
}

TEST(DemoSkyTextures, EachIsASquarePowerOfTwoPictureWithAlphaAndTheSameEveryTime) {
    const std::vector<std::string> names = DemoSkyTextureNames();
    EXPECT_EQ(names.size(), 7u);
    for (const std::string& name : names) {
        const std::vector<uint8_t> bytes = DemoTexturePicture(name);
        EXPECT_EQ(bytes, DemoTexturePicture(name)) << name;
        // The header's colour type: 6, with alpha.
        ASSERT_GE(bytes.size(), 26u) << name;
        EXPECT_EQ(bytes[25], 6) << name;
        const Rgba picture = Picture(name);
        EXPECT_EQ(picture.Width, picture.Height) << name;
        EXPECT_TRUE(picture.Width >= 16 && picture.Width <= 256 && (picture.Width & (picture.Width - 1)) == 0)
            << name << " " << picture.Width;
    }
}

// The sheets scroll and repeat across the sky or the fog: no hard edge inside and no seam where they wrap.
// Clouds leave clear sky between soft rims; haze and fog are never clear and never opaque.
TEST(DemoSkyTextures, SheetsAreSoftAndTileWithoutASeam) {
    struct Case {
        std::string Name;
        double ClearAtLeast;   // alpha 0
        double PartialAtLeast; // alpha 1 .. 254
        double DenseAtLeast;   // alpha 230 .. 255
        int Lowest;
        int Highest;
    };
    const DemoSkyTextureSet& sky = DemoSkyTextures();
    const std::vector<Case> cases = {
        {sky.Clouds, 0.15, 0.3, 0.05, 0, 255},
        {sky.Haze, 0.0, 1.0, 0.0, 40, 180},
        {sky.Fog, 0.0, 1.0, 0.0, 20, 220},
    };
    for (const Case& c : cases) {
        const Rgba picture = Picture(c.Name);
        ASSERT_GT(picture.Width, 0) << c.Name;
        EXPECT_GE(Share(picture, 0, 0), c.ClearAtLeast) << c.Name;
        EXPECT_GE(Share(picture, 1, 254), c.PartialAtLeast) << c.Name;
        EXPECT_GE(Share(picture, 230, 255), c.DenseAtLeast) << c.Name;
        EXPECT_EQ(Share(picture, c.Lowest, c.Highest), 1.0) << c.Name;
        const auto [inside, across] = LargestSteps(picture);
        EXPECT_LE(inside, 48) << c.Name;
        EXPECT_LE(across, 48) << c.Name;
    }
}

// Every quad of a star tile shows the star texture: a single point in the middle, clear elsewhere.
TEST(DemoSkyTextures, TheStarIsOneBrightPointOnTransparent) {
    const Rgba star = Picture(DemoSkyTextures().Star);
    ASSERT_EQ(star.Width, 32);
    const int32_t middle = star.Width / 2;
    for (const auto& [x, y] : {std::pair{middle - 1, middle - 1}, std::pair{middle, middle - 1},
                               std::pair{middle - 1, middle}, std::pair{middle, middle}}) {
        EXPECT_GE(star.Alpha(x, y), 250) << x << "," << y;
    }
    EXPECT_GE(Share(star, 0, 0), 0.85);
    for (int32_t y = 0; y < star.Height; ++y) {
        for (int32_t x = 0; x < star.Width; ++x) {
            const int32_t dx = 2 * x + 1 - star.Width;
            const int32_t dy = 2 * y + 1 - star.Height;
            if (dx * dx + dy * dy > 24 * 24) {
                EXPECT_EQ(star.Alpha(x, y), 0) << x << "," << y;
            }
        }
    }
}

// The sky draws a disc as a round fan whose rim reaches 0.52 picture widths from the middle, past the
// picture's edge: the alpha depends on the distance from the middle only, falls outwards, and is gone
// before the edge. The sun and the moon are solid in the middle; the glow over them is not.
TEST(DemoSkyTextures, DiscsAreRoundAndClearBeforeTheEdge) {
    struct Case {
        std::string Name;
        double SolidTo; // alpha at least 250 up to this distance, in picture widths
        int Middle;     // the least alpha in the middle
    };
    const DemoSkyTextureSet& sky = DemoSkyTextures();
    for (const Case& c : {Case{sky.Sun, 0.27, 250}, Case{sky.Moon, 0.37, 250}, Case{sky.Glow, 0.0, 200}}) {
        const Rgba disc = Picture(c.Name);
        ASSERT_GT(disc.Width, 0) << c.Name;
        // By the squared distance of the pixel centre from the middle, in half pixels: the least and the
        // greatest alpha.
        std::map<int32_t, std::pair<int, int>> rings;
        for (int32_t y = 0; y < disc.Height; ++y) {
            for (int32_t x = 0; x < disc.Width; ++x) {
                const int32_t dx = 2 * x + 1 - disc.Width;
                const int32_t dy = 2 * y + 1 - disc.Height;
                const int alpha = disc.Alpha(x, y);
                auto [ring, added] = rings.try_emplace(dx * dx + dy * dy, alpha, alpha);
                ring->second = {std::min(ring->second.first, alpha), std::max(ring->second.second, alpha)};
            }
        }
        int previous = 255;
        const double side = 2.0 * disc.Width;
        for (const auto& [squared, range] : rings) {
            EXPECT_EQ(range.first, range.second) << c.Name << " not round at " << squared;
            EXPECT_LE(range.second, previous) << c.Name << " rises at " << squared;
            previous = range.first;
            const double distance = std::sqrt(static_cast<double>(squared)) / side;
            if (distance >= 0.48) {
                EXPECT_EQ(range.second, 0) << c.Name << " at " << distance;
            }
            if (distance <= c.SolidTo) {
                EXPECT_GE(range.first, 250) << c.Name << " at " << distance;
            }
        }
        EXPECT_GE(rings.begin()->second.first, c.Middle) << c.Name;
    }
}

} // namespace
} // namespace wx::datagen
