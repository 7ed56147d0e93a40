// CTZ3FrisketPicker: the rows of the collection list, choosing a collection and the cells of the item
// grid with their thumbnails.
#include "app/ui/stencils/CTZ3FrisketPicker.h"

int32_t CTZ3FrisketPicker::SelectCollection(int32_t, int32_t) { return 0; }
int32_t CTZ3FrisketPicker::BuildFolderRows(int32_t) { return 0; }
int32_t CTZ3FrisketPicker::LabelFolderRows(int32_t) { return 0; }
int32_t CTZ3FrisketPicker::BuildItemCells(int32_t, int32_t) { return 0; }
int32_t CTZ3FrisketPicker::ShowFileThumbnail(CTZ2Control*) { return 0; }
int32_t CTZ3FrisketPicker::ShowStencilThumbnail(CTZ2Control*) { return 0; }
int32_t CTZ3FrisketPicker::UpdateShowHideLabel(CFrisketWidget*, int32_t, CTZ2Control*, int32_t) { return 0; }
int32_t CTZ3FrisketPicker::ToggleStencilShown(int32_t) { return 0; }
int32_t CTZ3FrisketPicker::ScrollToFolder(int32_t, int32_t) { return 0; }
int32_t CTZ3FrisketPicker::FindFolderByName(gCString) const { return -1; }
int32_t CTZ3FrisketPicker::ResetFolderButtons() { return 0; }
int32_t CTZ3FrisketPicker::LabelYForSize(float) { return 4; }
bool CTZ3FrisketPicker::IsUsableStencilFile(const gCFRef&) { return false; }
int32_t CTZ3FrisketPicker::StencilCount() { return 0; }
CFrisketWidget* CTZ3FrisketPicker::StencilAt(int32_t) { return nullptr; }
