// Level transitions: gates, rotations and teleports.
//
// A boost starts a transition inside the play step; the step counts its delay down, and when the delay has
// run out the transition begins: the hand-over is asked for. The hand-over itself (a swap to the other slot,
// a load, a restart, or a teleport's move) changes the world, so it must happen at the same point of the step
// sequence on every peer and in every run: right after the step that began the transition and before the
// next one, whether a frame is drawn or not (TMDX::HandOverTransition, which the frame and the main loop call).

#include "level/level.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/trace.h"
#include "media/sounds.h"
#include "world/wobbix.h"

namespace wx {

namespace {

// The transition's seed is a draw of this range.
constexpr int32_t TransitionSeedRange = 1000000;

} // namespace

void TLevel::StartTransition(int32_t kind, TMyPoint targetPoint, int32_t delay, const std::string& targetName,
                             int32_t value, const TWobbix* character) {
    Trace(TraceLevelTransition + 0);
    ForceOneStep = true;
    TransitionKind = kind;
    TransitionSeed = Random(TransitionSeedRange);
    TransitionTarget = targetName;
    TransitionCapture = false;
    TransitionCapture2 = false;
    TransitionTime = 0;
    TransitionLength = 0;
    TransitionHold = true;
    TransitionPoint = targetPoint;
    TransitionValue = value;
    TransitionCharacter = -1;
    for (size_t i = 0; character != nullptr && i < Characters.size(); ++i) {
        if (Characters[i] == character) {
            TransitionCharacter = static_cast<int32_t>(i);
        }
    }
    TransitionDelay = delay;
    if (delay <= 0) {
        BeginTransition();
    }
}

void TLevel::BeginTransition() {
    Trace(TraceLevelTransition + 1);
    // Leaving the level silences it; a teleport stays in it.
    if (TransitionKind != TransitionTeleport && SoundMan != nullptr) {
        SoundMan->StopSoundsOfLevel(this);
    }
    ForceOneStep = true;
    TransitionCapture = true;
    TransitionCapture2 = true;
    TransitionTime = 0;
    TransitionLength = 0;
}

void TLevel::TransitionStep(int32_t steps) {
    Trace(TraceLevelTransition + 2);
    if (TransitionDelay <= 0) {
        return;
    }
    TransitionDelay -= steps;
    if (TransitionDelay <= 0) {
        BeginTransition();
    }
}

void TLevel::CancelTransition() {
    Trace(TraceLevelTransition + 3);
    TransitionCapture = false;
    TransitionCapture2 = false;
    TransitionTime = 0;
    TransitionLength = 0;
    TransitionHold = true;
}

void TLevel::FinishTeleport() {
    Trace(TraceLevelTransition + 4);
    // The transition has no effect to show, so the move is its whole hand-over.
    if (TransitionCharacter >= 0 && static_cast<size_t>(TransitionCharacter) < Characters.size()) {
        Characters[static_cast<size_t>(TransitionCharacter)]->PlaceAt(false, TransitionPoint.X, TransitionPoint.Y);
    }
    CancelTransition();
}

} // namespace wx
