// DirectPlay 8 addresses: a service-provider identifier and a list of named,
// typed components ("hostname" as UTF-16 text, "port" as a 32-bit value),
// held by VxnDirectPlayAddress behind the COM face IDirectPlay8Address.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CString.h"
#include "DirectXResults.h"
#include "WinCOM.h"

// Results.
constexpr HRESULT DPNERR_BUFFERTOOSMALL = static_cast<HRESULT>(0x80158100);
constexpr HRESULT DPNERR_DOESNOTEXIST = static_cast<HRESULT>(0x80158180);

// Component data types.
constexpr DWORD DPNA_DATATYPE_STRING = 1;
constexpr DWORD DPNA_DATATYPE_DWORD = 2;

// The components the layer reads and writes.
inline constexpr WCHAR DPNA_KEY_HOSTNAME[] = {'h', 'o', 's', 't', 'n', 'a', 'm', 'e', 0};
inline constexpr WCHAR DPNA_KEY_PORT[] = {'p', 'o', 'r', 't', 0};

class IDirectPlay8Address;
using PDIRECTPLAY8ADDRESS = IDirectPlay8Address*;

// The published method order after IUnknown's.
class IDirectPlay8Address : public Wyndle::IUnknown {
 public:
  virtual HRESULT BuildFromURLW(WCHAR* url) = 0;
  virtual HRESULT BuildFromURLA(char* url) = 0;
  virtual HRESULT Duplicate(PDIRECTPLAY8ADDRESS* newAddress) = 0;
  virtual HRESULT SetEqual(PDIRECTPLAY8ADDRESS address) = 0;
  virtual HRESULT IsEqual(PDIRECTPLAY8ADDRESS address) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT GetURLW(WCHAR* url, DWORD* length) = 0;
  virtual HRESULT GetURLA(char* url, DWORD* length) = 0;
  virtual HRESULT GetSP(GUID* serviceProvider) = 0;
  virtual HRESULT GetUserData(void* buffer, DWORD* size) = 0;
  virtual HRESULT SetSP(const GUID* serviceProvider) = 0;
  virtual HRESULT SetUserData(const void* data, DWORD size) = 0;
  virtual HRESULT GetNumComponents(DWORD* count) = 0;
  virtual HRESULT GetComponentByName(const WCHAR* name, void* buffer, DWORD* size, DWORD* dataType) = 0;
  virtual HRESULT GetComponentByIndex(DWORD index, WCHAR* name, DWORD* nameLength, void* buffer, DWORD* size,
                                      DWORD* dataType) = 0;
  virtual HRESULT AddComponent(const WCHAR* name, const void* data, DWORD size, DWORD dataType) = 0;
  virtual HRESULT GetDevice(GUID* device) = 0;
  virtual HRESULT SetDevice(const GUID* device) = 0;
  virtual HRESULT BuildFromDPADDRESS(void* address, DWORD size) = 0;
};

namespace Vexilon {

class VxnDirectPlayAddress {
 public:
  VxnDirectPlayAddress() = default;
  virtual ~VxnDirectPlayAddress() = default;

  void GetServiceProvider(GUID& serviceProvider) const { serviceProvider = mServiceProvider; }
  void SetServiceProvider(const GUID& serviceProvider) { mServiceProvider = serviceProvider; }

  // Replaces a component of the same name (exact equality) by a new one at
  // the end, holding a copy of the data.
  HRESULT AddComponent(const CString& name, const void* data, DWORD size, DWORD dataType);
  HRESULT GetComponentIndex(const CString& name, DWORD& index) const;
  DWORD GetNumComponents() const { return static_cast<DWORD>(mComponents.size()); }
  HRESULT GetComponentName(DWORD index, CString& name) const;
  // Stores the type and the data's size; copies the data when `size` (the
  // buffer's) is large enough, else answers DPNERR_BUFFERTOOSMALL.
  HRESULT GetComponentData(DWORD index, void* buffer, DWORD& size, DWORD& dataType) const;
  void Clear();
  // The target gets a copy of every component and no service provider.
  HRESULT Duplicate(VxnDirectPlayAddress& target) const;

 private:
  struct AddrComponent {
    DWORD dataType = 0;
    CString name;
    std::vector<uint8_t> data;
  };

  GUID mServiceProvider = GUID_NULL;
  std::vector<AddrComponent> mComponents;
};

class ImpDirectPlay8Address : public IDirectPlay8Address {
 public:
  ImpDirectPlay8Address() : mWorker(std::make_unique<VxnDirectPlayAddress>()) {}

  VxnDirectPlayAddress& Worker() { return *mWorker; }

  HRESULT QueryInterface(const IID&, void**) override { return kResultNotImplemented; }
  HRESULT BuildFromURLW(WCHAR*) override { return kResultNotImplemented; }
  HRESULT BuildFromURLA(char*) override { return kResultNotImplemented; }
  HRESULT Duplicate(PDIRECTPLAY8ADDRESS* newAddress) override;
  HRESULT SetEqual(PDIRECTPLAY8ADDRESS) override { return kResultNotImplemented; }
  HRESULT IsEqual(PDIRECTPLAY8ADDRESS) override { return kResultNotImplemented; }
  HRESULT Clear() override;
  HRESULT GetURLW(WCHAR*, DWORD*) override { return kResultNotImplemented; }
  HRESULT GetURLA(char*, DWORD*) override { return kResultNotImplemented; }
  HRESULT GetSP(GUID* serviceProvider) override;
  HRESULT GetUserData(void*, DWORD*) override { return kResultNotImplemented; }
  HRESULT SetSP(const GUID* serviceProvider) override;
  HRESULT SetUserData(const void*, DWORD) override { return kResultNotImplemented; }
  HRESULT GetNumComponents(DWORD* count) override;
  HRESULT GetComponentByName(const WCHAR* name, void* buffer, DWORD* size, DWORD* dataType) override;
  HRESULT GetComponentByIndex(DWORD index, WCHAR* name, DWORD* nameLength, void* buffer, DWORD* size,
                              DWORD* dataType) override;
  HRESULT AddComponent(const WCHAR* name, const void* data, DWORD size, DWORD dataType) override;
  HRESULT GetDevice(GUID*) override { return kResultNotImplemented; }
  HRESULT SetDevice(const GUID*) override { return kResultNotImplemented; }
  HRESULT BuildFromDPADDRESS(void*, DWORD) override { return kResultNotImplemented; }

 private:
  std::unique_ptr<VxnDirectPlayAddress> mWorker;
};

// A new address with one reference, as the factory makes it.
Wyndle::IUnknown* MakeDirectPlay8Address(const GUID& interfaceId);

}  // namespace Vexilon
