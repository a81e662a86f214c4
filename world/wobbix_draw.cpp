// Drawing a character and its rolling and glue noises.
//
// A body is drawn as its render mesh, slightly enlarged about the centre, with the skin texture its player
// colour gives it. A fast-spinning participant leaves motion-blur copies behind: the same mesh turned back
// by an eighth of a radian per copy, each fainter than the last. The glue strands tie every glued vertex to
// its anchor, and the figure's overlay picture is laid over the body in a pass of its own.
//
// The rolling sound is a level sound repeated at an interval that shortens with the spin. Its choice of
// table, volume and pitch needs no random draw. The glue sound picks its sample and pitch from the random
// table; those draws are part of the simulation, so they are made into locals before the sound manager is
// asked, and the manager (which may be off, missing or out of buffers) never decides whether they happen.

#include "world/wobbix.h"

#include "core/det_math.h"
#include "core/trace.h"
#include "media/level_media.h"
#include "media/level_sounds.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/sounds.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "platform/gfx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace wx {

namespace {

// Trace numbers of this file, above those of the body model.
constexpr int32_t TraceDraw = TraceWobbix + 900;

// The drawn body is this much larger than its outline, so that the skin's soft edge covers the ring.
constexpr float BodyDrawScale = 1.07f;
// Turn of one blur copy against the previous one, in radians.
constexpr float BlurStep = 0.125f;
constexpr float BlurAlphaFactor = 0.3f;
// The registry's fixed glue texture.
constexpr int32_t GlueTextureSlot = 129;
// The built-in levels drawn with a darker body tint.
constexpr int32_t DarkLevelFirst = 6;
constexpr int32_t DarkLevelLast = 9;
constexpr uint8_t DarkBodyGrey = 128;
constexpr uint8_t BodyGrey = 146;

constexpr uint32_t GlueVertexFormat = GfxFormatPosition | GfxFormatDiffuse | GfxFormatTex1;
constexpr uint32_t OpaqueWhite = 0xFFFFFFFFu;
// The message over a body: its size in level units per font unit, its gap above the body, its colours
// (white over a pale yellow) and the steps over which it fades out at its end.
constexpr float MessageScale = 1.0f;
constexpr float MessageGap = 12.0f;
constexpr uint32_t MessageTop = 0xFFFFFFFFu;
constexpr uint32_t MessageBottom = 0xFFFFF0A0u;
constexpr int32_t MessageFadeSteps = 30;

uint8_t AlphaOf(uint32_t colour) {
    return static_cast<uint8_t>(colour >> 24);
}

uint32_t WithAlpha(uint32_t colour, int32_t alpha) {
    return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24);
}

// The skin variant of a face frame numbered n ("wobball NN.png").
int32_t FaceFrameVariant(int32_t n) {
    if (n <= 3) {
        return 0;
    }
    if (n <= 7) {
        return 1;
    }
    if (n <= 10) {
        return 2;
    }
    if (n <= 14) {
        return 3;
    }
    if (n <= 17) {
        return 4;
    }
    if (n <= 20) {
        return 5;
    }
    if (n <= 24) {
        return 6;
    }
    return 0;
}

std::string LowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The skin variant the texture's file name asks for, or -1 when the name is not a skin name.
int32_t SkinVariantOf(const TMyTexture& texture) {
    const std::string name = LowerCase(texture.UpperFileName);
    if (name == "wz_0_1.png") {
        return 0;
    }
    constexpr const char* FacePrefix = "wobball ";
    if (name.size() == 14 && name.starts_with(FacePrefix) && IsDigit(name[8]) && IsDigit(name[9])) {
        return FaceFrameVariant((name[8] - '0') * 10 + (name[9] - '0'));
    }
    return -1;
}

void WriteGlueVertex(uint8_t*& data, TMyPoint position, float u, float v) {
    const std::array<float, 3> xyz{position.X, position.Y, 0.0f};
    const std::array<float, 2> uv{u, v};
    const uint32_t colour = OpaqueWhite;
    std::memcpy(data, xyz.data(), sizeof(xyz));
    std::memcpy(data + GfxDiffuseOffset(GlueVertexFormat), &colour, sizeof(colour));
    std::memcpy(data + GfxTexCoordOffset(GlueVertexFormat, 0), uv.data(), sizeof(uv));
    data += GfxVertexSize(GlueVertexFormat);
}

// The fade of a body that travels through a magic gate or teleports, 0 .. 1.
float TravelFade(const TWobbix& body) {
    float fade = 1.0f;
    if (body.GateTravel > 0 && body.GateTravelTotal > 0) {
        fade = static_cast<float>(body.GateTravel) / static_cast<float>(body.GateTravelTotal);
    }
    if (body.TeleportPending) {
        fade = static_cast<float>(body.TeleportAlpha) / 255.0f;
    }
    return ClampFloat(0.0f, 1.0f, fade);
}

TMaterialMan* MaterialsOf(TWobbixWorld* level) {
    TLevelMedia* media = level != nullptr ? level->Media() : nullptr;
    return media != nullptr ? media->Materials : nullptr;
}

} // namespace

// ---- Rolling-sound table ----

TRollingSoundLevel RollingSoundLevel(const TRollingSound& table, float spin) {
    const float speed = std::fabs(spin) * 300.0f;
    float t = 0.0f;
    if (table.SpinHigh == table.SpinLow) {
        // A table without a range switches from the low to the high end at its one spin value.
        t = speed >= table.SpinLow ? 1.0f : 0.0f;
    } else {
        t = ClampFloat(0.0f, 1.0f, (speed - table.SpinLow) / (table.SpinHigh - table.SpinLow));
    }
    TRollingSoundLevel level;
    const float intervalRange = static_cast<float>(table.IntervalHigh) - static_cast<float>(table.IntervalLow);
    level.Interval = TruncInt(static_cast<double>(static_cast<float>(table.IntervalLow) + (1.0f - t) * intervalRange));
    level.Volume = table.VolumeLow + (table.VolumeHigh - table.VolumeLow) * t;
    level.Pitch = table.PitchLow + t * (table.PitchHigh - table.PitchLow);
    return level;
}

// ---- Drawing ----

void TWobbix::Render() {
    Trace(TraceDraw + 1);
    if (!Visible) {
        return;
    }
    TriangleCount = 0;
    const float fade = TravelFade(*this);
    if (Mesh == nullptr || Mesh->Count() == 0) {
        return;
    }
    TMesh* first = Mesh->Item(0);
    if (first != nullptr && first->IsVisible()) {
        if (CurrentTexture() == nullptr) {
            return;
        }
        const TMyPoint centre{CenterX, CenterY};
        MDX.PushMatrix();
        MDX.ScaleAround(centre, BodyDrawScale, BodyDrawScale, 1.0f);
        DrawMesh(nullptr,
                 WithAlpha(BodyColor, TruncInt(static_cast<double>(static_cast<float>(AlphaOf(BodyColor)) * fade))));
        if (Participant) {
            const float step = Spin >= 0.0f ? BlurStep : -BlurStep;
            const int32_t copies = TruncInt(static_cast<double>(std::fabs(Spin) * 30.0f)) - 3;
            const auto bodyAlpha = static_cast<float>(AlphaOf(BodyColor));
            for (int32_t v = 1; v <= copies; ++v) {
                MDX.PushMatrix();
                MDX.Translate(-centre.X, -centre.Y, 0.0f);
                MDX.RotateZ(-static_cast<float>(v) * step);
                MDX.Translate(centre.X, centre.Y, 0.0f);
                const float falloff = 1.0f - static_cast<float>(v) / static_cast<float>(copies + 1);
                const float alpha = std::min(255.0f, std::max(0.0f, bodyAlpha * falloff * BlurAlphaFactor));
                DrawMesh(nullptr, WithAlpha(BodyColor, TruncInt(static_cast<double>(fade * alpha))));
                MDX.PopMatrix();
            }
            if (copies >= 1) {
                UpdateMesh();
            }
        }
        MDX.PopMatrix();
    }
    DrawGlue();
    DrawMessage();
}

void TWobbix::DrawMesh(TMyTexture* texture, uint32_t color) {
    Trace(TraceDraw + 2);
    TMesh* mesh = Mesh != nullptr ? Mesh->Item(0) : nullptr;
    if (mesh == nullptr) {
        return;
    }
    TMyTexture* chosen = texture != nullptr ? texture : CurrentTexture();
    if (chosen != nullptr && TexLib != nullptr) {
        const int32_t variant = SkinVariantOf(*chosen);
        if (variant >= 0 && ColorIndex >= 0 && ColorIndex < static_cast<int32_t>(TexLib->SkinTextures.size())) {
            // A player sees the bodies that share its colour desaturated, so that its own stands out. Without a
            // camera body there is no such body: every skin is the full one.
            const TWobbix* camera = Level != nullptr ? Level->CameraBody() : nullptr;
            const bool fullSkin = camera == nullptr || camera == this || camera->ColorIndex != ColorIndex;
            TMyTexture* skin = nullptr;
            if (fullSkin) {
                skin = TexLib->SkinTextures[static_cast<size_t>(ColorIndex)][static_cast<size_t>(variant)];
            } else {
                skin = TexLib->UITextures[static_cast<size_t>(ColorIndex * 7 + variant)];
            }
            if (skin != nullptr) {
                chosen = skin;
            }
        }
    }
    mesh->SetTexture(chosen);
    if (mesh->Texture != nullptr) {
        TMyTexture* detail = mesh->Texture->GetLOD(DetailLevel);
        detail->SetInUse(true);
        detail->Load();
        mesh->Texture = detail;
    }
    const int32_t levelNumber = Level != nullptr ? Level->MatchLevelNumber() : -1;
    const uint8_t grey = levelNumber >= DarkLevelFirst && levelNumber <= DarkLevelLast ? DarkBodyGrey : BodyGrey;
    const uint32_t colour = PackColor(grey, grey, grey, AlphaOf(color));
    if (mesh->MainColour != colour) {
        mesh->MainColour = colour;
        mesh->VerticesChanged = true;
    }
    if (mesh->Material != nullptr) {
        mesh->Material->SetDefaults();
        mesh->Material->ColorOp = static_cast<int32_t>(GfxTextureOp::Modulate2x);
    }
    mesh->DrawCulled(TriangleCount);
}

void TWobbix::DrawGlue() {
    Trace(TraceDraw + 3);
    if (!Visible || (Level != nullptr && Level->GlueEffectsOff()) || Count <= 0 ||
        static_cast<size_t>(Count) > Vertices.size()) {
        return;
    }
    // Two triangles of three vertices per body vertex at most; a ring too large for the buffer is cut.
    const int32_t maxTriangles = DynamicBufferVertices / 3;
    TMyTexture* texture = TexLib != nullptr ? TexLib->UITextures[GlueTextureSlot] : nullptr;
    if (texture != nullptr) {
        texture->Load();
    }
    const float t = 5.0f / static_cast<float>(Count);
    const TMyPoint centre{CenterX, CenterY};
    uint8_t* data = nullptr;
    bool locked = false;
    int32_t triangles = 0;
    const auto lock = [&]() {
        if (!locked) {
            locked = true;
            if (!MDX.LockDynamicBuffer(false, true, true, data)) {
                data = nullptr;
            }
        }
        return data != nullptr;
    };
    for (int32_t i = 0; i < Count && triangles + 2 <= maxTriangles; ++i) {
        const TWobbixVertex& vertex = Vertices[static_cast<size_t>(i)];
        const int32_t p = i > 0 ? i - 1 : Count - 1;
        const int32_t n = i + 1 < Count ? i + 1 : 0;
        const TWobbixVertex& previous = Vertices[static_cast<size_t>(p)];
        const TWobbixVertex& next = Vertices[static_cast<size_t>(n)];
        const float ui = static_cast<float>(i) * t;
        const TMyPoint at{vertex.X, vertex.Y};
        const TMyPoint anchor{vertex.GlueX, vertex.GlueY};
        if (vertex.Glued && previous.Glued) {
            if (!lock()) {
                return;
            }
            const float up = static_cast<float>(p) * t;
            const TMyPoint inner{previous.X + (centre.X - previous.X) * 0.1f,
                                 previous.Y + (centre.Y - previous.Y) * 0.1f};
            const TMyPoint previousAnchor{previous.GlueX, previous.GlueY};
            WriteGlueVertex(data, at, ui, 0.0f);
            WriteGlueVertex(data, inner, up, 0.0f);
            WriteGlueVertex(data, anchor, ui, 1.0f);
            WriteGlueVertex(data, inner, up, 0.0f);
            WriteGlueVertex(data, anchor, ui, 1.0f);
            WriteGlueVertex(data, previousAnchor, up, 1.0f);
            triangles += 2;
        } else if (vertex.Glued && !next.Glued) {
            if (!lock()) {
                return;
            }
            // The strand's end is widened across the glued edge: the normal turned a quarter.
            const TMyPoint across{vertex.GlueNormalY, vertex.GlueNormalX};
            WriteGlueVertex(data, at, ui, 0.0f);
            WriteGlueVertex(data, TMyPoint{anchor.X + across.X, anchor.Y + across.Y}, ui, 1.0f);
            WriteGlueVertex(data, TMyPoint{anchor.X - across.X, anchor.Y - across.Y}, ui, 1.0f);
            triangles += 1;
        }
    }
    if (!locked) {
        return;
    }
    TMaterialMan* materials = MaterialsOf(Level);
    MDX.FlushDynamicBuffer(triangles, GfxPrimitive::TriangleList, texture,
                           materials != nullptr ? &materials->FixedMaterials[0] : nullptr);
    TriangleCount += triangles;
}

void TWobbix::DrawOverlay() {
    Trace(TraceDraw + 4);
    if (!Visible || Figure == nullptr || !Figure->OverlayOn || Figure->OverlayTexture == nullptr || Count <= 0 ||
        static_cast<size_t>(Count) > Vertices.size() || Count + 2 > DynamicBufferVertices) {
        return;
    }
    TMyTexture& texture = *Figure->OverlayTexture;
    texture.Load();
    const float fade = TeleportPending ? ClampFloat(0.0f, 1.0f, static_cast<float>(TeleportAlpha) / 255.0f) : 1.0f;
    const uint32_t colour = WithAlpha(
        Figure->OverlayColor, TruncInt(static_cast<double>(static_cast<float>(AlphaOf(Figure->OverlayColor)) * fade)));
    uint8_t* data = nullptr;
    if (!MDX.LockDynamicBuffer(false, true, true, data) || data == nullptr) {
        return;
    }
    const TMyPoint extent = texture.Frame.Extent;
    const TMyPoint centre{CenterX, CenterY};
    const auto write = [&](TMyPoint position, float u, float v) {
        const std::array<float, 3> xyz{position.X, position.Y, 0.0f};
        const std::array<float, 2> uv{u, v};
        std::memcpy(data, xyz.data(), sizeof(xyz));
        std::memcpy(data + GfxDiffuseOffset(GlueVertexFormat), &colour, sizeof(colour));
        std::memcpy(data + GfxTexCoordOffset(GlueVertexFormat, 0), uv.data(), sizeof(uv));
        data += GfxVertexSize(GlueVertexFormat);
    };
    write(centre, texture.Frame.Centre.X, texture.Frame.Centre.Y);
    for (int32_t k = 0; k <= Count; ++k) {
        const TWobbixVertex& vertex = Vertices[static_cast<size_t>(k < Count ? k : 0)];
        TMyPoint direction{vertex.X - centre.X, vertex.Y - centre.Y};
        NormalizePoint(direction);
        write(TMyPoint{vertex.X, vertex.Y}, (0.5f + 0.49f * direction.X) * extent.X,
              (0.5f + 0.49f * direction.Y) * extent.Y);
    }
    MDX.FlushDynamicBuffer(Count, GfxPrimitive::TriangleFan, &texture, Figure->OverlayMaterial);
    TriangleCount += Count;
}

void TWobbix::UpdateMesh() {
    Trace(TraceDraw + 5);
    if (Mesh == nullptr) {
        return;
    }
    if (Mesh->Count() == 0) {
        Mesh->AddMesh();
    }
    TMesh* mesh = Mesh->Item(0);
    if (mesh == nullptr) {
        return;
    }
    TCharacterMeshSource source;
    FillMeshSource(source);
    if (DrawFigure) {
        mesh->BuildFromWobbixFigure(source);
    } else {
        mesh->BuildFromWobbixVertices(source);
    }
    // The builders replace the arrays without telling the GPU copies; the next draw must send them again.
    mesh->VerticesChanged = true;
    mesh->TrianglesChanged = true;
    Mesh->UpdateBounds();
}

// ---- Sounds ----

void TWobbix::UpdateRollingSounds() {
    Trace(TraceDraw + 6);
    SoundCentre = TMyPoint{CenterX, CenterY};
    GlueSoundTimer += 1;
    if (GlueBreaks > 1 && GlueSoundTimer > 7) {
        if (Level == nullptr || !Level->GlueEffectsOff()) {
            // Simulation draws, in this order, whether or not the sound can be heard.
            const int32_t sampleDraw = RandomInt(4);
            const float pitchDraw = NextRandom();
            const std::string sample = "FX\\Lep " + std::to_string(sampleDraw + 1) + ".ogg";
            const float pitch = 0.95f + pitchDraw * 0.05f;
            TMySound* sound = SoundMan != nullptr ? SoundMan->NewSoundByName(sample) : nullptr;
            if (sound != nullptr) {
                sound->Position = SoundCentre;
                sound->TrackedPosition = &SoundCentre;
                sound->VolumeFactor = 1.0f;
                sound->FrequencyFactor = pitch;
                sound->Play();
            }
        }
        GlueSoundTimer = 0;
        GlueBreaks = 0;
    }

    RollingCounter += 1;
    if (std::fabs(Spin) < 0.01f) {
        RollingCounter = 0;
    }
    const TRollingSound& table = RollingSounds[static_cast<size_t>(Material == 1 ? 1 : Material == 2 ? 2 : 0)];
    const TRollingSoundLevel level = RollingSoundLevel(table, Spin);
    if (level.Interval >= RollingCounter) {
        return;
    }
    RollingCounter = 0;
    TLevelSound* emitter = Level != nullptr ? Level->FindLevelSound(table.Sound) : nullptr;
    if (emitter == nullptr || SoundMan == nullptr) {
        return;
    }
    TMySound* sound = SoundMan->NewSoundByName(emitter->SampleName);
    if (sound == nullptr) {
        return;
    }
    sound->Position = SoundCentre;
    sound->ApplyLevelSound(*emitter);
    sound->VolumeFactor = level.Volume / 100.0f;
    sound->FrequencyFactor = level.Pitch / 100.0f;
    sound->Play();
}

// ---- Message ----

void TWobbix::DrawMessage() {
    Trace(TraceDraw + 7);
    if (MessageTimer <= 0 || MessageText.empty() || WobFont == nullptr || !Visible) {
        return;
    }
    // Centred over the top of the body, fading out in its last steps.
    const int32_t alpha = std::min(255, MessageTimer * 255 / MessageFadeSteps);
    const float bottom = Bounds.Top - MessageGap;
    const float top = bottom - WobFont->LineHeight * MessageScale;
    WobFont->TextOutOutlined(MessageText, WithAlpha(MessageTop, alpha), CenterX, top, MessageScale,
                             WithAlpha(MessageBottom, alpha), true);
}

} // namespace wx
