// Draw-call cost of the OpenGL device on the offscreen driver: many small textured draws, each with its own
// texture (the sprite pattern), and one large indexed draw of quads (the particle pattern). Skipped when no
// OpenGL 3.3 context can be made.

#include "platform/gfx.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace wx;

constexpr int32_t Size = 256;

// The field order has to match the format flags given to CreateVertexBuffer (position, diffuse,
// one texture coordinate pair), because locked buffer memory is written through a cast to this
// type. One vertex takes 24 bytes: 12 for the position, 4 for the colour and 8 for U and V.
struct Vertex {
    float X, Y, Z;
    uint32_t Color;
    float U, V;
};

// One window and device for every benchmark of this file, made on first use.
struct Context {
    SDL_Window* Window = nullptr;
    std::unique_ptr<GlDevice> Device;

    Context() {
        // The last argument 0 keeps a driver already chosen in the environment. SDL reads the
        // variable when video starts, so it has to be set before that call.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        Window = SDL_CreateWindow("gfx bench", 0, 0, Size, Size, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!Window)
            return;
        Device = std::make_unique<GlDevice>();
        // Each try hands its own number to Create, and the first success ends the loop. A device
        // that never came up is dropped, so a null Device is the one sign of failure that the
        // benchmarks test.
        for (int32_t attempt = 0; attempt < GfxAttemptCount && !Device->IsCreated(); ++attempt)
            Device->Create(Window, {Size, Size, false, attempt});
        if (!Device->IsCreated())
            Device.reset();
    }

    static Context& Get() {
        // Built once, on the first call. A failed setup is kept as well, so later benchmarks skip
        // without trying again.
        static Context context;
        return context;
    }
};

// Maps pixels with the origin at the top left to clip space: x = 64 gives 64 * 2 / 256 - 1 = -0.5,
// and y = 64 gives 1 - 0.5 = 0.5. Vertices at z = 0 land at depth 0.5.
void PrepareStates(GfxDevice& d) {
    GfxMatrix projection;
    projection.At(0, 0) = 2.0f / Size;
    projection.At(1, 1) = -2.0f / Size;
    projection.At(3, 0) = -1.0f;
    projection.At(3, 1) = 1.0f;
    projection.At(3, 2) = 0.5f;
    projection.At(3, 3) = 1.0f;
    d.SetTransform(GfxTransform::Projection, projection);
    d.SetCullMode(GfxCull::None);
    d.SetLighting(false);
    d.SetAlphaBlendEnable(true);
    d.SetSrcBlend(GfxBlend::SrcAlpha);
    d.SetDestBlend(GfxBlend::InvSrcAlpha);
    d.SetColorOp(0, GfxTextureOp::Modulate);
    d.SetColorArgs(0, GfxTextureArg::Texture, GfxTextureArg::Diffuse);
    d.SetAlphaOp(0, GfxTextureOp::Modulate);
    d.SetAlphaArgs(0, GfxTextureArg::Texture, GfxTextureArg::Diffuse);
}

void FinishFrame(GfxDevice& d) {
    std::vector<uint8_t> pixels;
    int32_t w = 0, h = 0;
    // Reading the frame waits for the GPU, so the time covers the drawing and not only the queueing.
    d.ReadBackBuffer(pixels, w, h);
}

void BM_GlDrawsWithOwnTextures(benchmark::State& state) {
    Context& context = Context::Get();
    if (!context.Device) {
        state.SkipWithError("no OpenGL 3.3 context on this machine");
        return;
    }
    GfxDevice& d = *context.Device;
    PrepareStates(d);
    constexpr int DrawCount = 5000;
    constexpr int TextureCount = DrawCount;
    std::vector<std::unique_ptr<GfxTexture>> textures;
    for (int i = 0; i < TextureCount; ++i) {
        textures.push_back(d.CreateTexture(8, 8));
        uint32_t pitch = 0;
        uint8_t* texels = textures.back()->Lock(pitch);
        // One byte value fills all four channels, alpha included, and repeats after 256 textures:
        // texture 300 gets 44.
        std::memset(texels, static_cast<int>(i & 0xFF), 8 * 8 * 4);
        textures.back()->Unlock();
    }
    auto buffer = d.CreateVertexBuffer(4 * 64, GfxFormatPosition | GfxFormatDiffuse | GfxFormatTex1, GfxUsage::Dynamic);
    for (auto _ : state) {
        d.Clear(0xFF000000u);
        for (int i = 0; i < DrawCount; ++i) {
            // The renderer's pattern: lock a dynamic buffer without discard, write four vertices, draw them.
            const uint32_t slot = static_cast<uint32_t>(i % 64);
            // The lock starts at the beginning of the buffer, so the slot's offset is added here.
            // The 64 slots are reused in turn, about 78 times each in a frame of 5000 draws.
            auto* v = reinterpret_cast<Vertex*>(buffer->Lock(0, 0, false)) + slot * 4;
            // The remainder by 248 keeps the 8-pixel quad inside the target: at most 247 + 8 =
            // 255.
            const float x = static_cast<float>((i * 7) % (Size - 8)), y = static_cast<float>((i * 13) % (Size - 8));
            v[0] = {x, y, 0, 0xFFFFFFFFu, 0, 0};
            v[1] = {x + 8, y, 0, 0xFFFFFFFFu, 1, 0};
            v[2] = {x + 8, y + 8, 0, 0xFFFFFFFFu, 1, 1};
            v[3] = {x, y + 8, 0, 0xFFFFFFFFu, 0, 1};
            // The size counts bytes from the start of the buffer to the end of this slot, not just
            // the new ones: slot 2 gives 3 * 4 * 24 = 288.
            buffer->UnlockWritten((slot + 1) * 4 * sizeof(Vertex));
            d.SetTexture(0, textures[static_cast<size_t>(i)].get());
            d.SetStreamSource(buffer.get());
            d.DrawPrimitive(GfxPrimitive::TriangleFan, slot * 4, 2);
        }
        FinishFrame(d);
    }
    // The shared device outlives the local textures and buffer, so they are unbound before they
    // are destroyed.
    d.SetTexture(0, nullptr);
    d.SetStreamSource(nullptr);
    state.SetItemsProcessed(state.iterations() * DrawCount);
}
BENCHMARK(BM_GlDrawsWithOwnTextures)->Unit(benchmark::kMillisecond);

void BM_GlOneDrawOfManyQuads(benchmark::State& state) {
    Context& context = Context::Get();
    if (!context.Device) {
        state.SkipWithError("no OpenGL 3.3 context on this machine");
        return;
    }
    GfxDevice& d = *context.Device;
    PrepareStates(d);
    constexpr uint32_t QuadCount = 10000;
    auto texture = d.CreateTexture(4, 4);
    auto buffer =
        d.CreateVertexBuffer(QuadCount * 4, GfxFormatPosition | GfxFormatDiffuse | GfxFormatTex1, GfxUsage::Dynamic);
    auto indices = d.CreateIndexBuffer(QuadCount * 6, GfxUsage::Static);
    auto* index = reinterpret_cast<uint16_t*>(indices->Lock(0, 0, false));
    // 10000 quads need 40000 vertices, within the reach of 16-bit indices.
    for (uint32_t q = 0; q < QuadCount; ++q) {
        // Quad 2 starts at vertex 8 and gets the triangles 8, 9, 10 and 8, 10, 11.
        const auto base = static_cast<uint16_t>(q * 4);
        const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                  base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
        std::memcpy(index + q * 6, quad, sizeof quad);
    }
    indices->Unlock();
    int frame = 0;
    for (auto _ : state) {
        d.Clear(0xFF000000u);
        // Discarding suits this buffer because every vertex is rewritten in each iteration.
        auto* v = reinterpret_cast<Vertex*>(buffer->Lock(0, 0, true));
        for (uint32_t q = 0; q < QuadCount; ++q) {
            // The frame number moves the quads one pixel per iteration, wrapping at 252 so that
            // they stay inside the target.
            const float x = static_cast<float>((q * 7 + static_cast<uint32_t>(frame)) % (Size - 4));
            const float y = static_cast<float>((q * 13) % (Size - 4));
            v[q * 4 + 0] = {x, y, 0, 0x80FFFFFFu, 0, 0};
            v[q * 4 + 1] = {x + 4, y, 0, 0x80FFFFFFu, 1, 0};
            v[q * 4 + 2] = {x + 4, y + 4, 0, 0x80FFFFFFu, 1, 1};
            v[q * 4 + 3] = {x, y + 4, 0, 0x80FFFFFFu, 0, 1};
        }
        buffer->Unlock();
        d.SetTexture(0, texture.get());
        d.SetStreamSource(buffer.get());
        d.SetIndices(indices.get());
        d.DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, QuadCount * 4, 0, QuadCount * 2);
        FinishFrame(d);
        ++frame;
    }
    d.SetTexture(0, nullptr);
    d.SetStreamSource(nullptr);
    d.SetIndices(nullptr);
    // Items are quads here but draw calls in the other benchmark, where each call draws one quad,
    // so both rates read as quads per second.
    state.SetItemsProcessed(state.iterations() * QuadCount);
}
BENCHMARK(BM_GlOneDrawOfManyQuads)->Unit(benchmark::kMillisecond);

} // namespace
