/*
 * Draws one character of the chess font into the faces a button holds for its states.
 * setFigureFaces fetches each face from the button, has DrawFigure change it in place and sends
 * the same bitmap back; freeFigureFaces later asks the button to delete them. One device context,
 * with the font selected, serves all the faces.
 */
#include "figure_button_faces.h"

#include <algorithm>
#include <cstdint>

#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "bmp_button.h"
#include "cgui.h"
#include "ctt_main.h"
#include "dib.h"
#include "dib_copy.h"

namespace {

constexpr int kFigurePoints = 14;
constexpr int kFaceStates[] = {kBtnImageNormal, kBtnImagePushed, kBtnImageDisabled};
constexpr std::uint32_t kWhiteKey = 0xFFFFFF;

// The figure, black, laid over the middle of the face; the line's leading
// above and below the figure may fall outside it.
void DrawFigure(HDC dc, BITMAPINFOHEADER* face, unsigned char figure) {
  // The ground is filled with the same white that the copy below takes as its key, so that only
  // the figure reaches the face.
  BITMAPINFOHEADER* background = dibCreateWithColors(face->biWidth * 2, face->biHeight * 2, 24);
  if (background == nullptr) return;
  dibFillWithColor(background, kWhiteKey);
  const char text[2] = {static_cast<char>(figure), '\0'};
  gBlendBlit = 1;
  if (BITMAPINFOHEADER* caption = cttBasicString(dc, text, background, 0, kCttNoShadow, 0)) {
    // A negative offset means the caption is larger than the face. With a face 20 high and a
    // caption 26 high, y is -3: the copy starts at caption row 3 and face row 0, and takes 20
    // rows.
    const int x = (face->biWidth - caption->biWidth) / 2, y = (face->biHeight - caption->biHeight) / 2;
    const int width = std::min(caption->biWidth, face->biWidth), height = std::min(caption->biHeight, face->biHeight);
    dibTransCopyDIB(face, caption, std::max(x, 0), std::max(y, 0), std::max(-x, 0), std::max(-y, 0), width, height,
                    kWhiteKey);
    dibDelete(caption);
  }
  gBlendBlit = 0;
  dibDelete(background);
}

}  // namespace

void setFigureFaces(HWND button, unsigned char figure) {
  const HFONT font = createSimpleFont("Quorvin", kFigurePoints, 400, 0);
  if (button == nullptr || font == nullptr) return;
  const HDC dc = GetDC(button);
  const HGDIOBJ oldFont = SelectObject(dc, font);
  for (int state : kFaceStates) {
    // The button hands its own face over; it comes back with the figure.
    auto* face = reinterpret_cast<BITMAPINFOHEADER*>(SendMessageA(button, kBtnSetImageMessage, state, 0));
    if (face == nullptr) continue;
    DrawFigure(dc, face, figure);
    SendMessageA(button, kBtnSetImageMessage, state, reinterpret_cast<LPARAM>(face));
  }
  // The font has to leave the device context before it can be deleted.
  SelectObject(dc, oldFont);
  ReleaseDC(button, dc);
  DeleteObject(font);
}

void freeFigureFaces(HWND button) {
  for (int state : kFaceStates) SendMessageA(button, kBtnDeleteImageMessage, state, 0);
}
