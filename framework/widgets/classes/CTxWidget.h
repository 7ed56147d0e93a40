#pragma once
// CTxWidget: a mask widget whose mask is rendered text, so the text takes the widget's colour,
// opacity and effects. The text is a literal, a string-table text or a row of a text list; the widget
// can size itself to the text and turn it by quarter turns. Every setter renders the text again.
#include <cstdint>

#include "framework/core/gCString.h"
#include "framework/widgets/classes/CMaskWidget.h"
#include "framework/widgets/text/CTextRenderer.h"

class CText;
class CTextList;

constexpr uint32_t kTxWidgetTypeCode = gFourCC("txwg");

// How the text is turned within the mask.
enum eTextOrientation : int32_t {
    kTextUpright = 0,
    kTextReadsUpward = 1,   // a quarter turn counter-clockwise
    kTextUpsideDown = 2,
    kTextReadsDownward = 3, // a quarter turn clockwise
};

class CTxWidget : public CMaskWidget {
public:
    class CTxWidgetDataHolder : public CMaskWidgetDataHolder {
    public:
        int32_t textListIndex = 0;
        gCString textListName;
    };

    CTxWidget();
    ~CTxWidget() override;

    static CTxWidget* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static CTxWidget* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    uint32_t GetTypeCode() const override { return kTxWidgetTypeCode; }
    [[nodiscard]] int32_t Prepare() override;
    [[nodiscard]] int32_t ReadFromStream(gCStream* file) override;
    void SetColour(uint32_t value, int32_t flush) override;

    // The mask is the rendered text: image and list operations of the mask widget do nothing.
    [[nodiscard]] int32_t SelectListImage(int32_t index, int32_t fit, int32_t flush) override;
    [[nodiscard]] int32_t SetImage(CImageBase* img, int32_t fit, int32_t flush) override;
    [[nodiscard]] int32_t SetImageList(gCImageList8* list) override;
    [[nodiscard]] int32_t NextListImage(int32_t fit, int32_t flush) override;

    // Setters take (value..., resize, flush) and end with Update(resize, flush) unless said otherwise.
    virtual CText* GetText() const { return text; }
    // A copy of the text's string (empty without text): 0, or 5 when it cannot be copied.
    [[nodiscard]] virtual int32_t GetTextString(gCString& out) const;
    // 6 without a list or for a row outside it.
    [[nodiscard]] virtual int32_t SelectTextListEntry(int32_t row, int32_t resize, int32_t flush);
    // Takes the text object (deleting the old one unless pooled); without a mask the widget is sized
    // to 4 x 4, which makes one.
    [[nodiscard]] virtual int32_t SetTextObject(CText* object, int32_t resize, int32_t flush);
    [[nodiscard]] virtual int32_t SetText(const gCString& value, int32_t resize, int32_t flush);
    virtual void SetFitToText(int32_t value) { fitToText = value; }
    virtual int32_t GetFitToText() const { return fitToText; }
    virtual CTextRenderer* GetRenderer() { return &renderer; }
    // Takes the list (deleting the old one unless pooled); 6 on null; does not render.
    [[nodiscard]] virtual int32_t SetTextList(CTextList* list);
    // The row after the list's current one, wrapping to 0; 6 without a list of at least 2 rows.
    [[nodiscard]] virtual int32_t NextTextListEntry(int32_t resize, int32_t flush);
    // The list's current row, -1 without a list.
    virtual int32_t GetTextListIndex() const;
    virtual gCString GetFaceName() const { return renderer.faceName; }
    [[nodiscard]] virtual int32_t SetFaceName(const gCString& name, int32_t resize, int32_t flush);
    virtual int32_t GetPixelSize() const { return renderer.pixelSize; }
    [[nodiscard]] virtual int32_t SetPixelSize(int32_t pixels, int32_t resize, int32_t flush);
    virtual float GetPointSize() const { return renderer.size; }
    [[nodiscard]] virtual int32_t SetPointSize(float points, int32_t resize, int32_t flush);
    virtual int32_t GetJustification() const { return renderer.justification; }
    [[nodiscard]] virtual int32_t SetJustification(int32_t value, int32_t resize, int32_t flush);
    [[nodiscard]] virtual int32_t SetStyle(int32_t bold, int32_t italic, int32_t underline, int32_t resize,
                                           int32_t flush);
    [[nodiscard]] virtual int32_t SetBold(int32_t value, int32_t resize, int32_t flush);
    [[nodiscard]] virtual int32_t SetItalic(int32_t value, int32_t resize, int32_t flush);
    [[nodiscard]] virtual int32_t SetUnderline(int32_t value, int32_t resize, int32_t flush);
    virtual int32_t GetBold() const { return renderer.bold; }
    virtual int32_t GetItalic() const { return renderer.italic; }
    virtual int32_t GetUnderline() const { return renderer.underline; }
    [[nodiscard]] virtual int32_t SetWrap(int32_t value, int32_t resize, int32_t flush);
    virtual int32_t GetWrap() const { return renderer.wrap; }
    [[nodiscard]] virtual int32_t SetOrientation(int32_t value, int32_t resize, int32_t flush);
    virtual int32_t GetOrientation() const { return orientation; }
    virtual float GetAdvanceScale() const { return renderer.advanceScale; }
    [[nodiscard]] virtual int32_t SetAdvanceScale(float value, int32_t resize, int32_t flush);
    virtual float GetLineSpacing() const { return renderer.lineSpacing; }
    [[nodiscard]] virtual int32_t SetLineSpacing(float value, int32_t resize, int32_t flush);
    virtual float GetGlyphScale() const { return renderer.glyphScale; }
    [[nodiscard]] virtual int32_t SetGlyphScale(float value, int32_t resize, int32_t flush);
    // Renders the text into the mask (turned as set), fits the widget to it when resize and fit to
    // text are on, then redraws. Does nothing while updates are suspended or without text.
    [[nodiscard]] virtual int32_t Update(int32_t resize, int32_t flush);

    [[nodiscard]] int32_t ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder);

    CTextRenderer renderer;
    CText* text = nullptr;         // owned unless pooled
    CTextList* textList = nullptr; // owned unless pooled
    int32_t fitToText = 1;
    int32_t orientation = kTextUpright;
    int32_t updatesSuspended = 0;

protected:
    // Renders into the mask turned by the orientation.
    [[nodiscard]] int32_t RenderTurned();
};
