#pragma once
// CFileData: one file of an update file list, with where it was saved.
#include <cstdint>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCString.h"

class CFileData {
public:
    enum NeedsUpdate : int32_t { kInstalled = 0, kNeedsUpdate = 1 };

    CFileData() = default;
    CFileData(const CFileData&) = default;
    CFileData& operator=(const CFileData&) = default;
    virtual ~CFileData() = default;

    gCString folder;   // relative folder text, ':' between folders; may be empty
    gCString fileName;
    int32_t version = 0;
    int32_t fileId = 0;
    int32_t needsUpdate = kInstalled;
    int32_t mark = 0;     // copied with the entry, read by nothing
    gCFRelative location; // where the file was saved (base: the program folder)
};
