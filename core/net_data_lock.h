#pragma once
// The lock of the data the network threads share with the main thread (the server list and its ping
// cache among them). Readers take it shared; whoever changes the data takes it alone. The start-up owns
// it for the life of the program.

#include <shared_mutex>

namespace wx {

inline std::shared_mutex NetDataLock;

} // namespace wx
