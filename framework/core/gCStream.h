#pragma once
// gCStream: the abstract byte stream. Typed values are stored as their little-endian bytes, written
// and read byte by byte so that files look the same on every host. Texts are 8-bit (ANSI code page)
// or UTF-16; how a line is ended depends on the kind of stream (files: CR LF, memory: a zero).
#include <cstdint>

#include "framework/core/gCBaseObject.h"
#include "framework/core/gCString.h"

class gCStream : public gCBaseObject {
public:
    // What is behind the stream. The text chunk writer asks whether texts carry a terminator.
    enum Kind : int32_t { kKindBorrowedMemory = 0, kKindFile = 1, kKindOwningMemory = 2 };

    explicit gCStream(Kind streamKind) : kind(streamKind) {}
    gCStream(const gCStream&) = delete;
    gCStream& operator=(const gCStream&) = delete;
    virtual ~gCStream() = default;

    // Typed reads. A read that starts before the end but runs past it fills only the bytes that are
    // there (the low bytes of the value), leaves the rest of the destination alone and returns 0.
    [[nodiscard]] virtual int32_t ReadInt32(int32_t* value);
    [[nodiscard]] virtual int32_t ReadInt8(int8_t* value);
    [[nodiscard]] virtual int32_t ReadInt16(int16_t* value);
    [[nodiscard]] virtual int32_t ReadInt64(int64_t* value);
    [[nodiscard]] virtual int32_t ReadUInt8(uint8_t* value);
    [[nodiscard]] virtual int32_t ReadUInt16(uint16_t* value);
    [[nodiscard]] virtual int32_t ReadUInt32(uint32_t* value);
    [[nodiscard]] virtual int32_t ReadUInt64(uint64_t* value);
    [[nodiscard]] virtual int32_t ReadFloat(float* value);
    [[nodiscard]] virtual int32_t ReadDouble(double* value);
    [[nodiscard]] virtual int32_t ReadBool32(int32_t* value);
    [[nodiscard]] virtual int32_t ReadNarrowString(gCString* out) = 0; // 8-bit text
    [[nodiscard]] virtual int32_t ReadLine(gCString* out) = 0;         // UTF-16 text
    [[nodiscard]] virtual int32_t ReadText(gCString* out) = 0;         // UTF-16 text up to a CR
    [[nodiscard]] virtual int32_t ReadBytes(void* destination, uint32_t n) = 0;

    // Typed writes.
    [[nodiscard]] virtual int32_t WriteInt32(int32_t value);
    [[nodiscard]] virtual int32_t WriteInt8(int8_t value);
    [[nodiscard]] virtual int32_t WriteInt16(int16_t value);
    [[nodiscard]] virtual int32_t WriteInt64(int64_t value);
    [[nodiscard]] virtual int32_t WriteUInt8(uint8_t value);
    [[nodiscard]] virtual int32_t WriteUInt16(uint16_t value);
    [[nodiscard]] virtual int32_t WriteUInt32(uint32_t value);
    [[nodiscard]] virtual int32_t WriteUInt64(uint64_t value);
    [[nodiscard]] virtual int32_t WriteFloat(float value);
    [[nodiscard]] virtual int32_t WriteDouble(double value);
    [[nodiscard]] virtual int32_t WriteBool32(int32_t value);
    // 8-bit text (ANSI code page), with CR LF appended when newline is set.
    [[nodiscard]] virtual int32_t WriteLine(const gCString& text, bool newline) = 0;
    // UTF-16 text (8-bit when narrowText is set), with CR LF appended when newline is set.
    [[nodiscard]] virtual int32_t WriteString(const gCString& text, bool newline) = 0;
    [[nodiscard]] virtual int32_t WriteBytes(const void* source, uint32_t n) = 0;
    // The byte-order mark of UTF-16 LE text: the bytes FF FE.
    [[nodiscard]] virtual int32_t WriteBOM();

    // Position.
    [[nodiscard]] virtual int32_t Rewind() = 0;
    [[nodiscard]] virtual int32_t SeekToEnd() = 0;
    virtual int64_t GetPosition() = 0; // the position itself, or -1
    [[nodiscard]] virtual int32_t GetPosition64(int64_t* position) = 0;
    [[nodiscard]] virtual int32_t GetPosition32(int32_t* position) = 0; // the low 32 bits
    [[nodiscard]] virtual int32_t Seek(int64_t position) = 0;
    virtual bool IsAtEnd() = 0; // also true when nothing is behind the stream
    virtual int64_t GetLength() = 0;

    // Makes the UTF-16 text operations work on 8-bit text.
    virtual gCStream& SetNarrowText(int32_t narrow);

    // The 8-bit bytes the text writers produce for a text: one byte per character (a surrogate pair is
    // one character), '?' for characters the code page lacks; a zero unit ends the text.
    // Converts in pieces: Next fills up to capacity bytes and returns how many, 0 at the end.
    class AnsiEncoder {
    public:
        explicit AnsiEncoder(const gCString& text) : text_(text) {}
        int32_t Next(uint8_t* out, int32_t capacity);
        // The total byte count of a text.
        static int64_t CountBytes(const gCString& text);

    private:
        const gCString& text_;
        int32_t index_ = 0;
    };

    Kind kind = kKindBorrowedMemory;
    bool byteSwapped = false; // UTF-16 text readers swap the bytes of each unit
    bool narrowText = false;  // UTF-16 text operations work on 8-bit text

protected:
    // The little-endian bytes of a typed value: reads decode what ReadBytes left in the buffer, which
    // starts as the destination's current bytes so a short read keeps the rest of the value.
    template <class U> [[nodiscard]] int32_t ReadLE(U* value);
    template <class U> [[nodiscard]] int32_t WriteLE(U value);

    // A UTF-16 unit as read (low byte first) in the stream's current byte order.
    char16_t DecodeUnit(char16_t raw) const { return byteSwapped ? char16_t((raw >> 8) | (raw << 8)) : raw; }
    // Whether a decoded unit is a byte-order mark; a mark of the other order (0xFFFE once decoded)
    // switches the stream's order, one of the same order (0xFEFF) keeps it.
    bool TakeByteOrderMark(char16_t decoded)
    {
        if (decoded == 0xFEFF) return true;
        if (decoded == 0xFFFE) {
            byteSwapped = !byteSwapped;
            return true;
        }
        return false;
    }
};

