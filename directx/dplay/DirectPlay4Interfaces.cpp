/*
 * Implements the DirectPlay 4 lobby's address building, the interface queries of both adaptors and
 * the functions that make the objects. An address is plain text of the form host:port, so the
 * lobby methods cut, join and copy strings and pass the result to CopyAddressText, which fills the
 * caller's buffer. Two registry settings groups feed in at different moments: the session port
 * whenever a compound address is built, the discovery scope when a DirectPlay object is made.
 */
#include "DirectPlay4Interfaces.h"

#include <cstring>
#include <string>

#include "OpenPlay.h"
#include "WinRegistry.h"

namespace Vexilon {

namespace {

constexpr DWORD kDefaultPort = 2302;

// The session port of addresses that name none: the setting, else 2302.
DWORD SessionPort() {
  DWORD port = kDefaultPort;
  // The result is ignored on purpose: port starts at 2302 and must be left alone when the setting
  // is absent.
  Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kDirectPlayConfigKey, kConfigSessionPort, port);
  return port;
}

// Discovery follows the settings when they are made; without them it
// stays where the networking kit has it (port 42117, the whole network).
void ApplyDiscoverySettings() {
  DWORD port = 0;
  // The port is the switch for both settings: without it the loopback flag is not even read.
  if (!Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kDirectPlayConfigKey, kConfigDiscoveryPort, port)) return;
  const bool loopbackOnly = Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kDirectPlayConfigKey, kConfigDiscoveryLoopbackOnly);
  NMSetDiscoveryScope(static_cast<uint16_t>(port), loopbackOnly);
}

}  // namespace

HRESULT VxnDirectPlayLobby::CreateAddress(const void* data, DWORD size, void* address, DWORD* addressSize) {
  if (data == nullptr && size > 0) return DPERR_INVALIDPARAMS;
  const std::string text(static_cast<const char*>(data), size);
  // Cuts at the first zero byte, so "host1" sent with its terminator as 6 bytes becomes 5
  // characters. Without a zero, find gives npos and the whole text stays.
  return CopyAddressText(text.substr(0, text.find('\0')), address, addressSize);
}

HRESULT VxnDirectPlayLobby::EnumAddress(LPDPENUMADDRESSCALLBACK callback, const void* address, DWORD size,
                                        void* context) {
  if (callback == nullptr) return DPERR_INVALIDPARAMS;
  // The whole address goes out as a single DPAID_INet part, its port still in the text. The
  // callback's answer is not needed, as nothing follows.
  callback(DPAID_INet, size, address, context);
  return S_OK;
}

HRESULT VxnDirectPlayLobby::CreateCompoundAddress(const DPCOMPOUNDADDRESSELEMENT* elements, DWORD count,
                                                  void* address, DWORD* size) {
  if (elements == nullptr && count > 0) return DPERR_INVALIDPARAMS;
  // Defaults for parts the caller leaves out; a later element of the same kind replaces an earlier
  // one. "alpha" with port 5000 gives "alpha:5000", while "alpha:6000" returns at once and the
  // 5000 is dropped.
  std::string host = LocalAddressText();
  DWORD port = SessionPort();
  for (DWORD i = 0; i < count; ++i) {
    const DPCOMPOUNDADDRESSELEMENT& element = elements[i];
    if (element.lpData == nullptr) continue;
    if (element.guidDataType == DPAID_INet) {
      const std::string text(static_cast<const char*>(element.lpData), element.dwDataSize);
      host = text.substr(0, text.find('\0'));
      // A host address that names its port keeps it.
      if (host.find(':') != std::string::npos) return CopyAddressText(host, address, size);
    } else if (element.guidDataType == DPAID_INetPort && element.dwDataSize >= sizeof(uint16_t)) {
      uint16_t value = 0;
      // Copied bytewise because lpData need not be aligned for a 16-bit read.
      std::memcpy(&value, element.lpData, sizeof value);
      port = value;
    }
  }
  return CopyAddressText(host + ":" + std::to_string(port), address, size);
}

HRESULT ImpDirectPlay::QueryInterface(const GUID& interfaceId, void** object) {
  if (object == nullptr) return kResultNullPointer;
  for (const GUID& known : {IID_IDirectPlay2, IID_IDirectPlay2A, IID_IDirectPlay3, IID_IDirectPlay3A,
                            IID_IDirectPlay4, IID_IDirectPlay4A}) {
    if (interfaceId == known) {
      // The caller receives a reference of its own and must release it.
      AddRef();
      *object = static_cast<IDirectPlay4*>(this);
      return S_OK;
    }
  }
  *object = nullptr;
  return kResultNoInterface;
}

HRESULT ImpDirectPlayLobby::QueryInterface(const GUID& interfaceId, void** object) {
  if (object == nullptr) return kResultNullPointer;
  if (interfaceId != IID_IDirectPlayLobby3A && interfaceId != IID_IDirectPlayLobby3) {
    *object = nullptr;
    return DPERR_UNSUPPORTED;
  }
  // Hands out a new lobby, not this one, so each successful query gives an object with its own
  // reference count.
  auto* lobby = new ImpDirectPlayLobby;
  lobby->AddRef();
  *object = static_cast<IDirectPlayLobby3*>(lobby);
  return S_OK;
}

Wyndle::IUnknown* MakeDirectPlay(const GUID&) {
  // Runs before the object and its worker exist, so the scope is in place for whatever they do
  // first.
  ApplyDiscoverySettings();
  return new ImpDirectPlay;
}
Wyndle::IUnknown* MakeDirectPlayLobby(const GUID&) { return new ImpDirectPlayLobby; }

}  // namespace Vexilon

HRESULT DirectPlayCreate(GUID*, IDirectPlay4** directPlay, Wyndle::IUnknown*) {
  return CoCreateInstance(CLSID_DirectPlay, nullptr, 0, IID_IDirectPlay, reinterpret_cast<void**>(directPlay));
}
