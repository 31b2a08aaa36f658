// The result codes the DirectX layer answers besides each interface's own:
// the Win32 emulation's generic codes.
#pragma once

#include "WinCOM.h"

namespace Vexilon {

inline constexpr HRESULT kResultNotImplemented = static_cast<HRESULT>(0x80000001);  // every stub's answer
inline constexpr HRESULT kResultOutOfMemory = static_cast<HRESULT>(0x80000002);
inline constexpr HRESULT kResultInvalidArgument = static_cast<HRESULT>(0x80000003);  // also a wrong size field
inline constexpr HRESULT kResultNoInterface = E_NOINTERFACE;
inline constexpr HRESULT kResultNullPointer = static_cast<HRESULT>(0x80000005);
inline constexpr HRESULT kResultBadHandle = static_cast<HRESULT>(0x80000006);
inline constexpr HRESULT kResultFailure = static_cast<HRESULT>(0x80000008);
inline constexpr HRESULT kResultClassNotRegistered = static_cast<HRESULT>(0x80040154);

// Direct3D's and D3DX's own answers.
inline constexpr HRESULT D3D_OK = 0;
inline constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086C);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086A);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017C);
inline constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868);
inline constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869);
inline constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = static_cast<HRESULT>(0x88760821);
inline constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59);

}  // namespace Vexilon
