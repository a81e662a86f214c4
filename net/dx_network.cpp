#include "net/dx_network.h"

#include "core/trace.h"

namespace wx {

TICSNetwork::TICSNetwork() {
    Trace(TraceNetwork + 0);
}

int32_t TICSNetwork::Host(const std::u16string& sessionName, const std::u16string& playerName, bool probe,
                          int32_t unused, int32_t port) {
    Trace(TraceNetwork + 1);
    static_cast<void>(sessionName);
    static_cast<void>(playerName);
    static_cast<void>(probe);
    static_cast<void>(unused);
    static_cast<void>(port);
    // There is no session layer to host on yet: the session issue makes hosting real. Until then every
    // attempt fails the way a refused host does, so no caller mistakes it for a running session.
    ErrorCode = NetResultFailed;
    return ErrorCode;
}

void TICSNetwork::CloseSession() {
    Trace(TraceNetwork + 2);
    LanDiscoveryActive = false;
}

void TICSNetwork::LanTick(int32_t steps) {
    Trace(TraceNetwork + 3);
    static_cast<void>(steps);
}

void DispatchNetMessages(TICSNetwork& session, int32_t limit) {
    Trace(TraceNetwork + 4);
    // Nothing fills a queue before the session layer exists.
    static_cast<void>(session);
    static_cast<void>(limit);
}

} // namespace wx
