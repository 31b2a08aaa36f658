/*
 * Runs a text field whose state lives in its window: the text is the window's title, while
 * selection, scroll position, limits and heap tables sit in numbered window values. WindowProc
 * wraps the handle in a short-lived EditField, offers the message to AnswerQuery, then switches on
 * the rest. Typing, deleting, pasting and undoing end in ApplyChange, which stores the text, lays
 * out the lines, sets the selection and then tells the parent. The parent may destroy the window
 * while it is told, so code that goes on afterwards asks IsAlive first. WM_CREATE must come first,
 * since the line table made there marks the window as a field.
 */
#include "CControlEditField.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <new>
#include <vector>

#include "CHGdiObjects.h"
#include "CHWindow.h"
#include "CWindowManager.h"
#include "EditLayout.h"
#include "Sound.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinInput.h"
#include "WinMemory.h"
#include "WinMessages.h"
#include "WinRegions.h"
#include "WinText.h"
#include "WinWindowCalls.h"

namespace {

// The field's private window values.
enum EditValue : int {
  // These are indexes for GetWindowLongA and SetWindowLongA, counting up from 5000 (kAnchor is
  // 5002, kWrapCache 5019). A new value belongs at the end if the existing numbers are to stay
  // put.
  kSelectionStart = 5000,
  kSelectionEnd,
  kAnchor,
  kEventMask,
  kTextLimit,
  kModified,
  kLineHeight,
  kCharacterWidth,
  kLineTable,
  kTabStops,
  kRectLeft,
  kRectTop,
  kRectRight,
  kRectBottom,
  kRectWidth,
  kRectHeight,
  kHorizontalScroll,
  kVerticalScroll,
  kUndoRecord,
  kWrapCache,
};

// The gap between the rectangle callers see and the one text is laid out in. SetFormattingRect
// takes it off and GetFormattingRect adds it back, so both must use the same pair.
constexpr int kRectInsetX = 3;
constexpr int kRectInsetY = 2;
// Counted in UTF-16 units, as the stored text is; EM_LIMITTEXT replaces it.
constexpr LONG_PTR kDefaultLimit = 32767;
constexpr std::int16_t kBeepTicks = 30;
// More tab stops than any text can use.
constexpr WPARAM kMostTabStops = 4096;

using Lines = std::vector<EditLine>;
using TabStops = std::vector<int>;

// What the last change replaced: its text and selection, which undoing
// puts back (and undoing again brings the change back). Characters typed
// one after the other make one change.
struct UndoRecord {
  // The whole text, not just the part that changed, so undoing needs no knowledge of what the
  // change was.
  std::vector<WCHAR> text;
  // Start and end are kept as the window values held them, not put in text order.
  LONG_PTR start;
  LONG_PTR end;
  bool typing = false;   // the change is a run of typed characters
  // Insert compares this with the caret: a character typed anywhere else starts a new change.
  LONG_PTR typedTo = 0;  // where the run's caret stands
};

class EditField {
 public:
  // Only the handle is stored, so an EditField costs nothing to make and two of them for one
  // window see the same state. That is also why methods that change the field are const.
  explicit EditField(HWND window) : mWindow(window) {}

  HWND Window() const { return mWindow; }
  // Looks the handle up again on each call, so it notices a window destroyed since this object was
  // made.
  bool IsAlive() const { return CHWindow::FromHandle(mWindow) != nullptr; }
  // Pointers to the heap tables pass through Get and Set as well, so a window value has to carry
  // the full width of a LONG_PTR. GWL_STYLE is read through the same path.
  LONG_PTR Get(int index) const { return GetWindowLongA(mWindow, index); }
  int GetInt(int index) const { return static_cast<int>(Get(index)); }
  void Set(int index, LONG_PTR value) const { SetWindowLongA(mWindow, index, value); }
  LONG Style() const { return static_cast<LONG>(Get(GWL_STYLE)); }
  bool IsMultiLine() const { return (Style() & ES_MULTILINE) != 0; }
  bool IsReadOnly() const { return (Style() & ES_READONLY) != 0; }

  // The window owns the objects behind these four pointers. They are null before Create and after
  // Destroy, and Stops and Undo can be null in between too.
  Lines* LineTable() const { return reinterpret_cast<Lines*>(Get(kLineTable)); }
  editlayout::WrapCache* Wraps() const { return reinterpret_cast<editlayout::WrapCache*>(Get(kWrapCache)); }
  TabStops* Stops() const { return reinterpret_cast<TabStops*>(Get(kTabStops)); }
  UndoRecord* Undo() const { return reinterpret_cast<UndoRecord*>(Get(kUndoRecord)); }
  int LineCount() const { return LineTable() != nullptr ? static_cast<int>(LineTable()->size()) : 0; }
  EditLine Line(int index) const {
    const Lines* lines = LineTable();
    // An index out of range gives an empty line at 0, so callers may pass the -1 that LineAt
    // yields for an empty line table.
    if (lines == nullptr || index < 0 || index >= static_cast<int>(lines->size())) return {0, 0};
    return (*lines)[static_cast<std::size_t>(index)];
  }
  // The line holding the position; the first line when none does.
  int LineOf(int position) const {
    const Lines* lines = LineTable();
    return lines != nullptr ? std::max(editlayout::LineHolding(*lines, position), 0) : 0;
  }

  // Each call copies the title, so the result stays valid while the title is replaced, but a loop
  // should fetch it once. A window that is gone or a title without wide text gives an empty
  // vector.
  std::vector<WCHAR> Text() const {
    const CHWindow* object = CHWindow::FromHandle(mWindow);
    if (object == nullptr) return {};
    const CString title = object->GetTitle();
    const WCHAR* units = title.GetWide();
    return units != nullptr ? std::vector<WCHAR>(units, units + title.GetLength()) : std::vector<WCHAR>{};
  }
  int TextLength() const {
    const CHWindow* object = CHWindow::FromHandle(mWindow);
    return object != nullptr ? static_cast<int>(object->GetTitle().GetLength()) : 0;
  }
  // Replaces the title alone. The line table and selection still describe the old text until
  // ApplyChange brings them up to date.
  void SetText(const std::vector<WCHAR>& text) const {
    if (CHWindow* object = CHWindow::FromHandle(mWindow)) {
      object->SetTitle(CString(text.data(), static_cast<long>(text.size())));
    }
  }

  RECT FormattingRect() const { return {GetInt(kRectLeft), GetInt(kRectTop), GetInt(kRectRight), GetInt(kRectBottom)}; }
  void ReadMetrics() const;
  void RebuildLines(int position) const;
  // The width of count characters of the text from start, in the field's font.
  int Width(const std::vector<WCHAR>& text, int start, int count) const;

 private:
  HWND mWindow;
};

// A device context of the field for measuring, released when it goes.
class MeasuringDC {
 public:
  // GetDC may fail; the object then measures everything as 0 wide instead of stopping its user.
  explicit MeasuringDC(HWND window) : mWindow(window), mDC(GetDC(window)) {}
  ~MeasuringDC() {
    if (mDC != nullptr) ReleaseDC(mWindow, mDC);
  }
  // A copy would release the same device context twice.
  MeasuringDC(const MeasuringDC&) = delete;
  MeasuringDC& operator=(const MeasuringDC&) = delete;
  int Width(const WCHAR* text, int count) const {
    SIZE size{};
    if (mDC != nullptr && count > 0) GetTextExtentPoint32W(mDC, text, count, &size);
    return size.cx;
  }

 private:
  HWND mWindow;
  HDC mDC;
};

// When no metrics can be had, height and width become 0, and LineAt and Scroll test for that
// before they divide. The wrap cache is emptied because widths measured in the old font no longer
// hold.
void EditField::ReadMetrics() const {
  TEXTMETRICW metrics{};
  const HDC dc = GetDC(mWindow);
  if (dc == nullptr || !GetTextMetricsW(dc, &metrics)) metrics = TEXTMETRICW{};
  if (dc != nullptr) ReleaseDC(mWindow, dc);
  Set(kLineHeight, metrics.tmHeight);
  Set(kCharacterWidth, metrics.tmAveCharWidth);
  if (Wraps() != nullptr) Wraps()->Clear();
}

// Lays the lines out again from position on, wrapping to kRectWidth, so that value must be current
// before the call. Without a line table, as before Create or after Destroy, it does nothing.
void EditField::RebuildLines(int position) const {
  Lines* lines = LineTable();
  if (lines == nullptr) return;
  const std::vector<WCHAR> text = Text();
  // One device context serves all the measuring of this layout, where EditField::Width would fetch
  // one for each call. The lambda borrows it, so it must outlive Rebuild.
  const MeasuringDC dc(mWindow);
  editlayout::Rebuild(*lines, {text.data(), static_cast<int>(text.size())}, position, IsMultiLine(), GetInt(kRectWidth),
                      [&dc](const WCHAR* characters, int count) { return dc.Width(characters, count); }, Wraps());
}

int EditField::Width(const std::vector<WCHAR>& text, int start, int count) const {
  if (start < 0 || count <= 0 || start >= static_cast<int>(text.size())) return 0;
  // Keeps the measured run inside the text: with 5 units, start 3 and count 10, only 2 are
  // measured. A start outside the text has already given 0.
  count = std::min(count, static_cast<int>(text.size()) - start);
  return MeasuringDC(mWindow).Width(text.data() + start, count);
}

// --- Positions and points.

// A position argument: -1 stands for the selection start.
int PositionArgument(const EditField& field, WPARAM wParam) {
  return static_cast<LONG_PTR>(wParam) == -1 ? field.GetInt(kSelectionStart) : static_cast<int>(wParam);
}

struct Point {
  int x;
  int y;
};

// The position's place: relative to the client area (scrolled), or within
// the laid-out text.
Point PositionPoint(const EditField& field, int position, bool relative) {
  const int line = field.LineOf(position);
  const EditLine entry = field.Line(line);
  const std::vector<WCHAR> text = field.Text();
  const int x = field.Width(text, entry.start, position - entry.start);
  const int lineHeight = field.GetInt(kLineHeight);
  if (!relative) return {x, line * lineHeight};
  const RECT rect = field.FormattingRect();
  return {rect.left + x - field.GetInt(kCharacterWidth) * field.GetInt(kHorizontalScroll),
          rect.top + (line - field.GetInt(kVerticalScroll)) * lineHeight};
}

// x goes in the low word and y in the high word, each cut to 16 bits, so a place scrolled out to
// the left or top keeps its sign for a reader that takes the words as shorts: x 5 and y -2 give
// 0xFFFE0005.
LRESULT PackPoint(Point point) {
  return static_cast<LRESULT>((static_cast<DWORD>(point.x) & 0xFFFF) | (static_cast<DWORD>(point.y & 0xFFFF) << 16));
}

// The line under the client y; without a line height, the first line.
int LineAt(const EditField& field, int y) {
  const int lineHeight = field.GetInt(kLineHeight);
  if (lineHeight <= 0) return 0;
  const long offset = static_cast<long>(lineHeight) * field.GetInt(kVerticalScroll) + (y - field.FormattingRect().top);
  return static_cast<int>(std::min<long>(std::max<long>(offset, 0) / lineHeight, field.LineCount() - 1));
}

// The position nearest the client point: the first character of the line
// under it whose middle lies right of the point, else the end of the
// line's visible characters.
int PositionAt(const EditField& field, int x, int y) {
  const EditLine line = field.Line(LineAt(field, y));
  const std::vector<WCHAR> text = field.Text();
  const int visible = editlayout::VisibleLength(line, {text.data(), static_cast<int>(text.size())});
  // The point measured from the start of the unscrolled line; anything left of the line counts as
  // 0.
  const long target =
      std::max<long>(static_cast<long>(field.GetInt(kCharacterWidth)) * field.GetInt(kHorizontalScroll) +
                         (x - field.FormattingRect().left),
                     0);
  const MeasuringDC dc(field.Window());
  const auto width = [&](int count) { return static_cast<long>(dc.Width(text.data() + line.start, count)); };
  // Widths grow with the count: search for the first character whose
  // middle reaches the target.
  const auto middleReaches = [&](int i) {
    // Both widths are taken from the line's start, not from the single character. With characters
    // 8 wide, a target of 11 is past the middle of the first (4) but not of the second (12), so
    // the answer is 1.
    const long before = width(i), after = width(i + 1);
    return target <= before + (after - before) / 2;
  };
  // Halving the range measures a handful of prefixes even on a long line, rather than one for each
  // character. An empty line leaves low at 0 and never measures.
  int low = 0, high = visible;  // the answer lies in [low, high]; high: none
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (middleReaches(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return line.start + low;
}

// --- Selection.

void SuspendCaret(const EditField& field, bool suspend) {
  // Acts only if this field holds the blinking caret, so a field without the focus can't hide or
  // show another's. Callers pair a true with a later false on each way out, or the caret would
  // stay hidden.
  CWindowManager& manager = CWindowManager::GetWindowManager();
  const CHWindow* object = CHWindow::FromHandle(field.Window());
  if (object != nullptr && manager.GetEditBlink() == object) manager.SetEditBlinkVisible(!suspend);
}

// (0, -1) selects everything and a start of -1 puts the caret at 0; other values are brought into
// the text, so (4, 99) in 10 characters becomes (4, 10). The pair may be stored in reverse, which
// Selection sorts out. The anchor for Shift and arrow keys is not touched here.
void SetSelection(const EditField& field, LONG_PTR start, LONG_PTR end) {
  SuspendCaret(field, true);
  const LONG_PTR length = field.TextLength();
  if (start == 0 && end == -1) {
    start = 0;
    end = length;
  } else if (start == -1) {
    start = end = 0;
  } else {
    start = std::clamp<LONG_PTR>(start, 0, length);
    end = std::clamp<LONG_PTR>(end, 0, length);
  }
  field.Set(kSelectionStart, start);
  field.Set(kSelectionEnd, end);
  SuspendCaret(field, false);
  InvalidateRect(field.Window(), nullptr, TRUE);
}

// The selection in text order.
struct Span {
  int first;
  int last;
  bool IsEmpty() const { return first == last; }
};

// Clamps as well as sorts, since callers use the result as offsets into the text: stored values 7
// and 2 in a text of 4 give first 2 and last 4.
Span Selection(const EditField& field) {
  const int start = field.GetInt(kSelectionStart), end = field.GetInt(kSelectionEnd);
  const int length = field.TextLength();
  return {std::clamp(std::min(start, end), 0, length), std::clamp(std::max(start, end), 0, length)};
}

// --- Text changes.

// EN_UPDATE then EN_CHANGE, as the event mask allows; false when the field
// did not live through them.
bool Notify(const EditField& field) {
  // Handle, parent, id and mask are read before anything is sent, so a mask the parent sets during
  // EN_UPDATE takes effect from the next change on.
  const HWND window = field.Window();
  const HWND parent = GetParent(window);
  const WPARAM id = static_cast<WPARAM>(GetWindowLongA(window, GWL_ID) & 0xFFFF);
  const LONG_PTR mask = field.Get(kEventMask);
  if ((mask & ENM_UPDATE) != 0) {
    // WM_COMMAND carries the field's id in the low word and the notification code in the high
    // word.
    SendMessageA(parent, WM_COMMAND, id | (WPARAM{EN_UPDATE} << 16), reinterpret_cast<LPARAM>(window));
    // The parent's handler may have destroyed the field, and EN_CHANGE must not then name a dead
    // window.
    if (!field.IsAlive()) return false;
  }
  if ((mask & ENM_CHANGE) != 0) {
    SendMessageA(parent, WM_COMMAND, id | (WPARAM{EN_CHANGE} << 16), reinterpret_cast<LPARAM>(window));
  }
  return field.IsAlive();
}

// The new text, with the line table laid out again from before the change
// and the selection given; then the parent hears of it.
void ApplyChange(const EditField& field, const std::vector<WCHAR>& text, int changedAt, LONG_PTR start, LONG_PTR end) {
  // The order matters: the layout reads the new title, and the parent, which may query the field
  // from its handler, must find text, lines and selection in agreement. The repaint comes last and
  // only for a field that still exists.
  field.SetText(text);
  // Starting one position early takes in the preceding line when the change sits at the first
  // character of a line, since such a change can alter where that line breaks.
  field.RebuildLines(std::max(changedAt - 1, 0));
  field.Set(kSelectionStart, start);
  field.Set(kSelectionEnd, end);
  if (Notify(field)) InvalidateRect(field.Window(), nullptr, TRUE);
}

void ApplyChange(const EditField& field, const std::vector<WCHAR>& text, int changedAt, int caret) {
  ApplyChange(field, text, changedAt, caret, caret);
}

// Keeps the text and selection a change is about to replace, for undoing.
void RememberForUndo(const EditField& field) {
  UndoRecord* record = field.Undo();
  if (record == nullptr) {
    record = new (std::nothrow) UndoRecord();
    if (record == nullptr) return;
    field.Set(kUndoRecord, reinterpret_cast<LONG_PTR>(record));
  }
  *record = UndoRecord{field.Text(), field.Get(kSelectionStart), field.Get(kSelectionEnd)};
}

// The value has to return to 0, because a non-null record is what EM_CANUNDO and Undo go by.
void ForgetUndo(const EditField& field) {
  delete field.Undo();
  field.Set(kUndoRecord, 0);
}

// Puts back what the last change replaced; the change itself becomes what
// the next undo puts back. False when there is nothing to undo.
bool Undo(const EditField& field) {
  UndoRecord* record = field.Undo();
  if (record == nullptr || field.IsReadOnly()) return false;
  // A copy is needed because RememberForUndo overwrites this very record with the present text. If
  // "ab" became "abc", undoing shows "ab" and leaves "abc" in the record for the next undo.
  UndoRecord restored = *record;
  RememberForUndo(field);
  // The record doesn't say where the texts differ, so the lines are laid out again from the start.
  ApplyChange(field, restored.text, 0, restored.start, restored.end);
  if (field.IsAlive()) field.Set(kModified, 1);
  return true;
}

void Insert(const EditField& field, const std::vector<WCHAR>& inserted) {
  if (field.IsReadOnly()) return;
  std::vector<WCHAR> text = field.Text();
  const Span selection = Selection(field);
  // The selected characters make room for the new ones: 9 characters with 2 selected and 4
  // inserted come to 11. Under a limit of 10 that is refused as a whole, with a beep and the
  // selection left alone.
  const auto newLength =
      static_cast<LONG_PTR>(text.size() - static_cast<std::size_t>(selection.last - selection.first) + inserted.size());
  if (newLength > field.Get(kTextLimit)) {
    SysBeep(kBeepTicks);
    return;
  }
  // A character typed where the last one went goes on with its change.
  const UndoRecord* run = field.Undo();
  // Typing at 3 remembers the old text and sets typedTo to 4; the next character at 4 finds its
  // run and keeps that record, so one undo removes both. A selection or a caret moved elsewhere
  // starts afresh.
  const bool goesOn = run != nullptr && run->typing && selection.IsEmpty() && run->typedTo == selection.first;
  if (!goesOn) RememberForUndo(field);
  text.erase(text.begin() + selection.first, text.begin() + selection.last);
  text.insert(text.begin() + selection.first, inserted.begin(), inserted.end());
  const int caret = selection.first + static_cast<int>(inserted.size());
  // Fetched again because RememberForUndo may just have created the record, or failed to.
  if (UndoRecord* record = field.Undo()) {
    record->typing = true;
    record->typedTo = caret;
  }
  ApplyChange(field, text, selection.first, caret);
}

void Delete(const EditField& field, bool backwards) {
  if (field.IsReadOnly()) return;
  std::vector<WCHAR> text = field.Text();
  Span removed = Selection(field);
  // Without a selection one unit is taken, before the caret or after it. At the edge of the text
  // the span stays empty, and the undo record and the modified flag are then left as they are.
  if (removed.IsEmpty()) {
    if (backwards && removed.first > 0) {
      --removed.first;
    } else if (!backwards && removed.last < static_cast<int>(text.size())) {
      ++removed.last;
    }
  }
  // Remembering also ends a run of typing, so a deletion is undone by itself and characters typed
  // after it form a new change.
  if (!removed.IsEmpty()) RememberForUndo(field);
  text.erase(text.begin() + removed.first, text.begin() + removed.last);
  if (!removed.IsEmpty()) field.Set(kModified, 1);
  ApplyChange(field, text, removed.first, removed.first);
}

// --- The clipboard.

constexpr WCHAR kTab = 0x09, kLineFeed = 0x0A, kReturn = 0x0D;

std::vector<WCHAR> SelectedText(const EditField& field) {
  const std::vector<WCHAR> text = field.Text();
  const Span selection = Selection(field);
  // Text and Selection read the same title, and Selection clamps to its length, so both iterators
  // stay within the vector.
  return std::vector<WCHAR>(text.begin() + selection.first, text.begin() + selection.last);
}

// The selection goes to the desktop's clipboard as Unicode text, its line
// breaks as line feeds.
void Copy(const EditField& field) {
  const std::vector<WCHAR> selected = SelectedText(field);
  if (selected.empty()) return;
  std::vector<WCHAR> copied;
  for (std::size_t index = 0; index < selected.size(); ++index) {
    // CR LF becomes one line feed by dropping the return, and a lone return is turned into a line
    // feed. A return is dropped only when its feed is selected too, so a selection that isn't
    // empty never copies as nothing.
    const bool returnBeforeFeed = selected[index] == kReturn && index + 1 < selected.size() && selected[index + 1] == kLineFeed;
    if (returnBeforeFeed) continue;
    copied.push_back(selected[index] == kReturn ? kLineFeed : selected[index]);
  }
  // The block's size alone tells how long the text is; ClipboardText reads it back by GlobalSize
  // in the same way.
  const HGLOBAL block = GlobalAlloc(GMEM_FIXED, copied.size() * sizeof(WCHAR));
  if (block == nullptr) return;
  std::copy(copied.begin(), copied.end(), static_cast<WCHAR*>(GlobalLock(block)));
  GlobalUnlock(block);
  OpenClipboard(field.Window());
  EmptyClipboard();
  // Once the clipboard accepts the block it owns it, so the block is freed here only when it was
  // refused.
  if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) GlobalFree(block);
  CloseClipboard();
}

// The clipboard's text: its Unicode text, else its Mac Roman text.
std::vector<WCHAR> ClipboardText(HWND window) {
  std::vector<WCHAR> text;
  OpenClipboard(window);
  if (HANDLE unicode = GetClipboardData(CF_UNICODETEXT)) {
    const auto* units = static_cast<const WCHAR*>(GlobalLock(unicode));
    // The block belongs to the clipboard, so its characters are copied out before it is unlocked
    // and the clipboard closed.
    if (units != nullptr) text.assign(units, units + GlobalSize(unicode) / sizeof(WCHAR));
    GlobalUnlock(unicode);
  } else if (HANDLE bytes = GetClipboardData(CF_TEXT)) {
    const auto* narrow = static_cast<const char*>(GlobalLock(bytes));
    // The bytes are decoded as Mac Roman explicitly, whatever the encoding used for typed
    // characters.
    const CString decoded(narrow, static_cast<long>(GlobalSize(bytes)), kCFStringEncodingMacRoman);
    const WCHAR* units = decoded.GetWide();
    text.assign(units, units + decoded.GetLength());
    GlobalUnlock(bytes);
  }
  CloseClipboard();
  return text;
}

// What the field keeps of pasted text, at most `room` characters: a
// single-line field its first line only, a multi-line one every line with
// CR LF between; tabs only in a multi-line field; no other control
// character, nor a character the program's 8-bit encoding lacks.
std::vector<WCHAR> PastableText(const EditField& field, const std::vector<WCHAR>& pasted, LONG_PTR room) {
  std::vector<WCHAR> kept;
  const bool multiLine = field.IsMultiLine();
  const bool digitsOnly = (field.Style() & ES_NUMBER) != 0;
  for (std::size_t index = 0; index < pasted.size() && static_cast<LONG_PTR>(kept.size()) < room; ++index) {
    const WCHAR unit = pasted[index];
    if (unit == kReturn || unit == kLineFeed) {
      if (!multiLine) break;
      // Steps over the feed of a CR LF so that the pair counts as one break, not two.
      if (unit == kReturn && index + 1 < pasted.size() && pasted[index + 1] == kLineFeed) ++index;
      // A break needs both its characters or it isn't begun: with room for 3, "ab", a break and
      // "cd" keep just "ab". Pasting stops there rather than joining the next line on.
      if (static_cast<LONG_PTR>(kept.size()) + 2 > room) break;
      kept.insert(kept.end(), {kReturn, kLineFeed});
      continue;
    }
    const bool control = unit < 0x20 || unit == 0x7F;
    // A tab gets past this test in a multi-line field, but a field with ES_NUMBER still drops it
    // on the next line.
    if ((control && !(unit == kTab && multiLine)) || Wyndle::AnsiCharacterOf(unit) < 0) continue;
    if (digitsOnly && (unit < '0' || unit > '9')) continue;
    kept.push_back(unit);
  }
  return kept;
}

// The selection replaced by as much of the clipboard's text as the limit
// leaves room for; a beep when none of it fits.
void Paste(const EditField& field) {
  if (field.IsReadOnly()) return;
  const Span selection = Selection(field);
  // What stays after the selection is gone decides the room: limit 10, 8 characters and 3 selected
  // leave 5, hence room for 5. The room is held at 0 because EM_LIMITTEXT can set a limit below
  // the present length.
  const LONG_PTR kept = field.TextLength() - (selection.last - selection.first);
  const LONG_PTR room = std::max<LONG_PTR>(field.Get(kTextLimit) - kept, 0);
  const std::vector<WCHAR> pasted = ClipboardText(field.Window());
  const std::vector<WCHAR> inserted = PastableText(field, pasted, room);
  if (inserted.empty()) {
    // Text that is filtered out entirely, such as letters pasted into a field for digits, is
    // dropped without a beep.
    if (!pasted.empty() && room == 0) SysBeep(kBeepTicks);
    return;
  }
  // Comes after the filtering, so a paste that changes nothing doesn't cost the user the previous
  // undo.
  RememberForUndo(field);
  std::vector<WCHAR> text = field.Text();
  text.erase(text.begin() + selection.first, text.begin() + selection.last);
  text.insert(text.begin() + selection.first, inserted.begin(), inserted.end());
  field.Set(kModified, 1);
  ApplyChange(field, text, selection.first, selection.first + static_cast<int>(inserted.size()));
}

// Removes the selection; nothing without one.
void Clear(const EditField& field) {
  // The test for an empty selection is needed because Delete would otherwise take the character
  // after the caret.
  if (field.IsReadOnly() || Selection(field).IsEmpty()) return;
  Delete(field, false);
}

void Cut(const EditField& field) {
  if (field.IsReadOnly()) return;
  // Copying must come first, since Clear removes the selected text and collapses the selection.
  Copy(field);
  Clear(field);
}

// --- Keyboard.

// The control characters of the Ctrl (Command) shortcuts: select all,
// copy, paste, cut, undo. True when the character was one.
bool ShortcutCharacter(const EditField& field, WPARAM character) {
  // Ctrl with a letter arrives as the letter's code less 0x40: C is 0x43 and gives 0x03, V is 0x56
  // and gives 0x16.
  switch (character) {
    case 0x01: SetSelection(field, 0, -1); return true;
    case 0x03: Copy(field); return true;
    case 0x16: Paste(field); return true;
    case 0x18: Cut(field); return true;
    case 0x1A: Undo(field); return true;
    default: return false;
  }
}

void TypeCharacter(const EditField& field, WPARAM wParam) {
  // Shortcuts are tried first, as the test for printable characters below would discard their
  // control codes.
  if (ShortcutCharacter(field, wParam)) return;
  const char character = static_cast<char>(wParam & 0xFF);
  // Bytes from 0x80 up are let through whatever isprint says of them, since they can be letters in
  // an 8-bit encoding: 0xE9 is -23 as a signed char. Control characters stop here; Backspace does
  // its work in KeyDown.
  const bool printable =
      std::isprint(static_cast<unsigned char>(character)) != 0 || static_cast<signed char>(character) < 0;
  const bool allowed = (field.Style() & ES_NUMBER) == 0 || (character >= '0' && character <= '9');
  if (!printable || !allowed) return;
  // The typed byte is converted to UTF-16, the form in which the title is edited.
  const CString converted(&character, 1);
  const WCHAR* units = converted.GetWide();
  if (units == nullptr || converted.GetLength() == 0) return;
  field.Set(kModified, 1);
  Insert(field, std::vector<WCHAR>(units, units + converted.GetLength()));
}

// Ends here may lie one step outside the text; KeyDown and SetSelection bring them back in.
struct Selected {
  LONG_PTR start;
  LONG_PTR end;
};

// Where an arrow key puts the caret or the selection.
Selected ArrowTarget(const EditField& field, UINT key, bool shift) {
  const LONG_PTR start = field.Get(kSelectionStart), end = field.Get(kSelectionEnd), anchor = field.Get(kAnchor);
  const LONG_PTR length = field.TextLength();
  const bool empty = start == end;
  // Tells which end moves. When the anchor is the start, the end moves; otherwise the start does.
  const bool fromAnchor = !empty && anchor == start;
  // Without Shift an existing selection collapses to its near edge, the start for Left and Up, the
  // end for Right and Down. A bare caret moves one step sideways, while Up and Down take it to the
  // start or end of the text.
  if (!shift) {
    switch (key) {
      case VK_LEFT:
        return empty ? Selected{std::max<LONG_PTR>(start - 1, 0), std::max<LONG_PTR>(start - 1, 0)}
                     : Selected{start, start};
      case VK_RIGHT: return empty ? Selected{start + 1, start + 1} : Selected{end, end};
      case VK_UP: return empty ? Selected{0, 0} : Selected{start, start};
      default: return empty ? Selected{length, length} : Selected{end, end};
    }
  }
  // The first sideways step with Shift fixes the anchor. From caret 5, Shift+Right gives 5 to 6
  // and again 5 to 7, and Shift+Left then returns to 5 to 6. Starting with Shift+Left gives 4 to
  // 5, then 3 to 5, with the start moving.
  if (empty && (key == VK_LEFT || key == VK_RIGHT)) field.Set(kAnchor, start);
  switch (key) {
    case VK_LEFT:
      return empty ? Selected{start - 1, start} : fromAnchor ? Selected{anchor, end - 1} : Selected{start - 1, end};
    case VK_RIGHT:
      return empty ? Selected{start, start + 1} : fromAnchor ? Selected{anchor, end + 1} : Selected{start + 1, end};
    case VK_UP: return Selected{0, empty || fromAnchor ? start : end};
    default: return empty || fromAnchor ? Selected{start, length} : Selected{anchor, length};
  }
}

void KeyDown(const EditField& field, UINT key) {
  switch (key) {
    case VK_BACK: Delete(field, true); return;
    case VK_DELETE: Delete(field, false); return;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
      const Selected target = ArrowTarget(field, key, CControlEditField::mShiftDown);
      // Negative values must go before SetSelection sees them, because it takes a start of -1 as
      // an order to collapse. With 0 to 5 selected and the anchor at 5, Shift+Left gives -1 to 5,
      // which has to remain 0 to 5.
      SetSelection(field, std::max<LONG_PTR>(target.start, 0), std::max<LONG_PTR>(target.end, 0));
      return;
    }
    default: return;
  }
}

// --- Mouse.

void ButtonDown(const EditField& field, WPARAM keys, LPARAM point) {
  // Changing the focus sends messages whose handlers may destroy the field, hence the test that
  // follows.
  if (GetFocus() != field.Window()) SetFocus(field.Window());
  if (!field.IsAlive()) return;
  const int position =
      PositionAt(field, static_cast<short>(point & 0xFFFF), static_cast<short>((point >> 16) & 0xFFFF));
  LONG_PTR start = position, end = position;
  // A click with Shift only widens the selection: from 3 to 6, a click at 10 gives 3 to 10, one at
  // 1 gives 1 to 6, and one at 4 changes nothing.
  if ((keys & MK_SHIFT) != 0) {
    start = field.Get(kSelectionStart);
    end = field.Get(kSelectionEnd);
    if (position < start) start = position;
    if (position > end) end = position;
  }
  SetSelection(field, start, end);
}

// --- Scrolling.

LONG_PTR Scrolled(LONG_PTR position, WORD code, LONG_PTR visible, LONG_PTR thumb) {
  switch (code) {
    case SB_LINEUP: return std::max<LONG_PTR>(position - 1, 0);
    case SB_LINEDOWN: return position + 1;
    // A page moves by one less than what is visible, so one line or column stays in view: from 10
    // with 5 visible, down goes to 14 and up to 6.
    case SB_PAGEUP: return std::max<LONG_PTR>(position - (visible - 1), 0);
    case SB_PAGEDOWN: return position + visible - 1;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return thumb;
    case SB_TOP: return 0;
    default: return -1;  // other codes do nothing
  }
}

// Scrolls by columns or lines; without font metrics nothing moves.
void Scroll(const EditField& field, bool vertical, WPARAM wParam) {
  const auto code = static_cast<WORD>(wParam & 0xFFFF);
  const auto thumb = static_cast<LONG_PTR>((wParam >> 16) & 0xFFFF);
  const int unit = field.GetInt(vertical ? kLineHeight : kCharacterWidth);
  // Also guards the division below, as ReadMetrics stores 0 when it finds no font metrics.
  if (unit <= 0) return;
  const LONG_PTR visible = field.Get(vertical ? kRectHeight : kRectWidth) / unit;
  const LONG_PTR count = field.LineCount();
  const int index = vertical ? kVerticalScroll : kHorizontalScroll;
  LONG_PTR position = 0;
  if (code == SB_BOTTOM) {
    // Going to the bottom asks for the line past the last and leaves it to the clamp below to step
    // back to the last full page.
    position = vertical ? count : field.Get(index) + 1;  // SB_RIGHT: one more column
  } else {
    position = Scrolled(field.Get(index), code, visible, thumb);
    if (position < 0) return;
  }
  // Keeps the last page full: 20 lines with 5 visible stop at 15, and a text shorter than the
  // field stays at 0. Columns have no such upper bound.
  if (vertical && visible + position > count) position = count - visible < 1 ? 0 : count - visible;
  field.Set(index, position);
  InvalidateRect(field.Window(), nullptr, FALSE);
}

// --- Painting.

void PaintSelection(const EditField& field, HDC dc, Point origin) {
  const Span selection = Selection(field);
  // The highlight shows only while the field has the focus; the selection itself is kept.
  if (selection.IsEmpty() || GetFocus() != field.Window()) return;
  // Places within the text are asked for, because origin already includes the scrolling; relative
  // points would apply it twice.
  const Point first = PositionPoint(field, selection.first, false);
  const Point last = PositionPoint(field, selection.last, false);
  const int firstLine = field.LineOf(selection.first), lastLine = field.LineOf(selection.last);
  const int lineHeight = field.GetInt(kLineHeight);
  const HBRUSH highlight = static_cast<HBRUSH>(GetStockObject(Wyndle::kStockHighlightBrush));
  for (int line = firstLine; line <= lastLine; ++line) {
    RECT band{line == firstLine ? first.x : 0, line * lineHeight, line == lastLine ? last.x : field.GetInt(kRectWidth),
              (line + 1) * lineHeight};
    Wyndle::OffsetRect(&band, origin.x, origin.y);
    Wyndle::FillRect(dc, &band, highlight);
  }
}

void PaintLines(const EditField& field, HDC dc, Point origin) {
  const std::vector<WCHAR> text = field.Text();
  const TabStops* stops = field.Stops();
  const int tabCount = stops != nullptr ? static_cast<int>(stops->size()) : 0;
  const int lineHeight = field.GetInt(kLineHeight);
  const RECT rect = field.FormattingRect();
  // The highlight is already painted, and an opaque text background would cover it.
  SetBkMode(dc, TRANSPARENT);
  for (int index = 0; index < field.LineCount(); ++index) {
    const int y = origin.y + index * lineHeight;
    // Lines wholly above or below the formatting rectangle are skipped. With a line height of 0
    // nothing can be ruled out, so each line is drawn.
    if (lineHeight > 0 && (y + lineHeight < rect.top || y > rect.bottom)) continue;
    const EditLine line = field.Line(index);
    const int visible = editlayout::VisibleLength(line, {text.data(), static_cast<int>(text.size())});
    if (visible == 0) continue;
    TabbedTextOutW(dc, origin.x, y, text.data() + line.start, visible, tabCount, tabCount > 0 ? stops->data() : nullptr,
                   0);
  }
}

void Paint(const EditField& field) {
  const HWND window = field.Window();
  // The caret is hidden while the field is drawn, and both ways out show it again.
  SuspendCaret(field, true);
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) {
    SuspendCaret(field, false);
    return;
  }
  const RECT rect = field.FormattingRect();
  // Where the text's own (0, 0) falls in the client area: with left 3, characters 7 wide and 2
  // columns scrolled, x is 3 - 14 = -11.
  const Point origin{rect.left - field.GetInt(kCharacterWidth) * field.GetInt(kHorizontalScroll),
                     rect.top - field.GetInt(kLineHeight) * field.GetInt(kVerticalScroll) + 1};
  // Lets the parent set colours in the device context before anything is drawn; a disabled field
  // asks with the message for static text. The handler may destroy the field, so drawing waits for
  // IsAlive, while EndPaint runs regardless.
  SendMessageW(GetParent(window), IsWindowEnabled(window) ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
               reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
  if (field.IsAlive()) {
    PaintSelection(field, dc, origin);
    PaintLines(field, dc, origin);
  }
  EndPaint(window, &paint);
  SuspendCaret(field, false);
}

// --- Messages on the layout and the values.

void SetFormattingRect(const EditField& field, WPARAM relative, const RECT* rect) {
  // A null rectangle leaves the edges alone but still refreshes the width, height and lines below.
  if (rect != nullptr) {
    RECT next = *rect;
    if (relative != 0) {
      const RECT now = field.FormattingRect();
      // In relative mode each edge is an offset to the present one, and no inset is taken, since
      // the present edges already have it.
      next = {now.left + rect->left, now.top + rect->top, now.right + rect->right, now.bottom + rect->bottom};
    } else {
      // A client area of 100 by 20 becomes (3, 2, 97, 18), so the text gets 94 by 16.
      InflateRect(&next, -kRectInsetX, -kRectInsetY);
    }
    field.Set(kRectLeft, next.left);
    field.Set(kRectTop, next.top);
    field.Set(kRectRight, next.right);
    field.Set(kRectBottom, next.bottom);
  }
  const RECT now = field.FormattingRect();
  field.Set(kRectWidth, now.right - now.left);
  field.Set(kRectHeight, now.bottom - now.top);
  // Has to follow the new width, which is what the lines wrap to.
  field.RebuildLines(0);
}

void GetFormattingRect(const EditField& field, RECT* rect) {
  if (rect == nullptr) return;
  *rect = field.FormattingRect();
  // The exact reverse of the inset in SetFormattingRect; Resize relies on a rectangle read here
  // and set again landing in the same place.
  InflateRect(rect, kRectInsetX, kRectInsetY);
}

BOOL SetTabStops(const EditField& field, WPARAM count, LPARAM values) {
  // The old stops go first and the value is zeroed at once, so a call refused below leaves the
  // field with none and not with a pointer to freed memory.
  delete field.Stops();
  field.Set(kTabStops, 0);
  if (count > kMostTabStops || (count > 0 && values == 0)) return FALSE;
  const auto* given = reinterpret_cast<const INT*>(values);
  auto* stops = new (std::nothrow) TabStops();
  if (stops == nullptr) return FALSE;
  // The numbers are copied, so the caller's array need not outlive the call. A count of 0 stores
  // an empty table.
  if (count > 0) stops->assign(given, given + count);
  field.Set(kTabStops, reinterpret_cast<LONG_PTR>(stops));
  return TRUE;
}

LRESULT GetSelection(const EditField& field, WPARAM startOut, LPARAM endOut) {
  const LONG_PTR start = field.Get(kSelectionStart), end = field.Get(kSelectionEnd);
  // The outputs receive the full values, even where the packed answer below can't hold them.
  if (startOut != 0) *reinterpret_cast<DWORD*>(startOut) = static_cast<DWORD>(start);
  if (endOut != 0) *reinterpret_cast<DWORD*>(endOut) = static_cast<DWORD>(end);
  // Start 2 and end 5 pack into 0x00050002. An end above 65534 doesn't go into a 16-bit half, so
  // the answer is -1 and the caller must use the outputs.
  if (start > 65534 || end > 65534) return -1;
  return static_cast<LRESULT>(start + (end << 16));
}

LRESULT LineIndex(const EditField& field, WPARAM wParam) {
  if (static_cast<LONG_PTR>(wParam) == -1) return field.Line(field.LineOf(field.GetInt(kSelectionStart))).start;
  // The comparison is unsigned, so negative numbers other than -1 turn huge and end at the -1
  // below, like any line past the last.
  if (wParam < static_cast<WPARAM>(field.LineCount())) return field.Line(static_cast<int>(wParam)).start;
  return -1;
}

LRESULT LineFromChar(const EditField& field, WPARAM wParam) {
  const Lines* lines = field.LineTable();
  if (lines == nullptr) return 0;
  return std::max(editlayout::LineHolding(*lines, PositionArgument(field, wParam)), 0);
}

BOOL CaretRect(const EditField& field, RECT* rect) {
  // There is a caret only while nothing is selected.
  if (field.Get(kSelectionStart) != field.Get(kSelectionEnd)) return FALSE;
  const Point point = PositionPoint(field, field.GetInt(kSelectionStart), true);
  if (rect != nullptr) *rect = {point.x - 1, point.y, point.x, point.y + field.GetInt(kLineHeight) - 1};
  return TRUE;
}

// --- Life.

void InstallKeyboardHook() {
  // The hook and its flag are shared, so the first field created sets the hook for the later ones
  // as well.
  if (CControlEditField::mHookActive) return;
  CControlEditField::mHookHnd = SetWindowsHookExA(WH_KEYBOARD, CControlEditField::KeyboardHook, nullptr, 0);
  CControlEditField::mHookActive = true;
}

LRESULT Create(const EditField& field, WPARAM wParam, LPARAM lParam) {
  InstallKeyboardHook();
  const LRESULT answer = DefWindowProcW(field.Window(), WM_CREATE, wParam, lParam);
  // A refused creation returns before anything is allocated, so nothing has to be freed.
  if (answer != 0) return answer;
  // The tables must exist before RebuildLines, which gives up without a line table. This layout
  // still has no width; SetFormattingRect below repeats it with the real one.
  field.Set(kLineTable, reinterpret_cast<LONG_PTR>(new Lines()));
  field.Set(kWrapCache, reinterpret_cast<LONG_PTR>(new editlayout::WrapCache()));
  field.ReadMetrics();
  field.RebuildLines(0);
  RECT client{};
  GetClientRect(field.Window(), &client);
  SetFormattingRect(field, 0, &client);
  SetTabStops(field, 0, 0);
  field.Set(kEventMask, ENM_CHANGE | ENM_UPDATE);
  field.Set(kTextLimit, kDefaultLimit);
  return 0;
}

LRESULT Destroy(const EditField& field, WPARAM wParam, LPARAM lParam) {
  ForgetUndo(field);
  delete field.LineTable();
  delete field.Stops();
  delete field.Wraps();
  // With the line table's value at 0, WindowProc hands later messages to DefWindowProcW and none
  // of them reaches freed memory.
  field.Set(kLineTable, 0);
  field.Set(kWrapCache, 0);
  field.Set(kTabStops, 0);
  return DefWindowProcW(field.Window(), WM_DESTROY, wParam, lParam);
}

LRESULT SetText(const EditField& field, WPARAM wParam, LPARAM lParam) {
  const std::vector<WCHAR> old = field.Text();
  const LRESULT answer = DefWindowProcW(field.Window(), WM_SETTEXT, wParam, lParam);
  // Setting the text it already has leaves undo, selection and scrolling alone and tells the
  // parent nothing.
  if (!field.IsAlive() || field.Text() == old) return answer;
  // The record and the positions belong to the replaced text, so they are dropped before the
  // parent is notified.
  ForgetUndo(field);
  for (const int index : {kSelectionStart, kSelectionEnd, kHorizontalScroll, kVerticalScroll}) field.Set(index, 0);
  field.RebuildLines(0);
  Notify(field);
  return answer;
}

LRESULT Resize(const EditField& field, WPARAM wParam, LPARAM lParam) {
  const LRESULT answer = DefWindowProcW(field.Window(), WM_SIZE, wParam, lParam);
  RECT rect{};
  GetFormattingRect(field, &rect);
  // The top left corner stays and the new client size sets the other one: from (0, 0), a size of
  // 200 by 30 gives a formatting rectangle of (3, 2, 197, 28).
  rect.right = rect.left + static_cast<LONG>(lParam & 0xFFFF);
  rect.bottom = rect.top + static_cast<LONG>((lParam >> 16) & 0xFFFF);
  SetFormattingRect(field, 0, &rect);
  return answer;
}

void Focus(const EditField& field, bool gained) {
  CWindowManager& manager = CWindowManager::GetWindowManager();
  CHWindow* object = CHWindow::FromHandle(field.Window());
  if (object == nullptr) return;
  // A read-only or disabled field can have the focus but gets no blinking caret.
  if (gained && !field.IsReadOnly() && IsWindowEnabled(field.Window())) {
    manager.SetEditBlink(object);
    manager.SetEditBlinkVisible(true);
  } else if (!gained && manager.GetEditBlink() == object) {
    manager.SetEditBlink(nullptr);
  }
}

// The messages that read or set the field's values.
bool AnswerQuery(const EditField& field, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer) {
  switch (message) {
    case EM_GETSEL: answer = GetSelection(field, wParam, lParam); return true;
    case EM_GETRECT: GetFormattingRect(field, reinterpret_cast<RECT*>(lParam)); return true;
    case EM_GETMODIFY: answer = field.Get(kModified); return true;
    case EM_SETMODIFY: field.Set(kModified, static_cast<LONG_PTR>(wParam)); return true;
    case EM_GETLINECOUNT: answer = field.LineCount(); return true;
    case EM_LINEINDEX: answer = LineIndex(field, wParam); return true;
    case EM_LINELENGTH:
      answer = static_cast<LONG_PTR>(wParam) == -1 ? 0 : field.Line(field.LineOf(static_cast<int>(wParam))).length;
      return true;
    case EM_LIMITTEXT:
      // Capped at the largest LONG so that a huge wParam can't turn into a negative limit, which
      // would refuse every insertion.
      field.Set(kTextLimit, static_cast<LONG_PTR>(std::min<WPARAM>(wParam, std::numeric_limits<LONG>::max())));
      return true;
    case EM_LINEFROMCHAR: answer = LineFromChar(field, wParam); return true;
    case EM_SETTABSTOPS: answer = SetTabStops(field, wParam, lParam); return true;
    case EM_SETREADONLY:
      // The style bit is the only record of this state; IsReadOnly reads it anew before each edit.
      field.Set(GWL_STYLE, wParam != 0 ? field.Style() | ES_READONLY : field.Style() & ~ES_READONLY);
      answer = TRUE;
      return true;
    case EM_POSFROMCHAR: answer = PackPoint(PositionPoint(field, PositionArgument(field, wParam), true)); return true;
    case EM_CHARFROMPOS:
      answer = PositionAt(field, static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
      return true;
    case EM_SETEVENTMASK:
      // The former mask is read before it is overwritten, so the caller can put it back later.
      answer = field.Get(kEventMask);
      field.Set(kEventMask, lParam);
      return true;
    case EM_CANUNDO: answer = field.Undo() != nullptr ? TRUE : FALSE; return true;
    case EM_EMPTYUNDOBUFFER: ForgetUndo(field); return true;
    case WMX_CANTABSTOP: answer = 1; return true;
    case WMX_GETCARETRECT: answer = CaretRect(field, reinterpret_cast<RECT*>(lParam)); return true;
    case WM_GETDLGCODE: answer = DLGC_HASSETSEL; return true;
    default: return false;
  }
}

}  // namespace

LRESULT CALLBACK CControlEditField::KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  // The top bit of lParam is set when a key is released, so clear means pressed. The state is
  // shared by all fields, and KeyDown passes it to ArrowTarget. The event always goes on to the
  // next hook.
  if (wParam == VK_LSHIFT) mShiftDown = (static_cast<DWORD>(lParam) & 0x80000000u) == 0;
  return CallNextHookEx(mHookHnd, code, wParam, lParam);
}

LRESULT CALLBACK CControlEditField::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const EditField field(window);
  if (!field.IsAlive()) return 0;
  // Creation messages must pass, since the line table tested here is made in WM_CREATE. Handlers
  // after this point can count on having one.
  if (message != WM_CREATE && message != WM_NCCREATE && field.LineTable() == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);  // not made as a field
  }
  LRESULT answer = 0;
  if (AnswerQuery(field, message, wParam, lParam, answer)) return answer;
  switch (message) {
    case WM_CREATE: return Create(field, wParam, lParam);
    case WM_DESTROY: return Destroy(field, wParam, lParam);
    case WM_SIZE: return Resize(field, wParam, lParam);
    case WM_SETFOCUS: Focus(field, true); return 0;
    case WM_KILLFOCUS: Focus(field, false); return 0;
    case WM_SETTEXT: return SetText(field, wParam, lParam);
    case WM_PAINT: Paint(field); return 0;
    case WM_SETFONT:
      answer = DefWindowProcW(window, message, wParam, lParam);
      // The default handling takes the font first, so the metrics read afterwards are those of the
      // new one.
      if (field.IsAlive()) field.ReadMetrics();
      return answer;
    case WM_KEYDOWN: KeyDown(field, static_cast<UINT>(wParam)); return 0;
    case WM_CHAR: TypeCharacter(field, wParam); return 0;
    case WM_COPY: Copy(field); return 0;
    case WM_CUT: Cut(field); return 0;
    case WM_PASTE: Paste(field); return 0;
    case WM_CLEAR: Clear(field); return 0;
    case WM_UNDO:
    case EM_UNDO: return Undo(field) ? TRUE : FALSE;
    case WM_LBUTTONDOWN: ButtonDown(field, wParam, lParam); return 0;
    case WM_HSCROLL:
    case WM_VSCROLL: Scroll(field, message == WM_VSCROLL, wParam); return 0;
    case EM_SETSEL: SetSelection(field, static_cast<LONG_PTR>(wParam), lParam); return 0;
    case EM_SETRECT: SetFormattingRect(field, wParam, reinterpret_cast<const RECT*>(lParam)); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}
