#include "app/document/CEKXMAPIManager.h"

#include <string>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageFile.h"
#include "framework/platform/MailSender.h"
#include "framework/platform/TempFiles.h"
#include "framework/platform/WorkingFiles.h"
#include "framework/shell/gCFileDlg.h"

namespace {

// The attachment: a JPEG at quality 85 and 72 dots per inch both ways, in this run's mail folder of
// the user's cache under a fixed prefix (never a name made from the painting's, which could reach
// outside the folder or collide with another user's file). The mail program may read it after the
// program has ended, so it stays until the next start removes it.
constexpr int32_t kJpegParameters[3] = {85, 72, 72};
constexpr const char* kAttachmentPrefix = "TZMail";
constexpr const char* kAttachmentSuffix = ".jpg";

} // namespace

CEKXMAPIManager::~CEKXMAPIManager() { initialised = 0; }

int32_t CEKXMAPIManager::Initialise()
{
    if (initialised) return kResultSuccess;
    // No mail program is what a machine without mail set up looks like here.
    if (!platform::MailSender::Get().Available()) return kResultHandled;
    initialised = 1;
    return kResultSuccess;
}

int32_t CEKXMAPIManager::SendPainting(const gCString& paintingName, CImage* picture)
{
    std::string attachment;
    // Without a cache folder (no home) the private temporary folder still lets the mail go.
    const std::string folder = platform::WorkingFiles::RunFolder("mail");
    if (platform::TempFiles::CreateUnique(folder, kAttachmentPrefix, kAttachmentSuffix, &attachment))
        return kResultOpenFailed;
    gCFile file;
    gCFRef path(gCString::FromUtf8(attachment));
    if (int32_t rc = gOpenFileAskSave(&file, &path, nullptr, gCFile::kAccessWrite)) return rc;
    if (int32_t rc = gSaveImage(&file, picture, gCString(u"JPG"), kJpegParameters)) return rc;
    if (int32_t rc = file.Close()) return rc;

    if (initialised) {
        const std::string name = paintingName.ToUtf8();
        platform::MailRequest request;
        request.attachment = attachment;
        request.displayName = name + kAttachmentSuffix;
        request.subject = name;
        // The mail program reports its own failures, and a message the user abandons is no error.
        (void)platform::MailSender::Get().Send(request);
    }
    return kResultSuccess;
}
