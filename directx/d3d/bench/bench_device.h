// A Direct3D device on a plain window of the given size, for the device's
// benchmarks; its context is current while it lives.
#pragma once

#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "COpenGLUtilities.h"
#include "MacWindows.h"
#include "VxnDirect3DDevice8.h"

namespace Vexilon {

// Setup runs from display module and screen device to window, device and context, each step using
// what came before. Callers check Ready() before drawing, since a failed initialisation is only
// recorded.
class BenchDevice {
 public:
  explicit BenchDevice(short side) : BenchDevice(side, side) {}
  BenchDevice(short width, short height) {
    CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, new CDMModuleCG);
    CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
    // Rect takes top, left, bottom, right, so height comes before width: 800x600 gives {40, 40,
    // 640, 840}.
    const Rect content{40, 40, static_cast<short>(40 + height), static_cast<short>(40 + width)};
    CreateNewWindow(kPlainWindowClass, 0, &content, &mWindow);
    mDevice = new VxnDirect3DDevice8;
    // This reference is the one the destructor releases.
    mDevice->AddRef();
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    mReady = mDevice->InitializeDevice(0, D3DDEVTYPE_HAL, mWindow, 0, &parameters, false) == D3D_OK;
    COpenGLUtilities::SetCurrentContext(mDevice->GetContext());
  }
  ~BenchDevice() {
    // The device goes before the window it was initialised with, and the display module goes last.
    mDevice->Release();
    if (mWindow != nullptr) DisposeWindow(mWindow);
    COpenGLUtilities::SetCurrentContext(nullptr);
    CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);
  }
  // A copy would release the same device and dispose of the same window twice.
  BenchDevice(const BenchDevice&) = delete;
  BenchDevice& operator=(const BenchDevice&) = delete;

  bool Ready() const { return mReady; }
  // The reference is valid only while this object lives.
  VxnDirect3DDevice8& Device() { return *mDevice; }

 private:
  WindowRef mWindow = nullptr;
  VxnDirect3DDevice8* mDevice = nullptr;
  bool mReady = false;
};

}  // namespace Vexilon
