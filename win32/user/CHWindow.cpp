/*
 * Backs each window handle with either a root, which owns a Carbon window, or a child, which is a
 * node in its root's tree and draws into the root's port. Frames of children are in the parent's
 * coordinates, and the offsets to the root are derived from them, so a change of frame or parent
 * has to be followed by UpdateRootOffsets. State changes are reported to the window procedure as
 * Win32 messages sent directly, while NoteTreeChanged marks changes to structure, frames, style or
 * visibility. Construction enters a window in the global lists and destruction takes it out after
 * its last messages.
 */
#include "CHWindow.h"

#include <algorithm>

#include "CHDeviceContext.h"
#include "CHIMEContext.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "StRegion.h"

namespace {

// The flags of the position change that showing or hiding a window
// announces.
constexpr UINT kShownPositionFlags = 0xFFFFFF7C;
// The two values differ in SWP_SHOWWINDOW (0x40) and SWP_HIDEWINDOW (0x80): showing carries the
// first, hiding the second.
constexpr UINT kHiddenPositionFlags = 0xFFFFFFBC;
// The flags of a frame change as the position messages carry them.
constexpr UINT kChangingPositionFlags = 0xFFFFFFFC;
// SWP_NOSIZE and SWP_NOMOVE are clear here, so that SendMessageBoundsChanged can add the one that
// applies.
constexpr UINT kChangedPositionFlags = 0xFFFFFF3C;
// Non-zero while a dialog is being filled: its window stays hidden.
constexpr int kHoldHiddenValue = -1000;

int Truncated(CGFloat value) { return static_cast<int>(value); }

WINDOWPOS PositionOf(HWND window, const CGRect& frame, UINT flags) {
  return WINDOWPOS{window,
                   nullptr,
                   Truncated(frame.origin.x),
                   Truncated(frame.origin.y),
                   Truncated(frame.size.width),
                   Truncated(frame.size.height),
                   flags};
}

bool IsEmpty(const CGRect& rect) { return rect.size.width <= 0 || rect.size.height <= 0; }

CGRect ContentFrame(WindowRef window) {
  Rect bounds{};
  GetWindowBounds(window, kWindowContentRgn, &bounds);
  return CGRect{{static_cast<CGFloat>(bounds.left), static_cast<CGFloat>(bounds.top)},
                {static_cast<CGFloat>(bounds.right - bounds.left), static_cast<CGFloat>(bounds.bottom - bounds.top)}};
}

}  // namespace

// Made on first use and never freed, so a window that dies during the program's exit can still
// take itself off the list.
std::list<CHWindow*>& CHWindow::WindowList() {
  static auto* windows = new std::list<CHWindow*>;
  return *windows;
}

std::list<CHWindow*>& CHWindow::RootList() {
  static auto* roots = new std::list<CHWindow*>;
  return *roots;
}

// Takes over the Carbon window, which the destructor disposes of, and reads the starting frame,
// visibility and collapsed state from it.
CHWindow::CHWindow(WindowRef window, CHWindowClass* windowClass, bool isDialog)
    : CHObject(kHandleWindow, CString()),
      mWindowRef(window),
      mClass(windowClass),
      mIsDialog(isDialog),
      mRoot(this),
      mParent(nullptr) {
  mFrame = ContentFrame(window);
  mVisible = IsWindowVisible(window);
  mMinimised = IsWindowCollapsed(window);
  InitialiseSelf();
  RootList().push_front(this);
}

// The parent must exist, as the root is taken from it. The new child goes to the back of the
// parent's list, which is the top of the stacking order.
CHWindow::CHWindow(CHWindow* parent, CHWindowClass* windowClass, bool isDialog)
    : CHObject(kHandleWindow, CString()),
      mClass(windowClass),
      mIsDialog(isDialog),
      mRoot(parent->mRoot),
      mParent(parent) {
  parent->mChildren.push_back(this);
  InitialiseSelf();
}

// The part both constructors share. The class reference and the update region taken here are given
// back in the destructor.
void CHWindow::InitialiseSelf() {
  mClass->Retain();
  mUpdateRegion = new CHRegion(RECT{0, 0, 0, 0});
  NoteTreeChanged();
  mThreadId = GetCurrentThreadId();
  WindowList().push_front(this);
}

CHWindow::~CHWindow() {
  BroadcastMessage(kWindowDiesMessage, this);
  // Each child's destructor tests this flag on its parent, so children that go down with the
  // window do not invalidate it.
  mBeingDestroyed = true;
  // What the window covered shows its parent again.
  if (IsChild() && mParent != nullptr && !mParent->mBeingDestroyed && IsVisible(true)) InvalidateInParent();
  // The window leaves its parent's list first, but mParent stays set. WM_DESTROY is then sent
  // while the children still exist and WM_NCDESTROY once they are gone; the handle's queued
  // messages are flushed after both, and the resources go last because the procedure may use them
  // until then.
  LeaveParent();
  SendToProcedure(WM_DESTROY, 0, 0);
  DestroyChildren();
  SendToProcedure(WM_NCDESTROY, 0, 0);
  Wyndle::FlushMessages(GetHWND());
  WindowList().remove(this);
  RootList().remove(this);
  DetachOpenGL();
  mClass->Release();
  if (mFont != nullptr) mFont->Release();
  if (mDeviceContext != nullptr) mDeviceContext->Release();
  delete mIMEContext;
  if (mEventHandler != nullptr) RemoveEventHandler(mEventHandler);
  mUpdateRegion->Release();
  if (mVisibleCache.region != nullptr) DisposeRgn(mVisibleCache.region);
  ReleaseCGContext();
  if (mWindowRef != nullptr) DisposeWindow(mWindowRef);
}

void CHWindow::LeaveParent() {
  if (mParent != nullptr) mParent->mChildren.remove(this);
  NoteTreeChanged();
}

// A child leaves the list as its destruction begins; releasing it until
// then takes the references its holders had, as a destroyed window's
// children go with it.
void CHWindow::DestroyChildren() {
  while (!mChildren.empty()) {
    CHWindow* child = mChildren.front();
    child->Release();
  }
}

// Calls the procedure directly, past the message queue, in the narrow or wide form it was
// registered with. Until a procedure is set the message is dropped and the answer is 0.
LRESULT CHWindow::SendToProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
  if (mWindowProcedure == nullptr) return 0;
  const WNDPROC value = mWindowProcedure->GetValue();
  return mWindowProcedure->IsUnicode() ? CallWindowProcW(value, GetHWND(), message, wParam, lParam)
                                       : CallWindowProcA(value, GetHWND(), message, wParam, lParam);
}

void CHWindow::MakeOwnDeviceContext() {
  if (mDeviceContext == nullptr) mDeviceContext = new CHDeviceContext(this, true);
}

// A child has no Carbon window to ask about, so the display is the one that holds the largest part
// of the root's content.
CDisplayRef CHWindow::GetDisplayRef() const {
  GDHandle device = nullptr;
  Rect area{};
  if (GetWindowGreatestAreaDevice(mRoot->mWindowRef, kWindowContentRgn, &device, &area) != noErr) return CDisplayRef();
  return CDisplayRef(device);
}

void CHWindow::EstablishPort() const { SetPort(GetWindowPort(mRoot->mWindowRef)); }

void CHWindow::FlushPort() const { QDFlushPortBuffer(GetWindowPort(mRoot->mWindowRef), nullptr); }

CHWindow* CHWindow::FromHandle(HWND window) {
  return static_cast<CHWindow*>(CHObject::FromHandle(window, kHandleWindow));
}

CHWindow* CHWindow::GetChildByIndex(std::size_t index) const {
  if (index >= mChildren.size()) return nullptr;
  return *std::next(mChildren.begin(), static_cast<std::ptrdiff_t>(index));
}

// Looks at direct children only, from the bottom of the stacking order up, so of two with the same
// ID the lower one is found.
CHWindow* CHWindow::GetChildByID(LONG_PTR id) const {
  for (CHWindow* child : mChildren) {
    if (child->GetValue(GWL_ID) == id) return child;
  }
  return nullptr;
}

// The caller gets a copy, so its loop survives windows being created or destroyed; a pointer in it
// may still outlive its window.
std::list<CHWindow*> CHWindow::GetWindowList(bool rootsOnly) { return rootsOnly ? RootList() : WindowList(); }

bool CHWindow::IsSelfOrDescendant(const CHWindow* window) const {
  for (; window != nullptr; window = window->mParent) {
    if (window == this) return true;
  }
  return false;
}

void CHWindow::GetFrame(CGRect& frame, bool client) const {
  // Both rectangles are in the parent's coordinates. A child whose client rectangle is still empty
  // answers with its whole frame.
  frame = client && IsChild() && !IsEmpty(mClientRect) ? mClientRect : mFrame;
}

void CHWindow::GetClientOffset(CGPoint& offset) const {
  if (IsEmpty(mClientRect)) {
    offset = CGPoint{0, 0};
  } else {
    offset = CGPoint{mClientRect.origin.x - mFrame.origin.x, mClientRect.origin.y - mFrame.origin.y};
  }
}

// Goes by way of the screen, for which a null window stands. With a root at (100, 50) and a child
// at offset (20, 30), the child's point (5, 5) is (125, 85) on the screen.
void CHWindow::ConvertPoint(CGPoint& point, const CHWindow* from, const CHWindow* to) {
  const auto originOf = [](const CHWindow* window) {
    if (window == nullptr) return CGPoint{0, 0};
    const CGPoint root = window->mRoot->mFrame.origin;
    return CGPoint{root.x + window->mRootOffset.x, root.y + window->mRootOffset.y};
  };
  const CGPoint add = originOf(from);
  const CGPoint subtract = originOf(to);
  point.x += add.x - subtract.x;
  point.y += add.y - subtract.y;
}

// Sets the rectangles without sending the procedure anything, unlike SetFrame.
void CHWindow::SetInitialFrame(const CGRect* frame, const CGRect* client) {
  if (frame != nullptr) mFrame = *frame;
  if (client != nullptr && IsChild()) mClientRect = *client;
  NoteTreeChanged();
  UpdateRootOffsets();
}

void CHWindow::UpdateRootOffsets() {
  if (IsChild()) {
    // A root adds nothing, since its frame's origin is a screen position. A window at (5, 5)
    // inside a child at (10, 10) gets (15, 15). The walk continues downwards because each offset
    // builds on the one above.
    mRootOffset = mParent->IsRoot() ? mFrame.origin
                                    : CGPoint{mParent->mRootOffset.x + mFrame.origin.x,
                                              mParent->mRootOffset.y + mFrame.origin.y};
  } else {
    mRootOffset = CGPoint{0, 0};
  }
  for (CHWindow* child : mChildren) child->UpdateRootOffsets();
}

bool CHWindow::SetParent(CHWindow* newParent) {
  // Moving a window beneath itself or one of its descendants would close a loop in the tree, and
  // the walks up mParent would never end.
  if (IsRoot() || newParent == nullptr || IsSelfOrDescendant(newParent)) return false;
  LeaveParent();
  newParent->mChildren.push_back(this);
  mParent = newParent;
  std::list<CHWindow*> below{this};
  // The list grows at its end while it is walked, which std::list permits without invalidating the
  // iterator. The whole moved subtree thus learns its new root.
  for (auto it = below.begin(); it != below.end(); ++it) {
    (*it)->mRoot = newParent->mRoot;
    below.insert(below.end(), (*it)->mChildren.begin(), (*it)->mChildren.end());
  }
  NoteTreeChanged();
  UpdateRootOffsets();
  Invalidate();
  return true;
}

void CHWindow::SetOrder(HWND insertAfter) {
  if (IsRoot()) {
    if (insertAfter == HWND_BOTTOM) {
      SendBehind(mWindowRef, nullptr);
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
      BringToFront(mWindowRef);
    } else if (CHWindow* other = FromHandle(insertAfter); other != nullptr && other->IsRoot() && other != this) {
      SendBehind(mWindowRef, other->mWindowRef);
      SendBehind(other->mWindowRef, mWindowRef);
    }
    return;
  }
  NoteTreeChanged();
  std::list<CHWindow*>& siblings = mParent->mChildren;
  // The list runs from the bottom of the stacking order to the top, so the bottom is its front.
  // The topmost variants count as plain top.
  if (insertAfter == HWND_BOTTOM) {
    siblings.remove(this);
    siblings.push_front(this);
  } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    siblings.remove(this);
    siblings.push_back(this);
  } else {
    CHWindow* other = FromHandle(insertAfter);
    if (other == nullptr || other == this || other->mParent != mParent) return;
    siblings.remove(this);
    siblings.insert(std::next(std::find(siblings.begin(), siblings.end(), other)), this);
  }
}

// The point is in this window's own coordinates and is shifted for each child: (50, 40) becomes
// (20, 10) for a child at (30, 30). Children are tried from the top down, and the first hit wins.
// A window marked transparent gives up only its own hit, after its children had their chance. At
// depth == maxDepth the children are skipped.
CHWindow* CHWindow::FindWindowFromPoint(const CGPoint& point, bool includeTransparent, unsigned long maxDepth,
                                        unsigned long depth) {
  if (point.x < 0 || point.y < 0 || point.x > mFrame.size.width || point.y > mFrame.size.height) return nullptr;
  if (depth < maxDepth) {
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
      CHWindow* child = *it;
      if (!child->mVisible) continue;
      const CGPoint inChild{point.x - child->mFrame.origin.x, point.y - child->mFrame.origin.y};
      if (CHWindow* hit = child->FindWindowFromPoint(inChild, includeTransparent, maxDepth, depth + 1)) return hit;
    }
  }
  if (!includeTransparent && GetValue(GWLX_HITTRANSPARENT) != 0) return nullptr;
  return this;
}

void CHWindow::SetValue(int index, LONG_PTR value, bool unicode) {
  if (index == GWL_WNDPROC) {
    mWindowProcedure = CWindowProcedure::Make(index, reinterpret_cast<WNDPROC>(value), unicode);
    // What is stored is the procedure as the wrapper reports it, so reading the value back agrees
    // with what SendToProcedure calls. In a window that is not a dialog, the dialog procedure's
    // index is an ordinary value.
    value = reinterpret_cast<LONG_PTR>(mWindowProcedure->GetValue());
  } else if (index == DWL_DLGPROC && mIsDialog) {
    mDialogProcedure = CWindowProcedure::Make(index, reinterpret_cast<WNDPROC>(value), unicode);
    value = reinterpret_cast<LONG_PTR>(mDialogProcedure->GetValue());
  }
  mValues[index] = value;
  if (index == GWL_STYLE) NoteTreeChanged();
}

// An index that was never set reads as 0, and the lookup adds no entry.
LONG_PTR CHWindow::GetValue(int index) const {
  const auto found = mValues.find(index);
  return found == mValues.end() ? 0 : found->second;
}

LONG_PTR CHWindow::GetProperty(const CWinResourceID& name) const {
  const auto found = mProperties.find(name);
  return found == mProperties.end() ? 0 : found->second;
}

void CHWindow::SetProperty(const CWinResourceID& name, LONG_PTR value) { mProperties[name] = value; }

bool CHWindow::IsVisible(bool includeAncestors) const {
  if (!includeAncestors) return mVisible;
  for (const CHWindow* window = this; window != nullptr; window = window->mParent) {
    if (!window->mVisible) return false;
  }
  return true;
}

// A root held hidden by kHoldHiddenValue counts as visible here although its Carbon window is not
// shown yet. WM_SHOWWINDOW goes out on each call, the position change only when the state really
// changed.
void CHWindow::SetVisible(bool show) {
  const bool changed = show != mVisible;
  mVisible = show;
  NoteTreeChanged();
  if (IsRoot() && !show) {
    HideWindow(mWindowRef);
  } else if (IsRoot() && GetValue(kHoldHiddenValue) == 0) {
    ShowWindow(mWindowRef);
  }
  if (show) {
    Invalidate();
  } else if (IsChild()) {
    InvalidateInParent();
  }
  const LONG_PTR style = GetValue(GWL_STYLE);
  // Written straight to the map, as the tree has already been marked as changed above. The style
  // is up to date before the procedure hears of the change.
  mValues[GWL_STYLE] = show ? (style | WS_VISIBLE) : (style & ~static_cast<LONG_PTR>(WS_VISIBLE));
  SendToProcedure(WM_SHOWWINDOW, show, 0);
  if (changed) SendPositionChanged(show ? kShownPositionFlags : kHiddenPositionFlags);
}

void CHWindow::SendPositionChanged(UINT flags) {
  WINDOWPOS position = PositionOf(GetHWND(), mFrame, flags);
  SendToProcedure(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}

void CHWindow::SetFrame(const CGRect& frame, bool sendChanging) {
  mSendPositionChanging = sendChanging;
  if (IsRoot()) {
    const Rect content{static_cast<short>(frame.origin.y), static_cast<short>(frame.origin.x),
                       static_cast<short>(frame.origin.y + frame.size.height),
                       static_cast<short>(frame.origin.x + frame.size.width)};
    SetWindowBounds(mWindowRef, kWindowContentRgn, &content);
    // The frame is read back instead of being taken from the request, so mFrame matches what the
    // window manager actually set.
    mFrame = ContentFrame(mWindowRef);
    NoteTreeChanged();
  } else {
    CGRect wanted = frame;
    if (sendChanging) {
      WINDOWPOS position = PositionOf(GetHWND(), frame, kChangingPositionFlags);
      // The procedure may edit the proposal in place. If it sets SWP_NOMOVE or SWP_NOSIZE, the
      // origin or size the caller asked for stands and its edit of that part is ignored.
      SendToProcedure(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
      if ((position.flags & SWP_NOMOVE) == 0) wanted.origin = CGPoint{CGFloat(position.x), CGFloat(position.y)};
      if ((position.flags & SWP_NOSIZE) == 0) wanted.size = CGSize{CGFloat(position.cx), CGFloat(position.cy)};
    }
    SendMessageBoundsChanged(wanted);
    UpdateRootOffsets();
  }
  mSendPositionChanging = true;
  if (IsVisible(true)) Invalidate();
}

void CHWindow::SendMessageBoundsChanged(const CGRect& newFrame) {
  if (IsChild()) {
    RECT client{Truncated(newFrame.origin.x), Truncated(newFrame.origin.y),
                Truncated(newFrame.origin.x + newFrame.size.width), Truncated(newFrame.origin.y + newFrame.size.height)};
    // With FALSE the message carries a single rectangle: the new frame goes in, in the parent's
    // coordinates, and the client area comes back in its place.
    SendToProcedure(WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    mClientRect = CGRect{{CGFloat(client.left), CGFloat(client.top)},
                         {CGFloat(client.right - client.left), CGFloat(client.bottom - client.top)}};
  }
  UINT flags = kChangedPositionFlags;
  // The comparison needs the old frame, so mFrame is replaced only afterwards. Going from 100 by
  // 20 to 120 by 20 at the same origin sets SWP_NOMOVE alone.
  if (newFrame.origin.x == mFrame.origin.x && newFrame.origin.y == mFrame.origin.y) flags |= SWP_NOMOVE;
  if (newFrame.size.width == mFrame.size.width && newFrame.size.height == mFrame.size.height) flags |= SWP_NOSIZE;
  mFrame = newFrame;
  NoteTreeChanged();
  SendPositionChanged(flags);
}

void CHWindow::SetTitle(const CString& text) {
  mTitle = text;
  if (IsRoot()) {
    // The window manager draws a root's title, while a child shows its text itself and has to be
    // painted again.
    SetWindowTitleWithCFString(mWindowRef, mTitle.GetCFString());
  } else {
    Invalidate();
  }
}

void CHWindow::SetEnabled(bool enable) {
  const bool changed = enable != mEnabled;
  mEnabled = enable;
  if (changed && IsVisible(true)) Invalidate();
}

// The frame's area, in the parent's client space, needs painting there.
void CHWindow::InvalidateInParent() {
  CGPoint parentOffset{};
  mParent->GetClientOffset(parentOffset);
  // The frame counts from the parent's frame, so the client offset is taken off: a child at (30,
  // 40) in a parent whose client starts at (2, 20) is invalidated from (28, 20). The window must
  // have a parent.
  const int left = Truncated(mFrame.origin.x - parentOffset.x);
  const int top = Truncated(mFrame.origin.y - parentOffset.y);
  const Rect area{static_cast<short>(top), static_cast<short>(left),
                  static_cast<short>(top + Truncated(mFrame.size.height)),
                  static_cast<short>(left + Truncated(mFrame.size.width))};
  mParent->ChangeUpdateRegion(StRegion(area), true);
}

void CHWindow::SetFont(CHFont* font) {
  // The new font is retained before the old one is released, so setting the same font again cannot
  // drop its last reference. Null just clears the font.
  if (font != nullptr) font->Retain();
  if (mFont != nullptr) mFont->Release();
  mFont = font;
}
