// Hands DirectPlay 8 messages to the handler a caller registered. The
// network library calls back on the thread that owns these objects, so
// messages are delivered at once; a message from any other thread waits,
// on a condition variable and for a bounded time, until the owning thread
// delivers it from its next poll.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "CNetworkMessage.h"
#include "DirectPlay8.h"

namespace Vexilon {

class VxnDirectPlayMsgHandler {
 public:
  // How long another thread waits for its message to be delivered.
  static constexpr std::chrono::seconds kMarshalWait{10};

  VxnDirectPlayMsgHandler() : mOwner(std::this_thread::get_id()) {}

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
  // Owning thread: delivers a message another thread waits with.
  void DeliverPending();

 private:
  HRESULT Call(DWORD id, void* message) const;

  PFNDPNMESSAGEHANDLER mHandler = nullptr;
  void* mContext = nullptr;
  std::thread::id mOwner;
  std::mutex mMutex;
  std::condition_variable mDelivered;
  bool mPending = false;
  DWORD mPendingId = 0;
  void* mPendingMessage = nullptr;
  HRESULT mPendingResult = 0;
};

}  // namespace Vexilon
