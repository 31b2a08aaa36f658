/*
 * A set of mostly independent helpers over the window, drawing, file and resource calls. The state
 * kept between calls is the text buffer of each of the two string loaders. The rest work on
 * handles and records the caller passes in, and share a few private steps: one rectangle routine
 * serves both fills, and one pixel lookup serves both sides of the picture copy.
 */
#include "win32_helpers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Displays.h"
#include "MacWindows.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinFiles.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinKernel.h"
#include "WinMemory.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "game_memory.h"
#include "win_main.h"

namespace {

// This is a type name spelled as text, not the predefined numeric resource type.
constexpr const char* kDataResourceType = "RT_RCDATA";
constexpr const char* kReservedDeviceNames[] = {"CON",  "PRN",  "AUX",  "CLOCK$", "NUL",  "COM1", "COM2",
                                                "COM3", "COM4", "COM5", "COM6",   "COM7", "COM8", "COM9",
                                                "LPT1", "LPT2", "LPT3", "LPT4",   "LPT5", "LPT6", "LPT7",
                                                "LPT8", "LPT9"};
constexpr DWORD kOpenFileRecordSize = 96;
constexpr DWORD kFileBufferSize = 260;
constexpr DWORD kFileTitleSize = 512;
constexpr UINT kRedrawWholeWindow = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME;

char* LoadInto(char* buffer, HINSTANCE module, UINT id) {
  // Emptied first, so a string that fails to load leaves the empty text and not the previous one.
  buffer[0] = '\0';
  LoadStringA(module, id, buffer, static_cast<int>(kStringResourceBufferSize));
  return buffer;
}

RECT WindowRectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// How far a window centred on the desktop is kept from the top of the main
// display: the menu bar and the window's own title bar.
int DesktopTopInset(HWND window) {
  // No inset applies to a window without a platform window, or one lying mostly on a display other
  // than the main one.
  WindowRef platformWindow = Wyndle::GetWindowRef(window);
  if (platformWindow == nullptr) return 0;
  GDHandle device = nullptr;
  if (GetWindowGreatestAreaDevice(platformWindow, kWindowStructureRgn, &device, nullptr) != noErr ||
      device != GetMainDevice()) {
    return 0;
  }
  Rect titleBar{};
  const int titleHeight =
      GetWindowBounds(platformWindow, kWindowTitleBarRgn, &titleBar) == noErr ? titleBar.bottom - titleBar.top : 0;
  return GetMBarHeight() + titleHeight;
}

// Draws the rectangle with the pen and brush selected, the previous ones
// restored.
void DrawRectangle(HDC dc, const RECT& rect, HPEN pen, HBRUSH brush) {
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  const HGDIOBJ oldBrush = SelectObject(dc, brush);
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  // The old objects go back in before returning, so the caller can delete its pen and brush
  // straight away.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

}  // namespace

char* GetStringResource(HINSTANCE module, UINT id) {
  static char GetStringResource_szStringResource[kStringResourceBufferSize];
  return LoadInto(GetStringResource_szStringResource, module, id);
}

char* getStringResource(UINT id) {
  // Separate from the other loader's buffer, so one result of each can be used side by side.
  static char getStringResource_szStringResource[kStringResourceBufferSize];
  return LoadInto(getStringResource_szStringResource, hInstApp, id);
}

HANDLE openFile(LPCSTR path, DWORD access, DWORD disposition) {
  return CreateFileA(path, access, 0, nullptr, disposition, kGameFileFlags, nullptr);
}

int fileExists(LPCSTR path) {
  // The test is a real open, so a file that exists but cannot be opened for reading counts as
  // missing.
  const HANDLE file = openFile(path, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(file);
  return 1;
}

int isFileNameADOSDevice(LPCSTR name) {
  if (name == nullptr) return 0;
  // Takes the text up to the first dot, or all of it without one: "con.txt" becomes "CON" and
  // matches. A folder in front stays part of the text and prevents a match.
  std::string base(name, std::strcspn(name, "."));
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::toupper(c); });
  return std::find(std::begin(kReservedDeviceNames), std::end(kReservedDeviceNames), base) !=
                 std::end(kReservedDeviceNames)
             ? 1
             : 0;
}

HGLOBAL loadDataResource(HMODULE module, LPCSTR name) { return memResourceLoad(module, name, kDataResourceType); }

BITMAPINFOHEADER* loadDIBResource(HMODULE module, LPCSTR name) {
  const HRSRC found = FindResourceA(module, name, RT_BITMAP);
  if (found == nullptr) return nullptr;
  const HGLOBAL loaded = LoadResource(module, found);
  auto* dib = static_cast<BITMAPINFOHEADER*>(LockResource(loaded));
  if (dib != nullptr) {
    MEMORY_BASIC_INFORMATION region{};
    VirtualQuery(dib, &region, sizeof region);
    DWORD previous = 0;
    // Resource memory is normally mapped read-only; writing into the picture would fault without
    // this.
    VirtualProtect(dib, SizeofResource(module, found), PAGE_READWRITE, &previous);
  }
  FreeResource(found);
  return dib;
}

namespace {

// A negative height marks rows stored from the top down, so only its size counts here.
int DibHeight(const BITMAPINFOHEADER* dib) { return std::abs(static_cast<int>(dib->biHeight)); }

// The pixel (x, y) of a 24-bit bottom-up or top-down DIB.
const std::uint8_t* DibPixel(const BITMAPINFOHEADER* dib, int x, int y) {
  // Bottom-up pictures store the last row first: with height 10, y = 0 is stored row 9. Rows are
  // padded to 4 bytes, so a width of 5 takes 15 bytes and a stride of 16. The pixels are expected
  // right behind the header, with no colour table between.
  const int row = dib->biHeight > 0 ? DibHeight(dib) - 1 - y : y;
  const std::size_t stride = (static_cast<std::size_t>(dib->biWidth) * 3 + 3) & ~std::size_t{3};
  return reinterpret_cast<const std::uint8_t*>(dib) + dib->biSize + row * stride + x * 3;
}

}  // namespace

void composeKeyedDIB(BITMAPINFOHEADER* target, const BITMAPINFOHEADER* piece, int left, int top) {
  if (target == nullptr || piece == nullptr || target->biBitCount != 24 || piece->biBitCount != 24) return;
  for (int y = 0; y < DibHeight(piece); ++y) {
    // Cut pixel by pixel, so a piece may hang over any edge, and left and top may be negative.
    if (top + y < 0 || top + y >= DibHeight(target)) continue;
    for (int x = 0; x < piece->biWidth; ++x) {
      if (left + x < 0 || left + x >= target->biWidth) continue;
      const std::uint8_t* source = DibPixel(piece, x, y);
      // Bytes lie in the order blue, green, red; only exact magenta is left out, so a blended
      // shade of it would be copied.
      if (source[0] == 0xFF && source[1] == 0x00 && source[2] == 0xFF) continue;
      std::memcpy(const_cast<std::uint8_t*>(DibPixel(target, left + x, top + y)), source, 3);
    }
  }
}

void centerWindowInParent(HWND window, HWND parent) {
  const RECT own = WindowRectOf(window);
  if (parent == nullptr) parent = GetParent(window);
  const HWND desktop = GetDesktopWindow();
  const bool onDesktop = parent == nullptr || parent == desktop;
  const HWND reference = onDesktop ? desktop : parent;
  const bool isChild = (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0;
  RECT area{};
  // A child window is placed in its parent's client coordinates, so its area is the client
  // rectangle; other windows are placed on the screen and use the screen rectangle.
  if (!isChild || onDesktop) {
    area = WindowRectOf(reference);
    if (onDesktop) area.top += DesktopTopInset(window);
  } else {
    GetClientRect(reference, &area);
  }
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  // An area from 0 to 1000 and a window 300 wide give 500 - 150 = 350.
  int left = area.left + (area.right - area.left) / 2 - width / 2;
  int top = area.top + (area.bottom - area.top) / 2 - height / 2;
  // Only windows without a platform window are held to coordinates of 0 or more; the others may
  // get negative ones.
  if (Wyndle::GetWindowRef(window) == nullptr) {
    left = std::max(left, 0);
    top = std::max(top, 0);
  }
  Wyndle::MoveWindow(window, left, top, width, height, TRUE);
}

void initCommFileStruct(OPENFILENAMEA* record, HWND owner) {
  // These four pointers are saved over the clearing below, so they must hold valid values or null
  // before the call. The file buffer must have room for 260 characters and the title buffer for
  // 512, as those sizes are written into the record.
  LPCSTR filter = record->lpstrFilter;
  LPSTR file = record->lpstrFile;
  LPSTR title = record->lpstrFileTitle;
  LPCSTR extension = record->lpstrDefExt;
  *record = OPENFILENAMEA{};
  record->lStructSize = kOpenFileRecordSize;
  record->hwndOwner = owner;
  record->lpstrFilter = filter;
  record->lpstrFile = file;
  record->nMaxFile = kFileBufferSize;
  record->lpstrFileTitle = title;
  record->nMaxFileTitle = kFileTitleSize;
  record->Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  record->lpstrDefExt = extension;
}

int compare(const void* a, const void* b) {
  // The sorted elements are themselves text pointers, so each argument points to a pointer.
  return std::strcmp(*static_cast<const char* const*>(a), *static_cast<const char* const*>(b));
}

LONG_PTR setWindowLong(HWND window, int word, LONG_PTR value) { return SetWindowLongA(window, word * 4, value); }

LONG_PTR getWindowLong(HWND window, int word) { return GetWindowLongA(window, word * 4); }

HFONT createSimpleFont(LPCSTR face, int points, int weight, DWORD charset) {
  const HDC screen = GetDC(nullptr);
  const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A negative height asks for the height of the characters without the internal leading. 12
  // points at 96 pixels per inch give 12 × 96 / 72 = 16, passed as -16. The caller owns the font
  // and deletes it.
  return CreateFontA(-MulDiv(points, pixelsPerInch, 72), 0, 0, 0, weight, 0, 0, 0, charset, 0, 0, PROOF_QUALITY,
                     VARIABLE_PITCH, face);
}

int FillRectUsingBrush(HDC dc, const RECT* rect, HBRUSH brush) {
  LOGBRUSH logical{};
  // Reading the brush back also tests it: a handle that does not yield a full brush record is
  // refused.
  if (dc == nullptr || rect == nullptr || GetObjectA(brush, sizeof logical, &logical) != sizeof logical) return 1;
  // Patterned brushes have no single colour for an outline, so they take the plain fill, whose
  // nonzero success is turned into 0.
  if (logical.lbStyle != BS_SOLID) return Wyndle::FillRect(dc, rect, brush) != 0 ? 0 : 1;
  const HPEN pen = CreatePen(PS_SOLID, 1, logical.lbColor);
  if (pen == nullptr) return 1;
  DrawRectangle(dc, *rect, pen, brush);
  DeleteObject(pen);
  return 0;
}

int FillRectUsingRGB(HDC dc, const RECT* rect, COLORREF colour) {
  if (dc == nullptr || rect == nullptr) return 1;
  const HPEN pen = CreatePen(PS_SOLID, 1, colour);
  const HBRUSH brush = CreateSolidBrush(colour);
  // Drawing needs both objects, but either may exist alone, so each is deleted by its own test.
  const bool made = pen != nullptr && brush != nullptr;
  if (made) DrawRectangle(dc, *rect, pen, brush);
  if (pen != nullptr) DeleteObject(pen);
  if (brush != nullptr) DeleteObject(brush);
  return made ? 0 : 1;
}

void ClientRectToScreen(HWND window, RECT* rect) {
  // A RECT is four numbers in a row, left, top, right and bottom, and so can be read as two
  // points.
  auto* corners = reinterpret_cast<POINT*>(rect);
  ClientToScreen(window, &corners[0]);
  ClientToScreen(window, &corners[1]);
}

void ScreenRectToClient(HWND window, RECT* rect) {
  auto* corners = reinterpret_cast<POINT*>(rect);
  ScreenToClient(window, &corners[0]);
  ScreenToClient(window, &corners[1]);
}

int PartitionWithoutLeftover(int total, int parts, int index) {
  // This also refuses a parts count of 0 or less, since no index from 0 up is below it, and so
  // guards the division.
  if (total < 0 || index < 0 || index >= parts) return 0;
  // Later parts take the remainder: 10 in 3 parts gives 10/3 = 3, 11/3 = 3 and 12/3 = 4. The sum
  // is made in 64 bits so that it cannot overflow.
  return static_cast<int>((static_cast<long long>(total) + index) / parts);
}

int ListBox_EnsureVisible(HWND listBox, int index) {
  if (listBox == nullptr || index < 0 || index >= SendMessageA(listBox, LB_GETCOUNT, 0, 0)) return -1;
  const auto top = static_cast<int>(SendMessageA(listBox, LB_GETTOPINDEX, 0, 0));
  // An item above the top row becomes the top row itself.
  int newTop = index;
  if (index >= top) {
    const auto itemHeight = static_cast<int>(SendMessageA(listBox, LB_GETITEMHEIGHT, 0, 0));
    if (itemHeight < 1) return -1;
    RECT client{};
    GetClientRect(listBox, &client);
    // At least 1, so a box lower than one item still scrolls to it. One height is used for all
    // rows.
    const int visible = std::max(1, static_cast<int>(client.bottom - client.top) / itemHeight);
    // Puts the item on the last full row. With 6 rows visible and top 0, item 9 gives top 4, while
    // item 5 gives 0 and nothing moves.
    newTop = index - visible + 1;
    if (newTop <= top) return top;
  }
  if (SendMessageA(listBox, LB_SETTOPINDEX, static_cast<WPARAM>(newTop), 0) == LB_ERR) return -1;
  return top;
}

int IsAncestryIconic(HWND window) {
  for (HWND current = window; current != nullptr; current = GetParent(current)) {
    if (IsIconic(current)) return 1;
    // Stops at the first window that is not a child, after testing it, because its parent call
    // could give an owner instead.
    if ((GetWindowLongA(current, GWL_STYLE) & WS_CHILD) == 0) break;
  }
  return 0;
}

BOOL CALLBACK InvalidateWindowIfMine(HWND window, LPARAM module) {
  // The flags include all children, which the enumeration of top-level windows does not visit
  // itself.
  if (GetWindowLongA(window, GWL_HINSTANCE) == module) RedrawWindow(window, nullptr, nullptr, kRedrawWholeWindow);
  return TRUE;
}

void InvalidateWholeApp(HWND window) {
  const LONG_PTR module = GetWindowLongA(window, GWL_HINSTANCE);
  // Without a module there is nothing to match, and a 0 would pick out other windows that report
  // none.
  if (module == 0) return;
  EnumWindows(&InvalidateWindowIfMine, module);
}
