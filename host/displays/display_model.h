// The display model behind the QuickDraw, Display Manager and CoreGraphics
// calls: one record per display ever known.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "CFArray.h"
#include "CFDictionary.h"
#include "CGDirectDisplay.h"
#include "Displays.h"

namespace displayhost {

// A display ever known, with its device; the record stays when the display
// goes away, so that device handles stay valid.
struct DisplayRecord {
  Display display;
  GDevice device;
  GDPtr master;  // what the device handle points at
  bool active = true;
  // The mode dictionaries of display.modes, in the same order, and the
  // array of them that CGDisplayAvailableModes hands out.
  std::vector<CFDictionaryRef> modeDictionaries;
  CFMutableArrayRef availableModes = nullptr;
  bool captured = false;
  TransferTable transfer;
};

struct FadeState {
  CGDisplayFadeReservationToken reservation = 0;  // 0: none held
  CGDisplayFadeReservationToken lastToken = 0;
  float blend = 0;  // 0 normal, 1 solid colour
  float red = 0, green = 0, blue = 0;
};

struct Model {
  std::deque<DisplayRecord> records;  // stable addresses
  std::vector<DisplayRecord*> order;  // every record; the active ones in the model's order first
  uint32_t changes = 0;
  DisplayController* controller = nullptr;
  FadeState fade;
  DisplayRequests requests;
};

Model& TheModel();
DisplayRecord* ActiveRecordOfId(CGDirectDisplayID id);
// Puts the display's bounds and depth, and its device, in line with its
// current mode.
void ApplyCurrentMode(DisplayRecord& record);

// The mode dictionary of those values: one per distinct mode, kept for the
// life of the process, so that a mode handed out stays readable whatever
// the displays do afterwards.
CFDictionaryRef ModeDictionary(const DisplayMode& mode);
// The values of a dictionary that ModeDictionary made; nothing for others.
std::optional<DisplayMode> ModeOfDictionary(CFDictionaryRef dictionary);

}  // namespace displayhost
