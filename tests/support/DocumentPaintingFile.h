#pragma once
// Painting files as bytes: a builder for the files a test reads, a splitter into chunks for the files
// a test wrote, and the file system steps around them.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/gPaintingFile.h"
#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageFile.h"
#include "tests/support/ImageFiles.h"

namespace testsupport {

using FileBytes = std::vector<uint8_t>;

// Builds the bytes of a painting file.
class PaintingFileBytes {
public:
    PaintingFileBytes& Line(std::string_view text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back('\r');
        bytes.push_back('\n');
        return *this;
    }
    // The two header lines and the version.
    PaintingFileBytes& Header(std::string_view product = "Tintora 2")
    {
        return Line(kPaintingMakerLine).Line(product).U32(uint32_t(kPaintingFormatVersion));
    }
    PaintingFileBytes& U32(uint32_t v) { return Put(v, 4); }
    PaintingFileBytes& U64(uint64_t v) { return Put(v, 8); }
    PaintingFileBytes& Raw(const FileBytes& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    // A chunk head claiming length bytes, without them.
    PaintingFileBytes& Head(uint32_t id, uint64_t length) { return U32(id).U64(length); }
    PaintingFileBytes& Chunk(uint32_t id, const FileBytes& payload) { return Head(id, payload.size()).Raw(payload); }
    PaintingFileBytes& Int(uint32_t id, int32_t v) { return Chunk(id, Value(uint32_t(v))); }
    PaintingFileBytes& Float(uint32_t id, float v)
    {
        uint32_t u = 0;
        std::memcpy(&u, &v, 4);
        return Chunk(id, Value(u));
    }
    // The canvas header chunk.
    PaintingFileBytes& Canvas(int32_t w, int32_t h, std::u16string_view name = u"")
    {
        FileBytes payload;
        for (char16_t u : name) {
            payload.push_back(uint8_t(u));
            payload.push_back(uint8_t(u >> 8));
        }
        payload.push_back(0);
        payload.push_back(0);
        for (int32_t v : {w, h})
            for (int i = 0; i < 4; ++i) payload.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return Chunk(kChunkCanvasHeader, payload);
    }

    static FileBytes Value(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

    FileBytes bytes;

private:
    PaintingFileBytes& Put(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
};

// One chunk of a file's bytes.
struct FileChunk {
    uint32_t id = 0;
    size_t offset = 0; // of the chunk head
    FileBytes payload;
};

// The chunks from offset to the end (a chunk cut short ends the list).
inline std::vector<FileChunk> ChunksOf(const FileBytes& file, size_t offset)
{
    std::vector<FileChunk> out;
    while (offset + 12 <= file.size()) {
        FileChunk c;
        uint64_t n = 0;
        std::memcpy(&c.id, file.data() + offset, 4);
        std::memcpy(&n, file.data() + offset + 4, 8);
        if (n > file.size() - offset - 12) break;
        c.offset = offset;
        c.payload.assign(file.begin() + std::ptrdiff_t(offset + 12), file.begin() + std::ptrdiff_t(offset + 12 + n));
        out.push_back(std::move(c));
        offset += 12 + size_t(n);
    }
    return out;
}

inline std::vector<uint32_t> IdsOf(const std::vector<FileChunk>& chunks)
{
    std::vector<uint32_t> ids;
    for (const FileChunk& c : chunks) ids.push_back(c.id);
    return ids;
}

inline FileBytes ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return FileBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const FileBytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The program's image codecs, which the pictures in painting files go through.
struct PaintingCodecs {
    ScopedCodecTables tables{imagefiles::Listed(true), imagefiles::Listed(false)};
};

// A PNG of the image, as the painting file stores pictures.
inline FileBytes PngOf(CImage* image)
{
    gCMemFile out;
    const int32_t params[3] = {85, 72, 72};
    if (gSaveImage(&out, image, gCString(u"PNG"), params) != 0) return {};
    return FileBytes(out.block->data, out.block->data + out.size);
}

// Decodes a PNG payload; 0 on success, with the resolution tag in *dpi.
inline int32_t DecodePng(const FileBytes& png, CImage* image, int32_t* dpi = nullptr)
{
    gCMemFile in;
    if (in.WriteBytes(png.data(), uint32_t(png.size())) != 0 || in.Rewind() != 0) return -1;
    int32_t resolution[2] = {0, 0};
    const int32_t rc = gLoadImage(&in, image, resolution);
    if (dpi) *dpi = resolution[0];
    return rc;
}

} // namespace testsupport
