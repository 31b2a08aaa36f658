/*
 * Wraps a DirectPlay 4 object in a context and turns what DirectPlay reports into blocks posted to
 * an owner window. dplayInit makes the context and lists the connections, dplayConnect sets up the
 * address and may look for sessions, and dplayLogin opens a session and creates the local player.
 * From then on a receive thread, woken by the player's event, drains incoming messages and posts
 * them as well. The owner window and message are stored in the context and replaced by several
 * calls, so later blocks follow the latest ones. dplayDisconnect stops the thread and frees
 * everything.
 */
#include "dplay_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "DirectPlay4Interfaces.h"
#include "DirectPlayIdentifiers.h"
#include "WinKernel.h"
#include "WinMemory.h"
#include "WinMessages.h"
#include "WinServices.h"
#include "mpg_transport.h"

namespace {

constexpr DWORD kSessionDescriptionSize = 80;  // what the session description's size field says
constexpr DWORD kMaxPlayersDefault = 1000;
constexpr DWORD kSessionFlags = 0x44;  // host migration and keep-alive
constexpr DWORD kOpenJoin = 0x1;
constexpr DWORD kEnumAsync = 0x10;
constexpr DWORD kSessionTimedOut = 0x1;
// DirectPlay sends its own notices under player id 0, which is how DrainSession tells them from
// players' messages.
constexpr DWORD kSystemSender = 0;

// The published DirectPlay codes (the DirectPlay-specific ones are
// 0x88770000 plus a number) and this platform's six generic ones.
constexpr HRESULT Dp(unsigned number) { return static_cast<HRESULT>(0x88770000u + number); }
// Searched from the top by dplayGetErrorString, where the first match wins. Two different values
// may share a name, as the two forms of DPERR_INVALIDPARAMS do. Dp(420), for example, is
// 0x887701A4.
const std::pair<HRESULT, const char*> kErrorNames[] = {
    {0, "DP_OK"},
    {Dp(420), "DPERR_ABORTED"},
    {Dp(10), "DPERR_ACCESSDENIED"},
    {Dp(20), "DPERR_ACTIVEPLAYERS"},
    {Dp(5), "DPERR_ALREADYINITIALIZED"},
    {Dp(1090), "DPERR_ALREADYREGISTERED"},
    {Dp(1020), "DPERR_APPNOTSTARTED"},
    {Dp(2000), "DPERR_AUTHENTICATIONFAILED"},
    {Dp(1000), "DPERR_BUFFERTOOLARGE"},
    {Dp(30), "DPERR_BUFFERTOOSMALL"},
    {Dp(270), "DPERR_BUSY"},
    {Dp(380), "DPERR_CANCELFAILED"},
    {Dp(410), "DPERR_CANCELLED"},
    {Dp(290), "DPERR_CANNOTCREATESERVER"},
    {Dp(40), "DPERR_CANTADDPLAYER"},
    {Dp(50), "DPERR_CANTCREATEGROUP"},
    {Dp(60), "DPERR_CANTCREATEPLAYER"},
    {Dp(1010), "DPERR_CANTCREATEPROCESS"},
    {Dp(70), "DPERR_CANTCREATESESSION"},
    {Dp(2060), "DPERR_CANTLOADCAPI"},
    {Dp(2040), "DPERR_CANTLOADSECURITYPACKAGE"},
    {Dp(2010), "DPERR_CANTLOADSSPI"},
    {Dp(80), "DPERR_CAPSNOTAVAILABLEYET"},
    {Dp(350), "DPERR_CONNECTING"},
    {Dp(360), "DPERR_CONNECTIONLOST"},
    {Dp(2020), "DPERR_ENCRYPTIONFAILED"},
    {Dp(2050), "DPERR_ENCRYPTIONNOTSUPPORTED"},
    {Dp(90), "DPERR_EXCEPTION"},
    {static_cast<HRESULT>(0x80000008), "DPERR_GENERIC"},
    {Dp(120), "DPERR_INVALIDFLAGS"},
    {Dp(155), "DPERR_INVALIDGROUP"},
    {Dp(1030), "DPERR_INVALIDINTERFACE"},
    {Dp(130), "DPERR_INVALIDOBJECT"},
    {static_cast<HRESULT>(0x80000003), "DPERR_INVALIDPARAMS"},
    // The emulation's own form of the same error.
    {DPERR_INVALIDPARAMS, "DPERR_INVALIDPARAMS"},
    {Dp(340), "DPERR_INVALIDPASSWORD"},
    {Dp(150), "DPERR_INVALIDPLAYER"},
    {Dp(390), "DPERR_INVALIDPRIORITY"},
    {Dp(2080), "DPERR_LOGONDENIED"},
    {Dp(160), "DPERR_NOCAPS"},
    {Dp(170), "DPERR_NOCONNECTION"},
    {static_cast<HRESULT>(0x80000004), "DPERR_NOINTERFACE"},
    {Dp(190), "DPERR_NOMESSAGES"},
    {Dp(200), "DPERR_NONAMESERVERFOUND"},
    {Dp(330), "DPERR_NONEWPLAYERS"},
    {Dp(210), "DPERR_NOPLAYERS"},
    {Dp(1040), "DPERR_NOSERVICEPROVIDER"},
    {Dp(220), "DPERR_NOSESSIONS"},
    {Dp(400), "DPERR_NOTHANDLED"},
    {Dp(1070), "DPERR_NOTLOBBIED"},
    {Dp(2070), "DPERR_NOTLOGGEDIN"},
    {Dp(1100), "DPERR_NOTREGISTERED"},
    {static_cast<HRESULT>(0x80000002), "DPERR_OUTOFMEMORY"},
    {static_cast<HRESULT>(0x8000000A), "DPERR_PENDING"},
    {Dp(300), "DPERR_PLAYERLOST"},
    {Dp(230), "DPERR_SENDTOOBIG"},
    {Dp(1080), "DPERR_SERVICEPROVIDERLOADED"},
    {Dp(310), "DPERR_SESSIONLOST"},
    {Dp(2030), "DPERR_SIGNFAILED"},
    {Dp(240), "DPERR_TIMEOUT"},
    {Dp(250), "DPERR_UNAVAILABLE"},
    {Dp(320), "DPERR_UNINITIALIZED"},
    {Dp(1050), "DPERR_UNKNOWNAPPLICATION"},
    {Dp(370), "DPERR_UNKNOWNMESSAGE"},
    {static_cast<HRESULT>(0x80000001), "DPERR_UNSUPPORTED"},
    {Dp(280), "DPERR_USERCANCEL"},
};

void DebugLine(const char* text) { OutputDebugStringA(text); }

// The code is printed after the text, so a text that ends in a newline puts it on a line of its
// own. Text and code together must fit in 63 characters; anything longer is cut.
void DebugFailure(const char* what, HRESULT result) {
  char text[64];
  std::snprintf(text, sizeof text, "%s0x%08X\n", what, static_cast<unsigned>(result));
  DebugLine(text);
}

// Hands the block over to the owner window: the pointer travels as lParam, and the code here must
// not touch it after this call. The receiver gives it back through dplayReleaseData. Posting
// rather than sending keeps the receive thread from waiting for the window's thread.
void Post(const DPLAY_CONTEXT* context, MPG_HDR* block) {
  PostMessageA(context->owner, context->ownerMessage, 0, reinterpret_cast<LPARAM>(block));
}

// The interface id must belong to the template type, because the result is cast from a void
// pointer without a check. The caller owns the returned reference and must release it; null means
// that the object could not be created.
template <typename Interface>
Interface* CreateObject(const GUID& interfaceId) {
  void* object = nullptr;
  if (CoCreateInstance(CLSID_DirectPlay, nullptr, 0, interfaceId, &object) != S_OK) return nullptr;
  return static_cast<Interface*>(object);
}

IDirectPlayLobby3* CreateLobby() { return CreateObject<IDirectPlayLobby3>(IID_IDirectPlayLobby3A); }

DPSESSIONDESC2 SessionDescription(const GUID& application) {
  DPSESSIONDESC2 description{};
  description.dwSize = kSessionDescriptionSize;
  description.guidApplication = application;
  return description;
}

// Called once for each connection DirectPlay knows. It returns TRUE even when it skips an entry or
// runs out of memory, since FALSE would end the enumeration and hide the connections that follow.
BOOL EnumConnectionsCallback(const GUID* provider, void* connection, DWORD size, const DPNAME* name, DWORD,
                             void* context) {
  if (provider == nullptr || connection == nullptr || name == nullptr || context == nullptr) return TRUE;
  uint32_t providerKind = 4;
  if (*provider == DPSPGUID_TCPIP) providerKind = 2;
  MPG_HDR* block = MPG_AllocBlock(kMpgConnectionFound, 0, 0, size + 72);
  if (block == nullptr) {
    DebugLine("dplayapi.EnumConnectionsCallback: memalloc fail\n");
    return TRUE;
  }
  // Layout of the data: provider kind at 0, size of the connection at 4, name at 8, and the
  // connection's own bytes after the fixed name field. The connection is copied because
  // DirectPlay's pointer is only good during the callback.
  uint8_t* data = MPG_Data(block);
  std::memcpy(data, &providerKind, 4);
  std::memcpy(data + 4, &size, 4);
  if (name->lpszShortNameA != nullptr) {
    std::strncpy(reinterpret_cast<char*>(data + 8), name->lpszShortNameA, kMpgProviderNameBytes - 1);
  }
  std::memcpy(data + 8 + kMpgProviderNameBytes, connection, size);
  Post(static_cast<DPLAY_CONTEXT*>(context), block);
  return TRUE;
}

BOOL EnumSessionsCallback(const DPSESSIONDESC2* session, DWORD*, DWORD flags, void* context) {
  // DirectPlay makes this last call when the waiting time is over, without a session; TRUE would
  // ask it to go on for another period. The test therefore comes before the null check, which
  // answers TRUE.
  if ((flags & kSessionTimedOut) != 0) return FALSE;
  if (session == nullptr || context == nullptr) return TRUE;
  const auto* self = static_cast<DPLAY_CONTEXT*>(context);
  MPG_HDR* block = MPG_AllocBlock(kMpgSessionFound, 0, 0, kMpgSessionFoundSize);
  if (block == nullptr) {
    DebugLine("dplayapi.EnumSessionsCallback: memalloc fail\n");
    return TRUE;
  }
  // Layout of the data: the session's 16-byte instance id, which dplayLogin needs for joining,
  // then the fixed name field, then the kind of connection in use.
  uint8_t* data = MPG_Data(block);
  std::memcpy(data, &session->guidInstance, 16);
  if (session->lpszSessionNameA != nullptr) {
    std::strncpy(reinterpret_cast<char*>(data + 16), session->lpszSessionNameA, kMpgSessionNameBytes - 1);
  }
  std::memcpy(data + 16 + kMpgSessionNameBytes, &self->connectionKind, 4);
  Post(self, block);
  return TRUE;
}

// An address consists of several typed parts, and this is called for each. Parts other than the
// internet address are passed over with TRUE so that the walk reaches it.
BOOL EnumAddressCallback(const GUID& dataType, DWORD size, const void* value, void* context) {
  if (dataType != DPAID_INet || context == nullptr || (value == nullptr && size > 0)) return TRUE;
  MPG_HDR* block = MPG_AllocBlock(kMpgAddressFound, 0, 0, size + 12);
  if (block == nullptr) {
    DebugLine("dplayEnumAddressCallBack: memalloc fail\n");
    return TRUE;
  }
  const uint32_t addressKind = 2;
  uint8_t* data = MPG_Data(block);
  std::memcpy(data, &addressKind, 4);
  std::memcpy(data + 4, &size, 4);
  if (size > 0) std::memcpy(data + 8, value, size);
  Post(static_cast<DPLAY_CONTEXT*>(context), block);
  return TRUE;
}

// Walks a DirectPlay address, reporting its internet address.
void ReportAddress(DPLAY_CONTEXT* context, const void* address, DWORD size) {
  if (IDirectPlayLobby3* lobby = CreateLobby()) {
    lobby->EnumAddress(&EnumAddressCallback, address, size, context);
    lobby->Release();
  }
}

// The enumeration is asynchronous: S_OK means only that it has started, and the sessions arrive
// later as posted blocks. The context is handed to the callback, so it has to stay alive while the
// enumeration runs.
HRESULT StartSessionEnumeration(DPLAY_CONTEXT* context, const char* failureText) {
  DPSESSIONDESC2 description = SessionDescription(context->application);
  const HRESULT result = context->player->EnumSessions(&description, 0, &EnumSessionsCallback, context,
                                                       DPENUMSESSIONS_AVAILABLE | kEnumAsync);
  if (result != S_OK) DebugFailure(failureText, result);
  return result;
}

void FreeConnection(DPLAY_CONTEXT* context) {
  if (context->connection != nullptr) {
    // The context keeps just the locked pointer of a moveable block, so the handle that GlobalFree
    // wants is looked up from it.
    GlobalFree(GlobalHandle(context->connection));
    context->connection = nullptr;
    context->connectionSize = 0;
  }
}

// Builds the compound address for InitializeConnection and leaves it in the context, which then
// owns it. TCP/IP is the service provider whatever the kind; the kind only decides whether a given
// address is added. On failure the context holds no new connection.
HRESULT BuildConnection(DPLAY_CONTEXT* context, uint32_t kind, const char* address) {
  DPCOMPOUNDADDRESSELEMENT elements[2]{};
  DWORD count = 1;
  elements[0].guidDataType = DPAID_ServiceProvider;
  elements[0].dwDataSize = sizeof(GUID);
  elements[0].lpData = const_cast<GUID*>(&DPSPGUID_TCPIP);
  if (kind == kConnectTcpIp && address != nullptr && address[0] != '\0') {
    elements[1] = {DPAID_INet, static_cast<DWORD>(std::strlen(address) + 1), const_cast<char*>(address)};
    count = 2;
  }
  IDirectPlayLobby3* lobby = CreateLobby();
  if (lobby == nullptr) return DPERR_GENERIC;
  DWORD size = 0;
  // The first call has no buffer and only asks for the size, so "buffer too small" is the expected
  // answer here. Any other result is returned to the caller as it is.
  HRESULT result = lobby->CreateCompoundAddress(elements, count, nullptr, &size);
  if (result == DPERR_BUFFERTOOSMALL) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    void* buffer = memory != nullptr ? GlobalLock(memory) : nullptr;
    if (buffer == nullptr) {
      result = DPERR_OUTOFMEMORY;
    } else {
      result = lobby->CreateCompoundAddress(elements, count, buffer, &size);
      // Stored before the result is checked, so that FreeConnection can release the buffer if the
      // second call failed.
      context->connection = buffer;
      context->connectionSize = size;
      if (result != S_OK) FreeConnection(context);
    }
  }
  lobby->Release();
  return result;
}

DWORD WINAPI ReceiveThread(LPVOID parameter);

// Copies the message into a block of its own, because DrainSession reuses its buffer for the next
// one. If no memory is left, this message is dropped and the draining goes on.
void PostPlayerMessage(const DPLAY_CONTEXT* context, DPID from, DPID to, const uint8_t* data, DWORD size) {
  MPG_HDR* block = MPG_AllocBlock(kMpgData, to, from, size);
  if (block == nullptr) {
    DebugLine("dplayapi: msg mem alloc failed\n");
    return;
  }
  std::memcpy(MPG_Data(block), data, size);
  Post(context, block);
}

// The first four bytes hold the type; DrainSession has already dropped anything shorter. A lost
// session and a departed player are passed on to the owner, other types are only logged.
void HandleSystemMessage(const DPLAY_CONTEXT* context, DPID to, const uint8_t* data, DWORD size) {
  DWORD type = 0;
  std::memcpy(&type, data, sizeof type);
  switch (type) {
    case DPSYS_SESSIONLOST:
      DebugLine("dp_HandleSystemMessage: DPSYS_SESSIONLOST\n");
      if (MPG_HDR* block = MPG_AllocBlock(kMpgSessionLost, to, 0, 0)) Post(context, block);
      break;
    case DPSYS_DESTROYPLAYERORGROUP: {
      DebugLine("dp_HandleSystemMessage: DPSYS_DESTROYPLAYERORGROUP\n");
      DPMSG_DESTROYPLAYERORGROUP destroyed{};
      // The type alone does not prove that the whole structure is there, so a shorter message is
      // ignored rather than read past its end.
      if (size < sizeof destroyed) break;
      std::memcpy(&destroyed, data, sizeof destroyed);
      if (MPG_HDR* block = MPG_AllocBlock(kMpgPlayerLeft, to, 0, 4)) {
        // The id of the one who left travels in the data, while the block's header names the
        // receiving player.
        std::memcpy(MPG_Data(block), &destroyed.dpId, 4);
        Post(context, block);
      }
      break;
    }
    default:
      DebugLine("dp_HandleSystemMessage: undefined system message\n");
      break;
  }
}

// Takes every waiting message, growing one buffer as they need. The
// buffer is never empty: an empty message asks for none, and without one
// it would be refused as too small for ever.
void DrainSession(DPLAY_CONTEXT* context) {
  std::vector<uint8_t> buffer(256);
  for (;;) {
    DPID from = 0, to = 0;
    // Receive overwrites the size with the message's length, so it must be set to the buffer's
    // full size again before each call.
    DWORD size = static_cast<DWORD>(buffer.size());
    HRESULT result = context->player->Receive(&from, &to, 0, buffer.data(), &size);
    if (result == DPERR_BUFFERTOOSMALL) {
      // A message that did not fit stays in the queue and is asked for again. With 256 bytes and a
      // message of 1000 the buffer grows to 1000; the "+ 1" makes it grow even if the reported
      // size is no larger, so the same call is not repeated unchanged.
      buffer.resize(std::max<std::size_t>(size, buffer.size() + 1));
      continue;
    }
    if (result != S_OK) return;
    // System messages need four bytes for their type. The test stands before the sender is looked
    // at, so players' messages under four bytes are dropped too.
    if (size < 4) continue;
    if (from != kSystemSender) {
      PostPlayerMessage(context, from, to, buffer.data(), size);
    } else {
      HandleSystemMessage(context, to, buffer.data(), size);
    }
  }
}

// Runs from dplayInit until dplayDisconnect sets the quit event. The receive event resets itself
// and one signal can stand for several messages, so each waking drains the whole queue. If both
// events are set, the wait reports the lower index first, and waiting messages are taken before
// the thread ends.
DWORD WINAPI ReceiveThread(LPVOID parameter) {
  auto* context = static_cast<DPLAY_CONTEXT*>(parameter);
  const HANDLE events[2] = {context->receiveEvent, context->quitEvent};
  while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0) {
    // The thread starts before dplayInit has created the player object, and a lobby connection
    // drops that object again.
    if (context->player != nullptr) DrainSession(context);
  }
  return 0;
}

}  // namespace

// Returns a context that the caller must end with dplayDisconnect, or null when anything failed.
// The connections found are posted to the owner before this returns, as EnumConnections calls back
// while it runs.
DPLAY_CONTEXT* dplayInit(HWND owner, UINT message, const GUID* application) {
  if (owner == nullptr || application == nullptr) return nullptr;
  // GPTR gives fixed memory, whose handle is the pointer itself, filled with zeros. The zeros
  // matter: dplayDisconnect tells by the null fields what a half-built context has to give back.
  HGLOBAL memory = GlobalAlloc(GPTR, sizeof(DPLAY_CONTEXT));
  auto* context = static_cast<DPLAY_CONTEXT*>(memory);
  if (context == nullptr) return nullptr;
  // Paired with CoUninitialize in dplayDisconnect, so from here on every failure has to leave
  // through that function.
  CoInitialize(nullptr);
  context->owner = owner;
  context->ownerMessage = message;
  context->application = *application;
  // Both events reset themselves and start unset, so the thread sleeps until the first message or
  // the order to quit.
  context->receiveEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  context->quitEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (context->receiveEvent == nullptr || context->quitEvent == nullptr) {
    dplayDisconnect(context);
    return nullptr;
  }
  context->thread = CreateThread(nullptr, 0, &ReceiveThread, context, 0, &context->threadId);
  context->player = CreateObject<IDirectPlay4>(IID_IDirectPlay4A);
  if (context->thread == nullptr || context->player == nullptr) {
    dplayDisconnect(context);
    return nullptr;
  }
  const HRESULT result = context->player->EnumConnections(application, &EnumConnectionsCallback, context, 0);
  if (result != S_OK) {
    DebugFailure("dplayConnect: enum connections failed\n", result);
    dplayDisconnect(context);
    return nullptr;
  }
  return context;
}

// Prepares the connection and, unless noEnumeration is set, starts the search for sessions. It
// opens no session; that is dplayLogin's part.
HRESULT dplayConnect(DPLAY_CONTEXT* context, HWND owner, UINT message, uint32_t connectionKind, BOOL noEnumeration,
                     const char* address, const char*, const char*) {
  if (context == nullptr) return DPERR_GENERIC;
  context->owner = owner;
  context->ownerMessage = message;
  context->connectionKind = connectionKind;
  if (context->player == nullptr) return DPERR_INVALIDOBJECT;
  if (connectionKind == kConnectLobby) {
    // Without the player object dplayLogin answers DPERR_NOTLOBBIED, and dplaySend fails with
    // DPERR_GENERIC.
    context->player->Release();
    context->player = nullptr;
    return S_OK;
  }
  // A connection already set up is kept: a further call skips this block, ignores its address
  // argument and can only start a new enumeration.
  if (context->connection == nullptr) {
    HRESULT result = BuildConnection(context, connectionKind, address);
    if (result != S_OK) return result;
    result = context->player->InitializeConnection(context->connection, 0);
    if (result != S_OK) {
      FreeConnection(context);
      return result;
    }
    ReportAddress(context, context->connection, context->connectionSize);
  }
  if (noEnumeration) return S_OK;
  const HRESULT result = StartSessionEnumeration(context, "dplayConnect: enum session failed\n");
  if (result != S_OK) FreeConnection(context);
  return result;
}

// Works in three ways: create opens a new session, a session id joins that one, and with neither
// it only starts an enumeration and returns without a player. On success the owner gets the login
// block, and on TCP/IP the player's address after it.
HRESULT dplayLogin(DPLAY_CONTEXT* context, HWND owner, UINT message, const char* playerName, const GUID* session,
                   BOOL create, const char* sessionName, const char* password, uint32_t maxPlayers) {
  if (context == nullptr) return DPERR_GENERIC;
  context->owner = owner;
  context->ownerMessage = message;
  // A lobby launch would hand over the session object here; the emulation's
  // lobby launches nothing.
  if (context->player == nullptr) return DPERR_NOTLOBBIED;
  DPSESSIONDESC2 description = SessionDescription(context->application);
  // DirectPlay's structure takes writable pointers, hence these copies. They must live until Open
  // has returned, because the description only points at them.
  std::string name = sessionName != nullptr ? sessionName : "";
  std::string word = password != nullptr ? password : "";
  description.lpszPasswordA = word.data();
  DWORD openFlags = kOpenJoin;
  if (create) {
    description.dwFlags = kSessionFlags;
    description.dwMaxPlayers = maxPlayers != 0 ? maxPlayers : kMaxPlayersDefault;
    description.lpszSessionNameA = name.data();
    openFlags = DPOPEN_CREATE;
  } else if (session != nullptr) {
    description.guidInstance = *session;
  } else {
    return StartSessionEnumeration(context, "dplayapi.EnumSessionsCallback: null lpContext\n");
  }
  context->host = create ? 1 : 0;
  HRESULT result = context->player->Open(&description, openFlags);
  // Only negative results are failures here, so a success code other than S_OK goes on to create
  // the player.
  if (result < 0) return result;
  // The name is cut to 15 characters: "AlexanderTheGreat" becomes "AlexanderTheGre". The array
  // starts as zeros, so the closing zero is there and all 16 bytes can be copied into the login
  // block.
  char shortName[16]{};
  if (playerName != nullptr) std::strncpy(shortName, playerName, sizeof shortName - 1);
  DPNAME dpName{sizeof(DPNAME), 0, shortName, nullptr};
  // Giving the receive event to the player is what links it to ReceiveThread: DirectPlay sets the
  // event when a message for this player arrives.
  result = context->player->CreatePlayer(&context->localPlayer, &dpName, context->receiveEvent, nullptr, 0, 0);
  if (result != S_OK) {
    // The session is already open at this point and would stay so without a player.
    context->player->Close();
    return result;
  }
  // The login stands even when this block cannot be allocated: the caller still gets S_OK, but the
  // owner is sent no login message.
  if (MPG_HDR* block = MPG_AllocBlock(kMpgLoggedIn, context->localPlayer, 0, sizeof shortName)) {
    std::memcpy(MPG_Data(block), shortName, sizeof shortName);
    Post(context, block);
  } else {
    DebugLine("dplayapi: msg mem alloc failed\n");
  }
  if (context->connectionKind == kConnectTcpIp) {
    DWORD size = 0;
    // Asks for the size first, then for the address. A failure in either call only means that no
    // address is reported; the login still succeeds.
    if (context->player->GetPlayerAddress(context->localPlayer, nullptr, &size) == DPERR_BUFFERTOOSMALL) {
      std::vector<char> address(size);
      if (context->player->GetPlayerAddress(context->localPlayer, address.data(), &size) == S_OK) {
        ReportAddress(context, address.data(), size);
      }
    }
  }
  return S_OK;
}

// Sends from the local player, so dplayLogin must have succeeded first. Delivery is guaranteed,
// and without the asynchronous flag the data need only last until the call returns.
HRESULT dplaySend(DPLAY_CONTEXT* context, DPID receiver, const void* data, DWORD size) {
  if (context == nullptr || context->player == nullptr) return DPERR_GENERIC;
  return context->player->SendEx(context->localPlayer, receiver, DPSEND_GUARANTEED, const_cast<void*>(data), size,
                                 0, 0, context, nullptr);
}

// Gives the bytes still queued for the receiver. A failed query also gives 0, so 0 does not prove
// that the queue is empty.
DWORD dplayGetSendBacklog(DPLAY_CONTEXT* context, DPID receiver) {
  if (context == nullptr || context->player == nullptr) return 0;
  DWORD messages = 0, bytes = 0;
  if (context->player->GetMessageQueue(context->localPlayer, receiver, 0, &messages, &bytes) != S_OK) return 0;
  return bytes;
}

// Also clears up after a failed dplayInit, so each handle is tested first. It waits for the
// receive thread and must therefore not be called from it. The context is gone afterwards, whereas
// blocks already posted are separate memory and still belong to the owner.
HRESULT dplayDisconnect(DPLAY_CONTEXT* context) {
  if (context == nullptr) return DPERR_GENERIC;
  FreeConnection(context);
  if (context->thread != nullptr) {
    // The thread has to be finished before the player object and the events go, since it uses them
    // all; freeing them earlier would pull them from under a running DrainSession.
    SetEvent(context->quitEvent);
    WaitForSingleObject(context->thread, INFINITE);
    CloseHandle(context->thread);
  }
  if (context->quitEvent != nullptr) CloseHandle(context->quitEvent);
  if (context->player != nullptr) {
    if (context->localPlayer != 0) context->player->DestroyPlayer(context->localPlayer);
    context->player->Close();
    context->player->Release();
  }
  // Closed after the player is released, because DirectPlay holds this event to signal arrivals.
  if (context->receiveEvent != nullptr) CloseHandle(context->receiveEvent);
  CoUninitialize();
  GlobalFree(context);
  return S_OK;
}

// Asks a temporary DirectPlay object about player 0, so it needs neither a connection nor a login
// and leaves the context's own player alone. The addresses arrive as posted blocks.
HRESULT dplayEnumAddresses(DPLAY_CONTEXT* context, HWND owner, UINT message, uint32_t) {
  if (context == nullptr) return DPERR_GENERIC;
  context->owner = owner;
  context->ownerMessage = message;
  IDirectPlay4* temporary = CreateObject<IDirectPlay4>(IID_IDirectPlay4A);
  if (temporary == nullptr) return DPERR_GENERIC;
  DWORD size = 0;
  HRESULT result = temporary->GetPlayerAddress(0, nullptr, &size);
  if (result == DPERR_BUFFERTOOSMALL) {
    std::vector<char> address(size);
    result = temporary->GetPlayerAddress(0, address.data(), &size);
    if (result == S_OK) ReportAddress(context, address.data(), size);
  }
  temporary->Release();
  return result;
}

// The emulation's lobby launches no program, so there is never a lobby
// name to give.
HRESULT dplayGetLobbyLoginName(char* buffer) {
  if (buffer == nullptr) return -1;
  IDirectPlayLobby3* lobby = CreateLobby();
  if (lobby == nullptr) return DPERR_GENERIC;
  DWORD size = 0;
  HRESULT result = lobby->GetConnectionSettings(0, nullptr, &size);
  lobby->Release();
  // Only the size was asked for, so "too small" would mean that settings exist; even that is
  // answered as not lobbied. The caller's buffer is never written.
  return result == DPERR_BUFFERTOOSMALL ? DPERR_NOTLOBBIED : result;
}

// Returns the code it was given, not a success value. Codes missing from the table are written as
// hexadecimal, such as "0x88770001".
HRESULT dplayGetErrorString(HRESULT code, char* buffer, DWORD size) {
  char text[256];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  for (const auto& [value, name] : kErrorNames) {
    if (value == code) {
      std::snprintf(text, sizeof text, "%s", name);
      break;
    }
  }
  // The text is copied whole or not at all: "DPERR_GENERIC" has 13 characters and needs a size of
  // at least 14. With less, the buffer keeps its old contents.
  if (buffer != nullptr && std::strlen(text) < size) std::memcpy(buffer, text, std::strlen(text) + 1);
  return code;
}

// Frees a block that was posted to the owner; call it once for each block, when its data is no
// longer needed. Null is accepted.
HRESULT dplayReleaseData(void* block) {
  if (block != nullptr) GlobalFree(block);
  return S_OK;
}
