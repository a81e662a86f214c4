#pragma once
// The options window. It is never shown (the in-game menu changes the settings), but its creation gives
// the sound device its default and loads the language table for the first time, and it picks the
// monitor a full-screen switch uses.
//
// The settings and the language table know each other only through hooks; ConnectLanguageHooks wires
// them together once both exist.

#include "core/texts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wx {

class DisplayEnumerator;

using SoundDeviceList = std::function<std::vector<std::string>()>;

class TOptionsForm {
public:
    // The device list is the audio system's unless a test gives its own.
    explicit TOptionsForm(DisplayEnumerator& displays, SoundDeviceList soundDevices = {});

    // A stored sound device that is no longer present gives way to the first present one; with no device
    // present the stored name stays. Then the first load of the language table.
    void FormCreate();

    // The monitor of the setting Selected_Monitor: -1 stands for the primary monitor (the first one
    // when none is primary); the index is kept within the monitors present (0 when there are none).
    int32_t SelectedMonitor();

private:
    DisplayEnumerator& Displays;
    SoundDeviceList SoundDevices;
};

// The settings' side of the language switch: the language name lives in the global Setup.
class TSetupLanguageSettings : public LanguageSettings {
public:
    void StoreLanguage(std::u16string_view name) override;
    bool IsLanguageSupported(std::u16string_view name) const override;
    void BuildLanguageList() override;
};

// Sets SetLanguageHook, LanguageTextHook and LanguageSettingsHook.
void ConnectLanguageHooks();

} // namespace wx
