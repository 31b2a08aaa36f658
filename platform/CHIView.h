// The wrapper of an HIView: tied to its Carbon view both ways (a control
// property "PCtl"/"PCtl" holds the wrapper's address), deleted when the
// view is disposed of (unless a registered subclass made it), with
// geometry, embedding, control data and properties, layout inside the
// parent, and a scrollable, zoomable content with its own mouse-tracking
// loop (CHIView_scrolling.cpp).
//
// The link property and the control-string data hold pointers at their
// full width (8 bytes here), where the 32-bit system had 4.
#pragma once

#include <cstdint>
#include <vector>

#include "CCoreGraphicsUtilities.h"
#include "CGGeometry.h"
#include "CHIObject.h"
#include "CRect.h"

// The library's codes on views.
constexpr std::uint32_t kPelloryControlTag = 0x5043746C;   // "PCtl"
constexpr std::uint32_t kPelloryIBProperty = 0x70656C70;   // "pelp"
constexpr float kDefaultScrollSize = 24.0f;
// The tracking-area notices of the window system (class "Pctl").
extern const EventTypeSpec kTrackingAreaEvents[];

// Why a window is adjusted after a zoom change: 2 and 3 ask for nothing,
// 4 moves the window to the available area's origin, others keep it where
// it is as far as it fits.
using ZoomType = short;

class CHIView : public CHIObject {
 public:
  explicit CHIView(OpaqueHIObjectRef* object);
  // Unregisters tracking areas; forgets the link when it is still this
  // wrapper's.
  ~CHIView() override;

  OSStatus DoEventControlDispose(CCarbonEvent& event) override;
  OSStatus DoEventControlHitTest(CCarbonEvent& event) override;
  OSStatus DoEventControlTrackingAreaEntered(CCarbonEvent& event) override;
  OSStatus DoEventControlTrackingAreaExited(CCarbonEvent& event) override;
  OSStatus DoEventControlTrack(CCarbonEvent& event) override;
  OSStatus DoEventControlGetSizeConstraints(CCarbonEvent& event) override;
  OSStatus DoEventScrollableGetInfo(CCarbonEvent& event) override;
  OSStatus DoEventScrollableScrollTo(CCarbonEvent& event) override;

  virtual OpaqueWindowPtr* GetWindowRef() const;
  virtual CRect GetControlBounds() const;
  virtual void SetControlBounds(const CRect& bounds);
  virtual CRect GetBestControlBounds() const;
  virtual void SetImageOrigin(const CGPoint& origin, bool notify);
  virtual bool TrackMouse(CCarbonEvent& event, const CGPoint& point, unsigned short result);
  virtual CHIView* GetSubHIView(unsigned short index) const;
  virtual CHIView* GetSuperHIView() const;
  virtual void HandleSuperResize(const CRect& delta);
  virtual void DrawZoomBackground(CCarbonEvent& drawEvent, const ColourRGBA& background, const ColourRGBA& frame,
                                  const ColourRGBA& image, CGRect& imageRect);
  virtual void AdjustWindowForZoom(ZoomType type);

  void SetHIViewRef(OpaqueControlRef* view);
  OpaqueControlRef* GetControlRef(bool = false) const { return ViewOfHIObject(GetHIObjectRef()); }
  CGRect GetFrame() const;
  OSStatus SetFrame(const CGRect& frame);
  CGRect GetBounds() const;
  OSStatus SetNeedsDisplay(OpaqueRgnHandle* region, bool needsDisplay, bool renderNow);
  OSStatus AddSubHIView(CHIView* view);
  void SetLayoutOptions(unsigned long placement, unsigned long resizeOptions, const CRect& margins);
  void SetLayoutOptions(unsigned long placement, unsigned long resizeOptions, long left, long top, long right,
                        long bottom);
  unsigned long GetResizeOptions() const { return mResizeOptions; }

  CString GetControlString(short part, unsigned long tag) const;
  OSStatus SetControlData(short part, unsigned long tag, long size, const void* data);
  OSStatus SetControlBoolean(short part, unsigned long tag, unsigned char value);
  std::vector<unsigned char> GetControlData(short part, unsigned long tag) const;
  OSStatus GetControlProperty(unsigned long creator, unsigned long tag, CString& value) const;
  OSStatus GetControlProperty(unsigned long creator, unsigned long tag, unsigned char& value) const;

  // Tracking areas: while on, the window system's enter and leave notices
  // reach the tracking-area operations.
  void SetTracksMouse(bool on);
  bool IsMouseInside() const { return mMouseInside; }

  // The scrollable content.
  void NotifyScroller() const;
  CGSize GetZoomContentSize(float zoom) const;
  void SetImageSize(const CGSize& size) { mImageSize = size; }
  CGSize GetImageSize() const { return mImageSize; }
  CGPoint GetImageOrigin() const { return mImageOrigin; }
  void SetZoom(float zoom) { mZoom = zoom; }
  float GetZoom() const { return mZoom; }
  void SetLineSize(const CGSize& size) { mLineSize = size; }
  void SetAutoScrollStep(const CGSize& step) { mAutoScrollStep = step; }
  void SetResizeWindowOnZoom(bool resize) { mResizeWindowOnZoom = resize; }

 protected:
  bool mTrackingRegistered = false;
  bool mMouseInside = false;
  double mLastClickTime = 0;
  CGPoint mLastClickLocation{0, 0};
  CGSize mImageSize{0, 0};
  CGPoint mImageOrigin{0, 0};
  float mZoom = 1.0f;
  std::vector<float> mZoomLevels{1.0f};
  CGSize mLineSize{kDefaultScrollSize, kDefaultScrollSize};
  CGSize mAutoScrollStep{kDefaultScrollSize, kDefaultScrollSize};
  unsigned long mResizeOptions = 0;
  bool mResizeWindowOnZoom = true;
};
