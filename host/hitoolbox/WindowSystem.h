// The window system: the program's one screen and every window on it.
//
// Design. There is one screen: a 32-bit pixel buffer the size of the main
// display, shown through a presenter (an SDL window when a display exists;
// none in tests, where the buffer is the screen). On it lives our own
// window list, front to back, in layers by window class (MacWindows.h).
// Each window has a backing store of 32-bit pixels covering its structure:
// the frame (title bar and borders, which the window system draws) around
// the content, into which the window's QuickDraw port and the views'
// CoreGraphics contexts draw. Each window holds a view tree (HIView.h)
// whose root covers the content.
//
// Drawing is lazy and partial. Invalidating a view or a part of a window
// adds to that window's update region and schedules one update on the
// event loop (a zero-delay timer, so an idle program sleeps in poll(2)).
// The update draws, per window, only the update region: the content is
// erased with the window's background, the window gets "wind" 2 (draw
// content), and every visible view that meets the region gets "cntl" 4
// (draw), parents before children. The screen then composites only the
// damaged screen area: each window's visible part (its structure less
// the opaque windows in front of it) is copied, or blended by its alpha,
// over the desktop; the menu bar, when shown, on top. The presenter shows
// the damaged rectangles.
//
// Input. Keyboard and mouse input (HostInput.h) becomes Carbon events that
// the window system addresses before they are queued: mouse events to the
// window under the mouse (or the one that took the press while a button
// is held), key events to the active window; modal loops keep other
// windows from them. Each window's standard handler (installed first, so
// it runs after the program's own) selects a clicked window, drags it by
// its title bar, asks it to close ("wind" 72) from its close box, resizes
// it from its grow box ("wind" 28, 26, 27 and 29, within its resize
// limits), and sends a click in the content to the deepest view under it:
// "cntl" 13 (click), else hit test "cntl" 3, track "cntl" 51 (or a plain
// wait for the release), hit "cntl" 1 and the view's command. A window
// with the standard handler attribute that no one closes on "wind" 72
// closes. Text a compose key or an input method makes comes as "text" 2
// to the active window; its focused edit field takes it.
// Moving the mouse sends the tracking-area notices "Pctl" "Pctm" and
// "Pctn" to the views it enters and leaves. Views and windows disposed of
// while their own events are dispatched are safe: they turn invalid and
// their targets stop taking events.
//
// Everything here belongs to the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MacTypes.h"
#include "QuickDraw.h"

namespace wshost {

// What shows the screen's pixels to a user.
class ScreenPresenter {
 public:
  virtual ~ScreenPresenter() = default;
  // The pixels of the rectangles (global coordinates, within the screen)
  // have changed: rows of `rowWords` 0xAARRGGBB words, the first pixel
  // being the screen's top-left corner.
  virtual void Present(const std::uint32_t* pixels, std::size_t rowWords, const std::vector<Rect>& changed) = 0;
  // Puts what shows the screen in front of other programs' windows, and
  // back from the dock when it was minimised.
  virtual void BringForward() {}
};
// Not owned; null: nothing shows the screen.
void SetScreenPresenter(ScreenPresenter* presenter);

// The screen covers the main display's bounds (read again when the
// displays change, at the next update). Its pixels.
Rect ScreenBounds();
const std::uint32_t* ScreenPixels();
std::size_t ScreenRowWords();

// Draws what was invalidated and composites the damage now; otherwise the
// event loop does it on its next turn. Returns the number of windows whose
// contents were drawn.
int UpdateNow();
// Damages the whole screen (all of it is composited and presented at the
// next update).
void DamageScreen();
// Composites the whole screen at once, drawing nothing (for measuring).
void CompositeWholeScreen();

// The screen, or one window's structure, as a PNG file at a POSIX path
// (24-bit, no alpha). Draws what was invalidated first. 0 or the error.
std::int32_t SaveScreenPng(const std::string& posixPath);
std::int32_t SaveWindowPng(WindowRef window, const std::string& posixPath);
// One window's structure pixels (rows of the structure's width), after
// drawing what was invalidated; empty for an invalid window.
std::vector<std::uint32_t> WindowPixels(WindowRef window, int* outWidth, int* outHeight);

// Routes the keyboard and mouse input to the windows (the input sink of
// HostInput.h). On: events are addressed as above and posted to the main
// queue; off: the input sink is the default again.
void RouteInputToWindows(bool on);

// The menu bar's height while it is shown on the main display.
constexpr int kMenuBarHeight = 22;

}  // namespace wshost
