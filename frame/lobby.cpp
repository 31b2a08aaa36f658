/*
 * Puts a small chess puzzle on the lobby's board and judges the player's move. A usable saved
 * position is shown at once, otherwise a worker job builds one on the game's own board; when it is
 * shown, a second job is started that builds the next position on a separate game and writes it to
 * disk. Both jobs share one handle and one job pointer. The solution travels in off-board cells of
 * the board, and the game's start board keeps the copy that answers are checked against. The room
 * needs its board from setupLoginPuzzle before a game can be made.
 */
#include "lobby.h"

#include <cstring>
#include <string>
#include <vector>

#include "WinDialogs.h"
#include "WinFiles.h"
#include "WinProfile.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "board_window.h"
#include "chess_board.h"
#include "chess_rules.h"
#include "chess_sets.h"
#include "cursors.h"
#include "drill_builder.h"
#include "environment.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_record.h"
#include "game_status.h"
#include "login_dialogs.h"
#include "main_loop.h"
#include "room_record.h"
#include "rooms.h"
#include "status_panes.h"
#include "teaching_services.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"
#include "worker_threads.h"

namespace {

constexpr std::uint32_t kPuzzleGameFlags = 0x6800;
constexpr std::uint32_t kHumanOptions = 7;
constexpr UINT kGameChanged = 0x8103;
constexpr int kAnswerHighlight = 8;
constexpr std::uint16_t kIllegalMove = 0xFFFF;
constexpr int kWhiteKingCell = 8;
constexpr int kBlackKingCell = 9;
constexpr DWORD kCancelWait = 5000;
constexpr const char* kBuildThread = "PUZZLE_BUILD_THREAD";
constexpr const char* kSaveThread = "PUZZLE_SAVE_THREAD";

// One puzzle being built step by step: the builder, the kind drawn and
// whether the builder goes on with the same drill.
class PuzzleBuild {
 public:
  explicit PuzzleBuild(std::function<int(int)> random) : random_(std::move(random)), builder_(random_) {}
  // One step on the board; true when the board holds an accepted puzzle.
  bool Step(Board88Type& board) {
    if (!started_) {
      kind_ = loginPuzzleKindOfDraw(random_(4));
      started_ = true;
      going_ = false;
    }
    // The first argument is 0 for the first step after a draw and 1 while the same drill goes on.
    // Giving up and completing both clear started_, so the next call draws a new kind, also when
    // Accepted turns the position down.
    const int answer = builder_.step(going_ ? 1 : 0, kind_, board88::kWhite, drill::kAnyPiece, board);
    going_ = true;
    if (answer == drill::kGivenUp) started_ = false;
    if (answer != drill::kComplete) return false;
    started_ = false;
    return Accepted(board);
  }

 private:
  bool Accepted(const Board88Type& board) const {
    int kings = 0;
    for (int square = 0; square < 128; ++square) {
      // Skips the off-board half of the 0x88 board: index 8 has bit 0x08 set, so the cells holding
      // the kings' squares are not taken for pieces, while 16 (0x10) passes as a real square.
      if ((square & 0x88) != 0 || board[square] == 0 || (board[square] & board88::kKindMask) != board88::kKing) continue;
      ++kings;
      const int cell = (board[square] & board88::kColourMask) == board88::kWhite ? kWhiteKingCell : kBlackKingCell;
      if (board[cell] != square) return false;
    }
    // Two kings of one colour can't get this far, since both would have to stand on the single
    // square their colour's cell names. Two kings here are therefore one of each colour.
    if (kings != 2) return false;
    if (kind_ != drill::kMate) return true;
    CHESSMOVE moves[kMoveListCapacity];
    std::uint16_t count = 0;
    std::uint16_t legal = 0;
    eGenerateLegalMoves(board, moves, count, legal, board88::kWhite, 1);
    int mates = 0;
    for (int k = 0; k < count; ++k)
      if ((moves[k].flags & 0x200) == 0 && (moves[k].flags & moveflags::kMate) != 0) ++mates;
    // Only one solving move is stored with the board, so a second mating move would be judged
    // wrong although it mates.
    return mates == 1;
  }

  // Must stay declared before builder_: members are built in declaration order, and builder_ is
  // made from random_ after the argument has been moved into it.
  std::function<int(int)> random_;
  DrillBuilder builder_;
  int kind_ = drill::kMate;
  bool started_ = false;
  bool going_ = false;
};

// A worker's job: the game whose board it builds on, and what to do after.
struct PuzzleJob {
  // A build job only borrows this game, which is in the game list. A save job owns its game, and
  // FinishSave or CancelJob destroys it.
  tag_GAME* game;
  bool save;  // the save thread: write the file and destroy the game
  PuzzleBuild build{[](int n) { return zul_random(n); }};
};

// Not null while a job is outstanding. The finish and cancel handlers clear it, and no new job is
// started while it is set.
_THREADAPI_DATA* hThreadAPILoginPuzzle = nullptr;
// Lets destroyLoginPuzzleGame see whether the outstanding job is working on the game it is about
// to destroy.
PuzzleJob* gRunningJob = nullptr;

ChessBoard* LobbyBoard() {
  _ROOM* room = roomGetRoom(0);
  return room != nullptr ? room->board : nullptr;
}

std::string PuzzlePath() { return std::string(envGetDataPath()) + "\\" + kPuzzleFileName; }

bool ReadPuzzleFile(Board88Type& board) {
  HANDLE file = CreateFileA(PuzzlePath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // One byte more than a proper file holds, so that a longer one is noticed: a file of 200 bytes
  // reads as 137, not 136, and is refused.
  std::uint8_t bytes[kPuzzleFileSize + 1];
  DWORD read = 0;
  const bool whole = ReadFile(file, bytes, sizeof bytes, &read, nullptr) != 0 && read == kPuzzleFileSize;
  CloseHandle(file);
  if (whole) std::memcpy(board.cell, bytes + 8, sizeof board.cell);
  return whole;
}

void WritePuzzleFile(const Board88Type& board) {
  std::uint8_t bytes[kPuzzleFileSize] = {};
  std::memcpy(bytes + 8, board.cell, sizeof board.cell);
  HANDLE file = CreateFileA(PuzzlePath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A file that can't be opened is passed over without a report. One cut short in writing is
  // refused by its size at the next read.
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes, sizeof bytes, &written, nullptr);
  CloseHandle(file);
}

int ExecuteJob(void* context) {
  auto* job = static_cast<PuzzleJob*>(context);
  // Does a single build step per call: 0 once the board holds an accepted puzzle, 1 while it does
  // not.
  return job->build.Step(job->game->board) ? 0 : 1;
}

void StartSaveThread();

void FinishApply(void* context) {
  auto* job = static_cast<PuzzleJob*>(context);
  // Both globals are cleared before StartSaveThread is called, which would return at once if it
  // still found a handle.
  hThreadAPILoginPuzzle = nullptr;
  gRunningJob = nullptr;
  tag_GAME* game = job->game;
  delete job;
  applyLoginPuzzle(game);
  StartSaveThread();
}

void FinishSave(void* context) {
  auto* job = static_cast<PuzzleJob*>(context);
  WritePuzzleFile(job->game->board);
  gameDestroy(job->game);
  delete job;
  hThreadAPILoginPuzzle = nullptr;
  gRunningJob = nullptr;
}

// A cancelled job: its game is not touched (the lobby's is being
// destroyed; the save thread's own is freed).
int CancelJob(void* context) {
  auto* job = static_cast<PuzzleJob*>(context);
  if (job->save) gameDestroy(job->game);
  delete job;
  hThreadAPILoginPuzzle = nullptr;
  gRunningJob = nullptr;
  return 0;
}

bool StartJob(const char* name, tag_GAME* game, bool save) {
  auto* job = new PuzzleJob{game, save};
  hThreadAPILoginPuzzle = threadAPI(name, job, &ExecuteJob, save ? &FinishSave : &FinishApply, &CancelJob);
  // On failure only the job is freed here; the game stays with the caller. StartSaveThread then
  // destroys it, while createLoginPuzzleGame goes on to show it.
  if (hThreadAPILoginPuzzle == nullptr) {
    delete job;
    return false;
  }
  gRunningJob = job;
  return true;
}

void StartSaveThread() {
  if (hThreadAPILoginPuzzle != nullptr) return;
  // A separate game, kept out of the game list, so that building the next puzzle does not write
  // over the board being shown.
  tag_GAME* next = gameCreate(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, board88::kWhite, 1, 0);
  if (next == nullptr) return;
  zul_randomize();
  if (!StartJob(kSaveThread, next, true)) gameDestroy(next);
}

tag_PLAYER EmptyHuman() {
  tag_PLAYER player{};
  player.type = kPlayerHuman;
  player.userData = kHumanOptions;
  return player;
}

}  // namespace

int loginPuzzleKindOfDraw(int draw) {
  static constexpr int kKinds[4] = {drill::kMate, drill::kPin, drill::kAvertMate, drill::kFork};
  // The mask keeps the index inside the table whatever the draw: 6 becomes 2, which is the mate to
  // avert.
  return kKinds[draw & 3];
}

int loginPuzzlePrompt(int kind) {
  switch (kind) {
    case drill::kFork: return puzzlestring::kFork;
    case drill::kAvertMate: return puzzlestring::kAvertMate;
    case drill::kPin: return puzzlestring::kPin;
    default: return puzzlestring::kMate;
  }
}

bool buildLoginPuzzle(Board88Type& board, const std::function<int(int)>& random, const std::function<bool()>& goOn) {
  PuzzleBuild build(random);
  // goOn is asked before every step, so a build that is stopped from the start returns false
  // without touching the board.
  while (goOn()) {
    if (build.Step(board)) return true;
  }
  return false;
}

bool loginPuzzleUsable(const Board88Type& board) {
  Board88Type initial{};
  gameBoardInit(&initial);
  if (gameStatusBoardIllegal(&board) != 0) return false;
  if (std::memcmp(board.cell, initial.cell, sizeof board.cell) == 0) return false;
  CHESSMOVE moves[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, moves, count, board88::kWhite);
  // The stored solution must be among white's legal moves, or no legal move of the player could
  // match it. Only the two squares are compared, as in checkLoginPuzzleAnswer.
  for (int k = 0; k < count; ++k)
    if (moves[k].from == board[drill::kSolutionFromCell] && moves[k].to == board[drill::kSolutionToCell]) return true;
  return false;
}

int setupLoginPuzzle(_ROOM* room) {
  if (room == nullptr) return 0;
  // The room owns its board: one it already has is set up again rather
  // than dropped.
  if (room->board == nullptr) room->board = new ChessBoard(0);
  ChessBoard* board = room->board;
  const char* ini = envGetQuorvinProfile();
  char boardSet[64] = "";
  char pieceSet[64] = "";
  GetPrivateProfileStringA("lobbyroom", "board_set", "Login Puzzle", boardSet, sizeof boardSet, ini);
  GetPrivateProfileStringA("lobbyroom", "piece_set", "Journal", pieceSet, sizeof pieceSet, ini);
  const long setClass = static_cast<long>(GetPrivateProfileIntA("lobbyroom", "set_class", 1, ini));
  room->boardSet = getBoardIndex(boardSet, setClass);
  room->pieceSet = getPieceIndex(pieceSet, setClass);
  board->LoadBoardSet(room->boardSet);
  board->LoadPieceSet(room->pieceSet);
  board->LoadSoundSet();
  board->SetBoardPos(POINT{0, 0});
  // The board is sized from its own window's client area, not from the room's. The window is then
  // only moved to its place in the login dialog.
  RECT client{};
  GetClientRect(board->GetBoardWindow(), &client);
  board->SizeBoardToRoom(&client);
  SetWindowPos(board->GetBoardWindow(), nullptr, logindlg::kBoardX, logindlg::kBoardY, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  room->setChanged = 0;
  return 1;
}

tag_GAME* createLoginPuzzleGame(_ROOM* room) {
  if (room == nullptr || room->board == nullptr) return nullptr;
  const tag_PLAYER white = EmptyHuman();
  const tag_PLAYER black = EmptyHuman();
  tag_GAME* game =
      gameCreate(kPuzzleGameFlags, nullptr, &white, &black, nullptr, nullptr, nullptr, board88::kWhite, 1, 0);
  if (game == nullptr) return nullptr;
  // Until the list has taken the game, this function is its sole holder and has to destroy it on
  // failure.
  if (addGameToGameList(game, 0) != 1) {
    gameDestroy(game);
    return nullptr;
  }
  ChessBoard* board = room->board;
  board->SetupBoard(game->board.cell);
  InvalidateRect(board->GetBoardWindow(), nullptr, FALSE);
  // With data 0 the hook answers 1 to mouse and game-change messages while no puzzle is ready.
  // applyLoginPuzzle sets the hook again with the game as data, after which it answers 0.
  board->SetHook(&puzzleBoardWndHook, 0);
  setLoginPuzzleText(puzzlestring::kPreparing);
  Board88Type fromFile{};
  // When a build job starts, the game is returned still unprepared and FinishApply shows it later.
  // If a job is already outstanding or none can be started, control falls through and the game's
  // board is shown as it stands.
  if (!(ReadPuzzleFile(fromFile) && loginPuzzleUsable(fromFile))) {
    if (hThreadAPILoginPuzzle == nullptr && StartJob(kBuildThread, game, false)) return game;
  } else {
    game->board = fromFile;
  }
  applyLoginPuzzle(game);
  StartSaveThread();
  return game;
}

void applyLoginPuzzle(tag_GAME* game) {
  ChessBoard* board = LobbyBoard();
  if (game == nullptr || board == nullptr) return;
  // Copied before any move is played: the answer check and the highlight read the solution from
  // startBoard, so they don't depend on what moves do to the playing board.
  game->startBoard = game->board;
  game->side = board88::kWhite;
  // The hook gets the game before the change notice goes out, because it answers 1 to that notice
  // while its data is 0.
  board->SetHook(&puzzleBoardWndHook, reinterpret_cast<unsigned long>(game));
  board->SetupBoard(game->board.cell);
  mwNotifyWindows(kGameChanged, 0, reinterpret_cast<LPARAM>(game), 0);
  InvalidateRect(board->GetBoardWindow(), nullptr, FALSE);
  setLoginPuzzleText(loginPuzzlePrompt(game->board[drill::kKindCell]));
  gameActivate(game);
}

int destroyLoginPuzzleGame(_ROOM* room) {
  tag_GAME* game = getGameInRoom(0);
  if (room == nullptr || game == nullptr) return 0;
  // The worker writes into this game's board, so it has to be stopped before the game is
  // destroyed. A save job works on its own game and is left running.
  if (gRunningJob != nullptr && gRunningJob->game == game) threadAPICancel(hThreadAPILoginPuzzle, kCancelWait);
  if (ChessBoard* board = room->board) {
    board->Hide();
    board->SetHook(nullptr, 0);
    // Takes the board back out of the login dialog, because Windows destroys child windows
    // together with their parent.
    board->SetParent(mwGetWindow(kMwRoom));
  }
  // The windows are told while the game still exists; it is then deactivated and taken off the
  // list before it is freed.
  mwNotifyWindows(kGameChanged, 1, reinterpret_cast<LPARAM>(game), 0);
  gameDeActivate(game);
  enableGameExecution(0);
  removeGameFromGameList(game);
  gameDestroy(game);
  return 1;
}

int checkLoginPuzzleAnswer(tag_GAME* game, CHESSMOVE* move) {
  if (game == nullptr || move == nullptr) return 0;
  // Tested first, because an illegal move is only reported, whereas a wrong but legal one is also
  // taken back below.
  if (move->flags == kIllegalMove) {
    setLoginPuzzleText(puzzlestring::kIllegal);
    return 0;
  }
  if (move->from == game->startBoard[drill::kSolutionFromCell] && move->to == game->startBoard[drill::kSolutionToCell]) {
    setLoginPuzzleText(puzzlestring::kSolved);
    setEnableLoginGiveAnswerBtn(0);
    statClear();
    // Returns the hook to its state without a puzzle, so that it answers 1 to mouse messages again
    // once the puzzle is solved.
    if (ChessBoard* board = LobbyBoard()) board->SetHook(&puzzleBoardWndHook, 0);
    return 1;
  }
  setLoginPuzzleText(puzzlestring::kWrongMove);
  gameHandleTakeback(game, 1);
  return 0;
}

int highlightLoginPuzzleAnswer(tag_GAME* game, ChessBoard* board, int on) {
  if (game == nullptr) return 0;
  if (board == nullptr) return 1;
  const int word = on != 0 ? kAnswerHighlight : 0;
  board->SetSquareHighlight(game->startBoard[drill::kSolutionFromCell], word);
  board->SetSquareHighlight(game->startBoard[drill::kSolutionToCell], word);
  return 1;
}

int puzzleBoardWndHook(HWND, unsigned int message, WPARAM wParam, long lParam, unsigned long data) {
  if (message == kMoveHookCode) {
    if (lParam == 0) return 0;
    auto* game = reinterpret_cast<tag_GAME*>(lParam);
    auto* move = reinterpret_cast<CHESSMOVE*>(wParam);
    // The game handles the move before it is judged: the check reads the move's flags and, for a
    // wrong answer, takes back the move just played.
    gameHandleNewMove(game, move, 1, 0);
    curSetCursor(mwGetWindow(kMwBoard), kArrowCursor);
    checkLoginPuzzleAnswer(game, move);
    return 1;
  }
  if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == kGameChanged)
    return data == 0 ? 1 : 0;
  return 0;
}

void setLoginPuzzleText(int string) {
  // Without a login dialog nothing is done, so a puzzle finished by the worker can be applied
  // whether or not the dialog is there.
  if (g_hLoginWnd != nullptr)
    SetDlgItemTextA(g_hLoginWnd, logindlg::kPuzzleText, getStringResource(static_cast<UINT>(string)));
}

void setEnableLoginGiveAnswerBtn(int on) {
  if (g_hLoginWnd != nullptr) EnableWindow(GetDlgItem(g_hLoginWnd, logindlg::kShowAnswer), on != 0 ? TRUE : FALSE);
}

void showLoginPuzzleBoard(HWND dialog) {
  ChessBoard* board = LobbyBoard();
  if (board == nullptr) return;
  // The parent is changed before the move, since a child window's position is counted from its
  // parent's client area.
  board->SetParent(dialog);
  SetWindowPos(board->GetBoardWindow(), nullptr, logindlg::kBoardX, logindlg::kBoardY, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  board->Show();
}

void showLoginPuzzleAnswer() {
  ChessBoard* board = LobbyBoard();
  tag_GAME* game = getGameInRoom(0);
  if (board == nullptr || game == nullptr) return;
  highlightLoginPuzzleAnswer(game, board, 1);
  InvalidateRect(board->GetBoardWindow(), nullptr, FALSE);
}

bool loginPuzzleThreadRunning() { return hThreadAPILoginPuzzle != nullptr; }

void endLoginPuzzleThreads() {
  if (hThreadAPILoginPuzzle != nullptr) threadAPICancel(hThreadAPILoginPuzzle, kCancelWait);
}
