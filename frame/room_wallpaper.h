// The rooms' wallpapers: a bitmap file tiled over the room, or a vertical
// gradient between two colours (0x00RRGGBB; the top byte is ignored). Each
// room keeps its choice in its section of the user's layout file
// ("WallpaperType", "WallpaperFile", "gradient"); the wallpaper dialog
// "WALLPAPER_SELECT" changes it.
#pragma once

#include <cstdint>

#include "WinBitmap.h"
#include "WinGeometry.h"
#include "WinTypes.h"

struct _ROOM;

// Controls of "WALLPAPER_SELECT".
namespace wallpaperdlg {
inline constexpr int kGradient = 5283;
inline constexpr int kBitmap = 5284;
inline constexpr int kChooseFile = 3;
inline constexpr int kFileName = 5285;
inline constexpr int kPickTop = 5;
inline constexpr int kPickBottom = 4;
inline constexpr int kTopRed = 5288;  // then 5290 green, 5292 blue
inline constexpr int kBottomRed = 5289;  // then 5291 green, 5293 blue
inline constexpr int kPreview = 5282;
inline constexpr unsigned kLowColourString = 95;
inline constexpr unsigned kRedrawPreview = 0x8115;
}  // namespace wallpaperdlg

// The dialog's record.
struct WallpaperChoice {
  char path[260];
  std::int32_t isBitmap;
  std::uint32_t top;
  std::uint32_t bottom;
};

// The room's default wallpaper file ("Pions.bmp" ...).
const char* roomDefaultWallpaperFile(int room);
// Reads the room's wallpaper from the user's layout file; a null default
// file means the room's own. An image that cannot be read is a 1 x 1 one.
void initRoomWallpaper(const char* defaultFile, _ROOM* room);
// A new packed DIB of the rectangle's size owned by the caller: the room's
// image tiled, or a 16-bit (5-5-5) vertical gradient computed row by row.
// Null for a null argument.
BITMAPINFOHEADER* makeRoomWallpaper(_ROOM* room, const RECT* rect);
// GradientFill of the rectangle from the top colour to the bottom one (the
// dialog's preview).
BOOL gradientFillDCVertical(HDC dc, const RECT* rect, std::uint32_t top, std::uint32_t bottom);

// The wallpaper command: runs the dialog over the application window and
// applies the choice. The result of applying it, or 0 when cancelled.
INT_PTR roomSelectWallpaper(_ROOM* room);
INT_PTR CALLBACK wallpaperDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Whether the dialog takes the chosen file: a picture that can be read, of
// 5 bits per pixel or more (string 95 refuses the others).
bool wallpaperFileAccepted(const char* path);
// A colour edit's text as the dialog corrects it: the number, or "0" for
// a text that is not a number or is negative, "255" above 255; true when
// the text was corrected.
bool wallpaperCorrectComponent(const char* text, int* value);
