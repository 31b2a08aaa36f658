#include "btn_painting.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinDrawing.h"
#include "WinFonts.h"
#include "WinGDI.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "ctt_main.h"
#include "dib.h"
#include "dib_copy.h"
#include "dib_display.h"

namespace {

constexpr LONG kFocusedImageStyle = 0x80000;
constexpr std::uint32_t kMagentaKey = 0xFF00FF;
constexpr std::uint32_t kWhiteKey = 0xFFFFFF;
// What the window system shows in a window's content where nothing is
// drawn: under a parent that erases nothing, text is laid on this colour so
// that drawing it again gives the same pixels.
constexpr COLORREF kWindowContentColour = 0xFFFFFF;

bool IsPushType(LONG type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }
bool IsCheckType(LONG type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadioType(LONG type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// The process-wide caption fonts, made on first use.
HFONT MakeFont(DWORD pitchAndFamily) { return CreateFontA(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, pitchAndFamily, nullptr); }
HFONT PushCaptionFont() {
  static const HFONT font = MakeFont(0x69);
  return font;
}
HFONT LabelFont() {
  static const HFONT font = MakeFont(0);
  return font;
}

BITMAPINFOHEADER* Image(CCIMAGE slot) { return ccHoldsImageId(slot) ? nullptr : slot; }

// The caption drawn over the state's background, to be multiplied onto a
// face.
BITMAPINFOHEADER* MakeButtonCaption(HDC dc, const CCDEFAULTDATA& defaults, int state, int width, int height,
                                    const char* text) {
  BITMAPINFOHEADER* background = dibCreateWithColors(width, height, 24);
  if (background == nullptr) return nullptr;
  const tag_BUTTONDATA& button = defaults.button;
  const COLORREF colour = button.colourBackgrounds != 0 ? ccStateColour(button.stateColours[state]) : 0;
  if (button.colourBackgrounds != 0) {
    dibFillWithColor(background, colour);
  } else if (BITMAPINFOHEADER* tile = Image(button.stateColours[state])) {
    dibTileRectDib(background, tile);
  }
  const HGDIOBJ oldFont = SelectObject(dc, PushCaptionFont());
  gBlendBlit = 1;
  BITMAPINFOHEADER* caption = cttBasicString(dc, text, background, colour, kCttNoShadow, 1);
  gBlendBlit = 0;
  SelectObject(dc, oldFont);
  dibDelete(background);
  return caption;
}

// A face as high as the button from pieces of another height: the pieces'
// upper half stands at the top, their lower half at the bottom, and their
// middle row fills what lies between, so that a tall button keeps its
// caps, its bevel and no rows the pieces do not cover. A button lower than
// the pieces shows their upper part.
BITMAPINFOHEADER* MakeFaceBackground(const tag_BUTTONDATA& button, int state, int width, int height) {
  const int pieceHeight = Image(button.middles[state])->biHeight;
  BITMAPINFOHEADER* pieces = dibCreateWithColors(width, pieceHeight, 24);
  if (pieces == nullptr) return nullptr;
  guiLinearTileDib(pieces, Image(button.leftCaps[state]), Image(button.middles[state]),
                   Image(button.rightCaps[state]), FALSE);
  if (height <= pieceHeight) return pieces;
  BITMAPINFOHEADER* face = dibCreateWithColors(width, height, 24);
  if (face != nullptr) {
    const int upper = pieceHeight / 2;
    const int lower = pieceHeight - upper;
    dibCopyDIB(face, pieces, 0, 0, 0, 0, width, upper);
    for (int row = upper; row < height - lower; ++row) dibCopyDIB(face, pieces, 0, row, 0, upper, width, 1);
    dibCopyDIB(face, pieces, 0, height - lower, 0, upper, width, lower);
  }
  dibDelete(pieces);
  return face;
}

BITMAPINFOHEADER* MakePushButtonDib(HDC dc, const CCDEFAULTDATA& defaults, int state, int width, int height,
                                    const char* text) {
  const tag_BUTTONDATA& button = defaults.button;
  BITMAPINFOHEADER* face = MakeFaceBackground(button, state, width, height);
  if (face == nullptr) return nullptr;
  height = face->biHeight;
  if (BITMAPINFOHEADER* caption = MakeButtonCaption(dc, defaults, state, width, height, text)) {
    const int x = std::max(0, (width - caption->biWidth) / 2);
    const int y = std::max(0, (height - caption->biHeight) / 2);
    gBlendBlit = 1;
    dibTransCopyDIB(face, caption, x, y, 0, 0, std::min(caption->biWidth, width), std::min(caption->biHeight, height),
                    kWhiteKey);
    gBlendBlit = 0;
    dibDelete(caption);
  }
  return face;
}

// Duplicates the background, lays the image over it and shows the result.
void PaintOverBackground(HDC dc, const BUTTONRECORD& record, BITMAPINFOHEADER* image) {
  BITMAPINFOHEADER* copy = dibDuplicate(record.background);
  if (copy == nullptr) return;
  dibColorsToIndices(copy);
  dibTransCopyDIB(copy, image, 0, 0, 0, 0, std::min(image->biWidth, copy->biWidth),
                  std::min(image->biHeight, copy->biHeight), kMagentaKey);
  dibDisplay(dc, 0, 0, copy->biWidth, copy->biHeight, 0, 0, copy);
  dibDelete(copy);
}

void PaintImage(HWND window, HDC dc, const BUTTONRECORD& record, BITMAPINFOHEADER* image) {
  if (image == nullptr) return;
  const bool transparent = (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0;
  if (transparent && record.background != nullptr) {
    PaintOverBackground(dc, record, image);
  } else {
    dibDisplay(dc, 0, 0, image->biWidth, image->biHeight, 0, 0, image);
  }
}

// Lets the windows under the control paint what lies behind it into the
// context; where none erases, the window's content colour.
void PaintParentBackground(HWND window, HDC dc, const RECT& client) {
  if (GetParent(window) == nullptr) return;
  const HDC memory = CreateCompatibleDC(dc);
  const HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  if (guiEraseBehind(window, memory, POINT{0, 0}) != 0) BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  else guiFillRectUsingColorref(dc, &client, kWindowContentColour);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

COLORREF LabelColour(const CCDEFAULTDATA& defaults) {
  return defaults.button.colourBackgrounds != 0 ? ccStateColour(defaults.button.stateColours[0])
                                                : defaults.checkAndGroupTextColour;
}

COLORREF ImagePixel(BITMAPINFOHEADER* image, int x, int y) {
  const std::uint8_t* pixel = dibGetPixelAddress(image, x, y);
  return static_cast<COLORREF>(pixel[0]) << 16 | static_cast<COLORREF>(pixel[1]) << 8 | pixel[2];
}

// The pixels of a box or ring picture that lie outside its shape: those of
// its corner colour (the skin draws the shape on it) reached from the
// picture's edges without crossing the shape's outline.
std::vector<bool> OutsideTheShape(BITMAPINFOHEADER* image) {
  const int width = image->biWidth, height = std::abs(image->biHeight);
  std::vector<bool> outside(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
  const COLORREF back = ImagePixel(image, 0, 0);
  std::vector<POINT> pending;
  const auto reach = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    if (outside[at] || ImagePixel(image, x, y) != back) return;
    outside[at] = true;
    pending.push_back(POINT{x, y});
  };
  for (int x = 0; x < width; ++x) {
    reach(x, 0);
    reach(x, height - 1);
  }
  for (int y = 0; y < height; ++y) {
    reach(0, y);
    reach(width - 1, y);
  }
  while (!pending.empty()) {
    const POINT point = pending.back();
    pending.pop_back();
    reach(point.x - 1, point.y);
    reach(point.x + 1, point.y);
    reach(point.x, point.y - 1);
    reach(point.x, point.y + 1);
  }
  return outside;
}

// The box or ring over what the context already holds (the background),
// which shows where the picture lies outside the shape.
void PaintToggleImage(HDC dc, int left, int top, BITMAPINFOHEADER* image) {
  if (image->biBitCount != 24) {
    dibDisplay(dc, left, top, image->biWidth, image->biHeight, 0, 0, image);
    return;
  }
  const std::vector<bool> outside = OutsideTheShape(image);
  const int width = image->biWidth, height = std::abs(image->biHeight);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!outside[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]) {
        SetPixel(dc, left + x, top + y, ImagePixel(image, x, y));
      }
    }
  }
}

// Paints the check box or radio button; answers where its label stands.
RECT PaintCheckBox(HWND window, HDC dc, const CCDEFAULTDATA& defaults, BITMAPINFOHEADER* image) {
  RECT client{};
  GetClientRect(window, &client);
  PaintParentBackground(window, dc, client);
  const LONG style = static_cast<LONG>(GetWindowLongA(window, GWL_STYLE));
  const bool leftText = (style & BS_LEFTTEXT) != 0;
  RECT text = client;
  if (image != nullptr) {
    const int y = std::max(0, (client.bottom - image->biHeight) / 2);
    const int x = leftText ? client.right - image->biWidth : 0;
    PaintToggleImage(dc, x, y, image);
    if (!leftText) text.left = image->biWidth + 4;
  }
  char label[257] = {};
  GetWindowTextA(window, label, sizeof label);
  UINT format = DT_SINGLELINE;
  if ((style & BS_BOTTOM) != 0) format |= DT_BOTTOM;
  else if ((style & BS_TOP) == 0) format |= DT_VCENTER;
  if (leftText) format |= DT_RIGHT;
  const HGDIOBJ oldFont = SelectObject(dc, LabelFont());
  SetTextColor(dc, LabelColour(defaults));
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, label, -1, &text, format);
  RECT measured = text;
  DrawTextA(dc, label, -1, &measured, DT_SINGLELINE | DT_CALCRECT);
  SelectObject(dc, oldFont);
  // The label's own extent, placed as it was drawn.
  const int width = std::min<int>(measured.right - measured.left, text.right - text.left);
  const int height = std::min<int>(measured.bottom - measured.top, text.bottom - text.top);
  const int left = leftText ? text.right - width : text.left;
  const int top = (format & DT_BOTTOM) != 0   ? text.bottom - height
                  : (format & DT_VCENTER) != 0 ? text.top + (text.bottom - text.top - height) / 2
                                               : text.top;
  return RECT{left, top, left + width, top + height};
}

// Where the keyboard focus is, a dotted frame: round a check box's or
// radio button's label, or inside a button's face.
void PaintFocus(HDC dc, RECT around) {
  if (around.right <= around.left || around.bottom <= around.top) return;
  DrawFocusRect(dc, &around);
}

// The default push button (the one Return presses) has a dark frame.
void PaintDefaultFrame(HDC dc, const RECT& client) {
  const HBRUSH frame = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  Wyndle::FrameRect(dc, &client, frame);
}

// One frame of a group box: from `start` along the top to the left edge,
// round the box and back along the top to `end`.
void FrameAroundCaption(HDC dc, const RECT& box, int start, int end, COLORREF colour) {
  const HPEN pen = CreatePen(PS_SOLID, 1, colour);
  const HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, start, box.top, nullptr);
  Wyndle::LineTo(dc, box.left, box.top);
  Wyndle::LineTo(dc, box.left, box.bottom);
  Wyndle::LineTo(dc, box.right, box.bottom);
  Wyndle::LineTo(dc, box.right, box.top);
  Wyndle::LineTo(dc, end, box.top);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void PaintGroupBox(HWND window, HDC dc, const CCDEFAULTDATA& defaults) {
  RECT box{};
  GetClientRect(window, &box);
  box.left += 6;
  box.top += 8;
  box.right -= 1;
  box.bottom -= 1;
  char caption[257] = {};
  const int length = GetWindowTextA(window, caption, sizeof caption);
  const HFONT font = cguiGetFont(defaults.button.fontSlot);
  const HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
  SIZE extent{};
  if (length > 0) GetTextExtentPoint32A(dc, caption, length, &extent);
  const int captionLeft = box.left + 6;
  const int captionRight = captionLeft + extent.cx;
  FrameAroundCaption(dc, box, captionLeft - 3, length > 0 ? captionRight + 4 : captionLeft - 6,
                     defaults.outerLineColour);
  const RECT inner{box.left + 2, box.top + 1, box.right - 2, box.bottom - 2};
  FrameAroundCaption(dc, inner, captionLeft - 3, length > 0 ? captionRight + 1 : captionLeft - 8,
                     defaults.innerLineColour);
  if (length > 0) {
    SetBkMode(dc, TRANSPARENT);
    RECT place{captionLeft, box.top - extent.cy / 2, captionRight + 1, box.top + extent.cy / 2 + 1};
    const RECT behind{place.left, place.top, place.right + 2, place.bottom + 2};
    guiFillRectUsingColorref(dc, &behind, kWindowContentColour);
    if (defaults.groupBoxFirstPass != -1) {
      RECT shadow{place.left + 2, place.top + 2, place.right + 2, place.bottom + 2};
      DrawTextA(dc, caption, length, &shadow, DT_SINGLELINE);
    }
    if (defaults.checkAndGroupTextColour != static_cast<COLORREF>(-1)) {
      SetTextColor(dc, defaults.checkAndGroupTextColour);
      DrawTextA(dc, caption, length, &place, DT_SINGLELINE);
    }
  }
  if (font != nullptr) SelectObject(dc, oldFont);
}

}  // namespace

void MakeDefaultBitmaps(HWND window, BUTTONRECORD* record, int width, int height, LONG style, const char* text) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults == nullptr) return;
  const tag_BUTTONDATA& button = defaults->button;
  const LONG type = style & BS_TYPEMASK;
  const bool pushFace = IsPushType(type) || ((IsCheckType(type) || IsRadioType(type)) && (style & BS_PUSHLIKE) != 0);
  // A face is never lower than the skin's pieces; a taller button gets a
  // face as tall as itself.
  if (pushFace && Image(button.middles[0]) != nullptr) height = std::max(height, Image(button.middles[0])->biHeight);
  const int lastState = (style & kFocusedImageStyle) != 0 ? kBtnImageFocused : kBtnImageDisabled;
  const HDC dc = GetDC(window);
  const HPALETTE oldPalette = defaults->palette != nullptr ? SelectPalette(dc, defaults->palette, FALSE) : nullptr;
  for (int state = 0; state <= lastState; ++state) {
    if (Image(button.middles[state]) == nullptr) continue;
    if (pushFace) {
      record->images[state] = MakePushButtonDib(dc, *defaults, state, width, height, text);
      if (record->images[state] != nullptr) record->ownedImages |= 1u << state;
    } else if (IsCheckType(type) || IsRadioType(type)) {
      record->images[state] = Image(IsCheckType(type) ? button.checkBox[state] : button.radioButton[state]);
      record->sharedImages |= 1u << state;
    }
  }
  if (defaults->palette != nullptr) SelectPalette(dc, oldPalette, FALSE);
  ReleaseDC(window, dc);
}

void btnPaint(HWND window, HDC dc, BUTTONRECORD* record, const RECT&) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults == nullptr) return;
  BITMAPINFOHEADER* image = record->images[btnGetIndexFromState(window, record->state, true)];
  const HPALETTE oldPalette = defaults->palette != nullptr ? SelectPalette(dc, defaults->palette, FALSE) : nullptr;
  if (defaults->palette != nullptr) RealizePalette(dc);
  const LONG type = static_cast<LONG>(GetWindowLongA(window, GWL_STYLE)) & BS_TYPEMASK;
  const bool imageOnly = (btnCreationStyle(window) & (BS_BITMAP | BS_PUSHLIKE)) != 0;
  // The focus as the window manager has it (a hot button keeps no focus
  // state of its own).
  const bool focused = GetFocus() == window;
  RECT client{};
  GetClientRect(window, &client);
  if (IsPushType(type) || ((IsCheckType(type) || IsRadioType(type)) && imageOnly)) {
    PaintImage(window, dc, *record, image);
    if (type == BS_DEFPUSHBUTTON) PaintDefaultFrame(dc, client);
    if (focused) PaintFocus(dc, RECT{client.left + 3, client.top + 3, client.right - 3, client.bottom - 3});
  } else if (IsCheckType(type) || IsRadioType(type)) {
    const RECT label = PaintCheckBox(window, dc, *defaults, image);
    if (focused) PaintFocus(dc, RECT{label.left - 2, label.top - 1, label.right + 2, label.bottom + 1});
  } else if (type == BS_GROUPBOX) {
    PaintGroupBox(window, dc, *defaults);
  }
  if (defaults->palette != nullptr) SelectPalette(dc, oldPalette, FALSE);
}
