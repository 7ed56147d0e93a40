#pragma once
// The tool panel's property list is filled from a table of rows.
#include <cstdint>

#include "app/tools/engine/CToolBase.h"

// Appends a new descriptor {text id, kind} per row to list (the list's owner deletes them). Returns
// the first failure; a null list takes nothing.
[[nodiscard]] int32_t gAppendToolProperties(gCArray<CToolProperty*>* list, const CToolProperty* rows, int32_t count);
