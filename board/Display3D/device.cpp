// The device, its presentation, its default states and the frame.
#include <cstring>
#include <new>

#include "Display3DInternal.h"
#include "D3D8DeviceTypes.h"
#include "DirectXResults.h"
#include "VxnDirect3D8.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinKernel.h"
#include "WinWindowCalls.h"
#include "win_main.h"

namespace Display3D {
namespace {

using namespace Vexilon;

constexpr DWORD kCaps2CanRenderWindowed = 0x80000;
constexpr DWORD kDevCapsHardwareTransformAndLight = 0x10000;
constexpr DWORD kDevCapsPureDevice = 0x100000;
constexpr DWORD kSoftwareVertexProcessing = 0x20;
constexpr DWORD kHardwareVertexProcessing = 0x40;
// The hardware vertex processing bit 0x40 together with the pure device bit 0x10, which Direct3D
// accepts only in that combination.
constexpr DWORD kHardwarePureDevice = 0x50;
constexpr DWORD kSwapEffectCopy = 3;
constexpr DWORD kMaterialSource = 0;

// The depth formats tried, best first, with their stencil bits.
constexpr struct {
  D3DFORMAT format;
  std::int32_t stencilBits;
} kDepthFormats[] = {{D3DFMT_D24S8, 8}, {D3DFMT_D24X4S4, 4}, {D3DFMT_D15S1, 1}, {D3DFMT_D16, 0}};

IDirect3D8* gDirect3D = nullptr;
IDirect3DDevice8* gDevice = nullptr;
// Set only while CreateDevice runs, and null otherwise, including when Reset calls
// SetupPresentation.
HWND gWindow = nullptr;
D3DPRESENT_PARAMETERS gPresentation{};
DWORD gBehavior = 0;
D3DCAPS8 gDeviceCaps{};
// The state shared with callers through GetCaps. kCapsReady is the layer's sign that a device
// exists; Init and Quit zero the whole array.
std::int32_t gCaps[kCapsWordCount] = {};
D3DVIEWPORT8 gViewport{};
RECT gViewportRect{};
// The layer's own copy of the rectangle given to BeginScene; null means that Clear covers the
// whole target.
RECT* gDrawRect = nullptr;
// The last world matrix sent by SetWorld, kept to skip sending the same one again.
Matrix gCurrentWorld{};
Vector3 gBumpLight{0, 0, 0};
float gBumpHeight = 0;
std::uint32_t gBumpFactor = 0;
Direct3DCreator gCreator = &Direct3DCreate8;


// Fills gPresentation from the current display mode and picks the first depth format the adapter
// supports; false if none fits. CreateDevice afterwards replaces the back buffer size with the
// window's, while Reset uses the size set here.
bool SetupPresentation() {
  D3DDISPLAYMODE mode{};
  if (gDirect3D->GetAdapterDisplayMode(0, &mode) != D3D_OK) return false;
  gPresentation = D3DPRESENT_PARAMETERS{};
  gPresentation.BackBufferWidth = mode.Width;
  gPresentation.BackBufferHeight = mode.Height;
  gPresentation.BackBufferFormat = mode.Format;
  gPresentation.BackBufferCount = 1;
  // Present passes source and destination rectangles, which Direct3D 8 allows only with a copy
  // swap effect; that effect in turn requires a single back buffer.
  gPresentation.SwapEffect = kSwapEffectCopy;
  gPresentation.hDeviceWindow = gWindow;
  gPresentation.Windowed = TRUE;
  gPresentation.EnableAutoDepthStencil = TRUE;
  for (const auto& depth : kDepthFormats) {
    // Two questions: whether the format exists as a depth surface in this display mode, and
    // whether it can be paired with the back buffer's format.
    if (gDirect3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, mode.Format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                     depth.format) == D3D_OK &&
        gDirect3D->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, mode.Format, gPresentation.BackBufferFormat,
                                          depth.format) == D3D_OK) {
      gPresentation.AutoDepthStencilFormat = depth.format;
      // SetDefaultStates derives the shadow entries from this, so SetupPresentation has to run
      // before it.
      gCaps[kCapsStencilBits] = depth.stencilBits;
      return true;
    }
  }
  return false;
}

// Runs after creation and again after a device reset, which returns render states to Direct3D's
// defaults. It needs gDevice and gViewportRect set, and puts back the viewport last given to
// SetViewport.
void SetDefaultStates() {
  gDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
  for (DWORD stage : {0u, 1u}) {
    gDevice->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    gDevice->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    gDevice->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
  }
  gDevice->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  gDevice->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, kMaterialSource);
  gViewport = ViewportOf(gViewportRect);
  gDevice->SetViewport(&gViewport);
  // Eight stencil bits give two shadow levels; 4, 1 or 0 bits give one. Stencil shadows need at
  // least one bit.
  gCaps[kCapsShadowLevels] = gCaps[kCapsStencilBits] < 8 ? 1 : 2;
  if (gCaps[kCapsStencilBits] > 0) gCaps[kCapsStencilShadows] = 1;
  gCaps[kCapsReady] = 1;
  gCaps[kCapsFrameTime] = 0;
  gCaps[kCapsBumpValidated] = 0;
  gCaps[kCapsBumpSupported] = 1;
  gCaps[kCapsBumpOn] = 1;
}

DWORD ChooseBehavior() {
  // The pure device bit counts only when the hardware also transforms and lights; without that,
  // vertices are processed in software.
  if ((gDeviceCaps.DevCaps & kDevCapsHardwareTransformAndLight) == 0) return kSoftwareVertexProcessing;
  return (gDeviceCaps.DevCaps & kDevCapsPureDevice) != 0 ? kHardwarePureDevice : kHardwareVertexProcessing;
}

// Reports success only through kCapsReady, which SetDefaultStates sets at the end. On the failing
// paths gDevice stays unset and Init cleans up.
void CreateDevice() {
  if (gDirect3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &gDeviceCaps) != D3D_OK) return;
  if ((gDeviceCaps.Caps2 & kCaps2CanRenderWindowed) == 0) return;
  gBehavior = ChooseBehavior();
  gWindow = hWndApp;
  if (SetupPresentation()) {
    RECT outer{};
    // The outer rectangle includes the window's frame. If it can't be read, the display mode's
    // size from SetupPresentation stays.
    if (GetWindowRect(gWindow, &outer)) {
      gPresentation.BackBufferWidth = static_cast<UINT>(outer.right - outer.left);
      gPresentation.BackBufferHeight = static_cast<UINT>(outer.bottom - outer.top);
    }
    IDirect3DDevice8* device = nullptr;
    const HRESULT made = gDirect3D->CreateDevice(0, D3DDEVTYPE_HAL, gWindow, gBehavior, &gPresentation, &device);
    if (made == D3D_OK && device != nullptr) {
      // SetDefaultStates works on gDevice and gViewportRect, so both are set before the call.
      gDevice = device;
      gViewportRect = RECT{0, 0, static_cast<LONG>(gPresentation.BackBufferWidth),
                           static_cast<LONG>(gPresentation.BackBufferHeight)};
      SetDefaultStates();
    } else if (device != nullptr) {
      device->Release();
    }
  }
  gWindow = nullptr;
}

// Stands in for the scene when there is no device: BeginScene fills the window's client area
// through GDI instead.
void PaintDarkGrey(HWND window) {
  RECT client{};
  if (window == nullptr || !GetClientRect(window, &client)) return;
  HDC dc = ::GetDC(window);
  if (dc == nullptr) return;
  Wyndle::FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
  ::ReleaseDC(window, dc);
}

}  // namespace

// Right and bottom are exclusive: a rectangle from (10, 20) to (110, 70) gives X 10, Y 20, width
// 100 and height 50. Coordinates must not be negative or reversed, since they are cast to
// unsigned.
D3DVIEWPORT8 ViewportOf(const RECT& rect) {
  D3DVIEWPORT8 viewport;
  viewport.X = static_cast<uint32_t>(rect.left);
  viewport.Y = static_cast<uint32_t>(rect.top);
  viewport.Width = static_cast<uint32_t>(rect.right - rect.left);
  viewport.Height = static_cast<uint32_t>(rect.bottom - rect.top);
  viewport.MinZ = 0.0f;
  viewport.MaxZ = 1.0f;
  return viewport;
}

IDirect3DDevice8* CurrentDevice() { return gDevice; }
const RECT& ViewportRect() { return gViewportRect; }
const RECT* DrawRect() { return gDrawRect; }
const D3DPRESENT_PARAMETERS& PresentationParameters() { return gPresentation; }
const D3DCAPS8& DeviceCaps() { return gDeviceCaps; }
std::uint32_t BumpFactor() { return gBumpFactor; }
// Takes effect at the next Init; null brings back the standard Direct3DCreate8.
void SetDirect3DCreator(Direct3DCreator creator) { gCreator = creator != nullptr ? creator : &Direct3DCreate8; }

// Returns nonzero when the device is ready. On failure Quit releases whatever was made so far.
int Init() {
  std::memset(gCaps, 0, sizeof gCaps);
  gDirect3D = gCreator(kD3DSDKVersion);
  if (gDirect3D != nullptr) CreateDevice();
  if (gCaps[kCapsReady] == 0) Quit();
  return gCaps[kCapsReady];
}

// Also runs after a failed Init, hence the null tests. The texture cache is emptied while the
// device still exists, and the device goes before the Direct3D object that made it.
void Quit() {
  Texture_IMP::EmptyCache();
  if (gDevice != nullptr) gDevice->Release();
  gDevice = nullptr;
  if (gDirect3D != nullptr) gDirect3D->Release();
  gDirect3D = nullptr;
  delete gDrawRect;
  gDrawRect = nullptr;
  std::memset(gCaps, 0, sizeof gCaps);
}

// True means the device can be drawn on now. A device that is lost but not yet ready for a reset
// gives false, and the next BeginScene tries again. Decal buffers and GDI textures lie in the
// managed pool, so they need no rebuilding.
bool Reset() {
  if (gDirect3D == nullptr || gDevice == nullptr) return false;
  const HRESULT level = gDevice->TestCooperativeLevel();
  if (level == D3D_OK) return true;
  if (level != D3DERR_DEVICENOTRESET) return false;
  if (!SetupPresentation()) return false;
  if (gDevice->Reset(&gPresentation) != D3D_OK) return false;
  // The reset device has lost its lights. Clearing the active list and the slots keeps the records
  // in step with it, and lights must be activated again.
  Light_IMP::DeactivateAll();
  SetDefaultStates();
  return true;
}

std::int32_t* GetCaps() { return gCaps; }

// EndScene belongs only after a true result. The rectangle is copied, so the caller's need not
// outlive the call.
bool BeginScene(HWND window, const RECT* rect) {
  if (gDevice == nullptr) {
    PaintDarkGrey(window);
    return false;
  }
  if (!Reset()) return false;
  if (rect == nullptr) {
    delete gDrawRect;
    gDrawRect = nullptr;
  } else {
    if (gDrawRect == nullptr) gDrawRect = new (std::nothrow) RECT;
    if (gDrawRect != nullptr) *gDrawRect = *rect;
  }
  if (gDevice->BeginScene() != D3D_OK) return false;
  // Holds the start time during the frame; EndScene turns it into the frame's duration in
  // milliseconds.
  gCaps[kCapsFrameTime] = static_cast<std::int32_t>(timeGetTime());
  return true;
}

void EndScene() {
  if (gDevice == nullptr) return;
  gDevice->EndScene();
  // Unsigned subtraction stays right when the timer wraps: from 0xFFFFFFF0 to 0x10 gives 32.
  gCaps[kCapsFrameTime] = static_cast<std::int32_t>(timeGetTime() - static_cast<DWORD>(gCaps[kCapsFrameTime]));
}

// Source and destination are the same rectangle, so nothing is stretched. The result is not
// checked here; a lost device shows up in the next BeginScene through Reset.
void Present(HWND window, const RECT* rect) {
  if (gDevice == nullptr) return;
  const RECT* shown = rect != nullptr ? rect : &gViewportRect;
  gDevice->Present(shown, shown, window, nullptr);
}

void Clear(unsigned long flags, const Color& colour, float z, unsigned long stencil) {
  if (gDevice == nullptr) return;
  // Direct3D fails the whole clear, colour and depth included, if stencil is requested without a
  // stencil buffer.
  if (gCaps[kCapsStencilBits] == 0) flags &= ~static_cast<unsigned long>(D3DCLEAR_STENCIL);
  if (gDrawRect != nullptr) {
    const D3DRECT area{gDrawRect->left, gDrawRect->top, gDrawRect->right, gDrawRect->bottom};
    gDevice->Clear(1, &area, flags, ToD3DColor(colour), z, stencil);
  } else {
    gDevice->Clear(0, nullptr, flags, ToD3DColor(colour), z, stencil);
  }
}

void SetViewport(const RECT* rect) {
  if (gDevice == nullptr || rect == nullptr) return;
  gViewport = ViewportOf(*rect);
  // Kept for Present, which shows this area by default, and for SetDefaultStates after a reset.
  gViewportRect = *rect;
  gDevice->SetViewport(&gViewport);
}

void SetWorld(const Matrix& matrix, bool force) {
  if (gDevice == nullptr) return;
  // Compares bytes, so 0.0 and -0.0 count as different, which costs no more than one extra call.
  // Use force when the device may no longer hold the remembered matrix.
  if (!force && std::memcmp(&matrix, &gCurrentWorld, sizeof matrix) == 0) return;
  gCurrentWorld = matrix;
  gDevice->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(&matrix));
}

void SetView(const Matrix& matrix) {
  if (gDevice != nullptr) gDevice->SetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX*>(&matrix));
}

void SetProjection(const Matrix& matrix) {
  if (gDevice != nullptr) gDevice->SetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMATRIX*>(&matrix));
}

// Returns the state in effect, which stays 0 when bump mapping is not supported.
int SetBumpMapping(bool on) {
  gCaps[kCapsBumpOn] = gCaps[kCapsBumpSupported] != 0 && on ? 1 : 0;
  return gCaps[kCapsBumpOn];
}

void SetBumpLight(const Vector3& direction, float height) {
  const float length = direction.Length();
  // A zero direction has no unit vector: the light keeps its last one.
  if (!(length > 0.0f)) return;
  gBumpLight = Vector3{direction.x / length, direction.y / length, direction.z / length};
  gBumpHeight = height;
  auto term = [](float value) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(value)); };
  // Packs height, x, y and z into one byte each, mapping -1..1 to 1..255. Direction (0, 0, 1) with
  // height 1 gives 0xFF8080FF. The height must lie in 0..1 to fit its byte.
  gBumpFactor = (term(height * 255) << 24) + (term(gBumpLight.x * 127 + 128) << 16) +
                (term(gBumpLight.y * 127 + 128) << 8) + term(gBumpLight.z * 127 + 128);
}

void DeactivateAllLights() {
  if (gDevice != nullptr) Light_IMP::DeactivateAll();
}

}  // namespace Display3D
