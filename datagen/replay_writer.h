#pragma once
// Replay files (".wzv" in "Wzvs\"): the match-settings record, an Int32 frame count N, the Int32 tick at
// which the match was decided (0 when it was not), N frames of 21 bytes and 32 reserved bytes. A frame is
// the control byte of each of the nine player slots, the resend wait counter, the missing flag, the
// complete flag and the check byte of each slot.

#include "datagen/typed_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace wx::datagen {

constexpr int32_t ReplaySlotCount = 9;

struct ReplayFrameRecord {
    std::array<uint8_t, ReplaySlotCount> Controls{};
    uint8_t ResendWait = 0;
    uint8_t Missing = 0;
    uint8_t Complete = 1;
    std::array<uint8_t, ReplaySlotCount> Checks{};
};

struct ReplayRecord {
    // The match-settings record, already encoded: it is written first, as it is.
    std::vector<uint8_t> SettingsRecord;
    // Written in place of the number of frames, for files that lie about their length.
    std::optional<int32_t> StoredFrameCount;
    int32_t DecidedTick = 0;
    std::vector<ReplayFrameRecord> Frames;
};

void WriteReplayFrame(TypedWriter& out, const ReplayFrameRecord& frame);
std::vector<uint8_t> WriteReplay(const ReplayRecord& replay);

} // namespace wx::datagen
