#include "framework/core/gReportError.h"

#include "framework/core/gCAutoRestore.h"
#include "framework/core/gCString.h"
#include "framework/core/gResult.h"
#include "framework/platform/MessageBoxes.h"

namespace {

gCReportHost* gReportHost = nullptr;

// 1 while a report is being shown. It guards against re-entry on the UI thread only.
int32_t gReportingError = 0;

constexpr int32_t kReportedTimerCount = 32;

// Ends the host's report on every way out, in the reverse order of its beginning.
class ReportScope {
public:
    explicit ReportScope(gCReportHost* host) : host_(host)
    {
        if (host_) host_->BeginReport();
    }
    ~ReportScope()
    {
        if (host_) host_->EndReport();
    }
    ReportScope(const ReportScope&) = delete;
    ReportScope& operator=(const ReportScope&) = delete;

private:
    gCReportHost* host_ = nullptr;
};

} // namespace

gCReportHost* gSetReportHost(gCReportHost* host)
{
    gCReportHost* previous = gReportHost;
    gReportHost = host;
    return previous;
}

gCReportHost* gGetReportHost() { return gReportHost; }

void gReportError(int32_t code, const char* detail)
{
    gCString text;
    if (detail) (void)text.SetNarrow(detail);
    gReportErrorText(code, detail ? &text : nullptr);
}

namespace {

// The box of a report: text under the host's caption, the host's report begun around it, the main
// window's timers stopped. A report that arrives while another is on screen is dropped.
void ShowReport(const gCString& text)
{
    if (gReportingError == 1) return;
    gReportingError = 1;
    gCAutoRestore<int32_t> clearFlag(gReportingError, 0);

    gCReportHost* host = gReportHost;
    ReportScope scope(host);

    const void* owner = host ? host->MainWindowHandle() : nullptr;
    if (owner)
        for (int32_t id = 0; id < kReportedTimerCount; ++id) host->KillMainWindowTimer(id);

    const gCString caption = host ? host->ReportCaption() : gCString();
    (void)platform::MessageBoxes::Get().Show(owner, text.ToUtf8(), caption.IsEmpty() ? "Error." : caption.ToUtf8(), 0);
}

} // namespace

void gReportErrorText(int32_t code, const gCString* detail)
{
    if (gReportingError == 1) return;
    gCReportHost* host = gReportHost;
    // Codes without a row in the table (above 31, or negative) are shown as code 1.
    if (code < 0 || code >= kResultCodeCount) code = kResultGenericFailure;

    // When memory runs out the box shows the part of the text that was built.
    gCString text = host ? host->ResultText(code) : gCString();
    if (text.IsEmpty()) (void)text.SetNarrow(gResultText(code));
    if (detail) {
        (void)text.Append(gCString(u"\n"));
        (void)text.Append(*detail);
    }
    ShowReport(text);
}

void gReportRefusal(const gCString& detail) { ShowReport(detail); }
