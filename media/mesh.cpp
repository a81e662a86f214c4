// The mesh model: its arrays, masters, outline and edge ring, texture mapping, the tagged section format
// and the registry of live meshes.
//
// Everything read here comes from data files, so the section reader checks every count against the bytes
// left in the stream before it allocates, reads a section into temporaries and applies it only when the
// whole section was there, and drops at the end of a list the triangles that address no vertex. Edge-ring
// links are checked when a ring is read; every walk along a ring still stops after as many steps as the
// ring has entries and at the first link or vertex outside its array, since rings are also built in code.
#include "media/mesh.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/trace.h"
#include "media/frm_anim.h"
#include "media/level_media.h"
#include "media/materials.h"
#include "media/tex_lib.h"

#include <algorithm>
#include <cmath>

namespace wx {

namespace {

// Alpha sits in the top byte, then red, green and blue, the order VerticalGradient packs. New
// colour entries take this value wherever an array grows.
constexpr uint32_t OpaqueWhite = 0xFFFFFFFFu;
// A surface section without the tint marker sets this value, so a reread mesh does not keep an
// older tint.
constexpr uint32_t DefaultTint = 0x64646464u;
// No section of a data file comes near this many entries; a larger count is damage.
constexpr int64_t MaxSectionEntries = 1 << 20;
// A run-length pair unpacks to at most 128 bytes.
constexpr int64_t MaxUnpackedPerPackedByte = 128;

// A negative count becomes an empty array. Converted directly, -1 would turn into the largest
// size_t and the following resize would throw.
size_t ClampCount(int32_t n) {
    return static_cast<size_t>(n < 0 ? 0 : n);
}

// A count read from the stream that the rest of the stream can hold at entrySize bytes an entry.
bool CountFits(const TMassFileStream& stream, int32_t count, int64_t entrySize) {
    return count <= MaxSectionEntries && stream.CountFits(count, entrySize);
}

// The end of the master chain: the mesh whose vertices, bounds and origin this one uses.
const TMesh& DrawSource(const TMesh& mesh) {
    // A mesh without a master is its own source, so callers need no separate case. With C drawing
    // from B and B from A, the walk from C ends at A.
    const TMesh* source = &mesh;
    // SetMaster refuses chains that reach back, so a chain ends; the bound only guards the walk.
    for (int32_t steps = AllMeshes().Count(); source->Master() != nullptr && steps >= 0; --steps) {
        source = source->Master();
    }
    return *source;
}

// The cast keeps the low eight bits after the shift: 24 gives alpha, 16 red, 8 green and 0 blue.
// For 0x80FF4020 a shift of 16 gives 0xFF.
uint8_t ColourByte(uint32_t colour, int shift) {
    return static_cast<uint8_t>(colour >> shift);
}

// The picture size a texture's coordinates are measured in (a scaled copy shares its base's picture).
bool PictureSize(TMyTexture& texture, float& width, float& height) {
    // Both callers divide by the width and height, so a picture with a zero side is refused. On
    // false the two outputs stay untouched and must not be used.
    texture.Load();
    TMyTexture* base = texture.GetBase();
    if (base == nullptr || base->Picture == nullptr || base->Picture->Width == 0 || base->Picture->Height == 0) {
        return false;
    }
    width = static_cast<float>(base->Picture->Width);
    height = static_cast<float>(base->Picture->Height);
    return true;
}

// The scaled-copy number of a texture's detail: its scale in eighths, rounded (the texture itself is 8).
int32_t DetailLevel(const TMyTexture& texture) {
    const float scale = texture.Scale;
    // The negated test also catches a scale that is not a number, which would pass a plain "scale
    // <= 0" check. A scale of 0.5 gives level 4, and one of 2.0 is limited to 1 and gives 8.
    if (!(scale > 0.0f)) {
        return 0;
    }
    return RoundInt(static_cast<double>(std::min(scale, 1.0f) * 8.0f));
}

bool ReadPoints(TMassFileStream& stream, std::vector<TMyPoint>& points) {
    const int32_t n = stream.ReadIntegerValue();
    if (stream.Failed() || !CountFits(stream, n, 8)) {
        return false;
    }
    // The points go into a local array first, so a stream that ends halfway leaves the caller's
    // array as it was.
    std::vector<TMyPoint> read(ClampCount(n));
    for (TMyPoint& point : read) {
        stream.ReadSingle(point.X);
        stream.ReadSingle(point.Y);
    }
    if (stream.Failed()) {
        return false;
    }
    points = std::move(read);
    return true;
}

bool ReadColourSection(TMesh& mesh, TMassFileStream& stream) {
    int32_t count = 0;
    // This call is made for the count alone. The size checks stand between it and the second call,
    // which fills an array allocated from that count.
    stream.ReadRLEImage(nullptr, count);
    if (stream.Failed()) {
        return false;
    }
    // An empty colour block is valid and leaves the mesh's present colours in place.
    if (count <= 0) {
        return true;
    }
    // Four presence bytes, and each stored channel packs its count bytes into no fewer than count / 128.
    if (count > MaxSectionEntries || stream.BytesLeft() < 4 ||
        static_cast<int64_t>(count) > MaxUnpackedPerPackedByte * stream.BytesLeft()) {
        // With 4 bytes left at most 512 entries pass, so a count of 513 is refused here, before
        // any allocation.
        return false;
    }
    // In object mode a block of any permitted length is taken. Otherwise its length must equal the
    // number of source vertices, so the vertex section has to come before the colour section for
    // the colours to be kept.
    const bool objectMode = mesh.Owner != nullptr && mesh.Owner->ObjectMode;
    if (objectMode || static_cast<size_t>(count) == mesh.SourceVertices.size()) {
        std::vector<uint32_t> colours(static_cast<size_t>(count), OpaqueWhite);
        stream.ReadRLEImage(&colours, count);
        if (stream.Failed()) {
            return false;
        }
        mesh.Colours = std::move(colours);
    } else {
        // A block that does not fit is consumed whole, so that the following sections stay aligned.
        std::vector<uint32_t> none;
        stream.ReadRLEImage(&none, count);
        mesh.Colours.clear();
    }
    return !stream.Failed();
}

bool ReadTriangleSection(TMesh& mesh, TMassFileStream& stream) {
    const int32_t n = stream.ReadIntegerValue();
    if (stream.Failed() || !CountFits(stream, n, 12)) {
        return false;
    }
    std::vector<TMeshTriangle> triangles(ClampCount(n));
    for (TMeshTriangle& triangle : triangles) {
        // Files hold Int32 indexes; meshes keep 16 bits of them.
        triangle.A = static_cast<int16_t>(stream.ReadIntegerValue());
        // An index from 32768 to 65535 turns negative, 40000 for example into -25536.
        // DropStrayTriangles then removes the triangle if the mesh has no master.
        triangle.B = static_cast<int16_t>(stream.ReadIntegerValue());
        triangle.C = static_cast<int16_t>(stream.ReadIntegerValue());
    }
    if (stream.Failed()) {
        return false;
    }
    mesh.Triangles = std::move(triangles);
    return true;
}

bool ReadEdgeRingSection(TMesh& mesh, TMassFileStream& stream) {
    const int32_t n = stream.ReadIntegerValue();
    if (stream.Failed() || !CountFits(stream, n, MeshEdgeRecordSize)) {
        return false;
    }
    std::vector<TMeshEdge> ring(ClampCount(n));
    for (TMeshEdge& entry : ring) {
        stream.ReadInteger(entry.Vertex);
        stream.ReadInteger(entry.Previous);
        stream.ReadInteger(entry.Next);
        stream.ReadSingle(entry.ParamA);
        stream.ReadSingle(entry.ParamB);
    }
    if (stream.Failed()) {
        return false;
    }
    // A link outside the ring would send every walk astray: such a ring is damage.
    for (const TMeshEdge& entry : ring) {
        // Vertex is only tested against zero because the vertices may come in a later section.
        // OutlineFromEdgeRing and UpdateEdgeParams therefore compare it with the array they index.
        if (entry.Previous < 0 || entry.Previous >= n || entry.Next < 0 || entry.Next >= n || entry.Vertex < 0) {
            return false;
        }
    }
    mesh.EdgeRing = std::move(ring);
    return true;
}

bool ReadMaterialSection(TMesh& mesh, TMassFileStream& stream) {
    const bool present = stream.ReadBoolean();
    if (stream.Failed()) {
        return false;
    }
    if (!present) {
        // The material manager still owns the material and frees it with the level.
        mesh.Material = nullptr;
        return true;
    }
    // The constructor already gives a mesh a material when its level has a manager, and that one
    // is reused. A new one is requested only when the mesh has none, for example after a section
    // that said it was absent.
    if (mesh.Material == nullptr && mesh.Level != nullptr && mesh.Level->Materials != nullptr) {
        mesh.Material = mesh.Level->Materials->NewMaterial();
    }
    if (mesh.Material != nullptr) {
        mesh.Material->LoadFromStream(stream);
    } else {
        // Without a material manager the record is read over.
        TMaterial unused;
        unused.LoadFromStream(stream);
    }
    return !stream.Failed();
}

bool ReadSurfaceSection(TMesh& mesh, TMassFileStream& stream) {
    float skid = 0.0f;
    float stick = 0.0f;
    stream.ReadSingle(skid);
    stream.ReadSingle(stick);
    // The two colours start from the mesh's present values, so a cleared presence flag keeps them.
    // The alpha reference and the tint start from fixed defaults instead and are reset when their
    // markers are missing.
    uint32_t mainColour = mesh.MainColour;
    uint32_t secondColour = mesh.SecondColour;
    if (stream.ReadBoolean()) {
        stream.ReadColor(mainColour);
    }
    if (stream.ReadBoolean()) {
        stream.ReadColor(secondColour);
    }
    float alphaRef = 0.0f;
    // The marker byte is consumed whether it matches or not; the value follows only after a match.
    // Skipping the read would shift everything behind it.
    if (stream.ReadByteValue() == MeshAlphaRefMarker) {
        stream.ReadSingle(alphaRef);
    }
    uint32_t tint = DefaultTint;
    if (stream.ReadByteValue() == MeshTintMarker) {
        stream.ReadColor(tint);
    }
    stream.ReadReserved(4);
    if (stream.Failed()) {
        return false;
    }
    mesh.SkidValue = skid;
    mesh.StickValue = stick;
    mesh.MainColour = mainColour;
    mesh.SecondColour = secondColour;
    mesh.AlphaRef = alphaRef;
    mesh.Tint = tint;
    return true;
}

bool ReadOutlineFlagSection(TMesh& mesh, TMassFileStream& stream, bool cacheMode) {
    // The first number is the unpacked length and the second the packed one. Two packed bytes can
    // yield at most 256 flags, so a larger n is refused before either array is allocated.
    const int32_t n = stream.ReadIntegerValue();
    const int32_t packedLength = stream.ReadIntegerValue();
    if (stream.Failed() || packedLength < 0 || packedLength > stream.BytesLeft() || n < 0 || n > MaxSectionEntries ||
        static_cast<int64_t>(n) > MaxUnpackedPerPackedByte * packedLength) {
        return false;
    }
    std::vector<uint8_t> packed(static_cast<size_t>(packedLength));
    // The packed bytes are read even in cache mode, where they are discarded, because the next
    // section starts right behind them.
    stream.Read(packed.data(), packedLength);
    if (stream.Failed()) {
        return false;
    }
    if (cacheMode) {
        // The outline points keep the flags of the object's own record.
        return true;
    }
    std::vector<uint8_t> flags(static_cast<size_t>(n));
    RLEUnpack(packed.data(), flags.data(), packedLength, n);
    // Both arrays take the length of the flag list, so each outline position keeps its entry in
    // OutlinePoints. Positions that already existed keep their coordinates.
    mesh.Outline.resize(flags.size());
    mesh.OutlinePoints.resize(flags.size());
    for (size_t i = 0; i < flags.size(); ++i) {
        // Every non-zero byte is stored as 1.
        mesh.OutlinePoints[i].Flag = flags[i] != 0 ? 1 : 0;
    }
    return true;
}

bool ReadTextureSection(TMesh& mesh, TMassFileStream& stream) {
    std::string path;
    stream.ReadString(path);
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float scaleU = 0.0f;
    float scaleV = 0.0f;
    float rotation = 0.0f;
    stream.ReadSingle(offsetX);
    stream.ReadSingle(offsetY);
    stream.ReadSingle(scaleU);
    stream.ReadSingle(scaleV);
    stream.ReadSingle(rotation);
    const bool fromSource = stream.ReadBoolean();
    stream.ReadReserved(1);
    if (stream.Failed()) {
        return false;
    }
    mesh.TextureOffsetX = offsetX;
    mesh.TextureOffsetY = offsetY;
    mesh.TextureScaleU = scaleU;
    mesh.TextureScaleV = scaleV;
    mesh.TextureRotation = rotation;
    mesh.TextureFromSource = fromSource;
    // A path naming no file leaves the mesh without texture.
    mesh.Texture = TexLib != nullptr ? TexLib->GetTexture(path) : nullptr;
    // When no texture was found, TextureIndex keeps its earlier value.
    if (mesh.Texture != nullptr) {
        mesh.TextureIndex = mesh.Texture->Index;
    }
    return true;
}

bool ReadSection(TMesh& mesh, TMassFileStream& stream, bool cacheMode) {
    // The id decides which reader consumes the payload. There is no stored section length to skip
    // by, so each reader must take exactly its own bytes or the next id is read from the wrong
    // place.
    const int32_t id = stream.ReadIntegerValue();
    if (stream.Failed()) {
        return false;
    }
    switch (static_cast<TMeshSection>(id)) {
    case TMeshSection::Colours:
        return ReadColourSection(mesh, stream);
    case TMeshSection::SourceOutline:
        return ReadPoints(stream, mesh.SourceOutline);
    case TMeshSection::WorkingOutline: {
        std::vector<TMyPoint> outline;
        if (!ReadPoints(stream, outline)) {
            return false;
        }
        // The size is taken before the move, which may leave the local array empty. Entries of
        // OutlinePoints below the new length keep their flags and normals.
        mesh.OutlinePoints.resize(outline.size());
        mesh.Outline = std::move(outline);
        return true;
    }
    case TMeshSection::Vertices:
        return ReadPoints(stream, mesh.SourceVertices);
    case TMeshSection::Triangles:
        return ReadTriangleSection(mesh, stream);
    case TMeshSection::EdgeRing:
        return ReadEdgeRingSection(mesh, stream);
    case TMeshSection::Material:
        return ReadMaterialSection(mesh, stream);
    case TMeshSection::Surface:
        return ReadSurfaceSection(mesh, stream);
    case TMeshSection::OutlineFlags:
        return ReadOutlineFlagSection(mesh, stream, cacheMode);
    case TMeshSection::Texture:
        return ReadTextureSection(mesh, stream);
    }
    // Ids the format does not list carry no payload.
    return true;
}

bool ReadSectionList(TMesh& mesh, TMassFileStream& stream, bool cacheMode) {
    const int32_t count = stream.ReadIntegerValue();
    if (stream.Failed()) {
        return false;
    }
    // A zero or negative count means a mesh without sections and is a success.
    if (count < 1) {
        return true;
    }
    // Every section starts with its Int32 id.
    if (!CountFits(stream, count, 4)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Sections take effect one by one, so those before a failed one stay applied. The caller
        // must treat the mesh as partly loaded when this returns false.
        if (!ReadSection(mesh, stream, cacheMode)) {
            return false;
        }
    }
    return true;
}

// A mesh with a master draws the master's vertices, which may be read after this mesh's sections; only a
// mesh drawing its own vertices knows here which triangles address none.
void DropStrayTriangles(TMesh& mesh) {
    if (mesh.Master() != nullptr) {
        return;
    }
    const int32_t vertexCount = static_cast<int32_t>(mesh.SourceVertices.size());
    const auto stray = [vertexCount](const TMeshTriangle& t) {
        return t.A < 0 || t.B < 0 || t.C < 0 || t.A >= vertexCount || t.B >= vertexCount || t.C >= vertexCount;
    };
    // The remaining triangles keep their order.
    std::erase_if(mesh.Triangles, stray);
}

} // namespace

bool CellLightsEqual(const TFragment_Of_Triangles& a, const TFragment_Of_Triangles& b) {
    // The raw counts are compared before the clamp, so 9 and 10 differ even if both exceed the
    // array. Only the lights in use are compared, and the same lights in another order count as
    // different.
    if (a.LightCount != b.LightCount) {
        return false;
    }
    const int32_t count = std::clamp(a.LightCount, 0, CellLightCount);
    for (int32_t i = 0; i < count; ++i) {
        if (a.Lights[static_cast<size_t>(i)] != b.Lights[static_cast<size_t>(i)]) {
            return false;
        }
    }
    return true;
}

// ---- Construction and arrays ----

TMesh::TMesh(TMultiMesh* owner, TLevelMedia* level) : Owner(owner), Level(level) {
    Trace(TraceMesh + 0);
    // The mesh only points to this material; the level's material manager owns it. Without a level
    // or a manager the pointer is left unset here.
    if (level != nullptr && level->Materials != nullptr) {
        Material = level->Materials->NewMaterial();
    }
    AllMeshes().Register(this);
}

TMesh::~TMesh() {
    Trace(TraceMesh + 1);
    AllMeshes().Unregister(this);
}

void TMesh::SetVertexCount(int32_t n) {
    // Only the source vertices change. Colours, texture coordinates and triangles keep their
    // lengths and must be adjusted separately.
    SourceVertices.resize(ClampCount(n));
}

void TMesh::SetDeformedCount(int32_t n) {
    DeformedVertices.resize(ClampCount(n));
}

void TMesh::SetColourCount(int32_t n) {
    Colours.resize(ClampCount(n), OpaqueWhite);
}

void TMesh::SetUVCount(int32_t n) {
    UVs.resize(ClampCount(n));
    // The second coordinate set is optional: an empty one stays empty, while one in use follows
    // the length of the first.
    if (!SecondUVs.empty()) {
        SecondUVs.resize(ClampCount(n));
    }
}

void TMesh::SetTriangleCount(int32_t n) {
    Triangles.resize(ClampCount(n));
}

bool TMesh::EnsureColours(bool fill) {
    // The colours belong to this mesh but are counted by the vertices it draws, which are the
    // master's if it has one.
    const size_t count = DrawSource(*this).SourceVertices.size();
    if (Colours.size() == count) {
        return false;
    }
    Colours.resize(count, OpaqueWhite);
    // Without fill, old colours survive a change of length: growing from 4 to 6 keeps four and
    // adds two white ones. With fill all are reset, but only when the length was wrong; a matching
    // array is left alone above.
    if (fill) {
        std::fill(Colours.begin(), Colours.end(), OpaqueWhite);
    }
    return true;
}

void TMesh::ClearColours() {
    Colours.clear();
    FillVertexBuffer(true);
}

void TMesh::SetColour(uint32_t colour) {
    // ClearColours calls FillVertexBuffer while MainColour still has its old value, so the buffers
    // are updated again after the assignment.
    ClearColours();
    MainColour = colour;
    UpdateBuffers(true);
}

void TMesh::EnsureSecondUVs() {
    SecondUVs.resize(UVs.size());
}

void TMesh::ClearSecondUVs() {
    SecondUVs.clear();
}

void TMesh::VerticalGradient(uint32_t top, uint32_t bottom) {
    Trace(TraceMesh + 2);
    // The gradient is measured from Bounds, so these must be brought up to date first. They
    // include the margins and may come from the deformed vertices, which can put x outside 0 to 1;
    // the colour channels are clamped for that reason.
    UpdateBounds();
    SetColourCount(static_cast<int32_t>(SourceVertices.size()));
    const float height = Bounds.Bottom - Bounds.Top;
    for (size_t i = 0; i < SourceVertices.size(); ++i) {
        // A flat mesh takes the top colour.
        const float x = height != 0.0f ? (SourceVertices[i].Y - Bounds.Top) / height : 0.0f;
        // Each channel moves from its top value by a truncated part of the difference. With 0 at
        // the top, 200 at the bottom and a vertex a quarter of the way down, x is 0.25 and the
        // result 50.
        const auto channel = [&](int shift) {
            const int32_t from = ColourByte(top, shift);
            const int32_t to = ColourByte(bottom, shift);
            return TruncInt(static_cast<double>(x * static_cast<float>(to - from))) + from;
        };
        const uint32_t red = static_cast<uint32_t>(std::clamp(channel(16), 0, 255));
        const uint32_t green = static_cast<uint32_t>(std::clamp(channel(8), 0, 255));
        const uint32_t blue = static_cast<uint32_t>(std::clamp(channel(0), 0, 255));
        const uint32_t alpha = static_cast<uint32_t>(channel(24)) & 0xFFu;
        Colours[i] = alpha << 24 | red << 16 | green << 8 | blue;
    }
}

// ---- Master, origin, bounds ----

bool TMesh::SetMaster(TMesh* mesh) {
    Trace(TraceMesh + 3);
    // The old link goes first, so a null or refused master leaves the mesh without one.
    MasterMesh = nullptr;
    if (mesh == nullptr) {
        return true;
    }
    const TMesh* link = mesh;
    // If A already draws from B, making A the master of B walks from A to B, meets this mesh and
    // is refused. Passing the mesh itself is caught on the first step. Such a loop would leave
    // DrawSource without an end to find.
    for (int32_t steps = AllMeshes().Count(); link != nullptr && steps >= 0; --steps) {
        if (link == this) {
            return false;
        }
        link = link->Master();
    }
    MasterMesh = mesh;
    return true;
}

void TMesh::ClearMaster() {
    MasterMesh = nullptr;
}

TMyRect TMesh::GetBounds() const {
    return DrawSource(*this).Bounds;
}

TMyPoint TMesh::GetOrigin() const {
    return DrawSource(*this).Origin;
}

void TMesh::SetOrigin(float x, float y) {
    // This writes the mesh's own origin. While a master is set, GetOrigin returns the origin at
    // the end of the chain instead.
    Origin = {x, y};
}

void TMesh::UpdateBounds() {
    // A mesh with a master reports the master's bounds through GetBounds, so it has none to
    // compute.
    if (MasterMesh != nullptr) {
        return;
    }
    // Deformed vertices win when present, the same choice DrawVertices makes, so the bounds
    // enclose what is drawn.
    const std::vector<TMyPoint>& points = DeformedVertices.empty() ? SourceVertices : DeformedVertices;
    TMyRect rect = Bounds;
    if (PointsBounds(points, rect)) {
        // Margins are added on all four sides, so a negative left or top margin enlarges the
        // rectangle: a left edge of 10 with a margin of -2 becomes 8. When PointsBounds reports
        // failure the old bounds stay.
        Bounds = {rect.Left + BoundsMargins[0], rect.Top + BoundsMargins[1], rect.Right + BoundsMargins[2],
                  rect.Bottom + BoundsMargins[3]};
    }
    if (Owner != nullptr) {
        // The owner merges the bounds of all its meshes, so it must run after this mesh has stored
        // its new ones.
        Owner->UpdateBounds();
    }
    Centre = {(Bounds.Left + Bounds.Right) * 0.5f, (Bounds.Top + Bounds.Bottom) * 0.5f};
}

void TMesh::UpdateBoundsFromOutline() {
    if (MasterMesh != nullptr) {
        return;
    }
    // Same steps as in UpdateBounds, including margins and the call to the owner, but measured on
    // the working outline instead of the vertices.
    TMyRect rect = Bounds;
    if (PointsBounds(Outline, rect)) {
        Bounds = {rect.Left + BoundsMargins[0], rect.Top + BoundsMargins[1], rect.Right + BoundsMargins[2],
                  rect.Bottom + BoundsMargins[3]};
    }
    if (Owner != nullptr) {
        Owner->UpdateBounds();
    }
    Centre = {(Bounds.Left + Bounds.Right) * 0.5f, (Bounds.Top + Bounds.Bottom) * 0.5f};
}

void TMesh::UpdateSourceBounds() {
    // These bounds cover the undeformed vertices without margins, and the owner is not told.
    PointsBounds(SourceVertices, SourceBounds);
}

std::span<const TMyPoint> TMesh::DrawVertices() const {
    // The span refers to the source mesh's own array, so it must not be kept past a change in the
    // length of that array or the destruction of that mesh.
    const TMesh& source = DrawSource(*this);
    if (!source.DeformedVertices.empty()) {
        return source.DeformedVertices;
    }
    return source.SourceVertices;
}

const std::vector<TMeshTriangle>& TMesh::DrawTriangles() const {
    // Indexes and vertices must come from the same mesh, so a mesh with a master uses the master's
    // triangles along with its vertices.
    return DrawSource(*this).Triangles;
}

// ---- Outline and edges ----

void TMesh::SetOutline(std::span<const TMyPoint> points, int32_t count) {
    // Given points replace both outlines, cut to count: 5 points with a count of 3 leave 3.
    // Without points, a positive count resizes only the working outline and keeps SourceOutline,
    // while zero clears both.
    const size_t n = ClampCount(count);
    if (!points.empty()) {
        // The points may be the working outline itself.
        std::vector<TMyPoint> copy(points.begin(),
                                   points.begin() + static_cast<std::ptrdiff_t>(std::min(n, points.size())));
        SourceOutline = std::move(copy);
        Outline = SourceOutline;
        OutlinePoints.resize(Outline.size());
        return;
    }
    if (n == 0) {
        SourceOutline.clear();
    }
    Outline.resize(n);
    OutlinePoints.resize(n);
}

bool TMesh::OutlineFromTexture(int32_t alphaThreshold, bool reverse) {
    Trace(TraceMesh + 4);
    if (Texture == nullptr) {
        return false;
    }
    // The array is allocated at the full limit passed to TraceOutline and cut afterwards to the
    // number of points it reported.
    std::vector<TMyPoint> points(static_cast<size_t>(MeshMaxTracedPoints));
    int32_t count = 0;
    if (!Texture->TraceOutline(points, count, MeshMaxTracedPoints, 10, alphaThreshold) || count <= 0) {
        SourceOutline.clear();
        Outline.clear();
        OutlinePoints.clear();
        return false;
    }
    points.resize(std::min(ClampCount(count), points.size()));
    if (reverse) {
        std::reverse(points.begin(), points.end());
    }
    // Success changes only SourceOutline. The working outline and its flags stay as they were
    // until the new points are copied over, for instance through SetOutline.
    SourceOutline = std::move(points);
    return true;
}

void TMesh::ReverseOutline() {
    // A texture-shaped mesh has its direction in the order of its points, other meshes in the
    // ring's links. Swapping those turns 0, 1, 2 into 0, 2, 1, with entry 0 still first.
    if (TextureShaped) {
        std::reverse(SourceOutline.begin(), SourceOutline.end());
        return;
    }
    for (TMeshEdge& entry : EdgeRing) {
        std::swap(entry.Previous, entry.Next);
    }
}

void TMesh::OutlineFromEdgeRing() {
    Trace(TraceMesh + 5);
    if (EdgeRing.empty() || DeformedVertices.empty()) {
        return;
    }
    const size_t count = EdgeRing.size();
    if (Outline.size() != count) {
        Outline.resize(count);
        OutlinePoints.resize(count);
    }
    size_t entry = 0;
    // Here k is the place in the outline and entry the place in the ring; they differ whenever the
    // links do not follow storage order.
    for (size_t k = 0; k < count; ++k) {
        const TMeshEdge& edge = EdgeRing[entry];
        // A vertex number outside the array leaves the outline point at k unchanged, and the walk
        // goes on.
        if (edge.Vertex >= 0 && static_cast<size_t>(edge.Vertex) < DeformedVertices.size()) {
            Outline[k] = DeformedVertices[static_cast<size_t>(edge.Vertex)];
        }
        if (edge.Next < 0 || static_cast<size_t>(edge.Next) >= count) {
            break;
        }
        entry = static_cast<size_t>(edge.Next);
    }
}

void TMesh::ComputeOutlineNormals() {
    const size_t n = Outline.size();
    OutlinePoints.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const TMyPoint& p = Outline[i];
        // Adding n before taking the remainder keeps the unsigned index from wrapping below zero:
        // with four points, the one before point 0 is point 3.
        const TMyPoint& previous = Outline[(i + n - 1) % n];
        const TMyPoint& next = Outline[(i + 1) % n];
        float ax = previous.X - p.X;
        float ay = previous.Y - p.Y;
        NormalizeXY(ax, ay);
        float bx = next.X - p.X;
        float by = next.Y - p.Y;
        NormalizeXY(bx, by);
        // The negated sum of the two unit vectors points away from both neighbours. A corner at
        // (0, 0) with neighbours at (1, 0) and (0, 1) gets about (-0.71, -0.71).
        float nx = -(ax + bx);
        float ny = -(ay + by);
        NormalizeXY(nx, ny);
        OutlinePoints[i].NormalX = nx;
        OutlinePoints[i].NormalY = ny;
    }
}

void TMesh::ComputeEdgeNormals() {
    const size_t n = Outline.size();
    EdgeNormals.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // The edge vector is a 32-bit value; its length and the quotients are taken in double precision,
        // as the game computes, and rounded when stored.
        const float dx = Outline[(i + 1) % n].X - Outline[i].X;
        const float dy = Outline[(i + 1) % n].Y - Outline[i].Y;
        const double wx = static_cast<double>(dx);
        const double wy = static_cast<double>(dy);
        const double length = std::sqrt(wx * wx + wy * wy);
        // The edge is turned by a right angle and divided by its length: (3, 4) gives (0.8, -0.6).
        // Two coinciding points have length zero and get a zero vector, which avoids the division.
        EdgeNormals[i] = length > 0.0 ? TMyPoint{static_cast<float>(wy / length), static_cast<float>(-wx / length)}
                                      : TMyPoint{dy, -dx};
    }
}

void TMesh::UpdateEdgeParams() {
    Trace(TraceMesh + 6);
    // A texture-shaped mesh has its ring rebuilt from the outline in plain order, closed at both
    // ends: with four points, entry 0 has 3 before it and 1 after it. Every entry takes this
    // mesh's own two surface values.
    if (TextureShaped) {
        const int32_t n = static_cast<int32_t>(Outline.size());
        EdgeRing.resize(Outline.size());
        for (int32_t i = 0; i < n; ++i) {
            EdgeRing[static_cast<size_t>(i)] = {i, (i + n - 1) % n, (i + 1) % n, SkidValue, StickValue};
        }
        return;
    }
    if (Owner == nullptr) {
        return;
    }
    const size_t count = EdgeRing.size();
    size_t entry = 0;
    for (size_t k = 0; k < count; ++k) {
        TMeshEdge& edge = EdgeRing[entry];
        float a = 0.0f;
        float b = 0.0f;
        for (const std::unique_ptr<TMesh>& layer : Owner->Meshes) {
            const TMesh& m = *layer;
            // Only textured layers count: this mesh and those whose direct master it is, since
            // their colours are indexed by the same vertices.
            if (m.Texture == nullptr || (&m != this && m.Master() != this)) {
                continue;
            }
            // An opaque layer replaces the values of the layers below it at that vertex.
            float w = 1.0f;
            // A layer with vertex colours weighs in by the alpha at this vertex, or by
            // MainColour's alpha when its array is too short. A layer without vertex colours keeps
            // the weight 1.
            if (!m.Colours.empty()) {
                const uint32_t colour = edge.Vertex >= 0 && static_cast<size_t>(edge.Vertex) < m.Colours.size()
                                            ? m.Colours[static_cast<size_t>(edge.Vertex)]
                                            : m.MainColour;
                w = static_cast<float>(ColourByte(colour, 24)) / 255.0f;
            }
            const double wide = static_cast<double>(w);
            // Layers are blended in list order, later ones on top. An opaque layer with skid 2
            // under one with skid 6 and alpha 128 gives about 4.01.
            a = static_cast<float>((1.0 - wide) * static_cast<double>(a) + wide * static_cast<double>(m.SkidValue));
            b = static_cast<float>((1.0 - wide) * static_cast<double>(b) + wide * static_cast<double>(m.StickValue));
        }
        edge.ParamA = a;
        edge.ParamB = b;
        if (edge.Next < 0 || static_cast<size_t>(edge.Next) >= count) {
            break;
        }
        entry = static_cast<size_t>(edge.Next);
    }
}

void TMesh::ResetBaseVertices() {
    // Once this copy is non-empty, DrawVertices, UpdateBounds and ComputeUVs prefer it to the
    // source vertices.
    DeformedVertices = SourceVertices;
}

// ---- Texture and mapping ----

void TMesh::SetTexture(TMyTexture* texture) {
    Texture = texture;
    // A null texture leaves TextureIndex at its earlier value.
    if (texture != nullptr) {
        TextureIndex = texture->Index;
    }
}

void TMesh::SetTextureIndex(int32_t index) {
    // The index is stored even when no texture can be found for it.
    TextureIndex = index;
    if (index < 0 || TexLib == nullptr) {
        Texture = nullptr;
        return;
    }
    Texture = TexLib->GetItem(index);
    if (Texture != nullptr) {
        Texture->Load();
    }
}

void TMesh::SetFrameAnim(TFrmAnim* animation) {
    FrameAnim = animation;
    if (animation == nullptr || animation->Frames.empty() || animation->Frames.front() == nullptr ||
        Texture == nullptr) {
        return;
    }
    // The detail level is read from the present texture before the first frame replaces it: at
    // scale 0.5 the frame's copy number 4 is taken.
    Texture = animation->Frames.front()->GetLOD(DetailLevel(*Texture));
}

TMyTexture* TMesh::DrawTexture() const {
    // Without an animation, or before it has a current frame, the mesh shows its own texture.
    TMyTexture* frame = FrameAnim != nullptr ? FrameAnim->CurrentTexture : nullptr;
    if (frame == nullptr) {
        return Texture;
    }
    // A mesh without a texture of its own has no detail level to follow: it shows the frame itself.
    return Texture != nullptr ? frame->GetLOD(DetailLevel(*Texture)) : frame;
}

void TMesh::ComputeUVs() {
    Trace(TraceMesh + 7);
    if (TextureShaped) {
        ComputeTextureSpaceUVs();
        return;
    }
    float width = 0.0f;
    float height = 0.0f;
    if (Texture == nullptr || !PictureSize(*Texture, width, height)) {
        return;
    }
    // Dividing by the picture size here turns distances in world units into texture coordinates,
    // where 1 spans the whole picture at scale 1.
    const float su = TextureScaleU / width;
    const float sv = TextureScaleV / height;
    const TMesh& source = DrawSource(*this);
    const std::vector<TMyPoint>* points = &source.SourceVertices;
    TMyPoint reference{0.0f, 0.0f};
    // With TextureFromSource the mapping uses undeformed vertices measured from zero, so the
    // texture follows the shape as it deforms. Otherwise it is measured from the origin on the
    // deformed vertices, if there are any.
    if (!TextureFromSource) {
        if (!source.DeformedVertices.empty()) {
            points = &source.DeformedVertices;
        }
        reference = GetOrigin();
    }
    SetUVCount(static_cast<int32_t>(points->size()));
    for (size_t i = 0; i < points->size(); ++i) {
        const TMyPoint& p = (*points)[i];
        // The point is subtracted from the reference, so U grows as X falls. With reference 0, X
        // at -32, no offset or rotation, scale 1 and a picture 64 wide, U is 0.5.
        float dx = (reference.X - p.X) - TextureOffsetX;
        float dy = (reference.Y - p.Y) - TextureOffsetY;
        // The rotation comes before the scaling, while both axes are still in the same unit;
        // afterwards unequal scales would skew the turn.
        RotateXY(dx, dy, TextureRotation);
        UVs[i] = {dx * su, dy * sv};
    }
}

void TMesh::ComputeTextureSpaceUVs() {
    float width = 0.0f;
    float height = 0.0f;
    if (Texture == nullptr || Triangles.empty() || !PictureSize(*Texture, width, height)) {
        return;
    }
    const TTexFrame& frame = Texture->Frame;
    SetUVCount(static_cast<int32_t>(SourceVertices.size()));
    for (size_t i = 0; i < SourceVertices.size(); ++i) {
        const TMyPoint& p = SourceVertices[i];
        // Vertex positions are picture pixels here, mapped into the texture's frame. With a frame
        // origin of 0.5, a size of 0.25 and X at 32 of 64, U is 0.625.
        UVs[i] = {frame.Origin.X + frame.Size.X * p.X / width, frame.Origin.Y + frame.Size.Y * p.Y / height};
    }
}

// ---- Transforms ----

void TMesh::Move(float dx, float dy) {
    Origin.X += dx;
    Origin.Y += dy;
    PointsTranslate(Outline, dx, dy);
    PointsTranslate(SourceVertices, dx, dy);
    // A shift changes neither sizes nor directions, so the stored rectangles move by the same
    // amounts and the edge normals need no recomputation.
    OffsetRectF(Bounds, dx, dy);
    for (TFragment_Of_Triangles& cell : Cells) {
        OffsetRectF(cell.Rect, dx, dy);
    }
    OffsetRectF(CellsBounds, dx, dy);
}

void TMesh::Rotate(float angle, const TMyPoint& centre) {
    // The origin is passed as a span of one point, so it goes through the same rotation as the
    // arrays.
    PointsRotate(std::span<TMyPoint>(&Origin, 1), angle, centre.X, centre.Y);
    PointsRotate(Outline, angle, centre.X, centre.Y);
    PointsRotate(SourceVertices, angle, centre.X, centre.Y);
    // The normals are derived from the outline and must follow its rotation. The bounds are
    // measured again because a turned rectangle no longer lies along the axes.
    ComputeEdgeNormals();
    UpdateBounds();
}

void TMesh::Scale(float sx, float sy, const TMyPoint& centre) {
    PointsScale(std::span<TMyPoint>(&Origin, 1), sx, sy, centre.X, centre.Y);
    PointsScale(Outline, sx, sy, centre.X, centre.Y);
    PointsScale(SourceVertices, sx, sy, centre.X, centre.Y);
    ComputeEdgeNormals();
    // The two corners are scaled directly instead of being measured again, so the margins
    // contained in the bounds are scaled with them.
    std::array<TMyPoint, 2> corners{TMyPoint{Bounds.Left, Bounds.Top}, TMyPoint{Bounds.Right, Bounds.Bottom}};
    PointsScale(corners, sx, sy, centre.X, centre.Y);
    Bounds = {corners[0].X, corners[0].Y, corners[1].X, corners[1].Y};
}

// ---- Reading ----

bool TMesh::ReadHeader(TMassFileStream& stream) {
    Trace(TraceMesh + 8);
    const int32_t masterIndex = stream.ReadIntegerValue();
    stream.ReadInteger(ReservedHeader);
    stream.ReadSingle(MaxEdgeLength);
    // Zero in the file stands for the default length.
    if (MaxEdgeLength == 0.0f) {
        MaxEdgeLength = MeshDefaultMaxEdge;
    }
    int32_t textureIndex = stream.ReadIntegerValue();
    std::string path;
    stream.ReadString(path);
    TMesh* master = Owner != nullptr ? Owner->Item(masterIndex) : nullptr;
    // The master is looked up among the owner's present meshes, so it must have been added before
    // this header is read. An index outside the list, the mesh itself or a link that would close a
    // loop leaves no master.
    if (master == nullptr || master == this || !SetMaster(master)) {
        ClearMaster();
    }
    // A header without a texture ends here, and the mapping values are not read. A false result
    // therefore covers both this case and a failed read; the stream's Failed tells them apart.
    if (textureIndex == -1 && path.empty()) {
        return false;
    }
    TextureFromSource = stream.ReadBoolean();
    stream.ReadSingle(TextureOffsetX);
    stream.ReadSingle(TextureOffsetY);
    stream.ReadSingle(TextureScaleU);
    stream.ReadSingle(TextureScaleV);
    stream.ReadSingle(TextureRotation);
    if (stream.Failed()) {
        return false;
    }
    // A path takes precedence over the stored number, which is used only when the path is empty or
    // there is no texture library.
    if (!path.empty() && TexLib != nullptr) {
        textureIndex = TexLib->FindTexture(path)->Index;
    }
    SetTextureIndex(textureIndex);
    return true;
}

bool TMesh::ReadSections(TMassFileStream& stream, bool cacheMode) {
    Trace(TraceMesh + 9);
    const bool ok = ReadSectionList(*this, stream, cacheMode);
    // This waits for the end of the list because the vertices may come after the triangles. It
    // also runs after a failed read, so the triangles already taken over are checked too.
    DropStrayTriangles(*this);
    return ok && !stream.Failed();
}

bool TMesh::LoadFromGMSStream(TMassFileStream& stream, const std::string& name) {
    Trace(TraceMesh + 10);
    Name = name;
    if (!ReadSections(stream, false)) {
        return false;
    }
    stream.ReadSingle(MaxEdgeLength);
    stream.ReadReserved(32);
    // The working outline is passed to its own mesh to copy it into SourceOutline. An empty one
    // clears SourceOutline instead.
    SetOutline(Outline, static_cast<int32_t>(Outline.size()));
    return !stream.Failed();
}

// ---- Multi-mesh ----

TMultiMesh::TMultiMesh(TSplineObj* owner, TLevelMedia* level) : Owner(owner), Level(level) {}

TMultiMesh::~TMultiMesh() {
    // Going from the end, each removal leaves the lower indexes valid.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        DeleteMesh(i);
    }
}

TMesh* TMultiMesh::AddMesh() {
    // The list holds pointers, so the returned mesh stays at its address when the list grows
    // later.
    Meshes.push_back(std::make_unique<TMesh>(this, Level));
    SelectMesh(Count() - 1);
    return Meshes.back().get();
}

void TMultiMesh::DeleteMesh(int32_t index) {
    Trace(TraceMesh + 11);
    if (index < 0 || index >= Count()) {
        return;
    }
    TMesh* doomed = Meshes[static_cast<size_t>(index)].get();
    // The links are cut before the mesh is destroyed; otherwise the next DrawSource of a dependent
    // mesh would follow a dangling pointer.
    for (const std::unique_ptr<TMesh>& mesh : Meshes) {
        if (mesh.get() != doomed && mesh->Master() == doomed) {
            mesh->ClearMaster();
        }
    }
    // This must be known before the erase, which changes Count. Removing index 2 of 5 selects the
    // mesh that moves into place 2, removing index 4 selects 3, and removing the only mesh clears
    // the selection.
    const bool wasLast = index == Count() - 1;
    Meshes.erase(Meshes.begin() + index);
    SelectMesh(wasLast ? index - 1 : index);
}

void TMultiMesh::Clear() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        DeleteMesh(i);
    }
    CurrentMesh = nullptr;
    CurrentIndex = -1;
}

bool TMultiMesh::SelectMesh(int32_t index) {
    if (Meshes.empty()) {
        CurrentMesh = nullptr;
        CurrentIndex = -1;
        return false;
    }
    // An index outside the list selects the nearest end and still returns true; false means only
    // that there are no meshes.
    CurrentIndex = std::clamp(index, 0, Count() - 1);
    CurrentMesh = Meshes[static_cast<size_t>(CurrentIndex)].get();
    return true;
}

void TMultiMesh::UpdateBounds() {
    // An emptied multi-mesh keeps its last bounds, whose centre GetOrigin then returns.
    if (Meshes.empty()) {
        return;
    }
    // The union starts from a real mesh; starting from zeros would always draw the point (0, 0)
    // into the result.
    TMyRect bounds = Meshes.front()->GetBounds();
    for (const std::unique_ptr<TMesh>& mesh : Meshes) {
        const TMyRect rect = mesh->GetBounds();
        bounds.Left = std::min(bounds.Left, rect.Left);
        bounds.Top = std::min(bounds.Top, rect.Top);
        bounds.Right = std::max(bounds.Right, rect.Right);
        bounds.Bottom = std::max(bounds.Bottom, rect.Bottom);
    }
    Bounds = bounds;
}

TMyPoint TMultiMesh::GetOrigin() const {
    if (Meshes.empty()) {
        return {(Bounds.Left + Bounds.Right) * 0.5f, (Bounds.Top + Bounds.Bottom) * 0.5f};
    }
    return Meshes.front()->GetOrigin();
}

TMesh* TMultiMesh::Item(int32_t index) const {
    // ReadHeader relies on null for an index outside the list, which it takes as no master.
    return index >= 0 && index < Count() ? Meshes[static_cast<size_t>(index)].get() : nullptr;
}

bool CellHitTest(const TMultiMesh& multiMesh, const TMyPoint& point) {
    // The common rectangle rules out distant points before any mesh is tested. It must be current,
    // since a point outside stale bounds is reported as a miss.
    if (!PointInRect(point, multiMesh.Bounds)) {
        return false;
    }
    for (const std::unique_ptr<TMesh>& mesh : multiMesh.Meshes) {
        if (mesh->HitTest(point)) {
            return true;
        }
    }
    return false;
}

bool IsCellEmpty(const TMultiMesh& multiMesh) {
    return multiMesh.Meshes.empty();
}

// ---- Registry ----

void TAll_Meshes::Register(TMesh* mesh) {
    Meshes.push_back(mesh);
}

void TAll_Meshes::Unregister(TMesh* mesh) {
    // The last entry fills the gap, so removal shifts nothing but changes the order. A mesh that
    // is not listed is ignored.
    for (size_t i = Meshes.size(); i-- > 0;) {
        if (Meshes[i] == mesh) {
            Meshes[i] = Meshes.back();
            Meshes.pop_back();
            return;
        }
    }
}

void TAll_Meshes::RebuildAll() {
    Trace(TraceMesh + 12);
    for (size_t i = Meshes.size(); i-- > 0;) {
        // Each mesh gets its buffers before it is told to update them.
        Meshes[i]->EnsureBuffers();
        Meshes[i]->UpdateBuffers(true);
    }
}

void TAll_Meshes::ReleaseAll() {
    for (TMesh* mesh : Meshes) {
        mesh->ReleaseBuffers();
    }
}

TMesh* TAll_Meshes::Item(int32_t index) const {
    // An index is good only until the next Unregister, which may move the last mesh to another
    // place.
    return index >= 0 && index < Count() ? Meshes[static_cast<size_t>(index)] : nullptr;
}

TAll_Meshes& AllMeshes() {
    // Never freed: meshes of static lifetime may still unregister during exit.
    static TAll_Meshes* const registry = new TAll_Meshes();
    // The registry is made on the first call, so a mesh constructed during static initialisation
    // of any unit already finds it.
    return *registry;
}

} // namespace wx
