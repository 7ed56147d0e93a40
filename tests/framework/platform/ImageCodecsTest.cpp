#include "framework/platform/ImageCodecs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::ImageCodecInfo;
using platform::ImageCodecs;

std::vector<std::string> Descriptions(const std::vector<ImageCodecInfo>& list)
{
    std::vector<std::string> out;
    for (const ImageCodecInfo& info : list) out.push_back(info.formatDescription);
    return out;
}

TEST(ImageCodecs, BuiltinListsInSystemOrder)
{
    platform::BuiltinImageCodecs codecs;
    std::vector<ImageCodecInfo> decoders, encoders;
    ASSERT_TRUE(codecs.ListDecoders(decoders));
    ASSERT_TRUE(codecs.ListEncoders(encoders));
    EXPECT_EQ(Descriptions(decoders), (std::vector<std::string>{"BMP", "JPEG", "GIF", "TIFF", "PNG", "ICO"}));
    EXPECT_EQ(Descriptions(encoders), (std::vector<std::string>{"BMP", "JPEG", "GIF", "TIFF", "PNG"}));

    struct Row {
        const char* extensions;
        const char* mime;
    };
    const Row rows[] = {{"*.BMP;*.DIB;*.RLE", "image/bmp"}, {"*.JPG;*.JPEG;*.JPE;*.JFIF", "image/jpeg"},
                        {"*.GIF", "image/gif"},             {"*.TIF;*.TIFF", "image/tiff"},
                        {"*.PNG", "image/png"},             {"*.ICO", "image/x-icon"}};
    for (size_t i = 0; i < decoders.size(); ++i) {
        SCOPED_TRACE(decoders[i].formatDescription);
        EXPECT_EQ(decoders[i].filenameExtension, rows[i].extensions);
        EXPECT_EQ(decoders[i].mimeType, rows[i].mime);
        EXPECT_EQ(decoders[i].flags, uint32_t(ImageCodecInfo::kDecoder | ImageCodecInfo::kSupportBitmap));
        for (size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(decoders[i].clsid == decoders[j].clsid);
            EXPECT_FALSE(decoders[i].formatId == decoders[j].formatId);
        }
        if (i < encoders.size()) {
            // One codec per format: the encoder entry names the same codec and format.
            EXPECT_EQ(encoders[i].flags, uint32_t(ImageCodecInfo::kEncoder | ImageCodecInfo::kSupportBitmap));
            EXPECT_TRUE(encoders[i].clsid == decoders[i].clsid);
            EXPECT_TRUE(encoders[i].formatId == decoders[i].formatId);
            EXPECT_EQ(encoders[i].filenameExtension, decoders[i].filenameExtension);
        }
    }
    EXPECT_FALSE(decoders[0].clsid == platform::CodecId{});
}

TEST(ImageCodecs, TestDoubleAnswersWhatItWasGivenWhileInstalled)
{
    platform::FakeImageCodecs fake;
    ImageCodecInfo readOnly;
    readOnly.formatDescription = "ICO";
    readOnly.flags = ImageCodecInfo::kDecoder | ImageCodecInfo::kSupportBitmap;
    fake.decoders = {readOnly};

    std::vector<ImageCodecInfo> list(3);
    {
        platform::ScopedService<ImageCodecs> scope(fake);
        ASSERT_TRUE(ImageCodecs::Get().ListDecoders(list));
        EXPECT_EQ(Descriptions(list), (std::vector<std::string>{"ICO"}));
        ASSERT_TRUE(ImageCodecs::Get().ListEncoders(list));
        EXPECT_TRUE(list.empty());
        fake.failDecoders = true;
        list.resize(2);
        EXPECT_FALSE(ImageCodecs::Get().ListDecoders(list));
        EXPECT_TRUE(list.empty());
    }
    // Back to the real service.
    ASSERT_TRUE(ImageCodecs::Get().ListEncoders(list));
    EXPECT_EQ(list.size(), 5u);
}

} // namespace
