/*
 * Loads bitmaps from resources, answers common keys, converts coordinates and mouse messages,
 * erases behind controls, fills rectangles and handles palettes. The functions mostly stand alone,
 * but guiEraseBehind places a child through guiControlRectWithinParent and has the parent paint
 * through SendMessageDirect, and both fill functions share FillWithSolidColour. Their results
 * differ in sense: the fills answer 0 for success, guiControlRectWithinParent and guiEraseBehind
 * 1.
 */
#include <cstring>
#include <vector>

#include "WinResources.h"
#include "WinInput.h"
#include "WinWindowCalls.h"
#include "cgui.h"
#include "dib.h"

// Redraws the frame too.

namespace {

constexpr UINT kLoginQuitCommand = 1639;
constexpr int kCommandKey = 0x5B;
constexpr UINT kFirstNonClientButton = 0xA0;
constexpr UINT kLastNonClientButton = 0xA9;
constexpr UINT kNonClientToClient = 0x160;
constexpr int kPaletteSize = 256;
constexpr WORD kPaletteVersion = 0x300;

bool KeyDown(int virtualKey) { return GetKeyState(virtualKey) < 0; }

// Draws the rectangle with a one-pixel solid pen and a solid brush of the
// colour: 0, or 1 when a pen, brush or the drawing failed.
int FillWithSolidColour(HDC dc, const RECT& rect, COLORREF colour) {
  const HPEN pen = CreatePen(PS_SOLID, 1, colour);
  const HBRUSH brush = CreateSolidBrush(colour);
  int failed = 1;
  if (pen != nullptr && brush != nullptr) {
    const HGDIOBJ previousPen = SelectObject(dc, pen);
    const HGDIOBJ previousBrush = SelectObject(dc, brush);
    // Rectangle leaves out the right and bottom edges, as FillRect does, and the pen has the
    // fill's colour, so no outline shows.
    failed = Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom) ? 0 : 1;
    // The old objects go back first, because a pen or brush must not be deleted while it is
    // selected into a DC.
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
  }
  if (brush != nullptr) DeleteObject(brush);
  if (pen != nullptr) DeleteObject(pen);
  return failed;
}

BOOL CALLBACK RedrawWindowOfInstance(HWND window, LPARAM instance) {
  if (GetWindowLongA(window, GWL_HINSTANCE) == instance) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  }
  return TRUE;
}

constexpr LONG kLargestSide = 32767;

// Whether the resource bytes hold a whole packed DIB the toolkit draws: a
// 40-byte header, a bottom-up image of 8, 16, 24 or 32 bits, its colour
// table and every pixel row.
bool HoldsWholeDib(const BITMAPINFOHEADER& header, DWORD size) {
  if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biWidth < 1 || header.biHeight < 1 ||
      header.biWidth > kLargestSide || header.biHeight > kLargestSide) {
    return false;
  }
  const unsigned int bitCount = header.biBitCount;
  if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
  // The product is taken in 64 bits: 32767 rows of 131068 bytes, the largest 32-bit image, exceed
  // a signed 32-bit integer.
  const std::uint64_t needed =
      dibHeaderAndTableSize(bitCount) + dibRowStride(bitCount, header.biWidth) * static_cast<std::uint64_t>(header.biHeight);
  return size >= needed;
}

}  // namespace

// The result points into the loaded resource itself, so the caller must not free it, and changes
// made to the pixels are seen by whoever loads the same resource again. Only the low 16 bits of
// the id are used. A resource that is missing, too short or in another format gives null.
BITMAPINFOHEADER* guiLoadDibRes(HINSTANCE module, std::uint32_t id) {
  const HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(static_cast<WORD>(id & 0xFFFF)), RT_BITMAP);
  if (resource == nullptr) return nullptr;
  void* data = LockResource(LoadResource(module, resource));
  const DWORD size = SizeofResource(module, resource);
  if (data == nullptr || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  auto* dib = static_cast<BITMAPINFOHEADER*>(data);
  if (!HoldsWholeDib(*dib, size)) return nullptr;
  // Skin images are converted in place, so their memory is made writable.
  MEMORY_BASIC_INFORMATION region{};
  DWORD previous = 0;
  if (VirtualQuery(data, &region, sizeof region) == sizeof region) {
    VirtualProtect(region.BaseAddress, size, PAGE_READWRITE, &previous);
  }
  return dib;
}

// Answers 1 for Tab alone. Arrow keys and Command+Q answer 0 even though a message is sent or
// posted for them.
int guiKeydownResponse(HWND window, UINT virtualKey, LPARAM) {
  if (virtualKey >= VK_LEFT && virtualKey <= VK_DOWN) {
    SendMessageA(window, WM_GETDLGCODE, 0, 0);
    return 0;
  }
  if (virtualKey == VK_TAB) {
    // With a zero lParam, WM_NEXTDLGCTL takes wParam as the direction, nonzero meaning the
    // previous control, so Shift+Tab steps backwards.
    const WPARAM previous = GetAsyncKeyState(VK_SHIFT) < 0 ? 1 : 0;
    SendMessageA(GetParent(window), WM_NEXTDLGCTL, previous, 0);
    return 1;
  }
  if (virtualKey == 'Q' && gWndToSendCmdQ != nullptr && KeyDown(kCommandKey)) {
    PostMessageA(gWndToSendCmdQ, WM_COMMAND, kLoginQuitCommand, 0);
  }
  return 0;
}

int guiControlRectWithinParent(HWND window, RECT* out) {
  if (window == nullptr || out == nullptr) return 0;
  GetWindowRect(window, out);
  const HWND parent = GetParent(window);
  // Without a parent the rectangle stays in screen coordinates.
  if (parent != nullptr) guiScreenRectToClient(parent, out);
  return 1;
}

// Walks up the parents until one reports that it erased the background, adding up the offsets on
// the way. With a zero origin and a control at (10, 20) in its parent, the window origin becomes
// (10, 20), so what the parent paints there lands at the DC's corner. If that parent declines and
// itself lies at (5, 5) in its own parent, the next try uses (15, 25).
int guiEraseBehind(HWND window, HDC dc, POINT origin) {
  if (window == nullptr || dc == nullptr) return 0;
  POINT at = origin;
  for (HWND child = window, parent = GetParent(window); parent != nullptr;
       child = parent, parent = GetParent(parent)) {
    RECT within{};
    guiControlRectWithinParent(child, &within);
    at.x += within.left;
    at.y += within.top;
    POINT previous{};
    SetWindowOrgEx(dc, at.x, at.y, &previous);
    const LRESULT erased = SendMessageDirect(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // Put back after each attempt, so the caller's DC keeps its origin whatever the outcome.
    SetWindowOrgEx(dc, previous.x, previous.y, nullptr);
    if (erased != 0) return 1;
    // Only a child window lets what lies under it show through.
    if ((GetWindowLongA(parent, GWL_STYLE) & WS_CHILD) == 0) return 0;
  }
  return 0;
}

void guiScreenRectToClient(HWND window, RECT* rect) {
  if (rect == nullptr) return;
  POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  ScreenToClient(window, &corners[0]);
  ScreenToClient(window, &corners[1]);
  *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

LRESULT SendMessageDirect(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The value may be a special handle instead of an address when the window's procedure is a
  // Unicode one, so it has to go through CallWindowProcA and must not be called directly.
  const auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC));
  if (procedure == nullptr) return 0;
  return CallWindowProcA(procedure, window, message, wParam, lParam);
}

LONG_PTR getWindowLongOffset(HWND window, int baseOffset, int index) {
  // The index counts four-byte slots: base offset 8 and index 3 read at offset 20.
  return GetWindowLongA(window, baseOffset + 4 * index);
}

LONG_PTR setWindowLongOffset(HWND window, int baseOffset, int index, LONG_PTR value) {
  return SetWindowLongA(window, baseOffset + 4 * index, value);
}

// Gives the position after the terminator, which is the next string where several are packed
// together. The text must be terminated, and an empty one moves on by one character.
const WCHAR* advancePastUnicodeStr(const WCHAR* text) {
  while (*text != 0) ++text;
  return text + 1;
}

// Keeps the low byte of each character, so 0x0141 turns into 0x41. No terminator is written; the
// returned count tells the caller where the text ends, and the target must have room for that many
// bytes.
int strcpyFromUnicode(char* target, const WCHAR* text) {
  int count = 0;
  for (; text[count] != 0; ++count) target[count] = static_cast<char>(text[count] & 0xFF);
  return count;
}

// A message outside the button range keeps its number, but wParam and lParam are rewritten all the
// same, so lParam must hold screen coordinates on entry.
void convertNCMouseMessageToNonNC(HWND window, UINT* message, WPARAM* wParam, LPARAM* lParam) {
  if (*message >= kFirstNonClientButton && *message <= kLastNonClientButton) *message += kNonClientToClient;
  WPARAM keys = 0;
  if (KeyDown(VK_CONTROL)) keys |= MK_CONTROL;
  if (KeyDown(VK_LBUTTON)) keys |= MK_LBUTTON;
  if (KeyDown(VK_RBUTTON)) keys |= MK_RBUTTON;
  if (KeyDown(VK_MBUTTON)) keys |= MK_MBUTTON;
  if (KeyDown(VK_SHIFT)) keys |= MK_SHIFT;
  *wParam = keys;
  // The signed casts keep points left of or above the primary monitor negative: 0xFFF6 is -10, not
  // 65526.
  POINT point{static_cast<std::int16_t>(*lParam & 0xFFFF), static_cast<std::int16_t>((*lParam >> 16) & 0xFFFF)};
  ScreenToClient(window, &point);
  *lParam = static_cast<LPARAM>((static_cast<DWORD>(point.y & 0xFFFF) << 16) | static_cast<DWORD>(point.x & 0xFFFF));
}

int guiFillRectUsingColorref(HDC dc, const RECT* rect, COLORREF colour) {
  if (dc == nullptr || rect == nullptr) return 1;
  return FillWithSolidColour(dc, *rect, colour);
}

int guiFillRectUsingBrush(HDC dc, const RECT* rect, HBRUSH brush) {
  if (dc == nullptr || rect == nullptr || brush == nullptr) return 1;
  LOGBRUSH description{};
  if (GetObjectA(brush, sizeof description, &description) == 0) return 1;
  if (description.lbStyle == BS_SOLID) return FillWithSolidColour(dc, *rect, description.lbColor);
  return Wyndle::FillRect(dc, rect, brush) ? 0 : 1;
}

void guiInvalidateWholeApp(HWND window) {
  // EnumWindows visits top-level windows; their children are reached through RDW_ALLCHILDREN.
  EnumWindows(RedrawWindowOfInstance, GetWindowLongA(window, GWL_HINSTANCE));
}

HPALETTE guiSelRealizeAppPalette(HDC dc, HINSTANCE, HPALETTE palette) {
  const HPALETTE previous = SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
  // The caller needs this palette to select it back into the DC when done.
  return previous;
}

// Expects a DC with a DIB section selected, since SetDIBColorTable writes to that bitmap's table.
// Entries the palette lacks stay black.
void guiSetPaletteColorTableToDIBSection(HDC memoryDC, HPALETTE palette) {
  PALETTEENTRY entries[kPaletteSize]{};
  GetPaletteEntries(palette, 0, kPaletteSize, entries);
  RGBQUAD table[kPaletteSize]{};
  for (int index = 0; index < kPaletteSize; ++index) {
    table[index] = RGBQUAD{entries[index].peBlue, entries[index].peGreen, entries[index].peRed, 0};
  }
  SetDIBColorTable(memoryDC, 0, kPaletteSize, table);
}

HPALETTE guiClonePalette(HPALETTE palette) {
  if (palette == nullptr) return nullptr;
  // LOGPALETTE already contains one entry, hence room for 255 more. The clone has 256 entries even
  // if the source has fewer, and the caller owns it.
  std::vector<std::uint8_t> storage(sizeof(LOGPALETTE) + (kPaletteSize - 1) * sizeof(PALETTEENTRY));
  auto* copy = reinterpret_cast<LOGPALETTE*>(storage.data());
  copy->palVersion = kPaletteVersion;
  copy->palNumEntries = kPaletteSize;
  GetPaletteEntries(palette, 0, kPaletteSize, copy->palPalEntry);
  return CreatePalette(copy);
}
