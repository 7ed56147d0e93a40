#pragma once
// CTZ2About: the about pane. A modal overlay over the whole main window: a blurred copy of what the
// window showed, the product logo, a column of information boxes and, when a distributor ships its
// own resources, the distributor's logo pane with a text in the user's language.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCString.h"

class CImage;
struct gCPoint;
class CWidget;
class gCFolderRef;
class gCFPath;
class gCStringTable;

// The code of the interface language ("EN", "FR", ...). The application installs the source; without
// one the pane reads English. Kept as a hook so that this folder does not depend on start-up.
using gAboutLanguageCodeSource = gCString (*)();
// The folder of the interface language; 0 and the folder set when it is known.
using gAboutLanguageFolderSource = int32_t (*)(gCFolderRef* folder);

class CTZ2About : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 1100;
    static constexpr int32_t kFrameImageId = 4151;
    // A logo pane is this much taller than its text.
    static constexpr int32_t kLogoPaneExtraHeight = 101;
    static constexpr int32_t kLogoTextWidth = 300;
    static constexpr float kBackgroundBlurRadius = 40.0f;

    CTZ2About();
    // The boxes are the widget tree's: only the list goes.
    ~CTZ2About() override = default;

    // Frames the boxes and sets their texts and fonts for the language. 24 without the frame picture.
    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t HandleMessage(uint32_t, gCCmdTarget*, int64_t, int32_t) override { return 0; }
    // The pane shows and hides itself, over the whole window: both answer 2.
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    [[nodiscard]] int32_t OnHidingVeto(int32_t animate, int32_t redraw, int64_t param) override;

    // Enter and Escape close the pane; every key stops at the root.
    static int32_t OnRootKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);
    // The close button glows while the pointer is over it and closes the pane on a press released on it.
    static int32_t OnButtonHeartbeat(int64_t user, CWidget* button);
    static int32_t OnButtonPress(int64_t user, CWidget* button, CWidget** handledBy, const gCPoint* local);

    static void SetLanguageCodeSource(gAboutLanguageCodeSource source);
    static void SetLanguageFolderSource(gAboutLanguageFolderSource source);
    // The installed folder source, or null; the backdrop's manual is looked up through it too.
    static gAboutLanguageFolderSource GetLanguageFolderSource();
    // The current language code; the unknown code "??" reads as English.
    static gCString LanguageCode();

    // The distributor's logo text for a language code: its own entry, else the common one; a miss
    // (begins "%%") when neither is there.
    static gCString ProviderLogoText(const gCStringTable& table, const gCString& code);

    // The fonts and nudges of the boxes' texts for a language (a language-name text id).
    static void ApplyLanguage(CWidget* root, int64_t language);

    // Puts the distributor's logo pane, when the program is shipped with one, in front of the root,
    // with its text in the user's language. Missing or unreadable files leave it out: answers 0.
    [[nodiscard]] int32_t LoadProviderResources();
    // Gives the logo pane's text widget the logo string for the code (keeping the resource's text
    // when the table has none) and the pane the text's height plus room for the logo.
    static void ApplyProviderLogo(CWidget* logoPane, const gCStringTable& table, const gCString& code);

    // Blurs a reduced copy of the window's picture and scales it up over the whole of target. The
    // window's picture is only read: the reduction works in a scratch image of its own.
    [[nodiscard]] static int32_t DrawBackground(CImage* window, int32_t width, int32_t height, CImage* target);

    // The boxes 1110, 1120, 1130, 1150 and 1160 in this order; null where the resource lacks one.
    gCArray<CWidget*> boxes;

private:
    // The provider file in the language folder, else the one in the resources, only while the
    // language folder exists; false when there is none.
    static bool FindProviderFile(const gCFolderRef& languageFolder, const char16_t* name, gCFPath* out);
    // Lays the boxes in a column right of the centre line, 10 pixels apart (a missing box keeps its gap).
    void LayBoxes(int32_t width, int32_t height);
    // Widgets 1102 and 1104 show together one time in sixteen, above the title box.
    void PlaceExtras();
};
