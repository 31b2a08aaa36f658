// The device interface's slots that the device does not carry out: each
// answers at once, as DirectX games expect of an unsupported service. The
// device object derives from this class; every other slot is one of the
// device's own methods of the same signature (VxnDirect3DDevice8.h).
#pragma once

#include "D3D8DeviceInterface.h"
#include "DirectXResults.h"

namespace Vexilon {

class VxnDirect3DDevice8Answers : public IDirect3DDevice8 {
 public:
  // Accepted and forgotten: state blocks record nothing, so applying one
  // changes nothing and EndStateBlock writes no token.
  HRESULT BeginStateBlock() override { return D3D_OK; }
  HRESULT EndStateBlock(DWORD *) override { return D3D_OK; }
  HRESULT ApplyStateBlock(DWORD) override { return D3D_OK; }
  HRESULT DeleteStateBlock(DWORD) override { return D3D_OK; }
  // There is no hardware cursor: it was never visible and does not move.
  BOOL ShowCursor(BOOL) override { return FALSE; }
  void SetCursorPosition(int, int, DWORD) override {}

  // Refused services.
  HRESULT ResourceManagerDiscardBytes(DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT GetDisplayMode(D3DDISPLAYMODE *) override { return D3DERR_INVALIDCALL; }
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS *) override { return D3DERR_INVALIDCALL; }
  HRESULT SetCursorProperties(UINT, UINT, IDirect3DSurface8 *) override { return D3DERR_INVALIDCALL; }
  HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS *, IDirect3DSwapChain8 **) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT GetRasterStatus(D3DRASTER_STATUS *) override { return D3DERR_INVALIDCALL; }
  HRESULT CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DVolumeTexture8 **) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT GetFrontBuffer(IDirect3DSurface8 *) override { return D3DERR_INVALIDCALL; }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX *) override { return D3DERR_INVALIDCALL; }
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX *) override { return D3DERR_INVALIDCALL; }
  HRESULT GetMaterial(D3DMATERIAL8 *) override { return D3DERR_INVALIDCALL; }
  HRESULT GetLight(DWORD, D3DLIGHT8 *) override { return D3DERR_INVALIDCALL; }
  HRESULT GetLightEnable(DWORD, BOOL *) override { return D3DERR_INVALIDCALL; }
  HRESULT SetClipPlane(DWORD, const float *) override { return D3DERR_INVALIDCALL; }
  HRESULT GetClipPlane(DWORD, float *) override { return D3DERR_INVALIDCALL; }
  HRESULT CaptureStateBlock(DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE, DWORD *) override { return D3DERR_INVALIDCALL; }
  HRESULT SetClipStatus(const D3DCLIPSTATUS8 *) override { return D3DERR_INVALIDCALL; }
  HRESULT GetClipStatus(D3DCLIPSTATUS8 *) override { return D3DERR_INVALIDCALL; }
  HRESULT GetTexture(DWORD, IDirect3DBaseTexture8 **) override { return D3DERR_INVALIDCALL; }
  HRESULT GetInfo(DWORD, void *, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT GetPaletteEntries(UINT, PALETTEENTRY *) override { return D3DERR_INVALIDCALL; }
  HRESULT GetCurrentTexturePalette(UINT *) override { return D3DERR_INVALIDCALL; }
  HRESULT ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer8 *, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT GetVertexShaderConstant(DWORD, void *, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT GetVertexShaderDeclaration(DWORD, void *, DWORD *) override { return D3DERR_INVALIDCALL; }
  HRESULT GetVertexShaderFunction(DWORD, void *, DWORD *) override { return D3DERR_INVALIDCALL; }
  HRESULT CreatePixelShader(const DWORD *, DWORD *) override { return D3DERR_INVALIDCALL; }
  HRESULT SetPixelShader(DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT GetPixelShader(DWORD *) override { return D3DERR_INVALIDCALL; }
  HRESULT DeletePixelShader(DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT SetPixelShaderConstant(DWORD, const void *, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT GetPixelShaderConstant(DWORD, void *, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT GetPixelShaderFunction(DWORD, void *, DWORD *) override { return D3DERR_INVALIDCALL; }
  HRESULT DrawRectPatch(UINT, const float *, const D3DRECTPATCH_INFO *) override { return D3DERR_INVALIDCALL; }
  HRESULT DrawTriPatch(UINT, const float *, const D3DTRIPATCH_INFO *) override { return D3DERR_INVALIDCALL; }
  HRESULT DeletePatch(UINT) override { return D3DERR_INVALIDCALL; }
};

}  // namespace Vexilon
