// Shapes are painted with 4 x 4 subsamples per pixel, each shape's colour laid over what is there by the
// share of subsamples inside it, which smooths the edges at this small size.

#include "datagen/demo_setup_textures.h"

#include "datagen/picture_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace wx::datagen {

namespace {

constexpr auto Side = static_cast<float>(SetupPictureSide);

// The player colours 0 .. 8 as the skins of the characters wear them: a swatch shows the colour that the
// player's character has.
constexpr std::array<uint32_t, 9> PlayerColours = {
    0xFFE64033u, 0xFF4073F2u, 0xFF4DCC4Du, 0xFFF2D940u, 0xFFA659D9u, 0xFFF28C26u, 0xFF40D9D9u, 0xFFF28CBFu, 0xFF998066u,
};

constexpr uint32_t Rim = 0xFFF0F4FFu;
constexpr uint32_t Badge = 0xF0182240u;
constexpr uint32_t BadgeRim = 0xFF8CA8E0u;
constexpr uint32_t Lit = 0xFFFFD040u;
constexpr uint32_t Unlit = 0xFF404860u;

using Inside = PaintInside;
using Canvas = PictureCanvas;

// A colour a share lighter (toward white).
uint32_t Lighter(uint32_t colour, float share) {
    uint32_t out = colour & 0xFF000000u;
    for (uint32_t shift = 0; shift <= 16; shift += 8) {
        const auto c = static_cast<float>((colour >> shift) & 0xFFu);
        out |= static_cast<uint32_t>(std::lround(c + (255.0f - c) * share)) << shift;
    }
    return out;
}

// The swatch of a player colour: a rounded square of the colour in a pale rim, with a gloss at its top.
PictureData Swatch(int32_t colour) {
    Canvas canvas(SetupPictureSide, SetupPictureSide);
    const uint32_t fill = PlayerColours[static_cast<size_t>(colour)];
    canvas.Paint(InsideBox(2.0f, 2.0f, 30.0f, 30.0f, 7.0f), Rim);
    canvas.Paint(InsideBox(4.0f, 4.0f, 28.0f, 28.0f, 5.5f), fill);
    canvas.Paint(InsideBox(7.0f, 6.0f, 25.0f, 12.0f, 3.0f), (Lighter(fill, 0.5f) & 0x00FFFFFFu) | 0x90000000u);
    return canvas.Picture;
}

// The dark round badge the icons stand on.
void PaintBadge(Canvas& canvas) {
    canvas.Paint(InsideDisc(16.0f, 16.0f, 15.0f), BadgeRim);
    canvas.Paint(InsideDisc(16.0f, 16.0f, 13.5f), Badge);
}

// A computer player: a robot's head, and under it five marks of which as many are lit as its skill counts
// (the weakest skill one, the strongest five). The game numbers these pictures from the strongest down.
PictureData Skill(int32_t picture) {
    Canvas canvas(SetupPictureSide, SetupPictureSide);
    PaintBadge(canvas);
    canvas.Paint(InsideBox(15.0f, 3.5f, 17.0f, 8.0f), BadgeRim);
    canvas.Paint(InsideDisc(16.0f, 4.0f, 1.8f), Lit);
    canvas.Paint(InsideBox(8.0f, 8.0f, 24.0f, 20.0f, 3.0f), 0xFFB8C4DCu);
    canvas.Paint(InsideDisc(12.5f, 13.5f, 2.2f), 0xFF203050u);
    canvas.Paint(InsideDisc(19.5f, 13.5f, 2.2f), 0xFF203050u);
    canvas.Paint(InsideBox(12.0f, 17.0f, 20.0f, 18.2f), 0xFF203050u);
    const int32_t marks = 5 - picture;
    for (int32_t k = 0; k < 5; ++k) {
        const float x = 8.0f + 4.0f * static_cast<float>(k);
        canvas.Paint(InsideDisc(x, 24.5f, 1.6f), k < marks ? Lit : Unlit);
    }
    return canvas.Picture;
}

// A human player: a head and shoulders.
PictureData Human() {
    Canvas canvas(SetupPictureSide, SetupPictureSide);
    PaintBadge(canvas);
    const Inside badge = InsideDisc(16.0f, 16.0f, 13.5f);
    const Inside shoulders = InsideDisc(16.0f, 31.0f, 11.0f);
    canvas.Paint([&](float x, float y) { return badge(x, y) && shoulders(x, y); }, 0xFFF4E8D8u);
    canvas.Paint(InsideDisc(16.0f, 12.5f, 5.5f), 0xFFF4E8D8u);
    return canvas.Picture;
}

// The game modes: touch last (two Wobbixes touching, a spark between them), diamonds (a cut stone), race (a
// chequered flag) and capture the flag (a pennant on its pole).
PictureData ModeIcon(int32_t mode) {
    Canvas canvas(SetupPictureSide, SetupPictureSide);
    PaintBadge(canvas);
    switch (mode) {
    case 0:
        canvas.Paint(InsideDisc(10.5f, 18.0f, 5.5f), PlayerColours[0]);
        canvas.Paint(InsideDisc(21.5f, 18.0f, 5.5f), PlayerColours[1]);
        canvas.Paint(InsideConvexPolygon({{16.0f, 6.0f}, {18.0f, 11.0f}, {16.0f, 15.0f}, {14.0f, 11.0f}}), Lit);
        break;
    case 1:
        canvas.Paint(InsideConvexPolygon({{9.0f, 12.0f}, {13.0f, 8.0f}, {19.0f, 8.0f}, {23.0f, 12.0f}, {16.0f, 24.0f}}),
                     0xFF60E0FFu);
        canvas.Paint(InsideConvexPolygon({{11.0f, 12.0f}, {21.0f, 12.0f}, {16.0f, 21.0f}}), 0xFFB8F4FFu);
        break;
    case 2:
        canvas.Paint(InsideBox(9.0f, 7.0f, 10.5f, 26.0f), Rim);
        for (int32_t row = 0; row < 3; ++row) {
            for (int32_t column = 0; column < 4; ++column) {
                const float left = 10.5f + 3.5f * static_cast<float>(column);
                const float top = 8.0f + 3.5f * static_cast<float>(row);
                canvas.Paint(InsideBox(left, top, left + 3.5f, top + 3.5f),
                             (row + column) % 2 == 0 ? 0xFFFFFFFFu : 0xFF101018u);
            }
        }
        break;
    default:
        canvas.Paint(InsideBox(10.0f, 7.0f, 11.5f, 26.0f), Rim);
        canvas.Paint(InsideConvexPolygon({{11.5f, 7.5f}, {24.0f, 11.5f}, {11.5f, 16.0f}}), PlayerColours[0]);
        break;
    }
    return canvas.Picture;
}

// The number in a name made of the prefix, one digit and the suffix; -1 for any other name.
int32_t Digit(const std::string& name, const std::string& prefix, const std::string& suffix, int32_t count) {
    if (name.size() != prefix.size() + 1 + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
        return -1;
    }
    const int32_t digit = name[prefix.size()] - '0';
    return digit >= 0 && digit < count ? digit : -1;
}

} // namespace

std::optional<PictureData> DrawSetupTexture(const std::string& name) {
    if (const int32_t colour = Digit(name, "TourMenu\\WobColor_", ".png", 9); colour >= 0) {
        return Swatch(colour);
    }
    if (const int32_t skill = Digit(name, "TourMenu\\AI_Skill_", ".png", 5); skill >= 0) {
        return Skill(skill);
    }
    if (name == "TourMenu\\AI_Human.png") {
        return Human();
    }
    if (const int32_t mode = Digit(name, "TourMenu\\game_setup-levelpreview_GameModeIcon", ".png", 4); mode >= 0) {
        return ModeIcon(mode);
    }
    return std::nullopt;
}

} // namespace wx::datagen
