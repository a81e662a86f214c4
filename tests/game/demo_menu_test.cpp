// The demo data's menu as the game reads and uses it: the game's reader takes the file the demo data tool
// writes, the game's own focus search moves through every page by the arrow keys, and the program started
// on the demo data finds every picture the pages name.

#include "core/mass_file_stream.h"
#include "datagen/demo_menu.h"
#include "game/menu.h"
#include "media/tex_lib.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace wx {
namespace {

class DemoMenuFileTest : public testing::Test {
protected:
    void SetUp() override {
        TMassFileStream stream("Objects\\WX_Menu.mnu", datagen::DemoMenuFileBytes());
        ASSERT_TRUE(Menu.LoadFromStream(stream));
    }

    TWizMenu Menu;
};

TEST_F(DemoMenuFileTest, TheGameReadsNineLanguageLayersOfTheWrittenPagesWithTheirDefaultFocus) {
    const std::vector<datagen::MenuPageRecord> written = datagen::DemoMenuPages();
    ASSERT_EQ(Menu.Layers.size(), 9u);
    for (const auto& layer : Menu.Layers) {
        ASSERT_EQ(layer.size(), written.size());
    }
    for (size_t p = 0; p < written.size(); ++p) {
        const TWizMenuList& page = *Menu.Layers[0][p];
        ASSERT_EQ(page.PageType, written[p].PageType);
        ASSERT_EQ(page.ButtonCount(), static_cast<int32_t>(written[p].Buttons.size())) << "page " << page.PageType;
        for (size_t b = 0; b < written[p].Buttons.size(); ++b) {
            const TWizButton& button = *page.Buttons[b];
            const datagen::MenuButtonRecord& record = written[p].Buttons[b];
            EXPECT_EQ(button.Name, record.Name);
            EXPECT_EQ(button.TargetPage, record.TargetPage) << button.Name;
            EXPECT_EQ(button.LayerCount(), static_cast<int32_t>(record.Layers.size())) << button.Name;
            EXPECT_EQ(button.Selectable, record.Selectable) << button.Name;
            EXPECT_EQ(button.IsList, record.IsList) << button.Name;
        }
        if (page.Focused != nullptr &&
            std::any_of(page.Buttons.begin(), page.Buttons.end(), [](const auto& b) { return b->DefaultFocus; })) {
            EXPECT_TRUE(page.Focused->DefaultFocus) << "page " << page.PageType;
            EXPECT_TRUE(page.Focused->Selectable) << "page " << page.PageType;
            EXPECT_TRUE(page.Focused->Visible) << "page " << page.PageType;
        }
    }
    // Every button has an id of its own over the whole menu, so the links of one page never reach another.
    std::set<int32_t> ids;
    for (const auto& layer : Menu.Layers) {
        for (const auto& page : layer) {
            for (const auto& button : page->Buttons) {
                EXPECT_TRUE(ids.insert(button->Id).second) << button->Name;
            }
        }
    }
    EXPECT_EQ(Menu.CurrentPageType(), MenuPageMain);
}

TEST_F(DemoMenuFileTest, TheArrowKeysReachEverySelectableButtonOfEveryPageFromItsDefaultFocus) {
    for (const auto& owned : Menu.Layers[0]) {
        TWizMenuList& page = *owned;
        page.FocusDefault();
        // The lobby lays itself out by its players (its own tests walk it as the host and a client see it).
        if (page.Focused == nullptr || !page.Focused->Selectable || page.PageType == 10) {
            continue;
        }
        std::vector<int32_t> open{page.FocusedIndex};
        std::set<int32_t> reached{page.FocusedIndex};
        while (!open.empty()) {
            const int32_t from = open.back();
            open.pop_back();
            for (int32_t direction = 0; direction < 4; ++direction) {
                page.SelectButton(from);
                if (page.MoveFocus(direction) && reached.insert(page.FocusedIndex).second) {
                    open.push_back(page.FocusedIndex);
                }
            }
        }
        for (int32_t i = 0; i < page.ButtonCount(); ++i) {
            if (page.Buttons[static_cast<size_t>(i)]->Selectable) {
                EXPECT_TRUE(reached.contains(i))
                    << "page " << page.PageType << ": " << page.Buttons[static_cast<size_t>(i)]->Name;
            }
        }
    }
}

class DemoMenuProgramTest : public test::ProgramFixture {};

TEST_F(DemoMenuProgramTest, TheStartedGameFindsEveryPictureThePagesOfItsMenuName) {
    Start();
    ASSERT_TRUE(RunUntil([] { return !StartupPending && WizMenu != nullptr; }));
    ASSERT_NE(WizMenu->FindPage(MenuPageMain), nullptr);
    for (const TWizMenuList* page : WizMenu->Pages) {
        EXPECT_EQ(page->BackgroundPath.empty(), page->Background == nullptr) << "page " << page->PageType;
        for (const auto& button : page->Buttons) {
            for (const TWizButtonLayer& layer : button->Layers) {
                EXPECT_EQ(layer.TexturePath.empty(), layer.Texture == nullptr)
                    << "page " << page->PageType << " " << button->Name << " " << layer.TexturePath;
            }
        }
    }
}

} // namespace
} // namespace wx
