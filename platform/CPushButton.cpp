/*
 * Adds a picture, and a dark layer while the button is highlighted, on top of the system's own
 * drawing. InitialiseSelf reads the picture's name and the darkening flag from the control's
 * properties and passes the picture's file to SetContent. SetContent registers for the draw event
 * once the picture has loaded, which brings DoEventControlDraw into play. The button owns mPicture
 * and releases it when it is replaced or the button is destroyed.
 */
#include "CPushButton.h"

#include <algorithm>

#include "CFile.h"
#include "CFileUtilities.h"
#include "CImage.h"
#include "Controls.h"
#include "MacWindows.h"

const ColourRGBA CPushButton::kDarkColour{0, 0, 0, 0.35f};

CPushButton::CPushButton(OpaqueWindowPtr* window, const CRect& bounds, const CString& title,
                         ControlButtonContentInfo* content, UInt16 alignment) {
  ControlRef control = nullptr;
  if (content != nullptr) {
    CreatePushButtonWithIconControl(window, &bounds, title.GetCFString(), content, alignment, &control);
  } else {
    CreatePushButtonControl(window, &bounds, title.GetCFString(), &control);
  }
  SetControlRef(control);
  InitialiseSelf();
}

CPushButton::CPushButton(OpaqueHIObjectRef* object) : CControl(object) {}

CPushButton::~CPushButton() { CGImageRelease(mPicture); }

void CPushButton::InitialiseSelf() {
  CGImageRelease(mPicture);
  mPicture = nullptr;
  // These values stand when the control lacks the properties read below.
  mInset = 2;
  mDarken = false;
  CString imageName;
  if (GetControlProperty(kPelloryIBProperty, kIBGenericImage, imageName) == noErr) {
    SetContent(CFileUtilities::GetBundleResource(imageName, CString("", 0), CString("", 0)));
  }
  unsigned char darken = 0;
  if (GetControlProperty(kPelloryIBProperty, kIBBevelButtonDarken, darken) == noErr) mDarken = darken != 0;
}

void CPushButton::SetContent(const CFile& file) {
  CImage image(0, 0, 32, 1);
  if (image.CreateFromFile(file, true, 0, 0, false, 0, nullptr, 0) != noErr) return;
  CGImageRef picture = image.GetAsCGImageRef(nullptr);
  if (picture == nullptr) return;
  // The old picture is let go only once the new one is in hand, so a file that cannot be read
  // leaves the button as it was.
  CGImageRelease(mPicture);
  mPicture = picture;
  AddEvent(kEventClassControl, kEventControlDraw);
  // Text-only content keeps the system from drawing an icon of its own beneath the picture.
  const ControlButtonContentInfo none{kControlContentTextOnly, nullptr};
  SetControlData(kControlButtonPart, kControlBevelButtonContentTag, sizeof none, &none);
  SetNeedsDisplay(nullptr, true, false);
}

void CPushButton::SetDefault(bool on) {
  SetControlBoolean(kControlButtonPart, kControlPushButtonDefaultTag, on);
  // The tag above sets the button's look, while the window's record decides which button the
  // Return key presses.
  if (OpaqueWindowPtr* window = GetWindowRef()) SetWindowDefaultButton(window, on ? GetControlRef() : nullptr);
}

void CPushButton::SetCancel(bool on) {
  SetControlBoolean(kControlButtonPart, kControlPushButtonCancelTag, on);
  if (OpaqueWindowPtr* window = GetWindowRef()) SetWindowCancelButton(window, on ? GetControlRef() : nullptr);
}

OSStatus CPushButton::DoEventControlDraw(CCarbonEvent& event) {
  // The system draws first, so that the picture and the dark layer end up over its button.
  const OSStatus standard = CallNextHandler(event);
  if (standard != noErr) return standard;
  CGContextRef context = event.GetCGContext();
  if (context == nullptr) return paramErr;
  CGContextSaveGState(context);
  CGRect rect = GetBounds();
  if (mInset == 0 && mPicture != nullptr) {
    // Half the spare width: bounds 100 wide and a picture 40 wide give 30, so the rectangle starts
    // 30 in and is 40 wide. A larger picture gives a negative value and overhangs both sides
    // equally, unscaled.
    const CGFloat dx = (rect.size.width - static_cast<CGFloat>(CGImageGetWidth(mPicture))) / 2;
    const CGFloat dy = (rect.size.height - static_cast<CGFloat>(CGImageGetHeight(mPicture))) / 2;
    rect = CGRectMake(rect.origin.x + dx, rect.origin.y + dy, rect.size.width - 2 * dx, rect.size.height - 2 * dy);
  } else {
    const auto inset = static_cast<CGFloat>(mInset);
    // The clamp matters for tiny buttons: a width of 3 with an inset of 2 gives 0, not -1.
    rect = CGRectMake(rect.origin.x + inset, rect.origin.y + inset, std::max<CGFloat>(0, rect.size.width - 2 * inset),
                      std::max<CGFloat>(0, rect.size.height - 2 * inset));
  }
  OSStatus result = noErr;
  if (mPicture != nullptr) {
    if (!IsEnabled()) CGContextSetAlpha(context, 0.5f);
    result = HIViewDrawCGImage(context, &rect, mPicture);
  }
  if (mDarken && GetControlHilite(GetControlRef()) != 0) {
    CCoreGraphicsUtilities::SetFillColour(context, kDarkColour);
    CGContextFillRect(context, rect);
  }
  CGContextRestoreGState(context);
  return result;
}
