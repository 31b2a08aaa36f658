// Standard alerts of the Dialog Manager: a window of the window system
// with an icon for the alert's kind, the message, the explanation under it
// and up to three push buttons, run as an application-modal loop.
//
// Layout: the content is 420 pixels wide; the icon (32 x 32) stands at the
// top left, the texts to its right (wrapped at spaces to the width left;
// at most 50 lines of each), the buttons in one row at the bottom: the default button at the right,
// the cancel button to its left, the other button at the left under the
// texts. Return and Enter press the default button; Escape presses the
// button named as the cancel button.
#pragma once

#include <cstdint>

#include "CFString.h"
#include "MacTypes.h"
#include "MacWindows.h"

using AlertType = std::int16_t;
using DialogItemIndex = std::int16_t;
using DialogRef = struct OpaqueDialogPtr*;
using ModalFilterUPP = struct OpaqueModalFilterProc*;

enum : AlertType { kAlertStopAlert = 0, kAlertNoteAlert = 1, kAlertCautionAlert = 2, kAlertPlainAlert = 3 };
enum : DialogItemIndex {
  kAlertStdAlertOKButton = 1,
  kAlertStdAlertCancelButton = 2,
  kAlertStdAlertOtherButton = 3,
};
enum : std::uint16_t { kWindowDefaultPosition = 0 };
enum : OSStatus { errItemNotControl = -30596 };  // no such item in the dialog
enum : std::uint32_t { kStdCFStringAlertVersionOne = 1 };

// A button's text: a string, null or empty for no such button, or the
// button's standard text below. The default button is always there ("OK"
// when it has no text), so that the alert can be closed.
inline const CFStringRef kAlertDefaultOKText = reinterpret_cast<CFStringRef>(-1);      // "OK"
inline const CFStringRef kAlertDefaultCancelText = reinterpret_cast<CFStringRef>(-1);  // "Cancel"
inline const CFStringRef kAlertDefaultOtherText = reinterpret_cast<CFStringRef>(-1);   // "Don't Save"

struct AlertStdCFStringAlertParamRec {
  std::uint32_t version;  // kStdCFStringAlertVersionOne
  Boolean movable;        // a movable alert has a title bar
  Boolean helpButton;     // not offered: must be false
  CFStringRef defaultText;
  CFStringRef cancelText;
  CFStringRef otherText;
  std::int16_t defaultButton;  // the button Return presses (1 to 3; 0: the first)
  std::int16_t cancelButton;   // the button Escape presses (1 to 3; 0: none)
  std::uint16_t position;      // kWindowDefaultPosition: the alert position on the main screen
  OptionBits flags;            // none are offered
};

// The standard parameters: not movable, no help, "OK" alone, the default
// button 1, no cancel button, the default position.
OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, std::uint32_t version);

// A new, hidden alert of the kind with the texts (a null explanation: none)
// and parameters (null: the standard ones). paramErr for a null result, an
// unknown kind or version, a help button or flags.
OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert);
// Shows the alert, runs its modal loop until a button is pressed, and
// disposes of it; the pressed button's number (1 default, 2 cancel, 3
// other) lands in outItemHit. Filters are not offered: paramErr for one.
OSStatus RunStandardAlert(DialogRef alert, ModalFilterUPP filterProc, DialogItemIndex* outItemHit);
// The alert's window, while the alert lives.
WindowRef GetDialogWindow(DialogRef alert);
// The alert's button of that number (1 default, 2 cancel, 3 other);
// errItemNotControl where the alert has no such button.
OSStatus GetDialogItemAsControl(DialogRef alert, DialogItemIndex item, ControlRef* outControl);
