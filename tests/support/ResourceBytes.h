#pragma once
// Builds the bytes of resource files (.grf) and string files (.gsf) for tests, fixtures with faults
// included, and puts them in temporary files that a gCFile can open.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tztest {

using Bytes = std::vector<uint8_t>;

inline void PutU32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

inline void PutUtf16(Bytes& out, std::u16string_view text)
{
    for (char16_t u : text) {
        out.push_back(uint8_t(u));
        out.push_back(uint8_t(u >> 8));
    }
}

// A text followed by CR LF.
inline void PutLine(Bytes& out, std::u16string_view text)
{
    PutUtf16(out, text);
    PutUtf16(out, u"\r\n");
}

constexpr uint32_t FourCC(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
           uint32_t(uint8_t(c[3]));
}

// A resource file under construction; Chunk returns the offset of the chunk it added.
struct GrfBuilder {
    Bytes bytes;

    size_t Version(int32_t version)
    {
        const size_t at = bytes.size();
        PutU32(bytes, FourCC("vers"));
        PutU32(bytes, 4);
        PutU32(bytes, uint32_t(version));
        return at;
    }
    size_t Chunk(uint32_t type, int32_t id, std::u16string_view name, const Bytes& data = {})
    {
        Bytes record;
        PutU32(record, uint32_t(id));
        PutLine(record, name);
        record.insert(record.end(), data.begin(), data.end());
        return Raw(type, int32_t(record.size()), record);
    }
    // A chunk whose size field says what the caller wants, whatever follows.
    size_t Raw(uint32_t type, int32_t size, const Bytes& record)
    {
        const size_t at = bytes.size();
        PutU32(bytes, type);
        PutU32(bytes, uint32_t(size));
        bytes.insert(bytes.end(), record.begin(), record.end());
        return at;
    }
};

// One string file record.
inline void PutStringRecord(Bytes& out, uint32_t id, std::u16string_view name, std::u16string_view text)
{
    PutU32(out, id);
    PutU32(out, 0);
    PutLine(out, name);
    PutLine(out, text);
}

// A temporary folder removed with the object.
class TempDir {
public:
    explicit TempDir(const std::string& tag)
    {
        static int serial = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("tz_" + tag + "_" + std::to_string(std::random_device{}()) + "_" + std::to_string(serial++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string Put(const std::string& name, const Bytes& bytes) const
    {
        const auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file.string();
    }

private:
    std::filesystem::path path_;
};

} // namespace tztest
