// The COM base of the emulated DirectX interfaces and the registry of
// class factories that CoCreateInstance consults.
//
// Every interface object derives from Wyndle::IUnknown, whose virtual
// table starts with the destructor pair, then AddRef, Release and
// QueryInterface; an interface's own methods follow in the order of its
// published declaration.
#pragma once

#include <cstdint>
#include <map>

#include "WinTypes.h"

using HRESULT = LONG;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80000004);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);

namespace Wyndle {

// An interface or class identifier: 16 bytes in the machine's order.
struct _GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
static_assert(sizeof(_GUID) == 16);

// Ordered by Data1, Data2, Data3, then the Data4 bytes, all unsigned.
bool operator<(const _GUID& a, const _GUID& b);
bool operator==(const _GUID& a, const _GUID& b);

// A reference-counted object; the count starts at 0, so a creator hands
// the object out after one AddRef.
class IUnknown {
 public:
  IUnknown() = default;
  virtual ~IUnknown() = default;
  IUnknown(const IUnknown&) = delete;
  IUnknown& operator=(const IUnknown&) = delete;

  virtual ULONG AddRef();
  // Deletes the object when the count reaches 0 (and then answers 0).
  virtual ULONG Release();
  // Answers no interface: subclasses answer theirs.
  virtual HRESULT QueryInterface(const _GUID& interfaceId, void** object);

 private:
  LONG mRefCount = 0;
};

// Makes a new object for the interface identifier, or answers null.
using ClassFactory = IUnknown* (*)(const _GUID& interfaceId);

// The registry of factories by interface identifier: null until the first
// registration makes it; never destroyed.
extern std::map<_GUID, ClassFactory>* gCreateMap;

// Usable from static initialisers of any file: the registry is null before
// any constructor runs. A second registration of an identifier is ignored.
void CoRegister(ClassFactory factory, const _GUID& interfaceId);

}  // namespace Wyndle

using GUID = Wyndle::_GUID;
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPUNKNOWN = Wyndle::IUnknown*;

// The identifier of nothing: all 16 bytes 0.
inline constexpr GUID GUID_NULL{};

// Finds the factory of the interface identifier (the class identifier,
// the outer object and the context are not used); stores its object, or
// null with E_NOINTERFACE.
HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID interfaceId, LPVOID* object);
// A new random identifier.
HRESULT CoCreateGuid(GUID* guid);
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
