// The game-session endpoint of the library: hosts a client-server game or
// joins one over the networking kit, sends messages to players, and hands
// received messages to its owner one at a time. Every join request of a
// hosted game is checked against the game's password (compared in constant
// time) and then offered to the host's join callback. A text log of the
// traffic is written when a file "CMessageServer.log" exists in the
// application's folder; it never holds passwords, join answers or the
// bodies of the kit's internal messages.
//
// Everything runs on the thread that polls the server (the main thread);
// the join callback runs inside GetNextMessage. Between polls the owner
// sleeps on what AppendWaitSet names.
#pragma once

#include <poll.h>

#include <array>
#include <utility>
#include <vector>

#include "CDataDump.h"
#include "CNetworkMessage.h"
#include "CString.h"
#include "NetSprocket.h"

// SendMessageTo flags.
enum : unsigned long {
  kSendFlagGuaranteed = 1,  // reliable and in order; otherwise it may be lost
  kSendFlagNotToSelf = 2,   // the sender does not get a copy
};

struct ClientInfo {
  EntityID id = 0;
  uint32_t type = 0;
  CString name;
  CString ipAddress;
};

class CMessageServer {
 public:
  // Host side: decides a join request that passed the password check, and
  // may attach up to 1280 bytes of answer data.
  using JoinCallback = bool (*)(void* callbackData, unsigned long customSize, const void* customData,
                                MsgDataJoinResponse& response);

  enum State : uint32_t { kStateIdle = 0, kStateHosting = 1, kStateJoined = 2 };
  static constexpr size_t kMaxRecordedGames = 32;

  CMessageServer();
  CMessageServer(const CMessageServer&) = delete;
  CMessageServer& operator=(const CMessageServer&) = delete;
  // Ends a game still hosted or joined, so that none outlives its server.
  virtual ~CMessageServer();

  // 0, -4985 when the IP protocol cannot be made, or the kit's error.
  OSStatus Start(unsigned short port, unsigned long maxPlayers, const CString& name, const CString& password,
                 unsigned long playerType, JoinCallback joinCallback, void* callbackData);
  // 0, -30365 when the address cannot be made, or the kit's error; the
  // answer arrives as messages (2, then 3 or 4).
  OSStatus Connect(unsigned long ip, unsigned short port, const CString& name, const CString& password,
                   unsigned long playerType, unsigned long dataSize, const void* data);
  void Stop();
  void Disconnect();

  OSStatus SendMessageTo(EntityID to, unsigned long flags, MessageID id, unsigned long size, const void* data);
  // The next received message (the caller deletes it), or null.
  CNetworkMessage* GetNextMessage();
  // What to sleep on until GetNextMessage has something to do: appends the
  // game's sockets with their poll(2) events, and lowers `lookWithin`
  // (seconds; negative means no limit) when it must be called anyway (0
  // while messages wait). The set changes as players come and go: ask
  // again before every wait. Nothing without a game.
  void AppendWaitSet(std::vector<pollfd>& fds, double& lookWithin) const;
  OSStatus GetClientInfo(EntityID id, ClientInfo& info);
  OSStatus RemoveClient(EntityID id);
  // The messages and bytes that wait to go out to a player (a client of
  // the hosted game, or the host of a joined one): 0, or the kit's error.
  OSStatus GetSendQueue(EntityID id, uint32_t& messages, uint32_t& bytes) const;

  State GetState() const { return mState; }

  static bool JoinRequestHandler(NSpGameReference game, const NSpJoinRequestMessage& request, void* context,
                                 NSpJoinResponseMessage& response);

 private:
  void Forget();
  void LogReceived(const CNSpMessage& message);
  void LogInternal(const NSpMessageHeader& message);

  NSpGameReference mGame = nullptr;
  State mState = kStateIdle;
  CDataDump mTrafficLog;
  JoinCallback mJoinCallback = nullptr;
  void* mJoinCallbackData = nullptr;

  static std::array<std::pair<CMessageServer*, NSpGameReference>, kMaxRecordedGames> mNSpGameToServer;
  static bool mNSpInitialised;
};
