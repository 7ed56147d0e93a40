/*
 * Loads one line from a text resource, located by name or id, into text.
 */
#include "framework/shell/CText.h"

#include "framework/core/gCResIndex.h"
#include "framework/core/gCStream.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"

CText::CText() { SetTypeCode(kResTypeText); }

int32_t CText::ReadString(gCStream* file)
{
    gCString line;
    // The report uses the resource-read code, but the read's own code is returned.
    if (int32_t rc = file->ReadLine(&line)) {
        gReportError(kResultResourceRead, "Error reading CText string.");
        return rc;
    }
    // Assign's code is the load's result.
    return text.Assign(line);
}

int32_t CText::LoadByName(const gCString& name, gCStream* file, gCResIndex* index)
{
    if (int32_t rc = LocateByName(name, file, index)) return rc;
    return ReadString(file);
}

int32_t CText::LoadById(int32_t id, gCStream* file, gCResIndex* index)
{
    if (int32_t rc = LocateById(id, file, index)) return rc;
    return ReadString(file);
}
