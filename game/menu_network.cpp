#include "game/menu.h"

#include <algorithm>

namespace wx {

std::optional<bool> TWizMenu::NetworkAction(int32_t pageType, const std::string& name) {
    (void)pageType;
    (void)name;
    return std::nullopt;
}
bool TWizMenu::NetworkUpdate(int32_t pageType) {
    (void)pageType;
    return false;
}
bool TWizMenu::NetworkEnter(int32_t newType, int32_t previousType) {
    (void)newType;
    (void)previousType;
    return false;
}

} // namespace wx
