/*
 * Creates objects by interface identifier, without any system registry of classes. CoRegister
 * enters a factory in a map made on first use, and CoCreateInstance looks the identifier up there
 * and calls the factory, so registration has to come first. The objects count their own references
 * and delete themselves when the last one is released.
 */
#include <cstring>
#include <random>
#include <tuple>

#include "WinCOM.h"

namespace Wyndle {

std::map<_GUID, ClassFactory>* gCreateMap = nullptr;

namespace {

// A tuple of references into the identifier, compared field by field in this order; it must not
// outlive the identifier.
auto Key(const _GUID& guid) {
  return std::tie(guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                  guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
}

}  // namespace

bool operator<(const _GUID& a, const _GUID& b) { return Key(a) < Key(b); }

bool operator==(const _GUID& a, const _GUID& b) { return Key(a) == Key(b); }

ULONG IUnknown::AddRef() { return static_cast<ULONG>(++mRefCount); }

ULONG IUnknown::Release() {
  // The count is kept in a local because the member is gone after the delete.
  const LONG count = --mRefCount;
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT IUnknown::QueryInterface(const _GUID&, void** object) {
  if (object != nullptr) *object = nullptr;
  return E_NOINTERFACE;
}

void CoRegister(ClassFactory factory, const _GUID& interfaceId) {
  if (gCreateMap == nullptr) gCreateMap = new std::map<_GUID, ClassFactory>;
  // emplace does not replace: a second factory for the same identifier is ignored.
  gCreateMap->emplace(interfaceId, factory);
}

}  // namespace Wyndle

HRESULT CoCreateInstance(REFCLSID, LPUNKNOWN, DWORD, REFIID interfaceId, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (Wyndle::gCreateMap == nullptr) return E_NOINTERFACE;
  // The class identifier plays no part; only the interface selects the factory.
  const auto found = Wyndle::gCreateMap->find(interfaceId);
  if (found == Wyndle::gCreateMap->end() || found->second == nullptr) return E_NOINTERFACE;
  *object = found->second(interfaceId);
  return *object != nullptr ? S_OK : E_NOINTERFACE;
}

HRESULT CoCreateGuid(GUID* guid) {
  if (guid == nullptr) return E_POINTER;
  // A random (version 4) identifier from the system's entropy source.
  std::random_device entropy;
  std::uint8_t bytes[16];
  for (std::size_t index = 0; index < sizeof bytes; index += 4) {
    const std::uint32_t word = entropy();
    std::memcpy(bytes + index, &word, 4);
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  std::memcpy(guid, bytes, sizeof bytes);
  return S_OK;
}

HRESULT CoInitialize(LPVOID) { return S_OK; }

void CoUninitialize() {}
