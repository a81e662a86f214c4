#pragma once
// The colour picker form.
//
// The editing window itself is never shown in the game; what runs is its colour conversion, which the
// layer list uses to show a layer's colours in the hidden editor form.

#include "core/color4f.h"

#include <cstdint>

namespace wx {

class TColorPicker {
public:
    TColorPicker();

    // The screen colour of the first three components (blue, green, red): the low 8 bits of each times
    // 255 truncated towards zero, packed as B << 16 | G << 8 | R, which puts red in the lowest byte, as
    // screen colours have it. Alpha is ignored and the top byte is 0.
    uint32_t Color4fToColor(const TColor4f& color) const;
};

// Set by the program start-up, which owns the form.
inline TColorPicker* ColorPicker = nullptr;

} // namespace wx
