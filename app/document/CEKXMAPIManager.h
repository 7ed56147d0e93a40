#pragma once
// CEKXMAPIManager: sends a painting as a JPEG attachment through the user's mail program.
#include <cstdint>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCString.h"

class CImage;

class CEKXMAPIManager : public gCCmdTarget {
public:
    CEKXMAPIManager() = default;
    ~CEKXMAPIManager() override;

    // 0, or 2 when no mail program is available.
    [[nodiscard]] virtual int32_t Initialise();
    virtual int32_t IsInitialised() const { return initialised; }
    // 0 or the code of the file or image step that failed.
    [[nodiscard]] virtual int32_t SendPainting(const gCString& paintingName, CImage* picture);

protected:
    int32_t initialised = 0;
};
