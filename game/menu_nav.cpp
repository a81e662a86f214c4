// The menu step and the way input reaches the pages.
//
// Input arrives in two ways. Between simulation steps the main form's key events set one-step edges
// (NavUp .. NavEscape) and its mouse events call MouseDown and MouseMove; once per step the main loop calls
// Update, whose HandleInput consumes the edges. HandleInput always ends with PollNavigation, which clears
// the edges and prepares those of the next step from the key tables and the joysticks: Tab, the joystick
// directions and buttons, and the auto-repeat of a held direction (once on the press, again after 31 steps,
// then every 11) or of the joystick's confirm button (after 31, then every 5).
//
// Pages switch by sliding transitions of 15 steps; while one runs the menu takes no input. Every page
// entry sets an input lock during which button presses and links are ignored, so that a key still held
// from the previous page does not press a button of the new one.

#include "game/menu.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/joystick.h"
#include "core/main_form.h"
#include "core/setup.h"
#include "core/texts.h"
#include "core/trace.h"
#include "game/game_man.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/sounds.h"
#include "platform/app.h"
#include "platform/keyboard.h"
#include "world/particle_system.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace wx {

namespace {

constexpr int32_t PageLobby = 10;
constexpr int32_t PageKeyCapture = 24;
constexpr int32_t PageGameDetails = 48;
constexpr int32_t PageManualServer = 69;

// A chain of neighbour links through invisible buttons is followed this many times beyond the first link.
constexpr int32_t MostNeighbourHops = 101;
// The geometric search accepts a candidate this far on the wrong side, in every direction alike.
constexpr float NeighbourSlack = 10.0f;

// Steps a direction is held before it repeats: the first time, and every time after.
constexpr int32_t FirstDirectionRepeat = 30;
constexpr int32_t NextDirectionRepeat = 10;
constexpr int32_t FirstConfirmRepeat = 30;
constexpr int32_t NextConfirmRepeat = 4;

// The joystick whose bindings name the menu's buttons, and their key slots.
constexpr int32_t MenuJoystickDevice = 3;

constexpr int32_t TransitionSteps = 15;
constexpr int32_t InstantTransition = 4;
constexpr float TransitionDistance = 2000.0f;

constexpr int32_t ShortInputLock = 20;
constexpr int32_t LongInputLock = 60;

constexpr float PageEntryTimer = 150.0f;
constexpr float SliderStep = 5.0f;

// The held left button presses again from this many mouse steps on, every fifth step, while the pointer
// stays this close to where it went down.
constexpr int32_t HeldClickStart = 19;
constexpr int32_t HeldClickPeriod = 5;
constexpr int32_t HeldClickReach = 5;

constexpr int32_t SparkleTicksPerStep = 20;
constexpr double SparkleAreaRate = 5000.0;
constexpr int32_t SparkleRateOfLargeButton = 2;
constexpr int32_t SparkleRateWithoutArea = 5;

constexpr int32_t LobbyRefreshPeriod = 250;
constexpr int32_t LobbyRefreshPhase = 10;

bool InList(int32_t value, std::initializer_list<int32_t> list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool ChatInputOpen() {
    Trace(TraceMenu + 200);
    return CurrentLevel != nullptr && CurrentLevel->ChatOpen;
}

uint32_t SystemTickCount() {
    Trace(TraceMenu + 201);
    if (TLevel::FrameHooks.TickCount) {
        return TLevel::FrameHooks.TickCount();
    }
    return static_cast<uint32_t>(MonotonicClock{}.NowMs());
}

// The button a link id names; ids of 0 and below name none.
TWizButton* LinkedButton(TWizMenuList& page, int32_t id) {
    Trace(TraceMenu + 202);
    return id > 0 ? page.ButtonById(id) : nullptr;
}

// The button reached from b in direction 0 up, 1 down, 2 left, 3 right, 4 tab next, 5 tab previous.
TWizButton* Neighbour(TWizMenuList& page, const TWizButton& b, int32_t direction) {
    Trace(TraceMenu + 203);
    switch (direction) {
    case 0:
        return LinkedButton(page, b.NeighbourUp);
    case 1:
        return LinkedButton(page, b.NeighbourDown);
    case 2:
        return LinkedButton(page, b.NeighbourLeft);
    case 3:
        return LinkedButton(page, b.NeighbourRight);
    case 4:
        return LinkedButton(page, b.TabNext);
    case 5:
        return b.Id > 0 ? page.ButtonByTabNext(b.Id) : nullptr;
    default:
        return nullptr;
    }
}

// The point the geometric search measures from: the position plus half the rectangle's size.
TMyPoint SearchPoint(const TWizButton& b) {
    return {b.Position.X + (b.Rect.Right - b.Rect.Left) * 0.5f, b.Position.Y + (b.Rect.Bottom - b.Rect.Top) * 0.5f};
}

// One held control's repeat: not held resets it; held counts the steps and sets the edge once the count
// passes the delay, the first delay before the first repeat and the next one after it.
void StepRepeat(bool held, int32_t& counter, bool& firstRepeat, bool& edge, int32_t firstDelay, int32_t nextDelay) {
    Trace(TraceMenu + 204);
    if (!held) {
        counter = 0;
        firstRepeat = true;
        return;
    }
    ++counter;
    if (counter > (firstRepeat ? firstDelay : nextDelay)) {
        edge = true;
        counter = 0;
        firstRepeat = false;
    }
}

int32_t WrapIndex(int32_t value, int32_t count) {
    const int32_t r = value % count;
    return r < 0 ? r + count : r;
}

bool ShiftHeld() {
    return KeyHeld(VkShift) || KeyHeld(VkLeftShift) || KeyHeld(VkRightShift);
}

// The joystick binding of the menu device's key slot; 0 without settings.
int32_t MenuJoystickBinding(int32_t slot) {
    if (Setup == nullptr) {
        return 0;
    }
    return Setup->DeviceKeys[static_cast<size_t>(MenuJoystickDevice)][static_cast<size_t>(slot)];
}

struct TKeyEntry {
    int32_t Code;
    int32_t Entry;
};

// Keys named by a language entry.
constexpr TKeyEntry KeyEntries[] = {
    {8, 81},  {9, 80},  {13, 78}, {20, 89}, {32, 79}, {33, 86},   {34, 87},   {35, 85},   {36, 84},   {37, 71},
    {38, 73}, {39, 72}, {40, 74}, {45, 82}, {46, 83}, {160, 122}, {161, 123}, {162, 120}, {163, 121},
};

struct TKeySymbol {
    int32_t Code;
    const char16_t* Text;
};

// Keys named by their symbol. The punctuation keys are named by the key cap of the physical key the
// keyboard layer maps to each code (semicolon 186, equals 187, minus 189, slash 191, grave 192, brackets
// 219 and 221, backslash 220; 226 is the extra key beside the left Shift).
constexpr TKeySymbol KeySymbols[] = {
    {106, u"NUM *"}, {107, u"NUM +"}, {109, u"NUM -"}, {110, u"NUM ."}, {111, u"NUM /"}, {186, u";"},
    {187, u"="},     {188, u","},     {189, u"-"},     {190, u"."},     {191, u"/"},     {192, u"`"},
    {219, u"["},     {220, u"\\"},    {221, u"]"},     {222, u"'"},     {226, u"\\"},
};

constexpr int32_t JoystickCodeLast = 65999;
constexpr int32_t JoystickDirectionEntry = 67;
constexpr int32_t JoystickButtonEntry = 66;
constexpr int32_t MouseFirstEntry = 110;

std::u16string Entry(int32_t n) {
    return LanguageTexts[static_cast<size_t>(n)];
}

std::u16string KeyboardKeyName(int32_t code) {
    Trace(TraceMenu + 205);
    for (const TKeyEntry& k : KeyEntries) {
        if (k.Code == code) {
            return Entry(k.Entry);
        }
    }
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
        return std::u16string(1, static_cast<char16_t>(code));
    }
    if (code >= 96 && code <= 105) {
        return u"NUM " + std::u16string(1, static_cast<char16_t>(u'0' + (code - 96)));
    }
    for (const TKeySymbol& k : KeySymbols) {
        if (k.Code == code) {
            return k.Text;
        }
    }
    return {};
}

std::u16string NumberText(int32_t n) {
    std::u16string text;
    for (const char c : std::to_string(n)) {
        text.push_back(static_cast<char16_t>(c));
    }
    return text;
}

} // namespace

// ---- Lists ----

void TWizButton::ToggleList() {
    Trace(TraceMenu + 206);
    if (!ListOpen) {
        ListOpen = true;
        SavedItem = ItemIndex;
        // Kept inside the items, so that the rows drawn from it never index outside them.
        TopItem = CyclicList && ItemCount > 0 ? WrapIndex(ItemIndex, ItemCount) : 0;
        return;
    }
    // A click on an arrow of a cyclic list scrolls it and leaves it open.
    if (CyclicList && (ArrowUpHit || ArrowDownHit)) {
        return;
    }
    CloseList(true);
}

void TWizButton::ListClick(float x, float y) {
    Trace(TraceMenu + 207);
    static_cast<void>(x);
    ArrowUpHit = false;
    ArrowDownHit = false;
    const int32_t height = RowHeight();
    if (height <= 0 || VisibleRows <= 0) {
        return;
    }
    // Row r lies RowHeight × (r - AnchorRow) below the rectangle; the row of a point is the one whose
    // middle is nearest to it.
    const float middle = Position.Y + (Rect.Top + Rect.Bottom) * 0.5f;
    const double rows = std::floor(static_cast<double>(y - middle) / static_cast<double>(height) + 0.5);
    const int32_t row = TruncInt(rows) + AnchorRow;
    if (CyclicList && row == -1) {
        ArrowUpHit = true;
        return;
    }
    if (CyclicList && row == VisibleRows) {
        ArrowDownHit = true;
        return;
    }
    if (row < 0 || row >= VisibleRows || ItemCount <= 0) {
        return;
    }
    ItemIndex = WrapIndex(TopItem + row, ItemCount);
}

void TWizButton::CloseList(bool keep) {
    Trace(TraceMenu + 208);
    if (!ListOpen) {
        return;
    }
    ListOpen = false;
    if (keep) {
        SavedItem = ItemIndex;
    } else {
        ItemIndex = SavedItem;
    }
}

void TWizButton::StepItem(bool up) {
    Trace(TraceMenu + 209);
    if (ItemCount <= 0) {
        return;
    }
    const int32_t item = ItemIndex + (up ? -1 : 1);
    if (!CyclicList) {
        ItemIndex = std::clamp(item, 0, ItemCount - 1);
        TopItem = 0;
        return;
    }
    ItemIndex = WrapIndex(item, ItemCount);
    const int32_t rows = std::max(VisibleRows, 1);
    // The window of rows starts at TopItem and may wrap past the last item.
    const int32_t top = WrapIndex(TopItem, ItemCount);
    const bool shown = WrapIndex(ItemIndex - top, ItemCount) < rows;
    if (!shown) {
        TopItem = up ? ItemIndex : WrapIndex(ItemIndex - rows + 1, ItemCount);
    }
}

void TWizButton::FollowLink() {
    Trace(TraceMenu + 210);
    if (Page == nullptr || Page->Menu == nullptr || Page->Menu->InputLock > 0 || TargetPage == 0) {
        return;
    }
    Page->Menu->StartTransition(TargetPage, Transition);
}

bool TWizMenuList::CloseLists(bool keep) {
    Trace(TraceMenu + 211);
    bool wasOpen = false;
    for (auto& b : Buttons) {
        if (b->ListOpen) {
            wasOpen = true;
            b->CloseList(keep);
        }
    }
    return wasOpen;
}

// ---- Focus ----

bool TWizMenuList::MoveFocus(int32_t direction) {
    Trace(TraceMenu + 212);
    TWizButton* focused = Focused;
    if (focused == nullptr || direction < 0 || direction > 5) {
        return false;
    }
    const bool tab = direction >= 4;
    if (focused->IsList && focused->ListOpen) {
        focused->ArrowUpHit = false;
        focused->ArrowDownHit = false;
        if (!tab) {
            focused->StepItem(direction == 0 || direction == 2);
        }
        return true;
    }

    TWizButton* target = nullptr;
    const bool linked = focused->NeighbourLeft != 0 || focused->NeighbourRight != 0 || focused->NeighbourUp != 0 ||
                        focused->NeighbourDown != 0;
    if (linked) {
        target = Neighbour(*this, *focused, direction);
        for (int32_t hops = 0; target != nullptr && !target->Visible && hops < MostNeighbourHops; ++hops) {
            target = Neighbour(*this, *target, direction);
        }
        if (target == nullptr || target == focused) {
            return false;
        }
    } else {
        if (tab) {
            return false;
        }
        const TMyPoint from = SearchPoint(*focused);
        double best = std::numeric_limits<double>::infinity();
        for (auto& candidate : Buttons) {
            TWizButton* b = candidate.get();
            if (b == focused || !b->Visible || !b->Selectable) {
                continue;
            }
            const TMyPoint to = SearchPoint(*b);
            const float dx = to.X - from.X;
            const float dy = to.Y - from.Y;
            const bool accepted = (direction == 0 && dy <= NeighbourSlack) ||
                                  (direction == 1 && dy >= NeighbourSlack) ||
                                  (direction == 2 && dx <= NeighbourSlack) || (direction == 3 && dx >= NeighbourSlack);
            if (!accepted) {
                continue;
            }
            const double distance =
                static_cast<double>(dx) * static_cast<double>(dx) + static_cast<double>(dy) * static_cast<double>(dy);
            if (distance < best) {
                best = distance;
                target = b;
            }
        }
        if (target == nullptr) {
            return false;
        }
    }
    SelectButton(IndexOf(target));
    // The focus flash.
    GameMouse.StartClickTimer();
    return true;
}

// ---- The menu step ----

void TWizMenu::Update() {
    Trace(TraceMenu + 213);
    EscapeSeenThisStep = NavEscape;
    // Clicks end and the music follows its volume even while a paused match runs no level step.
    if (Visible && SoundMan != nullptr) {
        SoundMan->Update(SoundMan->MainListener, 20);
    }
    ++MenuSteps;
    // Menu timers run at real speed whatever the level's speed.
    const float speed = CurrentLevel != nullptr ? CurrentLevel->GameSpeed : 1.0f;
    const float factor = speed <= 0.01f ? 1.0f : 1.0f / speed;
    if (ShowDelay > 0.0f) {
        ShowDelay -= factor;
        if (ShowDelay > 0.0f) {
            // Nothing shows yet: what was pressed meanwhile is dropped, not kept for the page.
            PollNavigation();
            return;
        }
        ShowDelay = 0.0f;
    }
    ParticleTimer -= factor;
    if (InTransition) {
        AdvanceTransition();
    }
    if (CurrentLevel != nullptr && CurrentLevel->ReplayMode && !Visible) {
        GoToPage(MenuPageReplay);
        Show();
    }
    InputLock = std::max(InputLock - 1, 0);
    RefreshLobbyReady();
    if (CurrentPage != nullptr) {
        CurrentPage->UpdateHint(StepsDue);
    }
    HandleInput();
    RepeatHeldClick();
    UpdateFocusParticles();
    UpdatePage();
}

void TWizMenu::AdvanceTransition() {
    Trace(TraceMenu + 214);
    ++TransitionStep;
    if (TransitionStep >= TransitionLength) {
        InTransition = false;
    }
}

void TWizMenu::RefreshLobbyReady() {
    Trace(TraceMenu + 215);
    if (!AutoReady || GameMan == nullptr || GameMan->InMatch || CurrentPageType() != PageLobby ||
        CurrentLevel == nullptr || CurrentLevel->Tick % LobbyRefreshPeriod != LobbyRefreshPhase) {
        return;
    }
    // The authority and a dedicated-server game's owner start the match themselves; every other player
    // tells again, now and then, that it is ready, so that a lost message does not hold the start up.
    if (GameMan->IsAuthority() || (GameMan->ServerMode && GameMan->IsLocalPlayerFirst())) {
        return;
    }
    const TMultiPlayer* own = LobbySettings != nullptr ? LobbySettings->LocalSlot : nullptr;
    if (own != nullptr) {
        GameMan->SendPlayerSetup(own->Key, own->TeamId, own->AISkill, std::u16string(), true);
    }
}

void TWizMenu::RepeatHeldClick() {
    Trace(TraceMenu + 216);
    const TGameMouse& mouse = GameMouse;
    if (!mouse.LeftButton || mouse.LeftHeld <= HeldClickStart || mouse.LeftHeld % HeldClickPeriod != 0) {
        return;
    }
    if (std::abs(mouse.X - mouse.PressX) > HeldClickReach || std::abs(mouse.Y - mouse.PressY) > HeldClickReach) {
        return;
    }
    if (TakesMouse()) {
        MousePress(ShiftButtonLeft);
    }
}

void TWizMenu::UpdateFocusParticles() {
    Trace(TraceMenu + 217);
    if (!Visible || CurrentLevel == nullptr || CurrentLevel->MenuSparkle == nullptr) {
        return;
    }
    TParticleSystem& sparkle = *CurrentLevel->MenuSparkle;
    TParticleSystem_Emiter& emitter = *sparkle.Emiter;
    const TWizButton* focused = CurrentPage != nullptr ? CurrentPage->Focused : nullptr;
    if (focused != nullptr && focused->Selectable) {
        const TMyRect r = focused->BoundsRect();
        const float width = r.Right - r.Left;
        const float height = r.Bottom - r.Top;
        emitter.SetEmitRect(r.Left, r.Top, width, height);
        if (width == 0.0f || height == 0.0f) {
            emitter.Interval = SparkleRateWithoutArea;
        } else {
            // A larger button sparkles more often.
            const int32_t rate = RoundInt(SparkleAreaRate / (static_cast<double>(width) * static_cast<double>(height)));
            emitter.Interval = rate < 1 ? SparkleRateOfLargeButton : rate;
        }
    } else {
        emitter.Interval = 0;
    }
    SparkleRandom.RandSeed = SystemTickCount();
    TRandomScope own(SparkleRandom);
    sparkle.Advance(SparkleTicksPerStep);
}

void TWizMenu::UpdatePage() {
    Trace(TraceMenu + 218);
    if (CurrentPage == nullptr) {
        return;
    }
    // Only a page that takes a name keeps the level's typing on: each such page switches it on again in its
    // own update, so that keys pressed in a match after a name page has gone are no text.
    if (CurrentLevel != nullptr) {
        CurrentLevel->NameEntry = false;
    }
    const int32_t type = CurrentPage->PageType;
    if (CareerUpdate(type) || LobbyUpdate(type) || NetworkUpdate(type) || OptionsUpdate(type)) {
        return;
    }
    PlayUpdate(type);
}

void TWizMenu::HandleInput() {
    Trace(TraceMenu + 219);
    EscapeSeenThisStep = EscapeSeenThisStep || NavEscape;
    if (CurrentPage == nullptr || InTransition || ChatInputOpen() || ShowDelay > 0.0f) {
        PollNavigation();
        return;
    }
    TWizMenuList* page = CurrentPage;
    const int32_t pageType = page->PageType;

    // The main menu gives way to the level playing behind it.
    if (NavEscape && Visible && pageType == MenuPageMain) {
        Hide();
        ClearNavigationEdges();
        PollNavigation();
        return;
    }
    if (!Visible) {
        const bool inMatch = GameMan != nullptr && GameMan->InMatch;
        if (NavEscape && inMatch && CurrentLevel != nullptr && CurrentLevel->CountdownLeft <= 0) {
            GoToPage(MenuPagePause);
            Show();
            // The single-player career stops while its pause menu shows; a network game goes on.
            if (!GameMan->NetworkGame && !GameMan->Paused) {
                GameMan->TogglePause(MatchSettings != nullptr ? MatchSettings->LocalIndex : 0);
            }
            ClearNavigationEdges();
        } else if (!inMatch && AnyKeyPressedNow()) {
            if (CurrentLevel != nullptr && CurrentLevel->Key != "TUTORIAL" && CurrentLevel->Tick > 2) {
                Show();
            }
            ClearNavigationEdges();
        }
        PollNavigation();
        return;
    }
    if (pageType == PageKeyCapture) {
        CaptureKeyStep();
        PollNavigation();
        return;
    }

    TWizButton* before = page->Focused;
    if (NavEscape) {
        if (!page->CloseLists(false)) {
            EscapePressed();
        }
        ClearNavigationEdges();
        ClearKeyStates();
    }
    if (CurrentPage != page) {
        PollNavigation();
        return;
    }
    if (TWizButton* slider = page->Focused; slider != nullptr && slider->HasSlider()) {
        const bool lower = NavLeft || KeyHeld(WheelDownKey);
        const bool raise = NavRight || KeyHeld(WheelUpKey);
        if (lower || raise) {
            float value = slider->Value + (raise ? SliderStep : 0.0f) - (lower ? SliderStep : 0.0f);
            value = std::clamp(value, 0.0f, 100.0f);
            if (value != slider->Value) {
                slider->Value = value;
                ApplySlider(*slider);
            }
        }
    }
    if (NavConfirm && Visible && page->Focused != nullptr) {
        TWizButton* pressed = page->Focused;
        if (pressed->IsList) {
            pressed->ToggleList();
        } else {
            page->CloseLists(false);
        }
        if (ButtonAction(pageType, pressed->Name)) {
            pressed->FollowLink();
        }
    }
    if (CurrentPage != page) {
        PollNavigation();
        return;
    }
    if (NavUp) {
        page->MoveFocus(0);
    }
    if (NavDown) {
        page->MoveFocus(1);
    }
    if (NavLeft) {
        page->MoveFocus(2);
    }
    if (NavRight) {
        page->MoveFocus(3);
    }
    if (page->Focused != nullptr && page->Focused->IsList && page->Focused->ListOpen) {
        if (KeyHeld(WheelUpKey)) {
            page->MoveFocus(0);
        } else if (KeyHeld(WheelDownKey)) {
            page->MoveFocus(1);
        }
    }
    if (NavTab) {
        page->MoveFocus(ShiftHeld() ? 5 : 4);
    }
    // The focus never rests on a button that cannot take it: the neighbours first, else where it was.
    const auto usable = [](const TWizButton* b) { return b == nullptr || (b->Visible && b->Selectable); };
    if (!usable(page->Focused)) {
        for (int32_t direction = 0; direction < 4 && !usable(page->Focused); ++direction) {
            page->MoveFocus(direction);
        }
        if (!usable(page->Focused) && before != nullptr && page->IndexOf(before) >= 0) {
            page->SelectButton(page->IndexOf(before));
        }
    }
    PollNavigation();
}

void TWizMenu::PollNavigation() {
    Trace(TraceMenu + 220);
    ClearNavigationEdges();
    NavTab = KeyPressedNow(VkTab);
    bool upHeld = KeyHeld(VkUp);
    bool downHeld = KeyHeld(VkDown);
    bool leftHeld = KeyHeld(VkLeft);
    bool rightHeld = KeyHeld(VkRight);
    for (int32_t slot = 0; slot < 2; ++slot) {
        const TJoystick& stick = Joysticks.ByKeySlot(slot);
        if (!stick.Present) {
            continue;
        }
        NavUp = NavUp || stick.UpPressed();
        NavDown = NavDown || stick.DownPressed();
        NavLeft = NavLeft || stick.LeftPressed();
        NavRight = NavRight || stick.RightPressed();
        upHeld = upHeld || stick.UpHeld();
        downHeld = downHeld || stick.DownHeld();
        leftHeld = leftHeld || stick.LeftHeld();
        rightHeld = rightHeld || stick.RightHeld();
    }
    // One direction repeats at a time: up before down before left before right.
    downHeld = downHeld && !upHeld;
    leftHeld = leftHeld && !upHeld && !downHeld;
    rightHeld = rightHeld && !upHeld && !downHeld && !leftHeld;
    StepRepeat(upHeld, RepeatUp, FirstRepeatUp, NavUp, FirstDirectionRepeat, NextDirectionRepeat);
    StepRepeat(downHeld, RepeatDown, FirstRepeatDown, NavDown, FirstDirectionRepeat, NextDirectionRepeat);
    StepRepeat(leftHeld, RepeatLeft, FirstRepeatLeft, NavLeft, FirstDirectionRepeat, NextDirectionRepeat);
    StepRepeat(rightHeld, RepeatRight, FirstRepeatRight, NavRight, FirstDirectionRepeat, NextDirectionRepeat);

    const bool joystick = Joysticks.ByKeySlot(0).Present;
    if (joystick) {
        const int32_t confirm = MenuJoystickBinding(KeySlotJump);
        NavConfirm = KeyPressedNow(confirm);
        StepRepeat(KeyHeld(confirm), RepeatConfirm, FirstRepeatConfirm, NavConfirm, FirstConfirmRepeat,
                   NextConfirmRepeat);
    } else {
        StepRepeat(false, RepeatConfirm, FirstRepeatConfirm, NavConfirm, FirstConfirmRepeat, NextConfirmRepeat);
    }
    // The key tables still hold this step's Escape press, which the main form's edge already brought.
    NavEscape = (KeyPressedNow(VkEscape) && !EscapeSeenThisStep) ||
                (joystick && KeyPressedNow(MenuJoystickBinding(KeySlotMenu)));
    EscapeSeenThisStep = false;
}

void TWizMenu::EscapePressed() {
    Trace(TraceMenu + 221);
    if (CurrentPage == nullptr) {
        return;
    }
    if (CurrentPage->PageType == PageLobby && PickerPlayerKey != -1) {
        HideFacePicker();
        return;
    }
    TWizMenuList* page = CurrentPage;
    page->CloseLists(false);
    for (auto& b : page->Buttons) {
        if (b->EscapeButton) {
            TWizButton* pressed = b.get();
            if (ButtonAction(page->PageType, pressed->Name)) {
                pressed->FollowLink();
            }
            return;
        }
    }
}

void TWizMenu::ResetNavigation() {
    Trace(TraceMenu + 222);
    ClearNavigationEdges();
    RepeatUp = RepeatDown = RepeatLeft = RepeatRight = RepeatConfirm = 0;
    // As for a key that is not held: a key held on into the new page waits the long delay first.
    FirstRepeatUp = FirstRepeatDown = FirstRepeatLeft = FirstRepeatRight = FirstRepeatConfirm = true;
}

void TWizMenu::ClearNavigationEdges() {
    Trace(TraceMenu + 223);
    NavUp = NavDown = NavLeft = NavRight = NavConfirm = NavEscape = NavDelete = NavTab = false;
}

// ---- Pages ----

void TWizMenu::StartTransition(int32_t pageType, int32_t kind) {
    Trace(TraceMenu + 224);
    if (kind == InstantTransition) {
        GoToPage(pageType);
        InTransition = false;
        return;
    }
    if (Pages.empty()) {
        return;
    }
    // The time the switch takes must not turn into catch-up steps.
    FrameClockReset();
    TransitionStep = 0;
    TransitionLength = TransitionSteps;
    if (!InTransition && CurrentLevel != nullptr) {
        CurrentLevel->PlayMenuScrollSound();
    }
    InTransition = true;
    switch (kind) {
    case 0:
        TransitionOffset = {0.0f, TransitionDistance};
        break;
    case 1:
        TransitionOffset = {0.0f, -TransitionDistance};
        break;
    case 2:
        TransitionOffset = {TransitionDistance, 0.0f};
        break;
    default:
        TransitionOffset = {-TransitionDistance, 0.0f};
        break;
    }
    FromPageIndex = CurrentPageIndex;
    ToPageIndex = 0;
    for (size_t i = 0; i < Pages.size(); ++i) {
        if (Pages[i]->PageType == pageType) {
            ToPageIndex = static_cast<int32_t>(i);
            break;
        }
    }
    SelectPage(ToPageIndex);
    FrameClockReset();
}

bool TWizMenu::ButtonAction(int32_t pageType, const std::string& name) {
    Trace(TraceMenu + 225);
    if (InputLock > 0 || name.empty() || !Visible || ShowDelay > 0.0f || CurrentPage == nullptr) {
        return true;
    }
    if (InTransition) {
        AdvanceTransition();
    }
    if (CurrentLevel != nullptr) {
        CurrentLevel->PlayMenuTickSound();
    }
    if (const std::optional<bool> r = CareerAction(pageType, name)) {
        return *r;
    }
    if (const std::optional<bool> r = LobbyAction(pageType, name)) {
        return *r;
    }
    if (const std::optional<bool> r = NetworkAction(pageType, name)) {
        return *r;
    }
    if (const std::optional<bool> r = OptionsAction(pageType, name)) {
        return *r;
    }
    if (const std::optional<bool> r = PlayAction(pageType, name)) {
        return *r;
    }
    return true;
}

void TWizMenu::PageEntered(int32_t newType, int32_t previousType) {
    Trace(TraceMenu + 226);
    if (!Visible || CurrentPage == nullptr) {
        return;
    }
    ParticleTimer = PageEntryTimer;
    if (CurrentLevel != nullptr && CurrentLevel->MenuSparkle != nullptr) {
        CurrentLevel->MenuSparkle->ReleaseAll();
    }
    CurrentPage->CloseLists(false);
    CurrentPage->ResetHint();
    SetInputLock();
    if (CareerEnter(newType, previousType) || LobbyEnter(newType, previousType) ||
        NetworkEnter(newType, previousType) || OptionsEnter(newType, previousType)) {
        return;
    }
    PlayEnter(newType, previousType);
}

void TWizMenu::SetInputLock() {
    Trace(TraceMenu + 227);
    // Notices and confirmations wait longer, so that a key still held from the match cannot dismiss them.
    InputLock = InList(CurrentPageType(), {6, 12, 18, 42, 45, 47, 57, 58, 61, 63, 64}) ? LongInputLock : ShortInputLock;
}

void TWizMenu::CheckTextEntryFocus() {
    Trace(TraceMenu + 228);
    if (CurrentPage == nullptr || !InList(CurrentPage->PageType, {3, 15, 16})) {
        return;
    }
    if (!AnyKeyPressedNow() || NavConfirm) {
        return;
    }
    const int32_t index = CurrentPage->IndexOfButton("type_name");
    if (index >= 0 && CurrentPage->FocusedIndex != index) {
        CurrentPage->SelectButton(index);
    }
}

void TWizMenu::BindTextEntry(int32_t pageType, const std::string& buttonName) {
    Trace(TraceMenu + 229);
    if (CurrentLevel == nullptr) {
        return;
    }
    const std::u16string* field = nullptr;
    if (pageType == PageGameDetails) {
        if (buttonName == "game_name") {
            field = &EditGameName;
        } else if (buttonName == "game_desc") {
            field = &EditGameDesc;
        } else if (buttonName == "game_pass") {
            field = &EditGamePass;
        }
    } else if (pageType == PageManualServer) {
        if (buttonName == "address") {
            field = &EditAddress;
        } else if (buttonName == "port") {
            field = &EditPort;
        }
    }
    // Typing continues the field.
    if (field != nullptr) {
        CurrentLevel->TypedText = *field;
    }
}

std::u16string TWizMenu::KeyCodeName(int32_t code, int32_t kind, int32_t* joystick) {
    Trace(TraceMenu + 230);
    if (joystick != nullptr) {
        *joystick = -1;
    }
    const bool keyboard = kind == 0 || kind == 1 || kind == 3;
    const bool stick = kind == 0 || kind == 2;
    const bool mouse = kind == 0 || kind == 3;
    if (code >= 0 && code <= 255) {
        return keyboard ? KeyboardKeyName(code) : std::u16string{};
    }
    if (code >= MouseLeftKey && code <= WheelDownKey) {
        return mouse ? Entry(MouseFirstEntry + (code - MouseLeftKey)) : std::u16string{};
    }
    if (code >= JoystickKeyBase && code <= JoystickCodeLast && stick) {
        const int32_t control = (code - JoystickKeyBase) % JoystickKeyStride;
        if (joystick != nullptr) {
            *joystick = (code - JoystickKeyBase) / JoystickKeyStride;
        }
        if (control < JoystickButton1) {
            return Entry(JoystickDirectionEntry + control);
        }
        return Entry(JoystickButtonEntry) + u" " + NumberText(control - JoystickButton1 + 1);
    }
    return {};
}

// ---- The mouse ----

bool TWizMenu::MapMouse(int32_t x, int32_t y) {
    Trace(TraceMenu + 231);
    if (Setup == nullptr || Setup->ResolutionX <= 0 || Setup->ResolutionY <= 0) {
        return false;
    }
    const int32_t w = Setup->ResolutionX;
    const int32_t h = Setup->ResolutionY;
    MousePos.X = static_cast<float>(static_cast<double>(ViewWidth) / w * (x - w / 2));
    MousePos.Y = static_cast<float>(static_cast<double>(ViewHeight) / h * (y - h / 2));
    return true;
}

void TWizMenu::MouseDown(uint32_t shift, int32_t x, int32_t y) {
    Trace(TraceMenu + 232);
    if (TakesMouse() && MapMouse(x, y)) {
        MousePress(shift);
    }
}

void TWizMenu::MouseMove(uint32_t shift, int32_t x, int32_t y) {
    Trace(TraceMenu + 233);
    if (TakesMouse() && MapMouse(x, y)) {
        MouseHover(shift);
    }
}

TWizButton* TWizMenu::ButtonAtMouse() {
    Trace(TraceMenu + 234);
    if (CurrentPage == nullptr) {
        return nullptr;
    }
    // Later buttons are drawn over earlier ones, so they take the mouse first.
    for (auto it = CurrentPage->Buttons.rbegin(); it != CurrentPage->Buttons.rend(); ++it) {
        TWizButton* b = it->get();
        if (b->Visible && b->Selectable && b->HitTest(MousePos.X, MousePos.Y)) {
            return b;
        }
    }
    return nullptr;
}

void TWizMenu::MousePress(uint32_t shift) {
    Trace(TraceMenu + 235);
    TWizMenuList* page = CurrentPage;
    TWizButton* hit = ButtonAtMouse();
    if (page == nullptr || hit == nullptr) {
        return;
    }
    GameMouse.StartClickTimer();
    if (hit->HasSlider()) {
        hit->SetValueFromX(MousePos.X);
    }
    if (hit->IsList) {
        hit->ToggleList();
        // The row under the pointer is hovered at once.
        GameMouse.Moved = true;
        MouseHover(shift);
        if (CurrentPage != page) {
            return;
        }
    }
    if (hit->IsList && hit->ListOpen && hit->CyclicList && (hit->ArrowUpHit || hit->ArrowDownHit)) {
        hit->StepItem(hit->ArrowUpHit);
        return;
    }
    if (!hit->IsList) {
        page->CloseLists(false);
    }
    if (ButtonAction(page->PageType, hit->Name)) {
        hit->FollowLink();
    }
}

void TWizMenu::MouseHover(uint32_t shift) {
    Trace(TraceMenu + 236);
    TWizMenuList* page = CurrentPage;
    if (page == nullptr || !GameMouse.Moved) {
        return;
    }
    TWizButton* focused = page->Focused;
    if ((shift & ShiftButtonLeft) != 0 && focused != nullptr && focused->HasSlider()) {
        focused->SetValueFromX(MousePos.X);
        ApplySlider(*focused);
        return;
    }
    TWizButton* hovered = ButtonAtMouse();
    if (hovered == nullptr) {
        return;
    }
    if (hovered->IsList && hovered->ListOpen) {
        hovered->ListClick(MousePos.X, MousePos.Y);
    }
    if (hovered != page->Focused) {
        page->SelectButton(page->IndexOf(hovered));
        GameMouse.StartClickTimer();
    }
}

bool TWizMenu::TakesMouse() const {
    Trace(TraceMenu + 237);
    return Visible && !InTransition && ShowDelay <= 0.0f && CurrentPage != nullptr && !ChatInputOpen();
}

} // namespace wx
