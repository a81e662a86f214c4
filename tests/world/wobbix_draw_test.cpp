// Drawing a character and its rolling and glue sounds, on a recording device behind the global renderer that
// keeps what every draw call saw: the world matrix, the bound texture and the first vertices of the stream.

#include "world/wobbix.h"

#include "core/declars.h"
#include "core/mass_file.h"
#include "core/setup.h"
#include "datagen/archive_writer.h"
#include "datagen/ogg_writer.h"
#include "datagen/sample_lib_writer.h"
#include "media/level_media.h"
#include "media/level_sounds.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/sounds.h"
#include "media/tex_lib.h"
#include "platform/audio.h"
#include "platform/displays.h"
#include "platform/gfx.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace wx {
namespace {

// A snapshot taken while the draw call runs. World, Format and Vertices are copies, because the
// device state and the stream may change before the test looks at them. Texture is a borrowed
// pointer, meant for comparing identity.
struct TDrawShot {
    GfxPrimitive Type = GfxPrimitive::TriangleList;
    bool Indexed = false;
    uint32_t Primitives = 0;
    GfxMatrix World;
    const GfxTexture* Texture = nullptr;
    uint32_t Format = 0;
    // The first vertices of the bound stream, as the draw found them.
    std::vector<uint8_t> Vertices;
};

// Takes the place of the plain recording device. Each draw is copied from the current device state
// and then handed on to the base class, whose result is returned unchanged, so the renderer sees
// the same answer as without the recording.
class TShotDevice final : public RecordingDevice {
public:
    std::vector<TDrawShot> Shots;

protected:
    bool Draw(const DrawCall& call) override {
        TDrawShot shot;
        shot.Type = call.Type;
        shot.Indexed = call.Indexed;
        shot.Primitives = call.PrimitiveCount;
        shot.World = Current.World;
        shot.Texture = Current.Texture;
        // A draw without a bound stream is still recorded, with Format 0 and no vertices.
        if (Current.Stream != nullptr) {
            shot.Format = Current.Stream->Format();
            const std::span<const uint8_t> bytes = Current.Stream->Contents();
            // Keeps up to 64 vertices, cut to the stream's length so that a short buffer is not
            // read past its end. Counting starts at the beginning of the stream, not at an offset
            // of the call, and the indices of an indexed draw are not applied.
            const size_t keep = std::min<size_t>(bytes.size(), 64u * Current.Stream->VertexSize());
            shot.Vertices.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
        }
        // The shot is stored before the base class runs, so a draw that the base rejects still
        // counts in Shots.
        Shots.push_back(std::move(shot));
        return RecordingDevice::Draw(call);
    }
};

// The parts of a vertex that the tests compare, unpacked from whatever layout the stream had.
struct TShotVertex {
    TMyPoint Position{};
    uint32_t Colour = 0;
    TMyPoint UV{};
};

// Unpacks one kept vertex, taking the stride and the offsets of colour and first texture
// coordinate from the recorded format, so the tests do not depend on a fixed layout. X and Y are
// the first two floats. An index beyond the kept bytes records a non-fatal failure and gives a
// zeroed vertex, so the calling test goes on.
TShotVertex VertexOf(const TDrawShot& shot, size_t index) {
    TShotVertex vertex;
    const size_t size = GfxVertexSize(shot.Format);
    const uint8_t* at = shot.Vertices.data() + index * size;
    // The whole vertex has to fit: index 7 needs eight times the vertex size in kept bytes.
    if ((index + 1) * size > shot.Vertices.size()) {
        ADD_FAILURE() << "vertex " << index << " was not kept";
        return vertex;
    }
    // The bytes are copied out with memcpy because a byte buffer promises neither the alignment
    // nor the type of a float.
    std::memcpy(&vertex.Position.X, at, 4);
    std::memcpy(&vertex.Position.Y, at + 4, 4);
    std::memcpy(&vertex.Colour, at + GfxDiffuseOffset(shot.Format), 4);
    std::memcpy(&vertex.UV.X, at + GfxTexCoordOffset(shot.Format, 0), 4);
    std::memcpy(&vertex.UV.Y, at + GfxTexCoordOffset(shot.Format, 0) + 4, 4);
    return vertex;
}

// Where the world matrix puts a point (row vectors, as the device takes them).
TMyPoint Transform(const GfxMatrix& m, TMyPoint p) {
    // Row 3 holds the translation. A scale of 1.07 about X = 100 becomes x * 1.07 - 7, which takes
    // 110 to 110.7. Z and W are left out, which is enough for flat, affine drawing.
    return {p.X * m.At(0, 0) + p.Y * m.At(1, 0) + m.At(3, 0), p.X * m.At(0, 1) + p.Y * m.At(1, 1) + m.At(3, 1)};
}

// A level whose material manager is its own member, so the pointer in the base stays valid for as
// long as the level does.
struct TMediaLevel final : TLevelMedia {
    TMediaLevel() { Materials = &MaterialMan; }
    ~TMediaLevel() = default;
    TMaterialMan MaterialMan;
};

// A world that answers from plain public fields. Tests change these between draws, and the next
// call to the body sees the new value. Emitter and Camera are borrowed and may be null.
class TDrawWorld final : public TWobbixWorld {
public:
    TLevelMedia* Media() override { return &MediaLevel; }
    const TWobbix* CameraBody() const override { return Camera; }
    int32_t MatchLevelNumber() const override { return LevelNumber; }
    bool GlueEffectsOff() const override { return GlueOff; }
    TLevelSound* FindLevelSound(int32_t id) override {
        // Id 0 stands for no sound: it finds nothing, even if the emitter's own id were 0.
        return Emitter != nullptr && id != 0 && Emitter->Id == id ? Emitter : nullptr;
    }

    TMediaLevel MediaLevel;
    TLevelSound* Emitter = nullptr;
    const TWobbix* Camera = nullptr;
    int32_t LevelNumber = -1;
    bool GlueOff = false;
};

// X and Y differ, so swapped coordinates show up in the comparisons.
constexpr float CentreX = 100.0f;
constexpr float CentreY = 200.0f;
// Eight vertices lie 45 degrees apart: vertex 0 straight right of the centre, vertex 2 at +Y,
// vertex 4 straight left.
constexpr int32_t RingSize = 8;
constexpr const char* BaseSkinName = "Wobbixs\\TourWobbixs\\wz_0_1.png";

// Points the globals MDX, VisibleRect and TexLib at test objects for the length of one test. What
// the body needs is built before it and torn down after it.
class WobbixDrawTest : public testing::Test {
protected:
    void SetUp() override {
        auto device = std::make_unique<TShotDevice>();
        // The renderer takes ownership of the device, so this is a borrowed pointer. It is good
        // until TearDown sets the renderer's device to null.
        Device = device.get();
        MDX.SetDevice(std::move(device));
        ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
        SavedVisible = VisibleRect;
        // A view far larger than the body, so that it is not skipped as out of sight. The test for
        // that case narrows the rectangle itself.
        VisibleRect = TMyRect{-10000.0f, -10000.0f, 10000.0f, 10000.0f};
        // The data root does not exist, so no picture files are needed. Texture() supplies a
        // device texture where an entry has none.
        Lib = std::make_unique<TTexLib>(MDX, "/nonexistent-data-root");
        SavedLib = TexLib;
        TexLib = Lib.get();
        // The skin has to exist before MakeBody, which puts it on the figure.
        BaseSkin = Texture(BaseSkinName);
        Body = MakeBody();
        // Whatever was drawn during the setup is dropped, so each test counts from zero.
        Device->Shots.clear();
    }

    void TearDown() override {
        // The bodies go first, because they hold pointers to textures of the library. The library
        // goes before the device its textures were created on.
        Other.reset();
        Body.reset();
        TexLib = SavedLib;
        Lib.reset();
        VisibleRect = SavedVisible;
        MDX.SetDevice(nullptr);
    }

    // A registered texture with a device texture of its own, so that draws show which one is bound.
    TMyTexture* Texture(const std::string& name) {
        TMyTexture* texture = Lib->GetItem(Lib->Register(name));
        // A name asked for again keeps the device texture it already has. The size is arbitrary,
        // since the tests compare pointers and not pixels.
        if (texture->D3DTexture == nullptr) {
            texture->D3DTexture = MDX.Device()->CreateTexture(4, 4);
        }
        return texture;
    }

    // A round body of eight vertices, radius 50, at the centre, wearing the base skin.
    std::unique_ptr<TWobbix> MakeBody() {
        auto body = std::make_unique<TWobbix>(&World, 1, 0, CentreX, CentreY, nullptr);
        TWobFigure& figure = *body->Figure;
        figure.SetCount(RingSize);
        // The points are laid out around the origin, and the body gets its world position from
        // PlaceAt. Texture coordinates map the unit circle onto 0 .. 1: vertex 0 gets (1, 0.5) and
        // vertex 4 gets (0, 0.5).
        for (int32_t i = 0; i < RingSize; ++i) {
            const double angle = 2.0 * std::numbers::pi * i / RingSize;
            figure.Points[static_cast<size_t>(i)].X = static_cast<float>(50.0 * std::cos(angle));
            figure.Points[static_cast<size_t>(i)].Y = static_cast<float>(50.0 * std::sin(angle));
            figure.TexCoords[static_cast<size_t>(i)] = {static_cast<float>(0.5 + 0.5 * std::cos(angle)),
                                                        static_cast<float>(0.5 + 0.5 * std::sin(angle))};
        }
        // Triangles and springs are built from the ring, so the count and the points must be set
        // by now.
        figure.BuildFanTriangles();
        figure.BuildSprings();
        figure.Texture = BaseSkin;
        // Placing comes last, when the figure is complete. A body placed earlier would not have
        // the ring of eight to work from.
        body->PlaceAt(true, CentreX, CentreY);
        return body;
    }

    // Picks out the indexed draws, which are those of the body mesh and its blur copies, in
    // drawing order. Glue strands are drawn without indices and drop out. The shots are returned
    // by value, so they outlast a later Shots.clear().
    std::vector<TDrawShot> MeshDraws() const {
        std::vector<TDrawShot> draws;
        for (const TDrawShot& shot : Device->Shots) {
            if (shot.Indexed) {
                draws.push_back(shot);
            }
        }
        return draws;
    }

    TShotDevice* Device = nullptr;
    TMyRect SavedVisible{};
    std::unique_ptr<TTexLib> Lib;
    TTexLib* SavedLib = nullptr;
    TMyTexture* BaseSkin = nullptr;
    TDrawWorld World;
    std::unique_ptr<TWobbix> Body;
    std::unique_ptr<TWobbix> Other;
};

// ---- Body and spin blur ----

TEST_F(WobbixDrawTest, ABodyIsDrawnEnlargedAboutItsCentreInTheBodyGrey) {
    ASSERT_EQ(Body->Count, RingSize);
    // A strong red with alpha C0: if the colour channels leaked through, the grey expected below
    // would not come out.
    Body->BodyColor = 0xC0FF0000u;
    Body->Render();
    const std::vector<TDrawShot> draws = MeshDraws();
    ASSERT_EQ(draws.size(), 1u);
    // A point 10 to the right of the centre lands at 10.7, a scale of 1.07, while Y stays put. A
    // scale about the origin would move both.
    const TMyPoint moved = Transform(draws[0].World, {CentreX + 10.0f, CentreY});
    EXPECT_NEAR(moved.X, CentreX + 10.7f, 1e-3f);
    EXPECT_NEAR(moved.Y, CentreY, 1e-3f);
    // Only the alpha of the body colour is used; the tint is grey, modulated twice.
    EXPECT_EQ(VertexOf(draws[0], 0).Colour, 0xC0929292u);
    // Modulate2x doubles the product of texture and tint, so the grey 0x92 (146) brightens the
    // texture by 2 x 146 / 255, about 1.15.
    EXPECT_EQ(Body->Mesh->Item(0)->Material->ColorOp, static_cast<int32_t>(GfxTextureOp::Modulate2x));
    EXPECT_EQ(Body->TriangleCount, RingSize);
    // Each matrix pushed for the draw has been popped again. A leftover would shift whatever is
    // drawn next.
    EXPECT_EQ(MDX.MatrixDepth(), 0);
}

TEST_F(WobbixDrawTest, TheDarkLevelsTintTheBodyDarker) {
    // Levels 6 and 9 are the ends of the dark range, and 5 and 10 are their neighbours outside it.
    // With doubling, 0x80 leaves the texture about as it is (2 x 128 / 255 = 1.004).
    for (const auto& [level, colour] : {std::pair{5, 0xFF929292u}, std::pair{6, 0xFF808080u}, std::pair{9, 0xFF808080u},
                                        std::pair{10, 0xFF929292u}}) {
        World.LevelNumber = level;
        Device->Shots.clear();
        Body->Render();
        const std::vector<TDrawShot> draws = MeshDraws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(VertexOf(draws[0], 0).Colour, colour) << "level " << level;
    }
}

struct BlurCase {
    float Spin = 0.0f;
    bool Participant = true;
    // Turns of the copies, in radians, in drawing order.
    std::vector<float> Turns;
    // Runs parallel to Turns. Copy v of n, counted from 1, has trunc(255 x (n + 1 - v) / (n + 1) x
    // 0.3). With three copies that is trunc(57.375), trunc(38.25) and trunc(19.125); with four the
    // first is trunc(61.2).
    std::vector<uint32_t> Alphas;
};

TEST_F(WobbixDrawTest, AFastSpinningParticipantLeavesFainterCopiesTurnedBack) {
    // The copies stay 0.125 radians apart whatever the spin. A faster spin adds copies, and its
    // sign decides the side they trail on. The body needs both enough spin and the Participant
    // flag to leave any.
    const std::vector<BlurCase> cases{
        {0.1f, true, {}, {}},
        {0.2f, true, {-0.125f, -0.25f, -0.375f}, {57, 38, 19}},
        {-0.2f, true, {0.125f, 0.25f, 0.375f}, {57, 38, 19}},
        {0.2f, false, {}, {}},
        {0.25f, true, {-0.125f, -0.25f, -0.375f, -0.5f}, {61, 45, 30, 15}},
    };
    for (const BlurCase& blur : cases) {
        SCOPED_TRACE(testing::Message() << "spin " << blur.Spin << " participant " << blur.Participant);
        Body->Participant = blur.Participant;
        Body->Spin = blur.Spin;
        Device->Shots.clear();
        Body->Render();
        const std::vector<TDrawShot> draws = MeshDraws();
        // The body itself is the first draw, at full alpha, and the copies come after it. Hence
        // the + 1 here and in the loop.
        ASSERT_EQ(draws.size(), 1 + blur.Turns.size());
        EXPECT_EQ(VertexOf(draws[0], 0).Colour >> 24, 255u);
        for (size_t v = 0; v < blur.Turns.size(); ++v) {
            const TDrawShot& copy = draws[v + 1];
            // A point right of the centre, scaled 1.07 and turned about the centre.
            const TMyPoint moved = Transform(copy.World, {CentreX + 10.0f, CentreY});
            // The point starts at angle 0 from the centre, so its angle after the transform is the
            // turn itself.
            const double turn = std::atan2(moved.Y - CentreY, moved.X - CentreX);
            EXPECT_NEAR(turn, blur.Turns[v], 1e-4) << "copy " << v + 1;
            EXPECT_NEAR(std::hypot(moved.X - CentreX, moved.Y - CentreY), 10.7, 1e-3);
            EXPECT_EQ(VertexOf(copy, 0).Colour >> 24, blur.Alphas[v]) << "copy " << v + 1;
        }
        EXPECT_EQ(MDX.MatrixDepth(), 0);
    }
}

TEST_F(WobbixDrawTest, TheGateAndTeleportFadesReachTheBodyAndItsCopies) {
    Body->Participant = true;
    Body->Spin = 0.2f;
    Body->BodyColor = 0xC8FFFFFFu;
    // Halfway through the gate the alpha factor is 0.5. It multiplies the body's alpha and,
    // through it, that of the copies.
    Body->GateTravel = 1;
    Body->GateTravelTotal = 2;
    Body->Render();
    std::vector<TDrawShot> draws = MeshDraws();
    ASSERT_EQ(draws.size(), 4u);
    // 200 x 0.5; then trunc(0.5 x 200 x 3/4 x 0.3) = trunc(22.5).
    EXPECT_EQ(VertexOf(draws[0], 0).Colour >> 24, 100u);
    EXPECT_EQ(VertexOf(draws[1], 0).Colour >> 24, 22u);

    // A pending teleport takes over from the gate; its alpha is held to 0 .. 1 of the colour.
    Body->TeleportPending = true;
    // Teleport alpha is measured against 255. Unclamped, 400 would give 200 x 400 / 255 = 313, too
    // much for a byte; held to 1 it leaves 200. The gate values are still set and would have given
    // 100.
    Body->TeleportAlpha = 400;
    Device->Shots.clear();
    Body->Render();
    draws = MeshDraws();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(VertexOf(draws[0], 0).Colour >> 24, 200u);
}

TEST_F(WobbixDrawTest, AnInvisibleBodyOrOneWithoutTextureDrawsNothing) {
    Body->Visible = false;
    Body->Render();
    EXPECT_TRUE(Device->Shots.empty());

    Body->Visible = true;
    // Both the body's texture and its figure's are cleared, so that neither can supply one.
    Body->Texture = nullptr;
    Body->Figure->Texture = nullptr;
    // A glued vertex would normally produce a strand, so the empty recording shows that drawing
    // stops before the glue as well.
    Body->Vertices[0].Glued = true;
    Body->Render();
    EXPECT_TRUE(Device->Shots.empty());
    EXPECT_EQ(MDX.MatrixDepth(), 0);
}

TEST_F(WobbixDrawTest, ABodyOutOfViewStillDrawsItsGlue) {
    // The rectangle lies well away from the body at (100, 200). Being out of view skips the mesh
    // but not the glue, whose single strand is the one draw and the one triangle counted.
    VisibleRect = TMyRect{5000.0f, 5000.0f, 6000.0f, 6000.0f};
    Body->Vertices[3].Glued = true;
    Body->Render();
    ASSERT_EQ(Device->Shots.size(), 1u);
    EXPECT_FALSE(Device->Shots[0].Indexed);
    EXPECT_EQ(Body->TriangleCount, 1);
}

// ---- Skins ----

struct SkinCase {
    const char* Name = "";
    // 0 the body itself is the camera body, 1 another body of the same colour, 2 of another colour, 3 none.
    int32_t Camera = 0;
    // -1: the texture stays; else the variant of the skin.
    int32_t Variant = -1;
    // True when the expected texture is the greyed one from UITextures, false for the one from
    // SkinTextures. It has no effect when Variant is -1.
    bool Desaturated = false;
};

TEST_F(WobbixDrawTest, SkinsFollowTheColourIndexAndTheCameraBodysColour) {
    constexpr int32_t Colour = 2;
    Body->ColorIndex = Colour;
    Other = MakeBody();
    for (int32_t variant = 0; variant < 7; ++variant) {
        // Each variant gets a texture of its own in both tables, so a wrong row or column is seen
        // as a wrong pointer.
        Lib->SkinTextures[Colour][static_cast<size_t>(variant)] =
            Texture("Skins\\full_" + std::to_string(variant) + ".png");
        // UITextures is flat, with seven variants to a colour: colour 2, variant 3 is entry 2 * 7
        // + 3 = 17.
        Lib->UITextures[static_cast<size_t>(Colour * 7 + variant)] =
            Texture("Skins\\grey_" + std::to_string(variant) + ".png");
    }
    // A name ending in "wobball" and exactly two digits is mapped by its number, ignoring case: 12
    // gives variant 3, while 25 and 30 fall back to 0. One digit, three digits or a letter leaves
    // the texture alone. The greyed version appears only when the camera follows a different body
    // of the same colour; the camera body itself keeps full colour.
    const std::vector<SkinCase> cases{
        {BaseSkinName, 0, 0, false},
        {BaseSkinName, 1, 0, true},
        {BaseSkinName, 2, 0, false},
        {BaseSkinName, 3, 0, false},
        {"Faces\\wobball 12.png", 0, 3, false},
        {"Faces\\WOBBALL 12.PNG", 1, 3, true},
        {"Faces\\wobball 30.png", 2, 0, false},
        {"Faces\\wobball 00.png", 2, 0, false},
        {"Faces\\wobball 07.png", 2, 1, false},
        {"Faces\\wobball 08.png", 2, 2, false},
        {"Faces\\wobball 17.png", 2, 4, false},
        {"Faces\\wobball 20.png", 2, 5, false},
        {"Faces\\wobball 24.png", 2, 6, false},
        {"Faces\\wobball 25.png", 2, 0, false},
        {"Faces\\wobball x2.png", 2, -1, false},
        {"Faces\\wobball 1.png", 2, -1, false},
        {"Faces\\wobbalL 123.png", 2, -1, false},
        {"Faces\\smile.png", 2, -1, false},
    };
    for (const SkinCase& skin : cases) {
        SCOPED_TRACE(testing::Message() << skin.Name << " camera " << skin.Camera);
        // Colour 5 merely has to differ from the drawn body's colour 2.
        Other->ColorIndex = skin.Camera == 1 ? Colour : 5;
        World.Camera = skin.Camera == 0 ? Body.get() : skin.Camera == 3 ? nullptr : Other.get();
        TMyTexture* frame = Texture(skin.Name);
        Body->Texture = frame;
        TMyTexture* expected = frame;
        if (skin.Variant >= 0) {
            expected = skin.Desaturated ? Lib->UITextures[static_cast<size_t>(Colour * 7 + skin.Variant)]
                                        : Lib->SkinTextures[Colour][static_cast<size_t>(skin.Variant)];
        }
        Device->Shots.clear();
        // A null texture asks the body to choose its own skin. A texture passed in is drawn in
        // place of that choice.
        Body->DrawMesh(nullptr, 0xFFFFFFFFu);
        EXPECT_EQ(Body->Mesh->Item(0)->Texture, expected);
        ASSERT_EQ(MeshDraws().size(), 1u);
        // Checks the bound device texture as well as the mesh entry, so a skin that was chosen but
        // never bound fails here.
        EXPECT_EQ(MeshDraws()[0].Texture, expected->DeviceTexture());
        EXPECT_TRUE(expected->InUse);
    }
}

TEST_F(WobbixDrawTest, AGivenTextureIsDrawnAtTheBodysDetail) {
    TMyTexture* given = Texture("Objects\\stone.png");
    Body->DetailLevel = 4;
    Body->DrawMesh(given, 0xFFFFFFFFu);
    TMyTexture* drawn = Body->Mesh->Item(0)->Texture;
    // Detail level 4 resolves to a different texture object, yet the in-use mark has to be on the
    // texture that was handed in.
    EXPECT_EQ(drawn, given->GetLOD(4));
    EXPECT_NE(drawn, given);
    EXPECT_TRUE(given->InUse);
}

TEST_F(WobbixDrawTest, AColourIndexOutsideTheSkinTableKeepsTheTexture) {
    // The base skin would be swapped for variant 0 if the index were valid. An index outside the
    // table must leave it unchanged rather than read beyond the rows.
    Body->ColorIndex = 9;
    Body->Texture = BaseSkin;
    Body->DrawMesh(nullptr, 0xFFFFFFFFu);
    EXPECT_EQ(Body->Mesh->Item(0)->Texture, BaseSkin);
}

// ---- Glue strands and overlay ----

TEST_F(WobbixDrawTest, GlueStrandsTieGluedVerticesToTheirAnchors) {
    // Vertices 1 and 2 are neighbours and 5 stands apart, which covers a joined strip and a lone
    // strand in one draw.
    for (const int32_t i : {1, 2, 5}) {
        TWobbixVertex& vertex = Body->Vertices[static_cast<size_t>(i)];
        vertex.Glued = true;
        vertex.GlueX = vertex.X;
        vertex.GlueY = vertex.Y + 20.0f;
        vertex.GlueNormalX = 0.0f;
        vertex.GlueNormalY = -1.0f;
    }
    Body->DrawGlue();
    ASSERT_EQ(Device->Shots.size(), 1u);
    const TDrawShot& glue = Device->Shots[0];
    EXPECT_EQ(glue.Type, GfxPrimitive::TriangleList);
    // Vertex 2 with its glued neighbour 1: two triangles; vertex 5 alone: one; vertex 1 (its next is glued,
    // its previous not) none.
    EXPECT_EQ(glue.Primitives, 3u);
    EXPECT_EQ(Body->TriangleCount, 3);

    // U grows with the vertex index by 5/8 a step, so vertex 1 has 0.625, vertex 2 has 1.25 and
    // vertex 5 has 3.125. V is 0 at the body and 1 at the anchor.
    const float t = 5.0f / RingSize;
    const TWobbixVertex& v1 = Body->Vertices[1];
    const TWobbixVertex& v2 = Body->Vertices[2];
    // The neighbour's corner is pulled a tenth of the way to the centre: vertex 1, at about
    // (135.36, 235.36), is drawn from (131.82, 231.82).
    const TMyPoint inner{v1.X + (Body->CenterX - v1.X) * 0.1f, v1.Y + (Body->CenterY - v1.Y) * 0.1f};
    // The two triangles form a quad between the vertices and their anchors. They share the edge
    // from the inner point to the anchor of vertex 2.
    const std::vector<std::pair<TMyPoint, TMyPoint>> expected{
        {{v2.X, v2.Y}, {2 * t, 0.0f}},         {inner, {1 * t, 0.0f}},
        {{v2.GlueX, v2.GlueY}, {2 * t, 1.0f}}, {inner, {1 * t, 0.0f}},
        {{v2.GlueX, v2.GlueY}, {2 * t, 1.0f}}, {{v1.GlueX, v1.GlueY}, {1 * t, 1.0f}},
    };
    for (size_t k = 0; k < expected.size(); ++k) {
        const TShotVertex vertex = VertexOf(glue, k);
        EXPECT_NEAR(vertex.Position.X, expected[k].first.X, 1e-3f) << k;
        EXPECT_NEAR(vertex.Position.Y, expected[k].first.Y, 1e-3f) << k;
        EXPECT_FLOAT_EQ(vertex.UV.X, expected[k].second.X) << k;
        EXPECT_FLOAT_EQ(vertex.UV.Y, expected[k].second.Y) << k;
        EXPECT_EQ(vertex.Colour, 0xFFFFFFFFu);
    }
    // The lone strand widens across its edge: anchor +- (normal Y, normal X).
    const TWobbixVertex& v5 = Body->Vertices[5];
    // The pair fills stream vertices 0 to 5, so the lone triangle has 6 to 8. The normal is (0,
    // -1), so adding its Y moves vertex 7 left by 1, and subtracting it moves vertex 8 right by 1.
    EXPECT_NEAR(VertexOf(glue, 7).Position.X, v5.GlueX - 1.0f, 1e-4f);
    EXPECT_NEAR(VertexOf(glue, 8).Position.X, v5.GlueX + 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(VertexOf(glue, 8).UV.X, 5 * t);
}

TEST_F(WobbixDrawTest, TheGlueEffectsSwitchHidesTheStrands) {
    // One glued vertex alone would give one triangle, so an empty recording is the work of the
    // switch.
    Body->Vertices[3].Glued = true;
    World.GlueOff = true;
    Body->DrawGlue();
    EXPECT_TRUE(Device->Shots.empty());
    EXPECT_EQ(Body->TriangleCount, 0);
}

TEST_F(WobbixDrawTest, TheOverlayIsAFanOverTheRingInTheOverlayColour) {
    TWobFigure& figure = *Body->Figure;
    figure.OverlayOn = true;
    figure.OverlayTexture = Texture("Overlays\\hat.png");
    figure.OverlayColor = 0xC8102030u;
    Body->TeleportPending = true;
    // 51 / 255 is 0.2, which takes the overlay's alpha of 200 to 40, or 0x28. The colour channels
    // pass through unchanged.
    Body->TeleportAlpha = 51;
    Body->DrawOverlay();
    ASSERT_EQ(Device->Shots.size(), 1u);
    const TDrawShot& fan = Device->Shots[0];
    EXPECT_EQ(fan.Type, GfxPrimitive::TriangleFan);
    // Eight triangles in a fan take ten vertices: the centre, the ring and the first ring vertex
    // once more. That last one, at index RingSize + 1, closes the circle.
    EXPECT_EQ(fan.Primitives, static_cast<uint32_t>(RingSize));
    EXPECT_EQ(fan.Texture, figure.OverlayTexture->DeviceTexture());
    EXPECT_EQ(Body->TriangleCount, RingSize);
    // trunc(200 x 0.2); the centre first, then vertex 0 (straight right of it).
    EXPECT_EQ(VertexOf(fan, 0).Colour, 0x28102030u);
    EXPECT_NEAR(VertexOf(fan, 0).Position.X, Body->CenterX, 1e-3f);
    const TMyPoint extent = figure.OverlayTexture->Frame.Extent;
    // Overlay coordinates are scaled by the frame's extent, its share of the texture. Vertex 0
    // stops at 0.99 of the width instead of reaching the edge, and V stays at the middle.
    EXPECT_NEAR(VertexOf(fan, 1).UV.X, 0.99f * extent.X, 1e-5f);
    EXPECT_NEAR(VertexOf(fan, 1).UV.Y, 0.5f * extent.Y, 1e-5f);
    EXPECT_NEAR(VertexOf(fan, RingSize + 1).Position.X, Body->Vertices[0].X, 1e-5f);

    figure.OverlayOn = false;
    Device->Shots.clear();
    Body->DrawOverlay();
    EXPECT_TRUE(Device->Shots.empty());
}

// ---- Rolling sounds ----

struct RollingCase {
    const char* What = "";
    // Held by value, so a case can use an altered table without touching the defaults.
    TRollingSound Table;
    float Spin = 0.0f;
    int32_t Interval = 0;
    float Volume = 0.0f;
    float Pitch = 0.0f;
};

TEST(RollingSoundTable, IntervalVolumeAndPitchFollowTheSpin) {
    const std::array<TRollingSound, 3> defaults = DefaultRollingSounds();
    TRollingSound exact = defaults[0];
    // A range of 0 .. 75 puts spin 0.125 exactly halfway, as 0.125 x 300 = 37.5. Interval then
    // runs from 70 down to 10, volume from 0 to 100 and pitch from 80 to 120, giving 40, 50 and
    // 100.
    exact.SpinLow = 0.0f;
    exact.SpinHigh = 75.0f;
    TRollingSound flat = defaults[0];
    // 0.0625 x 300 is exact.
    flat.SpinLow = 18.75f;
    flat.SpinHigh = 18.75f;
    const std::vector<RollingCase> cases{
        {"the default table at |spin| x 300 = 42.5", defaults[0], 42.5f / 300.0f, 40, 50.0f, 100.0f},
        {"halfway", exact, 37.5f / 300.0f, 40, 50.0f, 100.0f},
        {"halfway turning the other way", exact, -37.5f / 300.0f, 40, 50.0f, 100.0f},
        {"at rest", defaults[0], 0.0f, 70, 0.0f, 80.0f},
        {"below the range", defaults[0], 4.0f / 300.0f, 70, 0.0f, 80.0f},
        {"beyond the range", defaults[0], 1.0f, 10, 100.0f, 120.0f},
        {"material 1 ends sooner", defaults[1], 41.0f / 300.0f, 10, 100.0f, 120.0f},
        {"a flat table at its spin", flat, 0.0625f, 10, 100.0f, 120.0f},
        {"a flat table above its spin", flat, 0.5f, 10, 100.0f, 120.0f},
        {"a flat table below its spin", flat, 0.062f, 70, 0.0f, 80.0f},
    };
    for (const RollingCase& rolling : cases) {
        const TRollingSoundLevel level = RollingSoundLevel(rolling.Table, rolling.Spin);
        EXPECT_EQ(level.Interval, rolling.Interval) << rolling.What;
        EXPECT_FLOAT_EQ(level.Volume, rolling.Volume) << rolling.What;
        EXPECT_FLOAT_EQ(level.Pitch, rolling.Pitch) << rolling.What;
    }
}

TEST_F(WobbixDrawTest, TheRollingCounterRestartsAfterEachIntervalAndAtRest) {
    // Beyond the range the interval is 10 steps: the counter passes it at the eleventh step, with or without a
    // sound to play.
    Body->Spin = 1.0f;
    for (int32_t step = 1; step <= 10; ++step) {
        Body->UpdateRollingSounds();
        EXPECT_EQ(Body->RollingCounter, step);
    }
    Body->UpdateRollingSounds();
    EXPECT_EQ(Body->RollingCounter, 0);

    // Brings the counter to 1. The spin of 0.005 set next would allow an interval of about 70
    // steps, so the zero afterwards comes from the body being at rest, not from the interval
    // running out.
    Body->UpdateRollingSounds();
    Body->Spin = 0.005f;
    Body->UpdateRollingSounds();
    EXPECT_EQ(Body->RollingCounter, 0);
}

TEST_F(WobbixDrawTest, TheGlueSoundDrawsFromTheTableWithoutASoundManager) {
    TRandomState state;
    // Makes the local state the one that random draws come from while the scope lives, so its
    // TablePosition counts exactly the draws made here.
    TRandomScope scope(state);
    ResetRandomTable();
    // Two draws use up entries 0 and 1, so the next number must be this one.
    const float third = state.Table[2];

    Body->GlueBreaks = 2;
    Body->GlueSoundTimer = 7;
    // Two breaks and a timer of 7 are enough. Both numbers are drawn although nothing can play;
    // otherwise later random events would depend on whether sound is present.
    Body->UpdateRollingSounds();
    EXPECT_EQ(state.TablePosition, 2);
    EXPECT_EQ(Body->GlueBreaks, 0);
    EXPECT_EQ(Body->GlueSoundTimer, 0);
    EXPECT_EQ(NextRandom(), third);

    // Too early, too few breaks, or the effects switched off: no draw.
    ResetRandomTable();
    Body->GlueBreaks = 2;
    Body->GlueSoundTimer = 5;
    Body->UpdateRollingSounds();
    Body->GlueBreaks = 1;
    Body->GlueSoundTimer = 20;
    Body->UpdateRollingSounds();
    EXPECT_EQ(state.TablePosition, 0);
    // With the effects off nothing is drawn from the table, but the breaks are still cleared and
    // cannot pile up until the effects return.
    World.GlueOff = true;
    Body->GlueBreaks = 2;
    Body->GlueSoundTimer = 20;
    Body->UpdateRollingSounds();
    EXPECT_EQ(state.TablePosition, 0);
    EXPECT_EQ(Body->GlueBreaks, 0);
}

// ---- Sounds through a sound manager on an offline mixer ----

constexpr int32_t ToneRate = 22050;
// Must not be 0, which the world treats as no sound.
constexpr int32_t RollingSoundId = 7;

// Adds settings, a sound archive and a sound manager to the drawing fixture. Each is built on the
// one before, and the globals pointing at them are restored when the test ends.
class WobbixSoundTest : public WobbixDrawTest {
protected:
    void SetUp() override {
        WobbixDrawTest::SetUp();
        ASSERT_FALSE(Folder.Path().empty());
        std::filesystem::create_directories(Folder.Path() / "user");
        std::filesystem::create_directories(Folder.Path() / "data");
        FakeDisplayEnumerator::Display display;
        display.Bounds = DisplayBounds{0, 0, 1024, 768};
        display.Desktop = DisplayMode{1024, 768, 32, 60};
        display.Modes = {DisplayMode{1024, 768, 32, 60}};
        display.Name = "display-0";
        display.Primary = true;
        Displays.Displays = {display};
        Settings = std::make_unique<TSetup>((Folder.Path() / "user").string(), Displays);
        Settings->SoundsOn = true;
        Settings->MasterVolume = 100;
        Settings->MusicVolume = 0;
        SavedSetup = wx::Setup;
        // The qualification is needed because testing::Test has a private member named Setup,
        // which would hide the global.
        wx::Setup = Settings.get();

        // ToneRate / 4 is 5512 samples, a quarter of a second in one channel. The five samples
        // share it, because the tests tell them apart by key and not by content.
        const std::vector<uint8_t> tone =
            datagen::WriteOggVorbis(datagen::SinePcm(ToneRate / 4, 1, ToneRate, 441.0, 12000.0), 1, ToneRate);
        std::vector<datagen::SampleLibRecord> records;
        datagen::ArchiveWriter writer;
        for (const std::string path :
             {"FX\\Lep 1.ogg", "FX\\Lep 2.ogg", "FX\\Lep 3.ogg", "FX\\Lep 4.ogg", "Pinks\\roll.ogg"}) {
            datagen::SampleLibRecord record;
            record.Path = path;
            records.push_back(record);
            // The archive entry carries the "Sounds\\" folder, while the library record holds the
            // path below it.
            ASSERT_TRUE(writer.AddFile("Sounds\\" + path, tone));
        }
        ASSERT_TRUE(writer.AddFile("Sounds\\Wobbix.SoundLib", datagen::WriteSampleLib(records)));
        // The archive has to be on disk before TMassFile is created on the folder.
        ASSERT_TRUE(writer.WriteTo((Folder.Path() / "data" / datagen::ArchiveFileName(1)).string()));
        const std::string dataRoot = (Folder.Path() / "data").string() + "/";
        Archives = std::make_unique<TMassFile>(dataRoot);
        SavedMassFile = MassFile;
        MassFile = Archives.get();
        // The offline device needs no sound hardware. The archive is already the current one at
        // this point, so the manager can find its samples.
        Man = std::make_unique<TSoundMan>(dataRoot, std::make_unique<TAudioDevice>(TAudioDevice::Offline()));
        SavedSoundMan = SoundMan;
        SoundMan = Man.get();

        Emitter = std::make_unique<TLevelSound>(&World.MediaLevel, RollingSoundId);
        Emitter->SampleName = "Pinks\\roll.ogg";
        Emitter->Params.InnerRadius = 500.0f;
        Emitter->Params.OuterRadius = 1000.0f;
        Emitter->Params.Volume = 100;
        Emitter->Params.Pitch = 100.0f;
        World.Emitter = Emitter.get();
    }

    void TearDown() override {
        // The body lets go of the sounds that follow it while the manager is still there.
        Body.reset();
        Other.reset();
        World.Emitter = nullptr;
        Emitter.reset();
        // The global is restored before the manager is destroyed, so it never points at a dead
        // object.
        SoundMan = SavedSoundMan;
        Man.reset();
        MassFile = SavedMassFile;
        Archives.reset();
        wx::Setup = SavedSetup;
        Settings.reset();
        // The base teardown resets the bodies again, which does nothing on empty pointers, and
        // then releases the textures and the device.
        WobbixDrawTest::TearDown();
    }

    // Finds one-shot sounds by sample key, given in upper case as the manager keeps it. Entries
    // without a sample are passed over. The pointers are borrowed from the manager and are good
    // while it holds those sounds.
    std::vector<TMySound*> SoundsOf(const std::string& key) const {
        std::vector<TMySound*> sounds;
        for (const std::unique_ptr<TMySound>& sound : Man->OneShots) {
            if (sound->Sample != nullptr && sound->Sample->Key == key) {
                sounds.push_back(sound.get());
            }
        }
        return sounds;
    }

    test::TempFolder Folder{"wobbix-sounds"};
    FakeDisplayEnumerator Displays;
    std::unique_ptr<TSetup> Settings;
    TSetup* SavedSetup = nullptr;
    std::unique_ptr<TMassFile> Archives;
    TMassFile* SavedMassFile = nullptr;
    std::unique_ptr<TSoundMan> Man;
    TSoundMan* SavedSoundMan = nullptr;
    std::unique_ptr<TLevelSound> Emitter;
};

TEST_F(WobbixSoundTest, TheRollingSoundPlaysTheLevelSoundAtTheTablesVolumeAndPitch) {
    TRollingSound& table = Body->RollingSounds[0];
    table.Sound = RollingSoundId;
    table.SpinLow = 0.0f;
    table.SpinHigh = 75.0f;
    // Halfway through the range: every 40 steps, at half volume and the middle pitch.
    Body->Spin = 0.125f;
    // The first update brings the counter to 40, which does not exceed the interval, so nothing
    // plays. The second brings it to 41, which plays the sound and restarts the count.
    Body->RollingCounter = 39;
    Body->UpdateRollingSounds();
    EXPECT_TRUE(SoundsOf("PINKS\\ROLL.OGG").empty());
    Body->UpdateRollingSounds();
    EXPECT_EQ(Body->RollingCounter, 0);
    const std::vector<TMySound*> sounds = SoundsOf("PINKS\\ROLL.OGG");
    ASSERT_EQ(sounds.size(), 1u);
    // The table's 50 and 100 are percentages and arrive as the factors 0.5 and 1.0. The radius
    // comes from the level sound and the position from the body.
    EXPECT_FLOAT_EQ(sounds[0]->VolumeFactor, 0.5f);
    EXPECT_FLOAT_EQ(sounds[0]->FrequencyFactor, 1.0f);
    EXPECT_FLOAT_EQ(sounds[0]->Params.InnerRadius, 500.0f);
    EXPECT_NEAR(sounds[0]->Position.X, Body->CenterX, 1e-4f);
    EXPECT_NEAR(sounds[0]->Position.Y, Body->CenterY, 1e-4f);

    // Material 1 has a table of its own, which names no sound.
    Body->Material = 1;
    // 100 is beyond even the longest interval of 70, so this step is due. The counter restarts,
    // but with no sound named the number of sounds stays at one.
    Body->RollingCounter = 100;
    Body->UpdateRollingSounds();
    EXPECT_EQ(Body->RollingCounter, 0);
    EXPECT_EQ(SoundsOf("PINKS\\ROLL.OGG").size(), 1u);
}

TEST_F(WobbixSoundTest, TheGlueSoundIsChosenByTheTableAndFollowsTheBody) {
    int32_t number = 0;
    float pitchDraw = 0.0f;
    {
        // A separate random state works out the answer beforehand by drawing in the same order as
        // the body: first the sample number, 1 to 4, then the pitch. The block ends this scope
        // before the real one is installed.
        TRandomState expected;
        TRandomScope scope(expected);
        ResetRandomTable();
        number = RandomInt(4) + 1;
        pitchDraw = NextRandom();
    }
    TRandomState state;
    TRandomScope scope(state);
    ResetRandomTable();
    Body->GlueBreaks = 3;
    Body->GlueSoundTimer = 10;
    Body->UpdateRollingSounds();
    EXPECT_EQ(state.TablePosition, 2);
    const std::vector<TMySound*> sounds = SoundsOf("FX\\LEP " + std::to_string(number) + ".OGG");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(Man->OneShots.size(), 1u);
    // The sound holds the address of the body's centre, not a copy, which is how it follows the
    // body.
    EXPECT_EQ(sounds[0]->TrackedPosition, &Body->SoundCentre);
    // The draw raises the pitch factor from 0.95 towards 1.0.
    EXPECT_FLOAT_EQ(sounds[0]->FrequencyFactor, 0.95f + pitchDraw * 0.05f);
    EXPECT_FLOAT_EQ(sounds[0]->VolumeFactor, 1.0f);

    // A body that goes cuts the link first.
    Body.reset();
    EXPECT_EQ(sounds[0]->TrackedPosition, nullptr);
}

} // namespace
} // namespace wx
