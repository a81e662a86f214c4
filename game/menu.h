#pragma once
// The in-game menu: its pages, which page is shown, whether the menu is on screen, and the navigation
// edges that the key handling sets between steps and the menu step consumes.
//
// The pages come from the menu file, which a later part of the game reads; until then the menu has no
// pages, and page switching keeps the current page (none).

#include <cstdint>
#include <string>
#include <vector>

namespace wx {

// The page of the match results.
constexpr int32_t MenuPageResults = 18;
// The hint page of a match type, shown before a profile's first challenges of that type.
constexpr int32_t MenuPageMatchHint = 34;

// One page of the menu.
class TWizMenuList {
public:
    // Gives the named button the focus; false when the page has no button of that name.
    bool FocusButton(const std::string& buttonName);

    int32_t PageType = 0;
    std::vector<std::string> ButtonNames;
    // Into ButtonNames; -1 when no button has the focus.
    int32_t FocusedButton = -1;
};

class TWizMenu {
public:
    TWizMenu();

    // Puts the menu on screen, except on a level that shows no menu and on the tutorial, where it is hidden.
    void Show();
    void Hide();
    // The menu's step, once per simulation step; while the menu is shown it also updates the sounds.
    void Update();
    // Shows the first page of the type; without one the current page stays.
    void GoToPage(int32_t pageType);
    void SelectPage(int32_t index);
    // The first page of the type, or nullptr.
    TWizMenuList* FindPage(int32_t pageType);
    void FillResolutionList(TWizMenuList* page, int32_t selectedMode);
    // Clears the navigation edges, their repeat counters and first-repeat flags.
    void ResetNavigation();
    void ClearNavigationEdges();
    // Keeps the freshly shown menu from taking the key press that opened it.
    void SetInputLock();
    // On the pages that take a name, a key other than the confirm edge gives the name field the focus.
    void CheckTextEntryFocus();
    // The main form's mouse events, in window pixels; kept in menu space in MousePos. Ignored while the menu
    // is hidden, without a page or while the chat line is open.
    void MouseDown(uint32_t shift, int32_t x, int32_t y);
    void MouseMove(uint32_t shift, int32_t x, int32_t y);

    bool Visible = false;
    std::vector<TWizMenuList> Pages;
    // nullptr while no page is shown.
    TWizMenuList* CurrentPage = nullptr;
    int32_t CurrentPageIndex = 0;
    // The type of the page shown before the current one; 1 when there was none.
    int32_t PreviousPageType = 1;
    // Steps during which the menu takes no input.
    int32_t InputLock = 0;
    // The visible menu area in menu units, and the same area scaled up to cover at least the design size.
    int32_t ViewWidth = DesignWidth;
    int32_t ViewHeight = DesignHeight;
    int32_t FullWidth = DesignWidth;
    int32_t FullHeight = DesignHeight;
    // The mouse in menu space, origin in the middle of the screen.
    float MouseX = 0.0f;
    float MouseY = 0.0f;
    static constexpr int32_t DesignWidth = 1024;
    static constexpr int32_t DesignHeight = 768;

    // The navigation edges: set for one step.
    bool NavUp = false;
    bool NavDown = false;
    bool NavLeft = false;
    bool NavRight = false;
    bool NavConfirm = false;
    bool NavEscape = false;
    bool NavDelete = false;
    bool NavTab = false;
    // Steps a key has been held, for auto-repeat.
    int32_t RepeatUp = 0;
    int32_t RepeatDown = 0;
    int32_t RepeatLeft = 0;
    int32_t RepeatRight = 0;
    int32_t RepeatConfirm = 0;
    bool FirstRepeatUp = false;
    bool FirstRepeatDown = false;
    bool FirstRepeatLeft = false;
    bool FirstRepeatRight = false;
    bool FirstRepeatConfirm = false;

private:
    bool TakesMouse() const;
    void MapMouse(int32_t x, int32_t y);
};

// The one menu, created by the start-up; nullptr before.
inline TWizMenu* WizMenu = nullptr;

} // namespace wx
