#pragma once

namespace wx {

// Keeps the GL driver modules that are loaded now loaded to the end of the process. A driver is otherwise
// unloaded with the last GL window and loaded again with the next one (a device reset, a mode switch),
// and what it leaves behind turns into allocations of a module that no longer exists, which the leak
// checker reports against the program.
void PinLoadedGlDrivers();

} // namespace wx
