#pragma once
// The scheduling priority of the whole program: normal, or raised above the other programs of the user
// when the player asks for it. Raising needs a privilege that a player normally does not have; the game
// then simply runs at normal priority.

namespace wx {

enum class PriorityResult {
    // Every thread of the process now runs at the asked priority.
    Applied,
    // The system refused (the user may not raise the priority, or not lower it back to normal after it
    // was raised or started lower); the threads keep the priority they had.
    NotPermitted,
    // The priority could not be read or set for another reason.
    Failed,
};

// The nice value of "high": a clear step above normal, below what audio servers use.
constexpr int HighPriorityNice = -10;
constexpr int NormalPriorityNice = 0;

// Sets every thread of the calling process to the high or the normal nice value. A refusal changes
// nothing and is reported, never raised.
PriorityResult SetProcessPriority(bool high);

} // namespace wx
