#pragma once
// The object-group file (".gms" below "Objects\"): the frame every object file, animation file, figure
// file and level sound file shares, and the records that have writers so far.
//
// The frame: an Int32 length and that many leading bytes (skipped by the game); the first count, where -1
// announces the group header (name, 32 reserved bytes) and the first count again, and a second -1 a level
// sound record that ends the file; then the figure records, a reserved Int32, the counts (each followed by
// its records) of spline objects, wind areas and waters, the sky flag (1: a sky record follows), the boost
// count, the mesh marker (1111: a mesh part follows), the frame-animation marker (1112: an animation record
// follows and ends the file) or else the spline-animation count, the attached-emitter marker 1113 and the
// free-emitter marker 1114 (each with a count), and 36 reserved bytes.
//
// Records of world objects (figures, spline objects, winds, waters, sky, boosts, spline animations,
// emitters) have no writers here; the counts can still be written, for tests of readers that must refuse
// them.

#include "datagen/frm_anim_writer.h"
#include "datagen/level_sound_writer.h"
#include "datagen/mesh_writer.h"
#include "datagen/typed_writer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wx::datagen {

constexpr int32_t ObjectGroupHeaderCount = -1;
constexpr int32_t ObjectGroupMeshMarker = 1111;
constexpr int32_t ObjectGroupFrameAnimMarker = 1112;
constexpr int32_t ObjectGroupAttachedEmittersMarker = 1113;
constexpr int32_t ObjectGroupFreeEmittersMarker = 1114;

// The leading block and the optional group header.
struct ObjectGroupStart {
    std::vector<uint8_t> LeadingBlock;
    std::optional<std::string> GroupName;
    // Written in place of the leading block's length when set.
    std::optional<int32_t> StoredLeadingLength;
};

// Writes the leading block and, with a group name, the header; the first count comes next.
void WriteObjectGroupStart(TypedWriter& writer, const ObjectGroupStart& start);

// The counts from the first count to the boost count, without records.
struct ObjectGroupCounts {
    int32_t Figures = 0;
    int32_t Reserved = 0;
    int32_t SplineObjects = 0;
    int32_t Winds = 0;
    int32_t Waters = 0;
    int32_t SkyFlag = 0;
    int32_t Boosts = 0;
};

void WriteObjectGroupCounts(TypedWriter& writer, const ObjectGroupCounts& counts);

// What follows the mesh part when there is no frame animation: the spline-animation count, the emitter
// markers (a marker is written with its count only when the count is set) and the reserved bytes.
struct ObjectGroupTail {
    int32_t SplineAnimations = 0;
    std::optional<int32_t> AttachedEmitters;
    std::optional<int32_t> FreeEmitters;
};

void WriteObjectGroupTail(TypedWriter& writer, const ObjectGroupTail& tail);

// An object file: empty counts, the mesh marker, the mesh part and an empty tail.
std::vector<uint8_t> ObjectMeshFile(const ObjectGroupStart& start, const MeshSectionList& sections,
                                    float maxEdgeLength);
// An animation file: empty counts, no mesh, the frame-animation marker and the record.
std::vector<uint8_t> FrameAnimFile(const ObjectGroupStart& start, const FrameAnimRecord& record);
// A level sound file: the group header (its name from start, "Untitled" without one), the second -1 and the
// emitter record.
std::vector<uint8_t> LevelSoundFile(const ObjectGroupStart& start, const LevelSoundRecord& record);

} // namespace wx::datagen
