#pragma once
// The particle path tables: ten direction tables that turn a drop's velocity a little on every move and
// four scale tables that scale its gravity and step. Each drop walks its table one entry a move from a start
// index. The tables come from the simulation's generator seeded with 10, so they are the same on every
// machine and in every run; they are made once at program start by InitParticlePaths.

#include <array>
#include <cstdint>
#include <vector>

namespace wx {

constexpr int32_t PathTableLength = 1024;
constexpr int32_t DirectionTableCount = 10;
constexpr int32_t ScaleTableCount = 4;

// One table: per entry (sin, cos) of a turning angle for a direction table, or (scale, 0) for a scale
// table; and the entries a drop may start at.
struct TPSTracker {
    std::array<std::array<float, 2>, PathTableLength> Entries{};
    std::vector<int32_t> Marks;
    int32_t MarkCount() const { return static_cast<int32_t>(Marks.size()); }
};

// Indexed 1 .. 10 and 1 .. 4; entry 0 is not used.
inline std::array<TPSTracker, DirectionTableCount + 1> DirectionTables{};
inline std::array<TPSTracker, ScaleTableCount + 1> ScaleTables{};

// Builds every table. Leaves the simulation's generator as it found it.
void InitParticlePaths();

} // namespace wx
