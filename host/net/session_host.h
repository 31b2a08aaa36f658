// A hosted game: the listening sockets, the players who joined, the
// connections still asking to join and those being closed.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net_socket.h"
#include "session_game.h"
#include "stream_connection.h"

namespace nethost {

class HostGame final : public NSpGame {
 public:
  struct Options {
    uint16_t port = 0;
    uint32_t maxPlayers = 0;
    std::string name;
    std::string password;
    NSpPlayerInfo self;  // the host's own player (its id is set here)
  };

  // 0, kNSpAddressInUseErr or kNSpHostFailedErr.
  static OSStatus Create(const Options& options, std::unique_ptr<HostGame>& game);

  OSStatus SendTo(NSpPlayerID to, uint32_t what, std::span<const uint8_t> body, uint32_t flags) override;
  NSpPlayerID MyID() const override { return kNSpHostID; }
  OSStatus GetInfo(NSpGameInfo& info) const override;
  OSStatus GetPlayerInfo(NSpPlayerID id, NSpPlayerInfo& info) const override;
  OSStatus GetPlayerAddress(NSpPlayerID id, std::string& text) const override;
  OSStatus RemovePlayer(NSpPlayerID id) override;
  OSStatus GetSendQueue(NSpPlayerID id, uint32_t& messages, uint32_t& bytes) const override;
  void End() override;

 private:
  struct Client {
    NSpPlayerInfo info;
    uint32_t ip = 0;
    uint32_t localIp = 0;  // where the client reached us: our datagrams come from there
    uint64_t token = 0;
    StreamConnection connection;
    std::optional<sockaddr_in> datagramPeer;  // known once a valid datagram came
  };
  // A connection that has not been answered yet.
  struct Joiner {
    StreamConnection connection;
    uint32_t ip = 0;
    Clock::time_point since;
  };
  // A connection that was refused or removed, sending its last messages.
  struct Leaver {
    StreamConnection connection;
    Clock::time_point deadline;
  };

  HostGame(const Options& options, UniqueFd listener, UniqueFd datagrams);

  void Pump() override;
  void AppendSockets(std::vector<pollfd>& fds, Clock::time_point& lookAt) const override;
  void AcceptJoiners();
  // Gives up a joiner when one more from `ip` would exceed its address's
  // share, or the list is full.
  void MakeRoomForJoinerFrom(uint32_t ip);
  void ServiceJoiners();
  // Reads what joiner `index` sent and answers it when its request is
  // whole, or gives it up; true when it has left the list.
  bool ServiceJoiner(size_t index, Clock::time_point now);
  // Answers a joiner's first message; the joiner's connection moves on.
  void AnswerJoinRequest(Joiner& joiner, const NSpMessageHeader& header, std::span<const uint8_t> body);
  bool Approve(const NSpJoinRequestMessage& request, uint32_t gameID, NSpJoinResponseMessage& response);
  void AddClient(Joiner& joiner, const NSpJoinRequestMessage& request);
  void ServiceClients();
  // What the players' connections hold of messages not yet taken.
  size_t HeldInput() const;
  // Takes players whose messages have waited longest as gone until what the
  // others hold (`held` now) is within bounds; what they then hold.
  size_t ShedStalledInput(size_t held);
  void ServiceDatagrams();
  void ServiceLeavers();
  void Route(const Client& sender, NSpMessageHeader header, std::span<const uint8_t> body, bool normal);
  void SendToClient(Client& client, const NSpMessageHeader& header, std::span<const uint8_t> body, bool normal);
  // Sends to every client (and gives the host's player its copy when
  // `includeHost`), encoding the stream message once.
  void Broadcast(const NSpMessageHeader& header, std::span<const uint8_t> body, bool normal, bool includeHost,
                 NSpPlayerID except);
  void DropClient(NSpPlayerID id, bool tellIt, uint32_t reason);
  void DropBrokenClients();
  // Takes clients that took nothing of what waited for them for the
  // time-out as lost.
  void BreakStalledClients();
  void AddLeaver(StreamConnection connection);
  bool Full() const;

  const Options options_;
  UniqueFd listener_;
  UniqueFd datagrams_;
  std::map<NSpPlayerID, std::unique_ptr<Client>> clients_;
  std::map<uint64_t, NSpPlayerID> tokens_;
  std::vector<std::unique_ptr<Joiner>> joiners_;
  std::vector<std::unique_ptr<Leaver>> leavers_;
  NSpPlayerID nextId_ = kNSpHostID + 1;
  bool pumping_ = false;
  bool ended_ = false;
};

}  // namespace nethost
