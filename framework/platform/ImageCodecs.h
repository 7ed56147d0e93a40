#pragma once
// The image codecs installed on the machine: the list of decoders and encoders, each with its class
// id, format id, format description, file-name patterns and MIME type. The framework builds its
// image file types from this list once at start-up. Texts are UTF-8.
//
// Only the list lives here for now; decoding and encoding will be added to this service as their own
// operations, keyed by a codec's class id.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/platform/ServiceSlot.h"

namespace platform {

// A 16-byte identifier (class id of a codec, id of an image format).
struct CodecId {
    uint8_t bytes[16] = {};

    friend bool operator==(const CodecId& a, const CodecId& b)
    {
        for (int i = 0; i < 16; ++i)
            if (a.bytes[i] != b.bytes[i]) return false;
        return true;
    }
};

struct ImageCodecInfo {
    // Flag bits, numbered as the framework expects them.
    enum Flags : uint32_t {
        kEncoder = 0x1,
        kDecoder = 0x2,
        kSupportBitmap = 0x4,
        kSupportVector = 0x8,
    };

    CodecId clsid;                 // the codec
    CodecId formatId;              // the image format it handles
    std::string formatDescription; // "PNG"
    std::string filenameExtension; // "*.TIF;*.TIFF"
    std::string mimeType;          // "image/png"
    uint32_t flags = 0;
};

class ImageCodecs : public ServiceSlot<ImageCodecs> {
public:
    virtual ~ImageCodecs() = default;

    // The decoders (encoders) in the order the system lists them. False when the list cannot be had;
    // out is then empty.
    virtual bool ListDecoders(std::vector<ImageCodecInfo>& out) = 0;
    virtual bool ListEncoders(std::vector<ImageCodecInfo>& out) = 0;

    static ImageCodecs& Real();
};

// The codecs the program carries: BMP, JPEG, GIF, TIFF, PNG and ICO, in that order; ICO decodes only.
class BuiltinImageCodecs : public ImageCodecs {
public:
    bool ListDecoders(std::vector<ImageCodecInfo>& out) override;
    bool ListEncoders(std::vector<ImageCodecInfo>& out) override;

    // One entry per format, with kDecoder and kEncoder set for what the format supports.
    static const std::vector<ImageCodecInfo>& Table();
};

// Test double: answers with the lists a test chose, or fails a list on request.
class FakeImageCodecs : public ImageCodecs {
public:
    bool ListDecoders(std::vector<ImageCodecInfo>& out) override
    {
        out.clear();
        if (failDecoders) return false;
        out = decoders;
        return true;
    }
    bool ListEncoders(std::vector<ImageCodecInfo>& out) override
    {
        out.clear();
        if (failEncoders) return false;
        out = encoders;
        return true;
    }

    std::vector<ImageCodecInfo> decoders;
    std::vector<ImageCodecInfo> encoders;
    bool failDecoders = false;
    bool failEncoders = false;
};

} // namespace platform
