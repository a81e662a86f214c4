// The OpenGL device against pictures read back from its frame, on the offscreen video driver (Mesa llvmpipe).
// Without a GL 3.3 context on the machine every test here is skipped.

#include "platform/gfx.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace wx {
namespace {

// Width and height of the frame in pixels. The projection, the viewports and the index arithmetic
// on read-back pixels all rely on the frame being this size.
constexpr int32_t Size = 64;

// The channels are int rather than bytes so that Pixel can return -1, a value no colour byte has.
struct Rgba {
    int R, G, B, A;
};

// Pixel coordinates straight to clip space with y down, so integer coordinates are pixel centres.
GfxMatrix ScreenProjection() {
    // The offsets sit in row 3, so points are row vectors. For example, x = 32 gives 32 * 2/64 - 1
    // = 0, and y = 0 gives 1, the top edge. In OpenGL clip x = -1 is the left edge of pixel 0, not
    // its centre, so the tests count on the device to add the missing half pixel. Vertices at z =
    // 0 land at depth 0.5.
    GfxMatrix m;
    m.At(0, 0) = 2.0f / Size;
    m.At(1, 1) = -2.0f / Size;
    m.At(3, 0) = -1.0f;
    m.At(3, 1) = 1.0f;
    m.At(3, 2) = 0.5f;
    m.At(3, 3) = 1.0f;
    return m;
}

// The vertex structs are copied into buffers byte for byte, so their field order has to match the
// format flags passed along with them. This one is 16 bytes: position, then diffuse colour as
// ARGB.
struct ColorVertex {
    float X, Y, Z;
    uint32_t Color;
};

struct TexturedVertex {
    float X, Y, Z;
    uint32_t Color;
    float U, V;
};

// The normal lies between position and colour, which makes 28 bytes per vertex.
struct LitVertex {
    float X, Y, Z;
    float Nx, Ny, Nz;
    uint32_t Color;
};

// One window and one device serve the whole suite, so whatever a test sets is still there for the
// next. SetUp restores the states it lists, but not the alpha reference, the blend factors, the
// texture factor or the light definitions. A test that depends on one of those must set it itself.
class GlDeviceTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The last argument 0 keeps a video driver that the environment already names.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        // Set only after SDL has started, so that the teardown quits the subsystem exactly when it
        // was initialised. An early return here or below leaves Device null, which SetUp turns
        // into a skip.
        VideoUp = true;
        Window = SDL_CreateWindow("gfx test", 0, 0, Size, Size, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!Window)
            return;
        Device = new GlDevice();
        // Works through the attempt numbers in order and stops at the first that gives a context.
        // If none does, Device exists but is not created, and the tests are skipped.
        for (int32_t attempt = 0; attempt < GfxAttemptCount && !Device->IsCreated(); ++attempt)
            Device->Create(Window, {Size, Size, false, attempt});
        // This has to follow Create, because the driver must already be loaded for the walk over
        // loaded modules to find it.
        PinDrivers();
    }

    // Keeps the Mesa driver loaded to the end of the process, so that what it holds stays reachable for the
    // leak checker instead of turning into allocations of a module that no longer exists.
    static void PinDrivers() {
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void*) {
                // RTLD_NOLOAD loads nothing new and only finds a module that is already present,
                // while RTLD_NODELETE marks it to stay when its last handle is closed. The
                // returned handle is dropped on purpose.
                if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                    dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                // Zero tells dl_iterate_phdr to carry on with the next module.
                return 0;
            },
            nullptr);
    }

    static void TearDownTestSuite() {
        // The device goes before the window it draws to, and the window before the video
        // subsystem. Clearing the statics lets the suite be set up again in the same process, as
        // happens with repeated runs.
        delete Device;
        Device = nullptr;
        if (Window)
            SDL_DestroyWindow(Window);
        Window = nullptr;
        if (VideoUp)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        VideoUp = false;
    }

    void SetUp() override {
        if (!Device || !Device->IsCreated())
            GTEST_SKIP() << "no OpenGL 3.3 core context can be made here (needs SDL's offscreen driver on EGL)";
        // The tests work through the GfxDevice interface; the concrete type is needed only to
        // create the device.
        GfxDevice& d = *Device;
        // Every test starts from the same plain states: unlit, no blending, no test, stage 0 passing diffuse.
        ASSERT_TRUE(d.SetViewport({0, 0, Size, Size}));
        d.SetTransform(GfxTransform::World, GfxMatrix::Identity());
        d.SetTransform(GfxTransform::View, GfxMatrix::Identity());
        d.SetTransform(GfxTransform::Projection, ScreenProjection());
        d.SetCullMode(GfxCull::None);
        d.SetLighting(false);
        d.SetAlphaBlendEnable(false);
        d.SetAlphaTestEnable(false);
        d.SetAlphaFunc(GfxCompare::Always);
        // The stage starts disabled but with its arguments in place, so a test only has to choose
        // the operation: SelectArg1 then means the texel and SelectArg2 the diffuse colour. Alpha
        // comes from the diffuse colour.
        d.SetColorOp(0, GfxTextureOp::Disable);
        d.SetColorArgs(0, GfxTextureArg::Texture, GfxTextureArg::Diffuse);
        d.SetAlphaOp(0, GfxTextureOp::SelectArg2);
        d.SetAlphaArgs(0, GfxTextureArg::Texture, GfxTextureArg::Diffuse);
        d.SetTexture(0, nullptr);
        d.SetSamplerFilter(0, GfxFilter::Point, GfxFilter::Point);
        d.SetSamplerAddress(0, GfxAddress::Clamp, GfxAddress::Clamp);
        d.SetAmbient(0);
        d.SetPointSize(1.0f);
        for (uint32_t i = 0; i < GfxLightCount; ++i)
            d.LightEnable(i, false);
        ASSERT_TRUE(d.Clear(0xFF000000u));
    }

    void TearDown() override {
        // GoogleTest calls TearDown even after a skip, hence the check. The buffers and textures
        // owned by the test body are already destroyed here, so a count above 0 means that one
        // outlived its test.
        if (Device && Device->IsCreated()) {
            EXPECT_EQ(Device->LiveResources(), 0u) << "a test kept a resource alive";
        }
    }

    // Reads back the whole frame for each call, so code that looks at many pixels calls
    // ReadBackBuffer once instead. A frame of unexpected size gives -1 in every channel rather
    // than an index out of range.
    Rgba Pixel(int32_t x, int32_t y) {
        std::vector<uint8_t> rgba;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(Device->ReadBackBuffer(rgba, w, h));
        if (w != Size || h != Size || rgba.size() != static_cast<size_t>(Size * Size * 4))
            return {-1, -1, -1, -1};
        // Rows run from the top, four bytes per pixel in red, green, blue, alpha order. Pixel (8,
        // 40) starts at byte (40 * 64 + 8) * 4 = 10272.
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * Size + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    template <typename Vertex>
    std::unique_ptr<GfxVertexBuffer> MakeBuffer(const std::vector<Vertex>& vertices, uint32_t format) {
        // ASSERT macros need a function returning void, so this one records failures with EXPECT
        // and returns null when there is no buffer. Callers assert on the result before they use
        // it.
        auto buffer = Device->CreateVertexBuffer(static_cast<uint32_t>(vertices.size()), format, GfxUsage::Dynamic);
        EXPECT_NE(buffer, nullptr);
        if (!buffer)
            return nullptr;
        // Catches a vertex struct that does not match its format flags; with a different stride
        // the device would read every vertex after the first from the wrong place.
        EXPECT_EQ(buffer->VertexSize(), sizeof(Vertex));
        uint8_t* data = buffer->Lock(0, 0, true);
        EXPECT_NE(data, nullptr);
        if (data)
            std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
        EXPECT_TRUE(buffer->Unlock());
        return buffer;
    }

    // Two triangles as a fan over the rectangle's corners.
    static std::vector<ColorVertex> Rect(float left, float top, float right, float bottom, uint32_t color) {
        // The corners go round from top left, so the fan draws 0, 1, 2 and 0, 2, 3. Callers pass
        // edges halfway between pixel centres: -0.5 to 31.5 covers the centres 0 to 31 and leaves
        // no centre on an edge, where coverage would depend on the tie rule.
        return {{left, top, 0, color}, {right, top, 0, color}, {right, bottom, 0, color}, {left, bottom, 0, color}};
    }

    static inline bool VideoUp = false;
    static inline SDL_Window* Window = nullptr;
    static inline GlDevice* Device = nullptr;
};

// Alpha is not compared, so the fourth value in the expected colours has no effect. A tolerance of
// 0 demands exact equality.
void ExpectNear(const Rgba& got, const Rgba& want, int tolerance, const char* what) {
    EXPECT_NEAR(got.R, want.R, tolerance) << what;
    EXPECT_NEAR(got.G, want.G, tolerance) << what;
    EXPECT_NEAR(got.B, want.B, tolerance) << what;
}

TEST_F(GlDeviceTest, ClearingAViewportLeavesThePixelsOutsideItAlone) {
    GfxDevice& d = *Device;
    ASSERT_TRUE(d.SetViewport({0, 0, Size, 32}));
    ASSERT_TRUE(d.Clear(0xFFFF0000u));
    ASSERT_TRUE(d.SetViewport({0, 32, Size, 32}));
    ASSERT_TRUE(d.Clear(0xFF0000FFu));
    // This covers columns 8 to 11 and rows 40 to 43, and the cases below probe just inside and
    // just outside each edge. OpenGL counts rows from the bottom, where the same square is rows 20
    // to 23, so a missing flip would show up here.
    ASSERT_TRUE(d.SetViewport({8, 40, 4, 4}));
    ASSERT_TRUE(d.Clear(0xFF00FF00u));

    struct Case {
        int32_t X, Y;
        Rgba Want;
    };
    const Case cases[] = {
        {5, 0, {255, 0, 0, 255}},  {60, 31, {255, 0, 0, 255}}, {5, 32, {0, 0, 255, 255}}, {60, 63, {0, 0, 255, 255}},
        {8, 40, {0, 255, 0, 255}}, {11, 43, {0, 255, 0, 255}}, {7, 41, {0, 0, 255, 255}}, {12, 41, {0, 0, 255, 255}},
        {9, 39, {0, 0, 255, 255}}, {9, 44, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        const Rgba got = Pixel(c.X, c.Y);
        EXPECT_EQ(got.R, c.Want.R) << c.X << "," << c.Y;
        EXPECT_EQ(got.G, c.Want.G) << c.X << "," << c.Y;
        EXPECT_EQ(got.B, c.Want.B) << c.X << "," << c.Y;
        EXPECT_EQ(got.A, 255) << "the back buffer has no alpha, so it reads opaque";
    }
}

TEST_F(GlDeviceTest, TexelsAndVertexColoursKeepRedAndBlueApart) {
    GfxDevice& d = *Device;
    // A 2 x 1 texture: red on the left, blue on the right, in blue-green-red-alpha byte order.
    auto texture = d.CreateTexture(2, 1);
    ASSERT_NE(texture, nullptr);
    uint32_t pitch = 0;
    uint8_t* texels = texture->Lock(pitch);
    ASSERT_NE(texels, nullptr);
    // Two texels of four bytes each, without padding.
    EXPECT_EQ(pitch, 8u);
    const uint8_t bytes[8] = {0, 0, 255, 255, 255, 0, 0, 255};
    std::memcpy(texels, bytes, sizeof bytes);
    ASSERT_TRUE(texture->Unlock());

    // u runs from 0 to 1 over 32 pixels, so pixel 8 samples at 8.5 / 32 = 0.27, in the left texel,
    // and pixel 24 at 24.5 / 32 = 0.77, in the right one. With point filtering neither picks up
    // any of the other colour.
    const std::vector<TexturedVertex> quad = {{-0.5f, -0.5f, 0, 0xFFFFFFFFu, 0, 0},
                                              {31.5f, -0.5f, 0, 0xFFFFFFFFu, 1, 0},
                                              {31.5f, 31.5f, 0, 0xFFFFFFFFu, 1, 1},
                                              {-0.5f, 31.5f, 0, 0xFFFFFFFFu, 0, 1}};
    auto textured = MakeBuffer(quad, GfxFormatPosition | GfxFormatDiffuse | GfxFormatTex1);
    ASSERT_NE(textured, nullptr);
    d.SetColorOp(0, GfxTextureOp::SelectArg1);
    d.SetTexture(0, texture.get());
    d.SetStreamSource(textured.get());
    ASSERT_TRUE(d.DrawPrimitive(GfxPrimitive::TriangleFan, 0, 2));

    // Vertex colours: a red and a blue rectangle below, drawn as one indexed list.
    std::vector<ColorVertex> rects = Rect(-0.5f, 31.5f, 31.5f, 63.5f, 0xFFFF0000u);
    const std::vector<ColorVertex> blue = Rect(31.5f, 31.5f, 63.5f, 63.5f, 0xFF0000FFu);
    rects.insert(rects.end(), blue.begin(), blue.end());
    auto colored = MakeBuffer(rects, GfxFormatPosition | GfxFormatDiffuse);
    auto indices = d.CreateIndexBuffer(12, GfxUsage::Static);
    ASSERT_NE(indices, nullptr);
    // The two fans written out as a list: vertices 0 to 3 are the red rectangle and 4 to 7 the
    // blue one, which makes the 8 vertices and 4 triangles passed to the draw call.
    const uint16_t list[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    std::memcpy(indices->Lock(0, 0, false), list, sizeof list);
    ASSERT_TRUE(indices->Unlock());
    d.SetColorOp(0, GfxTextureOp::Disable);
    d.SetTexture(0, nullptr);
    d.SetStreamSource(colored.get());
    d.SetIndices(indices.get());
    ASSERT_TRUE(d.DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 8, 0, 4));

    ExpectNear(Pixel(8, 16), {255, 0, 0, 255}, 0, "left texel");
    ExpectNear(Pixel(24, 16), {0, 0, 255, 255}, 0, "right texel");
    ExpectNear(Pixel(8, 48), {255, 0, 0, 255}, 0, "red vertex colour");
    ExpectNear(Pixel(48, 48), {0, 0, 255, 255}, 0, "blue vertex colour");
    ExpectNear(Pixel(48, 16), {0, 0, 0, 255}, 0, "nothing drawn");
    // The device outlives this test, so the bindings are dropped while the buffers still exist.
    d.SetStreamSource(nullptr);
    d.SetIndices(nullptr);
}

TEST_F(GlDeviceTest, ALockThatWritesOnlyPositionsKeepsTheColours) {
    GfxDevice& d = *Device;
    auto buffer = MakeBuffer(Rect(-0.5f, -0.5f, 15.5f, 15.5f, 0xFF00FF00u), GfxFormatPosition | GfxFormatDiffuse);
    ASSERT_NE(buffer, nullptr);
    // Move the rectangle to the right half, touching only x of every vertex.
    uint8_t* data = buffer->Lock(0, 0, false);
    ASSERT_NE(data, nullptr);
    for (uint32_t i = 0; i < 4; ++i) {
        float x = 0;
        // The old x is read back from the locked memory, so this lock has to show the current
        // contents. memcpy avoids treating raw bytes as a float object.
        std::memcpy(&x, data + i * sizeof(ColorVertex), 4);
        x += 32.0f;
        std::memcpy(data + i * sizeof(ColorVertex), &x, 4);
    }
    // The x values are spread over the whole buffer, the last one at byte 48 of 64, so the full
    // size is given as written. The rectangle now spans 31.5 to 47.5, which includes pixel 40 and
    // leaves pixel 8 bare.
    ASSERT_TRUE(buffer->UnlockWritten(buffer->SizeBytes()));
    d.SetStreamSource(buffer.get());
    ASSERT_TRUE(d.DrawPrimitive(GfxPrimitive::TriangleFan, 0, 2));
    ExpectNear(Pixel(40, 8), {0, 255, 0, 255}, 0, "moved rectangle keeps its colour");
    ExpectNear(Pixel(8, 8), {0, 0, 0, 255}, 0, "old place is empty");
    d.SetStreamSource(nullptr);
}

struct ColorOpCase {
    const char* Name;
    GfxTextureOp Op;
    uint32_t Texel;   // ARGB
    uint32_t Diffuse; // ARGB
};

// The stage result per channel, as the operation defines it, in 0..255.
int ExpectedChannel(GfxTextureOp op, int texel, int diffuse) {
    // Works on 0 to 1 and clamps before rounding back to bytes. Modulating 128 with 128 gives
    // 0.252, so 64; the doubled form gives 128.5, which rounds to 129. For 255 and 192 it reaches
    // 1.51 and is cut to 255.
    const double t = texel / 255.0, dif = diffuse / 255.0;
    double r = 0;
    switch (op) {
    case GfxTextureOp::Disable:
        r = dif;
        break;
    case GfxTextureOp::SelectArg1:
        r = t;
        break;
    case GfxTextureOp::SelectArg2:
        r = dif;
        break;
    case GfxTextureOp::Modulate:
        r = t * dif;
        break;
    case GfxTextureOp::Modulate2x:
        r = 2 * t * dif;
        break;
    case GfxTextureOp::Add:
        r = t + dif;
        break;
    default:
        // An operation without a formula here fails the test instead of silently comparing against
        // 0.
        ADD_FAILURE() << "no expectation for this operation";
    }
    return static_cast<int>(std::lround(std::clamp(r, 0.0, 1.0) * 255.0));
}

TEST_F(GlDeviceTest, ColourOperationsCombineTexelAndDiffuseColour) {
    const ColorOpCase cases[] = {
        {"modulate", GfxTextureOp::Modulate, 0xFF8040C0u, 0xFF80FF40u},
        {"modulate2x", GfxTextureOp::Modulate2x, 0xFF8040C0u, 0xFF80FF40u},
        {"modulate2x saturates", GfxTextureOp::Modulate2x, 0xFFFFFFFFu, 0xFFC0C0C0u},
        {"add", GfxTextureOp::Add, 0xFF402010u, 0xFF204080u},
        {"add saturates", GfxTextureOp::Add, 0xFFC0C0C0u, 0xFF808080u},
        {"select arg1 takes the texel", GfxTextureOp::SelectArg1, 0xFF123456u, 0xFFABCDEFu},
        {"select arg2 takes the diffuse colour", GfxTextureOp::SelectArg2, 0xFF123456u, 0xFFABCDEFu},
        {"disable passes the diffuse colour", GfxTextureOp::Disable, 0xFF123456u, 0xFFABCDEFu},
    };
    GfxDevice& d = *Device;
    auto texture = d.CreateTexture(1, 1);
    ASSERT_NE(texture, nullptr);
    for (const ColorOpCase& c : cases) {
        uint32_t pitch = 0;
        uint8_t* texel = texture->Lock(pitch);
        ASSERT_NE(texel, nullptr);
        // On a little-endian machine an ARGB word lies in memory as blue, green, red, alpha, which
        // is the byte order of the texture. The same texture is refilled for each case, so a
        // change after earlier draws has to reach the device too.
        std::memcpy(texel, &c.Texel, 4);
        ASSERT_TRUE(texture->Unlock());
        std::vector<TexturedVertex> quad;
        // All corners share the texture coordinate 0.5, 0.5, the centre of the only texel, so
        // neither filtering nor addressing affects the result.
        for (const ColorVertex& v : Rect(-0.5f, -0.5f, 63.5f, 63.5f, c.Diffuse))
            quad.push_back({v.X, v.Y, 0, v.Color, 0.5f, 0.5f});
        auto buffer = MakeBuffer(quad, GfxFormatPosition | GfxFormatDiffuse | GfxFormatTex1);
        ASSERT_NE(buffer, nullptr);
        d.SetColorOp(0, c.Op);
        d.SetColorArgs(0, GfxTextureArg::Texture, GfxTextureArg::Diffuse);
        d.SetTexture(0, texture.get());
        d.SetStreamSource(buffer.get());
        ASSERT_TRUE(d.DrawPrimitive(GfxPrimitive::TriangleFan, 0, 2)) << c.Name;
        const Rgba want{ExpectedChannel(c.Op, (c.Texel >> 16) & 0xFF, (c.Diffuse >> 16) & 0xFF),
                        ExpectedChannel(c.Op, (c.Texel >> 8) & 0xFF, (c.Diffuse >> 8) & 0xFF),
                        ExpectedChannel(c.Op, c.Texel & 0xFF, c.Diffuse & 0xFF), 255};
        // One step of tolerance allows for a different rounding of halves such as 128.5 on the
        // device.
        ExpectNear(Pixel(32, 32), want, 1, c.Name);
        d.SetStreamSource(nullptr);
        d.SetTexture(0, nullptr);
    }
}

// The lighting of one vertex with normal (0, 0, -1) and white diffuse, under identity world and view.
struct CpuLight {
    GfxLight Light;
    // Computes one colour channel from 0 to 1 in double precision, as a reference independent of
    // the device. It has no ambient term, which matches the ambient colour of 0 from SetUp.
    double Lit(double x, double y, double z, int channel) const {
        const GfxLight& l = Light;
        const double n[3] = {0, 0, -1};
        double dir[3] = {l.Direction.X, l.Direction.Y, l.Direction.Z};
        const double dl = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (double& v : dir)
            v /= dl;
        double toLight[3];
        double strength = 1;
        if (l.Type == GfxLightType::Directional) {
            // Direction points the way the light travels, so the vector towards the light is its
            // opposite.
            for (int i = 0; i < 3; ++i)
                toLight[i] = -dir[i];
        } else {
            const double d[3] = {l.Position.X - x, l.Position.Y - y, l.Position.Z - z};
            const double dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // A vertex beyond the range gets nothing at all, while one exactly at the range is
            // still lit.
            if (dist > l.Range)
                return 0;
            for (int i = 0; i < 3; ++i)
                toLight[i] = d[i] / dist;
            // At distance 30 the first two terms for Spot are 0.8 + 0.06 = 0.86. A divisor below 1
            // lifts the strength above 1, which is why the result is clamped at the end.
            strength = 1 / (l.Attenuation0 + l.Attenuation1 * dist + l.Attenuation2 * dist * dist);
            if (l.Type == GfxLightType::Spot) {
                // The cosine of the angle between the cone axis and the line from light to vertex;
                // a larger value means closer to the axis. Theta and Phi are full cone angles, so
                // they are halved for the comparison.
                const double rho = -(dir[0] * toLight[0] + dir[1] * toLight[1] + dir[2] * toLight[2]);
                const double inner = std::cos(l.Theta / 2), outer = std::cos(l.Phi / 2);
                // Testing the outer cone first keeps the base of pow above 0 and at most 1. Inside
                // the inner cone the strength stays as it is.
                if (rho <= outer)
                    strength = 0;
                else if (rho <= inner)
                    strength *= std::pow((rho - outer) / (inner - outer), l.Falloff);
            }
        }
        const double nl = std::max(0.0, n[0] * toLight[0] + n[1] * toLight[1] + n[2] * toLight[2]);
        const double color[3] = {l.Diffuse.R, l.Diffuse.G, l.Diffuse.B};
        return std::clamp(color[channel] * nl * strength, 0.0, 1.0);
    }
};

struct LightCase {
    const char* Name;
    GfxLight Light;
    bool WithNormal;
};

GfxLight Spot() {
    GfxLight l;
    l.Type = GfxLightType::Spot;
    l.Diffuse = {1.0f, 0.8f, 0.5f, 1.0f};
    // From 30 units in front of the grid, the inner half angle of 0.3 reaches about 9 pixels from
    // the centre and the outer one of 0.7 about 25. The fading ring therefore lies inside the
    // frame and the corners stay dark.
    l.Position = {32.0f, 32.0f, -30.0f};
    l.Direction = {0.0f, 0.0f, 1.0f};
    // Large enough that the range cutoff plays no part, leaving the cone as the only limit.
    l.Range = 1000000.0f;
    l.Falloff = 4.0f;
    l.Attenuation0 = 0.8f;
    l.Attenuation1 = 0.002f;
    l.Theta = 0.6f;
    l.Phi = 1.4f;
    return l;
}

GfxLight Directional() {
    GfxLight l;
    l.Type = GfxLightType::Directional;
    l.Diffuse = {0.3f, 0.6f, 0.9f, 1.0f};
    // Deliberately not of unit length, about 1.16, so the device has to normalise it. The cosine
    // is then 1 / 1.16 = 0.86 everywhere, and the whole grid should read about 66, 132, 198.
    l.Direction = {0.5f, -0.3f, 1.0f};
    return l;
}

GfxLight ShortPoint() {
    GfxLight l;
    l.Type = GfxLightType::Point;
    l.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    // The point (20, 20) lies 10 units away and faces the light squarely. Along the same row (38,
    // 20) is 20.6 away and still lit, but (44, 20) is exactly 26 away and falls outside the range
    // of 25.
    l.Position = {20.0f, 20.0f, -10.0f};
    l.Range = 25.0f;
    l.Attenuation0 = 1.0f;
    return l;
}

TEST_F(GlDeviceTest, VertexLightingMatchesTheLightingFormula) {
    const LightCase cases[] = {
        {"spot light with its cone edge inside the grid", Spot(), true},
        {"directional light", Directional(), true},
        {"point light cut off at its range", ShortPoint(), true},
        {"lit vertices without a normal are black", Directional(), false},
    };
    GfxDevice& d = *Device;
    for (const LightCase& c : cases) {
        ASSERT_TRUE(d.Clear(0xFF000000u));
        // One point per vertex, so every read pixel is one vertex's lit colour with nothing interpolated.
        std::vector<LitVertex> points;
        // Both coordinates take the values 2, 8 and so on up to 62, which gives 121 points well
        // apart from each other.
        for (int y = 2; y < Size; y += 6)
            for (int x = 2; x < Size; x += 6)
                points.push_back({static_cast<float>(x), static_cast<float>(y), 0, 0, 0, -1, 0xFFFFFFFFu});
        std::unique_ptr<GfxVertexBuffer> buffer;
        if (c.WithNormal) {
            buffer = MakeBuffer(points, GfxFormatPosition | GfxFormatNormal | GfxFormatDiffuse);
        } else {
            // The same points without a normal, under a light that would otherwise reach all of
            // them; the expected colour is 0 in every channel.
            std::vector<ColorVertex> plain;
            for (const LitVertex& p : points)
                plain.push_back({p.X, p.Y, p.Z, p.Color});
            buffer = MakeBuffer(plain, GfxFormatPosition | GfxFormatDiffuse);
        }
        ASSERT_NE(buffer, nullptr);
        // Slot 3 is used while the slots below it are off, so the device has to cope with lights
        // that are not packed from 0.
        ASSERT_TRUE(d.SetLight(3, c.Light)) << c.Name;
        d.LightEnable(3, true);
        d.SetLighting(true);
        d.SetStreamSource(buffer.get());
        ASSERT_TRUE(d.DrawPrimitive(GfxPrimitive::PointList, 0, static_cast<uint32_t>(points.size())));
        d.SetLighting(false);
        d.LightEnable(3, false);
        d.SetStreamSource(nullptr);

        std::vector<uint8_t> rgba;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(d.ReadBackBuffer(rgba, w, h));
        const CpuLight cpu{c.Light};
        // The lit and dark counts go up only on the red channel, so each point counts once, as lit
        // when its expected value is above 10.
        int lit = 0, dark = 0, mismatches = 0;
        for (const LitVertex& p : points) {
            const auto x = static_cast<int>(p.X), y = static_cast<int>(p.Y);
            const uint8_t* px = &rgba[(static_cast<size_t>(y) * Size + x) * 4];
            for (int channel = 0; channel < 3; ++channel) {
                const double want = c.WithNormal ? cpu.Lit(p.X, p.Y, p.Z, channel) * 255.0 : 0.0;
                // Differences of up to 2 steps pass. The counter moves only on a mismatch and
                // stops the messages after five per case; the first one has already failed the
                // test.
                if (std::abs(px[channel] - want) > 2.0 && mismatches++ < 5)
                    ADD_FAILURE() << c.Name << " at " << x << "," << y << " channel " << channel << ": got "
                                  << int(px[channel]) << ", want " << want;
                (want > 10.0 ? lit : dark) += channel == 0;
            }
        }
        // Without these two checks a case whose light misses the grid would pass against a black
        // frame and prove nothing.
        if (c.WithNormal) {
            EXPECT_GT(lit, 0) << c.Name << ": the case should light some of the grid";
        }
        if (c.Light.Type != GfxLightType::Directional) {
            EXPECT_GT(dark, 0) << c.Name << ": the case should leave some of the grid dark";
        }
    }
}

TEST_F(GlDeviceTest, AOnePixelQuadLandsOnThePixelItsCentreNames) {
    struct Case {
        int32_t X, Y;
    };
    // The list takes in the top left corner, the right column and the bottom row, where a shift by
    // one pixel would push the quad out of the frame.
    const Case cases[] = {{0, 0}, {10, 20}, {63, 5}, {31, 63}};
    GfxDevice& d = *Device;
    for (const Case& c : cases) {
        ASSERT_TRUE(d.Clear(0xFF000000u));
        const float x = static_cast<float>(c.X), y = static_cast<float>(c.Y);
        auto buffer =
            MakeBuffer(Rect(x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f, 0xFFFFFFFFu), GfxFormatPosition | GfxFormatDiffuse);
        ASSERT_NE(buffer, nullptr);
        d.SetStreamSource(buffer.get());
        ASSERT_TRUE(d.DrawPrimitive(GfxPrimitive::TriangleFan, 0, 2));
        d.SetStreamSource(nullptr);
        std::vector<uint8_t> rgba;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(d.ReadBackBuffer(rgba, w, h));
        int count = 0;
        for (int32_t py = 0; py < Size; ++py)
            for (int32_t px = 0; px < Size; ++px)
                if (rgba[(static_cast<size_t>(py) * Size + px) * 4] > 0) {
                    ++count;
                    EXPECT_EQ(px, c.X);
                    EXPECT_EQ(py, c.Y);
                }
        // The checks in the loop catch a lit pixel in the wrong place; this one also catches a
        // quad that covers no pixel.
        EXPECT_EQ(count, 1) << "quad centred on " << c.X << "," << c.Y;
    }
}

TEST_F(GlDeviceTest, TheAlphaTestDiscardsPixelsAtTheReference) {
    struct Case {
        uint8_t Alpha;
        GfxCompare Func;
        bool Drawn;
    };
    // The values sit right around the reference of 128, so equality has to survive the conversion
    // of vertex alpha to a fraction: 128 fails Greater but passes GreaterEqual.
    const Case cases[] = {
        {127, GfxCompare::Greater, false},     {128, GfxCompare::Greater, false}, {129, GfxCompare::Greater, true},
        {128, GfxCompare::GreaterEqual, true}, {0, GfxCompare::Greater, false},   {255, GfxCompare::Less, false},
    };
    GfxDevice& d = *Device;
    d.SetAlphaTestEnable(true);
    d.SetAlphaRef(128);
    for (const Case& c : cases) {
        ASSERT_TRUE(d.Clear(0xFF000000u));
        // White over a black frame with blending off: alpha decides only whether the pixel is
        // written, and red alone tells the outcome.
        const uint32_t color = (static_cast<uint32_t>(c.Alpha) << 24) | 0x00FFFFFFu;
        auto buffer = MakeBuffer(Rect(-0.5f, -0.5f, 63.5f, 63.5f, color), GfxFormatPosition | GfxFormatDiffuse);
        ASSERT_NE(buffer, nullptr);
        d.SetAlphaFunc(c.Func);
        d.SetStreamSource(buffer.get());
        ASSERT_TRUE(d.DrawPrimitive(GfxPrimitive::TriangleFan, 0, 2));
        d.SetStreamSource(nullptr);
        EXPECT_EQ(Pixel(32, 32).R, c.Drawn ? 255 : 0) << "alpha " << int(c.Alpha);
    }
    d.SetAlphaTestEnable(false);
}

TEST_F(GlDeviceTest, BlendingWithDestinationAlphaSeesAnOpaqueBackBuffer) {
    GfxDevice& d = *Device;
    ASSERT_TRUE(d.Clear(0xFF000000u));
    auto buffer = MakeBuffer(Rect(-0.5f, -0.5f, 63.5f, 63.5f, 0x00FF8040u), GfxFormatPosition | GfxFormatDiffuse);
    ASSERT_NE(buffer, nullptr);
    d.SetAlphaBlendEnable(true);
    // Destination alpha is 1 everywhere, so this adds the source colour in full despite its alpha of 0.
    d.SetSrcBlend(GfxBlend::DestAlpha);
    // The black frame adds nothing, so the sum is the source colour 255, 128, 64. A stored
    // destination alpha of 0 would leave the pixel black.
    d.SetDestBlend(GfxBlend::One);
    d.SetStreamSource(buffer.get());
    ASSERT_TRUE(d.DrawPrimitive(GfxPrimitive::TriangleFan, 0, 2));
    d.SetStreamSource(nullptr);
    d.SetAlphaBlendEnable(false);
    ExpectNear(Pixel(32, 32), {255, 128, 64, 255}, 0, "source added in full");
}

TEST_F(GlDeviceTest, AResetKeepsStatesAndLosesLiveResources) {
    GfxDevice& d = *Device;
    auto buffer = d.CreateVertexBuffer(4, GfxFormatPosition, GfxUsage::Static);
    ASSERT_NE(buffer, nullptr);
    d.SetTextureFactor(0x11223344u);
    ASSERT_TRUE(d.Reset(32, 16, false));
    // The wrapper object survives the reset but is cut off from the device: it reports itself lost
    // and hands out no memory. States such as the texture factor are kept.
    EXPECT_TRUE(buffer->Lost());
    EXPECT_EQ(buffer->Lock(0, 0, false), nullptr);
    EXPECT_EQ(d.State().TextureFactor, 0x11223344u);
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(d.ReadBackBuffer(rgba, w, h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    // Later tests share this device and expect the full frame, so the size is put back.
    ASSERT_TRUE(d.Reset(Size, Size, false));
    EXPECT_TRUE(d.Present(nullptr));
}

TEST_F(GlDeviceTest, AReleasedDeviceIsCreatedAgainOnTheSameWindowAndDrawsWithItsNewResources) {
    GfxDevice& d = *Device;
    auto old = d.CreateTexture(1, 1);
    ASSERT_NE(old, nullptr);
    d.Release();
    EXPECT_FALSE(d.IsCreated());
    EXPECT_TRUE(old->Lost());
    d.Release();
    EXPECT_FALSE(d.IsCreated()) << "a second release does nothing";
    // Later tests need the device as well, so it is created anew with the same attempt loop as in
    // the suite setup.
    for (int32_t attempt = 0; attempt < GfxAttemptCount && !d.IsCreated(); ++attempt)
        d.Create(Window, {Size, Size, false, attempt});
    ASSERT_TRUE(d.IsCreated());
    EXPECT_FALSE(d.SetTexture(0, old.get())) << "a resource of the released device stays cut off";

    // The new device draws: a green texel stretched over the left half, a vertex colour on the right.
    ASSERT_TRUE(d.SetViewport({0, 0, Size, Size}));
    ASSERT_TRUE(d.Clear(0xFF000000u));
    auto texture = d.CreateTexture(1, 1);
    ASSERT_NE(texture, nullptr);
    uint32_t pitch = 0;
    uint8_t* texel = texture->Lock(pitch);
    ASSERT_NE(texel, nullptr);
    const uint8_t green[4] = {0, 255, 0, 255};
    std::memcpy(texel, green, sizeof green);
    ASSERT_TRUE(texture->Unlock());
    const std::vector<TexturedVertex> quad = {{-0.5f, -0.5f, 0, 0xFFFFFFFFu, 0, 0},
                                              {31.5f, -0.5f, 0, 0xFFFFFFFFu, 1, 0},
                                              {31.5f, 63.5f, 0, 0xFFFFFFFFu, 1, 1},
                                              {-0.5f, 63.5f, 0, 0xFFFFFFFFu, 0, 1}};
    auto textured = MakeBuffer(quad, GfxFormatPosition | GfxFormatDiffuse | GfxFormatTex1);
    ASSERT_NE(textured, nullptr);
    d.SetColorOp(0, GfxTextureOp::SelectArg1);
    ASSERT_TRUE(d.SetTexture(0, texture.get()));
    d.SetStreamSource(textured.get());
    ASSERT_TRUE(d.DrawPrimitive(GfxPrimitive::TriangleFan, 0, 2));
    auto colored = MakeBuffer(Rect(31.5f, -0.5f, 63.5f, 63.5f, 0xFFFF0000u), GfxFormatPosition | GfxFormatDiffuse);
    ASSERT_NE(colored, nullptr);
    d.SetColorOp(0, GfxTextureOp::Disable);
    // The texture is unbound before the second draw, and the remaining vertex buffer at the end,
    // both while their owners are still alive.
    d.SetTexture(0, nullptr);
    d.SetStreamSource(colored.get());
    ASSERT_TRUE(d.DrawPrimitive(GfxPrimitive::TriangleFan, 0, 2));
    ExpectNear(Pixel(16, 32), {0, 255, 0, 255}, 0, "texel of the new texture");
    ExpectNear(Pixel(48, 32), {255, 0, 0, 255}, 0, "vertex colour");
    EXPECT_TRUE(d.Present(nullptr));
    d.SetStreamSource(nullptr);
}

} // namespace
} // namespace wx
