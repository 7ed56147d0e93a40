#include "app/document/gSwatchFile.h"

int32_t WriteSwatches(const CSwatchList& list, gCStream* stream) { (void)list; (void)stream; return 0; }
int32_t ReadSwatches(CSwatchList& list, gCStream* stream) { (void)list; (void)stream; return 0; }
int32_t SaveSwatchFile(const CSwatchList& list, gCStream* stream) { (void)list; (void)stream; return 0; }
int32_t LoadSwatchFile(CSwatchList& list, gCStream* stream) { (void)list; (void)stream; return 0; }
