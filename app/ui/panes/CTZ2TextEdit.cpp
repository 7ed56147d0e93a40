/*
 * Dresses a text field. Setup lowers the editable child's text by an amount that depends on the
 * interface language, sends presses on the surrounding frame to that child, and then draws the
 * frame. BuildImages three-slices the cached frame resource into the widget's image. When slicing
 * fails it fills the image with opaque white. OnFramePress converts the frame's local point into
 * the child's coordinates before handing the press on.
 */
#include "app/ui/panes/CTZ2TextEdit.h"

#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/text/CTextRenderer.h"

namespace {
constexpr float kTextDrop = 0.5f;
constexpr float kJapaneseTextDrop = 7.0f;
} // namespace

int32_t CTZ2TextEdit::Setup(const void*)
{
    if (auto* edit = dynamic_cast<CTxEdWidget*>(GetLabelWidget())) {
        CTextRenderer* renderer = edit->GetTextRenderer();
        renderer->offsetX = 0.0f;
        // The Japanese interface lowers the text by 7.0 instead of 0.5. The x offset is reset to 0
        // in both cases.
        renderer->offsetY = gInterfaceLanguageTextId() == kTextLanguageJapanese ? kJapaneseTextDrop : kTextDrop;
        // The frame never takes the focus from its text.
        (void)widget->SetTakesFocus(0);
        // The control itself is the message value, which OnFramePress turns back into the control
        // through gMessagePointer.
        widget->SetLButtonDownHandler(&CTZ2TextEdit::OnFramePress, gMessageValue(this));
    }
    return BuildImages(0);
}

int32_t CTZ2TextEdit::OnFramePress(int64_t user, CWidget* frame, CWidget** handledBy, const gCPoint* local)
{
    auto* edit = dynamic_cast<CTxEdWidget*>(gMessagePointer<CTZ2TextEdit>(user)->GetLabelWidget());
    // Presses are left alone unless the text is a direct child of the pressed frame, because only
    // then is its frameRect in the frame's coordinates.
    if (!edit || !local || edit->parent != frame) return kResultSuccess;
    // Example: a press at (40, 12) on the frame, with the text's top-left at (8, 4), reaches the
    // text as (32, 8).
    const gCPoint at = *local - edit->frameRect.TopLeft();
    edit->ClaimFocus(1);
    return edit->OnLButtonDown(handledBy, &at);
}

int32_t CTZ2TextEdit::BuildImages(int32_t flush)
{
    auto* target = dynamic_cast<CImWidget*>(widget);
    if (!target || !target->GetImage()) return kResultSuccess;
    CImage* frame = gGetCachedImageResource<CImage>(kTextEditFrameId, nullptr, nullptr);
    if (!frame) return kResultResourceNotFound;
    (void)target->DecompressImage();
    CImageBase* image = target->GetImage();
    if (gDrawThreeSlice(image, frame, true, true) != kResultSuccess) {
        // A field that cannot have its frame is still a field: plain white.
        CImNav nav(image, nullptr);
        // The white fill is tried only when the navigator can reach the image's first row.
        if (nav.Row(0)) nav.Fill(0xFFFFFFFFu);
    }
    (void)target->CompressImage();
    (void)target->RefreshEffects(flush);
    return kResultSuccess;
}
