// The current context, scratch contexts, suspending and the read-back.
#include "COpenGLUtilities.h"

#include <algorithm>
#include <vector>

#include "CDisplayManager.h"
#include "CImage.h"

// Compares the version reported by AGL itself. Asking for 2.1 succeeds with 3.0, where the major
// number decides, and fails with 2.0.
bool COpenGLUtilities::IsOpenGLAvailable(std::uint32_t major, std::uint32_t minor) {
  GLint aglMajor = 0, aglMinor = 0;
  aglGetVersion(&aglMajor, &aglMinor);
  // Clamped before the comparison, since a negative number turned unsigned would look like a huge
  // version.
  const auto haveMajor = static_cast<std::uint32_t>(std::max(aglMajor, 0));
  const auto haveMinor = static_cast<std::uint32_t>(std::max(aglMinor, 0));
  return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

// Returns the library's own record rather than asking AGL, so a context made current by other
// means does not show up here.
COpenGLContext* COpenGLUtilities::GetCurrentContext() { return IsAGLAvailable() ? mGLCurrentContext : nullptr; }

// The record changes only when a given context really became current; on failure the earlier one
// stays. Null selects the screen device's shared context if there is one, yet records null, so
// GetCurrentContext then reports none.
bool COpenGLUtilities::SetCurrentContext(COpenGLContext* context) {
  if (context != nullptr) {
    const bool made = context->SetCurrent();
    if (made) mGLCurrentContext = context;
    return made;
  }
  COpenGLContext* shared = COpenGLContext::GetSharedContext(CDisplayManager::GetScreenDevice());
  const bool made = shared == nullptr || shared->SetCurrent();
  mGLCurrentContext = nullptr;
  return made;
}

bool COpenGLUtilities::DestroyContext(COpenGLContext* context) {
  if (context == nullptr) return true;
  // Switches away before the delete, so the record does not point at a destroyed context.
  if (context == mGLCurrentContext) SetCurrentContext(nullptr);
  delete context;
  return true;
}

COpenGLContext* COpenGLUtilities::GetScratchContext(CDisplayRef display) {
  if (display.IsNotValid()) display = CDisplayManager::GetScreenDevice();
  if (display.IsNotValid()) return nullptr;
  // Each display gets one scratch context, which the map keeps for reuse; callers must not delete
  // what they receive.
  if (const auto found = mGLScratchContextMap.find(display.GetDisplayID()); found != mGLScratchContextMap.end()) {
    return found->second;
  }
  auto* context = new COpenGLContext(display);
  if (context->CreateAGLContext(8, 8, 8, 8, 0, 0, 0, kOpenGLContextAccelerated, &display, false) == nullptr) {
    delete context;
    // A failure is not stored, so the next request for this display tries again.
    return nullptr;
  }
  mGLScratchContextMap[display.GetDisplayID()] = context;
  return context;
}

bool COpenGLUtilities::UseScratchContext(CDisplayRef display) {
  COpenGLContext* current = GetCurrentContext();
  COpenGLContext* scratch = GetScratchContext(display);
  if (scratch == nullptr) return false;
  if (current == scratch) return true;
  // Moving from one display's scratch context to another must not overwrite the saved one. Going
  // from A to scratch 1 to scratch 2 keeps A saved, and RestoreAfterScratchQuery returns to A.
  const bool currentIsScratch =
      std::any_of(mGLScratchContextMap.begin(), mGLScratchContextMap.end(),
                  [current](const auto& entry) { return entry.second == current; });
  if (!currentIsScratch) mGLScratchContextOld = current;
  SetCurrentContext(scratch);
  return true;
}

void COpenGLUtilities::RestoreAfterScratchQuery() {
  // When nothing was saved this passes null, which selects the shared context as SetCurrentContext
  // describes.
  SetCurrentContext(mGLScratchContextOld);
  mGLScratchContextOld = nullptr;
}

bool COpenGLUtilities::SuspendOpenGL(CGrafPtr port) {
  mGLSuspendDrawable = nullptr;
  mGLSuspendContext = GetCurrentContext();
  if (mGLSuspendContext == nullptr) return false;
  // In full screen the drawable stays attached and none is remembered, so ResumeOpenGL has nothing
  // to reattach.
  if (CDisplayManager::GLContextIsAGLFullscreen()) return true;
  AGLContext context = mGLSuspendContext->GetAGLContext();
  mGLSuspendDrawable = aglGetDrawable(context);
  // A given port must be the one the context draws into; otherwise the suspension is called off
  // and both records are cleared. A null port accepts whatever drawable is attached.
  if (port != nullptr && mGLSuspendDrawable != port) {
    mGLSuspendDrawable = nullptr;
    mGLSuspendContext = nullptr;
    return false;
  }
  aglSetDrawable(context, nullptr);
  return true;
}

void COpenGLUtilities::ResumeOpenGL() {
  // Both records must be set, so resuming after a refused suspension, or a second time, reattaches
  // nothing.
  if (!CDisplayManager::GLContextIsAGLFullscreen() && mGLSuspendContext != nullptr && mGLSuspendDrawable != nullptr) {
    aglSetDrawable(mGLSuspendContext->GetAGLContext(), mGLSuspendDrawable);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  mGLSuspendDrawable = nullptr;
  mGLSuspendContext = nullptr;
}

bool COpenGLUtilities::ReadContextFrame(COpenGLContext* context, const CRect& rectangle, CMemBuffer& pixels) {
  COpenGLContext* remembered = GetCurrentContext();
  // Null stands for the context remembered by SuspendOpenGL, not for the current one.
  if (context == nullptr) context = mGLSuspendContext;
  if (context == nullptr || aglGetDrawable(context->GetAGLContext()) == nullptr) return false;
  const int width = rectangle.right - rectangle.left;
  const int height = rectangle.bottom - rectangle.top;
  if (width <= 0 || height <= 0) return false;
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint32_t> frame(count);
  SetCurrentContext(context);
  // The swap brings the finished back buffer to the front, which is then read, so taking a picture
  // also presents a frame.
  aglSwapBuffers(context->GetAGLContext());
  glReadBuffer(GL_FRONT);
  glFinish();
  // Rows packed as the buffer holds them, whatever the caller's settings.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  // This format and type pair yields 32-bit words of the form 0xAARRGGBB in the machine's own byte
  // order.
  glReadPixels(rectangle.left, rectangle.top, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, frame.data());
  glPopClientAttrib();
  // The read buffer belongs to the context, so it is set back before another context is made
  // current.
  glReadBuffer(GL_BACK);
  SetCurrentContext(remembered);
  if (!pixels.SetBufferSize(count * 4, false)) return false;
  auto* to = static_cast<std::uint32_t*>(pixels.GetBufferData(0));
  // OpenGL gives the bottom row first.
  for (int row = 0; row < height; ++row) {
    // With a height of 3, output row 0 comes from frame row 2, row 1 from row 1 and row 2 from row
    // 0.
    const std::uint32_t* from = frame.data() + static_cast<std::size_t>(height - 1 - row) * width;
    // Alpha is forced to opaque whatever the frame buffer held: 0x00123456 becomes 0xFF123456.
    for (int column = 0; column < width; ++column) *to++ = from[column] | 0xFF000000u;
  }
  return true;
}

void COpenGLUtilities::GetImageOfContext(COpenGLContext* context, const CRect& rectangle, CImage& image) {
  CMemBuffer pixels;
  // When the read fails, the caller's image is left as it was and no error is reported.
  if (!ReadContextFrame(context, rectangle, pixels)) return;
  const auto width = static_cast<unsigned long>(rectangle.right - rectangle.left);
  const auto height = static_cast<unsigned long>(rectangle.bottom - rectangle.top);
  image.CreateFromData(width, height, kIBFormatARGB8888, width * 4, pixels.GetBufferData(0));
}

void COpenGLUtilities::SetDockIconToContext(std::uint32_t, std::uint32_t, COpenGLContext*) {}

void COpenGLUtilities::SetDockIconToCurrentContext(std::uint32_t, std::uint32_t) {}

void COpenGLUtilities::ResetDockIconToAppIcon() {}
