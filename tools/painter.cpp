/*
 * Defines the one process-wide painter object and a brush that only remembers the level owning it.
 */
#include "tools/painter.h"

#include "core/trace.h"

namespace wx {

namespace {

TPainter PainterInstance;

} // namespace

TPainter* const Painter = &PainterInstance;

TMyBrush::TMyBrush(TLevel* owner) : OwnerLevel(owner) {
    Trace(TracePainter + 0);
}

TLevel* TMyBrush::Owner() const {
    Trace(TracePainter + 1);
    return OwnerLevel;
}

} // namespace wx
