#include "app/ui/update/CUpdateWindowNotices.h"

#include "framework/shell/CAppBase.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

CBackdrop* MainRoot() { return gBackdropOf(CAppBase::GetMainWindow()); }

} // namespace

CUpdateWindowNotices::CUpdateWindowNotices() = default;
CUpdateWindowNotices::~CUpdateWindowNotices() = default;

void CUpdateWindowNotices::BeginBatch() { batches.push_back(std::make_unique<gCUpdateSuspender>(MainRoot())); }

void CUpdateWindowNotices::EndBatch()
{
    if (!batches.empty()) batches.pop_back();
}

void CUpdateWindowNotices::Flush()
{
    if (CBackdrop* root = MainRoot()) root->Flush();
}
