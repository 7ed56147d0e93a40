#include "framework/shell/gResourceListRead.h"

#include "framework/core/gCStream.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"

int32_t gReadListHeader(gCStream* file, int32_t* first, int32_t* count, int32_t minEntryBytes)
{
    if (int32_t rc = file->ReadInt32(first)) {
        gReportError(kResultResourceRead, "Error reading exclusivity");
        return rc;
    }
    if (int32_t rc = file->ReadInt32(count)) {
        gReportError(kResultResourceRead, "Error reading number of entries");
        return rc;
    }
    // Outside data: a count the rest of the file cannot hold would only loop over failed reads.
    const int64_t left = file->GetLength() - file->GetPosition();
    if (*count < 0 || (minEntryBytes > 0 && int64_t(*count) > left / minEntryBytes)) {
        gReportError(kResultResourceRead, "Error reading number of entries");
        return kResultResourceRead;
    }
    return kResultSuccess;
}
