#include "x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

Display* Of(void* display) { return static_cast<Display*>(display); }

}  // namespace

xtest::XDisplay::XDisplay() : mDisplay(XOpenDisplay(nullptr)) {}

xtest::XDisplay::~XDisplay() {
  if (mDisplay != nullptr) XCloseDisplay(Of(mDisplay));
}

void xtest::XDisplay::Click(int x, int y) {
  Display* display = Of(mDisplay);
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
}

void xtest::XDisplay::TypeLetter(char letter) {
  Display* display = Of(mDisplay);
  const char name[2] = {letter, 0};
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
}

void xtest::XDisplay::Sync() { XSync(Of(mDisplay), False); }

std::uint32_t xtest::XDisplay::ShownPixel(int x, int y) {
  Display* display = Of(mDisplay);
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0xFFFFFFFFu;
  const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
  XDestroyImage(image);
  return pixel;
}
