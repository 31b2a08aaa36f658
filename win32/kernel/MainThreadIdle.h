// How the main thread passes the time of a wait or a sleep. It never stops:
// each pass handles the waiting Carbon events and gives the cooperative
// threads their turns; when no thread can run and no event waits, it sleeps
// in the run loop until an event, a timer or a wake-up comes, so a waiting
// application does not keep the processor busy.
#pragma once

namespace Wyndle {

// One pass of the library yield as waits make it: Carbon events, the
// cooperative threads (handing the processor to `thread` first when it is
// not 0), user activity. With a minimum interval (seconds), nothing is done
// when the last pass was more recent.
void YieldWaitPass(unsigned long thread = 0, double minimumInterval = 0);
// A pass that hands the processor straight to a worker that answers a
// wait of the main thread: as YieldWaitPass, except that the run loop
// (timers and sources) turns at most once a millisecond, so that main and
// worker can hand over quickly; waiting Carbon events are handled at once.
void YieldHandOverPass(unsigned long thread);
// Sleeps in the run loop, at most `maxWait` seconds, unless a cooperative
// thread can run or a Carbon event waits.
void IdleMainThread(double maxWait);

// The longest sleep of a pass whose end a run-loop timer marks.
constexpr double kIdleUntilWoken = 3600.0;

}  // namespace Wyndle
