/*
 * Supplies the menu's pages with texts, textures and button changes, and absorbs the missing cases
 * so that callers need no checks of their own. Lookups test the index and the global they read
 * first and answer with an empty string or nullptr, and the button helpers pass over a button that
 * is not found. The globals are read afresh on each call; nothing is kept here between calls.
 */
#include "game/menu_pages.h"

#include "core/setup.h"
#include "core/texts.h"
#include "core/trace.h"
#include "game/game_man.h"
#include "game/menu.h"
#include "media/tex_lib.h"
#include "platform/text.h"
#include "platform/web.h"

namespace wx {

namespace {

constexpr int32_t TraceMenuPages = TraceMenu + 600;

} // namespace

std::u16string MenuText(int32_t entry) {
    Trace(TraceMenuPages + 0);
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    return entry >= 0 && entry < LanguageTextCount ? LanguageTexts[static_cast<size_t>(entry)] : std::u16string();
}

std::u16string MenuNumber(int32_t value) {
    Trace(TraceMenuPages + 1);
    return Utf8ToUtf16(std::to_string(value));
}

std::string MenuNumbered(const char* prefix, int32_t n) {
    Trace(TraceMenuPages + 2);
    return prefix + std::to_string(n);
}

TMyTexture* MenuSetupTexture(int32_t slot) {
    Trace(TraceMenuPages + 3);
    if (TexLib == nullptr || slot < 0 || slot >= TTexLib::SetupSlots) {
        return nullptr;
    }
    return TexLib->SetupTextures[static_cast<size_t>(slot)];
}

TMyTexture* MenuLevelPreview(int32_t level) {
    Trace(TraceMenuPages + 4);
    if (TexLib == nullptr || level < 0 || static_cast<size_t>(level) >= TexLib->LevelPreviewTextures.size()) {
        return nullptr;
    }
    return TexLib->LevelPreviewTextures[static_cast<size_t>(level)];
}

void ShowButtonIf(TWizButton* button, bool visible) {
    Trace(TraceMenuPages + 5);
    if (button != nullptr) {
        button->Visible = visible;
    }
}

void SetButtonCaption(TWizMenuList& page, const std::string& name, const std::u16string& text) {
    Trace(TraceMenuPages + 6);
    if (TWizButton* button = page.FindButton(name)) {
        button->SetCaption(text);
    }
}

bool MenuMultiplayer() {
    Trace(TraceMenuPages + 7);
    return GameMan != nullptr && GameMan->NetworkGame;
}

void OpenProductPage(TWizMenu& menu) {
    Trace(TraceMenuPages + 8);
    if (menu.MinimizeWindow) {
        menu.MinimizeWindow();
    }
    const std::string address = Setup != nullptr ? Setup->WebAddress : std::string(TSetup::DefaultWebAddress);
    const std::string lower = AsciiLowerCase(address);
    OpenWebPage(lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 ? address : "https://" + address);
}

} // namespace wx
