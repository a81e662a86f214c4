/*
 * Creates, releases and rebuilds the graphics device and draws whole frames through it.
 * RenderFrame asks the connected Drawer for the level's state and chooses a transition hand-over,
 * split views or a single view; a view is begun, aimed at its player and only then rendered,
 * because aiming sets the matrices and the visible rectangle. Created tells whether a device is
 * usable and guards most paths, while TheDevice may exist without having been created. The cached
 * states mirror what the device last received, so code that calls the device directly has to
 * update them too.
 */
#include "media/mdx.h"

#include "core/main_form.h"
#include "core/setup.h"
#include "core/trace.h"
#include "media/materials.h"
#include "platform/fpu.h"
#include "tools/status.h"

#include <algorithm>
#include <cmath>

namespace wx {

TMyRect VisibleRect{0.0f, 0.0f, 0.0f, 0.0f};
uint32_t ShadeColor = 0xFF000000u;

// Never destroyed, as holders of other units may go after it at the end of the program; the game releases
// the device while its window still exists.
TMDX& MDX = *new TMDX();

namespace {

constexpr double Pi = 3.14159265358979323846;

// Only the index of a row reaches the device, as params.Attempt. The values here feed the status
// samples and the back buffer count that PresentParameters reports.
struct TCreationAttempt {
    int32_t BackBufferCount;
    bool HardwareVertexProcessing;
};

// Fastest first: the two hardware set-ups before the two that let the driver fall back to software.
constexpr std::array<TCreationAttempt, GfxAttemptCount> CreationAttempts{{
    {2, true},
    {1, true},
    {2, false},
    {1, false},
}};

void AddStatusSample(std::string_view name, int32_t value) {
    Trace(TraceMDX + 0);
    if (Status != nullptr) {
        Status->AddSample(name, value);
    }
}

// The file name without its folder, whichever separator the path uses.
std::string FileNameWithoutFolder(const std::string& path) {
    // Both "levels/a" and "levels\a" give "a"; a path that ends in a separator gives an empty
    // name.
    Trace(TraceMDX + 1);
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

} // namespace

bool CheckDirectXLibraries(GfxDevice& device) {
    Trace(TraceMDX + 2);
    return device.Available();
}

TMDX::TMDX()
    : WorldMatrix(GfxMatrix::Identity()), ViewMatrix(GfxMatrix::Identity()), ProjectionMatrix(GfxMatrix::Identity()) {
    Trace(TraceMDX + 3);
}

TMDX::~TMDX() {
    Trace(TraceMDX + 4);
    // Holders that outlive the renderer must not call back into its registers.
    for (TBufferPair& pair : VertexRegister) {
        pair.Holder->ListedBy = nullptr;
    }
    for (TBufferPair& pair : IndexRegister) {
        pair.Holder->ListedBy = nullptr;
    }
    // The registers hold plain pointers to the holders, so they are emptied before the slots and
    // the quad index buffer are destroyed below. Those buffers in turn go before the device that
    // made them is released.
    VertexRegister.clear();
    IndexRegister.clear();
    for (TDynamicSlot& slot : Slots) {
        slot.Holder.reset();
    }
    QuadIndexBuffer.reset();
    if (TheDevice != nullptr) {
        TheDevice->Release();
    }
}

// The old device is released while it is still owned, together with the buffers and textures that
// depend on it. The new one is only stored; nothing can be drawn until CreateDevice succeeds.
void TMDX::SetDevice(std::unique_ptr<GfxDevice> device) {
    Trace(TraceMDX + 5);
    ReleaseDevice();
    TheDevice = std::move(device);
}

// Hands the result through unchanged, so it can wrap a call inside a condition. The counter only
// goes up.
bool TMDX::CheckResult(bool accepted) {
    Trace(TraceMDX + 6);
    if (!accepted) {
        FailedCalls++;
    }
    return accepted;
}

bool TMDX::TryCreate(int32_t width, int32_t height, SDL_Window* window) {
    Trace(TraceMDX + 7);
    GfxDeviceParams params;
    params.Width = width;
    params.Height = height;
    // Vertical sync comes from the swap interval, so presenting never waits on its own.
    params.VSync = Setup == nullptr || Setup->VSync;
    for (int32_t attempt = 0; attempt < GfxAttemptCount; attempt++) {
        const TCreationAttempt& how = CreationAttempts[static_cast<size_t>(attempt)];
        // Sampled before the attempt, so the status also shows set-ups that the device then
        // refused.
        AddStatusSample("BackBufferCount", how.BackBufferCount);
        if (how.HardwareVertexProcessing) {
            AddStatusSample("D3DCREATE_HARDWARE_VERTEXPROCESSING", 1);
        }
        params.Attempt = attempt;
        if (TheDevice->Create(window, params)) {
            // Written only on success; after a complete failure the values stay at the defaults
            // CreateDevice put there.
            PresentParams.BackBufferWidth = width;
            PresentParams.BackBufferHeight = height;
            PresentParams.BackBufferCount = how.BackBufferCount;
            PresentParams.Windowed = true;
            return true;
        }
    }
    return false;
}

// A missing device fails at once and is not counted as a failed call. Otherwise the window is
// tried where it stands, and the monitors only follow if that fails and the host has supplied both
// the display list and the move function.
int32_t TMDX::CreateDevice(int32_t width, int32_t height, SDL_Window* deviceWindow) {
    Trace(TraceMDX + 8);
    if (TheDevice == nullptr) {
        return MdxFail;
    }
    if (Created) {
        ReleaseDevice();
    }
    PresentParams = TPresentParameters{};
    bool made = TryCreate(width, height, deviceWindow);
    if (!made && Host.Displays != nullptr && Host.MoveMainWindow) {
        const int32_t monitors = Host.Displays->DisplayCount();
        // With two monitors this makes up to 4 + 2 x 4 = 12 attempts in all. The window remains on
        // the monitor where creation succeeded, or on the last one tried. Monitors without bounds
        // are passed over.
        for (int32_t monitor = 0; monitor < monitors && !made; monitor++) {
            const std::optional<DisplayBounds> bounds = Host.Displays->Bounds(monitor);
            if (!bounds) {
                continue;
            }
            Host.MoveMainWindow(*bounds);
            made = TryCreate(width, height, deviceWindow);
        }
    }
    // All attempts together count as one failed call.
    if (!CheckResult(made)) {
        ResetFloatingPointMode();
        return MdxFail;
    }
    Created = true;
    ForgetCachedStates();
    CreateDynamicBuffers();
    ResetFloatingPointMode();
    return MdxOk;
}

// Without this, a setter would compare with a value sent to the previous device and skip a call
// that the new one needs. -1 makes the next set of each state go through.
void TMDX::ForgetCachedStates() {
    Trace(TraceMDX + 9);
    CachedLighting = -1;
    CachedSrcBlend = -1;
    CachedDestBlend = -1;
    CachedColorOp = -1;
    CachedWrap = -1;
}

void TMDX::ReleaseResources() {
    Trace(TraceMDX + 10);
    // The textures loaded now are exactly the set to load again after the reset.
    if (ResourceUsers != nullptr) {
        ResourceUsers->MarkLoadedTexturesInUse();
    }
    // These pointers lead into locked buffer memory that is about to disappear; cleared, they mark
    // the slots as unlocked.
    for (TDynamicSlot& slot : Slots) {
        slot.Data = nullptr;
    }
    AllResources.ReleaseAll();
    // Has to come after the marking above: once the textures are released none is loaded, and the
    // set to bring back would be lost.
    if (ResourceUsers != nullptr) {
        ResourceUsers->ReleaseTextures();
    }
}

void TMDX::RestoreResources() {
    Trace(TraceMDX + 11);
    // ResetDevice calls this even after a failed creation; Created is false then and there is
    // nothing to build on.
    if (!Created) {
        return;
    }
    CreateDynamicBuffers();
    if (Drawer != nullptr && Drawer->HasLevel() && ResourceUsers != nullptr) {
        ResourceUsers->ApplyTextureUsage();
        ResourceUsers->RebuildMeshes();
    }
    ResetFloatingPointMode();
}

void TMDX::ReleaseDevice() {
    Trace(TraceMDX + 12);
    if (!Created) {
        return;
    }
    // Cleared first, so that anything reached from the release already sees no usable device and a
    // nested call returns at once. TheDevice itself is kept, which lets CreateDevice use the same
    // object again.
    Created = false;
    ReleaseResources();
    if (TheDevice != nullptr) {
        TheDevice->Release();
    }
    ResetFloatingPointMode();
}

int32_t TMDX::ResetDevice(int32_t width, int32_t height, SDL_Window* deviceWindow) {
    Trace(TraceMDX + 13);
    if (!Created) {
        return MdxOk;
    }
    // This also records which textures were loaded. CreateDevice does not release a second time,
    // because Created is already false when it starts.
    ReleaseDevice();
    // Without a device nothing can be restored, and nothing would ever be drawn: the caller must know.
    const int32_t result = CreateDevice(width, height, deviceWindow);
    RestoreResources();
    ResetFloatingPointMode();
    return result;
}

bool TMDX::BeginScene() {
    Trace(TraceMDX + 14);
    if (TheDevice == nullptr) {
        return false;
    }
    // A scene left open by an interrupted frame refuses the first call.
    if (CheckResult(TheDevice->BeginScene())) {
        return true;
    }
    // The refusal of the first call has been counted; the result of this second one is returned
    // without counting, so one BeginScene adds at most one failure.
    return TheDevice->BeginScene();
}

bool TMDX::EndScene() {
    Trace(TraceMDX + 15);
    if (TheDevice == nullptr) {
        return false;
    }
    const bool ended = CheckResult(TheDevice->EndScene());
    ResetFloatingPointMode();
    return ended;
}

bool TMDX::Present() {
    Trace(TraceMDX + 16);
    if (TheDevice == nullptr) {
        return false;
    }
    const bool shown = CheckResult(TheDevice->Present(nullptr));
    ResetFloatingPointMode();
    return shown;
}

// ---- The frame and views ----

bool TMDX::ClearViewport(uint32_t color) {
    Trace(TraceMDX + 17);
    if (!Created) {
        return false;
    }
    return CheckResult(TheDevice->Clear(color));
}

// Brings the device into a known state for flat drawing, whatever the last view or material left
// behind. The calls go straight to the device instead of through the caching setters, so the
// cached lighting, colour operation and blend pair are written beside them.
void TMDX::BeginView(uint32_t color, bool drawSky) {
    Trace(TraceMDX + 18);
    if (!Created) {
        return;
    }
    GfxDevice& device = *TheDevice;
    device.SetCullMode(GfxCull::None);
    device.SetLighting(true);
    // If an unlit material came last, the cache holds 0 while the device is now lit; without this
    // line the next SetLighting(false) would be taken for no change.
    CachedLighting = 1;
    // With depth testing and depth writing off, the order of drawing alone decides what lies on
    // top.
    device.SetZWriteEnable(false);
    device.SetZEnable(false);
    // Only pixels with some alpha are drawn.
    device.SetAlphaRef(0);
    device.SetAlphaTestEnable(true);
    device.SetAlphaFunc(GfxCompare::Greater);
    // The back buffer always has eight bits per channel, which needs no dithering.
    device.SetDitherEnable(false);
    device.SetAmbient(0xFF010101u);
    device.SetColorOp(0, GfxTextureOp::Modulate);
    CachedColorOp = static_cast<int32_t>(GfxTextureOp::Modulate);
    device.SetColorArgs(0, GfxTextureArg::Diffuse, GfxTextureArg::Texture);
    device.SetAlphaOp(0, GfxTextureOp::Modulate);
    device.SetAlphaArgs(0, GfxTextureArg::Diffuse, GfxTextureArg::Texture);
    device.SetAlphaBlendEnable(true);
    device.SetBlendOp(GfxBlendOp::Add);
    device.SetSrcBlend(GfxBlend::SrcAlpha);
    device.SetDestBlend(GfxBlend::InvSrcAlpha);
    CachedSrcBlend = static_cast<int32_t>(GfxBlend::SrcAlpha);
    CachedDestBlend = static_cast<int32_t>(GfxBlend::InvSrcAlpha);
    device.SetSeparateAlphaBlendEnable(true);
    device.SetBlendOpAlpha(GfxBlendOp::Add);
    device.SetSrcBlendAlpha(GfxBlend::SrcAlpha);
    device.SetDestBlendAlpha(GfxBlend::InvSrcAlpha);
    // Callers need to give only red, green and blue: 0x00123456 is cleared as 0xFF123456.
    const uint32_t opaque = color | 0xFF000000u;
    CheckResult(device.Clear(opaque));
    // Follows the clear, which would wipe it out, and is left out while the level is still
    // loading.
    if (drawSky && Drawer != nullptr && Drawer->HasLevel() && !Drawer->LevelLoading()) {
        Drawer->DrawSkyGradient();
    }
    ResetFloatingPointMode();
}

void TMDX::SetView2D(bool useCameraAngle, float left, float top, float right, float bottom) {
    Trace(TraceMDX + 19);
    // Stands as the result when there is no level; otherwise the box around the turned view
    // replaces it at the end.
    VisibleRect = TMyRect{left, top, right, bottom};
    const bool hasLevel = Drawer != nullptr && Drawer->HasLevel();
    const float angle = useCameraAngle && hasLevel ? Drawer->CameraAngle() : 0.0f;
    SetCamera(left, top, right, bottom, angle);
    if (!hasLevel) {
        return;
    }
    const float centreX = (left + right) / 2.0f;
    const float centreY = (top + bottom) / 2.0f;
    const float halfWidth = (right - left) / 2.0f;
    const float halfHeight = (bottom - top) / 2.0f;
    const auto radians = static_cast<float>(static_cast<double>(angle) * Pi / 180.0);
    const std::array<TMyPoint, 4> corners{{
        {-halfWidth, -halfHeight},
        {halfWidth, -halfHeight},
        {halfWidth, halfHeight},
        {-halfWidth, halfHeight},
    }};
    float extentX = 0.0f;
    float extentY = 0.0f;
    // Each corner is a copy that RotateXY turns in place, and the largest distances from the
    // centre give an upright box. A view of (0, 0, 800, 600) turned by 90 degrees has half sizes
    // 300 and 400 around (400, 300), so VisibleRect becomes (100, -100, 700, 700). Without this,
    // things in the turned corners would be culled.
    for (TMyPoint corner : corners) {
        RotateXY(corner.X, corner.Y, radians);
        extentX = std::max(extentX, std::abs(corner.X));
        extentY = std::max(extentY, std::abs(corner.Y));
    }
    VisibleRect = TMyRect{centreX - extentX, centreY - extentY, centreX + extentX, centreY + extentY};
}

void TMDX::SetCamera(float left, float top, float right, float bottom, float angle) {
    Trace(TraceMDX + 20);
    const float centreX = (left + right) / 2.0f;
    const float centreY = (top + bottom) / 2.0f;
    // Half the view's height, because at 90 degrees the visible half height equals the distance: a
    // view 600 units high is seen from 300 away.
    const float eye = (bottom - top) / 2.0f;
    const double radians = static_cast<double>(angle) * Pi / 180.0;
    const auto c = static_cast<float>(DetCos(radians));
    const auto s = static_cast<float>(DetSin(radians));

    WorldMatrix = GfxMatrix::Identity();

    GfxMatrix translation = GfxMatrix::Identity();
    translation.At(3, 0) = centreX;
    translation.At(3, 1) = centreY;
    translation.At(3, 2) = eye;
    GfxMatrix rotation = GfxMatrix::Identity();
    rotation.At(0, 0) = c;
    rotation.At(0, 1) = s;
    rotation.At(1, 0) = -s;
    rotation.At(1, 1) = c;
    ViewMatrix = GfxMultiply(translation, rotation);
    // Turns the world's downward Y upward and the view's centre to the origin.
    for (const auto& [row, column] : std::array<std::pair<int, int>, 5>{{{0, 1}, {1, 1}, {2, 1}, {2, 2}, {3, 0}}}) {
        ViewMatrix.At(row, column) = -ViewMatrix.At(row, column);
    }

    // A 90-degree vertical field of view with the eye at distance eye: the rectangle fills the viewport.
    ProjectionMatrix = GfxMatrix{};
    const float width = right - left;
    // A view of zero width gets a scale of 0 instead of a division by zero.
    ProjectionMatrix.At(0, 0) = width != 0.0f ? (bottom - top) / width : 0.0f;
    ProjectionMatrix.At(1, 1) = 1.0f;
    ProjectionMatrix.At(2, 2) = 1.0f;
    ProjectionMatrix.At(2, 3) = 1.0f;
    ProjectionMatrix.At(3, 2) = -1.0f;

    // The three matrices are kept even without a device, so World, View and Projection still
    // answer.
    if (TheDevice == nullptr) {
        return;
    }
    TheDevice->SetTransform(GfxTransform::World, WorldMatrix);
    TheDevice->SetTransform(GfxTransform::View, ViewMatrix);
    TheDevice->SetTransform(GfxTransform::Projection, ProjectionMatrix);
    ResetFloatingPointMode();
}

void TMDX::StoreViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    Trace(TraceMDX + 21);
    if (!Created) {
        return;
    }
    Viewport.X = static_cast<float>(x);
    Viewport.Y = static_cast<float>(y);
    // A width or height of 0 is stored as 1, so neither is ever zero. Negative sizes are stored as
    // they come.
    Viewport.Width = static_cast<float>(width == 0 ? 1 : width);
    Viewport.Height = static_cast<float>(height == 0 ? 1 : height);
    const float factorX = Setup != nullptr ? Setup->ViewportFactorX : 1.0f;
    const float factorY = Setup != nullptr ? Setup->ViewportFactorY : 1.0f;
    Viewport.ScaledWidth = Viewport.Width * factorX;
    Viewport.ScaledHeight = Viewport.Height * factorY;
}

void TMDX::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    Trace(TraceMDX + 22);
    if (!Created) {
        return;
    }
    StoreViewport(x, y, width, height);
    // The device receives the plain sizes; the settings' factors affect only the scaled sizes in
    // the stored viewport.
    const GfxViewport viewport{TruncInt(static_cast<double>(Viewport.X)), TruncInt(static_cast<double>(Viewport.Y)),
                               TruncInt(static_cast<double>(Viewport.Width)),
                               TruncInt(static_cast<double>(Viewport.Height))};
    CheckResult(TheDevice->SetViewport(viewport));
    ResetFloatingPointMode();
}

void TMDX::DrawSingleView() {
    Trace(TraceMDX + 23);
    BeginScene();
    BeginView(ShadeColor, true);
    // Comes before RenderLevel because it sets the camera and the visible rectangle that the level
    // is drawn and culled with. The caller has made sure that a Drawer with a level exists.
    Drawer->FollowPlayer(0);
    Drawer->RenderLevel(true);
    Drawer->DrawCursor();
    EndScene();
    Present();
    Drawer->BeforeRender();
}

// All views share one scene and one Present, so the players' parts appear together.
void TMDX::DrawSplitViews() {
    Trace(TraceMDX + 24);
    BeginScene();
    const int32_t views = Drawer->LocalHumanCount();
    for (int32_t view = 0; view < views; view++) {
        GfxViewport viewport;
        int32_t characterNumber = 0;
        // An index without a player leaves its part of the screen untouched.
        if (!Drawer->LocalPlayerView(view, viewport, characterNumber)) {
            continue;
        }
        // Has to precede BeginView, whose clear fills the current viewport; in the other order it
        // would wipe the view drawn before.
        SetViewport(viewport.X, viewport.Y, viewport.Width, viewport.Height);
        BeginView(ShadeColor, true);
        Drawer->FollowPlayer(characterNumber);
        // The menu goes over the whole screen, so only the last view draws it.
        Drawer->RenderLevel(view == views - 1);
    }
    Drawer->DrawCursor();
    EndScene();
    Present();
    Drawer->BeforeRender();
}

void TMDX::HandOverTransition() {
    Trace(TraceMDX + 25);
    if (Drawer == nullptr || !Drawer->HasLevel()) {
        return;
    }
    // A copy taken before anything changes; the flags are restored from it after the loading
    // message, and it still describes the old level when the slots are swapped.
    const TFrameTransition leaving = Drawer->Transition(TLevelSlot::Current);
    if (!leaving.Out) {
        return;
    }
    const bool draw = Created;
    // Draws the leaving level once more, so that its last picture is on the screen before
    // CaptureTransition. Without a device the hand-over itself still takes place.
    if (draw) {
        DrawSingleView();
    }
    const bool teleport = leaving.Kind == 1;
    // The folder is dropped for the comparison: a target "b" matches a stored "levels/b", so that
    // level only needs a restart and no message appears. A teleport stays in its level and shows
    // none either.
    if (draw && Drawer->HasOtherLevel() && !teleport && !leaving.TargetName.empty() &&
        leaving.TargetName != FileNameWithoutFolder(Drawer->LevelFileName(TLevelSlot::Other))) {
        // A level still has to load: show the loading message for as long as that takes.
        Drawer->SetTransitionFlags(TLevelSlot::Current, false, false);
        BeginScene();
        BeginView(ShadeColor, true);
        Drawer->DrawCenterMessage();
        EndScene();
        Present();
        Drawer->SetTransitionFlags(TLevelSlot::Current, leaving.Out, leaving.In);
    }
    // Comes after the last drawing of the old level and before any restart, load or swap replaces
    // it.
    Drawer->CaptureTransition();
    if (teleport) {
        Drawer->FinishTeleport();
    } else if (!Drawer->HasOtherLevel() && leaving.TargetName.empty()) {
        // Nothing to go to: a swap would leave no level at all, so the level goes back to its own start.
        Drawer->RestartLevel(leaving.RestartMode);
        Drawer->StartTransitionAtFirstCharacter(leaving.Kind);
        Drawer->SetTransitionFlags(TLevelSlot::Current, false, true);
    } else {
        // The level that started the transition becomes the other level.
        Drawer->SwapToOtherLevel();
        // The swap has exchanged the slots, so the transition that was asked for is now found
        // under Other, and Current names the level being entered.
        const TFrameTransition started = Drawer->Transition(TLevelSlot::Other);
        if (!started.TargetName.empty() &&
            started.TargetName != FileNameWithoutFolder(Drawer->LevelFileName(TLevelSlot::Current))) {
            Drawer->LoadLevel(started.TargetName);
        } else {
            Drawer->RestartLevel(Drawer->Transition(TLevelSlot::Current).RestartMode);
        }
        Drawer->StartTransitionAtFirstCharacter(started.Kind);
        Drawer->SetTransitionFlags(TLevelSlot::Current, false, true);
        // Ends the request in the level that was left; if it stayed set, that level would ask for
        // a hand-over again as soon as it became current.
        Drawer->CancelTransition(TLevelSlot::Other);
    }
    // The time the hand-over took is not caught up by the main loop.
    ForceOneStep = true;
    ResetFloatingPointMode();
}

void TMDX::RenderFrame() {
    Trace(TraceMDX + 26);
    if (!Created || Drawer == nullptr || !Drawer->HasLevel()) {
        return;
    }
    const TFrameTransition transition = Drawer->Transition(TLevelSlot::Current);
    // This call ends with the hand-over; the level that was entered is first drawn by the next
    // RenderFrame.
    if (transition.Out) {
        HandOverTransition();
        return;
    }
    // A level that arrived by a transition is shown in one view with the menu, whatever its split.
    if (!transition.In && Drawer->LocalHumanCount() >= 2) {
        DrawSplitViews();
    } else {
        DrawSingleView();
    }
}

// ---- Named blend modes ----

bool TMDX::SetBlendMode(int32_t index) {
    Trace(TraceMDX + 27);
    // An index outside the table takes the nearest end: -1 gives row 0, "Normal", and 40 gives row
    // 17, "Blend 8".
    const TBlender& blender = Blenders[static_cast<size_t>(std::clamp(index, 0, BlenderCount - 1))];
    return SetBlend(static_cast<GfxBlend>(blender.SrcBlend), static_cast<GfxBlend>(blender.DestBlend));
}

void TMDX::FillRectBlend(const TMyRect& rect, uint32_t color, int32_t blendIndex) {
    Trace(TraceMDX + 28);
    uint8_t* data = nullptr;
    // The flags choose the slot with position and colour only. If it cannot be locked nothing is
    // drawn and no state is changed.
    if (!LockDynamicBuffer(false, true, false, data)) {
        return;
    }
    BeginColourDrawing(true);
    // Set after BeginColourDrawing, so that the named pair is the one in force when the buffer is
    // flushed.
    SetBlendMode(blendIndex);
    const std::array<float, 10> values{rect.Left,   rect.Top,  rect.Right,  rect.Top,  rect.Right,
                                       rect.Bottom, rect.Left, rect.Bottom, rect.Left, rect.Top};
    AddVerticesFromArray(values, color);
    // Two triangles of a fan use the first four vertices: the upper left corner with the two right
    // corners, then the same corner with the two lower ones.
    FlushDynamicBuffer(2, GfxPrimitive::TriangleFan);
}

} // namespace wx
