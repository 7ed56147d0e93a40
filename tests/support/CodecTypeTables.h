#pragma once
// Test helpers for the image codec type tables: codec entries as a machine might list them, and a
// scope that installs such lists, builds the tables and frees them again.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/gFileTypes.h"
#include "framework/platform/ImageCodecs.h"

namespace testsupport {

// A codec entry; number makes its class id (and format id) distinct.
inline platform::ImageCodecInfo Codec(uint8_t number, const char* description, const char* extensions,
                                      const char* mime = "image/x-test",
                                      uint32_t flags = platform::ImageCodecInfo::kSupportBitmap)
{
    platform::ImageCodecInfo info;
    info.clsid.bytes[0] = 0xC0;
    info.clsid.bytes[15] = number;
    info.formatId.bytes[0] = 0xF0;
    info.formatId.bytes[15] = number;
    info.formatDescription = description;
    info.filenameExtension = extensions;
    info.mimeType = mime;
    info.flags = flags;
    return info;
}

inline gCClassId ClassIdOf(const platform::ImageCodecInfo& info)
{
    gCClassId id;
    for (int i = 0; i < 16; ++i) id.bytes[i] = info.clsid.bytes[i];
    return id;
}

inline std::string Utf8(const gCString& text) { return text.ToUtf8(); }

// Installs the codec lists and builds the codec type tables for the life of the scope.
class ScopedCodecTables {
public:
    ScopedCodecTables(std::vector<platform::ImageCodecInfo> decoders, std::vector<platform::ImageCodecInfo> encoders)
        : scope_(codecs_)
    {
        codecs_.decoders = std::move(decoders);
        codecs_.encoders = std::move(encoders);
        EXPECT_EQ(gBuildImageFileTypes(), 0);
    }
    ~ScopedCodecTables() { gFreeFileTypeTables(); }
    ScopedCodecTables(const ScopedCodecTables&) = delete;
    ScopedCodecTables& operator=(const ScopedCodecTables&) = delete;

private:
    platform::FakeImageCodecs codecs_;
    platform::ScopedService<platform::ImageCodecs> scope_;
};

} // namespace testsupport
