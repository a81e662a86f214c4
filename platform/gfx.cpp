// The parts every graphics device shares: vertex formats, argument checks, the stored state, resource
// bookkeeping and locking, and the call log lines.

#include "platform/gfx.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

namespace wx {

namespace {

// A format with a bit outside this mask is refused by GfxFormatValid, and the size and offset
// functions then report 0 or -1.
constexpr uint32_t KnownFormatBits = GfxFormatPosition | GfxFormatNormal | GfxFormatDiffuse | GfxFormatTexCountMask;

// An enum variable can hold a number that none of its names has, so the checks here compare the
// number itself. A factor of 12 passes for a source and fails for a destination.
bool BlendValid(GfxBlend factor, bool asSource) {
    const auto value = static_cast<int32_t>(factor);
    if (value >= 1 && value <= 10)
        return true;
    // The saturating and combined factors only make sense for the source.
    return asSource && value >= 11 && value <= 13;
}

bool BlendOpValid(GfxBlendOp op) {
    const auto value = static_cast<int32_t>(op);
    return value >= 1 && value <= 5;
}

bool CompareValid(GfxCompare func) {
    const auto value = static_cast<int32_t>(func);
    return value >= 1 && value <= 8;
}

bool TextureOpValid(GfxTextureOp op) {
    const auto value = static_cast<int32_t>(op);
    return value >= 1 && value <= 16;
}

bool TextureArgValid(GfxTextureArg arg) {
    const auto value = static_cast<int32_t>(arg);
    return value >= 0 && value <= 3;
}

bool AddressValid(GfxAddress mode) {
    const auto value = static_cast<int32_t>(mode);
    return value >= 1 && value <= 3;
}

bool FilterValid(GfxFilter filter) {
    const auto value = static_cast<int32_t>(filter);
    return value >= 1 && value <= 2;
}

bool MaterialSourceValid(GfxMaterialSource source) {
    const auto value = static_cast<int32_t>(source);
    return value >= 0 && value <= 1;
}

bool Finite(float value) {
    return std::isfinite(value);
}

bool ColorFinite(const GfxColorValue& c) {
    return Finite(c.R) && Finite(c.G) && Finite(c.B) && Finite(c.A);
}

bool VectorFinite(const GfxVector& v) {
    return Finite(v.X) && Finite(v.Y) && Finite(v.Z);
}

// Eight digits with leading zeros, so 255 reads 000000ff and log lines keep the same width.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08" PRIx32, value);
    return text;
}

// %g keeps six significant digits, so two floats that differ beyond those look the same in the
// log.
std::string Num(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string Int(int64_t value) {
    return std::to_string(value);
}

// Writes the number and not a name, so that a refused value outside the enum can still be logged.
template <typename E> std::string En(E value) {
    return std::to_string(static_cast<int32_t>(value));
}

std::string Bool(bool value) {
    return value ? "1" : "0";
}

std::string ColorText(const GfxColorValue& c) {
    return Num(c.R) + " " + Num(c.G) + " " + Num(c.B) + " " + Num(c.A);
}

std::string VectorText(const GfxVector& v) {
    return Num(v.X) + " " + Num(v.Y) + " " + Num(v.Z);
}

std::string ResourceText(const GfxResource* resource) {
    return resource ? resource->Name() : "-";
}

} // namespace

// A position is required, unknown bits are refused, and at most two sets of texture coordinates
// may follow. The count field can hold larger numbers, hence the separate test.
bool GfxFormatValid(uint32_t format) {
    if ((format & ~KnownFormatBits) != 0 || (format & GfxFormatPosition) == 0)
        return false;
    return GfxTexCoordCount(format) <= 2;
}

// Reads the field without checking the format, because GfxFormatValid itself calls this;
// validating here would recurse without end.
uint32_t GfxTexCoordCount(uint32_t format) {
    return (format & GfxFormatTexCountMask) >> GfxFormatTexCountShift;
}

// The parts lie in a fixed order: position 12 bytes, normal 12, diffuse colour 4, then 8 for each
// texture set. With everything present and two sets that is 12 + 12 + 4 + 16 = 44. The offset
// functions below assume the same order and sizes, so a change here must be made there too.
uint32_t GfxVertexSize(uint32_t format) {
    if (!GfxFormatValid(format))
        return 0;
    uint32_t size = 12;
    if (format & GfxFormatNormal)
        size += 12;
    if (format & GfxFormatDiffuse)
        size += 4;
    return size + 8 * GfxTexCoordCount(format);
}

int32_t GfxNormalOffset(uint32_t format) {
    return GfxFormatValid(format) && (format & GfxFormatNormal) ? 12 : -1;
}

// The colour follows the normal when there is one, at 12 + 12 = 24, and otherwise comes straight
// after the position.
int32_t GfxDiffuseOffset(uint32_t format) {
    if (!GfxFormatValid(format) || !(format & GfxFormatDiffuse))
        return -1;
    return (format & GfxFormatNormal) ? 24 : 12;
}

// With a normal, no colour and set 1, the offset is 12 + 12 + 8 = 32. A set the format does not
// have gives -1.
int32_t GfxTexCoordOffset(uint32_t format, uint32_t set) {
    if (!GfxFormatValid(format) || set >= GfxTexCoordCount(format))
        return -1;
    int32_t offset = 12;
    if (format & GfxFormatNormal)
        offset += 12;
    if (format & GfxFormatDiffuse)
        offset += 4;
    return offset + 8 * static_cast<int32_t>(set);
}

uint32_t GfxPrimitiveVertexCount(GfxPrimitive type, uint32_t primitiveCount) {
    // Counts above this cannot address a 16-bit index range nor fit a buffer; it keeps the sums below in range.
    constexpr uint32_t Limit = 1u << 26;
    // The limit is 67,108,864, and three times that is 201,326,592, which still fits 32 bits. A
    // result of 0 means refused, and both draw methods treat it so.
    if (primitiveCount == 0 || primitiveCount > Limit)
        return 0;
    switch (type) {
    case GfxPrimitive::PointList:
        return primitiveCount;
    case GfxPrimitive::LineList:
        return primitiveCount * 2;
    case GfxPrimitive::LineStrip:
        return primitiveCount + 1;
    case GfxPrimitive::TriangleList:
        return primitiveCount * 3;
    // After the first triangle each further one adds a single vertex: four triangles take 6
    // vertices here against 12 in a list.
    case GfxPrimitive::TriangleStrip:
    case GfxPrimitive::TriangleFan:
        return primitiveCount + 2;
    }
    // Reached when the type holds a number that is none of the enum's names; the 0 makes the draw
    // fail.
    return 0;
}

GfxMatrix GfxMatrix::Identity() {
    GfxMatrix m;
    // The diagonal of a 4 by 4 matrix lies five entries apart; the other twelve keep what default
    // construction gave them.
    m.M[0] = m.M[5] = m.M[10] = m.M[15] = 1.0f;
    return m;
}

// Computes a times b; the order matters. For row vectors the product applies a first and then b.
// The sum goes into a separate matrix, so the result may be assigned back to either argument.
GfxMatrix GfxMultiply(const GfxMatrix& a, const GfxMatrix& b) {
    GfxMatrix r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.At(row, k) * b.At(k, column);
            r.At(row, column) = sum;
        }
    return r;
}

// Works from the checks that hold for each light type to those for particular types, and leaves
// early once the rest no longer applies. Fields that a type does not use are not all skipped: a
// directional light still needs a finite position.
bool GfxLightValid(const GfxLight& light) {
    const auto type = static_cast<int32_t>(light.Type);
    if (type < 1 || type > 3)
        return false;
    if (!ColorFinite(light.Diffuse) || !ColorFinite(light.Specular) || !ColorFinite(light.Ambient) ||
        !VectorFinite(light.Position) || !VectorFinite(light.Direction))
        return false;
    // Spot and directional lights need a direction with some length, since a zero vector cannot be
    // normalised.
    if (light.Type != GfxLightType::Point) {
        const GfxVector& d = light.Direction;
        if (d.X == 0.0f && d.Y == 0.0f && d.Z == 0.0f)
            return false;
    }
    // A directional light has no distance to measure, so its range, attenuation and cone angles
    // are not looked at.
    if (light.Type == GfxLightType::Directional)
        return true;
    // About 1.8e19, the point up to which a range can be squared without overflowing a float.
    const float maxRange = std::sqrt(std::numeric_limits<float>::max());
    if (!Finite(light.Range) || light.Range < 0.0f || light.Range > maxRange)
        return false;
    const float a0 = light.Attenuation0, a1 = light.Attenuation1, a2 = light.Attenuation2;
    if (!Finite(a0) || !Finite(a1) || !Finite(a2) || a0 < 0.0f || a1 < 0.0f || a2 < 0.0f)
        return false;
    // Attenuation divides by a0 + a1 * d + a2 * d * d, which would be zero at each distance if the
    // three factors were zero.
    if (a0 == 0.0f && a1 == 0.0f && a2 == 0.0f)
        return false;
    if (light.Type == GfxLightType::Spot) {
        constexpr float Pi = 3.14159265f;
        if (!Finite(light.Falloff) || !Finite(light.Theta) || !Finite(light.Phi))
            return false;
        // The angles must satisfy 0 <= Theta <= Phi <= Pi: an inner cone of 0.5 inside an outer
        // one of 0.4 is refused.
        if (light.Theta < 0.0f || light.Theta > light.Phi || light.Phi > Pi)
            return false;
    }
    return true;
}

// ---- Resources ----

GfxResource::GfxResource(GfxDevice& owner, std::string name, size_t sizeBytes)
    : Owner(&owner), LogName(std::move(name)), Bytes(sizeBytes, 0) {
    // The device stores just the pointer here. The derived part of the object is not built yet, so
    // Register must not call its virtual methods.
    owner.Register(this);
}

GfxResource::~GfxResource() {
    // FreeGpu of the derived object has run in its own destructor already; here only the device forgets us.
    if (Owner)
        Owner->Unregister(this);
}

// After this the object may outlive its device: the destructor and Log test Owner and skip the
// device when it is null.
void GfxResource::Detach() {
    Owner = nullptr;
}

void GfxResource::Log(const std::string& line) const {
    if (Owner)
        Owner->Note(line);
}

GfxBuffer::GfxBuffer(GfxDevice& owner, std::string name, size_t sizeBytes, GfxUsage usage)
    : GfxResource(owner, std::move(name), sizeBytes), BufferUsage(usage) {}

// Gives the caller a pointer into Bytes, the copy in main memory; what is written there goes on
// through Upload when the buffer is unlocked. A size of 0 means the rest of the buffer: with 100
// bytes in total and offset 40 that is 60, while asking for 70 is refused.
uint8_t* GfxBuffer::Lock(uint32_t offsetBytes, uint32_t sizeBytes, bool discard) {
    Log("Lock " + Name() + " " + Int(offsetBytes) + " " + Int(sizeBytes) + " " + Bool(discard));
    if (Lost())
        return nullptr;
    const uint32_t total = SizeBytes();
    // This test must come first, because the unsigned subtraction below would wrap round for an
    // offset past the end.
    if (offsetBytes > total)
        return nullptr;
    const uint32_t size = sizeBytes == 0 ? total - offsetBytes : sizeBytes;
    // A size of 0 can still be left here when the offset equals the total; there is nothing to
    // lock then.
    if (size > total - offsetBytes || size == 0)
        return nullptr;
    // A second lock without an unlock must not lose what the first one wrote.
    if (Locked)
        Upload(LockOffset, LockSize, LockDiscards);
    // The lock's fields change after the checks have passed, so a refused call leaves an earlier
    // lock as it was.
    Locked = true;
    LockDiscards = discard;
    LockOffset = offsetBytes;
    LockSize = size;
    return Bytes.data() + offsetBytes;
}

bool GfxBuffer::Unlock() {
    // The largest 32-bit number stands for the whole locked range; UnlockWritten recognises it and
    // logs a plain Unlock.
    return UnlockWritten(std::numeric_limits<uint32_t>::max());
}

// Lets a caller that locked more than it needed upload less: with 60 bytes locked and 24 written,
// the first 24 go up. A count above the locked size is cut down to it.
bool GfxBuffer::UnlockWritten(uint32_t writtenBytes) {
    if (writtenBytes != std::numeric_limits<uint32_t>::max())
        Log("UnlockWritten " + Name() + " " + Int(writtenBytes));
    else
        Log("Unlock " + Name());
    // The flag is cleared on failure too, so that a lost buffer does not stay locked and have its
    // draws refused for that reason.
    if (!Locked || Lost()) {
        Locked = false;
        return false;
    }
    Locked = false;
    return Upload(LockOffset, std::min(writtenBytes, LockSize), LockDiscards);
}

// The count is widened before the multiplication so that the product is formed in size_t: 100
// vertices of 32 bytes make 3200. An invalid format has a vertex size of 0 and so gives an empty
// buffer.
GfxVertexBuffer::GfxVertexBuffer(GfxDevice& owner, std::string name, uint32_t vertexCount, uint32_t format,
                                 GfxUsage usage)
    : GfxBuffer(owner, std::move(name), static_cast<size_t>(vertexCount) * GfxVertexSize(format), usage),
      VertexFormat(format) {}

GfxIndexBuffer::GfxIndexBuffer(GfxDevice& owner, std::string name, uint32_t indexCount, GfxUsage usage)
    : GfxBuffer(owner, std::move(name), static_cast<size_t>(indexCount) * 2, usage) {}

// Remembers the result for the last range asked for, so drawing the same range again does not scan
// the indices again. One range is kept; a different start or count replaces it.
uint16_t GfxIndexBuffer::MaxIndex(uint32_t start, uint32_t count) const {
    if (MaxCacheValid && MaxCacheStart == start && MaxCacheCount == count)
        return MaxCacheValue;
    uint16_t largest = 0;
    // The end is held to the buffer's size. A range with no indices in it gives 0.
    const uint32_t end = std::min<uint32_t>(start + count, IndexCount());
    for (uint32_t i = start; i < end; ++i) {
        // Indices are read as two bytes with the low one first, whatever the host's byte order:
        // 0x34, 0x12 gives 0x1234.
        const uint16_t index = static_cast<uint16_t>(Bytes[i * 2] | (Bytes[i * 2 + 1] << 8));
        largest = std::max(largest, index);
    }
    MaxCacheValid = true;
    MaxCacheStart = start;
    MaxCacheCount = count;
    MaxCacheValue = largest;
    return largest;
}

// Each pixel takes four bytes, so 256 by 128 needs 131,072. Width is widened first, which carries
// the whole product in size_t.
GfxTexture::GfxTexture(GfxDevice& owner, std::string name, uint32_t width, uint32_t height)
    : GfxResource(owner, std::move(name), static_cast<size_t>(width) * height * 4), TexWidth(width), TexHeight(height) {
}

// Locks the whole image and reports the bytes from one row to the next, 1024 for a width of 256,
// as rows have no padding. On failure the pitch is 0 and the pointer null. A second lock needs no
// upload in between, unlike the buffer's, because it returns the same memory and Unlock uploads
// the whole image.
uint8_t* GfxTexture::Lock(uint32_t& pitch) {
    Log("LockTexture " + Name());
    pitch = 0;
    if (Lost())
        return nullptr;
    Locked = true;
    pitch = TexWidth * 4;
    return Bytes.data();
}

bool GfxTexture::Unlock() {
    Log("UnlockTexture " + Name());
    // Unlocking without a lock is refused and uploads nothing.
    if (!Locked || Lost()) {
        Locked = false;
        return false;
    }
    Locked = false;
    return Upload();
}

// ---- Device ----

GfxDevice::GfxDevice() = default;

GfxDevice::~GfxDevice() {
    // A derived device has released its GPU objects already; resources that outlive us must not call back.
    for (GfxResource* resource : Resources)
        resource->Detach();
}

// The list holds plain pointers and does not own the objects; each one takes itself out in its
// destructor unless it was detached before.
void GfxDevice::Register(GfxResource* resource) {
    Resources.push_back(resource);
}

// Clears the bindings as well, since a later draw would otherwise read through a pointer to a
// destroyed object.
void GfxDevice::Unregister(GfxResource* resource) {
    std::erase(Resources, resource);
    if (Current.Stream == resource)
        Current.Stream = nullptr;
    if (Current.Indices == resource)
        Current.Indices = nullptr;
    if (Current.Texture == resource)
        Current.Texture = nullptr;
}

// Compares addresses and does not look inside the object. The search runs through the whole list
// in the worst case, once for each binding call.
bool GfxDevice::Owns(const GfxResource* resource) const {
    return std::find(Resources.begin(), Resources.end(), resource) != Resources.end();
}

void GfxDevice::LoseResources() {
    std::vector<GfxResource*> live;
    // The list is emptied before the loop, so the walk is over a local copy that changes to
    // Resources cannot disturb.
    live.swap(Resources);
    for (GfxResource* resource : live) {
        // The GPU side is freed while the object still knows its device; Detach cuts that link, so
        // it has to come second.
        resource->FreeGpu();
        resource->Detach();
    }
    // Detached objects no longer call Unregister, so their bindings must be dropped here.
    Current.Stream = nullptr;
    Current.Indices = nullptr;
    Current.Texture = nullptr;
    SceneOpen = false;
}

// A device that is not created has a back buffer of 0 by 0 and no open scene.
void GfxDevice::SetCreated(bool created, int32_t width, int32_t height) {
    Created = created;
    BufferWidth = created ? width : 0;
    BufferHeight = created ? height : 0;
    if (!created)
        SceneOpen = false;
}

// Each bit of FailingAttempts stands for one attempt: the value 5, binary 101, makes attempts 0
// and 2 fail and lets 1 pass. A number out of range counts as failing, which also keeps the shift
// within bounds.
bool GfxDevice::AttemptFails(int32_t attempt) const {
    if (attempt < 0 || attempt >= GfxAttemptCount)
        return true;
    return (FailingAttempts >> attempt) & 1u;
}

// One counter serves all prefixes, so a number is not repeated between kinds of object: with the
// counter at 4, the next name ends in 5 whatever its prefix.
std::string GfxDevice::NextName(const char* prefix) {
    return prefix + std::to_string(++NamesGiven);
}

// Resources reach the log through here. Their text has been put together before this test, unlike
// in the macro below, which skips that work when there is no log.
void GfxDevice::Note(const std::string& line) {
    if (Logging())
        LogLine(line);
}

// Builds the log line only when the device keeps a log, so the OpenGL device pays nothing for it.
#define WX_GFX_LOG(text, accepted)                                                                                     \
    do {                                                                                                               \
        if (Logging())                                                                                                 \
            LogLine(std::string(text) + ((accepted) ? "" : " refused"));                                               \
    } while (false)

// The setters share this pattern: check the value, log the call with its outcome, then store it. A
// refused value leaves the previous state in force and returns false, so a caller may ignore the
// result and still have valid state.
bool GfxDevice::SetCullMode(GfxCull mode) {
    const auto value = static_cast<int32_t>(mode);
    const bool ok = value >= 1 && value <= 3;
    WX_GFX_LOG("SetCullMode " + En(mode), ok);
    if (ok)
        Current.CullMode = mode;
    return ok;
}

// Either value of a bool is valid, so switches like this one cannot fail; they return true to
// match the other setters.
bool GfxDevice::SetLighting(bool on) {
    WX_GFX_LOG("SetLighting " + Bool(on), true);
    Current.Lighting = on;
    return true;
}

bool GfxDevice::SetAlphaBlendEnable(bool on) {
    WX_GFX_LOG("SetAlphaBlendEnable " + Bool(on), true);
    Current.AlphaBlendEnable = on;
    return true;
}

bool GfxDevice::SetSrcBlend(GfxBlend factor) {
    // The second argument admits the factors 11 to 13, which the destination setters refuse.
    const bool ok = BlendValid(factor, true);
    WX_GFX_LOG("SetSrcBlend " + En(factor), ok);
    if (ok)
        Current.SrcBlend = factor;
    return ok;
}

bool GfxDevice::SetDestBlend(GfxBlend factor) {
    const bool ok = BlendValid(factor, false);
    WX_GFX_LOG("SetDestBlend " + En(factor), ok);
    if (ok)
        Current.DestBlend = factor;
    return ok;
}

bool GfxDevice::SetBlendOp(GfxBlendOp op) {
    const bool ok = BlendOpValid(op);
    WX_GFX_LOG("SetBlendOp " + En(op), ok);
    if (ok)
        Current.BlendOp = op;
    return ok;
}

bool GfxDevice::SetSeparateAlphaBlendEnable(bool on) {
    WX_GFX_LOG("SetSeparateAlphaBlendEnable " + Bool(on), true);
    Current.SeparateAlphaBlendEnable = on;
    return true;
}

// The separate alpha factors are stored whether or not separate blending is on, so they can be set
// before or after the switch.
bool GfxDevice::SetSrcBlendAlpha(GfxBlend factor) {
    const bool ok = BlendValid(factor, true);
    WX_GFX_LOG("SetSrcBlendAlpha " + En(factor), ok);
    if (ok)
        Current.SrcBlendAlpha = factor;
    return ok;
}

bool GfxDevice::SetDestBlendAlpha(GfxBlend factor) {
    const bool ok = BlendValid(factor, false);
    WX_GFX_LOG("SetDestBlendAlpha " + En(factor), ok);
    if (ok)
        Current.DestBlendAlpha = factor;
    return ok;
}

bool GfxDevice::SetBlendOpAlpha(GfxBlendOp op) {
    const bool ok = BlendOpValid(op);
    WX_GFX_LOG("SetBlendOpAlpha " + En(op), ok);
    if (ok)
        Current.BlendOpAlpha = op;
    return ok;
}

bool GfxDevice::SetAlphaTestEnable(bool on) {
    WX_GFX_LOG("SetAlphaTestEnable " + Bool(on), true);
    Current.AlphaTestEnable = on;
    return true;
}

bool GfxDevice::SetAlphaRef(int32_t reference) {
    // The reference is compared as an eight-bit alpha, hence 0 to 255; other numbers are refused
    // and not clamped.
    const bool ok = reference >= 0 && reference <= 255;
    WX_GFX_LOG("SetAlphaRef " + Int(reference), ok);
    if (ok)
        Current.AlphaRef = reference;
    return ok;
}

bool GfxDevice::SetAlphaFunc(GfxCompare func) {
    const bool ok = CompareValid(func);
    WX_GFX_LOG("SetAlphaFunc " + En(func), ok);
    if (ok)
        Current.AlphaFunc = func;
    return ok;
}

// Each 32-bit number is a valid colour, so there is nothing to check.
bool GfxDevice::SetAmbient(uint32_t color) {
    WX_GFX_LOG("SetAmbient " + Hex(color), true);
    Current.Ambient = color;
    return true;
}

bool GfxDevice::SetPointSize(float size) {
    // Zero, negative numbers, infinities and NaN are refused.
    const bool ok = Finite(size) && size > 0.0f;
    WX_GFX_LOG("SetPointSize " + Num(size), ok);
    if (ok)
        Current.PointSize = size;
    return ok;
}

bool GfxDevice::SetZEnable(bool on) {
    WX_GFX_LOG("SetZEnable " + Bool(on), true);
    Current.ZEnable = on;
    return true;
}

bool GfxDevice::SetZWriteEnable(bool on) {
    WX_GFX_LOG("SetZWriteEnable " + Bool(on), true);
    Current.ZWriteEnable = on;
    return true;
}

bool GfxDevice::SetDitherEnable(bool on) {
    WX_GFX_LOG("SetDitherEnable " + Bool(on), true);
    Current.DitherEnable = on;
    return true;
}

bool GfxDevice::SetNormalizeNormals(bool on) {
    WX_GFX_LOG("SetNormalizeNormals " + Bool(on), true);
    Current.NormalizeNormals = on;
    return true;
}

bool GfxDevice::SetDiffuseMaterialSource(GfxMaterialSource source) {
    const bool ok = MaterialSourceValid(source);
    WX_GFX_LOG("SetDiffuseMaterialSource " + En(source), ok);
    if (ok)
        Current.DiffuseMaterialSource = source;
    return ok;
}

bool GfxDevice::SetAmbientMaterialSource(GfxMaterialSource source) {
    const bool ok = MaterialSourceValid(source);
    WX_GFX_LOG("SetAmbientMaterialSource " + En(source), ok);
    if (ok)
        Current.AmbientMaterialSource = source;
    return ok;
}

bool GfxDevice::SetTextureFactor(uint32_t color) {
    WX_GFX_LOG("SetTextureFactor " + Hex(color), true);
    Current.TextureFactor = color;
    return true;
}

bool GfxDevice::SetColorOp(uint32_t stage, GfxTextureOp op) {
    // One texture stage is kept, so a stage other than 0 is refused instead of being ignored. The
    // calls for arguments, coordinates, samplers and textures follow the same rule.
    const bool ok = stage == 0 && TextureOpValid(op);
    WX_GFX_LOG("SetColorOp " + Int(stage) + " " + En(op), ok);
    if (ok)
        Current.Stage0.ColorOp = op;
    return ok;
}

bool GfxDevice::SetColorArgs(uint32_t stage, GfxTextureArg arg1, GfxTextureArg arg2) {
    const bool ok = stage == 0 && TextureArgValid(arg1) && TextureArgValid(arg2);
    WX_GFX_LOG("SetColorArgs " + Int(stage) + " " + En(arg1) + " " + En(arg2), ok);
    // Both arguments are checked before either is stored, so a bad second one cannot leave a
    // half-changed pair.
    if (ok) {
        Current.Stage0.ColorArg1 = arg1;
        Current.Stage0.ColorArg2 = arg2;
    }
    return ok;
}

bool GfxDevice::SetAlphaOp(uint32_t stage, GfxTextureOp op) {
    const bool ok = stage == 0 && TextureOpValid(op);
    WX_GFX_LOG("SetAlphaOp " + Int(stage) + " " + En(op), ok);
    if (ok)
        Current.Stage0.AlphaOp = op;
    return ok;
}

bool GfxDevice::SetAlphaArgs(uint32_t stage, GfxTextureArg arg1, GfxTextureArg arg2) {
    const bool ok = stage == 0 && TextureArgValid(arg1) && TextureArgValid(arg2);
    WX_GFX_LOG("SetAlphaArgs " + Int(stage) + " " + En(arg1) + " " + En(arg2), ok);
    if (ok) {
        Current.Stage0.AlphaArg1 = arg1;
        Current.Stage0.AlphaArg2 = arg2;
    }
    return ok;
}

bool GfxDevice::SetTexCoordIndex(uint32_t stage, uint32_t index) {
    // Index 0 or 1 matches the two coordinate sets a vertex format may have. Whether the bound
    // buffer really has that set is not checked here.
    const bool ok = stage == 0 && index <= 1;
    WX_GFX_LOG("SetTexCoordIndex " + Int(stage) + " " + Int(index), ok);
    if (ok)
        Current.Stage0.TexCoordIndex = index;
    return ok;
}

bool GfxDevice::SetSamplerAddress(uint32_t sampler, GfxAddress u, GfxAddress v) {
    const bool ok = sampler == 0 && AddressValid(u) && AddressValid(v);
    WX_GFX_LOG("SetSamplerAddress " + Int(sampler) + " " + En(u) + " " + En(v), ok);
    if (ok) {
        Current.Sampler0.AddressU = u;
        Current.Sampler0.AddressV = v;
    }
    return ok;
}

bool GfxDevice::SetSamplerFilter(uint32_t sampler, GfxFilter min, GfxFilter mag) {
    const bool ok = sampler == 0 && FilterValid(min) && FilterValid(mag);
    WX_GFX_LOG("SetSamplerFilter " + Int(sampler) + " " + En(min) + " " + En(mag), ok);
    if (ok) {
        Current.Sampler0.MinFilter = min;
        Current.Sampler0.MagFilter = mag;
    }
    return ok;
}

bool GfxDevice::SetTransform(GfxTransform which, const GfxMatrix& matrix) {
    // One infinite or NaN entry refuses the whole matrix, since it would spread to the vertices
    // multiplied by it.
    bool ok = std::all_of(matrix.M.begin(), matrix.M.end(), [](float v) { return Finite(v); });
    GfxMatrix* target = nullptr;
    switch (which) {
    case GfxTransform::World:
        target = &Current.World;
        break;
    case GfxTransform::View:
        target = &Current.View;
        break;
    case GfxTransform::Projection:
        target = &Current.Projection;
        break;
    }
    // The target is still null when the transform is not one of the three above; this turns that
    // into a refusal and protects the assignment at the end.
    ok = ok && target != nullptr;
    // The macro tests for a log too, but the loop over sixteen numbers stands outside it and would
    // run for nothing without this test.
    if (Logging()) {
        std::string text = "SetTransform " + En(which);
        for (float v : matrix.M)
            text += " " + Num(v);
        WX_GFX_LOG(text, ok);
    }
    if (ok)
        *target = matrix;
    return ok;
}

bool GfxDevice::SetLight(uint32_t index, const GfxLight& light) {
    // The index is tested before the light, and a refused light leaves the slot's earlier contents
    // in place.
    const bool ok = index < GfxLightCount && GfxLightValid(light);
    if (Logging()) {
        WX_GFX_LOG("SetLight " + Int(index) + " " + En(light.Type) + " " + ColorText(light.Diffuse) + " " +
                       VectorText(light.Position) + " " + VectorText(light.Direction) + " " + Num(light.Range) + " " +
                       Num(light.Falloff) + " " + Num(light.Attenuation0) + " " + Num(light.Attenuation1) + " " +
                       Num(light.Attenuation2) + " " + Num(light.Theta) + " " + Num(light.Phi),
                   ok);
    }
    if (ok)
        Current.Lights[index] = light;
    return ok;
}

bool GfxDevice::LightEnable(uint32_t index, bool on) {
    // Enabling is independent of SetLight: the slot's contents are not checked, and they stay when
    // the light is turned off.
    const bool ok = index < GfxLightCount;
    WX_GFX_LOG("LightEnable " + Int(index) + " " + Bool(on), ok);
    if (ok)
        Current.LightEnabled[index] = on;
    return ok;
}

bool GfxDevice::SetMaterial(const GfxMaterial& material) {
    // Components need only be finite; negative ones and those above 1 are accepted as they come.
    const bool ok = ColorFinite(material.Diffuse) && ColorFinite(material.Ambient) && ColorFinite(material.Specular) &&
                    ColorFinite(material.Emissive) && Finite(material.Power);
    WX_GFX_LOG("SetMaterial " + ColorText(material.Diffuse) + " " + ColorText(material.Ambient) + " " +
                   ColorText(material.Specular) + " " + ColorText(material.Emissive) + " " + Num(material.Power),
               ok);
    if (ok)
        Current.Material = material;
    return ok;
}

bool GfxDevice::SetViewport(const GfxViewport& viewport) {
    // The edges are added in 64 bits, as a large X plus the width could overflow 32. With a back
    // buffer 800 wide, X 700 and width 100 end at 800 and pass, while width 101 is refused.
    const int64_t right = static_cast<int64_t>(viewport.X) + viewport.Width;
    const int64_t bottom = static_cast<int64_t>(viewport.Y) + viewport.Height;
    const bool ok = IsCreated() && viewport.X >= 0 && viewport.Y >= 0 && viewport.Width >= 1 && viewport.Height >= 1 &&
                    right <= BufferWidth && bottom <= BufferHeight;
    WX_GFX_LOG("SetViewport " + Int(viewport.X) + " " + Int(viewport.Y) + " " + Int(viewport.Width) + " " +
                   Int(viewport.Height),
               ok);
    if (ok)
        Current.Viewport = viewport;
    return ok;
}

bool GfxDevice::SetStreamSource(const GfxVertexBuffer* buffer) {
    // Null is accepted and unbinds the buffer; the draw methods then refuse to run. A buffer of
    // another device, or one already detached, is refused.
    const bool ok = buffer == nullptr || Owns(buffer);
    WX_GFX_LOG("SetStreamSource " + ResourceText(buffer), ok);
    if (ok)
        Current.Stream = buffer;
    return ok;
}

bool GfxDevice::SetIndices(const GfxIndexBuffer* buffer) {
    const bool ok = buffer == nullptr || Owns(buffer);
    WX_GFX_LOG("SetIndices " + ResourceText(buffer), ok);
    if (ok)
        Current.Indices = buffer;
    return ok;
}

bool GfxDevice::SetTexture(uint32_t stage, const GfxTexture* texture) {
    // Null removes the texture. Unlike a missing vertex buffer, this does not make the draw
    // methods refuse.
    const bool ok = stage == 0 && (texture == nullptr || Owns(texture));
    WX_GFX_LOG("SetTexture " + Int(stage) + " " + ResourceText(texture), ok);
    if (ok)
        Current.Texture = texture;
    return ok;
}

bool GfxDevice::BeginScene() {
    // Scenes do not nest: a second begin before the end is refused, and the open scene stays open.
    const bool ok = IsCreated() && !SceneOpen;
    WX_GFX_LOG("BeginScene", ok);
    if (ok)
        SceneOpen = true;
    return ok;
}

bool GfxDevice::EndScene() {
    const bool ok = IsCreated() && SceneOpen;
    WX_GFX_LOG("EndScene", ok);
    // Cleared in each case, so the next BeginScene on a created device starts afresh even after a
    // refused end.
    SceneOpen = false;
    return ok;
}

// Gathers the call into a DrawCall, checks it against the bound buffer and hands it to the
// device's Draw. A triangle list of 10 needs 30 vertices: in a buffer of 30 it passes from vertex
// 0 and fails from vertex 1.
bool GfxDevice::DrawPrimitive(GfxPrimitive type, uint32_t startVertex, uint32_t primitiveCount) {
    const GfxVertexBuffer* stream = Current.Stream;
    DrawCall call;
    call.Type = type;
    call.StartVertex = startVertex;
    call.Count = GfxPrimitiveVertexCount(type, primitiveCount);
    call.PrimitiveCount = primitiveCount;
    bool ok = IsCreated() && stream != nullptr && !stream->IsLocked() && call.Count > 0;
    // The sum is made in 64 bits, since a start near the 32-bit limit would wrap to a small number
    // and pass.
    ok = ok && static_cast<uint64_t>(startVertex) + call.Count <= stream->VertexCount();
    // Draw runs when the checks have passed. Logging comes after it, so a failure inside Draw is
    // marked as refused too.
    ok = ok && Draw(call);
    WX_GFX_LOG("DrawPrimitive " + En(type) + " " + Int(startVertex) + " " + Int(primitiveCount), ok);
    return ok;
}

// Checks in steps of rising cost: the bindings, the index range, the vertex range the caller
// names, and at last the indices themselves. The indices are held against the whole vertex buffer
// and not against the range named by minIndex and vertexCount.
bool GfxDevice::DrawIndexedPrimitive(GfxPrimitive type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                     uint32_t startIndex, uint32_t primitiveCount) {
    const GfxVertexBuffer* stream = Current.Stream;
    const GfxIndexBuffer* indices = Current.Indices;
    DrawCall call;
    call.Type = type;
    call.Indexed = true;
    call.BaseVertex = baseVertex;
    call.StartIndex = startIndex;
    call.Count = GfxPrimitiveVertexCount(type, primitiveCount);
    call.PrimitiveCount = primitiveCount;
    bool ok = IsCreated() && stream != nullptr && indices != nullptr && !stream->IsLocked() && !indices->IsLocked() &&
              call.Count > 0 && vertexCount > 0;
    // Must hold before the indices are read below, because it proves that the range lies inside
    // the index buffer.
    ok = ok && static_cast<uint64_t>(startIndex) + call.Count <= indices->IndexCount();
    // The vertex range named by the caller must lie in the buffer, and so must every index after adding the
    // base vertex: an index past the buffer would make the GPU read memory that is not ours.
    const int64_t first = static_cast<int64_t>(baseVertex) + minIndex;
    // This is computed even when a check has failed already, so a missing stream has to be allowed
    // for here.
    const int64_t vertices = stream ? static_cast<int64_t>(stream->VertexCount()) : 0;
    ok = ok && first >= 0 && first + vertexCount <= vertices;
    // With 150 vertices and a base of 100, index 49 reaches vertex 149 and passes, while 50 is
    // refused. The test on ok also keeps a null index buffer from being used.
    if (ok)
        ok = static_cast<int64_t>(indices->MaxIndex(startIndex, call.Count)) + baseVertex < vertices;
    if (ok && baseVertex < 0) {
        // Only a negative base vertex can take an index below the buffer's start.
        const std::span<const uint8_t> bytes = indices->Contents();
        // A base of -4 turns index 3 into -1, which is refused, and index 4 into 0, which passes.
        // This scan is not cached and stops at the first bad index.
        for (uint32_t i = startIndex; ok && i < startIndex + call.Count; ++i)
            ok = (bytes[i * 2] | (bytes[i * 2 + 1] << 8)) + static_cast<int64_t>(baseVertex) >= 0;
    }
    ok = ok && Draw(call);
    WX_GFX_LOG("DrawIndexedPrimitive " + En(type) + " " + Int(baseVertex) + " " + Int(minIndex) + " " +
                   Int(vertexCount) + " " + Int(startIndex) + " " + Int(primitiveCount),
               ok);
    return ok;
}

#undef WX_GFX_LOG

} // namespace wx
