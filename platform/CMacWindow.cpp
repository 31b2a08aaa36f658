/*
 * Wraps one Carbon window, either adopted from the caller or created here; both constructors end
 * in Initialise, which sets the background, installs the event handler and builds the root
 * control. From then on Carbon events drive the object: a change of size goes to the root control
 * as a difference in width and height, and the sheet events switch a flag. The remaining methods
 * pass their work to the Window Manager and mostly hand back its status.
 */
#include "CMacWindow.h"

#include "CRootControl.h"
#include "CSystemUtilities.h"

namespace {

constexpr short kThemeBrushMovableModalBackground = 49;
constexpr short kThemeBrushSheetBackground = 53;

const EventTypeSpec kWindowEvents[] = {{kEventClassWindow, kEventWindowBoundsChanged},
                                       {kEventClassWindow, kEventWindowSheetOpening},
                                       {kEventClassWindow, kEventWindowSheetClosing},
                                       {kEventClassCommand, kEventCommandProcess},
                                       {0, 0}};

// Sheets are made compositing whatever the caller asked for. Live resizing is dropped when not
// running on X, and asynchronous dragging is added when running on it.
unsigned long CreationAttributes(unsigned long windowClass, unsigned long attributes) {
  if (windowClass == kSheetWindowClass) attributes |= kWindowCompositingAttribute;
  if (!CSystemUtilities::IsRunningOnX()) {
    attributes &= ~static_cast<unsigned long>(kWindowLiveResizeAttribute);
  } else {
    attributes |= kWindowAsyncDragAttribute;
  }
  return attributes;
}

}  // namespace

// Takes a reference of its own, which the destructor releases, so the caller keeps the one it had.
// Brush 0 leaves the choice of background to Initialise.
CMacWindow::CMacWindow(OpaqueWindowPtr* window) : mWindow(window) {
  RetainWindow(window);
  Initialise(0);
}

// No retain here: the reference that comes with the new window is the one the destructor gives
// back.
CMacWindow::CMacWindow(unsigned long windowClass, unsigned long attributes, const CRect& bounds, short themeBrush) {
  CreateNewWindow(static_cast<WindowClass>(windowClass),
                  static_cast<WindowAttributes>(CreationAttributes(windowClass, attributes)), &bounds, &mWindow);
  Initialise(themeBrush);
}

CMacWindow::~CMacWindow() {
  // The root control was built on the window, so it goes while the window is still held.
  delete mRootControl;
  if (mWindow != nullptr) ReleaseWindow(mWindow);
}

void CMacWindow::Initialise(short themeBrush) {
  mRootControl = nullptr;
  mSheetOpen = false;
  WindowClass windowClass = 0;
  // The window class decides only when the caller named no brush; classes other than these two
  // keep brush 0.
  if (themeBrush == 0 && GetWindowClass(mWindow, &windowClass) == noErr) {
    if (windowClass == kMovableModalWindowClass) themeBrush = kThemeBrushMovableModalBackground;
    if (windowClass == kSheetWindowClass) themeBrush = kThemeBrushSheetBackground;
  }
  SetAutomaticControlDragTrackingEnabledForWindow(mWindow, true);
  SetThemeWindowBackground(mWindow, themeBrush, true);
  InstallHandler(mWindow, kWindowEvents);
  // Stays null for an invalid window. The handler is already installed at this point, so event
  // methods must test the pointer before using it.
  if (IsValidWindowPtr(mWindow)) mRootControl = new CRootControl(mWindow);
}

CRect CMacWindow::GetWindowBounds(unsigned short regionCode) const {
  Rect bounds{};
  ::GetWindowBounds(mWindow, regionCode, &bounds);
  return CRect(bounds);
}

OSStatus CMacWindow::SetWindowBounds(const CRect& bounds, unsigned short regionCode, unsigned long transition) {
  CRect structure = bounds;
  // Both calls at the end take structure bounds, so content bounds are first widened by the
  // present frame. With the structure top at 100 and the content top at 122, a requested content
  // top of 200 becomes 200 - 22 = 178; bottom and right move outward in the same way.
  if (regionCode == kWindowContentRgn) {
    const CRect outer = GetWindowBounds(kWindowStructureRgn);
    const CRect inner = GetWindowBounds(kWindowContentRgn);
    structure.top = static_cast<short>(structure.top - (inner.top - outer.top));
    structure.left = static_cast<short>(structure.left - (inner.left - outer.left));
    structure.bottom = static_cast<short>(structure.bottom + (outer.bottom - inner.bottom));
    structure.right = static_cast<short>(structure.right + (outer.right - inner.right));
  }
  // Transition 0 applies the bounds at once; any other value is the effect with which the window
  // is animated to them.
  if (transition == 0) return ::SetWindowBounds(mWindow, kWindowStructureRgn, &structure);
  return TransitionWindow(mWindow, static_cast<WindowTransitionEffect>(transition), kWindowResizeTransitionAction,
                          &structure);
}

OSStatus CMacWindow::SetResizeLimits(const CGSize* minimum, const CGSize* maximum) {
  return SetWindowResizeLimits(mWindow, minimum, maximum);
}

OSStatus CMacWindow::Reposition(OpaqueWindowPtr* parent, unsigned long method) {
  return RepositionWindow(mWindow, parent, static_cast<WindowPositionMethod>(method));
}

OSStatus CMacWindow::SetTitle(const CString& title) { return SetWindowTitleWithCFString(mWindow, title.GetCFString()); }

OSStatus CMacWindow::SetVisible(bool visible) {
  if (!IsValidWindowPtr(mWindow)) return errInvalidWindowPtr;
  if (visible) {
    ShowWindow(mWindow);
  } else {
    HideWindow(mWindow);
  }
  return noErr;
}

// Returns only after the modal loop has ended, which QuitModalEventLoop brings about for the same
// window.
OSStatus CMacWindow::RunModalEventLoop() { return RunAppModalLoopForWindow(mWindow); }

OSStatus CMacWindow::QuitModalEventLoop() { return QuitAppModalLoopForWindow(mWindow); }

unsigned long CMacWindow::GetPropertyInteger(unsigned long tag) {
  unsigned long value = 0;
  if (GetWindowProperty(mWindow, kWindowPropertyCreator, static_cast<PropertyTag>(tag), sizeof value, nullptr, &value) !=
      noErr) {
    // A missing property and a stored 0 look the same to the caller.
    return 0;
  }
  return value;
}

OSStatus CMacWindow::SetPropertyInteger(unsigned long tag, unsigned long value) {
  return SetWindowProperty(mWindow, kWindowPropertyCreator, static_cast<PropertyTag>(tag), sizeof value, &value);
}

OSStatus CMacWindow::DoEventWindowBoundsChanged(CCarbonEvent& event) {
  if (mRootControl == nullptr) return eventNotHandledErr;
  const unsigned long attributes = event.GetParameterUInt32(kEventParamAttributes);
  const Rect previous = event.GetParameterQDRect(kEventParamPreviousBounds);
  const Rect current = event.GetParameterQDRect(kEventParamCurrentBounds);
  // A mere move leaves the layout alone. The root control gets differences, not sizes: going from
  // 300 x 200 to 340 x 190 gives right = 40 and bottom = -10.
  if ((attributes & kWindowBoundsChangeSizeChanged) != 0) {
    CRect delta;
    delta.bottom = static_cast<short>((current.bottom - current.top) - (previous.bottom - previous.top));
    delta.right = static_cast<short>((current.right - current.left) - (previous.right - previous.left));
    mRootControl->HandleSuperResize(delta);
  }
  return noErr;
}

OSStatus CMacWindow::DoEventWindowSheetOpening(CCarbonEvent&) {
  mSheetOpen = true;
  // Only the flag is kept here; answering "not handled" lets the event travel on to the other
  // handlers.
  return eventNotHandledErr;
}

OSStatus CMacWindow::DoEventWindowSheetClosing(CCarbonEvent&) {
  mSheetOpen = false;
  return eventNotHandledErr;
}
