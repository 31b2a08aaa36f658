/*
 * Runs the personality editor dialog: a frame with name, rating and book boxes around five tabbed
 * pages that edit one working record. personalityEditorFrame publishes a stack-held Frame through
 * gFrame, and the dialog procedures and helpers reach the editor through it. A user's change goes
 * from a page procedure into the editor's working record, then ShowFrameState copies the editor's
 * boxes and button states back to the frame. In the other direction, kRefreshPage makes a page
 * reload its controls from the record. Since writing a control raises the same notifications as
 * typing, Filling guards the pages and InUpdate guards the frame's name and rating boxes.
 */
#include "personality_editor_window.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "cgui.h"
#include "control_backgrounds.h"
#include "dialog_utilities.h"
#include "dib.h"
#include "environment.h"
#include "file_chooser.h"
#include "gui_setup.h"
#include "personality.h"
#include "personality_editor.h"
#include "personality_selection.h"
#include "player_services.h"
#include "tab_control.h"
#include "text_field.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace {

// Movements have already been handled by the time this closing notification arrives, so the pages
// skip it rather than take the same position twice.
constexpr WORD kEndTracking = 8;  // TB_ENDTRACK
constexpr INT_PTR kMovableModal = 4;

// The frame.
constexpr int kFrameDialog = 1790;
constexpr int kName = 2310, kChoose = 2311, kBook = 2312, kBookButton = 2313, kRating = 2315, kSave = 2302,
              kDelete = 2304, kTabControl = 2321, kHelp = 40;
// EM_LIMITTEXT counts characters without the terminating NUL.
constexpr int kNameLimit = 15, kBookLimit = 31, kRatingLimit = 4;
constexpr int kBookFilter = 11, kProgramFilter = 16;
constexpr int kAnyRating = 9999;

// The pages, in tab order.
enum Tab { kStyleTab, kPositionalTab, kMaterialTab, kInfoTab, kEngineTab, kTabCount };
// Lies in the WM_APP range (0x8000 to 0xBFFF), so it cannot collide with system or control
// messages. All five page procedures answer it by refilling from the working record.
constexpr UINT kRefreshPage = 0x810C;

// The style page: a track bar per row (its number box at + 1), the table
// size and the two engine switches.
constexpr int kStyleRows[] = {0, 1, 2, 4, 5, 6, 7};
// The one row whose stored number is not what the user sees: it passes through AdjustRawValue for
// the track bar and is then written as a fraction for the box.
constexpr int kCfdRow = 6;
constexpr int kTableTrackBar = 2796, kTableText = 2797, kPonder = 2795, kEndgameTables = 2799;
// Row 4 has its track bar at 2710 + 40 = 2750 and its number box at 2751. Row 3 is absent from
// kStyleRows, so 2740 is not used by this page's code.
int StyleTrackBar(int row) { return 2710 + 10 * row; }
// The positional page: rows 8 to 17.
constexpr int kFirstPositionalRow = 8, kLastPositionalRow = 17;
// Row 8 gives 2810 and row 17 gives 2900, the upper end of the range RedrawTrackBarBackgrounds
// scans.
int PositionalTrackBar(int row) { return 2810 + 10 * (row - kFirstPositionalRow); }
// The material page: parameter words 18 to 27, in pawns with one decimal.
constexpr int kFirstMaterialWord = 18, kLastMaterialWord = 27;
// Values are whole tenths: 35 stands for 3.5 pawns, and the maximum of 150 for 15 pawns.
constexpr int kMaterialMaximum = 150, kMaterialScale = 10;
// Word 18 gives 2510 and word 27 gives 2600. The word doubles as the index into the record's
// params.
int MaterialTrackBar(int word) { return 2510 + 10 * (word - kFirstMaterialWord); }
// The texts page.
constexpr int kTagline = 1796, kBiography = 1797, kStyleText = 1798;
// The engine page.
constexpr int kEnginePath = 290, kEngineAux = 291, kBrowseProgram = 3, kUseBook = 2314, kEngineBook = 1705,
              kBrowseBook = 2222;
constexpr int kEngineTextLimit = 259;
// Every page's track bars have ids in this range.
constexpr int kFirstTrackBarId = 2510, kLastTrackBarId = 2900;

// State of one open editor window. It lives on the stack of personalityEditorFrame, so its handles
// and the editor pointer hold only during that call.
struct Frame {
  PModObj* editor = nullptr;
  HWND dialog = nullptr;
  // Indexed by Tab. An entry is null until its page has been created, if creation failed, and
  // again after DestroyTabDialogs, so users of the array test for null.
  HWND pages[kTabCount] = {};
  // Index of the page on show, or -1 before the first ShowPage.
  int current = -1;
  // Above 0 while the window itself writes controls, whose notifications
  // are then no user's.
  int filling = 0;
};
// Null while no editor is open. The dialog procedures test this before anything else, because the
// helpers below dereference it unchecked.
Frame* gFrame = nullptr;
// Set while the frame writes its name or rating box.
bool InUpdate = false;

PModObj& Editor() { return *gFrame->editor; }

// Marks a scope in which the code itself writes page controls. An edit control sends EN_CHANGE
// before SetDlgItemText returns, so a scope around the write is enough for the page procedure to
// see the count and ignore the notification. A count rather than a flag lets scopes nest: leaving
// the inner one takes 2 back to 1, and the outer one still holds.
class Filling {
 public:
  Filling() { ++gFrame->filling; }
  ~Filling() { --gFrame->filling; }
  // A copy would decrement a second time without having incremented, leaving the count wrong for
  // the rest of the session.
  Filling(const Filling&) = delete;
  Filling& operator=(const Filling&) = delete;
};

// Returns at most 1023 characters; longer text is cut. A missing control gives an empty string.
std::string ItemText(HWND window, int id) {
  char text[1024] = {};
  GetDlgItemTextA(window, id, text, sizeof text);
  return text;
}
// Writes only a changed text. Rewriting an equal one would still send EN_CHANGE and put the caret
// back to the start while the user is typing.
void SetItemText(HWND window, int id, const std::string& text) {
  if (ItemText(window, id) != text) SetDlgItemTextA(window, id, text.c_str());
}
bool Ticked(HWND window, int id) { return IsDlgButtonChecked(window, id) == BST_CHECKED; }
void Tick(HWND window, int id, bool on) { CheckDlgButton(window, id, on ? BST_CHECKED : BST_UNCHECKED); }
std::string Text(UINT id) { return getStringResource(id); }
// Reads a fixed-size record field that may fill its array without a terminating NUL; strnlen stops
// at the array's end in that case.
template <std::size_t Size>
std::string fieldText(const char (&field)[Size]) {
  return std::string(field, strnlen(field, Size));
}

// The range goes in first without a redraw, and the position last with one, so the bar is redrawn
// with its final values. A position outside the range is clamped for display; the record is not
// touched.
void SetTrackBar(HWND page, int id, int minimum, int maximum, int position) {
  SendDlgItemMessageA(page, id, TBM_SETRANGEMIN, FALSE, minimum);
  SendDlgItemMessageA(page, id, TBM_SETRANGEMAX, FALSE, maximum);
  SendDlgItemMessageA(page, id, TBM_SETPOS, TRUE, std::clamp(position, minimum, maximum));
}
int TrackBarPosition(HWND page, int id) { return static_cast<int>(SendDlgItemMessageA(page, id, TBM_GETPOS, 0, 0)); }
void MoveTrackBar(HWND page, int id, int position) { SendDlgItemMessageA(page, id, TBM_SETPOS, TRUE, position); }

// The track bars are drawn over the page: each asks its page for what
// lies behind it, which is the tab control's page background, read through
// the window layer into the track bar's 24-bit image.
constexpr UINT kTrackBarBackground = 0x8605;
LRESULT PaintBehindTrackBar(HWND page, LPARAM lParam) {
  auto* request = reinterpret_cast<ControlBackgroundRequest*>(lParam);
  // The loop below writes three bytes per pixel, so any other image depth is refused.
  if (request == nullptr || request->image == nullptr || request->image->biBitCount != 24) return 0;
  const int width = std::min<int>(request->rect.right - request->rect.left, request->image->biWidth);
  // A DIB's height is negative when its rows run top-down, hence the absolute value. Taking the
  // smaller of rectangle and image keeps the pixel writes inside the image.
  const int height = std::min<int>(request->rect.bottom - request->rect.top, std::abs(request->image->biHeight));
  if (width <= 0 || height <= 0) return 0;
  const HDC screen = GetDC(page);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  // The page's background is drawn into a memory bitmap with the rectangle's corner as origin. If
  // this returns 0, the request's image is left unchanged and 0 is passed on.
  const int erased = guiEraseBehind(page, memory, POINT{request->rect.left, request->rect.top});
  for (int y = 0; erased != 0 && y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF colour = Wyndle::GetPixel(memory, x, y);
      std::uint8_t* pixel = dibGetPixelAddress(request->image, x, y);
      // A COLORREF holds red in its low byte, while a 24-bit DIB stores blue first. Colour
      // 0x00336699 is therefore written as the bytes 33, 66, 99.
      pixel[0] = static_cast<std::uint8_t>(colour >> 16);
      pixel[1] = static_cast<std::uint8_t>(colour >> 8);
      pixel[2] = static_cast<std::uint8_t>(colour);
    }
  // The bitmap has to be out of the device context before it is deleted, since GDI does not delete
  // a selected bitmap.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(page, screen);
  return erased;
}

// ---- The frame's boxes and buttons ----

// The frame shows what the editor says of its boxes and buttons.
void ShowFrameState() {
  const HWND dialog = gFrame->dialog;
  const PModObj& editor = Editor();
  // Both writes can send EN_CHANGE to OnCommand, which would hand the text back to the editor as
  // if typed and call this method again. The book box needs no such guard because OnCommand has no
  // case for it.
  InUpdate = true;
  SetItemText(dialog, kName, editor.nameBox);
  SetItemText(dialog, kRating, editor.ratingBox);
  InUpdate = false;
  SetItemText(dialog, kBook, editor.bookBox);
  SendDlgItemMessageA(dialog, kRating, EM_SETREADONLY, editor.ratingWritable ? FALSE : TRUE, 0);
  EnableWindow(GetDlgItem(dialog, kSave), editor.saveEnabled ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, kDelete), editor.deleteEnabled ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, kChoose), editor.mayChoose ? TRUE : FALSE);
  SetItemText(dialog, IDCANCEL, Text(static_cast<UINT>(editor.closeCaption)));
}

void RefreshPages() {
  for (HWND page : gFrame->pages)
    if (page != nullptr) SendMessageA(page, kRefreshPage, 0, 0);
}

// A page changed a value of the working record.
void ValueChanged() {
  // Called after code here has written straight into the working record: the editor is told of the
  // change first, so that ShowFrameState then shows the resulting button states.
  Editor().Dirty(false);
  ShowFrameState();
}

// ---- The style page ----

std::string StyleBoxText(const tag_PERSONALITY& record, int row) {
  if (row == kCfdRow) return SetTextFraction(AdjustRawValue(record, row), PModValues[row].textScale);
  return std::to_string(record.params[row]);
}
// Track bar position for a row, in the same units as the range in PModValues. The kCfdRow
// conversion matches the one in StyleBoxText, so bar and box agree.
int StylePosition(const tag_PERSONALITY& record, int row) {
  return row == kCfdRow ? AdjustRawValue(record, row) : record.params[row];
}

void FillStylePage(HWND page) {
  Filling filling;
  const tag_PERSONALITY& record = Editor().working;
  for (int row : kStyleRows) {
    const PersonalityParamRange& range = PModValues[row];
    SetTrackBar(page, StyleTrackBar(row), range.minimum, range.maximum, StylePosition(record, row));
    SetItemText(page, StyleTrackBar(row) + 1, StyleBoxText(record, row));
  }
  // The bar's upper end depends on this machine's physical memory. A stored exponent beyond it
  // puts the bar at its end, while the text beside it still describes the stored exponent.
  SetTrackBar(page, kTableTrackBar, 0, largestTableSizeCode(playerServices().physicalMemory()), record.hashExponent);
  SetItemText(page, kTableText, SetTTableSizeText(record.hashExponent));
  Tick(page, kPonder, record.ponder != 0);
  Tick(page, kEndgameTables, record.useEndgameTables != 0);
}

// The user typed in a row's box: the value is taken at once; the box is
// rewritten only when the text was not taken as it stands (a letter, a
// value beyond the track bar), so that typing goes on undisturbed.
void OnStyleBoxTyped(HWND page, int row) {
  const std::string typed = ItemText(page, StyleTrackBar(row) + 1);
  // The editor takes the typed text into the record and returns the text the box should hold.
  const std::string shown = Editor().typeStyleValue(row, typed);
  const bool letter = !typed.empty() && std::isalpha(static_cast<unsigned char>(typed[0]));
  const std::string read = typed.substr(0, 3);
  // Compares values, not strings, and looks at no more than the first three characters typed. If
  // "250" came back as "100", the two would read differently and the box would be rewritten; a
  // text that reads as the same value is left alone with its caret.
  if (letter || AdjustedValueFromText(row, shown) != AdjustedValueFromText(row, read)) {
    Filling filling;
    SetItemText(page, StyleTrackBar(row) + 1, shown);
  }
  // The position comes from the record rather than from the typed text, so the bar shows what was
  // actually accepted.
  MoveTrackBar(page, StyleTrackBar(row), StylePosition(Editor().working, row));
  ShowFrameState();
}

void OnStyleTrackBar(HWND page, int id) {
  // The position is asked of the bar because WM_HSCROLL carries it only for thumb movements, not
  // for arrow or page keys.
  const int position = TrackBarPosition(page, id);
  Filling filling;
  if (id == kTableTrackBar) {
    SetItemText(page, kTableText, Editor().moveTableSizeTrackBar(position));
  } else {
    for (int row : kStyleRows)
      if (StyleTrackBar(row) == id) SetItemText(page, id + 1, Editor().moveStyleTrackBar(row, position));
  }
  ShowFrameState();
}

// The two engine switches are on the style page and the engine page.
bool OnEngineSwitch(HWND page, int id) {
  tag_PERSONALITY& record = Editor().working;
  if (id == kPonder) record.ponder = Ticked(page, id) ? 1 : 0;
  else if (id == kEndgameTables) record.useEndgameTables = Ticked(page, id) ? 1 : 0;
  else return false;
  ValueChanged();
  return true;
}

// Maps a number box id back to its row, for example 2751 to row 4. `row` is left as it was when
// nothing matches.
bool StyleBoxRow(int id, int& row) {
  for (int candidate : kStyleRows)
    if (StyleTrackBar(candidate) + 1 == id) {
      row = candidate;
      return true;
    }
  return false;
}

INT_PTR CALLBACK PModStyleDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (gFrame == nullptr) return FALSE;
  switch (message) {
    // The refresh is posted, not sent: at this point the page is still being created inside
    // CreatePages, and OnInitDialog calls openFrame only afterwards. The message loop delivers it
    // once the frame's setup is done.
    case WM_INITDIALOG: PostMessageA(page, kRefreshPage, 0, 0); return TRUE;
    case kRefreshPage: FillStylePage(page); return TRUE;
    case WM_HSCROLL:
      if (gFrame->filling == 0 && LOWORD(wParam) != kEndTracking)
        OnStyleTrackBar(page, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
      return TRUE;
    case WM_COMMAND: {
      if (gFrame->filling > 0) return TRUE;
      const int id = LOWORD(wParam);
      int row = 0;
      // An EN_CHANGE from a number box is a typed value. Everything else is offered to
      // OnEngineSwitch, which ignores ids it does not know.
      if (HIWORD(wParam) == EN_CHANGE && StyleBoxRow(id, row)) OnStyleBoxTyped(page, row);
      else OnEngineSwitch(page, id);
      return TRUE;
    }
    case kTrackBarBackground: return PaintBehindTrackBar(page, lParam);
    default: return FALSE;
  }
}

// ---- The positional page ----

void FillPositionalPage(HWND page) {
  Filling filling;
  const tag_PERSONALITY& record = Editor().working;
  for (int row = kFirstPositionalRow; row <= kLastPositionalRow; ++row) {
    // The bar is clamped to the row's range, whereas the box below shows the stored number as it
    // is.
    SetTrackBar(page, PositionalTrackBar(row), PModValues[row].minimum, PModValues[row].maximum, record.params[row]);
    SetItemText(page, PositionalTrackBar(row) + 1, std::to_string(record.params[row]));
  }
}

INT_PTR CALLBACK PModPositionalDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (gFrame == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG: PostMessageA(page, kRefreshPage, 0, 0); return TRUE;
    case kRefreshPage: FillPositionalPage(page); return TRUE;
    case WM_HSCROLL: {
      if (gFrame->filling > 0 || LOWORD(wParam) == kEndTracking) return TRUE;
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      // Track bar 2830 gives 8 + (2830 - 2810) / 10 = row 10.
      const int row = kFirstPositionalRow + (id - PositionalTrackBar(kFirstPositionalRow)) / 10;
      if (row < kFirstPositionalRow || row > kLastPositionalRow) return TRUE;
      // This writes the record directly, which is why ValueChanged follows; the typed path below
      // goes through the editor's own method instead.
      Editor().working.params[row] = TrackBarPosition(page, id);
      {
        Filling filling;
        SetItemText(page, id + 1, std::to_string(Editor().working.params[row]));
      }
      ValueChanged();
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // A box id is its track bar's id plus one: 2831 gives 8 + 20 / 10 = row 10. Division also
      // maps 2833 to row 10, so the comparison of PositionalTrackBar(row) + 1 with the id is what
      // rejects other controls.
      const int row = kFirstPositionalRow + (id - 1 - PositionalTrackBar(kFirstPositionalRow)) / 10;
      if (gFrame->filling > 0 || HIWORD(wParam) != EN_CHANGE || row < kFirstPositionalRow || row > kLastPositionalRow ||
          PositionalTrackBar(row) + 1 != id)
        return TRUE;
      const std::string shown = Editor().typePositionalValue(row, ItemText(page, id));
      {
        Filling filling;
        // The box takes the editor's version of the text. Filling keeps the resulting EN_CHANGE
        // from being treated as another entry.
        SetItemText(page, id, shown);
      }
      MoveTrackBar(page, id - 1, Editor().working.params[row]);
      ShowFrameState();
      return TRUE;
    }
    case kTrackBarBackground: return PaintBehindTrackBar(page, lParam);
    default: return FALSE;
  }
}

// ---- The material page ----

void FillMaterialPage(HWND page) {
  Filling filling;
  const tag_PERSONALITY& record = Editor().working;
  for (int word = kFirstMaterialWord; word <= kLastMaterialWord; ++word) {
    SetTrackBar(page, MaterialTrackBar(word), 0, kMaterialMaximum, record.params[word]);
    // A stored value outside 0 to 150 is clamped for the display alone: 200 appears as 150 on the
    // bar and as 15 pawns in the box, and the record keeps 200 until the user changes it.
    SetItemText(page, MaterialTrackBar(word) + 1, SetTextFraction(std::clamp(record.params[word], 0, kMaterialMaximum), kMaterialScale));
  }
}

// Returns -1 for anything but an exact material track bar id. 2540 gives word 18 + 30 / 10 = 21;
// 2541 also divides to 21 but fails the comparison, since word 21's bar is 2540.
int MaterialWordOf(int trackBar) {
  const int word = kFirstMaterialWord + (trackBar - MaterialTrackBar(kFirstMaterialWord)) / 10;
  return word >= kFirstMaterialWord && word <= kLastMaterialWord && MaterialTrackBar(word) == trackBar ? word : -1;
}

INT_PTR CALLBACK PModMaterialDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (gFrame == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG: PostMessageA(page, kRefreshPage, 0, 0); return TRUE;
    case kRefreshPage: FillMaterialPage(page); return TRUE;
    case WM_HSCROLL: {
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      const int word = MaterialWordOf(id);
      if (gFrame->filling > 0 || LOWORD(wParam) == kEndTracking || word < 0) return TRUE;
      Editor().working.params[word] = std::clamp(TrackBarPosition(page, id), 0, kMaterialMaximum);
      {
        Filling filling;
        SetItemText(page, id + 1, SetTextFraction(Editor().working.params[word], kMaterialScale));
      }
      ValueChanged();
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // With the box at its track bar's id plus one, box 2541 is looked up as bar 2540 and finds
      // word 21.
      const int word = MaterialWordOf(id - 1);
      if (gFrame->filling > 0 || HIWORD(wParam) != EN_CHANGE || word < 0) return TRUE;
      const std::string shown = Editor().typeMaterialValue(word, ItemText(page, id));
      {
        Filling filling;
        SetItemText(page, id, shown);
      }
      MoveTrackBar(page, id - 1, Editor().working.params[word]);
      ShowFrameState();
      return TRUE;
    }
    case kTrackBarBackground: return PaintBehindTrackBar(page, lParam);
    default: return FALSE;
  }
}

// ---- The texts page ----

// The playing style is shown as stored, its "%d" visible: the rating goes
// in only where the text is shown to a player (the selection window's
// biography page), so the stored text keeps following the rating.
void FillInfoPage(HWND page) {
  Filling filling;
  const tag_PERSONALITY& record = Editor().working;
  SetItemText(page, kTagline, fieldText(record.tagline));
  SetItemText(page, kBiography, fieldText(record.biography));
  SetItemText(page, kStyleText, fieldText(record.styleText));
}

// Runs on each EN_CHANGE, so the record follows the typing and there is no separate step to
// collect the texts before saving.
void OnInfoTyped(HWND page, int id) {
  tag_PERSONALITY& record = Editor().working;
  const std::string text = ItemText(page, id);
  if (id == kTagline) copyTextField(record.tagline, text);
  else if (id == kBiography) copyTextField(record.biography, text);
  else if (id == kStyleText) copyTextField(record.styleText, text);
  else return;
  ValueChanged();
}

INT_PTR CALLBACK PModInfoDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  if (gFrame == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      // One less than each field's size leaves room for the terminating NUL. The limit applies to
      // what the user types, not to text set by the program.
      SendDlgItemMessageA(page, kTagline, EM_LIMITTEXT, sizeof(tag_PERSONALITY::tagline) - 1, 0);
      SendDlgItemMessageA(page, kBiography, EM_LIMITTEXT, sizeof(tag_PERSONALITY::biography) - 1, 0);
      SendDlgItemMessageA(page, kStyleText, EM_LIMITTEXT, sizeof(tag_PERSONALITY::styleText) - 1, 0);
      PostMessageA(page, kRefreshPage, 0, 0);
      return TRUE;
    case kRefreshPage: FillInfoPage(page); return TRUE;
    case WM_COMMAND:
      if (gFrame->filling == 0 && HIWORD(wParam) == EN_CHANGE) OnInfoTyped(page, LOWORD(wParam));
      return TRUE;
    default: return FALSE;
  }
}

// ---- The engine page ----

void FillEnginePage(HWND page) {
  Filling filling;
  const tag_PERSONALITY& record = Editor().working;
  SetItemText(page, kEnginePath, fieldText(record.enginePath));
  SetItemText(page, kEngineAux, fieldText(record.engineAux));
  SetItemText(page, kEngineBook, fieldText(record.bookName));
  // There is no separate flag for using a book: a book depth above 0 means it is used.
  Tick(page, kUseBook, record.params[kPersonalityBookDepth] > 0);
  Tick(page, kPonder, record.ponder != 0);
  Tick(page, kEndgameTables, record.useEndgameTables != 0);
}

// The file chooser over the folder with the filter: the chosen file's
// name, and its folder in `folder`; empty when nothing was chosen.
std::string ChooseFile(HWND owner, int filter, const char* startFolder, const std::string& current, std::string* folder) {
  char name[260] = {};
  char where[260] = {};
  std::snprintf(name, sizeof name, "%s", current.c_str());
  std::snprintf(where, sizeof where, "%s", startFolder != nullptr ? startFolder : "");
  if (DoFileSelectDlg(hInstApp, owner, name, where, 0, filter, 1, nullptr, nullptr, 0) != 1) return {};
  if (folder != nullptr) *folder = where;
  return name;
}

// A book chosen on either page becomes the personality's book.
void TakeBook(const std::string& chosen) {
  PModObj& editor = Editor();
  // A cancelled chooser gives an empty name. That and a repeated choice of the same book leave the
  // record unchanged and not marked as edited.
  if (chosen.empty() || chosen == fieldText(editor.working.bookName)) return;
  copyTextField(editor.working.bookName, chosen);
  // The record keeps the file name with its extension; the frame's box shows it without.
  editor.bookBox = StripExt(chosen);
  editor.Dirty(false);
  ShowFrameState();
}

void OnEngineCommand(HWND page, int id, int code) {
  tag_PERSONALITY& record = Editor().working;
  switch (id) {
    case kEnginePath:
    case kEngineAux:
      if (code != EN_CHANGE) return;
      copyTextField(id == kEnginePath ? record.enginePath : record.engineAux, ItemText(page, id));
      ValueChanged();
      return;
    case kBrowseProgram: {
      std::string folder;
      const std::string program = ChooseFile(page, kProgramFilter, envGetExePath(), {}, &folder);
      // Deliberately not under Filling: the EN_CHANGE this raises comes back through the
      // kEnginePath case above, and that is what copies the path into the record. Folder
      // "C:\Engines" and program "a.exe" give "C:\Engines\a.exe".
      if (!program.empty()) SetDlgItemTextA(page, kEnginePath, (folder + "\\" + program).c_str());
      return;
    }
    case kBrowseBook:
      TakeBook(ChooseFile(page, kBookFilter, envGetOpeningBooksPath(), fieldText(record.bookName), nullptr));
      FillEnginePage(page);
      return;
    case kUseBook:
      Editor().useBook(Ticked(page, kUseBook));
      ShowFrameState();
      // The tick shown is derived from the book depth in the record, so the page is refilled to
      // show what useBook made of the click.
      FillEnginePage(page);
      return;
    default: OnEngineSwitch(page, id); return;
  }
}

INT_PTR CALLBACK PModXBoardDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  if (gFrame == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      for (int id : {kEnginePath, kEngineAux}) SendDlgItemMessageA(page, id, EM_LIMITTEXT, kEngineTextLimit, 0);
      PostMessageA(page, kRefreshPage, 0, 0);
      return TRUE;
    case kRefreshPage: FillEnginePage(page); return TRUE;
    case WM_COMMAND:
      if (gFrame->filling == 0) OnEngineCommand(page, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    default: return FALSE;
  }
}

// ---- The tabs ----

struct PageSpec {
  int dialog;
  UINT title;
  DLGPROC procedure;
};
// The order must follow the Tab enumeration, since the index here is also the tab's position and
// the index into Frame::pages. The dialog ids are not in sequence: the info page, 1795, comes
// before the engine page, 1794.
constexpr PageSpec kPages[kTabCount] = {
    {1791, 1052, &PModStyleDlgProc},   {1792, 1053, &PModPositionalDlgProc}, {1793, 1054, &PModMaterialDlgProc},
    {1795, 1057, &PModInfoDlgProc},    {1794, 1055, &PModXBoardDlgProc},
};

// The track bars drew their backgrounds where the page was made; once the
// page has its place they draw them again from there.
void RedrawTrackBarBackgrounds(HWND page) {
  for (int id = kFirstTrackBarId; id <= kLastTrackBarId; ++id) {
    const HWND child = GetDlgItem(page, id);
    char name[32] = {};
    // The id range also covers number boxes and check boxes, so the class name picks out the track
    // bars.
    if (child == nullptr || GetClassNameA(child, name, sizeof name) == 0 || std::strcmp(name, "CGUITrackbar") != 0)
      continue;
    RECT at{};
    guiControlRectWithinParent(child, &at);
    // The bar itself has not moved within its page. The message reports its present place again,
    // which makes it fetch its background anew.
    SendMessageA(child, WM_MOVE, 0, MAKELPARAM(at.left, at.top));
  }
}

// Creates the pages as children of the tab control, so their coordinates are relative to it. They
// all end up hidden; ShowPage reveals one later.
void CreatePages(HWND dialog) {
  const HWND tab = GetDlgItem(dialog, kTabControl);
  // The tabs come first: a track bar asks for the page background as soon
  // as it is made, and the tab control has none before its tabs.
  for (int index = 0; index < kTabCount; ++index) {
    std::string caption = Text(kPages[index].title);
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageA(tab, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
  }
  for (int index = 0; index < kTabCount; ++index)
    gFrame->pages[index] =
        CreateDialogParamA(hInstApp, MAKEINTRESOURCEA(kPages[index].dialog), tab, kPages[index].procedure, 0);
  RECT display{};
  GetClientRect(tab, &display);
  // With FALSE, the message turns the tab control's whole area into the part left for a page below
  // the tabs.
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  for (HWND page : gFrame->pages)
    if (page != nullptr) {
      SetWindowPos(page, nullptr, display.left, display.top, display.right - display.left,
                   display.bottom - display.top, SWP_NOZORDER);
      RedrawTrackBarBackgrounds(page);
      Wyndle::ShowWindow(page, SW_HIDE);
    }
}

// Switches to a page and makes the tab selection agree, whether the user clicked a tab or
// SetTabControls chose it. The current page, an index out of range such as -1 for no selection,
// and a page that was not created are ignored.
void ShowPage(int index) {
  if (index == gFrame->current || index < 0 || index >= kTabCount || gFrame->pages[index] == nullptr) return;
  if (gFrame->current >= 0) Wyndle::ShowWindow(gFrame->pages[gFrame->current], SW_HIDE);
  // Set before the tab control is told, so that a nested call for the same index would return at
  // once.
  gFrame->current = index;
  SendDlgItemMessageA(gFrame->dialog, kTabControl, TCM_SETCURSEL, index, 0);
  // The two engine switches live on two pages: the one shown follows the
  // record.
  SendMessageA(gFrame->pages[index], kRefreshPage, 0, 0);
  SetWindowPos(gFrame->pages[index], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Wyndle::ShowWindow(gFrame->pages[index], SW_SHOW);
}

// The engine's own pages (style, positional, material) mean nothing to an
// outside engine: their tabs are disabled then, and the engine page shows
// in place of any of them. Without an outside engine the engine page gives
// way to the style page.
void SetTabControls(HWND dialog, bool xboard) {
  const HWND tab = GetDlgItem(dialog, kTabControl);
  // All three tabs are enabled before the selection moves and disabled again only afterwards, so
  // the page being selected is enabled at that moment and the page being left is no longer
  // selected when its tab is disabled.
  for (int item = kStyleTab; item <= kMaterialTab; ++item) SendMessageA(tab, kTabEnableItem, item, 1);
  int shown = gFrame->current;
  if (shown < 0) shown = kStyleTab;
  if (!xboard && shown == kEngineTab) shown = kStyleTab;
  if (xboard && shown <= kMaterialTab) shown = kEngineTab;
  ShowPage(shown);
  for (int item = kStyleTab; item <= kMaterialTab; ++item) SendMessageA(tab, kTabEnableItem, item, xboard ? 0 : 1);
}

// Clears each handle after destroying its window, so that RefreshPages, ShowPage and
// personalityEditorPage find null instead of a dead window.
void DestroyTabDialogs() {
  for (HWND& page : gFrame->pages) {
    if (page != nullptr) DestroyWindow(page);
    page = nullptr;
  }
}

// ---- The frame's commands ----

void OnChooseBook(HWND dialog) {
  TakeBook(ChooseFile(dialog, kBookFilter, envGetOpeningBooksPath(), fieldText(Editor().working.bookName), nullptr));
  // The engine page shows the book name too, so the pages are refilled as well as the frame.
  RefreshPages();
}

void OnChoosePersonality(HWND dialog) {
  char chosen[261] = {};
  // The buffer goes in holding the present name and comes back with the chosen one.
  copyTextField(chosen, Editor().name());
  if (DoSelectPersonality(dialog, chosen, 0, 0, 0, kAnyRating, sizeof chosen) != 1) return;
  if (!Editor().choosePersonality(chosen)) return;
  // The tabs are set first because the new personality may change whether an outside engine is
  // used. The pages are then refilled, since every value may differ.
  SetTabControls(dialog, Editor().xboard);
  ShowFrameState();
  RefreshPages();
}

void OnDelete() {
  // The pages are reloaded only when the deletion reports 1; the frame's boxes and buttons are
  // brought up to date either way.
  if (Editor().DeletePersonality() == 1) RefreshPages();
  ShowFrameState();
}

void OnCommand(HWND dialog, int id, int code) {
  switch (id) {
    case kName:
      // Edit controls send several notification codes under the same id; EN_CHANGE alone means new
      // text, and InUpdate rules out the text ShowFrameState writes.
      if (code == EN_CHANGE && !InUpdate) {
        Editor().typeName(ItemText(dialog, kName));
        ShowFrameState();
      }
      return;
    case kRating:
      if (code == EN_CHANGE && !InUpdate) {
        Editor().typeRating(ItemText(dialog, kRating));
        ShowFrameState();
      }
      return;
    case kBookButton: OnChooseBook(dialog); return;
    case kChoose: OnChoosePersonality(dialog); return;
    case kSave:
      Editor().SavePersonality();
      ShowFrameState();
      return;
    case kDelete: OnDelete(); return;
    // Escape and the window's close box arrive here as well as the button, because the dialog
    // manager turns them into IDCANCEL.
    case IDCANCEL: EndDialog(dialog, 0); return;
    case kHelp: SendMessageA(hWndApp, WM_COMMAND, kHelp, 0); return;
    default: return;
  }
}

// The order matters: the pages must exist before SetTabControls can show one, and openFrame runs
// before the editor's xboard setting is read. The pages' own posted refreshes arrive later and
// load the record as openFrame left it.
void OnInitDialog(HWND dialog, PModObj* editor) {
  SetWindowLongA(dialog, GWL_USERDATA, reinterpret_cast<LONG_PTR>(editor));
  gFrame->dialog = dialog;
  if (hChessFont != nullptr)
    for (int id : {kName, kBook}) SendDlgItemMessageA(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(hChessFont), 0);
  SendDlgItemMessageA(dialog, kName, EM_LIMITTEXT, kNameLimit, 0);
  SendDlgItemMessageA(dialog, kBook, EM_LIMITTEXT, kBookLimit, 0);
  SendDlgItemMessageA(dialog, kRating, EM_LIMITTEXT, kRatingLimit, 0);
  CreatePages(dialog);
  gFrame->current = -1;
  editor->openFrame();
  SetTabControls(dialog, editor->xboard);
  ShowFrameState();
  centerWindowInParent(dialog, GetParent(dialog));
}

// The frame's dialog procedure. Page controls report to their own page procedures, so this one
// receives just the frame's controls and the tab control's notifications.
INT_PTR CALLBACK PModFrameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (gFrame == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, reinterpret_cast<PModObj*>(lParam)); return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header == nullptr || header->idFrom != kTabControl || header->code != TCN_SELCHANGE) return FALSE;
      ShowPage(static_cast<int>(SendDlgItemMessageA(dialog, kTabControl, TCM_GETCURSEL, 0, 0)));
      return TRUE;
    }
    case WM_COMMAND: OnCommand(dialog, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case kWindowClassQuery: return kMovableModal;
    case WM_DESTROY:
      // A parent receives WM_DESTROY before its children are destroyed, so the pages are still
      // alive here and can be taken down in order.
      DestroyTabDialogs();
      gFrame->dialog = nullptr;
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

// Runs the editor until its window closes; edits are made in the caller's `editor`, and the
// dialog's result is not used.
void personalityEditorFrame(PModObj& editor) {
  Frame frame;
  frame.editor = &editor;
  // The previous frame is put back afterwards, so a call made while another editor is open returns
  // to that editor's state. With none open, this restores null.
  Frame* const outer = gFrame;
  gFrame = &frame;
  qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(kFrameDialog), hWndApp, &PModFrameDlgProc,
                   reinterpret_cast<LPARAM>(&editor), 0);
  gFrame = outer;
}

// Null with no editor open, before WM_INITDIALOG has stored the handle, and after WM_DESTROY.
HWND personalityEditorDialog() { return gFrame != nullptr ? gFrame->dialog : nullptr; }

// `tab` is a Tab index from 0 to 4; any other value gives null, as does a page that does not exist
// at the moment.
HWND personalityEditorPage(int tab) {
  if (gFrame == nullptr || tab < 0 || tab >= kTabCount) return nullptr;
  return gFrame->pages[tab];
}

// Gives -1 both when no editor is open and when no page has been shown yet.
int personalityEditorTab() { return gFrame != nullptr ? gFrame->current : -1; }
