// "CGUIStatic": a text over the parent's background in the skin's static
// colours, a skin image whose index 0xFF lets the background through, or a
// text rendered into a DIB by the glyph renderer.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "WinControls.h"
#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "ctt_main.h"
#include "dib.h"
#include "dib_copy.h"
#include "dib_display.h"
#include "skinned_edit.h"

// Paints a static control of one of three kinds: text, an image, or text turned into an image by a
// glyph builder. The state lives in the window's own values: GWL_USERDATA holds a heap copy of the
// text or kNoTextCopy, and other slots hold the image, the flag that the static frees it, and the
// builder. WM_CREATE, WM_SETTEXT and kStaticSetImage change these values; OnPaint reads them and
// lays the result over the parent's background. A paint that draws nothing is reported to the
// parent by WM_COMMAND. OnDestroy gives back the text, an owned image and the builder.
WNDPROC StaticWndProc = nullptr;

namespace {

constexpr int kStaticExtraBytes = 18;
// Stands in GWL_USERDATA for a static that paints an image. Null there means something else: a
// text static that has no text.
constexpr LONG_PTR kNoTextCopy = -1;
constexpr UINT kRedrawAll = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_UPDATENOW;
constexpr UINT kRedrawImage = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_UPDATENOW;
constexpr std::uint32_t kRenderedFill = 0xFB;
constexpr int kDefaultWeight = 400;
constexpr COLORREF kUnerasedBackground = 0xFFFFFF;

LONG_PTR Style(HWND window) { return GetWindowLongA(window, GWL_STYLE); }
bool IsImageStatic(HWND window) { return (Style(window) & kStaticImage) != 0; }
bool IsRenderedStatic(HWND window) { return (Style(window) & kStaticRendered) != 0; }

char* TextCopy(HWND window) {
  const LONG_PTR value = GetWindowLongA(window, GWL_USERDATA);
  // The marker is turned into null, so callers can delete or test the result without taking -1 for
  // an address.
  return value == kNoTextCopy ? nullptr : reinterpret_cast<char*>(value);
}

void ReplaceTextCopy(HWND window, const char* text) {
  // The old copy goes first, so text must not point into it. OnGetText keeps to this by handing
  // out characters, never the pointer.
  delete[] TextCopy(window);
  char* copy = nullptr;
  if (text != nullptr) {
    const std::size_t length = std::strlen(text);
    copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
  }
  SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(copy));
}

BITMAPINFOHEADER* ImageOf(HWND window) {
  return reinterpret_cast<BITMAPINFOHEADER*>(GetWindowLongA(window, kStaticImageValue));
}

CTTBUILDSTRUCT* BuilderOf(HWND window) {
  return reinterpret_cast<CTTBUILDSTRUCT*>(GetWindowLongA(window, kStaticBuilderValue));
}

void PutInPaletteForm(BITMAPINFOHEADER* image) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (image != nullptr && defaults != nullptr && defaults->paletteIndexFlag != 0) dibColorsToIndices(image);
}

// Replaces the image; the old one is freed when the static owned it.
void SetImage(HWND window, BITMAPINFOHEADER* image, bool owned) {
  // The old image is freed before its slot is overwritten. The image already held must therefore
  // not be passed in again while the static owns it, or the slot would keep a freed one.
  if (GetWindowLongA(window, kStaticOwnsImageValue) != 0) dibDelete(ImageOf(window));
  SetWindowLongA(window, kStaticImageValue, reinterpret_cast<LONG_PTR>(image));
  SetWindowLongA(window, kStaticOwnsImageValue, owned && image != nullptr ? 1 : 0);
}

// The renderer leaves index 0 where no glyph is; the static shows the
// parent's background there, through its transparent index.
void ClearRenderedBackground(BITMAPINFOHEADER* rendered) {
  if (rendered == nullptr || rendered->biBitCount != 8) return;
  for (int y = 0; y < std::abs(rendered->biHeight); ++y) {
    for (int x = 0; x < rendered->biWidth; ++x) {
      std::uint8_t* pixel = dibGetPixelAddress(rendered, x, y);
      if (pixel != nullptr && *pixel == 0) *pixel = static_cast<std::uint8_t>(kStaticTransparentIndex);
    }
  }
}

// The caption rendered by the builder, fitted to the window's size.
BITMAPINFOHEADER* Render(HWND window, const char* text) {
  CTTBUILDSTRUCT* builder = BuilderOf(window);
  if (builder == nullptr || text == nullptr || *text == 0) return nullptr;
  const int width = builder->rect.right - builder->rect.left;
  const int height = builder->rect.bottom - builder->rect.top;
  BITMAPINFOHEADER* rendered = cttBuilderStringParagraph(builder, text, std::max(width, 1));
  tagSIZE size{};
  // A picture larger than the window in either direction is resized to the full window size: 120
  // by 20 for a window of 100 by 30 is asked for as 100 by 30. A smaller one keeps its size.
  if (rendered != nullptr && dibGetDibDimensions(rendered, &size) && (size.cx > width || size.cy > height)) {
    BITMAPINFOHEADER* fitted = cttResizeDib(rendered, std::max(width, 1), std::max(height, 1));
    cttFreeDib(rendered);
    rendered = fitted;
  }
  ClearRenderedBackground(rendered);
  return rendered;
}

void CreateRenderedStatic(HWND window, const CREATESTRUCTA& create) {
  CTTBUILDSTRUCT* builder = cttCreateBuildStruct();
  if (builder == nullptr) return;  // left as a text static
  // The builder keeps the size given at creation, and Render fits later texts to it. A static 20
  // high asks for a font of 19 and a pattern of 40 by 40.
  builder->rect = RECT{0, 0, create.cx, create.cy};
  if (const HFONT font = cttSetBuilderFont(builder, "Courier New", 0, create.cy - 1, kDefaultWeight, 0, 0, 0)) {
    DeleteObject(font);
  }
  cttSetBuilderCharDib(builder, 2 * create.cy, 2 * create.cy, kRenderedFill);
  SetWindowLongA(window, kStaticBuilderValue, reinterpret_cast<LONG_PTR>(builder));
  SetWindowLongA(window, GWL_USERDATA, kNoTextCopy);
  SetImage(window, Render(window, create.lpszName), true);
}

LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
  if (IsImageStatic(window)) {
    const CCDEFAULTDATA* defaults = ccGetDefaultData();
    // The control id doubles as the resource id of the image. The static does not own what is
    // loaded here, so SetImage will not free it later.
    BITMAPINFOHEADER* image =
        defaults != nullptr ? guiLoadDibRes(defaults->imageModule, static_cast<std::uint32_t>(GetDlgCtrlID(window)))
                            : nullptr;
    PutInPaletteForm(image);
    SetImage(window, image, false);
    SetWindowLongA(window, GWL_USERDATA, kNoTextCopy);
  } else if (IsRenderedStatic(window) && create != nullptr) {
    CreateRenderedStatic(window, *create);
  }
  // A rendered static whose builder could not be made also lands here and becomes a text static.
  // Without a caption the user data stays 0, and OnPaint draws only the background.
  if (!IsImageStatic(window) && BuilderOf(window) == nullptr) {
    if (create == nullptr || create->lpszName == nullptr) return 0;
    ReplaceTextCopy(window, create->lpszName);
  }
  return DefWindowProcA(window, WM_CREATE, wParam, lParam);
}

LRESULT OnDestroy(HWND window, WPARAM wParam, LPARAM lParam) {
  delete[] TextCopy(window);
  SetWindowLongA(window, GWL_USERDATA, 0);
  // SetImage with null frees an owned image and clears its slots. The text and builder slots are
  // zeroed too, so a late message finds null values rather than freed memory.
  SetImage(window, nullptr, false);
  if (CTTBUILDSTRUCT* builder = BuilderOf(window)) cttFreeBuildStruct(builder);
  SetWindowLongA(window, kStaticBuilderValue, 0);
  return DefWindowProcA(window, WM_DESTROY, wParam, lParam);
}

LRESULT OnSetText(HWND window, LPARAM lParam) {
  const auto* text = reinterpret_cast<const char*>(lParam);
  if (text == nullptr) return 0;
  if (BuilderOf(window) != nullptr) {
    SetImage(window, Render(window, text), true);
  } else {
    // An image static so becomes a text static.
    if (GetWindowLongA(window, GWL_USERDATA) == kNoTextCopy) SetWindowLongA(window, GWL_USERDATA, 0);
    SetImage(window, nullptr, false);
    ReplaceTextCopy(window, text);
  }
  RedrawWindow(window, nullptr, nullptr, kRedrawAll);
  return 0;
}

// The copy ends within the buffer, always terminated; the length copied.
LRESULT OnGetText(HWND window, WPARAM wParam, LPARAM lParam) {
  // While kNoTextCopy is set there is no text, so the answer is 0 and the buffer stays unwritten.
  // "Volume" into a buffer of 4 gives "Vol" and the answer 3.
  const char* text = TextCopy(window);
  auto* buffer = reinterpret_cast<char*>(lParam);
  if (text == nullptr || buffer == nullptr || wParam == 0) return 0;
  const std::size_t length = std::min<std::size_t>(std::strlen(text), wParam - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = 0;
  return static_cast<LRESULT>(length);
}

// A memory context of the size holding what the parent paints behind the
// static there.
struct BackgroundPicture {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
};

BackgroundPicture ParentBackground(HWND window, HDC like, int width, int height) {
  BackgroundPicture picture;
  picture.dc = CreateCompatibleDC(like);
  // The bitmap is made to match the paint DC, not the new memory DC: a fresh memory DC holds a
  // one-bit bitmap, and a bitmap made to match that would be monochrome.
  picture.bitmap = CreateCompatibleBitmap(like, width, height);
  picture.old = SelectObject(picture.dc, picture.bitmap);
  // A parent that erases nothing shows the window layer's white.
  const RECT all{0, 0, width, height};
  guiFillRectUsingColorref(picture.dc, &all, kUnerasedBackground);
  guiEraseBehind(window, picture.dc, POINT{0, 0});
  return picture;
}

void Release(BackgroundPicture& picture) {
  SelectObject(picture.dc, picture.old);
  DeleteObject(picture.bitmap);
  DeleteDC(picture.dc);
}

// A 24-bit DIB of the parent's background behind the static's top-left
// corner.
BITMAPINFOHEADER* BackgroundDib(HWND window, HDC dc, int width, int height) {
  BITMAPINFOHEADER* work = dibCreateWithColors(width, height, 24);
  if (work == nullptr) return nullptr;
  BackgroundPicture picture = ParentBackground(window, dc, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF colour = Wyndle::GetPixel(picture.dc, x, y);
      std::uint8_t* pixel = dibGetPixelAddress(work, x, y);
      // COLORREF keeps red in its low byte, while a 24-bit DIB stores blue first: 0x00332211 is
      // written as the hex bytes 33, 22, 11.
      pixel[0] = static_cast<std::uint8_t>(colour >> 16);
      pixel[1] = static_cast<std::uint8_t>(colour >> 8);
      pixel[2] = static_cast<std::uint8_t>(colour);
    }
  }
  Release(picture);
  return work;
}

// An 8-bit image in palette-relative form holds palette indices where its
// colour table was: a copy with the colours of the game's palette put back,
// so that it can be laid over a 24-bit background. Null for any other
// image, which is copied as it is.
bool InPaletteForm(BITMAPINFOHEADER* image) {
  if (image->biBitCount != 8) return false;
  const auto* words = reinterpret_cast<const std::uint8_t*>(dibColorTable(image));
  for (std::uint16_t index = 0; index < 256; ++index) {
    // In palette form each entry is two bytes holding its own index, so 3 is looked for at byte 6.
    // One mismatch means the table holds real colours.
    if (std::memcmp(words + 2 * index, &index, 2) != 0) return false;
  }
  return true;
}

BITMAPINFOHEADER* WithPaletteColours(BITMAPINFOHEADER* image) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  // The caller frees the copy. On null, whether the image needs no change or the palette cannot be
  // read, PaintImage uses the image itself.
  if (defaults == nullptr || defaults->palette == nullptr || !InPaletteForm(image)) return nullptr;
  PALETTEENTRY entries[256]{};
  if (GetPaletteEntries(defaults->palette, 0, 256, entries) == 0) return nullptr;
  BITMAPINFOHEADER* copy = dibDuplicate(image);
  if (copy == nullptr) return nullptr;
  RGBQUAD* table = dibColorTable(copy);
  for (int index = 0; index < 256; ++index) {
    table[index] = RGBQUAD{entries[index].peBlue, entries[index].peGreen, entries[index].peRed, 0};
  }
  return copy;
}

// The image over the parent's background: index 0xFF stays transparent.
bool PaintImage(HWND window, HDC dc, const RECT& client) {
  BITMAPINFOHEADER* image = ImageOf(window);
  tagSIZE size{};
  if (image == nullptr || !dibGetDibDimensions(image, &size)) return false;
  // The image is clipped, not scaled: 80 by 40 in a client area of 60 by 50 paints 60 by 40.
  const int width = std::min<int>(size.cx, client.right), height = std::min<int>(size.cy, client.bottom);
  if (width <= 0 || height <= 0) return false;
  if (const HWND parent = GetParent(window)) {
    SendMessageA(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
  }
  BITMAPINFOHEADER* work = BackgroundDib(window, dc, width, height);
  if (work == nullptr) return false;
  BITMAPINFOHEADER* coloured = WithPaletteColours(image);
  dibTransCopyDIB(work, coloured != nullptr ? coloured : image, 0, 0, 0, 0, width, height, kStaticTransparentIndex);
  dibDelete(coloured);
  dibDisplay(dc, 0, 0, width, height, 0, 0, work);
  dibDelete(work);
  return true;
}

bool PaintText(HWND window, HDC dc, const RECT& client) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults != nullptr && defaults->palette != nullptr) SelectPalette(dc, defaults->palette, FALSE);
  // The background is painted before the text is looked at, because WM_ERASEBKGND paints nothing.
  // A false answer below can therefore still mean that the background was drawn.
  if (client.right > 0 && client.bottom > 0) {
    BackgroundPicture picture = ParentBackground(window, dc, client.right, client.bottom);
    BitBlt(dc, 0, 0, client.right, client.bottom, picture.dc, 0, 0, SRCCOPY);
    Release(picture);
  }
  SetBkMode(dc, TRANSPARENT);
  const char* text = TextCopy(window);
  if (text == nullptr || *text == 0 || defaults == nullptr) return false;
  const LONG_PTR style = Style(window);
  const UINT alignment = (style & SS_CENTER) != 0 ? DT_CENTER : (style & SS_RIGHT) != 0 ? DT_RIGHT : 0;
  const COLORREF colour = IsWindowEnabled(window) ? defaults->edit.staticTextColour : defaults->disabledStaticColour;
  if (colour == static_cast<COLORREF>(-1)) return false;
  SetTextColor(dc, colour);
  if (defaults->controlFont != nullptr) SelectObject(dc, defaults->controlFont);
  RECT box = client;
  Wyndle::OffsetRect(&box, alignment == 0 ? 1 : 0, 1);
  DrawTextA(dc, text, -1, &box, alignment | DT_WORDBREAK);
  return true;
}

LRESULT OnPaint(HWND window) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  // The user data decides, not the style, since OnSetText can turn an image static into a text one
  // while its style bits stay.
  const bool drawn = GetWindowLongA(window, GWL_USERDATA) == kNoTextCopy ? PaintImage(window, dc, client)
                                                                          : PaintText(window, dc, client);
  EndPaint(window, &paint);
  if (!drawn) {
    if (const HWND parent = GetParent(window)) {
      const auto id = static_cast<DWORD>(GetDlgCtrlID(window)) & 0xFFFF;
      // The notice goes out after EndPaint, with its code in the high word: 0x100 from control 7
      // makes 0x01000007.
      SendMessageA(parent, WM_COMMAND, static_cast<WPARAM>((static_cast<DWORD>(kStaticDrewNothing) << 16) | id),
                   reinterpret_cast<LPARAM>(window));
    }
  }
  return 0;
}

bool HasSkinnedFrame(HWND window) {
  return (Style(window) & WS_BORDER) != 0 ||
         (GetWindowLongA(window, GWL_EXSTYLE) & (kSkinnedBorder | kEditSkinnedBar)) != 0;
}

// Follows the same choice between callback and skin as edPaintSkinnedBorder, so that the client
// area and the painted border agree.
int BorderWidth() {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults == nullptr) return 0;
  return defaults->borderCallback != nullptr ? defaults->callbackBorderWidth : defaults->edit.borderWidth;
}

LRESULT OnNcCalcSize(HWND window, WPARAM wParam, LPARAM lParam) {
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (!HasSkinnedFrame(window) || rect == nullptr) return DefWindowProcA(window, WM_NCCALCSIZE, wParam, lParam);
  const int border = BorderWidth();
  rect->left += border;
  rect->top += border;
  rect->right = std::max(rect->left, rect->right - border);
  rect->bottom = std::max(rect->top, rect->bottom - border);
  return 0;
}

void PaintBorder(HWND window) {
  if (HasSkinnedFrame(window)) edPaintSkinnedBorder(window);
}

LRESULT OnSetImage(HWND window, LPARAM lParam) {
  if (!IsImageStatic(window)) return 0;
  auto* image = reinterpret_cast<BITMAPINFOHEADER*>(lParam);
  if (image == nullptr) return 0;
  PutInPaletteForm(image);
  BITMAPINFOHEADER* old = ImageOf(window);
  // The old image goes back to the caller.
  SetWindowLongA(window, kStaticOwnsImageValue, 0);
  // From here the static owns the new image, while the old one, even one loaded at creation,
  // passes to the caller. The flag cleared above is what stops SetImage from freeing it.
  SetImage(window, image, true);
  SetWindowLongA(window, GWL_USERDATA, kNoTextCopy);
  RedrawWindow(window, nullptr, nullptr, kRedrawImage);
  return reinterpret_cast<LRESULT>(old);
}

// Changes the pattern for texts rendered later; the picture on show stays until the next
// WM_SETTEXT. With -1 and a DIB the builder takes that DIB over. Otherwise the low byte of wParam
// fills a square, 38 by 38 for a builder height of 19.
LRESULT OnSetPattern(HWND window, WPARAM wParam, LPARAM lParam) {
  CTTBUILDSTRUCT* builder = BuilderOf(window);
  if (builder == nullptr) return 0;
  auto* pattern = reinterpret_cast<BITMAPINFOHEADER*>(lParam);
  if (static_cast<int>(wParam) == -1 && pattern != nullptr) {
    cttFreeDib(builder->pattern);
    builder->pattern = pattern;
    return 1;
  }
  const int side = 2 * std::max(builder->height, 1);
  return cttSetBuilderCharDib(builder, side, side, static_cast<int>(wParam & 0xFF));
}

LRESULT OnSetFont(HWND window, WPARAM wParam, LPARAM lParam) {
  CTTBUILDSTRUCT* builder = BuilderOf(window);
  if (builder == nullptr) return 0;
  // The low word of wParam goes where creation passes the font height, and the high word where it
  // passes the weight: 0x02BC0018 asks for 24 and 700. The returned font only signals success, and
  // the next rendered text is the first to show the change.
  const HFONT font = cttSetBuilderFont(builder, reinterpret_cast<const char*>(lParam), 0,
                                       static_cast<int>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF),
                                       0, 0, 0);
  if (font == nullptr) return 0;
  DeleteObject(font);
  return 1;
}

}  // namespace

LRESULT CALLBACK CCStaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Claiming that the erase is done leaves the background to OnPaint, which draws it together
    // with the content.
    case WM_ERASEBKGND: return 1;
    case WM_CREATE: return OnCreate(window, wParam, lParam);
    case WM_DESTROY: return OnDestroy(window, wParam, lParam);
    case WM_SETTEXT: return OnSetText(window, lParam);
    case WM_GETTEXT: return OnGetText(window, wParam, lParam);
    case WM_PAINT: return OnPaint(window);
    case WM_NCCALCSIZE: return OnNcCalcSize(window, wParam, lParam);
    case WM_NCPAINT:
      PaintBorder(window);
      return 0;
    case kStaticSetImage: return OnSetImage(window, lParam);
    case kStaticDeleteImage:
      // A plain text static refuses. An image or rendered one drops its image, which is freed only
      // if owned, and no repaint is asked for here.
      if (!IsImageStatic(window) && BuilderOf(window) == nullptr) return 0;
      SetImage(window, nullptr, false);
      return 1;
    case kStaticSetPattern: return OnSetPattern(window, wParam, lParam);
    case kStaticSetFont: return OnSetFont(window, wParam, lParam);
    // Other messages go to DefWindowProcA. The system static's procedure, saved in StaticWndProc,
    // is not called here, so what it does for static styles and messages does not apply.
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

ATOM RegisterStatic(HINSTANCE instance) {
  WNDCLASSEXA record{};
  record.cbSize = sizeof record;
  if (!GetClassInfoExA(nullptr, "STATIC", &record)) return 0;
  StaticWndProc = record.lpfnWndProc;
  record.style |= CS_GLOBALCLASS;
  record.cbWndExtra += kStaticExtraBytes;
  record.hInstance = instance;
  record.hbrBackground = nullptr;
  record.lpfnWndProc = CCStaticWndProc;
  record.lpszClassName = "CGUIStatic";
  return RegisterClassExA(&record);
}
