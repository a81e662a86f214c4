// The match cues and the narrator's queue.

#include "level/level.h"

#include "core/trace.h"

namespace wx {

void TLevel::UpdateNarration() {
    Trace(TraceLevelCues + 0);
}

void TLevel::AnnounceLeader() {
    Trace(TraceLevelCues + 1);
}

void TLevel::ResetCues() {
    Trace(TraceLevelCues + 2);
    NarrationQueue.clear();
    CuesMuted = false;
}

void TLevel::ClearNarrationQueue() {
    Trace(TraceLevelCues + 3);
    NarrationQueue.clear();
}

} // namespace wx
