/*
 * Turns a table of property rows into new descriptors appended to a list.
 */
#include "app/tools/brushes/gToolPropertyRows.h"

int32_t gAppendToolProperties(gCArray<CToolProperty*>* list, const CToolProperty* rows, int32_t count)
{
    if (!list) return 0;
    for (int32_t i = 0; i < count; ++i) {
        auto* row = new CToolProperty(rows[i].textId, rows[i].kind);
        // A row the list refuses is deleted here; rows added before it stay in the list.
        if (int32_t rc = list->Add(row)) {
            delete row;
            return rc;
        }
    }
    return 0;
}
