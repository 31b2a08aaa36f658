// A root's window as the window system shows it (collapsed or not), and
// the drawing contexts that reach its pixels: the CoreGraphics context
// and the current OpenGL context.
#include "CHWindow.h"
#include "COpenGLContext.h"
#include "COpenGLUtilities.h"

namespace {

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace

void CHWindow::SetMinimised(bool minimise) {
  mMinimised = minimise;
  if (IsRoot() && IsWindowCollapsable(mWindowRef)) CollapseWindow(mWindowRef, minimise);
}

// The port's pixels move when the window's backing store is resized; a
// context kept over the old ones would draw into freed memory.
CGContextRef CHWindow::GetCGContext() {
  if (IsChild()) return mRoot->GetCGContext();
  CGrafPtr port = GetWindowPort(mWindowRef);
  PixMapHandle pixMap = GetPortPixMap(port);
  if (pixMap == nullptr) return nullptr;
  const void* pixels = GetPixBaseAddr(pixMap);
  Rect bounds{};
  GetPixBounds(pixMap, &bounds);
  if (mCGContext.context != nullptr && mCGContext.pixels == pixels && SameRect(mCGContext.bounds, bounds)) {
    return mCGContext.context;
  }
  ReleaseCGContext();
  if (CreateCGContextForPort(port, &mCGContext.context) != noErr) return nullptr;
  mCGContext.pixels = pixels;
  mCGContext.bounds = bounds;
  return mCGContext.context;
}

void CHWindow::ReleaseCGContext() {
  if (mCGContext.context != nullptr) CGContextRelease(mCGContext.context);
  mCGContext = PortContext{};
}

// The context keeps no window either: the window is about to go, and a
// later attachment must not find it. Without any context there is nothing
// to ask (and OpenGL is not woken up).
void CHWindow::DetachOpenGL() {
  if (!IsRoot() || COpenGLContext::GetContextList().empty()) return;
  COpenGLContext* current = COpenGLUtilities::GetCurrentContext();
  if (current == nullptr || current->GetWindow() != mWindowRef) return;
  current->SetDrawable(nullptr, false);
  current->SetContextWindow(nullptr);
}
