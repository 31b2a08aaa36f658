// What a window holds besides its place: properties, title, transparency,
// background, the parts to redraw, and app-modal loops.
#include <algorithm>
#include <cstring>

#include "window_system_internal.h"

namespace {

using wshost::LiveWindow;

// Windows with an app-modal state or loop, innermost last. A window appears once for each state or
// loop, and the entries don't say which of the two they stand for; the counters modalStates and
// modalLoops in the record do. The vector is allocated once and never destroyed, so it stays
// usable during static destruction.
std::vector<WindowRecord*>& ModalStack() {
  static auto* stack = new std::vector<WindowRecord*>;
  return *stack;
}

void RedrawFrame(WindowRecord& window) {
  // Set for a hidden window too, so the stale frame is remembered although no screen area is
  // damaged.
  window.frameNeedsDrawing = true;
  if (window.visible) wshost::DamageGlobal(window.Structure());
  wshost::ScheduleUpdate();
}

}  // namespace

OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, std::uint32_t size,
                           const void* buffer) {
  WindowRecord* record = LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  // A null buffer is accepted with size 0. That stores an empty property, which still exists:
  // GetWindowProperty then reports size 0 and not errWindowPropertyNotFound.
  if (size != 0 && buffer == nullptr) return paramErr;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  record->properties[{creator, tag}].assign(bytes, bytes + size);
  return noErr;
}

// Copies no more than bufferSize bytes but reports the full stored size, and a short buffer is no
// error. With 8 bytes stored and a 4 byte buffer, 4 are copied, actualSize is 8 and the result is
// noErr, so callers detect truncation by comparing sizes.
OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, std::uint32_t bufferSize,
                           std::uint32_t* actualSize, void* buffer) {
  WindowRecord* record = LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  const auto it = record->properties.find({creator, tag});
  if (it == record->properties.end()) return errWindowPropertyNotFound;
  if (actualSize != nullptr) *actualSize = static_cast<std::uint32_t>(it->second.size());
  if (buffer != nullptr && !it->second.empty()) {
    std::memcpy(buffer, it->second.data(), std::min<size_t>(bufferSize, it->second.size()));
  }
  return noErr;
}

OSStatus GetWindowPropertySize(WindowRef window, PropertyCreator creator, PropertyTag tag, std::uint32_t* size) {
  if (size == nullptr) return paramErr;
  // With no buffer, the lookup skips the copy and only fills in the size.
  return GetWindowProperty(window, creator, tag, 0, size, nullptr);
}

OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag) {
  WindowRecord* record = LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  return record->properties.erase({creator, tag}) != 0 ? OSStatus{noErr} : errWindowPropertyNotFound;
}

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title) {
  WindowRecord* record = LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  // The copy is made before the old title is released, because the caller may pass the very string
  // the record holds. A null title clears the field, which CopyWindowTitleAsCFString then answers
  // as an empty string.
  CFStringRef copy = title != nullptr ? CFStringCreateCopy(title) : nullptr;
  if (record->title != nullptr) CFRelease(record->title);
  record->title = copy;
  RedrawFrame(*record);
  return noErr;
}

// The caller owns the returned string and must release it. The output is cleared before the window
// is checked, so it is null after every failure except a null outTitle.
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle) {
  if (outTitle == nullptr) return paramErr;
  *outTitle = nullptr;
  WindowRecord* record = LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  *outTitle = record->title != nullptr ? CFStringCreateCopy(record->title) : CFStringCreateWithCharacters(nullptr, 0);
  return *outTitle != nullptr ? OSStatus{noErr} : memFullErr;
}

OSStatus SetWindowAlpha(WindowRef window, float alpha) {
  WindowRecord* record = LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
  if (!(alpha >= 0 && alpha <= 1)) return paramErr;
  if (record->alpha == alpha) return noErr;
  record->alpha = alpha;
  if (record->visible) wshost::DamageGlobal(record->Structure());
  wshost::ScheduleUpdate();
  return noErr;
}

OSStatus GetWindowAlpha(WindowRef window, float* outAlpha) {
  WindowRecord* record = LiveWindow(window);
  if (outAlpha == nullptr) return paramErr;
  if (record == nullptr) return errInvalidWindowPtr;
  *outAlpha = record->alpha;
  return noErr;
}

OSStatus SetThemeWindowBackground(WindowRef window, std::int16_t brush, bool update) {
  WindowRecord* record = LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  record->themeBrush = brush;
  // A content colour takes precedence over the brush when the content is erased, so it has to go
  // for the new brush to show.
  record->contentColour.reset();
  // The port erases with the brush too.
  wshost::SetPortBackground(*record, wshost::ThemeBrushColour(brush));
  if (update) {
    // Port coordinates start at the content's top left corner, so the whole content is a rectangle
    // from 0, 0 to its height and width.
    const Rect all{0, 0, static_cast<int16_t>(record->ContentHeight()), static_cast<int16_t>(record->ContentWidth())};
    InvalWindowRect(window, &all);
  }
  return noErr;
}

OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, bool) {
  // Drags between views are not tracked by this window system; the call
  // only checks the window.
  return LiveWindow(window) != nullptr ? OSStatus{noErr} : errInvalidWindowPtr;
}

OSStatus InvalWindowRect(WindowRef window, const Rect* bounds) {
  WindowRecord* record = LiveWindow(window);
  if (bounds == nullptr) return paramErr;
  if (record == nullptr) return errInvalidWindowPtr;
  OpaqueRgnHandle area;
  RectRgn(&area, bounds);
  wshost::InvalidateWindowArea(*record, area);
  return noErr;
}

OSStatus InvalWindowRgn(WindowRef window, RgnHandle region) {
  WindowRecord* record = LiveWindow(window);
  if (region == nullptr) return paramErr;
  if (record == nullptr) return errInvalidWindowPtr;
  wshost::InvalidateWindowArea(*record, *region);
  return noErr;
}

OSStatus ValidWindowRect(WindowRef window, const Rect* bounds) {
  WindowRecord* record = LiveWindow(window);
  if (bounds == nullptr) return paramErr;
  if (record == nullptr) return errInvalidWindowPtr;
  OpaqueRgnHandle area;
  RectRgn(&area, bounds);
  // Takes the rectangle out of the area waiting to be drawn; parts of the update region outside it
  // stay pending.
  DiffRgn(&record->update, &area, &record->update);
  return noErr;
}

WindowRecord* wshost::ModalWindow() {
  std::vector<WindowRecord*>& stack = ModalStack();
  // Closed windows are dropped here, on lookup, so a window that goes away while modal stops
  // blocking the others. What is left at the back is the innermost modal window.
  std::erase_if(stack, [](WindowRecord* window) { return LiveWindow(window) == nullptr; });
  return stack.empty() ? nullptr : stack.back();
}

// A shown sheet blocks its parent even when the parent is the modal window, hence the first test.
// Otherwise the front to back walk decides by whichever of the two windows comes first: with the
// order palette, modal, document, the palette takes input and the document does not.
bool wshost::TakesInput(const WindowRecord& window) {
  if (ShownSheet(window) != nullptr) return false;
  WindowRecord* modal = ModalWindow();
  if (modal == nullptr || modal == &window) return true;
  for (WindowRecord* other : WindowsFrontToBack()) {
    if (other == modal) return false;
    if (other == &window) return true;
  }
  return false;
}

// Returns at once, unlike RunAppModalLoopForWindow; the caller keeps running its own event
// handling. Calls nest, and each one needs its own EndAppModalStateForWindow.
OSStatus BeginAppModalStateForWindow(WindowRef window) {
  WindowRecord* record = LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  ModalStack().push_back(record);
  ++record->modalStates;
  return noErr;
}

OSStatus EndAppModalStateForWindow(WindowRef window) {
  WindowRecord* record = LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  if (record->modalStates == 0) return windowNoAppModalStateErr;
  std::vector<WindowRecord*>& stack = ModalStack();
  // The search runs from the back to remove the window's innermost entry, which need not be the
  // last one if another window became modal later. std::next(it).base() turns the reverse iterator
  // into a forward one to the same element: in A, B, A the match is index 2, and index 2 is
  // erased.
  if (const auto it = std::find(stack.rbegin(), stack.rend(), record); it != stack.rend()) {
    stack.erase(std::next(it).base());
  }
  --record->modalStates;
  return noErr;
}

OSStatus RunAppModalLoopForWindow(WindowRef window) {
  WindowRecord* record = LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  // Pushed before the loop starts, so that TakesInput already holds back the windows behind this
  // one when the first event arrives.
  ModalStack().push_back(record);
  ++record->modalLoops;
  // Blocks here until the event loop is quit, for instance by QuitAppModalLoopForWindow from a
  // handler.
  RunApplicationEventLoop();
  std::vector<WindowRecord*>& stack = ModalStack();
  if (const auto it = std::find(stack.rbegin(), stack.rend(), record); it != stack.rend()) {
    stack.erase(std::next(it).base());
  }
  --record->modalLoops;
  return noErr;
}

OSStatus QuitAppModalLoopForWindow(WindowRef window) {
  WindowRecord* record = LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  if (record->modalLoops == 0) return windowNoAppModalStateErr;
  // Only asks the loop to end. The stack entry and the count are undone by
  // RunAppModalLoopForWindow after its event loop returns, so the window remains modal until then.
  QuitApplicationEventLoop();
  return noErr;
}
