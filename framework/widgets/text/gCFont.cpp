/*
 * Keeps one process-wide FreeType library and loads faces into gCFont objects, either from a font
 * resource read out of a stream or from an installed system font file, then hands them to the
 * application's font pool. gFindFont looks in the pool first, then tries the resource file through
 * CreateByName, then the system fonts. Each face records the library generation it was made in,
 * and GetFace hides a face whose library has since been ended. gInitFreeType must run before any
 * load, because every load path refuses with the create-failed code while the library is null.
 */
#include "framework/widgets/text/gCFont.h"

#include <cmath>
#include <new>
#include <string>

#include "framework/core/gCStream.h"
#include "framework/core/gFourCC.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/platform/SystemFonts.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/text/CGlyphCache.h"
#include "framework/widgets/text/CTextRenderer.h"

namespace {

// Null before gInitFreeType and again after gDoneFreeType.
FT_Library gLibrary = nullptr;
// Counts the libraries made: a face belongs to the library of its generation, and a face whose
// library is done was freed with it.
uint32_t gLibraryGeneration = 0;

CAppBase* FontPoolOwner()
{
    return CAppBase::Get();
}

gCFont* PooledFont(const gCString& name)
{
    CAppBase* app = FontPoolOwner();
    return app ? static_cast<gCFont*>(app->FindResourceByName(kPoolFonts, name)) : nullptr;
}

[[nodiscard]] int32_t AddToPool(gCFont* font)
{
    CAppBase* app = FontPoolOwner();
    return app ? app->AddResource(kPoolFonts, font) : kResultCreateFailed;
}

// Text needs FreeType and the coverage gamma tables before any window exists. Without FreeType the
// program still runs; text then draws nothing.
void StartTextEngine()
{
    (void)gInitFreeType();
    gBuildTextGammaTables(1.0f);
}

// Every application starts the text engine as it is made and ends it as it goes.
[[maybe_unused]] const bool gTextEngineInstalled = [] {
    // Runs once while the program's statics are initialised, before any application object exists.
    gSetAppTextEngine({&StartTextEngine, &gDoneFreeType});
    return true;
}();

} // namespace

int32_t gInitFreeType()
{
    // Calling it again is harmless, and the generation rises only when a new library is really
    // made.
    if (gLibrary) return kResultSuccess;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0 || !library) return kResultCreateFailed;
    gLibrary = library;
    // For example, a font loaded in generation 1 whose library is ended and made again as
    // generation 2 gets null from GetFace instead of its freed face.
    ++gLibraryGeneration;
    return kResultSuccess;
}

void gDoneFreeType()
{
    if (!gLibrary) return;
    (void)FT_Done_FreeType(gLibrary);
    // The generation is left as it is, so a null library alone is enough to make GetFace refuse
    // every face.
    gLibrary = nullptr;
}

FT_Library gGetFreeTypeLibrary()
{
    return gLibrary;
}

int32_t gCompareKerningPairs(const gCFont::CKerning* a, const gCFont::CKerning* b)
{
    if (a->first != b->first) return a->first < b->first ? -1 : 1;
    if (a->second != b->second) return a->second < b->second ? -1 : 1;
    return 0;
}

gCFont::gCFont()
{
    SetTypeCode(kResTypeFont);
    kerning_.SetGrowBy(-1);
}

gCFont::~gCFont()
{
    Release();
}

FT_Face gCFont::GetFace() const
{
    // A face counts only while the library lives and is the same generation the face was made in.
    return (face_ && gLibrary && faceLibraryGeneration_ == gLibraryGeneration) ? face_ : nullptr;
}

void gCFont::Release()
{
    // Goes through GetFace so that only a face of the live library is passed to FT_Done_Face; a
    // stale face already went with its library.
    if (FT_Face face = GetFace()) {
        CGlyphCache::Delete(face);
        (void)FT_Done_Face(face);
    }
    face_ = nullptr;
    (void)fontBytes_.SetSize(0, false);
    // The value -1 matches no real request, so the next SetCharSize or SetPixelSize really sets
    // the size on a new face.
    pixelSize_ = -1;
    charSize_ = -1.0f;
    hscale_ = 1.0f;
    for (int32_t i = 0; i < kerning_.Count(); ++i) delete kerning_[i];
    (void)kerning_.SetCount(0);
}

void gCFont::AdoptFace(FT_Face newFace)
{
    // Frees any earlier face, its bytes and its kerning pairs before taking the new one.
    Release();
    face_ = newFace;
    faceLibraryGeneration_ = gLibraryGeneration;
}

int32_t gCFont::LoadByName(const gCString& name, gCStream* file, gCResIndex* index)
{
    // Cleared first, so a failed load leaves an empty font.
    Release();
    if (int32_t rc = LocateByName(name, file, index)) return rc;
    return ReadFace(file);
}

int32_t gCFont::LoadById(int32_t id, gCStream* file, gCResIndex* index)
{
    Release();
    if (int32_t rc = LocateById(id, file, index)) return rc;
    return ReadFace(file);
}

int32_t gCFont::ReadFace(gCStream* file)
{
    if (!gLibrary) return kResultCreateFailed;
    int32_t count = 0;
    if (int32_t rc = file->ReadInt32(&count)) {
        gReportError(kResultResourceRead, "Font load size failed.");
        return rc;
    }
    // The count is outside data: one that the file cannot hold is refused before any allocation.
    const int64_t position = file->GetPosition();
    // Say the length is 1000 and the position 4: a count of 996 passes, but 997 is refused.
    if (count < 0 || position < 0 || int64_t(count) > file->GetLength() - position) {
        gReportError(kResultResourceRead, "Font failed to load from resources.");
        return kResultReadWriteFailed;
    }
    // FreeType reads a memory face from this buffer without copying it, so the bytes stay in
    // fontBytes_ until Release.
    if (!fontBytes_.SetSize(count, false)) {
        gReportError(kResultNoMemory, "Not enough memory to load font");
        return kResultNoMemory;
    }
    if (count > 0) {
        if (int32_t rc = file->ReadBytes(fontBytes_.data, uint32_t(count))) {
            (void)fontBytes_.SetSize(0, false);
            gReportError(kResultResourceRead, "Font failed to load from resources.");
            return rc;
        }
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(gLibrary, fontBytes_.data, FT_Long(count), 0, &face) != 0 || !face) {
        (void)fontBytes_.SetSize(0, false);
        gReportError(kResultCreateFailed, "Font failed to create from loaded resources.");
        return kResultCreateFailed;
    }
    face_ = face;
    faceLibraryGeneration_ = gLibraryGeneration;
    return kResultSuccess;
}

int32_t gCFont::SetCharSize(float size, float hscale)
{
    FT_Face face = GetFace();
    if (!face) return kResultCreateFailed;
    // The cached glyphs were drawn at the old size, so the cache is dropped before the face is
    // resized.
    if (size != charSize_ || hscale != hscale_) {
        CGlyphCache::Delete(face);
        // Sizes are in 26.6 units at 72 dpi: size 16 with hscale 1.5 gives a width of 1536 and a
        // height of 1024.
        const float width = size * hscale * 64.0f;
        const float height = size * 64.0f;
        if (FT_Set_Char_Size(face, FT_F26Dot6(std::nearbyint(width)), FT_F26Dot6(std::nearbyint(height)), 72, 72) != 0)
            return kResultCreateFailed;
    }
    // Marks the pixel size unset, so a later SetPixelSize always applies again.
    pixelSize_ = -1;
    charSize_ = size;
    hscale_ = hscale;
    return kResultSuccess;
}

int32_t gCFont::SetPixelSize(int32_t pixels, float hscale)
{
    FT_Face face = GetFace();
    if (!face) return kResultCreateFailed;
    if (pixels != pixelSize_ || hscale != hscale_) {
        CGlyphCache::Delete(face);
        const float width = float(pixels) * hscale;
        // The width is range-checked before it becomes an FT_UInt; a NaN fails both comparisons
        // and is refused.
        if (pixels < 0 || !(width >= 0.0f && width < 65536.0f) ||
            FT_Set_Pixel_Sizes(face, FT_UInt(std::nearbyint(width)), FT_UInt(pixels)) != 0)
            return kResultCreateFailed;
    }
    pixelSize_ = pixels;
    hscale_ = hscale;
    charSize_ = -1.0f;
    return kResultSuccess;
}

int32_t gCFont::GetKerning(FT_Face face, int32_t first, int32_t second, int32_t* out) const
{
    // With no table, or a face that has no size yet, the pair counts as absent.
    if (kerning_.Count() == 0 || !face || !face->size) return 1;
    CKerning wanted;
    wanted.first = first;
    wanted.second = second;
    int32_t lo = 0;
    int32_t hi = kerning_.Count() - 1;
    while (lo <= hi) {
        // This binary search depends on kerning_ being sorted by gCompareKerningPairs.
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t order = gCompareKerningPairs(kerning_[mid], &wanted);
        if (order == 0) {
            *out = int32_t((FT_MulFix(kerning_[mid]->value, face->size->metrics.x_scale) + 32) & ~63);
            return 0;
        }
        if (order < 0) lo = mid + 1;
        else hi = mid - 1;
    }
    return 1;
}

namespace {

template <class Load>
int32_t CreatePooled(Load load)
{
    auto* font = new gCFont;
    if (!font) return kResultNoMemory;
    if (int32_t rc = load(font)) {
        delete font;
        return rc;
    }
    // When the pool refuses the font it is freed here; once added, the pool holds it.
    if (int32_t rc = AddToPool(font)) {
        delete font;
        return rc;
    }
    return kResultSuccess;
}

} // namespace

int32_t gCFont::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    return CreatePooled([&](gCFont* font) { return font->LoadById(id, file, index); });
}

int32_t gCFont::CreateByName(const gCString& name, gCStream* file, gCResIndex* index)
{
    return CreatePooled([&](gCFont* font) { return font->LoadByName(name, file, index); });
}

int32_t gFindFont(gCFont** out, const gCString& name)
{
    if (!gLibrary) return kResultCreateFailed;
    if ((*out = PooledFont(name))) return kResultSuccess;
    if (gCFont::CreateByName(name, nullptr, nullptr) == kResultSuccess) {
        *out = PooledFont(name);
        return *out ? kResultSuccess : kResultResourceNotFound;
    }
    // Any failure of the resource load falls through to the system fonts, and the system loader's
    // code is what gets returned.
    if (int32_t rc = gLoadSystemFont(name, 0)) return rc;
    *out = PooledFont(name);
    return *out ? kResultSuccess : kResultCreateFailed;
}

int32_t gLoadSystemFont(const gCString& name, int32_t id)
{
    if (!gLibrary) return kResultCreateFailed;
    platform::SystemFonts& fonts = platform::SystemFonts::Get();
    std::string path;
    // A face the system lacks is served by the system's stand-in for the fallback face.
    if (!fonts.FindFaceFile(name.ToUtf8(), &path) && !fonts.FindSubstituteFile("Arial", &path))
        return kResultPreferenceFailed;
    FT_Face face = nullptr;
    if (FT_New_Face(gLibrary, path.c_str(), 0, &face) != 0 || !face) return kResultCreateFailed;
    auto* font = new gCFont;
    if (!font) {
        (void)FT_Done_Face(face);
        return kResultNoMemory;
    }
    // AdoptFace stamps the current generation on the face, so GetFace accepts it.
    font->AdoptFace(face);
    font->SetID(id);
    // Deleting the font also closes the adopted face, through its destructor's Release.
    if (font->SetName(name) != kResultSuccess || AddToPool(font) != kResultSuccess) {
        delete font;
        return kResultCreateFailed;
    }
    return kResultSuccess;
}
