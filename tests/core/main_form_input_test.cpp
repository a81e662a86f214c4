/*
 * Drives the main form without a window: tests build application events, hand them to HandleEvent
 * and then look at the key tables, the mouse state, the settings and the calls recorded by a fake
 * set of game parts. The fake's public fields describe the level, menu and network that the
 * handlers find, so a test sets them before it sends an event. Key tables, mouse state, the
 * settings pointer and the main loop command are globals, which the fixture resets around each
 * test. The last tests send real UDP datagrams over loopback to the form's LAN socket.
 */
#include "core/declars.h"
#include "core/game_parts.h"
#include "core/main_form.h"
#include "core/message_dlg.h"
#include "core/options_form.h"
#include "core/setup.h"
#include "core/start_form.h"
#include "platform/app.h"
#include "platform/displays.h"
#include "platform/udp_socket.h"
#include "support/temp_folder.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace wx {
namespace {

using testing::ElementsAre;

// Every operation answers as if nothing existed; FakeParts below overrides what the input handlers use.
class StubParts : public TGameParts {
public:
    int32_t LevelTableCount() const override { return 0; }
    std::string LevelTableFile(int32_t) const override { return {}; }
    // The one stub that answers true; the other yes-or-no questions here are all denied.
    bool GraphicsAvailable() const override { return true; }
    bool CreateDevice(int32_t, int32_t) override { return false; }
    void ReleaseDevice() override {}
    void CreateSoundMan() override {}
    void CreateGameMan() override {}
    void CreateWizMenu() override {}
    void InitNetwork() override {}
    bool HasNetwork() const override { return false; }
    void DispatchNetMessages(int32_t) override {}
    void LanTick(int32_t) override {}
    bool ProbeFirewall(int32_t) override { return false; }
    void ShowFirewallNotice() override {}
    bool FirewallNoticeVisible() const override { return false; }
    bool FirewallNoticeShown() const override { return false; }
    void CloseNetwork() override {}
    bool HasLevel() const override { return false; }
    float LevelGameSpeed() const override { return 0.0f; }
    void SetLevelGameSpeed(float) override {}
    int32_t LevelTick() const override { return 0; }
    bool LevelSoundStep() const override { return false; }
    bool LevelReplayMode() const override { return false; }
    bool LevelMatchFinished() const override { return false; }
    void SetLevelMatchFinished(bool) override {}
    int32_t LevelFinishHold() const override { return 0; }
    TLevelCountdown LevelCountdown() const override { return {}; }
    bool LevelCaptureRequested() const override { return false; }
    int32_t LevelRecordedLength() const override { return 0; }
    void LevelPlayStep() override {}
    void LevelHandOverTransition() override {}
    void LevelUpdateSounds(int32_t) override {}
    void LevelCheckRestartTimer() override {}
    void LevelRestart(bool, bool) override {}
    void LevelStartFade(uint32_t, uint32_t, int32_t, const std::string&) override {}
    void LevelSetAllBots() override {}
    void LevelShowFirstLogo() override {}
    void LevelUpdateChatPanel(int32_t) override {}
    void LevelDrawLoadingScreen(int32_t) override {}
    bool LevelChatOpen() const override { return false; }
    void LevelOpenChatInput() override {}
    std::u16string LevelTypedText() const override { return {}; }
    void LevelCloseChatInput() override {}
    void SetLevelChatPrefix(const std::u16string&) override {}
    void SetLoadingFades(bool, bool) override {}
    void SetMatchInformation(bool) override {}
    void RenderFrame() override {}
    void FadeOutMusic(int32_t) override {}
    void PlayTutorialMusic() override {}
    void NextMusicTrack() override {}
    void StopSoundsOfLevel() override {}
    bool HasGameMan() const override { return false; }
    bool LoadLevel(const std::string&) override { return false; }
    void SetOtherSlotActive() override {}
    void SwapToOtherLevel() override {}
    bool IsNetworkSlave() const override { return false; }
    bool IsAuthority() const override { return false; }
    bool NetworkGame() const override { return false; }
    bool InMatch() const override { return false; }
    bool Paused() const override { return false; }
    bool ServerMode() const override { return false; }
    bool ServerListReceived() const override { return false; }
    int32_t ServerListCount() const override { return 0; }
    bool WaitingForPlayers() const override { return false; }
    void StopWaitingForPlayers() override {}
    bool AllRemotePlayersLoaded() override { return false; }
    int32_t FramesAhead() const override { return 0; }
    int32_t ClientWait() const override { return 0; }
    void SetClientWait(int32_t) override {}
    void SendClientInput(int32_t) override {}
    void RequestMissingFrames(int32_t) override {}
    void PingDedicatedServer(int32_t) override {}
    void SendPeriodicSync(int32_t) override {}
    void SendCountdown(int32_t, int32_t) override {}
    int32_t DecideWinner() override { return 0; }
    void FinishMatch() override {}
    void SetInGame(bool) override {}
    void StartMatch(bool) override {}
    bool HasProfile() const override { return false; }
    bool ProfilePractice() const override { return false; }
    void StartChallenge(bool, bool) override {}
    bool MatchPractice() const override { return false; }
    void ConnectManual(const std::string&, const std::string&) override {}
    void ConnectToListedServer(int32_t) override {}
    void PostChatMessage(const std::u16string&, int32_t) override {}
    std::u16string LocalChatName() const override { return {}; }
    void ResetMatchSettings() override {}
    void PrepareTutorialSettings() override {}
    void SetLocalPlayerLevelLoaded(bool) override {}
    bool HasWizMenu() const override { return false; }
    bool MenuVisible() const override { return false; }
    void SetMenuVisible(bool) override {}
    void ShowMenu() override {}
    void HideMenu() override {}
    void MenuUpdate() override {}
    void MenuGoToPage(int32_t) override {}
    bool MenuEscape() const override { return false; }
    bool MenuEnter() const override { return false; }
    void ClearMenuEscapeAndEnter() override {}
    void MenuResetNavigation() override {}
    void MenuFillResolutionList(int32_t, int32_t) override {}
    void MenuFocusButton(const std::string&) override {}
};

// A level with a text entry, a menu and a font, recording what the handlers ask of them.
class FakeParts : public StubParts {
public:
    // Calls in the order they came, each as one string with its arguments, so that a test can
    // compare the whole list, count one entry or look at the last one.
    std::vector<std::string> Calls;
    bool Level = true;
    std::string Title = "Level";
    bool NoMenu = false;
    int32_t Tick = 100;
    bool NameEntry = false;
    int32_t NameMaxLength = 12;
    bool ChatOpen = false;
    std::u16string Typed;
    // The prefix shares the chat line's width with the typed text, so a longer prefix leaves room
    // for fewer characters.
    std::u16string Prefix;
    // Every character of the font is 10 units wide.
    float ChatWidth = 1000.0f;
    // Characters listed here are the ones the font cannot draw; anything else counts as present.
    std::u16string FontLacks = u"~";
    bool NetGame = false;
    int32_t LocalHumans = 1;
    bool Practice = false;
    bool FadeActive = false;
    bool Network = false;
    bool Discovery = false;
    TLevelViewport Viewport{0, 0, 800, 600};
    TMyRect View{0.0f, 0.0f, 800.0f, 600.0f};
    TCursorFacts Cursor;
    bool Menu = false;
    std::vector<std::vector<uint8_t>> Datagrams;

    int32_t Count(const std::string& call) const {
        return static_cast<int32_t>(std::count(Calls.begin(), Calls.end(), call));
    }

    bool HasLevel() const override { return Level; }
    int32_t LevelTick() const override { return Tick; }
    std::string LevelTitle() const override { return Title; }
    // The fake's levels go by one name: the title their file shows is the name the program compares.
    std::string LevelKey() const override { return Title; }
    bool LevelNoMenu() const override { return NoMenu; }
    void LevelSkipLogo() override { Calls.push_back("SkipLogo"); }
    bool LevelFadeActive() const override { return FadeActive; }
    void LevelApplyDetailSettings() override { Calls.push_back("ApplyDetailSettings"); }
    void LevelStartFade(uint32_t from, uint32_t to, int32_t steps, const std::string& action) override {
        // The colours are written as decimal numbers, so opaque black, 0xFF000000, appears as
        // 4278190080.
        Calls.push_back("StartFade " + std::to_string(from) + " " + std::to_string(to) + " " + std::to_string(steps) +
                        " " + action);
    }
    bool LevelNameEntry() const override { return NameEntry; }
    int32_t LevelNameMaxLength() const override { return NameMaxLength; }
    // Name entry and chat line are separate switches, so a test can open either, both or neither.
    bool LevelChatOpen() const override { return ChatOpen; }
    std::u16string LevelTypedText() const override { return Typed; }
    void SetLevelTypedText(const std::u16string& text) override { Typed = text; }
    std::u16string LevelChatPrefix() const override { return Prefix; }
    float LevelChatWidth() const override { return ChatWidth; }
    void LevelPlayKeyDownSound() override { Calls.push_back("KeyDownSound"); }
    void LevelPlayReturnKeySound() override { Calls.push_back("ReturnSound"); }
    void LevelPlayLineEndSound() override { Calls.push_back("LineEndSound"); }
    void LevelPlaySpaceKeySound() override { Calls.push_back("SpaceSound"); }
    void LevelPlayKeySound() override { Calls.push_back("KeySound"); }
    bool FontHasChar(char16_t character) const override { return FontLacks.find(character) == std::u16string::npos; }
    // The width counts UTF-16 units, so ten of them measure 100.
    float FontTextWidth(const std::u16string& text) const override { return 10.0f * static_cast<float>(text.size()); }
    bool NetworkGame() const override { return NetGame; }
    int32_t LocalHumanCount() const override { return LocalHumans; }
    bool MatchPractice() const override { return Practice; }
    void SetMenuNavigation(TMenuNavigation flag) override {
        // The flag's numeric value is the index, so the names must stand in the order of the
        // TMenuNavigation values.
        static const char* const names[] = {"Up", "Down", "Left", "Right", "Enter", "Escape", "Delete"};
        Calls.push_back(std::string("Nav ") + names[static_cast<int>(flag)]);
    }
    void MenuCheckTextEntryFocus() override { Calls.push_back("TextEntryFocus"); }
    void MenuMouseDown(uint32_t shift, int32_t x, int32_t y) override {
        Calls.push_back("MenuMouseDown " + std::to_string(shift) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void MenuMouseMove(uint32_t shift, int32_t x, int32_t y) override {
        Calls.push_back("MenuMouseMove " + std::to_string(shift) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    bool MenuVisible() const override { return Menu; }
    TLevelViewport LevelViewport() const override { return Viewport; }
    TMyRect LevelMainLayerView() const override { return View; }
    void LevelMouseControlCharacters(int32_t x, int32_t y, bool moved) override {
        // The suffix appears only when the caller reports movement, which lets a test tell the two
        // kinds of call apart.
        Calls.push_back("MouseControl " + std::to_string(x) + "," + std::to_string(y) + (moved ? " moved" : ""));
    }
    TCursorFacts LevelCursorFacts() const override { return Cursor; }
    bool HasNetwork() const override { return Network; }
    bool LanDiscoveryActive() const override { return Discovery; }
    void LanAnnouncementReceived(const uint8_t* bytes, int32_t length, const std::string& address,
                                 int32_t port) override {
        // The bytes are copied into a vector of their own, so a test can examine them after the
        // caller's buffer is gone.
        Datagrams.emplace_back(bytes, bytes + length);
        Calls.push_back("Lan " + address + " " + std::to_string(port));
    }
};

// Keeps the real keyboard out of the tests: a modifier key held on the machine that runs them
// cannot enter the tables at a latch.
bool NoKeyHeld(int32_t /*virtualKey*/) {
    return false;
}

// The main form without a window, over the program's key tables and mouse state.
class MainFormInput : public testing::Test {
protected:
    // The order matters. The poll must be in place before ResetInput latches, and the global
    // settings pointer is set before the form is built. The member Setup hides the global of the
    // same name inside this class, hence the wx:: in front of the global.
    void SetUp() override {
        ASSERT_FALSE(UserFolder.Path().empty());
        SetKeyHeldPoll(&NoKeyHeld);
        ResetInput();
        Setup = std::make_unique<TSetup>(UserFolder.Path().string(), Displays);
        wx::Setup = Setup.get();
        Form = std::make_unique<TForm1>(TheApp, Clock, Parts, Message, Options, Start);
        MainLoopCommand = 0;
    }
    // The form goes first, while the settings pointer is still valid. The pointer is then cleared
    // because the fixture's own Setup object dies after this method. GoogleTest also calls this
    // when SetUp stopped at its assertion; resetting an empty Form does nothing.
    void TearDown() override {
        Form.reset();
        wx::Setup = nullptr;
        MainLoopCommand = 0;
        ResetInput();
        SetKeyHeldPoll(nullptr);
    }
    // Deferred releases outlive a clear, so two latches run them out before the tables are cleared
    // again. A fresh TGameMouse drops held buttons, idle time and the click timer, so nothing
    // passes from one test to the next.
    static void ResetInput() {
        ClearKeyStates();
        LatchKeyStates();
        LatchKeyStates();
        ClearKeyStates();
        GameMouse = TGameMouse();
    }

    // A key event as the window delivers it.
    void Key(AppEventType type, SDL_Keycode key, SDL_Scancode scan, uint16_t modifiers = KMOD_NONE) {
        AppEvent event;
        event.Type = type;
        event.KeyCode = key;
        event.ScanCode = scan;
        event.Modifiers = modifiers;
        Form->HandleEvent(event);
    }
    // Both events fall into the same step, so after a tap a recorded key still reads as pressed
    // until the tables are latched.
    void Tap(SDL_Keycode key, SDL_Scancode scan, uint16_t modifiers = KMOD_NONE) {
        Key(AppEventType::KeyDown, key, scan, modifiers);
        Key(AppEventType::KeyUp, key, scan, modifiers);
    }
    // Typed text arrives as an event of its own, separate from key presses, and carries UTF-8.
    void Type(const std::string& utf8) {
        AppEvent event;
        event.Type = AppEventType::TextInput;
        event.Text = utf8;
        Form->HandleEvent(event);
    }
    void Mouse(AppEventType type, int32_t button, int32_t x, int32_t y) {
        AppEvent event;
        event.Type = type;
        event.Button = button;
        event.X = x;
        event.Y = y;
        Form->HandleEvent(event);
    }
    void Wheel(int32_t steps) {
        AppEvent event;
        event.Type = AppEventType::MouseWheel;
        event.WheelY = steps;
        Form->HandleEvent(event);
    }

    // Members are built from top to bottom and destroyed in reverse. TheApp takes Clock, Message
    // takes TheApp and Options takes Displays, so each of these must stay below the member it is
    // given.
    test::TempFolder UserFolder{"wobbix-main-form-input"};
    VirtualClock Clock{1000};
    App TheApp{Clock};
    FakeDisplayEnumerator Displays;
    FakeParts Parts;
    TMessageForm Message{TheApp};
    TOptionsForm Options{Displays, [] { return std::vector<std::string>(); }};
    TStartForm Start;
    std::unique_ptr<TSetup> Setup;
    std::unique_ptr<TForm1> Form;
};

struct FunctionKeyCase {
    const char* What;
    SDL_Keycode Key;
    SDL_Scancode Scan;
    // The code under which the key table would hold the key, which differs from the SDL key code.
    int32_t Code;
};

TEST_F(MainFormInput, TheSettingKeysNeverReachTheKeyTable) {
    const FunctionKeyCase cases[] = {
        {"F1", SDLK_F1, SDL_SCANCODE_F1, 112},
        {"F2", SDLK_F2, SDL_SCANCODE_F2, 113},
        {"F3", SDLK_F3, SDL_SCANCODE_F3, 114},
        {"F5", SDLK_F5, SDL_SCANCODE_F5, 116},
    };
    // A network game and a practice give F3 and F5 the situations they act in, so the test also
    // covers the keys while they have work to do.
    Parts.NetGame = true;
    Parts.Practice = true;
    for (const FunctionKeyCase& test : cases) {
        SCOPED_TRACE(test.What);
        Key(AppEventType::KeyDown, test.Key, test.Scan);
        EXPECT_FALSE(KeyHeld(test.Code));
        EXPECT_FALSE(AnyKeyPressedNow());
    }
    // F4 opens the chat line from the main loop, so it must be there.
    Key(AppEventType::KeyDown, SDLK_F4, SDL_SCANCODE_F4);
    EXPECT_TRUE(KeyPressedNow(115));
}

// F1 steps Details through 0, 1 and 2 and wraps: starting at 1, two taps give 2 and then 0. Each
// step also has the level apply the new detail, while F2 flips the background on or off.
TEST_F(MainFormInput, TheSettingKeysChangeAndSaveTheirSettings) {
    Setup->Details = 1;
    Setup->Background = true;
    Tap(SDLK_F1, SDL_SCANCODE_F1);
    EXPECT_EQ(Setup->Details, 2);
    Tap(SDLK_F1, SDL_SCANCODE_F1);
    EXPECT_EQ(Setup->Details, 0);
    EXPECT_EQ(Parts.Count("ApplyDetailSettings"), 2);
    Tap(SDLK_F2, SDL_SCANCODE_F2);
    EXPECT_FALSE(Setup->Background);

    // A second TSetup on the same folder reads back what was stored. The form is still alive at
    // this point, so the keys themselves must have saved the values.
    TSetup saved(UserFolder.Path().string(), Displays);
    EXPECT_EQ(saved.Details, 0);
    EXPECT_FALSE(saved.Background);
}

struct SplitCase {
    const char* What;
    bool NetGame;
    int32_t Humans;
    // Expected values of SplitScreens2, SplitScreens3 and SplitScreens4, in that order.
    std::array<int32_t, 3> Layouts;
};

// The number of local players picks which setting changes, and the other two must stay as they
// are. Three players, for example, turn {0, 0, 0} into {0, 1, 0}. Outside a network game, or with
// a single player, F3 changes nothing.
TEST_F(MainFormInput, F3ChangesTheSplitScreenLayoutOfTheLocalPlayers) {
    const SplitCase cases[] = {
        {"offline", false, 2, {0, 0, 0}},     {"one player", true, 1, {0, 0, 0}},
        {"two players", true, 2, {1, 0, 0}},  {"three players", true, 3, {0, 1, 0}},
        {"four players", true, 4, {0, 0, 1}},
    };
    for (const SplitCase& test : cases) {
        SCOPED_TRACE(test.What);
        // The settings object lives through all the cases, so each case has to start again from
        // zero.
        Setup->SplitScreens2 = 0;
        Setup->SplitScreens3 = 0;
        Setup->SplitScreens4 = 0;
        Parts.NetGame = test.NetGame;
        Parts.LocalHumans = test.Humans;
        Tap(SDLK_F3, SDL_SCANCODE_F3);
        EXPECT_EQ(Setup->SplitScreens2, test.Layouts[0]);
        EXPECT_EQ(Setup->SplitScreens3, test.Layouts[1]);
        EXPECT_EQ(Setup->SplitScreens4, test.Layouts[2]);
    }
}

// The fade runs from 0 to 4278190080, which is 0xFF000000 or opaque black, in 25 steps, and
// carries the action text with it. F5 does nothing outside a practice or while a fade is running.
TEST_F(MainFormInput, F5EndsAPracticeOnceWithABlackFade) {
    Tap(SDLK_F5, SDL_SCANCODE_F5);
    EXPECT_TRUE(Parts.Calls.empty());
    Parts.Practice = true;
    Tap(SDLK_F5, SDL_SCANCODE_F5);
    EXPECT_THAT(Parts.Calls, ElementsAre("StartFade 0 4278190080 25 finish practise"));
    // The fake only records the fade and does not start one, so the test has to say that it is
    // running.
    Parts.FadeActive = true;
    Tap(SDLK_F5, SDL_SCANCODE_F5);
    EXPECT_EQ(Parts.Calls.size(), 1u);
}

struct NavigationCase {
    const char* What;
    SDL_Keycode Key;
    SDL_Scancode Scan;
    uint16_t Modifiers;
    std::vector<std::string> Calls;
    // The letter case expects 'W', which is 87, although SDL reports the key as lower-case 'w',
    // 119: the table uses the upper-case code.
    int32_t Code;
};

TEST_F(MainFormInput, NavigationKeysSetTheMenuFlagsAndEnterTheKeyTable) {
    const NavigationCase cases[] = {
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, {"Nav Enter"}, 13},
        {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, {"Nav Escape"}, 27},
        {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, {"Nav Left"}, 37},
        {"Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, {"Nav Up"}, 38},
        {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, {"Nav Right"}, 39},
        {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, {"Nav Down"}, 40},
        {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, {"Nav Delete"}, 46},
        {"a letter", SDLK_w, SDL_SCANCODE_W, KMOD_NONE, {}, 'W'},
    };
    for (const NavigationCase& test : cases) {
        SCOPED_TRACE(test.What);
        // Without this a key from the case before could still be down, and the checks on the
        // tables would mix two cases.
        ResetInput();
        Parts.Calls.clear();
        Key(AppEventType::KeyDown, test.Key, test.Scan, test.Modifiers);
        // The whole list is compared, so a key that set a second flag would fail, and so would a
        // letter that set one.
        EXPECT_EQ(Parts.Calls, test.Calls);
        EXPECT_TRUE(KeyPressedNow(test.Code));
        Key(AppEventType::KeyUp, test.Key, test.Scan, test.Modifiers);
        // The release came in the same step as the press and was put off, so it takes two latches
        // before the key is up.
        LatchKeyStates();
        LatchKeyStates();
        EXPECT_FALSE(KeyHeld(test.Code));
    }
}

// The Enter event itself carries the Ctrl modifier, and that keeps the menu flag unset while the
// key is recorded as usual. Left Ctrl is found under the generic code 17 here, not under 162,
// which the latch polls.
TEST_F(MainFormInput, CtrlEnterReachesTheKeyTableButSetsNoEnterFlag) {
    Key(AppEventType::KeyDown, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
    Key(AppEventType::KeyDown, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL);
    EXPECT_EQ(Parts.Count("Nav Enter"), 0);
    EXPECT_TRUE(KeyPressedNow(13));
    EXPECT_TRUE(KeyHeld(17));
}

// The level check comes before everything else: with no level there is neither a key in the table,
// nor a menu flag for Escape, nor a sound for the typed letter.
TEST_F(MainFormInput, WithoutALevelNoKeyIsRecorded) {
    Parts.Level = false;
    Tap(SDLK_a, SDL_SCANCODE_A);
    Tap(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    Type("a");
    EXPECT_FALSE(AnyKeyPressedNow());
    EXPECT_TRUE(Parts.Calls.empty());
}

struct TitleCase {
    const char* What;
    std::string Title;
    bool NoMenu;
    int32_t Tick;
    SDL_Keycode Key;
    SDL_Scancode Scan;
    int32_t Command;
    bool SkipsLogo;
};

// In the tutorial only Esc sets command 11, while the level after it accepts any key. The logo is
// skipped by Space, Enter or Esc, but only when the level is called LOGO, has no menu and its tick
// is above 20: tick 20 is refused and 21 accepted.
TEST_F(MainFormInput, KeysLeaveTheTutorialAndSkipTheLogo) {
    const TitleCase cases[] = {
        {"Esc in the tutorial", "TUTORIAL", false, 100, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 11, false},
        {"another key in the tutorial", "TUTORIAL", false, 100, SDLK_a, SDL_SCANCODE_A, 0, false},
        {"any key after the tutorial", "tutorial done...", false, 100, SDLK_a, SDL_SCANCODE_A, 11, false},
        {"Space on the logo", "LOGO", true, 21, SDLK_SPACE, SDL_SCANCODE_SPACE, 0, true},
        {"Enter on the logo", "LOGO", true, 21, SDLK_RETURN, SDL_SCANCODE_RETURN, 0, true},
        {"Esc on the logo", "LOGO", true, 21, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, true},
        {"a letter on the logo", "LOGO", true, 21, SDLK_a, SDL_SCANCODE_A, 0, false},
        {"the logo's first 20 steps", "LOGO", true, 20, SDLK_SPACE, SDL_SCANCODE_SPACE, 0, false},
        {"a level with a menu called LOGO", "LOGO", false, 21, SDLK_SPACE, SDL_SCANCODE_SPACE, 0, false},
    };
    for (const TitleCase& test : cases) {
        SCOPED_TRACE(test.What);
        // The command stays set until someone clears it, so a case expecting 0 would otherwise see
        // the 11 of an earlier one.
        MainLoopCommand = 0;
        Parts.Calls.clear();
        Parts.Title = test.Title;
        Parts.NoMenu = test.NoMenu;
        Parts.Tick = test.Tick;
        Key(AppEventType::KeyDown, test.Key, test.Scan);
        EXPECT_EQ(MainLoopCommand, test.Command);
        EXPECT_EQ(Parts.Count("SkipLogo"), test.SkipsLogo ? 1 : 0);
    }
}

struct TypingCase {
    const char* What;
    bool NameEntry;
    bool ChatOpen;
    std::u16string Before;
    // Typed text events, then key presses: 'B' for Backspace, 'R' for Enter.
    std::string Typed;
    std::string Keys;
    std::u16string After;
    // The sounds expected, in order. An empty list means that the input was ignored silently.
    std::vector<std::string> Sounds;
};

// Text is taken only while a name entry or the chat line is open. A name is cut to its maximum
// length, so a 13th character added to a name of 12 is lost and the line-end sound plays instead
// of the key sound. With the chat line open as well that limit does not apply, and 13 characters
// at 10 units each fit easily into 1000.
TEST_F(MainFormInput, TypedCharactersFollowTheTextEntryRules) {
    const TypingCase cases[] = {
        {"a letter into the chat line", false, true, u"ab", "c", "", u"abc", {"KeySound"}},
        {"a letter into a name", true, false, u"", "x", "", u"x", {"KeySound"}},
        {"a space after text", false, true, u"ab", " ", "", u"ab ", {"SpaceSound"}},
        {"a first space is ignored", false, true, u"", " ", "", u"", {}},
        {"a first space of a name is ignored", true, false, u"", " ", "", u"", {}},
        {"a character the font lacks", false, true, u"ab", "~", "", u"ab", {}},
        {"a letter outside ASCII", false, true, u"a", "\xC5\xBE", "", u"a\u017E", {"KeySound"}},
        {"nothing takes text", false, false, u"ab", "c", "", u"ab", {}},
        {"the 13th character of a name of 12",
         true,
         false,
         u"abcdefghijkl",
         "m",
         "",
         u"abcdefghijkl",
         {"LineEndSound"}},
        {"the 12th character of a name of 12", true, false, u"abcdefghijk", "l", "", u"abcdefghijkl", {"KeySound"}},
        {"a name entry with the chat line open is not cut",
         true,
         true,
         u"abcdefghijkl",
         "m",
         "",
         u"abcdefghijklm",
         {"KeySound"}},
        {"Backspace removes the last character", false, true, u"abc", "", "B", u"ab", {"KeyDownSound"}},
        {"Backspace in a name", true, false, u"abc", "", "B", u"ab", {"KeyDownSound"}},
        {"Backspace with an empty line", false, true, u"", "", "B", u"", {}},
        {"Backspace with nothing taking text", false, false, u"abc", "", "B", u"abc", {}},
        {"Enter plays the return sound", false, true, u"abc", "", "R", u"abc", {"ReturnSound"}},
        {"Enter with an empty line still sounds", false, true, u"", "", "R", u"", {"ReturnSound"}},
    };
    for (const TypingCase& test : cases) {
        SCOPED_TRACE(test.What);
        Parts.NameEntry = test.NameEntry;
        Parts.ChatOpen = test.ChatOpen;
        Parts.Typed = test.Before;
        Parts.Calls.clear();
        if (!test.Typed.empty()) {
            Type(test.Typed);
        }
        // Any letter other than 'B' is sent as Enter.
        for (const char key : test.Keys) {
            if (key == 'B') {
                Tap(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
            } else {
                Tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
            }
        }
        EXPECT_EQ(Parts.Typed, test.After);
        std::vector<std::string> sounds;
        // Enter also records a menu flag, which is no concern of this test, so only the sound
        // calls are kept for the comparison.
        for (const std::string& call : Parts.Calls) {
            if (call.find("Sound") != std::string::npos) {
                sounds.push_back(call);
            }
        }
        EXPECT_EQ(sounds, test.Sounds);
    }
}

// The limit covers prefix and text together and may be reached exactly: 4 + 6 characters at 10
// units make 100, which fits, while the "g" would make 110 and is cut off again.
TEST_F(MainFormInput, TheChatLineKeepsWithinItsWidth) {
    Parts.ChatOpen = true;
    Parts.Prefix = u"me: ";
    // The prefix and six characters fit.
    Parts.ChatWidth = 100.0f;
    Parts.Typed = u"abcde";
    Type("f");
    EXPECT_EQ(Parts.Typed, u"abcdef");
    Type("g");
    EXPECT_EQ(Parts.Typed, u"abcdef");
    // A line far too long for a narrower line loses as many characters as it has, and no more.
    Parts.ChatWidth = 0.0f;
    Parts.Typed = u"abc";
    Type("d");
    EXPECT_EQ(Parts.Typed, u"");
}

// SDL numbers the buttons 1 for left, 2 for middle and 3 for right. Each press reaches the menu
// with the bits of all the buttons down at that moment: 8 for the left one alone, and 8 + 16 + 32
// = 56 once all three are down.
TEST_F(MainFormInput, MouseButtonsEnterTheKeyTableAndReachTheMenu) {
    Mouse(AppEventType::MouseButtonDown, 1, 10, 20);
    Mouse(AppEventType::MouseButtonDown, 3, 11, 21);
    Mouse(AppEventType::MouseButtonDown, 2, 12, 22);
    EXPECT_TRUE(KeyPressedNow(MouseLeftKey));
    EXPECT_TRUE(KeyPressedNow(MouseRightKey));
    EXPECT_TRUE(KeyPressedNow(MouseMiddleKey));
    EXPECT_THAT(Parts.Calls, testing::Contains("MenuMouseDown 8 10,20"));
    EXPECT_THAT(Parts.Calls, testing::Contains("MenuMouseDown 56 12,22"));
    EXPECT_TRUE(GameMouse.LeftButton);
    EXPECT_TRUE(GameMouse.RightButton);

    Mouse(AppEventType::MouseButtonUp, 1, 12, 22);
    // Releasing one button must leave the state of the other alone.
    EXPECT_FALSE(GameMouse.LeftButton);
    EXPECT_TRUE(GameMouse.RightButton);
    Mouse(AppEventType::MouseButtonUp, 3, 12, 22);
    Mouse(AppEventType::MouseButtonUp, 2, 12, 22);
    // The buttons went down and up within one step, so their releases wait and need two latches,
    // as with keys.
    LatchKeyStates();
    LatchKeyStates();
    EXPECT_FALSE(KeyHeld(MouseLeftKey));
    EXPECT_FALSE(KeyHeld(MouseRightKey));
    EXPECT_FALSE(KeyHeld(MouseMiddleKey));
    // A side button is no key of the game.
    Mouse(AppEventType::MouseButtonDown, 4, 12, 22);
    EXPECT_FALSE(AnyKeyPressedNow());
}

// The flag swallows a single press: the form clears it and passes the click neither to the key
// table nor to the menu. The next press counts as usual.
TEST_F(MainFormInput, TheClickThatReactivatesTheGameIsNoClick) {
    Form->ActivationClick = true;
    Mouse(AppEventType::MouseButtonDown, 1, 10, 20);
    EXPECT_FALSE(Form->ActivationClick);
    EXPECT_FALSE(KeyHeld(MouseLeftKey));
    EXPECT_TRUE(Parts.Calls.empty());
    Mouse(AppEventType::MouseButtonUp, 1, 10, 20);
    Mouse(AppEventType::MouseButtonDown, 1, 10, 20);
    EXPECT_TRUE(KeyPressedNow(MouseLeftKey));
}

// A click follows the same limit as the skipping keys: tick 20 is still too early and 21 is
// enough.
TEST_F(MainFormInput, AClickSkipsTheLogoAfterItsFirstSteps) {
    Parts.Title = "LOGO";
    Parts.NoMenu = true;
    Parts.Tick = 20;
    Mouse(AppEventType::MouseButtonDown, 1, 10, 20);
    EXPECT_EQ(Parts.Count("SkipLogo"), 0);
    Parts.Tick = 21;
    Mouse(AppEventType::MouseButtonDown, 1, 10, 20);
    EXPECT_EQ(Parts.Count("SkipLogo"), 1);
}

// A wheel never sends a release, so the code has to vanish by itself at the next latch. The sign
// of the movement chooses the direction, -2 presses the same code as a single notch down would,
// and 0 presses nothing.
TEST_F(MainFormInput, AWheelNotchIsPressedForOneStep) {
    Wheel(1);
    EXPECT_TRUE(KeyPressedNow(WheelUpKey));
    EXPECT_FALSE(KeyHeld(WheelDownKey));
    LatchKeyStates();
    EXPECT_FALSE(KeyHeld(WheelUpKey));
    Wheel(-2);
    EXPECT_TRUE(KeyPressedNow(WheelDownKey));
    LatchKeyStates();
    EXPECT_FALSE(KeyHeld(WheelDownKey));
    Wheel(0);
    EXPECT_FALSE(AnyKeyPressedNow());
}

// The mouse state.

TEST_F(MainFormInput, TheMouseFollowsThePointerInsideTheViewport) {
    Parts.Viewport = TLevelViewport{100, 50, 400, 300};
    Form->SetRenderPanelBounds(0, 0, 800, 600);
    Mouse(AppEventType::MouseMove, 0, 300, 200);
    EXPECT_EQ(GameMouse.X, 200);
    EXPECT_EQ(GameMouse.Y, 150);
    EXPECT_TRUE(GameMouse.Moved);
    EXPECT_FLOAT_EQ(GameMouse.ScreenPoint.X, 200.0f);
    EXPECT_THAT(Parts.Calls, ElementsAre("MouseControl 200,150 moved", "MenuMouseMove 0 300,200"));
    Parts.Calls.clear();
    Mouse(AppEventType::MouseMove, 0, 300, 200);
    EXPECT_FALSE(GameMouse.Moved);
    EXPECT_THAT(Parts.Calls, ElementsAre("MenuMouseMove 0 300,200"));
}

// The view is 800 by 600 world units on a viewport of 400 by 300, so one pixel covers two units.
// The pointer at 100, 150 gives 1000 + 200 = 1200 and 2000 + 300 = 2300. The world position is
// worked out in Step, not when the pointer moves.
TEST_F(MainFormInput, TheMouseStepMapsThePointerIntoTheWorld) {
    Parts.Viewport = TLevelViewport{0, 0, 400, 300};
    Parts.View = TMyRect{1000.0f, 2000.0f, 1800.0f, 2600.0f};
    GameMouse.MouseMove(100, 150, 0);
    GameMouse.Step(1);
    EXPECT_EQ(GameMouse.LevelX, 1200);
    EXPECT_EQ(GameMouse.LevelY, 2300);
    EXPECT_FLOAT_EQ(GameMouse.LevelPoint.X, 1200.0f);

    // Half a world unit rounds to even.
    Parts.View = TMyRect{0.0f, 0.0f, 5.0f, 3.0f};
    Parts.Viewport = TLevelViewport{0, 0, 2, 2};
    GameMouse.MouseMove(1, 1, 0);
    GameMouse.Step(1);
    EXPECT_EQ(GameMouse.LevelX, 2);
    EXPECT_EQ(GameMouse.LevelY, 2);
}

// The mapping divides by the viewport's size, so a zero or negative width or height has to leave
// the old result standing. View and viewport first have the same size, which makes the position to
// keep simply 40, 30.
TEST_F(MainFormInput, AViewportWithoutSizeKeepsTheLastWorldPosition) {
    const TLevelViewport viewports[] = {{0, 0, 0, 300}, {0, 0, 400, 0}, {0, 0, -5, -5}};
    Parts.Viewport = TLevelViewport{0, 0, 400, 300};
    Parts.View = TMyRect{0.0f, 0.0f, 400.0f, 300.0f};
    GameMouse.MouseMove(40, 30, 0);
    GameMouse.Step(1);
    for (const TLevelViewport& viewport : viewports) {
        SCOPED_TRACE(viewport.Width);
        Parts.Viewport = viewport;
        GameMouse.MouseMove(70, 80, 0);
        GameMouse.Step(1);
        EXPECT_EQ(GameMouse.LevelX, 40);
        EXPECT_EQ(GameMouse.LevelY, 30);
    }
}

// The step that sees the movement sets Idle to 0. After 298 more steps the pointer is not idle
// yet; another 50 would make 348, but the count stops at 300 and the flag goes up.
TEST_F(MainFormInput, APointerKeptStillForThreeHundredStepsTurnsIdle) {
    GameMouse.MouseMove(10, 10, 0);
    GameMouse.Step(1);
    GameMouse.Step(298);
    EXPECT_FALSE(GameMouse.IdleFlag);
    GameMouse.Step(50);
    EXPECT_EQ(GameMouse.Idle, 300);
    EXPECT_TRUE(GameMouse.IdleFlag);
    EXPECT_EQ(GameMouse.DrawCursor().Action, TCursorAction::HideSystemCursor);
    GameMouse.MouseMove(11, 10, 0);
    // Moving the pointer does not lower the flag by itself; the next Step does.
    EXPECT_TRUE(GameMouse.IdleFlag);
    GameMouse.Step(1);
    EXPECT_EQ(GameMouse.Idle, 0);
    EXPECT_FALSE(GameMouse.IdleFlag);
}

// The press position is taken in the first step that finds the button down and stays there while
// the pointer is dragged on to 35, 45. LeftHeld counts one for each such step and returns to 0 in
// the first step without the button.
TEST_F(MainFormInput, TheLeftButtonCountsItsStepsFromWhereItWentDown) {
    GameMouse.MouseMove(30, 40, ShiftButtonLeft);
    GameMouse.Step(1);
    GameMouse.MouseMove(35, 45, ShiftButtonLeft);
    GameMouse.Step(1);
    EXPECT_EQ(GameMouse.LeftHeld, 2);
    EXPECT_EQ(GameMouse.PressX, 30);
    EXPECT_EQ(GameMouse.PressY, 40);
    GameMouse.MouseMove(35, 45, 0);
    GameMouse.Step(1);
    EXPECT_EQ(GameMouse.LeftHeld, 0);
}

struct CursorCase {
    const char* What;
    std::string Title;
    bool HideCursor;
    bool Overlay;
    bool Menu;
    int32_t MenuWidth;
    TCursorAction Action;
};

// The game draws its own sprite only when the level has an overlay, the menu is visible and the
// menu has a size. Without a size there is nothing to scale the sprite by, so the system cursor is
// merely hidden. The level after the tutorial keeps the cursor even when it asks for it to be
// hidden.
TEST_F(MainFormInput, TheCursorIsTheGamesOwnOverAnOverlayMenu) {
    const CursorCase cases[] = {
        {"plain level", "Level", false, false, false, 800, TCursorAction::Keep},
        {"a level that hides the cursor", "Level", true, false, false, 800, TCursorAction::HideSystemCursor},
        {"the tutorial's end keeps it", "tutorial done...", true, false, false, 800, TCursorAction::Keep},
        {"an overlay menu", "Level", false, true, true, 800, TCursorAction::DrawSprite},
        {"an overlay without the menu", "Level", false, true, false, 800, TCursorAction::Keep},
        {"an overlay menu without a size", "Level", false, true, true, 0, TCursorAction::HideSystemCursor},
    };
    for (const CursorCase& test : cases) {
        SCOPED_TRACE(test.What);
        Parts.Title = test.Title;
        Parts.Menu = test.Menu;
        // Menu width and height come last; the 1600 by 1200 before them is the area they are
        // compared with when the sprite is scaled.
        Parts.Cursor = TCursorFacts{test.HideCursor, test.Overlay, 1600, 1200, test.MenuWidth, 600};
        EXPECT_EQ(GameMouse.DrawCursor().Action, test.Action);
    }
    Parts.Level = false;
    EXPECT_EQ(GameMouse.DrawCursor().Action, TCursorAction::HideSystemCursor);
}

// 800 to 1600 gives a factor of 0.5, so the pointer at 400, 300 puts the sprite at 200, 150. Right
// after the click the sprite is enlarged to 0.65, and eight steps later it is back at 0.5.
TEST_F(MainFormInput, TheCursorSpritePulsesAfterAClick) {
    Parts.Menu = true;
    Parts.Cursor = TCursorFacts{false, true, 1600, 1200, 800, 600};
    GameMouse.MouseMove(400, 300, 0);
    GameMouse.StartClickTimer();
    TCursorDrawing drawing = GameMouse.DrawCursor();
    EXPECT_NEAR(drawing.Scale, 0.65f, 1e-6f);
    EXPECT_FLOAT_EQ(drawing.X, 200.0f);
    EXPECT_FLOAT_EQ(drawing.Y, 150.0f);
    for (int32_t i = 0; i < 8; ++i) {
        GameMouse.Step(1);
    }
    drawing = GameMouse.DrawCursor();
    EXPECT_FLOAT_EQ(drawing.Scale, 0.5f);
    GameMouse.Step(1);
    EXPECT_EQ(GameMouse.ClickTimer, 0);
}

// LAN announcements.

class MainFormLan : public MainFormInput {
protected:
    // Port 0 lets the system pick a free port for each socket, so the tests cannot collide with
    // another program; the form's real port is read from LanSocketPort.
    void SetUp() override {
        MainFormInput::SetUp();
        Parts.Network = true;
        Form->LanPort = 0;
        ASSERT_TRUE(Sender.Open(0, "127.0.0.1"));
    }
    void Send(size_t size) {
        std::vector<uint8_t> bytes(size, 7);
        ASSERT_TRUE(Sender.SendTo("127.0.0.1", Form->LanSocketPort(), bytes));
    }
    // Polls until count datagrams have arrived at the parts or a generous wait has passed.
    void PollFor(size_t count) {
        // Even loopback datagrams may not be there at the first poll. The loop stops as soon as
        // enough have come and gives up after 2000 rounds of 500 microseconds, at least one
        // second; the caller then checks the count itself.
        for (int attempt = 0; attempt < 2000 && Parts.Datagrams.size() < count; ++attempt) {
            Form->PollLanDatagrams();
            usleep(500);
        }
    }
    UdpSocket Sender;
};

// The form opens its socket only at a poll with discovery active, so the port is 0 until then and
// nothing can be sent before that poll. The sender's address and port are passed on along with the
// bytes.
TEST_F(MainFormLan, AnnouncementsReachTheSessionOnlyWhileDiscoveryIsActive) {
    Form->PollLanDatagrams();
    EXPECT_EQ(Form->LanSocketPort(), 0);
    Parts.Discovery = true;
    Form->PollLanDatagrams();
    ASSERT_NE(Form->LanSocketPort(), 0);

    // A hundred bytes is the longest announcement that is still accepted.
    Send(100);
    PollFor(1);
    ASSERT_EQ(Parts.Datagrams.size(), 1u);
    EXPECT_EQ(Parts.Datagrams[0], std::vector<uint8_t>(100, 7));
    EXPECT_EQ(Parts.Calls.back(), "Lan 127.0.0.1 " + std::to_string(Sender.LocalPort()));

    Parts.Discovery = false;
    // Sent before the form polls again, while the port from the active phase can still be read.
    Send(10);
    // Nothing is supposed to arrive, so there is no event to wait for; the loop gives the datagram
    // about ten milliseconds to show up wrongly.
    for (int i = 0; i < 50; ++i) {
        Form->PollLanDatagrams();
        usleep(200);
    }
    EXPECT_EQ(Parts.Datagrams.size(), 1u);
    // Discovery alone is not enough: without a network the poll must deliver nothing either.
    Parts.Network = false;
    Parts.Discovery = true;
    Form->PollLanDatagrams();
    EXPECT_EQ(Parts.Datagrams.size(), 1u);
}

// The short datagram is sent last, so its arrival shows that the two before it were passed over.
// Had one of them been delivered, whole or shortened to the limit, the size found first would not
// be 3.
TEST_F(MainFormLan, AnAnnouncementLongerThanAHundredBytesIsDropped) {
    Parts.Discovery = true;
    Form->PollLanDatagrams();
    ASSERT_NE(Form->LanSocketPort(), 0);
    Send(101);
    Send(150);
    Send(3);
    PollFor(1);
    ASSERT_EQ(Parts.Datagrams.size(), 1u);
    EXPECT_EQ(Parts.Datagrams[0].size(), 3u);
}

} // namespace
} // namespace wx
