#pragma once
// Per-user protection of a stored secret (the hosted game's password). The secret is sealed with
// authenticated encryption under a random key that lives in a file only the user can read, so a copied
// settings file alone does not give the password away and a changed value is detected, not misread.
//
// The protected text is "S1:" followed by upper-case hex of the nonce and the sealed bytes. The prefix
// keeps it apart from the older plain form of the value, which holds hex digits only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wx {

class SecretStore {
public:
    // The key file is kept in keyFolder (the user folder), which must exist.
    explicit SecretStore(std::string keyFolder);

    // Seals the secret; creates the key file on first use (and replaces one that is unreadable or of the
    // wrong size). Nothing when no key can be had or stored: a sealed text that no later run could open
    // would lose the secret silently.
    std::optional<std::string> Protect(std::span<const uint8_t> secret) const;
    // Nothing for a text without the prefix, bad hex, data too short to hold a nonce and a tag, a missing
    // or damaged key file, or a text that fails authentication (changed, or sealed under another key).
    std::optional<std::vector<uint8_t>> Unprotect(std::string_view text) const;

    // True when the text carries the protected form's prefix (it may still fail to open).
    static bool IsProtectedText(std::string_view text);

    const std::string& KeyFilePath() const { return KeyPath; }

private:
    std::string KeyPath;
};

} // namespace wx
