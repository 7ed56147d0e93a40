// The in-process clipboard and the wrapping of bitmap blocks for the X selection.
#include <gtest/gtest.h>

#include "framework/platform/Clipboard.h"
#include "framework/platform/ClipboardX11.h"

using platform::Clipboard;
using platform::LocalClipboard;

TEST(LocalClipboard, EachPutReplacesTheWholeContent)
{
    LocalClipboard clipboard;
    std::string text;
    std::vector<uint8_t> block;
    // An empty clipboard answers kClipboardNoData for text and for blocks alike.
    EXPECT_EQ(clipboard.GetText(&text), platform::kClipboardNoData);
    EXPECT_EQ(clipboard.GetBlock(platform::kClipboardBitmap, &block), platform::kClipboardNoData);

    // UTF-8 text goes in and comes back byte for byte.
    ASSERT_EQ(clipboard.SetText("gr\xC3\xBC\xC3\x9F"), 0);
    EXPECT_TRUE(clipboard.HasFormat(platform::kClipboardUnicodeText));
    ASSERT_EQ(clipboard.GetText(&text), 0);
    EXPECT_EQ(text, "gr\xC3\xBC\xC3\x9F");

    // The registered number serves as a Blocks key next to the built-in bitmap format.
    const uint32_t layer = clipboard.RegisterFormat("LayerFormat");
    Clipboard::Blocks blocks;
    blocks[platform::kClipboardBitmap] = {1, 2, 3};
    blocks[layer] = {4};
    ASSERT_EQ(clipboard.SetBlocks(blocks), 0);
    // SetBlocks drops the text put before it.
    EXPECT_FALSE(clipboard.HasFormat(platform::kClipboardUnicodeText));
    EXPECT_EQ(clipboard.GetText(&text), platform::kClipboardNoData);
    ASSERT_EQ(clipboard.GetBlock(layer, &block), 0);
    EXPECT_EQ(block, std::vector<uint8_t>{4});

    // Even an empty SetText clears the blocks.
    ASSERT_EQ(clipboard.SetText(""), 0);
    EXPECT_FALSE(clipboard.HasFormat(platform::kClipboardBitmap));
}

TEST(LocalClipboard, RegisteredFormatsKeepTheirNumbers)
{
    LocalClipboard clipboard;
    const uint32_t a = clipboard.RegisterFormat("A");
    const uint32_t b = clipboard.RegisterFormat("B");
    EXPECT_GE(a, uint32_t(platform::kClipboardFirstPrivate));
    EXPECT_NE(a, b);
    EXPECT_EQ(clipboard.RegisterFormat("A"), a);
    // An empty name returns 0 rather than a new number.
    EXPECT_EQ(clipboard.RegisterFormat(""), 0u);
    EXPECT_EQ(clipboard.FormatName(b), "B");
    // A built-in format has no registered name.
    EXPECT_EQ(clipboard.FormatName(platform::kClipboardBitmap), "");
}

TEST(ClipboardSelection, BitmapBlocksTravelAsBmpFilesAndPngAsWrappedBlocks)
{
    std::vector<uint8_t> block(140, 0);
    block[0] = 124;
    block[139] = 0xAB;
    const std::vector<uint8_t> file = platform::WrapBitmapAsBmpFile(block);
    // 154 is the 140-byte block plus a 14-byte file header.
    ASSERT_EQ(file.size(), 154u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[10], 150); // the pixels' offset in the file
    std::vector<uint8_t> back;
    ASSERT_TRUE(platform::UnwrapBmpFile(file, &back));
    EXPECT_EQ(back, block);

    // Another header size, or no BMP file at all, is not the form: the caller asks for PNG instead.
    std::vector<uint8_t> other = file;
    // Byte 14 is the first byte of the copied block, 124 from block[0]. Changing it to 40 makes
    // the unwrap refuse.
    other[14] = 40;
    EXPECT_FALSE(platform::UnwrapBmpFile(other, &back));
    // Two bytes are too few to hold the headers.
    EXPECT_FALSE(platform::UnwrapBmpFile({'B', 'M'}, &back));

    std::vector<uint8_t> png(30, 0);
    png[19] = 7;  // width 7
    png[23] = 5;  // height 5
    const std::vector<uint8_t> wrapped = platform::WrapPngAsBitmap(png);
    // The wrapped form is 136 header bytes followed by the 30 PNG bytes.
    ASSERT_EQ(wrapped.size(), 136u + 30);
    EXPECT_EQ(wrapped[0], 124);
    // The width comes from PNG byte 19 and is written at offset 4.
    EXPECT_EQ(wrapped[4], 7);
    EXPECT_EQ(wrapped[8], 0xFB); // minus 5: top-down
    EXPECT_EQ(wrapped[16], 5);   // compression: PNG
    EXPECT_EQ(wrapped[20], 30);  // the file's length
}
