/*
 * Holds a text child, owned as a member, over an image background and forwards text, font and list
 * setters to it. Each setter calls the child without flushing and then lays out or flushes the
 * field once through Finish. Loading reads the stream's chunks first: text chunks, the "fjst"
 * placement chunk, and everything else through the image widget. It then loads the image content
 * and finally an optional named text list, selecting the stored entry.
 */
#include "framework/widgets/classes/CTxImWidget.h"

#include "framework/core/gCStream.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/shell/CTextList.h"
#include "framework/widgets/classes/gImageContentLoad.h"
#include "framework/widgets/classes/gTextChunkRead.h"

CTxImWidget::CTxImWidget()
{
    SetTypeCode(kTxImWidgetTypeCode);
    // The base insertion: this class's own refuses every child.
    (void)CWidget::InsertChild(&textChild, 0);
    textChild.placement.xcnt = 1;
    textChild.placement.ycnt = 1;
    textChild.SetFitToText(1);
    textChild.SetShown(1, 0);
}

CTxImWidget::~CTxImWidget()
{
    // The child is a member: the list lets go of it without deleting it.
    children.Release();
}

CTxImWidget* CTxImWidget::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    return MakeByID<CTxImWidget>(id, file, index);
}

CTxImWidget* CTxImWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index)
{
    return MakeByName<CTxImWidget>(name, file, index);
}

int32_t CTxImWidget::InsertChild(CWidget*, int32_t) { return kResultSuccess; }

// ---------------------------------------------------------------------------------------------------
// Forwarding to the text child

int32_t CTxImWidget::Finish(int32_t rc, int32_t relayout, int32_t flush)
{
    if (relayout) {
        // A layout replaces the flush. The child's error wins over the layout's result, which is
        // returned only when the child succeeded.
        const int32_t laid = Layout(flush);
        return rc ? rc : laid;
    }
    if (flush) Flush();
    return rc;
}

int32_t CTxImWidget::SelectTextListEntry(int32_t row, int32_t relayout, int32_t flush)
{
    return Finish(textChild.SelectTextListEntry(row, relayout, 0), relayout, flush);
}

int32_t CTxImWidget::SetTextObject(CText* object, int32_t relayout, int32_t flush)
{
    return Finish(textChild.SetTextObject(object, relayout, 0), relayout, flush);
}

int32_t CTxImWidget::SetText(const gCString& value, int32_t relayout, int32_t flush)
{
    return Finish(textChild.SetText(value, relayout, 0), relayout, flush);
}

int32_t CTxImWidget::NextTextListEntry(int32_t relayout, int32_t flush)
{
    // A child with no image is given a 4×4 size before it steps through its list.
    if (!textChild.GetImage())
        if (int32_t rc = textChild.SetSize(4, 4, 0)) return rc;
    return Finish(textChild.NextTextListEntry(relayout, 0), relayout, flush);
}

uint32_t CTxImWidget::GetTextColour() const
{
    uint32_t value = 0;
    // The colour is read through the child's out-parameter and the value it points at is returned.
    return *textChild.GetColour(&value);
}

int32_t CTxImWidget::SetTextColour(uint32_t colour, int32_t flush)
{
    textChild.SetColour(colour, flush);
    return kResultSuccess;
}

int32_t CTxImWidget::SetFaceName(const gCString& name, int32_t relayout, int32_t flush)
{
    return Finish(textChild.SetFaceName(name, relayout, 0), relayout, flush);
}

int32_t CTxImWidget::SetPixelSize(int32_t pixels, int32_t relayout, int32_t flush)
{
    return Finish(textChild.SetPixelSize(pixels, relayout, 0), relayout, flush);
}

int32_t CTxImWidget::SetPointSize(float points, int32_t relayout, int32_t flush)
{
    return Finish(textChild.SetPointSize(points, relayout, 0), relayout, flush);
}

int32_t CTxImWidget::SetJustification(int32_t value, int32_t relayout, int32_t flush)
{
    return Finish(textChild.SetJustification(value, relayout, 0), relayout, flush);
}

// The style setters always fit and flush the child; their results are not passed on.
int32_t CTxImWidget::SetStyle(int32_t bold, int32_t italic, int32_t underline, int32_t relayout, int32_t flush)
{
    (void)textChild.SetBold(bold, 1, 1);
    (void)textChild.SetItalic(italic, 1, 1);
    (void)textChild.SetUnderline(underline, 1, 1);
    return Finish(kResultSuccess, relayout, flush);
}

int32_t CTxImWidget::SetBold(int32_t value, int32_t relayout, int32_t flush)
{
    (void)textChild.SetBold(value, 1, 1);
    return Finish(kResultSuccess, relayout, flush);
}

int32_t CTxImWidget::SetItalic(int32_t value, int32_t relayout, int32_t flush)
{
    (void)textChild.SetItalic(value, 1, 1);
    return Finish(kResultSuccess, relayout, flush);
}

int32_t CTxImWidget::SetUnderline(int32_t value, int32_t relayout, int32_t flush)
{
    (void)textChild.SetUnderline(value, 1, 1);
    return Finish(kResultSuccess, relayout, flush);
}

// ---------------------------------------------------------------------------------------------------
// Loading

int32_t CTxImWidget::ReadFromStream(gCStream* file)
{
    // Updates stay on: every chunk's setter renders the child at once.
    CTxImWidgetDataHolder holder;
    // The lambda casts the widget back so chunk reading reaches ReadChunk.
    if (int32_t rc = ReadDataChunks(file, &holder, [](CWidget* self, uint32_t code, gCStream* block,
                                                      CWidgetDataHolder* h) {
            return static_cast<CTxImWidget*>(self)->ReadChunk(code, block, h);
        }))
        return rc;
    return LoadContent(holder, file);
}

namespace {

// These are the stream names and error messages passed to the image content loader, in the order
// it expects.
const gImageContentTexts kTxImageTexts{
    "ImWidget imag.", "ImWidget imls.", "ImWidget imlx.", "ImWidget imsh.", "ImWidget stim.",
    "ImWidget image load.", "TxImWidget image load failed!", "TxImWidget assign image failed.",
    "TxImWidget image list load failed!", "TxImWidget assign image list failed.",
    "TxImWidget change image idx failed.",
};

} // namespace

int32_t CTxImWidget::LoadContent(const CTxImWidgetDataHolder& holder, gCStream* file)
{
    if (int32_t rc = gLoadImageContent<CImage, CImageBase, gCImageList>(this, holder, file, kTxImageTexts))
        return rc;
    if (holder.textListName.IsEmpty()) return kResultSuccess;
    CTextList* list = CTextList::CreateByName(holder.textListName, file, nullptr);
    // A missing text list is reported, but the load still succeeds.
    if (!list) {
        gReportError(kResultCreateFailed, "TxImWidget text list failed.");
        return kResultSuccess;
    }
    // On failure the list stays with this function and is deleted; on success the field keeps it.
    if (SetTextList(list)) {
        delete list;
        return kResultSuccess;
    }
    (void)SelectTextListEntry(holder.textListIndex, 0, 0);
    return kResultSuccess;
}

int32_t CTxImWidget::ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* base)
{
    auto* holder = static_cast<CTxImWidgetDataHolder*>(base);
    bool handled = false;
    // Text chunks are tried first; only chunks they leave unhandled reach the placement and image
    // cases.
    const int32_t rc = gReadTextChunk(this, code, block, &holder->textListIndex, &holder->textListName, &handled);
    if (handled) return rc;
    if (code != gFourCC("fjst")) return CImWidget::ReadChunk(code, block, base);
    // The child starts centred both ways; anything but "centre" puts it at the left edge.
    gCString name;
    if (int32_t read = gReadTextChunkString(block, &name, "TxWidget fjst.")) return read;
    if (name.View() == u"centre") {
        textChild.placement.xcnt = 1;
    } else {
        textChild.placement.xcnt = 0;
        textChild.placement.xpos = 0.0f;
    }
    // The child is laid out at once without a flush, so the new placement takes effect during
    // loading.
    return textChild.Layout(0);
}
