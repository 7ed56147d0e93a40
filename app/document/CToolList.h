#pragma once
// CToolList: the backbone's painting tools, one object per tool id in the order they were made (the
// painting and preferences files write their settings blocks in this order). Entries may be null.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/tools/engine/CToolBase.h"

class CToolList {
public:
    // The first tool whose id is toolId, or null.
    CToolBase* FindTool(int32_t toolId) const
    {
        for (const auto& tool : tools)
            if (tool && tool->GetToolId() == toolId) return tool.get();
        return nullptr;
    }

    std::vector<std::unique_ptr<CToolBase>> tools;
};
