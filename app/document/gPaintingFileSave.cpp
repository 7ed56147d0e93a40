#include "app/document/gPaintingFile.h"

int32_t SavePaintingFile(CEKXBackbone* backbone, const CProjectInfo* request) { (void)backbone; (void)request; return 0; }
