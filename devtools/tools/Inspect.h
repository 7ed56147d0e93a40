#pragma once
// tz-inspect: small readers of the files the program writes, for whole-program tests and for people.
// Each subcommand lives in a file of its own (InspectPainting.cpp, InspectImage.cpp, ...) and registers
// itself with a static CInspectCommand; InspectMain.cpp dispatches on the first argument.
//
// Checksums are 64-bit FNV-1a over the bytes as the program holds them, printed as 16 hex digits, so
// two readings compare as text: a paint cell is its ten bytes, a pixel its four bytes of 0xAARRGGBB in
// little-endian order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CImage;

// One subcommand: tz-inspect <name> <arguments...>. run gets the arguments after the name and answers
// the process exit code (0 done, 1 the file could not be read, 2 a usage error).
class CInspectCommand {
public:
    using Runner = int (*)(int argc, char** argv);
    CInspectCommand(const char* name, const char* usage, Runner run);

    const char* name = nullptr;
    const char* usage = nullptr;
    Runner run = nullptr;
    const CInspectCommand* next = nullptr;

    // The registered commands, most recently registered first.
    static const CInspectCommand* First();
};

// 64-bit FNV-1a.
class CInspectChecksum {
public:
    void Add(const void* bytes, size_t count);
    uint64_t Value() const { return value_; }
    std::string Hex() const;

private:
    uint64_t value_ = 0xCBF29CE484222325ull;
};

// The checksum of an image's pixels (32-bit images only), row by row over its width; with
// ignoreAlpha the top byte of every pixel counts as 0xFF.
std::string gInspectPixelChecksum(CImage& image, bool ignoreAlpha);
// Writes the image as a PNG file; 0 or the writer's code.
[[nodiscard]] int32_t gInspectWritePng(CImage& image, const std::string& path);
// Finds "--png-out <dir>" among the arguments, removes it and returns the folder ("" when absent).
std::string gInspectTakePngOut(int* argc, char** argv);
// A text as it may stand in a line of output: in double quotes, UTF-8.
std::string gInspectQuoted(const std::u16string_view& text);
