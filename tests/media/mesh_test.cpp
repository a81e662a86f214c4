/*
 * Writes binary mesh data with the datagen writers, reads it back through TMesh and compares the
 * fields; a sentinel integer behind the data shows where the reader stopped. Later suites fill
 * vertices, outlines, rings and colours by hand and check what the mesh derives from them: bounds,
 * normals, edge parameters, texture coordinates, cells and buffers. Derived data follows a fixed
 * precedence, with deformed vertices before source vertices and the end of the master chain before
 * the mesh's own arrays. Three program-wide objects take part, the mesh list AllMeshes(), the
 * texture registry TexLib and the renderer MDX, so fixtures that replace the registry or the
 * device undo this in TearDown.
 */
#include "media/mesh.h"

#include "core/mass_file_stream.h"
#include "datagen/material_writer.h"
#include "datagen/mesh_writer.h"
#include "datagen/typed_writer.h"
#include "mdx_fixture.h"
#include "media/frm_anim.h"
#include "media/level_media.h"
#include "media/materials.h"
#include "media/picture.h"
#include "media/tex_lib.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::MeshEdgeRecord;
using datagen::MeshPoint;
using datagen::MeshSectionList;
using datagen::MeshTriangleRecord;

// A level that supplies a material manager, as the level does for its meshes.
class MaterialLevel : public TLevelMedia {
public:
    // The pointer belongs to the base class and is set in the constructor body, when Manager
    // already exists. Tests declare the level before its meshes, so that it outlives the
    // materials' users.
    MaterialLevel() { Materials = &Manager; }
    TMaterialMan Manager;
};

// Gives the list without a sentinel. The truncation test needs the exact length: with four more
// bytes behind the list, cuts inside those bytes would still read successfully.
std::vector<uint8_t> Bytes(const MeshSectionList& sections) {
    datagen::TypedWriter writer;
    sections.Write(writer);
    return writer.Take();
}

// The section list followed by a sentinel, so that a test sees the reader stop exactly at the list's end.
TMassFileStream StreamOf(const MeshSectionList& sections) {
    datagen::TypedWriter writer;
    sections.Write(writer);
    // These four bytes are not part of the list's own section count. A reader that stops one byte
    // early or late gets a different integer, or none, from its next read.
    writer.Int32(0x7E57);
    return TMassFileStream("sections", writer.Take());
}

// Four corners with side 10, valid indexes 0 to 3. Later tests rely on this size, for example when
// they expect index 4 to address nothing.
const std::vector<MeshPoint> Square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// The two triangles share the diagonal from corner 0 to corner 2 and together use the four
// corners.
const std::vector<MeshTriangleRecord> SquareTriangles = {{0, 1, 2}, {0, 2, 3}};
// The fields are vertex, previous entry, next entry and two parameters. Entry 0 therefore links
// back to 3 and on to 1, which closes the ring. Entries 0 and 3 carry different parameters, so a
// swap of the two fields shows.
const std::vector<MeshEdgeRecord> SquareRing = {
    {0, 3, 1, 0.5f, 0.25f}, {1, 0, 2, 0, 0}, {2, 1, 3, 0, 0}, {3, 2, 0, 1.0f, 2.0f}};

// Every section kind once, as the game stores them.
MeshSectionList FullList() {
    datagen::MeshSurfaceRecord surface;
    // Values such as 0.75 and 0.125 are exact in binary, so they survive the round trip unchanged
    // and can be compared without a tolerance.
    surface.SkidValue = 0.75f;
    surface.StickValue = 0.125f;
    surface.MainColour = 0x80102030u;
    surface.SecondColour = 0xFF405060u;
    surface.AlphaRef = 0.5f;
    surface.Tint = 0x64326464u;
    datagen::MaterialRecord material;
    material.Lighting = 0;
    // Four colours for the four vertices of Square. Outside object mode another count would leave
    // the mesh without colours.
    const std::vector<uint32_t> colours = {0xFF000001u, 0x80FF0000u, 0x0000FF00u, 0xFFFFFFFFu};
    // One byte for each of the four outline points. The 7 is there to show that a flag is a test
    // for non-zero and not a copy of the byte.
    const std::vector<uint8_t> flags = {0, 1, 0, 7};
    MeshSectionList list;
    // The source outline has three points and the working outline four, so a mix-up of the two
    // shows in the sizes. The colours follow the vertices they are matched with, and the flags
    // follow the working outline they belong to.
    list.SourceOutline(std::vector<MeshPoint>{{1, 1}, {2, 2}, {3, 1}})
        .WorkingOutline(Square)
        .Vertices(Square)
        .Colours(colours)
        .Triangles(SquareTriangles)
        .EdgeRing(SquareRing)
        .Material(material)
        .Surface(surface)
        .OutlineFlags(flags)
        .Texture({"Nowhere\\None.png", 1.0f, 2.0f, 3.0f, 4.0f, 0.5f, true});
    return list;
}

TEST(MeshSectionTest, EverySectionKindReadsBackWhatTheWriterWrote) {
    MaterialLevel level;
    TMesh mesh(nullptr, &level);
    // Kept to tell whether the material section filled the object the mesh already had or put a
    // new one in its place.
    TMaterial* ownMaterial = mesh.Material;
    ASSERT_NE(ownMaterial, nullptr);
    TMassFileStream stream = StreamOf(FullList());
    ASSERT_TRUE(mesh.ReadSections(stream, false));
    EXPECT_EQ(stream.ReadIntegerValue(), 0x7E57);

    ASSERT_EQ(mesh.SourceOutline.size(), 3u);
    EXPECT_EQ(mesh.SourceOutline[2].X, 3.0f);
    ASSERT_EQ(mesh.Outline.size(), 4u);
    EXPECT_EQ(mesh.OutlinePoints.size(), 4u);
    EXPECT_EQ(mesh.Outline[2].Y, 10.0f);
    ASSERT_EQ(mesh.SourceVertices.size(), 4u);
    EXPECT_EQ(mesh.SourceVertices[1].X, 10.0f);
    EXPECT_EQ(mesh.Colours, (std::vector<uint32_t>{0xFF000001u, 0x80FF0000u, 0x0000FF00u, 0xFFFFFFFFu}));
    EXPECT_EQ(mesh.Triangles, (std::vector<TMeshTriangle>{{0, 1, 2}, {0, 2, 3}}));
    ASSERT_EQ(mesh.EdgeRing.size(), 4u);
    EXPECT_EQ(mesh.EdgeRing[0], (TMeshEdge{0, 3, 1, 0.5f, 0.25f}));
    EXPECT_EQ(mesh.EdgeRing[3], (TMeshEdge{3, 2, 0, 1.0f, 2.0f}));
    EXPECT_EQ(mesh.Material, ownMaterial) << "a mesh with a material reads the record into it";
    EXPECT_EQ(mesh.Material->Lighting, 0);
    EXPECT_EQ(mesh.SkidValue, 0.75f);
    EXPECT_EQ(mesh.StickValue, 0.125f);
    EXPECT_EQ(mesh.MainColour, 0x80102030u);
    EXPECT_EQ(mesh.SecondColour, 0xFF405060u);
    EXPECT_EQ(mesh.AlphaRef, 0.5f);
    EXPECT_EQ(mesh.Tint, 0x64326464u);
    EXPECT_EQ(mesh.OutlinePoints[0].Flag, 0);
    EXPECT_EQ(mesh.OutlinePoints[1].Flag, 1);
    EXPECT_EQ(mesh.OutlinePoints[3].Flag, 1) << "any non-zero byte sets the flag";
    EXPECT_EQ(mesh.TextureOffsetX, 1.0f);
    EXPECT_EQ(mesh.TextureOffsetY, 2.0f);
    EXPECT_EQ(mesh.TextureScaleU, 3.0f);
    EXPECT_EQ(mesh.TextureScaleV, 4.0f);
    EXPECT_EQ(mesh.TextureRotation, 0.5f);
    EXPECT_TRUE(mesh.TextureFromSource);
    EXPECT_EQ(mesh.Texture, nullptr) << "no registry, no texture";
}

TEST(MeshSectionTest, CacheModeReadsOverTheOutlineFlags) {
    TMesh mesh(nullptr, nullptr);
    mesh.SetOutline({}, 4);
    // The cache stores the flags 1, 1, 0, 0. Had they been applied, point 0 would become 1 and
    // point 2 would become 0, so these two points together prove that the stored bytes were only
    // consumed.
    mesh.OutlinePoints[2].Flag = 1;
    datagen::TypedWriter writer;
    datagen::WriteMeshCache(writer, {Square, {1, 1, 0, 0}, Square, SquareTriangles, SquareRing});
    writer.Int32(0x7E57);
    TMassFileStream stream("cache", writer.Take());
    ASSERT_TRUE(mesh.ReadSections(stream, true));
    EXPECT_EQ(stream.ReadIntegerValue(), 0x7E57);
    EXPECT_EQ(mesh.OutlinePoints[0].Flag, 0);
    EXPECT_EQ(mesh.OutlinePoints[2].Flag, 1);
    EXPECT_EQ(mesh.Triangles.size(), 2u);
    EXPECT_EQ(mesh.EdgeRing.size(), 4u);
}

TEST(MeshSectionTest, LaterSectionsOverwriteEarlierOnesAndUnknownIdsCarryNothing) {
    MeshSectionList list;
    // Raw adds bare ids with no data behind them. A reader that took even one byte for them would
    // lose its place before the second vertex section. That section holds three points, so a size
    // of 3 also shows that vertices are replaced and not appended.
    list.Vertices(Square).Raw(2).Raw(12).Vertices(std::vector<MeshPoint>{{5, 5}, {6, 6}, {7, 7}}).Raw(-4);
    TMesh mesh(nullptr, nullptr);
    TMassFileStream stream = StreamOf(list);
    ASSERT_TRUE(mesh.ReadSections(stream, false));
    EXPECT_EQ(stream.ReadIntegerValue(), 0x7E57);
    ASSERT_EQ(mesh.SourceVertices.size(), 3u);
    EXPECT_EQ(mesh.SourceVertices[0].X, 5.0f);

    // A count below 1 is an empty list.
    for (int32_t count : {0, -1, -2147483647}) {
        datagen::TypedWriter writer;
        // Nothing but the count and the sentinel is written. Taken as unsigned, -2147483647 would
        // be 2147483649 sections, so the sign has to be respected before the loop over the
        // sections starts.
        writer.Int32(count).Int32(0x7E57);
        TMassFileStream empty("empty", writer.Take());
        EXPECT_TRUE(mesh.ReadSections(empty, false));
        EXPECT_EQ(empty.ReadIntegerValue(), 0x7E57);
    }
}

TEST(MeshSectionTest, TheSurfaceMarkersDecideWhatFollows) {
    struct Case {
        const char* Name;
        uint8_t AlphaMarker;
        uint8_t TintMarker;
        bool WithColours;
        float AlphaRef;
        uint32_t Tint;
    };
    // Alpha marker 202 lets the stored 0.25 through, and 7 or 0 gives 0. Tint marker 222 lets the
    // stored tint through, and 0 or 221 gives 0x64646464. The value 221 lies right beside 222, so
    // the comparison has to be exact and not a range.
    const Case cases[] = {
        {"as stored", 202, 222, true, 0.25f, 0x11223344u},
        {"other alpha marker: 0 and the next byte is the tint marker", 7, 222, true, 0.0f, 0x11223344u},
        {"other tint marker: the default tint", 202, 0, true, 0.25f, 0x64646464u},
        {"neither, and no colours", 0, 221, false, 0.0f, 0x64646464u},
    };
    for (const Case& c : cases) {
        datagen::MeshSurfaceRecord surface;
        surface.SkidValue = 3.0f;
        surface.AlphaRefMarker = c.AlphaMarker;
        surface.AlphaRef = 0.25f;
        surface.TintMarker = c.TintMarker;
        surface.Tint = 0x11223344u;
        if (!c.WithColours) {
            // Resetting the two optional values makes the writer leave the colours out. The mesh
            // must then show its default main colour and still find the markers at the right
            // place.
            surface.MainColour.reset();
            surface.SecondColour.reset();
        } else {
            surface.MainColour = 0xFF010203u;
        }
        MeshSectionList list;
        list.Surface(surface);
        TMesh mesh(nullptr, nullptr);
        // Neither 9 nor a tint of 0 is expected in the table. The reader has to assign both fields
        // even when a marker says that no value is stored, or these would remain.
        mesh.AlphaRef = 9.0f;
        mesh.Tint = 0;
        TMassFileStream stream = StreamOf(list);
        ASSERT_TRUE(mesh.ReadSections(stream, false)) << c.Name;
        EXPECT_EQ(stream.ReadIntegerValue(), 0x7E57) << c.Name;
        EXPECT_EQ(mesh.SkidValue, 3.0f) << c.Name;
        EXPECT_EQ(mesh.AlphaRef, c.AlphaRef) << c.Name;
        EXPECT_EQ(mesh.Tint, c.Tint) << c.Name;
        EXPECT_EQ(mesh.MainColour, c.WithColours ? 0xFF010203u : 0xFFFFFFFFu) << c.Name;
        // The test never sets this colour. With colours stored it is the record's default that was
        // read, and without them it is the default on the mesh's side; the two agree.
        EXPECT_EQ(mesh.SecondColour, 0xFF373737u) << c.Name;
    }
}

TEST(MeshSectionTest, ColoursThatDoNotMatchTheVerticesAreConsumedOutsideObjectMode) {
    const std::vector<MeshPoint> ten(10, MeshPoint{1, 2});
    const std::vector<uint32_t> twelve(12, 0xFF00FF00u);
    MeshSectionList list;
    // The surface section follows the mismatched colours on purpose. Its values come out right
    // only if the twelve colours were consumed in full, although the mesh does not keep them.
    list.Vertices(ten).Colours(twelve).Surface({});
    {
        TMesh mesh(nullptr, nullptr);
        // Ten old colours match the ten vertices, so they would look valid if they were left in
        // place. A mismatched block has to empty them.
        mesh.Colours.assign(10, 0x12345678u);
        mesh.SkidValue = 5.0f;
        TMassFileStream stream = StreamOf(list);
        ASSERT_TRUE(mesh.ReadSections(stream, false));
        EXPECT_TRUE(mesh.Colours.empty());
        EXPECT_EQ(mesh.SkidValue, 0.0f) << "the section after the block is read in step";
        EXPECT_EQ(stream.ReadIntegerValue(), 0x7E57);
    }
    {
        // The mode is a property of the owner, so this mesh has to come from AddMesh and not stand
        // alone like the one above.
        TMultiMesh owner(nullptr, nullptr);
        owner.ObjectMode = true;
        TMesh& mesh = *owner.AddMesh();
        TMassFileStream stream = StreamOf(list);
        ASSERT_TRUE(mesh.ReadSections(stream, false));
        EXPECT_EQ(mesh.Colours, twelve) << "object mode takes the colours whatever the vertex count";
    }
    {
        // Stored channels fill their bytes; the others stay opaque white.
        MeshSectionList partial;
        // The first and the fourth channel are stored, and these are the two high bytes of the
        // result. From 0x11223344 the bytes 11 and 22 arrive and the low two stay FF, which gives
        // 0x1122FFFF. Two vertices match the two colours, so the block is kept.
        partial.Vertices(std::vector<MeshPoint>(2))
            .Colours(std::vector<uint32_t>{0x11223344u, 0x55667788u}, {true, false, false, true});
        TMesh mesh(nullptr, nullptr);
        TMassFileStream stream = StreamOf(partial);
        ASSERT_TRUE(mesh.ReadSections(stream, false));
        EXPECT_EQ(mesh.Colours, (std::vector<uint32_t>{0x1122FFFFu, 0x5566FFFFu}));
    }
    {
        // A count of 0 leaves the colours as they were.
        MeshSectionList none;
        none.Colours({});
        TMesh mesh(nullptr, nullptr);
        // The mesh has no vertices, so two colours match no count. They survive only because an
        // empty block ends before the comparison with the vertices is made.
        mesh.Colours = {1u, 2u};
        TMassFileStream stream = StreamOf(none);
        ASSERT_TRUE(mesh.ReadSections(stream, false));
        EXPECT_EQ(mesh.Colours, (std::vector<uint32_t>{1u, 2u}));
        EXPECT_EQ(stream.ReadIntegerValue(), 0x7E57);
    }
}

TEST(MeshSectionTest, TriangleIndexesKeepSixteenBitsAndStrayTrianglesAreDropped) {
    // With 32768 vertices the largest positive 16-bit index, 32767, has a vertex. The dropped
    // triangles are then dropped for a negative index alone and not for want of vertices.
    std::vector<MeshPoint> many(32768);
    MeshSectionList list;
    list.Vertices(many).Triangles(
        std::vector<MeshTriangleRecord>{{0, 1, 32767},     // the highest index a mesh can address
                                        {0, 65536 + 5, 6}, // 16 bits of 65541 are 5
                                        {0, 32768, 1},     // 32768 reads as -32768: addresses nothing
                                        {-1, 0, 1}});
    TMesh mesh(nullptr, nullptr);
    TMassFileStream stream = StreamOf(list);
    ASSERT_TRUE(mesh.ReadSections(stream, false));
    EXPECT_EQ(mesh.Triangles, (std::vector<TMeshTriangle>{{0, 1, 32767}, {0, 5, 6}}));

    // Checked against the vertices as they are at the end of the list, whatever the order of sections.
    MeshSectionList before;
    // Square has indexes 0 to 3, so {2, 3, 4} goes and the two triangles before it stay. A check
    // made as soon as the triangles are read would find no vertices yet and drop the three of
    // them.
    before.Triangles(std::vector<MeshTriangleRecord>{{0, 1, 2}, {1, 2, 3}, {2, 3, 4}}).Vertices(Square);
    TMesh ordered(nullptr, nullptr);
    TMassFileStream orderedStream = StreamOf(before);
    ASSERT_TRUE(ordered.ReadSections(orderedStream, false));
    EXPECT_EQ(ordered.Triangles, (std::vector<TMeshTriangle>{{0, 1, 2}, {1, 2, 3}}));

    // A layer draws its master's vertices, which may not be read yet: its triangles are kept.
    TMultiMesh owner(nullptr, nullptr);
    TMesh& shape = *owner.AddMesh();
    TMesh& layer = *owner.AddMesh();
    ASSERT_TRUE(layer.SetMaster(&shape));
    MeshSectionList layerList;
    // The layer itself holds no vertices here. The filter used on an ordinary mesh would find each
    // index out of range and leave nothing.
    layerList.Triangles(SquareTriangles);
    TMassFileStream layerStream = StreamOf(layerList);
    ASSERT_TRUE(layer.ReadSections(layerStream, false));
    EXPECT_EQ(layer.Triangles.size(), 2u);
}

TEST(MeshSectionTest, AZeroMaterialFlagDropsTheMaterialAndAFlagGivesOneBack) {
    MaterialLevel level;
    TMesh mesh(nullptr, &level);
    ASSERT_NE(mesh.Material, nullptr);
    // Taken after the mesh was built, so the material it got from the level is already counted.
    const int32_t before = level.Manager.Count();
    MeshSectionList drop;
    // An absent record is written as a zero flag with nothing after it. The mesh only lets go of
    // its pointer, while the material stays with the manager that owns it.
    drop.Material(std::nullopt);
    TMassFileStream dropStream = StreamOf(drop);
    ASSERT_TRUE(mesh.ReadSections(dropStream, false));
    EXPECT_EQ(mesh.Material, nullptr);
    EXPECT_EQ(level.Manager.Count(), before) << "the manager keeps the material";

    datagen::MaterialRecord record;
    record.SrcBlend = 2;
    record.DestBlend = 2;
    MeshSectionList give;
    give.Material(record);
    TMassFileStream giveStream = StreamOf(give);
    // The mesh has no material at this point, so the reader asks the manager for a new one and the
    // count rises by one. In the first test a material was present and was filled in place.
    ASSERT_TRUE(mesh.ReadSections(giveStream, false));
    ASSERT_NE(mesh.Material, nullptr);
    EXPECT_EQ(level.Manager.Count(), before + 1);
    EXPECT_EQ(mesh.Material->SrcBlend, 2);

    // Without a manager the record is read over.
    TMesh alone(nullptr, nullptr);
    TMassFileStream aloneStream = StreamOf(give);
    ASSERT_TRUE(alone.ReadSections(aloneStream, false));
    EXPECT_EQ(alone.Material, nullptr);
    EXPECT_EQ(aloneStream.ReadIntegerValue(), 0x7E57);
}

TEST(MeshSectionTest, EveryTruncationFailsAndKeepsWhatCameBefore) {
    const std::vector<uint8_t> whole = Bytes(FullList());
    // The loop stops before the full length, because the whole list would read successfully. A cut
    // of 0 lacks even the section count.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        // A new level and mesh for each cut keep the data of one round from being taken for the
        // result of the next.
        MaterialLevel level;
        TMesh mesh(nullptr, &level);
        // The cast turns the unsigned cut into the signed offset that iterator arithmetic works
        // with.
        TMassFileStream stream("cut", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        EXPECT_FALSE(mesh.ReadSections(stream, false)) << cut;
        // Nothing of a section is taken unless the section was whole.
        EXPECT_TRUE(mesh.SourceVertices.empty() || mesh.SourceVertices.size() == 4u) << cut;
        EXPECT_TRUE(mesh.Triangles.empty() || mesh.Triangles.size() == 2u) << cut;
        EXPECT_TRUE(mesh.EdgeRing.empty() || mesh.EdgeRing.size() == 4u) << cut;
    }
}

TEST(MeshSectionTest, DamagedCountsFailTheListWithoutReadingOutOfBounds) {
    // Each list: one good section, then a section with the count at the patched offset.
    struct Case {
        const char* Name;
        MeshSectionList List;
    };
    // Puts the same vertex section in front of the section under test. The damaged count is then
    // at the same offset in each case, and the four vertices show whether earlier sections survive
    // a failure.
    auto after = [](auto add) {
        MeshSectionList list;
        list.Vertices(Square);
        add(list);
        return list;
    };
    std::vector<Case> cases;
    cases.push_back({"source outline", after([](MeshSectionList& l) { l.SourceOutline(Square); })});
    cases.push_back({"working outline", after([](MeshSectionList& l) { l.WorkingOutline(Square); })});
    cases.push_back({"vertices", after([](MeshSectionList& l) { l.Vertices(Square); })});
    cases.push_back({"triangles", after([](MeshSectionList& l) { l.Triangles(SquareTriangles); })});
    cases.push_back({"edge ring", after([](MeshSectionList& l) { l.EdgeRing(SquareRing); })});
    cases.push_back({"colours", after([](MeshSectionList& l) { l.Colours(std::vector<uint32_t>(4, 1u)); })});
    cases.push_back({"outline flags", after([](MeshSectionList& l) { l.OutlineFlags(std::vector<uint8_t>(4, 1)); })});
    // Offset of the damaged section's count: list count, first section id, its count and 4 points, the id.
    const size_t countOffset = 4 + 4 + 4 + 4 * 8 + 4;
    for (const Case& c : cases) {
        // 5000 looks plausible and fails only because no section here holds more than four
        // entries. The large counts also overflow 32 bits once multiplied by an entry size, as
        // 2147483647 × 8 does. The smallest int is written as a subtraction because the literal
        // 2147483648 does not fit an int.
        for (int32_t count : {-1, -2147483647 - 1, 2147483647, 1 << 24, 5000}) {
            // One side is a std::string so that the texts are compared and not the addresses of
            // two literals.
            if (count < 0 && c.Name == std::string("colours")) {
                continue; // a colour count below 1 is a block without colours
            }
            datagen::TypedWriter writer;
            c.List.Write(writer);
            // The offset is 4 + 4 + 4 + 32 + 4 = 48, where 32 is four points of 8 bytes. If the
            // patch failed, the list would still be good and the expectation below would mean
            // nothing, so the test stops here.
            ASSERT_TRUE(writer.PatchInt32(countOffset, count));
            TMesh mesh(nullptr, nullptr);
            TMassFileStream stream("damaged", writer.Take());
            EXPECT_FALSE(mesh.ReadSections(stream, false)) << c.Name << " " << count;
            // In the vertices case this also shows that a damaged second list does not clear the
            // points already read.
            EXPECT_EQ(mesh.SourceVertices.size(), 4u) << c.Name << " " << count;
        }
    }
    // The flags' packed length, and a section count that the bytes cannot hold.
    for (int32_t length : {-1, 2147483647, 100}) {
        datagen::TypedWriter writer;
        // Index 6 is the outline flags case, by the order of the push_back calls above. A case
        // inserted before it shifts the index and makes this loop patch another section.
        cases[6].List.Write(writer);
        // The packed length follows the flag count directly, at offset 48 + 4 = 52.
        ASSERT_TRUE(writer.PatchInt32(countOffset + 4, length));
        TMesh mesh(nullptr, nullptr);
        TMassFileStream stream("damaged", writer.Take());
        EXPECT_FALSE(mesh.ReadSections(stream, false)) << length;
    }
    datagen::TypedWriter writer;
    cases[0].List.Write(writer);
    // Offset 0 holds the number of sections. Only two are present, so the reader runs out of bytes
    // while looking for the third.
    ASSERT_TRUE(writer.PatchInt32(0, 2147483647));
    TMesh mesh(nullptr, nullptr);
    TMassFileStream stream("damaged", writer.Take());
    EXPECT_FALSE(mesh.ReadSections(stream, false));
}

TEST(MeshSectionTest, ARingWithLinksOutsideItIsRefused) {
    // The ring has four entries, so links and vertices run from 0 to 3 here. The records break one
    // field each: a previous link of 4, one past the end, then a next link of -1, then a vertex of
    // -1.
    for (const MeshEdgeRecord bad :
         {MeshEdgeRecord{0, 4, 1, 0, 0}, MeshEdgeRecord{0, 3, -1, 0, 0}, MeshEdgeRecord{-1, 3, 1, 0, 0}}) {
        std::vector<MeshEdgeRecord> ring = SquareRing;
        ring[0] = bad;
        MeshSectionList list;
        list.EdgeRing(ring);
        TMesh mesh(nullptr, nullptr);
        // A one-entry ring that differs in size from the stored one. Its survival shows that the
        // new ring is checked before it replaces the old.
        mesh.EdgeRing = {{0, 0, 0, 0, 0}};
        TMassFileStream stream = StreamOf(list);
        EXPECT_FALSE(mesh.ReadSections(stream, false));
        EXPECT_EQ(mesh.EdgeRing.size(), 1u) << "the ring before stays";
    }
}

TEST(MeshHeaderTest, AHeaderWithoutTextureEndsAfterItsPath) {
    datagen::MeshHeader header;
    header.MaxEdgeLength = 0.0f;
    header.Reserved = 77;
    datagen::TypedWriter writer;
    datagen::WriteMeshHeader(writer, header);
    const size_t headerBytes = writer.Size();
    // Twenty bytes, because the writer leaves out the mapping fields when the header names no
    // texture. The reader has to make the same choice, or it would take the sentinel for mapping
    // data.
    EXPECT_EQ(headerBytes, 4u * 4 + 4);
    writer.Int32(0x7E57);
    TMesh mesh(nullptr, nullptr);
    // Set beforehand as a witness: a reader that went on to the mapping fields would overwrite it.
    mesh.TextureFromSource = true;
    TMassFileStream stream("header", writer.Take());
    // The header is complete and the result is still false. The return value says whether a
    // texture follows, so false alone does not mean that the stream was cut.
    EXPECT_FALSE(mesh.ReadHeader(stream));
    EXPECT_EQ(stream.ReadIntegerValue(), 0x7E57);
    // A stored length of 0 is replaced by the default on this path. LoadFromGMSStream keeps a
    // zero, as its own test shows.
    EXPECT_EQ(mesh.MaxEdgeLength, MeshDefaultMaxEdge);
    EXPECT_EQ(mesh.ReservedHeader, 77);
    EXPECT_TRUE(mesh.TextureFromSource) << "the mapping fields are not read";
}

TEST(MeshHeaderTest, TheMasterIndexNamesAnotherMeshOfTheOwner) {
    TMultiMesh owner(nullptr, nullptr);
    TMesh& first = *owner.AddMesh();
    TMesh& second = *owner.AddMesh();
    struct Case {
        int32_t Index;
        TMesh* Master;
    };
    // The header is read into the mesh at index 1 of an owner of two. Index 0 is the other mesh, 1
    // is the mesh itself, 2 is past the end and the rest are negative. Because case 0 sets a
    // master first, the null expected after it also proves that an unusable index clears the old
    // one.
    const Case cases[] = {{0, &first}, {1, nullptr}, {2, nullptr}, {-1, nullptr}, {-2147483647, nullptr}};
    for (const Case& c : cases) {
        datagen::MeshHeader header;
        header.MasterIndex = c.Index;
        // The index alone, with no path set, makes the header carry a texture, so the mapping
        // fields are stored and read.
        header.TextureIndex = 3;
        header.MaxEdgeLength = 42.0f;
        header.TextureScaleU = 2.0f;
        header.TextureRotation = 1.0f;
        header.TextureFromSource = true;
        datagen::TypedWriter writer;
        datagen::WriteMeshHeader(writer, header);
        writer.Int32(0x7E57);
        TMassFileStream stream("header", writer.Take());
        // An index that gives no master is not a failure: the read still succeeds and the
        // remaining fields are taken.
        EXPECT_TRUE(second.ReadHeader(stream)) << c.Index;
        EXPECT_EQ(stream.ReadIntegerValue(), 0x7E57);
        EXPECT_EQ(second.Master(), c.Master) << c.Index;
        EXPECT_EQ(second.MaxEdgeLength, 42.0f);
        EXPECT_EQ(second.TextureIndex, 3);
        EXPECT_EQ(second.TextureScaleU, 2.0f);
        EXPECT_EQ(second.TextureRotation, 1.0f);
        EXPECT_TRUE(second.TextureFromSource);
    }
    // A header cut anywhere reports false.
    datagen::MeshHeader header;
    header.TextureIndex = 3;
    // A path with characters in it makes some of the cuts below fall inside the text and not only
    // between the numeric fields.
    header.TexturePath = "A.png";
    datagen::TypedWriter writer;
    datagen::WriteMeshHeader(writer, header);
    const std::vector<uint8_t> bytes = writer.Take();
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TMassFileStream stream("cut", std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        EXPECT_FALSE(second.ReadHeader(stream)) << cut;
    }
}

TEST(MeshObjectGroupTest, TheObjectGroupMeshKeepsAZeroEdgeLengthAndCopiesTheOutline) {
    MeshSectionList list;
    // No source outline is stored here. The four source points checked below can only have been
    // copied from the working outline.
    list.WorkingOutline(Square).OutlineFlags(std::vector<uint8_t>{1, 0, 0, 0});
    datagen::TypedWriter writer;
    datagen::WriteObjectGroupMesh(writer, list, 0.0f);
    writer.Int32(0x7E57);
    TMesh mesh(nullptr, nullptr);
    TMassFileStream stream("group", writer.Take());
    // The second argument becomes the mesh's name; it is not read from the stream.
    ASSERT_TRUE(mesh.LoadFromGMSStream(stream, "Objects\\Rock.gms"));
    EXPECT_EQ(stream.ReadIntegerValue(), 0x7E57);
    EXPECT_EQ(mesh.Name, "Objects\\Rock.gms");
    EXPECT_EQ(mesh.MaxEdgeLength, 0.0f);
    ASSERT_EQ(mesh.SourceOutline.size(), 4u);
    EXPECT_EQ(mesh.SourceOutline[2].X, 10.0f);
    EXPECT_EQ(mesh.Outline.size(), 4u);
    EXPECT_EQ(mesh.OutlinePoints.size(), 4u);

    // Cut in the reserved bytes: false.
    datagen::TypedWriter cutWriter;
    datagen::WriteObjectGroupMesh(cutWriter, list, 20.0f);
    std::vector<uint8_t> bytes = cutWriter.Take();
    bytes.resize(bytes.size() - 1);
    TMesh cut(nullptr, nullptr);
    TMassFileStream cutStream("cut", bytes);
    EXPECT_FALSE(cut.LoadFromGMSStream(cutStream, "x.gms"));
}

TEST(MeshMasterTest, AChainThatWouldReachTheMeshIsRefused) {
    TMesh a(nullptr, nullptr);
    TMesh b(nullptr, nullptr);
    TMesh c(nullptr, nullptr);
    // Bounds, origin and drawn vertices are looked up by walking to the end of the master chain. A
    // mesh that could be reached from itself would give that walk no end, so such a link is
    // refused and the master stays as it was.
    EXPECT_FALSE(a.SetMaster(&a));
    EXPECT_EQ(a.Master(), nullptr);
    ASSERT_TRUE(b.SetMaster(&a));
    ASSERT_TRUE(c.SetMaster(&b));
    EXPECT_FALSE(a.SetMaster(&c)) << "a -> c -> b -> a";
    EXPECT_EQ(a.Master(), nullptr);
    EXPECT_FALSE(a.SetMaster(&b));

    // Bounds, origin and drawn vertices come from the end of the chain.
    a.Bounds = {1, 2, 3, 4};
    a.Origin = {5, 6};
    a.SourceVertices = {{7, 8}};
    // The layer's own values are decoys. A Right of 3 and an origin Y of 6 can only come from a,
    // two steps up the chain.
    c.Bounds = {9, 9, 9, 9};
    c.SourceVertices = {{0, 0}, {1, 1}};
    EXPECT_EQ(c.GetBounds().Right, 3.0f);
    EXPECT_EQ(c.GetOrigin().Y, 6.0f);
    ASSERT_EQ(c.DrawVertices().size(), 1u);
    // Once deformed vertices exist they are drawn in place of the source vertices, and layers see
    // this through the chain as well.
    a.DeformedVertices = {{70, 80}, {1, 1}};
    EXPECT_EQ(c.DrawVertices()[0].X, 70.0f);
    c.Triangles = {{0, 0, 0}};
    // The addresses are compared because a has no triangles. The layer's own triangle is passed
    // over, and the chain's list is returned by reference even when it is empty.
    EXPECT_EQ(&c.DrawTriangles(), &a.Triangles) << "cells and draws take the chain's triangles";
    // The own bounds are not computed for a layer.
    c.UpdateBounds();
    EXPECT_EQ(c.Bounds.Left, 9.0f);
    // Null is an accepted argument and detaches the layer.
    ASSERT_TRUE(c.SetMaster(nullptr));
    EXPECT_EQ(c.Master(), nullptr);
}

TEST(MultiMeshTest, SelectionAndDeletionFollowTheList) {
    TMultiMesh multi(nullptr, nullptr);
    // A new container starts at index 0 although it has no meshes, whereas Clear leaves -1. Code
    // that looks for an empty container should not go by the index alone.
    EXPECT_EQ(multi.CurrentIndex, 0);
    EXPECT_TRUE(IsCellEmpty(multi));
    multi.Bounds = {0, 0, 10, 20};
    // With no meshes the origin is the middle of the bounds: (0 + 10) / 2 = 5 and (0 + 20) / 2 =
    // 10. Once meshes exist it comes from the first of them.
    EXPECT_EQ(multi.GetOrigin().X, 5.0f);
    EXPECT_EQ(multi.GetOrigin().Y, 10.0f);

    TMesh* first = multi.AddMesh();
    TMesh* second = multi.AddMesh();
    TMesh* third = multi.AddMesh();
    // Adding a mesh also selects it.
    EXPECT_EQ(multi.CurrentMesh, third);
    EXPECT_EQ(multi.CurrentIndex, 2);
    EXPECT_EQ(second->Owner, &multi);
    ASSERT_TRUE(second->SetMaster(first));
    ASSERT_TRUE(third->SetMaster(first));

    // Selection clamps to the list, so 7 becomes 2 and -3 becomes 0. Item does not clamp and gives
    // null for an index outside the list, and DeleteMesh ignores such an index.
    EXPECT_TRUE(multi.SelectMesh(7));
    EXPECT_EQ(multi.CurrentIndex, 2);
    EXPECT_TRUE(multi.SelectMesh(-3));
    EXPECT_EQ(multi.CurrentMesh, first);
    EXPECT_EQ(multi.Item(3), nullptr);
    EXPECT_EQ(multi.Item(-1), nullptr);

    multi.DeleteMesh(5);
    EXPECT_EQ(multi.Count(), 3);
    // The pointer first dangles from here on and is not used again. The two layers must drop their
    // master at this moment, because their next lookup would otherwise follow a freed mesh.
    multi.DeleteMesh(0);
    EXPECT_EQ(multi.Count(), 2);
    EXPECT_EQ(second->Master(), nullptr) << "layers of a deleted mesh lose their master";
    EXPECT_EQ(third->Master(), nullptr);
    EXPECT_EQ(multi.CurrentMesh, second);
    multi.DeleteMesh(1);
    EXPECT_EQ(multi.CurrentMesh, second) << "deleting the last selects the one before";
    multi.DeleteMesh(0);
    EXPECT_EQ(multi.CurrentMesh, nullptr);
    // Clamping needs at least one mesh, so selecting in an empty container reports false.
    EXPECT_FALSE(multi.SelectMesh(0));
    multi.AddMesh();
    multi.Clear();
    EXPECT_EQ(multi.CurrentIndex, -1);
    EXPECT_EQ(multi.Count(), 0);
}

TEST(MultiMeshTest, BoundsAreTheUnionOfTheMeshesAndFollowTheirUpdates) {
    TMultiMesh multi(nullptr, nullptr);
    TMesh& a = *multi.AddMesh();
    TMesh& b = *multi.AddMesh();
    a.SourceVertices = {{0, 0}, {10, 5}};
    // The margins are added to the extent of the vertices: left 0 - 1 = -1, top 0 - 2 = -2, right
    // 10 + 3 = 13, bottom 5 + 4 = 9. The centre follows from the widened box, (-1 + 13) / 2 = 6.
    a.BoundsMargins = {-1, -2, 3, 4};
    a.UpdateBounds();
    EXPECT_EQ(a.Bounds.Left, -1.0f);
    EXPECT_EQ(a.Bounds.Bottom, 9.0f);
    EXPECT_EQ(a.Centre.X, 6.0f);
    b.DeformedVertices = {{-20, 3}, {2, 30}};
    // A source vertex far away from the deformed ones. If it were measured, the union would reach
    // 100.
    b.SourceVertices = {{100, 100}};
    // Updating the mesh also refreshes its owner, which is not called directly. The union takes
    // left from b and top from a, then right 13 from a and bottom 30 from b.
    b.UpdateBounds();
    EXPECT_EQ(multi.Bounds.Left, -20.0f);
    EXPECT_EQ(multi.Bounds.Top, -2.0f);
    EXPECT_EQ(multi.Bounds.Right, 13.0f);
    EXPECT_EQ(multi.Bounds.Bottom, 30.0f);
    // The mesh added last is the selected one, which is b. An origin taken from a therefore
    // depends on the position in the list and not on the selection.
    a.Origin = {3, 4};
    EXPECT_EQ(multi.GetOrigin().X, 3.0f);

    b.Outline = {{-5, -5}, {5, 5}};
    b.UpdateBoundsFromOutline();
    EXPECT_EQ(b.Bounds.Left, -5.0f);
    b.Outline.clear();
    b.UpdateBoundsFromOutline();
    EXPECT_EQ(b.Bounds.Left, -5.0f) << "no outline, bounds unchanged";
}

TEST(MeshArrayTest, ResizesKeepEntriesAndNewColoursAreOpaqueWhite) {
    TMesh mesh(nullptr, nullptr);
    mesh.SetColourCount(2);
    mesh.Colours[0] = 5u;
    mesh.SetColourCount(4);
    EXPECT_EQ(mesh.Colours, (std::vector<uint32_t>{5u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    // The second set of coordinates is optional. It stays empty until EnsureSecondUVs creates it,
    // and from then on it is resized together with the first set.
    mesh.SetUVCount(3);
    EXPECT_TRUE(mesh.SecondUVs.empty());
    mesh.EnsureSecondUVs();
    EXPECT_EQ(mesh.SecondUVs.size(), 3u);
    mesh.SetUVCount(5);
    EXPECT_EQ(mesh.SecondUVs.size(), 5u);
    mesh.ClearSecondUVs();
    mesh.SetVertexCount(3);
    mesh.SetTriangleCount(2);
    // A negative count is treated as 0.
    mesh.SetDeformedCount(-4);
    EXPECT_EQ(mesh.SourceVertices.size(), 3u);
    EXPECT_EQ(mesh.Triangles.size(), 2u);
    EXPECT_TRUE(mesh.DeformedVertices.empty());

    // There are four colours for three vertices, so the list is rebuilt and the call reports a
    // change. With true the old colours are lost as well: the 5 at index 0 becomes white. The
    // second call finds a matching count and reports false.
    EXPECT_TRUE(mesh.EnsureColours(true));
    EXPECT_EQ(mesh.Colours, (std::vector<uint32_t>(3, 0xFFFFFFFFu)));
    EXPECT_FALSE(mesh.EnsureColours(true));
    // A layer's colours follow its master's vertex count.
    TMesh master(nullptr, nullptr);
    master.SetVertexCount(6);
    ASSERT_TRUE(mesh.SetMaster(&master));
    // Marks an old colour for the call with false, which adjusts the length from 3 to the master's
    // 6 and keeps what is there.
    mesh.Colours[0] = 7u;
    EXPECT_TRUE(mesh.EnsureColours(false));
    EXPECT_EQ(mesh.Colours.size(), 6u);
    EXPECT_EQ(mesh.Colours[0], 7u);
}

TEST(MeshArrayTest, AVerticalGradientRunsFromTheTopColourToTheBottomColour) {
    TMesh mesh(nullptr, nullptr);
    // The smallest y is the top. The third vertex lies at (15 - 10) / (20 - 10) = 0.5, where green
    // is trunc(0.5 × 128) = 64 and blue is trunc(0.5 × 64) = 32, the 0x40 and 0x20 of the result.
    mesh.SourceVertices = {{0, 10}, {0, 20}, {5, 15}};
    mesh.VerticalGradient(0xFF000000u, 0x00FF8040u);
    ASSERT_EQ(mesh.Colours.size(), 3u);
    EXPECT_EQ(mesh.Colours[0], 0xFF000000u);
    EXPECT_EQ(mesh.Colours[1], 0x00FF8040u);
    // Half-way: trunc(0.5 × 255) = 127, trunc(0.5 × -255) + 255 = 128.
    EXPECT_EQ(mesh.Colours[2], 0x807F4020u);

    TMesh flat(nullptr, nullptr);
    // Both vertices have the same y, so the height to divide by is 0 and needs a case of its own.
    flat.SourceVertices = {{0, 3}, {4, 3}};
    flat.VerticalGradient(0xFF102030u, 0xFFFFFFFFu);
    EXPECT_EQ(flat.Colours, (std::vector<uint32_t>(2, 0xFF102030u))) << "a flat mesh takes the top colour";
}

TEST(MeshOutlineTest, SetOutlineCopiesGivenPointsOrOnlyResizes) {
    TMesh mesh(nullptr, nullptr);
    const std::vector<TMyPoint> points = {{1, 1}, {2, 2}, {3, 3}};
    // Given points go into both the source and the working outline, and the point records are
    // sized to match.
    mesh.SetOutline(points, 3);
    EXPECT_EQ(mesh.SourceOutline.size(), 3u);
    EXPECT_EQ(mesh.Outline.size(), 3u);
    EXPECT_EQ(mesh.OutlinePoints.size(), 3u);
    // No points with a count above 0 changes only the working outline and its records. The
    // existing points keep their places and the source outline keeps its three.
    mesh.SetOutline({}, 5);
    EXPECT_EQ(mesh.SourceOutline.size(), 3u);
    EXPECT_EQ(mesh.Outline.size(), 5u);
    EXPECT_EQ(mesh.OutlinePoints.size(), 5u);
    EXPECT_EQ(mesh.Outline[2].X, 3.0f);
    // No points with a count of 0 is the way to clear, and it empties the source outline too.
    mesh.SetOutline({}, 0);
    EXPECT_TRUE(mesh.SourceOutline.empty());
    EXPECT_TRUE(mesh.Outline.empty());
}

TEST(MeshOutlineTest, TheOutlineFollowsTheRingAndAWalkEndsAtADamagedLink) {
    TMesh mesh(nullptr, nullptr);
    mesh.DeformedVertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 0}};
    // Ring order 0, 4, 1, 2, 3: the split point was appended.
    mesh.EdgeRing = {{0, 3, 4, 0, 0}, {1, 4, 2, 0, 0}, {2, 1, 3, 0, 0}, {3, 2, 0, 0, 0}, {4, 0, 1, 0, 0}};
    mesh.EdgeRing[4].Vertex = 4;
    mesh.OutlineFromEdgeRing();
    ASSERT_EQ(mesh.Outline.size(), 5u);
    EXPECT_EQ(mesh.OutlinePoints.size(), 5u);
    // The x values of vertices 0, 4, 1, 2 and 3. Vertex 4 is last in the array but comes second in
    // the outline, which shows that the walk follows the next links and not the array order.
    const std::vector<float> xs = {0, 5, 10, 10, 0};
    for (size_t i = 0; i < xs.size(); ++i) {
        EXPECT_EQ(mesh.Outline[i].X, xs[i]) << i;
    }

    // Links and vertices outside their arrays stop the walk or are passed over; a cycle shorter than the
    // ring does not make the walk run on.
    mesh.Outline.assign(5, TMyPoint{-1, -1});
    // Entry 0 gives the first outline point. Entry 1 names vertex 9 of only five, so the second
    // point keeps its -1. Its link leads back to 0, a cycle of two in a ring of five, which the
    // walk must not follow forever.
    mesh.EdgeRing = {{0, 0, 1, 0, 0}, {9, 0, 0, 0, 0}, {2, 0, 99, 0, 0}, {3, 0, 0, 0, 0}, {4, 0, 0, 0, 0}};
    mesh.OutlineFromEdgeRing();
    EXPECT_EQ(mesh.Outline[0].X, 0.0f);
    EXPECT_EQ(mesh.Outline[1].X, -1.0f);
    // A link of -7 would index before the array. Nothing is compared afterwards; it is enough that
    // both calls return.
    mesh.EdgeRing[0].Next = -7;
    mesh.OutlineFromEdgeRing();
    mesh.UpdateEdgeParams();

    // The texture-shaped mesh swaps nothing in the ring but turns its outline around.
    TMesh reversed(nullptr, nullptr);
    reversed.EdgeRing = {{0, 1, 2, 0, 0}};
    // On an ordinary mesh the previous and next links are exchanged, here 1 and 2, so the ring
    // runs the other way.
    reversed.ReverseOutline();
    EXPECT_EQ(reversed.EdgeRing[0].Previous, 2);
    reversed.TextureShaped = true;
    reversed.SourceOutline = {{1, 0}, {2, 0}};
    reversed.ReverseOutline();
    EXPECT_EQ(reversed.SourceOutline[0].X, 2.0f);
    // A second exchange would have made this 1 again, so the ring was left alone.
    EXPECT_EQ(reversed.EdgeRing[0].Previous, 2);
}

TEST(MeshOutlineTest, NormalsOfASquarePointOutwardsInScreenCoordinates) {
    TMesh mesh(nullptr, nullptr);
    // Clockwise on screen (y down).
    mesh.SetOutline(std::vector<TMyPoint>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}}, 5);
    // A normal is (dy, -dx) divided by the edge's length. The top edge has dx = 10 and dy = 0,
    // which gives (0, -10) / 10 = (0, -1). The doubled last point makes edge 3 zero long, and
    // there the division has to be skipped.
    mesh.ComputeEdgeNormals();
    // There is one normal for each outline point, because the last edge runs back to the first
    // point.
    ASSERT_EQ(mesh.EdgeNormals.size(), 5u);
    EXPECT_EQ(mesh.EdgeNormals[0].X, 0.0f);
    EXPECT_EQ(mesh.EdgeNormals[0].Y, -1.0f) << "the top edge faces up";
    EXPECT_EQ(mesh.EdgeNormals[1].X, 1.0f);
    EXPECT_EQ(mesh.EdgeNormals[3].X, 0.0f) << "a zero-length edge gives (dy, -dx) unscaled";
    EXPECT_EQ(mesh.EdgeNormals[3].Y, 0.0f);
    // Each point combines the normals of the two edges that meet in it. At point 0 these are (-1,
    // 0) and (0, -1), whose sum has length √2 and gives -0.7071 on both axes.
    mesh.ComputeOutlineNormals();
    EXPECT_NEAR(mesh.OutlinePoints[0].NormalX, -0.70710678f, 1e-6);
    EXPECT_NEAR(mesh.OutlinePoints[0].NormalY, -0.70710678f, 1e-6);
    EXPECT_NEAR(mesh.OutlinePoints[2].NormalX, 0.70710678f, 1e-6);
}

TEST(MeshEdgeParamsTest, OpaqueLayersReplaceTheValuesOfTheLayersBelow) {
    MaterialLevel level;
    TTexLib* const savedLib = TexLib;
    TMyTexture texture("Any.png", nullptr, 1);
    TMultiMesh multi(nullptr, &level);
    TMesh& shape = *multi.AddMesh();
    TMesh& layer = *multi.AddMesh();
    TMesh& untextured = *multi.AddMesh();
    shape.SourceVertices = {{0, 0}, {1, 0}, {1, 1}};
    // The 9s are old parameters. They appear in none of the expected values, so each entry must
    // have been written anew.
    shape.EdgeRing = {{0, 2, 1, 9, 9}, {1, 0, 2, 9, 9}, {2, 1, 0, 9, 9}};
    shape.Texture = &texture;
    shape.SkidValue = 1.0f;
    shape.StickValue = 2.0f;
    ASSERT_TRUE(layer.SetMaster(&shape));
    layer.Texture = &texture;
    layer.SkidValue = 10.0f;
    layer.StickValue = 20.0f;
    // Opaque at vertex 0, clear at vertex 1, no colour at vertex 2 (the main colour, half alpha).
    layer.Colours = {0xFF000000u, 0x00FFFFFFu};
    // The layer has only two colours, so vertex 2 takes this alpha: 0x80 is 128, a weight of 128 /
    // 255, about 0.502.
    layer.MainColour = 0x80FFFFFFu;
    ASSERT_TRUE(untextured.SetMaster(&shape));
    // This layer has no texture, so its large value must not reach the ring. If it counted, the
    // results below would be far above 10.
    untextured.SkidValue = 1000.0f;

    // Each ring entry starts with the shape's own values, and a textured layer is then blended in
    // by its alpha at that vertex. Weight 1 at vertex 0 gives 10, weight 0 at vertex 1 leaves 1,
    // and 0.498 × 1 + 0.502 × 10 gives about 5.52 at vertex 2.
    shape.UpdateEdgeParams();
    EXPECT_EQ(shape.EdgeRing[0].ParamA, 10.0f);
    EXPECT_EQ(shape.EdgeRing[0].ParamB, 20.0f);
    EXPECT_EQ(shape.EdgeRing[1].ParamA, 1.0f);
    EXPECT_EQ(shape.EdgeRing[1].ParamB, 2.0f);
    const float w = 128.0f / 255.0f;
    EXPECT_FLOAT_EQ(shape.EdgeRing[2].ParamA, (1.0f - w) * 1.0f + w * 10.0f);

    // A texture-shaped mesh makes a plain ring over its outline with its own values.
    shape.TextureShaped = true;
    // Four outline points against a ring of three force a new ring: entry i gets vertex i and its
    // two neighbours, wrapping at both ends. The layer, opaque at vertex 0, would give 10 there,
    // so a parameter of 1 shows that layers are not blended in.
    shape.Outline = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    shape.UpdateEdgeParams();
    ASSERT_EQ(shape.EdgeRing.size(), 4u);
    EXPECT_EQ(shape.EdgeRing[0], (TMeshEdge{0, 3, 1, 1.0f, 2.0f}));
    EXPECT_EQ(shape.EdgeRing[3], (TMeshEdge{3, 2, 0, 1.0f, 2.0f}));

    // Without an owner the entries stay.
    TMesh alone(nullptr, nullptr);
    alone.EdgeRing = {{0, 0, 0, 4, 5}};
    alone.Texture = &texture;
    alone.UpdateEdgeParams();
    EXPECT_EQ(alone.EdgeRing[0].ParamA, 4.0f);
    TexLib = savedLib;
}

TEST(MeshTransformTest, MovesRotationsAndScalesLeaveTheDeformedVertices) {
    TMesh mesh(nullptr, nullptr);
    mesh.Origin = {1, 1};
    mesh.SourceVertices = {{0, 0}, {10, 0}};
    // Equal to the source vertices at the start, so that the two arrays drift apart visibly once
    // the mesh moves.
    mesh.DeformedVertices = {{0, 0}, {10, 0}};
    mesh.Outline = {{0, 0}, {10, 0}};
    mesh.Bounds = {0, 0, 10, 0};
    mesh.Cells.resize(1);
    mesh.Cells[0].Rect = {0, 0, 5, 5};
    mesh.CellsBounds = {0, 0, 5, 5};
    mesh.Move(2, 3);
    EXPECT_EQ(mesh.Origin.X, 3.0f);
    EXPECT_EQ(mesh.SourceVertices[1].X, 12.0f);
    EXPECT_EQ(mesh.Outline[1].Y, 3.0f);
    EXPECT_EQ(mesh.DeformedVertices[1].X, 10.0f);
    EXPECT_EQ(mesh.Bounds.Right, 12.0f);
    EXPECT_EQ(mesh.Cells[0].Rect.Bottom, 8.0f);
    EXPECT_EQ(mesh.CellsBounds.Left, 2.0f);

    // Scaling works about the given centre: 2 + (12 - 2) × 2 = 22 for the vertex, and 2 + (3 - 2)
    // × 2 = 4 for the origin.
    mesh.Scale(2, 1, {2, 3});
    EXPECT_EQ(mesh.SourceVertices[1].X, 22.0f);
    EXPECT_EQ(mesh.Bounds.Right, 22.0f);
    EXPECT_EQ(mesh.Origin.X, 4.0f);

    // Rotate measures the bounds anew, and deformed vertices take precedence in that. They have to
    // go first, or the unturned points would decide the box.
    mesh.DeformedVertices.clear();
    // A half turn about (2, 3) takes x = 22 to 2 - 20 = -18 and leaves y at 3. The angle is a
    // rounded float, hence the tolerances.
    mesh.Rotate(3.14159265358979f, {2, 3});
    EXPECT_NEAR(mesh.SourceVertices[1].X, -18.0f, 1e-4);
    EXPECT_NEAR(mesh.Outline[1].Y, 3.0f, 1e-4);
    EXPECT_NEAR(mesh.Bounds.Left, -18.0f, 1e-4) << "the bounds are taken again";
    // The rotation also computes the edge normals, which were empty before, one for each of the
    // two outline points.
    EXPECT_EQ(mesh.EdgeNormals.size(), 2u);
}

TEST(MeshRegistryTest, LiveMeshesAreListedAndUnregisteringMovesTheLastIntoTheGap) {
    TAll_Meshes registry;
    TMesh a(nullptr, nullptr);
    TMesh b(nullptr, nullptr);
    TMesh c(nullptr, nullptr);
    registry.Register(&a);
    registry.Register(&b);
    registry.Register(&c);
    // The last entry fills the gap, so c moves to index 0. Positions are not stable, and a loop
    // that unregisters meshes while counting upwards would pass one over.
    registry.Unregister(&a);
    ASSERT_EQ(registry.Count(), 2);
    EXPECT_EQ(registry.Item(0), &c);
    EXPECT_EQ(registry.Item(1), &b);
    // Unregistering a mesh that is no longer listed changes nothing.
    registry.Unregister(&a);
    EXPECT_EQ(registry.Count(), 2);
    EXPECT_EQ(registry.Item(2), nullptr);

    // The program-wide list may already hold other live meshes, so only the difference from this
    // count is compared.
    const int32_t before = AllMeshes().Count();
    {
        // The inner block ends the container's life before the last check. Its two meshes must
        // leave the list then, or the list would keep dangling pointers.
        TMultiMesh multi(nullptr, nullptr);
        multi.AddMesh();
        multi.AddMesh();
        EXPECT_EQ(AllMeshes().Count(), before + 2);
        bool found = false;
        for (int32_t i = 0; i < AllMeshes().Count(); ++i) {
            found = found || AllMeshes().Item(i) == multi.Item(1);
        }
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(AllMeshes().Count(), before);
}

// The renderer of the program on a recording device, as meshes create their buffers through it.
class MeshRegistryDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        // The device is put in place before CreateDevice, so that the call goes to the recording
        // device. A fatal failure in SetUp keeps the test body from running.
        MDX.SetDevice(std::make_unique<RecordingDevice>());
        ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
    }
    // Runs after the locals of the test body are gone, so the meshes release their buffers while
    // the device still exists.
    void TearDown() override { MDX.SetDevice(nullptr); }
};

TEST_F(MeshRegistryDeviceTest, AfterADeviceResetEveryLiveMeshHasItsBuffersAgain) {
    TMultiMesh object(nullptr, nullptr);
    // One mesh belongs to a container and the other stands alone. The program-wide release and
    // rebuild must reach both.
    TMesh& shape = *object.AddMesh();
    TMesh stars(nullptr, nullptr);
    for (TMesh* mesh : {&shape, &stars}) {
        mesh->SourceVertices = {{0, 0}, {10, 0}, {0, 10}};
        mesh->Triangles = {{0, 1, 2}};
        mesh->UpdateBounds();
        // Brings each mesh to the point where it has a vertex buffer. Without one, the null checks
        // after the release would prove nothing.
        ASSERT_TRUE(mesh->BuildCells(MeshCellSizeObject));
        mesh->UpdateBuffers(true);
        ASSERT_NE(mesh->VertexBuffer.Buffer, nullptr);
    }
    AllMeshes().ReleaseAll();
    for (TMesh* mesh : {&shape, &stars}) {
        EXPECT_EQ(mesh->VertexBuffer.Buffer, nullptr);
        EXPECT_EQ(mesh->IndexBuffer.Buffer, nullptr);
    }
    AllMeshes().RebuildAll();
    for (TMesh* mesh : {&shape, &stars}) {
        EXPECT_NE(mesh->VertexBuffer.Buffer, nullptr);
        EXPECT_NE(mesh->IndexBuffer.Buffer, nullptr);
        EXPECT_FALSE(mesh->VerticesChanged) << "filled, not only created";
        EXPECT_FALSE(mesh->TrianglesChanged);
    }
}

TEST(MeshCellTest, CellLightListsAreEqualByCountAndOrder) {
    TFragment_Of_Triangles a;
    TFragment_Of_Triangles b;
    EXPECT_TRUE(CellLightsEqual(a, b));
    // Two distinct non-null addresses serve as light pointers. The comparison looks only at the
    // pointers, so nothing may be read through them here.
    auto* one = reinterpret_cast<TLight*>(&a);
    auto* two = reinterpret_cast<TLight*>(&b);
    a.Lights = {one, two};
    a.LightCount = 2;
    b.Lights = {one, two};
    b.LightCount = 2;
    EXPECT_TRUE(CellLightsEqual(a, b));
    // The same two lights in another order count as different, so callers have to fill the lists
    // in a consistent order.
    b.Lights = {two, one};
    EXPECT_FALSE(CellLightsEqual(a, b));
    b.Lights = {one, two, one};
    EXPECT_TRUE(CellLightsEqual(a, b)) << "entries beyond the count do not count";
    b.LightCount = 3;
    EXPECT_FALSE(CellLightsEqual(a, b));
}

// A registry on a recording device whose textures get their pictures directly.
class MeshTextureTest : public MdxFixture {
protected:
    void SetUp() override {
        // The base fixture comes first, because the registry is built on its renderer.
        MdxFixture::SetUp();
        // The data root does not exist, so no picture can come from disk and the tests depend only
        // on the pixels they supply.
        Lib = std::make_unique<TTexLib>(Mdx, "/nonexistent-data-root");
        SavedLib = TexLib;
        TexLib = Lib.get();
    }
    void TearDown() override {
        // The global pointer is put back before the registry is destroyed, so it never points to a
        // dead object.
        TexLib = SavedLib;
        Lib.reset();
    }

    // Registers a name and gives it a white picture of the wanted size with one alpha value
    // throughout. The uncropped size equals the picture size, so nothing counts as cut away.
    TMyTexture& TextureOfSize(const std::string& name, int32_t width, int32_t height, uint8_t alpha = 255) {
        TMyTexture& texture = *Lib->GetItem(Lib->Register(name));
        auto picture = std::make_unique<TPicture>();
        picture->Width = width;
        picture->Height = height;
        picture->BytesPerPixel = 4;
        picture->UncroppedWidth = width;
        picture->UncroppedHeight = height;
        picture->Pixels.assign(static_cast<size_t>(width * height * 4), 255);
        // Pixels take four bytes with alpha last, so the loop touches bytes 3, 7, 11 and so on.
        for (size_t i = 3; i < picture->Pixels.size(); i += 4) {
            picture->Pixels[i] = alpha;
        }
        texture.Picture = std::move(picture);
        // Marks the picture as present, so that the one supplied here stands.
        texture.PictureLoaded = true;
        return texture;
    }

    std::unique_ptr<TTexLib> Lib;
    TTexLib* SavedLib = nullptr;
};

TEST_F(MeshTextureTest, ALayerMapsItsMastersVerticesFromTheMastersOriginWithItsOwnMapping) {
    TMyTexture& texture = TextureOfSize("Mesh\\Rock.png", 100, 50);
    TMesh master(nullptr, nullptr);
    master.Origin = {100, 100};
    master.SourceVertices = {{0, 0}, {90, 80}};
    master.DeformedVertices = {{50, 75}, {100, 100}};
    TMesh layer(nullptr, nullptr);
    // A decoy: coordinates measured from this origin would be far from the expected ones.
    layer.Origin = {-1000, -1000};
    ASSERT_TRUE(layer.SetMaster(&master));
    layer.SetTexture(&texture);
    EXPECT_EQ(layer.TextureIndex, texture.Index);
    layer.TextureScaleU = 2.0f;
    layer.TextureOffsetX = 10.0f;
    // The offset is taken off before scaling: (50 - 10) × 2 = 80 gives 0.8, whereas scaling first
    // would give 50 × 2 - 10 = 90 and 0.9.
    layer.ComputeUVs();
    ASSERT_EQ(layer.UVs.size(), 2u);
    // ((100 - 50) - 10) × 2 / 100 and (100 - 75) / 50.
    EXPECT_FLOAT_EQ(layer.UVs[0].X, 0.8f);
    EXPECT_FLOAT_EQ(layer.UVs[0].Y, 0.5f);
    EXPECT_FLOAT_EQ(layer.UVs[1].X, -0.2f);
    EXPECT_TRUE(master.UVs.empty());

    // From the source vertices the reference point is (0, 0); a turn by a half turn flips both axes.
    layer.TextureFromSource = true;
    layer.TextureOffsetX = 0.0f;
    layer.TextureScaleU = 1.0f;
    // The source vertex (90, 80) lies at (-90, -80) from the reference point. The half turn makes
    // that (90, 80), and divided by the picture's 100 × 50 it gives 0.9 and 1.6.
    layer.TextureRotation = 3.14159265358979f;
    layer.ComputeUVs();
    EXPECT_NEAR(layer.UVs[1].X, 0.9f, 1e-6);
    EXPECT_NEAR(layer.UVs[1].Y, 1.6f, 1e-6);

    // Texture space: the used area's coordinate rectangle over the picture.
    TMesh shaped(nullptr, nullptr);
    shaped.TextureShaped = true;
    shaped.SetTexture(&texture);
    // Two opposite corners and the middle of the 100 × 50 picture. The far corner must reach the
    // full frame size and the middle half of it.
    shaped.SourceVertices = {{0, 0}, {100, 50}, {50, 25}};
    shaped.ComputeUVs();
    EXPECT_TRUE(shaped.UVs.empty()) << "needs a triangle";
    shaped.Triangles = {{0, 1, 2}};
    shaped.ComputeUVs();
    ASSERT_EQ(shaped.UVs.size(), 3u);
    EXPECT_EQ(shaped.UVs[1].X, texture.Frame.Size.X);
    EXPECT_EQ(shaped.UVs[1].Y, texture.Frame.Size.Y);
    EXPECT_FLOAT_EQ(shaped.UVs[2].X, texture.Frame.Size.X * 0.5f);

    // Without a texture nothing happens.
    TMesh bare(nullptr, nullptr);
    bare.SourceVertices = {{1, 1}};
    bare.ComputeUVs();
    EXPECT_TRUE(bare.UVs.empty());
}

TEST_F(MeshTextureTest, TextureIndexesAndPathsComeFromTheRegistry) {
    TMyTexture& texture = TextureOfSize("Mesh\\Grass.png", 8, 8);
    TMesh mesh(nullptr, nullptr);
    mesh.SetTextureIndex(texture.Index);
    EXPECT_EQ(mesh.Texture, &texture);
    EXPECT_EQ(mesh.DrawTexture(), &texture);
    mesh.SetTextureIndex(-1);
    EXPECT_EQ(mesh.Texture, nullptr);
    EXPECT_EQ(mesh.TextureIndex, -1);
    EXPECT_EQ(mesh.DrawTexture(), nullptr);

    // A header path that names no file takes the registry's entry 0.
    datagen::MeshHeader header;
    // Only the path is set here, while the master index test set only the texture index. Either is
    // enough for the header to carry a texture and its mapping fields.
    header.TexturePath = "Nowhere\\Missing.png";
    datagen::TypedWriter writer;
    datagen::WriteMeshHeader(writer, header);
    TMassFileStream stream("header", writer.Take());
    ASSERT_TRUE(mesh.ReadHeader(stream));
    EXPECT_EQ(mesh.TextureIndex, 0);
    EXPECT_EQ(mesh.Texture, Lib->GetItem(0));

    // A texture section naming no file leaves the mesh without texture.
    MeshSectionList list;
    list.Texture({"Nowhere\\Missing.png"});
    TMassFileStream sectionStream = StreamOf(list);
    ASSERT_TRUE(mesh.ReadSections(sectionStream, false));
    // The mesh still had entry 0 from the header, so the section actively cleared it. The two
    // readers treat a path without a file differently.
    EXPECT_EQ(mesh.Texture, nullptr);
}

TEST_F(MeshTextureTest, TheOutlineIsTracedFromTheTexturesOpaquePixels) {
    TMyTexture& solid = TextureOfSize("Shape\\Solid.png", 40, 20);
    TMesh mesh(nullptr, nullptr);
    EXPECT_FALSE(mesh.OutlineFromTexture(128, false)) << "no texture";
    mesh.SetTexture(&solid);
    ASSERT_TRUE(mesh.OutlineFromTexture(128, false));
    // A copy, because the next trace overwrites the mesh's outline.
    const std::vector<TMyPoint> forward = mesh.SourceOutline;
    ASSERT_GE(forward.size(), 3u);
    // The flag turns the point order around completely, so the first point of one trace is the
    // last of the other.
    ASSERT_TRUE(mesh.OutlineFromTexture(128, true));
    ASSERT_EQ(mesh.SourceOutline.size(), forward.size());
    EXPECT_EQ(mesh.SourceOutline.front().X, forward.back().X);
    EXPECT_EQ(mesh.SourceOutline.back().Y, forward.front().Y);

    // Nothing opaque: the outlines are emptied.
    TMyTexture& clear = TextureOfSize("Shape\\Clear.png", 40, 20, 0);
    mesh.SetTexture(&clear);
    // Fills the outlines again first, so that a failed trace is seen to empty them and not merely
    // to add nothing.
    mesh.SetOutline(forward, static_cast<int32_t>(forward.size()));
    EXPECT_FALSE(mesh.OutlineFromTexture(128, false));
    EXPECT_TRUE(mesh.SourceOutline.empty());
    EXPECT_TRUE(mesh.Outline.empty());
    EXPECT_TRUE(mesh.OutlinePoints.empty());
}

TEST_F(MeshTextureTest, AFrameAnimationShowsItsFrameAtTheDetailOfTheMeshTexture) {
    TMyTexture& own = TextureOfSize("Mesh\\Own.png", 16, 16);
    TMyTexture& first = TextureOfSize("Anim\\First.png", 16, 16);
    TMyTexture& second = TextureOfSize("Anim\\Second.png", 16, 16);
    // Declared before the meshes that point to it, so it outlives them.
    TFrmAnim animation(nullptr);
    animation.Frames = {&first, &second};
    // The current frame differs from the first one, which separates the texture stored on the mesh
    // from the texture it draws.
    animation.CurrentTexture = &second;

    TMesh mesh(nullptr, nullptr);
    // The mesh holds a reduced detail level and not the full texture. Attaching the animation
    // swaps the picture but keeps this level, for the stored texture and for the drawn one.
    mesh.SetTexture(own.GetLOD(4));
    mesh.SetFrameAnim(&animation);
    EXPECT_EQ(mesh.Texture, first.GetLOD(4)) << "the first frame at the mesh texture's detail";
    EXPECT_EQ(mesh.DrawTexture(), second.GetLOD(4));
    // With no current frame, drawing falls back to the texture stored on the mesh.
    animation.CurrentTexture = nullptr;
    EXPECT_EQ(mesh.DrawTexture(), mesh.Texture);

    // A mesh without a texture keeps none and draws the current frame at full detail.
    TMesh bare(nullptr, nullptr);
    animation.CurrentTexture = &second;
    bare.SetFrameAnim(&animation);
    EXPECT_EQ(bare.Texture, nullptr);
    EXPECT_EQ(bare.DrawTexture(), &second);
    // Detaching leaves nothing to draw, as this mesh never had a texture of its own.
    bare.SetFrameAnim(nullptr);
    EXPECT_EQ(bare.DrawTexture(), nullptr);
}

} // namespace
} // namespace wx
