#include "CHResource.h"

#include "CResourceWalk.h"
#include "ResourceTemplates.h"
#include "WinResources.h"

namespace {

constexpr int kStringTableEntries = 16;

void StringTable_ByteSwapFunc(CResourceWalk& walk) {
  for (int entry = 0; entry < kStringTableEntries; ++entry) ResStringTableEntry_ByteSwapFunc(walk);
}

// A menu: its header, then items from the header's offset while an item's
// fixed fields and terminator (6 bytes) still fit. The extended menu form
// (any other version) keeps its items as stored.
void Menu_ByteSwapFunc(CResourceWalk& walk) {
  const uint16_t version = walk.Field16Value();
  const uint16_t offset = walk.Field16Value();
  if (walk.Failed() || version != 0) return;
  walk.Raw(offset);
  constexpr size_t kSmallestItem = 6;
  while (!walk.Failed() && walk.Remaining() >= kSmallestItem) MENUITEMTEMPLATE_ByteSwapFunc(walk);
}

void Dialog_ByteSwapFunc(CResourceWalk& walk) {
  if (IsExtendedDialogTemplate(walk.Address(), walk.Remaining())) {
    DLGTEMPLATEEX_ByteSwapFunc(walk);
  } else {
    DLGTEMPLATE_ByteSwapFunc(walk);
  }
}

using ResourceTemplate = void (*)(CResourceWalk&);

// The template of a numeric resource type, or null for the types kept as
// stored.
ResourceTemplate TemplateOfType(const CWinResourceID& type) {
  if (!type.IsNumericID()) return nullptr;
  switch (type.GetNumericID()) {
    case RT_BITMAP.id: return BITMAPINFO_ByteSwapFunc;
    case RT_MENU.id: return Menu_ByteSwapFunc;
    case RT_DIALOG.id: return Dialog_ByteSwapFunc;
    case RT_STRING.id: return StringTable_ByteSwapFunc;
    default: return nullptr;
  }
}

}  // namespace

CHResource::CHResource(HINSTANCE module, const CWinResourceInfo& info, void* data)
    : CHObject(kHandleResource, CString()), mModule(module), mInfo(info), mData(data) {}

bool CHResource::SwapData() {
  if (!mSwapped) {
    mSwapped = true;
    mMalformed = mData == nullptr || !SwapData(mInfo, mData, GetSize());
  }
  return !mMalformed && mData != nullptr;
}

void* CHResource::GetConvertedData() { return SwapData() ? mData : nullptr; }

bool CHResource::SwapData(const CWinResourceInfo& info, void* data, size_t size) {
  const ResourceTemplate walkOne = TemplateOfType(info.GetType());
  if (walkOne == nullptr) return true;
  CResourceWalk check(data, size, CResourceWalk::Mode::kCheck);
  walkOne(check);
  if (check.Failed()) return false;
  CResourceWalk convert(data, size, CResourceWalk::Mode::kConvert);
  walkOne(convert);
  return true;
}

CHResource* CHResource::FromHandle(const void* handle) {
  return static_cast<CHResource*>(CHObject::FromHandle(handle, kHandleResource));
}
