// The backbone's message handler: the forwarding chain and where it stops, the rows that return
// instead of forwarding, the clamps, the new painting and the resize, and the layer paper exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/paint/CCanvasInfo.h"
#include "app/paint/CLayer.h"
#include "app/document/CEKXBackbone.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gResult.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/platform/PrintJob.h"
#include "framework/platform/ServiceSlot.h"
#include "framework/shell/gCTablet.h"
#include "tests/support/DocumentBackbone.h"
#include "tests/support/DocumentPdf.h"
#include "tests/support/PendingPieces.h"
#include "tests/support/ToolProbe.h"

namespace {

using testsupport::BackboneKit;
using testsupport::ToolProbe;

// One link of the chain: records that the message reached it and gives a fixed answer.
template <class Base>
class ChainLink : public Base {
public:
    // Every link writes into the same log vector, so one list shows the order in which the
    // backbone passed the message along.
    ChainLink(std::vector<std::string>* reached, const char* name) : log(reached), label(name) {}
    // Records its label and the value it got, then gives the answer set for this message, or 0 if
    // none is set; an answer of 0 lets the message go on, as the "command" case shows by reaching
    // all four links.
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        log->push_back(label);
        values.push_back(value);
        const auto answer = answers.find(message);
        return answer == answers.end() ? 0 : answer->second;
    }
    std::vector<std::string>* log;
    std::string label;
    std::vector<int64_t> values;
    // Per-message answers; a test sets one to make this link stop the chain with that code.
    std::map<uint32_t, int32_t> answers;
};

// A backbone whose canvas, renderer, tool and user interface only record.
class ChainKit : public BackboneKit {
public:
    // Built with no canvas, so the recording links set up here are the backbone's only canvas and
    // renderer.
    ChainKit() : BackboneKit(false)
    {
        canvas = new ChainLink<CCanvas>(&reached, "canvas");
        renderer = new ChainLink<CTZ3Renderer>(&reached, "renderer");
        // The backbone takes ownership through reset; the raw pointers are kept only so tests can
        // set answers on them.
        backbone.canvas.reset(canvas);
        backbone.renderer.reset(renderer);
        backbone.currentTool = &tool;
        // Makes the interface link the last stop of the forwarding chain, after the tool.
        gSetBackdropTarget(&interface);
    }
    // The tool member is destroyed before the base kit, so the backbone's pointer to it is cleared
    // first.
    ~ChainKit() { backbone.currentTool = nullptr; }

    // Declared before the links that store its address, so it exists by the time they are built.
    std::vector<std::string> reached;
    ChainLink<CCanvas>* canvas = nullptr;     // owned by the backbone
    ChainLink<CTZ3Renderer>* renderer = nullptr;
    ChainLink<ToolProbe> tool{&reached, "tool"};
    ChainLink<gCCmdTarget> interface{&reached, "ui"};
};

// A message with no row of its own, so only the forwarding chain decides what happens to it.
constexpr uint32_t kUnknown = 0xFF00ABCDu;
using Reached = std::vector<std::string>;
// The order in which a command passes the links when none of them stops it.
const Reached kWholeChain = {"canvas", "renderer", "tool", "ui"};
// A query stops after the tool and never reaches the interface.
const Reached kNoInterface = {"canvas", "renderer", "tool"};

struct ChainCase {
    const char* name;
    uint32_t message;
    // Either kMessageCommand or kMessageQuery.
    int32_t isCommand;
    std::string stopper; // the link that answers stopCode
    int32_t stopCode;
    // The application's quitting flag; when it is set, no link is reached and the answer is 0.
    int32_t quitting;
    // The links the message is expected to reach, in order.
    Reached reached;
    int32_t result;
};

// Example: in "renderer stops" the canvas answers 0 and the message goes on, the renderer answers
// 8, and the backbone returns 8 without reaching the tool or the interface. A kMessageNotMine
// answer also lets the message go on, and it is not what the backbone returns. Rows such as mark
// modified return without reaching any link, while a few queries still pass the first three links.
TEST(BackboneMessages, ForwardingChainOrderAndStops)
{
    const ChainCase cases[] = {
        {"command", kUnknown, kMessageCommand, "", 0, 0, kWholeChain, 0},
        {"query never reaches the interface", kUnknown, kMessageQuery, "", 0, 0, kNoInterface, 0},
        {"canvas stops", kUnknown, kMessageCommand, "canvas", 7, 0, {"canvas"}, 7},
        {"renderer stops", kUnknown, kMessageCommand, "renderer", 8, 0, {"canvas", "renderer"}, 8},
        {"tool stops", kUnknown, kMessageQuery, "tool", 9, 0, kNoInterface, 9},
        {"interface answers", kUnknown, kMessageCommand, "ui", 12, 0, kWholeChain, 12},
        {"not mine goes on", kUnknown, kMessageCommand, "canvas", kMessageNotMine, 0, kWholeChain, 0},
        {"quitting", kUnknown, kMessageCommand, "", 0, 1, {}, 0},
        {"refresh", kMsgRedrawAll, kMessageCommand, "", 0, 0, kWholeChain, 0},
        {"mark modified", kMsgMarkModified, kMessageCommand, "", 0, 0, {}, 0},
        {"modified flag command", kMsgDocumentModified, kMessageCommand, "", 0, 0, {}, 0},
        {"modified flag query", kMsgDocumentModified, kMessageQuery, "", 0, 0, {}, 0},
        {"document record command", kMsgGetDocumentRecord, kMessageCommand, "", 0, 0, {}, 0},
        {"document record query", kMsgGetDocumentRecord, kMessageQuery, "", 0, 0, kNoInterface, 0},
        {"tool list command", kMsgGetToolList, kMessageCommand, "", 0, 0, {}, 0},
        {"custom head command", kMsgUsesCustomHead, kMessageCommand, "", 0, 0, {}, 0},
        {"tool id query", kMsgGetToolId, kMessageQuery, "", 0, 0, kNoInterface, 0},
        {"colour query", kMsgGetColour, kMessageQuery, "", 0, 0, kNoInterface, 0},
    };
    // Each case gets a fresh kit, so logs and answers from one case do not carry into the next.
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChainKit kit;
        kit.app.quitting = c.quitting;
        if (c.stopper == "canvas") kit.canvas->answers[c.message] = c.stopCode;
        if (c.stopper == "renderer") kit.renderer->answers[c.message] = c.stopCode;
        if (c.stopper == "tool") kit.tool.answers[c.message] = c.stopCode;
        if (c.stopper == "ui") kit.interface.answers[c.message] = c.stopCode;
        // A zeroed, aligned buffer sent as the value, so rows that write through the value pointer
        // have somewhere to write.
        alignas(8) unsigned char scratch[64] = {};
        EXPECT_EQ(kit.backbone.OnMessage(c.message, nullptr, gMessageValue(scratch), c.isCommand), c.result);
        EXPECT_EQ(kit.reached, c.reached);
    }
}

// With a tool present, clean brush sends the backbone's colour to the tool alone and returns the
// tool's answer, 11 here. With no tool, it goes down the chain and skips the tool.
TEST(BackboneMessages, CleanBrushEndsWithTheToolsAnswerOrGoesOnWithoutTool)
{
    ChainKit kit;
    kit.backbone.colour = 0xFF102030u;
    kit.tool.answers[kMsgColourChanged] = 11;
    EXPECT_EQ(kit.Command(kMsgCleanBrush, 0), 11);
    EXPECT_EQ(kit.reached, Reached{"tool"});
    // The colour itself is the value, not a pointer to it.
    EXPECT_EQ(kit.tool.values, std::vector<int64_t>{0xFF102030});

    kit.reached.clear();
    kit.backbone.currentTool = nullptr;
    EXPECT_EQ(kit.Command(kMsgCleanBrush, 0), 0);
    EXPECT_EQ(kit.reached, (Reached{"canvas", "renderer", "ui"}));
}

// The tool receives the stroke end and, only when it cleans itself, a refill with the current
// colour. The document is marked modified in both cases, and the message still ends at the
// interface.
TEST(BackboneMessages, StrokeEndRefillsAnAutoCleaningToolAndMarksModified)
{
    for (int32_t autoClean : {1, 0}) {
        SCOPED_TRACE(autoClean);
        ChainKit kit;
        kit.tool.SetAutoClean(autoClean);
        kit.backbone.colour = 0xFF405060u;
        EXPECT_EQ(kit.Command(kMsgStrokeEnded, -1), 0);
        // The stroke end's own value of -1 is also logged, so only the values equal to the colour
        // count as refills.
        const int64_t refills = std::count(kit.tool.values.begin(), kit.tool.values.end(), int64_t(0xFF405060));
        EXPECT_EQ(refills, autoClean);
        EXPECT_EQ(kit.backbone.GetDocument().modified, 1);
        EXPECT_EQ(kit.reached.back(), "ui");
    }
}

// Bias is held in the range 0.01 to 0.99, so 0 becomes 0.01 and 1.5 becomes 0.99. Resolution is
// held in the range 10 to 6000, so 9000 becomes 6000. The colour value is stored as sent, and only
// resolution marks the document modified.
TEST(BackboneMessages, ValueRowsClampStoreAndAnswer)
{
    struct ValueCase {
        const char* name;
        uint32_t message;
        float sent;
        float stored;
        int32_t marksModified;
    };
    const ValueCase cases[] = {
        {"bias below 0", kMsgPressureBias, -0.5f, 0.01f, 0},
        {"bias above 1", kMsgPressureBias, 1.5f, 0.99f, 0},
        {"bias 0", kMsgPressureBias, 0.0f, 0.01f, 0},
        {"bias inside", kMsgPressureBias, 0.3f, 0.3f, 0},
        {"resolution low", kMsgResolution, 5.0f, 10.0f, 1},
        {"resolution high", kMsgResolution, 9000.0f, 6000.0f, 1},
        {"resolution inside", kMsgResolution, 300.0f, 300.0f, 1},
        {"colour value", kMsgColourValue, 0.625f, 0.625f, 0},
    };
    // The bias row writes this global, so it is saved here and restored after the loop for other
    // tests.
    const float savedBias = gPressureBias;
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        BackboneKit kit;
        // The setter reads the new value through a pointer.
        float value = c.sent;
        EXPECT_EQ(kit.Command(c.message, &value), 0);
        EXPECT_EQ(kit.backbone.GetDocument().modified, c.marksModified);
        // Starts at -1, so a getter that writes nothing fails the check.
        float answer = -1.0f;
        EXPECT_EQ(kit.Query(c.message, &answer), 0);
        EXPECT_FLOAT_EQ(answer, c.stored);
        // The setter goes on to the interface, the getter does not.
        EXPECT_EQ(kit.ui.Count(c.message), 1);
    }
    gPressureBias = savedBias;
}

TEST(BackboneMessages, SwitchesAndCountsAnswerThroughThePointer)
{
    BackboneKit kit;
    // Selects the pencil, so the tool rows below have a current tool to act on.
    ASSERT_EQ(kit.Command(kMsgToolSelected, kToolPencil), 0);
    CToolBase* pencil = kit.backbone.GetCurrentTool();

    int32_t flag = 0;
    // Auto-clean is switched through a pointer to a flag; 0 turns it off on the current tool.
    EXPECT_EQ(kit.Command(kMsgAutoClean, &flag), 0);
    EXPECT_EQ(pencil->GetAutoClean(), 0);
    float amount = 0.8f;
    EXPECT_EQ(kit.Command(kMsgPressureAmount, &amount), 0);
    EXPECT_FLOAT_EQ(pencil->GetPressureAmount(), 0.8f);
    int32_t id = 0;
    EXPECT_EQ(kit.Query(kMsgGetToolId, &id), 0);
    EXPECT_EQ(id, kToolPencil);

    // The pen source row writes this global, so its value is saved and restored around the check.
    const int32_t savedSource = gPenUseCursorPosition;
    int32_t fromCursor = 0;
    EXPECT_EQ(kit.Command(kMsgPenPositionSource, &fromCursor), 0);
    EXPECT_EQ(gPenUseCursorPosition, 0);
    gPenUseCursorPosition = savedSource;

    // The colour is sent as the value itself, while the getter writes through a pointer.
    EXPECT_EQ(kit.Command(kMsgColourChanged, 0xFF00FF00), 0);
    uint32_t colour = 0;
    EXPECT_EQ(kit.Query(kMsgGetColour, &colour), 0);
    EXPECT_EQ(colour, 0xFF00FF00u);

    // These queries write pointers to the backbone's own record and tool list, not copies.
    CProjectInfo* record = nullptr;
    EXPECT_EQ(kit.Query(kMsgGetDocumentRecord, &record), 0);
    EXPECT_EQ(record, &kit.backbone.GetDocument());
    CToolList* tools = nullptr;
    EXPECT_EQ(kit.Query(kMsgGetToolList, &tools), 0);
    EXPECT_EQ(tools, &kit.backbone.GetToolList());

    int32_t modified = 1;
    EXPECT_EQ(kit.Command(kMsgDocumentModified, &modified), 0);
    int32_t read = 0;
    EXPECT_EQ(kit.Query(kMsgDocumentModified, &read), 0);
    EXPECT_EQ(read, 1);
}

// Both a reply and a failure clear the polling flag the backbone was given, and each message still
// goes on to the interface once.
TEST(BackboneMessages, UpdateRepliesStopTheNetworkPolling)
{
    for (uint32_t message : {kMsgUpdateReply, kMsgUpdateFailed}) {
        BackboneKit kit(false);
        int32_t polling = 1;
        kit.backbone.SetNetworkPollingFlag(&polling);
        EXPECT_EQ(kit.Command(message, 0), 0);
        EXPECT_EQ(polling, 0);
        EXPECT_EQ(kit.ui.Count(message), 1);
    }
}

// Without a canvas there is no composite image, and with one the value is 1 rather than 0. Either
// way nothing prints.
TEST(BackboneMessages, PrintNeedsValueZeroAndACompositeImage)
{
    // Each case only forwards: the print manager never receives the document's resolution.
    for (bool withCanvas : {false, true}) {
        SCOPED_TRACE(withCanvas);
        BackboneKit kit(withCanvas, withCanvas ? 64 : 0, withCanvas ? 48 : 0);
        // Read before the document's resolution changes, so any copy into the print manager would
        // show.
        const float untouched = kit.backbone.printManager.resolution;
        kit.backbone.document.resolution = 300.0f;
        EXPECT_EQ(kit.Command(kMsgPrint, withCanvas ? 1 : 0), 0);
        EXPECT_EQ(kit.backbone.printManager.resolution, untouched);
        EXPECT_EQ(kit.ui.Count(kMsgPrint), 1);
    }
}

// The printed page shows the finished canvas image, not the pieces a layer change left pending.
TEST(BackboneMessages, PrintFinishesThePendingPiecesFirst)
{
    // The fake printer list and the scripted dialog stand in for the platform services while their
    // scopes last. The dialog picks "office".
    platform::FakePrinters printers;
    platform::ScopedService<platform::Printers> printerScope{printers};
    platform::ScriptedPrinterDialog dialog;
    platform::ScopedService<platform::PrinterDialog> dialogScope{dialog};
    printers.printers = {{"office", "Office", true}};
    dialog.answers.push_back(platform::PrinterChoice{platform::PrinterChoice::kPrinter, "office"});
    BackboneKit kit(true, 120, 90);
    CCanvas* canvas = kit.backbone.GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // Leaves the canvas with unfinished render pieces and returns the full image's 32-bit pixels
    // that printing should show.
    const std::vector<uint32_t> whole = testsupport::LeavePiecesPending(*canvas, *canvas->GetRenderer());

    EXPECT_EQ(kit.Command(kMsgPrint, 0), 0);
    EXPECT_FALSE(canvas->HasPendingRender());
    ASSERT_EQ(printers.jobs.size(), 1u);
    const tztest::PdfFacts page = tztest::ReadPdf(printers.jobs[0].pdf);
    ASSERT_EQ(page.imageWidth, 120);
    // The printed image has three bytes per pixel.
    ASSERT_EQ(page.imagePixels.size(), whole.size() * 3);
    std::vector<uint8_t> expected;
    // Each pixel's top byte is dropped and the other three follow in order, so 0xFF102030 becomes
    // 0x10, 0x20, 0x30.
    for (uint32_t p : whole)
        for (int shift : {16, 8, 0}) expected.push_back(uint8_t(p >> shift));
    EXPECT_EQ(page.imagePixels, expected);
}

// The kept fields are what the sender's record should hold after the message, because the clamps
// write back into it.
struct NewPaintingCase {
    const char* name;
    int32_t width, height;
    float resolution;
    int32_t keptWidth, keptHeight;
    float keptResolution;
    int32_t result;
};

// Example: a width of 40000 is written back as 32000 and the canvas is made 32000 wide. Resolution
// uses the same 10 to 6000 clamp as the resolution row.
TEST(BackboneMessages, NewPaintingClampsTheRecord)
{
    const NewPaintingCase cases[] = {
        {"too wide", 40000, 50, 72.0f, 32000, 50, 72.0f, 0},
        {"too tall", 50, 40000, 72.0f, 50, 32000, 72.0f, 0},
        {"low resolution", 100, 80, 5.0f, 100, 80, 10.0f, 0},
        {"high resolution", 100, 80, 9000.0f, 100, 80, 6000.0f, 0},
        // No lower limit here: the canvas refuses the size and its code is the answer.
        {"empty", 0, 0, 72.0f, 0, 0, 72.0f, kResultBadParameter},
    };
    for (const NewPaintingCase& c : cases) {
        SCOPED_TRACE(c.name);
        BackboneKit kit;
        // Width, height and name, with no tracing image path.
        CProjectInfo record(c.width, c.height, gCString(u"new"), gCString(), nullptr);
        record.resolution = c.resolution;
        EXPECT_EQ(kit.Command(kMsgNewPainting, &record), c.result);
        EXPECT_EQ(record.width, c.keptWidth);
        EXPECT_EQ(record.height, c.keptHeight);
        EXPECT_EQ(record.resolution, c.keptResolution);
        // Only a successful message leaves a canvas of the new size to check.
        if (c.result == 0) {
            EXPECT_EQ(kit.backbone.GetCanvas()->GetWidth(), c.keptWidth);
            EXPECT_EQ(kit.backbone.GetCanvas()->GetHeight(), c.keptHeight);
        }
    }
}

// The document target as the program has it, noting what the record held when each resolution
// or unit message arrived.
class ArrivalSpy : public gCCmdTarget {
public:
    // Installed as the backbone's target, so messages the backbone sends to itself pass here
    // first.
    explicit ArrivalSpy(CEKXBackbone* target) : backbone(target) {}
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        const CProjectInfo& record = backbone->GetDocument();
        // Logs the value the record still holds on arrival, which shows whether the message came
        // before the new value was stored.
        if (message == kMsgResolution) arrivals.push_back("resolution " + std::to_string(int(record.resolution)));
        if (message == kMsgUnit) arrivals.push_back("unit " + std::to_string(record.unit));
        // Hands the message on, so the backbone still handles it.
        return backbone->OnMessage(message, sender, value, isCommand);
    }
    CEKXBackbone* backbone;
    std::vector<std::string> arrivals;
};

// Example: with 300 sent, the spy logs "resolution 72", which means the record still held the
// default 72 when the resolution message arrived. A value equal to the default, such as 72 in
// pixels, sends nothing.
TEST(BackboneMessages, NewPaintingAnnouncesOnlyChangesBeforeStoringThemAndEndsUnmodified)
{
    struct Case {
        float resolution;
        int32_t unit;
        std::vector<std::string> arrivals;
    };
    const Case cases[] = {
        {72.0f, kUnitPixels, {}},
        {300.0f, kUnitPixels, {"resolution 72"}},
        {72.0f, kUnitInches, {"unit 0"}},
        {150.0f, kUnitCentimetres, {"resolution 72", "unit 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrivals.size());
        BackboneKit kit;
        ArrivalSpy spy(&kit.backbone);
        gSetBackboneTarget(&spy);
        // Set to 1 beforehand, so a final 0 shows that the new painting clears it.
        kit.backbone.document.modified = 1;
        CProjectInfo record(64, 48, gCString(u"sketch"), gCString(), nullptr);
        record.resolution = c.resolution;
        record.unit = c.unit;
        EXPECT_EQ(kit.Command(kMsgNewPainting, &record), 0);
        EXPECT_EQ(spy.arrivals, c.arrivals);
        const CProjectInfo& document = kit.backbone.GetDocument();
        EXPECT_EQ(document.resolution, c.resolution);
        EXPECT_EQ(document.unit, c.unit);
        EXPECT_EQ(document.width, 64);
        EXPECT_EQ(document.name.ToUtf8(), "sketch");
        EXPECT_EQ(document.modified, 0);

        // The interface hears of the new document, then of its title, then of the painting itself.
        std::vector<uint32_t> order;
        for (const auto& m : kit.ui.sent)
            if (m.message == kMsgNewDocument || m.message == kMsgRefreshTitle || m.message == kMsgNewPainting)
                order.push_back(m.message);
        EXPECT_EQ(order, (std::vector<uint32_t>{kMsgNewDocument, kMsgRefreshTitle, kMsgNewPainting}));
    }
}

// Registers image codecs and builds the file type tables so the tracing image path can load. The
// tables are freed at the end.
TEST(BackboneMessages, ANewPaintingWithATracingImageStartsUnchanged)
{
    platform::BuiltinImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> codecScope{codecs};
    ASSERT_EQ(gBuildImageFileTypes(), 0);
    BackboneKit kit;
    // Set to 1 beforehand, so loading the tracing image is shown to leave the document unmodified.
    kit.backbone.document.modified = 1;
    CProjectInfo record(64, 48, gCString(u"sketch"), gCString::FromUtf8(TINTORA_SOURCE_DIR "/tests/data/provider/logo.png"),
                        nullptr);
    EXPECT_EQ(kit.Command(kMsgNewPainting, &record), 0);
    CImage* tracing = nullptr;
    (void)kit.backbone.OnMessage(kMsgGetTracingImage, nullptr, gMessageValue(&tracing), kMessageQuery);
    EXPECT_NE(tracing, nullptr);
    EXPECT_EQ(kit.backbone.GetDocument().modified, 0);
    gFreeFileTypeTables();
}

// Width, height and unit are taken as sent, resolution is clamped from 9000 to 6000, and the
// document is marked modified. Stencil work is committed before any other message reaches the
// interface.
TEST(BackboneMessages, ResizeTakesOverSizeResolutionAndUnit)
{
    BackboneKit kit(true, 64, 48);
    CResizeRecord request;
    request.width = 100;
    request.height = 60;
    request.resolution = 9000.0f;
    request.unit = kUnitMillimetres;
    EXPECT_EQ(kit.Command(kMsgResizeCanvas, &request), 0);
    const CProjectInfo& document = kit.backbone.GetDocument();
    EXPECT_EQ(document.width, 100);
    EXPECT_EQ(document.height, 60);
    EXPECT_EQ(document.resolution, 6000.0f);
    EXPECT_EQ(document.unit, kUnitMillimetres);
    EXPECT_EQ(document.modified, 1);
    EXPECT_EQ(kit.backbone.GetCanvas()->GetWidth(), 100);
    ASSERT_FALSE(kit.ui.sent.empty());
    EXPECT_EQ(kit.ui.sent.front().message, kMsgCommitStencilWork);
    EXPECT_EQ(kit.ui.Count(kMsgNewPainting), 1);
    EXPECT_EQ(kit.ui.Count(kMsgStencilChanged), 1);
    EXPECT_EQ(kit.ui.Count(kMsgResizeCanvas), 1);
}

// If the canvas refuses a side after the history has recorded the resize, only that one step is
// undone and the size is announced twice. If recording fails, nothing is undone and the size is
// announced once. In both cases the earlier added layer stays and the code is reported once.
TEST(BackboneMessages, FailedResizeKeepsThePaintingAndRollsBackOnlyItsOwnStep)
{
    struct Case {
        const char* name;
        int32_t side;         // a side the canvas refuses, after the history recorded the resize
        int32_t recordFails;  // the history cannot record the resize: nothing of it to roll back
        int32_t result;
        int32_t undoneSteps;
        int32_t sizeNotices; // the rolled-back step tells the interface the size too
    };
    const Case cases[] = {
        {"canvas refuses", 4, 0, kResultBadParameter, 1, 2},
        {"record not written", 100, kResultNotWritten, kResultNotWritten, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackboneKit kit(true, 64, 48);
        // An earlier step of the painter: a second layer.
        ASSERT_EQ(kit.Command(kMsgAddLayer, 0), 0);
        const int32_t layers = kit.backbone.GetCanvas()->GetLayers().GetCount();
        ASSERT_EQ(layers, 2);
        // Clears the logs, so only the resize attempt's messages and codes are counted.
        kit.ui.sent.clear();
        kit.app.codes.clear();

        // Makes the history's recording of the resize fail with this code.
        kit.backbone.resizeRecordFails = c.recordFails;
        CResizeRecord request;
        request.width = c.side;
        request.height = c.side;
        EXPECT_EQ(kit.Command(kMsgResizeCanvas, &request), c.result);
        EXPECT_EQ(kit.app.codes, std::vector<int32_t>{c.result});
        EXPECT_EQ(kit.backbone.undoneSteps, c.undoneSteps);
        EXPECT_EQ(kit.backbone.GetCanvas()->GetLayers().GetCount(), layers);
        EXPECT_EQ(kit.backbone.GetCanvas()->GetWidth(), 64);
        EXPECT_EQ(kit.backbone.GetDocument().width, 64);
        EXPECT_EQ(kit.ui.Count(kMsgNewPainting), c.sizeNotices);
        // The view change that ends the attempt.
        EXPECT_EQ(std::count_if(kit.ui.sent.begin(), kit.ui.sent.end(),
                                [](const auto& m) { return m.message == kMsgViewChange && m.value == 1; }),
                  1);
        // The failure is not forwarded.
        EXPECT_EQ(kit.ui.Count(kMsgResizeCanvas), 0);
    }
}

// The record travels in the sender argument, and the value picks the layer. With one layer,
// setting at -1 and reading at 0 reach the same layer, while 1 is past the end. The message is
// never forwarded.
TEST(BackboneMessages, LayerPaperExchangeTakesTheRecordFromTheSenderArgument)
{
    BackboneKit kit(true, 64, 48);
    // The message carries the paper record where a sender would normally go, hence the cast.
    auto asSender = [](CCanvasInfo* info) { return reinterpret_cast<gCCmdTarget*>(info); };
    CLayer* layer = CLayerManager::AsPaintLayer(kit.backbone.GetCanvas()->GetCurrentLayer());
    ASSERT_NE(layer, nullptr);

    CCanvasInfo paper;
    paper.shine = 0.875f;
    EXPECT_EQ(kit.Command(kMsgExchangePaper, -1, asSender(&paper)), 0);
    CCanvasInfo read;
    EXPECT_EQ(kit.Query(kMsgExchangePaper, 0, asSender(&read)), 0);
    EXPECT_FLOAT_EQ(read.shine, 0.875f);

    // Beyond the last layer: nothing changes and the answer is 0.
    CCanvasInfo other;
    other.shine = 0.125f;
    EXPECT_EQ(kit.Command(kMsgExchangePaper, 1, asSender(&other)), 0);
    CCanvasInfo again;
    EXPECT_EQ(kit.Query(kMsgExchangePaper, -1, asSender(&again)), 0);
    EXPECT_FLOAT_EQ(again.shine, 0.875f);
    EXPECT_EQ(kit.ui.Count(kMsgExchangePaper), 0);
}

} // namespace

// Example with one recorded step: redo does nothing, undo marks modified, a second undo does
// nothing, redo marks modified, and a second redo does nothing.
TEST(BackboneMessages, UndoAndRedoMarkModifiedOnlyWhenAStepWasApplied)
{
    BackboneKit kit(true, 64, 64);
    CProjectInfo& document = kit.backbone.GetDocument();
    CLayerManager& layers = kit.backbone.GetCanvas()->GetLayers();
    struct Step {
        uint32_t message;
        int32_t modified;
    };
    const auto run = [&](const char* what, std::initializer_list<Step> steps) {
        for (const Step& step : steps) {
            // Cleared before each step, so each step is judged on its own.
            document.modified = 0;
            (void)kit.Command(step.message, 0);
            EXPECT_EQ(document.modified, step.modified) << what << (step.message == kMsgUndo ? " undo" : " redo");
        }
    };
    run("an empty history", {{kMsgUndo, 0}, {kMsgRedo, 0}});
    ASSERT_EQ(layers.AddLayer(1, 1, kLayerKindPaint, 1), kResultSuccess); // recorded
    run("one step", {{kMsgRedo, 0}, {kMsgUndo, 1}, {kMsgUndo, 0}, {kMsgRedo, 1}, {kMsgRedo, 0}});
}
