#pragma once
// CChunkPayloadStream: a read-only view of one chunk's payload inside another stream, so that a
// reader of the payload can never read into the next chunk, without copying the payload first (a
// layer's cells may run to gigabytes). Positions and the length are the payload's own; reads behave
// as those of a memory stream over the payload (a read running past its end takes what is there,
// one starting at the end fails with 16; texts end at a zero).
#include <cstdint>

#include "framework/core/gCStream.h"

class CChunkPayloadStream : public gCStream {
public:
    // The payload of length bytes at position start of source (not owned), positioned at its start.
    CChunkPayloadStream(gCStream& source, int64_t start, int64_t length);

    [[nodiscard]] int32_t ReadNarrowString(gCString* out) override;
    [[nodiscard]] int32_t ReadLine(gCString* out) override;
    [[nodiscard]] int32_t ReadText(gCString* out) override;
    [[nodiscard]] int32_t ReadBytes(void* destination, uint32_t n) override;
    // Read only: every write answers 17.
    [[nodiscard]] int32_t WriteLine(const gCString& text, bool newline) override;
    [[nodiscard]] int32_t WriteString(const gCString& text, bool newline) override;
    [[nodiscard]] int32_t WriteBytes(const void* source, uint32_t n) override;
    [[nodiscard]] int32_t Rewind() override { return Seek(0); }
    [[nodiscard]] int32_t SeekToEnd() override { return Seek(length_); }
    int64_t GetPosition() override;
    [[nodiscard]] int32_t GetPosition64(int64_t* position) override;
    [[nodiscard]] int32_t GetPosition32(int32_t* position) override;
    // 16 for a position outside 0 .. length.
    [[nodiscard]] int32_t Seek(int64_t position) override;
    bool IsAtEnd() override { return GetPosition() < 0 || GetPosition() >= length_; }
    int64_t GetLength() override { return length_; }

    // The seek to the payload's start failed: every read answers this code.
    int32_t error = 0;

private:
    // Reads text units of unitBytes bytes up to a zero (or, with stopAtReturn, a carriage return).
    [[nodiscard]] int32_t ReadUnits(gCString* out, int32_t unitBytes, bool stopAtReturn);

    gCStream& source_;
    int64_t start_ = 0;
    int64_t length_ = 0;
};
