/*
 * Checks a web address and hands it to a browser launcher. OpenWebPage is the entry point: it
 * applies IsAcceptedWebAddress and then calls the opener set by SetWebOpener or, if there is none,
 * a SystemWebOpener made on first use.
 */
#include "platform/web.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace wx {

namespace {

WebOpener* CurrentOpener = nullptr;

// Folds only text, so prefix must be given in lower case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool IsAcceptedWebAddress(std::string_view address) {
    size_t schemeLength = 0;
    if (StartsWithIgnoringCase(address, "http://")) {
        schemeLength = 7;
    } else if (StartsWithIgnoringCase(address, "https://")) {
        schemeLength = 8;
    } else {
        return false;
    }
    if (address.size() == schemeLength) {
        return false;
    }
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes above 0x7F pass, so unescaped UTF-8 in an address is accepted.
        if (byte <= 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

bool SystemWebOpener::Open(const std::string& address) {
    // posix_spawnp takes pointers to non-const characters, so both strings are copied into
    // writable buffers.
    std::string program = Launcher;
    std::string argument = address;
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // The result is an error number, not -1 with errno, so anything but 0 is a failure.
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0) {
        return false;
    }
    try {
        // child is captured by value because Open returns while the detached thread may still be
        // waiting.
        std::thread([child] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // The browser is on its way; without a thread to collect it, it stays a zombie until we exit.
    }
    return true;
}

bool RecordingWebOpener::Open(const std::string& address) {
    Opened.push_back(address);
    return true;
}

void SetWebOpener(WebOpener* opener) {
    CurrentOpener = opener;
}

bool OpenWebPage(std::string_view address) {
    if (!IsAcceptedWebAddress(address)) {
        return false;
    }
    if (CurrentOpener != nullptr) {
        return CurrentOpener->Open(std::string(address));
    }
    static SystemWebOpener systemOpener;
    return systemOpener.Open(std::string(address));
}

} // namespace wx
