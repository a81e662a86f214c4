#pragma once
// The navigation map of the computer players: areas of the level joined by links that tell a steering
// character which way to roll, when to jump and when to brake.
//
// This is the part of the map that the level relies on: it is made with the level, given the level, and
// freed with it. Reading the map, the area lookup and route planning live with the navigation rules; until
// then the map holds no areas.

#include "core/my_geometry.h"

#include <cstdint>

namespace wx {

class TLevel;

class TAI {
public:
    explicit TAI(TLevel* level);
    TAI(const TAI&) = delete;
    TAI& operator=(const TAI&) = delete;

    // The area under the point; 0, outside every area, while the map holds none.
    uint8_t AreaAt(const TMyPoint& point) const;

    TLevel* Level = nullptr;
};

} // namespace wx
