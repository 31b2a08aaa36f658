// The skinned button classes. "CGUIBMPButton" takes the place of the
// system button (push buttons, check boxes, radio buttons, group boxes):
// the system button keeps doing the mouse and keyboard work, this class
// paints everything from skin images, or for a BS_BITMAP button from six
// images numbered from its control id. "CGUIHotButton" adds hot tracking:
// the button under the mouse shows its hot image and holds the library's
// mouse capture until the mouse leaves it.
#pragma once

#include <cstdint>

#include "Win32.h"
#include "WinBitmap.h"
#include "WinControls.h"
#include "WinWindows.h"

// Private messages and codes of the button classes.
constexpr UINT kBtnSetImageMessage = 0x8600;        // wParam state index 0-4, lParam image; the old image
constexpr UINT kBtnBackgroundRequest = 0x8605;      // to the parent: copy your background into the DIB
constexpr UINT kBtnRepeatIntervalMessage = 0x8606;  // wParam new interval (0 keeps it); the old interval
constexpr UINT kBtnDeleteImageMessage = 0x8630;     // wParam state index 0-4; non-zero when an image was deleted
constexpr WORD kBtnRepeatNotification = 0x5E;  // WM_COMMAND code while a push-like button is held
constexpr UINT_PTR kBtnRepeatTimer = 42;
constexpr int kBtnDefaultRepeatInterval = 200;

// The extended style of a button that tracks the mouse (its hot image).
constexpr LONG kBtnHotTrackingStyle = 0x200000;
// The record's state bit while the mouse is over the button.
constexpr std::int32_t kBtnHotBit = 0x10000;

// The image shown for each state.
enum BtnStateIndex {
  kBtnImageNormal,
  kBtnImagePushed,
  kBtnImageDisabled,
  kBtnImageFocused,
  kBtnImageHot,
  kBtnImageCheckedDisabled,
  kBtnImageCount
};

// The state record of one button window.
struct BUTTONRECORD {
  RECT client;
  std::int32_t repeatInterval;
  // The state value (checked 1, indeterminate 2, pushed 4, focused 8) plus
  // kBtnHotBit.
  std::int32_t state;
  // What lies behind a transparent button (24-bit).
  BITMAPINFOHEADER* background;
  BITMAPINFOHEADER* images[kBtnImageCount];
  // Bit k set: image k was made by the button and is freed with it.
  std::uint32_t ownedImages;
  // Bit k set: image k is the skin's or a resource's, shared and never
  // deleted by the button.
  std::uint32_t sharedImages;
};

// Register the two classes with the library's instance; the atom, 0 on
// failure. The bitmap button is registered first.
ATOM RegisterButton(HINSTANCE instance);
ATOM RegisterHotButton(HINSTANCE instance);

LRESULT CALLBACK BmpButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK HotButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The button's record, null before WM_NCCREATE or after WM_DESTROY.
BUTTONRECORD* btnRecord(HWND window);
// The image index for the state: checked or pushed 1 (5 when disabled and
// that image exists, else 2); disabled 2 and focused 3 when those images
// exist; the hot bit makes the rest 4; else 0.
int btnGetIndexFromState(HWND window, std::int32_t state, bool useImages);
// The style the button was created with, BS_BITMAP kept, type cleared.
LONG btnCreationStyle(HWND window);
// The bitmap button's handling of BM_SETCHECK and BM_SETSTATE without the
// push-like repeat timer.
LRESULT btnSetCheckOrState(HWND window, UINT message, WPARAM wParam);
// The hot button of the process, or null.
HWND btnCurrentHotButton();
