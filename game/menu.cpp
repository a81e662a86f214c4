#include "game/menu.h"

#include "core/declars.h"
#include "core/setup.h"
#include "core/trace.h"
#include "level/level.h"
#include "media/sounds.h"

#include <algorithm>
#include <array>

namespace wx {

namespace {

constexpr int32_t InputLockSteps = 20;
// Pages that announce something the player must not skip by holding a key.
constexpr int32_t LongInputLockSteps = 60;
constexpr std::array<int32_t, 11> LongInputLockPages{6, 12, 18, 42, 45, 47, 57, 58, 61, 63, 64};
// The pages on which a name is typed into the field "type_name".
constexpr std::array<int32_t, 3> NamePages{3, 15, 16};
// How far the flicker of the sounds moves on per sound update while a menu page is shown.
constexpr int32_t MenuSoundFlickerStep = 20;

} // namespace

bool TWizMenuList::FocusButton(const std::string& buttonName) {
    Trace(TraceMenu + 0);
    for (size_t i = 0; i < ButtonNames.size(); ++i) {
        if (ButtonNames[i] == buttonName) {
            FocusedButton = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

TWizMenu::TWizMenu() {
    Trace(TraceMenu + 1);
}

void TWizMenu::Show() {
    Trace(TraceMenu + 2);
    // The tutorial and levels without a menu keep the screen to themselves.
    if (CurrentLevel != nullptr && (CurrentLevel->Presentation || CurrentLevel->Key == "TUTORIAL")) {
        Visible = false;
        return;
    }
    Visible = true;
    SetInputLock();
}

void TWizMenu::Hide() {
    Trace(TraceMenu + 3);
    Visible = false;
}

void TWizMenu::Update() {
    Trace(TraceMenu + 4);
    // While a page is shown the sounds go on being updated even where no level steps (a paused match, the
    // wait for the other players): finished clicks give their buffers back and the music follows its volume.
    if (Visible && SoundMan != nullptr) {
        SoundMan->Update(SoundMan->MainListener, MenuSoundFlickerStep);
    }
    InputLock = std::max(InputLock - 1, 0);
    // The page logic comes with the menu file; the edges of this step are used up all the same.
    ClearNavigationEdges();
}

void TWizMenu::GoToPage(int32_t pageType) {
    Trace(TraceMenu + 5);
    for (size_t i = 0; i < Pages.size(); ++i) {
        if (Pages[i].PageType == pageType) {
            SelectPage(static_cast<int32_t>(i));
            return;
        }
    }
}

void TWizMenu::SelectPage(int32_t index) {
    Trace(TraceMenu + 6);
    if (Pages.empty()) {
        return;
    }
    PreviousPageType = CurrentPage != nullptr ? CurrentPage->PageType : 1;
    CurrentPageIndex = std::clamp(index, 0, static_cast<int32_t>(Pages.size()) - 1);
    CurrentPage = &Pages[static_cast<size_t>(CurrentPageIndex)];
    ResetNavigation();
}

TWizMenuList* TWizMenu::FindPage(int32_t pageType) {
    Trace(TraceMenu + 7);
    for (TWizMenuList& page : Pages) {
        if (page.PageType == pageType) {
            return &page;
        }
    }
    return nullptr;
}

void TWizMenu::FillResolutionList(TWizMenuList* page, int32_t selectedMode) {
    Trace(TraceMenu + 8);
    // The resolution list is a button of the options page, which the menu file brings.
    static_cast<void>(page);
    static_cast<void>(selectedMode);
}

void TWizMenu::ResetNavigation() {
    Trace(TraceMenu + 9);
    ClearNavigationEdges();
    RepeatUp = 0;
    RepeatDown = 0;
    RepeatLeft = 0;
    RepeatRight = 0;
    RepeatConfirm = 0;
    FirstRepeatUp = false;
    FirstRepeatDown = false;
    FirstRepeatLeft = false;
    FirstRepeatRight = false;
    FirstRepeatConfirm = false;
}

void TWizMenu::ClearNavigationEdges() {
    Trace(TraceMenu + 10);
    NavUp = false;
    NavDown = false;
    NavLeft = false;
    NavRight = false;
    NavConfirm = false;
    NavEscape = false;
    NavDelete = false;
    NavTab = false;
}

void TWizMenu::SetInputLock() {
    Trace(TraceMenu + 11);
    bool longLock = CurrentPage != nullptr && std::find(LongInputLockPages.begin(), LongInputLockPages.end(),
                                                        CurrentPage->PageType) != LongInputLockPages.end();
    InputLock = longLock ? LongInputLockSteps : InputLockSteps;
}

void TWizMenu::CheckTextEntryFocus() {
    Trace(TraceMenu + 12);
    if (CurrentPage == nullptr || NavConfirm || !AnyKeyPressedNow()) {
        return;
    }
    const int32_t type = CurrentPage->PageType;
    if (std::find(NamePages.begin(), NamePages.end(), type) != NamePages.end()) {
        CurrentPage->FocusButton("type_name");
    }
}

bool TWizMenu::TakesMouse() const {
    Trace(TraceMenu + 13);
    const bool chatOpen = CurrentLevel != nullptr && CurrentLevel->ChatOpen;
    return Visible && CurrentPage != nullptr && !chatOpen;
}

void TWizMenu::MapMouse(int32_t x, int32_t y) {
    Trace(TraceMenu + 14);
    // Window pixels of the display size the settings hold, centred, scaled to the visible menu area.
    const int32_t width = Setup != nullptr ? Setup->ResolutionX : DesignWidth;
    const int32_t height = Setup != nullptr ? Setup->ResolutionY : DesignHeight;
    if (width <= 0 || height <= 0) {
        return;
    }
    MouseX = static_cast<float>(static_cast<double>(ViewWidth) / width * (x - width / 2));
    MouseY = static_cast<float>(static_cast<double>(ViewHeight) / height * (y - height / 2));
}

void TWizMenu::MouseDown(uint32_t shift, int32_t x, int32_t y) {
    Trace(TraceMenu + 15);
    static_cast<void>(shift);
    if (!TakesMouse()) {
        return;
    }
    // The pages' buttons are hit-tested here once the menu file gives them places.
    MapMouse(x, y);
}

void TWizMenu::MouseMove(uint32_t shift, int32_t x, int32_t y) {
    Trace(TraceMenu + 16);
    static_cast<void>(shift);
    if (!TakesMouse()) {
        return;
    }
    MapMouse(x, y);
}

} // namespace wx
