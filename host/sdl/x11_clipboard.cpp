// The desktop's clipboard text read from the X server over a connection of
// its own: a program that holds a large text hands it over in increments
// (the ICCCM's "INCR" transfer), which SDL's X11 driver does not follow, and
// a request SDL has begun so holds the owner up for good. While it waits,
// SDL's own events are taken in, so that SDL answers when the program
// itself holds the clipboard.
#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <climits>

#include "SDLInput.h"
#include "Scrap.h"

namespace {

constexpr auto kWaitForOwner = std::chrono::seconds(5);
constexpr int kPumpEveryMilliseconds = 5;

struct Reader {
  Display* display = nullptr;
  Window window = 0;
  Atom clipboard = 0, utf8 = 0, incremental = 0, property = 0;
};

Reader gReader;

// Waits for the next event of the reader's window that matches; false when
// the owner keeps silent too long.
template <typename Matches>
bool NextEvent(XEvent& event, Matches matches) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitForOwner;
  for (;;) {
    while (XPending(gReader.display) > 0) {
      XNextEvent(gReader.display, &event);
      if (matches(event)) return true;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    SDL_PumpEvents();
    pollfd connection{ConnectionNumber(gReader.display), POLLIN, 0};
    poll(&connection, 1, kPumpEveryMilliseconds);
  }
}

// Takes the property's value (and deletes it); its type goes to `type`.
std::string TakeProperty(Atom& type) {
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  type = None;
  if (XGetWindowProperty(gReader.display, gReader.window, gReader.property, 0, LONG_MAX / 4, True, AnyPropertyType,
                         &type, &format, &count, &after, &data) != Success) {
    return {};
  }
  std::string value;
  if (data != nullptr && format == 8) value.assign(reinterpret_cast<const char*>(data), count);
  if (data != nullptr) XFree(data);
  return value;
}

std::optional<std::string> ReadClipboard() {
  Reader& reader = gReader;
  if (reader.display == nullptr) return std::nullopt;
  if (XGetSelectionOwner(reader.display, reader.clipboard) == None) return std::nullopt;
  XConvertSelection(reader.display, reader.clipboard, reader.utf8, reader.property, reader.window, CurrentTime);
  XFlush(reader.display);
  XEvent event{};
  if (!NextEvent(event, [](const XEvent& e) { return e.type == SelectionNotify; })) return std::nullopt;
  if (event.xselection.property == None) return std::nullopt;
  Atom type = None;
  std::string text = TakeProperty(type);
  if (type != reader.incremental) return text;
  // Each new value of the property is the next piece; an empty one ends.
  text.clear();
  for (;;) {
    const bool more = NextEvent(event, [](const XEvent& e) {
      return e.type == PropertyNotify && e.xproperty.atom == gReader.property && e.xproperty.state == PropertyNewValue;
    });
    if (!more) return std::nullopt;
    const std::string piece = TakeProperty(type);
    if (piece.empty()) return text;
    text += piece;
  }
}

}  // namespace

void sdlhost::ReadDesktopClipboard(bool on) {
  Reader& reader = gReader;
  if (reader.display != nullptr) {
    XDestroyWindow(reader.display, reader.window);
    XCloseDisplay(reader.display);
    reader = Reader{};
  }
  scraphost::SetDesktopTextReader(nullptr);
  if (!on) return;
  reader.display = XOpenDisplay(nullptr);
  if (reader.display == nullptr) return;
  reader.window = XCreateSimpleWindow(reader.display, DefaultRootWindow(reader.display), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(reader.display, reader.window, PropertyChangeMask);
  reader.clipboard = XInternAtom(reader.display, "CLIPBOARD", False);
  reader.utf8 = XInternAtom(reader.display, "UTF8_STRING", False);
  reader.incremental = XInternAtom(reader.display, "INCR", False);
  reader.property = XInternAtom(reader.display, "QUORVIN_CLIPBOARD", False);
  scraphost::SetDesktopTextReader(&ReadClipboard);
}
