#include "game/game_man.h"

namespace wx {

bool TGameMan::IsLocalPlayerFirst() const {
    return false;
}

void TGameMan::SendPause(bool paused, int32_t slot) {
    static_cast<void>(paused);
    static_cast<void>(slot);
}

void TGameMan::SendBackToLobby() {}

void TGameMan::LeaveNetworkGame() {}

void TGameMan::LeaveServerGame() {}

} // namespace wx
