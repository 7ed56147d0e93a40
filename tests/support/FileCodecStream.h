#pragma once
// A codec stream over a file as the program reads one (a C library stream whose file the isolated
// TIFF decoder is handed as it is), the picture starting at origin. Counts the bytes read through it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/platform/ImageCodecs.h"

namespace testsupport {

class FileCodecStream : public platform::CodecStream {
public:
    FileCodecStream(const std::string& path, int64_t origin) : file_(std::fopen(path.c_str(), "rb")), origin_(origin)
    {
        if (file_) (void)std::fseek(file_, long(origin), SEEK_SET);
    }
    ~FileCodecStream() override
    {
        if (file_) std::fclose(file_);
    }
    FileCodecStream(const FileCodecStream&) = delete;
    FileCodecStream& operator=(const FileCodecStream&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    int64_t Read(void* d, int64_t n) override
    {
        const size_t got = std::fread(d, 1, size_t(n), file_);
        read += int64_t(got);
        return std::ferror(file_) ? -1 : int64_t(got);
    }
    bool Write(const void*, int64_t) override { return false; }
    bool Seek(int64_t p) override { return p >= 0 && std::fseek(file_, long(origin_ + p), SEEK_SET) == 0; }
    int64_t Tell() override { return int64_t(std::ftell(file_)) - origin_; }
    int64_t Length() override
    {
        const long at = std::ftell(file_);
        (void)std::fseek(file_, 0, SEEK_END);
        const long end = std::ftell(file_);
        (void)std::fseek(file_, at, SEEK_SET);
        return int64_t(end) - origin_;
    }
    std::FILE* FileBehind(int64_t* origin) override
    {
        *origin = origin_;
        return file_;
    }

    int64_t read = 0; // bytes read through the stream

private:
    std::FILE* file_;
    int64_t origin_;
};

} // namespace testsupport
