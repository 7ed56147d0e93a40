/*
 * Fetches a document text from the application's string table, answering the caller's fallback
 * whenever the lookup cannot give one.
 */
#include "app/document/gDocumentText.h"

#include "framework/core/gCStringTable.h"
#include "framework/shell/CAppBase.h"

gCString gDocumentText(int64_t textId, const char16_t* fallback, int32_t part)
{
    // Text ids are unsigned 32-bit in the string files.
    if (const CAppBase* app = CAppBase::Get(); app && textId >= 0 && textId <= int64_t(UINT32_MAX)) {
        // The id keeps its 32 bits through uint32_t, so 3000000037, above INT32_MAX, reaches
        // GetString as a negative int32_t.
        gCString text = app->GetString(int32_t(uint32_t(textId)), part);
        if (!gIsMissingText(text)) return text;
    }
    return gCString(fallback);
}
