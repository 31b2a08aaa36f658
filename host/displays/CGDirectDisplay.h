// CoreGraphics display services: display modes, capture, gamma transfer
// tables, fades, and keyboard events posted to the system.
//
// The display model carries them out through the display controller (the
// screen's, or a test's). Without one, or when it declines, a mode switch,
// a transfer table or a fade does not happen: the request is recorded and
// the call answers kCGErrorCannotComplete, as a display that refuses does.
// Every request is recorded, carried out or not. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "CFArray.h"
#include "CFDictionary.h"
#include "Displays.h"

enum : CGError {
  kCGErrorFailure = 1000,
  kCGErrorCannotComplete = 1004,
  kCGErrorRangeCheck = 1007,
  kCGErrorNoneAvailable = 1011,
};

// Display modes. A mode is a dictionary owned by the display services (its
// caller neither retains nor releases it), with the keys "Width",
// "Height", "BitsPerPixel" (numbers, integers), "RefreshRate" (a number, a
// double, Hz; 0 when the display does not say), and "kCGDisplayModeIsSafeForHardware",
// "kCGDisplayModeIsStretched", "kCGDisplayModeIsInterlaced" (booleans).
// A mode dictionary stays readable for the life of the process.
//
// The mode in use; null for a display that does not exist.
CFDictionaryRef CGDisplayCurrentMode(CGDirectDisplayID display);
// The display's modes in the system's order; valid until the displays
// change. Null for a display that does not exist.
CFArrayRef CGDisplayAvailableModes(CGDirectDisplayID display);
// kCGErrorIllegalArgument for a display that does not exist or a mode that
// is not one of its modes; success at once for the mode in use.
CGError CGDisplaySwitchToMode(CGDirectDisplayID display, CFDictionaryRef mode);

// Capture: the application takes a display for itself.
CGError CGDisplayCapture(CGDirectDisplayID display);  // kCGErrorIllegalArgument: no such display
CGError CGCaptureAllDisplays();
CGError CGReleaseAllDisplays();
bool CGDisplayIsCaptured(CGDirectDisplayID display);

// Gamma transfer tables: for each of red, green and blue, samples from 0
// (black) to 1 (full) of the output for evenly spaced inputs. A display's
// table holds 256 samples; a table set with another number (2 to 1024) is
// resampled to that.
using CGGammaValue = float;
using CGTableCount = uint32_t;
constexpr CGTableCount kDisplayTransferSamples = 256;
// Copies up to capacity samples of each channel; *sampleCount = how many.
// kCGErrorIllegalArgument for a display that does not exist or a null
// pointer.
CGError CGGetDisplayTransferByTable(CGDirectDisplayID display, CGTableCount capacity, CGGammaValue* red,
                                    CGGammaValue* green, CGGammaValue* blue, CGTableCount* sampleCount);
// kCGErrorRangeCheck for fewer than 2 or more than 1024 samples;
// kCGErrorIllegalArgument for a display that does not exist or a null
// table.
CGError CGSetDisplayTransferByTable(CGDirectDisplayID display, CGTableCount tableSize, const CGGammaValue* red,
                                    const CGGammaValue* green, const CGGammaValue* blue);

// Gamma transfer by formula: for each channel a minimum, a maximum and a
// gamma, output = minimum + (maximum - minimum) x input^gamma. Setting
// builds the table of the formula and sets it as CGSetDisplayTransferByTable
// does (with its answers). Reading gives the formula that best describes
// the display's table: its two ends and the gamma through its middle
// sample. kCGErrorIllegalArgument for a display that does not exist or a
// null pointer.
CGError CGSetDisplayTransferByFormula(CGDirectDisplayID display, CGGammaValue redMin, CGGammaValue redMax,
                                      CGGammaValue redGamma, CGGammaValue greenMin, CGGammaValue greenMax,
                                      CGGammaValue greenGamma, CGGammaValue blueMin, CGGammaValue blueMax,
                                      CGGammaValue blueGamma);
CGError CGGetDisplayTransferByFormula(CGDirectDisplayID display, CGGammaValue* redMin, CGGammaValue* redMax,
                                      CGGammaValue* redGamma, CGGammaValue* greenMin, CGGammaValue* greenMax,
                                      CGGammaValue* greenGamma, CGGammaValue* blueMin, CGGammaValue* blueMax,
                                      CGGammaValue* blueGamma);

// Puts every active display's gamma table back to its calibrated state
// (the identity here), as a transfer request.
void CGDisplayRestoreColorSyncSettings();

// Fades of all the displays towards a solid colour, under a reservation
// that one holder at a time may have. A blend of 0 is the normal picture,
// 1 the solid colour. Releasing the reservation brings the picture back.
using CGDisplayFadeReservationToken = uint32_t;
using CGDisplayBlendFraction = float;
using CGDisplayFadeInterval = float;
using CGDisplayReservationInterval = float;
constexpr CGDisplayReservationInterval kCGMaxDisplayReservationInterval = 15.0f;
// kCGErrorNoneAvailable while a reservation is held; kCGErrorIllegalArgument
// for an interval not above 0 or above the maximum, or a null token.
CGError CGAcquireDisplayFadeReservation(CGDisplayReservationInterval seconds, CGDisplayFadeReservationToken* token);
// kCGErrorIllegalArgument unless the token is the reservation held or for a
// blend outside 0 to 1. The model takes no time: the picture is at the end
// blend when the call returns, synchronous or not.
CGError CGDisplayFade(CGDisplayFadeReservationToken token, CGDisplayFadeInterval duration,
                      CGDisplayBlendFraction startBlend, CGDisplayBlendFraction endBlend, float red, float green,
                      float blue, bool synchronous);
CGError CGReleaseDisplayFadeReservation(CGDisplayFadeReservationToken token);  // kCGErrorIllegalArgument: not held

// A keyboard event for the system (not for this application's own event
// queue): recorded for the screen to act on.
using CGCharCode = uint16_t;
using CGKeyCode = uint16_t;
CGError CGPostKeyboardEvent(CGCharCode keyChar, CGKeyCode virtualKey, bool keyDown);

namespace displayhost {

struct TransferTable {
  std::vector<CGGammaValue> red, green, blue;
  bool operator==(const TransferTable&) const = default;
};
// 256 samples rising evenly from 0 to 1.
TransferTable IdentityTransfer();

// What carries out the requests on real displays. Each answers whether it
// did.
class DisplayController {
 public:
  virtual ~DisplayController() = default;
  virtual bool SwitchToMode(CGDirectDisplayID display, const DisplayMode& mode) = 0;
  virtual bool SetTransfer(CGDirectDisplayID display, const TransferTable& table) = 0;
  virtual bool Fade(float blend, float red, float green, float blue) = 0;
};
// Not owned; null: every request is refused.
void SetDisplayController(DisplayController* controller);

// What was asked of the displays, in order.
struct ModeSwitchRequest {
  CGDirectDisplayID display;
  DisplayMode mode;
  bool carriedOut;
};
struct TransferRequest {
  CGDirectDisplayID display;
  TransferTable table;  // as given
  bool carriedOut;
};
struct FadeRequest {
  float blend;
  float red, green, blue;
  bool carriedOut;
};
struct KeyboardEvent {
  CGCharCode character;
  CGKeyCode keyCode;
  bool down;
  bool operator==(const KeyboardEvent&) const = default;
};
struct DisplayRequests {
  std::vector<ModeSwitchRequest> modeSwitches;
  std::vector<TransferRequest> transfers;
  std::vector<FadeRequest> fades;
  std::vector<KeyboardEvent> keyboardEvents;
};
const DisplayRequests& GetRequests();
void ClearRequests();

// The blend the displays are faded to (0 normal), and whether a fade
// reservation is held.
float FadeBlend();
bool FadeReserved();

}  // namespace displayhost
