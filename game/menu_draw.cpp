// Drawing the menu: fitting menu space to the back buffer, the pages (with the pages drawn under them, the
// background, the buttons, the results table and the tooltip) and the buttons' layers, list rows, slider
// fills and captions.
//
// Everything is drawn in menu space through the level's sprite operations and the level's font; without a
// level nothing is drawn. A button's textures are modulated by their colours; while the focused button
// flashes after a click, its colours are quartered and brightened and drawn with the four-fold modulation,
// so that the flash fades back into the button's own colours as the click timer runs out.

#include "game/menu.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/texts.h"
#include "core/trace.h"
#include "level/level.h"
#include "media/mdx.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "platform/gfx.h"
#include "world/particle_system.h"

#include <algorithm>
#include <cmath>

namespace wx {

namespace {

constexpr int32_t TraceMenuDraw = TraceMenu + 800;

constexpr uint32_t White = 0xFFFFFFFFu;
// The veil over a page drawn under another one: black at alpha 180.
constexpr uint32_t UnderlayVeil = 0xB4000000u;
constexpr int32_t NormalBlend = 0;
constexpr auto PlainColourOp = GfxTextureOp::Modulate;
constexpr auto FlashColourOp = GfxTextureOp::Modulate4x;
// The click flash: the timer's steps and the brightening at a full timer.
constexpr int32_t FlashSteps = 8;
constexpr int32_t FlashBrightening = 60;

// Slots of the texture registry's UI textures.
constexpr size_t HintBoxSlot = 153;
constexpr size_t ArrowUpSlot = 156;
constexpr size_t ArrowDownSlot = 157;

constexpr float HintTextScale = 0.5f;
constexpr float HintWrapWidth = 180.0f;
constexpr float HintTextMargin = 5.0f;
constexpr float HintBoxGrowX = 10.0f;
constexpr float HintBoxGrowY = 5.0f;

constexpr float DesignSmallWidth = 800.0f;
constexpr float DesignSmallHeight = 600.0f;

// A list never draws more rows than this, whatever a damaged file asks for.
constexpr int32_t MaxShownRows = 100;

// Where the results page draws the match's table.
constexpr float ResultsTableX = 110.0f;
constexpr float ResultsTableY = -10.0f;

// The page drawn under a page that shows over another one; 0 for none.
int32_t UnderlayOf(int32_t pageType) {
    Trace(TraceMenuDraw + 0);
    switch (pageType) {
    case 16:
    case 17:
    case 57:
        return 10;
    case 24:
    case 50:
        return 23;
    case 49:
        return 44;
    case 60:
        return 43;
    default:
        return 0;
    }
}

uint32_t WithAlpha(uint32_t colour, int32_t alpha) {
    Trace(TraceMenuDraw + 1);
    return (colour & 0x00FFFFFFu) | static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24;
}

// How a button's colours are drawn this frame.
struct TButtonLook {
    bool Flash = false;
    int32_t Brightening = 0;

    uint32_t Colour(uint32_t colour) const {
        if (!Flash) {
            return colour;
        }
        const auto channel = [&](int32_t shift) {
            const auto value = static_cast<int32_t>((colour >> shift) & 0xFFu) / 4 + Brightening;
            return static_cast<uint32_t>(std::clamp(value, 0, 255)) << shift;
        };
        return (colour & 0xFF000000u) | channel(16) | channel(8) | channel(0);
    }
    int32_t ColourOp() const { return static_cast<int32_t>(Flash ? FlashColourOp : PlainColourOp); }
};

TMyPoint TextureSize(TMyTexture* texture) {
    Trace(TraceMenuDraw + 2);
    if (texture == nullptr) {
        return {0.0f, 0.0f};
    }
    texture->Load();
    return {static_cast<float>(std::max(texture->UsedWidth, 0)), static_cast<float>(std::max(texture->UsedHeight, 0))};
}

// A texture with its top-left corner at the box's, at the scale.
void DrawLayerSprite(TLevel& level, TMyTexture* texture, const TMyRect& box, TMyPoint scale, uint32_t colour,
                     const TButtonLook& look) {
    Trace(TraceMenuDraw + 3);
    if (texture == nullptr) {
        return;
    }
    level.DrawSpriteLit(texture, {box.Left, box.Top}, scale.X, scale.Y, 0.0f, look.Colour(colour), NormalBlend,
                        look.ColourOp(), false, false);
}

// The item of a row: value wrapped into 0 .. count - 1 (count above 0), counted wide.
int32_t Wrapped(int64_t value, int32_t count) {
    Trace(TraceMenuDraw + 4);
    return static_cast<int32_t>(((value % count) + count) % count);
}

} // namespace

void TWizButton::Draw() {
    Trace(TraceMenuDraw + 5);
    if (!Visible || CurrentLevel == nullptr) {
        return;
    }
    TLevel& level = *CurrentLevel;
    const TWizMenu* menu = Page != nullptr ? Page->Menu : nullptr;
    const bool focused = IsFocused();
    const bool smallScreen = menu != nullptr && menu->SmallScreen;

    // The focus particles go under the button, or over it, or, for a button whose first layer has a
    // caption, just under its first caption drawn.
    const bool sparkles = focused && (menu == nullptr || !menu->InTransition) && level.MenuSparkle != nullptr;
    const bool sparklesAtCaption = sparkles && !Layers.empty() && !Layers.front().Caption.empty();
    bool sparklesPending = sparklesAtCaption;
    if (sparkles && !sparklesAtCaption && !ParticlesOnTop) {
        level.MenuSparkle->Render(nullptr);
    }

    TButtonLook look;
    const int32_t timer = std::clamp(GameMouse.ClickTimer, 0, FlashSteps);
    if (focused && timer >= 1) {
        look.Flash = true;
        look.Brightening = timer * FlashBrightening / FlashSteps;
    }

    if (Name == "level_name_label" && !Layers.empty()) {
        const TWizButtonLayer& first = Layers.front();
        const float textWidth = WobFont != nullptr ? WobFont->TextWidth(TranslateText(first.Caption, true)) : 0.0f;
        const auto width = static_cast<float>(RoundInt(static_cast<double>(textWidth * first.CaptionScale + 4.0f)));
        level.DrawHighlightBar(std::nearbyint(Position.X), std::nearbyint(Position.Y), width, White);
    }

    const bool listOpen = IsList && ListOpen;
    const int32_t rows = std::min(VisibleRows, MaxShownRows);
    const auto rowHeight = static_cast<float>(RowHeight());
    const auto rowOffset = [&](int32_t row) { return rowHeight * static_cast<float>(int64_t{row} - AnchorRow); };
    const auto itemTexture = [&](int32_t item, TMyTexture* fallback) {
        if (item >= 0 && static_cast<size_t>(item) < ItemTextures.size() && ItemTextures[static_cast<size_t>(item)]) {
            return ItemTextures[static_cast<size_t>(item)];
        }
        return fallback;
    };
    const auto itemText = [&](int32_t item) -> std::u16string {
        if (item >= 0 && item < ItemCount && static_cast<size_t>(item) < ItemTexts.size()) {
            return ItemTexts[static_cast<size_t>(item)];
        }
        return u"???";
    };

    for (int32_t i = 0; i < LayerCount(); ++i) {
        if (!LayerShown(i)) {
            continue;
        }
        const TWizButtonLayer& layer = Layers[static_cast<size_t>(i)];

        // ---- The texture ----
        if (listOpen) {
            // A list without items has no rows to draw.
            for (int32_t r = 0; r < rows && ItemCount > 0; ++r) {
                TMyTexture* texture = itemTexture(Wrapped(int64_t{TopItem} + r, ItemCount), layer.Texture);
                DrawLayerSprite(level, texture, LayerBox(i, texture, rowOffset(r)), layer.Scale, layer.Color, look);
            }
            if (CyclicList && ItemCount > 0 && layer.Texture != nullptr && TexLib != nullptr) {
                for (const int32_t r : {-1, rows}) {
                    const TMyRect box = LayerBox(i, layer.Texture, rowOffset(r));
                    DrawLayerSprite(level, layer.Texture, box, layer.Scale, layer.Color, look);
                    TMyTexture* arrow = TexLib->UITextures[r < 0 ? ArrowUpSlot : ArrowDownSlot];
                    if (arrow != nullptr) {
                        const TMyPoint centre{(box.Left + box.Right) / 2.0f, (box.Top + box.Bottom) / 2.0f};
                        level.DrawSpriteLit(arrow, centre, 1.0f, 1.0f, 0.0f, look.Colour(layer.Color), NormalBlend,
                                            look.ColourOp(), false, true);
                    }
                }
            }
        } else if (IsList) {
            TMyTexture* texture = itemTexture(ItemIndex, layer.Texture);
            DrawLayerSprite(level, texture, LayerBox(i, texture), layer.Scale, layer.Color, look);
        } else if (layer.ProgressFill) {
            // Placed as the whole bar would be and cropped to the value, so the bar keeps its left edge.
            if (layer.Texture != nullptr) {
                const TMyRect box = LayerBox(i, layer.Texture);
                level.DrawSpriteRotated(layer.Texture, {box.Left, box.Top}, layer.Scale.X, layer.Scale.Y, 0.0f,
                                        layer.Color, false, std::clamp(Value, 0.0f, 100.0f));
            }
        } else if (layer.Texture != nullptr) {
            // Hairlines vanish on a small screen rather than flicker.
            const TMyPoint size = TextureSize(layer.Texture);
            if (!(smallScreen && (size.X == 1.0f || size.Y == 1.0f))) {
                DrawLayerSprite(level, layer.Texture, LayerBox(i, layer.Texture), layer.Scale, layer.Color, look);
            }
        }

        // ---- The caption ----
        if (layer.Caption.empty() || WobFont == nullptr) {
            continue;
        }
        if (sparklesPending) {
            level.MenuSparkle->Render(nullptr);
            sparklesPending = false;
        }
        const bool highlighted = focused && Selectable && layer.FocusColors;
        const uint32_t top = highlighted ? HighlightTop : layer.CaptionColor1;
        const uint32_t bottom = highlighted ? HighlightBottom : layer.CaptionColor3;
        if (listOpen) {
            for (int32_t r = 0; r < rows && ItemCount > 0; ++r) {
                const int32_t item = Wrapped(int64_t{TopItem} + r, ItemCount);
                const bool selected = item == ItemIndex;
                DrawCaption(i, itemText(item), look.Colour(selected ? HighlightTop : White),
                            look.Colour(selected ? HighlightBottom : White), look.ColourOp(), rowOffset(r));
            }
        } else {
            const std::u16string text = IsList ? itemText(ItemIndex) : TranslateText(layer.Caption, true);
            DrawCaption(i, text, look.Colour(top), look.Colour(bottom), look.ColourOp(), 0.0f);
        }
    }

    if (sparkles && !sparklesAtCaption && ParticlesOnTop) {
        level.MenuSparkle->Render(nullptr);
    }
}

void TWizButton::DrawCaption(int32_t index, std::u16string_view text, uint32_t top, uint32_t bottom, int32_t colourOp,
                             float rowOffset) const {
    Trace(TraceMenuDraw + 6);
    if (WobFont == nullptr || index < 0 || index >= LayerCount()) {
        return;
    }
    const TWizButtonLayer& layer = Layers[static_cast<size_t>(index)];
    if (!layer.WordWrap) {
        const TMyRect box = CaptionBox(index, text, rowOffset);
        WobFont->DrawLine(text, top, box.Left, box.Top, layer.CaptionScale, bottom, false, colourOp, layer.Shadow);
        return;
    }
    // A wrapped caption fills a box as wide as the button's rectangle, anchored as one line of that width.
    const float width = Rect.Right - Rect.Left;
    const float height = 22.0f * layer.CaptionScale;
    const TMyPoint corner = AnchorPoint(layer.CaptionPos.X, layer.CaptionPos.Y, width, height, layer.CaptionAlign);
    float y = corner.Y + Position.Y + rowOffset;
    for (const std::u16string& line : WobFont->WrapText(text, layer.CaptionScale, width).Lines) {
        WobFont->DrawLine(line, top, corner.X + Position.X, y, layer.CaptionScale, bottom, false, colourOp,
                          layer.Shadow);
        y += TWobFont::LineHeight * layer.CaptionScale;
    }
}

void TWizMenuList::Draw() {
    Trace(TraceMenuDraw + 7);
    if (CurrentLevel == nullptr) {
        return;
    }
    TLevel& level = *CurrentLevel;
    if (const int32_t underlay = UnderlayOf(PageType); underlay != 0) {
        TWizMenuList* below = Menu != nullptr ? Menu->FindPage(underlay) : nullptr;
        if (below != nullptr && below != this) {
            below->Draw();
        }
        level.FillScreen(UnderlayVeil);
    }
    if (Background != nullptr) {
        const TMyPoint size = TextureSize(Background);
        const float scaleX = size.X > 0.0f ? Width / size.X : 100.0f;
        const float scaleY = size.Y > 0.0f ? Height / size.Y : 100.0f;
        level.DrawSpritePart(Background, {-Width / 2.0f, -Height / 2.0f}, scaleX, scaleY, 0.0f, White, false, 1.0f,
                             1.0f);
    }
    for (const std::unique_ptr<TWizButton>& button : Buttons) {
        button->Draw();
    }
    if (PageType == MenuPageResults) {
        level.DrawScoreboard(ResultsTableX, ResultsTableY, true, true);
    }
    if (HintAlpha > 0) {
        DrawHint();
    }
}

void TWizMenuList::DrawHint() {
    Trace(TraceMenuDraw + 8);
    if (CurrentLevel == nullptr || WobFont == nullptr || HintAlpha <= 0) {
        return;
    }
    TMyRect extent{};
    WobFont->MeasureWrapped(HintTextShown, extent, HintTextScale, HintWrapWidth);
    TMyTexture* box = TexLib != nullptr ? TexLib->UITextures[HintBoxSlot] : nullptr;
    const TMyPoint size = TextureSize(box);
    if (size.X > 0.0f && size.Y > 0.0f) {
        const float width = extent.Right - extent.Left + HintBoxGrowX;
        const float height = extent.Bottom - extent.Top + HintBoxGrowY;
        CurrentLevel->DrawSpritePart(box, HintPos, width / size.X, height / size.Y, 0.0f, WithAlpha(White, HintAlpha),
                                     false, 1.0f, 1.0f);
    }
    const TMyPoint at{HintPos.X + HintTextMargin, HintPos.Y + HintTextMargin};
    float y = at.Y;
    for (const std::u16string& line : WobFont->WrapText(HintTextShown, HintTextScale, HintWrapWidth).Lines) {
        WobFont->DrawLine(line, WithAlpha(HighlightTop, HintAlpha), at.X, y, HintTextScale,
                          WithAlpha(HighlightBottom, HintAlpha), false, static_cast<int32_t>(PlainColourOp), false);
        y += TWobFont::LineHeight * HintTextScale;
    }
}

void TWizMenu::FitToScreen() {
    Trace(TraceMenuDraw + 9);
    int32_t width = MDX.PresentParameters().BackBufferWidth;
    int32_t height = MDX.PresentParameters().BackBufferHeight;
    // Without a back buffer the menu keeps the size it has.
    if (width <= 0 || height <= 0) {
        return;
    }
    SmallScreen = false;
    const double f =
        std::min(width / static_cast<double>(DesignSmallWidth), height / static_cast<double>(DesignSmallHeight));
    if ((width < DesignSmallWidth || height < DesignSmallHeight) && f > 0.0) {
        SmallScreen = true;
        width = TruncInt(width / f);
        height = TruncInt(height / f);
    }
    ViewWidth = width;
    ViewHeight = height;
    const double g = std::min(width / static_cast<double>(DesignWidth), height / static_cast<double>(DesignHeight));
    if ((width < DesignWidth || height < DesignHeight) && g > 0.0) {
        width = TruncInt(width / g);
        height = TruncInt(height / g);
    }
    FullWidth = width;
    FullHeight = height;
}

void TWizMenu::Draw() {
    Trace(TraceMenuDraw + 10);
    if (!Visible || ShowDelay > 0.0f || CurrentPage == nullptr || CurrentLevel == nullptr) {
        return;
    }
    const TPresentParameters& buffer = MDX.PresentParameters();
    if (buffer.BackBufferWidth > 0 && buffer.BackBufferHeight > 0) {
        MDX.SetViewport(0, 0, buffer.BackBufferWidth, buffer.BackBufferHeight);
    }
    FitToScreen();
    const auto width = static_cast<float>(ViewWidth);
    const auto height = static_cast<float>(ViewHeight);
    MDX.SetView2D(false, 0.0f, 0.0f, width, height);
    MDX.PushMatrix();
    MDX.Translate(width / 2.0f, height / 2.0f, 0.0f);
    const auto pageAt = [this](int32_t index) -> TWizMenuList* {
        return index >= 0 && static_cast<size_t>(index) < Pages.size() ? Pages[static_cast<size_t>(index)] : nullptr;
    };
    if (InTransition) {
        float t =
            TransitionLength > 0
                ? std::clamp(static_cast<float>(TransitionStep) / static_cast<float>(TransitionLength), 0.0f, 1.0f)
                : 1.0f;
        t = EaseInOut(EaseInOut(EaseInOut(t)));
        MDX.Translate(-t * TransitionOffset.X, -t * TransitionOffset.Y, 0.0f);
        if (TWizMenuList* from = pageAt(FromPageIndex)) {
            from->Draw();
        }
        MDX.Translate(TransitionOffset.X, TransitionOffset.Y, 0.0f);
        if (TWizMenuList* to = pageAt(ToPageIndex)) {
            to->Draw();
        }
    } else {
        CurrentPage->Draw();
    }
    MDX.PopMatrix();
}

} // namespace wx
