/*
 * Draws the disc, first rebuilding a stale picture; a failed rebuild returns its error and nothing
 * is drawn.
 */
#include "app/ui/panes/CTZ2DiscWidget.h"

int32_t CTZ2DiscWidget::Draw(const gCRect* local, CImageBase* target, int32_t alpha)
{
    if (dirty)
        if (int32_t rc = RebuildImage()) return rc;
    return CImWidget::Draw(local, target, alpha);
}

void CTZ2DiscWidget::Changed(int32_t flush)
{
    dirty = 1;
    Redraw(flush);
}
