/*
 * Implements the string's storage and editing. Each string owns one buffer, reallocated through
 * gRealloc in Reserve, and keeps buffer_[length_] at zero. Setters, appends and inserts first call
 * Reserve for the new length, then copy units and write the terminator. Piece functions build new
 * strings through SetUnits. GetAscii converts through AnsiEncoder into the calling thread's narrow
 * buffer.
 */
#include "framework/core/gCString.h"

#include <cstring>

#include "framework/core/gAlloc.h"
#include "framework/core/gAnsiText.h"
#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"

namespace {

// Longest text a string may hold; beyond it growth reports 5 instead of overflowing the capacity.
constexpr int32_t kMaxLength = 0x3FFFFFE0;

// The narrow buffer, one per thread: a conversion on one thread can never overwrite the text
// another thread is still reading, and no thread waits for another.
thread_local char tAsciiBuffer[kAsciiBufferSize];

} // namespace

int32_t gWideLength(const char16_t* text)
{
    if (!text) return 0;
    int32_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// Returns the difference of the first unequal units, so its sign gives the order. For example,
// "ab" against "ac" gives 'b' - 'c' = -1.
int32_t gWideCompare(const char16_t* a, const char16_t* b)
{
    if (!a) a = u"";
    if (!b) b = u"";
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return int32_t(*a) - int32_t(*b);
}

int32_t gWideCompareNoCase(const char16_t* a, const char16_t* b)
{
    if (!a) a = u"";
    if (!b) b = u"";
    // Only A-Z fold, to lowercase. The result is the difference of the folded units, so "ABC"
    // against "abd" gives 'c' - 'd' = -1.
    auto fold = [](char16_t c) -> int32_t { return (c >= u'A' && c <= u'Z') ? c + 32 : c; };
    while (*a && fold(*a) == fold(*b)) {
        ++a;
        ++b;
    }
    return fold(*a) - fold(*b);
}

const char* gAsciiBuffer() { return tAsciiBuffer; }

gCString::gCString(const char16_t* text) { (void)SetWide(text); }

gCString::gCString(const gCString& other)
{
    // A source with a null buffer leaves this string null too. Otherwise the copy stops at the
    // source's first zero unit.
    if (other.buffer_) (void)SetUnits(other.buffer_, gWideLength(other.buffer_));
}

gCString::gCString(gCString&& other) noexcept
    : buffer_(other.buffer_), capacity_(other.capacity_), length_(other.length_)
{
    // The source is left empty with no buffer, so its destructor frees nothing.
    other.buffer_ = nullptr;
    other.capacity_ = 0;
    other.length_ = 0;
}

gCString::~gCString() { Free(); }

gCString& gCString::operator=(const gCString& other)
{
    (void)Assign(other);
    return *this;
}

gCString& gCString::operator=(gCString&& other) noexcept
{
    // Without this guard, moving a string into itself would free the buffer and then keep the
    // freed pointer.
    if (this != &other) {
        Free();
        buffer_ = other.buffer_;
        capacity_ = other.capacity_;
        length_ = other.length_;
        other.buffer_ = nullptr;
        other.capacity_ = 0;
        other.length_ = 0;
    }
    return *this;
}

gCString& gCString::operator=(const char16_t* text)
{
    (void)SetWide(text);
    return *this;
}

gCString gCString::FromNarrow(const char* text)
{
    gCString s;
    (void)s.SetNarrow(text);
    return s;
}

gCString gCString::FromUtf8(std::string_view text)
{
    gCString s;
    (void)s.SetUtf8(text);
    return s;
}

void gCString::Free()
{
    if (buffer_) gFree(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
    length_ = 0;
}

int32_t gCString::Reserve(int32_t newLength)
{
    // The + 1 in the check leaves room for the terminator. CapacityFor always gives at least
    // length + 2: for length 5, (5 + 17) & ~15 = 16 units.
    if (newLength < 0 || newLength > kMaxLength) return kResultNoMemory;
    // A large enough buffer is kept, so its address stays put and capacity never shrinks. A null
    // buffer is allocated even for length 0.
    if (buffer_ && capacity_ >= newLength + 1) return kResultSuccess;
    int32_t capacity = CapacityFor(newLength);
    void* grown = gRealloc(buffer_, size_t(capacity) * sizeof(char16_t));
    // On failure none of the fields change.
    if (!grown) return kResultNoMemory;
    buffer_ = static_cast<char16_t*>(grown);
    capacity_ = capacity;
    return kResultSuccess;
}

int32_t gCString::SetUnits(const char16_t* units, int32_t count)
{
    // A null source or a negative count stores an empty text, which still allocates a buffer.
    if (!units || count < 0) count = 0;
    // The source may lie inside this buffer; growth happens only when it cannot (count > length).
    if (int32_t rc = Reserve(count)) return rc;
    // memmove, because units may point into this buffer. No reallocation happens then, since count
    // cannot exceed length_.
    if (count) std::memmove(buffer_, units, size_t(count) * sizeof(char16_t));
    buffer_[count] = 0;
    length_ = count;
    return kResultSuccess;
}

int32_t gCString::SetWide(const char16_t* text) { return SetUnits(text ? text : u"", gWideLength(text)); }

int32_t gCString::Assign(const gCString& source)
{
    // Assigning to itself re-measures length_ up to the first zero unit, and gives an empty buffer
    // when there was none.
    if (&source == this) {
        if (!buffer_) return SetUnits(u"", 0);
        length_ = gWideLength(buffer_);
        return kResultSuccess;
    }
    // The source's text up to its first zero unit; its length field is not consulted.
    return SetUnits(source.Text(), gWideLength(source.buffer_));
}

int32_t gCString::SetNarrow(const char* text)
{
    if (!text || !*text) {
        (void)SetUnits(u"", 0);
        return kResultSuccess;
    }
    return SetNarrowN(text, -1);
}

int32_t gCString::SetNarrowN(const char* text, int32_t count)
{
    if (!text || count == 0 || (count < 0 && !*text)) return SetUnits(u"", 0);
    int32_t n = 0;
    if (count < 0) {
        // A count of -1 from SetNarrow means measuring up to the zero byte.
        n = int32_t(std::strlen(text));
    } else {
        // The counted bytes hold no zero byte; stop at one all the same rather than store it.
        while (n < count && text[n] != 0) ++n;
    }
    if (int32_t rc = Reserve(n)) return rc;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t byte = uint8_t(text[i]);
        // Each byte becomes one unit: ASCII maps to itself, and higher bytes go through the code
        // page table in gAnsiToWide.
        buffer_[i] = byte < 0x80 ? char16_t(byte) : gAnsiToWide(byte);
    }
    buffer_[n] = 0;
    length_ = n;
    return kResultSuccess;
}

int32_t gCString::SetUtf8(std::string_view text)
{
    std::u16string wide = gUtf8ToUtf16(text);
    size_t n = 0;
    while (n < wide.size() && wide[n] != 0) ++n;
    // The limit is checked before the size is narrowed to int32_t.
    if (n > size_t(kMaxLength)) return kResultNoMemory;
    return SetUnits(wide.data(), int32_t(n));
}

std::string gCString::ToUtf8() const { return gUtf16ToUtf8(View()); }

int32_t gCString::AppendUnits(const char16_t* units, int32_t count)
{
    // There is nothing to append, so only a missing buffer gets created.
    if (!units || count <= 0) {
        if (!buffer_) return SetUnits(u"", 0);
        return kResultSuccess;
    }
    // Summed in 64 bits so that a length near the limit cannot overflow int32.
    if (int64_t(length_) + count > kMaxLength) return kResultNoMemory;
    const int32_t old = length_;
    // units may point into this buffer: remember its offset across a reallocation.
    const bool inside = buffer_ && units >= buffer_ && units < buffer_ + capacity_;
    const ptrdiff_t offset = inside ? units - buffer_ : 0;
    if (int32_t rc = Reserve(old + count)) return rc;
    // Reserve may have moved the buffer, so the source pointer is rebuilt from its offset.
    if (inside) units = buffer_ + offset;
    std::memmove(buffer_ + old, units, size_t(count) * sizeof(char16_t));
    length_ = old + count;
    buffer_[length_] = 0;
    return kResultSuccess;
}

int32_t gCString::Append(const gCString& other)
{
    // A null buffer takes a full Assign of other.
    if (!buffer_) return Assign(other);
    if (other.length_ == 0) return kResultSuccess;
    return AppendUnits(other.buffer_, other.length_);
}

gCString gCString::operator+(const gCString& other) const
{
    gCString result(*this);
    (void)result.Append(other);
    return result;
}

gCString gStringConcat(const char16_t* text, const gCString& string)
{
    gCString result(text ? text : u"");
    (void)result.Append(string);
    return result;
}

gCString gStringConcatNarrow(const char* text, const gCString& string)
{
    gCString result;
    (void)result.SetNarrow(text);
    (void)result.Append(string);
    return result;
}

gCString gCString::Left(int32_t n) const
{
    gCString result;
    // A negative n, or one at or past the length, copies the whole text: Left(-1) of "abc" gives
    // "abc".
    if (n >= 0 && n < length_) (void)result.SetUnits(buffer_, n);
    else (void)result.SetUnits(Text(), length_);
    return result;
}

gCString gCString::Right(int32_t n) const
{
    gCString result;
    if (n <= 0) (void)result.SetUnits(u"", 0);
    else if (n < length_) (void)result.SetUnits(buffer_ + (length_ - n), n);
    else (void)result.SetUnits(Text(), length_);
    return result;
}

gCString gCString::SubString(int32_t first, int32_t last) const
{
    gCString result;
    if (first < 0) first = 0;
    // last is inclusive and clamped to the final unit: SubString(1, 3) of "abcdef" gives "bcd".
    if (last >= length_) last = length_ - 1;
    if (last < first || first >= length_) (void)result.SetUnits(u"", 0);
    else (void)result.SetUnits(buffer_ + first, last - first + 1);
    return result;
}

gCString gCString::Mid(int32_t start, int32_t count) const
{
    gCString result;
    if (start < 0) start = 0;
    if (count < 0) count = 0;
    if (length_ == 0 || start >= length_) {
        (void)result.SetUnits(u"", 0);
    } else {
        // count is cut to the units that remain: Mid(4, 10) of "abcdef" gives 2 units, "ef".
        int32_t n = count < length_ - start ? count : length_ - start;
        (void)result.SetUnits(buffer_ + start, n);
    }
    return result;
}

int32_t gCString::InsertChar(char16_t unit, int32_t index)
{
    // A zero unit would end the text early: there is nothing to insert.
    if (unit == 0) return buffer_ ? kResultSuccess : SetUnits(u"", 0);
    if (!buffer_) return SetUnits(&unit, 1);
    if (index < 0) index = 0;
    // An out-of-range index is clamped, so the unit goes at the front or the end.
    if (index > length_) index = length_;
    if (length_ >= kMaxLength) return kResultNoMemory;
    if (int32_t rc = Reserve(length_ + 1)) return rc;
    // Moves the tail together with its terminator up by one: inserting at 1 into "abc" moves
    // "bc\0".
    std::memmove(buffer_ + index + 1, buffer_ + index, size_t(length_ - index + 1) * sizeof(char16_t));
    buffer_[index] = unit;
    ++length_;
    return kResultSuccess;
}

int32_t gCString::Insert(const gCString& other, int32_t index)
{
    // An empty other is a success even when this string has no buffer.
    if (other.length_ == 0) return kResultSuccess;
    if (!buffer_) return Assign(other);
    if (&other == this) {
        // Inserting into itself would overwrite the source while the tail moves, so a copy is
        // inserted instead.
        gCString copy(other);
        return Insert(copy, index);
    }
    if (index < 0) index = 0;
    if (index > length_) index = length_;
    const int32_t n = other.length_;
    if (int64_t(length_) + n > kMaxLength) return kResultNoMemory;
    if (int32_t rc = Reserve(length_ + n)) return rc;
    // Move the tail with its terminator, then copy the inserted text into the gap.
    std::memmove(buffer_ + index + n, buffer_ + index, size_t(length_ - index + 1) * sizeof(char16_t));
    std::memcpy(buffer_ + index, other.buffer_, size_t(n) * sizeof(char16_t));
    length_ += n;
    return kResultSuccess;
}

void gCString::Delete(int32_t index, int32_t count)
{
    // An index past the length deletes nothing. A negative index starts at 0.
    if (!buffer_ || length_ == 0 || index > length_ || count <= 0) return;
    if (index < 0) index = 0;
    // The count is cut to the tail: Delete(2, 10) on "abcdef" removes 4 units, leaving "ab".
    if (count > length_ - index) count = length_ - index;
    if (count <= 0) return;
    std::memmove(buffer_ + index, buffer_ + index + count, size_t(length_ - index - count + 1) * sizeof(char16_t));
    length_ -= count;
}

int32_t gCString::ReplaceChar(char16_t from, char16_t to)
{
    // Returns how many units were replaced.
    int32_t n = 0;
    for (int32_t i = 0; i < length_; ++i) {
        if (buffer_[i] == from) {
            buffer_[i] = to;
            ++n;
        }
    }
    return n;
}

void gCString::MakeUpper()
{
    // Only ASCII a-z change. Other letters stay as they are.
    for (int32_t i = 0; i < length_; ++i)
        if (buffer_[i] >= u'a' && buffer_[i] <= u'z') buffer_[i] = char16_t(buffer_[i] - 32);
}

void gCString::MakeLower()
{
    for (int32_t i = 0; i < length_; ++i)
        if (buffer_[i] >= u'A' && buffer_[i] <= u'Z') buffer_[i] = char16_t(buffer_[i] + 32);
}

const char* gCString::GetAscii() const
{
    char* out = tAsciiBuffer;
    gCStream::AnsiEncoder encoder(*this);
    // At most 4095 bytes are encoded, and a longer text is cut there. The returned pointer is
    // shared by every call on this thread.
    const int32_t n = encoder.Next(reinterpret_cast<uint8_t*>(out), kAsciiBufferSize - 1);
    out[n] = 0;
    out[kAsciiBufferSize - 1] = 0;
    return out;
}
