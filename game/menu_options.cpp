#include "game/menu.h"

#include <algorithm>

namespace wx {

std::optional<bool> TWizMenu::OptionsAction(int32_t pageType, const std::string& name) {
    (void)pageType;
    (void)name;
    return std::nullopt;
}
bool TWizMenu::OptionsUpdate(int32_t pageType) {
    (void)pageType;
    return false;
}
bool TWizMenu::OptionsEnter(int32_t newType, int32_t previousType) {
    (void)newType;
    (void)previousType;
    return false;
}
bool TWizMenu::CaptureKeyStep() {
    return false;
}
void TWizMenu::ApplySlider(TWizButton& button) {
    (void)button;
}

void TWizMenu::FillResolutionList(TWizMenuList* page, int32_t selectedMode) {
    (void)page;
    (void)selectedMode;
}

void TWizMenu::FillLanguageList(TWizMenuList* page) {
    (void)page;
}

} // namespace wx
