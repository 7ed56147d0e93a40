/*
 * Switches the widget's active flag only when the asked state differs from the current one, then
 * flushes on request; with no widget, both calls return 0.
 */
#include "app/ui/panes/CTZ2DiscControl.h"

#include "framework/widgets/core/CWidget.h"

int32_t CTZ2DiscControl::SetEnabled(int32_t enabled, int32_t, int32_t flush)
{
    if (!widget || (enabled != 0) == (IsEnabled() != 0)) return 0;
    widget->SetActive(enabled);
    if (flush) widget->Flush();
    return 0;
}

int32_t CTZ2DiscControl::IsEnabled() const { return widget ? widget->IsActive() : 0; }
