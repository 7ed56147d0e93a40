/*
 * Implements an in-memory stream whose logical size and position index into block->data, with
 * Clamp cutting size down to the block's count before most operations. Writes go through the
 * inline Put in the header and fall back to PutGrowing, GrowTo and Extend when the block must
 * grow. Texts are stored zero-terminated: narrow through AnsiEncoder when narrowText is set,
 * otherwise as little-endian UTF-16 units. The readers follow the same switch and leave the
 * position just past the terminator they consumed.
 */
#include "framework/core/gCMemFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "framework/core/gResult.h"

namespace {

// SetSize takes an int32_t count, so no block may reach more than the largest int32_t bytes.
constexpr int64_t kMaxBlock = std::numeric_limits<int32_t>::max();
constexpr int32_t kPieceUnits = 1024;

// Little-endian: bytes 0x41 0x00 give u'A'. Callers check at + 1 < size first, so both bytes lie
// inside the data.
char16_t UnitAt(const uint8_t* bytes) { return char16_t(bytes[0] | (bytes[1] << 8)); }

// Collects units and appends them to a string a piece at a time.
class UnitSink {
public:
    explicit UnitSink(gCString* out) : out_(out) {}
    // Buffers units so a long text is appended in runs of 1024 instead of one unit at a time. A
    // nonzero result is the append's failure code.
    [[nodiscard]] int32_t Add(char16_t unit)
    {
        piece_[count_++] = unit;
        return count_ == kPieceUnits ? Flush() : kResultSuccess;
    }
    [[nodiscard]] int32_t Flush()
    {
        const int32_t n = count_;
        // The count is cleared before the append, so a failed append drops the buffered piece
        // rather than retrying it.
        count_ = 0;
        return n ? out_->AppendUnits(piece_, n) : kResultSuccess;
    }

private:
    gCString* out_ = nullptr;
    char16_t piece_[kPieceUnits] = {};
    int32_t count_ = 0;
};

} // namespace

gCMemFile::gCMemFile() : gCStream(kKindOwningMemory), owns(true)
{
    block = new CMemBlock;
    if (block) (void)block->SetSize(kInitialBlockSize, false);
}

gCMemFile::gCMemFile(CMemBlock* borrowed) : gCStream(kKindBorrowedMemory), owns(false), block(borrowed)
{
    // A borrowed block is readable in full from the start: its whole count is the stream's size.
    size = borrowed ? borrowed->count : 0;
}

gCMemFile::~gCMemFile()
{
    if (owns) delete block;
}

void gCMemFile::Reset()
{
    if (block) (void)block->SetSize(kInitialBlockSize, false);
    size = 0;
    position = 0;
}

void gCMemFile::Clamp()
{
    // Without a block, any positive size drops to 0.
    const int64_t count = block ? block->count : 0;
    if (size > count) size = count;
}

int32_t gCMemFile::CheckRead()
{
    if (!HasData()) return kResultInvalidFile;
    Clamp();
    if (position >= size) return kResultReadWriteFailed;
    return kResultSuccess;
}

int64_t gCMemFile::GetSize() { return GetLength(); }

int32_t gCMemFile::Extend(uint32_t n)
{
    if (!HasData()) return kResultBadParameter;
    Clamp();
    const int64_t needed = size + int64_t(n);
    const int64_t count = block->count;
    // The test is >= rather than >, so the data never fills the block. For example, count 2048,
    // size 2000 and n 100 give needed 2100, extra 2048 and a new size of 4148. With count 100000,
    // extra becomes max(2048, 50000) = 50000.
    if (needed >= count) {
        // The block always keeps at least one byte behind the data.
        if (needed >= kMaxBlock) return kResultNoMemory;
        const int64_t extra = count >= kLinearGrowthLimit ? std::max<int64_t>(kInitialBlockSize, count / 2) : kInitialBlockSize;
        const int64_t grown = std::min(needed + extra, kMaxBlock);
        if (!block->SetSize(int32_t(grown), false)) return kResultNoMemory;
        // The block's last byte is zeroed, so a zero byte always lies beyond the data.
        block->data[grown - 1] = 0;
    }
    size = needed;
    return kResultSuccess;
}

int32_t gCMemFile::GrowTo(int64_t end)
{
    Clamp();
    if (end <= size) return kResultSuccess;
    // This check keeps the uint32_t cast below from truncating the difference.
    if (end - size >= kMaxBlock) return kResultNoMemory;
    return Extend(uint32_t(end - size));
}

int32_t gCMemFile::ReadBytes(void* destination, uint32_t n)
{
    if (int32_t rc = CheckRead()) return rc;
    if (!destination && n) return kResultBadParameter;
    // A short read still succeeds, and the position advances only by the bytes actually copied.
    const int64_t take = std::min<int64_t>(n, size - position);
    if (take > 0) std::memcpy(destination, block->data + position, size_t(take));
    position += take;
    return kResultSuccess;
}

int32_t gCMemFile::PutGrowing(const uint8_t* bytes, uint32_t n)
{
    if (!HasData()) return kResultInvalidFile;
    Clamp();
    // Unlike Seek, this path grows borrowed blocks too.
    if (int32_t rc = GrowTo(position + int64_t(n))) return rc;
    if (n) std::memcpy(block->data + position, bytes, n);
    position += n;
    return kResultSuccess;
}

int32_t gCMemFile::WriteBytes(const void* source, uint32_t n)
{
    if (!source && n) return kResultBadParameter;
    return Put(static_cast<const uint8_t*>(source), n);
}

int32_t gCMemFile::WriteLine(const gCString& text, bool newline)
{
    if (!HasData()) return kResultInvalidFile;
    gCString line(text);
    if (line.Length() != text.Length()) return kResultNoMemory; // the copy failed
    if (newline && line.Append(u"\r\n")) return kResultNoMemory;
    // Room for the whole text first, so a failed growth leaves the stream as it was.
    const int64_t total = AnsiEncoder::CountBytes(line) + 1;
    if (total > kMaxBlock) return kResultNoMemory;
    const int64_t start = position;
    if (int32_t rc = GrowTo(start + total)) return rc;
    AnsiEncoder encoder(line);
    uint8_t* at = block->data + start;
    while (int32_t n = encoder.Next(at, kPieceUnits)) at += n;
    *at = 0;
    position = start + total;
    return kResultSuccess;
}

int32_t gCMemFile::WriteString(const gCString& text, bool newline)
{
    if (narrowText) return WriteLine(text, newline);
    if (!HasData()) return kResultInvalidFile;
    gCString line(text);
    if (line.Length() != text.Length()) return kResultNoMemory; // the copy failed
    if (newline && line.Append(u"\r\n")) return kResultNoMemory;
    // Units plus the terminator, two bytes each: "ab" with a newline becomes "ab\r\n", 4 units, 10
    // bytes.
    const int64_t total = int64_t(line.Length()) * 2 + 2;
    if (total > kMaxBlock) return kResultNoMemory;
    const int64_t start = position;
    if (int32_t rc = GrowTo(start + total)) return rc;
    uint8_t* at = block->data + start;
    const char16_t* units = line.Text();
    for (int32_t i = 0; i <= line.Length(); ++i) { // the terminator too
        const char16_t u = i < line.Length() ? units[i] : 0;
        *at++ = uint8_t(u);
        *at++ = uint8_t(u >> 8);
    }
    position = start + total;
    return kResultSuccess;
}

int32_t gCMemFile::ReadNarrowString(gCString* out)
{
    if (int32_t rc = CheckRead()) return rc;
    if (!out) return kResultBadParameter;
    const uint8_t* from = block->data + position;
    const size_t available = size_t(size - position);
    // The search for the terminator stays inside size - position bytes.
    const void* zero = std::memchr(from, 0, available);
    const size_t length = zero ? size_t(static_cast<const uint8_t*>(zero) - from) : available;
    const int32_t rc = out->SetNarrowN(reinterpret_cast<const char*>(from), int32_t(length));
    if (!zero) {
        // No terminator inside the data: stop at its end rather than read past the block.
        position = size;
        return kResultReadWriteFailed;
    }
    // Only when a terminator was found is SetNarrowN's result returned, and the terminator is
    // skipped.
    position += int64_t(length) + 1;
    return rc;
}

int32_t gCMemFile::ReadLine(gCString* out)
{
    if (narrowText) return ReadNarrowString(out);
    if (int32_t rc = CheckRead()) return rc;
    if (!out) return kResultBadParameter;
    if (int32_t rc = out->SetUnits(u"", 0)) return rc;
    UnitSink sink(out);
    int64_t at = position;
    // Bytes 'h' 0 'i' 0 0 0 give "hi" and advance the position by 6. A single odd byte left at the
    // end is never read as a unit.
    while (at + 1 < size) {
        const char16_t u = UnitAt(block->data + at);
        at += 2;
        if (u == 0) {
            position = at;
            return sink.Flush();
        }
        if (int32_t rc = sink.Add(u)) return rc;
    }
    // No terminator inside the data.
    position = size;
    const int32_t rc = sink.Flush();
    return rc ? rc : kResultReadWriteFailed;
}

int32_t gCMemFile::ReadText(gCString* out)
{
    if (narrowText) return ReadNarrowString(out);
    if (int32_t rc = CheckRead()) return rc;
    if (!out) return kResultBadParameter;
    if (int32_t rc = out->SetUnits(u"", 0)) return rc;
    UnitSink sink(out);
    const int64_t start = position;
    for (int64_t at = start; at + 1 < size; at += 2) {
        const char16_t u = DecodeUnit(UnitAt(block->data + at));
        // A mark, or the line feed left behind by the CR LF that ended the previous text.
        if (at == start && (TakeByteOrderMark(u) || u == u'\n')) continue;
        if (u == u'\r' || u == 0) {
            position = at + 2;
            return sink.Flush();
        }
        if (int32_t rc = sink.Add(u)) return rc;
    }
    // Running off the end is not an error here, unlike in ReadLine.
    position = size;
    return sink.Flush();
}

int32_t gCMemFile::Rewind()
{
    if (!HasData()) return kResultInvalidFile;
    position = 0;
    return kResultSuccess;
}

int32_t gCMemFile::SeekToEnd()
{
    if (!HasData()) return kResultInvalidFile;
    Clamp();
    position = size;
    return kResultSuccess;
}

int64_t gCMemFile::GetPosition() { return position; }

int32_t gCMemFile::GetPosition64(int64_t* out)
{
    if (!HasData()) return kResultInvalidFile;
    if (!out) return kResultBadParameter;
    *out = position;
    return kResultSuccess;
}

int32_t gCMemFile::GetPosition32(int32_t* out)
{
    if (!HasData()) return kResultInvalidFile;
    if (!out) return kResultBadParameter;
    *out = int32_t(uint32_t(uint64_t(position)));
    return kResultSuccess;
}

int32_t gCMemFile::Seek(int64_t to)
{
    if (!HasData() || to < 0) return kResultBadParameter;
    Clamp();
    // Seeking past the end of an owned stream lengthens it; the new bytes hold whatever the block
    // contained.
    if (to > size) {
        // Only a stream that owns its block may grow; reading a borrowed block never changes it.
        if (!owns) return kResultReadWriteFailed;
        if (int32_t rc = GrowTo(to)) return rc;
    }
    position = to;
    return kResultSuccess;
}

bool gCMemFile::IsAtEnd()
{
    // A stream without data counts as ended, so read loops stop at once.
    if (!HasData()) return true;
    Clamp();
    return position >= size;
}

int64_t gCMemFile::GetLength()
{
    Clamp();
    return size;
}
