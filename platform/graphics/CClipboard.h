// A scrap of the Scrap Manager (the system clipboard by default): cleared,
// and given data by flavour type.
#pragma once

#include <map>
#include <utility>

#include "CFString.h"
#include "CMemBuffer.h"
#include "Scrap.h"

class CClipboard {
 public:
  using FlavourProvider = bool (*)(CMemBuffer& buffer, unsigned long flavour, void* userData);

  CClipboard();  // the system clipboard
  explicit CClipboard(CFStringRef name);
  ~CClipboard();
  CClipboard(const CClipboard&) = delete;
  CClipboard& operator=(const CClipboard&) = delete;

  void Clear();
  // The Scrap Manager's result.
  OSStatus SetData(unsigned long flavour, unsigned long size, const void* data);
  ScrapRef GetScrap() const { return mScrap; }

 private:
  ScrapRef mScrap = nullptr;
  // Providers of promised flavours; nothing adds any yet.
  std::map<unsigned long, std::pair<FlavourProvider, void*>> mProviders;
};
