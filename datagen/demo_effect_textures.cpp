#include "datagen/demo_effect_textures.h"

#include "datagen/particle_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wx::datagen {

namespace {

constexpr int32_t Side = EffectTextureSide;

// The pixel centre's offset from the picture's middle, in -1 .. 1.
float Offset(int32_t pixel) {
    return (2.0f * static_cast<float>(pixel) + 1.0f) / static_cast<float>(Side) - 1.0f;
}

// 1 at 0, falling smoothly to 0 at width and beyond.
float Bell(float distance, float width) {
    const float t = std::clamp(1.0f - std::fabs(distance) / width, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

uint8_t Byte(float value) {
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Each gives colour (red, green, blue in 0 .. 1) and alpha at a point of the picture.
struct Shade {
    float Red;
    float Green;
    float Blue;
    float Alpha;
};

// A thin streak, clear at the top and strongest at its lower end, where the drop is.
Shade RainStreak(float x, float y) {
    const float along = 0.5f * (y + 1.0f);
    return {0.85f, 0.92f, 1.0f, Bell(x, 0.35f) * along * along * Bell(y, 1.0f + 1e-3f)};
}

// A round drop with a bright spot up left.
Shade WaterDrop(float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    const float spot = Bell(std::sqrt((x + 0.3f) * (x + 0.3f) + (y + 0.3f) * (y + 0.3f)), 0.35f);
    const float body = Bell(r, 0.95f);
    return {0.6f + 0.4f * spot, 0.75f + 0.25f * spot, 1.0f, 0.35f * body + 0.65f * body * body + 0.3f * spot * body};
}

// A glowing point, white in the middle and orange toward its rim.
Shade Spark(float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    const float core = Bell(r, 0.35f);
    return {1.0f, 0.7f + 0.3f * core, 0.3f + 0.7f * core, Bell(r, 0.95f) * (0.4f + 0.6f * core)};
}

// Four thin rays round a bright middle.
Shade Sparkle(float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    const float rays = std::max(Bell(x, 0.12f) * Bell(y, 0.98f), Bell(y, 0.12f) * Bell(x, 0.98f));
    return {1.0f, 1.0f, 0.85f + 0.15f * Bell(r, 0.3f), std::max(rays, Bell(r, 0.35f))};
}

struct EffectPicture {
    const char* Name;
    Shade (*Draw)(float, float);
};

constexpr std::array<EffectPicture, 4> Pictures = {{
    {RainDropTexture, RainStreak},
    {WaterDropTexture, WaterDrop},
    {SparkTexture, Spark},
    {SparkleTexture, Sparkle},
}};

} // namespace

std::vector<std::string> DemoEffectTextureNames() {
    std::vector<std::string> names;
    for (const EffectPicture& picture : Pictures) {
        names.emplace_back(picture.Name);
    }
    return names;
}

std::optional<PictureData> DrawEffectTexture(const std::string& name) {
    for (const EffectPicture& effect : Pictures) {
        if (name != effect.Name) {
            continue;
        }
        PictureData picture{Side, Side, 4, std::vector<uint8_t>(static_cast<size_t>(Side * Side * 4), 0)};
        for (int32_t y = 0; y < Side; ++y) {
            for (int32_t x = 0; x < Side; ++x) {
                const Shade shade = effect.Draw(Offset(x), Offset(y));
                uint8_t* pixel = &picture.Pixels[static_cast<size_t>((y * Side + x) * 4)];
                pixel[0] = Byte(shade.Red);
                pixel[1] = Byte(shade.Green);
                pixel[2] = Byte(shade.Blue);
                pixel[3] = Byte(shade.Alpha);
            }
        }
        return picture;
    }
    return std::nullopt;
}

} // namespace wx::datagen
