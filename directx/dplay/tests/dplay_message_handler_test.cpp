// Messages handed to a DirectPlay handler from a thread other than its
// owner's are delivered on the owner's thread, which is woken for them
// rather than finding them on a poll.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CFRunLoop.h"
#include "VxnDirectPlayMsgHandler.h"

namespace Vexilon {
namespace {

struct Delivery {
  std::atomic<bool> done{false};
  std::thread::id thread;
  DWORD id = 0;
};

HRESULT Record(void* context, DWORD id, void*) {
  auto* delivery = static_cast<Delivery*>(context);
  delivery->thread = std::this_thread::get_id();
  delivery->id = id;
  delivery->done = true;
  return 7;
}

TEST(MessageHandler, AnotherThreadsMessageWakesTheOwnerAndIsDeliveredOnItsThread) {
  VxnDirectPlayMsgHandler handler;
  Delivery delivery;
  handler.SetHandler(&Record, &delivery);
  HRESULT result = 0;
  int message = 0;
  std::thread sender([&] { result = handler.DispatchMsg(DPN_MSGID_RECEIVE, &message, true); });
  // Each turn would sleep for a minute unless something wakes the loop.
  for (int turn = 0; turn < 4 && !delivery.done; ++turn) CFRunLoopRunOneTurn(60);
  sender.join();
  ASSERT_TRUE(delivery.done);
  EXPECT_EQ(delivery.thread, std::this_thread::get_id());
  EXPECT_EQ(delivery.id, DPN_MSGID_RECEIVE);
  EXPECT_EQ(result, 7);
}

TEST(MessageHandler, OwnersOwnMessagesAreDeliveredAtOnce) {
  VxnDirectPlayMsgHandler handler;
  Delivery delivery;
  handler.SetHandler(&Record, &delivery);
  int message = 0;
  EXPECT_EQ(handler.DispatchMsg(DPN_MSGID_RETURN_BUFFER, &message, true), 7);
  EXPECT_TRUE(delivery.done);
}

}  // namespace
}  // namespace Vexilon
