#pragma once
// A round figure for the character tests: n points on a circle in the order of growing angle (clockwise on
// screen, Y down), textured from the middle of the skin, with its springs and a fan of triangles.

#include "core/det_math.h"
#include "world/wob_figure.h"
#include "world/wobbix.h"

#include <cstdint>
#include <numbers>

namespace wx::test {

inline void GiveRingFigure(TWobbix& body, int32_t n, float radius) {
    TWobFigure& figure = *body.Figure;
    figure.SetCount(n);
    for (int32_t i = 0; i < n; i++) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        const float c = static_cast<float>(DetCos(angle));
        const float s = static_cast<float>(DetSin(angle));
        figure.Points[static_cast<size_t>(i)].X = radius * c;
        figure.Points[static_cast<size_t>(i)].Y = radius * s;
        figure.TexCoords[static_cast<size_t>(i)] = {0.5f + 0.5f * c, 0.5f + 0.5f * s};
    }
    figure.BuildSprings();
    figure.BuildFanTriangles();
}

} // namespace wx::test
