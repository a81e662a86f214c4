#include "game/menu.h"

#include <algorithm>

namespace wx {

std::optional<bool> TWizMenu::LobbyAction(int32_t pageType, const std::string& name) {
    (void)pageType;
    (void)name;
    return std::nullopt;
}
bool TWizMenu::LobbyUpdate(int32_t pageType) {
    (void)pageType;
    return false;
}
bool TWizMenu::LobbyEnter(int32_t newType, int32_t previousType) {
    (void)newType;
    (void)previousType;
    return false;
}

void TWizMenu::ShowFacePicker(int32_t playerKey) {
    (void)playerKey;
}

void TWizMenu::HideFacePicker() {}

} // namespace wx
