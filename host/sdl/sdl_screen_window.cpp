// The screen in an SDL window: the window system's damaged rectangles are
// copied into the window's surface and shown.
#include <algorithm>

#include "SDLInput.h"
#include "SDLScreen.h"
#include "SDLScreenWindow.h"

namespace {

// The window's place and size: the screen's, in global coordinates.
SDL_Rect ScreenArea() {
  const Rect bounds = wshost::ScreenBounds();
  return SDL_Rect{bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top};
}

// A window uncovered or resized by the display shows the whole screen.
void ShowAgainWhenExposed(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT) return;
  if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    wshost::DamageScreen();
  }
}

}  // namespace

std::unique_ptr<sdlhost::ScreenWindow> sdlhost::ScreenWindow::Open(const char* title) {
  if (!DescribeDisplays() || !InputSource::Start()) return nullptr;
  // A click that brings the screen window into focus is a click on the
  // window under it: the window system decides what it does.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  const SDL_Rect area = ScreenArea();
  SDL_Window* window = SDL_CreateWindow(title, area.x, area.y, area.w, area.h, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
  if (window == nullptr) return nullptr;
  std::unique_ptr<ScreenWindow> screen(new ScreenWindow(window));
  InputSource::WatchWindow(window);
  InputSource::SetOtherEventHandler(&ShowAgainWhenExposed);
  UseScreenCursor(window);
  wshost::SetScreenPresenter(screen.get());
  wshost::RouteInputToWindows(true);
  return screen;
}

sdlhost::ScreenWindow::~ScreenWindow() {
  wshost::RouteInputToWindows(false);
  wshost::SetScreenPresenter(nullptr);
  InputSource::SetOtherEventHandler(nullptr);
  InputSource::WatchWindow(nullptr);
  UseScreenCursor(nullptr);
  SDL_DestroyWindow(window_);
}

void sdlhost::ScreenWindow::Present(const std::uint32_t* pixels, std::size_t rowWords, const std::vector<Rect>& changed) {
  const SDL_Rect area = ScreenArea();
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width != area.w || height != area.h) SDL_SetWindowSize(window_, area.w, area.h);
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), area.w, area.h, 32,
                                                           static_cast<int>(rowWords * 4), SDL_PIXELFORMAT_ARGB8888);
  if (target == nullptr || source == nullptr) {
    SDL_FreeSurface(source);
    return;
  }
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  std::vector<SDL_Rect> shown;
  shown.reserve(changed.size());
  for (const Rect& rect : changed) {
    SDL_Rect part{rect.left - area.x, rect.top - area.y, rect.right - rect.left, rect.bottom - rect.top};
    SDL_Rect into = part;
    if (part.w <= 0 || part.h <= 0 || SDL_BlitSurface(source, &part, target, &into) != 0) continue;
    shown.push_back(part);
  }
  SDL_FreeSurface(source);
  if (!shown.empty()) SDL_UpdateWindowSurfaceRects(window_, shown.data(), static_cast<int>(shown.size()));
}

void sdlhost::ScreenWindow::BringForward() {
  SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}
