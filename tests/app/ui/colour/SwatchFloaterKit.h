#pragma once
// The swatch floater under test: the main window's backdrop loaded from the shipped resources (or a
// changed copy of them), the floater's own texts, and a document target that keeps a swatch list and
// the current colour and, like the document controller, passes the commands it carried out on to the
// backdrop. The floater is made by the test and handed to the backdrop, as no part of the interface
// building makes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/document/CSwatchInfo.h"
#include "app/ui/colour/CTZ3SwatchFloater.h"
#include "app/ui/panes/CTZ2Button.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "tests/app/ui/backdrop/BackdropKit.h"
#include "tests/app/ui/panes/ShippedResources.h"

namespace swatchkit {

struct Swatch {
    uint32_t colour = CSwatchInfo::kEmptyColour;
    std::u16string name = u"%%";
};

using Floater = tztest::StagedPane<CTZ3SwatchFloater>;

// The shipped resources with one piece of the floater's section replaced.
inline std::string ChangedResources(const std::string& from, const std::string& to)
{
    std::string text = prompttest::ShippedResources();
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

struct FloaterStage {
    explicit FloaterStage(const std::string& source = prompttest::ShippedResources(), int32_t w = 1024,
                          int32_t h = 768)
        : b(source, w, h)
    {
        // With an index the text lists are read in the file's version, so the menus carry their ids.
        gCStream* file = gGetResourceFallbackFile(kResourceFallbackApplication);
        EXPECT_EQ(index.Build(file), kResultSuccess);
        gSetResourceFallback(kResourceFallbackApplication, file, &index);
        tztest::LoadShippedTexts(b.stage.app, {"Swatch floater"});
        b.backbone.onMessage = [this](uint32_t m, int64_t v, int32_t c) { return Document(m, v, c); };
        floater = std::make_unique<Floater>();
        created = floater->Create(nullptr, b.backdrop);
        b.backdrop->swatchFloater = floater.get();
    }
    ~FloaterStage()
    {
        b.backdrop->swatchFloater = nullptr;
        floater.reset();
        gSetResourceFallback(kResourceFallbackApplication, gGetResourceFallbackFile(kResourceFallbackApplication),
                             nullptr);
    }
    FloaterStage(const FloaterStage&) = delete;
    FloaterStage& operator=(const FloaterStage&) = delete;

    // The document's side of the swatch messages.
    int32_t Document(uint32_t message, int64_t value, int32_t isCommand)
    {
        auto* info = gMessagePointer<CSwatchInfo>(value);
        switch (message) {
        case kMsgSwatchCount:
            *gMessagePointer<int32_t>(value) = int32_t(swatches.size());
            return kResultSuccess;
        case kMsgUsedSwatchCount: {
            int32_t used = 0;
            for (const Swatch& s : swatches) used += s.colour != CSwatchInfo::kEmptyColour ? 1 : 0;
            *gMessagePointer<int32_t>(value) = used;
            return kResultSuccess;
        }
        case kMsgSwatch:
            if (!isCommand) {
                if (info->index < 0 || info->index >= int32_t(swatches.size())) return 1;
                info->colour = swatches[size_t(info->index)].colour;
                info->name = swatches[size_t(info->index)].name.c_str();
                return kResultSuccess;
            }
            if (refuseStore) return refuseStore;
            if (info->index < 0) swatches.push_back({});
            else if (info->index >= int32_t(swatches.size())) swatches.resize(size_t(info->index) + 1);
            swatches[info->index < 0 ? swatches.size() - 1 : size_t(info->index)] = {info->colour,
                                                                                    std::u16string(info->name.View())};
            return Echo(message, value);
        case kMsgRemoveSwatch:
            if (value < 0) swatches.clear();
            else if (value < int64_t(swatches.size())) swatches.erase(swatches.begin() + value);
            return Echo(message, value);
        case kMsgGetColour:
            *gMessagePointer<uint32_t>(value) = colour;
            return kResultSuccess;
        case kMsgColourChanged:
            colour = uint32_t(value);
            return kResultSuccess;
        default:
            return kResultSuccess;
        }
    }
    // The controller passes what it carried out on to the user interface, whose backdrop hands it to
    // its panes.
    int32_t Echo(uint32_t message, int64_t value)
    {
        ++echoes;
        return b.backdrop->OnMessage(message, nullptr, value, 1);
    }

    // n swatches, colours 0xFF000000 + i, unnamed.
    void Fill(int32_t n)
    {
        swatches.clear();
        for (int32_t i = 0; i < n; ++i) swatches.push_back({0xFF000000u + uint32_t(i), u"%%"});
    }
    int32_t Show() { return floater->Show(0, 0, 0, nullptr); }
    CWidget* Find(int32_t id) const { return floater->root->FindById(id); }
    CWidget* SwatchWidget(int32_t i) const { return floater->swatchControls.GetAt(i)->GetWidget(); }
    int32_t Click(CTZ2Control* control) { return floater->OnMessage(kMsgControlReleased, control, 0, 1); }
    CTZ2Control* ControlOf(int32_t widgetId) const
    {
        for (CTZ2Control* c : floater->controls)
            if (c->GetWidget() && c->GetWidget()->GetID() == widgetId) return c;
        return nullptr;
    }
    // Messages the floater sent to the document, by id.
    int32_t Sent(uint32_t message) const
    {
        int32_t n = 0;
        for (const auto& s : b.backbone.log) n += s.message == message ? 1 : 0;
        return n;
    }
    // Moves time on and runs heartbeats of the main window's tree.
    void Run(uint32_t total)
    {
        for (uint32_t t = 0; t < total; t += 10) {
            b.stage.clock.Advance(10);
            EXPECT_EQ(b.backdrop->DispatchHeartbeat(), kResultSuccess);
        }
    }
    tztest::PaneApp& App() { return b.stage.app; }
    platform::FakeInputState& Input() { return b.stage.services.input; }
    // A point of the backdrop as the pointer reports it.
    gCPoint Screen(gCPoint p) const
    {
        b.backdrop->LocalToScreenPoint(p);
        return p;
    }
    // The pointer walks through the backdrop points given with the primary button held, one per tick.
    void Walk(std::initializer_list<gCPoint> points)
    {
        App().steps.clear();
        App().index = 0;
        for (gCPoint p : points) {
            const gCPoint s = Screen(p);
            App().steps.push_back({s.x, s.y, true});
        }
    }

    backdropkit::BackdropStage b;
    gCResIndex index;
    std::vector<Swatch> swatches;
    uint32_t colour = 0xFF102030u;
    int32_t refuseStore = 0;
    int32_t echoes = 0;
    std::unique_ptr<Floater> floater;
    int32_t created = -1;
};

} // namespace swatchkit
