// The notation window's data, its move list, its drawing and its window
// procedure. The layout is notation_layout.cpp's, the clocks and the
// navigation notation_clock.cpp's.
#include "notation_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "CWindowManager.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinResources.h"
#include "WinRegions.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "data_slots.h"
#include "dib.h"
#include "dib_display.h"
#include "game_list.h"
#include "game_moves.h"
#include "gui_setup.h"
#include "menu_commands.h"
#include "move_notation.h"
#include "move_tree.h"
#include "personality.h"
#include "rooms.h"
#include "startup_standins.h"
#include "win_main.h"
#include "win32_helpers.h"
#include "window_manager.h"

namespace {

constexpr UINT kGameChanged = 0x8103;
constexpr UINT kLayoutChange = 0x810D;
constexpr LRESULT kFloatingWindow = 5;
constexpr int kHiddenNameString = 224;
constexpr int kFacesSlot = 1;
constexpr std::size_t kExtentCacheLimit = 1024;
// COLORREF keeps red in the lowest byte, so Colour(240, 235, 224) is 0xE0EBF0.
constexpr COLORREF Colour(int red, int green, int blue) {
  return static_cast<COLORREF>(red | green << 8 | blue << 16);
}
constexpr COLORREF kBlack = Colour(0, 0, 0);
constexpr COLORREF kPanelText = Colour(1, 1, 1);
constexpr COLORREF kFutureText = Colour(114, 118, 120);
constexpr COLORREF kPanelBackground = Colour(240, 235, 224);

// Move-text widths measured with the chess font on one kept screen context.
std::map<std::string, SIZE>& ExtentCache() {
  // The key is the text alone, so all entries count on being measured with hChessFont.
  static std::map<std::string, SIZE> cache;
  return cache;
}
HDC ScreenContext() {
  static HDC dc = CreateCompatibleDC(nullptr);
  return dc;
}

SIZE TextExtent(HDC dc, const char* text, HFONT font) {
  SIZE size{};
  if (dc == nullptr || text == nullptr) return size;
  HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
  if (previous != nullptr) SelectObject(dc, previous);
  return size;
}

// A miss empties a full cache before adding to it, which keeps it to 1024 entries; a hit returns
// before any measuring. The text must not be null, as it becomes the map's key.
SIZE CachedMoveExtent(const char* text) {
  auto& cache = ExtentCache();
  const auto found = cache.find(text);
  if (found != cache.end()) return found->second;
  if (cache.size() >= kExtentCacheLimit) cache.clear();
  const SIZE size = TextExtent(ScreenContext(), text, hChessFont);
  cache.emplace(text, size);
  return size;
}

// Cuts text to fit and ends it with a zero whenever size isn't 0. Going through "%s" keeps percent
// signs in the text from being read as formats; null is copied as empty.
void CopyCut(char* destination, std::size_t size, const char* text) {
  std::snprintf(destination, size, "%s", text != nullptr ? text : "");
}

// Half-moves count from 1. Odd ones are White's if White begins, even ones if Black does: p 1 with
// Black first is Black's.
bool IsWhiteHalfMove(int p, bool whiteFirst) { return (p % 2 == 1) == whiteFirst; }

// The rows belong to data, and the list box holds only their indexes. mldInitList empties the list
// box before calling this.
void FreeRows(tagMLDLGDATA& data) {
  for (tagMLDITEM* row : data.rows) delete row;
  data.rows.clear();
}

HWND List(HWND window) { return GetDlgItem(window, notation::kList); }

// ---- Panels ------------------------------------------------------------------

bool PlayerHidden(const tag_GAME& game, const tag_PLAYER& player) {
  // The name is held back only while the result is 0 or 15 and the game has flags set; another
  // result brings it back at the next LoadPanel.
  return player.hideName != 0 && (game.result == 0 || game.result == 15) && game.flags != 0;
}

// Takes ownership of picture and frees the one before. Position and visible flag are cleared too,
// so a new face shows only after a layout has placed it.
void SetPicture(MLPPLAYER& panel, BITMAPINFOHEADER* picture) {
  dibDelete(panel.picture);
  panel.picture = nullptr;
  panel.pictureX = panel.pictureY = panel.pictureWidth = panel.pictureHeight = panel.pictureVisible = 0;
  if (picture == nullptr) return;
  panel.picture = picture;
  panel.pictureWidth = picture->biWidth;
  panel.pictureHeight = picture->biHeight < 0 ? -picture->biHeight : picture->biHeight;
}


const char* PictureName(const tag_PLAYER& player, bool hidden) {
  if (player.type != kPlayerComputer) return "User.BMP";
  if (hidden) return "Hidden.bmp";
  return player.personality != nullptr ? player.personality->pictureName : "User.BMP";
}

int ShownRating(const tag_PLAYER& player) {
  if (player.type == kPlayerComputer) {
    if (player.personality == nullptr || persIsGM(player.personality)) return 0;
    return player.personality->rating;
  }
  return static_cast<int>(player.userData);
}

// Each text is loaded through mldLoadCtrlText, which also resets its place, so a layout has to
// follow. Hidden players get the substitute name and no rating.
void LoadPanel(HWND window, tag_GAME& game, MLPPLAYER& panel, const tag_PLAYER& player, bool white) {
  requireDatFile(kFacesSlot, 1);
  const bool hidden = PlayerHidden(game, player);
  char picture[64];
  CopyCut(picture, sizeof picture, PictureName(player, hidden));
  SetPicture(panel, mldLoadFace(picture));
  // strnlen stops at the end of the array, so a name that fills it without a closing zero is read
  // correctly.
  const std::string name = hidden ? mldString(kHiddenNameString) : std::string(player.name, strnlen(player.name, sizeof player.name));
  mldLoadCtrlText(window, &panel.name, name.c_str(), hChessFont);
  char rating[24] = "";
  if (!hidden && ShownRating(player) > 0) std::snprintf(rating, sizeof rating, "(%d)", ShownRating(player));
  mldLoadCtrlText(window, &panel.rating, rating, hChessFont);
  // The clock is measured with a wide text and only the text is replaced afterwards, so its box
  // keeps one size while the time runs.
  mldLoadCtrlText(window, &panel.clock, "-99:59:59", hChessHugeFont);
  // Thousandths become whole seconds: 65400 gives 65 and the text 01:05.
  const int base = static_cast<int>(player.clockTime / 1000);
  CopyCut(panel.clock.text, sizeof panel.clock.text, mldClockText(base).c_str());
  char control[notation::kCtrlTextSize];
  mldLoadCtrlText(window, &panel.timeControl, mldGetTimeControlString(&game, control, white ? 1 : 0), hChessFont);
}

// Runs at every rebuild of the list, so a face exchanged by a double click lasts until then.
void mldLoadControls(HWND window, tagMLDLGDATA& data, tag_GAME& game) {
  LoadPanel(window, game, data.white, game.white, true);
  LoadPanel(window, game, data.black, game.black, false);
}

// ---- Selection ---------------------------------------------------------------

int SelectRowOf(HWND window, tagMLDLGDATA& data, int p) {
  // With White first, position 0 has row -1. LB_SETCURSEL then clears the selection and still
  // answers LB_ERR, so that answer counts as a failure only for a real row.
  const int row = mldRowOfHalfMove(p, data.whiteFirst != 0);
  const LRESULT result = SendMessageA(List(window), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  return row >= 0 && result == LB_ERR ? -1 : 0;
}

// Accepts 0, the position before the first move, up to moveCount. currentPosition is stored before
// the selection because the rows' colours and frame are drawn from it, and the whole list is
// repainted since rows between the old and the new position may change colour.
int mldSelectMove(HWND window, tagMLDLGDATA& data, int p) {
  if (p < 0 || p > data.moveCount) return -1;
  data.currentPosition = p;
  const int result = SelectRowOf(window, data, p);
  InvalidateRect(List(window), nullptr, FALSE);
  return result;
}

// ---- Appending ---------------------------------------------------------------

int AddRow(HWND window, tagMLDLGDATA& data, tagMLDITEM* row) {
  // The row is stored first because the list item carries its index and is drawn by looking it up.
  // If the list box refuses, the row is taken out and deleted again, so callers must not touch it
  // after -1.
  data.rows.push_back(row);
  const LRESULT index = SendMessageA(List(window), LB_ADDSTRING, 0, static_cast<LPARAM>(data.rows.size() - 1));
  if (index == LB_ERR || index == LB_ERRSPACE) {
    data.rows.pop_back();
    delete row;
    return -1;
  }
  return 0;
}

// Adds the half-move after currentPosition without advancing it; AddMoveTo does that once the
// selection has worked too. The alternatives flag is read from the game's current move, so the
// game must stand on the move being added.
int AppendHalfMove(HWND window, tagMLDLGDATA& data, tag_GAME* game, const char* text) {
  const int p = data.currentPosition + 1;
  const bool alternatives = gameMoveAltCount(game) >= 1;
  if (IsWhiteHalfMove(p, data.whiteFirst != 0)) {
    auto* row = new (std::nothrow) tagMLDITEM{};
    if (row == nullptr) return -1;
    row->whiteHasAlternatives = alternatives ? 1 : 0;
    CopyCut(row->whiteText, sizeof row->whiteText, text);
    if (AddRow(window, data, row) != 0) return -1;
  } else {
    // Black's move belongs in the row of the half-move before it: White first, p 4 follows
    // position 3, which is row 1.
    const int r = mldRowOfHalfMove(data.currentPosition, data.whiteFirst != 0);
    if (r >= 0 && r < static_cast<int>(data.rows.size())) {
      data.rows[static_cast<std::size_t>(r)]->blackHasAlternatives = alternatives ? 1 : 0;
      CopyCut(data.rows[static_cast<std::size_t>(r)]->blackText, notation::kMoveTextSize, text);
    } else if (data.currentPosition == 0 && data.whiteFirst == 0) {
      // A game that Black begins has no row yet for its first move, so one is made with White's
      // half left empty.
      auto* row = new (std::nothrow) tagMLDITEM{};
      if (row == nullptr) return -1;
      row->blackHasAlternatives = alternatives ? 1 : 0;
      CopyCut(row->blackText, sizeof row->blackText, text);
      if (AddRow(window, data, row) != 0) return -1;
    } else {
      return -1;
    }
  }
  return 0;
}

void WidenMoveColumn(HWND window, tagMLDLGDATA& data, const char* text) {
  const SIZE extent = CachedMoveExtent(text);
  // Marker, text and 5 pixels of padding: 10 + 42 + 5 = 57. The column only grows until
  // mldInitList puts it back to initialMoveWidth.
  const int wanted = data.markerWidth + extent.cx + 5;
  if (wanted <= data.moveWidth) return;
  data.moveWidth = wanted;
  RECT client{};
  GetClientRect(window, &client);
  mldOnSize(window, 0, client.right, client.bottom);
}

// Returns 1 for a move appended, -1 for a failure and mldInitList's result after a rebuild.
int AddMoveTo(HWND window, tagMLDLGDATA& data, tag_GAME* game, const char* text) {
  // When the position is before the last listed move, appending would leave stale rows, so the
  // list is rebuilt from the game. FillRows calls this function as well, but with position and
  // count equal, so the rebuild doesn't start itself again.
  if (data.currentPosition < data.moveCount) return mldInitList(window);
  if (data.moveCount > 0 && data.currentPosition != 0 &&
      SendMessageA(List(window), LB_GETCURSEL, 0, 0) == LB_ERR &&
      SelectRowOf(window, data, data.currentPosition) != 0)
    return -1;
  if (AppendHalfMove(window, data, game, text) != 0) return -1;
  const int p = data.currentPosition + 1;
  if (SendMessageA(List(window), LB_SETCURSEL, static_cast<WPARAM>(mldRowOfHalfMove(p, data.whiteFirst != 0)), 0) ==
      LB_ERR)
    return -1;
  WidenMoveColumn(window, data, text);
  // Position and count advance together, only after the row is in and selected. A failure before
  // this leaves both as they were.
  data.currentPosition = p;
  data.moveCount = p;
  mldRedrawClock(window, 0x10, 1);
  mldRedrawClock(window, 0x20, 1);
  InvalidateRect(List(window), nullptr, FALSE);
  return 1;
}

// ---- Building ----------------------------------------------------------------

// Rebuilds the rows from the game's main line up to its end, then puts the
// game back on its current move.
void FillRows(HWND window, tagMLDLGDATA& data, tag_GAME* game) {
  const int current = gameMoveCurrentIndex(game);
  if (gameMoveSetByIndex(game, 1) != nullptr) {
    char text[kMoveTextSize];
    for (int i = 1;; ++i) {
      if (gameMoveNotationString(game, i, static_cast<int>(game->notation), text) == nullptr) break;
      // The game stands on move i here, which is what AppendHalfMove needs for the alternatives
      // flag. Text and move advance together until either runs out.
      AddMoveTo(window, data, game, text);
      if (gameMoveForward(game) == nullptr) break;
    }
  }
  gameMoveSetByIndex(game, current);
  mldSelectMove(window, data, current);
}

void GrowToMinimum(HWND window) {
  const SIZE minimum = mldMinimumSize(window);
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width >= minimum.cx && height >= minimum.cy) return;
  SetWindowPos(window, nullptr, 0, 0, std::max<int>(width, minimum.cx), std::max<int>(height, minimum.cy),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window, nullptr, TRUE);
  GetWindowRect(window, &rect);
  int stored[4] = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  mwWindowInfo(kMwSetRect, notation::kWindowId, reinterpret_cast<LONG_PTR>(stored));
}

// ---- Drawing -----------------------------------------------------------------

void DrawMoveCell(HDC dc, const tagMLDLGDATA& data, const RECT& item, int columnX, const char* text, bool marker,
                  bool future) {
  if (text[0] == '\0') return;
  BITMAPINFOHEADER* picture = future ? data.markerFuture : data.markerPlayed;
  if (marker && data.markersEnabled != 0 && picture != nullptr)
    dibDisplayRGB(dc, item.left + columnX + 2, item.top + (data.itemHeight - picture->biHeight) / 2, picture->biWidth,
                  std::abs(picture->biHeight), 0, 0, picture);
  // The marker's width is left free whether or not one is drawn, so all moves start at the same x.
  // Of the 5 pixels WidenMoveColumn adds, 3 are before the text and 2 after.
  TextOutA(dc, item.left + columnX + data.markerWidth + 3, item.top, text, static_cast<int>(std::strlen(text)));
}

void mldDrawMoveItem(HWND window, const DRAWITEMSTRUCT& draw) {
  tagMLDLGDATA* data = mldData(window);
  // Windows can send itemID -1 for an empty list; unsigned, it's beyond any row count and is
  // stopped here.
  if (data == nullptr || draw.itemID >= data->rows.size()) return;
  const tagMLDITEM& row = *data->rows[draw.itemID];
  const int r = static_cast<int>(draw.itemID);
  const bool whiteFirst = data->whiteFirst != 0;
  // With White first, row 2 holds half-moves 5 and 6; with Black first, 4 and 5. A half-move above
  // currentPosition hasn't been reached and is drawn grey.
  const int whiteP = mldWhiteHalfMoveOfRow(r, whiteFirst);
  const int blackP = whiteP + 1;
  HDC dc = draw.hDC;
  RECT item = draw.rcItem;
  item.top -= 1;
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ previousFont = hChessFont != nullptr ? SelectObject(dc, hChessFont) : nullptr;
  char number[16];
  std::snprintf(number, sizeof number, "%d.", r + data->firstMoveNumber);
  SetTextColor(dc, whiteP > data->currentPosition ? kFutureText : kBlack);
  RECT numberBox{item.left, item.top, item.left + data->numberWidth, item.bottom};
  DrawTextA(dc, number, -1, &numberBox, DT_RIGHT | DT_SINGLELINE);
  SetTextColor(dc, whiteP > data->currentPosition ? kFutureText : kBlack);
  DrawMoveCell(dc, *data, item, data->whiteX, row.whiteText, row.whiteHasAlternatives != 0, whiteP > data->currentPosition);
  SetTextColor(dc, blackP > data->currentPosition ? kFutureText : kBlack);
  DrawMoveCell(dc, *data, item, data->blackX, row.blackText, row.blackHasAlternatives != 0, blackP > data->currentPosition);
  // The row can be selected with position 0 when Black begins, and then no move is current and no
  // frame is drawn.
  if ((draw.itemState & ODS_SELECTED) != 0 && data->currentPosition > 0) {
    const int x = item.left + (whiteP == data->currentPosition ? data->whiteX : data->blackX);
    HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
    HGDIOBJ previousPen = SelectObject(dc, pen);
    HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, x, item.top + 1, x + data->moveWidth, item.bottom);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    DeleteObject(pen);
  }
  if (previousFont != nullptr) SelectObject(dc, previousFont);
}

bool Meets(const RECT& update, int x, int y, int width, int height) {
  return x < update.right && x + width > update.left && y < update.bottom && y + height > update.top;
}

void DrawText(HDC dc, const MLPCTRL& control, const RECT& update, COLORREF colour) {
  if (control.visible == 0 || control.text[0] == '\0') return;
  if (!Meets(update, control.x, control.y, control.width, control.height)) return;
  HGDIOBJ previous = control.font != nullptr ? SelectObject(dc, control.font) : nullptr;
  SetTextColor(dc, colour);
  TextOutA(dc, control.x, control.y, control.text, static_cast<int>(std::strlen(control.text)));
  if (previous != nullptr) SelectObject(dc, previous);
}

void DrawPanel(HDC dc, const MLPPLAYER& panel, const RECT& update, bool onMove) {
  if (panel.pictureVisible != 0 && panel.picture != nullptr &&
      Meets(update, panel.pictureX, panel.pictureY, panel.pictureWidth, panel.pictureHeight))
    dibDisplayRGB(dc, panel.pictureX, panel.pictureY, panel.pictureWidth, panel.pictureHeight, 0, 0, panel.picture);
  DrawText(dc, panel.name, update, kPanelText);
  DrawText(dc, panel.rating, update, kPanelText);
  DrawText(dc, panel.timeControl, update, kPanelText);
  // The side to move has its clock in black, the other in grey. The mark isn't drawn here, as it's
  // a child window.
  DrawText(dc, panel.clock, update, onMove ? kBlack : Colour(136, 136, 136));
}

void mldOnPaint(HWND window) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  tagMLDLGDATA* data = mldData(window);
  // While code 14 has painting suspended the panels are left out, but BeginPaint and EndPaint
  // still run. Without them the update region would stay and WM_PAINT would keep coming.
  if (data != nullptr && data->paintingSuspended == 0 && getCurrentGame() != nullptr && dc != nullptr) {
    if (hPalApp != nullptr) {
      SelectPalette(dc, hPalApp, FALSE);
      RealizePalette(dc);
    }
    SetBkMode(dc, TRANSPARENT);
    // After an even number of half-moves the side that began is to move: White first at position 3
    // means Black.
    const bool whiteOnMove = (data->currentPosition % 2 == 0) == (data->whiteFirst != 0);
    DrawPanel(dc, data->white, paint.rcPaint, whiteOnMove);
    DrawPanel(dc, data->black, paint.rcPaint, !whiteOnMove);
  }
  EndPaint(window, &paint);
  for (int mark : {notation::kWhiteMark, notation::kBlackMark}) {
    if (HWND control = GetDlgItem(window, mark)) {
      InvalidateRect(control, nullptr, FALSE);
      UpdateWindow(control);
    }
  }
}

// The player marks: a white and a black disc.
LRESULT CALLBACK MarkProc(HWND mark, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(mark, &paint);
    RECT client{};
    GetClientRect(mark, &client);
    HBRUSH back = CreateSolidBrush(kPanelBackground);
    Wyndle::FillRect(dc, &client, back);
    DeleteObject(back);
    const bool white = GetDlgCtrlID(mark) == notation::kWhiteMark;
    HBRUSH fill = CreateSolidBrush(white ? Colour(255, 255, 255) : Colour(20, 20, 20));
    HPEN pen = CreatePen(PS_SOLID, 1, Colour(40, 40, 40));
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The disc takes the shorter side less 2 and is centred: 17 by 20 gives side 15 at 1, 2.
    const int side = std::min(client.right, client.bottom) - 2;
    const int left = (client.right - side) / 2;
    const int top = (client.bottom - side) / 2;
    Ellipse(dc, left, top, left + side, top + side);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(fill);
    EndPaint(mark, &paint);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcA(mark, message, wParam, lParam);
}

// ---- The list's subclass -----------------------------------------------------

LRESULT CALLBACK MoveListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = GetParent(list);
  tagMLDLGDATA* data = mldData(window);
  if (message == WM_CHAR && hWndApp != nullptr) PostMessageA(hWndApp, message, wParam, lParam);
  // The window learns of the mouse over its list this way; WM_PARENTNOTIFY in mldWinProc stores
  // the point and acts on the release. The list still handles the message afterwards.
  if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
    SendMessageA(window, WM_PARENTNOTIFY, message, lParam);
  // Without data or a stored procedure there's nothing to pass the message to, so the default one
  // answers; that also covers a message arriving while mldOnInit is still installing this one.
  if (data == nullptr || data->listProc == nullptr) return DefWindowProcA(list, message, wParam, lParam);
  return CallWindowProcA(data->listProc, list, message, wParam, lParam);
}

// ---- Initialisation and destruction ------------------------------------------

SIZE ClientSize(HWND control) {
  RECT rect{};
  if (control != nullptr) GetClientRect(control, &rect);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

BITMAPINFOHEADER* LoadMarker(const char* name) {
  BITMAPINFOHEADER* resource = nullptr;
  if (loadResourceLibraryImage(name, dataslot::k256ColourLibrary, &resource) == 0 || resource == nullptr) return nullptr;
  BITMAPINFOHEADER* copy = dibDuplicate(resource);
  if (copy != nullptr && copy->biBitCount <= 8) dibColorsToIndices(copy);
  return copy;
}

// Measures fonts, controls and frame, then ends with mldInitList, which needs all of them.
// mldWinProc clears GWL_USERDATA first, so the delete here finds null and not a stray value.
void mldOnInit(HWND window) {
  delete mldData(window);
  auto* data = new (std::nothrow) tagMLDLGDATA{};
  if (data == nullptr) return;
  // Stored before the list is given its new procedure, because MoveListProc finds the data through
  // the window.
  SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(data));
  data->whiteFirst = 1;
  data->firstMoveNumber = 1;
  HWND list = List(window);
  if (list != nullptr)
    data->listProc =
        reinterpret_cast<WNDPROC>(SetWindowLongA(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&MoveListProc)));
  HDC dc = GetDC(list != nullptr ? list : window);
  HGDIOBJ previous = hChessFont != nullptr ? SelectObject(dc, hChessFont) : nullptr;
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  data->itemHeight = metrics.tmHeight + metrics.tmExternalLeading;
  SIZE numbers{}, move{};
  GetTextExtentPoint32A(dc, "999. ", 5, &numbers);
  GetTextExtentPoint32A(dc, "d4", 2, &move);
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(list != nullptr ? list : window, dc);
  if (list != nullptr) SendMessageA(list, LB_SETITEMHEIGHT, 0, data->itemHeight);
  for (int mark : {notation::kWhiteMark, notation::kBlackMark}) {
    if (HWND control = GetDlgItem(window, mark)) SetWindowLongA(control, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&MarkProc));
  }
  const SIZE whiteMark = ClientSize(GetDlgItem(window, notation::kWhiteMark));
  const SIZE blackMark = ClientSize(GetDlgItem(window, notation::kBlackMark));
  data->white.markWidth = whiteMark.cx;
  data->white.markHeight = whiteMark.cy;
  data->black.markWidth = blackMark.cx;
  data->black.markHeight = blackMark.cy;
  RECT button{};
  GetWindowRect(GetDlgItem(window, notation::kStart), &button);
  data->buttonWidth = button.right - button.left;
  data->buttonHeight = button.bottom - button.top;
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  data->frameWidth = (outer.right - outer.left) - client.right;
  data->frameHeight = (outer.bottom - outer.top) - client.bottom;
  data->markerPlayed = LoadMarker("LBCMBUP");
  data->markerFuture = LoadMarker("LBCMBDN");
  const int played = data->markerPlayed != nullptr ? data->markerPlayed->biWidth : 0;
  const int future = data->markerFuture != nullptr ? data->markerFuture->biWidth : 0;
  // The wider picture sets the marker column, so text doesn't shift when a move changes from
  // played to future.
  data->markerWidth = std::max(played, future);
  data->numberWidth = numbers.cx;
  data->whiteX = data->numberWidth;
  data->moveWidth = data->initialMoveWidth = move.cx + data->markerWidth + 5;
  data->blackX = data->numberWidth + data->moveWidth;
  data->listWidth = std::max(7 * data->buttonWidth, 2 * data->moveWidth + data->numberWidth);
  data->listHeight = 2 * data->itemHeight;
  data->markersEnabled = 1;
  mldInitList(window);
}

void mldOnDestroy(HWND window) {
  KillTimer(window, notation::kForwardTimer);
  KillTimer(window, notation::kBackwardTimer);
  if (tagMLDLGDATA* data = mldData(window)) {
    for (MLPPLAYER* panel : {&data->white, &data->black}) {
      *panel->name.text = *panel->rating.text = *panel->clock.text = *panel->timeControl.text = '\0';
      SetPicture(*panel, nullptr);
    }
    dibDelete(data->markerPlayed);
    dibDelete(data->markerFuture);
    FreeRows(*data);
    // The list's own procedure goes back before data is deleted, because MoveListProc reads it
    // from there. The list still exists, since a parent gets WM_DESTROY before its children.
    if (data->listProc != nullptr)
      SetWindowLongA(List(window), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(data->listProc));
    delete data;
  }
  // Later messages then find no data instead of a freed block.
  SetWindowLongA(window, GWL_USERDATA, 0);
  mwWindowInfo(kMwUnregister, notation::kWindowId, 0);
}

// ---- Game changes ------------------------------------------------------------

int OnGameChanged(HWND window, WPARAM code, LPARAM gameParameter) {
  tagMLDLGDATA* data = mldData(window);
  auto* game = reinterpret_cast<tag_GAME*>(gameParameter);
  if (data == nullptr) return 0;
  int result = 0;
  // Codes 0, 1 and 16 rebuild, 8 refreshes the current move, 9 and 10 add one, 11 and 12 step back
  // and forward, 14 and 15 stop and restart painting. Other codes only refresh the clocks and the
  // window.
  switch (code) {
    case 0: case 1: case 16: result = mldInitList(window); break;
    case 8:
      if (game != nullptr && (game->flags & notation::kSilentMoveFlags) == 0) {
        const int p = data->currentPosition;
        // The row's half is chosen by who made the move; at position 0 with White first r is -1
        // and no flag is changed.
        const int r = mldRowOfHalfMove(p, data->whiteFirst != 0);
        if (r >= 0 && r < static_cast<int>(data->rows.size())) {
          const int flag = gameMoveAltCount(game) >= 1 ? 1 : 0;
          if (IsWhiteHalfMove(p, data->whiteFirst != 0))
            data->rows[static_cast<std::size_t>(r)]->whiteHasAlternatives = flag;
          else
            data->rows[static_cast<std::size_t>(r)]->blackHasAlternatives = flag;
        }
        if (mldSelectMove(window, *data, p) != 0) return -1;
      }
      break;
    case 9: case 10:
      if (game != nullptr && (game->flags & notation::kSilentMoveFlags) == 0 && gameMoveGetLast(game) != nullptr) {
        char text[kMoveTextSize];
        if (gameMoveNotationString(game, MLgetCurMoveIndex(game->moveList), static_cast<int>(game->notation), text) != nullptr)
          result = mldAddMove(text);
      }
      break;
    case 11: result = data->currentPosition < 1 ? -1 : mldSelectMove(window, *data, data->currentPosition - 1); break;
    case 12:
      result = data->currentPosition >= data->moveCount ? -1 : mldSelectMove(window, *data, data->currentPosition + 1);
      break;
    case 14: data->paintingSuspended = 1; break;
    case 15:
      // The flag is cleared before the rebuild, which redraws the window at once through mldOnSize
      // and would find painting still suspended.
      data->paintingSuspended = 0;
      result = mldInitList(window);
      break;
    default: break;
  }
  if (tag_GAME* current = getCurrentGame()) {
    mldChangeClock(window, current, 0x10, 1);
    mldChangeClock(window, current, 0x20, 1);
  }
  InvalidateRect(window, nullptr, FALSE);
  return result;
}

void OnPictureExchange(HWND window, LPARAM point) {
  tagMLDLGDATA* data = mldData(window);
  tag_GAME* game = getCurrentGame();
  if (data == nullptr || game == nullptr) return;
  const int x = static_cast<short>(LOWORD(point));
  const int y = static_cast<short>(HIWORD(point));
  const struct {
    MLPPLAYER* panel;
    const tag_PLAYER* player;
  } sides[] = {{&data->white, &game->white}, {&data->black, &game->black}};
  for (const auto& side : sides) {
    MLPPLAYER& panel = *side.panel;
    char file[64];
    // Only a visible picture of a human player is exchanged, and only if mldGetHFN knows the name.
    // That call comes last in the test, so file is filled just for the picture that was hit.
    if (panel.pictureVisible == 0 || x < panel.pictureX || x >= panel.pictureX + panel.pictureWidth ||
        y < panel.pictureY || y >= panel.pictureY + panel.pictureHeight || side.player->type != kPlayerHuman ||
        mldGetHFN(file, sizeof file, side.player->name) == 0)
      continue;
    SetPicture(panel, mldLoadFace(file));
    RECT client{};
    GetClientRect(window, &client);
    // The new face may differ in size and SetPicture cleared its place, so the window is laid out
    // again.
    mldOnSize(window, 0, client.right, client.bottom);
    return;
  }
}

// The window is hidden, not destroyed, so its data and its rows stay. The menu check is toggled to
// match.
void OnClose(HWND window) {
  tagMLDLGDATA* data = mldData(window);
  if (data != nullptr && data->closeForbidden != 0) return;
  if (hWndApp != nullptr) toggleMenuItemCheck(hWndApp, notation::kMenuCommand);
  mwWindowInfo(kMwShow, notation::kWindowId, kMwShowHide);
}

void OnSizeMessage(HWND window, WPARAM type, LPARAM size) {
  mldOnSize(window, static_cast<int>(type), LOWORD(size), HIWORD(size));
  RECT rect{};
  GetWindowRect(window, &rect);
  int stored[4] = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  mwWindowInfo(kMwSetRect, notation::kWindowId, reinterpret_cast<LONG_PTR>(stored));
}

void OnPositionChanging(HWND window, const WINDOWPOS* position) {
  tagMLDLGDATA* data = mldData(window);
  if (data == nullptr || position == nullptr) return;
  if ((position->flags & SWP_NOSIZE) != 0) {
    data->selectionVisible = 0;
    return;
  }
  const LRESULT selected = SendMessageA(List(window), LB_GETCURSEL, 0, 0);
  RECT item{};
  // Recorded while the list still has its old size; ApplyColumns reads it after the resize. It
  // needs a selected row whose rectangle isn't empty.
  data->selectionVisible =
      selected != LB_ERR && SendMessageA(List(window), LB_GETITEMRECT, static_cast<WPARAM>(selected),
                                         reinterpret_cast<LPARAM>(&item)) != LB_ERR && !IsRectEmpty(&item)
          ? 1
          : 0;
}

void EraseBackground(HWND window, HDC dc) {
  RECT client{};
  GetClientRect(window, &client);
  HBRUSH brush = CreateSolidBrush(kPanelBackground);
  Wyndle::FillRect(dc, &client, brush);
  DeleteObject(brush);
}

}  // namespace

// ---- Entry points --------------------------------------------------------------

tagMLDLGDATA* mldData(HWND window) {
  // Null before mldOnInit has stored the data and after mldOnDestroy, so callers have to test for
  // it.
  return window != nullptr ? reinterpret_cast<tagMLDLGDATA*>(GetWindowLongA(window, GWL_USERDATA)) : nullptr;
}

// Hours appear from 3600 seconds on: 65 gives 01:05, 3725 gives 01:02:05 and -5 gives -00:05. The
// sign is written apart because the digits come from the absolute value.
std::string mldClockText(long long seconds) {
  const long long shown = seconds < 0 ? -seconds : seconds;
  char text[32];
  const char* sign = seconds < 0 ? "-" : "";
  if (shown < 3600)
    std::snprintf(text, sizeof text, "%s%02lld:%02lld", sign, shown / 60, shown % 60);
  else
    std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld", sign, shown / 3600, shown / 60 % 60, shown % 60);
  return text;
}

std::string mldString(int id) {
  char text[kStringResourceBufferSize] = "";
  if (hInstApp != nullptr) LoadStringA(hInstApp, static_cast<UINT>(id), text, static_cast<int>(sizeof text));
  return text;
}

// With White first, half-moves 1 and 2 are in row 0 and 3 in row 1; with Black first, 1 alone is
// in row 0 and 2 and 3 in row 1. Position 0 gives -1 or 0, so callers that index the rows must
// check.
int mldRowOfHalfMove(int p, bool whiteFirst) { return whiteFirst ? (p + 1) / 2 - 1 : p / 2; }

// The inverse for White's half: row 1 gives 3 or, with Black first, 2. Black's is one higher. Row
// 0 with Black first gives 0, the empty cell.
int mldWhiteHalfMoveOfRow(int r, bool whiteFirst) { return whiteFirst ? 2 * r + 1 : 2 * r; }

// The dialog is modeless and its handle isn't returned; WM_INITDIALOG registers it, and
// mwGetWindow finds it again under notation::kWindowId.
int mldCreate(HWND parent, HINSTANCE module) {
  if (parent == nullptr || module == nullptr) return -1;
  CreateDialogParamA(module, MAKEINTRESOURCEA(notation::kDialog), parent, &mldWinProc, 0);
  return 0;
}

int mldDestroy(HWND window) {
  if (window != nullptr && IsWindow(window)) DestroyWindow(window);
  return 0;
}

int mldAllowAlternateDisplay(HWND window, int flag) {
  if (tagMLDLGDATA* data = mldData(window)) data->markersEnabled = flag;
  return 0;
}

int mldEnableClose(HWND window, int allow) {
  if (tagMLDLGDATA* data = mldData(window)) data->closeForbidden = allow == 0 ? 1 : 0;
  return 0;
}

// Resets the whole control, place and visible flag included, so a layout must come after. Without
// a font the size stays as reset; without a window the text is stored but null is returned.
MLPCTRL* mldLoadCtrlText(HWND window, MLPCTRL* control, const char* text, HFONT font) {
  if (control == nullptr) return nullptr;
  *control = MLPCTRL{};
  if (text != nullptr && text[0] != '\0') CopyCut(control->text, sizeof control->text, text);
  if (window == nullptr) return nullptr;
  if (font != nullptr) {
    control->font = font;
    HDC dc = GetDC(window);
    const SIZE size = TextExtent(dc, control->text, font);
    ReleaseDC(window, dc);
    control->width = size.cx;
    control->height = size.cy;
  }
  return control;
}

int mldAddMove(const char* text) {
  HWND window = mwGetWindow(notation::kWindowId);
  tagMLDLGDATA* data = mldData(window);
  tag_GAME* game = getCurrentGame();
  if (data == nullptr || text == nullptr || game == nullptr) return -1;
  return AddMoveTo(window, *data, game, text);
}

// Rebuilds everything from the current game. Texts and clocksOff come before the thresholds
// computed from them, and the rows before GrowToMinimum and the final layout, so the column width
// is settled. Without data or game it returns -1 and changes nothing.
int mldInitList(HWND window) {
  tagMLDLGDATA* data = mldData(window);
  tag_GAME* game = getCurrentGame();
  if (data == nullptr || game == nullptr) return -1;
  KillTimer(window, notation::kForwardTimer);
  KillTimer(window, notation::kBackwardTimer);
  mldLoadControls(window, *data, *game);
  data->clocksOff = (game->flags & notation::kClocksOffFlag) != 0 ? 1 : 0;
  // A startSide of 0x20 means Black begins; this shifts White's half-moves from odd to even.
  data->whiteFirst = game->startSide != 0x20 ? 1 : 0;
  data->firstMoveNumber = static_cast<int>(game->firstMoveNumber != 0 ? game->firstMoveNumber : 1);
  mldComputeThresholds(*data);
  // The list box is emptied before the rows are freed, so no item is left with an index to a
  // deleted row.
  SendMessageA(List(window), LB_RESETCONTENT, 0, 0);
  FreeRows(*data);
  // AddMoveTo relies on the two being equal to append instead of rebuilding.
  data->moveCount = data->currentPosition = 0;
  data->moveWidth = data->initialMoveWidth;
  FillRows(window, *data, game);
  GrowToMinimum(window);
  RECT client{};
  GetClientRect(window, &client);
  mldOnSize(window, 0, client.right, client.bottom);
  // At the start position the row can be -1, so 0 is the least asked for.
  ListBox_EnsureVisible(List(window), std::max(0, mldRowOfHalfMove(data->currentPosition, data->whiteFirst != 0)));
  return 0;
}

int mldEnsureSelectionVisible(HWND window) {
  const LRESULT selected = SendMessageA(List(window), LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR) return 0;
  return ListBox_EnsureVisible(List(window), static_cast<int>(selected));
}

int mldGetHFN(char* out, std::size_t size, const char* name) {
  // Players known by their nickname get a portrait of the faces archive.
  static constexpr struct {
    const char* nickname;
    const char* picture;
  } kNicknames[] = {
      {"Lila", "Lila.BMP"},           {"Nino", "Nino.BMP"},           {"Capucine", "Capucine.BMP"},
      {"Malo", "Malo.BMP"},           {"Ines", "Ines.BMP"},           {"Theo", "Theo.BMP"},
      {"Maelle", "Maelle.BMP"},       {"Yanis", "Yanis.BMP"},         {"Odette", "Odette.BMP"},
      {"Gaston", "Gaston.BMP"},       {"Remi", "Remi.BMP"},           {"Sabine", "Sabine.BMP"},
  };
  if (out == nullptr || name == nullptr || size == 0) return 0;
  for (const auto& known : kNicknames) {
    if (std::strcmp(known.nickname, name) == 0) {
      CopyCut(out, size, known.picture);
      return 1;
    }
  }
  return 0;
}

// FALSE leaves a message to the dialog's default handling as well, TRUE ends it here. What isn't
// handled goes to mldOnCommandMessage.
INT_PTR CALLBACK mldWinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Registered first, because the list built in mldOnInit may already report a rectangle under
      // this id.
      mwWindowInfo(kMwRegister, notation::kWindowId, reinterpret_cast<LONG_PTR>(window));
      SetWindowLongA(window, GWL_USERDATA, 0);
      mldOnInit(window);
      return TRUE;
    case WM_DESTROY: mldOnDestroy(window); return FALSE;
    case WM_SIZE: OnSizeMessage(window, wParam, lParam); return TRUE;
    case WM_GETMINMAXINFO: {
      const SIZE minimum = mldMinimumSize(window);
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      // This message can arrive before WM_INITDIALOG, when there's no data and the minimum is 0;
      // the system's limits then stand.
      if (limits != nullptr && minimum.cx > 0) limits->ptMinTrackSize = POINT{minimum.cx, minimum.cy};
      return TRUE;
    }
    case WM_WINDOWPOSCHANGING: OnPositionChanging(window, reinterpret_cast<const WINDOWPOS*>(lParam)); return FALSE;
    // FALSE matters here: the default handling of this message is what sends WM_SIZE, and with it
    // the layout.
    case WM_WINDOWPOSCHANGED:
      mldEnsureSelectionVisible(window);
      mwWindowInfo(kMwStorePosition, notation::kWindowId, lParam);
      return FALSE;
    case WM_ERASEBKGND: EraseBackground(window, reinterpret_cast<HDC>(wParam)); return TRUE;
    case WM_PAINT: mldOnPaint(window); return TRUE;
    case WM_DRAWITEM:
      if (wParam != notation::kList || lParam == 0) return FALSE;
      mldDrawMoveItem(window, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_CLOSE: OnClose(window); return TRUE;
    case WM_KILLFOCUS:
      KillTimer(window, notation::kForwardTimer);
      KillTimer(window, notation::kBackwardTimer);
      return FALSE;
    case WM_CONTEXTMENU:
      if (HWND room = mwGetWindow(kMwRoom)) {
        RECT roomRect{};
        GetWindowRect(room, &roomRect);
        // Screen coordinates become relative to the room window's corner: 500 with the room at 100
        // gives 400.
        const int x = static_cast<short>(LOWORD(lParam)) - roomRect.left;
        const int y = static_cast<short>(HIWORD(lParam)) - roomRect.top;
        SendMessageA(room, WM_CONTEXTMENU, wParam, MAKELPARAM(x, y));
      }
      return TRUE;
    case WM_PARENTNOTIFY: {
      tagMLDLGDATA* data = mldData(window);
      if (data == nullptr) return FALSE;
      // From MoveListProc the point is in the list's client coordinates.
      if (LOWORD(wParam) == WM_MOUSEMOVE || LOWORD(wParam) == WM_LBUTTONDOWN) data->lastMouse = lParam;
      if (LOWORD(wParam) == WM_LBUTTONUP) {
        data->lastMouse = lParam;
        stopIVAImmediately();
        mldOnContextMenu(window, List(window), lParam);
      }
      return TRUE;
    }
    case WM_LBUTTONDBLCLK: OnPictureExchange(window, lParam); return TRUE;
    case kWindowClassQuery: return kFloatingWindow;
    case kGameChanged: return OnGameChanged(window, wParam, lParam);
    case kLayoutChange: {
      RECT client{};
      GetClientRect(window, &client);
      mldOnSize(window, 0, client.right, client.bottom);
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      return TRUE;
    }
    default: break;
  }
  return mldOnCommandMessage(window, message, wParam, lParam);
}
