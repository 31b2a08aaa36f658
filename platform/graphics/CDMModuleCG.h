// The CoreGraphics display module: the screen device's modes from the
// display services, full screen by capturing the display and switching
// its mode, fades through fade reservations, and gamma transfer tables.
#pragma once

#include "CDMModule.h"
#include "CFDictionary.h"
#include "CGDirectDisplay.h"

class CDMModuleCG : public CDMModule {
 public:
  // The module takes mouse events itself.
  CDMModuleCG();

  CDMModuleType GetModuleType() const override { return kCDMModuleTypeCoreGraphics; }
  // Switches the display to the mode closest to the request and captures
  // it (or every display); the desktop's mode is saved the first time.
  // -9083 when the display has no mode of that size and depth.
  OSStatus BeginFullScreen(CDisplayRef display, short width, short height, unsigned long depth,
                           unsigned long packedRefresh, bool captureAll, RGBColor* colour) override;
  // Restores the saved mode and releases the displays.
  void EndFullScreen(bool flag) override;
  // Releases the displays, keeping the game's mode; still full screen.
  void SuspendFullscreen() override;
  void RebuildDisplayList() override {}
  // Lists the display's modes; always answers -2053, the display has
  // changed.
  OSStatus SetScreenDevice(CDisplayRef display) override;
  void GetOptions(VideoOptions& options, long resolutionIndex, long depthIndex, long fsaa) override;
  void SetOptions(const VideoOptions& options, long* resolutionIndex, long* depthIndex, long* fsaa) override;
  OSStatus GetCurrentResolution(ResInfo& resolution) override;
  // The display's 16- and 32-bit modes, one per caption, sorted by pixel
  // count, depth, whole refresh rate and flags.
  void BuildResInfoList() override;
  // The CoreGraphics error; a table that cannot be read has 0 entries.
  OSStatus GetGammaTable(CDisplayRef display, GammaTable& table) override;
  // kCGErrorRangeCheck, without asking the display, for more entries than
  // the table holds.
  OSStatus SetGammaTable(CDisplayRef display, const GammaTable& table) override;
  bool AppHandlesCommandTab() const override { return true; }
  bool GLContextIsAGLFullscreen() const override { return IsFullScreen(); }
  bool GetHasSafeResolutions() const override;
  // To black in 0.3 seconds (the colour is only recorded), when fades are
  // wanted and the screen is not faded yet.
  void FadeScreenOut(RGBColor* colour) override;
  // Back from black in 0.5 seconds, when faded.
  void FadeScreenIn() override;

  // Fills the record from the mode (null: the display's current mode);
  // leaves it as it is when there is no mode.
  void GetResolutionForMode(CFDictionaryRef mode, ResInfo& resolution);
  // The display's mode closest to the wanted one; null when none has its
  // size and shares a depth bit with it.
  CFDictionaryRef GetBestModeForResolution(CGDirectDisplayID display, const ResInfo& wanted, CFDictionaryRef unused);

 private:
  CGDirectDisplayID mDisplayID = 0;
  CFDictionaryRef mSavedMode = nullptr;  // the display's mode before full screen
  CGDisplayFadeReservationToken mFadeToken = 0;
};
