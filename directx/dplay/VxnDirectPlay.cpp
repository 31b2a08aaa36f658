/*
 * Offers DirectPlay 4 style session calls on top of one embedded server and one embedded client,
 * with mHosting choosing which of them a call goes to. Their callbacks, DoServerMsg and
 * DoClientMsg, turn incoming messages into player records, session reports and entries of mQueue,
 * which Receive takes out again. A joiner browses with EnumSessions, opens a session it has seen
 * and then calls CreatePlayer; a host goes straight to Open and CreatePlayer. Open only starts a
 * join: CreatePlayer waits until a callback has set mLocalPlayer or mConnectFailed.
 */
#include "VxnDirectPlay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CInternetUtilities.h"
#include "MainThreadIdle.h"
#include "WinKernel.h"

namespace Vexilon {

namespace {

// Stands in mLocalPlayer until a callback names the local player. It cannot be 0, because
// GetPlayerAddress and GetMessageQueue give 0 a meaning of its own.
constexpr DPID kNoPlayer = static_cast<DPID>(-2);
// Where SendEx sends what is addressed to DPID_SERVERPLAYER.
constexpr EntityID kHostEntity = -1;
const char* const kTcpIpConnectionName = "Internet TCP/IP Connection For DirectPlay";

std::string Narrow(const WCHAR* text) { return text != nullptr ? CString(text).GetNarrow() : std::string(); }

std::vector<WCHAR> Wide(const std::string& text) { return WideCopy(CString(text.c_str())); }

// Three flags have a counterpart here and in SessionFlagsOf; other bits are dropped, so a flag
// must be added to both to survive the round trip.
DWORD AppFlagsOf(DWORD sessionFlags) {
  DWORD flags = 0;
  if ((sessionFlags & DPSESSION_CLIENTSERVER) != 0) flags |= DPNSESSION_CLIENT_SERVER;
  if ((sessionFlags & DPSESSION_MIGRATEHOST) != 0) flags |= DPNSESSION_MIGRATE_HOST;
  if ((sessionFlags & DPSESSION_PASSWORDREQUIRED) != 0) flags |= DPNSESSION_REQUIREPASSWORD;
  return flags;
}

DWORD SessionFlagsOf(DWORD appFlags) {
  DWORD flags = 0;
  if ((appFlags & DPNSESSION_CLIENT_SERVER) != 0) flags |= DPSESSION_CLIENTSERVER;
  if ((appFlags & DPNSESSION_MIGRATE_HOST) != 0) flags |= DPSESSION_MIGRATEHOST;
  if ((appFlags & DPNSESSION_REQUIREPASSWORD) != 0) flags |= DPSESSION_PASSWORDREQUIRED;
  return flags;
}

// Copies the raw memory of the record, so it suits plain structures without pointers to data that
// may go away.
template <typename Record>
std::vector<uint8_t> BytesOf(const Record& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  return {bytes, bytes + sizeof record};
}

}  // namespace

double VxnDirectPlay::sPlayerWait = VxnDirectPlay::kDefaultPlayerWait;

HRESULT CopyAddressText(const std::string& text, void* buffer, DWORD* size) {
  if (size == nullptr) return DPERR_INVALIDPARAMS;
  const auto needed = static_cast<DWORD>(text.size() + 1);
  const DWORD given = *size;
  *size = needed;
  if (buffer == nullptr || given < needed) return DPERR_BUFFERTOOSMALL;
  std::memcpy(buffer, text.c_str(), needed);
  return S_OK;
}

std::string LocalAddressText() { return CInternetUtilities::ConvertIPAddress(LocalAddress()).GetNarrow(); }

// Both sides keep this object's address as their callback context, so it must stay where it is for
// its whole life.
VxnDirectPlay::VxnDirectPlay() {
  mServer.Initialize(&DoServerMsg, this);
  mClient.Initialize(&DoClientMsg, this);
  Reset();
}

// Closing here hands the queued buffers back while the server and client members still exist.
VxnDirectPlay::~VxnDirectPlay() { Close(); }

// Gives the state of a fresh object, for the constructor and for Close. The host address and port
// from InitializeConnection are left alone, so the object can open a session again without another
// call to it.
void VxnDirectPlay::Reset() {
  for (QueuedMessage& message : mQueue) {
    // Application data still belongs to the message layer and has to go back to it; system
    // messages have no handle and are freed with the queue.
    if (message.bufferHandle != nullptr) VxnDirectPlayMsgHandler::ReturnBuffer(message.bufferHandle);
  }
  mQueue.clear();
  mLocalPlayer = kNoPlayer;
  mApprovedPlayer = kNoPlayer;
  mPlayerName.clear();
  mReceiveEvent = nullptr;
  mHosting = false;
  mConnectFailed = false;
  mFilterApplication = {};
  mEnumCallback = nullptr;
  mEnumContext = nullptr;
  mEnumFlags = 0;
  mEnumerating = false;
  mServerPlayerReported = false;
  mSessions.clear();
  mPlayers.clear();
  mSessionFlags = 0;
  std::fill(std::begin(mUser), std::end(mUser), 0);
}

// What closing queues is dropped with the queue, so the caller's event,
// which may be gone by now, is not signalled for it.
HRESULT VxnDirectPlay::Close() {
  mReceiveEvent = nullptr;
  // This choice has to come before Reset, which clears mHosting.
  if (mHosting) {
    mServer.Close();
  } else {
    mClient.Close();
  }
  Reset();
  return S_OK;
}

HRESULT VxnDirectPlay::InitializeConnection(const void* connection) {
  if (connection == nullptr) return DPERR_INVALIDPARAMS;
  const std::string text(static_cast<const char*>(connection));
  const size_t colon = text.find(':');
  mHostAddress = text.substr(0, colon);
  mPort = colon == std::string::npos ? 0 : static_cast<DWORD>(std::strtoul(text.c_str() + colon + 1, nullptr, 10));
  return S_OK;
}

// Reports a single connection, TCP/IP, with four zero bytes as its data. The data and the name are
// locals, so the callback must copy what it wants to keep.
HRESULT VxnDirectPlay::EnumConnections(LPDPENUMCONNECTIONSCALLBACK callback, void* context) {
  if (callback == nullptr) return DPERR_INVALIDPARAMS;
  uint8_t connection[4] = {};
  std::string shortName(kTcpIpConnectionName);
  const DPNAME name{sizeof(DPNAME), 0, shortName.data(), nullptr};
  callback(&DPSPGUID_TCPIP, connection, sizeof connection, &name, 0, context);
  return S_OK;
}

// Starts browsing and returns at once; sessions reach the callback later, as the client's timer
// delivers adverts to HandleEnumeratedHost. The callback, context and filter are therefore kept in
// members until the next call or Close.
HRESULT VxnDirectPlay::EnumSessions(const DPSESSIONDESC2* description, LPDPENUMSESSIONSCALLBACK2 callback,
                                   void* context, DWORD flags) {
  if (description == nullptr || callback == nullptr) return DPERR_INVALIDPARAMS;
  // StartBrowsing refuses a client that is not idle, so the earlier enumeration has to end first.
  if (mEnumerating) mClient.StopBrowsing();
  mEnumerating = false;
  mEnumCallback = callback;
  mEnumContext = context;
  mEnumFlags = flags;
  mFilterApplication = description->guidApplication;
  if (mClient.StartBrowsing(this) != DPNSUCCESS_PENDING) return S_OK;
  mEnumerating = true;
  // Sessions seen by an earlier enumeration are reported when this one
  // asks for them.
  for (auto& [instance, session] : mSessions) {
    if (PassesFilter(session.description)) Report(session);
  }
  return S_OK;
}

// A session the running enumeration asks for: its application, with room
// when only available sessions are wanted, with a password when only those
// are (adverts carry only whether a password is needed, never the password).
bool VxnDirectPlay::PassesFilter(const DPSESSIONDESC2& session) const {
  if (session.guidApplication != mFilterApplication) return false;
  // A session with 8 of 8 players is left out here, one with 7 of 8 passes.
  if ((mEnumFlags & DPENUMSESSIONS_AVAILABLE) != 0 && session.dwCurrentPlayers >= session.dwMaxPlayers) return false;
  return (mEnumFlags & DPENUMSESSIONS_PASSWORDREQUIRED) == 0 || (session.dwFlags & DPSESSION_PASSWORDREQUIRED) != 0;
}

// Sessions already seen are not reported again, even with other counts.
void VxnDirectPlay::HandleEnumeratedHost(const DPNMSG_ENUM_HOSTS_RESPONSE& response) {
  const DPN_APPLICATION_DESC* app = response.pApplicationDescription;
  // The client repeats its list of adverts on each timer pass, so the instance GUID is what keeps
  // a session from being reported again and again.
  if (app == nullptr || response.pAddressSender == nullptr || mSessions.count(app->guidInstance) != 0) return;
  SessionInfo session;
  DPSESSIONDESC2& description = session.description;
  description.dwSize = sizeof description;
  description.dwFlags = SessionFlagsOf(app->dwFlags);
  description.guidInstance = app->guidInstance;
  description.guidApplication = app->guidApplication;
  description.dwMaxPlayers = app->dwMaxPlayers;
  description.dwCurrentPlayers = app->dwCurrentPlayers;
  // A session that fails is not remembered, so a later advert of it can still pass, for example
  // once a full session has room.
  if (!PassesFilter(description)) return;
  CString hostName;
  DWORD port = 0;
  if (ReadHostName(*response.pAddressSender, hostName) != S_OK || ReadPort(*response.pAddressSender, port) != S_OK) {
    return;
  }
  session.hostAddress = hostName.GetNarrow();
  session.port = port;
  session.name = Narrow(app->pwszSessionName);
  // The session is stored before it is reported, so that Open can find it by its instance GUID.
  Report(mSessions.emplace(app->guidInstance, std::move(session)).first->second);
}

// The callback gets copies of the description and name, so nothing it writes there reaches
// mSessions. The strings last only for the call, and the password is an empty string rather than
// null.
void VxnDirectPlay::Report(SessionInfo& session) {
  if (mEnumCallback == nullptr) return;
  DPSESSIONDESC2 description = session.description;
  std::string name = session.name;
  std::string password;
  description.lpszSessionNameA = name.data();
  description.lpszPasswordA = password.data();
  mEnumCallback(&description, nullptr, 0, mEnumContext);
}

HRESULT VxnDirectPlay::Open(const DPSESSIONDESC2* description, DWORD flags) {
  if (description == nullptr) return DPERR_INVALIDPARAMS;
  // Exactly DPOPEN_CREATE hosts; every other value joins.
  const bool hosting = flags == DPOPEN_CREATE;
  std::string address = mHostAddress, name;
  DWORD port = mPort;
  DPSESSIONDESC2 session = *description;
  if (hosting) {
    name = description->lpszSessionNameA != nullptr ? description->lpszSessionNameA : "";
  } else {
    // A joiner can open only a session already in mSessions, and uses the address, port and name
    // recorded there. The caller's description supplies just the instance GUID, password, flags
    // and user values.
    const auto found = mSessions.find(description->guidInstance);
    if (found == mSessions.end()) return DPERR_CANTCREATESESSION;
    address = found->second.hostAddress;
    port = found->second.port;
    session = found->second.description;
    name = found->second.name;
  }
  // A joiner gives the password its caller gave; the host checks it.
  const std::string password = description->lpszPasswordA != nullptr ? description->lpszPasswordA : "";
  // The application description points into these vectors, so they must live until Host or Connect
  // has returned.
  std::vector<WCHAR> wideName = Wide(name), widePassword = Wide(password);
  DPN_APPLICATION_DESC app{};
  app.dwSize = sizeof app;
  app.dwFlags = AppFlagsOf(session.dwFlags);
  app.guidInstance = session.guidInstance;
  app.guidApplication = session.guidApplication;
  app.dwMaxPlayers = session.dwMaxPlayers;
  app.dwCurrentPlayers = session.dwCurrentPlayers;
  app.pwszSessionName = wideName.data();
  app.pwszPassword = password.empty() ? nullptr : widePassword.data();
  // The flags and user values come from the caller's description even when joining; adverts do not
  // carry the user values. GetSessionDesc gives them back.
  mSessionFlags = description->dwFlags;
  mUser[0] = description->dwUser1;
  mUser[1] = description->dwUser2;
  mUser[2] = description->dwUser3;
  mUser[3] = description->dwUser4;
  IDirectPlay8Address* host = MakeHostAddress(CString(address.c_str()), port);
  HRESULT result;
  if (hosting) {
    mHosting = true;
    result = mServer.Host(app, *host);
    // A failed host must not leave later calls going to the server.
    if (result != S_OK) mHosting = false;
  } else {
    mEnumerating = false;
    // Normally this returns DPNSUCCESS_PENDING; the outcome comes later, as
    // DPN_MSGID_CONNECT_COMPLETE in DoClientMsg.
    result = mClient.Connect(app, *host, 0, nullptr, this);
  }
  host->Release();
  return result;
}

// Waits for the player that the session itself creates, rather than making one, so Open has to
// come first. If the player is already known, the loop is skipped and the call returns at once.
HRESULT VxnDirectPlay::CreatePlayer(DPID* player, const DPNAME* name, HANDLE event) {
  if (player == nullptr) return DPERR_INVALIDPARAMS;
  mConnectFailed = false;
  const EventTime deadline = GetCurrentEventTime() + sPlayerWait;
  // The server's or client's timers deliver the join meanwhile; each wakes
  // the idle main thread.
  for (EventTime now = GetCurrentEventTime(); mLocalPlayer == kNoPlayer && !mConnectFailed && now < deadline;
       now = GetCurrentEventTime()) {
    Wyndle::YieldWaitPass();
    // The yield may have delivered the join, so this is checked again before idling; otherwise the
    // thread could sleep although the answer is there.
    if (mLocalPlayer != kNoPlayer || mConnectFailed) break;
    Wyndle::IdleMainThread(deadline - now);
  }
  // A refused join and a silent host get different results, so the caller can tell them apart.
  if (mConnectFailed) return DPERR_CANTCREATEPLAYER;
  if (mLocalPlayer == kNoPlayer) return DPERR_TIMEOUT;
  *player = mLocalPlayer;
  mPlayerName = name != nullptr && name->lpszShortNameA != nullptr ? name->lpszShortNameA : "";
  // From here each queued message signals the caller's event. Messages queued earlier are still in
  // mQueue, where Receive finds them.
  mReceiveEvent = event;
  // The local flag makes GetMessageQueue pass over this player, as nothing waits to be sent to it.
  mPlayers.push_back({mLocalPlayer, mPlayerName, DPPLAYER_LOCAL});
  return S_OK;
}

// On the host this removes one client and the session goes on. On a joiner any player ID closes
// the whole session and clears the queue.
HRESULT VxnDirectPlay::DestroyPlayer(DPID player) {
  if (mHosting) return mServer.RemoveClient(static_cast<DPNID>(player));
  return Close();
}

// The name is copied for each call because DPNAME takes a writable pointer; it is gone once the
// callback returns.
HRESULT VxnDirectPlay::EnumPlayers(LPDPENUMPLAYERSCALLBACK2 callback, void* context) const {
  if (callback == nullptr) return DPERR_INVALIDPARAMS;
  for (const Player& player : mPlayers) {
    std::string shortName = player.name;
    const DPNAME name{sizeof(DPNAME), 0, shortName.data(), nullptr};
    callback(player.id, DPPLAYERTYPE_PLAYER, &name, player.flags, context);
  }
  return S_OK;
}

// The host first looks for an address its server has recorded. Failing that, and always on a
// joiner, only player 0 has an answer: this machine's own address.
HRESULT VxnDirectPlay::GetPlayerAddress(DPID player, void* address, DWORD* size) const {
  const CString* recorded = mHosting ? mServer.GetPlayerAddress(static_cast<DPNID>(player)) : nullptr;
  if (recorded != nullptr) return CopyAddressText(recorded->GetNarrow(), address, size);
  if (player != 0) return DPERR_INVALIDPLAYER;
  return CopyAddressText(LocalAddressText(), address, size);
}

// Fills one block: the structure, then the session name, then the password, each string with its
// terminator. As in CopyAddressText, the size is replaced by the needed one before the buffer is
// judged.
HRESULT VxnDirectPlay::GetSessionDesc(void* buffer, DWORD* size) {
  if (size == nullptr) return DPERR_INVALIDPARAMS;
  DPN_APPLICATION_DESC app{};
  std::string name = mPlayerName, password;
  if (mHosting) {
    mServer.GetAppInfo(app);
    name = Narrow(app.pwszSessionName);
    password = Narrow(app.pwszPassword);
  }
  // With the name "Arena" and no password this is the structure plus 6 plus 1 bytes.
  const auto needed = static_cast<DWORD>(sizeof(DPSESSIONDESC2) + name.size() + 1 + password.size() + 1);
  const DWORD given = *size;
  *size = needed;
  if (buffer == nullptr || given < needed) return DPERR_BUFFERTOOSMALL;
  std::memset(buffer, 0, needed);
  auto* bytes = static_cast<char*>(buffer);
  DPSESSIONDESC2 description{};
  description.dwSize = needed;
  description.dwFlags = mSessionFlags;
  if (mHosting) {
    description.dwFlags |= SessionFlagsOf(app.dwFlags);
    description.guidInstance = app.guidInstance;
    description.guidApplication = app.guidApplication;
    description.dwMaxPlayers = app.dwMaxPlayers;
    description.dwCurrentPlayers = app.dwCurrentPlayers;
  } else {
    description.dwCurrentPlayers = static_cast<DWORD>(mPlayers.size());
  }
  description.dwUser1 = mUser[0];
  description.dwUser2 = mUser[1];
  description.dwUser3 = mUser[2];
  description.dwUser4 = mUser[3];
  // The pointers lead into the caller's own buffer, so a copy of the block elsewhere would still
  // point at the first one.
  description.lpszSessionNameA = bytes + sizeof description;
  description.lpszPasswordA = description.lpszSessionNameA + name.size() + 1;
  std::memcpy(description.lpszSessionNameA, name.c_str(), name.size() + 1);
  std::memcpy(description.lpszPasswordA, password.c_str(), password.size() + 1);
  // The structure is built as a local and copied in, so the buffer needs no particular alignment.
  std::memcpy(buffer, &description, sizeof description);
  return S_OK;
}

// Takes the flags and nothing else; they show up in the next GetSessionDesc.
HRESULT VxnDirectPlay::SetSessionDesc(const DPSESSIONDESC2* description) {
  if (description == nullptr) return DPERR_INVALIDPARAMS;
  mSessionFlags = description->dwFlags;
  return S_OK;
}

// The sender is not used. Nothing is looped back to the sender, and of the caller's flags only
// DPSEND_GUARANTEED is passed on.
HRESULT VxnDirectPlay::SendEx(DPID, DPID to, DWORD flags, const void* data, DWORD size) {
  const DPNID target = to == DPID_SERVERPLAYER ? kHostEntity : static_cast<DPNID>(to);
  DWORD sendFlags = DPNSEND_NOLOOPBACK;
  if ((flags & DPSEND_GUARANTEED) != 0) sendFlags |= DPNSEND_GUARANTEED;
  return mHosting ? mServer.SendTo(target, sendFlags, size, data) : mClient.SendTo(target, sendFlags, size, data);
}

// For player 0 on the host, messages and bytes are maximised separately and may come from
// different players: queues of 3 messages with 100 bytes and 1 message with 900 bytes give 3 and
// 900.
HRESULT VxnDirectPlay::GetMessageQueue(DPID to, DWORD* messages, DWORD* bytes) {
  if (!mHosting) return mClient.GetSendQueueInfo(messages, bytes);
  if (to != 0) return mServer.GetSendQueueInfo(static_cast<DPNID>(to), messages, bytes);
  DWORD mostMessages = 0, mostBytes = 0;
  for (const Player& player : mPlayers) {
    DWORD waitingMessages = 0, waitingBytes = 0;
    // A player whose queue cannot be read is passed over, so it does not make the whole query
    // fail.
    if ((player.flags & DPPLAYER_LOCAL) != 0 ||
        mServer.GetSendQueueInfo(static_cast<DPNID>(player.id), &waitingMessages, &waitingBytes) != S_OK) {
      continue;
    }
    mostMessages = std::max(mostMessages, waitingMessages);
    mostBytes = std::max(mostBytes, waitingBytes);
  }
  if (messages != nullptr) *messages = mostMessages;
  if (bytes != nullptr) *bytes = mostBytes;
  return S_OK;
}

// When the buffer is missing or too small, the message stays at the front and its size is
// reported, so the caller can retry with a larger buffer and lose nothing.
HRESULT VxnDirectPlay::Receive(DPID* from, DPID* to, void* buffer, DWORD* size) {
  if (size == nullptr) return DPERR_INVALIDPARAMS;
  if (mQueue.empty()) return DPERR_NOMESSAGES;
  QueuedMessage& message = mQueue.front();
  const DWORD given = *size;
  *size = message.size;
  if (buffer == nullptr || given < message.size) return DPERR_BUFFERTOOSMALL;
  if (from != nullptr) *from = message.sender;
  if (to != nullptr) *to = mLocalPlayer;
  if (message.size > 0) std::memcpy(buffer, message.data, message.size);
  // The buffer goes back only after the copy, because message.data points into it.
  if (message.bufferHandle != nullptr) VxnDirectPlayMsgHandler::ReturnBuffer(message.bufferHandle);
  mQueue.pop_front();
  return S_OK;
}

void VxnDirectPlay::QueueSystemMessage(std::vector<uint8_t> block) {
  QueuedMessage& message = mQueue.emplace_back();
  message.block = std::move(block);
  // The pointer is taken after the block has moved into the queue entry. It stays good because
  // adding at the end or removing at the front of a deque does not move the other entries.
  message.data = message.block.data();
  message.size = static_cast<DWORD>(message.block.size());
  if (mReceiveEvent != nullptr) SetEvent(mReceiveEvent);
}

void VxnDirectPlay::QueueDestroyPlayer(DPID player) {
  DPMSG_DESTROYPLAYERORGROUP destroy{};
  destroy.dwType = DPSYS_DESTROYPLAYERORGROUP;
  destroy.dwPlayerType = DPPLAYERTYPE_PLAYER;
  destroy.dpId = player;
  QueueSystemMessage(BytesOf(destroy));
}

void VxnDirectPlay::QueueSessionLost() { QueueSystemMessage(BytesOf(DPMSG_SESSIONLOST{DPSYS_SESSIONLOST})); }

// What host and client do alike: received data waits in the queue with
// the buffer kept.
bool VxnDirectPlay::HandleCommonMsg(DWORD id, void* message) {
  if (id != DPN_MSGID_RECEIVE) return false;
  const auto& receive = *static_cast<DPNMSG_RECEIVE*>(message);
  // Returning true makes the callbacks answer DPNSUCCESS_PENDING, which keeps the buffer alive
  // until Receive or Reset returns it through the handle. The data is therefore queued without a
  // copy.
  QueuedMessage& queued = mQueue.emplace_back();
  queued.sender = static_cast<DPID>(receive.dpnidSender);
  queued.data = receive.pReceiveData;
  queued.size = receive.dwReceiveDataSize;
  queued.bufferHandle = receive.hBufferHandle;
  if (mReceiveEvent != nullptr) SetEvent(mReceiveEvent);
  return true;
}

// The server calls this with the context given in the constructor. Received data is dealt with
// first, since it alone is answered with DPNSUCCESS_PENDING.
HRESULT VxnDirectPlay::DoServerMsg(void* context, DWORD id, void* message) {
  auto* self = static_cast<VxnDirectPlay*>(context);
  if (self->HandleCommonMsg(id, message)) return DPNSUCCESS_PENDING;
  switch (id) {
    case DPN_MSGID_CREATE_PLAYER: {
      const auto player = static_cast<DPID>(static_cast<DPNMSG_CREATE_PLAYER*>(message)->dpnidPlayer);
      // The first player created after Open is taken as the host's own and ends the wait in
      // CreatePlayer, which adds it to mPlayers. Later ones are joiners and are added here.
      if (self->mLocalPlayer == kNoPlayer) {
        self->mLocalPlayer = player;
      } else {
        const CString* name = self->mServer.GetPlayerName(static_cast<DPNID>(player));
        self->mPlayers.push_back({player, name != nullptr ? name->GetNarrow() : "", 0});
      }
      break;
    }
    case DPN_MSGID_DESTROY_PLAYER: {
      const auto player = static_cast<DPID>(static_cast<DPNMSG_DESTROY_PLAYER*>(message)->dpnidPlayer);
      self->QueueDestroyPlayer(player);
      // A player who left is no longer one of the session's.
      self->mPlayers.remove_if([player](const Player& record) { return record.id == player; });
      break;
    }
    case DPN_MSGID_TERMINATE_SESSION:
      self->QueueSessionLost();
      break;
    default:
      break;
  }
  return S_OK;
}

// The joiner's counterpart of DoServerMsg. A join arrives in two steps: the approval stores the ID
// in mApprovedPlayer, then the completed connection makes it the local player.
HRESULT VxnDirectPlay::DoClientMsg(void* context, DWORD id, void* message) {
  auto* self = static_cast<VxnDirectPlay*>(context);
  if (self->HandleCommonMsg(id, message)) return DPNSUCCESS_PENDING;
  switch (id) {
    case DPN_MSGID_DESTROY_PLAYER: {
      const auto player = static_cast<DPID>(static_cast<DPNMSG_DESTROY_PLAYER*>(message)->dpnidPlayer);
      self->QueueDestroyPlayer(player);
      if (player == DPID_SERVERPLAYER) self->mServerPlayerReported = true;
      break;
    }
    case DPN_MSGID_TERMINATE_SESSION:
      // The application sees the host's player leave before the session is lost. The flag keeps
      // that departure from being queued twice when the host's own leaving was already reported.
      if (!self->mServerPlayerReported) self->QueueDestroyPlayer(DPID_SERVERPLAYER);
      self->mServerPlayerReported = true;
      self->QueueSessionLost();
      break;
    case DPN_MSGID_CONNECT_COMPLETE:
      // CreatePlayer watches both results: a failure ends its wait through mConnectFailed, a
      // success through mLocalPlayer.
      if (static_cast<DPNMSG_CONNECT_COMPLETE*>(message)->hResultCode != S_OK) {
        self->mConnectFailed = true;
      } else {
        self->mLocalPlayer = self->mApprovedPlayer;
      }
      break;
    case DPN_MSGID_ENUM_HOSTS_RESPONSE:
      self->HandleEnumeratedHost(*static_cast<DPNMSG_ENUM_HOSTS_RESPONSE*>(message));
      break;
    case kMsgIdJoinApproval:
      // The approval is addressed to the joiner's new player.
      self->mApprovedPlayer = static_cast<DPID>(static_cast<CNetworkMessage*>(message)->GetMsgTo());
      break;
    default:
      break;
  }
  return S_OK;
}

}  // namespace Vexilon
