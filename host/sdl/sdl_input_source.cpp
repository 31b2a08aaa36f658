// SDL's event queue as a source of the main run loop.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "CFRunLoop.h"
#include "HostInput.h"
#include "SDLInput.h"
#include "cf_time.h"
#include "run_loop_internal.h"
#include "wake_pipe.h"

namespace {

class SDLEventSource final : public CFRunLoopSource {
 public:
  bool IsOpen() const { return wake_.IsOpen(); }
  void Invalidate() {
    valid_ = false;
    cfhost::WakeAllRunLoops();
  }
  void Watch(SDL_Window* window, int fd) {
    watched_ = window;
    displayFd_ = fd;
  }
  // Called on any thread that queues an event in SDL, just before SDL
  // queues it.
  void Signal() {
    if (std::this_thread::get_id() != owner_) {
      otherThreadPush_ = cfhost::Clock::now().time_since_epoch().count();
    }
    wake_.Signal();
  }

  // SDL tells its watchers of an event before it queues it: the wake-up an
  // event pushed by another thread brings can come before the event, and
  // the loop then finds nothing. So for a while after such a push the loop
  // looks again: every millisecond at first, then less often, since on a
  // busy machine the pushing thread may wait long for its turn to queue.
  cfhost::Clock::time_point NextLook() override {
    auto pushedAt = otherThreadPush_.load();
    if (pushedAt == 0) return cfhost::Clock::time_point::max();
    const cfhost::Clock::time_point now = cfhost::Clock::now();
    const cfhost::Clock::duration since = now - cfhost::Clock::time_point(cfhost::Clock::duration(pushedAt));
    if (since > kLookAgainWhile) {
      otherThreadPush_.compare_exchange_strong(pushedAt, 0);
      return cfhost::Clock::time_point::max();
    }
    return now + std::max<cfhost::Clock::duration>(std::chrono::milliseconds(1), since / 8);
  }

  bool IsValid() const override { return valid_; }

  // Events SDL holds already (read from the display meanwhile, or queued
  // before the loop went to sleep) must not wait for the next wake-up.
  void AppendPollFds(std::vector<pollfd>& fds) override {
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) wake_.Signal();
    fds.push_back(pollfd{wake_.ReadFd(), POLLIN, 0});
    if (displayFd_ >= 0) fds.push_back(pollfd{displayFd_, POLLIN, 0});
  }

  void Dispatch(std::span<const pollfd>) override {
    wake_.Drain();
    SDL_Event event;
    while (valid_ && SDL_PollEvent(&event) == 1) {
      SDL_Event text;
      // SDL queues the text a key typed right after the key.
      if (event.type == SDL_KEYDOWN && SDL_PeepEvents(&text, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
          text.type == SDL_TEXTINPUT && SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1) {
        Deliver(event, text.text.text);
      } else {
        Deliver(event, nullptr);
      }
    }
  }

  sdlhost::InputSource::EventHandler otherEvents;

 private:
  void Deliver(const SDL_Event& event, const char* typedText) {
    if (sdlhost::TranslateEvent(event, typedText)) return;
    // SDL's quit event: SIGINT or SIGTERM came, or the display closed the
    // last window.
    if (event.type == SDL_QUIT) {
      carbonhost::PostQuitCommand();
      return;
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      carbonhost::ResetInputState();
    }
    if (event.type == SDL_KEYMAPCHANGED && watched_ != nullptr) sdlhost::UseDisplayKeyboardLayout(watched_);
    if (otherEvents) otherEvents(event);
  }

  static constexpr auto kLookAgainWhile = std::chrono::seconds(2);

  cfhost::WakePipe wake_;
  const std::thread::id owner_ = std::this_thread::get_id();  // the main thread, which polls SDL
  std::atomic<cfhost::Clock::rep> otherThreadPush_{0};  // when, on the clock's count; 0: none lately
  std::atomic<bool> valid_{true};
  int displayFd_ = -1;
  SDL_Window* watched_ = nullptr;
};

// The running source, or null. Main thread only.
SDLEventSource* gSource = nullptr;
sdlhost::InputSource::EventHandler gOtherEvents;

// SDL queues a poll sentinel whenever it is polled: it marks the end of a
// pass and is no input. Waking the loop for it would make every pass wake
// the loop again, for ever.
int SignalSource(void* source, SDL_Event* event) {
  if (event->type != SDL_POLLSENTINEL) static_cast<SDLEventSource*>(source)->Signal();
  return 0;
}

}  // namespace

bool sdlhost::InputSource::Start() {
  if (gSource != nullptr) return true;
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
  auto* source = new SDLEventSource;
  if (!source->IsOpen()) {
    source->Release();
    return false;
  }
  source->otherEvents = gOtherEvents;
  SDL_AddEventWatch(&SignalSource, source);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source);
  gSource = source;
  return true;
}

void sdlhost::InputSource::Stop() {
  if (gSource == nullptr) return;
  SDL_DelEventWatch(&SignalSource, gSource);
  gSource->Invalidate();
  CFRunLoopRemoveSource(CFRunLoopGetCurrent(), gSource);
  gSource->Release();
  gSource = nullptr;
}

bool sdlhost::InputSource::WatchWindow(SDL_Window* window) {
  ReadDesktopClipboard(false);
  AskHeldModifiers(nullptr);
  if (gSource != nullptr && window == nullptr) gSource->Watch(nullptr, -1);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (gSource == nullptr || window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  gSource->Watch(window, ConnectionNumber(info.info.x11.display));
  UseDisplayKeyboardLayout(window);
  AskHeldModifiers(window);
  ReadDesktopClipboard(true);
  CFRunLoopWakeUp(CFRunLoopGetCurrent());
  return true;
}

void sdlhost::InputSource::SetOtherEventHandler(EventHandler handler) {
  gOtherEvents = std::move(handler);
  if (gSource != nullptr) gSource->otherEvents = gOtherEvents;
}
