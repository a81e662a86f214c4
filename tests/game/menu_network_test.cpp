/*
 * Drives the network pages of the menu by opening pages, typing, pressing buttons and stepping,
 * and compares the outcome with the manager's flags, the captions and the command left for the
 * main loop. The fixture adds the pages with the button names the tests use and sets the texts the
 * captions are made of. Most tests pass through the name page first, because it stores the
 * player's name and sets the mode and role that later pages read. Server data is shared through
 * global lists under a lock, so it has to be written before the page takes its copy. Timers and
 * ticks are set by hand, just short of the step that matters.
 */
#include "game/lobby_menu_fixture.h"

#include "platform/text.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace wx {
namespace {

constexpr int32_t PageLan = 7;
constexpr int32_t PageHosting = 8;
constexpr int32_t PageLevelChoice = 9;
constexpr int32_t PageConnecting = 12;
constexpr int32_t PageRefused = 13;
constexpr int32_t PageName = 15;
constexpr int32_t PageServerConnecting = 42;
constexpr int32_t PageGames = 43;
constexpr int32_t PageServers = 44;
constexpr int32_t PageCreating = 45;
constexpr int32_t PageJoining = 47;
constexpr int32_t PageCreate = 48;
constexpr int32_t PageServerDetails = 49;
constexpr int32_t PageGameDetails = 60;
constexpr int32_t PagePassword = 61;
constexpr int32_t PageManual = 69;

// Goes prefix by prefix, numbering 0 to 5, so "lan" and "lan_line" give lan0 to lan5 and then
// lan_line0 to lan_line5. The count of six has to match the rows a list page shows, since the
// scroll tests expect a last scroll of the game count minus six.
std::vector<std::string> Rows(std::initializer_list<const char*> prefixes) {
    std::vector<std::string> names;
    for (const char* prefix : prefixes) {
        for (int32_t r = 0; r < 6; ++r) {
            names.push_back(prefix + std::to_string(r));
        }
    }
    return names;
}

// Takes the names by value, so the list made by Rows can be extended without touching another
// list.
std::vector<std::string> With(std::vector<std::string> names, std::initializer_list<const char*> more) {
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

std::u16string Text(const std::string& text) {
    return Utf8ToUtf16(text);
}

// The tests find buttons by name, so a page added here must hold the names they press or read. A
// new button in a test therefore needs its name in SetUp too.
class NetworkPagesTest : public test::LobbyMenuFixture {
protected:
    void SetUp() override {
        LobbyMenuFixture::SetUp();
        AddPage(PageName, {"type_name", "next"});
        AddPage(PageLevelChoice, {"next"});
        AddPage(PageLan, With(Rows({"lan", "lan_line"}), {"create_game", "lan_up", "lan_down", "back"}));
        AddPage(PageHosting, {"back"});
        AddPage(PageConnecting, {"back"});
        AddPage(PageRefused, {"caption", "game_progress", "back"});
        AddPage(PageServerConnecting, {"back"});
        AddPage(PageGames, With(Rows({"game", "status", "players", "info"}),
                                {"server_name", "gamesc", "playersc", "up", "down", "refresh", "back"}));
        AddPage(PageServers,
                With(Rows({"server", "city", "ping", "info"}), {"servers_cnt", "up", "down", "refresh", "back"}));
        AddPage(PageCreating, {"back"});
        AddPage(PageJoining, {"back"});
        AddPage(PageCreate, {"game_name", "game_desc", "game_pass", "next", "back"});
        AddPage(PageServerDetails, {"name", "location", "city", "address", "response"});
        AddPage(PageGameDetails, {"name", "desc", "status", "hplayersc", "cplayersc", "players"});
        AddPage(PagePassword, {"type_pass", "next"});
        AddPage(PageManual, {"address", "port", "next", "back"});
        // The expected captions are built from these texts: with entry 1723 as "servers", three
        // listed servers must read "3 servers". Changing a text here means changing the
        // expectations that quote it.
        SetText(1763, u"no games");
        SetText(1709, u"no games here");
        SetText(1710, u"games");
        SetText(1711, u"players");
        SetText(1712, u"nobody");
        SetText(1715, u"waiting");
        SetText(1716, u"playing");
        SetText(1723, u"servers");
        SetText(1729, u"no servers");
        SetText(1726, u"measuring");
        SetText(1727, u"unknown");
        SetText(1728, u"ms");
        SetText(1772, u"refused");
        SetText(1624, u"match running");
        SetText(1625, u"full");
    }

    // The player's name typed on the name page, for the kind of network play of the main menu.
    void EnterNetworkPlay(int32_t kind) {
        // The kind has to be set before "next" is pressed, because that press picks the page by
        // it: 0 leads to the LAN page, 1 to the servers and 2 to the level choice.
        Menu->NetworkKind = kind;
        Open(PageName);
        Type(u"Wob");
        Press("next");
    }

    // The city is made from the name, so a caption shows both which server and which column it
    // came from: "Beta" gives "Beta city".
    static TWXServer Server(const std::string& name, const std::string& address, int32_t port) {
        TWXServer server;
        server.Name = Text(name);
        server.City = Text(name + " city");
        server.Address = address;
        server.Port = port;
        return server;
    }
};

TEST_F(NetworkPagesTest, TheNamePageLeadsEachKindOfNetworkPlayToItsFirstPage) {
    struct Case {
        int32_t Kind;
        int32_t Page;
        bool ServerMode;
        bool HostRole;
    };
    const Case cases[] = {{0, PageLan, false, false}, {1, PageServers, true, false}, {2, PageLevelChoice, false, true}};
    for (const Case& c : cases) {
        // Cleared for each kind, so that finding it set afterwards proves this press set it and
        // not the one before.
        Manager->NetworkGame = false;
        Menu->NetworkKind = c.Kind;
        Open(PageName);
        // Without a name nothing happens.
        Type(u"");
        Press("next");
        EXPECT_EQ(PageType(), PageName);
        Type(u"Wob");
        Press("next");
        EXPECT_EQ(PageType(), c.Page) << "kind " << c.Kind;
        EXPECT_TRUE(Manager->NetworkGame);
        EXPECT_EQ(Manager->ServerMode, c.ServerMode) << "kind " << c.Kind;
        EXPECT_EQ(Manager->HostRole, c.HostRole) << "kind " << c.Kind;
        EXPECT_EQ(Manager->PlayerName, u"Wob");
        EXPECT_EQ(Settings->PlayerName, u"Wob");
        EXPECT_EQ(Level->NameMaxLength, 10);
    }
}

TEST_F(NetworkPagesTest, TheLanPageListsNoGamesUntilSomeAreHeardOfAndThenShowsSixFromItsScroll) {
    EnterNetworkPlay(0);
    ASSERT_EQ(PageType(), PageLan);
    ASSERT_NE(Network, nullptr);
    EXPECT_TRUE(Network->LanDiscoveryActive);
    EXPECT_FALSE(Manager->HostRole);
    Step();
    EXPECT_TRUE(Shown("lan0"));
    EXPECT_EQ(CaptionOf("lan0"), u"no games");
    EXPECT_TRUE(Shown("lan_line0"));
    for (const char* name : {"lan1", "lan5", "lan_line1", "lan_up", "lan_down"}) {
        EXPECT_FALSE(Shown(name)) << name;
    }
    // The row of "no games" joins nothing.
    Press("lan0");
    EXPECT_EQ(PageType(), PageLan);
    EXPECT_FALSE(Manager->Joining);

    for (int32_t g = 1; g <= 8; ++g) {
        TMSession game;
        game.Name = u"game" + Text(std::to_string(g));
        game.Address = "10.0.0." + std::to_string(g);
        Manager->LanGames.push_back(game);
    }
    // Eight games and six rows leave 2 as the last scroll. Rows 0 to 5 then show game3 to game8,
    // "lan_down" is hidden and its press leaves the scroll at 2. One press up gives scroll 1 with
    // game8 below the rows, so "lan_down" shows again.
    Menu->LanScroll = 2;
    Step();
    for (int32_t r = 0; r < 6; ++r) {
        EXPECT_TRUE(Shown("lan" + std::to_string(r)));
        // The names count from 1 and the scroll is 2, so row r holds game r + 3.
        EXPECT_EQ(CaptionOf("lan" + std::to_string(r)), u"game" + Text(std::to_string(r + 3)));
    }
    EXPECT_TRUE(Shown("lan_up"));
    EXPECT_FALSE(Shown("lan_down"));
    Press("lan_down");
    EXPECT_EQ(Menu->LanScroll, 2);
    Press("lan_up");
    EXPECT_EQ(Menu->LanScroll, 1);
    EXPECT_TRUE(Shown("lan_down"));

    // Row 0 at scroll 2 is the third game.
    Menu->LanScroll = 2;
    Press("lan0");
    EXPECT_EQ(PageType(), PageConnecting);
    EXPECT_TRUE(Manager->Joining);
    EXPECT_FALSE(Manager->Joined);
    EXPECT_EQ(Manager->PlayerName, u"Wob");
    // Joining ends the discovery and empties the list, so the chosen game can't be looked up by
    // its row after the press.
    EXPECT_FALSE(Network->LanDiscoveryActive);
    EXPECT_TRUE(Manager->LanGames.empty());
}

TEST_F(NetworkPagesTest, CreatingALanGameWaitsOnTheHostingPageWhileNoSessionCanBeHosted) {
    EnterNetworkPlay(0);
    Press("create_game");
    ASSERT_EQ(PageType(), PageHosting);
    EXPECT_FALSE(Network->LanDiscoveryActive);
    // Cleared first, so that the flag found set below comes from the steps on the hosting page.
    FrameClockResetRequested = false;
    Step(3);
    EXPECT_EQ(PageType(), PageHosting);
    EXPECT_TRUE(FrameClockResetRequested);
    // The host role is taken while no session exists yet; the two flags are separate, and the page
    // stays as long as the second is false.
    EXPECT_TRUE(Manager->HostRole);
    EXPECT_FALSE(Manager->SessionHosted);
    EXPECT_EQ(Manager->GameName, u"Wob");
    // The lobby starts with the host alone, under the name typed on the name page, which is also
    // the name of the game.
    ASSERT_EQ(LobbySettings->PlayerCount, 1);
    EXPECT_EQ(LobbySettings->Players[0].Name, u"Wob");
}

TEST_F(NetworkPagesTest, TheServerListShowsItsCopyWithCachedPingsAndIsFetchedAgainEvery12000Steps) {
    EnterNetworkPlay(1);
    ASSERT_EQ(PageType(), PageServers);
    Step();
    EXPECT_EQ(CaptionOf("servers_cnt"), u"no servers");
    for (const char* name : {"server0", "city0", "ping0", "info0"}) {
        EXPECT_FALSE(Shown(name)) << name;
    }

    {
        // The server list and the ping cache are written under their lock, and the block ends
        // before the next step so that the lock isn't held while the menu runs.
        std::unique_lock lock(NetDataLock);
        ServerList = {Server("Alpha", "1.2.3.4", 25778), Server("Beta", "5.6.7.8", 3000),
                      Server("Gamma", "9.9.9.9", 25778)};
        // The cache is keyed by address without the port. The three servers cover its three
        // answers: no entry for Alpha reads as unknown, 42 for Beta as "42 ms", and 0 for Gamma as
        // still measuring.
        PingCache = {{"5.6.7.8", 42}, {"9.9.9.9", 0}};
    }
    // The copy is taken when the page opens and at its refresh, not in between.
    Menu->ParticleTimer = 100.0f;
    Step();
    EXPECT_TRUE(Manager->ServerListCopy.empty());
    // One step takes the timer from 1 to its end, which renews the copy and starts the timer again
    // at 12000.
    Menu->ParticleTimer = 1.0f;
    Step();
    EXPECT_EQ(Menu->ParticleTimer, 12000.0f);
    ASSERT_EQ(Manager->ServerListCopy.size(), 3u);
    // The captions are read a step after the copy was renewed, when the rows have been filled from
    // it.
    Step();
    EXPECT_EQ(CaptionOf("servers_cnt"), u"3 servers");
    EXPECT_EQ(CaptionOf("server1"), u"Beta");
    EXPECT_EQ(CaptionOf("city1"), u"Beta city");
    EXPECT_EQ(CaptionOf("ping0"), u"unknown");
    EXPECT_EQ(CaptionOf("ping1"), u"42 ms");
    EXPECT_EQ(CaptionOf("ping2"), u"measuring");
    EXPECT_TRUE(Shown("info2"));
    EXPECT_FALSE(Shown("server3"));

    // A server is identified by address and port together, so the address alone finds nothing.
    Press("info1");
    EXPECT_EQ(Menu->SelectedServer, "5.6.7.8:3000");
    ASSERT_NE(Manager->FindListedServer("5.6.7.8:3000"), nullptr);
    EXPECT_EQ(Manager->FindListedServer("5.6.7.8:3000")->Name, u"Beta");
    EXPECT_EQ(Manager->FindListedServer("5.6.7.8"), nullptr);

    Press("server1");
    EXPECT_EQ(PageType(), PageServerConnecting);
    // The choice is the index in the list, here 1 for Beta, and the connecting itself is left to
    // the main loop through the command.
    EXPECT_EQ(ServerChoice, 1);
    EXPECT_EQ(MainLoopCommand, CommandConnectServer);
    EXPECT_EQ(Menu->ChosenServerName, u"Beta");
}

TEST_F(NetworkPagesTest, TheServersGameListIsAskedForEvery200StepsAndScrollsSixRowsAtATime) {
    EnterNetworkPlay(1);
    Open(PageGames);
    EXPECT_TRUE(Manager->ServerMode);
    Step();
    EXPECT_EQ(CaptionOf("gamesc"), u"no games here");
    EXPECT_EQ(CaptionOf("playersc"), u"nobody");
    EXPECT_FALSE(Shown("game0"));
    Menu->ParticleTimer = 1.0f;
    Step();
    EXPECT_EQ(Menu->ParticleTimer, 200.0f);
    // From 200, 199 steps lead to 1, and the next one starts again at 200 instead of showing 0.
    Step(199);
    EXPECT_EQ(Menu->ParticleTimer, 1.0f);
    Step();
    EXPECT_EQ(Menu->ParticleTimer, 200.0f);

    for (int32_t g = 0; g < 7; ++g) {
        TDSGame game;
        game.Name = u"match" + Text(std::to_string(g));
        game.GameId = 100 + g;
        game.HumanCount = 2;
        // Games with an even number have no bots and show the human count alone, "2"; the others
        // show both, "2+3".
        game.BotCount = g % 2 == 0 ? 0 : 3;
        game.InProgress = g == 1 ? 1 : 0;
        Manager->ServerGames.push_back(game);
    }
    Manager->ServerPlayerCount = 12;
    Step();
    EXPECT_EQ(CaptionOf("gamesc"), u"7 games");
    EXPECT_EQ(CaptionOf("playersc"), u"12 players");
    EXPECT_EQ(CaptionOf("players0"), u"2");
    EXPECT_EQ(CaptionOf("players1"), u"2+3");
    EXPECT_EQ(CaptionOf("status0"), u"waiting");
    EXPECT_EQ(CaptionOf("status1"), u"playing");
    // Seven games and six rows allow a scroll of 1 at most, so the second press changes nothing.
    Press("down");
    Press("down");
    EXPECT_EQ(Menu->GameScroll, 1);
    EXPECT_EQ(CaptionOf("game0"), u"match1");

    // A game without details to show sends the details page back to the list.
    Press("info0");
    // Row 0 at scroll 1 is the game with index 1, and its id is 100 + 1.
    EXPECT_EQ(Menu->DetailsGameId, 101);
    Open(PageGameDetails);
    Step();
    EXPECT_EQ(CaptionOf("name"), u"match1");
    EXPECT_EQ(CaptionOf("players"), u"");
    // No listed game has this id, which stands for a game that ended while its details were open.
    Menu->DetailsGameId = 999;
    Step();
    EXPECT_EQ(PageType(), PageGames);

    // The scroll is still 1, so row 5 is index 6 and joins the game with id 106.
    Press("game5");
    EXPECT_EQ(PageType(), PageJoining);
    EXPECT_EQ(Menu->JoinGameId, 106);
    EXPECT_TRUE(Manager->Joining);
}

TEST_F(NetworkPagesTest, ARefusalWhileAMatchRunsShowsItsProgressAndAsksAgainEvery100Steps) {
    EnterNetworkPlay(1);
    Menu->JoinGameId = 7;
    Manager->RefusalCode = 1;
    Manager->RefusalProgress = 40;
    Open(PageRefused);
    ASSERT_FALSE(Manager->ChatLines.empty());
    EXPECT_NE(Manager->ChatLines.back().Text.find(u"refused"), std::u16string::npos);
    struct Case {
        int32_t Tick;
        bool Asks;
    };
    // The page asks again on ticks that divide by 100: 100 and 300 do, 99 and 150 don't.
    for (const Case& c : {Case{99, false}, Case{100, true}, Case{150, false}, Case{300, true}}) {
        // An earlier request leaves the flag set, so it is cleared before each tick is tried.
        Manager->Joining = false;
        Level->Tick = c.Tick;
        Step();
        EXPECT_EQ(Manager->Joining, c.Asks) << "tick " << c.Tick;
    }
    EXPECT_TRUE(Shown("game_progress"));
    EXPECT_EQ(Button("game_progress").Value, 40.0f);
    EXPECT_EQ(CaptionOf("caption"), u"match running");

    // A full game is not asked again.
    Manager->RefusalCode = 2;
    Manager->Joining = false;
    // 400 divides by 100 too, so it is the refusal code alone that keeps the page from asking.
    Level->Tick = 400;
    Step();
    EXPECT_FALSE(Manager->Joining);
    EXPECT_FALSE(Shown("game_progress"));
    EXPECT_EQ(CaptionOf("caption"), u"full");
}

TEST_F(NetworkPagesTest, TheManualAddressNeedsBothFieldsAndAnEmptyPortIsFocusedInstead) {
    EnterNetworkPlay(1);
    // Emptied before the page opens, because its fields would otherwise start with the stored
    // address and port.
    Settings->ManualConnectAddress.clear();
    Settings->ManualConnectPort.clear();
    Open(PageManual);
    EXPECT_EQ(Menu->CurrentPage->Focused, &Button("address"));
    EXPECT_EQ(Level->NameMaxLength, 40);
    Press("next");
    EXPECT_EQ(Menu->CurrentPage->Focused, &Button("address"));
    Menu->CurrentPage->FocusButton("address");
    Type(u"10.0.0.1");
    EXPECT_EQ(Menu->EditAddress, u"10.0.0.1");
    // With the address filled and the port empty, the press moves the focus to the port and gives
    // no command.
    Press("next");
    EXPECT_EQ(PageType(), PageManual);
    EXPECT_EQ(Menu->CurrentPage->Focused, &Button("port"));
    EXPECT_EQ(MainLoopCommand, 0);

    // Typing goes to the focused field, so the port is filled here and the address keeps its text.
    Type(u"25000");
    EXPECT_EQ(Menu->EditPort, u"25000");
    EXPECT_EQ(Menu->EditAddress, u"10.0.0.1");
    Press("next");
    EXPECT_EQ(PageType(), PageServerConnecting);
    // A typed address has no index in the server list, so a value of its own tells the main loop
    // to use the stored fields.
    EXPECT_EQ(ServerChoice, ManualServerChoice);
    EXPECT_EQ(MainLoopCommand, CommandConnectServer);
    EXPECT_EQ(Settings->ManualConnectAddress, "10.0.0.1");
    EXPECT_EQ(Settings->ManualConnectPort, "25000");
}

TEST_F(NetworkPagesTest, PasswordsShowOneAsteriskPerCharacterFocusedOrNot) {
    EnterNetworkPlay(1);
    Settings->GameName = u"Race";
    // Set before the page opens, since the page shows the stored password: six characters, six
    // asterisks.
    Settings->GamePass = u"secret";
    Open(PageCreate);
    EXPECT_EQ(Menu->CurrentPage->Focused, &Button("game_name"));
    EXPECT_EQ(Level->NameMaxLength, 20);
    Step();
    EXPECT_EQ(CaptionOf("game_pass"), u"******");

    Menu->CurrentPage->FocusButton("game_pass");
    Type(u"abc");
    EXPECT_EQ(Menu->EditGamePass, u"abc");
    // Only the start of the focused caption is compared; the loop below makes sure that no caption
    // on the page holds the old or the typed password.
    EXPECT_EQ(CaptionOf("game_pass").substr(0, 3), u"***");
    for (const std::unique_ptr<TWizButton>& button : Menu->CurrentPage->Buttons) {
        for (const TWizButtonLayer& layer : button->Layers) {
            EXPECT_EQ(layer.Caption.find(u"abc"), std::u16string::npos) << button->Name;
            EXPECT_EQ(layer.Caption.find(u"secret"), std::u16string::npos) << button->Name;
        }
    }
    Press("next");
    EXPECT_EQ(PageType(), PageCreating);
    EXPECT_EQ(Settings->GamePass, u"abc");
    EXPECT_TRUE(Manager->Joining);

    Open(PagePassword);
    EXPECT_EQ(Level->NameMaxLength, 10);
    Type(u"pw");
    EXPECT_EQ(Menu->PasswordEntry, u"pw");
    EXPECT_EQ(CaptionOf("type_pass").substr(0, 2), u"**");
    EXPECT_EQ(CaptionOf("type_pass").find(u"pw"), std::u16string::npos);
    // Creating the game above has set the flag, so it is cleared to show that the password page
    // joins by itself.
    Manager->Joining = false;
    Press("next");
    EXPECT_EQ(PageType(), PageJoining);
    EXPECT_TRUE(Manager->Joining);
}

TEST_F(NetworkPagesTest, AGameNeedsANameBeforeItIsCreated) {
    EnterNetworkPlay(1);
    Settings->GameName.clear();
    Open(PageCreate);
    // Another field is filled and focused, so the focus found on the name afterwards was moved
    // there by the press.
    Menu->CurrentPage->FocusButton("game_desc");
    Type(u"fun");
    Press("next");
    EXPECT_EQ(PageType(), PageCreate);
    EXPECT_EQ(Menu->CurrentPage->Focused, &Button("game_name"));
}

TEST_F(NetworkPagesTest, AServersDetailsShowWhileItIsListedAndGoBackOtherwise) {
    {
        // Filled before the servers page is entered, because that page takes its copy when it
        // opens and the details are looked up in the copy.
        std::unique_lock lock(NetDataLock);
        ServerList = {Server("Alpha", "1.2.3.4", 25778)};
    }
    EnterNetworkPlay(1);
    Menu->SelectedServer = "1.2.3.4:25778";
    Open(PageServerDetails);
    Step();
    EXPECT_EQ(CaptionOf("name"), u"Alpha");
    EXPECT_EQ(CaptionOf("address"), u"1.2.3.4:25778");
    EXPECT_EQ(CaptionOf("response"), u"unknown");
    // The same address with another port counts as another server, and that one isn't listed.
    Menu->SelectedServer = "1.2.3.4:1";
    Step();
    EXPECT_EQ(PageType(), PageServers);
}

TEST_F(NetworkPagesTest, ATypedServerPortThatIsNotANumberConnectsToTheDefaultPort) {
    Manager->InitNetwork();
    struct Case {
        const char* Port;
        int32_t Expected;
    };
    // The port must be a number as a whole: "12a" isn't read as 12, and 99999999999 is too large
    // for 32 bits. Both, like the empty text, fall back to 25778, while 25000 is taken as typed.
    for (const Case& c : {Case{"", 25778}, Case{"12a", 25778}, Case{"99999999999", 25778}, Case{"25000", 25000}}) {
        Manager->ConnectManual("example.org", c.Port);
        EXPECT_EQ(Manager->CurrentServer.Port, c.Expected) << c.Port;
        EXPECT_EQ(Manager->CurrentServer.Address, "example.org");
        EXPECT_EQ(Manager->CurrentServer.Identifier, -1);
        EXPECT_TRUE(Manager->ServerMode);
        EXPECT_TRUE(Manager->Joining);
    }
}

} // namespace
} // namespace wx
