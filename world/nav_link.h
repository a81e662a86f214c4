#pragma once
// One link of the navigation map: from an area to a neighbour, with the controls that pass it. The same
// 16-byte record is stored in the level file, held by the map and copied whole into a computer player's
// steering link, so its layout is fixed: target, the bytes L, R, m, J, B, two reserved bytes, the length
// as a Single and four reserved bytes.

#include <array>
#include <cstdint>

namespace wx {

struct TAI_Link {
    uint8_t Target = 0;
    uint8_t FlagL = 0;
    uint8_t FlagR = 0;
    // Carried along; the steering does not read it.
    uint8_t FlagM = 0;
    uint8_t FlagJ = 0;
    uint8_t FlagB = 0;
    std::array<uint8_t, 2> Reserved{};
    float Length = 0.0f;
    int32_t Reserved2 = 0;
};
static_assert(sizeof(TAI_Link) == 16, "a navigation link is stored as 16 bytes");

} // namespace wx
