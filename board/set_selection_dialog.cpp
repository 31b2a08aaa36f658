/*
 * Runs the modal dialog that picks a board set and a piece set for a room, and applies a pair of
 * sets to the room's board. The file-wide g holds the working pair: the fills, the tree
 * notifications and the matching write it, and the previews read it when they paint. Boards are
 * filled before pieces, since the 2D piece list depends on the chosen board. While code moves a
 * selection itself, ignoreNotify keeps the handlers from running again. doSelectSetDlg only hands
 * back indices; selectSetChangeWholeSet does the loading.
 */
#include "set_selection_dialog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Display3D.h"
#include "WinClasses.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "chess_board.h"
#include "chess_sets.h"
#include "dialog_utilities.h"
#include "dib.h"
#include "environment.h"
#include "help_context_menu.h"
#include "layout_files.h"
#include "room_move_queue.h"
#include "room_record.h"
#include "settings.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace {

constexpr int kDialog = 115;
constexpr int kBoardTree = 1891, kPieceTree = 1892, kPiecePreview = 1893, kBoardPreview = 1894;
constexpr int k3DSets = 21740, kFixedSets = 21745, k2DSets = 21750, kMatchBox = 5295;
constexpr INT_PTR kMovableModal = 4;
constexpr UINT TVM_SETITEMHEIGHT = TV_FIRST + 27;
constexpr int kItemHeight = 15;
constexpr int kPreviewSide = 140;
// Item data of a group heading. Sets carry their table index, which is 0 or more, so the two
// cannot be confused.
constexpr LPARAM kGroupItem = -1;
constexpr const char* kPreviewClass = "QVSetPreview";

// The flag bits of a set: its class word above, its size or category
// below.
constexpr std::uint32_t k3DPieceFlag = setclass::k3D << 16, kFixedPieceFlag = setclass::kFixed << 16;
std::uint32_t ClassWord(std::uint32_t flags) { return flags >> 16; }
std::uint32_t LowBits(std::uint32_t flags) { return flags & 0xFFFF; }

// A tree group: its caption and the low flag bit of its sets.
struct Group {
  // A string resource id, looked up when the group is inserted.
  UINT caption;
  std::uint32_t bit;
};
// The groups appear in the tree in this order. A 2D board whose low bits are 4 goes under caption
// 713; one with two of the bits set would be listed under both groups.
constexpr Group kBoardSizes[] = {{713, 4}, {715, 2}, {716, 1}};
constexpr Group k3DCategories[] = {{720, 4}, {721, 2}, {722, 1}};
constexpr Group kFixedCategories[] = {{720, 4}, {722, 1}};

enum class Kind { kNone, k3D, kFixed, k2D };

// The state of the one running dialog, started afresh by each doSelectSetDlg.
struct State {
  HWND dialog = nullptr;
  // One bit for the room, tested against the rooms mask of each set.
  std::uint32_t roomBit = 0;
  // Indices into the set tables, -1 for none. They are the working choice and reach the caller
  // only on OK.
  int board = -1, piece = -1;
  // True while code fills a tree or moves its selection, so that the resulting TVN_SELCHANGED is
  // not taken for the user's choice.
  bool ignoreNotify = false;
  // True when the last key pressed in a tree was the up arrow; PickLeaf then leaves a group
  // heading upwards.
  bool scrollUp = false;
};
State g;

// A set's name as the trees show it: the text after its last ">".
const char* Shown(const char* name) {
  const char* tag = std::strrchr(name, '>');
  return tag != nullptr ? tag + 1 : name;
}

// The radio buttons are the only record of the kind, so they must be set before a fill asks for
// it.
Kind CheckedKind(HWND dialog) {
  if (IsDlgButtonChecked(dialog, k3DSets) == BST_CHECKED) return Kind::k3D;
  if (IsDlgButtonChecked(dialog, kFixedSets) == BST_CHECKED) return Kind::kFixed;
  if (IsDlgButtonChecked(dialog, k2DSets) == BST_CHECKED) return Kind::k2D;
  return Kind::kNone;
}

// The global setting match_boards_pieces (null without a settings block).
_GLOBAL_SETTINGS* Settings() { return envGetEnvironment() != nullptr ? envGetEnvironment()->settings : nullptr; }
bool MatchSetting() { return Settings() != nullptr && Settings()->matchBoardsAndPieces != 0; }

// ---- Trees ----

HTREEITEM Insert(HWND tree, HTREEITEM parent, const char* text, LPARAM data) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  // Appending keeps the items in the order of the set table.
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<char*>(text);
  insert.item.lParam = data;
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// For the root and for the selected item (TVGN_ROOT, TVGN_CARET) the item argument is not needed
// and callers pass null.
HTREEITEM Next(HWND tree, HTREEITEM item, WPARAM how) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

LPARAM DataOf(HWND tree, HTREEITEM item) {
  TVITEMA record{};
  record.mask = TVIF_PARAM;
  record.hItem = item;
  // No item, or a failed query, gives the same answer as a group heading, so callers have one case
  // to test for "no set here".
  if (item == nullptr || SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record)) == 0) return kGroupItem;
  return record.lParam;
}

// Changing the selection notifies the dialog before the call returns, which is why callers hold
// ignoreNotify around it.
void Select(HWND tree, HTREEITEM item) {
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
}

int SelectedIndex(HWND tree) { return static_cast<int>(DataOf(tree, Next(tree, nullptr, TVGN_CARET))); }

// What a fill adds: the item of the current set, else the first set.
struct Filled {
  HTREEITEM current = nullptr, first = nullptr;
  // A set listed in two groups is noted twice; the first item found stays the current one.
  void Note(HTREEITEM item, int index, int currentIndex) {
    if (first == nullptr) first = item;
    if (index == currentIndex && current == nullptr) current = item;
  }
};

// Empties the tree (drawing suspended) and gives it lines or not.
void BeginFill(HWND tree, bool lines) {
  SendMessageA(tree, WM_SETREDRAW, FALSE, 0);
  SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  const LONG style = GetWindowLongA(tree, GWL_STYLE);
  SetWindowLongA(tree, GWL_STYLE, lines ? style | TVS_HASLINES | TVS_LINESATROOT : style & ~(TVS_HASLINES | TVS_LINESATROOT));
}

// Selects the current set's item or the first set; its index (-1 none).
int EndFill(HWND tree, const Filled& filled) {
  // Scrolls to the top first; selecting the chosen item then scrolls down only as far as that item
  // needs.
  if (HTREEITEM top = Next(tree, nullptr, TVGN_ROOT)) SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(top));
  HTREEITEM chosen = filled.current != nullptr ? filled.current : filled.first;
  if (chosen != nullptr) Select(tree, chosen);
  SendMessageA(tree, WM_SETREDRAW, TRUE, 0);
  // Turning drawing back on does not repaint what changed meanwhile, so the whole tree is
  // invalidated.
  InvalidateRect(tree, nullptr, TRUE);
  return chosen != nullptr ? static_cast<int>(DataOf(tree, chosen)) : -1;
}

// Makes one heading per group and puts under it each set that can be read, passes `fits` and has
// the group's bit. The table is walked once per group, and a heading stays even when no set falls
// under it.
template <typename Record, typename Read, typename Fits>
void FillGroups(HWND tree, const Group* groups, std::size_t count, int total, Read read, Fits fits, Filled& filled,
                int current) {
  for (std::size_t g = 0; g < count; ++g) {
    const HTREEITEM parent = Insert(tree, TVI_ROOT, Shown(getStringResource(groups[g].caption)), kGroupItem);
    Record record{};
    for (int index = 0; index < total; ++index)
      if (read(&record, index) && fits(record) && (LowBits(record.flags) & groups[g].bit) != 0)
        filled.Note(Insert(tree, parent, Shown(record.name), index), index, current);
    // Expanded only now, because an item without children has nothing to expand.
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
  }
}

// The ungrouped form: the sets become top-level items, so there are no headings to step over.
template <typename Record, typename Read, typename Fits>
void FillFlat(HWND tree, int total, Read read, Fits fits, Filled& filled, int current) {
  Record record{};
  for (int index = 0; index < total; ++index)
    if (read(&record, index) && fits(record)) filled.Note(Insert(tree, TVI_ROOT, Shown(record.name), index), index, current);
}

// Lists the boards that the room allows and that belong to the checked kind, 2D boards grouped by
// size and the others flat. With no kind checked the tree stays empty.
void fillBoardListBox(HWND dialog) {
  const HWND tree = GetDlgItem(dialog, kBoardTree);
  const Kind kind = CheckedKind(dialog);
  BeginFill(tree, kind == Kind::k2D);
  Filled filled;
  const auto inRoom = [](const tag_BOARD& board, std::uint32_t classBit) {
    return (board.rooms & g.roomBit) != 0 && (ClassWord(board.flags) & classBit) != 0;
  };
  const int total = boardSetCount();
  if (kind == Kind::k2D) {
    FillGroups<tag_BOARD>(tree, kBoardSizes, std::size(kBoardSizes), total, getBoardData,
                          [&](const tag_BOARD& b) { return inRoom(b, setclass::k2D); }, filled, g.board);
  } else if (kind != Kind::kNone) {
    const std::uint32_t classBit = kind == Kind::k3D ? setclass::k3D : setclass::kFixed;
    FillFlat<tag_BOARD>(tree, total, getBoardData, [&](const tag_BOARD& b) { return inRoom(b, classBit); }, filled,
                        g.board);
  }
  // The working board follows the tree: if the old one is not of this kind, the first listed board
  // replaces it, and an empty tree gives -1.
  g.board = EndFill(tree, filled);
}

// 3D and fixed pieces are grouped by category and do not depend on the board. The 2D list does, so
// g.board must be up to date before this runs.
void fillPieceListBox(HWND dialog) {
  const HWND tree = GetDlgItem(dialog, kPieceTree);
  const Kind kind = CheckedKind(dialog);
  BeginFill(tree, kind == Kind::k3D || kind == Kind::kFixed);
  Filled filled;
  const int total = pieceSetCount();
  const auto inRoom = [](const tag_PIECE_SET& pieces) { return (pieces.rooms & g.roomBit) != 0; };
  if (kind == Kind::k3D) {
    FillGroups<tag_PIECE_SET>(tree, k3DCategories, std::size(k3DCategories), total, getPieceSetData,
                              [&](const tag_PIECE_SET& p) { return inRoom(p) && (p.flags & k3DPieceFlag) != 0; },
                              filled, g.piece);
  } else if (kind == Kind::kFixed) {
    FillGroups<tag_PIECE_SET>(tree, kFixedCategories, std::size(kFixedCategories), total, getPieceSetData,
                              [&](const tag_PIECE_SET& p) { return inRoom(p) && (p.flags & kFixedPieceFlag) != 0; },
                              filled, g.piece);
  } else {
    tag_BOARD board{};
    const bool haveBoard = g.board >= 0 && getBoardData(&board, g.board) != 0;
    // The whole flag word must agree, class and size together: a 2D board with low bits 4 is
    // offered only pieces with exactly those flags. Without a board nothing fits and the tree is
    // left empty.
    FillFlat<tag_PIECE_SET>(tree, total, getPieceSetData,
                            [&](const tag_PIECE_SET& p) { return haveBoard && inRoom(p) && p.flags == board.flags; },
                            filled, g.piece);
  }
  g.piece = EndFill(tree, filled);
}

// Depth first over the item and its following siblings, children first:
// the first item holding the index is selected.
bool UpdateSelection(HWND tree, int index, HTREEITEM item) {
  for (; item != nullptr; item = Next(tree, item, TVGN_NEXT)) {
    if (UpdateSelection(tree, index, Next(tree, item, TVGN_CHILD))) return true;
    if (DataOf(tree, item) == index) {
      Select(tree, item);
      return true;
    }
  }
  return false;
}

void SelectInTree(HWND dialog, int treeId, int index) {
  const HWND tree = GetDlgItem(dialog, treeId);
  // The earlier value is put back rather than false, because this also runs inside handlers that
  // already hold the flag.
  const bool ignoring = g.ignoreNotify;
  g.ignoreNotify = true;
  UpdateSelection(tree, index, Next(tree, nullptr, TVGN_ROOT));
  g.ignoreNotify = ignoring;
}

// The selection stands on a group: it moves to the first set of the group,
// or after the up arrow to the last set of the group above.
void PickLeaf(HWND tree, bool up) {
  const HTREEITEM group = Next(tree, nullptr, TVGN_CARET);
  HTREEITEM target = nullptr;
  if (up) {
    // The topmost group has none above it; target then stays null and the group's own first set is
    // taken below.
    if (HTREEITEM above = Next(tree, group, TVGN_PREVIOUS)) {
      // Walks all the children, so target ends on the last one.
      for (HTREEITEM child = Next(tree, above, TVGN_CHILD); child != nullptr; child = Next(tree, child, TVGN_NEXT))
        target = child;
    }
  }
  if (target == nullptr) target = Next(tree, group, TVGN_CHILD);
  // An empty group keeps the selection, and the caller reads -1 again.
  if (target == nullptr) return;
  const bool ignoring = g.ignoreNotify;
  g.ignoreNotify = true;
  Select(tree, target);
  g.ignoreNotify = ignoring;
}

// ---- Previews ----

// A 1- or 4-bit preview (a user's) as a 24-bit picture in the drawing
// call's byte order (blue, green, red), each pixel its table's colour.
BITMAPINFOHEADER* TrueColourOf(BITMAPINFOHEADER* low) {
  // A negative height marks a top-down bitmap; only the number of rows matters here.
  const int width = low->biWidth, height = std::abs(low->biHeight), bits = low->biBitCount;
  BITMAPINFOHEADER* wide = dibCreateWithColors(width, height, 24);
  if (wide == nullptr) return nullptr;
  const RGBQUAD* table = dibColorTable(low);
  // Rows are padded, so each one is found by its stride and not by its width.
  const std::uint64_t from = dibRowStride(bits, width), to = dibRowStride(24, width);
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* source = dibPixelBase(low) + row * from;
    std::uint8_t* pixel = dibPixelBase(wide) + row * to;
    for (int x = 0; x < width; ++x, pixel += 3) {
      // The leftmost pixel sits in the highest bits. With 4 bits, pixel 0 is the upper half of
      // byte 0 and pixel 1 the lower; with 1 bit, pixel 10 is in byte 1, shifted down by 7 - 2 =
      // 5.
      const int index = bits == 4 ? source[x / 2] >> (x % 2 == 0 ? 4 : 0) & 0x0F : source[x / 8] >> (7 - x % 8) & 1;
      pixel[0] = table[index].rgbBlue;
      pixel[1] = table[index].rgbGreen;
      pixel[2] = table[index].rgbRed;
    }
  }
  return wide;
}

// The set's preview, stretched over the control; black without one. The
// pixels are found from the bitmap's own header (its bit count's table).
void PaintPreview(HWND control, HDC dc) {
  RECT client{};
  GetClientRect(control, &client);
  BITMAPINFOHEADER* bitmap = nullptr;
  // Both preview controls share this routine; the control's id decides which set table is used.
  const bool boards = GetDlgCtrlID(control) == kBoardPreview;
  if (boards && g.board >= 0) {
    tag_BOARD board{};
    if (getBoardData(&board, g.board) != 0) loadBoardBitmap(&board, &bitmap, setbitmap::kBoardPreview);
  } else if (!boards && g.piece >= 0) {
    tag_PIECE_SET pieces{};
    if (getPieceSetData(&pieces, g.piece) != 0) loadPieceSetBitmap(&pieces, &bitmap, setbitmap::kPiecesPreview);
  }
  // Reached when no set is chosen, and also when its record or its preview could not be loaded.
  if (bitmap == nullptr) {
    Wyndle::FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return;
  }
  // 8-bit previews are drawn below with DIB_PAL_COLORS, for which the colour table must hold
  // palette indices and not colours.
  dibColorsToIndices(bitmap);
  // A user's 1- or 4-bit preview is drawn from its own colours.
  BITMAPINFOHEADER* wide = bitmap->biBitCount < 8 ? TrueColourOf(bitmap) : nullptr;
  BITMAPINFOHEADER* shown = wide != nullptr ? wide : bitmap;
  // A 24-bit DIB holds red, green, blue; the drawing call reads blue,
  // green, red. The bitmap is this paint's own copy.
  if (bitmap->biBitCount == 24) {
    // Only red and blue trade places; green is the middle byte in both orders.
    const std::uint64_t stride = dibRowStride(24, bitmap->biWidth);
    for (int row = 0; row < std::abs(bitmap->biHeight); ++row) {
      std::uint8_t* pixel = dibPixelBase(bitmap) + row * stride;
      for (int x = 0; x < bitmap->biWidth; ++x, pixel += 3) std::swap(pixel[0], pixel[2]);
    }
  }
  // The palette must be selected and realized before the drawing call, since the indices of an
  // 8-bit preview refer to it.
  const HPALETTE previous = hPalApp != nullptr ? SelectPalette(dc, hPalApp, FALSE) : nullptr;
  if (hPalApp != nullptr) RealizePalette(dc);
  // The client rectangle starts at 0, 0, so its right and bottom are the width and height to fill.
  StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, shown->biWidth, std::abs(shown->biHeight),
                dibPixelBase(shown), reinterpret_cast<BITMAPINFO*>(shown),
                shown->biBitCount == 8 ? DIB_PAL_COLORS : DIB_RGB_COLORS, SRCCOPY);
  if (previous != nullptr) SelectPalette(dc, previous, FALSE);
  dibDelete(wide);
  // The bitmap goes back through the unload call that belongs to its loader; the widened copy was
  // made here and is deleted separately.
  if (boards) unloadBoardBitmap(bitmap);
  else unloadPieceSetBitmap(bitmap);
}

LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(window, &paint);
    PaintPreview(window, dc);
    EndPaint(window, &paint);
    return 0;
  }
  // Claims the background as erased. The paint covers the whole client area anyway, and erasing
  // first would make the preview flicker.
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterPreviewClass() {
  WNDCLASSA record{};
  // The class outlives the dialog, so a second opening finds it already registered.
  if (GetClassInfoA(nullptr, kPreviewClass, &record)) return;
  // A global class can be used by controls created for any module of the process.
  record.style = CS_GLOBALCLASS;
  record.lpfnWndProc = &PreviewProc;
  record.lpszClassName = kPreviewClass;
  RegisterClassA(&record);
}

// Only marks the control for repainting. The picture is loaded at WM_PAINT from g, so g must hold
// the new index by then.
void showPreviewBoard(HWND dialog) { InvalidateRect(GetDlgItem(dialog, kBoardPreview), nullptr, FALSE); }
void showPreviewPiece(HWND dialog) { InvalidateRect(GetDlgItem(dialog, kPiecePreview), nullptr, FALSE); }

// Both previews as large as the first board's preview (at most 140 × 140),
// with their frames.
void SizePreviews(HWND dialog) {
  // These sizes stand when the first board has no preview to measure.
  int width = kPreviewSide, height = kPreviewSide;
  tag_BOARD first{};
  BITMAPINFOHEADER* bitmap = nullptr;
  if (getBoardData(&first, 0) != 0 && loadBoardBitmap(&first, &bitmap, setbitmap::kBoardPreview) && bitmap != nullptr) {
    // A preview 200 wide is held to 140, one 96 wide stays 96.
    width = std::clamp(bitmap->biWidth, 1, kPreviewSide);
    height = std::clamp(std::abs(bitmap->biHeight), 1, kPreviewSide);
    unloadBoardBitmap(bitmap);
  }
  for (int id : {kPiecePreview, kBoardPreview}) {
    const HWND control = GetDlgItem(dialog, id);
    RECT outer{}, inner{};
    GetWindowRect(control, &outer);
    GetClientRect(control, &inner);
    // The frame is what the window has beyond its client area: 144 outside and 140 inside give 4.
    // Adding it back makes the client area exactly the wanted size.
    const int frameX = (outer.right - outer.left) - inner.right, frameY = (outer.bottom - outer.top) - inner.bottom;
    SetWindowPos(control, nullptr, 0, 0, width + frameX, height + frameY, SWP_NOMOVE | SWP_NOZORDER);
  }
}

// ---- Selections ----

void MatchPiecesToBoard(HWND dialog) {
  if (!MatchSetting() || g.board < 0) return;
  const int preferred = getPreferredPieceSet(g.board);
  if (preferred < 0) return;
  g.piece = preferred;
  SelectInTree(dialog, kPieceTree, preferred);
}

// The same in the other direction, for a choice made in the piece tree.
void MatchBoardToPieces(HWND dialog) {
  if (!MatchSetting() || g.piece < 0) return;
  const int preferred = getPreferredBoard(g.piece);
  if (preferred < 0) return;
  g.board = preferred;
  SelectInTree(dialog, kBoardTree, preferred);
}

void OnBoardChosen(HWND dialog) {
  const HWND tree = GetDlgItem(dialog, kBoardTree);
  g.board = SelectedIndex(tree);
  // A heading was chosen, so the selection moves on to a set and is read again; it is still -1 if
  // the group is empty.
  if (g.board == kGroupItem) {
    PickLeaf(tree, g.scrollUp);
    g.board = SelectedIndex(tree);
  }
  // The 2D piece list holds only pieces that fit the board, so it is rebuilt before matching looks
  // for the preferred set in it.
  if (CheckedKind(dialog) == Kind::k2D) fillPieceListBox(dialog);
  MatchPiecesToBoard(dialog);
}

void OnPiecesChosen(HWND dialog) {
  const HWND tree = GetDlgItem(dialog, kPieceTree);
  g.piece = SelectedIndex(tree);
  if (g.piece == kGroupItem) {
    PickLeaf(tree, g.scrollUp);
    g.piece = SelectedIndex(tree);
  }
  MatchBoardToPieces(dialog);
}

INT_PTR OnNotify(HWND dialog, const NMHDR* header) {
  if (header == nullptr || (header->idFrom != kBoardTree && header->idFrom != kPieceTree)) return FALSE;
  switch (header->code) {
    case TVN_ITEMEXPANDEDA: {
      const auto* change = reinterpret_cast<const NMTREEVIEWA*>(header);
      // A group that has just been collapsed is opened again at once, so the headings stay
      // expanded.
      if ((change->itemNew.state & TVIS_EXPANDED) == 0)
        SendMessageA(header->hwndFrom, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(change->itemNew.hItem));
      return TRUE;
    }
    // The key arrives before the selection change it causes, so the direction is known when
    // OnBoardChosen or OnPiecesChosen runs.
    case TVN_KEYDOWN: g.scrollUp = reinterpret_cast<const NMTVKEYDOWN*>(header)->wVKey == VK_UP; return TRUE;
    case TVN_SELCHANGEDA:
      if (g.ignoreNotify) return TRUE;
      // The handlers select items and may refill the piece tree; without the flag each of those
      // changes would come back here.
      g.ignoreNotify = true;
      if (header->idFrom == kBoardTree) OnBoardChosen(dialog);
      else OnPiecesChosen(dialog);
      showPreviewBoard(dialog);
      showPreviewPiece(dialog);
      // Cleared so that a later mouse click on a heading goes to that group's first set.
      g.scrollUp = false;
      g.ignoreNotify = false;
      return TRUE;
    default: return FALSE;
  }
}

// Runs after the radio button has been changed. The order matters: the board fill settles g.board,
// the piece fill reads it, and matching then needs both trees filled.
void OnKindChosen(HWND dialog) {
  g.ignoreNotify = true;
  fillBoardListBox(dialog);
  fillPieceListBox(dialog);
  MatchPiecesToBoard(dialog);
  g.ignoreNotify = false;
  showPreviewBoard(dialog);
  showPreviewPiece(dialog);
}

// The setting is written at once and not on OK, so Cancel does not take it back. Ticking the box
// moves the pieces to the board's preferred set; clearing it moves nothing, because the matching
// tests the setting itself.
void OnMatchBox(HWND dialog) {
  if (_GLOBAL_SETTINGS* settings = Settings())
    settings->matchBoardsAndPieces = IsDlgButtonChecked(dialog, kMatchBox) == BST_CHECKED ? 1 : 0;
  g.ignoreNotify = true;
  MatchPiecesToBoard(dialog);
  g.ignoreNotify = false;
  showPreviewPiece(dialog);
}

void OnInitDialog(HWND dialog, LPARAM room) {
  g.dialog = dialog;
  SendDlgItemMessageA(dialog, kBoardTree, TVM_SETITEMHEIGHT, kItemHeight, 0);
  SetWindowLongA(dialog, GWL_USERDATA, static_cast<LONG_PTR>(room));
  SizePreviews(dialog);
  // Without a ready 3D device the 3D kind cannot be clicked.
  if (Display3D::GetCaps()[Display3D::kCapsReady] == 0) EnableWindow(GetDlgItem(dialog, k3DSets), FALSE);
  tag_BOARD board{};
  const std::uint32_t classWord = g.board >= 0 && getBoardData(&board, g.board) != 0 ? ClassWord(board.flags) : 1;
  // The first matching class wins: 3D, then 2D, and fixed for the rest.
  const int kind = (classWord & setclass::k3D) != 0 ? k3DSets : (classWord & setclass::k2D) != 0 ? k2DSets : kFixedSets;
  CheckRadioButton(dialog, k3DSets, k2DSets, kind);
  // The fills select the sets passed in where they are listed. Matching is not run here, so
  // opening the dialog does not swap the pieces for the board's preferred ones.
  g.ignoreNotify = true;
  fillBoardListBox(dialog);
  fillPieceListBox(dialog);
  g.ignoreNotify = false;
  CheckDlgButton(dialog, kMatchBox, MatchSetting() ? BST_CHECKED : BST_UNCHECKED);
  centerWindowInParent(dialog, GetParent(dialog));
}

INT_PTR CALLBACK selectSetDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return TRUE;
    case WM_NOTIFY: return OnNotify(dialog, reinterpret_cast<const NMHDR*>(lParam));
    // The menu's command comes back here and goes on to the application.
    case WM_CONTEXTMENU: showHelpContextMenu(dialog, lParam); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kHelpContextCommand:
          // Sent to the application window, since the menu's owner is this dialog and the command
          // would otherwise end here.
          if (hWndApp != nullptr) SendMessageA(hWndApp, WM_COMMAND, kHelpContextCommand, 0);
          return TRUE;
        case kPiecePreview: showPreviewPiece(dialog); return TRUE;
        case kBoardPreview: showPreviewBoard(dialog); return TRUE;
        case kMatchBox: OnMatchBox(dialog); return TRUE;
        case k3DSets:
        case kFixedSets:
        case k2DSets:
          // The button is checked first because the fills ask the radio buttons for the kind.
          CheckRadioButton(dialog, k3DSets, k2DSets, LOWORD(wParam));
          OnKindChosen(dialog);
          return TRUE;
        case IDOK: EndDialog(dialog, 1); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    case kWindowClassQuery: return kMovableModal;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR doSelectSetDlg(int room, int* boardSet, int* pieceSet) {
  // Rooms are limited to 0 to 7; room 3, for example, gives the room bit 8.
  if (room < 0 || room > 7 || boardSet == nullptr || pieceSet == nullptr) return 0;
  RegisterPreviewClass();
  // Clears what an earlier run left, including the flags, before the caller's sets are put in.
  g = State{};
  g.roomBit = 1u << room;
  g.board = *boardSet;
  g.piece = *pieceSet;
  // Returns only when the dialog has ended, with the value given to EndDialog: 1 for OK, 0 for
  // Cancel.
  const INT_PTR answer =
      qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(kDialog), hWndApp, &selectSetDlgProc, static_cast<LPARAM>(room), 0);
  // A kind without sets leaves a tree empty: OK then keeps the current
  // sets rather than handing back no set at all.
  if (answer == 1 && g.board >= 0 && g.piece >= 0) {
    *boardSet = g.board;
    *pieceSet = g.piece;
  }
  g.dialog = nullptr;
  return answer == 1 ? 1 : 0;
}

// Returns 1 if a set was changed and 0 if there was nothing to do. Only the set that differs is
// loaded, with the board hidden and the move queue held meanwhile.
int selectSetChangeWholeSet(_ROOM* room, int boardSet, int pieceSet) {
  if (room == nullptr || room->board == nullptr) return 0;
  if (boardSet == room->boardSet && pieceSet == room->pieceSet) return 0;
  ChessBoard& board = *room->board;
  board.SetCursor(0);
  // A queue held before (a modal dialog up) stays held.
  const bool wasHeld = roomMoveQueueHeld();
  // Moves wait while the board is without a complete pair of sets.
  roomMoveQueueHold(1);
  board.Hide();
  if (boardSet != room->boardSet) {
    room->boardSet = boardSet;
    board.LoadBoardSet(boardSet);
  }
  if (pieceSet != room->pieceSet) {
    room->pieceSet = pieceSet;
    board.LoadPieceSet(pieceSet);
  }
  // Comes after both sets are in place, and runs whichever of them changed.
  board.LoadSoundSet();
  board.SetHandCursor(false);
  board.Show();
  // Put back last, after the board is shown again; an outer hold is not released here.
  roomMoveQueueHold(wasHeld ? 1 : 0);
  return 1;
}

int selectSetChangeWholeSetFromLayout(_ROOM* room, const char* file) {
  if (room == nullptr || file == nullptr) return 0;
  // The room's present sets go in as starting values for the layout to replace.
  int boardSet = room->boardSet, pieceSet = room->pieceSet;
  layoutLoadChessSetProfile(file, room->id, &boardSet, &pieceSet);
  // The result is not needed: a layout with the same sets still has its size, angles and offset
  // applied below.
  selectSetChangeWholeSet(room, boardSet, pieceSet);
  if (room->board == nullptr) return 1;
  int size = 0, angle = 0, rotation = 0;
  layoutLoadBoard3DProfile(file, room->id, &size, &angle, &rotation);
  room->board->SetBoardSize(size);
  room->board->SetBoardAngle(angle);
  room->board->SetBoardRotation(rotation);
  POINT offset{};
  layoutLoadBoardOffsetProfile(file, room->id, &offset);
  room->board->SetBoardPos(offset);
  // Told once, after size, angle, rotation and position have all been set.
  room->board->SettingsChanged(settingsmask::kAll);
  return 1;
}

// Null unless the dialog is open.
HWND selectSetDialog() { return g.dialog; }
