#pragma once
// What the menu's page groups share: language entries and numbers as captions, the buttons' numbered
// names, the set-up screens' textures, showing buttons and their captions, and the product's web page.

#include <cstdint>
#include <string>

namespace wx {

class TMyTexture;
class TWizButton;
class TWizMenu;
class TWizMenuList;

// Language entry n; empty outside the table.
std::u16string MenuText(int32_t entry);
std::u16string MenuNumber(int32_t value);
// The name "prefix" + n of the n-th button of a row.
std::string MenuNumbered(const char* prefix, int32_t n);
// The set-up screens' textures by slot, and the level previews by level number; nullptr outside them.
TMyTexture* MenuSetupTexture(int32_t slot);
TMyTexture* MenuLevelPreview(int32_t level);
// Nothing for a button that is not there.
void ShowButtonIf(TWizButton* button, bool visible);
void SetButtonCaption(TWizMenuList& page, const std::string& name, const std::u16string& text);
// A multiplayer game is entered: split screen, a local network or a server.
bool MenuMultiplayer();
// Puts the game window away and opens the settings' web address in the browser; an address without a
// scheme is taken as https.
void OpenProductPage(TWizMenu& menu);

} // namespace wx
