// Any bytes given to the graphics importer of one file format (chosen at
// build time by IMPORTER_FILE_TYPE): described, and each of its first
// images drawn, scaled down, into a small offscreen world. Drawing decodes
// the whole image, which costs time and memory in proportion to the pixels
// it declares, and a few bytes can declare 33 million: larger images are
// only described, so that the run's time and memory limits catch inputs
// that cost far more than the pixels they hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "ImageCompression.h"
#include "QuickTimeComponents.h"

namespace {

constexpr unsigned long kImagesDrawn = 4;
constexpr int16_t kWorldSide = 64;
constexpr long kMostPixelsDrawn = 1L << 20;

void DrawImages(ComponentInstance importer, GWorldPtr world) {
  Rect natural;
  unsigned long count = 0;
  if (GraphicsImportGetNaturalBounds(importer, &natural) != 0 || GraphicsImportGetImageCount(importer, &count) != 0) {
    return;
  }
  ImageDescriptionHandle description = nullptr;
  if (GraphicsImportGetImageDescription(importer, &description) == 0) {
    CTabHandle table = nullptr;
    if (GetImageDescriptionCTable(description, &table) == noErr) DisposeCTable(table);
    DisposeHandle(reinterpret_cast<Handle>(description));
  }
  if (long{natural.right - natural.left} * (natural.bottom - natural.top) > kMostPixelsDrawn) return;
  const Rect fitted{0, 0, static_cast<int16_t>(std::min<int>(natural.bottom, kWorldSide)),
                    static_cast<int16_t>(std::min<int>(natural.right, kWorldSide))};
  GraphicsImportSetGWorld(importer, world, nullptr);
  for (unsigned long index = 1; index <= std::min(count, kImagesDrawn); ++index) {
    if (GraphicsImportSetImageIndex(importer, index) != 0) continue;
    if (GraphicsImportSetBoundsRect(importer, &fitted) != 0) continue;
    GraphicsImportDraw(importer);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static GWorldPtr world = [] {
    GWorldPtr made = nullptr;
    const Rect bounds{0, 0, kWorldSide, kWorldSide};
    NewGWorld(&made, 32, &bounds, nullptr, nullptr, 0);
    return made;
  }();
  Handle bytes = nullptr;
  if (PtrToHand(data, &bytes, static_cast<long>(size)) != noErr) return 0;
  ComponentInstance importer = nullptr;
  if (OpenADefaultComponent(GraphicsImporterComponentType, IMPORTER_FILE_TYPE, &importer) == 0) {
    if (GraphicsImportSetDataHandle(importer, bytes) == 0) DrawImages(importer, world);
    CloseComponent(importer);
  }
  DisposeHandle(bytes);
  return 0;
}
