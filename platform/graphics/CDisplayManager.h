// The display manager: the façade the rest of the system asks about
// displays. It keeps the display modules (one per module type; the
// CoreGraphics module is the one this system registers) and forwards to
// the module in use; it runs full screen with its fades and the
// suspension broadcasts, packs refresh rates, captions modes, checks video
// memory and names the graphics card. Its state is class-wide. Main thread
// only.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "CDMModule.h"
#include "CDisplayRef.h"
#include "CMsgBroadcaster.h"
#include "CString.h"

// Messages of the display manager's broadcaster (the data is null).
constexpr unsigned long kDisplayManagerFullScreenSuspended = 0x646D7366;  // 'dmsf'
constexpr unsigned long kDisplayManagerFullScreenResumed = 0x646D7266;    // 'dmrf'

class CDisplayManager {
 public:
  static CDisplayManager* GetDisplayManager();
  static CMsgBroadcaster& GetMsgBroadcaster();
  virtual ~CDisplayManager() = default;

  // Modules. Adding replaces (and deletes) the module of that type; the
  // first module added is put in use.
  static void AddDMModule(CDMModuleType type, CDMModule* module);
  // Deletes the module of that type; none is in use afterwards when it was
  // (and a suspended full screen is forgotten).
  static void RemoveDMModule(CDMModuleType type);
  // False, changing nothing, when no module of the type is registered
  // (before Mac OS X 10.2 the type is taken as 1).
  static bool UseDMModuleType(CDMModuleType type);
  static CDMModule* GetModuleForType(CDMModuleType type);

  // Start-up: the 'STR#' list of the caption strings and their indexes,
  // then the screen device.
  static OSStatus InitialiseDisplayOptions(CDisplayRef screen, unsigned long stringsID, unsigned long desktop,
                                           unsigned long widthHeight, unsigned long refreshRate,
                                           unsigned long stretched, unsigned long depthDesktop,
                                           unsigned long thousands, unsigned long millions);
  // Forgets the selection, measures the display's video memory and hands
  // the display to the module; -6227 without a module.
  static OSStatus SetScreenDevice(CDisplayRef display);
  static CDisplayRef GetScreenDevice();

  // Forwarded to the module; 0, false and -6227 without one.
  static unsigned long GetResolutionCount();
  static bool GetResolution(unsigned long index, ResInfo& resolution);
  static OSStatus GetCurrentResolution(ResInfo& resolution);
  // The options of the current selection; the selection of the options.
  static void GetOptions(VideoOptions& options);
  static void SetOptions(const VideoOptions& options);
  static bool CanDoFSAA(FSAAMode mode);
  static bool IsFullScreen();
  static bool GLContextIsAGLFullscreen();
  static bool AppHandlesCommandTab();
  static bool AppHandlesMouseEvents();
  static void SetAppHandlesMouseEvents(bool handles);
  static OSStatus GetGammaTable(CDisplayRef display, GammaTable& table);
  static OSStatus SetGammaTable(CDisplayRef display, const GammaTable& table);

  // Full screen. Beginning resumes a suspended full screen ('dmrf');
  // suspending fades out, broadcasts 'dmsf' and lets the displays go;
  // ending fades out, suspends, ends and fades back in.
  static OSStatus BeginFullScreen(CDisplayRef display, short width, short height, unsigned long depth,
                                  unsigned long packedRefresh, bool captureAll, bool fade, RGBColor* colour);
  static void SuspendFullscreen();
  static void EndFullScreen(bool flag);
  // Command-Tab (or Command-H) from a captured screen: lets the displays
  // go and hands the system Command-Tab and Return to switch to another
  // application; false when the module does not take Command-Tab itself.
  static bool ReleaseCaptureAndSwitchOut();

  // A refresh rate in Hz as 16.8 fixed point in bits 0-23, the mode flags
  // in bits 24-31.
  static unsigned long PackRefreshRate(float hertz, unsigned long flags);
  static void UnpackRefreshRate(unsigned long packed, float& hertz, unsigned long& flags);
  // The interface caption of a mode, from the caption strings.
  static CString GetScreenResCaption(unsigned long width, unsigned long height, unsigned long depth,
                                     unsigned long packedRefresh);

  // Video memory: the largest of the display's accelerated renderers, in
  // bytes; 0 without renderer information.
  static unsigned long GetTotalVRAM(CDisplayRef& display);
  static unsigned long GetTextureRAM(CDisplayRef& display);
  // Whether front and back buffers at the depth and a 16-bit depth buffer,
  // plus extra bytes, fit the screen device's video memory.
  static bool CheckVRAM(short width, short height, short depth, unsigned long extra);
  // Some renderer of the display is accelerated and draws 16- or 32-bit
  // colour.
  static bool Accelerated16Or32BitOpenGLDisplayValidator(CDisplayRef display, unsigned long displayID, void* data);

  // The first display controller of the machine (whatever the display);
  // "unknown" and 0 for what cannot be found.
  static void GetDeviceinfo(const CDisplayRef& display, DeviceInfo& info);
  static bool IsInDeviceList(CDisplayRef display);
  static CDisplayRef GetDeviceForPoint(const Point& point);
  // Lists the active screen devices that have a display id.
  static unsigned long CountPickableDisplays();
  // An entry of that list: its flag and its display.
  static const std::vector<std::pair<std::uint32_t, CDisplayRef>>& GetDisplayList() { return mDisplayList; }

  // The selection shown in the options interface: resolution index (the
  // desktop index for the desktop), depth index (0 16 bits, 1 32 bits,
  // 2 the desktop's), anti-aliasing mode.
  static inline long mResIndexDisplayedInUI = 0;
  static inline long mVideoDepthDisplayedInUI = 0;
  static inline long mFSAADisplayedInUI = 0;

 private:
  CDisplayManager() = default;
  static CDMModule* CurrentModule();

  static inline std::map<CDMModuleType, CDMModule*>* mCDMModuleList = new std::map<CDMModuleType, CDMModule*>;
  static inline CDMModuleType mCurrentModule = kCDMModuleTypeNone;
  static inline bool mFullscreenIsSuspended = false;
  static inline unsigned long mTotalVRAM = 0;
  static inline short mUIStringsForOptions = 0;
  static inline short mStringResCaptionWidthHeight = 0;
  static inline short mStringResCaptionRefreshRate = 0;
  static inline short mStringResCaptionStretched = 0;
  static inline short mStringDepthThousands = 0;
  static inline short mStringDepthMillions = 0;
  static inline short mStringResDesktop = 0;
  static inline short mStringDepthDesktop = 0;
  static inline std::vector<std::pair<std::uint32_t, CDisplayRef>> mDisplayList;
};
