#include "tools/color_pick.h"

#include "core/det_math.h"
#include "core/trace.h"

namespace wx {

namespace {

// The conversion keeps the low 8 bits of each truncated product, as the colour buffer of the window did:
// a component above 1 wraps (1.2 gives 306, whose low byte is 50). The product is formed in double, where a
// Single times 255 is exact; a NaN or an infinity truncates to a fixed value instead of undefined behaviour.
uint32_t ComponentByte(float value) {
    Trace(TraceColorPick + 0);
    return static_cast<uint32_t>(TruncInt(static_cast<double>(value) * 255.0)) & 0xFFu;
}

} // namespace

TColorPicker::TColorPicker() {
    Trace(TraceColorPick + 1);
}

uint32_t TColorPicker::Color4fToColor(const TColor4f& color) const {
    Trace(TraceColorPick + 2);
    return ComponentByte(color.B) << 16 | ComponentByte(color.G) << 8 | ComponentByte(color.R);
}

} // namespace wx
