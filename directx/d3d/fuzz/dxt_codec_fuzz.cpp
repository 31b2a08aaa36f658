// Input: format selector byte, width and height bytes (1 to 64 each), then
// block bytes of any length. The blocks are decoded into an image of the
// declared size and the image encoded again into blocks of exactly the
// declared size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CImageBuffer.h"
#include "DXTCodec.h"

using namespace Vexilon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static constexpr VxnSurfaceFormat kFormats[] = {kVxnFormatDXT1, kVxnFormatDXT2, kVxnFormatDXT3,
                                                  kVxnFormatDXT4, kVxnFormatDXT5, kVxnFormatA8R8G8B8};
  const VxnSurfaceFormat format = kFormats[data[0] % 6];
  const uint32_t width = data[1] % 64 + 1;
  const uint32_t height = data[2] % 64 + 1;
  // Exact-size copies, so that any read past the declared bytes is caught.
  const std::vector<uint8_t> blocks(data + 3, data + size);
  std::vector<uint32_t> pixels(size_t{width} * height);
  CImageBuffer image(width, height, kIBFormatARGB8888, width * 4, pixels.data());
  if (!DecompressDXTImage(format, blocks.data(), blocks.size(), image)) return 0;
  std::vector<uint8_t> encoded(DXTImageBytes(format, width, height));
  CompressDXTImage(format, image, data[0] & 0x80, encoded.data(), encoded.size());
  return 0;
}
