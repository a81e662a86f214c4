// The demo menu's multiplayer pages as the game reads them: the level and game mode, the lobby and its
// dialogs, the local-network and the internet pages. The pages are written with the menu file writer and read
// with the game's menu reader over a real game manager and level; the arrow keys are the game's own focus
// search, and the lobby is laid out by its own step for the host and for a client.

#include "core/mass_file_stream.h"
#include "datagen/demo_font_patterns.h"
#include "datagen/demo_menu.h"
#include "datagen/demo_texts.h"
#include "datagen/menu_writer.h"
#include "game/game_man.h"
#include "game/menu.h"
#include "game/menu_page_fixture.h"
#include "level/game_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wx {
namespace {

std::string Numbered(const std::string& name, int32_t n) {
    return name + std::to_string(n);
}

// The names with the digits 0 .. count - 1 after them.
std::vector<std::string> Series(const std::string& name, int32_t count) {
    std::vector<std::string> names;
    for (int32_t n = 0; n < count; ++n) {
        names.push_back(Numbered(name, n));
    }
    return names;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> groups) {
    std::vector<std::string> names;
    for (std::vector<std::string>& group : groups) {
        names.insert(names.end(), group.begin(), group.end());
    }
    return names;
}

// The English texts the demo data set shows: the game's table and the menu's captions.
std::map<int32_t, std::u16string> EnglishTable() {
    std::map<int32_t, std::u16string> texts;
    for (const datagen::LanguageEntry& entry : datagen::EnglishTexts()) {
        const std::string placeholder = "T" + std::to_string(entry.Number);
        if (entry.Text != std::u16string(placeholder.begin(), placeholder.end())) {
            texts[entry.Number] = entry.Text;
        }
    }
    for (const std::vector<datagen::LanguageEntry>& group :
         {datagen::DemoMenuTexts(), datagen::DemoMenuNetworkTexts()}) {
        for (const datagen::LanguageEntry& entry : group) {
            texts[entry.Number] = entry.Text;
        }
    }
    return texts;
}

// The entry a caption "~N" shows, -1 for any other caption.
int32_t KeyEntry(const std::u16string& caption) {
    if (caption.size() < 2 || caption[0] != u'~') {
        return -1;
    }
    int32_t entry = 0;
    for (size_t k = 1; k < caption.size(); ++k) {
        if (caption[k] < u'0' || caption[k] > u'9') {
            return -1;
        }
        entry = entry * 10 + (caption[k] - u'0');
    }
    return entry;
}

// The width the game's font gives a text at scale 1: each glyph as wide as its picture's ink, each blank 5.
float TextWidth(const std::u16string& text) {
    float width = 0.0f;
    for (const char16_t ch : text) {
        if (ch == u' ') {
            width += 5.0f;
            continue;
        }
        datagen::PictureData glyph;
        if (!datagen::DrawDemoGlyph(ch, glyph)) {
            datagen::DrawDemoGlyph(u'?', glyph);
        }
        int32_t left = glyph.Width;
        int32_t right = -1;
        for (int32_t y = 0; y < glyph.Height; ++y) {
            for (int32_t x = 0; x < glyph.Width; ++x) {
                if (glyph.Pixels[static_cast<size_t>((y * glyph.Width + x) * 4 + 3)] != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        width += static_cast<float>(std::max(0, right - left + 1));
    }
    return width;
}

TMyRect Bounds(const TWizButton& button) {
    return {button.Position.X + button.Rect.Left, button.Position.Y + button.Rect.Top,
            button.Position.X + button.Rect.Right, button.Position.Y + button.Rect.Bottom};
}

bool Inside(const TMyRect& rect, float halfWidth, float halfHeight) {
    return rect.Left >= -halfWidth && rect.Right <= halfWidth && rect.Top >= -halfHeight && rect.Bottom <= halfHeight;
}

class DemoMenuNetTest : public test::MenuPageFixture {
protected:
    void SetUp() override {
        MenuPageFixture::SetUp();
        std::vector<datagen::MenuPageRecord> pages;
        datagen::AddDemoLobbyPages(pages);
        datagen::AddDemoNetworkPages(pages);
        datagen::MenuFile file;
        file.LayerLetters = "e";
        file.Layers = {pages};
        TMassFileStream stream("Objects\\WX_Menu.mnu", datagen::MenuFileBytes(file));
        ASSERT_TRUE(Menu->LoadFromStream(stream));
    }

    TWizMenuList& Page(int32_t pageType) {
        TWizMenuList* page = Menu->FindPage(pageType);
        EXPECT_NE(page, nullptr) << "page " << pageType;
        return page != nullptr ? *page : Empty;
    }

    void Hide(TWizMenuList& page, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            ASSERT_NE(page.FindButton(name), nullptr) << name;
            page.ShowButton(name, false);
        }
    }

    // The buttons that the arrow keys reach from a button, one key at a time.
    std::set<const TWizButton*> Reachable(TWizMenuList& page, TWizButton* from) {
        std::set<const TWizButton*> reached{from};
        std::vector<TWizButton*> open{from};
        while (!open.empty()) {
            TWizButton* button = open.back();
            open.pop_back();
            for (int32_t direction = 0; direction < 4; ++direction) {
                page.SelectButton(page.IndexOf(button));
                if (page.MoveFocus(direction) && reached.insert(page.Focused).second) {
                    open.push_back(page.Focused);
                }
            }
        }
        return reached;
    }

    // From every button that can take the focus the arrow keys lead to every other one (of those whose names
    // begin so).
    void ExpectConnected(TWizMenuList& page, const std::string& state, const std::string& names = {}) {
        std::vector<TWizButton*> selectable;
        for (const std::unique_ptr<TWizButton>& button : page.Buttons) {
            if (button->Visible && button->Selectable && button->Name.starts_with(names)) {
                selectable.push_back(button.get());
            }
        }
        for (TWizButton* from : selectable) {
            const std::set<const TWizButton*> reached = Reachable(page, from);
            for (const TWizButton* to : selectable) {
                EXPECT_TRUE(reached.contains(to)) << "page " << page.PageType << " (" << state << "): \"" << to->Name
                                                  << "\" is out of reach from \"" << from->Name << "\"";
            }
        }
    }

    // The lobby on screen after a step of its own code.
    TWizMenuList& ShowLobby() {
        Open(10);
        Step();
        return *Menu->CurrentPage;
    }

    TWizMenuList Empty{nullptr};
};

struct PageButtons {
    int32_t PageType;
    std::vector<std::string> Names;
};

TEST_F(DemoMenuNetTest, EveryPageHoldsTheButtonsItsCodeNames) {
    const std::vector<std::string> modes = {"touchlast", "diamonds", "race", "flags"};
    std::vector<std::string> matches;
    std::vector<std::string> locks;
    for (const std::string& mode : modes) {
        matches.push_back("match_" + mode);
        locks.push_back("lock_" + mode);
    }
    const std::vector<PageButtons> table = {
        {9, Join({{"level_scr", "level_name", "level_up", "level_down", "level_versions", "recommend",
                   "level_match_ico", "moder", "settings", "next", "back"},
                  matches,
                  locks})},
        {10, Join({{"level_scr", "level_name_label", "level_match_ico", "level_versions", "moder", "add_player",
                    "add_player_client", "change_ai_skill", "play", "auto_start", "limit", "limit_up", "limit_down",
                    "limit_default", "speed", "pickwz_window", "settings", "back"},
                   Series("speed_", 5),
                   Series("speedbg_", 5),
                   Series("ico_player", 9),
                   Series("ai_player", 9),
                   Series("player", 9),
                   Series("del_player", 9),
                   Series("player_ready", 9),
                   Series("pl_line", 9),
                   Series("player_wins", 9),
                   Series("pickwz", 9)})},
        {16, {"type_name", "yes", "no"}},
        {17, {"title", "caption", "ok"}},
        {68, {"cancel", "set_common"}},
        {15, {"type_name", "next", "back"}},
        {7, Join({{"create_game", "lan_up", "lan_down", "back"}, Series("lan", 6), Series("lan_line", 6)})},
        {8, {"back"}},
        {11, {"caption", "no", "yes"}},
        {12, {"back"}},
        {13, {"caption", "game_progress", "back"}},
        {42, {"back"}},
        {43, Join({{"server_name", "gamesc", "playersc", "up", "down", "refresh", "create_game", "back"},
                   Series("game", 6),
                   Series("status", 6),
                   Series("players", 6),
                   Series("info", 6)})},
        {44, Join({{"servers_cnt", "up", "down", "refresh", "website", "manual", "back"},
                   Series("server", 6),
                   Series("city", 6),
                   Series("ping", 6),
                   Series("info", 6)})},
        {45, {"back"}},
        {46, {"no", "yes"}},
        {47, {"back"}},
        {48, {"game_name", "game_desc", "game_pass", "next", "back"}},
        {49, {"name", "location", "city", "address", "response", "back"}},
        {58, {"ok"}},
        {60, {"name", "desc", "status", "hplayersc", "cplayersc", "players", "back"}},
        {61, {"type_pass", "next", "back"}},
        {62, {"ok"}},
        {66, {"ok"}},
        {67, {"ok"}},
        {69, {"address", "port", "next", "back"}},
    };
    for (const PageButtons& entry : table) {
        TWizMenuList& page = Page(entry.PageType);
        for (const std::string& name : entry.Names) {
            EXPECT_NE(page.FindButton(name), nullptr) << "page " << entry.PageType << " lacks \"" << name << "\"";
        }
    }

    // The elements whose layers the lobby switches: a mode's look while not chosen and while chosen, the
    // ready mark of "play", the ticks of the two check boxes.
    for (const std::string& match : matches) {
        EXPECT_NE(Page(9).FindButton(match, 3), nullptr) << match;
    }
    EXPECT_NE(Page(10).FindButton("play", 4), nullptr);
    EXPECT_NE(Page(10).FindButton("auto_start", 4), nullptr);
    EXPECT_NE(Page(10).FindButton("limit_default", 4), nullptr);
    const TWizButton* skills = Page(10).FindButton("change_ai_skill");
    ASSERT_NE(skills, nullptr);
    EXPECT_TRUE(skills->IsList);
    EXPECT_EQ(skills->VisibleRows, 6);
    EXPECT_EQ(skills->AnchorRow, 4);
    // The bar that shows how far the running match is fills with its value.
    const TWizButton* progress = Page(13).FindButton("game_progress");
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->HasSlider());
    EXPECT_FALSE(progress->Selectable);
}

TEST_F(DemoMenuNetTest, ButtonsLeadToThePagesTheFlowGoesOn) {
    struct Link {
        int32_t PageType;
        std::string Name;
        int32_t Target;
    };
    std::vector<Link> links = {
        {9, "settings", 20}, {9, "next", 10},  {9, "back", 15},       {10, "settings", 20},    {10, "back", 9},
        {17, "ok", 10},      {15, "back", 1},  {7, "create_game", 8}, {7, "back", 15},         {11, "yes", 15},
        {12, "back", 7},     {13, "back", 7},  {42, "back", 44},      {43, "create_game", 48}, {43, "back", 44},
        {44, "manual", 69},  {44, "back", 15}, {48, "back", 43},      {49, "back", 44},        {60, "back", 43},
        {61, "back", 43},    {66, "ok", 43},   {69, "back", 44},
    };
    for (int32_t row = 0; row < 6; ++row) {
        links.push_back({43, Numbered("info", row), 60});
        links.push_back({44, Numbered("info", row), 49});
    }
    for (const Link& link : links) {
        const TWizButton* button = Page(link.PageType).FindButton(link.Name);
        ASSERT_NE(button, nullptr) << link.PageType << " " << link.Name;
        EXPECT_EQ(button->TargetPage, link.Target) << "page " << link.PageType << " \"" << link.Name << "\"";
    }
    // A dialog drawn over another page gives the focus back to it at once.
    EXPECT_EQ(Page(17).FindButton("ok")->Transition, 4);
    EXPECT_EQ(Page(49).FindButton("back")->Transition, 4);
    EXPECT_EQ(Page(60).FindButton("back")->Transition, 4);
}

TEST_F(DemoMenuNetTest, EveryPageFocusesAChoosableButtonAndEscapeLeavesIt) {
    for (TWizMenuList* page : Menu->Pages) {
        page->FocusDefault();
        ASSERT_NE(page->Focused, nullptr) << "page " << page->PageType;
        EXPECT_TRUE(page->Focused->DefaultFocus) << "page " << page->PageType << " has no default focus";
        EXPECT_TRUE(page->Focused->Visible && page->Focused->Selectable) << "page " << page->PageType;
        const auto escape = std::find_if(page->Buttons.begin(), page->Buttons.end(),
                                         [](const std::unique_ptr<TWizButton>& b) { return b->EscapeButton; });
        ASSERT_NE(escape, page->Buttons.end()) << "page " << page->PageType << " has no escape button";
        EXPECT_TRUE((*escape)->Selectable) << "page " << page->PageType;
    }
    // The lobby's dialogs and notices close with the buttons that back out of them.
    EXPECT_TRUE(Page(16).FindButton("no")->EscapeButton);
    EXPECT_TRUE(Page(11).FindButton("no")->EscapeButton);
    EXPECT_TRUE(Page(46).FindButton("no")->EscapeButton);
    EXPECT_TRUE(Page(68).FindButton("cancel")->EscapeButton);
}

TEST_F(DemoMenuNetTest, TheArrowKeysLeadFromEveryButtonToEveryOther) {
    // The lobby shows only as its code lays it out for a role, below; every other page as it is written.
    for (TWizMenuList* page : Menu->Pages) {
        if (page->PageType != 10) {
            ExpectConnected(*page, "as written");
        }
    }

    // The network lists with nothing in them.
    TWizMenuList& lan = Page(7);
    Hide(lan, Join({{"lan_up", "lan_down"}, Series("lan", 6), Series("lan_line", 6)}));
    lan.ShowButton("lan0", true);
    ExpectConnected(lan, "no games");
    for (int32_t pageType : {43, 44}) {
        TWizMenuList& table = Page(pageType);
        const char* first = pageType == 43 ? "game" : "server";
        Hide(table, Join({{"up", "down"}, Series(first, 6), Series("info", 6)}));
        ExpectConnected(table, "empty list");
    }
}

TEST_F(DemoMenuNetTest, TheLobbyAsItsHostAndAClientSeeItLeadsFromEveryButtonToEveryOther) {
    // A split-screen host with a computer player: the client's buttons and the empty rows go.
    GameMan->NetworkGame = true;
    GameMan->HostRole = true;
    LobbySettings->Reset();
    GameMan->AddComputerPlayer(2);
    ASSERT_EQ(LobbySettings->PlayerCount, 2);
    for (const bool defaultTargets : {true, false}) {
        LobbySettings->DefaultTargets = defaultTargets;
        TWizMenuList& lobby = ShowLobby();
        ASSERT_FALSE(Button("add_player_client").Visible);
        ASSERT_TRUE(Button("change_ai_skill").Visible);
        ASSERT_FALSE(Button("player2").Visible);
        ASSERT_EQ(Button("limit_up").Visible, !defaultTargets);
        ExpectConnected(lobby, defaultTargets ? "host, the level's targets" : "host");
    }

    // Its face picker, open over the computer player's colour: the keys go from colour to colour, whatever
    // lies under the picker.
    Press("ico_player1");
    ASSERT_EQ(Menu->CurrentPage->Focused, &Button("pickwz4"));
    Step();
    ASSERT_TRUE(Button("pickwz_window").Visible);
    ExpectConnected(*Menu->CurrentPage, "face picker", "pickwz");
    TWizMenuList& picker = *Menu->CurrentPage;
    picker.FocusButton("pickwz4");
    ASSERT_TRUE(picker.MoveFocus(2));
    EXPECT_EQ(picker.Focused, &Button("pickwz3"));
    ASSERT_TRUE(picker.MoveFocus(0));
    EXPECT_EQ(picker.Focused, &Button("pickwz0"));
    EXPECT_FALSE(picker.MoveFocus(0));
    Press("pickwz0");
    Step();
    ASSERT_FALSE(Button("pickwz0").Visible);

    // A client of a local-network game: the settings and the other players cannot be chosen.
    GameMan->HostRole = false;
    LobbySettings->Reset();
    LobbySettings->AddPlayer(u"Host", false, 7, false);
    TWizMenuList& lobby = ShowLobby();
    ASSERT_TRUE(Button("add_player_client").Visible);
    ASSERT_TRUE(Button("auto_start").Visible);
    ASSERT_FALSE(Button("limit_default").Visible);
    ASSERT_FALSE(Button("speed").Selectable);
    ExpectConnected(lobby, "client");
}

TEST_F(DemoMenuNetTest, ThePagesFitOnAScreenOf800By600WithoutOverlappingChoices) {
    // Pairs that never show at once, and the two parts of a speed pip, share their place.
    std::set<std::pair<std::string, std::string>> sharing = {
        {"add_player", "add_player_client"},
        {"limit_default", "auto_start"},
    };
    for (int32_t n = 0; n < 5; ++n) {
        sharing.insert({Numbered("speedbg_", n), Numbered("speed_", n)});
    }
    for (TWizMenuList* page : Menu->Pages) {
        std::vector<const TWizButton*> choices;
        for (const std::unique_ptr<TWizButton>& button : page->Buttons) {
            // The game puts the face picker around the player whose colour it changes. A text's place is its
            // caption, which the captions' own test measures.
            const bool text = std::all_of(button->Layers.begin(), button->Layers.end(), [](const TWizButtonLayer& l) {
                return l.TexturePath.empty() && !l.Caption.empty();
            });
            if (button->Name.starts_with("pickwz") || (text && !button->Selectable)) {
                continue;
            }
            EXPECT_TRUE(Inside(Bounds(*button), 380.0f, 280.0f))
                << "page " << page->PageType << " \"" << button->Name << "\" lies off the panel";
            if (button->Selectable) {
                choices.push_back(button.get());
            }
        }
        for (size_t a = 0; a < choices.size(); ++a) {
            for (size_t b = a + 1; b < choices.size(); ++b) {
                if (sharing.contains({choices[a]->Name, choices[b]->Name}) ||
                    sharing.contains({choices[b]->Name, choices[a]->Name})) {
                    continue;
                }
                EXPECT_FALSE(RectsOverlap(Bounds(*choices[a]), Bounds(*choices[b])))
                    << "page " << page->PageType << ": \"" << choices[a]->Name << "\" and \"" << choices[b]->Name
                    << "\" overlap";
            }
        }
    }

    // The face picker around any player's colour stays on the screen.
    TWizMenuList& lobby = Page(10);
    for (int32_t slot = 0; slot < 9; ++slot) {
        const TWizButton* colour = lobby.FindButton(Numbered("ico_player", slot));
        ASSERT_NE(colour, nullptr);
        for (const std::string& name : Join({Series("pickwz", 9), {"pickwz_window"}})) {
            const TWizButton* pick = lobby.FindButton(name);
            ASSERT_NE(pick, nullptr);
            TMyRect rect = Bounds(*pick);
            OffsetRectF(rect, colour->Position.X - lobby.FindButton("pickwz4")->Position.X,
                        colour->Position.Y - lobby.FindButton("pickwz4")->Position.Y);
            EXPECT_TRUE(Inside(rect, 400.0f, 300.0f)) << name << " around player " << slot;
        }
    }
}

// The caption of a layer showing the text stays inside its element (a chosen one within a margin, a text
// within its column) and on the panel; a word-wrapped caption takes two lines at most.
void ExpectFits(const TWizButton& button, const TWizButtonLayer& layer, const std::u16string& text) {
    const float width = TextWidth(text) * layer.CaptionScale;
    const float x = button.Position.X + layer.CaptionPos.X;
    const TMyRect bounds = Bounds(button);
    const float margin = button.Selectable ? 4.0f : 0.0f;
    const std::string shown(text.begin(), text.end());
    if (layer.WordWrap) {
        EXPECT_LE(width, 2.0f * (bounds.Right - bounds.Left)) << button.Name << ": \"" << shown << "\"";
        return;
    }
    const float left = AnchorPoint(x, 0.0f, width, 0.0f, layer.CaptionAlign).X;
    EXPECT_TRUE(left >= bounds.Left + margin && left + width <= bounds.Right - margin)
        << button.Name << ": \"" << shown << "\" runs out of its place";
    EXPECT_TRUE(left >= -380.0f && left + width <= 380.0f) << button.Name << ": \"" << shown << "\" leaves the panel";
}

TEST_F(DemoMenuNetTest, EveryCaptionHasAnEnglishTextThatFitsItsPlace) {
    const std::map<int32_t, std::u16string> english = EnglishTable();
    for (TWizMenuList* page : Menu->Pages) {
        for (const std::unique_ptr<TWizButton>& button : page->Buttons) {
            for (const TWizButtonLayer& layer : button->Layers) {
                // Marks such as the "x" of a remove button are no language keys.
                if (layer.Caption.size() <= 1) {
                    continue;
                }
                const int32_t entry = KeyEntry(layer.Caption);
                ASSERT_TRUE(english.contains(entry))
                    << "page " << page->PageType << " \"" << button->Name << "\" shows the missing entry " << entry;
                SCOPED_TRACE("page " + std::to_string(page->PageType));
                ExpectFits(*button, layer, english.at(entry));
            }
        }
    }

    // What the pages' code writes into them fits too: the longest texts of each place.
    struct Shown {
        int32_t PageType;
        std::string Name;
        std::u16string Text;
    };
    const auto text = [&](int32_t entry) { return english.at(entry); };
    std::vector<Shown> shown = {
        {9, "moder", text(1592)},
        {10, "moder", text(1592)},
        {9, "level_versions", text(1443)},
        {10, "level_versions", text(1443)},
        {9, "recommend", text(1583) + u", 2 - 9 " + text(1585)},
        {10, "level_scr", text(1764)},
        {10, "limit", text(1596) + u": 10.000 " + text(1597)},
        {7, "lan0", text(1763)},
        {11, "caption", text(1766)},
        {13, "caption", text(1624)},
        {17, "title", text(1634)},
        {17, "caption", text(1635)},
        {17, "ok", text(1637)},
        {43, "gamesc", u"12 " + text(1710)},
        {43, "playersc", u"120 " + text(1711)},
        {43, "status0", text(1716)},
        {43, "players0", u"8+1"},
        {44, "servers_cnt", text(1729)},
        {44, "ping0", text(1727)},
        {44, "ping1", u"999 " + text(1728)},
        {49, "response", text(1727)},
        {60, "status", text(1716)},
    };
    for (int32_t entry = 1604; entry <= 1609; ++entry) {
        shown.push_back({10, "change_ai_skill", text(entry)});
    }
    for (int32_t entry = 1715; entry <= 1722; ++entry) {
        shown.push_back({43, "status0", text(entry)});
    }
    for (const Shown& entry : shown) {
        const TWizButton* button = Page(entry.PageType).FindButton(entry.Name);
        ASSERT_NE(button, nullptr) << entry.Name;
        SCOPED_TRACE("page " + std::to_string(entry.PageType));
        ExpectFits(*button, button->Layers.at(0), entry.Text);
    }
}

TEST(DemoMenuNetTexts, GiveNoEntryASecondTextAndHoldEveryEntryThePagesShow) {
    // Every text any part of the demo data gives an entry, the language file's and the menu's.
    std::multimap<int32_t, std::u16string> others;
    for (const datagen::LanguageEntry& entry : datagen::EnglishTexts()) {
        const std::string placeholder = "T" + std::to_string(entry.Number);
        if (entry.Text != std::u16string(placeholder.begin(), placeholder.end())) {
            others.insert({entry.Number, entry.Text});
        }
    }
    for (const datagen::LanguageEntry& entry : datagen::DemoMenuTexts()) {
        others.insert({entry.Number, entry.Text});
    }
    std::set<int32_t> own;
    for (const datagen::LanguageEntry& entry : datagen::DemoMenuNetworkTexts()) {
        EXPECT_TRUE(own.insert(entry.Number).second) << "entry " << entry.Number << " twice";
        const auto [from, to] = others.equal_range(entry.Number);
        for (auto other = from; other != to; ++other) {
            EXPECT_EQ(other->second, entry.Text) << "entry " << entry.Number << " has another text elsewhere";
        }
        EXPECT_FALSE(entry.Text.empty()) << entry.Number;
        EXPECT_GE(entry.Number, 0);
        EXPECT_LE(entry.Number, 2000);
    }
    std::vector<int32_t> shown = {1764, 1443, 1591, 1592, 1596, 1441, 1763, 1766, 1772, 1723};
    for (const std::pair<int32_t, int32_t>& range : std::vector<std::pair<int32_t, int32_t>>{
             {1582, 1585}, {1604, 1610}, {1633, 1638}, {1624, 1627}, {1709, 1712}, {1715, 1722}, {1726, 1729}}) {
        for (int32_t entry = range.first; entry <= range.second; ++entry) {
            shown.push_back(entry);
        }
    }
    for (const int32_t entry : shown) {
        EXPECT_TRUE(own.contains(entry) || others.contains(entry)) << "entry " << entry << " has no text";
    }
    // The targets' units and the computer players' names were there before.
    for (const int32_t entry : {1597, 1598, 1060, 1079}) {
        EXPECT_TRUE(others.contains(entry)) << entry;
    }
}

} // namespace
} // namespace wx
