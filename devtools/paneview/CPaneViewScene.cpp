/*
 * Lists the viewer's modes in a static vector built on first call. Each mode pairs a name with a
 * lambda making a fresh scene, and "controls" comes first.
 */
#include "devtools/paneview/CPaneViewScene.h"

#include "devtools/paneview/CControlTestPane.h"
#include "devtools/paneview/CMenuTestScene.h"

const std::vector<CPaneViewMode>& gPaneViewModes()
{
    static const std::vector<CPaneViewMode> modes = {
        {"controls", []() -> std::unique_ptr<CPaneViewScene> { return std::make_unique<CControlTestPane>(); }},
        {"menus", []() -> std::unique_ptr<CPaneViewScene> { return std::make_unique<CMenuTestScene>(); }},
    };
    return modes;
}
