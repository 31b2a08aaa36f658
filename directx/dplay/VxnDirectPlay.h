// A DirectPlay 4 session over the layer's DirectPlay 8 style server and
// client: after Open with the create flag the object hosts with its server,
// otherwise it joins with its client. Received data and the system messages
// of players leaving and of the session's end wait in one queue, oldest
// first, which Receive empties; the caller's receive event is signalled for
// each message queued. Addresses are 8-bit text "host:port".
#pragma once

#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "DirectPlay4.h"
#include "VxnDirectPlayClient.h"
#include "VxnDirectPlayServer.h"

namespace Vexilon {

// A session seen while browsing.
struct SessionInfo {
  std::string hostAddress;
  DWORD port = 0;
  DPSESSIONDESC2 description{};
  std::string name;
};

// The text with its terminator into the buffer; DPERR_BUFFERTOOSMALL with
// the needed size when there is no buffer or too small a one.
HRESULT CopyAddressText(const std::string& text, void* buffer, DWORD* size);
// This machine's IPv4 address, dotted.
std::string LocalAddressText();

class VxnDirectPlay {
 public:
  // How long CreatePlayer waits for the session to name the local player.
  static constexpr double kDefaultPlayerWait = 30.0;
  static void SetPlayerWait(double seconds) { sPlayerWait = seconds; }

  VxnDirectPlay();
  virtual ~VxnDirectPlay();
  VxnDirectPlay(const VxnDirectPlay&) = delete;
  VxnDirectPlay& operator=(const VxnDirectPlay&) = delete;

  HRESULT Close();
  HRESULT CreatePlayer(DPID* player, const DPNAME* name, HANDLE event);
  HRESULT DestroyPlayer(DPID player);
  HRESULT EnumPlayers(LPDPENUMPLAYERSCALLBACK2 callback, void* context) const;
  HRESULT EnumSessions(const DPSESSIONDESC2* description, LPDPENUMSESSIONSCALLBACK2 callback, void* context,
                       DWORD flags);
  HRESULT GetPlayerAddress(DPID player, void* address, DWORD* size) const;
  HRESULT GetSessionDesc(void* buffer, DWORD* size);
  HRESULT Open(const DPSESSIONDESC2* description, DWORD flags);
  HRESULT Receive(DPID* from, DPID* to, void* buffer, DWORD* size);
  HRESULT SetSessionDesc(const DPSESSIONDESC2* description);
  static HRESULT EnumConnections(LPDPENUMCONNECTIONSCALLBACK callback, void* context);
  HRESULT InitializeConnection(const void* connection);
  HRESULT SendEx(DPID from, DPID to, DWORD flags, const void* data, DWORD size);
  // The messages and bytes that wait to leave for the player (0: the most
  // that waits for any one player); a joiner's all leave through the host.
  HRESULT GetMessageQueue(DPID to, DWORD* messages, DWORD* bytes);

  bool IsHosting() const { return mHosting; }
  // Acts on one message of the embedded server's or client's message
  // server, as their timers do; true when it was kept.
  bool HandleServerMessage(CNetworkMessage* message) { return mServer.HandleMessage(message); }
  bool HandleClientMessage(CNetworkMessage* message) { return mClient.HandleMessage(message); }

 private:
  struct QueuedMessage {
    DPID sender = 0;
    std::vector<uint8_t> block;  // a system message, owned by the queue
    const void* data = nullptr;
    DWORD size = 0;
    void* bufferHandle = nullptr;  // application data of the server or client
  };
  struct Player {
    DPID id = 0;
    std::string name;
    DWORD flags = 0;
  };

  static HRESULT DoServerMsg(void* self, DWORD id, void* message);
  static HRESULT DoClientMsg(void* self, DWORD id, void* message);
  bool HandleCommonMsg(DWORD id, void* message);
  bool PassesFilter(const DPSESSIONDESC2& session) const;
  void HandleEnumeratedHost(const DPNMSG_ENUM_HOSTS_RESPONSE& response);
  void Report(SessionInfo& session);
  void QueueSystemMessage(std::vector<uint8_t> block);
  void QueueDestroyPlayer(DPID player);
  void QueueSessionLost();
  void Reset();

  DPID mLocalPlayer;
  std::string mPlayerName;
  HANDLE mReceiveEvent;
  std::deque<QueuedMessage> mQueue;
  bool mHosting;
  bool mConnectFailed;
  DPID mApprovedPlayer;
  VxnDirectPlayServer mServer;
  VxnDirectPlayClient mClient;
  std::string mHostAddress;
  DWORD mPort = 0;
  GUID mFilterApplication;
  LPDPENUMSESSIONSCALLBACK2 mEnumCallback;
  void* mEnumContext;
  DWORD mEnumFlags;
  bool mEnumerating;
  bool mServerPlayerReported;
  std::map<GUID, SessionInfo> mSessions;
  std::list<Player> mPlayers;
  DWORD mSessionFlags;
  DWORD mUser[4];

  static double sPlayerWait;
};

}  // namespace Vexilon
