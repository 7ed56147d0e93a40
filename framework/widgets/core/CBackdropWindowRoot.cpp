// CBackdrop as the root its window knows (CWindowRoot): input from the window goes to the tree's
// dispatch, the map lines whole-program tests read, and the plain root of a window made without one.
#include <string>

#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/classes/CTransitionWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// Allocates a new backdrop and returns it as the window's root. The framed flag selects
// kBackdropFramed or kBackdropUnframed.
CWindowRoot* MakePlainRoot(bool framed)
{
    auto* root = new CBackdrop();
    root->framed = framed ? kBackdropFramed : kBackdropUnframed;
    return root;
}

// Windows made without a root get a plain backdrop from the moment backdrops are linked in.
[[maybe_unused]] const bool gPlainRootMakerInstalled = [] {
    // The lambda runs once, when this variable is initialised. Returning true only gives the
    // variable a value.
    gSetPlainRootMaker(&MakePlainRoot);
    return true;
}();

// Walks the tree depth first and appends one line per widget whose ID is non-zero: "widget <id>
// <0|1> <left> <top> <width> <height>", in screen coordinates. A widget counts as shown only when
// it and every ancestor report IsShown, so a shown child of a hidden parent prints 0. Widgets with
// ID 0 print nothing, but their children are still visited. *transitionShown is only ever set to
// true here, never cleared.
void Describe(const CWidget* widget, bool ancestorsShown, std::string& out, bool* transitionShown)
{
    const bool shown = ancestorsShown && widget->IsShown();
    if (shown && widget->GetTypeCode() == kTransitionWidgetTypeCode) *transitionShown = true;
    if (widget->GetID() != 0) {
        // The rectangle starts at the local origin with the widget's size. After
        // LocalToScreenRect, the width and height are taken again from the converted corners.
        gCRect r{0, 0, widget->GetWidth(), widget->GetHeight()};
        widget->LocalToScreenRect(r);
        out += "widget " + std::to_string(widget->GetID()) + (shown ? " 1 " : " 0 ") + std::to_string(r.left) +
               ' ' + std::to_string(r.top) + ' ' + std::to_string(r.right - r.left) + ' ' +
               std::to_string(r.bottom - r.top) + '\n';
    }
    for (int32_t i = 0; i < widget->GetChildCount(); ++i) {
        // Null child slots are skipped, and the hidden state of this widget is passed down to its
        // children.
        if (const CWidget* child = widget->GetChild(i)) Describe(child, shown, out, transitionShown);
    }
}

// A pointer event from the window through the root's (virtual) dispatch; who handled it is the
// tree's business.
int32_t DispatchAt(CWidget& root, int32_t (CWidget::*dispatch)(CWidget**, const gCPoint*), const gCPoint& p)
{
    // The dispatch may store the widget that took the event in handler, but that widget is dropped
    // here. Only the dispatch result is returned.
    CWidget* handler = nullptr;
    return (root.*dispatch)(&handler, &p);
}

} // namespace

CBackdrop* gBackdropOf(const CWindowBase* window)
{
    // Gives null for a null window, for a window without a root, or for one whose root is not a
    // CBackdrop.
    return window ? dynamic_cast<CBackdrop*>(window->GetRootWidget()) : nullptr;
}

// Goes through gBackdropOf, so a null main window also gives null.
CBackdrop* gMainBackdrop() { return gBackdropOf(CAppBase::GetMainWindow()); }

void CBackdrop::GetPlacementSize(float* width, float* height)
{
    *width = GetPlacement()->xsiz;
    *height = GetPlacement()->ysiz;
}

// Unlike the other handlers, key-down reports whether any widget took the key. *handled is true
// exactly when the dispatch filled handler, whatever rc is.
int32_t CBackdrop::OnRootKeyDown(int32_t key, bool* handled)
{
    CWidget* handler = nullptr;
    const int32_t rc = DispatchKeyDown(&handler, key);
    *handled = handler != nullptr;
    return rc;
}

int32_t CBackdrop::OnRootKeyUp(int32_t key)
{
    CWidget* handler = nullptr;
    return DispatchKeyUp(&handler, key);
}

// Timer events are dispatched by id through the tree, the same way keys are. Which widget handled
// one is not reported.
int32_t CBackdrop::OnRootTimer(int32_t timerId)
{
    CWidget* handler = nullptr;
    return DispatchTimer(&handler, timerId);
}

int32_t CBackdrop::OnRootMouseMove(const gCPoint& p) { return DispatchAt(*this, &CWidget::DispatchMouseMove, p); }
int32_t CBackdrop::OnRootLButtonDown(const gCPoint& p) { return DispatchAt(*this, &CWidget::DispatchLButtonDown, p); }
int32_t CBackdrop::OnRootLButtonUp(const gCPoint& p) { return DispatchAt(*this, &CWidget::DispatchLButtonUp, p); }
int32_t CBackdrop::OnRootMButtonDown(const gCPoint& p) { return DispatchAt(*this, &CWidget::DispatchMButtonDown, p); }
int32_t CBackdrop::OnRootMButtonUp(const gCPoint& p) { return DispatchAt(*this, &CWidget::DispatchMButtonUp, p); }
int32_t CBackdrop::OnRootRButtonDown(const gCPoint& p) { return DispatchAt(*this, &CWidget::DispatchRButtonDown, p); }
int32_t CBackdrop::OnRootRButtonUp(const gCPoint& p) { return DispatchAt(*this, &CWidget::DispatchRButtonUp, p); }

// The wheel delta and the pointer position are separate points. Only the position is passed to the
// dispatch by address.
int32_t CBackdrop::OnRootMouseWheel(const gCPoint& wheel, const gCPoint& p)
{
    CWidget* handler = nullptr;
    return DispatchMouseWheel(&handler, wheel, &p);
}

int32_t CBackdrop::OnRootGesture(const gCPoint* anchor, const gCGestureRecord* gesture, int64_t phase)
{
    CWidget* handler = nullptr;
    return DispatchGesture(&handler, anchor, gesture, phase);
}

// The shown argument stands for the visibility of everything above this backdrop; false makes
// every line print 0. *transitionShown is not reset here, so the caller must start it at false.
void CBackdrop::DescribeForMap(bool shown, std::string* out, bool* transitionShown) const
{
    Describe(this, shown, *out, transitionShown);
}
