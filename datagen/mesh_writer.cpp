/*
 * Serialises splines, mesh headers and tagged mesh sections through a TypedWriter. MeshSectionList
 * buffers its sections in Body and counts them as they are added, because the count has to come
 * out ahead of the sections and is known only at the end. Each section method starts with Begin,
 * appends its payload and returns the list, so calls can be chained, and Write then copies count
 * and body to the target. Field order and the conditions on optional fields are the format itself:
 * nothing written marks where a field starts, so a reader has to take the same branches.
 */
#include "datagen/mesh_writer.h"

namespace wx::datagen {

namespace {

// An empty span still writes its count of 0, so the section stays readable; three points give a
// count of 3 and six floats.
void WritePoints(TypedWriter& writer, std::span<const MeshPoint> points) {
    writer.Int32(static_cast<int32_t>(points.size()));
    for (const MeshPoint& point : points) {
        writer.Single(point.X).Single(point.Y);
    }
}

} // namespace

SplineRecord SplineSide(MeshPoint p0, MeshPoint h0, MeshPoint p1, MeshPoint h1) {
    SplineRecord record;
    record.P0 = p0;
    record.H0 = h0;
    record.P1 = p1;
    record.H1 = h1;
    return record;
}

// The second handle is negated because handles are relative to their own end point. From (0,0) to
// (30,0) they are (10,0) and (-10,0), which puts the control points at 10 and 20, evenly spaced
// along the line.
SplineRecord StraightSpline(MeshPoint p0, MeshPoint p1) {
    const float dx = (p1.X - p0.X) / 3.0f;
    const float dy = (p1.Y - p0.Y) / 3.0f;
    return SplineSide(p0, {dx, dy}, p1, {-dx, -dy});
}

// Both end points go out before both handles, unlike the argument order of SplineSide. The sizes
// add up to SplineRecordBytes: 32 for the points, 12 for widths and segment count, 2 for the flags
// and 32 zeros make 78.
void WriteSpline(TypedWriter& writer, const SplineRecord& record) {
    writer.Single(record.P0.X).Single(record.P0.Y);
    writer.Single(record.P1.X).Single(record.P1.Y);
    writer.Single(record.H0.X).Single(record.H0.Y);
    writer.Single(record.H1.X).Single(record.H1.Y);
    writer.Single(record.Width1).Single(record.Width2).Int32(record.SegmentCount);
    writer.Byte(record.Flag1).Byte(record.Flag2).Zeros(32);
}

void WriteMeshHeader(TypedWriter& writer, const MeshHeader& header) {
    writer.Int32(header.MasterIndex).Int32(header.Reserved).Single(header.MaxEdgeLength);
    writer.Int32(header.TextureIndex).String(header.TexturePath);
    // Both conditions must hold: index -1 with a non-empty path still writes the mapping fields.
    if (header.TextureIndex == -1 && header.TexturePath.empty()) {
        return;
    }
    writer.Bool(header.TextureFromSource);
    writer.Single(header.TextureOffsetX).Single(header.TextureOffsetY);
    writer.Single(header.TextureScaleU).Single(header.TextureScaleV).Single(header.TextureRotation);
}

// The only place that raises SectionCount, so a section added without it would leave the stored
// count too low. The returned writer is Body itself, positioned right after the id.
TypedWriter& MeshSectionList::Begin(int32_t id) {
    ++SectionCount;
    return Body.Int32(id);
}

MeshSectionList& MeshSectionList::Colours(std::span<const uint32_t> packedColours, RleChannels stored) {
    TypedWriter& writer = Begin(MeshSectionColours);
    // With no colours the section is just a zero count, and the stored channels have no effect.
    if (packedColours.empty()) {
        writer.Int32(0);
    } else {
        writer.RleImage(packedColours, stored);
    }
    return *this;
}

MeshSectionList& MeshSectionList::SourceOutline(std::span<const MeshPoint> points) {
    WritePoints(Begin(MeshSectionSourceOutline), points);
    return *this;
}

MeshSectionList& MeshSectionList::WorkingOutline(std::span<const MeshPoint> points) {
    WritePoints(Begin(MeshSectionWorkingOutline), points);
    return *this;
}

MeshSectionList& MeshSectionList::Vertices(std::span<const MeshPoint> points) {
    WritePoints(Begin(MeshSectionVertices), points);
    return *this;
}

MeshSectionList& MeshSectionList::Triangles(std::span<const MeshTriangleRecord> triangles) {
    TypedWriter& writer = Begin(MeshSectionTriangles);
    writer.Int32(static_cast<int32_t>(triangles.size()));
    for (const MeshTriangleRecord& triangle : triangles) {
        writer.Int32(triangle.A).Int32(triangle.B).Int32(triangle.C);
    }
    return *this;
}

MeshSectionList& MeshSectionList::EdgeRing(std::span<const MeshEdgeRecord> entries) {
    TypedWriter& writer = Begin(MeshSectionEdgeRing);
    writer.Int32(static_cast<int32_t>(entries.size()));
    for (const MeshEdgeRecord& entry : entries) {
        writer.Int32(entry.Vertex).Int32(entry.Previous).Int32(entry.Next).Single(entry.ParamA).Single(entry.ParamB);
    }
    return *this;
}

// The presence byte is written either way, and the material's fields follow only when it is set.
MeshSectionList& MeshSectionList::Material(const std::optional<MaterialRecord>& record) {
    TypedWriter& writer = Begin(MeshSectionMaterial);
    writer.Bool(record.has_value());
    if (record) {
        WriteMaterial(writer, *record);
    }
    return *this;
}

MeshSectionList& MeshSectionList::Surface(const MeshSurfaceRecord& record) {
    TypedWriter& writer = Begin(MeshSectionSurface);
    writer.Single(record.SkidValue).Single(record.StickValue);
    writer.Bool(record.MainColour.has_value());
    if (record.MainColour) {
        writer.Color(*record.MainColour);
    }
    writer.Bool(record.SecondColour.has_value());
    if (record.SecondColour) {
        writer.Color(*record.SecondColour);
    }
    writer.Byte(record.AlphaRefMarker);
    // The marker byte is always written, but its value decides whether the float follows. With any
    // other marker, such as 0, AlphaRef is left out and the tint marker comes next; the tint below
    // works the same way.
    if (record.AlphaRefMarker == MeshSurfaceAlphaRefMarker) {
        writer.Single(record.AlphaRef);
    }
    writer.Byte(record.TintMarker);
    if (record.TintMarker == MeshSurfaceTintMarker) {
        writer.Color(record.Tint);
    }
    writer.Zeros(4);
    return *this;
}

MeshSectionList& MeshSectionList::OutlineFlags(std::span<const uint8_t> flags) {
    TypedWriter& writer = Begin(MeshSectionOutlineFlags);
    // Packing comes first because the packed size is stored ahead of the packed bytes, after the
    // number of unpacked flags.
    const std::vector<uint8_t> packed = RlePack(flags);
    writer.Int32(static_cast<int32_t>(flags.size())).Int32(static_cast<int32_t>(packed.size())).Bytes(packed);
    return *this;
}

MeshSectionList& MeshSectionList::Texture(const MeshTextureRecord& record) {
    TypedWriter& writer = Begin(MeshSectionTexture);
    writer.String(record.Path);
    writer.Single(record.TextureOffsetX).Single(record.TextureOffsetY);
    writer.Single(record.TextureScaleU).Single(record.TextureScaleV).Single(record.TextureRotation);
    // The source flag follows the mapping values here, whereas the mesh header stores it before
    // them.
    writer.Bool(record.TextureFromSource).Zeros(1);
    return *this;
}

// The payload is copied as it is, without a length, so any count the section needs must already be
// in it. Even an empty payload counts as a section.
MeshSectionList& MeshSectionList::Raw(int32_t id, std::span<const uint8_t> payload) {
    Begin(id).Bytes(payload);
    return *this;
}

// Leaves the list unchanged, so it can be written again or extended afterwards.
void MeshSectionList::Write(TypedWriter& writer) const {
    writer.Int32(SectionCount).Bytes(Body.Data());
}

void WriteObjectGroupMesh(TypedWriter& writer, const MeshSectionList& sections, float maxEdgeLength) {
    sections.Write(writer);
    writer.Single(maxEdgeLength).Zeros(32);
}

// All five sections are written even when their vectors are empty, so the count is always 5.
void WriteMeshCache(TypedWriter& writer, const MeshCacheContent& content) {
    MeshSectionList sections;
    sections.WorkingOutline(content.Outline)
        .OutlineFlags(content.OutlineFlags)
        .Vertices(content.Vertices)
        .Triangles(content.Triangles)
        .EdgeRing(content.EdgeRing);
    sections.Write(writer);
}

} // namespace wx::datagen
