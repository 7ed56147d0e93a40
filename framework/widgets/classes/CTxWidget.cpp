/*
 * Implements the text widget. Every text change and renderer setting funnels into Update, which
 * renders the text into the mask, fits the widget to it if asked, then redraws and flushes.
 * RenderTurned renders through a temporary upright image for the quarter turns. The counter
 * updatesSuspended is shared by ReadFromStream, Update's own fit step and every setter, so
 * rendering is skipped while it is above 0 and nested suspensions stay balanced. Loading reads the
 * chunks into a holder, takes the named text list, releases the suspension, then lays out and
 * renders once before building the children.
 */
#include "framework/widgets/classes/CTxWidget.h"

#include "framework/core/gCStream.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage8.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CText.h"
#include "framework/shell/CTextList.h"
#include "framework/widgets/classes/gImageContentLoad.h"
#include "framework/widgets/classes/gTextChunkRead.h"
#include "framework/widgets/core/gWidgetBlockRead.h"

namespace {

// Where pixel (x, y) of the upright rendering lands in a mask of w x h turned by orientation.
gCPoint TurnedPosition(int32_t orientation, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Upright 3 x 2 into a mask of 2 x 3, reading upward: (0, 0) goes to (0, 2) and (2, 0) to (0,
    // 0), so the top row becomes the left column read bottom to top. The default case serves
    // reading downward and sends (0, 0) to (1, 0); RenderTurned never calls this for upright or
    // out-of-range values.
    switch (orientation) {
    case kTextReadsUpward: return {y, h - 1 - x};
    case kTextUpsideDown: return {w - 1 - x, h - 1 - y};
    default: return {w - 1 - y, x};
    }
}

// Exact names only: "Centre" is left.
int32_t JustificationOf(const gCString& name)
{
    const std::u16string_view v = name.View();
    // The comparison is case-sensitive, and an empty or unknown name also gives left.
    if (v == u"right") return kJustifyRight;
    if (v == u"centre" || v == u"center") return kJustifyCentre;
    return kJustifyLeft;
}

} // namespace

CTxWidget::CTxWidget()
{
    SetTypeCode(kTxWidgetTypeCode);
    // Opaque black: Update's average of the three colour bytes is 0, so the renderer starts with
    // light at 0.
    colour = 0xFF000000u;
}

CTxWidget::~CTxWidget()
{
    gDeleteUnlessPooled(text);
    text = nullptr;
    gDeleteUnlessPooled(textList);
    textList = nullptr;
}

CTxWidget* CTxWidget::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    return MakeByID<CTxWidget>(id, file, index);
}

CTxWidget* CTxWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index)
{
    return MakeByName<CTxWidget>(name, file, index);
}

// ---------------------------------------------------------------------------------------------------
// The mask widget's image operations do nothing here: the mask belongs to the text.

int32_t CTxWidget::SelectListImage(int32_t, int32_t, int32_t) { return kResultSuccess; }
int32_t CTxWidget::SetImage(CImageBase*, int32_t, int32_t) { return kResultSuccess; }
int32_t CTxWidget::SetImageList(gCImageList8*) { return kResultSuccess; }
int32_t CTxWidget::NextListImage(int32_t, int32_t) { return kResultSuccess; }

// ---------------------------------------------------------------------------------------------------
// Text and text list

int32_t CTxWidget::GetTextString(gCString& out) const
{
    if (!text) {
        out.Free();
        return kResultSuccess;
    }
    return out.Assign(text->text);
}

int32_t CTxWidget::SetText(const gCString& value, int32_t resize, int32_t flush)
{
    // The new text is copied before the old one goes: value may be the old object's own string.
    auto* made = new CText();
    // A nonzero result from Assign means the copy failed.
    const int32_t copied = made->text.Assign(value);
    // The old text goes even if the copy failed, so on kResultNoMemory the widget is left without
    // text.
    gDeleteUnlessPooled(text);
    text = nullptr;
    if (copied) {
        delete made;
        return kResultNoMemory;
    }
    // The first text needs a mask to render into; 4 x 4 is only a start, since fitting to the text
    // resizes it.
    if (!mask) {
        auto* fresh = new CImage8(4, 4);
        // If allocation fails, text is already null, so Update stays a no-op until a later set
        // succeeds.
        if (!fresh->allocated) {
            delete fresh;
            delete made;
            return kResultNoMemory;
        }
        mask = fresh;
    }
    // Text is attached only once a mask exists, because Update and RenderTurned both use it.
    text = made;
    return Update(resize, flush);
}

int32_t CTxWidget::SetTextObject(CText* object, int32_t resize, int32_t flush)
{
    // The guard stops the object being set again from being deleted and then kept as a dangling
    // pointer.
    if (text != object) gDeleteUnlessPooled(text);
    text = object;
    // Without a mask the new size prepares one, which renders the text.
    if (!mask) return CWidget::SetSize(4, 4, 0);
    return Update(resize, flush);
}

int32_t CTxWidget::SetTextList(CTextList* list)
{
    if (!list) return kResultBadParameter;
    // Setting the same list again keeps it. No row is selected here; callers follow with
    // SelectTextListEntry.
    if (textList != list) gDeleteUnlessPooled(textList);
    textList = list;
    return kResultSuccess;
}

int32_t CTxWidget::SelectTextListEntry(int32_t row, int32_t resize, int32_t flush)
{
    if (!textList || row < 0 || row >= textList->Count()) return kResultBadParameter;
    return SetText(textList->GetText(row), resize, flush);
}

int32_t CTxWidget::NextTextListEntry(int32_t resize, int32_t flush)
{
    if (!textList || textList->Count() < 2) return kResultBadParameter;
    // With 3 rows and current 2, next is 3 and wraps to 0. A current of -1 gives row 0, and any
    // value below -1 also falls back to 0.
    const int32_t next = textList->current + 1;
    return SelectTextListEntry(next >= 0 && next < textList->Count() ? next : 0, resize, flush);
}

int32_t CTxWidget::GetTextListIndex() const { return textList ? textList->current : -1; }

// ---------------------------------------------------------------------------------------------------
// Settings

int32_t CTxWidget::SetFaceName(const gCString& name, int32_t resize, int32_t flush)
{
    renderer.SetFaceName(name);
    return Update(resize, flush);
}

int32_t CTxWidget::SetPixelSize(int32_t pixels, int32_t resize, int32_t flush)
{
    // Pixel size and point size exclude each other: setting one zeroes the other, so only one is
    // nonzero.
    renderer.pixelSize = pixels;
    renderer.size = 0.0f;
    return Update(resize, flush);
}

int32_t CTxWidget::SetPointSize(float points, int32_t resize, int32_t flush)
{
    renderer.size = points;
    renderer.pixelSize = 0;
    return Update(resize, flush);
}

int32_t CTxWidget::SetJustification(int32_t value, int32_t resize, int32_t flush)
{
    renderer.justification = value;
    return Update(resize, flush);
}

int32_t CTxWidget::SetStyle(int32_t bold, int32_t italic, int32_t underline, int32_t resize, int32_t flush)
{
    renderer.bold = bold;
    renderer.italic = italic;
    renderer.underline = underline;
    return Update(resize, flush);
}

int32_t CTxWidget::SetBold(int32_t value, int32_t resize, int32_t flush)
{
    renderer.bold = value;
    return Update(resize, flush);
}

int32_t CTxWidget::SetItalic(int32_t value, int32_t resize, int32_t flush)
{
    renderer.italic = value;
    return Update(resize, flush);
}

int32_t CTxWidget::SetUnderline(int32_t value, int32_t resize, int32_t flush)
{
    renderer.underline = value;
    return Update(resize, flush);
}

int32_t CTxWidget::SetWrap(int32_t value, int32_t resize, int32_t flush)
{
    renderer.wrap = value;
    return Update(resize, flush);
}

int32_t CTxWidget::SetOrientation(int32_t value, int32_t resize, int32_t flush)
{
    orientation = value;
    return Update(resize, flush);
}

int32_t CTxWidget::SetAdvanceScale(float value, int32_t resize, int32_t flush)
{
    renderer.advanceScale = value;
    return Update(resize, flush);
}

int32_t CTxWidget::SetLineSpacing(float value, int32_t resize, int32_t flush)
{
    renderer.lineSpacing = value;
    return Update(resize, flush);
}

int32_t CTxWidget::SetGlyphScale(float value, int32_t resize, int32_t flush)
{
    renderer.glyphScale = value;
    return Update(resize, flush);
}

void CTxWidget::SetColour(uint32_t value, int32_t flush)
{
    // The base is told not to flush, so the screen is flushed once, by Update. The re-render is
    // needed because Update copies colour into the renderer and derives light from it.
    CCoWidget::SetColour(value, 0);
    (void)Update(1, flush);
}

int32_t CTxWidget::Prepare()
{
    // A failure in the mask widget's preparation stops here, before the text is rendered.
    if (int32_t rc = CMaskWidget::Prepare()) return rc;
    // The mask widget fills a resized mask with its colour's alpha; a widget without text shows
    // nothing rather than a block of its colour.
    if (!text && mask && mask->allocated) CImNav8(mask, nullptr).Fill(0);
    // Renders the text into the freshly prepared mask, fitting the widget if fit to text is on.
    return Update(1, 0);
}

// ---------------------------------------------------------------------------------------------------
// Rendering

int32_t CTxWidget::RenderTurned()
{
    // Precondition: text and mask are both non-null, which Update checks before calling. Upright
    // text renders straight into the mask.
    if (orientation == kTextUpright) return renderer.RenderText(text->text, mask, fitToText);
    // Values outside 0 to 3 render nothing and leave the mask as it was, with success.
    if (orientation < kTextUpright || orientation > kTextReadsDownward) return kResultSuccess;
    const bool across = orientation != kTextUpsideDown;
    // For quarter turns the upright image swaps the mask's sides: a mask 40 x 10 gives an upright
    // image 10 x 40.
    CImage8 upright(across ? mask->height : mask->width, across ? mask->width : mask->height);
    if (!upright.allocated) return kResultNoMemory;
    if (int32_t rc = renderer.RenderText(text->text, &upright, fitToText)) return rc;
    // The sizes are taken after rendering, since the renderer may have resized the upright image
    // to the text. They are swapped back for quarter turns.
    const int32_t w = across ? upright.height : upright.width;
    const int32_t h = across ? upright.width : upright.height;
    if (mask->width != w || mask->height != h)
        if (int32_t rc = mask->SetSize(w, h)) return rc;
    CImNav8 from(&upright, nullptr);
    CImNav8 to(mask, nullptr);
    if (!from.pixels || !to.pixels) return kResultNoMemory;
    // The mask's sides are the upright image's sides swapped (or equal when upside down), so each
    // mask pixel is written exactly once.
    for (int32_t y = 0; y < from.height; ++y) {
        const uint8_t* row = from.Row(y);
        for (int32_t x = 0; x < from.width; ++x) {
            const gCPoint at = TurnedPosition(orientation, x, y, w, h);
            to.Row(at.y)[at.x] = row[x];
        }
    }
    return kResultSuccess;
}

int32_t CTxWidget::Update(int32_t resize, int32_t flush)
{
    // Suspension and a missing text both return success without rendering, so callers cannot tell
    // a skipped render from a done one.
    if (updatesSuspended || !text) return kResultSuccess;
    renderer.colour = colour;
    // Example: 0xFF808080 averages 128 and sets light to 1; 0xFF7E7E7E averages 126 and sets it to
    // 0.
    const int32_t average = (int32_t(colour >> 16 & 0xFF) + int32_t(colour >> 8 & 0xFF) + int32_t(colour & 0xFF)) / 3;
    renderer.light = average > 126 ? 1 : 0;
    // Colour and light are stored in the renderer even without a mask, so a later render picks
    // them up.
    if (!mask) return kResultSuccess;
    // A compressed mask is decompressed first, since rendering writes its pixels.
    if (mask->IsCompressed())
        if (int32_t rc = mask->Decompress()) return rc;
    if (int32_t rc = RenderTurned()) return rc;
    if (resize && fitToText) {
        // Same size: only the effects are refreshed, with no relayout.
        if (mask->width == GetWidth() && mask->height == GetHeight()) {
            if (int32_t rc = RefreshEffects(flush)) return rc;
        } else {
            // The new size prepares the widget again, which would render once more: the mask
            // already holds the text.
            ++updatesSuspended;
            const int32_t rc = FitToImage(flush);
            // Decremented before checking rc, so a failed fit still leaves the counter balanced.
            --updatesSuspended;
            if (rc) return rc;
        }
    }
    // The redraw happens only while shown; flushing is separate and happens whenever flush is set.
    if (shown) Redraw(0);
    if (flush) Flush();
    return kResultSuccess;
}

// ---------------------------------------------------------------------------------------------------
// Loading

int32_t CTxWidget::ReadFromStream(gCStream* file)
{
    CTxWidgetDataHolder holder;
    // Chunk setters such as txwr call Update with resize and flush on; while suspended they only
    // store their values.
    ++updatesSuspended;
    int32_t rc = ReadDataChunks(file, &holder, [](CWidget* self, uint32_t code, gCStream* block,
                                                  CWidgetDataHolder* h) {
        return static_cast<CTxWidget*>(self)->ReadChunk(code, block, h);
    });
    if (rc) {
        // Every return path must undo the increment, or the widget would never render again.
        --updatesSuspended;
        return rc;
    }
    if (!holder.textListName.IsEmpty()) {
        if (CTextList* list = CTextList::CreateByName(holder.textListName, file, nullptr)) {
            // Still suspended here: the row's text is stored, but rendering waits for the Update
            // below.
            if (SetTextList(list)) delete list;
            // A row outside the list leaves the widget without text; the read goes on.
            else (void)SelectTextListEntry(holder.textListIndex, 0, 0);
        } else {
            // The widget is still usable without its list: it is laid out, rendered and given its
            // children like any other.
            gReportError(kResultCreateFailed, "TxWidget text list failed.");
        }
    }
    // Released before layout so that the single Update below renders the loaded text.
    --updatesSuspended;
    // Layout, Update and BuildHierarchy all run. The first failure code is kept: if Layout gives X
    // and Update gives Y, X is returned.
    rc = Layout(0);
    const int32_t updated = Update(1, 0);
    if (!rc) rc = updated;
    const int32_t built = BuildHierarchy(&holder, file);
    if (built) gReportError(kResultCreateFailed, "Error constructing widget hierarchy.");
    if (!rc) rc = built;
    return rc;
}

int32_t CTxWidget::ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* base)
{
    // Valid only for the CTxWidgetDataHolder that ReadFromStream passes in.
    auto* holder = static_cast<CTxWidgetDataHolder*>(base);
    bool handled = false;
    // The shared text reader claims the text chunks through handled, storing the list name and row
    // for after the chunks.
    const int32_t rc = gReadTextChunk(this, code, block, &holder->textListIndex, &holder->textListName, &handled);
    if (handled) return rc;
    int32_t value = 0;
    gCString name;
    switch (code) {
    case gFourCC("fjst"):
        if (int32_t read = gReadTextChunkString(block, &name, "TxWidget fjst.")) return read;
        (void)SetJustification(JustificationOf(name), 0, 0);
        return kResultSuccess;
    case gFourCC("txwr"):
        if (int32_t read = gReadBlockInt(block, &value, "TxWidget txwr.")) return read;
        // A nonzero value becomes 1. A failure here is reported and returned, unlike
        // justification.
        if (int32_t set = SetWrap(value != 0, 1, 1)) {
            gReportError(kResultResourceRead, "TxWidget txwr.");
            return set;
        }
        return kResultSuccess;
    // Any other code goes to the mask widget's parser with the same holder.
    default: return CMaskWidget::ReadChunk(code, block, base);
    }
}
