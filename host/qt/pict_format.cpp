// Picture files: a 512-byte header for applications, then a picture that
// QuickDraw plays into a white 32-bit world.
#include "QDPictures.h"
#include "QDTransfer.h"
#include "image_codec.h"

namespace {

using qthost::DecodedImage;

constexpr size_t kApplicationHeader = 512;

// Describe must succeed before Decode is called, as it finds where the picture starts and sets the
// size that Decode allocates.
class PictReader final : public qthost::ImageReader {
 public:
  using ImageReader::ImageReader;

  int32_t Describe() {
    // A picture alone (as a resource holds it) or after the file's header.
    qdhost::PictureFacts facts{};
    if (qdhost::ReadPictureFacts(bytes_.data(), bytes_.size(), &facts)) {
      // Offset 0 is tried first. The size test in the next branch also keeps the subtraction from
      // wrapping on short input.
      start_ = 0;
    } else if (bytes_.size() > kApplicationHeader &&
               qdhost::ReadPictureFacts(bytes_.data() + kApplicationHeader, bytes_.size() - kApplicationHeader, &facts)) {
      start_ = kApplicationHeader;
    } else {
      return codecBadDataErr;
    }
    frame_ = facts.frame;
    // The frame need not start at zero: left 10 and right 110 give a width of 100.
    if (int32_t error = qthost::CheckImageSize(frame_.right - frame_.left, frame_.bottom - frame_.top)) return error;
    facts_.width = frame_.right - frame_.left;
    facts_.height = frame_.bottom - frame_.top;
    facts_.codecType = 0x71647277;  // 'qdrw'
    facts_.depth = facts.depth;
    facts_.dataSize = static_cast<int32_t>(bytes_.size() - start_);
    return noErr;
  }

  int32_t Decode(uint32_t index, DecodedImage& image) override {
    if (index != 0) return paramErr;
    image.width = facts_.width;
    image.height = facts_.height;
    image.pixels.assign(size_t(image.width) * image.height, 0xFFFFFFFFu);
    const Rect bounds{0, 0, static_cast<int16_t>(image.height), static_cast<int16_t>(image.width)};
    GWorldPtr world = nullptr;
    // The world draws straight into image.pixels, with rows of width × 4 bytes (400 for 100
    // pixels), so the vector must not be resized until the world is disposed of.
    if (QDErr error = NewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, kNativeEndianPixMap,
                                       image.pixels.data(), image.width * 4)) {
      return error;
    }
    // The caller's port and device are put back before the world goes, whether or not drawing
    // succeeded, so the current port never refers to a disposed world.
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    const bool drawn = qdhost::DrawPictureBytes(bytes_.data() + start_, bytes_.size() - start_, bounds);
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    return drawn ? int32_t{noErr} : int32_t{codecBadDataErr};
  }

 private:
  // Offset of the picture within bytes_, 0 or 512.
  size_t start_ = 0;
  Rect frame_{};
};

}  // namespace

// Takes over the bytes. The result is null exactly when *error is not noErr.
std::unique_ptr<qthost::ImageReader> qthost::OpenPictReader(std::vector<uint8_t> bytes, int32_t* error) {
  auto reader = std::make_unique<PictReader>(std::move(bytes));
  *error = reader->Describe();
  if (*error != noErr) reader.reset();
  return reader;
}
