// The mouse aim pointer, the two full-view flashes and the sync bits.
//
// The pointer is drawn for the view's player when a human of this machine steers it with the mouse (the
// mouse aims only such characters, level_world.cpp). The pointer, its dots and the flashes are drawing only.
//
// The sync bits summarise where the players' characters are, one bit a player, so that the peers of a
// network game can compare their worlds cheaply: every peer computes them from the same world.

#include "level/level.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/my_geometry.h"
#include "core/setup.h"
#include "core/trace.h"
#include "level/game_settings.h"
#include "media/mdx.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "world/controls.h"
#include "world/wobbix.h"

#include <algorithm>
#include <cmath>

namespace wx {

namespace {

constexpr const char* AimArrowPicture = "TourMenu\\ControllerKeys GFX\\controllerArrow.png";
constexpr const char* AimDotPicture = "TourMenu\\ControllerKeys GFX\\controllerDot.png";
constexpr float AimPictureScale = 0.5f;
constexpr uint32_t OpaqueWhite = 0xFFFFFFFFu;
// One dot every this many units between the character and the pointer; the last 100 fade out.
constexpr float AimDotSpacing = 80.0f;
constexpr float AimDotFade = 100.0f;
constexpr double HalfPi = 1.57079632679489661923;
constexpr float AimLabelScale = 0.6f;
constexpr float AimLabelBelow = 20.0f;
constexpr float AimLabelSteps = 50.0f;
constexpr uint32_t LabelShadow = 0xFF000000u;

// The flashes reach a little past the visible rectangle and add their light (blend mode 1).
constexpr float FlashMargin = 10.0f;
constexpr int32_t FlashBlendMode = 1;
constexpr float MatchEndFlashSteps = 10.0f;

// Only eight players fit into the byte.
constexpr int32_t SyncBitCount = 8;

uint32_t WithAlpha(uint32_t color, int32_t alpha) {
    return (color & 0x00FFFFFFu) | (static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24);
}

constexpr int32_t TraceLevelOverlay = TraceLevelHints + 300;

bool MouseSteers(int32_t device) {
    return device == MouseDevice || device == CombinedDevice;
}

// The player slot of the character when a human on this machine plays it.
const TMultiPlayer* LocalHumanSlot(const TWobbix& character) {
    const auto* slot = static_cast<const TMultiPlayer*>(character.PlayerSlot);
    if (slot == nullptr || slot->IsBot || !slot->IsLocal) {
        return nullptr;
    }
    return slot;
}

// The control device of a local human slot; -1 when the slot names none of the settings' humans.
int32_t SlotDevice(const TMultiPlayer& slot) {
    if (Setup == nullptr || slot.SplitIndex < 0 || slot.SplitIndex >= HumanCount) {
        return -1;
    }
    return Setup->HumanDevice[static_cast<size_t>(slot.SplitIndex)];
}

} // namespace

int32_t FlashBrightness(float x) {
    Trace(TraceLevelOverlay + 0);
    // A triangle that peaks in the middle of the flash.
    const float rising = x > 0.5f ? 1.0f - x : x;
    return TruncInt(static_cast<double>(std::clamp(rising * 255.0f, 0.0f, 255.0f)));
}

std::vector<TAimDot> MouseAimDots(TMyPoint from, TMyPoint to) {
    Trace(TraceLevelOverlay + 1);
    std::vector<TAimDot> dots;
    const float dx = to.X - from.X;
    const float dy = to.Y - from.Y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d <= AimDotSpacing) {
        return dots;
    }
    const float spans = d / AimDotSpacing;
    const int32_t n = RoundInt(static_cast<double>(spans));
    for (int32_t k = 1; k < n; ++k) {
        const float f = static_cast<float>(k) / spans;
        const float left = (1.0f - f) * d;
        TAimDot dot;
        dot.Position = {from.X + dx * f, from.Y + dy * f};
        dot.Alpha = 255;
        if (left < AimDotFade) {
            dot.Alpha = std::clamp(TruncInt(static_cast<double>(left / AimDotFade * 255.0f)), 0, 255);
        }
        dots.push_back(dot);
    }
    return dots;
}

void TLevel::DrawMouseAim() {
    Trace(TraceLevelHints + 5);
    if ((FrameHooks.MenuVisible && FrameHooks.MenuVisible()) || IsFreePlay() || Player == nullptr ||
        MatchSettings == nullptr || ScreenWidth <= 0 || ScreenHeight <= 0) {
        return;
    }
    if (std::find(Characters.begin(), Characters.end(), Player) == Characters.end()) {
        return;
    }
    const TMultiPlayer* slot = LocalHumanSlot(*Player);
    if (slot == nullptr || !MouseSteers(SlotDevice(*slot))) {
        return;
    }
    const TStoredViewport stored = MDX.StoredViewport();
    const TPresentParameters& screen = MDX.PresentParameters();
    MDX.SetViewport(0, 0, screen.BackBufferWidth, screen.BackBufferHeight);
    const TMyPoint menu = MenuLayout();
    MDX.SetView2D(false, 0.0f, 0.0f, menu.X, menu.Y);

    const TControlFlags& controls = Player->Controls;
    const auto angle = static_cast<float>(
        -DetAtan2(static_cast<double>(controls.AimVector.Y), static_cast<double>(controls.AimVector.X)) - HalfPi);
    TPlayerViewport viewport;
    MatchSettings->GetPlayerViewport(slot, viewport);
    const auto sw = static_cast<float>(ScreenWidth);
    const auto sh = static_cast<float>(ScreenHeight);
    const auto onMenu = [&](TMyPoint fraction) {
        return TMyPoint{
            (static_cast<float>(viewport.Width) * fraction.X / sw + static_cast<float>(viewport.X) / sw) * menu.X,
            (static_cast<float>(viewport.Height) * fraction.Y / sh + static_cast<float>(viewport.Y) / sh) * menu.Y};
    };
    const TMyPoint origin = onMenu(controls.ViewFraction);
    const TMyPoint pointer = onMenu(controls.AimFraction);
    TMyTexture* arrow = TexLib != nullptr ? TexLib->GetTexture(AimArrowPicture) : nullptr;
    TMyTexture* dot = TexLib != nullptr ? TexLib->GetTexture(AimDotPicture) : nullptr;
    DrawSprite(arrow, origin, AimPictureScale, AimPictureScale, angle, OpaqueWhite, true, false);
    for (const TAimDot& aimDot : MouseAimDots(origin, pointer)) {
        DrawSprite(dot, aimDot.Position, AimPictureScale, AimPictureScale, angle, WithAlpha(OpaqueWhite, aimDot.Alpha),
                   true, false);
    }
    if (controls.HintTimer >= 1 && WobFont != nullptr) {
        const int32_t alpha = std::clamp(
            TruncInt(static_cast<double>(static_cast<float>(controls.HintTimer) / AimLabelSteps * 255.0f)), 0, 255);
        const float y = origin.Y + AimLabelBelow;
        WobFont->TextOutGradient(controls.HintText, WithAlpha(LabelShadow, alpha), origin.X + 1.0f, y + 1.0f,
                                 AimLabelScale, WithAlpha(LabelShadow, alpha), true);
        WobFont->TextOutGradient(controls.HintText, WithAlpha(HighlightTop, alpha), origin.X, y, AimLabelScale,
                                 WithAlpha(HighlightBottom, alpha), true);
    }
    MDX.SetViewport(TruncInt(static_cast<double>(stored.X)), TruncInt(static_cast<double>(stored.Y)),
                    TruncInt(static_cast<double>(stored.Width)), TruncInt(static_cast<double>(stored.Height)));
}

void TLevel::DrawFlash(int32_t brightness) {
    Trace(TraceLevelOverlay + 2);
    if (brightness <= 0) {
        return;
    }
    TMyRect rect = VisibleRect;
    InflateRectF(rect, FlashMargin);
    const auto v = static_cast<uint32_t>(brightness);
    MDX.FillRectBlend(rect, (v << 24) | (v << 16) | (v << 8) | v, FlashBlendMode);
}

void TLevel::DrawCharacterFlash() {
    Trace(TraceLevelHints + 6);
    // The characters keep no flash effect of their own yet: nothing flashes for a character.
}

void TLevel::DrawMatchEndFlash() {
    Trace(TraceLevelHints + 7);
    if (FinishFlash <= 0 || Player == nullptr) {
        return;
    }
    DrawFlash(FlashBrightness(static_cast<float>(FinishFlash) / MatchEndFlashSteps));
}

uint8_t TLevel::SyncBits() const {
    Trace(TraceLevelOverlay + 3);
    if (MatchSettings == nullptr) {
        return 0;
    }
    const int32_t last = std::min(std::max(MatchSettings->PlayerCount - 1, 0), SyncBitCount - 1);
    uint8_t bits = 0;
    for (int32_t i = 0; i <= last; ++i) {
        const int32_t index = MatchSettings->Players[static_cast<size_t>(i)].CharacterIndex;
        if (index < 0 || static_cast<size_t>(index) >= Characters.size()) {
            continue;
        }
        // Truncated toward zero: -3.7 counts as -3, which is odd.
        if (TruncInt(static_cast<double>(Characters[static_cast<size_t>(index)]->CenterX)) % 2 != 0) {
            bits = static_cast<uint8_t>(bits | (1u << i));
        }
    }
    return bits;
}

} // namespace wx
