// The graphics device without a GPU: every call becomes a line of the log, and the resources keep their
// contents in memory only.

#include "platform/gfx.h"

#include <cinttypes>
#include <cstdio>

namespace wx {

namespace {

// The three resource classes below differ only in what they create and log. Upload does no
// transfer and reports success, and each destructor writes its release line with the resource's
// own name, so the log pairs it with the line that created it.
class RecordingVertexBuffer final : public GfxVertexBuffer {
public:
    RecordingVertexBuffer(GfxDevice& owner, std::string name, uint32_t vertexCount, uint32_t format, GfxUsage usage)
        : GfxVertexBuffer(owner, std::move(name), vertexCount, format, usage) {}
    ~RecordingVertexBuffer() override { Log("ReleaseVertexBuffer " + Name()); }

protected:
    bool Upload(uint32_t, uint32_t, bool) override { return true; }
};

class RecordingIndexBuffer final : public GfxIndexBuffer {
public:
    RecordingIndexBuffer(GfxDevice& owner, std::string name, uint32_t indexCount, GfxUsage usage)
        : GfxIndexBuffer(owner, std::move(name), indexCount, usage) {}
    ~RecordingIndexBuffer() override { Log("ReleaseIndexBuffer " + Name()); }

protected:
    bool Upload(uint32_t, uint32_t, bool) override {
        // New contents can have a different highest index, so whatever was remembered about the
        // old ones is dropped on every upload.
        ForgetMaxIndex();
        return true;
    }
};

class RecordingTexture final : public GfxTexture {
public:
    RecordingTexture(GfxDevice& owner, std::string name, uint32_t width, uint32_t height)
        : GfxTexture(owner, std::move(name), width, height) {}
    ~RecordingTexture() override { Log("ReleaseTexture " + Name()); }

protected:
    bool Upload() override { return true; }
};

bool SizeInRange(int32_t width, int32_t height) {
    return width >= 1 && height >= 1 && width <= static_cast<int32_t>(GfxMaxBackBufferSize) &&
           height <= static_cast<int32_t>(GfxMaxBackBufferSize);
}

// A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64 and
// fails. Zero would pass that test too, hence the separate lower bound.
bool PowerOfTwoUpToMax(uint32_t side) {
    return side >= 1 && side <= GfxMaxTextureSize && (side & (side - 1)) == 0;
}

// The suffix brings its own leading space, so callers append it straight after the last argument
// and an accepted call ends without a trailing blank.
std::string Refused(bool ok) {
    return ok ? "" : " refused";
}

// Fixed width with leading zeros keeps log lines comparable: 255 becomes 000000ff. Eight digits
// and the terminator fit easily in the buffer.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08" PRIx32, value);
    return text;
}

} // namespace

RecordingDevice::RecordingDevice() = default;

// Same teardown as Release, but without writing a Release line, so the log shows only releases
// that were asked for.
RecordingDevice::~RecordingDevice() {
    LoseResources();
    SetCreated(false, 0, 0);
}

bool RecordingDevice::Available() {
    Lines.push_back(std::string("Available") + Refused(IsAvailable));
    return IsAvailable;
}

// The window is ignored. A device that is still open is released first, so its Release line
// precedes the Create line, and it stays released even when the new request is refused.
bool RecordingDevice::Create(SDL_Window*, const GfxDeviceParams& params) {
    if (IsCreated())
        Release();
    const bool ok = !AttemptFails(params.Attempt) && SizeInRange(params.Width, params.Height);
    Lines.push_back("Create " + std::to_string(params.Width) + " " + std::to_string(params.Height) + " " +
                    (params.VSync ? "1" : "0") + " " + std::to_string(params.Attempt) + Refused(ok));
    if (!ok)
        return false;
    SetCreated(true, params.Width, params.Height);
    Current.Viewport = {0, 0, params.Width, params.Height};
    // Four bytes per pixel in R, G, B, A order, starting as opaque black: everything is zeroed,
    // then each fourth byte is set to 255. The cast comes first so that the product is computed in
    // size_t.
    Pixels.assign(static_cast<size_t>(params.Width) * params.Height * 4, 0);
    for (size_t i = 3; i < Pixels.size(); i += 4)
        Pixels[i] = 255;
    return true;
}

// A refused reset, whether from a bad size or because no device is open, returns before anything
// changes, so the old size, viewport and pixels survive.
bool RecordingDevice::Reset(int32_t width, int32_t height, bool vsync) {
    const bool ok = IsCreated() && SizeInRange(width, height);
    Lines.push_back("Reset " + std::to_string(width) + " " + std::to_string(height) + " " + (vsync ? "1" : "0") +
                    Refused(ok));
    if (!ok)
        return false;
    // An accepted reset drops the resources before the new size is set, and the picture starts
    // again as opaque black, as after Create.
    LoseResources();
    SetCreated(true, width, height);
    Current.Viewport = {0, 0, width, height};
    Pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 3; i < Pixels.size(); i += 4)
        Pixels[i] = 255;
    return true;
}

// The line is logged even when nothing is open, so a repeated Release is visible in the log but
// has no other effect.
void RecordingDevice::Release() {
    Lines.push_back("Release");
    if (!IsCreated())
        return;
    LoseResources();
    SetCreated(false, 0, 0);
    Pixels.clear();
}

std::unique_ptr<GfxVertexBuffer> RecordingDevice::CreateVertexBuffer(uint32_t vertexCount, uint32_t format,
                                                                     GfxUsage usage) {
    // Widened before multiplying, because a 32-bit product could wrap and slip under the limit:
    // 0x10000000 vertices of 32 bytes would come out as 0.
    const uint64_t bytes = static_cast<uint64_t>(vertexCount) * GfxVertexSize(format);
    const bool ok = IsCreated() && !FailResources && bytes > 0 && bytes <= GfxMaxBufferBytes;
    std::unique_ptr<GfxVertexBuffer> buffer;
    // NextName runs only for an accepted request, so a refused one takes no name.
    if (ok)
        buffer = std::make_unique<RecordingVertexBuffer>(*this, NextName("vb"), vertexCount, format, usage);
    // Logged after construction because the line ends with the new name. On refusal the pointer is
    // null, and the conditional keeps Name() from being called on it.
    Lines.push_back("CreateVertexBuffer " + std::to_string(vertexCount) + " " + Hex(format) + " " +
                    std::to_string(static_cast<int32_t>(usage)) + (ok ? " " + buffer->Name() : " refused"));
    return buffer;
}

std::unique_ptr<GfxIndexBuffer> RecordingDevice::CreateIndexBuffer(uint32_t indexCount, GfxUsage usage) {
    // Indices are 16 bits wide, so 36 of them take 72 bytes. A count of zero gives zero bytes and
    // is refused below.
    const uint64_t bytes = static_cast<uint64_t>(indexCount) * 2;
    const bool ok = IsCreated() && !FailResources && bytes > 0 && bytes <= GfxMaxBufferBytes;
    std::unique_ptr<GfxIndexBuffer> buffer;
    if (ok)
        buffer = std::make_unique<RecordingIndexBuffer>(*this, NextName("ib"), indexCount, usage);
    Lines.push_back("CreateIndexBuffer " + std::to_string(indexCount) + " " +
                    std::to_string(static_cast<int32_t>(usage)) + (ok ? " " + buffer->Name() : " refused"));
    return buffer;
}

std::unique_ptr<GfxTexture> RecordingDevice::CreateTexture(uint32_t width, uint32_t height) {
    const bool ok = IsCreated() && !FailResources && PowerOfTwoUpToMax(width) && PowerOfTwoUpToMax(height);
    std::unique_ptr<GfxTexture> texture;
    if (ok)
        texture = std::make_unique<RecordingTexture>(*this, NextName("tex"), width, height);
    Lines.push_back("CreateTexture " + std::to_string(width) + " " + std::to_string(height) +
                    (ok ? " " + texture->Name() : " refused"));
    return texture;
}

// Fills the current viewport only, leaving pixels outside it as they were. The viewport must lie
// within the back buffer, since the loops index Pixels without clipping.
bool RecordingDevice::Clear(uint32_t color) {
    const bool ok = IsCreated();
    Lines.push_back("Clear " + Hex(color) + Refused(ok));
    if (!ok)
        return false;
    const GfxViewport& v = Current.Viewport;
    const int32_t width = BackBufferWidth();
    for (int32_t y = v.Y; y < v.Y + v.Height; ++y)
        for (int32_t x = v.X; x < v.X + v.Width; ++x) {
            uint8_t* p = &Pixels[(static_cast<size_t>(y) * width + x) * 4];
            // The colour holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so
            // 0x80FF4020 stores 255, 64, 32. Its top byte is ignored and the stored alpha is 255.
            p[0] = static_cast<uint8_t>(color >> 16);
            p[1] = static_cast<uint8_t>(color >> 8);
            p[2] = static_cast<uint8_t>(color);
            p[3] = 255;
        }
    return true;
}

// Only the call is recorded; Pixels stays unchanged and can still be read afterwards. A null
// destination adds no coordinates to the line.
bool RecordingDevice::Present(const GfxRect* destination) {
    const bool ok = IsCreated();
    std::string line = "Present";
    if (destination)
        line += " " + std::to_string(destination->Left) + " " + std::to_string(destination->Top) + " " +
                std::to_string(destination->Right) + " " + std::to_string(destination->Bottom);
    Lines.push_back(line + Refused(ok));
    return ok;
}

// Hands out a copy of the whole back buffer, rows from y = 0 without padding. On refusal the three
// outputs keep their old values.
bool RecordingDevice::ReadBackBuffer(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) {
    const bool ok = IsCreated();
    Lines.push_back(std::string("ReadBackBuffer") + Refused(ok));
    if (!ok)
        return false;
    rgba = Pixels;
    width = BackBufferWidth();
    height = BackBufferHeight();
    return true;
}

// Succeeds without touching Pixels, so a read-back shows what Create, Reset and Clear wrote and no
// drawn geometry.
bool RecordingDevice::Draw(const DrawCall&) {
    return true;
}

} // namespace wx
