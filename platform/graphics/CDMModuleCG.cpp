/*
 * Runs a display through CoreGraphics: it lists the usable modes, enters and leaves full screen,
 * fades, and translates between stored video settings and the interface's indexes. SetScreenDevice
 * comes first, because it sets the display ID and builds the sorted mode list that the index-based
 * calls read. GetResolutionForMode turns a mode dictionary into a ResInfo for the list, the
 * current mode and the best-mode search alike. BeginFullScreen saves the mode that EndFullScreen
 * puts back, and FadeScreenOut holds a reservation that FadeScreenIn gives up.
 */
#include "CDMModuleCG.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "CDisplayManager.h"
#include "CFArray.h"
#include "CFNumber.h"
#include "CFString.h"
#include "CTextUtilities.h"
#include "MenuBar.h"

namespace {

constexpr OSStatus kScreenDeviceChanged = -2053;
constexpr OSStatus kNoFullScreenMode = -9083;
// These number the depth choices for both GetOptions and SetOptions. GetOptions reads any nonzero
// index other than the desktop's as 32 bits.
constexpr std::uint32_t kDepthIndex16 = 0;
constexpr std::uint32_t kDepthIndex32 = 1;
constexpr long kDepthIndexDesktop = 2;
constexpr float kFadeOutSeconds = 0.3f;
constexpr float kFadeInSeconds = 0.5f;
constexpr float kFadeReservationSeconds = 15.0f;

// A 32-bit integer of the mode; 0 when the key is missing.
std::uint32_t ModeInteger(CFDictionaryRef mode, const char* key) {
  std::int32_t value = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(mode, CFSTR(key))), kCFNumberSInt32Type, &value);
  return static_cast<std::uint32_t>(value);
}

// CoreFoundation has a single true object, so comparing pointers is enough; a missing key yields
// null and counts as false.
bool ModeFlag(CFDictionaryRef mode, const char* key) { return CFDictionaryGetValue(mode, CFSTR(key)) == kCFBooleanTrue; }

// A caption that does not fit the record keeps its first 31 bytes, with "?"
// for characters the encoding lacks, so that distinct modes keep distinct
// captions as far as the record allows.
void StoreCutCaption(const CString& caption, Str31& record) {
  // Str31 is 32 bytes, a length byte and 31 characters. A buffer of the same size holds 31
  // characters and the NUL that strlen needs, so the copy after the length byte just fits.
  char narrow[sizeof(Str31)];
  caption.GetNarrowInBuffer(narrow, sizeof narrow, CTextUtilities::GetDefaultTextEncoding());
  const size_t length = std::strlen(narrow);
  record[0] = static_cast<unsigned char>(length);
  std::memcpy(record + 1, narrow, length);
}

std::string CaptionText(const ResInfo& resolution) {
  return std::string(reinterpret_cast<const char*>(resolution.caption + 1), resolution.caption[0]);
}

// Both rates are cut to whole numbers before comparing, so modes that tie on everything here count
// as equal and the stable sort keeps them in the order the display services gave. For example, 640
// by 480 (307200 pixels) comes before 800 by 600 (480000) at any depth.
bool SortsBefore(const ResInfo& a, const ResInfo& b) {
  const std::uint32_t pixelsA = a.width * a.height;
  const std::uint32_t pixelsB = b.width * b.height;
  if (pixelsA != pixelsB) return pixelsA < pixelsB;
  if (a.depth != b.depth) return a.depth < b.depth;
  const auto rateA = static_cast<std::uint32_t>(a.refreshRate);
  const auto rateB = static_cast<std::uint32_t>(b.refreshRate);
  if (rateA != rateB) return rateA < rateB;
  return a.flags < b.flags;
}

// The best-mode score of a candidate (Algorithms of the module).
std::uint32_t ModeScore(const ResInfo& candidate, const ResInfo& wanted, float wantedRate) {
  std::uint32_t score = 0;
  if (candidate.safe) score += 0x20000;
  if ((candidate.flags & kResInfoStretched) == (wanted.flags & kResInfoStretched)) score += 0x10000;
  const auto wholeRate = static_cast<std::uint32_t>(candidate.refreshRate);
  if (wantedRate != 0 && candidate.refreshRate == wantedRate) {
    score += 0xFFFF;
  } else {
    score += wholeRate;
  }
  return score;
}

}  // namespace

CDMModuleCG::CDMModuleCG() { mAppHandlesMouseEvents = true; }

OSStatus CDMModuleCG::SetScreenDevice(CDisplayRef display) {
  mDesktopIndex = 0;
  mHasSafeResolutions = false;
  mScreenDevice = display;
  ClearFSAACache();
  // BuildResInfoList reads mDisplayID, so the ID must be in place before the list is built.
  mDisplayID = display.GetDisplayID();
  BuildResInfoList();
  // One past the last mode stands for the desktop: with 40 modes the list uses 0 to 39 and the
  // desktop is 40. It has to be taken after the list is built.
  mDesktopIndex = GetResolutionCount();
  mHasSafeResolutions = GetHasSafeResolutions();
  return kScreenDeviceChanged;
}

void CDMModuleCG::GetResolutionForMode(CFDictionaryRef mode, ResInfo& resolution) {
  if (mode == nullptr) mode = CGDisplayCurrentMode(mDisplayID);
  if (mode == nullptr) return;
  resolution.flags = 0;
  if (ModeFlag(mode, "kCGDisplayModeIsStretched")) resolution.flags |= kResInfoStretched;
  if (ModeFlag(mode, "kCGDisplayModeIsInterlaced")) resolution.flags |= kResInfoInterlaced;
  const std::uint32_t rate = ModeInteger(mode, "RefreshRate");
  // Flat panels often report a rate of 0; 60 stands in for it, so captions, sorting and scoring
  // always have a rate to work with.
  resolution.refreshRate = rate != 0 ? static_cast<float>(rate) : 60.0f;
  resolution.height = ModeInteger(mode, "Height");
  resolution.width = ModeInteger(mode, "Width");
  resolution.depth = ModeInteger(mode, "BitsPerPixel");
  resolution.safe = ModeFlag(mode, "kCGDisplayModeIsSafeForHardware");
  const CString caption = CDisplayManager::GetScreenResCaption(
      resolution.width, resolution.height, resolution.depth,
      CDisplayManager::PackRefreshRate(resolution.refreshRate, resolution.flags));
  // A caption too long for the record is cut rather than dropped, because BuildResInfoList tells
  // modes apart by this text.
  if (!CTextUtilities::CopyStringToStr31(caption, resolution.caption, CTextUtilities::GetDefaultTextEncoding())) {
    StoreCutCaption(caption, resolution.caption);
  }
}

OSStatus CDMModuleCG::GetCurrentResolution(ResInfo& resolution) {
  GetResolutionForMode(nullptr, resolution);
  return noErr;
}

void CDMModuleCG::BuildResInfoList() {
  mResolutions.clear();
  CFArrayRef modes = CGDisplayAvailableModes(mDisplayID);
  std::set<std::string> captions;
  for (CFIndex index = 0; index < CFArrayGetCount(modes); ++index) {
    ResInfo resolution;
    GetResolutionForMode(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(modes, index)), resolution);
    if (resolution.depth != 16 && resolution.depth != 32) continue;
    // The player could not tell two entries with the same caption apart, so the first one wins.
    // Interlacing does not appear in the caption, so modes that differ only in that collapse into
    // one.
    if (!captions.insert(CaptionText(resolution)).second) continue;
    mResolutions.push_back(resolution);
  }
  std::stable_sort(mResolutions.begin(), mResolutions.end(), SortsBefore);
}

bool CDMModuleCG::GetHasSafeResolutions() const {
  return std::any_of(mResolutions.begin(), mResolutions.end(), [](const ResInfo& r) { return r.safe; });
}

CFDictionaryRef CDMModuleCG::GetBestModeForResolution(CGDirectDisplayID display, const ResInfo& wanted,
                                                      CFDictionaryRef) {
  ResInfo current;
  GetCurrentResolution(current);
  const float wantedRate = wanted.refreshRate != 0 ? wanted.refreshRate : current.refreshRate;
  CFArrayRef modes = CGDisplayAvailableModes(display);
  CFDictionaryRef best = nullptr, lastSafe = nullptr, first = nullptr;
  std::uint32_t bestScore = 0;
  for (CFIndex index = 0; index < CFArrayGetCount(modes); ++index) {
    auto mode = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(modes, index));
    ResInfo candidate;
    GetResolutionForMode(mode, candidate);
    // Depths match when they share a bit: 32 matches only 32 among the usual depths, a wanted 48
    // would accept 16 and 32, and a wanted 0 accepts nothing.
    if (candidate.width != wanted.width || candidate.height != wanted.height || (candidate.depth & wanted.depth) == 0) {
      continue;
    }
    if (first == nullptr) first = mode;
    if (candidate.safe) lastSafe = mode;
    const std::uint32_t score = ModeScore(candidate, wanted, wantedRate);
    // The strict comparison keeps the earliest mode among equal scores.
    if (score > bestScore) {
      bestScore = score;
      best = mode;
    }
  }
  if (best != nullptr) return best;
  return lastSafe != nullptr ? lastSafe : first;
}

OSStatus CDMModuleCG::BeginFullScreen(CDisplayRef display, short width, short height, unsigned long depth,
                                      unsigned long packedRefresh, bool captureAll, RGBColor*) {
  ResInfo wanted;
  unsigned long flags = 0;
  CDisplayManager::UnpackRefreshRate(packedRefresh, wanted.refreshRate, flags);
  wanted.flags = static_cast<std::uint32_t>(flags);
  wanted.height = static_cast<std::uint32_t>(height);
  wanted.width = static_cast<std::uint32_t>(width);
  wanted.depth = static_cast<std::uint32_t>(depth);
  const CGDirectDisplayID id = display.GetDisplayID();
  // Saved only when nothing is saved yet. A second call while already in full screen, or after a
  // suspension, would otherwise record the game's mode as the desktop's.
  if (mSavedMode == nullptr) mSavedMode = CGDisplayCurrentMode(id);
  CFDictionaryRef mode = GetBestModeForResolution(id, wanted, nullptr);
  // The mode is looked up before the menu bar is hidden or a display captured, so a failed request
  // leaves the screen as it was.
  if (mode == nullptr) return kNoFullScreenMode;
  HideMenuBar();
  if (captureAll) {
    CGCaptureAllDisplays();
  } else {
    CGDisplayCapture(id != 0 ? id : mDisplayID);
  }
  mDisplayID = id;
  CGDisplaySwitchToMode(id, mode);
  mIsFullScreen = true;
  return noErr;
}

void CDMModuleCG::EndFullScreen(bool) {
  CGDisplaySwitchToMode(mDisplayID, mSavedMode);
  // Clearing it lets the next BeginFullScreen record the desktop's mode afresh.
  mSavedMode = nullptr;
  ShowMenuBar();
  CGReleaseAllDisplays();
  mIsFullScreen = false;
}

// The saved mode and the full-screen state stay untouched, so a later BeginFullScreen or
// EndFullScreen still knows the desktop's mode.
void CDMModuleCG::SuspendFullscreen() {
  ShowMenuBar();
  CGReleaseAllDisplays();
}

void CDMModuleCG::FadeScreenOut(RGBColor* colour) {
  if (!mShouldFade || mFaded) return;
  mFadeColour = colour != nullptr ? *colour : RGBColor{};
  if (CGAcquireDisplayFadeReservation(kFadeReservationSeconds, &mFadeToken) != kCGErrorSuccess) return;
  // The final true makes the call wait until the screen is black, so whatever the caller does next
  // is hidden.
  if (CGDisplayFade(mFadeToken, kFadeOutSeconds, 0.0f, 1.0f, 0, 0, 0, true) == kCGErrorSuccess) {
    mFaded = true;
  } else {
    CGReleaseDisplayFadeReservation(mFadeToken);
    mFadeToken = 0;
  }
}

void CDMModuleCG::FadeScreenIn() {
  if (!mFaded) return;
  // This fade runs on its own while the game continues. Releasing the reservation straight away
  // does not cut it short, because it ends at the normal picture.
  if (CGDisplayFade(mFadeToken, kFadeInSeconds, 1.0f, 0.0f, 0, 0, 0, false) == kCGErrorSuccess) mFaded = false;
  CGReleaseDisplayFadeReservation(mFadeToken);
  mFadeToken = 0;
}

void CDMModuleCG::GetOptions(VideoOptions& options, long resolutionIndex, long depthIndex, long fsaa) {
  ResInfo current;
  GetResolutionForMode(nullptr, current);
  ResInfo listed;
  // An index outside the list, including a negative one once it is converted to unsigned, falls
  // back to the desktop's resolution.
  if (static_cast<unsigned long>(resolutionIndex) == mDesktopIndex || !GetResolution(resolutionIndex, listed)) {
    options.useDesktopResolution = true;
    listed = current;
  } else {
    options.useDesktopResolution = false;
  }
  options.width = listed.width;
  options.height = listed.height;
  options.refreshRate = X2Fix(listed.refreshRate);
  if (depthIndex == kDepthIndexDesktop) {
    options.useDesktopDepth = true;
    options.depth = current.depth;
  } else {
    options.useDesktopDepth = false;
    options.depth = depthIndex != 0 ? 32 : 16;
  }
  options.fsaa = static_cast<std::uint32_t>(fsaa);
}

void CDMModuleCG::SetOptions(const VideoOptions& options, long* resolutionIndex, long* depthIndex, long* fsaa) {
  auto rate = static_cast<std::uint32_t>(Fix2X(options.refreshRate));
  std::uint32_t depth = options.depth;
  // A stored rate of 0 means the display's own rate. It is not needed for the desktop's
  // resolution, which is chosen by index without comparing rates.
  const bool rateFromDisplay = rate == 0 && !options.useDesktopResolution;
  if (rateFromDisplay || options.useDesktopDepth) {
    if (CFDictionaryRef mode = CGDisplayCurrentMode(mDisplayID)) {
      if (rateFromDisplay && CFDictionaryGetValue(mode, CFSTR("RefreshRate")) != nullptr) {
        rate = ModeInteger(mode, "RefreshRate");
      }
      if (options.useDesktopDepth) depth = ModeInteger(mode, "BitsPerPixel");
    }
  }
  if (resolutionIndex != nullptr) {
    if (options.useDesktopResolution) {
      *resolutionIndex = static_cast<long>(mDesktopIndex);
    } else {
      const auto found = std::find_if(mResolutions.begin(), mResolutions.end(), [&](const ResInfo& r) {
        return r.height == options.height && r.width == options.width && r.refreshRate == static_cast<float>(rate) &&
               r.depth == depth;
      });
      // When no listed mode matches, the caller's index keeps its earlier value.
      if (found != mResolutions.end()) *resolutionIndex = found - mResolutions.begin();
    }
  }
  if (depthIndex != nullptr) {
    *depthIndex = options.useDesktopDepth ? kDepthIndexDesktop : options.depth == 32 ? kDepthIndex32 : kDepthIndex16;
  }
  if (fsaa != nullptr) *fsaa = static_cast<long>(options.fsaa);
}

OSStatus CDMModuleCG::GetGammaTable(CDisplayRef display, GammaTable& table) {
  CGTableCount count = 0;
  // The capacity passed is the length of each colour array, so a table read here stays within the
  // limit SetGammaTable checks.
  const CGError error =
      CGGetDisplayTransferByTable(display.GetDisplayID(), kGammaTableSize, table.red, table.green, table.blue, &count);
  table.entriesInUse = error == kCGErrorSuccess ? count : 0;
  return error;
}

OSStatus CDMModuleCG::SetGammaTable(CDisplayRef display, const GammaTable& table) {
  if (table.entriesInUse > kGammaTableSize) return kCGErrorRangeCheck;
  return CGSetDisplayTransferByTable(display.GetDisplayID(), table.entriesInUse, table.red, table.green, table.blue);
}
