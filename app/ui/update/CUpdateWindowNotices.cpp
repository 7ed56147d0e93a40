/*
 * Acts on the main backdrop as each notice comes: batches stack suspenders, ending one drops the
 * newest, and a flush presents changes.
 */
#include "app/ui/update/CUpdateWindowNotices.h"

#include "framework/widgets/core/CBackdrop.h"

CUpdateWindowNotices::CUpdateWindowNotices() = default;
CUpdateWindowNotices::~CUpdateWindowNotices() = default;

void CUpdateWindowNotices::BeginBatch() { batches.push_back(std::make_unique<gCUpdateSuspender>(gMainBackdrop())); }

void CUpdateWindowNotices::EndBatch()
{
    // An end without a matching begin does nothing.
    if (!batches.empty()) batches.pop_back();
}

void CUpdateWindowNotices::Flush()
{
    if (CBackdrop* root = gMainBackdrop()) root->Flush();
}
