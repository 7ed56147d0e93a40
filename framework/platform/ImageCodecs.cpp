#include "framework/platform/ImageCodecs.h"

namespace platform {

namespace {

// Our own identifiers: a fixed prefix, a kind byte (1 codec, 2 format) and the format's number.
CodecId MakeId(uint8_t kind, uint8_t number)
{
    CodecId id;
    const uint8_t prefix[8] = {0x54, 0x5A, 0x49, 0x43, 0x4F, 0x44, 0x45, 0x43};
    for (int i = 0; i < 8; ++i) id.bytes[i] = prefix[i];
    id.bytes[14] = kind;
    id.bytes[15] = number;
    return id;
}

ImageCodecInfo MakeCodec(uint8_t number, const char* description, const char* extensions, const char* mime,
                         bool encodes)
{
    ImageCodecInfo info;
    info.clsid = MakeId(1, number);
    info.formatId = MakeId(2, number);
    info.formatDescription = description;
    info.filenameExtension = extensions;
    info.mimeType = mime;
    info.flags = ImageCodecInfo::kDecoder | ImageCodecInfo::kSupportBitmap;
    if (encodes) info.flags |= ImageCodecInfo::kEncoder;
    return info;
}

bool Select(std::vector<ImageCodecInfo>& out, uint32_t flag)
{
    out.clear();
    for (const ImageCodecInfo& info : BuiltinImageCodecs::Table())
        if (info.flags & flag) {
            // A list entry is either a decoder or an encoder, never both.
            out.push_back(info);
            out.back().flags = (info.flags & ~uint32_t(ImageCodecInfo::kDecoder | ImageCodecInfo::kEncoder)) | flag;
        }
    return true;
}

} // namespace

const std::vector<ImageCodecInfo>& BuiltinImageCodecs::Table()
{
    static const std::vector<ImageCodecInfo> table = {
        MakeCodec(1, "BMP", "*.BMP;*.DIB;*.RLE", "image/bmp", true),
        MakeCodec(2, "JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF", "image/jpeg", true),
        MakeCodec(3, "GIF", "*.GIF", "image/gif", true),
        MakeCodec(4, "TIFF", "*.TIF;*.TIFF", "image/tiff", true),
        MakeCodec(5, "PNG", "*.PNG", "image/png", true),
        MakeCodec(6, "ICO", "*.ICO", "image/x-icon", false),
    };
    return table;
}

bool BuiltinImageCodecs::ListDecoders(std::vector<ImageCodecInfo>& out) { return Select(out, ImageCodecInfo::kDecoder); }

bool BuiltinImageCodecs::ListEncoders(std::vector<ImageCodecInfo>& out) { return Select(out, ImageCodecInfo::kEncoder); }

ImageCodecs& ImageCodecs::Real()
{
    static BuiltinImageCodecs codecs;
    return codecs;
}

} // namespace platform
