#pragma once
// The colour picker under test: the shipped picker resources and texts on a pane stage, FreeType
// with the text-support font, and a document target that answers the picker's queries and keeps
// what it is told.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/ui/colour/CColPick.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "devtools/ResCompiler.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gMessages.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/platform/SystemFonts.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/text/CTextRenderer.h"
#include "framework/widgets/text/gCFont.h"
#include "tests/app/ui/panes/ShippedResources.h"

namespace tztest {

struct SentMessage {
    uint32_t message = 0;
    gCCmdTarget* sender = nullptr;
    int64_t value = 0;
    int32_t isCommand = 0;
    int32_t flag = 0; // the int32 a pointer payload pointed at
};

class PickerDocument : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        SentMessage sent{message, sender, value, isCommand};
        switch (message) {
        case kMsgGetColour:
            if (!isCommand && answersColour) *gMessagePointer<uint32_t>(value) = colour;
            break;
        case kMsgGetTracingImage:
            if (!isCommand) *gMessagePointer<CImage*>(value) = tracingImage;
            break;
        case kMsgTracingPickColour:
            if (isCommand)
                tracingFlag = sent.flag = *gMessagePointer<int32_t>(value);
            else
                *gMessagePointer<int32_t>(value) = tracingFlag;
            break;
        case kMsgColourValue:
            if (!isCommand) *gMessagePointer<float>(value) = colourValue;
            break;
        case kMsgColourChanged:
            if (isCommand) colour = uint32_t(value);
            break;
        default: break;
        }
        if (isCommand) commands.push_back(sent);
        return 0;
    }
    std::vector<uint32_t> SentColours() const
    {
        std::vector<uint32_t> out;
        for (const SentMessage& m : commands)
            if (m.message == kMsgColourChanged) out.push_back(uint32_t(m.value));
        return out;
    }

    uint32_t colour = 0xFF336699u;
    bool answersColour = true;
    CImage* tracingImage = nullptr;
    int32_t tracingFlag = 0;
    float colourValue = 0.5f;
    std::vector<SentMessage> commands;
};

// Records the menus the picker asks to open.
class RecordingMenus : public CTZ3ChoiceMenus {
public:
    int32_t OpenMenu(const COpenMenuRequest& request) override
    {
        opened.push_back(request.resourceId);
        disabled.clear();
        checked.clear();
        for (int32_t i = 0; request.disabledIds && i < request.disabledIds->Count(); ++i)
            disabled.push_back(request.disabledIds->GetAt(i));
        for (int32_t i = 0; request.checkedIds && i < request.checkedIds->Count(); ++i)
            checked.push_back(request.checkedIds->GetAt(i));
        return 0;
    }
    int32_t MenuIdOf(gCCmdTarget*) const override { return -1; }

    std::vector<int32_t> opened;
    std::vector<int64_t> disabled;
    std::vector<int64_t> checked;
};

// FreeType and the text-support font "VO2_Vazid" in the font pool.
struct PickerFonts {
    PickerFonts()
    {
        (void)gInitFreeType();
        gBuildTextGammaTables(1.0f);
        const std::string folder = std::string(TINTORA_SOURCE_DIR) + "/resources/";
        // The interface face of the picker's texts.
        systemFonts.faces["Helvetica"] = folder + "fonts/LiberationSans-Regular.ttf";
        std::ifstream in(folder + "TextSupport.res.txt");
        std::ostringstream source;
        source << in.rdbuf();
        const tzres::CompileResult compiled = tzres::CompileResourceSource(source.str(), "TextSupport.res.txt", folder);
        EXPECT_TRUE(compiled.ok) << compiled.error;
        const gCFRef ref(gCString::FromUtf8(dir.Put("TextSupport.grf", compiled.bytes)));
        EXPECT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
        EXPECT_EQ(gCFont::CreateByName(gCString(u"VO2_Vazid"), &file, nullptr), 0);
    }
    ~PickerFonts() { (void)file.Close(); }
    PickerFonts(const PickerFonts&) = delete;
    PickerFonts& operator=(const PickerFonts&) = delete;

    platform::FakeSystemFonts systemFonts;
    platform::ScopedService<platform::SystemFonts> installedFonts{systemFonts};
    TempDir dir{"pickfonts"};
    gCFile file;
};

// The shipped picker, created on a 800 x 600 window with the document answering.
struct PickerRig {
    explicit PickerRig(bool create = true)
    {
        gSetBackboneTarget(&document);
        picker.menus = &menus;
        if (create) {
            EXPECT_EQ(picker.Create(nullptr, nullptr), 0);
        }
    }
    ~PickerRig()
    {
        // The widgets go before the pane whose handlers they name.
        if (picker.root && picker.root->parent) (void)picker.root->parent->DeleteChild(picker.root, 0);
        picker.root = nullptr;
        gSetBackboneTarget(nullptr);
    }
    PickerRig(const PickerRig&) = delete;
    PickerRig& operator=(const PickerRig&) = delete;

    // A press at a point of a widget (its own pixels, may lie outside it) held for the steps given,
    // each a point in the widget's pixels.
    void Drag(CWidget* widget, std::vector<gCPoint> points)
    {
        prompts.stage.app.steps.clear();
        prompts.stage.app.index = 0;
        for (gCPoint p : points) {
            widget->LocalToScreenPoint(p);
            prompts.stage.app.steps.push_back({p.x, p.y, true});
        }
    }

    PromptStage prompts{ShippedResourceSections({"Colour picker"}), {"Colour picker"}};
    PickerFonts fonts;
    PickerDocument document;
    RecordingMenus menus;
    CColPick picker;
};

// FNV-1a over an image's pixels (32 or 8 bits), row by row.
inline uint32_t Checksum(CImageBase* image, int32_t bytesPerPixel)
{
    CImNavBase nav(image, nullptr);
    uint32_t h = 2166136261u;
    for (int32_t y = 0; y < nav.height; ++y) {
        const uint8_t* row = nav.RowBytes(y);
        for (int32_t i = 0; i < nav.width * bytesPerPixel; ++i) h = (h ^ row[i]) * 16777619u;
    }
    return h;
}

inline uint32_t Pixel(CImageBase* image, int32_t x, int32_t y)
{
    CImNav nav(image, nullptr);
    return nav.Row(y)[x];
}

} // namespace tztest
