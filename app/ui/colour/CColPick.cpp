// The colour picker pane.
#include "app/ui/backdrop/CEKXBackdrop.h"
