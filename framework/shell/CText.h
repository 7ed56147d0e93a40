#pragma once
// CText: one text loaded from a "text" resource, ended by a NUL unit (read back exactly) or by CR LF
// (the text keeps one line feed at its end).
#include <cstdint>

#include "framework/core/gCResourceObject.h"
#include "framework/core/gCString.h"

class CText : public gCResourceObject {
public:
    CText();
    ~CText() override = default;

    [[nodiscard]] int32_t ReadString(gCStream* file);
    [[nodiscard]] virtual int32_t LoadByName(const gCString& name, gCStream* file, gCResIndex* index);
    [[nodiscard]] virtual int32_t LoadById(int32_t id, gCStream* file, gCResIndex* index);

    gCString text;
};
