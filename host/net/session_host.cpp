/*
 * Runs a hosted session on a TCP listener and a UDP socket that share one port number. A
 * connection starts in joiners_, moves to clients_ when its request is approved, and goes to
 * leavers_ when it is refused or removed, to send its last messages until a deadline. Pump does
 * one round in a fixed order: accept and answer joiners, read streams and datagrams, flush, then
 * drop what broke. Route relays players' messages to each other or to the host's queue. Loops over
 * clients_ only mark a bad connection broken; DropBrokenClients erases it afterwards, so their
 * iterators stay valid.
 */
#include "session_host.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "session_frames.h"

namespace nethost {
namespace {

constexpr size_t kMaxClients = 1000;
// Connections that have not been answered yet. A new one takes the place of
// the oldest when all places are taken, and of the oldest from its own
// address when that address already holds its share, so that connections
// that say nothing (or too little) cannot keep others out; a joiner's
// request is read as soon as it is accepted, and usually answered then.
constexpr size_t kMaxJoiners = 64;
constexpr size_t kMaxJoinersPerAddress = 4;
// Bounds one poll's accept loop, so that a rush of new connections cannot keep the players
// waiting; the rest are accepted in the next poll.
constexpr size_t kMaxAcceptsPerPump = 256;
// A joiner sends its request as soon as it has connected: one that has sent
// nothing after a second is given up, one whose request is still not whole
// after ten seconds too.
constexpr auto kFirstBytesTimeout = std::chrono::seconds(1);
constexpr auto kJoinTimeout = std::chrono::seconds(10);
constexpr auto kLeaveTimeout = std::chrono::seconds(1);
// A join request's header, fixed fields and the most custom data.
constexpr size_t kMaxJoinRequestLength = kHeaderSize + 80 + kNSpMaxJoinCustomData;
// What the players' unfinished incoming messages may hold in all; beyond
// it, the player whose message has waited longest for its next bytes is
// taken as gone.
constexpr size_t kMaxHeldInput = 16u << 20;
constexpr int kDatagramsPerPoll = 256;

std::string PlayerText(NSpPlayerID id) { return "player " + std::to_string(id); }

}  // namespace

OSStatus HostGame::Create(const Options& options, std::unique_ptr<HostGame>& game) {
  UniqueFd listener = ListenTcp(options.port);
  if (!listener.Valid()) return errno == EADDRINUSE ? kNSpAddressInUseErr : kNSpHostFailedErr;
  // The UDP socket takes the port the listener really got, so with options.port 0, where the
  // system picks one, both still have the same number.
  UniqueFd datagrams = BindUdp(INADDR_ANY, BoundPort(listener.Get()), false, false);
  if (!datagrams.Valid()) return errno == EADDRINUSE ? kNSpAddressInUseErr : kNSpHostFailedErr;
  game.reset(new HostGame(options, std::move(listener), std::move(datagrams)));
  return 0;
}

HostGame::HostGame(const Options& options, UniqueFd listener, UniqueFd datagrams)
    : NSpGame(CurrentKitSettings()), options_(options), listener_(std::move(listener)),
      datagrams_(std::move(datagrams)) {
  // The owner's first message is its own player's joining, queued before any client can be
  // accepted.
  const NSpMessageHeader header = NewHeader(kNSpPlayerJoined, kNSpHostOnly, kNSpHostID);
  Deliver(header, EncodePlayerJoined(options_.self));
}

OSStatus HostGame::SendTo(NSpPlayerID to, uint32_t what, std::span<const uint8_t> body, uint32_t flags) {
  if (ended_) return kNSpGameTerminatedErr;
  // System types are kept for the kit's own messages; Route holds clients to the same rule.
  if ((what & kNSpSystemMessagePrefix) != 0) return kNSpInvalidParameterErr;
  if (body.size() > kNSpMaxMessageBody) return kNSpMessageTooBigErr;
  const bool normal = (flags & kNSpSendFlag_Registered) == 0;
  const NSpMessageHeader header = NewHeader(what, kNSpHostID, to);
  if (to == kNSpAllPlayers) {
    // The host gets no copy here, and the excluded id matches no client because client ids start
    // at kNSpHostID + 1. The host's own copy depends on the self-send flag below.
    Broadcast(header, body, normal, false, kNSpHostID);
  } else if (to != kNSpHostOnly && to != kNSpHostID) {
    const auto client = clients_.find(to);
    if (client == clients_.end()) return kNSpInvalidPlayerIDErr;
    SendToClient(*client->second, header, body, normal);
  }
  // A message addressed to the host itself skips both branches above, so without this flag it
  // reaches nobody.
  if ((flags & kNSpSendFlag_SelfSend) != 0) Deliver(header, body);
  return 0;
}

OSStatus HostGame::GetInfo(NSpGameInfo& info) const {
  info.port = BoundPort(listener_.Get());
  info.maxPlayers = options_.maxPlayers;
  info.currentPlayers = static_cast<uint32_t>(1 + clients_.size());
  info.name = options_.name;
  info.password = options_.password;
  return 0;
}

OSStatus HostGame::GetPlayerInfo(NSpPlayerID id, NSpPlayerInfo& info) const {
  if (id == kNSpHostID || id == kNSpHostOnly) {
    info = options_.self;
    return 0;
  }
  const auto client = clients_.find(id);
  if (client == clients_.end()) return kNSpInvalidPlayerIDErr;
  info = client->second->info;
  return 0;
}

OSStatus HostGame::GetPlayerAddress(NSpPlayerID id, std::string& text) const {
  if (id == kNSpHostID || id == kNSpHostOnly) {
    text = DottedText(INADDR_LOOPBACK);
    return 0;
  }
  const auto client = clients_.find(id);
  if (client == clients_.end()) return kNSpInvalidPlayerIDErr;
  text = DottedText(client->second->ip);
  return 0;
}

OSStatus HostGame::RemovePlayer(NSpPlayerID id) {
  // The host's own id is not in clients_, so asking to remove the host ends in the same error as
  // an unknown id.
  if (ended_ || clients_.find(id) == clients_.end()) return kNSpInvalidPlayerIDErr;
  DropClient(id, true, kNSpLeftRemoved);
  return 0;
}

OSStatus HostGame::GetSendQueue(NSpPlayerID id, uint32_t& messages, uint32_t& bytes) const {
  if (id == kNSpHostID || id == kNSpHostOnly) {
    messages = bytes = 0;
    return 0;
  }
  const auto client = clients_.find(id);
  if (client == clients_.end()) return kNSpInvalidPlayerIDErr;
  ReportSendQueue(client->second->connection, messages, bytes);
  return 0;
}

void HostGame::End() {
  if (ended_) return;
  // Set before anything is sent, so that SendTo, RemovePlayer and Pump refuse work from here on.
  ended_ = true;
  std::vector<StreamConnection*> connections;
  for (auto& [id, client] : clients_) {
    client->connection.Send(EncodeMessage(NewHeader(kNSpGameTerminated, kNSpHostOnly, id), {}));
    connections.push_back(&client->connection);
  }
  for (auto& leaver : leavers_) connections.push_back(&leaver->connection);
  // All connections share one deadline, so the time allowed does not grow with the number of
  // players. The list points into clients_ and leavers_, which may therefore be cleared only after
  // this call.
  DrainConnections(connections, Clock::now() + kLeaveTimeout);
  clients_.clear();
  tokens_.clear();
  joiners_.clear();
  leavers_.clear();
  listener_.Reset();
  datagrams_.Reset();
}

void HostGame::Pump() {
  // Approve passes this game to the join handler in the middle of a round. If the handler asks for
  // the next message, pumping_ keeps that call from starting a second round inside the first.
  if (pumping_ || ended_) return;
  pumping_ = true;
  AcceptJoiners();
  ServiceJoiners();
  ServiceClients();
  ServiceDatagrams();
  // Comes after all reading, so that what was relayed in this round goes out in it too. Stalled
  // clients are marked next, just ahead of DropBrokenClients, so that they leave in the same
  // round.
  for (auto& [id, client] : clients_) client->connection.Flush();
  BreakStalledClients();
  DropBrokenClients();
  ServiceLeavers();
  pumping_ = false;
}

void HostGame::AppendSockets(std::vector<pollfd>& fds, Clock::time_point& lookAt) const {
  if (ended_) return;
  fds.push_back(pollfd{listener_.Get(), POLLIN, 0});
  fds.push_back(pollfd{datagrams_.Get(), POLLIN, 0});
  for (const auto& joiner : joiners_) {
    fds.push_back(pollfd{joiner->connection.Fd(), POLLIN, 0});
    // The same choice of time-out as in ServiceJoiner; if the two differed, the owner would wake
    // too early or too late to give the joiner up.
    const bool silent = joiner->connection.Frames().Buffered() == 0;
    lookAt = std::min(lookAt, joiner->since + (silent ? kFirstBytesTimeout : kJoinTimeout));
  }
  for (const auto& [id, client] : clients_) {
    const StreamConnection& connection = client->connection;
    // A connection that broke outside a poll is dropped by the next one;
    // messages a full queue left in its buffer are read by the next one.
    if (connection.Broken() || connection.Frames().HasWhole()) lookAt = kLookAtOnce;
    // Output is watched only while some waits: an idle socket is nearly always writable and would
    // wake the owner again and again.
    const short output = connection.HasPendingOutput() ? POLLOUT : 0;
    if (output != 0) lookAt = std::min(lookAt, connection.OutputDeadline(OutputTimeout()));
    if (!connection.Broken()) fds.push_back(pollfd{connection.Fd(), static_cast<short>(POLLIN | output), 0});
  }
  for (const auto& leaver : leavers_) {
    fds.push_back(pollfd{leaver->connection.Fd(), POLLOUT, 0});
    lookAt = std::min(lookAt, leaver->deadline);
  }
}

void HostGame::AcceptJoiners() {
  for (size_t accepted = 0; accepted < kMaxAcceptsPerPump; ++accepted) {
    sockaddr_in peer;
    UniqueFd fd = AcceptTcp(listener_.Get(), peer);
    if (!fd.Valid()) return;
    const uint32_t ip = AddressIp(peer);
    // Room is made before the new joiner is added, so the list never exceeds kMaxJoiners.
    MakeRoomForJoinerFrom(ip);
    auto joiner = std::make_unique<Joiner>(Joiner{StreamConnection(std::move(fd)), ip, Clock::now()});
    joiner->connection.Frames().SetMaxMessageLength(kMaxJoinRequestLength);
    joiners_.push_back(std::move(joiner));
    // The newcomer is the last entry. If its request has already arrived whole, this call answers
    // it and takes it off the list again.
    ServiceJoiner(joiners_.size() - 1, Clock::now());
  }
}

void HostGame::MakeRoomForJoinerFrom(uint32_t ip) {
  const auto fromIp = [ip](const std::unique_ptr<Joiner>& joiner) { return joiner->ip == ip; };
  // Joiners are appended and erased without reordering, so the first match is the oldest. A fifth
  // connection from one address replaces the oldest of its four, even when the whole list is full,
  // and costs other addresses nothing.
  if (static_cast<size_t>(std::count_if(joiners_.begin(), joiners_.end(), fromIp)) >= kMaxJoinersPerAddress) {
    joiners_.erase(std::find_if(joiners_.begin(), joiners_.end(), fromIp));
  } else if (joiners_.size() >= kMaxJoiners) {
    joiners_.erase(joiners_.begin());
  }
}

void HostGame::ServiceJoiners() {
  const auto now = Clock::now();
  for (size_t index = 0; index < joiners_.size();) {
    // A joiner that is done has been erased, which moves the next one into the same index; only
    // one that stays advances it.
    if (!ServiceJoiner(index, now)) ++index;
  }
}

bool HostGame::ServiceJoiner(size_t index, Clock::time_point now) {
  Joiner& joiner = *joiners_[index];
  joiner.connection.ReadAvailable(kMaxJoinRequestLength);
  NSpMessageHeader header;
  std::span<const uint8_t> body;
  const FrameReader::Status status = joiner.connection.Frames().Next(header, body);
  if (status == FrameReader::Status::kMalformed) {
    ReportFault("join request from " + DottedText(joiner.ip) + " refused: " + joiner.connection.Frames().Fault());
  }
  // When Next needs more bytes it has taken none, so an empty buffer means that nothing has come.
  // After three seconds a joiner with ten bytes buffered still waits, up to its ten seconds, while
  // a silent one is given up.
  const bool silent = joiner.connection.Frames().Buffered() == 0;
  const bool done = status != FrameReader::Status::kNeedMore || joiner.connection.Broken() ||
                    now - joiner.since > (silent ? kFirstBytesTimeout : kJoinTimeout);
  if (!done) return false;
  // The joiner leaves the list before it is answered, because the join handler may call back into
  // the game, and End clears the list. Only the pointer moves: the Joiner stays where it is, so
  // `body`, which points into its buffer, remains valid.
  std::unique_ptr<Joiner> leaving = std::move(joiners_[index]);
  joiners_.erase(joiners_.begin() + static_cast<std::ptrdiff_t>(index));
  // A whole request is answered even if the connection has broken since. A malformed or late
  // joiner gets no reply; its connection goes when `leaving` does.
  if (status == FrameReader::Status::kMessage) AnswerJoinRequest(*leaving, header, body);
  return true;
}

void HostGame::AnswerJoinRequest(Joiner& joiner, const NSpMessageHeader& header, std::span<const uint8_t> body) {
  NSpJoinRequestMessage request;
  uint32_t gameID = 0;
  if (header.what != kNSpJoinRequest || !DecodeJoinRequest(body, request, gameID)) {
    ReportFault("join request from " + DottedText(joiner.ip) + " refused: malformed");
    return;
  }
  NSpJoinResponseMessage response;
  const bool approved = Approve(request, gameID, response);
  // The handler's data goes out ahead of the verdict, whether the joiner is approved or denied. It
  // is addressed to 0 because the joiner has no player id yet.
  if (!response.data.empty()) {
    joiner.connection.Send(EncodeMessage(NewHeader(kNSpJoinResponseWithData, kNSpHostOnly, 0),
                                         EncodeJoinResponse(response.data)));
  }
  if (approved) {
    AddClient(joiner, request);
  } else {
    joiner.connection.Send(EncodeMessage(NewHeader(kNSpJoinDenied, kNSpHostOnly, 0), {}));
    // The denial may not go out at once, so the connection lives on as a leaver until it is sent
    // or its time is up.
    AddLeaver(std::move(joiner.connection));
  }
}

bool HostGame::Approve(const NSpJoinRequestMessage& request, uint32_t gameID, NSpJoinResponseMessage& response) {
  // A copy, so the handler runs without the settings lock and may itself call the functions that
  // change the settings.
  const KitSettings settings = CurrentKitSettings();
  // A wrong game id or a full game refuses the joiner before the handler is asked.
  if (gameID != settings.gameID || Full()) return false;
  // A handler replaces the password check; the password is compared only when none is set.
  const bool approved = settings.joinHandler != nullptr
                            ? settings.joinHandler(this, request, settings.joinHandlerContext, response)
                            : NSpPasswordsMatch(request.password, options_.password);
  // Too much response data turns even an approval into a denial, and none of the data is sent.
  if (response.data.size() > kNSpMaxJoinResponseData) {
    response.data.clear();
    return false;
  }
  // The handler may have ended the game, and then nobody can be added any more.
  return approved && !ended_;
}

bool HostGame::Full() const {
  // The host counts as a player: with maxPlayers 4 the game is full at three clients. A maxPlayers
  // of 0 leaves only kMaxClients, which allows 999 clients beside the host.
  const size_t players = 1 + clients_.size();
  return players >= kMaxClients || (options_.maxPlayers != 0 && players >= options_.maxPlayers);
}

void HostGame::AddClient(Joiner& joiner, const NSpJoinRequestMessage& request) {
  // As a joiner the connection was held to the size of a join request; a player may send messages
  // of full size.
  joiner.connection.Frames().SetMaxMessageLength(kMaxMessageLength);
  const uint32_t localIp = LocalIp(joiner.connection.Fd());
  auto client = std::make_unique<Client>(Client{{nextId_++, request.type, request.name}, joiner.ip, localIp, 0,
                                                std::move(joiner.connection), std::nullopt});
  // The token is the key by which a datagram finds its player, so it is drawn again until no other
  // player has it.
  do client->token = RandomNumber();
  while (tokens_.contains(client->token));
  const NSpPlayerID id = client->info.id;
  // The order matters to the client: first its approval with id and token, then the players
  // already present, the host ahead of the others.
  client->connection.Send(
      EncodeMessage(NewHeader(kNSpJoinApproved, kNSpHostOnly, id), EncodeJoinApproved(client->token)));
  client->connection.Send(
      EncodeMessage(NewHeader(kNSpPlayerJoined, kNSpHostOnly, id), EncodePlayerJoined(options_.self)));
  for (const auto& [otherId, other] : clients_) {
    client->connection.Send(
        EncodeMessage(NewHeader(kNSpPlayerJoined, kNSpHostOnly, id), EncodePlayerJoined(other->info)));
  }
  tokens_[client->token] = id;
  const NSpPlayerInfo info = client->info;
  clients_[id] = std::move(client);
  // The newcomer is in clients_ by now, so it hears of its own joining as well. With two clients
  // already present it gets four kNSpPlayerJoined messages: the host, the two others and itself.
  // The host's owner gets one through its queue.
  Broadcast(NewHeader(kNSpPlayerJoined, kNSpHostOnly, kNSpAllPlayers), EncodePlayerJoined(info), false, true, 0);
}

void HostGame::ServiceClients() {
  size_t held = HeldInput();
  for (auto& [id, client] : clients_) {
    // With a full queue nothing more is read, so the data waits in the sockets and TCP slows the
    // senders down.
    if (QueueFull()) return;
    StreamConnection& connection = client->connection;
    if (connection.Broken()) continue;
    const size_t before = connection.Frames().Held();
    // This read may find that the peer has closed. The messages that came before are still routed
    // below, and the client is dropped at the end of the round.
    connection.ReadAvailable(kReadBudget);
    NSpMessageHeader header;
    std::span<const uint8_t> body;
    FrameReader::Status status = FrameReader::Status::kNeedMore;
    // The queue is tested before Next, because a message once taken could not be put back. Those
    // left behind stay in the buffer, and AppendSockets asks for another poll at once.
    while (!QueueFull() && (status = connection.Frames().Next(header, body)) == FrameReader::Status::kMessage) {
      Route(*client, header, body, false);
    }
    if (status == FrameReader::Status::kMalformed) {
      ReportFault(PlayerText(id) + " disconnected: " + connection.Frames().Fault());
      connection.MarkBroken();
    }
    // Replaces this client's old share of the total with its new one: 10 MiB in all, with this
    // client growing from 1 to 3, becomes 12.
    held = held - before + connection.Frames().Held();
    if (held > kMaxHeldInput) held = ShedStalledInput(held);
  }
}

size_t HostGame::HeldInput() const {
  size_t held = 0;
  for (const auto& [id, client] : clients_) {
    if (!client->connection.Broken()) held += client->connection.Frames().Held();
  }
  return held;
}

size_t HostGame::ShedStalledInput(size_t held) {
  while (held > kMaxHeldInput) {
    Client* stalest = nullptr;
    for (auto& [id, client] : clients_) {
      const StreamConnection& connection = client->connection;
      // Broken connections are no longer counted in `held`, and an empty buffer has no unfinished
      // message, so neither can be chosen.
      if (connection.Broken() || connection.Frames().Buffered() == 0) continue;
      if (stalest == nullptr || connection.LastArrival() < stalest->connection.LastArrival()) stalest = client.get();
    }
    if (stalest == nullptr) break;
    ReportFault(PlayerText(stalest->info.id) + " disconnected: its unfinished messages held too much memory");
    held -= stalest->connection.Frames().Held();
    // Each turn marks one client broken, and broken ones are skipped, so the loop must end. With
    // 18 MiB held and 4 of them the stalest client's, one turn brings the total to 14, within the
    // 16 allowed. The memory itself goes when the client is dropped.
    stalest->connection.MarkBroken();
  }
  return held;
}

void HostGame::ServiceDatagrams() {
  // One byte more than the largest valid datagram, so that a longer one shows by its size instead
  // of being cut to a length that looks right.
  uint8_t buffer[kDatagramTokenSize + kHeaderSize + kMaxDatagramBody + 1];
  for (int count = 0; count < kDatagramsPerPoll && !QueueFull(); ++count) {
    sockaddr_in source;
    const ssize_t got = ReceiveDatagram(datagrams_.Get(), buffer, source);
    if (got < 0) return;
    uint64_t token = 0;
    NSpMessageHeader header;
    std::span<const uint8_t> body;
    // Datagrams that do not carry a player's token from that player's
    // address are ignored without a word: anyone can send them.
    if (!DecodeDatagram({buffer, static_cast<size_t>(got)}, token, header, body)) continue;
    const auto owner = tokens_.find(token);
    if (owner == tokens_.end()) continue;
    // The lookup relies on tokens_ and clients_ changing together, as they do in AddClient,
    // DropClient and End.
    Client& client = *clients_.at(owner->second);
    // Only the IP address must match the player's TCP connection. The port is free, and the latest
    // one seen becomes the target for datagrams, so a client whose port changes is followed from
    // its next datagram on.
    if (AddressIp(source) != client.ip) continue;
    client.datagramPeer = source;
    // A hello has done its work once the address is stored; it goes no further.
    if (header.what != kDatagramHello) Route(client, header, body, true);
  }
}

void HostGame::ServiceLeavers() {
  const auto now = Clock::now();
  std::erase_if(leavers_, [now](const std::unique_ptr<Leaver>& leaver) {
    StreamConnection& connection = leaver->connection;
    connection.Flush();
    // A leaver stays only while it has output waiting, its connection holds and its deadline has
    // not passed.
    if (connection.HasPendingOutput() && !connection.Broken() && now < leaver->deadline) return false;
    connection.Close();
    return true;
  });
}

void HostGame::Route(const Client& sender, NSpMessageHeader header, std::span<const uint8_t> body, bool normal) {
  if ((header.what & kNSpSystemMessagePrefix) != 0) {
    ReportFault(PlayerText(sender.info.id) + " sent a message of system type " + std::to_string(header.what) +
                ": dropped");
    return;
  }
  // Overwrites whatever sender the client wrote, so no player can speak in another's name. This is
  // why the header is taken by value.
  header.from = sender.info.id;
  if (header.to == kNSpAllPlayers) {
    Broadcast(header, body, normal, true, sender.info.id);
  } else if (header.to == kNSpHostOnly || header.to == kNSpHostID) {
    Deliver(header, body);
  } else if (header.to != sender.info.id) {
    const auto receiver = clients_.find(header.to);
    // A message to a player who has left, or to the sender itself, is dropped without a report.
    if (receiver != clients_.end()) SendToClient(*receiver->second, header, body, normal);
  }
}

void HostGame::SendToClient(Client& client, const NSpMessageHeader& header, std::span<const uint8_t> body,
                            bool normal) {
  // A datagram needs normal delivery, a known peer address and a small enough body: 1200 bytes
  // still fit, 1201 go over TCP.
  if (normal && body.size() <= kMaxDatagramBody && client.datagramPeer) {
    const std::vector<uint8_t> datagram = EncodeDatagram(client.token, header, body);
    // If the datagram cannot be sent, the message falls through to the TCP stream instead of being
    // lost here.
    if (SendDatagramFrom(datagrams_.Get(), datagram.data(), datagram.size(), *client.datagramPeer, client.localIp)) {
      return;
    }
  }
  client.connection.Send(EncodeMessage(header, body));
}

void HostGame::Broadcast(const NSpMessageHeader& header, std::span<const uint8_t> body, bool normal,
                         bool includeHost, NSpPlayerID except) {
  std::vector<uint8_t> stream;
  for (auto& [id, client] : clients_) {
    if (id == except) continue;
    if (normal && body.size() <= kMaxDatagramBody && client->datagramPeer) {
      // Datagrams cannot share one encoding, because each carries its receiver's own token.
      SendToClient(*client, header, body, true);
      continue;
    }
    // Encoded at the first client that needs the stream, so a broadcast that goes out wholly in
    // datagrams skips this work.
    if (stream.empty()) stream = EncodeMessage(header, body);
    client->connection.Send(stream);
  }
  if (includeHost) Deliver(header, body);
}

void HostGame::DropClient(NSpPlayerID id, bool tellIt, uint32_t reason) {
  // The id must belong to a client: the result is used unchecked, and both callers look the client
  // up first.
  const auto found = clients_.find(id);
  std::unique_ptr<Client> client = std::move(found->second);
  // The client leaves both maps before the others are told, so the broadcast passes it by and its
  // token is no longer accepted. The local pointer keeps it alive until the end.
  clients_.erase(found);
  tokens_.erase(client->token);
  // A client that was removed is told that the game is over for it and gets time to receive that;
  // a broken connection could not carry the message.
  if (tellIt) {
    client->connection.Send(EncodeMessage(NewHeader(kNSpGameTerminated, kNSpHostOnly, id), {}));
    AddLeaver(std::move(client->connection));
  }
  Broadcast(NewHeader(kNSpPlayerLeft, kNSpHostOnly, kNSpAllPlayers), EncodePlayerLeft(id, reason), false, true, 0);
}

void HostGame::DropBrokenClients() {
  // Telling the others of one client's leaving can break another (a send
  // that fails), so look again until none is left. A client that ended its
  // side in order left; any other break lost its connection.
  for (;;) {
    const auto broken = std::find_if(clients_.begin(), clients_.end(),
                                     [](const auto& entry) { return entry.second->connection.Broken(); });
    if (broken == clients_.end()) return;
    // Read before DropClient, which destroys the connection. The search then starts afresh, as the
    // erased entry's iterator is no longer valid.
    const bool left = broken->second->connection.ClosedByPeer();
    DropClient(broken->first, false, left ? kNSpLeftNormally : kNSpLeftConnectionLost);
  }
}

void HostGame::BreakStalledClients() {
  const auto now = Clock::now();
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(OutputTimeout()).count();
  for (auto& [id, client] : clients_) {
    StreamConnection& connection = client->connection;
    if (connection.Broken() || !connection.OutputStalled(now, OutputTimeout())) continue;
    ReportFault(PlayerText(id) + " disconnected: it took nothing of what waited for it for " +
                std::to_string(milliseconds) + " ms");
    connection.MarkBroken();
  }
}

void HostGame::AddLeaver(StreamConnection connection) {
  // The deadline counts from now, so each leaver has its own second.
  leavers_.push_back(std::make_unique<Leaver>(Leaver{std::move(connection), Clock::now() + kLeaveTimeout}));
}

}  // namespace nethost
