// Drawing of the particle systems, in the frame. Nothing here changes a particle: what the step reads is
// the same whether or not, and how often, a frame is drawn.

#include "core/my_geometry.h"
#include "core/trace.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/tex_lib.h"
#include "platform/gfx.h"
#include "world/particle_system.h"

#include <array>
#include <cmath>
#include <cstring>

namespace wx {

namespace {
// Offsets added to this base tell the two Render methods apart in the trace: 0 for rain, 1 for
// drops.
constexpr int32_t TraceRender = TraceParticleRecord + 600;

// The position sits at byte 0 of the vertex. The other fields go where the format puts them, and a
// negative offset means that the format lacks the field, so it is skipped.
void WriteVertex(uint8_t* vertex, uint32_t format, TMyPoint at, uint32_t colour, TMyPoint uv) {
    const std::array<float, 3> position{at.X, at.Y, 0.0f};
    std::memcpy(vertex, position.data(), sizeof(position));
    if (const int32_t offset = GfxNormalOffset(format); offset >= 0) {
        const std::array<float, 3> normal{0.0f, 0.0f, -1.0f};
        std::memcpy(vertex + offset, normal.data(), sizeof(normal));
    }
    if (const int32_t offset = GfxDiffuseOffset(format); offset >= 0) {
        std::memcpy(vertex + offset, &colour, sizeof(colour));
    }
    if (const int32_t offset = GfxTexCoordOffset(format, 0); offset >= 0) {
        const std::array<float, 2> coordinates{uv.X, uv.Y};
        std::memcpy(vertex + offset, coordinates.data(), sizeof(coordinates));
    }
}

// A batch of quads in the dynamic buffer of the particle material's format.
struct TQuadBatch {
    uint8_t* Data = nullptr;
    uint32_t Format = 0;
    uint32_t Size = 0;
    int32_t Quads = 0;
    bool Lit = false;

    bool Begin(const TMaterial* material) {
        // A missing material counts as lit. Flush relies on the same flag and hands on the view
        // rectangle only for a lit batch.
        Lit = material == nullptr || material->IsLit();
        if (!MDX.LockDynamicBuffer(Lit, true, true, Data)) {
            return false;
        }
        // The slot is 7 when lit and 6 when not. The vertex size taken from it is the stride by
        // which Add steps through the locked data.
        Format = TMDX::SlotFormat((Lit ? 1 : 0) | 2 | 4);
        Size = TMDX::VertexSize(Format);
        return true;
    }
    // True when no whole quad fits any more. With room for 10 vertices, two quads use 8 and a
    // third would need 12. Add makes no such check, so callers must ask here first.
    bool Full() const { return (Quads + 1) * 4 > DynamicBufferVertices; }
    // Corners in drawing order with their texture corner numbers (1 to 4).
    void Add(const std::array<TMyPoint, 4>& at, const std::array<int32_t, 4>& corner, const TTexFrame& frame,
             uint32_t colour) {
        uint8_t* quad = Data + static_cast<size_t>(Quads) * 4 * Size;
        for (size_t k = 0; k < 4; ++k) {
            // Corner numbers start at 1 and the array at 0; a corner number of 0 would index far
            // outside it.
            WriteVertex(quad + k * Size, Format, at[k], colour, frame.Corners[static_cast<size_t>(corner[k] - 1)]);
        }
        Quads += 1;
    }
    void Flush(TMyTexture* texture, TMaterial* material, const TMyRect* viewRect, int32_t layer) {
        // Each quad counts as two triangles and four vertices, so 10 quads are flushed as 20 and
        // 40.
        MDX.FlushDynamicQuads(2 * Quads, 4 * Quads, GfxPrimitive::TriangleList, texture, material, 0.0f,
                              Lit ? viewRect : nullptr, layer);
    }
};

TMyPoint Scaled(TMyPoint v, float length) {
    const float l = std::sqrt(v.X * v.X + v.Y * v.Y);
    // A zero vector stays zero instead of being divided by its length. For example (3, 4) has
    // length 5, and scaled to 10 it becomes (6, 8).
    return l > 0.0f ? TMyPoint{v.X / l * length, v.Y / l * length} : TMyPoint{0.0f, 0.0f};
}
} // namespace

int32_t TRain_Renderer::Render(const TMyRect* viewRect) {
    Trace(TraceRender + 0);
    TParticleSystem& s = *System;
    // The texture is loaded last, so a system without live drops never causes a load.
    if (s.Texture == nullptr || s.LiveHead == nullptr || !s.Texture->Load()) {
        return 0;
    }
    TQuadBatch batch;
    if (!batch.Begin(s.Material.get())) {
        return 0;
    }
    const TTexFrame& frame = s.Texture->Frame;
    // Drops beyond the room in the batch are left out of this frame, so the result can be lower
    // than the number alive.
    for (const TParticle* p = s.LiveHead; p != nullptr && !batch.Full(); p = p->Next) {
        const TMyPoint at = p->Position;
        // The streak reaches back along the path by 55 times the velocity. A drop at (100, 300)
        // with velocity (1, 4) has its tail at (45, 80), so faster drops look longer.
        const TMyPoint tail{at.X - 55.0f * p->Velocity.X, at.Y - 55.0f * p->Velocity.Y};
        batch.Add({tail, TMyPoint{tail.X + p->Size, tail.Y}, TMyPoint{at.X + p->Size, at.Y + p->Size},
                   TMyPoint{at.X, at.Y + p->Size}},
                  {1, 2, 3, 4}, frame, s.Colour);
    }
    batch.Flush(s.Texture, s.Material.get(), viewRect, 0);
    return batch.Quads;
}

int32_t TDrops_Renderer::Render(const TMyRect* viewRect) {
    Trace(TraceRender + 1);
    TParticleSystem& s = *System;
    // The emitter's hint floats over its place until it has dissolved; only drawing reads the id.
    if (s.HintId != 0) {
        // This stands ahead of the early return below, so a hint still shows while no particle is
        // alive.
        TParticleHost* host = s.Host();
        if (host == nullptr || !host->DrawHint(s.HintId)) {
            s.HintId = 0;
        }
    }
    const TParticleSystem_Emiter& e = *s.Emiter;
    if (s.Texture == nullptr || s.LiveHead == nullptr || e.RenderMode > 4 || !s.Texture->Load()) {
        return 0;
    }
    // Particles are culled by their centre, so the view is widened by the largest size. Sizes 4
    // and 8 with a SizeChange of 0.1 give 8 + 20 = 28; shrinking adds nothing.
    float margin = std::max(std::fabs(e.MaximumSize), std::fabs(e.MinimumSize));
    if (e.SizeChange > 0.0f) {
        margin += 200.0f * e.SizeChange;
    }
    TQuadBatch batch;
    if (!batch.Begin(s.Material.get())) {
        return 0;
    }
    const TTexFrame& frame = s.Texture->Frame;
    const float a = frame.Angle;
    for (const TParticle* p = s.LiveHead; p != nullptr && !batch.Full(); p = p->Next) {
        const TMyPoint at = p->Position;
        if (viewRect != nullptr && (at.X < viewRect->Left - margin || at.X > viewRect->Right + margin ||
                                    at.Y < viewRect->Top - margin || at.Y > viewRect->Bottom + margin)) {
            continue;
        }
        const float size = p->Size;
        const TMyPoint v = p->Velocity;
        const float speed = std::sqrt(v.X * v.X + v.Y * v.Y);
        TMyPoint d{};
        TMyPoint f{};
        // Modes 0 and 1 add their own quad and go on to the next particle. The others only set d
        // and leave the quad to the code after the switch.
        switch (e.RenderMode) {
        case 0: {
            d = speed < 1e-25f ? Scaled(e.Position, size) : Scaled(v, size);
            // Quarter turns of d give a square with one diagonal along d. For d = (3, 4) the
            // offsets are (3, 4), (4, -3), (-3, -4) and (-4, 3).
            batch.Add({TMyPoint{at.X + d.X, at.Y + d.Y}, TMyPoint{at.X + d.Y, at.Y - d.X},
                       TMyPoint{at.X - d.X, at.Y - d.Y}, TMyPoint{at.X - d.Y, at.Y + d.X}},
                      {1, 2, 3, 4}, frame, p->Colour);
            continue;
        }
        case 1: {
            // The sideways part is at least 10 in magnitude, so a particle without motion still
            // has a direction. Velocity (2, -5) gives (12, 5) of length 13, and size 26 makes it
            // (24, 10).
            d = Scaled({v.X > 0.0f ? v.X + 10.0f : v.X - 10.0f, -v.Y}, size);
            if (d.X == 0.0f && d.Y == 0.0f) {
                d = {0.0f, 1.0f};
            }
            if (v.X >= 0.0f) {
                RotateXYCS(d.X, d.Y, 0.9996242f, -0.027412133f);
            }
            f = d;
            RotateXYCS(d.X, d.Y, frame.CosAngle, frame.SinAngle);
            const TMyPoint q{at.X, at.Y - 0.35f * size};
            const std::array<TMyPoint, 4> corners{TMyPoint{q.X + d.X, q.Y + d.Y}, TMyPoint{q.X + f.X, q.Y + f.Y},
                                                  TMyPoint{q.X - d.X, q.Y - d.Y}, TMyPoint{q.X - f.X, q.Y - f.Y}};
            // The two corner orders run round the quad in opposite senses, so the picture is
            // mirrored for particles moving left.
            if (v.X < 0.0f) {
                batch.Add(corners, {2, 1, 4, 3}, frame, p->Colour);
            } else {
                batch.Add(corners, {4, 1, 2, 3}, frame, p->Colour);
            }
            continue;
        }
        case 2:
            d = speed <= 1e-25f ? TMyPoint{0.0f, size} : Scaled(v, size);
            // Turning back by half the frame's angle places the two diagonals evenly on either
            // side of the direction of travel once the second is turned by the whole angle.
            RotateXY(d.X, d.Y, -a * 0.5f);
            break;
        case 3:
            // The y part is at least 1 before scaling, whichever way the particle moves. Velocity
            // (10, -3) gives (-3, 4).
            d = Scaled({-0.3f * v.X, std::fabs(v.Y) + 1.0f}, size);
            RotateXY(d.X, d.Y, -a * 0.5f);
            break;
        default:
            // Only mode 4 arrives here, as higher ones were refused above. The angle follows the x
            // position, so a particle rolls as it moves sideways.
            d = {size, 0.0f};
            RotateXY(d.X, d.Y, -0.1f * at.X + size);
            break;
        }
        // f and d are half-diagonals of equal length with the frame's angle between them, so they
        // and their opposites span a rectangle in the proportions of the texture frame.
        f = d;
        RotateXYCS(d.X, d.Y, frame.CosAngle, frame.SinAngle);
        batch.Add({TMyPoint{at.X + d.X, at.Y + d.Y}, TMyPoint{at.X + f.X, at.Y + f.Y}, TMyPoint{at.X - d.X, at.Y - d.Y},
                   TMyPoint{at.X - f.X, at.Y - f.Y}},
                  {1, 2, 3, 4}, frame, p->Colour);
    }
    if (batch.Quads > 0) {
        batch.Flush(s.Texture, s.Material.get(), viewRect, s.Layer);
    }
    return batch.Quads;
}

} // namespace wx
