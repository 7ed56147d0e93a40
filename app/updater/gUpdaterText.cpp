/*
 * Helpers the update client shares: texts from the application's string table, flushing the main
 * window, unlinking server text and sending status lines.
 */
#include "app/updater/gUpdaterText.h"

#include "app/updater/CTZUHTTPSession.h"
#include "framework/core/gCCmdTarget.h"

#include "framework/core/gCStringTable.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/core/CBackdrop.h"

gCString gUpdaterText(int64_t textId)
{
    const CAppBase* app = CAppBase::Get();
    // Without an application, or with an id outside 0 to UINT32_MAX, the miss text comes back; an
    // id above 2147483647 reaches GetString as the negative int32_t with the same 32 bits.
    if (!app || textId < 0 || textId > int64_t(UINT32_MAX)) return gCString(kStringTableMiss);
    return app->GetString(int32_t(uint32_t(textId)), 0);
}

void gFlushMainWindow()
{
    CWindowBase* window = CAppBase::GetMainWindow();
    if (CBackdrop* root = gBackdropOf(window)) root->Flush();
}

gCString gUnlinkedText(const gCString& text)
{
    gCString plain = text;
    (void)plain.ReplaceChar(u'|', u'\u00A6');
    return plain;
}

int32_t gSendStatusLine(gCCmdTarget& sender, uint32_t message, const gCString& text, uint32_t colour)
{
    // The value points at this frame's line and at text, so the receiver may use them only while
    // the send lasts.
    UpdateStatusLine line{&text, colour};
    return sender.SendToBackdrop(message, &sender, gMessageValue(&line));
}
