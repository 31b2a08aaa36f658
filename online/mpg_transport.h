// The multiplayer transport: the one door of the online client to the
// network. A handle hides the back end (kind 0, DirectPlay 4; kind 1, the
// outside Mplayer service, whose library does not exist here, so that a
// kind-1 handle is never made). Everything that comes in is posted to the
// owner window as an MPG_HDR block, which the receiver frees with
// MPG_ReleaseData.
#pragma once

#include <cstdint>

#include "WinCOM.h"
#include "WinTypes.h"

// The block posted to the owner window: four words, then `size` bytes of
// data. The block belongs to the receiver once posted.
struct MPG_HDR {
  uint32_t kind;
  uint32_t receiver;  // the local player id (0 where there is none)
  uint32_t sender;    // the sending player (0 for the session itself)
  uint32_t size;
};
static_assert(sizeof(MPG_HDR) == 16);

enum : uint32_t {
  kMpgData = 0,             // data from a player: the message bytes (at least 4)
  kMpgPlayerLeft = 1,       // u32 id of the player who left
  kMpgLoggedIn = 3,         // the local player name in 16 bytes; receiver = the new local id
  kMpgSessionLost = 4,      // no data
  kMpgSessionFound = 5,     // instance GUID (16), name (64), u32 connection kind: 84 bytes
  kMpgConnectionFound = 6,  // u32 provider kind, u32 size n, short name (63), n bytes: n + 72
  kMpgAddressFound = 7,     // u32 address kind, u32 size n, n bytes: n + 12
};
inline constexpr uint32_t kMpgSessionFoundSize = 84;
inline constexpr uint32_t kMpgSessionNameBytes = 64;
inline constexpr uint32_t kMpgProviderNameBytes = 63;

// The data right after the block's four words.
inline uint8_t* MPG_Data(MPG_HDR* block) { return reinterpret_cast<uint8_t*>(block + 1); }
inline const uint8_t* MPG_Data(const MPG_HDR* block) { return reinterpret_cast<const uint8_t*>(block + 1); }
// A zero-filled block from GlobalAlloc with its words set; null when the
// memory cannot be had.
MPG_HDR* MPG_AllocBlock(uint32_t kind, uint32_t receiver, uint32_t sender, uint32_t size);

// The recipients of MPG_UserSendData: a count, then that many player ids.
struct MPG_RECIPIENTS {
  uint32_t count;
};
inline const uint32_t* MPG_RecipientIds(const MPG_RECIPIENTS* list) {
  return reinterpret_cast<const uint32_t*>(list + 1);
}

// The transport handle, from MPG_Init (GlobalAlloc, zero-filled).
struct MPG_HANDLE {
  uint32_t kind;
  void* backend;
  GUID application;
  char playerName[16];
};

// Outgoing limits: nothing larger than the longest message of the online
// protocol is sent, and a send is refused (DPERR_BUSY) while more than the
// backlog already waits for its receiver.
inline constexpr DWORD kMpgMaxSendBytes = 16536;
inline constexpr DWORD kMpgMaxBacklogBytes = 256 * 1024;

MPG_HANDLE* MPG_Init(HWND owner, UINT message, uint32_t kind, const GUID* application, const char* playerName);
HRESULT MPG_GetLobbyLoginName(char* buffer);
HRESULT MPG_EnumAddresses(MPG_HANDLE* handle, HWND owner, UINT message, uint32_t connectionKind);
HRESULT MPG_Connect(MPG_HANDLE* handle, HWND owner, UINT message, uint32_t connectionKind, BOOL noEnumeration,
                    const char* address, const char* modemName, const char* phoneNumber);
HRESULT MPG_Login(MPG_HANDLE* handle, HWND owner, UINT message, const GUID* session, BOOL create,
                  const char* sessionName, const char* password, uint32_t maxPlayers);
HRESULT MPG_Disconnect(MPG_HANDLE* handle);
HRESULT MPG_GetUserData(MPG_HANDLE* handle, const char* item, void* buffer, DWORD* size);
HRESULT MPG_PutUserData(MPG_HANDLE* handle, const char* item, const void* data, DWORD size);
HRESULT MPG_UserSendData(MPG_HANDLE* handle, const MPG_RECIPIENTS* recipients, const void* data, DWORD size);
HRESULT MPG_ChanSendData(MPG_HANDLE* handle, const void* data, DWORD size);
HRESULT MPG_GetErrorString(MPG_HANDLE* handle, HRESULT code, char* buffer, DWORD size);
HRESULT MPG_ReleaseData(MPG_HANDLE* handle, MPG_HDR* block);

// The service's stored user data (named items of bytes), which a
// DirectPlay session does not have: a store put in its place keeps the
// items for the handles from then on; without one nothing is kept. Get
// answers -227 for an item it does not hold and never writes more than
// the size given; Put with no bytes deletes the item.
class MpgUserDataStore {
 public:
  virtual ~MpgUserDataStore() = default;
  virtual HRESULT Get(const char* item, void* buffer, DWORD* size) = 0;
  virtual HRESULT Put(const char* item, const void* data, DWORD size) = 0;
};
void MPG_SetUserDataStore(MpgUserDataStore* store);
// Whether the handle's user data is kept somewhere.
bool MPG_HoldsUserData(const MPG_HANDLE* handle);

// How a kind-0 handle reaches its back end to send one message; tests put
// a failing send in its place.
using MpgBackEndSend = HRESULT (*)(void* backend, DWORD receiver, const void* data, DWORD size);
void MPG_SetBackEndSend(MpgBackEndSend send);
