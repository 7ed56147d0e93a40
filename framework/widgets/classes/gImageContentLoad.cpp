/*
 * Reads the content chunks that image and mask widgets share into their data holder. Each widget
 * type supplies its own failure texts. Codes not handled here go to the coloured widget's parser
 * by an explicit base-class call.
 */
#include "framework/widgets/classes/gImageContentLoad.h"

#include "framework/core/gCStream.h"
#include "framework/widgets/core/gWidgetBlockRead.h"

int32_t gReadImageContentChunk(CCoWidget* widget, uint32_t code, gCStream* block,
                               CImWidget::CImWidgetDataHolder* holder, const gImageContentTexts& texts)
{
    // gReadBlockString takes no failure text, so the report is made here.
    auto text = [block](gCString* out, const char* failure) {
        const int32_t rc = gReadBlockString(block, out);
        if (rc) gReportError(kResultResourceRead, failure);
        return rc;
    };
    auto flag = [block](int32_t* out, const char* failure) {
        int32_t value = 0;
        const int32_t rc = gReadBlockInt(block, &value, failure);
        // Only exactly 1 counts as on: 2 gives 0. On a failed read, out keeps its earlier value.
        if (rc == kResultSuccess) *out = value == 1 ? 1 : 0;
        return rc;
    };
    int32_t ignored = 0;
    switch (code) {
    case gFourCC("imag"): return text(&holder->imageName, texts.imag);
    // The value is read only to consume the chunk and is then discarded.
    case gFourCC("imcm"): return gReadBlockInt(block, &ignored, "ImWidget imcm.");
    case gFourCC("imls"): return text(&holder->imageListName, texts.imls);
    // The index is stored exactly as read, negative values included.
    case gFourCC("imlx"): return gReadBlockInt(block, &holder->listIndex, texts.imlx);
    case gFourCC("imsh"): return flag(&holder->shared, texts.imsh);
    case gFourCC("stim"): return flag(&holder->sizeToImage, texts.stim);
    default: return widget->CCoWidget::ReadChunk(code, block, holder);
    }
}
