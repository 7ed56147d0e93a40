// Mailing a painting: the JPEG attachment in the run's mail folder of the cache, the mail program's
// arguments (a fake xdg-email on the search path records them) and a machine without a mail program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/document/CEKXMAPIManager.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gResult.h"
#include "framework/platform/MailSender.h"
#include "framework/platform/TempFiles.h"
#include "framework/platform/WorkingFiles.h"
#include "tests/support/FakeProgram.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ResourceBytes.h"

namespace {

// Fields are built in the order written: the sender exists before the scope installs it as the
// mail service, and on teardown the manager, the picture and then the scope go before the sender
// is destroyed.
class MailSending : public imagefiles::ImageFiles {
protected:
    // Each test starts from a picture filled by imagefiles::Paint; SendPainting encodes this 8 x 6
    // image.
    MailSending() { imagefiles::Paint(picture, false); }

    // The attachments made so far.
    static std::vector<std::string> Attachments()
    {
        // Only names that begin with TZMail count. The folder belongs to the whole run, so files
        // from earlier sends stay in it; callers compare counts before and after rather than
        // expect an empty folder.
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(platform::WorkingFiles::RunFolder("mail")))
            if (entry.path().filename().string().starts_with("TZMail")) found.push_back(entry.path().string());
        return found;
    }

    tztest::TempDir dir{"mail"};
    // Each test points searchPath at its own temporary folder, so the only xdg-email that can be
    // found is the fake one there, or none at all.
    platform::XdgMailSender sender;
    platform::ScopedService<platform::MailSender> scope{sender};
    CImage picture{8, 6};
    CEKXMAPIManager mail;
};

TEST_F(MailSending, TheMailProgramGetsAPrivateJpegWhoseNameIsNotThePaintings)
{
    tztest::FakeProgram program(dir, "xdg-email", "", 0);
    sender.searchPath = dir.Path().string();
    ASSERT_EQ(mail.Initialise(), 0);
    EXPECT_EQ(mail.IsInitialised(), 1);

    // A name with parent-folder steps and one made only of percent signs check that the painting's
    // name reaches the subject unchanged but never the attachment's file name.
    for (const char16_t* name : {u"Harbour at dawn", u"../../outside", u"%%%"}) {
        const std::string utf8 = gCString(name).ToUtf8();
        SCOPED_TRACE(utf8);
        ASSERT_EQ(mail.SendPainting(gCString(name), &picture), 0);
        sender.Reap(true);
        const std::vector<std::string> args = program.Arguments();
        // Exactly --attach, the file, --subject and the name, in that order.
        ASSERT_EQ(args.size(), 4u);
        EXPECT_EQ(args[0], "--attach");
        EXPECT_EQ(args[2], "--subject");
        EXPECT_EQ(args[3], utf8);

        const std::filesystem::path attachment = args[1];
        // Not in the temporary folder the program removes at its end: the mail program may read it
        // later. The next start removes it.
        EXPECT_EQ(attachment.parent_path().string(), platform::WorkingFiles::RunFolder("mail"));
        // The mail folder sits directly under the working-files root.
        EXPECT_EQ(attachment.parent_path().parent_path().string(), platform::WorkingFiles::Root());
        const std::string file = attachment.filename().string();
        EXPECT_TRUE(file.starts_with("TZMail")) << file;
        EXPECT_TRUE(file.ends_with(".jpg")) << file;
        EXPECT_EQ(file.find("Harbour"), std::string::npos);
        EXPECT_EQ(file.find("outside"), std::string::npos);
        struct stat info{};
        ASSERT_EQ(::stat(attachment.c_str(), &info), 0);
        // Only the owner may read or write the attachment.
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        gCFile jpeg;
        const gCFRef path(gCString::FromUtf8(attachment.string()));
        // Decoding the file back checks that it is a real image of the painting's size, not just a
        // file with a .jpg name.
        ASSERT_EQ(jpeg.Open(&path, gCFile::kAccessRead), 0);
        CImage decoded;
        ASSERT_EQ(gLoadImage(&jpeg, &decoded, nullptr), 0);
        EXPECT_EQ(decoded.width, 8);
        EXPECT_EQ(decoded.height, 6);
    }
}

// Initialise reports 2 and stays uninitialised, yet SendPainting still returns 0 and writes one
// more attachment.
TEST_F(MailSending, WithoutAMailProgramTheJpegIsWrittenAndNothingStarts)
{
    sender.searchPath = dir.Path().string(); // no xdg-email there
    EXPECT_EQ(mail.Initialise(), 2);
    EXPECT_EQ(mail.IsInitialised(), 0);
    const size_t before = Attachments().size();
    EXPECT_EQ(mail.SendPainting(gCString(u"Harbour"), &picture), 0);
    EXPECT_EQ(Attachments().size(), before + 1);
}

// A null picture fails with kResultBadParameter and an unusable cache plus a missing TMPDIR folder
// fails with kResultOpenFailed; in both cases the fake program records no arguments.
TEST_F(MailSending, AFailedFileStepIsReportedAndNothingIsSent)
{
    tztest::FakeProgram program(dir, "xdg-email", "", 0);
    sender.searchPath = dir.Path().string();
    ASSERT_EQ(mail.Initialise(), 0);
    const std::string missing = (dir.Path() / "missing").string();
    struct Case {
        const char* what;
        const char* temporaryBase; // null: the usual one
        bool picture;
        int32_t result;
    };
    const Case cases[] = {
        {"no picture to encode", nullptr, false, kResultBadParameter},
        {"no cache nor temporary folder", missing.c_str(), true, kResultOpenFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* saved = std::getenv("TMPDIR");
        // The value is copied because the pointer from getenv may be invalidated by the setenv
        // below.
        const std::string previous = saved ? saved : "";
        if (c.temporaryBase) {
            // The private temporary folder is removed first, so the send cannot reuse a folder
            // made before TMPDIR was redirected.
            platform::TempFiles::RemovePrivateFolder();
            // Nothing can be created under /dev/null, because it is not a directory, so the cache
            // root is unusable.
            platform::WorkingFiles::SetRootForTests("/dev/null/cache");
            ::setenv("TMPDIR", c.temporaryBase, 1);
        }
        EXPECT_EQ(mail.SendPainting(gCString(u"Harbour"), c.picture ? &picture : nullptr), c.result);
        if (c.temporaryBase) {
            platform::WorkingFiles::SetRootForTests("");
            if (saved)
                ::setenv("TMPDIR", previous.c_str(), 1);
            else
                ::unsetenv("TMPDIR");
        }
        sender.Reap(true);
        // No arguments means the mail program was never started.
        EXPECT_TRUE(program.Arguments().empty());
    }
}

} // namespace
