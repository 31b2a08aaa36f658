// The OpenGL half of the Direct3D device: the layer's configuration
// switches, the GL context made for the back-buffer and depth surfaces, the
// viewport in GL terms, the scene and frame calls, the surfaces and
// buffers bound to the device, and the release that breaks the reference
// cycles between the device and what it holds. Main thread only.
#pragma once

#include <array>

#include "CMsgListener.h"
#include "COpenGLContext.h"
#include "COpenGLProfiler.h"
#include "MacWindows.h"
#include "VxnDirect3DBuffer.h"
#include "VxnDirect3DSurface.h"
#include "WinCOM.h"

namespace Vexilon {

// A Direct3D viewport, in the layout of D3DVIEWPORT8.
struct VxnViewPort {
  uint32_t X = 0;
  uint32_t Y = 0;
  uint32_t Width = 0;
  uint32_t Height = 0;
  float MinZ = 0;
  float MaxZ = 0;
};
static_assert(sizeof(VxnViewPort) == 24, "six 32-bit words");

class VxnDirect3DDevice : public Wyndle::IUnknown, public CMsgListener {
 public:
  static constexpr unsigned long kMaxStreams = 8;
  // Viewport modes of the draw paths: screen-space vertices draw over the
  // whole back buffer.
  static constexpr uint32_t kViewPortModeScreenSpace = 1;

  VxnDirect3DDevice(const VxnDirect3DDevice&) = delete;
  VxnDirect3DDevice& operator=(const VxnDirect3DDevice&) = delete;

  // Once the game's own references are gone (only the objects bound to the
  // device still count it) the device lets go of them, which deletes it.
  ULONG Release() override;
  // The references held by objects bound to the device.
  virtual unsigned long GetNumberOfObjectsThatRetainedDevice();

  // A context for the back buffer's colour and the depth surface's depth
  // and stencil sizes, made current and given to both surfaces; null
  // without a back buffer.
  COpenGLContext* CreateContext(bool hardware, bool antialias, bool fullScreen);
  // The context, made when there is none (null without a back buffer).
  COpenGLContext* GetContext();
  // Makes the context the device's and current.
  void SetContext(COpenGLContext* context);
  // Forgets the context when it is the device's; null is ignored.
  void ContextDisposeNotify(COpenGLContext* context);
  // Extension probe and GL defaults on the current context.
  void InitOpenGL();

  void SetDeviceBackBufferSurface(VxnDirect3DSurface* surface);
  void SetDeviceDepthStencilSurface(VxnDirect3DSurface* surface);
  // With a reference added for the caller, or null.
  VxnDirect3DSurface* GetDeviceBackBufferSurface();
  VxnDirect3DSurface* GetDeviceDepthStencilSurface();
  bool DeviceHasDepthStencilSurface() const { return mDepthStencil != nullptr; }
  VxnSurfaceFormat GetDeviceDepthStencilSurfaceFormat() const;

  // Streams above 7 are ignored. The stride is kept in the buffer itself,
  // so one buffer bound twice has the stride set last.
  void SetVertexBufferForStream(unsigned long stream, VxnDirect3DVertexBuffer* buffer, unsigned long stride);
  // With a reference added for the caller; null for an empty stream.
  VxnDirect3DVertexBuffer* GetVertexBufferFromStream(unsigned long stream);
  void SetDeviceIndexBuffer(VxnDirect3DIndexBuffer* buffer, unsigned long baseVertexIndex);
  VxnDirect3DIndexBuffer* GetDeviceIndexBuffer();

  uint32_t GetDeviceWidth() const { return mWidth; }
  uint32_t GetDeviceHeight() const { return mHeight; }
  WindowRef GetWindow() const { return mWindow; }
  void SetWindow(WindowRef window) { mWindow = window; }

  // The whole back buffer with depth 0 to 1; not sent to GL.
  void SetDefaultDeviceViewPort();
  // An empty viewport reads as the default one.
  void GetDeviceViewPort(VxnViewPort& viewPort);
  void SetDeviceViewPort(const VxnViewPort& viewPort);
  // Viewport, depth range and scissor of the current viewport into GL.
  void UpdateGLViewPort();
  void SetViewPortMode(uint32_t mode) { mViewPortMode = mode; }

  // Follows the window's content size and place.
  void BeginScene();
  void EndScene();
  // Counts a presented frame, runs the vertex-usage monitor and logs the
  // frame in the statistics.
  static void FinishFrame();
  // Swaps the buffers; answers the AGL error (0 for none).
  GLenum Flip(bool finish);
  GLenum PresentScene() { return Flip(false); }

  // The vertex-usage monitor the draw paths feed while it is on.
  static bool GetDrawVertexUsageMonitor() { return mDrawVertexUsageMonitor; }
  static void AddDrawVertexUsage(unsigned long used, unsigned long total);
  static unsigned long GetFrameCount() { return mFrameCount; }

  // Uploads convert plain textures to 8-bit RGBA ("ExpandTextures", also
  // forced on for the run by a renderer without packed pixels) or move
  // their rows together first ("RepackTextures").
  static bool GetExpandTextures();
  static bool GetRepackTextures();
  static bool GetWarnOnUnimplemented() { return InitConfigFlags(), mConfigWarnOnUnimplemented; }
  static bool GetPreserveVertexState() { return InitConfigFlags(), mConfigPreserveVertexState; }
  static bool GetAllowEndSceneToBlock() { return InitConfigFlags(), mConfigAllowEndSceneToBlock; }
  static bool GetDrawEachPrimitive() { return InitConfigFlags(), mConfigDrawEachPrimitive; }
  static bool GetForceNoTextures() { return InitConfigFlags(), mConfigForceNoTextures; }
  static bool GetForceNoFog() { return InitConfigFlags(), mConfigForceNoFog; }
  static bool GetForceWireframe() { return InitConfigFlags(), mConfigForceWireframe; }
  static bool GetUseCorrectTransformations() { return InitConfigFlags(), mConfigUseCorrectTransformations; }
  // Tests set the switch the game writes to its registry at start-up.
  static void SetUseCorrectTransformationsForTesting(bool on) {
    InitConfigFlags();
    mConfigUseCorrectTransformations = on;
  }
  static DWORD GetDrawPrimitiveColourFormat() { return InitConfigFlags(), mConfigDrawPrimitiveColourFormat; }
  static DWORD GetAGLSwapInterval() { return InitConfigFlags(), mConfigAGLSwapInterval; }
  static bool GetDontFSAAMainContext() { return InitConfigFlags(), mConfigDontFSAAMainContext; }
  static bool GetSetRenderTargetResetsState() { return InitConfigFlags(), mConfigSetRenderTargetResetsState; }
  static bool GetForceTextureConstantOnAlphaBlendCombine() {
    return InitConfigFlags(), mConfigForceTextureConstantOnAlphaBlendCombine;
  }

  // The renderer extensions InitOpenGL found (or the settings of their
  // names decided).
  struct Extensions {
    bool fogCoord = false, secondaryColor = false, packedPixel = false, multitexture = false, multisample = false,
         textureEnvCombine = false, textureEnvDot3 = false, mirroredRepeat = false, anisotropic = false,
         lodBias = false, vertexProgram = false, cubeMap = false, textureEnvCombine3 = false;
  };
  const Extensions& GetExtensions() const { return mExtensions; }
  GLuint GetWhiteTexture() const { return mWhiteTexture; }

  // Whether one of the screen device's renderers is accelerated; the
  // texture memory of its accelerated renderers (0 without one).
  static bool CanAccelerate();
  static unsigned long GetAvailableTexRAM();
  // The frame statistics of every device ("ShowPerformanceStats"), drawn
  // at each presented frame while shown.
  static COpenGLProfiler& GetStats();
  // The display manager's full-screen suspend (the full-screen context lets
  // its drawable go) and resume (it draws again, on the whole screen).
  void DoMessage(unsigned long message, void* parameter) override;

 protected:
  VxnDirect3DDevice();
  // The objects of the derived device that hold a reference to it are
  // released; answers how many references they held.
  virtual unsigned long ReleaseRetainedObjects() { return 0; }

 private:
  static void InitConfigFlags();
  void ProbeExtensions();
  void MakeWhiteTexture();
  // Scissor on, boxed to the back buffer; the statistics learn its size.
  void ScissorToDevice();
  // Releases the bound buffers; answers how many there were.
  unsigned long ReleaseBoundBuffers();
  void ReleaseHeldSurfaces();

  bool mReleasing = false;
  WindowRef mWindow = nullptr;
  COpenGLContext* mContext = nullptr;
  COpenGLContext* mFullScreenContext = nullptr;
  VxnDirect3DSurface* mBackBuffer = nullptr;
  VxnDirect3DSurface* mDepthStencil = nullptr;
  VxnViewPort mViewPort;
  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
  Rect mWindowBounds{};
  uint32_t mViewPortMode = 0;
  std::array<VxnDirect3DVertexBuffer*, kMaxStreams> mStreams{};
  VxnDirect3DIndexBuffer* mIndexBuffer = nullptr;
  bool mExtensionsProbed = false;
  Extensions mExtensions;
  GLuint mWhiteTexture = 0;

  static inline bool mInitialisedConfigFlags = false;
  static inline bool mConfigExpandTextures = false;
  static inline bool mConfigRepackTextures = false;
  static inline bool mConfigWarnOnUnimplemented = true;
  static inline bool mConfigPreserveVertexState = true;
  static inline bool mConfigAllowEndSceneToBlock = false;
  static inline bool mConfigDrawEachPrimitive = false;
  static inline bool mConfigForceNoTextures = false;
  static inline bool mConfigForceNoFog = false;
  static inline bool mConfigForceWireframe = false;
  static inline bool mConfigUseCorrectTransformations = false;
  static inline DWORD mConfigDrawPrimitiveColourFormat = 1;
  static inline DWORD mConfigAGLSwapInterval = 0;
  static inline bool mConfigDontFSAAMainContext = false;
  static inline bool mConfigSetRenderTargetResetsState = true;
  static inline bool mConfigForceTextureConstantOnAlphaBlendCombine = false;

  static inline unsigned long mFrameCount = 0;
  static inline bool mDrawVertexUsageMonitor = true;
  static inline unsigned long mDrawVertexUsageUsed = 0;
  static inline unsigned long mDrawVertexUsageTotal = 0;

  // Texture units and fog support of the fixed-function state.
 public:
  // Makes the unit active for both the server and the client side of the
  // current context; GL is called only when the unit changes.
  void SetActiveTextureUnit(unsigned unit);
  unsigned GetActiveTextureUnit() const { return mActiveTextureUnit; }
  // Makes unit 0 active whatever the device last chose: after a new
  // context, or work that switched units behind the device's back.
  void ResetActiveTextureUnit();
  // The one-dimensional fog texture of the fog colour (red, green, blue,
  // alpha), made when the renderer has combining but no fog coordinates;
  // a null colour deletes it.
  void UpdateFogTexture(const float* colour);
  GLuint GetFogTexture() const { return mFogTexture; }
  // Turns the specular alpha of each vertex (every vertex without flags,
  // else those whose flag is set) into a fog coordinate in place and
  // points GL at them; DisableFogVA switches the array off again.
  void EnableFogVA(unsigned long count, const bool* convert, void* firstSpecular, unsigned long stride);
  void DisableFogVA();

 protected:
  // Texels of the bound texture of the target are taken as they are:
  // nearest filtering, clamped to the edge.
  static void UseNearestClampedTexels(GLenum target);

 private:
  void DeleteFogTexture();

  unsigned mActiveTextureUnit = 0;
  GLuint mFogTexture = 0;
  std::array<uint32_t, 256> mFogTexels{};
};

}  // namespace Vexilon
