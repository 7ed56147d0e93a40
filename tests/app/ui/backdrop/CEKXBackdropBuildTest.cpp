/*
 * Tests how the backdrop builds its interface from the shipped resource source, and what it keeps
 * when a build is cut short. Each test makes a BackdropStage, sometimes from source with a piece
 * or a section cut out, calls Build, then inspects the backdrop's members, its child stacking
 * order and the messages the stage's backbone recorded. Hooks on the test backdrop change values
 * during the preferences load. Tests that change gPenUseInk or gGestureInput save them first and
 * restore them at the end, because later tests read them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/ui/backdrop/CBackdropPaneTable.h"
#include "app/ui/backdrop/CTZ2Busy.h"
#include "app/ui/panes/CNumericEntry.h"
#include "app/ui/panes/CSavePrompt.h"
#include "app/ui/panes/CStringPrompt.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/CTZ2Progress.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gFourCC.h"
#include "framework/imaging/CImage8.h"
#include "framework/shell/CWindowBase.h"
#include "framework/shell/gCTablet.h"
#include "tests/app/ui/backdrop/BackdropKit.h"

namespace {

using backdropkit::BackdropStage;
using S = eBackdropSlot;

// The shipped source with one piece of text taken out.
std::string ShippedWithout(const std::string &cut) {
  // Only the first occurrence of the cut text is removed; if it is absent the expectation fails
  // but the source is returned whole, so the rest of the test still runs.
  std::string source = prompttest::ShippedResources();
  const size_t at = source.find(cut);
  EXPECT_NE(at, std::string::npos) << cut;
  if (at != std::string::npos)
    source.erase(at, cut.size());
  return source;
}

// The shipped source without the section from its "# ---- name ----" line to
// the end of its lines.
std::string ShippedWithoutSection(const std::string &name) {
  std::string source = prompttest::ShippedResources();
  // The start line is matched with the name as given, while the end line lowercases its first
  // letter: "Pointers" pairs "# ---- Pointers ----" with "# ---- end of pointers ----".
  const size_t from = source.find("# ---- " + name + " ----");
  const std::string endMark = "# ---- end of " +
                              std::string(1, char(std::tolower(name[0]))) +
                              name.substr(1) + " ----";
  const size_t to = source.find(endMark);
  EXPECT_NE(from, std::string::npos);
  EXPECT_NE(to, std::string::npos);
  // The length runs from the start mark through the last character of the end mark, so both mark
  // lines go with everything between them.
  source.erase(from, to + endMark.size() - from);
  return source;
}

// Reads the fade held as the notice's user object 0 and returns -1 for a null notice or a missing
// fade, so either case fails the exact value checks.
float NoticeValue(CWidget *notice) {
  auto *fade =
      notice ? dynamic_cast<CTimeStep *>(notice->GetUserObject(0)) : nullptr;
  return fade ? fade->GetCurrentValue() : -1.0f;
}

// A lower index means the child lies further in front, as the stacking checks below rely on; -1
// means the widget is not a direct child.
int32_t StackIndex(CWidget *parent, CWidget *child) {
  for (int32_t i = 0; i < parent->GetChildCount(); ++i)
    if (parent->GetChild(i) == child)
      return i;
  return -1;
}

TEST(CEKXBackdropBuild, TheTableMakesThePanesInOrderAndListsSeven) {
  std::vector<S> panes;
  std::vector<S> listed;
  for (const CBackdropPaneRow &row : gBackdropPaneTable()) {
    // Rows with run set are steps taken between panes, not panes, so they are left out of both
    // pane lists.
    if (row.run)
      continue;
    panes.push_back(row.slot);
    if (row.listed)
      listed.push_back(row.slot);
  }
  EXPECT_EQ(panes, (std::vector<S>{
                       S::kCleanBrush, S::kNewPainting, S::kBusy, S::kProgress,
                       S::kSavePrompt, S::kColourPicker, S::kToolPicker,
                       S::kToolControls, S::kLayerStack, S::kTraceControls,
                       S::kPaperControls, S::kMenuBar, S::kStringPrompt,
                       S::kNumericEntry, S::kGrainPicker, S::kToolbox}));
  EXPECT_EQ(listed, (std::vector<S>{S::kCleanBrush, S::kColourPicker,
                                    S::kToolPicker, S::kToolControls,
                                    S::kLayerStack, S::kMenuBar, S::kToolbox}));
  // The steps between the panes stand where the building order puts them.
  std::vector<S> all;
  for (const CBackdropPaneRow &row : gBackdropPaneTable())
    all.push_back(row.slot);
  // A slot that is missing gives all.size(), so the adjacency checks fail instead of reading past
  // the end.
  auto at = [&all](S s) {
    return std::find(all.begin(), all.end(), s) - all.begin();
  };
  // Each step must sit exactly one row after the entry it follows.
  EXPECT_EQ(at(S::kInterfaceNotice), at(S::kNewPainting) + 1);
  EXPECT_EQ(at(S::kSounds), at(S::kInterfaceNotice) + 1);
  EXPECT_EQ(at(S::kPopupManager), at(S::kGrainPicker) + 1);
  EXPECT_EQ(at(S::kHiddenLayerNotice), at(S::kToolbox) + 1);
  EXPECT_EQ(all.back(), S::kHiddenLayerNotice);
}

TEST(CEKXBackdropBuild, TheShippedInterfaceBuilds) {
  BackdropStage s;
  ASSERT_EQ(s.loaded, kResultSuccess);
  CEKXBackdrop *b = s.backdrop;
  ASSERT_EQ(s.Build(), kResultSuccess);

  // The canvas view is found by its id and fills the whole backdrop.
  EXPECT_EQ(b->canvasView, b->FindById(CEKXBackdrop::kCanvasViewId));
  EXPECT_EQ(b->canvasView->GetWidth(), b->GetWidth());
  EXPECT_EQ(b->canvasView->GetHeight(), b->GetHeight());
  EXPECT_EQ(b->stencilManager.GetHost(), b);
  EXPECT_EQ(NoticeValue(b->interfaceNotice), 2255.0f);
  EXPECT_EQ(NoticeValue(b->hiddenLayerNotice), 1755.0f);

  // Every pane whose class exists is made; the others and the on-demand panes
  // stay null.
  for (CTZ2Pane *made : std::initializer_list<CTZ2Pane *>{
           b->cleanBrushPane, b->newPaintingPane, b->busyPane, b->progressPane,
           b->savePrompt, b->colourPicker, b->toolPicker, b->toolControls,
           b->layerStack, b->traceControls, b->paperControls, b->menuBar,
           b->stringPrompt, b->numericEntry, b->grainPicker, b->toolbox})
    EXPECT_NE(made, nullptr);
  // The popup manager comes from a step row, so it is checked apart from the sixteen panes.
  EXPECT_NE(b->popupManager, nullptr);
  for (CTZ2Pane *absent :
       {b->floatingColour, b->updatePane, b->stencilPicker,
        b->layerTransformPanel, b->layerInfo, b->layerInfoList})
    EXPECT_EQ(absent, nullptr);
  EXPECT_EQ(b->aboutPane, nullptr);

  // The listed panes made so far, in the building order; the lists run side by
  // side.
  const std::vector<CTZ2Pane *> listed = {
      b->cleanBrushPane, b->colourPicker, b->toolPicker, b->toolControls,
      b->layerStack,     b->menuBar,      b->toolbox};
  // The two lists run in step: entry i of autoHideWidgets is the root widget of entry i of
  // allPanes.
  ASSERT_EQ(b->allPanes.Count(), int32_t(listed.size()));
  ASSERT_EQ(b->autoHideWidgets.Count(), int32_t(listed.size()));
  for (int32_t i = 0; i < int32_t(listed.size()); ++i) {
    EXPECT_EQ(b->allPanes[i], listed[size_t(i)]);
    EXPECT_EQ(b->autoHideWidgets[i], listed[size_t(i)]->root);
  }

  // Panes made later lie in front of those made earlier.
  const std::vector<CWidget *> made = {
      b->cleanBrushPane->root, b->newPaintingPane->root, b->busyPane->root,
      b->progressPane->root,   b->savePrompt->root,      b->colourPicker->root,
      b->toolPicker->root,     b->toolControls->root,    b->layerStack->root,
      b->traceControls->root,  b->paperControls->root,   b->menuBar->root,
      b->stringPrompt->root,   b->numericEntry->root,    b->grainPicker->root,
      b->toolbox->root};
  // Starting at 1 compares each root with the one made just before it. For example, the
  // new-painting root must have a lower index than the clean-brush root.
  for (size_t i = 1; i < made.size(); ++i)
    EXPECT_LT(StackIndex(b, made[i]), StackIndex(b, made[i - 1])) << i;

  // The notices and the stencil host lie over the painting, and every pane over
  // them.
  const int32_t canvasAt = StackIndex(b, b->canvasView);
  for (CWidget *over : {b->interfaceNotice, b->hiddenLayerNotice,
                        b->FindById(CEKXBackdrop::kStencilHostId)}) {
    EXPECT_GE(StackIndex(b, over), 0) << over->GetID();
    EXPECT_LT(StackIndex(b, over), canvasAt) << over->GetID();
  }
  // Panes made after the hidden-layer notice still lie over it.
  EXPECT_LT(StackIndex(b, b->busyPane->root),
            StackIndex(b, b->hiddenLayerNotice));

  // Every pointer image is registered with its hot spot.
  ASSERT_EQ(b->cursors.Count(), 13);
  // The thirteen cursor widgets carry ids 30 to 42 in order; i = 12 expects 42.
  for (int32_t i = 0; i < 13; ++i)
    EXPECT_EQ(b->cursors[i].widget->GetID(), 30 + i);
  EXPECT_EQ(b->cursors[4].hotSpot, (gCPoint{1, 1}));
  EXPECT_EQ(b->cursors[1].hotSpot, (gCPoint{12, 12}));

  EXPECT_EQ(b->paintingFileType.id, 23);
  EXPECT_EQ(b->paintingFileType.typeCode, gFourCC("EKPJ"));

  // The backbone is set up first and the tool selected last, after the
  // preferences (then asked whether a tool is current).
  const std::vector<uint32_t> sent = s.backbone.Messages();
  // At least two messages must exist before the last two are indexed.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent.front(), kMsgInitialiseBackbone);
  EXPECT_EQ(sent[sent.size() - 2], kMsgToolSelected);
  EXPECT_EQ(sent.back(), kMsgGetToolId);
  // Exactly one tool selection is sent, and the preferences are loaded once.
  EXPECT_EQ(s.backbone.ToolsSelected(), (std::vector<int64_t>{4900}));
  EXPECT_EQ(s.backdrop->loads, 1);
}

TEST(CEKXBackdropBuild, AMissingWidgetEndsTheBuildWithWhatWasMadeStill) {
  struct Case {
    const char *cut;
    // The cases come in build order, so each later cut leaves more made.
    bool busyMade;  // made after the interface notice
    bool toolsSent; // the build reached its end
    int32_t listed; // the listed panes made by then
  };
  // Listed before the interface notice: the clean brush; before the
  // hidden-layer notice also the colour picker, the tool picker, the tool
  // controls, the layer stack, the menu bar and the toolbox.
  const Case cases[] = {
      {" \"CanvasView\" cowg", false, false, 0},
      {" \"InterfaceNotice\" rrwg", false, false, 1},
      {" \"HiddenLayerNotice\" rrwg", true, false, 7},
  };
  for (const Case &c : cases) {
    // The source still loads; only the build fails when it looks up the cut widget.
    BackdropStage s(ShippedWithout(c.cut));
    ASSERT_EQ(s.loaded, kResultSuccess) << c.cut;
    EXPECT_EQ(s.Build(), kResultResourceNotFound) << c.cut;
    EXPECT_EQ(s.backdrop->busyPane != nullptr, c.busyMade) << c.cut;
    // The popup manager is made in the same stretch of the build as the busy pane, so both follow
    // the same flag.
    EXPECT_EQ(s.backdrop->popupManager != nullptr, c.busyMade) << c.cut;
    EXPECT_EQ(s.backdrop->allPanes.Count(), c.listed) << c.cut;
    // A failed build never reaches tool selection or the preferences load, though the backbone was
    // already initialised.
    EXPECT_TRUE(s.backbone.ToolsSelected().empty()) << c.cut;
    EXPECT_EQ(s.backbone.Messages().front(), kMsgInitialiseBackbone) << c.cut;
    EXPECT_EQ(s.backdrop->loads, 0) << c.cut;
    // The window lets the backdrop go, as a failed main window does; its
    // destructor deletes every pane made (the leak check watches).
    s.stage.window.SetRootWidget(nullptr, false);
  }
}

TEST(CEKXBackdropBuild, WithoutPointerImagesTheInterfaceStillBuilds) {
  // Cutting the whole pointer section still builds, with no cursors registered.
  BackdropStage s(ShippedWithoutSection("Pointers"));
  ASSERT_EQ(s.loaded, kResultSuccess);
  EXPECT_EQ(s.Build(), kResultSuccess);
  EXPECT_EQ(s.backdrop->cursors.Count(), 0);
}

TEST(CEKXBackdropBuild, TheSpaceBarKeepsThePreferencesAtTheirDefaults) {
  // Both globals are overwritten below and restored after the loop.
  const int32_t savedInk = gPenUseInk;
  const int32_t savedGestures = gGestureInput;
  for (bool space : {true, false}) {
    BackdropStage s;
    s.backbone.wheelScrolls = 1;
    gPenUseInk = 0;
    gGestureInput = 1;
    // The hook changes values while the preferences load. With the space bar held the load is
    // skipped, so the defaults (1, 1, unit 0, tool 4900) stay.
    s.backdrop->onLoad = [](backdropkit::TestBackdrop &b) {
      b.interfaceSoundsOn = 0;
      b.paneFadesOn = 0;
      b.currentToolId = 4903;
      b.newPaintingUnit = 2;
    };
    // 0x20 is the space key, held or released according to the case.
    s.HoldKey(0x20, space);
    ASSERT_EQ(s.Build(), kResultSuccess);
    CEKXBackdrop *b = s.backdrop;
    EXPECT_EQ(s.backdrop->loads, space ? 0 : 1);
    EXPECT_EQ(b->interfaceSoundsOn, space ? 1 : 0);
    EXPECT_EQ(b->paneFadesOn, space ? 1 : 0);
    EXPECT_EQ(b->newPaintingUnit, space ? 0 : 2);
    EXPECT_EQ(s.backbone.ToolsSelected(),
              (std::vector<int64_t>{space ? 4900 : 4903}));
    // The mirrors are taken either way.
    EXPECT_EQ(b->wheelScrolls, 1);
    EXPECT_EQ(b->tabletInkOn, 0);
    EXPECT_EQ(b->gesturesOn, 1);
  }
  gPenUseInk = savedInk;
  gGestureInput = savedGestures;
}

TEST(CEKXBackdropBuild, AToolThatCannotBeSelectedFallsBackToTheDefault) {
  struct Case {
    int32_t loaded;
    // Tools the backbone refuses to select.
    std::set<int64_t> refused;
    int32_t result;
    std::vector<int64_t> sent;
    int32_t current;
    std::set<int64_t> missing = {}; // answered 0 with no tool current
  };
  // Example: loaded tool 77 is refused, so 77 and then 4900 are sent and 4900 becomes current. If
  // 4900 is refused too, the build fails. If 4900 itself is refused, it is not tried a second
  // time.
  const Case cases[] = {
      {4905, {}, kResultSuccess, {4905}, 4905},
      {77, {77}, kResultSuccess, {77, 4900}, 4900},
      {77, {77, 4900}, kResultBadParameter, {77, 4900}, 4900},
      {4900, {4900}, kResultBadParameter, {4900}, 4900},
      {77, {}, kResultSuccess, {77, 4900}, 4900, {77}},
  };
  for (const Case &c : cases) {
    BackdropStage s;
    s.backbone.badTools = c.refused;
    s.backbone.missingTools = c.missing;
    s.backdrop->onLoad = [&c](backdropkit::TestBackdrop &b) {
      b.currentToolId = c.loaded;
    };
    EXPECT_EQ(s.Build(), c.result) << c.loaded;
    EXPECT_EQ(s.backbone.ToolsSelected(), c.sent) << c.loaded;
    EXPECT_EQ(s.backdrop->currentToolId, c.current) << c.loaded;
    // The backbone's current tool is compared only when selection succeeded.
    if (c.result == kResultSuccess)
      EXPECT_EQ(s.backbone.currentTool, c.current) << c.loaded;
    if (c.result != kResultSuccess)
      s.stage.window.SetRootWidget(nullptr, false);
  }
}

TEST(CEKXBackdropBuild,
     ThePreferencesTravelThroughTheBackdropsMembersAndPanes) {
  using Pane = CPreferencesHost::Pane;
  const int32_t savedInk = gPenUseInk;
  const int32_t savedGestures = gGestureInput;
  // The memory file carries the written preferences from the first stage into the second.
  gCMemFile written;
  {
    BackdropStage s;
    ASSERT_EQ(s.Build(), kResultSuccess);
    CEKXBackdrop *b = s.backdrop;
    b->SetInterfaceSounds(0);
    b->SetPaneAnimation(0);
    // Every setter below gives a value that differs from the defaults, so the second stage can
    // show each one came back from the file.
    b->SetUnitSetting(3);
    b->SetWheelOption(1);
    b->SetInkOption(0);
    b->SetTouchOption(1);
    b->SetBackgroundColour(0xFF112233u);
    b->SetPlainPointer(1);
    b->SetAlternatePointer(1);
    b->Collapse(Pane::kMenuBar);
    EXPECT_EQ(b->menuBar->collapsed, 1);
    b->Collapse(Pane::kToolPicker);
    EXPECT_EQ(b->toolPicker->collapsed, 1);
    b->SetColourPickerMode(4);
    CPreferencesFile file(s.backbone, *b);
    ASSERT_EQ(file.Write(written), kResultSuccess);
  }
  // The globals are set against the written values, so Apply must set them from the file.
  gPenUseInk = 1;
  gGestureInput = 0;
  BackdropStage s;
  ASSERT_EQ(s.Build(), kResultSuccess);
  CEKXBackdrop *b = s.backdrop;
  // The file must be rewound, because the writer left its position at the end.
  ASSERT_EQ(written.Seek(0), 0);
  CPreferencesFile file(s.backbone, *b);
  ASSERT_EQ(file.Apply(written), kResultSuccess);
  EXPECT_EQ(b->interfaceSoundsOn, 0);
  EXPECT_EQ(b->paneFadesOn, 0);
  EXPECT_EQ(b->newPaintingUnit, 3);
  EXPECT_EQ(b->wheelScrolls, 1);
  EXPECT_EQ(b->tabletInkOn, 0);
  // The ink and touch options reach both the backdrop's members and the globals.
  EXPECT_EQ(gPenUseInk, 0);
  EXPECT_EQ(b->gesturesOn, 1);
  EXPECT_EQ(gGestureInput, 1);
  EXPECT_EQ(b->backgroundColour, 0xFF112233u);
  EXPECT_EQ(b->cursorManager.GetPlainPointer(), 1);
  EXPECT_EQ(b->cursorManager.GetAlternatePointer(), 1);
  EXPECT_EQ(b->menuBar->collapsed, 1);
  EXPECT_EQ(b->toolPicker->collapsed, 1);
  EXPECT_EQ(b->ColourPickerMode(), 4);
  // A mode from a damaged file that no picker mode has is not taken.
  b->SetColourPickerMode(7);
  EXPECT_EQ(b->ColourPickerMode(), 4);
  gPenUseInk = savedInk;
  gGestureInput = savedGestures;
}

} // namespace

TEST(CEKXBackdropBuild, TheStencilCommandsMakeStencilsInTheHostLayer) {
  BackdropStage s;
  ASSERT_EQ(s.Build(), kResultSuccess);
  CEKXBackdrop *b = s.backdrop;
  // The document's canvas, shown in the backdrop's canvas view.
  CCanvas canvas;
  // The canvas is shown in the backdrop's own canvas view and sized 400 x 300, with a work mask of
  // the same size.
  canvas.view = b->canvasView;
  canvas.width = 400;
  canvas.height = 300;
  canvas.canvasRect = {0, 0, 400, 300};
  canvas.workMask = new CImage8(400, 300);
  // The canvas pointer travels as the message value, telling the backdrop which canvas the
  // stencils belong to.
  ASSERT_EQ(b->OnMessage(kMsgCanvasCreated, nullptr,
                         gMessageValue(static_cast<CCursorCanvas *>(&canvas)), 1),
            kResultSuccess);

  CWidget *ruler = b->AddStencil(200, 150);
  ASSERT_NE(ruler, nullptr);
  // New stencils go under the stencil host widget, which lies over the painting.
  EXPECT_EQ(ruler->parent, b->FindById(CEKXBackdrop::kStencilHostId));
  int32_t count = 0;
  (void)b->OnMessage(kMsgStencilCount, nullptr, gMessageValue(&count), 0);
  EXPECT_EQ(count, 1);
  // Adding the stencil sends exactly one record message to the backbone.
  const auto recorded = std::count_if(
      s.backbone.log.begin(), s.backbone.log.end(),
      [](const auto &sent) { return sent.message == kMsgRecordStencilAdded; });
  EXPECT_EQ(recorded, 1);

  // The menu's removal reaches the manager through the backdrop.
  (void)b->OnMessage(kMsgRemoveAllStencils, nullptr, 0, 1);
  (void)b->OnMessage(kMsgStencilCount, nullptr, gMessageValue(&count), 0);
  EXPECT_EQ(count, 0);
  (void)b->OnMessage(kMsgCanvasCreated, nullptr, 0, 1);
  canvas.view = nullptr;
}
