#include "app/ui/panes/gPromptLayout.h"

#include <algorithm>

#include "app/ui/panes/CPromptButtons.h"
#include "framework/core/gResult.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/text/CTextRenderer.h"

int32_t gShapeButtonPairGlow(CPromptButtons& buttons, CWidget* root, int32_t leftId, int32_t rightId, int32_t update)
{
    const int32_t rw = root->GetWidth();
    const int32_t rh = root->GetHeight();
    if (CWidget* left = buttons.Button(leftId)) {
        const gCRect& b = left->frameRect;
        if (int32_t rc = buttons.ShapeGlow(leftId, {0, 0, rw, b.top}, {0, b.top, b.left, rh}, update)) return rc;
    }
    if (CWidget* right = buttons.Button(rightId)) {
        const gCRect& b = right->frameRect;
        if (int32_t rc = buttons.ShapeGlow(rightId, {0, 0, rw, b.top}, {b.right, b.top, rw, rh}, update)) return rc;
    }
    return kResultSuccess;
}

int32_t gFitPromptToLabel(CWidget* root, CWidget* label, int32_t room, const CPromptLabelFit& fit)
{
    auto* text = dynamic_cast<CTxWidget*>(label);
    CTextRenderer* renderer = text ? text->GetRenderer() : nullptr;
    gCString words;
    if (text) (void)text->GetTextString(words);
    const int32_t textWidth = renderer ? renderer->GetTextWidth(words) : 0;
    auto wrappedHeight = [&](int32_t width) { return renderer ? renderer->GetTextHeight(words, width) : 0; };

    const int32_t maxWidth = std::min(room - fit.margin, fit.maxWidth);
    const int32_t wanted = textWidth + fit.margin;
    if (wanted <= fit.minWidth) {
        if (int32_t rc = root->SetSize(fit.minWidth, fit.height, 0)) return rc;
        return label->SetSize(fit.minWidth - fit.margin, wrappedHeight(textWidth), 0);
    }
    if (wanted <= maxWidth) {
        if (int32_t rc = root->SetSize(wanted, fit.height, 0)) return rc;
        return label->SetSize(wanted, wrappedHeight(textWidth), 0);
    }
    const int32_t labelHeight = wrappedHeight(maxWidth - fit.margin);
    if (int32_t rc = root->SetSize(maxWidth, label->frameRect.top + fit.belowLabel + labelHeight, 0)) return rc;
    return label->SetSize(maxWidth - fit.margin, labelHeight, 0);
}
