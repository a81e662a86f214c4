#include "level/replay.h"

#include "core/mass_file.h"
#include "level/game_settings.h"

#include <algorithm>
#include <utility>

namespace wx {

namespace {

constexpr const char* ReplayFolder = "Wzvs\\";
constexpr const char* ReplayExtension = ".wzv";
// A stored name may carry a Windows folder or drive.
constexpr const char* NameDelimiters = "\\/:";

void ReadFrame(TMassFileStream& stream, TInputFrame& frame) {
    stream.Read(frame.Controls.data(), InputSlotCount);
    stream.ReadByte(frame.ResendWait);
    stream.ReadByte(frame.Missing);
    stream.ReadByte(frame.Complete);
    stream.Read(frame.Checks.data(), InputSlotCount);
}

} // namespace

std::string ReplayPath(const std::string& name) {
    const size_t delimiter = name.find_last_of(NameDelimiters);
    const size_t nameStart = delimiter == std::string::npos ? 0 : delimiter + 1;
    const size_t dot = name.rfind('.');
    const size_t extensionLength = dot != std::string::npos && dot >= nameStart ? name.size() - dot : 0;
    // Any three-letter extension is kept, so a name ending in ".rec" is read as it is.
    std::string fileName = name.substr(nameStart);
    if (extensionLength != 4) {
        fileName += ReplayExtension;
    }
    const std::string root = MassFile != nullptr ? MassFile->DataRoot() : std::string();
    return root + ReplayFolder + fileName;
}

bool ReadReplay(TMassFileStream& stream, const TSettingsRecordReader& readSettings, TGameSettings& settings,
                TReplayRecord& record) {
    if (!readSettings || !readSettings(stream, settings) || stream.Failed()) {
        return false;
    }
    const int32_t storedCount = stream.ReadIntegerValue();
    const int32_t decidedTick = stream.ReadIntegerValue();
    if (stream.Failed()) {
        return false;
    }
    // The count is limited to the whole frames the file holds, which also bounds the allocation.
    const int64_t bytesLeft = std::max<int64_t>(0, static_cast<int64_t>(stream.Size()) - stream.Position());
    const int64_t count = std::clamp<int64_t>(storedCount, 0, bytesLeft / ReplayFrameSize);
    std::vector<TInputFrame> frames(static_cast<size_t>(count));
    for (TInputFrame& frame : frames) {
        ReadFrame(stream, frame);
    }
    // The reserved block carries nothing; a file cut inside it has lost nothing.
    stream.Skip(ReplayReservedSize);
    record.DecidedTick = decidedTick;
    record.Frames = std::move(frames);
    return true;
}

TReplayLoad LoadReplay(const std::string& name, const TSettingsRecordReader& readSettings, TGameSettings& lobby,
                       TGameSettings& match, TInputRecordBuffer& record, int32_t& decidedTick) {
    const std::string path = ReplayPath(name);
    if (!DataFileExists(path)) {
        return TReplayLoad::Missing;
    }
    TMassFileStream stream(path);
    // The settings are read into a copy of the lobby, so that a damaged file leaves the lobby as it was
    // while the fields the record does not carry keep the lobby's values.
    TGameSettings read;
    read.Assign(lobby);
    read.Practice = lobby.Practice;
    read.LevelChoicePending = lobby.LevelChoicePending;
    TReplayRecord replay;
    if (!ReadReplay(stream, readSettings, read, replay)) {
        return TReplayLoad::Damaged;
    }
    lobby.Assign(read);
    lobby.Practice = read.Practice;
    match.Assign(lobby);
    decidedTick = replay.DecidedTick;
    record.ReplaceWithReplay(std::move(replay.Frames));
    return TReplayLoad::Loaded;
}

} // namespace wx
