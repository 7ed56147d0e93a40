#pragma once
// CTextRenderer: lays a UTF-16 text out in lines (split at line feeds or word-wrapped to a width),
// measures it, and rasterises it with FreeType into a 32-bit colour image (alpha in the top byte) or
// an 8-bit coverage image. A value-like object with public settings; every public operation finds
// and sizes the face again, so a changed setting takes effect at the next call. Positions inside are
// 26.6 fixed point.
#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "framework/core/gCBaseObject.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCString.h"

class CImageBase;
class gCFont;

enum eTextJustify : int32_t {
    kJustifyLeft = 0,
    kJustifyRight = 1,
    kJustifyCentre = 2,
    kJustifyFull = 3, // spaces widened to a given width
};

// Coverage from FreeType passes through these: entry i is 255 (i/255)^gamma, and ^(1/gamma) for the
// inverse table used for light text.
extern uint8_t gTextGammaTable[256];
extern uint8_t gTextInverseGammaTable[256];
void gBuildTextGammaTables(float gamma);

class CTextRenderer : public gCBaseObject {
public:
    CTextRenderer();
    virtual ~CTextRenderer();
    CTextRenderer(const CTextRenderer&) = delete;
    CTextRenderer& operator=(const CTextRenderer&) = delete;

    // Copies the face and layout settings; line spacing, sub-pixel x, fractional vertical metrics,
    // line height, light and letter spacing keep their values.
    CTextRenderer& Assign(const CTextRenderer& other);
    void SetFaceName(const gCString& name);

    // Draws the whole text from the image's top-left corner, first resizing the image to the text
    // when fit is set (else clearing it); set mode.
    [[nodiscard]] virtual int32_t RenderText(const gCString& text, CImageBase* image, int32_t fit);
    // Draws the text without resizing or clearing; set mode.
    [[nodiscard]] virtual int32_t DrawTextBlock(const gCString& text, CImageBase* image);
    // Draws one line at a point onto existing content; composite mode.
    [[nodiscard]] virtual int32_t DrawText(const gCString& text, CImageBase* image, const gCFPoint& at,
                                           int32_t justifyWidth);
    // positions gets text length + 1 entries.
    [[nodiscard]] virtual int32_t GetCharPositions(const gCString& text, int32_t* positions, int32_t justifyWidth);
    // Pixel width; 0 when the face cannot be had.
    virtual int32_t GetTextWidth(const gCString& text);
    // Pixel height; the preparation's error code in its place when the face cannot be had.
    virtual int32_t GetTextHeight(const gCString& text, int32_t width);
    // How many characters start a line of that width (word wrap); 0 when the face cannot be had.
    virtual int32_t FitChars(const char16_t* text, int32_t width);

    // The workers, given a prepared face.
    virtual int32_t MeasureTextHeight(FT_Face face, const char16_t* text, int32_t width);
    virtual int32_t MeasureTextWidth(FT_Face face, const char16_t* text, int32_t count);
    [[nodiscard]] virtual int32_t MeasureCharPositions(FT_Face face, const char16_t* text, int32_t* positions,
                                                       int32_t justifyWidth);
    // (x, y): the line's top-left corner in pixels; count 0 draws to the end; composite 1 blends onto
    // the image, 0 sets coverage.
    [[nodiscard]] virtual int32_t RenderLine(FT_Face face, const char16_t* text, CImageBase* image, float x,
                                             float y, int32_t count, int32_t composite, int32_t justifyWidth);
    // Finds the font for the face name and style and sets its size: 0, or the lookup's or size's code.
    [[nodiscard]] virtual int32_t PrepareFace(FT_Face* out);

    gCString faceName{u"Helvetica"};
    gCFont* font = nullptr; // the pool's; not owned
    int32_t pixelSize = 0;  // non-zero: sized in pixels, size ignored
    float size = 16.0f;     // points at 72 dpi
    float glyphScale = 1.0f;
    float advanceScale = 1.0f;
    float lineSpacing = 1.0f;
    int32_t bold = 0;
    int32_t italic = 0;
    int32_t underline = 0;
    int32_t wrap = 0;
    int32_t subPixelX = 0;
    int32_t fractionalMetrics = 0;
    uint32_t colour = 0xFF000000u;
    int32_t justification = kJustifyLeft;
    float lineHeight = 0.0f; // computed by PrepareFace
    int32_t light = 0;
    int32_t letterSpacing = 0; // 26.6
    float offsetX = 0.0f;
    float offsetY = 0.0f;

private:
    class LineWalk;
    [[nodiscard]] int32_t DrawWrapped(FT_Face face, const char16_t* text, CImageBase* image);
    float LineX(FT_Face face, const char16_t* line, int32_t count, int32_t imageWidth);
};
