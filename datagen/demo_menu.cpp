// The demo menu's look: every element is one of a few kinds built here, so that all pages share one style.
//
// An element's position is its centre, its hit rectangle and its layers are centred on it, and its
// captions are centred on it unless said otherwise: the page code moves layers and captions relative to the
// element's position (the check mark left of a challenge's name), which only reads right with centred
// layers. Buttons that change their caption in play keep it on their first layer and draw their focused
// look as a rim over the panel, so a caption set by the game is never covered by a stale one.

#include "datagen/demo_menu.h"

#include "datagen/demo_faces.h"
#include "datagen/demo_levels.h"
#include "datagen/demo_menu_textures.h"
#include "datagen/demo_textures.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

namespace wx::datagen {

namespace {

// The panel every full page shows: it fits a screen of 800 x 600, the smallest the menu is laid out for.
constexpr float PageWidth = 760.0f;
constexpr float PageHeight = 560.0f;

constexpr float ButtonHeight = 44.0f;
constexpr float ButtonCaptionScale = 0.7f;
constexpr float ListRowHeight = 36.0f;
constexpr float ListCaptionScale = 0.6f;

// Captions: white fading to pale blue; titles gold; the focused look is the game's own highlight.
constexpr uint32_t CaptionTop = 0xFFFFFFFFu;
constexpr uint32_t CaptionBottom = 0xFFB8D0FFu;

MenuLayerRecord TextureLayer(const std::string& texture, float width, float height, MenuTextureSize size) {
    MenuLayerRecord layer;
    layer.Texture = texture;
    layer.Scale = {width / static_cast<float>(size.Width), height / static_cast<float>(size.Height)};
    return layer;
}

void SetCaption(MenuLayerRecord& layer, const std::u16string& caption, float scale) {
    layer.Caption = caption;
    layer.CaptionScale = scale;
    layer.CaptionColor1 = CaptionTop;
    layer.CaptionColor2 = CaptionBottom;
    layer.CaptionColor3 = CaptionBottom;
    layer.Shadow = true;
}

void CentredRect(MenuButtonRecord& button, float width, float height) {
    button.HasRect = true;
    button.Left = -width / 2.0f;
    button.Right = width / 2.0f;
    button.Top = -height / 2.0f;
    button.Bottom = height / 2.0f;
}

MenuButtonRecord Element(const std::string& name, float x, float y, bool selectable) {
    MenuButtonRecord button;
    button.Name = name;
    button.Position = {x, y};
    button.Selectable = selectable;
    return button;
}

// The layer that shows only while its button has the focus: the gold rim over the panel.
MenuLayerRecord FocusRim(float width, float height) {
    MenuLayerRecord rim = TextureLayer(MenuButtonFocusTexture, width, height, MenuButtonSize);
    rim.NormalState = false;
    return rim;
}

// The first layer of a button that also has a focus-only layer: shown in both states.
void AlwaysShown(MenuLayerRecord& layer) {
    layer.NormalState = true;
    layer.AlwaysShown = true;
}

// The size of a picture the demo data holds, for scaling it to a size on the page.
MenuTextureSize PictureSize(const std::string& texture) {
    for (const std::pair<const char*, MenuTextureSize>& known : {
             std::pair{MenuPageTexture, MenuPageSize},
             std::pair{MenuButtonTexture, MenuButtonSize},
             std::pair{MenuFieldTexture, MenuFieldSize},
             std::pair{MenuListRowTexture, MenuListRowSize},
             std::pair{MenuCheckBoxTexture, MenuCheckBoxSize},
             std::pair{MenuPipTexture, MenuPipSize},
             std::pair{MenuPipFilledTexture, MenuPipSize},
             std::pair{MenuArrowLeftTexture, MenuArrowSize},
             std::pair{MenuArrowLeftFocusTexture, MenuArrowSize},
             std::pair{MenuArrowRightTexture, MenuArrowSize},
             std::pair{MenuArrowRightFocusTexture, MenuArrowSize},
             std::pair{MenuFaceFrameTexture, MenuFaceFrameSize},
             std::pair{MenuFaceFrameFocusTexture, MenuFaceFrameSize},
             std::pair{MenuCheckMarkTexture, MenuCheckMarkSize},
             std::pair{MenuCupGoldTexture, MenuCupSize},
             std::pair{MenuCupSilverTexture, MenuCupSize},
             std::pair{MenuCupBronzeTexture, MenuCupSize},
             std::pair{MenuCupNoneTexture, MenuCupSize},
             std::pair{MenuContinueTexture, MenuIconSize},
             std::pair{MenuContinueFocusTexture, MenuIconSize},
             std::pair{MenuPauseTexture, MenuIconSize},
             std::pair{MenuPauseFocusTexture, MenuIconSize},
         }) {
        if (texture == known.first) {
            return known.second;
        }
    }
    if (texture.starts_with("LevelPreviews\\")) {
        return {PreviewWidth, PreviewHeight};
    }
    if (texture == "TourMenu\\theLine.png") {
        return {512, 2};
    }
    const int32_t side = DemoTextureSide(texture);
    return {side, side};
}

} // namespace

// ---- The look ----

MenuPageRecord DemoMenuPage(int32_t pageType, bool background) {
    MenuPageRecord page;
    page.PageType = pageType;
    if (background) {
        page.Background = MenuPageTexture;
        page.Width = PageWidth;
        page.Height = PageHeight;
    }
    return page;
}

MenuButtonRecord DemoTextButton(const std::string& name, float x, float y, const std::u16string& caption,
                                int32_t targetPage, int32_t transition, float width) {
    MenuButtonRecord button = Element(name, x, y, true);
    button.TargetPage = targetPage;
    button.Transition = transition;
    CentredRect(button, width, ButtonHeight);
    MenuLayerRecord panel = TextureLayer(MenuButtonTexture, width, ButtonHeight, MenuButtonSize);
    AlwaysShown(panel);
    SetCaption(panel, caption, ButtonCaptionScale);
    panel.CaptionPos = {0.0f, -2.0f};
    button.Layers = {panel, FocusRim(width, ButtonHeight)};
    return button;
}

MenuButtonRecord DemoBackButton(int32_t targetPage, int32_t transition) {
    MenuButtonRecord button = DemoTextButton("back", -250.0f, 235.0f, u"~1967", targetPage, transition, 200.0f);
    button.EscapeButton = true;
    return button;
}

MenuButtonRecord DemoLabel(const std::string& name, float x, float y, const std::u16string& caption, float scale,
                           int32_t align) {
    MenuButtonRecord button = Element(name, x, y, false);
    // Wide enough for a line of the longest captions: word-wrapped labels wrap within it.
    CentredRect(button, 600.0f, 22.0f * scale);
    MenuLayerRecord text;
    SetCaption(text, caption, scale);
    text.CaptionAlign = align;
    text.FocusColors = false;
    button.Layers = {text};
    return button;
}

MenuButtonRecord DemoPicture(const std::string& name, float x, float y, const std::string& texture, float scale) {
    MenuButtonRecord button = Element(name, x, y, false);
    const MenuTextureSize size = PictureSize(texture);
    CentredRect(button, static_cast<float>(size.Width) * scale, static_cast<float>(size.Height) * scale);
    MenuLayerRecord picture;
    picture.Texture = texture;
    picture.Scale = {scale, scale};
    button.Layers = {picture};
    return button;
}

MenuButtonRecord DemoIconButton(const std::string& name, float x, float y, const std::string& texture,
                                const std::string& focusedTexture, const std::u16string& caption) {
    MenuButtonRecord button = Element(name, x, y, true);
    const MenuTextureSize size = PictureSize(texture);
    const auto width = static_cast<float>(size.Width);
    const auto height = static_cast<float>(size.Height);
    CentredRect(button, width, height);
    MenuLayerRecord normal;
    normal.Texture = texture;
    normal.NormalState = true;
    MenuLayerRecord focused;
    focused.Texture = focusedTexture;
    if (!caption.empty()) {
        SetCaption(normal, caption, 0.6f);
        normal.CaptionPos = {0.0f, height / 2.0f + 12.0f};
        SetCaption(focused, caption, 0.6f);
        focused.CaptionPos = normal.CaptionPos;
        // The caption under the icon can be hit too.
        button.Bottom = height / 2.0f + 24.0f;
    }
    button.Layers = {normal, focused};
    return button;
}

MenuButtonRecord DemoCheckBox(const std::string& name, float x, float y, const std::u16string& caption) {
    constexpr float Width = 320.0f;
    constexpr float Box = 32.0f;
    MenuButtonRecord button = Element(name, x, y, true);
    CentredRect(button, Width, 36.0f);
    const float boxX = -Width / 2.0f + Box / 2.0f;
    MenuLayerRecord box = TextureLayer(MenuCheckBoxTexture, Box, Box, MenuCheckBoxSize);
    box.Position = {boxX, 0.0f};
    AlwaysShown(box);
    SetCaption(box, caption, 0.6f);
    box.CaptionPos = {boxX + Box / 2.0f + 10.0f, -2.0f};
    box.CaptionAlign = 4;
    MenuLayerRecord tick = TextureLayer(MenuTickTexture, Box, Box, MenuCheckBoxSize);
    tick.Position = box.Position;
    tick.NormalState = true;
    MenuLayerRecord tickFocused = TextureLayer(MenuTickFocusTexture, Box, Box, MenuCheckBoxSize);
    tickFocused.Position = box.Position;
    button.Layers = {box, tick, tickFocused};
    return button;
}

MenuButtonRecord DemoSlider(const std::string& name, float x, float y, float width) {
    constexpr float TrackHeight = 16.0f;
    constexpr float Knob = 28.0f;
    MenuButtonRecord button = Element(name, x, y, true);
    CentredRect(button, width + Knob, 32.0f);
    MenuLayerRecord groove = TextureLayer(MenuSliderGrooveTexture, width, TrackHeight, MenuSliderTrackSize);
    AlwaysShown(groove);
    MenuLayerRecord fill = TextureLayer(MenuSliderFillTexture, width, TrackHeight, MenuSliderTrackSize);
    AlwaysShown(fill);
    fill.ProgressFill = true;
    auto knob = [&](const char* texture, bool normal) {
        MenuLayerRecord layer = TextureLayer(texture, Knob, Knob, MenuKnobSize);
        layer.NormalState = normal;
        layer.SliderKnob = true;
        layer.HasKnobPath = true;
        layer.KnobStart = {-width / 2.0f, 0.0f};
        layer.KnobEnd = {width / 2.0f, 0.0f};
        return layer;
    };
    button.Layers = {groove, fill, knob(MenuSliderKnobTexture, true), knob(MenuSliderKnobFocusTexture, false)};
    return button;
}

MenuButtonRecord DemoList(const std::string& name, float x, float y, int32_t visibleRows, bool cyclic, float width) {
    MenuButtonRecord button = Element(name, x, y, true);
    CentredRect(button, width, ListRowHeight);
    button.IsList = true;
    button.VisibleRows = visibleRows;
    button.CyclicList = cyclic;
    // One layer only: an open list draws every layer once per row.
    MenuLayerRecord row = TextureLayer(MenuListRowTexture, width, ListRowHeight, MenuListRowSize);
    SetCaption(row, u"", ListCaptionScale);
    row.Caption = u"-";
    row.CaptionPos = {0.0f, -2.0f};
    button.Layers = {row};
    return button;
}

MenuButtonRecord DemoTextField(const std::string& name, float x, float y, float width) {
    MenuButtonRecord button = Element(name, x, y, true);
    CentredRect(button, width, ButtonHeight);
    MenuLayerRecord field = TextureLayer(MenuFieldTexture, width, ButtonHeight, MenuFieldSize);
    AlwaysShown(field);
    SetCaption(field, u"", ButtonCaptionScale);
    field.CaptionPos = {-width / 2.0f + 14.0f, -2.0f};
    field.CaptionAlign = 4;
    button.Layers = {field, FocusRim(width, ButtonHeight)};
    return button;
}

// ---- The pages, by group ----

void AddDemoCareerPages(std::vector<MenuPageRecord>& pages) {
    static_cast<void>(pages);
}

void AddDemoOptionsPages(std::vector<MenuPageRecord>& pages) {
    static_cast<void>(pages);
}

void AddDemoPlayPages(std::vector<MenuPageRecord>& pages) {
    static_cast<void>(pages);
}

// ---- The file ----

std::vector<MenuPageRecord> DemoMenuPages() {
    std::vector<MenuPageRecord> pages;
    AddDemoCareerPages(pages);
    AddDemoOptionsPages(pages);
    AddDemoPlayPages(pages);
    return pages;
}

MenuFile DemoMenuFile() {
    MenuFile menu;
    // The game picks the layer by the place of the settings' language letter in this string; every
    // language shows the English pages until it has its own.
    menu.LayerLetters = "edcsrpafi";
    const std::vector<MenuPageRecord> english = DemoMenuPages();
    menu.Layers.assign(menu.LayerLetters.size(), english);
    return menu;
}

std::vector<uint8_t> DemoMenuFileBytes() {
    return MenuFileBytes(DemoMenuFile());
}

std::vector<std::string> DemoMenuTextureNames() {
    std::vector<std::string> names = DemoMenuPictureNames();
    std::set<std::string> seen(names.begin(), names.end());
    for (const MenuPageRecord& page : DemoMenuPages()) {
        std::vector<std::string> used;
        if (!page.Background.empty()) {
            used.push_back(page.Background);
        }
        for (const MenuButtonRecord& button : page.Buttons) {
            for (const MenuLayerRecord& layer : button.Layers) {
                if (!layer.Texture.empty()) {
                    used.push_back(layer.Texture);
                }
            }
        }
        for (std::string& name : used) {
            if (seen.insert(name).second) {
                names.push_back(std::move(name));
            }
        }
    }
    return names;
}

std::vector<LanguageEntry> DemoMenuTexts() {
    return {
        {1967, u"Back"},
    };
}

} // namespace wx::datagen
