// The Direct3D device object behind IDirect3DDevice8: the OpenGL device
// worker, with the root object that made it (kept counted while the device
// lives).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "D3D8DeviceTypes.h"
#include "D3D8Interfaces.h"
#include "VxnDrawFormats.h"
#include "VxnVertexShader.h"
#include "VxnDirect3DDevice.h"
#include "VxnDirect3DDevice8Answers.h"
#include "VxnDirect3DTexture.h"

namespace Vexilon {

class VxnDirect3D8;

// Its methods of the interface's signatures are the interface's slots; the
// slots it does not carry out answer at once (VxnDirect3DDevice8Answers).
class VxnDirect3DDevice8 : public VxnDirect3DDevice, public VxnDirect3DDevice8Answers {
 public:
  // The root may be null.
  explicit VxnDirect3DDevice8(VxnDirect3D8* root = nullptr);
  ~VxnDirect3DDevice8() override;

  IDirect3DDevice8* GetInterface() { return this; }

  // The one count is the worker's, with its cycle-breaking release.
  ULONG AddRef() override { return VxnDirect3DDevice::AddRef(); }
  ULONG Release() override { return VxnDirect3DDevice::Release(); }
  // No interface is answered.
  HRESULT QueryInterface(const GUID& interfaceId, void** object) override {
    return VxnDirect3DDevice::QueryInterface(interfaceId, object);
  }

  // The root with a reference added for the caller; null without one.
  HRESULT GetDirect3D(IDirect3D8** root) override;

  // Sets the device up on a window, or on the whole screen: a back buffer
  // of the window's content size when windowed (the parameters are
  // rewritten to it), X formats as their A formats, a depth surface when
  // asked for, the context and the capability record.
  // D3DERR_OUTOFVIDEOMEMORY when no context could be made.
  HRESULT InitializeDevice(UINT adapter, D3DDEVTYPE type, WindowRef window, DWORD behaviorFlags,
                           D3DPRESENT_PARAMETERS* presentParameters, bool keepState);
  // Sets the device up again on its window; without an automatic depth
  // surface the old one stays.
  // A device that was lost is usable again after a successful reset.
  HRESULT Reset(D3DPRESENT_PARAMETERS* presentParameters) override {
    const HRESULT result = InitializeDevice(0, D3DDEVTYPE_HAL, GetWindow(), 0, presentParameters, false);
    if (result == D3D_OK) mCooperativeLevel = D3D_OK;
    return result;
  }
  // The record filled from the live context.
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;

  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  // The arguments are not looked at; D3DERR_INVALIDCALL for an AGL error
  // or a window that was closed.
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND window, const void* dirtyRegion) override;
  // Clears the target, depth and stencil, whole or by rectangles (the
  // viewport's scissor box is restored after); the colour mask is kept.
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) override;
  // The back buffer; without one the out value is left as it was.
  HRESULT GetRenderTarget(IDirect3DSurface8** surface) override;

  // Render targets, the screen and the stage textures.
  // Draws into the render target (or only into the depth surface's
  // window with a new depth surface); both must be this layer's surfaces
  // of the matching usage, and one of them must show a window.
  HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) override;
  // The device is never lost on its own; tests make it lost with
  // SetCooperativeLevelForTesting (D3DERR_DEVICELOST, then
  // D3DERR_DEVICENOTRESET when it may be reset) until the next Reset.
  HRESULT TestCooperativeLevel() override { return mCooperativeLevel; }
  void SetCooperativeLevelForTesting(HRESULT level) { mCooperativeLevel = level; }
  UINT GetAvailableTextureMem() override { return static_cast<UINT>(GetAvailableTexRAM()); }
  // Every state combination draws in one pass, unless a test has set
  // another answer with SetValidationForTesting.
  HRESULT ValidateDevice(DWORD* passes) override;
  void SetValidationForTesting(HRESULT result, DWORD passes) {
    mValidationResult = result;
    mValidationPasses = passes;
  }
  // The screen device's gamma ramp; the flags are not looked at.
  void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override;
  void GetGammaRamp(D3DGAMMARAMP* ramp) override;
  // The stored lights and transforms, for the layers above and their tests
  // (the interface's getters answer D3DERR_INVALIDCALL): null for a light
  // never defined; the world, view and projection matrices.
  const D3DLIGHT8* GetStoredLight(DWORD index) const {
    return index < mLights.size() && mLights[index].defined ? &mLights[index].light : nullptr;
  }
  bool IsStoredLightEnabled(DWORD index) const { return index < mLights.size() && mLights[index].enabled; }
  const D3DMATRIX& GetStoredWorld() const { return mWorld; }
  // The texture bound to a stage (null for none and past the last stage).
  VxnDirect3DTexture* GetStageTexture(DWORD stage) const {
    return stage < kStages ? mStageTexture[stage] : nullptr;
  }

 private:
  // Takes the screen for the parameters' size, depth and refresh and puts
  // the window over it; an unchanged device keeps a running full screen.
  void BeginDeviceFullScreen(const D3DPRESENT_PARAMETERS& parameters, WindowRef window, bool changed);

 private:
  void InitContextCaps();
  void AdjustCapsToExtensions();
  void ClearRectangles(DWORD count, const D3DRECT* rects, GLbitfield mask);

  VxnDirect3D8* mRoot;
  HRESULT mValidationResult = D3D_OK;
  DWORD mValidationPasses = 1;
  HRESULT mCooperativeLevel = D3D_OK;
  D3DPRESENT_PARAMETERS mPresentParameters{};
  D3DCAPS8 mCaps{};

  // The fixed-function state: transforms, viewport, lights, material and
  // palettes; resources, copies and bindings; render states with lighting
  // and fog; texture stages and their combiners.
 public:
  static constexpr unsigned kStages = 8;
  static constexpr unsigned kRenderStates = 256;
  static constexpr unsigned kStageStates = 256;
  // Palette numbers beyond this are refused, so one call cannot grow the
  // table without bound.
  static constexpr UINT kMaxPaletteNumber = 0xFFFF;

  // Matrices are only stored, with the marks that tell the draw what to
  // send. A null matrix is the identity; other types are ignored.
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) override;
  // A viewport equal to the current one sends nothing; null sends the
  // current one again.
  HRESULT SetViewport(const D3DVIEWPORT8* viewPort) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewPort) override;
  // E_INVALIDARG for an index not below the light count.
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  // A light never defined becomes a white directional light along +z.
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  // Sent at once, each colour and the shininess only when it changed; null
  // sends the current material again.
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  // Each change gives the palette a new serial number.
  HRESULT SetPaletteEntries(UINT number, const PALETTEENTRY* entries) override;
  HRESULT SetCurrentTexturePalette(UINT number) override;
  void FreeTexturePalettes();

  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DCubeTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override;
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, BOOL lockable,
                             IDirect3DSurface8** surface) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    IDirect3DSurface8** surface) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;
  // Without rectangles or points the whole source goes to the top left.
  HRESULT CopyRects(IDirect3DSurface8* source, const RECT* rects, UINT count, IDirect3DSurface8* destination,
                    const POINT* points) override;
  // Copies the source levels changed since their last upload.
  HRESULT UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* destination) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
  HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT GetVertexShader(DWORD* handle) override;

  // Caches the state and applies it to GL, skipping the GL work when the
  // value is the cached one; D3DERR_CONFLICTINGRENDERSTATE for states the
  // layer does not draw.
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  // D3DERR_INVALIDCALL outside the cache.
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  // Rebuild GL lighting and fog from the cache when they are dirty; the
  // argument is the vertex format of the draw.
  void GLFinaliseLightState(DWORD fvf);
  void GLFinaliseFogState();

  // Binds the texture to the stage (one reference held while bound).
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  // Brings every active stage's unit up to date before the draw
  // of the draw (null: a draw without vertex format).
  void GLFinaliseTextureState(const D3DPrimitive* primitive);
  void GLFinaliseTextureCombine(unsigned stage, const D3DPrimitive* primitive, bool colour);
  void GLFinaliseTextureFilter(unsigned stage);
  void GLFinaliseTextureAddress(unsigned stage);
  void GLFinaliseTextureMatrix(unsigned stage);
  // After a draw: stages that drew the white texture let go of it.
  void UndoWhiteTextureBinding();

  // What the draw paths read.
  bool ModelViewDirty() const { return mModelViewDirty; }
  bool ProjectionDirty() const { return mProjectionDirty; }
  uint32_t ChangedLightsMask() const { return mChangedLights; }
  uint32_t PrimaryColourStages() const { return mPrimaryColourStages; }
  bool SpecularAsDiffuse() const { return mSpecularAsDiffuse; }
  bool SpecularAddOnLastStage() const { return mSpecularAddOnLastStage; }
  unsigned StageTexCoordCount(unsigned stage) const { return mStageTexCoordCount[stage % kStages]; }
  bool StageActive(unsigned stage) const { return mStageActive[stage % kStages]; }
  // Palette slots and their serial numbers (0 for an empty slot).
  size_t PaletteCount() const { return mPalettes.size(); }
  uint32_t PaletteSerial(UINT number) const { return number < mPaletteSerials.size() ? mPaletteSerials[number] : 0; }
  const uint32_t* Palette(UINT number) const {
    return number < mPalettes.size() && mPalettes[number] ? mPalettes[number]->data() : nullptr;
  }

  // The base's count with each bound texture and its surfaces.
  unsigned long GetNumberOfObjectsThatRetainedDevice() override;

 protected:
  unsigned long ReleaseRetainedObjects() override;

 private:
  struct LightSlot {
    bool defined = false;
    bool enabled = false;
    D3DLIGHT8 light{};
  };
  using Palette256 = std::array<uint32_t, 256>;

  // Device creation and reset: every state to its default (unless kept),
  // sent to GL, and the lights made anew.
  void InitDeviceState(bool keepState);
  void InitRenderStateDefaults();
  void InitTextureState(bool keepState);
  // The GL work of one render state, whatever the cached value was.
  HRESULT ApplyRenderState(D3DRENDERSTATETYPE state, DWORD value, DWORD previous);
  HRESULT ApplyStencilAndAlphaState(D3DRENDERSTATETYPE state, DWORD value);
  HRESULT ApplyLightingState(D3DRENDERSTATETYPE state, DWORD value);
  void SendLight(unsigned index);
  // Material colours by index: diffuse 0, ambient 1, specular 2, emissive 3.
  static constexpr int kMaterialSpecular = 2;
  void SendMaterialColour(int which, GLenum name, const D3DCOLORVALUE& colour);
  // GL's projection: the Direct3D projection with its depths mapped to GL's clip space.
  static void LoadProjectionMatrix(const D3DMATRIX& projection);
  // GL's specular colour: the material's while specular highlights are
  // on, none while they are off. The material colours GL holds are kept in
  // mGLMaterialColours, which both the switch and SetMaterial compare with.
  D3DCOLORVALUE SpecularForGL() const;
  HRESULT CopySurfaceRects(IDirect3DSurface8* source, const RECT* rects, UINT count, IDirect3DSurface8* destination,
                           const POINT* points);
  // The stage's texture-stage work after its value was cached.
  HRESULT ApplyTextureStageState(unsigned stage, D3DTEXTURESTAGESTATETYPE type, DWORD value, DWORD previous);
  // Renderers without multitexturing are not given render states.
  bool RenderStatesReachGL() const { return GetExtensions().multitexture && mTextureUnits != 0; }
  bool StageReady(DWORD stage) const { return GetExtensions().multitexture && stage < mTextureUnits; }
  void ReleaseStageTextures();
  void UpdateStageCascade();
  void FinaliseStageFlags(std::array<bool, kStages>& flags, bool& dirty, void (VxnDirect3DDevice8::*finalise)(unsigned));
  void FinaliseCombiners(const D3DPrimitive* primitive);
  void FinaliseLODBias();
  // A bound texture whose levels changed since its upload (locked and
  // unlocked while bound) is uploaded before the draw reads it.
  void UploadChangedTextures();
  void SubmitPalettedTextures();
  DWORD StageState(unsigned stage, D3DTEXTURESTAGESTATETYPE type) const { return mTextureStageState[stage][type]; }
  float RenderStateFloat(D3DRENDERSTATETYPE state) const;

  // Transforms and palettes.
  D3DMATRIX mWorld = kIdentityMatrix, mView = kIdentityMatrix, mProjection = kIdentityMatrix;
  std::array<D3DMATRIX, kStages> mTextureMatrix{
      kIdentityMatrix, kIdentityMatrix, kIdentityMatrix, kIdentityMatrix,
      kIdentityMatrix, kIdentityMatrix, kIdentityMatrix, kIdentityMatrix};
  bool mModelViewDirty = false, mProjectionDirty = false;
  std::vector<LightSlot> mLights;
  uint32_t mChangedLights = 0;
  D3DMATERIAL8 mMaterial = kGLDefaultMaterial;
  std::array<D3DCOLORVALUE, 4> mGLMaterialColours{kGLDefaultMaterial.Diffuse, kGLDefaultMaterial.Ambient,
                                                   kGLDefaultMaterial.Specular, kGLDefaultMaterial.Emissive};
  GLint mGLShininess = 0;
  std::vector<std::unique_ptr<Palette256>> mPalettes;
  std::vector<uint32_t> mPaletteSerials;
  uint32_t mNextPaletteSerial = 1;
  UINT mCurrentPalette = UINT(-1);
  DWORD mVertexShader = 0;

  // Render states.
  std::array<DWORD, kRenderStates> mRenderState{};
  std::array<float, 4> mTextureFactor{};
  bool mLightStateDirty = false, mFogStateDirty = false;
  bool mLastDrawUnlit = false;

  // Texture stages.
  unsigned mTextureUnits = 0;
  std::array<std::array<DWORD, kStageStates>, kStages> mTextureStageState{};
  std::array<VxnDirect3DTexture*, kStages> mStageTexture{};
  std::array<bool, kStages> mStageHasMipmaps{}, mStageActive{};
  std::array<unsigned, kStages> mStageTexCoordCount{};
  std::array<float, kStages> mStageLODBias{};
  bool mTextureStagesDirty = false, mTextureFilterDirty = false, mTextureAddressDirty = false,
       mTextureCombineDirty = false, mTextureMatrixDirty = false, mLODBiasDirty = false;
  std::array<bool, kStages> mStageFilterDirty{}, mStageAddressDirty{}, mStageCombineDirty{}, mStageMatrixDirty{};
  uint32_t mPrimaryColourStages = 0;
  bool mSpecularAsDiffuse = false, mSpecularAddOnLastStage = false, mWhiteTextureBound = false;

  // A new render target's context is given the whole cached state.
 private:
  // Sends the cached value to GL whatever GL holds.
  void ResendRenderState(D3DRENDERSTATETYPE state);
  void MarkTextureStatesDirty();
  void ResendStateToNewTarget();
  void RebindStageTextures();
  void ResendLights();

  // Drawing, vertex shaders and their declarations.
 public:
  static constexpr unsigned kShaderConstants = 96;

  // Stream 0's vertex buffer, drawn from startVertex on.
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  // Stream 0 with the device's index buffer: indices from startIndex on,
  // each counted from the buffer's base vertex index and lying in
  // minIndex … minIndex + numVertices − 1.
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                               UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
  // The indices are 16-bit whatever the format says.
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT primitiveCount,
                                 const void* indices, D3DFORMAT indexFormat, const void* vertices, UINT stride) override;
  // The handle (3, 5, 7 …) names the shader until it is deleted.
  HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage) override;
  HRESULT DeleteVertexShader(DWORD handle) override;
  // D3DERR_INVALIDCALL for registers past the last constant.
  HRESULT SetVertexShaderConstant(DWORD firstRegister, const void* data, DWORD count) override;
  // The layer's reports of draws it cannot make; the last is kept.
  void SetAlertMessage(const char* text) { mLastAlertMessage = text != nullptr ? text : ""; }
  const std::string& GetLastAlertMessage() const { return mLastAlertMessage; }
  // The shader of a handle (bit 0 not looked at); null when unknown.
  const D3DVertexShader* FindVertexShader(DWORD handle) const;
  // A shader handle is current and its shader has program text.
  bool ProgrammableShaderCurrent() const;
  // GL state for the draw; FinishDrawing after it.
  void PrepareToDraw(D3DPrimitive* primitive);
  void FinishDrawing();

 private:
  struct VertexArrays {
    uint8_t* positions = nullptr;
    uint8_t* normals = nullptr;
    uint8_t* texCoords = nullptr;
    uint8_t* diffuse = nullptr;
    uint8_t* specular = nullptr;
  };
  // What a draw enabled, so that exactly that is undone.
  struct EnabledArrays {
    uint32_t attributes = 0;
    uint32_t texturedStages = 0;
    bool fogArray = false;
    bool colourSum = false;
    bool separateSpecular = false;
  };
  // The streams a shader draw locked, with their first vertices.
  struct LockedStream {
    VxnDirect3DVertexBuffer* buffer = nullptr;
    uint8_t* firstVertex = nullptr;
    unsigned long stride = 0;
    unsigned long vertexCount = 0;
    const bool* used = nullptr;
    bool locked = false;
    // A stream read in its GL buffer: firstVertex is an offset into it.
    COpenGLBufferObject* glBuffer = nullptr;
  };
  HRESULT DrawAPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, unsigned long count, void* vertices,
                         unsigned long stride);
  HRESULT DrawAnIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, unsigned long vertexCount, void* vertices,
                                 unsigned long stride, unsigned long indexCount, const uint16_t* indices);
  // Prepares vertices in memory (the game's or a locked buffer's) and draws
  // them when the path takes the format.
  void DrawFromMemory(VxnDrawPath path, D3DPRIMITIVETYPE type, DWORD fvf, VxnDrawVertices draw, unsigned long base);
  HRESULT DrawFromBufferObjects(D3DPRIMITIVETYPE type, VxnDirect3DVertexBuffer& vertices, unsigned long vertexCount,
                                unsigned long firstVertex, VxnDirect3DIndexBuffer* indices, unsigned long startIndex,
                                unsigned long indexCount);
  HRESULT DrawFromShaderStreams(D3DPRIMITIVETYPE type, unsigned long numVertices, unsigned long minIndex,
                                unsigned long base, unsigned long indexCount, const uint16_t* indices);
  // The draw path's refusal of the type and format, reported; false then.
  bool DrawPathTakes(VxnDrawPath path, D3DPRIMITIVETYPE type, DWORD fvf);
  bool CopyVertexDataIfRequired(unsigned stream, DWORD fvf, VxnDrawVertices& draw, unsigned long base);
  DWORD CurrentDrawFVF() const;
  void DrawPreparedFVF(D3DPrimitive& primitive, bool clientMemory);
  void DrawElementListFVF(const D3DPrimitive& primitive, unsigned long stride, bool rhw, const VertexArrays& arrays,
                          bool clientMemory, const void* indices);
  void EnablePrimaryAndSecondaryColours(const D3DPrimitive& primitive, unsigned long stride, uint8_t* primary,
                                        uint8_t* secondary, bool clientMemory, EnabledArrays& enabled);
  // Secondary colours with some translucent alpha: summed in, or the alpha
  // read as per-vertex fog.
  void EnableSecondaryColourArray(unsigned long count, const bool* used, uint8_t* secondary, unsigned long stride,
                                  bool clientMemory, EnabledArrays& enabled);
  void UndoEnabledArrays(const EnabledArrays& enabled);
  // GL's separate specular sum, sent only when it changes.
  void UseSeparateSpecular(bool separate);
  // One stage's texture coordinates: the vertices' own or generated by
  // GL. False when the stage draws untextured.
  bool GenerateUVCoords(unsigned stage, DWORD fvf, uint8_t* texCoords, unsigned long stride, bool force);
  void SendViewPortIfChanged();
  void EnterScreenMode();
  void EnterPipelineMode(DWORD fvf);
  void SetCurrentColourForDraw(DWORD fvf);
  // Shader draws.
  // Binds the program (loading it the first time), wires the declared
  // registers and loads the constants; false when the shader must not draw.
  bool ActivateVertexShader(D3DVertexShader& shader, DWORD key);
  void DeactivateVertexShader();
  void DrawElementListVS(D3DVertexShader& shader, DWORD key, GLenum mode, unsigned long indexCount,
                         const uint16_t* indices);
  void DrawElementListFFVS(const D3DVertexShader& shader, const D3DPrimitive& primitive, GLenum mode);
  bool LockShaderStreams(const D3DVertexShader& shader, unsigned long numVertices, unsigned long minIndex,
                         unsigned long base, unsigned long& indexCount, const uint16_t*& indices);
  bool UseGLBufferStream(LockedStream& locked, COpenGLBufferObject* object, unsigned long stride,
                         unsigned long numVertices, unsigned long minIndex, unsigned long base, bool rebaseIndices,
                         unsigned long indexCount, const uint16_t*& indices);
  void UnlockShaderStreams();
  // Each used register of the shader's streams with its address.
  template <typename Visit>
  void ForEachDeclaredRegister(const D3DVertexShader& shader, Visit visit);

  std::array<CMemBuffer, kMaxStreams> mDrawScratch{CMemBuffer(0, 16), CMemBuffer(0, 16), CMemBuffer(0, 16),
                                                   CMemBuffer(0, 16), CMemBuffer(0, 16), CMemBuffer(0, 16),
                                                   CMemBuffer(0, 16), CMemBuffer(0, 16)};
  std::string mLastAlertMessage;
  // The indices 0, 1, 2 … of non-indexed draws from GL buffers.
  std::unique_ptr<COpenGLBufferObject> mSequentialIndices;
  COpenGLContext* mSequentialIndicesContext = nullptr;
  bool mScreenMode = false, mPipelineMode = false;
  bool mSeparateSpecularSent = false;
  VxnViewPort mSentViewPort;
  bool mSentScreenMode = false;
  COpenGLContext* mSentViewPortContext = nullptr;
  COpenGLContext* mSeparateSpecularContext = nullptr;
  // The view matrix GL's lights and projection were last built with.
  D3DMATRIX mSentView = kIdentityMatrix;
  DWORD mLastDrawFVF = 0;
  bool mDrawHasFVF = false;
  std::map<DWORD, D3DVertexShader> mShaders;
  DWORD mShaderKeyCounter = 0;
  std::array<std::array<float, 4>, kShaderConstants> mShaderConstants{};
  unsigned mShaderConstantsInUse = 0;

  std::array<LockedStream, kMaxStreams> mLockedStreams{};
  unsigned mEnabledAttribArrays = 0;

  // Projected texture coordinates: divided on the processor into an array
  // of the stage's own, so the game's vertices stay as they are.
  bool StageProjects(unsigned stage) const;
  void ProjectStageTexCoords(unsigned stage, const D3DPrimitive& primitive, const VertexArrays& arrays,
                             unsigned long stride);
  std::array<std::vector<float>, kStages> mProjectedTexCoords;
};

}  // namespace Vexilon
