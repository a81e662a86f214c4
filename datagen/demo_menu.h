#pragma once
// The demo menu file: every page of the game's menu in the demo's look, built from a few kinds of
// element, with the English texts its captions point to.
//
// Menu space has its origin in the middle of a 1024 x 768 screen, x to the right and y downwards.

#include "datagen/language_writer.h"
#include "datagen/menu_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wx::datagen {

// ---- The demo's look (demo_menu.cpp) ----

// Transition kinds of the buttons' links: 0 slides up, 1 down, 2 from the right, 3 from the left, 4 at once.
constexpr int32_t MenuSlideUp = 0;
constexpr int32_t MenuSlideDown = 1;
constexpr int32_t MenuSlideRight = 2;
constexpr int32_t MenuSlideLeft = 3;
constexpr int32_t MenuAtOnce = 4;

// A page of the type with the demo's panel as background (none for pages drawn over another page).
MenuPageRecord DemoMenuPage(int32_t pageType, bool background = true);
// A selectable button: a panel in its normal and focused looks and a caption ("~N" for language entry N).
MenuButtonRecord DemoTextButton(const std::string& name, float x, float y, const std::u16string& caption,
                                int32_t targetPage = 0, int32_t transition = MenuSlideRight, float width = 260.0f);
// The page's "back" button (the escape button) at the bottom left.
MenuButtonRecord DemoBackButton(int32_t targetPage, int32_t transition = MenuSlideLeft);
// A text that cannot be chosen.
MenuButtonRecord DemoLabel(const std::string& name, float x, float y, const std::u16string& caption, float scale = 0.8f,
                           int32_t align = 0);
// A picture that cannot be chosen (texture below the textures folder), drawn at its size times scale.
MenuButtonRecord DemoPicture(const std::string& name, float x, float y, const std::string& texture, float scale = 1.0f);
// A selectable picture in two looks (normal, focused), with an optional caption under it.
MenuButtonRecord DemoIconButton(const std::string& name, float x, float y, const std::string& texture,
                                const std::string& focusedTexture, const std::u16string& caption = {});
// A check box of three layers: the box, the tick while set (layers 2 and 3), and its caption.
MenuButtonRecord DemoCheckBox(const std::string& name, float x, float y, const std::u16string& caption);
// A slider: its track (a progress fill) and its knob.
MenuButtonRecord DemoSlider(const std::string& name, float x, float y, float width = 300.0f);
// A one-line selector that opens into rows (cyclic: with arrows and wrap-around).
MenuButtonRecord DemoList(const std::string& name, float x, float y, int32_t visibleRows, bool cyclic,
                          float width = 260.0f);
// A field that shows typed text.
MenuButtonRecord DemoTextField(const std::string& name, float x, float y, float width = 300.0f);

// Every page the game opens, in one layer, and the whole file with that layer for each language.
std::vector<MenuPageRecord> DemoMenuPages();
MenuFile DemoMenuFile();
std::vector<uint8_t> DemoMenuFileBytes();
// The textures the demo menu names, and their pictures (below the textures folder).
std::vector<std::string> DemoMenuTextureNames();

// The English texts of the menu's captions and of the entries its pages show.
std::vector<LanguageEntry> DemoMenuTexts();

// ---- The pages, by group ----
// Main menu, profiles, career, results, quit, hints, information pages (demo_menu.cpp).
void AddDemoCareerPages(std::vector<MenuPageRecord>& pages);
// Options pages (demo_menu.cpp).
void AddDemoOptionsPages(std::vector<MenuPageRecord>& pages);
// Pause, leave, notice and replay pages (demo_menu.cpp).
void AddDemoPlayPages(std::vector<MenuPageRecord>& pages);
// Level and mode, lobby, renaming, start problems, local-network and internet pages (demo_menu_net.cpp).
void AddDemoLobbyPages(std::vector<MenuPageRecord>& pages);
void AddDemoNetworkPages(std::vector<MenuPageRecord>& pages);
std::vector<LanguageEntry> DemoMenuNetworkTexts();

} // namespace wx::datagen
