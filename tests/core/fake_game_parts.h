/*
 * Stands in for the level, renderer, network, sound, matches and menu behind the one TGameParts
 * interface, so that code which drives them can run without them. Operations append their name and
 * arguments to Calls as text, while queries answer from a public field or a constant. Some
 * operations also change a field that a query reads, so that a later answer follows from an
 * earlier call, as when HideMenu makes MenuVisible false. A test sets the fields first, runs the
 * code and then reads Calls and the fields. Count and CallsFrom match whole entries, so changing
 * the wording of an entry changes what they find.
 */
#pragma once
// A fake of the game parts for the main form's tests: it records every operation the form asks for, in
// order, and answers from plain fields.

#include "core/game_parts.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace wx::test {

// One digit without a separator, so two flags run together in an entry: LevelRestart(true, false)
// is recorded as "Restart 10".
inline std::string Flag(bool value) {
    return value ? "1" : "0";
}

// Setters come in three kinds: some only record, like StartMatch; some only change a field, like
// SetClientWait and SetLevelMatchFinished; some do both, like SetInGame. A setter of the second
// kind leaves nothing in Calls, so a test has to look at its field.
class FakeParts : public TGameParts {
public:
    // In call order, and not cleared by any method here. A test that cares only about later calls
    // clears it or cuts it with CallsFrom.
    std::vector<std::string> Calls;
    // Both the table's count and its names come from this vector, so a test replaces it to get a
    // longer, shorter or empty table.
    std::vector<std::string> Levels = {"L0.map", "L1.map", "L2.map"};
    // Runs inside each play step, so that a test can act in the middle of a tick.
    std::function<void(int32_t tick)> OnPlayStep;

    // InitNetwork only records its call and does not set this, so a test that needs a network sets
    // the field itself. CloseNetwork resets it.
    bool Network = false;
    bool Level = true;
    float Speed = 1.0f;
    // Raised by one in each LevelPlayStep; LevelSoundStep is worked out from it.
    int32_t Tick = 0;
    bool Slave = false;
    bool Authority = false;
    bool NetGame = false;
    // Follows SetInGame alone: StartMatch and FinishMatch are recorded but leave it as it is.
    bool Match = false;
    bool IsPaused = false;
    bool Waiting = false;
    bool AllLoaded = false;
    int32_t Ahead = 0;
    int32_t Wait = 0;
    // DecideWinner returns this as it stands and works nothing out from the other fields.
    int32_t Winner = -1;
    bool Profile = false;
    int32_t ServerCount = 0;
    bool MatchFinished = false;
    // ShowFirewallNotice sets this and NoticeShown together, and nothing here clears either. A
    // test plays a notice that was closed again by clearing this one alone.
    bool NoticeVisible = false;
    bool NoticeShown = false;
    bool MenuShown = false;
    // A request set by a test stays until LevelHandOverTransition clears it, so code that hands
    // over once does not see the same request again.
    bool Capture = false;
    // The machine can make the renderer's device, and creating it succeeds.
    bool Graphics = true;
    bool DeviceMade = true;

    // Compares the whole entry, arguments included: after LanTick(2), Count("LanTick 2") is 1 but
    // Count("LanTick") is 0.
    int32_t Count(const std::string& call) const {
        return static_cast<int32_t>(std::count(Calls.begin(), Calls.end(), call));
    }
    // The calls from the first one equal to `from` on.
    std::vector<std::string> CallsFrom(const std::string& from) const {
        // With no matching entry, find gives end() and the result is empty, so a call that never
        // came shows up as a failed comparison.
        auto first = std::find(Calls.begin(), Calls.end(), from);
        return std::vector<std::string>(first, Calls.end());
    }

    int32_t LevelTableCount() const override { return static_cast<int32_t>(Levels.size()); }
    std::string LevelTableFile(int32_t index) const override {
        // An index outside the table gives a made-up name instead of reading past the vector: with
        // the three default levels, 3 gives "entry3" and -1 gives "entry-1".
        return index >= 0 && index < LevelTableCount() ? Levels[static_cast<size_t>(index)]
                                                       : "entry" + std::to_string(index);
    }
    bool GraphicsAvailable() const override { return Graphics; }
    bool CreateDevice(int32_t width, int32_t height) override {
        // Recorded before the answer is given, so attempts that fail because DeviceMade is false
        // are counted too.
        Calls.push_back("CreateDevice " + std::to_string(width) + "x" + std::to_string(height));
        return DeviceMade;
    }
    void ReleaseDevice() override { Calls.push_back("ReleaseDevice"); }
    void CreateSoundMan() override { Calls.push_back("CreateSoundMan"); }
    void CreateGameMan() override { Calls.push_back("CreateGameMan"); }
    void CreateWizMenu() override { Calls.push_back("CreateWizMenu"); }
    void InitNetwork() override { Calls.push_back("InitNetwork"); }
    bool HasNetwork() const override { return Network; }
    void DispatchNetMessages(int32_t limit) override {
        Calls.push_back("DispatchNetMessages " + std::to_string(limit));
    }
    void LanTick(int32_t steps) override { Calls.push_back("LanTick " + std::to_string(steps)); }
    bool ProbeFirewall(int32_t port) override {
        Calls.push_back("ProbeFirewall " + std::to_string(port));
        // The same answer for each port, so a caller's branch for false is not reached through
        // this fake.
        return true;
    }
    void ShowFirewallNotice() override {
        Calls.push_back("ShowFirewallNotice");
        NoticeVisible = true;
        NoticeShown = true;
    }
    bool FirewallNoticeVisible() const override { return NoticeVisible; }
    bool FirewallNoticeShown() const override { return NoticeShown; }
    void CloseNetwork() override {
        Calls.push_back("CloseNetwork");
        // HasNetwork answers false from here on, so a caller that asks again within the same tick
        // already sees the network gone.
        Network = false;
    }
    bool HasLevel() const override { return Level; }
    float LevelGameSpeed() const override { return Speed; }
    void SetLevelGameSpeed(float speed) override {
        Speed = speed;
        // std::to_string writes a float with six decimals, so a speed of 0.5 is recorded as
        // "SetLevelGameSpeed 0.500000" and expected texts need the zeros.
        Calls.push_back("SetLevelGameSpeed " + std::to_string(speed));
    }
    int32_t LevelTick() const override { return Tick; }
    // True at ticks 0, 4, 8 and so on. From the default start, the fourth play step is the first
    // one after which it is true again.
    bool LevelSoundStep() const override { return Tick % 4 == 0; }
    bool LevelReplayMode() const override { return false; }
    bool LevelMatchFinished() const override { return MatchFinished; }
    void SetLevelMatchFinished(bool finished) override { MatchFinished = finished; }
    int32_t LevelFinishHold() const override { return 0; }
    TLevelCountdown LevelCountdown() const override { return {}; }
    bool LevelCaptureRequested() const override { return Capture; }
    int32_t LevelRecordedLength() const override { return 0; }
    // The tick is raised and the entry written before the hook runs. The hook therefore sees the
    // new number, 1 on the first step from the default start, and calls made inside it land after
    // their "PlayStep".
    void LevelPlayStep() override {
        ++Tick;
        Calls.push_back("PlayStep");
        // Calling an empty std::function throws std::bad_function_call, and tests without a hook
        // leave it empty.
        if (OnPlayStep) {
            OnPlayStep(Tick);
        }
    }
    void LevelHandOverTransition() override {
        Calls.push_back("HandOverTransition");
        Capture = false;
    }
    void LevelUpdateSounds(int32_t steps) override { Calls.push_back("UpdateSounds " + std::to_string(steps)); }
    void LevelCheckRestartTimer() override { Calls.push_back("CheckRestartTimer"); }
    void LevelRestart(bool replay, bool keepCheckpoint) override {
        Calls.push_back("Restart " + Flag(replay) + Flag(keepCheckpoint));
    }
    void LevelStartFade(uint32_t fromColor, uint32_t toColor, int32_t steps, const std::string& action) override {
        std::ostringstream text;
        // Colours are written in hex without prefix or leading zeros, and std::dec is needed
        // before the steps because std::hex stays in force. A fade from 0xFF000000 to 0 in 30
        // steps with the action "go" gives "StartFade ff000000 0 30 'go'".
        text << "StartFade " << std::hex << fromColor << " " << toColor << std::dec << " " << steps << " '" << action
             << "'";
        Calls.push_back(text.str());
    }
    void LevelSetAllBots() override { Calls.push_back("SetAllBots"); }
    void LevelShowFirstLogo() override { Calls.push_back("ShowFirstLogo"); }
    void LevelUpdateChatPanel(int32_t steps) override { Calls.push_back("UpdateChatPanel " + std::to_string(steps)); }
    void LevelDrawLoadingScreen(int32_t progress) override {
        Calls.push_back("DrawLoadingScreen " + std::to_string(progress));
    }
    bool LevelChatOpen() const override { return false; }
    void LevelOpenChatInput() override { Calls.push_back("OpenChatInput"); }
    std::u16string LevelTypedText() const override { return {}; }
    void LevelCloseChatInput() override { Calls.push_back("CloseChatInput"); }
    // The text is left out of the entry, here and in PostChatMessage, so Calls shows that the call
    // came but not with which text.
    void SetLevelChatPrefix(const std::u16string&) override { Calls.push_back("SetLevelChatPrefix"); }
    void SetLoadingFades(bool fadeIn, bool fadeOut) override {
        Calls.push_back("SetLoadingFades " + Flag(fadeIn) + Flag(fadeOut));
    }
    void SetMatchInformation(bool show) override { Calls.push_back("SetMatchInformation " + Flag(show)); }
    void RenderFrame() override { Calls.push_back("RenderFrame"); }
    void FadeOutMusic(int32_t milliseconds) override {
        Calls.push_back("FadeOutMusic " + std::to_string(milliseconds));
    }
    void PlayTutorialMusic() override { Calls.push_back("PlayTutorialMusic"); }
    void NextMusicTrack() override { Calls.push_back("NextMusicTrack"); }
    void StopSoundsOfLevel() override { Calls.push_back("StopSoundsOfLevel"); }
    bool HasGameMan() const override { return true; }
    bool LoadLevel(const std::string& fileName) override {
        // Succeeds for names that are not in Levels too, and does not touch Level, so HasLevel
        // answers the same before and after.
        Calls.push_back("LoadLevel " + fileName);
        return true;
    }
    void SetOtherSlotActive() override { Calls.push_back("SetOtherSlotActive"); }
    void SwapToOtherLevel() override { Calls.push_back("SwapToOtherLevel"); }
    bool IsNetworkSlave() const override { return Slave; }
    bool IsAuthority() const override { return Authority; }
    bool NetworkGame() const override { return NetGame; }
    bool InMatch() const override { return Match; }
    bool Paused() const override { return IsPaused; }
    bool ServerMode() const override { return false; }
    bool ServerListReceived() const override { return false; }
    int32_t ServerListCount() const override { return ServerCount; }
    bool WaitingForPlayers() const override { return Waiting; }
    void StopWaitingForPlayers() override { Calls.push_back("StopWaitingForPlayers"); }
    bool AllRemotePlayersLoaded() override { return AllLoaded; }
    int32_t FramesAhead() const override { return Ahead; }
    int32_t ClientWait() const override { return Wait; }
    void SetClientWait(int32_t steps) override { Wait = steps; }
    void SendClientInput(int32_t step) override { Calls.push_back("SendClientInput " + std::to_string(step)); }
    void RequestMissingFrames(int32_t steps) override {
        Calls.push_back("RequestMissingFrames " + std::to_string(steps));
    }
    void PingDedicatedServer(int32_t steps) override {
        Calls.push_back("PingDedicatedServer " + std::to_string(steps));
    }
    void SendPeriodicSync(int32_t row) override { Calls.push_back("SendPeriodicSync " + std::to_string(row)); }
    void SendCountdown(int32_t remaining, int32_t length) override {
        Calls.push_back("SendCountdown " + std::to_string(remaining) + " " + std::to_string(length));
    }
    int32_t DecideWinner() override { return Winner; }
    void FinishMatch() override { Calls.push_back("FinishMatch"); }
    void SetInGame(bool inGame) override {
        Match = inGame;
        Calls.push_back("SetInGame " + Flag(inGame));
    }
    void StartMatch(bool load) override { Calls.push_back("StartMatch " + Flag(load)); }
    bool HasProfile() const override { return Profile; }
    bool ProfilePractice() const override { return true; }
    void StartChallenge(bool load, bool practice) override {
        Calls.push_back("StartChallenge " + Flag(load) + Flag(practice));
    }
    bool MatchPractice() const override { return false; }
    void ConnectManual(const std::string& address, const std::string& port) override {
        Calls.push_back("ConnectManual " + address + ":" + port);
    }
    void ConnectToListedServer(int32_t index) override {
        Calls.push_back("ConnectToListedServer " + std::to_string(index));
    }
    void PostChatMessage(const std::u16string&, int32_t) override { Calls.push_back("PostChatMessage"); }
    std::u16string LocalChatName() const override { return u"me"; }
    void ResetMatchSettings() override { Calls.push_back("ResetMatchSettings"); }
    void PrepareTutorialSettings() override { Calls.push_back("PrepareTutorialSettings"); }
    void SetLocalPlayerLevelLoaded(bool loaded) override {
        Calls.push_back("SetLocalPlayerLevelLoaded " + Flag(loaded));
    }
    bool HasWizMenu() const override { return true; }
    bool MenuVisible() const override { return MenuShown; }
    // Changes the same field as ShowMenu and HideMenu but writes no entry, so Calls tells the two
    // ways of switching the menu apart.
    void SetMenuVisible(bool visible) override { MenuShown = visible; }
    void ShowMenu() override {
        MenuShown = true;
        Calls.push_back("ShowMenu");
    }
    void HideMenu() override {
        MenuShown = false;
        Calls.push_back("HideMenu");
    }
    void MenuUpdate() override { Calls.push_back("MenuUpdate"); }
    void MenuGoToPage(int32_t pageType) override { Calls.push_back("MenuGoToPage " + std::to_string(pageType)); }
    bool MenuEscape() const override { return false; }
    bool MenuEnter() const override { return false; }
    // Only recorded: MenuEscape and MenuEnter are fixed at false, so there is nothing to clear.
    void ClearMenuEscapeAndEnter() override { Calls.push_back("ClearMenuEscapeAndEnter"); }
    void MenuResetNavigation() override { Calls.push_back("MenuResetNavigation"); }
    void MenuFillResolutionList(int32_t pageType, int32_t selectedMode) override {
        Calls.push_back("MenuFillResolutionList " + std::to_string(pageType) + " " + std::to_string(selectedMode));
    }
    void MenuFocusButton(const std::string& buttonName) override { Calls.push_back("MenuFocusButton " + buttonName); }
};

} // namespace wx::test
