#pragma once
// Readings shared by the tests of the panes that follow progress reports.
#include <cstdint>
#include <string>

#include "framework/widgets/classes/CStaticWidget.h"
#include "framework/widgets/classes/CTxWidget.h"

namespace tztest {

// The text of a text widget; empty for any other widget.
inline std::string TextOf(CWidget* w)
{
    gCString text;
    if (auto* label = dynamic_cast<CTxWidget*>(w)) (void)label->GetTextString(text);
    return text.ToUtf8();
}

// How many frozen pictures of the window lie in the backdrop.
inline int32_t Snapshots(CWidget* backdrop)
{
    int32_t n = 0;
    for (int32_t i = 0; i < backdrop->GetChildCount(); ++i)
        n += backdrop->GetChild(i)->GetTypeCode() == kStaticWidgetTypeCode ? 1 : 0;
    return n;
}

} // namespace tztest
