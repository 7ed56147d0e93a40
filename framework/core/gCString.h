#pragma once
// gCString: the one text type. UTF-16 code units with a terminating zero; a null buffer reads as "".
// Capacity grows to (length + 17) & ~15 units and never shrinks; a failed allocation returns 5 and
// leaves the string exactly as it was. 8-bit text is the ANSI code page (Windows-1252).
#include <cstdint>
#include <string>
#include <string_view>

template <class T> class gCArray;

class gCString {
public:
    gCString() = default;
    gCString(const char16_t* text); // NOLINT: texts convert implicitly, as everywhere in the framework
    gCString(const gCString& other);
    gCString(gCString&& other) noexcept;
    ~gCString();

    gCString& operator=(const gCString& other); // as Assign
    gCString& operator=(gCString&& other) noexcept;
    gCString& operator=(const char16_t* text);  // as SetWide

    // Construction helpers for 8-bit and UTF-8 texts.
    static gCString FromNarrow(const char* text);
    static gCString FromUtf8(std::string_view text);

    // Assignment and release.
    [[nodiscard]] int32_t SetWide(const char16_t* text);
    [[nodiscard]] int32_t Assign(const gCString& source);
    [[nodiscard]] int32_t SetNarrow(const char* text);
    [[nodiscard]] int32_t SetNarrowN(const char* text, int32_t count);
    [[nodiscard]] int32_t SetUtf8(std::string_view text);
    [[nodiscard]] int32_t SetUnits(const char16_t* units, int32_t count); // exactly count units
    void Free();

    // Concatenation.
    [[nodiscard]] int32_t Append(const gCString& other);
    [[nodiscard]] int32_t AppendUnits(const char16_t* units, int32_t count);
    gCString operator+(const gCString& other) const;

    // Pieces: new strings; this one is unchanged.
    gCString Left(int32_t n) const;
    gCString Right(int32_t n) const;
    gCString SubString(int32_t first, int32_t last) const;
    gCString Mid(int32_t start, int32_t count) const;

    // Editing in place.
    [[nodiscard]] int32_t InsertChar(char16_t unit, int32_t index);
    [[nodiscard]] int32_t Insert(const gCString& other, int32_t index);
    void Delete(int32_t index, int32_t count);
    int32_t ReplaceChar(char16_t from, char16_t to);
    void MakeUpper();
    void MakeLower();

    // The text in the calling thread's 4096-byte narrow buffer (at most 4095 bytes); valid until the
    // thread's next call.
    const char* GetAscii() const;
    // The text as UTF-8 (file system names, platform texts).
    std::string ToUtf8() const;

    // Parsing, trimming, searching and splitting.
    bool IsInteger() const;
    bool IsFloat() const;
    int32_t ToInt() const;
    // The decimal value of a text that passes IsInteger (blanks, tabs and line ends around it
    // ignored), saturated to the int32 range and independent of the locale; "-" alone is 0. Other
    // texts give the value of their leading integer, 0 when there is none.
    int32_t ToIntSaturated() const;
    // "%g" for decimals -1 (any negative), else "%.<decimals>f", as the "C" locale writes them whatever
    // the process locale; at most 63 characters (decimals are cut to fit).
    void SetFloat(float value, int32_t decimals);
    void TrimChar(char16_t unit);
    void TrimLeftChar(char16_t unit);
    void Trim(const gCString& set);
    void TrimRight(const gCString& set);
    gCString Trimmed(const gCString& set) const;
    int32_t FindFirstOf(const gCString& set) const;
    // Replaces every occurrence, left to right, never searching inserted text; an empty find
    // replaces nothing. Returns the count (0 when the text cannot grow: it is then unchanged).
    int32_t Replace(const gCString& find, const gCString& with);
    [[nodiscard]] int32_t SplitFirst(gCString& head, gCString& tail, const gCString& separators, bool dropLast) const;
    int32_t Tokenize(gCArray<gCString>& parts, char16_t separator) const;
    int32_t TokenizeAny(gCArray<gCString>& parts, const gCString& separators) const;

    // Access.
    const char16_t* Buffer() const { return buffer_; }            // may be null
    const char16_t* Text() const { return buffer_ ? buffer_ : u""; } // never null
    int32_t Length() const { return length_; }
    int32_t Capacity() const { return capacity_; }
    bool IsEmpty() const { return length_ == 0; }
    char16_t At(int32_t index) const { return buffer_[index]; }
    std::u16string_view View() const { return std::u16string_view(Text(), size_t(length_)); }

    // The capacity the growth rule gives for a length.
    static int32_t CapacityFor(int32_t length) { return (length + 17) & ~15; }

private:
    // Makes room for newLength units plus the terminator; 5 when the hook fails (nothing changed).
    [[nodiscard]] int32_t Reserve(int32_t newLength);

    char16_t* buffer_ = nullptr;
    int32_t capacity_ = 0;
    int32_t length_ = 0;
};

// The wide text (null as "") followed by the string.
gCString gStringConcat(const char16_t* text, const gCString& string);
// The 8-bit text converted from the ANSI code page, followed by the string.
gCString gStringConcatNarrow(const char* text, const gCString& string);

// Comparison of texts unit by unit, and without regard to the case of A-Z / a-z only.
int32_t gWideCompare(const char16_t* a, const char16_t* b);
int32_t gWideCompareNoCase(const char16_t* a, const char16_t* b);
// Length of a zero-terminated UTF-16 text (null counts as 0).
int32_t gWideLength(const char16_t* text);

// The calling thread's narrow buffer behind gCString::GetAscii (exposed for tests).
constexpr int32_t kAsciiBufferSize = 4096;
const char* gAsciiBuffer();

// Length-prefixed 8-bit texts, converted in place. A text longer than 255 bytes keeps its first 255.
char* gCToPascal(char* text);
unsigned char* gPascalToC(unsigned char* text);
