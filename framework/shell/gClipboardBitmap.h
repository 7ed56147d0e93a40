#pragma once
// The clipboard's bitmap form (format 17): a 124-byte header, three colour masks, then the pixels.
// The program writes 32-bit top-down bitmaps with bit-field masks; it reads those, 32-bit ones
// without masks, 24-bit ones, and JPEG or PNG files wrapped in the form. A block from another
// program is outside input: its sizes are checked against the block before a pixel is read.
#include <cstddef>
#include <cstdint>
#include <vector>

class CImageBase;
class CMemBlock;

constexpr size_t kClipboardBitmapHeaderBytes = 124;
constexpr size_t kClipboardBitmapPixelOffset = 136;
// Sides above this are refused: no program hands over such an image, and pixel counts stay small.
constexpr int64_t kClipboardBitmapMaxSide = 1 << 16;

// The image as a bitmap block: 0, or 2 for no image, no pixels, a compressed image or a depth
// other than 32 or 8 bits (grey pixels become opaque grey).
[[nodiscard]] int32_t gWriteClipboardBitmap(CImageBase* image, std::vector<uint8_t>* block);
// Reads a bitmap block into target (resized): 0; 2 when the block holds no image the program reads
// (no longer than a header, another header size, a form not read); 17 for a block in the form read
// whose sizes lie (a side of 0 or beyond the cap, pixels or a wrapped file past the block's end, a
// wrapped file of no bytes): damage, told to the painter; or the image decoder's result for a
// wrapped file.
[[nodiscard]] int32_t gReadClipboardBitmap(const uint8_t* block, size_t size, CImageBase* target);
// Decodes an image file the clipboard holds (a TIFF block, a file wrapped in the bitmap form) into
// target under a budget of what a sound picture of its header's size needs: the image decoder's code,
// or the size reader's when the header cannot be read (nothing is then decoded).
[[nodiscard]] int32_t gLoadClipboardPicture(CMemBlock* file, CImageBase* target);
