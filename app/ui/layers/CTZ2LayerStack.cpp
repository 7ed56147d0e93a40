// The layer stack panel.
#include "app/ui/backdrop/CEKXBackdrop.h"
