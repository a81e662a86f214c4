// The chat panel and the chat input, and the countdown's traffic light.
//
// The chat lines belong to the game manager, which the level reaches through its hooks; the panel ages them
// once a step and slides up from the bottom edge of the screen to show the newest. While a player types,
// the screen dims and the whole history shows above the typed line. All of it is local to this machine:
// nothing here is read by the simulation.

#include "level/level.h"

#include "core/my_geometry.h"
#include "core/texts.h"
#include "core/trace.h"
#include "level/game_settings.h"
#include "media/mdx.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "world/wobbix.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace wx {

namespace {

constexpr uint32_t White = 0xFFFFFFFFu;
constexpr uint32_t ChatVeil = 0xB4000000u;
constexpr float ChatTextScale = 0.6f;
constexpr float ChatLineStep = 20.0f;
// The closed panel shows at most this many of the newest lines.
constexpr int32_t ClosedPanelLines = 4;
constexpr float ChatEase = 0.2f;
// The ease has settled to well below a pixel long before this many steps; a long pause does not loop on.
constexpr int32_t ChatEaseStepLimit = 1000;
constexpr int32_t OfflineChatText = 1795;
constexpr int32_t ChatPromptText = 1796;
constexpr int32_t CursorPeriod = 80;
constexpr int32_t CursorShown = 50;
constexpr int32_t FadeOutSteps = 15;
constexpr int32_t PhaseFadeSteps = 10;
constexpr int32_t NameBlinkPeriod = 30;
constexpr int32_t NameBlinkShown = 20;

float R(float value) {
    return std::nearbyint(value);
}

std::vector<TChatLine>* ChatLineList() {
    return LevelHooks.ChatLines ? LevelHooks.ChatLines() : nullptr;
}

void OutlinedText(std::u16string_view text, float x, float y, float scale, bool centred) {
    if (WobFont == nullptr) {
        return;
    }
    const uint32_t shade = ShadeColor;
    ShadeColor = HighlightBottom;
    WobFont->TextOutOutlined(text, HighlightTop, x, y, scale, HighlightTop, centred);
    ShadeColor = shade;
}

} // namespace

// ---- The chat ----

void TLevel::UpdateChatPanel(int32_t steps) {
    Trace(TraceLevelHud + 21);
    if (steps <= 0) {
        return;
    }
    std::vector<TChatLine>* lines = ChatLineList();
    int32_t visible = 0;
    if (lines != nullptr) {
        for (auto line = lines->rbegin(); line != lines->rend(); ++line) {
            if (line->TimeLeft > 0) {
                line->TimeLeft -= steps;
                if (line->TimeLeft > 0) {
                    visible++;
                } else {
                    line->TimeLeft = 0;
                }
            }
        }
    }
    const int32_t count = lines != nullptr ? static_cast<int32_t>(lines->size()) : 0;
    visible = ChatOpen ? count : std::min(visible, ClosedPanelLines);
    float target = visible > 0 ? -(ChatLineStep * static_cast<float>(visible) + 10.0f) : -6.0f;
    if (ChatOpen) {
        target -= 33.0f;
    } else if (visible == 0) {
        // Nothing to show: the panel slides out below the edge.
        target = ChatHiddenOffset;
    }
    ChatTargetOffset = target;
    for (int32_t k = 0; k < std::min(steps, ChatEaseStepLimit); ++k) {
        ChatOffset += (ChatTargetOffset - ChatOffset) * ChatEase;
    }
}

bool TLevel::OpenChatInput() {
    Trace(TraceLevelHud + 22);
    if (ChatOpen) {
        return true;
    }
    if (LevelHooks.ChatConnected && LevelHooks.ChatConnected()) {
        ChatOpen = true;
        // The key that opened the line is not also the menu's.
        if (FrameHooks.ClearMenuConfirmEscape) {
            FrameHooks.ClearMenuConfirmEscape();
        }
        ChatMaxWidth = ChatLineWidth;
        TypedText.clear();
        return true;
    }
    if (LevelHooks.AddChatLine) {
        LevelHooks.AddChatLine(LanguageTexts[OfflineChatText], ChatKindPlain);
    }
    return false;
}

std::u16string TLevel::GetCursorBlink() const {
    Trace(TraceLevelHud + 23);
    const int32_t frame = FrameHooks.MenuFrameCount ? FrameHooks.MenuFrameCount() : 0;
    const int32_t phase = ((frame % CursorPeriod) + CursorPeriod) % CursorPeriod;
    return phase <= CursorShown ? std::u16string(u"_") : std::u16string();
}

void TLevel::DrawChatPanel() {
    Trace(TraceLevelHud + 24);
    if (ChatOffset > 0.0f || ScreenWidth < 1 || ScreenHeight < 1) {
        return;
    }
    const TMyPoint layout = MenuLayout();
    const float width = layout.X;
    const float height = layout.Y;
    HudWidth = width;
    HudHeight = height;
    MDX.SetViewport(ViewportX, ViewportY, ScreenWidth, ScreenHeight);
    MDX.SetView2D(false, 0.0f, 0.0f, width, height);
    MDX.SetLighting(false);
    MDX.SetBlendMode(0);
    if (ChatOpen) {
        MDX.FillRect(TMyRect{-10.0f, -10.0f, width + 10.0f, height + 10.0f}, ChatVeil);
        DrawnPrimitives += 2;
    }
    const THudTextures& textures = FindHudTextures();
    if (TMyTexture* window = textures.ChatWindow; window != nullptr && window->Load()) {
        DrawSpritePart(window, {width / 2.0f - static_cast<float>(window->UsedWidth) / 2.0f, height + ChatOffset}, 1.0f,
                       1.0f, 0.0f, White, false, 1.0f, 1.0f);
    }
    if (WobFont == nullptr) {
        return;
    }
    const std::vector<TChatLine>* lines = ChatLineList();
    const int32_t count = lines != nullptr ? static_cast<int32_t>(lines->size()) : 0;
    int32_t shown = count;
    if (!ChatOpen) {
        shown = 0;
        for (int32_t k = 0; k < count; ++k) {
            shown += (*lines)[static_cast<size_t>(k)].TimeLeft > 0 ? 1 : 0;
        }
        shown = std::min(shown, ClosedPanelLines);
    }
    const float left = width / 2.0f - 290.0f;
    int32_t drawn = 0;
    for (int32_t k = count - 1; k >= 0 && (ChatOpen || drawn < ClosedPanelLines); --k) {
        const TChatLine& line = (*lines)[static_cast<size_t>(k)];
        if (!ChatOpen && line.TimeLeft <= 0) {
            continue;
        }
        // The newest line lowest.
        const float y = height + ChatOffset + 12.0f + ChatLineStep * static_cast<float>(shown) - ChatLineStep -
                        ChatLineStep * static_cast<float>(drawn);
        WobFont->TextOutGradient(line.Text, White, left, y, ChatTextScale, White, false);
        drawn++;
    }
    if (!ChatOpen) {
        return;
    }
    OutlinedText(LanguageTexts[ChatPromptText], width / 2.0f - 300.0f, height + ChatOffset - 22.0f, ChatTextScale,
                 false);
    const float y = ChatOffset + 12.0f + ChatLineStep * static_cast<float>(count);
    if (TMyTexture* rule = textures.ChatRule; rule != nullptr && rule->Load()) {
        DrawSpritePart(rule, {width / 2.0f - R(static_cast<float>(rule->UsedWidth) / 2.0f), height + y}, 1.0f, 1.0f,
                       0.0f, White, false, 1.0f, 1.0f);
    }
    HudText.assign(ChatPrefix);
    HudText.append(TypedText);
    HudText.append(GetCursorBlink());
    WobFont->TextOutGradient(HudText, White, left, height + y + 6.0f, ChatTextScale, White, false);
}

// ---- The countdown ----

bool TLevel::CountdownPassed(int32_t value) const {
    Trace(TraceLevelHud + 25);
    return CountdownLeft <= value && value < CountdownPrev;
}

TCountdownLight CountdownLightAt(int32_t left, int32_t go) {
    Trace(TraceLevelHud + 26);
    TCountdownLight light;
    const int32_t g = std::max(go, 1);
    const int32_t r = std::max(left, 0);
    light.Alpha = r >= FadeOutSteps ? 255 : r * 255 / FadeOutSteps;
    // Each phase fades out in its last steps into the next one's light.
    if (r % g < PhaseFadeSteps) {
        light.Alpha = r % g * 255 / PhaseFadeSteps;
    }
    light.Phase = std::clamp(3 - r / g, 0, 3);
    light.Light = light.Phase == 0 ? 2 : light.Phase;
    if (light.Alpha < 255 && light.Phase < 3) {
        light.Beneath = light.Phase == 0 ? 1 : light.Light + 1;
    }
    if (r < g) {
        const float t = 1.0f - static_cast<float>(r) / static_cast<float>(g);
        light.Offset = -1000.0f * EaseIn(EaseIn(t));
    }
    return light;
}

void TLevel::DrawCountdown() {
    Trace(TraceLevelHud + 27);
    if (CountdownLeft <= 0) {
        return;
    }
    const float k = HudHeight / 768.0f * 0.7f;
    const TCountdownLight light = CountdownLightAt(CountdownLeft, CountdownGo);
    const THudTextures& textures = FindHudTextures();
    const TMyPoint at{HudWidth / 2.0f, (170.0f + light.Offset) * k};
    if (light.Beneath > 0) {
        DrawSpritePart(textures.Lights[static_cast<size_t>(light.Beneath - 1)], at, k, k, 0.0f, White, true, 1.0f,
                       1.0f);
    }
    const uint32_t colour = (static_cast<uint32_t>(std::clamp(light.Alpha, 0, 255)) << 24) | 0x00FFFFFFu;
    DrawSpritePart(textures.Lights[static_cast<size_t>(light.Light - 1)], at, k, k, 0.0f, colour, true, 1.0f, 1.0f);

    // In split screen each view blinks whose it is.
    const bool split = MatchSettings != nullptr && MatchSettings->LocalHumanCount() > 1;
    if (split && CountdownLeft % NameBlinkPeriod < NameBlinkShown && Player != nullptr &&
        Player->PlayerSlot != nullptr) {
        const auto* slot = static_cast<const TMultiPlayer*>(Player->PlayerSlot);
        OutlinedText(slot->Name, HudWidth / 2.0f, HudHeight / 2.0f, 1.0f, true);
    }
}

} // namespace wx
