#pragma once
// CGlyphCache: the coverage images and advances of one FreeType face at one size, for the character
// codes below 688. It lives in the face's generic data slot: the text renderer makes it on first use,
// the font deletes it when the size changes, and FreeType's finaliser deletes it with the face.
#include <cstdint>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "framework/imaging/CImage8.h"

class CGlyphCache {
public:
    static constexpr int32_t kCodes = 688;

    struct Entry {
        std::unique_ptr<CImage8> image; // null until rendered
        int32_t top = 0;
        int32_t left = 0;
        int32_t advance = -1; // 26.6; -1 until known
    };

    Entry entries[kCodes];

    // The face's cache, made when missing; null when there is no memory for it.
    static CGlyphCache* Of(FT_Face face);
    // Deletes the face's cache, if any, and clears the slot.
    static void Delete(FT_Face face);
};
