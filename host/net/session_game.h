// What hosted and joined games share: the queue of received messages, the
// message numbering, the kit's process-wide settings.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>

#include "NetSprocket.h"
#include "net_socket.h"
#include "stream_connection.h"

namespace nethost {

// Kit-private message type: a client's datagram that tells the host where
// its datagrams come from.
inline constexpr uint32_t kDatagramHello = 0x80300001u;
// How much a game reads from one connection in one poll.
inline constexpr size_t kReadBudget = 256 * 1024;
// A wait-set deadline that has passed already: the next poll must come at once.
inline constexpr Clock::time_point kLookAtOnce{};

struct MessageBlockDeleter {
  void operator()(NSpMessageHeader* message) const;
};
// A received message as the owner gets it: header and body in one block.
using MessageBlock = std::unique_ptr<NSpMessageHeader, MessageBlockDeleter>;
// Null when out of memory. Sets the header's length.
MessageBlock MakeMessageBlock(NSpMessageHeader header, std::span<const uint8_t> body);

struct KitSettings {
  uint32_t queueLimit = 1000;
  uint32_t gameID = 0;
  // How long a peer may take nothing of what waits for it.
  Clock::duration outputTimeout = std::chrono::seconds(30);
  NSpJoinRequestHandlerProcPtr joinHandler = nullptr;
  void* joinHandlerContext = nullptr;
};
KitSettings CurrentKitSettings();
void SetKitSetup(uint32_t queueLimit, uint32_t gameID, uint32_t timeoutMilliseconds);
void SetKitJoinHandler(NSpJoinRequestHandlerProcPtr handler, void* context);

}  // namespace nethost

struct NSpGame {
 public:
  NSpGame(const NSpGame&) = delete;
  NSpGame& operator=(const NSpGame&) = delete;
  virtual ~NSpGame() = default;

  virtual OSStatus SendTo(NSpPlayerID to, uint32_t what, std::span<const uint8_t> body, uint32_t flags) = 0;
  virtual NSpPlayerID MyID() const = 0;
  virtual OSStatus GetInfo(NSpGameInfo& info) const = 0;
  virtual OSStatus GetPlayerInfo(NSpPlayerID id, NSpPlayerInfo& info) const = 0;
  virtual OSStatus GetPlayerAddress(NSpPlayerID id, std::string& text) const = 0;
  virtual OSStatus RemovePlayer(NSpPlayerID id) = 0;
  virtual OSStatus GetSendQueue(NSpPlayerID id, uint32_t& messages, uint32_t& bytes) const = 0;
  // Ends the game on the wire (the work of NSpGame_Dispose before the free).
  virtual void End() = 0;

  // Hands over the oldest received message, moving traffic first when none
  // waits.
  nethost::MessageBlock Next();
  // The sockets the owner sleeps on until Next has work, with their events;
  // lowers `lookAt` to when Next must run although none turns ready.
  void AppendWaitSet(std::vector<pollfd>& fds, nethost::Clock::time_point& lookAt) const;

 protected:
  explicit NSpGame(const nethost::KitSettings& settings)
      : queueLimit_(settings.queueLimit), outputTimeout_(settings.outputTimeout) {}

  // Sends what waits, reads what arrived (while the queue has room) and acts
  // on it.
  virtual void Pump() = 0;
  // The sockets Pump serves now, and its own deadlines.
  virtual void AppendSockets(std::vector<pollfd>& fds, nethost::Clock::time_point& lookAt) const = 0;

  bool QueueFull() const { return received_.size() >= queueLimit_; }
  nethost::Clock::duration OutputTimeout() const { return outputTimeout_; }
  // The send queue of one connection, as NSpPlayer_GetSendQueue reports it.
  static void ReportSendQueue(const nethost::StreamConnection& connection, uint32_t& messages, uint32_t& bytes);
  void Deliver(const NSpMessageHeader& header, std::span<const uint8_t> body);
  // Tells the owner that a peer broke the protocol.
  void ReportFault(const std::string& text);
  NSpMessageHeader NewHeader(uint32_t what, NSpPlayerID from, NSpPlayerID to);

 private:
  const uint32_t queueLimit_;
  const nethost::Clock::duration outputTimeout_;
  std::deque<nethost::MessageBlock> received_;
  uint32_t nextMessageId_ = 1;
};
