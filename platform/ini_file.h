#pragma once
// INI files: [section] lines and key=value lines. Section and key names are matched without regard to
// ASCII case, and the file is edited in place: loading keeps every section, key and comment, writing a
// key that exists keeps its spelling and position, and a new key goes to the end of its section. So a
// save keeps whatever this build does not know about.
//
// Values are 8-bit strings exactly as stored (UTF-8 or ASCII); they are never taken for paths or commands.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace wx {

class IniFile {
public:
    // Settings files are a few kilobytes; anything far larger is not one of ours.
    static constexpr uint64_t DefaultMaxBytes = uint64_t{4} << 20;

    IniFile();
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Replaces the contents with the file's. A missing file gives an empty ini and true; a file that
    // exists but cannot be read, or is larger than maxBytes, gives an empty ini and false, so that the
    // caller does not overwrite settings it could not read.
    bool Load(const std::string& path, uint64_t maxBytes = DefaultMaxBytes);
    void LoadText(std::string_view text);
    // Replaces the file atomically; false (and the old file untouched) when it cannot be written.
    bool Save(const std::string& path) const;
    std::string Text() const;

    bool HasKey(std::string_view section, std::string_view key) const;
    // A value that is not a decimal Int32 (optional sign, digits only) gives the default, and so does a
    // number outside the Int32 range: a damaged setting falls back as a missing one does.
    int32_t ReadInt32(std::string_view section, std::string_view key, int32_t defaultValue) const;
    // Booleans are stored as integers: a non-zero integer is true.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    // A key that is present with an empty value reads as empty, not as the default.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

    // Writing returns false when the name cannot be stored: a key holding '=' or a line break or starting
    // with a comment or section mark, a section holding ']' or a line break. Line breaks in a value are
    // dropped: a value always stays on its line, so no text written here can add keys or sections.
    bool WriteInt32(std::string_view section, std::string_view key, int32_t value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key; its section stays, even when empty.
    void DeleteKey(std::string_view section, std::string_view key);

private:
    struct Data;
    std::unique_ptr<Data> Contents;
};

} // namespace wx
