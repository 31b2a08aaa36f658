// The Win32 blits: BitBlt between device contexts and StretchDIBits from
// the caller's packed DIB.
#include <climits>

#include "CHBitmap.h"
#include "CHDeviceContext.h"
#include "CHGdiObjects.h"
#include "WinDrawing.h"

namespace {

CGRect RectOf(int x, int y, int width, int height) {
  return CGRectMake(static_cast<CGFloat>(x), static_cast<CGFloat>(y), static_cast<CGFloat>(width),
                    static_cast<CGFloat>(height));
}

// The absolute height, kept in an int.
int Magnitude(int height) { return height >= 0 ? height : (height == INT_MIN ? INT_MAX : -height); }

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop) {
  CHDeviceContext* destination = CHDeviceContext::FromHandle(dest);
  CHDeviceContext* from = CHDeviceContext::FromHandle(source);
  if (destination == nullptr || from == nullptr) return FALSE;
  CHBitmap* bitmap = from->GetBitmap(true);
  if (bitmap == nullptr) return FALSE;
  // A colour picture copied into a 1-bit bitmap becomes its mask.
  unsigned long operation = rop;
  const CHBitmap* target = destination->GetBitmap();
  if (!destination->IsWindowDC() && bitmap->GetDepth() != 1 && target != nullptr && target->GetDepth() == 1) {
    operation = CHDeviceContext::kMaskRop;
  }
  destination->DrawBitmap(from, bitmap, RectOf(xSource, ySource, width, height), RectOf(x, y, width, height),
                          operation);
  return TRUE;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSource, int ySource,
                  int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context == nullptr || info == nullptr || bits == nullptr || !CHBitmap::IsAcceptable(info->bmiHeader)) return 0;
  CHPalette* palette = usage == DIB_PAL_COLORS ? context->GetPalette() : nullptr;
  auto* bitmap = new CHBitmap(info, bits, false, palette, nullptr, 0, 4);
  if (bitmap->GetImageBuffer().GetData() == nullptr) {
    bitmap->Release();
    return 0;
  }
  CGRect from = RectOf(xSource, ySource, sourceWidth, sourceHeight);
  // A bottom-up DIB counts its source rows from the bottom one.
  if (bitmap->IsBottomUp()) {
    from.origin.y = static_cast<CGFloat>(double(bitmap->GetHeight()) - ySource - sourceHeight);
  }
  context->DrawBitmap(nullptr, bitmap, from, RectOf(xDest, yDest, destWidth, destHeight), rop);
  bitmap->Release();
  return Magnitude(destHeight);
}
