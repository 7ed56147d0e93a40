// The miss observers hear every look-up that answers "%%" or finds no resource, and nothing else;
// the answers stay what they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResourceObject.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gLookupMissHooks.h"
#include "framework/core/gResult.h"
#include "tests/support/ResourceBytes.h"

using tztest::Bytes;
using tztest::FourCC;

namespace {

// Shared by both observers and cleared in SetUp, so each test compares only the lines its own
// look-ups produced, in the order they were heard.
std::vector<std::string> gHeard;

void HearText(const gStringMiss& miss)
{
    // Name look-ups are recorded as "name/part" and id look-ups as "id/part"; for example
    // GetStringPart(8, 0) is heard as "8/0".
    gHeard.push_back((miss.name ? miss.name->ToUtf8() : std::to_string(miss.id)) + "/" + std::to_string(miss.part));
}

void HearResource(const gResourceMiss& miss)
{
    // Recorded as the name or id followed by the result code; an id seek that fails with code 22
    // is heard as "5 code 22".
    gHeard.push_back((miss.name ? miss.name->ToUtf8() : std::to_string(miss.id)) + " code " +
                     std::to_string(miss.result));
}

class LookupMissTest : public testing::Test {
protected:
    // Both observers are installed before each test and removed in TearDown, so misses from later
    // tests in the same binary are not recorded here.
    void SetUp() override
    {
        gHeard.clear();
        (void)gSetStringMissObserver(&HearText);
        (void)gSetResourceMissObserver(&HearResource);
    }
    void TearDown() override
    {
        (void)gSetStringMissObserver(nullptr);
        (void)gSetResourceMissObserver(nullptr);
    }
    // Writes the bytes to a file in the fixture's temporary directory and opens it for reading
    // into the fixture's single file_.
    gCFile& Open(const Bytes& bytes, const char* name)
    {
        const gCFRef ref(gCString::FromUtf8(dir_.Put(name, bytes)));
        EXPECT_EQ(file_.Open(&ref, gCFile::kAccessRead), kResultSuccess);
        return file_;
    }

    tztest::TempDir dir_{"lookupmiss"};
    gCFile file_;
};

// Sets its type code at construction, which is all that is needed before calling the seek methods.
struct Res : gCResourceObject {
    explicit Res(uint32_t type) { SetTypeCode(type); }
};

TEST_F(LookupMissTest, TextLookUpsThatAnswerTheMissTextAreHeard)
{
    Bytes bytes;
    tztest::PutStringRecord(bytes, 7, u"seven", u"a|b");
    gCStringTable table;
    table.keepNames = kStringTableKeepNames;
    ASSERT_EQ(table.ReadFromStream(&Open(bytes, "t.gsf"), 1), kResultSuccess);

    struct Case {
        gCString answer;
        const char* heard; // null: nothing heard
    };
    // Each answer is computed here, in table order, so the observer hears the misses in the same
    // order that expected is built below.
    const Case cases[] = {
        {table.GetStringPart(7, 1), nullptr},
        {table.GetStringPart(8, 0), "8/0"},
        {table.GetStringPart(7, 2), "7/2"}, // the text lacks that part
        {table.GetStringPartByName(gCString(u"seven"), 0), nullptr},
        {table.GetStringPartByName(gCString(u"eight"), 1), "eight/1"},
        {table.GetStringByName(gCString(u"nine")), "nine/0"},
        {gLookupStringInFile(&file_, gCString(u"ten"), 0), "ten/0"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // A found text must not be the miss text, and it adds nothing to the expected lines.
        if (!c.heard) {
            EXPECT_FALSE(gIsMissingText(c.answer));
            continue;
        }
        EXPECT_EQ(c.answer.View(), kStringTableMiss) << c.heard;
        expected.push_back(c.heard);
    }
    // Comparing the whole sequence shows both things at once: the hits stayed silent, and each
    // miss was heard once, in order.
    EXPECT_EQ(gHeard, expected);

    // Without an observer nothing is told and the answers are the same.
    (void)gSetStringMissObserver(nullptr);
    gHeard.clear();
    EXPECT_EQ(table.GetStringPart(8, 0).View(), kStringTableMiss);
    EXPECT_TRUE(gHeard.empty());
}

TEST_F(LookupMissTest, ResourceSeeksThatFindNothingOfTheTypeAreHeard)
{
    tztest::GrfBuilder grf;
    grf.Chunk(FourCC("imag"), 5, u"picture");
    gCFile& file = Open(grf.bytes, "r.grf");
    Res image(FourCC("imag"));
    Res text(FourCC("text"));
    EXPECT_EQ(image.SeekResource(FourCC("imag"), 5, &file), kResultSuccess);
    EXPECT_EQ(image.SeekResourceByName(FourCC("imag"), gCString(u"picture"), &file), kResultSuccess);
    // A chunk with id 5 exists but has type "imag", so a seek for type "text" finds nothing and is
    // heard.
    EXPECT_EQ(text.SeekResource(FourCC("text"), 5, &file), kResultResourceNotFound); // another type
    EXPECT_EQ(image.SeekResourceByName(FourCC("imag"), gCString(u"other"), &file), kResultResourceNotFound);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"5 code 22", "other code 22"}));
}

} // namespace
