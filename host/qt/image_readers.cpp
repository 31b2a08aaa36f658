// Choosing a reader: by the importer's subtype, or by what the file begins
// with.
#include <algorithm>
#include <cstring>

#include "image_codec.h"

namespace {

// The length is passed because some signatures contain zero bytes, which would end a C string
// early. Files too short for the signature do not match.
bool StartsWith(const std::vector<uint8_t>& bytes, size_t at, const char* text, size_t length) {
  return bytes.size() >= at + length && std::memcmp(bytes.data() + at, text, length) == 0;
}

// A picture file starts with a 512-byte header for applications; the
// picture follows (a resource holds the picture alone).
bool LooksLikePicture(const std::vector<uint8_t>& bytes, size_t at) {
  // Skips the 2-byte size and 8-byte frame to reach the version opcode, so version 2 pictures are
  // the ones recognised.
  return StartsWith(bytes, at + 10, "\x00\x11\x02\xFF", 4);
}

}  // namespace

OSType qthost::SniffImageType(const std::vector<uint8_t>& bytes) {
  if (StartsWith(bytes, 0, "\x89PNG\r\n\x1A\n", 8)) return kQTFileTypePNG;
  if (StartsWith(bytes, 0, "\xFF\xD8\xFF", 3)) return kQTFileTypeJPEG;
  if (StartsWith(bytes, 0, "II*\0", 4) || StartsWith(bytes, 0, "MM\0*", 4)) return kQTFileTypeTIFF;
  if (StartsWith(bytes, 0, "GIF87a", 6) || StartsWith(bytes, 0, "GIF89a", 6)) return kQTFileTypeGIF;
  if (StartsWith(bytes, 0, "BM", 2)) return kQTFileTypeBMP;
  // Tested last, since a picture has no fixed leading bytes and is known by bytes further in.
  if (LooksLikePicture(bytes, 0) || LooksLikePicture(bytes, 512)) return kQTFileTypePicture;
  return 0;
}

std::unique_ptr<qthost::ImageReader> qthost::OpenImageReader(OSType type, std::vector<uint8_t> bytes,
                                                             int32_t* error) {
  // The caller's type decides; the bytes are not sniffed again here.
  switch (type) {
    case kQTFileTypePNG: return OpenPngReader(std::move(bytes), error);
    case kQTFileTypeJPEG: return OpenJpegReader(std::move(bytes), error);
    case kQTFileTypeTIFF: return OpenTiffReader(std::move(bytes), error);
    case kQTFileTypeGIF: return OpenGifReader(std::move(bytes), error);
    case kQTFileTypeBMP: return OpenBmpReader(std::move(bytes), error);
    case kQTFileTypePicture: return OpenPictReader(std::move(bytes), error);
    default: *error = cantFindHandler; return nullptr;
  }
}

int32_t qthost::CheckImageSize(int64_t width, int64_t height) {
  if (width < 1 || height < 1) return codecBadDataErr;
  // The sides are tested first, so the product stays small. 8192 x 4096 is exactly the limit and
  // passes.
  if (width > 32767 || height > 32767 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMostImagePixels) {
    return memFullErr;
  }
  return noErr;
}

uint32_t qthost::CappedImageCount(uint64_t count, int64_t width, int64_t height) {
  // Sides below 1 count as 1, keeping the divisor above zero.
  const uint64_t pixels = static_cast<uint64_t>(std::max<int64_t>(width, 1)) * static_cast<uint64_t>(std::max<int64_t>(height, 1));
  // At least one image is affordable whatever its size. At 1024 x 1024 the budget allows 64, so a
  // count of 200 becomes 64, while a count of 0 stays 0.
  const uint64_t affordable = std::max<uint64_t>(kMostPixelsOfAllImages / pixels, 1);
  return static_cast<uint32_t>(std::min({count, affordable, uint64_t{kMostImages}}));
}
