// The logo level's timeline and the drawing of the level's screen fade.
//
// The logo level runs its own short film: the music starts at a fixed step and a fade to black hands over
// to the menu level. Both are keyed to the level's step number, so the hand-over happens at the same moment
// on every machine and in every replay.

#include "level/level.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/my_geometry.h"
#include "core/trace.h"
#include "media/mdx.h"
#include "media/sounds.h"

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

} // namespace wx
