// Drawing a water: its body mesh with the moving surface, texture scroll and wobble, the surface strip
// between the back and the front line, and the bubbles of its spouts. Drawing reads the water and its
// spouts and changes nothing the simulation sees.

#include "core/trace.h"
#include "media/level_media.h"
#include "media/lights.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/tex_lib.h"
#include "platform/gfx.h"
#include "world/water.h"

#include "world/particle_system.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace wx {

namespace {
constexpr int32_t TraceWaterDraw = TraceWaterRecord + 60;

constexpr const char* StripTextureName = "Levels\\water.png";
constexpr const char* BubbleTextureName = "Levels\\WaterBubble3.png";
// The strip's lights reach this far above and below the surface.
constexpr float StripLightReach = 50.0f;
constexpr float DepthScale = 0.1f;

// One vertex of a dynamic buffer slot of the format: position, the normal when the format has one, the
// colour and one texture coordinate pair.
void WriteVertex(uint8_t*& data, uint32_t format, float x, float y, uint32_t colour, TMyPoint uv) {
    const std::array<float, 3> place{x, y, 0.0f};
    std::memcpy(data, place.data(), sizeof(place));
    if ((format & GfxFormatNormal) != 0) {
        const std::array<float, 3> normal{0.0f, 0.0f, -1.0f};
        std::memcpy(data + GfxNormalOffset(format), normal.data(), sizeof(normal));
    }
    std::memcpy(data + GfxDiffuseOffset(format), &colour, sizeof(colour));
    const std::array<float, 2> coordinates{uv.X, uv.Y};
    std::memcpy(data + GfxTexCoordOffset(format, 0), coordinates.data(), sizeof(coordinates));
    data += GfxVertexSize(format);
}

// The format of the slot that LockDynamicBuffer (lit, true, true) locks.
uint32_t SlotFormat(bool lit) {
    return TMDX::SlotFormat((lit ? 1 : 0) | 2 | 4);
}

TMyTexture* RegistryTexture(const char* name) {
    TMyTexture* texture = TexLib != nullptr ? TexLib->GetTexture(name) : nullptr;
    if (texture != nullptr) {
        texture->Load();
    }
    return texture;
}
} // namespace

void TWater::Render(int32_t& drawCounter) {
    Trace(TraceWaterDraw + 0);
    // The splash drops first, against the visible world rectangle, even while the body is off screen.
    if (Particles != nullptr) {
        drawCounter += Particles->Render(&VisibleRect);
    }
    if (Mesh == nullptr || !RectsOverlap(Bounds, VisibleRect)) {
        return;
    }
    MDX.DisableDepth();
    MDX.PushMatrix();
    MDX.Translate(0.0f, 0.0f, DrawDepth * DepthScale);
    if (Mesh->Material != nullptr && Materials[0] != nullptr) {
        Mesh->Material->Assign(Materials[0]);
    }
    if (Mesh->IsVisible() && !Columns.empty()) {
        // The surface runs from the first column's vertex to the last's, which ends a run and never leaves
        // the level line.
        const int32_t first = Columns.front().VertexIndex;
        const int32_t last = Columns.back().VertexIndex;
        if (first >= 0 && last > first) {
            Mesh->UpdateVertexRange(first, last - first);
        }
    }
    Mesh->SecondUVOffset = {0.0f, 0.0f};
    if (TextureScrollFactor != 1.0f && Mesh->Texture != nullptr && Mesh->Texture->TexWidth > 0 &&
        Mesh->Texture->TexHeight > 0) {
        const float centreX = (VisibleRect.Left + VisibleRect.Right) * 0.5f;
        const float centreY = (VisibleRect.Top + VisibleRect.Bottom) * 0.5f;
        Mesh->SecondUVOffset = {
            TextureScrollFactor * Mesh->TextureScaleU * centreX / static_cast<float>(Mesh->Texture->TexWidth),
            TextureScrollFactor * Mesh->TextureScaleV * centreY / static_cast<float>(Mesh->Texture->TexHeight)};
    }
    if (!WobblePoints.empty()) {
        Mesh->EnsureSecondUVs();
        WobblePointsApply(WobblePoints, Mesh->SecondUVs);
        Mesh->FillVertexBuffer(true);
    }
    Mesh->DrawCulled(drawCounter);
    DrawSurface();
    DrawBubbles(Materials[2]);
    MDX.PopMatrix();
}

void TWater::DrawSurface() {
    Trace(TraceWaterDraw + 1);
    if ((StripColour >> 24) == 0 || Columns.empty()) {
        return;
    }
    const TWaterColumn& firstColumn = Columns.front();
    const TWaterColumn& lastColumn = Columns.back();
    if (Level != nullptr && Level->Lights != nullptr) {
        const TMyRect lit{ColumnX(firstColumn), FrontY(firstColumn) - StripLightReach, ColumnX(lastColumn),
                          FrontY(lastColumn) + StripLightReach};
        Level->Lights->EnableForRect(lit, Layer);
    }
    TMyTexture* texture = RegistryTexture(StripTextureName);
    const uint32_t format = SlotFormat(true);
    uint8_t* data = nullptr;
    int32_t vertices = 0;
    for (const TWaterColumn& column : Columns) {
        if (data == nullptr || column.Left < 0) {
            vertices = 0;
            if (!MDX.LockDynamicBuffer(true, true, true, data) || data == nullptr) {
                return;
            }
        }
        // A column without a vertex has no place on the surface; a run longer than the buffer is cut.
        if (column.Vertex >= 0 && vertices + 2 <= DynamicBufferVertices) {
            const float x = ColumnX(column);
            WriteVertex(data, format, x, column.BackHeight, StripColour, {0.0f, 0.0f});
            WriteVertex(data, format, x, FrontY(column), StripColour, {0.0f, 1.0f});
            vertices += 2;
        }
        if (column.Right < 0) {
            if (vertices > 2) {
                MDX.FlushDynamicBuffer(vertices - 2, GfxPrimitive::TriangleStrip, texture, Materials[0], 0.0f, &Bounds,
                                       Layer);
            }
            data = nullptr;
        }
    }
}

void TWater::DrawBubbles(TMaterial* material) {
    Trace(TraceWaterDraw + 2);
    TMyTexture* texture = RegistryTexture(BubbleTextureName);
    if (texture == nullptr) {
        return;
    }
    MDX.DisableDepth();
    const std::array<TMyPoint, 4>& corners = texture->Frame.Corners;
    const bool lit = material == nullptr || material->IsLit();
    const uint32_t format = SlotFormat(lit);
    constexpr int32_t maxQuads = DynamicBufferVertices / 4;
    for (const TBubbleSpout& spout : Spouts) {
        const int32_t n = std::min({spout.BubbleCount, static_cast<int32_t>(spout.Bubbles.size()), maxQuads});
        if (n < 1 || !RectsOverlap(spout.BubbleRect, VisibleRect)) {
            continue;
        }
        uint8_t* data = nullptr;
        if (!MDX.LockDynamicBuffer(lit, true, true, data) || data == nullptr) {
            return;
        }
        for (int32_t i = 0; i < n; ++i) {
            const TWaterBubble& bubble = spout.Bubbles[static_cast<size_t>(i)];
            const float s = bubble.Size;
            WriteVertex(data, format, bubble.X - s, bubble.Y - s, BubbleColour, corners[0]);
            WriteVertex(data, format, bubble.X - s, bubble.Y + s, BubbleColour, corners[1]);
            WriteVertex(data, format, bubble.X + s, bubble.Y + s, BubbleColour, corners[2]);
            WriteVertex(data, format, bubble.X + s, bubble.Y - s, BubbleColour, corners[3]);
        }
        MDX.FlushDynamicQuads(2 * n, 4 * n, GfxPrimitive::TriangleList, texture, material, 0.0f,
                              lit ? &Bounds : nullptr, Layer);
    }
}

} // namespace wx
