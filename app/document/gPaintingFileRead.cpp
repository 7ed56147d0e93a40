#include "app/document/gPaintingFile.h"

int32_t OpenPaintingFile(CEKXBackbone* backbone, const CProjectInfo* request) { (void)backbone; (void)request; return 0; }
int32_t ReadPaintingFile(CEKXBackbone* backbone, const CProjectInfo* request) { (void)backbone; (void)request; return 0; }
int32_t ReadPaintingChunk(CEKXBackbone* backbone, gCStream* stream, uint32_t id, uint64_t length, gCProgress* progress)
{
    (void)backbone;
    (void)stream;
    (void)id;
    (void)length;
    (void)progress;
    return 0;
}
