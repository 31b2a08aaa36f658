/*
 * Runs one hosted or joined game per server object on top of the NetSprocket kit. Start and
 * Connect end any earlier game before they open a new one, and the game reference and state change
 * together until Forget clears both. Incoming traffic is pulled by GetNextMessage, which swallows
 * the kit's internal messages and hands over the rest. Join requests arrive at a static handler
 * that has only the game reference, so a static table leads it back to the server and its
 * callback.
 */
#include "CMessageServer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "CProcessUtilities.h"
#include "CTimeUtilities.h"

// A null server marks a free slot. The table is shared by all servers, and entries must be cleared
// before their server dies because the join handler dereferences them.
std::array<std::pair<CMessageServer*, NSpGameReference>, CMessageServer::kMaxRecordedGames>
    CMessageServer::mNSpGameToServer{};
// Becomes true only when both kit calls succeed, so after a failure the next constructor tries
// again.
bool CMessageServer::mNSpInitialised = false;

namespace {

constexpr OSStatus kNoIPProtocolErr = -4985;
constexpr OSStatus kNoAddressReferenceErr = -30365;
constexpr uint32_t kKitQueueElements = 100;

// A name or password as the kit takes it: whole characters in the default
// text encoding, 31 bytes at most.
std::string KitText(const CString& text) {
  char buffer[kNSpMaxNameLength + 1];
  text.GetNarrowInBuffer(buffer, sizeof buffer);
  return buffer;
}

int Now() { return static_cast<int>(CTimeUtilities::GetTimeInMS()); }

}  // namespace

CMessageServer::CMessageServer() : mTrafficLog(CString("CMessageServer.log")) {
  if (!mNSpInitialised) {
    mNSpInitialised = NSpInitialize(kKitQueueElements, CProcessUtilities::GetProcessCreatorCode()) == 0 &&
                      NSpInstallJoinRequestHandler(JoinRequestHandler, nullptr) == 0;
  }
}

CMessageServer::~CMessageServer() {
  // Stop leaves the state idle, so at most one of these two branches runs.
  if (mState == kStateHosting) Stop();
  if (mState == kStateJoined) Disconnect();
}

OSStatus CMessageServer::Start(unsigned short port, unsigned long maxPlayers, const CString& name,
                               const CString& password, unsigned long playerType, JoinCallback joinCallback,
                               void* callbackData) {
  // Protocol and list are made before the old game is ended, so a failure in either leaves that
  // game running. If hosting itself fails later, the old game is already gone and the server is
  // idle.
  NSpProtocolReference protocol = NSpProtocol_CreateIP(port, 0, 0);
  if (protocol == nullptr) return kNoIPProtocolErr;
  NSpProtocolListReference list = nullptr;
  if (NSpProtocolList_New(protocol, &list) != 0) {
    NSpProtocol_Dispose(protocol);
    return kNoIPProtocolErr;
  }
  // A game still held would be lost, and its table slot left behind.
  if (mState == kStateHosting) Stop();
  if (mState == kStateJoined) Disconnect();
  const std::string gameName = KitText(name);
  NSpGameReference game = nullptr;
  // The same converted name serves as the game's name and as the host's player name.
  const OSStatus result = NSpGame_Host(&game, list, static_cast<uint32_t>(maxPlayers), gameName, KitText(password),
                                       gameName, static_cast<NSpPlayerType>(playerType), kNSpClientServer,
                                       kNSpGameFlag_DontAdvertise);
  if (result == 0) {
    const auto slot = std::find_if(mNSpGameToServer.begin(), mNSpGameToServer.end(),
                                   [](const auto& entry) { return entry.first == nullptr; });
    // With all 32 slots taken the game still runs, but the handler cannot find its server, so
    // joins are decided by the password alone and the callback is not asked.
    if (slot != mNSpGameToServer.end()) *slot = {this, game};
    mGame = game;
    mJoinCallback = joinCallback;
    mJoinCallbackData = callbackData;
    mState = kStateHosting;
  }
  NSpProtocolList_Dispose(list);
  return result;
}

OSStatus CMessageServer::Connect(unsigned long ip, unsigned short port, const CString& name, const CString& password,
                                 unsigned long playerType, unsigned long dataSize, const void* data) {
  // The longest dotted address takes 15 characters and the largest port, 65535, takes 5, so both
  // fit with their terminators.
  char address[16], portText[8];
  std::snprintf(address, sizeof address, "%d.%d.%d.%d", static_cast<int>(ip >> 24 & 0xFF),
                static_cast<int>(ip >> 16 & 0xFF), static_cast<int>(ip >> 8 & 0xFF), static_cast<int>(ip & 0xFF));
  std::snprintf(portText, sizeof portText, "%d", static_cast<int>(port));
  NSpAddressReference reference = NSpCreateIPAddressReference(address, portText);
  if (reference == nullptr) return kNoAddressReferenceErr;
  if (mState == kStateHosting) Stop();
  if (mState == kStateJoined) Disconnect();
  NSpGameReference game = nullptr;
  // Oversized join data is caught before the size is narrowed to 32 bits. The earlier game has
  // ended by then, and the address reference is still released below.
  const OSStatus result = dataSize > kNSpMaxJoinCustomData
                              ? kNSpMessageTooBigErr
                              : NSpGame_Join(&game, reference, KitText(name), KitText(password),
                                             static_cast<NSpPlayerType>(playerType), data,
                                             static_cast<uint32_t>(dataSize), 0);
  if (result == 0) {
    mGame = game;
    mState = kStateJoined;
  }
  NSpReleaseAddressReference(reference);
  return result;
}

void CMessageServer::Stop() {
  // The force flag ends the game for its players too instead of only withdrawing the host.
  if (mGame != nullptr) NSpGame_Dispose(mGame, kNSpGameFlag_ForceTerminateGame);
  Forget();
}

void CMessageServer::Disconnect() {
  // A hosted game ends only through Stop: dropping it here would leave it
  // running with nobody to end it.
  if (mState != kStateJoined) return;
  NSpGame_Dispose(mGame, 0);
  Forget();
}

void CMessageServer::Forget() {
  // Without this the join handler could reach a server that has dropped the game or been
  // destroyed.
  for (auto& entry : mNSpGameToServer) {
    if (entry.first == this) entry = {nullptr, nullptr};
  }
  mGame = nullptr;
  mState = kStateIdle;
}

OSStatus CMessageServer::SendMessageTo(EntityID to, unsigned long flags, MessageID id, unsigned long size,
                                       const void* data) {
  uint32_t kitFlags = (flags & kSendFlagGuaranteed) != 0 ? kNSpSendFlag_Registered : kNSpSendFlag_Normal;
  // The kit's flag has the opposite sense: it asks for a copy to the sender. Flags of 0 therefore
  // give a normal send with a copy, and flags of 3 give a registered send without one.
  if ((flags & kSendFlagNotToSelf) == 0) kitFlags |= kNSpSendFlag_SelfSend;
  // Tested at full width, since a size above 32 bits would otherwise be cut to a small number and
  // pass.
  if (size > kNSpMaxMessageBody) return kNSpMessageTooBigErr;
  const OSStatus result = NSpMessage_SendTo(mGame, to, id, data, static_cast<uint32_t>(size), kitFlags);
  // Failed sends are not logged, which is why the result printed below is a constant 0.
  if (result == 0 && mTrafficLog.IsActive()) {
    mTrafficLog.DumpString("* %d, SendMessageTo(%d) [%d->%d]", Now(), static_cast<int>(id),
                           static_cast<int>(NSpPlayer_GetMyID(mGame)), static_cast<int>(to));
    mTrafficLog.DumpString("* Sent %d bytes, flags %d, result %d", static_cast<int>(size), static_cast<int>(flags), 0);
    mTrafficLog.DumpHex(size, data, '>');
    mTrafficLog.DumpString("%s", "");  // the empty line that ends an entry
  }
  return result;
}

CNetworkMessage* CMessageServer::GetNextMessage() {
  if (mGame == nullptr) return nullptr;
  // Internal messages do not end the loop, so null means that the kit has nothing more to give at
  // the moment, not that an internal message came in.
  while (NSpMessageHeader* received = NSpMessage_Get(mGame)) {
    auto message = std::make_unique<CNSpMessage>(mGame, received);
    if (message->Convert() == kMsgIDInternal) {
      LogInternal(*received);
      continue;
    }
    LogReceived(*message);
    // Ownership passes to the caller here; on the internal path the wrapper is deleted at the end
    // of the iteration.
    return message.release();
  }
  return nullptr;
}

void CMessageServer::AppendWaitSet(std::vector<pollfd>& fds, double& lookWithin) const {
  if (mGame != nullptr) NSpGame_AppendWaitSet(mGame, fds, lookWithin);
}

void CMessageServer::LogReceived(const CNSpMessage& message) {
  if (!mTrafficLog.IsActive()) return;
  mTrafficLog.DumpString("* %d, GetNextMessage(%d) [%d->%d]", Now(), static_cast<int>(message.GetMsgID()),
                         static_cast<int>(message.GetMsgFrom()), static_cast<int>(message.GetMsgTo()));
  mTrafficLog.DumpString("* Read %d bytes", static_cast<int>(message.GetDataSize()));
  // A join answer is the host's reply to a password: its bytes stay out of
  // the log.
  if (message.GetMsgID() != kMsgIDJoinResponse) mTrafficLog.DumpHex(message.GetDataSize(), message.GetData(), '<');
  mTrafficLog.DumpString("%s", "");  // the empty line that ends an entry
}

void CMessageServer::LogInternal(const NSpMessageHeader& message) {
  if (!mTrafficLog.IsActive()) return;
  mTrafficLog.DumpString("* %d, Got Internal Message(%d) [%d->%d]", Now(), static_cast<int>(message.what),
                         static_cast<int>(message.from), static_cast<int>(message.to));
  // This is the full length of the message, which can be more than the number of bytes dumped
  // below.
  mTrafficLog.DumpString("* Read %d bytes", static_cast<int>(message.messageLen));
  // Only the kit's own reports are written whole: the body of any other
  // internal message (a join request holds a password) stays out.
  const unsigned long shown = message.what == kNSpPeerFault ? message.messageLen : sizeof message;
  mTrafficLog.DumpHex(shown, &message, '<');
  mTrafficLog.DumpString("%s", "");  // the empty line that ends an entry
}

OSStatus CMessageServer::GetClientInfo(EntityID id, ClientInfo& info) {
  NSpPlayerInfo player;
  const OSStatus result = NSpPlayer_GetInfo(mGame, id, player);
  // On failure these fields keep what the caller had in them.
  if (result == 0) {
    info.id = player.id;
    info.type = player.type;
    info.name = CString(player.name.data(), static_cast<long>(player.name.size()));
  }
  std::string address;
  // The address is looked up separately: if it is missing, ipAddress stays as it was and the
  // returned result does not change.
  if (NSpPlayer_GetIPAddress(mGame, id, address) == 0 && !address.empty()) info.ipAddress = CString(address.c_str());
  return result;
}

OSStatus CMessageServer::RemoveClient(EntityID id) { return NSpPlayer_Remove(mGame, id); }

OSStatus CMessageServer::GetSendQueue(EntityID id, uint32_t& messages, uint32_t& bytes) const {
  return NSpPlayer_GetSendQueue(mGame, id, messages, bytes);
}

bool CMessageServer::JoinRequestHandler(NSpGameReference game, const NSpJoinRequestMessage& request, void*,
                                        NSpJoinResponseMessage& response) {
  // Every join is checked against the game's password, whether or not the
  // game found a slot in the table.
  NSpGameInfo info;
  // This comes first so that a request with a wrong password never reaches the host's callback.
  if (NSpGame_GetInfo(game, info) != 0 || !NSpPasswordsMatch(request.password, info.password)) return false;
  const auto entry = std::find_if(mNSpGameToServer.begin(), mNSpGameToServer.end(),
                                  [game](const auto& slot) { return slot.second == game; });
  // Without a server or a callback to ask, the matching password is enough to admit the player.
  if (entry == mNSpGameToServer.end() || entry->first == nullptr || entry->first->mJoinCallback == nullptr) {
    return true;
  }
  CMessageServer& server = *entry->first;
  auto answer = std::make_unique<MsgDataJoinResponse>();
  const bool approved = server.mJoinCallback(server.mJoinCallbackData, request.customData.size(),
                                             request.customData.data(), *answer);
  // The size is the callback's word: never more than the area holds.
  const uint32_t size = std::min<uint32_t>(answer->size, kMaxJoinResponseData);
  // The answer is copied even when the callback refuses, so a refusal can carry data to the player
  // as well.
  response.data.assign(answer->data, answer->data + size);
  return approved;
}
