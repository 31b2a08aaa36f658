// The screen: its pixels, the damaged area, composition of the windows
// over the desktop, and the update that draws and shows what changed.
#include <algorithm>
#include <cstring>

#include "Displays.h"
#include "MacWindows.h"
#include "window_system_internal.h"

namespace {

// Keeps the screen as one pixel buffer and brings it up to date from the windows' own pixels.
// Damage gathers in a global region, and the first damage arms a timer that runs UpdateNow from
// the event loop. UpdateNow follows the display and the menu bar, lets the windows draw,
// composites the damaged part and hands it to the presenter. FlushWindowPort takes a shorter path
// for one window's pixels and leaves the pending damage alone. Composite expects a region already
// clipped to the screen, since the row arithmetic checks no bounds.
constexpr std::uint32_t kDesktopColour = 0xFF3A6EA5u;

struct Screen {
  Rect bounds{};
  std::vector<std::uint32_t> pixels;
  OpaqueRgnHandle damage;  // global
  wshost::ScreenPresenter* presenter = nullptr;
  EventLoopTimerRef updateTimer = nullptr;
  // True from ScheduleUpdate until UpdateNow, so that many damaged areas share one firing of the
  // timer.
  bool updateScheduled = false;
  std::uint32_t displayStamp = 0xFFFFFFFFu;
  bool menuBarShown = false;
  int updatesDisabled = 0;  // DisableScreenUpdates nesting
};

Screen& TheScreen() {
  static auto* screen = new Screen;
  return *screen;
}

int Width(const Rect& rect) { return rect.right - rect.left; }
int Height(const Rect& rect) { return rect.bottom - rect.top; }

// Follows the main display: a new size means new pixels, all damaged.
void FollowDisplay(Screen& screen) {
  const std::uint32_t stamp = displayhost::ConfigurationChangeCount();
  // The test for empty pixels lets the first call through whatever the stamp is.
  if (stamp == screen.displayStamp && !screen.pixels.empty()) return;
  screen.displayStamp = stamp;
  GDHandle main = GetMainDevice();
  const Rect bounds = main != nullptr ? (*main)->gdRect : Rect{0, 0, 768, 1024};
  if (!(bounds == screen.bounds) || screen.pixels.empty()) {
    screen.bounds = bounds;
    screen.pixels.assign(static_cast<size_t>(std::max(0, Width(bounds))) * std::max(0, Height(bounds)), kDesktopColour);
  }
  // Replaces the damage rather than adding to it, since the whole screen includes whatever was
  // there. This happens on a changed stamp even if the bounds are the same.
  RectRgn(&screen.damage, &screen.bounds);
}

std::uint32_t* ScreenRow(Screen& screen, int globalY) {
  // Takes a global y: with the screen's top at -100, y = -98 is row 2 of the buffer. The caller
  // must keep y within the bounds.
  return screen.pixels.data() + static_cast<size_t>(globalY - screen.bounds.top) * Width(screen.bounds);
}

void FillDesktop(Screen& screen, const OpaqueRgnHandle& area) {
  for (const Rect& band : area.rects) {
    for (int y = band.top; y < band.bottom; ++y) {
      // Shifted by the screen's left edge so that global x values can be added directly below.
      std::uint32_t* row = ScreenRow(screen, y) - screen.bounds.left;
      std::fill(row + band.left, row + band.right, kDesktopColour);
    }
  }
}

// Mixes the three colour bytes by alpha out of 255 and makes the result opaque; the top bytes of
// both inputs are ignored. Adding 127 rounds to the nearest: 200 over 100 at alpha 128 gives
// (25600 + 12700 + 127) / 255 = 150.
std::uint32_t Blend(std::uint32_t over, std::uint32_t under, std::uint32_t alpha) {
  std::uint32_t result = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t a = (over >> shift) & 0xFF, b = (under >> shift) & 0xFF;
    result |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
  }
  return result;
}

// The area must lie inside both the screen and the window's structure, because both pointers are
// computed without checks. The window's pixels start at the top left of its structure, with
// pixelsWidth words to a row.
void CopyWindow(Screen& screen, const WindowRecord& window, const OpaqueRgnHandle& area) {
  const Rect structure = window.Structure();
  // An alpha of 0.5 becomes 128. One of 0.999 becomes 255 and is copied outright, though Composite
  // does not count such a window as covering those behind.
  const std::uint32_t alpha = static_cast<std::uint32_t>(window.alpha * 255 + 0.5f);
  for (const Rect& band : area.rects) {
    const size_t count = static_cast<size_t>(band.right - band.left);
    for (int y = band.top; y < band.bottom; ++y) {
      std::uint32_t* to = ScreenRow(screen, y) + (band.left - screen.bounds.left);
      const std::uint32_t* from =
          window.pixels.data() + static_cast<size_t>(y - structure.top) * window.pixelsWidth + (band.left - structure.left);
      if (alpha == 255) {
        std::memcpy(to, from, count * 4);
      } else {
        for (size_t i = 0; i < count; ++i) to[i] = Blend(from[i], to[i], alpha);
      }
    }
  }
}

// Each window's visible part within the damage: back to front, each
// window less the opaque windows in front of it.
void Composite(Screen& screen, const OpaqueRgnHandle& damage) {
  std::vector<WindowRecord*> shown;
  for (WindowRecord* window : wshost::WindowsFrontToBack()) {
    if (window->visible && !window->collapsed && window->alpha > 0 && !window->pixels.empty()) {
      shown.push_back(window);
    }
  }
  // Entry i is the union of the opaque windows in front of shown[i], and the last entry that of
  // all opaque ones. With A opaque in front, B translucent and C opaque at the back, the entries
  // are nothing, A, A, and A with C. Translucent windows add nothing, as what lies behind them
  // must still be painted.
  std::vector<OpaqueRgnHandle> coveredInFront(shown.size() + 1);
  for (size_t i = 0; i < shown.size(); ++i) {
    CopyRgn(&coveredInFront[i], &coveredInFront[i + 1]);
    if (shown[i]->alpha >= 1) {
      OpaqueRgnHandle structure;
      const Rect rect = shown[i]->Structure();
      RectRgn(&structure, &rect);
      UnionRgn(&coveredInFront[i + 1], &structure, &coveredInFront[i + 1]);
    }
  }
  OpaqueRgnHandle desktop;
  DiffRgn(const_cast<RgnHandle>(&damage), &coveredInFront[shown.size()], &desktop);
  // The desktop goes first, under the translucent windows. Blending over fresh pixels keeps a
  // translucent window from being mixed with its own earlier result.
  FillDesktop(screen, desktop);
  // Back to front, because Blend reads what is already in the screen's pixels.
  for (size_t i = shown.size(); i-- > 0;) {
    OpaqueRgnHandle visible;
    const Rect rect = shown[i]->Structure();
    RectRgn(&visible, &rect);
    SectRgn(&visible, const_cast<RgnHandle>(&damage), &visible);
    DiffRgn(&visible, &coveredInFront[i], &visible);
    CopyWindow(screen, *shown[i], visible);
  }
  if (wshost::MenuBarShown()) {
    const Rect bar{screen.bounds.top, screen.bounds.left, static_cast<int16_t>(screen.bounds.top + wshost::kMenuBarHeight),
                   screen.bounds.right};
    // The bar is painted after the windows and so lies over them. It is drawn when the damage
    // touches it anywhere.
    if (RectInRgn(&bar, const_cast<RgnHandle>(&damage))) {
      wshost::DrawMenuBar(ScreenRow(screen, screen.bounds.top), static_cast<size_t>(Width(screen.bounds)),
                          Width(screen.bounds));
    }
  }
}

// While screen updates are disabled, what would be shown waits as damage
// for the update that follows the last EnableScreenUpdates.
void Present(Screen& screen, const OpaqueRgnHandle& damage) {
  // Without a presenter the area is dropped; SetScreenPresenter damages the whole screen, so a
  // later presenter still gets everything.
  if (screen.presenter == nullptr || EmptyRgn(const_cast<RgnHandle>(&damage))) return;
  if (screen.updatesDisabled > 0) {
    // The pixels are composited already; just the handing over waits.
    UnionRgn(&screen.damage, const_cast<RgnHandle>(&damage), &screen.damage);
    return;
  }
  screen.presenter->Present(screen.pixels.data(), static_cast<size_t>(Width(screen.bounds)), damage.rects);
}

void UpdateTimerFired(EventLoopTimerRef, void*) { wshost::UpdateNow(); }

// The menu bar's showing changed: its row is to be composited again.
void FollowMenuBar(Screen& screen) {
  const bool shown = wshost::MenuBarShown();
  if (shown == screen.menuBarShown) return;
  screen.menuBarShown = shown;
  wshost::DamageGlobal(Rect{screen.bounds.top, screen.bounds.left,
                            static_cast<int16_t>(screen.bounds.top + wshost::kMenuBarHeight), screen.bounds.right});
}

}  // namespace

void wshost::SetScreenPresenter(ScreenPresenter* presenter) {
  TheScreen().presenter = presenter;
  DamageScreen();
}

// Accepts just the current process, given by its constant. Having no presenter to bring forward is
// not an error.
OSErr SetFrontProcess(const ProcessSerialNumber* process) {
  if (process == nullptr) return paramErr;
  if (process->highLongOfPSN != 0 || process->lowLongOfPSN != kCurrentProcess) return procNotFound;
  if (wshost::ScreenPresenter* presenter = TheScreen().presenter; presenter != nullptr) presenter->BringForward();
  return noErr;
}

Rect wshost::ScreenBounds() {
  FollowDisplay(TheScreen());
  return TheScreen().bounds;
}

// The pointer holds until the pixels are next reassigned, which a change of the display's size
// does.
const std::uint32_t* wshost::ScreenPixels() {
  FollowDisplay(TheScreen());
  return TheScreen().pixels.data();
}

std::size_t wshost::ScreenRowWords() { return static_cast<size_t>(Width(ScreenBounds())); }

// The rectangle may reach off the screen, since UpdateNow clips the damage before using it.
void wshost::DamageGlobal(const Rect& global) {
  Screen& screen = TheScreen();
  OpaqueRgnHandle area;
  RectRgn(&area, &global);
  UnionRgn(&screen.damage, &area, &screen.damage);
  ScheduleUpdate();
}

void wshost::FlushWindowPort(CGrafPtr port, const OpaqueRgnHandle& area) {
  for (WindowRecord* window : WindowsFrontToBack()) {
    if (window->port != port) continue;
    if (!window->visible) return;
    // Only the flushed pixels go to the screen: pending updates (which
    // would erase what the caller drew) wait for the event loop.
    Screen& screen = TheScreen();
    FollowDisplay(screen);
    OpaqueRgnHandle global, onScreen;
    CopyRgn(const_cast<RgnHandle>(&area), &global);
    // The area comes in the port's coordinates and is moved by the content's corner into global
    // ones.
    OffsetRgn(&global, window->content.left, window->content.top);
    RectRgn(&onScreen, &screen.bounds);
    SectRgn(&global, &onScreen, &global);
    Composite(screen, global);
    Present(screen, global);
    return;
  }
}

OSStatus DisableScreenUpdates() {
  ++TheScreen().updatesDisabled;
  return noErr;
}

OSStatus EnableScreenUpdates() {
  Screen& screen = TheScreen();
  // Calls nest: after two disables the second enable schedules the update. An enable too many
  // leaves the count at 0.
  if (screen.updatesDisabled > 0 && --screen.updatesDisabled == 0) wshost::ScheduleUpdate();
  return noErr;
}

void wshost::DamageScreen() {
  Screen& screen = TheScreen();
  FollowDisplay(screen);
  DamageGlobal(screen.bounds);
}

void wshost::ScheduleUpdate() {
  Screen& screen = TheScreen();
  if (screen.updateScheduled) return;
  screen.updateScheduled = true;
  if (screen.updateTimer == nullptr) {
    // The interval of 0 makes the timer fire once; later updates set its next fire time again
    // instead of installing another.
    InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &UpdateTimerFired, nullptr, &screen.updateTimer);
  } else {
    SetEventLoopTimerNextFireTime(screen.updateTimer, 0);
  }
}

int wshost::UpdateNow() {
  Screen& screen = TheScreen();
  screen.updateScheduled = false;
  // Puts off a firing still to come, since this call does its work, whether it came from the timer
  // or directly.
  if (screen.updateTimer != nullptr) SetEventLoopTimerNextFireTime(screen.updateTimer, kEventDurationForever);
  FollowDisplay(screen);
  // Comes after FollowDisplay, whose bounds it uses, and before the damage is taken, so a changed
  // menu bar shows in this same pass.
  FollowMenuBar(screen);
  int drawn = 0;
  for (WindowRecord* window : WindowsFrontToBack()) {
    // Drawing one window may close another, so LiveWindow is asked before the record is drawn.
    if (window->visible && LiveWindow(window) != nullptr && DrawWindow(*window)) ++drawn;
  }
  OpaqueRgnHandle damage;
  RectRgn(&damage, &screen.bounds);
  SectRgn(&damage, &screen.damage, &damage);
  // Emptied before Present, which puts the area back while screen updates are disabled; emptying
  // afterwards would lose it.
  SetEmptyRgn(&screen.damage);
  // FollowMenuBar may have scheduled again, but its damage is in this pass. With the flag lowered,
  // the next damage arms the timer anew.
  screen.updateScheduled = false;
  if (!EmptyRgn(&damage)) {
    Composite(screen, damage);
    Present(screen, damage);
  }
  return drawn;
}

// Refreshes the screen's pixels from what the windows hold now. It does not ask them to draw,
// present anything or clear the damage.
void wshost::CompositeWholeScreen() {
  Screen& screen = TheScreen();
  FollowDisplay(screen);
  OpaqueRgnHandle all;
  RectRgn(&all, &screen.bounds);
  Composite(screen, all);
}

std::vector<std::uint32_t> wshost::WindowPixels(WindowRef window, int* outWidth, int* outHeight) {
  WindowRecord* record = LiveWindow(window);
  if (outWidth != nullptr) *outWidth = record != nullptr ? record->pixelsWidth : 0;
  if (outHeight != nullptr) *outHeight = record != nullptr ? record->pixelsHeight : 0;
  if (record == nullptr) return {};
  UpdateNow();
  // The update may have closed the window and left the record dangling. The sizes are set by then,
  // so callers test the returned pixels for emptiness.
  if (LiveWindow(window) == nullptr) return {};
  DrawWindow(*record);  // a hidden window draws too
  return record->pixels;
}
