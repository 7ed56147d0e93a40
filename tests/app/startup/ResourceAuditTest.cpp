// The audit of the shipped Resources folder, once per language: the application starts on SDL's
// headless driver with the Resources the build makes, builds its interface, opens every pane, every
// menu and submenu and runs the menus' items, and every text look-up that misses, every resource
// that is missing or of another type, and every label whose text is wider than its widget is listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/document/gPaintingFile.h"
#include "app/startup/CEKXApp.h"
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/backdrop/CEKXMenuCommands.h"
#include "app/ui/backdrop/CTZ2About.h"
#include "app/ui/backdrop/CTZ2Busy.h"
#include "app/ui/panes/CTZ2Progress.h"
#include "app/ui/panes/CNumericEntry.h"
#include "app/ui/panes/CSavePrompt.h"
#include "app/ui/panes/CStringPrompt.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gLookupMissHooks.h"
#include "framework/core/gResult.h"
#include "framework/platform/Clipboard.h"
#include "framework/platform/FileDialogs.h"
#include "framework/shell/CTextList.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "tests/support/StartupKit.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBuilt = fs::path(TINTORA_BINARY_DIR) / "bin" / "Resources";
const fs::path kSources = fs::path(TINTORA_SOURCE_DIR) / "resources";

// The quoted strings of a source line, with the escapes \" and \\ undone (a \u escape stays as it is).
std::vector<std::string> Quoted(const std::string& line)
{
    std::vector<std::string> out;
    for (size_t at = line.find('"'); at != std::string::npos; at = line.find('"', at + 1)) {
        std::string text;
        size_t i = at + 1;
        for (; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
            text += line[i];
        }
        out.push_back(text);
        at = i;
        if (at >= line.size()) break;
    }
    return out;
}

// The label of a menu row or a widget text: what comes before a shortcut or submenu marker.
std::string LabelOf(const std::string& text)
{
    const size_t marker = text.find_first_of("~>", 1);
    return marker == std::string::npos ? text : text.substr(0, marker);
}

// Every text part of a string source; with resources also the labels of the resource source's rows
// and widget texts.
std::set<std::string> SourceTexts(const fs::path& strings, const fs::path& resources = {})
{
    std::set<std::string> texts;
    auto addParts = [&texts](const std::string& text) {
        std::istringstream parts(text);
        for (std::string part; std::getline(parts, part, '|');)
            if (!part.empty()) texts.insert(part);
    };
    std::ifstream in(strings);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] < '0' || line[0] > '9') continue;
        const std::vector<std::string> quoted = Quoted(line);
        if (!quoted.empty()) addParts(quoted.back());
    }
    if (resources.empty()) return texts;
    std::ifstream res(resources);
    for (std::string line; std::getline(res, line);) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        const std::string word = line.substr(start, 5);
        if (word != "item " && word != "text ") continue;
        const std::vector<std::string> quoted = Quoted(line);
        if (!quoted.empty() && !quoted[0].empty() && quoted[0][0] != '$') texts.insert(LabelOf(quoted[0]));
    }
    return texts;
}

// Words that read the same in English and German: names, and words German uses as they are.
const std::set<std::string> kSameInBothLanguages = {"Tintora", "OK", "Normal", "Relief", "Airbrush", "English",
                                                    "Deutsch", "Copyright", "Support-Website", "Feature"};

std::string FourCC(uint32_t type)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s += char(type >> shift & 0xFF);
    return s;
}

// One resource of a compiled file: its type, id and name.
struct Chunk {
    uint32_t type = 0;
    int32_t id = 0;
    std::u16string name;
};

uint32_t Word(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// Every resource chunk of a shipped file, read on its own so that a miss can be told apart from a
// resource of the wrong type.
std::vector<Chunk> Catalogue(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Chunk> chunks;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const uint32_t type = Word(bytes, at);
        const size_t size = Word(bytes, at + 4);
        const size_t next = at + 8 + size;
        if (next > bytes.size()) break;
        if (type != kResTypeVersion && size >= 4) {
            Chunk chunk{type, int32_t(Word(bytes, at + 8)), {}};
            for (size_t c = at + 12; c + 1 < next; c += 2) {
                const char16_t unit = char16_t(uint8_t(bytes[c]) | uint8_t(bytes[c + 1]) << 8);
                if (unit == u'\r' || unit == u'\n' || unit == 0) break;
                chunk.name += unit;
            }
            chunks.push_back(chunk);
        }
        at = next;
    }
    return chunks;
}

std::string Utf8(std::u16string_view text)
{
    return gCString(std::u16string(text).c_str()).ToUtf8();
}

// What the audit finds: each kind and subject once, with the first place it showed.
class Findings {
public:
    void Add(const std::string& kind, const std::string& what)
    {
        const std::string key = kind + ": " + what;
        if (seen_.insert(key).second) lines_.push_back(key + "  [" + where + "]");
    }
    std::string Report() const
    {
        std::ostringstream out;
        for (const std::string& line : lines_) out << "  " << line << '\n';
        return out.str();
    }
    size_t Count() const { return lines_.size(); }

    std::string where = "start-up";
    std::vector<Chunk> shipped; // the chunks of every shipped resource file

private:
    std::set<std::string> seen_;
    std::vector<std::string> lines_;
};

Findings* gFindings = nullptr;

void NoteTextMiss(const gStringMiss& miss)
{
    if (!gFindings) return;
    const std::string part = " part " + std::to_string(miss.part);
    if (miss.name) gFindings->Add("text missing", "\"" + miss.name->ToUtf8() + "\"" + part);
    else gFindings->Add("text missing", std::to_string(uint32_t(miss.id)) + part);
}

void NoteResourceMiss(const gResourceMiss& miss)
{
    if (!gFindings) return;
    const std::u16string name = miss.name ? std::u16string(miss.name->View()) : std::u16string();
    std::string other;
    for (const Chunk& chunk : gFindings->shipped) {
        const bool same = miss.name ? chunk.name == name : chunk.id == miss.id;
        if (same && chunk.type != miss.type) other = FourCC(chunk.type);
    }
    const std::string subject = FourCC(miss.type) + " " + (miss.name ? "\"" + Utf8(name) + "\"" : std::to_string(miss.id));
    if (other.empty()) gFindings->Add("resource missing", subject + " (code " + std::to_string(miss.result) + ")");
    else gFindings->Add("resource of the wrong type", subject + " is a " + other);
}

std::string WidgetPath(CWidget* w)
{
    std::string path;
    for (; w; w = w->parent) {
        const std::string name = w->GetName().ToUtf8();
        path += (path.empty() ? "" : " < ") + std::to_string(w->GetID()) + (name.empty() ? "" : " \"" + name + "\"") +
                " " + std::to_string(w->GetWidth()) + "x" + std::to_string(w->GetHeight());
    }
    return path;
}

// In the German run: what the interface showed, each text with the first place it showed.
std::map<std::string, std::string>* gShown = nullptr;

void NoteShown(const std::string& text, const std::string& where)
{
    if (gShown && !text.empty()) gShown->emplace(text, where);
}

// A label whose text does not fit: a line of its text, in its font, is wider than a label that keeps
// its size (or was not resized with its text), or a label sized to its text sticks out of the widget
// that holds it.
void CheckLabel(CTxWidget* label)
{
    if (!label->IsShown()) return;
    gCString text;
    if (label->GetTextString(text) != kResultSuccess || text.IsEmpty()) return;
    NoteShown(text.ToUtf8(), gFindings->where);
    if (label->GetWrap()) return;
    int32_t widest = 0;
    std::u16string_view rest = text.View();
    while (!rest.empty()) {
        const size_t end = rest.find(u'\n');
        std::u16string line(rest.substr(0, end));
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        if (!line.empty()) widest = std::max(widest, label->GetRenderer()->GetTextWidth(gCString(line.c_str())));
        rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
    }
    const bool across = label->GetOrientation() % 2 == 0;
    const int32_t room = across ? label->GetWidth() : label->GetHeight();
    if (widest > room) {
        gFindings->Add("label too narrow", "\"" + text.ToUtf8() + "\" needs " + std::to_string(widest) + " px, has " +
                                               std::to_string(room) + " px: " + WidgetPath(label));
        return;
    }
    // A pane's root stands 1 x 1 while the pane is away.
    CWidget* holder = label->parent;
    if (!across || !holder || holder->GetWidth() <= 1 || dynamic_cast<CBackdrop*>(holder)) return;
    const gCPoint at = label->GetPosition();
    if (at.x < 0 || at.x + label->GetWidth() > holder->GetWidth())
        gFindings->Add("label wider than its holder", "\"" + text.ToUtf8() + "\" at x " + std::to_string(at.x) +
                                                          ", " + std::to_string(label->GetWidth()) + " px: " +
                                                          WidgetPath(label));
}

void CheckLabels(CWidget* w)
{
    if (!w) return;
    if (auto* label = dynamic_cast<CTxWidget*>(w)) CheckLabel(label);
    for (int32_t i = 0; i < w->GetChildCount(); ++i) CheckLabels(w->GetChild(i));
}

// The application with no splash wait, in the language the system reports.
class AuditApp : public tztest::StartupApp {
protected:
    uint32_t SplashMilliseconds() const override { return 0; }
};

struct Language {
    const char* code;
    int32_t userLanguage; // the system language that selects it
};
void PrintTo(const Language& language, std::ostream* out) { *out << language.code; }

// Menu items that leave the process (printing, quitting, the network, another language) are not run,
// nor separators, which take no clicks.
bool RunsInTheAudit(int32_t menuId, int64_t item)
{
    constexpr int32_t kMenuLanguage = 54200;
    if (menuId == kMenuLanguage) return false;
    for (int64_t n : {83, 103, 105, 124, 408, 409, 410})
        if (item == 3000000000 + n) return false;
    return true;
}

class ResourceAudit : public testing::TestWithParam<Language> {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void SetUp() override
    {
        fs::copy(kBuilt, folders_.ResourcesFolder(), fs::copy_options::recursive);
        for (const char* file : {"system.grf", "Extras.grf", "TextSupport.grf"}) {
            const std::vector<Chunk> chunks = Catalogue(kBuilt / file);
            findings_.shipped.insert(findings_.shipped.end(), chunks.begin(), chunks.end());
        }
        gFindings = &findings_;
        gShown = &shown_;
        previousText_ = gSetStringMissObserver(&NoteTextMiss);
        previousResource_ = gSetResourceMissObserver(&NoteResourceMiss);
    }
    void TearDown() override
    {
        (void)gSetStringMissObserver(previousText_);
        (void)gSetResourceMissObserver(previousResource_);
        gFindings = nullptr;
        gShown = nullptr;
        CEKXMenuCommands::Uninstall();
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
        gSetBackdropTarget(nullptr);
        gSetBackboneTarget(nullptr);
        gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
        gSetResourceFallback(kResourceFallbackSecond, nullptr, nullptr);
    }

    void At(const std::string& where) { findings_.where = where; }
    // Checks the labels of the whole interface and notes the message boxes the last step showed.
    void Check(CWidget* root)
    {
        CheckLabels(root);
        const auto& shown = folders_.Boxes().shown;
        for (; boxesSeen_ < shown.size(); ++boxesSeen_) {
            std::string text = shown[boxesSeen_].text;
            for (char& c : text)
                if (c == '\n') c = ' ';
            notes_ += "  message box: " + text + "  [" + findings_.where + "]\n";
        }
    }

    // Shows a pane without animation, checks the whole interface and hides the pane again.
    void Visit(CEKXBackdrop* backdrop, CTZ2Pane* pane, const std::string& name)
    {
        if (!pane) return;
        At("pane " + name);
        const bool wasShown = pane->IsShown();
        if (!wasShown) (void)pane->Show(0, 1, 0, nullptr);
        Check(backdrop);
        if (!wasShown) (void)pane->Hide(0, 1, 0);
    }

    // The panes a command may have opened go again, so that the next one starts from the plain window.
    void HideOnDemandPanes(CEKXBackdrop* b)
    {
        for (CTZ2Pane* pane : {b->newPaintingPane, static_cast<CTZ2Pane*>(b->aboutPane), b->updatePane,
                               b->stencilPicker, b->layerTransformPanel, b->layerInfo, b->layerInfoList,
                               b->traceControls, b->paperControls, b->floatingColour,
                               static_cast<CTZ2Pane*>(b->savePrompt), static_cast<CTZ2Pane*>(b->stringPrompt),
                               static_cast<CTZ2Pane*>(b->numericEntry)})
            if (pane && pane->IsShown()) (void)pane->Hide(0, 1, 0);
        if (b->popupManager && b->popupManager->IsOpen()) (void)b->popupManager->Finish(nullptr, -1);
    }

    tztest::StartupFolders folders_;
    platform::ScriptedFileDialogs dialogs_;
    platform::ScopedService<platform::FileDialogs> dialogScope_{dialogs_};
    platform::LocalClipboard clipboard_;
    platform::ScopedService<platform::Clipboard> clipboardScope_{clipboard_};
    AuditApp app_;
    Findings findings_;
    std::map<std::string, std::string> shown_;
    size_t boxesSeen_ = 0;
    std::string notes_;
    gStringMissObserver previousText_ = nullptr;
    gResourceMissObserver previousResource_ = nullptr;
};

TEST_P(ResourceAudit, EveryTextResourceAndLabelOfTheInterfaceResolves)
{
    app_.userLanguage = GetParam().userLanguage;
    ASSERT_EQ(app_.Initialise(), kResultSuccess);
    ASSERT_EQ(app_.GetLanguageCode().ToUtf8(), GetParam().code);
    At("start");
    ASSERT_EQ(app_.OnStart(gCString()), kResultSuccess);
    CEKXBackdrop* b = CEKXBackdrop::Get();
    ASSERT_NE(b, nullptr);
    b->paneFadesOn = 0;
    At("interface");
    Check(b);

    // Every pane the interface built, then those made on first use.
    for (CTZ2Pane* pane : {b->cleanBrushPane, b->newPaintingPane, static_cast<CTZ2Pane*>(b->busyPane),
                           static_cast<CTZ2Pane*>(b->progressPane), static_cast<CTZ2Pane*>(b->savePrompt),
                           b->colourPicker, b->toolPicker, b->toolControls, b->layerStack, b->traceControls,
                           b->paperControls, static_cast<CTZ2Pane*>(b->menuBar),
                           static_cast<CTZ2Pane*>(b->stringPrompt), static_cast<CTZ2Pane*>(b->numericEntry),
                           b->grainPicker, b->toolbox})
        Visit(b, pane, pane && pane->root ? pane->root->GetName().ToUtf8() : "?");
    struct OnDemand {
        const char* name;
        int32_t (*show)(CEKXBackdrop*);
    };
    const OnDemand onDemand[] = {
        {"about", [](CEKXBackdrop* d) { return d->ShowAbout(); }},
        {"update", [](CEKXBackdrop* d) { return d->ShowUpdatePane(); }},
        {"layer information", [](CEKXBackdrop* d) { return d->ShowLayerInfo(0, d->layerStack, 200, 200); }},
        {"layer information list", [](CEKXBackdrop* d) { return d->ShowLayerInfoList(0, d->layerStack, 200, 200); }},
        {"layer transform", [](CEKXBackdrop* d) { return d->ShowLayerTransformPanel(0); }},
        {"stencil picker", [](CEKXBackdrop* d) { return d->ShowFrisketPicker(); }},
        {"floating colour", [](CEKXBackdrop* d) { return d->ShowFloatingColour(d->canvasView, 0, d->colourPicker); }},
    };
    for (const OnDemand& pane : onDemand) {
        At(std::string("pane ") + pane.name);
        (void)pane.show(b);
        Check(b);
        HideOnDemandPanes(b);
    }

    // Every drop-down of the menu bar (the manager loads each submenu with its menu), then every text
    // list of the system file opened as a popup, as the panes open theirs.
    ASSERT_NE(b->menuBar, nullptr);
    CTZ2MenuBar* bar = b->menuBar;
    ASSERT_GT(bar->titles.Count(), 0);
    ASSERT_NE(b->popupManager, nullptr);
    for (int32_t i = 0; i < bar->titles.Count(); ++i) {
        At("menu title " + std::to_string(i));
        EXPECT_EQ(bar->BuildDropDown(bar->titles[i]), 2) << "title " << i << " opens its menu";
        EXPECT_TRUE(b->popupManager->IsOpen()) << "title " << i;
        Check(b);
        HideOnDemandPanes(b);
    }
    std::vector<int32_t> lists;
    for (const Chunk& chunk : Catalogue(kBuilt / "system.grf"))
        if (chunk.type == kResTypeTextList) lists.push_back(chunk.id);
    for (int32_t id : lists) {
        At("menu " + std::to_string(id));
        COpenMenuRequest request;
        request.owner = b;
        request.resourceId = id;
        request.x = 100;
        request.y = 100;
        (void)b->popupManager->OpenMenu(request);
        Check(b);
        HideOnDemandPanes(b);
    }

    // Every item of every menu through the command executor, as a chosen item runs.
    for (int32_t id : lists) {
        CTextList* list = CTextList::Acquire(id, nullptr, nullptr);
        if (!list) continue;
        for (int32_t row = 0; row < list->Count(); ++row) {
            const int64_t item = int64_t(uint32_t(list->GetID(row)));
            if (item == 0 || list->GetID(row) == -1 || !RunsInTheAudit(id, item)) continue;
            At("menu " + std::to_string(id) + " item " + std::to_string(item));
            (void)CEKXMenuCommands(b, bar).Execute(id, item);
            Check(b);
            HideOnDemandPanes(b);
        }
    }

    // Menu rows name their text by their command id: a row must show the running language's text
    // wherever the table has one, never the resource's own (English) label.
    At("menu rows");
    const gCString separator = app_.GetString(int32_t(3000000083u), 0);
    for (int32_t id : lists) {
        CTextList* list = CTextList::Acquire(id, nullptr, nullptr);
        if (!list) continue;
        for (int32_t row = 0; row < list->Count(); ++row) {
            const int32_t item = list->GetID(row);
            if (!CTextList::IsCommandTextId(item)) continue;
            const gCString wanted = app_.GetString(item, 0);
            if (gIsMissingText(wanted)) continue;
            const CPopupRow shown = CTZ2PopupMenu::ParseRow(list->GetText(row), separator);
            const gCString label = shown.kind == kPopupRowSeparator ? separator : shown.label;
            if (label.View() != wanted.View())
                findings_.Add("menu row not in the language", "list " + std::to_string(id) + " item " +
                                                                   std::to_string(uint32_t(item)) + " shows \"" +
                                                                   label.ToUtf8() + "\", not \"" +
                                                                   wanted.ToUtf8() + "\"");
        }
    }

    // In German nothing a user sees is English: the labels of every pane, the rows of every menu, the
    // file dialogs' titles and entries and the message boxes' captions.
    if (std::string(GetParam().code) == "DE") {
        At("menu rows");
        for (int32_t id : lists) {
            CTextList* list = CTextList::Acquire(id, nullptr, nullptr);
            if (!list) continue;
            for (int32_t row = 0; row < list->Count(); ++row) {
                const CPopupRow shown = CTZ2PopupMenu::ParseRow(list->GetText(row), separator);
                if (shown.kind == kPopupRowItem) NoteShown(shown.label.ToUtf8(), "menu " + std::to_string(id));
            }
        }
        for (const platform::FileDialogRequest& request : dialogs_.requests) {
            NoteShown(request.title, "file dialog title");
            for (const platform::FileFilter& filter : request.filters) {
                NoteShown(filter.name, "file dialog entry");
                // The entry's name without the patterns it lists.
                NoteShown(filter.name.substr(0, filter.name.find(" (")), "file dialog entry");
            }
        }
        for (const auto& box : folders_.Boxes().shown) NoteShown(box.caption, "message box caption");
        const std::set<std::string> english = SourceTexts(kSources / "Languages" / "EN" / "system.str.txt",
                                                          kSources / "system.res.txt");
        const std::set<std::string> german = SourceTexts(kSources / "Languages" / "DE" / "system.str.txt");
        for (const auto& [text, where] : shown_) {
            const bool words = std::count_if(text.begin(), text.end(), [](char c) { return std::isalpha(uint8_t(c)); }) > 1;
            if (!words || !english.contains(text) || german.contains(text) || kSameInBothLanguages.contains(text))
                continue;
            findings_.where = where;
            findings_.Add("English in German", "\"" + text + "\"");
        }
    }

    EXPECT_EQ(findings_.Count(), 0u) << "In " << GetParam().code << ":\n" << findings_.Report();
    // Panes whose classes the program does not have yet, and commands that need a painting in a
    // certain state, answer with a message box: listed for the reader, not a fault of the resources.
    if (!notes_.empty()) std::cout << "Message boxes in " << GetParam().code << ":\n" << notes_;
}

// Text 3000000001 is the product line every painting file carries, and the thumbnail libraries
// recognise a current file by it: every language keeps it exactly as the file format has it.
TEST(ResourceAuditProductLine, EveryLanguageKeepsTheProductLineOfPaintingFiles)
{
    std::string product;
    for (const char16_t* c = kFallbackProductName; *c; ++c) product += char(*c);
    const std::string expected = std::to_string(kTextProductName) + " \"" + product + "\"";
    std::vector<fs::path> tables = {kSources / "system.str.txt"};
    for (const auto& language : fs::directory_iterator(kSources / "Languages"))
        if (fs::exists(language.path() / "system.str.txt")) tables.push_back(language.path() / "system.str.txt");
    ASSERT_GE(tables.size(), 3u);
    for (const fs::path& table : tables) {
        std::ifstream in(table);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.starts_with(std::to_string(kTextProductName) + " ")) lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u) << table;
        EXPECT_EQ(lines[0], expected) << table;
    }
}

// A language's texts as their sources hold them, by id.
std::map<std::string, std::string> TextsById(const char* language)
{
    std::map<std::string, std::string> texts;
    std::ifstream in(kSources / "Languages" / language / "system.str.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] < '0' || line[0] > '9') continue;
        const std::vector<std::string> quoted = Quoted(line);
        if (!quoted.empty()) texts[line.substr(0, line.find(' '))] = quoted.back();
    }
    return texts;
}

// The prompts' cancel buttons read in German as the desktop's do: "Abbrechen", never "Zur\u00fcck"
// (which is "back"). The numeric entry's small button keeps its short word.
TEST(ResourceAuditCancel, ThePromptsCancelButtonsReadAbbrechenInGerman)
{
    const std::map<std::string, std::string> english = TextsById("EN");
    const std::map<std::string, std::string> german = TextsById("DE");
    const struct {
        const char* id;
        const char* where;
    } buttons[] = {{"1043", "save prompt"}, {"100518", "message prompt"}, {"3000000009", "transform panel"}};
    for (const auto& b : buttons) {
        ASSERT_TRUE(english.contains(b.id) && german.contains(b.id)) << b.where;
        EXPECT_EQ(english.at(b.id), "Cancel") << b.where;
        EXPECT_EQ(german.at(b.id), "Abbrechen") << b.where;
    }
}

// German names the tracing image with one word, the tracing menu's "Pausvorlage", on every road
// that shows it (the toolbox, the new-painting dialog, the refusals), and never "Pausbild".
TEST(ResourceAuditTracingWord, GermanNamesTheTracingImageOneWayThroughout)
{
    const std::map<std::string, std::string> german = TextsById("DE");
    for (const auto& [id, text] : german) EXPECT_EQ(text.find("Pausbild"), std::string::npos) << id << " " << text;
    for (const char* id : {"3000000145", "51771", "2205", "3000000030", "3100021002", "3100021003"}) {
        ASSERT_TRUE(german.contains(id)) << id;
        EXPECT_NE(german.at(id).find("Pausvorlage"), std::string::npos) << id << " " << german.at(id);
    }
}

// German calls the painting "Bild" throughout (New, Open, the title) and a picture file "Bilddatei":
// no text names the painting "Gem\u00E4lde", the refusals of a picture made into a painting among them.
TEST(ResourceAuditPaintingWord, GermanNamesThePaintingOneWayThroughout)
{
    const std::map<std::string, std::string> german = TextsById("DE");
    // The sources write the letter itself or its escape.
    for (const auto& [id, text] : german)
        for (const char* word : {"Gem\u00E4lde", "Gem\\u00E4lde"}) EXPECT_EQ(text.find(word), std::string::npos) << id << " " << text;
    for (const char* id : {"3100024000", "3100024100"}) {
        ASSERT_TRUE(german.contains(id)) << id;
        EXPECT_NE(german.at(id).find("Bilddatei"), std::string::npos) << id << " " << german.at(id);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ResourceAudit,
                         testing::Values(Language{"EN", 0}, Language{"DE", 2}),
                         [](const testing::TestParamInfo<Language>& info) { return std::string(info.param.code); });

} // namespace
