// An object of the demo data drawn headless the way a level object is: its mesh loaded from the archive
// (triangulated and refined as it loads), a layer over the same vertices showing a frame animation of the
// level's animation library (read from its object-group file), both bent
// into a curved ring of splines, cut into cells, lit by a spot light of the level's light list and drawn
// through their own GPU buffers, compared with the stored picture. Skipped when no OpenGL context can be
// made here.

#include "core/mass_file.h"
#include "level/level.h"
#include "media/frm_anim.h"
#include "media/level_media.h"
#include "media/lights.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/spline.h"
#include "media/tex_lib.h"
#include "platform/app.h"
#include "platform/gfx.h"
#include "support/demo_data.h"
#include "support/gl_frame.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

namespace fs = std::filesystem;

constexpr int32_t Width = 160;
constexpr int32_t Height = 120;
// Per channel, in 1/255: what another rasteriser's rounding may change in a correct frame.
constexpr int Tolerance = 2;

class MeshFrameTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
        const fs::path& root = test::DemoDataRoot();
        Archives = std::make_unique<TMassFile>(root.string());
        MassFile = Archives.get();
        SavedVisible = VisibleRect;

        if (const std::string why = test::OpenGlFrame(Window, MDX, Width, Height, "mesh frame"); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }

    void TearDown() override {
        // Meshes, animations and textures go before the device, the device while its window still exists.
        Object.reset();
        Level.reset();
        TexLib = nullptr;
        Lib.reset();
        MDX.SetDevice(nullptr);
        VisibleRect = SavedVisible;
        MassFile = nullptr;
    }

    std::unique_ptr<TMassFile> Archives;
    App Window;
    std::unique_ptr<TTexLib> Lib;
    std::unique_ptr<TLevel> Level;
    TLights LevelLights{nullptr};
    std::unique_ptr<TMultiMesh> Object;
    TMyRect SavedVisible{};
};

TEST_F(MeshFrameTest, ADemoObjectBentIntoACurvedRingAndLitMatchesTheStoredPictureWithinTwoLevelsPerChannel) {
    Lib = std::make_unique<TTexLib>(MDX, Archives->DataRoot());
    TexLib = Lib.get();
    Level = std::make_unique<TLevel>();
    LevelLights.Level = Level.get();
    Level->Lights = &LevelLights;

    // The blob of the demo objects has no cache: its outline is triangulated and refined as it loads.
    Object = std::make_unique<TMultiMesh>(nullptr, Level.get());
    TMesh& shape = *Object->AddMesh();
    ASSERT_TRUE(shape.LoadGMS("Demo\\blob.gms"));
    ASSERT_GT(shape.SourceVertices.size(), shape.Outline.size());
    ASSERT_NE(shape.Texture, nullptr);
    ASSERT_TRUE(shape.Texture->Load());
    shape.UpdateSourceBounds();
    // Darker towards the bottom, so that the colours are seen to follow the vertices.
    shape.VerticalGradient(0xFFFFFFFFu, 0xFF6080FFu);

    // A layer over the same vertices that shows the third frame of the demo's quest-arrow animation
    // (Objects\Animations\0060: five frames at 8 per second) through half-transparent white. It has no texture
    // of its own, so it shows the frame at full detail; its coordinates stretch the frame over the shape.
    TFrmAnim* arrow = Level->FrameAnims->GetAnim("Animations\\0060.gms", Level->FrameAnims->NewKey());
    ASSERT_NE(arrow, nullptr);
    ASSERT_EQ(arrow->Frames.size(), 5u);
    for (TMyTexture* frame : arrow->Frames) {
        ASSERT_TRUE(frame->Load()) << frame->Name;
    }
    arrow->Play(0, 0, nullptr);
    arrow->Advance(260);
    ASSERT_EQ(arrow->CurrentTexture, arrow->Frames[2]);
    TMesh& layer = *Object->AddMesh();
    ASSERT_TRUE(layer.SetMaster(&shape));
    layer.FrameAnim = arrow;
    const TMyRect source = shape.SourceBounds;
    const TMyPoint extent = arrow->CurrentTexture->Frame.Extent;
    for (const TMyPoint& point : shape.SourceVertices) {
        layer.UVs.push_back(TMyPoint{(point.X - source.Left) / (source.Right - source.Left) * extent.X,
                                     (point.Y - source.Top) / (source.Bottom - source.Top) * extent.Y});
    }
    layer.MainColour = 0x90FFFFFFu;

    // The ring: the top bows upwards, the bottom downwards, the sides lean to the right.
    std::array<TSpline, 4> splines;
    InitSplineRecord(splines[0], 20.0f, 30.0f, 30.0f, -25.0f, 120.0f, 20.0f, -30.0f, -25.0f);
    InitSplineRecord(splines[1], 120.0f, 20.0f, 10.0f, 25.0f, 140.0f, 100.0f, -5.0f, -25.0f);
    InitSplineRecord(splines[2], 140.0f, 100.0f, -30.0f, 15.0f, 35.0f, 105.0f, 30.0f, 15.0f);
    InitSplineRecord(splines[3], 35.0f, 105.0f, -10.0f, -25.0f, 20.0f, 30.0f, 5.0f, 25.0f);
    const std::array<TSpline*, 4> ring{&splines[0], &splines[1], &splines[2], &splines[3]};
    ASSERT_TRUE(LinkSplineRing(ring));
    Object->DeformBySplines(ring, source, 10, 10, false, false);
    Object->BuildCells(false);
    ASSERT_FALSE(shape.Cells.empty());
    ASSERT_FALSE(layer.Cells.empty());

    // A warm spot light in front of the object's middle; the meshes' materials are lit, so only what the
    // light reaches shows.
    TLight* light = LevelLights.AddLight(nullptr);
    light->Position[0] = 85.0f;
    light->Position[1] = 55.0f;
    light->SetRadius(80.0f);
    light->BaseColour = TColor4f{0.9f, 1.15f, 1.28f, 1.0f};
    light->CurrentColour = light->BaseColour;
    for (const std::unique_ptr<TMesh>& mesh : Object->Meshes) {
        LevelLights.AssignToMesh(*mesh, 0);
        ASSERT_GT(mesh->Cells[0].LightCount, 0);
        ASSERT_NE(mesh->Material, nullptr);
        ASSERT_TRUE(mesh->Material->IsLit());
        mesh->UpdateBuffers(true);
    }

    ASSERT_TRUE(MDX.BeginScene());
    MDX.SetViewport(0, 0, Width, Height);
    MDX.BeginView(0x203040u, false);
    MDX.SetView2D(false, 0.0f, 0.0f, static_cast<float>(Width), static_cast<float>(Height));
    LevelLights.ApplyLightingSwitch();
    int32_t triangles = 0;
    EXPECT_TRUE(Object->Draw(triangles));
    EXPECT_EQ(triangles, static_cast<int32_t>(shape.CellTriangles.size() + layer.CellTriangles.size()));
    ASSERT_TRUE(MDX.EndScene());

    const std::vector<uint8_t> rgba = test::ReadFrame(MDX, Width, Height);
    ASSERT_FALSE(HasFailure());
    test::ExpectFrameMatchesStored(rgba, Width, Height, "tests/level/golden/mesh_frame.png", Tolerance);
    // Not a blank frame: the clear colour shows around the object and the lit part covers a good area.
    const int32_t clearPixels = test::CountPixels(rgba, 0x203040u);
    EXPECT_GT(clearPixels, Width * Height / 4);
    EXPECT_LT(clearPixels, Width * Height - 3000);
}

} // namespace
} // namespace wx
