// The window system's screen shown in an SDL window, with SDL's keyboard
// and mouse input routed to the windows on it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "WindowSystem.h"

namespace sdlhost {

// A borderless SDL window over the main display, as large as the screen,
// so that its window coordinates are global coordinates. It shows the
// screen's pixels as the window system presents them (only the changed
// rectangles), shows everything again when the display exposes it, and
// is where the cursor is drawn.
class ScreenWindow final : public wshost::ScreenPresenter {
 public:
  // With SDL's video and events initialised: describes the displays,
  // opens the window, starts the input source watching it and routes the
  // input to the windows. Null when SDL cannot open the window.
  static std::unique_ptr<ScreenWindow> Open(const char* title);
  // Stops showing the screen and routing input, and closes the window.
  ~ScreenWindow() override;
  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;

  SDL_Window* Window() const { return window_; }

  void Present(const std::uint32_t* pixels, std::size_t rowWords, const std::vector<Rect>& changed) override;
  void BringForward() override;

 private:
  explicit ScreenWindow(SDL_Window* window) : window_(window) {}
  SDL_Window* window_;
};

}  // namespace sdlhost
