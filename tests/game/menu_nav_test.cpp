// The menu as a player drives it: keys, joysticks and the mouse move the focus and press buttons, lists
// open, step and close, Escape backs out, pages slide in and lock their buttons for a moment, and the
// controls pages name every key. Small menus built in code, a real level behind them, and the key tables
// latched after every step as the main loop does.

#include "core/declars.h"
#include "core/joystick.h"
#include "core/main_form.h"
#include "core/setup.h"
#include "core/texts.h"
#include "game/game_fixture.h"
#include "game/game_man.h"
#include "game/game_parts.h"
#include "game/menu.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/tex_lib.h"
#include "platform/app.h"
#include "platform/displays.h"
#include "platform/joysticks.h"
#include "platform/keyboard.h"
#include "world/particle_system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

// Page types no page group acts on: their buttons only follow their links.
constexpr int32_t PlainPage = 70;
constexpr int32_t OtherPage = 71;
constexpr int32_t ThirdPage = 72;

// Answers no for every key code. SetUp installs it as the held-key poll, so a key counts as down
// in these tests because SetKeyState said so and not because of this poll.
bool NoKeyHeld(int32_t) {
    return false;
}

// Holds one menu, one level and one set of settings for each test, and points the globals WizMenu
// and Setup at them. Helpers add pages to Menu directly, send input as the main form would, and
// advance time only through Step, so a test decides exactly how many steps pass.
class MenuNavTest : public test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The user folder must exist before the settings object is built on its path.
        std::filesystem::create_directories(Folder.Path() / "user");
        Settings = std::make_unique<TSetup>((Folder.Path() / "user").string(), Displays);
        // The global only borrows the object. Settings owns it, and TearDown clears the global
        // while the object is still alive.
        wx::Setup = Settings.get();
        wx::Setup->DefaultControls();
        // MouseTo and Click add 512 and 384, half of this size, so a test that changes the
        // resolution has to give raw pixel positions instead.
        wx::Setup->SetResolutionX(1024);
        wx::Setup->SetResolutionY(768);
        SetKeyHeldPoll(NoKeyHeld);
        // Clearing and then latching brings both the current and the latched key states to empty,
        // so no key left down by an earlier test is seen here.
        ClearKeyStates();
        LatchKeyStates();
        GameMouse = TGameMouse{};
        FrameClockResetRequested = false;
        Level = std::make_unique<TLevel>();
        // Past the early steps in which a key does not yet bring back a hidden menu: step 3
        // already allows it, step 2 does not.
        Level->Tick = 10;
        WizMenu = &Menu;
    }
    // Undoes SetUp from the outside in. The menu global goes first, then the level, and the base
    // fixture is torn down last, when no global set here points into this object any more.
    void TearDown() override {
        WizMenu = nullptr;
        Level.reset();
        ClearKeyStates();
        LatchKeyStates();
        SetKeyHeldPoll(nullptr);
        GameMouse = TGameMouse{};
        FrameClockResetRequested = false;
        wx::Setup = nullptr;
        GameFixture::TearDown();
    }

    // Layer 0 owns the page and Pages holds a plain pointer to it. The page lives on the heap, so
    // the returned reference stays good when later calls make the vectors grow. The order of the
    // calls gives the index that SelectPage expects.
    TWizMenuList& AddPage(int32_t type) {
        if (Menu.Layers.empty()) {
            Menu.Layers.emplace_back();
        }
        Menu.Layers[0].push_back(std::make_unique<TWizMenuList>(&Menu));
        TWizMenuList& page = *Menu.Layers[0].back();
        page.PageType = type;
        Menu.Pages.push_back(&page);
        return page;
    }
    // Rect is relative to Position and centred on it: the default 100 by 30 gives -50 .. 50 across
    // and -15 .. 15 down. Ids start at 1 and are not reused on other pages of the test, so a
    // neighbour link names exactly one button.
    TWizButton& AddButton(TWizMenuList& page, const std::string& name, float x, float y, float width = 100.0f,
                          float height = 30.0f) {
        TWizButton& b = *page.AddButton();
        b.Name = name;
        b.Id = ++LastId;
        b.Position = {x, y};
        b.Rect = {-width / 2.0f, -height / 2.0f, width / 2.0f, height / 2.0f};
        b.Selectable = true;
        return b;
    }
    // Shows the page with its first button focused and no input lock.
    void Open(TWizMenuList& page, int32_t focus = 0) {
        Menu.Visible = true;
        // SelectPage wants an index, so the page is looked up by its address among the pages. A
        // page that AddPage did not register would leave the current page unchanged.
        for (size_t i = 0; i < Menu.Pages.size(); ++i) {
            if (Menu.Pages[i] == &page) {
                Menu.SelectPage(static_cast<int32_t>(i));
            }
        }
        page.SelectButton(focus);
        // Cleared last, so that no lock left by an earlier page or by the calls above swallows the
        // first press of the test.
        Menu.InputLock = 0;
    }
    // One simulation step as the main loop runs it: the menu step, then the key tables latched and the
    // joysticks polled.
    void Step() {
        // The menu runs before the latch, so it meets a key set since the previous step while that
        // key is still new. With the latch first, the press would already look like an old one.
        Menu.Update();
        LatchKeyStates();
        PollAllJoysticks();
    }
    // A key going down as the main form hands it on: the edge of the menu's own keys and the key tables.
    void KeyDown(int32_t key) {
        switch (key) {
        case VkUp:
            Menu.NavUp = true;
            break;
        case VkDown:
            Menu.NavDown = true;
            break;
        case VkLeft:
            Menu.NavLeft = true;
            break;
        case VkRight:
            Menu.NavRight = true;
            break;
        case VkReturn:
            Menu.NavConfirm = true;
            break;
        case VkEscape:
            Menu.NavEscape = true;
            break;
        default:
            break;
        }
        SetKeyState(key, true);
    }
    // The pointer as the main form hands it on: the game mouse first, then the menu. Positions are menu
    // units from the centre of the 1024 x 768 display.
    void MouseTo(int32_t x, int32_t y, uint32_t shift = 0) {
        // A position of (40, 0) becomes pixel (552, 384). Both receivers get the same pixel and
        // the same button state.
        GameMouse.MouseMove(x + 512, y + 384, shift);
        Menu.MouseMove(shift, x + 512, y + 384);
    }
    // The pointer moves there, then the left button goes down and up.
    void Click(int32_t x, int32_t y) {
        MouseTo(x, y);
        GameMouse.MouseMove(x + 512, y + 384, ShiftButtonLeft);
        Menu.MouseDown(ShiftButtonLeft, x + 512, y + 384);
        GameMouse.LeftButton = false;
    }
    std::string Focused() const {
        return Menu.CurrentPage != nullptr && Menu.CurrentPage->Focused != nullptr ? Menu.CurrentPage->Focused->Name
                                                                                   : std::string("(none)");
    }
    // The steps, counted from 1, at which the focus moved within steps steps.
    std::vector<int32_t> FocusMoves(int32_t steps) {
        std::vector<int32_t> moves;
        for (int32_t i = 1; i <= steps; ++i) {
            const TWizButton* before = Menu.CurrentPage->Focused;
            Step();
            if (Menu.CurrentPage->Focused != before) {
                moves.push_back(i);
            }
        }
        return moves;
    }
    // A column of buttons "b0" .. at 40 units apart, without links.
    TWizMenuList& Column(int32_t count) {
        TWizMenuList& page = AddPage(PlainPage);
        for (int32_t i = 0; i < count; ++i) {
            AddButton(page, "b" + std::to_string(i), 0.0f, 40.0f * static_cast<float>(i));
        }
        return page;
    }

    // Declared before Settings, which is built on it, so it is also destroyed after it.
    FakeDisplayEnumerator Displays;
    std::unique_ptr<TSetup> Settings;
    std::unique_ptr<TLevel> Level;
    TWizMenu Menu;
    int32_t LastId = 0;
};

// ---- Keys and focus ----

TEST_F(MenuNavTest, WithoutLinksTheNearestButtonInTheDirectionTakesTheFocusAndUpAlsoReachesTheSameHeight) {
    // The directions are 0 up, 1 down, 2 left, 3 right, 4 Tab and 5 Shift+Tab. For Left, "below"
    // is straight down at 100 units, while "left" at (-100, 5) is about 100.12 away, so "below"
    // wins by a hair. For Right, "beside" and "below" are both 100 units away and the one added
    // first is expected.
    TWizMenuList& page = AddPage(PlainPage);
    AddButton(page, "a", 0.0f, 0.0f);
    AddButton(page, "beside", 100.0f, 0.0f);
    AddButton(page, "below", 0.0f, 100.0f);
    AddButton(page, "left", -100.0f, 5.0f);
    struct Case {
        int32_t Direction;
        const char* Reached;
    };
    // Every direction accepts up to 10 units on its wrong side: Up takes the button beside, Down does not.
    const Case cases[] = {{0, "beside"}, {1, "below"}, {2, "below"}, {3, "beside"}};
    for (const Case& c : cases) {
        // Each case starts again from "a", since the move before it has changed the focus.
        Open(page);
        EXPECT_TRUE(page.MoveFocus(c.Direction));
        EXPECT_EQ(Focused(), c.Reached) << "direction " << c.Direction;
    }

    TWizMenuList& row = AddPage(OtherPage);
    AddButton(row, "a", 0.0f, 0.0f);
    AddButton(row, "beside", 100.0f, 0.0f);
    Open(row);
    EXPECT_FALSE(row.MoveFocus(1)) << "Down needs 10 units downwards";
    EXPECT_FALSE(row.MoveFocus(4)) << "Tab needs links";
    EXPECT_EQ(Focused(), "a");
    EXPECT_TRUE(row.MoveFocus(0));
    EXPECT_EQ(Focused(), "beside");
    EXPECT_EQ(GameMouse.ClickTimer, TGameMouse::ClickPulseSteps) << "a focus move flashes";
}

// The first link leads to hidden1, and from there up to 101 further links are followed. With 101
// invisible buttons the last of those hops lands on "end"; with 102 it lands on hidden102, which
// takes the focus although it is invisible.
TEST_F(MenuNavTest, NeighbourLinksLeadPastInvisibleButtonsForAtMost101HopsAndAreFocusedEvenWhenInvisible) {
    struct Case {
        int32_t Invisible;
        std::string Reached;
    };
    const Case cases[] = {{0, "end"}, {1, "end"}, {101, "end"}, {102, "hidden102"}};
    // Raised for each page, so every chain stands on a page type of its own, 70 to 73, and the
    // loop test after them uses 74.
    int32_t type = PlainPage;
    for (const Case& c : cases) {
        TWizMenuList& page = AddPage(type++);
        // All buttons of a chain share one position, so only the links tell them apart.
        TWizButton* previous = &AddButton(page, "start", 0.0f, 0.0f);
        for (int32_t i = 1; i <= c.Invisible + 1; ++i) {
            TWizButton& next = AddButton(page, i <= c.Invisible ? "hidden" + std::to_string(i) : "end", 0.0f, 0.0f);
            next.Visible = i > c.Invisible;
            previous->NeighbourDown = next.Id;
            next.NeighbourUp = previous->Id;
            previous = &next;
        }
        Open(page);
        EXPECT_TRUE(page.MoveFocus(1)) << c.Invisible;
        EXPECT_EQ(Focused(), c.Reached) << c.Invisible << " invisible buttons";
    }

    TWizMenuList& page = AddPage(type++);
    TWizButton& a = AddButton(page, "a", 0.0f, 0.0f);
    TWizButton& hidden = AddButton(page, "hidden", 0.0f, 50.0f);
    TWizButton& b = AddButton(page, "b", 0.0f, 100.0f);
    hidden.Visible = false;
    a.NeighbourDown = hidden.Id;
    // Down from "a" meets the invisible button and is led back to "a". The move must fail and not
    // go round for ever or flash for no change.
    hidden.NeighbourDown = a.Id;
    // The ids in this test run up to 215, so 999 matches no button.
    a.NeighbourRight = 999;
    a.TabNext = b.Id;
    Open(page);
    EXPECT_FALSE(page.MoveFocus(1)) << "a loop back to the focused button";
    EXPECT_FALSE(page.MoveFocus(3)) << "an id that names no button";
    EXPECT_FALSE(page.MoveFocus(0)) << "no link upwards";
    EXPECT_EQ(Focused(), "a");
    EXPECT_TRUE(page.MoveFocus(4));
    EXPECT_EQ(Focused(), "b");
    // b has no TabNext of its own. Shift+Tab therefore cannot follow a link forwards and has to
    // find "a" by its TabNext, which names b.
    b.NeighbourUp = a.Id;
    EXPECT_TRUE(page.MoveFocus(5)) << "Shift+Tab goes to the button whose tab link names this one";
    EXPECT_EQ(Focused(), "a");
}

TEST_F(MenuNavTest, AHeldDirectionKeyMovesOnThePressAgainAfter31StepsAndThenEvery11) {
    // Eight buttons leave room for the four moves expected, from b0 to b4, so the end of the
    // column cannot cut the series short.
    Open(Column(8));
    // Pressed once and never let go during the 60 steps. The flag gives the move in step 1 and the
    // held key the rest: 1 + 31 = 32, then 43 and 54; the next would be 65, outside the count.
    KeyDown(VkDown);
    EXPECT_EQ(FocusMoves(60), (std::vector<int32_t>{1, 32, 43, 54}));
    SetKeyState(VkDown, false);
    EXPECT_TRUE(FocusMoves(40).empty());
    KeyDown(VkUp);
    EXPECT_EQ(FocusMoves(1), (std::vector<int32_t>{1}));
}

TEST_F(MenuNavTest, TheFocusNeverRestsOnAButtonThatCannotTakeIt) {
    TWizMenuList& page = AddPage(PlainPage);
    AddButton(page, "a", 0.0f, 0.0f);
    TWizButton& label = AddButton(page, "label", 0.0f, 100.0f);
    label.Selectable = false;
    // The link leads straight to the label, so the move is really tried. What counts is that the
    // focus is back on, or still on, "a" when the step ends.
    page.Buttons[0]->NeighbourDown = label.Id;
    Open(page);
    KeyDown(VkDown);
    Step();
    EXPECT_EQ(Focused(), "a");
}

// A controller of SDL's virtual joysticks, detected as the menu's first joystick.
class VirtualJoystick {
public:
    // Stops at the first thing that fails and leaves the reason in Problem, which the test turns
    // into a skip, as not every machine can offer virtual joysticks. An empty Problem means the
    // stick is attached, opened and detected.
    VirtualJoystick() {
        if (!Backend.Started()) {
            Problem = "the joystick subsystem cannot start here";
            return;
        }
        // Two axes, 32 buttons and no hats. Axis 1 is the vertical one that Down moves.
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 32, 0);
        if (index < 0) {
            Problem = std::string("no virtual joysticks: ") + SDL_GetError();
            return;
        }
        Handle = SDL_JoystickOpen(index);
        if (Handle == nullptr) {
            Problem = SDL_GetError();
            return;
        }
        Joysticks.SetBackend(&Backend);
        // A countdown of zero makes the next poll look for devices at once instead of waiting for
        // its turn.
        Joysticks.RedetectCountdown = 0;
        PollAllJoysticks();
        if (!Joysticks.ByKeySlot(0).Present) {
            Problem = "the virtual joystick was not detected";
        }
    }
    // Runs for a half-built stick too, in which case Handle is null and only the shared state is
    // put back.
    ~VirtualJoystick() {
        if (Handle != nullptr) {
            // Read before the close, because the handle cannot be used afterwards. The device is
            // then searched by this identity, since its index may have shifted while SDL added or
            // removed others.
            const SDL_JoystickID identity = SDL_JoystickInstanceID(Handle);
            SDL_JoystickClose(Handle);
            for (int index = 0; index < SDL_NumJoysticks(); ++index) {
                if (SDL_JoystickGetDeviceInstanceID(index) == identity) {
                    SDL_JoystickDetachVirtual(index);
                }
            }
        }
        // The backend is a member of this object, so the global has to let go of it before it is
        // destroyed. The poll that follows drops the stick, and the key tables are emptied so that
        // none of its presses reaches a later test.
        Joysticks.SetBackend(nullptr);
        Joysticks.RedetectCountdown = 0;
        PollAllJoysticks();
        ClearKeyStates();
        LatchKeyStates();
    }
    // The stick pushed down (or centred), and button b (1 ..) held or let go.
    void Down(bool pushed) { SDL_JoystickSetVirtualAxis(Handle, 1, pushed ? 32767 : 0); }
    // Buttons count from 1 here and from 0 in SDL: button 3 sets index 2.
    void Button(int b, bool held) { SDL_JoystickSetVirtualButton(Handle, b - 1, held ? SDL_PRESSED : SDL_RELEASED); }

    // First among the members, so it is destroyed last and outlives the use of the handle in the
    // destructor.
    SdlJoystickBackend Backend;
    SDL_Joystick* Handle = nullptr;
    std::string Problem;
};

// The list sits on b0 and the Escape button on b7, at the two ends. The focus starts on b1 and
// makes three moves to b4, so neither of them gets in the way of the first part.
TEST_F(MenuNavTest, AJoystickMovesTheFocusConfirmsAndGoesBackByTheButtonsItsBindingsName) {
    VirtualJoystick stick;
    if (!stick.Problem.empty()) {
        GTEST_SKIP() << stick.Problem;
    }
    TWizMenuList& page = Column(8);
    TWizButton& list = *page.Buttons[0];
    list.IsList = true;
    list.SetItems({u"a", u"b"});
    TWizButton& back = *page.Buttons[7];
    back.EscapeButton = true;
    back.TargetPage = OtherPage;
    AddPage(OtherPage);
    Open(page, 1);

    // Each tick polls the joysticks before its step, as the main loop does.
    const auto moves = [&](int32_t steps) {
        std::vector<int32_t> at;
        for (int32_t i = 1; i <= steps; ++i) {
            const TWizButton* before = page.Focused;
            PollAllJoysticks();
            Step();
            if (page.Focused != before) {
                at.push_back(i);
            }
        }
        return at;
    };
    stick.Down(true);
    EXPECT_EQ(moves(50), (std::vector<int32_t>{2, 32, 43})) << "at once, after 31 steps, then every 11";
    stick.Down(false);
    EXPECT_TRUE(moves(20).empty());

    // The confirm button (3 by default) presses the focused list open and shut, and repeats while held.
    page.SelectButton(0);
    stick.Button(3, true);
    std::vector<int32_t> toggles;
    bool open = list.ListOpen;
    // Confirm repeats faster than a direction: the toggles come in ticks 2, 32, 37 and 42, and the
    // next would be 47, beyond the 45 ticks run.
    for (int32_t i = 1; i <= 45; ++i) {
        PollAllJoysticks();
        Step();
        if (list.ListOpen != open) {
            open = list.ListOpen;
            toggles.push_back(i);
        }
    }
    EXPECT_EQ(toggles, (std::vector<int32_t>{2, 32, 37, 42})) << "after 31 steps, then every 5";
    stick.Button(3, false);
    // Four toggles bring the list back to where it began; closing it here makes sure. An open list
    // would take the coming Escape for itself and the page would stay.
    list.CloseList(true);
    PollAllJoysticks();
    Step();

    // The menu button (1 by default) is Escape.
    stick.Button(1, true);
    // Two ticks, because a press of the stick showed its effect only in the second tick above. The
    // focus is still on the list, so the page can change only through the EscapeButton mark on b7.
    PollAllJoysticks();
    Step();
    PollAllJoysticks();
    Step();
    EXPECT_EQ(Menu.CurrentPageType(), OtherPage);
}

// ---- Escape and the hidden menu ----

TEST_F(MenuNavTest, EscapeFirstClosesAnOpenListAndThenPressesThePagesEscapeButton) {
    TWizMenuList& page = AddPage(PlainPage);
    AddPage(OtherPage);
    TWizButton& list = AddButton(page, "list", 0.0f, 0.0f);
    list.IsList = true;
    list.SetItems({u"a", u"b", u"c"});
    TWizButton& back = AddButton(page, "back", 0.0f, 100.0f);
    back.EscapeButton = true;
    back.TargetPage = OtherPage;
    Open(page);
    // Opening remembers item 0 and the step moves on to item 1, which gives Escape something to
    // revert.
    list.ToggleList();
    list.StepItem(false);
    ASSERT_EQ(list.ItemIndex, 1);

    KeyDown(VkEscape);
    Step();
    EXPECT_FALSE(list.ListOpen);
    EXPECT_EQ(list.ItemIndex, 0) << "the selection reverts";
    EXPECT_EQ(Menu.CurrentPageType(), PlainPage);

    // The key was not let go in between. This second press counts through its new Nav flag.
    KeyDown(VkEscape);
    Step();
    EXPECT_EQ(Menu.CurrentPageType(), OtherPage);
    // The target is the current page from the moment the slide starts, so both checks hold at
    // once.
    EXPECT_TRUE(Menu.InTransition);
}

TEST_F(MenuNavTest, EscapePutsTheMainMenuAwayAndBringsItBack) {
    TWizMenuList& main = AddPage(MenuPageMain);
    AddButton(main, "singleplayer", 0.0f, 0.0f);
    Open(main);
    KeyDown(VkEscape);
    Step();
    EXPECT_FALSE(Menu.Visible);
    // Letting go and waiting must not bring the menu back; that takes a new press.
    SetKeyState(VkEscape, false);
    Step();
    Step();
    EXPECT_FALSE(Menu.Visible);

    KeyDown(VkEscape);
    Step();
    Step();
    Step();
    EXPECT_TRUE(Menu.Visible) << "one press of Escape is taken once";
    EXPECT_EQ(Menu.CurrentPageType(), MenuPageMain);
}

TEST_F(MenuNavTest, AKeyShowsTheHiddenMenuOnceTheLevelRunsExceptOnTheTutorial) {
    TWizMenuList& page = AddPage(PlainPage);
    AddButton(page, "a", 0.0f, 0.0f);
    struct Case {
        const char* Key;
        int32_t Tick;
        bool Shown;
    };
    const Case cases[] = {{"KOS1_GRANON", 3, true}, {"KOS1_GRANON", 2, false}, {"TUTORIAL", 50, false}};
    for (const Case& c : cases) {
        Open(page);
        // Open shows the menu and moves the focus to the start; the case then begins from a hidden
        // menu.
        Menu.Hide();
        Level->Key = c.Key;
        Level->Tick = c.Tick;
        Step();
        // Q is none of the menu's own keys, so it sets no Nav flag and acts only through the key
        // table.
        KeyDown('Q');
        Step();
        EXPECT_EQ(Menu.Visible, c.Shown) << c.Key << " at step " << c.Tick;
        // Let go and latched, so that Q is a new press again in the next case.
        SetKeyState('Q', false);
        Step();
    }
}

TEST_F(MenuNavTest, EscapeInACareerMatchPausesItUnderThePauseMenuOnceTheCountdownIsOver) {
    TGameMan manager;
    GameMan = &manager;
    AddPage(PlainPage);
    TWizMenuList& pause = AddPage(MenuPagePause);
    AddButton(pause, "continue", 0.0f, 0.0f);
    // Open is not used, because it would make the menu visible. Here the menu is hidden with the
    // plain page selected, and Escape has to choose the pause page itself.
    Menu.SelectPage(0);
    manager.InMatch = true;
    Level->CountdownLeft = 5;
    KeyDown(VkEscape);
    Step();
    EXPECT_FALSE(Menu.Visible) << "not during the countdown";

    Level->CountdownLeft = 0;
    // Without the release and a step of its own, the second Escape would follow directly on the
    // one that was refused.
    SetKeyState(VkEscape, false);
    Step();
    KeyDown(VkEscape);
    Step();
    EXPECT_TRUE(Menu.Visible);
    EXPECT_EQ(Menu.CurrentPageType(), MenuPagePause);
    EXPECT_TRUE(manager.Paused);
    // The same lock an ordinary page gets, still at its full length when the step that showed the
    // page is over.
    EXPECT_EQ(Menu.InputLock, 20);
}

// ---- Lists ----

TEST_F(MenuNavTest, StepsThroughAListWrapOnlyWhenItIsCyclicAndItsWindowFollowsTheSelection) {
    struct Case {
        bool Cyclic;
        int32_t Item;
        // Index of the item in the first row. A cyclic window goes round the end: with Top 3 the
        // rows show items 3, 4 and 0.
        int32_t Top;
        bool Up;
        int32_t ItemAfter;
        int32_t TopAfter;
    };
    // Five items, three rows.
    const Case cases[] = {
        {false, 4, 2, false, 4, 0}, {false, 0, 0, true, 0, 0}, {false, 2, 0, false, 3, 0}, {true, 4, 2, false, 0, 3},
        {true, 0, 0, true, 4, 4},   {true, 1, 0, false, 2, 0}, {true, 0, 3, false, 1, 4},  {true, 2, 3, false, 3, 3},
        {true, 4, 3, false, 0, 3},  {true, 3, 4, true, 2, 2},
    };
    TWizMenuList& page = AddPage(PlainPage);
    TWizButton& list = AddButton(page, "list", 0.0f, 0.0f);
    list.IsList = true;
    list.VisibleRows = 3;
    list.SetItems({u"a", u"b", u"c", u"d", u"e"});
    // Without wrapping, the window starts at 0 after a step, even when item 3 lies past the third
    // row. A cyclic list shifts it only as far as needed: from item 4 in window 2, 3, 4, a step
    // down reaches item 0 and the window becomes 3, 4, 0. Stepping down from item 0 with that
    // window gives 4, 0, 1. Up to an item outside the window puts that item on top, as in the last
    // case.
    for (const Case& c : cases) {
        list.CyclicList = c.Cyclic;
        list.ItemIndex = c.Item;
        list.TopItem = c.Top;
        list.StepItem(c.Up);
        EXPECT_EQ(list.ItemIndex, c.ItemAfter) << c.Cyclic << " " << c.Item << " " << c.Top << " " << c.Up;
        EXPECT_EQ(list.TopItem, c.TopAfter) << c.Cyclic << " " << c.Item << " " << c.Top << " " << c.Up;
    }

    // With no items there is nothing to wrap around, so opening, stepping and clicking must all
    // leave both indices at 0.
    TWizButton& empty = AddButton(page, "empty", 0.0f, 100.0f);
    empty.IsList = true;
    empty.CyclicList = true;
    empty.ToggleList();
    empty.StepItem(false);
    empty.ListClick(0.0f, 100.0f);
    EXPECT_EQ(empty.ItemIndex, 0);
    EXPECT_EQ(empty.TopItem, 0);
}

TEST_F(MenuNavTest, ConfirmOpensAListTheKeysStepItAndConfirmKeepsTheChoice) {
    TWizMenuList& page = AddPage(PlainPage);
    TWizButton& list = AddButton(page, "list", 0.0f, 0.0f);
    list.IsList = true;
    list.SetItems({u"a", u"b", u"c"});
    AddButton(page, "below", 0.0f, 100.0f);
    Open(page);
    KeyDown(VkReturn);
    Step();
    EXPECT_TRUE(list.ListOpen);
    SetKeyState(VkReturn, false);
    KeyDown(VkDown);
    Step();
    // In an open list Right steps forward just as Down does, so the two presses go from item 0
    // over 1 to 2. With the list closed, Down would have gone to "below".
    KeyDown(VkRight);
    Step();
    EXPECT_EQ(list.ItemIndex, 2);
    EXPECT_EQ(Focused(), "list") << "an open list keeps the focus";
    KeyDown(VkReturn);
    Step();
    EXPECT_FALSE(list.ListOpen);
    EXPECT_EQ(list.ItemIndex, 2);
    EXPECT_EQ(list.SavedItem, 2);
}

// ---- Transitions and page entry ----

TEST_F(MenuNavTest, APageSlidesInOver15StepsFromTheSideOfItsKindAndRestartsTheFrameClock) {
    AddPage(PlainPage);
    AddPage(OtherPage);
    struct Case {
        // Kinds 0 to 3 bring the page in from one side each, and 7 gives the same offset as 3.
        // Kind 4 has no offset, as it does not slide at all, and is tested after the loop.
        int32_t Kind;
        TMyPoint Offset;
    };
    const Case cases[] = {{0, {0.0f, 2000.0f}},
                          {1, {0.0f, -2000.0f}},
                          {2, {2000.0f, 0.0f}},
                          {3, {-2000.0f, 0.0f}},
                          {7, {-2000.0f, 0.0f}}};
    for (const Case& c : cases) {
        Open(*Menu.Pages[0]);
        FrameClockResetRequested = false;
        Menu.StartTransition(OtherPage, c.Kind);
        EXPECT_TRUE(FrameClockResetRequested);
        EXPECT_EQ(Menu.TransitionOffset.X, c.Offset.X) << c.Kind;
        EXPECT_EQ(Menu.TransitionOffset.Y, c.Offset.Y) << c.Kind;
        EXPECT_EQ(Menu.FromPageIndex, 0);
        EXPECT_EQ(Menu.ToPageIndex, 1);
        EXPECT_EQ(Menu.CurrentPageType(), OtherPage);
        // The lock is removed so that the press is not refused for that reason; it then moves the
        // slide on by one step instead of following a link.
        Menu.InputLock = 0;
        Menu.ButtonAction(OtherPage, "any");
        EXPECT_EQ(Menu.TransitionStep, 1) << "a press hurries a running slide on";
        // The press has used step 1, so 13 more reach 14 with the page still sliding, and the next
        // one, the 15th, ends it.
        for (int32_t i = 0; i < 13; ++i) {
            Step();
        }
        EXPECT_TRUE(Menu.InTransition);
        Step();
        EXPECT_FALSE(Menu.InTransition);
    }

    // The loop has ended on OtherPage, so the menu returns to the first page before the switch
    // without a slide.
    Open(*Menu.Pages[0]);
    FrameClockResetRequested = false;
    Menu.StartTransition(OtherPage, 4);
    EXPECT_EQ(Menu.CurrentPageType(), OtherPage);
    EXPECT_FALSE(Menu.InTransition) << "kind 4 switches at once";
    EXPECT_FALSE(FrameClockResetRequested);
}

TEST_F(MenuNavTest, NoticesLockTheirButtonsLongerThanOtherPages) {
    struct Case {
        int32_t Type;
        int32_t Lock;
    };
    const Case cases[] = {{PlainPage, 20}, {6, 60},  {12, 60}, {18, 60}, {42, 60}, {45, 60}, {47, 60},
                          {57, 60},        {58, 60}, {61, 60}, {63, 60}, {64, 60}, {65, 20}};
    for (const Case& c : cases) {
        // Empties the menu for each type, so the page just added is always number 0.
        Menu.Clear();
        AddPage(c.Type);
        Menu.SelectPage(0);
        Menu.SetInputLock();
        EXPECT_EQ(Menu.InputLock, c.Lock) << c.Type;
    }
}

TEST_F(MenuNavTest, EnteringAShownPageClosesItsListsRestartsItsTimerAndLocksItsButtons) {
    AddPage(PlainPage);
    TWizMenuList& next = AddPage(OtherPage);
    TWizButton& list = AddButton(next, "list", 0.0f, 0.0f);
    list.IsList = true;
    list.SetItems({u"a", u"b", u"c"});
    // The list is opened and moved while its page is not shown, so that entering the page has
    // something to close and revert.
    list.ToggleList();
    list.StepItem(false);
    Open(*Menu.Pages[0]);
    // Any value other than 150 would do: it shows whether entering a page sets the timer again.
    Menu.ParticleTimer = 3.0f;
    Menu.GoToPage(OtherPage);
    EXPECT_FALSE(list.ListOpen);
    EXPECT_EQ(list.ItemIndex, 0);
    EXPECT_EQ(Menu.ParticleTimer, 150.0f);
    EXPECT_EQ(Menu.InputLock, 20);

    Menu.Hide();
    Menu.ParticleTimer = 3.0f;
    Menu.GoToPage(PlainPage);
    EXPECT_EQ(Menu.ParticleTimer, 3.0f) << "a hidden menu enters no page";
}

TEST_F(MenuNavTest, AShowDelayLastsTheSameRealTimeWhateverTheLevelsSpeed) {
    TWizMenuList& page = AddPage(PlainPage);
    AddPage(OtherPage);
    TWizButton& go = AddButton(page, "go", 0.0f, 0.0f);
    go.TargetPage = OtherPage;
    struct Case {
        float Speed;
        int32_t Steps;
    };
    const Case cases[] = {{1.0f, 200}, {0.5f, 100}, {0.25f, 50}, {0.005f, 200}};
    for (const Case& c : cases) {
        Open(page);
        Level->GameSpeed = c.Speed;
        Menu.ShowDelay = 200.0f;
        // Stops one step short of the end. Confirm is pressed anew in each step, and not one of
        // these presses may follow the link while the delay runs.
        for (int32_t i = 1; i < c.Steps; ++i) {
            KeyDown(VkReturn);
            Step();
        }
        EXPECT_GT(Menu.ShowDelay, 0.0f) << c.Speed;
        EXPECT_EQ(Menu.CurrentPageType(), PlainPage) << "nothing is pressed before the page shows";
        Step();
        EXPECT_EQ(Menu.ShowDelay, 0.0f) << c.Speed;
    }
}

TEST_F(MenuNavTest, AButtonPressedDuringTheInputLockFollowsNoLink) {
    TWizMenuList& page = AddPage(PlainPage);
    AddPage(OtherPage);
    TWizButton& go = AddButton(page, "go", 0.0f, 0.0f);
    go.TargetPage = OtherPage;
    Open(page);
    // The refused press uses up the first of the three locked steps and the two steps after the
    // release use up the rest. The second press then falls in the first free step.
    Menu.InputLock = 3;
    KeyDown(VkReturn);
    Step();
    EXPECT_EQ(Menu.CurrentPageType(), PlainPage);
    SetKeyState(VkReturn, false);
    Step();
    Step();
    KeyDown(VkReturn);
    Step();
    EXPECT_EQ(Menu.CurrentPageType(), OtherPage);
}

// ---- The mouse ----

TEST_F(MenuNavTest, TheMouseMapsThroughTheDisplaySizeAndADisplayOfNoSizeMapsNothing) {
    TWizMenuList& page = AddPage(PlainPage);
    AddPage(OtherPage);
    TWizButton& go = AddButton(page, "go", 0.0f, 0.0f);
    go.TargetPage = OtherPage;
    Open(page);
    wx::Setup->SetResolutionX(800);
    wx::Setup->SetResolutionY(600);
    // Pixels are scaled to 1024 by 768 units and measured from the centre: 0 / 800 * 1024 - 512 =
    // -512 and 600 / 600 * 768 - 384 = 384.
    ASSERT_TRUE(Menu.MapMouse(0, 600));
    EXPECT_EQ(Menu.MousePos.X, -512.0f);
    EXPECT_EQ(Menu.MousePos.Y, 384.0f);

    wx::Setup->SetResolutionX(0);
    EXPECT_FALSE(Menu.MapMouse(400, 300));
    // Pixel (400, 300) was the centre of the display and would hit "go". With no width to divide
    // by, the press is dropped and the last good position stays.
    Menu.MouseDown(ShiftButtonLeft, 400, 300);
    EXPECT_EQ(Menu.MousePos.X, -512.0f);
    EXPECT_EQ(Menu.CurrentPageType(), PlainPage);
}

TEST_F(MenuNavTest, TheMouseHoversFocusesAndClicksTheTopmostButtonUnderIt) {
    TWizMenuList& page = AddPage(PlainPage);
    AddPage(OtherPage);
    TWizMenuList& third = AddPage(ThirdPage);
    // Large enough, -200 .. 200 across, to lie under the later click at -80, so only the running
    // slide can keep that click from following the link.
    AddButton(third, "back", 0.0f, 0.0f, 400.0f, 100.0f).TargetPage = OtherPage;
    // Covers -100 .. 100 across, while "over" covers 0 .. 100. Position 40 is therefore inside
    // both and -80 only inside this one.
    TWizButton& under = AddButton(page, "under", 0.0f, 0.0f, 200.0f, 100.0f);
    under.TargetPage = OtherPage;
    TWizButton& over = AddButton(page, "over", 50.0f, 0.0f);
    over.TargetPage = ThirdPage;
    Open(page);
    MouseTo(40, 0);
    EXPECT_EQ(Focused(), "over") << "the later button lies on top";
    EXPECT_EQ(GameMouse.ClickTimer, TGameMouse::ClickPulseSteps);
    MouseTo(-80, 0);
    EXPECT_EQ(Focused(), "under");
    Click(40, 0);
    EXPECT_EQ(Menu.CurrentPageType(), ThirdPage);

    // Nothing reaches a page while it slides in.
    Menu.InputLock = 0;
    Click(-80, 0);
    EXPECT_EQ(Menu.CurrentPageType(), ThirdPage);
    EXPECT_EQ(Focused(), "back");
}

TEST_F(MenuNavTest, ASliderTakesItsValueFromAClickADragAndTheSideKeysAndAppliesIt) {
    // The page type and the button's name together tie this bar to the master volume.
    TWizMenuList& page = AddPage(21);
    TWizButton& bar = AddButton(page, "master_bar", 0.0f, 0.0f, 200.0f, 20.0f);
    TMyTexture fill("bar.png", nullptr, 0);
    fill.UsedWidth = 200;
    fill.UsedHeight = 20;
    TWizButtonLayer layer;
    layer.Texture = &fill;
    layer.ProgressFill = true;
    // Starting at x = -100 and 200 units wide, the fill runs from -100 to 100. The value is the
    // pointer's share of that: -50 gives 50 / 200 = 25 %, 50 gives 75 %, and 400 is cut to 100.
    layer.Align = AlignMiddleLeft;
    layer.Position = {-100.0f, 0.0f};
    bar.Layers.push_back(layer);
    Open(page);

    Click(-50, 0);
    EXPECT_EQ(bar.Value, 25.0f);
    // No new press is sent. The button state passed with the move is what makes it a drag.
    MouseTo(50, 0, ShiftButtonLeft);
    EXPECT_EQ(bar.Value, 75.0f);
    EXPECT_EQ(wx::Setup->MasterVolume, 75);
    MouseTo(400, 0, ShiftButtonLeft);
    EXPECT_EQ(bar.Value, 100.0f);

    // A side key changes the value by 5 and leaves the focus alone. The two presses to the right
    // then go from 95 to 100 and stop there.
    KeyDown(VkLeft);
    Step();
    EXPECT_EQ(bar.Value, 95.0f);
    EXPECT_EQ(wx::Setup->MasterVolume, 95);
    SetKeyState(VkLeft, false);
    KeyDown(VkRight);
    Step();
    KeyDown(VkRight);
    Step();
    EXPECT_EQ(bar.Value, 100.0f) << "kept within 0 .. 100";
}

TEST_F(MenuNavTest, TheMouseChoosesAListsRowAndScrollsACyclicListByItsArrows) {
    TWizMenuList& page = AddPage(PlainPage);
    TWizButton& list = AddButton(page, "list", 0.0f, 0.0f);
    list.IsList = true;
    list.VisibleRows = 3;
    list.SetItems({u"a", u"b", u"c", u"d", u"e"});
    Open(page);
    Click(0, 0);
    EXPECT_TRUE(list.ListOpen);
    // Row 0 covers the button itself, -15 .. 15, row 1 goes up to 45 and row 2 up to 75, so 61
    // points at item 2.
    MouseTo(0, 61);
    EXPECT_EQ(list.ItemIndex, 2) << "the third row, 30 units a row";
    Click(0, 61);
    EXPECT_FALSE(list.ListOpen);
    EXPECT_EQ(list.ItemIndex, 2);

    list.CyclicList = true;
    // Puts the window's second row over the button. With item 2 on top, the rows lie at y -30, 0
    // and 30 for items 2, 3 and 4, and the arrows at -60 and 60. The pointer that opened the list
    // is at 0 and so selects item 3.
    list.AnchorRow = 1;
    Click(0, 0);
    ASSERT_TRUE(list.ListOpen);
    EXPECT_EQ(list.TopItem, 2);
    EXPECT_EQ(list.ItemIndex, 3) << "the button's row is the second of the window";
    // The row below the last is the down arrow.
    Click(0, 60);
    EXPECT_TRUE(list.ListOpen);
    EXPECT_EQ(list.ItemIndex, 4);
    EXPECT_EQ(list.TopItem, 2);
    Click(0, 60);
    EXPECT_EQ(list.ItemIndex, 0);
    EXPECT_EQ(list.TopItem, 3) << "the window wraps past the last item";
    // The up arrow steps from item 0 back to 4, which the window 3, 4, 0 already shows. An arrow
    // steps the list without closing it.
    Click(0, -60);
    EXPECT_EQ(list.ItemIndex, 4);
    EXPECT_TRUE(list.ListOpen);
}

TEST_F(MenuNavTest, AHeldClickRepeatsEveryFifthStepFromTheTwentiethWhileThePointerStays) {
    TWizMenuList& page = AddPage(PlainPage);
    TWizButton& list = AddButton(page, "list", 0.0f, 0.0f);
    list.IsList = true;
    list.SetItems({u"a", u"b"});
    Open(page);
    MouseTo(0, 0);
    GameMouse.LeftButton = true;
    // The press position is set by hand, as the distance the pointer has strayed is measured from
    // it.
    GameMouse.PressX = GameMouse.X;
    GameMouse.PressY = GameMouse.Y;
    struct Case {
        int32_t Held;
        int32_t MovedBy;
        bool Presses;
    };
    // A repeat needs at least 20 steps held, a multiple of 5, and a pointer no more than 5 pixels
    // from where it was pressed. So 15 is too early, 21 falls between two repeats, 30 passes with
    // 5 pixels and 35 fails with 6.
    const Case cases[] = {{15, 0, false}, {19, 0, false}, {20, 0, true}, {21, 0, false},
                          {25, 0, true},  {30, 5, true},  {35, 6, false}};
    for (const Case& c : cases) {
        GameMouse.LeftHeld = c.Held;
        GameMouse.X = GameMouse.PressX + c.MovedBy;
        const bool open = list.ListOpen;
        Step();
        EXPECT_EQ(list.ListOpen != open, c.Presses) << "held " << c.Held << ", moved " << c.MovedBy;
    }
}

// ---- Key names ----

TEST_F(MenuNavTest, TheControlsPagesNameEveryKeyTheirDeviceCanBind) {
    // The names that depend on the language are set here, so the expected texts do not hang on a
    // loaded language.
    LanguageTexts[66] = u"Button";
    LanguageTexts[69] = u"Up";
    LanguageTexts[81] = u"Backspace";
    LanguageTexts[122] = u"Left Shift";
    LanguageTexts[111] = u"Right button";
    struct Case {
        int32_t Code;
        // The table shows which devices a page takes: 1 names keyboard keys only, 2 joystick codes
        // only, 3 keyboard and mouse, and 0 both keyboard and joystick. A code of a device the
        // page does not take has an empty name.
        int32_t Kind;
        const char16_t* Name;
        // Each joystick has 50 codes from 65550 on. 65654 - 65550 = 104 is joystick 2, remainder
        // 4, and remainder 4 is button 1; 65999 gives joystick 8, remainder 49, button 46. 66000
        // would be joystick 9 and has no name. Other devices give -1.
        int32_t Joystick;
    };
    const Case cases[] = {
        {8, 1, u"Backspace", -1},    {160, 0, u"Left Shift", -1},
        {'7', 1, u"7", -1},          {'Q', 3, u"Q", -1},
        {99, 1, u"NUM 3", -1},       {106, 1, u"NUM *", -1},
        {111, 1, u"NUM /", -1},      {186, 1, u";", -1},
        {187, 1, u"=", -1},          {189, 1, u"-", -1},
        {191, 1, u"/", -1},          {192, 1, u"`", -1},
        {219, 1, u"[", -1},          {220, 1, u"\\", -1},
        {221, 1, u"]", -1},          {222, 1, u"'", -1},
        {226, 1, u"\\", -1},         {112, 1, u"", -1},
        {'Q', 2, u"", -1},           {65537, 3, u"Right button", -1},
        {65537, 1, u"", -1},         {65552, 2, u"Up", 0},
        {65556, 0, u"Button 3", 0},  {65654, 2, u"Button 1", 2},
        {65999, 2, u"Button 46", 8}, {65556, 1, u"", -1},
        {66000, 0, u"", -1},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a -1 proves that the function writes the result
        // even when it finds no joystick.
        int32_t joystick = 99;
        EXPECT_EQ(TWizMenu::KeyCodeName(c.Code, c.Kind, &joystick), c.Name) << c.Code << " kind " << c.Kind;
        EXPECT_EQ(joystick, c.Joystick) << c.Code;
    }
}

// ---- Text entry ----

TEST_F(MenuNavTest, FocusingAnEditFieldContinuesItsTextAndTypingOnANamePageFocusesTheName) {
    Menu.EditGameDesc = u"fast rounds";
    Menu.EditPort = u"25778";
    // Focusing a field copies its text into the level's typed text, so typing goes on at its end
    // instead of starting over.
    Menu.BindTextEntry(48, "game_desc");
    EXPECT_EQ(Level->TypedText, u"fast rounds");
    Menu.BindTextEntry(69, "port");
    EXPECT_EQ(Level->TypedText, u"25778");
    Menu.BindTextEntry(48, "port");
    EXPECT_EQ(Level->TypedText, u"25778");
    TWizMenuList& details = AddPage(48);
    AddButton(details, "game_name", 0.0f, 0.0f);
    AddButton(details, "game_pass", 0.0f, 50.0f);
    Menu.EditGamePass = u"secret";
    // Reaches the same binding by way of the focus, with no direct call to BindTextEntry.
    details.FocusButton("game_pass");
    EXPECT_EQ(Level->TypedText, u"secret");

    TWizMenuList& page = AddPage(3);
    AddButton(page, "create_profile", 0.0f, 100.0f);
    AddButton(page, "type_name", 0.0f, 0.0f);
    Open(page, 0);
    // Only the key table is set and no step follows, so W is still a fresh press when the check
    // looks at it.
    SetKeyState('W', true);
    Menu.CheckTextEntryFocus();
    EXPECT_EQ(Focused(), "type_name");
}

// ---- Wiring ----

TEST_F(MenuNavTest, TheGamePartsStepTheMenuAndItsSparklesDrawFromTheirOwnGenerator) {
    VirtualClock clock;
    App app{clock};
    TWobbixParts parts(app);
    parts.CreateWizMenu();
    ASSERT_NE(WizMenu, nullptr);
    // This is the menu the parts have created, not the fixture's own, so the page is built by
    // hand: AddPage would put it into the other menu.
    TWizMenu& menu = *WizMenu;
    menu.Layers.emplace_back();
    menu.Layers[0].push_back(std::make_unique<TWizMenuList>(&menu));
    TWizMenuList& page = *menu.Layers[0].back();
    page.PageType = PlainPage;
    menu.Pages.push_back(&page);
    struct Size {
        float Width;
        float Height;
        // The expected interval neither rises nor falls steadily with size: the smallest and the
        // largest real button share 2, and the one between them has 1. A button of no width gets
        // 5, and 0 is kept for no sparkling at all.
        int32_t Rate;
    };
    const Size sizes[] = {{100.0f, 30.0f, 2}, {200.0f, 40.0f, 1}, {1000.0f, 100.0f, 2}, {0.0f, 30.0f, 5}};
    for (const Size& s : sizes) {
        TWizButton& b = *page.AddButton();
        b.Name = "b";
        b.Selectable = true;
        b.Position = {0.0f, 60.0f * static_cast<float>(page.ButtonCount())};
        b.Rect = {-s.Width / 2.0f, -s.Height / 2.0f, s.Width / 2.0f, s.Height / 2.0f};
    }
    menu.SelectPage(0);
    page.SelectButton(0);
    parts.ShowMenu();
    menu.InputLock = 0;

    // Goes in through the parts' own interface and not through the Nav flags, which checks the way
    // from the main form to the menu. The next button lies 60 units lower.
    parts.SetMenuNavigation(TMenuNavigation::Down);
    parts.MenuUpdate();
    EXPECT_EQ(page.FocusedIndex, 1) << "the main form's key reaches the focus";

    for (int32_t i = 0; i < page.ButtonCount(); ++i) {
        page.SelectButton(i);
        // Set to a known value before each update. Any number drawn from this generator for the
        // sparkles would change it, and with it the course of the simulation.
        DefaultRandomState.RandSeed = 12345;
        parts.MenuUpdate();
        EXPECT_EQ(DefaultRandomState.RandSeed, 12345u) << "the simulation's generator is left alone";
        const Size& s = sizes[static_cast<size_t>(i)];
        EXPECT_EQ(Level->MenuSparkle->Emiter->Interval, s.Rate) << s.Width << " x " << s.Height;
    }
    for (auto& b : page.Buttons) {
        b->Selectable = false;
    }
    parts.MenuUpdate();
    EXPECT_EQ(Level->MenuSparkle->Emiter->Interval, 0) << "a page without a selectable focus does not sparkle";
}

} // namespace
} // namespace wx
