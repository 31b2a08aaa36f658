// A push button (also a bevel button made by the system) that can show a
// picture from the application's bundle in place of its standard face,
// darkened while pressed when the view asks for it.
#pragma once

#include "CCoreGraphicsUtilities.h"
#include "CControl.h"

class CFile;
struct ControlButtonContentInfo;

// The view properties of the library's views (creator "pelp"): the name of
// a bundle picture, and a byte asking to darken it while pressed.
constexpr UInt32 kIBGenericImage = 0x696D6720;       // "img "
constexpr UInt32 kIBBevelButtonDarken = 0x6264726B;  // "bdrk"

class CPushButton : public CControl {
 public:
  // With content a button with an icon, else a plain one.
  CPushButton(OpaqueWindowPtr* window, const CRect& bounds, const CString& title, ControlButtonContentInfo* content,
              UInt16 alignment);
  explicit CPushButton(OpaqueHIObjectRef* object);
  ~CPushButton() override;

  // The standard face first, then the picture, then the dark overlay.
  OSStatus DoEventControlDraw(CCarbonEvent& event) override;

  // No picture, inset 2, no darkening; then what the view's properties ask.
  void InitialiseSelf();
  // Loads the picture file; on failure nothing changes.
  void SetContent(const CFile& file);
  void SetDefault(bool on);
  void SetCancel(bool on);

  CGImageRef GetPicture() const { return mPicture; }
  bool GetDarken() const { return mDarken; }

  static const ColourRGBA kDarkColour;

 private:
  CGImageRef mPicture = nullptr;
  UInt32 mInset = 2;
  bool mDarken = false;
};
