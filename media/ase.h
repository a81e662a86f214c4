#pragma once
// The scene-import shell each level creates and frees with itself. Nothing in the game fills it.

#include "core/my_geometry.h"

#include <vector>

namespace wx {

struct TAse_Spline {
    std::vector<TMyPoint> Points;
};

class TAseFile {
public:
    TAseFile() = default;
    ~TAseFile();
    TAseFile(const TAseFile&) = delete;
    TAseFile& operator=(const TAseFile&) = delete;

    int32_t Count() const { return static_cast<int32_t>(Splines.size()); }

    std::vector<TAse_Spline> Splines;
};

} // namespace wx
