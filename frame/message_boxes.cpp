/*
 * Shows the program's message boxes, modal and modeless, from one dialog template whose window
 * class wraps the skinned dialog's procedure. The text, flags and callback go into an allocated
 * record, which reaches WM_INITDIALOG through the creation data; from then on the window owns it,
 * and WM_DESTROY frees it. Buttons, close requests and time-outs all lead to EndMsgbox, which
 * closes the box and runs the callback. Modeless boxes also stand in a locked list that serves the
 * time-out timer and IsQVOMsgboxMessage. The class must be registered before a box is created,
 * because that step fixes where the window keeps its record.
 */
#include "message_boxes.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "WinClasses.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "WinKernel.h"
#include "WinProfile.h"
#include "WinServices.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "ccdefaults.h"
#include "cwframe.h"
#include "dialog_utilities.h"
#include "environment.h"
#include "gui_setup.h"
#include "game_memory.h"
#include "gui_setup.h"
#include "startup_standins.h"
#include "win32_helpers.h"
#include "win_main.h"

int gMessageBoxClass = 4;
// The latest modeless box. DestroyBox clears it only when this very window goes, so the end of an
// older box leaves the handle of a newer one alone.
HWND hModelessWnd = nullptr;

namespace {

constexpr const char* kMessageBoxClassName = "QVOMSGBOX";
constexpr const char* kMessageBoxTemplate = "IDD_MESSAGEBOX";
constexpr UINT kFallbackCaptionString = 3;
// Button captions: Yes, No, Abort, Retry, Ignore.
constexpr UINT kYesString = 4, kNoString = 5, kAbortString = 6, kRetryString = 7, kIgnoreString = 8;
// DrawText flags the Win32 headers here leave out.
constexpr UINT kDrawTextNoClip = 0x100, kDrawTextNoPrefix = 0x800;
// DT_CALCRECT draws nothing and only extends the rectangle's bottom to fit the wrapped text. The
// no-prefix flag makes an ampersand count as a character instead of underlining the next one.
constexpr UINT kMeasureFlags = DT_CENTER | DT_WORDBREAK | kDrawTextNoClip | kDrawTextNoPrefix | DT_CALCRECT;
constexpr UINT kButtonClicked = 0;

// The record's state bits.
constexpr UINT kStateModal = 0x1, kStateShown = 0x2, kStateAnswered = 0x4;

// NewRecord allocates it. DestroyBox frees it once a window has taken it; if none did, the
// function that tried to create the box frees it.
struct MsgBoxData {
  MsgBoxCallback callback;
  void* context;
  UINT flags;
  // The modal bit is set at creation, the shown bit once InitBox has placed the box, the answered
  // bit by the first EndMsgbox.
  UINT state;
  const char* text;  // the caller's text, until WM_INITDIALOG has shown it
  HWND parent;       // the window the box is placed over
};

// Only modeless boxes get a node; DestroyBox takes it out again through RemoveNode.
struct MsgBoxListNode {
  HWND window;
  MsgBoxListNode* next;
  MsgBoxListNode* previous;
  int timeout;  // seconds left, or kMsgBoxNoTimeout
};

// The list of modeless boxes, its lock and the one-second timer that
// counts their time-outs. The timer runs only while a listed box counts,
// so an idle program is not woken every second.
struct MsgBoxGlobalData {
  MsgBoxGlobalData() { InitializeCriticalSection(&lock); }
  CRITICAL_SECTION lock{};
  UINT_PTR timer = 0;
  MsgBoxListNode* root = nullptr;  // g_pDlgListRoot: new nodes go first
};

MsgBoxGlobalData& Globals() {
  // Never destroyed: boxes may be answered while the program ends.
  static auto* globals = new MsgBoxGlobalData;
  return *globals;
}

// Holds the list's lock for a scope. A critical section may be entered again by the thread that
// owns it, so nested locks on one thread do not block.
class ListLock {
 public:
  ListLock() { EnterCriticalSection(&Globals().lock); }
  ~ListLock() { LeaveCriticalSection(&Globals().lock); }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;
};

// The skinned dialog's procedure and extra bytes, behind which the class
// keeps the record's pointer.
WNDPROC g_wndprocPrevMsgbox = nullptr;
// Also the byte offset of the record's pointer in the window's extra bytes: if the skinned class
// uses 40, the pointer starts at offset 40.
int g_cbPrevWndExtra = 0;

// Null means that no query is installed, and QVMessageBox then shows every box.
bool (*gOnlineAutoplayQuery)() = nullptr;

// Where boxes go: the position read from the user's ini at the first box
// (and what was last written there), the position the user last moved a
// box to, the rectangle of the last box placed, and how many are shown.
struct Placement {
  bool read = false;
  // The ini is written only while requested differs from stored.
  POINT stored{-1, -1};
  POINT requested{-1, -1};
  RECT lastPlaced{};
  int shown = 0;
};

Placement& Place() {
  static Placement placement;
  return placement;
}

constexpr LONG kNoPosition = -1;
constexpr const char* kPositionSection = "layout";
constexpr const char* kPositionKeyX = "messagebox_x1";
constexpr const char* kPositionKeyY = "messagebox_y1";

void ReadStoredPosition() {
  Placement& place = Place();
  if (place.read) return;
  place.read = true;
  const char* ini = envGetPrivateProfile();
  // The call returns an unsigned number, so the cast is what turns the default back into -1, the
  // value PlaceBox takes for no position.
  place.stored.x = static_cast<int>(GetPrivateProfileIntA(kPositionSection, kPositionKeyX, -1, ini));
  place.stored.y = static_cast<int>(GetPrivateProfileIntA(kPositionSection, kPositionKeyY, -1, ini));
  place.requested = place.stored;
}

// The position is read from and written to the same section, so that it
// outlives the process.
void WriteRequestedPosition() {
  Placement& place = Place();
  // A user who never moved a box has equal pairs here, so closing boxes does not touch the ini.
  if (place.requested.x == place.stored.x && place.requested.y == place.stored.y) return;
  const char* ini = envGetPrivateProfile();
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(place.requested.x));
  WritePrivateProfileStringA(kPositionSection, kPositionKeyX, number, ini);
  std::snprintf(number, sizeof number, "%d", static_cast<int>(place.requested.y));
  WritePrivateProfileStringA(kPositionSection, kPositionKeyY, number, ini);
  place.stored = place.requested;
}

MsgBoxData* RecordOf(HWND window) {
  return reinterpret_cast<MsgBoxData*>(GetWindowLongA(window, g_cbPrevWndExtra));
}

LRESULT CALLBACK MsgBoxWndProcWrapper(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kWindowClassQuery) return gMessageBoxClass;
  // The box places itself (where the user last left one).
  if (message == Wyndle::WMX_KEEPDIALOGPOSITION) return 1;
  // The skinned procedure runs first and may select a font of its own into the device context; the
  // control's font is selected after it, and the brush it answered is passed on unchanged.
  const LRESULT answer = CallWindowProcA(g_wndprocPrevMsgbox, window, message, wParam, lParam);
  if (message == WM_CTLCOLORSTATIC) {
    // The text keeps the font given to its control.
    const auto font = reinterpret_cast<HFONT>(SendMessageA(reinterpret_cast<HWND>(lParam), WM_GETFONT, 0, 0));
    if (font != nullptr) SelectObject(reinterpret_cast<HDC>(wParam), font);
  }
  return answer;
}

// "QVOMSGBOX": the skinned dialog class with the wrapper as its procedure
// and room for the record's pointer. False while the toolkit is not set up.
bool RegisterMessageBoxClass() {
  WNDCLASSA existing{};
  // The class lasts as long as the process, and registering the same name twice fails, so later
  // calls stop here.
  if (GetClassInfoA(hInstApp, kMessageBoxClassName, &existing)) return true;
  WNDCLASSA skinned{};
  if (!GetClassInfoA(hInstApp, kCwDialogClassName, &skinned) || cwInstData() == nullptr) return false;
  // Both values must be saved before the structure is changed below: the wrapper calls the old
  // procedure, and the old byte count becomes the record's offset.
  g_wndprocPrevMsgbox = skinned.lpfnWndProc;
  g_cbPrevWndExtra = skinned.cbWndExtra;
  skinned.lpfnWndProc = &MsgBoxWndProcWrapper;
  skinned.lpszClassName = kMessageBoxClassName;
  skinned.cbWndExtra += static_cast<int>(sizeof(MsgBoxData*));
  return RegisterClassA(&skinned) != 0;
}

// The way out when the skinned class cannot be registered. It works because button types 0 to 5
// and the answers 1 to 7 have the same numbers as in the system's message box.
int SystemMessageBox(const char* text, UINT flags) {
  return MessageBoxA(hWndApp, text, getStringResource(kFallbackCaptionString), flags);
}

MsgBoxData* NewRecord(const char* text, UINT flags, MsgBoxCallback callback, void* context, UINT state,
                      HWND parent) {
  auto* record = static_cast<MsgBoxData*>(memAlloc_rel(sizeof(MsgBoxData), kGameMemoryFlags));
  // A null text becomes an empty string, so the later steps can use it unchecked. The pointer is
  // borrowed, not copied.
  if (record != nullptr) *record = MsgBoxData{callback, context, flags, state, text != nullptr ? text : "", parent};
  return record;
}

// ---------------------------------------------------------------------------
// The modeless boxes' list and time-outs

void CALLBACK MsgboxTimeoutTimerproc(HWND, UINT, UINT_PTR, DWORD);

// The caller holds the list's lock, as the timer procedure and RemoveNode do.
bool AnyNodeCounts() {
  for (MsgBoxListNode* node = Globals().root; node != nullptr; node = node->next) {
    if (node->timeout != kMsgBoxNoTimeout) return true;
  }
  return false;
}

void StopTimerWhenIdle() {
  MsgBoxGlobalData& globals = Globals();
  if (globals.timer != 0 && !AnyNodeCounts()) {
    KillTimer(nullptr, globals.timer);
    globals.timer = 0;
  }
}

void CALLBACK MsgboxTimeoutTimerproc(HWND, UINT, UINT_PTR, DWORD) {
  // Expired windows are gathered under the lock and told after it is released. The message is
  // posted, so each box closes from its own message handling and not while the list is being
  // walked.
  std::vector<HWND> expired;
  {
    ListLock lock;
    for (MsgBoxListNode* node = Globals().root; node != nullptr; node = node->next) {
      if (node->timeout == kMsgBoxNoTimeout) continue;
      // A time-out of 1 expires at this tick. The node stays listed until its window is destroyed.
      if (--node->timeout < 1 && IsWindow(node->window)) expired.push_back(node->window);
    }
    StopTimerWhenIdle();
  }
  for (HWND window : expired) PostMessageA(window, kMsgBoxTimeoutMessage, 0, 0);
}

// Seconds + 1 while the timer already ticks at some phase, so that the box
// lasts at least its time-out; just the seconds when the timer starts with
// the box.
void AddNode(HWND window, int seconds) {
  auto* node = static_cast<MsgBoxListNode*>(memAlloc_rel(sizeof(MsgBoxListNode), kGameMemoryFlags));
  if (node == nullptr) return;  // the box is shown without its time-out
  constexpr UINT kOneSecond = 1000;
  ListLock lock;
  MsgBoxGlobalData& globals = Globals();
  node->window = window;
  // With 5 seconds and a running timer the count is 6: the first tick may come at once, and the
  // sixth comes 5 to 6 seconds after the start. When the timer starts here, the count is 5 and the
  // fifth tick ends the box.
  node->timeout = seconds == kMsgBoxNoTimeout ? kMsgBoxNoTimeout : seconds + 1;
  if (seconds != kMsgBoxNoTimeout && globals.timer == 0) {
    globals.timer = SetTimer(nullptr, 0, kOneSecond, &MsgboxTimeoutTimerproc);
    node->timeout = seconds;
  }
  node->next = globals.root;
  if (globals.root != nullptr) globals.root->previous = node;
  globals.root = node;
}

void RemoveNode(HWND window) {
  ListLock lock;
  MsgBoxGlobalData& globals = Globals();
  for (MsgBoxListNode* node = globals.root; node != nullptr; node = node->next) {
    if (node->window != window) continue;
    if (node->previous != nullptr) node->previous->next = node->next;
    if (node->next != nullptr) node->next->previous = node->previous;
    if (globals.root == node) globals.root = node->next;
    memFree_rel(node);
    // The node has just been freed, so the loop must not go on to read its next pointer.
    break;
  }
  // Removing the last box that counts ends the timer at once, without waiting for another tick.
  StopTimerWhenIdle();
}

// ---------------------------------------------------------------------------
// The dialog procedure's steps

// The font the text is measured in: the game's font, else the font the
// skinned controls draw with, else the control's own, else the dialog's.
HFONT MeasuringFont(HWND dialog, HWND control) {
  // InitBox gives this same font to the text control, so the measured height matches the drawn
  // text.
  if (hChessFont != nullptr) return hChessFont;
  if (const CCDEFAULTDATA* defaults = ccGetDefaultData(); defaults != nullptr && defaults->controlFont != nullptr) {
    return defaults->controlFont;
  }
  for (HWND window : {control, dialog}) {
    if (auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0))) return font;
  }
  return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

RECT ScreenRectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

struct ControlShift {
  HWND dialog;
  HWND textControl;
  LONG difference;
};

BOOL CALLBACK ShiftControl(HWND child, LPARAM lParam) {
  const auto& shift = *reinterpret_cast<const ControlShift*>(lParam);
  // EnumChildWindows also visits children of children. Those move along with their parent, and
  // shifting them too would move them twice.
  if (child == shift.textControl || GetParent(child) != shift.dialog) return TRUE;
  const RECT place = ScreenRectOf(child);
  POINT origin{place.left, place.top};
  // SetWindowPos takes a child's position in its parent's client coordinates, while the rectangle
  // was read in screen coordinates.
  ScreenToClient(shift.dialog, &origin);
  SetWindowPos(child, nullptr, origin.x, origin.y + shift.difference, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void MoveOtherControlsDown(HWND dialog, HWND textControl, LONG difference) {
  // The structure may live on the stack because the enumeration finishes before the call returns.
  ControlShift shift{dialog, textControl, difference};
  EnumChildWindows(dialog, &ShiftControl, reinterpret_cast<LPARAM>(&shift));
}

RECT WorkArea() {
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

// A caption of 0 leaves the button's text as the template has it.
void ShowButton(HWND dialog, int id, bool shown, UINT captionString = 0) {
  const HWND button = GetDlgItem(dialog, id);
  if (button == nullptr) return;
  if (captionString != 0) SetWindowTextA(button, getStringResource(captionString));
  Wyndle::ShowWindow(button, shown ? SW_SHOW : SW_HIDE);
}

// The type is the low part of the flags, numbered as in the system's message box: 1 is OK and
// Cancel, 2 Abort, Retry and Ignore, 3 Yes, No and Cancel, 4 Yes and No, 5 Retry and Cancel;
// others get OK alone. AnswerOf maps the same buttons to answers, so the two must change together.
void ArrangeButtons(HWND dialog, UINT type) {
  switch (type) {
    case 1:
      ShowButton(dialog, kMsgBoxFirstButton, false);
      ShowButton(dialog, kMsgBoxSecondButton, true);
      ShowButton(dialog, kMsgBoxThirdButton, true);
      CenterTwoButtons(dialog, kMsgBoxSecondButton, kMsgBoxThirdButton);
      break;
    case 2:
      ShowButton(dialog, kMsgBoxFirstButton, true, kAbortString);
      ShowButton(dialog, kMsgBoxSecondButton, true, kRetryString);
      ShowButton(dialog, kMsgBoxThirdButton, true, kIgnoreString);
      Center3ItemsHorizontally(dialog, kMsgBoxFirstButton, kMsgBoxSecondButton, kMsgBoxThirdButton);
      break;
    case 3:
      ShowButton(dialog, kMsgBoxFirstButton, true, kYesString);
      ShowButton(dialog, kMsgBoxSecondButton, true, kNoString);
      ShowButton(dialog, kMsgBoxThirdButton, true);
      Center3ItemsHorizontally(dialog, kMsgBoxFirstButton, kMsgBoxSecondButton, kMsgBoxThirdButton);
      break;
    case 4:
      ShowButton(dialog, kMsgBoxFirstButton, true, kYesString);
      ShowButton(dialog, kMsgBoxSecondButton, true, kNoString);
      ShowButton(dialog, kMsgBoxThirdButton, false);
      CenterTwoButtons(dialog, kMsgBoxFirstButton, kMsgBoxSecondButton);
      break;
    case 5:
      ShowButton(dialog, kMsgBoxFirstButton, false);
      ShowButton(dialog, kMsgBoxSecondButton, true, kRetryString);
      ShowButton(dialog, kMsgBoxThirdButton, true);
      CenterTwoButtons(dialog, kMsgBoxSecondButton, kMsgBoxThirdButton);
      break;
    case kMsgBoxCancelOnly:
      ShowButton(dialog, kMsgBoxFirstButton, false);
      ShowButton(dialog, kMsgBoxSecondButton, false);
      ShowButton(dialog, kMsgBoxThirdButton, true);
      CenterItemHorizontally(dialog, kMsgBoxThirdButton);
      break;
    default:
      ShowButton(dialog, kMsgBoxFirstButton, false);
      ShowButton(dialog, kMsgBoxSecondButton, true);
      ShowButton(dialog, kMsgBoxThirdButton, false);
      CenterItemHorizontally(dialog, kMsgBoxSecondButton);
      break;
  }
}

// The first box goes where the user last left one, later ones cascade from
// the last placed; both stay on screen and off the board.
void PlaceBox(HWND dialog, HWND parent) {
  ReadStoredPosition();
  Placement& place = Place();
  RECT rect = ScreenRectOf(dialog);
  const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
  // InitBox raises the count only after this call, so the first box sees 0 here and the second
  // sees 1 and cascades.
  if (place.shown > 0) {
    const POINT target{place.lastPlaced.left + kMsgBoxCascadeX, place.lastPlaced.top + kMsgBoxCascadeY};
    rect = RECT{target.x, target.y, target.x + width, target.y + height};
  } else if (place.requested.x == kNoPosition && place.requested.y == kNoPosition) {
    // Never placed by the user: over the middle of its parent.
    centerWindowInParent(dialog, parent);
    // Centring has moved the window itself, so its rectangle is read again for the corrections
    // below.
    rect = ScreenRectOf(dialog);
  } else {
    rect = RECT{place.requested.x, place.requested.y, place.requested.x + width, place.requested.y + height};
  }
  RECT bounds = ScreenRectOf(parent);
  // A box taller than its parent's visible area (a very long text) is kept
  // on the screen instead.
  const bool fitsParent = parent != nullptr && RectVisibleInClient(parent, &bounds) && height <= bounds.bottom - bounds.top;
  FixupLocation(fitsParent ? parent : nullptr, &rect, 0);
  // The corrected rectangle is kept, so the next box cascades from where this one really stands.
  place.lastPlaced = rect;
  // Without a visible parent to stand in front of, the box is made topmost.
  const bool parentShown = parent != nullptr && Wyndle::IsWindowVisible(parent);
  SetWindowPos(dialog, parentShown ? HWND_TOP : HWND_TOPMOST, rect.left, rect.top, 0, 0, SWP_NOSIZE);
}

// The focus goes to control 1, or to the Cancel button of a box that has
// only that one.
void FocusFirstAnswer(HWND dialog, UINT type) {
  SetFocus(GetDlgItem(dialog, type == kMsgBoxCancelOnly ? kMsgBoxThirdButton : kMsgBoxSecondButton));
}

INT_PTR InitBox(HWND dialog, LPARAM lParam) {
  auto* creation = reinterpret_cast<tag_CWCREATEDATA*>(lParam);
  auto* record = creation != nullptr ? static_cast<MsgBoxData*>(creation->userParam) : nullptr;
  if (record == nullptr) return FALSE;
  creation->userParam = nullptr;  // the window owns the record from now on
  const HWND text = GetDlgItem(dialog, kMsgBoxTextControl);
  SetWindowTextA(text, record->text);
  if (hChessFont != nullptr) SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(hChessFont), 0);
  int width = 0, height = 0;
  AdjustMsgboxSize(dialog, kMsgBoxTextControl, record->text, &width, &height);
  // The caller's text is only borrowed for the time of creation, so the pointer is dropped once
  // the control has its own copy.
  record->text = nullptr;
  SetWindowLongA(dialog, g_cbPrevWndExtra, reinterpret_cast<LONG_PTR>(record));
  const UINT type = record->flags & kMsgBoxButtonsMask;
  ArrangeButtons(dialog, type);
  PlaceBox(dialog, record->parent);
  // Set only after the placing, because BoxMoved ignores a box without this bit; otherwise the
  // program's own moves would be stored as the user's choice.
  record->state |= kStateShown;
  ++Place().shown;
  SetForegroundWindow(dialog);
  FocusFirstAnswer(dialog, type);
  // FALSE tells the dialog manager to keep the focus that was just set.
  return FALSE;
}

// The answer of a button (or the escape key, as control 2) by box type.
int AnswerOf(int control, UINT type) {
  constexpr int kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7;
  switch (type) {
    case 1: return control == kMsgBoxThirdButton ? kCancel : kOk;
    case 2: return control == kMsgBoxFirstButton ? kAbort : control == kMsgBoxSecondButton ? kRetry : kIgnore;
    case 3: return control == kMsgBoxFirstButton ? kYes : control == kMsgBoxSecondButton ? kNo : kCancel;
    // Every control but the first counts as No, so Escape answers No although this box has no
    // Cancel button.
    case 4: return control == kMsgBoxFirstButton ? kYes : kNo;
    case 5: return control == kMsgBoxThirdButton ? kCancel : kRetry;
    case kMsgBoxCancelOnly: return control == kMsgBoxThirdButton ? kCancel : kOk;
    default: return kOk;
  }
}

// These types have a Cancel button besides another one, so a close request can be answered as
// Cancel. For the other types WM_CLOSE is swallowed and the box stays open.
bool ClosesOnRequest(UINT type) { return type == 1 || type == 3 || type == 5; }

// Runs however the box ends, also when it is destroyed without an answer, and undoes what InitBox
// and AddNode set up.
void DestroyBox(HWND dialog) {
  Placement& place = Place();
  MsgBoxData* record = RecordOf(dialog);
  // A box that never reached the end of InitBox was not counted and must not lower the count.
  if (record != nullptr && (record->state & kStateShown) != 0) place.shown = std::max(0, place.shown - 1);
  WriteRequestedPosition();
  if (record != nullptr && (record->state & kStateModal) == 0) RemoveNode(dialog);
  if (dialog == hModelessWnd) hModelessWnd = nullptr;
  // Cleared before the record is freed, so that a message arriving later finds no record instead
  // of a dangling pointer.
  SetWindowLongA(dialog, g_cbPrevWndExtra, 0);
  memFree_rel(record);
}

void BoxMoved(HWND dialog) {
  const MsgBoxData* record = RecordOf(dialog);
  if (record == nullptr || (record->state & kStateShown) == 0) return;
  const RECT rect = ScreenRectOf(dialog);
  // Only remembered here; the ini is written when a box is destroyed, not at each step of a drag.
  Place().requested = POINT{rect.left, rect.top};
  Place().lastPlaced = rect;
}

}  // namespace

// ---------------------------------------------------------------------------

INT_PTR CALLBACK qvonline_messagebox_function(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return InitBox(dialog, lParam);
    case WM_MOVE: BoxMoved(dialog); return FALSE;
    case WM_COMMAND: {
      const MsgBoxData* record = RecordOf(dialog);
      // A null record means that InitBox has not stored one yet or that DestroyBox has cleared it;
      // the command then has nothing to answer.
      if (record == nullptr || HIWORD(wParam) != kButtonClicked) return FALSE;
      EndMsgbox(dialog, AnswerOf(LOWORD(wParam), record->flags & kMsgBoxButtonsMask));
      return TRUE;
    }
    case WM_CLOSE: {
      const MsgBoxData* record = RecordOf(dialog);
      if (record != nullptr && ClosesOnRequest(record->flags & kMsgBoxButtonsMask)) EndMsgbox(dialog, 2);
      return TRUE;
    }
    case kMsgBoxTimeoutMessage: EndMsgbox(dialog, kMsgBoxTimedOut); return TRUE;
    case WM_DESTROY: DestroyBox(dialog); return FALSE;
    default: return FALSE;
  }
}

void EndMsgbox(HWND window, int result) {
  MsgBoxData* record = RecordOf(window);
  // A box answers once: a second click queued before it closed is dropped.
  if (record == nullptr || (record->state & kStateAnswered) != 0) return;
  record->state |= kStateAnswered;
  // DestroyWindow sends WM_DESTROY before it returns, and DestroyBox frees the record there. The
  // callback therefore runs from this copy, after the box is closed, and may open a new box
  // itself.
  const MsgBoxData copy = *record;
  if ((copy.state & kStateModal) != 0) {
    EndDialog(window, result);
  } else {
    DestroyWindow(window);
  }
  if (copy.callback != nullptr) copy.callback(result, copy.context);
}

void AdjustMsgboxSize(HWND dialog, int textControl, const char* text, int* width, int* height) {
  const HWND control = GetDlgItem(dialog, textControl);
  RECT dialogRect = ScreenRectOf(dialog);
  if (control != nullptr) {
    RECT box = ScreenRectOf(control);
    const LONG oldHeight = box.bottom - box.top;
    // The width stays that of the control; only the height is measured. Say the control is 40 high
    // in a dialog of 150 and the text needs 100: the difference is 60, the controls besides the
    // text move down by 60 and the dialog becomes 210 high.
    RECT measured{0, 0, box.right - box.left, 0};
    const HDC dc = GetDC(control);
    const HGDIOBJ previous = SelectObject(dc, MeasuringFont(dialog, control));
    DrawTextA(dc, text != nullptr ? text : "", -1, &measured, kMeasureFlags);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    // However long the text, the box stays within the work area; the text
    // beyond it is cut.
    const RECT area = WorkArea();
    // What the work area leaves for the text after the dialog's other parts: with an area 1000
    // high, a dialog of 150 and a text control of 40, that is 890. The outer max keeps the height
    // at 1 or more when nothing is left.
    const LONG room = (area.bottom - area.top) - (dialogRect.bottom - dialogRect.top - oldHeight);
    const LONG newHeight = std::max<LONG>(1, std::min<LONG>(measured.bottom - measured.top, room));
    const LONG difference = newHeight - oldHeight;
    POINT corner{box.left, box.top};
    ScreenToClient(dialog, &corner);
    SetWindowPos(control, nullptr, corner.x, corner.y, box.right - box.left, newHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    MoveOtherControlsDown(dialog, control, difference);
    dialogRect.bottom += difference;
    SetWindowPos(dialog, nullptr, 0, 0, dialogRect.right - dialogRect.left, dialogRect.bottom - dialogRect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (width != nullptr) *width = dialogRect.right - dialogRect.left;
  if (height != nullptr) *height = dialogRect.bottom - dialogRect.top;
}

int QVMessageBox(const char* text, UINT flags) {
  // Only a plain OK box, with no other flag set, can be skipped. The 0 answered then is none of
  // the button answers.
  if (flags == 0 && gOnlineAutoplayQuery != nullptr && gOnlineAutoplayQuery()) return 0;
  return QVMessageBoxWithParent(text, flags, hWndApp);
}

int QVMessageBoxWithParent(const char* text, UINT flags, HWND parent) {
  return static_cast<int>(QVOModalMessageBoxCustom(text, flags, nullptr, nullptr, &qvonline_messagebox_function, parent));
}

INT_PTR QVOModalMessageBoxCustom(const char* text, UINT flags, MsgBoxCallback callback, void* context,
                                 DLGPROC procedure, HWND parent) {
  if (!RegisterMessageBoxClass()) return SystemMessageBox(text, flags);
  MsgBoxData* record = NewRecord(text, flags, callback, context, kStateModal, parent);
  if (record == nullptr) return 0;
  tag_CWCREATEDATA creation{};
  creation.userParam = record;
  // Everything held from here on is given back after the dialog in a fixed order: interface,
  // application window, move queue, clocks. The clocks resume last, so no time runs while input is
  // still held back.
  const PausedGameClocks paused = pauseCurrentGameClocks();
  ModalInterfaceHold interfaceHold;
  // The dialog disables only its own parent, which may be another window. A second box opened over
  // the first finds the application already disabled and leaves it so, and only the outer box
  // enables it again.
  const bool appWasEnabled = hWndApp != nullptr && IsWindowEnabled(hWndApp);
  if (appWasEnabled) EnableWindow(hWndApp, FALSE);
  MoveQueueHold queueHold;
  const INT_PTR result = DialogBoxParamA(hInstApp, kMessageBoxTemplate, parent, procedure,
                                         reinterpret_cast<LPARAM>(&creation));
  // InitBox clears the field when it takes the record, so a value left here means the record still
  // belongs to this function.
  if (creation.userParam != nullptr) memFree_rel(record);  // no box took it
  interfaceHold.Release();
  if (appWasEnabled) EnableWindow(hWndApp, TRUE);
  queueHold.Release();
  resumeGameClocks(paused);
  return result;
}

HWND QVOModelessMessageBox(const char* text, UINT flags, MsgBoxCallback callback, void* context) {
  return QVOModelessMessageBoxTimeout(text, flags, callback, context, kMsgBoxNoTimeout);
}

HWND QVOModelessMessageBoxTimeout(const char* text, UINT flags, MsgBoxCallback callback, void* context,
                                  int seconds) {
  return QVOModelessMessageBoxTimeoutCustom(text, flags, callback, context, seconds, &qvonline_messagebox_function);
}

HWND QVOModelessMessageBoxTimeoutCustom(const char* text, UINT flags, MsgBoxCallback callback, void* context,
                                        int seconds, DLGPROC procedure) {
  if (!RegisterMessageBoxClass()) {
    const int answer = SystemMessageBox(text, flags);
    // The system box has already been answered at this point, so the callback runs before the
    // function returns, and the null result means that no window is left to track.
    if (callback != nullptr) callback(answer, context);
    return nullptr;
  }
  MsgBoxData* record = NewRecord(text, flags, callback, context, 0, hWndApp);
  if (record == nullptr) return nullptr;
  // The previous box goes only after the new record exists, so a failed allocation leaves it
  // standing.
  QVOModelessMessageBoxDestroy();
  tag_CWCREATEDATA creation{};
  creation.userParam = record;
  const HWND box = CreateDialogParamA(hInstApp, kMessageBoxTemplate, hWndApp, procedure,
                                      reinterpret_cast<LPARAM>(&creation));
  if (creation.userParam != nullptr) memFree_rel(record);  // no box took it
  if (box == nullptr) return nullptr;
  hModelessWnd = box;
  // The node is added after creation because it needs the window's handle; the time-out thus
  // starts counting with the finished box.
  AddNode(box, seconds);
  return box;
}

HWND QVCancelDialog(const char* text, MsgBoxCallback callback, void* context) {
  return QVOModelessMessageBox(text, kMsgBoxCancelOnly, callback, context);
}

// The box goes without an answer: its callback is not run, since only EndMsgbox calls it. A hidden
// box is left alone.
void QVOModelessMessageBoxDestroy() {
  if (hModelessWnd != nullptr && IsWindow(hModelessWnd) && Wyndle::IsWindowVisible(hModelessWnd)) {
    DestroyWindow(hModelessWnd);
  }
}

int IsQVOMsgboxMessage(const MSG* msg) {
  if (msg == nullptr) return 0;
  // The boxes are gathered under the lock and offered the message without
  // it, so that an answer's callback runs unlocked.
  std::vector<HWND> boxes;
  {
    ListLock lock;
    for (MsgBoxListNode* node = Globals().root; node != nullptr; node = node->next) boxes.push_back(node->window);
  }
  for (HWND box : boxes) {
    // Each window is checked again, because handling the message may already have destroyed boxes
    // gathered above. After a 1 the message has been processed and must not be dispatched again.
    if (IsWindow(box) && IsDialogMessageA(box, const_cast<MSG*>(msg))) return 1;
  }
  return 0;
}

void msgboxSetOnlineAutoplayQuery(bool (*query)()) { gOnlineAutoplayQuery = query; }

// The next box reads the position anew from the ini that envGetPrivateProfile then names, which
// replaces a requested position not yet written.
void msgboxResetPlacement() { Place().read = false; }

void msgboxShutdown() {
  // Destroying the window first lets DestroyBox store the position and remove its node; the loop
  // below then frees the nodes still listed.
  if (hModelessWnd != nullptr && IsWindow(hModelessWnd)) DestroyWindow(hModelessWnd);
  hModelessWnd = nullptr;
  ListLock lock;
  MsgBoxGlobalData& globals = Globals();
  while (globals.root != nullptr) {
    MsgBoxListNode* node = globals.root;
    globals.root = node->next;
    memFree_rel(node);
  }
  if (globals.timer != 0) KillTimer(nullptr, globals.timer);
  globals.timer = 0;
}
