/*
 * Keeps the queue of received messages that a game's owner drains, and the process-wide settings
 * from which games take their limits. A message enters through Deliver, which copies header and
 * body into one block, and leaves through Next, which runs Pump only when the queue is empty. The
 * settings sit behind a mutex and are handed out as copies, so callers use them without holding
 * the lock.
 */
#include "session_game.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "net_socket.h"
#include "session_frames.h"

namespace nethost {
namespace {

std::mutex settingsMutex;
KitSettings settings;

}  // namespace

void MessageBlockDeleter::operator()(NSpMessageHeader* message) const { ::operator delete(message); }

MessageBlock MakeMessageBlock(NSpMessageHeader header, std::span<const uint8_t> body) {
  void* block = ::operator new(kHeaderSize + body.size(), std::nothrow);
  if (block == nullptr) return nullptr;
  header.messageLen = static_cast<uint32_t>(kHeaderSize + body.size());
  auto* message = new (block) NSpMessageHeader(header);
  // The body follows the header directly, so message + 1 is its first byte. An empty span may have
  // a null data pointer, so it skips the copy.
  if (!body.empty()) std::memcpy(message + 1, body.data(), body.size());
  return MessageBlock(message);
}

KitSettings CurrentKitSettings() {
  std::lock_guard lock(settingsMutex);
  return settings;
}

void SetKitSetup(uint32_t queueLimit, uint32_t gameID, uint32_t timeoutMilliseconds) {
  std::lock_guard lock(settingsMutex);
  // A limit or time-out of 0 restores the default (a queueLimit of 0 stores 1000), while a gameID
  // of 0 is stored as it is. A game copies its limit and time-out when it is built, so later
  // changes do not reach it.
  settings.queueLimit = queueLimit != 0 ? queueLimit : KitSettings{}.queueLimit;
  settings.gameID = gameID;
  settings.outputTimeout =
      timeoutMilliseconds != 0 ? std::chrono::milliseconds(timeoutMilliseconds) : KitSettings{}.outputTimeout;
}

void SetKitJoinHandler(NSpJoinRequestHandlerProcPtr handler, void* context) {
  std::lock_guard lock(settingsMutex);
  settings.joinHandler = handler;
  settings.joinHandlerContext = context;
}

}  // namespace nethost

nethost::MessageBlock NSpGame::Next() {
  // Traffic moves when the owner has taken everything that came before.
  if (received_.empty()) Pump();
  if (received_.empty()) return nullptr;
  nethost::MessageBlock message = std::move(received_.front());
  received_.pop_front();
  return message;
}

void NSpGame::AppendWaitSet(std::vector<pollfd>& fds, nethost::Clock::time_point& lookAt) const {
  if (!received_.empty()) lookAt = nethost::kLookAtOnce;
  AppendSockets(fds, lookAt);
}

void NSpGame::ReportSendQueue(const nethost::StreamConnection& connection, uint32_t& messages, uint32_t& bytes) {
  messages = static_cast<uint32_t>(std::min<size_t>(connection.PendingMessages(), UINT32_MAX));
  bytes = static_cast<uint32_t>(std::min<size_t>(connection.PendingBytes(), UINT32_MAX));
}

void NSpGame::Deliver(const NSpMessageHeader& header, std::span<const uint8_t> body) {
  // The queue limit is not checked here: reading loops test QueueFull before they take more, so
  // fault reports still get in when the queue is full.
  if (nethost::MessageBlock message = nethost::MakeMessageBlock(header, body)) received_.push_back(std::move(message));
}

void NSpGame::ReportFault(const std::string& text) {
  const NSpMessageHeader header = NewHeader(kNSpPeerFault, kNSpHostOnly, MyID());
  Deliver(header, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

NSpMessageHeader NSpGame::NewHeader(uint32_t what, NSpPlayerID from, NSpPlayerID to) {
  NSpMessageHeader header{};
  header.version = kNSpWireVersion;
  header.what = what;
  header.from = from;
  header.to = to;
  header.id = nextMessageId_++;
  header.when = nethost::NowMilliseconds();
  return header;
}
