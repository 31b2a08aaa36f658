// The image file formats behind the graphics importers and exporters:
// readers that describe an image file and decode its images into working
// colours 0xAARRGGBB (straight, not premultiplied, alpha), and writers
// that encode such pixels.
//
// Readers take the whole file in memory and check every size against the
// bytes there are and against kMostImagePixels before they allocate, so a
// damaged or hostile file fails with an error instead of exhausting memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ImageCompression.h"
#include "QuickTimeComponents.h"

namespace qthost {

// Images with more pixels than this are refused (memFullErr): 8192 x 4096.
constexpr uint64_t kMostImagePixels = uint64_t{1} << 25;
// A file with several images offers at most this many, and no more than
// their pixels together allow (an importer's user holds them all at once).
constexpr uint32_t kMostImages = 1024;
constexpr uint64_t kMostPixelsOfAllImages = uint64_t{1} << 26;
uint32_t CappedImageCount(uint64_t count, int64_t width, int64_t height);

struct ImageFacts {
  int32_t width = 0;  // natural size of the (first) image
  int32_t height = 0;
  CodecType codecType = 0;
  int16_t depth = 32;  // as an image description states it
  double hResolution = 72;
  double vResolution = 72;
  int32_t dataSize = 0;  // bytes of the compressed image; 0 when unknown
  CodecQ quality = codecLosslessQuality;
  std::vector<uint32_t> palette;  // the colours of an indexed image
  uint32_t imageCount = 1;
};

struct DecodedImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // rows top to bottom
};

class ImageReader {
 public:
  explicit ImageReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  virtual ~ImageReader() = default;
  const ImageFacts& facts() const { return facts_; }
  // The image of that index (from 0): 0, or codecBadDataErr, memFullErr,
  // paramErr for an index beyond the count.
  virtual int32_t Decode(uint32_t index, DecodedImage& image) = 0;

 protected:
  std::vector<uint8_t> bytes_;
  ImageFacts facts_;
};

// The format the bytes begin like, as its file type (kQTFileTypePNG, ...);
// 0 when none.
OSType SniffImageType(const std::vector<uint8_t>& bytes);
// A reader of the bytes in that format; null with the error (cantFindHandler
// for a format no reader knows, codecBadDataErr, memFullErr) when the bytes
// cannot be described.
std::unique_ptr<ImageReader> OpenImageReader(OSType type, std::vector<uint8_t> bytes, int32_t* error);

std::unique_ptr<ImageReader> OpenPngReader(std::vector<uint8_t> bytes, int32_t* error);
std::unique_ptr<ImageReader> OpenJpegReader(std::vector<uint8_t> bytes, int32_t* error);
std::unique_ptr<ImageReader> OpenTiffReader(std::vector<uint8_t> bytes, int32_t* error);
std::unique_ptr<ImageReader> OpenGifReader(std::vector<uint8_t> bytes, int32_t* error);
std::unique_ptr<ImageReader> OpenBmpReader(std::vector<uint8_t> bytes, int32_t* error);
std::unique_ptr<ImageReader> OpenPictReader(std::vector<uint8_t> bytes, int32_t* error);

// What a writer is asked to write: the pixels, whether to keep alpha, and
// the format's settings.
struct EncodeRequest {
  const DecodedImage* image = nullptr;
  bool withAlpha = true;
  std::vector<std::string> comments;  // PNG text
  CodecQ quality = codecNormalQuality;  // JPEG
  int32_t compressionMethod = 0;        // TIFF: 1 none; 0 the default (none)
};

// Each writes the whole file; false when writing failed.
bool WritePng(std::FILE* file, const EncodeRequest& request);
bool WriteJpeg(std::FILE* file, const EncodeRequest& request);
bool WriteBmp(std::FILE* file, const EncodeRequest& request);
bool WriteTiff(std::FILE* file, const EncodeRequest& request);

// Checks a size before pixels are allocated for it: codecBadDataErr for a
// size below 1, memFullErr above 32767 a side or kMostImagePixels.
int32_t CheckImageSize(int64_t width, int64_t height);

}  // namespace qthost
