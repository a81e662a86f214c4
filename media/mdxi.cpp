// The buffer holders, and the renderer's drawing primitives: state setters, the world matrix, the dynamic
// buffers and their flushes, static buffers and the small drawing calls.
//
// A dynamic slot is locked from its start, written vertex by vertex and flushed. The flush is where the
// batch's size is checked: the primitive count is cut to the vertices the writers wrote (or, when the
// caller wrote through the locked memory itself, to the buffer's capacity), and only those vertices are
// sent to the device. Quads drawn through the quad index buffer are split into runs of at most the
// buffer's 10666 quads, each run starting four vertices per quad further into the slot.

#include "media/mdxi.h"

#include "core/det_math.h"
#include "core/trace.h"
#include "media/mdx.h"
#include "platform/fpu.h"

#include <algorithm>
#include <cstring>

namespace wx {

namespace {

// Never destroyed: the holders of other units may still go at the end of the program, after this unit's
// objects would have been destroyed.
union TRegistryStorage {
    // The constexpr constructor lets the registry be built at compile time, so holders created
    // during the start-up of other units can already register in it.
    constexpr TRegistryStorage() : Registry() {}
    // A union does not destroy its members by itself. The empty body therefore leaves Registry
    // usable during the program's exit, when holders still unregister from it.
    ~TRegistryStorage() {}
    TMDX_All_Resources Registry;
};
constinit TRegistryStorage RegistryStorage;

} // namespace

// Binding the reference is constant initialisation too, so it is valid before any constructor runs
// at start-up.
constinit TMDX_All_Resources& AllResources = RegistryStorage.Registry;

namespace {

// Growth step of the registry's storage.
constexpr int32_t RegistryGrowth = 512;

// The largest number of primitives of the type that vertices vertices make.
int32_t MaxPrimitives(GfxPrimitive type, int32_t vertices) {
    Trace(TraceMDXI + 0);
    int32_t count = 0;
    // Ten vertices make 10 points, 5 separate lines, 9 strip lines, 3 separate triangles or 8
    // strip or fan triangles. Vertices left over after the division are dropped.
    switch (type) {
    case GfxPrimitive::PointList:
        count = vertices;
        break;
    case GfxPrimitive::LineList:
        count = vertices / 2;
        break;
    case GfxPrimitive::LineStrip:
        count = vertices - 1;
        break;
    case GfxPrimitive::TriangleList:
        count = vertices / 3;
        break;
    case GfxPrimitive::TriangleStrip:
    case GfxPrimitive::TriangleFan:
        count = vertices - 2;
        break;
    }
    // Strips and fans go below zero on too few vertices: an empty line strip gives -1 and a fan of
    // one vertex gives -1. Both become 0, so callers can compare without a special case.
    return std::max(count, 0);
}

// The offsets go in row 3, the layout for row vectors. RotateZAround and ScaleAround rely on it
// when they multiply from left to right.
GfxMatrix TranslationMatrix(float x, float y, float z) {
    Trace(TraceMDXI + 1);
    GfxMatrix matrix = GfxMatrix::Identity();
    matrix.At(3, 0) = x;
    matrix.At(3, 1) = y;
    matrix.At(3, 2) = z;
    return matrix;
}

GfxMatrix RotationZMatrix(float angle) {
    Trace(TraceMDXI + 2);
    // Sine and cosine are computed in double precision and narrowed once, after which both pairs
    // of cells use the same rounded values.
    const auto c = static_cast<float>(DetCos(static_cast<double>(angle)));
    const auto s = static_cast<float>(DetSin(static_cast<double>(angle)));
    GfxMatrix matrix = GfxMatrix::Identity();
    matrix.At(0, 0) = c;
    // For row vectors this turns +x towards +y: with c = 0 and s = 1 the point (1, 0) becomes (0,
    // 1).
    matrix.At(0, 1) = s;
    matrix.At(1, 0) = -s;
    matrix.At(1, 1) = c;
    return matrix;
}

} // namespace

// ---- Holders and the registry ----

TMDX_VertexBuffer::TMDX_VertexBuffer() {
    Trace(TraceMDXI + 3);
    // Each holder is entered from its construction, even while it has no buffer, so that
    // ReleaseAll reaches whatever it holds later.
    AllResources.Register(this);
}

// A holder can be known in two places, the global registry and the register of the renderer in
// ListedBy. Both store plain pointers, so both must drop it here or they would be left pointing at
// a destroyed object.
TMDX_VertexBuffer::~TMDX_VertexBuffer() {
    Trace(TraceMDXI + 4);
    Release();
    AllResources.Unregister(this);
    if (ListedBy != nullptr) {
        ListedBy->ForgetHolder(this);
    }
}

// Frees the device buffer only. The holder keeps its places in the registry and in the renderer's
// register, so it can be filled again without being entered twice.
void TMDX_VertexBuffer::Release() {
    Trace(TraceMDXI + 5);
    Buffer.reset();
}

TMDX_IndexBuffer::TMDX_IndexBuffer() {
    Trace(TraceMDXI + 6);
    AllResources.Register(this);
}

// Takes the same steps as the vertex holder's destructor: the buffer goes first, then the pointers
// kept by the registry and by the renderer.
TMDX_IndexBuffer::~TMDX_IndexBuffer() {
    Trace(TraceMDXI + 7);
    Release();
    AllResources.Unregister(this);
    if (ListedBy != nullptr) {
        ListedBy->ForgetHolder(this);
    }
}

// Resetting an empty holder does nothing, so a repeated release is harmless.
void TMDX_IndexBuffer::Release() {
    Trace(TraceMDXI + 8);
    Buffer.reset();
}

void TMDX_All_Resources::Register(TMDX_Resource* holder) {
    Trace(TraceMDXI + 9);
    if (holder == nullptr) {
        return;
    }
    // Only the first EntryCount elements are in use. The null elements behind them are spare room
    // and must stay out of the search.
    const auto listed = Entries.begin() + EntryCount;
    // A holder that is already listed is not added again, because Unregister removes a single
    // entry and a second one would outlive the object.
    if (std::find(Entries.begin(), listed, holder) != listed) {
        return;
    }
    // Growth happens one entry before the storage is full: with 511 entries and a capacity of 512,
    // the storage becomes 511 + 512 = 1023 elements.
    if (EntryCount + 1 >= Capacity()) {
        Entries.resize(static_cast<size_t>(EntryCount + RegistryGrowth), nullptr);
    }
    Entries[static_cast<size_t>(EntryCount)] = holder;
    EntryCount++;
}

void TMDX_All_Resources::Unregister(TMDX_Resource* holder) {
    Trace(TraceMDXI + 10);
    // The search runs from the end, which finds recently registered holders soonest. A holder that
    // is not listed changes nothing.
    for (int32_t index = EntryCount - 1; index >= 0; index--) {
        if (Entries[static_cast<size_t>(index)] == holder) {
            const auto last = static_cast<size_t>(EntryCount - 1);
            // The last entry fills the gap, so nothing has to be shifted but the order is not
            // kept: removing B from A, B, C, D leaves A, D, C. If the holder is itself the last
            // entry, it is copied onto itself and then cleared.
            Entries[static_cast<size_t>(index)] = Entries[last];
            Entries[last] = nullptr;
            EntryCount--;
            return;
        }
    }
}

// Empties the holders but leaves them registered. The loop can count up to EntryCount because the
// Release methods of the two buffer holders do not touch the registry.
void TMDX_All_Resources::ReleaseAll() {
    Trace(TraceMDXI + 11);
    for (int32_t index = 0; index < EntryCount; index++) {
        Entries[static_cast<size_t>(index)]->Release();
    }
}

TMDX_Resource* TMDX_All_Resources::Entry(int32_t index) const {
    Trace(TraceMDXI + 12);
    // The bound is the number of entries in use, not the size of the storage, so spare elements
    // are not reported as entries.
    if (index < 0 || index >= EntryCount) {
        return nullptr;
    }
    return Entries[static_cast<size_t>(index)];
}

// ---- Cached states ----

bool TMDX::SetLighting(bool on) {
    Trace(TraceMDXI + 13);
    const int32_t value = on ? 1 : 0;
    // The cache spares the device a repeated call. It holds true only while lighting is changed
    // through this method.
    if (CachedLighting == value) {
        return true;
    }
    if (TheDevice == nullptr || !CheckResult(TheDevice->SetLighting(on))) {
        return false;
    }
    // The value is remembered only after the device has accepted it, so a refused change is tried
    // again at the next call.
    CachedLighting = value;
    return true;
}

// Works on texture stage 0 and follows the caching rule of SetLighting: an operation counts as set
// once the device has taken it.
bool TMDX::SetColorOp(GfxTextureOp op) {
    Trace(TraceMDXI + 14);
    const auto value = static_cast<int32_t>(op);
    if (CachedColorOp == value) {
        return true;
    }
    if (TheDevice == nullptr || !CheckResult(TheDevice->SetColorOp(0, op))) {
        return false;
    }
    CachedColorOp = value;
    return true;
}

bool TMDX::SetBlend(GfxBlend source, GfxBlend destination) {
    Trace(TraceMDXI + 15);
    const auto sourceValue = static_cast<int32_t>(source);
    const auto destinationValue = static_cast<int32_t>(destination);
    // The two factors are cached separately. If the source is accepted and the destination
    // refused, the cache still matches the device, and the next call sends only the destination.
    if (CachedSrcBlend != sourceValue) {
        if (TheDevice == nullptr || !CheckResult(TheDevice->SetSrcBlend(source))) {
            return false;
        }
        CachedSrcBlend = sourceValue;
    }
    if (CachedDestBlend != destinationValue) {
        if (TheDevice == nullptr || !CheckResult(TheDevice->SetDestBlend(destination))) {
            return false;
        }
        CachedDestBlend = destinationValue;
    }
    return true;
}

bool TMDX::SetTexturedBlend() {
    Trace(TraceMDXI + 16);
    // Both results are stored before they are combined. Writing the calls directly into the &&
    // would skip the colour operation whenever the blend failed.
    const bool blend = SetBlend(GfxBlend::SrcAlpha, GfxBlend::InvSrcAlpha);
    const bool op = SetColorOp(GfxTextureOp::Modulate);
    return blend && op;
}

bool TMDX::SetUntexturedBlend() {
    Trace(TraceMDXI + 17);
    const bool blend = SetBlend(GfxBlend::SrcAlpha, GfxBlend::InvSrcAlpha);
    // With the stage disabled the vertex colour is drawn without a texture, and the alpha blending
    // is the same as for textured drawing.
    const bool op = SetColorOp(GfxTextureOp::Disable);
    return blend && op;
}

bool TMDX::SetTextureWrap(bool wrap) {
    Trace(TraceMDXI + 18);
    const int32_t value = wrap ? 1 : 0;
    if (CachedWrap == value) {
        return true;
    }
    // One mode serves both directions of the texture, so a single cached value is enough.
    const GfxAddress mode = wrap ? GfxAddress::Wrap : GfxAddress::Clamp;
    if (TheDevice == nullptr || !CheckResult(TheDevice->SetSamplerAddress(0, mode, mode))) {
        return false;
    }
    CachedWrap = value;
    return true;
}

// Binds the texture and keeps the colour operation of stage 0 in step with it. The return value
// tells only whether the binding was accepted, not whether the colour operation was.
bool TMDX::SetTextureInterface(const GfxTexture* texture) {
    Trace(TraceMDXI + 19);
    if (TheDevice == nullptr) {
        return false;
    }
    const bool accepted = CheckResult(TheDevice->SetTexture(0, texture));
    // A refused texture must not leave the one bound before for the next draw.
    if (!accepted) {
        TheDevice->SetTexture(0, nullptr);
    }
    // Without a texture the stage would sample nothing, so it passes the vertex colour through instead.
    if (texture == nullptr || !accepted) {
        SetColorOp(GfxTextureOp::Disable);
    } else if (CachedColorOp == static_cast<int32_t>(GfxTextureOp::Disable)) {
        SetColorOp(GfxTextureOp::Modulate);
    }
    // The device calls may alter the floating-point mode, so the methods here that call the device
    // put it back before they return.
    ResetFloatingPointMode();
    return accepted;
}

bool TMDX::SetTexture(const TDrawTexture* texture) {
    Trace(TraceMDXI + 20);
    // A null texture, or one without a device texture, ends up as a null binding, which is how the
    // callers ask for untextured drawing.
    const GfxTexture* deviceTexture = texture != nullptr ? texture->DeviceTexture() : nullptr;
    // The wrap mode is left as it was when there is nothing to sample. A failure to set it does
    // not stop the binding.
    if (deviceTexture != nullptr) {
        SetTextureWrap(texture->Wraps());
    }
    return SetTextureInterface(deviceTexture);
}

void TMDX::DisableDepth() {
    Trace(TraceMDXI + 21);
    if (TheDevice == nullptr) {
        return;
    }
    // These two states are not cached, so every call reaches the device.
    TheDevice->SetZWriteEnable(false);
    TheDevice->SetZEnable(false);
    ResetFloatingPointMode();
}

// A negative reference switches the test off. Zero leaves it on with reference 0, which is the
// state FinishFlush returns to.
void TMDX::SetAlphaTest(float reference) {
    Trace(TraceMDXI + 22);
    if (TheDevice == nullptr) {
        return;
    }
    TheDevice->SetAlphaTestEnable(reference >= 0.0f);
    // The device takes references 0..255; one beyond them would be refused and leave the old one.
    const int32_t scaled = TruncInt(static_cast<double>(reference * 255.0f));
    // Examples: 1.0 gives 255, 2.0 gives 510 and is cut to 255, and -1.0 is cut to 0 while the
    // test is off.
    TheDevice->SetAlphaRef(std::clamp(scaled, 0, 255));
    ResetFloatingPointMode();
}

bool TMDX::SetLight(uint32_t index, const GfxLight& light) {
    Trace(TraceMDXI + 23);
    if (TheDevice == nullptr) {
        return false;
    }
    // The material's diffuse colour is set to full white so that the light's own colour is not
    // reduced by it.
    GfxMaterial material;
    material.Diffuse = GfxColorValue{1.0f, 1.0f, 1.0f, 1.0f};
    TheDevice->SetMaterial(material);
    const bool set = CheckResult(TheDevice->SetLight(index, light));
    // A light the device refused is not switched on, because its index could still hold the
    // settings of an earlier light.
    if (set) {
        TheDevice->LightEnable(index, true);
    }
    ResetFloatingPointMode();
    return set;
}

void TMDX::DisableLight(uint32_t index) {
    Trace(TraceMDXI + 24);
    if (TheDevice == nullptr) {
        return;
    }
    TheDevice->LightEnable(index, false);
    ResetFloatingPointMode();
}

// ---- The world matrix ----

void TMDX::SetWorld() {
    Trace(TraceMDXI + 25);
    if (TheDevice == nullptr) {
        return;
    }
    TheDevice->SetTransform(GfxTransform::World, WorldMatrix);
    ResetFloatingPointMode();
}

void TMDX::MultiplyWorld(const GfxMatrix& matrix) {
    Trace(TraceMDXI + 26);
    // The new transform is multiplied on the right, so with row vectors it acts after those
    // already in the matrix. The product is kept even without a device.
    WorldMatrix = GfxMultiply(WorldMatrix, matrix);
    SetWorld();
}

void TMDX::PushMatrix() {
    Trace(TraceMDXI + 27);
    // Saving leaves the current matrix unchanged, so the device needs no call here.
    MatrixStack.push_back(WorldMatrix);
}

void TMDX::PopMatrix() {
    Trace(TraceMDXI + 28);
    // A pop without a matching push is ignored and the current matrix stays in force.
    if (MatrixStack.empty()) {
        return;
    }
    WorldMatrix = MatrixStack.back();
    MatrixStack.pop_back();
    SetWorld();
}

void TMDX::Translate(float x, float y, float z) {
    Trace(TraceMDXI + 29);
    MultiplyWorld(TranslationMatrix(x, y, z));
}

void TMDX::RotateZ(float angle) {
    Trace(TraceMDXI + 30);
    MultiplyWorld(RotationZMatrix(angle));
}

void TMDX::RotateZAround(const TMyPoint& point, float angle) {
    Trace(TraceMDXI + 31);
    // The product reads in the order of application: the point moves to the origin, the turn
    // happens there, and the point moves back. The point itself therefore stays where it was.
    const GfxMatrix toOrigin = TranslationMatrix(-point.X, -point.Y, 0.0f);
    const GfxMatrix back = TranslationMatrix(point.X, point.Y, 0.0f);
    MultiplyWorld(GfxMultiply(GfxMultiply(toOrigin, RotationZMatrix(angle)), back));
}

void TMDX::ScaleAround(const TMyPoint& point, float sx, float sy, float sz) {
    Trace(TraceMDXI + 32);
    GfxMatrix scaling = GfxMatrix::Identity();
    scaling.At(0, 0) = sx;
    scaling.At(1, 1) = sy;
    scaling.At(2, 2) = sz;
    // Scaling about the point works like the turn: with sx = 2 and point.X = 10, x = 15 goes to 5,
    // then 10, then 20. The z axis scales about 0, since the point has no z.
    const GfxMatrix toOrigin = TranslationMatrix(-point.X, -point.Y, 0.0f);
    const GfxMatrix back = TranslationMatrix(point.X, point.Y, 0.0f);
    MultiplyWorld(GfxMultiply(GfxMultiply(toOrigin, scaling), back));
}

// ---- Dynamic buffers ----

uint32_t TMDX::SlotFormat(int32_t slot) {
    Trace(TraceMDXI + 33);
    uint32_t format = GfxFormatPosition;
    if ((slot & 1) != 0) {
        format |= GfxFormatNormal;
    }
    if ((slot & 2) != 0) {
        format |= GfxFormatDiffuse;
    }
    if ((slot & 4) != 0) {
        format |= GfxFormatTex1;
    }
    return format;
}

void TMDX::InitialiseSlot(TDynamicSlot& slot, bool setNormals) {
    Trace(TraceMDXI + 34);
    // The slot must already hold a buffer, and its Format and VertexSize must be set, since the
    // offsets below are worked out from them.
    GfxVertexBuffer* buffer = slot.Holder->Buffer.get();
    uint8_t* data = buffer->Lock(0, 0, false);
    if (data == nullptr) {
        return;
    }
    // Writers fill only x, y, colour and texture coordinates: every vertex lies at z = 0 and faces the eye.
    const int32_t normalOffset = GfxNormalOffset(slot.Format);
    constexpr float Zero = 0.0f;
    constexpr std::array<float, 3> Facing{0.0f, 0.0f, -1.0f};
    for (int32_t vertex = 0; vertex < DynamicBufferVertices; vertex++) {
        uint8_t* at = data + static_cast<size_t>(vertex) * static_cast<size_t>(slot.VertexSize);
        // The z value follows x and y, two floats into the vertex. WriteColourVertex skips it, so
        // the value written here is the one that gets drawn.
        std::memcpy(at + 2 * sizeof(float), &Zero, sizeof(float));
        // A negative offset means that the format has no normal, so there is nothing to fill.
        if (setNormals && normalOffset >= 0) {
            std::memcpy(at + normalOffset, Facing.data(), sizeof(Facing));
        }
    }
    buffer->Unlock();
}

bool TMDX::CreateQuadIndexBuffer() {
    Trace(TraceMDXI + 35);
    // The holder is kept when the buffer is built again. CreateIndexBuffer releases the former
    // buffer before it makes the new one.
    if (QuadIndexBuffer == nullptr) {
        QuadIndexBuffer = std::make_unique<TMDX_IndexBuffer>();
    }
    // The size is given in bytes, and each index takes two of them.
    if (!CreateIndexBuffer(QuadIndexBytes / 2, QuadIndexBuffer.get(), this)) {
        return false;
    }
    GfxIndexBuffer* buffer = QuadIndexBuffer->Buffer.get();
    uint8_t* data = buffer->Lock(0, 0, false);
    if (data == nullptr) {
        return false;
    }
    for (int32_t quad = 0; quad < QuadIndexQuads; quad++) {
        // Quad 1 gets the indices 4, 5, 6 and 4, 6, 7. The last of the 10666 quads ends at index
        // 42663, so all of them fit 16 bits.
        const auto first = static_cast<uint16_t>(quad * 4);
        const std::array<uint16_t, 6> indices{
            first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
            first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)};
        std::memcpy(data + static_cast<size_t>(quad) * sizeof(indices), indices.data(), sizeof(indices));
    }
    return buffer->Unlock();
}

void TMDX::CreateDynamicBuffers() {
    Trace(TraceMDXI + 36);
    for (int32_t index = 0; index < DynamicSlotCount; index++) {
        TDynamicSlot& slot = Slots[static_cast<size_t>(index)];
        if (slot.Holder == nullptr) {
            slot.Holder = std::make_unique<TMDX_VertexBuffer>();
        }
        slot.Format = SlotFormat(index);
        slot.VertexSize = static_cast<int32_t>(VertexSize(slot.Format));
        slot.Data = nullptr;
        // A buffer that already exists is kept. If one cannot be made the loop goes on with the
        // other slots, and LockDynamicBuffer tries that slot again when it is first needed.
        if (slot.Holder->Buffer == nullptr &&
            !CreateVertexBuffer(DynamicBufferVertices, slot.Format, slot.Holder.get(), this, GfxUsage::Dynamic)) {
            continue;
        }
        InitialiseSlot(slot, true);
    }
    CreateQuadIndexBuffer();
    ResetFloatingPointMode();
}

bool TMDX::LockDynamicBuffer(bool normal, bool diffuse, bool textured, uint8_t*& data) {
    Trace(TraceMDXI + 37);
    data = nullptr;
    // Writers and flushes work on CurrentSlot alone. A batch must therefore be flushed before
    // another slot is locked, or its vertices are no longer reached.
    CurrentSlot = (normal ? 1 : 0) | (diffuse ? 2 : 0) | (textured ? 4 : 0);
    TDynamicSlot& slot = Slots[static_cast<size_t>(CurrentSlot)];
    // The slot is reset before anything can fail. After a failed lock Data is null, so the writers
    // refuse every vertex instead of using an old pointer.
    slot.Data = nullptr;
    slot.WritePosition = 0;
    slot.WritersUsed = false;
    if (!Created) {
        return false;
    }
    if (slot.Holder == nullptr) {
        slot.Holder = std::make_unique<TMDX_VertexBuffer>();
    }
    slot.Format = SlotFormat(CurrentSlot);
    slot.VertexSize = static_cast<int32_t>(VertexSize(slot.Format));
    // The buffer may have been released since the last batch, for example by ReleaseAll, so it is
    // made again on demand.
    if (slot.Holder->Buffer == nullptr) {
        if (!CreateVertexBuffer(DynamicBufferVertices, slot.Format, slot.Holder.get(), this, GfxUsage::Dynamic)) {
            ResetFloatingPointMode();
            return false;
        }
        InitialiseSlot(slot, false);
    }
    slot.Data = slot.Holder->Buffer->Lock(0, 0, false);
    ResetFloatingPointMode();
    data = slot.Data;
    return data != nullptr;
}

// Data is non-null only between a successful lock and the flush, which makes it the sign that
// writing is allowed.
TMDX::TDynamicSlot* TMDX::LockedSlot() {
    Trace(TraceMDXI + 38);
    TDynamicSlot& slot = Slots[static_cast<size_t>(CurrentSlot)];
    return slot.Data != nullptr ? &slot : nullptr;
}

int32_t TMDX::WriteColourVertex(float x, float y, uint32_t color) {
    Trace(TraceMDXI + 39);
    TDynamicSlot* slot = LockedSlot();
    // Returning 0 for both a missing lock and a full slot lets callers stop early or simply add up
    // the results.
    if (slot == nullptr || slot->WritePosition >= DynamicBufferVertices) {
        return 0;
    }
    // The address is the count of vertices written times the size of one vertex in this slot's
    // format.
    uint8_t* at = slot->Data + static_cast<size_t>(slot->WritePosition) * static_cast<size_t>(slot->VertexSize);
    const std::array<float, 2> position{x, y};
    std::memcpy(at, position.data(), sizeof(position));
    const int32_t colorOffset = GfxDiffuseOffset(slot->Format);
    // A slot without a colour still takes the position, and the colour passed in is ignored.
    if (colorOffset >= 0) {
        std::memcpy(at + colorOffset, &color, sizeof(color));
    }
    slot->WritePosition++;
    // From here on the flush trusts WritePosition. Callers that fill the locked memory themselves
    // leave the flag false and are measured against the whole buffer.
    slot->WritersUsed = true;
    return 1;
}

int32_t TMDX::AddVertices(std::span<const TMyPoint> points, uint32_t color) {
    Trace(TraceMDXI + 40);
    int32_t written = 0;
    for (const TMyPoint& point : points) {
        // A refused vertex means that the following ones would be refused as well, so the loop
        // ends and the result tells how many fitted.
        if (WriteColourVertex(point.X, point.Y, color) == 0) {
            break;
        }
        written++;
    }
    return written;
}

int32_t TMDX::AddVerticesFromArray(std::span<const float> values, uint32_t color) {
    Trace(TraceMDXI + 41);
    int32_t written = 0;
    // Values are taken in x, y pairs and an odd last one is ignored: five values give two
    // vertices. Comparing index + 1 also keeps an empty span from wrapping below zero.
    for (size_t index = 0; index + 1 < values.size(); index += 2) {
        if (WriteColourVertex(values[index], values[index + 1], color) == 0) {
            break;
        }
        written++;
    }
    return written;
}

int32_t TMDX::AddColouredVertices(std::span<const TMyPoint> points, std::span<const uint32_t> colors) {
    Trace(TraceMDXI + 42);
    // The shorter span decides, so neither is read past its end.
    const size_t count = std::min(points.size(), colors.size());
    int32_t written = 0;
    for (size_t index = 0; index < count; index++) {
        if (WriteColourVertex(points[index].X, points[index].Y, colors[index]) == 0) {
            break;
        }
        written++;
    }
    return written;
}

int32_t TMDX::WrittenVertices() const {
    Trace(TraceMDXI + 43);
    // The count survives the flush and is set back to zero by the next lock of the slot.
    return Slots[static_cast<size_t>(CurrentSlot)].WritePosition;
}

bool TMDX::UnlockForFlush(int32_t vertices) {
    Trace(TraceMDXI + 44);
    TDynamicSlot& slot = Slots[static_cast<size_t>(CurrentSlot)];
    // Clearing Data first closes the slot to the writers, even if the unlock below fails.
    slot.Data = nullptr;
    if (slot.Holder == nullptr || slot.Holder->Buffer == nullptr) {
        return false;
    }
    // Only the written part is reported to the buffer, in bytes of this slot's vertex size.
    const auto bytes = static_cast<uint32_t>(vertices) * static_cast<uint32_t>(slot.VertexSize);
    return CheckResult(slot.Holder->Buffer->UnlockWritten(bytes));
}

bool TMDX::PrepareFlush(const TDrawTexture* texture, TDrawMaterial* material, float alphaRef, const TMyRect* lightRect,
                        int32_t lightLayer) {
    Trace(TraceMDXI + 45);
    // This comes first because it is the step that can fail, also when there is no device. Nothing
    // set below then needs undoing, which is why the flushes skip FinishFlush on failure.
    if (!SetTexture(texture)) {
        return false;
    }
    if (material != nullptr) {
        // The material is applied after the texture, so the states it sets win over those chosen
        // for the texture.
        material->Apply();
    }
    // A reference of exactly 0 means that the batch has no alpha test of its own, and the current
    // setting is left alone.
    if (alphaRef != 0.0f) {
        SetAlphaTest(alphaRef);
    }
    // Lights are set up only inside a level and for a batch with a rectangle to choose them by. A
    // batch without a material counts as lit.
    if (Drawer != nullptr && Drawer->HasLevel() && lightRect != nullptr && (material == nullptr || material->IsLit())) {
        Drawer->EnableLightsForRect(*lightRect, lightLayer);
    }
    return true;
}

void TMDX::FinishFlush(float alphaRef) {
    Trace(TraceMDXI + 46);
    // Must use the same alphaRef as PrepareFlush, so that the test is put back exactly when it was
    // changed.
    if (alphaRef != 0.0f) {
        SetAlphaTest(0.0f);
    }
    ResetFloatingPointMode();
}

void TMDX::FlushDynamicBuffer(int32_t primitiveCount, GfxPrimitive type, const TDrawTexture* texture,
                              TDrawMaterial* material, float alphaRef, const TMyRect* lightRect, int32_t lightLayer) {
    Trace(TraceMDXI + 47);
    const TDynamicSlot& slot = Slots[static_cast<size_t>(CurrentSlot)];
    const int32_t available = slot.WritersUsed ? slot.WritePosition : DynamicBufferVertices;
    // With 7 vertices written and 3 separate triangles asked for, the count becomes 2, and the
    // next step sends 6 vertices.
    const int32_t count = std::min(primitiveCount, MaxPrimitives(type, available));
    const auto vertices =
        count > 0 ? static_cast<int32_t>(GfxPrimitiveVertexCount(type, static_cast<uint32_t>(count))) : 0;
    // The unlock comes before the tests, because the buffer has to be unlocked even when nothing
    // is drawn.
    const bool unlocked = UnlockForFlush(vertices);
    if (!unlocked || count < 1 || !PrepareFlush(texture, material, alphaRef, lightRect, lightLayer)) {
        ResetFloatingPointMode();
        return;
    }
    const GfxVertexBuffer* buffer = slot.Holder->Buffer.get();
    if (CheckResult(TheDevice->SetStreamSource(buffer))) {
        CheckResult(TheDevice->DrawPrimitive(type, 0, static_cast<uint32_t>(count)));
    }
    FinishFlush(alphaRef);
}

void TMDX::FlushDynamicQuads(int32_t primitiveCount, int32_t vertexCount, GfxPrimitive type,
                             const TDrawTexture* texture, TDrawMaterial* material, float alphaRef,
                             const TMyRect* lightRect, int32_t lightLayer) {
    Trace(TraceMDXI + 48);
    const TDynamicSlot& slot = Slots[static_cast<size_t>(CurrentSlot)];
    const int32_t available = slot.WritersUsed ? slot.WritePosition : DynamicBufferVertices;
    // The caller's vertex count is kept between 0 and what the slot can vouch for, before any
    // primitive is counted from it.
    const int32_t vertices = std::clamp(vertexCount, 0, available);
    int32_t count = 0;
    if (type == GfxPrimitive::TriangleList) {
        // Quad q's two triangles use its vertices 4q .. 4q + 2 and 4q .. 4q + 3.
        count = std::min(primitiveCount, 2 * (vertices / 4) + (vertices % 4 >= 3 ? 1 : 0));
    } else {
        // Other types read the indices in one go, so the limit is the buffer's 63996 indices. A
        // triangle strip could use 63994 triangles of them.
        count = std::min(primitiveCount, MaxPrimitives(type, QuadIndexQuads * 6));
    }
    const bool unlocked = UnlockForFlush(vertices);
    if (!unlocked || count < 1 || QuadIndexBuffer == nullptr || QuadIndexBuffer->Buffer == nullptr ||
        !PrepareFlush(texture, material, alphaRef, lightRect, lightLayer)) {
        ResetFloatingPointMode();
        return;
    }
    // The device is present here, since PrepareFlush fails without one.
    GfxDevice& device = *TheDevice;
    if (CheckResult(device.SetStreamSource(slot.Holder->Buffer.get())) &&
        CheckResult(device.SetIndices(QuadIndexBuffer->Buffer.get()))) {
        if (type != GfxPrimitive::TriangleList) {
            CheckResult(device.DrawIndexedPrimitive(type, 0, 0, static_cast<uint32_t>(vertices), 0,
                                                    static_cast<uint32_t>(count)));
        } else {
            // With 48000 vertices and 24000 triangles, the first run draws 21332 triangles from
            // vertex 0. The second draws the other 2668 from vertex 42664, with the remaining 5336
            // vertices.
            constexpr int32_t RunTriangles = 2 * QuadIndexQuads;
            for (int32_t done = 0; done < count; done += RunTriangles) {
                const int32_t run = std::min(RunTriangles, count - done);
                // A full run has an even number of triangles, so done / 2 is a whole number of
                // quads and each run begins at a quad's first vertex.
                const int32_t baseVertex = done / 2 * 4;
                const int32_t runVertices = std::min(vertices - baseVertex, 4 * QuadIndexQuads);
                CheckResult(device.DrawIndexedPrimitive(type, baseVertex, 0, static_cast<uint32_t>(runVertices), 0,
                                                        static_cast<uint32_t>(run)));
            }
        }
    }
    FinishFlush(alphaRef);
}

const TMDX_VertexBuffer* TMDX::DynamicHolder(int32_t slot) const {
    Trace(TraceMDXI + 49);
    if (slot < 0 || slot >= DynamicSlotCount) {
        return nullptr;
    }
    return Slots[static_cast<size_t>(slot)].Holder.get();
}

// ---- Static buffers ----

void TMDX::AppendPair(std::vector<TBufferPair>& list, const void* owner, TMDX_Resource* holder) {
    Trace(TraceMDXI + 50);
    if (holder->ListedBy == this) {
        for (TBufferPair& pair : list) {
            if (pair.Holder == holder) {
                // Filling a listed holder again only changes its owner, so no second entry
                // appears.
                pair.Owner = owner;
                return;
            }
        }
    }
    // A holder listed elsewhere is taken out there first. Otherwise that register would keep a
    // pointer which the destructor no longer knows about.
    if (holder->ListedBy != nullptr) {
        holder->ListedBy->ForgetHolder(holder);
    }
    list.push_back(TBufferPair{owner, holder});
    holder->ListedBy = this;
}

bool TMDX::CreateVertexBuffer(int32_t vertexCount, uint32_t format, TMDX_VertexBuffer* holder, const void* owner,
                              GfxUsage usage) {
    Trace(TraceMDXI + 51);
    if (holder == nullptr) {
        return false;
    }
    // The old buffer goes before the new one is made. If anything below fails, the holder is left
    // empty rather than with its former contents.
    holder->Release();
    if (TheDevice == nullptr || vertexCount < 1) {
        return false;
    }
    holder->Buffer = TheDevice->CreateVertexBuffer(static_cast<uint32_t>(vertexCount), format, usage);
    ResetFloatingPointMode();
    if (!CheckResult(holder->Buffer != nullptr)) {
        return false;
    }
    // Only a successful creation is entered in the register, under the owner that ForgetOwner will
    // later look for.
    AppendPair(VertexRegister, owner, holder);
    return true;
}

bool TMDX::CreateIndexBuffer(int32_t indexCount, TMDX_IndexBuffer* holder, const void* owner) {
    Trace(TraceMDXI + 52);
    // A count below 1 is rejected before the release, so here the holder keeps its present buffer.
    // CreateVertexBuffer empties the holder in that case.
    if (holder == nullptr || indexCount < 1) {
        return false;
    }
    holder->Release();
    if (TheDevice == nullptr) {
        return false;
    }
    holder->Buffer = TheDevice->CreateIndexBuffer(static_cast<uint32_t>(indexCount), GfxUsage::Static);
    ResetFloatingPointMode();
    if (!CheckResult(holder->Buffer != nullptr)) {
        return false;
    }
    AppendPair(IndexRegister, owner, holder);
    return true;
}

bool TMDX::DrawBuffer(const TMDX_VertexBuffer* vertexBuffer, int32_t primitiveCount, GfxPrimitive type) {
    Trace(TraceMDXI + 53);
    if (TheDevice == nullptr || vertexBuffer == nullptr || vertexBuffer->Buffer == nullptr || primitiveCount < 1) {
        return false;
    }
    // The && chain stops at the first refusal, so nothing is drawn from a buffer bound earlier.
    // Texture and blending are whatever the caller has set.
    const bool drawn = CheckResult(TheDevice->SetStreamSource(vertexBuffer->Buffer.get())) &&
                       CheckResult(TheDevice->DrawPrimitive(type, 0, static_cast<uint32_t>(primitiveCount)));
    ResetFloatingPointMode();
    return drawn;
}

bool TMDX::DrawIndexedBuffer(const TMDX_VertexBuffer* vertexBuffer, const TMDX_IndexBuffer* indexBuffer,
                             int32_t primitiveCount, int32_t vertexCount, int32_t startIndex, GfxPrimitive type) {
    Trace(TraceMDXI + 54);
    if (TheDevice == nullptr || vertexBuffer == nullptr || vertexBuffer->Buffer == nullptr || indexBuffer == nullptr ||
        indexBuffer->Buffer == nullptr || primitiveCount < 1 || vertexCount < 1 || startIndex < 0) {
        return false;
    }
    // Both buffers must be bound before the draw. The indices count from vertex 0, and startIndex
    // selects where in the index buffer reading begins.
    const bool drawn = CheckResult(TheDevice->SetStreamSource(vertexBuffer->Buffer.get())) &&
                       CheckResult(TheDevice->SetIndices(indexBuffer->Buffer.get())) &&
                       CheckResult(TheDevice->DrawIndexedPrimitive(type, 0, 0, static_cast<uint32_t>(vertexCount),
                                                                   static_cast<uint32_t>(startIndex),
                                                                   static_cast<uint32_t>(primitiveCount)));
    ResetFloatingPointMode();
    return drawn;
}

void TMDX::ForgetOwner(const void* owner) {
    Trace(TraceMDXI + 55);
    for (std::vector<TBufferPair>* list : {&VertexRegister, &IndexRegister}) {
        // Going backwards lets entries be erased in the loop: those that shift down have already
        // been visited. The holders and their buffers stay alive and merely become unlisted.
        for (size_t index = list->size(); index-- > 0;) {
            if ((*list)[index].Owner == owner) {
                (*list)[index].Holder->ListedBy = nullptr;
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
            }
        }
    }
}

void TMDX::ForgetHolder(const TMDX_Resource* holder) {
    Trace(TraceMDXI + 56);
    for (std::vector<TBufferPair>* list : {&VertexRegister, &IndexRegister}) {
        // Both registers are searched, since the base pointer does not tell the kind of buffer.
        // ListedBy is cleared through the stored pointer because the parameter is const.
        for (size_t index = list->size(); index-- > 0;) {
            if ((*list)[index].Holder == holder) {
                (*list)[index].Holder->ListedBy = nullptr;
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
            }
        }
    }
}

const TMDX_VertexBuffer* TMDX::VertexRegisterHolder(int32_t index) const {
    Trace(TraceMDXI + 57);
    if (index < 0 || index >= VertexRegisterCount()) {
        return nullptr;
    }
    // The cast is valid because CreateVertexBuffer is what fills this register, and it enters
    // vertex holders.
    return static_cast<const TMDX_VertexBuffer*>(VertexRegister[static_cast<size_t>(index)].Holder);
}

// ---- Drawing calls ----

void TMDX::BeginColourDrawing(bool lightingOff) {
    Trace(TraceMDXI + 58);
    // False leaves the lighting as the caller set it; it does not switch it on.
    if (lightingOff) {
        SetLighting(false);
    }
    SetUntexturedBlend();
}

bool TMDX::BeginColourDrawing() {
    Trace(TraceMDXI + 59);
    uint8_t* data = nullptr;
    // This picks the slot with position and colour. The lock comes before the state changes, so a
    // failed start leaves the states untouched. After success the caller must flush, which also
    // unlocks the slot.
    if (!LockDynamicBuffer(false, true, false, data)) {
        return false;
    }
    BeginColourDrawing(true);
    return true;
}

void TMDX::DrawLines(std::span<const float> values, uint32_t color) {
    Trace(TraceMDXI + 60);
    if (!BeginColourDrawing()) {
        return;
    }
    const int32_t points = AddVerticesFromArray(values, color);
    // Each line takes two points, so five points draw two lines and the last point is left out.
    FlushDynamicBuffer(points / 2, GfxPrimitive::LineList);
}

void TMDX::DrawColouredLines(std::span<const float> values, std::span<const uint32_t> colors) {
    Trace(TraceMDXI + 61);
    if (!BeginColourDrawing()) {
        return;
    }
    // A point without a colour of its own is not drawn.
    const size_t count = std::min(values.size() / 2, colors.size());
    int32_t points = 0;
    for (size_t index = 0; index < count; index++) {
        // The results are added up, so the count stays right when the slot fills and later points
        // are refused.
        points += WriteColourVertex(values[2 * index], values[2 * index + 1], colors[index]);
    }
    FlushDynamicBuffer(points / 2, GfxPrimitive::LineList);
}

void TMDX::DrawColouredPointLines(std::span<const TMyPoint> points, std::span<const uint32_t> colors) {
    Trace(TraceMDXI + 62);
    if (!BeginColourDrawing()) {
        return;
    }
    const int32_t written = AddColouredVertices(points, colors);
    FlushDynamicBuffer(written / 2, GfxPrimitive::LineList);
}

void TMDX::DrawTriangles(std::span<const float> values, uint32_t color) {
    Trace(TraceMDXI + 63);
    if (!BeginColourDrawing()) {
        return;
    }
    const int32_t points = AddVerticesFromArray(values, color);
    FlushDynamicBuffer(points / 3, GfxPrimitive::TriangleList);
}

void TMDX::DrawTriangleFan(std::span<const float> values, uint32_t color) {
    Trace(TraceMDXI + 64);
    if (!BeginColourDrawing()) {
        return;
    }
    const int32_t points = AddVerticesFromArray(values, color);
    // The first point is shared by all triangles: six points make four. With fewer than three the
    // count is below 1, and the flush then only unlocks the slot.
    FlushDynamicBuffer(points - 2, GfxPrimitive::TriangleFan);
}

void TMDX::DrawRectOutline(const TMyRect& rect, uint32_t color) {
    Trace(TraceMDXI + 65);
    // A line list needs both ends of every side, so each corner appears twice: four sides, eight
    // points.
    const std::array<float, 16> values{rect.Left,  rect.Top,    rect.Right, rect.Top,    rect.Right, rect.Top,
                                       rect.Right, rect.Bottom, rect.Right, rect.Bottom, rect.Left,  rect.Bottom,
                                       rect.Left,  rect.Bottom, rect.Left,  rect.Top};
    DrawLines(values, color);
}

void TMDX::FillRect(const TMyRect& rect, uint32_t color) {
    Trace(TraceMDXI + 66);
    if (!BeginColourDrawing()) {
        return;
    }
    // The fan closes on its first corner. Its first two triangles cover the rectangle, and the
    // third has two equal corners and so no area.
    const std::array<float, 10> values{rect.Left,   rect.Top,  rect.Right,  rect.Top,  rect.Right,
                                       rect.Bottom, rect.Left, rect.Bottom, rect.Left, rect.Top};
    AddVerticesFromArray(values, color);
    FlushDynamicBuffer(3, GfxPrimitive::TriangleFan);
}

void TMDX::DrawMarker(float x, float y, float size, uint32_t color) {
    Trace(TraceMDXI + 67);
    const float e = size;
    const float f = 0.65f * size;
    // Four slim triangles meet at (x, y) and form a diagonal cross. For size 10 the first runs
    // from the centre to (x - 10, y - 6.5) and (x - 6.5, y - 10).
    const std::array<float, 24> values{x, y, x - e, y - f, x - f, y - e, x, y, x + e, y - f, x + f, y - e,
                                       x, y, x + e, y + f, x + f, y + e, x, y, x - e, y + f, x - f, y + e};
    DrawTriangles(values, color);
}

void TMDX::DrawCircle(const TMyPoint& centre, float radius, int32_t segments, uint32_t color) {
    Trace(TraceMDXI + 68);
    // Two vertices per segment: more segments than that could never reach the buffer.
    const int32_t count = std::min(segments, DynamicBufferVertices / 2);
    // Zero or negative counts end here, before they could become a huge vector size.
    if (count < 1) {
        return;
    }
    std::vector<TMyPoint> points(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; k++) {
        // Four segments give the angles 0, 90, 180 and 270 degrees. The full turn is not stored,
        // because the closed polyline joins the last point to the first.
        const double angle = 2.0 * 3.14159265358979323846 * static_cast<double>(k) / static_cast<double>(count);
        points[static_cast<size_t>(k)] = TMyPoint{centre.X + radius * static_cast<float>(DetCos(angle)),
                                                  centre.Y + radius * static_cast<float>(DetSin(angle))};
    }
    DrawPolyline(points, color, true);
}

void TMDX::DrawPolyline2(std::span<const TMyPoint> points, uint32_t startColor, uint32_t endColor, bool closed) {
    Trace(TraceMDXI + 69);
    const size_t count = points.size();
    if (count < 2) {
        return;
    }
    uint8_t* data = nullptr;
    if (!LockDynamicBuffer(false, true, false, data)) {
        return;
    }
    BeginColourDrawing(false);
    // Three points make three segments when closed and two when open.
    const size_t segments = closed ? count : count - 1;
    int32_t written = 0;
    for (size_t index = 0; index < segments; index++) {
        const TMyPoint& from = points[index];
        // The remainder brings the closing segment back to the start: with three points, index 2
        // is joined to point 0.
        const TMyPoint& to = points[(index + 1) % count];
        // Every segment has its own two vertices, so the colour runs from startColor to endColor
        // along each segment and not once over the whole line.
        written += WriteColourVertex(from.X, from.Y, startColor);
        written += WriteColourVertex(to.X, to.Y, endColor);
    }
    FlushDynamicBuffer(written / 2, GfxPrimitive::LineList);
}

void TMDX::DrawPolyline(std::span<const TMyPoint> points, uint32_t color, bool closed) {
    Trace(TraceMDXI + 70);
    DrawPolyline2(points, color, color, closed);
}

void TMDX::DrawPoints(std::span<const TMyPoint> points, uint32_t color, float pointSize) {
    Trace(TraceMDXI + 71);
    if (points.empty()) {
        return;
    }
    if (!BeginColourDrawing()) {
        return;
    }
    // The point size is a device state and stays in force after this batch, so both point methods
    // set it each time.
    TheDevice->SetPointSize(pointSize);
    const int32_t written = AddVertices(points, color);
    FlushDynamicBuffer(written, GfxPrimitive::PointList);
}

void TMDX::DrawColouredPoints(std::span<const TMyPoint> points, std::span<const uint32_t> colors, float pointSize) {
    Trace(TraceMDXI + 72);
    if (points.empty()) {
        return;
    }
    if (!BeginColourDrawing()) {
        return;
    }
    TheDevice->SetPointSize(pointSize);
    const int32_t written = AddColouredVertices(points, colors);
    // Each vertex is one point, so the number written is also the number of primitives.
    FlushDynamicBuffer(written, GfxPrimitive::PointList);
}

void TMDX::DrawArrow(const TMyPoint& start, const TMyPoint& vector, uint32_t color) {
    Trace(TraceMDXI + 73);
    // One colour for each end of a line, because DrawColouredLines drops points that have no
    // colour.
    const std::array<uint32_t, 2> colors{color, color};
    const TMyPoint tip{start.X + vector.X, start.Y + vector.Y};
    const std::array<float, 4> shaft{start.X, start.Y, tip.X, tip.Y};
    DrawColouredLines(shaft, colors);
    // The two barbs: the shaft turned back by 200 degrees, then 40 degrees the other way, 20 units long.
    TMyPoint barb = vector;
    RotateXY(barb.X, barb.Y, static_cast<float>(200.0 * 3.14159265358979323846 / 180.0));
    // For the vector (100, 0) the turned vector is about (-94, -34), which shortens to (-18.8,
    // -6.8).
    SetVectorLength(barb, 20.0f);
    const std::array<float, 4> first{tip.X, tip.Y, tip.X + barb.X, tip.Y + barb.Y};
    DrawColouredLines(first, colors);
    // Going back 40 degrees gives 160, the mirror image of 200 across the shaft, so the example's
    // second barb is (-18.8, 6.8). A turn keeps the length, so it is not set again.
    RotateXY(barb.X, barb.Y, static_cast<float>(-40.0 * 3.14159265358979323846 / 180.0));
    const std::array<float, 4> second{tip.X, tip.Y, tip.X + barb.X, tip.Y + barb.Y};
    DrawColouredLines(second, colors);
}

} // namespace wx
