/*
 * Writes one frame animation in a fixed field order. Each optional part still writes its marker
 * when absent, so that the fields after it can be found.
 */
#include "datagen/frm_anim_writer.h"

namespace wx::datagen {

void WriteFrameAnim(TypedWriter& writer, const FrameAnimRecord& record) {
    // A stored count does not change how many frames the loop writes.
    writer.Int32(record.StoredFrameCount.value_or(static_cast<int32_t>(record.Frames.size())));
    writer.Single(record.FramesPerSecond);
    writer.Cardinal(record.Looping);
    writer.Zeros(20);
    for (const std::string& frame : record.Frames) {
        writer.String(frame);
        writer.Zeros(4);
    }
    if (record.SoundName) {
        writer.Int32(FrameAnimSoundMarker);
        writer.String(*record.SoundName);
    } else {
        writer.Int32(0);
    }
    if (record.Key) {
        writer.Byte(0);
        writer.Int32(*record.Key);
    } else {
        writer.Byte(FrameAnimNoKeyMarker);
        writer.Int32(-1);
    }
    if (record.Label) {
        writer.Byte(FrameAnimLabelMarker);
        writer.String(*record.Label);
    } else {
        // The absent label still takes an Int32, where a present one has its string.
        writer.Byte(0);
        writer.Int32(0);
    }
    writer.Zeros(22);
}

} // namespace wx::datagen
