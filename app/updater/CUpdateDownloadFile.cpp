#include "app/updater/CUpdateDownloadFile.h"

#include "framework/core/gResult.h"

CUpdateDownloadFile::~CUpdateDownloadFile()
{
    // Not committed, the base removes the new file.
    const bool kept = endedWhole && endedWhole() && Commit() == kResultSuccess;
    if (onClosed) onClosed(kept);
}
