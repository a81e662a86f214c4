#pragma once
// The editor's brush and painting overlay.
//
// Both are remnants of the level editor that take part in play only by existing: every level owns a
// brush for as long as it lives, and one painter lives for the whole process. Nothing in the game reads
// the brush's settings or uses the painter, so neither keeps any.

namespace wx {

class TLevel;

class TMyBrush {
public:
    // The level creates its brush with itself as owner and destroys it with itself.
    explicit TMyBrush(TLevel* owner);

    TLevel* Owner() const;

private:
    TLevel* OwnerLevel;
};

class TPainter {};

// The one painter, created with the program's static objects.
extern TPainter* const Painter;

} // namespace wx
