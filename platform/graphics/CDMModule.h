// A display module: the worker behind the display manager for one kind of
// display services. It keeps the screen device's usable modes, the
// full-screen and fade state, and answers the player's video options.
// This file also holds the display records the rest of the system passes
// around. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "CDisplayRef.h"
#include "CString.h"
#include "FixMath.h"
#include "MacTypes.h"

enum CDMModuleType : std::uint32_t {
  kCDMModuleTypeNone = 0,
  kCDMModuleTypeDisplayManager = 1,  // what systems before Mac OS X 10.2 need; none exists here
  kCDMModuleTypeCoreGraphics = 2,
};

// Full-scene anti-aliasing.
enum FSAAMode : std::uint32_t {
  kFSAAModeAny = 0,
  kFSAAModeMultisample = 1,  // ARB multisample
  kFSAAModeATI = 2,
};

// ResInfo flags; in a packed refresh rate they stand 24 bits higher.
enum : std::uint32_t {
  kResInfoStretched = 1,
  kResInfoInterlaced = 2,
};

// One display mode.
struct ResInfo {
  float refreshRate = 0;  // Hz
  std::uint32_t height = 0;
  std::uint32_t width = 0;
  std::uint32_t depth = 0;  // bits per pixel
  std::uint32_t flags = 0;
  bool safe = false;
  Str31 caption = {};  // what the interface shows
};

// The player's video settings: seven 32-bit words, as the settings store
// them.
struct VideoOptions {
  std::uint32_t useDesktopResolution = 0;  // boolean
  std::uint32_t useDesktopDepth = 0;       // boolean
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t depth = 0;   // 16 or 32
  Fixed refreshRate = 0;     // Hz; 0: the display's current rate
  std::uint32_t fsaa = 0;    // an FSAAMode
  bool operator==(const VideoOptions&) const = default;
};
static_assert(sizeof(VideoOptions) == 28, "seven 32-bit words");

constexpr std::uint32_t kGammaTableSize = 256;
struct GammaTable {
  float red[kGammaTableSize];
  float green[kGammaTableSize];
  float blue[kGammaTableSize];
  std::uint32_t entriesInUse;
};

// The graphics card.
struct DeviceInfo {
  CString name;
  CString model;
  std::uint32_t vendorID = 0;
  std::uint32_t deviceID = 0;
  std::uint32_t revisionID = 0;
  std::uint32_t subsystemID = 0;
};

class CDMModule {
 public:
  // Whether a display can do full-scene anti-aliasing of a kind; the
  // OpenGL library's answer once it installs one.
  using FSAAQuery = bool (*)(const CDisplayRef& display, FSAAMode mode);
  static void SetFSAAQuery(FSAAQuery query) { smFSAAQuery = query; }

  // The screen device is the main display.
  CDMModule();
  virtual ~CDMModule() = default;
  CDMModule(const CDMModule&) = delete;
  CDMModule& operator=(const CDMModule&) = delete;

  virtual CDMModuleType GetModuleType() const = 0;
  virtual OSStatus BeginFullScreen(CDisplayRef display, short width, short height, unsigned long depth,
                                   unsigned long packedRefresh, bool captureAll, RGBColor* colour) = 0;
  virtual bool IsFullScreen() const { return mIsFullScreen; }
  virtual void EndFullScreen(bool flag) = 0;
  virtual void SuspendFullscreen() {}
  virtual void ResumeFullscreen() {}
  virtual void RebuildDisplayList() = 0;
  virtual OSStatus SetScreenDevice(CDisplayRef display) = 0;
  virtual CDisplayRef GetScreenDevice() const { return mScreenDevice; }
  virtual void GetOptions(VideoOptions& options, long resolutionIndex, long depthIndex, long fsaa) = 0;
  virtual void SetOptions(const VideoOptions& options, long* resolutionIndex, long* depthIndex, long* fsaa) = 0;
  // Asks the anti-aliasing query once per mode 0, 1 and 2 and keeps the
  // answer until the screen device changes; false for any other mode.
  virtual bool CanDoFSAA(FSAAMode mode);
  virtual unsigned long GetResolutionCount() const { return static_cast<unsigned long>(mResolutions.size()); }
  // False when the index is not below the count.
  virtual bool GetResolution(unsigned long index, ResInfo& resolution) const;
  virtual OSStatus GetCurrentResolution(ResInfo& resolution) = 0;
  virtual void BuildResInfoList() = 0;
  virtual OSStatus GetGammaTable(CDisplayRef display, GammaTable& table) = 0;
  virtual OSStatus SetGammaTable(CDisplayRef display, const GammaTable& table) = 0;
  virtual bool AppHandlesCommandTab() const = 0;
  virtual bool GLContextIsAGLFullscreen() const = 0;
  virtual bool GetHasSafeResolutions() const = 0;
  virtual void FadeScreenOut(RGBColor* colour) = 0;
  virtual void FadeScreenIn() = 0;
  virtual void SetShouldFade(bool fade) { mShouldFade = fade; }
  virtual bool ShouldFade() const { return mShouldFade; }
  virtual void SetAppHandlesMouseEvents(bool handles) { mAppHandlesMouseEvents = handles; }
  virtual bool AppHandlesMouseEvents() const { return mAppHandlesMouseEvents; }

  bool IsFaded() const { return mFaded; }
  // The index that stands for the desktop's own resolution.
  unsigned long GetDesktopIndex() const { return mDesktopIndex; }

 protected:
  void ClearFSAACache();

  bool mIsFullScreen = false;
  bool mFaded = false;
  bool mShouldFade = true;
  RGBColor mFadeColour = {};
  bool mAppHandlesMouseEvents = false;
  std::vector<ResInfo> mResolutions;  // the screen device's usable modes, sorted
  unsigned long mDesktopIndex = 0;
  bool mHasSafeResolutions = false;
  CDisplayRef mScreenDevice;
  bool mFSAAAsked[3] = {};
  bool mFSAAAnswer[3] = {};

 private:
  static inline FSAAQuery smFSAAQuery = nullptr;
};
