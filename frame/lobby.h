// The lobby's login puzzle: while the login dialog is open the lobby's
// board sits in it and shows a small position to solve (a fork, a mate in
// one, a mate to avert or a pin, white to move), read from "Puzzle.drill"
// in the user base or built on a worker thread. Each time a puzzle is
// shown the next one is built in the background and saved for the next
// start.
//
// "Puzzle.drill" is 136 bytes: two reserved words (written 0), then the
// 128-byte 0x88 board whose off-board cells 12 and 13 hold the solving
// move's squares and cell 14 the puzzle's kind.
#pragma once

#include <cstdint>
#include <functional>

#include "WinTypes.h"
#include "WinWindows.h"
#include "board88.h"

struct _ROOM;
struct tag_GAME;
struct CHESSMOVE;
class ChessBoard;

inline constexpr std::size_t kPuzzleFileSize = 136;
inline constexpr const char* kPuzzleFileName = "Puzzle.drill";

// The lobby dialog's template families: tiny for a room window of 780 x
// 630 or less (either way), small up to 1,000 x 800, large beyond.
namespace lobbydlg {
inline constexpr int kTinyTemplate = 144;
inline constexpr int kSmallTemplate = 111;
inline constexpr int kLargeTemplate = 112;
inline constexpr int kTinyWidth = 780;
inline constexpr int kTinyHeight = 630;
inline constexpr int kSmallWidth = 1000;
inline constexpr int kSmallHeight = 800;
}  // namespace lobbydlg

// The prompts and verdicts.
namespace puzzlestring {
inline constexpr int kSolved = 85;
inline constexpr int kWrongMove = 86;
inline constexpr int kMate = 87;
inline constexpr int kIllegal = 88;
inline constexpr int kPreparing = 89;
inline constexpr int kPin = 96;
inline constexpr int kFork = 97;
inline constexpr int kAvertMate = 98;
}  // namespace puzzlestring

// The puzzle kind of a draw 0-3 (3 mate, 7 pin, 5 avert mate, 1 fork).
int loginPuzzleKindOfDraw(int draw);
// The prompt string of a kind (87 for an unknown one).
int loginPuzzlePrompt(int kind);
// Builds a puzzle on the board, white to move: draws a kind, steps the
// drill builder until it completes, and starts again when the position
// does not have exactly two kings standing where the board's king cells
// say, or for a mate when white does not have exactly one mating move.
// `random(n)` draws 0 to n - 1; `goOn()` false stops the build (false is
// then returned).
bool buildLoginPuzzle(Board88Type& board, const std::function<int(int)>& random, const std::function<bool()>& goOn);
// Whether the board read from "Puzzle.drill" can be shown: a legal set-up
// that is not the initial position, with a solving move that is legal.
bool loginPuzzleUsable(const Board88Type& board);

// Gives the lobby its board (sets from the application ini's "lobbyroom").
int setupLoginPuzzle(_ROOM* room);
// The lobby's puzzle game, set up from the file or built on a worker
// thread; null when it cannot be made.
tag_GAME* createLoginPuzzleGame(_ROOM* room);
void applyLoginPuzzle(tag_GAME* game);
// Removes the puzzle game; a build still running on it is cancelled first.
int destroyLoginPuzzleGame(_ROOM* room);
int checkLoginPuzzleAnswer(tag_GAME* game, CHESSMOVE* move);
int highlightLoginPuzzleAnswer(tag_GAME* game, ChessBoard* board, int on);
int puzzleBoardWndHook(HWND window, unsigned int message, WPARAM wParam, long lParam, unsigned long data);
void setLoginPuzzleText(int string);
// The lobby's board moved into the login dialog at its place and shown.
void showLoginPuzzleBoard(HWND dialog);
// The answer highlighted on the lobby's board and the board redrawn.
void showLoginPuzzleAnswer();
void setEnableLoginGiveAnswerBtn(int on);
// True while a puzzle thread runs (tests wait for it).
bool loginPuzzleThreadRunning();
// Cancels a puzzle thread still running (the save thread outlives the
// login dialog) and waits for it to end: nothing of it runs once the lobby
// is gone. The puzzle it was saving is built again at the next opening.
void endLoginPuzzleThreads();

// The lobby room: its dialog (null when none), entering and leaving it.
extern HWND hWndLobby;
int selectLobby(_ROOM* room);
int unselectLobby(_ROOM* room);
int destroyLobby(_ROOM* room, int isCurrent);
int lobbyMenuHandler(HWND window, WPARAM command, LPARAM lParam);
// The lobby dialog for a room window of that size, a child of the room
// window over its background; null when it cannot be made.
HWND createLobbyDialog(int width, int height);
// The room window's size changed: 1 when the dialog was rebuilt for
// another background (only with a logged-in user), else it is centred.
int lobbyHandleResize(WINDOWPOS* position);
INT_PTR CALLBACK lobbyDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The template family of a room window's size: 0 tiny, 1 small, 2 large;
// and the family the lobby dialog shows (-1 without a dialog).
int lobbyFamilyForSize(int width, int height);
int lobbyShownFamily();
