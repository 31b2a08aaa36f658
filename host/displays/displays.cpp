// The display model and its devices.
#include "Displays.h"

#include <algorithm>
#include <deque>
#include <memory>

namespace {

// A display ever known, with its device; the record stays when the display
// goes away, so that device handles stay valid.
struct DisplayRecord {
  displayhost::Display display;
  GDevice device;
  GDPtr master;  // what the device handle points at
  bool active = true;
};

struct Model {
  std::deque<DisplayRecord> records;  // stable addresses
  std::vector<DisplayRecord*> order;  // every record; the active ones in the model's order first
  uint32_t changes = 0;
};

int16_t Clamp16(CGFloat value) { return static_cast<int16_t>(std::clamp<CGFloat>(value, INT16_MIN, INT16_MAX)); }

Rect DeviceRect(const CGRect& bounds) {
  return Rect{Clamp16(bounds.origin.y), Clamp16(bounds.origin.x), Clamp16(bounds.origin.y + bounds.size.height),
              Clamp16(bounds.origin.x + bounds.size.width)};
}

DisplayRecord& RecordFor(Model& model, CGDirectDisplayID id) {
  for (DisplayRecord& record : model.records) {
    if (record.display.id == id) return record;
  }
  DisplayRecord& made = model.records.emplace_back();
  made.master = &made.device;
  return made;
}

void Fill(Model& model, const std::vector<displayhost::Display>& displays) {
  for (DisplayRecord& record : model.records) record.active = false;
  model.order.clear();
  for (const displayhost::Display& display : displays) {
    DisplayRecord& record = RecordFor(model, display.id);
    record.display = display;
    record.device.gdRect = DeviceRect(display.bounds);
    record.device.pixelSize = display.depth;
    record.active = true;
    model.order.push_back(&record);
  }
  for (DisplayRecord& record : model.records) {
    if (!record.active) model.order.push_back(&record);
  }
  ++model.changes;
}

Model& TheModel() {
  static Model* model = [] {
    auto* made = new Model;
    Fill(*made, {displayhost::Display{1, CGRect{{0, 0}, {1024, 768}}}});
    return made;
  }();
  return *model;
}

DisplayRecord* RecordOfDevice(GDHandle device) {
  for (DisplayRecord* record : TheModel().order) {
    if (&record->master == device) return record;
  }
  return nullptr;
}

DisplayRecord* ActiveRecordOfId(CGDirectDisplayID id) {
  for (DisplayRecord* record : TheModel().order) {
    if (record->active && record->display.id == id) return record;
  }
  return nullptr;
}

DisplayRecord* MainRecord() {
  DisplayRecord* first = TheModel().order.empty() ? nullptr : TheModel().order.front();
  return first != nullptr && first->active ? first : nullptr;
}

}  // namespace

void displayhost::SetDisplays(const std::vector<Display>& displays) { Fill(TheModel(), displays); }

uint32_t displayhost::ConfigurationChangeCount() { return TheModel().changes; }

GDHandle GetMainDevice() {
  DisplayRecord* main = MainRecord();
  return main != nullptr ? &main->master : nullptr;
}

GDHandle GetDeviceList() { return TheModel().order.empty() ? nullptr : &TheModel().order.front()->master; }

GDHandle GetNextDevice(GDHandle device) {
  const std::vector<DisplayRecord*>& order = TheModel().order;
  const auto it = std::find_if(order.begin(), order.end(), [device](DisplayRecord* r) { return &r->master == device; });
  return it != order.end() && it + 1 != order.end() ? &(*(it + 1))->master : nullptr;
}

bool TestDeviceAttribute(GDHandle device, int16_t attribute) {
  const DisplayRecord* record = RecordOfDevice(device);
  if (record == nullptr) return false;
  return attribute == screenDevice || (attribute == screenActive && record->active);
}

OSErr DMGetGDeviceByDisplayID(DisplayIDType displayID, GDHandle* device, Boolean failToMain) {
  if (device == nullptr) return paramErr;
  DisplayRecord* record = ActiveRecordOfId(displayID);
  if (record == nullptr && failToMain) record = MainRecord();
  if (record == nullptr) return kDMDisplayNotFoundErr;
  *device = &record->master;
  return noErr;
}

OSErr DMGetDisplayIDByGDevice(GDHandle device, DisplayIDType* displayID, Boolean failToMain) {
  if (displayID == nullptr) return paramErr;
  DisplayRecord* record = RecordOfDevice(device);
  if ((record == nullptr || !record->active) && failToMain) record = MainRecord();
  if (record == nullptr || !record->active) return kDMDisplayNotFoundErr;
  *displayID = record->display.id;
  return noErr;
}

CGDirectDisplayID CGMainDisplayID() {
  DisplayRecord* main = MainRecord();
  return main != nullptr ? main->display.id : 0;
}

CGRect CGDisplayBounds(CGDirectDisplayID display) {
  const DisplayRecord* record = ActiveRecordOfId(display);
  return record != nullptr ? record->display.bounds : CGRect{};
}

CGError CGGetDisplaysWithPoint(CGPoint point, CGDisplayCount maxDisplays, CGDirectDisplayID* displays,
                               CGDisplayCount* matchingDisplayCount) {
  if (matchingDisplayCount == nullptr) return kCGErrorIllegalArgument;
  CGDisplayCount found = 0;
  for (const DisplayRecord* record : TheModel().order) {
    const CGRect& b = record->display.bounds;
    const bool inside = point.x >= b.origin.x && point.x < b.origin.x + b.size.width && point.y >= b.origin.y &&
                        point.y < b.origin.y + b.size.height;
    if (!record->active || !inside) continue;
    if (displays != nullptr) {
      if (found == maxDisplays) break;
      displays[found] = record->display.id;
    }
    ++found;
  }
  *matchingDisplayCount = found;
  return kCGErrorSuccess;
}
