// Browses for advertised DirectPlay sessions with the network service (its
// timer reports them every second) and joins one through the message
// server, which is served whenever its socket has something, not on a
// timer, so an idle session sleeps.
#pragma once

#include <array>

#include "CMessageServer.h"
#include "CNetworkService.h"
#include "CTimerTask.h"
#include "DirectPlaySession.h"

namespace Vexilon {

inline constexpr DWORD kMaxPlayerData = 32;
inline constexpr size_t kMaxPlayerNameUnits = 64;

class VxnDirectPlayClient : public CTimerTask {
 public:
  enum State { kIdle = 0, kBrowsing = 1, kConnecting = 2, kConnected = 3 };

  VxnDirectPlayClient() = default;
  ~VxnDirectPlayClient() override;

  HRESULT Initialize(PFNDPNMESSAGEHANDLER handler, void* context);
  // Reports every advertised session each second, until StopBrowsing.
  HRESULT StartBrowsing(void* context);
  HRESULT StopBrowsing();
  // The outcome arrives as DPN_MSGID_CONNECT_COMPLETE.
  HRESULT Connect(const DPN_APPLICATION_DESC& description, IDirectPlay8Address& host, DWORD size, const void* data,
                  void* context);
  HRESULT StopConnect();
  HRESULT SendTo(DPNID to, DWORD flags, DWORD size, const void* data);
  // What waits to leave for the host, through whom every message goes.
  HRESULT GetSendQueueInfo(DWORD* messages, DWORD* bytes) const;
  HRESULT SetClientInfo(const DPN_PLAYER_INFO& info);
  HRESULT ReturnBuffer(void* handle) { return VxnDirectPlayMsgHandler::ReturnBuffer(handle); }
  HRESULT Close();

  void DoTask() override;
  // Acts on one message of the message server; true when the handler kept
  // it (the caller deletes it otherwise).
  bool HandleMessage(CNetworkMessage* message);
  State GetState() const { return mState; }

 private:
  void ReportSessions();
  void CompleteConnection(CNetworkMessage* message, bool approved);
  void EndBrowsing();

  VxnDirectPlayMsgHandler mHandler;
  CNetworkService mService;
  CMessageServer mServer;
  MessageServerWatch mWatch{mServer, [this](CNetworkMessage* message) { return HandleMessage(message); }};
  void* mBrowseContext = nullptr;
  void* mConnectContext = nullptr;
  State mState = kIdle;
  MsgDataJoinResponse mJoinResponse{};
  DWORD mInfoFlags = 0;
  DWORD mPlayerFlags = 0;
  std::array<WCHAR, kMaxPlayerNameUnits + 1> mPlayerName{};
  DWORD mPlayerDataSize = 0;
  std::array<uint8_t, kMaxPlayerData> mPlayerData{};
};

}  // namespace Vexilon
