#pragma once
// CTxImWidget: an image widget carrying one text widget as its only child, centred on the image. The
// text settings are forwarded to that child; a setter can lay this widget out again afterwards.
#include <cstdint>

#include "framework/core/gCString.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"

constexpr uint32_t kTxImWidgetTypeCode = gFourCC("timg");

class CTxImWidget : public CImWidget {
public:
    class CTxImWidgetDataHolder : public CImWidgetDataHolder {
    public:
        int32_t textListIndex = 0;
        gCString textListName;
    };

    CTxImWidget();
    ~CTxImWidget() override;

    static CTxImWidget* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static CTxImWidget* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    uint32_t GetTypeCode() const override { return kTxImWidgetTypeCode; }
    // The text child stays the only child: inserts nothing and returns 0.
    [[nodiscard]] int32_t InsertChild(CWidget* child, int32_t flush) override;
    [[nodiscard]] int32_t ReadFromStream(gCStream* file) override;

    // Setters taking (value..., relayout, flush) set the child without flushing it, then lay this
    // widget out (relayout) or flush it.
    virtual CText* GetText() const { return textChild.GetText(); }
    [[nodiscard]] virtual int32_t GetTextString(gCString& out) const { return textChild.GetTextString(out); }
    [[nodiscard]] virtual int32_t SelectTextListEntry(int32_t row, int32_t relayout, int32_t flush);
    [[nodiscard]] virtual int32_t SetTextObject(CText* object, int32_t relayout, int32_t flush);
    [[nodiscard]] virtual int32_t SetText(const gCString& value, int32_t relayout, int32_t flush);
    virtual void SetFitToText(int32_t value) { textChild.SetFitToText(value); }
    virtual int32_t GetFitToText() const { return textChild.GetFitToText(); }
    [[nodiscard]] virtual int32_t SetTextList(CTextList* list) { return textChild.SetTextList(list); }
    [[nodiscard]] virtual int32_t NextTextListEntry(int32_t relayout, int32_t flush);
    virtual uint32_t GetTextColour() const;
    [[nodiscard]] virtual int32_t SetTextColour(uint32_t colour, int32_t flush);
    virtual gCString GetFaceName() const { return textChild.GetFaceName(); }
    [[nodiscard]] virtual int32_t SetFaceName(const gCString& name, int32_t relayout, int32_t flush);
    virtual int32_t GetPixelSize() const { return textChild.GetPixelSize(); }
    [[nodiscard]] virtual int32_t SetPixelSize(int32_t pixels, int32_t relayout, int32_t flush);
    [[nodiscard]] virtual int32_t SetPointSize(float points, int32_t relayout, int32_t flush);
    virtual int32_t GetJustification() const { return textChild.GetJustification(); }
    [[nodiscard]] virtual int32_t SetJustification(int32_t value, int32_t relayout, int32_t flush);
    [[nodiscard]] virtual int32_t SetStyle(int32_t bold, int32_t italic, int32_t underline, int32_t relayout,
                                           int32_t flush);
    [[nodiscard]] virtual int32_t SetBold(int32_t value, int32_t relayout, int32_t flush);
    [[nodiscard]] virtual int32_t SetItalic(int32_t value, int32_t relayout, int32_t flush);
    [[nodiscard]] virtual int32_t SetUnderline(int32_t value, int32_t relayout, int32_t flush);
    virtual float GetAdvanceScale() const { return textChild.GetAdvanceScale(); }
    [[nodiscard]] virtual int32_t SetAdvanceScale(float value, int32_t resize, int32_t flush)
    {
        return textChild.SetAdvanceScale(value, resize, flush);
    }
    virtual float GetLineSpacing() const { return textChild.GetLineSpacing(); }
    [[nodiscard]] virtual int32_t SetLineSpacing(float value, int32_t resize, int32_t flush)
    {
        return textChild.SetLineSpacing(value, resize, flush);
    }
    virtual float GetGlyphScale() const { return textChild.GetGlyphScale(); }
    [[nodiscard]] virtual int32_t SetGlyphScale(float value, int32_t resize, int32_t flush)
    {
        return textChild.SetGlyphScale(value, resize, flush);
    }

    // The text child's renderer, whose drawing offset the owners of a field set.
    virtual CTextRenderer* GetTextRenderer() { return textChild.GetRenderer(); }

    [[nodiscard]] int32_t ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder);

protected:
    // After a child setter: relayout lays this widget out (flush passed on), else flush flushes.
    [[nodiscard]] int32_t Finish(int32_t rc, int32_t relayout, int32_t flush);
    // The steps after the data block: image or image list, then the text list.
    [[nodiscard]] int32_t LoadContent(const CTxImWidgetDataHolder& holder, gCStream* file);

    CTxWidget textChild; // embedded: the only child, never deleted through the child list
};
