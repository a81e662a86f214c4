#pragma once
// The floating-point mode the simulation runs in.
//
// A driver, a sound library or a plug-in can leave the floating-point unit in another rounding mode or
// with denormals flushed to zero, and either would change the simulation's results on that machine
// alone. The main loop resets the mode at every tick and at the start of every play step.

namespace wx {

// Round to nearest, every exception masked, denormals kept (no flush-to-zero, no denormals-are-zero).
void ResetFloatingPointMode();

} // namespace wx
