/*
 * Traces each call and discards the count, keeping no state.
 */
#include "net/net_status.h"

#include "core/trace.h"

namespace wx {

void TNetStatus::AddFrameDots(int32_t count) {
    Trace(TraceNetStatus + 0);
    static_cast<void>(count);
}

} // namespace wx
