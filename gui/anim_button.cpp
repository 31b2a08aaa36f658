/*
 * Runs a window class whose procedure turns mouse, timer and paint messages into flag changes and
 * image choices on a record kept per window. WM_NCCREATE fills the record from the caption,
 * WM_CREATE loads its images and WM_DESTROY frees them. Hit testing steers the rest: it compares
 * the cursor with the mask, starts and stops the hover timer, and takes or gives up the mouse
 * capture. Frame images pass between a button's record and a cache shared by the class, with one
 * owner at a time. The cache, archive indexes and capture holder sit in one global behind a lock
 * that RegisterAnimButton sets up, so registration has to come before the first button.
 */
#include "anim_button.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>

#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "dib.h"
#include "dib_display.h"
#include "game_memory.h"

namespace {

constexpr const char* kClassName = "AnimButton";
constexpr std::size_t kCaptionBufferSize = 1024;
constexpr std::size_t kLongestItemName = kDatItemNameSize - 1;
constexpr std::size_t kLongestPattern = kAbPatternSize - 1;
// Numbers in a caption are read up to this size.
constexpr long kLargestCaptionNumber = 1000000;
// Two digits of width are the most a zero-padded number can ask for.
constexpr std::size_t kLongestWidth = 2;
constexpr UINT kRedrawNow = RDW_INVALIDATE | RDW_UPDATENOW;
// Unlike kRedrawNow, this leaves the painting to a later WM_PAINT, so several changes in a row can
// share one repaint.
constexpr UINT kRedrawLater = RDW_INVALIDATE | RDW_ERASE;

// One slot of the frame cache: the frame image of the buttons whose
// pattern and archive make the key.
struct CachedFrame {
  std::string key;
  // Owned by the slot. It can be null while the key is still set, after stopHovering has taken the
  // image out, so a lookup has to check both.
  BITMAPINFOHEADER* image = nullptr;
};

// What all animated buttons share, guarded by the lock.
struct _ABCLASSINFO {
  // A critical section may be entered again by the thread that holds it. onHitTest relies on this:
  // it holds the lock while updateCapture calls abReleaseCapture, which locks again.
  CRITICAL_SECTION lock{};
  // Tells whether the lock is initialised, so that registering sets it up once and unregistering
  // without it does nothing.
  bool lockReady = false;
  // The archive indexes loaded so far, by index path.
  std::map<std::string, _DATFILE_HEADER*> indexes;
  HWND captureHolder = nullptr;
  std::array<CachedFrame, kAbCacheFrames> cache;
};
_ABCLASSINFO abClassInfo;

class ClassLock {
 public:
  ClassLock() { EnterCriticalSection(&abClassInfo.lock); }
  ~ClassLock() { LeaveCriticalSection(&abClassInfo.lock); }
  ClassLock(const ClassLock&) = delete;
  ClassLock& operator=(const ClassLock&) = delete;
};

bool isBlank(char c) { return c == ' '; }
// A value has no quoting, so it cannot contain a space or a closing brace. A tab is not a blank
// here and stays part of the value.
bool endsValue(char c) { return isBlank(c) || c == '}'; }

// A decimal number with an optional sign, held within the caption limit.
int captionNumber(std::string_view text) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative || (!text.empty() && text[0] == '+')) ++at;
  long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Limiting at each digit keeps the sum far from overflow: the largest intermediate value is
    // 1000000 * 10 + 9. Reading stops at the first other character, so "12x" gives 12 and "x"
    // gives 0.
    value = std::min(value * 10 + (text[at] - '0'), kLargestCaptionNumber);
  }
  return static_cast<int>(negative ? -value : value);
}

// An entry that occurs twice overwrites the earlier one, so the last wins. The letters are
// case-sensitive.
void applyEntry(AbCaption& caption, char letter, std::string_view value) {
  switch (letter) {
    case 'n': caption.pattern = std::string(value.substr(0, kLongestPattern)); break;
    case 'r': caption.frameRate = captionNumber(value); break;
    case '#': caption.frameCount = captionNumber(value); break;
    case 'd': caption.archiveName = std::string(value); break;
    default: break;  // p and s place the window; others mean nothing
  }
}

// The one number conversion of a pattern: where it starts, how long it is
// and the width it pads to with zeros.
struct Conversion {
  std::size_t start = std::string_view::npos;
  std::size_t length = 0;
  std::size_t width = 0;
};

// "%d" or "%0" with one or two digits and "d" at the position.
bool conversionAt(std::string_view pattern, std::size_t at, Conversion& found) {
  std::size_t next = at + 1;
  std::size_t width = 0;
  // Width needs the leading zero: "%5d" is rejected because 5 is neither 0 nor d, "%0d" because no
  // digit follows the zero, and "%0123d" because it has three.
  if (next < pattern.size() && pattern[next] == '0') {
    std::size_t digits = 0;
    for (++next; next < pattern.size() && pattern[next] >= '0' && pattern[next] <= '9'; ++next, ++digits) {
      width = width * 10 + static_cast<std::size_t>(pattern[next] - '0');
    }
    if (digits == 0 || digits > kLongestWidth) return false;
  }
  if (next >= pattern.size() || pattern[next] != 'd') return false;
  // The length runs from the % through the d: "%02d" gives length 4 and width 2, "%d" gives length
  // 2 and width 0.
  found = {at, next + 1 - at, width};
  return true;
}

Conversion firstConversion(std::string_view pattern) {
  Conversion found;
  // A % that starts no conversion is passed over. In "50%_%d" the one at position 2 fails and the
  // one at position 4 is found. With no match, start stays npos.
  for (std::size_t at = pattern.find('%'); at != std::string_view::npos; at = pattern.find('%', at + 1)) {
    if (conversionAt(pattern, at, found)) break;
  }
  return found;
}

// The mask pixel at the point as the 16 bits starting at its first byte,
// most significant first, compared with the key of the mask's depth.
bool isOpaque(const std::uint8_t* pixel, unsigned int bitCount) {
  switch (bitCount) {
    case 8: return pixel[0] != 0;
    case 16: {
      std::uint16_t word;
      // Copying the bytes avoids an aligned 16-bit read from an address that may not be aligned.
      std::memcpy(&word, pixel, sizeof word);
      return word != 0xFC1F;
    }
    // The third byte of the pixel plays no part in the comparison.
    case 24: return !(pixel[0] == 0x00 && pixel[1] == 0xFF);
    case 32: {
      std::uint32_t word;
      std::memcpy(&word, pixel, sizeof word);
      return (word >> 16) != 0xFFFF;
    }
    // A mask of another depth counts as transparent everywhere, so such a button does not react to
    // hovering or pressing.
    default: return false;
  }
}

// The line break keeps the two parts apart. Without it a path ending in "a" with pattern "bc" and
// a path ending in "ab" with pattern "c" could give the same key.
std::string cacheKey(const _ANIMBUTTON& record) { return std::string(record.dataPath) + '\n' + record.pattern; }

BITMAPINFOHEADER* loadImage(const _ANIMBUTTON& record, const std::string& name) {
  // abFrameItemName returns an empty name when the result would be too long; that ends here as a
  // missing image.
  if (name.empty()) return nullptr;
  BITMAPINFOHEADER* image = datLoadBitmap(record.indexPath, record.dataPath, name.c_str(), record.index, nullptr);
  // An item that is not a bitmap comes back as stored: never drawn.
  if (image != nullptr && !dibFitsBlock(image, memSize_rel(image))) {
    datUnloadItem(image);
    return nullptr;
  }
  return image;
}

// Bypasses the cache: the caller owns the returned image and has to unload it or hand it to a
// slot.
BITMAPINFOHEADER* loadFrame(_ANIMBUTTON& record, int frame) {
  const std::string name = abFrameItemName(record.pattern, frame);
  std::snprintf(record.nameBuffer, sizeof record.nameBuffer, "%s", name.c_str());
  return loadImage(record, name);
}

// Stores the image in the slot under the key; a different image there goes.
void fillSlot(CachedFrame& slot, std::string key, BITMAPINFOHEADER* image) {
  // The comparison keeps an image that is already in the slot from being unloaded just before it
  // is stored again.
  if (slot.image != image) datUnloadItem(slot.image);
  slot = {std::move(key), image};
}

// The cached image of the frame for the button, loaded into its slot when
// the slot holds another button's frame or none.
BITMAPINFOHEADER* abGetButtonFrame(_ANIMBUTTON& record, int frame) {
  // Callers hold the class lock, since this may unload another button's frame. Buttons with
  // different keys compete for the same slot, while those with equal keys share the image. The
  // returned pointer still belongs to the slot.
  CachedFrame& slot = abClassInfo.cache[static_cast<std::size_t>(frame) % kAbCacheFrames];
  std::string key = cacheKey(record);
  if (slot.image != nullptr && slot.key == key) return slot.image;
  // A failed load leaves a null image under the key, so the next request tries again.
  fillSlot(slot, std::move(key), loadFrame(record, frame));
  return slot.image;
}

// The index of the button's archive, loaded once for every button naming
// that archive.
_DATFILE_HEADER* sharedIndex(const char* indexPath) {
  if (*indexPath == '\0') return nullptr;
  const auto found = abClassInfo.indexes.find(indexPath);
  if (found != abClassInfo.indexes.end()) return found->second;
  _DATFILE_HEADER* index = datLoadFileIndex(indexPath);
  // A failed load is not recorded, so the next button naming the archive tries again. The map owns
  // the index and the records just borrow it.
  if (index != nullptr) abClassInfo.indexes.emplace(indexPath, index);
  return index;
}

// The archive paths: the data folder, a backslash, the name and the
// extension; left empty when the name is empty, names a folder besides the
// file (the archives live in the data folder itself), or the path does not
// fit.
void setArchivePaths(_ANIMBUTTON& record, const std::string& archiveName) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (archiveName.empty() || archiveName.find_first_of("\\/:") != std::string::npos || defaults == nullptr) return;
  // The bounded length copes with a folder name that fills its array without a terminator.
  const std::string base = std::string(defaults->dataFolder, strnlen(defaults->dataFolder, sizeof defaults->dataFolder)) +
                           '\\' + archiveName;
  // Both extensions have four characters, so one test serves both paths. A base of 255 characters
  // gives 259 and still leaves room for the terminator; 256 is refused.
  if (base.size() + std::strlen(".idx") >= kAbPathSize) return;
  std::snprintf(record.indexPath, sizeof record.indexPath, "%s.idx", base.c_str());
  std::snprintf(record.dataPath, sizeof record.dataPath, "%s.dat", base.c_str());
}

// The signed 16-bit coordinates of a screen point, relative to the
// window's top-left corner.
POINT windowRelative(HWND window, LPARAM screenPoint) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // The signed cast matters on a monitor left of or above the primary one: 0xFFF6 is -10, not
  // 65526. With the window's left edge at -100 the result is 90.
  const auto x = static_cast<std::int16_t>(screenPoint & 0xFFFF);
  const auto y = static_cast<std::int16_t>((screenPoint >> 16) & 0xFFFF);
  return POINT{x - rect.left, y - rect.top};
}

// False without a mask, so a button whose mask failed to load ignores presses.
bool onShape(const _ANIMBUTTON& record, POINT point) { return abPointOnMask(record.maskImage, point.x, point.y); }

void takeCapture(HWND window, _ANIMBUTTON& record) {
  abClassInfo.captureHolder = window;
  guiSetCapture(window);
  record.flags |= kAbHoldsCapture;
}

// The mouse left the shape while the frames ran: the animation stops and
// the button holds its first frame again, taken from the cache when there.
void stopHovering(HWND window, _ANIMBUTTON& record) {
  record.flags &= ~kAbHovering;
  KillTimer(window, kAbHoverTimer);
  // Reset before the reload, so that the next hover starts from the same first frame the button
  // now holds.
  record.frame = 0;
  CachedFrame& slot = abClassInfo.cache[0];
  std::string key = cacheKey(record);
  datUnloadItem(record.currentImage);
  if (slot.image != nullptr && slot.key == key) {
    record.currentImage = slot.image;
    // Ownership moves from the slot to the record. The slot must forget the image, or both would
    // unload it later. Another hovering button with this key loads the frame afresh when it needs
    // it.
    slot = {std::move(key), nullptr};
  } else {
    record.currentImage = loadFrame(record, 0);
  }
}

// The mouse came onto the shape: the button's own frame joins the cache and
// the frame timer starts.
void startHovering(HWND window, _ANIMBUTTON& record) {
  record.flags |= kAbHovering;
  CachedFrame& slot = abClassInfo.cache[static_cast<std::size_t>(record.frame) % kAbCacheFrames];
  std::string key = cacheKey(record);
  if (record.currentImage != nullptr) {
    if (slot.image != nullptr && slot.key == key) {
      datUnloadItem(record.currentImage);  // the same frame is cached already
    } else {
      fillSlot(slot, std::move(key), record.currentImage);
    }
    // With no image of its own, the button makes onPaint ask the cache for the current frame
    // number, which is how the timer's steps become visible.
    record.currentImage = nullptr;
  }
  SetTimer(window, kAbHoverTimer, abFrameInterval(record.frameRate), nullptr);
}

// The answer is the default hit test's, so capture follows the window's area and not the mask. A
// capture held by another animated button is ended first, and this one can then take it. When the
// cursor is outside, capture is given up unless the press is still pending, because the release of
// the mouse button must still reach this window.
void updateCapture(HWND window, _ANIMBUTTON& record, LRESULT answer) {
  const HWND holder = abClassInfo.captureHolder;
  if (holder != nullptr && holder != window) {
    abReleaseCapture(holder);
    record.flags &= ~kAbPressedAway;
  }
  if (abClassInfo.captureHolder == nullptr) {
    if (answer != 0) takeCapture(window, record);
  } else if (answer == 0 && (record.flags & kAbPressedAway) == 0) {
    abReleaseCapture(window);
  }
}

LRESULT onHitTest(HWND window, WPARAM wParam, LPARAM lParam) {
  const ClassLock lock;
  const LRESULT answer = DefWindowProcA(window, WM_NCHITTEST, wParam, lParam);
  _ANIMBUTTON* record = abRecord(window);
  if (record == nullptr || record->maskImage == nullptr) return answer;
  const bool over = onShape(*record, windowRelative(window, lParam));
  if (!over) {
    // Comparing the flags afterwards limits the redraw to real changes; otherwise each mouse move
    // off the shape would repaint the button.
    const std::int32_t before = record->flags;
    if ((record->flags & kAbHovering) != 0) stopHovering(window, *record);
    // This has to happen before updateCapture, which keeps the capture outside the window just
    // when the pressed-away flag is set.
    if ((record->flags & kAbPressed) != 0) record->flags = (record->flags & ~kAbPressed) | kAbPressedAway;
    if (record->flags != before) RedrawWindow(window, nullptr, nullptr, kRedrawLater);
  }
  updateCapture(window, *record, answer);
  if (over) {
    if ((record->flags & kAbPressedAway) != 0) {
      // Returning with the mouse button still down makes it a press again. Leaving had cleared the
      // hover flag, so a later hit test on the shape restarts the animation.
      record->flags = (record->flags & ~kAbPressedAway) | kAbPressed;
      RedrawWindow(window, nullptr, nullptr, kRedrawLater);
    } else if ((record->flags & kAbHovering) == 0) {
      startHovering(window, *record);
    }
  }
  return answer;
}

// One frame on: the hover animation steps through the frames while the
// cursor stays on the shape and the button is not pressed.
void onTimer(HWND window) {
  const ClassLock lock;
  _ANIMBUTTON* record = abRecord(window);
  if (record == nullptr || record->maskImage == nullptr) return;
  // The timer goes on running during a press, but the frame number stands still.
  if ((record->flags & (kAbPressed | kAbPressedAway)) != 0) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  RECT rect{};
  GetWindowRect(window, &rect);
  if (!onShape(*record, POINT{cursor.x - rect.left, cursor.y - rect.top})) return;
  // With 8 frames, 7 is followed by 0. A count of 0 is treated as 1 and stays on frame 0.
  record->frame = (record->frame + 1) % abShownFrames(record->frameCount);
  // When the frame cannot be loaded the previous picture stays on screen, though the frame number
  // has moved on.
  if (abGetButtonFrame(*record, record->frame) != nullptr) RedrawWindow(window, nullptr, nullptr, kRedrawNow);
}

// The client point of a mouse message, its coordinates unsigned 16-bit.
POINT clientPoint(LPARAM lParam) {
  return POINT{static_cast<LONG>(lParam & 0xFFFF), static_cast<LONG>((lParam >> 16) & 0xFFFF)};
}

// A client point relative to the window's top-left corner.
POINT clientToWindow(HWND window, POINT point) {
  RECT rect{};
  GetWindowRect(window, &rect);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // The mask is measured from the window's corner, not the client area's. With the window at (100,
  // 50) and the client origin at (103, 72), client point (5, 5) becomes (8, 27).
  return POINT{point.x + origin.x - rect.left, point.y + origin.y - rect.top};
}

LRESULT onButtonDown(HWND window, LPARAM lParam) {
  const ClassLock lock;
  _ANIMBUTTON* record = abRecord(window);
  if (record != nullptr && onShape(*record, clientToWindow(window, clientPoint(lParam)))) {
    record->flags |= kAbPressed | kAbClicked;
    RedrawWindow(window, nullptr, nullptr, kRedrawNow);
  }
  return 0;
}

LRESULT onButtonUp(HWND window, LPARAM lParam) {
  _ANIMBUTTON* record = abRecord(window);
  if (record == nullptr) return 0;
  // A press that left the shape had this flag exchanged for the pressed-away one by onHitTest, so
  // its release sends no command and just ends the capture below.
  if ((record->flags & kAbPressed) != 0) {
    record->flags &= ~kAbPressed;
    if (onShape(*record, clientToWindow(window, clientPoint(lParam)))) {
      const auto id = static_cast<WPARAM>(GetWindowLongA(window, GWL_ID) & 0xFFFF);
      // The high word of the id parameter is 0, which is BN_CLICKED. Posting returns without
      // running the parent's handler, so a handler that destroys the button cannot free the record
      // while the lines below still use it.
      PostMessageA(GetParent(window), WM_COMMAND, id, reinterpret_cast<LPARAM>(window));
    }
  } else if (abCaptureHolder() == window) {
    abReleaseCapture(window);
  }
  record->flags &= ~kAbPressedAway;
  RedrawWindow(window, nullptr, nullptr, kRedrawNow);
  return 0;
}

LRESULT onNcCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  // The default handling stores the window text that is read back below.
  const LRESULT answer = DefWindowProcA(window, WM_NCCREATE, wParam, lParam);
  if (answer == 0) return answer;
  auto* record = static_cast<_ANIMBUTTON*>(memAlloc_rel(sizeof(_ANIMBUTTON), 0));
  // The window is still created without a record, which is why the other handlers test abRecord
  // for null.
  if (record == nullptr) return answer;
  ccAdjustControlPositionFromName(window);
  char caption[kCaptionBufferSize] = {};
  GetWindowTextA(window, caption, static_cast<int>(sizeof caption));
  const AbCaption parsed = abParseCaption(caption);
  std::snprintf(record->pattern, sizeof record->pattern, "%s", parsed.pattern.c_str());
  record->frameRate = parsed.frameRate;
  record->frameCount = parsed.frameCount;
  setArchivePaths(*record, parsed.archiveName);
  // Attached once it is filled, so messages that arrive during the steps above find no record
  // instead of a partly built one.
  SetWindowLongA(window, 0, reinterpret_cast<LONG_PTR>(record));
  if (GetClassLongA(window, 0) == 0) SetClassLongA(window, 0, reinterpret_cast<LONG_PTR>(&abClassInfo));
  return answer;
}

LRESULT onCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  const LRESULT answer = DefWindowProcA(window, WM_CREATE, wParam, lParam);
  _ANIMBUTTON* record = abRecord(window);
  if (record == nullptr) return answer;
  const ClassLock lock;
  // The index comes first because each image load below passes it on.
  record->index = sharedIndex(record->indexPath);
  // Frame 0 is loaded for this button alone; it enters the shared cache when the hovering starts.
  record->currentImage = loadFrame(*record, 0);
  record->offImage = loadImage(*record, abStateItemName(record->pattern, "_off.bmp"));
  record->maskImage = loadImage(*record, abStateItemName(record->pattern, "_mask.bmp"));
  record->clickImage = loadImage(*record, abStateItemName(record->pattern, "_click.bmp"));
  return answer;
}

void onDestroy(HWND window) {
  _ANIMBUTTON* record = abRecord(window);
  if (record == nullptr) return;
  // Must precede the freeing, since abReleaseCapture changes flags in the record.
  if (abCaptureHolder() == window) abReleaseCapture(window);
  const ClassLock lock;
  for (BITMAPINFOHEADER* image : {record->offImage, record->currentImage, record->clickImage, record->maskImage}) {
    datUnloadItem(image);
  }
  const std::string key = cacheKey(*record);
  for (CachedFrame& slot : abClassInfo.cache) {
    // This also empties slots that another button with the same pattern and archive is using; that
    // button reloads its frames on the next request. The archive index stays loaded for later
    // buttons until UnRegisterAnimButton.
    if (slot.key == key) fillSlot(slot, {}, nullptr);
  }
  // Cleared before the memory goes, so that a later message finds no record.
  SetWindowLongA(window, 0, 0);
  memFree_rel(record);
}

void onPaint(HWND window) {
  PAINTSTRUCT paint{};
  // BeginPaint and EndPaint run even without a record, because they validate the update region;
  // otherwise WM_PAINT would keep coming.
  const HDC dc = BeginPaint(window, &paint);
  _ANIMBUTTON* record = abRecord(window);
  if (record != nullptr && record->offImage != nullptr) {
    BITMAPINFOHEADER* image = record->currentImage;
    if ((record->flags & kAbPressedAway) == 0 && (record->flags & kAbPressed) != 0) image = record->clickImage;
    // Reached while hovering, when the record holds no image, and also when a pressed button has
    // no click image; both then show the current animation frame.
    if (image == nullptr && (record->flags & kAbPressedAway) == 0) {
      const ClassLock lock;
      image = abGetButtonFrame(*record, record->frame);
    }
    if (image != nullptr) dibDisplayRGB(dc, 0, 0, image->biWidth, image->biHeight, 0, 0, image);
  }
  EndPaint(window, &paint);
}

}  // namespace

AbCaption abParseCaption(std::string_view caption) {
  AbCaption parsed;
  // Without an opening brace the position is npos, the loop does not run and the defaults are
  // returned.
  std::size_t at = caption.find('{');
  while (at < caption.size()) {
    const char c = caption[at];
    if (c == '}') break;
    if (c == '{' || isBlank(c)) {
      ++at;
      continue;
    }
    // An entry is one character directly followed by a colon. In "{n:star%02d.bmp r:12}" the n is
    // at 1, its value runs from 3 up to the blank at 15, and scanning resumes there. A word such
    // as "ab:5" is skipped whole, so its "b:5" is not mistaken for an entry.
    const bool entry = at + 1 < caption.size() && caption[at + 1] == ':';
    const std::size_t valueStart = entry ? at + 2 : at;
    std::size_t end = valueStart;
    while (end < caption.size() && !endsValue(caption[end])) ++end;
    if (entry) applyEntry(parsed, c, caption.substr(valueStart, end - valueStart));
    at = end;
  }
  return parsed;
}

std::string abFrameItemName(std::string_view pattern, int frame) {
  const Conversion conversion = firstConversion(pattern);
  std::string name(pattern.substr(0, conversion.start));
  if (conversion.start != std::string_view::npos) {
    std::string number = std::to_string(frame);
    // For "star%02d.bmp", frame 3 gives "star03.bmp" and frame 12 "star12.bmp". The width is a
    // minimum, so longer numbers are not cut. A pattern without a conversion names the same item
    // for each frame.
    if (number.size() < conversion.width) number.insert(0, conversion.width - number.size(), '0');
    name += number;
    name += pattern.substr(conversion.start + conversion.length);
  }
  // An empty result is used instead of a shortened name, which could match a different item.
  if (name.size() > kLongestItemName) return {};
  return name;
}

std::string abStateItemName(std::string_view pattern, std::string_view suffix) {
  // Cuts at the first % even when it starts no conversion: "50%_%02d.bmp" gives "50_off.bmp",
  // while its frame 3 is "50%_03.bmp". Without any % the name is the bare suffix.
  const std::size_t cut = pattern.find('%');
  return std::string(pattern.substr(0, cut == std::string_view::npos ? 0 : cut)) + std::string(suffix);
}

UINT abFrameInterval(int frameRate) {
  const int rate = frameRate > 0 ? frameRate : kAbDefaultFrameRate;
  // Integer division rounds down: 12 frames a second give 83 ms. Rates above 1000 would give 0 and
  // are raised to 1.
  return static_cast<UINT>(std::max(1000 / rate, 1));
}

// The lower bound keeps the divisor in onTimer from being 0, and the upper one gives each frame of
// a button its own cache slot.
int abShownFrames(int frameCount) { return std::clamp(frameCount, 1, kAbCacheFrames); }

bool abPointOnMask(const BITMAPINFOHEADER* mask, int x, int y) {
  if (mask == nullptr) return false;
  const std::uint8_t* pixel = dibGetPixelAddress(const_cast<BITMAPINFOHEADER*>(mask), x, y);
  return pixel != nullptr && isOpaque(pixel, mask->biBitCount);
}

_ANIMBUTTON* abRecord(HWND window) { return reinterpret_cast<_ANIMBUTTON*>(GetWindowLongA(window, 0)); }

HWND abCaptureHolder() { return abClassInfo.captureHolder; }

HWND abReleaseCapture(HWND window) {
  const ClassLock lock;
  const HWND holder = abClassInfo.captureHolder;
  if (holder == nullptr) return nullptr;
  // Cleared before guiReleaseCapture, so that a WM_CAPTURECHANGED arriving during that call finds
  // no holder and does not release a second time.
  abClassInfo.captureHolder = nullptr;
  if (_ANIMBUTTON* record = abRecord(holder)) record->flags &= ~kAbHoldsCapture;
  // The window passed in need not be the holder. The capture ends either way, and both records
  // lose the flag.
  if (window != holder) {
    if (_ANIMBUTTON* record = abRecord(window)) record->flags &= ~kAbHoldsCapture;
  }
  guiReleaseCapture();
  return holder;
}

int abLoadedIndexCount() { return static_cast<int>(abClassInfo.indexes.size()); }

LRESULT CALLBACK animButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: return onNcCreate(window, wParam, lParam);
    case WM_CREATE: return onCreate(window, wParam, lParam);
    case WM_DESTROY:
      // Stopped first, so that no further ticks are generated for a record about to be freed.
      KillTimer(window, kAbHoverTimer);
      DefWindowProcA(window, message, wParam, lParam);
      onDestroy(window);
      return 0;
    case WM_KILLFOCUS:
      // wParam is the window that gains the focus.
      if (reinterpret_cast<HWND>(wParam) != window) {
        if (_ANIMBUTTON* record = abRecord(window)) record->flags &= ~kAbClicked;
      }
      return 0;
    case WM_SHOWWINDOW:
      // A hidden button must not go on holding the mouse.
      if (wParam == 0 && abCaptureHolder() == window) abReleaseCapture(window);
      return 0;
    case WM_WINDOWPOSCHANGING: {
      const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
      // Without SWP_NOZORDER the stacking order may change, and the button gives up its capture
      // before that happens.
      if (position != nullptr && (position->flags & SWP_NOZORDER) == 0 && abCaptureHolder() == window) {
        abReleaseCapture(window);
      }
      return 0;
    }
    case WM_PAINT: onPaint(window); return 0;
    case WM_NCHITTEST: return onHitTest(window, wParam, lParam);
    case WM_TIMER:
      if (wParam == kAbHoverTimer) onTimer(window);
      return 0;
    case WM_LBUTTONDOWN: return onButtonDown(window, lParam);
    case WM_LBUTTONUP: return onButtonUp(window, lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP: {
      UINT clientMessage = message;
      // Rewrites the message and both parameters in place for the client area; sending the result
      // back to this window brings it to onButtonDown or onButtonUp.
      convertNCMouseMessageToNonNC(window, &clientMessage, &wParam, &lParam);
      return SendMessageA(window, clientMessage, wParam, lParam);
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != window && abCaptureHolder() == window) abReleaseCapture(window);
      return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

ATOM RegisterAnimButton(HINSTANCE instance) {
  WNDCLASSA record{};
  // CS_GLOBALCLASS lets other modules, and the dialogs they create, use the class by name.
  record.style = CS_DBLCLKS | CS_GLOBALCLASS;
  record.lpfnWndProc = animButtonProc;
  record.cbClsExtra = 4;
  record.cbWndExtra = 4;
  record.hInstance = instance;
  record.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
  // With the null brush the default erase paints nothing, so what lies behind the transparent
  // parts is not covered by a background colour.
  record.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  record.lpszClassName = kClassName;
  const ATOM atom = RegisterClassA(&record);
  // Registering an existing class fails and returns here, leaving the lock and the capture holder
  // as they were.
  if (atom == 0) return 0;
  if (!abClassInfo.lockReady) {
    InitializeCriticalSection(&abClassInfo.lock);
    abClassInfo.lockReady = true;
  }
  abClassInfo.captureHolder = nullptr;
  return atom;
}

int UnRegisterAnimButton(HINSTANCE) {
  if (!abClassInfo.lockReady) return 1;
  {
    // The inner block ends the lock's scope before the critical section is deleted. Buttons should
    // be gone by now, because their records would keep pointers to the indexes unloaded here.
    const ClassLock lock;
    for (CachedFrame& slot : abClassInfo.cache) fillSlot(slot, {}, nullptr);
    for (auto& [path, index] : abClassInfo.indexes) datUnloadFileIndex(index);
    abClassInfo.indexes.clear();
    abClassInfo.captureHolder = nullptr;
  }
  DeleteCriticalSection(&abClassInfo.lock);
  abClassInfo.lockReady = false;
  return 1;
}
