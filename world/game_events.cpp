/*
 * Maps each event kind to the fixed word that is printed for it. The switch has no default label,
 * so a value without a case of its own leaves it and gets the general word from the last return.
 */
#include "world/game_events.h"

namespace wx {

const char* GameEventName(TGameEventKind kind) {
    switch (kind) {
    case TGameEventKind::Pickup:
        return "pickup";
    case TGameEventKind::Delivery:
        return "delivery";
    case TGameEventKind::Checkpoint:
        return "checkpoint";
    case TGameEventKind::Lap:
        return "lap";
    case TGameEventKind::Finished:
        return "finished";
    case TGameEventKind::Capture:
        return "capture";
    case TGameEventKind::EffectStarted:
        return "effect-start";
    case TGameEventKind::EffectEnded:
        return "effect-end";
    case TGameEventKind::Death:
        return "death";
    case TGameEventKind::Respawn:
        return "respawn";
    case TGameEventKind::Steal:
        return "steal";
    case TGameEventKind::Exchange:
        return "exchange";
    }
    return "event";
}

} // namespace wx
