#include "game/menu.h"

#include "core/setup.h"
#include "level/level.h"

#include <algorithm>

namespace wx {

TMyPoint AnchorPoint(float x, float y, float w, float h, int32_t align) {
    (void)w;
    (void)h;
    (void)align;
    return {x, y};
}
bool TWizButton::HitTest(float x, float y) const {
    (void)x;
    (void)y;
    return false;
}
TMyRect TWizButton::BoundsRect() const {
    return Rect;
}
TMyPoint TWizButton::Center() const {
    return Position;
}
int32_t TWizButton::RowHeight() const {
    return 30;
}
bool TWizButton::HasSlider() const {
    return false;
}
float TWizButton::ValueAtX(float x) const {
    (void)x;
    return 100.0f;
}
void TWizButton::SetValueFromX(float x) {
    Value = ValueAtX(x);
}
std::u16string TWizButton::HintText() const {
    return Hint;
}
bool TWizButton::IsFocused() const {
    return Page != nullptr && Page->Focused == this;
}
bool TWizButton::LayerShown(int32_t index) const {
    (void)index;
    return true;
}
TWizButtonLayer* TWizButton::Layer(int32_t index) {
    return index >= 0 && index < LayerCount() ? &Layers[static_cast<size_t>(index)] : nullptr;
}
void TWizButton::SetCaption(const std::u16string& text, int32_t layer) {
    if (auto* l = Layer(layer))
        l->Caption = text;
}
void TWizButton::SetTexture(TMyTexture* texture, int32_t layer) {
    if (auto* l = Layer(layer))
        l->Texture = texture;
}
void TWizButton::SetItems(std::vector<std::u16string> texts) {
    ItemTexts = std::move(texts);
    ItemTextures.clear();
    ItemCount = static_cast<int32_t>(ItemTexts.size());
}

TWizButton* TWizMenuList::AddButton() {
    Buttons.push_back(std::make_unique<TWizButton>(this));
    Focused = Buttons.back().get();
    FocusedIndex = ButtonCount() - 1;
    return Focused;
}
TWizButton* TWizMenuList::FindButton(const std::string& name, int32_t minLayers) {
    for (auto& b : Buttons)
        if (b->Name == name && b->LayerCount() >= minLayers)
            return b.get();
    return nullptr;
}
int32_t TWizMenuList::IndexOfButton(const std::string& name) const {
    for (size_t i = 0; i < Buttons.size(); ++i)
        if (Buttons[i]->Name == name)
            return static_cast<int32_t>(i);
    return -1;
}
bool TWizMenuList::FocusButton(const std::string& name) {
    int32_t i = IndexOfButton(name);
    SelectButton(i < 0 ? 0 : i);
    return i >= 0;
}
void TWizMenuList::SelectButton(int32_t index) {
    if (Buttons.empty()) {
        Focused = nullptr;
        FocusedIndex = -1;
        return;
    }
    FocusedIndex = std::clamp(index, 0, ButtonCount() - 1);
    Focused = Buttons[static_cast<size_t>(FocusedIndex)].get();
}
void TWizMenuList::FocusDefault() {}
TWizButton* TWizMenuList::ButtonById(int32_t id) {
    (void)id;
    return nullptr;
}
TWizButton* TWizMenuList::ButtonByTabNext(int32_t id) {
    (void)id;
    return nullptr;
}
int32_t TWizMenuList::IndexOf(const TWizButton* button) const {
    for (size_t i = 0; i < Buttons.size(); ++i)
        if (Buttons[i].get() == button)
            return static_cast<int32_t>(i);
    return -1;
}
void TWizMenuList::UpdateHint(int32_t steps) {
    (void)steps;
}
void TWizMenuList::ResetHint() {}
void TWizMenuList::ShowButton(const std::string& name, bool visible) {
    for (auto& b : Buttons)
        if (b->Name == name)
            b->Visible = visible;
}

TWizMenu::TWizMenu() = default;
TWizMenu::~TWizMenu() = default;
void TWizMenu::Create(const std::string& dataRoot) {
    (void)dataRoot;
}
void TWizMenu::LoadFromFile(const std::string& path) {
    (void)path;
}
bool TWizMenu::LoadFromStream(TMassFileStream& stream) {
    (void)stream;
    return false;
}
void TWizMenu::Clear() {
    Layers.clear();
    Pages.clear();
    CurrentPage = nullptr;
}
TWizMenuList* TWizMenu::FindPage(int32_t pageType) {
    for (auto* p : Pages)
        if (p->PageType == pageType)
            return p;
    return nullptr;
}
void TWizMenu::GoToPage(int32_t pageType) {
    for (size_t i = 0; i < Pages.size(); ++i)
        if (Pages[i]->PageType == pageType) {
            SelectPage(static_cast<int32_t>(i));
            return;
        }
}
void TWizMenu::SelectPage(int32_t index) {
    if (Pages.empty())
        return;
    PreviousPageType = CurrentPage != nullptr ? CurrentPage->PageType : 1;
    CurrentPageIndex = std::clamp(index, 0, static_cast<int32_t>(Pages.size()) - 1);
    CurrentPage = Pages[static_cast<size_t>(CurrentPageIndex)];
    ResetNavigation();
}
void TWizMenu::SelectLayer(int32_t index) {
    (void)index;
}
void TWizMenu::SelectLanguageFromSettings() {}
void TWizMenu::AssignMissingIds() {}
void TWizMenu::Show() {
    if (CurrentLevel != nullptr && (CurrentLevel->Presentation || CurrentLevel->Key == "TUTORIAL")) {
        Visible = false;
        return;
    }
    Visible = true;
    SetInputLock();
}
void TWizMenu::Hide() {
    Visible = false;
}
TWizButton* TWizMenu::Button(const std::string& name, int32_t minLayers) {
    return CurrentPage != nullptr ? CurrentPage->FindButton(name, minLayers) : nullptr;
}
int32_t TWizMenu::CurrentPageType() const {
    return CurrentPage != nullptr ? CurrentPage->PageType : 0;
}
std::u16string TWizMenu::Cursor() const {
    return {};
}

} // namespace wx
