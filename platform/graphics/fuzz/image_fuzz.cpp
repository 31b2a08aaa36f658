// Any bytes as an image file loaded into an image: described, then loaded
// at its natural size, fitted into 64 x 64 or turned (the way chosen by the
// input's size), so that what the importers report reaches the image's own
// arithmetic: resolution, depths, sizes and layers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "CFile.h"
#include "CImage.h"

namespace {

// Loading costs time and memory in proportion to the pixels an image
// declares, which a few bytes can make 33 million: larger images are only
// described, so that the run's time and memory limits catch inputs that
// cost far more than the pixels they hold.
constexpr long kMostPixelsLoaded = 1L << 20;

struct LoadWay {
  short width, height;
  bool fit;
  short angle;
};
constexpr LoadWay kWays[] = {{0, 0, false, 0}, {64, 64, true, 0}, {0, 0, false, 90}};

const std::string& ImagePath() {
  static const std::string path = [] {
    char pattern[] = "/tmp/image-fuzz-XXXXXX";
    return std::string(mkdtemp(pattern) != nullptr ? pattern : "/tmp") + "/image";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ImagePath();
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  const CFile file(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
  CImage image(0, 0, 32, 1);
  if (image.CreateFromFile(file, false, 0, 0, false, 0, nullptr, 0) != noErr) return 0;
  if (long{image.GetNaturalWidth()} * image.GetNaturalHeight() > kMostPixelsLoaded) return 0;
  const LoadWay& way = kWays[size % (sizeof kWays / sizeof kWays[0])];
  image.CreateFromFile(file, true, way.width, way.height, way.fit, way.angle, nullptr, 0);
  return 0;
}
