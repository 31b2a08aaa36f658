// The IVA's board commands: arrows, highlights, ghosts, pieces, set-ups and
// their undo, the status text, the side to move and the pause box. Every
// argument is checked before anything is drawn: a bad square, piece or
// position leaves the board as it was.
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "WinResources.h"
#include "chess_board.h"
#include "environment.h"
#include "frame_text.h"
#include "game_and_player_records.h"
#include "game_list.h"
#include "iva.h"
#include "iva_internal.h"
#include "iva_script.h"
#include "message_boxes.h"
#include "move_text_reading.h"
#include "status_panes.h"
#include "win_main.h"

namespace {

constexpr std::uint32_t kClassroomGame = 0x1000;
// PieceAndSquare refuses both this code and kEmpty, so a command can place neither an unreadable
// piece nor an empty one.
constexpr std::uint8_t kBadPiece = 254;
constexpr std::uint8_t kEmpty = 255;
constexpr int kPauseText = 427;
constexpr UINT kOkBox = 0;

namespace hlflag {
constexpr int kDefault = 2;
constexpr int kSecond = 4;
constexpr int kInfo = 1;
constexpr int kLegalMove = 16;
}  // namespace hlflag

// Reads the first two characters and ignores the rest, so "e4x" counts as e4. Callers that need an
// exact form check the length themselves before they call.
unsigned char Square(std::string_view text) {
  if (text.size() < 2) return kNoSquare;
  const char name[3] = {text[0], text[1], '\0'};
  return BoardSquareFromName(name);
}

// A piece and a square, exactly ("WQe4"); false when either is bad.
bool PieceAndSquare(std::string_view text, std::uint8_t& piece, unsigned char& square) {
  if (text.size() != 4) return false;
  const char name[3] = {text[0], text[1], '\0'};
  piece = GetPieceFromNotation(name);
  square = Square(text.substr(2));
  return piece != kBadPiece && piece != kEmpty && square != kNoSquare;
}

// Squares written back to back ("e4d5f6"); false for an odd length or a
// name that is not a square.
bool SquareList(std::string_view text) {
  if (text.empty() || text.size() % 2 != 0) return false;
  // Every name is looked up before the list is accepted, so one bad square refuses the whole
  // command instead of leaving half of it drawn.
  for (std::size_t i = 0; i < text.size(); i += 2) {
    if (Square(text.substr(i, 2)) == kNoSquare) return false;
  }
  return true;
}

// What follows the first colon: "H1:e4d5" gives "e4d5" and "K:a:b" gives "a:b". A command without
// a colon and one that ends at its colon both give an empty text, so callers that must tell them
// apart look at the command itself.
std::string_view ArgumentOf(std::string_view command) {
  const std::size_t colon = command.find(':');
  return colon == std::string_view::npos ? std::string_view() : command.substr(colon + 1);
}

// Guards the writes that slide, create and hide make to the game's own board. For a game without
// the flag, those commands change the display alone.
bool ClassroomGame(const tag_GAME* game) { return game != nullptr && (game->flags & kClassroomGame) != 0; }

bool Blindfold(const _IVA_DO& play) { return play.board->GetSettings()->blindfold != 0; }

int TypeOf(const _IVA* iva) { return iva->preprocess != nullptr ? iva->preprocess->type : 0; }

// "H", "H1", "H2", "HI"; the flag, or 0 for another form.
int HighlightFlag(std::string_view command) {
  // The colon's place tells the forms apart: at index 1 there is no flag letter ("H:e4"), at index
  // 2 the letter before it picks the flag ("H2:e4"). The N commands are read the same way.
  if (command.size() >= 2 && command[1] == ':') return hlflag::kDefault;
  if (command.size() < 3 || command[2] != ':') return 0;
  switch (command[1]) {
    case '1': return hlflag::kDefault;
    case '2': return hlflag::kSecond;
    case 'I':
    case 'i': return hlflag::kInfo;
    default: return 0;
  }
}

// The box is modeless, so the IVA may have ended while it was open. The handle is therefore looked
// up among the living ones before anything in it is read. Playing resumes only if this IVA is
// still the current one and was not told to stop; otherwise it is stopped.
void ClosePause(int /*result*/, void* context) {
  auto* iva = static_cast<_IVA*>(context);
  if (!ivaIsLive(iva)) return;
  if (getCurrentIVA() == iva && iva->play != nullptr && iva->play->stop == 0) {
    resumeIVA(iva);
  } else {
    stopIVA(iva);
  }
}

int Pause(_IVA* iva, std::string_view command) {
  // The text starts at index 6, after "PAUSE:". A bare "PAUSE" and a "PAUSE:" with nothing behind
  // it both fall back to the program's own string.
  std::string text(command.size() > 6 && command[5] == ':' ? command.substr(6) : std::string_view());
  if (text.empty()) {
    char resource[512] = "";
    if (hInstApp != nullptr) LoadStringA(hInstApp, kPauseText, resource, sizeof resource);
    text = resource;
  }
  pauseIVA(iva);
  // Without a box ClosePause would never be called and the IVA would stay paused, so a failure to
  // open one resumes it at once.
  if (QVOModelessMessageBox(text.c_str(), kOkBox, ClosePause, iva) == nullptr) resumeIVA(iva);
  return 1;
}

// Tells a pause from the piece command, which shares its first letter: "pause" and "Pause:Look
// here" match in any case, while "P:WQe4" fails at its second character.
bool IsPause(std::string_view command) {
  if (command.size() < 5) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    if (std::toupper(static_cast<unsigned char>(command[i])) != "PAUSE"[i]) return false;
  }
  return command.size() == 5 || command[5] == ':';
}

int StatusText(std::string_view command) {
  if (command.size() == 1) {
    statClearPane(0);
    return 1;
  }
  // Reading index 1 relies on the command not being empty, which ivaFireCommand has checked, and
  // on the one-letter form having returned above. "K:" with no text sets an empty text instead of
  // clearing the pane.
  if (command[1] != ':') return 0;
  statSetPaneText(0, std::string(command.substr(2)).c_str());
  return 1;
}

int SideToMove(std::string_view command) {
  tag_GAME* game = getCurrentGame();
  const std::string_view argument = ArgumentOf(command);
  if (game == nullptr || argument.size() != 1) return 0;
  const char colour = static_cast<char>(std::toupper(static_cast<unsigned char>(argument[0])));
  if (colour != 'W' && colour != 'B') return 0;
  game->side = colour == 'W' ? 0x10 : 0x20;
  return 1;
}

int Flip(_IVA_DO& play, std::string_view command) {
  const std::string_view argument = ArgumentOf(command);
  if (argument != "W" && argument != "B") return 0;
  // The command names the side at the bottom and does not toggle, so "F:B" given twice still
  // leaves Black there. The setting is written first because SettingsChanged only tells the board
  // which setting to look at again. Unlike the colour in SideToMove, the letter must be a capital.
  play.board->GetSettings()->blackOnBottom = argument == "B" ? 1 : 0;
  play.board->SettingsChanged(settingsmask::kBottomSide);
  play.flags[ivaflag::kFlipped] = 1;
  return 1;
}

// The commands that draw on the board, skipped while it is blindfolded.
bool Drawing(char letter, std::string_view command) {
  switch (letter) {
    case 'A': case 'C': case 'G': case 'H': case 'N': case 'O': case 'R': case 'S': case 'U': case 'X': return true;
    case 'P': return !IsPause(command);
    default: return false;
  }
}

}  // namespace

// Checks the number and waits for nothing: the delay was already added to the due times of the
// later commands when the script was prepared. The "D:" is put back because ivaWaitOf reads whole
// commands.
int doWaitCommand(_IVA_DO* state, const char* argument) {
  std::uint32_t wait = 0;
  return state != nullptr && argument != nullptr && ivaWaitOf(std::string("D:") + argument, wait) ? 1 : 0;
}

int doSlideCommand(_IVA_DO* state, const char* argument) {
  if (state == nullptr || argument == nullptr || std::strlen(argument) != 4) return 0;
  const unsigned char from = Square(argument);
  const unsigned char to = Square(argument + 2);
  if (from == kNoSquare || to == kNoSquare) return 0;
  ChessBoard& board = *state->board;
  // Piece and ghost are both read before the board changes, since the steps below empty the square
  // they come from. Either may be missing; with neither, the command still succeeds.
  const unsigned char piece = board.GetPieceOnSquare(from);
  const unsigned char ghost = board.IsGhostPiece(from);
  if (piece != kNoPieceCode) {
    board.SlidePiece(piece, from, to, false);
    board.RemovePiece(from);
    board.AddPiece(piece, to);
  }
  if (ghost != kNoPieceCode && ghost != 0) {
    board.RemoveGhostPiece(from);
    board.AddGhostPiece(ghost, to);
  }
  tag_GAME* game = getCurrentGame();
  // The game's board follows the display, and a man already on the target square is overwritten.
  if (ClassroomGame(game) && game->board[from] != 0) {
    game->board[to] = game->board[from];
    game->board[from] = 0;
  }
  state->flags[ivaflag::kSlid] = 1;
  return 1;
}

int doHighlightCommand(_IVA_DO* state, const char* squares, int flag, int clearFirst, int type) {
  if (state == nullptr || squares == nullptr || !SquareList(squares)) return 0;
  // Annotations use a flag of their own, whatever the command asked for, so that
  // doUnHighlightCommand can take away their marks and leave the others.
  if (type == ivatype::kAnnotation) flag = hlflag::kLegalMove;
  if (clearFirst != 0) state->board->RemoveAllHighlights();
  state->board->SetMultipleSquareHighlights(squares, flag);
  state->flags[ivaflag::kHighlighted] = 1;
  return 1;
}

int doUnHighlightCommand(_IVA_DO* state, int type) {
  if (state == nullptr) return 0;
  if (type == ivatype::kAnnotation) {
    state->board->RemoveLegalMoveHighlights();
  } else {
    state->board->RemoveAllHighlights();
  }
  state->flags[ivaflag::kHighlighted] = 0;
  return 1;
}

int doGhostCommand(_IVA_DO* state, const char* argument) {
  std::uint8_t piece = 0;
  unsigned char square = kNoSquare;
  if (state == nullptr || argument == nullptr || !PieceAndSquare(argument, piece, square)) return 0;
  state->board->AddGhostPiece(piece, square);
  state->flags[ivaflag::kGhost] = 1;
  return 1;
}

int doUnGhostCommand(_IVA_DO* state, const char* argument) {
  if (state == nullptr) return 0;
  // No argument means all ghosts, and only then is the flag cleared. After the removal of a single
  // ghost others may remain, so the flag stays set and an undo will still sweep the board.
  if (argument == nullptr || argument[0] == '\0') {
    state->board->RemoveAllGhostPieces();
    state->flags[ivaflag::kGhost] = 0;
    return 1;
  }
  const unsigned char square = std::strlen(argument) == 2 ? Square(argument) : kNoSquare;
  if (square == kNoSquare) return 0;
  state->board->RemoveGhostPiece(square);
  return 1;
}

int doCreateArrowCommand(_IVA_DO* state, const char* argument) {
  // Only the length is checked here; CreateArrow judges the five characters and its refusal is
  // passed on, with the flag untouched.
  if (state == nullptr || argument == nullptr || std::strlen(argument) != 5) return 0;
  if (!state->board->CreateArrow(argument)) return 0;
  state->flags[ivaflag::kArrow] = 1;
  return 1;
}

int doRemoveArrowCommand(_IVA_DO* state) {
  if (state == nullptr) return 0;
  state->board->DeleteAllArrows();
  state->flags[ivaflag::kArrow] = 0;
  return 1;
}

int doCreatePieceCommand(_IVA_DO* state, const char* argument) {
  std::uint8_t piece = 0;
  unsigned char square = kNoSquare;
  if (state == nullptr || argument == nullptr || !PieceAndSquare(argument, piece, square)) return 0;
  state->board->AddPiece(piece, square);
  tag_GAME* game = getCurrentGame();
  if (ClassroomGame(game)) game->board[square] = piece;
  state->flags[ivaflag::kCreated] = 1;
  return 1;
}

int doHidePieceCommand(_IVA_DO* state, const char* argument) {
  if (state == nullptr || argument == nullptr || std::strlen(argument) != 2) return 0;
  const unsigned char square = Square(argument);
  if (square == kNoSquare) return 0;
  // Takes away the man and the ghost alike. An empty square is no error, and the flag is set all
  // the same.
  state->board->RemovePiece(square);
  state->board->RemoveGhostPiece(square);
  tag_GAME* game = getCurrentGame();
  if (ClassroomGame(game)) game->board[square] = 0;
  state->flags[ivaflag::kRemoved] = 1;
  return 1;
}

int doBoardSetupCommand(_IVA_DO* state, const char* argument) {
  tag_GAME* game = getCurrentGame();
  if (state == nullptr || argument == nullptr || game == nullptr) return 0;
  // The position is read into local values first, so a text that fails to parse leaves both the
  // game and the display as they were.
  Board88Type board{};
  std::uint8_t side = 0;
  int moveNumber = 0;
  if (eForsytheToBoard(argument, board, side, moveNumber) != kForsytheOk) return 0;
  game->board = board;
  game->side = side;
  // A move number of 0 or less keeps the one the game already has.
  if (moveNumber > 0) game->firstMoveNumber = static_cast<std::uint32_t>(moveNumber);
  ChessBoard& display = *state->board;
  display.DeleteAllArrows();
  display.RemoveAllHighlights();
  display.RemoveAllGhostPieces();
  display.SetupBoard(game->board.cell);
  display.SetTurn(side);
  state->flags[ivaflag::kSetUp] = 1;
  return 1;
}

// Works from the flags the other commands set: marks are removed kind by kind, then the men are
// put back. With no flag set it does nothing and still reports success.
int doUndoCommand(_IVA_DO* state, int type) {
  if (state == nullptr) return 0;
  ChessBoard& board = *state->board;
  if (state->flags[ivaflag::kHighlighted] != 0) doUnHighlightCommand(state, type);
  if (state->flags[ivaflag::kGhost] != 0) doUnGhostCommand(state, nullptr);
  if (state->flags[ivaflag::kArrow] != 0) doRemoveArrowCommand(state);
  // One restore serves all four kinds of change, because state->saved holds the whole board and
  // not a list of steps.
  const bool changed = state->flags[ivaflag::kCreated] != 0 || state->flags[ivaflag::kRemoved] != 0 ||
                       state->flags[ivaflag::kSlid] != 0 || state->flags[ivaflag::kSetUp] != 0;
  if (!changed) return 1;
  if (tag_GAME* game = getCurrentGame()) {
    std::memcpy(game->board.cell, state->saved, sizeof state->saved);
    board.SetupBoard(game->board.cell);
  }
  for (int flag : {ivaflag::kCreated, ivaflag::kRemoved, ivaflag::kSlid, ivaflag::kSetUp}) state->flags[flag] = 0;
  return 1;
}

// Returns 1 when the command was carried out and 0 when it was refused or is not handled here. The
// letter may be in either case; each branch then checks the rest of the form, so "C:e4" is refused
// because C must stand alone.
int ivaFireCommand(_IVA* iva, const char* text) {
  if (iva == nullptr || iva->play == nullptr || text == nullptr || text[0] == '\0') return 0;
  _IVA_DO& play = *iva->play;
  const std::string_view command(text);
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(command[0])));
  if (Blindfold(play) && Drawing(letter, command)) return 0;
  const std::string argument(ArgumentOf(command));
  const bool bare = command.size() == 1;
  const bool colon = command.size() > 1 && command[1] == ':';
  const int type = TypeOf(iva);
  switch (letter) {
    case 'A': return colon ? doCreateArrowCommand(&play, argument.c_str()) : 0;
    case 'B': return colon ? doBoardSetupCommand(&play, argument.c_str()) : 0;
    case 'C': return bare ? doUnHighlightCommand(&play, type) : 0;
    case 'D':
      // A wait is refused once the IVA is finishing. Otherwise the waiting bit is added to the
      // status and the other bits are kept.
      if (iva->status == ivastatus::kFinishing || doWaitCommand(&play, argument.c_str()) == 0) return 0;
      iva->status |= ivastatus::kWaiting;
      return 1;
    case 'F': return Flip(play, command);
    case 'G': return colon ? doGhostCommand(&play, argument.c_str()) : 0;
    case 'H':
    case 'N': {
      const int flag = HighlightFlag(command);
      // N differs from H only in that it removes the older highlights before it draws its own.
      return flag != 0 ? doHighlightCommand(&play, argument.c_str(), flag, letter == 'N', type) : 0;
    }
    case 'K': return StatusText(command);
    case 'M': return SideToMove(command);
    case 'O': return bare ? doUnGhostCommand(&play, nullptr) : colon ? doUnGhostCommand(&play, argument.c_str()) : 0;
    case 'P':
      // The pause is tested first because its colon is not at index 1, so the piece form below
      // would refuse it.
      if (IsPause(command)) return Pause(iva, command);
      return colon ? doCreatePieceCommand(&play, argument.c_str()) : 0;
    case 'R': return bare ? doRemoveArrowCommand(&play) : 0;
    case 'S': return colon ? doSlideCommand(&play, argument.c_str()) : 0;
    case 'U': return bare ? doUndoCommand(&play, type) : 0;
    case 'X': return colon ? doHidePieceCommand(&play, argument.c_str()) : 0;
    default: return 0;  // questions, jumps, pictures and square texts belong to the tutorials
  }
}
