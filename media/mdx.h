#pragma once
// The renderer: the program's one way to the graphics device.
//
// TMDX owns the device for its whole life and runs it through three stages: creation (four attempts
// from the fastest set-up to the safest, then the same four on every monitor in turn), the frame (one
// view, or one viewport per local player in split screen) and the reset, which must release every
// buffer and texture before the device goes and rebuild them afterwards in a fixed order: the dynamic
// buffers first, and only when a level exists its textures and the buffers of its meshes.
//
// Every state setter keeps the last value it sent and calls the device only on a change, so materials
// can set their whole state per draw for nothing. The cache starts unknown with every new device, which
// has its own defaults.
//
// All immediate drawing goes through eight dynamic vertex buffers, one per combination of the optional
// vertex parts (normal, colour, texture coordinates), and one index buffer that turns groups of four
// vertices into two triangles each. A writer never goes past a buffer's 64000 vertices and a flush never
// draws more than was written, so an oversized batch is cut rather than read past its end.
//
// Device calls may leave the floating-point unit in another mode; the simulation needs its own, so the
// operations that reach the device put it back before they return.
//
// The level and the game manager live above this library. The renderer reaches them through
// TFrameDrawer, which the game connects; the textures and meshes reach the reset through
// TDeviceResourceUsers.

#include "core/my_geometry.h"
#include "media/mdxi.h"
#include "platform/displays.h"
#include "platform/gfx.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct SDL_Window;

namespace wx {

// The results of CreateDevice, as the start-up reports them.
constexpr int32_t MdxOk = 0;
constexpr int32_t MdxFail = static_cast<int32_t>(0x80004005u);

constexpr int32_t DynamicSlotCount = 8;
constexpr int32_t DynamicBufferVertices = 64000;
// The quad index buffer: 128000 bytes of 16-bit indices, six per quad; the last 8 bytes stay unused.
constexpr int32_t QuadIndexBytes = 128000;
constexpr int32_t QuadIndexQuads = 10666;
// The colour-only slot (position and colour) that the small drawing calls use.
constexpr int32_t ColourSlot = 2;

// The world rectangle the current view shows, rotated corners included; every drawing part culls against it.
extern TMyRect VisibleRect;
// The clear colour of every view (opaque black); also the colour of text outlines and shadows.
extern uint32_t ShadeColor;

// A texture as a flush binds it: the device texture (nullptr while it is not loaded) and whether it repeats.
class TDrawTexture {
public:
    virtual const GfxTexture* DeviceTexture() const = 0;
    virtual bool Wraps() const = 0;

protected:
    ~TDrawTexture() = default;
};

// A material as a flush applies it.
class TDrawMaterial {
public:
    virtual void Apply() = 0;
    // Lit materials take the level's lights.
    virtual bool IsLit() const = 0;

protected:
    ~TDrawMaterial() = default;
};

enum class TLevelSlot { Current, Other };

// The transition state of one level slot: Out asks for the hand-over, In marks a level that arrived by one.
struct TFrameTransition {
    bool Out = false;
    bool In = false;
    // 1 is a teleport, a move within the level.
    int32_t Kind = 0;
    std::string TargetName;
    uint8_t RestartMode = 0;
};

// The level and the game manager as the frame needs them. Every call answers for the level in the slot,
// the current one (CurrentLevel) unless a slot is named; without such a level, queries answer false, 0 or
// empty and commands do nothing. The defaults are what a level without the feature answers.
class TFrameDrawer {
public:
    virtual ~TFrameDrawer() = default;

    virtual bool HasLevel() const = 0;
    // The level file is still loading.
    virtual bool LevelLoading() const { return false; }
    // Degrees.
    virtual float CameraAngle() const { return 0.0f; }
    virtual void DrawSkyGradient() {}
    // The local human players of the match; two or more play in split screen.
    virtual int32_t LocalHumanCount() const { return 0; }
    // The viewport (left, top, width, height in client pixels) and the character number of the index-th
    // local player; false when that slot has no player.
    virtual bool LocalPlayerView(int32_t index, GfxViewport& viewport, int32_t& characterNumber) const {
        static_cast<void>(index);
        static_cast<void>(viewport);
        static_cast<void>(characterNumber);
        return false;
    }
    // Points the camera at a player (the local index, in split screen the character number) and sets the view.
    virtual void FollowPlayer(int32_t player) { static_cast<void>(player); }
    virtual void RenderLevel(bool drawMenu) = 0;
    virtual void DrawCursor() {}
    // Called after every presented frame.
    virtual void BeforeRender() {}
    // Enables the lights of the layer that touch the rectangle.
    virtual void EnableLightsForRect(const TMyRect& rect, int32_t layer) {
        static_cast<void>(rect);
        static_cast<void>(layer);
    }

    // Level transitions.
    virtual bool HasOtherLevel() const { return false; }
    virtual TFrameTransition Transition(TLevelSlot slot) const {
        static_cast<void>(slot);
        return {};
    }
    virtual void SetTransitionFlags(TLevelSlot slot, bool out, bool in) {
        static_cast<void>(slot);
        static_cast<void>(out);
        static_cast<void>(in);
    }
    // The level's file name as stored (with its folder).
    virtual std::string LevelFileName(TLevelSlot slot) const {
        static_cast<void>(slot);
        return {};
    }
    virtual void DrawCenterMessage() {}
    virtual void CaptureTransition() {}
    // Makes the other slot current and restarts it.
    virtual void SwapToOtherLevel() {}
    virtual void LoadLevel(const std::string& fileName) { static_cast<void>(fileName); }
    virtual void RestartLevel(uint8_t restartMode) { static_cast<void>(restartMode); }
    // Starts a transition of the kind on the current level at its roster's first character.
    virtual void StartTransitionAtFirstCharacter(int32_t kind) { static_cast<void>(kind); }
    // A teleport's hand-over: the current level moves its character and ends the transition.
    virtual void FinishTeleport() {}
    virtual void CancelTransition(TLevelSlot slot) { static_cast<void>(slot); }
};

// The textures and meshes, as the reset releases and rebuilds them.
class TDeviceResourceUsers {
public:
    virtual ~TDeviceResourceUsers() = default;
    // Marks exactly the loaded textures and copies as in use, so that the same set comes back.
    virtual void MarkLoadedTexturesInUse() = 0;
    virtual void ReleaseTextures() = 0;
    // Loads again the textures in use or permanent.
    virtual void ApplyTextureUsage() = 0;
    virtual void RebuildMeshes() = 0;
};

// Where the device was made, for the fall-back over the monitors.
struct TDeviceHost {
    DisplayEnumerator* Displays = nullptr;
    // Moves the main window onto the given monitor's bounds.
    std::function<void(const DisplayBounds&)> MoveMainWindow;
};

// The parameters of the device's back buffer as the last creation attempt set them.
struct TPresentParameters {
    int32_t BackBufferWidth = 0;
    int32_t BackBufferHeight = 0;
    int32_t BackBufferCount = 0;
    bool Windowed = true;
};

// The viewport as stored by StoreViewport, in window pixels; the scaled sizes apply the settings'
// viewport factors.
struct TStoredViewport {
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 1.0f;
    float Height = 1.0f;
    float ScaledWidth = 1.0f;
    float ScaledHeight = 1.0f;
};

class TMDX {
public:
    TMDX();
    ~TMDX();
    TMDX(const TMDX&) = delete;
    TMDX& operator=(const TMDX&) = delete;

    // ---- The device ----

    // The device to create; replacing it releases the old one first.
    void SetDevice(std::unique_ptr<GfxDevice> device);
    GfxDevice* Device() const { return TheDevice.get(); }
    void SetFrameDrawer(TFrameDrawer* drawer) { Drawer = drawer; }
    void SetResourceUsers(TDeviceResourceUsers* users) { ResourceUsers = users; }
    void SetHost(TDeviceHost host) { Host = std::move(host); }

    // MdxOk or MdxFail.
    int32_t CreateDevice(int32_t width, int32_t height, SDL_Window* deviceWindow);
    // Releases everything; nothing when no device is created.
    void ReleaseDevice();
    // Rebuilds a created device for a new size: MdxOk, also when no device exists (nothing to rebuild);
    // MdxFail when the device could not be created again, which leaves none.
    int32_t ResetDevice(int32_t width, int32_t height, SDL_Window* deviceWindow);
    void ReleaseResources();
    void RestoreResources();
    bool IsCreated() const { return Created; }
    const TPresentParameters& PresentParameters() const { return PresentParams; }

    bool BeginScene();
    bool EndScene();
    bool Present();
    // The one place every device result passes, so that failures can be observed.
    bool CheckResult(bool accepted);
    int32_t FailedDeviceCalls() const { return FailedCalls; }

    // ---- The frame and views ----

    // color: red, green and blue in bits 16-23, 8-15 and 0-7.
    void BeginView(uint32_t color, bool drawSky);
    // Fills the current viewport with the colour.
    bool ClearViewport(uint32_t color);
    void SetView2D(bool useCameraAngle, float left, float top, float right, float bottom);
    // angle in degrees.
    void SetCamera(float left, float top, float right, float bottom, float angle);
    void StoreViewport(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
    const TStoredViewport& StoredViewport() const { return Viewport; }
    // Draws and presents one frame of the current level; nothing without a level or a device. A level
    // transition asked for is handed over first.
    void RenderFrame();
    // The hand-over of a level transition the current level asks for: a gate or a rotation swaps to the other
    // slot and loads or restarts the level there, a teleport moves its character. The frame calls it, and
    // the main loop calls it right after the step that asked when no frame follows (headless, minimised), so
    // that it comes at the same point of the step sequence in every run. With a device it also draws the
    // last picture of the old level and, before a load, the loading message.
    void HandOverTransition();

    // ---- Cached states ----

    // Each returns whether the device took the value, true when nothing had to change.
    bool SetLighting(bool on);
    bool SetColorOp(GfxTextureOp op);
    // When the source is refused the destination is not set.
    bool SetBlend(GfxBlend source, GfxBlend destination);
    bool SetTexturedBlend();
    bool SetUntexturedBlend();
    // The named blend mode of the index (Blenders), clamped to the table.
    bool SetBlendMode(int32_t index);
    bool SetTextureWrap(bool wrap);
    bool SetTexture(const TDrawTexture* texture);
    // A device texture that no texture object holds; the wrap mode stays.
    bool SetTextureInterface(const GfxTexture* texture);
    void DisableDepth();
    // On for a reference of 0 or more (reference x 255, truncated), off for a negative one.
    void SetAlphaTest(float reference);

    bool SetLight(uint32_t index, const GfxLight& light);
    void DisableLight(uint32_t index);

    // ---- The world matrix ----

    void PushMatrix();
    // An empty stack changes nothing.
    void PopMatrix();
    void Translate(float x, float y, float z);
    // Radians.
    void RotateZ(float angle);
    void RotateZAround(const TMyPoint& point, float angle);
    void ScaleAround(const TMyPoint& point, float sx, float sy, float sz);
    const GfxMatrix& World() const { return WorldMatrix; }
    const GfxMatrix& View() const { return ViewMatrix; }
    const GfxMatrix& Projection() const { return ProjectionMatrix; }
    int32_t MatrixDepth() const { return static_cast<int32_t>(MatrixStack.size()); }

    // ---- Dynamic buffers ----

    static uint32_t SlotFormat(int32_t slot);
    static uint32_t VertexSize(uint32_t format) { return GfxVertexSize(format); }
    void CreateDynamicBuffers();
    // Locks the slot of the three flags from its start; data receives the write position, nullptr on failure.
    bool LockDynamicBuffer(bool normal, bool diffuse, bool textured, uint8_t*& data);
    // Writers append at the write position and stop at the buffer's end. They return the vertices written.
    int32_t AddVertices(std::span<const TMyPoint> points, uint32_t color);
    // x, y pairs; an odd last value is ignored.
    int32_t AddVerticesFromArray(std::span<const float> values, uint32_t color);
    // One colour per point; points without a colour are not written.
    int32_t AddColouredVertices(std::span<const TMyPoint> points, std::span<const uint32_t> colors);
    int32_t WrittenVertices() const;
    // Draws what the slot holds. The count is cut to what the writers wrote, or, when the caller wrote
    // through the locked memory itself, to the buffer.
    void FlushDynamicBuffer(int32_t primitiveCount, GfxPrimitive type, const TDrawTexture* texture = nullptr,
                            TDrawMaterial* material = nullptr, float alphaRef = 0.0f,
                            const TMyRect* lightRect = nullptr, int32_t lightLayer = 0);
    // As FlushDynamicBuffer, indexed through the quad index buffer: four vertices make two triangles. A batch
    // beyond the index buffer's quads is drawn in several calls.
    void FlushDynamicQuads(int32_t primitiveCount, int32_t vertexCount, GfxPrimitive type,
                           const TDrawTexture* texture = nullptr, TDrawMaterial* material = nullptr,
                           float alphaRef = 0.0f, const TMyRect* lightRect = nullptr, int32_t lightLayer = 0);
    const TMDX_VertexBuffer* DynamicHolder(int32_t slot) const;
    const TMDX_IndexBuffer* QuadIndices() const { return QuadIndexBuffer.get(); }

    // ---- Static buffers ----

    // False without a holder; the holder's old buffer goes first. The (owner, holder) pair is listed once.
    bool CreateVertexBuffer(int32_t vertexCount, uint32_t format, TMDX_VertexBuffer* holder, const void* owner,
                            GfxUsage usage = GfxUsage::Static);
    // False without a holder or for fewer than one index.
    bool CreateIndexBuffer(int32_t indexCount, TMDX_IndexBuffer* holder, const void* owner);
    bool DrawBuffer(const TMDX_VertexBuffer* vertexBuffer, int32_t primitiveCount, GfxPrimitive type);
    bool DrawIndexedBuffer(const TMDX_VertexBuffer* vertexBuffer, const TMDX_IndexBuffer* indexBuffer,
                           int32_t primitiveCount, int32_t vertexCount, int32_t startIndex, GfxPrimitive type);
    // Drops every listed pair of the owner, keeping the order of the others.
    void ForgetOwner(const void* owner);
    // Drops the holder's pair; a holder calls it when it goes.
    void ForgetHolder(const TMDX_Resource* holder);
    int32_t VertexRegisterCount() const { return static_cast<int32_t>(VertexRegister.size()); }
    int32_t IndexRegisterCount() const { return static_cast<int32_t>(IndexRegister.size()); }
    const TMDX_VertexBuffer* VertexRegisterHolder(int32_t index) const;

    // ---- Drawing calls (world units, colour-only vertices) ----

    void DrawLines(std::span<const float> values, uint32_t color);
    void DrawColouredLines(std::span<const float> values, std::span<const uint32_t> colors);
    void DrawColouredPointLines(std::span<const TMyPoint> points, std::span<const uint32_t> colors);
    void DrawTriangles(std::span<const float> values, uint32_t color);
    void DrawTriangleFan(std::span<const float> values, uint32_t color);
    void DrawRectOutline(const TMyRect& rect, uint32_t color);
    void FillRect(const TMyRect& rect, uint32_t color);
    // FillRect in the named blend mode of the index.
    void FillRectBlend(const TMyRect& rect, uint32_t color, int32_t blendIndex);
    void DrawMarker(float x, float y, float size, uint32_t color);
    void DrawCircle(const TMyPoint& centre, float radius, int32_t segments, uint32_t color);
    void DrawPolyline2(std::span<const TMyPoint> points, uint32_t startColor, uint32_t endColor, bool closed);
    void DrawPolyline(std::span<const TMyPoint> points, uint32_t color, bool closed);
    void DrawPoints(std::span<const TMyPoint> points, uint32_t color, float pointSize);
    void DrawColouredPoints(std::span<const TMyPoint> points, std::span<const uint32_t> colors, float pointSize);
    void DrawArrow(const TMyPoint& start, const TMyPoint& vector, uint32_t color);

private:
    struct TDynamicSlot {
        std::unique_ptr<TMDX_VertexBuffer> Holder;
        uint32_t Format = 0;
        int32_t VertexSize = 0;
        // The locked memory, nullptr while unlocked.
        uint8_t* Data = nullptr;
        // Vertices the writers appended since the lock.
        int32_t WritePosition = 0;
        bool WritersUsed = false;
    };
    struct TBufferPair {
        const void* Owner = nullptr;
        TMDX_Resource* Holder = nullptr;
    };

    bool TryCreate(int32_t width, int32_t height, SDL_Window* window);
    void ForgetCachedStates();
    void SetWorld();
    void MultiplyWorld(const GfxMatrix& matrix);
    void DrawSingleView();
    void DrawSplitViews();
    void InitialiseSlot(TDynamicSlot& slot, bool setNormals);
    bool CreateQuadIndexBuffer();
    TDynamicSlot* LockedSlot();
    // Unlocks the current slot after its flush was cut to the vertices it may draw; false when the slot
    // has no buffer or the unlock fails.
    bool UnlockForFlush(int32_t vertices);
    // The state changes and the lights a flush makes before it draws; false when the texture was refused.
    bool PrepareFlush(const TDrawTexture* texture, TDrawMaterial* material, float alphaRef, const TMyRect* lightRect,
                      int32_t lightLayer);
    void FinishFlush(float alphaRef);
    int32_t WriteColourVertex(float x, float y, uint32_t color);
    void BeginColourDrawing(bool lightingOff);
    // Locks a dynamic slot for untextured, unlit vertices written by the caller; false when none is free.
    bool BeginColourDrawing();
    void AppendPair(std::vector<TBufferPair>& list, const void* owner, TMDX_Resource* holder);

    // Destroyed last, after every buffer that it made.
    std::unique_ptr<GfxDevice> TheDevice;

    std::vector<GfxMatrix> MatrixStack;
    GfxMatrix WorldMatrix;
    GfxMatrix ViewMatrix;
    GfxMatrix ProjectionMatrix;

    std::array<TDynamicSlot, DynamicSlotCount> Slots;
    int32_t CurrentSlot = 0;

    // Cached device states; -1 while unknown.
    int32_t CachedLighting = -1;
    int32_t CachedSrcBlend = -1;
    int32_t CachedDestBlend = -1;
    int32_t CachedColorOp = -1;
    int32_t CachedWrap = -1;

    std::vector<TBufferPair> VertexRegister;
    std::vector<TBufferPair> IndexRegister;

    bool Created = false;
    TPresentParameters PresentParams;
    std::unique_ptr<TMDX_IndexBuffer> QuadIndexBuffer;
    TStoredViewport Viewport;

    TFrameDrawer* Drawer = nullptr;
    TDeviceResourceUsers* ResourceUsers = nullptr;
    TDeviceHost Host;
    int32_t FailedCalls = 0;
};

// The renderer; it lives until the program ends.
extern TMDX& MDX;

// Whether the device layer can make a device on this machine.
bool CheckDirectXLibraries(GfxDevice& device);

} // namespace wx
