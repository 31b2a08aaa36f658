// The Direct3D 8 root object: one adapter (the screen device) with the
// display manager's modes, the format checks and the fixed capability
// record. Direct3DCreate8 makes it.
#pragma once

#include "D3D8Interfaces.h"
#include "VxnDirect3DObject.h"

namespace Vexilon {

// The DirectX 8 version the game is built against.
inline constexpr unsigned kD3DSDKVersion = 220;
// EnumAdapterModes' mode number for the current display mode.
inline constexpr UINT kD3DCurrentDisplayMode = 0xEFFFFF;

class VxnDirect3D8 : public VxnDirect3DObject, public IDirect3D8 {
 public:
  IDirect3D8* GetInterface() { return this; }

  // The one count is the worker's: the last release deletes the object.
  ULONG AddRef() override { return VxnDirect3DObject::AddRef(); }
  ULONG Release() override { return VxnDirect3DObject::Release(); }
  // Answers IID_IDirect3D8 only; any other leaves the out pointer as it was.
  HRESULT QueryInterface(const GUID& interfaceId, void** object) override;

  HRESULT RegisterSoftwareDevice(void*) override { return D3DERR_INVALIDCALL; }
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) override;
  UINT GetAdapterModeCount(UINT adapter) override;
  // RefreshRate is the display manager's packed value, not hertz.
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override {
    return EnumAdapterModes(adapter, kD3DCurrentDisplayMode, displayMode);
  }
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed) override;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
  HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE) override {
    return D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT, D3DFORMAT) override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
  HMONITOR GetAdapterMonitor(UINT) override { return nullptr; }
  // A device on the top-level Win32 window, stored whatever the set-up
  // answers (the caller releases it on failure).
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* presentParameters, IDirect3DDevice8** device) override;
};

// The root object with the caller's reference; null for any SDK version
// but 220.
IDirect3D8* Direct3DCreate8(unsigned sdkVersion);

}  // namespace Vexilon
