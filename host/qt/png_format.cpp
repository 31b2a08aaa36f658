// PNG files, over libpng.
#include <png.h>

#include <cmath>
#include <cstring>

#include "image_codec.h"

namespace {

using qthost::DecodedImage;
using qthost::ImageFacts;

// Text chunks and other ancillary data may not take more than this.
constexpr png_alloc_size_t kMostChunkBytes = 8u << 20;
constexpr size_t kSignatureSize = 8;
constexpr size_t kChunkHeaderSize = 8;  // length, type
constexpr size_t kChunkCrcSize = 4;
// The display the pixels are made for, and the gamma of a file that states
// none: both sRGB.
constexpr double kSRGB = PNG_DEFAULT_sRGB;

uint32_t Load32(const uint8_t* at) {
  return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

// Whether every chunk before the image data lies inside the file. libpng
// reads each of those whole, and for a text chunk (and the like) it
// allocates and clears the stated length first: a few bytes stating two
// gigabytes would cost that much before the file is found cut short.
bool ChunksBeforeImageDataFit(const std::vector<uint8_t>& bytes) {
  static constexpr uint8_t kImageData[] = {'I', 'D', 'A', 'T'};
  size_t at = kSignatureSize;
  while (bytes.size() - at >= kChunkHeaderSize) {
    const uint64_t length = Load32(&bytes[at]);
    if (std::memcmp(&bytes[at + 4], kImageData, sizeof kImageData) == 0) return true;
    if (length + kChunkCrcSize > bytes.size() - at - kChunkHeaderSize) return false;
    at += kChunkHeaderSize + length + kChunkCrcSize;
  }
  return true;  // libpng finds a cut header itself
}

struct MemoryInput {
  const uint8_t* data;
  size_t size;
  size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (count > input->size - input->at) png_error(png, "cut short");
  std::memcpy(out, input->data + input->at, count);
  input->at += count;
}

void IgnoreWarning(png_structp, png_const_charp) {}
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// A read struct on the bytes with the limits set; the caller destroys it.
bool StartReading(png_structp& png, png_infop& info, MemoryInput& input) {
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, IgnoreWarning);
  if (png == nullptr) return false;
  info = png_create_info_struct(png);
  if (info == nullptr) return false;
  png_set_read_fn(png, &input, ReadFromMemory);
  png_set_user_limits(png, 32767, 32767);
  png_set_chunk_malloc_max(png, kMostChunkBytes);
  return true;
}

int16_t DescriptionDepth(int colourType, int bitDepth) {
  switch (colourType) {
    case PNG_COLOR_TYPE_PALETTE: return static_cast<int16_t>(bitDepth);
    case PNG_COLOR_TYPE_GRAY: return static_cast<int16_t>(32 + std::min(bitDepth, 8));
    case PNG_COLOR_TYPE_RGB: return 24;
    default: return 32;  // grey or colour with alpha
  }
}

class PngReader final : public qthost::ImageReader {
 public:
  using ImageReader::ImageReader;

  int32_t Describe() {
    if (bytes_.size() < kSignatureSize || !ChunksBeforeImageDataFit(bytes_)) return codecBadDataErr;
    MemoryInput input{bytes_.data(), bytes_.size(), 0};
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!StartReading(png, info, input) || setjmp(png_jmpbuf(png)) != 0) {
      png_destroy_read_struct(&png, &info, nullptr);
      return codecBadDataErr;
    }
    png_read_info(png, info);
    const int32_t result = ReadFacts(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
  }

  int32_t Decode(uint32_t index, DecodedImage& image) override {
    if (index != 0) return paramErr;
    MemoryInput input{bytes_.data(), bytes_.size(), 0};
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Everything a long jump could leave behind exists before setjmp.
    std::vector<png_byte> rgba;
    std::vector<png_bytep> rows;
    if (!StartReading(png, info, input) || setjmp(png_jmpbuf(png)) != 0) {
      png_destroy_read_struct(&png, &info, nullptr);
      return codecBadDataErr;
    }
    png_read_info(png, info);
    SetGamma(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (int32_t error = qthost::CheckImageSize(width, height)) {
      png_destroy_read_struct(&png, &info, nullptr);
      return error;
    }
    rgba.resize(size_t{width} * height * 4);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = &rgba[size_t{y} * width * 4];
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.pixels.resize(size_t{width} * height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
      const png_byte* p = &rgba[i * 4];
      image.pixels[i] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    return noErr;
  }

 private:
  // The file's gamma (of its gAMA or sRGB chunk) turned into the display's,
  // as viewers show the image; alpha stays as it is.
  static void SetGamma(png_structp png, png_infop info) {
    double fileGamma = kSRGB;
    if (png_get_gAMA(png, info, &fileGamma) == 0) fileGamma = kSRGB;
    png_set_gamma(png, kSRGB, fileGamma);
  }

  int32_t ReadFacts(png_structp png, png_infop info) {
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (int32_t error = qthost::CheckImageSize(width, height)) return error;
    facts_.width = static_cast<int32_t>(width);
    facts_.height = static_cast<int32_t>(height);
    facts_.codecType = 0x706E6720;  // 'png '
    const int colourType = png_get_color_type(png, info);
    facts_.depth = DescriptionDepth(colourType, png_get_bit_depth(png, info));
    facts_.dataSize = static_cast<int32_t>(bytes_.size());
    png_uint_32 xPerMetre = 0, yPerMetre = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xPerMetre, &yPerMetre, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
      facts_.hResolution = std::round(xPerMetre * 0.0254);
      facts_.vResolution = std::round(yPerMetre * 0.0254);
    }
    png_colorp palette = nullptr;
    int count = 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &palette, &count) != 0) {
      for (int i = 0; i < count; ++i) {
        facts_.palette.push_back(0xFF000000u | uint32_t{palette[i].red} << 16 | uint32_t{palette[i].green} << 8 |
                                 palette[i].blue);
      }
    }
    return noErr;
  }
};

}  // namespace

std::unique_ptr<qthost::ImageReader> qthost::OpenPngReader(std::vector<uint8_t> bytes, int32_t* error) {
  auto reader = std::make_unique<PngReader>(std::move(bytes));
  *error = reader->Describe();
  if (*error != noErr) reader.reset();
  return reader;
}

// libpng reports errors by a long jump; nothing here owns resources that a
// jump would skip.
bool qthost::WritePng(std::FILE* file, const EncodeRequest& request) {
  const DecodedImage& image = *request.image;
  const int channels = request.withAlpha ? 4 : 3;
  std::vector<png_byte> bytes(size_t(image.width) * image.height * channels);
  std::vector<png_bytep> rows(image.height);
  for (int32_t y = 0; y < image.height; ++y) {
    png_byte* out = &bytes[size_t(y) * image.width * channels];
    rows[y] = out;
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t argb = image.pixels[size_t(y) * image.width + x];
      *out++ = static_cast<png_byte>(argb >> 16);
      *out++ = static_cast<png_byte>(argb >> 8);
      *out++ = static_cast<png_byte>(argb);
      if (channels == 4) *out++ = static_cast<png_byte>(argb >> 24);
    }
  }
  std::vector<std::string> texts = request.comments;
  std::vector<png_text> chunks;
  static char kComment[] = "Comment";
  for (std::string& text : texts) {
    png_text chunk{};
    chunk.compression = PNG_ITXT_COMPRESSION_NONE;
    chunk.key = kComment;
    chunk.text = text.data();
    chunk.itxt_length = text.size();
    chunks.push_back(chunk);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image.width, image.height, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!chunks.empty()) png_set_text(png, info, chunks.data(), static_cast<int>(chunks.size()));
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
