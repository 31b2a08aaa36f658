// The clipboard over the system scrap, with the one block it holds between
// calls.
#include <cstring>

#include "Scrap.h"
#include "WinKernel.h"
#include "WinMemory.h"

HGLOBAL Wyndle::gDataHandle = nullptr;

namespace {

constexpr ScrapFlavorType kUnknownFlavour = 0x3F3F3F3F;  // '????'

ScrapFlavorType FlavourOf(UINT format) {
  switch (format) {
    case CF_TEXT: return kScrapFlavorTypeText;
    case CF_UNICODETEXT: return kScrapFlavorTypeUnicode;
    default: return kUnknownFlavour;
  }
}

ScrapRef CurrentScrap() {
  ScrapRef scrap = nullptr;
  return GetScrapByName(HostClipboardScrapName(), kScrapGetNamedScrap, &scrap) == noErr ? scrap : nullptr;
}

// Frees the block the clipboard holds, unless it is `keep`, which the
// caller hands over again.
void FreeCachedBlock(HANDLE keep = nullptr) {
  if (Wyndle::gDataHandle != nullptr && Wyndle::gDataHandle != keep) GlobalFree(Wyndle::gDataHandle);
  Wyndle::gDataHandle = nullptr;
}

// Copies the flavour's bytes into a new block; null when there are none or
// the copy fails.
HGLOBAL CopyFlavour(ScrapRef scrap, ScrapFlavorType flavour) {
  Size size = 0;
  if (GetScrapFlavorSize(scrap, flavour, &size) != noErr || size < 1) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(size));
  if (block == nullptr) return nullptr;
  Size copied = size;
  const OSStatus status = GetScrapFlavorData(scrap, flavour, &copied, GlobalLock(block));
  GlobalUnlock(block);
  if (status != noErr || copied != size) {
    GlobalFree(block);
    return nullptr;
  }
  return block;
}

}  // namespace

BOOL OpenClipboard(HWND) {
  FreeCachedBlock();
  return TRUE;
}

BOOL EmptyClipboard() {
  FreeCachedBlock();
  ScrapRef scrap = CurrentScrap();
  return scrap != nullptr && ClearScrap(&scrap) == noErr ? TRUE : FALSE;
}

HANDLE GetClipboardData(UINT format) {
  FreeCachedBlock();
  ScrapRef scrap = CurrentScrap();
  if (scrap == nullptr) return nullptr;
  Wyndle::gDataHandle = CopyFlavour(scrap, FlavourOf(format));
  return Wyndle::gDataHandle;
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
  FreeCachedBlock(memory);
  if (memory == nullptr) return nullptr;
  ScrapRef scrap = CurrentScrap();
  const void* bytes = GlobalLock(memory);
  const bool put = bytes != nullptr && scrap != nullptr &&
                   PutScrapFlavor(scrap, FlavourOf(format), kScrapFlavorMaskNone, static_cast<Size>(GlobalSize(memory)),
                                  bytes) == noErr;
  GlobalUnlock(memory);
  if (!put) return nullptr;
  Wyndle::gDataHandle = memory;
  return memory;
}

BOOL CloseClipboard() { return TRUE; }
