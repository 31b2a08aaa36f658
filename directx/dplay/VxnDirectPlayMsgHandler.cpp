/*
 * Passes message structures to one registered callback, either directly or through a timer on the
 * owning thread's run loop. A marshalled message sits in a single pending slot guarded by the
 * mutex: DispatchMsg fills it, DeliverPending stores the result there, and DispatchMsg reads it
 * back. With no callback set, Call answers S_OK, which callers take as consent.
 */
#include "VxnDirectPlayMsgHandler.h"

namespace Vexilon {

VxnDirectPlayMsgHandler::VxnDirectPlayMsgHandler()
    : mOwner(std::this_thread::get_id()), mOwnerLoop(CFRetain(CFRunLoopGetCurrent())) {}

VxnDirectPlayMsgHandler::~VxnDirectPlayMsgHandler() {
  std::lock_guard lock(mMutex);
  if (mDelivery != nullptr) {
    CFRunLoopTimerInvalidate(mDelivery);
    CFRelease(mDelivery);
  }
  CFRelease(mOwnerLoop);
}

void VxnDirectPlayMsgHandler::SetHandler(PFNDPNMESSAGEHANDLER handler, void* context) {
  mHandler = handler;
  mContext = context;
}

HRESULT VxnDirectPlayMsgHandler::Call(DWORD id, void* message) const {
  return mHandler != nullptr ? mHandler(mContext, id, message) : S_OK;
}

HRESULT VxnDirectPlayMsgHandler::DispatchMsg(DWORD id, void* message, bool marshal) {
  if (!marshal || std::this_thread::get_id() == mOwner) return Call(id, message);
  std::unique_lock lock(mMutex);
  // One marshalled message at a time.
  if (!mDelivered.wait_for(lock, kMarshalWait, [this] { return !mPending; })) return kResultFailure;
  mPending = true;
  mPendingId = id;
  mPendingMessage = message;
  mPendingResult = S_OK;
  const CFRunLoopTimerContext context{this};
  // Fire date 0 is long past and interval 0 means no repeat, so the timer is due once, as soon as
  // the owner's loop turns.
  mDelivery = CFRunLoopTimerCreate(0, 0, &DeliverPending, &context);
  CFRunLoopAddTimer(mOwnerLoop, mDelivery);
  const bool delivered = mDelivered.wait_for(lock, kMarshalWait, [this] { return mPendingMessage == nullptr; });
  CFRunLoopTimerInvalidate(mDelivery);
  CFRelease(mDelivery);
  mDelivery = nullptr;
  if (!delivered) {
    // Emptying the slot makes a late DeliverPending return early instead of using a message whose
    // sender has already gone on.
    mPending = false;
    mPendingMessage = nullptr;
    mDelivered.notify_all();
    return kResultFailure;
  }
  const HRESULT result = mPendingResult;
  // Cleared after the result is read, since the next sender may then overwrite mPendingResult.
  mPending = false;
  mDelivered.notify_all();
  return result;
}

void VxnDirectPlayMsgHandler::DeliverPending(CFRunLoopTimerRef, void* handler) {
  auto* self = static_cast<VxnDirectPlayMsgHandler*>(handler);
  std::lock_guard lock(self->mMutex);
  if (!self->mPending || self->mPendingMessage == nullptr) return;
  // The mutex stays held while the handler runs, so a sender whose wait expires can't return and
  // invalidate the message mid-call.
  self->mPendingResult = self->Call(self->mPendingId, self->mPendingMessage);
  self->mPendingMessage = nullptr;
  self->mDelivered.notify_all();
}

HRESULT VxnDirectPlayMsgHandler::DispatchReceiveDataMsg(CNetworkMessage* message) {
  DPNMSG_RECEIVE receive{};
  receive.dwSize = sizeof receive;
  receive.dpnidSender = message->GetMsgFrom();
  receive.pReceiveData = static_cast<uint8_t*>(const_cast<void*>(message->GetData()));
  receive.dwReceiveDataSize = static_cast<DWORD>(message->GetDataSize());
  receive.hBufferHandle = message;
  return Call(DPN_MSGID_RECEIVE, &receive);
}

void VxnDirectPlayMsgHandler::DispatchReturnBufferMsg(void* buffer, void* context, bool marshal) {
  DPNMSG_RETURN_BUFFER message{sizeof(DPNMSG_RETURN_BUFFER), S_OK, buffer, context};
  DispatchMsg(DPN_MSGID_RETURN_BUFFER, &message, marshal);
}

HRESULT VxnDirectPlayMsgHandler::ReturnBuffer(void* handle) {
  delete static_cast<CNetworkMessage*>(handle);
  return S_OK;
}

}  // namespace Vexilon
