#include "VxnDirectPlayMsgHandler.h"

namespace Vexilon {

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
  if (!mDelivered.wait_for(lock, kMarshalWait, [this] { return mPendingMessage == nullptr; })) {
    mPending = false;
    mPendingMessage = nullptr;
    mDelivered.notify_all();
    return kResultFailure;
  }
  const HRESULT result = mPendingResult;
  mPending = false;
  mDelivered.notify_all();
  return result;
}

void VxnDirectPlayMsgHandler::DeliverPending() {
  std::lock_guard lock(mMutex);
  if (!mPending || mPendingMessage == nullptr) return;
  mPendingResult = Call(mPendingId, mPendingMessage);
  mPendingMessage = nullptr;
  mDelivered.notify_all();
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
