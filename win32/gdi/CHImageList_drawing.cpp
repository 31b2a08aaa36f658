// Drawing an image list's image into a device context.
#include "CHBitmap.h"
#include "CHDeviceContext.h"
#include "CHGdiObjects.h"
#include "WinDrawing.h"

// Draws one stored image unscaled: the record's handle is resolved to a bitmap, and the source and
// destination rectangles both take that bitmap's size.
bool CHImageList::DrawImage(int index, HDC dc, int x, int y, UINT) const {
  IMAGEINFO record{};
  if (!GetImage(index, record)) return false;
  auto* image = static_cast<CHBitmap*>(CHObject::FromHandle(record.hbmImage, kHandleBitmap));
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  // A context that cannot be found also answers true, because false is kept for a missing record.
  if (image == nullptr || context == nullptr) return true;
  const CGFloat width = image->GetWidth(), height = image->GetHeight();
  context->DrawBitmap(nullptr, image, CGRect{{0, 0}, {width, height}}, CGRect{{CGFloat(x), CGFloat(y)}, {width, height}},
                      SRCCOPY);
  return true;
}
