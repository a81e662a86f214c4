// The on-screen display of each view and the chat panel.

#include "level/level.h"

#include "core/trace.h"

namespace wx {

void TLevel::DrawControllerHints() {
    Trace(TraceLevelHud + 0);
}

void TLevel::DrawNameTags() {
    Trace(TraceLevelHud + 1);
}

void TLevel::DrawViewportHUD() {
    Trace(TraceLevelHud + 2);
}

void TLevel::DrawChatPanel() {
    Trace(TraceLevelHud + 3);
}

} // namespace wx
