/*
 * Timer calls ignore their name and keep no state, so they can come in any order, even without a
 * matching StartTimer.
 */
#include "core/global_sys.h"

#include "core/trace.h"

namespace wx {

CGlobalSys* GlobalSys = nullptr;

void CGlobalSys::ResetTimers() {
    Trace(TraceGlobalSys + 0);
}

void CGlobalSys::StartTimer(std::string_view /*name*/) {
    Trace(TraceGlobalSys + 1);
}

double CGlobalSys::TimerElapsed(std::string_view /*name*/) {
    Trace(TraceGlobalSys + 2);
    return 0.0;
}

double CGlobalSys::TimerTotal() {
    Trace(TraceGlobalSys + 3);
    return 0.0;
}

} // namespace wx
