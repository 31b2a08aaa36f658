/*
 * Tests the main event queue, the waiting for events, and the way handlers on targets take them.
 * The queue tests post events by kind and pull them back, so the list of kinds shows order and
 * filtering. The target tests install handlers that write to a shared log and send events straight
 * to a target, or let the application loop dispatch queued ones. An event made here belongs to its
 * maker, who releases it after posting or sending.
 */
#include <string>
#include <thread>
#include <vector>

#include "carbon_test_support.h"

namespace carbontest {
namespace {

using namespace std::chrono_literals;
using EventQueueTest = FakeClockTest;

constexpr std::uint32_t kTest = FourCC("test");

// The caller owns the event returned and has to release it.
EventRef Make(std::uint32_t kind, std::uint32_t eventClass = kTest) {
  EventRef event = nullptr;
  EXPECT_EQ(CreateEvent(nullptr, eventClass, kind, 0, kEventAttributeNone, &event), 0);
  return event;
}

void Post(std::uint32_t kind, EventPriority priority = kEventPriorityStandard) {
  EventRef event = Make(kind);
  EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), event, priority), 0);
  // The queue keeps the event alive by itself, so the maker's reference can go as soon as it is
  // posted.
  ReleaseEvent(event);
}

// The kinds of the events received, pulled one by one, until none is left.
std::vector<std::uint32_t> Drain(std::uint32_t numTypes = 0, const EventTypeSpec* list = nullptr) {
  std::vector<std::uint32_t> kinds;
  EventRef event;
  // Pulling takes the event out of the queue and hands it to the caller, who releases it after
  // reading its kind. Without a wait, an empty queue or one with no matching type ends the loop at
  // once.
  while (ReceiveNextEvent(numTypes, list, kEventDurationNoWait, true, &event) == 0) {
    kinds.push_back(GetEventKind(event));
    ReleaseEvent(event);
  }
  return kinds;
}

TEST_F(EventQueueTest, EventsComeInPriorityThenPostingOrder) {
  Post(1);
  Post(2, kEventPriorityLow);
  Post(3, kEventPriorityHigh);
  Post(4);
  Post(5, kEventPriorityHigh);
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 5u);
  // The high ones 3 and 5 come first, then the standard 1 and 4, then the low 2, each group in the
  // order of posting.
  EXPECT_EQ(Drain(), (std::vector<std::uint32_t>{3, 5, 1, 4, 2}));
}

TEST_F(EventQueueTest, ReceiveTakesOnlyTheAskedTypesAndLeavesTheRestQueued) {
  Post(1);
  Post(2);
  Post(3);
  // The list names 3 before 2, but the queue's order counts: 2 was posted first and comes out
  // first.
  const EventTypeSpec wanted[] = {{kTest, 3}, {kTest, 2}};
  EXPECT_EQ(Drain(2, wanted), (std::vector<std::uint32_t>{2, 3}));
  EXPECT_EQ(Drain(), (std::vector<std::uint32_t>{1}));
}

TEST_F(EventQueueTest, EventNotPulledStaysFirstInTheQueue) {
  Post(7);
  EventRef peeked = nullptr;
  // With pull false, the event is only shown. The test does not release it, and it is still there
  // for Drain.
  ASSERT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, false, &peeked), 0);
  EXPECT_EQ(GetEventKind(peeked), 7u);
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 1u);
  EXPECT_EQ(Drain(), (std::vector<std::uint32_t>{7}));
}

TEST_F(EventQueueTest, EventCanWaitInTheQueueOnlyOnce) {
  // This reference is kept to the end, so the event outlives the release in Drain and can be
  // posted again.
  EventRef event = Make(1);
  ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard), 0);
  EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard), eventAlreadyPostedErr);
  EXPECT_EQ(Drain(), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard), 0);  // out again: may go back
  ReleaseEvent(event);
}

void MoveClock(EventLoopTimerRef, void*) { FakeClockTest::Advance(std::chrono::milliseconds(100)); }

// The clock moves only when the timer fires, so the wait times out only
// because the loop turned while waiting.
TEST_F(EventQueueTest, WaitTimesOutWhileTimersRun) {
  EventLoopTimerRef timer = nullptr;
  // Each firing moves the clock 100 ms, which makes the timer due again, so about five firings use
  // up the 0.5 s wait.
  ASSERT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0.1, MoveClock, nullptr, &timer), 0);
  EventRef event = nullptr;
  EXPECT_EQ(ReceiveNextEvent(0, nullptr, 0.5, true, &event), eventLoopTimedOutErr);
  EXPECT_EQ(event, nullptr);
  RemoveEventLoopTimer(timer);
}

TEST(EventQueueThreads, PostFromAnotherThreadEndsAWaitWithoutEnd) {
  // Asks for the main queue on this thread before the other thread can.
  GetMainEventQueue();
  std::thread poster([] {
    // Gives the wait time to begin. If the post came first after all, the event would already be
    // queued and the call would still return it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EventRef event = nullptr;
    CreateEvent(nullptr, kTest, 42, 0, 0, &event);
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    ReleaseEvent(event);
  });
  EventRef event = nullptr;
  EXPECT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationForever, true, &event), 0);
  EXPECT_EQ(GetEventKind(event), 42u);
  ReleaseEvent(event);
  // A thread must be joined before its object is destroyed, or the program is terminated.
  poster.join();
}

// Handlers that log their name and answer as told.
struct Handler {
  std::string name;
  OSStatus answer;
  std::vector<std::string>* log;
  EventHandlerRef ref = nullptr;
  EventHandlerRef removeOnCall = nullptr;  // a handler this one removes when called
  bool callNext = false;
};

// Logs its name first, then removes a handler if told to, then may run the handlers below. What
// those answer is only logged: the caller gets this handler's own answer.
OSStatus LogHandler(EventHandlerCallRef next, EventRef event, void* info) {
  auto* handler = static_cast<Handler*>(info);
  handler->log->push_back(handler->name);
  if (handler->removeOnCall != nullptr) RemoveEventHandler(handler->removeOnCall);
  if (handler->callNext) {
    const OSStatus below = CallNextEventHandler(next, event);
    handler->log->push_back(handler->name + " after " + std::to_string(below));
  }
  return handler->answer;
}

const EventTypeSpec kKindOne[] = {{kTest, 1}};

// Fills in handler.ref but does not note it for TearDown, unlike Add. It suits handlers that are
// removed during the test.
void Install(EventTargetRef target, Handler& handler) {
  ASSERT_EQ(InstallEventHandler(target, LogHandler, 1, kKindOne, &handler, &handler.ref), 0);
}

OSStatus Send(EventTargetRef target, std::uint32_t kind = 1) {
  EventRef event = Make(kind);
  const OSStatus status = SendEventToEventTarget(event, target);
  ReleaseEvent(event);
  return status;
}

// The Handler structs are locals of the test bodies and are gone when TearDown runs, so the
// references to remove are copied into a list here.
class EventTargetTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (EventHandlerRef ref : installed_) RemoveEventHandler(ref);
  }
  void Add(EventTargetRef target, Handler& handler) {
    Install(target, handler);
    installed_.push_back(handler.ref);
  }
  std::vector<std::string> log_;

 private:
  std::vector<EventHandlerRef> installed_;
};

TEST_F(EventTargetTest, NewestHandlerFirstAndUnhandledGoesOnToTheApplication) {
  Handler application{"application", 0, &log_};
  Handler older{"older", eventNotHandledErr, &log_};
  Handler newer{"newer", eventNotHandledErr, &log_};
  Add(GetApplicationEventTarget(), application);
  Add(GetEventDispatcherTarget(), older);
  Add(GetEventDispatcherTarget(), newer);
  // Both handlers on the dispatcher target decline, the later installed one first, and the
  // application's handler then answers 0.
  EXPECT_EQ(Send(GetEventDispatcherTarget()), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"newer", "older", "application"}));
  log_.clear();
  EXPECT_EQ(Send(GetEventDispatcherTarget(), 2), eventNotHandledErr);  // nobody takes kind 2
  EXPECT_TRUE(log_.empty());
}

TEST_F(EventTargetTest, HandlerMayCallTheNextOnesFirst) {
  Handler lower{"lower", 5, &log_};
  Handler upper{"upper", 0, &log_};
  // The upper handler was installed last and is called first. It runs the lower one, sees its 5,
  // and still returns 0 for the whole send.
  upper.callNext = true;
  Add(GetApplicationEventTarget(), lower);
  Add(GetApplicationEventTarget(), upper);
  EXPECT_EQ(Send(GetApplicationEventTarget()), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"upper", "lower", "upper after 5"}));
}

TEST_F(EventTargetTest, HandlerRemovedDuringADispatchIsNotCalled) {
  Handler last{"last", 0, &log_};
  Handler first{"first", eventNotHandledErr, &log_};
  Install(GetApplicationEventTarget(), last);
  Add(GetApplicationEventTarget(), first);
  // Can be set only now, because Install fills in the reference. The first handler removes the
  // last one while the event is on its way, and since it declines too, nobody is left to handle
  // the event.
  first.removeOnCall = last.ref;
  EXPECT_EQ(Send(GetApplicationEventTarget()), eventNotHandledErr);
  EXPECT_EQ(log_, (std::vector<std::string>{"first"}));
}

TEST_F(EventTargetTest, HandlerMayRemoveItself) {
  Handler self{"self", eventNotHandledErr, &log_};
  Handler below{"below", 0, &log_};
  Add(GetApplicationEventTarget(), below);
  // Installed after the one below, so it is called first. It takes itself out during the first
  // send, and the second send reaches only the one below.
  Install(GetApplicationEventTarget(), self);
  self.removeOnCall = self.ref;
  EXPECT_EQ(Send(GetApplicationEventTarget()), 0);
  EXPECT_EQ(Send(GetApplicationEventTarget()), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"self", "below", "below"}));
}

struct LoopScript {
  std::vector<std::string>* log;
  int quitAfter;
  int seen = 0;
};

OSStatus QuitAfterSome(EventHandlerCallRef, EventRef event, void* info) {
  auto* script = static_cast<LoopScript*>(info);
  script->log->push_back("event " + std::to_string(GetEventKind(event)));
  // The test is for equality, so the quit is asked for once. With quitAfter 2, the third event
  // raises seen to 3 and asks for nothing.
  if (++script->seen == script->quitAfter) QuitApplicationEventLoop();
  return 0;
}

// As with a quit event of its own, the events already waiting when the quit
// comes are handled first.
TEST_F(EventTargetTest, ApplicationEventLoopDispatchesUntilQuit) {
  LoopScript script{&log_, 2};
  const EventTypeSpec kinds[] = {{kTest, 1}, {kTest, 2}, {kTest, 3}};
  EventHandlerRef ref = nullptr;
  ASSERT_EQ(InstallEventHandler(GetApplicationEventTarget(), QuitAfterSome, 3, kinds, &script, &ref), 0);
  Post(1);
  Post(2);
  Post(3);
  // Returns only because the handler asks for the quit at the second event. The third was queued
  // before that, so it is still dispatched and the queue ends up empty.
  RunApplicationEventLoop();
  EXPECT_EQ(log_, (std::vector<std::string>{"event 1", "event 2", "event 3"}));
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
  RemoveEventHandler(ref);
}

TEST_F(EventTargetTest, QuitWithoutARunningLoopIsForgotten) {
  QuitApplicationEventLoop();
  EventRef event = nullptr;
  // A quit that had been kept would show up here as an event in the queue; a timeout means nothing
  // is waiting.
  EXPECT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event), eventLoopTimedOutErr);
}

}  // namespace
}  // namespace carbontest
