/*
 * Holds what one chess board shows and passes changes on to a renderer that may be missing.
 * Squares are addressed by 0x88 numbers (row * 16 + file, row 0 being the eighth rank); Square()
 * turns a number into a layout cell or null, which is how 255 becomes a harmless no-op in the
 * piece, ghost and highlight methods. LoadBoardSet creates or swaps the renderer and replays the
 * stored room rectangle and wallpaper into it. Teaching displays and last-move marks are built on
 * the ghost, highlight and arrow methods. A mouse gesture runs from a Start method through
 * TrackMouse to StopTrackingMouse, which share tracking_.
 */
#include "chess_board.h"

#include <cstring>

#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "board88.h"
#include "board_arrows.h"
#include "board_window.h"
#include "chess_move.h"
#include "cursors.h"
#include "display_board.h"
#include "game_memory.h"
#include "game_record.h"
#include "room_move_queue.h"
#include "teaching_overlays.h"
#include "window_manager.h"

// Counts the boards whose window was created. The constructor sets up the shared arrows and window
// class when it finds 0, and the destructor tears them down when it gets back to 0. It is a plain
// int, so boards must be created and destroyed on one thread.
int ChessBoard::m_NumBoards = 0;

namespace {

constexpr UINT kMouseMoveMessage = 512;
constexpr UINT kNoYield = 0x0002;

// In a 0x88 number, bits 3 and 7 are set as soon as the file or the row passes 7, so one mask
// tests both. The special codes 254 and 255 carry both bits and therefore fail as well.
bool OnBoard(unsigned char square) { return (square & 0x88) == 0; }

// Visits the 64 real squares by 0x88 number, a8 (0) to h1 (119), stepping over the eight unused
// numbers after each row.
template <typename Action>
void ForEachSquare(Action action) {
  for (int row = 0; row < 8; ++row)
    for (int file = 0; file < 8; ++file) action(static_cast<unsigned char>(row * 16 + file));
}

// Compares absolute row and file distances. For g1 to f3, 0x76 to 0x55, rows differ by 2 and files
// by 1, so it is a knight jump.
bool IsKnightJump(unsigned char from, unsigned char to) {
  const int rows = (from >> 4) > (to >> 4) ? (from >> 4) - (to >> 4) : (to >> 4) - (from >> 4);
  const int files = (from & 7) > (to & 7) ? (from & 7) - (to & 7) : (to & 7) - (from & 7);
  return (rows == 1 && files == 2) || (rows == 2 && files == 1);
}

int ArrowKind(char letter) {
  // Setting bit 0x20 folds capitals to lower case, so 'N' and 'n' give the same kind; a letter
  // without a case of its own becomes kind 3.
  switch (letter | 0x20) {
    case 'b': return 6;
    case 'd': return 0;
    case 'n': return 1;
    case 't': return 5;
    case 'w': return 7;
    default: return 3;
  }
}

}  // namespace

unsigned char BoardSquareFromName(const char* name) {
  if (name == nullptr) return kNoSquare;
  // The same folding accepts "E4". An empty string gives 0x20 here, which is below 'a', so the
  // test below returns before it reads name[1].
  const char file = static_cast<char>(name[0] | 0x20);
  if (file < 'a' || file > 'h' || name[1] < '1' || name[1] > '8') return kNoSquare;
  // Rows count down from the eighth rank: "e4" gives ('8' - '4') * 16 + 4 = 68, or 0x44.
  return static_cast<unsigned char>(('8' - name[1]) * 16 + (file - 'a'));
}

ChessBoard::ChessBoard(int room) : room_(room) {
  if (m_NumBoards == 0) {
    InitArrows();
    boardClassInit();
  }
  window_ = boardWndCreate(this);
  // A board without a window is left out of the count; the destructor mirrors this by returning
  // before its decrement when window_ is null.
  if (window_ != nullptr) ++m_NumBoards;
  // The layout starts zeroed, but an empty square is marked by 255 and not by 0, so both piece
  // codes have to be set explicitly.
  ForEachSquare([this](unsigned char square) {
    Square(square)->piece = kNoPieceCode;
    Square(square)->ghost = kNoPieceCode;
  });
}

// Order matters: the text is deleted while the renderer can still be told, and the overlay, a
// child of the board window, goes before its parent. The shared arrows and window class are
// released after the last board window is gone.
ChessBoard::~ChessBoard() {
  DeleteAllText();
  ReleaseOverlay();
  delete renderer_;
  renderer_ = nullptr;
  if (window_ == nullptr) return;
  boardWndDestroy(window_);
  window_ = nullptr;
  if (--m_NumBoards == 0) {
    DestroyArrows();
    boardClassTerminate();
  }
}

// Gives the cell of a 0x88 number, or null off the board: 0x44 is row 4, file 4. Callers must test
// the result unless the number comes from ForEachSquare.
BoardSquare* ChessBoard::Square(unsigned char square) {
  return OnBoard(square) ? &layout_.squares[square >> 4][square & 7] : nullptr;
}

const BoardSquare* ChessBoard::Square(unsigned char square) const {
  return OnBoard(square) ? &layout_.squares[square >> 4][square & 7] : nullptr;
}

// Returns the hook it replaces so that the caller can put it back later; the previous hookData_ is
// not returned, so read it with GetHookData first if it is needed.
BoardHookProc ChessBoard::SetHook(BoardHookProc proc, unsigned long data) {
  const BoardHookProc previous = hook_;
  hook_ = proc;
  hookData_ = data;
  return previous;
}

int ChessBoard::CallHook(unsigned int message, WPARAM wParam, long lParam) {
  return hook_ != nullptr ? hook_(window_, message, wParam, lParam, hookData_) : 0;
}

void ChessBoard::SetParent(HWND parent) {
  if (window_ != nullptr) ::SetParent(window_, parent);
}

void ChessBoard::Show() {
  if (window_ != nullptr) Wyndle::ShowWindow(window_, SW_SHOW);
}

void ChessBoard::Hide() {
  if (window_ != nullptr) Wyndle::ShowWindow(window_, SW_HIDE);
}

void ChessBoard::UpdateBoard() {
  if (renderer_ != nullptr) renderer_->UpdateScreen(window_, false);
}

void ChessBoard::UpdateScreen(HWND window) {
  if (renderer_ != nullptr) renderer_->UpdateScreen(window, true);
}

bool ChessBoard::BoardIsMoving() const {
  // Relies on the three board gestures having consecutive values 1 to 3. Dragging a piece is 4 and
  // does not count as moving the board.
  return tracking_ >= tracking::kDraggingBoard && tracking_ <= tracking::kRotatingBoard;
}

void ChessBoard::AbortDrag() { boardWnd_DraggingAbort(window_); }

void ChessBoard::SettingsChanged(unsigned long mask) {
  if (renderer_ != nullptr) renderer_->SettingsChanged(mask);
}

int ChessBoard::GetChessSetWidth() const {
  // 64 by 100 stands in as the cell size until a piece set with a non-zero cell size is loaded.
  return pieceSet_.cellWidth != 0 ? static_cast<int>(pieceSet_.cellWidth) : 64;
}

int ChessBoard::GetChessSetHeight() const {
  return pieceSet_.cellHeight != 0 ? static_cast<int>(pieceSet_.cellHeight) : 100;
}

// The class bits sit in the upper half of the flags word. The answer follows boardSet_, so it
// changes as soon as LoadBoardSet reads new data, before any renderer is replaced.
bool ChessBoard::IsThreeD() const { return ((boardSet_.flags >> 16) & setclass::k3D) != 0; }

RECT ChessBoard::GetBoardRect() { return renderer_ != nullptr ? renderer_->GetBoardRect() : RECT{}; }
POINT ChessBoard::GetBoardPos() { return renderer_ != nullptr ? renderer_->GetBoardPos(false) : POINT{}; }
void ChessBoard::SetBoardPos(POINT point) {
  if (renderer_ != nullptr) renderer_->SetBoardPos(point, false);
}
int ChessBoard::GetBoardSize() { return renderer_ != nullptr ? renderer_->GetBoardSize() : 0; }
void ChessBoard::SetBoardSize(int size) {
  if (renderer_ != nullptr) renderer_->SetBoardSize(size);
}
int ChessBoard::GetBoardAngle() { return renderer_ != nullptr ? renderer_->GetBoardAngle() : 0; }
void ChessBoard::SetBoardAngle(int milliradians) {
  if (renderer_ != nullptr) renderer_->SetBoardAngle(milliradians);
}
int ChessBoard::GetBoardRotation() { return renderer_ != nullptr ? renderer_->GetBoardRotation() : 0; }
void ChessBoard::SetBoardRotation(int milliradians) {
  if (renderer_ != nullptr) renderer_->SetBoardRotation(milliradians);
}
void ChessBoard::ExportPiece(BITMAPINFO* target, int colour, int kind, int x, int y) {
  if (renderer_ != nullptr) renderer_->ExportPiece(target, colour, kind, x, y);
}
void ChessBoard::SlidePiece(unsigned char piece, unsigned char from, unsigned char to, bool ghost) {
  if (renderer_ != nullptr) renderer_->SlidePiece(piece, from, to, ghost);
}

int ChessBoard::GetCursor() { return window_ != nullptr ? curGetCursorId(window_) : 0; }

void ChessBoard::SetCursor(int id) {
  if (window_ != nullptr) curSetCursor(window_, id);
}

void ChessBoard::SetHandCursor(bool grabbing) {
  if (window_ == nullptr) return;
  const int kind = renderer_ != nullptr ? renderer_->GetHandCursor() : 5;
  curSetHandCursor(window_, kind, grabbing ? 1 : 0);
}

unsigned char ChessBoard::GetSquareFromPoint(POINT point, bool offBoard) {
  if (renderer_ != nullptr) return renderer_->GetSquareFromPoint(point, offBoard);
  // Without a renderer no point can be resolved: the result is 255 if offBoard is set and
  // otherwise 0, the number of a8.
  return offBoard ? kNoSquare : 0;
}

unsigned char ChessBoard::GetPieceFromPoint(POINT point, unsigned char* square) {
  if (renderer_ != nullptr) return renderer_->GetPieceFromPoint(point, square);
  if (square != nullptr) *square = kNoSquare;
  return kNoPieceCode;
}

void ChessBoard::SizeBoardToRoom(RECT* rect) {
  // Kept so that LoadBoardSet can size a renderer created later; a null rectangle is stored as an
  // empty one.
  roomRect_ = rect != nullptr ? *rect : RECT{};
  if (renderer_ != nullptr) renderer_->SizeBoardToRoom(rect);
}

void ChessBoard::SetWallpaper(BITMAPINFO* picture, int mode, const char* fileName, const unsigned long* colours) {
  // The picture is held by pointer and handed to later renderers too, so it must outlive its use
  // here. The file name and the two colours are copied.
  wallpaper_ = picture;
  wallpaperMode_ = mode;
  wallpaperFile_[0] = '\0';
  if (fileName != nullptr) {
    std::strncpy(wallpaperFile_, fileName, sizeof wallpaperFile_ - 1);
    // strncpy leaves no terminator when the name fills the space, so the last byte is set by hand;
    // longer names are cut to 259 characters.
    wallpaperFile_[sizeof wallpaperFile_ - 1] = '\0';
  }
  wallpaperColours_[0] = colours != nullptr ? colours[0] : 0;
  wallpaperColours_[1] = colours != nullptr ? colours[1] : 0;
  if (renderer_ != nullptr) renderer_->SetBoardBackground(wallpaper_, wallpaperMode_, wallpaperFile_, wallpaperColours_);
}

// Changes the board set, keeping the renderer if it accepts the new data and replacing it if its
// LoadBoardSet returns 0. An index of -1 leaves everything as it is.
void ChessBoard::LoadBoardSet(int index) {
  if (index == -1) return;
  const bool hadRenderer = renderer_ != nullptr;
  // The position and the kind of board are read before getBoardData overwrites boardSet_;
  // afterwards the old kind could no longer be told from the new one.
  const POINT anchor = hadRenderer ? renderer_->GetBoardPos(true) : POINT{};
  const bool wasThreeD = IsThreeD();
  getBoardData(&boardSet_, index);
  bool replaced = false;
  if (renderer_ != nullptr && renderer_->LoadBoardSet(&boardSet_) == 0) {
    // Preset 0 carries the settings across the swap: it is saved before the old renderer is
    // deleted and loaded again below once the new one has its room and wallpaper.
    SaveBoardPreset(0);
    delete renderer_;
    renderer_ = nullptr;
    replaced = true;
  }
  // The overlay object belongs to one kind of board: a switch of kind
  // releases it before the picture is shown again below.
  if (wasThreeD != IsThreeD()) ReleaseOverlay();
  if (renderer_ == nullptr) {
    renderer_ = DisplayBoard::CreateDisplayBoard(this, &boardSet_);
    if (renderer_ == nullptr) {
      // The overlay does not need a renderer, so the picture is shown again even when none could
      // be created.
      if (overlayPicture_ != nullptr) DrawBitmap(overlayPicture_);
      return;
    }
    renderer_->SizeBoardToRoom(&roomRect_);
    renderer_->SetBoardBackground(wallpaper_, wallpaperMode_, wallpaperFile_, wallpaperColours_);
    if (replaced) LoadBoardPreset(0, false);
  }
  // Restores the old position whether the renderer was kept or replaced; a first renderer has no
  // earlier position to return to.
  if (hadRenderer) renderer_->SetBoardPos(anchor, true);
  SettingsChanged(settingsmask::kAll);
  if (overlayPicture_ != nullptr) DrawBitmap(overlayPicture_);
}

void ChessBoard::LoadPieceSet(int index) {
  if (index == -1) return;
  getPieceSetData(&pieceSet_, index);
  if (renderer_ != nullptr) renderer_->LoadPieceSet(&pieceSet_);
}

void ChessBoard::LoadSoundSet() { loadPieceSetSoundSet(&pieceSet_, &soundSet_); }

void ChessBoard::ClearBoard() {
  // Clears the pieces alone: ghosts, highlights, text and arrows stay.
  ForEachSquare([this](unsigned char square) { RemovePiece(square); });
}

// Replaces all pieces from a 0x88 array, which must reach at least index 119. In that array 0
// means empty, whereas the layout uses 255, so zeros are skipped and not stored. A null array
// leaves the board empty.
void ChessBoard::SetupBoard(const unsigned char* board) {
  ClearBoard();
  if (board == nullptr) return;
  ForEachSquare([this, board](unsigned char square) {
    if (board[square] != 0) AddPiece(board[square], square);
  });
}

void ChessBoard::AddPiece(unsigned char piece, unsigned char square) {
  BoardSquare* cell = Square(square);
  if (cell == nullptr) return;
  cell->piece = piece;
  if (renderer_ != nullptr) renderer_->AddPiece(piece, square);
}

void ChessBoard::RemovePiece(unsigned char square) {
  BoardSquare* cell = Square(square);
  if (cell == nullptr) return;
  cell->piece = kNoPieceCode;
  if (renderer_ != nullptr) renderer_->RemovePiece(square);
}

unsigned char ChessBoard::GetPieceOnSquare(unsigned char square) const {
  const BoardSquare* cell = Square(square);
  return cell != nullptr ? cell->piece : kNoPieceCode;
}

void ChessBoard::AddGhostPiece(unsigned char piece, unsigned char square) {
  BoardSquare* cell = Square(square);
  if (cell == nullptr) return;
  // Passing 255 asks for a ghost of whatever stands on the square; on an empty square the ghost
  // then stays 255.
  cell->ghost = piece == kNoPieceCode ? cell->piece : piece;
  if (renderer_ != nullptr) renderer_->AddGhostPiece(cell->ghost, square);
}

unsigned char ChessBoard::IsGhostPiece(unsigned char square) const {
  const BoardSquare* cell = Square(square);
  return cell != nullptr ? cell->ghost : kNoPieceCode;
}

void ChessBoard::RemoveGhostPiece(unsigned char square) {
  BoardSquare* cell = Square(square);
  if (cell == nullptr) return;
  cell->ghost = kNoPieceCode;
  if (renderer_ != nullptr) renderer_->RemoveGhostPiece(square);
}

void ChessBoard::RemoveAllGhostPieces() {
  ForEachSquare([this](unsigned char square) { RemoveGhostPiece(square); });
}

int ChessBoard::GetSquareHighlight(unsigned char square) const {
  const BoardSquare* cell = Square(square);
  return cell != nullptr ? cell->highlight : 0;
}

// Stores the word and keeps highlightCount equal to the number of cells with a non-zero word. A
// change from 8 to 24 leaves the count alone, while 24 to 0 lowers it by one. Write highlights
// through here, or the renderers read a wrong count.
void ChessBoard::SetHighlightWord(BoardSquare& cell, unsigned char square, int word) {
  if (cell.highlight == 0 && word != 0) ++layout_.highlightCount;
  if (cell.highlight != 0 && word == 0) --layout_.highlightCount;
  cell.highlight = word;
  if (renderer_ != nullptr) renderer_->SetSquareHighlight(square, word);
}

void ChessBoard::SetSquareHighlight(unsigned char square, int word) {
  if (BoardSquare* cell = Square(square)) SetHighlightWord(*cell, square, word);
}

// Reads names two characters at a time, as in "e4d5". Each word is replaced, not merged, so other
// bits on those squares are lost. Bad names become 255 and are ignored, as is a single trailing
// character.
void ChessBoard::SetMultipleSquareHighlights(const char* squares, int word) {
  if (squares == nullptr) return;
  for (const char* name = squares; name[0] != '\0' && name[1] != '\0'; name += 2)
    SetSquareHighlight(BoardSquareFromName(name), word);
}

void ChessBoard::RemoveAllHighlights() {
  ForEachSquare([this](unsigned char square) { SetSquareHighlight(square, 0); });
}

void ChessBoard::RemoveLegalMoveHighlights() {
  ForEachSquare([this](unsigned char square) {
    // Clears one bit and keeps the rest: 24 (last move and legal move) becomes 8.
    SetSquareHighlight(square, GetSquareHighlight(square) & ~highlight::kLegalMove);
  });
}

void ChessBoard::SaveHighlights(BoardHighlights* out) const {
  if (out == nullptr) return;
  for (int index = 0; index < 64; ++index) out->words[index] = layout_.squares[index / 8][index % 8].highlight;
}

void ChessBoard::RestoreHighlights(const BoardHighlights* in) {
  if (in == nullptr) return;
  // Saved words are numbered 0 to 63 without gaps, so they are converted back: index 20 is row 2,
  // file 4, giving 36, the square e6. Going through SetSquareHighlight keeps the count and the
  // renderer in step.
  for (int index = 0; index < 64; ++index)
    SetSquareHighlight(static_cast<unsigned char>((index / 8) * 16 + index % 8), in->words[index]);
}

// Takes the first free slot and passes the whole set to the renderer. When all ten slots are in
// use the arrow is dropped.
void ChessBoard::AddArrow(BoardArrow arrow) {
  for (BoardArrow& slot : arrows_.slots) {
    if (slot.inUse != 0) continue;
    slot = arrow;
    ++arrows_.count;
    if (renderer_ != nullptr) renderer_->SetArrows(&arrows_);
    return;
  }
}

// Marks the last move by highlighting both squares (mode 1) or by an arrow (mode 2). Old marks are
// removed first, so a null move or mode 0 simply clears them.
void ChessBoard::HighlightMove(const CHESSMOVE* move, unsigned char colour, int mode) {
  ForEachSquare([this](unsigned char square) {
    SetSquareHighlight(square, GetSquareHighlight(square) & ~highlight::kLastMove);
  });
  for (BoardArrow& slot : arrows_.slots)
    if (slot.moveArrow != 0) slot = BoardArrow{};
  if (renderer_ != nullptr) renderer_->SetArrows(&arrows_);
  if (move == nullptr || mode == 0) return;
  if (mode == 1) {
    // The bit is added to the existing word so that coverage and legal-move marks on the same
    // square survive.
    for (unsigned char square : {move->from, move->to})
      if (OnBoard(square)) SetSquareHighlight(square, GetSquareHighlight(square) | highlight::kLastMove);
    return;
  }
  if (mode != 2 || !OnBoard(move->from) || !OnBoard(move->to)) return;
  AddArrow(BoardArrow{1, 1, colour == board88::kWhite ? kMoveArrowWhite : kMoveArrowBlack, move->from, move->to,
                      IsKnightJump(move->from, move->to) ? 1 : 0});
}

void ChessBoard::DrawTextOnSquare(unsigned char square, const char* text) {
  BoardSquare* cell = Square(square);
  if (cell == nullptr) return;
  // The cell owns its string, so the old one is freed before the copy replaces it. A null text
  // removes the square's text.
  memFree_rel(cell->text);
  cell->text = text != nullptr ? memStrdup_rel(text, 0) : nullptr;
  // Stays 1 until DeleteAllText, even if the text set here was null, so it says that text may
  // exist and not that it does.
  layout_.hasText = 1;
  if (renderer_ != nullptr) renderer_->DrawTextOnSquare(square, cell->text);
}

void ChessBoard::DeleteAllText() {
  ForEachSquare([this](unsigned char square) {
    BoardSquare* cell = Square(square);
    memFree_rel(cell->text);
    cell->text = nullptr;
  });
  layout_.hasText = 0;
  if (renderer_ != nullptr) renderer_->DeleteAllText();
}

void ChessBoard::GetArrows(BoardArrows* out) const {
  if (out != nullptr) *out = arrows_;
}

void ChessBoard::SetArrows(const BoardArrows* in) {
  if (in == nullptr) return;
  arrows_ = *in;
  if (renderer_ != nullptr) renderer_->SetArrows(&arrows_);
}

void ChessBoard::DeleteAllArrows() {
  arrows_ = BoardArrows{};
  if (renderer_ != nullptr) renderer_->SetArrows(&arrows_);
}

bool ChessBoard::CreateArrow(const char* text) {
  // Five characters are the least that hold a letter and two names, so both lookups below stay
  // inside the string. In "Ne2e4" the names start at offsets 1 and 3.
  if (text == nullptr || std::strlen(text) < 5) return false;
  const unsigned char from = BoardSquareFromName(text + 1);
  const unsigned char to = BoardSquareFromName(text + 3);
  if (from == kNoSquare || to == kNoSquare) return false;
  AddArrow(BoardArrow{1, 0, ArrowKind(text[0]), from, to, IsKnightJump(from, to) ? 1 : 0});
  return true;
}

void ChessBoard::SetTeachMode(int mode) {
  settings_.teachMode = mode;
  // Other modes are merely stored; their marks appear at the next ShowTeachMode or
  // ShowTeachingLegalMoves. Switching off wipes whole highlight words, including the last-move
  // bit.
  if (mode != teachmode::kNone) return;
  RemoveAllHighlights();
  RemoveAllGhostPieces();
}

// Redraws the marks of the current teach mode for the given position. Old highlights and ghosts go
// first, so a null board, no teaching, or the legal-moves mode ends with none; ghosts for legal
// moves come from ShowTeachingLegalMoves.
void ChessBoard::ShowTeachMode(const unsigned char* board) {
  RemoveAllHighlights();
  RemoveAllGhostPieces();
  const int mode = settings_.teachMode;
  if (board == nullptr) return;
  if (mode >= teachmode::kFirstGhostList && mode <= teachmode::kLastGhostList) {
    GhostTeachingPieces(mode, board);
    return;
  }
  if (mode != teachmode::kBlackCoverage && mode != teachmode::kWhiteCoverage) return;
  const bool white = mode == teachmode::kWhiteCoverage;
  char list[kSquareListSize] = {};
  Board88Type position{};
  // Copies the full cell array, so the caller's board must be at least that large.
  std::memcpy(position.cell, board, sizeof position.cell);
  eCalcBoardCoverage(position, white ? board88::kWhite : board88::kBlack, list, sizeof list);
  SetMultipleSquareHighlights(list, white ? highlight::kCoveredByWhite : highlight::kCoveredByBlack);
}

void ChessBoard::GhostTeachingPieces(int mode, const unsigned char* board) {
  if (board == nullptr) return;
  Board88Type position{};
  std::memcpy(position.cell, board, sizeof position.cell);
  char list[kSquareListSize] = {};
  switch (mode) {
    case 5264: eLearnCalcInTake(position, list, sizeof list); break;
    case 5265: eLearnCalcThreat(position, list, sizeof list); break;
    case 5266: eLearnCalcPins(position, list, sizeof list); break;
    case 5267: eLearnCalcSkewers(position, list, sizeof list); break;
    case 5268: eLearnCalcIsolatedPawns(position, list, sizeof list); break;
    case 5269: eLearnCalcPassedPawns(position, list, sizeof list); break;
    case 5270: eLearnCalcPromoteThreats(position, list, sizeof list); break;
    default: return;
  }
  for (const char* name = list; name[0] != '\0' && name[1] != '\0'; name += 2) {
    const unsigned char square = BoardSquareFromName(name);
    BoardSquare* cell = Square(square);
    if (cell == nullptr) continue;
    // The list is worked out from the board passed in, but the ghost copies the piece in the
    // layout, so SetupBoard should already have shown the same position.
    cell->ghost = cell->piece;
    if (renderer_ != nullptr) renderer_->AddGhostPiece(cell->ghost, square);
  }
}

void ChessBoard::ShowTeachingLegalMoves(unsigned char piece, unsigned char square, tag_GAME* game) {
  if (settings_.teachMode != teachmode::kLegalMoves) return;
  if (piece == kNoPieceCode) {
    RemoveAllGhostPieces();
    return;
  }
  if (game == nullptr) return;
  char list[kSquareListSize] = {};
  // Moves are calculated from the game's own board and side, not from the layout. Each target
  // square then gets a ghost of the piece; ghosts from an earlier call stay until they are removed
  // with piece 255.
  eLearnCalcLegalMoves(game->board, game->side, square, list, sizeof list);
  for (const char* name = list; name[0] != '\0' && name[1] != '\0'; name += 2) AddGhostPiece(piece, BoardSquareFromName(name));
}

// Asks the renderer to begin a board gesture, with true marking the start. If it declines, or
// there is no renderer, the result is 1 only when that same gesture is already running.
int ChessBoard::StartTracking(int state, POINT point) {
  int taken = 0;
  if (renderer_ != nullptr) {
    if (state == tracking::kDraggingBoard) taken = renderer_->DragBoard(point, true);
    if (state == tracking::kResizingBoard) taken = renderer_->ResizeBoard(point, true);
    if (state == tracking::kRotatingBoard) taken = renderer_->RotateBoard(point, true);
  }
  if (taken == 0) return tracking_ == state ? 1 : 0;
  // Holds the room's move queue while the board moves; StopTrackingMouse releases it, so a gesture
  // started here must end there.
  roomMoveQueueHold(1);
  lastPoint_ = point;
  tracking_ = state;
  return 1;
}

int ChessBoard::StartDraggingBoard(POINT point) { return StartTracking(tracking::kDraggingBoard, point); }
int ChessBoard::StartResizingBoard(POINT point) { return StartTracking(tracking::kResizingBoard, point); }
int ChessBoard::StartRotatingBoard(POINT point) { return StartTracking(tracking::kRotatingBoard, point); }

void ChessBoard::StartDraggingPiece(POINT point, unsigned char piece, unsigned char square) {
  // Nothing is recorded unless the renderer accepts the drag. The piece stays in the layout, and
  // unlike the board gestures this one does not hold the move queue.
  if (renderer_ == nullptr || renderer_->DragPiece(point, piece) == 0) return;
  if (window_ != nullptr) curSetHandCursor(window_, renderer_->GetHandCursor(), 1);
  dragPiece_ = piece;
  dragStart_ = square;
  lastPoint_ = point;
  tracking_ = tracking::kDraggingPiece;
}

void ChessBoard::TrackMouse(POINT point) {
  if (renderer_ != nullptr) {
    switch (tracking_) {
      case tracking::kDraggingBoard:
        renderer_->DragBoard(point, false);
        // The overlay is centred on the board rectangle, so it has to be placed again after each
        // step of the drag.
        if (overlayPicture_ != nullptr) DrawBitmap(overlayPicture_);
        break;
      case tracking::kResizingBoard: renderer_->ResizeBoard(point, false); break;
      case tracking::kRotatingBoard: renderer_->RotateBoard(point, false); break;
      case tracking::kDraggingPiece: renderer_->DragPiece(point, dragPiece_); break;
      default: break;
    }
    lastPoint_ = point;
  }
  // Slow drawing never lags behind the mouse: only the newest point counts.
  MSG pending{};
  // The filter covers a single message number, so button and key input stays queued while waiting
  // mouse moves are discarded.
  while (window_ != nullptr &&
         PeekMessageA(&pending, window_, kMouseMoveMessage, kMouseMoveMessage, PM_REMOVE | kNoYield)) {
  }
}

void ChessBoard::StopTrackingMouse() {
  // The point (-1, -1) tells the renderer that the gesture is over; for a piece the code 255 goes
  // with it.
  const POINT none{-1, -1};
  if (renderer_ != nullptr) {
    switch (tracking_) {
      case tracking::kDraggingBoard: renderer_->DragBoard(none, true); break;
      case tracking::kResizingBoard: renderer_->ResizeBoard(none, true); break;
      case tracking::kRotatingBoard: renderer_->RotateBoard(none, true); break;
      case tracking::kDraggingPiece: renderer_->DragPiece(none, kNoPieceCode); break;
      default: break;
    }
  }
  // Must be tested before tracking_ returns to idle below, or the move queue would stay held.
  if (BoardIsMoving()) roomMoveQueueHold(0);
  if (tracking_ == tracking::kDraggingPiece) {
    dragStart_ = kNoSquare;
    dragPiece_ = kNoPieceCode;
  }
  tracking_ = tracking::kIdle;
}

// Destroys the overlay window, but merely forgets a texture handle. overlayPicture_ is left alone,
// which lets LoadBoardSet show the picture again after a change of board kind.
void ChessBoard::ReleaseOverlay() {
  if (overlayHandle_ != nullptr && !overlayIsTexture_) DestroyWindow(static_cast<HWND>(overlayHandle_));
  overlayHandle_ = nullptr;
  overlayIsTexture_ = false;
}

void ChessBoard::PlaceOverlayWindow(BITMAPINFO* picture) {
  const int width = picture->bmiHeader.biWidth;
  // A DIB with its rows stored top-down has a negative height, so the sign is dropped to get the
  // size.
  const int height = picture->bmiHeader.biHeight < 0 ? -picture->bmiHeader.biHeight : picture->bmiHeader.biHeight;
  HWND overlay = static_cast<HWND>(overlayHandle_);
  RECT old{};
  const bool existed = overlay != nullptr;
  if (existed) {
    GetWindowRect(overlay, &old);
    POINT corner{old.left, old.top};
    // GetWindowRect answers in screen coordinates, while the repaint at the end needs coordinates
    // of the board window.
    ScreenToClient(window_, &corner);
    old = RECT{corner.x, corner.y, corner.x + width, corner.y + height};
  } else {
    // Created tiny and hidden, since its picture and place are not known to it yet; SWP_SHOWWINDOW
    // below reveals it. If creation fails, overlayHandle_ stays null and a later call tries again.
    overlay = CreateWindowExA(0, "BitmapWnd", "Bitmap", WS_CHILD, 0, 0, 1, 1, window_, nullptr, nullptr, nullptr);
    if (overlay == nullptr) return;
    overlayHandle_ = overlay;
  }
  // The window holds just the pointer, set before it is shown so that its first paint can find the
  // picture.
  SetWindowLongA(overlay, GWL_USERDATA, reinterpret_cast<LONG_PTR>(picture));
  const RECT board = GetBoardRect();
  const int boardWidth = static_cast<int>(board.right - board.left);
  const int boardHeight = static_cast<int>(board.bottom - board.top);
  // Half the spare room goes on each side: a board 400 wide starting at 100 puts a picture 200
  // wide at 200. A picture larger than the board gets a negative offset and overhangs evenly.
  const int x = static_cast<int>(board.left) + (boardWidth - width) / 2;
  const int y = static_cast<int>(board.top) + (boardHeight - height) / 2;
  // The null second argument is HWND_TOP, so each placement also raises the overlay above its
  // sibling windows.
  SetWindowPos(overlay, nullptr, x, y, width, height, SWP_SHOWWINDOW);
  if (existed && renderer_ != nullptr) renderer_->InvalidateRect(&old, true);
}

void ChessBoard::DrawBitmap(BITMAPINFO* picture) {
  // Stored before any early return, so a 3D board can still hand it out through GetOverlayPicture
  // and a later switch to a flat board can show it.
  overlayPicture_ = picture;
  if (picture == nullptr) {
    ReleaseOverlay();
    return;
  }
  // The 3D board's overlay texture is made by the 3D renderer's frame; a
  // 3D board without it shows no overlay.
  if (IsThreeD() || window_ == nullptr) return;
  PlaceOverlayWindow(picture);
}
