/*
 * Exercises the shared image base through its 32-bit, 16-bit and 8-bit subclasses. It covers row
 * strides for heap and DIB buffers, lock offsets, resizing, allocation failures and size checks,
 * and run-length compression together with how Free and SetSize treat it. It also checks resource
 * loading when there is no resource file. The CImNav navigators are tested on the same images: a
 * navigator locks an image and clips an optional rectangle shifted by the image origin. Its row,
 * fill, alpha and transparency helpers act only on four-byte pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "framework/core/gAlloc.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage16.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CRLE.h"
#include "framework/platform/MessageBoxes.h"

namespace {
// Returns null for every request, so once it is installed as the allocation hook every allocation
// fails and Allocate takes its out-of-memory path.
void* FailingAlloc(size_t) { return nullptr; }
} // namespace

TEST(CImageBase, StridesAndLockOffsetsForHeapAndDibRows)
{
    struct Case {
        int bits;
        eImageBuffer buffer;
        int32_t w;
        int32_t strideBytes;
        int32_t stridePixels;
    };
    // A 16-bit DIB row of 5 pixels grows from 10 to 12 bytes, which is 6 pixels, while heap rows
    // stay at width times pixel size: 10 bytes at 16 bits and 5 bytes at 8 bits. The 32-bit rows
    // of width 10 are 40 bytes in both buffer kinds.
    const Case cases[] = {
        {32, kImageHeap, 10, 40, 10}, {32, kImageDIB, 10, 40, 10}, {16, kImageHeap, 5, 10, 5},
        {16, kImageDIB, 5, 12, 6},    {8, kImageHeap, 5, 5, 5},
    };
    for (const Case& c : cases) {
        CImageBase* image = nullptr;
        // CImage8 takes no buffer kind, which is why its only case is a heap one.
        if (c.bits == 32) image = new CImage(c.w, 4, c.buffer);
        else if (c.bits == 16) image = new CImage16(c.w, 4, c.buffer);
        else image = new CImage8(c.w, 4);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->allocated, 1);
        EXPECT_EQ(image->GetTypeCode(), kImageTypeCode);
        void* p = nullptr;
        const gCPoint at{3, 2};
        ASSERT_EQ(image->Lock(&p, &at), 0);
        EXPECT_EQ(image->strideBytes, c.strideBytes) << c.bits << " " << c.w;
        EXPECT_EQ(image->stridePixels, c.stridePixels);
        // Lock at (3, 2) yields that pixel's address, two strides down and three pixel sizes
        // across. For the 16-bit DIB case that is 2 * 12 + 3 * 2 = 30 bytes past pixels.
        EXPECT_EQ(static_cast<uint8_t*>(p), image->pixels + 2 * c.strideBytes + 3 * (c.bits / 8));
        delete image;
    }
}

TEST(CImageBase, SetSizeClearsOrReallocates)
{
    CImage image(4, 3);
    CImNav(&image, nullptr).Fill(0x12345678);
    uint8_t* before = image.pixels;
    // Resizing to the current size keeps the same buffer but clears it. Index 11 is the last of
    // the 4 * 3 pixels filled just before.
    ASSERT_EQ(image.SetSize(4, 3), 0);
    EXPECT_EQ(image.pixels, before);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(image.pixels)[11], 0u);

    CImage empty;
    // A zero size allocates nothing and still reports success, leaving the image unallocated.
    ASSERT_EQ(empty.SetSize(0, 0), 0);
    EXPECT_EQ(empty.pixels, nullptr);
    EXPECT_EQ(empty.allocated, 0);

    ASSERT_EQ(image.SetSizePoint(gCPoint{6, 2}), 0);
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.height, 2);
    // Free releases the pixels but keeps the dimensions. LockAll on the unallocated image then
    // returns 1 and resets the pointer it is given, which starts non-null to show the reset.
    image.Free();
    EXPECT_EQ(image.allocated, 0);
    EXPECT_EQ(image.width, 6);
    void* p = &image;
    EXPECT_EQ(image.LockAll(&p), 1);
    EXPECT_EQ(p, nullptr);
}

TEST(CImageBase, FailedOrRefusedAllocations)
{
    CImage image;
    {
        // The hooks apply only inside this block, so every later allocation in the test uses the
        // default allocator again.
        gCScopedAllocHooks hooks(FailingAlloc, gDefaultRealloc, gDefaultFree);
        EXPECT_EQ(image.Allocate(20, 10), kResultNoMemory);
    }
    // The failed Allocate still records the requested size while leaving nothing allocated, which
    // is why LockAll below refuses.
    EXPECT_EQ(image.width, 20);
    EXPECT_EQ(image.height, 10);
    EXPECT_EQ(image.allocated, 0);
    void* p = nullptr;
    EXPECT_EQ(image.LockAll(&p), 1);

    // Sizes from outside data: products are taken in 64 bits and refused, never wrapped.
    EXPECT_EQ(image.Allocate(-1, 10), kResultBadParameter);
    EXPECT_EQ(image.Allocate(10, -1), kResultBadParameter);
    EXPECT_EQ(image.Allocate(0x40000000, 2), kResultBadParameter); // row of 2^32 bytes
    EXPECT_EQ(image.Allocate(65536, 65536), kResultNoMemory);        // 16 GiB
    EXPECT_EQ(image.allocated, 0);
    CImage16 dib16(0, 0, kImageDIB);
    // At 2 bytes per pixel this row needs 0xFFFFFFFE bytes, and DIB padding pushes that to 2^32,
    // so the size is refused before any allocation is tried.
    EXPECT_EQ(dib16.AllocateDIB(0x7FFFFFFF, 1), kResultBadParameter);
    CImage8 mask;
    EXPECT_EQ(mask.Allocate(50000, 50000), kResultNoMemory); // 2.5e9 bytes
}

TEST(CImageBase, CompressionKeepsPixelsAndSkipsDibAndSmallImages)
{
    CImage uniform(100, 100);
    CImNav(&uniform, nullptr).Fill(0xFF336699);
    // Compressing the uniform image swaps the pixels for the run-length copy: pixels becomes null,
    // allocated stays 1, and LockAll refuses until Decompress restores a buffer and drops rle.
    ASSERT_EQ(uniform.Compress(), 0);
    ASSERT_EQ(uniform.IsCompressed(), 1);
    EXPECT_EQ(uniform.pixels, nullptr);
    EXPECT_EQ(uniform.allocated, 1);
    EXPECT_EQ(uniform.rle->count, 301); // 100 offsets + 100 runs of 2 words + spare
    void* p = nullptr;
    EXPECT_EQ(uniform.LockAll(&p), 1);
    ASSERT_EQ(uniform.Decompress(), 0);
    EXPECT_EQ(uniform.IsCompressed(), 0);
    EXPECT_EQ(uniform.rle, nullptr);
    CImNav nav(&uniform, nullptr);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(nav.Row(y)[x], 0xFF336699u);

    // DIB buffers are never compressed here, yet Compress still reports success.
    CImage dib(100, 100, kImageDIB);
    ASSERT_EQ(dib.Compress(), 0);
    EXPECT_EQ(dib.IsCompressed(), 0);
    EXPECT_NE(dib.pixels, nullptr);

    // An 8-pixel-wide image also stays raw, matching the CRLE tests, where a plane of this width
    // is kept as raw bytes.
    CImage thin(8, 100);
    ASSERT_EQ(thin.Compress(), 0);
    EXPECT_EQ(thin.IsCompressed(), 0);
    EXPECT_NE(thin.pixels, nullptr);

    // 8-bit images: a stale copy never outlives a new buffer of another size.
    CImage8 mask(50, 50);
    CImNav8(&mask, nullptr).Fill(7);
    ASSERT_EQ(mask.Compress(), 0);
    ASSERT_EQ(mask.IsCompressed(), 1);
    ASSERT_EQ(mask.Decompress(), 0);
    EXPECT_EQ(mask.pixels[2499], 7);
    ASSERT_EQ(mask.Compress(), 0);
    // Allocating another size while compressed discards the run-length copy. Decompress then has
    // nothing to restore, so the new 80 by 80 buffer stays zeroed instead of receiving 50 by 50
    // data.
    ASSERT_EQ(mask.Allocate(80, 80), 0);
    EXPECT_EQ(mask.IsCompressed(), 0);
    EXPECT_EQ(mask.Decompress(), 0);
    EXPECT_EQ(mask.pixels[80 * 80 - 1], 0);
}

TEST(CImageBase, FreeDropsTheRunLengthCopyOfARGBImagesOnly)
{
    CImage argb(40, 40);
    CImNav(&argb, nullptr).Fill(0xFF112233);
    ASSERT_EQ(argb.Compress(), 0);
    ASSERT_EQ(argb.IsCompressed(), 1);
    // On a 32-bit image Free releases the run-length copy along with the pixels.
    argb.Free();
    EXPECT_EQ(argb.rle, nullptr);
    EXPECT_EQ(argb.IsCompressed(), 0);
    EXPECT_EQ(argb.allocated, 0);

    // The 8-bit copy stays until destruction (the sanitizer sees it released then).
    CImage8 mask(40, 40);
    CImNav8(&mask, nullptr).Fill(5);
    ASSERT_EQ(mask.Compress(), 0);
    // On an 8-bit image Free leaves rle in place, so the image still reports itself compressed
    // while it owns no pixels.
    mask.Free();
    EXPECT_NE(mask.rle, nullptr);
    EXPECT_EQ(mask.IsCompressed(), 1);
    EXPECT_EQ(mask.allocated, 0);
}

TEST(CImageBase, LoadsWithoutAResourceFileFailAndSixteenBitLoadsAreReported)
{
    // Without a resource file, CreateByID yields null instead of an image.
    EXPECT_EQ(CImage::CreateByID(1, nullptr, nullptr), nullptr);
    // For as long as scoped is alive, message boxes are collected in boxes instead of being shown.
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> scoped(boxes);
    CImage16 grey(4, 4);
    // The 16-bit load returns 0 and keeps the existing 4 by 4 size. It reports itself in a single
    // message box whose text names CImage16::GetFromRes.
    EXPECT_EQ(grey.LoadById(3, nullptr, nullptr), 0);
    EXPECT_EQ(grey.width, 4);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("CImage16::GetFromRes"), std::string::npos);
}

TEST(CImageBase, SetSizeToTheSameSizeGivesACompressedImageFreshPixels)
{
    CImage argb(40, 40);
    CImNav(&argb, nullptr).Fill(0xFF112233);
    ASSERT_EQ(argb.Compress(), 0);
    ASSERT_EQ(argb.IsCompressed(), 1);
    // Normally SetSize to the held size reuses pixels. After Compress pixels is null, so the image
    // leaves the compressed state and receives a zeroed buffer rather than its old content.
    ASSERT_EQ(argb.SetSize(40, 40), 0);
    EXPECT_EQ(argb.IsCompressed(), 0);
    ASSERT_NE(argb.pixels, nullptr);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(argb.pixels)[40 * 40 - 1], 0u);

    CImage8 mask(40, 40);
    CImNav8(&mask, nullptr).Fill(9);
    ASSERT_EQ(mask.Compress(), 0);
    // The 8-bit image behaves the same way, even though its Free keeps the run-length copy.
    ASSERT_EQ(mask.SetSize(40, 40), 0);
    EXPECT_EQ(mask.IsCompressed(), 0);
    ASSERT_NE(mask.pixels, nullptr);
    EXPECT_EQ(mask.pixels[0], 0);
}

TEST(CImNav, HelpersTouchFourBytePixelsOnly)
{
    CImage8 grey(5, 3);
    CImNav8(&grey, nullptr).Fill(0x40);
    CImage16 deep(5, 3, kImageHeap);
    for (CImageBase* image : std::initializer_list<CImageBase*>{&grey, &deep}) {
        // This snapshot of every pixel byte, taken before the navigator runs, proves afterwards
        // that the helpers wrote nothing.
        const std::vector<uint8_t> before(image->pixels, image->pixels + image->height * image->width * image->bytesPerPixel);
        CImNav nav(image, nullptr);
        // The navigator does lock 8-bit and 16-bit images. For them Row gives null, Fill and
        // SetAlpha do nothing, and HasTransparency reports 0.
        ASSERT_EQ(nav.locked, 1);
        EXPECT_EQ(nav.Row(0), nullptr);
        nav.Fill(0xFFFFFFFFu);
        nav.SetAlpha(0xFF);
        EXPECT_EQ(nav.HasTransparency(), 0);
        EXPECT_EQ(std::vector<uint8_t>(image->pixels, image->pixels + before.size()), before);
    }
}

TEST(CImNav, ClipsRectanglesShiftedByTheOrigin)
{
    CImage image(100, 50);
    // A rectangle passed to CImNav is moved by this origin before it is clipped.
    image.origin = gCPoint{10, 5};
    {
        const gCRect r{0, 0, 20, 20};
        CImNav nav(&image, &r);
        ASSERT_EQ(nav.locked, 1);
        EXPECT_EQ(nav.clip, (gCRect{10, 5, 30, 25}));
        EXPECT_EQ(nav.width, 20);
        EXPECT_EQ(nav.height, 20);
        // With origin (10, 5) the rectangle becomes (10, 5)-(30, 25). The stride is 100 * 4 = 400
        // bytes, so the first pixel lies 5 * 400 + 10 * 4 bytes into the buffer.
        EXPECT_EQ(nav.pixels, image.pixels + 5 * 400 + 40);
    }
    {
        // Shifted by the origin this becomes (105, 5)-(130, 15), entirely right of the 100-pixel
        // width. The clip is therefore empty, yet the navigator still locks and its Fill writes
        // nothing.
        const gCRect r{95, 0, 120, 10};
        CImNav nav(&image, &r);
        EXPECT_EQ(nav.locked, 1);
        EXPECT_EQ(nav.clip, (gCRect{0, 0, 0, 0}));
        EXPECT_EQ(nav.width, 0);
        nav.Fill(0xFFFFFFFF);
    }
    {
        // Sticking out on the left and top; origin ignored without a rectangle.
        image.origin = gCPoint{0, 0};
        // The negative left and top edges clamp to 0, so the clip starts at the first pixel.
        const gCRect r{-5, -3, 4, 2};
        CImNav nav(&image, &r);
        EXPECT_EQ(nav.clip, (gCRect{0, 0, 4, 2}));
        EXPECT_EQ(nav.pixels, image.pixels);
        const gCRect below{-5, 3, 4, 9};
        CImNav cut(&image, &below);
        EXPECT_EQ(cut.clip, (gCRect{0, 3, 4, 9}));
        EXPECT_EQ(cut.pixels, image.pixels + 3 * 400);
        // Without a rectangle the whole image is taken, and the (7, 7) origin has no effect.
        image.origin = gCPoint{7, 7};
        CImNav whole(&image, nullptr);
        EXPECT_EQ(whole.clip, (gCRect{0, 0, 100, 50}));
        EXPECT_EQ(whole.lockPoint, nullptr);
        // Edges near the int32 limits do not wrap into the image.
        const gCRect far{INT32_MAX - 3, 0, INT32_MAX, 10};
        CImNav none(&image, &far);
        EXPECT_EQ(none.width, 0);
    }
    // Every fill above met an empty clip, so all 100 * 50 = 5000 pixels must still be zero.
    uint32_t* px = reinterpret_cast<uint32_t*>(image.pixels);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(px[i], 0u);
}

TEST(CImNav, HelpersAndUnlock)
{
    CImage image(6, 4);
    CImNav nav(&image, nullptr);
    nav.Fill(0xFF102030);
    EXPECT_EQ(nav.HasTransparency(), 0);
    // A single alpha of 0xFE is enough for HasTransparency to report 1.
    nav.Row(3)[5] = 0xFE102030;
    EXPECT_EQ(nav.HasTransparency(), 1);
    // SetAlpha replaces only the top byte of each pixel and keeps the colour bytes.
    nav.SetAlpha(0);
    EXPECT_EQ(nav.Row(0)[0], 0x00102030u);
    // Unlock clears locked, and a second call still returns 0.
    EXPECT_EQ(nav.Unlock(), 0);
    EXPECT_EQ(nav.locked, 0);
    EXPECT_EQ(nav.Unlock(), 0);

    // CImNav16 takes the DIB row padding from the image: 5 pixels of 2 bytes become 12 bytes,
    // which is 6 pixels.
    CImage16 dib(5, 3, kImageDIB);
    CImNav16 nav16(&dib, nullptr);
    EXPECT_EQ(nav16.strideBytes, 12);
    EXPECT_EQ(nav16.stridePixels, 6);

    // An unallocated image, like a null image pointer, leaves the navigator unlocked and without
    // pixels.
    CImage unallocated;
    CImNav none(&unallocated, nullptr);
    EXPECT_EQ(none.locked, 0);
    EXPECT_EQ(none.pixels, nullptr);
    CImNav null(nullptr, nullptr);
    EXPECT_EQ(null.locked, 0);

    CImage8 mask(5, 5);
    // The rectangle covers columns 1 and 2 of rows 1 to 3, so 2 * 3 = 6 bytes change. Index 6 is
    // row 1, column 1.
    const gCRect r{1, 1, 3, 4};
    CImNav8(&mask, &r).Fill(9);
    int set = 0;
    for (int i = 0; i < 25; ++i) set += mask.pixels[i] == 9;
    EXPECT_EQ(set, 6);
    EXPECT_EQ(mask.pixels[6], 9);
}
