#pragma once
// The match events of a run: what a player would notice happen (a pickup, a lap, a capture, an effect, a
// death). The simulation reports them through its world; the level passes them on to whoever listens (the
// simulator prints them). Reporting never changes the world.

#include <cstdint>

namespace wx {

enum class TGameEventKind : uint8_t {
    // A boost was taken (Value: its kind).
    Pickup,
    // A carried item was handed over to take a keyed boost (Value: the item's kind).
    Delivery,
    // A race checkpoint was taken (Value: its order number).
    Checkpoint,
    // A lap was completed (Value: the laps now).
    Lap,
    // The race was finished.
    Finished,
    // Enemy flags were brought home (Value: how many).
    Capture,
    // A timed effect began or ran out (Value: the boost kind).
    EffectStarted,
    EffectEnded,
    Death,
    Respawn,
    // A character took a stealable item from another by touching it (Value: the boost kind taken).
    Steal,
    // A participant began to change place with another (Value: the partner's participant index).
    Exchange,
};

// The lower-case word the simulator prints for the kind.
const char* GameEventName(TGameEventKind kind);

struct TGameEvent {
    TGameEventKind Kind = TGameEventKind::Pickup;
    // The level's step number when it happened.
    int32_t Step = 0;
    // The character's index in the roster; -1 for none.
    int32_t Character = -1;
    int32_t Value = 0;
};

} // namespace wx
