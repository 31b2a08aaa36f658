// Runs the application's main routine from inside the event loop.
#pragma once

#include "CarbonEvents.h"

class CCarbonUtilities {
 public:
  // Calls entry from a zero-delay timer of the current event loop and runs
  // the application event loop until entry has returned.
  static void RunApplicationEventLoopThroughTimer(void (*entry)());
  static void TimerCallback(__EventLoopTimer* timer, void* unused);

  static void (*mRAELEntryPoint)();
  static EventLoopTimerUPP mRAELTimerUPP;
};
