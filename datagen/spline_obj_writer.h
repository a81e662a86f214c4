#pragma once
// The spline-object record of level files and object-group files.
//
// Four spline records (top, right, bottom, left), the grid, name, solid flag and mode, then either the
// texture-mode part (texture index or path, alpha threshold, one section list) or the object-mode part
// (object file and its meshes, each a header and a section list), the side-walk block, the two
// pass-through flags, the frame-animation name and 18 reserved bytes.
//
// The side-walk block comes in two forms. The current one starts with -999 and a count of side walks, each
// with its own texture path, arrays and section list, and ends with the layer. The older one holds a single
// side walk whose first value is a texture index: the reader replaces it by the index of a non-empty path,
// and reads a section list for a side walk that has a texture, or else one more Int32 (-1 removes the side
// walk again); its layer lies inside the block.

#include "datagen/mesh_writer.h"
#include "datagen/typed_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace wx::datagen {

constexpr int32_t SplineObjectTextureMode = 1;
constexpr int32_t SplineObjectObjectMode = 0;
constexpr int32_t SideWalkListStart = -999;

// The straight 100 x 200 rectangle an object starts with.
std::array<SplineRecord, 4> DefaultSplineRing();
// The straight ring around a rectangle, each handle a third of its side.
std::array<SplineRecord, 4> RectSplineRing(float left, float top, float right, float bottom);

struct SideWalkRecord {
    std::string TexturePath;
    float TextureLengthScale = 0.01f;
    float Width = 20.0f;
    float BaseOffset = -10.0f;
    // Both written when not empty; the point count is that of the width factors.
    std::vector<float> WidthFactors;
    std::vector<float> Offsets;
    bool Flip = false;
    MeshSectionList Sections;
};

// The older single side walk.
struct OldSideWalkRecord {
    // Must not be -999. Replaced by the reader when the path is not empty.
    int32_t TextureIndex = -1;
    std::string TexturePath;
    float TextureLengthScale = 0.01f;
    float Width = 20.0f;
    float BaseOffset = -10.0f;
    // Written when the side walk has a texture (a path, or an index of 0 or more).
    MeshSectionList Sections;
    // Written otherwise: -1 removes the side walk.
    int32_t FollowingIndex = -1;
};

struct SplineObjectMesh {
    MeshHeader Header;
    MeshSectionList Sections;
};

struct SplineObjectRecord {
    std::array<SplineRecord, 4> Splines = DefaultSplineRing();
    int32_t GridColumns = 10;
    int32_t GridRows = 10;
    std::string Name = "Untitled";
    bool Solid = true;
    // 1 texture mode, any other value object mode.
    int16_t Mode = SplineObjectTextureMode;
    bool ReverseOutline = false;

    // Texture mode: with index -1 the path is written.
    int32_t TextureIndex = -1;
    std::string TexturePath;
    int32_t OutlineAlphaThreshold = 200;
    MeshSectionList TextureSections;

    // Object mode.
    std::string ObjectFile;
    std::vector<SplineObjectMesh> Meshes;

    // The older side-walk form instead of the list.
    bool OldSideWalkForm = false;
    std::vector<SideWalkRecord> SideWalks;
    OldSideWalkRecord OldSideWalk;
    int32_t Layer = 0;

    bool CharactersPassThrough = false;
    bool ParticlesPassThrough = false;
    std::string FrameAnimName;
};

void WriteSplineObject(TypedWriter& writer, const SplineObjectRecord& record);

} // namespace wx::datagen
