/*
 * Keeps a run's input in one growing array of frames, written and read by tick and slot.
 * RecordControl filters each write, raises the recorded length and grows the array; the getters
 * read through ClampedFrame, while FrameAt refuses ticks outside the record. ApplyControls turns a
 * live or recorded byte into a character's control flags. Except when both are 0, the array is
 * longer than the recorded length, so readers need check only that length.
 */
#include "level/input_record.h"

#include <limits>
#include <utility>

namespace wx {

namespace {

bool ValidSlot(int32_t slot) {
    return slot >= 0 && slot < InputSlotCount;
}

} // namespace

void TInputRecordBuffer::RecordControl(uint8_t control, int32_t slot, int32_t checkValue, int32_t tick) {
    if (!ValidSlot(slot) || tick < 0) {
        return;
    }
    // In 64 bits: a tick near the Int32 maximum must not wrap the length or the new capacity.
    const int64_t end = static_cast<int64_t>(tick) + 1;
    // With nothing recorded, tick 65535 is the last one accepted: its end of 65536 equals the
    // allowed lead.
    if (end > static_cast<int64_t>(Recorded) + MaxInputRecordLead || end > std::numeric_limits<int32_t>::max()) {
        return;
    }
    // A late tick leaves the length alone. Frames skipped by a jump ahead count as recorded but
    // stay zeroed, with Complete 0.
    if (end > Recorded) {
        Recorded = static_cast<int32_t>(end);
    }
    // Tick 0 on an empty buffer makes 16384 frames; in unbroken recording, tick 16383 then grows
    // them to 32767. Growth moves the frames, so pointers from FrameAt don't outlive it.
    if (static_cast<int64_t>(Recorded) >= static_cast<int64_t>(Frames.size())) {
        Frames.resize(static_cast<size_t>(static_cast<int64_t>(tick) + InputRecordGrowth));
    }
    TInputFrame& frame = Frames[static_cast<size_t>(tick)];
    frame.Controls[static_cast<size_t>(slot)] = control;
    frame.Complete = 1;
    frame.Missing = 0;
    frame.Checks[static_cast<size_t>(slot)] = static_cast<uint8_t>(checkValue & 0xFF);
}

const TInputFrame* TInputRecordBuffer::ClampedFrame(int32_t tick) const {
    if (Recorded <= 0) {
        return nullptr;
    }
    if (tick < 0) {
        tick = 0;
    } else if (tick >= Recorded) {
        tick = Recorded - 1;
    }
    return &Frames[static_cast<size_t>(tick)];
}

uint8_t TInputRecordBuffer::GetRecordedControl(int32_t tick, int32_t slot) const {
    const TInputFrame* frame = ClampedFrame(tick);
    return frame != nullptr && ValidSlot(slot) ? frame->Controls[static_cast<size_t>(slot)] : 0;
}

uint8_t TInputRecordBuffer::GetRecordedExtra(int32_t tick, int32_t slot) const {
    const TInputFrame* frame = ClampedFrame(tick);
    return frame != nullptr && ValidSlot(slot) ? frame->Checks[static_cast<size_t>(slot)] : 0;
}

TInputFrame* TInputRecordBuffer::FrameAt(int32_t tick) {
    return tick >= 0 && tick < Recorded ? &Frames[static_cast<size_t>(tick)] : nullptr;
}

const TInputFrame* TInputRecordBuffer::FrameAt(int32_t tick) const {
    return tick >= 0 && tick < Recorded ? &Frames[static_cast<size_t>(tick)] : nullptr;
}

void TInputRecordBuffer::Clear() {
    // Capacity 0 as well: the next run grows the buffer from scratch, exactly like a fresh level.
    std::vector<TInputFrame>().swap(Frames);
    Recorded = 0;
}

void TInputRecordBuffer::ReplaceWithReplay(std::vector<TInputFrame> frames) {
    // A replay's frame count comes from a file of at most 2 GiB, so it and its spare fit an Int32.
    Recorded = static_cast<int32_t>(frames.size());
    // The length is taken before this move, which gives up the contents of frames.
    Frames = std::move(frames);
    Frames.resize(Frames.size() + ReplayRecordSpare);
}

uint8_t TInputRecordBuffer::ApplyControls(TControlledCharacter& character, bool networkHostInMatch,
                                          int32_t tick) const {
    TControlFlags& flags = character.ControlFlags();
    uint8_t control = 0;
    if (networkHostInMatch) {
        control =
            character.IsComputerPlayer() ? static_cast<uint8_t>(flags.BotControlByte & 0xFF) : flags.RemoteControlByte;
    } else {
        // The recorded byte is 0 if the record is empty or the player index is no valid slot.
        control = GetRecordedControl(tick, character.PlayerIndex());
    }
    flags.SetControlByte(control);
    return control;
}

uint8_t ReadLocalControls(TControlFlags* character, const TControlKeys& keys) {
    // Dereferencing selects the overload that takes a reference, so this doesn't call itself.
    return character != nullptr ? ReadLocalControls(*character, keys) : 0;
}

} // namespace wx
