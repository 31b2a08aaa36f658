// Game sessions over TCP/IPv4 (and UDP for normal delivery): one host and
// its clients in a client-server game.
//
// A host listens on a port; a client joins by address and port with a name,
// a password, a player type and custom data. The host answers every join
// request through the installed join-request handler (or, without one, by
// comparing the password), may attach up to 1280 bytes of response data, and
// tells every player who joins and leaves. Players send messages to one
// player, to the host or to all; registered messages travel over the TCP
// connection (reliable, in order per sender and receiver), normal ones as UDP
// datagrams when they fit one (and over TCP otherwise), so they may be lost
// or overtake others. Clients' messages reach other players through the
// host, which sets their sender.
//
// Nothing runs in the background: a send goes to the sockets at once (what
// they do not take waits in the connection's send queue, however long it
// grows, for later calls; NSpPlayer_GetSendQueue tells how much waits), and
// a peer that takes nothing of what waits for it for the kit's time-out is
// taken as lost. The kit reads, answers joins
// and relays whenever its owner asks NSpMessage_Get for a message and none
// is waiting. A game is polled from one thread; NSpGame_AppendWaitSet tells
// its owner what to sleep on between polls. A received message is one block: the header followed by
// the body, `messageLen` bytes in all; NSpMessage_Release frees it.
//
// On the wire every message is a 28-byte header of seven big-endian words
// (version, what, from, to, id, when, messageLen) and its body; a peer whose
// stream breaks these rules is disconnected, and messages whose body breaks
// the rules of their type are dropped. The kit reports such events to its
// owner as messages of type kNSpPeerFault whose body is a line of text.
//
// A host keeps connections that block joins in check: a connection must
// send its first bytes within a second and its whole join request within
// ten; one address holds at most four unanswered connections, and a new
// connection takes the place of the oldest unanswered one when 64 wait. The
// players' unfinished incoming messages hold at most 16 MiB together: past
// that, the player whose message has waited longest for its next bytes is
// disconnected.
#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using OSStatus = int32_t;

using NSpGameReference = struct NSpGame*;
using NSpProtocolReference = struct NSpProtocol*;
using NSpProtocolListReference = struct NSpProtocolList*;
using NSpAddressReference = struct NSpAddress*;
using NSpPlayerID = int32_t;
using NSpPlayerType = uint32_t;

// Addressees besides player ids. The host's own player is kNSpHostID;
// clients get 2, 3, ... in the order they join, never reused in one game.
enum : NSpPlayerID {
  kNSpAllPlayers = 0,
  kNSpHostOnly = -1,  // the host's player; also the sender of system messages
  kNSpHostID = 1,
};

// Message types. Applications use types below 0x80000000; the others are the
// kit's system messages, which only the kit sends.
enum : uint32_t {
  kNSpSystemMessagePrefix = 0x80000000u,
  kNSpJoinRequest = 0x80000001u,          // client to host; handled by the kit
  kNSpJoinApproved = 0x80000002u,         // to the joining client; `to` is its new id
  kNSpJoinDenied = 0x80000003u,           // to the joining client
  kNSpPlayerJoined = 0x80000004u,         // body: NSpPlayerJoinedBody
  kNSpPlayerLeft = 0x80000005u,           // body: the player's id, then why it left (NSpPlayerLeftReason)
  kNSpGameTerminated = 0x80000007u,       // the host ended the game, or the connection to it broke
  kNSpJoinResponseWithData = 0x80100001u, // to the joining client before its answer: size word, data
  kNSpPeerFault = 0x80200001u,            // kit report: a peer broke the protocol (body: text)
};

// Send flags.
enum : uint32_t {
  kNSpSendFlag_SelfSend = 0x00000002u,    // the sender receives a copy too
  kNSpSendFlag_Normal = 0x00200000u,      // may be lost or reordered
  kNSpSendFlag_Registered = 0x00400000u,  // reliable, in order
};

enum : uint32_t { kNSpClientServer = 1 };                   // the one topology
enum : uint32_t { kNSpGameFlag_DontAdvertise = 1 };         // host flag; the kit never advertises
enum : uint32_t { kNSpGameFlag_ForceTerminateGame = 2 };    // dispose flag of a host

// Why a player left.
enum NSpPlayerLeftReason : uint32_t {
  kNSpLeftNormally = 0,        // it left the game
  kNSpLeftConnectionLost = 1,  // its connection failed, broke the protocol or stopped taking what waited for it
  kNSpLeftRemoved = 3,         // the host removed it
};

// Limits.
inline constexpr size_t kNSpMaxNameLength = 31;           // names and passwords travel as 31 bytes at most
inline constexpr size_t kNSpMaxJoinResponseData = 1280;
inline constexpr size_t kNSpMaxMessageBody = 1u << 20;
inline constexpr size_t kNSpMaxJoinCustomData = 64 * 1024;
inline constexpr uint32_t kNSpWireVersion = 0x4E537031;   // 'NSp1'

// Results (0 is success).
enum : OSStatus {
  kNSpHostFailedErr = -30363,       // the host's sockets could not be set up
  kNSpInvalidGameRefErr = -30367,
  kNSpInvalidParameterErr = -30369,
  kNSpMemAllocationErr = -30373,
  kNSpAddressInUseErr = -30379,
  kNSpInvalidPlayerIDErr = -30382,
  kNSpGameTerminatedErr = -30393,   // the game has ended
  kNSpConnectFailedErr = -30394,
  kNSpSendFailedErr = -30395,       // the connection is gone or its send queue is full
  kNSpMessageTooBigErr = -30396,
  kNSpNotHostErr = -30397,          // a host-only call on a client
};

struct NSpMessageHeader {
  uint32_t version;
  uint32_t what;
  NSpPlayerID from;
  NSpPlayerID to;
  uint32_t id;          // the sender's running message number
  uint32_t when;        // the sender's clock, in milliseconds
  uint32_t messageLen;  // header and body
};
static_assert(sizeof(NSpMessageHeader) == 28);

// The body of a received message, `messageLen` - 28 bytes.
inline const uint8_t* NSpMessageBody(const NSpMessageHeader* message) {
  return reinterpret_cast<const uint8_t*>(message + 1);
}


// What the host's join-request handler sees of a join request.
struct NSpJoinRequestMessage {
  std::string name;      // at most 31 bytes
  std::string password;  // at most 31 bytes
  NSpPlayerType type = 0;
  std::vector<uint8_t> customData;
};

// What it may attach to its answer: at most kNSpMaxJoinResponseData bytes
// (more is refused: the join is denied).
struct NSpJoinResponseMessage {
  std::vector<uint8_t> data;
};

// Called on the host, inside the call that polls the game, for every join
// request the kit has checked the form and the game id of; true approves.
using NSpJoinRequestHandlerProcPtr = bool (*)(NSpGameReference game, const NSpJoinRequestMessage& request,
                                              void* context, NSpJoinResponseMessage& response);

struct NSpGameInfo {
  uint16_t port = 0;        // the port the game listens on
  uint32_t maxPlayers = 0;  // 0: no limit
  uint32_t currentPlayers = 0;
  std::string name;
  std::string password;
};

struct NSpPlayerInfo {
  NSpPlayerID id = 0;
  NSpPlayerType type = 0;
  std::string name;
};

// Compares two passwords as the kit keeps them (their first 31 bytes), in
// a time that does not depend on where they differ.
bool NSpPasswordsMatch(std::string_view a, std::string_view b);

// Readers of the system messages' bodies, which keep the wire's form: each
// checks the message's type and its body against its length, and is false
// when they do not hold what the type promises.
// kNSpPlayerJoined: the player's id, type and name.
bool NSpReadPlayerJoined(const NSpMessageHeader* message, NSpPlayerInfo& player);
// kNSpPlayerLeft: the player's id and why it left (kNSpLeftNormally when
// the body holds the id alone).
bool NSpReadPlayerLeft(const NSpMessageHeader* message, NSpPlayerID& id, uint32_t& reason);
// kNSpJoinResponseWithData: the host's response data (at most 1280 bytes),
// pointing into the message.
bool NSpReadJoinResponse(const NSpMessageHeader* message, std::span<const uint8_t>& data);

// Process-wide set-up: the game id that joins must match (from the next
// join request on), how many received messages a game holds before it
// stops reading its peers (0: the default, 1000), and for how many
// milliseconds a peer may take nothing of what waits for it before it is
// taken as lost (0: the default, 30 seconds); the last two for games made
// after the call.
OSStatus NSpInitialize(uint32_t queueLimit, uint32_t gameID, uint32_t timeout = 0);
// The handler of every hosted game of the process, from the next join
// request on (null: compare the password only). The handler must not end
// the game it is asked about.
OSStatus NSpInstallJoinRequestHandler(NSpJoinRequestHandlerProcPtr handler, void* context);

// An IP protocol for hosting on `port` (null only when out of memory); the
// other two arguments are accepted for the caller's sake and not used.
NSpProtocolReference NSpProtocol_CreateIP(uint16_t port, uint32_t maxRTT, uint32_t minThroughput);
void NSpProtocol_Dispose(NSpProtocolReference protocol);
// A protocol list that takes over `protocol` (which may be null).
OSStatus NSpProtocolList_New(NSpProtocolReference protocol, NSpProtocolListReference* list);
void NSpProtocolList_Dispose(NSpProtocolListReference list);

// Hosts a game on the first IP protocol of the list: listens on its port
// (TCP and UDP, every IPv4 address). maxPlayers counts the host's player; 0
// sets no limit. The host's own player gets kNSpHostID and a kNSpPlayerJoined
// message of its own. Only kNSpClientServer is offered.
OSStatus NSpGame_Host(NSpGameReference* game, NSpProtocolListReference protocols, uint32_t maxPlayers,
                      std::string_view gameName, std::string_view password, std::string_view playerName,
                      NSpPlayerType playerType, uint32_t topology, uint32_t flags);

// An address from dotted IPv4 text and decimal port text; null when either
// is not well formed.
NSpAddressReference NSpCreateIPAddressReference(const char* address, const char* port);
void NSpReleaseAddressReference(NSpAddressReference address);

// Connects to the host (waiting up to five seconds) and sends the join
// request; the answer arrives as messages (kNSpJoinResponseWithData, then
// kNSpJoinApproved or kNSpJoinDenied). Custom data up to
// kNSpMaxJoinCustomData bytes.
OSStatus NSpGame_Join(NSpGameReference* game, NSpAddressReference address, std::string_view name,
                      std::string_view password, NSpPlayerType type, const void* customData, uint32_t customDataLen,
                      uint32_t flags);

// Ends the game and frees it. A host tells every client that the game ended
// (kNSpGameTerminated); a client leaves. Pending output is given up to a
// second to go out.
OSStatus NSpGame_Dispose(NSpGameReference game, uint32_t flags);
OSStatus NSpGame_GetInfo(NSpGameReference game, NSpGameInfo& info);

// Sends `what` (below 0x80000000) with the data to a player, kNSpHostOnly or
// kNSpAllPlayers.
OSStatus NSpMessage_SendTo(NSpGameReference game, NSpPlayerID to, uint32_t what, const void* data, uint32_t len,
                           uint32_t flags);
// The next received message, or null when none waits.
NSpMessageHeader* NSpMessage_Get(NSpGameReference game);
// What the owner of a game sleeps on until NSpMessage_Get has something to
// do, so that an idle game costs nothing: appends the game's sockets with
// the poll(2) events that matter now (input; output while some waits to
// go), and lowers `lookWithin` (seconds; negative means no limit) when the
// game must be asked again although none turns ready: 0 while received
// messages wait, else the time left to its next deadline (a joiner's time
// limit, a closing connection's last second). The set changes as players
// come and go: ask again before every wait.
OSStatus NSpGame_AppendWaitSet(NSpGameReference game, std::vector<pollfd>& fds, double& lookWithin);
void NSpMessage_Release(NSpGameReference game, NSpMessageHeader* message);

// The caller's own player id: kNSpHostID on a host; on a client its id once
// approved, 0 before.
NSpPlayerID NSpPlayer_GetMyID(NSpGameReference game);
OSStatus NSpPlayer_GetInfo(NSpGameReference game, NSpPlayerID id, NSpPlayerInfo& info);
// The player's IPv4 address as dotted text. A client knows only the host's.
OSStatus NSpPlayer_GetIPAddress(NSpGameReference game, NSpPlayerID id, std::string& text);
// The messages and bytes waiting to go out to a player: on a host to one
// of its clients (0 for its own player), on a client to the host. 0 or
// kNSpInvalidPlayerIDErr.
OSStatus NSpPlayer_GetSendQueue(NSpGameReference game, NSpPlayerID id, uint32_t& messages, uint32_t& bytes);
// Host only: disconnects a client (it is told that the game ended for it)
// and tells the others that it left.
OSStatus NSpPlayer_Remove(NSpGameReference game, NSpPlayerID id);
