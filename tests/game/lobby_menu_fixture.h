#pragma once
// A menu of the set-up, lobby and network pages built in code, driven through the menu step with a real
// game manager, an empty level (its typing buffer and step count) and settings in a temporary user folder.

#include "core/main_form.h"
#include "core/net_data_lock.h"
#include "core/setup.h"
#include "core/texts.h"
#include "game/game_fixture.h"
#include "game/game_man.h"
#include "game/menu.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "net/server_list.h"
#include "platform/displays.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wx::test {

class LobbyMenuFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        const std::filesystem::path user = Folder.Path() / "user";
        std::filesystem::create_directories(user);
        Settings = std::make_unique<TSetup>(user.string(), Displays);
        wx::Setup = Settings.get();
        Manager = std::make_unique<TGameMan>();
        GameMan = Manager.get();
        Level = std::make_unique<TLevel>();
        // The menu's timers count real steps at this speed.
        Level->GameSpeed = 1.0f;
        Menu = std::make_unique<TWizMenu>();
        WizMenu = Menu.get();
        Menu->Layers.emplace_back();
    }
    void TearDown() override {
        WizMenu = nullptr;
        Menu.reset();
        GameMan = nullptr;
        Manager.reset();
        Level.reset();
        wx::Setup = nullptr;
        Settings.reset();
        for (const auto& [entry, text] : SavedTexts) {
            LanguageTexts[static_cast<size_t>(entry)] = text;
        }
        {
            std::unique_lock lock(NetDataLock);
            ServerList.clear();
            PingCache.clear();
        }
        ServerChoice = 0;
        GameFixture::TearDown();
    }

    // A page of the type with selectable buttons of four layers each, laid out in a column; a "name>page"
    // entry links the button to that page (sliding).
    TWizMenuList& AddPage(int32_t pageType, const std::vector<std::string>& names) {
        auto page = std::make_unique<TWizMenuList>(Menu.get());
        page->PageType = pageType;
        float y = -300.0f;
        for (const std::string& entry : names) {
            TWizButton* button = page->AddButton();
            const size_t link = entry.find('>');
            button->Name = entry.substr(0, link);
            if (link != std::string::npos) {
                button->TargetPage = std::stoi(entry.substr(link + 1));
                button->Transition = 2;
            }
            button->Selectable = true;
            button->Position = {0.0f, y};
            button->Rect = {-40.0f, -8.0f, 40.0f, 8.0f};
            button->Layers.resize(4);
            y += 20.0f;
        }
        TWizMenuList& added = *page;
        Menu->Layers[0].push_back(std::move(page));
        return added;
    }
    // Shows the menu on that page.
    void Open(int32_t pageType) {
        Menu->SelectLayer(0);
        Menu->Visible = true;
        Menu->GoToPage(pageType);
        Settle();
    }
    // One menu step, as the main loop makes it.
    void Step(int32_t steps = 1) {
        for (int32_t i = 0; i < steps; ++i) {
            Menu->Update();
        }
    }
    // Steps until a page switch has slid into place.
    void Settle() {
        for (int32_t i = 0; i < 100 && Menu->InTransition; ++i) {
            Step();
        }
    }
    // The player confirms the button with the keyboard, once the page takes input.
    void Press(const std::string& name) {
        Settle();
        Menu->InputLock = 0;
        ASSERT_NE(Menu->CurrentPage, nullptr);
        TWizButton* button = Menu->CurrentPage->FindButton(name);
        ASSERT_NE(button, nullptr) << name;
        // Focusing a button closes the page's open lists, so a list that is open already keeps its focus.
        if (Menu->CurrentPage->Focused != button) {
            Menu->CurrentPage->FocusButton(name);
        }
        Menu->NavConfirm = true;
        Step();
        Settle();
    }
    // What the player has typed into the level's typing buffer, as the next step sees it.
    void Type(const std::u16string& text) {
        Level->TypedText = text;
        Step();
    }

    int32_t PageType() const { return Menu->CurrentPageType(); }
    TWizButton& Button(const std::string& name) {
        TWizButton* button = Menu->CurrentPage != nullptr ? Menu->CurrentPage->FindButton(name) : nullptr;
        EXPECT_NE(button, nullptr) << name;
        static TWizButton none(nullptr);
        return button != nullptr ? *button : none;
    }
    std::u16string CaptionOf(const std::string& name) {
        TWizButton& button = Button(name);
        return button.Layers.empty() ? std::u16string() : button.Layers[0].Caption;
    }
    bool Shown(const std::string& name) { return Button(name).Visible; }

    // Gives a language entry a text for the test; the old one comes back afterwards.
    void SetText(int32_t entry, const std::u16string& text) {
        SavedTexts.emplace(entry, LanguageTexts[static_cast<size_t>(entry)]);
        LanguageTexts[static_cast<size_t>(entry)] = text;
    }

    // The game starts as the menu's main-menu choice leaves it: a split-screen game this machine decides.
    void EnterSplitScreen() {
        Manager->NetworkGame = true;
        Manager->ServerMode = false;
        Manager->HostRole = true;
        LobbySettings->Reset();
    }

    FakeDisplayEnumerator Displays;
    std::unique_ptr<TSetup> Settings;
    std::unique_ptr<TGameMan> Manager;
    std::unique_ptr<TLevel> Level;
    std::unique_ptr<TWizMenu> Menu;
    std::map<int32_t, std::u16string> SavedTexts;
};

} // namespace wx::test
