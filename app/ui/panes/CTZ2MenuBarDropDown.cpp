#include "app/ui/panes/CTZ2MenuBar.h"

// Stands in for the drop-down builder until it lands: no title opens a menu.
int32_t CTZ2MenuBar::BuildDropDown(CTZ2Control*) { return 0; }
