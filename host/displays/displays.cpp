// The display model and its devices.
#include <algorithm>
#include <deque>
#include <memory>

#include "Displays.h"
#include "display_model.h"

namespace displayhost {
namespace {

// Holds the one display model and answers the QuickDraw, Display Manager and CoreGraphics
// questions about it. TheModel builds it on first use with a 1024 x 768 display, and SetDisplays
// replaces the list through Fill, which reuses the record of a known id. Records are not removed,
// so a GDHandle, the address of a record's master field, stays valid after its display goes away.
// The order list has active records first, which makes its front the main display.
int16_t Clamp16(CGFloat value) { return static_cast<int16_t>(std::clamp<CGFloat>(value, INT16_MIN, INT16_MAX)); }

// Rect takes top, left, bottom, right, so y comes before x: a 1024 x 768 display at the origin
// gives 0, 0, 768, 1024. Edges outside the 16-bit range are pinned to its ends.
Rect DeviceRect(const CGRect& bounds) {
  return Rect{Clamp16(bounds.origin.y), Clamp16(bounds.origin.x), Clamp16(bounds.origin.y + bounds.size.height),
              Clamp16(bounds.origin.x + bounds.size.width)};
}

// Inactive records are searched too, so a display that comes back gets its old record and device
// handle.
DisplayRecord& RecordFor(Model& model, CGDirectDisplayID id) {
  for (DisplayRecord& record : model.records) {
    if (record.display.id == id) return record;
  }
  DisplayRecord& made = model.records.emplace_back();
  // Points into the record itself, so it is set once the record is in its place; adding to the end
  // of a deque does not move the others.
  made.master = &made.device;
  return made;
}

// A display given without modes has the one of its bounds and depth.
Display WithModes(Display display) {
  if (display.modes.empty()) {
    display.modes.push_back(DisplayMode{static_cast<uint32_t>(display.bounds.size.width),
                                        static_cast<uint32_t>(display.bounds.size.height),
                                        static_cast<uint32_t>(display.depth)});
  }
  // An index past the list falls back to the first mode, so that later code can index the modes
  // unchecked.
  if (display.currentMode >= display.modes.size()) display.currentMode = 0;
  return display;
}

void Fill(Model& model, const std::vector<Display>& displays) {
  // Noted before the flags are cleared: a display that stays keeps its transfer table, and
  // afterwards nothing else would tell it from one that returns.
  std::vector<DisplayRecord*> wereActive;
  for (DisplayRecord& record : model.records) {
    if (record.active) wereActive.push_back(&record);
    record.active = false;
  }
  model.order.clear();
  for (const Display& display : displays) {
    DisplayRecord& record = RecordFor(model, display.id);
    // A display that comes (back) starts with the system's transfer table.
    if (std::find(wereActive.begin(), wereActive.end(), &record) == wereActive.end()) record.transfer = IdentityTransfer();
    record.display = WithModes(display);
    record.active = true;
    record.modeDictionaries.clear();
    // Same order as the modes, so one index serves both lists.
    for (const DisplayMode& mode : record.display.modes) record.modeDictionaries.push_back(ModeDictionary(mode));
    if (record.availableModes != nullptr) CFRelease(record.availableModes);
    // With no callbacks the array does not retain its entries; that holds because ModeDictionary
    // keeps its dictionaries for the life of the process.
    record.availableModes = CFArrayCreateMutable(0, nullptr);
    for (CFDictionaryRef dictionary : record.modeDictionaries) CFArrayAppendValue(record.availableModes, dictionary);
    // The current mode decides size and depth, so of the bounds given only the origin counts when
    // modes are listed.
    ApplyCurrentMode(record);
    model.order.push_back(&record);
  }
  // Inactive records go last, so GetNextDevice can still step through them and the front is active
  // whenever a display is.
  for (DisplayRecord& record : model.records) {
    if (!record.active) model.order.push_back(&record);
  }
  ++model.changes;
}

// Compares the handle without reading through it, so null or a foreign handle just finds nothing.
DisplayRecord* RecordOfDevice(GDHandle device) {
  for (DisplayRecord* record : TheModel().order) {
    if (&record->master == device) return record;
  }
  return nullptr;
}

DisplayRecord* MainRecord() {
  DisplayRecord* first = TheModel().order.empty() ? nullptr : TheModel().order.front();
  return first != nullptr && first->active ? first : nullptr;
}

}  // namespace

Model& TheModel() {
  static Model* model = [] {
    auto* made = new Model;
    // Works on the model passed in; calling TheModel from here would re-enter its own
    // initialisation.
    Fill(*made, {Display{1, CGRect{{0, 0}, {1024, 768}}}});
    return made;
  }();
  return *model;
}

DisplayRecord* ActiveRecordOfId(CGDirectDisplayID id) {
  for (DisplayRecord* record : TheModel().order) {
    if (record->active && record->display.id == id) return record;
  }
  return nullptr;
}

void ApplyCurrentMode(DisplayRecord& record) {
  const DisplayMode& mode = record.display.modes[record.display.currentMode];
  record.display.bounds.size = CGSize{static_cast<CGFloat>(mode.width), static_cast<CGFloat>(mode.height)};
  record.display.depth = static_cast<int16_t>(mode.bitsPerPixel);
  // Derived from the bounds, so it must follow the new size.
  record.device.gdRect = DeviceRect(record.display.bounds);
  record.device.pixelSize = record.display.depth;
}

void SetDisplays(const std::vector<Display>& displays) { Fill(TheModel(), displays); }

uint32_t ConfigurationChangeCount() { return TheModel().changes; }

}  // namespace displayhost

using displayhost::DisplayRecord;
using displayhost::TheModel;

GDHandle GetMainDevice() {
  DisplayRecord* main = displayhost::MainRecord();
  return main != nullptr ? &main->master : nullptr;
}

GDHandle GetDeviceList() { return TheModel().order.empty() ? nullptr : &TheModel().order.front()->master; }

GDHandle GetNextDevice(GDHandle device) {
  const std::vector<DisplayRecord*>& order = TheModel().order;
  const auto it = std::find_if(order.begin(), order.end(), [device](DisplayRecord* r) { return &r->master == device; });
  // Null both after the last device and for a handle not in the list.
  return it != order.end() && it + 1 != order.end() ? &(*(it + 1))->master : nullptr;
}

bool TestDeviceAttribute(GDHandle device, int16_t attribute) {
  const DisplayRecord* record = displayhost::RecordOfDevice(device);
  if (record == nullptr) return false;
  // screenDevice holds for every known device, screenActive only while its display is active.
  return attribute == screenDevice || (attribute == screenActive && record->active);
}

GDHandle DMGetFirstScreenDevice(Boolean activeOnly) {
  GDHandle device = GetDeviceList();
  while (device != nullptr && activeOnly && !TestDeviceAttribute(device, screenActive)) device = GetNextDevice(device);
  return device;
}

GDHandle DMGetNextScreenDevice(GDHandle device, Boolean activeOnly) {
  // Steps before testing, so the device passed in is not returned again.
  do {
    device = GetNextDevice(device);
  } while (device != nullptr && activeOnly && !TestDeviceAttribute(device, screenActive));
  return device;
}

OSErr DMGetGDeviceByDisplayID(DisplayIDType displayID, GDHandle* device, Boolean failToMain) {
  if (device == nullptr) return paramErr;
  DisplayRecord* record = displayhost::ActiveRecordOfId(displayID);
  if (record == nullptr && failToMain) record = displayhost::MainRecord();
  if (record == nullptr) return kDMDisplayNotFoundErr;
  *device = &record->master;
  return noErr;
}

OSErr DMGetDisplayIDByGDevice(GDHandle device, DisplayIDType* displayID, Boolean failToMain) {
  if (displayID == nullptr) return paramErr;
  DisplayRecord* record = displayhost::RecordOfDevice(device);
  if ((record == nullptr || !record->active) && failToMain) record = displayhost::MainRecord();
  // Still needed after the fallback, since there may be no main display either.
  if (record == nullptr || !record->active) return kDMDisplayNotFoundErr;
  *displayID = record->display.id;
  return noErr;
}

CGDirectDisplayID CGMainDisplayID() {
  DisplayRecord* main = displayhost::MainRecord();
  return main != nullptr ? main->display.id : 0;
}

CGRect CGDisplayBounds(CGDirectDisplayID display) {
  const DisplayRecord* record = displayhost::ActiveRecordOfId(display);
  return record != nullptr ? record->display.bounds : CGRect{};
}

CGError CGGetDisplaysWithPoint(CGPoint point, CGDisplayCount maxDisplays, CGDirectDisplayID* displays,
                               CGDisplayCount* matchingDisplayCount) {
  if (matchingDisplayCount == nullptr) return kCGErrorIllegalArgument;
  CGDisplayCount found = 0;
  for (const DisplayRecord* record : TheModel().order) {
    const CGRect& b = record->display.bounds;
    // The right and bottom edges are outside: with an origin of 0 and a width of 1024, x = 1023.5
    // matches and 1024 belongs to a neighbour.
    const bool inside = point.x >= b.origin.x && point.x < b.origin.x + b.size.width && point.y >= b.origin.y &&
                        point.y < b.origin.y + b.size.height;
    if (!record->active || !inside) continue;
    // Without an array all matches are counted and maxDisplays is ignored; with one, the count
    // stops at its capacity.
    if (displays != nullptr) {
      if (found == maxDisplays) break;
      displays[found] = record->display.id;
    }
    ++found;
  }
  *matchingDisplayCount = found;
  return kCGErrorSuccess;
}
