// CTZ3FrisketPicker: the collection folders in the program folder and the user's support folder, and
// what the pane does before it is shown.
#include "app/ui/stencils/CTZ3FrisketPicker.h"

int32_t CTZ3FrisketPicker::OnShowing(int32_t, int32_t, int64_t) { return 0; }

int32_t CTZ3FrisketPicker::ScanCollectionFolders() { return 0; }

int32_t CTZ3FrisketPicker::CreateCollectionFolder(gCString) { return 0; }
