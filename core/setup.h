#pragma once
// The player's settings and the facts about the monitors they refer to, kept in the settings file
// "Wobbix Tournament Settings.ini" in the user folder, and the ping cache of the server list, kept in
// "Wobbix Tournament Cache" beside it.
//
// The settings file is edited in place: a save reads the file as it is on disk, changes the keys this
// build writes and replaces the file atomically, so keys of other builds survive and a failed save keeps
// the previous file. The hosted game's password is never stored in the clear: it is sealed for the user
// through the secret store; the older plain-hex form of it is still read and is sealed at the next save.
//
// The viewport factors stretch the picture so that a resolution shows the proportions of the aspect
// preset's reference size: with a = (reference width / reference height) / (resolution width /
// resolution height), the factors are sqrt(a) across and 1 / sqrt(a) down, so the area stays the same.

#include "platform/displays.h"
#include "platform/secret_store.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace wx {

struct TDisplayMode {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;
    int32_t Frequency = 0;

    bool operator==(const TDisplayMode&) const = default;
};

// One monitor: its 32-bit modes, largest first, and the mode its desktop uses.
struct TMonitorModes {
    std::vector<TDisplayMode> Modes;
    TDisplayMode Desktop;
};

// One server of the server list with the round trip it last answered in.
struct TWXAdressesPingCache {
    std::string Address;
    int32_t Ping = 0;

    bool operator==(const TWXAdressesPingCache&) const = default;
};

// Shared with the server-list thread: touch it only while holding NetDataLock (core/net_data_lock.h).
extern std::vector<TWXAdressesPingCache> PingCache;

struct TLanguageListEntry {
    std::u16string DisplayName;
    std::string Name;

    bool operator==(const TLanguageListEntry&) const = default;
};

// Selects the language by name once the settings are read; set by the language table's start-up. Null
// selects nothing.
using SetLanguageFunction = void (*)(const std::string& languageName);
extern SetLanguageFunction SetLanguageHook;

// The text of a language table entry, for the names of the language list; null gives empty names.
using LanguageTextFunction = std::u16string (*)(int32_t entry);
extern LanguageTextFunction LanguageTextHook;

// What the main window does when the player moves the game to another monitor.
class TMonitorSwitchHooks {
public:
    virtual ~TMonitorSwitchHooks() = default;
    // Gives the switched display its desktop mode back (and clears TSetup::DisplayChanged).
    virtual void RestoreDisplayMode() = 0;
    virtual void MoveMainWindow(int32_t left, int32_t top) = 0;
    virtual void SetFullscreenMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t frequency,
                                   int32_t monitor) = 0;
};

constexpr const char* SettingsFileName = "Wobbix Tournament Settings.ini";
constexpr const char* PingCacheFileName = "Wobbix Tournament Cache";

constexpr int32_t HumanCount = 4;
constexpr int32_t DeviceCount = 7;
constexpr int32_t KeySlotCount = 8;
constexpr int32_t CombinedGroupCount = 3;

// Key binding slots.
enum TKeySlot : int32_t {
    KeySlotLeft = 0,
    KeySlotRight = 1,
    KeySlotBrake = 2,
    KeySlotJump = 3,
    KeySlotInfo = 4,
    KeySlotUp = 5,
    KeySlotDown = 6,
    // Never saved: it keeps its default.
    KeySlotMenu = 7,
};

// Devices 0 to 6 have bindings of their own; a human on this one takes each slot from one of the combined
// scheme's groups.
constexpr int32_t CombinedDevice = 7;

using TKeyBindings = std::array<int32_t, KeySlotCount>;

class TSetup {
public:
    // Reads the monitors and the settings file of userFolder (which must exist), writes the file back at
    // once so that every key is present, and reads the ping cache.
    TSetup(std::string userFolder, DisplayEnumerator& displays);
    TSetup(const TSetup&) = delete;
    TSetup& operator=(const TSetup&) = delete;

    // Reads the settings file, then saves it, loads the ping cache and selects the language. False when
    // the file exists but cannot be read; nothing after the reading happens then, so the file is kept.
    bool LoadSettings();
    // Writes the settings file and then the ping cache. False when the settings file could not be
    // replaced (the old one is kept).
    bool SaveSettings();

    void EnumDisplayModes();
    void SelectMonitor(int32_t index, bool apply);
    void SelectDesktopMode();
    void FindMode(int32_t width, int32_t height, int32_t frequency, int32_t bitsPerPixel);
    void SetResolutionX(int32_t width);
    void SetResolutionY(int32_t height);
    // The preset is wrapped into 0 .. PresetCount - 1.
    void SetScreenCorrection(int32_t preset);
    void ApplyAspectPreset();
    void UpdateViewportFactors();
    void DefaultControls();
    // At most 32 characters; an adapter below 0 counts as 0.
    std::string DisplayDeviceName(int32_t adapter) const;

    void BuildLanguageList();
    // The position of the name in the language list (exact comparison), 0 when absent.
    int32_t LanguageIndex(const std::string& name) const;
    // 'e' for a name it does not know.
    static char LanguageLetter(const std::string& name);
    // "english" for a letter it does not know.
    static std::string LanguageName(char letter);
    bool IsLanguageSupported(const std::string& name) const;

    // Replaces PingCache with the file's entries when the file holds at least a count.
    void LoadPingCache();
    // Writes PingCache when it holds an entry; false when that write failed.
    bool SavePingCache();

    std::string SettingsPath() const;
    std::string PingCachePath() const;

    // The size of the selected monitor and the size the aspect preset stands for.
    int32_t DesktopWidth = 0;
    int32_t DesktopHeight = 0;
    int32_t ReferenceWidth = 0;
    int32_t ReferenceHeight = 0;
    float ViewportFactorX = 1.0f;
    float ViewportFactorY = 1.0f;
    int32_t CorrectedWidth = 0;
    int32_t CorrectedHeight = 0;
    int32_t ResolutionX = 0;
    int32_t ResolutionY = 0;
    // Aspect preset 0 .. 11.
    int32_t ScreenCorrection = 0;
    bool SoundsOn = true;
    int32_t ColorDepth = 0;
    int32_t Frequency = 0;
    bool FullScreen = false;
    std::string Language;
    // The letters of the languages the options offer, in their order.
    std::string SupportedLetters;
    std::vector<TLanguageListEntry> LanguageList;
    std::string SoundDevice;
    int32_t MasterVolume = 0;
    int32_t MusicVolume = 0;
    int32_t SoundTrack = 0;
    bool Narrator = true;
    // Set while the program has switched a monitor's display mode.
    bool DisplayChanged = false;
    std::u16string PlayerName;
    std::u16string GameName;
    std::u16string GameDesc;
    std::u16string GamePass;
    int32_t Details = 0;
    bool Background = true;
    bool VSync = true;
    bool ControllerHints = false;
    bool UnblockMessage = true;
    int32_t PresetCount = 12;
    int32_t SplitScreens2 = 0;
    int32_t SplitScreens3 = 0;
    int32_t SplitScreens4 = 0;
    std::vector<TMonitorModes> Monitors;
    // Into the selected monitor's mode list.
    int32_t SelectedMode = 0;
    int32_t MonitorCount = 0;
    int32_t SelectedMonitor = 0;
    bool ShowFullscreenDialog = true;
    // Device 0 .. 7 of each human player.
    std::array<int32_t, HumanCount> HumanDevice{};
    std::array<TKeyBindings, DeviceCount> DeviceKeys{};
    std::array<int32_t, HumanCount> HumanControllerType{};
    std::array<TKeyBindings, CombinedGroupCount> CombinedKeys{};
    std::string ManualConnectAddress;
    std::string ManualConnectPort;
    // 0 normal, 1 high.
    int32_t AppPriority = 0;
    // The product's web address, which the logo level shows; a setting of the product, not of the player, so
    // the settings file does not hold it.
    static constexpr const char* DefaultWebAddress = "www.wobbix.com";
    std::string WebAddress = DefaultWebAddress;

    // Set by the main window; null makes a monitor selection only change the settings.
    TMonitorSwitchHooks* MonitorHooks = nullptr;

private:
    const TMonitorModes* SelectedMonitorModes() const;
    // The mode the save writes as the resolution.
    TDisplayMode SavedResolution() const;
    std::u16string ReadPassword(const std::string& stored) const;
    std::string ProtectPassword() const;

    std::string UserFolder;
    DisplayEnumerator& Displays;
    SecretStore Secrets;
};

// Created by the start-up before the archive set and freed at exit; null outside that span.
extern TSetup* Setup;

} // namespace wx
