// The stock objects, made on first request and kept for the whole run.
#include <array>

#include "CGraphicsUtilities.h"
#include "CHDeviceContext.h"
#include "CHFont.h"
#include "CHGdiObjects.h"
#include "WinGDIObjects.h"

namespace {

// The array sits inside the function, so it is ready whenever it is first asked for, whatever the
// order in which other globals start. A null slot means not made yet.
std::array<CHObject*, Wyndle::kStockObjectCount>& StockObjects() {
  static std::array<CHObject*, Wyndle::kStockObjectCount> objects{};
  return objects;
}

// The new object's first reference passes to the slot in GetStockObject.
CHObject* MakeStockObject(int index) {
  switch (index) {
    case WHITE_BRUSH: return new CHBrush(COLORREF{0xFFFFFFFF});
    case LTGRAY_BRUSH: return new CHBrush(COLORREF{0xFFC0C0C0});
    case GRAY_BRUSH: return new CHBrush(COLORREF{0xFF808080});
    case DKGRAY_BRUSH: return new CHBrush(COLORREF{0xFF404040});
    case BLACK_BRUSH: return new CHBrush(COLORREF{0xFF000000});
    // The top byte of the colour is 0 here and 0xFF in the visible brushes. The null brush and
    // null pen are thus ordinary objects with a fully transparent colour.
    case NULL_BRUSH: return new CHBrush(COLORREF{0x00FFFFFF});
    case WHITE_PEN: return new CHPen(PS_SOLID, 1, 0xFFFFFFFF);
    case BLACK_PEN: return new CHPen(PS_SOLID, 1, 0xFF000000);
    case NULL_PEN: return new CHPen(PS_SOLID, 1, 0x00FFFFFF);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT: {
      // All the stock fonts come from the same zeroed description, though each index gets its own
      // object.
      const LOGFONTW systemFont{};
      return new CHFont(&systemFont);
    }
    case DEFAULT_PALETTE: return new CHPalette();
    case DC_BRUSH: return new CHBrush(COLORREF{0xFFFFFFFF});
    case DC_PEN: return new CHPen(PS_SOLID, 1, 0xFFFFFFFF);
    // The highlight colour is read once, at the first request, and the brush then keeps it.
    case Wyndle::kStockHighlightBrush: {
      RGBColor highlight;
      CGraphicsUtilities::GetTextHighlightColour(highlight);
      return new CHBrush(highlight);
    }
    default: return nullptr;
  }
}

}  // namespace

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= Wyndle::kStockObjectCount) return nullptr;
  CHObject*& slot = StockObjects()[static_cast<size_t>(index)];
  if (slot == nullptr) {
    slot = MakeStockObject(index);
    // The slot stays null for an index that has no object, so nothing is retained.
    if (slot == nullptr) return nullptr;
    // Stock objects ignore CloseHandle and DeleteObject.
    slot->SetReleasable(false);
  }
  // Every request retains the object once more, so none ever goes.
  slot->Retain();
  return slot->GetHandle();
}

void Wyndle::SetStockObject(int index, void* object) {
  if (index < 0 || index >= kStockObjectCount) return;
  CHObject* replacement = CHObject::FromHandle(object);
  // The new object is retained before the old one is released. Otherwise, setting the object
  // already in the slot could destroy it.
  if (replacement != nullptr) replacement->Retain();
  CHObject*& slot = StockObjects()[static_cast<size_t>(index)];
  if (slot != nullptr) slot->Release();
  // A handle without an object empties the slot, and the next GetStockObject makes the built-in
  // one again.
  slot = replacement;
  // This comes last, so that the contexts' defaults are reset with the new object already in
  // place.
  CHDeviceContext::ResetDefaultState();
}
