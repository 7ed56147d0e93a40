// Text line readers over untrusted bytes, on memory streams and on a file: every call either moves
// forward or fails, never reads past the data and never lengthens a stream.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCString.h"

namespace {

// The three read calls that ReadAll can drive.
enum Reader { kLine, kText, kNarrow };

// Calls one reader until it fails, at most 100000 times. Every call, failing or not, must stay
// within the data and leave the stream's length unchanged. Every successful call must move the
// position forward.
void ReadAll(gCStream& stream, Reader reader, int64_t length)
{
    gCString text;
    for (int32_t calls = 0; calls < 100000; ++calls) {
        const int64_t before = stream.GetPosition();
        int32_t rc = 0;
        switch (reader) {
        case kLine: rc = stream.ReadLine(&text); break;
        case kText: rc = stream.ReadText(&text); break;
        case kNarrow: rc = stream.ReadNarrowString(&text); break;
        }
        const int64_t after = stream.GetPosition();
        // Checked before the result, so a failing call is held to the same bounds.
        if (after > length || stream.GetLength() != length) __builtin_trap();
        if (rc != 0) return;
        // A success that does not move would repeat forever.
        if (after <= before) __builtin_trap();
    }
}

const std::string& FuzzFile()
{
    static const std::string path = [] {
        std::random_device random;
        return (std::filesystem::temp_directory_path() / ("tz_TextLineFuzz_" + std::to_string(random()))).string();
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16)) return 0;
    // Bit 0 swaps bytes on every stream, bit 1 sets narrow text on the memory streams, and bit 2
    // sets it on the file.
    const uint8_t flags = data[0];
    ++data;
    --size;

    for (Reader reader : {kLine, kText, kNarrow}) {
        // Each reader gets its own block and stream over the same bytes.
        gCOSMemBlock block(const_cast<uint8_t*>(data), int32_t(size));
        gCMemFile stream(&block);
        stream.byteSwapped = flags & 1;
        stream.SetNarrowText(flags & 2);
        ReadAll(stream, reader, int64_t(size));
    }

    const gCFRef ref(gCString::FromUtf8(FuzzFile()));
    gCFile file;
    if (file.Open(&ref, gCFile::kAccessWrite) != 0) return 0;
    // An empty input writes nothing.
    if (size && file.WriteBytes(data, uint32_t(size)) != 0) return 0;
    for (Reader reader : {kLine, kText, kNarrow}) {
        // Each reader's pass opens the file again for reading.
        if (file.Open(&ref, gCFile::kAccessRead) != 0) return 0;
        file.byteSwapped = flags & 1;
        file.SetNarrowText(flags & 4);
        ReadAll(file, reader, int64_t(size));
    }
    (void)file.Close();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing.
    std::filesystem::remove(FuzzFile(), ignored);
    return 0;
}
