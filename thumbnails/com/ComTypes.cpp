/*
 * Formats identifiers as text and allocates thumbnail bitmaps, which FreeBitmap later releases.
 */
#include "thumbnails/com/ComTypes.h"

#include <cstdio>

namespace com {

std::string GuidText(const GUID& id)
{
    // The 38 characters of the text plus the terminator fit in 40 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(id.data1),
                  unsigned(id.data2), unsigned(id.data3), id.data4[0], id.data4[1], id.data4[2], id.data4[3],
                  id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
    return text;
}

HBITMAP NewBitmap(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) return nullptr;
    auto* bitmap = static_cast<ThumbBitmap*>(std::calloc(1, sizeof(ThumbBitmap)));
    if (!bitmap) return nullptr;
    // The sides are multiplied as size_t so large values do not overflow int, and calloc leaves
    // every pixel zero.
    bitmap->pixels = static_cast<uint32_t*>(std::calloc(size_t(width) * size_t(height), sizeof(uint32_t)));
    if (!bitmap->pixels) {
        std::free(bitmap);
        return nullptr;
    }
    bitmap->width = width;
    bitmap->height = height;
    return bitmap;
}

} // namespace com
