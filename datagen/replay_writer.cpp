/*
 * Serialises a replay through one TypedWriter: the settings bytes, two Int32 values, the frames in
 * list order and a zero tail.
 */
#include "datagen/replay_writer.h"

namespace wx::datagen {

namespace {

constexpr size_t ReservedBytes = 32;

} // namespace

void WriteReplayFrame(TypedWriter& out, const ReplayFrameRecord& frame) {
    out.Bytes(frame.Controls.data(), frame.Controls.size());
    out.Byte(frame.ResendWait).Byte(frame.Missing).Byte(frame.Complete);
    out.Bytes(frame.Checks.data(), frame.Checks.size());
}

std::vector<uint8_t> WriteReplay(const ReplayRecord& replay) {
    TypedWriter out;
    out.Bytes(replay.SettingsRecord);
    // With 3 frames and a stored count of 500 the file says 500 yet holds 3 frames.
    out.Int32(replay.StoredFrameCount.value_or(static_cast<int32_t>(replay.Frames.size())));
    out.Int32(replay.DecidedTick);
    for (const ReplayFrameRecord& frame : replay.Frames) {
        WriteReplayFrame(out, frame);
    }
    out.Zeros(ReservedBytes);
    return out.Take();
}

} // namespace wx::datagen
