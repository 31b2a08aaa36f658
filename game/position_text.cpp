// Position texts: the ASCII board reader with its line errors and findings,
// the position text file reader and writer.
#include "position_text.h"

#include <cstring>

#include "chess_rules.h"
#include "game_files.h"
#include "game_status.h"
#include "game_notation.h"
#include "game_services.h"
#include "move_notation.h"
#include "move_text_reading.h"
#include "text_move_list.h"

namespace {

// Squares start four characters apart and use two letters each: 7 * 4 + 2 = 30.
constexpr std::size_t kSquaresText = 30;  // first square's letters to the last square's

// The colour of a colour letter (0 when it is none): "W" and "B" first, as
// the program writes them, then the current language's letters.
std::uint8_t colourOfLetter(char c) {
  if (c == 'W') return board88::kWhite;
  if (c == 'B') return board88::kBlack;
  if (c == ' ' || c == '\0') return 0;  // languages without colour letters have blanks there
  if (c == ePieceColor[1]) return board88::kWhite;
  if (c == ePieceColor[0]) return board88::kBlack;
  return 0;
}

// The index found is also the kind code stored in the board's squares. The test of c keeps a NUL
// from matching an empty label.
int kindOfLetter(char c) {
  for (int kind = 0; kind < 6; ++kind)
    if (c && ePieceLabel[kind] == c) return kind;
  return -1;
}

bool allowedInLine(char c) {
  return std::strchr(" \t\n-", c) != nullptr || c == '\0' || colourOfLetter(c) != 0 || kindOfLetter(c) >= 0;
}

// Checks one line starting at `at` and finds where the next begins: 0 or a
// line error.
int checkLine(const std::string& text, std::size_t at, int linesLeft, std::size_t& next) {
  // All the lines still to come must fit too, so the first line already needs 8 * 30 = 240
  // characters. The subtraction cannot wrap, since `next` never passes the end of the text.
  if (text.size() - at < kSquaresText * static_cast<std::size_t>(linesLeft)) return kBoardLineTooShort;
  // A line that ends before its eight squares is short too, wherever it is.
  if (text.find_first_of("\r\n", at) < at + kSquaresText) return kBoardLineTooShort;
  for (std::size_t i = at; i < at + kSquaresText; ++i)
    if (!allowedInLine(text[i])) return kBoardLineBadCharacter;
  std::size_t p = at + kSquaresText;
  bool lineFeed = false;
  // After a line feed this also runs over empty lines and the next line's leading blanks; at a
  // carriage return it stops and leaves the line end to the code below.
  for (; p < text.size() && std::strchr(" \t\n", text[p]) != nullptr; ++p) lineFeed |= text[p] == '\n';
  // Also a text that ends here, or a line ended by a lone LF.
  if (p >= text.size() || lineFeed) {
    next = p;
    return 0;
  }
  // Besides a carriage return, one other character directly before a line feed is accepted as part
  // of the line end.
  if (text[p] != '\r' && !(p + 1 < text.size() && text[p + 1] == '\n')) return kBoardLineNotEnded;
  ++p;
  // For CR LF this steps over the second character; after a lone CR the next line begins at once.
  if (p < text.size() && (text[p] == '\r' || text[p] == '\n')) ++p;
  next = p;
  return 0;
}

// Reads the eight squares of a checked line into row `row` of the board.
int readSquares(const std::string& text, std::size_t at, int row, Board88Type& board) {
  // The square in column 3 has its letters at offsets 12 and 13. The two characters between
  // squares are not looked at here, as checkLine has already tested them.
  for (int file = 0; file < 8; ++file) {
    const char colourLetter = text[at + 4 * static_cast<std::size_t>(file)];
    const char pieceLetter = text[at + 4 * static_cast<std::size_t>(file) + 1];
    const std::uint8_t colour = colourOfLetter(colourLetter);
    const int kind = kindOfLetter(pieceLetter);
    if (colourLetter != '-' && colour == 0) return kBoardSquareBadColour;
    if (pieceLetter != '-' && kind < 0) return kBoardSquareBadPiece;
    // Both letters are valid by now, so this catches a colour without a piece or the reverse, such
    // as "W-"; "--" is an empty square.
    if ((colour == 0) != (kind < 0)) return kBoardSquareHalfEmpty;
    // Colour and kind occupy separate bits, which PositionFindings takes apart again with the two
    // masks.
    board[board88::squareAt(row, file)] = colour ? static_cast<std::uint8_t>(colour | kind) : 0;
  }
  return 0;
}

struct MenCount {
  int kinds[6] = {};
  int men = 0;
};

// Men beyond one queen and two each of rooks, bishops and knights must have come from missing
// pawns. Three queens with seven pawns means two promotions but only one missing pawn, so the
// result is true. The clamps keep a lacking piece, or a ninth pawn, from counting as negative.
bool tooManyPromoted(const MenCount& count) {
  int promoted = std::max(0, count.kinds[board88::kQueen] - 1);
  for (int kind : {board88::kRook, board88::kBishop, board88::kKnight}) promoted += std::max(0, count.kinds[kind] - 2);
  return promoted > std::max(0, 8 - count.kinds[board88::kPawn]);
}

// The message of the findings: the heading, then each finding's text; from
// the sixth on only while the message is shorter than 210 characters.
std::string findingsMessage(const std::vector<int>& findings) {
  GameServices& services = gameServices();
  std::string message = services.stringResource(gamestring::kBoardFindings) + "\r\n";
  for (std::size_t i = 0; i < findings.size(); ++i)
    if (i < 5 || message.size() < 210) message += services.stringResource(findings[i]) + "\r\n";
  return message;
}

void showLineError(int error, int line) {
  GameServices& services = gameServices();
  // Line errors count from 1 and their strings are consecutive, hence the - 1.
  services.showMessage(services.stringResource(gamestring::kBoardLine) + " " + std::to_string(line) + ".\r\n" +
                       services.stringResource(gamestring::kBoardLineErrorFirst + error - 1));
  services.showMessage(services.stringResource(gamestring::kBoardNotRead));
}

// Reads the whole file: 0, or the number of the failure's message.
int readPositionFile(const char* name, std::string& text) {
  const long long size = gameFileSize(name);
  if (size < 0) return gamestring::kCannotOpenFile;
  // The size is checked before the buffer is allocated, so an oversized file costs no memory.
  if (size < kPositionTextMinimum || size > kPositionTextMaximum) return gamestring::kFileDamaged;
  text.assign(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  if (!gameReadFileStart(name, reinterpret_cast<std::uint8_t*>(text.data()), text.size(), got))
    return gamestring::kCannotOpenFile;
  // A read that succeeds but delivers fewer bytes has its own message.
  return got == text.size() ? 0 : gamestring::kFileNotReadCompletely;
}

bool readPosition(const std::string& text, Board88Type& board, int format, std::uint8_t& side, int& moveNumber) {
  // Only this branch sets side and moveNumber; an ASCII board leaves the caller's values in place.
  if (format == kFileKindFEN) return eForsytheToBoard(text.c_str(), board, side, moveNumber) == kForsytheOk;
  int line = 0;
  const int error = ReadASCIIBoard(text, board, line);
  if (error != 0) showLineError(error, line);
  return error == 0;
}

}  // namespace

// Row 0, the first line of text, is rank 8. The board is cleared first, so after an error it holds
// just the squares read so far and `line` names the failing line, counted from 1.
int ReadASCIIBoard(const std::string& text, Board88Type& board, int& line) {
  eInitializeBoard(board);
  std::size_t at = 0;
  for (int row = 0; row < 8; ++row) {
    line = row + 1;
    std::size_t next = 0;
    int error = checkLine(text, at, 8 - row, next);
    // readSquares indexes without bounds checks and relies on checkLine having found 30
    // characters.
    if (error == 0) error = readSquares(text, at, row, board);
    if (error != 0) return error;
    at = next;
  }
  // Reached only with all eight rows read.
  eCharacterizeBoard(board);
  return 0;
}

std::vector<int> PositionFindings(const Board88Type& board) {
  MenCount counts[2];  // white, black
  bool pawnOnRank8 = false, pawnOnRank1 = false;
  for (int square = 0; square < 128; ++square) {
    // Half of the 128 indexes lie off the board and must be skipped before their contents are
    // used.
    if (!board88::onBoard(square) || board[square] == 0) continue;
    const int kind = board[square] & board88::kKindMask;
    const bool white = (board[square] & board88::kColourMask) == board88::kWhite;
    MenCount& count = counts[white ? 0 : 1];
    ++count.kinds[kind];
    ++count.men;
    if (kind == board88::kPawn && white && board88::rowOf(square) == 0) pawnOnRank8 = true;
    if (kind == board88::kPawn && !white && board88::rowOf(square) == 7) pawnOnRank1 = true;
  }
  // The order is fixed: entry i is reported as kBoardFindingFirst + i, so moving an entry would
  // attach the wrong text to it.
  const bool found[10] = {pawnOnRank8,
                          pawnOnRank1,
                          counts[0].kinds[board88::kKing] != 1,
                          counts[1].kinds[board88::kKing] != 1,
                          counts[0].kinds[board88::kPawn] > 8,
                          counts[1].kinds[board88::kPawn] > 8,
                          counts[0].men > 16,
                          counts[1].men > 16,
                          tooManyPromoted(counts[0]),
                          tooManyPromoted(counts[1])};
  std::vector<int> findings;
  for (int i = 0; i < 10; ++i)
    if (found[i]) findings.push_back(gamestring::kBoardFindingFirst + i);
  return findings;
}

// Returns true only for a position without findings. The board is written directly, so it may have
// changed even when the result is false.
bool ImportBoard(const char* name, Board88Type* board, int format, std::uint8_t* side, int* moveNumber) {
  if (!name || !board || !side || !moveNumber) return false;
  GameServices& services = gameServices();
  services.showWaitCursor(true);
  services.setStatusPaneText(0, services.stringResource(gamestring::kOpening) + " " + name + "...");
  std::string text;
  bool read = false;
  if (const int error = readPositionFile(name, text)) {
    services.reportError(error, name);
  } else if (readPosition(text, *board, format, *side, *moveNumber)) {
    std::vector<int> findings = PositionFindings(*board);
    // This depends on the side to move, so it is tested here and not in PositionFindings. For an
    // ASCII board that is the side the caller passed in.
    if (gameStatusOpponentInCheck(board, *side)) findings.push_back(gamestring::kOpponentInCheck);
    if (!findings.empty()) services.showMessage(findingsMessage(findings));
    read = findings.empty();
  }
  // Every path after the cursor and status text are set comes through here, so a new early return
  // above would leave both showing.
  services.clearStatusPane(0);
  services.showWaitCursor(false);
  return read;
}

// Returns 0 or the string id of the failure. Any kind other than the ASCII board is written as
// FEN, and only that form uses the game, yet a null game is refused for both.
int ExportGame(const char* name, tag_GAME* game, const Board88Type* board, int kind) {
  if (!name || !game || !board) return gamestring::kCannotCreateFile;
  std::string text;
  if (kind == kFileKindASCIIBoard) {
    char ascii[kASCIIBoardSize];
    // The string takes its own copy, because the buffer ends with this block.
    text = ASCIIFromBoard(board, ascii);
  } else {
    char fen[kForsytheTextSize];
    text = BoardToForsythe(board, game->side, gameForsytheMoveNumber(game), fen, sizeof fen, 1);
  }
  // The length is that of the string, so no NUL reaches the file.
  switch (gameWriteFileWholeChecked(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) {
    case GameFileWrite::kWritten:
      return 0;
    case GameFileWrite::kNotCreated:
      return gamestring::kCannotCreateFile;
    default:
      return gamestring::kCannotWriteFile;
  }
}
