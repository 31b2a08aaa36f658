// TIFF files, over libtiff: read from memory, written to an open file.
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "image_codec.h"

namespace {

using qthost::DecodedImage;

// No single allocation of libtiff's may take more than this.
constexpr tmsize_t kMostTiffAllocation = tmsize_t{256} << 20;

// A view of bytes owned elsewhere, with a read position: it is the handle libtiff passes back to
// the functions below.
struct MemoryFile {
  const uint8_t* data;
  toff_t size;
  toff_t at;
};

tmsize_t ReadMemory(thandle_t handle, void* out, tmsize_t count) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (count < 0) return -1;
  // A position at or past the end leaves nothing to read. With 100 bytes and the position at 90, a
  // request for 20 yields 10, and the next one yields 0.
  const toff_t left = file->at < file->size ? file->size - file->at : 0;
  const auto taken = static_cast<tmsize_t>(std::min<toff_t>(left, static_cast<toff_t>(count)));
  if (taken > 0) std::memcpy(out, file->data + file->at, static_cast<size_t>(taken));
  file->at += static_cast<toff_t>(taken);
  return taken;
}

// Files opened this way are only read, so every write fails.
tmsize_t WriteNothing(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  // The position is not clamped, since `ReadMemory` copes with one past the end. The offset is
  // unsigned, but a negative one wraps round to the right place.
  const toff_t base = whence == SEEK_CUR ? file->at : whence == SEEK_END ? file->size : 0;
  file->at = base + offset;
  return file->at;
}

// The bytes belong to the reader, so there is nothing to close here and nothing to unmap below.
int CloseNothing(thandle_t) { return 0; }
toff_t SizeOfMemory(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }
// The bytes are in memory already: they are the mapping, which libtiff
// needs to accept the byte counts of uncompressed tiles.
int MapMemory(thandle_t handle, void** base, toff_t* size) {
  auto* file = static_cast<MemoryFile*>(handle);
  *base = const_cast<uint8_t*>(file->data);
  *size = file->size;
  return 1;
}
void UnmapNothing(thandle_t, void*, toff_t) {}
// A result other than 0 tells libtiff the message has been dealt with, so its global handler
// prints nothing.
int IgnoreMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The memory cap and the silent handlers apply to this file alone, not to the whole process.
// libtiff keeps the address of `file`, which must therefore outlive the returned handle; the
// options can be freed at once.
TIFF* OpenMemory(MemoryFile& file) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMostTiffAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, IgnoreMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreMessage, nullptr);
  TIFF* tiff = TIFFClientOpenExt("memory", "r", &file, ReadMemory, WriteNothing, SeekMemory, CloseNothing,
                                 SizeOfMemory, MapMemory, UnmapNothing, options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

// Depth in the style of an image description, where grey is 32 plus its bits: 1-bit grey gives 33,
// and 8 or 16 bits give 40. Grey with extra samples counts as 32. A palette keeps its own bits.
// Colour counts at most 8 bits a sample and 32 in all, so three samples of 16 bits give 24.
int16_t DescriptionDepth(uint16_t photometric, uint16_t bitsPerSample, uint16_t samplesPerPixel) {
  if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) {
    return samplesPerPixel == 1 ? static_cast<int16_t>(32 + std::min<uint16_t>(bitsPerSample, 8)) : 32;
  }
  if (photometric == PHOTOMETRIC_PALETTE) return static_cast<int16_t>(bitsPerSample);
  return static_cast<int16_t>(std::min(32, bitsPerSample > 8 ? 8 * samplesPerPixel : bitsPerSample * samplesPerPixel));
}

double DotsPerInch(TIFF* tiff, ttag_t tag, uint16_t unit) {
  float value = 0;
  // Written as a negation so that NaN falls back to 72 too, like a missing, zero, negative or huge
  // value.
  if (TIFFGetField(tiff, tag, &value) == 0 || !(value > 0) || value > 65535) return 72;
  // 118.11 dots per centimetre become 299.9994, rounded to 300.
  return std::round(unit == RESUNIT_CENTIMETER ? value * 2.54 : value);
}

// `Describe` opens the file and fills the facts from its first image; it must succeed before
// `Decode` is called. The handle stays open in between, and each `Decode` moves it to the
// directory asked for.
class TiffReader final : public qthost::ImageReader {
 public:
  using ImageReader::ImageReader;
  ~TiffReader() override {
    if (tiff_ != nullptr) TIFFClose(tiff_);
  }

  int32_t Describe() {
    tiff_ = OpenMemory(file_);
    if (tiff_ == nullptr) return codecBadDataErr;
    uint32_t width = 0, height = 0;
    // These values stand when a tag is absent: a plain `TIFFGetField` leaves its output untouched
    // in that case.
    uint16_t bitsPerSample = 1, samplesPerPixel = 1, photometric = PHOTOMETRIC_MINISWHITE, unit = RESUNIT_INCH;
    TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetField(tiff_, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Comes before the casts to signed numbers below and before anything is sized from them.
    if (int32_t error = qthost::CheckImageSize(width, height)) return error;
    facts_.width = static_cast<int32_t>(width);
    facts_.height = static_cast<int32_t>(height);
    facts_.codecType = 0x74696666;  // 'tiff'
    facts_.depth = DescriptionDepth(photometric, bitsPerSample, samplesPerPixel);
    facts_.hResolution = DotsPerInch(tiff_, TIFFTAG_XRESOLUTION, unit);
    facts_.vResolution = DotsPerInch(tiff_, TIFFTAG_YRESOLUTION, unit);
    facts_.dataSize = static_cast<int32_t>(bytes_.size());
    ReadPalette(photometric, bitsPerSample);
    // At least one image is reported, and the cap takes the picture size into account. `Decode`
    // accepts only indices below this count.
    facts_.imageCount = qthost::CappedImageCount(std::max<tdir_t>(TIFFNumberOfDirectories(tiff_), 1), width, height);
    return noErr;
  }

  int32_t Decode(uint32_t index, DecodedImage& image) override {
    if (index >= facts_.imageCount) return paramErr;
    if (TIFFSetDirectory(tiff_, static_cast<tdir_t>(index)) == 0) return codecBadDataErr;
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &height);
    // Each directory has its own size, so the check made for the first image says nothing about
    // this one. It has to come before the raster is allocated.
    if (int32_t error = qthost::CheckImageSize(width, height)) return error;
    // libtiff expects a buffer of 1024 characters for its reason, which is not used here.
    char message[1024];
    if (TIFFRGBAImageOK(tiff_, message) == 0) return codecBadDataErr;
    // Must run after the directory is chosen and before the pixels are read, because it changes
    // how libtiff treats their alpha.
    const bool premultiplied = TakeAlphaAsItIs();
    std::vector<uint32_t> raster(size_t{width} * height);
    // The orientation asks for the top row first, where libtiff's plain RGBA call starts at the
    // bottom. The final 0 lets it go on past read errors in the data.
    if (TIFFReadRGBAImageOriented(tiff_, width, height, raster.data(), ORIENTATION_TOPLEFT, 0) == 0) {
      return codecBadDataErr;
    }
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.pixels.resize(raster.size());
    for (size_t i = 0; i < raster.size(); ++i) {
      const uint32_t abgr = raster[i];
      // libtiff packs red in the lowest byte: opaque red arrives as 0xFF0000FF and becomes
      // 0xFFFF0000.
      const uint32_t argb = TIFFGetA(abgr) << 24 | TIFFGetR(abgr) << 16 | TIFFGetG(abgr) << 8 | TIFFGetB(abgr);
      image.pixels[i] = premultiplied ? Straight(argb) : argb;
    }
    return noErr;
  }

 private:
  // libtiff's RGBA reading premultiplies straight ("unassociated") alpha:
  // the directory read into memory is told the alpha is associated, so the
  // samples come through as they are. True when the file's alpha is
  // premultiplied, for the caller to undo.
  bool TakeAlphaAsItIs() {
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    if (TIFFGetField(tiff_, TIFFTAG_EXTRASAMPLES, &count, &kinds) == 0 || count == 0) return false;
    if (kinds[0] == EXTRASAMPLE_ASSOCALPHA) return true;
    if (kinds[0] == EXTRASAMPLE_UNASSALPHA) {
      // `kinds` points into libtiff's own storage, which setting the tag replaces, so the change
      // is made on a copy.
      std::vector<uint16_t> asAssociated(kinds, kinds + count);
      asAssociated[0] = EXTRASAMPLE_ASSOCALPHA;
      TIFFSetField(tiff_, TIFFTAG_EXTRASAMPLES, count, asAssociated.data());
    }
    // Straight alpha and extra samples of unspecified kind both need no undoing.
    return false;
  }

  // A premultiplied colour with straight alpha.
  static uint32_t Straight(uint32_t argb) {
    const uint32_t alpha = argb >> 24;
    // Alpha 0 would divide by zero, and full alpha changes nothing.
    if (alpha == 0 || alpha == 255) return argb;
    uint32_t result = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
      // Divides with rounding: channel 64 at alpha 128 gives (16320 + 64) / 128 = 128. A channel
      // larger than its alpha, which proper premultiplying cannot produce, is held at 255 so that
      // it does not spill into its neighbour.
      const uint32_t channel = std::min<uint32_t>(255, (((argb >> shift) & 0xFF) * 255 + alpha / 2) / alpha);
      result |= channel << shift;
    }
    return result;
  }

  void ReadPalette(uint16_t photometric, uint16_t bitsPerSample) {
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (photometric != PHOTOMETRIC_PALETTE || bitsPerSample > 8 ||
        TIFFGetField(tiff_, TIFFTAG_COLORMAP, &red, &green, &blue) == 0) {
      return;
    }
    // One entry for each possible sample value, 16 for 4 bits. The file's colours have 16 bits a
    // channel; the upper 8 are kept, and each entry is made opaque.
    for (uint32_t i = 0; i < (1u << bitsPerSample); ++i) {
      facts_.palette.push_back(0xFF000000u | (uint32_t{red[i]} >> 8) << 16 | (uint32_t{green[i]} >> 8) << 8 |
                               uint32_t{blue[i]} >> 8);
    }
  }

  // The base class is constructed first, so `bytes_` is already filled here. It must not be
  // resized afterwards, or this pointer would dangle.
  MemoryFile file_{bytes_.data(), bytes_.size(), 0};
  TIFF* tiff_ = nullptr;
};

}  // namespace

std::unique_ptr<qthost::ImageReader> qthost::OpenTiffReader(std::vector<uint8_t> bytes, int32_t* error) {
  auto reader = std::make_unique<TiffReader>(std::move(bytes));
  *error = reader->Describe();
  // On failure the caller gets a null reader and the reason in `error`.
  if (*error != noErr) reader.reset();
  return reader;
}

// Strips of 8-bit RGB or RGBA (unassociated alpha), uncompressed unless
// another method is asked for. libtiff writes through its own descriptor on
// a duplicate of the file's.
bool qthost::WriteTiff(std::FILE* file, const EncodeRequest& request) {
  const DecodedImage& image = *request.image;
  // Bytes still buffered in `file` must reach the descriptor before libtiff writes through its
  // duplicate, or they would land later and out of order.
  std::fflush(file);
  // `TIFFClose` closes the descriptor it was given; with a duplicate, the caller's file stays
  // open.
  const int descriptor = dup(fileno(file));
  if (descriptor < 0) return false;
  TIFF* tiff = TIFFFdOpen(descriptor, "output", "w");
  if (tiff == nullptr) {
    // A failed open leaves the duplicate with us.
    close(descriptor);
    return false;
  }
  const uint16_t samples = request.withAlpha ? 4 : 3;
  const uint16_t compression =
      request.compressionMethod > 1 ? static_cast<uint16_t>(request.compressionMethod) : COMPRESSION_NONE;
  // `TIFFSetField` takes variable arguments, so the compiler converts nothing: the casts supply
  // the 32-bit type libtiff reads.
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 72.0f);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 72.0f);
  if (samples == 4) {
    // The pixels carry straight alpha, the form `Decode` returns as well.
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  // Fails for a method this libtiff does not know or was built without; the row loop is then
  // skipped and the result is false.
  bool written = TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression) != 0;
  // Comes after the size, samples and compression, from which libtiff works out its default strip.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  std::vector<uint8_t> row(size_t(image.width) * samples);
  for (int32_t y = 0; written && y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t argb = image.pixels[size_t(y) * image.width + x];
      uint8_t* out = &row[size_t(x) * samples];
      out[0] = static_cast<uint8_t>(argb >> 16);
      out[1] = static_cast<uint8_t>(argb >> 8);
      out[2] = static_cast<uint8_t>(argb);
      if (samples == 4) out[3] = static_cast<uint8_t>(argb >> 24);
    }
    written = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  // The directory is written even when a row failed, since the call stands on the left of the
  // `&&`; the result is still false then.
  written = TIFFWriteDirectory(tiff) != 0 && written;
  TIFFClose(tiff);
  return written;
}
