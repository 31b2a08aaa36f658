/*
 * Passes the online client's calls on to the DirectPlay back end through a handle that MPG_Init
 * makes. A call given a null handle does nothing and answers 0, so that result alone does not
 * prove that work was done. Both send calls meet in SendOne, which applies the size and backlog
 * limits before the replaceable send function runs. User data takes another path: it goes to one
 * store shared by all handles and never reaches the back end.
 */
#include "mpg_transport.h"

#include <cstring>

#include "WinMemory.h"
#include "dplay_backend.h"

namespace {

constexpr uint32_t kKindDirectPlay = 0;

HRESULT SendThroughDirectPlay(void* backend, DWORD receiver, const void* data, DWORD size) {
  return dplaySend(static_cast<DPLAY_CONTEXT*>(backend), receiver, data, size);
}

// Shared by all handles, so a replacement serves every send until MPG_SetBackEndSend is called
// again.
MpgBackEndSend gBackEndSend = &SendThroughDirectPlay;

// Gives null for a null handle, for another kind, and for a handle whose backend MPG_Disconnect
// has cleared; MPG_Connect and MPG_Login therefore test this result, not just the handle.
DPLAY_CONTEXT* DirectPlayOf(const MPG_HANDLE* handle) {
  return handle != nullptr && handle->kind == kKindDirectPlay ? static_cast<DPLAY_CONTEXT*>(handle->backend)
                                                              : nullptr;
}

// One guaranteed message to one receiver (0: everybody), within the
// transport's limits.
HRESULT SendOne(MPG_HANDLE* handle, DWORD receiver, const void* data, DWORD size) {
  // The size is tested first, so an oversized message is refused whatever the backlog: 16536 bytes
  // pass, 16537 do not.
  if (size > kMpgMaxSendBytes) return DPERR_SENDTOOBIG;
  // Only the bytes already waiting count, not the new message: with exactly 262144 waiting the
  // send still goes out, so the queue can pass the limit by one message.
  if (dplayGetSendBacklog(DirectPlayOf(handle), receiver) > kMpgMaxBacklogBytes) return DPERR_BUSY;
  return gBackEndSend(handle->backend, receiver, data, size);
}

}  // namespace

// The size counts the data alone; the 16 header bytes are added here, so a 4-byte message takes 20
// bytes.
MPG_HDR* MPG_AllocBlock(uint32_t kind, uint32_t receiver, uint32_t sender, uint32_t size) {
  auto* block = static_cast<MPG_HDR*>(GlobalAlloc(GPTR, sizeof(MPG_HDR) + size));
  if (block == nullptr) return nullptr;
  *block = {kind, receiver, sender, size};
  return block;
}

void MPG_SetBackEndSend(MpgBackEndSend send) { gBackEndSend = send != nullptr ? send : &SendThroughDirectPlay; }

// Only the DirectPlay back end exists: the Mplayer service's client library
// is not there to load, so a kind-1 handle fails as it would without it.
MPG_HANDLE* MPG_Init(HWND owner, UINT message, uint32_t kind, const GUID* application, const char* playerName) {
  if (application == nullptr || playerName == nullptr || kind != kKindDirectPlay) return nullptr;
  auto* handle = static_cast<MPG_HANDLE*>(GlobalAlloc(GPTR, sizeof(MPG_HANDLE)));
  if (handle == nullptr) return nullptr;
  handle->kind = kind;
  handle->application = *application;
  // Copies at most 15 characters; the sixteenth byte is still zero from GPTR and ends a name that
  // was cut.
  std::strncpy(handle->playerName, playerName, sizeof handle->playerName - 1);
  handle->backend = dplayInit(owner, message, application);
  if (handle->backend == nullptr) {
    GlobalFree(handle);
    return nullptr;
  }
  return handle;
}

HRESULT MPG_GetLobbyLoginName(char* buffer) {
  if (buffer == nullptr) return -1;
  return dplayGetLobbyLoginName(buffer);
}

HRESULT MPG_EnumAddresses(MPG_HANDLE* handle, HWND owner, UINT message, uint32_t connectionKind) {
  if (handle == nullptr) return 0;
  return dplayEnumAddresses(DirectPlayOf(handle), owner, message, connectionKind);
}

HRESULT MPG_Connect(MPG_HANDLE* handle, HWND owner, UINT message, uint32_t connectionKind, BOOL noEnumeration,
                    const char* address, const char* modemName, const char* phoneNumber) {
  if (DirectPlayOf(handle) == nullptr) return 0;
  return dplayConnect(DirectPlayOf(handle), owner, message, connectionKind, noEnumeration, address, modemName,
                      phoneNumber);
}

HRESULT MPG_Login(MPG_HANDLE* handle, HWND owner, UINT message, const GUID* session, BOOL create,
                  const char* sessionName, const char* password, uint32_t maxPlayers) {
  if (DirectPlayOf(handle) == nullptr) return 0;
  return dplayLogin(DirectPlayOf(handle), owner, message, handle->playerName, session, create, sessionName, password,
                    maxPlayers);
}

HRESULT MPG_Disconnect(MPG_HANDLE* handle) {
  if (handle == nullptr) return 0;
  const HRESULT result = dplayDisconnect(DirectPlayOf(handle));
  // The handle itself is not freed. With the backend cleared, a later MPG_Connect or MPG_Login
  // returns 0 at once.
  handle->backend = nullptr;
  return result;
}

namespace {

// Not owned: nothing here deletes the store, so it must stay alive until another store or null
// replaces it.
MpgUserDataStore* gUserDataStore = nullptr;

}  // namespace

void MPG_SetUserDataStore(MpgUserDataStore* store) { gUserDataStore = store; }

bool MPG_HoldsUserData(const MPG_HANDLE* handle) { return handle != nullptr && gUserDataStore != nullptr; }

// The DirectPlay back end keeps no user data: without a store nothing is
// stored, and a read reads nothing (no bytes).
HRESULT MPG_GetUserData(MPG_HANDLE* handle, const char* item, void* buffer, DWORD* size) {
  if (handle == nullptr || item == nullptr || size == nullptr) return 0;
  if (gUserDataStore == nullptr) {
    *size = 0;
    return 0;
  }
  return gUserDataStore->Get(item, buffer, size);
}

HRESULT MPG_PutUserData(MPG_HANDLE* handle, const char* item, const void* data, DWORD size) {
  if (handle == nullptr || item == nullptr || gUserDataStore == nullptr) return 0;
  // A null data pointer goes on as zero bytes, which makes the store delete the item whatever size
  // the caller gave.
  return gUserDataStore->Put(item, data, data != nullptr ? size : 0);
}

HRESULT MPG_UserSendData(MPG_HANDLE* handle, const MPG_RECIPIENTS* recipients, const void* data, DWORD size) {
  if (handle == nullptr || recipients == nullptr) return 0;
  HRESULT result = 0;
  // Each recipient gets a separate send with its own backlog test, so a refusal for one does not
  // stop the sends to those after it. An empty list sends nothing and returns 0.
  for (uint32_t i = 0; i < recipients->count; ++i) result = SendOne(handle, MPG_RecipientIds(recipients)[i], data, size);
  return result;
}

HRESULT MPG_ChanSendData(MPG_HANDLE* handle, const void* data, DWORD size) {
  if (handle == nullptr) return 0;
  return SendOne(handle, 0, data, size);
}

HRESULT MPG_GetErrorString(MPG_HANDLE* handle, HRESULT code, char* buffer, DWORD size) {
  if (handle == nullptr) return 0;
  return dplayGetErrorString(code, buffer, size);
}

HRESULT MPG_ReleaseData(MPG_HANDLE* handle, MPG_HDR* block) {
  if (handle == nullptr) return 0;
  return dplayReleaseData(block);
}
