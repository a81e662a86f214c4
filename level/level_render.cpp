// The level's frame, its camera and the loading and splash screens.
//
// The renderer draws one view per viewport: it lets the level follow that viewport's player (which sets
// the camera and every view rectangle) and then calls RenderFrame, which draws the sky, the layers and
// the overlays in a fixed order, the fade last. Nothing here touches the simulation: the camera only
// reads what the characters' camera step keeps, so frames may be drawn at any rate without changing a
// replay.

#include "level/level.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/my_geometry.h"
#include "core/setup.h"
#include "core/texts.h"
#include "core/trace.h"
#include "media/effects.h"
#include "media/layers.h"
#include "media/lights.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/sounds.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "platform/app.h"
#include "platform/gfx.h"
#include "world/particle_system.h"
#include "world/wobbix.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace wx {

namespace {

// The display area at which the camera shows one world unit per pixel before the zoom factor.
constexpr float CameraReferenceArea = 786432.0f;
constexpr float ZoomLowest = 0.5f;
constexpr float ZoomHighest = 5.0f;
constexpr const char* ZoomUpSound = "Pinks2\\up.ogg";
constexpr const char* ZoomDownSound = "Pinks2\\down.ogg";
// The dark veil over a paused view, and how far it reaches past the visible rectangle.
constexpr uint32_t PauseVeil = 0xB4000000u;
constexpr float PauseVeilMargin = 10.0f;

// The loading screen is drawn at most this often, so that loading spends its time on loading.
constexpr uint32_t LoadingInterval = 50;
// Narrower views are laid out on this width and scaled down, so the layout always fits.
constexpr float LoadingLayoutWidth = 800.0f;
constexpr uint32_t LoadingBackground = 0xFF000000u;
constexpr uint32_t LoadingTextTop = 0xFFFFFFFFu;
constexpr uint32_t LoadingTextBottom = 0xFFB4C8E6u;
constexpr uint32_t OpaqueWhite = 0xFFFFFFFFu;
constexpr int32_t LoadingIconFrames = 12;
constexpr int32_t WaitingText = 979;
constexpr int32_t LoadingText = 0;
constexpr std::array<const char*, 4> MatchSplashPictures{
    "TourMenu\\splash_touchlast.png",
    "TourMenu\\splash_dia.png",
    "TourMenu\\splash_race.png",
    "TourMenu\\splash_ctf.png",
};

constexpr const char* FirstLogoPicture = "Tournament\\FirstLogo.jpg";
constexpr int32_t SplashFadeFrames = 30;
constexpr uint32_t SplashFrameDelay = 20;
constexpr uint32_t SplashHold = 3000;
constexpr uint32_t SplashPause = 500;

float RoundFloat(float value) {
    return std::nearbyint(value);
}

uint32_t TickNow() {
    if (TLevel::FrameHooks.TickCount) {
        return TLevel::FrameHooks.TickCount();
    }
    // The tick count wraps like the system's: only differences of it are used.
    return static_cast<uint32_t>(MonotonicClock{}.NowMs());
}

bool AskHook(const std::function<bool()>& hook) {
    return hook ? hook() : false;
}

// One vertex of the position-colour-texture slot.
void WriteQuadVertex(uint8_t* vertex, uint32_t format, const TMyPoint& position, uint32_t color,
                     const TMyPoint& texture) {
    const std::array<float, 3> xyz{position.X, position.Y, 0.0f};
    std::memcpy(vertex, xyz.data(), sizeof(xyz));
    if (const int32_t at = GfxDiffuseOffset(format); at >= 0) {
        std::memcpy(vertex + at, &color, sizeof(color));
    }
    if (const int32_t at = GfxTexCoordOffset(format, 0); at >= 0) {
        const std::array<float, 2> uv{texture.X, texture.Y};
        std::memcpy(vertex + at, uv.data(), sizeof(uv));
    }
}

TMyRect BoundsOf(const std::array<TMyPoint, 4>& corners) {
    TMyRect bounds{};
    PointsBounds(corners, bounds);
    return bounds;
}

} // namespace

void TLevel::FrameWait(uint32_t milliseconds) {
    Trace(TraceLevelRender + 0);
    if (FrameHooks.Sleep) {
        FrameHooks.Sleep(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

TMyPoint TLevel::MenuLayout() {
    Trace(TraceLevelRender + 1);
    // The menu's design size, which the menu keeps until it is fitted to a screen.
    TMyPoint layout{1024.0f, 768.0f};
    if (FrameHooks.MenuLayoutSize) {
        FrameHooks.MenuLayoutSize(layout.X, layout.Y);
    }
    return layout;
}

// ---- The frame ----

void TLevel::RenderFrame(bool drawMenu) {
    Trace(TraceLevelRender + 2);
    // The frame statistics count this frame alone: the primitives that every drawing call adds and the
    // lights put on the device.
    DrawnPrimitives = 0;
    LightList->LightSwitches = 0;
    // The world draws first; the on-screen display sets the flag while it draws.
    HudPass = false;
    TMaterial& base = MaterialMan->FixedMaterials[0];
    base.Apply();
    MDX.SetLighting(false);
    int32_t skyPrimitives = 0;
    Sky->Draw(skyPrimitives);
    DrawnPrimitives += skyPrimitives;
    MDX.SetLighting(true);
    LightList->ApplyLightingSwitch();

    // Every layer from the lowest index up (those of another depth only with the background option on),
    // then the main layer becomes current for the overlays of the main plane.
    Layers->DrawAll(Setup == nullptr || Setup->Background);

    // The overlays of the match presentation, in the main plane first, then on the base material without
    // lighting.
    DrawControllerHints();
    DrawObjectiveArrows();
    DrawCharacterFlash();
    DrawMatchEndFlash();
    base.Apply();
    MDX.SetLighting(false);
    DrawScoreHints();
    DrawNameTags();
    DrawCaptions();
    if (!ReplayMode) {
        DrawMouseAim();
    }
    DrawViewportHUD();

    if (AskHook(FrameHooks.Paused)) {
        TMyRect veil = VisibleRect;
        InflateRectF(veil, PauseVeilMargin);
        MDX.FillRect(veil, PauseVeil);
    }
    if (drawMenu && FrameHooks.DrawMenu) {
        FrameHooks.DrawMenu();
    }
    DrawChatPanel();
    DrawFade();
}

// ---- The camera ----

void TLevel::FollowPlayer(int32_t localIndex) {
    Trace(TraceLevelRender + 3);
    if (FrameHooks.PlayerCharacter) {
        Player = FrameHooks.PlayerCharacter(localIndex);
    }
    SetCameraTarget(Player);
}

void TLevel::SetCameraTarget(const TWobbix* character) {
    Trace(TraceLevelRender + 4);
    ZoomBase = 1.0f;
    float area = 0.0f;
    if (character != nullptr) {
        area = static_cast<float>(character->ViewportWidth) * static_cast<float>(character->ViewportHeight);
    }
    if (area == 0.0f) {
        area = Camera.ViewportWidth * Camera.ViewportHeight;
    }
    // A level without a viewport yet (no settings) would divide by nothing: it shows one unit per pixel.
    float scale = area > 0.0f ? std::sqrt(CameraReferenceArea / area) * ZoomBase : ZoomBase;
    scale *= ZoomFactor;
    if (character != nullptr) {
        scale *= character->CameraZoom;
        Camera.Centre = character->CameraPoint;
        CameraAngle = character->ViewAngleNow();
    }
    // In split screen the sky follows the character's own view.
    EffectsView.PlayerCentre = character != nullptr ? character->CameraPoint : TMyPoint{0.0f, 0.0f};
    EffectsView.PlayerViewportWidth = character != nullptr ? static_cast<float>(character->ViewportWidth) : 0.0f;
    EffectsView.PlayerViewportHeight = character != nullptr ? static_cast<float>(character->ViewportHeight) : 0.0f;
    if (scale != 0.0f) {
        // Whole pixels, so that the picture does not shimmer while the camera glides.
        const float k = 1.0f / scale;
        Camera.Centre.X = RoundFloat(Camera.Centre.X * k) / k;
        Camera.Centre.Y = RoundFloat(Camera.Centre.Y * k) / k;
    }
    TEffectsCamera effects{Camera.Centre, Camera.ViewportWidth, Camera.ViewportHeight, scale};
    CameraEffects->Apply(effects);
    Camera.Zoom = effects.Zoom;
    UpdateView();
}

void TLevel::UpdateView() {
    Trace(TraceLevelRender + 5);
    const float w = MDX.StoredViewport().Width;
    const float h = MDX.StoredViewport().Height;
    const float s = Camera.Zoom;
    if (FixedCamera) {
        Camera.Centre = FixedCameraCentre;
    }
    const TMyPoint c = Camera.Centre;
    Camera.View.Left = c.X - w / 2.0f * s;
    Camera.View.Right = Camera.View.Left + w * s;
    Camera.View.Top = c.Y - h / 2.0f * s;
    Camera.View.Bottom = Camera.View.Top + h * s;
    for (const std::unique_ptr<TLayer>& layer : Layers->Layers) {
        const float d = layer->Depth;
        const float g = layer->InverseDepth;
        layer->ViewRect.Left = c.X * d - w / 2.0f * s * g;
        layer->ViewRect.Right = layer->ViewRect.Left + g * w * s;
        layer->ViewRect.Top = c.Y * d - h / 2.0f * s * g;
        layer->ViewRect.Bottom = layer->ViewRect.Top + g * h * s;
    }
    // The sky and the fog compute their views from the same camera when they draw.
    EffectsView.Camera = TEffectsCamera{c, w, h, s};
    EffectsView.DetailScale = DetailScale;
}

void TLevel::SetViewport(int32_t displayWidth, int32_t displayHeight, int32_t renderWidth, int32_t renderHeight) {
    Trace(TraceLevelRender + 6);
    Camera.ViewportWidth = static_cast<float>(renderWidth);
    Camera.ViewportHeight = static_cast<float>(renderHeight);
    ScreenWidth = displayWidth;
    ScreenHeight = displayHeight;
    const int32_t settingsWidth = Setup != nullptr ? Setup->ResolutionX : displayWidth;
    const int32_t settingsHeight = Setup != nullptr ? Setup->ResolutionY : displayHeight;
    // Integer division truncates toward zero, as the offset wants.
    ViewportX = (settingsWidth - displayWidth) / 2;
    ViewportY = (settingsHeight - displayHeight) / 2;
    if (FrameHooks.SetRenderPanelBounds) {
        FrameHooks.SetRenderPanelBounds(ViewportX, ViewportY, displayWidth, displayHeight);
    }
}

void TLevel::ChangeZoom(bool relative, int32_t steps, float value, int32_t repeatCount) {
    Trace(TraceLevelRender + 7);
    const float target = std::clamp(relative ? Zoom.To + value : value, ZoomLowest, ZoomHighest);
    const float clamped = relative ? target - Zoom.To : target;
    if (Tick > 1 && SoundMan != nullptr) {
        // The zoom's direction is heard by where it goes, for a relative change as for an absolute one.
        if (TMySound* sound = SoundMan->NewSoundByName(target > Zoom.Current ? ZoomUpSound : ZoomDownSound)) {
            sound->Play();
        }
    }
    TweenStart(Zoom, relative, steps, clamped, 1.0f, repeatCount);
}

TMyRect TLevel::ViewRectAtDepth(float depth, float scale) const {
    Trace(TraceLevelRender + 8);
    const float a = scale <= 0.0f ? 1.0f : scale;
    const float b = depth;
    const float w = Camera.ViewportWidth;
    const float h = Camera.ViewportHeight;
    const TMyPoint c = Camera.Centre;
    TMyRect rect{};
    rect.Left = c.X * b - w / 2.0f * a / b;
    rect.Right = rect.Left + w * a / b;
    rect.Top = c.Y * b - h / 2.0f * a / b;
    rect.Bottom = rect.Top + h * a / b;
    return rect;
}

TMyPoint TLevel::MapPointFromDepth(const TMyPoint& point, float depth) const {
    Trace(TraceLevelRender + 9);
    if (depth == 1.0f) {
        return point;
    }
    const TMyRect r = ViewRectAtDepth(depth, 1.0f);
    const TLayer* main = MainLayer();
    const TMyRect m = main != nullptr ? main->ViewRect : Camera.View;
    return TMyPoint{m.Left + (m.Right - m.Left) * (point.X - r.Left) / (r.Right - r.Left),
                    m.Top + (m.Bottom - m.Top) * (point.Y - r.Top) / (r.Bottom - r.Top)};
}

TMyPoint TLevel::ScalePointToLayer(const TMyPoint& point, int32_t layer) const {
    Trace(TraceLevelRender + 10);
    return Layers->ScalePointToLayer(point, layer);
}

// ---- What the layers ask of the level ----

void TLevel::PlaceLightAtPlayer() {
    Trace(TraceLevelRender + 11);
    TLight* light = LightList->Fixed(0);
    const TWobbix* first = FirstCharacter();
    if (light == nullptr || first == nullptr) {
        return;
    }
    light->Position = {first->CenterX, first->CenterY, light->Position[2], 1.0f};
}

bool TLevel::FogLayer(int32_t& layer) const {
    Trace(TraceLevelRender + 12);
    if (Fog == nullptr) {
        return false;
    }
    layer = Fog->Layer;
    return true;
}

int32_t TLevel::DrawFog() {
    Trace(TraceLevelRender + 13);
    int32_t primitives = 0;
    Fog->Draw(primitives);
    return primitives;
}

int32_t TLevel::RenderOwnParticleSystems() {
    Trace(TraceLevelRender + 14);
    TLayer* main = MainLayer();
    if (main == nullptr) {
        return 0;
    }
    int32_t primitives = 0;
    for (TParticleSystem* system : {Rain, EffectParticles, DustParticles}) {
        if (system != nullptr) {
            primitives += system->DrawInLayer(*main);
        }
    }
    return primitives;
}

// ---- The loading screen and the splashes ----

void TLevel::DrawLoadingScreen(int32_t progress) {
    Trace(TraceLevelRender + 15);
    DrawLoadingScreen(progress, 1.0f, false);
}

void TLevel::DrawLoadingScreen(int32_t mode, float fade, bool immediate) {
    Trace(TraceLevelRender + 16);
    if (!Loading) {
        const bool soleAuthority =
            AskHook(FrameHooks.IsAuthority) && (FrameHooks.PlayerCount ? FrameHooks.PlayerCount() : 0) < 2;
        mode = AskHook(FrameHooks.NetworkSession) && !soleAuthority ? -1 : 0;
    }
    const uint32_t now = TickNow();
    // A clock that went backwards starts the interval again rather than blocking the screen for ages.
    if (!immediate && now >= LoadingDrawTime && now - LoadingDrawTime < LoadingInterval) {
        return;
    }
    LoadingDrawTime = now;

    const int32_t displayWidth = Setup != nullptr ? Setup->ResolutionX : static_cast<int32_t>(Camera.ViewportWidth);
    const int32_t displayHeight = Setup != nullptr ? Setup->ResolutionY : static_cast<int32_t>(Camera.ViewportHeight);
    SetViewport(displayWidth, displayHeight, displayWidth, displayHeight);
    MDX.SetViewport(ViewportX, ViewportY, displayWidth, displayHeight);
    MDX.BeginScene();
    MDX.BeginView(LoadingBackground, false);

    float layoutWidth = Camera.ViewportWidth;
    float layoutHeight = Camera.ViewportHeight;
    if (layoutWidth > 0.0f && layoutWidth < LoadingLayoutWidth) {
        const float factor = LoadingLayoutWidth / layoutWidth;
        layoutWidth = RoundFloat(layoutWidth * factor);
        layoutHeight = RoundFloat(layoutHeight * factor);
    }
    const TMyRect layout{0.0f, 0.0f, layoutWidth, layoutHeight};
    MDX.SetView2D(false, layout.Left, layout.Top, layout.Right, layout.Bottom);
    MDX.FillRect(layout, LoadingBackground);
    const float cx = layoutWidth / 2.0f;
    const float cy = layoutHeight / 2.0f;

    const bool splash = AskHook(FrameHooks.WaitingForPlayers) || AskHook(FrameHooks.MatchSplash);
    if (splash && TexLib != nullptr) {
        const int32_t type = FrameHooks.MatchType ? FrameHooks.MatchType() : 0;
        if (type >= 0 && type < static_cast<int32_t>(MatchSplashPictures.size())) {
            DrawSprite(TexLib->GetTexture(MatchSplashPictures[static_cast<size_t>(type)]), {cx, cy}, 1.0f, 1.0f, 0.0f,
                       OpaqueWhite, true, false);
        }
    }

    if (WobFont != nullptr) {
        const float offset = splash ? 0.0f : 115.0f;
        if (mode == -1) {
            WobFont->DrawTextBox(LanguageTexts[WaitingText], LoadingTextTop, cx - 177.0f, cy - 21.0f + offset, 0.7f,
                                 LoadingTextBottom, false, 130.0f, false);
        } else if (splash) {
            WobFont->TextOutGradient(LanguageTexts[LoadingText], LoadingTextTop, cx - 177.0f, cy - 9.0f, 0.7f,
                                     LoadingTextBottom, false);
        } else {
            WobFont->TextOutGradient(LanguageTexts[LoadingText], LoadingTextTop, cx - 25.0f, layoutHeight - 57.0f,
                                     0.85f, LoadingTextBottom, false);
        }
    }
    if (mode == -1 && AskHook(FrameHooks.MenuVisible) && FrameHooks.DrawMenu) {
        FrameHooks.DrawMenu();
    }

    LoadingIconFrame = (LoadingIconFrame + 1) % LoadingIconFrames;
    if (TexLib != nullptr) {
        std::array<char, 64> name{};
        std::snprintf(name.data(), name.size(), "TourMenu\\semafor-infinitywheel%02d.png", LoadingIconFrame + 1);
        TMyTexture* icon = TexLib->GetTexture(name.data());
        if (splash) {
            DrawSprite(icon, {cx - 215.0f, cy}, 1.0f, 1.0f, 0.0f, OpaqueWhite, true, false);
        } else {
            DrawSprite(icon, {cx - 50.0f, layoutHeight - 47.0f}, 0.6f, 0.6f, 0.0f, OpaqueWhite, true, false);
        }
    }

    if (fade != 1.0f) {
        const float shown = std::clamp(fade, 0.0f, 1.0f);
        const auto alpha = static_cast<uint32_t>(RoundInt(static_cast<double>((1.0f - shown) * 255.0f)));
        MDX.FillRect(layout, alpha << 24);
    }
    MDX.EndScene();
    MDX.Present();
}

void TLevel::ShowFirstLogo() {
    Trace(TraceLevelRender + 17);
    ShowSplash(FirstLogoPicture, true);
}

void TLevel::ShowSplash(const std::string& picture, bool fitToScreen) {
    Trace(TraceLevelRender + 18);
    TMyTexture* texture = TexLib != nullptr ? TexLib->GetTexture(picture) : nullptr;
    if (texture == nullptr || !texture->Load() || texture->UsedWidth <= 0 || texture->UsedHeight <= 0) {
        return;
    }
    const int32_t screenWidth = Setup != nullptr ? Setup->ResolutionX : static_cast<int32_t>(Camera.ViewportWidth);
    const int32_t screenHeight = Setup != nullptr ? Setup->ResolutionY : static_cast<int32_t>(Camera.ViewportHeight);
    MDX.SetViewport(0, 0, screenWidth, screenHeight);
    if (FrameHooks.FitMenuToScreen) {
        FrameHooks.FitMenuToScreen();
    }
    const auto width = static_cast<float>(screenWidth);
    const auto height = static_cast<float>(screenHeight);
    const float scale = fitToScreen ? std::min(width / static_cast<float>(texture->UsedWidth),
                                               height / static_cast<float>(texture->UsedHeight))
                                    : 1.0f;
    const auto frame = [&](int32_t step) {
        const float opacity = EaseIn(static_cast<float>(step) / static_cast<float>(SplashFadeFrames)) * 255.0f;
        const auto alpha = static_cast<uint32_t>(std::clamp(RoundInt(static_cast<double>(opacity)), 0, 255));
        MDX.BeginScene();
        MDX.BeginView(0, false);
        MDX.SetView2D(false, 0.0f, 0.0f, width, height);
        DrawSprite(texture, {width / 2.0f, height / 2.0f}, scale, scale, 0.0f, (alpha << 24) | 0x00FFFFFFu, true,
                   false);
        MDX.EndScene();
        MDX.Present();
    };
    for (int32_t step = 0; step <= SplashFadeFrames; step++) {
        frame(step);
        FrameWait(SplashFrameDelay);
    }
    FrameWait(SplashHold);
    for (int32_t step = SplashFadeFrames; step >= 0; step--) {
        frame(step);
        FrameWait(SplashFrameDelay);
    }
    FrameWait(SplashPause);
}

// ---- Screen quads ----

namespace {

// Writes the quad into the position-colour-texture slot and draws it as a fan; the material and the
// lighting are set by the caller.
void DrawQuad(TMyTexture& texture, const std::array<TMyPoint, 4>& corners, const std::array<TMyPoint, 4>& uv,
              uint32_t color) {
    uint8_t* data = nullptr;
    if (!MDX.LockDynamicBuffer(false, true, true, data) || data == nullptr) {
        return;
    }
    const uint32_t format = TMDX::SlotFormat(6);
    const uint32_t size = TMDX::VertexSize(format);
    for (size_t i = 0; i < corners.size(); i++) {
        WriteQuadVertex(data + i * size, format, corners[i], color, uv[i]);
    }
    MDX.FlushDynamicBuffer(2, GfxPrimitive::TriangleFan, &texture);
}

} // namespace

void TLevel::DrawSprite(TMyTexture* texture, TMyPoint position, float scaleX, float scaleY, float angle, uint32_t color,
                        bool centred, bool lit) {
    Trace(TraceLevelRender + 19);
    if (texture == nullptr || !texture->Load()) {
        return;
    }
    const float width = RoundFloat(static_cast<float>(texture->UsedWidth) * scaleX);
    const float height = RoundFloat(static_cast<float>(texture->UsedHeight) * scaleY);
    std::array<TMyPoint, 4> corners{{{0.0f, 0.0f}, {width, 0.0f}, {width, height}, {0.0f, height}}};
    const float shiftX = centred ? RoundFloat(width / 2.0f) : 0.0f;
    const float shiftY = centred ? RoundFloat(height / 2.0f) : 0.0f;
    for (TMyPoint& corner : corners) {
        corner.X -= shiftX;
        corner.Y -= shiftY;
        if (angle != 0.0f) {
            RotateXY(corner.X, corner.Y, angle);
        }
        corner.X = RoundFloat(corner.X + position.X);
        corner.Y = RoundFloat(corner.Y + position.Y);
    }
    MaterialMan->FixedMaterials[0].Apply();
    MDX.SetLighting(lit);
    if (lit) {
        LightList->EnableForRect(BoundsOf(corners), LightList->CurrentLayer());
    }
    DrawQuad(*texture, corners, texture->Frame.Corners, color);
}

void TLevel::DrawSpriteRotated(TMyTexture* texture, TMyPoint position, float scaleX, float scaleY, float angle,
                               uint32_t color, bool centred, float percent) {
    Trace(TraceLevelRender + 20);
    if (texture == nullptr || !texture->Load()) {
        return;
    }
    const float fraction = percent / 100.0f;
    const float fullWidth = RoundFloat(static_cast<float>(texture->UsedWidth));
    const float width = RoundFloat(static_cast<float>(texture->UsedWidth) * fraction);
    const float height = RoundFloat(static_cast<float>(texture->UsedHeight));
    std::array<TMyPoint, 4> corners{{{0.0f, 0.0f}, {width, 0.0f}, {width, height}, {0.0f, height}}};
    // Placed as the whole texture would be, so that a shrinking bar keeps its left edge.
    const float shiftX = centred ? RoundFloat(fullWidth / 2.0f) : 0.0f;
    const float shiftY = centred ? RoundFloat(height / 2.0f) : 0.0f;
    for (TMyPoint& corner : corners) {
        corner.X -= shiftX;
        corner.Y -= shiftY;
        if (scaleX != 1.0f || scaleY != 1.0f) {
            corner.X *= scaleX;
            corner.Y *= scaleY;
        }
        if (angle != 0.0f) {
            RotateXY(corner.X, corner.Y, angle);
        }
        corner.X = RoundFloat(corner.X + position.X);
        corner.Y = RoundFloat(corner.Y + position.Y);
    }
    std::array<TMyPoint, 4> uv = texture->Frame.Corners;
    const float right = uv[0].X + (uv[1].X - uv[0].X) * fraction;
    uv[1].X = right;
    uv[2].X = right;
    MaterialMan->FixedMaterials[0].Apply();
    MDX.SetLighting(false);
    DrawQuad(*texture, corners, uv, color);
}

void TLevel::DrawSpriteLit(TMyTexture* texture, TMyPoint position, float scaleX, float scaleY, float angle,
                           uint32_t color, int32_t blendMode, int32_t colorOp, bool lit, bool centred) {
    Trace(TraceLevelRender + 21);
    if (texture == nullptr || !texture->Load()) {
        return;
    }
    const float width = static_cast<float>(texture->UsedWidth) * scaleX;
    const float height = static_cast<float>(texture->UsedHeight) * scaleY;
    std::array<TMyPoint, 4> corners{{{0.0f, 0.0f}, {width, 0.0f}, {width, height}, {0.0f, height}}};
    for (TMyPoint& corner : corners) {
        if (centred) {
            corner.X -= width / 2.0f;
            corner.Y -= height / 2.0f;
        }
        if (angle != 0.0f) {
            RotateXY(corner.X, corner.Y, angle);
        }
        corner.X += position.X;
        corner.Y += position.Y;
    }
    MDX.SetBlendMode(blendMode);
    MDX.SetColorOp(static_cast<GfxTextureOp>(colorOp));
    MDX.SetLighting(lit);
    if (lit) {
        LightList->EnableForRect(BoundsOf(corners), LightList->CurrentLayer());
    }
    DrawQuad(*texture, corners, texture->Frame.Corners, color);
}

} // namespace wx
