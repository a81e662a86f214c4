#pragma once
// A menu built in code with the pages a test names, over a real game manager and level: pages are pressed
// and stepped through the menu's own ButtonAction and Update, as the navigation does.

#include "core/declars.h"
#include "core/texts.h"
#include "game/game_fixture.h"
#include "game/game_man.h"
#include "game/menu.h"
#include "level/game_settings.h"
#include "level/level.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx::test {

class MenuPageFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        SavedTexts = LanguageTexts;
        Manager = std::make_unique<TGameMan>();
        GameMan = Manager.get();
        ASSERT_TRUE(Manager->LoadLevel("KOS1_Granon.map", 0));
        Menu = std::make_unique<TWizMenu>();
        WizMenu = Menu.get();
        Menu->Layers.emplace_back();
    }
    void TearDown() override {
        ClearKeyStates();
        WizMenu = nullptr;
        Menu.reset();
        GameMan = nullptr;
        Manager.reset();
        LanguageTexts = SavedTexts;
        GameFixture::TearDown();
    }

    // A page of the type whose buttons have the names, each with the layers; the first name keeps the focus.
    TWizMenuList& AddPage(int32_t type, const std::vector<std::string>& names, int32_t layers = 3) {
        auto page = std::make_unique<TWizMenuList>(Menu.get());
        page->PageType = type;
        for (const std::string& name : names) {
            TWizButton* button = page->AddButton();
            button->Name = name;
            button->Selectable = true;
            button->Layers.resize(static_cast<size_t>(layers));
        }
        page->SelectButton(0);
        TWizMenuList& added = *page;
        Menu->Layers[0].push_back(std::move(page));
        Menu->Pages.push_back(&added);
        return added;
    }

    // Puts the menu on screen at the page, ready to take presses.
    void Open(int32_t type) {
        Menu->Visible = true;
        Menu->GoToPage(type);
        ASSERT_EQ(Menu->CurrentPageType(), type);
        Menu->InTransition = false;
        Menu->ShowDelay = 0.0f;
        Menu->InputLock = 0;
    }

    // Presses a button of the current page; true when its own link is to be followed.
    bool Press(const std::string& name) {
        Menu->InputLock = 0;
        Menu->InTransition = false;
        return Menu->ButtonAction(Menu->CurrentPageType(), name);
    }

    void Step(int32_t steps = 1) {
        for (int32_t i = 0; i < steps; ++i) {
            Menu->Update();
        }
    }

    TWizButton& Button(const std::string& name) {
        TWizButton* button = Menu->Button(name);
        EXPECT_NE(button, nullptr) << name;
        static TWizButton missing(nullptr);
        return button != nullptr ? *button : missing;
    }

    std::u16string Caption(const std::string& name, int32_t layer = 0) {
        TWizButtonLayer* l = Button(name).Layer(layer);
        return l != nullptr ? l->Caption : u"<no layer>";
    }

    // The page switch a press started: its page at once, and the slide of its kind (kind 4: none).
    void ExpectSwitchTo(int32_t type, int32_t kind) {
        EXPECT_EQ(Menu->CurrentPageType(), type);
        if (kind == 4) {
            EXPECT_FALSE(Menu->InTransition);
            return;
        }
        EXPECT_TRUE(Menu->InTransition);
        const TMyPoint offsets[] = {{0.0f, 2000.0f}, {0.0f, -2000.0f}, {2000.0f, 0.0f}, {-2000.0f, 0.0f}};
        const TMyPoint expected = offsets[kind >= 0 && kind < 4 ? kind : 3];
        EXPECT_EQ(Menu->TransitionOffset.X, expected.X) << "kind " << kind;
        EXPECT_EQ(Menu->TransitionOffset.Y, expected.Y) << "kind " << kind;
    }

    std::unique_ptr<TGameMan> Manager;
    std::unique_ptr<TWizMenu> Menu;
    std::array<std::u16string, LanguageTextCount> SavedTexts;
};

} // namespace wx::test
