/*
 * Wraps one scrap, looked up by name at construction, whose reference the later calls share.
 */
#include "CClipboard.h"

CClipboard::CClipboard() : CClipboard(HostClipboardScrapName()) {}

CClipboard::CClipboard(CFStringRef name) { GetScrapByName(name, kScrapGetNamedScrap, &mScrap); }

CClipboard::~CClipboard() { mProviders.clear(); }

void CClipboard::Clear() {
  // Takes the address because clearing can replace the reference; the promise keeper is therefore
  // set afterwards, on the new one.
  ClearScrap(&mScrap);
  SetScrapPromiseKeeper(mScrap, nullptr, this);
  mProviders.clear();
}

OSStatus CClipboard::SetData(unsigned long flavour, unsigned long size, const void* data) {
  return PutScrapFlavor(mScrap, static_cast<ScrapFlavorType>(flavour), kScrapFlavorMaskNone, static_cast<Size>(size),
                        data);
}
