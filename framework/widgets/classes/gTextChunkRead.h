#pragma once
// The data-block chunks the text widget and the text-image widget share: font settings, the text and
// the text list to show. Both report with the same detail texts.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "framework/core/gCString.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/core/gWidgetBlockRead.h"

// Outside floats become ints by rounding to even, saturating, NaN giving 0.
inline int32_t gRoundSaturated(float value)
{
    if (std::isnan(value)) return 0;
    if (value >= float(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= float(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(std::nearbyint(value));
}

// A failed read is reported with code 23 and the text; the read's code is returned.
[[nodiscard]] inline int32_t gReadTextChunkString(gCStream* block, gCString* out, const char* failure)
{
    const int32_t rc = gReadBlockString(block, out);
    if (rc) gReportError(kResultResourceRead, failure);
    return rc;
}

// Reads one shared chunk and applies it through widget's setters (value, 0, 0). handled becomes false
// for any other code, which the caller then parses.
template <class Widget>
[[nodiscard]] int32_t gReadTextChunk(Widget* widget, uint32_t code, gCStream* block, int32_t* listIndex,
                                     gCString* listName, bool* handled)
{
    // A setter's failure is reported with the chunk's text; a failed read is reported by the reader.
    const auto set = [](int32_t rc, const char* failure) {
        if (rc) gReportError(kResultResourceRead, failure);
        return rc;
    };
    *handled = true;
    int32_t value = 0;
    uint32_t word = 0;
    gCString name;
    switch (code) {
    case gFourCC("fbld"):
        if (int32_t rc = gReadBlockInt(block, &value, "TxWidget fbld.")) return rc;
        return set(widget->SetBold(value == 1, 0, 0), "TxWidget fbld.");
    case gFourCC("fita"):
        if (int32_t rc = gReadBlockInt(block, &value, "TxWidget fita.")) return rc;
        return set(widget->SetItalic(value == 1, 0, 0), "TxWidget fita.");
    case gFourCC("fudl"):
        if (int32_t rc = gReadBlockInt(block, &value, "TxWidget fudl.")) return rc;
        return set(widget->SetUnderline(value == 1, 0, 0), "TxWidget fudl.");
    case gFourCC("font"):
        if (int32_t rc = gReadTextChunkString(block, &name, "TxWidget font.")) return rc;
        return set(widget->SetFaceName(name, 0, 0), "TxWidget font.");
    case gFourCC("fpsz"):
        // A short payload is not noticed; the size then stays as it was.
        if (gReadBlockWord(block, &word) != kResultSuccess) return kResultSuccess;
        return set(widget->SetPointSize(std::bit_cast<float>(word), 0, 0), "TxWidget fpsz.");
    case gFourCC("fsiz"):
        if (gReadBlockWord(block, &word) != kResultSuccess) return kResultSuccess;
        return set(widget->SetPixelSize(gRoundSaturated(std::bit_cast<float>(word)), 0, 0), "TxWidget fsiz.");
    case gFourCC("text"):
        if (int32_t rc = gReadTextChunkString(block, &name, "TxWidget text.")) return rc;
        return set(widget->SetText(name, 0, 0), "TxWidget text.");
    case gFourCC("tex+"): {
        int32_t part = 0;
        if (int32_t rc = gReadBlockInt(block, &value, "TxWidget tex+ - ID.")) return rc;
        if (int32_t rc = gReadBlockInt(block, &part, "TxWidget tex+ - Entry.")) return rc;
        CAppBase* app = CAppBase::Get();
        return set(widget->SetText(app ? app->GetString(value, part) : gCString(), 0, 0),
                   "TxWidget tex+ - Failed to set text.");
    }
    case gFourCC("txls"): return gReadTextChunkString(block, listName, "TxWidget txls.");
    case gFourCC("txlx"): return gReadBlockInt(block, listIndex, "TxWidget txlx.");
    case gFourCC("txsz"):
        if (int32_t rc = gReadBlockInt(block, &value, "TxWidget txsz.")) return rc;
        widget->SetFitToText(value == 1);
        return kResultSuccess;
    default: *handled = false; return kResultSuccess;
    }
}
