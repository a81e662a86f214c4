// The floating hints: score texts that rise over the place where points were taken, and the text hints of
// particle emitters that grow, hold and dissolve. Also the centred loading line and the sun test.
//
// A score hint ages by 2 a step. Its look follows its age alone: it pops up over its first 30 age units,
// stays, swells a little in its last 30 and fades out in its last 20, so a hint of 300 lives 150 steps and
// is drawn opaque from age 30. A hint attached to a character follows its centre; the level clears that
// attach before the character is deleted, and the hint then stays where it was last seen.
//
// Both lists are part of a run's presentation only: nothing of the simulation reads them, and nothing here
// draws from the run-time generator.

#include "level/level.h"

#include "core/declars.h"
#include "core/my_geometry.h"
#include "core/texts.h"
#include "core/trace.h"
#include "media/effects.h"
#include "media/layers.h"
#include "media/mdx.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "world/wobbix.h"

#include <algorithm>
#include <cmath>

namespace wx {

namespace {

// Age units of the pop-up and of the swell at the end.
constexpr float HintPopAge = 30.0f;
// Age units of the fade at the end.
constexpr int32_t HintFadeAge = 20;
// The duration that selects the plain growing animation.
constexpr int32_t PlainHintDuration = 100;
constexpr float HintSizeFactor = 0.7f;
constexpr float HintSwell = 0.4f;
// The rise: 60 units eased, over a fixed 100, and 35 per lift row.
constexpr float HintRise = 60.0f;
constexpr float HintRiseBase = 100.0f;
constexpr float HintRowHeight = 35.0f;
constexpr float HintAbove = 200.0f;
constexpr const char* HintBoxPicture = "TourMenu\\message-box.png";
constexpr float HintBoxHeight = 33.0f;

constexpr int32_t XHintDuration = 150;

constexpr int32_t TraceLevelHintsMore = TraceLevelHints + 100;

constexpr int32_t CenterMessageEntry = 0;
constexpr float CenterMessageWidth = 1024.0f;
constexpr uint32_t CenterMessageColor = 0xC8FFFFFFu;
constexpr float CenterMessageScale = 0.8f;

constexpr double RadiansPerDegree = 3.14159265358979323846 / 180.0;

// An item within this distance of the sun has been brought to it.
constexpr float SkyTargetReach = 20.0f;

uint32_t WithAlpha(uint32_t color, int32_t alpha) {
    return (color & 0x00FFFFFFu) | (static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24);
}

// The score texts are 8-bit; each byte is its own character.
std::u16string WidenBytes(const std::string& text) {
    std::u16string wide;
    wide.reserve(text.size());
    for (const char c : text) {
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return wide;
}

} // namespace

TScoreHintLook ScoreHintLook(int32_t age, int32_t duration) {
    Trace(TraceLevelHintsMore + 0);
    TScoreHintLook look;
    const auto a = static_cast<float>(age);
    const int32_t left = duration - age;
    if (duration == PlainHintDuration) {
        look.Size = a / static_cast<float>(duration);
        look.Rise = look.Size;
    } else {
        float f = 1.0f;
        if (a < HintPopAge) {
            f = a / HintPopAge;
        } else if (static_cast<float>(left) < HintPopAge) {
            f = 1.0f + HintSwell * (1.0f - static_cast<float>(left) / HintPopAge);
        }
        look.Size = HintSizeFactor * f;
        look.Rise = a < HintPopAge ? look.Size : HintSizeFactor;
    }
    look.Alpha = std::clamp(TruncInt(static_cast<double>(look.Size * 100.0f + 200.0f)), 0, 255);
    if (left < HintFadeAge) {
        const float fade = static_cast<float>(left) / static_cast<float>(HintFadeAge) * 255.0f;
        look.Alpha = std::clamp(TruncInt(static_cast<double>(fade)), 0, 255);
    }
    return look;
}

void TLevel::AddScoreHint(const std::string& text, TMyPoint point, int32_t duration, const TWobbix* attach,
                          uint32_t topColor, uint32_t bottomColor, float lift) {
    Trace(TraceLevelHintsMore + 1);
    // A time race counts no points, so it shows none.
    if (TimeRace) {
        return;
    }
    TScoreHint hint;
    hint.Text = text;
    hint.Position = point;
    hint.Attach = attach;
    hint.Lift = lift;
    hint.Duration = duration;
    hint.TopColor = topColor;
    hint.BottomColor = bottomColor;
    ScoreHints.push_back(std::move(hint));
}

void TLevel::AgeScoreHints(int32_t steps) {
    Trace(TraceLevelHints + 0);
    for (size_t i = ScoreHints.size(); i-- > 0;) {
        TScoreHint& hint = ScoreHints[i];
        hint.Age += 2 * steps;
        if (hint.Attach != nullptr) {
            hint.Position = {hint.Attach->CenterX, hint.Attach->CenterY};
        }
        if (hint.Age >= hint.Duration) {
            ScoreHints.erase(ScoreHints.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

int32_t TLevel::AddXHint(const std::u16string& text, TMyPoint point, int32_t holdLength, uint32_t color, uint8_t flag,
                         float scale) {
    Trace(TraceLevelHintsMore + 2);
    XHintCounter += 1;
    TXHint hint;
    hint.Id = XHintCounter;
    hint.Text = text;
    hint.Position = point;
    hint.Duration = XHintDuration;
    hint.HoldLength = holdLength;
    hint.Color = color;
    hint.Flag = flag;
    hint.Scale = scale;
    XHints.push_back(std::move(hint));
    return XHintCounter;
}

void TLevel::AgeXHints(int32_t steps) {
    Trace(TraceLevelHints + 1);
    for (size_t i = XHints.size(); i-- > 0;) {
        TXHint& hint = XHints[i];
        // The hint grows for its first quarter, then holds at full size before it dissolves.
        if (hint.Age <= hint.Duration / 4 || hint.Hold >= hint.HoldLength) {
            hint.Age += steps;
        } else {
            hint.Hold += steps;
        }
        if (hint.Age >= hint.Duration) {
            XHints.erase(XHints.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

bool TLevel::DrawXHint(int32_t id) {
    Trace(TraceLevelHintsMore + 3);
    bool found = false;
    for (const TXHint& hint : XHints) {
        if (hint.Id != id) {
            continue;
        }
        found = true;
        if (WobFont == nullptr || hint.Duration <= 0) {
            continue;
        }
        const float b = static_cast<float>(hint.Age) / static_cast<float>(hint.Duration);
        if (b < 0.25f) {
            const float scale = (4.0f * b * 0.9f + 0.1f) * hint.Scale;
            WobFont->TextOutAligned(hint.Text, hint.Color, hint.Position.X, hint.Position.Y, scale, true);
            continue;
        }
        const float c = (b - 0.25f) / 0.75f;
        const auto alpha = static_cast<int32_t>(hint.Color >> 24);
        const int32_t faded = alpha - TruncInt(static_cast<double>(EaseIn(c) * static_cast<float>(alpha)));
        WobFont->TextOutWobbly(hint.Text, WithAlpha(hint.Color, faded), hint.Position.X, hint.Position.Y, hint.Scale,
                               0.3f * c, static_cast<float>(hint.Id) * 2000.0f + 700.0f * c, true, false);
    }
    return found;
}

void TLevel::ClearHints() {
    Trace(TraceLevelHints + 2);
    ScoreHints.clear();
    XHints.clear();
    XHintCounter = 0;
}

void TLevel::DrawScoreHints() {
    Trace(TraceLevelHints + 3);
    const TLayer* main = MainLayer();
    if (ScoreHints.empty() || main == nullptr) {
        return;
    }
    MDX.SetView2D(true, main->ViewRect.Left, main->ViewRect.Top, main->ViewRect.Right, main->ViewRect.Bottom);
    TMyTexture* box = TexLib != nullptr ? TexLib->GetTexture(HintBoxPicture) : nullptr;
    // Turned against the camera, so that the texts stay upright on the screen.
    const auto upright = static_cast<float>(-static_cast<double>(CameraAngle) * RadiansPerDegree);
    for (const TScoreHint& hint : ScoreHints) {
        const TScoreHintLook look = ScoreHintLook(hint.Age, hint.Duration);
        const float rise = -HintRise * EaseFall(look.Rise) - HintRiseBase - HintRowHeight * hint.Lift;
        const float size = EaseInOut(look.Rise) + 0.2f;
        const uint32_t top = WithAlpha(hint.TopColor, look.Alpha);
        const uint32_t bottom = WithAlpha(hint.BottomColor, look.Alpha);
        const std::u16string text = WidenBytes(hint.Text);
        MDX.PushMatrix();
        MDX.RotateZAround(hint.Position, upright);
        const float width = WobFont != nullptr ? WobFont->TextWidth(text) : 0.0f;
        DrawSpriteSized(box, {hint.Position.X, hint.Position.Y - rise - HintAbove + 10.0f * size}, true, top,
                        1.1f * (width + 10.0f) * size, HintBoxHeight * size);
        if (WobFont != nullptr) {
            WobFont->TextOutGradient(text, top, hint.Position.X, hint.Position.Y - rise - HintAbove - size, size,
                                     bottom, true);
        }
        MDX.PopMatrix();
    }
}

void TLevel::DrawCenterMessage() {
    Trace(TraceLevelHintsMore + 4);
    if (ScreenWidth <= 0 || ScreenHeight <= 0) {
        return;
    }
    const float height = CenterMessageWidth * static_cast<float>(ScreenHeight) / static_cast<float>(ScreenWidth);
    MDX.SetView2D(false, 0.0f, 0.0f, CenterMessageWidth, height);
    if (WobFont != nullptr) {
        WobFont->TextOutAligned(LanguageTexts[CenterMessageEntry], CenterMessageColor, CenterMessageWidth / 2.0f,
                                0.75f * height, CenterMessageScale, true);
    }
}

bool TLevel::IsNearSkyTarget(TMyPoint point) const {
    Trace(TraceLevelHintsMore + 5);
    // The step asks it: the sun as every peer sees it, not through this machine's camera.
    TMyPoint sun{0.0f, 0.0f};
    if (!SunPoint(sun)) {
        return false;
    }
    const float dx = point.X - sun.X;
    const float dy = point.Y - sun.Y;
    return dx * dx + dy * dy <= SkyTargetReach * SkyTargetReach;
}

} // namespace wx
