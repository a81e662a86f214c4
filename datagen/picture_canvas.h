#pragma once
// The canvas the demo pictures are drawn on by code: a transparent RGBA picture over which shapes are laid,
// each in its colour, by the share of each pixel it covers, so that edges come out smooth at any size.

#include "datagen/picture_writers.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace wx::datagen {

// Whether a point (in pixels, origin at the top-left corner) lies inside a shape.
using PaintInside = std::function<bool(float x, float y)>;
// The signed distance of a point from a shape's edge in pixels, negative inside.
using PaintDistance = std::function<float(float x, float y)>;
// The colour a shape has at a point, packed alpha << 24 | red << 16 | green << 8 | blue.
using PaintColour = std::function<uint32_t(float x, float y)>;

class PictureCanvas {
public:
    PictureCanvas(int32_t width, int32_t height);

    // Covers by 4 x 4 subsamples per pixel that test inside the shape.
    void Paint(const PaintInside& inside, uint32_t colour);
    void Paint(const PaintInside& inside, const PaintColour& colourAt);
    // Covers by the distance at each pixel's centre: edges one pixel soft.
    void PaintByDistance(const PaintDistance& shape, const PaintColour& colourAt);
    // Lays the colour over the pixel, its alpha scaled by the cover (0 .. 1).
    void Blend(int32_t x, int32_t y, uint32_t colour, float cover);

    PictureData Picture;
};

PaintInside InsideDisc(float cx, float cy, float radius);
// A box from (left, top) to (right, bottom), its corners rounded by radius.
PaintInside InsideBox(float left, float top, float right, float bottom, float radius = 0.0f);
PaintInside InsideEither(PaintInside a, PaintInside b);
PaintInside InsideWithout(PaintInside a, PaintInside b);
// A convex polygon, corners in either turning order.
PaintInside InsideConvexPolygon(std::vector<std::array<float, 2>> corners);

} // namespace wx::datagen
