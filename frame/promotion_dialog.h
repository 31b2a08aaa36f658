// The promotion dialog: when the user drops a pawn on the last rank, a
// modal dialog ("Promotion") of four picture buttons showing the knight,
// bishop, rook and queen of the side to move, drawn by the current board's
// chess set, asks which piece the pawn becomes. It has no cancel.
#pragma once

#include <cstdint>

#include "WinBitmap.h"
#include "WinTypes.h"

namespace promotion {
inline constexpr int kKnightButton = 136;
inline constexpr int kBishopButton = 138;
inline constexpr int kRookButton = 142;
inline constexpr int kQueenButton = 145;
// The result while nothing was chosen (the pawn's kind).
inline constexpr std::uint8_t kNoChoice = 5;
// The cell of a chess set that gives none.
inline constexpr int kDefaultCellWidth = 64;
inline constexpr int kDefaultCellHeight = 100;
}  // namespace promotion

// The kind chosen: 1 queen, 2 rook, 3 bishop, 4 knight; 5 none.
extern std::uint8_t Promotion;
extern HWND hKnightButton;
extern HWND hBishopButton;
extern HWND hRookButton;
extern HWND hQueenButton;

// Runs the dialog over the parent; the kind chosen (5 when it was closed
// otherwise).
int DoPromotionDlg(HINSTANCE module, HWND parent);
INT_PTR CALLBACK PromotionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Paints a button face (the face colour, a bevel lighter or darker by
// `pressed`) into a 24-bit packed DIB: 1, or 0 without rectangle or skin.
int drawButton(BITMAPINFOHEADER* dib, const RECT* rect, int pressed);
