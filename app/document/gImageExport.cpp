#include "app/document/gImageExport.h"

int32_t ExportImageFile(CCanvas* canvas, const gCFPath* target) { (void)canvas; (void)target; return 0; }
