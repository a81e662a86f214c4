#include "game/menu.h"

#include <algorithm>

namespace wx {

void TWizButton::Draw() {}
void TWizMenuList::Draw() {}
void TWizMenuList::DrawHint() {}
void TWizMenu::FitToScreen() {}
void TWizMenu::Draw() {}

} // namespace wx
