// The Win32 resource calls over CHModule's resource cache and CHResource.
#include "CHModule.h"
#include "CHResource.h"
#include "CWinResourceID.h"
#include "WinResources.h"

namespace {

// Finds resources through their module and hands out the CHResource's own handle, as HRSRC and as
// HGLOBAL alike. Both FindResource calls end here, and the wide flag tells SetID how to read the
// untyped name and type. LoadResource adds a reference and FreeResource drops one, so the two must
// be paired.
HRSRC FindResource(HMODULE module, const void* name, const void* type, bool wide) {
  CHModule* found = CHModule::FromModuleHandle(module);
  if (found == nullptr || name == nullptr || type == nullptr) return nullptr;
  CWinResourceID nameID;
  CWinResourceID typeID;
  nameID.SetID(name, wide);
  typeID.SetID(type, wide);
  CHResource* resource = found->GetResource(nameID, typeID);
  return resource != nullptr ? static_cast<HRSRC>(resource->GetHandle()) : nullptr;
}

}  // namespace

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) { return FindResource(module, name, type, false); }

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) { return FindResource(module, name, type, true); }

HGLOBAL Wyndle::LoadResource(HMODULE, HRSRC resource) {
  CHResource* found = CHResource::FromHandle(resource);
  if (found == nullptr) return nullptr;
  found->Retain();
  // This is the handle that came in, under another type, so LockResource and FreeResource can look
  // it up in the same way.
  return found->GetHandle();
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) { return Wyndle::LoadResource(module, resource); }

LPVOID LockResource(HGLOBAL resource) {
  CHResource* found = CHResource::FromHandle(resource);
  // The caller gets the converted form of the data, not the raw bytes; no unlock call has to
  // follow.
  return found != nullptr ? found->GetConvertedData() : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  const CHResource* found = CHResource::FromHandle(resource);
  return found != nullptr ? static_cast<DWORD>(found->GetSize()) : 0;
}

BOOL FreeResource(HGLOBAL resource) {
  CHResource* found = CHResource::FromHandle(resource);
  if (found != nullptr) found->Release();
  // In Win32 zero means success here; an unknown handle gets the same answer.
  return FALSE;
}

HACCEL LoadAcceleratorsA(HINSTANCE, LPCSTR) { return nullptr; }
