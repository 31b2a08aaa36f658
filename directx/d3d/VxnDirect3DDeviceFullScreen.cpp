// The device on the whole screen: taking the screen at creation or reset,
// and following the display manager when full screen is suspended (the
// player switched away) and resumed.
#include "AGL.h"
#include "CDisplayManager.h"
#include "COpenGLUtilities.h"
#include "Sound.h"
#include "VxnDirect3DConfig.h"
#include "VxnDirect3DDevice8.h"
#include "WinRegistry.h"

namespace Vexilon {
namespace {

// What the driver takes for "any refresh rate".
constexpr UINT kAnyRefreshRate = 0x7FFFFFFF;

// The display depth of a back-buffer format: its bits per pixel up to 32.
unsigned long DisplayDepth(D3DFORMAT format) {
  // The cap matters only for formats wider than four bytes: 2 bytes per element give 16, 4 give
  // 32, and 8 give 32 rather than 64.
  const uint32_t bytes = GetBytesPerElementFromVxnFormat(D3DFormatToVxnSurfaceFormat(format));
  return bytes < 5 ? 8 * bytes : 32;
}

bool DirectDrawFlag(const char* name) {
  return Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kDirectDrawConfigKey, name);
}

}  // namespace

// Takes the screen with the back buffer's size, depth and refresh rate. When AGL does not own the
// full screen, an unchanged mode is left alone, and a changed one is ended first so that the new
// mode starts from a released screen. Under AGL full screen the screen is taken again whether or
// not anything changed.
void VxnDirect3DDevice8::BeginDeviceFullScreen(const D3DPRESENT_PARAMETERS& parameters, WindowRef window,
                                               bool changed) {
  if (CDisplayManager::IsFullScreen() && !CDisplayManager::GLContextIsAGLFullscreen()) {
    if (!changed) return;
    CDisplayManager::EndFullScreen(false);
  }
  // Zero stands in for the "any rate" marker, so the huge number never reaches the display manager
  // as a frequency.
  const UINT refresh =
      parameters.FullScreen_RefreshRateInHz == kAnyRefreshRate ? 0 : parameters.FullScreen_RefreshRateInHz;
  CDisplayRef screen = CDisplayManager::GetScreenDevice();
  CDisplayManager::BeginFullScreen(screen, static_cast<short>(parameters.BackBufferWidth),
                                   static_cast<short>(parameters.BackBufferHeight),
                                   DisplayDepth(parameters.BackBufferFormat), refresh, DirectDrawFlag("BlankAllScreens"),
                                   DirectDrawFlag("FadeOnFullScreen"), nullptr);
  if (!CDisplayManager::GLContextIsAGLFullscreen() || window == nullptr) return;
  const Rect screenBounds = screen.GetBounds();
  // Rect runs top, left, bottom, right. The window starts at the screen's own corner, which need
  // not be 0,0: an 800 by 600 back buffer on a screen whose left is 1024 gives left 1024 and right
  // 1824.
  const Rect windowBounds{screenBounds.top, screenBounds.left,
                          static_cast<short>(screenBounds.top + parameters.BackBufferHeight),
                          static_cast<short>(screenBounds.left + parameters.BackBufferWidth)};
  SetWindowBounds(window, kWindowContentRgn, &windowBounds);
}

void VxnDirect3DDevice::DoMessage(unsigned long message, void*) {
  // Without a full-screen context of its own, or outside AGL full screen, the device has nothing
  // to detach or restore.
  if (mFullScreenContext == nullptr || !CDisplayManager::GLContextIsAGLFullscreen()) return;
  if (message == kDisplayManagerFullScreenSuspended) {
    mFullScreenContext->SetDrawable(nullptr, true);
    COpenGLUtilities::SetCurrentContext(nullptr);
  } else if (message == kDisplayManagerFullScreenResumed) {
    mContext = mFullScreenContext;
    // The context must be current before the scissor and viewport calls below, since GL calls act
    // on the current context, and suspending left none.
    COpenGLUtilities::SetCurrentContext(mContext);
    ScissorToDevice();
    COpenGLUtilities::CheckForError();
    aglUpdateContext(mContext->GetAGLContext());
    COpenGLUtilities::CheckForError();
    // A failure here only beeps; the viewport is still updated afterwards.
    if (aglSetFullScreen(mContext->GetAGLContext(), 0, 0, 0, 0) != GL_TRUE) SysBeep(1);
    COpenGLUtilities::CheckForError();
    UpdateGLViewPort();
  }
}

}  // namespace Vexilon
