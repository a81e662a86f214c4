#pragma once
// The public list of dedicated servers as the registration centre last gave it. The thread that fetches
// the list replaces it; the game's internet pages read a copy. Both touch it only while holding
// NetDataLock (core/net_data_lock.h): the thread alone, the readers shared.

#include <cstdint>
#include <string>
#include <vector>

namespace wx {

// The port a dedicated server listens on unless its entry or the player names another.
constexpr int32_t DefaultServerPort = 25778;

// One server of the list.
struct TWXServer {
    int32_t Identifier = 0;
    std::u16string Name;
    std::u16string Country;
    std::u16string City;
    std::string Address;
    int32_t Port = DefaultServerPort;
    // The last measured round trip in milliseconds: -1 unknown, 0 not measured yet.
    int32_t Ping = -1;
};

inline std::vector<TWXServer> ServerList;

} // namespace wx
