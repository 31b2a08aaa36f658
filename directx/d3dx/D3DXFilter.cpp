/*
 * D3DXLoadSurfaceFromSurface and D3DXLoadSurfaceFromMemory take their copy operation from this
 * exact match; 0x80003, LINEAR with the DITHER bit, reaches the default.
 */
#include "D3DXFilter.h"

namespace Vexilon {

IFOperation D3DXFilterOperation(DWORD filter) {
  switch (filter) {
    case D3DX_FILTER_TRIANGLE:
      return kIFScaleTriangle;
    case D3DX_FILTER_BOX:
      return kIFScaleBox;
    case D3DX_FILTER_LINEAR:
    case D3DX_DEFAULT:
      return kIFScaleLinear;
    case D3DX_FILTER_POINT:
      return kIFScaleNearest;
    default:
      return kIFCopy;
  }
}

}  // namespace Vexilon
