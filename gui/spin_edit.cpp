// "CGUISpinEdit": the title that sets it up, the edit and its two buttons,
// stepping by buttons and keys, typing, the range messages and the
// parent's own text for a read-only spin edit.
#include "spin_edit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "WinClasses.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinGDIObjects.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinSound.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "game_memory.h"

// Runs a numeric field built from a subclassed edit and two bitmap buttons, with its state in a
// heap record reached through the window's extra bytes. Keys caught in the edit become WM_VSCROLL
// codes and button presses arrive as WM_COMMAND; both step the value, rewrite the edit's text and
// post a change to the parent. Typed text goes the other way: EN_UPDATE pulls it back into range,
// then EN_CHANGE takes it as the value. Text passes through this shared buffer, so its contents
// last only until the next write.
char szCCBuffer[kCCBufferSize] = {};

namespace {

constexpr const char* kSpinEditClassName = "CGUISpinEdit";
constexpr UINT kSpinEditClassStyle = CS_GLOBALCLASS | CS_CLASSDC | CS_HREDRAW | CS_VREDRAW;
// Room for one 32-bit pointer to the _SPININFO. Windows zeroes extra bytes, so StateOf gives null
// until OnCreate stores the record.
constexpr int kSpinEditExtraBytes = 4;
constexpr int kStateValue = 0;
constexpr WORD kArrowCursor = 32512;
constexpr LONG kEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER;
constexpr LONG kButtonStyle = 0x50001080;  // visible push-like bitmap child
// The edit's window is 20 pixels narrower and 2 lower than the spin edit
// until the first layout.
constexpr int kEditWidthLess = 20;
constexpr int kEditHeightLess = 2;
// GetWindowTextA's count when the typed text is read: nine characters.
constexpr int kTypedTextCount = 10;
constexpr int kPageLines = 10;

// The edit class's own procedure, saved as each spin edit subclasses its
// edit.
WNDPROC SavedEditWndProc = nullptr;
// Set while the spin edit writes the edit's text itself: the edit's change
// notifications then carry nothing new.
bool SpinEditWndProc_InMsg = false;

std::int32_t Saturated(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsSeparator(char c) { return c == ' ' || c == ':' || c == ','; }

// The decimal integer at the position, read as atoi reads it (blanks, a
// sign, digits), saturated to 32 bits; the position moves past what was
// read.
std::int32_t ReadInteger(std::string_view text, std::size_t& at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  // A sign with no digits after it reads as 0.
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  std::int64_t magnitude = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // The cap of 2^32 lies outside the 32-bit range on both sides, so a long run of digits can't
    // overflow the 64-bit sum and still saturates to the right end.
    magnitude = std::min<std::int64_t>(magnitude * 10 + (text[at] - '0'), std::int64_t{1} << 32);
  }
  return Saturated(negative ? -magnitude : magnitude);
}

// Clamps into minimum..maximum; a range upside down ends at its maximum.
std::int32_t Clamped(std::int64_t value, std::int32_t minimum, std::int32_t maximum) {
  // The minimum is applied first and the maximum last. With minimum 10 and maximum 5, a value of 7
  // becomes 10 and then 5.
  return Saturated(std::min<std::int64_t>(std::max<std::int64_t>(value, minimum), maximum));
}

_SPININFO* StateOf(HWND window) { return reinterpret_cast<_SPININFO*>(GetWindowLongA(window, kStateValue)); }

bool IsReadOnly(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & ES_READONLY) != 0; }

WPARAM Notification(HWND window, WORD code) {
  return static_cast<WPARAM>((static_cast<DWORD>(code) << 16) | (static_cast<DWORD>(GetDlgCtrlID(window)) & 0xFFFF));
}

void PostValueChanged(HWND window) {
  // Posted rather than sent, so the parent handles it after the current message is done and the
  // new value is already stored.
  PostMessageA(GetParent(window), WM_COMMAND, Notification(window, kSpinValueChanged), reinterpret_cast<LPARAM>(window));
}

// Shows the value: as "%d", or for a read-only spin edit as whatever the
// parent leaves in the buffer.
void SetEditText(HWND window, const _SPININFO& state, std::int32_t value) {
  std::snprintf(szCCBuffer, sizeof szCCBuffer, "%d", value);
  if (IsReadOnly(window)) {
    // Sent, not posted: the parent's replacement must be in the buffer before SetWindowTextA reads
    // it. The last byte is then forced to zero in case the parent filled the whole buffer.
    SendMessageA(GetParent(window), WM_COMMAND, Notification(window, kSpinFormatText),
                 reinterpret_cast<LPARAM>(szCCBuffer));
    szCCBuffer[kCCBufferSize - 1] = '\0';
  }
  // The old flag is put back instead of cleared, because OnEditUpdate calls this with the flag
  // already set and must stay guarded until it has finished.
  const bool wasWriting = SpinEditWndProc_InMsg;
  SpinEditWndProc_InMsg = true;
  SetWindowTextA(state.hwndEdit, szCCBuffer);
  SpinEditWndProc_InMsg = wasWriting;
}

// Changes value and text together and tells the parent nothing. Callers that answer user input
// post the change themselves; the set messages don't.
void Store(HWND window, _SPININFO& state, std::int32_t value) {
  state.nValue = value;
  SetEditText(window, state, value);
}

std::int32_t StepUp(const _SPININFO& state, std::int64_t by) {
  // The sum is taken in 64 bits so that a value near the 32-bit limit can't wrap round before the
  // comparison. Value 98, step 5 and maximum 100 give 103, which stops at 100.
  const std::int64_t next = std::int64_t{state.nValue} + by;
  return next >= state.nMax ? state.nMax : Saturated(next);
}

std::int32_t StepDown(const _SPININFO& state, std::int64_t by) {
  const std::int64_t next = std::int64_t{state.nValue} - by;
  return next <= state.nMin ? state.nMin : Saturated(next);
}

// The value a scroll code asks for.
std::int32_t SteppedValue(const _SPININFO& state, WORD code) {
  const std::int64_t step = state.nStepSize;
  switch (code) {
    case SB_LINEUP: return StepUp(state, step);
    case SB_LINEDOWN: return StepDown(state, step);
    case SB_PAGEUP: {
      // Within ten of the maximum the page goes all the way.
      const std::int64_t next = std::int64_t{state.nValue} + kPageLines * step;
      // The margin of ten is fixed and doesn't grow with the step. With maximum 100 and step 1, a
      // page from 80 gives 90 and so lands on 100, while a page from 79 gives 89. Paging down has
      // no such margin and stops only at the minimum.
      return next >= std::int64_t{state.nMax} - kPageLines ? state.nMax : Saturated(next);
    }
    case SB_PAGEDOWN: return StepDown(state, kPageLines * step);
    // SB_TOP, sent by Home, means the minimum and SB_BOTTOM, sent by End, the maximum, although
    // SB_LINEUP raises the value.
    case SB_TOP: return state.nMin;
    case SB_BOTTOM: return state.nMax;
    default: return state.nValue;
  }
}

void OnVScroll(HWND window, _SPININFO& state, WORD code) {
  SetFocus(state.hwndEdit);
  // Only Home and End are silent when the value is already there. A line or page step at the limit
  // still rewrites the text and posts a change.
  if ((code == SB_TOP && state.nValue == state.nMin) || (code == SB_BOTTOM && state.nValue == state.nMax)) return;
  Store(window, state, SteppedValue(state, code));
  PostValueChanged(window);
}

std::int32_t TypedValue(const _SPININFO& state) {
  // The count includes the terminator. The text stays in szCCBuffer afterwards, and OnEditUpdate
  // looks there to tell an empty edit from a typed 0.
  GetWindowTextA(state.hwndEdit, szCCBuffer, kTypedTextCount);
  return spinReadTypedNumber(szCCBuffer);
}

// The typed text is the value, as it stands.
void OnEditChange(HWND window, _SPININFO& state) {
  // A read-only spin edit may show the parent's own text, which must not be read back as a number.
  if (IsReadOnly(window) || SpinEditWndProc_InMsg) return;
  // No clamp is needed for typing: the edit sends EN_UPDATE before EN_CHANGE, so OnEditUpdate has
  // already corrected the text that is read here.
  state.nValue = TypedValue(state);
  PostValueChanged(window);
}

// Text outside the range, or none, is put back in range at once.
void OnEditUpdate(HWND window, _SPININFO& state) {
  if (IsReadOnly(window) || SpinEditWndProc_InMsg) return;
  // Store rewrites the edit, which sends EN_UPDATE and EN_CHANGE again from inside this call. The
  // flag makes both return at once, which prevents recursion; the outer EN_CHANGE then reports the
  // corrected value.
  SpinEditWndProc_InMsg = true;
  const std::int32_t typed = TypedValue(state);
  const std::int32_t clamped = Clamped(typed, state.nMin, state.nMax);
  // In a range of 5..100, typing 1 is replaced by 5 straight away, even if 10 was intended. A lone
  // minus sign reads as 0, so it stays in the edit when 0 is in range.
  if (szCCBuffer[0] == '\0' || clamped != typed) Store(window, state, clamped);
  SpinEditWndProc_InMsg = false;
}

LRESULT OnCommand(HWND window, _SPININFO& state, WPARAM wParam, LPARAM lParam) {
  const int id = static_cast<int>(wParam & 0xFFFF);
  const auto code = static_cast<WORD>((wParam >> 16) & 0xFFFF);
  // The ids alone decide; the notification code is not looked at. The focus goes back to the edit
  // so that typing can continue after a click.
  if (id == state.idUp || id == state.idDown) {
    SetFocus(state.hwndEdit);
    const std::int64_t step = state.nStepSize;
    Store(window, state, id == state.idUp ? StepUp(state, step) : StepDown(state, step));
    PostValueChanged(window);
    return DefWindowProcA(window, WM_COMMAND, wParam, lParam);
  }
  if (id != state.idEdit) return 0;
  switch (code) {
    case EN_SETFOCUS: SendMessageA(state.hwndEdit, EM_SETSEL, 0, static_cast<LPARAM>(0xFFFF0000u)); break;
    case EN_CHANGE: OnEditChange(window, state); break;
    case EN_UPDATE: OnEditUpdate(window, state); break;
    default: break;
  }
  return 0;
}

LRESULT OnSetRange(HWND window, _SPININFO& state, WPARAM wParam, LPARAM lParam) {
  // A new range also resets the step to 1, so a step given in the title doesn't outlive this
  // message.
  state.nStepSize = 1;
  // Each bound is read as a signed 16-bit word: a low word of 0xFFFB is a minimum of -5.
  state.nMin = state.nInitMin = static_cast<std::int16_t>(lParam & 0xFFFF);
  state.nMax = state.nInitMax = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
  const auto asked = static_cast<std::int32_t>(wParam);
  // Because -1 stands for the current value, this message can't ask for -1 itself. With a value of
  // 80, a new range of 0..50 and -1, the result is 50.
  const std::int32_t value = Clamped(asked == -1 ? state.nValue : asked, state.nMin, state.nMax);
  if (value != state.nValue) Store(window, state, value);
  return value;
}

LRESULT OnGetRange(const _SPININFO& state) {
  // Only the low 16 bits of each bound survive, so title bounds beyond 16 bits are not reported
  // whole. A range of 0..100 comes back as 0x00640000.
  const auto maximum = static_cast<std::uint32_t>(state.nMax) & 0xFFFF;
  const auto minimum = static_cast<std::uint32_t>(state.nMin) & 0xFFFF;
  return static_cast<LRESULT>((maximum << 16) | minimum);
}

LRESULT OnSetValue(HWND window, _SPININFO& state, WPARAM wParam) {
  const std::int32_t value = Clamped(static_cast<std::int32_t>(wParam), state.nMin, state.nMax);
  Store(window, state, value);
  return value;
}

int WindowWidth(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  return frame.right - frame.left;
}

int WindowHeight(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  return frame.bottom - frame.top;
}

// The edit's font height.
int FontHeight(HWND window, HWND edit) {
  const HDC dc = GetDC(window);
  const auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0));
  // A null answer to WM_GETFONT means the edit uses the system font, so the context is measured as
  // it is.
  const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  // The class has CS_CLASSDC, so one context is shared by its windows and keeps its selections. A
  // font left selected would still be there at the next GetDC.
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return metrics.tmHeight;
}

// The buttons at the right end, one above the other; the edit beside them,
// one line of its font high.
void LayOutChildren(HWND window, const _SPININFO& state) {
  if (state.hwndEdit == nullptr) return;
  const int fontHeight = FontHeight(window, state.hwndEdit);
  RECT client{};
  GetClientRect(window, &client);
  const HWND sizing = state.hwndUp != nullptr ? state.hwndUp : state.hwndDown;
  const int buttonWidth = sizing != nullptr ? WindowWidth(sizing) : 0;
  // With a client area 100 wide and buttons 16 wide, the buttons start at 84 and the edit is 84
  // wide. A font 16 high makes the edit 22 high.
  const int x = client.right - buttonWidth, y = client.top - 2;
  constexpr UINT kMoveOnly = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  if (state.hwndUp != nullptr) SetWindowPos(state.hwndUp, nullptr, x, y, 0, 0, kMoveOnly);
  if (state.hwndDown != nullptr) {
    const int upHeight = state.hwndUp != nullptr ? WindowHeight(state.hwndUp) : 0;
    SetWindowPos(state.hwndDown, nullptr, x, y + upHeight, 0, 0, kMoveOnly);
  }
  SetWindowPos(state.hwndEdit, nullptr, client.left, client.top + 1, client.right - buttonWidth,
               fontHeight + client.top + 6, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT text{};
  // Read after the move, so that the text rectangle matches the edit's new size.
  GetClientRect(state.hwndEdit, &text);
  SendMessageA(state.hwndEdit, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&text));
}

// Keys that step go to the spin edit; only digits, Backspace, the minus
// sign and the full stop are typed.
LRESULT CALLBACK EditSubWndProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND spin = GetParent(edit);
  if (message == WM_KEYDOWN) {
    WORD code = 0;
    switch (wParam) {
      // Escape takes two hops, from here to the spin edit and from there to its parent.
      case VK_ESCAPE: SendMessageA(spin, WM_KEYDOWN, wParam, lParam); return 0;
      case VK_UP: code = SB_LINEUP; break;
      case VK_DOWN: code = SB_LINEDOWN; break;
      case VK_PRIOR: code = SB_PAGEUP; break;
      case VK_NEXT: code = SB_PAGEDOWN; break;
      case VK_HOME: code = SB_TOP; break;
      case VK_END: code = SB_BOTTOM; break;
      default: return CallWindowProcA(SavedEditWndProc, edit, message, wParam, lParam);
    }
    // Stepping keys never reach the edit's own procedure, so the caret doesn't move; OnVScroll
    // does the work.
    SendMessageA(spin, WM_VSCROLL, code, 0);
    return 0;
  }
  if (message == WM_CHAR) {
    const bool typed = (wParam >= '0' && wParam <= '9') || wParam == VK_BACK || wParam == '-' || wParam == '.';
    if (!typed) {
      MessageBeep(0);
      return 0;
    }
  }
  return CallWindowProcA(SavedEditWndProc, edit, message, wParam, lParam);
}

HWND CreateButton(HWND window, int x, int y, int width, int height, int id) {
  return CreateWindowExA(0, "CGUIBMPButton", nullptr, kButtonStyle, x, y, width, height, window,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), hInstDll, nullptr);
}

LRESULT OnCreate(HWND window, const CREATESTRUCTA& creation) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  auto* state = static_cast<_SPININFO*>(memAlloc_rel(sizeof(_SPININFO), 0));
  if (state == nullptr || defaults == nullptr) {
    memFree_rel(state);
    return -1;
  }
  // Once the record is attached, the later -1 returns don't free it: a failed WM_CREATE makes
  // Windows destroy the window, and OnNcDestroy frees it then.
  SetWindowLongA(window, kStateValue, reinterpret_cast<LONG_PTR>(state));
  GetWindowTextA(window, szCCBuffer, kCCBufferSize);
  const SpinTitle title = spinParseTitle(szCCBuffer);
  state->nMin = state->nInitMin = title.minimum;
  state->nMax = state->nInitMax = title.maximum;
  state->nValue = title.value;
  state->nStepSize = title.step;

  const tag_CCSPINDATA& ids = defaults->spin;
  const LONG editStyle = kEditStyle | (IsReadOnly(window) ? ES_READONLY : 0);
  state->hwndEdit = CreateWindowExA(0, "CGUIEdit", "", editStyle, 0, 0, creation.cx - kEditWidthLess,
                                    creation.cy - kEditHeightLess, window,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids.editId)), hInstDll, nullptr);
  if (state->hwndEdit == nullptr) return -1;
  SetWindowLongA(state->hwndEdit, GWL_STYLE, GetWindowLongA(state->hwndEdit, GWL_STYLE) | WS_BORDER);
  // The old procedure has to be saved before SetEditText runs, because EditSubWndProc passes the
  // WM_SETTEXT on to it.
  SavedEditWndProc = reinterpret_cast<WNDPROC>(
      SetWindowLongA(state->hwndEdit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(EditSubWndProc)));
  SetEditText(window, *state, state->nValue);

  const BITMAPINFOHEADER* arrow = guiLoadDibRes(defaults->imageModule, static_cast<std::uint32_t>(ids.arrowImageId));
  if (arrow == nullptr) return -1;
  // The arrow picture sets the button size. A top-down bitmap has a negative biHeight, hence the
  // absolute value.
  const int width = arrow->biWidth, height = std::abs(arrow->biHeight);
  state->hwndUp = CreateButton(window, creation.cx - width, 0, width, height, ids.upButtonId);
  state->hwndDown = CreateButton(window, creation.cx - width, creation.cy - height, width, height, ids.downButtonId);
  // One missing button is tolerated and LayOutChildren copes with it; creation fails only when
  // both are missing.
  if (state->hwndUp == nullptr && state->hwndDown == nullptr) return -1;
  state->idEdit = ids.editId;
  state->idUp = ids.upButtonId;
  state->idDown = ids.downButtonId;
  return 0;
}

void OnNcDestroy(HWND window) {
  memFree_rel(StateOf(window));
  // The pointer is cleared so that a message arriving after this finds no state and goes to
  // DefWindowProcA.
  SetWindowLongA(window, kStateValue, 0);
}

}  // namespace

SpinTitle spinParseTitle(std::string_view title) {
  SpinTitle read;
  if (title.empty()) return read;
  // Fields never reached stay 0. "1,10:3" gives 1, 10, 3 and 0, and the 0 step then becomes 1.
  // Characters after a number that are not separators are skipped, and an empty field between two
  // commas reads as 0.
  std::int32_t numbers[4] = {};
  std::size_t at = 0;
  for (std::int32_t& number : numbers) {
    number = ReadInteger(title, at);
    while (at < title.size() && !IsSeparator(title[at])) ++at;
    if (at >= title.size()) break;
    ++at;
    while (at < title.size() && title[at] == ' ') ++at;
  }
  read.minimum = numbers[0];
  read.maximum = numbers[1];
  read.value = numbers[2];
  read.step = numbers[3];
  // "5 5 3 2" becomes 0..100 with value 0 and step 2.
  if (read.minimum == read.maximum) {
    read.minimum = 0;
    read.maximum = 100;
    read.value = 0;
  }
  if (read.step == 0) read.step = 1;
  return read;
}

std::int32_t spinReadTypedNumber(std::string_view text) {
  std::size_t at = 0;
  // The absolute value is taken in 64 bits, where the lowest 32-bit number also has a positive
  // counterpart. The sign then comes from the first character alone, so "-12.7" gives -12.
  const std::int64_t magnitude = std::abs(std::int64_t{ReadInteger(text, at)});
  return Saturated(!text.empty() && text.front() == '-' ? -magnitude : magnitude);
}

_SPININFO* spinInfo(HWND window) { return StateOf(window); }

LRESULT CALLBACK SpinEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  _SPININFO* state = StateOf(window);
  if (message == WM_CREATE) return OnCreate(window, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
  if (message == WM_NCDESTROY) {
    OnNcDestroy(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    return SendMessageA(GetParent(window), message, wParam, lParam);
  }
  switch (message) {
    // The proposed rectangle is left untouched in both cases, so the client area fills the whole
    // window and there is no frame for WM_NCPAINT to draw.
    case WM_NCCALCSIZE: return wParam != 0 ? (WVR_VALIDRECTS | WVR_REDRAW) : 0;
    case WM_NCPAINT: return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) return SendMessageA(GetParent(window), WM_KEYDOWN, wParam, lParam);
      return DefWindowProcA(window, message, wParam, lParam);
    default: break;
  }
  // Messages before WM_CREATE end here. WM_NCCREATE is one of them, and its default handling
  // stores the title that OnCreate reads.
  if (state == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
    case WM_MOVE: LayOutChildren(window, *state); return DefWindowProcA(window, message, wParam, lParam);
    case WM_SETFOCUS: SetFocus(state->hwndEdit); return DefWindowProcA(window, message, wParam, lParam);
    case WM_SETFONT:
    // The edit takes the font and answers which keys it wants. A new font does not trigger a
    // layout; the edit's height follows at the next WM_SIZE or WM_MOVE.
    case WM_GETDLGCODE: return SendMessageA(state->hwndEdit, message, wParam, lParam);
    case WM_VSCROLL: OnVScroll(window, *state, static_cast<WORD>(wParam & 0xFFFF)); return 0;
    case WM_COMMAND: return OnCommand(window, *state, wParam, lParam);
    case kSpinSetRange:
    case kSpinSetRangeUser: return OnSetRange(window, *state, wParam, lParam);
    case kSpinGetRange:
    case kSpinGetRangeUser: return OnGetRange(*state);
    case kSpinGetValue:
    case SBM_GETPOS: return state->nValue;
    case kSpinSetValue:
    case SBM_SETPOS: return OnSetValue(window, *state, wParam);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

int RegisterSpinEdit(HINSTANCE instance) {
  WNDCLASSA record{};
  record.style = kSpinEditClassStyle;
  record.lpfnWndProc = SpinEditWndProc;
  record.cbWndExtra = kSpinEditExtraBytes;
  record.hInstance = instance;
  record.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(kArrowCursor));
  record.lpszClassName = kSpinEditClassName;
  return RegisterClassA(&record) != 0 ? 1 : 0;
}
