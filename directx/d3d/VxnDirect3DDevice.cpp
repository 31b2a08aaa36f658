/*
 * Ties a Direct3D device's surfaces, streams, index buffer and viewport to one GL context. Setting
 * a back buffer or a different depth surface forgets the context, and GetContext makes another
 * when one is next needed, from the formats of the surfaces then held. BeginScene makes the
 * context current and follows the window's bounds, draws report their vertex use, and Flip closes
 * the frame's counts and swaps the buffers. Bound objects are held by counted references, which
 * Release lets go once nothing else counts the device.
 */
#include "VxnDirect3DDevice.h"

#include <utility>

#include "AGL.h"
#include "CDisplayManager.h"
#include "COpenGLUtilities.h"
#include "VxnDirect3DConfig.h"
#include "WinRegistry.h"

namespace Vexilon {
namespace {

// The vertex-usage monitor restarts every this many frames and goes off
// once this share of the vertices sent was used.
constexpr unsigned long kUsageMonitorPeriod = 30;
constexpr float kUsageMonitorOffPercent = 80.0f;

void ReadFlag(const char* name, bool& flag) {
  Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kDirect3DConfigKey, name, flag);
}
void ReadDWord(const char* name, DWORD& value) {
  Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, name, value);
}

// The registry value under the extension's own name is read after the GL query, so it can overrule
// what the driver reports.
bool Probe(const char* name) {
  bool present = COpenGLUtilities::HaveExtension(CString(name));
  ReadFlag(name, present);
  return present;
}

// Counts the new object before releasing the old one, so putting an object in its own place cannot
// drop its last reference. The slot already holds the replacement when the old object's Release
// runs.
template <typename Object>
void Replace(Object*& held, Object* replacement) {
  if (replacement != nullptr) replacement->AddRef();
  Object* old = held;
  held = replacement;
  if (old != nullptr) old->Release();
}

}  // namespace

VxnDirect3DDevice::VxnDirect3DDevice() {
  InitConfigFlags();
  CDisplayManager::GetMsgBroadcaster().AddListener(this);
}

// The guard makes this a single read of the registry. It also protects mConfigExpandTextures,
// which ProbeExtensions may switch on later and a second read could undo.
void VxnDirect3DDevice::InitConfigFlags() {
  if (mInitialisedConfigFlags) return;
  ReadFlag("ExpandTextures", mConfigExpandTextures);
  ReadFlag("RepackTextures", mConfigRepackTextures);
  ReadFlag("WarnOnUnimplemented", mConfigWarnOnUnimplemented);
  ReadFlag("PreserveVertexState", mConfigPreserveVertexState);
  ReadFlag("AllowEndSceneToBlock", mConfigAllowEndSceneToBlock);
  ReadFlag("DrawEachPrimitive", mConfigDrawEachPrimitive);
  ReadFlag("ForceNoTextures", mConfigForceNoTextures);
  ReadFlag("ForceNoFog", mConfigForceNoFog);
  ReadFlag("ForceWireframe", mConfigForceWireframe);
  ReadFlag("UseCorrectTransformations", mConfigUseCorrectTransformations);
  ReadDWord("DrawPrimitiveColourFormat", mConfigDrawPrimitiveColourFormat);
  ReadDWord("AGLSwapInterval", mConfigAGLSwapInterval);
  ReadFlag("DontFSAAMainContext", mConfigDontFSAAMainContext);
  ReadFlag("SetRenderTargetResetsState", mConfigSetRenderTargetResetsState);
  ReadFlag("ForceTextureConstantOnAlphaBlendCombine", mConfigForceTextureConstantOnAlphaBlendCombine);
  mInitialisedConfigFlags = true;
}

bool VxnDirect3DDevice::GetExpandTextures() {
  InitConfigFlags();
  return mConfigExpandTextures;
}

bool VxnDirect3DDevice::GetRepackTextures() {
  InitConfigFlags();
  return mConfigRepackTextures;
}

// Tells the caller's references from those of the bound objects by comparing the count with the
// number of bindings. With a back buffer, a depth surface and one stream bound, a count of 4 is
// simply returned, while 3 starts the teardown and returns 0. Releases that the teardown itself
// sets off come back in here and leave at the mReleasing test.
ULONG VxnDirect3DDevice::Release() {
  const ULONG count = Wyndle::IUnknown::Release();
  // Zero is tested first because the device may already be deleted then, and no member may be
  // read.
  if (count == 0 || mReleasing) return 0;
  if (count > GetNumberOfObjectsThatRetainedDevice()) return count;
  // Only bound objects count the device now: let go of all of them. A
  // guard reference keeps the device alive until the last one is gone;
  // objects the game still holds keep it alive after that, and the last
  // of them deletes it.
  mReleasing = true;
  Wyndle::IUnknown::AddRef();
  ReleaseBoundBuffers();
  ReleaseRetainedObjects();
  ReleaseHeldSurfaces();
  Wyndle::IUnknown::Release();
  return 0;
}

// Release weighs its count against this sum, so a new member that binds an object counting the
// device has to be added here as well as to the release steps.
unsigned long VxnDirect3DDevice::GetNumberOfObjectsThatRetainedDevice() {
  unsigned long count = (mBackBuffer != nullptr) + (mDepthStencil != nullptr) + (mIndexBuffer != nullptr);
  for (VxnDirect3DVertexBuffer* stream : mStreams) count += stream != nullptr;
  return count;
}

// Each slot is emptied before its object is released, so code run by that release finds no stale
// pointer. Returns how many bindings were dropped.
unsigned long VxnDirect3DDevice::ReleaseBoundBuffers() {
  unsigned long released = 0;
  for (VxnDirect3DVertexBuffer*& stream : mStreams) {
    if (stream == nullptr) continue;
    std::exchange(stream, nullptr)->Release();
    ++released;
  }
  if (mIndexBuffer != nullptr) {
    std::exchange(mIndexBuffer, nullptr)->Release();
    ++released;
  }
  return released;
}

void VxnDirect3DDevice::ReleaseHeldSurfaces() {
  if (mDepthStencil != nullptr) std::exchange(mDepthStencil, nullptr)->Release();
  if (mBackBuffer != nullptr) std::exchange(mBackBuffer, nullptr)->Release();
}

// The back buffer must be set first, as its format gives the colour bits; without one the result
// is null. Without a depth surface, 0 depth and stencil bits are requested. Both surfaces are
// handed the context at the end, once it has been created and set up.
COpenGLContext* VxnDirect3DDevice::CreateContext(bool hardware, bool antialias, bool fullScreen) {
  if (mBackBuffer == nullptr) return nullptr;
  const VxnSurfaceFormat colour = mBackBuffer->GetSurfaceFormat();
  const VxnSurfaceFormat depth = mDepthStencil != nullptr ? mDepthStencil->GetSurfaceFormat() : kVxnFormatUnknown;
  std::uint32_t samples = 0;
  CDisplayRef screen = CDisplayManager::GetScreenDevice();
  // The registry's sample level is read only for an antialiased hardware context on a valid
  // screen; otherwise the sample count stays 0.
  if (antialias && hardware && screen.IsValid()) {
    DWORD level = 0;
    ReadDWord("FSAALevel", level);
    samples = level;
  }
  mContext = new COpenGLContext(screen);
  mContext->SetContextWindow(mWindow);
  std::uint32_t flags = kOpenGLContextDoubleBuffered;
  if (hardware) flags |= kOpenGLContextAccelerated;
  if (antialias) flags |= kOpenGLContextMultisample;
  if (fullScreen) flags |= kOpenGLContextFullScreen;
  mContext->CreateAGLContext(GetRedBitsFromVxnFormat(colour), GetGreenBitsFromVxnFormat(colour),
                             GetBlueBitsFromVxnFormat(colour), GetAlphaBitsFromVxnFormat(colour),
                             depth != kVxnFormatUnknown ? GetDepthBitsFromVxnFormat(depth) : 0,
                             depth != kVxnFormatUnknown ? GetStencilBitsFromVxnFormat(depth) : 0, samples, flags,
                             nullptr, true);
  InitOpenGL();
  if (fullScreen) mFullScreenContext = mContext;
  ScissorToDevice();
  mBackBuffer->SetContext(mContext);
  if (mDepthStencil != nullptr) mDepthStencil->SetContext(mContext);
  return mContext;
}

// The context made on demand is accelerated, windowed and not antialiased. The result is still
// null while no back buffer is set, so callers have to test it.
COpenGLContext* VxnDirect3DDevice::GetContext() {
  if (mContext == nullptr) CreateContext(true, false, false);
  return mContext;
}

void VxnDirect3DDevice::SetContext(COpenGLContext* context) {
  mContext = context;
  if (mContext == nullptr) return;
  // The scissor box belongs to the current GL context, so the new context must be current before
  // ScissorToDevice sets it.
  COpenGLUtilities::SetCurrentContext(mContext);
  ScissorToDevice();
}

void VxnDirect3DDevice::ScissorToDevice() {
  GetStats().SetDimensions(mWidth, mHeight);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, static_cast<GLsizei>(mWidth), static_cast<GLsizei>(mHeight));
}

// Only forgets the pointers and deletes nothing. Once mContext is cleared, the next GetContext
// makes a new context.
void VxnDirect3DDevice::ContextDisposeNotify(COpenGLContext* context) {
  if (context == nullptr) return;
  if (context == mContext) mContext = nullptr;
  if (context == mFullScreenContext) mFullScreenContext = nullptr;
}

void VxnDirect3DDevice::InitOpenGL() {
  if (!mExtensionsProbed) ProbeExtensions();
  // GL never hands out texture name 0, so 0 can mean that the texture has not been made.
  if (mWhiteTexture == 0) MakeWhiteTexture();
}

void VxnDirect3DDevice::ProbeExtensions() {
  Extensions& found = mExtensions;
  found.fogCoord = Probe("GL_EXT_fog_coord");
  found.secondaryColor = Probe("GL_EXT_secondary_color");
  found.packedPixel = Probe("GL_APPLE_packed_pixel");
  found.multitexture = Probe("GL_ARB_multitexture");
  found.multisample = Probe("GL_ARB_multisample");
  // Either extension will do, so Probe does not fit here; the registry value is looked up under
  // the ARB name for both.
  found.textureEnvCombine = COpenGLUtilities::HaveExtension(CString("GL_ARB_texture_env_combine")) ||
                            COpenGLUtilities::HaveExtension(CString("GL_EXT_texture_env_combine"));
  ReadFlag("GL_ARB_texture_env_combine", found.textureEnvCombine);
  found.textureEnvDot3 = Probe("GL_ARB_texture_env_dot3");
  found.mirroredRepeat = Probe("GL_ARB_texture_mirrored_repeat");
  found.anisotropic = Probe("GL_EXT_texture_filter_anisotropic");
  found.lodBias = Probe("GL_EXT_texture_lod_bias");
  found.vertexProgram = Probe("GL_ARB_vertex_program");
  found.cubeMap = Probe("GL_ARB_texture_cube_map");
  found.textureEnvCombine3 = Probe("ATI_texture_env_combine3");
  // A missing entry point switches the feature off whatever the probe and the registry said.
  if (COpenGLUtilities::GetExtensionProc(CString("glFogCoordPointerEXT")) == nullptr) found.fogCoord = false;
  if (COpenGLUtilities::GetExtensionProc(CString("glSecondaryColorPointerEXT")) == nullptr)
    found.secondaryColor = false;
  // Without the packed-pixel extension, textures are expanded even if the registry setting says
  // otherwise.
  if (!found.packedPixel) mConfigExpandTextures = true;
  bool showStats = false;
  DWORD corner = kStatsCornerTopLeft;
  ReadFlag("ShowPerformanceStats", showStats);
  ReadDWord("PerformanceStatsCorner", corner);
  GetStats().SetShowStats(showStats);
  GetStats().SetStatsCorner(static_cast<StatsCorner>(corner));
  mExtensionsProbed = true;
}

void VxnDirect3DDevice::MakeWhiteTexture() {
  glGenTextures(1, &mWhiteTexture);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, mWhiteTexture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  UseNearestClampedTexels(GL_TEXTURE_2D);
  // All four bytes are equal, so the texel is opaque white in either byte order.
  const std::uint32_t white = 0xFFFFFFFF;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  glDisable(GL_TEXTURE_2D);
}

// Null is ignored here, so the back buffer can be replaced but not removed. The context and window
// are forgotten even when the same surface is set again, and the device takes the surface's size.
void VxnDirect3DDevice::SetDeviceBackBufferSurface(VxnDirect3DSurface* surface) {
  if (surface == nullptr) return;
  Replace(mBackBuffer, surface);
  mContext = nullptr;
  mWindow = nullptr;
  mWidth = surface->GetWidth();
  mHeight = surface->GetHeight();
}

// Null removes the depth surface. Setting the one already held returns early and so keeps the
// context, which any real change drops because its depth and stencil bits came from the old
// surface.
void VxnDirect3DDevice::SetDeviceDepthStencilSurface(VxnDirect3DSurface* surface) {
  if (surface == mDepthStencil) return;
  Replace(mDepthStencil, surface);
  mContext = nullptr;
  mWindow = nullptr;
}

// The pointer is returned with a reference added for the caller, who must release it. The getters
// for the depth surface, the streams and the index buffer do the same.
VxnDirect3DSurface* VxnDirect3DDevice::GetDeviceBackBufferSurface() {
  if (mBackBuffer != nullptr) mBackBuffer->AddRef();
  return mBackBuffer;
}

VxnDirect3DSurface* VxnDirect3DDevice::GetDeviceDepthStencilSurface() {
  if (mDepthStencil != nullptr) mDepthStencil->AddRef();
  return mDepthStencil;
}

VxnSurfaceFormat VxnDirect3DDevice::GetDeviceDepthStencilSurfaceFormat() const {
  return mDepthStencil != nullptr ? mDepthStencil->GetSurfaceFormat() : kVxnFormatUnknown;
}

// A null buffer empties the stream. The stride is stored in the buffer rather than in the stream
// slot.
void VxnDirect3DDevice::SetVertexBufferForStream(unsigned long stream, VxnDirect3DVertexBuffer* buffer,
                                                 unsigned long stride) {
  if (stream >= kMaxStreams) return;
  if (buffer != nullptr) buffer->SetStride(stride);
  Replace(mStreams[stream], buffer);
}

VxnDirect3DVertexBuffer* VxnDirect3DDevice::GetVertexBufferFromStream(unsigned long stream) {
  if (stream >= kMaxStreams || mStreams[stream] == nullptr) return nullptr;
  mStreams[stream]->AddRef();
  return mStreams[stream];
}

void VxnDirect3DDevice::SetDeviceIndexBuffer(VxnDirect3DIndexBuffer* buffer, unsigned long baseVertexIndex) {
  if (buffer != nullptr) buffer->SetBaseVertexIndex(baseVertexIndex);
  Replace(mIndexBuffer, buffer);
}

VxnDirect3DIndexBuffer* VxnDirect3DDevice::GetDeviceIndexBuffer() {
  if (mIndexBuffer != nullptr) mIndexBuffer->AddRef();
  return mIndexBuffer;
}

// Changes only the stored values; GL sees them at the next UpdateGLViewPort.
void VxnDirect3DDevice::SetDefaultDeviceViewPort() {
  mViewPort = VxnViewPort{0, 0, mWidth, mHeight, 0.0f, 1.0f};
  mViewPortMode = 0;
}

void VxnDirect3DDevice::GetDeviceViewPort(VxnViewPort& viewPort) {
  // A viewport of 0 by 0 stands for one not set yet, and is replaced by the whole device before it
  // is returned.
  if (mViewPort.Width == 0 && mViewPort.Height == 0) SetDefaultDeviceViewPort();
  viewPort = mViewPort;
}

void VxnDirect3DDevice::SetDeviceViewPort(const VxnViewPort& viewPort) {
  mViewPort = viewPort;
  UpdateGLViewPort();
}

void VxnDirect3DDevice::UpdateGLViewPort() {
  if (GetContext() == nullptr) return;
  COpenGLUtilities::SetCurrentContext(mContext);
  const GLint x = static_cast<GLint>(mViewPort.X);
  // Direct3D counts rows from the top and GL from the bottom. On a device 600 high, a viewport at
  // Y 100 with height 200 ends at row 300, so its GL y is 600 - 300 = 300.
  const GLint y = static_cast<GLint>(mHeight) - static_cast<GLint>(mViewPort.Y + mViewPort.Height);
  const auto width = static_cast<GLsizei>(mViewPort.Width);
  const auto height = static_cast<GLsizei>(mViewPort.Height);
  // Pre-transformed vertices carry their depth-buffer value: the viewport's
  // depth range applies only to vertices the pipeline transforms.
  if (mViewPortMode == kViewPortModeScreenSpace) {
    glDepthRange(0, 1);
    glViewport(0, 0, static_cast<GLsizei>(mWidth), static_cast<GLsizei>(mHeight));
  } else {
    glDepthRange(mViewPort.MinZ, mViewPort.MaxZ);
    glViewport(x, y, width, height);
  }
  // Set in both modes. In screen-space mode the GL viewport covers the whole device, so only the
  // scissor box keeps drawing inside the viewport's rectangle.
  glScissor(x, y, width, height);
  if (aglGetError() == AGL_NO_ERROR) glGetError();
}

void VxnDirect3DDevice::BeginScene() {
  if (GetContext() != nullptr) COpenGLUtilities::SetCurrentContext(mContext);
  if (mWindow == nullptr) return;
  Rect bounds{};
  // A window closed under the device keeps the size it had.
  if (GetWindowBounds(mWindow, kWindowContentRgn, &bounds) != noErr) return;
  const auto width = static_cast<uint32_t>(bounds.right - bounds.left);
  const auto height = static_cast<uint32_t>(bounds.bottom - bounds.top);
  // The position is compared as well as the size, because AGL has to be told when a window moves,
  // not only when it is resized.
  if (width == mWidth && height == mHeight && bounds.top == mWindowBounds.top && bounds.left == mWindowBounds.left)
    return;
  mWidth = width;
  mHeight = height;
  mWindowBounds = bounds;
  if (mContext == nullptr) return;
  aglUpdateContext(mContext->GetAGLContext());
  // A changed window puts the viewport back to the full device, replacing one set earlier.
  SetDefaultDeviceViewPort();
  UpdateGLViewPort();
}

void VxnDirect3DDevice::EndScene() {
  // glFinish waits until GL has completed all the work sent so far, so the setting trades speed
  // for a finished scene.
  if (GetAllowEndSceneToBlock()) glFinish();
}

// Every 30th frame switches the monitor on with empty totals, and the frames after it add to them.
// If 900 of 1000 vertices sent were used by frame 31, that is 90 percent and the monitor goes off
// until frame 60; at 700 it stays on and keeps adding. The test for a zero total avoids dividing
// by zero in frames without reports.
void VxnDirect3DDevice::FinishFrame() {
  ++mFrameCount;
  if (mFrameCount % kUsageMonitorPeriod == 0) {
    mDrawVertexUsageMonitor = true;
    mDrawVertexUsageUsed = mDrawVertexUsageTotal = 0;
  } else if (mDrawVertexUsageMonitor && mDrawVertexUsageTotal != 0) {
    const float percent = static_cast<float>(mDrawVertexUsageUsed) / static_cast<float>(mDrawVertexUsageTotal) * 100.0f;
    if (percent >= kUsageMonitorOffPercent) mDrawVertexUsageMonitor = false;
  }
  GetStats().LogFrameEnd();
}

// Reports are dropped while the monitor is off, so the totals cover only the measured frames.
void VxnDirect3DDevice::AddDrawVertexUsage(unsigned long used, unsigned long total) {
  if (!mDrawVertexUsageMonitor) return;
  mDrawVertexUsageUsed += used;
  mDrawVertexUsageTotal += total;
}

// With finish set, GL completes all drawing before the swap is asked for. Without a context no
// frame is counted and nothing is swapped, and the result is just AGL's pending error.
GLenum VxnDirect3DDevice::Flip(bool finish) {
  if (GetContext() != nullptr) {
    FinishFrame();
    if (finish) glFinish();
    aglSwapBuffers(mContext->GetAGLContext());
  }
  return aglGetError();
}

}  // namespace Vexilon
