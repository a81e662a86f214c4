// A person plays the game through its menu, with nothing but the window system's events: key presses,
// typed text, mouse clicks on the buttons' places and a joystick. The game is the one its composition root
// builds, on the demo data set, headless and on a clock the test moves.

#include "core/setup.h"
#include "game/game_man.h"
#include "game/menu.h"
#include "game/wob_profile.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/sounds.h"
#include "platform/ini_file.h"
#include "program_fixture.h"
#include "support/gl_frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace wx {
namespace {

constexpr const char* MenuBackgroundKey = "KOS1_GRANON";
constexpr int32_t ProfileNamePage = 3;
constexpr int32_t ProfileHomePage = 4;
constexpr int32_t StagePage = 5;
constexpr int32_t ControlsPage = 23;
constexpr int32_t NetworkNamePage = 15;
constexpr int32_t LevelAndModePage = 9;
constexpr int32_t LobbyPage = 10;
constexpr int32_t OptionsPage = 20;
constexpr int32_t SoundPage = 21;
// A match runs at fifty steps a pass: the most the frame timer catches up with at once.
constexpr int64_t MatchPassMs = 500;

class MenuPlayThrough : public test::ProgramFixture {
protected:
    void TearDown() override {
        ProgramFixture::TearDown();
        if (Stick != nullptr) {
            SDL_JoystickClose(Stick);
            for (int index = 0; index < SDL_NumJoysticks(); ++index) {
                if (SDL_JoystickGetDeviceInstanceID(index) == StickId) {
                    SDL_JoystickDetachVirtual(index);
                }
            }
        }
    }

    void Passes(int32_t count, int64_t ms = PassMs) {
        for (int32_t pass = 0; pass < count && !Program->Closed(); ++pass) {
            Time.Advance(ms);
            Program->RunPass(0);
        }
    }

    static void PushKey(SDL_Keycode key, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    void Tap(SDL_Keycode key) {
        PushKey(key, true);
        Passes(3);
        PushKey(key, false);
        Passes(3);
    }

    void Type(const std::string& text) {
        for (const char c : text) {
            SDL_Event event{};
            event.type = SDL_TEXTINPUT;
            event.text.text[0] = c;
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            Passes(2);
        }
    }

    // The page is on screen and takes input: no slide, no input lock, no show delay.
    bool Ready(int32_t page, int32_t passes = 3000) {
        return RunUntil(
            [page] {
                return WizMenu != nullptr && WizMenu->Visible && WizMenu->CurrentPageType() == page &&
                       WizMenu->InputLock == 0 && !WizMenu->InTransition && WizMenu->ShowDelay <= 0.0f;
            },
            passes);
    }

    // Moves the mouse onto the button's middle and clicks it, as the window reports both.
    void Click(const std::string& name) {
        ASSERT_NE(WizMenu, nullptr);
        TWizButton* button = WizMenu->Button(name);
        ASSERT_NE(button, nullptr) << name << " on page " << WizMenu->CurrentPageType();
        ASSERT_TRUE(button->Visible) << name;
        const TMyPoint centre = button->Center();
        const double width = wx::Setup->ResolutionX;
        const double height = wx::Setup->ResolutionY;
        const auto x = static_cast<int32_t>(std::lround(centre.X * width / WizMenu->ViewWidth + width / 2));
        const auto y = static_cast<int32_t>(std::lround(centre.Y * height / WizMenu->ViewHeight + height / 2));
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = x;
        motion.motion.y = y;
        motion.motion.xrel = 1;
        ASSERT_EQ(SDL_PushEvent(&motion), 1) << SDL_GetError();
        Passes(2);
        for (const bool down : {true, false}) {
            SDL_Event click{};
            click.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            click.button.button = SDL_BUTTON_LEFT;
            click.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            click.button.clicks = 1;
            click.button.x = x;
            click.button.y = y;
            ASSERT_EQ(SDL_PushEvent(&click), 1) << SDL_GetError();
            Passes(1);
        }
        Passes(2);
    }

    // From the start to the main menu: the logo is skipped, and on the menu's background level a key
    // brings the menu up.
    void StartToMainMenu() {
        Start();
        ASSERT_TRUE(RunToLevelStep("LOGO", 30));
        Tap(SDLK_ESCAPE);
        ASSERT_TRUE(RunUntil([] { return CurrentLevel->Key == MenuBackgroundKey && CurrentLevel->Tick > 10; }, 500));
        EXPECT_FALSE(WizMenu->Visible) << "the menu waits for a key";
        Tap(SDLK_SPACE);
        ASSERT_TRUE(Ready(MenuPageMain));
    }

    // Runs the match at full speed until the results page shows.
    bool PlayToResults() {
        for (int32_t pass = 0; pass < 4000 && !Program->Closed(); ++pass) {
            Time.Advance(MatchPassMs);
            Program->RunPass(0);
            if (GameMan->MatchFinished && WizMenu->Visible && WizMenu->CurrentPageType() == MenuPageResults) {
                return Ready(MenuPageResults);
            }
        }
        return false;
    }

    // A game controller of two axes and 32 buttons that the game finds when it starts.
    bool AttachStick() {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            return false;
        }
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 32, 0);
        if (index < 0) {
            return false;
        }
        Stick = SDL_JoystickOpen(index);
        StickId = Stick != nullptr ? SDL_JoystickInstanceID(Stick) : -1;
        return Stick != nullptr;
    }

    void StickAxis(int axis, int16_t value) {
        SDL_JoystickSetVirtualAxis(Stick, axis, value);
        Passes(3);
        SDL_JoystickSetVirtualAxis(Stick, axis, 0);
        Passes(3);
    }

    // SDL's buttons count from 0, the game's from 1.
    void StickButton(int button) {
        SDL_JoystickSetVirtualButton(Stick, button - 1, SDL_PRESSED);
        Passes(3);
        SDL_JoystickSetVirtualButton(Stick, button - 1, SDL_RELEASED);
        Passes(3);
    }

    // Pushes the stick down until the button has the focus.
    bool StickDownTo(const std::string& name) {
        for (int32_t tries = 0; tries < 12; ++tries) {
            if (WizMenu->CurrentPage->Focused != nullptr && WizMenu->CurrentPage->Focused->Name == name) {
                return true;
            }
            StickAxis(1, 32767);
        }
        return false;
    }

    SDL_Joystick* Stick = nullptr;
    SDL_JoystickID StickId = -1;
};

TEST_F(MenuPlayThrough, APersonMakesAProfileAndPlaysTheFirstChallengeToItsResult) {
    StartToMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    // Without a profile the single player's button asks for one first.
    Click("singleplayer");
    ASSERT_TRUE(Ready(ProfileNamePage));
    Type("Ann");
    EXPECT_EQ(WizMenu->TypedName, u"Ann");
    Click("create_profile");
    ASSERT_TRUE(Ready(ProfileHomePage));
    ASSERT_NE(GameMan->SelectedProfile, nullptr);
    EXPECT_EQ(GameMan->SelectedProfile->Name, u"Ann");
    Click("tour");
    ASSERT_TRUE(Ready(StagePage));
    // A profile that has not started its career sees the controls first.
    Click("play");
    ASSERT_TRUE(Ready(ControlsPage));
    Click("next");
    // The challenge loads, and its match-type hint holds it until read.
    ASSERT_TRUE(RunUntil([] { return GameMan->InMatch && CurrentLevel->Key == "MED1_BACBAC"; }, 3000));
    ASSERT_TRUE(Ready(MenuPageMatchHint));
    EXPECT_TRUE(GameMan->Paused);
    Click("play");
    ASSERT_TRUE(Ready(MenuPageModePicture));
    Click("play");
    ASSERT_TRUE(RunUntil([] { return !GameMan->Paused && !WizMenu->Visible; }, 100));

    ASSERT_TRUE(PlayToResults()) << "the challenge never ended";
    // The person pressed nothing: the computer player won, and the cup is silver.
    TWizButton* cup = WizMenu->Button("pohar");
    ASSERT_NE(cup, nullptr);
    ASSERT_FALSE(cup->Layers.empty());
    EXPECT_EQ(cup->Layers[0].TexturePath, "TourMenu\\pohar_silver-large.png");
    EXPECT_EQ(GameMan->SelectedProfile->Challenges[0].Attempts, 1);
    Click("next");
    EXPECT_TRUE(Ready(StagePage));
}

TEST_F(MenuPlayThrough, TwoPeopleSetUpASplitScreenMatchWithTwoComputerPlayersPlayItAndComeBackToTheMenu) {
    StartToMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    Click("multisplit");
    ASSERT_TRUE(Ready(NetworkNamePage));
    // The name the others see: the host's players are named after it.
    Type("Bob");
    Click("next");
    ASSERT_TRUE(Ready(LevelAndModePage));
    Click("match_diamonds");
    EXPECT_EQ(LobbySettings->Mode, ModeDiamonds);
    Click("next");
    ASSERT_TRUE(Ready(LobbyPage));
    ASSERT_EQ(LobbySettings->PlayerCount, 1);

    // The kind of player to add: the list's first item is a person, the next ones computer players by skill.
    // A click opens it, the arrow keys choose and Enter closes it on the choice.
    const auto choose = [this](int32_t item) {
        Click("change_ai_skill");
        TWizButton* list = WizMenu->Button("change_ai_skill");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->ListOpen);
        while (list->ItemIndex > item) {
            Tap(SDLK_UP);
        }
        while (list->ItemIndex < item) {
            Tap(SDLK_DOWN);
        }
        Tap(SDLK_RETURN);
        ASSERT_FALSE(list->ListOpen);
        ASSERT_TRUE(Ready(LobbyPage));
    };
    choose(0);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(WizMenu->NewPlayerSkill, -1);
    Click("add_player");
    choose(3);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(WizMenu->NewPlayerSkill, 2);
    Click("add_player");
    ASSERT_TRUE(Ready(LobbyPage));
    Click("add_player");
    ASSERT_EQ(LobbySettings->PlayerCount, 4);
    int32_t people = 0;
    int32_t bots = 0;
    for (int32_t slot = 0; slot < LobbySettings->PlayerCount; ++slot) {
        const TMultiPlayer& player = LobbySettings->Players[static_cast<size_t>(slot)];
        people += !player.IsBot && player.IsLocal ? 1 : 0;
        bots += player.IsBot ? 1 : 0;
        if (player.IsBot) {
            EXPECT_EQ(player.AISkill, 2);
        }
    }
    EXPECT_EQ(people, 2);
    EXPECT_EQ(bots, 2);

    ASSERT_TRUE(Ready(LobbyPage));
    Click("play");
    ASSERT_TRUE(RunUntil([] { return GameMan->InMatch && !WizMenu->Visible; }, 3000));
    EXPECT_EQ(MatchSettings->PlayerCount, 4);
    EXPECT_EQ(MatchSettings->LocalHumanCount(), 2) << "two people share the screen";
    // The lobby's first level is the one behind the menu, which plays its own replay there: the match is live.
    EXPECT_EQ(CurrentLevel->Key, MenuBackgroundKey);
    EXPECT_FALSE(CurrentLevel->ReplayMode);

    ASSERT_TRUE(PlayToResults()) << "the match never ended";
    // The host goes on to choose the next level, and from there back to the main menu.
    // The name the others see: the host's players are named after it.
    Type("Bob");
    Click("next");
    ASSERT_TRUE(Ready(LevelAndModePage));
    Click("back");
    ASSERT_TRUE(Ready(NetworkNamePage));
    Click("back");
    EXPECT_TRUE(Ready(MenuPageMain));
}

TEST_F(MenuPlayThrough, AJoystickTurnsTheVolumeDownInTheOptionsAndTheGameKeepsIt) {
    if (!AttachStick()) {
        GTEST_SKIP() << "no virtual joysticks here: " << SDL_GetError();
    }
    Start();
    ASSERT_TRUE(RunToLevelStep("LOGO", 30));
    Tap(SDLK_ESCAPE);
    ASSERT_TRUE(RunUntil([] { return CurrentLevel->Key == MenuBackgroundKey && CurrentLevel->Tick > 10; }, 500));
    // The joystick's confirm button (button 3 of the first joystick by default) brings the menu up too.
    StickButton(3);
    ASSERT_TRUE(Ready(MenuPageMain));
    ASSERT_TRUE(StickDownTo("settings"));
    StickButton(3);
    ASSERT_TRUE(Ready(OptionsPage));
    ASSERT_TRUE(StickDownTo("sound"));
    StickButton(3);
    ASSERT_TRUE(Ready(SoundPage));
    ASSERT_TRUE(StickDownTo("master_bar"));
    const int32_t before = wx::Setup->MasterVolume;
    ASSERT_GE(before, 20);
    // Each push to the left takes five off.
    for (int32_t push = 0; push < 4; ++push) {
        StickAxis(0, -32768);
    }
    EXPECT_EQ(wx::Setup->MasterVolume, before - 20);
    EXPECT_EQ(TSoundMan::MasterVolume(), before - 20) << "the sounds play at the new volume";
    // The back button (button 1) returns to the options, which keep the settings.
    StickButton(1);
    ASSERT_TRUE(Ready(OptionsPage));
    IniFile saved;
    ASSERT_TRUE(saved.Load(wx::Setup->SettingsPath()));
    EXPECT_EQ(saved.ReadInt32("Audio", "Master_Volume", -1), before - 20);
}

// The main menu over its background level and the pause menu over a paused challenge, as a player sees
// them, against stored pictures.
TEST_F(MenuPlayThrough, TheMainMenuAndThePauseMenuLookAsStored) {
    StartToMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    KeepPixels = true;
    const int32_t mainTick = CurrentLevel->Tick + 40;
    ASSERT_TRUE(RunUntil([&] { return LastFrame.Tick >= mainTick; }, 200));
    test::ExpectFrameMatchesStored(LastFrame.Rgba, LastFrame.Width, LastFrame.Height, "tests/game/golden/menu_main.png",
                                   2);
    KeepPixels = false;

    GameMan->AddProfile(u"Ann", 5);
    MainLoopCommand = CommandStartChallenge;
    for (const int32_t page : {MenuPageMatchHint, MenuPageModePicture}) {
        ASSERT_TRUE(Ready(page)) << page;
        Tap(SDLK_RETURN);
    }
    ASSERT_TRUE(RunUntil([] { return !GameMan->Paused && CurrentLevel->CountdownLeft <= 0; }, 3000));
    ASSERT_TRUE(RunUntil([] { return CurrentLevel->Tick >= 400; }, 3000));
    // Escape in a challenge pauses it behind the pause menu.
    Tap(SDLK_ESCAPE);
    ASSERT_TRUE(Ready(MenuPagePause));
    EXPECT_TRUE(GameMan->Paused);
    KeepPixels = true;
    Passes(30);
    test::ExpectFrameMatchesStored(LastFrame.Rgba, LastFrame.Width, LastFrame.Height,
                                   "tests/game/golden/menu_pause.png", 2);
}

} // namespace
} // namespace wx
