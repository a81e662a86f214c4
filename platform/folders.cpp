/*
 * Finds the folders for program data and user files by trying a chain of places, each used when
 * the one before it fails. The user folder is made below the documents folder, which comes from
 * the desktop's user-dirs.dirs file, then the home folder, and at last from the program's own
 * place. Failures are not reported: the caller gets the next best folder instead. Nothing is
 * cached, so each call reads the environment and the file system again.
 */
#include "platform/folders.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wx {

namespace {

// Longer program paths than this are not worth following.
constexpr size_t MaxPathLength = 1 << 16;

// Turns "/home/a//" into "/home/a/". The size test keeps the root "/" whole; an empty string would
// also become "/", so callers rule that out first.
std::string WithSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// One value of user-dirs.dirs: a shell-quoted string that is either absolute or starts with $HOME.
std::string ExpandUserDir(std::string_view quoted, const std::string& home) {
    // The opening quote must be the first character, and two characters are the least that can
    // hold both quotes.
    if (quoted.size() < 2 || quoted.front() != '"') {
        return {};
    }
    std::string value;
    bool closed = false;
    for (size_t i = 1; i < quoted.size(); ++i) {
        const char c = quoted[i];
        // A backslash takes the next character as it is, so an escaped quote does not end the
        // value.
        if (c == '\\' && i + 1 < quoted.size()) {
            value += quoted[++i];
        } else if (c == '"') {
            closed = true;
            break;
        } else {
            value += c;
        }
    }
    if (!closed) {
        return {};
    }
    // The prefix must end the value or be followed by a slash: with home "/home/a", "$HOME/Docs"
    // gives "/home/a/Docs", while "$HOMER/Docs" does not match and is then refused as relative.
    for (std::string_view prefix : {std::string_view("$HOME"), std::string_view("${HOME}")}) {
        if (value.compare(0, prefix.size(), prefix) == 0 &&
            (value.size() == prefix.size() || value[prefix.size()] == '/')) {
            return home.empty() ? std::string() : home + value.substr(prefix.size());
        }
    }
    return !value.empty() && value.front() == '/' ? value : std::string();
}

std::string XdgDocumentsFolder(const std::string& home) {
    std::string configHome = Environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated as if it were unset.
    if (configHome.empty() || configHome.front() != '/') {
        if (home.empty()) {
            return {};
        }
        configHome = home + "/.config";
    }
    // If the file cannot be opened, the loop reads no line and the result is empty, which
    // DocumentsFolder takes as not configured.
    std::ifstream file(configHome + "/user-dirs.dirs");
    std::string line;
    std::string found;
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(file, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) {
            continue;
        }
        // As in the shell that reads the file, the last assignment wins.
        found = ExpandUserDir(std::string_view(line).substr(start + key.size()), home);
    }
    return found;
}

} // namespace

std::string ProgramFolder() {
    std::vector<char> buffer(4096);
    while (buffer.size() <= MaxPathLength) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            break;
        }
        // readlink adds no terminator and cuts a long path without an error, so a result that
        // fills the buffer may be incomplete. The buffer then doubles, from 4096 up to 65536
        // bytes.
        if (static_cast<size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(length));
            const size_t slash = path.rfind('/');
            if (slash != std::string::npos) {
                // The slash is kept, so a program directly in the root gives "/" and not an empty
                // string.
                return WithSlash(path.substr(0, slash + 1));
            }
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    std::vector<char> current(MaxPathLength);
    if (::getcwd(current.data(), current.size()) != nullptr) {
        return WithSlash(current.data());
    }
    return "./";
}

std::string DocumentsFolder() {
    const std::string home = Environment("HOME");
    const std::string configured = XdgDocumentsFolder(home);
    if (IsFolder(configured)) {
        return WithSlash(configured);
    }
    if (!home.empty()) {
        const std::string documents = WithSlash(home) + "Documents";
        if (IsFolder(documents)) {
            return WithSlash(documents);
        }
        return WithSlash(home);
    }
    return ProgramFolder();
}

std::string UserFolder(std::string_view folderName) {
    const std::string documents = DocumentsFolder();
    // These names would lead out of the documents folder or into a deeper one; a zero character
    // would cut the path short at c_str().
    if (folderName.empty() || folderName == "." || folderName == ".." ||
        folderName.find('/') != std::string_view::npos || folderName.find('\0') != std::string_view::npos) {
        return documents;
    }
    const std::string folder = documents + std::string(folderName);
    // Creating first and looking at the error afterwards leaves no gap in which another process
    // could create the folder between a check and the call.
    if (::mkdir(folder.c_str(), 0700) == 0) {
        // The umask may have taken bits away; the folder holds the settings and the stored password.
        ::chmod(folder.c_str(), 0700);
        return folder + "/";
    }
    // errno is read before IsFolder, whose stat call may overwrite it. EEXIST is also reported for
    // a plain file, hence the second test. An existing folder keeps its permissions.
    if (errno == EEXIST && IsFolder(folder)) {
        return folder + "/";
    }
    return documents;
}

} // namespace wx
