/*
 * Draws the textures of a demo menu in code instead of loading them. Small functions build shapes
 * as signed distances and combine them into others; each drawing function lays several shapes onto
 * its own canvas from back to front and returns the finished picture, so the order of the Paint
 * calls decides what shows on top. A single table ties texture names to drawing functions, and
 * both public functions read it: one lists the names, the other finds a name and runs its
 * function. Nothing is drawn until a name is asked for.
 */
#include "datagen/demo_menu_textures.h"

#include "datagen/picture_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

namespace wx::datagen {

namespace {

// Shapes are signed distances in pixels (negative inside); a pixel is covered by the share of it that lies
// inside, taken from the distance at its centre, which gives edges one pixel soft at any size.
using Shape = std::function<float(float x, float y)>;
using Shade = std::function<uint32_t(float x, float y)>;

// Paints shapes given by their distance; the canvas's own inside-test painting stays hidden.
class Canvas : public PictureCanvas {
public:
    using PictureCanvas::PictureCanvas;

    void Paint(const Shape& shape, uint32_t colour) {
        Paint(shape, [colour](float, float) { return colour; });
    }

    // Lays the colour over what is there, in proportion to the cover.
    void Paint(const Shape& shape, const Shade& colourAt) { PaintByDistance(shape, colourAt); }
};

// A box from (left, top) to (right, bottom) with corners rounded by radius.
Shape RoundedBox(float left, float top, float right, float bottom, float radius) {
    // The box is treated as an inner box, shrunk by the radius, and then grown back by it, which
    // rounds the corners. For the bar (1, 3, 255, 13, radius 5) at point (128, 14), qx is -122 and
    // qy is 6, so the result is 6 + 0 - 5 = 1, one pixel below the bottom edge.
    return [=](float x, float y) {
        const float cx = (left + right) / 2.0f;
        const float cy = (top + bottom) / 2.0f;
        const float qx = std::fabs(x - cx) - ((right - left) / 2.0f - radius);
        const float qy = std::fabs(y - cy) - ((bottom - top) / 2.0f - radius);
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        // The middle term counts only when both qx and qy are negative, that is within the inner
        // box, where the first term is zero.
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Shape Disc(float cx, float cy, float radius) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

// The band of the given width along the outline of a shape.
Shape Outline(Shape shape, float width) {
    // The band straddles the outline, half the width on each side: a disc of radius 11 with width
    // 2 gives a ring from radius 10 to 12. Callers therefore inset the shape by half the width to
    // keep the band within an edge.
    return [shape = std::move(shape), width](float x, float y) { return std::fabs(shape(x, y)) - width / 2.0f; };
}

Shape Union(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Shape Cut(Shape a, Shape b) {
    // Negating the distance of b swaps its inside and outside, so the larger value is negative
    // only where a point is in a and not in b.
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

// A stroke of round ends from (ax, ay) to (bx, by).
Shape Segment(float ax, float ay, float bx, float by, float width) {
    return [=](float x, float y) {
        const float dx = bx - ax;
        const float dy = by - ay;
        // t is the position along the stroke of the point nearest to the pixel. Clamping it to the
        // two ends is what makes them round. The ends must differ, or the divisor is zero.
        const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(x - ax - t * dx, y - ay - t * dy) - width / 2.0f;
    };
}

// A convex polygon, corners in clockwise order on the screen (y downwards).
Shape Convex(std::vector<std::pair<float, float>> corners) {
    return [corners = std::move(corners)](float x, float y) {
        // Starts below any real distance so that the first edge replaces it.
        float distance = -1e9f;
        for (size_t i = 0; i < corners.size(); ++i) {
            const auto [ax, ay] = corners[i];
            const auto [bx, by] = corners[(i + 1) % corners.size()];
            // Two equal corners in a row would make this length zero and the normal undefined.
            const float length = std::hypot(bx - ax, by - ay);
            // The outward normal of a clockwise edge on a y-down screen.
            const float nx = (by - ay) / length;
            // For the edge from (12, 8) to (23, 16) the normal points along (8, -11), right and
            // up, away from an arrow head lying below and to the left.
            const float ny = -(bx - ax) / length;
            distance = std::max(distance, (x - ax) * nx + (y - ay) * ny);
        }
        // A point is inside only if it is behind every edge, hence the maximum. With the corners
        // in the other order all normals would point inwards, no point could be negative to all of
        // them, and the shape would vanish.
        return distance;
    };
}

// Blends two colours byte by byte, alpha included. Clamping t keeps each result within 0 to 255,
// so that it cannot spill into the next byte. Halfway from 0x28 to 0x10 is 40 - 24 * 0.5 = 28, or
// 0x1C.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    uint32_t result = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFFu);
        const float cb = static_cast<float>((b >> shift) & 0xFFu);
        result |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return result;
}

// A colour running from top to bottom over the height.
Shade Vertical(uint32_t top, uint32_t bottom, float height) {
    return [=](float, float y) { return Mix(top, bottom, y / height); };
}

// The menu's colours: deep blue glass with pale blue rims, gold for what has the focus.
constexpr uint32_t GlassTop = 0xE0283C78u;
// The top byte is alpha: 0xE0 lets a little of what lies behind the glass show through.
constexpr uint32_t GlassBottom = 0xE0101A3Cu;
constexpr uint32_t Rim = 0xFFA0C8FFu;
constexpr uint32_t Gold = 0xFFFFD040u;
constexpr uint32_t GoldDeep = 0xFFE08A10u;
constexpr uint32_t Ink = 0xFF141C30u;

PictureData Panel(int32_t width, int32_t height, float radius, float rim, uint32_t top, uint32_t bottom,
                  uint32_t rimColour, bool sheen = true) {
    Canvas canvas(width, height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The margin of one pixel leaves room for the soft edge within the picture.
    const Shape box = RoundedBox(1.0f, 1.0f, w - 1.0f, h - 1.0f, radius);
    canvas.Paint(box, Vertical(top, bottom, h));
    // A faint sheen over the upper half of a button; a page is too large for it.
    if (sheen) {
        canvas.Paint(RoundedBox(rim + 2.0f, rim + 2.0f, w - rim - 2.0f, h * 0.45f, radius * 0.7f), 0x18FFFFFFu);
    }
    // The band runs from 1 to 1 + rim pixels from the edge, flush with the body, and is painted
    // last to cover the ends of the gradient. For rim 3 and radius 18 the box is inset by 2.5 and
    // its radius is 16.5, which keeps the curves concentric.
    canvas.Paint(Outline(RoundedBox(1.0f + rim / 2.0f, 1.0f + rim / 2.0f, w - 1.0f - rim / 2.0f, h - 1.0f - rim / 2.0f,
                                    radius - rim / 2.0f),
                         rim),
                 rimColour);
    return canvas.Picture;
}

// The focus rim: a gold band with a soft glow inside, clear in the middle so the caption shows through.
PictureData FocusRim(int32_t width, int32_t height, float radius) {
    Canvas canvas(width, height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The insets run from 4 to 11.5 and the alpha falls from 70 to 15. Rings 1.6 wide at steps of
    // 1.5 overlap slightly, so no gaps show. An eighth ring would make the alpha negative before
    // the cast to unsigned.
    for (int32_t ring = 0; ring < 6; ++ring) {
        const float inset = 4.0f + static_cast<float>(ring) * 1.5f;
        const auto alpha = static_cast<uint32_t>(70 - ring * 11);
        canvas.Paint(Outline(RoundedBox(inset, inset, w - inset, h - inset, std::max(radius - inset, 2.0f)), 1.6f),
                     alpha << 24 | (Gold & 0xFFFFFFu));
    }
    // Matches the rim of a Panel of the same size with radius 18 and rim 3, so the gold falls
    // exactly on the button's own rim.
    canvas.Paint(Outline(RoundedBox(2.5f, 2.5f, w - 2.5f, h - 2.5f, radius - 1.5f), 3.0f), Gold);
    return canvas.Picture;
}

PictureData CheckBox() {
    return Panel(32, 32, 6.0f, 2.0f, 0xF0324678u, 0xF01A2446u, Rim);
}

PictureData Tick(uint32_t colour) {
    Canvas canvas(32, 32);
    // Both strokes share the end (14, 23), so their round ends form a smooth joint. Joining them
    // first means the overlap is painted only once.
    const Shape tick = Union(Segment(8.0f, 16.0f, 14.0f, 23.0f, 5.0f), Segment(14.0f, 23.0f, 25.0f, 8.0f, 5.0f));
    canvas.Paint(tick, colour);
    return canvas.Picture;
}

PictureData Track(uint32_t top, uint32_t bottom, uint32_t rimColour) {
    Canvas canvas(256, 16);
    // The radius is half the bar's height of 10, which makes the ends half circles. Groove and
    // fill use this same shape and so line up.
    const Shape bar = RoundedBox(1.0f, 3.0f, 255.0f, 13.0f, 5.0f);
    canvas.Paint(bar, Vertical(top, bottom, 16.0f));
    canvas.Paint(Outline(RoundedBox(1.5f, 3.5f, 254.5f, 12.5f, 4.5f), 1.0f), rimColour);
    return canvas.Picture;
}

PictureData Knob(uint32_t face, uint32_t rimColour) {
    Canvas canvas(32, 32);
    // A shadow, one pixel lower and wider than the face. Both discs begin at y = 5, so it shows at
    // the sides and below but not at the top.
    canvas.Paint(Disc(16.0f, 17.0f, 12.0f), 0x60000000u);
    // The gradient spans the whole picture while the disc covers only y = 5 to 27, so the face
    // runs from about 16 to 84 per cent of the blend.
    canvas.Paint(Disc(16.0f, 16.0f, 11.0f), Vertical(0xFFFFFFFFu, face, 32.0f));
    canvas.Paint(Outline(Disc(16.0f, 16.0f, 10.5f), 2.0f), rimColour);
    return canvas.Picture;
}

PictureData Pip(bool filled) {
    Canvas canvas(32, 32);
    if (filled) {
        canvas.Paint(Disc(16.0f, 16.0f, 9.0f), Vertical(Gold, GoldDeep, 32.0f));
    } else {
        // The empty pip is the larger one: radius 12 with its ring from 10 to 12, against a plain
        // disc of 9 when filled.
        canvas.Paint(Disc(16.0f, 16.0f, 12.0f), 0xC0182448u);
        canvas.Paint(Outline(Disc(16.0f, 16.0f, 11.0f), 2.0f), Rim);
    }
    return canvas.Picture;
}

PictureData Arrow(bool right, bool focused) {
    Canvas canvas(32, 32);
    canvas.Paint(Disc(16.0f, 16.0f, 15.0f), focused ? 0xF0604010u : 0xE0203060u);
    canvas.Paint(Outline(Disc(16.0f, 16.0f, 14.0f), 2.0f), focused ? Gold : Rim);
    // The left arrow mirrors the right one about x = 16: 23 becomes 9 and 12 becomes 20. Mirroring
    // turns the corner order round, so the left head lists its corners from the bottom up.
    const float tip = right ? 23.0f : 9.0f;
    const float back = right ? 12.0f : 20.0f;
    // Clockwise on the screen either way.
    const Shape head = right ? Convex({{back, 8.0f}, {tip, 16.0f}, {back, 24.0f}})
                             : Convex({{back, 24.0f}, {tip, 16.0f}, {back, 8.0f}});
    canvas.Paint(head, focused ? Gold : 0xFFFFFFFFu);
    return canvas.Picture;
}

// The cyclic list's arrows, white on a dark disc, centred on their rows.
PictureData ListArrow(bool up) {
    Canvas canvas(32, 32);
    canvas.Paint(Disc(16.0f, 16.0f, 13.0f), 0xD0182448u);
    canvas.Paint(Outline(Disc(16.0f, 16.0f, 12.0f), 1.5f), Rim);
    // The two heads mirror each other about y = 16, each with its corners in the clockwise order
    // Convex needs.
    const Shape head = up ? Convex({{8.0f, 20.0f}, {16.0f, 10.0f}, {24.0f, 20.0f}})
                          : Convex({{24.0f, 12.0f}, {16.0f, 22.0f}, {8.0f, 12.0f}});
    canvas.Paint(head, 0xFFFFFFFFu);
    return canvas.Picture;
}

PictureData FaceFrame(bool focused) {
    Canvas canvas(64, 64);
    canvas.Paint(RoundedBox(2.0f, 2.0f, 62.0f, 62.0f, 12.0f), focused ? 0xE0503A18u : 0xC0182448u);
    // With focus the band covers 1 to 5 pixels from the edge, otherwise 2 to 4, so the focused
    // frame also reaches one pixel beyond the box.
    canvas.Paint(Outline(RoundedBox(3.0f, 3.0f, 61.0f, 61.0f, 11.0f), focused ? 4.0f : 2.0f), focused ? Gold : Rim);
    return canvas.Picture;
}

PictureData CheckMark() {
    Canvas canvas(32, 32);
    canvas.Paint(Disc(16.0f, 16.0f, 14.0f), Vertical(Gold, GoldDeep, 32.0f));
    canvas.Paint(Outline(Disc(16.0f, 16.0f, 13.5f), 1.5f), 0xFF7A4A08u);
    canvas.Paint(Union(Segment(9.0f, 16.0f, 14.0f, 21.0f, 4.0f), Segment(14.0f, 21.0f, 23.0f, 10.0f, 4.0f)),
                 0xFFFFFFFFu);
    return canvas.Picture;
}

// A cup on a foot: the bowl, two handles, the stem and the base, lit from the upper left. The cup of no rank
// is a grey outline only.
PictureData Cup(uint32_t light, uint32_t dark) {
    Canvas canvas(128, 128);
    const Shape bowl = Cut(Union(RoundedBox(30.0f, 14.0f, 98.0f, 50.0f, 4.0f), Disc(64.0f, 50.0f, 34.0f)),
                           RoundedBox(0.0f, -40.0f, 128.0f, 14.0f, 0.0f));
    // Rings centred on the bowl's two sides, x = 30 and x = 98; the part within the bowl is cut
    // away below.
    const Shape handles = Union(Outline(Disc(30.0f, 42.0f, 14.0f), 7.0f), Outline(Disc(98.0f, 42.0f, 14.0f), 7.0f));
    const Shape stem = RoundedBox(57.0f, 80.0f, 71.0f, 100.0f, 3.0f);
    const Shape base = RoundedBox(38.0f, 98.0f, 90.0f, 114.0f, 5.0f);
    // The stem overlaps both bowl and base, which leaves no gap. Where a handle is cut along the
    // bowl the joined distance still comes to zero, so the dark outline follows that seam too and
    // shows faintly.
    const Shape cup = Union(Union(bowl, Cut(handles, bowl)), Union(stem, base));
    // Darkens towards the lower right, mostly with x. The middle (64, 64) gives 64 / 110, about
    // 0.58; values past 1 are clamped in Mix.
    const Shade shade = [=](float x, float y) { return Mix(light, dark, (x * 0.6f + y * 0.4f) / 110.0f); };
    // Painted before the fill, which covers its inner half and leaves about 1.5 pixels outside.
    // Under the translucent colours of the cup without rank the inner half shows through as well.
    canvas.Paint(Outline(cup, 3.0f), 0xFF202020u);
    canvas.Paint(cup, shade);
    canvas.Paint(RoundedBox(40.0f, 20.0f, 48.0f, 58.0f, 4.0f), 0x70FFFFFFu);
    return canvas.Picture;
}

PictureData PlayIcon(bool pause, bool focused) {
    Canvas canvas(64, 64);
    canvas.Paint(Disc(32.0f, 32.0f, 30.0f),
                 focused ? Vertical(0xF0805018u, 0xF0503008u, 64.0f) : Vertical(0xE0344C88u, 0xE0142040u, 64.0f));
    canvas.Paint(Outline(Disc(32.0f, 32.0f, 29.0f), 3.0f), focused ? Gold : Rim);
    const uint32_t mark = focused ? Gold : 0xFFFFFFFFu;
    if (pause) {
        canvas.Paint(RoundedBox(21.0f, 18.0f, 29.0f, 46.0f, 2.0f), mark);
        canvas.Paint(RoundedBox(35.0f, 18.0f, 43.0f, 46.0f, 2.0f), mark);
    } else {
        // The triangle is set to the right of the middle by its extent, 24 to 47, but its centre
        // of mass lies at x = 95 / 3, about 31.7, so it looks centred in the disc.
        canvas.Paint(Convex({{24.0f, 17.0f}, {47.0f, 32.0f}, {24.0f, 47.0f}}), mark);
    }
    return canvas.Picture;
}

// Draw is a plain function pointer, so the lambdas in the table cannot capture anything. Name is
// not owned and must live as long as the table.
struct MenuPicture {
    const char* Name;
    PictureData (*Draw)();
};

// The table is built on the first call and kept for the rest of the program, so the reference
// stays valid. A new texture needs only an entry here to be both listed and drawable.
const std::vector<MenuPicture>& MenuPictures() {
    static const std::vector<MenuPicture> Pictures{
        {MenuPageTexture, [] { return Panel(512, 512, 28.0f, 4.0f, 0xD8223468u, 0xE00C1430u, Rim, false); }},
        {MenuButtonTexture, [] { return Panel(256, 64, 18.0f, 3.0f, GlassTop, GlassBottom, Rim); }},
        {MenuButtonFocusTexture, [] { return FocusRim(256, 64, 18.0f); }},
        {MenuFieldTexture, [] { return Panel(256, 64, 10.0f, 3.0f, 0xF0101830u, 0xF0182650u, Rim); }},
        {MenuListRowTexture, [] { return Panel(256, 32, 8.0f, 2.0f, 0xFF304C8Cu, 0xFF182A58u, Rim); }},
        {MenuCheckBoxTexture, CheckBox},
        {MenuTickTexture, [] { return Tick(0xFFFFFFFFu); }},
        {MenuTickFocusTexture, [] { return Tick(Gold); }},
        {MenuSliderGrooveTexture, [] { return Track(0xF0080C1Cu, 0xF0202C50u, Rim); }},
        {MenuSliderFillTexture, [] { return Track(0xFF90D0FFu, 0xFF3070D0u, 0xFFD8ECFFu); }},
        {MenuSliderKnobTexture, [] { return Knob(0xFF90B0E0u, Ink); }},
        {MenuSliderKnobFocusTexture, [] { return Knob(Gold, GoldDeep); }},
        {MenuPipTexture, [] { return Pip(false); }},
        {MenuPipFilledTexture, [] { return Pip(true); }},
        {MenuArrowLeftTexture, [] { return Arrow(false, false); }},
        {MenuArrowLeftFocusTexture, [] { return Arrow(false, true); }},
        {MenuArrowRightTexture, [] { return Arrow(true, false); }},
        {MenuArrowRightFocusTexture, [] { return Arrow(true, true); }},
        {MenuFaceFrameTexture, [] { return FaceFrame(false); }},
        {MenuFaceFrameFocusTexture, [] { return FaceFrame(true); }},
        {MenuHintBoxTexture, [] { return Panel(64, 64, 8.0f, 2.0f, 0xF0202838u, 0xF0101420u, 0xFFFFE080u); }},
        {MenuListArrowUpTexture, [] { return ListArrow(true); }},
        {MenuListArrowDownTexture, [] { return ListArrow(false); }},
        {MenuCheckMarkTexture, CheckMark},
        {MenuCupGoldTexture, [] { return Cup(0xFFFFF0A0u, 0xFFC08000u); }},
        {MenuCupSilverTexture, [] { return Cup(0xFFFFFFFFu, 0xFF8890A0u); }},
        {MenuCupBronzeTexture, [] { return Cup(0xFFF8C890u, 0xFF904818u); }},
        {MenuCupNoneTexture, [] { return Cup(0x60A0A8B8u, 0x60505868u); }},
        {MenuContinueTexture, [] { return PlayIcon(false, false); }},
        {MenuContinueFocusTexture, [] { return PlayIcon(false, true); }},
        {MenuPauseTexture, [] { return PlayIcon(true, false); }},
        {MenuPauseFocusTexture, [] { return PlayIcon(true, true); }},
    };
    return Pictures;
}

} // namespace

// Returns the names as copies, in table order.
std::vector<std::string> DemoMenuPictureNames() {
    std::vector<std::string> names;
    for (const MenuPicture& picture : MenuPictures()) {
        names.emplace_back(picture.Name);
    }
    return names;
}

// Compares the full name, case included, and takes the first match. The picture is drawn anew on
// each call; an unknown name gives nullopt.
std::optional<PictureData> DrawMenuTexture(const std::string& name) {
    for (const MenuPicture& picture : MenuPictures()) {
        if (name == picture.Name) {
            return picture.Draw();
        }
    }
    return std::nullopt;
}

} // namespace wx::datagen
