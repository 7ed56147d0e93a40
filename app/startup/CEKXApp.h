#pragma once
// CEKXApp: the program's application object. The run sequence drives it: Initialise chooses the
// language and loads the fonts and string files, OnStart reads the command line, makes the backdrop,
// the backbone and the main window behind a splash screen and opens the first painting, and the quit
// request and the main window's close ask to save a changed painting first. It owns the backbone and
// the list of installed language folders.
#include <cstdint>
#include <memory>

#include "framework/core/gCArray.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gCString.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/shell/CApp.h"

class CEKXBackbone;
class CEKXBackdrop;
class CPaneMessageBoxes;
class CTextList;
class CUpdateWindowNotices;
class CWidget;
struct CRestartOrigin;

// The per-user support folder ("Quillmoor Labs/Tintora 2" in the user's application-data folder),
// made with its missing parents when absent: 0, or 24 when it cannot be had or made.
[[nodiscard]] int32_t GetSupportFolder(gCFolderRef* folder);
// "Resources:Languages" below the program folder, made when absent: 0, 6 for null, 24 when it cannot
// be made.
[[nodiscard]] int32_t GetLanguageRootFolder(gCFolderRef* folder);
// The current language's folder: 0; 0 with the folder untouched while no language is set; 24 when the
// folder does not exist (the folder is set all the same); 6 for null.
[[nodiscard]] int32_t GetLanguageFolder(gCFolderRef* folder);

class CEKXApp : public CApp {
public:
    CEKXApp();
    ~CEKXApp() override;

    // The application object, or null before it exists (or when another kind runs, as in tests).
    static CEKXApp* Get();

    // Start, run and end.
    [[nodiscard]] int32_t Initialise() override;
    [[nodiscard]] int32_t OnStart(gCString commandLine) override;
    void OnLoopExit() override {}
    int32_t Quit() override;
    int32_t OnShutdown() override;
    [[nodiscard]] int32_t OpenFiles(gCArray<gCString> paths) override;
    [[nodiscard]] int32_t OnIdle() override;
    // A quit asked for and the network's polling are done by the idle step.
    [[nodiscard]] uint32_t OnNextTickDue() override;
    [[nodiscard]] int32_t CreateTabletInput() override;
    int32_t SaveRestartState(int32_t unused) override;
    void TellNoDisplay() override;
    [[nodiscard]] int32_t PreTranslateMessage(const platform::Event& message) override;
    [[nodiscard]] int32_t OnStop() override;

    // The OEM provider's support address and page put into the texts that name the built-in ones.
    // Always 0.
    int32_t LoadProviderTexts();

    // Language choice.
    [[nodiscard]] virtual int32_t ChooseLanguage();
    [[nodiscard]] int32_t SaveLanguageChoice();
    [[nodiscard]] int32_t SaveLanguageChoice(const gCString& code);
    // The language-name text id of the current code (3000000038 while none is set, 0 for an unknown one).
    int64_t GetLanguageStringId() const;
    gCString GetLanguageCode() const { return languageCode; }
    const gCArray<gCFolderRef*>& GetLanguageFolders() const { return languageFolders; }

    // Language menu and application texts.
    [[nodiscard]] int32_t FillLanguageList(CTextList* list);
    int32_t SetLanguage(int32_t id);
    // The help menu's language rows (English, French, German): those of languages that are not
    // installed go, and the separator before them when none is left.
    [[nodiscard]] int32_t FillHelpLanguageRows(CTextList* list);
    // A language chosen in a menu: a row of the language menu, or a language row of the help menu.
    int32_t SetLanguageFromMenu(int32_t menuId, int32_t item);
    int32_t SubstituteString(int32_t id, gCString pattern, gCString value);
    int32_t ShowErrorMessage(int32_t code, gCString detail) override;
    // The error report's texts from the string table.
    gCString ResultText(int32_t code) const override;
    gCString ReportCaption() const override;

    // Quits from the next idle step: a widget that asks must not be inside the tree that quitting
    // destroys.
    void RequestQuit() { quitRequested = 1; }

    CEKXBackbone* GetBackbone() const { return backbone.get(); }
    uint32_t GetLayerClipboardFormat() const override { return layerClipboardFormat; }

    // The command line as one trimmed path: blanks, then quotes, then blanks again off both ends.
    static gCString TrimCommandLine(gCString commandLine);
    // The splash logo's widget size for an image of w x h, fitted into 155 x 55 keeping its
    // proportions, and its place (x, y) on the splash.
    struct CLogoPlacement {
        int32_t width = 0;
        int32_t height = 0;
        int32_t x = 0;
        int32_t y = 0;
    };
    static CLogoPlacement FitLogo(int32_t w, int32_t h);
    // The splash's two text widgets get the size that suits the language (its name's text id).
    static void SizeSplashTexts(CWidget* splash, int64_t languageText);
    // The provider's logo, when Resources:provider.grf has one, at the splash's top left.
    static void AddProviderLogo(CWidget* splash);

    // The application code of the application base.
    static constexpr uint32_t kApplicationCode = 0x544E5452u; // 'TNTR'

protected:
    // What OnStart makes; tests replace them to walk the failure roads.
    virtual CEKXBackdrop* NewBackdrop();
    virtual CEKXBackbone* NewBackbone();
    // The least time the splash screen stays up, in milliseconds.
    virtual uint32_t SplashMilliseconds() const { return 2000; }
    // After the restart painting was opened: binds it to the painting and file it came from (origin,
    // null without a note: no file), marks it changed and removes the restart files.
    void TakeUpRestartPainting(const gCFolderRef& support, const CRestartOrigin* origin);

    // What the update client's window notices do; made before the backbone and gone after it.
    std::unique_ptr<CUpdateWindowNotices> updateNotices;
    std::unique_ptr<CEKXBackbone> backbone;
    // The message boxes shown in the program's own prompt once the interface exists (where a display
    // shows boxes at all), and the service they replaced.
    std::unique_ptr<CPaneMessageBoxes> paneBoxes;
    platform::MessageBoxes* replacedBoxes = nullptr;
    // Puts the program's own boxes in place, and the replaced service back.
    void InstallPaneBoxes();
    void RemovePaneBoxes();
    // Set while an update request waits for the network; the backbone clears it.
    int32_t networkPolling = 0;
    int32_t quitRequested = 0;
    uint32_t layerClipboardFormat = 0;
    gCString languageCode;
    gCArray<gCFolderRef*> languageFolders; // owned; grows by the framework's default step
};
