#pragma once
// The game's side of the seam through which the main form drives everything above the core: the level,
// the game manager, the in-game menu, the network session, the firewall notice and, as they arrive, the
// renderer and the sound manager.
//
// The parts object owns the game manager, the menu, the firewall notice and the network status window
// for the life of the main form, and keeps the globals that name them (GameMan, WizMenu) pointing at
// them. Every operation works on whatever exists at the time of the call: without a level, a game manager
// or a menu, queries answer false, 0 or empty (DecideWinner answers -1, "undecided") and commands do nothing.

#include "core/game_parts.h"
#include "media/mdx.h"
#include "net/message_dlg_firewall.h"
#include "net/net_status.h"

#include <functional>
#include <memory>

namespace wx {

class App;
class TGameMan;
class TSoundMan;
class TWizMenu;

// The current level as the renderer draws it: the level of the active slot, its sky behind each view, its
// lights for immediate drawing, and the followed player of each view; and the two level slots of the game
// manager as a level transition hands over from one to the other.
class TLevelFrameDrawer final : public TFrameDrawer {
public:
    bool HasLevel() const override;
    bool LevelLoading() const override;
    float CameraAngle() const override;
    void DrawSkyGradient() override;
    int32_t LocalHumanCount() const override;
    // The "character number" handed back to FollowPlayer is the local index: the level finds the character of
    // a local player itself.
    bool LocalPlayerView(int32_t index, GfxViewport& viewport, int32_t& characterNumber) const override;
    void FollowPlayer(int32_t player) override;
    void RenderLevel(bool drawMenu) override;
    // The mouse state decides how the frame shows the cursor; the game's own cursor sprite is drawn by the
    // menu, which has none yet, so only the system cursor is hidden or shown.
    void DrawCursor() override;
    void BeforeRender() override;
    void EnableLightsForRect(const TMyRect& rect, int32_t layer) override;

    bool HasOtherLevel() const override;
    // The RestartMode is the level's replay flag.
    TFrameTransition Transition(TLevelSlot slot) const override;
    void SetTransitionFlags(TLevelSlot slot, bool out, bool in) override;
    std::string LevelFileName(TLevelSlot slot) const override;
    void DrawCenterMessage() override;
    void CaptureTransition() override;
    // The game manager's swap: the other slot becomes current and restarts.
    void SwapToOtherLevel() override;
    void LoadLevel(const std::string& fileName) override;
    void RestartLevel(uint8_t restartMode) override;
    void StartTransitionAtFirstCharacter(int32_t kind) override;
    void FinishTeleport() override;
    void CancelTransition(TLevelSlot slot) override;

    // The window whose system cursor the frame hides; nullptr: none.
    App* Window = nullptr;
};

class TWobbixParts : public TGameParts {
public:
    // The firewall notice starts the application's tick again when it closes.
    explicit TWobbixParts(App& app);
    ~TWobbixParts() override;
    TWobbixParts(const TWobbixParts&) = delete;
    TWobbixParts& operator=(const TWobbixParts&) = delete;

    int32_t LevelTableCount() const override;
    std::string LevelTableFile(int32_t index) const override;

    // Whether the machine can make the renderer's device at all.
    bool GraphicsAvailable() const override;
    // False without a window, or when no device could be made on it.
    bool CreateDevice(int32_t width, int32_t height) override;
    // Releases the device's resources and context; the device object stays for the next creation.
    void ReleaseDevice() override;
    bool ResetDevice(int32_t width, int32_t height) override;
    void SetDeviceViewport(int32_t left, int32_t top, int32_t width, int32_t height) override;
    void LevelSetViewport(int32_t screenWidth, int32_t screenHeight, int32_t correctedWidth,
                          int32_t correctedHeight) override;
    void LevelUpdateCameras() override;
    TLevelViewport LocalPlayerViewport(int32_t localIndex) const override;
    void CreateSoundMan() override;
    void CreateGameMan() override;
    void CreateWizMenu() override;
    void InitNetwork() override;

    bool HasNetwork() const override;
    void DispatchNetMessages(int32_t limit) override;
    void LanTick(int32_t steps) override;
    bool ProbeFirewall(int32_t port) override;
    void ShowFirewallNotice() override;
    bool FirewallNoticeVisible() const override;
    bool FirewallNoticeShown() const override;
    void CloseNetwork() override;

    bool HasLevel() const override;
    float LevelGameSpeed() const override;
    void SetLevelGameSpeed(float speed) override;
    int32_t LevelTick() const override;
    bool LevelSoundStep() const override;
    bool LevelReplayMode() const override;
    bool LevelMatchFinished() const override;
    void SetLevelMatchFinished(bool finished) override;
    int32_t LevelFinishHold() const override;
    TLevelCountdown LevelCountdown() const override;
    bool LevelCaptureRequested() const override;
    int32_t LevelRecordedLength() const override;
    void LevelPlayStep() override;
    // The renderer's hand-over, with or without a device.
    void LevelHandOverTransition() override;
    void LevelUpdateSounds(int32_t steps) override;
    void LevelCheckRestartTimer() override;
    void LevelRestart(bool replay, bool keepCheckpoint) override;
    void LevelStartFade(uint32_t fromColor, uint32_t toColor, int32_t steps, const std::string& action) override;
    void LevelSetAllBots() override;
    void LevelShowFirstLogo() override;
    void LevelUpdateChatPanel(int32_t steps) override;
    void LevelDrawLoadingScreen(int32_t progress) override;
    bool LevelChatOpen() const override;
    void LevelOpenChatInput() override;
    std::u16string LevelTypedText() const override;
    void LevelCloseChatInput() override;
    void SetLevelChatPrefix(const std::u16string& prefix) override;
    void SetLoadingFades(bool fadeIn, bool fadeOut) override;
    void SetMatchInformation(bool show) override;

    void RenderFrame() override;

    void FadeOutMusic(int32_t milliseconds) override;
    void PlayTutorialMusic() override;
    void NextMusicTrack() override;
    void StopSoundsOfLevel() override;

    bool HasGameMan() const override;
    bool LoadLevel(const std::string& fileName) override;
    void SetOtherSlotActive() override;
    void SwapToOtherLevel() override;
    bool IsNetworkSlave() const override;
    bool IsAuthority() const override;
    bool NetworkGame() const override;
    bool InMatch() const override;
    bool Paused() const override;
    bool ServerMode() const override;
    bool ServerListReceived() const override;
    int32_t ServerListCount() const override;
    bool WaitingForPlayers() const override;
    void StopWaitingForPlayers() override;
    bool AllRemotePlayersLoaded() override;
    int32_t FramesAhead() const override;
    int32_t ClientWait() const override;
    void SetClientWait(int32_t steps) override;
    void SendClientInput(int32_t step) override;
    void RequestMissingFrames(int32_t steps) override;
    void PingDedicatedServer(int32_t steps) override;
    void SendPeriodicSync(int32_t row) override;
    void SendCountdown(int32_t remaining, int32_t length) override;
    int32_t DecideWinner() override;
    void FinishMatch() override;
    void SetInGame(bool inGame) override;
    void StartMatch(bool load) override;
    bool HasProfile() const override;
    bool ProfilePractice() const override;
    void StartChallenge(bool load, bool practice) override;
    bool MatchPractice() const override;
    void ConnectManual(const std::string& address, const std::string& port) override;
    void ConnectToListedServer(int32_t index) override;
    void PostChatMessage(const std::u16string& text, int32_t kind) override;
    std::u16string LocalChatName() const override;

    void ResetMatchSettings() override;
    void PrepareTutorialSettings() override;
    void SetLocalPlayerLevelLoaded(bool loaded) override;

    bool HasWizMenu() const override;
    bool MenuVisible() const override;
    void SetMenuVisible(bool visible) override;
    void ShowMenu() override;
    void HideMenu() override;
    void MenuUpdate() override;
    void MenuGoToPage(int32_t pageType) override;
    bool MenuEscape() const override;
    bool MenuEnter() const override;
    void ClearMenuEscapeAndEnter() override;
    void MenuResetNavigation() override;
    void MenuFillResolutionList(int32_t pageType, int32_t selectedMode) override;
    void MenuFocusButton(const std::string& buttonName) override;

    // Input: the current level's title, logo, text entry, typing sounds and mouse, the level font (WobFont),
    // and the menu's navigation and mouse.
    std::string LevelTitle() const override;
    std::string LevelKey() const override;
    bool LevelNoMenu() const override;
    void LevelSkipLogo() override;
    bool LevelFadeActive() const override;
    void LevelApplyDetailSettings() override;
    bool LevelNameEntry() const override;
    int32_t LevelNameMaxLength() const override;
    void SetLevelTypedText(const std::u16string& text) override;
    std::u16string LevelChatPrefix() const override;
    float LevelChatWidth() const override;
    void LevelPlayKeyDownSound() override;
    void LevelPlayReturnKeySound() override;
    void LevelPlayLineEndSound() override;
    void LevelPlaySpaceKeySound() override;
    void LevelPlayKeySound() override;
    bool FontHasChar(char16_t character) const override;
    float FontTextWidth(const std::u16string& text) const override;
    int32_t LocalHumanCount() const override;
    void SetMenuNavigation(TMenuNavigation flag) override;
    void MenuCheckTextEntryFocus() override;
    void MenuMouseDown(uint32_t shift, int32_t x, int32_t y) override;
    void MenuMouseMove(uint32_t shift, int32_t x, int32_t y) override;
    TLevelViewport LevelViewport() const override;
    TMyRect LevelMainLayerView() const override;
    void LevelMouseControlCharacters(int32_t x, int32_t y, bool moved) override;
    TCursorFacts LevelCursorFacts() const override;
    bool LanDiscoveryActive() const override;
    void LanAnnouncementReceived(const uint8_t* bytes, int32_t length, const std::string& address,
                                 int32_t port) override;

    // The frame of the current level, which the renderer draws.
    TLevelFrameDrawer& LevelFrame() { return FrameDrawer; }
    // Called after every frame the main loop has presented (a tool's or a test's capture); empty: nothing.
    std::function<void()> FramePresented;
    // The main window's minimise, handed to the menu when it is made.
    std::function<void()> MinimizeWindow;

    // The user folder (with its separator), where the game save is kept; empty: no game save.
    std::string UserFolder;

    TMessageDlgFirewall FirewallNotice;
    // Created with the other windows and never shown.
    TNetStatus NetStatus;

private:
    App& TheApp;
    TLevelFrameDrawer FrameDrawer;
    std::unique_ptr<TGameMan> OwnGameMan;
    std::unique_ptr<TSoundMan> OwnSoundMan;
    std::unique_ptr<TWizMenu> OwnWizMenu;
};

} // namespace wx
