// The menu's model and its file reader: buttons with their layers and geometry, pages with their focus and
// tooltip, and the menu with its language layers and page selection.
//
// The menu file holds every page once per language layer. Reading layer 0 makes the pages of every layer;
// each further layer's records fill that layer's pages in the same order. A damaged file never leaves a
// half-built page behind: when the first layer cannot be read whole the menu stays without pages; when a
// later layer is cut, the pages it read whole keep what they read and the others stay empty, with the page
// types of the first layer, so that every layer still answers for the same screens.

#include "game/menu.h"

#include "core/declars.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/setup.h"
#include "core/texts.h"
#include "core/trace.h"
#include "level/level.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace wx {

namespace {

constexpr int32_t TraceMenuModel = TraceMenu + 500;

// The marker bytes that announce the optional parts of a button record.
constexpr uint8_t RectMarker = 222;
constexpr uint8_t LinkMarker = 111;
// The smallest records the file can hold (every string empty, no optional part): the counts read from the
// file are checked against the bytes left with these before anything is made.
constexpr int64_t PageRecordBytes = 52;
constexpr int64_t ButtonRecordBytes = 60;
constexpr int64_t LayerRecordBytes = 76;

constexpr int32_t DefaultVisibleRows = 5;
constexpr int32_t DefaultRowHeight = 30;
// A caption box is this many units high at scale 1.
constexpr float CaptionHeight = 22.0f;

// The tooltip shows after this many idle steps, next to its point, fading by this much per step.
constexpr int32_t HintDelay = 50;
constexpr float HintOffsetX = 12.0f;
constexpr float HintOffsetY = 18.0f;
constexpr int32_t HintFadeStep = 30;

// The results page waits before it shows: briefly after the replay controls, longer after a match.
constexpr float ResultsDelayAfterReplay = 20.0f;
constexpr float ResultsDelay = 200.0f;

// The text cursor shows for phases 0 .. 50 of every 80 menu steps.
constexpr int32_t CursorPeriod = 80;
constexpr int32_t CursorShown = 50;

// The size of a texture's used part; 0 x 0 without a texture or when its picture cannot be read. The
// picture is read without a device too, so the geometry is the same in a test.
TMyPoint TextureSize(TMyTexture* texture) {
    Trace(TraceMenuModel + 0);
    if (texture == nullptr) {
        return {0.0f, 0.0f};
    }
    texture->Load();
    if (texture->UsedWidth <= 0 || texture->UsedHeight <= 0) {
        return {0.0f, 0.0f};
    }
    return {static_cast<float>(texture->UsedWidth), static_cast<float>(texture->UsedHeight)};
}

TMyTexture* LookUpTexture(const std::string& path) {
    Trace(TraceMenuModel + 1);
    return TexLib != nullptr && !path.empty() ? TexLib->GetTexture(path) : nullptr;
}

float CaptionWidth(std::u16string_view text) {
    Trace(TraceMenuModel + 2);
    return WobFont != nullptr ? WobFont->TextWidth(text) : 0.0f;
}

void ReadPoint(TMassFileStream& stream, TMyPoint& point) {
    Trace(TraceMenuModel + 3);
    stream.ReadSingle(point.X);
    stream.ReadSingle(point.Y);
}

void ReadLayer(TMassFileStream& stream, TWizButtonLayer& layer) {
    Trace(TraceMenuModel + 4);
    stream.ReadString(layer.TexturePath);
    layer.Texture = LookUpTexture(layer.TexturePath);
    ReadPoint(stream, layer.Scale);
    ReadPoint(stream, layer.Position);
    stream.ReadColor(layer.Color);
    stream.ReadInteger(layer.Align);
    stream.ReadWideString(layer.Caption);
    stream.ReadSingle(layer.CaptionScale);
    ReadPoint(stream, layer.CaptionPos);
    stream.ReadInteger(layer.CaptionAlign);
    stream.ReadColor(layer.CaptionColor1);
    stream.ReadColor(layer.CaptionColor2);
    stream.ReadColor(layer.CaptionColor3);
    layer.NormalState = stream.ReadBoolean();
    layer.WordWrap = stream.ReadBoolean();
    // The file stores whether the caption keeps its own colours; the highlight is the common case.
    layer.FocusColors = (stream.ReadByteValue() ^ 1u) != 0;
    layer.ProgressFill = stream.ReadBoolean();
    layer.SliderKnob = stream.ReadBoolean();
    if (stream.ReadByteValue() != 0) {
        ReadPoint(stream, layer.KnobStart);
        ReadPoint(stream, layer.KnobEnd);
    }
    layer.AlwaysShown = stream.ReadBoolean();
    layer.Shadow = stream.ReadBoolean();
    stream.ReadReserved(8);
    layer.Visible = true;
}

// False when the record is cut short or holds a layer count its bytes cannot hold.
bool ReadButton(TMassFileStream& stream, TWizButton& button) {
    Trace(TraceMenuModel + 5);
    stream.ReadString(button.Name);
    stream.ReadInteger(button.TargetPage);
    stream.ReadInteger(button.Transition);
    stream.ReadInteger(button.Id);
    ReadPoint(stream, button.Position);
    button.Selectable = stream.ReadBoolean();
    if (stream.ReadByteValue() == RectMarker) {
        stream.ReadSingle(button.Rect.Left);
        stream.ReadSingle(button.Rect.Top);
        stream.ReadSingle(button.Rect.Right);
        stream.ReadSingle(button.Rect.Bottom);
        NormalizeRectF(button.Rect);
    }
    button.EscapeButton = stream.ReadBoolean();
    button.DefaultFocus = stream.ReadBoolean();
    button.IsList = stream.ReadBoolean();
    const int32_t rows = stream.ReadIntegerValue();
    button.VisibleRows = rows == 0 ? DefaultVisibleRows : rows;
    button.CyclicList = stream.ReadBoolean();
    if (stream.ReadByteValue() == LinkMarker) {
        stream.ReadInteger(button.NeighbourLeft);
        stream.ReadInteger(button.NeighbourRight);
        stream.ReadInteger(button.NeighbourUp);
        stream.ReadInteger(button.NeighbourDown);
    }
    button.ParticlesOnTop = stream.ReadBoolean();
    button.TabNext = -1;
    if (stream.ReadByteValue() == LinkMarker) {
        stream.ReadInteger(button.TabNext);
    }
    stream.ReadReserved(3);
    const int32_t layers = stream.ReadIntegerValue();
    if (stream.Failed() || !stream.CountFits(layers, LayerRecordBytes)) {
        return false;
    }
    button.Layers.resize(static_cast<size_t>(layers));
    for (TWizButtonLayer& layer : button.Layers) {
        ReadLayer(stream, layer);
        if (stream.Failed()) {
            return false;
        }
    }
    button.CurrentLayerIndex = 0;
    stream.ReadInteger(button.AnchorRow);
    stream.ReadWideString(button.Hint);
    stream.ReadReserved(8);
    return !stream.Failed();
}

// False when the record is cut short or holds a count its bytes cannot hold.
bool ReadPage(TMassFileStream& stream, TWizMenuList& page) {
    Trace(TraceMenuModel + 6);
    stream.ReadInteger(page.PageType);
    stream.ReadString(page.BackgroundPath);
    page.Background = LookUpTexture(page.BackgroundPath);
    stream.ReadSingle(page.Width);
    stream.ReadSingle(page.Height);
    stream.ReadReserved(16);
    const int32_t buttons = stream.ReadIntegerValue();
    if (stream.Failed() || !stream.CountFits(buttons, ButtonRecordBytes)) {
        return false;
    }
    page.Buttons.reserve(static_cast<size_t>(buttons));
    for (int32_t b = 0; b < buttons; ++b) {
        if (!ReadButton(stream, *page.AddButton())) {
            return false;
        }
    }
    stream.ReadReserved(16);
    if (stream.Failed()) {
        return false;
    }
    // Every added button took the focus; the first default button takes it back. Nothing is open or bound
    // while the file loads, so the focus is set without the page's selection rules.
    for (int32_t b = 0; b < page.ButtonCount(); ++b) {
        if (page.Buttons[static_cast<size_t>(b)]->DefaultFocus) {
            page.Focused = page.Buttons[static_cast<size_t>(b)].get();
            page.FocusedIndex = b;
            break;
        }
    }
    return true;
}

} // namespace

TMyPoint AnchorPoint(float x, float y, float w, float h, int32_t align) {
    Trace(TraceMenuModel + 7);
    switch (align) {
    case AlignCentre:
        return {x - w / 2.0f, y - h / 2.0f};
    case AlignTopLeft:
        return {x, y};
    case AlignTopCentre:
        return {x - w / 2.0f, y};
    case AlignTopRight:
        return {x - w, y};
    case AlignMiddleLeft:
        return {x, y - h / 2.0f};
    case AlignMiddleRight:
        return {x - w, y - h / 2.0f};
    case AlignBottomLeft:
        return {x, y - h};
    case AlignBottomCentre:
        return {x - w / 2.0f, y - h};
    case AlignBottomRight:
        return {x - w, y - h};
    default:
        return {x, y};
    }
}

// ---- Buttons ----

bool TWizButton::HitTest(float x, float y) const {
    Trace(TraceMenuModel + 8);
    TMyRect area = Rect;
    // An open list covers its rows too; one without items shows none.
    if (IsList && ListOpen && ItemCount > 0) {
        // Counted wide: the rows and the anchor row come from the file.
        const auto row = static_cast<float>(RowHeight());
        const float ends = CyclicList ? 1.0f : 0.0f;
        const float above = static_cast<float>(AnchorRow) + ends;
        const float below = static_cast<float>(int64_t{VisibleRows} - AnchorRow - 1) + ends;
        area.Top -= above * row;
        area.Bottom += below * row;
    }
    OffsetRectF(area, Position.X, Position.Y);
    return PointInRectXY(x, y, area);
}

TMyRect TWizButton::BoundsRect() const {
    Trace(TraceMenuModel + 9);
    if (Layers.empty() || Layers.front().Caption.empty()) {
        TMyRect bounds = Rect;
        OffsetRectF(bounds, Position.X, Position.Y);
        return bounds;
    }
    return CaptionBox(0, TranslateText(Layers.front().Caption, true));
}

TMyPoint TWizButton::Center() const {
    Trace(TraceMenuModel + 10);
    return {Position.X + (Rect.Left + Rect.Right) / 2.0f, Position.Y + (Rect.Top + Rect.Bottom) / 2.0f};
}

int32_t TWizButton::RowHeight() const {
    Trace(TraceMenuModel + 11);
    if (Layers.empty() || Layers.front().Texture == nullptr) {
        return DefaultRowHeight;
    }
    const TMyPoint size = TextureSize(Layers.front().Texture);
    return RoundInt(static_cast<double>(size.Y * Layers.front().Scale.Y));
}

TMyRect TWizButton::LayerBox(int32_t index, TMyTexture* texture, float rowOffset) const {
    Trace(TraceMenuModel + 12);
    if (index < 0 || index >= LayerCount()) {
        return {Position.X, Position.Y, Position.X, Position.Y};
    }
    const TWizButtonLayer& layer = Layers[static_cast<size_t>(index)];
    TMyPoint at = layer.Position;
    if (layer.SliderKnob) {
        at.X = layer.KnobStart.X + (layer.KnobEnd.X - layer.KnobStart.X) * Value / 100.0f;
        at.Y = layer.KnobStart.Y + (layer.KnobEnd.Y - layer.KnobStart.Y) * Value / 100.0f;
    }
    const TMyPoint size = TextureSize(texture);
    const float width = size.X * layer.Scale.X;
    const float height = size.Y * layer.Scale.Y;
    const TMyPoint corner = AnchorPoint(at.X, at.Y, width, height, layer.Align);
    const float left = corner.X + Position.X;
    const float top = corner.Y + Position.Y + rowOffset;
    return {left, top, left + width, top + height};
}

TMyRect TWizButton::CaptionBox(int32_t index, std::u16string_view text, float rowOffset) const {
    Trace(TraceMenuModel + 13);
    if (index < 0 || index >= LayerCount()) {
        return {Position.X, Position.Y, Position.X, Position.Y};
    }
    const TWizButtonLayer& layer = Layers[static_cast<size_t>(index)];
    const float width = CaptionWidth(text) * layer.CaptionScale;
    const float height = CaptionHeight * layer.CaptionScale;
    const TMyPoint corner = AnchorPoint(layer.CaptionPos.X, layer.CaptionPos.Y, width, height, layer.CaptionAlign);
    const float left = corner.X + Position.X;
    const float top = corner.Y + Position.Y + rowOffset;
    return {left, top, left + width, top + height};
}

bool TWizButton::HasSlider() const {
    Trace(TraceMenuModel + 14);
    return std::any_of(Layers.begin(), Layers.end(),
                       [](const TWizButtonLayer& layer) { return layer.ProgressFill || layer.SliderKnob; });
}

float TWizButton::ValueAtX(float x) const {
    Trace(TraceMenuModel + 15);
    for (int32_t i = 0; i < LayerCount(); ++i) {
        const TWizButtonLayer& layer = Layers[static_cast<size_t>(i)];
        if (!layer.ProgressFill) {
            continue;
        }
        const TMyRect box = LayerBox(i, layer.Texture);
        const float width = box.Right - box.Left;
        if (width == 0.0f) {
            return 0.0f;
        }
        return std::clamp((x - box.Left) * 100.0f / width, 0.0f, 100.0f);
    }
    return 100.0f;
}

void TWizButton::SetValueFromX(float x) {
    Trace(TraceMenuModel + 16);
    Value = ValueAtX(x);
}

std::u16string TWizButton::HintText() const {
    Trace(TraceMenuModel + 17);
    return TranslateText(Hint, true);
}

bool TWizButton::IsFocused() const {
    Trace(TraceMenuModel + 18);
    return Page != nullptr && Page->Focused == this;
}

bool TWizButton::LayerShown(int32_t index) const {
    Trace(TraceMenuModel + 19);
    if (index < 0 || index >= LayerCount()) {
        return false;
    }
    const TWizButtonLayer& layer = Layers[static_cast<size_t>(index)];
    if (!layer.Visible) {
        return false;
    }
    // A button that cannot take the focus, or whose layers do not tell the two looks apart, shows them all.
    const bool oneKind =
        std::all_of(Layers.begin(), Layers.end(), [](const TWizButtonLayer& l) { return l.NormalState; }) ||
        std::none_of(Layers.begin(), Layers.end(), [](const TWizButtonLayer& l) { return l.NormalState; });
    if (!Selectable || layer.AlwaysShown || oneKind) {
        return true;
    }
    return layer.NormalState != IsFocused();
}

TWizButtonLayer* TWizButton::Layer(int32_t index) {
    Trace(TraceMenuModel + 20);
    return index >= 0 && index < LayerCount() ? &Layers[static_cast<size_t>(index)] : nullptr;
}

void TWizButton::SetCaption(const std::u16string& text, int32_t layer) {
    Trace(TraceMenuModel + 21);
    if (TWizButtonLayer* l = Layer(layer)) {
        l->Caption = text;
    }
}

void TWizButton::SetTexture(TMyTexture* texture, int32_t layer) {
    Trace(TraceMenuModel + 22);
    if (TWizButtonLayer* l = Layer(layer)) {
        l->Texture = texture;
    }
}

void TWizButton::SetItems(std::vector<std::u16string> texts) {
    Trace(TraceMenuModel + 23);
    ItemTexts = std::move(texts);
    ItemTextures.clear();
    ItemCount = static_cast<int32_t>(ItemTexts.size());
    ItemIndex = ItemCount > 0 ? std::clamp(ItemIndex, 0, ItemCount - 1) : 0;
    TopItem = ItemCount > 0 ? std::clamp(TopItem, 0, ItemCount - 1) : 0;
    SavedItem = ItemCount > 0 ? std::clamp(SavedItem, 0, ItemCount - 1) : 0;
}

// ---- Pages ----

TWizButton* TWizMenuList::AddButton() {
    Trace(TraceMenuModel + 24);
    Buttons.push_back(std::make_unique<TWizButton>(this));
    Focused = Buttons.back().get();
    FocusedIndex = ButtonCount() - 1;
    return Focused;
}

TWizButton* TWizMenuList::FindButton(const std::string& name, int32_t minLayers) {
    Trace(TraceMenuModel + 25);
    for (const std::unique_ptr<TWizButton>& button : Buttons) {
        if (button->Name == name && button->LayerCount() >= minLayers) {
            return button.get();
        }
    }
    return nullptr;
}

int32_t TWizMenuList::IndexOfButton(const std::string& name) const {
    Trace(TraceMenuModel + 26);
    for (size_t i = 0; i < Buttons.size(); ++i) {
        if (Buttons[i]->Name == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool TWizMenuList::FocusButton(const std::string& name) {
    Trace(TraceMenuModel + 27);
    const int32_t index = IndexOfButton(name);
    SelectButton(index < 0 ? 0 : index);
    return index >= 0;
}

void TWizMenuList::SelectButton(int32_t index) {
    Trace(TraceMenuModel + 28);
    if (Buttons.empty()) {
        Focused = nullptr;
        FocusedIndex = -1;
        return;
    }
    FocusedIndex = std::clamp(index, 0, ButtonCount() - 1);
    Focused = Buttons[static_cast<size_t>(FocusedIndex)].get();
    CloseLists(false);
    if (Menu != nullptr) {
        Menu->BindTextEntry(PageType, Focused->Name);
    }
}

void TWizMenuList::FocusDefault() {
    Trace(TraceMenuModel + 29);
    for (size_t i = 0; i < Buttons.size(); ++i) {
        if (Buttons[i]->DefaultFocus) {
            SelectButton(static_cast<int32_t>(i));
            return;
        }
    }
}

TWizButton* TWizMenuList::ButtonById(int32_t id) {
    Trace(TraceMenuModel + 30);
    // Id 0 is the links' "none".
    if (id == 0) {
        return nullptr;
    }
    for (const std::unique_ptr<TWizButton>& button : Buttons) {
        if (button->Id == id) {
            return button.get();
        }
    }
    return nullptr;
}

TWizButton* TWizMenuList::ButtonByTabNext(int32_t id) {
    Trace(TraceMenuModel + 31);
    // -1 marks a button without a tab link, 0 a link to none: neither names a button.
    if (id == 0 || id == -1) {
        return nullptr;
    }
    for (const std::unique_ptr<TWizButton>& button : Buttons) {
        if (button->TabNext == id) {
            return button.get();
        }
    }
    return nullptr;
}

int32_t TWizMenuList::IndexOf(const TWizButton* button) const {
    Trace(TraceMenuModel + 32);
    for (size_t i = 0; i < Buttons.size(); ++i) {
        if (Buttons[i].get() == button) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void TWizMenuList::UpdateHint(int32_t steps) {
    Trace(TraceMenuModel + 33);
    if (steps > 0) {
        HintIdle = HintIdle > std::numeric_limits<int32_t>::max() - steps ? std::numeric_limits<int32_t>::max()
                                                                          : HintIdle + steps;
    }
    if (GameMouse.Moved) {
        HintIdle = 0;
        HintByMouse = true;
    }
    if (Menu != nullptr &&
        (Menu->NavUp || Menu->NavDown || Menu->NavLeft || Menu->NavRight || Menu->NavConfirm || Menu->NavTab)) {
        HintIdle = 0;
        HintByMouse = false;
    }
    if (HintIdle < HintDelay) {
        HintShown = false;
    }
    if (HintIdle > HintDelay && !HintShown && Focused != nullptr && !Focused->Hint.empty()) {
        bool place = true;
        TMyPoint at = Focused->Center();
        if (HintByMouse) {
            const TMyPoint mouse = Menu != nullptr ? Menu->MousePos : TMyPoint{0.0f, 0.0f};
            place = Focused->HitTest(mouse.X, mouse.Y);
            at = mouse;
        }
        if (place) {
            HintPos = {at.X + HintOffsetX, at.Y + HintOffsetY};
            HintShown = true;
            HintTextShown = Focused->HintText();
        }
    }
    HintAlpha = HintShown ? std::min(HintAlpha + HintFadeStep, 255) : std::max(HintAlpha - HintFadeStep, 0);
}

void TWizMenuList::ResetHint() {
    Trace(TraceMenuModel + 34);
    HintIdle = 0;
    HintShown = false;
}

void TWizMenuList::ShowButton(const std::string& name, bool visible) {
    Trace(TraceMenuModel + 35);
    for (const std::unique_ptr<TWizButton>& button : Buttons) {
        if (button->Name == name) {
            button->Visible = visible;
        }
    }
}

// ---- The menu ----

TWizMenu::TWizMenu() {
    Trace(TraceMenuModel + 36);
}

TWizMenu::~TWizMenu() {
    Trace(TraceMenuModel + 37);
}

void TWizMenu::Create(const std::string& dataRoot) {
    Trace(TraceMenuModel + 38);
    ViewWidth = DesignWidth;
    FullWidth = DesignWidth;
    ViewHeight = DesignHeight;
    FullHeight = DesignHeight;
    NewPlayerSkill = 1;
    ChosenFace = 0;
    PickerPlayerKey = -1;
    LoadFromFile(dataRoot + "Objects\\WX_Menu.mnu");
}

void TWizMenu::LoadFromFile(const std::string& path) {
    Trace(TraceMenuModel + 39);
    std::string name = path;
    if (!DataFileExists(name) && MassFile != nullptr) {
        name = MassFile->DataRoot() + path;
    }
    if (!DataFileExists(name)) {
        return;
    }
    TMassFileStream stream(name);
    LoadFromStream(stream);
}

bool TWizMenu::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceMenuModel + 40);
    Clear();
    std::string letters;
    stream.ReadString(letters);
    if (letters.empty()) {
        letters = LayerOrder;
    }
    stream.ReadReserved(28);
    const int32_t pageCount = stream.ReadIntegerValue();
    const auto layerCount = static_cast<int64_t>(letters.size());
    if (stream.Failed() || pageCount < 0 || !stream.CountFits(int64_t{pageCount} * layerCount, PageRecordBytes)) {
        return false;
    }
    Layers.resize(letters.size());
    for (std::vector<std::unique_ptr<TWizMenuList>>& layer : Layers) {
        layer.reserve(static_cast<size_t>(pageCount));
        for (int32_t p = 0; p < pageCount; ++p) {
            layer.push_back(std::make_unique<TWizMenuList>(this));
        }
    }
    for (int32_t p = 0; p < pageCount; ++p) {
        if (!ReadPage(stream, *Layers[0][static_cast<size_t>(p)])) {
            Clear();
            return false;
        }
        for (size_t l = 1; l < Layers.size(); ++l) {
            Layers[l][static_cast<size_t>(p)]->PageType = Layers[0][static_cast<size_t>(p)]->PageType;
        }
    }
    bool whole = true;
    for (size_t l = 1; l < Layers.size() && whole; ++l) {
        for (int32_t p = 0; p < pageCount && whole; ++p) {
            std::unique_ptr<TWizMenuList>& page = Layers[l][static_cast<size_t>(p)];
            if (!ReadPage(stream, *page)) {
                // The page cut short stays as it was made: empty, of the first layer's type.
                page = std::make_unique<TWizMenuList>(this);
                page->PageType = Layers[0][static_cast<size_t>(p)]->PageType;
                whole = false;
            }
        }
    }
    if (whole) {
        stream.ReadReserved(32);
    }
    LayerLetters = letters;
    LayerIndex = 0;
    Pages.clear();
    for (const std::unique_ptr<TWizMenuList>& page : Layers[0]) {
        Pages.push_back(page.get());
    }
    SelectLanguageFromSettings();
    AssignMissingIds();
    GoToPage(MenuPageMain);
    return whole && !stream.Failed();
}

void TWizMenu::Clear() {
    Trace(TraceMenuModel + 41);
    CurrentPage = nullptr;
    CurrentPageIndex = 0;
    Pages.clear();
    Layers.clear();
    LayerIndex = 0;
    LayerLetters.clear();
    InTransition = false;
}

TWizMenuList* TWizMenu::FindPage(int32_t pageType) {
    Trace(TraceMenuModel + 42);
    for (TWizMenuList* page : Pages) {
        if (page->PageType == pageType) {
            return page;
        }
    }
    return nullptr;
}

void TWizMenu::GoToPage(int32_t pageType) {
    Trace(TraceMenuModel + 43);
    for (size_t i = 0; i < Pages.size(); ++i) {
        if (Pages[i]->PageType != pageType) {
            continue;
        }
        SelectPage(static_cast<int32_t>(i));
        if (pageType == MenuPageResults) {
            // The table shows once the match's last moments have played; straight after the replay controls
            // there is nothing left to wait for.
            ShowDelay = PreviousPageType == MenuPageReplay ? ResultsDelayAfterReplay : ResultsDelay;
            if (CurrentPage != nullptr) {
                CurrentPage->FocusDefault();
            }
        }
        return;
    }
}

void TWizMenu::SelectPage(int32_t index) {
    Trace(TraceMenuModel + 44);
    if (Pages.empty()) {
        return;
    }
    PreviousPageType = CurrentPage != nullptr ? CurrentPage->PageType : MenuPageMain;
    CurrentPageIndex = std::clamp(index, 0, static_cast<int32_t>(Pages.size()) - 1);
    CurrentPage = Pages[static_cast<size_t>(CurrentPageIndex)];
    PageEntered(CurrentPage->PageType, PreviousPageType);
    ResetNavigation();
}

void TWizMenu::SelectLayer(int32_t index) {
    Trace(TraceMenuModel + 45);
    if (Layers.empty()) {
        return;
    }
    LayerIndex = index >= 0 && index < static_cast<int32_t>(Layers.size()) ? index : 0;
    Pages.clear();
    for (const std::unique_ptr<TWizMenuList>& page : Layers[static_cast<size_t>(LayerIndex)]) {
        Pages.push_back(page.get());
    }
    // The same screen in the other language; before any page is shown there is none to show again.
    if (CurrentPage != nullptr) {
        CurrentPage = nullptr;
        SelectPage(CurrentPageIndex);
    }
}

void TWizMenu::SelectLanguageFromSettings() {
    Trace(TraceMenuModel + 46);
    const char letter = TSetup::LanguageLetter(Setup != nullptr ? Setup->Language : std::string());
    const char* found = std::strchr(LayerOrder, letter);
    const int32_t index = letter != '\0' && found != nullptr ? static_cast<int32_t>(found - LayerOrder) : 0;
    // A file without a layer for the language shows its first one.
    SelectLayer(index < static_cast<int32_t>(Layers.size()) ? index : 0);
}

void TWizMenu::AssignMissingIds() {
    Trace(TraceMenuModel + 47);
    // Fresh ids count up from the highest in the file (never from below 0, which would reach the links'
    // "none"); unsigned, so that a damaged file's largest id wraps instead of overflowing.
    uint32_t highest = 0;
    for (const auto& layer : Layers) {
        for (const auto& page : layer) {
            for (const auto& button : page->Buttons) {
                highest = std::max(highest, static_cast<uint32_t>(std::max(button->Id, 0)));
            }
        }
    }
    for (const auto& layer : Layers) {
        for (const auto& page : layer) {
            for (const auto& button : page->Buttons) {
                if (button->Id == 0) {
                    ++highest;
                    button->Id = static_cast<int32_t>(highest);
                }
            }
        }
    }
}

void TWizMenu::Show() {
    Trace(TraceMenuModel + 48);
    // A presentation level and the tutorial keep the screen to themselves.
    if (CurrentLevel != nullptr && (CurrentLevel->Presentation || CurrentLevel->Key == "TUTORIAL")) {
        Visible = false;
        return;
    }
    Visible = true;
    SetInputLock();
}

void TWizMenu::Hide() {
    Trace(TraceMenuModel + 49);
    Visible = false;
}

TWizButton* TWizMenu::Button(const std::string& name, int32_t minLayers) {
    Trace(TraceMenuModel + 50);
    return CurrentPage != nullptr ? CurrentPage->FindButton(name, minLayers) : nullptr;
}

int32_t TWizMenu::CurrentPageType() const {
    Trace(TraceMenuModel + 51);
    return CurrentPage != nullptr ? CurrentPage->PageType : 0;
}

std::u16string TWizMenu::Cursor() const {
    Trace(TraceMenuModel + 52);
    const int32_t phase = ((MenuSteps % CursorPeriod) + CursorPeriod) % CursorPeriod;
    return phase <= CursorShown ? std::u16string(u"_") : std::u16string();
}

} // namespace wx
