/*
 * Turns message server events into DirectPlay 8 messages for the application's handler, and the
 * application's calls into message server calls. Host sets up the advert, the server and the
 * watch, in that order; from then on HandleMessage receives what the watch reads, while
 * UpdateResponse and JoinRequest are called back for adverts and join attempts. Joins and
 * departures add and remove the connection records that the sends, counters and lookups use. Close
 * undoes Host and reports the end of each player and of the session.
 */
#include "VxnDirectPlayServer.h"

#include <algorithm>
#include <cstring>

namespace Vexilon {

namespace {

const char* const kUnknownClient = "Unknown Client";

}  // namespace

VxnDirectPlayServer::~VxnDirectPlayServer() {
  // The watch goes first because its callback uses the server and the records. Unlike Close,
  // destruction sends the handler nothing.
  mWatch.Stop();
  mService.Unregister();
  mServer.Stop();
}

HRESULT VxnDirectPlayServer::Initialize(PFNDPNMESSAGEHANDLER handler, void* context) {
  mHandler.SetHandler(handler, context);
  return S_OK;
}

HRESULT VxnDirectPlayServer::Host(const DPN_APPLICATION_DESC& description, IDirectPlay8Address& device) {
  DWORD port = 0;
  const HRESULT result = ReadPort(device, port);
  if (result != S_OK) return result;
  mServerInfo = ConvertToServerInfo(description);
  mServerInfo.instance = HostInstanceGuid(LocalAddress(), static_cast<uint16_t>(port));
  mPassword = WideCopy(description.pwszPassword != nullptr ? CString(description.pwszPassword) : CString());
  // The name is read back from the converted record, so the service and the message server use the
  // same text as the advert.
  const CString name(mServerInfo.sessionName.data());
  auto record = WriteServerInfo(mServerInfo);
  if (mService.Register(LocalAddress(), static_cast<uint16_t>(port), ServiceIdOf(description.guidApplication), name,
                        &UpdateResponse, this, record.size(), record.data()) != 0) {
    return DPERR_CANNOTCREATESERVER;
  }
  if (mServer.Start(static_cast<uint16_t>(port), description.dwMaxPlayers, name, CString(mPassword.data()), 0,
                    &JoinRequest, this) != 0) {
    // Each failure undoes the steps that had succeeded, latest first, so a failed Host leaves no
    // advert and no running server.
    mService.Unregister();
    return DPERR_CANNOTCREATESERVER;
  }
  if (!mWatch.Start()) {
    mServer.Stop();
    mService.Unregister();
    return DPERR_CANNOTCREATESERVER;
  }
  return S_OK;
}

void VxnDirectPlayServer::UpdateResponse(void* server, unsigned long size, void* record) {
  auto* self = static_cast<VxnDirectPlayServer*>(server);
  // During a send the record goes out as it stands, without asking the handler for response data.
  if (self->mSending) return;
  auto bytes = static_cast<uint8_t*>(record);
  std::optional<ServerInfo> advertised = ReadServerInfo({bytes, size});
  if (!advertised) return;
  DPNMSG_ENUM_HOSTS_QUERY query{};
  query.dwSize = sizeof query;
  query.dwMaxResponseDataSize = kMaxResponseData;
  if (self->mHandler.DispatchMsg(DPN_MSGID_ENUM_HOSTS_QUERY, &query, true) == S_OK) {
    // A response above kMaxResponseData is left out and the record stays unchanged, but its buffer
    // is still handed back below.
    if (query.dwResponseDataSize <= kMaxResponseData && query.pvResponseData != nullptr) {
      advertised->responseSize = query.dwResponseDataSize;
      std::memcpy(advertised->response.data(), query.pvResponseData, query.dwResponseDataSize);
      const auto rewritten = WriteServerInfo(*advertised);
      // The new record is written over the one passed in, which is how the advert picks up the
      // response.
      std::copy(rewritten.begin(), rewritten.end(), bytes);
    }
    if (query.pvResponseData != nullptr) {
      self->mHandler.DispatchReturnBufferMsg(query.pvResponseData, query.pvResponseContext, true);
    }
  }
}

bool VxnDirectPlayServer::JoinRequest(void* server, unsigned long size, const void* data,
                                      MsgDataJoinResponse& response) {
  auto* self = static_cast<VxnDirectPlayServer*>(server);
  // A join that arrives during a send is refused outright, and the handler doesn't hear of it.
  if (self->mSending) return false;
  DPNMSG_INDICATE_CONNECT indication{};
  indication.dwSize = sizeof indication;
  indication.pvUserConnectData = const_cast<void*>(data);
  indication.dwUserConnectDataSize = static_cast<DWORD>(size);
  const bool accepted = self->mHandler.DispatchMsg(DPN_MSGID_INDICATE_CONNECT, &indication, true) == S_OK;
  if (indication.pvReplyData != nullptr) {
    // The reply is cut to kMaxJoinResponseData and copied before the handler gets its buffer back.
    // This also happens for a refused join, so the reply can carry a reason.
    response.size = std::min<uint32_t>(indication.dwReplyDataSize, kMaxJoinResponseData);
    std::memcpy(response.data, indication.pvReplyData, response.size);
    self->mHandler.DispatchReturnBufferMsg(indication.pvReplyData, indication.pvReplyContext, true);
  }
  return accepted;
}

bool VxnDirectPlayServer::HandleMessage(CNetworkMessage* message) {
  switch (message->GetMsgID()) {
    case kMsgIDClientJoined: {
      if (message->GetDataSize() < sizeof(MsgDataClientJoined)) return false;
      const DPNID player = message->GetDataClientJoined()->id;
      // The record is made before the handler is told, so the handler can already look up the new
      // player's name and address.
      AddConnection(player);
      // -2 means no host player yet, so the first player to join takes that place.
      if (mHostPlayer == -2) mHostPlayer = player;
      DPNMSG_CREATE_PLAYER created{sizeof(DPNMSG_CREATE_PLAYER), player, nullptr};
      mHandler.DispatchMsg(DPN_MSGID_CREATE_PLAYER, &created, false);
      return false;
    }
    case kMsgIDClientLeft: {
      if (message->GetDataSize() < sizeof(MsgDataClientLeft)) return false;
      const MsgDataClientLeft& left = *message->GetDataClientLeft();
      DispatchDestroyPlayer(mHandler, left.id, DestroyReasonOf(left.reason));
      // Erased after the dispatch, so the handler can still look up the departing player while it
      // is being told.
      mConnections.erase(left.id);
      return false;
    }
    case kMsgIDGameTerminated:
      DispatchTerminateSession(mHandler, DPNERR_CONNECTIONLOST);
      return false;
    case kMsgIdApplicationData: {
      const EntityID sender = message->GetMsgFrom();
      // Sender and size are read before the dispatch, because the handler may give the buffer back
      // with ReturnBuffer, which deletes the message.
      const auto size = static_cast<DWORD>(message->GetDataSize());
      const bool kept = mHandler.DispatchReceiveDataMsg(message) == DPNSUCCESS_PENDING;
      if (Connection* connection = sender != -1 ? FindConnection(sender) : nullptr) {
        connection->info.dwBytesReceivedGuaranteed += size;
        connection->info.dwPacketsReceivedGuaranteed += 1;
        connection->info.dwMessagesReceived += 1;
      }
      return kept;
    }
    default:
      return false;
  }
}

void VxnDirectPlayServer::AddConnection(DPNID player) {
  auto connection = std::make_unique<Connection>();
  connection->id = player;
  connection->info.dwSize = sizeof(DPN_CONNECTION_INFO);
  ClientInfo client;
  // If the lookup fails, the player still gets a record, with an empty address and the fallback
  // name.
  if (mServer.GetClientInfo(player, client) == 0) {
    connection->nameText = client.name;
    connection->address = client.ipAddress;
  }
  if (connection->nameText.IsEmpty()) connection->nameText = CString(kUnknownClient);
  // The wide copy lives in the record because GetClientInfo hands out a pointer to it.
  connection->name = WideCopy(connection->nameText);
  // A record already held under this id is replaced, which starts its counters again from zero.
  mConnections[player] = std::move(connection);
}

VxnDirectPlayServer::Connection* VxnDirectPlayServer::FindConnection(DPNID player) const {
  auto found = mConnections.find(player);
  return found != mConnections.end() ? found->second.get() : nullptr;
}

const CString* VxnDirectPlayServer::GetPlayerAddress(DPNID player) const {
  const Connection* connection = FindConnection(player);
  return connection != nullptr ? &connection->address : nullptr;
}

const CString* VxnDirectPlayServer::GetPlayerName(DPNID player) const {
  const Connection* connection = FindConnection(player);
  return connection != nullptr ? &connection->nameText : nullptr;
}

HRESULT VxnDirectPlayServer::SendTo(DPNID player, DWORD flags, DWORD size, const void* data) {
  // While the message server sends, its join and advert callbacks are
  // answered without the handler, which may be the one sending from inside
  // a dispatch.
  mSending = true;
  unsigned long delivery = 0;
  if ((flags & DPNSEND_GUARANTEED) != 0) delivery |= kSendFlagGuaranteed;
  if ((flags & DPNSEND_NOLOOPBACK) != 0) delivery |= kSendFlagNotToSelf;
  const OSStatus status = mServer.SendMessageTo(player, delivery, kMsgIdApplicationData, size, data);
  mSending = false;
  if (status != 0) return DPNERR_NOCONNECTION;
  // A recipient without a record is sent to but not counted. For example, 100 guaranteed bytes at
  // low priority add 100 to dwBytesSentGuaranteed, 1 to dwPacketsSentGuaranteed and 1 to
  // dwMessagesTransmittedLowPriority. The priority affects these counters and isn't passed to the
  // message server.
  if (Connection* connection = FindConnection(player)) {
    DPN_CONNECTION_INFO& info = connection->info;
    const bool guaranteed = (flags & DPNSEND_GUARANTEED) != 0;
    (guaranteed ? info.dwBytesSentGuaranteed : info.dwBytesSentNonGuaranteed) += size;
    (guaranteed ? info.dwPacketsSentGuaranteed : info.dwPacketsSentNonGuaranteed) += 1;
    if ((flags & DPNSEND_PRIORITY_LOW) != 0) {
      ++info.dwMessagesTransmittedLowPriority;
    } else if ((flags & DPNSEND_PRIORITY_HIGH) != 0) {
      ++info.dwMessagesTransmittedHighPriority;
    } else {
      ++info.dwMessagesTransmittedNormalPriority;
    }
  }
  return S_OK;
}

HRESULT VxnDirectPlayServer::GetClientInfo(DPNID player, DPN_PLAYER_INFO* info, DWORD& size) {
  if (player == mHostPlayer) return DPNERR_INVALIDPLAYER;
  const DWORD needed = sizeof(DPN_PLAYER_INFO);
  if (info == nullptr || size < needed) {
    // A null info is a question about the size and succeeds; a buffer that is too small fails.
    // Both store the needed size, and both are answered before the player is looked up.
    const bool asked = info == nullptr;
    size = needed;
    return asked ? S_OK : DPNERR_BUFFERTOOSMALL;
  }
  Connection* connection = FindConnection(player);
  if (connection == nullptr) return DPNERR_INVALIDPLAYER;
  *info = {};
  info->dwSize = needed;
  info->dwInfoFlags = DPNINFO_NAME | DPNINFO_DATA;
  // The name belongs to the connection record, so the pointer is good until that record is erased
  // or replaced.
  info->pwszName = connection->name.data();
  return S_OK;
}

HRESULT VxnDirectPlayServer::GetConnectionInfo(DPNID player, DPN_CONNECTION_INFO& info) const {
  // The caller must set dwSize before the call, since a structure of another size is rejected
  // before anything is written.
  if (info.dwSize != sizeof(DPN_CONNECTION_INFO)) return kResultInvalidArgument;
  const Connection* connection = FindConnection(player);
  if (connection == nullptr) return DPNERR_INVALIDPLAYER;
  info = connection->info;
  return S_OK;
}

HRESULT VxnDirectPlayServer::GetSendQueueInfo(DPNID player, DWORD* messages, DWORD* bytes) {
  uint32_t waitingMessages = 0, waitingBytes = 0;
  // The host player skips the query and reports zeros. On failure neither output is written, and
  // either pointer may be null.
  if (player != mHostPlayer && mServer.GetSendQueue(player, waitingMessages, waitingBytes) != 0) {
    return DPNERR_INVALIDPLAYER;
  }
  if (messages != nullptr) *messages = waitingMessages;
  if (bytes != nullptr) *bytes = waitingBytes;
  return S_OK;
}

HRESULT VxnDirectPlayServer::GetAppInfo(DPN_APPLICATION_DESC& description) {
  ConvertToAppDesc(mServerInfo, description);
  // The stored copy counts its terminator, so size 1 is an empty password and is reported as null.
  // The pointer refers to this object's own buffer.
  description.pwszPassword = mPassword.size() > 1 ? mPassword.data() : nullptr;
  return S_OK;
}

HRESULT VxnDirectPlayServer::RemoveClient(DPNID player) {
  // The connection record stays for now; HandleMessage erases it when the matching
  // kMsgIDClientLeft arrives.
  mServer.RemoveClient(player);
  return S_OK;
}

HRESULT VxnDirectPlayServer::Close() {
  mWatch.Stop();
  mService.Unregister();
  mServer.Stop();
  for (const auto& [player, connection] : mConnections) {
    DispatchDestroyPlayer(mHandler, player, DPNDESTROYPLAYERREASON_SESSIONTERMINATED);
  }
  // Cleared after the loop, so the handler can still look up players while it is told of their
  // end.
  mConnections.clear();
  DispatchTerminateSession(mHandler, DPNERR_HOSTTERMINATEDSESSION);
  // Back to no host player, so the first to join a later session takes the place.
  mHostPlayer = -2;
  return S_OK;
}

}  // namespace Vexilon
