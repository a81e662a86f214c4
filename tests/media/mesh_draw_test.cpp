// Mesh cells, hit tests, GPU buffers and drawing, on the recording device behind the global renderer.

#include "media/frm_anim.h"
#include "media/level_media.h"
#include "media/lights.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/tex_lib.h"
#include "platform/gfx.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wx {
namespace {

// One vertex as read back from the vertex buffer: position at byte 0, normal at 12, colour at 24
// and texture coordinates at 28, so the fields end at byte 36. A change to the buffer's layout has
// to be repeated in StoredVertex.
struct TStoredVertex {
    std::array<float, 3> Position{};
    std::array<float, 3> Normal{};
    uint32_t Colour = 0;
    std::array<float, 2> UV{};
};

TStoredVertex StoredVertex(const TMesh& mesh, size_t index) {
    TStoredVertex vertex;
    // The vertex buffer must exist and the index must be below its vertex count; neither is
    // checked here. The fields are copied with memcpy because the contents are plain bytes, not
    // objects of this type.
    const std::span<const uint8_t> bytes = mesh.VertexBuffer.Buffer->Contents();
    const uint8_t* at = bytes.data() + index * MeshVertexSize;
    std::memcpy(vertex.Position.data(), at, 12);
    std::memcpy(vertex.Normal.data(), at + 12, 12);
    std::memcpy(&vertex.Colour, at + 24, 4);
    std::memcpy(vertex.UV.data(), at + 28, 8);
    return vertex;
}

std::vector<int16_t> StoredIndexes(const TMesh& mesh) {
    const std::span<const uint8_t> bytes = mesh.IndexBuffer.Buffer->Contents();
    // Indexes are 16 bits wide, so the byte count is halved. The result has three entries per
    // triangle.
    std::vector<int16_t> indexes(bytes.size() / 2);
    std::memcpy(indexes.data(), bytes.data(), indexes.size() * 2);
    return indexes;
}

// A small triangle whose bounding box is (x, y) .. (x + size, y + size).
void AddTriangle(TMesh& mesh, float x, float y, float size) {
    // Taken before the vertices are added, so the triangle refers to the three new ones: the first
    // call on an empty mesh uses 0 to 2, the second 3 to 5. Colours and bounds are left to the
    // caller.
    const auto first = static_cast<int16_t>(mesh.SourceVertices.size());
    mesh.SourceVertices.push_back(TMyPoint{x, y});
    mesh.SourceVertices.push_back(TMyPoint{x + size, y});
    mesh.SourceVertices.push_back(TMyPoint{x, y + size});
    mesh.Triangles.push_back(TMeshTriangle{first, static_cast<int16_t>(first + 1), static_cast<int16_t>(first + 2)});
}

// A level with a material manager and a light list of its own, wired to the base class pointers,
// so that the meshes of a test can be lit without loading a level. It has to outlive the meshes
// that use it.
class TLitLevel final : public TLevelMedia {
public:
    TLitLevel() {
        // The base class only receives pointers to members of this object. They are set in the
        // constructor's body, when both members have been constructed.
        Materials = &MaterialMan;
        Lights = &LightList;
    }
    ~TLitLevel() = default;

    TMaterialMan MaterialMan;
    TLights LightList{this};
};

// Puts a recording device behind the global MDX, so tests can compare the logged device calls. The
// visible rect is a global too; it is saved and restored so that a test that narrows it doesn't
// affect the next one.
class MeshDrawTest : public testing::Test {
protected:
    void SetUp() override {
        auto device = std::make_unique<RecordingDevice>();
        // The raw pointer is taken before ownership moves to MDX on the next line; afterwards the
        // unique pointer is empty. Device stays usable only as long as MDX keeps this device.
        Device = device.get();
        MDX.SetDevice(std::move(device));
        ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
        SavedVisible = VisibleRect;
        // The view is made far larger than the meshes, so nothing is culled unless a test narrows
        // it.
        VisibleRect = TMyRect{-10000.0f, -10000.0f, 10000.0f, 10000.0f};
        // Drops the calls made while the device was set up, so that a test's log holds only what
        // the test caused.
        Device->ClearLog();
    }

    void TearDown() override {
        // The meshes go first, while the device that made their buffers is still there. After the
        // device is taken away the Device pointer must not be used.
        Meshes.clear();
        VisibleRect = SavedVisible;
        MDX.SetDevice(nullptr);
    }

    TMesh& NewMesh(TLevelMedia* level = nullptr) {
        // The meshes are held by pointer, so references returned earlier stay valid when the
        // vector grows. Tests that hold a master and a layer at once depend on this.
        Meshes.push_back(std::make_unique<TMesh>(nullptr, level));
        return *Meshes.back();
    }

    // Four small triangles, one in each 300 x 300 quadrant of a 600 x 600 mesh: four cells in the order
    // top left, top right, bottom left, bottom right.
    TMesh& QuadrantMesh(TLevelMedia* level = nullptr) {
        TMesh& mesh = NewMesh(level);
        AddTriangle(mesh, 0.0f, 0.0f, 100.0f);
        AddTriangle(mesh, 500.0f, 0.0f, 100.0f);
        AddTriangle(mesh, 0.0f, 500.0f, 100.0f);
        AddTriangle(mesh, 500.0f, 500.0f, 100.0f);
        mesh.UpdateBounds();
        // EXPECT is used because the ASSERT macros need a function that returns void. The cell
        // size of 300 divides the 600 x 600 bounds into two columns and two rows.
        EXPECT_TRUE(mesh.BuildCells(300.0f));
        // Filling the buffers here means that a draw in a test finds nothing to upload, unless the
        // test changes the mesh.
        mesh.UpdateBuffers(true);
        return mesh;
    }

    std::vector<std::string> Calls(std::string_view prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : Device->Log()) {
            // Matching is by prefix, so a call can be selected by its name alone or by its name
            // and first arguments. The lines keep the order in which the device received them.
            if (line.starts_with(prefix)) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // Not owned: MDX holds the device. A test that swaps the device has to set this pointer again.
    RecordingDevice* Device = nullptr;
    TMyRect SavedVisible{};
    std::vector<std::unique_ptr<TMesh>> Meshes;
};

// ---- Cells ----

TEST_F(MeshDrawTest, ANarrowMeshHasOneColumnAndABorderCentreGoesToTheHigherCell) {
    TMesh& mesh = NewMesh();
    // 600 x 100 at cell size 300: two columns, one row. The second triangle's box centre is x = 300.
    AddTriangle(mesh, 0.0f, 0.0f, 100.0f);
    AddTriangle(mesh, 250.0f, 0.0f, 100.0f);
    AddTriangle(mesh, 500.0f, 0.0f, 100.0f);
    mesh.UpdateBounds();
    // The box centres are at x = 50, 300 and 550. Divided by 300 they give columns 0, 1 and 1, so
    // the triangle on the border is counted once, in the right cell.
    ASSERT_TRUE(mesh.BuildCells(300.0f));
    ASSERT_EQ(mesh.Cells.size(), 2u);
    EXPECT_EQ(mesh.Cells[0].FirstTriangle, 0);
    EXPECT_EQ(mesh.Cells[0].TriangleCount, 1);
    EXPECT_EQ(mesh.Cells[1].FirstTriangle, 1);
    EXPECT_EQ(mesh.Cells[1].TriangleCount, 2);
    // A cell's rect is the union of its triangles' boxes, not its grid square.
    EXPECT_FLOAT_EQ(mesh.Cells[0].Rect.Right, 100.0f);
    // The left side is 250 although the grid square starts at 300, because the border triangle
    // reaches back over it. Culling by the grid square could hide a triangle that is partly in
    // view.
    EXPECT_FLOAT_EQ(mesh.Cells[1].Rect.Left, 250.0f);
    EXPECT_FLOAT_EQ(mesh.Cells[1].Rect.Right, 600.0f);
    EXPECT_FLOAT_EQ(mesh.CellsBounds.Left, 0.0f);
    EXPECT_FLOAT_EQ(mesh.CellsBounds.Right, 600.0f);
    EXPECT_EQ(mesh.CellTriangles,
              (std::vector<TMeshTriangle>{mesh.Triangles[0], mesh.Triangles[1], mesh.Triangles[2]}));
}

TEST_F(MeshDrawTest, CellsWithoutTrianglesAreRemovedAndTheOthersKeepTheirOrder) {
    TMesh& mesh = NewMesh();
    // 900 x 100: three columns; the middle one gets nothing. Triangles are regrouped cell after cell.
    AddTriangle(mesh, 800.0f, 0.0f, 100.0f);
    AddTriangle(mesh, 0.0f, 0.0f, 100.0f);
    AddTriangle(mesh, 850.0f, 0.0f, 50.0f);
    mesh.UpdateBounds();
    // The box centres are at 850, 50 and 875, so columns 2, 0 and 2 are used. Column 1 is dropped
    // and the last column becomes cell 1.
    ASSERT_TRUE(mesh.BuildCells(300.0f));
    ASSERT_EQ(mesh.Cells.size(), 2u);
    EXPECT_EQ(mesh.Cells[0].TriangleCount, 1);
    EXPECT_EQ(mesh.Cells[1].TriangleCount, 2);
    EXPECT_EQ(mesh.Cells[1].FirstTriangle, 1);
    // FirstTriangle counts in this regrouped list, not in Triangles. The second source triangle
    // comes first because its cell does, and the two in the right cell keep their source order.
    EXPECT_EQ(mesh.CellTriangles,
              (std::vector<TMeshTriangle>{mesh.Triangles[1], mesh.Triangles[0], mesh.Triangles[2]}));
    for (const TFragment_Of_Triangles& cell : mesh.Cells) {
        // Freshly built cells have no lights, so they count as equal to their neighbours until
        // lights are assigned, and can be drawn together.
        EXPECT_TRUE(cell.SameLights);
        EXPECT_EQ(cell.LightCount, 0);
    }
}

TEST_F(MeshDrawTest, ATriangleIsDroppedOnlyWhenAllThreeVertexAlphasAreAtMost15) {
    struct TCase {
        std::array<uint8_t, 3> Alphas;
        bool Kept;
    };
    for (const TCase& c :
         {TCase{{15, 15, 16}, true}, TCase{{15, 15, 15}, false}, TCase{{0, 0, 0}, false}, TCase{{255, 0, 0}, true}}) {
        TMesh& mesh = NewMesh();
        AddTriangle(mesh, 0.0f, 0.0f, 100.0f);
        // The second triangle is opaque in all the cases. It keeps the mesh from ending up without
        // cells and shows that only the transparent triangle is dropped.
        AddTriangle(mesh, 0.0f, 200.0f, 100.0f);
        mesh.Colours.assign(6, 0xFFFFFFFFu);
        for (size_t v = 0; v < 3; v++) {
            // Alpha is the top byte of the colour. The lower bytes stay at a visible grey, so only
            // alpha can decide the outcome.
            mesh.Colours[v] = (static_cast<uint32_t>(c.Alphas[v]) << 24) | 0x808080u;
        }
        mesh.UpdateBounds();
        ASSERT_TRUE(mesh.BuildCells(300.0f));
        EXPECT_EQ(mesh.CellTriangles.size(), c.Kept ? 2u : 1u) << int(c.Alphas[2]);
        // The hit test looks at the cell triangles, so a dropped triangle can't be hit either. The
        // point (10, 10) lies inside the first triangle, (10, 210) inside the second.
        EXPECT_EQ(mesh.HitTest(TMyPoint{10.0f, 10.0f}), c.Kept) << int(c.Alphas[2]);
        EXPECT_TRUE(mesh.HitTest(TMyPoint{10.0f, 210.0f}));
    }
}

TEST_F(MeshDrawTest, MissingVertexColoursReadAsTheMainColourWhenDropping) {
    TMesh& mesh = NewMesh();
    AddTriangle(mesh, 0.0f, 0.0f, 100.0f);
    AddTriangle(mesh, 0.0f, 200.0f, 100.0f);
    // Colours only for the first triangle; the second one's vertices take the (transparent) main colour.
    mesh.Colours.assign(3, 0xFFFFFFFFu);
    // Alpha 0 in the main colour is what vertices 3 to 5 read, so the second triangle counts as
    // transparent although it has no stored colours at all.
    mesh.MainColour = 0x00FFFFFFu;
    mesh.UpdateBounds();
    ASSERT_TRUE(mesh.BuildCells(300.0f));
    EXPECT_EQ(mesh.CellTriangles, (std::vector<TMeshTriangle>{mesh.Triangles[0]}));
}

TEST_F(MeshDrawTest, TrianglesNamingVerticesThatDoNotExistAreDropped) {
    TMesh& mesh = NewMesh();
    AddTriangle(mesh, 0.0f, 0.0f, 100.0f);
    // The mesh has vertices 0 to 2, so index 3 is just past the end and -1 is below the start. One
    // bad index is enough to drop a triangle. The reversed {2, 1, 0} is valid and stays, whatever
    // its winding.
    mesh.Triangles.push_back(TMeshTriangle{0, 1, 3});
    mesh.Triangles.push_back(TMeshTriangle{-1, 1, 2});
    mesh.Triangles.push_back(TMeshTriangle{2, 1, 0});
    mesh.UpdateBounds();
    ASSERT_TRUE(mesh.BuildCells(300.0f));
    EXPECT_EQ(mesh.CellTriangles, (std::vector<TMeshTriangle>{mesh.Triangles[0], mesh.Triangles[3]}));
    EXPECT_EQ(mesh.Cells[0].TriangleCount, 2);
}

TEST_F(MeshDrawTest, ACellSizeOfZeroOrLessMakesOneUnfilledCellOverTheBounds) {
    TMesh& mesh = NewMesh();
    AddTriangle(mesh, 0.0f, 0.0f, 100.0f);
    AddTriangle(mesh, 500.0f, 500.0f, 100.0f);
    mesh.UpdateBounds();
    // No grid can be made from such a size, so nothing is sorted: the cell counts the two source
    // triangles directly and CellTriangles stays empty. Unlike a filled cell, it also starts with
    // SameLights off.
    ASSERT_TRUE(mesh.BuildCells(-1.0f));
    ASSERT_EQ(mesh.Cells.size(), 1u);
    EXPECT_EQ(mesh.Cells[0].FirstTriangle, 0);
    EXPECT_EQ(mesh.Cells[0].TriangleCount, 2);
    EXPECT_FALSE(mesh.Cells[0].SameLights);
    EXPECT_FLOAT_EQ(mesh.Cells[0].Rect.Right, 600.0f);
    EXPECT_FLOAT_EQ(mesh.CellsBounds.Bottom, 600.0f);
    EXPECT_TRUE(mesh.CellTriangles.empty());
}

TEST_F(MeshDrawTest, NoCellsAreBuiltWithoutTrianglesOrArea) {
    TMesh& empty = NewMesh();
    // The first mesh fails for lack of triangles. The second has a triangle, but its three points
    // share Y = 0, so its bounds have no height.
    EXPECT_FALSE(empty.BuildCells(300.0f));
    TMesh& flat = NewMesh();
    flat.SourceVertices = {{0.0f, 0.0f}, {100.0f, 0.0f}, {50.0f, 0.0f}};
    flat.Triangles = {TMeshTriangle{0, 1, 2}};
    flat.UpdateBounds();
    EXPECT_FALSE(flat.BuildCells(300.0f));
    EXPECT_TRUE(flat.Cells.empty());
}

TEST_F(MeshDrawTest, ALayerTakesItsMastersVerticesAndBounds) {
    TMesh& master = NewMesh();
    AddTriangle(master, 0.0f, 0.0f, 100.0f);
    AddTriangle(master, 500.0f, 0.0f, 100.0f);
    master.UpdateBounds();
    TMesh& layer = NewMesh();
    ASSERT_TRUE(layer.SetMaster(&master));
    // The layer has no vertices or triangles of its own and its bounds were never updated. The
    // width of 600 found below can only have come from the master.
    ASSERT_TRUE(layer.BuildCells(300.0f));
    EXPECT_EQ(layer.Cells.size(), 2u);
    EXPECT_FLOAT_EQ(layer.Bounds.Right, 600.0f);
    EXPECT_TRUE(layer.HitTest(TMyPoint{510.0f, 10.0f}));
}

// ---- Hit test ----

TEST_F(MeshDrawTest, TheHitTestIsStrict) {
    TMesh& mesh = NewMesh();
    // A square split along its diagonal from (10, 0) to (0, 10).
    mesh.SourceVertices = {{0.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, 10.0f}, {10.0f, 10.0f}};
    mesh.Triangles = {TMeshTriangle{0, 1, 2}, TMeshTriangle{1, 3, 2}};
    mesh.UpdateBounds();
    ASSERT_TRUE(mesh.BuildCells(300.0f));
    struct TCase {
        TMyPoint Point;
        bool Hit;
    };
    // The two triangles meet on the line x + y = 10, so (5, 5) is strictly inside neither and
    // misses. Points on outer edges and corners miss for the same reason.
    const std::array cases{
        TCase{{1.0f, 1.0f}, true},    TCase{{9.0f, 9.0f}, true},    TCase{{5.0f, 5.0f}, false},
        TCase{{0.0f, 5.0f}, false},   TCase{{10.0f, 10.0f}, false}, TCase{{-1.0f, 5.0f}, false},
        TCase{{20.0f, 20.0f}, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(mesh.HitTest(c.Point), c.Hit) << c.Point.X << ", " << c.Point.Y;
    }
    // The same edge point is hit when another triangle holds it strictly.
    mesh.SourceVertices.insert(mesh.SourceVertices.end(), {{2.0f, 8.0f}, {8.0f, 8.0f}, {5.0f, 2.0f}});
    // At Y = 5 this triangle reaches from x = 3.5 to 6.5, so it holds (5, 5) well inside. The
    // cells have to be rebuilt before the hit test can see it.
    mesh.Triangles.push_back(TMeshTriangle{4, 5, 6});
    mesh.UpdateBounds();
    ASSERT_TRUE(mesh.BuildCells(300.0f));
    EXPECT_TRUE(mesh.HitTest(TMyPoint{5.0f, 5.0f}));
    // Without cells the cell triangles are tested all the same.
    mesh.ClearCells();
    EXPECT_TRUE(mesh.HitTest(TMyPoint{5.0f, 5.0f}));
    EXPECT_FALSE(mesh.HitTest(TMyPoint{0.0f, 5.0f}));
}

// ---- Drawing ----

TEST_F(MeshDrawTest, VisibleNeighbourCellsWithEqualLightsGoInOneDrawCall) {
    TMesh& mesh = QuadrantMesh();
    ASSERT_EQ(mesh.Cells.size(), 4u);
    Device->ClearLog();
    int32_t triangles = 0;
    EXPECT_TRUE(mesh.DrawCulled(triangles));
    EXPECT_EQ(triangles, 4);
    // The last three numbers are the vertex count, the first index and the triangle count: 12
    // vertices, from index 0, four triangles. The cells lie one after another in the index buffer,
    // so a single call can cover them.
    EXPECT_EQ(Calls("DrawIndexedPrimitive"), (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 12 0 4"}));
}

TEST_F(MeshDrawTest, ACulledCellBetweenTwoEqualCellsSplitsTheBatch) {
    TMesh& mesh = QuadrantMesh();
    // The left column only: the top-right cell, between the two left cells in cell order, is culled.
    VisibleRect = TMyRect{0.0f, 0.0f, 200.0f, 600.0f};
    Device->ClearLog();
    int32_t triangles = 0;
    EXPECT_TRUE(mesh.DrawCulled(triangles));
    EXPECT_EQ(triangles, 2);
    // The second batch starts at index 6, because the bottom left cell begins with triangle 2 and
    // each triangle has three indexes. Joining the two visible cells would draw the culled one
    // between them as well.
    EXPECT_EQ(Calls("DrawIndexedPrimitive"),
              (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 12 0 1", "DrawIndexedPrimitive 4 0 0 12 6 1"}));
    // Without culling every cell is drawn, in one batch.
    Device->ClearLog();
    EXPECT_TRUE(mesh.Draw(triangles, false));
    EXPECT_EQ(Calls("DrawIndexedPrimitive"), (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 12 0 4"}));
}

TEST_F(MeshDrawTest, ACellWithOtherLightsStartsANewBatch) {
    TMesh& mesh = QuadrantMesh();
    // The flag compares a cell with the one before it, so clearing it on cell 2 cuts the run
    // there: cells 0 and 1 go in one call, cells 2 and 3 in the next.
    mesh.Cells[2].SameLights = false;
    Device->ClearLog();
    int32_t triangles = 0;
    EXPECT_TRUE(mesh.DrawCulled(triangles));
    EXPECT_EQ(Calls("DrawIndexedPrimitive"),
              (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 12 0 2", "DrawIndexedPrimitive 4 0 0 12 6 2"}));
}

TEST_F(MeshDrawTest, EachBatchPutsTheLightsOfItsFirstCellOnTheDeviceWhenLit) {
    TLitLevel level;
    // One light over the top-left cell, one over the bottom-right one; the two cells between have none.
    for (const TMyPoint centre : {TMyPoint{50.0f, 50.0f}, TMyPoint{550.0f, 550.0f}}) {
        TLight* light = level.LightList.AddLight(nullptr);
        light->Position[0] = centre.X;
        light->Position[1] = centre.Y;
        // With a radius of 100 the light reaches the triangle in its own corner but not those 500
        // units away.
        light->SetRadius(100.0f);
    }
    TMesh& mesh = QuadrantMesh(&level);
    level.LightList.AssignToMesh(mesh, 0);
    ASSERT_EQ(mesh.Cells[0].LightCount, 1);
    ASSERT_EQ(mesh.Cells[3].LightCount, 1);
    ASSERT_TRUE(mesh.Cells[2].SameLights);
    // Keeps only the draws and the switching of light slot 2, which is where a cell's single light
    // appears in the expected log. Their order in the log is the point of the test.
    const auto lightsAndDraws = [this] {
        std::vector<std::string> lines;
        for (const std::string& line : Device->Log()) {
            if (line.starts_with("LightEnable 2") || line.starts_with("DrawIndexedPrimitive")) {
                lines.push_back(line);
            }
        }
        return lines;
    };
    int32_t triangles = 0;

    Device->ClearLog();
    EXPECT_TRUE(mesh.DrawCulled(triangles));
    // Cells 1 and 2 both have no lights and share a batch of two triangles from index 3. Slot 2
    // has to be switched off before it, or the light of the first cell would shine on them too.
    EXPECT_EQ(lightsAndDraws(), (std::vector<std::string>{"LightEnable 2 1", "DrawIndexedPrimitive 4 0 0 12 0 1",
                                                          "LightEnable 2 0", "DrawIndexedPrimitive 4 0 0 12 3 2",
                                                          "LightEnable 2 1", "DrawIndexedPrimitive 4 0 0 12 9 1"}));

    // Lighting switched off, or an unlit material: no lights are touched, the batches stay.
    struct TCase {
        const char* Name;
        bool Enabled;
        int32_t Lighting;
    };
    for (const TCase& c : {TCase{"lighting off", false, 1}, TCase{"unlit material", true, 0}}) {
        level.LightList.Enabled = c.Enabled;
        // The material is dereferenced on the next line, so a mesh without one has to stop the
        // test here.
        ASSERT_NE(mesh.Material, nullptr);
        mesh.Material->Lighting = c.Lighting;
        Device->ClearLog();
        EXPECT_TRUE(mesh.DrawCulled(triangles)) << c.Name;
        // The batches come from the flags in the cells, which were set when the lights were
        // assigned. Turning lighting off changes neither the flags nor the cuts, only the calls
        // that switch lights.
        EXPECT_EQ(lightsAndDraws(),
                  (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 12 0 1", "DrawIndexedPrimitive 4 0 0 12 3 2",
                                            "DrawIndexedPrimitive 4 0 0 12 9 1"}))
            << c.Name;
    }
    // The level is local to this test and is destroyed before TearDown runs. The meshes use its
    // material and lights, so they have to go while it still exists.
    Meshes.clear();
}

TEST_F(MeshDrawTest, AMeshOutsideTheViewDrawsNothing) {
    TMesh& mesh = QuadrantMesh();
    VisibleRect = TMyRect{1000.0f, 1000.0f, 2000.0f, 2000.0f};
    Device->ClearLog();
    int32_t triangles = 0;
    // False tells the caller that nothing was drawn, and the triangle counter is left at 0.
    EXPECT_FALSE(mesh.DrawCulled(triangles));
    EXPECT_EQ(triangles, 0);
    EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
    EXPECT_FALSE(mesh.IsVisible());
}

TEST_F(MeshDrawTest, AnAlphaReferenceIsSetForTheMeshAndResetAfterwards) {
    TMesh& mesh = QuadrantMesh();
    mesh.AlphaRef = 0.5f;
    Device->ClearLog();
    int32_t triangles = 0;
    mesh.DrawCulled(triangles);
    const std::vector<std::string> references = Calls("SetAlphaRef");
    ASSERT_EQ(references.size(), 2u);
    // The reference is a fraction scaled to a byte: 0.5 * 255 = 127.5, cut down to 127.
    EXPECT_EQ(references[0], "SetAlphaRef 127");
    // The reference is device state, so leaving it set would make the next mesh drawn lose its
    // more transparent pixels.
    EXPECT_EQ(references[1], "SetAlphaRef 0");
    std::vector<std::string> order;
    for (const std::string& line : Device->Log()) {
        if (line.starts_with("SetAlphaRef") || line.starts_with("DrawIndexedPrimitive")) {
            // Both call names are reduced to their first 11 characters, which is the whole of
            // SetAlphaRef, so the comparison is about order and not arguments.
            order.push_back(line.substr(0, 11));
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"SetAlphaRef", "DrawIndexed", "SetAlphaRef"}));
}

TEST_F(MeshDrawTest, EveryBatchBindsTheFrameAnimationsCurrentTextureOverTheMeshTexture) {
    // Textures with a device texture of their own, so that the log names what is bound.
    const auto deviceTexture = [this](const char* name) {
        auto texture = std::make_unique<TMyTexture>(name, nullptr, 0);
        // The device texture is made on the recording device, so its name can be looked for in the
        // log of the draw.
        texture->D3DTexture = Device->CreateTexture(4, 4);
        return texture;
    };
    const std::unique_ptr<TMyTexture> own = deviceTexture("own");
    const std::unique_ptr<TMyTexture> frame = deviceTexture("frame");
    TFrmAnim animation(nullptr);
    animation.CurrentTexture = frame.get();

    struct TCase {
        const char* Name;
        TMyTexture* Texture;
        TFrmAnim* Animation;
        const GfxTexture* Bound;
    };
    const std::array cases{
        TCase{"mesh texture", own.get(), nullptr, own->DeviceTexture()},
        TCase{"frame at the mesh texture's full detail", own.get(), &animation, frame->DeviceTexture()},
        // Without a texture of its own the mesh has no detail to follow and shows the frame itself.
        TCase{"frame without a mesh texture", nullptr, &animation, frame->DeviceTexture()},
        TCase{"nothing", nullptr, nullptr, nullptr},
    };
    for (const TCase& c : cases) {
        TMesh& mesh = QuadrantMesh();
        mesh.Texture = c.Texture;
        mesh.FrameAnim = c.Animation;
        // Splits the four cells into two batches, so the log has to show the binding twice.
        mesh.Cells[1].SameLights = false;
        Device->ClearLog();
        int32_t triangles = 0;
        EXPECT_TRUE(mesh.DrawCulled(triangles)) << c.Name;
        // The log writes a dash for no texture. Even without a texture, a batch has to bind
        // nothing explicitly, or it would show whatever was bound before.
        const std::string bound = "SetTexture 0 " + (c.Bound != nullptr ? c.Bound->Name() : std::string("-"));
        EXPECT_EQ(Calls("SetTexture"), (std::vector<std::string>{bound, bound})) << c.Name;
    }
}

TEST_F(MeshDrawTest, ABatchNeverDrawsWithTheTextureBoundBeforeItWhenItsOwnIsRefusedOrCutOff) {
    const std::unique_ptr<GfxTexture> boundBefore = Device->CreateTexture(4, 4);
    // A texture of another device, which this one refuses, and one whose device has gone since it loaded.
    RecordingDevice otherDevice;
    // The devices are declared before the textures that use them, so they are destroyed after
    // them.
    RecordingDevice goneDevice;
    ASSERT_TRUE(otherDevice.Create(nullptr, GfxDeviceParams{64, 64, false, 0}));
    ASSERT_TRUE(goneDevice.Create(nullptr, GfxDeviceParams{64, 64, false, 0}));
    TMyTexture foreign("foreign", nullptr, 0);
    foreign.D3DTexture = otherDevice.CreateTexture(4, 4);
    TMyTexture cutOff("cut off", nullptr, 0);
    cutOff.D3DTexture = goneDevice.CreateTexture(4, 4);
    // Releasing the device after its texture was made leaves the texture object in place but cut
    // off from its device.
    goneDevice.Release();

    struct TCase {
        const char* Name;
        TMyTexture* Texture;
        // A texture that is not loaded draws the vertex colours; one the device refuses draws nothing.
        size_t Draws;
    };
    const std::array cases{TCase{"refused by the device", &foreign, 0}, TCase{"cut off by its device", &cutOff, 1}};
    for (const TCase& c : cases) {
        TMesh& mesh = QuadrantMesh();
        mesh.Texture = c.Texture;
        // Bound again for each case, because the draw in the case before has unbound it. Without
        // this the check for an empty texture slot would prove nothing the second time.
        ASSERT_TRUE(MDX.SetTextureInterface(boundBefore.get()));
        Device->ClearLog();
        int32_t triangles = 0;
        mesh.DrawCulled(triangles);
        EXPECT_EQ(Device->State().Texture, nullptr) << c.Name;
        EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), c.Draws) << c.Name;
        EXPECT_EQ(Device->State().Stage0.ColorOp, GfxTextureOp::Disable) << c.Name;
    }
}

// ---- Buffers ----

TEST_F(MeshDrawTest, TheVertexBufferHoldsPositionNormalColourAndCoordinates) {
    TMesh& mesh = NewMesh();
    AddTriangle(mesh, 10.0f, 20.0f, 100.0f);
    mesh.Colours = {0xFF102030u, 0x80405060u, 0x00708090u};
    mesh.UVs = {{0.25f, 0.5f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    mesh.UpdateBounds();
    ASSERT_TRUE(mesh.BuildCells(300.0f));
    // The third vertex has alpha 0, but the triangle stays because the other two are above the
    // limit. The true argument fills the buffers whether or not the mesh is marked as changed.
    mesh.UpdateBuffers(true);
    ASSERT_NE(mesh.VertexBuffer.Buffer, nullptr);
    EXPECT_EQ(mesh.VertexBuffer.Buffer->Format(), MeshVertexFormat);
    EXPECT_EQ(mesh.VertexBuffer.Buffer->VertexCount(), 3u);
    const TStoredVertex second = StoredVertex(mesh, 1);
    // The flat point (110, 20) is stored with z = 0. The colour below matches the source exactly,
    // so the tint a new mesh starts with changes nothing.
    EXPECT_EQ(second.Position, (std::array<float, 3>{110.0f, 20.0f, 0.0f}));
    EXPECT_EQ(second.Normal, (std::array<float, 3>{0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(second.Colour, 0x80405060u);
    EXPECT_EQ(second.UV, (std::array<float, 2>{1.0f, 0.0f}));
    EXPECT_EQ(StoredIndexes(mesh), (std::vector<int16_t>{0, 1, 2}));
}

TEST_F(MeshDrawTest, TheTintScalesChannelsByPercent) {
    struct TCase {
        uint32_t Tint;
        uint32_t Expected;
    };
    // The channels are alpha 128, red 200, green 100 and blue 50. A tint byte of 0x64 is 100
    // percent and leaves its channel as it is; 0x32 is 50 percent and turns alpha 128 into 64, or
    // 0x40.
    const uint32_t colour = 0x80C86432u;
    const std::array cases{
        TCase{0x64646464u, colour},
        // Red 50 %: 0xC8 = 200 becomes 100.
        TCase{0x64326464u, 0x80646432u},
        // 200 % clamps at 255; alpha alone changes only alpha.
        TCase{0x64C86464u, 0x80FF6432u},
        TCase{0x32646464u, 0x40C86432u},
    };
    for (const TCase& c : cases) {
        TMesh& mesh = NewMesh();
        AddTriangle(mesh, 0.0f, 0.0f, 10.0f);
        mesh.Colours.assign(3, colour);
        mesh.Tint = c.Tint;
        mesh.UpdateBounds();
        mesh.UpdateBuffers(true);
        for (size_t v = 0; v < 3; v++) {
            EXPECT_EQ(StoredVertex(mesh, v).Colour, c.Expected) << std::hex << c.Tint;
        }
    }
}

TEST_F(MeshDrawTest, ShortColourAndCoordinateArraysReadAsTheMainColourAndZero) {
    TMesh& mesh = NewMesh();
    AddTriangle(mesh, 0.0f, 0.0f, 10.0f);
    // The arrays are shorter than the three vertices by design: one colour, two coordinates and
    // one second coordinate.
    mesh.Colours = {0xFF000001u};
    mesh.MainColour = 0xFF00FF00u;
    mesh.UVs = {{0.5f, 0.5f}, {0.75f, 0.75f}};
    mesh.SecondUVs = {{0.125f, 0.0f}};
    mesh.SecondUVOffset = TMyPoint{0.0f, 0.25f};
    mesh.UpdateBounds();
    mesh.UpdateBuffers(true);
    EXPECT_EQ(StoredVertex(mesh, 0).Colour, 0xFF000001u);
    // The second coordinate and the offset are added to the first: 0.5 + 0.125 + 0 = 0.625 and 0.5
    // + 0 + 0.25 = 0.75.
    EXPECT_EQ(StoredVertex(mesh, 0).UV, (std::array<float, 2>{0.625f, 0.75f}));
    EXPECT_EQ(StoredVertex(mesh, 1).Colour, 0xFF00FF00u);
    EXPECT_EQ(StoredVertex(mesh, 1).UV, (std::array<float, 2>{0.75f, 1.0f}));
    EXPECT_EQ(StoredVertex(mesh, 2).Colour, 0xFF00FF00u);
    // Vertex 2 has neither coordinate and both read as zero, but the offset still applies, so V is
    // 0.25.
    EXPECT_EQ(StoredVertex(mesh, 2).UV, (std::array<float, 2>{0.0f, 0.25f}));
}

TEST_F(MeshDrawTest, BuffersAreRemadeOnlyForANewSizeAndRefilledOnlyWhenMarked) {
    TMesh& mesh = QuadrantMesh();
    const GfxVertexBuffer* vertexBuffer = mesh.VertexBuffer.Buffer.get();
    const GfxIndexBuffer* indexBuffer = mesh.IndexBuffer.Buffer.get();
    Device->ClearLog();
    int32_t triangles = 0;
    mesh.DrawCulled(triangles);
    // The fixture has already filled both buffers and the mesh isn't marked, so the draw must not
    // lock either of them.
    EXPECT_TRUE(Calls("Lock").empty());
    EXPECT_EQ(mesh.VertexBuffer.Buffer.get(), vertexBuffer);
    EXPECT_EQ(mesh.IndexBuffer.Buffer.get(), indexBuffer);

    // A moved vertex is sent on the next draw once the mesh is marked.
    mesh.SourceVertices[0] = TMyPoint{1.0f, 2.0f};
    mesh.VerticesChanged = true;
    mesh.DrawCulled(triangles);
    // One lock means only the vertex buffer was refilled; the triangles weren't marked, so the
    // index buffer was left alone. The mark is cleared afterwards, so that the next draw uploads
    // nothing.
    EXPECT_EQ(Calls("Lock").size(), 1u);
    EXPECT_EQ(StoredVertex(mesh, 0).Position[1], 2.0f);
    EXPECT_FALSE(mesh.VerticesChanged);

    // One vertex more: a new vertex buffer.
    AddTriangle(mesh, 200.0f, 200.0f, 10.0f);
    // No mark is set after the triangle is added. The changed vertex count alone, 12 + 3 = 15, has
    // to lead to a new buffer.
    mesh.UpdateBuffers(false);
    ASSERT_NE(mesh.VertexBuffer.Buffer, nullptr);
    EXPECT_EQ(mesh.VertexBuffer.Buffer->VertexCount(), 15u);
    EXPECT_EQ(mesh.VertexBufferSize, 15);
}

TEST_F(MeshDrawTest, AMeshFilledBeforeTheDeviceExistsIsFilledOnceItsBuffersCanBeMade) {
    MDX.SetDevice(nullptr);
    TMesh& mesh = NewMesh();
    AddTriangle(mesh, 0.0f, 0.0f, 10.0f);
    mesh.UpdateBounds();
    ASSERT_TRUE(mesh.BuildCells(300.0f));
    mesh.VerticesChanged = true;
    mesh.TrianglesChanged = true;
    mesh.UpdateBuffers(false);
    EXPECT_EQ(mesh.VertexBuffer.Buffer, nullptr);
    // The marks must survive the failed attempt. If they were cleared here, the mesh would not
    // know later that its data was never uploaded.
    EXPECT_TRUE(mesh.VerticesChanged);
    EXPECT_TRUE(mesh.TrianglesChanged);

    auto device = std::make_unique<RecordingDevice>();
    // The old device went with the SetDevice call above, so this pointer has to be replaced before
    // anything uses it again.
    Device = device.get();
    MDX.SetDevice(std::move(device));
    ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
    // No refill is forced; the marks kept from the first attempt are enough to get the new buffers
    // filled.
    mesh.UpdateBuffers(false);
    ASSERT_NE(mesh.VertexBuffer.Buffer, nullptr);
    EXPECT_FALSE(mesh.VerticesChanged);
    EXPECT_FALSE(mesh.TrianglesChanged);
    EXPECT_EQ(StoredVertex(mesh, 1).Position[0], 10.0f);
}

TEST_F(MeshDrawTest, ARangeUpdateRewritesOnlyItsVerticesWithoutTint) {
    TMesh& mesh = NewMesh();
    AddTriangle(mesh, 0.0f, 0.0f, 10.0f);
    AddTriangle(mesh, 20.0f, 0.0f, 10.0f);
    mesh.Colours.assign(6, 0xFFC8C8C8u);
    mesh.Tint = 0x64326464u;
    mesh.UpdateBounds();
    mesh.UpdateBuffers(true);
    for (TMyPoint& point : mesh.SourceVertices) {
        // All six vertices move, but only those in the updated range may show it in the buffer.
        // The others reveal whether too much was rewritten.
        point.Y += 5.0f;
    }
    // The count of 100 runs past the end and is cut to the three vertices left from 3 on. The
    // range is written with the plain colours, so red is 0xC8 there but stays at the tinted 0x64
    // for vertex 2.
    mesh.UpdateVertexRange(3, 100);
    EXPECT_EQ(StoredVertex(mesh, 2).Position[1], 10.0f);
    EXPECT_EQ(StoredVertex(mesh, 2).Colour, 0xFF64C8C8u);
    EXPECT_EQ(StoredVertex(mesh, 3).Position[1], 5.0f);
    EXPECT_EQ(StoredVertex(mesh, 3).Colour, 0xFFC8C8C8u);
    EXPECT_EQ(StoredVertex(mesh, 5).Position[1], 15.0f);
    // Out of range: nothing.
    mesh.UpdateVertexRange(6, 1);
    // A range from -1 of length 2 would take in vertex 0. It is rejected as a whole, not trimmed,
    // so the vertex keeps its old Y of 0 in the buffer.
    mesh.UpdateVertexRange(-1, 2);
    EXPECT_EQ(StoredVertex(mesh, 0).Position[1], 0.0f);
}

TEST_F(MeshDrawTest, ReleasedBuffersAreMadeAndFilledAgainByTheNextDraw) {
    TMesh& mesh = QuadrantMesh();
    mesh.ReleaseBuffers();
    EXPECT_EQ(mesh.VertexBuffer.Buffer, nullptr);
    EXPECT_EQ(mesh.IndexBuffer.Buffer, nullptr);
    Device->ClearLog();
    int32_t triangles = 0;
    // Nothing was marked as changed, so the draw has to notice by itself that the buffers are
    // missing and fill them with all 12 vertices and indexes.
    EXPECT_TRUE(mesh.DrawCulled(triangles));
    ASSERT_NE(mesh.VertexBuffer.Buffer, nullptr);
    EXPECT_EQ(StoredVertex(mesh, 3).Position[0], 500.0f);
    EXPECT_EQ(StoredIndexes(mesh).size(), 12u);
    EXPECT_EQ(StoredIndexes(mesh)[11], 11);
}

TEST_F(MeshDrawTest, AfterADeviceResetTheRegistryMakesEveryMeshDrawableAgain) {
    TMesh& mesh = QuadrantMesh();
    MDX.ResetDevice(64, 64, nullptr);
    // The reset itself has released the buffers; the test never does so. Device buffers can't be
    // counted on after a reset, so they are made again from the vertex and triangle arrays that
    // the mesh keeps.
    EXPECT_EQ(mesh.VertexBuffer.Buffer, nullptr);
    EXPECT_EQ(mesh.IndexBuffer.Buffer, nullptr);
    // The mesh was never registered by the test, yet the registry reaches it. RebuildAll also
    // fills the new buffers, which is checked before any draw takes place.
    AllMeshes().RebuildAll();
    ASSERT_NE(mesh.VertexBuffer.Buffer, nullptr);
    EXPECT_EQ(StoredVertex(mesh, 3).Position[0], 500.0f);
    EXPECT_EQ(StoredIndexes(mesh)[11], 11);
    Device->ClearLog();
    int32_t triangles = 0;
    EXPECT_TRUE(mesh.DrawCulled(triangles));
    EXPECT_EQ(Calls("DrawIndexedPrimitive"), (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 12 0 4"}));
}

TEST_F(MeshDrawTest, AMultiMeshDrawsItsVisibleMeshesAndBuildsMissingCells) {
    TMultiMesh multi(nullptr, nullptr);
    TMesh* first = multi.AddMesh();
    AddTriangle(*first, 0.0f, 0.0f, 100.0f);
    first->UpdateBounds();
    TMesh* second = multi.AddMesh();
    // The second mesh is a layer without geometry of its own, so its cell and its triangle come
    // from the first one.
    ASSERT_TRUE(second->SetMaster(first));
    multi.UpdateBounds();
    multi.BuildCells(true);
    EXPECT_EQ(first->Cells.size(), 1u);
    EXPECT_EQ(second->Cells.size(), 1u);
    first->UpdateBuffers(true);
    second->UpdateBuffers(true);
    Device->ClearLog();
    int32_t triangles = 0;
    EXPECT_TRUE(multi.Draw(triangles));
    // The counter adds up over the meshes: one triangle from the master and one from its layer, in
    // a draw call each.
    EXPECT_EQ(triangles, 2);
    EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 2u);
    // The view now lies beyond the meshes' bounds of 0..100, so the whole object is skipped.
    VisibleRect = TMyRect{500.0f, 500.0f, 600.0f, 600.0f};
    EXPECT_FALSE(multi.IsVisible());
    EXPECT_FALSE(multi.Draw(triangles));
}

TEST_F(MeshDrawTest, AMultiMeshGivesEveryMeshTheLightsOfTheLevelThatReachItsCells) {
    TLitLevel level;
    TLight& light = *level.LightList.AddLight(nullptr);
    light.Position[0] = 50.0f;
    light.Position[1] = 50.0f;
    light.SetRadius(100.0f);

    // Declared after the level, so it is destroyed first and its meshes never outlive the lights
    // they refer to.
    TMultiMesh multi(nullptr, &level);
    for (int32_t i = 0; i < 2; ++i) {
        TMesh& mesh = *multi.AddMesh();
        AddTriangle(mesh, 0.0f, 0.0f, 100.0f);
        // This triangle starts 450 units from the light on both axes, far beyond its radius of
        // 100, so its cell must stay unlit while the first one is lit.
        AddTriangle(mesh, 500.0f, 500.0f, 100.0f);
        mesh.UpdateBounds();
        ASSERT_TRUE(mesh.BuildCells(300.0f));
        ASSERT_EQ(mesh.Cells.size(), 2u);
    }
    multi.AssignLights(0);
    for (const std::unique_ptr<TMesh>& mesh : multi.Meshes) {
        ASSERT_EQ(mesh->Cells[0].LightCount, 1);
        // The cell stores a pointer to the light in the level's list, not a copy, so the light has
        // to stay alive as long as the cell names it.
        EXPECT_EQ(mesh->Cells[0].Lights[0], &light);
        EXPECT_EQ(mesh->Cells[1].LightCount, 0);
    }

    // Without a light list nothing changes.
    TMultiMesh unlit(nullptr, nullptr);
    TMesh& mesh = *unlit.AddMesh();
    AddTriangle(mesh, 0.0f, 0.0f, 100.0f);
    mesh.UpdateBounds();
    ASSERT_TRUE(mesh.BuildCells(300.0f));
    TLevelMedia* saved = CurrentLevelMedia;
    // The global level is cleared for the call, so neither the object nor the global offers a
    // light list. It is put back right after, before the check, so that a failure can't leave it
    // cleared for other tests.
    CurrentLevelMedia = nullptr;
    unlit.AssignLights(0);
    CurrentLevelMedia = saved;
    EXPECT_EQ(mesh.Cells[0].LightCount, 0);
}

} // namespace
} // namespace wx
