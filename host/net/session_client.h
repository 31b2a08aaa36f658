// A joined game: the connection to the host, the datagram socket beside it,
// and the players the host has told of.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "net_socket.h"
#include "session_game.h"
#include "stream_connection.h"

namespace nethost {

class ClientGame final : public NSpGame {
 public:
  struct Options {
    uint32_t hostIp = 0;
    uint16_t port = 0;
    NSpJoinRequestMessage request;
  };

  // Connects and sends the join request: 0 or kNSpConnectFailedErr.
  static OSStatus Create(const Options& options, std::unique_ptr<ClientGame>& game);

  OSStatus SendTo(NSpPlayerID to, uint32_t what, std::span<const uint8_t> body, uint32_t flags) override;
  NSpPlayerID MyID() const override { return myId_; }
  OSStatus GetInfo(NSpGameInfo& info) const override;
  OSStatus GetPlayerInfo(NSpPlayerID id, NSpPlayerInfo& info) const override;
  OSStatus GetPlayerAddress(NSpPlayerID id, std::string& text) const override;
  OSStatus RemovePlayer(NSpPlayerID) override { return kNSpNotHostErr; }
  OSStatus GetSendQueue(NSpPlayerID id, uint32_t& messages, uint32_t& bytes) const override;
  void End() override;

 private:
  enum class State { kJoining, kJoined, kEnded };

  ClientGame(const Options& options, StreamConnection connection, UniqueFd datagrams);

  void Pump() override;
  void AppendSockets(std::vector<pollfd>& fds, Clock::time_point& lookAt) const override;
  void ServiceStream();
  void ServiceDatagrams();
  // Acts on one message from the host; false when it broke the protocol.
  bool Receive(const NSpMessageHeader& header, std::span<const uint8_t> body);
  bool ReceiveSystemMessage(const NSpMessageHeader& header, std::span<const uint8_t> body);
  // The connection is gone: tells the owner as the host would have.
  void Lose();
  void SendHello();

  const Options options_;
  StreamConnection connection_;
  UniqueFd datagrams_;  // connected to the host's port; invalid when none could be made
  State state_ = State::kJoining;
  NSpPlayerID myId_ = 0;
  uint64_t token_ = 0;
  std::map<NSpPlayerID, NSpPlayerInfo> players_;
};

}  // namespace nethost
