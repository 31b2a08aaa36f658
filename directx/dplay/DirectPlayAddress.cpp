/*
 * Stores the parts of a network address and hands them back through caller-supplied buffers.
 * ImpDirectPlay8Address checks the caller's pointers and passes each call to its
 * VxnDirectPlayAddress, which keeps the components in a vector. A lookup by name first finds the
 * index and then reads by index, so both ways follow the same size rules. An index is good only
 * until the next AddComponent or Clear, because replacing a component moves it to the end.
 */
#include "DirectPlayAddress.h"

#include <algorithm>
#include <new>

namespace Vexilon {

HRESULT VxnDirectPlayAddress::AddComponent(const CString& name, const void* data, DWORD size, DWORD dataType) {
  AddrComponent component;
  try {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The copy is made before the old component is erased, so running out of memory here leaves
    // the list as it was. A size of 0 gives a component with no data.
    if (size > 0 && bytes != nullptr) component.data.assign(bytes, bytes + size);
    component.name = name;
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  component.dataType = dataType;
  // Keeps names unique. With "hostname" at 0 and "port" at 1, adding "hostname" again leaves
  // "port" at 0 and the new "hostname" at 1.
  std::erase_if(mComponents, [&](const AddrComponent& each) { return each.name == name; });
  mComponents.push_back(std::move(component));
  return S_OK;
}

HRESULT VxnDirectPlayAddress::GetComponentIndex(const CString& name, DWORD& index) const {
  auto found = std::find_if(mComponents.begin(), mComponents.end(),
                            [&](const AddrComponent& each) { return each.name == name; });
  if (found == mComponents.end()) return DPNERR_DOESNOTEXIST;
  index = static_cast<DWORD>(found - mComponents.begin());
  return S_OK;
}

HRESULT VxnDirectPlayAddress::GetComponentName(DWORD index, CString& name) const {
  if (index >= mComponents.size()) return DPNERR_DOESNOTEXIST;
  name = mComponents[index].name;
  return S_OK;
}

HRESULT VxnDirectPlayAddress::GetComponentData(DWORD index, void* buffer, DWORD& size, DWORD& dataType) const {
  if (index >= mComponents.size()) return DPNERR_DOESNOTEXIST;
  const AddrComponent& component = mComponents[index];
  const auto dataSize = static_cast<DWORD>(component.data.size());
  // `size` is both input and output, so the caller's room must be saved before the needed size
  // overwrites it.
  const DWORD room = size;
  dataType = component.dataType;
  size = dataSize;
  // The type and size are already stored, so a caller can ask with no room and then retry. A
  // 4-byte port read with room for 2 fails, sets `size` to 4 and copies nothing.
  if (room < dataSize || (dataSize > 0 && buffer == nullptr)) return DPNERR_BUFFERTOOSMALL;
  std::copy(component.data.begin(), component.data.end(), static_cast<uint8_t*>(buffer));
  return S_OK;
}

void VxnDirectPlayAddress::Clear() {
  mComponents.clear();
  mServiceProvider = GUID_NULL;
}

HRESULT VxnDirectPlayAddress::Duplicate(VxnDirectPlayAddress& target) const {
  // Empties the target first, so that none of its earlier components or its service provider
  // survive. A failure part way leaves it with the components copied so far.
  target.Clear();
  for (const AddrComponent& component : mComponents) {
    const HRESULT result = target.AddComponent(component.name, component.data.data(),
                                               static_cast<DWORD>(component.data.size()), component.dataType);
    if (result != S_OK) return result;
  }
  return S_OK;
}

HRESULT ImpDirectPlay8Address::Duplicate(PDIRECTPLAY8ADDRESS* newAddress) {
  if (newAddress == nullptr) return kResultNullPointer;
  auto* copy = new (std::nothrow) ImpDirectPlay8Address;
  if (copy == nullptr) return kResultOutOfMemory;
  const HRESULT result = mWorker->Duplicate(copy->Worker());
  if (result != S_OK) {
    // Nobody else has seen the copy yet, so it is deleted directly instead of through Release; the
    // caller's pointer stays untouched.
    delete copy;
    return result;
  }
  // The caller's reference, to be given back with Release.
  copy->AddRef();
  *newAddress = copy;
  return S_OK;
}

HRESULT ImpDirectPlay8Address::Clear() {
  mWorker->Clear();
  return S_OK;
}

HRESULT ImpDirectPlay8Address::GetSP(GUID* serviceProvider) {
  if (serviceProvider == nullptr) return kResultNullPointer;
  mWorker->GetServiceProvider(*serviceProvider);
  return S_OK;
}

HRESULT ImpDirectPlay8Address::SetSP(const GUID* serviceProvider) {
  if (serviceProvider == nullptr) return kResultNullPointer;
  mWorker->SetServiceProvider(*serviceProvider);
  return S_OK;
}

HRESULT ImpDirectPlay8Address::GetNumComponents(DWORD* count) {
  if (count == nullptr) return kResultNullPointer;
  *count = mWorker->GetNumComponents();
  return S_OK;
}

HRESULT ImpDirectPlay8Address::GetComponentByName(const WCHAR* name, void* buffer, DWORD* size, DWORD* dataType) {
  if (name == nullptr || size == nullptr || dataType == nullptr) return kResultNullPointer;
  DWORD index = 0;
  const HRESULT result = mWorker->GetComponentIndex(CString(name), index);
  if (result != S_OK) return result;
  return mWorker->GetComponentData(index, buffer, *size, *dataType);
}

// The name is copied with its terminator when it fits; a name cut to the
// caller's length has no terminator and the call answers
// DPNERR_BUFFERTOOSMALL, so that a cut name is never taken for a whole one.
// The length argument then holds the units the whole name needs.
HRESULT ImpDirectPlay8Address::GetComponentByIndex(DWORD index, WCHAR* name, DWORD* nameLength, void* buffer,
                                                   DWORD* size, DWORD* dataType) {
  if (nameLength == nullptr || size == nullptr || dataType == nullptr) return kResultNullPointer;
  CString componentName;
  HRESULT result = mWorker->GetComponentName(index, componentName);
  // The data is read even when the name will turn out too long, so one failed call reports both
  // needed sizes.
  if (result == S_OK) result = mWorker->GetComponentData(index, buffer, *size, *dataType);
  const auto units = static_cast<DWORD>(componentName.GetLength());
  if (name != nullptr) {
    const WCHAR* wide = componentName.GetWide();
    // Strictly less, to leave room for the terminator. "port" has 4 units: a length of 5 takes it
    // whole, while a length of 4 gets the letters alone and an error, with 5 stored as the length
    // needed.
    if (units < *nameLength) {
      std::copy(wide, wide + units + 1, name);
    } else {
      std::copy(wide, wide + *nameLength, name);
      if (result == S_OK) result = DPNERR_BUFFERTOOSMALL;
    }
  } else if (*nameLength == 0) {
    // No name buffer and a length of 0 is a question about size; the needed length is stored just
    // below.
    result = DPNERR_BUFFERTOOSMALL;
  }
  *nameLength = units + 1;
  return result;
}

HRESULT ImpDirectPlay8Address::AddComponent(const WCHAR* name, const void* data, DWORD size, DWORD dataType) {
  // Null data is accepted only with size 0, which adds an empty component.
  if (name == nullptr || (data == nullptr && size > 0)) return kResultNullPointer;
  return mWorker->AddComponent(CString(name), data, size, dataType);
}

// The interface id is not looked at, and no reference is taken here.
Wyndle::IUnknown* MakeDirectPlay8Address(const GUID&) { return new ImpDirectPlay8Address; }

}  // namespace Vexilon
