#pragma once
// What the main form drives of the subsystems above the application core.
//
// The main loop, the start-up sequence and the shut-down call into the level, the game manager, the
// in-game menu, the network session, the renderer and the sound manager, all of which live in folders
// above this one. The core sees them only through this interface, which the game library implements
// over its real objects (`CurrentLevel`, `GameMan`, `WizMenu`, `Network`, ...) and the program entry hands
// to the main form; tests hand it a fake. Each call names the operation it stands for.
//
// Calls that need an object which does not exist (no current level, no game manager yet) do nothing and
// answer false, 0 or an empty value, as the main loop expects.

#include "core/my_geometry.h"

#include <cstdint>
#include <string>

namespace wx {

// The level's viewport in render-panel pixels.
struct TLevelViewport {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// What the mouse cursor's drawing asks of the level and the menu.
struct TCursorFacts {
    // The level file hides the cursor.
    bool HideCursor = false;
    // The level draws the menu as an overlay.
    bool Overlay = false;
    int32_t RenderWidth = 0;
    int32_t RenderHeight = 0;
    // The size the menu's pages are designed for.
    int32_t MenuWidth = 0;
    int32_t MenuHeight = 0;
};

// The in-game menu's navigation flags that keys set.
enum class TMenuNavigation { Up, Down, Left, Right, Enter, Escape, Delete };

struct TLevelCountdown {
    int32_t Remaining = 0;
    int32_t Length = 0;
    int32_t GoMark = 0;
};

class TGameParts {
public:
    virtual ~TGameParts() = default;

    // Built-in level table: the level file names below "Levels\" (21 entries in the game).
    virtual int32_t LevelTableCount() const = 0;
    virtual std::string LevelTableFile(int32_t index) const = 0;

    // The start-up's test that the renderer's device can be made on this machine (`CheckDirectXLibraries`).
    virtual bool GraphicsAvailable() const = 0;
    // `TForm1.StartGame`: the renderer, the sound manager, the game manager and the menu are created once.
    virtual bool CreateDevice(int32_t width, int32_t height) = 0;
    virtual void ReleaseDevice() = 0;
    virtual void CreateSoundMan() = 0;
    virtual void CreateGameMan() = 0;
    virtual void CreateWizMenu() = 0;
    virtual void InitNetwork() = 0;

    // The network session (`Network`).
    virtual bool HasNetwork() const = 0;
    virtual void DispatchNetMessages(int32_t limit) = 0;
    virtual void LanTick(int32_t steps) = 0;
    // The firewall probe: create a session object, host on port with a handler that ignores every
    // message, close and free it. Returns whether hosting succeeded.
    virtual bool ProbeFirewall(int32_t port) = 0;
    virtual void ShowFirewallNotice() = 0;
    virtual bool FirewallNoticeVisible() const = 0;
    virtual bool FirewallNoticeShown() const = 0;
    virtual void CloseNetwork() = 0;

    // The current level (`CurrentLevel`).
    virtual bool HasLevel() const = 0;
    virtual float LevelGameSpeed() const = 0;
    virtual void SetLevelGameSpeed(float speed) = 0;
    virtual int32_t LevelTick() const = 0;
    virtual bool LevelSoundStep() const = 0;
    virtual bool LevelReplayMode() const = 0;
    virtual bool LevelMatchFinished() const = 0;
    virtual void SetLevelMatchFinished(bool finished) = 0;
    virtual int32_t LevelFinishHold() const = 0;
    virtual TLevelCountdown LevelCountdown() const = 0;
    virtual bool LevelCaptureRequested() const = 0;
    virtual int32_t LevelRecordedLength() const = 0;
    virtual void LevelPlayStep() = 0;
    // The hand-over of the level transition the current level asks for (the renderer's, drawn when a device
    // exists).
    virtual void LevelHandOverTransition() = 0;
    virtual void LevelUpdateSounds(int32_t steps) = 0;
    virtual void LevelCheckRestartTimer() = 0;
    virtual void LevelRestart(bool replay, bool keepCheckpoint) = 0;
    virtual void LevelStartFade(uint32_t fromColor, uint32_t toColor, int32_t steps, const std::string& action) = 0;
    virtual void LevelSetAllBots() = 0;
    virtual void LevelShowFirstLogo() = 0;
    virtual void LevelUpdateChatPanel(int32_t steps) = 0;
    virtual void LevelDrawLoadingScreen(int32_t progress) = 0;
    // Chat input of the level.
    virtual bool LevelChatOpen() const = 0;
    virtual void LevelOpenChatInput() = 0;
    virtual std::u16string LevelTypedText() const = 0;
    virtual void LevelCloseChatInput() = 0;
    virtual void SetLevelChatPrefix(const std::u16string& prefix) = 0;
    // Level loading switches read by the level loader.
    virtual void SetLoadingFades(bool fadeIn, bool fadeOut) = 0;
    virtual void SetMatchInformation(bool show) = 0;

    // The renderer (`TMDX.RenderFrame`).
    virtual void RenderFrame() = 0;

    // The sound manager.
    virtual void FadeOutMusic(int32_t milliseconds) = 0;
    virtual void PlayTutorialMusic() = 0;
    virtual void NextMusicTrack() = 0;
    virtual void StopSoundsOfLevel() = 0;

    // The game manager (`GameMan`).
    virtual bool HasGameMan() const = 0;
    virtual bool LoadLevel(const std::string& fileName) = 0;
    virtual void SetOtherSlotActive() = 0;
    virtual void SwapToOtherLevel() = 0;
    virtual bool IsNetworkSlave() const = 0;
    virtual bool IsAuthority() const = 0;
    virtual bool NetworkGame() const = 0;
    virtual bool InMatch() const = 0;
    virtual bool Paused() const = 0;
    virtual bool ServerMode() const = 0;
    virtual bool ServerListReceived() const = 0;
    virtual int32_t ServerListCount() const = 0;
    virtual bool WaitingForPlayers() const = 0;
    virtual void StopWaitingForPlayers() = 0;
    virtual bool AllRemotePlayersLoaded() = 0;
    virtual int32_t FramesAhead() const = 0;
    virtual int32_t ClientWait() const = 0;
    virtual void SetClientWait(int32_t steps) = 0;
    virtual void SendClientInput(int32_t step) = 0;
    virtual void RequestMissingFrames(int32_t steps) = 0;
    virtual void PingDedicatedServer(int32_t steps) = 0;
    virtual void SendPeriodicSync(int32_t row) = 0;
    virtual void SendCountdown(int32_t remaining, int32_t length) = 0;
    virtual int32_t DecideWinner() = 0;
    virtual void FinishMatch() = 0;
    virtual void SetInGame(bool inGame) = 0;
    virtual void StartMatch(bool load) = 0;
    virtual bool HasProfile() const = 0;
    virtual bool ProfilePractice() const = 0;
    virtual void StartChallenge(bool load, bool practice) = 0;
    virtual bool MatchPractice() const = 0;
    virtual void ConnectManual(const std::string& address, const std::string& port) = 0;
    virtual void ConnectToListedServer(int32_t index) = 0;
    virtual void PostChatMessage(const std::u16string& text, int32_t kind) = 0;
    // The chat prefix's player name: the local player's record of the match (in a match) or the lobby
    // once the lobby is known, else the game manager's player name; empty when the record is absent.
    virtual std::u16string LocalChatName() const = 0;

    // Match settings (`MatchSettings`, `LobbySettings`).
    virtual void ResetMatchSettings() = 0;
    // The tutorial's settings: both reset, speed index 0, game mode 0, the lobby takes over the match.
    virtual void PrepareTutorialSettings() = 0;
    virtual void SetLocalPlayerLevelLoaded(bool loaded) = 0;

    // The in-game menu (`WizMenu`).
    virtual bool HasWizMenu() const = 0;
    virtual bool MenuVisible() const = 0;
    virtual void SetMenuVisible(bool visible) = 0;
    virtual void ShowMenu() = 0;
    virtual void HideMenu() = 0;
    virtual void MenuUpdate() = 0;
    virtual void MenuGoToPage(int32_t pageType) = 0;
    virtual bool MenuEscape() const = 0;
    virtual bool MenuEnter() const = 0;
    virtual void ClearMenuEscapeAndEnter() = 0;
    virtual void MenuResetNavigation() = 0;
    virtual void MenuFillResolutionList(int32_t pageType, int32_t selectedMode) = 0;
    virtual void MenuFocusButton(const std::string& buttonName) = 0;

    // Input. The key, mouse and datagram handlers ask for these; the defaults answer as a level without
    // text entry, logo or font would, so that a part that does not care about input need not say so.

    // The level's title as its file gives it, the name the program tells levels apart by (its key: the
    // upper-case file name, or the name a script gave it), and whether the level is only watched (a
    // presentation such as the logo, which shows no menu).
    virtual std::string LevelTitle() const { return {}; }
    virtual std::string LevelKey() const { return {}; }
    virtual bool LevelNoMenu() const { return false; }
    virtual void LevelSkipLogo() {}
    virtual bool LevelFadeActive() const { return false; }
    virtual void LevelApplyDetailSettings() {}
    // Text entry: a menu page takes a name of at most NameMaxLength characters, or the chat line is open.
    virtual bool LevelNameEntry() const { return false; }
    virtual int32_t LevelNameMaxLength() const { return 0; }
    virtual void SetLevelTypedText(const std::u16string& text) { static_cast<void>(text); }
    virtual std::u16string LevelChatPrefix() const { return {}; }
    // The width the chat line may take, in font units.
    virtual float LevelChatWidth() const { return 0.0f; }
    // The typing sounds.
    virtual void LevelPlayKeyDownSound() {}
    virtual void LevelPlayReturnKeySound() {}
    virtual void LevelPlayLineEndSound() {}
    virtual void LevelPlaySpaceKeySound() {}
    virtual void LevelPlayKeySound() {}
    // The bitmap font (`WobFont`).
    virtual bool FontHasChar(char16_t character) const {
        static_cast<void>(character);
        return false;
    }
    virtual float FontTextWidth(const std::u16string& text) const {
        static_cast<void>(text);
        return 0.0f;
    }
    // The local human players of the match settings.
    virtual int32_t LocalHumanCount() const { return 0; }
    virtual void SetMenuNavigation(TMenuNavigation flag) { static_cast<void>(flag); }
    virtual void MenuCheckTextEntryFocus() {}
    // The menu's mouse handling; shift holds the TShiftState bits of core/declars.h.
    virtual void MenuMouseDown(uint32_t shift, int32_t x, int32_t y) {
        static_cast<void>(shift);
        static_cast<void>(x);
        static_cast<void>(y);
    }
    virtual void MenuMouseMove(uint32_t shift, int32_t x, int32_t y) {
        static_cast<void>(shift);
        static_cast<void>(x);
        static_cast<void>(y);
    }
    // The mouse state: the level's viewport, the view rectangle of its main layer, the mouse control of
    // its characters and what its cursor drawing depends on.
    virtual TLevelViewport LevelViewport() const { return {}; }
    virtual TMyRect LevelMainLayerView() const { return TMyRect{0.0f, 0.0f, 0.0f, 0.0f}; }
    virtual void LevelMouseControlCharacters(int32_t x, int32_t y, bool moved) {
        static_cast<void>(x);
        static_cast<void>(y);
        static_cast<void>(moved);
    }
    virtual TCursorFacts LevelCursorFacts() const { return {}; }
    // Display switches and resizes of the main window. The defaults do nothing, and a reset answers that
    // no device exists afterwards.

    // `TMDX.ResetDevice` for a new back-buffer size; whether the device exists afterwards.
    virtual bool ResetDevice(int32_t width, int32_t height) {
        static_cast<void>(width);
        static_cast<void>(height);
        return false;
    }
    // `TMDX.SetViewport`: the part of the back buffer the level draws into, in render-panel pixels.
    virtual void SetDeviceViewport(int32_t left, int32_t top, int32_t width, int32_t height) {
        static_cast<void>(left);
        static_cast<void>(top);
        static_cast<void>(width);
        static_cast<void>(height);
    }
    // `TLevel.SetViewport` of the current level: the screen size and the aspect-corrected size.
    virtual void LevelSetViewport(int32_t screenWidth, int32_t screenHeight, int32_t correctedWidth,
                                  int32_t correctedHeight) {
        static_cast<void>(screenWidth);
        static_cast<void>(screenHeight);
        static_cast<void>(correctedWidth);
        static_cast<void>(correctedHeight);
    }
    // `TWobbixsMan.UpdateCameras` of the current level's characters.
    virtual void LevelUpdateCameras() {}
    // The view of local human player localIndex (`TGameSettings.GetPlayerViewport` of
    // `TGameSettings.LocalPlayer` in `MatchSettings`), in client pixels; empty when there is none.
    virtual TLevelViewport LocalPlayerViewport(int32_t localIndex) const {
        static_cast<void>(localIndex);
        return {};
    }

    // LAN discovery of the network session: announcements are taken only while it is active.
    virtual bool LanDiscoveryActive() const { return false; }
    virtual void LanAnnouncementReceived(const uint8_t* bytes, int32_t length, const std::string& address,
                                         int32_t port) {
        static_cast<void>(bytes);
        static_cast<void>(length);
        static_cast<void>(address);
        static_cast<void>(port);
    }
};

} // namespace wx
