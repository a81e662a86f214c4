/*
 * Takes an exclusive flock on a file whose name encodes the key, so that a second process asking
 * with the same key and folder learns that the lock is held. Acquire drops any earlier lock,
 * checks its input, and lets TryLock open the file and store the descriptor in Handle. That open
 * descriptor is the lock: Release or the destructor closes it. The file itself stays on disk and
 * nothing is written to it.
 */
#include "platform/single_instance.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wx {

namespace {

enum class LockResult { Locked, Busy, NoFile };

// Writes handle only for Locked; in the other outcomes the descriptor is closed here or was never
// opened.
LockResult TryLock(const std::string& path, int& handle) {
    int file;
    do {
        file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (file < 0 && errno == EINTR);
    if (file < 0) {
        return LockResult::NoFile;
    }
    int result;
    do {
        result = ::flock(file, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        handle = file;
        return LockResult::Locked;
    }
    // errno is read before close, which may overwrite it.
    const bool busy = errno == EWOULDBLOCK;
    ::close(file);
    return busy ? LockResult::Busy : LockResult::NoFile;
}

std::string FolderWithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

} // namespace

SingleInstanceLock::~SingleInstanceLock() {
    Release();
}

std::string SingleInstanceLock::LockFileName(std::string_view key) {
    // At the limit of 100 bytes the name is 16 + 200 + 5 = 221 characters, which fits the usual
    // limit of 255 for a file name.
    if (key.empty() || key.size() > MaxKeyLength) {
        return {};
    }
    // Hex keeps every byte of the key and can never form a path.
    static constexpr char Digits[] = "0123456789abcdef";
    std::string name = "wobbix-instance-";
    for (const char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        name += Digits[byte >> 4];
        name += Digits[byte & 15];
    }
    return name + ".lock";
}

InstanceStatus SingleInstanceLock::Acquire(std::string_view key, const std::string& userFolder) {
    Release();
    const std::string name = LockFileName(key);
    // Only an absolute folder: a relative one would depend on where the program was started from.
    if (name.empty() || userFolder.empty() || userFolder.front() != '/') {
        return InstanceStatus::Unknown;
    }
    switch (TryLock(FolderWithSlash(userFolder) + name, Handle)) {
    case LockResult::Locked:
        return InstanceStatus::Acquired;
    case LockResult::Busy:
        return InstanceStatus::HeldByOther;
    case LockResult::NoFile:
        break;
    }
    return InstanceStatus::Unknown;
}

void SingleInstanceLock::Release() {
    if (Handle >= 0) {
        ::close(Handle);
        Handle = -1;
    }
}

} // namespace wx
