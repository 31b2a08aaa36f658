// A window's content colour and its collapsed state.
#include "window_system_internal.h"

namespace {

using wshost::LiveWindow;

// The top byte is alpha. WordOf sets it in full, so a content colour held as a word is opaque.
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Repeats the low byte in both halves of the 16-bit channel, so 0xFF becomes 0xFFFF and 0x80
// becomes 0x8080. The mask drops the higher channels that ColourOf's shifts leave in place.
std::uint16_t Widened(std::uint32_t byte) { return static_cast<std::uint16_t>((byte & 0xFF) * 0x101); }

RGBColor ColourOf(std::uint32_t argb) { return RGBColor{Widened(argb >> 16), Widened(argb >> 8), Widened(argb)}; }

// Keeps the high byte of each channel. A colour made by ColourOf comes back exactly, but a channel
// of 0x12FF is read back as 0x1212.
std::uint32_t WordOf(const RGBColor& colour) {
  return kOpaque | static_cast<std::uint32_t>(colour.red >> 8) << 16 |
         static_cast<std::uint32_t>(colour.green >> 8) << 8 | static_cast<std::uint32_t>(colour.blue >> 8);
}

void InvalidateContent(WindowRecord& window) {
  // Content-local coordinates, so the rectangle starts at zero wherever the window stands.
  const Rect all{0, 0, static_cast<std::int16_t>(window.ContentHeight()),
                 static_cast<std::int16_t>(window.ContentWidth())};
  InvalWindowRect(&window, &all);
}

}  // namespace

std::uint32_t wshost::ContentEraseColour(const WindowRecord& window) {
  return window.contentColour.value_or(ThemeBrushColour(window.themeBrush));
}

void wshost::SetPortBackground(WindowRecord& window, std::uint32_t colour) {
  const RGBColor background = ColourOf(colour);
  CGrafPtr saved = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&saved, &savedDevice);
  // RGBBackColor acts on the current port, so the window's port is made current for it and the
  // caller's port and device are put back afterwards.
  SetGWorld(window.port, nullptr);
  RGBBackColor(&background);
  SetGWorld(saved, savedDevice);
}

OSStatus SetWindowContentColor(WindowRef window, const RGBColor* color) {
  WindowRecord* record = LiveWindow(window);
  // A null colour is reported before a bad window, so a call with both wrong gets paramErr.
  if (color == nullptr) return paramErr;
  if (record == nullptr) return errInvalidWindowPtr;
  record->contentColour = WordOf(*color);
  // The port uses the stored word, already cut to eight bits a channel, so its background matches
  // what ContentEraseColour returns.
  wshost::SetPortBackground(*record, *record->contentColour);
  InvalidateContent(*record);
  return noErr;
}

OSStatus GetWindowContentColor(WindowRef window, RGBColor* outColor) {
  WindowRecord* record = LiveWindow(window);
  if (outColor == nullptr) return paramErr;
  if (record == nullptr) return errInvalidWindowPtr;
  *outColor = ColourOf(wshost::ContentEraseColour(*record));
  return noErr;
}

OSStatus CollapseWindow(WindowRef window, bool collapse) {
  WindowRecord* record = LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  if ((record->attributes & kWindowCollapseBoxAttribute) == 0) return errUnsupportedWindowAttributesForClass;
  // Asking for the state the window already has causes no damage and no update.
  if (record->collapsed == collapse) return noErr;
  record->collapsed = collapse;
  if (record->visible) wshost::DamageGlobal(record->Structure());
  wshost::ScheduleUpdate();
  return noErr;
}

bool IsWindowCollapsed(WindowRef window) {
  const WindowRecord* record = LiveWindow(window);
  return record != nullptr && record->collapsed;
}

bool IsWindowCollapsable(WindowRef window) {
  const WindowRecord* record = LiveWindow(window);
  return record != nullptr && (record->attributes & kWindowCollapseBoxAttribute) != 0;
}
