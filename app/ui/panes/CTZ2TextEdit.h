#pragma once
// CTZ2TextEdit: dresses a text field. The control's widget is an image widget whose image is the
// field's frame (image resource 4132, three-sliced); the child 4131 is the editable text, which does
// the editing itself.
#include <cstdint>

#include "app/ui/panes/CTZ2Control.h"

constexpr int32_t kTextEditFrameId = 4132;

class CTZ2TextEdit : public CTZ2Control {
public:
    CTZ2TextEdit() { kind = kControlTextEdit; }

    // Places the text (lower for the Japanese interface) and draws the frame.
    [[nodiscard]] int32_t Setup(const void* setup) override;
    // Draws the frame into the widget's image: 0 (also without an image, and when the frame cannot
    // be drawn and the field is filled white instead); 22 when the frame resource is missing.
    [[nodiscard]] int32_t BuildImages(int32_t flush) override;

private:
    // A press on the frame beside the text: the text's own press there, as in any text field (a
    // press right of the text puts the caret at its end and the editing goes on).
    static int32_t OnFramePress(int64_t user, CWidget* frame, CWidget** handledBy, const gCPoint* local);
};
