#pragma once
// The network status window: a developer window that exists from start to exit and is never shown.

#include <cstdint>

namespace wx {

class TNetStatus {
public:
    // Called with the number of frames a client asks the host to send again; it shows nothing.
    void AddFrameDots(int32_t count);
};

} // namespace wx
