/*
 * Builds binary object records with the datagen writers, reads them back through LoadFromStream
 * and checks the shape, textures, side walks and links that a TSplineObj ends up with. A typical
 * test fills a record, perhaps spoils one value, loads it through the fixture and compares
 * corners, vertices or texture pointers with numbers worked out by hand. The fixture replaces
 * global state (MDX's device, VisibleRect and TexLib) before each test and puts it back or clears
 * it afterwards, so objects must be gone before the texture library is. Later tests hand the
 * object small fake hosts, boosts and emitters, then call Draw or SetVisible to see how it reacts.
 */
#include "world/spline_obj.h"

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/archive_writer.h"
#include "datagen/mesh_writer.h"
#include "datagen/object_group_writer.h"
#include "datagen/spline_obj_writer.h"
#include "datagen/typed_writer.h"
#include "media/frm_anim.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/picture.h"
#include "media/tex_lib.h"
#include "platform/gfx.h"
#include "tests/support/record_stream.h"
#include "tests/support/temp_folder.h"
#include "tools/obj_lib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::MeshPoint;

// SetUp registers this name with a 64 pixel picture whose opaque square covers pixels 8 to 55, so
// a record naming it resolves to ObjectTexture without a file on disk.
constexpr const char* TextureName = "Objects\\stone.png";
// Registered with a 32 pixel picture that is opaque throughout. The height of 32 enters the strip
// detail arithmetic further down, so changing the size changes the expected levels there.
constexpr const char* StripTextureName = "Strips\\grass.png";
using test::Sentinel;
// Wide enough for thirds written with two decimals, such as -33.33 for -33.3333, and for float
// error in the deformation.
constexpr float Near = 0.01f;

// Clockwise on screen (Y down), as triangulation takes outlines.
std::vector<MeshPoint> RectOutline(float left, float top, float right, float bottom) {
    // The tests rely on this order by index: 0 is top left, 1 top right, 2 bottom right, 3 bottom
    // left. The corners of the spline ring are numbered the same way.
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// Links the vertices 0 to count - 1 into a closed loop, each entry holding its own vertex, the
// previous one and the next one.
std::vector<datagen::MeshEdgeRecord> PlainRing(int32_t count) {
    std::vector<datagen::MeshEdgeRecord> ring;
    for (int32_t i = 0; i < count; i++) {
        // Adding count before subtracting keeps the remainder from going negative at the first
        // vertex: with count 4, entry 0 gets (0 + 4 - 1) % 4 = 3 before it and 1 after it.
        ring.push_back({i, (i + count - 1) % count, (i + 1) % count, 0.0f, 0.0f});
    }
    return ring;
}

// A mesh header needs a texture to be readable; a default header makes LoadFromStream fail, which
// one test uses on purpose.
datagen::MeshHeader TexturedHeader() {
    datagen::MeshHeader header;
    header.TexturePath = TextureName;
    return header;
}

// A painted object: a rectangle with its centre as a fifth vertex, four triangles and a plain edge ring.
datagen::SplineObjectRecord PaintedRecord(float left, float top, float right, float bottom) {
    datagen::SplineObjectRecord record;
    record.Mode = datagen::SplineObjectObjectMode;
    record.ObjectFile = PaintedObjectFile;
    // The outline is kept apart from the vertex list because the centre belongs to the vertices
    // but not to the border.
    const std::vector<MeshPoint> outline = RectOutline(left, top, right, bottom);
    std::vector<MeshPoint> vertices = outline;
    // The centre becomes vertex 4. It lies inside the shape, so the deformation test can see how a
    // point away from the border follows a moved corner.
    vertices.push_back({(left + right) / 2.0f, (top + bottom) / 2.0f});
    // A fan around vertex 4, with one triangle for each side of the rectangle. Vertex indices
    // follow the order in which the outline and then the centre were added.
    const std::vector<datagen::MeshTriangleRecord> triangles = {{4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 0}};
    datagen::SplineObjectMesh mesh;
    mesh.Header = TexturedHeader();
    // The ring names just the four border vertices. It has to match the outline, because after a
    // deformation the outline is taken again from the deformed vertices through this ring.
    mesh.Sections.WorkingOutline(outline).Vertices(vertices).Triangles(triangles).EdgeRing(PlainRing(4));
    record.Meshes.push_back(mesh);
    record.Layer = 0;
    return record;
}

// The bytes end in a four byte sentinel behind the record. Load expects to find it next, and the
// truncation test cuts it off.
std::vector<uint8_t> RecordBytes(const datagen::SplineObjectRecord& record) {
    return test::WrittenBytes(datagen::WriteSplineObject, record);
}

// Makes a square white picture that is opaque where both x and y lie in the half-open range from
// opaqueFrom to opaqueTo and fully transparent elsewhere. With 8 and 56 the opaque square is 48
// pixels wide.
std::unique_ptr<TPicture> Picture(int32_t size, int32_t opaqueFrom, int32_t opaqueTo) {
    auto picture = std::make_unique<TPicture>();
    picture->Width = size;
    picture->Height = size;
    picture->BytesPerPixel = 4;
    picture->UncroppedWidth = size;
    picture->UncroppedHeight = size;
    // All four channels start at 255; the loop below then rewrites just the alpha, so transparent
    // pixels stay white as well.
    picture->Pixels.assign(static_cast<size_t>(size * size * 4), 255);
    for (int32_t y = 0; y < size; y++) {
        for (int32_t x = 0; x < size; x++) {
            const bool opaque = x >= opaqueFrom && x < opaqueTo && y >= opaqueFrom && y < opaqueTo;
            // Alpha is the last of the four bytes of a pixel. For x 8 and y 8 in a 64 wide picture
            // the index is (8 * 64 + 8) * 4 + 3 = 2083.
            picture->Pixels[static_cast<size_t>((y * size + x) * 4 + 3)] = opaque ? 255 : 0;
        }
    }
    return picture;
}

// Uses EXPECT, not ASSERT, so a wrong X does not hide the Y and the calling test goes on. Callers
// in loops add a SCOPED_TRACE, as the failure itself is reported at these lines.
void ExpectNear(const TMyPoint& actual, float x, float y) {
    EXPECT_NEAR(actual.X, x, Near);
    EXPECT_NEAR(actual.Y, y, Near);
}

// The renderer on a recording device, a registry with a texture for objects and one for strips, and the
// view wide open.
class SplineObjTest : public testing::Test {
protected:
    // The order matters: the renderer needs its device before CreateDevice, the library is built
    // on the renderer, and textures can be added only once the library exists.
    void SetUp() override {
        auto device = std::make_unique<RecordingDevice>();
        MDX.SetDevice(std::move(device));
        ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
        // Saved because VisibleRect is a global that outlives the test. The wide rectangle keeps
        // objects at test coordinates within view, so Draw does not pass them over for their
        // position.
        SavedVisible = VisibleRect;
        VisibleRect = TMyRect{-10000.0f, -10000.0f, 10000.0f, 10000.0f};
        // The data root does not exist, so nothing can be picked up from the disk of the machine
        // and the textures with pictures are just those the tests register.
        Lib = std::make_unique<TTexLib>(MDX, "/nonexistent-data-root");
        SavedTexLib = TexLib;
        // The global is pointed at the fixture's library before any record is loaded, so that
        // names and indices in records find the textures added below.
        TexLib = Lib.get();
        ObjectTexture = AddTexture(TextureName, Picture(64, 8, 56));
        StripTexture = AddTexture(StripTextureName, Picture(32, 0, 32));
    }

    // Objects go first because their meshes hold raw pointers to textures owned by Lib. The global
    // TexLib is put back before Lib is freed, so it does not point at a dead library in between.
    void TearDown() override {
        Objects.clear();
        TexLib = SavedTexLib;
        Lib.reset();
        VisibleRect = SavedVisible;
        MDX.SetDevice(nullptr);
    }

    // Registers the name and, if a picture is given, hands it over as already loaded. With a null
    // picture the entry is left as registered, which is enough for tests that compare nothing but
    // texture pointers.
    TMyTexture* AddTexture(const std::string& name, std::unique_ptr<TPicture> picture) {
        TMyTexture* texture = Lib->GetItem(Lib->Register(name));
        if (picture != nullptr) {
            texture->Picture = std::move(picture);
            // Set together with the picture: the flag tells that the picture is there, so the two
            // must not differ.
            texture->PictureLoaded = true;
        }
        return texture;
    }

    // Each object has its own allocation, so a returned reference stays valid when the vector
    // grows. Tests that load several objects depend on this. The object is owned by the fixture
    // until TearDown.
    TSplineObj& NewObject(TSplineObjHost* host = nullptr) {
        Objects.push_back(std::make_unique<TSplineObj>(&Level, host));
        return *Objects.back();
    }

    // Reads the record into a new object; the sentinel after it must be next.
    TSplineObj& Load(const datagen::SplineObjectRecord& record) {
        // The object has no host. Tests that need one set it after loading or make their own
        // object.
        TSplineObj& object = NewObject();
        // Looking for the sentinel catches a reader that succeeds but takes too few or too many
        // bytes, which the return value alone would not show.
        test::ReadUpToSentinel("record", RecordBytes(record),
                               [&](TMassFileStream& stream) { return object.LoadFromStream(stream); });
        return object;
    }

    // Objects are built on the address of Level, so it is declared before them and destroyed after
    // them.
    test::TRecordLevel Level;
    std::unique_ptr<TTexLib> Lib;
    TTexLib* SavedTexLib = nullptr;
    TMyRect SavedVisible{};
    TMyTexture* ObjectTexture = nullptr;
    TMyTexture* StripTexture = nullptr;
    std::vector<std::unique_ptr<TSplineObj>> Objects;
};

// ---- Default shape ----

TEST_F(SplineObjTest, ANewObjectIsBoundedByAStraightHundredByTwoHundredRing) {
    const TSplineObj& object = NewObject();
    // Corner i starts side i, and side i ends at corner (i + 1) % 4, so side 3 runs from the
    // bottom left back to the origin and closes the ring.
    const TMyPoint corners[4] = {{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 200.0f}, {0.0f, 200.0f}};
    for (size_t i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        const TSpline& side = object.Splines[i];
        ExpectNear(side.P0, corners[i].X, corners[i].Y);
        ExpectNear(side.P1, corners[(i + 1) % 4].X, corners[(i + 1) % 4].Y);
        // Straight: the handles point along the side, a third of it long.
        const TMyPoint along{(side.P1.X - side.P0.X) / 3.0f, (side.P1.Y - side.P0.Y) / 3.0f};
        ExpectNear(side.H0, along.X, along.Y);
        ExpectNear(side.H1, -along.X, -along.Y);
        // With handles a third of the side long the cubic runs at even speed, so its middle is the
        // plain average of the two ends: (50, 0) for the top side.
        ExpectNear(side.Evaluate(0.5f), (side.P0.X + side.P1.X) / 2.0f, (side.P0.Y + side.P1.Y) / 2.0f);
        EXPECT_EQ(side.Next, &object.Splines[(i + 1) % 4]);
        // (i + 3) % 4 is one step back without a negative value: side 0 has side 3 before it.
        EXPECT_EQ(side.Previous, &object.Splines[(i + 3) % 4]);
    }
    // Base splines are a stored copy of the ring. A new object has none until a load or a lasting
    // move makes it.
    EXPECT_FALSE(object.HasBaseSplines());
    EXPECT_EQ(object.Name, "Untitled");
    EXPECT_TRUE(object.Visible);
    EXPECT_TRUE(object.Solid);
    EXPECT_EQ(object.GridColumns, 10);
    EXPECT_EQ(object.GridRows, 10);
    // The mesh list itself exists from the start and is merely empty, so it can be used without a
    // null check.
    EXPECT_EQ(object.Meshes->Count(), 0);
}

// ---- Records ----

TEST_F(SplineObjTest, TextureModeRecordRoundTrips) {
    datagen::SplineObjectRecord record;
    // 48 by 48 is the size of the opaque square in the object texture, 56 - 8 pixels each way.
    record.Splines = datagen::RectSplineRing(0.0f, 0.0f, 48.0f, 48.0f);
    record.GridColumns = 4;
    record.GridRows = 3;
    record.Name = "Crate";
    record.Solid = false;
    // A negative index means that the texture is given by its path, which then follows in the
    // record. A later test covers a stored index, where no path follows.
    record.TextureIndex = -1;
    record.TexturePath = TextureName;
    record.OutlineAlphaThreshold = 120;
    // The three values differ from one another, so a field read in the wrong order would show.
    datagen::MeshSurfaceRecord surface;
    surface.SkidValue = 0.25f;
    surface.StickValue = 0.5f;
    surface.MainColour = 0xFF102030u;
    record.TextureSections.Surface(surface);
    record.Layer = -2;
    record.CharactersPassThrough = true;
    record.ParticlesPassThrough = true;
    record.FrameAnimName = "Animations\\0045.gms";

    const TSplineObj& object = Load(record);
    EXPECT_TRUE(object.TextureMode);
    EXPECT_EQ(object.Name, "Crate");
    EXPECT_FALSE(object.Solid);
    EXPECT_EQ(object.GridColumns, 4);
    EXPECT_EQ(object.GridRows, 3);
    EXPECT_EQ(object.OutlineAlphaThreshold, 120);
    EXPECT_EQ(object.Layer, -2);
    EXPECT_TRUE(object.CharactersPassThrough);
    EXPECT_TRUE(object.ParticlesPassThrough);
    EXPECT_EQ(object.FrameAnimName, "Animations\\0045.gms");
    // ASSERT, because the mesh is fetched next and a missing one would end the whole run instead
    // of this test.
    ASSERT_EQ(object.Meshes->Count(), 1);
    const TMesh& mesh = *object.Meshes->Item(0);
    EXPECT_EQ(mesh.Texture, ObjectTexture);
    EXPECT_TRUE(mesh.TextureShaped);
    EXPECT_FALSE(mesh.Outline.empty());
    EXPECT_FALSE(mesh.Triangles.empty());
    // The stored section list replaces what the grid built.
    EXPECT_EQ(mesh.SkidValue, 0.25f);
    EXPECT_EQ(mesh.StickValue, 0.5f);
    EXPECT_EQ(mesh.MainColour, 0xFF102030u);
    ASSERT_TRUE(object.HasBaseSplines());
    // Side 2 starts at the bottom right corner, the one corner where both coordinates are 48, so
    // the stored size is checked in both directions at once.
    ExpectNear(object.BaseSplines[2]->P0, 48.0f, 48.0f);
    // The empty side-walk list of the record.
    EXPECT_EQ(object.SideWalkCount(), 0);
}

TEST_F(SplineObjTest, AnyModeOtherThanOneIsObjectMode) {
    // The values rule out looser tests of the mode: 2 and 255 would pass a check for non-zero, and
    // -1 has every bit set.
    for (const int16_t mode : {0, 2, -1, 255}) {
        SCOPED_TRACE(mode);
        datagen::SplineObjectRecord record = PaintedRecord(0.0f, 0.0f, 100.0f, 200.0f);
        record.Mode = mode;
        const TSplineObj& object = Load(record);
        EXPECT_FALSE(object.TextureMode);
        EXPECT_TRUE(object.Meshes->ObjectMode);
        EXPECT_EQ(object.ObjectFile, PaintedObjectFile);
    }
}

TEST_F(SplineObjTest, PaintedObjectKeepsItsTrianglesAndTakesTheRingOfItsBounds) {
    datagen::SplineObjectRecord record = PaintedRecord(200.0f, 100.0f, 500.0f, 300.0f);
    // The stored ring is replaced by the one around the mesh.
    record.Splines = datagen::RectSplineRing(-50.0f, -50.0f, 0.0f, 0.0f);
    const TSplineObj& object = Load(record);
    ASSERT_EQ(object.Meshes->Count(), 1);
    const TMesh& mesh = *object.Meshes->Item(0);
    EXPECT_EQ(mesh.Triangles.size(), 4u);
    EXPECT_EQ(mesh.SourceVertices.size(), 5u);
    ExpectNear(object.Splines[0].P0, 200.0f, 100.0f);
    // The sides start at the corners of the mesh bounds, 200 to 500 across and 100 to 300 down,
    // not at those of the stored ring, which ends at 0.
    ExpectNear(object.Splines[1].P0, 500.0f, 100.0f);
    ExpectNear(object.Splines[2].P0, 500.0f, 300.0f);
    ExpectNear(object.Splines[3].P0, 0.0f + 200.0f, 300.0f);
    // The top side is 500 - 200 = 300 long, so its first handle is 100. The right side is 200 high
    // and its second handle points back up from the end, hence -200 / 3 in the next check.
    ExpectNear(object.Splines[0].H0, 100.0f, 0.0f);
    ExpectNear(object.Splines[1].H1, 0.0f, -200.0f / 3.0f);
    ASSERT_TRUE(object.HasBaseSplines());
    ExpectNear(object.BaseSplines[0]->P0, 200.0f, 100.0f);
    // The ring around the mesh maps every vertex onto itself.
    ASSERT_EQ(mesh.DeformedVertices.size(), mesh.SourceVertices.size());
    for (size_t i = 0; i < mesh.SourceVertices.size(); i++) {
        SCOPED_TRACE(i);
        ExpectNear(mesh.DeformedVertices[i], mesh.SourceVertices[i].X, mesh.SourceVertices[i].Y);
    }
}

TEST_F(SplineObjTest, PaintedObjectWithOnlyAnOutlineIsTriangulated) {
    datagen::SplineObjectRecord record;
    record.Mode = datagen::SplineObjectObjectMode;
    record.ObjectFile = PaintedObjectFile;
    datagen::SplineObjectMesh mesh;
    mesh.Header = TexturedHeader();
    // Neither vertices, triangles nor an edge ring are stored, so the shape has to be made from
    // these four points while loading.
    mesh.Sections.WorkingOutline(RectOutline(0.0f, 0.0f, 100.0f, 100.0f));
    record.Meshes.push_back(mesh);
    const TSplineObj& object = Load(record);
    ASSERT_EQ(object.Meshes->Count(), 1);
    EXPECT_FALSE(object.Meshes->Item(0)->Triangles.empty());
    // A lower bound, since the triangulation may add points of its own but cannot do without the
    // four corners.
    EXPECT_GE(object.Meshes->Item(0)->SourceVertices.size(), 4u);
    ExpectNear(object.Splines[2].P0, 100.0f, 100.0f);
}

TEST_F(SplineObjTest, LayerMeshesShareTheFirstMeshAndItsMaterialParent) {
    datagen::SplineObjectRecord record = PaintedRecord(0.0f, 0.0f, 100.0f, 200.0f);
    datagen::SplineObjectMesh layer;
    layer.Header = TexturedHeader();
    // The index refers to a mesh in this record's own list. The layer stores no vertices and takes
    // the shape of mesh 0.
    layer.Header.MasterIndex = 0;
    // One colour for each of the five vertices of the first mesh; the layer is loaded with as many
    // texture coordinates, though none are stored for it.
    layer.Sections.Colours(std::vector<uint32_t>(5, 0x80FFFFFFu));
    record.Meshes.push_back(layer);
    datagen::SplineObjectMesh loose;
    loose.Header = TexturedHeader();
    // The record has three meshes, so index 7 names none of them. The load still succeeds and the
    // mesh simply stays without a master.
    loose.Header.MasterIndex = 7;
    record.Meshes.push_back(loose);
    const TSplineObj& object = Load(record);
    ASSERT_EQ(object.Meshes->Count(), 3);
    EXPECT_EQ(object.Meshes->Item(1)->Master(), object.Meshes->Item(0));
    EXPECT_EQ(object.Meshes->Item(1)->Colours.size(), 5u);
    EXPECT_EQ(object.Meshes->Item(1)->UVs.size(), 5u);
    EXPECT_EQ(object.Meshes->Item(2)->Master(), nullptr);
    for (int32_t i = 0; i < 3; i++) {
        ASSERT_NE(object.Meshes->Item(i)->Material, nullptr);
        // The parent is the same address for all three, the fixed material held by the level,
        // whether or not the mesh has a master.
        EXPECT_EQ(object.Meshes->Item(i)->Material->Parent, &Level.MaterialMan.FixedMaterials[SplineObjFixedMaterial]);
    }
}

TEST_F(SplineObjTest, AMeshHeaderWithoutTextureStopsTheRecord) {
    datagen::SplineObjectRecord record = PaintedRecord(0.0f, 0.0f, 100.0f, 200.0f);
    // The copy is complete apart from the header replaced below, so the missing texture is the
    // sole reason for the stop.
    record.Meshes.push_back(record.Meshes.front());
    record.Meshes.back().Header = datagen::MeshHeader{};
    TSplineObj& object = NewObject();
    TMassFileStream stream("record", RecordBytes(record));
    EXPECT_FALSE(object.LoadFromStream(stream));
    // The first mesh was read before the stop.
    EXPECT_EQ(object.Meshes->Count(), 2);
    EXPECT_EQ(object.Meshes->Item(0)->Triangles.size(), 4u);
}

// ---- Side walks ----

TEST_F(SplineObjTest, SideWalkListRoundTripsAndBuildsItsStrips) {
    datagen::SplineObjectRecord record = PaintedRecord(0.0f, 0.0f, 100.0f, 200.0f);
    datagen::SideWalkRecord stored;
    stored.TexturePath = StripTextureName;
    stored.TextureLengthScale = 0.02f;
    stored.Width = 30.0f;
    stored.BaseOffset = -5.0f;
    // Four entries for the four corner points of the ring. The values are all different so that a
    // swap with the offsets or a shift by one would fail.
    stored.WidthFactors = {1.0f, 0.5f, 2.0f, 1.5f};
    stored.Offsets = {0.0f, 1.0f, 2.0f, 3.0f};
    stored.Flip = true;
    datagen::MeshSurfaceRecord surface;
    surface.SkidValue = 0.75f;
    // Colour pairs, one per outline point and one more, as the strip editor stores them.
    std::vector<uint32_t> pairs;
    // Ten values are five pairs: four outline points and one more to close the strip.
    for (uint32_t i = 0; i < 10; i++) {
        // Each colour carries its position, so pairs[3] is 0xFF000030 and cannot be mistaken for a
        // neighbour.
        pairs.push_back(0xFF000000u | (i * 0x10u));
    }
    stored.Sections.Surface(surface).Colours(pairs);
    datagen::SideWalkRecord bare;
    bare.TexturePath = StripTextureName;
    datagen::SideWalkRecord missing;
    missing.TexturePath = "Strips\\none.png";
    record.SideWalks = {stored, bare, missing};
    // The layer is stored behind the side walks, so reading 3 back also shows that the whole list
    // was consumed exactly.
    record.Layer = 3;

    const TSplineObj& object = Load(record);
    EXPECT_EQ(object.Layer, 3);
    ASSERT_EQ(object.SideWalkCount(), 3);
    const TSideWalk& first = object.SideWalks[0];
    EXPECT_EQ(first.TextureLengthScale, 0.02f);
    EXPECT_EQ(first.Width, 30.0f);
    EXPECT_EQ(first.BaseOffset, -5.0f);
    // The record takes a bool, but the object keeps a number, so the exact value 1 is checked.
    EXPECT_EQ(first.Flip, 1);
    EXPECT_EQ(first.PointCount, 4);
    EXPECT_EQ(first.WidthFactors, stored.WidthFactors);
    EXPECT_EQ(first.Offsets, stored.Offsets);
    const TMesh& strip = *first.Meshes->Item(0);
    EXPECT_EQ(strip.SkidValue, 0.75f);
    // The stored pairs were taken although the strip had no vertices yet, and expanded when it was built.
    ASSERT_EQ(strip.Colours.size(), 15u);
    EXPECT_EQ(strip.Colours[0], pairs[0]);
    // Each pair became three colours, 5 * 3 = 15. Read in threes, colour 4 is the middle of point
    // 1, and it equals pairs[3], the second value of pair 1.
    EXPECT_EQ(strip.Colours[4], pairs[3]);
    EXPECT_EQ(strip.Texture, StripTexture);
    EXPECT_FALSE(strip.Triangles.empty());
    // A side walk stored without arrays gets one entry per outline point: factor 1, offset 0.
    const TSideWalk& second = object.SideWalks[1];
    // The count comes from the outline of the object, as the record gave no arrays to count.
    EXPECT_EQ(second.PointCount, 4);
    EXPECT_EQ(second.WidthFactors, std::vector<float>(4, 1.0f));
    EXPECT_EQ(second.Offsets, std::vector<float>(4, 0.0f));
    EXPECT_FALSE(second.Meshes->Item(0)->Triangles.empty());
    // A texture that is not there builds no strip.
    EXPECT_EQ(object.SideWalks[2].Meshes->Item(0)->Texture, nullptr);
    EXPECT_TRUE(object.SideWalks[2].Meshes->Item(0)->Triangles.empty());
}

TEST_F(SplineObjTest, EmptySideWalkListIsFollowedByTheLayer) {
    datagen::SplineObjectRecord record = PaintedRecord(0.0f, 0.0f, 100.0f, 200.0f);
    // The layer comes right behind the empty list. A reader that took a value too many or too few
    // there would not return -7.
    record.Layer = -7;
    const TSplineObj& object = Load(record);
    EXPECT_EQ(object.SideWalkCount(), 0);
    EXPECT_EQ(object.Layer, -7);
}

TEST_F(SplineObjTest, OldSideWalkFormKeepsOrRemovesItsSideWalk) {
    // The older layout holds a single side walk followed by another index. Without a texture it is
    // dropped if that index is -1 and kept, unbuilt, if it is 5, as the first two rows show. Kept
    // tells whether the side walk survives, Built whether it gets triangles.
    struct TCase {
        const char* Name;
        int32_t TextureIndex;
        std::string Path;
        int32_t FollowingIndex;
        bool Kept;
        bool Built;
    };
    // Asked for at run time, because the registry assigns the index and it depends on what was
    // registered before.
    const int32_t stripIndex = StripTexture->Index;
    const TCase cases[] = {
        {"no texture, removed", -1, "", -1, false, false},
        {"no texture, kept", -1, "", 5, true, false},
        {"other negative index, kept", -3, "", 0, true, false},
        {"path", -1, StripTextureName, 0, true, true},
        {"path wins over the index", -5, StripTextureName, 0, true, true},
        {"registry index", stripIndex, "", 0, true, true},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        datagen::SplineObjectRecord record = PaintedRecord(0.0f, 0.0f, 100.0f, 200.0f);
        record.OldSideWalkForm = true;
        record.OldSideWalk.TextureIndex = test.TextureIndex;
        record.OldSideWalk.TexturePath = test.Path;
        record.OldSideWalk.Width = 12.0f;
        record.OldSideWalk.FollowingIndex = test.FollowingIndex;
        datagen::MeshSurfaceRecord surface;
        surface.StickValue = 0.125f;
        record.OldSideWalk.Sections.Surface(surface);
        // Stored behind the side walk in each case. Cases with and without a section list both
        // have to arrive at this value, so it shows that the reader knew which form it had.
        record.Layer = 2;
        const TSplineObj& object = Load(record);
        EXPECT_EQ(object.Layer, 2);
        ASSERT_EQ(object.SideWalkCount(), test.Kept ? 1 : 0);
        if (!test.Kept) {
            EXPECT_EQ(object.CurrentSideWalk, nullptr);
            // A dropped side walk leaves nothing to index below; the cleared current pointer is
            // all there is to check.
            continue;
        }
        const TSideWalk& sideWalk = object.SideWalks[0];
        EXPECT_EQ(sideWalk.Width, 12.0f);
        const TMesh& strip = *sideWalk.Meshes->Item(0);
        EXPECT_EQ(strip.Triangles.empty(), !test.Built);
        // The section list is there only for a side walk with a texture.
        EXPECT_EQ(strip.StickValue, test.Built ? 0.125f : 0.0f);
    }
}

TEST_F(SplineObjTest, SideWalksAreSelectedClampedAndDeletedInPlace) {
    TSplineObj& object = NewObject();
    // With an empty list there is nothing to clamp to, so the selection is -1 whatever index is
    // asked for.
    object.SelectSideWalk(3);
    EXPECT_EQ(object.CurrentSideWalkIndex, -1);
    for (int32_t i = 0; i < 3; i++) {
        TSideWalk* added = object.AddSideWalk();
        ASSERT_NE(added, nullptr);
        // The width serves as a mark of identity: after a deletion it tells which of the side
        // walks is left at a position.
        added->Width = static_cast<float>(i);
        // A side walk is selected as soon as it is added, so the index follows the count.
        EXPECT_EQ(object.CurrentSideWalkIndex, i);
        EXPECT_EQ(added->Meshes->Count(), 1);
    }
    // An index beyond either end is clamped, not refused: 10 becomes 2, the last of three, and -4
    // becomes 0.
    object.SelectSideWalk(10);
    EXPECT_EQ(object.CurrentSideWalkIndex, 2);
    object.SelectSideWalk(-4);
    EXPECT_EQ(object.CurrentSideWalkIndex, 0);
    object.DeleteSideWalk(1);
    ASSERT_EQ(object.SideWalkCount(), 2);
    // The marks were 0, 1, 2. Removing position 1 moves the last one down, so position 1 now holds
    // the mark 2.
    EXPECT_EQ(object.SideWalks[1].Width, 2.0f);
    // Deleting changes the selection: side walk 0 was selected, and now it is the one that took
    // the deleted place.
    EXPECT_EQ(object.CurrentSideWalk, &object.SideWalks[1]);
    // Deletion clamps its index as well, so 5 removes the last of the two and the selection falls
    // back to 0.
    object.DeleteSideWalk(5);
    ASSERT_EQ(object.SideWalkCount(), 1);
    EXPECT_EQ(object.CurrentSideWalkIndex, 0);
    object.ClearSideWalks();
    EXPECT_EQ(object.SideWalkCount(), 0);
    EXPECT_EQ(object.CurrentSideWalk, nullptr);
}

// ---- Deformation and moves ----

TEST_F(SplineObjTest, MovingACornerDragsTheMeshNearItAndLeavesTheOppositeCorner) {
    TSplineObj& object = Load(PaintedRecord(0.0f, 0.0f, 100.0f, 200.0f));
    const TMesh& mesh = *object.Meshes->Item(0);
    // A copy, not a reference, since the deformation overwrites the vertex it is compared with.
    const TMyPoint centreBefore = mesh.DeformedVertices[4];
    // The top-right corner is the end of the top side and the start of the right side.
    object.Splines[0].P1 = {140.0f, -20.0f};
    // Neighbouring splines each keep their own copy of the shared corner. Both must be moved, or
    // the ring would be torn open there.
    object.Splines[1].P0 = {140.0f, -20.0f};
    object.Deform(true);
    // Vertex 1 lies exactly on the moved corner and takes its full move, while the other three
    // corners stay put.
    ExpectNear(mesh.DeformedVertices[1], 140.0f, -20.0f);
    ExpectNear(mesh.DeformedVertices[3], 0.0f, 200.0f);
    ExpectNear(mesh.DeformedVertices[0], 0.0f, 0.0f);
    ExpectNear(mesh.DeformedVertices[2], 100.0f, 200.0f);
    const TMyPoint centreAfter = mesh.DeformedVertices[4];
    EXPECT_GT(centreAfter.X, centreBefore.X);
    // The corner moved 40 to the right. The centre follows by more than nothing and less than 40,
    // and the bounds are kept loose so as not to fix the exact weighting.
    EXPECT_LT(centreAfter.X, centreBefore.X + 40.0f);
    EXPECT_LT(centreAfter.Y, centreBefore.Y);
    // The outline follows the edge ring over the deformed vertices; the source stays.
    ExpectNear(mesh.Outline[1], 140.0f, -20.0f);
    // Deformation starts from the source vertices each time, so they have to stay as loaded or
    // repeated moves would add up.
    ExpectNear(mesh.SourceVertices[1], 100.0f, 0.0f);
    // The origin is the average of the four corners.
    ExpectNear(object.Meshes->GetOrigin(), 60.0f, 95.0f);
}

TEST_F(SplineObjTest, TranslateMovesTheShapeAndStoresItUnlessTemporary) {
    TSplineObj& object = Load(PaintedRecord(0.0f, 0.0f, 100.0f, 200.0f));
    const TMesh& mesh = *object.Meshes->Item(0);
    // The first argument marks the move as temporary and the second asks for the mesh to be
    // deformed. A lasting move changes both the ring and the base splines.
    object.Translate(false, true, 10.0f, 5.0f);
    ExpectNear(object.Splines[0].P0, 10.0f, 5.0f);
    ExpectNear(object.BaseSplines[0]->P0, 10.0f, 5.0f);
    for (size_t i = 0; i < mesh.SourceVertices.size(); i++) {
        SCOPED_TRACE(i);
        ExpectNear(mesh.DeformedVertices[i], mesh.SourceVertices[i].X + 10.0f, mesh.SourceVertices[i].Y + 5.0f);
    }
    // A temporary move shifts just the working ring: its corner goes from 110 to 140, while the
    // base corner stays at 110.
    object.Translate(true, true, 30.0f, 0.0f);
    ExpectNear(object.Splines[2].P0, 140.0f, 205.0f);
    ExpectNear(object.BaseSplines[2]->P0, 110.0f, 205.0f);
    ExpectNear(mesh.DeformedVertices[2], 140.0f, 205.0f);
    // Copies the base ring back and deforms the mesh again, so no separate Deform call is needed
    // to undo a temporary move.
    object.RestoreBaseSplines();
    ExpectNear(object.Splines[2].P0, 110.0f, 205.0f);
    ExpectNear(mesh.DeformedVertices[2], 110.0f, 205.0f);
    // Without redeform only the ring moves.
    object.Translate(true, false, 1.0f, 1.0f);
    // The ring has moved by 1, but the mesh still shows the earlier shape. It stays out of step
    // until something deforms it.
    ExpectNear(mesh.DeformedVertices[2], 110.0f, 205.0f);
}

TEST_F(SplineObjTest, AZeroMoveOrTurnChangesNothingNotEvenTheBaseSplines) {
    TSplineObj& object = NewObject();
    // Both calls are lasting ones, which would normally store base splines. Their absence shows
    // that a zero move is left before it gets to that.
    object.Translate(false, true, 0.0f, 0.0f);
    object.Rotate({50.0f, 100.0f}, false, true, 0.0f);
    EXPECT_FALSE(object.HasBaseSplines());
    ExpectNear(object.Splines[0].P0, 0.0f, 0.0f);
}

TEST_F(SplineObjTest, RotateTurnsTheRingAboutTheCentreAndGetRotationReportsIt) {
    TSplineObj& object = Load(PaintedRecord(0.0f, 0.0f, 100.0f, 200.0f));
    EXPECT_NEAR(object.GetRotation(), 0.0f, 1e-5f);
    // Half of pi, a quarter turn, so c is 0 and s is 1 in the formula below and the results can be
    // worked out by hand.
    const float quarter = 1.5707963f;
    object.Rotate({50.0f, 100.0f}, false, true, quarter);
    // x' = cx + c (x - cx) + s (y - cy), y' = cy - s (x - cx) + c (y - cy).
    ExpectNear(object.Splines[0].P0, -50.0f, 150.0f);
    // The corner (100, 0) lies 50 right of and 100 above the centre, so x' = 50 - 100 = -50 and y'
    // = 100 - 50 = 50.
    ExpectNear(object.Splines[1].P0, -50.0f, 50.0f);
    // Handles are offsets from their ends, so they turn without the centre being added: (33.33, 0)
    // becomes (0, -33.33).
    ExpectNear(object.Splines[0].H0, 0.0f, -33.33f);
    ExpectNear(object.BaseSplines[0]->P0, -50.0f, 150.0f);
    ExpectNear(object.Meshes->Item(0)->DeformedVertices[0], -50.0f, 150.0f);
    // A wider tolerance than for the unturned object, because the angle has to be worked out again
    // from the turned ring.
    EXPECT_NEAR(object.GetRotation(), quarter, 1e-4f);
}

// ---- Texture detail ----

struct TDepthHost final : TSplineObjHost {
    float LevelZoom() const override { return ZoomValue; }
    float LayerDepth(int32_t layer) const override {
        // The same depth is given for every layer, so the layer number stored in the record has no
        // effect on the expected levels.
        static_cast<void>(layer);
        return Depth;
    }
    float ZoomValue = 1.0f;
    float Depth = 1.0f;
};

TEST_F(SplineObjTest, TextureDetailFollowsZoomAndParallaxDepth) {
    struct TCase {
        float Zoom;
        float Depth;
        int32_t ObjectLevel;
        int32_t StripLevel;
    };
    // Object mode, scale 1 both ways: s = 2 x zoom x 0.46 x depth. Strip of width 20 on a 32 high texture:
    // k = 20 / 32 x zoom x 0.46 x 2 x depth x 8.
    const TCase cases[] = {
        {1.0f, 1.0f, 8, 4}, // s 0.92: k 7; strip k 4.6
        {1.0f, 0.0f, 0, 4}, // a layer at depth 0 takes the smallest copies allowed
        {0.5f, 0.5f, 2, 4}, // s 0.23: k 2
        {0.4f, 1.0f, 2, 4}, // s 0.368: k 3 gives 2
        {3.0f, 1.0f, 8, 8}, // strip k 13.8, limited to 8
        {1.3f, 1.0f, 8, 8}, // strip k 5.98: 6 gives 8
    };
    // The strip has a lower limit too. At zoom 0.5 and depth 0.5 its formula gives 0.625 * 0.5 *
    // 0.46 * 2 * 0.5 * 8 = 1.15, and at zoom 0.4 it gives 1.84, yet both rows expect level 4.
    for (const TCase& test : cases) {
        SCOPED_TRACE("zoom " + std::to_string(test.Zoom) + " depth " + std::to_string(test.Depth));
        datagen::SplineObjectRecord record = PaintedRecord(0.0f, 0.0f, 100.0f, 200.0f);
        // The width is not set, so the strip has the default width, the 20 in the formula.
        datagen::SideWalkRecord sideWalk;
        sideWalk.TexturePath = StripTextureName;
        record.SideWalks = {sideWalk};
        TSplineObj& object = Load(record);
        TDepthHost host;
        host.ZoomValue = test.Zoom;
        host.Depth = test.Depth;
        // Set after loading, so the zoom and depth of the row first take effect in the
        // UpdateTextureLOD call below.
        object.Host = &host;
        object.UpdateTextureLOD();
        // The pointers are compared, so this also needs GetLOD to hand out the same copy each time
        // it is asked for a level.
        EXPECT_EQ(object.Meshes->Item(0)->Texture, ObjectTexture->GetLOD(test.ObjectLevel));
        EXPECT_EQ(object.SideWalks[0].Meshes->Item(0)->Texture, StripTexture->GetLOD(test.StripLevel));
        // The meshes point at reduced copies by now, and this has to bring back the full textures
        // for the object and its strips alike.
        object.UseBaseTextures();
        EXPECT_EQ(object.Meshes->Item(0)->Texture, ObjectTexture);
        EXPECT_EQ(object.SideWalks[0].Meshes->Item(0)->Texture, StripTexture);
        // The host ends with this pass of the loop while the object lives until TearDown, so the
        // pointer must not be left behind.
        object.Host = nullptr;
    }
}

TEST_F(SplineObjTest, TextureModeTakesAStoredIndexWithoutAPath) {
    datagen::SplineObjectRecord record;
    record.Splines = datagen::RectSplineRing(0.0f, 0.0f, 48.0f, 48.0f);
    // A registered index is not negative, and then the index alone names the texture.
    record.TextureIndex = ObjectTexture->Index;
    record.TexturePath = "ignored: no path follows a stored index";
    const TSplineObj& object = Load(record);
    ASSERT_EQ(object.Meshes->Count(), 1);
    EXPECT_EQ(object.Meshes->Item(0)->Texture, ObjectTexture);
}

// ---- Damaged records ----

std::vector<std::vector<uint8_t>> ValidFixtures() {
    // One record for each layout that the reader tells apart: texture mode, object mode with a
    // side-walk list, and the older side-walk form.
    std::vector<std::vector<uint8_t>> fixtures;
    datagen::SplineObjectRecord texture;
    texture.Splines = datagen::RectSplineRing(0.0f, 0.0f, 48.0f, 48.0f);
    texture.TexturePath = TextureName;
    texture.TextureSections.Surface({});
    fixtures.push_back(RecordBytes(texture));
    datagen::SplineObjectRecord painted = PaintedRecord(0.0f, 0.0f, 100.0f, 200.0f);
    datagen::SideWalkRecord sideWalk;
    sideWalk.TexturePath = StripTextureName;
    // The arrays are filled so that some of the cuts fall inside them.
    sideWalk.WidthFactors = {1.0f, 1.0f, 1.0f, 1.0f};
    sideWalk.Offsets = {0.0f, 0.0f, 0.0f, 0.0f};
    painted.SideWalks = {sideWalk};
    painted.FrameAnimName = "Animations\\0045.gms";
    fixtures.push_back(RecordBytes(painted));
    datagen::SplineObjectRecord old = PaintedRecord(0.0f, 0.0f, 100.0f, 200.0f);
    old.OldSideWalkForm = true;
    old.OldSideWalk.TexturePath = StripTextureName;
    fixtures.push_back(RecordBytes(old));
    return fixtures;
}

TEST_F(SplineObjTest, EveryTruncationOfAValidRecordFails) {
    const std::vector<std::vector<uint8_t>> fixtures = ValidFixtures();
    for (size_t f = 0; f < fixtures.size(); f++) {
        // Without the sentinel.
        const std::vector<uint8_t> whole(fixtures[f].begin(), fixtures[f].end() - 4);
        // Each length from nothing up to one byte short of the whole record is tried, so a cut
        // lands between fields as well as in the middle of them.
        for (size_t length = 0; length < whole.size(); length++) {
            SCOPED_TRACE("fixture " + std::to_string(f) + " cut at " + std::to_string(length));
            // A new object for each cut, as a failed load can leave meshes behind. It is local, so
            // it is freed at once and not kept by the fixture.
            TSplineObj object(&Level);
            TMassFileStream stream("record", std::vector<uint8_t>(whole.begin(), whole.begin() + length));
            EXPECT_FALSE(object.LoadFromStream(stream));
        }
        TSplineObj object(&Level);
        TMassFileStream stream("record", whole);
        // The uncut record must load; otherwise the failures above would prove nothing about the
        // cuts.
        EXPECT_TRUE(object.LoadFromStream(stream)) << "fixture " << f;
    }
}

TEST_F(SplineObjTest, DamagedCountsFailWithoutMakingWhatTheyCount) {
    // Being constexpr, it can be read in the lambdas below without a capture. They must have none,
    // or they could not be turned into plain function pointers.
    constexpr int32_t huge = std::numeric_limits<int32_t>::max();
    struct TCase {
        const char* Name;
        void (*Damage)(datagen::SplineObjectRecord& record);
        // Upper limits for what may exist after the failure, so a reader that first makes
        // everything a false count promises is caught.
        int32_t MeshesAtMost;
        int32_t SideWalksAtMost;
    };
    const TCase cases[] = {
        {"grid columns", [](datagen::SplineObjectRecord& r) { r.GridColumns = 100000; }, 0, 0},
        {"grid rows", [](datagen::SplineObjectRecord& r) { r.GridRows = huge; }, 0, 0},
        {"mesh count", [](datagen::SplineObjectRecord& r) { r.Meshes.clear(); }, 0, 0},
        {"side-walk count", [](datagen::SplineObjectRecord& r) { r.SideWalks.clear(); }, 1, 0},
        {"point count", [](datagen::SplineObjectRecord& r) { r.SideWalks.resize(1); }, 1, 1},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        datagen::SplineObjectRecord record = PaintedRecord(0.0f, 0.0f, 100.0f, 200.0f);
        // The first two cases spoil the record itself. The others only shape it so that the count
        // patched below sits where it is expected, for example an empty mesh list for the mesh
        // count.
        test.Damage(record);
        std::vector<uint8_t> bytes = RecordBytes(record);
        // The counts the writer cannot be told to lie about are patched in place.
        datagen::TypedWriter prefix;
        // The ring is written once more just to learn how many bytes it takes.
        for (const datagen::SplineRecord& spline : record.Splines) {
            datagen::WriteSpline(prefix, spline);
        }
        // Byte offsets into the record, following the order in which WriteSplineObject puts its
        // fields. If that layout changes, these sums have to change with it, or a patch would
        // damage some other field. Text adds its own length, so the name and the object file are
        // measured.
        const size_t modeEnd = prefix.Size() + 8 + 4 + record.Name.size() + 5;
        const size_t meshCount = modeEnd + 4 + std::string(PaintedObjectFile).size();
        auto patch = [&bytes](size_t offset, int32_t value) {
            for (size_t i = 0; i < 4; i++) {
                // Lowest byte first, as the record stores its numbers. The value is made unsigned
                // before shifting; the huge count becomes FF FF FF 7F.
                bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
            }
        };
        if (std::string(test.Name) == "mesh count") {
            // No mesh was written, so the count claims meshes for which no data follows.
            patch(meshCount, huge);
        } else if (std::string(test.Name) == "side-walk count") {
            // The side-walk count lies behind the meshes, whose size varies, so they are written a
            // second time to measure them.
            datagen::TypedWriter meshes;
            for (const auto& mesh : record.Meshes) {
                datagen::WriteMeshHeader(meshes, mesh.Header);
                mesh.Sections.Write(meshes);
            }
            patch(meshCount + 4 + meshes.Size() + 4, huge);
        } else if (std::string(test.Name) == "point count") {
            datagen::TypedWriter meshes;
            for (const auto& mesh : record.Meshes) {
                datagen::WriteMeshHeader(meshes, mesh.Header);
                mesh.Sections.Write(meshes);
            }
            // Starts from the same measured mesh size, then steps over the fixed fields in front
            // of the first side walk's point count.
            patch(meshCount + 4 + meshes.Size() + 8 + 4 + 12, huge);
        }
        TSplineObj object(&Level);
        TMassFileStream stream("record", bytes);
        EXPECT_FALSE(object.LoadFromStream(stream));
        // Zero for a false mesh count: it is refused before a single mesh is made. The later cases
        // allow the one mesh that was read properly before the damage.
        EXPECT_LE(object.Meshes->Count(), test.MeshesAtMost);
        EXPECT_LE(object.SideWalkCount(), test.SideWalksAtMost);
        // Still the default of a new object, so the 100000 columns of the first case were not
        // taken over before being refused.
        EXPECT_EQ(object.GridColumns, 10);
        if (object.SideWalkCount() > 0) {
            // The side walk exists, but its arrays were not sized from the false count.
            EXPECT_TRUE(object.SideWalks[0].WidthFactors.empty());
        }
    }
}

// ---- Object files ----

TEST_F(SplineObjTest, ObjectFileMeshIsReadAndDeformedIntoTheStoredRing) {
    test::TempFolder folder{"spline-obj"};
    const std::string root = folder.Path().string() + "/";
    datagen::MeshSectionList sections;
    sections.WorkingOutline(RectOutline(0.0f, 0.0f, 100.0f, 100.0f));
    datagen::ArchiveWriter archive;
    // The shape is stored in an archive file of its own; the record below refers to it by name.
    archive.AddFile("Objects\\Demo\\rock.gms", datagen::ObjectMeshFile({}, sections, 0.0f));
    ASSERT_TRUE(archive.WriteTo(root + datagen::ArchiveFileName(1)));
    TMassFile archives(root);
    TObjLib library(root);
    // The loader reaches archives and object files through these globals, so they are redirected
    // to the local ones for the two loads and remembered here.
    TMassFile* savedMassFile = MassFile;
    TObjLib* savedObjLib = ObjLib;
    MassFile = &archives;
    ObjLib = &library;

    datagen::SplineObjectRecord record;
    record.Mode = datagen::SplineObjectObjectMode;
    // The name is relative: the file went into the archive under Objects\Demo.
    record.ObjectFile = "Demo\\rock.gms";
    // The ring is 200 by 200 around a mesh of 100 by 100 and starts at (10, 20), so loading has to
    // double the shape and shift it.
    record.Splines = datagen::RectSplineRing(10.0f, 20.0f, 210.0f, 220.0f);
    datagen::SplineObjectMesh first;
    // Just a header, since the vertices and triangles are to come from the object file.
    first.Header = TexturedHeader();
    datagen::SplineObjectMesh layer;
    layer.Header = TexturedHeader();
    layer.Header.MasterIndex = 0;
    record.Meshes = {first, layer};
    const TSplineObj& object = Load(record);
    // The second load runs while the globals are still redirected. Changing the record here does
    // not affect the first object, which is already built.
    const TSplineObj& missing = [&]() -> const TSplineObj& {
        record.ObjectFile = "Demo\\none.gms";
        return Load(record);
    }();
    // Put back before the first ASSERT. A failed ASSERT leaves the test at once, and the globals
    // would then point at local objects that no longer exist.
    MassFile = savedMassFile;
    ObjLib = savedObjLib;

    ASSERT_EQ(object.Meshes->Count(), 2);
    const TMesh& mesh = *object.Meshes->Item(0);
    ASSERT_FALSE(mesh.Triangles.empty());
    ASSERT_EQ(mesh.DeformedVertices.size(), mesh.SourceVertices.size());
    for (size_t i = 0; i < mesh.SourceVertices.size(); i++) {
        SCOPED_TRACE(i);
        // The source corner (100, 100) lands on 10 + 200 = 210 and 20 + 200 = 220, the far corner
        // of the stored ring.
        ExpectNear(mesh.DeformedVertices[i], 10.0f + 2.0f * mesh.SourceVertices[i].X,
                   20.0f + 2.0f * mesh.SourceVertices[i].Y);
    }
    EXPECT_EQ(object.Meshes->Item(1)->Master(), &mesh);
    // A missing object file leaves the object without a shape; nothing is reported.
    ASSERT_GE(missing.Meshes->Count(), 1);
    EXPECT_TRUE(missing.Meshes->Item(0)->Triangles.empty());
}

// ---- Frame animations ----

TEST_F(SplineObjTest, FrameAnimationLinksReachBothSides) {
    TSplineObj& object = NewObject();
    TFrmAnim animation(nullptr);
    // Either side can make or break the link, and each call has to update both pointers. The test
    // links from the object and unlinks from the animation, then does it the other way round.
    object.LinkFrameAnim(&animation);
    EXPECT_EQ(object.FrameAnim, &animation);
    EXPECT_EQ(animation.SplineObject, &object);
    animation.UnlinkObject();
    EXPECT_EQ(object.FrameAnim, nullptr);
    animation.LinkObject(&object);
    EXPECT_EQ(object.FrameAnim, &animation);
    object.UnlinkFrameAnim();
    EXPECT_EQ(animation.SplineObject, nullptr);
    EXPECT_EQ(object.FrameAnim, nullptr);
    {
        // The object ends with this block while the animation lives on, so its destructor has to
        // clear the pointer that the animation holds to it.
        TSplineObj going(&Level);
        going.LinkFrameAnim(&animation);
    }
    EXPECT_EQ(animation.SplineObject, nullptr);
}

TEST_F(SplineObjTest, RemovingALinkedAnimationInstanceLeavesTheObjectWithoutIt) {
    TSplineObj& object = NewObject();
    TFrmAnim* instance = Level.Animations.AddAnim("Animations\\0045.gms");
    ASSERT_NE(instance, nullptr);
    object.LinkFrameAnim(instance);
    ASSERT_EQ(object.FrameAnim, instance);
    // Takes the pointer by reference and sets it to null, besides clearing the object's link, so
    // neither is left pointing at the removed instance.
    EXPECT_TRUE(Level.Animations.RemoveAnim(instance));
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(object.FrameAnim, nullptr);
}

TEST_F(SplineObjTest, TheFirstDrawBindsTheNamedAnimationAndPlaysIt) {
    auto library = std::make_unique<TFrmAnim>(&Level.Animations);
    // An entry in the library is the pattern that is looked up by name; the object is given an
    // instance, not this entry.
    library->Name = "Animations\\0045.gms";
    library->Frames = {ObjectTexture, StripTexture};
    Level.Animations.Library.push_back(std::move(library));
    TSplineObj& object = Load(PaintedRecord(0.0f, 0.0f, 100.0f, 200.0f));
    // Written in different case from the library name, so the lookup must not depend on case.
    object.FrameAnimName = "animations\\0045.GMS";
    int32_t triangles = 0;
    int32_t particles = 0;
    // Loading left just the name. The instance is made, linked and started during this first draw,
    // which is why nothing about it is checked earlier.
    object.Draw(triangles, particles);
    TFrmAnim* bound = object.FrameAnim;
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->Key, FrmAnimKeySplineObject);
    EXPECT_EQ(bound->SplineObject, &object);
    EXPECT_TRUE(bound->Playing);
    // The mesh gets the animation as well, since it is the mesh that shows the frames.
    EXPECT_EQ(object.Meshes->Item(0)->FrameAnim, bound);
    // Bound once: the next draw keeps it.
    object.Draw(triangles, particles);
    EXPECT_EQ(object.FrameAnim, bound);
    // Two draws, one instance: a draw that did not notice the existing link would add a second.
    EXPECT_EQ(Level.Animations.Count(), 1);
    // Has to reach the mesh too, or the mesh would go on using an animation the object no longer
    // has.
    object.UnlinkFrameAnim();
    EXPECT_EQ(object.Meshes->Item(0)->FrameAnim, nullptr);
}

// ---- Pickup bodies ----

struct TFakeBoost final : TSplineObjBoost {
    int32_t Kind() const override { return BoostKind; }
    int32_t OrderNumber() const override { return Order; }
    int32_t FlagTeam() const override { return Team; }
    bool CarriesFlag() const override { return Carried; }
    // No light, so a draw has just the flag or checkpoint itself to deal with.
    TLight* Light() const override { return nullptr; }
    int32_t BoostKind = BoostKindFlag;
    int32_t Order = 0;
    int32_t Team = 0;
    bool Carried = true;
};

struct TMatchHost final : TSplineObjHost {
    bool PlayerCheckpoint(int32_t& next, bool& finished) const override {
        // Both outputs are filled even without a player, so the result alone tells the caller
        // whether they count.
        next = Next;
        finished = Finished;
        return HasPlayer;
    }
    int32_t TeamCount() const override { return Teams; }
    int32_t TeamColourIndex(int32_t team) const override {
        // The call is const, so the list is mutable. It lets a test check which teams were asked
        // about, not just the colour that came out.
        Asked.push_back(team);
        // 1000 is no colour index used here, so a result based on a team outside the table would
        // stand out in the comparison.
        return team >= 0 && team < MatchTeamSlots ? ColourIndexes[static_cast<size_t>(team)] : 1000;
    }
    // The index is visible in the low byte: index 3 gives 0xFF000003, which lets a test read the
    // choice straight from the mesh colour.
    uint32_t TeamColour(int32_t colourIndex) const override { return 0xFF000000u | static_cast<uint32_t>(colourIndex); }
    int32_t Teams = 2;
    // Position is the team and value is its colour index. They differ for most teams, so mixing up
    // the two fails: team 1 has index 3, team 8 has index 0.
    std::array<int32_t, MatchTeamSlots> ColourIndexes{8, 3, 6, 1, 2, 4, 5, 7, 0};
    bool HasPlayer = true;
    int32_t Next = 0;
    bool Finished = false;
    mutable std::vector<int32_t> Asked;
};

TEST_F(SplineObjTest, AFlagOfNoTeamOrATeamOutsideTheTableTakesTheColourAfterTheFirstTeams) {
    struct TCase {
        int32_t Teams;
        int32_t Team;
        int32_t ColourIndex;
    };
    // Team 0 has colour index 8; the fallback wraps 8 + 1 to 0.
    const TCase cases[] = {
        {2, 1, 3},
        {2, 0, 8},
        {2, -1, 0},
        {2, 2, 0},
        {0, 0, 0},
        {9, 8, 0},
        {9, 7, 7},
        {12, 10, 0},
        {2, std::numeric_limits<int32_t>::min(), 0},
        {2, std::numeric_limits<int32_t>::max(), 0},
    };
    // Both forms of a flag must choose the same index. A carried flag shows it as the colour of
    // its mesh, a flag at its base as a texture.
    for (const bool carried : {true, false}) {
        for (const TCase& test : cases) {
            SCOPED_TRACE("teams " + std::to_string(test.Teams) + " team " + std::to_string(test.Team) +
                         (carried ? " carried" : " base"));
            TMatchHost host;
            host.Teams = test.Teams;
            TFakeBoost boost;
            boost.Team = test.Team;
            boost.Carried = carried;
            std::array<TMyTexture*, TeamColourCount> bases{};
            for (int32_t i = 0; i < TeamColourCount; i++) {
                bases[static_cast<size_t>(i)] =
                    AddTexture("Boosts\\Domky\\domek" + std::to_string(i) + ".png", nullptr);
                // Draw looks for base textures in these slots, one for each colour index. No
                // pictures are needed because just the pointers are compared.
                Lib->UITextures[static_cast<size_t>(FlagBaseTextureSlot + i)] = bases[static_cast<size_t>(i)];
            }
            TSplineObj object(&Level, &host);
            // A new object has no mesh, and Draw needs one to put the colour or texture on.
            object.AddMesh();
            object.Boost = &boost;
            int32_t triangles = 0;
            int32_t particles = 0;
            object.Draw(triangles, particles);
            for (const int32_t asked : host.Asked) {
                // Even odd team numbers must not reach the host. With 12 teams the limit is the
                // number of table slots; with 0 teams it is 1, as team 0 may still be asked for
                // the fallback colour.
                EXPECT_TRUE(asked >= 0 && asked < std::min(std::max(test.Teams, 1), MatchTeamSlots)) << asked;
            }
            const TMesh& mesh = *object.Meshes->Item(0);
            if (carried) {
                EXPECT_EQ(mesh.MainColour, 0xFF000000u | static_cast<uint32_t>(test.ColourIndex));
            } else {
                EXPECT_EQ(mesh.Texture, bases[static_cast<size_t>(test.ColourIndex)]);
            }
        }
    }
}

TEST_F(SplineObjTest, AFlagBaseTakesItsTeamsTextureAgainOnlyWhenTheTeamOrTheViewChanges) {
    TMatchHost host;
    // Nine teams, so that both team 7 and team 8 belong to the match and neither takes the
    // fallback.
    host.Teams = 9;
    TFakeBoost boost;
    boost.Team = 7;
    boost.Carried = false;
    std::array<TMyTexture*, TeamColourCount> bases{};
    for (int32_t i = 0; i < TeamColourCount; i++) {
        bases[static_cast<size_t>(i)] = AddTexture("Boosts\\Domky\\domek" + std::to_string(i) + ".png", nullptr);
        Lib->UITextures[static_cast<size_t>(FlagBaseTextureSlot + i)] = bases[static_cast<size_t>(i)];
    }
    TSplineObj object(&Level, &host);
    object.AddMesh();
    object.Boost = &boost;
    TMesh& mesh = *object.Meshes->Item(0);
    int32_t triangles = 0;
    int32_t particles = 0;
    object.Draw(triangles, particles);
    // Team 7 has colour index 7 in the host's table, so team and index happen to agree here. Team
    // 8 further down tells them apart.
    EXPECT_EQ(mesh.Texture, bases[7]);
    // Something else put on the mesh stays while nothing the base depends on changed.
    mesh.Texture = bases[3];
    // The same team is drawn again, so the texture put on by hand must survive. A base that was
    // set afresh in each draw would bring back number 7.
    object.Draw(triangles, particles);
    EXPECT_EQ(mesh.Texture, bases[3]);
    // Another team (team 8 of 9 shows colour 0): its base texture.
    boost.Team = 8;
    object.Draw(triangles, particles);
    EXPECT_EQ(mesh.Texture, bases[0]);
}

TEST_F(SplineObjTest, TheNextCheckpointOfThePlayerIsDrawnOpaqueAndTheOthersFaint) {
    struct TCase {
        bool HasPlayer;
        int32_t Next;
        bool Finished;
        uint32_t Colour;
    };
    const TCase cases[] = {
        {true, 3, false, 0xFF505050u},
        {true, 2, false, 0x45505050u},
        {true, 3, true, 0x45505050u},
        {false, 3, false, 0xFFFFFFFFu},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(std::to_string(test.Next) + (test.Finished ? " finished" : "") +
                     (test.HasPlayer ? "" : " no player"));
        TMatchHost host;
        host.HasPlayer = test.HasPlayer;
        host.Next = test.Next;
        host.Finished = test.Finished;
        TFakeBoost boost;
        boost.BoostKind = BoostKindCheckPoint;
        // The checkpoint is number 3 in order, so it is the next one exactly in the rows where
        // Next is 3.
        boost.Order = 3;
        TSplineObj object(&Level, &host);
        object.AddMesh();
        object.Boost = &boost;
        int32_t triangles = 0;
        int32_t particles = 0;
        object.Draw(triangles, particles);
        // Grey with full alpha if this is the next checkpoint and the player has not finished, and
        // the same grey with alpha 0x45 otherwise. With no player the colour stays plain white.
        EXPECT_EQ(object.Meshes->Item(0)->MainColour, test.Colour);
    }
}

// ---- Emitters ----

struct TFakeEmitter final : TSplineObjEmitter {
    int32_t DrawPass() const override { return Pass; }
    bool IsFree() const override { return Free; }
    int32_t SystemLayer() const override { return 0; }
    // Returns the running count, so the first call reports 1 particle. That makes the sum after
    // one draw equal to the number of emitters drawn.
    int32_t Render() override { return ++Renders; }
    void DetachObject() override { ++Detaches; }
    bool RestartWhenShown() const override { return OnShow; }
    bool RestartWhenHidden() const override { return OnHide; }
    // Keeps the kinds in order, which shows both how often a restart came and with which value.
    void Restart(int32_t kind) override { Restarts.push_back(kind); }
    bool RestartOnPlay() const override { return false; }
    void RestartEmission() override {}
    int32_t Pass = 0;
    bool Free = false;
    bool OnShow = false;
    bool OnHide = false;
    int32_t Renders = 0;
    int32_t Detaches = 0;
    std::vector<int32_t> Restarts;
};

TEST_F(SplineObjTest, EmittersRestartWhenTheirObjectIsShownOrHiddenAndAreReleasedWithIt) {
    // The emitters are declared outside the block because the object only refers to them and
    // detaches from them when it ends.
    TFakeEmitter onShow;
    onShow.OnShow = true;
    TFakeEmitter onHide;
    onHide.OnHide = true;
    {
        TSplineObj object(&Level);
        object.AddEmitter(&onShow);
        // Adding the same emitter again must have no effect; otherwise it would restart, render
        // and be detached twice.
        object.AddEmitter(&onShow);
        object.AddEmitter(&onHide);
        EXPECT_EQ(object.Emitters.size(), 2u);
        // The object is visible already, so this is no change and must not restart anything.
        object.SetVisible(true, false);
        // With the second argument true the object is hidden without restarting the emitters that
        // wait for that, so onHide is still empty afterwards.
        object.SetVisible(false, true);
        object.SetVisible(true, false);
        EXPECT_EQ(onShow.Restarts, std::vector<int32_t>{0});
        EXPECT_TRUE(onHide.Restarts.empty());
        // The same change with false does restart them.
        object.SetVisible(false, false);
        EXPECT_EQ(onHide.Restarts, std::vector<int32_t>{0});
        int32_t triangles = 0;
        int32_t particles = 0;
        object.Draw(triangles, particles);
        // Each emitter adds 1 from its first Render. The object is hidden at this point, so
        // emitters are drawn even when their object is not.
        EXPECT_EQ(particles, 2);
    }
    // One detach each when the object ends, also for the emitter that was added twice.
    EXPECT_EQ(onShow.Detaches, 1);
    EXPECT_EQ(onHide.Detaches, 1);
}

} // namespace
} // namespace wx
