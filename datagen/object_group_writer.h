#pragma once
// The object-group file (".gms" below "Objects\") and the group records of the level file.
//
// The file: an Int32 length and that many leading bytes (skipped by the game); the first count, where -1
// announces the group header (name, 32 reserved bytes) and the first count again, and a second -1 a level
// sound record that ends the file; then the figure records, a reserved Int32, the counts (each followed by
// its records) of spline objects, wind areas and waters, the sky flag (1: a sky record follows), the boost
// count and the boost records, the mesh marker (1111: a mesh part follows), the frame-animation marker
// (1112: an animation record follows and ends the file) or else the spline-animation count and records,
// the attached-emitter marker 1113 (a count, then per emitter an Int32 index into the group's spline
// objects and the emitter record) and the free-emitter marker 1114 (a count and the emitter records), and
// 36 reserved bytes. Wind areas, boosts and spline animations name objects by their index among the
// group's spline objects.
//
// A group record of the level file: the name, four index lists (Int32 count, then Int32 indexes into the
// level's spline objects, waters, wind areas and boosts), a sky byte and 32 reserved bytes. The group
// section is an Int32 count, the records and 16 reserved bytes; the level file holds one record for the
// current group and then the section of the named groups.

#include "datagen/boost_writer.h"
#include "datagen/figure_writer.h"
#include "datagen/frm_anim_writer.h"
#include "datagen/level_sound_writer.h"
#include "datagen/mesh_writer.h"
#include "datagen/particle_writer.h"
#include "datagen/sky_writer.h"
#include "datagen/spline_anim_writer.h"
#include "datagen/spline_obj_writer.h"
#include "datagen/typed_writer.h"
#include "datagen/water_writer.h"
#include "datagen/wind_writer.h"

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

// The mesh part behind the marker 1111.
struct ObjectGroupMesh {
    MeshSectionList Sections;
    float MaxEdgeLength = 0.0f;
};

// An emitter that rides on one of the group's spline objects.
struct AttachedEmitterRecord {
    int32_t ObjectIndex = 0;
    DropEmitterRecord Emitter;
};

// A whole object-group file with records of every kind.
struct ObjectGroupFile {
    ObjectGroupStart Start;
    std::vector<FigureRecord> Figures;
    int32_t Reserved = 0;
    std::vector<SplineObjectRecord> SplineObjects;
    std::vector<WindRecord> Winds;
    std::vector<WaterRecord> Waters;
    // Without a sky the flag is 0.
    std::optional<SkyRecord> Sky;
    std::vector<BoostRecord> Boosts;
    std::optional<ObjectGroupMesh> Mesh;
    // With an animation the file ends after its record; the lists below are not written.
    std::optional<FrameAnimRecord> FrameAnim;
    std::vector<SplineAnimRecord> SplineAnims;
    // Each marker is written with its list only when the list is set.
    std::optional<std::vector<AttachedEmitterRecord>> AttachedEmitters;
    std::optional<std::vector<DropEmitterRecord>> FreeEmitters;
};

std::vector<uint8_t> WriteObjectGroupFile(const ObjectGroupFile& file);

// An object file: empty counts, the mesh marker, the mesh part and an empty tail.
std::vector<uint8_t> ObjectMeshFile(const ObjectGroupStart& start, const MeshSectionList& sections,
                                    float maxEdgeLength);
// An animation file: empty counts, no mesh, the frame-animation marker and the record.
std::vector<uint8_t> FrameAnimFile(const ObjectGroupStart& start, const FrameAnimRecord& record);
// A level sound file: the group header (its name from start, "Untitled" without one), the second -1 and the
// emitter record.
std::vector<uint8_t> LevelSoundFile(const ObjectGroupStart& start, const LevelSoundRecord& record);
// A figure file holding the records (the game reads the first) and every other list empty.
std::vector<uint8_t> FigureFile(const ObjectGroupStart& start, const std::vector<FigureRecord>& records);

// One group of the level file.
struct GroupRecord {
    std::string Name = "Untitled";
    std::vector<int32_t> SplineObjects;
    std::vector<int32_t> Waters;
    std::vector<int32_t> Winds;
    std::vector<int32_t> Boosts;
    bool Sky = false;
};

void WriteGroupRecord(TypedWriter& writer, const GroupRecord& record);
// The named groups: count, records, 16 reserved bytes.
void WriteGroupSection(TypedWriter& writer, std::span<const GroupRecord> groups);
// The level file's object-group block after its non-zero marker (LevelFile::ObjectGroups): the current
// group's record, then the named groups' section.
std::vector<uint8_t> LevelObjectGroups(const GroupRecord& current, std::span<const GroupRecord> named);

} // namespace wx::datagen
