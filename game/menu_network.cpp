// The pages that lead into network play: the player's name, the local-network games with hosting and
// joining, the dedicated servers and their games, creating a game on a server, the password prompt and
// the notices of refused joins, lost connections and other versions.
//
// The game manager does the work; the pages ask it and show its state. Passwords are shown as one
// asterisk per character, focused or not.

#include "game/menu.h"
#include "game/menu_pages.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/setup.h"
#include "core/texts.h"
#include "core/trace.h"
#include "game/game_man.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "platform/text.h"
#include "platform/web.h"

#include <algorithm>
#include <string>

namespace wx {

namespace {

// The trace numbers of this file.
constexpr int32_t TraceNetworkPages = TraceMenu + 400;

// These numbers are the page types that NetworkAction, NetworkUpdate and NetworkEnter switch on
// and that StartTransition and GoToPage take. A page added here needs a case in NetworkAction and
// in NetworkUpdate even if it does nothing there, since their defaults report the page as not
// handled.
constexpr int32_t PageLanGames = 7;
constexpr int32_t PageHosting = 8;
constexpr int32_t PageLevelChoice = 9;
constexpr int32_t PageLeaveLobby = 11;
constexpr int32_t PageConnecting = 12;
constexpr int32_t PageRefused = 13;
constexpr int32_t PageNetworkName = 15;
constexpr int32_t PageServerConnecting = 42;
constexpr int32_t PageServerGames = 43;
constexpr int32_t PageServers = 44;
constexpr int32_t PageCreatingGame = 45;
constexpr int32_t PageLeaveServerGame = 46;
constexpr int32_t PageJoiningGame = 47;
constexpr int32_t PageCreateGame = 48;
constexpr int32_t PageServerDetails = 49;
constexpr int32_t PageLeftGame = 58;
constexpr int32_t PageGameDetails = 60;
constexpr int32_t PagePassword = 61;
constexpr int32_t PageConnectionNotice = 62;
constexpr int32_t PageVersionMismatch = 67;
constexpr int32_t PageManualServer = 69;

// In these pages going forward slides right, and falling back to a list slides down. The lobby's
// "no" is the one use of the upward slide.
constexpr int32_t KindSlideUp = 0;
constexpr int32_t KindSlideDown = 1;
constexpr int32_t KindSlideRight = 2;

// These are the values of NetworkKind as NetworkNameNext reads them. Local play has no case of its
// own there: it is the default, so a value other than 1 or 2 also leads to the local games.
constexpr int32_t NetworkLocal = 0;
constexpr int32_t NetworkInternet = 1;
constexpr int32_t NetworkSplitScreen = 2;

// Typed texts: names and the password of a join, game names and descriptions, addresses.
constexpr int32_t NameLimit = 10;
// The same limit serves a game's name, description and password on page 48, so the buffer limit
// need not change as the focus moves between the three fields. A password typed on page 61 to join
// is held to NameLimit instead.
constexpr int32_t GameTextLimit = 20;
constexpr int32_t AddressLimit = 40;
constexpr int32_t EnterKey = 13;
// Rows of the lists of games and servers.
constexpr int32_t ListRows = 6;
// Refreshes, in menu steps: the server's games and a game's details, the public server list; a refused
// join is asked again every this many level steps.
constexpr float GameListRefresh = 200.0f;
// The public list is asked for sixty times less often than the games of one server, 12000 steps
// against 200. The refresh button on page 44 asks at once without touching the countdown.
constexpr float ServerListRefresh = 12000.0f;
constexpr int32_t JoinRetrySteps = 100;
// Codes 0 and 1 have no names and are compared as plain numbers on page 13. They are the two that
// are asked again, while the three named here are shown and left standing.
constexpr int32_t RefusalGameFull = 2;
constexpr int32_t RefusalVersions = 3;
constexpr int32_t RefusalNoSuchGame = 5;

// The row r of a list of games or servers, -1 when the name is not one of them.
int32_t RowOf(const std::string& name, const std::string& prefix) {
    // Every function of this file traces its own offset, running from 3 to 29 without repeats, so
    // a new function needs a number not yet taken.
    Trace(TraceNetworkPages + 3);
    // The name must be the prefix and exactly one more character. "lan3" with "lan" gives 3, while
    // "lan_up" and "game10" fail on length and "game6" fails the digit test below, since rows end
    // at 5. Raising ListRows above 10 would break this single-digit scheme.
    if (name.size() != prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0) {
        return -1;
    }
    const char digit = name.back();
    return digit >= '0' && digit < '0' + ListRows ? digit - '0' : -1;
}

// One asterisk per character: a password never shows on screen.
std::u16string Masked(const std::u16string& text) {
    Trace(TraceNetworkPages + 4);
    return std::u16string(text.size(), u'*');
}

void Show(TWizMenuList& page, const std::string& name, bool visible) {
    Trace(TraceNetworkPages + 5);
    page.ShowButton(name, visible);
}

bool IsFocused(const TWizMenuList& page, const char* name) {
    Trace(TraceNetworkPages + 6);
    // Focused may be null when the page has no focused button, and that counts as not focused. The
    // name is compared by content, so a literal works.
    return page.Focused != nullptr && page.Focused->Name == name;
}

// Enter on the focused field.
bool EnterOn(const TWizMenuList& page, const char* name) {
    Trace(TraceNetworkPages + 7);
    return IsFocused(page, name) && KeyPressedNow(EnterKey);
}

// A scroll offset kept in 0 .. count - rows.
int32_t ClampScroll(int32_t scroll, int32_t count) {
    Trace(TraceNetworkPages + 8);
    // The lower bound is applied last because count - ListRows is negative for a short list. With
    // 10 entries a scroll of 7 becomes 4; with 4 entries the inner result is -2 and the outer one
    // makes it 0.
    return std::max(0, std::min(scroll, count - ListRows));
}

int32_t Count(size_t size) {
    Trace(TraceNetworkPages + 9);
    return static_cast<int32_t>(size);
}

// A ping as the server pages show it.
std::u16string PingText(int32_t ping) {
    Trace(TraceNetworkPages + 10);
    // Two values are not times: -1 and 0 each get a text of their own. Other values are shown as a
    // number with text 1728 after it, so 45 gives "45", a space and that text.
    if (ping == -1) {
        return MenuText(1727);
    }
    if (ping == 0) {
        return MenuText(1726);
    }
    return MenuNumber(ping) + u" " + MenuText(1728);
}

// The level's typing buffer takes text for the page; the chat line, when open, has it instead.
void TakeText(int32_t limit) {
    Trace(TraceNetworkPages + 11);
    // The typing buffer lives in the level. Without a level nothing is armed here and TypedBuffer
    // returns an empty text, so the pages that copy the buffer into a field every step then see
    // that field as empty.
    if (CurrentLevel != nullptr) {
        CurrentLevel->NameEntry = true;
        CurrentLevel->NameMaxLength = limit;
    }
}

std::u16string TypedBuffer() {
    Trace(TraceNetworkPages + 12);
    return CurrentLevel != nullptr ? CurrentLevel->TypedText : std::u16string();
}

bool ChatOpen() {
    Trace(TraceNetworkPages + 13);
    return CurrentLevel != nullptr && CurrentLevel->ChatOpen;
}

void SetBuffer(const std::u16string& text, int32_t limit) {
    Trace(TraceNetworkPages + 14);
    // NetworkEnter calls this after loading a field, because the next NetworkUpdate copies the
    // buffer over the focused field. Without it a remembered name or address would be replaced by
    // whatever was typed last.
    if (CurrentLevel != nullptr) {
        CurrentLevel->TypedText = text;
        CurrentLevel->NameMaxLength = limit;
    }
}

void SaveSettings() {
    Trace(TraceNetworkPages + 15);
    if (Setup != nullptr) {
        Setup->SaveSettings();
    }
}

// The flags of the dedicated server's pages: in server mode, not in a game and not joining one.
void EnterServerPages() {
    Trace(TraceNetworkPages + 16);
    // ServerMode is what later separates the two kinds of network play: leaving, retrying a join
    // and closing a notice all branch on it. Joining is cleared too because page 45 sets it, and a
    // player back on the lists is no longer waiting for a game.
    GameMan->NetworkGame = true;
    GameMan->ServerMode = true;
    GameMan->Joined = false;
    GameMan->Joining = false;
}

// Page 15's "next": the name is kept, and the kind of network play chosen on the main menu begins.
bool NetworkNameNext(TWizMenu& menu) {
    Trace(TraceNetworkPages + 17);
    LobbySettings->Practice = false;
    // An empty name keeps the player on the page, and nothing is saved. This also covers an open
    // chat line, for which NetworkUpdate empties TypedName, so Enter meant for the chat does not
    // move the menu on.
    if (menu.TypedName.empty()) {
        return false;
    }
    if (Setup != nullptr) {
        Setup->PlayerName = menu.TypedName;
        Setup->SaveSettings();
    }
    TGameMan& manager = *GameMan;
    // The name goes to the manager even when there are no settings to save it in.
    manager.PlayerName = menu.TypedName;
    switch (menu.NetworkKind) {
    case NetworkInternet:
        // The connection to a server needs the session object, which a career match lets go of.
        manager.InitNetwork();
        manager.NetworkGame = true;
        manager.ServerMode = true;
        manager.GameListReceived = false;
        manager.HostRole = false;
        manager.Joined = false;
        menu.StartTransition(PageServers, KindSlideRight);
        break;
    case NetworkSplitScreen:
        // Split screen is a game of this machine alone, which it decides as its host.
        manager.CloseNetwork();
        manager.StopLanDiscovery();
        manager.NetworkGame = true;
        manager.ServerMode = false;
        manager.GameListReceived = false;
        manager.HostRole = true;
        menu.StartTransition(PageLevelChoice, KindSlideRight);
        LobbySettings->Reset();
        break;
    default:
        // The flags are set afresh on each path because an earlier visit may have left those of
        // another kind of play. HostRole stays false here until the player chooses to host, which
        // page 8 takes care of.
        manager.NetworkGame = true;
        manager.ServerMode = false;
        manager.HostRole = false;
        manager.GameListReceived = false;
        manager.Joined = false;
        menu.StartTransition(PageLanGames, KindSlideRight);
        break;
    }
    return false;
}

bool LanGamesAction(TWizMenu& menu, const std::string& name) {
    Trace(TraceNetworkPages + 18);
    TGameMan& manager = *GameMan;
    const int32_t games = Count(manager.LanGames.size());
    if (name == "create_game") {
        // Looking for games ends before the slide to page 8 begins. UpdateLanGames does not set
        // the role again while a transition runs, so the two do not work against each other.
        manager.StopLanDiscovery();
        menu.StartTransition(PageHosting, KindSlideRight);
        FrameClockReset();
        return false;
    }
    // The wheel scrolls whatever it is turned over.
    if (name == "lan_up" || KeyHeld(WheelUpKey)) {
        menu.LanScroll = ClampScroll(menu.LanScroll - 1, games);
        return true;
    }
    if (name == "lan_down" || KeyHeld(WheelDownKey)) {
        menu.LanScroll = ClampScroll(menu.LanScroll + 1, games);
        return true;
    }
    if (const int32_t row = RowOf(name, "lan"); row >= 0) {
        // The button row counts from the top of the visible part, so row 2 with a scroll of 3 is
        // game 5. The check below also covers the empty list, where "lan0" stays visible only to
        // carry a message: index 0 is not below 0 games, and pressing it joins nothing.
        const int32_t index = row + menu.LanScroll;
        if (index < 0 || index >= games) {
            return true;
        }
        // Joining forgets the games heard of: the chosen one is taken first.
        const TMSession game = manager.LanGames[static_cast<size_t>(index)];
        manager.JoinNetworkGame();
        manager.StopLanDiscovery();
        manager.JoinLanGame(game.Address, game.Port, menu.TypedName);
        menu.GoToPage(PageConnecting);
        return false;
    }
    if (name == "back") {
        // The session is closed before the manager closes its network side. Network can be null
        // here, as UpdateLanGames also allows for.
        if (Network != nullptr) {
            Network->CloseSession();
        }
        manager.CloseNetwork();
        return true;
    }
    return true;
}

void UpdateLanGames(TWizMenu& menu, TWizMenuList& page) {
    Trace(TraceNetworkPages + 19);
    TGameMan& manager = *GameMan;
    menu.AutoReady = false;
    // Coming back after the network was closed finds no session object, so it is made again here
    // before browsing starts. The test below looks at Network once more rather than relying on
    // InitNetwork having made one.
    if (Network == nullptr) {
        manager.InitNetwork();
        manager.StartLanBrowsing();
    }
    // The role is set only when discovery is found inactive, not at every step, and not during a
    // slide, when the page is still arriving or already being left.
    if (!menu.InTransition && Network != nullptr && !Network->LanDiscoveryActive) {
        manager.SetLanRole(false);
    }
    const int32_t games = Count(manager.LanGames.size());
    // Games can vanish between two steps, so the scroll is clamped again before rows are drawn
    // from it.
    menu.LanScroll = ClampScroll(menu.LanScroll, games);
    // With no games the first row stays up as a message line and the other five are hidden. The
    // normal loop would hide all six, hence the early return.
    if (games == 0) {
        Show(page, "lan0", true);
        SetButtonCaption(page, "lan0", MenuText(1763));
        Show(page, "lan_line0", true);
        for (int32_t r = 1; r < ListRows; ++r) {
            Show(page, MenuNumbered("lan", r), false);
            Show(page, MenuNumbered("lan_line", r), false);
        }
        Show(page, "lan_up", false);
        Show(page, "lan_down", false);
        return;
    }
    for (int32_t r = 0; r < ListRows; ++r) {
        const int32_t index = r + menu.LanScroll;
        const bool exists = index < games;
        Show(page, MenuNumbered("lan", r), exists);
        Show(page, MenuNumbered("lan_line", r), exists);
        if (exists) {
            SetButtonCaption(page, MenuNumbered("lan", r), manager.LanGames[static_cast<size_t>(index)].Name);
        }
    }
    Show(page, "lan_up", menu.LanScroll > 0);
    // With 8 games the down arrow disappears at scroll 2, when the last row shows game 7. With
    // fewer than six the right side is negative, so the arrow stays hidden without a separate
    // test.
    Show(page, "lan_down", menu.LanScroll < games - ListRows);
}

bool ServerGamesAction(TWizMenu& menu, const std::string& name) {
    Trace(TraceNetworkPages + 20);
    TGameMan& manager = *GameMan;
    const int32_t games = Count(manager.ServerGames.size());
    if (name == "refresh") {
        manager.RequestGameList();
        return true;
    }
    if (name == "up" || name == "down") {
        menu.GameScroll = ClampScroll(menu.GameScroll + (name == "up" ? -1 : 1), games);
        return true;
    }
    if (name == "back") {
        manager.DisconnectFromServer();
        return true;
    }
    const int32_t gameRow = RowOf(name, "game");
    const int32_t infoRow = RowOf(name, "info");
    // A name can match at most one of the two prefixes and the other gives -1, so the larger value
    // is the row pressed. Which of the two matched decides below between joining and asking for
    // details.
    const int32_t row = std::max(gameRow, infoRow);
    if (row < 0) {
        return true;
    }
    const int32_t index = row + menu.GameScroll;
    if (index >= games) {
        return true;
    }
    const int32_t id = manager.ServerGames[static_cast<size_t>(index)].GameId;
    if (gameRow >= 0) {
        // JoinGameId and PasswordEntry outlive this call: page 13 repeats the join with them and
        // page 61 sends a typed password for the same id. The password is cleared so that one
        // typed for an earlier game is not sent with a retry for this one.
        menu.JoinGameId = id;
        menu.PasswordEntry.clear();
        manager.JoinServerGame(id, {});
        menu.GoToPage(PageJoiningGame);
    } else {
        menu.DetailsGameId = id;
        manager.RequestGameDetails(id);
    }
    return true;
}

void UpdateServerGames(TWizMenu& menu, TWizMenuList& page) {
    Trace(TraceNetworkPages + 21);
    TGameMan& manager = *GameMan;
    // ParticleTimer serves here as the refresh countdown. Pages 43, 44 and 60 share this one value
    // with different periods, so what one page leaves in it can delay the first refresh of
    // another.
    if (menu.ParticleTimer <= 0.0f) {
        menu.ParticleTimer = GameListRefresh;
        manager.RequestGameList();
    }
    // The wheel is passed on under the names of the arrow buttons, so both ways of scrolling go
    // through the same clamp. If both wheel keys are held, down wins.
    if (KeyHeld(WheelDownKey)) {
        menu.ButtonAction(PageServerGames, "down");
    } else if (KeyHeld(WheelUpKey)) {
        menu.ButtonAction(PageServerGames, "up");
    }
    SetButtonCaption(page, "server_name", menu.ChosenServerName);
    const int32_t games = Count(manager.ServerGames.size());
    // The list may have become shorter since the last step. A scroll of 4 kept after the list fell
    // from 10 games to 3 would leave every row hidden, although three games exist; the clamp
    // brings it back to 0.
    menu.GameScroll = ClampScroll(menu.GameScroll, games);
    SetButtonCaption(page, "gamesc", games > 0 ? MenuNumber(games) + u" " + MenuText(1710) : MenuText(1709));
    SetButtonCaption(page, "playersc",
                     manager.ServerPlayerCount > 0 ? MenuNumber(manager.ServerPlayerCount) + u" " + MenuText(1711)
                                                   : MenuText(1712));
    for (int32_t r = 0; r < ListRows; ++r) {
        const int32_t index = r + menu.GameScroll;
        const bool exists = index < games;
        for (const char* prefix : {"game", "status", "players", "info"}) {
            Show(page, MenuNumbered(prefix, r), exists);
        }
        if (!exists) {
            continue;
        }
        const TDSGame& game = manager.ServerGames[static_cast<size_t>(index)];
        SetButtonCaption(page, MenuNumbered("game", r), game.Name);
        // The texts for a game's state are consecutive, starting at 1715, so the InProgress value
        // is added directly: 0 gives 1715 and 1 gives 1716.
        SetButtonCaption(page, MenuNumbered("status", r), MenuText(1715 + game.InProgress));
        // People and computer players are shown apart: 3 people and 2 bots read "3+2", and without
        // bots just "3".
        SetButtonCaption(page, MenuNumbered("players", r),
                         game.BotCount > 0 ? MenuNumber(game.HumanCount) + u"+" + MenuNumber(game.BotCount)
                                           : MenuNumber(game.HumanCount));
    }
}

bool ServersAction(TWizMenu& menu, const std::string& name) {
    Trace(TraceNetworkPages + 22);
    TGameMan& manager = *GameMan;
    const int32_t servers = Count(manager.ServerListCopy.size());
    if (name == "refresh") {
        manager.RefreshServerList();
        return true;
    }
    if (name == "website") {
        OpenProductPage(menu);
        return true;
    }
    if (name == "up" || name == "down") {
        menu.ServerScroll = ClampScroll(menu.ServerScroll + (name == "up" ? -1 : 1), servers);
        return true;
    }
    const int32_t serverRow = RowOf(name, "server");
    const int32_t infoRow = RowOf(name, "info");
    const int32_t row = std::max(serverRow, infoRow);
    if (row < 0) {
        return true;
    }
    const int32_t index = row + menu.ServerScroll;
    if (index >= servers) {
        return true;
    }
    // This is a reference into the list, not a copy as for a local game, so nothing called before
    // its last use may rebuild ServerListCopy.
    const TWXServer& server = manager.ServerListCopy[static_cast<size_t>(index)];
    if (serverRow >= 0) {
        menu.GoToPage(PageServerConnecting);
        // The connection is not made here. The choice and the command are left in globals for the
        // main loop, while page 42 is already shown and waits for the game list. ServerChoice is
        // the index in the whole list, not the visible row.
        ServerChoice = index;
        MainLoopCommand = CommandConnectServer;
        menu.ChosenServerName = server.Name;
    } else {
        // The details page remembers a server by address and port rather than by index, because a
        // refresh may move or drop entries while that page is open.
        menu.SelectedServer = server.Address + ":" + std::to_string(server.Port);
    }
    return true;
}

void UpdateServers(TWizMenu& menu, TWizMenuList& page) {
    Trace(TraceNetworkPages + 23);
    TGameMan& manager = *GameMan;
    if (menu.ParticleTimer <= 0.0f) {
        menu.ParticleTimer = ServerListRefresh;
        manager.RefreshServerList();
    }
    if (KeyHeld(WheelDownKey)) {
        menu.ButtonAction(PageServers, "down");
    } else if (KeyHeld(WheelUpKey)) {
        menu.ButtonAction(PageServers, "up");
    }
    const int32_t servers = Count(manager.ServerListCopy.size());
    // Clamped after the wheel and any refresh request, so that the rows below are taken from a
    // scroll that fits the list as it is now.
    menu.ServerScroll = ClampScroll(menu.ServerScroll, servers);
    SetButtonCaption(page, "servers_cnt", servers > 0 ? MenuNumber(servers) + u" " + MenuText(1723) : MenuText(1729));
    for (int32_t r = 0; r < ListRows; ++r) {
        const int32_t index = r + menu.ServerScroll;
        const bool exists = index < servers;
        for (const char* prefix : {"server", "city", "ping", "info"}) {
            Show(page, MenuNumbered(prefix, r), exists);
        }
        if (!exists) {
            continue;
        }
        const TWXServer& server = manager.ServerListCopy[static_cast<size_t>(index)];
        SetButtonCaption(page, MenuNumbered("server", r), server.Name);
        SetButtonCaption(page, MenuNumbered("city", r), server.City);
        SetButtonCaption(page, MenuNumbered("ping", r), PingText(server.Ping));
    }
}

// A field of page 48 or 69 that follows the typing buffer while focused. Enter moves on to the next field,
// unless the field may not be left empty and is.
void EditField(TWizMenuList& page, const std::u16string& cursor, const char* name, std::u16string& field, bool masked,
               bool blankWhenEmpty, const char* next, bool requireText) {
    Trace(TraceNetworkPages + 24);
    // A field without the focus only shows its stored text and must not read the buffer, since the
    // one buffer belongs to whichever field is focused.
    if (!IsFocused(page, name)) {
        SetButtonCaption(page, name, masked ? Masked(field) : field);
        return;
    }
    // The buffer is the source while the field has the focus, so it must already hold the field's
    // own text when the focus arrives. The field itself keeps the plain text and only the caption
    // is masked: "abc" is stored as typed and shown as three asterisks before the cursor.
    field = TypedBuffer();
    const std::u16string shown = masked ? Masked(field) : field;
    // With blankWhenEmpty an empty field still gets one space before the cursor. Without it the
    // caption is the cursor alone.
    SetButtonCaption(page, name, (shown.empty() && blankWhenEmpty ? u" " : shown) + cursor);
    if (EnterOn(page, name) && (!requireText || !field.empty())) {
        page.FocusButton(next);
    }
}

// Both "next" and "back" on page 48 come here, so a half-filled form is found again when
// NetworkEnter reads these settings at the next visit.
void StoreGameTexts(const TWizMenu& menu) {
    Trace(TraceNetworkPages + 25);
    if (Setup != nullptr) {
        Setup->GameName = menu.EditGameName;
        Setup->GameDesc = menu.EditGameDesc;
        Setup->GamePass = menu.EditGamePass;
        Setup->SaveSettings();
    }
}

void StoreManualAddress(const TWizMenu& menu) {
    Trace(TraceNetworkPages + 26);
    // The settings keep address and port as UTF-8 while the menu edits UTF-16; NetworkEnter
    // converts the other way. The port stays text throughout and is not checked to be a number
    // here.
    if (Setup != nullptr) {
        Setup->ManualConnectAddress = Utf16ToUtf8(menu.EditAddress);
        Setup->ManualConnectPort = Utf16ToUtf8(menu.EditPort);
        Setup->SaveSettings();
    }
}

} // namespace

std::optional<bool> TWizMenu::NetworkAction(int32_t pageType, const std::string& name) {
    Trace(TraceNetworkPages + 27);
    // An empty result means these pages have nothing to say, either because the page belongs
    // elsewhere or because the manager or the lobby settings do not exist yet. Where a slide is
    // started in these handlers, the answer is false.
    if (GameMan == nullptr || LobbySettings == nullptr) {
        return std::nullopt;
    }
    TGameMan& manager = *GameMan;
    switch (pageType) {
    case PageNetworkName:
        return name == "next" ? NetworkNameNext(*this) : true;
    case PageLanGames:
        return LanGamesAction(*this, name);
    case PageLeaveLobby:
        if (name == "no") {
            StartTransition(PreviousPageType, KindSlideUp);
            return false;
        }
        if (name == "yes") {
            // On a dedicated server only the game is left and the player returns to its list,
            // still connected. In a local game the whole network side is closed.
            if (manager.ServerMode) {
                manager.SetInGame(false);
                manager.Joined = false;
                manager.Joining = false;
                manager.LeaveServerGame();
                StartTransition(PageServerGames, KindSlideDown);
                return false;
            }
            manager.CloseNetwork();
        }
        return true;
    case PageRefused:
        if (name == "back") {
            // As when leaving the lobby, a refusal by a server leads back to its games, while a
            // local one closes the network.
            if (manager.ServerMode) {
                StartTransition(PageServerGames, KindSlideDown);
                manager.LeaveServerGame();
                return false;
            }
            manager.CloseNetwork();
        }
        return true;
    case PageServerConnecting:
        if (name == "back" && Network != nullptr) {
            Network->CloseSession();
        }
        return true;
    case PageServerGames:
        return ServerGamesAction(*this, name);
    case PageServers:
        return ServersAction(*this, name);
    case PageLeaveServerGame:
        if (name == "no") {
            StartTransition(PreviousPageType, KindSlideDown);
            return false;
        }
        if (name == "yes") {
            manager.LeaveServerGame();
            StartTransition(PageServerGames, KindSlideDown);
            return false;
        }
        return true;
    case PageCreateGame:
        if (name == "next") {
            // The name is the one text a game cannot do without, so an empty one puts the focus
            // back on its field. Description and password may stay empty.
            if (EditGameName.empty()) {
                if (CurrentPage != nullptr) {
                    CurrentPage->FocusButton("game_name");
                }
                return false;
            }
            StoreGameTexts(*this);
            // Going to page 45 is what creates the game: NetworkEnter sends the request when that
            // page opens. The texts are therefore stored first.
            GoToPage(PageCreatingGame);
            return false;
        }
        if (name == "back") {
            StoreGameTexts(*this);
        }
        return true;
    case PageLeftGame:
    case PageConnectionNotice:
    case PageVersionMismatch:
        if (name == "ok") {
            // Only the version notice has to leave the game itself. ServerMode is read after that
            // call, so its value at that point chooses the page to return to.
            if (pageType == PageVersionMismatch) {
                manager.LeaveNetworkGame();
            }
            if (manager.ServerMode) {
                // After a connection notice the player goes back to the server's games, after the
                // other two notices to the list of servers. Outside server mode all three lead to
                // the local games.
                StartTransition(pageType == PageConnectionNotice ? PageServerGames : PageServers, KindSlideDown);
            } else {
                StartTransition(PageLanGames, KindSlideDown);
            }
            return false;
        }
        return true;
    case PagePassword:
        if (name == "next") {
            // An empty password is not sent, and the page simply stays. The game asked for is the
            // one whose row was pressed, kept in JoinGameId.
            if (!PasswordEntry.empty()) {
                manager.JoinServerGame(JoinGameId, PasswordEntry);
                GoToPage(PageJoiningGame);
            }
            return false;
        }
        return true;
    case PageManualServer:
        if (name == "next") {
            if (!EditAddress.empty() && !EditPort.empty()) {
                // The address is stored before the command is given, so the settings already hold
                // it when the main loop acts. ManualServerChoice takes the place of a list index.
                StoreManualAddress(*this);
                GoToPage(PageServerConnecting);
                ServerChoice = ManualServerChoice;
                MainLoopCommand = CommandConnectServer;
            } else if (CurrentPage != nullptr) {
                // The first empty field gets the focus: the address if it is missing, even when
                // the port is missing as well.
                CurrentPage->FocusButton(EditAddress.empty() ? "address" : "port");
            }
            return false;
        }
        if (name == "back") {
            StoreManualAddress(*this);
        }
        return true;
    case PageHosting:
    case PageConnecting:
    case PageCreatingGame:
    case PageJoiningGame:
    case PageServerDetails:
    case PageGameDetails:
        // These pages need no handling of their own, but true still marks them as known here,
        // unlike the empty result of the default.
        return true;
    default:
        return std::nullopt;
    }
}

bool TWizMenu::NetworkUpdate(int32_t pageType) {
    Trace(TraceNetworkPages + 28);
    if (CurrentPage == nullptr || GameMan == nullptr || LobbySettings == nullptr) {
        return false;
    }
    TWizMenuList& page = *CurrentPage;
    TGameMan& manager = *GameMan;
    // Declared ahead of the switch because two cases use it, and C++ does not let a later case
    // label jump past its initialization.
    std::u16string cursor;
    switch (pageType) {
    case PageNetworkName:
        TakeText(NameLimit);
        // While the chat line is open the buffer holds chat text, so the name is taken as empty
        // instead of following it. It returns from the buffer once the chat no longer has it.
        TypedName = ChatOpen() ? std::u16string() : TypedBuffer();
        SetButtonCaption(page, "type_name", TypedName + Cursor());
        if (EnterOn(page, "type_name")) {
            ButtonAction(PageNetworkName, "next");
        }
        return true;
    case PageLanGames:
        UpdateLanGames(*this, page);
        return true;
    case PageHosting:
        // Hosting waits until the slide is over. After that one step asks for the session and a
        // later one finds it hosted and moves on; until then the request is repeated at each step.
        if (InTransition) {
            return true;
        }
        if (Network == nullptr) {
            manager.InitNetwork();
        }
        if (manager.HostRole && manager.SessionHosted) {
            StartTransition(PageLevelChoice, KindSlideRight);
        } else {
            // A hosted local game carries its host's name, so player and game get the same text.
            // Names and fresh lobby settings are in place before the session is opened.
            manager.PlayerName = TypedName;
            manager.GameName = TypedName;
            LobbySettings->Reset();
            manager.HostNetworkGame();
        }
        FrameClockReset();
        return true;
    case PageLeaveLobby:
        SetButtonCaption(page, "caption", MenuText(manager.SessionConnected() || manager.Joining ? 1766 : 1610));
        return true;
    case PageRefused: {
        const int32_t code = manager.RefusalCode;
        // Codes 0 and 1 can still turn into an acceptance, so the join is repeated at level steps
        // 100, 200, 300 and so on. In server mode it carries the same game and password as before.
        // Without a level there is no step count and no retry.
        if ((code == 0 || code == 1) && CurrentLevel != nullptr && CurrentLevel->Tick % JoinRetrySteps == 0) {
            if (manager.ServerMode) {
                manager.JoinServerGame(JoinGameId, PasswordEntry);
            } else {
                manager.SendJoinRequest();
            }
        }
        if (TWizButton* progress = page.FindButton("game_progress")) {
            progress->Visible = code == 1;
            // The progress comes from the other side of the connection, so it is held to the bar's
            // range: 130 shows as 100. The bar is visible for code 1 only.
            progress->Value = static_cast<float>(std::clamp(manager.RefusalProgress, 0, 100));
        }
        if (code == 1 || code == RefusalGameFull || code == RefusalVersions || code == RefusalNoSuchGame) {
            // The last branch stands for code 5 only because the condition above lets no other
            // code through. A code added there without a branch here would show text 1627. Codes
            // outside the condition leave the caption as it is.
            const int32_t entry = code == 1                 ? 1624
                                  : code == RefusalGameFull ? 1625
                                  : code == RefusalVersions ? 1626
                                                            : 1627;
            SetButtonCaption(page, "caption", MenuText(entry));
        }
        return true;
    }
    case PageServerConnecting:
        // The first game list from the server is the sign that the connection works.
        // NetworkNameNext clears this flag so that a list from an earlier visit does not count.
        if (manager.GameListReceived) {
            GoToPage(PageServerGames);
        }
        return true;
    case PageServerGames:
        UpdateServerGames(*this, page);
        return true;
    case PageServers:
        UpdateServers(*this, page);
        return true;
    case PageCreateGame:
        TakeText(GameTextLimit);
        cursor = Cursor();
        // Enter on a field focuses the next one, which then takes the typing; the fields are looked at from
        // the last, so that the one focused now waits for the next step.
        EditField(page, cursor, "game_pass", EditGamePass, true, true, "next", false);
        EditField(page, cursor, "game_desc", EditGameDesc, false, false, "game_pass", false);
        // Only the name must have text: Enter on an empty name stays there, while an empty
        // description or password lets the focus go on.
        EditField(page, cursor, "game_name", EditGameName, false, true, "game_desc", true);
        return true;
    case PageServerDetails: {
        const TWXServer* server = manager.FindListedServer(SelectedServer);
        // The server is looked up again each step, so the pointer is not kept across a list
        // refresh. If it has left the list there is nothing to show and the page returns to the
        // servers.
        if (server == nullptr) {
            GoToPage(PageServers);
            return true;
        }
        SetButtonCaption(page, "name", server->Name);
        SetButtonCaption(page, "location", server->Country);
        SetButtonCaption(page, "city", server->City);
        SetButtonCaption(page, "address", Utf8ToUtf16(server->Address + ":" + std::to_string(server->Port)));
        SetButtonCaption(page, "response", PingText(server->Ping));
        return true;
    }
    case PageGameDetails: {
        if (ParticleTimer <= 0.0f) {
            ParticleTimer = GameListRefresh;
            manager.RequestGameDetails(DetailsGameId);
        }
        const TDSGame* game = manager.FindServerGame(DetailsGameId);
        // A game can end while its details are being read. Then the lookup fails and the player
        // goes back to the list.
        if (game == nullptr) {
            GoToPage(PageServerGames);
            return true;
        }
        SetButtonCaption(page, "name", game->Name);
        SetButtonCaption(page, "desc", game->Description);
        SetButtonCaption(page, "status", MenuText(1715 + game->InProgress));
        SetButtonCaption(page, "hplayersc", MenuNumber(game->HumanCount));
        SetButtonCaption(page, "cplayersc", MenuNumber(game->BotCount));
        SetButtonCaption(page, "players", game->PlayerNames);
        return true;
    }
    case PagePassword:
        TakeText(NameLimit);
        // The same handling as for the player's name: with the chat open the password is empty,
        // and Enter then reaches a "next" that does nothing.
        PasswordEntry = ChatOpen() ? std::u16string() : TypedBuffer();
        SetButtonCaption(page, "type_pass", Masked(PasswordEntry) + Cursor());
        if (EnterOn(page, "type_pass")) {
            ButtonAction(PagePassword, "next");
        }
        return true;
    case PageManualServer:
        TakeText(AddressLimit);
        cursor = Cursor();
        EditField(page, cursor, "port", EditPort, false, true, "next", false);
        EditField(page, cursor, "address", EditAddress, false, true, "port", false);
        return true;
    case PageConnecting:
    case PageCreatingGame:
    case PageJoiningGame:
    case PageLeftGame:
    case PageConnectionNotice:
    case PageVersionMismatch:
    case PageLeaveServerGame:
        return true;
    default:
        return false;
    }
}

bool TWizMenu::NetworkEnter(int32_t newType, int32_t previousType) {
    Trace(TraceNetworkPages + 29);
    if (GameMan == nullptr || LobbySettings == nullptr) {
        return false;
    }
    TGameMan& manager = *GameMan;
    switch (newType) {
    case PageNetworkName:
        TypedName = Setup != nullptr ? Setup->PlayerName : std::u16string();
        ChosenFace = 0;
        // NetworkUpdate overwrites TypedName from the buffer, so the saved name must be put there
        // as well to appear ready for editing.
        SetBuffer(TypedName, NameLimit);
        return true;
    case PageLanGames:
        manager.JoinNetworkGame();
        return true;
    case PageRefused:
        // A repeated join can be refused again and open this page from itself. The chat line is
        // added only on arrival from another page, so retries do not fill the chat.
        if (previousType != PageRefused) {
            manager.AddChatLine(MenuText(1772), ChatKindPlain);
        }
        return true;
    case PageServerGames:
        // The flags come before the request, so the manager is already in server mode when it asks
        // for the games.
        EnterServerPages();
        manager.RequestGameList();
        return true;
    case PageServers:
        EnterServerPages();
        manager.RequestServerList();
        return true;
    case PageCreatingGame:
        manager.NetworkGame = true;
        manager.ServerMode = true;
        // Creating a game counts as joining it: Joining is set before the request, and Joined
        // stays false because the player is not in the game yet.
        manager.Joining = true;
        manager.Joined = false;
        manager.CreateServerGame();
        SaveSettings();
        return true;
    case PageCreateGame:
        if (Setup != nullptr) {
            EditGameName = Setup->GameName;
            EditGameDesc = Setup->GameDesc;
            EditGamePass = Setup->GamePass;
        }
        if (CurrentPage != nullptr) {
            CurrentPage->FocusButton("game_name");
        }
        // The buffer gets the game name because that field has just been given the focus. The
        // limit set here matches the one NetworkUpdate sets at each step.
        SetBuffer(EditGameName, GameTextLimit);
        return true;
    case PageGameDetails:
        // The names left by the game looked at before are removed, so they do not stand under the
        // new one before its own are filled in.
        if (TWizButton* players = Button("players")) {
            players->SetCaption({});
        }
        return true;
    case PagePassword:
        PasswordEntry.clear();
        // Clearing the field alone would not be enough, since the next update reads it back from
        // the buffer.
        SetBuffer({}, NameLimit);
        return true;
    case PageManualServer:
        // Without settings the address and port typed earlier in this menu are kept and offered
        // again.
        if (Setup != nullptr) {
            EditAddress = Utf8ToUtf16(Setup->ManualConnectAddress);
            EditPort = Utf8ToUtf16(Setup->ManualConnectPort);
        }
        if (CurrentPage != nullptr) {
            CurrentPage->FocusButton("address");
        }
        SetBuffer(EditAddress, AddressLimit);
        return true;
    default:
        return false;
    }
}

} // namespace wx
