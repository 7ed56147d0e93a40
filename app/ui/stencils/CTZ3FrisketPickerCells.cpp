// CTZ3FrisketPicker: the rows of the collection list, choosing a collection and the cells of the item
// grid with their thumbnails.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/document/CUndoStencil.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "app/ui/stencils/CFrisketWidget.h"
#include "app/ui/stencils/CTZ3FrisketManager.h"
#include "app/ui/stencils/CTZ3FrisketPicker.h"
#include "app/ui/stencils/gStencilSource.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gMessages.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/gImageFile.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CMaskWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// Row looks: the chosen row's label and pressed opacity, the others'.
constexpr uint32_t kChosenLabelColour = 0xFFFFFFFFu;
constexpr uint32_t kRowLabelColour = 0xFF000000u;
constexpr float kChosenRowOpacity = 255.0f;
constexpr float kRowOpacity = 100.0f;
// A cell under the pointer shows at full strength, brighter than the resting cells.
constexpr float kCellPressedOpacity = 255.0f;

// Folder labels: the size they start at and the smallest a long name shrinks them to; the left
// margin a label must keep; the y of an unshrunk label.
constexpr float kLabelPoints = 18.0f;
constexpr float kSmallestLabelPoints = 10.0f;
constexpr int32_t kLabelMargin = 20;
constexpr int32_t kMaxShrinkSteps = 20;
constexpr int32_t kLabelTop = 4;

// Cells: the opacity a thumbnail cell rests at (as the cell's resource gives it: dimmer, its name
// would no longer read against the pane); the Japanese shifts of the name and the hint.
constexpr int32_t kThumbnailCellOpacity = 200;
constexpr int32_t kJapaneseNameY = -5;
constexpr int32_t kJapaneseHintY = 2;

// The show/hide label's size (the resource's), the smallest a longer word shrinks it to and the step;
// the margin it keeps from each side of its button.
constexpr float kShowHidePoints = 9.0f;
constexpr float kSmallestShowHidePoints = 6.5f;
constexpr float kShowHideStep = 0.5f;
constexpr int32_t kShowHideMargin = 3;

// Cell user values: the show/hide and menu controls of a stencil cell.
constexpr uint32_t kShowHideValue = 6;
constexpr uint32_t kMenuValue = 7;

bool IsJapanese() { return gInterfaceLanguageTextId() == kTextLanguageJapanese; }

bool SameText(const gCString& a, const gCString& b) { return a.View() == b.View(); }

// Gives a row the chosen look, or takes it back from a row that still had it.
void MarkRow(CTZ2Button* control, bool chosen, gCString* chosenLabel)
{
    CWidget* row = control->GetWidget();
    if (!row) return;
    auto* label = dynamic_cast<CTxWidget*>(row->FindById(CTZ3FrisketPicker::kRowLabelId));
    CWidget* mark = row->FindById(CTZ3FrisketPicker::kRowMarkId);
    if (chosen) {
        if (label) {
            label->SetColour(kChosenLabelColour, 0);
            (void)label->GetTextString(*chosenLabel);
        }
        if (mark) mark->SetShown(1, 0);
        control->hoverOpacity = kChosenRowOpacity;
        (void)control->AnimatePress(1, 1, 0);
    } else if (control->GetState() != kPressIdle) {
        if (label) label->SetColour(kRowLabelColour, 0);
        if (mark) mark->SetShown(0, 0);
        control->hoverOpacity = kRowOpacity;
        (void)control->ClearPress();
    }
}

// The show/hide label: its word at the resource's size where it fits the button with a margin at
// each side; a longer word (another language's) shrinks until it fits, down to the smallest size.
void FitShowHideLabel(CTxWidget& label, int32_t buttonWidth, const gCString& word)
{
    float size = kShowHidePoints;
    (void)label.SetPointSize(size, 1, 0);
    (void)label.SetText(word, 1, 0);
    const int32_t room = buttonWidth - 2 * kShowHideMargin;
    while (label.GetWidth() > room && size > kSmallestShowHidePoints) {
        size -= kShowHideStep;
        (void)label.SetPointSize(size, 1, 0);
    }
    (void)label.SetPointSize(size, 1, 1);
}

// The image's size fitted into a box with its aspect kept, touching the box on one side.
gCPoint FittedSize(int32_t W, int32_t H, int32_t w, int32_t h)
{
    const float s = float(std::max(double(W) / double(w), double(H) / double(h)));
    return {int32_t(std::lrintf(float(W) / s)), int32_t(std::lrintf(float(H) / s))};
}

} // namespace

// ---- Stencils on the canvas -------------------------------------------------------------------

int32_t CTZ3FrisketPicker::StencilCount()
{
    int32_t count = 0;
    if (QueryBackdrop(kMsgStencilCount, this, gMessageValue(&count)) != kResultSuccess) return 0;
    return std::max(count, 0);
}

CFrisketWidget* CTZ3FrisketPicker::StencilAt(int32_t index)
{
    StencilQuery query;
    query.key = index;
    if (QueryBackdrop(kMsgStencilAtIndex, this, gMessageValue(&query)) != kResultSuccess) return nullptr;
    return dynamic_cast<CFrisketWidget*>(query.stencil);
}

int32_t CTZ3FrisketPicker::IndexOfStencil(const CFrisketWidget* stencil) const
{
    CTZ2PanelHost* host = PanelHost();
    return host && stencil ? host->StencilIndexOf(stencil) : -1;
}

// ---- Stencil files ------------------------------------------------------------------------------

bool CTZ3FrisketPicker::IsUsableStencilFile(const gCFRef& file, int32_t* width, int32_t* height)
{
    gCFile stream;
    if (stream.OpenOrCreate(&file, gCFile::kAccessRead) != kResultSuccess) return false;
    int32_t w = 0;
    int32_t h = 0;
    const bool readable = gReadImageSize(&stream, &w, &h) == kResultSuccess;
    (void)stream.Close();
    if (readable && width && height) {
        *width = w;
        *height = h;
    }
    // The size comes from the header: a picture larger than a stencil may be is left out before
    // anything is decoded or allocated for it.
    return readable && w > 0 && h > 0 && w <= CFrisketWidget::kMaxImageSide && h <= CFrisketWidget::kMaxImageSide;
}

CStencilThumbCache::Entry* CTZ3FrisketPicker::StencilFileEntry(const gCFRef& file)
{
    const gCString path = file.FullPath();
    CStencilThumbCache::Stamp stamp;
    if (!CStencilThumbCache::ReadStamp(path, &stamp)) return nullptr;
    if (CStencilThumbCache::Entry* known = thumbCache.Find(path, stamp)) return known;
    CStencilThumbCache::Entry* entry = thumbCache.Put(path, stamp);
    entry->usable = IsUsableStencilFile(file, &entry->pictureW, &entry->pictureH);
    return entry;
}

// ---- Choosing a collection ----------------------------------------------------------------------

int32_t CTZ3FrisketPicker::SelectCollection(int32_t index, int32_t redraw)
{
    gCUpdateSuspender suspender(GetBackdrop());
    if (redraw) suspender.Release();
    (void)ScrollToFolder(index, 0);

    if (index == kInitialCollection) {
        index = recentStencils.Count() > 0 ? kRecentCollection : FindFolderByName(Text(kTextDefaultCollection));
        if (index < 0) index = kRecentCollection;
    } else if (index == kLastFolderCollection) {
        index = kRecentCollection;
        for (int32_t i = 0; i < folders.Count(); ++i)
            if (folders[i] && SameText(folders[i]->GetName(), lastFolderName)) {
                index = i;
                break;
            }
    }

    for (int32_t i = 0; i < folderButtons.Count(); ++i)
        if (CTZ2Button* control = folderButtons[i]) MarkRow(control, i == index, &lastFolderName);
    for (CTZ2Button* control : fixedButtons)
        if (control && control->GetWidget())
            MarkRow(control, control->GetWidget()->GetUserValue(0) == index, &lastFolderName);

    DeleteAll(items);
    if (index == kRecentCollection) {
        for (const gCFRef* recent : recentStencils) {
            if (!recent) continue;
            auto* copy = new gCFRef;
            if (!copy) continue;
            if (copy->SetPathString(recent->FullPath()) != kResultSuccess || items.Add(copy) != kResultSuccess) delete copy;
        }
    } else if (index >= 0 && index < folders.Count()) {
        if (folders[index]) (void)gListFolder(folders[index], &items, nullptr);
        if (index < extraFolders.Count() && extraFolders[index]) (void)gListFolder(extraFolders[index], &items, nullptr);
        // Files that do not open or hold no usable picture get no cell; the rest keep the listing's order.
        // A picture left out for its size is a refusal the painter hears of, once.
        gCString tooLarge;
        for (int32_t i = items.Count() - 1; i >= 0; --i) {
            gCFRef* file = items[i];
            if (!file) continue;
            CStencilThumbCache::Entry* entry = StencilFileEntry(*file);
            if (entry && entry->usable) continue;
            if (entry && !entry->told && entry->pictureW > 0 && entry->pictureH > 0) {
                entry->told = true;
                gCString line = Text(kTextPictureWithSides);
                (void)line.Replace(gCString(u"%1"), file->GetFullPath());
                (void)line.Replace(gCString(u"%2"), gCString::FromUtf8(std::to_string(entry->pictureW) + " x " +
                                                                        std::to_string(entry->pictureH)));
                if (!tooLarge.IsEmpty()) {
                    (void)line.Append(gCString(u"\n"));
                    (void)line.Append(tooLarge);
                }
                tooLarge = line;
            }
            delete file;
            items.RemoveAt(i);
        }
        if (!tooLarge.IsEmpty()) leftOutPictures = tooLarge;
        if (folders[index] && SameText(folders[index]->GetName(), Text(kTextDefaultCollection))) {
            auto* ruler = new gCFRef;
            if (ruler && (ruler->SetPathString(Text(kTextBuiltinRuler)) != kResultSuccess ||
                          items.InsertAt(0, ruler) != kResultSuccess))
                delete ruler;
        }
        // The hint cell at the end.
        (void)items.Add(nullptr);
    }

    currentCollection = index;
    (void)BuildItemCells(index, 0);
    (void)UpdateScrollThumbSize(kItemTrackId, 0);
    (void)UpdateScrollThumbPosition(kItemTrackId, 0);
    suspender.Release();
    if (redraw && root) root->Flush();
    TellLeftOutPictures();
    return kResultSuccess;
}

void CTZ3FrisketPicker::TellLeftOutPictures()
{
    if (leftOutPictures.IsEmpty()) return;
    gCString text = Text(kTextCollectionPicturesLeftOut);
    (void)text.Append(gCString(u"\n"));
    (void)text.Append(leftOutPictures);
    leftOutPictures = gCString();
    gReportRefusal(text);
}

// ---- Folder rows --------------------------------------------------------------------------------

int32_t CTZ3FrisketPicker::BuildFolderRows(int32_t redraw)
{
    CWidget* strip = root ? root->FindById(kFolderStripId) : nullptr;
    if (!strip) return kResultSuccess;
    (void)strip->DeleteAllChildren(0);
    DeleteAll(folderButtons);
    int32_t nextY = 0;
    for (int32_t i = 0; i < folders.Count(); ++i) {
        CWidget* row = MakeRow(strip, &nextY);
        if (!row) continue;
        (void)row->SetUserValue(0, i);
        CTZ2Button* control = MakeButton(row, kRowOpacity);
        if (control && folderButtons.Add(control) != kResultSuccess) delete control;
    }
    (void)strip->SetY(0, 0);
    (void)strip->SetHeight(nextY, 0);
    (void)UpdateScrollThumbSize(kFolderTrackId, 0);
    (void)UpdateScrollThumbPosition(kFolderTrackId, 0);
    return LabelFolderRows(redraw);
}

int32_t CTZ3FrisketPicker::LabelYForSize(float size)
{
    switch (std::lrintf(size)) {
    case 10: return 9;
    case 11:
    case 12: return 8;
    case 13:
    case 14:
    case 15: return 7;
    case 16: return 6;
    case 17: return 5;
    default: return kLabelTop;
    }
}

int32_t CTZ3FrisketPicker::LabelFolderRows(int32_t redraw)
{
    for (int32_t i = 0; i < folderButtons.Count(); ++i) {
        CWidget* row = folderButtons[i] ? folderButtons[i]->GetWidget() : nullptr;
        auto* label = row && row->IsShown() ? dynamic_cast<CTxWidget*>(row->FindById(kRowLabelId)) : nullptr;
        if (!label) continue;
        float size = kLabelPoints;
        (void)label->SetPointSize(size, 1, 0);
        (void)label->SetY(kLabelTop, 0);
        const gCFolderRef* folder = i < folders.Count() ? folders[i] : nullptr;
        (void)label->SetText(folder ? FolderLabel(*folder) : gCString(), 1, 1);
        if (label->frameRect.left >= kLabelMargin) continue;
        for (int32_t step = 0; step < kMaxShrinkSteps && label->frameRect.left < kLabelMargin &&
                               size >= kSmallestLabelPoints + 1.0f;
             ++step) {
            size -= 1.0f;
            (void)label->SetPointSize(size, 1, 1);
        }
        (void)label->SetY(LabelYForSize(size), 0);
    }
    if (redraw && root) root->Flush();
    return kResultSuccess;
}

namespace {

// A text shown in place of a name, unless the string file lacks it.
gCString ShownOr(const gCString& shown, const gCString& name)
{
    return shown.IsEmpty() || shown.View().starts_with(u"%") ? name : shown;
}

// A folder's full path without the separators that end it.
std::u16string FolderPathText(const gCFolderRef& folder)
{
    const gCString full = folder.GetFullPath();
    std::u16string_view view = full.View();
    while (!view.empty() && gIsPathSeparator(view.back())) view.remove_suffix(1);
    return std::u16string(view);
}

// Whether the folder is the one at the relative text (':' between folders) below the program folder.
bool IsProgramFolder(const gCFolderRef& folder, const gCString& relative)
{
    gCFolderRef shipped;
    (void)shipped.SetRelative(relative, kPathBaseProgram);
    const std::u16string path = FolderPathText(shipped);
    return !path.empty() && FolderPathText(folder) == path;
}

// The program's collections folder, or the default collection in it, as a relative text.
gCString ShippedFolderText(bool defaultCollection)
{
    gCString text = CTZ3FrisketPicker::Text(kTextStencilCollectionsFolder);
    if (defaultCollection) {
        (void)text.Append(gCString(u":"));
        (void)text.Append(CTZ3FrisketPicker::Text(kTextDefaultCollection));
    }
    return text;
}

} // namespace

gCString CTZ3FrisketPicker::FolderLabel(const gCFolderRef& folder)
{
    // The shipped folders keep one name in every language (the collections folder's text, part 0 of
    // the shipped collection's); their rows show the name in the painter's language. A painter's own
    // folder of the same name is not one of them.
    const gCString name = folder.GetName();
    if (IsProgramFolder(folder, ShippedFolderText(false))) return ShownOr(Text(kTextCollectionsFolderRow), name);
    if (IsProgramFolder(folder, ShippedFolderText(true))) return ShownOr(Text(kTextDefaultCollection, 1), name);
    return name;
}

gCString CTZ3FrisketPicker::StencilLabel(const gCFRef& file)
{
    // The shipped collection's pictures keep their file names in every language (part 0 of their
    // texts); their cells show the names in the painter's language (part 1). A picture of the same
    // name in a painter's own folder keeps its name.
    const gCString name = file.GetBaseName();
    gCFolderRef folder;
    if (file.GetFolderRef(&folder) != kResultSuccess || !IsProgramFolder(folder, ShippedFolderText(true))) return name;
    for (int64_t id : {kTextShippedStencilCircle, kTextShippedStencilEllipse, kTextShippedStencilStar,
                       kTextShippedStencilWaveEdge})
        if (name.View() == Text(id, 0).View()) return ShownOr(Text(id, 1), name);
    return name;
}

int32_t CTZ3FrisketPicker::FindFolderByName(gCString name) const
{
    name.MakeUpper();
    for (int32_t i = 0; i < folders.Count(); ++i) {
        if (!folders[i]) continue;
        gCString folderName = folders[i]->GetName();
        folderName.MakeUpper();
        if (SameText(folderName, name)) return i;
    }
    return -1;
}

int32_t CTZ3FrisketPicker::ResetFolderButtons()
{
    for (CTZ2Button* control : folderButtons) {
        if (!control) continue;
        (void)control->ClearPress();
        control->hoverOpacity = kRowOpacity;
        (void)control->ResetState();
    }
    return kResultSuccess;
}

int32_t CTZ3FrisketPicker::ScrollToFolder(int32_t index, int32_t redraw)
{
    if (index < 0 || index >= folderButtons.Count() || !folderButtons[index] || !folderStrip) return kResultSuccess;
    CWidget* row = folderButtons[index]->GetWidget();
    if (!row) return kResultSuccess;
    bool moved = false;
    gCPoint top = row->frameRect.TopLeft();
    folderStrip->LocalToParentPoint(top);
    if (top.y < 0) {
        (void)folderStrip->SetY(folderStrip->frameRect.top - top.y, 0);
        moved = true;
    }
    gCPoint bottom{row->frameRect.left, row->frameRect.bottom};
    folderStrip->LocalToParentPoint(bottom);
    const int32_t viewH = folderStrip->parent ? folderStrip->parent->GetHeight() : folderStrip->GetHeight();
    if (bottom.y > viewH) {
        (void)folderStrip->SetY(folderStrip->frameRect.top - (bottom.y - viewH), 0);
        moved = true;
    }
    if (moved) (void)UpdateScrollThumbPosition(kFolderTrackId, redraw);
    return kResultSuccess;
}

// ---- Item cells ---------------------------------------------------------------------------------

int32_t CTZ3FrisketPicker::BuildItemCells(int32_t index, int32_t redraw)
{
    DeleteAll(itemButtons);
    DeleteAll(stencilButtons);
    if (itemStrip) {
        (void)itemStrip->DeleteAllChildren(0);
        (void)itemStrip->SetHeight(0, 0);
        (void)itemStrip->SetY(0, 0);
    }

    const bool onCanvas = index == kCanvasCollection;
    const int32_t count = onCanvas ? StencilCount() : items.Count();
    gCPoint next{kCellMargin, kCellTop};
    for (int32_t i = 0; itemStrip && i < count; ++i) {
        CWidget* cell = CWidget::CreateByID(onCanvas ? kStencilCellId : kFileCellId, nullptr, nullptr);
        if (!cell) continue;
        if (itemStrip->InsertChild(cell, 0) != kResultSuccess) {
            delete cell;
            continue;
        }
        (void)cell->SetUserValue(0, i);
        CTZ2Button* control = MakeButton(cell, kCellPressedOpacity);
        if (!control) continue;
        if (itemButtons.Add(control) != kResultSuccess) {
            delete control;
            continue;
        }
        if (onCanvas) {
            (void)ShowStencilThumbnail(control);
            CTZ2Button* showHide = MakeStencilButton(cell, kShowHideButtonId, i);
            (void)cell->SetUserValue(kShowHideValue, gMessageValue(showHide));
            (void)UpdateShowHideLabel(nullptr, i, showHide, 0);
            (void)cell->SetUserValue(kMenuValue, gMessageValue(MakeStencilButton(cell, kStencilMenuButtonId, i)));
        } else if (items[i]) {
            (void)ShowFileThumbnail(control);
        }
        (void)cell->SetPosition(next.x, next.y, 0);
        next.x = cell->frameRect.right;
        if (itemStrip->GetWidth() < next.x + cell->GetWidth() + kCellMargin) next = {kCellMargin, cell->frameRect.bottom};
        (void)itemStrip->SetHeight(cell->frameRect.bottom, 0);
        LabelCell(cell, i);
    }
    if (CWidget* hint = root ? root->FindById(kHintTextId) : nullptr) hint->SetShown(count == 0 ? 1 : 0, 0);
    if (redraw && root) root->Flush();
    return kResultSuccess;
}

CTZ2Button* CTZ3FrisketPicker::MakeStencilButton(CWidget* cell, int32_t childId, int32_t index)
{
    CWidget* child = cell->FindById(childId);
    if (!child) return nullptr;
    CTZ2Button* control = MakeButton(child, kCellPressedOpacity);
    if (!control) return nullptr;
    if (stencilButtons.Add(control) != kResultSuccess) {
        delete control;
        return nullptr;
    }
    (void)child->SetUserValue(0, index);
    return control;
}

void CTZ3FrisketPicker::LabelCell(CWidget* cell, int32_t index)
{
    auto* name = dynamic_cast<CTxWidget*>(cell->FindById(kFileNameId));
    if (!name) return;
    const gCFRef* file = index < items.Count() ? items[index] : nullptr;
    if (file) {
        const gCString marker = Text(kTextBuiltinRuler, 0);
        (void)name->SetText(SameText(file->FullPath(), marker) ? Text(kTextBuiltinRuler, 1) : StencilLabel(*file), 0, 1);
        if (IsJapanese()) (void)name->SetY(kJapaneseNameY, 0);
        return;
    }
    // The cell after a collection's files: how to add more.
    CTxWidget* hint = CTxWidget::CreateByID(kHintCellTextId, nullptr, nullptr);
    if (!hint) return;
    CWidget* holder = cell->FindById(kHintHolderId);
    if (!holder) {
        delete hint;
        return;
    }
    hint->SetFitToText(kHintFitsText);
    (void)hint->SetText(JoinedText(kHintCellTextId, 3), 1, 1);
    if (holder->InsertChild(hint, 0) != kResultSuccess) {
        delete hint;
        return;
    }
    if (IsJapanese()) (void)hint->SetY(kJapaneseHintY, 0);
}

int32_t CTZ3FrisketPicker::ShowFileThumbnail(CTZ2Control* control)
{
    CWidget* cell = control ? control->GetWidget() : nullptr;
    auto* thumb = cell ? dynamic_cast<CMaskWidget*>(cell->FindById(kFileThumbId)) : nullptr;
    const int64_t index = cell ? cell->GetUserValue(0) : -1;
    if (!thumb || index < 0 || index >= items.Count() || !items[int32_t(index)]) return kResultSuccess;
    const gCFRef& file = *items[int32_t(index)];
    CWidget* holder = thumb->parent;

    if (SameText(file.FullPath(), Text(kTextBuiltinRuler, 0))) {
        if (CImWidget* ruler = CImWidget::CreateByID(kRulerThumbId, nullptr, nullptr))
            if (holder->InsertChild(ruler, 0) != kResultSuccess) delete ruler;
        (void)holder->DeleteChild(thumb, 0);
        return kResultSuccess;
    }

    CStencilThumbCache::Entry* entry = StencilFileEntry(file);
    if (!entry || !entry->usable) return kResultSuccess;
    const int32_t boxW = thumb->GetWidth();
    const int32_t boxH = thumb->GetHeight();
    if (boxW <= 0 || boxH <= 0) return kResultSuccess;
    if (!entry->thumb || entry->boxW != boxW || entry->boxH != boxH) {
        CImage8 picture;
        // Read as the stencil reads it, so that a transparent background shows as free.
        if (gLoadStencilSourceFile(file, &picture) != kResultSuccess || picture.width <= 0 || picture.height <= 0) {
            // Damaged past its header: no thumbnail now, and no cell from the next showing on.
            entry->usable = false;
            return kResultSuccess;
        }
        const gCPoint size = FittedSize(picture.width, picture.height, boxW, boxH);
        auto scaled = std::make_unique<CImage8>();
        if (size.x <= 0 || size.y <= 0 || scaled->Allocate(size.x, size.y) != kResultSuccess) return kResultSuccess;
        CImNav to(scaled.get(), nullptr);
        CImNav from(&picture, nullptr);
        if (gScaleNav(&to, &from, true) != kResultSuccess) return kResultSuccess;
        entry->thumb = std::move(scaled);
        entry->boxW = boxW;
        entry->boxH = boxH;
    }
    CImage8* cached = entry->thumb.get();
    (void)thumb->SetSizePoint({cached->width, cached->height}, 0);
    CImageBase* mask = thumb->GetImage();
    if (!mask || mask->width != cached->width || mask->height != cached->height) return kResultSuccess;
    if (mask->IsCompressed() && mask->Decompress() != kResultSuccess) return kResultSuccess;
    {
        CImNav to(mask, nullptr);
        CImNav from(cached, nullptr);
        if (gCopyNav(&to, &from) != kResultSuccess) return kResultSuccess;
    }
    (void)thumb->RefreshEffects(0);
    thumb->SetShown(1, 0);
    cell->SetOpacity(kThumbnailCellOpacity, 0);
    return kResultSuccess;
}

int32_t CTZ3FrisketPicker::ShowStencilThumbnail(CTZ2Control* control)
{
    CWidget* cell = control ? control->GetWidget() : nullptr;
    auto* thumb = cell ? dynamic_cast<CImWidget*>(cell->FindById(kStencilThumbId)) : nullptr;
    if (!thumb) return kResultSuccess;
    const int64_t index = cell->GetUserValue(0);
    if (index < 0 || index >= StencilCount()) return kResultSuccess;
    CFrisketWidget* stencil = StencilAt(int32_t(index));
    if (!stencil || !thumb->GetImage()) return kResultSuccess;
    (void)thumb->DecompressImage();
    stencil->SetMaskFromImage(thumb->GetImage());
    (void)thumb->RefreshEffects(0);
    thumb->SetShown(1, 0);
    return kResultSuccess;
}

int32_t CTZ3FrisketPicker::UpdateShowHideLabel(CFrisketWidget* stencil, int32_t index, CTZ2Control* control,
                                               int32_t redraw)
{
    if (!root || !root->IsShown() || currentCollection != kCanvasCollection || (!stencil && index == -1))
        return kResultSuccess;
    if (index == -1) index = IndexOfStencil(stencil);
    if (index < 0) return kResultSuccess;
    if (!stencil) stencil = StencilAt(index);
    if (!stencil || index >= itemButtons.Count()) return kResultSuccess;
    if (!control) {
        CWidget* cell = itemButtons[index] ? itemButtons[index]->GetWidget() : nullptr;
        control = cell ? gMessagePointer<CTZ2Control>(cell->GetUserValue(kShowHideValue)) : nullptr;
    }
    CWidget* button = control ? control->GetWidget() : nullptr;
    auto* label = button ? dynamic_cast<CTxWidget*>(button->FindById(kShowHideLabelId)) : nullptr;
    if (label) FitShowHideLabel(*label, button->GetWidth(), Text(stencil->IsShown() ? kTextStencilHide : kTextStencilShow));
    if (redraw && root) root->Flush();
    return kResultSuccess;
}

int32_t CTZ3FrisketPicker::ToggleStencilShown(int32_t index)
{
    if (index < 0 || index >= StencilCount()) return kResultSuccess;
    CFrisketWidget* stencil = StencilAt(index);
    if (!stencil) return kResultSuccess;
    (void)SendToBackbone(kMsgRecordStencils, this, gMessageValue(static_cast<CUndoStencil*>(stencil)));
    stencil->SetShown(stencil->IsShown() ? 0 : 1, 1, 1);
    return kResultSuccess;
}
