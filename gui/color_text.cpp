// "CGUIColorText": item copies, their layout into lines and pieces, the
// line painter, selection by mouse, keys and the parent, and finding.
#include "color_text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "WinClasses.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinInput.h"
#include "WinRegions.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "list_layout.h"

namespace {

constexpr int kStateIndex = 0;
// Room in the window's extra bytes for the CtState pointer.
constexpr int kExtraBytes = 8;
// Rows of engine storage reserved at a time, so that not every new line asks for more.
constexpr int kLineGrowth = 10;
constexpr int kDefaultGap = 6;
// At this client width or less nothing is laid out; the items are kept and wait for a wider
// layout.
constexpr int kMinLayoutWidth = 16;
// Negative, so it asks for a character height rather than a cell height.
constexpr int kFontHeight = -14;
constexpr LRESULT kValidRects = 0x700;
constexpr UINT kRedrawNow = RDW_INTERNALPAINT | RDW_UPDATENOW;
constexpr UINT kPieceFormat = 0x800 | 0x100 | DT_SINGLELINE | DT_VCENTER;  // no prefix, no clip
constexpr LONG kWantHorizontal = 0x400;
constexpr LONG kWantVertical = 0x200;
constexpr LONG kSkinnedBorderMark = 0x800;
constexpr UINT kSysCommandKeyMenu = 0xF100;
constexpr LRESULT kWantAllKeys = 4;
constexpr const char* kDefaultBreaks = " \t\r\n";
constexpr const char* kHeightSample = "WAXZyjpg";
// Font requests of the italic and bold item fonts: the ANSI character set,
// proof quality, variable pitch.
constexpr DWORD kAnsiCharset = 0;
constexpr DWORD kProofQuality = 2;
constexpr DWORD kVariablePitch = 2;

// The control's own copy of an added item. Its item.pszText points into its own text member, so
// the struct must not move once that pointer is set.
struct ItemCopy {
  _CTITEM item;
  std::string text;
};

// One row of the engine, with the same index there as in CtState::lines. Its pieces are contiguous
// in CtState::pieces: nPieces of them from iFirstPiece.
struct Line {
  int nPieces = 0;
  const ItemCopy* pItem = nullptr;
  // The sum of the widths of the line's pieces, trailing gaps included.
  int cxUsed = 0;
  int iFirstPiece = 0;
};

// A run of one item's text on one line. An item that wraps has several pieces in a row, numbered
// by iPart from 0, so going back iPart places from any of them reaches the item's first.
struct Piece {
  std::size_t offset;  // into the item's text
  int x;
  const ItemCopy* pItem;
  // For an item's last piece this includes the gap behind the text; for the earlier parts it is
  // the text alone.
  int cx;
  int cch;
  int fSelected;
  int iPart;
  int line;
};

// Everything one control owns, allocated in NcCreate and deleted in NcDestroy. Lines, pieces and
// the selection point into items, so they must be forgotten whenever items is cleared.
struct CtState {
  HWND hwnd = nullptr;
  int cxClient = 0;
  int cyRow = 0;
  int nLineCapacity = 0;
  int cxGap = kDefaultGap;
  // A deque, because appending to it leaves existing elements where they are. Pieces, the
  // selection and the item addresses given to callers rely on that.
  std::deque<ItemCopy> items;
  std::vector<Line> lines;
  std::vector<Piece> pieces;
  std::string breakChars = kDefaultBreaks;
  LLAYOUT ll{};
  HFONT hfontItalic = nullptr;
  HFONT hfontBold = nullptr;
  const ItemCopy* pSelItem = nullptr;
  // The part of the selection that was in view when it was made, not all of its lines; the piece
  // range below covers the whole item.
  int iSelFirstLine = -1;
  int nSelLines = 0;
  int iSelFirstPiece = -1;
  int nSelPieces = 0;
  // Counts the layouts from scratch and the resizes during one: either
  // makes the layout under way stop.
  unsigned layoutGeneration = 0;
  // Nonzero while LayOutAll runs; Relayout then just counts the resize instead of starting a
  // second layout inside the first.
  int fInLayout = 0;
};

// Null until NcCreate has stored the state and again after NcDestroy has cleared it.
CtState* StateOf(HWND control) { return reinterpret_cast<CtState*>(getWindowLongOffset(control, 0, kStateIndex)); }

struct Colours {
  COLORREF background, selectedBackground, text, selectedText;
};

Colours ColoursOf(const CCDEFAULTDATA* defaults) {
  if (defaults == nullptr) return {0xFFFFFF, 0xB5D5FF, 0x000000, 0x000000};
  // The edit block's colours: background, selected background, text and
  // selected text are its second, third, fifth and sixth.
  const COLORREF* colours = defaults->edit.textColours;
  return {colours[1], colours[2], colours[4], colours[5]};
}

// Packs the code into the high word and the control's id into the low word of wParam. A sent
// command runs the parent's handler before returning, and that handler may destroy the control; a
// posted one is handled later.
void SendCommand(HWND control, WORD code, bool post) {
  const HWND parent = GetParent(control);
  if (parent == nullptr) return;
  const auto id = static_cast<DWORD>(GetDlgCtrlID(control)) & 0xFFFF;
  const auto wParam = static_cast<WPARAM>((static_cast<DWORD>(code) << 16) | id);
  if (post) PostMessageA(parent, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(control));
  else SendMessageA(parent, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(control));
}

bool Selectable(const ItemCopy* item) { return item != nullptr && (item->item.dwFlags & kCtSelectable) != 0; }

// ---- Layout ------------------------------------------------------------------

enum class Laid { kDone, kFailed, kStopped };

// A new empty line for the item; kStopped when adding its row resized the
// control and a nested layout already laid everything out again.
Laid StartLine(CtState& state, const ItemCopy* item) {
  const int index = static_cast<int>(state.lines.size());
  // Grows one line early: with room for 10, the line with index 9 already extends the storage to
  // 20.
  if (index >= state.nLineCapacity - 1) {
    if (LL_InitStorage(&state.ll, kLineGrowth) < 0) return Laid::kFailed;
    state.nLineCapacity += kLineGrowth;
  }
  Line line;
  line.pItem = item;
  line.iFirstPiece = static_cast<int>(state.pieces.size());
  // The line is stored before its row is inserted, because CT_PaintLine looks a row up by the same
  // index.
  state.lines.push_back(line);
  // Remembered because inserting a row can bring up a scroll bar, whose WM_SIZE reaches Relayout
  // before LL_InsertItem returns.
  const unsigned generation = state.layoutGeneration;
  const int width = state.cxClient;
  if (LL_InsertItem(&state.ll, index, static_cast<std::uint32_t>(index), state.cxClient) < 0) {
    state.lines.pop_back();
    return Laid::kFailed;
  }
  if (generation != state.layoutGeneration || width != state.cxClient) return Laid::kStopped;
  return Laid::kDone;
}

void AddPiece(CtState& state, const ItemCopy* item, std::size_t offset, int x, int cx, int cch, int part) {
  Line& line = state.lines.back();
  const int lineIndex = static_cast<int>(state.lines.size()) - 1;
  // The line may have been opened on behalf of the previous item when that one filled its line;
  // the first piece decides whose line it is.
  if (line.nPieces == 0) {
    line.iFirstPiece = static_cast<int>(state.pieces.size());
    line.pItem = item;
  }
  state.pieces.push_back(Piece{offset, x, item, cx, cch, 0, part, lineIndex});
  line.nPieces += 1;
  line.cxUsed += cx;
  LL_DrawItem(&state.ll, lineIndex);
}

bool IsBreak(const CtState& state, char c) {
  return c != '\0' && state.breakChars.find(c) != std::string::npos;
}

SIZE Extent(HDC dc, const char* text, int count) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text, count, &size);
  return size;
}

// Bold wins when both flags are set. Null means that nothing was selected and the DC's current
// font applies, so callers restore a font just for a non-null result.
HGDIOBJ SelectItemFont(const CtState& state, HDC dc, const ItemCopy& item) {
  if ((item.item.dwFlags & kCtBold) != 0) return SelectObject(dc, state.hfontBold);
  if ((item.item.dwFlags & kCtItalic) != 0) return SelectObject(dc, state.hfontItalic);
  return nullptr;
}

// The characters before a break that fit the room, searching back from the
// first that does not fit; 0 when no break helps.
int BreakBefore(const CtState& state, HDC dc, const char* text, int fit, int room) {
  // With fewer than three fitting characters no break is sought; the caller moves to a new line or
  // cuts the word.
  if (fit < 3) return 0;
  // Starts at the first character that did not fit, since a break there lets everything before it
  // stay. For "alpha beta" with 7 fitting, k goes 7, 6, 5 and stops at the space: "alpha" stays
  // and the next line starts with the space. Ending at 1 rules out an empty piece.
  for (int k = fit; k >= 1; --k) {
    if (!IsBreak(state, text[k])) continue;
    if (Extent(dc, text, k).cx <= room) return k;
  }
  return 0;
}

// Lays the item out from the end of the last line, wrapping at break
// characters; a word wider than any line is cut after what fits.
Laid CT_AppendItemToLine(CtState& state, HDC dc, const ItemCopy* item) {
  const char* base = item->text.c_str();
  std::size_t offset = 0;
  const std::size_t total = item->text.size();
  int part = 0;
  for (;;) {
    // Fetched anew each round, because StartLine appends to the vector and may invalidate the
    // reference.
    const Line& line = state.lines.back();
    const int x = line.nPieces > 0 ? state.pieces.back().x + state.pieces.back().cx : 0;
    // The gap is set aside in advance. With a client width of 200, a gap of 6 and a last piece at
    // 50 that is 46 wide, x is 96 and 98 pixels remain.
    const int room = state.cxClient - x - state.cxGap;
    const char* text = base + offset;
    const int length = static_cast<int>(std::min<std::size_t>(total - offset, INT_MAX));
    int fit = 0;
    if (room >= 0) {
      SIZE size{};
      // No more characters than pixels of room can fit: measuring only
      // those keeps a very long word from being measured whole per line.
      const int measured = static_cast<int>(std::min<std::int64_t>(length, std::int64_t{room} + 2));
      GetTextExtentExPointA(dc, text, measured, room, &fit, nullptr, &size);
      // The rest of the item fits only if all of it was measured; a shortened measurement says
      // nothing about the tail.
      if (measured == length && size.cx <= room) {
        AddPiece(state, item, offset, x, size.cx + state.cxGap, length, part);
        // Another item needs more than the gap to be of use. At a width of 200 with 194 used and a
        // gap of 6 the test fails, and the next line is opened now.
        if (state.cxClient > state.lines.back().cxUsed + state.cxGap) return Laid::kDone;
        const Laid started = StartLine(state, item);
        return started == Laid::kFailed ? Laid::kFailed : started;
      }
      if (const int k = BreakBefore(state, dc, text, fit, room); k > 0) {
        // The width carries no gap, because the item goes on in the next line.
        AddPiece(state, item, offset, x, Extent(dc, text, k).cx, k, part);
        offset += static_cast<std::size_t>(k);
        part += 1;
        if (const Laid started = StartLine(state, item); started != Laid::kDone) return started;
        continue;
      }
    }
    // Nothing could be split to fit behind the earlier pieces, so the same text is tried again on
    // an empty line before any word is cut.
    if (line.nPieces > 0) {
      if (const Laid started = StartLine(state, item); started != Laid::kDone) return started;
      continue;
    }
    // Too long for any line: cut after the characters that fit (at least
    // one, so that every round makes progress).
    const int cut = std::clamp(fit, 1, length);
    AddPiece(state, item, offset, x, Extent(dc, text, cut).cx, cut, part);
    offset += static_cast<std::size_t>(cut);
    part += 1;
    if (const Laid started = StartLine(state, item); started != Laid::kDone) return started;
  }
}

// Lays one item out after the others; a failure or a nested layout ends it.
Laid LayOutItem(CtState& state, const ItemCopy* item) {
  if (state.cxClient <= kMinLayoutWidth) return Laid::kDone;
  // The last line is shared with the previous item unless it is full.
  if (state.lines.empty() || state.lines.back().cxUsed >= state.cxClient) {
    if (const Laid started = StartLine(state, item); started != Laid::kDone) return started;
  }
  const HDC dc = GetDC(state.hwnd);
  // A plain item selects nothing and is measured in the font that CT_SetFont left in the DC.
  const HGDIOBJ previous = SelectItemFont(state, dc, *item);
  const Laid laid = CT_AppendItemToLine(state, dc, item);
  // The layout can resize the control and run other handlers, so the window is checked before its
  // DC is touched again.
  if (previous != nullptr && IsWindow(state.hwnd)) SelectObject(dc, previous);
  ReleaseDC(state.hwnd, dc);
  return laid;
}

// ---- Selection ------------------------------------------------------------

void InvalidateLines(CtState& state, int first, int count) {
  // A first line of -1, meaning no selection, ends the loop at once.
  for (int line = first; line >= 0 && line < first + count; ++line) LL_DrawItem(&state.ll, line);
}

void CT_ClearSelection(CtState& state) {
  // Must run while the piece range is still valid: the marks are taken off first, then the lines
  // redrawn, then the range forgotten.
  if (state.iSelFirstPiece >= 0) {
    for (int at = state.iSelFirstPiece; at < state.iSelFirstPiece + state.nSelPieces; ++at) {
      state.pieces[static_cast<std::size_t>(at)].fSelected = 0;
    }
  }
  InvalidateLines(state, state.iSelFirstLine, state.nSelLines);
  state.pSelItem = nullptr;
  state.iSelFirstLine = -1;
  state.nSelLines = 0;
  state.iSelFirstPiece = -1;
  state.nSelPieces = 0;
}

// Gives -1 for an item without pieces, such as one added while the control was too narrow to lay
// out.
int FirstPieceOf(const CtState& state, const ItemCopy* item) {
  for (std::size_t at = 0; at < state.pieces.size(); ++at) {
    if (state.pieces[at].pItem == item) return static_cast<int>(at);
  }
  return -1;
}

// Selects the whole item that the piece belongs to. The old selection is cleared first, so a bad
// index or an unselectable item leaves nothing selected. The parent is not told; callers do that
// where the user made the change.
bool CT_SelectDisplayItem(CtState& state, int piece) {
  CT_ClearSelection(state);
  if (piece < 0 || piece >= static_cast<int>(state.pieces.size())) return false;
  // Piece 7 with iPart 2 belongs to an item that starts at piece 5.
  int first = piece - state.pieces[static_cast<std::size_t>(piece)].iPart;
  if (first < 0) first = 0;
  const ItemCopy* item = state.pieces[static_cast<std::size_t>(first)].pItem;
  if (!Selectable(item)) return false;
  int at = first;
  // Marks pieces until the next one with iPart 0, which starts another item.
  do {
    state.pieces[static_cast<std::size_t>(at)].fSelected = 0x10;
    ++at;
  } while (at < static_cast<int>(state.pieces.size()) && state.pieces[static_cast<std::size_t>(at)].iPart > 0);
  state.iSelFirstPiece = first;
  state.nSelPieces = at - first;
  state.pSelItem = item;
  const int firstLine = state.pieces[static_cast<std::size_t>(first)].line;
  const int lastLine = state.pieces[static_cast<std::size_t>(at - 1)].line;
  const int top = LL_GetTopIndex(&state.ll);
  const int bottom = top + LL_GetVisibleCount(&state.ll) - 1;
  for (int line = std::max(firstLine, top); line <= std::min(lastLine, bottom); ++line) {
    if (state.iSelFirstLine < 0) state.iSelFirstLine = line;
    state.nSelLines += 1;
    LL_DrawItem(&state.ll, line);
  }
  return true;
}

// Selection requested by the parent, so no command is sent back. Selecting the current item again
// succeeds without a redraw, and an item without pieces leaves the old selection in place.
LRESULT CT_SetSelectedItem(CtState& state, const ItemCopy* item) {
  if (item == nullptr) {
    CT_ClearSelection(state);
    return 0;
  }
  if (item == state.pSelItem) return 1;
  const int piece = FirstPieceOf(state, item);
  if (piece < 0) return 0;
  return CT_SelectDisplayItem(state, piece) ? 1 : 0;
}

// ---- Mouse and keys ---------------------------------------------------------

LRESULT CT_LButtonDown(CtState& state, LPARAM lParam) {
  if ((GetWindowLongA(state.hwnd, GWL_STYLE) & kCtDisplayOnly) != 0) return 0;
  // The casts through short keep negative coordinates negative, as they occur when the mouse is
  // outside the client area.
  const POINT point{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
  int outside = 0;
  POINT content{};
  const int row = LL_ItemFromPoint3(&state.ll, &point, &outside, &content);
  if (row < 0 || outside != 0 || row >= static_cast<int>(state.lines.size())) return row;
  const Line& line = state.lines[static_cast<std::size_t>(row)];
  for (int at = line.iFirstPiece; at < line.iFirstPiece + line.nPieces; ++at) {
    const Piece& piece = state.pieces[static_cast<std::size_t>(at)];
    // The range is half open, so neighbouring pieces do not overlap; a click in the gap behind an
    // item counts as that item.
    if (content.x < piece.x || content.x >= piece.x + piece.cx) continue;
    // Clicking the item that is already selected sends no second command.
    if (piece.fSelected != 0 || !Selectable(piece.pItem)) return row;
    if (CT_SelectDisplayItem(state, at)) SendCommand(state.hwnd, kCtSelectionChanged, false);
    // Returns the local row without reading the state, which the parent may have destroyed while
    // handling the command.
    return row;
  }
  return row;
}

int Centre(const Piece& piece) { return piece.x + piece.cx / 2; }

// The selectable piece of the line nearest the column X.
int CT_GetSelectableDisplayItemFromX(const CtState& state, int lineIndex, int X) {
  const Line& line = state.lines[static_cast<std::size_t>(lineIndex)];
  int left = -1;
  int right = -1;
  for (int at = line.iFirstPiece; at < line.iFirstPiece + line.nPieces; ++at) {
    const Piece& piece = state.pieces[static_cast<std::size_t>(at)];
    // left ends up as the last selectable piece that starts before X; right is the first piece
    // that starts after it, selectable or not.
    if (piece.x < X && Selectable(piece.pItem)) left = at;
    if (piece.x > X && right < 0) right = at;
  }
  if (left < 0) {
    // Nothing selectable lies to the left, so the first selectable piece from right onwards is
    // taken, however far away.
    for (int at = std::max(right, line.iFirstPiece); right >= 0 && at < line.iFirstPiece + line.nPieces; ++at) {
      if (Selectable(state.pieces[static_cast<std::size_t>(at)].pItem)) return at;
    }
    return -1;
  }
  // The right piece must be strictly nearer by its centre. With centres at 20 and 80 and X at 55
  // the distances are 35 and 25, so right wins; at 50 the tie goes to left.
  if (right >= 0 && Selectable(state.pieces[static_cast<std::size_t>(right)].pItem) &&
      std::abs(Centre(state.pieces[static_cast<std::size_t>(right)]) - X) <
          std::abs(Centre(state.pieces[static_cast<std::size_t>(left)]) - X)) {
    return right;
  }
  return left;
}

// A start outside the pieces simply gives -1, so callers may pass the index before the first or
// behind the last.
int SelectableFrom(const CtState& state, int at, int step) {
  for (; at >= 0 && at < static_cast<int>(state.pieces.size()); at += step) {
    if (Selectable(state.pieces[static_cast<std::size_t>(at)].pItem)) return at;
  }
  return -1;
}

// A piece on the line about lines away (negative: above), or on the
// nearest line before it that offers one.
int PieceLinesAway(const CtState& state, const Piece& current, int distance) {
  const int last = static_cast<int>(state.lines.size()) - 1;
  const int target = std::clamp(current.line + distance, 0, last);
  const int step = distance < 0 ? 1 : -1;
  for (int line = target; line != current.line; line += step) {
    const int found = CT_GetSelectableDisplayItemFromX(state, line, Centre(current));
    if (found >= 0) return found;
  }
  return -1;
}

void CT_FindSelectableItem(CtState& state, UINT key) {
  // Keys move an existing selection; without one they do nothing.
  if (state.pSelItem == nullptr || state.iSelFirstPiece < 0) return;
  const Piece current = state.pieces[static_cast<std::size_t>(state.iSelFirstPiece)];
  // One row less than fits whole, so that a row of the old view stays visible: 8 whole rows give a
  // page of 7. The minimum of 1 keeps the key working in a very low control.
  const int page = std::max(1, LL_GetWholeVisibleCount(&state.ll) - 1);
  int found = -1;
  int showLine = current.line;
  switch (key) {
    case VK_LEFT: found = SelectableFrom(state, state.iSelFirstPiece - 1, -1); break;
    // Starts behind all pieces of the selected item, so a wrapped item is passed in one step.
    case VK_RIGHT: found = SelectableFrom(state, state.iSelFirstPiece + state.nSelPieces, 1); break;
    case VK_UP: found = current.line > 0 ? PieceLinesAway(state, current, -1) : -1; break;
    case VK_DOWN:
      found = current.line + 1 < static_cast<int>(state.lines.size()) ? PieceLinesAway(state, current, 1) : -1;
      break;
    case VK_PRIOR: found = PieceLinesAway(state, current, -page); break;
    case VK_NEXT: found = PieceLinesAway(state, current, page); break;
    case VK_HOME:
      found = SelectableFrom(state, 0, 1);
      // Scrolls to the very first line, even when the first selectable item sits lower down.
      showLine = 0;
      break;
    case VK_END:
      found = SelectableFrom(state, static_cast<int>(state.pieces.size()) - 1, -1);
      showLine = static_cast<int>(state.lines.size()) - 1;
      break;
    default: return;
  }
  // Without a new item to go to, the key neither scrolls nor notifies the parent.
  if (found < 0 || state.pieces[static_cast<std::size_t>(found)].fSelected != 0) return;
  if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT) {
    showLine = state.pieces[static_cast<std::size_t>(found)].line;
  }
  // Scrolling comes before selecting, because CT_SelectDisplayItem records and redraws just the
  // lines in view at that moment.
  LL_EnsureVisible(&state.ll, showLine, 0, nullptr);
  if (CT_SelectDisplayItem(state, found)) SendCommand(state.hwnd, kCtSelectionChanged, false);
}

// ---- Finding ------------------------------------------------------------------

bool ContainsAnyCase(std::string_view text, std::string_view wanted) {
  const auto same = [](char a, char b) {
    // std::tolower needs a value in the range of unsigned char; a plain char above 127 could
    // arrive negative.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  return std::search(text.begin(), text.end(), wanted.begin(), wanted.end(), same) != text.end();
}

LRESULT CT_FindItem(const CtState& state, WPARAM mode, LPARAM lParam) {
  const char* wanted = reinterpret_cast<const char*>(lParam);
  // In the value search lParam is the value itself, where 0 is legitimate; in the text searches it
  // is a string and must not be empty.
  if (mode != kCtFindValue && (wanted == nullptr || wanted[0] == '\0')) return 0;
  for (const ItemCopy& copy : state.items) {
    bool match = false;
    switch (mode) {
      case kCtFindEqual: match = copy.text == wanted; break;
      case kCtFindContains: match = copy.text.find(wanted) != std::string::npos; break;
      case kCtFindContainsAnyCase: match = ContainsAnyCase(copy.text, wanted); break;
      case kCtFindValue: match = copy.item.lParam == lParam; break;
      default: return 0;
    }
    // The address of the control's own copy, for the first match in the order of adding. It serves
    // as the handle for kCtSelectItem and stays good until a reset or the control's end.
    if (match) return reinterpret_cast<LRESULT>(&copy.item);
  }
  return 0;
}

// Compares addresses without reading through lParam, so a value that is no current item yields
// null.
const ItemCopy* CopyOf(const CtState& state, LPARAM lParam) {
  for (const ItemCopy& copy : state.items) {
    if (reinterpret_cast<LPARAM>(&copy.item) == lParam) return &copy;
  }
  return nullptr;
}

// ---- Whole layouts ------------------------------------------------------------

// Forgets lines, pieces and the selection. A layout done again keeps the
// engine's rows and bars as they are until its own rows replace them, so
// that a bar needed before and after does not go and come back.
void ForgetLayout(CtState& state, bool keepBars = false) {
  state.lines.clear();
  state.pieces.clear();
  state.pSelItem = nullptr;
  state.iSelFirstLine = -1;
  state.nSelLines = 0;
  state.iSelFirstPiece = -1;
  state.nSelPieces = 0;
  if (!keepBars) {
    LL_ResetContent(&state.ll);
    return;
  }
  // With its count at 0 the engine takes new rows from index 0 again, in step with the emptied
  // lines.
  state.ll.nCount = 0;
  state.ll.iTop = 0;
}

// Lays every item out again from the first line. Showing or hiding a bar
// on the way resizes the control: the nested resize only marks the layout
// stale, and the layout runs again at the new width (a bounded number of
// times, so that a bar that comes and goes cannot keep it running).
void LayOutAll(CtState& state) {
  constexpr int kMaxPasses = 3;
  state.fInLayout = 1;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    ForgetLayout(state, true);
    // Each pass takes its own number; a nested resize raises the counter further, which is how the
    // checks below notice that this pass is out of date.
    const unsigned generation = ++state.layoutGeneration;
    for (const ItemCopy& copy : state.items) {
      if (LayOutItem(state, &copy) != Laid::kDone || generation != state.layoutGeneration) break;
    }
    if (generation == state.layoutGeneration) {
      // Fewer lines than before: the bars follow the new count.
      LL_AdjustVertScrollCapacity(&state.ll);
      if (generation == state.layoutGeneration) break;
    }
  }
  state.fInLayout = 0;
}

void Relayout(CtState& state, int width, int height) {
  // The engine learns the new size first, even during a layout, so that the next pass works with
  // current measures.
  LL_WndSize(&state.ll, width, height);
  if (state.fInLayout != 0) {
    state.layoutGeneration += 1;
    return;
  }
  if (!state.items.empty()) {
    // LayOutAll forgets the selection but leaves the items in place, so this pointer can find the
    // item's new pieces afterwards.
    const ItemCopy* selected = state.pSelItem;
    LayOutAll(state);
    const int piece = selected != nullptr ? FirstPieceOf(state, selected) : -1;
    if (piece >= 0) {
      // Brought into view first, since selecting records visible lines only.
      LL_EnsureVisible(&state.ll, state.pieces[static_cast<std::size_t>(piece)].line, 0, nullptr);
      CT_SelectDisplayItem(state, piece);
    }
  }
  RedrawWindow(state.hwnd, nullptr, nullptr, kRedrawNow);
}

LRESULT CT_AddText(CtState& state, LPARAM lParam) {
  const auto* item = reinterpret_cast<const _CTITEM*>(lParam);
  if (item == nullptr) return 0;
  ItemCopy copy;
  copy.item = *item;
  if (item->pszText != nullptr) copy.text = item->pszText;
  // The item joins the list before it is laid out: if its line brings up a scroll bar, the nested
  // WM_SIZE runs LayOutAll over the list, and this item has to be in it.
  state.items.push_back(std::move(copy));
  ItemCopy& kept = state.items.back();
  // Set after the move, because a short string keeps its characters inside the object and their
  // address changes with it.
  kept.item.pszText = kept.text.c_str();
  LayOutItem(state, &kept);
  return 0;
}

// ---- Painting -----------------------------------------------------------------

LRESULT CT_PaintLine(tagPAINTLLITEMSTRUCT* row) {
  auto& state = *static_cast<CtState*>(row->context);
  // The engine may ask for a row that has no line here, for example while a layout is being
  // rebuilt.
  if (row->index < 0 || row->index >= static_cast<int>(state.lines.size())) return 0;
  const Colours colours = ColoursOf(ccGetDefaultData());
  const Line& line = state.lines[static_cast<std::size_t>(row->index)];
  const HDC dc = row->hdc;
  SetBkMode(dc, OPAQUE);
  for (int at = line.iFirstPiece; at < line.iFirstPiece + line.nPieces; ++at) {
    const Piece& piece = state.pieces[static_cast<std::size_t>(at)];
    RECT rect{row->rcItem.left + piece.x, row->rcItem.top, row->rcItem.left + piece.x + piece.cx,
              row->rcItem.bottom};
    const _CTITEM& item = piece.pItem->item;
    const bool selected = piece.fSelected != 0;
    SetBkColor(dc, selected ? colours.selectedBackground : colours.background);
    // The rectangle includes an item's trailing gap, so the selection colour runs through it.
    guiFillRectUsingColorref(dc, &rect, selected ? colours.selectedBackground : colours.background);
    COLORREF text = (item.dwFlags & kCtUseColour) != 0 ? item.crColor : colours.text;
    // A selected item loses its own colour, which might not be readable on the selection
    // background.
    SetTextColor(dc, selected ? colours.selectedText : text);
    const HGDIOBJ previous = SelectItemFont(state, dc, *piece.pItem);
    DrawTextA(dc, piece.pItem->text.c_str() + piece.offset, piece.cch, &rect, kPieceFormat);
    if (previous != nullptr) SelectObject(dc, previous);
  }
  return 0;
}

void Paint(CtState& state, WPARAM wParam) {
  PAINTSTRUCT ps{};
  const HDC dc = BeginPaint(state.hwnd, &ps);
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults != nullptr && defaults->palette != nullptr) SelectPalette(dc, defaults->palette, FALSE);
  if (const HWND parent = GetParent(state.hwnd)) {
    // Lets the parent set the DC's colours before the rows are drawn; the brush it returns is used
    // in EraseBackground, not here.
    SendMessageA(parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(state.hwnd));
  }
  // fErase is clear once WM_ERASEBKGND has been answered with nonzero, as EraseBackground does;
  // rows are drawn only then.
  if (!ps.fErase) {
    // A DC passed in wParam receives the drawing instead, while BeginPaint and EndPaint still
    // validate the window.
    const HDC target = wParam != 0 ? reinterpret_cast<HDC>(wParam) : dc;
    LL_PaintRect(&state.ll, target, &ps.rcPaint, &state, ODA_DRAWENTIRE);
  } else {
    SetBkMode(dc, OPAQUE);
  }
  EndPaint(state.hwnd, &ps);
}

LRESULT EraseBackground(CtState& state, HDC dc) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults != nullptr && defaults->palette != nullptr) SelectPalette(dc, defaults->palette, FALSE);
  const HWND parent = GetParent(state.hwnd);
  auto brush = reinterpret_cast<HBRUSH>(parent != nullptr ? SendMessageA(parent, WM_CTLCOLOREDIT,
                                                                         reinterpret_cast<WPARAM>(dc),
                                                                         reinterpret_cast<LPARAM>(state.hwnd))
                                                          : 0);
  RECT client{};
  GetClientRect(state.hwnd, &client);
  if (brush != nullptr) {
    guiFillRectUsingBrush(dc, &client, brush);
  } else {
    guiFillRectUsingColorref(dc, &client, ColoursOf(defaults).background);
  }
  // Nonzero reports the background as erased, which Paint relies on.
  return 1;
}

// ---- Creation and the frame ---------------------------------------------------

int BorderWidth() {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults == nullptr) return 0;
  return defaults->borderCallback != nullptr ? defaults->callbackBorderWidth : defaults->list.borderWidth;
}

// The height of the sample in the tallest of the window's font and the
// items' bold and italic fonts: a row holds any item whole. The window's
// font is left selected.
int TallestFontHeight(HDC dc, const CtState& state, HFONT font) {
  int tallest = 0;
  // The window's font is measured last, which is what leaves it selected for plain items.
  for (HFONT measured : {state.hfontBold, state.hfontItalic, font}) {
    if (measured == nullptr) continue;
    SelectObject(dc, measured);
    tallest = std::max<int>(tallest, Extent(dc, kHeightSample, static_cast<int>(std::strlen(kHeightSample))).cy);
  }
  return tallest;
}

LRESULT CT_SetFont(CtState& state, WPARAM wParam, LPARAM lParam) {
  HFONT font = reinterpret_cast<HFONT>(wParam);
  if (font == nullptr) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  const HDC dc = GetDC(state.hwnd);
  // Read before the measuring changes the selection, so the caller gets back the font that was
  // there.
  const HGDIOBJ previous = SelectObject(dc, font);
  const int rowHeight = TallestFontHeight(dc, state, font);
  ReleaseDC(state.hwnd, dc);
  state.nLineCapacity = kLineGrowth;
  LL_InitStorage(&state.ll, kLineGrowth);
  LL_SetRowHeight(&state.ll, rowHeight, 0);
  state.cxGap = kDefaultGap;
  if (lParam != 0) RedrawWindow(state.hwnd, nullptr, nullptr, kRedrawNow);
  return reinterpret_cast<LRESULT>(previous);
}

LRESULT NcCreate(HWND control, WPARAM wParam, LPARAM lParam) {
  auto* state = new (std::nothrow) CtState;
  // Answering WM_NCCREATE with 0 makes the window's creation fail.
  if (state == nullptr) return 0;
  state->hwnd = control;
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  LONG request = GetWindowLongA(control, GWL_EXSTYLE);
  if ((style & WS_HSCROLL) != 0) request |= kWantHorizontal;
  if ((style & WS_VSCROLL) != 0) request |= kWantVertical;
  // The scroll styles are taken off the window and passed to the engine as requests, so the system
  // adds no bars of its own beside the engine's.
  SetWindowLongA(control, GWL_STYLE, style & ~(WS_HSCROLL | WS_VSCROLL));
  // The brush belongs to the class: the first control creates it, later ones find it, and
  // UnRegisterColorText deletes it.
  if (GetClassLongA(control, GCL_HBRBACKGROUND) == 0) {
    SetClassLongA(control, GCL_HBRBACKGROUND,
                  reinterpret_cast<LONG_PTR>(CreateSolidBrush(ColoursOf(ccGetDefaultData()).background)));
  }
  state->hfontItalic = CreateFontA(kFontHeight, 0, 0, 0, 400, 1, 0, 0, kAnsiCharset, 0, 0, kProofQuality, kVariablePitch, "");
  state->hfontBold = CreateFontA(kFontHeight, 0, 0, 0, 700, 0, 0, 0, kAnsiCharset, 0, 0, kProofQuality, kVariablePitch, "");
  const LLCALLBACKS callbacks{nullptr, CT_PaintLine};
  LL_WndNCCreate(control, &state->ll, request, &callbacks);
  // From here on CTWndProc finds the state; a message arriving earlier goes to the default
  // procedure.
  setWindowLongOffset(control, 0, kStateIndex, reinterpret_cast<LONG_PTR>(state));
  return DefWindowProcA(control, WM_NCCREATE, wParam, lParam);
}

LRESULT OnCreate(CtState& state, LPARAM lParam) {
  // The font comes first, since the row height read below follows from it.
  CT_SetFont(state, 0, 0);
  LL_WndCreate(&state.ll);
  state.cyRow = LL_GetRowHeight(&state.ll);
  const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
  if (create != nullptr && (create->style & kCtFitToRows) != 0 && state.cyRow > 0) {
    // The height left over below the last whole row. With a height of 205, a border of 2 and rows
    // of 16, 201 % 16 is 9, so the control shrinks to 196.
    const int extra = (create->cy - 2 * BorderWidth()) % state.cyRow;
    if (extra > 0) {
      SetWindowPos(state.hwnd, nullptr, 0, 0, create->cx, create->cy - extra,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
      LL_SetRowHeight(&state.ll, state.cyRow - 1, 0);
    }
  }
  return 0;
}

void NcDestroy(HWND control, CtState* state) {
  if (state == nullptr) return;
  // The engine's data lives inside the state, so it is torn down before the delete.
  LL_WndDestroy(&state->ll);
  DeleteObject(state->hfontItalic);
  DeleteObject(state->hfontBold);
  delete state;
  // Cleared so that a message after this one meets a null state and gets default handling.
  setWindowLongOffset(control, 0, kStateIndex, 0);
}

LRESULT NcCalcSize(CtState& state, WPARAM wParam, LPARAM lParam) {
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (rect == nullptr) return 0;
  const bool bordered = (GetWindowLongA(state.hwnd, GWL_STYLE) & WS_BORDER) != 0 ||
                        (GetWindowLongA(state.hwnd, GWL_EXSTYLE) & kSkinnedBorderMark) != 0;
  const int border = bordered ? BorderWidth() : 0;
  rect->left += border;
  rect->top += border;
  // In a window smaller than its borders the client area becomes empty rather than inverted.
  rect->right = std::max(rect->left, rect->right - border);
  rect->bottom = std::max(rect->top, rect->bottom - border);
  LL_NCCalcSize(&state.ll, wParam, rect);
  // Taken after the engine has adjusted the rectangle; this is the width that lines are wrapped
  // to.
  state.cxClient = rect->right - rect->left;
  return wParam != 0 ? kValidRects : 0;
}

LRESULT NcHitTest(CtState& state, LPARAM lParam) {
  // The engine's bars get the first say; border and client area are worked out just for points it
  // does not claim.
  const LRESULT bars = LL_NCHitTest(&state.ll, lParam);
  if (bars != 0) return bars;
  RECT window{};
  GetWindowRect(state.hwnd, &window);
  const POINT point{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
  const POINT relative{point.x - window.left, point.y - window.top};
  RECT client{};
  GetClientRect(state.hwnd, &client);
  if (Wyndle::PtInRect(&client, relative)) return HTCLIENT;
  return Wyndle::PtInRect(&window, point) ? HTBORDER : 0;
}

LRESULT SetBreakChars(CtState& state, WPARAM wParam, LPARAM lParam) {
  const char* text = reinterpret_cast<const char*>(lParam);
  if (text == nullptr) return 0;
  const std::size_t length = std::strlen(text);
  // wParam is the length the caller expects at least; a shorter text is refused and the old breaks
  // stay. An accepted text is taken whole and affects later layouts, not the existing lines.
  if (wParam > length) return 0;
  state.breakChars = text;
  return static_cast<LRESULT>(length);
}

LRESULT Reset(CtState& state, LPARAM lParam) {
  // Clearing the items first means that a resize caused by the engine's reset finds nothing to lay
  // out. Gap, break characters and fonts survive.
  state.items.clear();
  ForgetLayout(state);
  // Makes the next StartLine reserve engine storage again.
  state.nLineCapacity = 0;
  if (lParam != 0) RedrawWindow(state.hwnd, nullptr, nullptr, kRedrawNow);
  return 0;
}

LRESULT PrivateMessage(CtState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kCtAddText: return CT_AddText(state, lParam);
    case kCtGetSelection:
      if (state.pSelItem == nullptr || lParam == 0) return 0;
      *reinterpret_cast<_CTITEM*>(lParam) = state.pSelItem->item;
      return 1;
    case kCtSelectItem: return CT_SetSelectedItem(state, lParam != 0 ? CopyOf(state, lParam) : nullptr);
    case kCtFindItem: return CT_FindItem(state, wParam, lParam);
    case kCtSetGap: {
      const int previous = state.cxGap;
      // The upper bound keeps sums of the gap and pixel positions from overflowing. The new gap
      // applies to items laid out from now on.
      state.cxGap = static_cast<int>(std::clamp<INT_PTR>(static_cast<INT_PTR>(wParam), 0, INT_MAX / 4));
      return previous;
    }
    case kCtGetGap: return state.cxGap;
    case kCtReset: return Reset(state, lParam);
    // Points into the control's own string, so it holds until the break characters are next set.
    case kCtGetBreakChars: return reinterpret_cast<LRESULT>(state.breakChars.c_str());
    case kCtSetBreakChars: return SetBreakChars(state, wParam, lParam);
    case 0x8622:
    case 0x8623:
    case 0x8624:
    case 0x8625:
    case 0x862B: return 0;
    default: return DefWindowProcA(state.hwnd, message, wParam, lParam);
  }
}

LRESULT Message(CtState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND control = state.hwnd;
  switch (message) {
    case WM_CREATE: return OnCreate(state, lParam);
    case WM_SETFONT: return CT_SetFont(state, wParam, lParam);
    case WM_SIZE:
      Relayout(state, static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
      return 0;
    case WM_PAINT: Paint(state, wParam); return 0;
    case WM_ERASEBKGND: return EraseBackground(state, reinterpret_cast<HDC>(wParam));
    case WM_CTLCOLOREDIT: return static_cast<LRESULT>(GetClassLongA(control, GCL_HBRBACKGROUND));
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const LRESULT result = DefWindowProcA(control, message, wParam, lParam);
      // The selected lines are redrawn whenever the focus comes or goes.
      if (state.pSelItem != nullptr) InvalidateLines(state, state.iSelFirstLine, state.nSelLines);
      return result;
    }
    case WM_GETDLGCODE: return kWantAllKeys;
    case WM_KEYDOWN:
      // The control asks the dialog for every key, so it moves the focus on
      // Tab itself, as the list box does.
      if (wParam == VK_TAB) guiKeydownResponse(control, VK_TAB, lParam);
      else CT_FindSelectableItem(state, static_cast<UINT>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const LRESULT result = CT_LButtonDown(state, lParam);
      // The click may have sent a command whose handler destroyed the control; the state would be
      // gone too, so only the local handle is used.
      if (!IsWindow(control)) return result;
      SetFocus(control);
      // Posted, so the parent handles the double click after this message has finished.
      if (message == WM_LBUTTONDBLCLK && IsWindow(control)) SendCommand(control, kCtDoubleClicked, true);
      return result;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_TIMER: return 0;
    case WM_VSCROLL: return LL_VScroll(&state.ll, wParam, lParam);
    case 0x8611:
    case 0x8613: return LL_HTrack(&state.ll, static_cast<int>(wParam), lParam);
    case 0x8612:
    case 0x8614: return LL_VTrack(&state.ll, static_cast<int>(wParam), lParam);
    case 0x8601:
      SetWindowPos(control, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
      return 0;
    case WM_NCCALCSIZE: return NcCalcSize(state, wParam, lParam);
    case WM_NCHITTEST: return NcHitTest(state, lParam);
    case WM_NCPAINT: return LL_NCPaint(&state.ll, reinterpret_cast<HRGN>(wParam));
    case WM_NCMOUSEMOVE: return LL_NCMouseMove(&state.ll, static_cast<LRESULT>(wParam), lParam);
    case 0xA2: return LL_NCLButtonUp(&state.ll, static_cast<LRESULT>(wParam), lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      const LRESULT result = LL_NCLButtonDown(&state.ll, static_cast<LRESULT>(wParam), lParam);
      if (IsWindow(control)) SetFocus(control);
      return result;
    }
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved for the system and must be masked off.
      // The keyboard menu command goes on to the parent; others are dropped here.
      if ((wParam & 0xFFF0) == kSysCommandKeyMenu) {
        if (const HWND parent = GetParent(control)) SendMessageA(parent, message, wParam, lParam);
      }
      return 0;
    default: return PrivateMessage(state, message, wParam, lParam);
  }
}

}  // namespace

LRESULT CALLBACK CTWndProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled before the state is looked up, because this message creates it.
  if (message == WM_NCCREATE) return NcCreate(control, wParam, lParam);
  CtState* state = StateOf(control);
  if (message == WM_NCDESTROY) {
    NcDestroy(control, state);
    return 0;
  }
  // Windows can send messages before WM_NCCREATE, and creation may have failed.
  if (state == nullptr) return DefWindowProcA(control, message, wParam, lParam);
  return Message(*state, message, wParam, lParam);
}

ATOM RegisterColorText(HINSTANCE instance) {
  WNDCLASSA record{};
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive. The background brush stays null here,
  // which is the sign for the first control to create it.
  record.style = CS_GLOBALCLASS | CS_CLASSDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  record.lpfnWndProc = CTWndProc;
  record.cbWndExtra = kExtraBytes;
  record.hInstance = instance;
  record.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
  record.lpszClassName = "CGUIColorText";
  return RegisterClassA(&record);
}

int UnRegisterColorText(HINSTANCE instance) {
  WNDCLASSA record{};
  // The brush is fetched while the class still exists; after unregistering there is no record to
  // read it from.
  if (GetClassInfoA(instance, "CGUIColorText", &record) && record.hbrBackground != nullptr) {
    DeleteObject(record.hbrBackground);
  }
  UnregisterClassA("CGUIColorText", instance);
  return 1;
}

// Copies at most room pieces but returns the full count, so a call with a null buffer tells how
// much room is needed. A piece's text runs on to the end of its item and must be read with its
// length.
int ctPieces(HWND control, CtPieceView* out, int room) {
  const CtState* state = StateOf(control);
  if (state == nullptr) return 0;
  int written = 0;
  for (const Piece& piece : state->pieces) {
    if (written >= room || out == nullptr) break;
    out[written++] = {piece.pItem->text.c_str() + piece.offset, piece.line, piece.x, piece.cx, piece.cch, piece.iPart, piece.fSelected != 0, &piece.pItem->item};
  }
  return static_cast<int>(state->pieces.size());
}

int ctLineCount(HWND control) {
  const CtState* state = StateOf(control);
  return state != nullptr ? static_cast<int>(state->lines.size()) : 0;
}

int ctRowPitch(HWND control) {
  CtState* state = StateOf(control);
  return state != nullptr ? LL_GetRowHeight(&state->ll) : 0;
}
