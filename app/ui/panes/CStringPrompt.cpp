/*
 * Builds and runs the one-line text prompt. OnCreate hooks Enter and Escape on the root and on the
 * entry, sets up OK and Cancel to fade out, drops the captions for Japanese and attaches a
 * CTZ2TextEdit to the field widget. Each showing receives only the address of a
 * CStringPromptSetup. With it, OnShowing sets the label, moves the root, fits the prompt to the
 * label, keeps it inside the window, draws frame and glow, then widens field and entry and fills
 * the entry. OnShown gives the entry focus. OnHiding sends the entry's text to the owner only when
 * the answer is the OK id.
 */
#include "app/ui/panes/CStringPrompt.h"

#include <algorithm>

#include "app/ui/panes/CTZ2TextEdit.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "app/ui/panes/gPromptLayout.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CMaskWidget.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/text/CTextRenderer.h"

namespace {
constexpr int32_t kEnter = 13;
constexpr int32_t kEscape = 27;
constexpr int32_t kPromptSound = 2;
// Added to each caption's top when the interface is Japanese, so SetY moves it 7 down from where
// the resource puts it.
constexpr int32_t kJapaneseCaptionDrop = 7;

// OnCreate registers gMessageValue(this) with both key handlers, so the user value they receive
// turns back into this prompt.
CStringPrompt* PromptOf(int64_t user) { return gMessagePointer<CStringPrompt>(user); }
} // namespace

CStringPrompt::CStringPrompt()
{
    resourceId = kResourceId;
    widgetKind = kPaneImWidget;
    modal = 1;
}

// field is null until OnCreate allocates it; it is deleted here even when a later step of OnCreate
// failed.
CStringPrompt::~CStringPrompt() { delete field; }

CTxEdWidget* CStringPrompt::Entry() const
{
    // Null before OnCreate attaches the field, and also when the field's child 4131 is missing or
    // is not an editable text widget.
    return field ? dynamic_cast<CTxEdWidget*>(field->GetLabelWidget()) : nullptr;
}

int32_t CStringPrompt::OnCreate()
{
    (void)root->SetKeyDownHandler(&CStringPrompt::OnKey, gMessageValue(this));
    // A non-zero result ends OnCreate before the field exists, so Entry stays null and every
    // showing then fails.
    if (int32_t rc = buttons.Setup({{kOkId, 1, kPromptHideFading}, {kCancelId, 2, kPromptHideFading}})) return rc;
    if (gInterfaceLanguageTextId() == kTextLanguageJapanese) {
        for (int32_t id : {kOkCaptionId, kCancelCaptionId}) {
            if (CWidget* caption = root->FindById(id)) (void)caption->SetY(caption->frameRect.top + kJapaneseCaptionDrop, 0);
        }
    }
    field = new CTZ2TextEdit();
    // If the field widget is missing below, field stays allocated, and the destructor frees it.
    if (!field) return kResultCreateFailed;
    CWidget* fieldWidget = root->FindById(kFieldId);
    if (!fieldWidget) return kResultResourceNotFound;
    // Control id -1 makes the field take the field widget's own id.
    if (int32_t rc = field->Attach(fieldWidget, this, nullptr, -1)) return rc;
    // The entry gets its own handler because, while it has focus, its keys would otherwise not
    // reach the root's handler.
    if (CWidget* entry = field->GetLabelWidget())
        (void)entry->SetKeyDownHandler(&CStringPrompt::OnEntryKey, gMessageValue(this));
    return kResultSuccess;
}

gCString CStringPrompt::LabelText(const CStringPromptSetup& setup)
{
    if (!setup.labelText.IsEmpty()) return setup.labelText;
    CAppBase* app = CAppBase::Get();
    if (setup.textId == -1 || !app) return gCString();
    gCString text = app->GetString(setup.textId, 0);
    // The string table answers an unknown id with a text that begins with "%".
    if (text.View().starts_with(u"%")) return gCString();
    return text;
}

int32_t CStringPrompt::FitToLabel(CWidget* label)
{
    CBackdrop* backdrop = GetBackdrop();
    // Without a backdrop the prompt may use 420, the widest prompt plus one margin.
    const int32_t room = backdrop ? backdrop->GetWidth() : kMaxWidth + kMargin;
    return gFitPromptToLabel(root, label, room, {kMinWidth, kMaxWidth, kMargin, kHeight, kBelowLabel});
}

int32_t CStringPrompt::OnShowing(int32_t, int32_t, int64_t param)
{
    CWidget* label = root->FindById(kLabelId);
    if (!label) return kResultResourceNotFound;
    const auto* setup = gMessagePointer<const CStringPromptSetup>(param);
    // A null setup ends the showing before anything changes.
    if (!setup) return kResultBadParameter;

    buttons.ResetGlow();
    const gCString text = LabelText(*setup);
    if (auto* textLabel = dynamic_cast<CTxWidget*>(label)) (void)textLabel->SetText(text, 0, text.IsEmpty() ? 0 : 1);
    // Both coordinates must be set: {120, -1} leaves the root where it is.
    if (setup->position.x != -1 && setup->position.y != -1) (void)root->SetPositionPoint(setup->position, 0);

    // The size fitted here is what the next two steps use to keep the prompt inside and to draw
    // its frame.
    if (int32_t rc = FitToLabel(label)) return rc;
    // Asked for at the pointer, the prompt would reach past the window near its edges.
    gKeepPromptInside(root);
    if (int32_t rc = CPromptButtons::DrawFrame(root)) return rc;

    if (int32_t rc = gShapeButtonPairGlow(buttons, root, kOkId, kCancelId, 0)) return rc;
    const int32_t rw = root->GetWidth();
    if (auto* labelMask = dynamic_cast<CMaskWidget*>(label)) (void)labelMask->RefreshEffects(0);

    CTxEdWidget* entry = Entry();
    if (field) {
        field->SetLabelNumeric(setup->digitsOnly ? 1 : 0, setup->digitsOnly != 0);
        CWidget* fieldWidget = field->GetWidget();
        // The entry spans the field, as far from its right edge as from its left: the shared entry
        // is sized for the narrow text field, not for this one.
        const int32_t inset = entry ? 2 * entry->frameRect.left : 0;
        (void)fieldWidget->SetSize(rw - kMargin, fieldWidget->GetHeight(), 0);
        if (entry) (void)entry->SetSize(fieldWidget->GetWidth() - inset, entry->GetHeight(), 0);
        (void)field->BuildImages(0);
    }
    // Reached after sizing, so a missing entry fails the showing with the field already laid out.
    if (!entry) return kResultCreateFailed;
    (void)entry->SetText(setup->initialText, 1, 1);
    (void)SendToBackdrop(kMsgPlayInterfaceSound, this, kPromptSound);
    return kResultSuccess;
}

int32_t CStringPrompt::OnShown()
{
    if (CTxEdWidget* entry = Entry()) entry->ClaimFocus(1);
    return kResultSuccess;
}

int32_t CStringPrompt::OnHiding(int64_t param)
{
    gCString text;
    if (CTxEdWidget* entry = Entry()) (void)entry->GetTextString(text);
    // Escape hides with 0, so only Enter or OK sends. text lives on this stack, so the owner must
    // copy it during the call.
    if (param == kOkId && owner) (void)owner->OnMessage(kMsgPromptTextEntered, this, gMessageValue(&text), kMessageCommand);
    return kResultSuccess;
}

int32_t CStringPrompt::ShowPrompt(const CStringPromptSetup& setup, gCCmdTarget* asker)
{
    // The setup's address is all that travels, so setup must stay alive until Show returns.
    return Show(1, 1, gMessageValue(&setup), asker);
}

bool CStringPrompt::CloseByKey(int32_t key, int32_t* result)
{
    if (key == kEnter) *result = Hide(1, 1, kOkId);
    else if (key == kEscape) *result = Hide(1, 1, 0);
    else return false;
    return true;
}

// Claims every key that reaches the root, closing ones or not, and returns the hiding's result for
// Enter and Escape.
int32_t CStringPrompt::OnKey(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key)
{
    if (handledBy) *handledBy = widget;
    int32_t result = kResultSuccess;
    (void)PromptOf(user)->CloseByKey(key, &result);
    return result;
}

int32_t CStringPrompt::OnEntryKey(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key)
{
    int32_t result = kResultSuccess;
    if (PromptOf(user)->CloseByKey(key, &result)) {
        if (handledBy) *handledBy = widget;
        return result;
    }
    // Other keys are left unclaimed and go to the entry's own key handling, so typing still edits
    // the text.
    if (handledBy) *handledBy = nullptr;
    return widget->OnKeyDown(handledBy, key);
}
