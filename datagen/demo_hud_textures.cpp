#include "datagen/demo_hud_textures.h"

#include "datagen/picture_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string_view>

namespace wx::datagen {

namespace {

using Inside = PaintInside;
using Canvas = PictureCanvas;

// The players' colours by colour index, as the demo levels' slot tables give them.
constexpr std::array<uint32_t, 9> TeamColours = {
    0xFFE04040u, 0xFF4080E0u, 0xFF50C050u, 0xFFE0C030u, 0xFFB050D0u, 0xFFF08030u, 0xFF40C8C8u, 0xFFF070B0u, 0xFFD0D0D0u,
};

// A five-pointed star about the centre, its first point up.
Inside Star(float cx, float cy, float outer, float inner) {
    return [=](float x, float y) {
        const float dx = x - cx;
        const float dy = y - cy;
        const float radius = std::sqrt(dx * dx + dy * dy);
        constexpr float Sector = 2.0f * std::numbers::pi_v<float> / 10.0f;
        float angle = std::atan2(dx, -dy);
        if (angle < 0.0f) {
            angle += 2.0f * std::numbers::pi_v<float>;
        }
        const float at = angle / Sector;
        const auto sector = static_cast<int32_t>(std::floor(at));
        const float t = at - static_cast<float>(sector);
        const float from = sector % 2 == 0 ? outer : inner;
        const float to = sector % 2 == 0 ? inner : outer;
        return radius <= from + (to - from) * t;
    };
}

// A panel laid into the canvas: a rounded box filled in one colour, a little lighter toward the top, with a
// border of another.
void PaintPanel(Canvas& canvas, float left, float top, float right, float bottom, float radius, float border,
                uint32_t fill, uint32_t edge) {
    canvas.Paint(InsideBox(left, top, right, bottom, radius), edge);
    const float height = bottom - top;
    canvas.Paint(
        InsideBox(left + border, top + border, right - border, bottom - border, std::max(radius - border, 0.0f)),
        [fill, top, height](float, float y) {
            const float lift = 1.0f + 0.25f * (1.0f - (y - top) / height);
            uint32_t out = fill & 0xFF000000u;
            for (uint32_t shift = 0; shift <= 16; shift += 8) {
                const float c = static_cast<float>((fill >> shift) & 0xFFu) * lift;
                out |= static_cast<uint32_t>(std::clamp(c, 0.0f, 255.0f)) << shift;
            }
            return out;
        });
}

PictureData Panel(int32_t width, int32_t height, float radius, float border, uint32_t fill, uint32_t edge) {
    Canvas canvas(width, height);
    PaintPanel(canvas, 0.5f, 0.5f, static_cast<float>(width) - 0.5f, static_cast<float>(height) - 0.5f, radius, border,
               fill, edge);
    return canvas.Picture;
}

// A rule one pixel of full colour and one of half, along its length.
PictureData Rule(int32_t width, int32_t height, uint32_t colour) {
    Canvas canvas(width, height);
    const bool vertical = height > width;
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    canvas.Paint(vertical ? InsideBox(0.0f, 0.0f, 1.0f, h) : InsideBox(0.0f, 0.0f, w, 1.0f), colour);
    canvas.Paint(vertical ? InsideBox(1.0f, 0.0f, 2.0f, h) : InsideBox(0.0f, 1.0f, w, 2.0f),
                 (colour & 0x00FFFFFFu) | 0x78000000u);
    return canvas.Picture;
}

// The strike line's left end, middle and right end: white, three pixels high in the middle of four, its
// ends rounded off.
PictureData StrikePart(int32_t part) {
    const int32_t width = part == 1 ? 4 : 2;
    Canvas canvas(width, 4);
    if (part == 1) {
        canvas.Paint(InsideBox(0.0f, 0.5f, 4.0f, 3.5f), 0xFFFFFFFFu);
    } else {
        const float cx = part == 0 ? 2.0f : 0.0f;
        canvas.Paint(InsideDisc(cx, 2.0f, 1.6f), 0xFFFFFFFFu);
    }
    return canvas.Picture;
}

PictureData TeamIcon(int32_t team) {
    Canvas canvas(32, 32);
    // The disc leaves a margin, so that at the score table's scale it fits its row.
    canvas.Paint(InsideDisc(16.0f, 16.0f, 10.5f), 0xFFFFFFFFu);
    canvas.Paint(InsideDisc(16.0f, 16.0f, 9.0f), TeamColours[static_cast<size_t>(team)]);
    canvas.Paint(InsideDisc(13.0f, 12.5f, 3.0f), 0x70FFFFFFu);
    return canvas.Picture;
}

PictureData BoostIcon(std::string_view which) {
    Canvas canvas(32, 32);
    canvas.Paint(InsideDisc(16.0f, 16.0f, 15.0f), 0xC0202838u);
    if (which == "shield") {
        const Inside point = InsideConvexPolygon({{{5.0f, 14.0f}, {27.0f, 14.0f}, {16.0f, 28.0f}}});
        canvas.Paint(InsideEither(InsideBox(5.0f, 4.0f, 27.0f, 18.0f, 4.0f), point), 0xFF60B0F0u);
        canvas.Paint(InsideConvexPolygon({{{16.0f, 7.0f}, {24.0f, 7.0f}, {24.0f, 15.0f}, {16.0f, 25.0f}}}),
                     0xFF2E6EB0u);
    } else if (which == "magnetizer") {
        const Inside ring = InsideWithout(InsideDisc(16.0f, 15.0f, 10.0f), InsideDisc(16.0f, 15.0f, 5.0f));
        canvas.Paint(InsideWithout(ring, InsideBox(0.0f, 0.0f, 32.0f, 15.0f)), 0xFFE04040u);
        canvas.Paint(InsideBox(6.0f, 7.0f, 11.0f, 15.0f), 0xFFE04040u);
        canvas.Paint(InsideBox(21.0f, 7.0f, 26.0f, 15.0f), 0xFFE04040u);
        canvas.Paint(InsideBox(6.0f, 5.0f, 11.0f, 9.0f), 0xFFE0E0E8u);
        canvas.Paint(InsideBox(21.0f, 5.0f, 26.0f, 9.0f), 0xFFE0E0E8u);
    } else if (which == "flag") {
        canvas.Paint(InsideBox(9.0f, 5.0f, 11.0f, 27.0f), 0xFFE8E8E8u);
        canvas.Paint(InsideConvexPolygon({{{11.0f, 6.0f}, {25.0f, 11.0f}, {11.0f, 17.0f}}}), 0xFFF05050u);
    } else if (which == "star") {
        canvas.Paint(Star(16.0f, 16.5f, 13.0f, 5.5f), 0xFFFFD040u);
    } else {
        // The super jumper: an arrow up over a spring.
        canvas.Paint(InsideConvexPolygon({{{16.0f, 4.0f}, {25.0f, 14.0f}, {7.0f, 14.0f}}}), 0xFF60D060u);
        canvas.Paint(InsideBox(13.0f, 13.0f, 19.0f, 20.0f), 0xFF60D060u);
        canvas.Paint(InsideBox(9.0f, 22.0f, 23.0f, 24.0f), 0xFFE0E0E0u);
        canvas.Paint(InsideBox(9.0f, 26.0f, 23.0f, 28.0f), 0xFFE0E0E0u);
    }
    return canvas.Picture;
}

// The traffic light: a dark housing with three lamps, the one of the picture lit.
PictureData TrafficLight(int32_t lit) {
    Canvas canvas(128, 256);
    canvas.Paint(InsideBox(16.5f, 16.5f, 111.5f, 239.5f, 24.0f), 0xFF6A6A76u);
    canvas.Paint(InsideBox(19.5f, 19.5f, 108.5f, 236.5f, 21.0f), 0xFF2A2A30u);
    constexpr std::array<uint32_t, 3> bright = {0xFFFF3B30u, 0xFFFFD21Eu, 0xFF3CE05Au};
    constexpr std::array<uint32_t, 3> dark = {0xFF4A1816u, 0xFF4A3E12u, 0xFF143E1Cu};
    for (int32_t lamp = 0; lamp < 3; ++lamp) {
        const float cy = 56.0f + 72.0f * static_cast<float>(lamp);
        const bool on = lamp == lit;
        canvas.Paint(InsideDisc(64.0f, cy, 31.0f), 0xFF18181Cu);
        canvas.Paint(InsideDisc(64.0f, cy, 28.0f),
                     on ? bright[static_cast<size_t>(lamp)] : dark[static_cast<size_t>(lamp)]);
        if (on) {
            canvas.Paint(InsideDisc(55.0f, cy - 10.0f, 9.0f), 0x90FFFFFFu);
        }
    }
    return canvas.Picture;
}

// A key cap with an arrow: 0 left, 1 right, 2 up, 3 down.
PictureData KeyCap(int32_t direction) {
    Canvas canvas(32, 32);
    canvas.Paint(InsideBox(0.5f, 0.5f, 31.5f, 31.5f, 6.0f), 0xFF9098A8u);
    canvas.Paint(InsideBox(2.5f, 2.0f, 29.5f, 27.5f, 5.0f), 0xFFEAECF0u);
    std::vector<std::array<float, 2>> arrow;
    switch (direction) {
    case 0:
        arrow = {{{8.0f, 15.0f}, {21.0f, 7.0f}, {21.0f, 23.0f}}};
        break;
    case 1:
        arrow = {{{24.0f, 15.0f}, {11.0f, 7.0f}, {11.0f, 23.0f}}};
        break;
    case 2:
        arrow = {{{16.0f, 7.0f}, {24.0f, 21.0f}, {8.0f, 21.0f}}};
        break;
    default:
        arrow = {{{16.0f, 23.0f}, {24.0f, 9.0f}, {8.0f, 9.0f}}};
        break;
    }
    canvas.Paint(InsideConvexPolygon(std::move(arrow)), 0xFF283040u);
    return canvas.Picture;
}

// An arrow pointing up (the direction the game turns toward a target), outlined dark: the quests' and the
// objectives' arrows in five colours, and the mouse aim's white one.
PictureData UpArrow(uint32_t fill) {
    Canvas canvas(64, 64);
    // A head and a shaft, each convex, outlined by painting a larger dark copy first.
    canvas.Paint(InsideConvexPolygon({{{32.0f, 1.0f}, {63.0f, 35.0f}, {1.0f, 35.0f}}}), 0xFF202838u);
    canvas.Paint(InsideConvexPolygon({{{19.0f, 30.0f}, {45.0f, 30.0f}, {45.0f, 63.0f}, {19.0f, 63.0f}}}), 0xFF202838u);
    canvas.Paint(InsideConvexPolygon({{{32.0f, 7.0f}, {56.0f, 32.0f}, {8.0f, 32.0f}}}), fill);
    canvas.Paint(InsideConvexPolygon({{{22.0f, 28.0f}, {42.0f, 28.0f}, {42.0f, 60.0f}, {22.0f, 60.0f}}}), fill);
    return canvas.Picture;
}

// The dots of the mouse aim's trail.
PictureData AimDot() {
    Canvas canvas(16, 16);
    canvas.Paint(InsideDisc(8.0f, 8.0f, 7.0f), 0xFF202838u);
    canvas.Paint(InsideDisc(8.0f, 8.0f, 5.0f), 0xFFFFFFFFu);
    return canvas.Picture;
}

// The split-screen view's corner: centred on a corner, it covers what lies outside a quarter circle.
PictureData Casing() {
    constexpr float Side = 16.0f;
    constexpr float Radius = Side / 2.0f;
    Canvas canvas(16, 16);
    canvas.Paint(
        [](float x, float y) {
            const float dx = std::fabs(x - Side / 2.0f);
            const float dy = std::fabs(y - Side / 2.0f);
            return (Radius - dx) * (Radius - dx) + (Radius - dy) * (Radius - dy) > Radius * Radius;
        },
        0xFFFFFFFFu);
    return canvas.Picture;
}

// The gauge: a white bar with round ends, a little darker below.
PictureData GaugeBar() {
    Canvas canvas(64, 16);
    canvas.Paint(InsideBox(0.5f, 0.5f, 63.5f, 15.5f, 7.5f), [](float, float y) {
        const auto shade = static_cast<uint32_t>(255.0f - 45.0f * y / 16.0f);
        return 0xFF000000u | shade << 16 | shade << 8 | shade;
    });
    return canvas.Picture;
}

struct HudPicture {
    const char* Name;
    PictureData (*Draw)();
};

const std::array<HudPicture, 19>& HudPictures() {
    static const std::array<HudPicture, 19> Pictures{{
        {"TourMenu\\message-box.png", [] { return Panel(128, 128, 22.0f, 3.0f, 0xDC19234Au, 0xFF96BEFFu); }},
        {"TourMenu\\UI_Panel_Mini.png", [] { return Panel(64, 64, 10.0f, 2.0f, 0xEB141E3Cu, 0xFF8CB4F0u); }},
        {"TourMenu\\theLineA.png", [] { return Rule(2, 256, 0xFFD2E1FFu); }},
        {"TourMenu\\theLineB.png", [] { return Rule(256, 2, 0xFFD2E1FFu); }},
        {"TourMenu\\linka_a.png", [] { return StrikePart(0); }},
        {"TourMenu\\linka_b.png", [] { return StrikePart(1); }},
        {"TourMenu\\linka_c.png", [] { return StrikePart(2); }},
        {"TourMenu\\gamescreen-levelname.png",
         [] {
             Canvas canvas(64, 32);
             canvas.Paint(InsideBox(0.5f, 4.5f, 63.5f, 27.5f, 11.5f), [](float, float y) {
                 const auto green = static_cast<uint32_t>(170.0f - 60.0f * y / 32.0f);
                 return 0xE6000000u | 0xFF0000u | green << 8 | 0x28u;
             });
             return canvas.Picture;
         }},
        {"TourMenu\\popup_row_onRollOut.png", [] { return Panel(64, 32, 13.5f, 1.0f, 0xAA0A1428u, 0xC878A0DCu); }},
        {"Menu\\Casing.png", Casing},
        {"Menu\\BoostBar1.png", GaugeBar},
        {"TourMenu\\boost-shield.png", [] { return BoostIcon("shield"); }},
        {"TourMenu\\boost-magnetizer.png", [] { return BoostIcon("magnetizer"); }},
        {"TourMenu\\boost-flag.png", [] { return BoostIcon("flag"); }},
        {"TourMenu\\boost-star.png", [] { return BoostIcon("star"); }},
        {"TourMenu\\boost-superjumper.png", [] { return BoostIcon("superjumper"); }},
        {"TourMenu\\window-large.png",
         [] {
             // The window in the middle of a power-of-two picture, so that it is centred as the whole picture.
             Canvas canvas(1024, 512);
             PaintPanel(canvas, 200.5f, 0.5f, 823.5f, 447.5f, 24.0f, 3.0f, 0xD70F1932u, 0xFF82AAF0u);
             return canvas.Picture;
         }},
        {"TourMenu\\theLine.png", [] { return Rule(512, 2, 0xFFC8D7FFu); }},
        {"TourMenu\\semafor-red.png", [] { return TrafficLight(0); }},
    }};
    return Pictures;
}

} // namespace

std::vector<std::string> DemoHudTextureNames() {
    return {"Menu\\Casing.png"};
}

std::optional<PictureData> DrawHudTexture(const std::string& name) {
    for (const HudPicture& picture : HudPictures()) {
        if (name == picture.Name) {
            return picture.Draw();
        }
    }
    if (name == "TourMenu\\semafor-yellow.png") {
        return TrafficLight(1);
    }
    if (name == "TourMenu\\semafor-green.png") {
        return TrafficLight(2);
    }
    // The quest arrows 0 to 4: white, red, cyan, green and yellow; the objectives blink between two of them.
    constexpr std::array<uint32_t, 5> arrowColours = {0xFFFFFFFFu, 0xFFFF5A50u, 0xFF50E6FFu, 0xFF64F064u, 0xFFFFDC3Cu};
    for (size_t n = 0; n < arrowColours.size(); ++n) {
        if (name == "TourMenu\\SipkaQuest" + std::to_string(n) + ".png") {
            return UpArrow(arrowColours[n]);
        }
    }
    if (name == "TourMenu\\ControllerKeys GFX\\controllerArrow.png") {
        return UpArrow(0xFFFFFFFFu);
    }
    if (name == "TourMenu\\ControllerKeys GFX\\controllerDot.png") {
        return AimDot();
    }
    constexpr std::array<const char*, 4> keys = {"keyLeft", "keyRight", "keyUp", "keyDown"};
    for (size_t k = 0; k < keys.size(); ++k) {
        if (name == std::string("TourMenu\\ControllerKeys GFX\\") + keys[k] + ".png") {
            return KeyCap(static_cast<int32_t>(k));
        }
    }
    for (int32_t team = 0; team < static_cast<int32_t>(TeamColours.size()); ++team) {
        if (name == "Wobbixs\\TourWobbixs\\wz_ico_" + std::to_string(team) + "_0.png") {
            return TeamIcon(team);
        }
    }
    return std::nullopt;
}

} // namespace wx::datagen
