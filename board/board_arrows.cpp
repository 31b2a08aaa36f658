/*
 * Draws move arrows with GDI, and turns chess moves into short text commands that are then played
 * on a board. The pens and brushes are shared by all arrows: InitArrows must run before DrawArrow,
 * and DestroyArrows gives them back. DisplayMove has the text built for a move or its takeback,
 * then plays it on the current board through PlayMoveDisplayCmd. Squares are bytes with the row,
 * counted down from rank 8, in the high half and the file in the low three bits, so e2 is 0x64.
 */
#include "board_arrows.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDI.h"
#include "WinGDIObjects.h"
#include "chess_board.h"
#include "chess_move.h"
#include "environment.h"
#include "frame_text.h"

namespace {

// The nearest colour of the current palette (the 0x02 flag byte).
constexpr COLORREF PaletteColour(int red, int green, int blue) {
  // Red is the low byte and blue the third, so 148, 209, 231 gives 0x02E7D194.
  return 0x02000000u | static_cast<COLORREF>(red) | static_cast<COLORREF>(green) << 8 |
         static_cast<COLORREF>(blue) << 16;
}

constexpr COLORREF kLightBlue = PaletteColour(148, 209, 231);
constexpr COLORREF kWhite = PaletteColour(254, 254, 254);
constexpr COLORREF kBlack = PaletteColour(1, 1, 1);
constexpr COLORREF kInner = 191u << 16;

// The handles are null before InitArrows and again after DestroyArrows. A head's pen draws the
// circle's outline and the brush of the same name fills it.
struct ArrowTools {
  HPEN dotted, white, black, thin, medium, thick;
  HPEN whiteHead, blackHead, defaultHead, innerHead;
  HBRUSH whiteHeadBrush, blackHeadBrush, defaultHeadBrush, innerHeadBrush;
};

ArrowTools gTools{};

// The low byte alone picks the pen, so 0x103 is drawn like 3. For kinds 1, 3 and 5 the number is
// also the width. Other values, such as 2, give null, and DrawArrow then keeps the pen already in
// the device context.
HPEN LinePen(int kind) {
  switch (kind & 0xFF) {
    case 0: return gTools.dotted;
    case 1: return gTools.thin;
    case 3: return gTools.medium;
    case 5: return gTools.thick;
    case 6: return gTools.black;
    case 7: return gTools.white;
    default: return nullptr;
  }
}

void DrawCircle(HDC dc, POINT centre, int radius) {
  Ellipse(dc, static_cast<int>(centre.x) - radius, static_cast<int>(centre.y) - radius,
          static_cast<int>(centre.x) + radius, static_cast<int>(centre.y) + radius);
}

// Draws a quarter of an ellipse centred on a corner of the box around both points. From (100,100)
// to (180,140) the centre is (100,140), with one end straight above it and the other to its right.
void DrawKnightPath(HDC dc, int kind, POINT from, POINT to) {
  const int dx = std::abs(static_cast<int>(from.x - to.x));
  const int dy = std::abs(static_cast<int>(from.y - to.y));
  const POINT centre = dx > dy ? POINT{from.x, to.y} : POINT{to.x, from.y};
  bool startAtTo = false;
  if (dx > dy)
    startAtTo = (from.y < to.y && from.x < to.x) || (from.y >= to.y && from.x > to.x);
  else
    startAtTo = (from.x < to.x && to.y < from.y) || (from.x >= to.x && from.y < to.y);
  // Arc runs counterclockwise by default, so the ends are swapped where needed to get the short
  // quarter and not the other three. In the example above it must start at (180,140), right of the
  // centre, and end at the top.
  const POINT start = startAtTo ? to : from;
  const POINT end = startAtTo ? from : to;
  const int low = kind & 0xFF;
  // Too flat or narrow a box gets a straight line instead: kind 5 needs at least 3 pixels both
  // ways for the arc.
  if (2 * dx > low && 2 * dy > low) {
    Arc(dc, static_cast<int>(centre.x) - dx, static_cast<int>(centre.y) - dy, static_cast<int>(centre.x) + dx,
        static_cast<int>(centre.y) + dy, static_cast<int>(start.x), static_cast<int>(start.y),
        static_cast<int>(end.x), static_cast<int>(end.y));
    return;
  }
  MoveToEx(dc, static_cast<int>(start.x), static_cast<int>(start.y), nullptr);
  Wyndle::LineTo(dc, static_cast<int>(end.x), static_cast<int>(end.y));
}

// Square names and piece letters of the command texts.
char* WriteSquare(char* out, unsigned char square) {
  // Writes no terminator; the returned pointer is where the next part goes, which lets the writers
  // be chained.
  out[0] = static_cast<char>('a' + (square & 7));
  out[1] = static_cast<char>('8' - (square >> 4));
  return out + 2;
}

// The low three bits index the letters and bits 0x30 give the colour: 0x15 becomes "WP", while 255
// has kind 7 and both colour bits and becomes "--".
char* WritePiece(char* out, unsigned char piece) {
  static constexpr char kKinds[] = "KQRBNP";
  const unsigned char kind = piece & 7;
  const unsigned char colour = piece & 0x30;
  out[0] = colour == 0x10 ? 'W' : colour == 0x20 ? 'B' : '-';
  out[1] = kind < 6 ? kKinds[kind] : '-';
  return out + 2;
}

char* WriteSlide(char* out, unsigned char from, unsigned char to) {
  *out++ = 'S';
  // With its letter a slide takes five characters, as in "Se2e4"; PlayMoveDisplayCmd relies on
  // that length.
  return WriteSquare(WriteSquare(out, from), to);
}

char* WritePut(char* out, unsigned char piece, unsigned char square) {
  *out++ = 'D';
  return WriteSquare(WritePiece(out, piece), square);
}

// The corner lies at the end of the two-square leg counted from the start: g1 to f3 turns at g3,
// b1 to d2 at d1.
unsigned char KnightCorner(unsigned char from, unsigned char to) {
  const int rows = std::abs((from >> 4) - (to >> 4));
  if (rows == 2) return static_cast<unsigned char>((to & 0x70) | (from & 7));
  return static_cast<unsigned char>((from & 0x70) | (to & 7));
}

char* WriteKnight(char* out, unsigned char first, unsigned char corner, unsigned char last) {
  *out++ = 'K';
  return WriteSquare(WriteSquare(WriteSquare(out, first), corner), last);
}

bool IsKnight(unsigned char piece) { return piece != 255 && (piece & 7) == 4; }

// The captured pawn stands on the mover's old row and new file: e5 (0x34) to d6 (0x23) gives d5
// (0x33).
unsigned char EnPassantSquare(const CHESSMOVE& move) {
  return static_cast<unsigned char>((move.from & 0x70) | (move.to & 7));
}

// The king's row and the side flag suffice: h or a file here, f or d file in RookCastled. Without
// the king-side flag the move counts as queen side.
unsigned char RookHome(const CHESSMOVE& move) {
  return static_cast<unsigned char>((move.to & 0x70) | ((move.flags & moveflags::kCastleKingSide) != 0 ? 7 : 0));
}

unsigned char RookCastled(const CHESSMOVE& move) {
  return static_cast<unsigned char>((move.to & 0x70) | ((move.flags & moveflags::kCastleKingSide) != 0 ? 5 : 3));
}

// Checks both characters before the conversion and gives 255 for a bad name, which the player's
// branches test for.
unsigned char SquareOf(const char* text) {
  const char file = text[0];
  const char rank = text[1];
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return 255;
  return GetSquareFromNotation(text);
}

}  // namespace

void InitArrows() {
  // GDI draws a dotted pen as dots at width 1 only; a wider one comes out solid.
  gTools.dotted = CreatePen(PS_DOT, 1, kLightBlue);
  gTools.white = CreatePen(PS_SOLID, 3, kWhite);
  gTools.black = CreatePen(PS_SOLID, 3, kBlack);
  gTools.thin = CreatePen(PS_SOLID, 1, kLightBlue);
  gTools.medium = CreatePen(PS_SOLID, 3, kLightBlue);
  gTools.thick = CreatePen(PS_SOLID, 5, kLightBlue);
  gTools.whiteHead = CreatePen(PS_SOLID, 1, kWhite);
  gTools.whiteHeadBrush = CreateSolidBrush(kWhite);
  gTools.blackHead = CreatePen(PS_SOLID, 1, kBlack);
  gTools.blackHeadBrush = CreateSolidBrush(kBlack);
  gTools.defaultHead = CreatePen(PS_SOLID, 1, kLightBlue);
  gTools.defaultHeadBrush = CreateSolidBrush(kLightBlue);
  gTools.innerHead = CreatePen(PS_SOLID, 1, kInner);
  gTools.innerHeadBrush = CreateSolidBrush(kInner);
}

void DestroyArrows() {
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(gTools.dotted), static_cast<HGDIOBJ>(gTools.white),
                         static_cast<HGDIOBJ>(gTools.black), static_cast<HGDIOBJ>(gTools.thin),
                         static_cast<HGDIOBJ>(gTools.medium), static_cast<HGDIOBJ>(gTools.thick),
                         static_cast<HGDIOBJ>(gTools.whiteHead), static_cast<HGDIOBJ>(gTools.whiteHeadBrush),
                         static_cast<HGDIOBJ>(gTools.blackHead), static_cast<HGDIOBJ>(gTools.blackHeadBrush),
                         static_cast<HGDIOBJ>(gTools.defaultHead), static_cast<HGDIOBJ>(gTools.defaultHeadBrush),
                         static_cast<HGDIOBJ>(gTools.innerHead), static_cast<HGDIOBJ>(gTools.innerHeadBrush)})
    if (object != nullptr) DeleteObject(object);
  // With the handles null again, a repeated call deletes nothing.
  gTools = ArrowTools{};
}

// Draws the line first, then a circle at the target and, unless kind is 0, one at the start. The
// device context gets its own pen and brush back, so the shared tools are not left selected when
// DestroyArrows deletes them.
void DrawArrow(HDC dc, int kind, POINT from, POINT to, bool knight) {
  const HPEN pen = LinePen(kind);
  const HGDIOBJ previous = pen != nullptr ? SelectObject(dc, pen) : nullptr;
  if (knight) {
    DrawKnightPath(dc, kind, from, to);
  } else {
    MoveToEx(dc, static_cast<int>(from.x), static_cast<int>(from.y), nullptr);
    Wyndle::LineTo(dc, static_cast<int>(to.x), static_cast<int>(to.y));
  }
  const int low = kind & 0xFF;
  const HPEN headPen = low == 7 ? gTools.whiteHead : low == 6 ? gTools.blackHead : gTools.defaultHead;
  const HBRUSH headBrush = low == 7 ? gTools.whiteHeadBrush : low == 6 ? gTools.blackHeadBrush : gTools.defaultHeadBrush;
  const HGDIOBJ previousPen = SelectObject(dc, headPen);
  const HGDIOBJ previousBrush = SelectObject(dc, headBrush);
  DrawCircle(dc, to, 5);
  if (kind != 0) DrawCircle(dc, from, 5);
  // The small discs come after the large ones, which are filled and would cover them.
  SelectObject(dc, gTools.innerHead);
  SelectObject(dc, gTools.innerHeadBrush);
  DrawCircle(dc, to, 2);
  if (kind != 0) DrawCircle(dc, from, 2);
  SelectObject(dc, previousBrush);
  // This brings back the line's pen, if one was selected; the next step then restores the one the
  // caller had.
  SelectObject(dc, previousPen);
  if (previous != nullptr) SelectObject(dc, previous);
}

// Writes the main movement first, then the extra step: "Se7e8DWQe8" for a promotion, "Se5d6D--d5"
// for en passant, "Se1g1Sh1f1" for castling. Returns null without writing if move or text is null.
char* GetMoveDisplayCmd(const CHESSMOVE* move, unsigned char piece, unsigned char promoted, char* text) {
  if (move == nullptr || text == nullptr) return nullptr;
  char* out = IsKnight(piece) ? WriteKnight(text, move->from, KnightCorner(move->from, move->to), move->to)
                              : WriteSlide(text, move->from, move->to);
  if ((move->flags & moveflags::kPromotion) != 0)
    out = WritePut(out, promoted, move->to);
  else if ((move->flags & moveflags::kEnPassant) != 0)
    out = WritePut(out, 255, EnPassantSquare(*move));
  else if ((move->flags & moveflags::kCastle) != 0)
    out = WriteSlide(out, RookHome(*move), RookCastled(*move));
  *out = '\0';
  return text;
}

// Undoes the extra step first, then moves the piece back, then restores a captured one. Taking
// back a pawn's capture on d8 with promotion gives "DWPd8Sd8e7DBRd8": the pawn must replace the
// queen before it slides.
char* GetTakebackDisplayCmd(const CHESSMOVE* move, unsigned char piece, unsigned char captured, char* text) {
  if (move == nullptr || text == nullptr) return nullptr;
  char* out = text;
  const bool enPassant = (move->flags & moveflags::kPromotion) == 0 && (move->flags & moveflags::kEnPassant) != 0;
  if ((move->flags & moveflags::kPromotion) != 0)
    out = WritePut(out, piece, move->to);
  else if (enPassant)
    out = WritePut(out, captured, EnPassantSquare(*move));
  else if ((move->flags & moveflags::kCastle) != 0)
    out = WriteSlide(out, RookCastled(*move), RookHome(*move));
  // Promotions, en passant and castling are never knight moves: whatever
  // the board holds, their main part is a slide, so the text keeps to 15
  // characters.
  const bool knightPath = IsKnight(piece) && out == text;
  // The corner is worked out from the forward move, so the knight retraces its path: g1 to f3 goes
  // back as "Kf3g3g1".
  out = knightPath ? WriteKnight(out, move->to, KnightCorner(move->from, move->to), move->from)
                   : WriteSlide(out, move->to, move->from);
  // This comes last because the slide takes its piece from this same square. Zero means nothing
  // was captured, and an en passant pawn was already put back on its own square.
  if (captured != 0 && !enPassant) out = WritePut(out, captured, move->to);
  *out = '\0';
  return text;
}

// Runs the commands from left to right. The first bad one returns 0 at once, leaving earlier ones
// applied and UpdateBoard uncalled; a text played to its end returns 1.
int PlayMoveDisplayCmd(ChessBoard* board, const char* text, bool noSlide) {
  if (board == nullptr || text == nullptr) return 0;
  const std::size_t length = std::strlen(text);
  std::size_t at = 0;
  while (at < length) {
    const char command = text[at];
    // A knight command names three squares after its letter, the others have four characters. E
    // and G are stepped over with no effect on the board.
    const std::size_t size = command == 'K' ? 7 : 5;
    const bool known = command == 'D' || command == 'E' || command == 'G' || command == 'K' || command == 'S';
    if (!known) {
      ++at;
      continue;
    }
    // A command cut short fails here, which keeps the reads through args inside the text.
    if (at + size > length) return 0;
    const char* args = text + at + 1;
    if (command == 'D') {
      const unsigned char piece = GetPieceFromNotation(args);
      const unsigned char square = SquareOf(args + 2);
      // Only 254 is refused as a piece, so a 255 is passed on to AddPiece.
      if (piece == 254 || square == 255) return 0;
      board->AddPiece(piece, square);
    } else if (command == 'K') {
      const unsigned char first = SquareOf(args), corner = SquareOf(args + 2), last = SquareOf(args + 4);
      if (first == 255 || corner == 255 || last == 255) return 0;
      // The text names squares but no piece, so the knight is read from the board, and that must
      // happen before its square is emptied.
      const unsigned char knight = board->GetPieceOnSquare(first);
      if (!IsKnight(knight)) return 0;
      board->RemovePiece(first);
      if (!noSlide) {
        board->SlidePiece(knight, first, corner, false);
        board->SlidePiece(knight, corner, last, false);
      }
      board->AddPiece(knight, last);
    } else if (command == 'S') {
      const unsigned char first = SquareOf(args), second = SquareOf(args + 2);
      if (first == 255 || second == 255) return 0;
      const unsigned char piece = board->GetPieceOnSquare(first);
      if (piece == 255) return 0;
      board->RemovePiece(first);
      if (!noSlide) board->SlidePiece(piece, first, second, false);
      board->AddPiece(piece, second);
    }
    at += size;
  }
  board->UpdateBoard();
  return 1;
}

// The board must be the position before the move when backwards, and after it when forwards, since
// the piece is looked up on move->from or move->to accordingly.
char* BuildMoveDisplayCmd(const CHESSMOVE* move, const unsigned char* board, unsigned char colour, bool backwards,
                          char* text) {
  if (move == nullptr || board == nullptr || text == nullptr) return nullptr;
  if (backwards) return GetTakebackDisplayCmd(move, board[move->from], move->capturedPiece, text);
  const bool promotion = (move->flags & moveflags::kPromotion) != 0;
  // After a promotion the target square holds the new piece, so the pawn that moved is built from
  // the colour: 0x10 | 5 is 0x15.
  const unsigned char piece = promotion ? static_cast<unsigned char>(colour | 5) : board[move->to];
  const auto promoted = static_cast<unsigned char>(colour | (move->flags & moveflags::kPromotionKindMask));
  return GetMoveDisplayCmd(move, piece, promoted, text);
}

// Returns -1 for a null move or board, otherwise the player's 0 or 1. noSlide skips the sliding
// but still changes the squares.
int DisplayMove(const CHESSMOVE* move, const unsigned char* board, unsigned char colour, int noSlide, int backwards,
                char* copy) {
  if (move == nullptr || board == nullptr) return -1;
  char text[kMoveDisplayTextSize] = {};
  BuildMoveDisplayCmd(move, board, colour, backwards != 0, text);
  // Copied before playing, so the caller has the text even if playing returns 0. The buffer needs
  // room for the text and its terminator.
  if (copy != nullptr) std::strcpy(copy, text);
  return PlayMoveDisplayCmd(envGetCurrentBoard(), text, noSlide != 0);
}
