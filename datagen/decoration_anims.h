#pragma once
// Typed builders of spline animations for the level's decorations.
//
// An animation blends its object's four shape splines (top, right, bottom, left) from one key frame to the
// next over a period; the object stops being solid while it is animated.
//
// Usage:
//     const std::array<SplineRecord, 4> ring = RectSplineRing(300.0f, 400.0f, 340.0f, 500.0f);
//     SplineAnimRecord sway = SwayAnimation(objectIndex, ring, 30.0f, 1500);

#include "datagen/mesh_writer.h"
#include "datagen/spline_anim_writer.h"

#include <array>
#include <cstdint>

namespace wx::datagen {

// The ring sheared sideways: its lowest point stays, its highest moves by lean (right when positive), and
// everything between in proportion to its height.
std::array<SplineRecord, 4> LeanedRing(const std::array<SplineRecord, 4>& ring, float lean);

// The object (objectIndex in the level's spline-object list, whose ring is ring) sways: it leans lean to
// the right and back, eased, in about period milliseconds (a new period of period to 1.5 x period each
// time).
SplineAnimRecord SwayAnimation(int32_t objectIndex, const std::array<SplineRecord, 4>& ring, float lean,
                               int32_t period);

} // namespace wx::datagen
