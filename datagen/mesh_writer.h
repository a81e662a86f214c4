#pragma once
// The spline record, the mesh header and the tagged mesh section list of level files, object-group files
// and mesh cache files.
//
// A section list is an Int32 section count and then the sections, each an Int32 id and its payload. The
// builder keeps the sections in the order they are added, so a test can repeat ids, put them in any order
// or add ids the reader does not know.

#include "datagen/material_writer.h"
#include "datagen/typed_writer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wx::datagen {

constexpr size_t SplineRecordBytes = 78;
constexpr size_t MeshEdgeRecordBytes = 20;

// The section ids the reader knows.
constexpr int32_t MeshSectionColours = 1;
constexpr int32_t MeshSectionSourceOutline = 3;
constexpr int32_t MeshSectionWorkingOutline = 4;
constexpr int32_t MeshSectionVertices = 5;
constexpr int32_t MeshSectionTriangles = 6;
constexpr int32_t MeshSectionEdgeRing = 7;
constexpr int32_t MeshSectionMaterial = 8;
constexpr int32_t MeshSectionSurface = 9;
constexpr int32_t MeshSectionOutlineFlags = 10;
constexpr int32_t MeshSectionTexture = 11;

constexpr uint8_t MeshSurfaceAlphaRefMarker = 202;
constexpr uint8_t MeshSurfaceTintMarker = 222;

struct MeshPoint {
    float X = 0.0f;
    float Y = 0.0f;
};

// P0, P1, H0, H1 (handles relative to their end points), two widths, segment count, two flags, 32 reserved
// bytes.
struct SplineRecord {
    MeshPoint P0;
    MeshPoint P1;
    MeshPoint H0;
    MeshPoint H1;
    float Width1 = 10.0f;
    float Width2 = 10.0f;
    int32_t SegmentCount = 10;
    uint8_t Flag1 = 0;
    uint8_t Flag2 = 0;
};

// A spline from its two end points and their handles, the other fields at their defaults.
SplineRecord SplineSide(MeshPoint p0, MeshPoint h0, MeshPoint p1, MeshPoint h1);
// A straight spline from p0 to p1, each handle a third of it.
SplineRecord StraightSpline(MeshPoint p0, MeshPoint p1);

void WriteSpline(TypedWriter& writer, const SplineRecord& record);

// The header before each mesh of an object-mode level object. With texture index -1 and an empty path the
// header ends after the path (the reader stops there); otherwise the mapping fields follow.
struct MeshHeader {
    // Outside the multi-mesh's meshes: no master.
    int32_t MasterIndex = -1;
    int32_t Reserved = 0;
    // 0 stands for the default length.
    float MaxEdgeLength = 0.0f;
    int32_t TextureIndex = -1;
    std::string TexturePath;
    bool TextureFromSource = false;
    float TextureOffsetX = 0.0f;
    float TextureOffsetY = 0.0f;
    float TextureScaleU = 1.0f;
    float TextureScaleV = 1.0f;
    float TextureRotation = 0.0f;
};

void WriteMeshHeader(TypedWriter& writer, const MeshHeader& header);

// Indices are stored as Int32; the reader keeps them as 16-bit values.
struct MeshTriangleRecord {
    int32_t A = 0;
    int32_t B = 0;
    int32_t C = 0;
};

struct MeshEdgeRecord {
    int32_t Vertex = 0;
    int32_t Previous = 0;
    int32_t Next = 0;
    float ParamA = 0.0f;
    float ParamB = 0.0f;
};

// Section 9. As the game stores it: both colours present, marker 202 with the alpha reference and marker
// 222 with the tint. An absent optional writes a 0 presence byte; the marker fields let tests write other
// marker values.
struct MeshSurfaceRecord {
    float SkidValue = 0.0f;
    float StickValue = 0.0f;
    std::optional<uint32_t> MainColour = 0xFFFFFFFFu;
    std::optional<uint32_t> SecondColour = 0xFF373737u;
    uint8_t AlphaRefMarker = MeshSurfaceAlphaRefMarker;
    float AlphaRef = 0.0f;
    uint8_t TintMarker = MeshSurfaceTintMarker;
    uint32_t Tint = 0x64646464u;
};

// Section 11.
struct MeshTextureRecord {
    std::string Path;
    float TextureOffsetX = 0.0f;
    float TextureOffsetY = 0.0f;
    float TextureScaleU = 1.0f;
    float TextureScaleV = 1.0f;
    float TextureRotation = 0.0f;
    bool TextureFromSource = false;
};

class MeshSectionList {
public:
    // Section 1: the count and, when there are colours, the run-length channels.
    MeshSectionList& Colours(std::span<const uint32_t> packedColours, RleChannels stored = {});
    MeshSectionList& SourceOutline(std::span<const MeshPoint> points);
    MeshSectionList& WorkingOutline(std::span<const MeshPoint> points);
    MeshSectionList& Vertices(std::span<const MeshPoint> points);
    MeshSectionList& Triangles(std::span<const MeshTriangleRecord> triangles);
    MeshSectionList& EdgeRing(std::span<const MeshEdgeRecord> entries);
    // Section 8: no record writes the zero flag (the mesh drops its material).
    MeshSectionList& Material(const std::optional<MaterialRecord>& record);
    MeshSectionList& Surface(const MeshSurfaceRecord& record);
    // Section 10: one byte per outline point, any non-zero byte sets the point's flag.
    MeshSectionList& OutlineFlags(std::span<const uint8_t> flags);
    MeshSectionList& Texture(const MeshTextureRecord& record);
    // Any id with the given payload bytes (an unknown id has none), for tests of damaged lists.
    MeshSectionList& Raw(int32_t id, std::span<const uint8_t> payload = {});

    int32_t Count() const { return SectionCount; }
    // The Int32 count and the sections.
    void Write(TypedWriter& writer) const;

private:
    TypedWriter& Begin(int32_t id);

    TypedWriter Body;
    int32_t SectionCount = 0;
};

// The mesh part of an object-group file: the section list, the maximum edge length (kept as stored, also
// 0) and 32 reserved bytes. The reader copies the working outline into the source outline.
void WriteObjectGroupMesh(TypedWriter& writer, const MeshSectionList& sections, float maxEdgeLength);

// A mesh cache file holds one section list: working outline, outline flags, vertices, triangles and edge
// ring of the triangulated and refined mesh.
struct MeshCacheContent {
    std::vector<MeshPoint> Outline;
    std::vector<uint8_t> OutlineFlags;
    std::vector<MeshPoint> Vertices;
    std::vector<MeshTriangleRecord> Triangles;
    std::vector<MeshEdgeRecord> EdgeRing;
};

void WriteMeshCache(TypedWriter& writer, const MeshCacheContent& content);

} // namespace wx::datagen
