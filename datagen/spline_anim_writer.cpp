/*
 * Writes the spline animations: a count and padding, then one variable-length record per
 * animation, for which WriteSplineAnims calls WriteSplineAnim in list order.
 */
#include "datagen/spline_anim_writer.h"

namespace wx::datagen {

void WriteSplineAnim(TypedWriter& out, const SplineAnimRecord& record) {
    out.Int32(record.ObjectIndex)
        .Int32(record.MinimumPeriod)
        .Int32(record.PeriodRange)
        .Int32(record.Timing)
        .Int32(record.Order)
        .Byte(record.Marker)
        .Bool(record.OwnPaths)
        .Bool(record.StartPaused)
        .String(record.Name)
        .Zeros(25)
        .Int32(static_cast<int32_t>(record.Frames.size()));
    for (const SplineAnimFrameRecord& frame : record.Frames) {
        for (const SplineRecord& spline : frame.Shape) {
            WriteSpline(out, spline);
        }
    }
    // The paths need a second pass because they follow the shapes of all frames: two frames give 8
    // shape splines, then 8 path splines. With another marker value the byte is stored but Paths
    // is skipped.
    if (record.Marker == SplineAnimStoredPathsMarker) {
        for (const SplineAnimFrameRecord& frame : record.Frames) {
            for (const SplineRecord& spline : frame.Paths) {
                WriteSpline(out, spline);
            }
        }
    }
}

void WriteSplineAnims(TypedWriter& out, const SplineAnimsRecord& record) {
    out.Int32(static_cast<int32_t>(record.Anims.size())).Zeros(16);
    for (const SplineAnimRecord& anim : record.Anims) {
        WriteSplineAnim(out, anim);
    }
}

} // namespace wx::datagen
