#include "framework/widgets/text/CGlyphCache.h"

#include <new>

namespace {

// FreeType calls this with the face when the face goes, also when the library is done with it.
void FinaliseFace(void* object)
{
    CGlyphCache::Delete(static_cast<FT_Face>(object));
}

} // namespace

CGlyphCache* CGlyphCache::Of(FT_Face face)
{
    if (!face) return nullptr;
    if (face->generic.data) return static_cast<CGlyphCache*>(face->generic.data);
    auto* cache = new (std::nothrow) CGlyphCache;
    if (!cache) return nullptr;
    face->generic.data = cache;
    face->generic.finalizer = FinaliseFace;
    return cache;
}

void CGlyphCache::Delete(FT_Face face)
{
    if (!face || !face->generic.data) return;
    delete static_cast<CGlyphCache*>(face->generic.data);
    face->generic.data = nullptr;
}
