// CoreGraphics display services over the display model: modes, capture,
// gamma transfer tables, fades and system keyboard events.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "CFNumber.h"
#include "CFString.h"
#include "CGDirectDisplay.h"
#include "display_model.h"

namespace displayhost {
namespace {

// Carries mode switches, gamma tables and fades from the CoreGraphics calls to the display
// controller. Each such request is checked, put to the controller, logged with its outcome, and
// written to the model only when the controller carried it out; without a controller it fails.
// Capture and keyboard events touch the model alone. A fade needs a token from
// CGAcquireDisplayFadeReservation, and one reservation is held at a time.
constexpr CGTableCount kMaxTransferSamples = 1024;

CFNumberRef NewInteger(uint32_t value) {
  const std::int32_t number = static_cast<std::int32_t>(value);
  return CFNumberCreate(kCFNumberSInt32Type, &number);
}

// The caller owns the dictionary returned; ModeDictionary keeps that reference for good.
CFDictionaryRef NewModeDictionary(const DisplayMode& mode) {
  CFNumberRef width = NewInteger(mode.width);
  CFNumberRef height = NewInteger(mode.height);
  CFNumberRef depth = NewInteger(mode.bitsPerPixel);
  CFNumberRef rate = CFNumberCreate(kCFNumberDoubleType, &mode.refreshRate);
  const void* keys[] = {CFSTR("Width"),
                        CFSTR("Height"),
                        CFSTR("BitsPerPixel"),
                        CFSTR("RefreshRate"),
                        CFSTR("kCGDisplayModeIsSafeForHardware"),
                        CFSTR("kCGDisplayModeIsStretched"),
                        CFSTR("kCGDisplayModeIsInterlaced")};
  const void* values[] = {width,
                          height,
                          depth,
                          rate,
                          mode.safeForHardware ? kCFBooleanTrue : kCFBooleanFalse,
                          mode.stretched ? kCFBooleanTrue : kCFBooleanFalse,
                          mode.interlaced ? kCFBooleanTrue : kCFBooleanFalse};
  // The count must match both arrays. The type callbacks make the dictionary retain its keys and
  // values.
  CFDictionaryRef dictionary =
      CFDictionaryCreate(keys, values, 7, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  // The dictionary holds its own references to the numbers by now, so those from CFNumberCreate
  // are dropped. The booleans are shared constants and need no release.
  for (CFTypeRef number : {CFTypeRef(width), CFTypeRef(height), CFTypeRef(depth), CFTypeRef(rate)}) CFRelease(number);
  return dictionary;
}

using ModeKey = std::tuple<uint32_t, uint32_t, uint32_t, double, bool, bool, bool>;

// Every value that goes into the dictionary is part of the key. Were the refresh rate left out,
// two modes differing only in it would share one dictionary.
ModeKey KeyOf(const DisplayMode& mode) {
  return {mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate, mode.stretched, mode.interlaced,
          mode.safeForHardware};
}

// Every mode dictionary made, with its values; never emptied.
std::map<CFDictionaryRef, DisplayMode>& MadeModes() {
  // Made on the heap and not deleted, so the map outlasts static destruction at exit.
  static auto* made = new std::map<CFDictionaryRef, DisplayMode>;
  return *made;
}

// Stretches a table of any length to kDisplayTransferSamples entries by linear interpolation,
// first sample on first and last on last. The count must be at least 2, since two neighbours are
// read; the caller checks that. The two samples 0 and 1 give the identity ramp.
std::vector<CGGammaValue> Resampled(const CGGammaValue* samples, CGTableCount count) {
  std::vector<CGGammaValue> result(kDisplayTransferSamples);
  for (CGTableCount index = 0; index < kDisplayTransferSamples; ++index) {
    const double position = static_cast<double>(index) * (count - 1) / (kDisplayTransferSamples - 1);
    // The last entry falls exactly on the last sample, where the neighbour above would lie past
    // the end. With 3 samples its position is 2; below is capped at 1, the fraction becomes 1, and
    // the result is samples[2].
    const CGTableCount below = std::min(static_cast<CGTableCount>(position), count - 2);
    const double fraction = position - below;
    result[index] = static_cast<CGGammaValue>(samples[below] * (1 - fraction) + samples[below + 1] * fraction);
  }
  return result;
}

// A NaN fails both comparisons and is refused as well.
bool IsBlend(CGDisplayBlendFraction blend) { return blend >= 0 && blend <= 1; }

// lastToken stays as it is, so the next reservation gets a new number and the released token no
// longer matches.
void ReleaseFade(FadeState& fade) {
  fade.reservation = 0;
  fade.blend = 0;
}

}  // namespace

// Equal values give the same pointer each time, which CGDisplaySwitchToMode needs because it
// compares addresses. Both maps are filled together, so a dictionary made here can be found again
// by ModeOfDictionary.
CFDictionaryRef ModeDictionary(const DisplayMode& mode) {
  static auto* byValues = new std::map<ModeKey, CFDictionaryRef>;
  const ModeKey key = KeyOf(mode);
  auto found = byValues->find(key);
  if (found != byValues->end()) return found->second;
  CFDictionaryRef dictionary = NewModeDictionary(mode);
  byValues->emplace(key, dictionary);
  MadeModes().emplace(dictionary, mode);
  return dictionary;
}

// Looks up the address, not the contents: a caller's own dictionary with the same entries is not
// found.
std::optional<DisplayMode> ModeOfDictionary(CFDictionaryRef dictionary) {
  auto found = MadeModes().find(dictionary);
  if (found == MadeModes().end()) return std::nullopt;
  return found->second;
}

TransferTable IdentityTransfer() {
  TransferTable table;
  for (CGTableCount index = 0; index < kDisplayTransferSamples; ++index) {
    // Dividing by the number of samples less one makes the ramp end at exactly 1.
    table.red.push_back(static_cast<CGGammaValue>(index) / (kDisplayTransferSamples - 1));
  }
  table.green = table.blue = table.red;
  return table;
}

// The model keeps the bare pointer and does not own it, so the controller must outlive its use
// here.
void SetDisplayController(DisplayController* controller) { TheModel().controller = controller; }

const DisplayRequests& GetRequests() { return TheModel().requests; }

void ClearRequests() { TheModel().requests = DisplayRequests{}; }

float FadeBlend() { return TheModel().fade.blend; }

bool FadeReserved() { return TheModel().fade.reservation != 0; }

}  // namespace displayhost

using displayhost::DisplayRecord;
using displayhost::TheModel;

CFDictionaryRef CGDisplayCurrentMode(CGDirectDisplayID display) {
  const DisplayRecord* record = displayhost::ActiveRecordOfId(display);
  // The index needs no check: Fill keeps currentMode inside the mode list, and the dictionaries
  // run parallel to the modes.
  return record != nullptr ? record->modeDictionaries[record->display.currentMode] : nullptr;
}

// The array belongs to the record and is released when SetDisplays next lists this display; a
// caller who needs it longer must retain it.
CFArrayRef CGDisplayAvailableModes(CGDirectDisplayID display) {
  const DisplayRecord* record = displayhost::ActiveRecordOfId(display);
  return record != nullptr ? record->availableModes : nullptr;
}

CGError CGDisplaySwitchToMode(CGDirectDisplayID display, CFDictionaryRef mode) {
  DisplayRecord* record = displayhost::ActiveRecordOfId(display);
  if (record == nullptr) return kCGErrorIllegalArgument;
  const auto& listed = record->modeDictionaries;
  // Compares addresses, so the mode has to be a dictionary handed out for this display; one with
  // equal contents is refused.
  const auto found = std::find(listed.begin(), listed.end(), mode);
  if (mode == nullptr || found == listed.end()) return kCGErrorIllegalArgument;
  const size_t index = static_cast<size_t>(found - listed.begin());
  // The mode in force succeeds at once, without a controller call, a log entry or a change to the
  // count.
  if (index == record->display.currentMode) return kCGErrorSuccess;
  displayhost::Model& model = TheModel();
  const displayhost::DisplayMode& wanted = record->display.modes[index];
  const bool carriedOut = model.controller != nullptr && model.controller->SwitchToMode(display, wanted);
  model.requests.modeSwitches.push_back({display, wanted, carriedOut});
  if (!carriedOut) return kCGErrorCannotComplete;
  // The index comes first, because ApplyCurrentMode reads it to derive the bounds, depth and
  // device.
  record->display.currentMode = index;
  displayhost::ApplyCurrentMode(*record);
  ++model.changes;
  return kCGErrorSuccess;
}

CGError CGDisplayCapture(CGDirectDisplayID display) {
  DisplayRecord* record = displayhost::ActiveRecordOfId(display);
  if (record == nullptr) return kCGErrorIllegalArgument;
  record->captured = true;
  return kCGErrorSuccess;
}

CGError CGCaptureAllDisplays() {
  // Assigning the active flag also clears the capture of displays that are not active.
  for (DisplayRecord* record : TheModel().order) record->captured = record->active;
  return kCGErrorSuccess;
}

CGError CGReleaseAllDisplays() {
  for (DisplayRecord* record : TheModel().order) record->captured = false;
  return kCGErrorSuccess;
}

bool CGDisplayIsCaptured(CGDirectDisplayID display) {
  const DisplayRecord* record = displayhost::ActiveRecordOfId(display);
  return record != nullptr && record->captured;
}

CGError CGGetDisplayTransferByTable(CGDirectDisplayID display, CGTableCount capacity, CGGammaValue* red,
                                    CGGammaValue* green, CGGammaValue* blue, CGTableCount* sampleCount) {
  const DisplayRecord* record = displayhost::ActiveRecordOfId(display);
  // The three arrays may be null when the capacity is 0; the call then copies nothing and reports
  // 0 samples.
  if (record == nullptr || sampleCount == nullptr || (capacity > 0 && (red == nullptr || green == nullptr || blue == nullptr))) {
    return kCGErrorIllegalArgument;
  }
  const CGTableCount count = std::min(capacity, kDisplayTransferSamples);
  std::copy_n(record->transfer.red.begin(), count, red);
  std::copy_n(record->transfer.green.begin(), count, green);
  std::copy_n(record->transfer.blue.begin(), count, blue);
  *sampleCount = count;
  return kCGErrorSuccess;
}

CGError CGSetDisplayTransferByTable(CGDirectDisplayID display, CGTableCount tableSize, const CGGammaValue* red,
                                    const CGGammaValue* green, const CGGammaValue* blue) {
  DisplayRecord* record = displayhost::ActiveRecordOfId(display);
  if (record == nullptr || red == nullptr || green == nullptr || blue == nullptr) return kCGErrorIllegalArgument;
  // Resampled needs two samples to interpolate between, hence the lower limit.
  if (tableSize < 2 || tableSize > displayhost::kMaxTransferSamples) return kCGErrorRangeCheck;
  // The log keeps the samples as the caller gave them, while the controller and the record get the
  // resampled table.
  displayhost::TransferTable given{{red, red + tableSize}, {green, green + tableSize}, {blue, blue + tableSize}};
  const displayhost::TransferTable table{displayhost::Resampled(red, tableSize),
                                         displayhost::Resampled(green, tableSize),
                                         displayhost::Resampled(blue, tableSize)};
  displayhost::Model& model = TheModel();
  const bool carriedOut = model.controller != nullptr && model.controller->SetTransfer(display, table);
  model.requests.transfers.push_back({display, std::move(given), carriedOut});
  if (!carriedOut) return kCGErrorCannotComplete;
  // Stored only after the controller accepted it, so CGGetDisplayTransferByTable goes on reporting
  // the previous table after a failure.
  record->transfer = table;
  return kCGErrorSuccess;
}

CGError CGAcquireDisplayFadeReservation(CGDisplayReservationInterval seconds, CGDisplayFadeReservationToken* token) {
  // Written as a negated range so that a NaN interval is refused too.
  if (token == nullptr || !(seconds > 0 && seconds <= kCGMaxDisplayReservationInterval)) return kCGErrorIllegalArgument;
  displayhost::FadeState& fade = TheModel().fade;
  if (fade.reservation != 0) return kCGErrorNoneAvailable;
  // Counting up before use makes the first token 1, as 0 stands for no reservation.
  fade.reservation = ++fade.lastToken;
  *token = fade.reservation;
  return kCGErrorSuccess;
}

// The controller is given only the end blend and the colour. The start blend is checked for range,
// and the interval and the last flag are not used.
CGError CGDisplayFade(CGDisplayFadeReservationToken token, CGDisplayFadeInterval, CGDisplayBlendFraction startBlend,
                      CGDisplayBlendFraction endBlend, float red, float green, float blue, bool) {
  displayhost::Model& model = TheModel();
  if (token == 0 || token != model.fade.reservation || !displayhost::IsBlend(startBlend) ||
      !displayhost::IsBlend(endBlend)) {
    return kCGErrorIllegalArgument;
  }
  const bool carriedOut = model.controller != nullptr && model.controller->Fade(endBlend, red, green, blue);
  model.requests.fades.push_back({endBlend, red, green, blue, carriedOut});
  if (!carriedOut) return kCGErrorCannotComplete;
  model.fade.blend = endBlend;
  model.fade.red = red;
  model.fade.green = green;
  model.fade.blue = blue;
  return kCGErrorSuccess;
}

CGError CGReleaseDisplayFadeReservation(CGDisplayFadeReservationToken token) {
  displayhost::Model& model = TheModel();
  if (token == 0 || token != model.fade.reservation) return kCGErrorIllegalArgument;
  // A screen still blended goes back to normal before the reservation is dropped. This fade is not
  // entered in the request log.
  if (model.fade.blend != 0 && model.controller != nullptr) model.controller->Fade(0, 0, 0, 0);
  displayhost::ReleaseFade(model.fade);
  return kCGErrorSuccess;
}

CGError CGPostKeyboardEvent(CGCharCode keyChar, CGKeyCode virtualKey, bool keyDown) {
  TheModel().requests.keyboardEvents.push_back({keyChar, virtualKey, keyDown});
  return kCGErrorSuccess;
}
