// The floating score and text hints, the captions, the mouse aim pointer and the screen flashes.

#include "level/level.h"

#include "core/trace.h"

namespace wx {

void TLevel::AgeScoreHints(int32_t steps) {
    Trace(TraceLevelHints + 0);
    static_cast<void>(steps);
}

void TLevel::AgeXHints(int32_t steps) {
    Trace(TraceLevelHints + 1);
    static_cast<void>(steps);
}

void TLevel::ClearHints() {
    Trace(TraceLevelHints + 2);
}

void TLevel::DrawScoreHints() {
    Trace(TraceLevelHints + 3);
}

void TLevel::DrawCaptions() {
    Trace(TraceLevelHints + 4);
}

void TLevel::DrawMouseAim() {
    Trace(TraceLevelHints + 5);
}

void TLevel::DrawCharacterFlash() {
    Trace(TraceLevelHints + 6);
}

void TLevel::DrawMatchEndFlash() {
    Trace(TraceLevelHints + 7);
}

} // namespace wx
