#pragma once
// The spline-animation section of level files (after the level's marker 1515).
//
// An Int32 animation count, 16 reserved bytes, then per animation: the index of its object in the level's
// spline-object list, the minimum period, the period range, the timing and the order (five Int32), a marker
// byte (202 when the corner paths are stored), the own-paths and start-paused bytes, the name, 25 reserved
// bytes, the Int32 key-frame count, four spline records per key frame (top, right, bottom, left) and, with
// the marker 202, four more spline records per key frame for its corner paths.

#include "datagen/mesh_writer.h"
#include "datagen/typed_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace wx::datagen {

constexpr uint8_t SplineAnimStoredPathsMarker = 202;

struct SplineAnimFrameRecord {
    std::array<SplineRecord, 4> Shape;
    // Written only when the animation's marker is 202.
    std::array<SplineRecord, 4> Paths;
};

struct SplineAnimRecord {
    int32_t ObjectIndex = 0;
    int32_t MinimumPeriod = 1000;
    int32_t PeriodRange = 1000;
    int32_t Timing = 0;
    int32_t Order = 0;
    uint8_t Marker = 0;
    bool OwnPaths = false;
    bool StartPaused = false;
    std::string Name;
    std::vector<SplineAnimFrameRecord> Frames;
};

struct SplineAnimsRecord {
    std::vector<SplineAnimRecord> Anims;
};

void WriteSplineAnim(TypedWriter& out, const SplineAnimRecord& record);
// The count written is the number of animations given.
void WriteSplineAnims(TypedWriter& out, const SplineAnimsRecord& record);

} // namespace wx::datagen
