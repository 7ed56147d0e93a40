#pragma once
// CProjectInfo: the document record of a new painting, as the canvas hands it to its layer stack:
// the painting's size, its names, the tracing image and resolution the canvas reads, and the paper of
// its first layer.
#include <cstdint>

#include "framework/core/gCString.h"

class CCanvasInfo;

struct CProjectInfo {
    CProjectInfo() = default;
    CProjectInfo(int32_t w, int32_t h, const gCString& first, const gCString& second, int32_t value)
        : width(w), height(h), name(first), secondName(second), flags(value)
    {
    }

    int32_t width = 0;
    int32_t height = 0;
    gCString name;
    gCString secondName;
    int32_t flags = 0;
    gCString tracingPath;           // may be empty
    float resolution = 72.0f;
    const CCanvasInfo* paper = nullptr; // the first layer's paper; null: the default paper (not owned)
};
