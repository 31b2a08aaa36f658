// The program's screen on a real display, for code that must not see SDL:
// SDL's video started on the X server, the screen shown in its SDL window
// at the display's origin, and that window's keyboard and mouse routed to
// the windows of the window system.
#pragma once

#include <memory>

namespace sdlhost {

class ScreenWindow;

class ScreenSession {
 public:
  // Null when no display can be opened (no X server, or SDL's video fails).
  static std::unique_ptr<ScreenSession> Open(const char* title);
  // Stops the input, closes the window and SDL's video.
  ~ScreenSession();
  ScreenSession(const ScreenSession&) = delete;
  ScreenSession& operator=(const ScreenSession&) = delete;

 private:
  explicit ScreenSession(std::unique_ptr<ScreenWindow> window);
  std::unique_ptr<ScreenWindow> mWindow;
};

}  // namespace sdlhost
