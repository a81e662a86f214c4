/*
 * Moves bytes through a file descriptor or a growable memory block under the same rules: a
 * transfer returns how many bytes were moved, and a count of zero or less moves none. FileStream
 * lets the kernel keep the position and loops over read and write, since one call may move only
 * part of a request. MemoryStream keeps its own Cursor, which may stand past the end of the block.
 * A FileStream must be opened first; on a closed one transfers return 0 and Seek returns -1.
 */
#include "platform/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace wx {

namespace {

// One system call moves at most this many bytes; larger requests loop.
constexpr int64_t MaxChunk = int64_t{1} << 30;

} // namespace

FileStream::~FileStream() {
    Close();
}

bool FileStream::Open(const std::string& path, FileMode mode) {
    Close();
    int flags = O_CLOEXEC;
    if (mode == FileMode::Read) {
        flags |= O_RDONLY;
    } else {
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
    }
    int handle;
    do {
        handle = ::open(path.c_str(), flags, 0644);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        return false;
    }
    // Opening a directory for reading succeeds, so the type is checked on the open descriptor;
    // Handle is set only once it is known to be a regular file.
    struct stat info {};
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(handle);
        return false;
    }
    Handle = handle;
    return true;
}

void FileStream::Close() {
    if (Handle >= 0) {
        ::close(Handle);
        Handle = -1;
    }
}

int64_t FileStream::Read(void* buffer, int64_t count) {
    if (Handle < 0 || count <= 0) {
        return 0;
    }
    auto* target = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        ssize_t got = ::read(Handle, target + done, static_cast<size_t>(std::min(count - done, MaxChunk)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // 0 is the end of the file and a negative value an error; both end the loop, and the bytes
        // read so far are still reported.
        if (got <= 0) {
            break;
        }
        done += got;
    }
    return done;
}

int64_t FileStream::Write(const void* buffer, int64_t count) {
    if (Handle < 0 || count <= 0) {
        return 0;
    }
    const auto* source = static_cast<const uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        ssize_t put = ::write(Handle, source + done, static_cast<size_t>(std::min(count - done, MaxChunk)));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            break;
        }
        done += put;
    }
    return done;
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin) {
    if (Handle < 0) {
        return -1;
    }
    int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    off_t result = ::lseek(Handle, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<int64_t>(result);
}

int64_t FileStream::Position() const {
    if (Handle < 0) {
        return 0;
    }
    off_t result = ::lseek(Handle, 0, SEEK_CUR);
    return result < 0 ? 0 : static_cast<int64_t>(result);
}

int64_t FileStream::Size() const {
    struct stat info {};
    if (Handle < 0 || ::fstat(Handle, &info) != 0) {
        return 0;
    }
    return static_cast<int64_t>(info.st_size);
}

int64_t MemoryStream::Read(void* buffer, int64_t count) {
    // Negative when Cursor lies past the end, which the test of n below turns into an empty read.
    int64_t available = Size() - Cursor;
    int64_t n = std::min(count, available);
    if (n <= 0) {
        return 0;
    }
    std::memcpy(buffer, Bytes.data() + Cursor, static_cast<size_t>(n));
    Cursor += n;
    return n;
}

int64_t MemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) {
        return 0;
    }
    int64_t end = Cursor + count;
    // With 5 bytes in the block and Cursor at 8, writing 2 bytes resizes it to 10 and leaves bytes
    // 5 to 7 zero.
    if (end > Size()) {
        Bytes.resize(static_cast<size_t>(end), 0);
    }
    std::memcpy(Bytes.data() + Cursor, buffer, static_cast<size_t>(count));
    Cursor = end;
    return count;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin) {
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? Cursor : Size();
    // With base at 0 or above, only a positive offset can overflow the sum. In a block of 10
    // bytes, -3 from the end gives 7, while -1 from the beginning is refused.
    if ((offset > 0 && base > std::numeric_limits<int64_t>::max() - offset) || base + offset < 0) {
        return -1;
    }
    Cursor = base + offset;
    return Cursor;
}

// stat follows symbolic links, so a link to a regular file counts as one.
bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace wx
