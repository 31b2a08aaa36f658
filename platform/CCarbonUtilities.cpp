#include "CCarbonUtilities.h"

void (*CCarbonUtilities::mRAELEntryPoint)() = nullptr;
EventLoopTimerUPP CCarbonUtilities::mRAELTimerUPP = NewEventLoopTimerUPP(&CCarbonUtilities::TimerCallback);

void CCarbonUtilities::RunApplicationEventLoopThroughTimer(void (*entry)()) {
  mRAELEntryPoint = entry;
  // The timer is kept only to be removed once the loop has ended.
  EventLoopTimerRef timer = nullptr;
  InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, mRAELTimerUPP, nullptr, &timer);
  RunApplicationEventLoop();
  RemoveEventLoopTimer(timer);
}

void CCarbonUtilities::TimerCallback(__EventLoopTimer*, void*) {
  mRAELEntryPoint();
  QuitApplicationEventLoop();
}
