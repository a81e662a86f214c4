#pragma once
// A character of a simple round shape, for tests that need a body but no figure file.

#include "core/det_math.h"
#include "world/wob_figure.h"
#include "world/wobbix.h"

#include <cstdint>
#include <numbers>

namespace wx::test {

// Gives the body a round figure of n vertices and the radius, with its springs, and places its centre
// at (x, y). The points run clockwise on screen (Y down), as the game's figures do: a participant whose
// ring runs the other way round is turned back by its step.
inline void ShapeRoundBody(TWobbix& body, int32_t n, double radius, float x, float y) {
    body.SetMaterial(0);
    TWobFigure& figure = *body.Figure;
    figure.SetCount(n);
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        figure.Points[static_cast<size_t>(i)].X = static_cast<float>(radius * DetCos(a));
        figure.Points[static_cast<size_t>(i)].Y = static_cast<float>(radius * DetSin(a));
        figure.TexCoords[static_cast<size_t>(i)] = {0.5f, 0.5f};
    }
    figure.BuildSprings();
    body.PlaceAt(true, x, y);
    body.UpdateBounds();
}

} // namespace wx::test
