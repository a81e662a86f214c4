// The options pages: the hub (20), sound (21), graphics, screen and language (22), the controls of the four
// human players (23) with the key capture drawn over them (24), and the question whether to restore the
// default controls (50). The pages edit the settings in place; the hub saves them when it is entered, and
// the main loop's display commands save them once a display change has been made.

#include "core/declars.h"
#include "core/det_math.h"
#include "core/joystick.h"
#include "core/main_form.h"
#include "core/setup.h"
#include "core/texts.h"
#include "core/trace.h"
#include "game/menu.h"
#include "game/menu_pages.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/sounds.h"
#include "platform/process_priority.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace wx {

namespace {

// Each function in this file adds its own offset, from 3 to 16, to this base, so a new function
// needs a number that is still free here.
constexpr int32_t TraceMenuOptions = TraceMenu + 900;

constexpr int32_t PageMain = 1;
constexpr int32_t PageProfileHome = 4;
constexpr int32_t PageCareerStage = 5;
constexpr int32_t PageLevelAndMode = 9;
constexpr int32_t PageLobby = 10;
constexpr int32_t PageOptions = 20;
constexpr int32_t PageSound = 21;
constexpr int32_t PageGraphics = 22;
constexpr int32_t PageControls = 23;
constexpr int32_t PageKeyCapture = 24;
constexpr int32_t PageRestoreControls = 50;
constexpr int32_t SlideFromLeft = 3;

// Every options page returns to where the hub was opened from.
constexpr int32_t ReturnToMain = 0;
// These values index ReturnPages in OptionsAction, so their order and that table's order must
// change together.
constexpr int32_t ReturnToPause = 1;
constexpr int32_t ReturnToLevelAndMode = 2;
constexpr int32_t ReturnToLobby = 3;
constexpr int32_t ReturnToProfileHome = 4;

// The display modes are read again this often while the graphics page shows, so that a monitor plugged
// in meanwhile offers its modes.
constexpr float ModeRefreshSteps = 400.0f;
// The list of display modes shows at most this many rows at once; a monitor with fewer modes gets
// a shorter list.
constexpr int32_t MaxResolutionRows = 7;
constexpr int32_t SoundStepOfMenu = 20;

// Devices 0 and 1 are the keyboards, 2 the mouse, 3 to 6 the joysticks and 7 none. The number also
// indexes DeviceKeys and is added to TextDevice, so renumbering a device would shift both its
// bindings and its name.
constexpr int32_t DeviceKeyboard1 = 0;
constexpr int32_t DeviceMouse = 2;
constexpr int32_t DeviceJoystick1 = 3;
constexpr int32_t DeviceNone = 7;
// Key-name kinds of the capture.
constexpr int32_t KeyKindKeyboard = 1;
// CaptureKeyStep picks one of these kinds from the human's device and passes it to KeyCodeName.
// BindingName passes 0 instead, as it names a key that is already bound.
constexpr int32_t KeyKindJoystick = 2;
constexpr int32_t KeyKindMouse = 3;

// The binding buttons of the controls page and the slot each binds.
struct TBindingButton {
    const char* Name;
    int32_t Slot;
};
constexpr std::array<TBindingButton, 8> BindingButtons{{
    {"left1", KeySlotLeft},
    {"right1", KeySlotRight},
    {"brake1", KeySlotBrake},
    {"jump1", KeySlotJump},
    {"info1", KeySlotInfo},
    {"up1", KeySlotUp},
    {"down1", KeySlotDown},
    {"menu1", KeySlotMenu},
}};
// What the controls page shows for a device with bindings; a human on no device sees none of them.
constexpr std::array<const char*, 9> ControlButtons{
    {"mousectrl", "left1", "right1", "up1", "down1", "brake1", "jump1", "info1", "menu1"}};
// The texts are the buttons ctrl_default0 to ctrl_default40, shown together while the human has no
// device.
constexpr int32_t DefaultControlsTextCount = 41;

// Language entries.
constexpr int32_t TextNarratorOn = 1529;
constexpr int32_t TextNarratorOff = 1530;
// This is the first of three consecutive entries: the setting 0 to 2 is added to it, so soundtrack
// 2 reads entry 1527. TextDetails works the same way with 1538 to 1540.
constexpr int32_t TextSoundtrack = 1525;
constexpr int32_t TextDetails = 1538;
constexpr int32_t TextPriorityNormal = 1456;
constexpr int32_t TextPriorityHigh = 1457;
constexpr int32_t TextBackgroundOn = 1541;
constexpr int32_t TextBackgroundOff = 1542;
constexpr int32_t TextMonitorOf = 1543;
constexpr int32_t TextCorrectionResolution = 1544;
constexpr int32_t TextCorrectionDesktop = 1545;
constexpr int32_t TextWindowed = 1546;
constexpr int32_t TextFullScreen = 1547;
constexpr int32_t TextHuman = 1553;
constexpr int32_t TextControllerType = 1554;
constexpr int32_t TextDeviceNone = 1767;
// The device number is added to this entry, so joystick 1 (device 3) reads 1659. In the device
// list the choice of no device has its own entry, TextDeviceNone.
constexpr int32_t TextDevice = 1656;
constexpr int32_t TextPressKeyFor = 1645;
constexpr int32_t TextPressJoystick = 1643;
constexpr int32_t TextPressJoystickButtonFor = 1644;
constexpr int32_t TextPressKeyEnd = 1646;
constexpr int32_t TextActionLeftSteered = 1647;
constexpr int32_t TextActionLeft = 1648;
constexpr int32_t TextActionRightSteered = 1649;
constexpr int32_t TextActionRight = 1650;
// The actions from the brake slot to the down slot follow this entry in slot order; OptionsUpdate
// adds the distance of the slot from KeySlotBrake.
constexpr int32_t TextActionBrake = 1651;
constexpr int32_t TextActionMenu = 503;

// The aspect presets from 2 on name their proportions; the "O" of 16:10 is how the font of the menu writes
// that zero.
constexpr std::array<const char16_t*, 10> PresetNames{
    {u"16:8", u"16:9", u"16:1O", u"4:3", u"5:4", u"4:5", u"3:4", u"10:16", u"9:16", u"8:16"}};

// The human being configured, held to the four there are.
int32_t HumanIndex(int32_t human) {
    Trace(TraceMenuOptions + 3);
    return std::clamp(human, 0, HumanCount - 1);
}

// The bindings of a device that has bindings of its own, nullptr for none.
TKeyBindings* DeviceBindings(int32_t device) {
    Trace(TraceMenuOptions + 4);
    if (Setup == nullptr || device < 0 || device >= DeviceCount) {
        return nullptr;
    }
    // The pointer leads into Setup itself, so CaptureKeyStep changes the settings by writing
    // through it. Bindings belong to the device and not to the human: two humans on the same
    // device share them, and a new key for one is a new key for both.
    return &Setup->DeviceKeys[static_cast<size_t>(device)];
}

// A device without bindings gives an empty caption. The slot is not checked, so callers must pass
// one of the KeySlot values.
std::u16string BindingName(int32_t device, int32_t slot) {
    Trace(TraceMenuOptions + 5);
    const TKeyBindings* keys = DeviceBindings(device);
    return keys != nullptr ? TWizMenu::KeyCodeName((*keys)[static_cast<size_t>(slot)], 0) : std::u16string();
}

// The switch that the split-screen button cycles: the one of the number of local humans the lobby has (two
// when fewer play there, the first layout a second player sees).
int32_t* SplitScreenSwitch(int32_t& layoutCount) {
    Trace(TraceMenuOptions + 6);
    // Without a lobby the count is 0, which ends at the two-player switch below. Setup is used
    // unchecked here, so the caller must have tested it.
    const int32_t humans = LobbySettings != nullptr ? LobbySettings->LocalHumanCount() : 0;
    if (humans >= 4) {
        // The count goes back to the caller as the limit for cycling: four humans have the layouts
        // 0 to 2, two or three humans only 0 and 1.
        layoutCount = 3;
        return &Setup->SplitScreens4;
    }
    layoutCount = 2;
    return humans == 3 ? &Setup->SplitScreens3 : &Setup->SplitScreens2;
}

// A list's items and selection; the selection is held to the items, 0 without any.
void SetListItems(TWizButton& list, std::vector<std::u16string> items, int32_t item) {
    Trace(TraceMenuOptions + 7);
    list.IsList = true;
    list.SetItems(std::move(items));
    // ItemCount is valid only once SetItems has run, so the selection is set last. With four
    // items, 9 becomes 3 and -1 becomes 0.
    list.ItemIndex = list.ItemCount > 0 ? std::clamp(item, 0, list.ItemCount - 1) : 0;
}

// The sound page runs this on each of its updates, and ApplySlider runs it after storing a volume,
// so the sound manager is updated with the new value already in Setup. Without a sound manager
// nothing happens.
void UpdateSound() {
    Trace(TraceMenuOptions + 8);
    if (SoundMan != nullptr) {
        SoundMan->Update(SoundMan->MainListener, SoundStepOfMenu);
    }
}

// A slider holds a fraction while the settings hold whole percent: 63.4 becomes 63, and 104.2 is
// held to 100.
int32_t SliderVolume(const TWizButton& button) {
    Trace(TraceMenuOptions + 9);
    return std::clamp(RoundInt(static_cast<double>(button.Value)), 0, 100);
}

} // namespace

// An empty result means that the page is not one of the options pages. True or false means that
// the name was dealt with here, even when no branch knows it. False is returned where a branch has
// started a transition, opened another page or asked for the challenge to start; the answers to
// the restore question change the page too but return true.
std::optional<bool> TWizMenu::OptionsAction(int32_t pageType, const std::string& name) {
    Trace(TraceMenuOptions + 10);
    if (pageType != PageOptions && pageType != PageSound && pageType != PageGraphics && pageType != PageControls &&
        pageType != PageKeyCapture && pageType != PageRestoreControls) {
        return std::nullopt;
    }
    if (Setup == nullptr || CurrentPage == nullptr) {
        return true;
    }
    TSetup& setup = *Setup;
    // The button may be missing from the page, so every branch that reads it tests it first.
    // Branches that only flip a setting work from the name alone.
    TWizButton* button = CurrentPage->FindButton(name);

    if (pageType == PageOptions) {
        if (name == "back") {
            static constexpr std::array<int32_t, 5> ReturnPages{PageMain, MenuPagePause, PageLevelAndMode, PageLobby,
                                                                PageProfileHome};
            // A value outside the table falls back to the main page: 3 leads to the lobby, while 7
            // or -1 leads to page 1.
            const int32_t page = SettingsReturn >= ReturnToMain && SettingsReturn <= ReturnToProfileHome
                                     ? ReturnPages[static_cast<size_t>(SettingsReturn)]
                                     : PageMain;
            StartTransition(page, SlideFromLeft);
            return false;
        }
        return true;
    }

    if (pageType == PageSound) {
        if ((name == "master_bar" || name == "music_bar") && button != nullptr) {
            // Both bars share this call; ApplySlider tells them apart by the button's name.
            ApplySlider(*button);
        } else if (name == "narrator") {
            setup.Narrator = !setup.Narrator;
        } else if (name == "soundtrack") {
            // The setting runs 0, 1, 2 and back to 0. Only a change to 1 or 2 moves on to another
            // track; a change to 0 leaves the music as it is.
            setup.SoundTrack = WrapInt(0, 2, setup.SoundTrack + 1);
            if (setup.SoundTrack != 0 && SoundMan != nullptr) {
                SoundMan->NextMusicTrack();
            }
        }
        return true;
    }

    if (pageType == PageGraphics) {
        if (name == "details") {
            // The levels cycle 0, 1, 2, 0. A negative value from the settings also lands on 0: -3
            // gives -2, which max lifts to 0. A loaded level takes over the new detail at once.
            setup.Details = setup.Details >= 2 ? 0 : std::max(setup.Details + 1, 0);
            if (CurrentLevel != nullptr) {
                CurrentLevel->ApplyDetailSettings();
            }
        } else if (name == "priority") {
            setup.AppPriority = setup.AppPriority == 1 ? 0 : 1;
            // Without the right to raise it the game keeps running at normal priority, as it would anyway.
            SetProcessPriority(setup.AppPriority == 1);
        } else if (name == "background") {
            setup.Background = !setup.Background;
        } else if (name == "screen") {
            // The monitor is not switched here; the main loop is only asked to do it through
            // MainLoopCommand. The display mode button below works the same way.
            MainLoopCommand = CommandNextMonitor;
        } else if (name == "scr_correction") {
            // The step is not limited here; OptionsUpdate sets the correction back to 0 once it
            // reaches PresetCount, which closes the cycle.
            setup.SetScreenCorrection(setup.ScreenCorrection + 1);
        } else if (name == "scr_mode") {
            // Only the pending choice flips. The display stays as it is until scr_mode_go compares
            // this value with Setup's FullScreen and issues a command.
            SavedFullScreen = !SavedFullScreen;
        } else if (name == "scr_mode_go") {
            // Four cases are decided here. Window to full screen and full screen to window give
            // the matching command; full screen to full screen issues the command again so that
            // another resolution can take effect; window to window leaves 0 and does nothing.
            int32_t command = 0;
            if (setup.FullScreen != SavedFullScreen) {
                command = SavedFullScreen ? CommandFullscreen : CommandWindowed;
            } else if (SavedFullScreen) {
                command = CommandFullscreen;
            }
            if (command == CommandFullscreen) {
                // The chosen row is stored before the command is set, so the selection is in place
                // when the command is carried out. The row can serve as a mode index because
                // FillResolutionList adds exactly one row per mode, in order. A switch to a window
                // leaves SelectedMode alone.
                if (const TWizButton* list = CurrentPage->FindButton("scr_resolution")) {
                    setup.SelectedMode = list->ItemIndex;
                }
            }
            if (command != 0) {
                MainLoopCommand = command;
            }
        } else if (name == "scr_split") {
            int32_t layouts = 0;
            // The layout count comes back through the argument and must be read after this call.
            // With four humans it is 3, so layout 2 is followed by 0.
            int32_t* layout = SplitScreenSwitch(layouts);
            *layout = WrapInt(0, layouts - 1, *layout + 1);
        } else if (name == "language" && button != nullptr && !button->ListOpen) {
            // The row counts only once the list has closed, so moving through the open list does
            // not switch the language. Rows follow LanguageList in order, and choosing the current
            // language again does nothing.
            const int32_t chosen = button->ItemIndex;
            if (chosen >= 0 && static_cast<size_t>(chosen) < setup.LanguageList.size() &&
                setup.LanguageList[static_cast<size_t>(chosen)].Name != setup.Language) {
                // The switch also shows this page in the new language's layer.
                SetLanguage(Utf8ToUtf16(setup.LanguageList[static_cast<size_t>(chosen)].Name));
            }
        }
        return true;
    }

    if (pageType == PageControls) {
        const size_t human = static_cast<size_t>(HumanIndex(CaptureHuman));
        if (name == "next") {
            // OptionsEnter shows this button only when the controls were opened from the career
            // stage page.
            MainLoopCommand = CommandStartChallenge;
            return false;
        }
        if (name == "back") {
            // Opened from the career, the page slides back to the stage page itself. Otherwise it
            // returns true without changing the page.
            if (ControlsFromCareer) {
                StartTransition(PageCareerStage, SlideFromLeft);
                return false;
            }
            return true;
        }
        if (name == "device" && button != nullptr && !button->ListOpen) {
            const int32_t c = button->ItemIndex;
            // The row is translated back to a device number, the reverse of the list built in
            // OptionsUpdate; both must change together. For the steered type, row 1 is device 1
            // and row 2 is device 3. For the other type, row 0 is no device and row 3 is device 2,
            // the mouse.
            int32_t device = c;
            if (setup.HumanControllerType[human] != 0) {
                // The steered type has no mouse: its items skip it.
                device = c >= 2 && c <= 6 ? c + 1 : c;
            } else {
                device = c == 0 ? DeviceNone : c - 1;
            }
            // This keeps the stored device within 0 to 7, whatever row the list reports.
            setup.HumanDevice[human] = std::clamp(device, DeviceKeyboard1, DeviceNone);
            return true;
        }
        if (name == "control_type" && button != nullptr && !button->ListOpen) {
            setup.HumanControllerType[human] = std::clamp(button->ItemIndex, 0, 1);
            return true;
        }
        if (name == "show_ctrl_hints") {
            setup.ControllerHints = !setup.ControllerHints;
            return true;
        }
        if (name == "set_defaults") {
            GoToPage(PageRestoreControls);
            return false;
        }
        for (const TBindingButton& binding : BindingButtons) {
            if (name == binding.Name && button != nullptr && button->TargetPage == PageKeyCapture) {
                // The slot must be set before the page opens: OptionsUpdate builds the prompt from
                // it, and CaptureKeyStep stores the key under it.
                CaptureKey = binding.Slot;
                // The press that chose the button must not be taken as the new key.
                ClearKeyStates();
                PollPresentJoysticks();
                GoToPage(PageKeyCapture);
                return false;
            }
        }
        return true;
    }

    if (pageType == PageRestoreControls) {
        if (name == "yes") {
            setup.DefaultControls();
            GoToPage(PageControls);
            // The list and CaptureHuman must be reset together. While the list is closed
            // OptionsUpdate copies its row into CaptureHuman, so resetting only the latter would
            // bring the previous human back.
            if (TWizButton* humans = Button("human")) {
                humans->ItemIndex = 0;
            }
            CaptureHuman = 0;
        } else if (name == "no") {
            GoToPage(PageControls);
        }
        return true;
    }
    return true;
}

// Refreshes the page from the settings: captions, lists and visibility are set again on each call,
// so an action only has to change a setting to be shown. False means the page has nothing to
// refresh here, as with the hub and the restore question.
bool TWizMenu::OptionsUpdate(int32_t pageType) {
    Trace(TraceMenuOptions + 11);
    if (pageType != PageSound && pageType != PageGraphics && pageType != PageControls && pageType != PageKeyCapture) {
        return false;
    }
    if (Setup == nullptr || CurrentPage == nullptr) {
        return true;
    }
    TSetup& setup = *Setup;
    TWizMenuList& page = *CurrentPage;

    if (pageType == PageSound) {
        // The slider is set back to the stored whole number, so a bar moved to 63.4 settles on 63
        // after ApplySlider. A bar position that was never applied is lost at the next update.
        if (TWizButton* master = page.FindButton("master_bar")) {
            master->Value = static_cast<float>(setup.MasterVolume);
        }
        UpdateSound();
        if (TWizButton* music = page.FindButton("music_bar")) {
            music->Value = static_cast<float>(setup.MusicVolume);
        }
        SetButtonCaption(page, "narrator", MenuText(setup.Narrator ? TextNarratorOn : TextNarratorOff));
        SetButtonCaption(page, "soundtrack", MenuText(TextSoundtrack + std::clamp(setup.SoundTrack, 0, 2)));
        return true;
    }

    if (pageType == PageGraphics) {
        // ParticleTimer serves as the countdown of this page. The modes are read before the
        // resolution list is filled below, so new modes appear in the same update.
        if (ParticleTimer <= 0.0f) {
            ParticleTimer = ModeRefreshSteps;
            setup.EnumDisplayModes();
        }
        SetButtonCaption(page, "details", MenuText(TextDetails + std::clamp(setup.Details, 0, 2)));
        SetButtonCaption(page, "priority", MenuText(setup.AppPriority == 1 ? TextPriorityHigh : TextPriorityNormal));
        SetButtonCaption(page, "background", MenuText(setup.Background ? TextBackgroundOn : TextBackgroundOff));
        // Monitors are numbered from 0 but shown from 1, and the total is at least 1 even when
        // none were counted.
        SetButtonCaption(page, "screen",
                         MenuNumber(setup.SelectedMonitor + 1) + u" " + MenuText(TextMonitorOf) + u" " +
                             MenuNumber(std::max(1, setup.MonitorCount)));
        // This must come before the caption is chosen, or a value past the last preset would be
        // shown.
        if (setup.ScreenCorrection >= setup.PresetCount) {
            setup.SetScreenCorrection(0);
        }
        const int32_t preset = setup.ScreenCorrection;
        // Preset 0 keeps this text, and so does any preset beyond the name table. Names start at
        // preset 2, so preset 3 shows entry 1, which is 16:9.
        std::u16string correction = MenuText(TextCorrectionDesktop);
        if (preset == 1) {
            correction = MenuText(TextCorrectionResolution);
        } else if (preset >= 2 && static_cast<size_t>(preset - 2) < PresetNames.size()) {
            correction = PresetNames[static_cast<size_t>(preset - 2)];
        }
        SetButtonCaption(page, "scr_correction", correction);
        const TWizButton* resolutions = page.FindButton("scr_resolution");
        // The list's own row is passed on rather than SelectedMode, so a resolution picked but not
        // yet applied survives the refresh.
        FillResolutionList(&page, resolutions != nullptr ? resolutions->ItemIndex : -1);
        FillLanguageList(&page);
        SetButtonCaption(page, "scr_mode", MenuText(SavedFullScreen ? TextFullScreen : TextWindowed));
        // The pointer was fetched before the refill but leads to the same button, so count and row
        // are already the new ones.
        const bool otherResolution =
            resolutions != nullptr && resolutions->ItemCount > 0 && resolutions->ItemIndex != setup.SelectedMode;
        // The button appears only when pressing it would change something: the pending display
        // mode differs, or full screen stays and another row is chosen, such as row 6 while mode 4
        // is selected.
        page.ShowButton("scr_mode_go", setup.FullScreen != SavedFullScreen ||
                                           (setup.FullScreen && SavedFullScreen && otherResolution));
        page.ShowButton("scr_resolution", SavedFullScreen);
        page.ShowButton("scr_resolution_", SavedFullScreen);
        return true;
    }

    const size_t human = static_cast<size_t>(HumanIndex(CaptureHuman));
    const int32_t controllerType = setup.HumanControllerType[human];

    if (pageType == PageKeyCapture) {
        const int32_t device = setup.HumanDevice[human];
        std::u16string action;
        switch (CaptureKey) {
        case KeySlotLeft:
            action = MenuText(controllerType == 1 ? TextActionLeftSteered : TextActionLeft);
            break;
        case KeySlotRight:
            action = MenuText(controllerType == 1 ? TextActionRightSteered : TextActionRight);
            break;
        case KeySlotMenu:
            action = MenuText(TextActionMenu);
            break;
        default:
            // The slots from brake to down must be consecutive and in the order of their texts:
            // the slot two after KeySlotBrake reads entry 1653. Left and right depend on the
            // controller type, and the menu text lies elsewhere, so those have their own cases.
            if (CaptureKey >= KeySlotBrake && CaptureKey <= KeySlotDown) {
                action = MenuText(TextActionBrake + CaptureKey - KeySlotBrake);
            }
            break;
        }
        // Keyboards and the mouse share one prompt. A joystick's prompt also names its number,
        // counted from 1: device 4 is joystick 2.
        if (device < DeviceJoystick1) {
            SetButtonCaption(page, "caption",
                             MenuText(TextPressKeyFor) + u" " + action + u" " + MenuText(TextPressKeyEnd));
        } else {
            SetButtonCaption(page, "caption",
                             MenuText(TextPressJoystick) + u" " + MenuNumber(device - DeviceJoystick1 + 1) + u" " +
                                 MenuText(TextPressJoystickButtonFor) + u" " + action + u" " +
                                 MenuText(TextPressKeyEnd));
        }
        SetButtonCaption(page, "title", MenuText(TextDevice + device));
        return true;
    }

    // The controls page.
    for (const char* name : ControlButtons) {
        // Everything is shown first and hidden again by the steps below as the device and type
        // require, so what was hidden for one human returns for the next.
        page.ShowButton(name, true);
        page.ShowButton(std::string(name) + "_cap", true);
    }

    if (TWizButton* humans = page.FindButton("human")) {
        std::vector<std::u16string> items;
        for (int32_t h = 1; h <= HumanCount; ++h) {
            items.push_back(MenuText(TextHuman) + u" " + MenuNumber(h));
        }
        humans->CyclicList = false;
        SetListItems(*humans, std::move(items), humans->ItemIndex);
        // While the list is open its row is only being browsed; the page keeps showing the
        // previous human until the list closes.
        if (!humans->ListOpen) {
            CaptureHuman = humans->ItemIndex;
        }
    }
    // The human is worked out again because CaptureHuman may just have changed. The values taken
    // before the capture branch could belong to the previous human.
    const size_t shown = static_cast<size_t>(HumanIndex(CaptureHuman));
    const int32_t type = setup.HumanControllerType[shown];
    // This is a reference, so the correction below is written to the settings and not just to what
    // is shown.
    int32_t& device = setup.HumanDevice[shown];
    // The steered type cannot be played with the mouse nor without a device: such a human plays on the
    // first keyboard. Done before the device list shows the device, so that it never shows another one.
    if (type != 0 && (device == DeviceMouse || device == DeviceNone)) {
        device = DeviceKeyboard1;
    }
    if (TWizButton* devices = page.FindButton("device")) {
        std::vector<std::u16string> items;
        int32_t item = 0;
        if (type != 0) {
            // The mouse is left out, so joysticks move up one row. OptionsAction turns the rows
            // back into devices and relies on this order.
            for (const int32_t d : {0, 1, 3, 4, 5, 6}) {
                items.push_back(MenuText(TextDevice + d));
            }
            // Joystick devices 3 to 6 stand in rows 2 to 5, so device 5 selects row 4; the
            // keyboards keep their numbers.
            item = device >= DeviceJoystick1 && device <= 6 ? device - 1 : device == DeviceNone ? 0 : device;
        } else {
            items.push_back(MenuText(TextDeviceNone));
            for (int32_t d = 0; d <= 6; ++d) {
                items.push_back(MenuText(TextDevice + d));
            }
            // No device takes row 0 and pushes the others down by one, so the mouse, device 2,
            // selects row 3.
            item = device == DeviceNone ? 0 : device + 1;
        }
        // An open list keeps the row the player is on; taking the stored device here would pull it
        // back at every update. The type list below does the same.
        SetListItems(*devices, std::move(items), devices->ListOpen ? devices->ItemIndex : item);
    }
    if (TWizButton* types = page.FindButton("control_type")) {
        SetListItems(*types, {MenuText(TextControllerType), MenuText(TextControllerType + 1)},
                     types->ListOpen ? types->ItemIndex : type);
    }

    // The mouse steers by itself, so its picture replaces the four direction buttons; brake, jump
    // and info stay.
    const bool mouse = device == DeviceMouse;
    for (const char* name : {"left1", "right1", "up1", "down1"}) {
        page.ShowButton(name, !mouse);
    }
    page.ShowButton("mousectrl", mouse);
    // The steered type has no up and down. This has to follow the loop above, which has just shown
    // both buttons for any device but the mouse.
    if (type != 0) {
        for (const char* name : {"up1", "up1_cap", "down1", "down1_cap"}) {
            page.ShowButton(name, false);
        }
    } else {
        SetButtonCaption(page, "up1", BindingName(device, KeySlotUp));
        SetButtonCaption(page, "down1", BindingName(device, KeySlotDown));
        page.ShowButton("up1_cap", true);
        page.ShowButton("down1_cap", true);
    }
    for (const TBindingButton& binding : BindingButtons) {
        // Left, right, brake, jump and info get their captions here; up and down were handled
        // above, and menu follows below.
        if (binding.Slot <= KeySlotInfo) {
            SetButtonCaption(page, binding.Name, BindingName(device, binding.Slot));
        }
    }
    // No device, number 7, passes this test too; the step for it below hides the menu button
    // again, so it must stay behind this one.
    const bool joystick = device > DeviceMouse;
    page.ShowButton("menu1", joystick);
    page.ShowButton("menu1_cap", joystick);
    if (joystick) {
        SetButtonCaption(page, "menu1", BindingName(device, KeySlotMenu));
    }
    const bool none = device == DeviceNone;
    // This runs after all the other visibility steps, since any of them could show a button again.
    if (none) {
        for (const char* name : ControlButtons) {
            page.ShowButton(name, false);
            page.ShowButton(std::string(name) + "_cap", false);
        }
    }
    for (int32_t n = 0; n < DefaultControlsTextCount; ++n) {
        page.ShowButton("ctrl_default" + std::to_string(n), none);
    }
    if (TWizButton* hints = page.FindButton("show_ctrl_hints", 3)) {
        // The hints are offered only for type 0. Layers 1 and 2 follow the setting together, while
        // layer 0 is left alone.
        hints->Visible = type == 0;
        hints->Layers[1].Visible = setup.ControllerHints;
        hints->Layers[2].Visible = setup.ControllerHints;
    }
    return true;
}

bool TWizMenu::OptionsEnter(int32_t newType, int32_t previousType) {
    Trace(TraceMenuOptions + 12);
    if (newType != PageOptions && newType != PageGraphics && newType != PageControls) {
        return false;
    }
    if (Setup == nullptr || CurrentPage == nullptr) {
        return true;
    }
    if (newType == PageOptions) {
        Setup->SaveSettings();
    } else if (newType == PageGraphics) {
        // The pending choice starts from the real display mode, so a toggle left unapplied on an
        // earlier visit is forgotten.
        SavedFullScreen = Setup->FullScreen;
        // The lists are closed before they are filled because FillLanguageList keeps the row of an
        // open list; closed, it selects the language in use.
        CurrentPage->CloseLists(false);
        // Unlike the updates, entering passes the stored mode, which drops a row browsed earlier
        // but never applied.
        FillResolutionList(CurrentPage, Setup->SelectedMode);
        FillLanguageList(CurrentPage);
    } else if (previousType == PageCareerStage) {
        // The flag decides what the back button does later. It is kept on the way back from the
        // key capture and the restore question, so career, controls, capture, controls still
        // returns to the career stage.
        ControlsFromCareer = true;
        CurrentPage->ShowButton("next", true);
        CurrentPage->FocusButton("next");
    } else if (previousType != PageKeyCapture && previousType != PageRestoreControls) {
        ControlsFromCareer = false;
        CurrentPage->ShowButton("next", false);
        CurrentPage->FocusButton("back");
    }
    return true;
}

// Returns true whenever the capture page was showing, even if no key was bound, and false on any
// other page.
bool TWizMenu::CaptureKeyStep() {
    Trace(TraceMenuOptions + 13);
    if (CurrentPageType() != PageKeyCapture) {
        return false;
    }
    // Leaving is tested before any key is read, so it closes the capture with the old binding
    // untouched.
    if (NavEscape) {
        GoToPage(PageControls);
        return true;
    }
    if (Setup == nullptr || !AnyKeyPressedNow()) {
        return true;
    }
    const int32_t device = Setup->HumanDevice[static_cast<size_t>(HumanIndex(CaptureHuman))];
    // The kind limits what KeyCodeName accepts: devices 0 and 1 take keyboard keys, 2 takes mouse
    // keys, and the higher ones take joystick buttons.
    const int32_t kind = device <= 1 ? KeyKindKeyboard : device == DeviceMouse ? KeyKindMouse : KeyKindJoystick;
    const int32_t code = LastPressedKey();
    int32_t joystick = -1;
    // The name serves only as a test; what is stored is the code. The call also reports which
    // joystick the button belongs to, counted from 0, so device 4 accepts only joystick 1.
    const std::u16string name = KeyCodeName(code, kind, &joystick);
    // A key without a name for the device's kind cannot be bound; nor can another joystick's button.
    if (name.empty() || (kind == KeyKindJoystick && joystick != device - DeviceJoystick1)) {
        // The capture stays open and waits for another key.
        return true;
    }
    if (TKeyBindings* keys = DeviceBindings(device); keys != nullptr && CaptureKey >= 0 && CaptureKey < KeySlotCount) {
        (*keys)[static_cast<size_t>(CaptureKey)] = code;
    }
    // The new key may still be down, so navigation and key states are cleared before the controls
    // page opens; otherwise the same press could act there as well.
    ResetNavigation();
    ClearKeyStates();
    GoToPage(PageControls);
    return true;
}

// Carries a bar's position over to the settings, the opposite direction to OptionsUpdate. A button
// with any other name is ignored.
void TWizMenu::ApplySlider(TWizButton& button) {
    Trace(TraceMenuOptions + 14);
    if (Setup == nullptr) {
        return;
    }
    if (button.Name == "master_bar") {
        Setup->MasterVolume = SliderVolume(button);
        UpdateSound();
    } else if (button.Name == "music_bar") {
        Setup->MusicVolume = SliderVolume(button);
        // Music that is not playing is started when the volume rises above 0. At 0 nothing is
        // started, and music already playing is not restarted.
        if (Setup->MusicVolume > 0 && SoundMan != nullptr && SoundMan->Music != nullptr &&
            !SoundMan->Music->IsPlaying()) {
            SoundMan->Music->Play();
        }
        UpdateSound();
    }
}

// Rebuilds the rows from the selected monitor's modes. A selectedMode of -1 keeps the list's
// present row; any other value selects that mode.
void TWizMenu::FillResolutionList(TWizMenuList* page, int32_t selectedMode) {
    Trace(TraceMenuOptions + 15);
    TWizButton* list = page != nullptr ? page->FindButton("scr_resolution") : nullptr;
    if (list == nullptr || Setup == nullptr) {
        return;
    }
    // A monitor index out of range uses this empty list. It is static so that the reference below
    // can bind to it without copying any modes.
    static const std::vector<TDisplayMode> NoModes;
    const int32_t monitor = Setup->SelectedMonitor;
    const std::vector<TDisplayMode>& modes = monitor >= 0 && static_cast<size_t>(monitor) < Setup->Monitors.size()
                                                 ? Setup->Monitors[static_cast<size_t>(monitor)].Modes
                                                 : NoModes;
    std::vector<std::u16string> items;
    // One row per mode in the same order: the row number is later stored as SelectedMode, so
    // sorting or skipping modes here would select the wrong one.
    for (const TDisplayMode& mode : modes) {
        items.push_back(MenuNumber(mode.Width) + u" X " + MenuNumber(mode.Height) + u"   " +
                        MenuNumber(mode.Frequency) + u" HZ");
    }
    // The list wraps what it held before into the new items; replacing the items would clamp it.
    const int32_t topItem = list->TopItem;
    const int32_t itemIndex = list->ItemIndex;
    list->IsList = true;
    list->CyclicList = true;
    list->SetItems(std::move(items));
    const int32_t count = list->ItemCount;
    list->VisibleRows = std::min(MaxResolutionRows, count);
    // The anchor row grows with the list: 1 for up to four rows, 2 for five, 3 for six or seven.
    // Twelve modes give seven visible rows and anchor 3.
    list->AnchorRow = list->VisibleRows <= 4 ? 1 : list->VisibleRows == 5 ? 2 : 3;
    // A monitor that reports no modes leaves nothing to choose, and nothing to wrap into.
    if (count == 0) {
        list->TopItem = 0;
        list->ItemIndex = 0;
        list->SetCaption(std::u16string());
        return;
    }
    list->TopItem = WrapInt(0, count - 1, topItem);
    list->ItemIndex = WrapInt(0, count - 1, itemIndex);
    if (selectedMode != -1) {
        // A stored mode beyond the list is held to its end: mode 9 of a monitor with six modes
        // selects row 5.
        list->ItemIndex = std::clamp(selectedMode, 0, count - 1);
    }
    // The caption shows the selected row, so it is set only after the row is final.
    list->SetCaption(list->ItemTexts[static_cast<size_t>(list->ItemIndex)]);
}

void TWizMenu::FillLanguageList(TWizMenuList* page) {
    Trace(TraceMenuOptions + 16);
    TWizButton* list = page != nullptr ? page->FindButton("language") : nullptr;
    if (list == nullptr || Setup == nullptr) {
        return;
    }
    std::vector<std::u16string> names;
    // Rows keep the order of LanguageList because OptionsAction uses the chosen row as an index
    // into it.
    for (const TLanguageListEntry& language : Setup->LanguageList) {
        names.push_back(language.DisplayName);
    }
    list->CyclicList = false;
    // An open list keeps the row being browsed, while a closed one returns to the language in use.
    SetListItems(*list, std::move(names), list->ListOpen ? list->ItemIndex : Setup->LanguageIndex(Setup->Language));
    // All languages are shown at once, so this list never needs to scroll.
    list->VisibleRows = list->ItemCount;
}

} // namespace wx
