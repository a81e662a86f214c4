#include "datagen/object_group_writer.h"

namespace wx::datagen {

void WriteObjectGroupStart(TypedWriter& writer, const ObjectGroupStart& start) {
    writer.Int32(start.StoredLeadingLength.value_or(static_cast<int32_t>(start.LeadingBlock.size())));
    writer.Bytes(start.LeadingBlock);
    if (start.GroupName) {
        writer.Int32(ObjectGroupHeaderCount);
        writer.String(*start.GroupName);
        writer.Zeros(32);
    }
}

void WriteObjectGroupCounts(TypedWriter& writer, const ObjectGroupCounts& counts) {
    writer.Int32(counts.Figures);
    writer.Int32(counts.Reserved);
    writer.Int32(counts.SplineObjects);
    writer.Int32(counts.Winds);
    writer.Int32(counts.Waters);
    writer.Int32(counts.SkyFlag);
    writer.Int32(counts.Boosts);
}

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

std::vector<uint8_t> ObjectMeshFile(const ObjectGroupStart& start, const MeshSectionList& sections,
                                    float maxEdgeLength) {
    TypedWriter writer;
    WriteObjectGroupStart(writer, start);
    WriteObjectGroupCounts(writer, {});
    writer.Int32(ObjectGroupMeshMarker);
    WriteObjectGroupMesh(writer, sections, maxEdgeLength);
    WriteObjectGroupTail(writer, {});
    return writer.Take();
}

std::vector<uint8_t> FrameAnimFile(const ObjectGroupStart& start, const FrameAnimRecord& record) {
    TypedWriter writer;
    WriteObjectGroupStart(writer, start);
    WriteObjectGroupCounts(writer, {});
    writer.Int32(0);
    writer.Int32(ObjectGroupFrameAnimMarker);
    WriteFrameAnim(writer, record);
    return writer.Take();
}

std::vector<uint8_t> LevelSoundFile(const ObjectGroupStart& start, const LevelSoundRecord& record) {
    ObjectGroupStart withHeader = start;
    if (!withHeader.GroupName) {
        withHeader.GroupName = "Untitled";
    }
    TypedWriter writer;
    WriteObjectGroupStart(writer, withHeader);
    writer.Int32(ObjectGroupHeaderCount);
    WriteLevelSound(writer, record);
    return writer.Take();
}

} // namespace wx::datagen
