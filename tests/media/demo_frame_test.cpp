// A frame of the demo data drawn headless: the texture library and the font read from the archive that
// wobbix-mkdata writes, a line of text and textured quads in four blend modes, compared with the stored
// picture. Skipped when no OpenGL context can be made here.
//
// The frame is laid out in pixels with every edge on a half pixel, so that no edge passes through a pixel
// centre, where rasterisers may round either way.

#include "core/mass_file.h"
#include "media/mdx.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "platform/app.h"
#include "platform/gfx.h"
#include "support/demo_data.h"
#include "support/gl_frame.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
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

void WriteVertex(uint8_t* vertex, uint32_t format, float x, float y, uint32_t color, float u, float v) {
    const std::array<float, 3> position{x, y, 0.0f};
    std::memcpy(vertex, position.data(), sizeof(position));
    if (const int32_t at = GfxDiffuseOffset(format); at >= 0) {
        std::memcpy(vertex + at, &color, sizeof(color));
    }
    if (const int32_t at = GfxTexCoordOffset(format, 0); at >= 0) {
        const std::array<float, 2> coordinates{u, v};
        std::memcpy(vertex + at, coordinates.data(), sizeof(coordinates));
    }
}

class DemoFrameTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
        const fs::path& root = test::DemoDataRoot();
        Archives = std::make_unique<TMassFile>(root.string());
        MassFile = Archives.get();

        if (const std::string why = test::OpenGlFrame(Window, Mdx, Width, Height, "demo frame"); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }

    void TearDown() override {
        // Textures go before the device, the device while its window still exists.
        Font.reset();
        Lib.reset();
        Mdx.SetDevice(nullptr);
        MassFile = nullptr;
    }

    void DrawQuad(TMyTexture& texture, float left, float top, float side, uint32_t color, int32_t blendMode) {
        uint8_t* data = nullptr;
        ASSERT_TRUE(Mdx.LockDynamicBuffer(false, true, true, data));
        const uint32_t format = TMDX::SlotFormat(6);
        const uint32_t size = TMDX::VertexSize(format);
        const TMyPoint extent = texture.Frame.Extent;
        WriteVertex(data, format, left, top, color, 0.0f, 0.0f);
        WriteVertex(data + size, format, left + side, top, color, extent.X, 0.0f);
        WriteVertex(data + 2 * size, format, left + side, top + side, color, extent.X, extent.Y);
        WriteVertex(data + 3 * size, format, left, top + side, color, 0.0f, extent.Y);
        Mdx.SetLighting(false);
        Mdx.SetColorOp(GfxTextureOp::Modulate);
        Mdx.SetBlendMode(blendMode);
        Mdx.FlushDynamicQuads(2, 4, GfxPrimitive::TriangleList, &texture);
    }

    std::unique_ptr<TMassFile> Archives;
    App Window;
    TMDX Mdx;
    std::unique_ptr<TTexLib> Lib;
    std::unique_ptr<TWobFont> Font;
};

TEST_F(DemoFrameTest, TextAndBlendedTexturesOfTheDemoDataMatchTheStoredPictureWithinTwoLevelsPerChannel) {
    Lib = std::make_unique<TTexLib>(Mdx, Archives->DataRoot());
    Font = std::make_unique<TWobFont>(Mdx);
    ASSERT_EQ(Font->LoadGlyphs(*Lib), TWobFont::GlyphCount);

    // Textures of each pattern the demo data draws: disc, gradient and frame, with opaque and clear texels.
    const std::array<const char*, 4> names = {"Levels\\water.png", "TourMenu\\AI_Human.png", "Menu\\BoostBar1.png",
                                              "TourMenu\\btnYes.png"};
    // Normal, "Additive 1", "Blend 'Dream'" and "Blend 4".
    const std::array<int32_t, 4> blendModes = {0, 1, 9, 13};
    std::array<TMyTexture*, 4> textures{};
    for (size_t k = 0; k < names.size(); ++k) {
        textures[k] = Lib->GetTexture(names[k]);
        ASSERT_NE(textures[k], nullptr) << names[k];
        ASSERT_TRUE(textures[k]->Load()) << names[k];
    }

    ASSERT_TRUE(Mdx.BeginScene());
    Mdx.SetViewport(0, 0, Width, Height);
    Mdx.BeginView(0x406080u, false);
    Mdx.SetView2D(false, 0.0f, 0.0f, static_cast<float>(Width), static_cast<float>(Height));
    for (size_t k = 0; k < textures.size(); ++k) {
        const float left = 4.5f + 39.0f * static_cast<float>(k);
        DrawQuad(*textures[k], left, 8.5f, 32.0f, 0xFFFFFFFFu, blendModes[k]);
        // The same texture tinted and overlapping a stripe of the one before, so the blend shows on texels.
        DrawQuad(*textures[k], left - 8.0f, 48.5f, 32.0f, 0xC0FFA040u, blendModes[k]);
    }
    Mdx.SetBlendMode(0);
    Font->TextOut(u"Wobbix 42!", 0xFFFFFF00u, 6.5f, 84.5f, 0.6f);
    ASSERT_TRUE(Mdx.EndScene());

    const std::vector<uint8_t> rgba = test::ReadFrame(Mdx, Width, Height);
    ASSERT_FALSE(HasFailure());
    test::ExpectFrameMatchesStored(rgba, Width, Height, "tests/media/golden/demo_frame.png", Tolerance);
    // Not a blank frame: the clear colour, the text's yellow and texels all show.
    const int32_t clearPixels = test::CountPixels(rgba, 0x406080u);
    EXPECT_GT(clearPixels, Width * Height / 4);
    EXPECT_LT(clearPixels, Width * Height - 500);
}

} // namespace
} // namespace wx
