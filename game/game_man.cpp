#include "game/game_man.h"

#include "core/mass_file.h"
#include "core/trace.h"
#include "game/level_table.h"
#include "game/menu.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/music.h"
#include "media/sounds.h"
#include "media/tex_lib.h"
#include "world/wobbixs_man.h"

#include <array>

#include <array>
#include <string>
#include <vector>

namespace wx {

namespace {

// The menu music fades out over this before a match starts its track.
constexpr int32_t MatchMusicFadeMs = 700;
// The menu button the tutorial ends on.
constexpr const char* TourButton = "tour";

} // namespace

// The music asks whether a match runs and how far the current level is: it waits for the countdown before
// it starts a match track, and plays more quietly on the tutorial.
class TGameMusicFacts final : public TMusicFacts {
public:
    explicit TGameMusicFacts(const TGameMan& manager) : Manager(manager) {}

    bool InMatch() const override {
        Trace(TraceGameMan + 0);
        return Manager.InMatch;
    }
    bool WaitingForLoad() const override {
        Trace(TraceGameMan + 1);
        return Manager.WaitingForPlayers;
    }
    int32_t LevelTick() const override {
        Trace(TraceGameMan + 2);
        return Manager.ActiveLevel != nullptr ? Manager.ActiveLevel->Tick : 0;
    }
    int32_t LevelCountdown() const override {
        Trace(TraceGameMan + 3);
        return Manager.ActiveLevel != nullptr ? Manager.ActiveLevel->CountdownLeft : 0;
    }
    // The key: "TUTORIAL" for the tutorial's file, "tutorial done..." once its script has ended.
    std::string LevelName() const override {
        Trace(TraceGameMan + 4);
        return Manager.ActiveLevel != nullptr ? Manager.ActiveLevel->Key : std::string();
    }

private:
    const TGameMan& Manager;
};

TGameMan::TGameMan(std::string gameSaveFile) : GameSaveFile(std::move(gameSaveFile)) {
    Trace(TraceGameMan + 5);
    GameManPlayerName = &PlayerName;
    // The settings take the built-in levels' availability and default targets from the level table.
    GameSettingsHooks.LevelFacts = [](int32_t index, TSettingsLevelFacts& facts) {
        if (index < 0 || index >= NetGameLevelCount) {
            return false;
        }
        const TNetGame_Level& level = NetGameLevels()[static_cast<size_t>(index)];
        facts.Availability = level.Availability;
        facts.DefaultTargets = level.ModeTargets;
        facts.FlagTeamLimit = level.FlagTeamLimit;
        return true;
    };
    InstallLevelHooks();
    OwnMatchSettings = std::make_unique<TGameSettings>();
    OwnLobbySettings = std::make_unique<TGameSettings>();
    MatchSettings = OwnMatchSettings.get();
    LobbySettings = OwnLobbySettings.get();
    MatchSettings->Reset();
    LobbySettings->Reset();
    MusicAnswers = std::make_unique<TGameMusicFacts>(*this);
    MusicFacts = MusicAnswers.get();
    LoadProfiles();
}

TGameMan::~TGameMan() {
    Trace(TraceGameMan + 6);
    if (MusicFacts == MusicAnswers.get()) {
        MusicFacts = nullptr;
    }
    ActiveLevel = nullptr;
    OtherLevel = nullptr;
    SlotA.reset();
    SlotB.reset();
    FreeNetwork();
    if (MatchSettings == OwnMatchSettings.get()) {
        MatchSettings = nullptr;
    }
    if (LobbySettings == OwnLobbySettings.get()) {
        LobbySettings = nullptr;
    }
    if (GameManPlayerName == &PlayerName) {
        GameManPlayerName = nullptr;
    }
    GameSettingsHooks = TGameSettingsHooks{};
    LevelHooks = TLevelHooks{};
    TLevel::FrameHooks = TLevel::TFrameHooks{};
}

void TGameMan::InstallLevelHooks() {
    Trace(TraceGameMan + 7);
    // The level lives below the game manager and asks it through these; they are removed with it.
    LevelHooks.InMatch = [this] { return InMatch; };
    LevelHooks.RefreshTextures = [this] { RefreshTextures(); };
    LevelHooks.FinishPractice = [this] { FinishPractice(); };
    LevelHooks.UpdateScores = [this] {
        if (InMatch) {
            UpdateScores();
        }
    };
    LevelHooks.NetworkGame = [this] { return NetworkGame; };
    LevelHooks.IsAuthority = [this] { return IsAuthority(); };
    LevelHooks.ServerMode = [this] { return ServerMode; };
    LevelHooks.NetworkHostInMatch = [this] { return IsNetworkHostInMatch(); };
    LevelHooks.NetworkSlave = [this] { return IsNetworkSlave(); };
    LevelHooks.FramesAhead = [this] { return FramesAhead(); };
    LevelHooks.Desynchronised = [this] { return DesynchFlag; };
    LevelHooks.CountDesyncStep = [this] { DesyncSteps += 1; };
    LevelHooks.MenuVisible = [] { return WizMenu != nullptr && WizMenu->Visible; };
    LevelHooks.LevelSlots = [this] { return std::array<TLevel*, 2>{SlotA.get(), SlotB.get()}; };
    // A character found its recorded check byte differing from its own: the steps counted from here on
    // tell how long this machine has run apart from the others.
    LevelHooks.Desynchronise = [this] {
        if (!DesynchFlag) {
            DesyncSteps = 0;
        }
        DesynchFlag = true;
    };
    LevelHooks.ShowTourMenu = [] {
        if (WizMenu == nullptr) {
            return;
        }
        WizMenu->Show();
        if (WizMenu->CurrentPage != nullptr) {
            WizMenu->CurrentPage->FocusButton(TourButton);
        }
    };
    // The chat panel shows the game manager's lines; the input opens only in a connected network game, and
    // without network sessions ChatConnected stays empty (never connected).
    LevelHooks.AddChatLine = [this](const std::u16string& text, int32_t kind) { AddChatLine(text, kind); };
    LevelHooks.ChatLines = [this] { return &ChatLines; };
    // The match settings ask the same questions; dropping a remote machine needs a network session, which
    // does not exist yet, so those hooks stay empty.
    GameSettingsHooks.InMatch = LevelHooks.InMatch;
    GameSettingsHooks.NetworkGame = LevelHooks.NetworkGame;
    GameSettingsHooks.ServerGame = LevelHooks.ServerMode;
    GameSettingsHooks.IsAuthority = LevelHooks.IsAuthority;
    GameSettingsHooks.IsLocalPlayerFirst = [this] { return IsLocalPlayerFirst(); };
    GameSettingsHooks.SendLobbyCommand = [this](int32_t command) { SendDSGameCommand(command, 0); };
    GameSettingsHooks.LevelViewportOffset = [](int32_t& x, int32_t& y) {
        x = CurrentLevel != nullptr ? CurrentLevel->ViewportX : 0;
        y = CurrentLevel != nullptr ? CurrentLevel->ViewportY : 0;
    };
    TLevel::FrameHooks.Paused = [this] { return Paused; };
    TLevel::FrameHooks.MenuVisible = LevelHooks.MenuVisible;
    TLevel::FrameHooks.NetworkSession = [this] { return NetworkGame; };
    TLevel::FrameHooks.IsAuthority = [this] { return IsAuthority(); };
    TLevel::FrameHooks.PlayerCount = [] { return MatchSettings != nullptr ? MatchSettings->PlayerCount : 0; };
    TLevel::FrameHooks.WaitingForPlayers = [this] { return WaitingForPlayers; };
    // The display, the captions and the chat are laid out in the menu's units.
    TLevel::FrameHooks.MenuLayoutSize = [](float& width, float& height) {
        if (WizMenu != nullptr) {
            width = static_cast<float>(WizMenu->ViewWidth);
            height = static_cast<float>(WizMenu->ViewHeight);
        }
    };
    // The camera of a view follows its local player: the first view the main player, every further view
    // the local player of that split index, by the player's slot.
    TLevel::FrameHooks.PlayerCharacter = [this](int32_t localIndex) {
        int32_t slot = 0;
        if (localIndex > 0 && MatchSettings != nullptr) {
            if (const TMultiPlayer* player = MatchSettings->LocalPlayer(localIndex); player != nullptr) {
                slot = static_cast<int32_t>(player - MatchSettings->Players.data());
            }
        }
        return PlayerCharacter(CurrentLevel, slot);
    };
}

TWobbix* TGameMan::PlayerCharacter(TLevel* level, int32_t n) const {
    Trace(TraceGameMan + 8);
    if (level == nullptr || level->Characters.empty()) {
        return nullptr;
    }
    const std::vector<TWobbix*>& characters = level->Characters;
    const auto inRoster = [&characters](int32_t index) {
        return index >= 0 && static_cast<size_t>(index) < characters.size();
    };
    const TGameSettings* settings = MatchSettings;
    const int32_t players = settings != nullptr ? settings->PlayerCount : 0;
    if (n > 0 && n < players) {
        const int32_t index = settings->Players[static_cast<size_t>(n)].CharacterIndex;
        if (inRoster(index)) {
            return characters[static_cast<size_t>(index)];
        }
    } else if (n > 0 && level->Wobbixs != nullptr && n < level->Wobbixs->PlayerCount()) {
        if (TWobbix* participant = level->Wobbixs->Player(n); participant != nullptr) {
            return participant;
        }
    }
    const TMultiPlayer* local = settings != nullptr ? settings->LocalSlot : nullptr;
    if ((InMatch || level->ReplayMode) && local != nullptr && inRoster(local->CharacterIndex)) {
        return characters[static_cast<size_t>(local->CharacterIndex)];
    }
    if (!InMatch) {
        return local != nullptr && inRoster(local->CharacterIndex)
                   ? characters[static_cast<size_t>(local->CharacterIndex)]
                   : characters.front();
    }
    // The main player's slot as the lobby last named it.
    const int32_t main = settings != nullptr ? settings->LocalIndex : -1;
    if (main >= 0 && main < players && inRoster(settings->Players[static_cast<size_t>(main)].CharacterIndex)) {
        return characters[static_cast<size_t>(settings->Players[static_cast<size_t>(main)].CharacterIndex)];
    }
    if (level->Wobbixs != nullptr) {
        if (TWobbix* leader = level->Wobbixs->FindLeader(); leader != nullptr) {
            return leader;
        }
    }
    return characters.front();
}

void TGameMan::RefreshTextures() {
    Trace(TraceGameMan + 9);
    if (TexLib == nullptr) {
        return;
    }
    // The setup screens show the built-in levels' previews by level number; they load them when shown.
    std::vector<std::string> previews;
    for (const TNetGame_Level& level : NetGameLevels()) {
        previews.push_back(level.Preview);
    }
    TexLib->SetLevelPreviews(previews);
    // What the screens and the levels of both slots draw stays on the device; what neither uses goes.
    const std::array<TLevelMedia*, 2> levels{SlotA.get(), SlotB.get()};
    TexLib->PrepareLevels(levels);
}

bool TGameMan::LoadLevel(const std::string& fileName, int32_t mode) {
    Trace(TraceGameMan + 10);
    std::string path = fileName;
    if (!DataFileExists(path)) {
        if (MassFile == nullptr) {
            return false;
        }
        path = MassFile->DataRoot() + "Levels\\" + fileName;
        if (!DataFileExists(path)) {
            return false;
        }
    }
    // At start-up, with both slots empty, the first level lands in slot A.
    std::unique_ptr<TLevel>& slot = ActiveLevel == SlotA.get() ? SlotA : SlotB;
    ActiveLevel = nullptr;
    OtherLevel = nullptr;
    slot.reset();
    slot = std::make_unique<TLevel>();
    SetActiveLevel(slot.get());
    slot->LoadFromFile(path, mode);
    return true;
}

void TGameMan::LoadMatchLevel(int32_t levelIndex) {
    Trace(TraceGameMan + 11);
    // A level that shows its own replay when it is loaded (the menu's background) takes the replay's
    // players into the settings as it loads; a match plays it live with the players of the match.
    TGameSettings match;
    TGameSettings lobby;
    match.Assign(*MatchSettings);
    lobby.Assign(*LobbySettings);
    LoadLevel(NetGameLevels()[static_cast<size_t>(levelIndex)].MapFile, 0);
    if (CurrentLevel != nullptr && CurrentLevel->ReplayMode) {
        MatchSettings->Assign(match);
        LobbySettings->Assign(lobby);
        CurrentLevel->Restart(false, false);
    }
}

void TGameMan::SetActiveLevel(TLevel* level) {
    Trace(TraceGameMan + 12);
    ActiveLevel = level;
    CurrentLevel = level;
    CurrentLevelMedia = level;
    OtherLevel = level == SlotA.get() ? SlotB.get() : SlotA.get();
    if (level != nullptr && SoundMan != nullptr) {
        SoundMan->ActiveLevel = level;
    }
}

void TGameMan::SwapToOtherLevel() {
    Trace(TraceGameMan + 13);
    SetActiveLevel(ActiveLevel == SlotA.get() ? SlotB.get() : SlotA.get());
    if (CurrentLevel != nullptr) {
        CurrentLevel->Restart(false, false);
    }
}

void TGameMan::SetInGame(bool inGame) {
    Trace(TraceGameMan + 14);
    if (inGame == InMatch) {
        return;
    }
    InMatch = inGame;
    if (inGame) {
        MatchSettings->Assign(*LobbySettings);
    } else {
        LobbySettings->Assign(*MatchSettings);
        LobbySettings->ResetReadyFlags();
    }
}

bool TGameMan::IsAuthority() const {
    Trace(TraceGameMan + 15);
    if (!NetworkGame) {
        return true;
    }
    if (ServerMode) {
        return false;
    }
    return HostRole;
}

bool TGameMan::IsNetworkSlave() const {
    Trace(TraceGameMan + 16);
    return InMatch && !IsAuthority();
}

bool TGameMan::IsNetworkHostInMatch() const {
    Trace(TraceGameMan + 17);
    return InMatch && IsAuthority();
}

void TGameMan::StartMatch(bool load) {
    Trace(TraceGameMan + 18);
    SetInGame(true);
    MatchFinished = false;
    MatchSettings->ClearScores(false);
    DesynchFlag = false;
    // A client starts when the host's match-start message arrives, which comes with network play.
    if (!IsAuthority()) {
        return;
    }

    if (WizMenu != nullptr) {
        WizMenu->Hide();
    }
    WaitingForPlayers = true;
    WaitPageShown = false;
    // Every player loads the level anew; the remote ones report when they have.
    for (TGameSettings* settings : {MatchSettings, LobbySettings}) {
        for (TMultiPlayer& player : settings->Players) {
            player.LevelLoaded = false;
        }
    }
    ShowMatchInformation = true;
    LoaderFadeIn = true;
    LoaderFadeOut = false;

    int32_t levelIndex = MatchSettings->Level;
    if (load && levelIndex >= 0 && levelIndex < NetGameLevelCount) {
        LoadMatchLevel(levelIndex);
        if (!MatchSettings->HasRemoteHumans() && CurrentLevel != nullptr) {
            CurrentLevel->DrawLoadingScreen(-1);
        }
    } else if (CurrentLevel != nullptr) {
        CurrentLevel->Restart(false, false);
    }
    // The menu track fades out; the match's track starts once the countdown is over.
    if (SoundMan != nullptr) {
        SoundMan->FadeOutMusic(MatchMusicFadeMs);
    }
    if (CurrentLevel != nullptr) {
        CurrentLevel->GameSpeed = MatchSpeedFactor(MatchSettings->SpeedIndex);
    }
    if (SoundMan != nullptr) {
        SoundMan->NextMusicTrack();
    }
    if (CurrentLevel != nullptr) {
        CurrentLevel->StartCountdown();
    }
    if (MatchSettings->LocalSlot != nullptr) {
        MatchSettings->LocalSlot->LevelLoaded = true;
    }
    ShowMatchInformation = false;
}

void TGameMan::InitNetwork() {
    Trace(TraceGameMan + 19);
    if (Network != nullptr) {
        return;
    }
    OwnNetwork = std::make_unique<TICSNetwork>();
    Network = OwnNetwork.get();
}

void TGameMan::FreeNetwork() {
    Trace(TraceGameMan + 20);
    if (OwnNetwork == nullptr) {
        return;
    }
    if (Network == OwnNetwork.get()) {
        Network = nullptr;
    }
    OwnNetwork.reset();
}

bool TGameMan::AllRemotePlayersLoaded() {
    Trace(TraceGameMan + 21);
    for (int32_t i = 0; i < MatchSettings->PlayerCount; ++i) {
        const TMultiPlayer& player = MatchSettings->Players[static_cast<size_t>(i)];
        if (!player.IsBot && !player.IsLocal && !player.LevelLoaded) {
            return false;
        }
    }
    if (IsAuthority()) {
        WaitingForPlayers = false;
    }
    return true;
}

int32_t TGameMan::FramesAhead() const {
    Trace(TraceGameMan + 22);
    int32_t tick = CurrentLevel != nullptr ? CurrentLevel->Tick : 0;
    return LastCompleteFrame - tick;
}

int32_t TGameMan::ServerListCount() const {
    Trace(TraceGameMan + 23);
    return static_cast<int32_t>(ServerListCopy.size());
}

} // namespace wx
