#pragma once
// CEKXMAPIManager: sends a painting as a JPEG attachment through the user's mail program. The JPEG is
// written to the program's private temporary folder (removed when the program ends) and the mail
// program opens a new message with it attached, the painting's name as the subject.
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
    // 0 or the code of the file or image step that failed; without a successful Initialise the JPEG
    // is written but no mail program is started.
    [[nodiscard]] virtual int32_t SendPainting(const gCString& paintingName, CImage* picture);

protected:
    int32_t initialised = 0;
};
