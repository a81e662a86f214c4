/*
 * Draws shapes into an RGBA byte picture by working out how much of each pixel a shape covers and
 * blending its colour in by that share. The paint methods scan the whole picture, by subsamples or
 * by signed distance, and leave the writing of pixels to Blend. The free functions build the
 * inside tests that Paint takes, and these can be nested into unions and cut-outs. Each shape lies
 * over what is already there, so the order of paint calls shows in the result.
 */
#include "datagen/picture_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace wx::datagen {

namespace {

// Per axis, so a pixel takes 16 tests and cover moves in steps of 1/16. Doubling this makes
// painting four times as costly.
constexpr int32_t Subsamples = 4;

} // namespace

// The bytes start at zero, so each pixel begins fully transparent. Neither size may be negative,
// as both are cast to size_t; casting before multiplying keeps the product out of 32-bit range
// limits.
PictureCanvas::PictureCanvas(int32_t width, int32_t height)
    : Picture{width, height, 4, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)} {}

void PictureCanvas::Paint(const PaintInside& inside, uint32_t colour) {
    // Wraps the fixed colour in a function so that both overloads share one coverage loop.
    Paint(inside, [colour](float, float) { return colour; });
}

void PictureCanvas::Paint(const PaintInside& inside, const PaintColour& colourAt) {
    for (int32_t y = 0; y < Picture.Height; ++y) {
        for (int32_t x = 0; x < Picture.Width; ++x) {
            int32_t hits = 0;
            for (int32_t sy = 0; sy < Subsamples; ++sy) {
                for (int32_t sx = 0; sx < Subsamples; ++sx) {
                    // Samples sit in the middle of their cells, at 0.125, 0.375, 0.625 and 0.875
                    // of the pixel.
                    const float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / Subsamples;
                    const float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / Subsamples;
                    hits += inside(px, py) ? 1 : 0;
                }
            }
            if (hits > 0) {
                const float cover = static_cast<float>(hits) / (Subsamples * Subsamples);
                // The colour is asked once per touched pixel, at its centre. On an edge pixel that
                // point may lie outside the shape, so colourAt must cope with it.
                Blend(x, y, colourAt(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), cover);
            }
        }
    }
}

void PictureCanvas::PaintByDistance(const PaintDistance& shape, const PaintColour& colourAt) {
    for (int32_t y = 0; y < Picture.Height; ++y) {
        for (int32_t x = 0; x < Picture.Width; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            // An edge running through the centre has distance 0 and gives 0.5; -0.5 or less gives
            // full cover, 0.5 or more none.
            const float cover = std::clamp(0.5f - shape(px, py), 0.0f, 1.0f);
            if (cover > 0.0f) {
                Blend(x, y, colourAt(px, py), cover);
            }
        }
    }
}

// x and y must lie within the picture. Half-opaque red 0x80FF0000 at full cover over opaque blue
// gives red 128, blue 127, alpha 255; over an empty pixel it keeps red 255 with alpha 128.
void PictureCanvas::Blend(int32_t x, int32_t y, uint32_t colour, float cover) {
    uint8_t* pixel =
        &Picture.Pixels[(static_cast<size_t>(y) * static_cast<size_t>(Picture.Width) + static_cast<size_t>(x)) * 4];
    const float a = static_cast<float>(colour >> 24) / 255.0f * cover;
    const float under = static_cast<float>(pixel[3]) / 255.0f;
    const float out = a + under * (1.0f - a);
    for (size_t c = 0; c < 3; ++c) {
        const auto source = static_cast<float>((colour >> (16 - 8 * c)) & 0xFFu);
        // Colours are stored unweighted by alpha, so the weighted sum is divided by the resulting
        // alpha. The test avoids dividing by zero when both layers are transparent.
        const float mixed = out > 0.0f ? (source * a + static_cast<float>(pixel[c]) * under * (1.0f - a)) / out : 0.0f;
        pixel[c] = static_cast<uint8_t>(std::clamp(std::lround(mixed), 0L, 255L));
    }
    pixel[3] = static_cast<uint8_t>(std::clamp(std::lround(out * 255.0f), 0L, 255L));
}

PaintInside InsideDisc(float cx, float cy, float radius) {
    // Compares squares to spare a root; the edge counts as inside. The values are captured by
    // copy, so the test outlives this call.
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

PaintInside InsideBox(float left, float top, float right, float bottom, float radius) {
    return [=](float x, float y) {
        if (x < left || x > right || y < top || y > bottom) {
            return false;
        }
        // Measures from the nearest point of the box shrunk by radius. In a box from 0 to 10 with
        // radius 2, (1, 1) is off by (-1, -1) and 2 <= 4 keeps it, while (0.2, 0.2) gives 6.48 and
        // falls outside. The radius may be at most half the shorter side, or the clamp bounds
        // would cross.
        const float dx = x - std::clamp(x, left + radius, right - radius);
        const float dy = y - std::clamp(y, top + radius, bottom - radius);
        return dx * dx + dy * dy <= radius * radius;
    };
}

PaintInside InsideEither(PaintInside a, PaintInside b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return a(x, y) || b(x, y); };
}

PaintInside InsideWithout(PaintInside a, PaintInside b) {
    // Shapes built here include their edge, so cutting one out removes its edge points as well.
    return [a = std::move(a), b = std::move(b)](float x, float y) { return a(x, y) && !b(x, y); };
}

PaintInside InsideConvexPolygon(std::vector<std::array<float, 2>> corners) {
    return [corners = std::move(corners)](float x, float y) {
        int32_t sign = 0;
        for (size_t k = 0; k < corners.size(); ++k) {
            const std::array<float, 2>& a = corners[k];
            const std::array<float, 2>& b = corners[(k + 1) % corners.size()];
            // The sign tells on which side of the edge the point lies; inside, all signs agree.
            // For the square (0,0), (4,0), (4,4), (0,4), point (1, 1) gives 4, 12, 12, 4, while
            // (5, 1) gives 4 and then -4 and is rejected.
            const float cross = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
            const int32_t side = cross > 0.0f ? 1 : cross < 0.0f ? -1 : 0;
            // A point on an edge's line gives 0 and has no say, so border points count as inside.
            // With no corners the loop does not run and the result is true everywhere.
            if (side != 0) {
                if (sign != 0 && side != sign) {
                    return false;
                }
                sign = side;
            }
        }
        return true;
    };
}

} // namespace wx::datagen
