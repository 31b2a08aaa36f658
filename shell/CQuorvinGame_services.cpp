// The services the game's code asks of its application object: the status
// window, the default layout of a new user, replacement bitmaps of the
// animation archive with bitmap-header conversion, and the overlay drawn
// over the 3D board.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "BitmapInfoBytes.h"
#include "CDisplayManager.h"
#include "CFileUtilities.h"
#include "CGraphicsUtilities.h"
#include "CMacFilePath.h"
#include "CMemBuffer.h"
#include "CQuorvinGame.h"
#include "D3DXMath.h"
#include "FileHandle.h"
#include "FrameEntries.h"
#include "GameEntries.h"
#include "layout_files.h"
#include "QuickDraw.h"
#include "VxnSurfaceFormat.h"
#include "WinClasses.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinFiles.h"
#include "WinGDIObjects.h"
#include "WinModules.h"
#include "WinRegistry.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "cgui.h"
#include "game_memory.h"

// Keeps the game's side of the window: it paints the status bar, installs a new user's layout,
// loads replacement animation bitmaps and draws a textured rectangle over the board. The status
// window holds no text of its own; on each paint it reads the parts from the frame data behind
// hWndApp, and on the layout message it resizes itself and those parts together. The overlay
// texture and rectangle are static state, set by one call and read by a later draw. A new layout
// is copied to the user's folder, loaded, shifted to the centre of the screen, saved and then
// applied, in that order.
const char* const kStatusBarWndClass = "QV_StatusBar";
HBRUSH kStatusBarFace = nullptr;
HPEN kStatusBarDark = nullptr;
HPEN kStatusBarLight = nullptr;

HWND CQuorvinGame::mWndStatus = nullptr;
tagRECT CQuorvinGame::mBoardDisplayRect{};
tagRECT CQuorvinGame::mOverlayRect{};
Vexilon::IDirect3DTexture8* CQuorvinGame::mOverlayTexture = nullptr;

// ---------------------------------------------------------------------------
// Status window

namespace {

constexpr UINT kStatusClassStyle = 0x23;  // vertical and horizontal redraw, own device context
constexpr DWORD kStatusWindowStyle = 0x50000000;  // child, visible
constexpr int kStatusHeight = 16;
constexpr UINT kAppLayoutMessage = 0x8102;
constexpr UINT kNoZOrderNoChanging = 0x404;
// The panes are inset unevenly from the client edges: a client from 0 to 800 gives panes from 4 to
// 781, so 777 pixels are shared out.
constexpr int kPaneInsetLeft = 4;
constexpr int kPaneInsetRight = 19;
constexpr int kTextDrop = 3;
constexpr int kProgressTop = 4;
constexpr int kProgressBottom = 3;
constexpr int kProgressShortfall = 8;
constexpr COLORREF kFaceColour = 0x00C8D0D4;
constexpr COLORREF kDarkEdgeColour = 0x00808080;
constexpr COLORREF kLightEdgeColour = 0x00FFFFFF;

// The status bar's brush and pens, made once for the run.
void MakeStatusBarObjects() {
  // Each object is made only while its handle is null, so a repeated call leaks nothing and
  // retries one that failed earlier.
  if (kStatusBarFace == nullptr) kStatusBarFace = CreateSolidBrush(kFaceColour);
  if (kStatusBarDark == nullptr) kStatusBarDark = CreatePen(PS_SOLID, 1, kDarkEdgeColour);
  if (kStatusBarLight == nullptr) kStatusBarLight = CreatePen(PS_SOLID, 1, kLightEdgeColour);
}

// The frame pointer sits in the window's extra bytes at offset 0. The result is null for a null
// window and also while nothing is stored there, so callers test it.
tag_CWDATA* FrameOf(HWND window) {
  return window != nullptr ? reinterpret_cast<tag_CWDATA*>(GetWindowLongA(window, 0)) : nullptr;
}

// Leaves the pen selected in the device context. The end point itself is not drawn, as is usual
// for LineTo, so callers may pass an exclusive right or bottom edge.
void Line(HDC dc, HPEN pen, int x1, int y1, int x2, int y2) {
  SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  Wyndle::LineTo(dc, x2, y2);
}

// The width of the filled part of a progress pane; none (-1) when the
// position is 0 or out of range. An empty range counts as full.
int ProgressWidth(const decltype(tag_STATUSPART::data.progress)& progress, int paneWidth) {
  if (progress.position == 0 || progress.position < progress.minimum || progress.position > progress.maximum) {
    return -1;
  }
  // Must come before the division, which would otherwise be by zero.
  if (progress.maximum == progress.minimum) return paneWidth;
  // Position 50 in a range of 0 to 200 gives a share of 0.25, so a pane 120 pixels wide is filled
  // for 30. The fraction is cut off, not rounded.
  const float share = static_cast<float>(progress.position - progress.minimum) /
                      static_cast<float>(progress.maximum - progress.minimum);
  return static_cast<int>(share * static_cast<float>(paneWidth));
}

}  // namespace

// The brush must exist before the class is registered, because the class takes it as its
// background. The window starts at 584, which with its height of 16 ends at 600; the layout
// message moves it later. Returns null when registration or creation fails.
HWND CQuorvinGame::CreateStatusWindowA() {
  MakeStatusBarObjects();
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.style = kStatusClassStyle;
  windowClass.lpfnWndProc = &StatusWndProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = kStatusBarFace;
  windowClass.lpszClassName = kStatusBarWndClass;
  if (RegisterClassA(&windowClass) == 0) return nullptr;
  mWndStatus = CreateWindowExA(0, kStatusBarWndClass, "Status", kStatusWindowStyle, 0, 584, 800, kStatusHeight, hWndApp,
                               nullptr, instance, nullptr);
  // The status-bar model redraws this window after every change.
  if (mWndStatus != nullptr) statusSetShellWindow(mWndStatus);
  return mWndStatus;
}

LRESULT CALLBACK CQuorvinGame::StatusWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    StatusPaint(window, FrameOf(hWndApp));
    return 0;
  }
  // Detaches the status-bar model from a window that is going away, so it does not redraw through
  // a dead handle. The comparison leaves a different window's registration untouched.
  if (message == WM_NCDESTROY && statusShellWindow() == window) statusSetShellWindow(nullptr);
  if (message == kAppLayoutMessage && lParam != 0) {
    // The sender passes a pointer to the client rectangle in lParam; it is copied first, so the
    // work below does not depend on the sender's storage.
    const tagRECT client = *reinterpret_cast<const tagRECT*>(lParam);
    SetWindowPos(window, nullptr, client.left, client.bottom - kStatusHeight, client.right - client.left, kStatusHeight,
                 kNoZOrderNoChanging);
    tag_CWDATA* frame = FrameOf(hWndApp);
    if (frame != nullptr && frame->statusBar != nullptr) {
      // For a client of 0,0 to 800,600 the panes span 4,584 to 781,600. The model gets the
      // rectangle first and then the width, 777, to spread over the parts.
      const tagRECT panes{client.left + kPaneInsetLeft, client.bottom - kStatusHeight, client.right - kPaneInsetRight,
                          client.bottom};
      status_Size(frame->statusBar, &panes);
      statSetPaneSizes(hWndApp, panes.right - panes.left);
    }
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Returns 1 after painting and 0 when there is no status bar or no device context. A missing look
// is allowed: text and progress then use colour 0 and the context's own font.
int CQuorvinGame::StatusPaint(HWND window, tag_CWDATA* frame) {
  if (frame == nullptr || frame->statusBar == nullptr) return 0;
  const tag_STATUSBAR& status = *frame->statusBar;
  const tag_STATUSDRAW* look = frame->defaults != nullptr ? &frame->defaults->statusLook : nullptr;
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return 0;
  if (look != nullptr && look->font != nullptr) SelectObject(dc, look->font);
  SetTextColor(dc, look != nullptr ? look->progressText : 0);
  SetBkMode(dc, TRANSPARENT);
  RECT client{};
  GetClientRect(window, &client);
  Line(dc, kStatusBarDark, client.left, client.top, client.right, client.top);

  bool drewProgress = false;
  const int barWidth = status.rect.right - status.rect.left;
  // The stored count is capped before it is used as an index into parts.
  const std::uint32_t count = std::min<std::uint32_t>(status.count, kStatusMaxParts);
  for (std::uint32_t index = 0; index < count; ++index) {
    const tag_STATUSPART* part = status.parts[index];
    if (part == nullptr) continue;
    // A width of -1 stretches the pane to the bar's full width; otherwise a part at 200 with width
    // 100 ends at 300.
    RECT pane{part->left, client.top, part->width == -1 ? barWidth : part->left + part->width, client.bottom};
    const tag_STATUSPART* next = index + 1 < count ? status.parts[index + 1] : nullptr;
    // The divider belongs to the gap between two panes, so the last pane has none, nor has one
    // whose successor is empty, hidden or stretched (width 0 or -1).
    if (next != nullptr && next->width > 0) {
      Line(dc, kStatusBarDark, pane.right - 1, pane.top, pane.right - 1, pane.bottom);
      // The light line next to the dark one makes an etched groove. It starts one pixel lower to
      // keep the dark line along the top edge unbroken.
      Line(dc, kStatusBarLight, pane.right, pane.top + 1, pane.right, pane.bottom);
    }
    if (part->dataType == kStatusProgress) {
      const int filled = ProgressWidth(part->data.progress, pane.right - pane.left);
      // Skips only the bar; the divider is already drawn.
      if (filled < 0) continue;
      // With a pane starting at 100 and 30 pixels filled, the bar runs from 100 to 122, as the
      // shortfall of 8 comes off its right end.
      const RECT bar{pane.left, pane.top + kProgressTop, pane.left + filled - kProgressShortfall,
                     pane.bottom - kProgressBottom};
      guiFillRectUsingColorref(dc, &bar, look != nullptr ? look->progressFill : 0);
      drewProgress = true;
    } else {
      // The extra zero byte ends the string even when the text fills the whole field, since
      // DrawTextA with -1 looks for a terminator.
      char text[sizeof part->data.text + 1] = {};
      std::memcpy(text, part->data.text, sizeof part->data.text);
      RECT textRect{pane.left, pane.top + kTextDrop, pane.right, pane.bottom + kTextDrop};
      DrawTextA(dc, text, -1, &textRect, 0);
    }
  }
  EndPaint(window, &paint);
  // Pushes the buffered drawing to the screen at once, so that progress is visible even if the
  // program stays busy and does not return to its event loop. Text panes wait for the normal
  // flush.
  if (drewProgress && hWndApp != nullptr) {
    if (WindowRef appWindow = Wyndle::GetWindowRef(hWndApp); appWindow != nullptr) {
      QDFlushPortBuffer(GetWindowPort(appWindow), nullptr);
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Board overlay

void CQuorvinGame::SetOverlayTextureRect(Vexilon::IDirect3DTexture8* texture, tagRECT rect) {
  // Stores the bare pointer without adding a reference, so the texture must outlive its use here.
  // Passing null turns the overlay off.
  mOverlayTexture = texture;
  mOverlayRect = rect;
}

namespace {

struct OverlayVertex {  // pre-transformed position and one texture coordinate pair
  float x, y, z, rhw;
  float u, v;
};
// Six floats of 4 bytes. The size is also the vertex stride, and the field order has to match
// kOverlayVertexFormat, so padding or a new field would misplace the texture coordinates.
static_assert(sizeof(OverlayVertex) == 24);

// The same value at all four corners keeps the texture mapping flat, without perspective.
constexpr float kOverlayRhw = 0.1f;
constexpr Vexilon::D3DPRIMITIVETYPE kTriangleList = 4;
constexpr DWORD kOverlayVertexFormat = Vexilon::D3DFVF_XYZRHW | Vexilon::D3DFVF_TEX1;

}  // namespace

// The caller passes the view and projection of the 3D scene because they are not read back from
// the device; both are set again after the draw. The texture and vertex format stay set, so later
// drawing must choose its own.
void CQuorvinGame::DrawBoardOverlay(const Vexilon::D3DMATRIX* view, const Vexilon::D3DMATRIX* projection) {
  if (mOverlayTexture == nullptr || device == nullptr) return;
  const auto left = static_cast<float>(mOverlayRect.left), top = static_cast<float>(mOverlayRect.top);
  const auto right = static_cast<float>(mOverlayRect.right), bottom = static_cast<float>(mOverlayRect.bottom);
  // The v coordinate is 1 at the top and 0 at the bottom, so the texture's first row appears along
  // the lower edge.
  const OverlayVertex vertices[4] = {{left, top, 0, kOverlayRhw, 0, 1},
                                     {right, top, 0, kOverlayRhw, 1, 1},
                                     {right, bottom, 0, kOverlayRhw, 1, 0},
                                     {left, bottom, 0, kOverlayRhw, 0, 0}};
  // Two triangles that share the diagonal from corner 0 to corner 2.
  const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};

  Vexilon::D3DMATRIX identity{};
  for (int i = 0; i < 4; ++i) identity.m[i][i] = 1;
  Vexilon::D3DXMATRIX ortho{};
  Vexilon::D3DXMatrixOrthoLH(&ortho, static_cast<float>(mBoardDisplayRect.right - mBoardDisplayRect.left),
                             static_cast<float>(mBoardDisplayRect.bottom - mBoardDisplayRect.top), 0, 1);
  device->SetTransform(Vexilon::D3DTS_VIEW, &identity);
  device->SetTransform(Vexilon::D3DTS_PROJECTION, &ortho);
  device->SetTexture(0, mOverlayTexture);
  device->SetVertexShader(kOverlayVertexFormat);
  device->DrawIndexedPrimitiveUP(kTriangleList, 0, 4, 2, indices, Vexilon::D3DFMT_INDEX16, vertices,
                                 sizeof(OverlayVertex));
  device->SetTransform(Vexilon::D3DTS_VIEW, view);
  device->SetTransform(Vexilon::D3DTS_PROJECTION, projection);
}

// ---------------------------------------------------------------------------
// Default layouts

namespace {

struct DefaultLayout {
  long width, height;
  const char* name;
};
// Ordered from largest to smallest, because the search takes the first entry that fits; the last
// one doubles as the fallback.
constexpr DefaultLayout kDefaultLayouts[] = {{1600, 1200, "Default(1600x1200).LAY"},
                                             {1280, 1024, "Default(1280x1024).LAY"},
                                             {1024, 768, "Default(1024x768).LAY"},
                                             {800, 600, "Default(800x600).LAY"}};
// The window entries a new layout moves with the centred rectangle: the
// first window's and those of windows 5 to 29.
constexpr int kFirstMovedWindow = 5;
constexpr int kLastMovedWindow = 29;
constexpr DWORD kReadOnly = FILE_ATTRIBUTE_READONLY;

// Both dimensions must fit. A desktop of 1440x900 fails 1600x1200 on width and 1280x1024 on
// height, so it gets 1024x768. Anything below 800x600 still gets the 800x600 layout.
const DefaultLayout& LayoutForDesktop(long width, long height) {
  for (const DefaultLayout& layout : kDefaultLayouts) {
    if (width >= layout.width && height >= layout.height) return layout;
  }
  return kDefaultLayouts[std::size(kDefaultLayouts) - 1];
}

void MoveRect(tagRECT& rect, int dx, int dy) {
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
}

// The layout rectangle centred on the screen the display manager uses.
Rect CentredLayout(const DefaultLayout& layout) {
  // A QuickDraw Rect lists top, left, bottom, right, hence height before width.
  Rect inner{0, 0, static_cast<short>(layout.height), static_cast<short>(layout.width)};
  CDisplayRef screen = CDisplayManager::GetScreenDevice();
  if (!screen.IsValid()) screen = CDisplayRef(GetMainDevice());
  Rect outer = screen.GetBounds();
  if (!screen.IsMainDisplay()) {
    // Only the top edge moves, so the area grows upwards and its centre rises by half of that
    // shift.
    outer.top = static_cast<short>(outer.top - wshost::kMenuBarHeight / 2);
  }
  CGraphicsUtilities::PositionRect(inner, outer, kRectPositionCentred);
  return inner;
}

void ClearReadOnly(const char* path) {
  // A file whose attributes cannot be read, such as a missing one, is left alone without an error.
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kReadOnly) != 0) {
    SetFileAttributesA(path, attributes & ~kReadOnly);
  }
}

// Puts the default layout in place of the user's through a copy beside it,
// so that a failed copy leaves the user's layout as it was.
bool ReplaceWithCopy(const std::string& source, const std::string& target) {
  const std::string copy = target + ".new";
  CFile copyFile = Wyndle::FileOfWindowsPath(copy.c_str(), CMacFilePath::kLibraryDefault);
  CFile targetFile = Wyndle::FileOfWindowsPath(target.c_str(), CMacFilePath::kLibraryDefault);
  // Checked before copying, so a path that cannot be expressed as a file leaves nothing behind.
  if (!copyFile.IsSpecified() || !targetFile.IsSpecified()) return false;
  // FALSE lets the copy overwrite a ".new" file left by an earlier attempt. A copy that breaks off
  // may leave a partial file, which is removed.
  if (!CopyFileA(source.c_str(), copy.c_str(), FALSE)) {
    if (copyFile.FileExists()) copyFile.Delete(false);
    return false;
  }
  // CopyFileA carries the source's attributes over, so a read-only default would otherwise yield a
  // read-only user layout.
  ClearReadOnly(copy.c_str());
  if (copyFile.Rename(targetFile.GetFileName(), true) != noErr) {
    copyFile.Delete(false);
    return false;
  }
  return true;
}

}  // namespace

const char* CQuorvinGame::DefaultLayoutName(long width, long height) { return LayoutForDesktop(width, height).name; }

// Returns false, before any window is touched, when the user name is empty or the copy fails.
bool CQuorvinGame::InitialiseLayout(const char* userName) {
  if (userName == nullptr || *userName == '\0') return false;
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  const DefaultLayout& layout = LayoutForDesktop(desktop.right - desktop.left, desktop.bottom - desktop.top);
  const std::string source = std::string(envGetLayoutsPath()) + "\\" + layout.name;
  // For a user called guest this is the users folder followed by \guest\guest.lay.
  const std::string target = std::string(envGetUsersPath()) + "\\" + userName + "\\" + userName + ".lay";
  if (!ReplaceWithCopy(source, target)) return false;
  RegFlushKey(HKEY_CURRENT_USER);
  ClearReadOnly(target.c_str());

  const Rect centred = CentredLayout(layout);
  // Fills the rooms' layouts in memory from the fresh copy; the shifts below work on those, so
  // loading has to come first.
  layoutLoadWindows(target.c_str(), 0);
  for (int room = 0; room < kRoomCount; ++room) {
    RoomLayout* rooms = mwGetRoomLayout(room);
    // Windows 1 to 4 keep their coordinates. With the centred rectangle at left 208 and top 66, a
    // window at 10,20 moves to 218,86.
    MoveRect(rooms->windows[0].rect, centred.left, centred.top);
    for (int window = kFirstMovedWindow; window <= kLastMovedWindow; ++window) {
      MoveRect(rooms->windows[window].rect, centred.left, centred.top);
    }
  }
  // Saved before applying, because layoutApplyFile is given the file and not the shifted rooms.
  layoutSaveWindows(target.c_str());
  layoutApplyFile(target.c_str());
  return true;
}

// ---------------------------------------------------------------------------
// Replacement bitmaps and bitmap headers

namespace {

constexpr const char* kAnimationArchive = "fr_anim.dat";
constexpr unsigned int kGameAllocatorFlags = 66;

std::string Lower(const char* text) {
  std::string lower(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 127 may be.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

// A plain file name: not empty, no folder separator, not a folder's own
// name, so the replacement stays inside the archive's image folder.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

}  // namespace

// Returns a copy of the replacement file's bytes in a block from the game's allocator, which the
// caller then owns. Null covers every other outcome: another archive, no replacement file, an
// unusable one or no memory. The bytes stay in file order; nothing is converted here.
void* CQuorvinGame::GetMacBitmap(char* archivePath, char* bitmapName) {
  if (archivePath == nullptr || bitmapName == nullptr) return nullptr;
  // The archive name may stand anywhere in the path and in any case. The bitmap name must be plain
  // because it is appended to a folder path below.
  if (Lower(archivePath).find(kAnimationArchive) == std::string::npos || !IsPlainName(bitmapName)) return nullptr;
  const char* dataFolder = envGetExePath();
  if (dataFolder == nullptr) return nullptr;
  const CFile archive = Wyndle::FileOfWindowsPath(archivePath, CMacFilePath::kLibraryDefault);
  if (!archive.FileExists()) return nullptr;
  // The archive's own file name serves as a folder name, so board.bmp is looked for under
  // \Mac\Images\fr_anim.dat\board.bmp in the data folder.
  const std::string path = std::string(dataFolder) + "\\Mac\\Images\\" + archive.GetFileName().GetNarrow() +
                           "\\" + bitmapName;
  CFile image = Wyndle::FileOfWindowsPath(path.c_str(), CMacFilePath::kLibraryDefault);
  if (!image.FileExists()) return nullptr;
  std::error_code error;
  const std::uintmax_t length =
      std::filesystem::file_size(image.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8(), error);
  // The size is bounded before anything is read, which also limits the memory taken for the
  // contents.
  if (error || length == 0 || length > shell::kLargestBitmapBytes) return nullptr;
  CMemBuffer contents;
  // A length that differs from the one measured means the file changed in between or was read
  // short.
  if (CFileUtilities::ReadData(image, contents) != noErr || contents.GetBufferSize() != length) return nullptr;
  const auto* bytes = static_cast<const std::uint8_t*>(contents.GetBufferData());
  shell::BitmapInfoSizes sizes;
  // Only the verdict counts here; the measured sizes are not used further.
  if (!shell::MeasureBitmapInfo(bytes, length, sizes)) return nullptr;
  void* block = memAlloc_rel(length, kGameAllocatorFlags);
  if (block != nullptr) std::memcpy(block, bytes, length);
  return block;
}

// Converts the header in place to the host's byte order. A name containing ".bmp", in any case,
// counts as needing no conversion and succeeds with the data unchanged; a null name goes through
// the conversion.
bool CQuorvinGame::SwapBitmapByName(const char* name, BITMAPINFO* info, std::size_t size) {
  if (info == nullptr) return false;
  if (name != nullptr && Lower(name).find(".bmp") != std::string::npos) return true;
  return shell::BitmapInfoToHost(reinterpret_cast<std::uint8_t*>(info), size);
}

// Works in place on the colour masks alone and passes on the helper's result; null gives 0.
long CQuorvinGame::SwapBitmapBigHeaderLittleData(BITMAPINFO* info, std::size_t size) {
  return info != nullptr ? shell::BitmapMasksToHost(reinterpret_cast<std::uint8_t*>(info), size) : 0;
}
