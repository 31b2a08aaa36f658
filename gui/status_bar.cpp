// The status-bar model: parts, their texts and progress values, kept for
// the shell's status window, which paints them.
#include "status_bar.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "WinServices.h"
#include "WinWindowCalls.h"
#include "game_memory.h"

namespace {

// These pixels are added to the separator image's width, so parts stay three pixels apart even
// when there is no image.
constexpr int kPartGap = 3;  // beside the separator image
// RDW_UPDATENOW has the window painted before RedrawWindow returns, so a progress bar moves even
// while the caller keeps its thread busy and handles no messages.
constexpr UINT kRedrawAtOnce = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_UPDATENOW;
constexpr std::int16_t kDefaultProgressMaximum = 100;
constexpr std::int16_t kDefaultProgressStep = 5;

// One window serves every model. The window argument of the status calls is only tested for null;
// redrawing goes here, and Redraw does nothing while this is null.
HWND gShellStatusWindow = nullptr;

void Redraw(UINT flags) {
  if (gShellStatusWindow != nullptr) RedrawWindow(gShellStatusWindow, nullptr, nullptr, flags);
}

int SeparatorWidth() {
  const tag_CWINSTDATA* defaults = cwInstData();
  const BITMAPINFOHEADER* separator = defaults != nullptr ? defaults->statusLook.separator : nullptr;
  return separator != nullptr ? separator->biWidth : 0;
}

// Slots are tested against null before anything has been written to them, and a new part counts as
// empty text, so this code relies on memAlloc_rel returning zeroed memory.
tag_STATUSPART* NewPart() { return static_cast<tag_STATUSPART*>(memAlloc_rel(sizeof(tag_STATUSPART), 0)); }

// The part a text call means (255 stands for part 0), or null when it is
// not one of the bar's parts.
tag_STATUSPART* TextPart(const tag_STATUSBAR& status, WPARAM part) {
  if (part == kStatusFirstPartAlias) part = 0;
  return part < status.count ? status.parts[part] : nullptr;
}

// The type test guards the union: without it the characters of a text part would be read and
// overwritten as progress numbers. The alias 255 has no meaning here and fails the count test.
tag_STATUSPART* ProgressPart(const tag_STATUSBAR& status, WPARAM part) {
  tag_STATUSPART* found = part < status.count ? status.parts[part] : nullptr;
  return found != nullptr && found->dataType == kStatusProgress ? found : nullptr;
}

// Clearing the whole union suits both readings: an empty string as text, zero in every field as
// progress.
void EmptyData(tag_STATUSPART& part) { std::memset(&part.data, 0, sizeof part.data); }

}  // namespace

HWND statusSetShellWindow(HWND window) { return std::exchange(gShellStatusWindow, window); }
HWND statusShellWindow() { return gShellStatusWindow; }

tag_STATUSBAR* status_Create() {
  auto* status = static_cast<tag_STATUSBAR*>(memAlloc_rel(sizeof(tag_STATUSBAR), 0));
  if (status == nullptr) return nullptr;
  status->parts[0] = NewPart();
  if (status->parts[0] == nullptr) {
    memFree_rel(status);
    return nullptr;
  }
  status->count = 1;
  return status;
}

int status_Destroy(tag_STATUSBAR* status) {
  if (status == nullptr) return 0;
  // Every slot: parts dropped by a smaller part count stay allocated.
  for (tag_STATUSPART* part : status->parts) memFree_rel(part);
  memFree_rel(status);
  return 1;
}

// Call this before status_SetParts, which starts the first part at the left edge stored here. A
// later call moves the bar's rectangle but does not lay the parts out again.
int status_Size(tag_STATUSBAR* status, const RECT* rect) {
  if (status == nullptr || rect == nullptr) return 0;
  status->rect = CWMENURECT{static_cast<std::int16_t>(rect->left), static_cast<std::int16_t>(rect->top),
                            static_cast<std::int16_t>(rect->right), static_cast<std::int16_t>(rect->bottom)};
  return 1;
}

int status_Paint(HDC, tag_STATUSBAR*, const tag_STATUSDRAW*) { return 1; }

LRESULT status_SetParts(HWND window, tag_STATUSBAR* status, WPARAM count, const int* edges) {
  if (window == nullptr || status == nullptr || edges == nullptr || count < 1 || count > kStatusMaxParts) return 0;
  // All parts are allocated before the count or the layout changes, so a failed allocation leaves
  // the bar as it was. Parts already made stay in their slots and are reused by the next call.
  for (WPARAM index = 0; index < count; ++index) {
    if (status->parts[index] == nullptr) status->parts[index] = NewPart();
    if (status->parts[index] == nullptr) return 0;
  }
  status->count = static_cast<std::uint32_t>(count);
  int x = status->rect.left;
  // With the bar's left at 0, a separator 2 wide and edges 100, 200, -1, the gap is 5: the parts
  // start at 0, 105 and 205 with widths 100, 95 and -1.
  const int gap = SeparatorWidth() + kPartGap;
  for (WPARAM index = 0; index < count; ++index) {
    tag_STATUSPART& part = *status->parts[index];
    part.left = x;
    // The -1 is kept as a mark and resolved in status_GetRect, so the last part follows the bar's
    // size. It belongs in the last place, because the next start is computed from the edge itself.
    part.width = edges[index] == -1 ? -1 : edges[index] - x;
    x = edges[index] + gap;
  }
  Redraw(RDW_INVALIDATE);
  return 1;
}

LRESULT status_GetParts(HWND window, tag_STATUSBAR* status, WPARAM n, int* edges) {
  if (window == nullptr || status == nullptr || edges == nullptr || n < 1 || n > kStatusMaxParts) return 0;
  // Entries of the array past the returned number are not written.
  const WPARAM shown = std::min<WPARAM>(n, status->count);
  for (WPARAM index = 0; index < shown; ++index) {
    // A part of fixed width gives back the edge it was set with: 105 + 95 = 200.
    if (const tag_STATUSPART* part = status->parts[index]) edges[index] = part->left + part->width;
  }
  return static_cast<LRESULT>(shown);
}

LRESULT status_SetText(HWND window, tag_STATUSBAR* status, WPARAM part, const char* text) {
  if (window == nullptr || status == nullptr || status->count == 0) return 0;
  if (part == kStatusAllParts) {
    // Progress parts keep their values: they hold no text to empty.
    for (std::uint32_t index = 0; index < status->count; ++index) {
      tag_STATUSPART* each = status->parts[index];
      if (each != nullptr && each->dataType != kStatusProgress) EmptyData(*each);
    }
    Redraw(RDW_INVALIDATE);
    return 0;
  }
  tag_STATUSPART* target = TextPart(*status, part);
  if (target == nullptr) return 0;
  if (text == nullptr) target->data.text[0] = '\0';
  else lstrcpynA(target->data.text, text, kStatusTextSize);
  Redraw(RDW_INVALIDATE);
  return 1;
}

LRESULT status_GetText(HWND window, tag_STATUSBAR* status, WPARAM part, char* buffer) {
  if (window == nullptr || status == nullptr || buffer == nullptr) return 0;
  const tag_STATUSPART* source = TextPart(*status, part);
  if (source == nullptr) return 0;
  lstrcpynA(buffer, source->data.text, kStatusTextSize);
  return 1;
}

LRESULT status_GetTextLength(HWND window, tag_STATUSBAR* status, WPARAM part) {
  if (window == nullptr || status == nullptr) return 0;
  const tag_STATUSPART* source = TextPart(*status, part);
  // The bound keeps the scan inside the part's text array.
  return source != nullptr ? static_cast<LRESULT>(strnlen(source->data.text, kStatusTextSize)) : 0;
}

LRESULT status_SetPartDataType(HWND window, tag_STATUSBAR* status, WPARAM part, LPARAM type) {
  // The test against kStatusMaxParts comes before the slot is read and keeps the index inside the
  // array. Part 0 is refused and so keeps the type it was created with.
  if (window == nullptr || status == nullptr || type == 0 || part == 0 || part >= kStatusMaxParts ||
      part > status->count || status->parts[part] == nullptr) {
    return 0;
  }
  tag_STATUSPART& target = *status->parts[part];
  target.dataType = static_cast<std::int32_t>(type);
  // Setting a type again also resets the part's data. A type other than these two is stored and
  // the data left alone.
  if (type == kStatusText) EmptyData(target);
  if (type == kStatusProgress) {
    EmptyData(target);
    target.data.progress.maximum = kDefaultProgressMaximum;
    target.data.progress.step = kDefaultProgressStep;
  }
  Redraw(RDW_INVALIDATE);
  return 1;
}

LRESULT status_SetProgressRange(HWND window, tag_STATUSBAR* status, WPARAM part, LPARAM range) {
  if (window == nullptr || status == nullptr) return 0;
  tag_STATUSPART* target = ProgressPart(*status, part);
  if (target == nullptr) return 0;
  auto& progress = target->data.progress;
  // Both halves pass through an unsigned 16-bit type, or the sign of a negative minimum would
  // spill into the maximum. The range -10 to 100 comes back as 0x0064FFF6.
  const LRESULT previous = static_cast<LRESULT>(static_cast<std::uint16_t>(progress.minimum) |
                                                (static_cast<std::uint32_t>(static_cast<std::uint16_t>(progress.maximum)) << 16));
  // Each half is read as a signed number, so 0xFFF6 becomes -10.
  progress.minimum = static_cast<std::int16_t>(range & 0xFFFF);
  progress.maximum = static_cast<std::int16_t>((range >> 16) & 0xFFFF);
  return previous;
}

LRESULT status_SetProgressPos(HWND window, tag_STATUSBAR* status, WPARAM part, LPARAM position) {
  if (window == nullptr || status == nullptr) return 0;
  tag_STATUSPART* target = ProgressPart(*status, part);
  if (target == nullptr) return 0;
  auto& progress = target->data.progress;
  // The check uses the full value before it is narrowed: 65541 is refused instead of being cut to
  // 5.
  if (position < progress.minimum || position > progress.maximum) return -1;
  const LRESULT previous = progress.position;
  progress.position = static_cast<std::int16_t>(position);
  Redraw(kRedrawAtOnce);
  return previous;
}

LRESULT status_GetRect(HWND window, tag_STATUSBAR* status, WPARAM part, RECT* rect) {
  if (window == nullptr || status == nullptr || rect == nullptr || part >= status->count) return 0;
  const tag_STATUSPART* source = status->parts[part];
  if (source == nullptr) return 0;
  // A part that extends to the end of the bar ends where the bar does.
  const LONG right = source->width == -1 ? status->rect.right : source->left + source->width;
  *rect = RECT{source->left, status->rect.top, right, status->rect.bottom};
  return 1;
}
