#include "datagen/decoration_anims.h"

#include <algorithm>
#include <limits>

namespace wx::datagen {

std::array<SplineRecord, 4> LeanedRing(const std::array<SplineRecord, 4>& ring, float lean) {
    float top = std::numeric_limits<float>::max();
    float bottom = std::numeric_limits<float>::lowest();
    for (const SplineRecord& side : ring) {
        top = std::min({top, side.P0.Y, side.P1.Y});
        bottom = std::max({bottom, side.P0.Y, side.P1.Y});
    }
    const float height = bottom - top;
    if (height <= 0.0f) {
        return ring;
    }
    // A shear: x grows by lean at the top and by nothing at the bottom. Handles are offsets from their
    // points, so they take only the shear's slope.
    const float slope = lean / height;
    const auto point = [&](MeshPoint p) { return MeshPoint{p.X + slope * (bottom - p.Y), p.Y}; };
    const auto handle = [&](MeshPoint h) { return MeshPoint{h.X - slope * h.Y, h.Y}; };
    std::array<SplineRecord, 4> leaned = ring;
    for (SplineRecord& side : leaned) {
        side.P0 = point(side.P0);
        side.P1 = point(side.P1);
        side.H0 = handle(side.H0);
        side.H1 = handle(side.H1);
    }
    return leaned;
}

SplineAnimRecord SwayAnimation(int32_t objectIndex, const std::array<SplineRecord, 4>& ring, float lean,
                               int32_t period) {
    SplineAnimRecord record;
    record.ObjectIndex = objectIndex;
    record.MinimumPeriod = period;
    record.PeriodRange = period / 2;
    // Eased, in sequence: upright, leaned, upright again.
    record.Timing = 0;
    record.Order = 0;
    record.Name = "sway";
    SplineAnimFrameRecord upright;
    upright.Shape = ring;
    SplineAnimFrameRecord leaned;
    leaned.Shape = LeanedRing(ring, lean);
    record.Frames = {upright, leaned};
    return record;
}

} // namespace wx::datagen
