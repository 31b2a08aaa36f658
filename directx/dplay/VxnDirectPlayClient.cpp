/*
 * Browses for advertised sessions and joins one, reporting each event to a DirectPlay 8 style
 * message handler. mState decides what is allowed: browsing starts only from idle, and connecting
 * ends any browsing. While browsing, a timer runs DoTask, which turns the service list into host
 * responses; after Connect, the incoming messages go through HandleMessage, which completes the
 * join and passes on data. The handler has to be set with Initialize before either begins.
 */
#include "VxnDirectPlayClient.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "CInternetUtilities.h"
#include "ServerInfo.h"

namespace Vexilon {

namespace {

constexpr double kBrowseInterval = 1.0;
constexpr EntityID kHostOnly = -1;

}  // namespace

// The timer goes first, so that DoTask cannot run while the rest is being taken down.
VxnDirectPlayClient::~VxnDirectPlayClient() {
  RemoveTimer();
  mWatch.Stop();
  mService.StopBrowsing();
  mServer.Disconnect();
}

HRESULT VxnDirectPlayClient::Initialize(PFNDPNMESSAGEHANDLER handler, void* context) {
  mHandler.SetHandler(handler, context);
  return S_OK;
}

// DPNSUCCESS_PENDING means that browsing has begun; hosts are reported later from the timer. On
// failure the state stays idle and no timer is installed.
HRESULT VxnDirectPlayClient::StartBrowsing(void* context) {
  if (mState != kIdle) return DPNERR_ALREADYCONNECTED;
  if (mService.StartBrowsing(nullptr) != 0) return DPERR_UNAVAILABLE;
  InstallTimer(0, kBrowseInterval, GetCurrentEventLoop());
  mBrowseContext = context;
  mState = kBrowsing;
  return DPNSUCCESS_PENDING;
}

void VxnDirectPlayClient::EndBrowsing() {
  RemoveTimer();
  mService.StopBrowsing();
  mBrowseContext = nullptr;
  mState = kIdle;
}

HRESULT VxnDirectPlayClient::StopBrowsing() {
  if (mState != kBrowsing) return DPNERR_CANNOTCANCEL;
  EndBrowsing();
  return S_OK;
}

// Adverts that are not exactly one record are skipped.
void VxnDirectPlayClient::ReportSessions() {
  // One cleared address serves as the device address in every response of this pass.
  IDirectPlay8Address* device = MakeHostAddress(CString(), 0);
  device->Clear();
  for (const ServiceRecord* service : mService.LockServiceList()) {
    if (service->data == nullptr) continue;
    // The description built below points into this record, so the handler may use the name and
    // data only during its call.
    std::optional<ServerInfo> info = ReadServerInfo(std::span(service->data, service->dataSize));
    if (!info) continue;
    DPN_APPLICATION_DESC description{};
    ConvertToAppDesc(*info, description);
    IDirectPlay8Address* sender = MakeHostAddress(CInternetUtilities::ConvertIPAddress(service->address), service->port);
    DPNMSG_ENUM_HOSTS_RESPONSE response{};
    response.dwSize = sizeof response;
    response.pAddressSender = sender;
    response.pAddressDevice = device;
    response.pApplicationDescription = &description;
    response.pvResponseData = info->responseSize > 0 ? info->response.data() : nullptr;
    response.dwResponseDataSize = info->responseSize;
    response.pvUserContext = mBrowseContext;
    mHandler.DispatchMsg(DPN_MSGID_ENUM_HOSTS_RESPONSE, &response, false);
    sender->Release();
    // The handler may have stopped browsing or begun to connect. Leaving by break and not by
    // return still unlocks the list and releases the device address.
    if (mState != kBrowsing) break;
  }
  mService.UnlockServiceList();
  device->Release();
}

// The address is resolved before anything changes, so a host name that cannot be resolved leaves a
// running enumeration going.
HRESULT VxnDirectPlayClient::Connect(const DPN_APPLICATION_DESC& description, IDirectPlay8Address& host, DWORD size,
                                     const void* data, void* context) {
  CString hostName;
  DWORD port = 0;
  HRESULT result = ReadHostName(host, hostName);
  if (result == S_OK) result = ReadPort(host, port);
  if (result != S_OK) return result;
  const auto address = CInternetUtilities::ConvertIPAddress(hostName, true);
  if (address == 0) return DPERR_NONAMESERVERFOUND;
  if (mState == kBrowsing) EndBrowsing();
  mState = kConnecting;
  // Clears the reply of an earlier attempt, so that it cannot be reported with this one.
  mJoinResponse = {};
  const CString password = description.pwszPassword != nullptr ? CString(description.pwszPassword) : CString();
  if (mServer.Connect(address, static_cast<uint16_t>(port), CString(mPlayerName.data()), password, 0, size, data) !=
      0) {
    mState = kIdle;
    return DPERR_CONNECTIONLOST;
  }
  // Without the watch the join cannot go on, so the connection just made is undone and the client
  // is idle again.
  if (!mWatch.Start()) {
    mServer.Disconnect();
    mState = kIdle;
    return DPERR_CONNECTIONLOST;
  }
  mConnectContext = context;
  return DPNSUCCESS_PENDING;
}

// Cancels a join still in progress; no DPN_MSGID_CONNECT_COMPLETE is dispatched from here.
HRESULT VxnDirectPlayClient::StopConnect() {
  if (mState != kConnecting) return DPNERR_CANNOTCANCEL;
  mState = kIdle;
  mWatch.Stop();
  mServer.Disconnect();
  mConnectContext = nullptr;
  return S_OK;
}

// A closed client is idle again, so that it can browse and join anew.
HRESULT VxnDirectPlayClient::Close() {
  // Unlike StopBrowsing and StopConnect this works in any state, so it undoes whatever may be
  // running.
  RemoveTimer();
  mWatch.Stop();
  if (mState == kBrowsing) mService.StopBrowsing();
  mState = kIdle;
  mBrowseContext = nullptr;
  mServer.Disconnect();
  mConnectContext = nullptr;
  return S_OK;
}

void VxnDirectPlayClient::DoTask() {
  if (mState == kBrowsing) ReportSessions();
}

// True tells the caller that the message was kept. That happens only for application data whose
// handler answered DPNSUCCESS_PENDING; the other messages are finished with on return.
bool VxnDirectPlayClient::HandleMessage(CNetworkMessage* message) {
  switch (message->GetMsgID()) {
    case kMsgIDJoinResponse: {
      mJoinResponse = {};
      // A short message leaves the remaining fields zero and a long one is cut. The size it claims
      // is then capped, as CompleteConnection passes it on as the length of the reply data.
      const size_t size = std::min(message->GetDataSize(), sizeof mJoinResponse);
      if (size > 0) std::memcpy(&mJoinResponse, message->GetData(), size);
      mJoinResponse.size = std::min<uint32_t>(mJoinResponse.size, kMaxJoinResponseData);
      return false;
    }
    case kMsgIDJoinApproved:
    case kMsgIDJoinDenied:
      CompleteConnection(message, message->GetMsgID() == kMsgIDJoinApproved);
      return false;
    case kMsgIDClientLeft: {
      // Too short a message is ignored before its fields are read.
      if (message->GetDataSize() < sizeof(MsgDataClientLeft)) return false;
      const MsgDataClientLeft& left = *message->GetDataClientLeft();
      DispatchDestroyPlayer(mHandler, left.id, DestroyReasonOf(left.reason));
      return false;
    }
    case kMsgIDGameTerminated:
      // The state is idle before the handler hears of it, so the handler finds a client that can
      // browse or join again.
      mState = kIdle;
      DispatchTerminateSession(mHandler, DPNERR_CONNECTIONLOST);
      return false;
    case kMsgIdApplicationData:
      return mHandler.DispatchReceiveDataMsg(message) == DPNSUCCESS_PENDING;
    default:
      return false;
  }
}

// The approval message must be dispatched before the completion: the handler learns its player ID
// from the first and acts on it at the second. The state is already settled when either arrives.
void VxnDirectPlayClient::CompleteConnection(CNetworkMessage* message, bool approved) {
  mState = approved ? kConnected : kIdle;
  mHandler.DispatchMsg(kMsgIdJoinApproval, message, false);
  DPNMSG_CONNECT_COMPLETE complete{};
  complete.dwSize = sizeof complete;
  complete.pvUserContext = mConnectContext;
  complete.hResultCode = approved ? S_OK : DPNERR_HOSTREJECTEDCONNECTION;
  complete.pvApplicationReplyData = mJoinResponse.size > 0 ? mJoinResponse.data : nullptr;
  complete.dwApplicationReplyDataSize = mJoinResponse.size;
  mHandler.DispatchMsg(DPN_MSGID_CONNECT_COMPLETE, &complete, false);
}

HRESULT VxnDirectPlayClient::SendTo(DPNID to, DWORD flags, DWORD size, const void* data) {
  unsigned long delivery = 0;
  if ((flags & DPNSEND_GUARANTEED) != 0) delivery |= kSendFlagGuaranteed;
  if ((flags & DPNSEND_NOLOOPBACK) != 0) delivery |= kSendFlagNotToSelf;
  return mServer.SendMessageTo(to, delivery, kMsgIdApplicationData, size, data) == 0 ? S_OK : DPNERR_NOCONNECTION;
}

// Answers only while connected, and asks for the queue towards the host. The outputs are untouched
// on failure, and either may be null.
HRESULT VxnDirectPlayClient::GetSendQueueInfo(DWORD* messages, DWORD* bytes) const {
  uint32_t waitingMessages = 0, waitingBytes = 0;
  if (mState != kConnected || mServer.GetSendQueue(kHostOnly, waitingMessages, waitingBytes) != 0) {
    return DPNERR_NOCONNECTION;
  }
  if (messages != nullptr) *messages = waitingMessages;
  if (bytes != nullptr) *bytes = waitingBytes;
  return S_OK;
}

// Clears everything first, so a part whose flag is not set ends up empty instead of keeping its
// old value. Connect sends the name, so it has to be set before joining.
HRESULT VxnDirectPlayClient::SetClientInfo(const DPN_PLAYER_INFO& info) {
  mPlayerName = {};
  mPlayerData = {};
  mPlayerDataSize = 0;
  mInfoFlags = info.dwInfoFlags;
  mPlayerFlags = info.dwPlayerFlags;
  if ((info.dwInfoFlags & DPNINFO_NAME) != 0 && info.pwszName != nullptr) {
    for (size_t i = 0; i < kMaxPlayerNameUnits && info.pwszName[i] != 0; ++i) mPlayerName[i] = info.pwszName[i];
  }
  if ((info.dwInfoFlags & DPNINFO_DATA) != 0 && info.pvData != nullptr) {
    // Longer data is cut to kMaxPlayerData, and the stored size is the cut one.
    mPlayerDataSize = std::min(info.dwDataSize, kMaxPlayerData);
    std::memcpy(mPlayerData.data(), info.pvData, mPlayerDataSize);
  }
  return S_OK;
}

}  // namespace Vexilon
