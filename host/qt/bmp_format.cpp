// Windows bitmap files: our own reader (Debian has no library for them) and
// writer. Every record is little-endian and read field by field.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "image_codec.h"

namespace {

using qthost::DecodedImage;

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kCoreHeaderSize = 12;
constexpr size_t kInfoHeaderSize = 40;
enum Compression : uint32_t { kRGB = 0, kRLE8 = 1, kRLE4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// Each byte is widened to unsigned before its shift; a plain int would let the top byte reach the
// sign bit.
uint32_t Load32(const uint8_t* at) { return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24; }
uint16_t Load16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
void Store32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
void Store16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

// One channel of a bit-field pixel, as 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t maximum = 0;
  explicit Channel(uint32_t m = 0) : mask(m) {
    // An empty mask has no set bit to end the loop below. It leaves maximum at 0, which Of takes
    // as an absent channel.
    if (mask == 0) return;
    while (((mask >> shift) & 1) == 0) ++shift;
    maximum = mask >> shift;
  }
  // Scales the field to 0 to 255, rounding down. Mask 0x7C00 gives shift 10 and maximum 31, so a
  // field of 16 becomes 16 * 255 / 31 = 131. The product is 64 bits wide because a mask may cover
  // all 32 bits.
  uint32_t Of(uint32_t pixel, uint32_t absent) const {
    return maximum == 0 ? absent : static_cast<uint32_t>(uint64_t{(pixel & mask) >> shift} * 255 / maximum);
  }
};

struct BmpHeader {
  int32_t width = 0;
  int32_t height = 0;  // rows; topDown tells their order
  bool topDown = false;
  uint16_t bitCount = 0;
  uint32_t compression = kRGB;
  uint32_t pixelOffset = 0;
  int32_t xPerMetre = 0;
  int32_t yPerMetre = 0;
  std::array<Channel, 4> channels;  // red, green, blue, alpha
  // Opaque ARGB colours; stays empty above 8 bits per pixel.
  std::vector<uint32_t> palette;
};

// Describe has to succeed before Decode: it fills header_ and checks the sizes and offsets that
// the decoding methods then use without checking again. OpenBmpReader keeps to this by handing out
// a reader only after noErr.
class BmpReader final : public qthost::ImageReader {
 public:
  using ImageReader::ImageReader;

  int32_t Describe() {
    if (!ReadHeader()) return codecBadDataErr;
    if (int32_t error = qthost::CheckImageSize(header_.width, header_.height)) return error;
    facts_.width = header_.width;
    facts_.height = header_.height;
    facts_.codecType = 0x57524C45;  // 'WRLE'
    facts_.depth = static_cast<int16_t>(header_.bitCount);
    // Counts everything from the pixels to the end of the file, not a size field of the header.
    // ReadHeader has made sure that the offset is not beyond the end, so the subtraction cannot
    // wrap.
    facts_.dataSize = static_cast<int32_t>(bytes_.size() - header_.pixelOffset);
    // Dots per metre to dots per inch: 2835 * 0.0254 is 72.009, which rounds to 72. Zero or
    // negative values leave the resolution in facts_ as it was.
    if (header_.xPerMetre > 0) facts_.hResolution = std::round(header_.xPerMetre * 0.0254);
    if (header_.yPerMetre > 0) facts_.vResolution = std::round(header_.yPerMetre * 0.0254);
    facts_.palette = header_.palette;
    return noErr;
  }

  int32_t Decode(uint32_t index, DecodedImage& image) override {
    // A bitmap file is treated as holding one image, so 0 is the only index.
    if (index != 0) return paramErr;
    image.width = header_.width;
    image.height = header_.height;
    image.pixels.assign(size_t(header_.width) * header_.height, 0xFF000000u);
    const bool decoded = header_.compression == kRLE8 || header_.compression == kRLE4 ? DecodeRunLengths(image)
                                                                                      : DecodeRows(image);
    return decoded ? int32_t{noErr} : int32_t{codecBadDataErr};
  }

 private:
  bool ReadHeader() {
    // The 4 bytes beyond the file header cover the info header's size field, read just below.
    if (bytes_.size() < kFileHeaderSize + 4 || bytes_[0] != 'B' || bytes_[1] != 'M') return false;
    header_.pixelOffset = Load32(&bytes_[10]);
    const uint8_t* info = &bytes_[kFileHeaderSize];
    const uint32_t infoSize = Load32(info);
    // Either exactly the 12-byte core header or at least 40 bytes; the fields read below lie
    // within those lengths once the next check has passed.
    if (infoSize != kCoreHeaderSize && infoSize < kInfoHeaderSize) return false;
    if (bytes_.size() - kFileHeaderSize < infoSize) return false;
    size_t paletteStart = kFileHeaderSize + infoSize;
    size_t paletteEntrySize = 4;
    int64_t height = 0;
    // The core header has 16-bit unsigned sizes and 3-byte palette entries. It has no compression
    // field, so compression stays kRGB.
    if (infoSize == kCoreHeaderSize) {
      header_.width = Load16(info + 4);
      height = Load16(info + 6);
      header_.bitCount = Load16(info + 10);
      paletteEntrySize = 3;
    } else {
      header_.width = static_cast<int32_t>(Load32(info + 4));
      height = static_cast<int32_t>(Load32(info + 8));
      header_.bitCount = Load16(info + 14);
      header_.compression = Load32(info + 16);
      header_.xPerMetre = static_cast<int32_t>(Load32(info + 24));
      header_.yPerMetre = static_cast<int32_t>(Load32(info + 28));
      if (!ReadMasks(info, infoSize, paletteStart)) return false;
    }
    // The sign gives only the row order: -10 means ten rows stored top first. The range is checked
    // before the sign is removed.
    header_.topDown = height < 0;
    if (height < -32767 || height > 32767) return false;
    header_.height = static_cast<int32_t>(height < 0 ? -height : height);
    if (!FormatKnown() || !ReadPalette(info, infoSize, paletteStart, paletteEntrySize)) return false;
    return header_.pixelOffset <= bytes_.size();
  }

  // Finds the channel masks inside a long header or right behind a short one, and in the second
  // case moves paletteStart past them. With a 40-byte header and three masks, they lie at 54 and
  // paletteStart becomes 66.
  bool ReadMasks(const uint8_t* info, uint32_t infoSize, size_t& paletteStart) {
    const uint32_t compression = header_.compression;
    if (compression != kBitFields && compression != kAlphaBitFields) {
      DefaultMasks();
      return true;
    }
    const size_t count = compression == kAlphaBitFields ? 4u : 3u;
    const uint8_t* masks = info + kInfoHeaderSize;
    if (infoSize < kInfoHeaderSize + 4 * count) {  // the masks follow a short header
      if (bytes_.size() < paletteStart + 4 * count) return false;
      masks = &bytes_[paletteStart];
      paletteStart += 4 * count;
    }
    for (size_t i = 0; i < count; ++i) header_.channels[i] = Channel(Load32(masks + 4 * i));
    // With three colour masks, alpha comes from the header's fourth mask, present only from 56
    // bytes on; otherwise that channel stays absent and pixels are opaque.
    if (count == 3 && infoSize >= kInfoHeaderSize + 16) header_.channels[3] = Channel(Load32(info + kInfoHeaderSize + 12));
    return true;
  }

  void DefaultMasks() {
    if (header_.bitCount == 16) {
      // Five bits per channel; the top bit belongs to none, and the empty alpha mask makes Pixel
      // use 255.
      header_.channels = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F), Channel(0)};
    } else {
      header_.channels = {Channel(0xFF0000), Channel(0xFF00), Channel(0xFF), Channel(0)};
    }
  }

  // Limits each compression to the depths its decoder can handle, and refuses unknown compression
  // values. Pixel and DecodeRunLengths rely on this and do not test again.
  bool FormatKnown() const {
    switch (header_.compression) {
      case kRGB: return header_.bitCount == 1 || header_.bitCount == 4 || header_.bitCount == 8 ||
                        header_.bitCount == 16 || header_.bitCount == 24 || header_.bitCount == 32;
      case kRLE8: return header_.bitCount == 8;
      case kRLE4: return header_.bitCount == 4;
      case kBitFields:
      case kAlphaBitFields: return header_.bitCount == 16 || header_.bitCount == 32;
      default: return false;
    }
  }

  bool ReadPalette(const uint8_t* info, uint32_t infoSize, size_t start, size_t entrySize) {
    if (header_.bitCount > 8) return true;
    uint32_t count = 1u << header_.bitCount;
    if (infoSize >= kInfoHeaderSize) {
      const uint32_t used = Load32(info + 32);
      // Zero stands for the full palette and larger counts are cut to it: at 4 bits, 0 and 300
      // both give 16, while 10 gives 10.
      if (used != 0) count = std::min(used, count);
    }
    if (bytes_.size() < start || (bytes_.size() - start) / entrySize < count) return false;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* entry = &bytes_[start + i * entrySize];
      // Entries are stored blue, green, red. A fourth byte is skipped, not taken as alpha.
      header_.palette.push_back(0xFF000000u | uint32_t{entry[2]} << 16 | uint32_t{entry[1]} << 8 | entry[0]);
    }
    return true;
  }

  // A palette may be shorter than the depth allows, so an index beyond it is possible and gives
  // opaque black.
  uint32_t Colour(uint32_t index) const {
    return index < header_.palette.size() ? header_.palette[index] : 0xFF000000u;
  }

  uint32_t Pixel(const uint8_t* row, int32_t x) const {
    const uint16_t bits = header_.bitCount;
    if (bits <= 8) {
      const int32_t bit = x * bits;
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
      // shift 8 - 4 - 4 = 0, the low half.
      return Colour((row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
    }
    if (bits == 24) return 0xFF000000u | uint32_t{row[3 * x + 2]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x];
    const uint32_t value = bits == 16 ? Load16(row + 2 * x) : Load32(row + 4 * x);
    const auto& c = header_.channels;
    return c[3].Of(value, 255) << 24 | c[0].Of(value, 0) << 16 | c[1].Of(value, 0) << 8 | c[2].Of(value, 0);
  }

  // The image's row y (top first) lies at this row of the file.
  int32_t FileRow(int32_t y) const { return header_.topDown ? y : header_.height - 1 - y; }

  bool DecodeRows(DecodedImage& image) const {
    // Rows are padded to 4 bytes: three 24-bit pixels are 72 bits, which round up to 96 bits or 12
    // bytes.
    const size_t stride = (size_t(header_.width) * header_.bitCount + 31) / 32 * 4;
    // Every row must be there in full, padding included, before any pixel is written. Dividing
    // avoids a product that could overflow.
    if ((bytes_.size() - header_.pixelOffset) / stride < size_t(header_.height)) return false;
    for (int32_t y = 0; y < header_.height; ++y) {
      const uint8_t* row = &bytes_[header_.pixelOffset + size_t(FileRow(y)) * stride];
      for (int32_t x = 0; x < header_.width; ++x) image.pixels[size_t(y) * header_.width + x] = Pixel(row, x);
    }
    return true;
  }

  // Run-length coded indices: pairs (count, index) or escapes 0 then 0 end
  // of line, 1 end of bitmap, 2 a move right and down, n >= 3 n literal
  // indices padded to a word. Pixels not reached keep the first colour.
  bool DecodeRunLengths(DecodedImage& image) const {
    const bool four = header_.compression == kRLE4;
    std::fill(image.pixels.begin(), image.pixels.end(), Colour(0));
    size_t at = header_.pixelOffset;
    int32_t x = 0, line = 0;  // line counts in file order
    // Pixels outside the image are dropped but x still advances, so a run too long for its line
    // does not spill into the next.
    const auto put = [&](uint32_t index) {
      if (x < header_.width && line < header_.height) {
        image.pixels[size_t(FileRow(line)) * header_.width + x] = Colour(index);
      }
      ++x;
    };
    while (at + 2 <= bytes_.size()) {
      const uint8_t count = bytes_[at], value = bytes_[at + 1];
      at += 2;
      if (count > 0) {
        // With 4-bit indices a run alternates the two halves of the byte, high first: count 5 with
        // 0x12 gives 1, 2, 1, 2, 1.
        for (int i = 0; i < count; ++i) put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
      } else if (value == 0) {
        x = 0;
        ++line;
      } else if (value == 1) {
        return true;
      } else if (value == 2) {
        if (at + 2 > bytes_.size()) return false;
        // Stops at the width, one past the last pixel, where put writes nothing. The line may jump
        // below the image; the check at the end of the loop then finishes.
        x = std::min(x + bytes_[at], header_.width);
        line += bytes_[at + 1];
        at += 2;
      } else {
        const size_t bytes = four ? (value + 1u) / 2 : value;
        if (bytes_.size() - at < bytes) return false;
        for (int i = 0; i < value; ++i) put(four ? (i % 2 == 0 ? bytes_[at + i / 2] >> 4 : bytes_[at + i / 2] & 15) : bytes_[at + i]);
        // Steps over the padding too: five 4-bit literals take 3 bytes and advance 4. If the last
        // padding byte is absent, at passes the end and the loop condition stops the reading.
        at += (bytes + 1) & ~size_t{1};
      }
      // Once all rows are passed the image counts as complete, even without an end-of-bitmap
      // escape. Running out of data earlier is a failure, and the image may then be partly filled.
      if (line >= header_.height) return true;
    }
    return false;
  }

  BmpHeader header_;
};

}  // namespace

// Returns null on failure, with the reason in *error, which is written in either case and so must
// not be null.
std::unique_ptr<qthost::ImageReader> qthost::OpenBmpReader(std::vector<uint8_t> bytes, int32_t* error) {
  auto reader = std::make_unique<BmpReader>(std::move(bytes));
  *error = reader->Describe();
  if (*error != noErr) reader.reset();
  return reader;
}

// 24-bit rows, bottom first, at 72 dots per inch.
bool qthost::WriteBmp(std::FILE* file, const EncodeRequest& request) {
  const DecodedImage& image = *request.image;
  // Rounds the row up to a multiple of 4: five pixels are 15 bytes and take 16.
  const size_t stride = (size_t(image.width) * 3 + 3) & ~size_t{3};
  const size_t dataSize = stride * size_t(image.height);
  const size_t offset = kFileHeaderSize + kInfoHeaderSize;
  // The file's size field has 32 bits, so a larger total is refused before anything is allocated
  // or written.
  if (offset + dataSize > 0xFFFFFFFFu) return false;
  // The zero fill also supplies the row padding and the header fields not stored below.
  std::vector<uint8_t> bytes(offset + dataSize, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  Store32(&bytes[2], static_cast<uint32_t>(bytes.size()));
  Store32(&bytes[10], static_cast<uint32_t>(offset));
  uint8_t* info = &bytes[kFileHeaderSize];
  Store32(info, kInfoHeaderSize);
  Store32(info + 4, static_cast<uint32_t>(image.width));
  // A positive height declares the rows bottom first, so it must agree with the flipped row
  // position in the loop below.
  Store32(info + 8, static_cast<uint32_t>(image.height));
  Store16(info + 12, 1);
  Store16(info + 14, 24);
  Store32(info + 16, kRGB);
  Store32(info + 20, static_cast<uint32_t>(dataSize));
  Store32(info + 24, 2835);  // 72 dots per inch in dots per metre
  Store32(info + 28, 2835);
  for (int32_t y = 0; y < image.height; ++y) {
    uint8_t* row = &bytes[offset + size_t(image.height - 1 - y) * stride];
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t argb = image.pixels[size_t(y) * image.width + x];
      // Stored blue, green, red; alpha is dropped.
      row[3 * x] = static_cast<uint8_t>(argb);
      row[3 * x + 1] = static_cast<uint8_t>(argb >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(argb >> 16);
    }
  }
  // A short write returns false and may leave part of the data in the file, which is not closed
  // here.
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}
