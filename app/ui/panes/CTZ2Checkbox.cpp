/*
 * Sets a check box's label from the string table by the widget's id, and turns a completed click
 * into kMsgCheckBoxClicked. The message carries 1 when the mark's list index is 0, and 0
 * otherwise.
 */
#include "app/ui/panes/CTZ2Checkbox.h"

#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"

int32_t CTZ2Checkbox::Setup(const void*)
{
    widget->SetLButtonDownHandler(OnLeftPress, gMessageValue(this));
    if (auto* label = dynamic_cast<CTxWidget*>(widget->FindById(kCheckBoxLabelId))) {
        gCString text;
        if (WidgetText(&text)) (void)label->SetText(text, 1, 0);
    }
    return kResultSuccess;
}

int32_t CTZ2Checkbox::OnLeftPress(int64_t user, CWidget*, CWidget** handledBy, const gCPoint* local)
{
    auto* self = gMessagePointer<CTZ2Checkbox>(user);
    // No press message and no veto: only a click counts.
    if (!self->RunPress(0, local, kPrimaryButton, handledBy, nullptr)) return kResultSuccess;
    auto* mark = dynamic_cast<CImWidget*>(self->widget->FindById(kCheckBoxMarkId));
    const int32_t shown = mark ? mark->GetListIndex() : 0;
    // Example: list index 2 is not 0, so the box asks for 0.
    return self->SendToOwner(kMsgCheckBoxClicked, int64_t(shown == 0 ? 1 : 0));
}
