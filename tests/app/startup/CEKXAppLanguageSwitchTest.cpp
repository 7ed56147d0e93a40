// The language menu as the running program uses it, with the shipped Resources folder: choosing a
// language writes the choice file at once, and the next start of the program comes up in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/startup/CEKXApp.h"
#include "app/startup/gStartupTexts.h"
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/backdrop/CEKXMenuCommands.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gResult.h"
#include "framework/platform/Clipboard.h"
#include "framework/platform/Clock.h"
#include "framework/shell/CTextList.h"
#include "framework/shell/CWindowBase.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/StartupKit.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBuilt = fs::path(TINTORA_BINARY_DIR) / "bin" / "Resources";

// The program without the splash screen's wait; its system language is English.
class ReadyApp : public tztest::StartupApp {
protected:
    uint32_t SplashMilliseconds() const override { return 0; }
};

class LanguageSwitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(kBuilt, folders.ResourcesFolder(), fs::copy_options::recursive);
        ASSERT_EQ(gBuildImageFileTypes(), kResultSuccess);
    }
    void TearDown() override { Stop(); }

    // Initialises and starts the program on the copied folder, as its run sequence does.
    void Start()
    {
        app = std::make_unique<ReadyApp>();
        ASSERT_EQ(app->Initialise(), kResultSuccess);
        ASSERT_EQ(app->OnStart(gCString()), kResultSuccess);
        ASSERT_NE(CEKXBackdrop::Get(), nullptr);
        ASSERT_NE(CEKXBackdrop::Get()->menuBar, nullptr);
    }
    void Stop()
    {
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
        gSetBackdropTarget(nullptr);
        gSetBackboneTarget(nullptr);
        CEKXMenuCommands::Uninstall();
        app.reset();
    }
    // Picks the language by its own name from the language menu, through the menu bar.
    void Choose(const char16_t* ownName)
    {
        CTextList* menu = CTextList::Acquire(kLanguageListId, nullptr, nullptr);
        ASSERT_NE(menu, nullptr);
        int32_t item = -1;
        for (int32_t row = 0; row < menu->Count(); ++row)
            if (menu->GetText(row).View() == ownName) item = menu->GetID(row);
        ASSERT_GE(item, 0) << "no menu entry for the language";
        ASSERT_EQ(CEKXBackdrop::Get()->menuBar->ExecuteCommand(kLanguageListId, item), kResultSuccess);
    }
    std::string Text(int64_t id) { return app->GetString(gStartupTextId(id), 0).ToUtf8(); }

    tztest::ShellServices services;
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> clockScope{clock};
    platform::LocalClipboard clipboard;
    platform::ScopedService<platform::Clipboard> clipboardScope{clipboard};
    tztest::StartupFolders folders;
    std::unique_ptr<ReadyApp> app;
};

TEST_F(LanguageSwitch, EnglishToGermanAndBackHoldsOverTheNextStart)
{
    struct Step {
        const char16_t* choose; // the entry's text: the language's own name
        const char16_t* code;   // the choice file afterwards, and the next start's language
        const char* untitled;   // the new painting's name in that language
        const char* notice;     // the notice, in the chosen language
    };
    const Step steps[] = {
        {u"Deutsch", u"DE", "Unbenannt", "Bitte starten Sie Tintora neu"},
        {u"English", u"EN", "Untitled", "Please restart Tintora"},
    };

    Start();
    EXPECT_EQ(app->GetLanguageCode().ToUtf8(), "EN");
    EXPECT_EQ(Text(kTextNewPaintingName), "Untitled");
    for (const Step& step : steps) {
        SCOPED_TRACE(gCString(step.code).ToUtf8());
        const size_t boxes = folders.Boxes().shown.size();
        Choose(step.choose);
        EXPECT_EQ(tztest::ReadIfExists(folders.Support() / "language.prs"), tztest::Utf16Bytes(step.code));
        ASSERT_EQ(folders.Boxes().shown.size(), boxes + 1);
        EXPECT_EQ(folders.Boxes().shown.back().text.rfind(step.notice, 0), 0u) << folders.Boxes().shown.back().text;

        // A fresh program reading the same support folder.
        Stop();
        Start();
        EXPECT_EQ(app->GetLanguageCode().ToUtf8(), gCString(step.code).ToUtf8());
        EXPECT_EQ(Text(kTextNewPaintingName), step.untitled);
    }
    EXPECT_EQ(folders.Boxes().shown.size(), 2u) << "nothing but the two notices";
}

} // namespace
