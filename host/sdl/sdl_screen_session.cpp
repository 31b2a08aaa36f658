#include "ScreenSession.h"

#include <cstdlib>

#include "SDLInput.h"
#include "SDLScreenWindow.h"

std::unique_ptr<sdlhost::ScreenSession> sdlhost::ScreenSession::Open(const char* title) {
  if (std::getenv("DISPLAY") == nullptr || SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return nullptr;
  // The window surface stays the X server's own framebuffer, without an
  // OpenGL context of its own.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL's X11 driver, started again soon after it was stopped, now and then
  // fails once to open the display; the second start opens it.
  if (SDL_VideoInit("x11") != 0 && SDL_VideoInit("x11") != 0) {
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    return nullptr;
  }
  std::unique_ptr<ScreenWindow> window = ScreenWindow::Open(title);
  if (window == nullptr) {
    InputSource::Stop();
    SDL_VideoQuit();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    return nullptr;
  }
  return std::unique_ptr<ScreenSession>(new ScreenSession(std::move(window)));
}

sdlhost::ScreenSession::ScreenSession(std::unique_ptr<ScreenWindow> window) : mWindow(std::move(window)) {}

sdlhost::ScreenSession::~ScreenSession() {
  mWindow.reset();
  InputSource::Stop();
  SDL_VideoQuit();
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
