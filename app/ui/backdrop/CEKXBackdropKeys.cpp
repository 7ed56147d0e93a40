#include "app/ui/backdrop/CEKXBackdrop.h"

int32_t CEKXBackdrop::OnKeyDown(CWidget** handledBy, int32_t key) { return CBackdrop::OnKeyDown(handledBy, key); }
