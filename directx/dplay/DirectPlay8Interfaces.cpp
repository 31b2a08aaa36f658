/*
 * Adapts the published DirectPlay 8 client and server calls to their workers: each method checks
 * pointers, drops the parameters that have no use and forwards the rest. Sends of either side run
 * through one helper that takes the buffers one by one. Connecting and browsing are asynchronous
 * and are known by two fixed handles, which CancelAsyncOperation maps back to the matching stop
 * call.
 */
#include "DirectPlay8Interfaces.h"

namespace Vexilon {

namespace {

// Each buffer in order, one message each; the first failure ends the send.
template <typename SendOne>
HRESULT SendBuffers(const DPN_BUFFER_DESC* buffers, DWORD count, DPNHANDLE* handle, SendOne sendOne) {
  // Cleared before the checks, so the caller finds 0 even after a failure; a send has no handle to
  // cancel.
  if (handle != nullptr) *handle = 0;
  if (buffers == nullptr && count > 0) return kResultNullPointer;
  for (DWORD i = 0; i < count; ++i) {
    const HRESULT result = sendOne(buffers[i]);
    // If the second of three buffers fails, the first has already gone and the third is not tried.
    // The test is against S_OK itself, so another success code ends the send too.
    if (result != S_OK) return result;
  }
  return S_OK;
}

}  // namespace

HRESULT ImpDirectPlay8Client::EnumHosts(DPN_APPLICATION_DESC*, IDirectPlay8Address*, IDirectPlay8Address*, void*,
                                        DWORD, DWORD, DWORD, DWORD, void* context, DPNHANDLE* handle, DWORD) {
  // Written before browsing starts, so the handle is already there should an answer arrive during
  // the call.
  if (handle != nullptr) *handle = kEnumHostsHandle;
  return mWorker->StartBrowsing(context);
}

HRESULT ImpDirectPlay8Client::CancelAsyncOperation(DPNHANDLE handle, DWORD) {
  // A handle stands for a kind of operation, not for one call, so cancelling stops whichever
  // connect or search is running.
  if (handle == kConnectHandle) return mWorker->StopConnect();
  if (handle == kEnumHostsHandle) return mWorker->StopBrowsing();
  return DPNERR_INVALIDHANDLE;
}

HRESULT ImpDirectPlay8Client::Connect(const DPN_APPLICATION_DESC* description, IDirectPlay8Address* host,
                                      IDirectPlay8Address*, const void*, const void*, const void* data, DWORD size,
                                      void* context, DPNHANDLE* handle, DWORD) {
  if (handle != nullptr) *handle = kConnectHandle;
  if (description == nullptr || host == nullptr) return kResultNullPointer;
  return mWorker->Connect(*description, *host, size, data, context);
}

HRESULT ImpDirectPlay8Client::Send(const DPN_BUFFER_DESC* buffers, DWORD count, DWORD, void*, DPNHANDLE* handle,
                                   DWORD flags) {
  return SendBuffers(buffers, count, handle, [&](const DPN_BUFFER_DESC& buffer) {
    // A client names no recipient; -1 goes in place of the player id.
    return mWorker->SendTo(-1, flags, buffer.dwBufferSize, buffer.pBufferData);
  });
}

HRESULT ImpDirectPlay8Client::SetClientInfo(const DPN_PLAYER_INFO* info, void*, DPNHANDLE*, DWORD) {
  if (info == nullptr) return kResultNullPointer;
  return mWorker->SetClientInfo(*info);
}

HRESULT ImpDirectPlay8Server::GetApplicationDesc(DPN_APPLICATION_DESC* description, DWORD* size, DWORD) {
  if (size == nullptr) return kResultInvalidArgument;
  const DWORD needed = sizeof(DPN_APPLICATION_DESC);
  // Saved first, as *size is overwritten next. A null description thus works as a size query: 96
  // comes back with S_OK, while a buffer of 95 is refused, also with 96 in *size.
  const DWORD given = *size;
  *size = needed;
  if (description == nullptr) return S_OK;
  if (given < needed) return DPNERR_BUFFERTOOSMALL;
  return mWorker->GetAppInfo(*description);
}

HRESULT ImpDirectPlay8Server::GetClientInfo(DPNID player, DPN_PLAYER_INFO* info, DWORD* size, DWORD) {
  if (size == nullptr) return kResultNullPointer;
  // info may be null here; that case is left to the worker, which gets *size to read.
  return mWorker->GetClientInfo(player, info, *size);
}

HRESULT ImpDirectPlay8Server::Host(const DPN_APPLICATION_DESC* description, IDirectPlay8Address** devices,
                                   DWORD count, const void*, const void*, void*, DWORD) {
  // The order matters: devices[0] is read only once devices and count are known to be good.
  // Further devices are ignored.
  if (description == nullptr || devices == nullptr || count == 0 || devices[0] == nullptr) {
    return kResultInvalidArgument;
  }
  return mWorker->Host(*description, *devices[0]);
}

HRESULT ImpDirectPlay8Server::SendTo(DPNID player, const DPN_BUFFER_DESC* buffers, DWORD count, DWORD, void*,
                                     DPNHANDLE* handle, DWORD flags) {
  return SendBuffers(buffers, count, handle, [&](const DPN_BUFFER_DESC& buffer) {
    return mWorker->SendTo(player, flags, buffer.dwBufferSize, buffer.pBufferData);
  });
}

HRESULT ImpDirectPlay8Server::GetConnectionInfo(DPNID player, DPN_CONNECTION_INFO* info, DWORD) {
  if (info == nullptr) return kResultNullPointer;
  return mWorker->GetConnectionInfo(player, *info);
}

Wyndle::IUnknown* MakeDirectPlay8Client(const GUID&) { return new ImpDirectPlay8Client; }
// The id is ignored, and each call makes a separate server.
Wyndle::IUnknown* MakeDirectPlay8Server(const GUID&) { return new ImpDirectPlay8Server; }

}  // namespace Vexilon
