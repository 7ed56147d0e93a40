// The shared paper pane: the paper lists and their cells, the paper settings shown in the controls,
// the pages of cells and the clicks on the paper controls. Building the panels, the confirm bar and
// the frosted background live in CTZ2PaperPaneLayout.cpp.
#include "app/ui/paper/CTZ2PaperPane.h"
#include "app/document/gUserSupportFolder.h"

#include <cmath>

#include "app/canvas/CProxyCanvas.h"
#include "app/paint/CCanvasInfo.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerManager.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "framework/core/gCFTypeList.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gMessages.h"
#include "framework/core/gPlainFileName.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CTextList.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCFileDlg.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CCoWidget.h"

namespace {

// The file dialogs answer 2 when the user cancels.
constexpr int32_t kDialogCancelled = 2;

// Looks up an application text by id through the panel host; callers test the answer with
// IsMissing before using it as a folder name or an extension.
gCString Text(int64_t id) { return CTZ2PanelHost::AppText(id); }

// A text the string files lack comes back as "%%..." (or empty without an application).
bool IsMissing(const gCString& text) { return text.IsEmpty() || text.At(0) == u'%'; }

// Builds a followed by b in a fresh string, leaving both inputs as they are; used for file names
// and for error messages that end with a path.
gCString Joined(const gCString& a, const gCString& b)
{
    gCString out(a);
    (void)out.Append(b);
    return out;
}

// Null both for a null widget and for one that is not an image widget, so every caller tests the
// answer before using it.
CImWidget* AsImage(CWidget* widget) { return dynamic_cast<CImWidget*>(widget); }

// Every pixel of image: its alpha kept, its colour from paint (the pixel of the same place of
// source, or white without one).
template <class Paint>
void RepaintKeepingAlpha(CImageBase* image, Paint paint)
{
    // The navigator hands out row pointers; a null first row means there are no pixels to reach,
    // so the image is left untouched.
    CImNav nav(image, nullptr);
    if (!nav.Row(0)) return;
    for (int32_t y = 0; y < nav.height; ++y) {
        uint32_t* row = nav.Row(y);
        // The top byte is alpha and stays; only the low 24 bits come from paint, so paint may
        // return any alpha. For example, pixel 0x80123456 with paint 0xFFAABBCC becomes
        // 0x80AABBCC.
        for (int32_t x = 0; x < nav.width; ++x) row[x] = (row[x] & 0xFF000000u) | (paint(x, y) & 0x00FFFFFFu);
    }
}

} // namespace

// All three arrays get the same grow setting before anything is added to them by LoadPaperList,
// BuildPaperCells or BindControl.
CTZ2PaperPane::CTZ2PaperPane()
{
    paperList.SetGrowBy(-1);
    paperCells.SetGrowBy(-1);
    controls.SetGrowBy(-1);
}

// A colour arrives as the message value itself, while a grain name arrives as a pointer packed
// into it. Any other message answers 0 so the caller can pass it on. Both handled messages redraw
// the preview.
int32_t CTZ2PaperPane::OnPaperChoice(uint32_t message, int64_t value)
{
    if (message == kMsgFloatingColourChosen) {
        (void)SetPaperColour(uint32_t(value), 0);
    } else if (message == kMsgGrainChosen) {
        // The name lives only during the call: the paper keeps a copy.
        const gCString* name = gMessagePointer<const gCString>(value);
        // A value that unpacks to no name still counts as handled (1), but nothing changes.
        if (!name) return 1;
        const gCString copy(*name);
        (void)SetGrainName(copy, 0);
    } else {
        return 0;
    }
    (void)RefreshPreview(1);
    return 1;
}

// The owned objects go first. Each control is deleted before the array is released. ClearPaperList
// deletes the records and forgets their paths together. paperCells is only released, because its
// widgets were inserted into the paper box.
CTZ2PaperPane::~CTZ2PaperPane()
{
    delete paper;
    delete previewCanvas;
    delete cellCanvas;
    for (int32_t i = 0; i < controls.Count(); ++i) delete controls.GetAt(i);
    controls.Release();
    (void)ClearPaperList();
    paperCells.Release();
}

// ---- Folders and names ----

int32_t CTZ2PaperPane::GetProgramPaperFolder(gCFolderRef* out)
{
    // Without the folder-name text there is nothing to name a folder by, so the answer is
    // kResultCreateFailed rather than a path built from an empty name.
    const gCString name = Text(kTextPaperFolder);
    if (IsMissing(name)) return kResultCreateFailed;
    return out->SetRelative(name, kPathBaseProgram);
}

int32_t CTZ2PaperPane::GetUserPaperFolder(gCFolderRef* out)
{
    const gCString name = Text(kTextPaperFolder);
    if (IsMissing(name)) return kResultCreateFailed;
    // out first receives the user support folder and then has the paper folder name appended, so
    // it is complete only when both steps answer 0.
    if (int32_t rc = gGetUserSupportFolder(out)) return rc;
    return out->AppendFolder(name);
}

gCString CTZ2PaperPane::PaperFileName(const gCString& name)
{
    const gCString extension = Text(kTextPaperExtension);
    // With an extension text E, the name "Rough" becomes "Rough" followed by E, and a name already
    // ending in E comes back unchanged. Without an extension text, every name comes back
    // unchanged.
    if (IsMissing(extension) || name.View().ends_with(extension.View())) return name;
    return Joined(name, extension);
}

// ---- Paper lists ----

int32_t CTZ2PaperPane::LoadPaperList()
{
    // Every failure here is shown to the user and still answers success, so the pane opens with
    // whatever list it already holds.
    const gCString folderName = Text(kTextPaperFolder);
    if (IsMissing(folderName)) {
        CTZ2PanelHost::ShowFatalMessage(kResultCreateFailed, kTextPaperFolderFailed);
        return kResultSuccess;
    }
    gCFolderRef programFolder;
    if (programFolder.SetRelative(folderName, kPathBaseProgram) != kResultSuccess) {
        CTZ2PanelHost::ShowFatalMessage(kResultCreateFailed, kTextPaperFolderFailed);
        return kResultSuccess;
    }
    // Either check failing counts as a first run. The relative lookup and the reference itself are
    // tested separately.
    if (!gRelativeFolderExists(folderName, kPathBaseProgram) || !programFolder.Exists()) {
        // A first run: the folder is made and the list stays as it is for this showing.
        (void)gCreateRelativeFolder(folderName, kPathBaseProgram);
        return kResultSuccess;
    }

    // files owns the references that gListFolder adds. release deletes each one, and every path
    // that leaves after the listing calls it.
    gCArray<gCFRef*> files;
    auto release = [&files] {
        for (int32_t i = 0; i < files.Count(); ++i) delete files.GetAt(i);
        files.Release();
    };
    if (gListFolder(&programFolder, &files, nullptr) != kResultSuccess) {
        release();
        CTZ2PanelHost::ShowFatalMessage(kResultCreateFailed, kTextPaperFolderFailed);
        return kResultSuccess;
    }
    // The user's papers are appended to the same array after the program's, so the program's come
    // first in paperList. A missing or unreadable user folder is skipped without a message.
    gCFolderRef userFolder;
    if (GetUserPaperFolder(&userFolder) == kResultSuccess && userFolder.Exists())
        (void)gListFolder(&userFolder, &files, nullptr);

    for (int32_t i = 0; i < files.Count(); ++i) {
        const gCFRef* ref = files.GetAt(i);
        gCFile file;
        // Opening for reading refuses folders and devices; a file far larger than a paper is not one.
        if (!ref || file.Open(ref, gCFile::kAccessRead) != kResultSuccess) continue;
        const int64_t length = file.GetLength();
        // A record is made only for a length from 1 to kMaxPaperFileBytes. An empty or oversized
        // file gives null, which the next test skips and delete ignores.
        auto* record = length > 0 && length <= kMaxPaperFileBytes ? new CCanvasInfo() : nullptr;
        if (record && record->Read(&file) == kResultSuccess) {
            // A delivered paper names its text: its name in the running language.
            (void)record->name.Assign(CTextList::NamedText(record->name));
            // The record passes to paperList only when Add succeeds, and paperFiles gets its path
            // at that same moment, which keeps the two lists index-aligned. Nulling record makes
            // the delete below a no-op.
            if (paperList.Add(record) == kResultSuccess) {
                paperFiles.push_back(ref->GetFullPath());
                record = nullptr;
            }
        }
        delete record;
        (void)file.Close();
    }
    release();
    return kResultSuccess;
}

// Both lists are emptied together so their indices stay aligned; shrink_to_fit returns the
// vector's storage.
int32_t CTZ2PaperPane::ClearPaperList()
{
    for (int32_t i = 0; i < paperList.Count(); ++i) delete paperList.GetAt(i);
    paperList.Release();
    paperFiles.clear();
    paperFiles.shrink_to_fit();
    return kResultSuccess;
}

// Cells are counted in whole rows of kCellColumns, so rows comes from the cell count divided by
// three. paperRows records the target even if building stops partway.
int32_t CTZ2PaperPane::BuildPaperCells()
{
    if (!paperBox) return kResultResourceNotFound;
    const int32_t target = TargetPaperRows();
    paperRows = target;
    int32_t rows = paperCells.Count() / kCellColumns;
    while (rows < target) {
        for (int32_t c = 0; c < kCellColumns; ++c) {
            // A cell in row r and column c sits at x = (box width - kCellCountLeft)/2 + 130c and y
            // = 18 + 108r. For example, a box 450 wide puts the columns at 30, 160 and 290, and
            // row 1 at y 126.
            CWidget* cell = CWidget::CreateByID(kCellResourceId, nullptr, nullptr);
            if (!cell) return kResultCreateFailed;
            // Until the paper box accepts the cell it is still this function's to delete.
            if (int32_t rc = paperBox->InsertChild(cell, 0)) {
                delete cell;
                return rc;
            }
            // From here the cell belongs to the paper box: a failure leaves it there.
            if (paperCells.Add(cell) != kResultSuccess) return kResultNoMemory;
            (void)cell->SetUserValue(0, rows);
            (void)cell->SetUserValue(1, c);
            (void)cell->SetPosition((paperBox->GetWidth() - kCellCountLeft) / 2 + kCellPitchX * c,
                                    kCellTop + kCellPitchY * rows, 0);
            auto* button = new CTZ2Button();
            if (!button) return kResultCreateFailed;
            // The button lies over the paper's picture and name: its light is a tint, not a cover.
            button->hoverOpacity = float(kCellHoverOpacity);
            // The button control binds to the cell's button widget and reports to this pane. It is
            // then stored as the cell's user object 0, which CellIndexOf and OnControlRightClick
            // search for.
            if (int32_t rc = button->Attach(cell->FindById(kCellButtonId), this, nullptr, -1)) {
                delete button;
                return rc;
            }
            // A zero answer is treated as the cell refusing the button, which is then deleted
            // here.
            if (cell->SetUserObject(0, button) == 0) {
                delete button;
                return kResultCreateFailed;
            }
        }
        ++rows;
    }
    // A box too low for any row asks for a negative count: removing stops with the last cell.
    while (rows > target && paperCells.Count() >= kCellColumns) {
        for (int32_t c = 0; c < kCellColumns; ++c) {
            // Cells leave from the end of the list, a whole row per pass, and each one is also
            // taken out of the paper box.
            const int32_t last = paperCells.Count() - 1;
            CWidget* cell = paperCells.GetAt(last);
            paperCells.RemoveAt(last);
            (void)paperBox->DeleteChild(cell, 0);
        }
        --rows;
    }
    return kResultSuccess;
}

int32_t CTZ2PaperPane::DeletePaper(int32_t index)
{
    // An index outside the list is ignored with success. Every later failure is shown to the user
    // rather than returned.
    if (index < 0 || index >= paperList.Count()) return kResultSuccess;
    gCFolderRef userFolder;
    int32_t rc = GetUserPaperFolder(&userFolder);
    // A missing user folder is created first; if that fails, nothing is deleted.
    if (rc == kResultSuccess && !userFolder.Exists()) rc = userFolder.Create();
    if (rc != kResultSuccess) {
        CTZ2PanelHost::ShowFatalMessage(rc, kTextPaperSaveFailed);
        return kResultSuccess;
    }

    // The entry's own file goes, the one it was read from, and only when it lies directly in one of
    // the two paper folders: never a file named by the name chunk inside it (a crafted "../x"), never
    // a namesake in the other folder, never the target of a link out of the folder.
    gCFolderRef programFolder;
    const bool programFolderThere = GetProgramPaperFolder(&programFolder) == kResultSuccess && programFolder.Exists();
    // listed is the path this entry was read from. An entry without one gets an empty reference,
    // and the file name is then built from the record's name instead.
    const gCFRef listed(index < int32_t(paperFiles.size()) ? paperFiles[size_t(index)] : gCString());
    gCString fileName;
    if (listed.IsSet()) (void)gPlainFileName(listed.GetFileName(), &fileName);
    if (fileName.IsEmpty()) (void)gPlainFileName(PaperFileName(paperList.GetAt(index)->name), &fileName);
    // holds builds the path of the plain file name inside folder and compares it with the listed
    // path as text. A listed file in a subfolder, or under any other spelling, fails the test.
    const auto holds = [&fileName, &listed](const gCFolderRef& folder) {
        gCFRef candidate;
        folder.GetFileRef(fileName, &candidate);
        return candidate.GetFullPath().View() == listed.GetFullPath().View();
    };
    const bool inFolder = listed.IsSet() && !fileName.IsEmpty() &&
                          (holds(userFolder) || (programFolderThere && holds(programFolder)));
    gCFRef target = listed;
    if (!inFolder) {
        // Nothing that can be deleted: the report names the file where it would have been.
        if (programFolderThere) programFolder.GetFileRef(fileName, &target);
        else userFolder.GetFileRef(fileName, &target);
    }
    if (!inFolder || !gFileExists(&target)) {
        CTZ2PanelHost::ShowFatalMessage(kResultReadWriteFailed, Joined(Text(kTextPaperDeleteFailed), target.GetFullPath()));
        return kResultSuccess;
    }
    // A non-zero code from the deletion is shown with the path, and the entry stays listed.
    if (int32_t deleted = gDeletePath(&target)) {
        CTZ2PanelHost::ShowFatalMessage(deleted, Joined(Text(kTextPaperDeleteFailed), target.GetFullPath()));
        return kResultSuccess;
    }

    // The record and its path are dropped at the same index only after the file is gone. Redrawing
    // the page then hides any cell left without an entry.
    delete paperList.GetAt(index);
    paperList.RemoveAt(index);
    if (index < int32_t(paperFiles.size())) paperFiles.erase(paperFiles.begin() + index);
    return ShowPaperPage(1);
}

// ---- The paper settings ----

bool CTZ2PaperPane::ApplyToPreview(CProxyCanvas* canvas, CCanvasInfo* record)
{
    // Only layer 0 is used. A canvas with no layers, or whose first layer is not a paint layer,
    // gives false and leaves the record untouched.
    if (!canvas || !record || canvas->GetLayers().GetCount() < 1) return false;
    auto* layer = dynamic_cast<CLayer*>(canvas->GetLayers().GetLayer(0));
    if (!layer) return false;
    // A preview's layer takes the grain without announcing a texture change.
    record->grainShared = 1;
    (void)layer->ApplyPaper(*record);
    return true;
}

bool CTZ2PaperPane::PaintSample(CProxyCanvas* canvas, CWidget* target)
{
    CImWidget* view = AsImage(target);
    if (!view) return false;
    // The stroke starts at half the widget's width plus 20 across and kSampleTopMargin down: for a
    // thumbnail 120 wide, that is (80, 24).
    auto* image = dynamic_cast<CImage*>(view->GetImage());
    // The stroke starts at its fullest: a start on the top edge would cut its first dabs in half.
    const float point[2] = {float(view->GetWidth() / 2 + 20), float(kSampleTopMargin)};
    (void)canvas->DrawCrayonStroke(point, image, kSampleStrokeColour);
    view->Redraw(0);
    return true;
}

int32_t CTZ2PaperPane::RefreshPreview(int32_t flush)
{
    // Does nothing until the preview widget, its canvas and the paper all exist, so it may be
    // called while the pane is still being built.
    if (!paperPreviewWidget || !previewCanvas || !paper) return kResultSuccess;
    if (!ApplyToPreview(previewCanvas, paper)) return kResultSuccess;
    (void)PaintSample(previewCanvas, paperPreviewWidget);
    // With flush set, the root is flushed so the new sample shows at once.
    if (flush && root) root->Flush();
    return kResultSuccess;
}

int32_t CTZ2PaperPane::ShowPaperInControls(int32_t flush)
{
    // Without a paper there is nothing to show: kResultBadParameter.
    if (!paper) return kResultBadParameter;
    if (paperSettingsBox)
        if (CWidget* button = paperSettingsBox->FindById(kColourButtonId); button && button->GetChildCount() > 0)
            if (auto* chip = dynamic_cast<CCoWidget*>(button->GetChild(0))) chip->SetColour(uint32_t(paper->colour), 0);

    // Each dial receives its value as a control-value message. Opacity is sent as a fraction of
    // 255, so 204 is sent as 0.8.
    for (int32_t i = 0; i < controls.Count(); ++i) {
        CTZ2Control* control = controls.GetAt(i);
        if (!control || !control->GetWidget()) continue;
        float v = 0.0f;
        switch (control->GetWidget()->GetID()) {
        // The dial shows only the magnitude; the invert mark carries the sign.
        case kGrainAmountDialId: v = std::fabs(paper->grainAmount); break;
        case kGrainScaleDialId: v = paper->grainScale; break;
        case kOpacityDialId: v = float(paper->opacity) / 255.0f; break;
        case kSecondMaterialDialId: v = paper->secondMaterial; break;
        // The invert button has no value. Its mark shows image 1 for a negative amount and image 0
        // otherwise, which is the rule OnDialChanged reads back.
        case kInvertButtonId:
            if (CImWidget* mark = AsImage(control->GetWidget()->FindById(kInvertMarkId)))
                (void)mark->SelectListImage(paper->grainAmount < 0.0f ? 1 : 0, 0, 1);
            continue;
        // Controls that are not paper settings receive no message.
        default: continue;
        }
        (void)control->OnMessage(kMsgControlValue, this, gMessageValue(&v), kMessageCommand);
    }
    (void)DrawGrainSwatch(0);
    (void)RefreshPreview(0);
    if (flush && paperSettingsBox) paperSettingsBox->Flush();
    return kResultSuccess;
}

int32_t CTZ2PaperPane::OnDialChanged(CTZ2Control* control, float value)
{
    if (!control || !paper || !control->GetWidget()) return kResultSuccess;
    switch (control->GetWidget()->GetID()) {
    // The dial gives only a magnitude, and the sign comes from the invert mark, so turning the
    // dial never flips the grain. With the mark on index 1, a value of 0.4 stores -0.4.
    case kGrainAmountDialId: {
        CImWidget* mark = paperSettingsBox ? AsImage(paperSettingsBox->FindById(kInvertMarkId)) : nullptr;
        const bool inverted = mark && mark->GetImageList() && mark->GetListIndex() == 1;
        paper->grainAmount = inverted ? -std::fabs(value) : std::fabs(value);
        break;
    }
    case kGrainScaleDialId: paper->grainScale = value; break;
    // The fraction is scaled to 0..255 and rounded to the nearest integer, so 0.5 gives 128.
    case kOpacityDialId: paper->opacity = int32_t(std::nearbyint(value * 255.0f)); break;
    case kSecondMaterialDialId: paper->secondMaterial = value; break;
    // Other controls leave the paper as it is and skip the redraw.
    default: return kResultSuccess;
    }
    return RefreshPreview(1);
}

// The colour chip is updated even without a paper; only storing the colour needs one.
int32_t CTZ2PaperPane::SetPaperColour(uint32_t colour, int32_t flush)
{
    if (paperSettingsBox)
        if (CWidget* button = paperSettingsBox->FindById(kColourButtonId); button && button->GetChildCount() > 0)
            if (auto* chip = dynamic_cast<CCoWidget*>(button->GetChild(0))) chip->SetColour(colour, flush);
    if (!paper) return kResultBadParameter;
    paper->colour = int32_t(colour);
    return kResultSuccess;
}

int32_t CTZ2PaperPane::SetGrainName(const gCString& grain, int32_t flush)
{
    // The swatch is redrawn at once from the new grain name.
    if (!paper) return kResultBadParameter;
    (void)paper->grainName.Assign(grain);
    return DrawGrainSwatch(flush);
}

int32_t CTZ2PaperPane::DrawGrainSwatch(int32_t flush)
{
    CWidget* button = paperSettingsBox ? paperSettingsBox->FindById(kGrainButtonId) : nullptr;
    // The swatch is the first child of the grain button, and it must be an image widget.
    CImWidget* swatch = button && button->GetChildCount() > 0 ? AsImage(button->GetChild(0)) : nullptr;
    if (!paper || !swatch) return kResultSuccess;
    // An image that has not been made yet is prepared first. If that fails, the swatch stays as it
    // is and the answer is success.
    if (!swatch->GetImage() && swatch->Prepare() != kResultSuccess) return kResultSuccess;
    (void)swatch->DecompressImage();
    CImageBase* shown = swatch->GetImage();
    if (!shown) return kResultSuccess;
    // Only the grey style falls back to the layer's texture. The colour style goes straight to
    // white.
    const bool grey = swatchStyle == kGrainSwatchGreyLayerFallback;

    CImage* picture = paper->CreatePreviewImage();
    if (!picture && grey) {
        // The pane's paper may name no picture: the layer's own texture shows instead.
        LayerTextureQuery query;
        query.index = layerIndex;
        // The backbone is asked for the texture of layer layerIndex, and the answer comes back in
        // query.
        if (QueryBackbone(kMsgGetPaperTexture, this, gMessageValue(&query)) == kResultSuccess && query.texture) {
            // The 8-bit texture is copied into an ARGB picture of its size. If the conversion
            // fails, the picture is filled white instead.
            picture = new CImage(query.texture->width, query.texture->height);
            bool made = false;
            {
                // The navigators let go of both images before the picture may go.
                CImNav to(picture, nullptr);
                CImNav8 from(query.texture, nullptr);
                // An empty texture has nothing to tile: it would leave the swatch black.
                if (to.width > 0 && to.height > 0 && to.Row(0) && from.Row(0)) {
                    if (gGreyNavToARGB(&to, &from) != kResultSuccess) to.Fill(0xFFFFFFFFu);
                    made = true;
                }
            }
            if (!made) {
                delete picture;
                return kResultSuccess;
            }
        }
    }
    // With no picture at all, every swatch pixel turns white and keeps its alpha, so the button's
    // shape stays.
    if (!picture) {
        RepaintKeepingAlpha(shown, [](int32_t, int32_t) { return 0x00FFFFFFu; });
        if (flush) swatch->Flush();
        return kResultSuccess;
    }

    // tiled has the swatch's size, and the picture is repeated across it.
    auto* tiled = new CImage(shown->width, shown->height);
    if (!tiled || !tiled->allocated) {
        delete tiled;
        delete picture;
        return kResultSuccess;
    }
    // A tiling failure returns its code; every other failure here answers success.
    if (int32_t rc = gTileImage(tiled, picture, 0)) {
        delete tiled;
        delete picture;
        return rc;
    }
    {
        // The navigator lets go of the tiled image before it is deleted.
        CImNav from(tiled, nullptr);
        if (grey) {
            // Grey is the plain mean of the three channels, copied into all three. For example,
            // 0x00306090 gives (48+96+144)/3 = 96, which is 0x606060.
            RepaintKeepingAlpha(shown, [&from](int32_t x, int32_t y) {
                const uint32_t p = from.Row(y)[x];
                const uint32_t v = (((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu)) / 3u;
                return v * 0x010101u;
            });
        } else {
            RepaintKeepingAlpha(shown, [&from](int32_t x, int32_t y) { return from.Row(y)[x]; });
        }
    }
    // Both temporary images are deleted only after the swatch has been repainted from them.
    swatch->Redraw(flush);
    delete tiled;
    delete picture;
    return kResultSuccess;
}

int32_t CTZ2PaperPane::OnControlPress(CTZ2Control* control, const gCPoint* local)
{
    // Any other control, or a press with no paper, gives 0 so the press is passed on.
    if (!control || !paper || !control->GetWidget() || control->GetWidget()->GetID() != kColourButtonId) return 0;
    CTZ2PanelHost* backdrop = PanelHost();
    if (!backdrop) return 0;
    (void)backdrop->ShowFloatingColour(control->GetWidget(), paper->colour, this, local);
    return 3;
}

// ---- Pages of paper cells ----

int32_t CTZ2PaperPane::ShowPaperPage(int32_t flush)
{
    const int32_t n = paperCells.Count();
    // A page shows the entries from paperPage times the cell count onwards. With 6 cells, page 2
    // shows entries 12 to 17.
    const int64_t base = int64_t(paperPage) * n;
    for (int32_t i = 0; i < n; ++i) {
        CWidget* cell = paperCells.GetAt(i);
        CWidget* button = cell->FindById(kCellButtonId);
        CWidget* label = cell->FindById(kCellLabelId);
        CWidget* thumbnail = cell->FindById(kCellThumbnailId);
        const int64_t k = base + i;
        const bool listed = k >= 0 && k < paperList.Count();
        if (button) button->SetShown(listed ? 1 : 0, 0);
        if (label) label->SetShown(listed ? 1 : 0, 0);
        // An empty cell shows nothing: its thumbnail may still hold a paper that has since gone.
        if (thumbnail) thumbnail->SetShown(listed ? 1 : 0, 0);
        if (!listed) continue;
        CCanvasInfo* entry = paperList.GetAt(int32_t(k));
        // Every listed entry is applied to the one shared cell canvas and painted into its own
        // thumbnail in turn, so the canvas ends up holding the last entry shown.
        if (ApplyToPreview(cellCanvas, entry)) (void)PaintSample(cellCanvas, cell->FindById(kCellThumbnailId));
        if (auto* text = dynamic_cast<CTxWidget*>(label)) {
            // The label takes the name's width and is centred under the thumbnail.
            (void)text->SetText(entry->name, 1, 0);
            (void)text->SetX((cell->GetWidth() - text->GetWidth()) / 2, 0);
        }
    }
    // The page buttons are updated on every redraw, so they follow changes in list length and cell
    // count.
    return UpdatePageButtons(flush);
}

int32_t CTZ2PaperPane::UpdatePageButtons(int32_t flush)
{
    const int64_t n = paperCells.Count();
    for (int32_t i = 0; i < controls.Count(); ++i) {
        CTZ2Control* control = controls.GetAt(i);
        if (!control || !control->GetWidget()) continue;
        const int32_t id = control->GetWidget()->GetID();
        if (id == kPreviousPageId) (void)control->SetEnabled(paperPage > 0 ? 1 : 0, 1, 0);
        else if (id == kNextPageId) (void)control->SetEnabled(n * (paperPage + 1) < paperList.Count() ? 1 : 0, 1, 0);
    }
    if (flush && root) root->Flush();
    return kResultSuccess;
}

int32_t CTZ2PaperPane::TurnPaperPage(int32_t forward, int32_t flush)
{
    const int64_t n = paperCells.Count();
    if (!forward && paperPage <= 0) return kResultSuccess;
    // This is the same rule the Next button uses, so a turn never lands on a page with no entries.
    if (forward && n * (paperPage + 1) >= paperList.Count()) return kResultSuccess;
    paperPage += forward ? 1 : -1;
    return ShowPaperPage(flush);
}

int32_t CTZ2PaperPane::CellIndexOf(const CTZ2Control* control) const
{
    if (!control) return -1;
    for (int32_t i = 0; i < paperCells.Count(); ++i)
        if (paperCells.GetAt(i)->GetUserObject(0) == control) return i;
    return -1;
}

int32_t CTZ2PaperPane::ChooseListedPaper(CTZ2Control* control)
{
    const int32_t s = CellIndexOf(control);
    if (s < 0) return kResultSuccess;
    // A cell past the end of the list is ignored.
    const int64_t k = int64_t(paperPage) * paperCells.Count() + s;
    if (k >= paperList.Count()) return kResultSuccess;
    // The pane's paper takes the chosen record's settings through Assign, and then every control
    // is refreshed from it.
    if (paper) paper->Assign(*paperList.GetAt(int32_t(k)));
    (void)ShowPaperInControls(0);
    if (root) root->Flush();
    return kResultSuccess;
}

// ---- Saving the paper ----

int32_t CTZ2PaperPane::SavePaperAs()
{
    if (!paper) return kResultSuccess;
    gCFolderRef folder;
    int32_t rc = GetUserPaperFolder(&folder);
    // A missing user folder is created. The dialog then starts inside it, with the default name
    // and the paper extension.
    if (rc == kResultSuccess && !gFolderExists(&folder)) rc = folder.Create();
    if (rc != kResultSuccess) {
        CTZ2PanelHost::ShowFatalMessage(rc, kTextPaperSaveFailed);
        return kResultSuccess;
    }
    gCString name = Text(kTextDefaultPaperName);
    // This is the fallback name when the default-name text is missing.
    if (IsMissing(name)) name = gCString(u"Canvas");
    const gCString extension = Text(kTextPaperExtension);
    gCFRef path;
    folder.GetFileRef(Joined(name, extension), &path);

    gCFTypeList types;
    types.AddCustomType(0, Text(kTextPaperType), extension);
    rc = gAskSaveFile(&path, &types);
    // Cancelling leaves the paper and the lists unchanged.
    if (rc == kDialogCancelled) return kResultSuccess;
    // The paper's name is the label of the lists and the title of its file: a plain name only.
    gCString title;
    // A failure from the dialog or from reducing the title is shown, and nothing is saved.
    if (rc == kResultSuccess) rc = gPlainFileName(path.GetTitle(), &title);
    if (rc != kResultSuccess) {
        CTZ2PanelHost::ShowFatalMessage(rc, kTextPaperSaveFailed);
        return kResultSuccess;
    }
    (void)paper->name.Assign(title);
    // The paper's name has already taken the new title, so the saved file carries that name.
    if ((rc = paper->SaveToFile(path))) {
        CTZ2PanelHost::ShowFatalMessage(rc, kTextPaperSaveFailed);
        return kResultSuccess;
    }

    (void)ClearPaperList();
    (void)LoadPaperList();
    // After a save, the lists are reread from both folders so the new file appears with its path.
    // The cells are brought back to the target rows before the page is redrawn.
    if ((rc = BuildPaperCells())) return rc;
    return ShowPaperPage(1);
}

// ---- Clicks and the cell menu ----

int32_t CTZ2PaperPane::OnPaperControlClick(CTZ2Control* control, int32_t* handled)
{
    // A missing control or widget gives id 0, which matches none of these.
    const int32_t id = control && control->GetWidget() ? control->GetWidget()->GetID() : 0;
    const bool mine = id == kPreviousPageId || id == kNextPageId || id == kSavePaperId || id == kCellButtonId ||
                      id == kGrainButtonId || id == kInvertButtonId;
    if (handled) *handled = mine ? 1 : 0;
    // Without a paper, a click on these controls is still marked handled but does nothing.
    if (!mine || !paper) return kResultSuccess;

    switch (id) {
    case kPreviousPageId: return TurnPaperPage(0, 1);
    case kNextPageId: return TurnPaperPage(1, 1);
    // SavePaperAs shows its own failures, so its code is dropped.
    case kSavePaperId: (void)SavePaperAs(); return kResultSuccess;
    case kCellButtonId: return ChooseListedPaper(control);
    case kGrainButtonId: {
        CTZ2PanelHost* host = PanelHost();
        // The grain picker is looked up through the panel host. Without a host or a picker, the
        // click does nothing.
        CTZ2Pane* grainPicker = host ? host->FindPanel(CTZ2PanelHost::ePanel::kGrainPicker) : nullptr;
        if (!grainPicker) return kResultSuccess;
        gCPoint at{0, 0}; // the button's top-left corner
        // The corner is turned into root coordinates, and the picker receives it with this pane as
        // the one it answers.
        control->GetWidget()->LocalToRootPoint(at);
        (void)grainPicker->Show(1, 1, gMessageValue(&at), this);
        return kResultSuccess;
    }
    case kInvertButtonId: {
        CImWidget* mark = paperSettingsBox ? AsImage(paperSettingsBox->FindById(kInvertMarkId)) : nullptr;
        if (!mark) return kResultSuccess;
        // The mark toggles between index 0 and index 1.
        const int32_t now = mark->GetListIndex() == 1 ? 0 : 1;
        (void)mark->SelectListImage(now, 0, 1);
        // Index 1 means an inverted grain; an amount of exactly 0 has no sign to change.
        if ((now == 0 && paper->grainAmount < 0.0f) || (now == 1 && paper->grainAmount > 0.0f)) {
            paper->grainAmount = -paper->grainAmount;
            return RefreshPreview(1);
        }
        return kResultSuccess;
    }
    default: return kResultSuccess;
    }
}

int32_t CTZ2PaperPane::OnControlRightClick(CTZ2Control* control)
{
    if (!control || !paper || !control->GetWidget() || control->GetWidget()->GetID() != kCellButtonId)
        return kResultSuccess;
    const int32_t s = CellIndexOf(control);
    if (s < 0) return kResultSuccess;
    // A menu manager set on the pane takes precedence over the host's popup manager.
    CTZ3ChoiceMenus* manager = menus;
    if (!manager)
        if (CTZ2PanelHost* backdrop = PanelHost()) manager = backdrop->GetPopupManager();
    if (!manager) return kResultSuccess;
    gCPoint at{};
    // The cursor's screen position is turned into backdrop coordinates, where the menu opens.
    if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&at);
    if (CBackdrop* backdrop = GetBackdrop()) backdrop->ScreenToLocalPoint(at);
    COpenMenuRequest request;
    request.owner = this;
    request.resourceId = kCellMenuId;
    request.x = at.x;
    request.y = at.y;
    // No check against the list here: deleting checks the index.
    request.userValue = int64_t(paperPage) * paperCells.Count() + s;
    (void)manager->OpenMenu(request);
    return kResultSuccess;
}

int32_t CTZ2PaperPane::OnPaperMenuItem(int32_t menuId, int64_t itemId)
{
    if (menuId != kCellMenuId || itemId != kTextDeletePaper) return kResultSuccess;
    CTZ3ChoiceMenus* manager = menus;
    if (!manager)
        if (CTZ2PanelHost* backdrop = PanelHost()) manager = backdrop->GetPopupManager();
    if (!manager) return kResultSuccess;
    // The index stored when the menu opened is read back and checked against the list as it stands
    // now.
    const int64_t index = manager->GetUserValue();
    if (index < 0 || index >= paperList.Count()) return kResultSuccess;
    return DeletePaper(int32_t(index));
}
