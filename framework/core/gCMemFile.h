#pragma once
// gCMemFile: a stream over a growable memory block. A new stream owns a 2048-byte block and grows
// it as it is written; a stream over a borrowed block reads it (and never grows it by seeking).
// Texts in memory are zero-terminated rather than CR LF lines.
#include <cstdint>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCStream.h"

class gCMemFile : public gCStream {
public:
    static constexpr int32_t kInitialBlockSize = 2048;
    // Blocks up to this size grow by the request plus 2048 bytes; larger ones grow by half their size
    // as well, so writing a large stream in small pieces stays linear.
    static constexpr int32_t kLinearGrowthLimit = 65536;

    gCMemFile();                              // owns a new 2048-byte block
    explicit gCMemFile(CMemBlock* borrowed);  // reads a block it does not own
    ~gCMemFile() override;

    // Empties the stream and gives its block 2048 bytes again.
    void Reset();

    virtual int64_t GetSize();
    // Lengthens the stream by n bytes (their content is whatever the block held).
    [[nodiscard]] virtual int32_t Extend(uint32_t n);

    // Zero-terminated texts. Without a terminator inside the data they give what is there, stop at
    // the end and return 16.
    [[nodiscard]] int32_t ReadNarrowString(gCString* out) override;
    [[nodiscard]] int32_t ReadLine(gCString* out) override;
    // UTF-16 text up to a carriage return or zero (a leading mark or line feed is dropped).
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
    int64_t GetLength() override;

    // The stream's data is public to its owner: the first size bytes of block->data.
    int64_t size = 0;     // logical size: what has been written or borrowed
    int64_t position = 0; // current position
    bool owns = false;    // the stream deletes its block
    CMemBlock* block = nullptr;

private:
    bool HasData() const { return block && block->data; }
    // Cuts size down to the block's count.
    void Clamp();
    // 17 without data, 16 at or beyond the end; 0 when a read can start.
    int32_t CheckRead();
    // Extends the stream so that it holds at least end bytes.
    int32_t GrowTo(int64_t end);
    // Writes bytes at the position, extending the stream as needed.
    int32_t Put(const uint8_t* bytes, uint32_t n);
};
