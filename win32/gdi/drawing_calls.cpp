// The Win32 drawing calls: thin layers over the device contexts'
// operations.
#include "CHDeviceContext.h"
#include "CHRegion.h"
#include "WinDrawing.h"

int Wyndle::InvertRgn(HDC dc, HRGN region) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  const auto* area = static_cast<CHRegion*>(CHObject::FromHandle(region, kHandleRegion));
  if (context != nullptr) context->InvertRegion(area);
  return 1;
}

int Wyndle::InvertRect(HDC dc, const RECT* rect) {
  if (rect == nullptr) return 0;
  auto* area = new CHRegion(*rect);
  if (!area->IsValid()) {
    area->Release();
    return 0;
  }
  if (CHDeviceContext* context = CHDeviceContext::FromHandle(dc)) context->InvertRegion(area);
  area->Release();
  return 1;
}
