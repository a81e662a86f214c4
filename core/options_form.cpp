/*
 * Turns stored settings into usable choices and joins them to the language table. FormCreate
 * checks the saved sound device and then switches to the saved language; SelectedMonitor turns the
 * monitor setting into the index of a present display. The hook functions carry calls between the
 * text table and the global Setup, converting names between UTF-8 and UTF-16 on the way. Functions
 * that read Setup test it for null first.
 */
#include "core/options_form.h"

#include "core/setup.h"
#include "core/trace.h"
#include "platform/audio_devices.h"
#include "platform/displays.h"
#include "platform/text.h"

#include <algorithm>

namespace wx {

namespace {

// Lives as long as the program, because LanguageSettingsHook keeps its address.
TSetupLanguageSettings SetupLanguageSettings;

void SetLanguageByName(const std::string& languageName) {
    Trace(TraceOptionsForm + 0);
    SetLanguage(Utf8ToUtf16(languageName));
}

std::u16string LanguageEntryText(int32_t entry) {
    Trace(TraceOptionsForm + 1);
    // An entry outside the table gives an empty text instead of a read past its end.
    if (entry < 0 || entry >= LanguageTextCount) {
        return {};
    }
    return LanguageTexts[static_cast<size_t>(entry)];
}

} // namespace

TOptionsForm::TOptionsForm(DisplayEnumerator& displays, SoundDeviceList soundDevices)
    : Displays(displays),
      SoundDevices(soundDevices ? std::move(soundDevices) : SoundDeviceList(EnumerateSoundDevices)) {
    Trace(TraceOptionsForm + 2);
}

void TOptionsForm::FormCreate() {
    Trace(TraceOptionsForm + 3);
    if (Setup == nullptr) {
        return;
    }
    const std::vector<std::string> devices = SoundDevices();
    if (std::find(devices.begin(), devices.end(), Setup->SoundDevice) == devices.end() && !devices.empty()) {
        Setup->SoundDevice = devices.front();
    }
    LanguageTableReady = true;
    SetLanguage(Utf8ToUtf16(Setup->Language));
}

int32_t TOptionsForm::SelectedMonitor() {
    Trace(TraceOptionsForm + 4);
    const int32_t count = Displays.DisplayCount();
    int32_t index = Setup != nullptr ? Setup->SelectedMonitor : 0;
    if (index == -1) {
        index = 0;
        for (int32_t i = 0; i < count; ++i) {
            if (Displays.IsPrimary(i)) {
                index = i;
                break;
            }
        }
    }
    // std::clamp needs its upper bound to be no less than the lower one, so with no displays the
    // bound is held at 0 rather than -1.
    return std::clamp(index, 0, std::max(count - 1, 0));
}

void TSetupLanguageSettings::StoreLanguage(std::u16string_view name) {
    Trace(TraceOptionsForm + 5);
    if (Setup != nullptr) {
        Setup->Language = Utf16ToUtf8(name);
    }
}

bool TSetupLanguageSettings::IsLanguageSupported(std::u16string_view name) const {
    Trace(TraceOptionsForm + 6);
    return Setup != nullptr && Setup->IsLanguageSupported(Utf16ToUtf8(name));
}

void TSetupLanguageSettings::BuildLanguageList() {
    Trace(TraceOptionsForm + 7);
    if (Setup != nullptr) {
        Setup->BuildLanguageList();
    }
}

void ConnectLanguageHooks() {
    Trace(TraceOptionsForm + 8);
    SetLanguageHook = SetLanguageByName;
    LanguageTextHook = LanguageEntryText;
    LanguageSettingsHook = &SetupLanguageSettings;
}

} // namespace wx
