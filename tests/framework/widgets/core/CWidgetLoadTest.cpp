/*
 * Tests how a widget is read from resource data and how whole widget trees are built from a
 * resource file. BlockLoad feeds one data block through an in-memory stream into a fresh CWidget,
 * and the block tests check which fields each chunk sets, which faults end the read, and the exact
 * report texts. ResourceFile writes records from a GrfBuilder to a temporary file and opens it as
 * a file stream, because record names are line based. The load tests then create widgets by ID or
 * by name from that stream, including child hierarchies, the class factory and lookups across
 * mixed records.
 */
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/widgets/core/CWidget.h"
#include "tests/support/WidgetBlockBytes.h"

using tztest::Bytes;
using tztest::CapturedReports;
using tztest::FourCC;
using tztest::WidgetBlock;

namespace {

// Reads one block into a fresh widget; the widget is kept for inspection.
struct BlockLoad {
    // Kept after the read so tests can inspect the fields it set, even when the read failed part
    // way.
    CWidget widget;
    int32_t result = 0;

    // The memory stream only lives for the read, so ReadFromStream must take everything it needs
    // while the constructor runs.
    explicit BlockLoad(const Bytes& payload)
    {
        gCMemFile stream;
        tztest::FillStream(stream, payload);
        result = widget.ReadFromStream(&stream);
    }
};

// A resource file of widget records, on disk: resource names are CR LF lines, which only a file
// stream reads as lines.
struct ResourceFile {
    // Collects the records that Widget adds; nothing reaches disk until Open.
    tztest::GrfBuilder grf;
    tztest::TempDir dir{"widgetload"};
    // A member, so the pointer Open returns stays valid for the life of the ResourceFile, and
    // later lookups can reuse the same open stream.
    gCFile stream;

    // Appends one record of the given four-character type, ID and name, holding the block's
    // payload, and returns itself so calls can be chained.
    ResourceFile& Widget(const char (&type)[5], int32_t id, std::u16string_view name, const WidgetBlock& block)
    {
        grf.Chunk(FourCC(type), id, name, block.Payload());
        return *this;
    }
    gCFile* Open()
    {
        // Writes everything added so far as one file in the temporary directory and opens it for
        // reading; records added after this call are not in the file.
        const gCFRef ref(gCString::FromUtf8(dir.Put("widgets.grf", grf.bytes)));
        EXPECT_EQ(stream.Open(&ref, gCFile::kAccessRead), kResultSuccess);
        return &stream;
    }
};

// Gives "(none)" for a null widget, so a failed lookup shows as a readable mismatch instead of a
// crash.
std::u16string NameOf(const CWidget* widget) { return widget ? std::u16string(widget->GetName().View()) : u"(none)"; }

TEST(WidgetBlock, ReadsTheChunksIntoTheWidget)
{
    // Collects every report raised while the test runs, so a test can demand that none appeared.
    CapturedReports reports;
    // The 20 bytes of the example: shown, xpos 10.
    const Bytes example{0x10, 0, 0, 0, 0x6C, 0x62, 0x73, 0x76, 1, 0, 0, 0, 0x73, 0x6F, 0x70, 0x78, 0, 0, 0x20, 0x41};
    BlockLoad a(example);
    EXPECT_EQ(a.result, kResultSuccess);
    EXPECT_EQ(a.widget.shown, 1);
    EXPECT_EQ(a.widget.placement.xpos, 10.0f);

    WidgetBlock block;
    // Each chunk is a four-character code followed by its value; these lines cover flags, opacity,
    // placement and repeated codes in one block.
    block.Code("actv").I32(2).Code("focs").I32(0).Code("sipr").I32(1).Code("prop").I32(0).Code("oblt").I32(1);
    block.Code("opac").I32(128).Code("opct").I32(-3).Code("ysiz").F32(0.5f).Code("xcnt").I32(1).Code("ygrd").I32(7);
    block.Code("autt").I32(9).Code("ttrg").I32(9).Code("vsbl").I32(1).Code("vsbl").I32(0);
    BlockLoad b(block.Payload());
    ASSERT_EQ(b.result, kResultSuccess) << reports.All();
    // actv was given 2, and the expectation is 0, so a flag chunk counts as set only for the value
    // 1.
    EXPECT_EQ(b.widget.active, 0); // only 1 is true
    EXPECT_EQ(b.widget.takesFocus, 0);
    EXPECT_EQ(b.widget.keepInParent, 1);
    EXPECT_EQ(b.widget.propagateOpacity, 0);
    EXPECT_EQ(b.widget.opaque, 1);
    EXPECT_EQ(b.widget.opacity, 128);
    EXPECT_EQ(b.widget.opaqueThreshold, -3);
    EXPECT_EQ(b.widget.placement.ysiz, 0.5f);
    EXPECT_EQ(b.widget.placement.xcnt, 1);
    // ygrd was given 7 yet reads back 0.
    EXPECT_EQ(b.widget.placement.ygrd, 0);
    EXPECT_EQ(b.widget.shown, 0); // the later chunk wins
    EXPECT_EQ(reports.Count(), 0u);
}

// Faults of the block and its chunks: the result and every text reported.
TEST(WidgetBlock, FaultsReportTheirStepAndChunk)
{
    struct Case {
        const char* what;
        Bytes payload;
        int32_t result;
        std::vector<const char*> texts;
    };
    // Holds one code and one 32-bit value, so its payload is 8 bytes: a declared size of 9 is one
    // byte more than is there.
    const WidgetBlock shown = WidgetBlock().Code("vsbl").I32(1);
    const Case cases[] = {
        {"size 0", WidgetBlock().Payload(), kResultReadWriteFailed, {"Error reading widget data chunk type."}},
        {"one stray byte", WidgetBlock(shown).Raw({7}).Payload(), kResultReadWriteFailed,
         {"Error reading widget data chunk type."}},
        {"three stray bytes", WidgetBlock(shown).Raw({7, 7, 7}).Payload(), kResultReadWriteFailed,
         {"Error reading widget data chunk type."}},
        {"payload cut", WidgetBlock().Code("opac").Raw({1, 0}).Payload(), kResultReadWriteFailed,
         {"Widget opac.", "Error parsing widget data chunk type."}},
        {"float cut", WidgetBlock().Code("xpos").Raw({1}).Payload(), kResultReadWriteFailed,
         {"Widget xpsp.", "Error parsing widget data chunk type."}},
        {"unknown code", WidgetBlock().Code("zzzz").I32(1).Payload(), kResultBadParameter,
         {"Unrecognised chunk in widget.", "Error parsing widget data chunk type."}},
        {"texture chunk", WidgetBlock().Code("txtr").I32(0).Payload(), kResultBadParameter,
         {"Unrecognised chunk in widget.", "Error parsing widget data chunk type."}},
        {"no size", Bytes{1, 0}, kResultReadWriteFailed, {"Error reading widget data block size."}},
        {"negative size", WidgetBlock(shown).SizedPayload(-8), kResultResourceRead,
         {"Error setting widget memfile size"}},
        {"size beyond the file", WidgetBlock(shown).SizedPayload(0x7FFFFFF0), kResultResourceRead,
         {"Error setting widget memfile size"}},
        {"size one past the data", WidgetBlock(shown).SizedPayload(9), kResultResourceRead,
         {"Error setting widget memfile size"}},
        {"negative hier count", WidgetBlock().Code("hier").I32(-1).Payload(), kResultResourceRead,
         {"Widget hierarchy entries.", "Error parsing widget data chunk type."}},
        {"absurd hier count", WidgetBlock().Code("hier").I32(0x40000000).Str(u"a").Code("wdgt").Payload(),
         kResultResourceRead, {"Widget hierarchy entries.", "Error parsing widget data chunk type."}},
        {"hier name cut", WidgetBlock().Code("hier").I32(1).Raw({'a', 0, 'b', 0, 'c', 0, 'd', 0}).Payload(),
         kResultReadWriteFailed, {"Widget hierarchy names.", "Error parsing widget data chunk type."}},
        {"hier type cut", WidgetBlock().Code("hier").I32(1).Str(u"abc").Raw({1, 2}).Payload(),
         kResultReadWriteFailed, {"Widget hierarchy type.", "Error parsing widget data chunk type."}},
    };
    // A fresh CapturedReports per case keeps the counts of one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CapturedReports reports;
        BlockLoad load(c.payload);
        EXPECT_EQ(load.result, c.result);
        EXPECT_EQ(reports.Count(), c.texts.size()) << reports.All();
        for (const char* text : c.texts) EXPECT_TRUE(reports.Has(text)) << text << " in " << reports.All();
    }
}

// A four-byte code with no value after it at the end of the block is dropped without error, while
// one, two or three stray bytes fail the read.
TEST(WidgetBlock, FinalBareCodeIsIgnored)
{
    CapturedReports reports;
    BlockLoad load(WidgetBlock().Code("vsbl").I32(1).Code("zzzz").Payload());
    EXPECT_EQ(load.result, kResultSuccess);
    EXPECT_EQ(load.widget.shown, 1);
    EXPECT_EQ(reports.Count(), 0u);
}

// Each case feeds a sequence of values to the xszr or yszr chunk in order and states the relative
// and inset flags that must result, so the flags depend on the whole sequence and not only on the
// last value: {2, 0} leaves inset 1 and relative 0, while {2, -1} clears both.
TEST(WidgetBlock, SizeModesFollowTheirSequence)
{
    struct Case {
        std::vector<int32_t> values;
        int32_t relative;
        int32_t inset;
    };
    const Case cases[] = {
        {{2, 1}, 1, 1}, {{2, 0}, 0, 1}, {{1, 3}, 0, 0}, {{2, -1}, 0, 0}, {{1}, 1, 0}, {{1, 2, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        WidgetBlock x;
        WidgetBlock y;
        for (int32_t v : c.values) {
            x.Code("xszr").I32(v);
            y.Code("yszr").I32(v);
        }
        BlockLoad lx(x.Payload());
        BlockLoad ly(y.Payload());
        EXPECT_EQ(lx.widget.placement.xSizeRelative, c.relative) << c.values.size();
        EXPECT_EQ(lx.widget.placement.xSizeInset, c.inset);
        EXPECT_EQ(ly.widget.placement.ySizeRelative, c.relative);
        EXPECT_EQ(ly.widget.placement.ySizeInset, c.inset);
        // The x chunks must never touch the y inset, nor the y chunks the x inset.
        EXPECT_EQ(lx.widget.placement.ySizeInset + ly.widget.placement.xSizeInset, 0);
    }
}

TEST(WidgetBlock, EventChunksSetAndClearTheirBits)
{
    BlockLoad a(WidgetBlock().Code("hrtb").I32(1).Code("timr").I32(1).Code("hrtb").I32(0).Payload());
    // eMessageEvent is set here even though the last hrtb chunk said 0, and only the timr chunk
    // adds its own bit.
    EXPECT_EQ(a.widget.GetEventMask(), uint32_t(eMessageEvent | eTimerEvent));
    // Both key chunks share one bit: clearing either clears it.
    BlockLoad b(WidgetBlock().Code("kydn").I32(1).Code("kyup").I32(1).Code("kydn").I32(0).Payload());
    EXPECT_EQ(b.widget.GetEventMask() & eKeyEvent, 0u);
    BlockLoad c(WidgetBlock()
                    .Code("msmv").I32(1).Code("lbup").I32(1).Code("mbdn").I32(1).Code("rbup").I32(1)
                    .Code("mswh").I32(1).Code("mswh").I32(2)
                    .Payload());
    // The second mswh chunk, with value 2, clears the wheel bit because only 1 counts as true, so
    // no wheel bit is expected.
    EXPECT_EQ(c.widget.GetEventMask(),
              uint32_t(eMessageEvent | eMouseMoveEvent | eLButtonEvent | eMButtonEvent | eRButtonEvent));
}

// The usrd text is index, type and value separated by bars; each case gives the read result, the
// slot checked and the value that slot must hold.
TEST(WidgetBlock, UserValues)
{
    struct Case {
        const char16_t* text;
        int32_t result;
        uint32_t index;
        int64_t value;
        const char* report; // or null
    };
    // A real value is stored as the bit pattern of the float, so 0.5 is compared through bit_cast;
    // an int value of x reads as 0 without error, and 0x10 reads as 16.
    const Case cases[] = {
        {u"3|real|0.5", kResultSuccess, 3, int64_t(std::bit_cast<uint32_t>(0.5f)), nullptr},
        {u"7|int|-12", kResultSuccess, 7, -12, nullptr},
        {u"2|int|x", kResultSuccess, 2, 0, nullptr},
        {u"0|int|0x10", kResultSuccess, 0, 16, nullptr},
        {u"8|int|1", kResultBadParameter, 0, 0, "Widget usrd index too high."},
        {u"2|text|x", kResultBadParameter, 2, 0, "Widget usrd."},
        {u"2|int", 2, 2, 0, "Widget usrd."},
        {u"nobar", 2, 0, 0, "Widget usrd."},
        {u"", 1, 0, 0, "Widget usrd."},
        {u"-1|int|5", kResultSuccess, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(gCString(c.text).GetAscii()));
        CapturedReports reports;
        BlockLoad load(WidgetBlock().Code("usrd").Str(c.text).Payload());
        EXPECT_EQ(load.result, c.result);
        EXPECT_EQ(load.widget.GetUserValue(c.index), c.value);
        // A rejected usrd chunk raises its own text and, as with every chunk fault, the general
        // parse text as well.
        if (c.report) {
            EXPECT_TRUE(reports.Has(c.report)) << reports.All();
            EXPECT_TRUE(reports.Has("Error parsing widget data chunk type."));
        } else {
            EXPECT_EQ(reports.Count(), 0u) << reports.All();
        }
    }
}

// Children named in the hier chunks are loaded from records in the same file. Two hier chunks add
// up to three children, and the last one named ends up first in the child list.
TEST(WidgetLoad, ChildrenComeFromTheSameFileLastEntryFrontmost)
{
    CapturedReports reports;
    ResourceFile file;
    file.Widget("wdgt", 1, u"root",
                WidgetBlock().Code("hier").I32(2).Str(u"a").Code("wdgt").Str(u"b").Code("wdgt")
                    .Code("vsbl").I32(1)
                    .Code("hier").I32(1).Str(u"c").Code("wdgt"));
    // IDs are 10 plus the name's character code, so c gets 10 + 99 = 109, which the ID check on
    // child 0 uses.
    for (const char16_t* name : {u"a", u"b", u"c"}) file.Widget("wdgt", 10 + name[0], name, WidgetBlock().Code("actv").I32(1));
    file.Widget("wdgt", 2, u"leaf", WidgetBlock().Code("opac").I32(9));

    CWidget* root = CWidget::CreateByID(1, file.Open(), nullptr);
    ASSERT_NE(root, nullptr) << reports.All();
    EXPECT_EQ(root->GetID(), 1);
    EXPECT_EQ(NameOf(root), u"root");
    ASSERT_EQ(root->GetChildCount(), 3);
    // Index 0 is the frontmost child: c, named last, comes first, then b, then a.
    EXPECT_EQ(NameOf(root->GetChild(0)), u"c");
    EXPECT_EQ(NameOf(root->GetChild(1)), u"b");
    EXPECT_EQ(NameOf(root->GetChild(2)), u"a");
    EXPECT_EQ(root->GetChild(0)->GetID(), 10 + 'c');
    delete root;

    const gCString leafName(u"leaf");
    // Reuses the stream that CreateByID already read from, so a lookup must not depend on where
    // the previous one left the stream.
    CWidget* leaf = CWidget::CreateByName(&leafName, &file.stream, nullptr);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->opacity, 9);
    delete leaf;

    // A missing record fails the creation without a report of its own.
    EXPECT_EQ(CWidget::CreateByID(77, &file.stream, nullptr), nullptr);
    EXPECT_EQ(reports.Count(), 0u) << reports.All();
}

// Each child's record type decides which widget class the factory makes; all four are read, shown,
// attached to root and listed in reverse of the order named.
TEST(WidgetLoad, FactoryMakesEachClassFromItsRecord)
{
    CapturedReports reports;
    ResourceFile file;
    file.Widget("wdgt", 1, u"root",
                WidgetBlock().Code("hier").I32(4).Str(u"plain").Code("wdgt").Str(u"co").Code("cowg")
                    .Str(u"shade").Code("shwg").Str(u"frame").Code("fmwg"));
    file.Widget("wdgt", 2, u"plain", WidgetBlock().Code("vsbl").I32(1));
    file.Widget("cowg", 2, u"co", WidgetBlock().Code("vsbl").I32(1));
    file.Widget("shwg", 2, u"shade", WidgetBlock().Code("vsbl").I32(1));
    file.Widget("fmwg", 2, u"frame", WidgetBlock().Code("vsbl").I32(1));
    CWidget* root = CWidget::CreateByID(1, file.Open(), nullptr);
    ASSERT_NE(root, nullptr) << reports.All();
    ASSERT_EQ(root->GetChildCount(), 4);
    const uint32_t expected[] = {gFourCC("fmwg"), gFourCC("shwg"), gFourCC("cowg"), gFourCC("wdgt")};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(root->GetChild(i)->GetTypeCode(), expected[i]) << i;
        EXPECT_EQ(root->GetChild(i)->shown, 1) << i;
        EXPECT_EQ(root->GetChild(i)->parent, root);
    }
    delete root;
}

// Each case names one child of a given type; the file's only child record is called kid, so the
// name nobody never matches, and xnwg has a record the factory still refuses.
TEST(WidgetLoad, FactoryRefusesWhatItCannotMake)
{
    struct Case {
        const char* what;
        const char16_t* name;
        const char (&type)[5];
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {"unknown type", u"kid", "xnwg", {"Unrecognised type in widget constructor.", "kid", "Error constructing widget hierarchy."}},
        {"image widget without its record", u"nobody", "imwg", {"Widget Constructor imwidget create failed.", "nobody"}},
        {"mask widget without its record", u"nobody", "mkwg", {"Widget Constructor maskwidget create failed.", "nobody"}},
        {"rounded widget without its record", u"nobody", "rrwg", {"Widget Constructor rorectwidget create failed.", "nobody"}},
        {"text-edit widget without its record", u"nobody", "tewg", {"Widget Constructor txedwidget create failed.", "nobody"}},
        {"text widget without its record", u"nobody", "txwg", {"Widget Constructor txwidget create failed.", "nobody"}},
        {"missing record", u"nobody", "wdgt", {"Widget Constructor widget create failed.", "nobody"}},
        {"empty name", u"", "wdgt", {"No res name in widget constructor."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CapturedReports reports;
        ResourceFile file;
        // The root's hier chunk names the child; the record on the next line is what the factory
        // may find.
        file.Widget("wdgt", 1, u"root", WidgetBlock().Code("hier").I32(1).Str(c.name).Code(c.type));
        file.Widget(c.type, 2, u"kid", WidgetBlock().Code("vsbl").I32(1));
        // Any child that cannot be made fails the whole tree, and the root comes back null.
        EXPECT_EQ(CWidget::CreateByID(1, file.Open(), nullptr), nullptr);
        for (const char* text : c.texts) EXPECT_TRUE(reports.Has(text)) << text << " in " << reports.All();
    }
}

// A text record comes first in the file, so the search must step over records of other types to
// reach the widget records.
TEST(WidgetLoad, CreateByNameSearchesRecordsOfAnyWidgetType)
{
    CapturedReports reports;
    ResourceFile file;
    file.grf.Chunk(kResTypeText, 5, u"note", Bytes{'x', 0, 0, 0});
    file.Widget("wdgt", 1, u"first", WidgetBlock().Code("opac").I32(1));
    file.Widget("wdgt", 2, u"second", WidgetBlock().Code("opac").I32(2));
    gCFile* stream = file.Open();

    CWidget* found = gCreateWidgetByName(gCString(u"second"), stream);
    ASSERT_NE(found, nullptr) << reports.All();
    EXPECT_EQ(found->opacity, 2);
    // A widget made by name alone has no parent.
    EXPECT_EQ(found->parent, nullptr);
    delete found;

    EXPECT_EQ(gCreateWidgetByName(gCString(u"absent"), stream), nullptr);
    EXPECT_EQ(reports.Count(), 0u) << reports.All(); // an absent name is not reported
    EXPECT_EQ(gCreateWidgetByName(gCString(u""), stream), nullptr);
    EXPECT_TRUE(reports.Has("No res name in widget constructor."));
}

// Record sizes come from the file: one that does not move forward ends the search instead of
// looping, and one past the end stops it.
TEST(WidgetLoad, CreateByNameStopsAtBadRecordSizes)
{
    // Zero and negative sizes would not move the search forward, 4 lands inside the record, and
    // the largest value runs past the end; each case must end, with or without a widget.
    for (int32_t size : {0, -8, -1000, 4, 0x7FFFFFFF}) {
        SCOPED_TRACE(size);
        CapturedReports reports;
        ResourceFile file;
        Bytes record;
        // The record body is a 32-bit value, a name line and 12 zero bytes; the size field written
        // in front of it is the case's value and not the real length.
        tztest::PutU32(record, 3);
        tztest::PutLine(record, u"bad");
        record.resize(record.size() + 12, 0);
        file.grf.Raw(FourCC("wdgt"), size, record);
        file.Widget("wdgt", 1, u"after", WidgetBlock().Code("opac").I32(1));
        CWidget* widget = gCreateWidgetByName(gCString(u"after"), file.Open());
        // Finding the widget is allowed but not required, depending on where the bad size leaves
        // the search.
        if (widget) {
            // A size that happens to land on the next record finds it.
            EXPECT_EQ(widget->opacity, 1);
            delete widget;
        }
    }
}

} // namespace
