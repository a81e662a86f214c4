#include "platform/ini_file.h"

#include "platform/atomic_file.h"

#include <limits>
#include <optional>
#include <vector>

// Without a wide-character converter the library needs no companion source; our values are 8-bit. The
// packaged header keeps its template bodies behind SI_IMPLEMENTATION, so this one file instantiates them
// rather than linking the packaged library and the Unicode library it was built with.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace wx {

struct IniFile::Data {
    // Not UTF-8 mode, not multi-key, not multi-line: one value per key on one line. The library's
    // case-insensitive compare folds only A-Z, so bytes of UTF-8 names compare as they are.
    CSimpleIniA Ini{false, false, false};

    Data() { Ini.SetSpaces(false); }
};

namespace {

bool IsLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// A key that began with a comment or section mark would not read back as a key.
bool ValidKey(std::string_view key) {
    return !key.empty() && key.front() != ';' && key.front() != '#' && key.front() != '[' &&
           key.find_first_of("=\r\n") == std::string_view::npos && key.find('\0') == std::string_view::npos;
}

bool ValidSection(std::string_view section) {
    return section.find_first_of("]\r\n") == std::string_view::npos && section.find('\0') == std::string_view::npos;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
            return std::nullopt;
        }
    }
    int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

} // namespace

IniFile::IniFile() : Contents(std::make_unique<Data>()) {}
IniFile::~IniFile() = default;

bool IniFile::Load(const std::string& path, uint64_t maxBytes) {
    Contents = std::make_unique<Data>();
    std::vector<uint8_t> bytes;
    FileReadStatus status = ReadWholeFile(path, bytes, maxBytes);
    if (status == FileReadStatus::Missing) {
        return true;
    }
    if (status != FileReadStatus::Read) {
        return false;
    }
    if (Contents->Ini.LoadData(reinterpret_cast<const char*>(bytes.data()), bytes.size()) < 0) {
        Contents = std::make_unique<Data>();
        return false;
    }
    return true;
}

void IniFile::LoadText(std::string_view text) {
    Contents = std::make_unique<Data>();
    if (Contents->Ini.LoadData(text.data(), text.size()) < 0) {
        Contents = std::make_unique<Data>();
    }
}

std::string IniFile::Text() const {
    std::string text;
    // A file that came with a UTF-8 signature keeps it.
    Contents->Ini.Save(text, Contents->Ini.IsUnicode());
    return text;
}

bool IniFile::Save(const std::string& path) const {
    std::string text;
    if (Contents->Ini.Save(text, Contents->Ini.IsUnicode()) < 0) {
        return false;
    }
    return WriteFileAtomic(path, text);
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
    return Contents->Ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr) != nullptr;
}

int32_t IniFile::ReadInt32(std::string_view section, std::string_view key, int32_t defaultValue) const {
    const char* value = Contents->Ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
    if (value == nullptr) {
        return defaultValue;
    }
    return ParseInt32(value).value_or(defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInt32(section, key, defaultValue ? 1 : 0) != 0;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    const char* value = Contents->Ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
    return value == nullptr ? std::string(defaultValue) : std::string(value);
}

bool IniFile::WriteInt32(std::string_view section, std::string_view key, int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (!ValidSection(section) || !ValidKey(key)) {
        return false;
    }
    std::string stored;
    stored.reserve(value.size());
    for (char c : value) {
        if (!IsLineBreak(c) && c != '\0') {
            stored.push_back(c);
        }
    }
    return Contents->Ini.SetValue(std::string(section).c_str(), std::string(key).c_str(), stored.c_str()) >= 0;
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    Contents->Ini.Delete(std::string(section).c_str(), std::string(key).c_str(), false);
}

} // namespace wx
