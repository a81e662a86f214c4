#pragma once
// Meshes: textured 2D polygon meshes, their multi-mesh groups and the registry of live meshes.
//
// A mesh is a closed outline, the vertices and triangles that fill it, per-vertex colours and texture
// coordinates, an edge ring along the outline that the level turns into collision edges, and its cells,
// GPU buffers and lighting. All level geometry, side strips, waters, the sky's stars and the characters'
// bodies are drawn as meshes.
//
// A mesh keeps two vertex arrays: the source vertices, as built or loaded (for a deformed object, in the
// coordinates of its undeformed shape), and the deformed vertices, which are drawn, hit-tested and turned
// into collision edges. Wherever a mesh is drawn or tested, the deformed vertices are used when there are
// any, the source vertices otherwise. A mesh with a master draws the master's vertices with its own
// texture, colours, texture coordinates and triangles (layered textures on one shape).
//
// Geometry feeds the lockstep simulation (collision edges come from it), so the orders, tie-breaks and
// float roundings of the builders are part of the results every peer must share.
//
// The implementation is split by concern: mesh.cpp (the model, its arrays, the section format and the
// registry), mesh_build.cpp (triangulation, refinement and the builders), mesh_draw.cpp (cells, hit tests,
// GPU buffers and drawing), mesh_deform.cpp (spline deformation) and mesh_cache.cpp (object meshes and the
// mesh cache).

#include "core/mass_file_stream.h"
#include "core/my_geometry.h"
#include "media/mdxi.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace wx {

class TLevelMedia;
class TLight;
class TMaterial;
class TMultiMesh;
class TMyTexture;
class TFrmAnim;
class TSpline;
class TSplineObj;

// Three vertex indices; files store them as Int32, meshes keep them as 16-bit values, so a mesh addresses
// at most 32768 vertices.
struct TMeshTriangle {
    int16_t A = 0;
    int16_t B = 0;
    int16_t C = 0;
    bool operator==(const TMeshTriangle&) const = default;
};

// One entry of the edge ring (20 bytes in files). The entries form a ring through Previous and Next in
// outline order; after refinement the array order is not the ring order (new entries are appended).
struct TMeshEdge {
    int32_t Vertex = 0;
    int32_t Previous = 0;
    int32_t Next = 0;
    // Surface values the collision edges take over: A for sliding, B for sticking.
    float ParamA = 0.0f;
    float ParamB = 0.0f;
    bool operator==(const TMeshEdge&) const = default;
};
constexpr int32_t MeshEdgeRecordSize = 20;

struct TOutlinePoint {
    float NormalX = 0.0f;
    float NormalY = 0.0f;
    // Marks outline points the collision-edge builder treats specially.
    uint8_t Flag = 0;
};

constexpr int32_t CellLightCount = 6;

// One cell of a mesh: a rectangle of the mesh's triangles, culled as one and lit by up to six lights.
struct TFragment_Of_Triangles {
    TMyRect Rect{};
    // Into the mesh's cell triangles.
    int32_t FirstTriangle = 0;
    int32_t TriangleCount = 0;
    std::array<TLight*, CellLightCount> Lights{};
    int32_t LightCount = 0;
    // The light list equals the previous cell's, so both can go in one draw call.
    bool SameLights = false;
    std::vector<int32_t> Reserved;
    int32_t Reserved1 = 0;
    int32_t Reserved2 = 0;
};

// Light counts equal and the light references equal in order.
bool CellLightsEqual(const TFragment_Of_Triangles& a, const TFragment_Of_Triangles& b);

// Mesh section ids of the tagged section list.
enum class TMeshSection : int32_t {
    Colours = 1,
    SourceOutline = 3,
    WorkingOutline = 4,
    Vertices = 5,
    Triangles = 6,
    EdgeRing = 7,
    Material = 8,
    Surface = 9,
    OutlineFlags = 10,
    Texture = 11,
};
// The markers of the surface section's optional values.
constexpr uint8_t MeshAlphaRefMarker = 202;
constexpr uint8_t MeshTintMarker = 222;
// A header's maximum edge length of 0 means this.
constexpr float MeshDefaultMaxEdge = 150.0f;
// Position, normal, diffuse colour and one texture-coordinate pair; 36 bytes a vertex.
constexpr uint32_t MeshVertexFormat = 338;
constexpr int32_t MeshVertexSize = 36;
// Refinement never lets a mesh grow past the vertices a 16-bit index can address.
constexpr int32_t MeshMaxVertices = 32767;
// Outlines traced from a texture.
constexpr int32_t MeshMaxTracedPoints = 20000;
// Cell sizes the callers use.
constexpr float MeshCellSizeObject = 300.0f;
constexpr float MeshCellSizeRigidCharacter = 500.0f;
constexpr float MeshCellSizeOverlay = 10000.0f;

// What the character meshes read of a character; the character fills it (the media engine cannot see the
// character itself). Body arrays are indexed alike.
struct TCharacterMeshSource {
    // The body vertices' positions and, for the soft mesh, their rest offsets from the centre.
    std::span<const TMyPoint> BodyPoints;
    std::span<const TMyPoint> RestOffsets;
    // The figure's rest points (rigid mesh).
    std::span<const TMyPoint> RestPoints;
    TMyPoint Centre{};
    TMyPoint CentreVelocity{};
    float Angle = 0.0f;
    float AngularVelocity = 0.0f;
    // The character's current texture and its detail level (0..8, as TMyTexture::GetLOD takes it).
    TMyTexture* Texture = nullptr;
    int32_t DetailLevel = 8;
    // The figure's material, copied into the mesh.
    const TMaterial* Material = nullptr;
    // One per body vertex plus one for the centre.
    std::span<const TMyPoint> TexCoords;
    uint32_t Colour = 0xFFFFFFFF;
    // The figure's triangles; an index of -1 stands for the centre vertex (the last one).
    std::span<const TMeshTriangle> Triangles;
};

class TMesh {
public:
    // Registers with AllMeshes and takes a new material from the level's material manager (none without
    // a level or manager).
    TMesh(TMultiMesh* owner, TLevelMedia* level);
    ~TMesh();
    TMesh(const TMesh&) = delete;
    TMesh& operator=(const TMesh&) = delete;

    // ---- Arrays (mesh.cpp) ----

    // Resize one array, keeping existing entries; new colours are opaque white, other new entries zero.
    void SetVertexCount(int32_t n);
    void SetDeformedCount(int32_t n);
    void SetColourCount(int32_t n);
    // Also resizes the second texture coordinates when they exist.
    void SetUVCount(int32_t n);
    void SetTriangleCount(int32_t n);
    // Sizes the colours to the vertex count of the mesh (of its master); fill sets them all opaque white.
    // True when it resized.
    bool EnsureColours(bool fill);
    void ClearColours();
    void SetColour(uint32_t colour);
    void EnsureSecondUVs();
    void ClearSecondUVs();
    void VerticalGradient(uint32_t top, uint32_t bottom);

    // ---- Master, origin, bounds (mesh.cpp) ----

    // Refused (no master) when the chain from mesh would reach this mesh.
    bool SetMaster(TMesh* mesh);
    void ClearMaster();
    TMesh* Master() const { return MasterMesh; }
    // Of the end of the master chain, or the own.
    TMyRect GetBounds() const;
    TMyPoint GetOrigin() const;
    void SetOrigin(float x, float y);
    void UpdateBounds();
    void UpdateBoundsFromOutline();
    void UpdateSourceBounds();

    // The vertices the mesh draws and tests: the master's (or own) deformed vertices, else source.
    std::span<const TMyPoint> DrawVertices() const;
    // The triangles of the end of the master chain (own without a master); cells are built from these.
    const std::vector<TMeshTriangle>& DrawTriangles() const;

    // ---- Outline and edges (mesh.cpp) ----

    // With points: source outline := copy, working outline := copy of it. Without (empty span): the
    // source outline is kept (emptied when count is 0) and the working outline resized to count. Outline
    // points resized to count in both cases.
    void SetOutline(std::span<const TMyPoint> points, int32_t count);
    bool OutlineFromTexture(int32_t alphaThreshold, bool reverse);
    void ReverseOutline();
    void OutlineFromEdgeRing();
    void ComputeOutlineNormals();
    void ComputeEdgeNormals();
    void UpdateEdgeParams();
    void ResetBaseVertices();

    // ---- Texture and mapping (mesh.cpp) ----

    void SetTexture(TMyTexture* texture);
    void SetTextureIndex(int32_t index);
    void SetFrameAnim(TFrmAnim* animation);
    // The texture drawn now: the frame animation's current frame at the mesh texture's detail, else the
    // mesh texture; nullptr without either.
    TMyTexture* DrawTexture() const;
    void ComputeUVs();
    void ComputeTextureSpaceUVs();

    // ---- Transforms of origin, working outline and source vertices (mesh.cpp) ----

    void Move(float dx, float dy);
    void Rotate(float angle, const TMyPoint& centre);
    void Scale(float sx, float sy, const TMyPoint& centre);

    // ---- Reading (mesh.cpp) ----

    // The mesh header of an object-mode level object; false when it names no texture. The master index is
    // checked against the owner's meshes, which exist before the headers are read.
    bool ReadHeader(TMassFileStream& stream);
    // One section list; false when the stream failed or a count did not fit (the mesh keeps what was read
    // before the bad section). In cache mode the outline point flags are skipped.
    bool ReadSections(TMassFileStream& stream, bool cacheMode);
    // The mesh part of an object-group file: sections, maximum edge length, 32 reserved bytes, outline.
    bool LoadFromGMSStream(TMassFileStream& stream, const std::string& name);

    // ---- Triangulation, refinement and builders (mesh_build.cpp) ----

    bool Triangulate();
    void Refine(float maxEdgeLength);
    bool BuildGridFromTexture(int32_t columns, int32_t rows);
    bool BuildFullGrid(int32_t columns, int32_t rows);
    // offsets and widths may be empty (0 and 1 for every point).
    bool BuildStrip(std::span<const TMyPoint> points, bool flip, std::span<const float> offsets,
                    std::span<const float> widths, TMyTexture* texture, float width, float textureLengthScale,
                    float baseOffset);
    void ExpandStripColours();
    bool BuildGridRect(const TMyRect& rect, TMyTexture* texture, int32_t rows, int32_t columns);
    bool BuildRectPerimeter(const TMyRect& rect, TMyTexture* texture, bool fan, int32_t rows, int32_t columns);
    // The soft character mesh: true without building when the source has no texture or no copy of it at
    // its detail; the geometry does not depend on the texture being loaded.
    bool BuildFromWobbixVertices(const TCharacterMeshSource& character);
    bool BuildFromWobbixFigure(const TCharacterMeshSource& character);
    // Draws from the run-time random generator (CurrentRandom), in a fixed order.
    void BuildRandomQuads(int32_t count, uint32_t colourP, uint32_t colourQ, float largest, float smallest,
                          float extent);

    // ---- Cells, hit test, GPU buffers and drawing (mesh_draw.cpp) ----

    bool BuildCells(float cellSize);
    void ClearCells();
    void UpdateCellBounds();
    bool HitTest(const TMyPoint& point) const;
    bool IsVisible() const;
    // Returns whether a draw call was made; triangleCounter grows by the triangles drawn.
    bool Draw(int32_t& triangleCounter, bool cull);
    bool DrawCulled(int32_t& triangleCounter) { return Draw(triangleCounter, true); }
    static uint32_t VertexFormat() { return MeshVertexFormat; }
    void EnsureVertexBuffer();
    void EnsureIndexBuffer();
    void EnsureBuffers();
    void FillVertexBuffer(bool force);
    bool FillIndexBuffer(bool force);
    void UpdateBuffers(bool force);
    void UpdateVertexRange(int32_t first, int32_t count);
    // Drops the GPU buffers (device reset, level end); the next draw or RebuildAll creates them again.
    void ReleaseBuffers();

    // ---- Object meshes and the mesh cache (mesh_cache.cpp) ----

    bool LoadGMS(const std::string& path);
    bool ReadCache(const std::string& path);

    // ---- Data ----

    TMyPoint Origin{};
    TMyRect Bounds{};
    int32_t TextureIndex = -1;
    TMyTexture* Texture = nullptr;
    TFrmAnim* FrameAnim = nullptr;
    TMultiMesh* Owner = nullptr;
    TLevelMedia* Level = nullptr;
    int32_t ReservedHeader = 0;
    bool TextureShaped = false;

    std::vector<TMyPoint> SourceVertices;
    TMyRect SourceBounds{};
    std::vector<TMyPoint> DeformedVertices;
    // Empty: every vertex takes the main colour.
    std::vector<uint32_t> Colours;
    uint32_t MainColour = 0xFFFFFFFF;
    uint32_t SecondColour = 0xFF373737;
    // Per channel a percentage in the packed-colour byte order; 100 is unchanged.
    uint32_t Tint = 0x64646464;
    // 0 = the device's default alpha test.
    float AlphaRef = 0.0f;
    std::vector<TMyPoint> UVs;
    std::vector<TMyPoint> SecondUVs;
    TMyPoint SecondUVOffset{};
    std::vector<TMeshTriangle> Triangles;
    // Added to left, top, right, bottom of the computed bounds.
    std::array<float, 4> BoundsMargins{};

    std::vector<TFragment_Of_Triangles> Cells;
    std::vector<TMeshTriangle> CellTriangles;
    TMyRect CellsBounds{};

    std::vector<TMyPoint> SourceOutline;
    std::vector<TMyPoint> Outline;
    std::vector<TMyPoint> EdgeNormals;
    std::vector<TOutlinePoint> OutlinePoints;
    float MaxEdgeLength = 0.0f;
    std::string Name;
    int32_t GridColumns = 0;
    int32_t GridRows = 0;
    TMyPoint Centre{};
    // Per source vertex: its edge-ring entry, -1 for an inner vertex.
    std::vector<int32_t> VertexEdgeMap;
    std::vector<TMeshEdge> EdgeRing;

    // Owned by the level's material manager; nullptr applies no material and counts as lit.
    TMaterial* Material = nullptr;
    float SkidValue = 0.0f;
    float StickValue = 0.0f;
    float TextureOffsetX = 0.0f;
    float TextureOffsetY = 0.0f;
    float TextureScaleU = 1.0f;
    float TextureScaleV = 1.0f;
    // Radians.
    float TextureRotation = 0.0f;
    // Texture coordinates come from the source vertices, so the texture stretches with every deformation.
    bool TextureFromSource = false;

    TMDX_VertexBuffer VertexBuffer;
    int32_t VertexBufferSize = 0;
    uint32_t VertexBufferFormat = 0;
    TMDX_IndexBuffer IndexBuffer;
    int32_t IndexCount = 0;
    bool VerticesChanged = false;
    bool TrianglesChanged = false;

private:
    TMesh* MasterMesh = nullptr;
};

// The meshes of one level object or character: the first carries the shape, further meshes usually share
// its vertices as layers.
class TMultiMesh {
public:
    TMultiMesh(TSplineObj* owner, TLevelMedia* level);
    ~TMultiMesh();
    TMultiMesh(const TMultiMesh&) = delete;
    TMultiMesh& operator=(const TMultiMesh&) = delete;

    // ---- mesh.cpp ----

    TMesh* AddMesh();
    void DeleteMesh(int32_t index);
    void Clear();
    bool SelectMesh(int32_t index);
    void UpdateBounds();
    TMyPoint GetOrigin() const;
    int32_t Count() const { return static_cast<int32_t>(Meshes.size()); }
    // nullptr out of range.
    TMesh* Item(int32_t index) const;

    // ---- mesh_draw.cpp ----

    bool IsVisible() const;
    bool Draw(int32_t& triangleCounter);
    void BuildCells(bool onlyMissing);
    // Gives every mesh's cells the lights of the level's light list that act on the layer.
    void AssignLights(int32_t layer);

    // ---- mesh_deform.cpp ----

    void DeformBySplines(std::span<TSpline* const> splines, const TMyRect& sourceRect, int32_t columns, int32_t rows,
                         bool animated, bool withOutline);

    TSplineObj* Owner = nullptr;
    TLevelMedia* Level = nullptr;
    // The owner is an object-mode level object (its colour sections are taken whatever the vertex count).
    bool ObjectMode = false;
    std::vector<std::unique_ptr<TMesh>> Meshes;
    TMyRect Bounds{};
    TMesh* CurrentMesh = nullptr;
    int32_t CurrentIndex = 0;
};

// The point lies in the bounds (edges included) and in one of the meshes.
bool CellHitTest(const TMultiMesh& multiMesh, const TMyPoint& point);
bool IsCellEmpty(const TMultiMesh& multiMesh);
// The rect overlaps VisibleRect, edges included.
bool IsRectVisible(const TMyRect& rect);

// The patch map of the spline deformation (mesh_deform.cpp). The four splines run: top (left to right),
// right (down), bottom (right to left), left (up). The grid has (columns + 1) x (rows + 1) points, point
// (c, r) at r * (columns + 1) + c.
void BuildPatchGrid(std::span<TSpline* const> splines, int32_t columns, int32_t rows, std::vector<TMyPoint>& output);
// Clamps the points into rect in place and maps them into output (count points). rect nullptr: the
// points' bounds. A degenerate rect leaves the output unchanged.
void MapPointsThroughPatch(std::span<TMyPoint> points, std::span<TMyPoint> output, std::span<TSpline* const> splines,
                           int32_t columns, int32_t rows, const TMyRect* rect);

// Every live mesh, so that their GPU buffers can be made again after a device reset.
class TAll_Meshes {
public:
    void Register(TMesh* mesh);
    // Searched from the last entry; the last entry takes the found one's place.
    void Unregister(TMesh* mesh);
    // For every mesh from the last to the first: EnsureBuffers, then UpdateBuffers(true).
    void RebuildAll();
    // For every mesh: ReleaseBuffers.
    void ReleaseAll();
    int32_t Count() const { return static_cast<int32_t>(Meshes.size()); }
    TMesh* Item(int32_t index) const;

private:
    std::vector<TMesh*> Meshes;
};

// Exists before any mesh and for the whole run.
TAll_Meshes& AllMeshes();

// The mesh of an object file (a name below the object folder, mesh_cache.cpp): the object-group file frame
// with no figures, spline objects, winds, waters, sky or boosts, then a non-zero mesh marker and the mesh
// part (TMesh::LoadFromGMSStream). False for a missing file or any other content. The object-group reader
// of the level reads object files through it, so that the media engine can load object meshes by itself.
bool LoadObjectFileMesh(const std::string& name, TMesh& mesh);

} // namespace wx
