#pragma once
// CProjectInfo: the document record. The document controller keeps one for the painting; the
// new-painting, open and save commands carry one that names the size, the names, the file and the
// paper of a painting. The canvas builds a new painting from the record's size, its paper (the first
// layer's) and its second text (the tracing image to load, may be empty).
#include <cstdint>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCString.h"

class CCanvasInfo;

// The unit in which sizes are shown.
enum CDocumentUnit : int32_t {
    kUnitPixels = 0,
    kUnitInches = 1,
    kUnitMillimetres = 2,
    kUnitCentimetres = 3,
};

class CProjectInfo {
public:
    CProjectInfo() = default;
    // A record of the given size, texts and paper; resolution 72, unit pixels, not modified.
    CProjectInfo(int32_t w, int32_t h, const gCString& first, const gCString& second, const CCanvasInfo* paperRecord)
        : width(w), height(h), name(first), secondText(second), paper(paperRecord)
    {
    }
    CProjectInfo(const CProjectInfo&) = default;
    CProjectInfo& operator=(const CProjectInfo&) = default;
    virtual ~CProjectInfo() = default;

    // The name of a painting that was never named.
    static constexpr const char16_t* kUnnamed = u"%%%";

    int32_t width = 800;
    int32_t height = 600;
    gCString name{kUnnamed};
    gCFRef file;                        // unset until the painting is opened or saved
    int32_t modified = 0;               // 1 once the painting changed since it was made, opened or saved
    gCString secondText;                // the tracing image of a new painting; may be empty
    const CCanvasInfo* paper = nullptr; // the first layer's paper; null: the default paper (not owned)
    float resolution = 72.0f;           // dots per inch
    int32_t unit = kUnitPixels;         // a CDocumentUnit
};
