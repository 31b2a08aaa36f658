// The online client's state and core: one global block, QVLDATA, that
// every online function reaches through qvlGetData. The core sets it up
// for a session, passes connection and login requests to the transport,
// queues the transport's incoming blocks and hands them out one by one on
// the main thread, reports transport errors, and tears everything down.
// Also the GUID helpers the program shares.
#pragma once

#include <cstdint>

#include "WinKernel.h"
#include "mpg_transport.h"
#include "online_records.h"

// The protocol version word of this program.
inline constexpr uint32_t kQvlVersion = 0x00010001;
// The owner message of the transport blocks, and the value it carries
// (with no block) after a fatal send error.
inline constexpr UINT kQvlOwnerMessage = 0x810A;
inline constexpr WPARAM kQvlFatalErrorNotice = 9999;
// The application identifier of the program's sessions.
inline constexpr GUID DPQVLXK_GUID{0xA23148BD, 0xBAF7, 0x481B, {0xAC, 0x24, 0x91, 0x6B, 0x63, 0x87, 0x07, 0x86}};

// qvlInit's statuses.
enum : int {
  kQvlCriticalSectionFailed = 1106,
  kQvlQueueFailed = 1107,
  kQvlAlreadyOpen = 1204,
  kQvlTransportFailed = 1205,
};

// One user of the session; the client's own entry lies in QVLDATA, whose
// head words say what the user is doing.
struct _USERDATA {
  uint32_t id;
  uint32_t flags;  // bit 0: on the local ignore list
  uint32_t playing;
  uint32_t watching;
  uint32_t playsWhite;
  uint32_t takebackPossible;
  uint32_t drawOffered;
  uint32_t opponentGames;
  uint32_t opponentRating;
  HWND resignQuestion;
  uint32_t scriptedCheck;
  _USERINFO info;
};

class INI_LIST;
class OnlineUserList;
class OnlineIncomingQueue;
struct OnlinePeerChecks;

struct QVLDATA {
  uint32_t version;
  uint32_t transportSelection;  // 1: the Mplayer service; anything else DirectPlay
  MPG_HANDLE* transport;
  HWND owner;
  UINT ownerMessage;
  uint32_t host;
  uint32_t service;
  _USERDATA own;
  _NETGAMELIST storedGames;
  char loginName[32];
  char hostAddress[80];
  INI_LIST* buddyList;  // null when it could not be made
  INI_LIST* ignoreList;
  OnlineUserList* users;
  CRITICAL_SECTION* queueLock;
  OnlineIncomingQueue* queue;
  // What the client checks of its peers: the hello answers and requests
  // it waits for.
  OnlinePeerChecks* peerChecks;
};

QVLDATA* qvlGetData();
int qvlInit(HWND owner, UINT message, uint32_t transportSelection, const char* playerName, uint32_t service);
HRESULT qvlConnect(HWND owner, UINT message, uint32_t connectionKind, uint32_t host, const char* address,
                   const char* modemName, const char* phoneNumber);
HRESULT qvlLogin(HWND owner, UINT message, const GUID* session, BOOL create, const char* sessionName,
                 const char* password, uint32_t maxPlayers);
HRESULT qvlEnumAddresses(HWND owner, UINT message, uint32_t connectionKind);
HRESULT qvlGetLobbyLoginName(char* buffer);
// Queues a block posted by the transport and runs the handling pass; -1
// (the block not taken) without a session.
int qvlRecvMsg(WPARAM parameter, MPG_HDR* block);
HRESULT qvlReleaseData(MPG_HDR* block);
int qvlClose();
int qvlDestroyData();
void qvlmpHandleMessageQue(QVLDATA* data);
void qvlmpShowError(QVLDATA* data, UINT caption, HRESULT code, BOOL fatal);

bool IsNullGuid(const GUID* guid);
bool IsEqualGuid(const GUID* a, const GUID* b);
bool GetNewGuid(GUID* guid);

// The incoming queue's bounds, and what one sender may send in a second
// before the rest of that second is dropped.
inline constexpr std::size_t kQvlMaxQueuedBlocks = 4096;
inline constexpr std::size_t kQvlMaxQueuedBytes = 8 * 1024 * 1024;
inline constexpr uint32_t kQvlMaxMessagesPerSecond = 200;
inline constexpr std::size_t kQvlMaxBytesPerSecond = 1024 * 1024;
// Blocks dropped at the queue so far (full queue or a sender over its rate).
std::size_t qvlDroppedBlocks();
