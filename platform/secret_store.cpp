/*
 * Turns secret bytes into printable text and back with libsodium's authenticated secret-key
 * encryption. Protect and Unprotect share one random key, kept in a file in the folder given to
 * the constructor and read again on each call. The text is a prefix followed by the hex of nonce,
 * authentication tag and ciphertext. Protect creates the key file when no usable key loads, while
 * Unprotect only reads it, so a text opens only with the key file that sealed it.
 */
#include "platform/secret_store.h"

#include "platform/atomic_file.h"

#include <algorithm>
#include <array>
#include <sodium.h>

namespace wx {

namespace {

constexpr std::string_view ProtectedPrefix = "S1:";
constexpr const char* KeyFileName = "Wobbix Tournament Key";
constexpr char HexDigits[] = "0123456789ABCDEF";

bool SodiumReady() {
    // sodium_init returns 1 when the library was already initialised, so only a negative value is
    // failure. The static keeps the first result, a failure included, for the life of the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Holds a key and wipes it when it goes, so it does not linger in freed memory.
struct KeyBytes {
    std::array<uint8_t, crypto_secretbox_KEYBYTES> Bytes{};
    ~KeyBytes() { sodium_memzero(Bytes.data(), Bytes.size()); }
};

bool LoadKey(const std::string& path, KeyBytes& key) {
    std::vector<uint8_t> bytes;
    // A key of any other length is refused, which also keeps the copy below within the fixed
    // array.
    if (ReadWholeFile(path, bytes, key.Bytes.size()) != FileReadStatus::Read || bytes.size() != key.Bytes.size()) {
        sodium_memzero(bytes.data(), bytes.size());
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), key.Bytes.begin());
    sodium_memzero(bytes.data(), bytes.size());
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Two digits make one byte, high half first: "4f" gives 4 << 4 | 15 = 79. An odd length or a
// non-hex character rejects the whole text; empty input gives an empty vector.
std::optional<std::vector<uint8_t>> DecodeHex(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int high = HexValue(hex[2 * i]);
        int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return bytes;
}

} // namespace

SecretStore::SecretStore(std::string keyFolder) : KeyPath(std::move(keyFolder) + "/" + KeyFileName) {}

bool SecretStore::IsProtectedText(std::string_view text) {
    return text.starts_with(ProtectedPrefix);
}

std::optional<std::string> SecretStore::Protect(std::span<const uint8_t> secret) const {
    if (!SodiumReady()) {
        return std::nullopt;
    }
    KeyBytes key;
    if (!LoadKey(KeyPath, key)) {
        randombytes_buf(key.Bytes.data(), key.Bytes.size());
        // The new key must be on disk before anything is sealed with it, otherwise the returned
        // text could never be opened.
        if (!WriteFileAtomic(KeyPath, std::span<const uint8_t>(key.Bytes), 0600)) {
            return std::nullopt;
        }
    }
    std::vector<uint8_t> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size());
    uint8_t* nonce = sealed.data();
    // A fresh nonce for each call is required, since repeating one under the same key would break
    // the encryption. It is stored in front of the box because Unprotect needs it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    // An empty secret still gets a real pointer: the library copies from it even when there is nothing to copy.
    static const uint8_t noBytes = 0;
    const uint8_t* message = secret.empty() ? &noBytes : secret.data();
    if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, message, secret.size(), nonce, key.Bytes.data()) !=
        0) {
        return std::nullopt;
    }
    // A 5-byte secret gives 24 + 16 + 5 = 45 sealed bytes, hence 3 + 90 = 93 characters.
    std::string text(ProtectedPrefix);
    text.reserve(ProtectedPrefix.size() + 2 * sealed.size());
    for (uint8_t byte : sealed) {
        text.push_back(HexDigits[byte >> 4]);
        text.push_back(HexDigits[byte & 0x0F]);
    }
    return text;
}

std::optional<std::vector<uint8_t>> SecretStore::Unprotect(std::string_view text) const {
    if (!SodiumReady() || !IsProtectedText(text)) {
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> sealed = DecodeHex(text.substr(ProtectedPrefix.size()));
    // This minimum keeps the size subtractions below from wrapping around.
    if (!sealed || sealed->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        return std::nullopt;
    }
    KeyBytes key;
    if (!LoadKey(KeyPath, key)) {
        return std::nullopt;
    }
    const uint8_t* nonce = sealed->data();
    const uint8_t* box = nonce + crypto_secretbox_NONCEBYTES;
    size_t boxSize = sealed->size() - crypto_secretbox_NONCEBYTES;
    // One spare byte keeps the target a real buffer for an empty secret.
    std::vector<uint8_t> secret(boxSize - crypto_secretbox_MACBYTES + 1);
    // A wrong key and an altered text both fail the tag check here, and the caller cannot tell
    // them apart.
    if (crypto_secretbox_open_easy(secret.data(), box, boxSize, nonce, key.Bytes.data()) != 0) {
        return std::nullopt;
    }
    secret.pop_back();
    return secret;
}

} // namespace wx
