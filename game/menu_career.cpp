// The main menu and the single-player career: the profile list, a new profile with its name and face, the
// profile's home page, the career stage with its opponents and game speed, the match-type hints that pause a
// challenge before it starts, the practice notice, the results page, the quit confirmation and the two
// information pages.
//
// The career pages work on the selected profile of the game manager; the stage page rebuilds the lobby
// settings for the profile's current challenge every step, so that whatever it shows is what "play" starts.

#include "game/menu.h"
#include "game/menu_pages.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/setup.h"
#include "core/texts.h"
#include "core/trace.h"
#include "game/game_man.h"
#include "game/wob_profile.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "platform/web.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace wx {

namespace {

// The functions below each add their own offset to this base, 55 to 74 in order of appearance, so
// a new function needs an offset that is not taken yet if its trace entry is to stay distinct.
constexpr int32_t TraceCareer = TraceMenu + 500;

// Page types of this group and the pages it leads to.
constexpr int32_t PageProfiles = 2;
constexpr int32_t PageNewProfile = 3;
constexpr int32_t PageProfileHome = 4;
constexpr int32_t PageStage = 5;
constexpr int32_t PageLevelAndMode = 9;
constexpr int32_t PageLobby = 10;
constexpr int32_t PageInternet = 15;
constexpr int32_t PageOptions = 20;
constexpr int32_t PageControls = 23;
constexpr int32_t PageQuit = 30;
constexpr int32_t PagePracticeNotice = 35;
constexpr int32_t PageModePicture = 36;
constexpr int32_t PageInfo = 40;
constexpr int32_t PageInfoMore = 41;

// The rows of the profile list.
constexpr int32_t ProfileRows = 5;
// The face picker's colours.
constexpr int32_t FaceCount = 9;
// Setup texture slots: colour swatches from 0, skin samples from 18, match-type icons from 33, the
// level-preview mode icons from 38.
constexpr int32_t SkinSampleSlot = 18;
constexpr int32_t MatchTypeIconSlot = 33;
constexpr int32_t ModeIconSlot = 38;
// UI texture slots of the four match-type hint pictures.
constexpr int32_t ModeHintPictureSlot = 122;
// The speeds the stage page offers (0 .. 4); a press beyond the last starts again at the first.
constexpr int32_t StageSpeedCount = 5;
// The players the stage page has rows for.
constexpr int32_t PlayerRows = 9;

// Language texts.
constexpr int32_t TextVersion = 1885;
constexpr int32_t TextTour = 1576;
constexpr int32_t TextStage = 1685;
// First of a run of texts indexed by match type, as are the description and the hint: mode 2 has
// its title at 1688 and its description at 1692. Titles start at 1686 and descriptions at 1690, so
// there is room for four modes before the runs overlap.
constexpr int32_t TextModeTitle = 1686;
constexpr int32_t TextModeDescription = 1690;
constexpr int32_t TextPracticeStage = 1696;
constexpr int32_t TextModeHint = 1420;
// First of the team names; the team id is added, so team 3 reads text 1823.
constexpr int32_t TextTeamName = 1820;
constexpr int32_t TextWins = 1663;

constexpr std::u16string_view VersionText = u"1.8";
constexpr const char* CompletedMark = "TourMenu\\check_mark-gold.png";
constexpr const char* QuitVoice = "Dubb\\quit_Wobbix.ogg";
constexpr const char* ReplayVoice = "Dubb\\Previously_On_Wobbix.ogg";
// The quit confirmation darkens the screen over a quarter of a second before the program ends.
constexpr int32_t QuitFadeSteps = 25;
constexpr uint32_t TransparentBlack = 0x00000000u;
constexpr uint32_t OpaqueBlack = 0xFF000000u;
// The results cups, best first; any rank below the third shows the empty stand.
constexpr std::array<const char*, 4> ResultCups{"TourMenu\\pohar_gold-large.png", "TourMenu\\pohar_silver-large.png",
                                                "TourMenu\\pohar_bronze-large.png", "TourMenu\\pohar_none-large.png"};

// The n of a name "prefix" + n for n in first .. last, else -1.
int32_t NameIndex(const std::string& name, std::string_view prefix, int32_t first, int32_t last) {
    Trace(TraceCareer + 55);
    // The name must be longer than the prefix, otherwise a bare "face" would pass as face 0.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
        return -1;
    }
    int32_t value = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // Any other character rejects the whole name, so "profile_line2" is not taken for a
        // profile row. Stopping once the value has passed the last allowed one also keeps a long
        // run of digits from overflowing the integer.
        if (name[i] < '0' || name[i] > '9' || value > last) {
            return -1;
        }
        value = value * 10 + (name[i] - '0');
    }
    // The test in the loop sees the value only before the next digit is added, so the final value
    // needs its own check: "profile7" with a last row of 4 leaves the loop with 7 and is refused
    // here.
    return value >= first && value <= last ? value : -1;
}

// Gives null both without a registry and for a slot outside it; ShowTexture takes that null and
// clears the layer.
TMyTexture* UITexture(int32_t slot) {
    Trace(TraceCareer + 56);
    if (TexLib == nullptr || slot < 0 || slot >= TTexLib::UISlots) {
        return nullptr;
    }
    return TexLib->UITextures[static_cast<size_t>(slot)];
}

// Puts a registry texture on a layer, with the name it goes by.
void ShowTexture(TWizButton* button, TMyTexture* texture, int32_t layer = 0) {
    Trace(TraceCareer + 57);
    if (button == nullptr) {
        return;
    }
    if (TWizButtonLayer* l = button->Layer(layer)) {
        // Pointer and path change together; a null texture empties both, so the layer never keeps
        // the path of a picture it no longer shows.
        l->Texture = texture;
        l->TexturePath = texture != nullptr ? texture->Name : std::string();
    }
}

// Puts the texture of that path on a layer; without a registry the layer keeps only the path.
void ShowNamedTexture(TWizButton* button, const std::string& path, int32_t layer = 0) {
    Trace(TraceCareer + 58);
    if (button == nullptr) {
        return;
    }
    if (TWizButtonLayer* l = button->Layer(layer)) {
        // An empty path is the way to take a picture off a layer; the stage page uses it to remove
        // the tick of a completed challenge.
        l->Texture = TexLib != nullptr && !path.empty() ? TexLib->GetTexture(path) : nullptr;
        l->TexturePath = path;
    }
}

// Accepts a null button, so the page updates can pass on the result of a button lookup without
// testing it first.
void ShowCaption(TWizButton* button, const std::u16string& text, int32_t layer = 0) {
    Trace(TraceCareer + 59);
    if (button != nullptr) {
        button->SetCaption(text, layer);
    }
}

// The result serves as an array index and as an offset into the text and texture runs, so a mode
// outside the known range is pulled to the nearest end: -1 becomes 0.
int32_t ClampMode(int32_t mode) {
    Trace(TraceCareer + 60);
    return std::clamp(mode, 0, ModeCount - 1);
}

// Zero also stands for a missing game manager. ProfileOfRow then finds nothing for any row, which
// is why code that has obtained an index of 0 or more uses GameMan without testing it again.
int32_t ProfileCount() {
    Trace(TraceCareer + 61);
    return GameMan != nullptr ? static_cast<int32_t>(GameMan->Profiles.size()) : 0;
}

// The largest scroll of the profile list that still fills its five rows; 0 for five profiles or fewer.
int32_t MaxProfileScroll() {
    Trace(TraceCareer + 62);
    // Seven profiles give 2, so the list can stand at scroll 0, 1 or 2.
    return std::max(ProfileCount() - ProfileRows, 0);
}

// The profile shown in row r (newest on top), or -1 when the row shows none.
int32_t ProfileOfRow(int32_t row, int32_t scroll) {
    Trace(TraceCareer + 63);
    const int32_t count = ProfileCount();
    // New profiles are at the end of the list, so rows count backwards from it. With seven
    // profiles, row 0 at scroll 0 shows index 6 and row 4 at scroll 2 shows index 0; with three
    // profiles, row 3 comes out as -1 and stays empty.
    const int32_t index = count - row - scroll - 1;
    return index >= 0 && index < count ? index : -1;
}

// Null without a game manager and also while no profile is selected, so every caller has to test
// the result.
TWobProfile* Profile() {
    Trace(TraceCareer + 64);
    return GameMan != nullptr ? GameMan->SelectedProfile : nullptr;
}

// The match type of the selected profile's current challenge.
int32_t ChallengeMode(const TWobProfile& profile) {
    Trace(TraceCareer + 65);
    return ClampMode(profile.CurrentRecord().Mode);
}

// Challenges are counted from 0 inside the program and from 1 on screen: challenge 0 is captioned
// with the number 1.
std::u16string StageCaption(int32_t text, const TWobProfile& profile) {
    Trace(TraceCareer + 66);
    return MenuText(text) + u" " + MenuNumber(profile.CurrentChallenge + 1);
}

// The game speed of the match and the lobby, which the stage page keeps alike.
void SetStageSpeed(int32_t speed) {
    // Either settings object may be absent and is then skipped. Change the speed through this
    // function; writing only one of them would let the match and the stage page disagree.
    Trace(TraceCareer + 67);
    if (MatchSettings != nullptr) {
        MatchSettings->SpeedIndex = speed;
    }
    if (LobbySettings != nullptr) {
        LobbySettings->SpeedIndex = speed;
    }
}

void PlayMenuVoice(const char* file) {
    Trace(TraceCareer + 68);
    if (CurrentLevel != nullptr) {
        CurrentLevel->PlayVoice(file);
    }
}

// The rank the results cup shows: with local humans in more than one team the best of their teams' final
// ranks, else the final rank of the team of this machine's main player; -1 when there is none.
int32_t ResultRank(const TGameSettings& settings) {
    Trace(TraceCareer + 69);
    // The counts are limited to the array sizes before they are used as loop bounds, so a bad
    // count cannot lead past the fixed arrays.
    const int32_t teams = std::clamp(settings.TeamCount, 0, MaxTeams);
    int32_t localTeams = 0;
    int32_t best = -1;
    for (int32_t t = 0; t < teams; ++t) {
        const TMultiTeam& team = settings.Teams[static_cast<size_t>(t)];
        bool local = false;
        for (int32_t m = 0; m < std::clamp(team.MemberCount, 0, MaxPlayers); ++m) {
            const int32_t slot = team.Members[static_cast<size_t>(m)];
            // Member entries that name no current player are skipped instead of being used as an
            // index.
            if (slot >= 0 && slot < settings.PlayerCount) {
                const TMultiPlayer& player = settings.Players[static_cast<size_t>(slot)];
                // One human at this machine is enough to make the whole team count as local; bots
                // do not count even when they run here.
                local = local || (player.IsLocal && !player.IsBot);
            }
        }
        if (local) {
            localTeams += 1;
            // Rank 0 is the best, so the minimum is kept. The first local team replaces the -1
            // start value outright, as a minimum with -1 would never change: ranks 2 and then 1
            // give 1.
            best = best < 0 ? team.FinalRank : std::min(best, team.FinalRank);
        }
    }
    // With one local team or none the answer comes from the main player's slot below, so a machine
    // without a human still gets a rank if it has such a slot.
    if (localTeams > 1) {
        return best;
    }
    if (settings.LocalSlot == nullptr || teams == 0) {
        return -1;
    }
    return settings.Teams[static_cast<size_t>(settings.TeamIndexById(settings.LocalSlot->TeamId))].FinalRank;
}

// "<winner> wins": a team of one is named by its player, a larger one by its team name.
std::u16string WinnerTitle(const TGameSettings& settings) {
    Trace(TraceCareer + 70);
    // Needs at least one team in the settings; the results page tests TeamCount before it calls
    // this.
    const TMultiTeam& team = settings.Teams[static_cast<size_t>(settings.TeamAtFinalRank(0))];
    std::u16string name;
    if (team.MemberCount < 2) {
        // A team without members leaves the slot at -1 and the name empty.
        const int32_t slot = team.MemberCount > 0 ? team.Members[0] : -1;
        if (slot >= 0 && slot < settings.PlayerCount) {
            name = settings.Players[static_cast<size_t>(slot)].Name;
        }
    } else {
        name = MenuText(TextTeamName + std::clamp(team.TeamId, 0, MaxTeams - 1));
    }
    return name + u" " + MenuText(TextWins);
}

// The final challenge opens only to a player who has completed every other one and won the one before it.
bool FinalChallengeEarned(const TWobProfile& profile) {
    Trace(TraceCareer + 71);
    // The profile must still stand on the last challenge but one, index 18 when there are 20. The
    // team count is tested here because the winner is looked up in the team array right after.
    if (MatchSettings == nullptr || MatchSettings->TeamCount < 1 || profile.ChallengeCount < 2 ||
        profile.CurrentChallenge != profile.ChallengeCount - 2 || !profile.AllChallengesCompleted()) {
        return false;
    }
    const TMultiTeam& winner = MatchSettings->Teams[static_cast<size_t>(MatchSettings->TeamAtFinalRank(0))];
    // A profile's team id is the face chosen for it, and the player's team is recognised by that
    // id.
    return winner.TeamId == profile.TeamId;
}

} // namespace

// An empty result means that the page type does not belong to this group. Every branch that starts
// a transition itself returns false, and so does a press that is refused, for example for want of
// a profile; true leaves anything further to the caller. A new branch with its own transition must
// return false as well.
std::optional<bool> TWizMenu::CareerAction(int32_t pageType, const std::string& name) {
    Trace(TraceCareer + 72);
    switch (pageType) {
    case MenuPageMain:
        if (name == "singleplayer") {
            // Without any profile the list would be empty, so the player goes straight to creating
            // one.
            if (ProfileCount() == 0) {
                StartTransition(PageNewProfile, 3);
                return false;
            }
        } else if (name == "multilan") {
            // The three multiplayer buttons note their choice in NetworkKind: 0 for the local
            // network, 1 for the internet, 2 for split screen. Only the internet button also picks
            // its next page here.
            NetworkKind = 0;
        } else if (name == "multinet") {
            NetworkKind = 1;
            StartTransition(PageInternet, 2);
            return false;
        } else if (name == "multisplit") {
            NetworkKind = 2;
        } else if (name == "settings") {
            // Settings can be opened from the main menu and from a profile's home page, so each
            // notes where it came from: 0 here, PageProfileHome there.
            SettingsReturn = 0;
        } else if (name == "quit") {
            PlayMenuVoice(QuitVoice);
        } else if (name == "website") {
            OpenProductPage(*this);
        }
        return true;

    case PageProfiles:
        if (name == "profiles_up" || name == "profiles_down") {
            // Scrolling down raises the offset and moves towards older profiles; the clamp makes a
            // press at either end do nothing.
            ProfileScroll = std::clamp(ProfileScroll + (name == "profiles_up" ? -1 : 1), 0, MaxProfileScroll());
            return true;
        }
        if (const int32_t row = NameIndex(name, "profile", 0, ProfileRows - 1); row >= 0) {
            // A press can reach a row that the last update left showing while the list has changed since:
            // it only counts when the row still shows a profile.
            ProfileScroll = std::clamp(ProfileScroll, 0, MaxProfileScroll());
            const int32_t index = ProfileOfRow(row, ProfileScroll);
            if (index < 0) {
                return false;
            }
            GameMan->SelectProfile(index);
            // The home page draws its name and face from TypedName and ChosenFace, not from the
            // profile, so both must be filled before it opens. A newly created profile leaves them
            // filled already.
            TypedName = GameMan->SelectedProfile->Name;
            ChosenFace = GameMan->SelectedProfile->TeamId;
            StartTransition(PageProfileHome, 2);
            return false;
        }
        return true;

    case PageNewProfile:
        if (const int32_t face = NameIndex(name, "face", 0, FaceCount - 1); face >= 0) {
            // The visibility of face1 tells whether the picker is open; there is no separate flag.
            // While it is closed only face0 shows and a press opens the other faces, while it is
            // open a press chooses.
            const TWizButton* first = Button("face1");
            if (first != nullptr && first->Visible) {
                if (CurrentPage != nullptr) {
                    // The pressed face may be one of those about to be hidden, so the focus moves
                    // to the one that stays.
                    CurrentPage->FocusButton("face0");
                }
                ChosenFace = face;
                for (int32_t n = 1; n < FaceCount; ++n) {
                    ShowButtonIf(Button("face" + std::to_string(n)), false);
                }
            } else {
                for (int32_t n = 1; n < FaceCount; ++n) {
                    ShowButtonIf(Button("face" + std::to_string(n)), true);
                }
            }
            return true;
        }
        if (name == "create_profile") {
            // A name is required; an empty one leaves the player on the page.
            if (TypedName.empty() || GameMan == nullptr) {
                return false;
            }
            GameMan->AddProfile(TypedName, ChosenFace);
            // Written out at once, so the new profile does not depend on a later visit to the home
            // page's "back".
            GameMan->SaveProfiles();
            return true;
        }
        // With no profiles this page was reached straight from the main menu, so "back" leads
        // there and skips an empty list.
        if (name == "back" && ProfileCount() == 0) {
            StartTransition(MenuPageMain, 2);
            return false;
        }
        return true;

    case PageProfileHome:
        if (name == "back") {
            if (GameMan != nullptr) {
                GameMan->SaveProfiles();
            }
        } else if (name == "tutorial") {
            MainLoopCommand = CommandTutorial;
        } else if (name == "settings") {
            SettingsReturn = PageProfileHome;
            StartTransition(PageOptions, 2);
            return false;
        }
        return true;

    case PageStage: {
        TWobProfile* profile = Profile();
        if (GameMan == nullptr) {
            return true;
        }
        if (name == "prev_stage" || name == "next_stage" || name == "stage_name") {
            if (profile != nullptr) {
                // A press on the stage name itself steps forward like the next button. At the
                // first challenge "previous" asks for -1, so the limits are left to
                // SelectChallenge.
                profile->SelectChallenge(profile->CurrentChallenge + (name == "prev_stage" ? -1 : 1));
            }
            return true;
        }
        if (name == "speed") {
            const int32_t current = LobbySettings != nullptr ? LobbySettings->SpeedIndex : 0;
            // Speed 3 becomes 4, and 4 becomes 0.
            SetStageSpeed((current + 1) % StageSpeedCount);
            GameMan->SendLobbyStateToAll();
            return true;
        }
        // Each step has a lit button and a background button, and both set the same speed. A
        // lookup that fails gives -1, so the larger result is the one that matched: "speedbg_3"
        // gives 3, any other name -1.
        const int32_t speed = std::max(NameIndex(name, "speed_", 0, StageSpeedCount - 1),
                                       NameIndex(name, "speedbg_", 0, StageSpeedCount - 1));
        if (speed >= 0) {
            SetStageSpeed(speed);
            GameMan->SendLobbyStateToAll();
            return true;
        }
        if (name == "play" || name == "playx" || name == "practise") {
            if (profile == nullptr) {
                return false;
            }
            // Set before the way splits, so that a first challenge which goes through the controls
            // page keeps the choice between play and practice too.
            profile->Practice = name == "practise";
            if (profile->Started) {
                MainLoopCommand = CommandStartChallenge;
            } else {
                // A player's first challenge shows the controls first; their "next" starts it.
                StartTransition(PageControls, 2);
            }
            return false;
        }
        return true;
    }

    case MenuPageResults:
        if (name == "watch_replay") {
            Hide();
            if (CurrentLevel != nullptr) {
                CurrentLevel->Restart(true, false);
            }
            ResetNavigation();
            GameMouse.Reset();
            PlayMenuVoice(ReplayVoice);
            return true;
        }
        if (name == "next") {
            if (GameMan == nullptr) {
                return false;
            }
            if (GameMan->NetworkGame) {
                // In server mode the first player chooses the next level although this machine may
                // not be the authority; everyone else waits in the lobby.
                const bool owner = GameMan->ServerMode && GameMan->IsLocalPlayerFirst();
                StartTransition(GameMan->IsAuthority() || owner ? PageLevelAndMode : PageLobby, 2);
                return false;
            }
            TWobProfile* profile = Profile();
            if (profile != nullptr && FinalChallengeEarned(*profile)) {
                // The check above guarantees at least two challenges, so the last index is valid.
                TChallengeRecord& last = profile->Challenges[static_cast<size_t>(profile->ChallengeCount - 1)];
                last.Unlocked = true;
                last.Completed = true;
                // The final challenge starts directly, without the stage page, and its record is
                // already marked completed at this point. Moving on to it also makes the check
                // above fail the next time, so "next" after the final match leads to the stage
                // page.
                profile->CurrentChallenge = profile->ChallengeCount - 1;
                MainLoopCommand = CommandStartChallenge;
            } else {
                StartTransition(PageStage, 2);
            }
            return false;
        }
        return true;

    case PageQuit:
        if (name == "quit_yes" && CurrentLevel != nullptr) {
            CurrentLevel->StartFade(TransparentBlack, OpaqueBlack, QuitFadeSteps, FadeQuit);
        }
        return true;

    case MenuPageMatchHint:
        if (name == "play") {
            // The game stays paused through the picture page and, in practice, through the notice
            // after it; whichever page comes last lifts the pause and hides the menu.
            StartTransition(PageModePicture, 4);
            return false;
        }
        if (name == "show_hint") {
            if (TWobProfile* profile = Profile()) {
                // Each match type has its own flag, so the box changes only the type of the
                // current challenge.
                bool& shown = profile->HintFlags[static_cast<size_t>(ChallengeMode(*profile))];
                shown = !shown;
            }
        }
        return true;

    case PagePracticeNotice:
        if (name == "play") {
            // TogglePause switches whichever way the game stands, so without this test a running
            // game would be paused here.
            if (GameMan != nullptr && GameMan->Paused) {
                GameMan->TogglePause(-1);
            }
            Hide();
            return false;
        }
        return true;

    case PageModePicture:
        if (name == "play") {
            // Practice has one more page to show, so the pause is left in place for it to lift.
            if (MatchSettings != nullptr && MatchSettings->Practice) {
                StartTransition(PagePracticeNotice, 1);
                return false;
            }
            if (GameMan != nullptr && GameMan->Paused) {
                GameMan->TogglePause(-1);
            }
            Hide();
            return false;
        }
        return true;

    case PageInfo:
    case PageInfoMore:
        if (name == "website") {
            OpenProductPage(*this);
        }
        return true;

    default:
        return std::nullopt;
    }
}

// True says only that the page type is handled here; the early exits for a missing profile or
// missing settings return it as well. Button presses change the state and this update redraws from
// it, so a press handler seldom has to touch captions or textures.
bool TWizMenu::CareerUpdate(int32_t pageType) {
    Trace(TraceCareer + 73);
    switch (pageType) {
    case MenuPageMain:
        AutoReady = false;
        ShowCaption(Button("version"), MenuText(TextVersion) + u" " + std::u16string(VersionText));
        return true;

    case PageProfiles: {
        // The list may have become shorter since the last step: a scroll of 2 is valid for seven
        // profiles but falls back to 0 for five.
        ProfileScroll = std::clamp(ProfileScroll, 0, MaxProfileScroll());
        for (int32_t row = 0; row < ProfileRows; ++row) {
            const int32_t index = ProfileOfRow(row, ProfileScroll);
            TWizButton* button = Button("profile" + std::to_string(row));
            ShowButtonIf(button, index >= 0);
            ShowButtonIf(Button("profile_line" + std::to_string(row)), index >= 0);
            if (index >= 0) {
                const TWobProfile& profile = *GameMan->Profiles[static_cast<size_t>(index)];
                ShowCaption(button, profile.Name);
                ShowTexture(button, MenuSetupTexture(profile.TeamId));
            }
        }
        ShowButtonIf(Button("profiles_up"), ProfileScroll > 0);
        // For fewer than five profiles the right side is negative, so the button stays hidden.
        ShowButtonIf(Button("profiles_down"), ProfileScroll < ProfileCount() - ProfileRows);
        return true;
    }

    case PageNewProfile: {
        if (CurrentLevel != nullptr) {
            CurrentLevel->NameEntry = true;
            // The level collects the keystrokes and the name is copied from it at every step.
            // While the chat is open the name reads as empty, and creating a profile is then
            // refused.
            TypedName = CurrentLevel->ChatOpen ? std::u16string() : CurrentLevel->TypedText;
        }
        TWizButton* field = Button("type_name");
        // The cursor is added to the caption only and never becomes part of the name.
        ShowCaption(field, TypedName + Cursor());
        if (field != nullptr && field->IsFocused() && KeyPressedNow(VkReturn) && CurrentPage != nullptr) {
            CurrentPage->FocusButton("face0");
        }
        bool pickerFocused = false;
        for (int32_t n = 0; n < FaceCount; ++n) {
            const TWizButton* face = Button("face" + std::to_string(n), 3);
            pickerFocused = pickerFocused || (face != nullptr && face->IsFocused());
        }
        // Moving the focus off all the faces closes the picker without changing the choice.
        if (!pickerFocused) {
            for (int32_t n = 1; n < FaceCount; ++n) {
                ShowButtonIf(Button("face" + std::to_string(n)), false);
            }
        }
        const TWizButton* first = Button("face1");
        const bool pickerOpen = first != nullptr && first->Visible;
        // While the picker is open face0 is itself the first choice and shows its own sample, slot
        // 18. Once it is closed face0 stands for the chosen face: face 4 shows slot 22.
        ShowTexture(Button("face0"), MenuSetupTexture(SkinSampleSlot + (pickerOpen ? 0 : ChosenFace)), 2);
        return true;
    }

    case PageProfileHome: {
        TWizButton* player = Button("player");
        ShowTexture(player, MenuSetupTexture(ChosenFace));
        ShowCaption(player, TypedName);
        TWizButton* tour = Button("tour");
        ShowCaption(tour, MenuText(TextTour), 0);
        ShowCaption(tour, MenuText(TextTour), 1);
        return true;
    }

    case PageStage: {
        TWobProfile* profile = Profile();
        if (profile == nullptr || LobbySettings == nullptr) {
            return true;
        }
        // This fills the lobby settings from the challenge, so it must come before everything
        // below that reads level, mode or players from them.
        profile->ApplyChallenge(profile->CurrentChallenge, *LobbySettings);
        TGameSettings& settings = *LobbySettings;

        TWizButton* stage = Button("stage_name");
        const std::u16string caption = StageCaption(TextStage, *profile);
        ShowCaption(stage, caption);
        if (TWizButtonLayer* layer = stage != nullptr ? stage->Layer(0) : nullptr) {
            if (profile->CurrentRecord().Completed) {
                // The gold tick sits left of the centred caption, which moves aside for it.
                const float width = WobFont != nullptr ? WobFont->TextWidth(caption) : 0.0f;
                layer->CaptionPos.X = 15.0f;
                ShowNamedTexture(stage, CompletedMark);
                // Half the drawn caption width plus a gap of 6 to the left: a width of 200 at
                // scale 0.5 gives -6 - 50 = -56. Without a font the width counts as 0.
                layer->Position.X = -6.0f - width * layer->CaptionScale / 2.0f;
            } else {
                // The same button serves every challenge, so the shift and the tick of a completed
                // one have to be undone here.
                layer->CaptionPos.X = 0.0f;
                ShowNamedTexture(stage, std::string());
            }
        }
        ShowTexture(Button("stage_scr"), MenuLevelPreview(settings.Level));
        ShowTexture(Button("level_match_ico"), MenuSetupTexture(ModeIconSlot + ClampMode(settings.Mode)));

        ShowButtonIf(Button("speed"), profile->Started);
        for (int32_t n = 0; n < StageSpeedCount; ++n) {
            ShowButtonIf(Button("speedbg_" + std::to_string(n)), profile->Started);
            // The steps light up like a bar: speed 2 shows speed_0 to speed_2 over the backgrounds
            // of all five.
            ShowButtonIf(Button("speed_" + std::to_string(n)), profile->Started && settings.SpeedIndex >= n);
        }
        if (!profile->Started) {
            // The first challenge is played at the slowest speed.
            SetStageSpeed(0);
        }

        const int32_t players = std::clamp(settings.PlayerCount, 0, PlayerRows);
        // The loop runs over all the rows and not just the players, because stepping to a
        // challenge with fewer players must hide the rows left over from the one before.
        for (int32_t i = 0; i < PlayerRows; ++i) {
            const std::string n = std::to_string(i);
            if (i < players) {
                const TMultiPlayer& player = settings.Players[static_cast<size_t>(i)];
                TWizButton* icon = Button("ico_player" + n);
                ShowButtonIf(icon, true);
                // Row 0 shows a skin sample and the others plain colour swatches: team 3 uses slot
                // 21 in row 0 and slot 3 elsewhere.
                ShowTexture(icon, MenuSetupTexture(player.TeamId + (i == 0 ? SkinSampleSlot : 0)));
                TWizButton* label = Button("player" + n);
                ShowButtonIf(label, true);
                ShowCaption(label, player.Name);
                ShowButtonIf(Button("pl_line" + n), true);
                TWizButton* wins = Button("player_wins" + n);
                ShowButtonIf(wins, player.Wins > 0);
                if (player.Wins > 0) {
                    ShowCaption(wins, MenuNumber(player.Wins));
                }
            } else {
                for (const char* row :
                     {"ico_player", "player", "del_player", "player_ready", "pl_line", "player_wins"}) {
                    ShowButtonIf(Button(row + n), false);
                }
            }
        }
        // The last challenge of the career cannot be practised.
        ShowButtonIf(Button("practise"), profile->CurrentChallenge != CareerChallengeCount - 1);
        return true;
    }

    case MenuPageResults: {
        if (MatchSettings == nullptr) {
            return true;
        }
        const TGameSettings& settings = *MatchSettings;
        const int32_t rank = ResultRank(settings);
        // Ranks 0 to 2 pick their own cup; no rank (-1) and anything from 3 up take the last
        // entry.
        const size_t cup = rank >= 0 && rank < 3 ? static_cast<size_t>(rank) : ResultCups.size() - 1;
        ShowNamedTexture(Button("pohar"), ResultCups[cup]);
        if (settings.TeamCount >= 1) {
            ShowCaption(Button("title"), WinnerTitle(settings));
        }
        return true;
    }

    case MenuPageMatchHint: {
        TWobProfile* profile = Profile();
        if (profile == nullptr || GameMan == nullptr) {
            return true;
        }
        // The challenge waits behind its hint while the hint shows.
        if (Visible && !GameMan->Paused) {
            GameMan->TogglePause(-1);
        }
        const int32_t mode = ChallengeMode(*profile);
        if (TWizButton* check = Button("show_hint", 3)) {
            // The flag is stored the other way round from the box: a false flag shows the tick, so
            // a type whose flag was never set starts out ticked.
            const bool ticked = !profile->HintFlags[static_cast<size_t>(mode)];
            check->Layer(1)->Visible = ticked;
            check->Layer(2)->Visible = ticked;
        }
        ShowCaption(Button("stage"), StageCaption(TextStage, *profile));
        ShowCaption(Button("title"), MenuText(TextModeTitle + mode));
        ShowTexture(Button("match"), MenuSetupTexture(MatchTypeIconSlot + mode));
        ShowCaption(Button("text"), MenuText(TextModeDescription + mode));
        return true;
    }

    case PagePracticeNotice:
        if (const TWobProfile* profile = Profile()) {
            ShowCaption(Button("stage"), StageCaption(TextPracticeStage, *profile));
        }
        return true;

    case PageModePicture: {
        // The mode is taken from the match settings here, not from the profile as on the hint page
        // before it; without settings it falls back to mode 0.
        const int32_t mode = MatchSettings != nullptr ? ClampMode(MatchSettings->Mode) : 0;
        ShowTexture(Button("hintpic"), UITexture(ModeHintPictureSlot + mode));
        ShowCaption(Button("hinttxt"), MenuText(TextModeHint + mode));
        return true;
    }

    case PageQuit:
    case PageInfo:
    case PageInfoMore:
        return true;

    default:
        return false;
    }
}

// Does the work needed once when a page opens, before the updates take over; true means that the
// page belongs to this group.
bool TWizMenu::CareerEnter(int32_t newType, int32_t previousType) {
    Trace(TraceCareer + 74);
    static_cast<void>(previousType);
    switch (newType) {
    case PageNewProfile:
        TypedName.clear();
        ChosenFace = 0;
        if (CurrentLevel != nullptr) {
            // The level's text has to be emptied along with TypedName, because the page's update
            // copies it over and would bring an earlier entry back.
            CurrentLevel->TypedText.clear();
            CurrentLevel->NameMaxLength = 10;
        }
        ShowCaption(Button("type_name"), std::u16string());
        // The picker starts closed, with only face0 showing.
        for (int32_t n = 1; n < FaceCount; ++n) {
            ShowButtonIf(Button("face" + std::to_string(n)), false);
        }
        return true;
    case MenuPageResults:
        if (CurrentPage != nullptr) {
            // The usual way on gets the focus, ahead of the replay.
            CurrentPage->FocusButton("next");
        }
        return true;
    // These pages need no preparation but must still be listed to be recognised. A new page type
    // of this group belongs in all three switches: action, update and enter.
    case MenuPageMain:
    case PageProfiles:
    case PageProfileHome:
    case PageStage:
    case PageQuit:
    case MenuPageMatchHint:
    case PagePracticeNotice:
    case PageModePicture:
    case PageInfo:
    case PageInfoMore:
        return true;
    default:
        return false;
    }
}

} // namespace wx
