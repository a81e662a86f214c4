// The shared device rules, seen through the recording device: locks, creation attempts, resets, the checks
// that keep draws inside their buffers, and the call log.

#include "platform/gfx.h"

#include <gtest/gtest.h>

#include <cstring>

namespace wx {
namespace {

// GoogleTest builds a new fixture for each test, so no log entry, stored state or live resource
// passes from one test to the next. Buffers and textures held as locals in a test body are
// destroyed before the device member is.
class RecordingDeviceTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a device that was not created.
    // Later numbers depend on the 64 by 32 size: a viewport at x 60 with width 5 ends at 65, one
    // column too far.
    void SetUp() override { ASSERT_TRUE(Device.Create(nullptr, {64, 32, true, 0})); }

    RecordingDevice Device;
};

// The expected numbers follow from adding up the parts in order: a position takes 12 bytes, a
// normal 12, a diffuse colour 4 and each texture coordinate pair 8. In the 0x152 row the normal
// starts at 12, the colour at 24 and the coordinates at 28, which makes 36 bytes. An offset of -1
// says the format has no such part.
TEST(GfxFormat, SizesAndOffsetsFollowTheOrderOfTheParts) {
    struct Case {
        uint32_t Format;
        uint32_t Size;
        int32_t Normal, Diffuse, Tex0, Tex1;
    };
    // The last three rows are refused formats. They must give size 0 and -1 for every offset, even
    // where the position bit is present, so a caller cannot take a usable offset from a layout
    // that has no size.
    const Case cases[] = {
        {GfxFormatPosition, 12, -1, -1, -1, -1},
        {GfxFormatPosition | GfxFormatDiffuse, 16, -1, 12, -1, -1},
        {GfxFormatPosition | GfxFormatDiffuse | GfxFormatTex1, 24, -1, 12, 16, -1},
        {0x152, 36, 12, 24, 28, -1},
        {GfxFormatPosition | GfxFormatNormal | GfxFormatTex2, 40, 12, -1, 24, 32},
        {GfxFormatNormal, 0, -1, -1, -1, -1},
        {GfxFormatPosition | 0x300, 0, -1, -1, -1, -1},
        {GfxFormatPosition | 0x1000, 0, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GfxVertexSize(c.Format), c.Size) << std::hex << c.Format;
        EXPECT_EQ(GfxNormalOffset(c.Format), c.Normal) << std::hex << c.Format;
        EXPECT_EQ(GfxDiffuseOffset(c.Format), c.Diffuse) << std::hex << c.Format;
        EXPECT_EQ(GfxTexCoordOffset(c.Format, 0), c.Tex0) << std::hex << c.Format;
        EXPECT_EQ(GfxTexCoordOffset(c.Format, 1), c.Tex1) << std::hex << c.Format;
    }
}

// Bit n of the mask makes attempt n fail. Mask 0x5 has bits 0 and 2 set, so attempt 0 fails,
// attempt 1 works and bit 2 is not reached. Mask 0xF leaves no working attempt, and the result
// stays -1.
TEST(RecordingDeviceCreation, EachAttemptFailsExactlyWhenItsBitIsSet) {
    struct Case {
        uint32_t Mask;
        int32_t FirstWorking;
    };
    const Case cases[] = {{0x0, 0}, {0x1, 1}, {0x3, 2}, {0x7, 3}, {0xF, -1}, {0x5, 1}};
    for (const Case& c : cases) {
        RecordingDevice device;
        device.SetFailingAttempts(c.Mask);
        int32_t working = -1;
        // The same device object is used for each try, so a failed Create must leave it fit for
        // another one. The test on working ends the loop at the first success; a further Create
        // would hide which attempt came first.
        for (int32_t attempt = 0; attempt < GfxAttemptCount && working < 0; ++attempt)
            if (device.Create(nullptr, {64, 64, true, attempt}))
                working = attempt;
        EXPECT_EQ(working, c.FirstWorking) << "mask " << c.Mask;
        EXPECT_EQ(device.IsCreated(), c.FirstWorking >= 0);
    }
}

// Each row has one value out of range: a zero width, a negative height, a width of 8193, then
// attempts 4 and -1. After the refusal the device must behave as not created, giving null for a
// buffer and false for Clear.
TEST(RecordingDeviceCreation, OutOfRangeSizesAndAttemptsAreRefused) {
    const GfxDeviceParams cases[] = {
        {0, 10, true, 0}, {10, -1, true, 0}, {8193, 10, true, 0}, {10, 10, true, 4}, {10, 10, true, -1}};
    for (const GfxDeviceParams& params : cases) {
        RecordingDevice device;
        EXPECT_FALSE(device.Create(nullptr, params)) << params.Width << "x" << params.Height << " " << params.Attempt;
        EXPECT_FALSE(device.IsCreated());
        EXPECT_EQ(device.CreateVertexBuffer(4, GfxFormatPosition, GfxUsage::Static), nullptr);
        EXPECT_FALSE(device.Clear(0));
    }
}

// A vertex here is 12 bytes of position and 4 of colour, so four of them fill 64 bytes. Each byte
// first gets its own index as value, which makes any byte that a later lock moves or wipes show up
// by number.
TEST_F(RecordingDeviceTest, ALockWithoutDiscardKeepsWhatTheBufferHeld) {
    auto buffer = Device.CreateVertexBuffer(4, GfxFormatPosition | GfxFormatDiffuse, GfxUsage::Dynamic);
    ASSERT_NE(buffer, nullptr);
    for (uint8_t b : buffer->Contents())
        ASSERT_EQ(b, 0) << "a new buffer starts zeroed";
    // Offset 0 with size 0 locks the whole buffer, which is why the loop below may write
    // SizeBytes() bytes through this pointer.
    uint8_t* all = buffer->Lock(0, 0, false);
    ASSERT_NE(all, nullptr);
    for (uint32_t i = 0; i < buffer->SizeBytes(); ++i)
        all[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(buffer->Unlock());

    // Rewrite only the second vertex's position.
    uint8_t* second = buffer->Lock(16, 12, false);
    ASSERT_NE(second, nullptr);
    std::memset(second, 0xEE, 12);
    ASSERT_TRUE(buffer->Unlock());

    const auto contents = buffer->Contents();
    for (uint32_t i = 0; i < buffer->SizeBytes(); ++i) {
        // The second lock covered bytes 16 to 27. The colour of that vertex, at 28 to 31, and the
        // other three vertices must still hold their index values.
        const uint8_t want = i >= 16 && i < 28 ? 0xEE : static_cast<uint8_t>(i);
        EXPECT_EQ(contents[i], want) << "byte " << i;
    }
}

TEST_F(RecordingDeviceTest, LocksOutsideTheBufferOrOfALostBufferGiveNothing) {
    auto buffer = Device.CreateVertexBuffer(4, GfxFormatPosition, GfxUsage::Static);
    ASSERT_NE(buffer, nullptr);
    struct Case {
        uint32_t Offset, Size;
        bool Works;
    };
    // The buffer has 4 times 12, or 48, bytes. A lock at 47 with size 1 reaches the last byte,
    // while offset 48 is refused even with size 0. The last two rows overflow 32 bits: 4 +
    // 0xFFFFFFFF wraps to 3 and 0xFFFFFFF0 + 0x20 wraps to 0x10, so a plain check of the sum would
    // let them through.
    const Case cases[] = {{0, 0, true},   {0, 48, true},           {47, 1, true},
                          {48, 0, false}, {0, 49, false},          {40, 9, false},
                          {49, 0, false}, {4, 0xFFFFFFFFu, false}, {0xFFFFFFF0u, 0x20, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(buffer->Lock(c.Offset, c.Size, false) != nullptr, c.Works) << c.Offset << "+" << c.Size;
        // Ends the lock of a working row so that the next row starts unlocked. After a refused row
        // this call has nothing to end, and its result is ignored.
        buffer->Unlock();
    }
    EXPECT_FALSE(buffer->Unlock()) << "nothing is locked";
    Device.Release();
    EXPECT_TRUE(buffer->Lost());
    EXPECT_EQ(buffer->Lock(0, 0, false), nullptr);
}

// After a reset or release the caller's objects still exist but are marked lost, and the device
// drops its pointers to them. Render states such as lighting are kept, so after a reset a caller
// has to create and bind its resources again but need not set those states again.
TEST_F(RecordingDeviceTest, ResetAndReleaseCutOffLiveResourcesAndForgetThemAsSources) {
    auto vertices = Device.CreateVertexBuffer(4, GfxFormatPosition, GfxUsage::Static);
    auto texture = Device.CreateTexture(8, 8);
    ASSERT_TRUE(Device.SetStreamSource(vertices.get()));
    ASSERT_TRUE(Device.SetTexture(0, texture.get()));
    ASSERT_TRUE(Device.SetLighting(false));
    EXPECT_EQ(Device.LiveResources(), 2u);

    ASSERT_TRUE(Device.Reset(128, 96, false));
    EXPECT_EQ(Device.LiveResources(), 0u);
    EXPECT_TRUE(vertices->Lost());
    EXPECT_TRUE(texture->Lost());
    EXPECT_EQ(Device.State().Stream, nullptr);
    EXPECT_EQ(Device.State().Texture, nullptr);
    EXPECT_FALSE(Device.State().Lighting) << "states survive a reset";
    EXPECT_EQ(Device.BackBufferWidth(), 128);
    EXPECT_FALSE(Device.SetStreamSource(vertices.get())) << "a lost buffer cannot be drawn";

    // What the caller creates again after the reset works as before.
    auto again = Device.CreateVertexBuffer(4, GfxFormatPosition, GfxUsage::Static);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(Device.SetStreamSource(again.get()));
    // One triangle from vertex 1 uses vertices 1 to 3, the last ones in a buffer of four.
    EXPECT_TRUE(Device.DrawPrimitive(GfxPrimitive::TriangleList, 1, 1));
    // Destroying a bound buffer must clear the stream source as well; otherwise the device state
    // would keep a pointer to freed memory.
    again.reset();
    EXPECT_EQ(Device.State().Stream, nullptr) << "a destroyed buffer is no longer the source";
}

TEST_F(RecordingDeviceTest, DrawsThatRunPastTheirBuffersAreRefused) {
    auto vertices = Device.CreateVertexBuffer(6, GfxFormatPosition, GfxUsage::Static);
    auto indices = Device.CreateIndexBuffer(6, GfxUsage::Static);
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    const uint16_t list[6] = {0, 1, 2, 3, 4, 5};
    std::memcpy(indices->Lock(0, 0, false), list, sizeof list);
    ASSERT_TRUE(indices->Unlock());
    Device.SetStreamSource(vertices.get());
    Device.SetIndices(indices.get());

    // With six vertices, a list of 2 triangles needs 6, a strip of 2 from vertex 2 needs 2 + 2 and
    // ends at vertex 5, and a fan of 4 needs 4 + 2. All three end exactly at the buffer's last
    // vertex.
    EXPECT_TRUE(Device.DrawPrimitive(GfxPrimitive::TriangleList, 0, 2));
    EXPECT_TRUE(Device.DrawPrimitive(GfxPrimitive::TriangleStrip, 2, 2));
    EXPECT_TRUE(Device.DrawPrimitive(GfxPrimitive::TriangleFan, 0, 4));
    // The refused draws reach vertex 6, need 8 vertices for 4 lines, ask for no primitives, start
    // so high that adding 1 wraps to 0, or name an unknown primitive type.
    EXPECT_FALSE(Device.DrawPrimitive(GfxPrimitive::TriangleList, 1, 2));
    EXPECT_FALSE(Device.DrawPrimitive(GfxPrimitive::LineList, 0, 4));
    EXPECT_FALSE(Device.DrawPrimitive(GfxPrimitive::PointList, 0, 0));
    EXPECT_FALSE(Device.DrawPrimitive(GfxPrimitive::PointList, 0xFFFFFFFFu, 1));
    EXPECT_FALSE(Device.DrawPrimitive(static_cast<GfxPrimitive>(9), 0, 1));

    struct Case {
        int32_t BaseVertex;
        uint32_t MinIndex, VertexCount, StartIndex, Primitives;
        bool Works;
    };
    // The rows try each limit of an indexed draw. Start 4 with one triangle reads index positions
    // 4 to 6 of a six-entry buffer, and a vertex count of 7 exceeds the six vertices. A base of -1
    // with minimum index 1 fails because the list also holds index 0, whereas a base of -3 works
    // from position 3: indices 3, 4 and 5 become vertices 0, 1 and 2.
    const Case cases[] = {
        {0, 0, 6, 0, 2, true},
        {0, 0, 6, 3, 1, true},
        // Index 5 plus base 1 is vertex 6, past the buffer.
        {1, 0, 5, 0, 2, false},
        {0, 0, 6, 4, 1, false},
        {0, 0, 7, 0, 2, false},
        {-1, 1, 5, 0, 2, false},
        {-3, 3, 3, 3, 1, true},
        {0, 0, 0, 0, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Device.DrawIndexedPrimitive(GfxPrimitive::TriangleList, c.BaseVertex, c.MinIndex, c.VertexCount,
                                              c.StartIndex, c.Primitives),
                  c.Works)
            << "base " << c.BaseVertex << " start " << c.StartIndex << " count " << c.Primitives;

    // A locked buffer is not drawn from, and an index rewritten past the end is caught after its unlock.
    uint8_t* locked = indices->Lock(0, 2, false);
    ASSERT_NE(locked, nullptr);
    EXPECT_FALSE(Device.DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 6, 0, 2));
    const uint16_t far = 600;
    std::memcpy(locked, &far, 2);
    ASSERT_TRUE(indices->Unlock());
    EXPECT_FALSE(Device.DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 6, 0, 2));
    // Index positions 3 to 5 were not rewritten, so this draw still works: the 600 at position 0
    // matters just to draws that read it.
    EXPECT_TRUE(Device.DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 6, 3, 1));
}

// A refused setter must return false, leave the stored state untouched and still be logged. The
// lambdas capture nothing, which lets them convert to the plain function pointer in the table.
TEST_F(RecordingDeviceTest, RefusedStatesLeaveTheStoredValueAsItWas) {
    struct Case {
        const char* Name;
        bool (*Call)(GfxDevice&);
    };
    const Case cases[] = {
        {"unknown source factor", [](GfxDevice& d) { return d.SetSrcBlend(static_cast<GfxBlend>(42)); }},
        {"combined factor as destination", [](GfxDevice& d) { return d.SetDestBlend(GfxBlend::BothSrcAlpha); }},
        {"alpha reference above 255", [](GfxDevice& d) { return d.SetAlphaRef(256); }},
        {"stage 1", [](GfxDevice& d) { return d.SetColorOp(1, GfxTextureOp::Add); }},
        {"unknown operation", [](GfxDevice& d) { return d.SetColorOp(0, static_cast<GfxTextureOp>(0)); }},
        {"light slot 8", [](GfxDevice& d) { return d.LightEnable(8, true); }},
        {"viewport past the back buffer",
         [](GfxDevice& d) {
             return d.SetViewport({60, 0, 5, 10});
         }},
        {"empty viewport",
         [](GfxDevice& d) {
             return d.SetViewport({0, 0, 0, 10});
         }},
        {"point size 0", [](GfxDevice& d) { return d.SetPointSize(0.0f); }},
        {"spot light with theta above phi",
         [](GfxDevice& d) {
             // Range and attenuation get usable values so that the angles alone, theta 1.0 above
             // phi 0.5, are the reason for the refusal.
             GfxLight l;
             l.Type = GfxLightType::Spot;
             l.Range = 10.0f;
             l.Attenuation0 = 1.0f;
             l.Theta = 1.0f;
             l.Phi = 0.5f;
             return d.SetLight(0, l);
         }},
        {"point light without attenuation",
         [](GfxDevice& d) {
             GfxLight l;
             l.Type = GfxLightType::Point;
             l.Range = 10.0f;
             return d.SetLight(0, l);
         }},
    };
    for (const Case& c : cases) {
        // This has to be a copy. State() refers to the device's live state, so a reference would
        // change along with it and the comparisons below would prove nothing.
        const GfxState before = Device.State();
        EXPECT_FALSE(c.Call(Device)) << c.Name;
        const GfxState& after = Device.State();
        EXPECT_EQ(after.SrcBlend, before.SrcBlend) << c.Name;
        EXPECT_EQ(after.DestBlend, before.DestBlend) << c.Name;
        EXPECT_EQ(after.AlphaRef, before.AlphaRef) << c.Name;
        EXPECT_EQ(after.Stage0, before.Stage0) << c.Name;
        EXPECT_EQ(after.Lights, before.Lights) << c.Name;
        EXPECT_EQ(after.LightEnabled, before.LightEnabled) << c.Name;
        EXPECT_EQ(after.Viewport, before.Viewport) << c.Name;
        EXPECT_EQ(after.PointSize, before.PointSize) << c.Name;
        // The suffix with its leading blank is eight characters long, hence the 8. Setter names in
        // the log are longer than that, so the subtraction does not go below zero.
        EXPECT_EQ(Device.Log().back().substr(Device.Log().back().size() - 8), " refused") << c.Name;
    }
}

TEST_F(RecordingDeviceTest, TheLogNamesEveryCallWithItsArguments) {
    // Starts the log afresh so that the expected list begins with the buffer and owes nothing to
    // the setup.
    Device.ClearLog();
    auto buffer = Device.CreateVertexBuffer(3, 0x152, GfxUsage::Dynamic);
    ASSERT_NE(buffer, nullptr);
    buffer->Lock(0, 0, true);
    // The lock covers all three vertices, 108 bytes, but 36 bytes are reported as written, which
    // is one vertex. The log keeps both numbers as the caller gave them.
    buffer->UnlockWritten(36);
    Device.SetAmbient(0xFF010101u);
    Device.SetSrcBlend(GfxBlend::SrcAlpha);
    Device.SetColorOp(0, GfxTextureOp::Modulate);
    Device.SetStreamSource(buffer.get());
    Device.BeginScene();
    // A scene is already open, so this second call must be refused; its log line differs from the
    // first by the suffix alone.
    Device.BeginScene();
    Device.Clear(0xFF102030u);
    Device.DrawPrimitive(GfxPrimitive::TriangleList, 0, 1);
    Device.SetStreamSource(nullptr);
    Device.EndScene();
    const GfxRect dest{0, 0, 64, 32};
    Device.Present(&dest);
    buffer.reset();
    // Formats and colours appear as eight hex digits without a prefix, enum values as decimal
    // numbers, a buffer by its log name and a null source as a dash. A change to this text breaks
    // every comparison with a stored log.
    const std::vector<std::string> want = {
        "CreateVertexBuffer 3 00000152 1 vb1",
        "Lock vb1 0 0 1",
        "UnlockWritten vb1 36",
        "SetAmbient ff010101",
        "SetSrcBlend 5",
        "SetColorOp 0 4",
        "SetStreamSource vb1",
        "BeginScene",
        "BeginScene refused",
        "Clear ff102030",
        "DrawPrimitive 4 0 1",
        "SetStreamSource -",
        "EndScene",
        "Present 0 0 64 32",
        "ReleaseVertexBuffer vb1",
    };
    EXPECT_EQ(Device.Log(), want);
}

TEST_F(RecordingDeviceTest, ClearFillsOnlyTheViewportOfTheBackBuffer) {
    // The viewport covers columns 10 to 13 and rows 5 to 6. The points checked below are its first
    // and last pixel, then the neighbours just right of, below and left of it, which must stay 0.
    ASSERT_TRUE(Device.SetViewport({10, 5, 4, 2}));
    ASSERT_TRUE(Device.Clear(0xFF204080u));
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Device.ReadBackBuffer(rgba, w, h));
    ASSERT_EQ(rgba.size(), static_cast<size_t>(w * h * 4));
    // Reads the first of a pixel's four bytes, the red one, which is 0x20 for the colour
    // 0xFF204080. Widening y first keeps the product in size_t.
    const auto at = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * w + x) * 4]; };
    EXPECT_EQ(at(10, 5), 0x20);
    EXPECT_EQ(at(13, 6), 0x20);
    EXPECT_EQ(at(14, 6), 0);
    EXPECT_EQ(at(10, 7), 0);
    EXPECT_EQ(at(9, 5), 0);
}

TEST_F(RecordingDeviceTest, ResourcesThatOutliveTheirDeviceStayHarmless) {
    std::unique_ptr<GfxTexture> texture;
    {
        // A device of its own is needed here because it has to die at the end of the block while
        // the texture lives on. Its destruction must mark the texture lost and leave it no way
        // back to the device.
        RecordingDevice shortLived;
        ASSERT_TRUE(shortLived.Create(nullptr, {16, 16, false, 0}));
        texture = shortLived.CreateTexture(4, 4);
        ASSERT_NE(texture, nullptr);
    }
    EXPECT_TRUE(texture->Lost());
    // Starts at 1 so that the check below can tell that a failed Lock writes 0 to the pitch.
    uint32_t pitch = 1;
    EXPECT_EQ(texture->Lock(pitch), nullptr);
    EXPECT_EQ(pitch, 0u);
    EXPECT_FALSE(texture->Unlock());
}

TEST_F(RecordingDeviceTest, TexturesArePowersOfTwoUpToTheLimit) {
    struct Case {
        uint32_t Width, Height;
        bool Works;
    };
    // 2048 and 0x80000000 are powers of two, so those rows fail on the size limit, not on the
    // shape. The last one would need 2 to the power of 42 bytes, far more than a 32-bit product
    // can hold.
    const Case cases[] = {{1, 1, true},  {1024, 1024, true}, {2048, 1, false},
                          {3, 4, false}, {0, 4, false},      {512, 0x80000000u, false}};
    for (const Case& c : cases) {
        auto texture = Device.CreateTexture(c.Width, c.Height);
        EXPECT_EQ(texture != nullptr, c.Works) << c.Width << "x" << c.Height;
        if (texture) {
            uint32_t pitch = 0;
            EXPECT_NE(texture->Lock(pitch), nullptr);
            EXPECT_EQ(pitch, c.Width * 4);
            EXPECT_EQ(texture->Contents().size(), static_cast<size_t>(c.Width) * c.Height * 4);
        }
    }
    // With this switch on, sizes that are otherwise valid give null, which lets callers test how
    // they handle a failed creation.
    Device.SetFailResourceCreation(true);
    EXPECT_EQ(Device.CreateTexture(4, 4), nullptr);
    EXPECT_EQ(Device.CreateIndexBuffer(4, GfxUsage::Static), nullptr);
}

} // namespace
} // namespace wx
