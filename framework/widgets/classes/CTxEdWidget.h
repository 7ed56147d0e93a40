#pragma once
// CTxEdWidget: the toolkit's one-line text field. Its image is the field's background and its text
// child shows the text, moved sideways to keep the caret in view. It adds a blinking caret, a
// selection drawn by inverting colours, typing with an optional numbers-only rule and a maximum
// length, caret moves by keys (by words with Ctrl, extending the selection with Shift), mouse
// placement with word and whole-text selection by repeated clicks and drag selection, clipboard cut,
// copy and paste, and it reports Enter and Escape to the application.
#include <cstdint>

#include "framework/core/CTimer.h"
#include "framework/core/gCArray.h"
#include "framework/widgets/classes/CTxImWidget.h"
#include "framework/widgets/effects/CTimeTrack.h"

constexpr uint32_t kTxEdWidgetTypeCode = gFourCC("tewg");

// The messages of a text field. On the application-wide road (CAppBase::SendCommand), a = the field:
// Enter (and code 11) and Escape in a focused field. The answer is returned by the key handler.
constexpr uint32_t kMsgEditEnter = 0xF0000003u;
constexpr uint32_t kMsgEditEscape = 0xF0000004u;
// Commands a field answers through OnMessage (sent to the focused field by its owner): cut, copy and
// paste of the selection. Answer: the operation's result code.
constexpr uint32_t kMsgEditCut = 0xF000000Au;
constexpr uint32_t kMsgEditCopy = 0xF000000Bu;
constexpr uint32_t kMsgEditPaste = 0xF000000Cu;

// Where a text shorter than the field sits.
enum eEditAlignment : int32_t {
    kEditAlignLeft = 0,
    kEditAlignRight = 1,
    kEditAlignCentre = 2,
};

class CTxEdWidget : public CTxImWidget {
public:
    class CTxEdWidgetDataHolder : public CTxImWidget::CTxImWidgetDataHolder {
    public:
        uint32_t textColour = 0xFF000000u;
    };

    CTxEdWidget();
    ~CTxEdWidget() override;

    static CTxEdWidget* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static CTxEdWidget* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    [[nodiscard]] int32_t OnKeyDown(CWidget** handledBy, int32_t key) override;
    [[nodiscard]] int32_t OnHeartbeat() override;
    [[nodiscard]] int32_t OnLButtonDown(CWidget** handledBy, const gCPoint* local) override;
    [[nodiscard]] int32_t DispatchMessage(uint32_t message, int64_t a, int64_t b) override;
    uint32_t GetTypeCode() const override { return kTxEdWidgetTypeCode; }
    void ClaimFocusForward(int32_t announce) override;
    [[nodiscard]] int32_t RenderComposite(const gCRect* inParent, CImageBase* image, int32_t alpha,
                                          gCRect* covered) override;
    [[nodiscard]] int32_t RenderTree(const gCRect* inParent, CImageBase* image, int32_t alpha) override;
    [[nodiscard]] int32_t ReadFromStream(gCStream* file) override;

    // A text is validated against the numeric rule and the maximum length (2 when it breaks them,
    // the field unchanged) and comes up fully selected.
    [[nodiscard]] int32_t SetText(const gCString& text, int32_t relayout, int32_t flush) override;
    // A field shows no text list: it takes the list and drops it.
    [[nodiscard]] int32_t SetTextList(CTextList* list) override;
    int32_t GetJustification() const override { return GetAlignment(); }
    [[nodiscard]] int32_t SetJustification(int32_t mode, int32_t relayout, int32_t flush) override
    {
        return SetAlignment(mode, relayout, flush);
    }

    virtual void SetCaretBlinkTime(int32_t milliseconds);
    virtual int32_t GetCaretBlinkTime() const;
    [[nodiscard]] virtual int32_t SelectAll(int32_t restart);
    [[nodiscard]] virtual int32_t CollapseSelection(int32_t restart);
    [[nodiscard]] virtual int32_t Cut();
    [[nodiscard]] virtual int32_t Copy();
    [[nodiscard]] virtual int32_t Paste();
    // 2 when index is not a character boundary.
    [[nodiscard]] virtual int32_t SetCaret(int32_t index, int32_t keepAnchor, int32_t redraw);
    virtual void SetNumeric(int32_t numeric, int32_t decimals);
    // out = the text with the selection replaced by the character; apply moves the caret after it.
    [[nodiscard]] virtual int32_t BuildInsertion(char16_t character, gCString& out, int32_t apply);
    [[nodiscard]] virtual int32_t InsertChar(char16_t character);
    [[nodiscard]] virtual int32_t DeleteChar(int32_t backward);
    [[nodiscard]] virtual int32_t RebuildPositions();
    // Inverts the selection, or the caret while it shows, inside clip; offset is the field's
    // top-left corner and clip a rectangle in the coordinates the target's origin gives now.
    [[nodiscard]] virtual int32_t DrawCaretAndSelection(const gCPoint& offset, CImageBase* target, const gCRect& clip);
    virtual void InvalidateCaret(int32_t restart);
    virtual void ScrollToCaret(int32_t index);
    virtual void MoveCaret(int32_t key);

    virtual int32_t GetAlignment() const { return alignment; }
    [[nodiscard]] virtual int32_t SetAlignment(int32_t mode, int32_t relayout, int32_t redraw);

    [[nodiscard]] int32_t ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder);

    int32_t GetCaret() const { return caret; }
    int32_t GetAnchor() const { return anchor; }
    bool HasSelection() const { return caret != anchor; }
    // The caret's and the selection's rectangles in the field's coordinates (empty without positions).
    gCRect CaretRect();
    gCRect SelectionRect();

    int32_t caret = 0;
    int32_t anchor = 0;
    gCArray<int32_t> positions; // x of each character boundary, from the text child's left edge
    // The caret's blink, which needs the heartbeat only while the field has the focus.
    class CCaretBlink : public CTimeTrack {
    public:
        explicit CCaretBlink(const CTxEdWidget* field)
            : CTimeTrack(0.0f, 100.0f, 500.0f, 2.0f, kTrackPingPong, 1), field_(field)
        {
        }
        [[nodiscard]] bool IsMoving(uint32_t now) const override
        {
            return field_ && field_->IsMainFocus() && CTimeTrack::IsMoving(now);
        }

    private:
        const CTxEdWidget* field_ = nullptr;
    };
    CCaretBlink blinkTrack{this};
    int32_t caretHidden = 0;
    int32_t focusOnly = 1;
    int32_t alignment = kEditAlignLeft;
    int32_t numeric = 0;
    int32_t decimals = 1;
    int32_t maxLength = -1;
    int32_t doubleClickTime = 200;
    CTimer clickTimer;
    int32_t clickCount = 0;

private:
    // The text child's text (empty without a text object) and whether there is one.
    const gCString* CurrentText() const;
    CTxWidget& TextChild() { return textChild; }
    // Whether the field is the focus widget of the main window's root.
    bool IsMainFocus() const;
    int32_t SelectionStart() const { return caret < anchor ? caret : anchor; }
    int32_t SelectionEnd() const { return caret < anchor ? anchor : caret; }
    // The boundary a press at x (text child coordinates) puts the caret on.
    int32_t HitBoundary(int32_t x);
    // The band of rows the caret and the selection occupy.
    void LineBand(int32_t* top, int32_t* bottom);
    // Shows a new text through the text-image widget (laid out) and rebuilds the positions.
    [[nodiscard]] int32_t ShowText(const gCString& text, int32_t flush);
    [[nodiscard]] int32_t RemoveSelection(int32_t emptyWithoutSelection, int32_t flush);
    [[nodiscard]] int32_t InsertText(const gCString* text, int32_t flush);
    // Whether a text passes the numeric rule.
    bool PassesNumeric(const gCString& text) const;
    [[nodiscard]] int32_t CopySelection(const char* failure);
    void PlaceChild(float x, bool layout);
};
