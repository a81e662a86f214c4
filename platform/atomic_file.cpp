#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wx {

namespace {

// One system call moves at most this many bytes; larger requests loop.
constexpr size_t MaxChunk = size_t{1} << 30;

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int handle, const uint8_t* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t put = ::write(handle, data + done, std::min(count - done, MaxChunk));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// The rename is only durable once the folder's entry is on disk too. A folder that cannot be opened or
// synced (some file systems refuse) does not undo a rename that already happened, so this is best effort.
void SyncFolder(const std::string& folder) {
    int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

} // namespace

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, mode_t mode) {
    std::string name = NameOf(path);
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    std::string folder = FolderOf(path);
    // A dot name keeps the temporary out of casual folder listings; the random suffix keeps two writers
    // of the same file from sharing one temporary.
    std::string pattern = folder + "/." + name + ".XXXXXX";
    int handle = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (handle < 0) {
        return false;
    }
    bool written = ::fchmod(handle, mode) == 0 && WriteAll(handle, bytes.data(), bytes.size()) && ::fsync(handle) == 0;
    if (::close(handle) != 0) {
        written = false;
    }
    if (!written || ::rename(pattern.c_str(), path.c_str()) != 0) {
        ::unlink(pattern.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, mode_t mode) {
    return WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), mode);
}

FileReadStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes) {
    bytes.clear();
    int handle;
    do {
        handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        return errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Failed;
    }
    struct stat info {};
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(handle);
        return FileReadStatus::Failed;
    }
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        ::close(handle);
        return FileReadStatus::TooLarge;
    }
    // The size is only a hint: the file may grow or shrink while it is read, so the loop reads to the end
    // and stops one byte past the limit.
    std::vector<uint8_t> data(static_cast<size_t>(info.st_size));
    size_t done = 0;
    FileReadStatus status = FileReadStatus::Read;
    for (;;) {
        if (done == data.size()) {
            if (data.size() > maxBytes) {
                status = FileReadStatus::TooLarge;
                break;
            }
            uint64_t ceiling = maxBytes == UINT64_MAX ? maxBytes : maxBytes + 1;
            data.resize(static_cast<size_t>(std::min<uint64_t>(ceiling, data.size() + 4096)));
        }
        ssize_t got = ::read(handle, data.data() + done, std::min(data.size() - done, MaxChunk));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            status = FileReadStatus::Failed;
            break;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    ::close(handle);
    if (status != FileReadStatus::Read) {
        return status;
    }
    data.resize(done);
    bytes = std::move(data);
    return FileReadStatus::Read;
}

} // namespace wx
