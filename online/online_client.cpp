/*
 * Keeps the single session record and carries transport blocks from their arrival to their
 * handlers. qvlInit opens the transport and builds the lock, the queue and the user lists;
 * qvlConnect and qvlLogin need that done. qvlRecvMsg appends a block under the lock and starts the
 * handling pass, which takes blocks out one by one and handles them with the lock released.
 * qvlClose says goodbye, closes the transport and resets the record, after which qvlInit can run
 * again.
 */
#include "online_client.h"

#include "online_chat.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "WinMemory.h"
#include "WinMessages.h"
#include "environment.h"
#include "game_memory.h"
#include "online_events.h"
#include "online_games.h"
#include "online_statistics.h"
#include "online_lists.h"
#include "online_protocol.h"
#include "online_users.h"

// The blocks waiting for the handling pass, oldest first, within the
// queue's bounds; each sender may fill it only so fast.
class OnlineIncomingQueue {
 public:
  ~OnlineIncomingQueue() { Clear(); }

  // Takes the block, or frees it and says why not.
  const char* Append(MPG_HDR* block) {
    // The header counts too, so blocks without content still use up the byte limit.
    const std::size_t bytes = sizeof(MPG_HDR) + block->size;
    const char* refusal = nullptr;
    // The bounds are checked before the rate, so a block refused for a full queue does not count
    // against its sender. The rate applies to data blocks only; the transport's own notices, such
    // as a player leaving, are limited by the bounds alone.
    if (mBlocks.size() >= kQvlMaxQueuedBlocks || mBytes + bytes > kQvlMaxQueuedBytes) {
      refusal = "queue-full";
    } else if (block->kind == kMpgData && !WithinRate(block->sender, bytes)) {
      refusal = "flood";
    }
    if (refusal != nullptr) {
      ++mDropped;
      // The queue owns a block from the call on, even a refused one, so a caller must read what it
      // needs before appending.
      GlobalFree(block);
      return refusal;
    }
    mBlocks.push_back(block);
    mBytes += bytes;
    return nullptr;
  }
  MPG_HDR* Take() {
    if (mBlocks.empty()) return nullptr;
    MPG_HDR* block = mBlocks.front();
    mBlocks.pop_front();
    // Must mirror the sum in Append, and the size field must not change while a block waits, or
    // the byte total would drift.
    mBytes -= sizeof(MPG_HDR) + block->size;
    return block;
  }
  void Clear() {
    while (MPG_HDR* block = Take()) GlobalFree(block);
  }
  std::size_t Dropped() const { return mDropped; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Window {
    Clock::time_point start;
    uint32_t messages = 0;
    std::size_t bytes = 0;
  };

  // A sender past its messages or bytes of the current second loses the
  // rest of that second.
  bool WithinRate(uint32_t sender, std::size_t bytes) {
    const Clock::time_point now = Clock::now();
    Window& window = mWindows[sender];
    // The second starts with a sender's first message, not on the clock: after a start at 0.0 s, a
    // message at 0.9 s is added to the counts, and one at 1.0 s begins again from zero.
    if (now - window.start >= std::chrono::seconds(1)) window = {now, 0, 0};
    // Counted before the comparison, so refused messages count as well. A message that exactly
    // reaches the limit still passes, and the next one in that second is refused.
    window.messages += 1;
    window.bytes += bytes;
    return window.messages <= kQvlMaxMessagesPerSecond && window.bytes <= kQvlMaxBytesPerSecond;
  }

  std::deque<MPG_HDR*> mBlocks;
  std::size_t mBytes = 0;
  std::size_t mDropped = 0;
  std::map<uint32_t, Window> mWindows;
};

namespace {

QVLDATA g_QvlData{};
// Set while a handling pass runs. A handler that lets new messages in gets them queued, and the
// outer pass handles them in order instead of a nested one overtaking it.
bool gHandlingQueue = false;
std::size_t gDroppedBefore = 0;  // drops of queues already closed

constexpr uint32_t kSelectMplayer = 1;
constexpr uint32_t kAddressKindInternet = 2;
constexpr uint32_t kHostId = 1;

// Holds the lock for the removal only, so a handler may take its time or cause new blocks to be
// appended.
MPG_HDR* TakeLocked(QVLDATA* data) {
  EnterCriticalSection(data->queueLock);
  MPG_HDR* block = data->queue->Take();
  LeaveCriticalSection(data->queueLock);
  return block;
}

// The room's part of the login (the user's ratings, chat channel and menus
// come with the room): the own entry is named and announced.
void inetroomRcvLogin(QVLDATA* data, uint32_t ownId) {
  // The own id and entry are filled in before the announcements below, which pass them on.
  data->own.id = ownId;
  _USERINFO& info = data->own.info;
  info.nick = NickFromName(data->loginName);
  info.version = data->version;
  // The bit of value 2 in the version decides: set gives member 0, clear gives 1.
  const uint32_t member = (data->version & 2) != 0 ? 0 : 1;
  info.member = member;
  info.member2 = member;
  info.state = inetroom_GetDefState();
  qvludAnnounceProfileRatings(info);
  qvlEvents().LoggedIn(ownId);
  qvlmpSendUserDataInit();
}

void HandlePlayerLeft(QVLDATA* data, const MPG_HDR* block) {
  // The content starts with the 4-byte id of the player; a shorter block is ignored.
  if (block->size < 4) return;
  uint32_t id = 0;
  std::memcpy(&id, MPG_Data(block), 4);
  qvlulUserDelete(id);
  qvlEvents().HandlerCalled("MacHandleHostDisconnected", 0, id);
  // Losing the host is reported only to the others, not to a user who is the host.
  if (id == kHostId && data->own.id != kHostId) qvlEvents().HostLeft();
}

void HandleAddressFound(QVLDATA* data, const MPG_HDR* block) {
  uint32_t kind = 0, size = 0;
  if (block->size < 8) return;
  std::memcpy(&kind, MPG_Data(block), 4);
  std::memcpy(&size, MPG_Data(block) + 4, 4);
  // The content is a 4-byte kind, a 4-byte size and then the text. The check above for 8 bytes
  // keeps the subtraction from wrapping: a block of 20 allows a text of at most 12.
  if (kind != kAddressKindInternet || size > block->size - 8) return;
  const std::size_t length = strnlen(reinterpret_cast<const char*>(MPG_Data(block) + 8), size);
  // Leaves room for the terminator; a longer address is cut.
  const std::size_t kept = std::min(length, sizeof data->hostAddress - 1);
  std::memcpy(data->hostAddress, MPG_Data(block) + 8, kept);
  data->hostAddress[kept] = '\0';
  qvlEvents().HandlerCalled("inetroomShowHostName", 0, 0);
}

void HandleBlock(QVLDATA* data, const MPG_HDR* block) {
  switch (block->kind) {
    case kMpgData:
      qvlmpRecvGameMsg(data, block);
      break;
    case kMpgPlayerLeft:
      HandlePlayerLeft(data, block);
      break;
    case kMpgLoggedIn:
      inetroomRcvLogin(data, block->receiver);
      break;
    case kMpgSessionLost:
      qvlEvents().SessionLost();
      break;
    case kMpgAddressFound:
      HandleAddressFound(data, block);
      break;
    default:
      break;
  }
}

}  // namespace

QVLDATA* qvlGetData() { return &g_QvlData; }

int qvlInit(HWND owner, UINT message, uint32_t transportSelection, const char* playerName, uint32_t service) {
  QVLDATA* data = qvlGetData();
  // A second call changes nothing while a transport is open; qvlClose has to come first.
  if (data->transport != nullptr) return kQvlAlreadyOpen;
  data->version = kQvlVersion;
  data->transport =
      MPG_Init(owner, message, transportSelection == kSelectMplayer ? 1 : 0, &DPQVLXK_GUID, playerName);
  if (data->transport == nullptr) return kQvlTransportFailed;
  data->ownerMessage = message;
  data->transportSelection = transportSelection;
  data->owner = owner;
  data->service = service;
  data->hostAddress[0] = '\0';
  std::snprintf(data->loginName, sizeof data->loginName, "%s", playerName);
  data->queueLock = static_cast<CRITICAL_SECTION*>(memAlloc_rel(sizeof(CRITICAL_SECTION), kGameMemoryFlags));
  if (data->queueLock == nullptr) return kQvlCriticalSectionFailed;
  InitializeCriticalSection(data->queueLock);
  data->queue = new OnlineIncomingQueue;
  data->peerChecks = new OnlinePeerChecks;
  data->buddyList = qvlblLoadList(envGetPrivateProfile());
  data->ignoreList = qvlilLoadList(envGetPrivateProfile());
  qvlChatReset();
  qvlulInit(data);
  return 0;
}

HRESULT qvlConnect(HWND owner, UINT message, uint32_t connectionKind, uint32_t host, const char* address,
                   const char* modemName, const char* phoneNumber) {
  QVLDATA* data = qvlGetData();
  if (data->transport == nullptr) return -1;
  data->owner = owner;
  data->ownerMessage = message;
  data->host = host;
  return MPG_Connect(data->transport, owner, message, connectionKind, host != 0 ? TRUE : FALSE, address, modemName,
                     phoneNumber);
}

HRESULT qvlLogin(HWND owner, UINT message, const GUID* session, BOOL create, const char* sessionName,
                 const char* password, uint32_t maxPlayers) {
  QVLDATA* data = qvlGetData();
  if (data->transport == nullptr) return -1;
  data->owner = owner;
  data->ownerMessage = message;
  data->host = create ? 1 : 0;
  return MPG_Login(data->transport, owner, message, session, create, sessionName, password, maxPlayers);
}

HRESULT qvlEnumAddresses(HWND owner, UINT message, uint32_t connectionKind) {
  return MPG_EnumAddresses(qvlGetData()->transport, owner, message, connectionKind);
}

HRESULT qvlGetLobbyLoginName(char* buffer) { return MPG_GetLobbyLoginName(buffer); }

int qvlRecvMsg(WPARAM, MPG_HDR* block) {
  QVLDATA* data = qvlGetData();
  if (data->transport == nullptr || data->queue == nullptr || block == nullptr) return -1;
  // Sender and type are read before Append, which may free the block. On the return of -1 above,
  // the block has not been taken or freed.
  const uint32_t sender = block->sender;
  uint32_t type = 0;  // a refused data block is named by its message type
  if (block->kind == kMpgData && block->size >= kQvlHeadBytes) std::memcpy(&type, MPG_Data(block) + 4, 2);
  EnterCriticalSection(data->queueLock);
  const char* refusal = data->queue->Append(block);
  LeaveCriticalSection(data->queueLock);
  if (refusal != nullptr) qvlEvents().Refused(type, sender, refusal);
  qvlmpHandleMessageQue(data);
  return 0;
}

HRESULT qvlReleaseData(MPG_HDR* block) { return MPG_ReleaseData(qvlGetData()->transport, block); }

int qvlClose() {
  QVLDATA* data = qvlGetData();
  if (data->transport != nullptr) {
    // Only a logged-in user has anybody to tell: without a session the send
    // fails and would be reported as a lost connection.
    if (data->own.id != 0) qvlmpSendLogoffMsg();
    MPG_Disconnect(data->transport);
    GlobalFree(data->transport);
    // Cleared at once, so a handling pass still on the stack or a later call sees the session as
    // closed.
    data->transport = nullptr;
  }
  return qvlDestroyData();
}

int qvlDestroyData() {
  QVLDATA* data = qvlGetData();
  if (data->queue != nullptr) {
    EnterCriticalSection(data->queueLock);
    data->queue->Clear();
    LeaveCriticalSection(data->queueLock);
    // The count is saved before the queue is deleted, so qvlDroppedBlocks covers earlier sessions
    // too.
    gDroppedBefore += data->queue->Dropped();
    delete data->queue;
  }
  if (data->queueLock != nullptr) {
    // The lock goes after the queue, whose clearing still uses it.
    DeleteCriticalSection(data->queueLock);
    memFree_rel(data->queueLock);
  }
  qvlulDestroy(data);
  qvlblFreeList(data->buddyList);
  qvlilFreeList(data->ignoreList);
  delete data->peerChecks;
  *data = QVLDATA{};
  return 0;
}

void qvlmpHandleMessageQue(QVLDATA* data) {
  if (data == nullptr || data->transport == nullptr || data->queue == nullptr || gHandlingQueue) return;
  gHandlingQueue = true;
  // Tested again each time, because a handler may close the session and so reset the record.
  while (data->queue != nullptr) {
    MPG_HDR* block = TakeLocked(data);
    if (block == nullptr) break;
    HandleBlock(data, block);
    // The pass owns the block it took out, so it is freed here once, even if the handler has
    // cleared the queue.
    GlobalFree(block);
  }
  gHandlingQueue = false;
}

void qvlmpShowError(QVLDATA* data, UINT, HRESULT code, BOOL fatal) {
  if (data == nullptr || code == 0) return;
  char text[256] = {};
  MPG_GetErrorString(data->transport, code, text, sizeof text);
  // An error text under two characters is taken as none, and the code's number is shown instead.
  if (std::strlen(text) < 2) std::snprintf(text, sizeof text, "Unknown error=%d", static_cast<int>(code));
  if (fatal) {
    qvlShowModalBox(0, text, 0x30);
    // Posted after the modal box, so the owner hears of the fatal error once the box has been
    // shown.
    PostMessageA(data->owner, data->ownerMessage, kQvlFatalErrorNotice, 0);
  } else {
    qvlShowModelessBox(0, text, -60);
  }
}

std::size_t qvlDroppedBlocks() {
  const QVLDATA* data = qvlGetData();
  return gDroppedBefore + (data->queue != nullptr ? data->queue->Dropped() : 0);
}

bool IsNullGuid(const GUID* guid) {
  static constexpr uint8_t kZeros[16] = {};
  return guid == nullptr || std::memcmp(guid, kZeros, sizeof kZeros) == 0;
}

// Null or all-zero identifiers equal nothing, not even each other, so two unset values do not
// match.
bool IsEqualGuid(const GUID* a, const GUID* b) {
  if (IsNullGuid(a) || IsNullGuid(b)) return false;
  return std::memcmp(a, b, 16) == 0;
}

bool GetNewGuid(GUID* guid) { return guid != nullptr && CoCreateGuid(guid) == S_OK; }
