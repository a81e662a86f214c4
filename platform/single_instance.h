#pragma once
// Detection of a second running copy of the program: an advisory lock on a file named after a key, held
// for as long as the lock object lives (the operating system drops it when the process ends, however it
// ends, so a crash never leaves a stale lock behind).

#include <string>
#include <string_view>

namespace wx {

enum class InstanceStatus {
    // This process now holds the lock.
    Acquired,
    // Another process holds the lock for the same key.
    HeldByOther,
    // No lock file could be opened (or the key is empty or too long); nothing is known of other copies.
    Unknown,
};

class SingleInstanceLock {
public:
    // Keys longer than this are refused; a key becomes part of a file name.
    static constexpr size_t MaxKeyLength = 100;

    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // The lock file lies in userFolder, the folder the program writes its settings to (an absolute path):
    // every copy that would write those settings finds the same file, whatever else its environment
    // says, and copies with folders of their own run side by side. Its name is derived from every byte
    // of the key, so keys that differ only in blanks are different locks.
    InstanceStatus Acquire(std::string_view key, const std::string& userFolder);
    void Release();
    bool Held() const { return Handle >= 0; }

    // The file name used for a key ("" for a refused key).
    static std::string LockFileName(std::string_view key);

private:
    int Handle = -1;
};

} // namespace wx
