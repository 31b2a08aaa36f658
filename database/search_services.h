// What the searches of a base take from the rest of the program, behind one
// narrow interface: a cooperative thread to run a search on and the wait for
// its end, the yield through which a search lets the application run, the
// tick count that paces progress reports, and the messages to windows.
#pragma once

#include <cstdint>

// A window of the program, as the message functions name it; 0 none.
using DbWindow = std::uintptr_t;

struct SearchServices {
  // Starts entry(parameter) on a cooperative thread; its handle, 0 when no
  // thread could be made.
  std::uintptr_t (*startThread)(void* (*entry)(void*), void* parameter);
  // Returns once the thread has ended, letting it (and the application) run.
  void (*waitThread)(std::uintptr_t thread);
  // Lets the other cooperative threads run (at most once per 0.05 s).
  void (*yieldThreads)();
  // Milliseconds of a clock that only goes forward (wrapping at 2^32).
  std::uint32_t (*tickCount)();
  // A message sent (handled before the call returns) or posted to a window.
  void (*sendMessage)(DbWindow window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
  void (*postMessage)(DbWindow window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
  // Removes every queued message of that number of the window and dispatches it.
  void (*dispatchQueued)(DbWindow window, std::uint32_t message);
  // Shows the wait cursor (true) or puts the previous cursor back (false).
  void (*waitCursor)(bool shown);
};

// The services in use; by default the platform's cooperative threads and
// yield, a monotonic clock, and no windows (messages go nowhere).
const SearchServices& dbSearchServices();
void dbSetSearchServices(const SearchServices& services);
// The defaults, for a caller that replaces only some of them.
SearchServices dbDefaultSearchServices();
