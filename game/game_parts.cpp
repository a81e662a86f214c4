/*
 * Connects the application's main loop and frame drawing to the game's global objects: levels,
 * game manager, menu, sound manager, network and match settings. TWobbixParts creates and owns the
 * sound manager, game manager and menu, publishes each through a global pointer, and tears them
 * down in a fixed order. TLevelFrameDrawer offers the level operations needed while a frame is
 * drawn, for the current level or the one in the other slot. Methods typically test the global
 * they need and then forward the call, or answer with a neutral value when it is absent, so
 * callers can run before a level or manager exists.
 */
#include "game/game_parts.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/setup.h"
#include "core/texts.h"
#include "core/trace.h"
#include "game/game_man.h"
#include "game/level_table.h"
#include "game/menu.h"
#include "game/wob_profile.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/effects.h"
#include "media/layers.h"
#include "media/lights.h"
#include "media/mdx.h"
#include "media/sounds.h"
#include "media/wob_font.h"
#include "net/dx_network.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "world/wobbixs_man.h"

#include <algorithm>

namespace wx {

// The notice's callback captures the application by reference and the frame drawer keeps its
// address, so the application must outlive this object. The callback turns the application's tick
// back on.
TWobbixParts::TWobbixParts(App& app) : FirewallNotice([&app] { app.SetTickEnabled(true); }), TheApp(app) {
    // Traced functions pass their own offset from TraceGameParts, starting at 0 here and reaching
    // 161 at the end. A new function needs an unused offset, or its trace entry cannot be told
    // from another's.
    Trace(TraceGameParts + 0);
    FrameDrawer.Window = &app;
}

// Takes the parts down in dependency order: device, menu, game manager, sounds. A global is
// cleared before the object behind it is destroyed, so code that runs during the destruction and
// tests the global sees null instead of a half-destroyed object.
TWobbixParts::~TWobbixParts() {
    Trace(TraceGameParts + 1);
    ReleaseDevice();
    // The global is cleared when it still refers to the menu owned here; a different menu
    // published in the meantime keeps its place. The game manager and sound manager below follow
    // the same rule.
    if (WizMenu == OwnWizMenu.get()) {
        WizMenu = nullptr;
    }
    // The hooks are emptied only if this object made a menu, because CreateWizMenu is where they
    // were installed. An instance that never created one leaves hooks set elsewhere alone.
    if (OwnWizMenu != nullptr) {
        TLevel::FrameHooks.DrawMenu = {};
        TLevel::FrameHooks.FitMenuToScreen = {};
        TLevel::FrameHooks.MenuFrameCount = {};
        TLevel::FrameHooks.ClearMenuConfirmEscape = {};
        wx::SelectLanguageFromSettings = nullptr;
    }
    OwnWizMenu.reset();
    // The game manager goes after the menu and before the sound manager, so the sound manager is
    // still there while the game manager's destructor runs.
    if (GameMan == OwnGameMan.get()) {
        GameMan = nullptr;
    }
    OwnGameMan.reset();
    // The sounds go after the game manager and the level that made them: the buffers are given back and the
    // levels' sounds freed before the manager itself goes.
    if (OwnSoundMan != nullptr) {
        // Buffers are released before the levels' sounds are freed, and both happen while the
        // global SoundMan is still set and the manager is still whole.
        OwnSoundMan->ReleaseSampleBuffers();
        OwnSoundMan->FreeLevelSounds();
    }
    if (SoundMan == OwnSoundMan.get()) {
        SoundMan = nullptr;
    }
    OwnSoundMan.reset();
}

int32_t TWobbixParts::LevelTableCount() const {
    Trace(TraceGameParts + 2);
    return NetGameLevelCount;
}

// Looks the map file up by its row in the net game level table. Valid rows run from 0 to
// LevelTableCount() - 1; with a count of 5, index 4 gives a file name while -1 and 5 give an empty
// string.
std::string TWobbixParts::LevelTableFile(int32_t index) const {
    Trace(TraceGameParts + 3);
    // The negative test must come before the cast to size_t further down, which would turn -1 into
    // a huge index.
    if (index < 0 || index >= NetGameLevelCount) {
        return {};
    }
    return NetGameLevels()[static_cast<size_t>(index)].MapFile;
}

namespace {

// The view of local human player localIndex in client pixels; false when the match has no such player.
bool LocalPlayerRect(int32_t localIndex, TPlayerViewport& rect) {
    Trace(TraceGameParts + 4);
    // Missing settings and a missing player both end up as a null pointer, so one test covers the
    // two cases. The caller's rect is left untouched on failure, and both callers return early
    // without reading it.
    const TMultiPlayer* player = MatchSettings != nullptr ? MatchSettings->LocalPlayer(localIndex) : nullptr;
    if (player == nullptr) {
        return false;
    }
    MatchSettings->GetPlayerViewport(player, rect);
    return true;
}

} // namespace

bool TLevelFrameDrawer::HasLevel() const {
    Trace(TraceGameParts + 5);
    return CurrentLevel != nullptr;
}

// False means either that no level exists or that the level has finished loading. Code that must
// tell these apart has to ask HasLevel as well.
bool TLevelFrameDrawer::LevelLoading() const {
    Trace(TraceGameParts + 6);
    return CurrentLevel != nullptr && CurrentLevel->Loading;
}

float TLevelFrameDrawer::CameraAngle() const {
    Trace(TraceGameParts + 7);
    return CurrentLevel != nullptr ? CurrentLevel->CameraAngle : 0.0f;
}

void TLevelFrameDrawer::DrawSkyGradient() {
    Trace(TraceGameParts + 8);
    // The sky's gradient fills the view behind everything, drawn as the view begins.
    if (CurrentLevel != nullptr && CurrentLevel->Sky != nullptr) {
        CurrentLevel->Sky->DrawGradient();
    }
}

int32_t TLevelFrameDrawer::LocalHumanCount() const {
    Trace(TraceGameParts + 9);
    return MatchSettings != nullptr ? MatchSettings->LocalHumanCount() : 0;
}

// Fills both outputs on success and neither on failure. The character number handed back is simply
// the local player's index, so index 1 gives characterNumber 1, whatever that player's position
// among the match's other players.
bool TLevelFrameDrawer::LocalPlayerView(int32_t index, GfxViewport& viewport, int32_t& characterNumber) const {
    Trace(TraceGameParts + 10);
    TPlayerViewport rect;
    if (!LocalPlayerRect(index, rect)) {
        return false;
    }
    viewport = GfxViewport{rect.X, rect.Y, rect.Width, rect.Height};
    characterNumber = index;
    return true;
}

// The player number goes to the level unchecked; the range is the level's concern.
void TLevelFrameDrawer::FollowPlayer(int32_t player) {
    Trace(TraceGameParts + 11);
    if (CurrentLevel != nullptr) {
        CurrentLevel->FollowPlayer(player);
    }
}

void TLevelFrameDrawer::RenderLevel(bool drawMenu) {
    Trace(TraceGameParts + 12);
    if (CurrentLevel != nullptr) {
        CurrentLevel->RenderFrame(drawMenu);
    }
}

// Advances the game's own cursor and then sets the system cursor from the outcome: an action of
// Keep shows it, and every other action hides it. GameMouse.DrawCursor() therefore has to run once
// per drawn cursor, not once per query. Without a window neither step happens.
void TLevelFrameDrawer::DrawCursor() {
    Trace(TraceGameParts + 13);
    if (Window == nullptr) {
        return;
    }
    // A cursor hidden while the mouse rested comes back as soon as it moves again.
    Window->SetSystemCursorVisible(GameMouse.DrawCursor().Action == TCursorAction::Keep);
}

void TLevelFrameDrawer::BeforeRender() {
    Trace(TraceGameParts + 14);
    if (CurrentLevel != nullptr) {
        CurrentLevel->BeforeRender();
    }
}

// The light list is tested apart from the level because a level can exist without one; in that
// case the rectangle is ignored.
void TLevelFrameDrawer::EnableLightsForRect(const TMyRect& rect, int32_t layer) {
    Trace(TraceGameParts + 15);
    if (CurrentLevel != nullptr && CurrentLevel->LightList != nullptr) {
        CurrentLevel->LightList->EnableForRect(rect, layer);
    }
}

namespace {

// Resolves a slot to a level for the transition methods below. The current level comes from its
// own global, while the other one belongs to the game manager, so without a manager the other slot
// counts as empty. The result may be null and has to be tested by the caller.
TLevel* LevelOfSlot(TLevelSlot slot) {
    if (slot == TLevelSlot::Current) {
        return CurrentLevel;
    }
    return GameMan != nullptr ? GameMan->OtherLevel : nullptr;
}

} // namespace

bool TLevelFrameDrawer::HasOtherLevel() const {
    Trace(TraceGameParts + 16);
    return LevelOfSlot(TLevelSlot::Other) != nullptr;
}

// Takes a snapshot of the slot's transition state by value, so later changes to the level do not
// show in a result already returned. An empty slot gives a default-constructed transition.
TFrameTransition TLevelFrameDrawer::Transition(TLevelSlot slot) const {
    Trace(TraceGameParts + 17);
    const TLevel* level = LevelOfSlot(slot);
    if (level == nullptr) {
        return {};
    }
    // The initialiser is positional and must keep the order of TFrameTransition's fields. The
    // replay flag is stored as a byte of 1 or 0.
    return TFrameTransition{level->TransitionCapture, level->TransitionCapture2, level->TransitionKind,
                            level->TransitionTarget, static_cast<uint8_t>(level->ReplayMode ? 1 : 0)};
}

// Writes both flags together: out goes to TransitionCapture and in to TransitionCapture2. To
// change one of them, read the current pair with Transition first and pass the other back
// unchanged.
void TLevelFrameDrawer::SetTransitionFlags(TLevelSlot slot, bool out, bool in) {
    Trace(TraceGameParts + 18);
    if (TLevel* level = LevelOfSlot(slot); level != nullptr) {
        level->TransitionCapture = out;
        level->TransitionCapture2 = in;
    }
}

// An empty string is the answer for an empty slot, so it cannot by itself distinguish a missing
// level from one that has no file name.
std::string TLevelFrameDrawer::LevelFileName(TLevelSlot slot) const {
    Trace(TraceGameParts + 19);
    const TLevel* level = LevelOfSlot(slot);
    return level != nullptr ? level->FileName : std::string();
}

void TLevelFrameDrawer::DrawCenterMessage() {
    Trace(TraceGameParts + 20);
    if (CurrentLevel != nullptr) {
        CurrentLevel->DrawCenterMessage();
    }
}

void TLevelFrameDrawer::CaptureTransition() {
    Trace(TraceGameParts + 21);
    if (CurrentLevel != nullptr) {
        CurrentLevel->CaptureTransition();
    }
}

void TLevelFrameDrawer::SwapToOtherLevel() {
    Trace(TraceGameParts + 22);
    if (GameMan != nullptr) {
        GameMan->SwapToOtherLevel();
    }
}

// Drops the load's result, unlike TWobbixParts::LoadLevel, which returns it. A frame that needs to
// know whether loading worked must look at the level afterwards.
void TLevelFrameDrawer::LoadLevel(const std::string& fileName) {
    Trace(TraceGameParts + 23);
    if (GameMan != nullptr) {
        GameMan->LoadLevel(fileName, 0);
    }
}

// Any non-zero mode becomes true for the level's replay argument, so 1 and 2 act alike and 0
// restarts without replay. The checkpoint is not kept on this path; TWobbixParts::LevelRestart
// lets the caller choose.
void TLevelFrameDrawer::RestartLevel(uint8_t restartMode) {
    Trace(TraceGameParts + 24);
    if (CurrentLevel != nullptr) {
        CurrentLevel->Restart(restartMode != 0, false);
    }
}

// Centres the transition on the level's first character, for example at (320, 200) when its
// CenterX and CenterY hold those values. A level without characters uses the point (0, 0), so the
// transition still starts.
void TLevelFrameDrawer::StartTransitionAtFirstCharacter(int32_t kind) {
    Trace(TraceGameParts + 25);
    if (CurrentLevel == nullptr) {
        return;
    }
    const TWobbix* first = CurrentLevel->FirstCharacter();
    const TMyPoint centre = first != nullptr ? TMyPoint{first->CenterX, first->CenterY} : TMyPoint{0.0f, 0.0f};
    CurrentLevel->StartTransition(kind, centre, 0, {}, 0);
}

void TLevelFrameDrawer::FinishTeleport() {
    Trace(TraceGameParts + 26);
    if (CurrentLevel != nullptr) {
        CurrentLevel->FinishTeleport();
    }
}

// Works on either slot, so a transition can be cancelled on the level that is not current as well.
void TLevelFrameDrawer::CancelTransition(TLevelSlot slot) {
    Trace(TraceGameParts + 27);
    if (TLevel* level = LevelOfSlot(slot); level != nullptr) {
        level->CancelTransition();
    }
}

// Checks the libraries against the renderer's device if there is one. Otherwise a temporary device
// is used and destroyed on return, so the question can be asked before CreateDevice without
// leaving a device behind in the renderer.
bool TWobbixParts::GraphicsAvailable() const {
    Trace(TraceGameParts + 28);
    if (MDX.Device() != nullptr) {
        return CheckDirectXLibraries(*MDX.Device());
    }
    GlDevice probe;
    return CheckDirectXLibraries(probe);
}

// Makes the rendering device for the application's window. The device object is created on the
// first call and reused later, since ReleaseDevice leaves it in place. On failure the object stays
// set, so another call can try again, perhaps with a different size.
bool TWobbixParts::CreateDevice(int32_t width, int32_t height) {
    Trace(TraceGameParts + 29);
    // The renderer needs a device object before MDX.CreateDevice can work on it. Replacing an
    // existing one here would throw away the object a display switch relies on.
    if (MDX.Device() == nullptr) {
        MDX.SetDevice(std::make_unique<GlDevice>());
    }
    if (MDX.CreateDevice(width, height, TheApp.NativeWindow()) != MdxOk) {
        return false;
    }
    // Resources are restored only once the new device exists, since they are made on it. This runs
    // on the first creation too, not just after a switch.
    MDX.RestoreResources();
    return true;
}

void TWobbixParts::ReleaseDevice() {
    Trace(TraceGameParts + 30);
    // The device object stays: a display switch makes the device again on it, and the shut-down lets it go
    // with the renderer's other connections while the window still exists.
    MDX.ReleaseDevice();
}

// Resets an existing device to a new size and never creates one; without a created device the
// answer is false and the caller has to go through CreateDevice.
bool TWobbixParts::ResetDevice(int32_t width, int32_t height) {
    Trace(TraceGameParts + 31);
    if (MDX.Device() == nullptr || !MDX.IsCreated()) {
        return false;
    }
    // Success needs both the reset's own result and a device that still counts as created
    // afterwards. The second test is evaluated only if the reset reported no error.
    return MDX.ResetDevice(width, height, TheApp.NativeWindow()) == MdxOk && MDX.IsCreated();
}

void TWobbixParts::SetDeviceViewport(int32_t left, int32_t top, int32_t width, int32_t height) {
    Trace(TraceGameParts + 32);
    MDX.SetViewport(left, top, width, height);
}

// Passes two sizes on: the screen's own and a corrected one. This sets the level's idea of its
// view, while SetDeviceViewport sets the renderer's; changing one does not change the other.
void TWobbixParts::LevelSetViewport(int32_t screenWidth, int32_t screenHeight, int32_t correctedWidth,
                                    int32_t correctedHeight) {
    Trace(TraceGameParts + 33);
    if (CurrentLevel != nullptr) {
        CurrentLevel->SetViewport(screenWidth, screenHeight, correctedWidth, correctedHeight);
    }
}

// The character manager is tested separately, because the level object may be there without it.
void TWobbixParts::LevelUpdateCameras() {
    Trace(TraceGameParts + 34);
    if (CurrentLevel != nullptr && CurrentLevel->Wobbixs != nullptr) {
        CurrentLevel->Wobbixs->UpdateCameras();
    }
}

// Gives the same rectangle as TLevelFrameDrawer::LocalPlayerView, since both go through
// LocalPlayerRect. A default-constructed viewport stands for a missing player, so callers that
// must be sure can compare the index with LocalHumanCount.
TLevelViewport TWobbixParts::LocalPlayerViewport(int32_t localIndex) const {
    Trace(TraceGameParts + 35);
    TPlayerViewport rect;
    if (!LocalPlayerRect(localIndex, rect)) {
        return {};
    }
    return TLevelViewport{rect.X, rect.Y, rect.Width, rect.Height};
}

// Creates the sound manager once; further calls change nothing, so settings altered afterwards are
// not picked up here. Setup and MassFile should be ready beforehand if their values are to count.
void TWobbixParts::CreateSoundMan() {
    Trace(TraceGameParts + 36);
    if (OwnSoundMan != nullptr) {
        return;
    }
    // Sound is on unless the settings exist and say otherwise: no Setup gives true, and a Setup
    // with SoundsOn false gives false.
    const bool soundOn = Setup == nullptr || Setup->SoundsOn;
    const std::string dataRoot = MassFile != nullptr ? MassFile->DataRoot() : std::string{};
    // The audio device is handed over to the sound manager, which owns it from here on; this class
    // keeps no pointer to it.
    OwnSoundMan =
        std::make_unique<TSoundMan>(dataRoot, std::make_unique<TAudioDevice>(TAudioDevice::OpenDefault(soundOn)));
    SoundMan = OwnSoundMan.get();
    // Made after a level, the manager takes the current one; the game manager keeps it up to date.
    SoundMan->ActiveLevel = CurrentLevel;
}

// Creates the game manager once. UserFolder must be set before the first call, since the save path
// is worked out here and a later call returns early. With an empty folder the manager receives an
// empty path.
void TWobbixParts::CreateGameMan() {
    Trace(TraceGameParts + 37);
    if (OwnGameMan != nullptr) {
        return;
    }
    // The profiles are kept in the game save of the user folder.
    OwnGameMan = std::make_unique<TGameMan>(UserFolder.empty() ? std::string() : GameSavePath(UserFolder));
    GameMan = OwnGameMan.get();
}

// Creates the menu once and connects it to the language switch and to the level's frame hooks. The
// destructor undoes exactly these connections, so a hook added here needs a matching line there.
void TWobbixParts::CreateWizMenu() {
    Trace(TraceGameParts + 38);
    if (OwnWizMenu != nullptr) {
        return;
    }
    OwnWizMenu = std::make_unique<TWizMenu>();
    // The global is set before Create runs, so code reached from Create that looks for WizMenu
    // already finds this menu.
    WizMenu = OwnWizMenu.get();
    WizMenu->Create(MassFile != nullptr ? MassFile->DataRoot() : std::string{});
    WizMenu->MinimizeWindow = MinimizeWindow;
    // A change of language shows the same page in the new language's layer.
    wx::SelectLanguageFromSettings = [] {
        // The callbacks installed here capture nothing and read the global WizMenu when they are
        // called. They therefore follow whichever menu is published at that moment and do nothing
        // once the pointer is cleared.
        if (WizMenu != nullptr) {
            WizMenu->SelectLanguageFromSettings();
        }
    };
    // The level's frame draws the menu near its end, and the on-screen display lays itself out in the
    // menu's units.
    TLevel::FrameHooks.DrawMenu = [] {
        if (WizMenu != nullptr) {
            WizMenu->Draw();
        }
    };
    TLevel::FrameHooks.FitMenuToScreen = [] {
        if (WizMenu != nullptr) {
            WizMenu->FitToScreen();
        }
    };
    // Hands the level the menu's step counter; without a menu it reads 0.
    TLevel::FrameHooks.MenuFrameCount = [] { return WizMenu != nullptr ? WizMenu->MenuSteps : 0; };
    TLevel::FrameHooks.ClearMenuConfirmEscape = [] {
        if (WizMenu != nullptr) {
            // Clears the same two flags as ClearMenuEscapeAndEnter, but can be reached from the
            // level's code, which only knows the hook. The other navigation flags stay as they
            // are.
            WizMenu->NavConfirm = false;
            WizMenu->NavEscape = false;
        }
    };
}

// Needs CreateGameMan to have run; before that the call has no effect, and HasNetwork tells
// afterwards whether a session object exists.
void TWobbixParts::InitNetwork() {
    Trace(TraceGameParts + 39);
    if (GameMan != nullptr) {
        GameMan->InitNetwork();
    }
}

bool TWobbixParts::HasNetwork() const {
    Trace(TraceGameParts + 40);
    return Network != nullptr;
}

void TWobbixParts::DispatchNetMessages(int32_t limit) {
    Trace(TraceGameParts + 41);
    if (Network != nullptr) {
        // The wx:: qualifier is needed: inside this method the plain name finds the member
        // function, which hides the free function that takes the network object.
        wx::DispatchNetMessages(*Network, limit);
    }
}

void TWobbixParts::LanTick(int32_t steps) {
    Trace(TraceGameParts + 42);
    if (Network != nullptr) {
        Network->LanTick(steps);
    }
}

// Tests a port by hosting a short-lived session on it and reports whether hosting succeeded.
bool TWobbixParts::ProbeFirewall(int32_t port) {
    Trace(TraceGameParts + 43);
    // A session of its own, so that the probe leaves no trace in the game's session.
    auto probe = std::make_unique<TICSNetwork>();
    int32_t result = probe->Host(u"", u"", true, 0, port);
    // The session is closed whatever the result, so a probe that succeeded does not go on
    // occupying the port. The result was stored beforehand and is not affected by the closing.
    probe->CloseSession();
    return result == NetResultOk;
}

void TWobbixParts::ShowFirewallNotice() {
    Trace(TraceGameParts + 44);
    FirewallNotice.FormShow();
}

bool TWobbixParts::FirewallNoticeVisible() const {
    Trace(TraceGameParts + 45);
    return FirewallNotice.Visible();
}

bool TWobbixParts::FirewallNoticeShown() const {
    Trace(TraceGameParts + 46);
    return FirewallNotice.Shown;
}

// Closes the session first and then lets the game manager free the network. The order matters,
// because the session must be closed while its object still exists. The two tests are independent,
// so either part may be missing.
void TWobbixParts::CloseNetwork() {
    Trace(TraceGameParts + 47);
    if (Network != nullptr) {
        Network->CloseSession();
    }
    if (GameMan != nullptr) {
        GameMan->FreeNetwork();
    }
}

bool TWobbixParts::HasLevel() const {
    Trace(TraceGameParts + 48);
    return CurrentLevel != nullptr;
}

// Without a level the speed reads 0, and SetLevelGameSpeed drops its value instead of saving it
// for the next level. The other level getters and setters below treat a missing level in the same
// way.
float TWobbixParts::LevelGameSpeed() const {
    Trace(TraceGameParts + 49);
    return CurrentLevel != nullptr ? CurrentLevel->GameSpeed : 0.0f;
}

void TWobbixParts::SetLevelGameSpeed(float speed) {
    Trace(TraceGameParts + 50);
    if (CurrentLevel != nullptr) {
        CurrentLevel->GameSpeed = speed;
    }
}

int32_t TWobbixParts::LevelTick() const {
    Trace(TraceGameParts + 51);
    return CurrentLevel != nullptr ? CurrentLevel->Tick : 0;
}

bool TWobbixParts::LevelSoundStep() const {
    Trace(TraceGameParts + 52);
    return CurrentLevel != nullptr && CurrentLevel->SoundStep;
}

bool TWobbixParts::LevelReplayMode() const {
    Trace(TraceGameParts + 53);
    return CurrentLevel != nullptr && CurrentLevel->ReplayMode;
}

bool TWobbixParts::LevelMatchFinished() const {
    Trace(TraceGameParts + 54);
    return CurrentLevel != nullptr && CurrentLevel->MatchFinished;
}

void TWobbixParts::SetLevelMatchFinished(bool finished) {
    Trace(TraceGameParts + 55);
    if (CurrentLevel != nullptr) {
        CurrentLevel->MatchFinished = finished;
    }
}

int32_t TWobbixParts::LevelFinishHold() const {
    Trace(TraceGameParts + 56);
    return CurrentLevel != nullptr ? CurrentLevel->FinishHold : 0;
}

// Copies the remaining steps, the full length and the go value in the order of TLevelCountdown's
// fields; the initialiser is positional.
TLevelCountdown TWobbixParts::LevelCountdown() const {
    Trace(TraceGameParts + 57);
    if (CurrentLevel == nullptr) {
        return {};
    }
    return {CurrentLevel->CountdownLeft, CurrentLevel->CountdownLength, CurrentLevel->CountdownGo};
}

// Reads the flag that TLevelFrameDrawer::SetTransitionFlags writes through its out argument for
// the current slot.
bool TWobbixParts::LevelCaptureRequested() const {
    Trace(TraceGameParts + 58);
    return CurrentLevel != nullptr && CurrentLevel->TransitionCapture;
}

int32_t TWobbixParts::LevelRecordedLength() const {
    Trace(TraceGameParts + 59);
    return CurrentLevel != nullptr ? CurrentLevel->RecordedLength() : 0;
}

void TWobbixParts::LevelPlayStep() {
    Trace(TraceGameParts + 60);
    if (CurrentLevel != nullptr) {
        CurrentLevel->PlayStep();
    }
}

// Goes to the renderer directly and so needs no current level, unlike its neighbours.
void TWobbixParts::LevelHandOverTransition() {
    Trace(TraceGameParts + 61);
    MDX.HandOverTransition();
}

void TWobbixParts::LevelUpdateSounds(int32_t steps) {
    Trace(TraceGameParts + 62);
    if (CurrentLevel != nullptr) {
        CurrentLevel->UpdateSounds(steps);
    }
}

void TWobbixParts::LevelCheckRestartTimer() {
    Trace(TraceGameParts + 63);
    if (CurrentLevel != nullptr) {
        CurrentLevel->CheckRestartTimer();
    }
}

void TWobbixParts::LevelRestart(bool replay, bool keepCheckpoint) {
    Trace(TraceGameParts + 64);
    if (CurrentLevel != nullptr) {
        CurrentLevel->Restart(replay, keepCheckpoint);
    }
}

// The action string travels with the fade to the level unchanged. If there is no level, the fade
// does not start and the action is lost with it, so nothing may wait for it in that case.
void TWobbixParts::LevelStartFade(uint32_t fromColor, uint32_t toColor, int32_t steps, const std::string& action) {
    Trace(TraceGameParts + 65);
    if (CurrentLevel != nullptr) {
        CurrentLevel->StartFade(fromColor, toColor, steps, action);
    }
}

void TWobbixParts::LevelSetAllBots() {
    Trace(TraceGameParts + 66);
    if (CurrentLevel != nullptr) {
        CurrentLevel->SetAllBots();
    }
}

void TWobbixParts::LevelShowFirstLogo() {
    Trace(TraceGameParts + 67);
    if (CurrentLevel != nullptr) {
        CurrentLevel->ShowFirstLogo();
    }
}

void TWobbixParts::LevelUpdateChatPanel(int32_t steps) {
    Trace(TraceGameParts + 68);
    if (CurrentLevel != nullptr) {
        CurrentLevel->UpdateChatPanel(steps);
    }
}

void TWobbixParts::LevelDrawLoadingScreen(int32_t progress) {
    Trace(TraceGameParts + 69);
    if (CurrentLevel != nullptr) {
        CurrentLevel->DrawLoadingScreen(progress);
    }
}

bool TWobbixParts::LevelChatOpen() const {
    Trace(TraceGameParts + 70);
    return CurrentLevel != nullptr && CurrentLevel->ChatOpen;
}

void TWobbixParts::LevelOpenChatInput() {
    Trace(TraceGameParts + 71);
    if (CurrentLevel != nullptr) {
        CurrentLevel->OpenChatInput();
    }
}

// Returns a copy of the typed text; edits have to be written back with SetLevelTypedText. An empty
// result can mean an empty input line or no level.
std::u16string TWobbixParts::LevelTypedText() const {
    Trace(TraceGameParts + 72);
    return CurrentLevel != nullptr ? CurrentLevel->TypedText : std::u16string();
}

void TWobbixParts::LevelCloseChatInput() {
    Trace(TraceGameParts + 73);
    if (CurrentLevel != nullptr) {
        CurrentLevel->CloseChatInput();
    }
}

void TWobbixParts::SetLevelChatPrefix(const std::u16string& prefix) {
    Trace(TraceGameParts + 74);
    if (CurrentLevel != nullptr) {
        CurrentLevel->ChatPrefix = prefix;
    }
}

// These settings are stored in this object, not in the level, so they can be set before a level
// exists and survive a change of level.
void TWobbixParts::SetLoadingFades(bool fadeIn, bool fadeOut) {
    Trace(TraceGameParts + 75);
    LoaderFadeIn = fadeIn;
    LoaderFadeOut = fadeOut;
}

void TWobbixParts::SetMatchInformation(bool show) {
    Trace(TraceGameParts + 76);
    ShowMatchInformation = show;
}

void TWobbixParts::RenderFrame() {
    Trace(TraceGameParts + 77);
    MDX.RenderFrame();
    // The callback is optional and runs after the renderer's frame call has returned, never in the
    // middle of a frame.
    if (FramePresented) {
        FramePresented();
    }
}

// The music of the main loop's commands.

void TWobbixParts::FadeOutMusic(int32_t milliseconds) {
    Trace(TraceGameParts + 78);
    if (SoundMan != nullptr) {
        SoundMan->FadeOutMusic(milliseconds);
    }
}

void TWobbixParts::PlayTutorialMusic() {
    Trace(TraceGameParts + 79);
    if (SoundMan != nullptr) {
        SoundMan->PlayTutorialMusic();
    }
}

void TWobbixParts::NextMusicTrack() {
    Trace(TraceGameParts + 80);
    if (SoundMan != nullptr) {
        SoundMan->NextMusicTrack();
    }
}

void TWobbixParts::StopSoundsOfLevel() {
    Trace(TraceGameParts + 81);
    // The current level's sounds and the music stop; the other slot's level keeps its sounds.
    if (SoundMan != nullptr) {
        // The current level is passed along even when it is null, so the call is still made when
        // no level is loaded.
        SoundMan->StopSoundsOfLevel(CurrentLevel);
    }
}

bool TWobbixParts::HasGameMan() const {
    Trace(TraceGameParts + 82);
    return GameMan != nullptr;
}

// False covers both a missing game manager and a load that failed; HasGameMan separates the two.
bool TWobbixParts::LoadLevel(const std::string& fileName) {
    Trace(TraceGameParts + 83);
    return GameMan != nullptr && GameMan->LoadLevel(fileName, 0);
}

// Tells the manager to treat the level in its other slot as active, through SetActiveLevel rather
// than SwapToOtherLevel. OtherLevel is forwarded as it stands, null included.
void TWobbixParts::SetOtherSlotActive() {
    Trace(TraceGameParts + 84);
    if (GameMan != nullptr) {
        GameMan->SetActiveLevel(GameMan->OtherLevel);
    }
}

void TWobbixParts::SwapToOtherLevel() {
    Trace(TraceGameParts + 85);
    if (GameMan != nullptr) {
        GameMan->SwapToOtherLevel();
    }
}

// Without a game manager both this and IsAuthority are false, so neither can be worked out by
// negating the other.
bool TWobbixParts::IsNetworkSlave() const {
    Trace(TraceGameParts + 86);
    return GameMan != nullptr && GameMan->IsNetworkSlave();
}

bool TWobbixParts::IsAuthority() const {
    Trace(TraceGameParts + 87);
    return GameMan != nullptr && GameMan->IsAuthority();
}

bool TWobbixParts::NetworkGame() const {
    Trace(TraceGameParts + 88);
    return GameMan != nullptr && GameMan->NetworkGame;
}

bool TWobbixParts::InMatch() const {
    Trace(TraceGameParts + 89);
    return GameMan != nullptr && GameMan->InMatch;
}

bool TWobbixParts::Paused() const {
    Trace(TraceGameParts + 90);
    return GameMan != nullptr && GameMan->Paused;
}

bool TWobbixParts::ServerMode() const {
    Trace(TraceGameParts + 91);
    return GameMan != nullptr && GameMan->ServerMode;
}

bool TWobbixParts::ServerListReceived() const {
    Trace(TraceGameParts + 92);
    return GameMan != nullptr && GameMan->GameListReceived;
}

int32_t TWobbixParts::ServerListCount() const {
    Trace(TraceGameParts + 93);
    return GameMan != nullptr ? GameMan->ServerListCount() : 0;
}

bool TWobbixParts::WaitingForPlayers() const {
    Trace(TraceGameParts + 94);
    return GameMan != nullptr && GameMan->WaitingForPlayers;
}

// Clears the waiting flag and does nothing else; whether the remote players have loaded is a
// separate question, answered by AllRemotePlayersLoaded.
void TWobbixParts::StopWaitingForPlayers() {
    Trace(TraceGameParts + 95);
    if (GameMan != nullptr) {
        GameMan->WaitingForPlayers = false;
    }
}

// False without a game manager, so a loop that waits for true would not end by itself in that
// state; WaitingForPlayers is false then and can serve as the outer test.
bool TWobbixParts::AllRemotePlayersLoaded() {
    Trace(TraceGameParts + 96);
    return GameMan != nullptr && GameMan->AllRemotePlayersLoaded();
}

int32_t TWobbixParts::FramesAhead() const {
    Trace(TraceGameParts + 97);
    return GameMan != nullptr ? GameMan->FramesAhead() : 0;
}

int32_t TWobbixParts::ClientWait() const {
    Trace(TraceGameParts + 98);
    return GameMan != nullptr ? GameMan->ClientWait : 0;
}

void TWobbixParts::SetClientWait(int32_t steps) {
    Trace(TraceGameParts + 99);
    if (GameMan != nullptr) {
        GameMan->ClientWait = steps;
    }
}

// The game messages come with network play; without a session there is nobody to send them to.

void TWobbixParts::SendClientInput(int32_t step) {
    Trace(TraceGameParts + 100);
    static_cast<void>(step);
}

void TWobbixParts::RequestMissingFrames(int32_t steps) {
    Trace(TraceGameParts + 101);
    static_cast<void>(steps);
}

void TWobbixParts::PingDedicatedServer(int32_t steps) {
    Trace(TraceGameParts + 102);
    static_cast<void>(steps);
}

void TWobbixParts::SendPeriodicSync(int32_t row) {
    Trace(TraceGameParts + 103);
    static_cast<void>(row);
}

void TWobbixParts::SendCountdown(int32_t remaining, int32_t length) {
    Trace(TraceGameParts + 104);
    static_cast<void>(remaining);
    static_cast<void>(length);
}

// Returns the manager's decision, or -1 when there is no manager to decide.
int32_t TWobbixParts::DecideWinner() {
    Trace(TraceGameParts + 105);
    return GameMan != nullptr ? GameMan->DecideWinner() : -1;
}

void TWobbixParts::FinishMatch() {
    Trace(TraceGameParts + 106);
    if (GameMan != nullptr) {
        // The winner is read from the match settings, not from what DecideWinner returned, so the
        // settings must hold the right winner before this call. Without settings the manager
        // receives -1.
        GameMan->FinishMatch(MatchSettings != nullptr ? MatchSettings->Winner : -1);
    }
}

void TWobbixParts::SetInGame(bool inGame) {
    Trace(TraceGameParts + 107);
    if (GameMan != nullptr) {
        GameMan->SetInGame(inGame);
    }
}

void TWobbixParts::StartMatch(bool load) {
    Trace(TraceGameParts + 108);
    if (GameMan != nullptr) {
        GameMan->StartMatch(load);
    }
}

bool TWobbixParts::HasProfile() const {
    Trace(TraceGameParts + 109);
    return GameMan != nullptr && GameMan->SelectedProfile != nullptr;
}

// HasProfile has to come first: it proves that both the manager and its selected profile exist
// before they are dereferenced.
bool TWobbixParts::ProfilePractice() const {
    Trace(TraceGameParts + 110);
    return HasProfile() && GameMan->SelectedProfile->Practice;
}

void TWobbixParts::StartChallenge(bool load, bool practice) {
    Trace(TraceGameParts + 111);
    if (GameMan != nullptr) {
        GameMan->StartChallenge(load, practice);
    }
}

// Asks the running match's settings, whereas ProfilePractice asks the selected profile; the two
// can differ.
bool TWobbixParts::MatchPractice() const {
    Trace(TraceGameParts + 112);
    return MatchSettings != nullptr && MatchSettings->Practice;
}

void TWobbixParts::ConnectManual(const std::string& address, const std::string& port) {
    Trace(TraceGameParts + 113);
    static_cast<void>(address);
    static_cast<void>(port);
}

void TWobbixParts::ConnectToListedServer(int32_t index) {
    Trace(TraceGameParts + 114);
    static_cast<void>(index);
}

void TWobbixParts::PostChatMessage(const std::u16string& text, int32_t kind) {
    Trace(TraceGameParts + 115);
    if (GameMan != nullptr) {
        GameMan->PostChatMessage(text, kind);
    }
}

// Chooses the name shown for local chat. A player who has not joined a game uses the manager's
// PlayerName. A joined player is named by the local slot, in the match settings during a match and
// in the lobby settings otherwise.
std::u16string TWobbixParts::LocalChatName() const {
    Trace(TraceGameParts + 116);
    if (GameMan == nullptr) {
        return {};
    }
    if (!GameMan->Joined) {
        return GameMan->PlayerName;
    }
    const TGameSettings* settings = GameMan->InMatch ? MatchSettings : LobbySettings;
    // A joined player without settings or a local slot gets an empty name; there is no fallback to
    // PlayerName at this point, so callers must cope with an empty string.
    if (settings == nullptr || settings->LocalSlot == nullptr) {
        return {};
    }
    return settings->LocalSlot->Name;
}

void TWobbixParts::ResetMatchSettings() {
    Trace(TraceGameParts + 117);
    if (MatchSettings != nullptr) {
        MatchSettings->Reset();
    }
}

// Puts the match and lobby settings into the same tutorial state. Both must exist, otherwise
// neither is touched, which keeps them from drifting apart.
void TWobbixParts::PrepareTutorialSettings() {
    Trace(TraceGameParts + 118);
    if (MatchSettings == nullptr || LobbySettings == nullptr) {
        return;
    }
    MatchSettings->Reset();
    LobbySettings->Reset();
    MatchSettings->SpeedIndex = 0;
    MatchSettings->Mode = ModeTouchLast;
    // The copy comes last so that the lobby receives the speed and mode just set. Resetting either
    // side after this line would undo that.
    LobbySettings->Assign(*MatchSettings);
}

// Marks the local player's slot, if there is one. Without settings or a slot the information is
// dropped, so it has to be set again once a slot exists.
void TWobbixParts::SetLocalPlayerLevelLoaded(bool loaded) {
    Trace(TraceGameParts + 119);
    if (MatchSettings != nullptr && MatchSettings->LocalSlot != nullptr) {
        MatchSettings->LocalSlot->LevelLoaded = loaded;
    }
}

bool TWobbixParts::HasWizMenu() const {
    Trace(TraceGameParts + 120);
    return WizMenu != nullptr;
}

bool TWobbixParts::MenuVisible() const {
    Trace(TraceGameParts + 121);
    return WizMenu != nullptr && WizMenu->Visible;
}

// Writes the flag alone, while ShowMenu and HideMenu go through the menu's own methods. Use those
// when the menu should do whatever else belongs to appearing or leaving.
void TWobbixParts::SetMenuVisible(bool visible) {
    Trace(TraceGameParts + 122);
    if (WizMenu != nullptr) {
        WizMenu->Visible = visible;
    }
}

void TWobbixParts::ShowMenu() {
    Trace(TraceGameParts + 123);
    if (WizMenu != nullptr) {
        WizMenu->Show();
    }
}

void TWobbixParts::HideMenu() {
    Trace(TraceGameParts + 124);
    if (WizMenu != nullptr) {
        WizMenu->Hide();
    }
}

void TWobbixParts::MenuUpdate() {
    Trace(TraceGameParts + 125);
    if (WizMenu != nullptr) {
        // The tooltip's idle time counts the steps due in this tick, once per step run.
        WizMenu->StepsDue = std::max(TickSteps, 1);
        WizMenu->Update();
    }
}

void TWobbixParts::MenuGoToPage(int32_t pageType) {
    Trace(TraceGameParts + 126);
    if (WizMenu != nullptr) {
        WizMenu->GoToPage(pageType);
    }
}

// Reading the flag does not clear it. A caller that has handled the key must call
// ClearMenuEscapeAndEnter, or the next query sees the same key press again.
bool TWobbixParts::MenuEscape() const {
    Trace(TraceGameParts + 127);
    return WizMenu != nullptr && WizMenu->NavEscape;
}

bool TWobbixParts::MenuEnter() const {
    Trace(TraceGameParts + 128);
    return WizMenu != nullptr && WizMenu->NavConfirm;
}

void TWobbixParts::ClearMenuEscapeAndEnter() {
    Trace(TraceGameParts + 129);
    if (WizMenu != nullptr) {
        WizMenu->NavEscape = false;
        WizMenu->NavConfirm = false;
    }
}

void TWobbixParts::MenuResetNavigation() {
    Trace(TraceGameParts + 130);
    if (WizMenu != nullptr) {
        WizMenu->ResetNavigation();
    }
}

// Fills the list of the page with the given type, which need not be the one on display. A type
// that matches no page is ignored.
void TWobbixParts::MenuFillResolutionList(int32_t pageType, int32_t selectedMode) {
    Trace(TraceGameParts + 131);
    if (WizMenu == nullptr) {
        return;
    }
    if (TWizMenuList* page = WizMenu->FindPage(pageType)) {
        WizMenu->FillResolutionList(page, selectedMode);
    }
}

// Acts on the page currently shown, so a page change has to come first if the button belongs to
// another page.
void TWobbixParts::MenuFocusButton(const std::string& buttonName) {
    Trace(TraceGameParts + 132);
    if (WizMenu != nullptr && WizMenu->CurrentPage != nullptr) {
        WizMenu->CurrentPage->FocusButton(buttonName);
    }
}

std::string TWobbixParts::LevelTitle() const {
    Trace(TraceGameParts + 133);
    return CurrentLevel != nullptr ? CurrentLevel->Title : std::string();
}

std::string TWobbixParts::LevelKey() const {
    Trace(TraceGameParts + 134);
    return CurrentLevel != nullptr ? CurrentLevel->Key : std::string();
}

// The answer comes from the level's Presentation flag. It is false without a level, which means
// that a missing level does not hold the menu back.
bool TWobbixParts::LevelNoMenu() const {
    Trace(TraceGameParts + 135);
    return CurrentLevel != nullptr && CurrentLevel->Presentation;
}

void TWobbixParts::LevelSkipLogo() {
    Trace(TraceGameParts + 136);
    if (CurrentLevel != nullptr) {
        CurrentLevel->SkipLogo();
    }
}

bool TWobbixParts::LevelFadeActive() const {
    Trace(TraceGameParts + 137);
    return CurrentLevel != nullptr && CurrentLevel->Fade.Active;
}

void TWobbixParts::LevelApplyDetailSettings() {
    Trace(TraceGameParts + 138);
    if (CurrentLevel != nullptr) {
        CurrentLevel->ApplyDetailSettings();
    }
}

bool TWobbixParts::LevelNameEntry() const {
    Trace(TraceGameParts + 139);
    return CurrentLevel != nullptr && CurrentLevel->NameEntry;
}

int32_t TWobbixParts::LevelNameMaxLength() const {
    Trace(TraceGameParts + 140);
    return CurrentLevel != nullptr ? CurrentLevel->NameMaxLength : 0;
}

// Replaces the whole text and applies no length limit here; for name entry the caller can obtain
// the limit from LevelNameMaxLength.
void TWobbixParts::SetLevelTypedText(const std::u16string& text) {
    Trace(TraceGameParts + 141);
    if (CurrentLevel != nullptr) {
        CurrentLevel->TypedText = text;
    }
}

std::u16string TWobbixParts::LevelChatPrefix() const {
    Trace(TraceGameParts + 142);
    return CurrentLevel != nullptr ? CurrentLevel->ChatPrefix : std::u16string();
}

// Without a level the width is 0, so code that wraps or limits text by it should check for a level
// first.
float TWobbixParts::LevelChatWidth() const {
    Trace(TraceGameParts + 143);
    return CurrentLevel != nullptr ? CurrentLevel->ChatMaxWidth : 0.0f;
}

void TWobbixParts::LevelPlayKeyDownSound() {
    Trace(TraceGameParts + 144);
    if (CurrentLevel != nullptr) {
        CurrentLevel->PlayKeyDownSound();
    }
}

void TWobbixParts::LevelPlayReturnKeySound() {
    Trace(TraceGameParts + 145);
    if (CurrentLevel != nullptr) {
        CurrentLevel->PlayReturnKeySound();
    }
}

void TWobbixParts::LevelPlayLineEndSound() {
    Trace(TraceGameParts + 146);
    if (CurrentLevel != nullptr) {
        CurrentLevel->PlayLineEndSound();
    }
}

void TWobbixParts::LevelPlaySpaceKeySound() {
    Trace(TraceGameParts + 147);
    if (CurrentLevel != nullptr) {
        CurrentLevel->PlaySpaceKeySound();
    }
}

void TWobbixParts::LevelPlayKeySound() {
    Trace(TraceGameParts + 148);
    if (CurrentLevel != nullptr) {
        CurrentLevel->PlayKeySound();
    }
}

// Without a font no character counts as available, so input filtered through this method is
// rejected until the font is loaded.
bool TWobbixParts::FontHasChar(char16_t character) const {
    Trace(TraceGameParts + 149);
    return WobFont != nullptr && WobFont->HasChar(character);
}

// A missing font gives width 0, the same as text that takes up no room, so a comparison against a
// maximum width passes in that case.
float TWobbixParts::FontTextWidth(const std::u16string& text) const {
    Trace(TraceGameParts + 150);
    return WobFont != nullptr ? WobFont->TextWidth(text) : 0.0f;
}

int32_t TWobbixParts::LocalHumanCount() const {
    Trace(TraceGameParts + 151);
    return MatchSettings != nullptr ? MatchSettings->LocalHumanCount() : 0;
}

// Raises one navigation flag on the menu and leaves the rest alone. Flags add up: Up followed by
// Left leaves both set until other code clears them.
void TWobbixParts::SetMenuNavigation(TMenuNavigation flag) {
    Trace(TraceGameParts + 152);
    if (WizMenu == nullptr) {
        return;
    }
    // There is no default case, so a value added to TMenuNavigation does nothing until it gets a
    // case here. Enter is the one whose menu flag has a different name, NavConfirm, and MenuEnter
    // reads that same flag.
    switch (flag) {
    case TMenuNavigation::Up:
        WizMenu->NavUp = true;
        break;
    case TMenuNavigation::Down:
        WizMenu->NavDown = true;
        break;
    case TMenuNavigation::Left:
        WizMenu->NavLeft = true;
        break;
    case TMenuNavigation::Right:
        WizMenu->NavRight = true;
        break;
    case TMenuNavigation::Enter:
        WizMenu->NavConfirm = true;
        break;
    case TMenuNavigation::Escape:
        WizMenu->NavEscape = true;
        break;
    case TMenuNavigation::Delete:
        WizMenu->NavDelete = true;
        break;
    }
}

void TWobbixParts::MenuCheckTextEntryFocus() {
    Trace(TraceGameParts + 153);
    if (WizMenu != nullptr) {
        WizMenu->CheckTextEntryFocus();
    }
}

// The coordinates are forwarded without conversion, so they must already be in the space the menu
// expects; the same holds for MenuMouseMove.
void TWobbixParts::MenuMouseDown(uint32_t shift, int32_t x, int32_t y) {
    Trace(TraceGameParts + 154);
    if (WizMenu != nullptr) {
        WizMenu->MouseDown(shift, x, y);
    }
}

void TWobbixParts::MenuMouseMove(uint32_t shift, int32_t x, int32_t y) {
    Trace(TraceGameParts + 155);
    if (WizMenu != nullptr) {
        WizMenu->MouseMove(shift, x, y);
    }
}

TLevelViewport TWobbixParts::LevelViewport() const {
    Trace(TraceGameParts + 156);
    // The level's screen offset and size: the part of the render panel its frames fill.
    if (CurrentLevel == nullptr) {
        return {};
    }
    return TLevelViewport{CurrentLevel->ViewportX, CurrentLevel->ViewportY, CurrentLevel->ScreenWidth,
                          CurrentLevel->ScreenHeight};
}

// Finds the part of the world seen through the main layer. A missing level and a level without a
// main layer both give an all-zero rectangle, so callers should not divide by its size untested.
TMyRect TWobbixParts::LevelMainLayerView() const {
    Trace(TraceGameParts + 157);
    const TLayer* layer = CurrentLevel != nullptr ? CurrentLevel->MainLayer() : nullptr;
    return layer != nullptr ? layer->ViewRect : TMyRect{0.0f, 0.0f, 0.0f, 0.0f};
}

void TWobbixParts::LevelMouseControlCharacters(int32_t x, int32_t y, bool moved) {
    Trace(TraceGameParts + 158);
    if (CurrentLevel != nullptr) {
        CurrentLevel->MouseControlCharacters(x, y, moved);
    }
}

// Gathers what the cursor logic needs from the level and the menu. Without a level the defaults
// are returned at once, and the menu's size is then left out even if a menu exists.
TCursorFacts TWobbixParts::LevelCursorFacts() const {
    Trace(TraceGameParts + 159);
    TCursorFacts facts;
    if (CurrentLevel == nullptr) {
        return facts;
    }
    facts.HideCursor = CurrentLevel->HideCursor;
    facts.Overlay = CurrentLevel->MenuOverlay;
    // The camera's viewport size is cut to whole pixels toward zero, so 799.9 becomes 799.
    facts.RenderWidth = static_cast<int32_t>(CurrentLevel->Camera.ViewportWidth);
    facts.RenderHeight = static_cast<int32_t>(CurrentLevel->Camera.ViewportHeight);
    // The menu's size is reported in its own view units beside the render size, which lets the
    // receiver relate the two. Without a menu these fields keep their defaults.
    if (WizMenu != nullptr) {
        facts.MenuWidth = WizMenu->ViewWidth;
        facts.MenuHeight = WizMenu->ViewHeight;
    }
    return facts;
}

// False both when there is no network object and when its discovery is switched off; HasNetwork
// tells the two apart.
bool TWobbixParts::LanDiscoveryActive() const {
    Trace(TraceGameParts + 160);
    return Network != nullptr && Network->LanDiscoveryActive;
}

// The session's discovery reads the announcements once it can join games; until then they are dropped.
void TWobbixParts::LanAnnouncementReceived(const uint8_t* bytes, int32_t length, const std::string& address,
                                           int32_t port) {
    Trace(TraceGameParts + 161);
    static_cast<void>(bytes);
    static_cast<void>(length);
    static_cast<void>(address);
    static_cast<void>(port);
}

} // namespace wx
