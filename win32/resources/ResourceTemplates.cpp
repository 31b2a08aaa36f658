#include "ResourceTemplates.h"

#include <utility>

#include "CByteSwap.h"
#include "CHBitmap.h"

namespace {

// The info header's fields that decide the layout after it.
struct BitmapLayout {
  uint32_t headerBytes = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
};

BitmapLayout WalkBitmapInfoHeader(CResourceWalk& walk) {
  BitmapLayout layout;
  layout.headerBytes = walk.Field32Value();
  layout.width = static_cast<int32_t>(walk.Field32Value());
  layout.height = static_cast<int32_t>(walk.Field32Value());
  walk.Fields16();  // planes
  layout.bitCount = walk.Field16Value();
  layout.compression = walk.Field32Value();
  walk.Fields32(3);  // image size, pixels per metre
  layout.coloursUsed = walk.Field32Value();
  walk.Fields32();  // colours important
  // Later header versions add 32-bit fields only (masks, colour space).
  constexpr uint32_t kInfoHeaderBytes = 40;
  if (layout.headerBytes < kInfoHeaderBytes || layout.headerBytes % 4 != 0) walk.Fail();
  walk.Fields32((layout.headerBytes - kInfoHeaderBytes) / 4);
  return layout;
}

bool HasPlainRows(const BitmapLayout& layout) {
  if (layout.width < 0) return false;
  if (layout.compression != BI_RGB && layout.compression != BI_BITFIELDS) return false;
  switch (layout.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: return true;
    default: return false;
  }
}

void WalkPixelRow(CResourceWalk& walk, const BitmapLayout& layout, uint64_t rowBytes) {
  const size_t rowStart = walk.Offset();
  const uint64_t width = static_cast<uint64_t>(layout.width);
  if (layout.bitCount == 16) {
    walk.Fields16(width);
  } else if (layout.bitCount == 32) {
    walk.Fields32(width);
  } else if (layout.bitCount == 24) {
    for (uint64_t x = 0; x < width && walk.Remaining() >= 3; ++x) {
      unsigned char* pixel = walk.Address();
      if (walk.Converts()) std::swap(pixel[0], pixel[2]);
      walk.Raw(3);
    }
  }
  walk.Raw(rowBytes - (walk.Offset() - rowStart));
}

}  // namespace

uint32_t ColourTableEntriesAfter(uint32_t headerBytes, uint16_t bitCount, uint32_t compression, uint32_t coloursUsed) {
  if (headerBytes > sizeof(BITMAPINFOHEADER) && compression == BI_BITFIELDS) return 0;
  BITMAPINFOHEADER header{};
  header.biBitCount = bitCount;
  header.biCompression = compression;
  header.biClrUsed = coloursUsed;
  return CHBitmap::CountColourTableEntries(header);
}

void BITMAPINFO_ByteSwapFunc(CResourceWalk& walk) {
  const BitmapLayout layout = WalkBitmapInfoHeader(walk);
  if (walk.Failed()) return;
  if (!HasPlainRows(layout)) return walk.Fail();
  const uint32_t entries =
      ColourTableEntriesAfter(layout.headerBytes, layout.bitCount, layout.compression, layout.coloursUsed);
  walk.Raw(uint64_t{entries} * sizeof(RGBQUAD));
  const uint64_t rowBytes = (static_cast<uint64_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
  const uint64_t rows = layout.height < 0 ? -static_cast<int64_t>(layout.height) : layout.height;
  // Rows of no bytes (a width of 0) hold nothing to walk, however many.
  if (rowBytes == 0) return;
  // The whole pixel area must fit before any row is walked.
  if (rows > walk.Remaining() / rowBytes) return walk.Fail();
  for (uint64_t row = 0; row < rows && !walk.Failed(); ++row) WalkPixelRow(walk, layout, rowBytes);
}

void ResStringTableEntry_ByteSwapFunc(CResourceWalk& walk) { walk.Fields16(walk.Field16Value()); }

void MENUITEMTEMPLATE_ByteSwapFunc(CResourceWalk& walk) {
  const uint16_t option = walk.Field16Value();
  if ((option & kMenuOptionPopup) == 0) walk.Fields16();  // identifier
  walk.String16();
}

void DLGTEMPLATEFontInfo_ByteSwapFunc(CResourceWalk& walk) {
  walk.Fields16();  // point size
  walk.AlignTo(2).String16();
}

void DLGTEMPLATEEXFontInfo_ByteSwapFunc(CResourceWalk& walk) {
  walk.Fields16(2);  // point size, weight
  walk.Raw(2);       // italic, character set
  walk.AlignTo(2).String16();
}

namespace {

// Menu, class and title, each at the next even address.
void WalkDialogNames(CResourceWalk& walk) {
  for (int field = 0; field < 3; ++field) walk.AlignTo(2).StringOrOrdinal();
}

void WalkDialogItems(CResourceWalk& walk, uint16_t count, void (*itemTemplate)(CResourceWalk&)) {
  for (uint16_t item = 0; item < count && !walk.Failed(); ++item) {
    walk.AlignTo(4);
    itemTemplate(walk);
  }
}

// Class, title and the creation data after an item's fixed fields.
void WalkDialogItemTail(CResourceWalk& walk) {
  walk.AlignTo(2).StringOrOrdinal();
  walk.AlignTo(2).StringOrOrdinal();
  walk.AlignTo(2);
  walk.Raw(walk.Field16Value());
}

}  // namespace

void DLGTEMPLATE_ByteSwapFunc(CResourceWalk& walk) {
  const uint32_t style = walk.Field32Value();
  walk.Fields32();  // extended style
  const uint16_t count = walk.Field16Value();
  walk.Fields16(4);  // x, y, cx, cy
  WalkDialogNames(walk);
  if ((style & kDialogStyleSetFont) != 0) DLGTEMPLATEFontInfo_ByteSwapFunc(walk);
  WalkDialogItems(walk, count, DLGITEMTEMPLATE_ByteSwapFunc);
}

void DLGTEMPLATEEX_ByteSwapFunc(CResourceWalk& walk) {
  walk.Fields16(2);  // version, signature
  walk.Fields32(2);  // help id, extended style
  const uint32_t style = walk.Field32Value();
  const uint16_t count = walk.Field16Value();
  walk.Fields16(4);  // x, y, cx, cy
  WalkDialogNames(walk);
  if ((style & kDialogStyleSetFont) != 0) DLGTEMPLATEEXFontInfo_ByteSwapFunc(walk);
  WalkDialogItems(walk, count, DLGITEMTEMPLATEEX_ByteSwapFunc);
}

void DLGITEMTEMPLATE_ByteSwapFunc(CResourceWalk& walk) {
  walk.Fields32(2);  // style, extended style
  walk.Fields16(5);  // x, y, cx, cy, id
  WalkDialogItemTail(walk);
}

void DLGITEMTEMPLATEEX_ByteSwapFunc(CResourceWalk& walk) {
  walk.Fields32(3);  // help id, extended style, style
  walk.Fields16(4);  // x, y, cx, cy
  // The id is a double word of which only the low half is used; the class
  // follows it at the next multiple of 4.
  walk.Fields16().Raw(2).AlignTo(4);
  WalkDialogItemTail(walk);
}

bool IsExtendedDialogTemplate(const void* data, uint64_t size) {
  return size >= 4 && CByteSwap::LoadLittle16(data) == 1 &&
         CByteSwap::LoadLittle16(static_cast<const unsigned char*>(data) + 2) == 0xFFFF;
}
