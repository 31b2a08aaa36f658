// JPEG files, over libjpeg-turbo.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include "image_codec.h"

namespace {

using qthost::DecodedImage;

// A progressive file may not take more scans than this to decode; damaged
// files can otherwise ask for an endless number.
constexpr int kMostScans = 1000;
// Exif data is stored in APP1 segments.
constexpr int kExifMarker = JPEG_APP0 + 1;
constexpr unsigned kLongestMarker = 0xFFFF;

// Fail casts the jpeg_error_mgr pointer back to this struct, which works because manager sits at
// offset 0.
struct ErrorManager {
  jpeg_error_mgr manager;  // first: libjpeg sees only this
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return. The jump lands in the setjmp of the method
// that is running, which destroys the libjpeg object and reports the failure.
[[noreturn]] void Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
// Drops warnings and trace messages. libjpeg treats damaged data it can work around as a warning,
// so decoding goes on.
void IgnoreMessage(j_common_ptr, int) {}

// libjpeg calls this repeatedly while it works, including while it absorbs the scans of a
// progressive file, so the limit ends decoding midway through the same path as any other error.
void LimitScans(j_common_ptr info) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->is_decompressor && decompress->input_scan_number > kMostScans) Fail(info);
}

// A decompressor; the caller sets the jump before it gives the bytes (a
// source of no bytes fails at once) and destroys it.
void Start(jpeg_decompress_struct& info, ErrorManager& errors, jpeg_progress_mgr& progress) {
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = Fail;
  errors.manager.emit_message = IgnoreMessage;
  jpeg_create_decompress(&info);
  progress.progress_monitor = LimitScans;
  info.progress = &progress;
}

// Gives the bytes and keeps the Exif blocks for their orientation.
void GiveBytes(jpeg_decompress_struct& info, const std::vector<uint8_t>& bytes) {
  // libjpeg keeps a pointer to the bytes and does not copy them, so the vector must stay unchanged
  // until the decompressor is destroyed.
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  // Must come before jpeg_read_header, which otherwise skips these segments and leaves marker_list
  // without them.
  jpeg_save_markers(&info, kExifMarker, kLongestMarker);
}

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;

// What the Exif block's orientation (1 to 8) asks of the stored pixels.
struct Orientation {
  bool transposed = false;    // rows become columns (5 to 8)
  bool mirroredX = false;     // in the stored image, read right to left
  bool mirroredY = false;     // read bottom to top
};

// Codes outside 2 to 8, including 0 from a damaged file, leave the pixels as stored.
Orientation OrientationOf(int code) {
  switch (code) {
    case 2: return {false, true, false};
    case 3: return {false, true, true};
    case 4: return {false, false, true};
    case 5: return {true, false, false};
    case 6: return {true, false, true};
    case 7: return {true, true, true};
    case 8: return {true, true, false};
    default: return {};
  }
}

// The orientation code of the first Exif block's first image directory;
// 1 (as stored) when there is none or it cannot be read.
int ExifOrientation(const jpeg_decompress_struct& info) {
  static constexpr char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    // The 8 bytes beyond the Exif header are the TIFF header, so the reads at offsets 0 to 7 below
    // stay inside the block.
    if (marker->marker != kExifMarker || marker->data_length < sizeof kExifHeader + 8 ||
        std::memcmp(marker->data, kExifHeader, sizeof kExifHeader) != 0) {
      continue;
    }
    const uint8_t* tiff = marker->data + sizeof kExifHeader;
    const size_t size = marker->data_length - sizeof kExifHeader;
    // The block states its own byte order, "MM" for high byte first and "II" for low byte first,
    // and both loaders follow it.
    const bool big = tiff[0] == 'M';
    const auto load16 = [&](size_t at) { return static_cast<uint16_t>(big ? tiff[at] << 8 | tiff[at + 1] : tiff[at + 1] << 8 | tiff[at]); };
    const auto load32 = [&](size_t at) { return big ? uint32_t{load16(at)} << 16 | load16(at + 2) : uint32_t{load16(at + 2)} << 16 | load16(at); };
    if ((tiff[0] != 'M' && tiff[0] != 'I') || tiff[1] != tiff[0] || load16(2) != 42) return 1;
    // Kept in 64 bits so that adding to an offset near 4 GB cannot wrap around and pass the bounds
    // check.
    const uint64_t directory = load32(4);
    if (directory + 2 > size) return 1;
    const uint64_t entries = load16(directory);
    // The declared entry count is not enough: the loop also stops at the first 12-byte entry that
    // does not fit whole in the block.
    for (uint64_t i = 0; i < entries && directory + 2 + 12 * (i + 1) <= size; ++i) {
      const size_t entry = directory + 2 + 12 * i;
      // An entry holds tag, type, count and value at offsets 0, 2, 4 and 8. With the directory at
      // 8, the first entry is at 10 and its value at 18. A short fills the first two value bytes
      // in either byte order.
      if (load16(entry) == kOrientationTag && load16(entry + 2) == kShortType) return load16(entry + 8);
    }
    return 1;
  }
  return 1;
}

// The stored pixels turned as the orientation asks.
DecodedImage Oriented(const DecodedImage& stored, const Orientation& orientation) {
  // A second buffer is needed because the pixels move to places not yet read.
  DecodedImage image;
  image.width = orientation.transposed ? stored.height : stored.width;
  image.height = orientation.transposed ? stored.width : stored.height;
  image.pixels.resize(stored.pixels.size());
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      // Works backwards from each output pixel to its stored one. For code 6, a stored 4 x 2 image
      // becomes 2 x 4, and output (0, 0) reads column 0 of row 1, the bottom left pixel.
      int32_t sx = orientation.transposed ? y : x;
      int32_t sy = orientation.transposed ? x : y;
      if (orientation.mirroredX) sx = stored.width - 1 - sx;
      if (orientation.mirroredY) sy = stored.height - 1 - sy;
      image.pixels[size_t(y) * image.width + x] = stored.pixels[size_t(sy) * stored.width + sx];
    }
  }
  return image;
}

// Depth 40 is how an image description states 8-bit grey: 32 plus the bits per pixel.
int16_t DescriptionDepth(int components) { return components == 1 ? 40 : components == 4 ? 32 : 24; }

// Unit 2 is dots per centimetre: 118 gives 299.72, rounded to 300. Other units state no absolute
// density, so 72 is used.
double DotsPerInch(int unit, int density) {
  if (unit == 1) return density;
  if (unit == 2) return std::round(density * 2.54);
  return 72;
}

uint32_t PixelOf(const JSAMPLE* sample, J_COLOR_SPACE space, bool inverted) {
  // The sample has three bytes here, red first, and becomes opaque.
  if (space != JCS_CMYK) return 0xFF000000u | uint32_t{sample[0]} << 16 | uint32_t{sample[1]} << 8 | sample[2];
  // Adobe writes CMYK inverted: the values are then 255 - ink.
  const auto channel = [&](int ink) {
    const uint32_t c = inverted ? sample[ink] : 255u - sample[ink];
    const uint32_t k = inverted ? sample[3] : 255u - sample[3];
    // Both factors are light left over after the ink, so no ink gives 255 * 255 / 255 = 255, and
    // two halves of 128 give 64.
    return c * k / 255;
  };
  return 0xFF000000u | channel(0) << 16 | channel(1) << 8 | channel(2);
}

class JpegReader final : public qthost::ImageReader {
 public:
  using ImageReader::ImageReader;

  // Reads the header alone, without decoding pixels. It must run before Decode, which relies on
  // the orientation found here.
  int32_t Describe() {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    Start(info, errors, progress);
    if (setjmp(errors.jump) != 0) {
      jpeg_destroy_decompress(&info);
      return codecBadDataErr;
    }
    GiveBytes(info, bytes_);
    jpeg_read_header(&info, TRUE);
    // The result is held until the end so that the decompressor is destroyed on this path too.
    const int32_t error = qthost::CheckImageSize(info.image_width, info.image_height);
    orientation_ = OrientationOf(ExifOrientation(info));
    // Codes 5 to 8 swap the sides, so the facts give the size after turning, matching what Decode
    // returns.
    facts_.width = static_cast<int32_t>(orientation_.transposed ? info.image_height : info.image_width);
    facts_.height = static_cast<int32_t>(orientation_.transposed ? info.image_width : info.image_height);
    facts_.codecType = 0x6A706567;  // 'jpeg'
    facts_.depth = DescriptionDepth(info.num_components);
    facts_.hResolution = DotsPerInch(info.density_unit, info.X_density);
    facts_.vResolution = DotsPerInch(info.density_unit, info.Y_density);
    facts_.dataSize = static_cast<int32_t>(bytes_.size());
    facts_.quality = codecNormalQuality;
    jpeg_destroy_decompress(&info);
    return error;
  }

  // Starts a new decompressor for every call, so it can be repeated. After an error the image may
  // already have its size and some rows, so its contents count only when noErr is returned.
  int32_t Decode(uint32_t index, DecodedImage& image) override {
    if (index != 0) return paramErr;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    std::vector<JSAMPLE> row;
    Start(info, errors, progress);
    if (setjmp(errors.jump) != 0) {
      jpeg_destroy_decompress(&info);
      return codecBadDataErr;
    }
    GiveBytes(info, bytes_);
    jpeg_read_header(&info, TRUE);
    // Checked again before the pixel buffer is allocated from the header's size.
    if (int32_t error = qthost::CheckImageSize(info.image_width, info.image_height)) {
      jpeg_destroy_decompress(&info);
      return error;
    }
    // libjpeg can turn YCCK into CMYK but not into RGB, so both four-channel kinds are read as
    // CMYK and PixelOf finishes the conversion. Grey and YCbCr come out as RGB directly.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    image.width = static_cast<int32_t>(info.output_width);
    image.height = static_cast<int32_t>(info.output_height);
    image.pixels.resize(size_t{info.output_width} * info.output_height);
    row.resize(size_t{info.output_width} * static_cast<size_t>(info.output_components));
    while (info.output_scanline < info.output_height) {
      JSAMPROW rows[1] = {row.data()};
      // Taken before the read, which advances output_scanline.
      const JDIMENSION y = info.output_scanline;
      jpeg_read_scanlines(&info, rows, 1);
      for (JDIMENSION x = 0; x < info.output_width; ++x) {
        image.pixels[size_t{y} * info.output_width + x] =
            PixelOf(&row[size_t{x} * static_cast<size_t>(info.output_components)], info.out_color_space,
                    info.saw_Adobe_marker != 0);
      }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    const Orientation& turn = orientation_;
    if (turn.transposed || turn.mirroredX || turn.mirroredY) image = Oriented(image, turn);
    return noErr;
  }

 private:
  Orientation orientation_;
};

}  // namespace

std::unique_ptr<qthost::ImageReader> qthost::OpenJpegReader(std::vector<uint8_t> bytes, int32_t* error) {
  auto reader = std::make_unique<JpegReader>(std::move(bytes));
  *error = reader->Describe();
  // A reader that cannot describe its bytes is dropped, so the caller gets null together with the
  // error.
  if (*error != noErr) reader.reset();
  return reader;
}

// Quality: the codec scale 0 to 1024 as the 0 to 100 of libjpeg.
bool qthost::WriteJpeg(std::FILE* file, const EncodeRequest& request) {
  const DecodedImage& image = *request.image;
  jpeg_compress_struct info{};
  ErrorManager errors{};
  // Sized before setjmp and not resized later, so a jump back finds it intact and the return frees
  // it.
  std::vector<JSAMPLE> row(size_t(image.width) * 3);
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = Fail;
  errors.manager.emit_message = IgnoreMessage;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  // The file stays the caller's to close.
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs in_color_space set beforehand, and must precede the density and quality settings because
  // it resets them.
  jpeg_set_defaults(&info);
  info.density_unit = 1;
  info.X_density = 72;
  info.Y_density = 72;
  // Larger values are capped first. Quality 512 gives 50 and 1023 gives 99; TRUE keeps the
  // quantisation tables within baseline limits.
  jpeg_set_quality(&info, static_cast<int>(std::min<CodecQ>(request.quality, codecLosslessQuality) * 100 / codecLosslessQuality),
                   TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint32_t* pixels = &image.pixels[size_t{info.next_scanline} * image.width];
    for (int32_t x = 0; x < image.width; ++x) {
      // The casts keep the low byte of each shift. Alpha is dropped without blending, so
      // transparent pixels are written with their stored colour.
      row[3 * x] = static_cast<JSAMPLE>(pixels[x] >> 16);
      row[3 * x + 1] = static_cast<JSAMPLE>(pixels[x] >> 8);
      row[3 * x + 2] = static_cast<JSAMPLE>(pixels[x]);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Writes the remaining data and flushes the file; a write error here still jumps to the setjmp
  // above and returns false.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}
