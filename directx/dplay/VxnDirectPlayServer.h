// Hosts a DirectPlay session on the message server, advertises it with the
// network service, and keeps one record per joined player with its
// connection counters. The message server is served whenever its sockets
// have something, not on a timer, so an idle session sleeps.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "CMessageServer.h"
#include "CNetworkService.h"
#include "DirectPlaySession.h"
#include "ServerInfo.h"

namespace Vexilon {

class VxnDirectPlayServer {
 public:
  VxnDirectPlayServer() = default;
  ~VxnDirectPlayServer();
  VxnDirectPlayServer(const VxnDirectPlayServer&) = delete;
  VxnDirectPlayServer& operator=(const VxnDirectPlayServer&) = delete;

  HRESULT Initialize(PFNDPNMESSAGEHANDLER handler, void* context);
  // Advertises and opens the session on the device address's "port".
  HRESULT Host(const DPN_APPLICATION_DESC& description, IDirectPlay8Address& device);
  HRESULT SendTo(DPNID player, DWORD flags, DWORD size, const void* data);
  HRESULT GetClientInfo(DPNID player, DPN_PLAYER_INFO* info, DWORD& size);
  HRESULT GetConnectionInfo(DPNID player, DPN_CONNECTION_INFO& info) const;
  // What waits to go out to the player: the guaranteed messages its
  // connection holds that it has not read yet (0 for the host's own
  // player); DPNERR_INVALIDPLAYER for a player who is not connected.
  HRESULT GetSendQueueInfo(DPNID player, DWORD* messages, DWORD* bytes);
  HRESULT GetAppInfo(DPN_APPLICATION_DESC& description);
  HRESULT RemoveClient(DPNID player);
  HRESULT ReturnBuffer(void* handle) { return VxnDirectPlayMsgHandler::ReturnBuffer(handle); }
  HRESULT Close();

  // Acts on one message of the message server; true when the handler kept
  // it (the caller deletes it otherwise).
  bool HandleMessage(CNetworkMessage* message);

  DPNID GetHostPlayer() const { return mHostPlayer; }
  // The player's address text, or null without a record.
  const CString* GetPlayerAddress(DPNID player) const;
  const CString* GetPlayerName(DPNID player) const;

 private:
  struct Connection {
    DPNID id = 0;
    CString nameText;
    std::vector<WCHAR> name;
    CString address;
    DPN_CONNECTION_INFO info{};
  };

  static void UpdateResponse(void* server, unsigned long size, void* record);
  static bool JoinRequest(void* server, unsigned long size, const void* data, MsgDataJoinResponse& response);
  void AddConnection(DPNID player);
  Connection* FindConnection(DPNID player) const;

  VxnDirectPlayMsgHandler mHandler;
  CNetworkService mService;
  CMessageServer mServer;
  MessageServerWatch mWatch{mServer, [this](CNetworkMessage* message) { return HandleMessage(message); }};
  ServerInfo mServerInfo;
  std::vector<WCHAR> mPassword;
  DPNID mHostPlayer = -2;
  std::map<DPNID, std::unique_ptr<Connection>> mConnections;
  bool mSending = false;
};

}  // namespace Vexilon
