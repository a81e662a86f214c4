// The renderer's drawing primitives on the recording device: the state cache, the world-matrix stack, the
// dynamic buffers and their flushes, the buffer registers and the holders' registry.

#include "media/mdx_fixture.h"

#include "media/mdx.h"
#include "media/mdxi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numbers>

namespace wx {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The point is taken as the row vector (X, Y, 0, 1) and multiplied from the left, so row 3 of the
// matrix holds the translation. Z and W of the result are dropped, which is enough for the flat
// transforms tested here.
TMyPoint Transform(const GfxMatrix& m, TMyPoint p) {
    return TMyPoint{p.X * m.At(0, 0) + p.Y * m.At(1, 0) + m.At(3, 0), p.X * m.At(0, 1) + p.Y * m.At(1, 1) + m.At(3, 1)};
}

using MdxStateCacheTest = MdxFixture;

// Each setter runs true, true, false on the same renderer. The second call must be answered from
// the renderer's cache and still return true, and the third must get through because the value
// changed.
TEST_F(MdxStateCacheTest, ARepeatedSetterCallsTheDeviceOnceAndAChangeCallsItAgain) {
    struct Case {
        const char* Name;
        std::function<bool(TMDX&, bool)> Set;
        const char* Call;
    };
    const std::vector<Case> cases = {
        {"lighting", [](TMDX& m, bool v) { return m.SetLighting(v); }, "SetLighting"},
        {"colour operation",
         [](TMDX& m, bool v) { return m.SetColorOp(v ? GfxTextureOp::Modulate : GfxTextureOp::Add); }, "SetColorOp"},
        {"blend", [](TMDX& m, bool v) { return m.SetBlend(GfxBlend::SrcAlpha, v ? GfxBlend::One : GfxBlend::Zero); },
         "SetDestBlend"},
        {"texture wrap", [](TMDX& m, bool v) { return m.SetTextureWrap(v); }, "SetSamplerAddress"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clearing the log makes the counts below belong to one case. They are cumulative within
        // it: one call after two equal settings, two after the change.
        Device->ClearLog();
        EXPECT_TRUE(c.Set(Mdx, true));
        EXPECT_TRUE(c.Set(Mdx, true));
        EXPECT_EQ(Calls(c.Call).size(), 1u);
        EXPECT_TRUE(c.Set(Mdx, false));
        EXPECT_EQ(Calls(c.Call).size(), 2u);
    }
}

TEST_F(MdxStateCacheTest, AFreshDeviceGetsEveryStateSentOnceAlthoughTheValueIsTheOneItStartsWith) {
    // A new device has lighting on; the renderer does not know that until it has said so itself.
    EXPECT_TRUE(Mdx.SetLighting(true));
    // The matcher demands exactly one entry, so a skipped first call and a doubled one both fail.
    EXPECT_THAT(Calls("SetLighting"), ElementsAre("SetLighting 1"));
}

TEST_F(MdxStateCacheTest, ARefusedSourceBlendLeavesTheDestinationAloneAndIsTriedAgain) {
    // The value 99 is not a blend the device accepts. SetBlend sends the source first and gives up
    // when it is refused, so the destination is not sent at all.
    EXPECT_FALSE(Mdx.SetBlend(static_cast<GfxBlend>(99), GfxBlend::Zero));
    EXPECT_THAT(Calls("SetDestBlend"), IsEmpty());
    // Zero is the same destination the refused call named. It must reach the device now, which
    // shows that the failed call did not record Zero in the cache as already sent.
    EXPECT_TRUE(Mdx.SetBlend(GfxBlend::One, GfxBlend::Zero));
    EXPECT_THAT(Calls("SetSrcBlend"), ElementsAre("SetSrcBlend 99 refused", "SetSrcBlend 2"));
    EXPECT_THAT(Calls("SetDestBlend"), ElementsAre("SetDestBlend 1"));
}

TEST_F(MdxStateCacheTest, TheAlphaTestIsOnFromReferenceZeroAndItsReferenceIsScaledTo255) {
    struct Case {
        float Reference;
        bool Enabled;
        int32_t DeviceReference;
    };
    // The scaled reference is cut and not rounded: 0.5 x 255 = 127.5 gives 127. A reference of 3.0
    // would give 765 and is limited to 255, while a negative one turns the test off.
    for (const Case& c : {Case{-1.0f, false, 0}, Case{0.0f, true, 0}, Case{0.5f, true, 127}, Case{1.0f, true, 255},
                          Case{3.0f, true, 255}}) {
        SCOPED_TRACE(c.Reference);
        Mdx.SetAlphaTest(c.Reference);
        EXPECT_EQ(Device->State().AlphaTestEnable, c.Enabled);
        EXPECT_EQ(Device->State().AlphaRef, c.DeviceReference);
    }
}

// A texture whose device object and wrap flag the test sets directly. Texture is a borrowed
// pointer, null for a texture that has no device object, and whoever owns the object must keep it
// alive while it is bound.
struct FakeTexture : TDrawTexture {
    const GfxTexture* Texture = nullptr;
    bool Repeats = false;
    const GfxTexture* DeviceTexture() const override { return Texture; }
    bool Wraps() const override { return Repeats; }
};

TEST_F(MdxStateCacheTest, BindingNoTextureDisablesTheStageAndATextureBringsModulateBack) {
    std::unique_ptr<GfxTexture> texture = Device->CreateTexture(4, 4);
    FakeTexture loaded;
    loaded.Texture = texture.get();
    FakeTexture unloaded;
    // The order matters: binding the unloaded texture first leaves the stage disabled, so the
    // second binding has to restore Modulate itself or the loaded texture would not show.
    EXPECT_TRUE(Mdx.SetTexture(&unloaded));
    EXPECT_EQ(Device->State().Stage0.ColorOp, GfxTextureOp::Disable);
    EXPECT_TRUE(Mdx.SetTexture(&loaded));
    EXPECT_EQ(Device->State().Stage0.ColorOp, GfxTextureOp::Modulate);
    // The loaded texture left Repeats at false, so binding it also selects clamped addressing.
    EXPECT_EQ(Device->State().Sampler0.AddressU, GfxAddress::Clamp);
    EXPECT_EQ(Device->State().Texture, texture.get());
}

using MdxMatrixTest = MdxFixture;

// The first two cases use the same two operations in opposite order. Point (1, 0) moves to (11, 0)
// and turns to (0, 11) in one, and turns to (0, 1) and moves to (10, 1) in the other.
TEST_F(MdxMatrixTest, EachOperationAppliesAfterWhatTheWorldMatrixAlreadyDoes) {
    struct Case {
        const char* Name;
        std::function<void(TMDX&)> Apply;
        TMyPoint From;
        TMyPoint To;
    };
    // Half of pi is a quarter turn, which takes the positive X axis to the positive Y axis.
    const float half = std::numbers::pi_v<float> / 2.0f;
    const std::vector<Case> cases = {
        {"translate, then rotate",
         [&](TMDX& m) {
             m.Translate(10.0f, 0.0f, 0.0f);
             m.RotateZ(half);
         },
         {1.0f, 0.0f},
         {0.0f, 11.0f}},
        {"rotate, then translate",
         [&](TMDX& m) {
             m.RotateZ(half);
             m.Translate(10.0f, 0.0f, 0.0f);
         },
         {1.0f, 0.0f},
         {10.0f, 1.0f}},
        {"half a turn around a point",
         [](TMDX& m) {
             m.RotateZAround({5.0f, 5.0f}, std::numbers::pi_v<float>);
         },
         {6.0f, 5.0f},
         {4.0f, 5.0f}},
        {"scale around a point",
         [](TMDX& m) {
             m.ScaleAround({5.0f, 5.0f}, 2.0f, 3.0f, 1.0f);
         },
         {6.0f, 6.0f},
         {7.0f, 8.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Push and pop bracket each case, so every one starts from the identity matrix and no
        // transform leaks into the next.
        Mdx.PushMatrix();
        c.Apply(Mdx);
        const TMyPoint to = Transform(Mdx.World(), c.From);
        // The sine and cosine of a Single pi are not exactly 0 or 1, hence the tolerance. For the
        // scaling case, offset (1, 1) from the centre (5, 5) becomes (2, 3), which gives (7, 8).
        EXPECT_NEAR(to.X, c.To.X, 1e-4f);
        EXPECT_NEAR(to.Y, c.To.Y, 1e-4f);
        // The device must hold the new world matrix right after the operation, without waiting for
        // a draw.
        EXPECT_EQ(Device->State().World, Mdx.World());
        Mdx.PopMatrix();
        EXPECT_EQ(Mdx.World(), GfxMatrix::Identity());
        EXPECT_EQ(Device->State().World, GfxMatrix::Identity());
    }
}

TEST_F(MdxMatrixTest, PoppingAnEmptyStackChangesNothing) {
    Mdx.Translate(3.0f, 4.0f, 0.0f);
    const GfxMatrix before = Mdx.World();
    // The Translate above has already sent a transform, so the log is cleared to leave just what
    // PopMatrix does.
    Device->ClearLog();
    Mdx.PopMatrix();
    EXPECT_EQ(Mdx.World(), before);
    EXPECT_THAT(Calls("SetTransform"), IsEmpty());
}

// Steps of 1, 2 and 4 make every partial sum different: 7 with all three, 3 after one pop and 1
// after two. A pop that restored the wrong level would therefore show up in the number.
TEST_F(MdxMatrixTest, PushesAndPopsRestoreTheMatricesInReverseOrder) {
    Mdx.Translate(1.0f, 0.0f, 0.0f);
    Mdx.PushMatrix();
    Mdx.Translate(2.0f, 0.0f, 0.0f);
    Mdx.PushMatrix();
    Mdx.Translate(4.0f, 0.0f, 0.0f);
    EXPECT_EQ(Mdx.World().At(3, 0), 7.0f);
    Mdx.PopMatrix();
    EXPECT_EQ(Mdx.World().At(3, 0), 3.0f);
    Mdx.PopMatrix();
    EXPECT_EQ(Mdx.World().At(3, 0), 1.0f);
    EXPECT_EQ(Mdx.MatrixDepth(), 0);
}

using MdxDynamicBufferTest = MdxFixture;

TEST_F(MdxDynamicBufferTest, WritersStopAtTheSlotsCapacity) {
    uint8_t* data = nullptr;
    ASSERT_TRUE(Mdx.LockDynamicBuffer(false, true, false, data));
    const std::vector<TMyPoint> points(DynamicBufferVertices + 10, TMyPoint{1.0f, 2.0f});
    // Ten points too many are offered. The return value is the number of vertices taken, not the
    // number given, so callers can see where the writing stopped.
    EXPECT_EQ(Mdx.AddVertices(points, 0xFFFFFFFFu), DynamicBufferVertices);
    const std::vector<float> values(4, 0.0f);
    // Four floats are two points, but the slot is already full, so none is taken and the written
    // count stays as it was.
    EXPECT_EQ(Mdx.AddVerticesFromArray(values, 0xFFFFFFFFu), 0);
    EXPECT_EQ(Mdx.WrittenVertices(), DynamicBufferVertices);
    Mdx.FlushDynamicBuffer(DynamicBufferVertices, GfxPrimitive::PointList);
    // The logged numbers are the primitive type, the first vertex and the primitive count. A point
    // list makes one primitive of each vertex.
    EXPECT_THAT(Calls("DrawPrimitive"), ElementsAre("DrawPrimitive 1 0 64000"));
}

TEST_F(MdxDynamicBufferTest, AFlushDrawsNoMorePrimitivesThanTheWrittenVerticesMake) {
    struct Case {
        const char* Name;
        int32_t Written;
        int32_t Requested;
        GfxPrimitive Type;
        // The logged draw; empty for none.
        std::string Draw;
        // A vertex in this slot takes 16 bytes, and the vertices the draw uses are counted, not
        // all those written. Three points make one line of two vertices, so 2 x 16 = 32 bytes are
        // sent and the third point is left behind.
        uint32_t BytesSent;
    };
    // The limit depends on the type: half the points for lines, a third for triangles, and two
    // fewer than the points for a fan. Four fan points therefore give two triangles, however many
    // are requested.
    const std::vector<Case> cases = {
        {"lines cut to the points written", 3, 5, GfxPrimitive::LineList, "DrawPrimitive 2 0 1", 32},
        {"triangles as asked", 6, 2, GfxPrimitive::TriangleList, "DrawPrimitive 4 0 2", 96},
        {"a fan cut to its points", 4, 9, GfxPrimitive::TriangleFan, "DrawPrimitive 6 0 2", 64},
        {"nothing asked", 6, 0, GfxPrimitive::TriangleList, "", 0},
        {"too few points for one triangle", 2, 1, GfxPrimitive::TriangleList, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        uint8_t* data = nullptr;
        ASSERT_TRUE(Mdx.LockDynamicBuffer(false, true, false, data));
        const std::vector<TMyPoint> points(static_cast<size_t>(c.Written), TMyPoint{1.0f, 1.0f});
        Mdx.AddVertices(points, 0xFF00FF00u);
        Device->ClearLog();
        Mdx.FlushDynamicBuffer(c.Requested, c.Type);
        const std::vector<std::string> draws = Calls("DrawPrimitive");
        EXPECT_EQ(draws, c.Draw.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Draw});
        // The unlock is logged also when nothing is drawn, with 0 bytes. The assertion protects
        // the access to element 0 on the next line.
        ASSERT_EQ(Calls("UnlockWritten").size(), 1u);
        EXPECT_TRUE(Calls("UnlockWritten")[0].ends_with(" " + std::to_string(c.BytesSent)));
        // The buffer has to be unlocked even after a flush without a draw, because the next case
        // locks the same slot again.
        EXPECT_FALSE(Mdx.DynamicHolder(ColourSlot)->Buffer->IsLocked());
    }
}

TEST_F(MdxDynamicBufferTest, AFlushAfterWritingThroughTheLockedMemoryIsCutToTheBuffer) {
    uint8_t* data = nullptr;
    ASSERT_TRUE(Mdx.LockDynamicBuffer(true, true, true, data));
    // No writer was called, so there is no written count to go by and the buffer's capacity is the
    // limit: 64000 / 3 gives 21333 whole triangles instead of 70000.
    Mdx.FlushDynamicBuffer(70000, GfxPrimitive::TriangleList);
    EXPECT_THAT(Calls("DrawPrimitive"), ElementsAre("DrawPrimitive 4 0 21333"));
}

TEST_F(MdxDynamicBufferTest, AQuadBatchBeyondTheIndexBufferIsDrawnInRuns) {
    uint8_t* data = nullptr;
    ASSERT_TRUE(Mdx.LockDynamicBuffer(false, true, true, data));
    // The index buffer covers 10666 quads, that is 42664 vertices and 21332 triangles. The second
    // run reuses the indices from 0 with base vertex 42664 and draws the other 5334 quads: 21336
    // vertices, 10668 triangles, 32000 in total.
    Mdx.FlushDynamicQuads(32000, DynamicBufferVertices, GfxPrimitive::TriangleList);
    EXPECT_THAT(Calls("DrawIndexedPrimitive"), ElementsAre("DrawIndexedPrimitive 4 0 0 42664 0 21332",
                                                           "DrawIndexedPrimitive 4 42664 0 21336 0 10668"));
}

TEST_F(MdxDynamicBufferTest, AQuadFlushIsCutToTheVerticesWritten) {
    uint8_t* data = nullptr;
    ASSERT_TRUE(Mdx.LockDynamicBuffer(false, true, false, data));
    const std::vector<TMyPoint> points(7, TMyPoint{1.0f, 1.0f});
    Mdx.AddVertices(points, 0xFFFFFFFFu);
    // The fourth triangle would use vertices 4, 6 and 7, and just 0 to 6 were written, so the four
    // requested triangles become three.
    Mdx.FlushDynamicQuads(4, 8, GfxPrimitive::TriangleList);
    // One whole quad and the first triangle of the second.
    EXPECT_THAT(Calls("DrawIndexedPrimitive"), ElementsAre("DrawIndexedPrimitive 4 0 0 7 0 3"));
}

TEST_F(MdxDynamicBufferTest, AFlushWhoseTextureTheDeviceRefusesDrawsNothing) {
    std::unique_ptr<GfxTexture> texture = Device->CreateTexture(4, 4);
    // A texture of another device is refused.
    RecordingDevice other;
    other.Create(nullptr, GfxDeviceParams{8, 8, false, 0});
    std::unique_ptr<GfxTexture> foreign = other.CreateTexture(4, 4);
    FakeTexture refused;
    refused.Texture = foreign.get();
    uint8_t* data = nullptr;
    ASSERT_TRUE(Mdx.LockDynamicBuffer(false, true, false, data));
    const std::vector<TMyPoint> points(3, TMyPoint{1.0f, 1.0f});
    // Three points are enough for the one triangle requested, so the refused texture is the
    // remaining reason for drawing nothing. The slot must be unlocked all the same.
    Mdx.AddVertices(points, 0xFFFFFFFFu);
    Mdx.FlushDynamicBuffer(1, GfxPrimitive::TriangleList, &refused);
    EXPECT_THAT(Calls("DrawPrimitive"), IsEmpty());
    EXPECT_FALSE(Mdx.DynamicHolder(ColourSlot)->Buffer->IsLocked());
}

TEST_F(MdxDynamicBufferTest, TheQuadIndicesMakeTwoTrianglesOfEveryFourVertices) {
    const std::span<const uint8_t> bytes = Mdx.QuadIndices()->Buffer->Contents();
    ASSERT_EQ(bytes.size(), static_cast<size_t>(QuadIndexBytes));
    // Indices are 16 bits wide and are copied out of the byte view, which avoids reading through a
    // misaligned or wrongly typed pointer.
    auto index = [&](size_t i) {
        uint16_t value = 0;
        std::memcpy(&value, bytes.data() + 2 * i, 2);
        return value;
    };
    EXPECT_EQ((std::vector<uint16_t>{index(0), index(1), index(2), index(3), index(4), index(5), index(6)}),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4}));
    // This is the position of the last quad's first index. Its sixth index must name that quad's
    // fourth vertex, four vertices per quad before it plus 3.
    const size_t last = 6 * (QuadIndexQuads - 1);
    EXPECT_EQ(index(last + 5), 4 * (QuadIndexQuads - 1) + 3);
    // Entries behind the last whole quad belong to no triangle and must be zero.
    for (size_t i = 6 * QuadIndexQuads; i < QuadIndexBytes / 2; i++) {
        EXPECT_EQ(index(i), 0);
    }
}

TEST_F(MdxDynamicBufferTest, SlotsWithANormalFaceTheEyeAndEverySlotLiesAtDepthZero) {
    const TMDX_VertexBuffer* holder = Mdx.DynamicHolder(7);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->Buffer, nullptr);
    EXPECT_EQ(holder->Buffer->Format(), 0x152u);
    const std::span<const uint8_t> bytes = holder->Buffer->Contents();
    // Looking at the last vertex shows that the whole buffer was prepared and not just its start.
    // A vertex takes 36 bytes here, and the four floats from byte 8 are its Z followed by the
    // three parts of the normal.
    const size_t lastVertex = static_cast<size_t>(DynamicBufferVertices - 1) * 36;
    std::array<float, 4> zAndNormal{};
    std::memcpy(zAndNormal.data(), bytes.data() + lastVertex + 8, sizeof(zAndNormal));
    EXPECT_EQ(zAndNormal, (std::array<float, 4>{0.0f, 0.0f, 0.0f, -1.0f}));
}

using MdxDrawingCallTest = MdxFixture;

TEST_F(MdxDrawingCallTest, LinesTakeWholePointsAndWholePairsOfThem) {
    struct Case {
        size_t Floats;
        std::vector<std::string> Draws;
    };
    // Three floats make one point and no line. The fifth float of 5 is half a point and the third
    // point of 6 has no partner, so both are dropped without an extra draw.
    for (const Case& c : {Case{3, {}}, Case{4, {"DrawPrimitive 2 0 1"}}, Case{5, {"DrawPrimitive 2 0 1"}},
                          Case{6, {"DrawPrimitive 2 0 1"}}, Case{8, {"DrawPrimitive 2 0 2"}}}) {
        SCOPED_TRACE(c.Floats);
        Device->ClearLog();
        const std::vector<float> values(c.Floats, 1.0f);
        Mdx.DrawLines(values, 0xFFFFFFFFu);
        EXPECT_EQ(Calls("DrawPrimitive"), c.Draws);
    }
}

TEST_F(MdxDrawingCallTest, APolylineOfTwoPointsGoesThereAndBackWhenClosed) {
    const std::vector<TMyPoint> points{{0.0f, 0.0f}, {10.0f, 0.0f}};
    Mdx.DrawPolyline(points, 0xFFFFFFFFu, true);
    Mdx.DrawPolyline(points, 0xFFFFFFFFu, false);
    // A single point has no segment even when closed. It must add no entry, which is why the log
    // below holds two draws for three calls.
    Mdx.DrawPolyline(std::span<const TMyPoint>(points).first(1), 0xFFFFFFFFu, true);
    EXPECT_THAT(Calls("DrawPrimitive"), ElementsAre("DrawPrimitive 2 0 2", "DrawPrimitive 2 0 1"));
}

// Eight floats are four points, but there are three colours. Three points remain, and they make
// one whole line.
TEST_F(MdxDrawingCallTest, ColouredLinesDrawOnlyThePointsThatHaveAColour) {
    const std::vector<float> values(8, 1.0f);
    const std::vector<uint32_t> colors{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    Mdx.DrawColouredLines(values, colors);
    EXPECT_THAT(Calls("DrawPrimitive"), ElementsAre("DrawPrimitive 2 0 1"));
}

TEST_F(MdxDrawingCallTest, AFilledRectangleIsAFanOfItsCornersInTheColourWithLightingOff) {
    // Lighting is switched on first, so that finding it off afterwards proves that FillRect
    // changed it.
    Mdx.SetLighting(true);
    Mdx.FillRect(TMyRect{1.0f, 2.0f, 3.0f, 4.0f}, 0x80112233u);
    // Three fan triangles take 3 + 2 = 5 vertices, one more than the rectangle has corners.
    EXPECT_THAT(Calls("DrawPrimitive"), ElementsAre("DrawPrimitive 6 0 3"));
    EXPECT_FALSE(Device->State().Lighting);
    EXPECT_EQ(Device->State().Stage0.ColorOp, GfxTextureOp::Disable);
    const std::span<const uint8_t> bytes = Mdx.DynamicHolder(ColourSlot)->Buffer->Contents();
    std::array<float, 2> corner{};
    uint32_t color = 0;
    // Vertex 2 starts at byte 32 and is the corner opposite the first one, right and bottom. Its
    // colour follows the three position floats, at byte 32 + 12 = 44.
    std::memcpy(corner.data(), bytes.data() + 2 * 16, sizeof(corner));
    std::memcpy(&color, bytes.data() + 2 * 16 + 12, sizeof(color));
    EXPECT_EQ(corner, (std::array<float, 2>{3.0f, 4.0f}));
    EXPECT_EQ(color, 0x80112233u);
}

using MdxRegisterTest = MdxFixture;

TEST_F(MdxRegisterTest, AHolderIsListedOnceAndLeavesTheRegisterWhenItIsDestroyed) {
    const int32_t before = Mdx.VertexRegisterCount();
    // Just the address of this variable matters: it is the key under which the holder is listed.
    int owner = 0;
    {
        TMDX_VertexBuffer holder;
        ASSERT_TRUE(Mdx.CreateVertexBuffer(10, GfxFormatPosition, &holder, &owner));
        // Creating again in the same holder replaces its buffer, now 20 vertices long, and must
        // reuse the existing entry.
        ASSERT_TRUE(Mdx.CreateVertexBuffer(20, GfxFormatPosition, &holder, &owner));
        EXPECT_EQ(Mdx.VertexRegisterCount(), before + 1);
        EXPECT_EQ(holder.Buffer->VertexCount(), 20u);
    }
    EXPECT_EQ(Mdx.VertexRegisterCount(), before);
    // The holder is already gone when its owner is forgotten. The call must find nothing to remove
    // and leave the other entries alone.
    Mdx.ForgetOwner(&owner);
    EXPECT_EQ(Mdx.VertexRegisterCount(), before);
}

// The holders at 0, 2 and 5 belong to the forgotten owner. The rest must close up as 1, 3, 4, so a
// removal that moved the last entry into the gap would fail here.
TEST_F(MdxRegisterTest, ForgettingAnOwnerKeepsTheOtherPairsInTheirOrder) {
    int level = 0;
    int other = 0;
    std::array<TMDX_VertexBuffer, 6> holders;
    const std::array<const int*, 6> owners{&level, &other, &level, &other, &other, &level};
    const int32_t before = Mdx.VertexRegisterCount();
    for (size_t i = 0; i < holders.size(); i++) {
        ASSERT_TRUE(Mdx.CreateVertexBuffer(4, GfxFormatPosition, &holders[i], owners[i]));
    }
    Mdx.ForgetOwner(&level);
    ASSERT_EQ(Mdx.VertexRegisterCount(), before + 3);
    EXPECT_EQ(Mdx.VertexRegisterHolder(before), &holders[1]);
    EXPECT_EQ(Mdx.VertexRegisterHolder(before + 1), &holders[3]);
    EXPECT_EQ(Mdx.VertexRegisterHolder(before + 2), &holders[4]);
}

TEST_F(MdxRegisterTest, StaticBuffersNeedAHolderAndAtLeastOneIndex) {
    TMDX_IndexBuffer indices;
    EXPECT_FALSE(Mdx.CreateVertexBuffer(4, GfxFormatPosition, nullptr, this));
    EXPECT_FALSE(Mdx.CreateIndexBuffer(0, &indices, this));
    EXPECT_FALSE(Mdx.CreateIndexBuffer(6, nullptr, this));
    EXPECT_TRUE(Mdx.CreateIndexBuffer(6, &indices, this));
    TMDX_VertexBuffer vertices;
    // This vertex holder was never given a buffer, so the draw has to report failure although the
    // index buffer exists.
    EXPECT_FALSE(Mdx.DrawIndexedBuffer(&vertices, &indices, 2, 4, 0, GfxPrimitive::TriangleList));
}

// A holder that counts its releases.
class CountingHolder : public TMDX_Resource {
public:
    void Release() override { Releases++; }
    int Releases = 0;
};

TEST(MdxResourceRegistryTest, TheListGrowsBy512EntriesBeforeItFills) {
    TMDX_All_Resources registry;
    // The vector gets its full size at once because the registry keeps pointers to the elements,
    // which growing the vector would invalidate.
    std::vector<CountingHolder> holders(512);
    registry.Register(&holders[0]);
    EXPECT_EQ(registry.Capacity(), 512);
    for (size_t i = 1; i < 511; i++) {
        registry.Register(&holders[i]);
    }
    EXPECT_EQ(registry.Capacity(), 512);
    // With 511 entries the next registration enlarges the list by 512 to 1023, while one place is
    // still free. The list is thus not filled to its last place.
    registry.Register(&holders[511]);
    EXPECT_EQ(registry.Capacity(), 1023);
    EXPECT_EQ(registry.Count(), 512);
}

TEST(MdxResourceRegistryTest, RemovingAHolderMovesTheLastIntoItsPlaceAndReleaseAllReachesEachOnce) {
    TMDX_All_Resources registry;
    std::array<CountingHolder, 4> holders;
    for (CountingHolder& holder : holders) {
        registry.Register(&holder);
    }
    // Registering a holder a second time must not add an entry: four holders less the one removed
    // leave three. ReleaseAll would otherwise reach this one twice.
    registry.Register(&holders[2]);
    registry.Unregister(&holders[1]);
    ASSERT_EQ(registry.Count(), 3);
    EXPECT_EQ(registry.Entry(1), &holders[3]);
    EXPECT_EQ(registry.Entry(3), nullptr);
    registry.ReleaseAll();
    EXPECT_EQ(holders[0].Releases, 1);
    EXPECT_EQ(holders[1].Releases, 0);
    EXPECT_EQ(holders[2].Releases, 1);
    EXPECT_EQ(holders[3].Releases, 1);
}

TEST_F(MdxRegisterTest, EveryHolderIsInTheRegistryUntilItIsDestroyedAndReleaseAllEmptiesIt) {
    const int32_t before = AllResources.Count();
    {
        TMDX_VertexBuffer holder;
        // Constructing the holder is enough to list it, before any buffer is created in it.
        EXPECT_EQ(AllResources.Count(), before + 1);
        ASSERT_TRUE(Mdx.CreateVertexBuffer(4, GfxFormatPosition, &holder, this));
        AllResources.ReleaseAll();
        EXPECT_EQ(holder.Buffer, nullptr);
        // The second pass meets a holder whose buffer is already null and has to leave it so.
        // Releasing does not remove the holder from the list; its destructor does.
        AllResources.ReleaseAll();
        EXPECT_EQ(holder.Buffer, nullptr);
    }
    EXPECT_EQ(AllResources.Count(), before);
}

} // namespace
} // namespace wx
