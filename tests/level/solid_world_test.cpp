// The demo's solid world as the game loads it: the object-group file of the demo data read into a level
// (five solid spline objects in texture mode, their outlines traced from the demo textures), centred on its
// own middle, its collision edges built, and the objects drawn headless through the level's main layer and
// compared with the stored picture. The drawing is skipped when no OpenGL context can be made here.

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/scenery_writer.h"
#include "datagen/typed_writer.h"
#include "level/level.h"
#include "level/multi_sel.h"
#include "media/layers.h"
#include "media/lights.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/tex_lib.h"
#include "platform/app.h"
#include "platform/gfx.h"
#include "support/demo_data.h"
#include "support/gl_frame.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"
#include "world/spline_obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

namespace fs = std::filesystem;

constexpr int32_t Width = 320;
constexpr int32_t Height = 180;
// Per channel, in 1/255: what another rasteriser's rounding may change in a correct frame.
constexpr int Tolerance = 2;
constexpr float Near = 0.01f;
// The box spans (0, 0) to (1600, 900); loaded on its own middle, nothing moves.
constexpr float CentreX = 800.0f;
constexpr float CentreY = 450.0f;

struct Expected {
    const char* Name;
    TMyRect Bounds;
    int32_t Edges;
};

// The union of the bounds of an object's meshes that hold triangles.
TMyRect ObjectBounds(const TSplineObj& object) {
    TMyRect bounds{0.0f, 0.0f, 0.0f, 0.0f};
    bool any = false;
    for (const std::unique_ptr<TMesh>& mesh : object.Meshes->Meshes) {
        if (mesh->Triangles.empty()) {
            continue;
        }
        const TMyRect rect = mesh->GetBounds();
        bounds = any ? TMyRect{std::min(bounds.Left, rect.Left), std::min(bounds.Top, rect.Top),
                               std::max(bounds.Right, rect.Right), std::max(bounds.Bottom, rect.Bottom)}
                     : rect;
        any = true;
    }
    return bounds;
}

class SolidWorldTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
        const fs::path& root = test::DemoDataRoot();
        Archives = std::make_unique<TMassFile>(root.string());
        MassFile = Archives.get();
        SavedVisible = VisibleRect;
        SavedTexLib = TexLib;
    }

    void TearDown() override {
        // The objects' meshes and the textures go before the device.
        Level.reset();
        TexLib = SavedTexLib;
        Lib.reset();
        MDX.SetDevice(nullptr);
        VisibleRect = SavedVisible;
        MassFile = nullptr;
    }

    // The texture library (the outlines are traced from its pictures) and the level with the world loaded.
    void LoadWorld() {
        Lib = std::make_unique<TTexLib>(MDX, Archives->DataRoot());
        TexLib = Lib.get();
        Level = std::make_unique<TLevel>();
        int32_t kind = 0;
        ASSERT_TRUE(Level->LoadObjectFile("Demo\\solid_world.gms", kind, CentreX, CentreY));
        EXPECT_EQ(kind, ObjectFileKindOther);
        EXPECT_EQ(Level->Selection2->Name, "Solid world");
        ASSERT_EQ(Level->SplineObjs.size(), 5u);
    }

    std::unique_ptr<TMassFile> Archives;
    App Window;
    std::unique_ptr<TTexLib> Lib;
    TTexLib* SavedTexLib = nullptr;
    std::unique_ptr<TLevel> Level;
    TMyRect SavedVisible{};
};

TEST_F(SolidWorldTest, LoadsFiveSolidObjectsWithTheirBoundsAndCollisionEdges) {
    LoadWorld();
    Level->BuildCollisionEdges();
    // Every texture is 32 pixels square and its outline is traced every 10 pixels: 12 points, 12 edges.
    const Expected expected[] = {
        {"Floor", {0.0f, 800.0f, 1600.0f, 900.0f}, 12}, {"Slope", {1100.0f, 420.0f, 1600.0f, 800.0f}, 12},
        {"Bowl", {450.0f, 640.0f, 950.0f, 860.0f}, 12}, {"Wall", {0.0f, 100.0f, 100.0f, 800.0f}, 12},
        {"Ceiling", {0.0f, 0.0f, 1600.0f, 100.0f}, 12},
    };
    int32_t total = 0;
    for (size_t i = 0; i < Level->SplineObjs.size(); ++i) {
        const TSplineObj& object = *Level->SplineObjs[i];
        const Expected& want = expected[i];
        SCOPED_TRACE(want.Name);
        const TMyRect bounds = ObjectBounds(object);
        const auto edges = static_cast<int32_t>(
            std::count_if(Level->Edges.begin(), Level->Edges.end(),
                          [&object](const TCollisionEdge& edge) { return edge.Owner == &object; }));
        total += edges;
        std::printf("%-8s bounds (%.2f, %.2f)-(%.2f, %.2f), %d edges\n", object.Name.c_str(), bounds.Left, bounds.Top,
                    bounds.Right, bounds.Bottom, edges);
        EXPECT_EQ(object.Name, want.Name);
        EXPECT_TRUE(object.Solid);
        EXPECT_TRUE(object.TextureMode);
        EXPECT_EQ(object.Layer, 0);
        EXPECT_NEAR(bounds.Left, want.Bounds.Left, Near);
        EXPECT_NEAR(bounds.Top, want.Bounds.Top, Near);
        EXPECT_NEAR(bounds.Right, want.Bounds.Right, Near);
        EXPECT_NEAR(bounds.Bottom, want.Bounds.Bottom, Near);
        EXPECT_EQ(edges, want.Edges);
    }
    std::printf("total    %d edges\n", total);
    EXPECT_EQ(total, 60);
    // Only the solid world's objects make edges, and each edge's outline is closed.
    EXPECT_EQ(static_cast<int32_t>(Level->Edges.size()), total);
    for (const TCollisionEdge& edge : Level->Edges) {
        ASSERT_NE(edge.Next, nullptr);
        EXPECT_EQ(edge.Next->Prev, &edge);
        EXPECT_EQ(edge.Next->Owner, edge.Owner);
    }
}

TEST_F(SolidWorldTest, DrawnThroughTheMainLayerMatchesTheStoredPictureWithinTwoLevelsPerChannel) {
    if (const std::string why = test::OpenGlFrame(Window, MDX, Width, Height, "solid world"); !why.empty()) {
        GTEST_SKIP() << why;
    }
    LoadWorld();
    // One main layer at depth 1; the loader has already put every object of layer 0 on it.
    datagen::TypedWriter writer;
    datagen::WriteLayerSection(writer, {0, {datagen::LayerRecord{}}});
    TMassFileStream layers("layers", writer.Take());
    ASSERT_TRUE(Level->Layers->LoadFromStream(layers));
    Level->Layers->AssignObjects();
    TLayer* main = Level->MainLayer();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->SplineObjects.size(), 5u);
    for (const auto& object : Level->SplineObjs) {
        for (const std::unique_ptr<TMesh>& mesh : object->Meshes->Meshes) {
            ASSERT_NE(mesh->Texture, nullptr) << object->Name;
            ASSERT_TRUE(mesh->Texture->Load()) << object->Name;
        }
        object->Meshes->BuildCells(false);
    }

    // The camera on the box's middle shows all of it; the frame has the box's shape (16:9).
    Level->Layers->ComputeViews({CentreX, CentreY}, 1600.0f, 900.0f, 1.0f);
    VisibleRect = main->ViewRect;
    ASSERT_TRUE(MDX.BeginScene());
    MDX.SetViewport(0, 0, Width, Height);
    MDX.BeginView(0x203040u, false);
    Level->Layers->DrawAll(true);
    ASSERT_TRUE(MDX.EndScene());

    const std::vector<uint8_t> rgba = test::ReadFrame(MDX, Width, Height);
    ASSERT_FALSE(HasFailure());
    test::ExpectFrameMatchesStored(rgba, Width, Height, "tests/level/golden/solid_world.png", Tolerance);
    // Not a blank frame: the clear colour shows inside the box and the objects cover a good area round it.
    const int32_t clearPixels = test::CountPixels(rgba, 0x203040u);
    EXPECT_GT(clearPixels, Width * Height / 3);
    EXPECT_LT(clearPixels, Width * Height - Width * Height / 5);
}

} // namespace
} // namespace wx
