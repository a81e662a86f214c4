// The pages shown while a level plays: the pause menu, the question whether to leave the match with the
// notices that follow it, the network game's notices, and the replay controls.
//
// In a network game only the authority pauses and ends the match itself; everyone else asks it (a pause
// request, leaving the game), and the pages then wait for the game manager to report the change.

#include "game/menu.h"
#include "game/menu_pages.h"

#include "core/main_form.h"
#include "core/texts.h"
#include "core/trace.h"
#include "game/game_man.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/tex_lib.h"

#include <array>
#include <string>

namespace wx {

namespace {

// The functions here trace as offsets 1 to 10 from this base, clear of the 600 range of the shared
// page helpers.
constexpr int32_t TracePlay = TraceMenu + 700;

// Page types of this group and the pages it leads to.
constexpr int32_t PageStage = 5;
constexpr int32_t PageLanGames = 7;
constexpr int32_t PageLobby = 10;
constexpr int32_t PageLeftForLobby = 11;
constexpr int32_t PageOptions = 20;
constexpr int32_t PageServerGames = 43;
constexpr int32_t PageLeaveMatch = 56;
constexpr int32_t PageBackInLobby = 57;
constexpr int32_t PageEveryoneToLobby = 59;
constexpr int32_t PageNotice = 63;
constexpr int32_t PageDesync = 64;

// Language texts.
constexpr int32_t TextContinue = 1613;
constexpr int32_t TextPause = 1768;
constexpr int32_t TextContinueHint = 1411;
constexpr int32_t TextPauseHint = 1410;
constexpr int32_t TextLeaveGame = 1769;
constexpr int32_t TextBackToLobby = 1770;
constexpr int32_t TextLeaveMatch = 1619;

// The vertical places of the pause menu's buttons: with "abort" for the owner of a dedicated-server game
// or without it, and with "continue" shown (the game runs) or hidden (the game is paused).
struct TPauseLayout {
    float Continue;
    float Pause;
    // Chat and Restart hold the same place in each layout, because only one of the two is visible:
    // chat in multiplayer, restart otherwise.
    float Chat;
    float Restart;
    float Settings;
    float Leave;
    float Abort;
};
// The column keeps its top and bottom and spreads the visible buttons evenly: for the owner from
// -80 to 160, in five gaps of 48 while the game runs and four gaps of 60 while it is paused. Pause
// then moves from -32 to -80, into the place of the hidden continue.
constexpr TPauseLayout OwnerRunning{-80, -32, 16, 16, 64, 112, 160};
constexpr TPauseLayout OwnerPaused{-80, -80, -20, -20, 40, 100, 160};
// Without abort the column ends at 120: four gaps of 50 while running, three of 66 or 67 while
// paused. The 0 for Abort is not applied, since PlayUpdate places that button only for the owner.
constexpr TPauseLayout OthersRunning{-80, -30, 20, 20, 70, 120, 0};
constexpr TPauseLayout OthersPaused{-80, -80, -14, -14, 53, 120, 0};

// The replay speeds of "playhalf", "play", "play3" and "play10".
struct TReplaySpeedButton {
    const char* Name;
    // Goes into the level's ReplaySpeed unchanged, so PlayUpdate can find the chosen button with
    // an exact comparison.
    float Speed;
};
constexpr std::array<TReplaySpeedButton, 4> ReplaySpeedButtons{
    {{"playhalf", 0.5f}, {"play", 1.0f}, {"play3", 3.0f}, {"play10", 10.0f}}};

void PlaceAt(TWizButton* button, float y) {
    Trace(TracePlay + 1);
    if (button != nullptr) {
        button->Position.Y = y;
    }
}

bool Authority() {
    Trace(TracePlay + 2);
    return GameMan == nullptr || GameMan->IsAuthority();
}

// The owner of a dedicated-server game.
bool Owner() {
    Trace(TracePlay + 3);
    // Both conditions are needed: the first local player of a game without server mode is no
    // owner, so abort stays hidden there.
    return GameMan != nullptr && GameMan->ServerMode && GameMan->IsLocalPlayerFirst();
}

bool Paused() {
    Trace(TracePlay + 4);
    return GameMan != nullptr && GameMan->Paused;
}

// The player of this machine whom the pause requests name.
int32_t LocalPlayer() {
    Trace(TracePlay + 5);
    return MatchSettings != nullptr ? MatchSettings->LocalIndex : 0;
}

// What "leave" says: leave the game, end the match for everyone, or leave the single-player match.
int32_t LeaveText() {
    Trace(TracePlay + 6);
    // Server mode is tested before the multiplayer branch, so the owner of such a game also reads
    // "leave game" here, with abort as a separate button.
    if (GameMan != nullptr && GameMan->ServerMode) {
        return TextLeaveGame;
    }
    if (MenuMultiplayer()) {
        return Authority() ? TextBackToLobby : TextLeaveGame;
    }
    return TextLeaveMatch;
}

// The pause for the local player: the authority switches it, anyone else asks the authority to.
void RequestPause(bool paused) {
    Trace(TracePlay + 7);
    if (GameMan == nullptr) {
        return;
    }
    if (Authority()) {
        // No target state is passed, so on the authority the paused argument has no effect and the
        // call switches whatever holds now. Callers must therefore ask only for the opposite of
        // the current state, as both buttons of the pause page do.
        GameMan->TogglePause(LocalPlayer());
    } else {
        GameMan->SendPause(paused, LocalPlayer());
    }
}

} // namespace

// Looks the button's name up under the page's type and acts on it. An empty result means that the
// page is not one of this group. False follows the cases settled here, such as those that hide the
// menu or start a transition; a name without a case of its own ends in true.
std::optional<bool> TWizMenu::PlayAction(int32_t pageType, const std::string& name) {
    Trace(TracePlay + 8);
    switch (pageType) {
    case MenuPagePause:
        if (name == "continue") {
            // A running game only needs the menu gone, the authority of a paused one also lifts
            // the pause, and anyone else can merely ask for that.
            if (!Paused()) {
                Hide();
            } else if (Authority()) {
                Hide();
                RequestPause(false);
            } else {
                // The menu stays until the authority's answer changes the pause.
                RequestPause(false);
            }
            return false;
        }
        if (name == "pause") {
            if (Paused()) {
                Hide();
            }
            // A running game is paused with the menu left up, which PlayUpdate then rearranges for
            // the pause. From a pause the menu is hidden first, and the request to resume follows.
            RequestPause(!Paused());
            return true;
        }
        if (name == "restart") {
            // The restart is left as a command for the main loop; this handler does not touch the
            // level itself.
            MainLoopCommand = CommandPractice;
        } else if (name == "chat") {
            if (CurrentLevel != nullptr) {
                CurrentLevel->OpenChatInput();
            }
        } else if (name == "settings") {
            SettingsReturn = 1;
            StartTransition(PageOptions, 2);
            return false;
        } else if (name == "leave" && MenuMultiplayer() && !Authority()) {
            // Only a player who does not decide a network match goes to this page. For the
            // authority and in single player "leave" has no action here and ends in the true
            // below.
            StartTransition(PageLeftForLobby, 1);
            return false;
        }
        return true;

    case PageLeaveMatch:
        if (name == "no") {
            if (MenuMultiplayer() && !Authority()) {
                Hide();
                return false;
            }
            return true;
        }
        if (name == "yes" && GameMan != nullptr) {
            // The pause is lifted and the waiting flags are cleared before any of the ways out
            // below, so that none of them starts from a paused or waiting match.
            if (GameMan->Paused) {
                GameMan->TogglePause(0);
            }
            GameMan->WaitingForPlayers = false;
            GameMan->WaitPageShown = false;
            // The way out depends on the role. Off the network the match is finished; without
            // server mode the authority returns to the lobby and the others leave the game; in
            // server mode the first local player acts for everyone and the rest leave the server's
            // game.
            if (!GameMan->NetworkGame) {
                StartTransition(PageStage, 4);
                if (MatchSettings != nullptr) {
                    MatchSettings->Practice = false;
                }
                GameMan->FinishMatch(-1);
                if (CurrentLevel != nullptr) {
                    CurrentLevel->SetAllBots();
                }
            } else if (!GameMan->ServerMode) {
                if (GameMan->IsAuthority()) {
                    GameMan->ReturnToLobby();
                } else {
                    GameMan->LeaveNetworkGame();
                }
                StartTransition(PageBackInLobby, 4);
            } else if (GameMan->IsLocalPlayerFirst()) {
                // The others are told before this machine returns by itself. PageEveryoneToLobby
                // uses the same two calls in the same order.
                GameMan->SendBackToLobby();
                GameMan->ReturnToLobby();
                StartTransition(PageBackInLobby, 4);
            } else {
                GameMan->SetInGame(false);
                GameMan->Joined = false;
                GameMan->Joining = false;
                GameMan->LeaveServerGame();
                StartTransition(PageServerGames, 4);
            }
            return false;
        }
        return true;

    case PageBackInLobby:
        if (name == "ok") {
            // The network state is read when "ok" is pressed, not when the match was left: a
            // player still in a network game goes to page 10 with 4, anyone else to page 7 with 1.
            StartTransition(MenuMultiplayer() ? PageLobby : PageLanGames, MenuMultiplayer() ? 4 : 1);
            return false;
        }
        return true;

    case PageEveryoneToLobby:
        if (name == "yes" && GameMan != nullptr) {
            GameMan->SendBackToLobby();
            GameMan->ReturnToLobby();
        }
        return true;

    case PageNotice:
        if (name == "ok") {
            StartTransition(PreviousPageType, 4);
            return false;
        }
        return true;

    case PageDesync:
        if (name == "ok") {
            Hide();
            return false;
        }
        return true;

    case MenuPageReplay:
        if (name == "cancel") {
            GoToPage(PreviousPageType);
            if (CurrentLevel != nullptr) {
                // Normal speed is restored on leaving, since a factor chosen here, for example 10,
                // would otherwise stay set in the level.
                CurrentLevel->ReplaySpeed = 1.0f;
            }
            return false;
        }
        if (name == "restart") {
            if (CurrentLevel != nullptr) {
                CurrentLevel->Restart(true, false);
            }
            return false;
        }
        for (const TReplaySpeedButton& button : ReplaySpeedButtons) {
            if (name == button.Name) {
                if (CurrentLevel != nullptr) {
                    CurrentLevel->ReplaySpeed = button.Speed;
                }
                return false;
            }
        }
        return true;

    default:
        return std::nullopt;
    }
}

// Derives the buttons from the current game state on each call, so a pause or a change of role
// reported by the game manager shows without a click on this machine. True means that the page
// belongs to this group, even where there is nothing to refresh.
bool TWizMenu::PlayUpdate(int32_t pageType) {
    Trace(TracePlay + 9);
    switch (pageType) {
    case MenuPagePause: {
        // Read once, so that visibility, layout, caption, hint and icons agree within one call.
        const bool running = !Paused();
        ShowButtonIf(Button("continue", 2), running);
        const bool owner = Owner();
        const TPauseLayout& layout =
            owner ? (running ? OwnerRunning : OwnerPaused) : (running ? OthersRunning : OthersPaused);
        PlaceAt(Button("continue"), layout.Continue);
        PlaceAt(Button("pause"), layout.Pause);
        PlaceAt(Button("chat"), layout.Chat);
        PlaceAt(Button("restart"), layout.Restart);
        PlaceAt(Button("settings"), layout.Settings);
        PlaceAt(Button("leave"), layout.Leave);
        TWizButton* abort = Button("abort");
        ShowButtonIf(abort, owner);
        if (owner) {
            PlaceAt(abort, layout.Abort);
        }

        if (TWizButton* pause = Button("pause", 2)) {
            const std::u16string caption = MenuText(running ? TextPause : TextContinue);
            pause->SetCaption(caption, 0);
            pause->SetCaption(caption, 1);
            pause->Hint = MenuText(running ? TextPauseHint : TextContinueHint);
            // The first index is 0 for a running game and 1 for a paused one, the second is the
            // button's layer. A paused game thus gives layer 1 icoPlayContinueOn.png.
            static constexpr std::array<std::array<const char*, 2>, 2> Icons{
                {{"TourMenu\\icoPlayPause.png", "TourMenu\\icoPlayPauseOn.png"},
                 {"TourMenu\\icoPlayContinue.png", "TourMenu\\icoPlayContinueOn.png"}}};
            for (size_t layer = 0; layer < 2; ++layer) {
                TWizButtonLayer& l = *pause->Layer(static_cast<int32_t>(layer));
                l.TexturePath = Icons[running ? 0 : 1][layer];
                l.Texture = TexLib != nullptr ? TexLib->GetTexture(l.TexturePath) : nullptr;
            }
        }
        ShowButtonIf(Button("restart"), !MenuMultiplayer());
        ShowButtonIf(Button("chat"), MenuMultiplayer());
        if (TWizButton* leave = Button("leave")) {
            const std::u16string caption = MenuText(LeaveText());
            leave->SetCaption(caption, 0);
            leave->SetCaption(caption, 1);
        }
        return true;
    }

    case PageLeaveMatch:
        if (TWizButton* caption = Button("caption")) {
            // The owner counts besides the authority, because in server mode PlayAction lets the
            // first local player send everyone back to the lobby without asking IsAuthority().
            const bool ends = Authority() || Owner();
            caption->SetCaption(
                MenuText(MenuMultiplayer() ? (ends ? TextBackToLobby : TextLeaveGame) : TextLeaveMatch));
        }
        return true;

    case MenuPageReplay: {
        const float speed = CurrentLevel != nullptr ? CurrentLevel->ReplaySpeed : 1.0f;
        for (const TReplaySpeedButton& entry : ReplaySpeedButtons) {
            if (TWizButton* button = Button(entry.Name, 3)) {
                // Any speed below normal counts as half speed.
                const bool marked = entry.Speed < 1.0f ? speed < 1.0f : speed == entry.Speed;
                button->Layer(1)->Visible = marked;
            }
        }
        return true;
    }

    case PageBackInLobby:
    case PageEveryoneToLobby:
    case PageNotice:
    case PageDesync:
        return true;

    default:
        return false;
    }
}

// Only claims the pages of this group: nothing is prepared on entry, because PlayUpdate sets the
// buttons from the current state. The page types listed must match those of PlayAction and
// PlayUpdate, or one of them would claim a page that another disowns.
bool TWizMenu::PlayEnter(int32_t newType, int32_t previousType) {
    Trace(TracePlay + 10);
    static_cast<void>(previousType);
    switch (newType) {
    case MenuPagePause:
    case PageLeaveMatch:
    case PageBackInLobby:
    case PageEveryoneToLobby:
    case PageNotice:
    case PageDesync:
    case MenuPageReplay:
        return true;
    default:
        return false;
    }
}

} // namespace wx
