/*
 * Holds the demo menu against what the game's code expects of it: pages found by number, buttons
 * found by name, links, layers, texts and textures. The tests read the page records from
 * DemoMenuPages and mostly compare them with tables written out here, so a renamed button or page
 * has to be changed in both places. Geometry is checked in menu space, whose origin is the middle
 * of the screen. Captions and hints are followed into the English texts and on to the font's
 * characters, texture names into the list of demo pictures. The last test covers the file that
 * repeats the pages for the language letters.
 */
#include "datagen/demo_font_patterns.h"
#include "datagen/demo_levels.h"
#include "datagen/demo_menu.h"
#include "datagen/demo_menu_textures.h"
#include "datagen/demo_texts.h"
#include "datagen/demo_textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace wx::datagen {
namespace {

// Returns the first page of that type, or null. The pointer leads into the given vector, so
// callers keep the result of DemoMenuPages in a local variable for as long as they use it.
const MenuPageRecord* FindPage(const std::vector<MenuPageRecord>& pages, int32_t type) {
    const auto found =
        std::find_if(pages.begin(), pages.end(), [type](const MenuPageRecord& page) { return page.PageType == type; });
    return found == pages.end() ? nullptr : &*found;
}

// Compares the whole name with case and returns the first match or null. The pointer stays valid
// only as long as the page's button list is alive and unchanged.
const MenuButtonRecord* FindButton(const MenuPageRecord& page, const std::string& name) {
    const auto found = std::find_if(page.Buttons.begin(), page.Buttons.end(),
                                    [&](const MenuButtonRecord& button) { return button.Name == name; });
    return found == page.Buttons.end() ? nullptr : &*found;
}

// Both ends are included: ("profile", 0, 4) gives the five names profile0 to profile4. A last
// number below the first gives an empty list.
std::vector<std::string> Numbered(const std::string& name, int32_t first, int32_t last) {
    std::vector<std::string> names;
    for (int32_t n = first; n <= last; ++n) {
        names.push_back(name + std::to_string(n));
    }
    return names;
}

// What the language file holds for an entry without a text of its own.
std::u16string Placeholder(int32_t number) {
    // Entry 503 would hold "T503". The text is plain ASCII, so widening it character by character
    // is a correct conversion to UTF-16.
    const std::string text = "T" + std::to_string(number);
    return std::u16string(text.begin(), text.end());
}

// Type is compared with a page's PageType, and Names are the buttons that page must at least have;
// further buttons are no error.
struct PageNames {
    int32_t Type;
    std::vector<std::string> Names;
};

// The pages of the career, options and play groups with the buttons their code looks up by name.
std::vector<PageNames> NamedPages() {
    std::vector<PageNames> pages = {
        {1, {"singleplayer", "multilan", "multinet", "multisplit", "settings", "quit", "website", "version"}},
        {2, {"profiles_up", "profiles_down", "back"}},
        {3, {"type_name", "create_profile", "back"}},
        {4, {"player", "tour", "tutorial", "settings", "back"}},
        {5,
         {"stage_name", "stage_scr", "level_match_ico", "speed", "prev_stage", "next_stage", "play", "playx",
          "practise", "back"}},
        {18, {"pohar", "title", "watch_replay", "next"}},
        {30, {"quit_yes", "no"}},
        {34, {"show_hint", "stage", "title", "match", "text", "play"}},
        {35, {"stage", "play"}},
        {36, {"hintpic", "hinttxt", "play"}},
        {40, {"website"}},
        {41, {"website", "back"}},
        {20, {"back"}},
        {21, {"master_bar", "music_bar", "narrator", "soundtrack", "back"}},
        {22,
         {"details", "priority", "background", "screen", "scr_correction", "scr_mode", "scr_mode_go", "scr_resolution",
          "scr_resolution_", "scr_split", "language", "back"}},
        {23, {"human", "device", "control_type", "mousectrl", "show_ctrl_hints", "set_defaults", "next", "back"}},
        {24, {"caption", "title"}},
        {50, {"yes", "no"}},
        {55, {"continue", "pause", "chat", "restart", "settings", "leave", "abort"}},
        {56, {"caption", "yes", "no"}},
        {57, {"ok"}},
        {59, {"yes", "no"}},
        {63, {"ok"}},
        {64, {"ok"}},
        {65, {"playhalf", "play", "play3", "play10", "cancel", "restart"}},
    };
    // Appends to a page already in the table. A type that is not listed there changes nothing, so
    // a new page must be entered above before numbered names are added to it.
    auto add = [&](int32_t type, const std::vector<std::string>& names) {
        for (PageNames& page : pages) {
            if (page.Type == type) {
                page.Names.insert(page.Names.end(), names.begin(), names.end());
            }
        }
    };
    add(2, Numbered("profile", 0, 4));
    add(2, Numbered("profile_line", 0, 4));
    add(3, Numbered("face", 0, 8));
    // The underscore belongs to the name: "speed_0" to "speed_4" are buttons of their own beside
    // the plain "speed" in the table.
    for (const char* row : {"speed_", "speedbg_"}) {
        add(5, Numbered(row, 0, 4));
    }
    // Six rows of nine, numbered 0 to 8, so page 5 must have 54 buttons from this loop alone.
    for (const char* row : {"ico_player", "player", "del_player", "player_ready", "pl_line", "player_wins"}) {
        add(5, Numbered(row, 0, 8));
    }
    // A key binding needs two buttons, the binding itself and one with "_cap" added, such as
    // "left1" and "left1_cap".
    for (const char* binding : {"mousectrl", "left1", "right1", "up1", "down1", "brake1", "jump1", "info1", "menu1"}) {
        add(23, {binding, std::string(binding) + "_cap"});
    }
    add(23, Numbered("ctrl_default", 0, 40));
    return pages;
}

TEST(DemoMenu, HoldsEveryPageOfTheCareerOptionsAndPlayGroupsWithEveryButtonTheirCodeNames) {
    const std::vector<MenuPageRecord> pages = DemoMenuPages();
    for (const PageNames& named : NamedPages()) {
        const MenuPageRecord* page = FindPage(pages, named.Type);
        // Fatal, because the page is dereferenced in the loop below. A missing button is only
        // noted, so one run lists all the names that a page lacks.
        ASSERT_NE(page, nullptr) << "page " << named.Type;
        for (const std::string& name : named.Names) {
            EXPECT_NE(FindButton(*page, name), nullptr) << "page " << named.Type << " lacks " << name;
        }
    }
    // FindPage stops at the first match, so a second page of the same type would never be looked
    // at by the checks above.
    std::set<int32_t> types;
    for (const MenuPageRecord& page : pages) {
        EXPECT_TRUE(types.insert(page.PageType).second) << "page " << page.PageType << " twice";
    }
}

TEST(DemoMenu, ButtonsTheGameDrawsInSeveralLayersHaveThem) {
    const std::vector<MenuPageRecord> pages = DemoMenuPages();
    // Page, button and the least number of layers it needs; more layers than that are accepted.
    const std::vector<std::tuple<int32_t, std::string, size_t>> layered = {
        {3, "face0", 3},     {4, "tour", 2},   {34, "show_hint", 3}, {23, "show_ctrl_hints", 3},
        {55, "continue", 2}, {55, "pause", 2}, {55, "leave", 2},     {65, "playhalf", 3},
        {65, "play", 3},     {65, "play3", 3}, {65, "play10", 3},
    };
    for (const auto& [type, name, layers] : layered) {
        const MenuButtonRecord* button = FindButton(*FindPage(pages, type), name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_GE(button->Layers.size(), layers) << "page " << type << " " << name;
    }
    // The two captions the game sets on these are both drawn, so both layers carry one.
    for (const auto& [type, name] : {std::pair{4, "tour"}, std::pair{55, "leave"}, std::pair{55, "pause"}}) {
        const MenuButtonRecord* button = FindButton(*FindPage(pages, type), name);
        EXPECT_FALSE(button->Layers[1].Caption.empty()) << name;
    }
}

TEST(DemoMenu, TheLinksLeadThroughTheCareerAndOptionsAndBack) {
    const std::vector<MenuPageRecord> pages = DemoMenuPages();
    const std::vector<std::tuple<int32_t, std::string, int32_t>> links = {
        {1, "singleplayer", 2},   {1, "multilan", 15},  {1, "multinet", 15},   {1, "multisplit", 15},
        {1, "settings", 20},      {1, "quit", 30},      {2, "new_profile", 3}, {2, "back", 1},
        {3, "create_profile", 4}, {3, "back", 2},       {4, "tour", 5},        {4, "back", 2},
        {5, "back", 4},           {30, "no", 1},        {41, "back", 1},       {20, "sound", 21},
        {20, "graphics", 22},     {20, "controls", 23}, {21, "back", 20},      {22, "back", 20},
        {23, "back", 20},         {23, "left1", 24},    {23, "menu1", 24},     {55, "leave", 56},
    };
    for (const auto& [type, name, target] : links) {
        const MenuButtonRecord* button = FindButton(*FindPage(pages, type), name);
        ASSERT_NE(button, nullptr) << name;
        // The target number is compared for the network links too; only the question whether the
        // target page exists is left out for them.
        EXPECT_EQ(button->TargetPage, target) << "page " << type << " " << name;
        // The network pages are a group of their own.
        if (target != 15) {
            EXPECT_NE(FindPage(pages, target), nullptr) << "page " << target;
        }
    }
}

// The area a 800 x 600 screen shows of menu space.
constexpr float SmallHalfWidth = 400.0f;
// The origin is the middle of the screen, so the visible area runs from -400 to 400 across and
// from -300 to 300 down.
constexpr float SmallHalfHeight = 300.0f;

// Edges in menu space, with y growing downwards, so Top is the smaller value.
struct Box {
    float Left, Top, Right, Bottom;
};

// A button's edges are relative to its position: with Position.X 100, Left -50 and Right 50 the
// box reaches from 50 to 150.
Box BoxOf(const MenuButtonRecord& button) {
    return {button.Position.X + button.Left, button.Position.Y + button.Top, button.Position.X + button.Right,
            button.Position.Y + button.Bottom};
}

TEST(DemoMenu, EveryPageFitsAnEightHundredBySixHundredScreenWithItsFocusOnASelectableButton) {
    for (const MenuPageRecord& page : DemoMenuPages()) {
        EXPECT_LE(page.Width, 2.0f * SmallHalfWidth) << "page " << page.PageType;
        EXPECT_LE(page.Height, 2.0f * SmallHalfHeight) << "page " << page.PageType;
        bool selectable = false;
        const MenuButtonRecord* focus = nullptr;
        for (const MenuButtonRecord& button : page.Buttons) {
            const Box box = BoxOf(button);
            // An edge exactly on the border still fits, such as a right edge at 400.
            EXPECT_TRUE(box.Left >= -SmallHalfWidth && box.Right <= SmallHalfWidth && box.Top >= -SmallHalfHeight &&
                        box.Bottom <= SmallHalfHeight)
                << "page " << page.PageType << " " << button.Name;
            selectable = selectable || button.Selectable;
            // If several buttons are marked as default, the first in page order is the one that is
            // tested.
            if (button.DefaultFocus && focus == nullptr) {
                focus = &button;
            }
        }
        // A page without selectable buttons needs no focus. Otherwise the focused button must be
        // selectable itself and must have at least one layer.
        if (selectable) {
            ASSERT_NE(focus, nullptr) << "page " << page.PageType << " has no default focus";
            EXPECT_TRUE(focus->Selectable) << "page " << page.PageType;
            EXPECT_FALSE(focus->Layers.empty()) << "page " << page.PageType;
        }
    }
}

// The comparisons are strict, so buttons that only share an edge do not overlap: for 0 to 10 and
// 10 to 20, the test 10 < 10 fails.
bool Overlap(const Box& a, const Box& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

TEST(DemoMenu, SelectableButtonsOfAPageDoNotOverlapUnlessTheGameNeverShowsBothAtOnce) {
    // The pause menu shows "chat" in multiplayer and "restart" in single player, at the same place.
    // The lobby shows "add_player" and "limit_default" to the game's leader, "add_player_client" and
    // "auto_start" to the others; each speed mark lies over its own background.
    std::set<std::tuple<int32_t, std::string, std::string>> exclusive = {
        {55, "chat", "restart"}, {10, "add_player", "add_player_client"}, {10, "limit_default", "auto_start"}};
    // The order of the two names counts. The loops below look up the earlier button of the page
    // first, so the background must be listed before its mark, both here and in the page.
    for (int32_t n = 0; n < 5; ++n) {
        exclusive.insert({10, "speedbg_" + std::to_string(n), "speed_" + std::to_string(n)});
    }
    for (const MenuPageRecord& page : DemoMenuPages()) {
        for (size_t i = 0; i < page.Buttons.size(); ++i) {
            // Starting after i visits each pair once and never compares a button with itself.
            for (size_t j = i + 1; j < page.Buttons.size(); ++j) {
                const MenuButtonRecord& a = page.Buttons[i];
                const MenuButtonRecord& b = page.Buttons[j];
                // The lobby's face picker opens over the player rows.
                const bool picker =
                    page.PageType == 10 && (a.Name.starts_with("pickwz") || b.Name.starts_with("pickwz"));
                // A pair matters only if both buttons can be selected; captions and pictures may
                // lie over or under anything.
                if (!a.Selectable || !b.Selectable || picker || exclusive.contains({page.PageType, a.Name, b.Name})) {
                    continue;
                }
                EXPECT_FALSE(Overlap(BoxOf(a), BoxOf(b)))
                    << "page " << page.PageType << ": " << a.Name << ", " << b.Name;
            }
        }
    }
}

TEST(DemoMenu, EveryTextKeyOfTheMenuHasAnEnglishTextInCharactersTheFontDraws) {
    const std::vector<LanguageEntry> english = EnglishTexts();
    const std::array<char16_t, DemoFontGlyphCount>& font = DemoFontCharacters();
    // A space needs no glyph, so it passes even if the font does not list it. An empty text passes
    // as well, which lets buttons without a hint or caption through.
    auto drawable = [&](const std::u16string& text) {
        return std::all_of(text.begin(), text.end(), [&](char16_t c) {
            return c == u' ' || std::find(font.begin(), font.end(), c) != font.end();
        });
    };
    auto check = [&](const std::u16string& caption, const std::string& where) {
        // A tilde followed by a number stands for a text of the language file: "~503" is entry
        // 503. A lone "~" has no number and is checked as ordinary text.
        if (caption.size() > 1 && caption[0] == u'~') {
            const int32_t number = std::stoi(std::string(caption.begin() + 1, caption.end()));
            // The bounds are checked before the number is used as an index. ASSERT leaves only
            // this lambda, so the remaining captions are still tested.
            ASSERT_GE(number, 0) << where;
            ASSERT_LT(number, 2000) << where;
            // The entry number doubles as the index, so the English texts must be stored in number
            // order without gaps.
            const std::u16string& text = english[static_cast<size_t>(number)].Text;
            EXPECT_NE(text, Placeholder(number)) << where << " has no text";
            EXPECT_TRUE(drawable(text)) << where;
        } else {
            EXPECT_TRUE(drawable(caption)) << where;
        }
    };
    for (const MenuPageRecord& page : DemoMenuPages()) {
        for (const MenuButtonRecord& button : page.Buttons) {
            const std::string where = "page " + std::to_string(page.PageType) + " " + button.Name;
            check(button.Hint, where);
            for (const MenuLayerRecord& layer : button.Layers) {
                check(layer.Caption, where);
            }
        }
    }
    // The texts the pages' code shows by number, and the key names.
    for (const LanguageEntry& entry : DemoMenuTexts()) {
        // The menu's own texts must arrive unchanged in the full language table, at the place
        // their number names.
        EXPECT_EQ(english[static_cast<size_t>(entry.Number)].Text, entry.Text) << "entry " << entry.Number;
        EXPECT_TRUE(drawable(entry.Text)) << "entry " << entry.Number;
    }
    // These numbers need not occur as a key on a page, so the loop over the captions could miss
    // them. It is enough here that the entry differs from its placeholder, for example that 66 is
    // not "T66".
    for (int32_t number : {503,  1885, 1576, 1685, 1663, 1613, 1411, 1768, 1410, 1769, 1770, 1619, 1767, 1696,
                           1820, 1828, 66,   67,   70,   71,   74,   78,   89,   110,  114,  120,  123}) {
        EXPECT_NE(english[static_cast<size_t>(number)].Text, Placeholder(number)) << "entry " << number;
    }
}

TEST(DemoMenu, NoEntryGetsTwoTexts) {
    std::map<int32_t, std::u16string> seen;
    for (const LanguageEntry& entry : DemoMenuTexts()) {
        // emplace keeps the first text and reports false for a second one, so a repeated number
        // fails even if both texts are the same.
        const auto [at, fresh] = seen.emplace(entry.Number, entry.Text);
        EXPECT_TRUE(fresh) << "entry " << entry.Number << " listed twice";
    }
}

TEST(DemoMenu, EveryTextureItNamesHasAPictureInTheDemoData) {
    const std::vector<std::string> names = DemoMenuTextureNames();
    const std::set<std::string> listed(names.begin(), names.end());
    std::set<std::string> previews;
    // Level previews count as a valid source beside the texture library, so their names are
    // gathered before the list is checked.
    for (const BuiltInLevel& level : BuiltInLevels()) {
        previews.emplace(level.Preview);
    }
    for (const std::string& name : names) {
        // The library's textures are written to the archive with their pictures, and so are the previews.
        EXPECT_TRUE(DemoTextureIndex(name) >= 0 || previews.contains(name)) << name;
        EXPECT_FALSE(DemoTexturePicture(name).empty()) << name;
    }
    for (const MenuPageRecord& page : DemoMenuPages()) {
        // An empty name means that no texture is used. Any other name must be in the list, which
        // ties the pages to the pictures checked above.
        EXPECT_TRUE(page.Background.empty() || listed.contains(page.Background));
        for (const MenuButtonRecord& button : page.Buttons) {
            for (const MenuLayerRecord& layer : button.Layers) {
                EXPECT_TRUE(layer.Texture.empty() || listed.contains(layer.Texture)) << layer.Texture;
            }
        }
    }
    // What the pages' code puts on the page, and what the interface table draws lists and tooltips with.
    for (const char* name :
         {MenuCheckMarkTexture, MenuCupGoldTexture, MenuCupSilverTexture, MenuCupBronzeTexture, MenuCupNoneTexture,
          MenuContinueTexture, MenuContinueFocusTexture, MenuPauseTexture, MenuPauseFocusTexture, MenuHintBoxTexture,
          MenuListArrowUpTexture, MenuListArrowDownTexture}) {
        EXPECT_TRUE(listed.contains(name)) << name;
        // For these, being listed is not enough: the menu's own drawing function has to know the
        // name, and not just the general picture lookup.
        EXPECT_TRUE(DrawMenuTexture(name).has_value()) << name;
    }
}

TEST(DemoMenu, TheFileHoldsTheEnglishPagesOnceForEveryLanguageLetter) {
    const MenuFile menu = DemoMenuFile();
    EXPECT_EQ(menu.LayerLetters, "edcsrpafi");
    // One layer of pages for each of the nine letters. The check is fatal because the first layer
    // is read right after it.
    ASSERT_EQ(menu.Layers.size(), 9u);
    const size_t pages = menu.Layers[0].size();
    for (const std::vector<MenuPageRecord>& layer : menu.Layers) {
        // The layers must be equally long before they are compared index by index. A page has to
        // keep its place in all of them, and only the page type is compared here.
        ASSERT_EQ(layer.size(), pages);
        for (size_t p = 0; p < pages; ++p) {
            EXPECT_EQ(layer[p].PageType, menu.Layers[0][p].PageType);
        }
    }
    // The finished bytes must be exactly what serialising this menu gives, so the two functions
    // cannot drift apart.
    EXPECT_EQ(DemoMenuFileBytes(), MenuFileBytes(menu));
}

} // namespace
} // namespace wx::datagen
