#pragma once
// Byte streams of the platform: a file on disk or a block of memory behind one interface, so that the
// archive set, the save file and the picture decoders read and write without knowing which it is.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wx {

enum class SeekOrigin { Begin, Current, End };

class Stream {
public:
    virtual ~Stream() = default;

    // Copies up to count bytes into buffer and advances; returns the number of bytes copied (0 at the end
    // or on failure).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes count bytes and advances; returns the number of bytes written (less than count on failure).
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Returns the new position, or -1 when the position cannot be set (it is then unchanged).
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual int64_t Position() const = 0;
    virtual int64_t Size() const = 0;
};

enum class FileMode {
    // Reading only; other readers may open the file at the same time.
    Read,
    // Writing from the start: the file is created, or emptied when it exists.
    Create,
};

class FileStream : public Stream {
public:
    FileStream() = default;
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool Open(const std::string& path, FileMode mode);
    void Close();
    bool IsOpen() const { return Handle >= 0; }

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Position() const override;
    int64_t Size() const override;

private:
    int Handle = -1;
};

class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : Bytes(std::move(bytes)) {}

    int64_t Read(void* buffer, int64_t count) override;
    // Writing past the end grows the block; a gap left by a seek past the end is filled with zeros.
    int64_t Write(const void* buffer, int64_t count) override;
    // The position may lie past the end; reads there return nothing.
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Position() const override { return Cursor; }
    int64_t Size() const override { return static_cast<int64_t>(Bytes.size()); }

    const std::vector<uint8_t>& Data() const { return Bytes; }

private:
    std::vector<uint8_t> Bytes;
    int64_t Cursor = 0;
};

// True when path names an existing regular file.
bool FileExists(const std::string& path);

} // namespace wx
