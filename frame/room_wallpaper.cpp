/*
 * Turns a room's background settings in the user's layout file into pixels. initRoomWallpaper
 * fills the wallpaper fields of the _ROOM record and loads the picture; makeRoomWallpaper later
 * builds an image of a requested size from that record, tiled or graded. roomSelectWallpaper
 * changes the record: it runs the dialog on a WallpaperChoice copy, which the dialog's handlers
 * reach through GWL_USERDATA, and copies the result back after OK. The gUpdating flag separates
 * text the dialog writes into its colour edits from text the user types.
 */
#include "room_wallpaper.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "WinClasses.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinFiles.h"
#include "WinMessages.h"
#include "WinProfile.h"
#include "WinRegions.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "dib.h"
#include "dib_copy.h"
#include "dialog_utilities.h"
#include "environment.h"
#include "file_chooser.h"
#include "game_file_kinds.h"
#include "layout_files.h"
#include "message_boxes.h"
#include "room_record.h"
#include "rooms.h"
#include "settings.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace {

// Indexed by room id, so the order matters. \xE9 is the single Windows-1252 byte of an accented e;
// the escape ends at the "t", which is not a hex digit.
constexpr const char* kDefaultFiles[] = {"Carreau de m\xE9tal.bmp",   "Pions.bmp", "Rois.bmp",
                                         "Marbre marron clair.bmp", "Bois.bmp",  "Carreau de m\xE9tal.bmp",
                                         "Loupe.bmp",               "Espace.bmp"};
// Top colour, then bottom colour, in the form initRoomWallpaper scans: black down to white.
constexpr const char* kDefaultGradient = "0 0x00ffffff";
constexpr int kBitmapFileKind = 15;

constexpr int kLowestBitCount = 5;  // 1- and 4-bit pictures are refused
constexpr LRESULT kMovableModal = 4;
// The colour edits of each column: red, green, blue.
constexpr int kTopEdits[3] = {wallpaperdlg::kTopRed, wallpaperdlg::kTopRed + 2, wallpaperdlg::kTopRed + 4};
// Top and bottom ids interleave, hence the steps of two: 5288 is top red, 5289 bottom red, 5290
// top green. ColourEdited tells the columns apart by this parity.
constexpr int kBottomEdits[3] = {wallpaperdlg::kBottomRed, wallpaperdlg::kBottomRed + 2,
                                 wallpaperdlg::kBottomRed + 4};

// True while the dialog itself writes a colour edit. Writing an edit raises EN_UPDATE at once, and
// ColourEdited must ignore that.
bool gUpdating = false;

std::string RoomSection(int room) {
  char name[32] = "";
  return settingsGetRoomName(name, room);
}

// Reads one key of the room's section; a missing key gives the fallback. Values longer than the
// buffer are cut to MAX_PATH - 1 characters.
std::string ReadLayoutText(const std::string& section, const char* key, const std::string& fallback) {
  char file[MAX_PATH] = "";
  layoutGetUserLayoutFileName(file);
  char value[MAX_PATH] = "";
  GetPrivateProfileStringA(section.c_str(), key, fallback.c_str(), value, sizeof value, file);
  return value;
}

// The image of a bitmap wallpaper, or a 1 x 1 one; its colours as palette
// indices.
BITMAPINFOHEADER* WallpaperImage(const char* path, bool isBitmap) {
  BITMAPINFOHEADER* image = isBitmap ? dibReadFile(path) : nullptr;
  if (image == nullptr) image = dibCreateWithColors(1, 1, 8);
  dibColorsToIndices(image);
  return image;
}

// 0RRRRRGGGGGBBBBB of a 0x00RRGGBB colour.
std::uint16_t Pixel555(std::uint32_t colour) {
  // Keeps the upper five bits of each channel: 0x00FF8040 gives red 31, green 16, blue 8, packed
  // as 0x7E08. The top byte of the colour falls away.
  return static_cast<std::uint16_t>(((colour >> 19) & 0x1F) << 10 | ((colour >> 11) & 0x1F) << 5 |
                                    ((colour >> 3) & 0x1F));
}

// The colour of picture row `row` of `rows` from top to bottom.
std::uint32_t Blend(std::uint32_t top, std::uint32_t bottom, int row, int rows) {
  // Each channel is interpolated apart, so no carry runs into its neighbour. Row 0 gives the top
  // colour and the last row exactly the bottom one. From 0 to 255 over 5 rows, row 2 gives 255 * 2
  // / 4 = 127, the fraction dropped. A single row divides by 1 and shows the top colour.
  std::uint32_t colour = 0;
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((top >> shift) & 0xFF);
    const int b = static_cast<int>((bottom >> shift) & 0xFF);
    colour |= static_cast<std::uint32_t>(a + (b - a) * row / (rows > 1 ? rows - 1 : 1)) << shift;
  }
  return colour;
}

// Returns a pointer into the caller's text, not a copy. A path without a backslash comes back
// whole.
const char* LastComponent(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash != nullptr ? slash + 1 : path;
}

// ---------------------------------------------------------------------------
// The dialog

WallpaperChoice* Choice(HWND dialog) { return reinterpret_cast<WallpaperChoice*>(GetWindowLongA(dialog, GWL_USERDATA)); }

// Shifts of 16, 8 and 0 take red, green and blue. Without the flag, the first edit written would
// make ColourEdited read a half-filled column and store a mixed colour.
void FillColumn(HWND dialog, const int (&edits)[3], std::uint32_t colour) {
  gUpdating = true;
  for (int k = 0; k < 3; ++k) SetDlgItemInt(dialog, edits[k], (colour >> (16 - 8 * k)) & 0xFF, FALSE);
  gUpdating = false;
}

// The reverse of FillColumn. An edit without a readable number counts as 0, and the mask keeps a
// large value from spilling into the next channel.
std::uint32_t ReadColumn(HWND dialog, const int (&edits)[3]) {
  std::uint32_t colour = 0;
  for (int k = 0; k < 3; ++k) colour |= (GetDlgItemInt(dialog, edits[k], nullptr, FALSE) & 0xFF) << (16 - 8 * k);
  return colour;
}

// The two kinds exclude each other: a bitmap greys the six edits and both colour buttons, a
// gradient greys the file button.
void EnableForKind(HWND dialog, bool isBitmap) {
  for (const int* column : {kTopEdits, kBottomEdits})
    for (int k = 0; k < 3; ++k) EnableWindow(GetDlgItem(dialog, column[k]), isBitmap ? FALSE : TRUE);
  EnableWindow(GetDlgItem(dialog, wallpaperdlg::kPickTop), isBitmap ? FALSE : TRUE);
  EnableWindow(GetDlgItem(dialog, wallpaperdlg::kPickBottom), isBitmap ? FALSE : TRUE);
  EnableWindow(GetDlgItem(dialog, wallpaperdlg::kChooseFile), isBitmap ? TRUE : FALSE);
}

// Draws from the dialog's working copy, so the preview shows colours that are not yet applied to
// the room. The rectangle shrinks by 2 on each side to leave the frame's border visible.
void DrawPreview(HWND dialog) {
  const WallpaperChoice* choice = Choice(dialog);
  HWND frame = GetDlgItem(dialog, wallpaperdlg::kPreview);
  if (choice == nullptr || frame == nullptr) return;
  // The frame paints itself first, then the gradient goes over it.
  UpdateWindow(frame);
  RECT client{};
  GetClientRect(frame, &client);
  InflateRect(&client, -2, -2);
  HDC dc = GetDC(frame);
  gradientFillDCVertical(dc, &client, choice->top, choice->bottom);
  ReleaseDC(frame, dc);
}

// The preview's frame paints itself, then the gradient goes over it: the
// gradient shows whenever the frame is painted, first showing included.
WNDPROC gPreviewBase = nullptr;

// Installed over the preview control by InitDialog. DefWindowProcA stands in while gPreviewBase is
// null, since SetWindowLongA installs this procedure before its result, the old one, can be
// stored.
LRESULT CALLBACK PreviewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = gPreviewBase != nullptr ? CallWindowProcA(gPreviewBase, window, message, wParam, lParam)
                                                 : DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_PAINT) DrawPreview(GetParent(window));
  return result;
}

// Runs on each change of a colour edit: corrects the text, stores the whole column in the working
// copy and asks for a new preview. Typing 300 leaves 255 in the edit.
void ColourEdited(HWND dialog, int id) {
  if (gUpdating) return;
  char text[16] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  int value = 0;
  if (wallpaperCorrectComponent(text, &value)) {
    gUpdating = true;
    SetDlgItemInt(dialog, id, static_cast<UINT>(value), FALSE);
    gUpdating = false;
    // The corrected text is selected so that the next digit typed replaces it; an emptied edit
    // turns into a selected "0".
    SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1);
  }
  WallpaperChoice* choice = Choice(dialog);
  // Even distances from kTopRed belong to the top column: 5292 - 5288 = 4 is top blue, 5291 - 5288
  // = 3 is bottom green.
  const bool top = (id - wallpaperdlg::kTopRed) % 2 == 0;
  (top ? choice->top : choice->bottom) = ReadColumn(dialog, top ? kTopEdits : kBottomEdits);
  // Posted rather than sent, so the preview is drawn after the edit has finished this
  // notification.
  PostMessageA(dialog, wallpaperdlg::kRedrawPreview, 1, 0);
}

void PickColour(HWND dialog, bool top) {
  WallpaperChoice* choice = Choice(dialog);
  unsigned colour = top ? choice->top : choice->bottom;
  // Cancelling the colour dialog leaves both the working copy and the edits as they were.
  if (colorSelect(dialog, &colour) == 0) return;
  (top ? choice->top : choice->bottom) = colour & 0xFFFFFF;
  PostMessageA(dialog, wallpaperdlg::kRedrawPreview, 1, 0);
  FillColumn(dialog, top ? kTopEdits : kBottomEdits, colour);
}

// The file chooser in the wallpaper folder; a picture of fewer than 5 bits
// per pixel, or one that cannot be read at all, is refused and the old
// choice kept.
void ChooseFile(HWND dialog) {
  // The chooser's folder is not tied to this dialog, so it is copied first and put back at the
  // end, on cancel and refusal as well.
  const std::string savedFolder = GetCommonFileDlgPath();
  SetCommonFileDlgPath(envGetWallpaperPath());
  char name[MAX_PATH] = "";
  char folder[MAX_PATH] = "";
  if (DoFileSelectDlg(hInstApp, dialog, name, folder, choosermode::kOpen, kBitmapFileKind, 1, nullptr, nullptr, 0) !=
      0) {
    const std::string path = std::string(folder) + "\\" + name;
    if (!wallpaperFileAccepted(path.c_str())) {
      QVMessageBoxWithParent(getStringResource(wallpaperdlg::kLowColourString), MB_ICONEXCLAMATION | MB_OK, dialog);
    } else {
      // The working copy takes the path only after the file was accepted. The room's own image is
      // not reloaded until roomSelectWallpaper sees the OK.
      std::snprintf(Choice(dialog)->path, sizeof Choice(dialog)->path, "%s", path.c_str());
      SetDlgItemTextA(dialog, wallpaperdlg::kFileName, name);
    }
  }
  SetCommonFileDlgPath(savedFolder);
}

}  // namespace

// The bit depth must be read before dibDelete releases the header. A null path or an unreadable
// file yields false.
bool wallpaperFileAccepted(const char* path) {
  BITMAPINFOHEADER* image = path != nullptr ? dibReadFile(path) : nullptr;
  const bool accepted = image != nullptr && image->biBitCount >= kLowestBitCount;
  dibDelete(image);
  return accepted;
}

namespace {

// The record is attached first because DrawPreview and ColourEdited fetch it from the window. The
// edits are then filled through FillColumn, which keeps their notifications from being taken for
// user input.
INT_PTR InitDialog(HWND dialog, WallpaperChoice* choice) {
  SetWindowLongA(dialog, GWL_USERDATA, reinterpret_cast<LONG_PTR>(choice));
  SetDlgItemTextA(dialog, wallpaperdlg::kFileName, LastComponent(choice->path));
  FillColumn(dialog, kTopEdits, choice->top);
  FillColumn(dialog, kBottomEdits, choice->bottom);
  const bool isBitmap = choice->isBitmap != 0;
  CheckRadioButton(dialog, wallpaperdlg::kGradient, wallpaperdlg::kBitmap,
                   isBitmap ? wallpaperdlg::kBitmap : wallpaperdlg::kGradient);
  EnableForKind(dialog, isBitmap);
  centerWindowInParent(dialog, hWndApp);
  if (HWND preview = GetDlgItem(dialog, wallpaperdlg::kPreview)) {
    gPreviewBase = reinterpret_cast<WNDPROC>(
        SetWindowLongA(preview, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&PreviewProcedure)));
  }
  return TRUE;
}

// Path and colours are stored as they change, but the kind is read from the radio buttons at OK.
// EndDialog's 1 is what roomSelectWallpaper takes as acceptance; Cancel gives 0.
INT_PTR Command(HWND dialog, int id, int code) {
  switch (id) {
    case wallpaperdlg::kGradient:
    case wallpaperdlg::kBitmap:
      CheckRadioButton(dialog, wallpaperdlg::kGradient, wallpaperdlg::kBitmap, id);
      EnableForKind(dialog, id == wallpaperdlg::kBitmap);
      return TRUE;
    case wallpaperdlg::kPickTop:
    case wallpaperdlg::kPickBottom: PickColour(dialog, id == wallpaperdlg::kPickTop); return TRUE;
    case wallpaperdlg::kChooseFile: ChooseFile(dialog); return TRUE;
    case IDOK:
      Choice(dialog)->isBitmap = IsDlgButtonChecked(dialog, wallpaperdlg::kBitmap) == BST_CHECKED ? 1 : 0;
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default:
      // The six edits have consecutive ids, 5288 to 5293, so one range test covers both columns.
      if (code == EN_UPDATE && id >= wallpaperdlg::kTopRed && id <= wallpaperdlg::kBottomRed + 4) {
        ColourEdited(dialog, id);
        return TRUE;
      }
      return FALSE;
  }
}

}  // namespace

const char* roomDefaultWallpaperFile(int room) { return room >= 0 && room < 8 ? kDefaultFiles[room] : ""; }

// May run again on a room that has a wallpaper, as it does after a set change: the old image is
// released before the new one is loaded.
void initRoomWallpaper(const char* defaultFile, _ROOM* room) {
  if (room == nullptr) return;
  const std::string section = RoomSection(room->id);
  const std::string file = defaultFile != nullptr ? defaultFile : roomDefaultWallpaperFile(room->id);
  const std::string gradient = ReadLayoutText(section, "gradient", kDefaultGradient);
  unsigned top = 0;
  unsigned bottom = 0xFFFFFF;
  // %x accepts the 0x prefix. Colours that do not scan keep their presets: a text of "FF" alone
  // gives top 0xFF and leaves bottom white.
  std::sscanf(gradient.c_str(), "%x %x", &top, &bottom);
  room->gradientTop = top;
  room->gradientBottom = bottom;
  const std::string path = ReadLayoutText(section, "WallpaperFile", std::string(envGetWallpaperPath()) + "\\" + file);
  std::snprintf(room->wallpaperFile, sizeof room->wallpaperFile, "%s", path.c_str());
  // The comparison is exact and case-sensitive: a missing key means bitmap, any other text a
  // gradient.
  room->wallpaperIsBitmap = ReadLayoutText(section, "WallpaperType", "bitmap") == "bitmap" ? 1 : 0;
  dibDelete(room->wallpaper);
  // A bare file name is looked for in the wallpaper folder. The folder is added to the reading
  // path alone; the record keeps the text from the layout.
  std::string readFrom = room->wallpaperFile;
  if (readFrom.find('\\') == std::string::npos) readFrom = std::string(envGetWallpaperPath()) + "\\" + readFrom;
  room->wallpaper = WallpaperImage(readFrom.c_str(), room->wallpaperIsBitmap != 0);
}

BITMAPINFOHEADER* makeRoomWallpaper(_ROOM* room, const RECT* rect) {
  if (room == nullptr || rect == nullptr) return nullptr;
  // An inverted rectangle counts as empty. The image returned for it has no pixels to fill, and
  // roomApplyWallpaper discards it.
  const int width = std::max(0, static_cast<int>(rect->right - rect->left));
  const int height = std::max(0, static_cast<int>(rect->bottom - rect->top));
  if (room->wallpaperIsBitmap != 0 && room->wallpaper != nullptr) {
    BITMAPINFOHEADER* image = dibCreateWithColors(width, height, room->wallpaper->biBitCount);
    // An 8-bit image holds palette indices, which mean nothing without the source's palette;
    // deeper pictures carry their colours in the pixels.
    if (image != nullptr && room->wallpaper->biBitCount == 8) dibCopyPalette(image, room->wallpaper);
    if (image != nullptr && width > 0 && height > 0) dibTileRectDib(image, room->wallpaper);
    return image;
  }
  // Reached for gradients, and for a bitmap room whose record holds no image.
  BITMAPINFOHEADER* image = dibCreateWithColors(width, height, 16);
  if (image == nullptr || width == 0 || height == 0) return image;
  for (int row = 0; row < height; ++row) {
    const std::uint16_t pixel = Pixel555(Blend(room->gradientTop, room->gradientBottom, row, height));
    // The address is asked for anew on each row because DIB rows are padded to 4 bytes: 3 pixels
    // of 16 bits take 6 bytes but occupy 8.
    auto* pixels = reinterpret_cast<std::uint16_t*>(dibGetPixelAddress(image, 0, row));  // row 0 at the top
    std::fill(pixels, pixels + width, pixel);
  }
  return image;
}

// GradientFill wants 16-bit channels, so each byte moves to the upper half: 0xFF becomes 0xFF00.
// Inverted rectangles are refused, empty ones passed on.
BOOL gradientFillDCVertical(HDC dc, const RECT* rect, std::uint32_t top, std::uint32_t bottom) {
  if (dc == nullptr || rect == nullptr || rect->right - rect->left < 0 || rect->bottom - rect->top < 0) return FALSE;
  const auto channel = [](std::uint32_t colour, int shift) {
    return static_cast<COLOR16>(((colour >> shift) & 0xFF) << 8);
  };
  TRIVERTEX vertices[2] = {
      {rect->left, rect->top, channel(top, 16), channel(top, 8), channel(top, 0), 0},
      {rect->right, rect->bottom, channel(bottom, 16), channel(bottom, 8), channel(bottom, 0), 0},
  };
  GRADIENT_RECT mesh{0, 1};
  return GradientFill(dc, vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

// "300" gives 255 and true, "12a" and an empty text give 0 and true. "007" gives 7 and false, so
// the text stays as typed. Both pointers must be valid.
bool wallpaperCorrectComponent(const char* text, int* value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);  // out of range: the long's limit of that sign
  const bool isNumber = end != text && *end == '\0';
  if (!isNumber || number < 0) {
    *value = 0;
    return true;
  }
  *value = number > 255 ? 255 : static_cast<int>(number);
  return number > 255;
}

// The dialog works on a copy, so cancelling needs no undo. The picture is read again only when the
// path, compared without case, or the kind has changed; new colours alone take effect when
// roomApplyWallpaper builds the image.
INT_PTR roomSelectWallpaper(_ROOM* room) {
  if (room == nullptr) return 0;
  WallpaperChoice choice{};
  std::snprintf(choice.path, sizeof choice.path, "%s", room->wallpaperFile);
  choice.isBitmap = room->wallpaperIsBitmap;
  choice.top = room->gradientTop;
  choice.bottom = room->gradientBottom;
  if (qvDialogBoxParam(hInstApp, "WALLPAPER_SELECT", hWndApp, &wallpaperDlgProc, reinterpret_cast<LPARAM>(&choice),
                       0) != 1)
    return 0;
  room->gradientTop = choice.top;
  room->gradientBottom = choice.bottom;
  if (strcasecmp(choice.path, room->wallpaperFile) != 0 || choice.isBitmap != room->wallpaperIsBitmap) {
    std::snprintf(room->wallpaperFile, sizeof room->wallpaperFile, "%s", choice.path);
    room->wallpaperIsBitmap = choice.isBitmap;
    dibDelete(room->wallpaper);
    room->wallpaper = WallpaperImage(room->wallpaperFile, room->wallpaperIsBitmap != 0);
  }
  InvalidateRect(roomGetWindow(), nullptr, FALSE);
  return roomApplyWallpaper(room, 1);
}

INT_PTR CALLBACK wallpaperDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return InitDialog(dialog, reinterpret_cast<WallpaperChoice*>(lParam));
    case WM_ERASEBKGND: return fillDialogFace(dialog, reinterpret_cast<HDC>(wParam));
    case wallpaperdlg::kRedrawPreview:
      // Bit 0 of wParam asks for the gradient; the posts in ColourEdited and PickColour set it.
      if ((wParam & 1) != 0) DrawPreview(dialog);
      return TRUE;
    case kWindowClassQuery: return kMovableModal;
    case WM_COMMAND: return Command(dialog, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
  }
}
