#pragma once
// What the prompt tests share: the shipped resource source (its files found in the source tree)
// compiled into the stage's resource file with the program's own image codecs, a user-interface target and an asker
// that record what the prompts send, and a press on a widget that ends over a chosen widget.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gMessages.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/platform/SystemFonts.h"
#include "framework/widgets/text/CTextRenderer.h"
#include "framework/widgets/text/gCFont.h"
#include "tests/support/PaneKit.h"

namespace prompttest {

// resources/system.res.txt with every file named by its place in the source tree.
inline std::string ShippedResources()
{
    const std::string folder = std::string(TINTORA_SOURCE_DIR) + "/resources/";
    std::ifstream in(folder + "system.res.txt");
    std::stringstream whole;
    whole << in.rdbuf();
    std::string text = whole.str();
    const std::string key = "file \"";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + key.size() + folder.size()))
        text.insert(at + key.size(), folder);
    return text;
}

// One message as a target saw it.
struct Sent {
    uint32_t message = 0;
    gCCmdTarget* sender = nullptr;
    int64_t value = 0;
    std::u16string text; // the prompt's entered text
};

// Records what reaches it and answers `answer`.
class Recorder : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t) override
    {
        Sent s{message, sender, value, {}};
        if (message == kMsgPromptTextEntered) s.text = std::u16string(gMessagePointer<const gCString>(value)->View());
        log.push_back(s);
        return message == answered ? answer : 0;
    }
    std::vector<uint32_t> Messages() const
    {
        std::vector<uint32_t> m;
        for (const Sent& s : log) m.push_back(s.message);
        return m;
    }
    std::vector<int64_t> Sounds() const
    {
        std::vector<int64_t> sounds;
        for (const Sent& s : log)
            if (s.message == kMsgPlayInterfaceSound) sounds.push_back(s.value);
        return sounds;
    }

    std::vector<Sent> log;
    uint32_t answered = 0;
    int32_t answer = 0;
};

// The stage with the shipped resources; the recorder is the user-interface target.
struct PromptStage {
    explicit PromptStage(int32_t w = 1024, int32_t h = 768, const std::string& source = ShippedResources())
        : stage(source, w, h)
    {
        (void)gInitFreeType();
        gBuildTextGammaTables(1.0f);
        gSetBackdropTarget(&ui);
    }
    ~PromptStage()
    {
        gSetBackdropTarget(nullptr);
        stage.backdrop->rolloverWidget = nullptr;
    }
    PromptStage(const PromptStage&) = delete;
    PromptStage& operator=(const PromptStage&) = delete;

    // A key as the window hands it to its root.
    int32_t Key(int32_t key)
    {
        CWidget* handledBy = nullptr;
        return stage.backdrop->DispatchKeyDown(&handledBy, key);
    }
    // A left press on w held for a few ticks, released while releaseOver is under the pointer.
    int32_t Press(CWidget* w, CWidget* releaseOver)
    {
        gCPoint at{w->GetWidth() / 2, w->GetHeight() / 2};
        w->LocalToRootPoint(at);
        stage.app.steps = {{at.x, at.y, true}, {at.x, at.y, true}};
        stage.app.index = 0;
        stage.app.onTick = [this, releaseOver] { stage.backdrop->rolloverWidget = releaseOver; };
        CWidget* handledBy = nullptr;
        const int32_t rc = stage.backdrop->DispatchLButtonDown(&handledBy, &at);
        stage.app.onTick = nullptr;
        EXPECT_EQ(handledBy, w);
        return rc;
    }

    platform::FakeSystemFonts systemFonts;
    platform::ScopedService<platform::SystemFonts> installedFonts{systemFonts};
    tztest::PaneStage stage;
    // After the stage: its shell services bring a codec double of their own.
    platform::BuiltinImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> installedCodecs{codecs};
    struct FileTypes {
        FileTypes() { EXPECT_EQ(gBuildImageFileTypes(), 0); }
        ~FileTypes() { gFreeFileTypeTables(); }
    } fileTypes;
    Recorder ui;
};

} // namespace prompttest
