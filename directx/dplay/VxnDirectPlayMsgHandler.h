// Hands DirectPlay 8 messages to the handler a caller registered. The
// network library calls back on the thread that owns these objects, so
// messages are delivered at once. A message from any other thread is handed
// to the owning thread's run loop, which it wakes, and the sender waits on a
// condition variable, for a bounded time, until the owner has delivered it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "CFRunLoop.h"
#include "CNetworkMessage.h"
#include "DirectPlay8.h"

namespace Vexilon {

class VxnDirectPlayMsgHandler {
 public:
  // How long another thread waits for its message to be delivered.
  static constexpr std::chrono::seconds kMarshalWait{10};

  VxnDirectPlayMsgHandler();
  ~VxnDirectPlayMsgHandler();
  VxnDirectPlayMsgHandler(const VxnDirectPlayMsgHandler&) = delete;
  VxnDirectPlayMsgHandler& operator=(const VxnDirectPlayMsgHandler&) = delete;

  void SetHandler(PFNDPNMESSAGEHANDLER handler, void* context);
  // The handler's result, 0 without handler; kResultFailure when a message
  // from another thread was not delivered in time.
  HRESULT DispatchMsg(DWORD id, void* message, bool marshal);
  // DPN_MSGID_RECEIVE for application data; the buffer handle is the
  // network message, which the handler keeps by answering
  // DPNSUCCESS_PENDING.
  HRESULT DispatchReceiveDataMsg(CNetworkMessage* message);
  void DispatchReturnBufferMsg(void* buffer, void* context, bool marshal);
  // Deletes the network message given out as a buffer handle.
  static HRESULT ReturnBuffer(void* handle);

 private:
  HRESULT Call(DWORD id, void* message) const;
  // Owning thread, from its run loop: delivers the message another thread
  // waits with.
  static void DeliverPending(CFRunLoopTimerRef timer, void* handler);

  PFNDPNMESSAGEHANDLER mHandler = nullptr;
  void* mContext = nullptr;
  std::thread::id mOwner;
  CFRunLoopRef mOwnerLoop;
  // The one-shot wake-up of the owner's loop for the waiting message.
  CFRunLoopTimerRef mDelivery = nullptr;
  std::mutex mMutex;
  std::condition_variable mDelivered;
  bool mPending = false;
  DWORD mPendingId = 0;
  void* mPendingMessage = nullptr;
  HRESULT mPendingResult = 0;
};

}  // namespace Vexilon
