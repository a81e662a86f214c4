#pragma once
// The language text table: every text the game shows comes from one table of UTF-16 strings filled from
// the language file of the chosen language. Texts elsewhere (menu file, level files, code) name an entry by
// a text key, "~" followed by the entry number.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wx {

constexpr int32_t LanguageTextCount = 2001;
// Text keys reach entries 0 to 1999 only; entry 2000 can be loaded but never shown through a key.
constexpr int32_t TextKeyLimit = 2000;

// All empty until the first language file is loaded.
inline std::array<std::u16string, LanguageTextCount> LanguageTexts;

// The team names of the match displays, copied from entries 1820 to 1828 after each load.
constexpr int32_t TeamNameCount = 9;
constexpr int32_t FirstTeamNameEntry = 1820;
inline std::array<std::u16string, TeamNameCount> TeamNames;

// The display names of entries 0 to 19 of the built-in level table, copied from entries 1840 to 1859 after
// each load; the level table reads them from here.
constexpr int32_t LevelDisplayNameCount = 20;
constexpr int32_t FirstLevelNameEntry = 1840;
inline std::array<std::u16string, LevelDisplayNameCount> LevelDisplayNames;

// The part of the settings that the language switch uses. The settings connect themselves once they exist.
class LanguageSettings {
public:
    virtual ~LanguageSettings() = default;
    // Stores the name as the setting of the current language.
    virtual void StoreLanguage(std::u16string_view name) = 0;
    virtual bool IsLanguageSupported(std::u16string_view name) const = 0;
    // Refreshes the list of languages offered, whose names come from the table.
    virtual void BuildLanguageList() = 0;
};

// Null until the settings connect themselves; without them the name is only used for the load, and the
// five names of the language files are the supported ones.
inline LanguageSettings* LanguageSettingsHook = nullptr;

// The table cannot be loaded before start-up has created the window that owns the first load; until start-up
// sets this, SetLanguage only stores the name and LoadLanguageFile loads nothing.
inline bool LanguageTableReady = false;

// Switches the in-game menu to the pages of the language in the settings; null while there is no menu.
using MenuLanguageSwitch = void (*)();
inline MenuLanguageSwitch SelectLanguageFromSettings = nullptr;

// Splits the bytes of a UTF-16 text file into lines. Little-endian with or without its byte-order mark;
// a big-endian byte-order mark reads the file big-endian. CR LF, LF and CR each end a line; a last line
// without an end still counts, an odd trailing byte does not.
std::vector<std::u16string> SplitUtf16Lines(std::span<const uint8_t> bytes);

// The entry number of a key ("~" followed by digits, characters after them ignored, or digits only), or -1
// when the text is no key or the number is not within 0 to 1999.
int32_t ParseTextKey(std::u16string_view text);

// The entry a key names, else the text itself. With keyOnly a text of digits only is no key.
std::u16string TranslateText(std::u16string_view text, bool keyOnly);
// As TranslateText with digits-only texts taken as keys.
std::u16string Translate(std::u16string_view text);

// Loads one language file of the archive set (full path: data root plus relative path) into the table;
// entries the file does not mention keep their text. True when the file existed, even when it held no line.
bool LoadLanguageFile(const std::string& path);

// Stores the language name in the settings and, once the table is ready, loads that language's file (the
// English one for a name that is none of the five, or when that file is missing).
void SetLanguage(std::u16string_view name);

} // namespace wx
