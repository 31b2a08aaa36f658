// The session calls: argument checks, and the hand-over to hosted and
// joined games.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "NetSprocket.h"
#include "net_socket.h"
#include "session_client.h"
#include "session_frames.h"
#include "session_game.h"
#include "session_host.h"

struct NSpProtocol {
  uint16_t port = 0;
};

// Owns its protocols: one handed to NSpProtocolList_New is deleted with the list, so
// NSpProtocol_Dispose is only for a protocol that never went into one.
struct NSpProtocolList {
  std::vector<std::unique_ptr<NSpProtocol>> protocols;
};

struct NSpAddress {
  uint32_t ip = 0;
  uint16_t port = 0;
};

namespace {

// Hosting, joining and password comparison share this cut, so an over-long name or password is
// shortened alike everywhere. The result views the caller's text and copies nothing.
std::string_view Cut(std::string_view text) { return text.substr(0, kNSpMaxNameLength); }

// A null message or a length below the header size gives an empty body; without that check the
// subtraction would wrap to a huge size.
std::span<const uint8_t> BodyOf(const NSpMessageHeader* message) {
  if (message == nullptr || message->messageLen < sizeof(NSpMessageHeader)) return {};
  return {NSpMessageBody(message), message->messageLen - sizeof(NSpMessageHeader)};
}

// Takes decimal digits only, from 1 to 65535, and leaves port alone on failure. Signs and spaces
// are refused, leading zeros are not: "0080" gives 80.
bool ParsePort(const char* text, uint16_t& port) {
  if (text == nullptr || *text == '\0') return false;
  uint32_t value = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
    value = value * 10 + uint32_t(*text - '0');
    // Tested at each digit, so value cannot overflow however long the text is: "65536" stands at
    // 6553 before its last digit and is refused after it.
    if (value > 65535) return false;
  }
  if (value == 0) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

// Collects the differences in one byte and answers only after the last round, so the number of
// rounds does not tell where the first mismatch lies. The length takes part because "ab" and "ab"
// followed by a zero byte would otherwise look equal. Passwords that differ only beyond
// kNSpMaxNameLength match.
bool NSpPasswordsMatch(std::string_view a, std::string_view b) {
  a = Cut(a);
  b = Cut(b);
  // Compare the whole fields, length byte included, whatever they hold.
  uint8_t difference = static_cast<uint8_t>(a.size() ^ b.size());
  for (size_t index = 0; index < kNSpMaxNameLength; ++index) {
    const uint8_t left = index < a.size() ? static_cast<uint8_t>(a[index]) : 0;
    const uint8_t right = index < b.size() ? static_cast<uint8_t>(b[index]) : 0;
    difference |= static_cast<uint8_t>(left ^ right);
  }
  return difference == 0;
}

// The type is checked before the body is decoded. On false, player may already be partly
// overwritten.
bool NSpReadPlayerJoined(const NSpMessageHeader* message, NSpPlayerInfo& player) {
  return message != nullptr && message->what == kNSpPlayerJoined && nethost::DecodePlayerJoined(BodyOf(message), player);
}

bool NSpReadPlayerLeft(const NSpMessageHeader* message, NSpPlayerID& id, uint32_t& reason) {
  return message != nullptr && message->what == kNSpPlayerLeft &&
         nethost::DecodePlayerLeft(BodyOf(message), id, reason);
}

// On success data points into the message itself, so it must not be used after NSpMessage_Release.
bool NSpReadJoinResponse(const NSpMessageHeader* message, std::span<const uint8_t>& data) {
  return message != nullptr && message->what == kNSpJoinResponseWithData &&
         nethost::DecodeJoinResponse(BodyOf(message), data);
}

// Joining reads these settings, the game ID among them, when the ClientGame is built; a later call
// does not change a join request already made.
OSStatus NSpInitialize(uint32_t queueLimit, uint32_t gameID, uint32_t timeout) {
  nethost::SetKitSetup(queueLimit, gameID, timeout);
  return 0;
}

OSStatus NSpInstallJoinRequestHandler(NSpJoinRequestHandlerProcPtr handler, void* context) {
  nethost::SetKitJoinHandler(handler, context);
  return 0;
}

NSpProtocolReference NSpProtocol_CreateIP(uint16_t port, uint32_t, uint32_t) {
  NSpProtocol* protocol = new (std::nothrow) NSpProtocol;
  if (protocol != nullptr) protocol->port = port;
  return protocol;
}

void NSpProtocol_Dispose(NSpProtocolReference protocol) { delete protocol; }

// A null protocol makes an empty list, which NSpGame_Host refuses. When the list cannot be
// allocated, the protocol still belongs to the caller.
OSStatus NSpProtocolList_New(NSpProtocolReference protocol, NSpProtocolListReference* list) {
  if (list == nullptr) return kNSpInvalidParameterErr;
  *list = new (std::nothrow) NSpProtocolList;
  if (*list == nullptr) return kNSpMemAllocationErr;
  if (protocol != nullptr) (*list)->protocols.emplace_back(protocol);
  return 0;
}

void NSpProtocolList_Dispose(NSpProtocolListReference list) { delete list; }

// Only the first protocol of the list counts, and only for its port; the list stays the caller's.
// *game is written on success alone, and the caller then owns the game until NSpGame_Dispose.
OSStatus NSpGame_Host(NSpGameReference* game, NSpProtocolListReference protocols, uint32_t maxPlayers,
                      std::string_view gameName, std::string_view password, std::string_view playerName,
                      NSpPlayerType playerType, uint32_t topology, uint32_t) {
  if (game == nullptr || protocols == nullptr || protocols->protocols.empty() || topology != kNSpClientServer) {
    return kNSpInvalidParameterErr;
  }
  nethost::HostGame::Options options;
  options.port = protocols->protocols.front()->port;
  options.maxPlayers = maxPlayers;
  options.name = Cut(gameName);
  options.password = Cut(password);
  options.self = {kNSpHostID, playerType, std::string(Cut(playerName))};
  std::unique_ptr<nethost::HostGame> host;
  const OSStatus result = nethost::HostGame::Create(options, host);
  if (result == 0) *game = host.release();
  return result;
}

// Null stands for an unusable address or port as well as for failed memory. The caller gives the
// result back with NSpReleaseAddressReference.
NSpAddressReference NSpCreateIPAddressReference(const char* address, const char* port) {
  uint32_t ip = 0;
  uint16_t portNumber = 0;
  if (!nethost::ParseDottedQuad(address, ip) || !ParsePort(port, portNumber)) return nullptr;
  return new (std::nothrow) NSpAddress{ip, portNumber};
}

void NSpReleaseAddressReference(NSpAddressReference address) { delete address; }

// Success means that the connection stands, not that the host agreed: approval or denial comes
// later as a message. The address is copied into the options, so it may be released after the
// call.
OSStatus NSpGame_Join(NSpGameReference* game, NSpAddressReference address, std::string_view name,
                      std::string_view password, NSpPlayerType type, const void* customData, uint32_t customDataLen,
                      uint32_t) {
  // Null custom data is fine with length 0; the assign below then copies an empty range.
  if (game == nullptr || address == nullptr || (customData == nullptr && customDataLen != 0)) {
    return kNSpInvalidParameterErr;
  }
  if (customDataLen > kNSpMaxJoinCustomData) return kNSpMessageTooBigErr;
  nethost::ClientGame::Options options;
  options.hostIp = address->ip;
  options.port = address->port;
  options.request.name = Cut(name);
  options.request.password = Cut(password);
  options.request.type = type;
  const auto* bytes = static_cast<const uint8_t*>(customData);
  options.request.customData.assign(bytes, bytes + customDataLen);
  std::unique_ptr<nethost::ClientGame> client;
  const OSStatus result = nethost::ClientGame::Create(options, client);
  if (result == 0) *game = client.release();
  return result;
}

OSStatus NSpGame_Dispose(NSpGameReference game, uint32_t) {
  if (game == nullptr) return kNSpInvalidGameRefErr;
  // End comes before the delete so that queued output can still leave; for a joined game this can
  // take up to kLeaveTimeout.
  game->End();
  delete game;
  return 0;
}

OSStatus NSpGame_GetInfo(NSpGameReference game, NSpGameInfo& info) {
  return game != nullptr ? game->GetInfo(info) : kNSpInvalidGameRefErr;
}

OSStatus NSpMessage_SendTo(NSpGameReference game, NSpPlayerID to, uint32_t what, const void* data, uint32_t len,
                           uint32_t flags) {
  if (game == nullptr) return kNSpInvalidGameRefErr;
  // Null data with length 0 is a message with an empty body.
  if (data == nullptr && len != 0) return kNSpInvalidParameterErr;
  return game->SendTo(to, what, {static_cast<const uint8_t*>(data), len}, flags);
}

// Ownership of the block passes to the caller, who returns it through NSpMessage_Release.
NSpMessageHeader* NSpMessage_Get(NSpGameReference game) { return game != nullptr ? game->Next().release() : nullptr; }

// Adds the game's sockets to fds and shortens lookWithin, in seconds, where the game needs a look
// sooner. A negative lookWithin means no limit yet, so one value can be passed through several
// games: -1 and then 0.5 left gives 0.5, while 0.2 stays 0.2.
OSStatus NSpGame_AppendWaitSet(NSpGameReference game, std::vector<pollfd>& fds, double& lookWithin) {
  if (game == nullptr) return kNSpInvalidGameRefErr;
  nethost::Clock::time_point lookAt = nethost::Clock::time_point::max();
  game->AppendWaitSet(fds, lookAt);
  if (lookAt != nethost::Clock::time_point::max()) {
    // A moment already past counts as 0; a negative result would read as no limit to the next
    // call.
    const double left = std::max(0.0, std::chrono::duration<double>(lookAt - nethost::Clock::now()).count());
    lookWithin = lookWithin < 0 ? left : std::min(lookWithin, left);
  }
  return 0;
}

void NSpMessage_Release(NSpGameReference, NSpMessageHeader* message) { nethost::MessageBlockDeleter()(message); }

// A joined game also answers 0 until the host has approved it.
NSpPlayerID NSpPlayer_GetMyID(NSpGameReference game) { return game != nullptr ? game->MyID() : 0; }

OSStatus NSpPlayer_GetInfo(NSpGameReference game, NSpPlayerID id, NSpPlayerInfo& info) {
  return game != nullptr ? game->GetPlayerInfo(id, info) : kNSpInvalidGameRefErr;
}

OSStatus NSpPlayer_GetIPAddress(NSpGameReference game, NSpPlayerID id, std::string& text) {
  return game != nullptr ? game->GetPlayerAddress(id, text) : kNSpInvalidGameRefErr;
}

OSStatus NSpPlayer_GetSendQueue(NSpGameReference game, NSpPlayerID id, uint32_t& messages, uint32_t& bytes) {
  return game != nullptr ? game->GetSendQueue(id, messages, bytes) : kNSpInvalidGameRefErr;
}

OSStatus NSpPlayer_Remove(NSpGameReference game, NSpPlayerID id) {
  return game != nullptr ? game->RemovePlayer(id) : kNSpInvalidGameRefErr;
}
