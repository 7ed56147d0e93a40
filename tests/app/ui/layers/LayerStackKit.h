/*
 * Lets the layer panel be built from the shipped resources and driven without a real document or
 * popup manager. StubLayerList answers the panel's queries from its layers vector and appends each
 * command it receives to commands; it is the backbone target for as long as it lives. StubMenus
 * keeps the resource id of each menu opened and answers every menu lookup with answerId.
 * LayerStackStage owns the stage, the stub list, the stub menus and the pane; tests build it, then
 * call Show, or NewPainting, before looking for entries and buttons.
 */
#pragma once
// The layer panel under test: a stub layer list that answers the panel's queries as the document
// target and records the commands it receives, a stand-in for the popup manager, and the panel
// built from the shipped resources on a pane stage.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/paint/CLayer.h"
#include "app/paint/CLayerBase.h"
#include "app/paint/CLayerManager.h"
#include "app/paint/CProjectInfo.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/layers/CTZ2LayerStack.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ3ChoiceMenus.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "tests/app/ui/panes/ShippedResources.h"
#include "tests/support/PaneKit.h"

namespace tztest {

// One entry of the stub's list, bottom first.
struct StubLayer {
    // The defaults describe a listed, visible paint layer with the first blend and relief ids and
    // an empty name; the builder methods below change one of these at a time.
    int32_t kind = kLayerKindPaint;
    int32_t groupStart = -1;
    int32_t listed = 1;
    float visible = 1.0f;
    int64_t blend = kTextBlendModeFirst;
    std::u16string name;
    int64_t relief = kTextReliefCombineFirst;

    // Copies with one field changed, for the tables of layers.
    StubLayer Kind(int32_t k) const { return With([&](StubLayer& l) { l.kind = k; }); }
    StubLayer In(int32_t start) const { return With([&](StubLayer& l) { l.groupStart = start; }); }
    StubLayer Unlisted() const { return With([](StubLayer& l) { l.listed = 0; }); }
    StubLayer Hidden() const { return With([](StubLayer& l) { l.visible = 0.0f; }); }
    StubLayer Blend(int64_t id) const { return With([&](StubLayer& l) { l.blend = id; }); }
    StubLayer Relief(int64_t id) const { return With([&](StubLayer& l) { l.relief = id; }); }
    StubLayer Named(const char16_t* text) const { return With([&](StubLayer& l) { l.name = text; }); }

private:
    // Changes a copy of this and returns it, so chains such as Kind(k).Hidden() never change the
    // layer they start from.
    template <class F>
    StubLayer With(F change) const
    {
        StubLayer copy = *this;
        change(copy);
        return copy;
    }
};

// A command the stub received: the message and the int32 pair or value it carried.
struct StubCommand {
    uint32_t message = 0;
    int64_t a = 0;
    int64_t b = 0;
    // The defaulted equality lets tests compare the recorded commands directly with a vector of
    // expected ones.
    bool operator==(const StubCommand&) const = default;
};

class StubLayerList : public gCCmdTarget {
public:
    // Registers itself as the backbone target and sets the target back to null on destruction.
    StubLayerList() { gSetBackboneTarget(this); }
    ~StubLayerList() override { gSetBackboneTarget(nullptr); }

    // For a query (isCommand 0) it writes the answer through the pointer carried in value; most
    // commands are recorded instead of being applied, so later queries still see the layers and
    // current that Show set.
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        const int32_t n = int32_t(layers.size());
        auto inList = [&](int32_t i) { return i >= 0 && i < n; };
        switch (message) {
        case kMsgGetLayerCount: *gMessagePointer<int32_t>(value) = n; return 0;
        case kMsgCurrentLayer:
            if (isCommand) return Record(message, *gMessagePointer<int32_t>(value), 0);
            *gMessagePointer<int32_t>(value) = current;
            return 0;
        case kMsgGetLayerGroupState: {
            auto* q = gMessagePointer<LayerGroupStateQuery>(value);
            // A query for an index outside the list returns failState, which is
            // kResultBadParameter unless a test sets it.
            if (!inList(q->index)) return failState;
            const StubLayer& l = layers[size_t(q->index)];
            q->state.kind = l.kind;
            q->state.groupStart = l.groupStart;
            q->state.listed = l.listed;
            return 0;
        }
        case kMsgLayerVisibility: {
            auto* r = gMessagePointer<LayerValueRecord>(value);
            // The visibility is recorded as floatValue times ten, truncated: 1.0 becomes 10, 0.5
            // becomes 5 and 0.0 becomes 0.
            if (isCommand) return Record(message, r->index, int64_t(r->floatValue * 10.0f));
            if (inList(r->index)) r->floatValue = layers[size_t(r->index)].visible;
            return 0;
        }
        case kMsgLayerBlendMode:
        case kMsgLayerReliefCombine:
        case kMsgLayerGroupOpen: {
            auto* r = gMessagePointer<LayerValueRecord>(value);
            if (isCommand) return Record(message, r->index, r->intValue);
            // A query for an index outside the list leaves intValue as the caller set it.
            if (!inList(r->index)) return 0;
            const StubLayer& l = layers[size_t(r->index)];
            r->intValue = message == kMsgLayerBlendMode       ? l.blend
                          : message == kMsgLayerReliefCombine ? l.relief
                                                              : (l.kind == kLayerKindGroupClosed ? 2 : 1);
            return 0;
        }
        case kMsgLayerName: {
            auto* r = gMessagePointer<LayerNameRecord>(value);
            // The name is written only for an index in the list and a non-null name pointer.
            if (inList(r->index) && r->name) *r->name = gCString(layers[size_t(r->index)].name.c_str());
            return 0;
        }
        // Thumbnail redraws are only counted, not recorded, so they never show up in commands.
        case kMsgUpdateLayerThumbnail: ++thumbnailDraws; return 0;
        case kMsgLayerThumbnailSize: {
            auto* r = gMessagePointer<ThumbnailSize>(value);
            // The size is recorded as the pair (width, height) whether it comes as a query or as a
            // command.
            return Record(message, r->width, r->height);
        }
        case kMsgMergeLayerDown:
        case kMsgMoveLayer:
        case kMsgMoveLayerUp: {
            // These three messages carry two int32 values, and both are recorded as a and b.
            const int32_t* pair = gMessagePointer<int32_t>(value);
            return Record(message, pair[0], pair[1]);
        }
        default:
            // Any other command is recorded with its raw value as a and b set to 0; any other
            // query writes nothing and returns 0.
            if (isCommand) return Record(message, value, 0);
            return 0;
        }
    }

    // Returns 0, so the message handler can return this result as its own success.
    int32_t Record(uint32_t message, int64_t a, int64_t b)
    {
        commands.push_back({message, a, b});
        return 0;
    }

    std::vector<StubLayer> layers;
    int32_t current = 0;
    int32_t failState = kResultBadParameter;
    int32_t thumbnailDraws = 0;
    std::vector<StubCommand> commands;
};

// The popup manager's stand-in: remembers what was opened; every answer comes from menu answerId.
class StubMenus : public CTZ3ChoiceMenus {
public:
    // opened grows with every call, while disabled and ticked hold only the lists of the latest
    // request.
    int32_t OpenMenu(const COpenMenuRequest& request) override
    {
        opened.push_back(request.resourceId);
        disabled.clear();
        ticked.clear();
        if (request.disabledIds)
            for (int32_t i = 0; i < request.disabledIds->Count(); ++i) disabled.push_back(request.disabledIds->GetAt(i));
        if (request.checkedIds)
            for (int32_t i = 0; i < request.checkedIds->Count(); ++i) ticked.push_back(request.checkedIds->GetAt(i));
        return 0;
    }
    // Ignores the target asked about: every lookup gives answerId, which is -1 until a test sets
    // it.
    int32_t MenuIdOf(gCCmdTarget*) const override { return answerId; }

    std::vector<int32_t> opened;
    std::vector<int64_t> disabled;
    std::vector<int64_t> ticked;
    int32_t answerId = -1;
};

// The panel with a colour picker root of the test's choosing.
class TestLayerStack : public StagedPane<CTZ2LayerStack> {
public:
    // Null unless the test sets picker.
    CWidget* ColourPickerRoot() const override { return picker; }
    CWidget* picker = nullptr;
};

// The shipped panel on an 800 x 600 window (or the size given), with a stub list and menus.
struct LayerStackStage {
    // Loads the "Layer stack" prompts, sizes the backdrop's frame and extent to the window, and
    // gives the pane the stub menus before Create, so the pane is created with them in place.
    explicit LayerStackStage(int32_t w = 800, int32_t h = 600)
        : prompts(ShippedResourceSections({"Layer stack"}), {"Layer stack"}), windowWidth(w), windowHeight(h)
    {
        stage.backdrop->frameRect = {0, 0, w, h};
        stage.backdrop->extentRect = stage.backdrop->frameRect;
        pane = std::make_unique<TestLayerStack>();
        pane->menus = &menus;
        EXPECT_EQ(pane->Create(nullptr, nullptr), kResultSuccess);
    }

    // A painting of w x h (the thumbnail size follows), the layers given, shown.
    void Show(std::vector<StubLayer> layers, int32_t current = 0)
    {
        list.layers = std::move(layers);
        list.current = current;
        // The root is shown before Rebuild runs.
        pane->root->SetShown(1, 0);
        EXPECT_EQ(pane->Rebuild(0), kResultSuccess);
    }
    void NewPainting(int32_t w, int32_t h)
    {
        CProjectInfo info(w, h, gCString(), gCString(), nullptr);
        // Sends the new painting as a command, with empty strings for the two text arguments.
        EXPECT_EQ(pane->OnMessage(kMsgNewPainting, nullptr, gMessageValue(&info), 1), kResultSuccess);
    }
    CWidget* Entry(int32_t index) const { return pane->FindEntryWidget(index); }
    CWidget* Child(int32_t index, int32_t id) const
    {
        CWidget* e = Entry(index);
        // Entry can be null for an index with no entry, so Child returns null instead of
        // searching.
        return e ? e->FindById(id) : nullptr;
    }
    CTZ2Button* Button(int32_t index, int32_t id) const
    {
        // Searches the entry, row and panel controls in that order and returns the first button
        // whose widget has the id; a negative index matches any control id, otherwise the control
        // id must equal index.
        for (const gCArray<CTZ2Button*>* array : {&pane->entryControls, &pane->rowControls, &pane->panelControls})
            for (int32_t i = 0; i < array->Count(); ++i) {
                CTZ2Button* b = array->GetAt(i);
                if (b->GetWidget()->GetID() == id && (index < 0 || b->GetControlId() == index)) return b;
            }
        return nullptr;
    }

    PromptStage prompts;
    PaneStage& stage = prompts.stage;
    int32_t windowWidth = 800;
    int32_t windowHeight = 600;
    StubLayerList list;
    StubMenus menus;
    // Members are destroyed in reverse order, so the pane goes before the menus it points at and
    // before the stub list.
    std::unique_ptr<TestLayerStack> pane;
};

} // namespace tztest
