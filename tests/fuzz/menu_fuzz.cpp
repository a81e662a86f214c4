// Reads each input as a menu file. Besides the sanitizers it checks what the reader promises for any file:
// either no pages at all, or every language layer with as many pages as the first, every button on its own
// page with an id, and the current page one of the current layer's; then every layer and every page can be
// shown, and every button answers where it lies and which of its layers show, also as an open list.

#include "core/mass_file_stream.h"
#include "fuzz/check.h"
#include "game/menu.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace wx::fuzz {
namespace {

void CheckConsistent(const TWizMenu& menu) {
    if (menu.Layers.empty()) {
        Check(menu.Pages.empty() && menu.CurrentPage == nullptr, "a menu without layers has no pages");
        return;
    }
    const size_t pages = menu.Layers.front().size();
    for (const auto& layer : menu.Layers) {
        Check(layer.size() == pages, "every layer holds as many pages as the first");
        for (const auto& page : layer) {
            Check(page->Menu == &menu, "a page belongs to its menu");
            for (const auto& button : page->Buttons) {
                Check(button->Page == page.get(), "a button belongs to its page");
                Check(button->Id != 0, "every button has an id");
            }
            Check(page->Focused == nullptr || page->IndexOf(page->Focused) == page->FocusedIndex,
                  "the focused button is the page's own");
        }
    }
    Check(menu.Pages.size() == pages, "the current layer's pages are shown");
    Check(menu.CurrentPage == nullptr ||
              std::find(menu.Pages.begin(), menu.Pages.end(), menu.CurrentPage) != menu.Pages.end(),
          "the current page is one of the current layer's");
}

void AskEveryButton(TWizMenuList& page) {
    for (const auto& button : page.Buttons) {
        for (const bool open : {false, true}) {
            button->ListOpen = open && button->IsList;
            button->HitTest(0.0f, 0.0f);
            button->BoundsRect();
            button->Center();
            button->RowHeight();
            button->ValueAtX(0.0f);
            button->HintText();
            for (int32_t i = 0; i < button->LayerCount(); ++i) {
                button->LayerShown(i);
            }
        }
        button->ListOpen = false;
    }
    page.FocusDefault();
    page.UpdateHint(60);
}

} // namespace
} // namespace wx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace wx;
    TWizMenu menu;
    TMassFileStream stream("Objects\\WX_Menu.mnu", std::vector<uint8_t>(data, data + size));
    menu.LoadFromStream(stream);
    fuzz::CheckConsistent(menu);
    for (int32_t layer = 0; layer < static_cast<int32_t>(menu.Layers.size()); ++layer) {
        menu.SelectLayer(layer);
        for (int32_t page = 0; page < static_cast<int32_t>(menu.Pages.size()); ++page) {
            menu.SelectPage(page);
            fuzz::Check(menu.CurrentPage == menu.Pages[static_cast<size_t>(page)], "a page can be shown");
            fuzz::AskEveryButton(*menu.CurrentPage);
        }
    }
    menu.GoToPage(MenuPageResults);
    fuzz::CheckConsistent(menu);
    return 0;
}
