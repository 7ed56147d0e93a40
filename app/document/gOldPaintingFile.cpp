#include "app/document/gPaintingFile.h"

int32_t ReadOldPaintingChunk(CEKXBackbone* backbone, gCStream* stream, uint32_t id, uint64_t length)
{
    (void)backbone;
    (void)stream;
    (void)id;
    (void)length;
    return 0;
}
