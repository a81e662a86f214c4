#pragma once
// The network session object: hosting and joining sessions, the queue of received messages and LAN
// discovery. The session layer under it comes later; until then no session can be hosted or joined, and
// every operation that needs one reports failure or does nothing.

#include <cstdint>
#include <string>

namespace wx {

constexpr int32_t NetResultOk = 0;
// The generic failure result of a session call.
constexpr int32_t NetResultFailed = static_cast<int32_t>(0x80004005u);

// The port the start-up hosts on for a moment so that the firewall asks whether to let the game through.
constexpr int32_t FirewallProbePort = 25999;

class TICSNetwork {
public:
    // An object with no session.
    TICSNetwork();

    // Hosts a session on the port; with probe the session ignores every message it receives. Returns
    // NetResultOk, or the failure result, which is also kept in ErrorCode.
    int32_t Host(const std::u16string& sessionName, const std::u16string& playerName, bool probe, int32_t unused,
                 int32_t port);
    // Stops LAN discovery and closes the session at once.
    void CloseSession();
    // Advances LAN discovery by the elapsed steps.
    void LanTick(int32_t steps);

    // The last failure result of a session call.
    int32_t ErrorCode = NetResultOk;
    // Received LAN announcements are passed on only while set.
    bool LanDiscoveryActive = false;
};

// The program's session object; nullptr while none exists. Owned by the game manager.
inline TICSNetwork* Network = nullptr;

// Hands at most limit queued received messages to the session's handler, on the main thread.
void DispatchNetMessages(TICSNetwork& session, int32_t limit);

} // namespace wx
