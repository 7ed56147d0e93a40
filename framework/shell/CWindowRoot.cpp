#include "framework/shell/CWindowRoot.h"

namespace {

// Constant-initialised: it holds before any dynamic initialiser installs a maker.
gWindowRootMaker gPlainRootMaker = nullptr;

} // namespace

void gSetPlainRootMaker(gWindowRootMaker maker) { gPlainRootMaker = maker; }

CWindowRoot* gMakePlainRoot(bool framed) { return gPlainRootMaker ? gPlainRootMaker(framed) : nullptr; }
