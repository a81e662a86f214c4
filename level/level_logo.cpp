// The logo level's timeline, the drawing of the level's screen fade, the captions, the loading-screen fade,
// the quit splash and the screen fills.
//
// The logo level runs its own short film: the music starts at a fixed step and a fade to black hands over
// to the menu level. Both are keyed to the level's step number, so the hand-over happens at the same moment
// on every machine and in every replay.
//
// The captions of the tutorial and the logo level are keyed to the step number too: each shows while the
// step lies in its window. Their alpha is drawing state only; it follows the steps the main loop ran in this
// tick, so a caption fades at the same speed at any frame rate.

#include "level/level.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/main_form.h"
#include "core/my_geometry.h"
#include "core/setup.h"
#include "core/texts.h"
#include "core/trace.h"
#include "media/mdx.h"
#include "media/sounds.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "platform/gfx.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace wx {

namespace {

constexpr const char* LogoKey = "LOGO";
constexpr int32_t LogoMusicStep = 640;
constexpr int32_t LogoFadeStep = 830;
constexpr int32_t LogoFadeLength = 70;
// The logo can be skipped once it has run this many steps.
constexpr int32_t LogoSkipSteps = 20;
constexpr uint32_t TransparentBlack = 0x00000000u;
constexpr uint32_t OpaqueBlack = 0xFF000000u;
// The fade covers a little more than the visible rectangle so that no edge shows while the camera moves.
constexpr float FadeMargin = 10.0f;

constexpr int32_t TraceLevelLogo = TraceLevelHints + 200;

constexpr const char* QuitSplashPicture = "TourMenu\\splash_WX_grey.png";
constexpr int32_t LoadingFadeFrames = 10;
constexpr uint32_t LoadingFadeDelay = 20;

// The captions: the key of the level they belong to, the language entry (0 for the product's web address)
// and the window of steps in which they show.
struct TCaptionWindow {
    std::string_view Key;
    int32_t Entry;
    int32_t First;
    int32_t Last;
};
constexpr int32_t WebAddressCaption = 0;
// The tutorial's script renames the level when it ends; the last caption stays.
constexpr std::array<TCaptionWindow, 15> CaptionWindows{{
    {"TUTORIAL", 1777, 70, 150},
    {"TUTORIAL", 1778, 170, 370},
    {"TUTORIAL", 1779, 390, 560},
    {"TUTORIAL", 1780, 580, 750},
    {"TUTORIAL", 1781, 812, 960},
    {"TUTORIAL", 1782, 980, 1200},
    {"TUTORIAL", 1783, 1220, 1400},
    {"TUTORIAL", 1784, 1420, 1700},
    {"TUTORIAL", 1785, 1770, 2470},
    {"TUTORIAL", 1786, 2540, 3300},
    {"TUTORIAL", 1787, 3400, 3650},
    {"TUTORIAL", 1788, 3670, 3850},
    {"TUTORIAL", 1789, 4130, 20000000},
    {"tutorial done...", 1789, 3900, 20000000},
    {LogoKey, WebAddressCaption, 650, 1000000000},
}};
constexpr int32_t CaptionAlphaStep = 30;
constexpr float CaptionScale = 0.83f;
constexpr float CaptionRaise = 100.0f;
constexpr std::array<TMyPoint, 4> CaptionOutlineOffsets{{{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}}};

uint32_t WithAlpha(uint32_t color, int32_t alpha) {
    return (color & 0x00FFFFFFu) | (static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24);
}

// Yellow with an orange outline: the outline at the four diagonal neighbours, then the text.
void DrawCaptionText(const std::u16string& text, float x, float y, int32_t alpha) {
    if (WobFont == nullptr) {
        return;
    }
    const uint32_t outline = WithAlpha(HighlightBottom, alpha);
    const uint32_t color = WithAlpha(HighlightTop, alpha);
    for (const TMyPoint& offset : CaptionOutlineOffsets) {
        WobFont->TextOutGradient(text, outline, x + offset.X, y + offset.Y, CaptionScale, outline, true);
    }
    WobFont->TextOutGradient(text, color, x, y, CaptionScale, color, true);
}

// Starts the music from its beginning when there is a sound manager with a music track.
void RestartMusic() {
    if (SoundMan == nullptr || SoundMan->Music == nullptr) {
        return;
    }
    SoundMan->Music->SetPlayPosition(0);
    SoundMan->Music->Play();
}

} // namespace

void TLevel::UpdateLogo() {
    Trace(TraceLevelPlay + 40);
    if (Key != LogoKey) {
        return;
    }
    if (Tick == LogoMusicStep) {
        RestartMusic();
    }
    if (Tick == LogoFadeStep && !Fade.Active) {
        StartFade(TransparentBlack, OpaqueBlack, LogoFadeLength, FadeSwapLevels);
    }
}

void TLevel::SkipLogo() {
    Trace(TraceLevelPlay + 41);
    // Only the logo level can be skipped, and not in its first steps: a key still held from the start-up
    // must not skip what the player has not seen yet (the main form asks the same before it calls).
    if (Key != LogoKey || Tick <= LogoSkipSteps || Fade.Active) {
        return;
    }
    StartFade(TransparentBlack, OpaqueBlack, LogoFadeLength, FadeSwapLevels);
    if (SoundMan != nullptr && SoundMan->Music != nullptr && !SoundMan->Music->IsPlaying()) {
        SoundMan->Music->Play();
    }
}

void TLevel::DrawFade() {
    Trace(TraceLevelPlay + 42);
    // While the swap to the other level is queued, the old level must not show through for a frame.
    if (MainLoopCommand == SwapLevelsCommand) {
        MDX.ClearViewport(Fade.ToColor);
        return;
    }
    if (!Fade.Active) {
        return;
    }
    const float t = Fade.Length > 0 ? static_cast<float>(Fade.Step) / static_cast<float>(Fade.Length) : 1.0f;
    TMyRect rect = VisibleRect;
    InflateRectF(rect, FadeMargin);
    MDX.FillRect(rect, LerpColor(Fade.FromColor, Fade.ToColor, t));
}

std::u16string TLevel::LogoWebAddress() const {
    Trace(TraceLevelLogo + 0);
    const std::string address = Setup != nullptr ? Setup->WebAddress : TSetup::DefaultWebAddress;
    return std::u16string(address.begin(), address.end());
}

void TLevel::DrawCaptions() {
    Trace(TraceLevelHints + 4);
    const TStoredViewport view = MDX.StoredViewport();
    const TPresentParameters& screen = MDX.PresentParameters();
    MDX.SetViewport(0, 0, screen.BackBufferWidth, screen.BackBufferHeight);
    const TMyPoint layout = MenuLayout();
    HudWidth = layout.X;
    HudHeight = layout.Y;
    MDX.SetView2D(false, 0.0f, 0.0f, HudWidth, HudHeight);
    MDX.SetLighting(false);
    MDX.SetBlendMode(0);

    const float x = HudWidth * 0.5f;
    const float y = HudHeight - CaptionRaise;
    bool shown = false;
    for (const TCaptionWindow& window : CaptionWindows) {
        if (Key != window.Key || Tick < window.First || Tick > window.Last) {
            continue;
        }
        const std::u16string text =
            window.Entry == WebAddressCaption ? LogoWebAddress() : LanguageTexts[static_cast<size_t>(window.Entry)];
        DrawCaptionText(text, x, y, CaptionAlpha);
        LastCaption = text;
        shown = true;
    }
    const int32_t change = CaptionAlphaStep * TickSteps;
    CaptionAlpha = std::clamp(shown ? CaptionAlpha + change : CaptionAlpha - change, 0, 255);
    // Between two windows the last caption fades out where it stood.
    if (!shown && CaptionAlpha > 0) {
        DrawCaptionText(LastCaption, x, y, CaptionAlpha);
    }
    // The overlays after this one draw in the view's own viewport.
    MDX.SetViewport(TruncInt(static_cast<double>(view.X)), TruncInt(static_cast<double>(view.Y)),
                    TruncInt(static_cast<double>(view.Width)), TruncInt(static_cast<double>(view.Height)));
}

void TLevel::FadeLoadingScreen(bool fadeIn) {
    Trace(TraceLevelLogo + 1);
    for (int32_t i = 0; i <= LoadingFadeFrames; ++i) {
        const float part = static_cast<float>(i) / static_cast<float>(LoadingFadeFrames);
        // The first and the last frame always draw; those between keep to the loading screen's pace.
        DrawLoadingScreen(0, fadeIn ? part : 1.0f - part, i == 0 || i == LoadingFadeFrames);
        FrameWait(LoadingFadeDelay);
    }
}

void TLevel::FillScreen(uint32_t color) {
    Trace(TraceLevelLogo + 2);
    TMyRect rect = VisibleRect;
    // Grown by more than the rectangle itself, so a turned view is covered too.
    InflateRectF(rect, (rect.Right - rect.Left) + (rect.Bottom - rect.Top));
    MDX.FillRect(rect, color);
}

void TLevel::DrawSpriteSized(TMyTexture* texture, TMyPoint point, bool centred, uint32_t color, float width,
                             float height) {
    Trace(TraceLevelLogo + 3);
    if (texture == nullptr || !texture->Load() || texture->UsedWidth <= 0 || texture->UsedHeight <= 0) {
        return;
    }
    const float scaleX = width / static_cast<float>(texture->UsedWidth);
    const float scaleY = height / static_cast<float>(texture->UsedHeight);
    DrawSpriteLit(texture, point, scaleX, scaleY, 0.0f, color, 0, static_cast<int32_t>(GfxTextureOp::Modulate), true,
                  centred);
}

void TLevel::ShowQuitSplash() {
    Trace(TraceLevelLogo + 4);
    ShowSplash(QuitSplashPicture, false);
}

} // namespace wx
