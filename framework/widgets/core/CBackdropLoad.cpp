// Loading of the root's data block. The root reads its block with its own texts, so it has its own
// loop in place of the shared reader of the other widget classes.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CGradient.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// A widget string: UTF-16 up to a zero unit, of which the last character is an extra unit that the
// resource compiler writes and the reader drops.
int32_t ReadWidgetString(gCStream* block, gCString* out)
{
    // A failed read hands its code on unchanged, and ReadChunk adds the report.
    if (int32_t rc = block->ReadLine(out)) return rc;
    // The text as read ends in the extra unit, so "arrowX" becomes "arrow"; an empty read stays
    // empty.
    if (out->Length() > 0) out->Delete(out->Length() - 1, 1);
    return kResultSuccess;
}

// Decimal text to int32 as the C library reads it, truncated and held within the int32 range.
int32_t DecimalToInt32(const gCString& text)
{
    // atof needs narrow characters, hence the UTF-8 copy; text it cannot read gives 0.0, so "abc"
    // yields 0.
    const double v = std::atof(text.ToUtf8().c_str());
    if (std::isnan(v)) return 0;
    // The bounds are checked before the cast because converting an out-of-range double to int32 is
    // undefined; "3e10" gives INT32_MAX and "-inf" gives INT32_MIN.
    if (v <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    // The cast truncates toward zero, so "-7.9" gives -7.
    return int32_t(v);
}

// "name|x,y": the name goes to the holder before the hot spot is split, so that it stays there when
// the hot spot is malformed.
int32_t ParseCursorText(const gCString& text, CBackdrop::CBWidgetDataHolder* holder)
{
    gCString name;
    gCString spot;
    if (int32_t rc = text.SplitFirst(name, spot, gCString(u"|"), false)) return rc;
    // When the hot spot part then fails, cursorNames holds one more entry than cursorHotSpots, and
    // ReadFromStream gives such a cursor a zero hot spot.
    if (int32_t rc = holder->cursorNames.Add(name)) return rc;
    gCString x;
    gCString y;
    if (int32_t rc = spot.SplitFirst(x, y, gCString(u","), false)) return rc;
    // "12,4" becomes the hot spot (12,4); a part that is not a number gives 0.
    return holder->cursorHotSpots.Add(gCPoint{DecimalToInt32(x), DecimalToInt32(y)});
}

// Reports a chunk's own failure with its text and hands the code on.
int32_t Failed(int32_t rc, const char* text)
{
    // The report always names a resource read, whatever rc is, while the caller receives rc
    // itself.
    gReportError(kResultResourceRead, text);
    return rc;
}

} // namespace

// Each case reads only its own payload, so the block's position lands on the next chunk code;
// colours and gradient settings go straight into the root, and names wait in the holder until
// ReadFromStream resolves them after the loop.
int32_t CBackdrop::ReadChunk(uint32_t code, gCStream* block, CBWidgetDataHolder* holder)
{
    int32_t value = 0;
    float number = 0.0f;
    gCString text;
    switch (code) {
    case gFourCC("colr"):
        if (int32_t rc = block->ReadInt32(&value)) return Failed(rc, "Backdrop colr.");
        // The bits are kept as read; Draw forces the alpha byte opaque.
        backgroundColour = uint32_t(value);
        return kResultSuccess;
    case gFourCC("curs"):
        if (int32_t rc = ReadWidgetString(block, &text)) return Failed(rc, "Backdrop curs.");
        if (int32_t rc = ParseCursorText(text, holder)) return Failed(rc, "Backdrop curs.");
        return kResultSuccess;
    case gFourCC("dcur"):
        if (int32_t rc = ReadWidgetString(block, &holder->defaultCursorName)) return Failed(rc, "Backdrop dcur.");
        return kResultSuccess;
    case gFourCC("fscr"):
        if (int32_t rc = block->ReadInt32(&value)) return Failed(rc, "Backdrop fscr.");
        // Any value but 1 counts as 0.
        holder->fullScreen = value == 1 ? 1 : 0;
        return kResultSuccess;
    case gFourCC("grac"):
        if (int32_t rc = block->ReadInt32(&value)) return Failed(rc, "Backdrop grac.");
        radialGradient = value == 1 ? 1 : 0;
        // The repaint lets a gradient that is already loaded show its new shape.
        if (gradient) Redraw(0);
        return kResultSuccess;
    case gFourCC("grad"):
        if (int32_t rc = ReadWidgetString(block, &holder->gradientName)) return Failed(rc, "Backdrop grad.");
        return kResultSuccess;
    case gFourCC("gran"):
        if (int32_t rc = block->ReadFloat(&number)) return Failed(rc, "Backdrop gran.");
        gradientAngle = number;
        return kResultSuccess;
    case gFourCC("grcx"):
        if (int32_t rc = block->ReadFloat(&number)) return Failed(rc, "Backdrop grcx.");
        gradientCentreX = number;
        if (gradient) Redraw(0);
        return kResultSuccess;
    case gFourCC("grcy"):
        if (int32_t rc = block->ReadFloat(&number)) return Failed(rc, "Backdrop grcy.");
        gradientCentreY = number;
        if (gradient) Redraw(0);
        return kResultSuccess;
    case gFourCC("grop"):
        if (int32_t rc = block->ReadInt32(&value)) return Failed(rc, "Backdrop grop.");
        // Kept as read; Draw leaves the gradient out at 0 and otherwise scales the gradient's
        // alpha by this value plus one.
        gradientOpacity = value;
        return kResultSuccess;
    case gFourCC("imag"):
        if (int32_t rc = ReadWidgetString(block, &holder->imageName)) return Failed(rc, "Backdrop imag.");
        return kResultSuccess;
    case gFourCC("whsb"):
        // Read and not used.
        if (int32_t rc = block->ReadInt32(&value)) return Failed(rc, "Backdrop whsb.");
        return kResultSuccess;
    // Codes the root does not know are read as common widget chunks.
    default: return CWidget::ReadChunk(code, block, holder);
    }
}

int32_t CBackdrop::ReadFromStream(gCStream* stream)
{
    if (!stream) return kResultBadParameter;
    int32_t size = 0;
    // The block starts with its size as an int32.
    if (int32_t rc = stream->ReadInt32(&size)) {
        gReportError(kResultResourceRead, "Error reading backdrop data block size.");
        return rc;
    }
    // The size is outside data: never more than the stream still holds.
    const int64_t left = stream->GetLength() - stream->GetPosition();
    gCMemFile block;
    // A negative size, or one larger than the stream still holds, fails before any memory is
    // taken: with 100 bytes left, a size of 200 gives kResultInvalidFile.
    int32_t rc = size < 0 || int64_t(size) > left ? int32_t(kResultInvalidFile) : kResultSuccess;
    if (!rc) rc = block.Extend(uint32_t(size));
    if (rc) {
        gReportError(kResultResourceRead, "Error setting backdrop memfile size");
        return rc;
    }
    if (!block.block || !block.block->data) {
        gReportError(kResultResourceRead, "Error rewinding backdrop data block.");
        return kResultInvalidFile;
    }
    // This leaves the stream just past the block, where BuildHierarchy reads the children.
    if (int32_t rc2 = stream->ReadBytes(block.block->data, uint32_t(size))) {
        gReportError(kResultResourceRead, "Error reading backdrop data block.");
        return rc2;
    }
    // The chunk loop must start again at the first chunk code.
    if (block.Rewind()) {
        gReportError(kResultResourceRead, "Error rewinding backdrop data block.");
        return kResultInvalidFile;
    }

    CBWidgetDataHolder holder;
    // A chunk reader that takes too few or too many bytes misplaces every later code.
    while (block.GetPosition() < block.GetSize()) {
        int32_t code = 0;
        if (int32_t rc2 = block.ReadInt32(&code)) {
            gReportError(kResultResourceRead, "Error reading backdrop data chunk type.");
            return rc2;
        }
        // The first failing chunk ends the load; fields set by earlier chunks keep their new
        // values.
        if (int32_t rc2 = ReadChunk(uint32_t(code), &block, &holder)) {
            gReportError(kResultResourceRead, "Error parsing backdrop data chunk type.");
            return rc2;
        }
    }
    if (int32_t rc2 = BuildHierarchy(&holder, stream)) {
        gReportError(kResultCreateFailed, "Error constructing backdrop hierarchy.");
        return rc2;
    }
    // A new image replaces the old one, which is deleted only when it is not shared.
    if (holder.imageName.Length()) {
        CImage* image = CImage::CreateByName(holder.imageName, stream, nullptr);
        if (!image) {
            gReportError(kResultCreateFailed, "Backdrop image load failed!");
            return kResultResourceRead;
        }
        if (backgroundImage && !backgroundImage->GetShared()) delete backgroundImage;
        backgroundImage = image;
    }
    if (holder.gradientName.Length()) {
        CGradient* loaded = CGradient::CreateByName(&holder.gradientName, nullptr, nullptr);
        if (!loaded) {
            gReportError(kResultCreateFailed, "Backdrop gradient load failed!");
            return kResultResourceRead;
        }
        if (gradient && !gradient->GetShared()) delete gradient;
        gradient = loaded;
    }
    for (int32_t i = 0; i < holder.cursorNames.Count(); ++i) {
        // A cursor AddCursor refuses is deleted here, as the root did not take it.
        CWidget* cursor = gCreateWidgetByName(holder.cursorNames.GetAt(i), nullptr);
        if (!cursor) {
            gReportError(kResultCreateFailed, "Backdrop cursor create failed!");
            return kResultResourceRead;
        }
        const gCPoint hotSpot = i < holder.cursorHotSpots.Count() ? holder.cursorHotSpots.GetAt(i) : gCPoint{};
        if (AddCursor(cursor, hotSpot)) {
            delete cursor;
            gReportError(kResultCreateFailed, "Backdrop cursor store failed!");
            return kResultResourceRead;
        }
    }
    // The default is chosen only after every named cursor is added, since selection by name
    // searches the stored cursors.
    if (holder.defaultCursorName.Length() && SelectCursorByName(&holder.defaultCursorName)) {
        gReportError(kResultBadParameter, "Backdrop default cursor init failed!");
        return kResultResourceRead;
    }
    if (holder.fullScreen) {
        // No layout here: the window sizes the root.
        placement.xsiz = 10000.0f;
        placement.ysiz = 10000.0f;
    }
    return kResultSuccess;
}
