#pragma once
// gCMemFile: a stream over a growable memory block. A new stream owns a 2048-byte block and grows
// it as it is written; a stream over a borrowed block reads it (and never grows it by seeking).
// Texts in memory are zero-terminated rather than CR LF lines.
#include <bit>
#include <cstdint>
#include <cstring>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"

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
    // Typed writes, each a store of the value's little-endian bytes when they fit the block.
    [[nodiscard]] int32_t WriteInt8(int8_t value) override { return PutValue(uint8_t(value)); }
    [[nodiscard]] int32_t WriteInt16(int16_t value) override { return PutValue(uint16_t(value)); }
    [[nodiscard]] int32_t WriteInt32(int32_t value) override { return PutValue(uint32_t(value)); }
    [[nodiscard]] int32_t WriteInt64(int64_t value) override { return PutValue(uint64_t(value)); }
    [[nodiscard]] int32_t WriteUInt8(uint8_t value) override { return PutValue(value); }
    [[nodiscard]] int32_t WriteUInt16(uint16_t value) override { return PutValue(value); }
    [[nodiscard]] int32_t WriteUInt32(uint32_t value) override { return PutValue(value); }
    [[nodiscard]] int32_t WriteUInt64(uint64_t value) override { return PutValue(value); }
    [[nodiscard]] int32_t WriteFloat(float value) override { return PutValue(std::bit_cast<uint32_t>(value)); }
    [[nodiscard]] int32_t WriteDouble(double value) override { return PutValue(std::bit_cast<uint64_t>(value)); }
    [[nodiscard]] int32_t WriteBool32(int32_t value) override { return PutValue(uint32_t(value)); }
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
    // Writes bytes at the position, extending the stream as needed. Most writes land inside the
    // block (below its count, or inside the data of a borrowed one): those store and advance.
    [[nodiscard]] int32_t Put(const uint8_t* bytes, uint32_t n)
    {
        if (block && block->data && size <= block->count) {
            const int64_t end = position + int64_t(n);
            if (end < block->count || end <= size) {
                if (n) std::memcpy(block->data + position, bytes, n);
                if (end > size) size = end;
                position = end;
                return kResultSuccess;
            }
        }
        return PutGrowing(bytes, n);
    }
    [[nodiscard]] int32_t PutGrowing(const uint8_t* bytes, uint32_t n);
    template <class U> [[nodiscard]] int32_t PutValue(U value)
    {
        uint8_t bytes[sizeof(U)];
        for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = uint8_t(value >> (8 * i));
        return Put(bytes, uint32_t(sizeof(U)));
    }
};
