// Reads each input as a received game message through every reader, both layouts of the numbers that
// have two included, and runs the range checks on what was read. Besides the sanitizers it checks what
// the readers promise for any payload: only a known number is ever read, a message read can be written
// again and no longer than it came (a join without its password field gains an empty one), and writing
// what that writes back reads the same bytes again (so the reader keeps every field the writer sends).

#include "fuzz/check.h"
#include "game/game_messages.h"

#include <cstdint>
#include <span>
#include <vector>

namespace wx::fuzz {
namespace {

template <typename Message> void TryRead(std::span<const uint8_t> payload) {
    Message message;
    if (!ReadMessage(payload, message)) {
        return;
    }
    Check(GameMessageNumber(payload) != msgNone, "only a payload with a known number reads as a message");
    (void)ValidateMessage(message);
    if (payload.size() > static_cast<size_t>(SendBufferSize)) {
        return;
    }
    TSendBuffer buffer;
    Check(WriteMessage(buffer, message), "a message read can be written again");
    const std::vector<uint8_t> written(buffer.Message().begin(), buffer.Message().end());
    // Only a join read without its password field comes back longer, by the empty password's count.
    const size_t longest = payload.size() + (Message::Number == msgJoinGame ? 4 : 0);
    Check(written.size() <= longest, "a message does not grow on its way back");
    Message again;
    Check(ReadMessage(written, again), "what the writer writes reads");
    Check(WriteMessage(buffer, again), "a message read twice can be written again");
    Check(std::vector<uint8_t>(buffer.Message().begin(), buffer.Message().end()) == written,
          "the reader keeps every field the writer writes");
}

template <typename... Messages> void TryAll(std::span<const uint8_t> payload) {
    (TryRead<Messages>(payload), ...);
}

} // namespace
} // namespace wx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace wx;
    const std::span<const uint8_t> payload(data, size);
    fuzz::TryAll<TMsgJoinRequest, TMsgJoinRefused, TMsgMatchStart, TMsgClientInput, TMsgHostFrames, TMsgLobbyState,
                 TMsgPlayerSetup, TMsgChat, TMsgLevelLoaded, TMsgCountdown, TMsgPause, TMsgBackToLobby,
                 TMsgMatchResults, TMsgKick, TMsgAddLocalPlayer, TMsgLobbyCommand, TMsgResendFrames,
                 TMsgRemoveLocalPlayer, TMsgPlayerLeft, TMsgSyncCheck, TMsgCannotStart, TMsgServerFrames, TMsgPing,
                 TMsgCreateGame, TMsgJoinGame, TMsgGameListRequest, TMsgGameList, TMsgLeaveGameRequest, TMsgLeaveGame,
                 TMsgServerLogin, TMsgGameDetailsRequest, TMsgGameDetails, TMsgDesynchWarning, TMsgTimeScale,
                 TMsgCreateFailed, TMsgVersionMismatch>(payload);
    return 0;
}
