// The Scrap Manager: named scraps holding data by flavour type, the system
// clipboard among them.
//
// Every scrap is kept in this process. The clipboard scrap
// ("com.apple.scrap.clipboard") also shares its text with the desktop's
// clipboard through SDL while SDL's video runs: text put on it in the
// flavours 'utxt' (UTF-16 in the machine's byte order) or 'TEXT' (Mac
// Roman) goes to the desktop, and its text flavours are read from the
// desktop's clipboard (so text copied in other programs arrives). Without
// SDL's video the clipboard is this process's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "CFString.h"
#include "MacMemory.h"
#include "MacTypes.h"

using ScrapRef = struct OpaqueScrapRef*;
using ScrapFlavorType = OSType;
using ScrapFlavorFlags = UInt32;
using ScrapPromiseKeeperUPP = OSStatus (*)(ScrapRef scrap, ScrapFlavorType flavor, void* userData);

enum : ScrapFlavorType {
  kScrapFlavorTypePicture = 0x50494354,  // 'PICT'
  kScrapFlavorTypeText = 0x54455854,     // 'TEXT'
  kScrapFlavorTypeUnicode = 0x75747874,  // 'utxt'
};

enum : ScrapFlavorFlags { kScrapFlavorMaskNone = 0 };
enum : OptionBits { kScrapGetNamedScrap = 0, kScrapClearNamedScrap = 1 };

enum : OSStatus {
  noScrapErr = -100,   // no such scrap, or a null one
  noTypeErr = -102,    // the scrap holds no data of that flavour
  duplicateScrapFlavorErr = -4989,  // the flavour was put since the last clear
};

// "com.apple.scrap.clipboard"
CFStringRef HostClipboardScrapName();

// The scrap of that name, made on first use (it lives as long as the
// process); kScrapClearNamedScrap clears it first.
OSStatus GetScrapByName(CFStringRef name, OptionBits options, ScrapRef* scrap);
OSStatus ClearScrap(ScrapRef* scrap);
// Remembers the keeper; the scrap has no promised flavours for it to keep.
OSStatus SetScrapPromiseKeeper(ScrapRef scrap, ScrapPromiseKeeperUPP keeper, const void* userData);
// Copies size bytes of data as the flavour; paramErr for a negative size
// or no data with a positive size.
OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavor, ScrapFlavorFlags flags, Size size, const void* data);
OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavor, Size* size);
// Copies at most *size bytes and sets *size to the bytes copied.
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavor, Size* size, void* destination);

namespace scraphost {

// Where the desktop's clipboard text (UTF-8) is read in place of SDL's own
// reading, which takes a selection only whole while programs hand large
// texts over in increments; nothing when the clipboard is empty. The
// screen's session sets it; null for none (SDL then reads).
using DesktopTextReader = std::optional<std::string> (*)();
void SetDesktopTextReader(DesktopTextReader reader);

}  // namespace scraphost
