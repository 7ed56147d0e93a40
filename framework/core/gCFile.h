#pragma once
// gCFile: the stream over a file on disk, through the C library's buffered files with 64-bit
// positions. Every write is flushed at once, so the file on disk always holds what was written.
// Reads go through a read-ahead window of the stream's own, so line readers scan memory and seeks
// back into what was read cost nothing; the position is always the logical one.
// Texts in files are lines: UTF-16 (optionally after the mark FF FE) or 8-bit, ended by CR LF.
#include <cstdint>
#include <cstdio>
#include <memory>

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

    // The open C library stream (null when none): an image decoder in another process reads the
    // file itself.
    std::FILE* Handle() const { return file_; }

protected:
    // Takes an open stream as the file, read and written (an open file is closed first); 14 for none.
    [[nodiscard]] int32_t Adopt(std::FILE* file);

private:
    [[nodiscard]] int32_t OpenWith(const gCFPath* path, int32_t access, bool create);
    // A read and a write may not follow each other without a positioning call in between. A write
    // puts the C library stream back at the logical position and drops the read-ahead: false when
    // that fails.
    void BeforeRead();
    [[nodiscard]] bool BeforeWrite();

    // The read-ahead window holds the file's bytes from aheadStart_ on, aheadCount_ of them; the
    // position is aheadStart_ + aheadAt_, and the C library stream stands behind the window. An empty
    // window (aheadCount_ 0) leaves the position to the C library stream.
    bool Windowed() const { return aheadCount_ > 0; }
    void DropWindow() { aheadCount_ = aheadAt_ = 0; }
    // The position: -1 on a failure.
    int64_t Tell();
    // Keeps the unread bytes of the window and reads more behind them: 16 on a failure.
    [[nodiscard]] int32_t Fill();
    // The unread bytes of the window, at least least of them unless the file ends first.
    [[nodiscard]] int32_t Ahead(int32_t least, const uint8_t** bytes, int32_t* count);
    // A line reader: scan(bytes, n, first, units) turns the unread bytes into units and tells where
    // the text ended; see gCFile.cpp.
    template <int32_t UnitBytes, class Scan, class Finish>
    [[nodiscard]] int32_t ScanText(gCString* out, Scan scan, Finish finish);

    std::FILE* file_ = nullptr;
    enum class LastOp { kNone, kRead, kWrite };
    LastOp last_ = LastOp::kNone;

    std::unique_ptr<uint8_t[]> aheadOwned_;
    uint8_t aheadSpare_[16] = {}; // the window when no larger one could be had
    uint8_t* ahead_ = nullptr;
    int32_t aheadCapacity_ = 0;
    int64_t aheadStart_ = 0;
    int32_t aheadCount_ = 0;
    int32_t aheadAt_ = 0;
    int64_t readOnlyLength_ = -1; // the length of a file opened only for reading; -1 otherwise
};
