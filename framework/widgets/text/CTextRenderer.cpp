/*
 * Measures and draws UTF-16 text with FreeType. Every public operation first calls PrepareFace,
 * which finds the font, sets its size, sets lineHeight and returns the face. The width, position
 * and fit measures and RenderLine share a LineWalk for letter spacing, kerning and 26.6 advances.
 * For small faces drawn at whole pixels, LineWalk uses the face's CGlyphCache. RenderText,
 * DrawTextBlock and DrawText split or place lines (FitChars for wrapping, LineX for justification)
 * and hand each line to RenderLine. RenderLine turns glyph coverage into 8-bit or 32-bit pixels
 * through the gamma tables and draws any underline.
 */
#include "framework/widgets/text/CTextRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include FT_GLYPH_H

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CImageBase.h"
#include "framework/widgets/text/CGlyphCache.h"
#include "framework/widgets/text/gCFont.h"

// These tables are indexed by FreeType gray coverage. Until gBuildTextGammaTables runs they hold
// zeros, so gray glyphs draw nothing.
uint8_t gTextGammaTable[256];
uint8_t gTextInverseGammaTable[256];

void gBuildTextGammaTables(float gamma)
{
    for (int32_t i = 0; i < 256; ++i) {
        const double x = double(float(i) / 255.0f);
        // With gamma 2.0 and i 128, the gamma table gets 64 and the inverse table gets 181.
        gTextGammaTable[i] = uint8_t(std::nearbyint(255.0 * std::pow(x, double(gamma))));
        gTextInverseGammaTable[i] = uint8_t(std::nearbyint(255.0 * std::pow(x, 1.0 / double(gamma))));
    }
}

namespace {

// Ties to even, saturating: positions come from sizes and offsets a caller chose.
int32_t Rounded(double v)
{
    // A NaN compares unequal to itself and gives 0; values past the int32 range saturate.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(std::nearbyint(v));
}

bool IsLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

bool IsTrimmed(char16_t c)
{
    return c == u'\t' || c == u' ' || c == u'\n' || c == u'\r';
}

// Calls f(first, length) for every piece of the n characters between separators, trimmed of tabs,
// spaces and line ends at both ends.
template <class F>
void ForEachTrimmedSegment(const char16_t* text, int32_t n, char16_t separator, F f)
{
    // The loop runs while start is no more than n, so empty text and a trailing separator still
    // report one empty piece. For example, "a\n" split at '\n' gives (0,1) and then (2,0).
    for (int32_t start = 0; start <= n;) {
        int32_t end = start;
        while (end < n && text[end] != separator) ++end;
        int32_t first = start;
        int32_t last = end;
        while (first < last && IsTrimmed(text[first])) ++first;
        while (last > first && IsTrimmed(text[last - 1])) --last;
        f(first, last - first);
        if (end == n) break;
        start = end + 1;
    }
}

int32_t Length(const char16_t* text)
{
    int32_t n = 0;
    while (text[n]) ++n;
    return n;
}

int32_t CountSpaces(const char16_t* text)
{
    int32_t n = 0;
    for (; *text; ++text) n += *text == u' ';
    return n;
}

constexpr char16_t kBreakChars[] = u" .,:;()_-+={[}]`~!@#$%^&*|\\<>/?";

bool IsBreakChar(char16_t c)
{
    for (const char16_t* b = kBreakChars; *b; ++b) {
        if (*b == c) return true;
    }
    return false;
}

// The pixels-per-font-unit factor of the face at its current size.
float ScaleOf(FT_Face face)
{
    // A face without a size, or with 0 units per EM, gives a scale of 0.
    if (!face->size || face->units_per_EM == 0) return 0.0f;
    return float(face->size->metrics.y_ppem) / float(face->units_per_EM);
}

} // namespace

// The glyph work the measures and the line drawing share: the cache, kerning and advances.
class CTextRenderer::LineWalk {
public:
    LineWalk(const CTextRenderer& r, FT_Face f) : renderer(r), face(f)
    {
        // The scaled bounding box area, in square pixels, decides caching. At 16 ppem a 1000 by
        // 1000 unit box is 256, so it is cached; at 120 ppem it is 14400, so it is not. Cached
        // entries hold offsets from the whole-pixel pen, so sub-pixel or fractional layout skips
        // the cache.
        const float s = ScaleOf(face);
        const float box = s * float(face->bbox.xMax - face->bbox.xMin) * float(face->bbox.yMax - face->bbox.yMin) * s;
        if (box < 10000.0f && !r.subPixelX && !r.fractionalMetrics) cache = CGlyphCache::Of(face);
    }

    CGlyphCache::Entry* Entry(char16_t c) const
    {
        // Codes from 688 up, or a walk without a cache, have no entry.
        return (cache && c < CGlyphCache::kCodes) ? &cache->entries[c] : nullptr;
    }

    // Letter spacing and kerning between two glyphs, both non-zero.
    int32_t Between(FT_UInt previous, FT_UInt glyph, char16_t previousChar, char16_t c) const
    {
        int32_t kerning = 0;
        if (FT_HAS_KERNING(face) && renderer.font && renderer.font->KerningCount() > 0) {
            // When the font's own GetKerning returns non-zero, the face's pair kerning is used
            // instead. A failing FT_Get_Kerning counts as no kerning.
            if (renderer.font->GetKerning(face, previousChar, c, &kerning) != 0) {
                FT_Vector v{};
                // Unfitted kerning keeps fractions of a pixel for sub-pixel layout.
                const FT_UInt mode = renderer.subPixelX ? FT_KERNING_UNFITTED : FT_KERNING_DEFAULT;
                kerning = FT_Get_Kerning(face, previous, glyph, mode, &v) == 0 ? int32_t(v.x) : 0;
            }
        }
        return renderer.letterSpacing + kerning;
    }

    // The advance of a character in 26.6, from the cache when it is known; false when the glyph
    // cannot be loaded.
    bool Advance(char16_t c, FT_UInt glyph, int32_t* out) const
    {
        CGlyphCache::Entry* entry = Entry(c);
        if (entry && entry->advance != -1) {
            *out = entry->advance;
            return true;
        }
        // The load leaves the glyph in face->glyph. An advance read this way is remembered, so
        // later calls skip the load.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) return false;
        *out = int32_t(face->glyph->advance.x);
        if (entry) entry->advance = *out;
        return true;
    }

    const CTextRenderer& renderer;
    FT_Face face;
    CGlyphCache* cache = nullptr;
};

CTextRenderer::CTextRenderer() = default;
CTextRenderer::~CTextRenderer() = default;

// Fields not assigned here, such as lineHeight, letterSpacing and subPixelX, keep this renderer's
// values.
CTextRenderer& CTextRenderer::Assign(const CTextRenderer& other)
{
    if (this == &other) return *this;
    (void)faceName.Assign(other.faceName);
    font = other.font;
    pixelSize = other.pixelSize;
    size = other.size;
    glyphScale = other.glyphScale;
    advanceScale = other.advanceScale;
    bold = other.bold;
    italic = other.italic;
    underline = other.underline;
    wrap = other.wrap;
    colour = other.colour;
    justification = other.justification;
    offsetX = other.offsetX;
    offsetY = other.offsetY;
    return *this;
}

void CTextRenderer::SetFaceName(const gCString& name)
{
    if (faceName.Assign(name) != kResultSuccess) faceName.Free();
    // The font is looked up again from the new name on the next PrepareFace.
    font = nullptr;
}

int32_t CTextRenderer::PrepareFace(FT_Face* out)
{
    // Bold italic "Sans" is looked up as "Sans Bold Italic"; if that is not found, plain "Sans" is
    // tried.
    gCString lookup = faceName;
    if (bold) (void)lookup.Append(gCString(u" Bold"));
    if (italic) (void)lookup.Append(gCString(u" Italic"));
    int32_t rc = gFindFont(&font, lookup);
    if (rc != kResultSuccess && (bold || italic)) rc = gFindFont(&font, faceName);
    if (rc != kResultSuccess) {
        font = nullptr;
        return rc;
    }
    // A non-zero pixelSize takes precedence over size.
    rc = pixelSize != 0 ? font->SetPixelSize(pixelSize, glyphScale) : font->SetCharSize(size, glyphScale);
    if (rc != kResultSuccess) return rc;
    FT_Face face = font->GetFace();
    if (!face || !face->size) return kResultCreateFailed;
    // The line height is the larger of the bounding box height in pixels and FreeType's height
    // metric. For a 1200-unit box at 16 ppem with 1000 units per EM that is 19.2, which becomes 19
    // without fractional metrics.
    const float box = float(face->bbox.yMax - face->bbox.yMin) * float(face->size->metrics.y_ppem) /
                      float(face->units_per_EM ? face->units_per_EM : 1);
    lineHeight = std::max(box, float(face->size->metrics.height) / 64.0f);
    if (!fractionalMetrics) lineHeight = std::trunc(lineHeight);
    // Without a selected charmap, FT_Get_Char_Index could map no codes, so the first charmap is
    // chosen.
    if (!face->charmap && face->num_charmaps > 0) (void)FT_Set_Charmap(face, face->charmaps[0]);
    *out = face;
    return kResultSuccess;
}

// ---------------------------------------------------------------------------------------------------
// Measures

int32_t CTextRenderer::MeasureTextWidth(FT_Face face, const char16_t* text, int32_t count)
{
    if (!text || !*text) return 0;
    int32_t n = Length(text);
    // A count of 0, or one beyond the text, measures the whole text.
    if (count > 0 && count < n) n = count;
    LineWalk walk(*this, face);
    int32_t widest = 0;
    // The width is that of the widest piece between '\r' characters, each trimmed.
    ForEachTrimmedSegment(text, n, u'\r', [&](int32_t first, int32_t length) {
        if (length == 0) return;
        int64_t sum = 0;
        FT_UInt previous = 0;
        for (int32_t i = first; i < first + length; ++i) {
            const char16_t c = text[i];
            const FT_UInt g = FT_Get_Char_Index(face, c);
            // Kerning is applied only between two characters that both have glyphs. A missing
            // glyph sets previous to 0, which breaks the pair.
            if (g && previous) sum += walk.Between(previous, g, text[i - 1], c);
            int32_t advance = 0;
            if (walk.Advance(c, g, &advance)) sum += advance;
            previous = g;
        }
        // Converting 26.6 to pixels with +96 then >>6 adds half a pixel before rounding up: 10
        // pixels (640) gives 11, and 10.5 pixels gives 12.
        widest = std::max(widest, (Rounded(double(advanceScale * float(sum))) + 96) >> 6);
    });
    return widest;
}

// Writes 0 first, then the right edge in pixels after each character whose glyph loads. The array
// needs room for the length plus 1. A glyph that fails to load writes nothing.
int32_t CTextRenderer::MeasureCharPositions(FT_Face face, const char16_t* text, int32_t* positions,
                                            int32_t justifyWidth)
{
    if (!text || !*text) return kResultSuccess;
    positions[0] = 0;
    float extraPerSpace = 0.0f;
    if (justification == kJustifyFull) {
        const int32_t spaces = CountSpaces(text);
        // Full justification spreads the missing width over the spaces: a target of 200, text of
        // 170 and 3 spaces give 10 per space.
        if (spaces > 0) extraPerSpace = float(justifyWidth - MeasureTextWidth(face, text, 0)) / float(spaces);
    }
    LineWalk walk(*this, face);
    int64_t sum = 0;
    float extra = 0.0f;
    FT_UInt previous = 0;
    int32_t k = 0; // entries written after the first
    for (int32_t i = 0; text[i]; ++i) {
        const char16_t c = text[i];
        const FT_UInt g = FT_Get_Char_Index(face, c);
        if (g && previous) sum += walk.Between(previous, g, text[i - 1], c);
        previous = g;
        int32_t advance = 0;
        if (!walk.Advance(c, g, &advance)) continue;
        sum += advance;
        // Without sub-pixel placement, the running sum is rounded to whole pixels: 100 (1.5625
        // pixels) becomes 128.
        const int64_t fitted = subPixelX ? sum : ((sum + 31) & ~int64_t(63));
        // The extra is added at the character before each space, so the space starts further
        // right.
        if (justification == kJustifyFull && text[i + 1] == u' ') extra += extraPerSpace;
        positions[++k] = ((Rounded(double(advanceScale * float(fitted))) + 96) >> 6) + Rounded(double(extra + offsetX));
    }
    return kResultSuccess;
}

// Returns how many characters of the first line fit in width minus 2. It prefers to stop just
// after the last break character that fits, and returns 0 when the face cannot be prepared. Text
// is measured in runs of 64 characters, and accumulated carries the width of the earlier runs.
int32_t CTextRenderer::FitChars(const char16_t* text, int32_t width)
{
    FT_Face face = nullptr;
    if (!text || PrepareFace(&face) != kResultSuccess) return 0;
    int32_t lineEnd = 0;
    while (text[lineEnd] && !IsLineEnd(text[lineEnd])) ++lineEnd;

    constexpr int32_t kRun = 64;
    char16_t run[kRun + 1];
    int32_t positions[kRun + 1];
    int32_t accumulated = 0;
    int32_t afterBreak = 0; // the index just after the last break character that fits
    for (int32_t start = 0; start < lineEnd; start += kRun) {
        const int32_t n = std::min(kRun, lineEnd - start);
        std::copy(text + start, text + start + n, run);
        run[n] = 0;
        // A glyph that cannot be loaded leaves no entry: the entries after the last written one
        // repeat it, so such a character takes no room.
        std::fill(positions, positions + n + 1, INT32_MIN);
        (void)MeasureCharPositions(face, run, positions, 0);
        for (int32_t i = 1; i <= n; ++i) {
            if (positions[i] == INT32_MIN) positions[i] = positions[i - 1];
        }
        for (int32_t i = 0; i < n; ++i) {
            // With a width of 100, the first character whose right edge reaches 98 does not fit.
            if (accumulated + positions[i + 1] >= width - 2) {
                if (afterBreak > 0) return afterBreak;
                return start + i;
            }
            if (IsBreakChar(run[i])) afterBreak = start + i + 1;
        }
        accumulated += positions[n];
    }
    // The whole line fits; its line-end character is not counted.
    return lineEnd;
}

int32_t CTextRenderer::MeasureTextHeight(FT_Face face, const char16_t* text, int32_t width)
{
    // Unwrapped or empty text is one line: a lineHeight of 19.2 gives 20.
    if (!wrap || !text || !*text) return Rounded(double(lineHeight + 0.5f));
    int32_t lines = 1;
    int32_t index = 0;
    for (;;) {
        if (!IsLineEnd(text[index])) {
            int32_t n = FitChars(text + index, width);
            // A character wider than the whole width after the first line: it takes a line of its
            // own, so the count moves on and ends.
            if (n == 0 && index > 0) n = 1;
            index += n;
        }
        // When the first line fits nothing, the count stops at one line.
        if (index == 0 || !text[index]) break;
        ++lines;
        // Only one line-end character is stepped over per line. A following one starts another,
        // empty line.
        if (IsLineEnd(text[index])) ++index;
        if (!text[index]) break;
    }
    // Rounded ties to even: 3 lines of 19 at spacing 1.0 give 58.5, which becomes 58.
    return Rounded(double(lineHeight * lineSpacing * float(lines) + 1.5f));
}

// ---------------------------------------------------------------------------------------------------
// Public operations

int32_t CTextRenderer::GetCharPositions(const gCString& text, int32_t* positions, int32_t justifyWidth)
{
    FT_Face face = nullptr;
    if (int32_t rc = PrepareFace(&face)) return rc;
    return MeasureCharPositions(face, text.Text(), positions, justifyWidth);
}

int32_t CTextRenderer::GetTextWidth(const gCString& text)
{
    FT_Face face = nullptr;
    // A failed PrepareFace gives a width of 0, not the error code.
    if (PrepareFace(&face) != kResultSuccess) return 0;
    return MeasureTextWidth(face, text.Text(), 0);
}

int32_t CTextRenderer::GetTextHeight(const gCString& text, int32_t width)
{
    FT_Face face = nullptr;
    if (int32_t rc = PrepareFace(&face)) return rc;
    return MeasureTextHeight(face, text.Text(), width);
}

float CTextRenderer::LineX(FT_Face face, const char16_t* line, int32_t count, int32_t imageWidth)
{
    // A count of 0 measures the whole line. Centring a 51-pixel line in 200 gives offsetX plus
    // 74.5.
    if (justification == kJustifyLeft) return offsetX;
    const float room = float(imageWidth - MeasureTextWidth(face, line, count));
    return (justification == kJustifyRight ? room : room * 0.5f) + offsetX;
}

int32_t CTextRenderer::DrawWrapped(FT_Face face, const char16_t* text, CImageBase* image)
{
    const float step = lineHeight * lineSpacing;
    float top = offsetY;
    int32_t index = 0;
    while (text[index]) {
        const int32_t before = index;
        if (!IsLineEnd(text[index])) {
            const int32_t n = FitChars(text + index, image->width);
            // FitChars runs for lines above the image too, so index still advances past them; only
            // lines whose bottom reaches the image are drawn.
            if (n > 0 && top + step >= 0.0f) {
                const float x = LineX(face, text + index, n, image->width);
                if (int32_t rc = RenderLine(face, text + index, image, x, top, n, 0, 0)) return rc;
            }
            index += n;
        }
        top += step;
        // Drawing ends once the next line would start below the image.
        if (top >= float(image->height)) break;
        if (IsLineEnd(text[index])) ++index;
        // A character too wide for any line stays where it is; without a line step to reach the
        // bottom nothing else would end the drawing.
        if (index == before && !(step > 0.0f)) break;
    }
    return kResultSuccess;
}

int32_t CTextRenderer::RenderText(const gCString& string, CImageBase* image, int32_t fit)
{
    FT_Face face = nullptr;
    if (int32_t rc = PrepareFace(&face)) return rc;
    if (!image) return kResultSuccess;
    if (string.IsEmpty()) {
        image->Clear();
        return kResultSuccess;
    }
    const char16_t* text = string.Text();

    // The lines of the unwrapped text, each trimmed: {first, count}.
    std::vector<std::pair<int32_t, int32_t>> lines;
    if (!wrap) {
        ForEachTrimmedSegment(text, string.Length(), u'\n',
                              [&](int32_t first, int32_t length) { lines.emplace_back(first, length); });
    }
    std::vector<char16_t> line;
    // Copies a line into one reused, null-terminated buffer; the pointer lasts only until the next
    // call.
    auto lineText = [&](const std::pair<int32_t, int32_t>& l) {
        line.assign(text + l.first, text + l.first + l.second);
        line.push_back(0);
        return line.data();
    };

    if (fit) {
        int32_t w = image->width;
        int32_t h = 0;
        // Wrapped text keeps the image width and takes its height from MeasureTextHeight.
        if (wrap) {
            h = MeasureTextHeight(face, text, image->width);
        } else {
            w = 0;
            size_t counted = lines.size();
            while (counted > 0 && lines[counted - 1].second == 0) --counted;
            for (const auto& l : lines) w = std::max(w, MeasureTextWidth(face, lineText(l), 0));
            // Two counted lines with a lineHeight of 19 give a height of 41.
            h = Rounded(double((lineHeight + 1.5f) * float(counted)));
        }
        if (int32_t rc = image->SetSize(w, h)) return rc;
    } else {
        // Without fitting, the existing image is cleared and kept at its size.
        image->Clear();
    }

    if (wrap) return DrawWrapped(face, text, image);
    const float step = lineHeight * lineSpacing;
    float top = offsetY;
    for (const auto& l : lines) {
        if (l.second > 0 && top + step >= 0.0f) {
            const char16_t* t = lineText(l);
            if (int32_t rc = RenderLine(face, t, image, LineX(face, t, 0, image->width), top, 0, 0, 0)) return rc;
        }
        top += step;
        if (top >= float(image->height)) break;
    }
    return kResultSuccess;
}

int32_t CTextRenderer::DrawTextBlock(const gCString& string, CImageBase* image)
{
    FT_Face face = nullptr;
    if (int32_t rc = PrepareFace(&face)) return rc;
    // Unlike RenderText, this draws over the image without clearing it.
    if (!image || string.IsEmpty()) return kResultSuccess;
    if (wrap) return DrawWrapped(face, string.Text(), image);
    return RenderLine(face, string.Text(), image, LineX(face, string.Text(), 0, image->width), offsetY, 0, 0, 0);
}

int32_t CTextRenderer::DrawText(const gCString& string, CImageBase* image, const gCFPoint& at, int32_t justifyWidth)
{
    FT_Face face = nullptr;
    if (int32_t rc = PrepareFace(&face)) return rc;
    // Wrapped text is not drawn here.
    if (!image || string.IsEmpty() || wrap) return kResultSuccess;
    float x = offsetX + at.x;
    int32_t passedWidth = 0;
    if (justification == kJustifyRight) {
        x -= float(MeasureTextWidth(face, string.Text(), 0));
    } else if (justification != kJustifyLeft) {
        x -= float(MeasureTextWidth(face, string.Text(), 0) / 2);
        passedWidth = justifyWidth;
    }
    return RenderLine(face, string.Text(), image, x, offsetY + at.y, 0, 1, passedWidth);
}

// ---------------------------------------------------------------------------------------------------
// Drawing one line

namespace {

// Source colour c with alpha a (1 to 254) over d; d's alpha stays.
uint32_t BlendOver(uint32_t d, uint32_t c, uint32_t a)
{
    // Each channel becomes d plus (c minus d plus 1) times a over 256. Red and blue are computed
    // together in the 0x00FF00FF lanes. For d 0, c 255 and a 128, the result is 128.
    const uint32_t dg = (d >> 8) & 0xFFu;
    const uint32_t g = (dg * 256u + (((c >> 8) & 0xFFu) - dg + 1u) * a) >> 8;
    const uint32_t rb = (((((c & 0x00FF00FFu) - (d & 0x00FF00FFu) + 0x00010001u) * a) >> 8) + (d & 0x00FF00FFu)) &
                        0x00FF00FFu;
    return (d & 0xFF000000u) | rb | ((g & 0xFFu) << 8);
}

// The image a line is drawn into, and how a coverage value lands on one of its pixels.
struct LineTarget {
    uint8_t* pixels = nullptr;
    int64_t strideBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool is32 = false;
    uint32_t colour = 0;
    bool composite = false;

    // In 8-bit images the largest coverage wins, so overlapping glyphs never add up. In 32-bit
    // images the alpha is about (v+1) times the colour's alpha over 256: coverage 255 with alpha
    // 255 gives 255, and coverage 127 gives 127.
    void Put(int32_t x, int32_t y, uint32_t v) const
    {
        uint8_t* row = pixels + int64_t(y) * strideBytes;
        if (!is32) {
            if (v > row[x]) row[x] = uint8_t(v);
            return;
        }
        uint32_t& d = reinterpret_cast<uint32_t*>(row)[x];
        const uint32_t a = ((v + 1u) * (colour >> 8)) >> 24;
        if (!composite) {
            // Without compositing, the colour is written with the coverage as its alpha, but only
            // when v exceeds the pixel's current alpha.
            if (v > (d >> 24)) d = (colour & 0x00FFFFFFu) | (a << 24);
        } else if (a == 255u) {
            d = colour | 0xFF000000u;
        } else if (a != 0u) {
            d = BlendOver(d, colour, a);
        }
    }

    // A set pixel of a 1-bit glyph drawn uncached into a colour image: the colour itself.
    void PutSolid(int32_t x, int32_t y) const
    {
        uint32_t& d = reinterpret_cast<uint32_t*>(pixels + int64_t(y) * strideBytes)[x];
        const uint32_t a = colour >> 24;
        // Mono glyphs carry no coverage, so the colour's own alpha decides between writing and
        // blending.
        if (!composite || a == 255u) d = colour;
        else if (a != 0u) d = BlendOver(d, colour, a);
    }
};

enum class GlyphDraw { kDrawn, kLineEnds };

// Draws w x h coverage values (row r at coverage + r * stride) with the top-left one at (col, row),
// clipped to the target. A glyph that starts at or right of the right edge ends the line.
GlyphDraw DrawCoverage(const LineTarget& target, const uint8_t* coverage, int64_t stride, int32_t w, int32_t h,
                       int32_t col, int32_t row, bool solid)
{
    if (col >= target.width) return GlyphDraw::kLineEnds;
    // x0 skips columns left of the image and x1 stops at its right edge: col 95 with width 10 in a
    // 100-wide target draws 5 columns.
    const int32_t x0 = col < 0 ? -col : 0;
    const int32_t x1 = std::min<int64_t>(w, int64_t(target.width) - col);
    // A glyph entirely left of the image draws nothing but does not end the line.
    if (x1 < x0) return GlyphDraw::kDrawn;
    for (int32_t j = 0; j < h; ++j) {
        const int64_t y = int64_t(row) + j;
        if (y < 0) continue;
        if (y >= target.height) break;
        const uint8_t* src = coverage + int64_t(j) * stride;
        for (int32_t i = x0; i < x1; ++i) {
            if (solid) {
                if (src[i]) target.PutSolid(col + i, int32_t(y));
            } else {
                target.Put(col + i, int32_t(y), src[i]);
            }
        }
    }
    return GlyphDraw::kDrawn;
}

// The coverage of a FreeType bitmap, top row first, through the gamma tables (or, for 1-bit
// bitmaps, 255 and 0, exchanged for light text). false for pixel formats text does not use.
bool CoverageOf(const FT_Bitmap& bitmap, bool light, std::vector<uint8_t>* out)
{
    const int32_t w = int32_t(bitmap.width);
    const int32_t h = int32_t(bitmap.rows);
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return false;
    out->assign(size_t(w) * size_t(h), 0);
    const uint8_t* table = light ? gTextInverseGammaTable : gTextGammaTable;
    const int32_t pitch = bitmap.pitch;
    for (int32_t j = 0; j < h; ++j) {
        // A negative pitch means FreeType stored the rows bottom-up, so rows are read from the end
        // to keep the output top row first.
        const uint8_t* src = pitch >= 0 ? bitmap.buffer + int64_t(j) * pitch
                                        : bitmap.buffer + int64_t(h - 1 - j) * -int64_t(pitch);
        uint8_t* dst = out->data() + int64_t(j) * w;
        for (int32_t i = 0; i < w; ++i) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                dst[i] = table[src[i]];
            } else {
                // Mono rows pack 8 pixels per byte, most significant bit first.
                const bool set = (src[i >> 3] >> (7 - (i & 7))) & 1;
                dst[i] = set != light ? 255 : 0;
            }
        }
    }
    return true;
}

// Loads a glyph and renders it with its origin at (x, y) in 26.6; null when a step fails.
FT_BitmapGlyph RenderGlyph(FT_Face face, FT_UInt glyphIndex, FT_Pos x, FT_Pos y, bool loaded)
{
    // When loaded is true, face->glyph already holds the glyph. The origin is the pen in 26.6.
    // FT_Glyph_To_Bitmap replaces the glyph, and the caller must free the result with
    // FT_Done_Glyph.
    if (!loaded && FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) != 0) return nullptr;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return nullptr;
    FT_Vector origin{x, y};
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1) != 0) {
        FT_Done_Glyph(glyph);
        return nullptr;
    }
    return reinterpret_cast<FT_BitmapGlyph>(glyph);
}

} // namespace

int32_t CTextRenderer::RenderLine(FT_Face face, const char16_t* text, CImageBase* image, float x, float y,
                                  int32_t count, int32_t composite, int32_t justifyWidth)
{
    const int32_t H = image->height;
    const int32_t W = image->width;
    const float s = ScaleOf(face);
    // The baseline in 26.6, counted upward from the bottom row.
    int64_t B = int64_t(Rounded(double((float(H - 1) - y) * 64.0f))) -
                Rounded(double(float(face->bbox.yMax) * s * 64.0f));
    if (!fractionalMetrics) B = (B + 32) & ~int64_t(63);
    if (!text || !*text) return kResultSuccess;
    LineWalk walk(*this, face);

    // Only a width to widen to widens: without one the spaces would shrink instead.
    float extraPerSpace = 0.0f;
    if (justification == kJustifyFull && justifyWidth > 0) {
        const int32_t spaces = CountSpaces(text);
        if (spaces > 0) extraPerSpace = float(justifyWidth - MeasureTextWidth(face, text, 0)) / float(spaces);
    }

    // The underline's top U (26.6, downward from the top row) and thickness T.
    const FT_Fixed yScale = face->size ? face->size->metrics.y_scale : 0;
    int64_t p = FT_MulFix(face->underline_position, yScale) + B;
    if (!fractionalMetrics) p = (p + 32) & ~int64_t(63);
    // The underline's position is scaled to 26.6, added to the baseline and turned into a distance
    // down from the top row.
    const int64_t U = Rounded(double(H - 1) * 64.0 - double(p));
    int64_t T = FT_MulFix(face->underline_thickness, yScale);
    // With whole-pixel metrics, a non-zero thickness is at least one pixel.
    if (!fractionalMetrics && T != 0) T = std::max<int64_t>((T + 32) & ~int64_t(63), 64);

    CImNavBase nav(image, nullptr);
    // Only 8-bit and 32-bit pixels are drawn; anything else reports kResultNoMemory.
    if (!nav.locked || !nav.pixels || (nav.bytesPerPixel != 1 && nav.bytesPerPixel != 4)) return kResultNoMemory;
    LineTarget target;
    target.pixels = nav.pixels;
    target.strideBytes = nav.strideBytes;
    target.width = W;
    target.height = H;
    target.is32 = nav.bytesPerPixel == 4;
    target.colour = colour;
    target.composite = composite != 0;

    // The pen is the advance plus the justification extra, times advanceScale, plus x in 26.6.
    auto penAt = [&](int64_t advance, float extra) {
        return int64_t(Rounded(double((float(advance) + extra) * advanceScale + x * 64.0f)));
    };
    auto drawUnderline = [&](int64_t from, int64_t to) {
        if (!underline) return;
        const int32_t c0 = int32_t(std::max<int64_t>(0, from >> 6));
        const int32_t c1 = int32_t(std::min<int64_t>(to >> 6, W - 1));
        int64_t r0 = U >> 6;
        int64_t r1 = (U + T) >> 6;
        // With fractional metrics the underline's edge rows are partly covered: a top at U & 63 =
        // 16 gives 191 in the first row.
        if (fractionalMetrics && ((U + T) & 63)) ++r1;
        for (int64_t r = r0; r < r1; ++r) {
            if (r < 0 || r >= H) continue;
            uint32_t v = 255;
            if (fractionalMetrics) {
                if (r == r0) v = 255u - uint32_t(U & 63) * 4u;
                else if (r == r1 - 1 && ((U + T) & 63)) v = uint32_t((U + T) & 63) * 4u;
            }
            for (int32_t col = c0; col < c1; ++col) target.Put(col, int32_t(r), v);
        }
    };

    std::vector<uint8_t> coverage;
    int64_t A = 0;
    float J = 0.0f;
    FT_UInt previous = 0;
    for (int32_t k = 0; text[k] && (count <= 0 || k < count); ++k) {
        const char16_t c = text[k];
        const FT_UInt g = FT_Get_Char_Index(face, c);
        if (g && previous) A += walk.Between(previous, g, text[k - 1], c);
        previous = g;
        // A space gets the extra unless it is the first character, matching the width measure,
        // where the extra lands before each space.
        if (justification == kJustifyFull && c == u' ' && k > 0) J += extraPerSpace;
        // A character without a glyph neither draws nor advances.
        if (g == 0) continue;
        int64_t P = penAt(A, J);

        if (CGlyphCache::Entry* entry = walk.Entry(c)) {
            if (!entry->image) {
                FT_BitmapGlyph bitmap = RenderGlyph(face, g, FT_Pos(P), FT_Pos(B), false);
                if (!bitmap) continue;
                const int32_t w = int32_t(bitmap->bitmap.width);
                const int32_t h = int32_t(bitmap->bitmap.rows);
                std::unique_ptr<CImage8> cached(new CImage8(std::max(w, 1), std::max(h, 1)));
                const bool ok = cached && cached->allocated && CoverageOf(bitmap->bitmap, light != 0, &coverage);
                if (ok) {
                    for (int32_t j = 0; j < h; ++j)
                        std::copy_n(coverage.data() + int64_t(j) * w, w, cached->pixels + int64_t(j) * cached->width);
                    // Offsets are kept from the rounded baseline and pen, so later uses can place
                    // the image at any whole-pixel pen.
                    entry->top = int32_t(bitmap->top - ((B + 31) >> 6));
                    entry->left = int32_t(bitmap->left - ((P + 31) >> 6));
                    // RenderGlyph loaded the glyph into face->glyph, so its advance is read from
                    // there.
                    entry->advance = int32_t(face->glyph->advance.x);
                    entry->image = std::move(cached);
                }
                FT_Done_Glyph(reinterpret_cast<FT_Glyph>(bitmap));
                // When the glyph cannot be cached, the character is skipped without advancing or
                // underlining.
                if (!ok) continue;
            }
            A += entry->advance;
            // Spaces advance without drawing.
            if (c != u' ') {
                const CImage8& img = *entry->image;
                const int32_t col = int32_t(((P + 31) >> 6) + entry->left);
                // Turns the upward glyph top into a downward image row.
                const int32_t row = int32_t(H - ((B + 31) >> 6) - entry->top - 1);
                if (DrawCoverage(target, img.pixels, img.width, img.width, img.height, col, row, false) ==
                    GlyphDraw::kLineEnds)
                    break;
            }
        } else {
            if (FT_Load_Glyph(face, g, FT_LOAD_DEFAULT) != 0) continue;
            A += face->glyph->advance.x;
            // The pen is rounded to a whole pixel before rendering unless sub-pixel placement is
            // on.
            if (!subPixelX) P = (P + 31) & ~int64_t(63);
            if (c != u' ') {
                FT_BitmapGlyph bitmap = RenderGlyph(face, g, FT_Pos(P), FT_Pos(B), true);
                if (bitmap) {
                    GlyphDraw drawn = GlyphDraw::kDrawn;
                    if (CoverageOf(bitmap->bitmap, light != 0, &coverage)) {
                        const bool solid = target.is32 && bitmap->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
                        // The bitmap was rendered at the pen, so its left and top are already
                        // image positions.
                        drawn = DrawCoverage(target, coverage.data(), int32_t(bitmap->bitmap.width),
                                             int32_t(bitmap->bitmap.width), int32_t(bitmap->bitmap.rows),
                                             bitmap->left, H - bitmap->top - 1, solid);
                    }
                    FT_Done_Glyph(reinterpret_cast<FT_Glyph>(bitmap));
                    // A glyph at or past the right edge ends the line before its underline is
                    // drawn.
                    if (drawn == GlyphDraw::kLineEnds) break;
                }
            }
        }
        // The underline runs from this glyph's pen to the next one, including spaces.
        drawUnderline(P, penAt(A, J));
    }
    return kResultSuccess;
}
