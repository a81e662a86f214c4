// The level-and-mode page, the lobby, renaming a player, start problems and the level that not every player
// has: where every multiplayer match is set up.
//
// The authority of the game (offline split screen, or hosting a local-network game) edits the lobby
// settings itself and publishes them; the owner of a dedicated-server game sends lobby commands; everyone
// else sends player set-ups for its own players and the computer players.

#include "game/menu.h"
#include "game/menu_pages.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/texts.h"
#include "core/trace.h"
#include "game/game_man.h"
#include "game/game_messages.h"
#include "game/level_table.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/tex_lib.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <string>

namespace wx {

namespace {

// The trace numbers of this file.
constexpr int32_t TraceLobby = TraceMenu + 300;

// The first five page types are served by LobbyAction and LobbyUpdate below; the last two serve
// here merely as targets of a transition.
constexpr int32_t PageLevelChoice = 9;
constexpr int32_t PageLobby = 10;
constexpr int32_t PageRename = 16;
constexpr int32_t PageStartProblem = 17;
constexpr int32_t PageLevelMissing = 68;
constexpr int32_t PageLeaveServerGame = 46;
constexpr int32_t PageLeaveLobby = 11;

constexpr int32_t KindSlideLeft = 3;
constexpr int32_t KindSlideRight = 2;

// Names are typed up to this many characters.
constexpr int32_t NameLimit = 10;
// The Enter key: a text field takes it as "done".
constexpr int32_t EnterKey = 13;
// The lobby's periodic refresh, in menu steps.
constexpr float KeepAliveSteps = 200.0f;
// Skills run from 0 to this value, so there are five. Where a choice may also be a person, -1
// stands for the person and the list of choices has one row more, with the person in front.
constexpr int32_t HighestSkill = 4;
constexpr int32_t SpeedChoices = 5;

// The colour each face-picker button stands for, and where it lies around the player's icon.
constexpr std::array<int32_t, MaxTeams> PickerColours{2, 1, 4, 8, 0, 3, 6, 5, 7};
// A grid of three by three, row by row, 53 units apart. Button n lies in row n / 3 and column n %
// 3, so button 4 covers the icon itself. The colour of the same button is at the same index in
// PickerColours.
constexpr std::array<TMyPoint, MaxTeams> PickerOffsets{{{-53.0f, -53.0f},
                                                        {0.0f, -53.0f},
                                                        {53.0f, -53.0f},
                                                        {-53.0f, 0.0f},
                                                        {0.0f, 0.0f},
                                                        {53.0f, 0.0f},
                                                        {-53.0f, 53.0f},
                                                        {0.0f, 53.0f},
                                                        {53.0f, 53.0f}}};

// Texture slots of the setup screens.
constexpr int32_t HumanIconSlot = 32;
// The icon of skill s is this minus s.
constexpr int32_t SkillIconBase = 31;
// The icon of a mode is this slot plus the mode's number.
constexpr int32_t ModeIconSlot = 38;

// What others see of the settings they cannot change: cyan, fading to a dark blue.
const uint32_t White = 0xFFFFFFFFu;
const uint32_t ReadOnlyTop = PackColor(0, 255, 255, 255);
const uint32_t ReadOnlyBottom = PackColor(0, 58, 84, 255);

// The position in both arrays is the number stored in lobby.Mode, so the two must keep the same
// order as the modes.
const std::array<const char*, ModeCount> ModeButtons{"match_touchlast", "match_diamonds", "match_race", "match_flags"};
const std::array<const char*, ModeCount> ModeLocks{"lock_touchlast", "lock_diamonds", "lock_race", "lock_flags"};

// 2500 as "2.500".
std::u16string WithThousands(int32_t value) {
    Trace(TraceLobby + 2);
    // Widened before the sign is turned, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    const std::string digits = std::to_string(value < 0 ? -static_cast<int64_t>(value) : value);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A dot goes in where the digits still to come are a multiple of three. For 12500 that is
        // at i = 2 with three left, giving "12.500"; the test for i > 0 keeps 500 from becoming
        // ".500".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text.push_back('.');
        }
        text.push_back(digits[i]);
    }
    return Utf8ToUtf16(value < 0 ? "-" + text : text);
}

// The number after the prefix when the rest of the name is all digits, else -1.
int32_t Suffix(const std::string& name, const std::string& prefix) {
    Trace(TraceLobby + 3);
    // One or two digits are accepted, so the value stays below 100 and cannot overflow. The length
    // limit also turns away longer names with the same beginning: "player12" with the prefix
    // "player" gives 12, while "player_ready3" gives -1.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.size() > prefix.size() + 2) {
        return -1;
    }
    int32_t value = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return -1;
        }
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

// Null for a level number outside the table, so callers test the result before they use it.
const TNetGame_Level* LevelEntry(int32_t level) {
    Trace(TraceLobby + 4);
    return level >= 0 && level < NetGameLevelCount ? &NetGameLevels()[static_cast<size_t>(level)] : nullptr;
}

// Without a game manager nobody is the authority; the two questions below answer false in the same
// way.
bool IsAuthority() {
    Trace(TraceLobby + 5);
    return GameMan != nullptr && GameMan->IsAuthority();
}

bool IsOwner() {
    Trace(TraceLobby + 6);
    return GameMan != nullptr && GameMan->IsLocalPlayerFirst();
}

bool InServerMode() {
    Trace(TraceLobby + 7);
    return GameMan != nullptr && GameMan->ServerMode;
}

// Tests for the game manager alone. Whether this program is the authority is not asked here.
void Publish() {
    Trace(TraceLobby + 8);
    if (GameMan != nullptr) {
        GameMan->SendLobbyStateToAll();
    }
}

// Every change that others must agree to again takes the ready marks back.
void Unready() {
    Trace(TraceLobby + 9);
    // The authority can clear all the marks in its own settings. Another program can take back
    // just its own, by sending its player's set-up with the same team and skill, no name and ready
    // false.
    if (IsAuthority()) {
        LobbySettings->SetReadyAll(false);
        Publish();
        return;
    }
    if (GameMan != nullptr && LobbySettings->LocalSlot != nullptr) {
        const TMultiPlayer& own = *LobbySettings->LocalSlot;
        GameMan->SendPlayerSetup(own.Key, own.TeamId, own.AISkill, {}, false);
    }
}

// For callers that have already established that this program is the authority. Where either side
// may be calling, Unready makes the distinction.
void ClearReadyAndPublish() {
    Trace(TraceLobby + 10);
    LobbySettings->SetReadyAll(false);
    Publish();
}

void Show(TWizMenuList& page, const std::string& name, bool visible) {
    Trace(TraceLobby + 11);
    page.ShowButton(name, visible);
}

// Takes a null button and a layer index the button does not have, so the result of FindButton can
// be passed straight in.
void LayerVisible(TWizButton* button, int32_t index, bool visible) {
    Trace(TraceLobby + 12);
    if (button != nullptr) {
        if (TWizButtonLayer* layer = button->Layer(index)) {
            layer->Visible = visible;
        }
    }
}

// Colours 1 and 3 are the ones TWizButton::Draw uses for the top and the bottom of a caption. They
// are set on all layers, as the caption may sit on any of them.
void CaptionColours(TWizButton& button, uint32_t top, uint32_t bottom) {
    Trace(TraceLobby + 13);
    for (TWizButtonLayer& layer : button.Layers) {
        layer.CaptionColor1 = top;
        layer.CaptionColor3 = bottom;
    }
}

// White for whoever may change it, else cyan while not focused.
void SettingColours(TWizMenuList& page, const std::string& name, bool mayChange) {
    Trace(TraceLobby + 14);
    if (TWizButton* button = page.FindButton(name)) {
        const bool readOnly = !mayChange && !button->IsFocused();
        CaptionColours(*button, readOnly ? ReadOnlyTop : White, readOnly ? ReadOnlyBottom : White);
    }
}

// The language entry shown for the level's size, its player range and "players".
std::u16string Recommendation(const TNetGame_Level& level) {
    Trace(TraceLobby + 15);
    // A size class other than 0 and 1 takes the third text.
    const int32_t size = level.SizeClass == 0 ? 1582 : level.SizeClass == 1 ? 1583 : 1584;
    return MenuText(size) + u", " + MenuNumber(level.MinPlayers) + u" - " + MenuNumber(level.MaxPlayers) + u" " +
           MenuText(1585);
}

// "moder": in a connected session, whether this program leads the set-up or watches it.
void ShowModerator(TWizMenuList& page) {
    Trace(TraceLobby + 16);
    // GameMan is used without a test: this is reached through LobbyUpdate, which returns early
    // when there is no game manager.
    const bool connected = MenuMultiplayer() && GameMan->SessionConnected();
    Show(page, "moder", connected);
    SetButtonCaption(page, "moder", MenuText(IsAuthority() || IsOwner() ? 1591 : 1592));
}

// The authority keeps its session open for joining and lets go of the players whose machines have left.
void KeepLobbyOpen() {
    Trace(TraceLobby + 17);
    if (!IsAuthority() || GameMan == nullptr) {
        return;
    }
    GameMan->OpenLobby();
    // This runs on every update of the level choice and the lobby, so the state is sent only when
    // somebody was really removed.
    if (GameMan->RemoveAbsentPlayers()) {
        Publish();
    }
}

// Targets holds one value for each mode, so switching the mode shows that mode's own limit. The
// point targets of the first two modes can be large and get thousands dots; a mode outside the
// four gives an empty caption.
std::u16string LimitCaption(const TGameSettings& lobby) {
    Trace(TraceLobby + 18);
    const std::u16string head = MenuText(1596) + u": ";
    switch (lobby.Mode) {
    case ModeTouchLast:
    case ModeDiamonds:
        return head + WithThousands(lobby.Targets[static_cast<size_t>(lobby.Mode)]) + u" " + MenuText(1597);
    case ModeRace:
        return head + MenuNumber(lobby.Targets[ModeRace]) + u" " + MenuText(1598);
    case ModeFlags:
        return head + MenuNumber(lobby.Targets[ModeFlags]) + u" " + MenuText(1597);
    default:
        return {};
    }
}

// The slot of the lobby player with the key, -1 when none.
int32_t SlotOfKey(int32_t key) {
    // Slots shift when players come and go, while keys stay with the player. Code that remembers a
    // player across updates therefore keeps the key and asks here for the slot of the moment.
    // LobbySettings must exist.
    Trace(TraceLobby + 19);
    const TGameSettings& lobby = *LobbySettings;
    for (int32_t i = 0; i < lobby.PlayerCount; ++i) {
        if (lobby.Players[static_cast<size_t>(i)].Key == key) {
            return i;
        }
    }
    return -1;
}

// The first person at this machine, as opposed to further split-screen players, whose SplitIndex
// is above 0. UpdatePlayerRows gives this player no remove button.
bool IsMainPlayer(const TMultiPlayer& player) {
    Trace(TraceLobby + 20);
    return !player.IsBot && player.IsLocal && player.SplitIndex == 0;
}

// Hides the buttons without touching PickerPlayerKey; HideFacePicker is the one that also forgets
// the player.
void HidePickerButtons(TWizMenuList& page) {
    Trace(TraceLobby + 21);
    for (int32_t n = 0; n < MaxTeams; ++n) {
        Show(page, MenuNumbered("pickwz", n), false);
    }
    Show(page, "pickwz_window", false);
}

bool PressPlay(TWizMenu& menu) {
    Trace(TraceLobby + 22);
    TGameSettings& lobby = *LobbySettings;
    TMultiPlayer* own = lobby.LocalSlot;
    // Without authority "play" is a request to turn the player's own ready mark over. The local
    // copy is left as it is here.
    if (!IsAuthority()) {
        if (own != nullptr) {
            GameMan->SendPlayerSetup(own->Key, own->TeamId, own->AISkill, {}, !own->Ready);
        }
        return true;
    }
    if (own == nullptr) {
        return true;
    }
    // Comes before the ready marks are looked at, so a level that somebody lacks leads to its own
    // page whichever way the press would have gone.
    if (!lobby.LevelPlayableByAll()) {
        ClearReadyAndPublish();
        menu.GoToPage(PageLevelMissing);
        return false;
    }
    // For the authority "play" is a switch: with its own mark set, a press takes the marks back
    // instead of starting. UpdateLobby has to allow for this when it presses "play" itself.
    if (own->Ready) {
        ClearReadyAndPublish();
    } else {
        // The result is kept in the menu because the start-problem page picks its texts, and the
        // remedy behind its "ok", from it.
        menu.StartCheck = lobby.CheckStartable();
        if (menu.StartCheck != StartAllowed) {
            ClearReadyAndPublish();
            menu.GoToPage(PageStartProblem);
        } else {
            lobby.SetReadyAll(true);
            Publish();
        }
    }
    // The press alone does not start the match. The command is given when the manager reports all
    // players ready, after the marks above have been settled.
    if (GameMan->AllPlayersReady()) {
        MainLoopCommand = CommandStartMatch;
    }
    return true;
}

void UpdatePlayerRows(TWizMenuList& page, bool leads) {
    Trace(TraceLobby + 23);
    TGameSettings& lobby = *LobbySettings;
    for (int32_t i = 0; i < MaxPlayers; ++i) {
        const std::string icon = MenuNumbered("ico_player", i);
        const std::string skill = MenuNumbered("ai_player", i);
        const std::string name = MenuNumbered("player", i);
        const std::string remove = MenuNumbered("del_player", i);
        const std::string ready = MenuNumbered("player_ready", i);
        const std::string line = MenuNumbered("pl_line", i);
        const std::string wins = MenuNumbered("player_wins", i);
        // Rows past the last player are hidden again on each update, since a player who left may
        // have filled them before.
        if (i >= lobby.PlayerCount) {
            for (const std::string* button : {&icon, &skill, &name, &remove, &ready, &line, &wins}) {
                Show(page, *button, false);
            }
            continue;
        }
        const TMultiPlayer& player = lobby.Players[static_cast<size_t>(i)];
        const bool localHuman = player.IsLocal && !player.IsBot;
        if (TWizButton* swatch = page.FindButton(icon)) {
            swatch->Visible = true;
            swatch->SetTexture(MenuSetupTexture(player.TeamId));
        }
        if (TWizButton* kind = page.FindButton(skill)) {
            kind->Visible = true;
            // Just a computer player's skill can be changed by a click, which matches the test in
            // LobbyPageAction.
            kind->Selectable = player.IsBot;
            if (player.IsBot) {
                // Skill 0 has slot 31 and skill 4 slot 27, one below the other under the person's
                // slot 32. The skill list of UpdateLobby counts down the same slots.
                kind->SetTexture(MenuSetupTexture(SkillIconBase - player.AISkill));
                // The hint is a "~" and a text number rather than the text: 1605 for skill 0 up to
                // 1609 for skill 4, and 1604 for a person. The skill list uses the same texts.
                kind->Hint = u"~" + MenuNumber(1605 + player.AISkill);
            } else {
                kind->SetTexture(MenuSetupTexture(HumanIconSlot));
                kind->Hint = u"~" + MenuNumber(1604);
            }
        }
        if (TWizButton* label = page.FindButton(name)) {
            label->Visible = true;
            label->SetCaption(player.Name);
            // The names of this machine's own people stand out in the cyan otherwise used for
            // read-only settings, and turn white while focused.
            const bool ownRow = localHuman && !label->IsFocused();
            CaptionColours(*label, ownRow ? ReadOnlyTop : White, ownRow ? ReadOnlyBottom : White);
        }
        // Whoever leads may drop anyone but its own main player; the others only their own further players.
        const bool removable = leads ? !IsMainPlayer(player) : localHuman && player.SplitIndex > 0;
        Show(page, remove, removable);
        // Computer players never hold up the start.
        Show(page, ready, player.IsBot || player.Ready);
        Show(page, line, true);
        Show(page, wins, player.Wins > 0);
        SetButtonCaption(page, wins, player.Wins > 0 ? MenuNumber(player.Wins) : std::u16string());
    }
}

// The arrows and the mode buttons change the local settings and send nothing themselves. The
// choice goes out with "next", as a command from the owner or as published state from the
// authority.
bool LevelChoiceAction(TWizMenu& menu, const std::string& name) {
    Trace(TraceLobby + 24);
    TGameSettings& lobby = *LobbySettings;
    if (name == "settings") {
        Unready();
        menu.SettingsReturn = 2;
        return true;
    }
    // A click on the level's name or picture steps forward just as the upper arrow does.
    if (name == "level_up" || name == "level_name" || name == "level_scr") {
        lobby.NextLevel();
        return true;
    }
    if (name == "level_down") {
        lobby.PrevLevel();
        return true;
    }
    for (int32_t mode = 0; mode < ModeCount; ++mode) {
        if (name == ModeButtons[static_cast<size_t>(mode)]) {
            lobby.Mode = mode;
            return true;
        }
    }
    if (name == "next") {
        lobby.SetReadyAll(false);
        // The owner sends level and mode together in one command. The authority instead ends the
        // pending choice and loads the defaults of the chosen level before it publishes, so that
        // the others receive the finished state at once.
        if (IsOwner()) {
            GameMan->SendDSGameCommand(LobbyCommandChooseLevel, lobby.Level, {}, lobby.Mode);
        } else if (IsAuthority()) {
            lobby.LevelChoicePending = false;
            if (lobby.DefaultTargets) {
                lobby.LoadLevelDefaults();
            }
            Publish();
        }
        return true;
    }
    if (name == "back" && InServerMode()) {
        menu.StartTransition(PageLeaveServerGame, KindSlideLeft);
        return false;
    }
    return true;
}

bool LobbyPageAction(TWizMenu& menu, const std::string& name) {
    Trace(TraceLobby + 25);
    TGameSettings& lobby = *LobbySettings;
    const bool authority = IsAuthority();
    const bool serverMode = InServerMode();
    // Worked out before anything else, because a press on something other than a picker button
    // first closes an open picker. A press on another player's icon thus closes the picker and
    // then opens it for that player.
    const int32_t pickerButton = Suffix(name, "pickwz");
    if (pickerButton < 0 && menu.PickerPlayerKey != -1) {
        menu.HideFacePicker();
    }

    if (name == "settings") {
        Unready();
        menu.SettingsReturn = 3;
        return true;
    }
    if (name == "change_ai_skill") {
        // Item 0 of the list is the person and item k is skill k - 1, so item 3 gives skill 2 and
        // item 0 gives -1. While the list is open the choice is not final and nothing is taken
        // over.
        if (TWizButton* list = menu.Button(name); list != nullptr && !list->ListOpen) {
            menu.NewPlayerSkill = std::clamp(list->ItemIndex - 1, -1, HighestSkill);
        }
        return true;
    }
    if (name == "add_player" || name == "add_player_client") {
        // Those who do not lead have no skill list on their page, so their button must not use a
        // skill left over from earlier: it adds a person.
        if (name == "add_player_client") {
            menu.NewPlayerSkill = -1;
        }
        if (menu.NewPlayerSkill < 0) {
            GameMan->AddLocalPlayer();
            menu.AutoReady = false;
        } else {
            GameMan->AddComputerPlayer(menu.NewPlayerSkill);
        }
        return true;
    }
    if (name == "limit_up" || name == "limit" || name == "limit_down") {
        // A click on the limit itself counts as a step up.
        const bool up = name != "limit_down";
        if (serverMode) {
            GameMan->SendDSGameCommand(LobbyCommandTarget, up ? 1 : -1);
        } else {
            // The defaults must be switched off along with the step. Otherwise UpdateLobby would
            // load them again on its next run and the stepped target would be lost.
            lobby.DefaultTargets = false;
            lobby.StepTarget(up);
            Publish();
        }
        return true;
    }
    if (name == "limit_default") {
        if (serverMode) {
            GameMan->SendDSGameCommand(LobbyCommandTarget, 0);
        } else {
            // Switching the defaults on loads them at once, so the published state already holds
            // them. Switching them off keeps the present targets as the starting point for further
            // steps.
            lobby.DefaultTargets = !lobby.DefaultTargets;
            if (lobby.DefaultTargets) {
                lobby.LoadLevelDefaults();
            }
            Publish();
        }
        return true;
    }
    if (name == "auto_start") {
        // The switch also takes effect immediately: the player's own ready mark is sent with its
        // new value.
        menu.AutoReady = !menu.AutoReady;
        if (lobby.LocalSlot != nullptr) {
            const TMultiPlayer& own = *lobby.LocalSlot;
            GameMan->SendPlayerSetup(own.Key, own.TeamId, own.AISkill, {}, menu.AutoReady);
        }
        return true;
    }
    if (name == "speed") {
        if (serverMode) {
            GameMan->SendDSGameCommand(LobbyCommandSpeed, -1);
        } else if (authority) {
            // Steps through the speeds in a circle: 3 goes to 4, and 4 goes back to 0.
            const int32_t speed = lobby.SpeedIndex + 1 >= SpeedChoices ? 0 : lobby.SpeedIndex + 1;
            lobby.SpeedIndex = speed;
            // The match settings are kept in step with the lobby's wherever the speed is changed
            // here.
            MatchSettings->SpeedIndex = speed;
            Publish();
        }
        return true;
    }
    // Suffix gives -1 for a name that does not fit, so the larger of the two is the number of
    // whichever prefix matched: "speedbg_3" gives max(-1, 3) = 3. A mark and its background act
    // alike, and a number outside the choices is ignored.
    if (int32_t speed = std::max(Suffix(name, "speed_"), Suffix(name, "speedbg_")); speed >= 0) {
        if (speed < SpeedChoices) {
            if (serverMode) {
                GameMan->SendDSGameCommand(LobbyCommandSpeed, speed);
            } else if (authority) {
                lobby.SpeedIndex = speed;
                MatchSettings->SpeedIndex = speed;
                Publish();
            }
        }
        return true;
    }
    if (pickerButton >= 0) {
        if (menu.PickerPlayerKey != -1 && pickerButton < MaxTeams) {
            // The button's number is not the colour: button 0 stands for colour 2, and the middle
            // button 4 for colour 0.
            const int32_t colour = PickerColours[static_cast<size_t>(pickerButton)];
            // Looked up by key, as the player may have left while the picker was open. The picker
            // closes in that case too.
            if (TMultiPlayer* player = lobby.FindPlayerByKey(menu.PickerPlayerKey)) {
                if (authority) {
                    player->TeamId = colour;
                    // Done before publishing, so that the others get teams that fit the new
                    // colour.
                    lobby.RebuildTeams();
                    Publish();
                } else if (MenuMultiplayer()) {
                    GameMan->SendPlayerSetup(player->Key, colour, player->AISkill, {}, false);
                }
            }
            menu.HideFacePicker();
        }
        return true;
    }
    if (const int32_t slot = Suffix(name, "ico_player"); slot >= 0) {
        if (slot < lobby.PlayerCount) {
            const TMultiPlayer& player = lobby.Players[static_cast<size_t>(slot)];
            if (player.IsLocal || player.IsBot) {
                menu.ShowFacePicker(player.Key);
                if (TWizMenuList* page = menu.FindPage(PageLobby)) {
                    // Button 4 is the middle one, which lies right over the icon just clicked.
                    page->FocusButton("pickwz4");
                }
            }
        }
        return true;
    }
    if (const int32_t slot = Suffix(name, "ai_player"); slot >= 0) {
        if (slot < lobby.PlayerCount && lobby.Players[static_cast<size_t>(slot)].IsBot) {
            TMultiPlayer& player = lobby.Players[static_cast<size_t>(slot)];
            // The hint of this icon names the skill, so the one being shown would be out of date
            // after the change.
            if (menu.CurrentPage != nullptr) {
                menu.CurrentPage->ResetHint();
            }
            // A press lowers the skill by one, and WrapInt keeps it within 0 to HighestSkill. The
            // value changes locally on either side; what differs is how the others are told.
            player.AISkill = WrapInt(0, HighestSkill, player.AISkill - 1);
            if (authority) {
                Publish();
            } else if (MenuMultiplayer()) {
                GameMan->SendPlayerSetup(player.Key, player.TeamId, player.AISkill, {}, false);
            }
        }
        return true;
    }
    if (const int32_t slot = Suffix(name, "player"); slot >= 0) {
        if (slot >= lobby.PlayerCount) {
            return true;
        }
        const TMultiPlayer& player = lobby.Players[static_cast<size_t>(slot)];
        const bool localHuman = player.IsLocal && !player.IsBot;
        // The authority may rename computer players and its own people, the others just their own
        // people. Any other row ignores the click.
        if (authority ? !(player.IsBot || localHuman) : !localHuman) {
            return true;
        }
        if (!authority) {
            Unready();
        } else if (!player.IsBot) {
            // Renaming a computer player does not come here, so it leaves the ready marks alone.
            lobby.SetReadyAll(false);
            Publish();
        }
        // The key is remembered instead of the slot, because the rows may shift while the name is
        // typed. Both fields are set before the page changes, since LobbyEnter hands TypedName to
        // the level as the text to edit.
        menu.RenameKey = player.Key;
        menu.TypedName = player.Name;
        menu.GoToPage(PageRename);
        return false;
    }
    if (const int32_t slot = Suffix(name, "del_player"); slot >= 0) {
        if (slot < lobby.PlayerCount) {
            const int32_t key = lobby.Players[static_cast<size_t>(slot)].Key;
            if (serverMode) {
                GameMan->SendDSGameCommand(LobbyCommandRemovePlayer, key);
            } else if (authority && MenuMultiplayer()) {
                lobby.RemovePlayerByKey(key);
                ClearReadyAndPublish();
            } else if (MenuMultiplayer()) {
                GameMan->RemoveLocalPlayer(key);
            }
        }
        return true;
    }
    if (name == "back") {
        if (serverMode) {
            if (IsOwner()) {
                menu.StartTransition(PageLevelChoice, KindSlideLeft);
                GameMan->SendDSGameCommand(LobbyCommandChooseLevel, 0, u"set");
            } else {
                menu.StartTransition(PageLeaveServerGame, KindSlideRight);
            }
            return false;
        }
        if (authority) {
            // Set and published before the page is left, so that the others' lobbies show at once
            // that a new level is being chosen.
            lobby.LevelChoicePending = true;
            ClearReadyAndPublish();
            return true;
        }
        menu.StartTransition(PageLeaveLobby, KindSlideRight);
        return false;
    }
    if (name == "play") {
        return PressPlay(menu);
    }
    return true;
}

void UpdateLevelChoice(TWizMenuList& page) {
    Trace(TraceLobby + 26);
    TGameSettings& lobby = *LobbySettings;
    KeepLobbyOpen();
    // The others see in their lobbies that the level is being chosen.
    lobby.LevelChoicePending = true;
    if (TWizButton* preview = page.FindButton("level_scr")) {
        preview->SetTexture(MenuLevelPreview(lobby.Level));
    }
    const TNetGame_Level* level = LevelEntry(lobby.Level);
    SetButtonCaption(page, "level_name", level != nullptr ? level->DisplayName : std::u16string());
    SetButtonCaption(page, "level_versions", lobby.LevelPlayableByAll() ? std::u16string() : MenuText(1443));
    SetButtonCaption(page, "recommend", level != nullptr ? Recommendation(*level) : std::u16string());
    if (TWizButton* icon = page.FindButton("level_match_ico")) {
        icon->SetTexture(MenuSetupTexture(ModeIconSlot + lobby.Mode));
    }
    for (int32_t mode = 0; mode < ModeCount; ++mode) {
        if (TWizButton* button = page.FindButton(ModeButtons[static_cast<size_t>(mode)], 3)) {
            // Layer 1 marks a mode that is not chosen and layer 2 the chosen one. The next line
            // but one indexes Layers[1] without a test, so the button must have at least two
            // layers; it makes that layer opaque and keeps its colour.
            LayerVisible(button, 1, mode != lobby.Mode);
            LayerVisible(button, 2, mode == lobby.Mode);
            button->Layers[1].Color |= 0xFF000000u;
        }
        Show(page, ModeLocks[static_cast<size_t>(mode)], false);
    }
    ShowModerator(page);
}

void UpdateLobby(TWizMenu& menu, TWizMenuList& page) {
    Trace(TraceLobby + 27);
    TGameSettings& lobby = *LobbySettings;
    const bool authority = IsAuthority();
    const bool leads = authority || IsOwner();

    // A client tells its host now and then that it is still there.
    if (menu.ParticleTimer <= 0.0f) {
        // ParticleTimer serves as the countdown to the next refresh on this page. It is wound up
        // again for the authority too, although the authority sends nothing.
        menu.ParticleTimer = KeepAliveSteps;
        if (!authority) {
            // Unlike the other set-ups sent from here, this one carries no player's key, team,
            // skill or name.
            GameMan->SendPlayerSetup(-1, -1, -1, {}, false);
        }
    }
    if (menu.PickerPlayerKey != -1) {
        // Showing the picker again on each update keeps it around the right icon when the rows
        // shift, and closes it when its player has gone.
        menu.ShowFacePicker(menu.PickerPlayerKey);
    } else {
        HidePickerButtons(page);
    }
    KeepLobbyOpen();

    ShowModerator(page);
    Show(page, "add_player", leads);
    Show(page, "change_ai_skill", leads);
    Show(page, "add_player_client", !leads);
    if (leads) {
        // Whoever leads and stands on this page has finished choosing. The flag can therefore be
        // true below only for those who watch, with the value they received.
        lobby.LevelChoicePending = false;
    }

    const bool choosing = lobby.LevelChoicePending;
    const TNetGame_Level* level = LevelEntry(lobby.Level);
    if (TWizButton* preview = page.FindButton("level_scr")) {
        preview->SetTexture(choosing ? nullptr : MenuLevelPreview(lobby.Level));
        preview->SetCaption(choosing ? MenuText(1764) : std::u16string());
    }
    Show(page, "level_name_label", !choosing);
    SetButtonCaption(page, "level_name_label", level != nullptr ? level->DisplayName : std::u16string());
    if (TWizButton* icon = page.FindButton("level_match_ico")) {
        icon->SetTexture(choosing ? nullptr : MenuSetupTexture(ModeIconSlot + lobby.Mode));
    }
    SetButtonCaption(page, "level_versions",
                     choosing || lobby.LevelPlayableByAll() ? std::u16string() : MenuText(1443));

    if (lobby.LocalSlot != nullptr) {
        // FindButton may find nothing; LayerVisible accepts that.
        TWizButton* play = page.FindButton("play", 4);
        LayerVisible(play, 3, lobby.LocalSlot->Ready);
        LayerVisible(play, 2, !lobby.LocalSlot->Ready);
    }
    Show(page, "auto_start", !leads);
    if (TWizButton* autoStart = page.FindButton("auto_start", 4)) {
        LayerVisible(autoStart, 2, menu.AutoReady);
        LayerVisible(autoStart, 3, menu.AutoReady);
    }

    Show(page, "limit_up", leads && !lobby.DefaultTargets);
    Show(page, "limit_down", leads && !lobby.DefaultTargets);
    Show(page, "limit_default", leads);
    if (TWizButton* defaults = page.FindButton("limit_default", 4)) {
        LayerVisible(defaults, 2, lobby.DefaultTargets);
        LayerVisible(defaults, 3, lobby.DefaultTargets);
    }
    // Loaded on every update, so the targets follow a change of level or mode. It has to happen
    // before the limit's caption is made below, which would otherwise show the old target.
    if (leads && lobby.DefaultTargets) {
        lobby.LoadLevelDefaults();
    }
    if (TWizButton* limit = page.FindButton("limit")) {
        limit->Selectable = leads;
        limit->Visible = leads || !choosing;
        limit->SetCaption(LimitCaption(lobby));
    }
    for (const char* name : {"limit", "speed", "limit_default"}) {
        SettingColours(page, name, leads);
    }

    if (TWizButton* speed = page.FindButton("speed")) {
        speed->Selectable = leads;
    }
    for (int32_t n = 0; n < SpeedChoices; ++n) {
        if (TWizButton* mark = page.FindButton(MenuNumbered("speed_", n))) {
            mark->Selectable = leads;
            // The marks fill up like a bar: speed 2 shows marks 0, 1 and 2.
            mark->Visible = lobby.SpeedIndex >= n;
        }
        if (TWizButton* back = page.FindButton(MenuNumbered("speedbg_", n))) {
            back->Selectable = leads;
        }
    }

    if (TWizButton* skills = page.FindButton("change_ai_skill")) {
        std::vector<std::u16string> items;
        // Six rows: the person at k = 0 and then skills 0 to 4, with texts 1604 to 1609. Texture k
        // belongs to text k, and Draw falls back to the layer's own texture for a row without one.
        for (int32_t k = 0; k <= HighestSkill + 1; ++k) {
            items.push_back(MenuText(1604 + k));
        }
        skills->SetItems(std::move(items));
        if (TexLib != nullptr) {
            for (int32_t k = 0; k <= HighestSkill + 1; ++k) {
                skills->ItemTextures.push_back(MenuSetupTexture(HumanIconSlot - k));
            }
        }
        // Draw places row r at r - AnchorRow row heights from the button, so the fifth visible row
        // lies on the button itself and four rows open above it.
        skills->AnchorRow = 4;
        // The reverse of the "change_ai_skill" action: -1 becomes row 0 and skill 4 row 5. An open
        // list is left alone, or the user's selection would jump back on each update.
        if (!skills->ListOpen) {
            skills->ItemIndex = std::clamp(menu.NewPlayerSkill + 1, 0, HighestSkill + 1);
        }
    }

    UpdatePlayerRows(page, leads);

    // Once everyone is ready, the one who leads starts the match as if "play" were pressed. While the input
    // lock runs the press would be ignored, and the ready marks taken back for nothing: it waits for it.
    if (leads && !GameMan->InMatch && menu.InputLock <= 0 && GameMan->AllPlayersReady()) {
        // PressPlay would take a set mark as a wish to withdraw. With the marks cleared first, the
        // press runs through the start checks, sets the marks again and can give the start
        // command.
        lobby.SetReadyAll(false);
        menu.ButtonAction(PageLobby, "play");
    }
}

} // namespace

// An empty result means that the page is not one of these or that there is no game to act on. The
// test at the top is what lets the helpers above use GameMan and LobbySettings without asking
// again.
std::optional<bool> TWizMenu::LobbyAction(int32_t pageType, const std::string& name) {
    Trace(TraceLobby + 28);
    if (GameMan == nullptr || LobbySettings == nullptr) {
        return std::nullopt;
    }
    switch (pageType) {
    case PageLevelChoice:
        return LevelChoiceAction(*this, name);
    case PageLobby:
        return LobbyPageAction(*this, name);
    case PageRename:
        if (name == "yes" || name == "type_name") {
            // An empty name is not accepted: nothing is saved and the page stays open.
            if (!TypedName.empty()) {
                if (IsAuthority()) {
                    // The player may have left during the typing. Then no name is changed, but the
                    // menu still returns to the lobby.
                    if (TMultiPlayer* player = LobbySettings->FindPlayerByKey(RenameKey)) {
                        player->Name = TypedName;
                    }
                    Publish();
                } else {
                    // Team and skill are sent as -1, because only the name is to change.
                    GameMan->SendPlayerSetup(RenameKey, -1, -1, TypedName, false);
                }
                GoToPage(PageLobby);
            }
            return false;
        }
        if (name == "no") {
            GoToPage(PageLobby);
            return false;
        }
        return true;
    case PageStartProblem:
        if (name == "ok") {
            TGameSettings& lobby = *LobbySettings;
            // The remedy depends on the refusal stored by PressPlay: too few players are made up
            // with computer players, and the other refusals are met by balancing two teams.
            if (StartCheck != StartRefusedTooFewPlayers) {
                lobby.BalanceTwoTeams();
            } else if (const TNetGame_Level* level = LevelEntry(lobby.Level);
                       level != nullptr && level->MinPlayers > 1) {
                // Fills up beside a single person: with a minimum of 4, n runs from 1 to 3 and
                // three computer players are added.
                for (int32_t n = 1; n < level->MinPlayers; ++n) {
                    // At least skill 1, also when the list stands on the person (-1) or on skill
                    // 0.
                    GameMan->AddComputerPlayer(std::max(1, NewPlayerSkill));
                }
                // Balanced after the loop, so that the players just added are shared out as well.
                if (lobby.Mode == ModeFlags) {
                    lobby.BalanceTwoTeams();
                }
            }
            // The new teams reach the others too.
            if (IsAuthority()) {
                lobby.RebuildTeams();
                Publish();
            }
        }
        return true;
    case PageLevelMissing:
        if (name == "cancel") {
            GoToPage(PageLevelChoice);
            return false;
        }
        if (name == "set_common") {
            LobbySettings->PickRandomLevel();
            Publish();
            GoToPage(PageLobby);
            return false;
        }
        return true;
    default:
        return std::nullopt;
    }
}

// Brings the page's buttons in line with the settings on each call, so changes received from
// others appear without further steps. The result says whether the page is one of these.
bool TWizMenu::LobbyUpdate(int32_t pageType) {
    Trace(TraceLobby + 29);
    if (CurrentPage == nullptr || GameMan == nullptr || LobbySettings == nullptr) {
        return false;
    }
    TWizMenuList& page = *CurrentPage;
    switch (pageType) {
    case PageLevelChoice:
        UpdateLevelChoice(page);
        return true;
    case PageLobby:
        UpdateLobby(*this, page);
        return true;
    case PageRename:
        if (CurrentLevel != nullptr) {
            CurrentLevel->NameEntry = true;
            CurrentLevel->NameMaxLength = NameLimit;
            // The level's typed text is read back as the name. While the chat is open that text is
            // not taken and the name counts as empty, which also keeps "yes" from accepting it.
            TypedName = CurrentLevel->ChatOpen ? std::u16string() : CurrentLevel->TypedText;
        }
        // The cursor is added to the caption alone and never becomes part of the name.
        SetButtonCaption(page, "type_name", TypedName + Cursor());
        // Enter counts only with the text field focused, and goes through the same action as a
        // click on "yes".
        if (page.Focused != nullptr && page.Focused->Name == "type_name" && KeyPressedNow(EnterKey)) {
            ButtonAction(PageRename, "yes");
        }
        return true;
    case PageStartProblem: {
        // The title and the button's text turn on the same test as the remedy in LobbyAction, so
        // the button says what "ok" will do. Change them together.
        SetButtonCaption(page, "title", MenuText(StartCheck != StartRefusedTooFewPlayers ? 1634 : 1633));
        SetButtonCaption(page, "ok", MenuText(StartCheck != StartRefusedTooFewPlayers ? 1638 : 1637));
        int32_t caption = 1441;
        // The team refusals are tested first, so their text wins over the one for a connected
        // session.
        if (StartCheck == StartRefusedOneTeam || StartCheck == StartRefusedTooManyFlagTeams) {
            caption = 1636;
        } else if (MenuMultiplayer() && GameMan->SessionConnected()) {
            caption = 1635;
        }
        SetButtonCaption(page, "caption", MenuText(caption));
        return true;
    }
    case PageLevelMissing:
        return true;
    default:
        return false;
    }
}

bool TWizMenu::LobbyEnter(int32_t newType, int32_t previousType) {
    Trace(TraceLobby + 30);
    static_cast<void>(previousType);
    switch (newType) {
    case PageLobby:
        // A picker still open from an earlier visit is closed in full, with its player forgotten
        // and the focus returned to an icon. Otherwise hiding the buttons is enough.
        if (PickerPlayerKey != -1) {
            HideFacePicker();
        } else if (CurrentPage != nullptr) {
            HidePickerButtons(*CurrentPage);
        }
        return true;
    case PageRename:
        if (CurrentLevel != nullptr) {
            // LobbyUpdate reads the name back from the level's text on each run, so the present
            // name has to be put there first. Otherwise the field would start with whatever was
            // typed before.
            CurrentLevel->TypedText = TypedName;
            CurrentLevel->NameMaxLength = NameLimit;
        }
        return true;
    default:
        return false;
    }
}

// Opens the picker for a player and equally moves an open one. UpdateLobby calls it repeatedly, so
// it must give the same result when nothing has changed.
void TWizMenu::ShowFacePicker(int32_t playerKey) {
    Trace(TraceLobby + 31);
    TWizMenuList* page = FindPage(PageLobby);
    if (page == nullptr || LobbySettings == nullptr) {
        return;
    }
    const int32_t slot = SlotOfKey(playerKey);
    // The player has left the lobby, so there is no icon to gather around.
    if (slot < 0) {
        HideFacePicker();
        return;
    }
    PickerPlayerKey = playerKey;
    const TWizButton* icon = page->FindButton(MenuNumbered("ico_player", slot));
    const TMyPoint centre = icon != nullptr ? icon->Position : TMyPoint{0.0f, 0.0f};
    for (int32_t n = 0; n < MaxTeams; ++n) {
        if (TWizButton* button = page->FindButton(MenuNumbered("pickwz", n))) {
            button->Visible = true;
            // With the icon at (-200, 40), button 2 has the offset (53, -53) and lands at (-147,
            // -13).
            button->Position = {centre.X + PickerOffsets[static_cast<size_t>(n)].X,
                                centre.Y + PickerOffsets[static_cast<size_t>(n)].Y};
        }
    }
    if (TWizButton* window = page->FindButton("pickwz_window")) {
        window->Visible = true;
        window->Position = centre;
    }
}

void TWizMenu::HideFacePicker() {
    Trace(TraceLobby + 32);
    // The slot has to be found before the key is cleared in the next line, as it decides which
    // icon gets the focus at the end.
    const int32_t slot = LobbySettings != nullptr ? SlotOfKey(PickerPlayerKey) : -1;
    PickerPlayerKey = -1;
    TWizMenuList* page = FindPage(PageLobby);
    if (page == nullptr) {
        return;
    }
    HidePickerButtons(*page);
    // When the player is gone the slot is -1, and the focus goes to the first row's icon.
    page->FocusButton(MenuNumbered("ico_player", std::max(slot, 0)));
}

} // namespace wx
