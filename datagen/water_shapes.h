#pragma once
// Typed builders of water records: a body of water over a basin, its waves, wave sources and bubble spouts.
//
// A water is a closed outline whose upper edge lies on its level line (Y grows downwards). The builders
// put the surface points close together along that line, so that every one of them is a column of the
// moving surface and no edge of the outline is long enough for the game's mesh refinement to split it;
// the columns are written with the outline's point indexes, which are the mesh's vertex indexes after the
// game rebuilds the body from its outline.
//
// Usage:
//     WaterRecord pool = BasinWater(740.0f, bottomPoints);
//     AddWaves(pool, 3, 4, 2.0f, 30);
//     AddBubbleSpout(pool, {900.0f, 775.0f}, 0.4f);

#include "datagen/mesh_writer.h"
#include "datagen/water_writer.h"

#include <cstdint>
#include <vector>

namespace wx::datagen {

// The widest gap between two surface points, and between two points of the rest of the outline.
inline constexpr float WaterSurfaceSpacing = 25.0f;
inline constexpr float WaterOutlineSpacing = 100.0f;
// The furthest a crest rises or a trough sinks, as the game limits them.
inline constexpr float WaterWaveLimit = 50.0f;

// The body over a basin: bottom runs left to right below the level line (at least two points); the surface
// joins its first and last point's X at the level line. Each column may rise as far as the basin's floor
// below it allows (the distance down to bottom, less 2, at most 50) and sink 50. The body calms slowly,
// shows a bright strip on its surface and throws "Effects\kvapka7.png" drops when it splashes.
WaterRecord BasinWater(float levelLine, const std::vector<MeshPoint>& bottom);
// A rectangular pool.
WaterRecord PoolWater(float left, float right, float levelLine, float bottom);

// Random waves: sources of them, each pushing width columns to each side with up to amplitude, choosing a
// new place every period updates.
void AddWaves(WaterRecord& water, int32_t sources, int32_t width, float amplitude, int32_t period);
// A spout releasing rate bubbles per update at the point, straight up in a cone of spread radians each way;
// push is how hard its bubbles push the skin of characters they rise through.
void AddBubbleSpout(WaterRecord& water, MeshPoint at, float rate, float spread = 0.35f, float push = 0.04f);

} // namespace wx::datagen
