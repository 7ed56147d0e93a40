#pragma once
// CSwatchInfo: one swatch of the painter's saved colours, and the record that asks for one (index -1:
// none, or "append" when a swatch is set). White with alpha 0 marks an empty swatch.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/gCBaseObject.h"
#include "framework/core/gCString.h"

class CSwatchInfo : public gCBaseObject {
public:
    static constexpr uint32_t kEmptyColour = 0x00FFFFFFu;
    static constexpr const char16_t* kNoName = u"%%";

    CSwatchInfo() = default;
    virtual ~CSwatchInfo() = default;

    int32_t index = -1;
    uint32_t colour = kEmptyColour;
    gCString name{kNoName};
};

// The backbone's swatch list: owned records in list order; an entry may be missing (null).
using CSwatchList = std::vector<std::unique_ptr<CSwatchInfo>>;
