#pragma once
// The graphics device the renderer draws through.
//
// The renderer was shaped around a fixed-function device: vertex formats built from flag bits, render and
// texture-stage states, world/view/projection matrices with row vectors, eight hardware lights, static and
// dynamic vertex buffers locked for writing, 16-bit index buffers and BGRA textures. This layer keeps that
// shape and those numbers (enum values below are the numbers the renderer, its material records and its
// stored files use), so the renderer's caches and records need no translation.
//
// State lives in the device base class (State()): every setter checks its arguments, stores the value and
// returns whether it was accepted. The OpenGL device reads the stored state when it draws; the recording
// device writes one line per call into its log. A device call on a device that is not created still stores
// state (as a device keeps its states across a reset), but every draw, clear and present fails.
//
// Resources are small objects owned by the caller. Each keeps a CPU copy of its contents, so a lock without
// discard keeps what was there and the recording device can show what was drawn. Before Reset or Release
// the caller must release every resource it holds (and create them again afterwards); a resource still alive
// at that point is cut off from the device: its GPU object is deleted, it reports Lost(), locks fail and it
// draws nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct SDL_Window;

namespace wx {

// Vertex format bits. A vertex always starts with the position (three floats); the optional parts follow in
// this order: normal (three floats), diffuse colour (a packed uint32_t with alpha in the top byte, then red,
// green, blue: in memory the bytes blue, green, red, alpha), and 0, 1 or 2 texture coordinate pairs (two
// floats each). The fullest one-set format, 0x152, is 36 bytes.
enum GfxVertexFormatBits : uint32_t {
    GfxFormatPosition = 0x002,
    GfxFormatNormal = 0x010,
    GfxFormatDiffuse = 0x040,
    GfxFormatTex1 = 0x100,
    GfxFormatTex2 = 0x200,
};
constexpr uint32_t GfxFormatTexCountMask = 0xF00;
constexpr uint32_t GfxFormatTexCountShift = 8;

// Whether the format is one this layer draws: the position, any of normal and diffuse, up to two sets.
bool GfxFormatValid(uint32_t format);
// Bytes per vertex: 12 position, 12 normal, 4 diffuse, 8 per texture pair; 0 for an invalid format.
uint32_t GfxVertexSize(uint32_t format);
// Byte offsets of the parts inside a vertex; -1 when the format lacks the part.
int32_t GfxNormalOffset(uint32_t format);
int32_t GfxDiffuseOffset(uint32_t format);
int32_t GfxTexCoordOffset(uint32_t format, uint32_t set);
uint32_t GfxTexCoordCount(uint32_t format);

enum class GfxPrimitive : int32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};
// Vertices (or indices) that primitiveCount primitives of the type use; 0 for an unknown type.
uint32_t GfxPrimitiveVertexCount(GfxPrimitive type, uint32_t primitiveCount);

enum class GfxCull : int32_t { None = 1, Clockwise = 2, CounterClockwise = 3 };

enum class GfxBlend : int32_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    // Only as a source factor.
    SrcAlphaSat = 11,
    // Source factor source alpha and destination factor inverse source alpha at once; only as a source factor.
    BothSrcAlpha = 12,
    // Source factor inverse source alpha and destination factor source alpha at once; only as a source factor.
    BothInvSrcAlpha = 13,
};

enum class GfxBlendOp : int32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };

enum class GfxCompare : int32_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};

// Texture-stage operations. Arguments are a1 and a2; Da, Ta, Fa and Ca are the alphas of the diffuse colour,
// the texel, the texture factor and the current colour (the diffuse colour on stage 0). Results clamp to 0..1.
enum class GfxTextureOp : int32_t {
    // The stage and every later one are off: stage 0 then passes the diffuse colour and alpha through.
    Disable = 1,
    SelectArg1 = 2,
    SelectArg2 = 3,
    Modulate = 4,
    Modulate2x = 5,
    Modulate4x = 6,
    Add = 7,
    // a1 + a2 - 0.5
    AddSigned = 8,
    // (a1 + a2 - 0.5) x 2
    AddSigned2x = 9,
    // a1 - a2
    Subtract = 10,
    // a1 + a2 - a1 x a2
    AddSmooth = 11,
    // a1 x Da + a2 x (1 - Da)
    BlendDiffuseAlpha = 12,
    // a1 x Ta + a2 x (1 - Ta)
    BlendTextureAlpha = 13,
    // a1 x Fa + a2 x (1 - Fa)
    BlendFactorAlpha = 14,
    // a1 + a2 x (1 - Ta)
    BlendTextureAlphaPM = 15,
    // a1 x Ca + a2 x (1 - Ca)
    BlendCurrentAlpha = 16,
};

enum class GfxTextureArg : int32_t { Diffuse = 0, Current = 1, Texture = 2, TFactor = 3 };

enum class GfxAddress : int32_t { Wrap = 1, Mirror = 2, Clamp = 3 };
enum class GfxFilter : int32_t { Point = 1, Linear = 2 };

enum class GfxLightType : int32_t { Point = 1, Spot = 2, Directional = 3 };
// Where the lit diffuse and ambient colours come from: the material, or the vertex's diffuse colour (when the
// format has none, the material's is used).
enum class GfxMaterialSource : int32_t { Material = 0, Color1 = 1 };

enum class GfxTransform : int32_t { View = 2, Projection = 3, World = 256 };

enum class GfxUsage : int32_t {
    // Written once (meshes, the quad index buffer).
    Static = 0,
    // Rewritten every frame (the immediate-drawing buffers).
    Dynamic = 1,
};

// A 4 x 4 matrix in row-vector convention: a point is the row (x, y, z, 1) multiplied on the left, so the
// translation sits in the fourth row. M[0] is m11, M[1] m12, ..., M[15] m44. The projection maps depth to
// clip z 0..w.
struct GfxMatrix {
    std::array<float, 16> M{};
    static GfxMatrix Identity();
    float& At(int row, int column) { return M[static_cast<size_t>(row * 4 + column)]; }
    float At(int row, int column) const { return M[static_cast<size_t>(row * 4 + column)]; }
    bool operator==(const GfxMatrix&) const = default;
};
// a x b: a applies first.
GfxMatrix GfxMultiply(const GfxMatrix& a, const GfxMatrix& b);

struct GfxColorValue {
    float R = 0.0f;
    float G = 0.0f;
    float B = 0.0f;
    float A = 0.0f;
    bool operator==(const GfxColorValue&) const = default;
};

struct GfxVector {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    bool operator==(const GfxVector&) const = default;
};

// One light as the renderer describes it, positions and directions in world space.
//
// A point or spot light reaches a vertex only within Range; its strength there is 1 / (Attenuation0 +
// Attenuation1 x d + Attenuation2 x d²). A spot light's cone: full strength inside the angle Theta (radians,
// the whole cone), nothing outside Phi, and between them ((cos α - cos(Phi / 2)) / (cos(Theta / 2) -
// cos(Phi / 2))) ^ Falloff, α being the angle between Direction and the ray from the light to the vertex.
// A directional light shines along Direction everywhere with strength 1.
struct GfxLight {
    GfxLightType Type = GfxLightType::Directional;
    GfxColorValue Diffuse{1.0f, 1.0f, 1.0f, 0.0f};
    GfxColorValue Specular;
    GfxColorValue Ambient;
    GfxVector Position;
    GfxVector Direction{0.0f, 0.0f, 1.0f};
    float Range = 0.0f;
    float Falloff = 0.0f;
    float Attenuation0 = 0.0f;
    float Attenuation1 = 0.0f;
    float Attenuation2 = 0.0f;
    float Theta = 0.0f;
    float Phi = 0.0f;
    bool operator==(const GfxLight&) const = default;
};
// Whether the device takes the light: a known type, a finite non-negative range no larger than the square
// root of the largest float, non-negative attenuations not all 0 for point and spot lights, a direction that
// is not zero for spot and directional lights, and 0 <= Theta <= Phi <= π for spot lights.
bool GfxLightValid(const GfxLight& light);

struct GfxMaterial {
    GfxColorValue Diffuse;
    GfxColorValue Ambient;
    GfxColorValue Specular;
    GfxColorValue Emissive;
    float Power = 0.0f;
    bool operator==(const GfxMaterial&) const = default;
};

// A rectangle of the window or back buffer in pixels, origin at the top left; Right and Bottom exclusive.
struct GfxRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const GfxRect&) const = default;
};

// The part of the back buffer drawn and cleared, origin at the top left.
struct GfxViewport {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const GfxViewport&) const = default;
};

class GfxDevice;

// A vertex or index buffer, or a texture, made by one device. Owned by the caller; it may outlive the device
// (it is then lost).
class GfxResource {
public:
    GfxResource(const GfxResource&) = delete;
    GfxResource& operator=(const GfxResource&) = delete;
    virtual ~GfxResource();

    // The device was released or reset while this resource was alive.
    bool Lost() const { return Owner == nullptr; }
    // The number the recording device logs it by ("vb1", "ib2", "tex3"; counted from 1 per device).
    const std::string& Name() const { return LogName; }
    // What the caller wrote, kept in memory (after a discard only what was written since is meaningful).
    std::span<const uint8_t> Contents() const { return Bytes; }

protected:
    GfxResource(GfxDevice& owner, std::string name, size_t sizeBytes);
    // Deletes the GPU object; called once, by the destructor or when the device lets go of the resource.
    virtual void FreeGpu() {}
    void Log(const std::string& line) const;

    GfxDevice* Owner;
    std::string LogName;
    std::vector<uint8_t> Bytes;

private:
    friend class GfxDevice;
    void Detach();
};

// Vertex and index buffers lock a byte range for writing.
class GfxBuffer : public GfxResource {
public:
    uint32_t SizeBytes() const { return static_cast<uint32_t>(Bytes.size()); }
    GfxUsage Usage() const { return BufferUsage; }
    bool IsLocked() const { return Locked; }

    // Locks sizeBytes from offsetBytes (a size of 0 means to the end) and gives the CPU memory to write, or
    // nullptr when the buffer is lost or the range does not fit. Without discard the range keeps what it held;
    // with discard the whole buffer's former contents may be gone after the unlock (the GPU copy is orphaned,
    // so a draw still in flight keeps its data and nothing waits). Locking a locked buffer first unlocks it.
    uint8_t* Lock(uint32_t offsetBytes, uint32_t sizeBytes, bool discard);
    // Sends the locked range to the GPU. False when nothing is locked or the buffer is lost.
    bool Unlock();
    // As Unlock, but only the first writtenBytes of the locked range were written (clamped to the range): the
    // rest keeps its former contents and is not sent again.
    bool UnlockWritten(uint32_t writtenBytes);

protected:
    GfxBuffer(GfxDevice& owner, std::string name, size_t sizeBytes, GfxUsage usage);
    virtual bool Upload(uint32_t offsetBytes, uint32_t sizeBytes, bool discard) = 0;

private:
    GfxUsage BufferUsage;
    bool Locked = false;
    bool LockDiscards = false;
    uint32_t LockOffset = 0;
    uint32_t LockSize = 0;
};

class GfxVertexBuffer : public GfxBuffer {
public:
    uint32_t Format() const { return VertexFormat; }
    uint32_t VertexSize() const { return GfxVertexSize(VertexFormat); }
    uint32_t VertexCount() const { return SizeBytes() / VertexSize(); }

protected:
    GfxVertexBuffer(GfxDevice& owner, std::string name, uint32_t vertexCount, uint32_t format, GfxUsage usage);

private:
    uint32_t VertexFormat;
};

// 16-bit indices.
class GfxIndexBuffer : public GfxBuffer {
public:
    uint32_t IndexCount() const { return SizeBytes() / 2; }
    // The largest index among count indices from start (the caller checks the range); cached until the next
    // unlock, as a mesh draws the same ranges every frame.
    uint16_t MaxIndex(uint32_t start, uint32_t count) const;

protected:
    GfxIndexBuffer(GfxDevice& owner, std::string name, uint32_t indexCount, GfxUsage usage);
    void ForgetMaxIndex() const { MaxCacheValid = false; }

private:
    mutable bool MaxCacheValid = false;
    mutable uint32_t MaxCacheStart = 0;
    mutable uint32_t MaxCacheCount = 0;
    mutable uint16_t MaxCacheValue = 0;
};

// A texture of one level, four bytes per texel in the order blue, green, red, alpha, rows top to bottom.
class GfxTexture : public GfxResource {
public:
    uint32_t Width() const { return TexWidth; }
    uint32_t Height() const { return TexHeight; }
    bool IsLocked() const { return Locked; }

    // The whole level for writing, keeping what it held; pitch receives the bytes per row. nullptr when lost.
    uint8_t* Lock(uint32_t& pitch);
    // Sends the level to the GPU. False when nothing is locked or the texture is lost.
    bool Unlock();

protected:
    GfxTexture(GfxDevice& owner, std::string name, uint32_t width, uint32_t height);
    virtual bool Upload() = 0;

private:
    uint32_t TexWidth;
    uint32_t TexHeight;
    bool Locked = false;
};

// The largest texture side; sides are powers of two from 1.
constexpr uint32_t GfxMaxTextureSize = 1024;
// Bounds on what one buffer may take, so that a count read from a file cannot make the device allocate
// without limit.
constexpr uint32_t GfxMaxBufferBytes = 64u << 20;
constexpr uint32_t GfxMaxBackBufferSize = 8192;

struct GfxStageState {
    GfxTextureOp ColorOp = GfxTextureOp::Modulate;
    GfxTextureArg ColorArg1 = GfxTextureArg::Texture;
    GfxTextureArg ColorArg2 = GfxTextureArg::Current;
    GfxTextureOp AlphaOp = GfxTextureOp::SelectArg1;
    GfxTextureArg AlphaArg1 = GfxTextureArg::Texture;
    GfxTextureArg AlphaArg2 = GfxTextureArg::Current;
    // Which texture coordinate set of the vertex the stage samples with.
    uint32_t TexCoordIndex = 0;
    bool operator==(const GfxStageState&) const = default;
};

struct GfxSamplerState {
    GfxAddress AddressU = GfxAddress::Wrap;
    GfxAddress AddressV = GfxAddress::Wrap;
    GfxFilter MinFilter = GfxFilter::Point;
    GfxFilter MagFilter = GfxFilter::Point;
    bool operator==(const GfxSamplerState&) const = default;
};

constexpr uint32_t GfxLightCount = 8;

// Every state of the device, with the values a new device starts with.
struct GfxState {
    GfxCull CullMode = GfxCull::CounterClockwise;
    bool Lighting = true;
    bool AlphaBlendEnable = false;
    GfxBlend SrcBlend = GfxBlend::One;
    GfxBlend DestBlend = GfxBlend::Zero;
    GfxBlendOp BlendOp = GfxBlendOp::Add;
    bool SeparateAlphaBlendEnable = false;
    GfxBlend SrcBlendAlpha = GfxBlend::One;
    GfxBlend DestBlendAlpha = GfxBlend::Zero;
    GfxBlendOp BlendOpAlpha = GfxBlendOp::Add;
    bool AlphaTestEnable = false;
    // 0..255, compared with the pixel's alpha in the same scale.
    int32_t AlphaRef = 0;
    GfxCompare AlphaFunc = GfxCompare::Always;
    // The global ambient light, packed as a vertex colour.
    uint32_t Ambient = 0;
    float PointSize = 1.0f;
    // The back buffer has no depth buffer: the two depth states are kept, and drawing never tests depth.
    bool ZEnable = false;
    bool ZWriteEnable = true;
    bool DitherEnable = false;
    // Without it, lit normals are used at the length the world and view matrices give them.
    bool NormalizeNormals = false;
    GfxMaterialSource DiffuseMaterialSource = GfxMaterialSource::Color1;
    GfxMaterialSource AmbientMaterialSource = GfxMaterialSource::Material;
    uint32_t TextureFactor = 0xFFFFFFFFu;
    GfxStageState Stage0;
    GfxSamplerState Sampler0;
    GfxMatrix World = GfxMatrix::Identity();
    GfxMatrix View = GfxMatrix::Identity();
    GfxMatrix Projection = GfxMatrix::Identity();
    std::array<GfxLight, GfxLightCount> Lights{};
    std::array<bool, GfxLightCount> LightEnabled{};
    GfxMaterial Material;
    GfxViewport Viewport;
    // What the next draw uses; cleared when the resource goes.
    const GfxVertexBuffer* Stream = nullptr;
    const GfxIndexBuffer* Indices = nullptr;
    const GfxTexture* Texture = nullptr;
};

struct GfxDeviceParams {
    int32_t Width = 0;
    int32_t Height = 0;
    bool VSync = true;
    // The creation attempt, 0..3, that the renderer runs through in order until one succeeds. On OpenGL:
    // 0 = hardware-accelerated core 3.3 context with the requested swap interval, 1 = hardware-accelerated
    // without setting a swap interval (the driver's default), 2 = any core 3.3 context (software rendering
    // allowed) with the requested swap interval, 3 = any core 3.3 context without setting it.
    int32_t Attempt = 0;
};
constexpr int32_t GfxAttemptCount = 4;

class GfxDevice {
public:
    GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;
    virtual ~GfxDevice();

    // Whether a device of this kind can be made on this machine at all.
    virtual bool Available() = 0;
    // Makes the device on the window (which must have been created for OpenGL) with an offscreen back buffer
    // of width x height (each 1..GfxMaxBackBufferSize). False on failure, leaving no device; a created device
    // is released first.
    virtual bool Create(SDL_Window* window, const GfxDeviceParams& params) = 0;
    // A new back buffer size and vertical sync on the same window. Resources still alive are lost; states and
    // matrices are kept. False when there is no device or the size is out of range (the device then stays
    // as it was).
    virtual bool Reset(int32_t width, int32_t height, bool vsync) = 0;
    // Releases the device; resources still alive are lost. Nothing when there is no device.
    virtual void Release() = 0;
    bool IsCreated() const { return Created; }
    int32_t BackBufferWidth() const { return BufferWidth; }
    int32_t BackBufferHeight() const { return BufferHeight; }
    // Tests: attempt i of Create fails when bit i is set.
    void SetFailingAttempts(uint32_t mask) { FailingAttempts = mask; }
    // Resources of this device that are alive and not lost.
    size_t LiveResources() const { return Resources.size(); }

    // Resources; nullptr when there is no device, the arguments are out of range or creation fails.
    // Every byte of a new buffer or texture is 0.
    virtual std::unique_ptr<GfxVertexBuffer> CreateVertexBuffer(uint32_t vertexCount, uint32_t format,
                                                                GfxUsage usage) = 0;
    virtual std::unique_ptr<GfxIndexBuffer> CreateIndexBuffer(uint32_t indexCount, GfxUsage usage) = 0;
    // Sides must be powers of two up to GfxMaxTextureSize.
    virtual std::unique_ptr<GfxTexture> CreateTexture(uint32_t width, uint32_t height) = 0;

    // Render states. Each returns whether the value was accepted; a refused value leaves the state as it was.
    bool SetCullMode(GfxCull mode);
    bool SetLighting(bool on);
    bool SetAlphaBlendEnable(bool on);
    bool SetSrcBlend(GfxBlend factor);
    bool SetDestBlend(GfxBlend factor);
    bool SetBlendOp(GfxBlendOp op);
    bool SetSeparateAlphaBlendEnable(bool on);
    bool SetSrcBlendAlpha(GfxBlend factor);
    bool SetDestBlendAlpha(GfxBlend factor);
    bool SetBlendOpAlpha(GfxBlendOp op);
    bool SetAlphaTestEnable(bool on);
    // 0..255.
    bool SetAlphaRef(int32_t reference);
    bool SetAlphaFunc(GfxCompare func);
    bool SetAmbient(uint32_t color);
    // Greater than 0 and finite.
    bool SetPointSize(float size);
    bool SetZEnable(bool on);
    bool SetZWriteEnable(bool on);
    bool SetDitherEnable(bool on);
    bool SetNormalizeNormals(bool on);
    bool SetDiffuseMaterialSource(GfxMaterialSource source);
    bool SetAmbientMaterialSource(GfxMaterialSource source);
    bool SetTextureFactor(uint32_t color);

    // Texture stage and sampler states; only stage and sampler 0 exist.
    bool SetColorOp(uint32_t stage, GfxTextureOp op);
    bool SetColorArgs(uint32_t stage, GfxTextureArg arg1, GfxTextureArg arg2);
    bool SetAlphaOp(uint32_t stage, GfxTextureOp op);
    bool SetAlphaArgs(uint32_t stage, GfxTextureArg arg1, GfxTextureArg arg2);
    // 0 or 1, and the vertex must have that set for the texture to be sampled by it (else (0, 0) is used).
    bool SetTexCoordIndex(uint32_t stage, uint32_t index);
    bool SetSamplerAddress(uint32_t sampler, GfxAddress u, GfxAddress v);
    bool SetSamplerFilter(uint32_t sampler, GfxFilter min, GfxFilter mag);

    bool SetTransform(GfxTransform which, const GfxMatrix& matrix);
    // Index 0..GfxLightCount - 1; a light that is not GfxLightValid is refused.
    bool SetLight(uint32_t index, const GfxLight& light);
    bool LightEnable(uint32_t index, bool on);
    bool SetMaterial(const GfxMaterial& material);

    // The viewport must lie inside the back buffer (width and height at least 1); refused when there is no
    // device.
    bool SetViewport(const GfxViewport& viewport);

    // The resources of the next draw; nullptr unbinds. A lost resource or one of another device is refused.
    bool SetStreamSource(const GfxVertexBuffer* buffer);
    bool SetIndices(const GfxIndexBuffer* buffer);
    // Stage 0 only.
    bool SetTexture(uint32_t stage, const GfxTexture* texture);

    // The frame. Clear fills the viewport only, with an ARGB colour.
    virtual bool Clear(uint32_t color) = 0;
    // False when a scene is already open (BeginScene) or none is (EndScene), or there is no device.
    bool BeginScene();
    bool EndScene();
    bool InScene() const { return SceneOpen; }
    // Shows the back buffer in the window (nullptr: the whole client area, else the given rectangle of it)
    // and swaps. The back buffer keeps its contents.
    virtual bool Present(const GfxRect* destination) = 0;
    // The back buffer as RGBA bytes, rows top to bottom; alpha reads 255 (the back buffer has no alpha).
    virtual bool ReadBackBuffer(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) = 0;

    // Draws from the stream source. False (drawing nothing) when there is no device, no stream source, the
    // buffer is locked, a count is 0, or the vertices or indices run past their buffers. A draw outside a
    // scene is allowed.
    bool DrawPrimitive(GfxPrimitive type, uint32_t startVertex, uint32_t primitiveCount);
    // Indices from startIndex of the index buffer, each added to baseVertex; minIndex and vertexCount name the
    // range of vertices (relative to baseVertex) the indices use, which must lie inside the vertex buffer; so
    // must every index plus baseVertex, or nothing is drawn.
    bool DrawIndexedPrimitive(GfxPrimitive type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                              uint32_t startIndex, uint32_t primitiveCount);

    const GfxState& State() const { return Current; }

protected:
    struct DrawCall {
        GfxPrimitive Type = GfxPrimitive::TriangleList;
        bool Indexed = false;
        uint32_t StartVertex = 0;
        int32_t BaseVertex = 0;
        uint32_t StartIndex = 0;
        // Vertices (or indices) used.
        uint32_t Count = 0;
        uint32_t PrimitiveCount = 0;
    };
    virtual bool Draw(const DrawCall& call) = 0;
    // A line for the call log; the recording device keeps them, the others drop them.
    virtual bool Logging() const { return false; }
    virtual void LogLine(const std::string&) {}
    // Lets go of every live resource (they become lost) and closes an open scene; for Release and Reset.
    void LoseResources();
    void SetCreated(bool created, int32_t width, int32_t height);
    bool AttemptFails(int32_t attempt) const;
    std::string NextName(const char* prefix);

    GfxState Current;

private:
    friend class GfxResource;
    void Register(GfxResource* resource);
    void Unregister(GfxResource* resource);
    bool Owns(const GfxResource* resource) const;
    void Note(const std::string& line);

    bool Created = false;
    bool SceneOpen = false;
    int32_t BufferWidth = 0;
    int32_t BufferHeight = 0;
    uint32_t FailingAttempts = 0;
    uint32_t NamesGiven = 0;
    std::vector<GfxResource*> Resources;
};

// A device without any GPU that logs every call as a line of text: the method's name, then its arguments
// separated by single spaces; enums by their numbers, booleans as 0 and 1, colours as eight hexadecimal
// digits ("ff102030"), floats as printf's %g, matrices as their 16 values, resources by Name() and none as
// "-". A refused call is logged with " refused" at the end. Resource calls are logged too ("Lock vb1 0 0 1").
class RecordingDevice : public GfxDevice {
public:
    RecordingDevice();
    ~RecordingDevice() override;

    const std::vector<std::string>& Log() const { return Lines; }
    void ClearLog() { Lines.clear(); }
    // Tests: what Available answers, and whether creating resources fails.
    void SetAvailable(bool available) { IsAvailable = available; }
    void SetFailResourceCreation(bool fail) { FailResources = fail; }
    // Filled with Clear's colour (as RGBA) so that ReadBackBuffer has a size and something to show.
    const std::vector<uint8_t>& BackBuffer() const { return Pixels; }

    bool Available() override;
    bool Create(SDL_Window* window, const GfxDeviceParams& params) override;
    bool Reset(int32_t width, int32_t height, bool vsync) override;
    void Release() override;
    std::unique_ptr<GfxVertexBuffer> CreateVertexBuffer(uint32_t vertexCount, uint32_t format, GfxUsage usage) override;
    std::unique_ptr<GfxIndexBuffer> CreateIndexBuffer(uint32_t indexCount, GfxUsage usage) override;
    std::unique_ptr<GfxTexture> CreateTexture(uint32_t width, uint32_t height) override;
    bool Clear(uint32_t color) override;
    bool Present(const GfxRect* destination) override;
    bool ReadBackBuffer(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) override;

protected:
    bool Draw(const DrawCall& call) override;
    bool Logging() const override { return true; }
    void LogLine(const std::string& line) override { Lines.push_back(line); }

private:
    std::vector<std::string> Lines;
    std::vector<uint8_t> Pixels;
    bool IsAvailable = true;
    bool FailResources = false;
};

// The device on OpenGL 3.3 core (through libepoxy), with its context made by SDL on the application's window.
// The back buffer is an RGB8 framebuffer object of the requested size; Present copies it into the window.
// One shader program does the fixed-function work: transform, lighting, texture stage 0 and the alpha test.
class GlDevice : public GfxDevice {
public:
    GlDevice();
    ~GlDevice() override;

    // Makes (and destroys again) a hidden OpenGL window and a core 3.3 context. Needs SDL's video started.
    bool Available() override;
    bool Create(SDL_Window* window, const GfxDeviceParams& params) override;
    bool Reset(int32_t width, int32_t height, bool vsync) override;
    void Release() override;
    std::unique_ptr<GfxVertexBuffer> CreateVertexBuffer(uint32_t vertexCount, uint32_t format, GfxUsage usage) override;
    std::unique_ptr<GfxIndexBuffer> CreateIndexBuffer(uint32_t indexCount, GfxUsage usage) override;
    std::unique_ptr<GfxTexture> CreateTexture(uint32_t width, uint32_t height) override;
    bool Clear(uint32_t color) override;
    bool Present(const GfxRect* destination) override;
    bool ReadBackBuffer(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) override;

protected:
    bool Draw(const DrawCall& call) override;

private:
    struct Impl;
    std::unique_ptr<Impl> Gl;
};

} // namespace wx
