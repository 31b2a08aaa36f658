// The cursor's state, shown through the screen's cursor device.
#include "Displays.h"

namespace {

// Keeps one process-wide cursor state and passes changes on to the cursor device when one is set.
// Images, moves and the mouse link go into the state first and then to the device, so without a
// device the state can still be read. Visibility is a level, 0 for shown and negative for hidden.
struct CursorHolder {
  displayhost::CursorState state;
  displayhost::CursorDevice* device = nullptr;
};

CursorHolder& Holder() {
  static CursorHolder holder;
  return holder;
}

// Takes the level from before the change: two HideCursor calls go 0, -1, -2, and only the first
// step calls Show(false).
void ShowLevel(int before) {
  CursorHolder& holder = Holder();
  const bool wasShown = before == 0;
  const bool shown = holder.state.hideLevel == 0;
  if (holder.device != nullptr && wasShown != shown) holder.device->Show(shown);
}

}  // namespace

const displayhost::CursorState& displayhost::GetCursorState() { return Holder().state; }

void displayhost::SetCursorDevice(CursorDevice* device) { Holder().device = device; }

void SetCursor(const Cursor* cursor) {
  if (cursor == nullptr) return;
  CursorHolder& holder = Holder();
  holder.state.image = *cursor;
  holder.state.hasImage = true;
  if (holder.device != nullptr) holder.device->SetImage(*cursor);
}

void displayhost::MarkCursorArrow() {
  Holder().state.hasImage = false;
  Holder().state.themeCursor = kThemeArrowCursor;
}

OSStatus SetThemeCursor(ThemeCursor cursor) {
  if (cursor < 0) return paramErr;
  CursorHolder& holder = Holder();
  holder.state.hasImage = false;
  holder.state.themeCursor = cursor;
  return noErr;
}

void HideCursor() {
  const int before = Holder().state.hideLevel--;
  ShowLevel(before);
}

void ShowCursor() {
  CursorHolder& holder = Holder();
  const int before = holder.state.hideLevel;
  // The level stops at 0, so a surplus ShowCursor does not cancel a later HideCursor.
  if (before < 0) ++holder.state.hideLevel;
  ShowLevel(before);
}

CGError CGDisplayMoveCursorToPoint(CGDirectDisplayID display, CGPoint point) {
  const CGRect bounds = CGDisplayBounds(display);
  // An unknown or inactive display has an empty rectangle, which ends here.
  if (bounds.size.width <= 0 || bounds.size.height <= 0) return kCGErrorIllegalArgument;
  CursorHolder& holder = Holder();
  holder.state.location = CGPoint{bounds.origin.x + point.x, bounds.origin.y + point.y};
  if (holder.device != nullptr) holder.device->MoveTo(holder.state.location);
  return kCGErrorSuccess;
}

CGError CGAssociateMouseAndMouseCursorPosition(bool connected) {
  CursorHolder& holder = Holder();
  holder.state.mouseMovesCursor = connected;
  if (holder.device != nullptr) holder.device->SetMouseMovesCursor(connected);
  return kCGErrorSuccess;
}
