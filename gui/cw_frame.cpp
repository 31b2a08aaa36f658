// The frame records of skinned frame windows and dialogs: their creation
// from the window style and the creation record, their destruction, the
// frame-size arithmetic and the skinned dialog class.
#include <cstring>

#include "WinClasses.h"
#include "WinControls.h"
#include "WinFonts.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "cgui.h"
#include "cw_links.h"
#include "cwframe.h"
#include "dib.h"
#include "game_memory.h"

namespace {

constexpr UINT kDialogClassStyle = 0x600B;  // redraw on size, double clicks, byte-aligned, global
constexpr int kFrameDataExtra = 4;

// The frame flags the creation style asks for.
std::uint32_t FrameFlagsOf(DWORD style) {
  std::uint32_t flags = 0;
  if ((style & kCwStyleCreateData) != 0) flags |= kCwFrameCreateData;
  if ((style & kCwStyleHelpButton) != 0) flags |= kCwFrameHelp;
  if ((style & (kCwWsSysMenu | kCwStyleCloseButton)) != 0) flags |= kCwFrameClose;
  if ((style & kCwWsMaximizeBox) != 0) flags |= kCwFrameMaximize;
  if ((style & kCwWsMinimizeBox) != 0) flags |= kCwFrameMinimize;
  // The caption style must match in full: in Win32 WS_CAPTION is the border and dialog-frame bits
  // together, and either alone is no caption. A system menu, minimize or maximize box brings a
  // caption by itself; the separate close-button style does not.
  if ((style & kCwWsCaption) == kCwWsCaption || (style & (kCwWsSysMenu | kCwWsMinimizeBox | kCwWsMaximizeBox)) != 0) {
    flags |= kCwFrameCaption;
  }
  if ((style & kCwWsBorder) != 0) flags |= kCwFrameBorder;
  if ((style & kCwWsDlgFrame) != 0) flags |= kCwFrameDialog;
  if ((style & kCwWsHScroll) != 0) flags |= kCwFrameHScroll;
  if ((style & kCwWsVScroll) != 0) flags |= kCwFrameVScroll;
  if ((style & kCwWsThickFrame) != 0) flags |= kCwFrameSizing;
  if ((style & kCwWsSysMenu) != 0) flags |= kCwFrameSysMenu;
  return flags;
}

// 2 for a popup, 1 for a child, 0 for neither; popup wins when both bits are set.
std::int32_t WindowKindOf(DWORD style) {
  if ((style & kCwWsPopup) != 0) return 2;
  return (style & kCwWsChild) != 0 ? 1 : 0;
}

LONG HeightOf(const BITMAPINFOHEADER* image) { return image != nullptr ? image->biHeight : 0; }
LONG WidthOf(const BITMAPINFOHEADER* image) { return image != nullptr ? image->biWidth : 0; }

// The process style a window style draws its frame with, or null for none.
const tag_CWPAINTDATA* StyleFor(const tag_CWINSTDATA& defaults, DWORD style) {
  // Tested in the same order as the layout's FrameKindOf, so a style with several of these bits is
  // measured with the process style the layout picks.
  if ((style & kCwWsThickFrame) != 0) return &defaults.styles[0];
  if ((style & kCwWsDlgFrame) != 0) return &defaults.styles[2];
  if ((style & kCwWsBorder) != 0) return &defaults.styles[1];
  return nullptr;
}

void SetCaptionFont(tag_CWPAINTDATA& style) {
  if (style.captionFace[0] == '\0') {
    style.captionFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return;
  }
  LOGFONTA font{};
  font.lfHeight = style.captionHeight;
  font.lfWidth = style.captionWidth;
  font.lfWeight = 400;
  font.lfOutPrecision = 4;
  std::memcpy(font.lfFaceName, style.captionFace, sizeof style.captionFace);
  font.lfFaceName[sizeof style.captionFace - 1] = '\0';
  style.captionFont = CreateFontIndirectA(&font);
}

}  // namespace

// Grows a client rectangle to the frame's outer size by moving only its right and bottom edges;
// the origin stays. With borders of 4 and a caption of 20, a 300 x 200 client area becomes 308 x
// 228. A style without a frame leaves the rectangle alone and still returns 1.
int cwAdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
  const tag_CWINSTDATA* defaults = cwInstData();
  if (rect == nullptr || defaults == nullptr) return 0;
  const tag_CWPAINTDATA* frame = StyleFor(*defaults, style);
  if (frame == nullptr) return 1;
  const auto& active = frame->edges;
  rect->bottom += HeightOf(active[3][0][0]) + HeightOf(active[4][0][0]);
  // The caption takes room only where the layout draws one.
  if ((FrameFlagsOf(style) & kCwFrameCaption) != 0) rect->bottom += HeightOf(active[0][0][0]);
  if (menu != 0) rect->bottom += HeightOf(defaults->menuLook.barBackground[1]);
  rect->right += WidthOf(active[1][0][0]) + WidthOf(active[2][0][0]);
  return 1;
}

HWND cwCreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                      HWND parent, HMENU menu, HINSTANCE instance, tag_CWCREATEDATA* record) {
  // The record's own style is loaded before the window is made, because WM_NCCREATE arrives inside
  // CreateWindowExA and already carries the record.
  if (record != nullptr && record->style.defined != 0) {
    const tag_CWINSTDATA* defaults = cwInstData();
    record->flags |= kCwCreateOwnStyle;
    LoadFrameDibs(&record->style, defaults != nullptr ? defaults->mapToPalette : 0);
    SetCaptionFont(record->style);
  }
  return CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu, instance, record);
}

ATOM CustomWindowsLibraryInit(HINSTANCE instance) {
  WNDCLASSA dialogClass{};
  if (!GetClassInfoA(nullptr, Wyndle::kSystemClassNameDialog, &dialogClass)) return 0;
  dialogClass.style = kDialogClassStyle;
  dialogClass.lpfnWndProc = cwDefDialogProc;
  // Added to the system class's count, since the dialog manager keeps its own data in those first
  // extra bytes.
  dialogClass.cbWndExtra += kFrameDataExtra;
  dialogClass.hInstance = instance;
  dialogClass.lpszMenuName = nullptr;
  dialogClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  dialogClass.lpszClassName = kCwDialogClassName;
  return RegisterClassA(&dialogClass);
}

tag_CWDATA* OnNCCreate(HWND window, CREATESTRUCTA* create) {
  if (create == nullptr) return nullptr;
  cwWheelMessage();
  auto* data = static_cast<tag_CWDATA*>(memAlloc_rel(sizeof(tag_CWDATA), 0));
  if (data == nullptr) return nullptr;
  const auto style = static_cast<DWORD>(create->style);
  data->style = style;
  // Taken from the style as requested, before the bits are cleared below, so the caption and
  // system menu stay in the flags.
  data->flags = FrameFlagsOf(style);
  data->defaults = cwInstData();
  // The creation parameter is read as a tag_CWCREATEDATA only when the style bit says it is one.
  const auto* record = (data->flags & kCwFrameCreateData) != 0
                           ? static_cast<const tag_CWCREATEDATA*>(create->lpCreateParams)
                           : nullptr;
  data->windowKind = WindowKindOf(style);
  if (!cwCreateBars(window, *data, record)) {
    memFree_rel(data);
    return nullptr;
  }
  if ((style & kCwWsSysMenu) != 0) {
    create->style = static_cast<LONG>(style & ~kCwWsCaption);
    data->style &= ~kCwWsSysMenu;
  }
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG_PTR>(static_cast<DWORD>(create->style)));
  // Each slot but the last two starts with its own index as hit code; SetNCHotspots later turns
  // the edges and corners into kHitBorder unless the frame is sizable.
  for (int index = 0; index < kCwHotSpotCount - 2; ++index) data->hotSpots[index].hitCode = index;
  const HWND mainWindow = data->defaults != nullptr ? data->defaults->appMainWindow : nullptr;
  PostMessageA(mainWindow, kFrameNotification, kCwFrameCreated, reinterpret_cast<LPARAM>(window));
  return data;
}

void OnNCDestroy(HWND, tag_CWDATA* data) {
  if (data == nullptr) return;
  // Only the caption and the four straight edges have images tiled for this window. Corner and
  // button slots borrow the style's images, which other windows may share, so they must not be
  // deleted here.
  for (int code : {kHitCaption, kHitLeft, kHitRight, kHitTop, kHitBottom}) {
    for (BITMAPINFOHEADER*& image : data->hotSpots[code].image) {
      dibDelete(image);
      image = nullptr;
    }
  }
  // When not owned, the pointer leads into the process record's styles, which outlive the window.
  if (data->ownsStyleImages != 0) memFree_rel(data->styleImages);
  cwDestroyBars(*data);
  if (data->systemMenu != nullptr) cmDestroyMenu(data->systemMenu);
  memFree_rel(data);
}

// Asks the window itself with a sent message, so the answer is ready on return; an answer of 0
// becomes null.
tag_CWDATA* cwFrameData(HWND window) {
  return reinterpret_cast<tag_CWDATA*>(SendMessageA(window, kFrameRecordRequest, 0, 0));
}
