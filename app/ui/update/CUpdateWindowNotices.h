#pragma once
// CUpdateWindowNotices: the interface's answer to the update client's window notices. It acts on
// the main window as it is at each notice (none: nothing happens): a batch suspends presenting its
// root widget until the batch ends, a flush presents the root's changes at once. The application
// owns one for the run and registers it with the transfer manager.
#include <memory>
#include <vector>

#include "app/updater/CTZUWindowNotices.h"

class gCUpdateSuspender;

class CUpdateWindowNotices final : public CTZUWindowNotices {
public:
    CUpdateWindowNotices();
    ~CUpdateWindowNotices() override;
    CUpdateWindowNotices(const CUpdateWindowNotices&) = delete;
    CUpdateWindowNotices& operator=(const CUpdateWindowNotices&) = delete;

    void BeginBatch() override;
    void EndBatch() override;
    void Flush() override;

private:
    std::vector<std::unique_ptr<gCUpdateSuspender>> batches;
};
