#include "app/ui/panes/CSavePrompt.h"

#include "app/ui/panes/gInterfaceLanguage.h"
#include "app/ui/panes/gPromptLayout.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

namespace {
constexpr int32_t kPromptSound = 2;
constexpr int32_t kAnswerSound = 3;
constexpr float kSmallestLineSize = 10.0f;

// A font size and a place for the two question lines.
struct LinesLayout {
    float size = 0.0f;
    int32_t x = 0;
    int32_t firstY = 0;
    int32_t secondY = 0;
};

bool LinesLayoutFor(int64_t language, LinesLayout* out)
{
    switch (language) {
    case kTextLanguageFrench:
    case kTextLanguageJapanese:
    case kTextLanguageGreek:
        *out = {16.0f, 8, 18, 44};
        return true;
    case kTextLanguageGerman:
    case kTextLanguageRussian:
    case kTextLanguagePortuguese:
    case kTextLanguageLatinSpanish:
        *out = {18.0f, 15, 15, 43};
        return true;
    default:
        return false;
    }
}

// A font size and a y for the button captions. The German, Dutch and Russian captions keep the
// resource's size, as the English ones do: a caption twice that size fills its button.
bool CaptionLayoutFor(int64_t language, float* size, int32_t* y)
{
    switch (language) {
    case kTextLanguageJapanese:
        *size = 22.0f;
        *y = 7;
        return true;
    default:
        return false;
    }
}

void SetFontSize(CWidget* widget, float size)
{
    if (auto* text = dynamic_cast<CTxWidget*>(widget)) (void)text->SetPointSize(size, 1, 0);
}

// A question line whose text would reach the box's right edge gets a smaller size, half a point at a
// time, until it keeps the prompts' room free there.
void KeepClearOfTheEdge(CWidget* widget, int32_t boxWidth)
{
    auto* text = dynamic_cast<CTxWidget*>(widget);
    if (!text) return;
    gCString words;
    (void)text->GetTextString(words);
    const int32_t room = boxWidth - widget->frameRect.left - kPromptLineSlack;
    float size = text->GetPointSize();
    while (size > kSmallestLineSize && text->GetRenderer()->GetTextWidth(words) > room) {
        size -= 0.5f;
        SetFontSize(widget, size);
    }
}

CSavePrompt* PromptOf(int64_t user) { return gMessagePointer<CSavePrompt>(user); }
} // namespace

CSavePrompt::CSavePrompt()
{
    resourceId = kResourceId;
    widgetKind = kPaneImWidget;
    modal = 1;
}

void CSavePrompt::AdjustForLanguage()
{
    const int64_t language = gInterfaceLanguageTextId();
    LinesLayout lines;
    if (LinesLayoutFor(language, &lines)) {
        const struct {
            int32_t id;
            int32_t y;
        } placed[] = {{kFirstLineId, lines.firstY}, {kSecondLineId, lines.secondY}};
        for (const auto& line : placed) {
            CWidget* widget = root->FindById(line.id);
            if (!widget) continue;
            SetFontSize(widget, lines.size);
            (void)widget->SetPosition(lines.x, line.y, 0);
        }
    }
    for (int32_t id : {kFirstLineId, kSecondLineId}) KeepClearOfTheEdge(root->FindById(id), root->GetWidth());
    float captionSize = 0.0f;
    int32_t captionY = 0;
    if (!CaptionLayoutFor(language, &captionSize, &captionY)) return;
    for (int32_t id : {kYesId, kNoId, kCancelId}) {
        CWidget* button = buttons.Button(id);
        CWidget* caption = button && button->GetChildCount() > 0 ? button->GetChild(0) : nullptr;
        if (!caption) continue;
        SetFontSize(caption, captionSize);
        (void)caption->SetY(captionY, 0);
    }
}

int32_t CSavePrompt::OnCreate()
{
    (void)root->SetKeyDownHandler(&CSavePrompt::OnKey, gMessageValue(this));
    if (int32_t rc = CPromptButtons::DrawFrame(root)) return rc;
    if (int32_t rc = buttons.Setup({{kYesId, 1, kPromptHideAtOnce},
                                    {kNoId, 2, kPromptHideAtOnce},
                                    {kCancelId, 3, kPromptHideFading}}))
        return rc;
    AdjustForLanguage();

    // The buttons stand side by side along the bottom edge; each glow shows only around its own.
    const int32_t rw = root->GetWidth();
    const int32_t rh = root->GetHeight();
    for (int32_t id : {kYesId, kNoId, kCancelId}) {
        CWidget* button = buttons.Button(id);
        const int32_t bw = button->GetWidth();
        const int32_t bh = button->GetHeight();
        gCRect a{0, 0, bw, rh - bh};
        gCRect b{bw, 0, rw, rh};
        if (id == kNoId) {
            a = {0, 0, bw, rh};
            b = {rw - bw, 0, rw, rh};
        } else if (id == kCancelId) {
            a = {rw - bw, 0, rw, rh - bh};
            b = {0, 0, rw - bw, rh};
        }
        if (int32_t rc = buttons.ShapeGlow(id, a, b, 1)) return rc;
    }
    return kResultSuccess;
}

int32_t CSavePrompt::OnShowing(int32_t, int32_t, int64_t param)
{
    // A second request while the first one fades in leaves the question as it is.
    if (asking) return kPaneVeto;
    asking = 1;
    contextValue = int32_t(uint32_t(uint64_t(param) & 0xFFFFFFFFu));
    buttons.ResetGlow();
    (void)SendToBackdrop(kMsgPlayInterfaceSound, this, kPromptSound);
    return kResultSuccess;
}

int32_t CSavePrompt::OnHiding(int64_t param)
{
    asking = 0;
    uint32_t answer = 0;
    switch (param) {
    case kYesId: answer = kMsgSaveAnswerSave; break;
    case kNoId: answer = kMsgSaveAnswerDiscard; break;
    case kCancelId: answer = kMsgSaveAnswerCancel; break;
    default: return kPaneNoHidden; // closed from outside: no answer
    }
    (void)SendToBackdrop(kMsgPlayInterfaceSound, this, kAnswerSound);
    const int32_t r = SendToBackdrop(answer, this, int64_t(contextValue));
    return r != 0 && r != kPaneNoHidden ? r : kPaneNoHidden;
}

int32_t CSavePrompt::OnKey(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key)
{
    if (handledBy) *handledBy = widget;
    CSavePrompt* prompt = PromptOf(user);
    switch (key) {
    case 13:
    case 'Y':
    case 'y':
        return prompt->Hide(0, 1, kYesId);
    case 'N':
    case 'n':
        return prompt->Hide(0, 1, kNoId);
    case 27:
        return prompt->Hide(1, 1, kCancelId);
    default:
        return kResultSuccess;
    }
}
