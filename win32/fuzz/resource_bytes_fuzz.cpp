// Any bytes as a bitmap, menu, dialog or string-table resource (the first
// byte chooses the type): the conversion walks them in place, then a
// module holding them answers FindResource, LockResource, LoadStringA and
// LoadImageA, and a converted bitmap becomes a bitmap. Every walk must stay
// inside the resource; malformed bytes give null or nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CHResource.h"
#include "WinGDIObjects.h"
#include "WinResources.h"
#include "resource_module_fuzz_support.h"

namespace {

constexpr uint16_t kTypes[] = {2, 4, 5, 6};

void ConvertInPlace(uint16_t type, const uint8_t* data, size_t size) {
  // A copy of exactly the resource's size, so that a read past its end is
  // a read past its block.
  std::vector<uint8_t> bytes(data, data + size);
  CWinResourceInfo info;
  CWinResourceID typeID;
  typeID.SetID(type);
  info.SetType(typeID);
  void* start = bytes.empty() ? nullptr : bytes.data();
  if (CHResource::SwapData(info, start, bytes.size()) && type == RT_BITMAP.id) {
    if (HBITMAP bitmap = Wyndle::CreateBitmapFromResource(start, bytes.size())) DeleteObject(bitmap);
  }
}

void UseThroughModule(uint16_t type, const uint8_t* data, size_t size) {
  CHModule* module = resfuzz::LoadModule(resfuzz::ModuleHolding(type, data, size));
  const auto handle = static_cast<HMODULE>(module->GetHandle());
  const HRSRC resource = FindResourceA(handle, MAKEINTRESOURCE(1), MAKEINTRESOURCE(type));
  LockResource(LoadResource(handle, resource));
  FreeResource(resource);
  FreeResource(resource);
  if (type == RT_STRING.id) {
    char buffer[64];
    for (UINT id = 0; id < 16; ++id) LoadStringA(handle, id, buffer, sizeof buffer);
  } else if (type == RT_BITMAP.id) {
    if (HANDLE bitmap = LoadImageA(handle, MAKEINTRESOURCE(1), IMAGE_BITMAP, 0, 0, 0)) DeleteObject(bitmap);
  }
  module->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint16_t type = kTypes[data[0] % 4];
  ConvertInPlace(type, data + 1, size - 1);
  UseThroughModule(type, data + 1, size - 1);
  return 0;
}
