/*
 * Runs the joining side of a game: it connects to the host, asks to join and turns what the host
 * sends into messages for the owner. Pump does the regular work in a fixed order: output, stream,
 * datagrams, then the end of a lost connection. state_ moves from kJoining to kJoined to kEnded,
 * never back, and decides what may be sent or accepted. The host's approval brings the player ID
 * and the token that datagrams carry both ways. The player table holds only what the host has
 * announced over the stream.
 */
#include "session_client.h"

#include <algorithm>

#include "session_frames.h"

namespace nethost {
namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(5);
constexpr auto kLeaveTimeout = std::chrono::seconds(1);
// Bounds one poll, so that a steady flow of datagrams cannot keep Pump from returning.
constexpr int kDatagramsPerPoll = 256;

}  // namespace

// Only the stream is required. A datagram socket that cannot be connected to the host is dropped,
// since SendTo and SendHello name no destination and rely on that connection.
OSStatus ClientGame::Create(const Options& options, std::unique_ptr<ClientGame>& game) {
  UniqueFd stream = ConnectTcp(options.hostIp, options.port, kConnectTimeout);
  if (!stream.Valid()) return kNSpConnectFailedErr;
  // Without a datagram socket every message goes over the stream.
  UniqueFd datagrams = BindUdp(INADDR_ANY, 0, false, false);
  if (datagrams.Valid() && !ConnectUdp(datagrams.Get(), options.hostIp, options.port)) datagrams.Reset();
  game.reset(new ClientGame(options, StreamConnection(std::move(stream)), std::move(datagrams)));
  return 0;
}

// Queues the join request as the first message on the stream. Its sender is 0 because the host has
// yet to assign an ID.
ClientGame::ClientGame(const Options& options, StreamConnection connection, UniqueFd datagrams)
    : NSpGame(CurrentKitSettings()), options_(options), connection_(std::move(connection)),
      datagrams_(std::move(datagrams)) {
  const NSpMessageHeader header = NewHeader(kNSpJoinRequest, 0, kNSpHostOnly);
  connection_.Send(EncodeMessage(header, EncodeJoinRequest(options_.request, CurrentKitSettings().gameID)));
}

// Whoever is addressed, the bytes go to the host, the only peer. System types are refused, so an
// owner cannot pass a message off as one of the kit's own.
OSStatus ClientGame::SendTo(NSpPlayerID to, uint32_t what, std::span<const uint8_t> body, uint32_t flags) {
  if (state_ == State::kEnded) return kNSpGameTerminatedErr;
  if (state_ != State::kJoined) return kNSpSendFailedErr;
  if ((what & kNSpSystemMessagePrefix) != 0) return kNSpInvalidParameterErr;
  if (body.size() > kNSpMaxMessageBody) return kNSpMessageTooBigErr;
  if (to != kNSpAllPlayers && to != kNSpHostOnly && !players_.contains(to)) return kNSpInvalidPlayerIDErr;
  const NSpMessageHeader header = NewHeader(what, myId_, to);
  // A message to oneself skips the network; without the self-send flag it goes nowhere and still
  // returns 0.
  if (to != myId_) {
    const bool normal = (flags & kNSpSendFlag_Registered) == 0;
    bool sent = false;
    // Only unregistered messages with small bodies may travel as datagrams, which can get lost. If
    // the datagram cannot be sent, the stream takes the message instead.
    if (normal && body.size() <= kMaxDatagramBody && datagrams_.Valid()) {
      const std::vector<uint8_t> datagram = EncodeDatagram(token_, header, body);
      sent = SendDatagram(datagrams_.Get(), datagram.data(), datagram.size(), nullptr);
    }
    if (!sent && !connection_.Send(EncodeMessage(header, body))) return kNSpSendFailedErr;
  }
  // Reached only when sending worked, so a failed send leaves no copy in the owner's queue.
  if ((flags & kNSpSendFlag_SelfSend) != 0) Deliver(header, body);
  return 0;
}

OSStatus ClientGame::GetInfo(NSpGameInfo& info) const {
  info = NSpGameInfo{};
  info.port = options_.port;
  info.currentPlayers = static_cast<uint32_t>(players_.size());
  return 0;
}

OSStatus ClientGame::GetPlayerInfo(NSpPlayerID id, NSpPlayerInfo& info) const {
  // The table is keyed by real IDs, so the address kNSpHostOnly is turned into the host's ID
  // first.
  const auto player = players_.find(id == kNSpHostOnly ? kNSpHostID : id);
  if (player == players_.end()) return kNSpInvalidPlayerIDErr;
  info = player->second;
  return 0;
}

OSStatus ClientGame::GetPlayerAddress(NSpPlayerID id, std::string& text) const {
  if (id != kNSpHostID && id != kNSpHostOnly) return kNSpInvalidPlayerIDErr;
  text = DottedText(options_.hostIp);
  return 0;
}

OSStatus ClientGame::GetSendQueue(NSpPlayerID id, uint32_t& messages, uint32_t& bytes) const {
  if (id != kNSpHostID && id != kNSpHostOnly) return kNSpInvalidPlayerIDErr;
  ReportSendQueue(connection_, messages, bytes);
  return 0;
}

// Ends the game at the owner's wish, without a message about it. Waiting output gets until the
// deadline to leave, then both sockets close. A second call, or one after Pump has ended the game,
// does nothing.
void ClientGame::End() {
  if (state_ == State::kEnded) return;
  state_ = State::kEnded;
  StreamConnection* const connections[] = {&connection_};
  DrainConnections(connections, Clock::now() + kLeaveTimeout);
  connection_ = StreamConnection(UniqueFd());
  datagrams_.Reset();
}

void ClientGame::Pump() {
  if (state_ == State::kEnded) return;
  connection_.Flush();
  // Judged after the flush, so output that could leave just now does not count as stuck.
  if (connection_.OutputStalled(Clock::now(), OutputTimeout())) {
    ReportFault("the host took nothing of what waited for it for the time-out: disconnected");
    connection_.MarkBroken();
  }
  // Runs even on a broken connection: a termination message already buffered can then end the game
  // by itself, and Lose does not report the end a second time.
  ServiceStream();
  if (state_ == State::kJoined) ServiceDatagrams();
  if (state_ != State::kEnded && connection_.Broken()) Lose();
  // The sockets are closed here and not where state_ changes, because ServiceStream's loop is then
  // still using connection_ and a body inside its buffer.
  if (state_ == State::kEnded) {
    connection_ = StreamConnection(UniqueFd());
    datagrams_.Reset();
  }
}

void ClientGame::AppendSockets(std::vector<pollfd>& fds, Clock::time_point& lookAt) const {
  if (state_ == State::kEnded) return;
  // A connection that broke outside a poll is given up by the next one.
  if (connection_.Broken()) {
    lookAt = kLookAtOnce;
    return;
  }
  // Messages a full queue left in the buffer are read by the next poll.
  if (connection_.Frames().HasWhole()) lookAt = kLookAtOnce;
  // POLLOUT is asked for only with output waiting; an idle socket is nearly always writable and
  // would end every wait at once.
  const short output = connection_.HasPendingOutput() ? POLLOUT : 0;
  // Wakes the owner in time for Pump to notice a stalled host even when no socket becomes ready.
  if (output != 0) lookAt = std::min(lookAt, connection_.OutputDeadline(OutputTimeout()));
  fds.push_back(pollfd{connection_.Fd(), static_cast<short>(POLLIN | output), 0});
  // Pump reads no datagrams before the approval, so one arriving early would wake the owner again
  // and again.
  if (state_ == State::kJoined && datagrams_.Valid()) fds.push_back(pollfd{datagrams_.Get(), POLLIN, 0});
}

void ClientGame::ServiceStream() {
  // With a full queue the bytes stay in the socket, and TCP in turn slows the host down.
  if (QueueFull()) return;
  connection_.ReadAvailable(kReadBudget);
  NSpMessageHeader header;
  std::span<const uint8_t> body;
  FrameReader::Status status = FrameReader::Status::kNeedMore;
  // Next consumes the message it returns, so the state and the room in the queue are checked
  // before it is called.
  while (state_ != State::kEnded && !QueueFull() &&
         (status = connection_.Frames().Next(header, body)) == FrameReader::Status::kMessage) {
    if (!Receive(header, body)) {
      ReportFault("the host's message of type " + std::to_string(header.what) + " broke the protocol: dropped");
    }
  }
  // A message that breaks the protocol is merely dropped, but after a malformed header the start
  // of the next message is unknown, so the connection has to go.
  if (status == FrameReader::Status::kMalformed) {
    ReportFault("connection to the host broken: " + connection_.Frames().Fault());
    connection_.MarkBroken();
  }
}

void ClientGame::ServiceDatagrams() {
  if (!datagrams_.Valid()) return;
  // The extra byte exposes an over-long datagram: it arrives larger than allowed and is refused,
  // instead of being cut to a size that could pass.
  uint8_t buffer[kDatagramTokenSize + kHeaderSize + kMaxDatagramBody + 1];
  for (int count = 0; count < kDatagramsPerPoll && !QueueFull(); ++count) {
    sockaddr_in source;  // the socket takes datagrams from the host only
    const ssize_t got = ReceiveDatagram(datagrams_.Get(), buffer, source);
    if (got < 0) return;
    uint64_t token = 0;
    NSpMessageHeader header;
    std::span<const uint8_t> body;
    if (!DecodeDatagram({buffer, static_cast<size_t>(got)}, token, header, body) || token != token_) continue;
    // System messages change the state and the player table, so they count only in the stream's
    // order.
    if ((header.what & kNSpSystemMessagePrefix) != 0) {
      ReportFault("the host's datagram of system type " + std::to_string(header.what) + ": dropped");
      continue;
    }
    Deliver(header, body);
  }
}

bool ClientGame::Receive(const NSpMessageHeader& header, std::span<const uint8_t> body) {
  if ((header.what & kNSpSystemMessagePrefix) != 0) return ReceiveSystemMessage(header, body);
  if (state_ != State::kJoined) return false;
  Deliver(header, body);
  return true;
}

bool ClientGame::ReceiveSystemMessage(const NSpMessageHeader& header, std::span<const uint8_t> body) {
  switch (header.what) {
    case kNSpJoinResponseWithData: {
      std::span<const uint8_t> data;
      if (state_ != State::kJoining || !DecodeJoinResponse(body, data)) return false;
      Deliver(header, body);
      return true;
    }
    case kNSpJoinApproved:
      // The state is tested first, so a repeated approval cannot replace the token in use. The new
      // player ID comes in the header's to field and must lie above the host's.
      if (state_ != State::kJoining || header.to <= kNSpHostID || !DecodeJoinApproved(body, token_)) return false;
      myId_ = header.to;
      state_ = State::kJoined;
      Deliver(header, {});
      // Sent last, because the hello carries both the token and the ID just stored.
      SendHello();
      return true;
    case kNSpJoinDenied:
      if (state_ != State::kJoining) return false;
      Deliver(header, {});
      state_ = State::kEnded;
      return true;
    case kNSpPlayerJoined: {
      NSpPlayerInfo player;
      if (state_ != State::kJoined || !DecodePlayerJoined(body, player)) return false;
      // A second announcement of the same ID replaces the first.
      players_[player.id] = player;
      Deliver(header, body);
      return true;
    }
    case kNSpPlayerLeft: {
      NSpPlayerID id = 0;
      uint32_t reason = 0;
      if (state_ != State::kJoined || !DecodePlayerLeft(body, id, reason)) return false;
      players_.erase(id);
      Deliver(header, body);
      return true;
    }
    case kNSpGameTerminated:
      Deliver(header, {});
      state_ = State::kEnded;
      return true;
    default:
      return false;
  }
}

// Losing the host before approval is reported as a denial, afterwards as the end of the game, so
// the owner needs no separate case for a broken connection.
void ClientGame::Lose() {
  const bool joining = state_ == State::kJoining;
  Deliver(NewHeader(joining ? kNSpJoinDenied : kNSpGameTerminated, kNSpHostOnly, myId_), {});
  state_ = State::kEnded;
}

// Sends one empty datagram with the token; whether it leaves is not checked, and it is not
// repeated here.
void ClientGame::SendHello() {
  if (!datagrams_.Valid()) return;
  const std::vector<uint8_t> datagram = EncodeDatagram(token_, NewHeader(kDatagramHello, myId_, kNSpHostOnly), {});
  SendDatagram(datagrams_.Get(), datagram.data(), datagram.size(), nullptr);
}

}  // namespace nethost
