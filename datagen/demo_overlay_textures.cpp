#include "datagen/demo_overlay_textures.h"

#include "datagen/picture_writers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace wx::datagen {

namespace {

constexpr int32_t Width = SplashPictureWidth;
constexpr int32_t Height = SplashPictureHeight;

// The players' colours of the ring, red, green, blue.
constexpr std::array<std::array<float, 3>, 9> DotColours{{
    {0.90f, 0.20f, 0.20f},
    {0.20f, 0.40f, 0.95f},
    {0.20f, 0.80f, 0.30f},
    {0.95f, 0.90f, 0.20f},
    {0.95f, 0.55f, 0.15f},
    {0.65f, 0.25f, 0.85f},
    {0.20f, 0.85f, 0.90f},
    {0.95f, 0.45f, 0.75f},
    {0.60f, 0.60f, 0.60f},
}};

uint8_t Byte(float value) {
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// How far inside the plate with rounded corners the pixel centre lies, in pixels (negative outside).
float PlateDepth(float x, float y) {
    constexpr float Radius = 24.0f;
    const float cx = std::clamp(x, Radius, static_cast<float>(Width) - Radius);
    const float cy = std::clamp(y, Radius, static_cast<float>(Height) - Radius);
    const float dx = x - cx;
    const float dy = y - cy;
    return Radius - std::sqrt(dx * dx + dy * dy);
}

// The picture: a plate (grey or deep blue) with a lighter rim and the ring of dots in its middle. grey
// draws the dots in shades of grey as well.
PictureData DrawSplash(bool grey) {
    PictureData picture;
    picture.Width = Width;
    picture.Height = Height;
    picture.Channels = grey ? 4 : 3;
    picture.Pixels.reserve(static_cast<size_t>(Width * Height * picture.Channels));
    for (int32_t py = 0; py < Height; ++py) {
        for (int32_t px = 0; px < Width; ++px) {
            const float x = static_cast<float>(px) + 0.5f;
            const float y = static_cast<float>(py) + 0.5f;
            const float depth = PlateDepth(x, y);
            std::array<float, 3> colour =
                grey ? std::array<float, 3>{0.35f, 0.35f, 0.37f} : std::array<float, 3>{0.05f, 0.10f, 0.30f};
            if (depth < 4.0f) {
                for (float& c : colour) {
                    c += 0.25f;
                }
            }
            for (size_t dot = 0; dot < DotColours.size(); ++dot) {
                const float angle = 6.2831853f * static_cast<float>(dot) / static_cast<float>(DotColours.size());
                const float dx = x - (static_cast<float>(Width) / 2.0f + 40.0f * std::cos(angle));
                const float dy = y - (static_cast<float>(Height) / 2.0f + 40.0f * std::sin(angle));
                if (dx * dx + dy * dy <= 100.0f) {
                    const std::array<float, 3>& shade = DotColours[dot];
                    const float lightness = (shade[0] + shade[1] + shade[2]) / 3.0f;
                    colour = grey ? std::array<float, 3>{lightness, lightness, lightness} : shade;
                }
            }
            // Clear outside the plate, with a soft edge of one pixel.
            const float alpha = std::clamp(depth + 0.5f, 0.0f, 1.0f);
            for (const float c : colour) {
                picture.Pixels.push_back(Byte(grey ? c : c * alpha));
            }
            if (grey) {
                picture.Pixels.push_back(Byte(alpha));
            }
        }
    }
    return picture;
}

} // namespace

std::vector<std::string> DemoOverlayTextureNames() {
    return {FirstLogoPicture, QuitSplashPicture};
}

bool AddDemoOverlayTextures(ArchiveWriter& archive) {
    std::vector<uint8_t> logo = WriteJpegPicture(DrawSplash(false));
    std::vector<uint8_t> quit = WritePngPicture(DrawSplash(true));
    return !logo.empty() && !quit.empty() &&
           archive.AddFile(std::string("Textures\\") + FirstLogoPicture, std::move(logo)) &&
           archive.AddFile(std::string("Textures\\") + QuitSplashPicture, std::move(quit));
}

} // namespace wx::datagen
