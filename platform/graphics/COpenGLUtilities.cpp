// The current context, scratch contexts, suspending and the read-back.
#include "COpenGLUtilities.h"

#include <algorithm>

#include "CDisplayManager.h"

bool COpenGLUtilities::IsOpenGLAvailable(std::uint32_t major, std::uint32_t minor) {
  GLint aglMajor = 0, aglMinor = 0;
  aglGetVersion(&aglMajor, &aglMinor);
  const auto haveMajor = static_cast<std::uint32_t>(std::max(aglMajor, 0));
  const auto haveMinor = static_cast<std::uint32_t>(std::max(aglMinor, 0));
  return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

COpenGLContext* COpenGLUtilities::GetCurrentContext() { return IsAGLAvailable() ? mGLCurrentContext : nullptr; }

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
  if (context == mGLCurrentContext) SetCurrentContext(nullptr);
  delete context;
  return true;
}

COpenGLContext* COpenGLUtilities::GetScratchContext(CDisplayRef display) {
  if (display.IsNotValid()) display = CDisplayManager::GetScreenDevice();
  if (display.IsNotValid()) return nullptr;
  if (const auto found = mGLScratchContextMap.find(display.GetDisplayID()); found != mGLScratchContextMap.end()) {
    return found->second;
  }
  auto* context = new COpenGLContext(display);
  if (context->CreateAGLContext(8, 8, 8, 8, 0, 0, 0, kOpenGLContextAccelerated, &display, false) == nullptr) {
    delete context;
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
  const bool currentIsScratch =
      std::any_of(mGLScratchContextMap.begin(), mGLScratchContextMap.end(),
                  [current](const auto& entry) { return entry.second == current; });
  if (!currentIsScratch) mGLScratchContextOld = current;
  SetCurrentContext(scratch);
  return true;
}

void COpenGLUtilities::RestoreAfterScratchQuery() {
  SetCurrentContext(mGLScratchContextOld);
  mGLScratchContextOld = nullptr;
}

bool COpenGLUtilities::SuspendOpenGL(CGrafPtr port) {
  mGLSuspendDrawable = nullptr;
  mGLSuspendContext = GetCurrentContext();
  if (mGLSuspendContext == nullptr) return false;
  if (CDisplayManager::GLContextIsAGLFullscreen()) return true;
  AGLContext context = mGLSuspendContext->GetAGLContext();
  mGLSuspendDrawable = aglGetDrawable(context);
  if (port != nullptr && mGLSuspendDrawable != port) {
    mGLSuspendDrawable = nullptr;
    mGLSuspendContext = nullptr;
    return false;
  }
  aglSetDrawable(context, nullptr);
  return true;
}

void COpenGLUtilities::ResumeOpenGL() {
  if (!CDisplayManager::GLContextIsAGLFullscreen() && mGLSuspendContext != nullptr && mGLSuspendDrawable != nullptr) {
    aglSetDrawable(mGLSuspendContext->GetAGLContext(), mGLSuspendDrawable);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  mGLSuspendDrawable = nullptr;
  mGLSuspendContext = nullptr;
}

void COpenGLUtilities::SetDockIconToContext(std::uint32_t, std::uint32_t, COpenGLContext*) {}

void COpenGLUtilities::SetDockIconToCurrentContext(std::uint32_t, std::uint32_t) {}

void COpenGLUtilities::ResetDockIconToAppIcon() {}
