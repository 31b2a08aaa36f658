// Scraps kept in the process; the clipboard's text shared through SDL.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scrap.h"
#include "utf8_text.h"

// What a ScrapRef points to. The name decides whether the scrap is the clipboard; flavours holds a
// copy of the bytes of each flavour put since the last clear.
struct OpaqueScrapRef {
  std::string name;
  std::map<ScrapFlavorType, std::vector<uint8_t>> flavours;
  ScrapPromiseKeeperUPP keeper = nullptr;
  const void* keeperData = nullptr;
};

namespace {

constexpr const char* kClipboardName = "com.apple.scrap.clipboard";

// Owns the scraps for the whole process. Each is held through a unique_ptr and no entry is erased,
// so a ScrapRef handed out stays valid.
std::map<std::string, std::unique_ptr<OpaqueScrapRef>>& Scraps() {
  static std::map<std::string, std::unique_ptr<OpaqueScrapRef>> scraps;
  return scraps;
}

std::string NameText(CFStringRef name) {
  const CFIndex length = CFStringGetLength(name);
  CFIndex bytes = 0;
  // The first call has no buffer and only measures; the second fills a string of that size.
  // Convert works the same way.
  CFStringGetBytes(name, CFRange{0, length}, kCFStringEncodingUTF8, '?', false, nullptr, 0, &bytes);
  std::string text(static_cast<size_t>(bytes), '\0');
  CFStringGetBytes(name, CFRange{0, length}, kCFStringEncodingUTF8, '?', false,
                   reinterpret_cast<UInt8*>(text.data()), bytes, nullptr);
  return text;
}

bool IsTextFlavour(ScrapFlavorType flavour) {
  return flavour == kScrapFlavorTypeText || flavour == kScrapFlavorTypeUnicode;
}

// Whether the scrap's text is the desktop's: while SDL's video runs, however
// it was started (SDL_Init or SDL_VideoInit).
bool SharesDesktopText(const OpaqueScrapRef* scrap) {
  return scrap->name == kClipboardName && SDL_GetCurrentVideoDriver() != nullptr;
}

// Meant for the two text flavours only: anything but 'TEXT' comes out as UTF-16.
CFStringEncoding EncodingOf(ScrapFlavorType flavour) {
  return flavour == kScrapFlavorTypeText ? kCFStringEncodingMacRoman : kCFStringEncodingUTF16;
}

// Gives no bytes both for empty text and for bytes that do not decode, so callers cannot tell the
// two apart. Characters that the target encoding lacks become '?'.
std::vector<uint8_t> Convert(const uint8_t* bytes, size_t size, CFStringEncoding from, CFStringEncoding to) {
  CFStringRef text = CFStringCreateWithBytes(bytes, static_cast<CFIndex>(size), from, false);
  if (text == nullptr) return {};
  const CFRange whole{0, CFStringGetLength(text)};
  CFIndex used = 0;
  CFStringGetBytes(text, whole, to, '?', false, nullptr, 0, &used);
  std::vector<uint8_t> converted(static_cast<size_t>(used));
  CFStringGetBytes(text, whole, to, '?', false, converted.data(), used, nullptr);
  CFRelease(text);
  return converted;
}

void PutDesktopText(ScrapFlavorType flavour, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> utf8 = Convert(bytes.data(), bytes.size(), EncodingOf(flavour), kCFStringEncodingUTF8);
  // SDL takes a C string, so the text needs a closing NUL.
  utf8.push_back(0);
  SDL_SetClipboardText(reinterpret_cast<const char*>(utf8.data()));
}

scraphost::DesktopTextReader gDesktopTextReader = nullptr;

std::optional<std::vector<uint8_t>> DesktopText(ScrapFlavorType flavour) {
  std::optional<std::string> text;
  // A reader that is set has the last word: when it returns nothing, SDL is not asked.
  if (gDesktopTextReader != nullptr) {
    text = gDesktopTextReader();
  } else if (SDL_HasClipboardText() == SDL_TRUE) {
    // SDL hands over an allocated copy, which must go back through SDL_free once the string has
    // taken its text.
    if (char* copied = SDL_GetClipboardText()) {
      text = copied;
      SDL_free(copied);
    }
  }
  if (!text) return std::nullopt;
  // A NUL ends the text, as it ends SDL's; bytes that are no UTF-8 are
  // left out, not the whole text.
  const std::vector<uint8_t> utf8 =
      scraphost::WellFormedUtf8(reinterpret_cast<const uint8_t*>(text->c_str()), std::strlen(text->c_str()));
  return Convert(utf8.data(), utf8.size(), kCFStringEncodingUTF8, EncodingOf(flavour));
}

// The flavour's bytes; null when the scrap holds none.
std::optional<std::vector<uint8_t>> FlavourBytes(ScrapRef scrap, ScrapFlavorType flavour) {
  // For the shared clipboard the stored text is passed over in favour of the desktop's. Either
  // text flavour can then be read, whichever was put, while other flavours still come from the
  // scrap.
  if (IsTextFlavour(flavour) && SharesDesktopText(scrap)) return DesktopText(flavour);
  const auto found = scrap->flavours.find(flavour);
  if (found == scrap->flavours.end()) return std::nullopt;
  return found->second;
}

}  // namespace

CFStringRef HostClipboardScrapName() { return CFSTR(kClipboardName); }

void scraphost::SetDesktopTextReader(DesktopTextReader reader) { gDesktopTextReader = reader; }

OSStatus GetScrapByName(CFStringRef name, OptionBits options, ScrapRef* scrap) {
  if (name == nullptr || scrap == nullptr) return paramErr;
  const std::string text = NameText(name);
  // Indexing makes an empty slot for a new name, which is filled just below.
  std::unique_ptr<OpaqueScrapRef>& slot = Scraps()[text];
  if (!slot) {
    slot = std::make_unique<OpaqueScrapRef>();
    slot->name = text;
  }
  *scrap = slot.get();
  if ((options & kScrapClearNamedScrap) != 0) return ClearScrap(scrap);
  return noErr;
}

OSStatus ClearScrap(ScrapRef* scrap) {
  if (scrap == nullptr || *scrap == nullptr) return noScrapErr;
  (*scrap)->flavours.clear();
  // Without this the old text would still be read from the desktop after the clear.
  if (SharesDesktopText(*scrap)) SDL_SetClipboardText("");
  return noErr;
}

OSStatus SetScrapPromiseKeeper(ScrapRef scrap, ScrapPromiseKeeperUPP keeper, const void* userData) {
  if (scrap == nullptr) return noScrapErr;
  scrap->keeper = keeper;
  scrap->keeperData = userData;
  return noErr;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavor, ScrapFlavorFlags, Size size, const void* data) {
  if (scrap == nullptr) return noScrapErr;
  if (size < 0 || (data == nullptr && size > 0)) return paramErr;
  // Looks at the stored flavours alone, not at the desktop's text. A text flavour put earlier
  // therefore blocks another until ClearScrap, even if another program has since replaced the
  // desktop's text.
  if (scrap->flavours.count(flavor) != 0) return duplicateScrapFlavorErr;
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::vector<uint8_t>& stored = scrap->flavours[flavor];
  // A size of zero still leaves an entry, so the flavour then exists with no bytes and a second
  // put is a duplicate.
  stored.assign(bytes, bytes + size);
  // The desktop holds one text, so when both text flavours are put, the later one replaces the
  // earlier.
  if (IsTextFlavour(flavor) && SharesDesktopText(scrap)) PutDesktopText(flavor, stored);
  return noErr;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavor, Size* size) {
  if (scrap == nullptr) return noScrapErr;
  if (size == nullptr) return paramErr;
  // Shared text is read afresh on each call, so the size given here may no longer hold when the
  // data is fetched.
  const std::optional<std::vector<uint8_t>> bytes = FlavourBytes(scrap, flavor);
  if (!bytes) return noTypeErr;
  *size = static_cast<Size>(bytes->size());
  return noErr;
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavor, Size* size, void* destination) {
  if (scrap == nullptr) return noScrapErr;
  if (size == nullptr || *size < 0 || (destination == nullptr && *size > 0)) return paramErr;
  const std::optional<std::vector<uint8_t>> bytes = FlavourBytes(scrap, flavor);
  if (!bytes) return noTypeErr;
  // With four bytes stored and *size 2, two are copied and *size stays 2; with *size 10, four are
  // copied and *size becomes 4.
  const size_t copied = std::min(bytes->size(), static_cast<size_t>(*size));
  // The destination may be null when *size is 0, and memcpy must not be given a null pointer.
  if (copied > 0) std::memcpy(destination, bytes->data(), copied);
  *size = static_cast<Size>(copied);
  return noErr;
}
