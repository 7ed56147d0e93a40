#include "app/ui/backdrop/CTZ2About.h"

#include <algorithm>
#include <initializer_list>

#include "app/ui/panes/gDialLayout.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "app/ui/panes/gPromptLayout.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gCRandom.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gFrostImage.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"
#include "framework/widgets/text/CTextRenderer.h"

namespace {

// Both stay null until the setters run; LanguageCode then falls back to EN and
// LoadProviderResources does nothing.
gAboutLanguageCodeSource gLanguageCodeSource = nullptr;
gAboutLanguageFolderSource gLanguageFolderSource = nullptr;

} // namespace

CTZ2About::CTZ2About()
{
    resourceId = kResourceId;
    tabId = -1;
    widgetKind = kPaneImWidget;
    modal = 1;
}

void CTZ2About::SetLanguageCodeSource(gAboutLanguageCodeSource source) { gLanguageCodeSource = source; }
void CTZ2About::SetLanguageFolderSource(gAboutLanguageFolderSource source) { gLanguageFolderSource = source; }
gAboutLanguageFolderSource CTZ2About::GetLanguageFolderSource() { return gLanguageFolderSource; }

gCString CTZ2About::LanguageCode()
{
    gCString code = gLanguageCodeSource ? gLanguageCodeSource() : gCString(u"EN");
    if (code.IsEmpty() || code.View() == u"??") return gCString(u"EN");
    return code;
}

gCString CTZ2About::ProviderLogoText(const gCStringTable& table, const gCString& code)
{
    gCString name(u"OEM_LogoString_");
    (void)name.Append(code.View() == u"??" ? gCString(u"EN") : code);
    gCString text = table.GetStringPartByName(name, 0);
    if (gIsMissingText(text)) text = table.GetStringPartByName(gCString(u"OEM_LogoString"), 0);
    return text;
}

int32_t CTZ2About::DrawBackground(CImage* window, int32_t width, int32_t height, CImage* target)
{
    // With nothing to frost from or into, it succeeds without drawing.
    if (!window || !target || width <= 0 || height <= 0) return kResultSuccess;
    // A window too small to shrink keeps the background it had.
    if (target->width < 2 || target->height < 3) return kResultSuccess;
    // Blurs the window image into the target with kBackgroundBlurRadius and returns that call's
    // result.
    return gFrostImage(window, target, kBackgroundBlurRadius);
}

// ---- Creation ----

namespace {

constexpr int32_t kTitleBoxId = 1110;
constexpr int32_t kTitleLineId = 1111;
constexpr int32_t kTableBoxId = 1120;
constexpr int32_t kTextBoxId = 1130;
constexpr int32_t kInfoBoxId = 1150;
constexpr int32_t kCloseButtonId = 1160;
constexpr int32_t kTableLabelId = 1121;
constexpr int32_t kTableValueId = 1125;
// Four rows: labels at ids 1121 to 1124 and values at 1125 to 1128.
constexpr int32_t kTableRows = 4;
constexpr int32_t kInfoLineId = 1151;
constexpr int32_t kInfoLine2Id = 1152;
constexpr int32_t kInfoLine3Id = 1153;
constexpr int32_t kParagraphId = 1154;
// The width the info paragraph is broken to and sized to.
constexpr int32_t kParagraphWidth = 380;
constexpr int32_t kLogoId = 1101;
constexpr int32_t kHiddenId = 15;
// The vertical gap between stacked boxes in LayBoxes.
constexpr int32_t kBoxGap = 10;
// The second extra widget is found at kExtraId + 2.
constexpr int32_t kExtraId = 1102;
constexpr int32_t kGlowOverlay = 1;
// The glow opacity the tween heads for while the pointer is over the close button; otherwise it
// heads for 0.
constexpr float kGlowHover = 80.0f;
// Key codes that close the pane from OnRootKeyDown.
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;

// Draws the frame picture nine-sliced into an image widget's own image.
void Frame(CWidget* widget, CImage* frame)
{
    // Only image widgets that have an image are framed; any other widget is left as it is.
    auto* face = dynamic_cast<CImWidget*>(widget);
    if (!face || !face->GetImage()) return;
    (void)face->DecompressImage();
    (void)gDrawNineSlice(face->GetImage(), frame, true);
    (void)face->RefreshEffects(0);
}

gCString AppString(int32_t id, int32_t part)
{
    CAppBase* app = CAppBase::Get();
    // Gives an empty string when there is no application object.
    return app ? app->GetString(id, part) : gCString();
}

// Null when the parent is null, the id is not found or the widget is not a text widget, so callers
// need check only the result.
CTxWidget* Text(CWidget* parent, int32_t id) { return dynamic_cast<CTxWidget*>(parent ? parent->FindById(id) : nullptr); }

void SetFont(CTxWidget* text, float points)
{
    if (text) (void)text->SetPointSize(points, 1, 0);
}

bool IsEastAsian(int64_t language) { return language == kTextLanguageJapanese || language == kTextLanguageChinese; }

// Needs a non-null widget; BreakParagraph checks before calling it.
gCString TextOf(CTxWidget* widget)
{
    gCString text;
    (void)widget->GetTextString(text);
    return text;
}

// The language-name text ids.
enum eAboutLanguage : int64_t {
    // Enumerators count up by one from kTextLanguageEnglish, so each name's id is English's id
    // plus its position.
    kEN = kTextLanguageEnglish, kFR, kDE, kNL, kIT, kES, kJA, kRU, kCN, kPT, kTR, kEL, kPB, kESLA, kKO
};

bool IsOneOf(int64_t language, std::initializer_list<int64_t> set)
{
    return std::find(set.begin(), set.end(), language) != set.end();
}

void Nudge(CWidget* widget, int32_t y)
{
    // Sets only y; x is kept.
    if (widget) (void)widget->SetY(y, 0);
}

// The paragraph's lines are broken as the prompts break theirs (at spaces, which go, so that no line
// starts with one and no name is cut at its hyphen), and it is as tall as they are.
void BreakParagraph(CTxWidget* paragraph)
{
    if (!paragraph) return;
    CTextRenderer* face = paragraph->GetRenderer();
    // The width callback measures each candidate line in the paragraph's current face, so its font
    // must be set before breaking.
    const gCString lines =
        gBreakPromptLines(TextOf(paragraph), kParagraphWidth, [face](const gCString& line) { return face->GetTextWidth(line); });
    (void)paragraph->SetText(lines, 0, 0);
    (void)paragraph->SetSize(kParagraphWidth, face->GetTextHeight(lines, kParagraphWidth), 0);
}

} // namespace

int32_t CTZ2About::OnCreate()
{
    (void)root->SetKeyDownHandler(&CTZ2About::OnRootKeyDown, gMessageValue(this));
    // One frame picture is drawn into every box; without it creation fails with kResultNoMemory.
    CImage* frame = gGetImageResource(kFrameImageId, nullptr, nullptr);
    if (!frame) return kResultNoMemory;
    const int64_t language = gInterfaceLanguageTextId();
    // boxes starts empty, so the order of the Adds below, title, table, text, info and close, is
    // the order LayBoxes stacks them in.
    boxes.Release();

    CWidget* title = root->FindById(kTitleBoxId);
    if (title) {
        Frame(title, frame);
        if (CTxWidget* line = Text(title, kTitleLineId)) {
            gCString text = AppString(int32_t(kTextSplashTitle), 0);
            (void)text.Append(gCString(u" "));
            (void)text.Append(AppString(int32_t(kTextVersionNumber), 0));
            (void)line->SetText(text, 1, 0);
        }
    }
    // The title is added even when not found, since LayBoxes skips null entries; a non-zero Add
    // result ends creation with that code.
    if (int32_t rc = boxes.Add(title)) return rc;

    CWidget* table = root->FindById(kTableBoxId);
    if (table) Frame(table, frame);
    // The info box's texts are filled in now, but the box is framed and added to boxes later,
    // after the table and text box.
    if (CWidget* info = root->FindById(kInfoBoxId)) {
        if (CTxWidget* line = Text(info, kInfoLineId)) {
            // The info line: the program's name and version, then the info text around it.
            gCString text = AppString(kInfoLineId, 0);
            (void)text.Append(AppString(int32_t(kTextSplashTitle), 0));
            (void)text.Append(gCString(u" "));
            (void)text.Append(AppString(int32_t(kTextVersionNumber), 1));
            (void)text.Append(AppString(kInfoLineId, 1));
            (void)line->SetText(text, 1, 0);
        }
        if (CTxWidget* line = Text(info, kInfoLine3Id)) (void)line->SetText(AppString(int32_t(uint32_t(kTextAboutCopyright)), 0), 1, 0);
    }
    ApplyLanguage(root, language);
    // Broken in the face the language gave it.
    BreakParagraph(Text(root->FindById(kInfoBoxId), kParagraphId));
    // Added only after the language work, yet still second in boxes, after the title.
    if (int32_t rc = boxes.Add(table)) return rc;
    CWidget* textBox = root->FindById(kTextBoxId);
    if (textBox) Frame(textBox, frame);
    if (int32_t rc = boxes.Add(textBox)) return rc;
    // Found again by id, because the earlier info pointer was scoped to its if.
    CWidget* info = root->FindById(kInfoBoxId);
    if (info) Frame(info, frame);
    if (int32_t rc = boxes.Add(info)) return rc;
    CWidget* close = root->FindById(kCloseButtonId);
    if (close) {
        Frame(close, frame);
        auto* glow = dynamic_cast<CWidgetEffectGradient*>(close->GetEffectOverlay(kGlowOverlay));
        // A close button without a gradient overlay at kGlowOverlay fails creation.
        if (!glow) return kResultCreateFailed;
        glow->blend = 1;
        (void)close->PrepareEffect(glow, 0);
        (void)close->SetHeartbeatHandler(&CTZ2About::OnButtonHeartbeat, gMessageValue(this));
        (void)close->SetLButtonDownHandler(&CTZ2About::OnButtonPress, gMessageValue(this));
        // The tween is kept in user slot 0, where OnButtonHeartbeat reads it back.
        auto* tween = new CTimeStep(0.0f, 0.0f, 2.0f, 1.0f, 0);
        if (!tween) return kResultNoMemory;
        (void)close->SetUserObject(0, tween);
    }
    if (int32_t rc = boxes.Add(close)) return rc;
    (void)LoadProviderResources();
    return kResultSuccess;
}

void CTZ2About::ApplyLanguage(CWidget* root, int64_t language)
{
    if (CTxWidget* line = Text(root->FindById(kTitleBoxId), kTitleLineId)) {
        // East Asian languages get a 24-point title at y 15; others get 33 points at y 8.
        SetFont(line, IsEastAsian(language) ? 24.0f : 33.0f);
        Nudge(line, IsEastAsian(language) ? 15 : 8);
    }
    if (CWidget* table = root->FindById(kTableBoxId)) {
        // The values right-aligned as a column, the labels right before them.
        int32_t widest = 0;
        // widest is the widest value; e.g. widths 80, 120, 95 and 60 give 120.
        for (int32_t k = 0; k < kTableRows; ++k)
            if (CWidget* value = table->FindById(kTableValueId + k)) widest = std::max(widest, value->GetWidth());
        // These eight languages get 13-point labels and values.
        const bool smaller = IsOneOf(language, {kNL, kIT, kES, kRU, kPT, kEL, kPB, kESLA});
        for (int32_t k = 0; k < kTableRows; ++k) {
            CTxWidget* value = Text(table, kTableValueId + k);
            CTxWidget* label = Text(table, kTableLabelId + k);
            // With table width 400 and widest 120, values go to x 270 and labels to x 260.
            if (value) (void)value->SetX(table->GetWidth() - (widest + 10), 0);
            if (label) (void)label->SetX(table->GetWidth() - (widest + 20), 0);
            if (smaller) {
                SetFont(value, 13.0f);
                SetFont(label, 13.0f);
            } else if (language == kJA) {
                SetFont(value, 12.0f);
                // Japanese labels move 2 down from where they are, then shrink to 10 points.
                if (label) Nudge(label, label->GetPosition().y + 2);
                SetFont(label, 10.0f);
            }
        }
    }
    // Only Japanese changes the text box: each child that is a text widget gets 12 points, and
    // other children cast to null and are skipped by SetFont.
    if (CWidget* box = root->FindById(kTextBoxId); box && language == kJA)
        for (int32_t i = 0; i < box->GetChildCount(); ++i) SetFont(dynamic_cast<CTxWidget*>(box->GetChild(i)), 12.0f);
    if (CWidget* info = root->FindById(kInfoBoxId)) {
        if (IsEastAsian(language)) SetFont(Text(info, kInfoLineId), 10.0f);
        // French also moves the second info line to y 21.
        if (language == kFR) Nudge(Text(info, kInfoLine2Id), 21);
        CTxWidget* paragraph = Text(info, kParagraphId);
        // French moves the paragraph to y 5; kDE, kNL, kIT and kRU get 12 points; kES, kESLA and
        // kKO get 13; kJA and kEL go to y 0 with 11 and 12 points.
        if (language == kFR) {
            Nudge(paragraph, 5);
        } else if (IsOneOf(language, {kDE, kNL, kIT, kRU})) {
            SetFont(paragraph, 12.0f);
        } else if (IsOneOf(language, {kES, kESLA, kKO})) {
            SetFont(paragraph, 13.0f);
        } else if (language == kJA) {
            Nudge(paragraph, 0);
            SetFont(paragraph, 11.0f);
        } else if (language == kEL) {
            Nudge(paragraph, 0);
            SetFont(paragraph, 12.0f);
        }
    }
}

// ---- Provider resources ----

bool CTZ2About::FindProviderFile(const gCFolderRef& languageFolder, const char16_t* name, gCFPath* out)
{
    // A file in the language folder wins over one of the same name in the program's Resources
    // folder.
    gCFRef inLanguage;
    languageFolder.GetFileRef(gCString(name), &inLanguage);
    if (inLanguage.Exists()) {
        *out = inLanguage;
        return true;
    }
    // The fallback is Resources:name relative to the program base, e.g. Resources:provider.gsf.
    gCString relative(u"Resources:");
    (void)relative.Append(gCString(name));
    gCFRelative inResources(relative, kPathBaseProgram);
    // When the file is in neither place, out is left as it was.
    if (!inResources.Exists()) return false;
    *out = inResources;
    return true;
}

void CTZ2About::ApplyProviderLogo(CWidget* logoPane, const gCStringTable& table, const gCString& code)
{
    // The logo pane must hold a text widget named OEM_Text; otherwise it keeps its own content.
    auto* text = dynamic_cast<CTxWidget*>(logoPane ? logoPane->FindByName(gCString(u"OEM_Text")) : nullptr);
    if (!text) return;
    const gCString logo = ProviderLogoText(table, code);
    // When the table has no logo string for the code or the default, the text is left untouched.
    if (gIsMissingText(logo)) return;
    (void)text->SetFaceName(gCString(u"VO2_Vazid"), 1, 0);
    // The height is that of the text wrapped to the pane's width, so it must show wrapped too.
    (void)text->SetWrap(1, 0, 0);
    (void)text->SetText(logo, 1, 0);
    // The text height is measured at kLogoTextWidth, and the pane then grows to that height plus
    // kLogoPaneExtraHeight.
    const int32_t height = text->GetRenderer()->GetTextHeight(logo, kLogoTextWidth);
    (void)text->SetSize(kLogoTextWidth, height, 0);
    (void)text->RefreshEffects(0);
    (void)logoPane->SetSize(logoPane->GetWidth(), height + kLogoPaneExtraHeight, 0);
}

int32_t CTZ2About::LoadProviderResources()
{
    gCFolderRef folder;
    // No folder source, a failing source or a missing folder means no provider pane, and still
    // success.
    if (!gLanguageFolderSource || gLanguageFolderSource(&folder) != kResultSuccess || !folder.Exists())
        return kResultSuccess;
    gCFRef stringsPath, resourcesPath;
    const bool haveStrings = FindProviderFile(folder, u"provider.gsf", &stringsPath);
    const bool haveResources = FindProviderFile(folder, u"provider.grf", &resourcesPath);
    // At least one of the two files must exist to go on.
    if (!haveStrings && !haveResources) return kResultSuccess;

    gCStringTable table;
    table.keepNames = kStringTableKeepNames;
    gCFile strings;
    // A strings file that cannot be opened leaves the table unloaded.
    if (haveStrings && strings.OpenOrCreate(&stringsPath, gCFile::kAccessRead) == kResultSuccess)
        (void)table.LoadFromStream(&strings);
    gCFile resources;
    // The logo pane comes only from the resources file, so without it there is nothing to show.
    if (!haveResources || resources.OpenOrCreate(&resourcesPath, gCFile::kAccessRead) != kResultSuccess)
        return kResultSuccess;
    const gCString name(u"OEM_LogoPane");
    CImWidget* logoPane = CImWidget::CreateByName(&name, &resources, nullptr);
    if (!logoPane) return kResultSuccess;
    // Inserted first among the root's children; if insertion fails, the pane is still this
    // function's to delete.
    if (root->InsertChild(logoPane, 0) != kResultSuccess) {
        delete logoPane;
        return kResultSuccess;
    }
    ApplyProviderLogo(logoPane, table, LanguageCode());
    if (CImage* frame = gGetImageResource(kFrameImageId, nullptr, nullptr)) Frame(logoPane, frame);
    // Placed once, by the root's size at creation.
    (void)logoPane->SetY(root->GetHeight() / 2 - logoPane->GetHeight() / 2, 0);
    (void)logoPane->SetX(root->GetWidth() / 4 - logoPane->GetWidth() / 2, 0);
    return kResultSuccess;
}

// ---- The close button ----

int32_t CTZ2About::OnButtonHeartbeat(int64_t, CWidget* button)
{
    // The tween and glow come from OnCreate; a button missing either is left alone.
    auto* tween = dynamic_cast<CTimeStep*>(button->GetUserObject(0));
    CWidgetEffectBase* glow = button->GetEffectOverlay(kGlowOverlay);
    if (!tween || !glow) return kResultSuccess;
    auto* backdrop = dynamic_cast<CBackdrop*>(button->GetRoot());
    const bool over = backdrop && backdrop->GetRolloverWidget() == button;
    // Each beat moves the tween toward 80 or 0 and reads back the opacity; the overlay is updated
    // only when it changes.
    const int32_t opacity = diallayout::FollowTween(tween, over ? kGlowHover : 0.0f);
    if (opacity != glow->GetOpacity()) glow->SetOpacityForward(opacity, 1);
    return kResultSuccess;
}

int32_t CTZ2About::OnButtonPress(int64_t user, CWidget* button, CWidget** handledBy, const gCPoint*)
{
    // The press is claimed for the button whatever happens next.
    if (handledBy) *handledBy = button;
    // Called before the rollover check, so that check reads where the press ended.
    diallayout::HoldUntilReleased(button);
    auto* backdrop = dynamic_cast<CBackdrop*>(button->GetRoot());
    // Released elsewhere, the press closes nothing.
    auto* pane = gMessagePointer<CTZ2About>(user);
    if (pane && backdrop && backdrop->GetRolloverWidget() == button) (void)pane->Hide(1, 1, 0);
    return kResultSuccess;
}

// ---- Showing and hiding ----

int32_t CTZ2About::OnRootKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key)
{
    // The root claims every key, but only Enter and Escape hide the pane.
    if (handledBy) *handledBy = widget;
    auto* pane = gMessagePointer<CTZ2About>(user);
    if (pane && (key == kKeyEnter || key == kKeyEscape)) (void)pane->Hide(1, 1, 0);
    return kResultSuccess;
}

void CTZ2About::LayBoxes(int32_t width, int32_t height)
{
    // Gaps fall only between entries: five entries give four gaps of 10, plus the heights of the
    // non-null boxes.
    int32_t total = kBoxGap * (boxes.Count() - 1);
    for (int32_t i = 0; i < boxes.Count(); ++i)
        if (CWidget* box = boxes.GetAt(i)) total += box->GetHeight();
    // All boxes share one left edge, 40 to the right of the centre.
    const int32_t x = width / 2 + 40;
    // Centres the stack vertically: height 800 and a total of 500 start it at y 150.
    int32_t y = height / 2 - total / 2;
    for (int32_t i = 0; i < boxes.Count(); ++i) {
        CWidget* box = boxes.GetAt(i);
        if (!box) continue;
        (void)box->SetX(x, 0);
        (void)box->SetY(y, 0);
        y += box->GetHeight() + kBoxGap;
    }
}

void CTZ2About::PlaceExtras()
{
    CWidget* first = root->FindById(kExtraId);
    CWidget* title = boxes.Count() ? boxes.GetAt(0) : nullptr;
    if (!first || !title) return;
    gCRandom random;
    (void)random.Seed();
    // Shown when the low four bits of a fresh random number equal 10, one chance in 16.
    const int32_t shown = (random.Next() & 15) == 10 ? 1 : 0;
    first->SetShown(shown, 0);
    // The first extra is placed from the title box's corner: 54 left of its right edge and 67
    // above its top.
    const gCPoint at = title->GetPosition();
    (void)first->SetPosition(at.x + title->GetWidth() - 54, at.y - 67, 0);
    // The second goes with the first, always.
    if (CWidget* second = root->FindById(kExtraId + 2)) {
        (void)second->SetPosition(first->GetPosition().x + 37, first->GetPosition().y + 61, 0);
        second->SetShown(shown, 0);
    }
}

int32_t CTZ2About::OnShowing(int32_t, int32_t redraw, int64_t)
{
    CBackdrop* backdrop = GetBackdrop();
    // kPaneVeto is returned on every path of OnShowing, this one included.
    if (!backdrop) return kPaneVeto;
    const int32_t width = backdrop->GetWidth();
    const int32_t height = backdrop->GetHeight();
    (void)root->SetSize(width, height, 0);
    // The root's image is decompressed before the back buffer is frosted into it.
    if (auto* face = dynamic_cast<CImWidget*>(root); face && face->GetImage()) {
        (void)face->DecompressImage();
        (void)DrawBackground(backdrop->backBuffer, width, height, dynamic_cast<CImage*>(face->GetImage()));
    }
    // The logo's right edge sits 40 left of the centre, mirroring the boxes 40 right of it.
    if (CWidget* logo = root->FindById(kLogoId)) {
        logo->SetShown(1, 0);
        (void)logo->SetX(width / 2 - (logo->GetWidth() + 40), 0);
    }
    if (CWidget* hidden = root->FindById(kHiddenId)) hidden->SetShown(0, 0);
    // Boxes are laid before the extras because PlaceExtras reads the title box's new position.
    LayBoxes(width, height);
    PlaceExtras();
    root->BringToFront(0);
    root->SetShown(1, 0);
    // Focus and capture go to the root so that its key handler receives Enter and Escape.
    root->ClaimFocus(0);
    (void)backdrop->CaptureWidget(root);
    // Flushes only when a redraw is asked for.
    if (redraw) root->Flush();
    return kPaneVeto;
}

int32_t CTZ2About::OnHidingVeto(int32_t, int32_t redraw, int64_t)
{
    if (CBackdrop* backdrop = GetBackdrop()) {
        // Undoes the capture taken in OnShowing and hands focus back to the backdrop.
        backdrop->ReleaseCapture();
        backdrop->ClaimFocus(0);
    }
    root->SetShown(0, 0);
    // The full-window image is given up until the next showing.
    (void)root->SetSize(1, 1, 0);
    if (redraw) root->Flush();
    return kPaneVeto;
}
