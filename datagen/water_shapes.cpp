#include "datagen/water_shapes.h"

#include "datagen/particle_shapes.h"

#include <algorithm>
#include <cmath>

namespace wx::datagen {

namespace {

// Points from a (excluded) to b (included), no two further apart than spacing.
void AppendEdge(std::vector<MeshPoint>& points, MeshPoint a, MeshPoint b, float spacing) {
    const float length = std::hypot(b.X - a.X, b.Y - a.Y);
    const int32_t steps = std::max(1, static_cast<int32_t>(std::ceil(length / spacing)));
    for (int32_t k = 1; k <= steps; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        points.push_back({a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t});
    }
}

// The basin's floor at x, along the polyline bottom (left to right).
float BottomAt(const std::vector<MeshPoint>& bottom, float x) {
    for (size_t k = 1; k < bottom.size(); ++k) {
        const MeshPoint& a = bottom[k - 1];
        const MeshPoint& b = bottom[k];
        if (x <= b.X || k + 1 == bottom.size()) {
            const float span = b.X - a.X;
            const float t = span > 0.0f ? std::clamp((x - a.X) / span, 0.0f, 1.0f) : 0.0f;
            return a.Y + (b.Y - a.Y) * t;
        }
    }
    return bottom.front().Y;
}

} // namespace

WaterRecord BasinWater(float levelLine, const std::vector<MeshPoint>& bottom) {
    WaterRecord water;
    if (bottom.size() < 2) {
        return water;
    }
    const float left = bottom.front().X;
    const float right = bottom.back().X;
    water.SeedX = 0.5f * (left + right);
    water.LevelLine = levelLine;

    // The surface first, left to right: its points are the columns 0..n.
    std::vector<MeshPoint>& outline = water.Outline;
    outline.push_back({left, levelLine});
    AppendEdge(outline, {left, levelLine}, {right, levelLine}, WaterSurfaceSpacing);
    const size_t columns = outline.size();
    // Then down and back along the floor to the start; floor ends on the level line are the surface's ends.
    MeshPoint last = outline.back();
    for (auto point = bottom.rbegin(); point != bottom.rend(); ++point) {
        if (point->Y <= levelLine) {
            continue;
        }
        AppendEdge(outline, last, *point, WaterOutlineSpacing);
        last = *point;
    }
    AppendEdge(outline, last, outline.front(), WaterOutlineSpacing);
    // The closing edge ends on the first point, which is there already.
    outline.pop_back();

    for (size_t k = 0; k < columns; ++k) {
        WaterColumnRecord column;
        column.VertexIndex = static_cast<int32_t>(k);
        column.Left = k == 0 ? -1 : static_cast<int32_t>(k) - 1;
        column.Right = k + 1 == columns ? -1 : static_cast<int32_t>(k) + 1;
        const float clearance = BottomAt(bottom, outline[k].X) - levelLine - 2.0f;
        column.RiseLimit = std::clamp(clearance, 0.0f, WaterWaveLimit);
        column.SinkLimit = WaterWaveLimit;
        water.Columns.push_back(column);
    }

    water.StripColour = 0x80A0D0F0u;
    WaterTailRecord tail;
    tail.Damping = 0.985f;
    tail.ParticleTextureName = WaterDropTexture;
    water.Tail = tail;
    return water;
}

WaterRecord PoolWater(float left, float right, float levelLine, float bottom) {
    return BasinWater(levelLine, {{left, bottom}, {right, bottom}});
}

void AddWaves(WaterRecord& water, int32_t sources, int32_t width, float amplitude, int32_t period) {
    if (!water.Tail) {
        water.Tail = WaterTailRecord{};
    }
    water.Tail->Waves = WaterWavesRecord{sources, width, amplitude, period};
}

void AddBubbleSpout(WaterRecord& water, MeshPoint at, float rate, float spread, float push) {
    WaterSpoutRecord spout;
    spout.X = at.X;
    spout.Y = at.Y;
    spout.Rate = rate;
    spout.Spread = spread;
    spout.Direction = 0.0f;
    spout.Speed = 1.0f;
    spout.Push = push;
    water.Spouts.push_back(spout);
}

} // namespace wx::datagen
