#pragma once
// gCFile: the stream over a file on disk, through the C library's buffered files with 64-bit
// positions. Every write is flushed at once, so the file on disk always holds what was written.
// Texts in files are lines: UTF-16 (optionally after the mark FF FE) or 8-bit, ended by CR LF.
#include <cstdint>
#include <cstdio>

#include "framework/core/gCStream.h"

class gCFPath;

class gCFile : public gCStream {
public:
    // How a file is opened.
    enum Access : int32_t {
        kAccessReadWrite = 0, // an existing file, read and written
        kAccessRead = 1,
        kAccessWrite = 2,     // created or emptied
        kAccessAppend = 3,
    };

    explicit gCFile(int32_t option = 0);
    ~gCFile() override;

    // Opens the file named by the path: 6 for an unset path or unknown access (reported), 14 when the
    // file cannot be opened, or for reading is no regular file (a folder, a device). An open file is
    // closed first.
    [[nodiscard]] int32_t Open(const gCFPath* path, int32_t access);
    // As Open, but read-write access creates the file when it is missing.
    [[nodiscard]] int32_t OpenOrCreate(const gCFPath* path, int32_t access);
    // 15 when closing failed; the file is closed either way.
    [[nodiscard]] int32_t Close();
    bool IsOpen() const { return file_ != nullptr; }

    // One read of n bytes: 0 also when it stopped at the end of the file, 16 on a failure.
    [[nodiscard]] int32_t ReadRaw(void* destination, uint32_t n);
    // As ReadRaw, also telling how many bytes were read.
    [[nodiscard]] int32_t ReadRawCount(void* destination, uint32_t n, int32_t* advanced);
    // One write of n bytes, flushed; 16 when it does not complete (a write of 0 bytes never does).
    [[nodiscard]] int32_t WriteBlock(const void* source, uint32_t n);

    [[nodiscard]] int32_t ReadNarrowString(gCString* out) override;
    [[nodiscard]] int32_t ReadLine(gCString* out) override;
    [[nodiscard]] int32_t ReadText(gCString* out) override;
    [[nodiscard]] int32_t ReadBytes(void* destination, uint32_t n) override;
    [[nodiscard]] int32_t WriteLine(const gCString& text, bool newline) override;
    [[nodiscard]] int32_t WriteString(const gCString& text, bool newline) override;
    [[nodiscard]] int32_t WriteBytes(const void* source, uint32_t n) override;
    [[nodiscard]] int32_t Rewind() override;
    [[nodiscard]] int32_t SeekToEnd() override;
    int64_t GetPosition() override;
    [[nodiscard]] int32_t GetPosition64(int64_t* out) override;
    [[nodiscard]] int32_t GetPosition32(int32_t* out) override;
    [[nodiscard]] int32_t Seek(int64_t to) override;
    bool IsAtEnd() override;
    int64_t GetLength() override; // -1 when no file is open

    int32_t option = 0; // kept for the caller; nothing reads it

private:
    [[nodiscard]] int32_t OpenWith(const gCFPath* path, int32_t access, bool create);
    // A read and a write may not follow each other without a positioning call in between.
    void BeforeRead();
    void BeforeWrite();

    std::FILE* file_ = nullptr;
    enum class LastOp { kNone, kRead, kWrite };
    LastOp last_ = LastOp::kNone;
};
