// A renderer for the board's tests: it logs every call as a short text and
// answers hit tests on a grid of 50-pixel squares whose top-left corner is
// the board window's (0, 0), a8 first; the 25 pixels around the squares are
// the board's frame. It draws nothing.
#pragma once

#include <string>
#include <vector>

#include "chess_board.h"
#include "chess_sets.h"
#include "display_board.h"

namespace boardtest {

// Hit tests, the frame and the board rectangle are all worked out from these two sizes, so tests
// that use pixel positions depend on them.
inline constexpr int kCell = 50;
inline constexpr int kFrame = 25;

// Stands in for a drawing renderer: the overrides mostly log their arguments and return fixed or
// settable answers. The log and the list of live renderers are static, so they are shared by all
// instances and the log can still be read after a renderer is deleted.
class RecordingDisplayBoard : public DisplayBoard {
 public:
  // The list holds plain pointers without owning them; the destructor takes the entry out again,
  // so it names only living renderers.
  explicit RecordingDisplayBoard(ChessBoard* board) : DisplayBoard(board) { Renderers().push_back(this); }
  ~RecordingDisplayBoard() override {
    std::erase(Renderers(), this);
    Log("deleted");
  }
  static std::vector<RecordingDisplayBoard*>& Renderers() {
    static std::vector<RecordingDisplayBoard*> renderers;
    return renderers;
  }
  // Calls of every recording renderer, oldest first.
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  // Matches the maker signature that RegisterMaker takes; the new object is handed over as a raw
  // pointer.
  static DisplayBoard* Make(ChessBoard* board) { return new RecordingDisplayBoard(board); }
  static void Log(const std::string& call) { Calls().push_back(call); }
  // Matches only at the start of an entry, so "UpdateScreen" also counts "UpdateScreen paint", and
  // "LoadBoardSet" also counts refused loads.
  static int Count(const std::string& prefix) {
    int count = 0;
    for (const std::string& call : Calls()) count += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }

  bool refuseSets = false;     // LoadBoardSet answers 0
  bool movesBoard = false;     // DragBoard, ResizeBoard and RotateBoard accept a start
  // Differs from the (0, 0) that GetBoardPos gives for the plain position, so a test can tell
  // which of the two was asked for.
  POINT anchor{7, 9};

  int LoadBoardSet(tag_BOARD*) override {
    Log(refuseSets ? "LoadBoardSet refused" : "LoadBoardSet");
    return refuseSets ? 0 : 1;
  }
  void LoadPieceSet(tag_PIECE_SET*) override { Log("LoadPieceSet"); }
  // Only the anchor is remembered. A plain position is logged but does not move the board, whose
  // position stays (0, 0).
  void SetBoardPos(POINT point, bool anchorPoint) override {
    Log("SetBoardPos " + std::to_string(point.x) + " " + std::to_string(point.y) + (anchorPoint ? " anchor" : ""));
    if (anchorPoint) anchor = point;
  }
  POINT GetBoardPos(bool anchorPoint) override { return anchorPoint ? anchor : POINT{0, 0}; }
  RECT GetBoardRect() override { return rect; }
  int GetHandCursor() override { return 1; }
  void SettingsChanged(unsigned long mask) override { Log("SettingsChanged " + std::to_string(mask)); }
  void UpdateScreen(HWND, bool paint) override { Log(paint ? "UpdateScreen paint" : "UpdateScreen"); }
  void SizeBoardToRoom(RECT*) override { Log("SizeBoardToRoom"); }
  void SetBoardBackground(BITMAPINFO*, int mode, char*, unsigned long*) override {
    Log("SetBoardBackground " + std::to_string(mode));
  }
  int DragBoard(POINT point, bool start) override { return Track("DragBoard", point, start); }
  int ResizeBoard(POINT point, bool start) override { return Track("ResizeBoard", point, start); }
  int RotateBoard(POINT point, bool start) override { return Track("RotateBoard", point, start); }
  int DragPiece(POINT point, unsigned char piece) override {
    Log("DragPiece " + std::to_string(point.x) + " " + std::to_string(point.y) + " " + std::to_string(piece));
    return 1;
  }
  unsigned char GetSquareFromPoint(POINT point, bool offBoard) override {
    const long x = point.x - kFrame, y = point.y - kFrame;
    // Negative values must be caught before dividing, because -10 / 50 is 0 and would pass for the
    // first file or row.
    if (x < 0 || y < 0 || x >= 8 * kCell || y >= 8 * kCell) {
      if (offBoard) return kNoSquare;
      // Off the grid, the nearest edge square answers: (460, 30) gives x 435, file 8 clamped to 7,
      // and row 0, so square 7.
      return static_cast<unsigned char>(Clamp(y / kCell) * 16 + Clamp(x / kCell));
    }
    // For example (240, 340) lies 215 and 315 pixels into the grid: file 4, row 6, square 6 * 16 +
    // 4 = 100.
    return static_cast<unsigned char>((y / kCell) * 16 + x / kCell);
  }
  // Separates three places: a square, the frame around the squares (kBoardSurface), and anywhere
  // outside (kNoSquare). Only a square can yield a piece, which is asked of the board because this
  // renderer keeps none. The point (10, 10) is on the frame; (450, 10) is already outside. The
  // square pointer may be null.
  unsigned char GetPieceFromPoint(POINT point, unsigned char* square) override {
    const unsigned char hit = GetSquareFromPoint(point, true);
    const bool onFrame = point.x >= 0 && point.y >= 0 && point.x < 8 * kCell + 2 * kFrame &&
                         point.y < 8 * kCell + 2 * kFrame;
    const unsigned char where = hit != kNoSquare ? hit : onFrame ? kBoardSurface : kNoSquare;
    if (square != nullptr) *square = where;
    return hit != kNoSquare ? Board()->GetPieceOnSquare(hit) : kNoPieceCode;
  }
  // Codes are logged in decimal, so expected texts must be too: piece 0x14 on square 0x64 reads
  // "AddPiece 20 100".
  void AddPiece(unsigned char piece, unsigned char square) override {
    Log("AddPiece " + std::to_string(piece) + " " + std::to_string(square));
  }
  void RemovePiece(unsigned char square) override { Log("RemovePiece " + std::to_string(square)); }
  // The last flag is left out of the log, so slides that differ only in it look the same.
  void SlidePiece(unsigned char piece, unsigned char from, unsigned char to, bool) override {
    Log("SlidePiece " + std::to_string(piece) + " " + std::to_string(from) + " " + std::to_string(to));
  }
  void AddGhostPiece(unsigned char piece, unsigned char square) override {
    Log("AddGhostPiece " + std::to_string(piece) + " " + std::to_string(square));
  }
  void RemoveGhostPiece(unsigned char square) override { Log("RemoveGhostPiece " + std::to_string(square)); }
  void SetSquareHighlight(unsigned char square, int word) override {
    Log("SetSquareHighlight " + std::to_string(square) + " " + std::to_string(word));
  }
  // Reads the count straight from the pointer, so the arrows must not be null.
  void SetArrows(BoardArrows* arrows) override { Log("SetArrows " + std::to_string(arrows->count)); }
  void DrawTextOnSquare(unsigned char square, char* text) override {
    // Appending a null char pointer to a string is undefined, hence the substitute word.
    Log("DrawTextOnSquare " + std::to_string(square) + " " + (text != nullptr ? text : "(null)"));
  }
  void DeleteAllText() override { Log("DeleteAllText"); }
  void InvalidateRect(const RECT*, bool) override { Log("InvalidateRect"); }

  // Starts as 450 by 450 pixels, the squares with their frame. Tests may change it, but the hit
  // tests do not read it, so the grid stays put.
  RECT rect{0, 0, 8 * kCell + 2 * kFrame, 8 * kCell + 2 * kFrame};

 private:
  static long Clamp(long value) { return value < 0 ? 0 : value > 7 ? 7 : value; }
  // Shared by the three board drags. The answer depends on movesBoard alone; the start flag only
  // changes the log entry.
  int Track(const char* name, POINT point, bool start) {
    Log(std::string(name) + " " + std::to_string(point.x) + " " + std::to_string(point.y) + (start ? " start" : ""));
    return movesBoard ? 1 : 0;
  }
};

// Registers the recording renderer for both kinds of set while alive.
struct RecordingRenderers {
  RecordingRenderers() {
    DisplayBoard::RegisterMaker(false, &RecordingDisplayBoard::Make);
    DisplayBoard::RegisterMaker(true, &RecordingDisplayBoard::Make);
    // Each registration begins with an empty log. The destructor does not clear it, so the calls
    // stay readable afterwards.
    RecordingDisplayBoard::Calls().clear();
  }
  ~RecordingRenderers() {
    DisplayBoard::RegisterMaker(false, nullptr);
    DisplayBoard::RegisterMaker(true, nullptr);
  }
};

}  // namespace boardtest
