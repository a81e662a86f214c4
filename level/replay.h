#pragma once
// Replay files: a recorded run of a level, the match settings it was played with and the input record of
// every step. Because the simulation is deterministic, loading both and restarting the level in replay
// mode plays the run again exactly. The game only reads replays; they lie in "Wzvs\" below the data root
// and are taken from the archive set.
//
// File layout, little-endian: the match-settings record, Int32 frame count N, Int32 decided tick (0 when
// the match was not decided), N frames of 21 bytes (the nine control bytes, the resend counter, the
// missing and complete flags, the nine check bytes), 32 reserved bytes.
//
// A damaged file changes nothing, as a missing one does. A file that ends inside its frames (one cut short
// while it was written) keeps the whole frames it holds: the stored count is never trusted beyond them.

#include "core/mass_file_stream.h"
#include "level/input_record.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wx {

class TGameSettings;

// Bytes of one stored frame and of the reserved block after the frames.
constexpr int32_t ReplayFrameSize = 21;
constexpr int32_t ReplayReservedSize = 32;

// Reads the match-settings record at the stream's position into the settings; false when it is damaged.
// The level passes the settings' own stream reader.
using TSettingsRecordReader = std::function<bool(TMassFileStream& stream, TGameSettings& settings)>;

// What a replay file holds besides its settings.
struct TReplayRecord {
    int32_t DecidedTick = 0;
    std::vector<TInputFrame> Frames;
};

enum class TReplayLoad {
    Loaded,
    // No such file: nothing changed.
    Missing,
    // The settings record or the header is damaged: nothing changed.
    Damaged,
};

// The data path of a replay name: ".wzv" appended when the name's extension (with its dot) is not exactly
// four characters long, and any folder in the name replaced by "Wzvs\" below the data root.
std::string ReplayPath(const std::string& name);

// Reads a replay file's header and frames after its settings record, which readSettings reads into
// settings. False, with record unchanged and settings possibly read in part, when the settings or the
// header are damaged.
bool ReadReplay(TMassFileStream& stream, const TSettingsRecordReader& readSettings, TGameSettings& settings,
                TReplayRecord& record);

// TLevel.LoadReplay: the lobby settings read the replay's settings, the match settings copy them, and the
// level's input record and decided tick take the replay's frames and decided tick.
TReplayLoad LoadReplay(const std::string& name, const TSettingsRecordReader& readSettings, TGameSettings& lobby,
                       TGameSettings& match, TInputRecordBuffer& record, int32_t& decidedTick);

} // namespace wx
