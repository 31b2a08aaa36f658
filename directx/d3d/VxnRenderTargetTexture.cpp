// Render-target textures: the device draws into the level surface's hidden
// window (through a context of its own), and binding the texture brings
// that frame buffer's image into the texture's GL name, either through a
// second hidden context that turns it upright (the flip buffer) or by
// reading it back into the surface's memory for the ordinary upload.
#include <new>

#include "CDisplayManager.h"
#include "COpenGLUtilities.h"
#include "MacWindows.h"
#include "VxnDirect3DConfig.h"
#include "VxnDirect3DTexture.h"
#include "WinRegistry.h"
#include "WinWindowCalls.h"

namespace Vexilon {
namespace {

// The window property that tells the application shell to leave a window
// hidden when it shows its windows again.
constexpr OSType kHiddenWindowTag = 0x6F757361;  // 'ousa'
constexpr uintptr_t kHiddenRenderWindow = 2;

// A never-shown window of the given size at the screen's top-left corner.
WindowRef NewHiddenRenderWindow(uint32_t width, uint32_t height) {
  const Rect screen = CDisplayManager::GetScreenDevice().GetBounds();
  const Rect content{screen.top, screen.left, short(screen.top + short(height)), short(screen.left + short(width))};
  WindowRef window = nullptr;
  const WindowAttributes attributes =
      kWindowNoUpdatesAttribute | kWindowNoActivatesAttribute | kWindowNoShadowAttribute;
  if (CreateNewWindow(kDocumentWindowClass, attributes, &content, &window) != noErr) return nullptr;
  Wyndle::SetWindowProperty(window, kHiddenWindowTag, kHiddenRenderWindow);
  return window;
}

// The flip quad: drawn with the image as its texture, it shows the image
// upside down, so that a copy of it holds the top row first.
struct FlipVertex {
  GLfloat x, y, z, u, v;
};
constexpr FlipVertex kFlipQuad[4] = {{-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}, {1, 1, 0, 1, 0}, {-1, 1, 0, 0, 0}};
constexpr GLubyte kFlipQuadIndices[4] = {0, 1, 2, 3};

void SetLinearFilters(GLenum target) {
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Copies (0, 0, width, height) of the read buffer into the bound texture:
// the whole image the first time, a sub-image afterwards.
void CopyFrameBuffer(GLenum target, uint32_t width, uint32_t height, bool defined) {
  if (defined)
    glCopyTexSubImage2D(target, 0, 0, 0, 0, 0, GLsizei(width), GLsizei(height));
  else
    glCopyTexImage2D(target, 0, GL_RGBA8, 0, 0, GLsizei(width), GLsizei(height), 0);
  COpenGLUtilities::CheckForError();
  glFlush();
}

}  // namespace

// The flip buffer: a hidden context of the image's size and the texture
// that carries the image into it.
struct VxnDirect3DTexture::FlipBuffer {
  COpenGLContext* context = nullptr;
  WindowRef window = nullptr;
  GLuint texture = 0;
  bool textureDefined = false;
};

void VxnDirect3DTexture::FlipBufferDeleter::operator()(FlipBuffer* buffer) const {
  if (buffer->texture != 0) glDeleteTextures(1, &buffer->texture);
  COpenGLUtilities::DestroyContext(buffer->context);
  if (buffer->window != nullptr) DisposeWindow(buffer->window);
  delete buffer;
}

// The "RenderTargetMethod" setting when there is one; without it the
// surface texture where rectangle textures exist or on ATI's cards, else
// the flip buffer.
void VxnDirect3DTexture::ChooseRenderTargetMethod() {
  if (mRenderTargetMethod != kRenderTargetUnchosen) return;
  DWORD method = kRenderTargetUnchosen;
  if (!Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "RenderTargetMethod", method) ||
      method == kRenderTargetUnchosen) {
    const bool surfaceTexture =
        HasRectangleExt() || COpenGLUtilities::IsATICard(CDisplayManager::GetScreenDevice());
    method = surfaceTexture ? kRenderTargetSurfaceTexture : kRenderTargetFlipBuffer;
  }
  mRenderTargetMethod = method;
}

// One level, a back-buffer surface that the device finds its window on.
void VxnDirect3DTexture::CreateRenderTarget() {
  VxnDirect3DSurface* surface = CreateTextureSurface(mWidth, mHeight);
  if (surface == nullptr) return;
  surface->AddRef();
  surface->SetTextureSurfaceTouchedPtr(&mDirtyMask, 0);
  mSurfaces[0] = surface;
  mLevelCount = 1;
  mRenderTargetWindow = NewHiddenRenderWindow(mWidth, mHeight);
  if (mRenderTargetWindow != nullptr) surface->SetWindow(mRenderTargetWindow);
}

bool VxnDirect3DTexture::TextureFromRenderTarget() {
  if (!mRenderTarget || mRenderTargetMethod == kRenderTargetReadBack) return false;
  COpenGLContext* saved = COpenGLUtilities::GetCurrentContext();
  COpenGLContext* renderTarget = mSurfaces[0] != nullptr ? mSurfaces[0]->GetContext() : nullptr;
  if (saved == nullptr || renderTarget == nullptr) return true;
  if (mRenderTargetMethod == kRenderTargetSurfaceTexture) {
    ShowRenderTargetSurface(*renderTarget);
    return true;
  }
  if (mRenderTargetMethod != kRenderTargetFlipBuffer) return true;
  COpenGLUtilities::SetCurrentContext(renderTarget);
  glFlush();
  aglSwapBuffers(renderTarget->GetAGLContext());
  if (mFlipBuffer == nullptr) mFlipBuffer = CreateFlipBufferForSize(mWidth, mHeight);
  if (mFlipBuffer != nullptr) FlipIntoFlipBuffer();
  CopyReadBufferIntoTexture();
  COpenGLUtilities::SetCurrentContext(saved);
  glFlush();
  return true;
}

// Finishes the render target's frame, which reaches the texture once its
// drawable is attached to it; the first bind attaches it.
void VxnDirect3DTexture::ShowRenderTargetSurface(COpenGLContext& renderTarget) {
  aglSwapBuffers(renderTarget.GetAGLContext());
  if (mSurfaceTextureAttached) return;
  if (mTextureName == 0) glGenTextures(1, &mTextureName);
  glBindTexture(mTarget, mTextureName);
  aglSurfaceTexture(aglGetCurrentContext(), mTarget, GL_RGBA, renderTarget.GetAGLContext());
  COpenGLUtilities::CheckForError();
  mSurfaceTextureAttached = true;
}

// Copies the render target's frame into the flip texture, then draws that
// upside down in the flip context, whose front buffer is left to read.
void VxnDirect3DTexture::FlipIntoFlipBuffer() {
  FlipBuffer& flip = *mFlipBuffer;
  glReadBuffer(GL_FRONT);
  if (flip.texture == 0) glGenTextures(1, &flip.texture);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, flip.texture);
  SetLinearFilters(GL_TEXTURE_2D);
  CopyFrameBuffer(GL_TEXTURE_2D, mWidth, mHeight, flip.textureDefined);
  flip.textureDefined = true;
  glReadBuffer(GL_BACK);

  COpenGLUtilities::SetCurrentContext(flip.context);
  glFlush();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, flip.texture);
  SetLinearFilters(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  glViewport(0, 0, GLsizei(mWidth), GLsizei(mHeight));
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(FlipVertex), &kFlipQuad[0].x);
  glTexCoordPointer(2, GL_FLOAT, sizeof(FlipVertex), &kFlipQuad[0].u);
  glDrawElements(GL_QUADS, 4, GL_UNSIGNED_BYTE, kFlipQuadIndices);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glFlush();
  aglSwapBuffers(flip.context->GetAGLContext());
  glReadBuffer(GL_FRONT);
}

// The current context's read buffer into the texture's own GL name.
void VxnDirect3DTexture::CopyReadBufferIntoTexture() {
  if (mTextureName == 0) glGenTextures(1, &mTextureName);
  glBindTexture(mTarget, mTextureName);
  CopyFrameBuffer(mTarget, mWidth, mHeight, mImageDefined);
  mImageDefined = true;
  glReadBuffer(GL_BACK);
}

std::unique_ptr<VxnDirect3DTexture::FlipBuffer, VxnDirect3DTexture::FlipBufferDeleter>
VxnDirect3DTexture::CreateFlipBufferForSize(uint32_t width, uint32_t height) {
  std::unique_ptr<FlipBuffer, FlipBufferDeleter> buffer(new (std::nothrow) FlipBuffer);
  if (buffer == nullptr || GetSharedTextureContext() == nullptr) return nullptr;
  buffer->window = NewHiddenRenderWindow(width, height);
  if (buffer->window == nullptr) return nullptr;
  COpenGLContext* saved = COpenGLUtilities::GetCurrentContext();
  buffer->context = new COpenGLContext(CDisplayManager::GetScreenDevice());
  buffer->context->SetContextWindow(buffer->window);
  const AGLContext made = buffer->context->CreateAGLContext(
      8, 8, 8, 8, 0, 0, 0, kOpenGLContextDoubleBuffered | kOpenGLContextAccelerated, nullptr, true);
  if (made != nullptr) {
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  COpenGLUtilities::SetCurrentContext(saved);
  if (made == nullptr) return nullptr;
  return buffer;
}

}  // namespace Vexilon
