// The visual thinking window (managed window 9): a small board showing the
// position at the end of the line an engine thinks best, the white
// player's engine, the black player's engine or the mentor's. It follows
// the engine live, or is frozen and stepped through the line move by move.
// The turn light beside the board tells the side to move in the position
// shown.
#pragma once

#include <cstdint>
#include <vector>

#include "WinTypes.h"
#include "board88.h"
#include "chess_move.h"

struct GUID;
struct tag_GAME;
struct tagBITMAPINFOHEADER;

inline constexpr int kMwVisualThinkingWindow = 9;
inline constexpr int kVtdWhite = 4076;
inline constexpr int kVtdBlack = 4077;
inline constexpr int kVtdMentor = 4078;
inline constexpr int kVtdFollow = 8;
inline constexpr int kVtdFreeze = 7;
inline constexpr int kVtdRefresh = 1;
inline constexpr int kVtdToStart = 20005;
inline constexpr int kVtdBack = 20030;
inline constexpr int kVtdForward = 20025;
inline constexpr int kVtdToEnd = 20000;
inline constexpr int kVtdBoardLeft = 10;
inline constexpr int kVtdBoardTop = 35;
inline constexpr POINT ptTurnlights{165, 72};
inline constexpr int kVtdLineMoves = 63;

// Where the line comes from.
enum VtdSource : int { kVtdSourceBlack = 0, kVtdSourceWhite = 1, kVtdSourceMentor = 2 };
// How the line board moves: to the line's end, one forward, one back, to its start.
enum VtdStep : int { kVtdStepToEnd = 1, kVtdStepForward = 2, kVtdStepBack = 3, kVtdStepToStart = 4 };

// The window's data, made when the dialog opens and freed when it goes.
struct VTDLGDATA {
  // The board picture with the pieces composed on it (a packed 24-bit DIB).
  std::vector<std::uint8_t> work;
  // The pictures in the 256-colour module: board, white king to pawn, black
  // king to pawn; the turn lights white, black and their turned-board forms.
  const tagBITMAPINFOHEADER* pictures[13] = {};
  const tagBITMAPINFOHEADER* turnLights[4] = {};
  RECT board{};
  tagSIZE boardSize{}, pieceSize{}, lightSize{};
  bool following = true;
  tag_GAME* mentorGame = nullptr;  // the game whose mentor this window runs
  std::int32_t mentorPly = 0, mentorScore = 0;
  int source = kVtdSourceMentor;
  Board88Type lineBoard{};
  Board88Type startBoard{};
  CHESSMOVE line[kVtdLineMoves] = {};
  bool redraw = true;
  int index = 0, length = 0;
  bool whiteToMove = true;
};

int visualThinkingDlgCreate(HWND parent, HINSTANCE module);
int visualThinkingDlgDestroy(HWND window);
// An engine posted a line in that game: the window refreshes (posted).
int visualThinkingDlgUpdateBestLine(HWND window, const GUID* gameId);

// The window's data, null without it.
VTDLGDATA* vtdDataOf(HWND window);
// The line the source's engine thinks best, read from the game's position:
// 1 with the moves, their count and whether white is on move, else 0.
int vtdGetBestLine(VTDLGDATA* data, tag_GAME* game, int source, CHESSMOVE* moves, int* count, bool* whiteToMove);
void vtdUpdateBestLine(VTDLGDATA* data, tag_GAME* game);
void vtdUpdateBestLineBoard(VTDLGDATA* data, int step);
void vtdDrawBoard(VTDLGDATA* data);
INT_PTR CALLBACK vtdProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
