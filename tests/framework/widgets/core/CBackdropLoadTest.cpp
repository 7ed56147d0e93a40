#include <gtest/gtest.h>

#include <string>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/widgets/core/CBackdrop.h"
#include "tests/support/WidgetBlockBytes.h"

using tztest::Bytes;
using tztest::CapturedReports;
using tztest::WidgetBlock;

namespace {

// One root block read from a memory stream (the payload: its size, then the chunks).
struct Loaded {
    explicit Loaded(const Bytes& payload)
    {
        tztest::FillStream(stream, payload);
        result = root.ReadFromStream(&stream);
    }

    CapturedReports reports;
    gCMemFile stream;
    CBackdrop root;
    int32_t result = -1;
};

} // namespace

TEST(BackdropLoad, ChunksSetTheBackgroundAndFullScreenSizesTheRoot)
{
    WidgetBlock b;
    b.Code("colr").U32(0x11223344u).Code("grop").I32(77).Code("gran").F32(0.25f).Code("grac").I32(1);
    b.Code("grcx").F32(0.25f).Code("grcy").F32(0.75f).Code("fscr").I32(1).Code("whsb").I32(5);
    Loaded l(b.Payload());
    EXPECT_EQ(l.result, 0) << l.reports.All();
    EXPECT_EQ(l.reports.Count(), 0u);
    EXPECT_EQ(l.root.backgroundColour, 0x11223344u);
    EXPECT_EQ(l.root.gradientOpacity, 77);
    EXPECT_EQ(l.root.gradientAngle, 0.25f);
    EXPECT_EQ(l.root.radialGradient, 1);
    EXPECT_EQ(l.root.gradientCentreX, 0.25f);
    EXPECT_EQ(l.root.gradientCentreY, 0.75f);
    EXPECT_EQ(l.root.placement.xsiz, 10000.0f);
    EXPECT_EQ(l.root.placement.ysiz, 10000.0f);
}

TEST(BackdropLoad, MalformedCursorTextsFailTheLoadWithTwoReports)
{
    const struct {
        std::u16string_view text;
        int32_t result;
    } cases[] = {
        {u"arrow|3", 2},  // no comma
        {u"arrow3,4", 2}, // no bar
        {u"", 1},         // nothing
    };
    for (const auto& c : cases) {
        Loaded l(WidgetBlock().Code("curs").Str(c.text).Payload());
        EXPECT_EQ(l.result, c.result);
        EXPECT_EQ(l.reports.Count(), 2u);
        EXPECT_TRUE(l.reports.Has("Backdrop curs."));
        EXPECT_TRUE(l.reports.Has("Error parsing backdrop data chunk type."));
    }
}

TEST(BackdropLoad, ABlockSizeTheStreamCannotHoldIsAnError)
{
    const WidgetBlock b = WidgetBlock().Code("colr").I32(1);
    for (int32_t declared : {1000, -8}) {
        Loaded l(b.SizedPayload(declared));
        EXPECT_NE(l.result, 0) << declared;
        EXPECT_TRUE(l.reports.Has("Error setting backdrop memfile size")) << declared;
    }
}

TEST(BackdropLoad, CursorsComeFromTheApplicationsResourcesAndTheDefaultIsSelected)
{
    // The application's resource file holds the cursor widgets.
    tztest::GrfBuilder grf;
    grf.Chunk(tztest::FourCC("wdgt"), 1, u"arrow", WidgetBlock().Code("opac").I32(10).Payload());
    grf.Chunk(tztest::FourCC("wdgt"), 2, u"hand", WidgetBlock().Code("opac").I32(20).Payload());
    tztest::TempDir dir("backdropload");
    const gCFRef ref(gCString::FromUtf8(dir.Put("cursors.grf", grf.bytes)));
    gCFile file;
    ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
    gSetResourceFallback(kResourceFallbackApplication, &file, nullptr);

    WidgetBlock b;
    b.Code("curs").Str(u"arrow|3,4").Code("curs").Str(u"hand|-1.9,2.7").Code("dcur").Str(u"hand");
    {
        Loaded l(b.Payload());
        EXPECT_EQ(l.result, 0) << l.reports.All();
        ASSERT_EQ(l.root.cursors.Count(), 2);
        EXPECT_EQ(l.root.cursors.GetAt(0).widget->opacity, 10);
        EXPECT_EQ(l.root.cursors.GetAt(0).hotSpot, (gCPoint{3, 4}));
        EXPECT_EQ(l.root.cursors.GetAt(1).hotSpot, (gCPoint{-1, 2})); // truncated
        EXPECT_EQ(l.root.GetCursorWidget(), l.root.cursors.GetAt(1).widget);
        EXPECT_EQ(l.root.GetCursorWidget()->GetShared(), 1);
    }
    {
        Loaded l(WidgetBlock().Code("curs").Str(u"absent|0,0").Payload());
        EXPECT_EQ(l.result, 23);
        EXPECT_TRUE(l.reports.Has("Backdrop cursor create failed!"));
    }
    {
        Loaded l(WidgetBlock().Code("curs").Str(u"arrow|0,0").Code("dcur").Str(u"hand").Payload());
        EXPECT_EQ(l.result, 23);
        EXPECT_TRUE(l.reports.Has("Backdrop default cursor init failed!"));
    }
    gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
}
