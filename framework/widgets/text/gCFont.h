#pragma once
// gCFont: one FreeType face, loaded from a 'font' resource (the font file embedded in a resource
// file) or from an installed system font. Loaded fonts live in the application's font pool (pool 5)
// and are found by name with gFindFont. This file also owns the process-wide FreeType library.
#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCResourceObject.h"

class gCStream;
class gCResIndex;

// Creates the FreeType library unless it exists: 0 (also when it existed), 24 when FreeType fails.
[[nodiscard]] int32_t gInitFreeType();
// Ends the library when it exists. Faces still held by fonts go with it; those fonts then only
// forget them.
void gDoneFreeType();
// The library, or null before gInitFreeType.
FT_Library gGetFreeTypeLibrary();

class gCFont : public gCResourceObject {
public:
    class CKerning {
    public:
        virtual ~CKerning() = default;
        int32_t first = 0;
        int32_t second = 0;
        int32_t value = 0; // font units
    };

    gCFont();
    ~gCFont() override;
    gCFont(const gCFont&) = delete;
    gCFont& operator=(const gCFont&) = delete;

    // Drops the face (and its glyph cache), the font bytes, the sizes and the kerning pairs.
    void Release();

    // Loads the 'font' resource of that name or id. A null file, or the application's resource
    // file, means the application's resource file with its index.
    [[nodiscard]] virtual int32_t LoadByName(const gCString& name, gCStream* file, gCResIndex* index);
    [[nodiscard]] virtual int32_t LoadById(int32_t id, gCStream* file, gCResIndex* index);

    // 24 when no face is loaded or FreeType refuses the size, else 0. The glyph cache is deleted only
    // when the size really changes.
    [[nodiscard]] int32_t SetCharSize(float size, float hscale);
    [[nodiscard]] int32_t SetPixelSize(int32_t pixels, float hscale);

    // A pair of character codes in the kerning table: 0 and *out in whole 26.6 pixels; 1 when absent.
    [[nodiscard]] int32_t GetKerning(FT_Face face, int32_t first, int32_t second, int32_t* out) const;

    // Load a font and give it to the font pool: 0, or the load's or the pool's code.
    [[nodiscard]] static int32_t CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    [[nodiscard]] static int32_t CreateByName(const gCString& name, gCStream* file, gCResIndex* index);

    // Takes a face FreeType opened elsewhere (a system font file).
    void AdoptFace(FT_Face newFace);

    FT_Face GetFace() const;
    int32_t GetPixelSize() const { return pixelSize_; }
    float GetCharSize() const { return charSize_; }
    float GetHorizontalScale() const { return hscale_; }
    int32_t KerningCount() const { return kerning_.Count(); }

private:
    [[nodiscard]] int32_t ReadFace(gCStream* file);

    FT_Face face_ = nullptr;
    uint32_t faceLibraryGeneration_ = 0; // the library the face belongs to
    CMemBlockT<unsigned char> fontBytes_;
    int32_t pixelSize_ = -1;
    float charSize_ = -1.0f;
    float hscale_ = 1.0f;
    gCArray<CKerning*> kerning_; // sorted by gCompareKerningPairs
};

// Orders kerning pairs by first, then second character code.
int32_t gCompareKerningPairs(const gCFont::CKerning* a, const gCFont::CKerning* b);

// The pooled font of that name, loading it on first use from the application's resource file, else
// from the system's fonts: 0; 24 without FreeType or when no font can be had; a loader's code.
[[nodiscard]] int32_t gFindFont(gCFont** out, const gCString& name);
// A pooled font of that name and id from the installed face of that name, else from the system's
// substitute for "Arial": 0; 11 when the system has neither; 24 when FreeType cannot open the file or
// the pool refuses the font; 5 without memory.
[[nodiscard]] int32_t gLoadSystemFont(const gCString& name, int32_t id);
