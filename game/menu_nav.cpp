#include "game/menu.h"

#include "media/sounds.h"

#include <algorithm>

namespace wx {

void TWizButton::FollowLink() {}
bool TWizMenuList::MoveFocus(int32_t direction) {
    (void)direction;
    return false;
}
void TWizMenu::Update() {
    if (Visible && SoundMan != nullptr)
        SoundMan->Update(SoundMan->MainListener, 20);
    InputLock = std::max(InputLock - 1, 0);
    ClearNavigationEdges();
}
void TWizMenu::HandleInput() {}
void TWizMenu::PollNavigation() {}
void TWizMenu::EscapePressed() {}
void TWizMenu::ResetNavigation() {
    ClearNavigationEdges();
}
void TWizMenu::ClearNavigationEdges() {
    NavUp = NavDown = NavLeft = NavRight = NavConfirm = NavEscape = NavDelete = NavTab = false;
}
void TWizMenu::StartTransition(int32_t pageType, int32_t kind) {
    (void)kind;
    GoToPage(pageType);
}
bool TWizMenu::ButtonAction(int32_t pageType, const std::string& name) {
    (void)pageType;
    (void)name;
    return true;
}
void TWizMenu::PageEntered(int32_t newType, int32_t previousType) {
    (void)newType;
    (void)previousType;
}
void TWizMenu::SetInputLock() {
    InputLock = 20;
}
void TWizMenu::CheckTextEntryFocus() {}
void TWizMenu::BindTextEntry(int32_t pageType, const std::string& buttonName) {
    (void)pageType;
    (void)buttonName;
}
std::u16string TWizMenu::KeyCodeName(int32_t code, int32_t kind, int32_t* joystick) {
    (void)code;
    (void)kind;
    if (joystick)
        *joystick = -1;
    return {};
}
void TWizMenu::MouseDown(uint32_t shift, int32_t x, int32_t y) {
    (void)shift;
    (void)x;
    (void)y;
}
void TWizMenu::MouseMove(uint32_t shift, int32_t x, int32_t y) {
    (void)shift;
    (void)x;
    (void)y;
}
void TWizMenu::MapMouse(int32_t x, int32_t y) {
    (void)x;
    (void)y;
}

void TWizButton::ToggleList() {}

void TWizButton::ListClick(float x, float y) {
    (void)x;
    (void)y;
}

void TWizButton::CloseList(bool keep) {
    (void)keep;
}

void TWizButton::StepItem(bool up) {
    (void)up;
}

bool TWizMenuList::CloseLists(bool keep) {
    (void)keep;
    return false;
}

bool TWizMenu::TakesMouse() const {
    return Visible && CurrentPage != nullptr;
}

} // namespace wx
