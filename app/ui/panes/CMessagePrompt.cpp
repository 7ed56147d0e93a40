/*
 * A modal prompt that shows a caption, a message and one to three answer buttons chosen by the low
 * four bits of the style, and records which answer closed it. OnShowing takes the question from
 * its parameter, resets answer and the glow, sets both texts and calls Arrange. Arrange sizes the
 * pane to the text within width limits and places the buttons. Every close passes a button id to
 * Hide, whether from a button or from OnKey, and OnHiding turns that id back into an answer.
 */
#include "app/ui/panes/CMessagePrompt.h"

#include <algorithm>
#include <string_view>

#include "app/ui/panes/gPromptLayout.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"
#include "framework/widgets/text/CTextRenderer.h"

namespace {
using Boxes = platform::MessageBoxes;

constexpr int32_t kEnter = 13;
constexpr int32_t kEscape = 27;
constexpr int32_t kPromptSound = 2;
constexpr int32_t kEdge = 10; // between the buttons and the prompt's edges, and between buttons

CMessagePrompt* PromptOf(int64_t user) { return gMessagePointer<CMessagePrompt>(user); }

// Any other id, such as a hide with no button, gives 0.
int32_t AnswerOfButton(int64_t id)
{
    switch (id) {
    case CMessagePrompt::kOkId: return Boxes::kAnswerOk;
    case CMessagePrompt::kCancelId: return Boxes::kAnswerCancel;
    case CMessagePrompt::kYesId: return Boxes::kAnswerYes;
    case CMessagePrompt::kNoId: return Boxes::kAnswerNo;
    default: return 0;
    }
}

// The inverse of AnswerOfButton; kAnswerOk and any unknown answer give the OK button.
int32_t ButtonOfAnswer(int32_t answer)
{
    switch (answer) {
    case Boxes::kAnswerCancel: return CMessagePrompt::kCancelId;
    case Boxes::kAnswerYes: return CMessagePrompt::kYesId;
    case Boxes::kAnswerNo: return CMessagePrompt::kNoId;
    default: return CMessagePrompt::kOkId;
    }
}

// The widest line of a text that may hold line breaks.
int32_t WidestLine(CTextRenderer& renderer, const gCString& text)
{
    const std::u16string_view all = text.View();
    int32_t widest = 0;
    size_t start = 0;
    // The <= yields an empty last line after a trailing break, and one empty line for empty text;
    // "ab\n" is measured as "ab" and "".
    while (start <= all.size()) {
        size_t end = all.find(u'\n', start);
        if (end == std::u16string_view::npos) end = all.size();
        const std::u16string line(all.substr(start, end - start));
        widest = std::max(widest, renderer.GetTextWidth(gCString(line.c_str())));
        start = end + 1;
    }
    return widest;
}
} // namespace

CMessagePrompt::CMessagePrompt()
{
    resourceId = kResourceId;
    widgetKind = kPaneImWidget;
    modal = 1;
}

int32_t CMessagePrompt::DefaultAnswer(uint32_t style)
{
    const uint32_t kind = style & 0xF;
    return kind == Boxes::kYesNo || kind == Boxes::kYesNoCancel ? Boxes::kAnswerYes : Boxes::kAnswerOk;
}

// The answer given when the prompt closes without a choice: Cancel where it is offered, No for
// yes/no, otherwise OK.
int32_t CMessagePrompt::SafeAnswer(uint32_t style)
{
    switch (style & 0xF) {
    case Boxes::kOkCancel:
    case Boxes::kYesNoCancel: return Boxes::kAnswerCancel;
    case Boxes::kYesNo: return Boxes::kAnswerNo;
    default: return Boxes::kAnswerOk;
    }
}

// The ids run left to right in the order Arrange places them, so the last one, the default answer,
// lands at the right; slots past the count are left untouched.
int32_t CMessagePrompt::ButtonsOf(uint32_t style, int32_t (&ids)[3])
{
    switch (style & 0xF) {
    case Boxes::kOkCancel:
        ids[0] = kCancelId;
        ids[1] = kOkId;
        return 2;
    case Boxes::kYesNo:
        ids[0] = kNoId;
        ids[1] = kYesId;
        return 2;
    case Boxes::kYesNoCancel:
        ids[0] = kCancelId;
        ids[1] = kNoId;
        ids[2] = kYesId;
        return 3;
    default:
        ids[0] = kOkId;
        return 1;
    }
}

int32_t CMessagePrompt::OnCreate()
{
    (void)root->SetKeyDownHandler(&CMessagePrompt::OnKey, gMessageValue(this));
    // OK and Yes share a glow: they stand in one place and never show together.
    return buttons.Setup({{kOkId, 1, kPromptHideAtOnce},
                          {kCancelId, 2, kPromptHideAtOnce},
                          {kYesId, 1, kPromptHideAtOnce},
                          {kNoId, 3, kPromptHideAtOnce}});
}

int32_t CMessagePrompt::Arrange(CWidget* title, CWidget* text)
{
    auto* titleText = dynamic_cast<CTxWidget*>(title);
    auto* messageText = dynamic_cast<CTxWidget*>(text);
    CTextRenderer* titleFace = titleText ? titleText->GetRenderer() : nullptr;
    CTextRenderer* messageFace = messageText ? messageText->GetRenderer() : nullptr;
    gCString titleWords;
    gCString messageWords;
    if (titleText) (void)titleText->GetTextString(titleWords);
    if (messageText) (void)messageText->GetTextString(messageWords);

    int32_t ids[3] = {};
    const int32_t count = ButtonsOf(style, ids);
    // Every button must fit with kEdge around and between them; three buttons 80 wide would need
    // 3*80 + 4*10 = 280 unless kMinWidth is larger.
    const int32_t least = std::max(kMinWidth, count * kButtonWidth + (count + 1) * kEdge);
    CBackdrop* backdrop = GetBackdrop();
    const int32_t room = backdrop ? backdrop->GetWidth() : kMaxWidth + kMargin;
    // most never falls below least, so std::clamp gets ordered bounds even on a narrow backdrop;
    // without a backdrop, room makes most equal kMaxWidth.
    const int32_t most = std::max(least, std::min(kMaxWidth, room - kMargin));
    int32_t wanted = 0;
    if (titleFace) wanted = std::max(wanted, titleFace->GetTextWidth(titleWords));
    if (messageFace) wanted = std::max(wanted, WidestLine(*messageFace, messageWords));
    const int32_t width = std::clamp(wanted + kPromptLineSlack + kMargin, least, most);
    const int32_t inner = width - kMargin;
    if (messageFace) {
        // The prompt breaks its own lines: at spaces, never inside a name.
        messageWords = gBreakPromptLines(messageWords, inner,
                                         [messageFace](const gCString& line) { return messageFace->GetTextWidth(line); });
        // The broken text is set back first, so the height measured below is that of the lines
        // actually shown.
        if (int32_t rc = messageText->SetText(messageWords, 0, 0)) return rc;
    }

    if (int32_t rc = title->SetSize(inner, title->GetHeight(), 0)) return rc;
    const int32_t textHeight = messageFace ? std::max(messageFace->GetTextHeight(messageWords, inner), 0) : 0;
    if (int32_t rc = text->SetSize(inner, textHeight, 0)) return rc;
    // The height runs from the text's top through its lines, the gap, one button row and the
    // bottom edge.
    const int32_t height = text->frameRect.top + textHeight + kButtonGap + kButtonHeight + kEdge;
    if (int32_t rc = root->SetSize(width, height, 0)) return rc;

    // The default answer at the right, the first of the others at the left, a third beside the default.
    const int32_t y = height - kEdge - kButtonHeight;
    // Row count-1 gives each button's x in ids order: one at the right; two at the left and right;
    // three at the left, just left of the right one, and at the right.
    const int32_t places[3][3] = {{width - kEdge - kButtonWidth, 0, 0},
                                  {kEdge, width - kEdge - kButtonWidth, 0},
                                  {kEdge, width - 2 * (kEdge + kButtonWidth), width - kEdge - kButtonWidth}};
    // All four buttons are hidden first so that none left over from an earlier style stays shown.
    for (int32_t id : {kOkId, kCancelId, kYesId, kNoId}) {
        if (CWidget* button = buttons.Button(id)) button->SetShown(0, 0);
    }
    for (int32_t i = 0; i < count; ++i) {
        CWidget* button = buttons.Button(ids[i]);
        if (!button) return kResultResourceNotFound;
        if (int32_t rc = button->SetPosition(places[count - 1][i], y, 0)) return rc;
        button->SetShown(1, 0);
        // Each glow rises around its own button.
        if (auto* glow = dynamic_cast<CWidgetEffectGradient*>(buttons.GlowOf(ids[i]))) {
            // Glow centres are fractions of the pane's size; a button spanning x 190..270 in a
            // pane 280 wide centres at 230/280, about 0.82.
            const gCRect& b = button->frameRect;
            (void)glow->SetCentreX(float(b.left + b.right) / 2.0f / float(width), 0);
            (void)glow->SetCentreY(float(b.top + b.bottom) / 2.0f / float(height), 0);
        }
    }
    if (int32_t rc = CPromptButtons::DrawFrame(root)) return rc;
    // Pairs the glows of the leftmost and rightmost buttons; with one button both ids are the
    // same.
    if (int32_t rc = gShapeButtonPairGlow(buttons, root, ids[0], ids[count - 1], 0)) return rc;
    // The middle button's glow takes the strip above the buttons and the area to its left.
    if (count == 3) {
        const gCRect& b = buttons.Button(ids[1])->frameRect;
        if (int32_t rc = buttons.ShapeGlow(ids[1], {0, 0, width, b.top}, {0, b.top, b.left, height}, 0)) return rc;
    }
    return kResultSuccess;
}

int32_t CMessagePrompt::OnShowing(int32_t, int32_t, int64_t param)
{
    const auto* question = gMessagePointer<const CQuestion>(param);
    if (!question) return kResultBadParameter;
    CWidget* title = root->FindById(kTitleId);
    CWidget* text = root->FindById(kTextId);
    if (!title || !text) return kResultResourceNotFound;
    style = question->style;
    // Cleared so the answer of an earlier prompt is not read before this one closes.
    answer = 0;
    buttons.ResetGlow();
    if (auto* t = dynamic_cast<CTxWidget*>(title)) (void)t->SetText(question->caption, 0, 1);
    if (auto* t = dynamic_cast<CTxWidget*>(text)) (void)t->SetText(question->text, 0, 1);
    if (int32_t rc = Arrange(title, text)) return rc;
    (void)SendToBackdrop(kMsgPlayInterfaceSound, this, kPromptSound);
    return kResultSuccess;
}

int32_t CMessagePrompt::OnHiding(int64_t param)
{
    answer = AnswerOfButton(param);
    // An id that maps to no answer counts as closing without a choice.
    if (answer == 0) answer = SafeAnswer(style);
    return kResultSuccess;
}

int32_t CMessagePrompt::OnKey(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key)
{
    // Every key stays with the prompt while it is up.
    if (handledBy) *handledBy = widget;
    CMessagePrompt* prompt = PromptOf(user);
    // Both keys go through ButtonOfAnswer so that OnHiding maps them back to the same answer;
    // Escape on yes/no passes kNoId, which becomes kAnswerNo.
    if (key == kEnter) return prompt->Hide(0, 1, ButtonOfAnswer(DefaultAnswer(prompt->style)));
    if (key == kEscape) return prompt->Hide(0, 1, ButtonOfAnswer(SafeAnswer(prompt->style)));
    return kResultSuccess;
}
