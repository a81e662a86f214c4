/*
 * Holds the player's settings, the monitor and mode lists they refer to, and the cache of server
 * pings. The constructor lists the displays, fills in defaults and lets LoadSettings replace them
 * from the settings file; LoadSettings then saves the result straight back, loads the ping cache
 * and switches the language. Resolution, aspect preset and desktop size all feed
 * UpdateViewportFactors, which has to run after a change to one of them. SelectedMonitor and
 * SelectedMode are indexes into lists that EnumDisplayModes rebuilds. The ping cache is shared
 * between threads and is touched here only under NetDataLock.
 */
#include "core/setup.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/net_data_lock.h"
#include "core/trace.h"
#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace wx {

// LoadPingCache and SavePingCache hold NetDataLock while they use this.
std::vector<TWXAdressesPingCache> PingCache;
// Null until ConnectLanguageHooks has run, so it is tested before each call here.
SetLanguageFunction SetLanguageHook = nullptr;
LanguageTextFunction LanguageTextHook = nullptr;
// The constructor does not set this itself, yet it can fire SetLanguageHook through LoadSettings.
// Code reached from that hook must therefore cope with a null Setup.
TSetup* Setup = nullptr;

namespace {

// LoadSettings and SaveSettings share these section names. They are part of the file format:
// changing one loses the values players have stored under it.
constexpr const char* VideoSection = "Video";
constexpr const char* AudioSection = "Audio";
constexpr const char* LanguageSection = "Language";
constexpr const char* PlayerSection = "Player";
constexpr const char* ControllersSection = "Controllers";
constexpr const char* OthersSection = "Others";

// The languages the options can offer; the letters of the others still name their language.
constexpr std::string_view OfferedLetters = "ecsdp";

struct TLanguageInfo {
    // Not unique, since 'd' has two rows: a search by letter stops at the first one, while a
    // search by name accepts both.
    char Letter;
    const char* Name;
    // The language table entry holding the language's own name.
    int32_t TextEntry;
};

// A letter's first name is the one LanguageName gives.
constexpr std::array<TLanguageInfo, 10> Languages{{
    {'e', "english", 1891},
    {'s', "slovak", 1893},
    {'c', "czech", 1892},
    {'p', "polski", 1898},
    {'r', "russian", 1899},
    {'a', "spanish", 1895},
    {'f', "french", 1896},
    {'i', "italian", 1894},
    {'d', "deutsch", 1897},
    {'d', "german", 1897},
}};

// Reference sizes of the aspect presets 2 and up (0 is the monitor, 1 the resolution itself).
constexpr std::array<std::pair<int32_t, int32_t>, 10> PresetSizes{{
    {1600, 800},
    {1600, 900},
    {1600, 1000},
    {1600, 1200},
    {1600, 1280},
    {1280, 1600},
    {1200, 1600},
    {1000, 1600},
    {900, 1600},
    {800, 1600},
}};

// Row d and column k belong to the setting Device_Key_d_key_k, and 0 binds nothing. LoadSettings
// uses these values for keys the file does not have.
constexpr std::array<TKeyBindings, DeviceCount> DefaultDeviceKeys{{
    {37, 39, 163, 32, 13, 38, 40, 0},
    {65, 68, 20, 9, 49, 87, 83, 0},
    {0, 0, 65537, 65536, 13, 0, 0, 0},
    {65550, 65551, 65557, 65556, 65555, 65552, 65553, 65554},
    {65600, 65601, 65607, 65606, 65605, 65602, 65603, 65604},
    {65650, 65651, 65657, 65656, 65655, 65652, 65653, 65654},
    {65700, 65701, 65707, 65706, 65705, 65702, 65703, 65704},
}};

// These are neither loaded nor saved; DefaultControls puts them back each time it runs.
constexpr std::array<TKeyBindings, CombinedGroupCount> DefaultCombinedKeys{{
    {37, 39, 17, 32, 13, 38, 40, 0},
    {0, 0, 65537, 65536, 13, 0, 0, 0},
    {65550, 65551, 65557, 65556, 65555, 65552, 65553, 65554},
}};

// The 7 lies beyond the rows listed in DefaultDeviceKeys, which run from 0 to 6, so a value of
// HumanDevice must not index DeviceKeys unchecked.
constexpr std::array<int32_t, HumanCount> DefaultHumanDevices{7, 1, 5, 6};

// Key codes run from the keyboard's through the mouse's (65536 up) to the fourth joystick's (65700 up).
constexpr int32_t MaxKeyCode = 70000;

// What a monitor reports when its desktop mode cannot be read.
constexpr TDisplayMode FallbackDesktopMode{800, 600, 32, 70};

// A cache of a few hundred servers takes kilobytes; anything far larger is not one of ours.
constexpr uint64_t MaxPingCacheBytes = uint64_t{16} << 20;
// Reader and writer share this limit. The reader gives up at the first longer address, so the
// writer must not store one.
constexpr int32_t MaxAddressLength = 1 << 20;

constexpr size_t MaxDeviceNameLength = 32;

// Prefix Device_Key_, device 0 and slot 3 give Device_Key_0_key_3.
std::string DeviceKeyName(const char* prefix, int32_t device, int32_t slot) {
    Trace(TraceSetup + 0);
    return std::string(prefix) + std::to_string(device) + "_key_" + std::to_string(slot);
}

// Reads a little-endian Int32 at position when four bytes remain there.
bool ReadLittleInt32(const std::vector<uint8_t>& bytes, size_t& position, int32_t& value) {
    Trace(TraceSetup + 1);
    // Comparing the remainder avoids an overflow in position + 4, but it needs position to be no
    // greater than the size, or the subtraction wraps round. The position moves only on success.
    if (bytes.size() - position < 4) {
        return false;
    }
    uint32_t raw = 0;
    for (size_t i = 0; i < 4; ++i) {
        // Shifting the bytes into place makes the result independent of the machine's byte order:
        // the hex bytes 10 27 00 00 give 10000.
        raw |= static_cast<uint32_t>(bytes[position + i]) << (8 * i);
    }
    value = static_cast<int32_t>(raw);
    position += 4;
    return true;
}

// The counterpart of ReadLittleInt32. Shifting the unsigned form writes negative values as two's
// complement, so -1 becomes four bytes of 255.
void WriteLittleInt32(std::vector<uint8_t>& bytes, int32_t value) {
    Trace(TraceSetup + 2);
    const auto raw = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(raw >> (8 * i)));
    }
}

TDisplayMode FromPlatform(const DisplayMode& mode) {
    Trace(TraceSetup + 3);
    return TDisplayMode{mode.Width, mode.Height, mode.BitsPerPixel, mode.RefreshRate};
}

// Largest first: width, then height, then frequency.
bool ListedBefore(const TDisplayMode& a, const TDisplayMode& b) {
    Trace(TraceSetup + 4);
    if (a.Width != b.Width) {
        return a.Width > b.Width;
    }
    if (a.Height != b.Height) {
        return a.Height > b.Height;
    }
    return a.Frequency > b.Frequency;
}

} // namespace

// Secrets is built from the member, since the parameter has been moved from by then. Members are
// initialised in the order of their declaration, so UserFolder has to be declared before Secrets.
TSetup::TSetup(std::string userFolder, DisplayEnumerator& displays)
    : UserFolder(std::move(userFolder)), Displays(displays), Secrets(UserFolder) {
    Trace(TraceSetup + 5);
    // Comes first because the search for the primary monitor below runs over MonitorCount.
    EnumDisplayModes();

    ShowFullscreenDialog = true;
    int32_t primary = 0;
    for (int32_t i = 0; i < MonitorCount; ++i) {
        if (Displays.IsPrimary(i)) {
            primary = i;
            break;
        }
    }
    const std::optional<DisplayBounds> primaryBounds = Displays.Bounds(primary);
    // When the display gives no bounds, the desktop size keeps the value it had.
    if (primaryBounds) {
        DesktopWidth = primaryBounds->Width;
        DesktopHeight = primaryBounds->Height;
    }
    ReferenceWidth = DesktopWidth;
    ReferenceHeight = DesktopHeight;
    FullScreen = false;
    SetResolutionX(1024);
    SetResolutionY(768);
    ColorDepth = 16;
    Frequency = 0;
    VSync = true;
    AppPriority = 0;
    SelectedMonitor = 0;
    Language = "english";
    SupportedLetters = std::string(OfferedLetters);
    MasterVolume = 100;
    MusicVolume = 50;
    Details = 0;
    Background = true;
    // The two special presets 0 and 1 plus the ten rows of PresetSizes. A row added there needs
    // this raised, and it must be set before LoadSettings, which limits the stored preset by it.
    PresetCount = 12;
    ScreenCorrection = 0;
    UpdateViewportFactors();
    UnblockMessage = true;
    DefaultControls();

    // Runs after the defaults, because it returns early and leaves them in force when the file
    // cannot be loaded.
    LoadSettings();
    // A window shows the picture at its own proportions.
    if (!FullScreen) {
        // Preset 1 takes the resolution itself as reference, which makes both factors 1. It has to
        // follow LoadSettings, which reads FullScreen and the stored preset that this replaces.
        SetScreenCorrection(1);
    }
    // While the index stays the selected one, this only reads the displays again and returns. With
    // apply false, no window is moved in any case.
    SelectMonitor(SelectedMonitor, false);
}

std::string TSetup::SettingsPath() const {
    Trace(TraceSetup + 6);
    return UserFolder + "/" + SettingsFileName;
}

std::string TSetup::PingCachePath() const {
    Trace(TraceSetup + 7);
    return UserFolder + "/" + PingCacheFileName;
}

// The pointer leads into Monitors, which EnumDisplayModes replaces, so it must not be kept across
// a call of that. It is null when no monitor is present.
const TMonitorModes* TSetup::SelectedMonitorModes() const {
    Trace(TraceSetup + 8);
    if (SelectedMonitor < 0 || static_cast<size_t>(SelectedMonitor) >= Monitors.size()) {
        return nullptr;
    }
    return &Monitors[static_cast<size_t>(SelectedMonitor)];
}

TDisplayMode TSetup::SavedResolution() const {
    Trace(TraceSetup + 9);
    const TMonitorModes* monitor = SelectedMonitorModes();
    // SaveSettings stores this mode rather than ResolutionX and ResolutionY, so what the file gets
    // follows SelectedMode.
    if (monitor != nullptr && SelectedMode >= 0 && static_cast<size_t>(SelectedMode) < monitor->Modes.size()) {
        return monitor->Modes[static_cast<size_t>(SelectedMode)];
    }
    // A monitor without a single 32-bit mode leaves nothing to point at: the resolution in use is what
    // the next start should ask for.
    return TDisplayMode{ResolutionX, ResolutionY, ColorDepth, Frequency};
}

void TSetup::EnumDisplayModes() {
    Trace(TraceSetup + 10);
    MonitorCount = std::max(Displays.DisplayCount(), 0);
    // A monitor that has gone away gives way to the first. With none present the index is 0 as
    // well, and SelectedMonitorModes then returns null.
    if (SelectedMonitor >= MonitorCount) {
        SelectedMonitor = 0;
    }
    // The old list is kept until the end, because the desktop modes of a switched display are
    // taken from it.
    std::vector<TMonitorModes> previous = std::move(Monitors);
    Monitors.assign(static_cast<size_t>(MonitorCount), TMonitorModes{});
    for (int32_t i = 0; i < MonitorCount; ++i) {
        TMonitorModes& monitor = Monitors[static_cast<size_t>(i)];
        // While the program has switched a display, what it reports is the switched mode on some
        // platforms, so the desktop mode read before the switch stands.
        if (DisplayChanged && static_cast<size_t>(i) < previous.size()) {
            monitor.Desktop = previous[static_cast<size_t>(i)].Desktop;
        } else {
            const std::optional<DisplayMode> desktop = Displays.DesktopMode(i);
            // A mode of zero width or height counts as unreadable, just like no mode at all.
            if (desktop && desktop->Width != 0 && desktop->Height != 0) {
                monitor.Desktop = FromPlatform(*desktop);
            } else {
                monitor.Desktop = FallbackDesktopMode;
            }
        }
        for (const DisplayMode& mode : Displays.Modes(i)) {
            // Only 32-bit modes are listed, so a search for another depth in FindMode finds
            // nothing.
            if (mode.BitsPerPixel == 32) {
                monitor.Modes.push_back(FromPlatform(mode));
            }
        }
        // Puts the largest mode at index 0, where the searches fall back to, and the highest
        // frequency first within one size.
        std::sort(monitor.Modes.begin(), monitor.Modes.end(), ListedBefore);
        // std::unique removes only neighbouring duplicates, so the list must be sorted first.
        monitor.Modes.erase(std::unique(monitor.Modes.begin(), monitor.Modes.end()), monitor.Modes.end());
    }
}

void TSetup::SelectMonitor(int32_t index, bool apply) {
    Trace(TraceSetup + 11);
    EnumDisplayModes();
    index = WrapInt(0, MonitorCount - 1, index);
    // Returns with the display lists refreshed but the mode, window and desktop size unchanged.
    if (index == SelectedMonitor) {
        return;
    }
    SelectedMonitor = index;
    // Must follow the assignment of SelectedMonitor, whose mode list it searches, and come before
    // SavedResolution below, which reads the mode it picks.
    SelectDesktopMode();

    const std::optional<DisplayBounds> bounds = Displays.Bounds(index);
    if (apply && MonitorHooks != nullptr) {
        const int32_t left = bounds ? bounds->Left : 0;
        const int32_t top = bounds ? bounds->Top : 0;
        // A switched display is put back before the window leaves it; only then is the new monitor
        // switched, to the mode chosen for it above.
        if (DisplayChanged) {
            const TDisplayMode mode = SavedResolution();
            MonitorHooks->RestoreDisplayMode();
            MonitorHooks->MoveMainWindow(left, top);
            MonitorHooks->SetFullscreenMode(mode.Width, mode.Height, mode.BitsPerPixel, mode.Frequency, index);
        } else {
            MonitorHooks->MoveMainWindow(left, top);
        }
    }

    // The bounds are preferred; the desktop mode stands in when the display gives none.
    if (bounds) {
        DesktopWidth = bounds->Width;
        DesktopHeight = bounds->Height;
    } else if (const TMonitorModes* monitor = SelectedMonitorModes()) {
        DesktopWidth = monitor->Desktop.Width;
        DesktopHeight = monitor->Desktop.Height;
    }
    ReferenceWidth = DesktopWidth;
    ReferenceHeight = DesktopHeight;
    // Comes last because it applies the aspect preset: for presets other than 0 the reference size
    // just set is replaced there.
    UpdateViewportFactors();
}

void TSetup::SelectDesktopMode() {
    Trace(TraceSetup + 12);
    // Stays when nothing matches, which means the first and largest mode.
    SelectedMode = 0;
    const TMonitorModes* monitor = SelectedMonitorModes();
    if (monitor == nullptr) {
        return;
    }
    int32_t width = monitor->Desktop.Width;
    int32_t height = monitor->Desktop.Height;
    // The bounds take precedence over the listed desktop mode, as they do in SelectMonitor.
    if (const std::optional<DisplayBounds> bounds = Displays.Bounds(SelectedMonitor)) {
        width = bounds->Width;
        height = bounds->Height;
    }
    for (size_t i = 0; i < monitor->Modes.size(); ++i) {
        // The first match also has the highest frequency of its size: with 1920 x 1080 listed at
        // 144 and 60, the 144 is taken.
        if (monitor->Modes[i].Width == width && monitor->Modes[i].Height == height) {
            SelectedMode = static_cast<int32_t>(i);
            return;
        }
    }
}

void TSetup::FindMode(int32_t width, int32_t height, int32_t frequency, int32_t bitsPerPixel) {
    Trace(TraceSetup + 13);
    SelectedMode = 0;
    const TMonitorModes* monitor = SelectedMonitorModes();
    if (monitor == nullptr) {
        return;
    }
    const std::vector<TDisplayMode>& modes = monitor->Modes;
    for (size_t i = 0; i < modes.size(); ++i) {
        // An exact match on all four values is looked for through the whole list before the
        // frequency is given up.
        if (modes[i] == TDisplayMode{width, height, bitsPerPixel, frequency}) {
            SelectedMode = static_cast<int32_t>(i);
            return;
        }
    }
    for (size_t i = 0; i < modes.size(); ++i) {
        // Ignores the frequency and so takes the highest one of that size: asking for 1920 x 1080
        // at 75, with 144 and 60 listed, gives 144. Without a match index 0 stays.
        if (modes[i].Width == width && modes[i].Height == height && modes[i].BitsPerPixel == bitsPerPixel) {
            SelectedMode = static_cast<int32_t>(i);
            return;
        }
    }
}

// The factors are recomputed at once, so after this call alone they combine the new width with the
// old height until SetResolutionY has run too.
void TSetup::SetResolutionX(int32_t width) {
    Trace(TraceSetup + 14);
    ResolutionX = width;
    UpdateViewportFactors();
}

void TSetup::SetResolutionY(int32_t height) {
    Trace(TraceSetup + 15);
    ResolutionY = height;
    UpdateViewportFactors();
}

void TSetup::SetScreenCorrection(int32_t preset) {
    Trace(TraceSetup + 16);
    ScreenCorrection = WrapInt(0, PresetCount - 1, preset);
    UpdateViewportFactors();
}

// Preset 3 takes PresetSizes[1], which is 1600 x 900. A number past the table leaves the reference
// size as it is.
void TSetup::ApplyAspectPreset() {
    Trace(TraceSetup + 17);
    if (ScreenCorrection == 0) {
        ReferenceWidth = DesktopWidth;
        ReferenceHeight = DesktopHeight;
    } else if (ScreenCorrection == 1) {
        ReferenceWidth = ResolutionX;
        ReferenceHeight = ResolutionY;
    } else if (ScreenCorrection >= 2 && static_cast<size_t>(ScreenCorrection - 2) < PresetSizes.size()) {
        ReferenceWidth = PresetSizes[static_cast<size_t>(ScreenCorrection - 2)].first;
        ReferenceHeight = PresetSizes[static_cast<size_t>(ScreenCorrection - 2)].second;
    }
}

void TSetup::UpdateViewportFactors() {
    Trace(TraceSetup + 18);
    // Must come first: preset 1 copies the resolution, which may just have changed.
    ApplyAspectPreset();
    // Sizes of zero or below (no monitor, a damaged setting) give no meaningful ratio: such a picture is
    // shown uncorrected rather than with factors of infinity or NaN.
    double ratio = 1.0;
    if (ReferenceWidth > 0 && ReferenceHeight > 0) {
        // A reference of 1600 x 900 (1.778) over a resolution of 1024 x 768 (1.333) gives a ratio
        // of 1.333. Its root is about 1.155, so the factors are about 1.155 and 0.866 and the
        // corrected size about 1182 x 665, again 16 to 9.
        ratio = static_cast<double>(ReferenceWidth) / static_cast<double>(ReferenceHeight);
        // With a height of 0 the division is left out and the reference ratio stands by itself.
        if (ResolutionY != 0) {
            const double resolutionRatio = static_cast<double>(ResolutionX) / static_cast<double>(ResolutionY);
            ratio = resolutionRatio > 0.0 ? ratio / resolutionRatio : 1.0;
        }
    }
    // Splitting the ratio by its root makes the two factors multiply to about 1, so the corrected
    // picture keeps its area, while their quotient is the ratio. The root is rounded to a Single
    // before both divisions.
    const float root = static_cast<float>(std::sqrt(ratio));
    ViewportFactorX = static_cast<float>(ratio / static_cast<double>(root));
    ViewportFactorY = static_cast<float>(1.0 / static_cast<double>(root));
    CorrectedWidth = TruncInt(static_cast<double>(ResolutionX) * static_cast<double>(ViewportFactorX));
    CorrectedHeight = TruncInt(static_cast<double>(ResolutionY) * static_cast<double>(ViewportFactorY));
}

// Called by the constructor and again by LoadSettings, where these values serve as defaults for
// the keys missing from the file.
void TSetup::DefaultControls() {
    Trace(TraceSetup + 19);
    HumanDevice = DefaultHumanDevices;
    DeviceKeys = DefaultDeviceKeys;
    CombinedKeys = DefaultCombinedKeys;
    HumanControllerType.fill(0);
}

std::string TSetup::DisplayDeviceName(int32_t adapter) const {
    Trace(TraceSetup + 20);
    // A negative adapter number is read as the first display. The limit applied below counts
    // bytes, not characters.
    std::string name = Displays.DeviceName(std::max(adapter, 0));
    if (name.size() > MaxDeviceNameLength) {
        name.resize(MaxDeviceNameLength);
    }
    return name;
}

std::u16string TSetup::ReadPassword(const std::string& stored) const {
    Trace(TraceSetup + 21);
    if (!SecretStore::IsProtectedText(stored)) {
        // The older form: the password as plain hex text. The next save seals it.
        return HexToWide(stored);
    }
    const std::optional<std::vector<uint8_t>> bytes = Secrets.Unprotect(stored);
    // A password sealed under another key (a copied settings file) or changed is lost, not guessed at.
    if (!bytes || bytes->size() % 2 != 0) {
        return std::u16string();
    }
    std::u16string password(bytes->size() / 2, u'\0');
    for (size_t i = 0; i < password.size(); ++i) {
        // Low byte first, the order in which ProtectPassword writes them: the bytes 65 and 0 give
        // the letter A.
        password[i] = static_cast<char16_t>((*bytes)[2 * i] | ((*bytes)[2 * i + 1] << 8));
    }
    return password;
}

std::string TSetup::ProtectPassword() const {
    Trace(TraceSetup + 22);
    // No password is stored as an empty text, so it needs no key.
    if (GamePass.empty()) {
        return std::string();
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(GamePass.size() * 2);
    for (char16_t unit : GamePass) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    std::optional<std::string> sealed = Secrets.Protect(bytes);
    std::fill(bytes.begin(), bytes.end(), uint8_t{0});
    // Without a key the password is not stored at all: the player types it again rather than finding it
    // in the clear.
    return sealed ? *sealed : std::string();
}

bool TSetup::LoadSettings() {
    Trace(TraceSetup + 23);
    IniFile ini;
    // On failure nothing has been changed yet, and neither the ping cache nor the language hook is
    // reached.
    if (!ini.Load(SettingsPath())) {
        return false;
    }

    // The monitor is read first, because its desktop mode supplies the defaults for the resolution
    // keys below.
    SelectedMonitor = ClampInt(0, MonitorCount - 1, ini.ReadInt32(VideoSection, "Selected_Monitor", 0));
    const TMonitorModes* monitor = SelectedMonitorModes();
    const TDisplayMode desktop =
        monitor != nullptr ? monitor->Desktop : TDisplayMode{ResolutionX, ResolutionY, ColorDepth, Frequency};
    SetResolutionX(ini.ReadInt32(VideoSection, "Resolution X", desktop.Width));
    SetResolutionY(ini.ReadInt32(VideoSection, "Resolution Y", desktop.Height));
    ColorDepth = ini.ReadInt32(VideoSection, "Resolution BPP", desktop.BitsPerPixel);
    Frequency = ini.ReadInt32(VideoSection, "Resolution Frequency", desktop.Frequency);
    SetScreenCorrection(ClampInt(0, PresetCount - 1, ini.ReadInt32(VideoSection, "Screen_Correction", 0)));
    // Needs the resolution, depth and frequency just read. It sets SelectedMode, which the
    // SaveSettings call below uses for the resolution it writes.
    FindMode(ResolutionX, ResolutionY, Frequency, ColorDepth);
    SplitScreens2 = ini.ReadInt32(VideoSection, "Split_Screens_Switch_2_Players", 0);
    SplitScreens3 = ini.ReadInt32(VideoSection, "Split_Screens_Switch_3_Players", 0);
    SplitScreens4 = ini.ReadInt32(VideoSection, "Split_Screens_Switch_4_Players", 0);
    Background = ini.ReadBool(VideoSection, "Background", true);
    Details = ini.ReadInt32(VideoSection, "Details", 0);
    // The file stores the opposite sense. A missing key gives full screen here, although the
    // constructor starts with false.
    FullScreen = !ini.ReadBool(VideoSection, "Windowed", false);
    VSync = ini.ReadBool(VideoSection, "VSync", true);
    ControllerHints = ini.ReadBool(VideoSection, "Show_Controller_Hints", false);

    MasterVolume = ini.ReadInt32(AudioSection, "Master_Volume", 100);
    MusicVolume = ini.ReadInt32(AudioSection, "Music_Volume", 100);
    SoundsOn = ini.ReadInt32(AudioSection, "Sounds_On", 1) != 0;
    SoundDevice = ini.ReadString(AudioSection, "Sound_Device", "");
    SoundTrack = ini.ReadInt32(AudioSection, "SoundTrack", 0);
    Narrator = ini.ReadBool(AudioSection, "Narrator", true);

    Language = ini.ReadString(LanguageSection, "Language", "english");

    // The names are kept as hex text, so characters with a meaning in the file format, such as
    // line breaks, cannot disturb it.
    PlayerName = HexToWide(ini.ReadString(PlayerSection, "PlayerNameWH", ""));
    GameName = HexToWide(ini.ReadString(PlayerSection, "GameNameWH", ""));
    GameDesc = HexToWide(ini.ReadString(PlayerSection, "GameDescWH", ""));
    GamePass = ReadPassword(ini.ReadString(PlayerSection, "GamePassWH", ""));

    // Resets all bindings first, so a key missing from the file gets its default and not a value
    // left from before.
    DefaultControls();
    for (int32_t i = 0; i < HumanCount; ++i) {
        const std::string key = "Human_" + std::to_string(i + 1) + "_device";
        HumanDevice[static_cast<size_t>(i)] =
            ini.ReadInt32(ControllersSection, key, HumanDevice[static_cast<size_t>(i)]);
    }
    for (int32_t d = 0; d < DeviceCount; ++d) {
        TKeyBindings& keys = DeviceKeys[static_cast<size_t>(d)];
        // Slots from KeySlotMenu on are not stored; they keep the values DefaultControls gave
        // them.
        for (int32_t k = 0; k < KeySlotMenu; ++k) {
            int32_t& key = keys[static_cast<size_t>(k)];
            key = ini.ReadInt32(ControllersSection, DeviceKeyName("Device_Key_", d, k), key);
            // The key tables hold codes 0 .. MaxKeyCode only; a code beyond them binds nothing, so it can
            // never read as held down.
            if (key < 0 || key > MaxKeyCode) {
                key = 0;
            }
        }
    }
    // The arrow-key player's Shift and Ctrl bindings of older versions collide with the letter-key
    // player's; they become the right-hand keys.
    TKeyBindings& arrows = DeviceKeys[0];
    // Applies to device 0 alone, after all codes have been read; the SaveSettings call below then
    // stores the replaced codes.
    if (arrows[KeySlotJump] == 16) {
        arrows[KeySlotJump] = 161;
    }
    if (arrows[KeySlotBrake] == 17) {
        arrows[KeySlotBrake] = 163;
    }
    for (int32_t i = 0; i < HumanCount; ++i) {
        HumanControllerType[static_cast<size_t>(i)] =
            ini.ReadInt32(ControllersSection, "Human_Controller_Type" + std::to_string(i), 0);
    }

    UnblockMessage = ini.ReadBool(OthersSection, "Unblock_Message", true);
    ShowFullscreenDialog = ini.ReadBool(OthersSection, "Show_Fullscreen_Dialog", true);
    ManualConnectAddress = ini.ReadString(OthersSection, "WXS_Manual_Connect_Address", "");
    ManualConnectPort = ini.ReadString(OthersSection, "WXS_Manual_Connect_Port", "25778");
    AppPriority = ClampInt(0, 1, ini.ReadInt32(OthersSection, "App_Priority", 0));

    // Writes the result back, so the file gains its missing keys, the corrected bindings and a
    // sealed password in place of a plain one.
    SaveSettings();
    // Comes after SaveSettings, which also calls SavePingCache. On the first load PingCache is
    // still empty, and an empty cache is not written, so the stored one is still there to be read.
    LoadPingCache();
    if (SetLanguageHook != nullptr) {
        SetLanguageHook(Language);
    }
    return true;
}

bool TSetup::SaveSettings() {
    Trace(TraceSetup + 24);
    IniFile ini;
    // A file that exists but cannot be read is left alone: writing over it would lose every key of it.
    bool saved = ini.Load(SettingsPath());
    if (saved) {
        // The mode behind SelectedMode, not the resolution in use; SavedResolution falls back to
        // the latter only when there is no such mode.
        const TDisplayMode resolution = SavedResolution();
        ini.WriteInt32(VideoSection, "Resolution X", resolution.Width);
        ini.WriteInt32(VideoSection, "Resolution Y", resolution.Height);
        ini.WriteInt32(VideoSection, "Resolution BPP", resolution.BitsPerPixel);
        ini.WriteInt32(VideoSection, "Resolution Frequency", resolution.Frequency);
        ini.WriteInt32(VideoSection, "Selected_Monitor", SelectedMonitor);
        ini.WriteBool(VideoSection, "Windowed", !FullScreen);
        ini.WriteInt32(VideoSection, "Screen_Correction", ScreenCorrection);
        ini.WriteInt32(VideoSection, "Details", Details);
        ini.WriteBool(VideoSection, "Background", Background);
        ini.WriteBool(VideoSection, "VSync", VSync);
        ini.WriteInt32(VideoSection, "Split_Screens_Switch_2_Players", SplitScreens2);
        ini.WriteInt32(VideoSection, "Split_Screens_Switch_3_Players", SplitScreens3);
        ini.WriteInt32(VideoSection, "Split_Screens_Switch_4_Players", SplitScreens4);
        ini.WriteBool(VideoSection, "Show_Controller_Hints", ControllerHints);

        ini.WriteInt32(AudioSection, "Master_Volume", MasterVolume);
        ini.WriteInt32(AudioSection, "Music_Volume", MusicVolume);
        ini.WriteInt32(AudioSection, "SoundTrack", SoundTrack);
        ini.WriteBool(AudioSection, "Narrator", Narrator);

        ini.WriteString(LanguageSection, "Language", Language);

        ini.WriteString(PlayerSection, "PlayerNameWH", WideToHex(PlayerName));
        ini.WriteString(PlayerSection, "GameNameWH", WideToHex(GameName));
        ini.WriteString(PlayerSection, "GameDescWH", WideToHex(GameDesc));
        ini.WriteString(PlayerSection, "GamePassWH", ProtectPassword());

        // Keys of the older controller layout, which would otherwise linger in every file forever.
        for (int32_t n = 1; n <= HumanCount; ++n) {
            const std::string human = "Human_" + std::to_string(n);
            ini.DeleteKey(ControllersSection, human + "_controller_1");
            ini.DeleteKey(ControllersSection, human + "_controller_2");
            ini.DeleteKey(ControllersSection, human + "_device_1");
            ini.DeleteKey(ControllersSection, human + "_device_2");
        }
        for (int32_t i = 0; i < 8; ++i) {
            ini.DeleteKey(ControllersSection, "Controller_Type" + std::to_string(i));
        }

        for (int32_t i = 0; i < HumanCount; ++i) {
            ini.WriteInt32(ControllersSection, "Human_" + std::to_string(i + 1) + "_device",
                           HumanDevice[static_cast<size_t>(i)]);
        }
        for (int32_t i = 0; i < HumanCount; ++i) {
            ini.WriteInt32(ControllersSection, "Human_Controller_Type" + std::to_string(i),
                           HumanControllerType[static_cast<size_t>(i)]);
        }
        for (int32_t d = 0; d < DeviceCount; ++d) {
            for (int32_t k = 0; k < KeySlotMenu; ++k) {
                // Removes two older names of this slot before writing the current one.
                ini.DeleteKey(ControllersSection, DeviceKeyName("Controller_Dir_", d, k));
                ini.DeleteKey(ControllersSection, DeviceKeyName("Device_Dir_", d, k));
                ini.WriteInt32(ControllersSection, DeviceKeyName("Device_Key_", d, k),
                               DeviceKeys[static_cast<size_t>(d)][static_cast<size_t>(k)]);
            }
        }

        ini.WriteBool(OthersSection, "Unblock_Message", UnblockMessage);
        ini.WriteBool(OthersSection, "Show_Fullscreen_Dialog", ShowFullscreenDialog);
        ini.WriteString(OthersSection, "lv", SupportedLetters);
        ini.WriteString(OthersSection, "WXS_Manual_Connect_Address", ManualConnectAddress);
        ini.WriteString(OthersSection, "WXS_Manual_Connect_Port", ManualConnectPort);
        ini.WriteInt32(OthersSection, "App_Priority", AppPriority);

        saved = ini.Save(SettingsPath());
    }
    // Runs even when the settings could not be saved. The return value speaks for the settings
    // alone.
    SavePingCache();
    return saved;
}

void TSetup::BuildLanguageList() {
    Trace(TraceSetup + 25);
    // Built afresh each time, so the display names follow the texts that LanguageTextHook gives at
    // that moment.
    LanguageList.clear();
    for (char letter : SupportedLetters) {
        // Letters that are not offered are skipped; the rest keep the order of SupportedLetters,
        // so "ecsdp" gives english, czech, slovak, deutsch, polski.
        if (OfferedLetters.find(letter) == std::string_view::npos) {
            continue;
        }
        int32_t entry = 0;
        for (const TLanguageInfo& language : Languages) {
            if (language.Letter == letter) {
                entry = language.TextEntry;
                break;
            }
        }
        // Without the hook the entry is still listed, with an empty display name; its Name does
        // not depend on the text table.
        std::u16string displayName = LanguageTextHook != nullptr ? LanguageTextHook(entry) : std::u16string();
        LanguageList.push_back(TLanguageListEntry{std::move(displayName), LanguageName(letter)});
    }
    // Keeps the list from being empty, so the 0 that LanguageIndex returns for an unknown name
    // still points at an entry once the list is built.
    if (LanguageList.empty()) {
        std::u16string displayName = LanguageTextHook != nullptr ? LanguageTextHook(1891) : std::u16string();
        LanguageList.push_back(TLanguageListEntry{std::move(displayName), "english"});
    }
}

// Compares exactly, upper and lower case included, with the names LanguageName gave the list.
int32_t TSetup::LanguageIndex(const std::string& name) const {
    Trace(TraceSetup + 26);
    for (size_t i = 0; i < LanguageList.size(); ++i) {
        if (LanguageList[i].Name == name) {
            return static_cast<int32_t>(i);
        }
    }
    return 0;
}

// Ignores ASCII case and accepts both names of a letter: "German" gives 'd', which LanguageName
// turns into "deutsch". An unknown name gives 'e'.
char TSetup::LanguageLetter(const std::string& name) {
    Trace(TraceSetup + 27);
    const std::string lower = AsciiLowerCase(name);
    for (const TLanguageInfo& language : Languages) {
        if (lower == language.Name) {
            return language.Letter;
        }
    }
    return 'e';
}

std::string TSetup::LanguageName(char letter) {
    Trace(TraceSetup + 28);
    for (const TLanguageInfo& language : Languages) {
        if (language.Letter == letter) {
            return language.Name;
        }
    }
    return "english";
}

// Judges by letter: "russian" gives 'r', which is not offered, while an unknown name gives 'e' and
// so counts as supported.
bool TSetup::IsLanguageSupported(const std::string& name) const {
    Trace(TraceSetup + 29);
    return OfferedLetters.find(LanguageLetter(name)) != std::string_view::npos;
}

void TSetup::LoadPingCache() {
    Trace(TraceSetup + 30);
    // Taken alone, not shared, because the cache is emptied and refilled below.
    std::unique_lock lock(NetDataLock);
    std::vector<uint8_t> bytes;
    // A file that is missing, too large or shorter than its count leaves the cache in memory as it
    // was.
    if (ReadWholeFile(PingCachePath(), bytes, MaxPingCacheBytes) != FileReadStatus::Read || bytes.size() < 4) {
        return;
    }
    size_t position = 0;
    int32_t count = 0;
    // The result needs no check, since four bytes are known to be there.
    ReadLittleInt32(bytes, position, count);
    PingCache.clear();
    // A damaged or cut-off cache keeps the servers read up to the damage: it only saves the server
    // list some pinging, so it must never stop the start.
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = 0;
        // The sign is tested before the length is converted to size_t, where a negative one would
        // turn huge. The count read above is not trusted either: the loop ends as soon as the
        // bytes run out.
        if (!ReadLittleInt32(bytes, position, length) || length < 0 || length > MaxAddressLength ||
            static_cast<size_t>(length) > bytes.size() - position) {
            break;
        }
        TWXAdressesPingCache entry;
        entry.Address.assign(reinterpret_cast<const char*>(bytes.data() + position), static_cast<size_t>(length));
        position += static_cast<size_t>(length);
        // An address whose ping is cut off is dropped, so the cache holds only complete entries.
        if (!ReadLittleInt32(bytes, position, entry.Ping)) {
            break;
        }
        PingCache.push_back(std::move(entry));
    }
}

bool TSetup::SavePingCache() {
    Trace(TraceSetup + 31);
    // Held until the file is written. The lock is not recursive, so this must not be called by a
    // thread that already holds it; LoadSettings calls the two cache methods one after the other,
    // each taking it anew.
    std::unique_lock lock(NetDataLock);
    // An empty cache leaves the file untouched and counts as success, so it does not wipe out the
    // pings of an earlier run.
    if (PingCache.empty()) {
        return true;
    }
    std::vector<uint8_t> bytes;
    // Pointers into PingCache stay valid because the lock keeps other threads from changing it
    // meanwhile.
    std::vector<const TWXAdressesPingCache*> stored;
    for (const TWXAdressesPingCache& entry : PingCache) {
        // An address the reader would refuse is left out rather than ending the file's useful part.
        if (entry.Address.size() <= static_cast<size_t>(MaxAddressLength)) {
            stored.push_back(&entry);
        }
    }
    // The count covers the entries kept, not the whole cache, or the reader would expect more than
    // follows. Each entry is a length, the address bytes and the ping: one address of 9 bytes
    // makes a file of 4 + 4 + 9 + 4 = 21 bytes.
    WriteLittleInt32(bytes, static_cast<int32_t>(stored.size()));
    for (const TWXAdressesPingCache* entry : stored) {
        WriteLittleInt32(bytes, static_cast<int32_t>(entry->Address.size()));
        bytes.insert(bytes.end(), entry->Address.begin(), entry->Address.end());
        WriteLittleInt32(bytes, entry->Ping);
    }
    return WriteFileAtomic(PingCachePath(), std::span<const uint8_t>(bytes));
}

} // namespace wx
