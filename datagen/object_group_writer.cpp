/*
 * Builds object-group files and the level file's group records by appending to a TypedWriter from
 * front to back. Nothing is patched afterwards, so each count or marker goes out before the data
 * it announces, and the order of the calls is the format itself. WriteObjectGroupFile does the
 * work for mesh, animation and figure files, whose functions just fill in the parts they need;
 * level sounds take a separate, shorter path. The start, counts and tail functions let a caller
 * assemble a file piece by piece.
 */
#include "datagen/object_group_writer.h"

namespace wx::datagen {

namespace {

void WriteIndexList(TypedWriter& writer, const std::vector<int32_t>& indexes) {
    writer.Int32(static_cast<int32_t>(indexes.size()));
    for (const int32_t index : indexes) {
        writer.Int32(index);
    }
}

} // namespace

void WriteObjectGroupStart(TypedWriter& writer, const ObjectGroupStart& start) {
    // A stored length replaces just the number; the leading block below is still written in full,
    // so the two may differ.
    writer.Int32(start.StoredLeadingLength.value_or(static_cast<int32_t>(start.LeadingBlock.size())));
    writer.Bytes(start.LeadingBlock);
    // Without a name no -1 is written, and the caller's first count directly follows the leading
    // block.
    if (start.GroupName) {
        writer.Int32(ObjectGroupHeaderCount);
        writer.String(*start.GroupName);
        writer.Zeros(32);
    }
}

// With zeros throughout, these 28 bytes equal what WriteObjectGroupFile writes for empty lists and
// no sky. The mesh marker is left to the caller.
void WriteObjectGroupCounts(TypedWriter& writer, const ObjectGroupCounts& counts) {
    writer.Int32(counts.Figures);
    writer.Int32(counts.Reserved);
    writer.Int32(counts.SplineObjects);
    writer.Int32(counts.Winds);
    writer.Int32(counts.Waters);
    writer.Int32(counts.SkyFlag);
    writer.Int32(counts.Boosts);
}

// A set count of 0 is not the same as an unset one: the first writes 1113 and then 0, the second a
// single 0. The layout must stay in step with the end of WriteObjectGroupFile.
void WriteObjectGroupTail(TypedWriter& writer, const ObjectGroupTail& tail) {
    writer.Int32(tail.SplineAnimations);
    if (tail.AttachedEmitters) {
        writer.Int32(ObjectGroupAttachedEmittersMarker);
        writer.Int32(*tail.AttachedEmitters);
    } else {
        writer.Int32(0);
    }
    if (tail.FreeEmitters) {
        writer.Int32(ObjectGroupFreeEmittersMarker);
        writer.Int32(*tail.FreeEmitters);
    } else {
        writer.Int32(0);
    }
    writer.Zeros(36);
}

std::vector<uint8_t> WriteObjectGroupFile(const ObjectGroupFile& file) {
    TypedWriter writer;
    WriteObjectGroupStart(writer, file.Start);
    // This is the first count, the place where -1 would announce a header; an empty list writes 0
    // and so cannot be mistaken for one.
    writer.Int32(static_cast<int32_t>(file.Figures.size()));
    for (const FigureRecord& figure : file.Figures) {
        WriteFigureRecord(writer, figure);
    }
    writer.Int32(file.Reserved);
    writer.Int32(static_cast<int32_t>(file.SplineObjects.size()));
    for (const SplineObjectRecord& object : file.SplineObjects) {
        WriteSplineObject(writer, object);
    }
    writer.Int32(static_cast<int32_t>(file.Winds.size()));
    for (const WindRecord& wind : file.Winds) {
        WriteWind(writer, wind);
    }
    writer.Int32(static_cast<int32_t>(file.Waters.size()));
    for (const WaterRecord& water : file.Waters) {
        WriteWater(writer, water);
    }
    writer.Int32(file.Sky ? 1 : 0);
    if (file.Sky) {
        WriteSky(writer, *file.Sky);
    }
    writer.Int32(static_cast<int32_t>(file.Boosts.size()));
    for (const BoostRecord& boost : file.Boosts) {
        WriteBoost(writer, boost);
    }
    // The mesh marker is written even when there is no mesh, and it comes before the animation
    // marker, so a file can hold both parts.
    writer.Int32(file.Mesh ? ObjectGroupMeshMarker : 0);
    if (file.Mesh) {
        WriteObjectGroupMesh(writer, file.Mesh->Sections, file.Mesh->MaxEdgeLength);
    }
    if (file.FrameAnim) {
        writer.Int32(ObjectGroupFrameAnimMarker);
        WriteFrameAnim(writer, *file.FrameAnim);
        // The animation record ends the file, so this path skips the emitter markers and the 36
        // reserved bytes too.
        return writer.Take();
    }
    // This count takes the place of the animation marker: a reader tells the two apart by the
    // value 1112.
    writer.Int32(static_cast<int32_t>(file.SplineAnims.size()));
    for (const SplineAnimRecord& animation : file.SplineAnims) {
        WriteSplineAnim(writer, animation);
    }
    if (file.AttachedEmitters) {
        writer.Int32(ObjectGroupAttachedEmittersMarker);
        writer.Int32(static_cast<int32_t>(file.AttachedEmitters->size()));
        for (const AttachedEmitterRecord& attached : *file.AttachedEmitters) {
            writer.Int32(attached.ObjectIndex);
            WriteDropEmitter(writer, attached.Emitter);
        }
    } else {
        writer.Int32(0);
    }
    if (file.FreeEmitters) {
        writer.Int32(ObjectGroupFreeEmittersMarker);
        writer.Int32(static_cast<int32_t>(file.FreeEmitters->size()));
        for (const DropEmitterRecord& emitter : *file.FreeEmitters) {
            WriteDropEmitter(writer, emitter);
        }
    } else {
        writer.Int32(0);
    }
    writer.Zeros(36);
    return writer.Take();
}

std::vector<uint8_t> ObjectMeshFile(const ObjectGroupStart& start, const MeshSectionList& sections,
                                    float maxEdgeLength) {
    ObjectGroupFile file;
    file.Start = start;
    // Setting the mesh, even with an empty section list, is what makes the marker 1111 appear.
    file.Mesh = ObjectGroupMesh{sections, maxEdgeLength};
    return WriteObjectGroupFile(file);
}

std::vector<uint8_t> FrameAnimFile(const ObjectGroupStart& start, const FrameAnimRecord& record) {
    ObjectGroupFile file;
    file.Start = start;
    file.FrameAnim = record;
    return WriteObjectGroupFile(file);
}

std::vector<uint8_t> LevelSoundFile(const ObjectGroupStart& start, const LevelSoundRecord& record) {
    ObjectGroupStart withHeader = start;
    // The second -1 means a level sound only behind a header. Without a name the header would be
    // left out, and the -1 below would itself be read as the start of one, so a name is forced on
    // the copy.
    if (!withHeader.GroupName) {
        withHeader.GroupName = "Untitled";
    }
    TypedWriter writer;
    WriteObjectGroupStart(writer, withHeader);
    writer.Int32(ObjectGroupHeaderCount);
    WriteLevelSound(writer, record);
    return writer.Take();
}

std::vector<uint8_t> FigureFile(const ObjectGroupStart& start, const std::vector<FigureRecord>& records) {
    ObjectGroupFile file;
    file.Start = start;
    file.Figures = records;
    return WriteObjectGroupFile(file);
}

// Waters come before winds here, the reverse of their order in the object-group file. An empty
// index list still writes its count of 0.
void WriteGroupRecord(TypedWriter& writer, const GroupRecord& record) {
    writer.String(record.Name);
    WriteIndexList(writer, record.SplineObjects);
    WriteIndexList(writer, record.Waters);
    WriteIndexList(writer, record.Winds);
    WriteIndexList(writer, record.Boosts);
    writer.Bool(record.Sky);
    writer.Zeros(32);
}

void WriteGroupSection(TypedWriter& writer, std::span<const GroupRecord> groups) {
    writer.Int32(static_cast<int32_t>(groups.size()));
    for (const GroupRecord& group : groups) {
        WriteGroupRecord(writer, group);
    }
    writer.Zeros(16);
}

// The current group has no count in front of it, since exactly one is expected; without named
// groups the section still adds a count of 0 and its 16 reserved bytes.
std::vector<uint8_t> LevelObjectGroups(const GroupRecord& current, std::span<const GroupRecord> named) {
    TypedWriter writer;
    WriteGroupRecord(writer, current);
    WriteGroupSection(writer, named);
    return writer.Take();
}

} // namespace wx::datagen
