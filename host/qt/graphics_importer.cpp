// Graphics importers: describing the image, and drawing it through the
// matrix into an offscreen world.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include "QDTransfer.h"
#include "RegularFiles.h"
#include "image_transform.h"
#include "qt_internal.h"

namespace {

// Files larger than this are not read.
constexpr std::uint64_t kLargestFile = std::uint64_t{1} << 30;

// Importers and exporters share one instance struct, so the type is tested as well as null: an
// exporter handed to an importer call is answered with badComponentInstance.
bool IsImporter(GraphicsImportComponent importer) {
  return importer != nullptr && importer->type == GraphicsImporterComponentType;
}

// 0 when the importer has something to describe, else its error.
ComponentResult Readable(GraphicsImportComponent importer) {
  if (!IsImporter(importer)) return badComponentInstance;
  // A newly opened importer has no reader until Install gives it one, so asking it to describe or
  // draw before that returns paramErr.
  return importer->importer.reader ? 0 : paramErr;
}

// The bytes of the regular file at the path. It is opened without waiting,
// so a named pipe or a device is refused at once (notAFileErr) instead of
// blocking until a writer comes.
OSErr ReadFile(std::string_view posixPath, std::vector<uint8_t>& bytes) {
  switch (readRegularFile(std::string(posixPath).c_str(), kLargestFile, bytes)) {
    case RegularFileOpen::kOpened: return noErr;
    case RegularFileOpen::kNotARegularFile: return notAFileErr;
    case RegularFileOpen::kTooLarge: return memFullErr;
    case RegularFileOpen::kCannotRead: return ioErr;
    case RegularFileOpen::kCannotOpen: break;
  }
  // Only a failed open gets here, and errno must be read before another call can change it.
  return errno == EACCES || errno == EPERM ? permErr : fnfErr;
}

// One straight-alpha colour at the source point (pixel centres lie at
// half-integers); pixel centres themselves are copied exactly, between them
// the four neighbours are mixed with premultiplied alpha.
uint32_t Sample(const qthost::DecodedImage& image, double x, double y) {
  // Moves pixel centres onto whole numbers: x = 2.5 gives u = 2 and copies column 2, while x = 3
  // gives u = 2.5 and mixes columns 2 and 3 equally.
  const double u = x - 0.5, v = y - 0.5;
  const double left = std::floor(u), top = std::floor(v);
  const double fx = u - left, fy = v - top;
  const auto at = [&](double column, double row) {
    // Neighbours beyond an edge repeat the edge pixel: x = 0.25 gives left = -1, which becomes
    // column 0.
    const int32_t cx = std::clamp(static_cast<int32_t>(column), 0, image.width - 1);
    const int32_t cy = std::clamp(static_cast<int32_t>(row), 0, image.height - 1);
    return image.pixels[size_t(cy) * image.width + cx];
  };
  if (fx < 1e-9 && fy < 1e-9) return at(left, top);
  double sums[4] = {0, 0, 0, 0};  // alpha, then premultiplied red, green, blue
  const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  const uint32_t pixels[4] = {at(left, top), at(left + 1, top), at(left, top + 1), at(left + 1, top + 1)};
  for (int i = 0; i < 4; ++i) {
    // Weighting colours by alpha keeps transparent pixels from tinting the mix. Opaque red and a
    // fully transparent pixel in equal parts sum to alpha 127.5, and dividing red by that gives
    // 255 again, so the result is 0x80FF0000.
    const double alpha = (pixels[i] >> 24) * weights[i];
    sums[0] += alpha;
    for (int channel = 1; channel < 4; ++channel) sums[channel] += ((pixels[i] >> (24 - 8 * channel)) & 0xFF) * alpha;
  }
  // With no alpha at all the division below would be by zero.
  if (sums[0] <= 0) return 0;
  uint32_t result = static_cast<uint32_t>(std::lround(sums[0])) << 24;
  for (int channel = 1; channel < 4; ++channel) {
    result |= static_cast<uint32_t>(std::clamp(std::lround(sums[channel] / sums[0]), 0L, 255L)) << (24 - 8 * channel);
  }
  return result;
}

// Keeps one decoded image, so drawing again with another matrix or port does not decode again. The
// flag is cleared first and set only on success; otherwise a failed decode could later pass for a
// cached image.
ComponentResult DecodeCurrent(qthost::ImporterState& state) {
  if (state.hasDecoded && state.decodedIndex == state.index) return 0;
  state.hasDecoded = false;
  state.decoded = qthost::DecodedImage{};
  if (int32_t error = state.reader->Decode(state.index, state.decoded)) return error;
  state.hasDecoded = true;
  state.decodedIndex = state.index;
  return 0;
}

// A pixel map over working colours of the rectangle.
PixMap PixMapOver(std::vector<uint32_t>& pixels, const Rect& bounds) {
  // The map borrows the vector's memory, so the vector must hold the whole rectangle and must
  // neither grow nor end while the map is in use. Carrying the rectangle's own coordinates lets
  // CopyBits use the same rectangle on both sides.
  PixMap map;
  map.baseAddr = pixels.data();
  map.rowBytes = static_cast<uint32_t>(bounds.right - bounds.left) * 4;
  map.bounds = bounds;
  map.pixelFormat = k32ARGBPixelFormat;
  map.pixelSize = 32;
  return map;
}

// Swaps in a new image but keeps the matrix and destination. Without the reset of hasDecoded,
// DecodeCurrent could return the former image's pixels for the same index.
void Install(GraphicsImportComponent importer, std::unique_ptr<qthost::ImageReader> reader) {
  importer->importer.reader = std::move(reader);
  importer->importer.index = 0;
  importer->importer.hasDecoded = false;
}

}  // namespace

// Chooses the format from the file's bytes, not its name. The reader is opened before the
// component, so an unreadable image leaves nothing to close. On success the caller owns the
// importer and ends it with CloseComponent.
OSErr GetGraphicsImporterForFile(std::string_view posixPath, GraphicsImportComponent* importer) {
  if (importer == nullptr) return paramErr;
  *importer = nullptr;
  std::vector<uint8_t> bytes;
  if (OSErr error = ReadFile(posixPath, bytes)) return error;
  const OSType type = qthost::SniffImageType(bytes);
  if (type == 0) return cantFindHandler;
  int32_t error = 0;
  std::unique_ptr<qthost::ImageReader> reader = qthost::OpenImageReader(type, std::move(bytes), &error);
  if (!reader) return static_cast<OSErr>(error);
  if (int16_t opened = OpenADefaultComponent(GraphicsImporterComponentType, type, importer)) return opened;
  Install(*importer, std::move(reader));
  return noErr;
}

// Copies the bytes, so the caller still owns the handle and may dispose of it afterwards. They are
// opened as the importer's own subtype without sniffing, and on failure an image installed earlier
// stays in use.
ComponentResult GraphicsImportSetDataHandle(GraphicsImportComponent importer, Handle data) {
  if (!IsImporter(importer)) return badComponentInstance;
  const Size size = GetHandleSize(data);
  // A size of 0 can mean an empty handle or a failed query; MemError tells them apart.
  if (MemError() != noErr) return paramErr;
  std::vector<uint8_t> bytes(*data, *data + size);
  int32_t error = 0;
  std::unique_ptr<qthost::ImageReader> reader = qthost::OpenImageReader(importer->subType, std::move(bytes), &error);
  if (!reader) return error;
  Install(importer, std::move(reader));
  return 0;
}

// A Rect lists top, left, bottom, right, so an image 640 wide and 480 high gives {0, 0, 480, 640}.
ComponentResult GraphicsImportGetNaturalBounds(GraphicsImportComponent importer, Rect* naturalBounds) {
  if (ComponentResult error = Readable(importer)) return error;
  if (naturalBounds == nullptr) return paramErr;
  const qthost::ImageFacts& facts = importer->importer.reader->facts();
  *naturalBounds = Rect{0, 0, static_cast<int16_t>(facts.height), static_cast<int16_t>(facts.width)};
  return 0;
}

ComponentResult GraphicsImportGetQuality(GraphicsImportComponent importer, CodecQ* quality) {
  if (ComponentResult error = Readable(importer)) return error;
  if (quality == nullptr) return paramErr;
  *quality = importer->importer.reader->facts().quality;
  return 0;
}

// Makes a new handle on each successful call, which the caller disposes of. For an image with a
// palette and at most 8 bits of depth, the colour table is appended in the same block, where
// GetImageDescriptionCTable looks for it.
ComponentResult GraphicsImportGetImageDescription(GraphicsImportComponent importer, ImageDescriptionHandle* description) {
  if (ComponentResult error = Readable(importer)) return error;
  if (description == nullptr) return paramErr;
  const qthost::ImageFacts& facts = importer->importer.reader->facts();
  const bool indexed = !facts.palette.empty() && facts.depth <= 8;
  const size_t entries = indexed ? std::min<size_t>(facts.palette.size(), 256) : 0;
  // Counts from the offset of the first entry, because sizeof(ColorTable) would include the space
  // of ctTable itself as well as the entries.
  const size_t tableSize = indexed ? offsetof(ColorTable, ctTable) + entries * sizeof(ColorSpec) : 0;
  const auto made = reinterpret_cast<ImageDescriptionHandle>(
      NewHandleClear(static_cast<Size>(sizeof(ImageDescription) + tableSize)));
  if (made == nullptr) return memFullErr;
  ImageDescription& d = **made;
  d.idSize = static_cast<int32_t>(sizeof(ImageDescription) + tableSize);
  d.cType = facts.codecType;
  d.temporalQuality = facts.quality;
  d.spatialQuality = facts.quality;
  d.width = static_cast<int16_t>(facts.width);
  d.height = static_cast<int16_t>(facts.height);
  d.hRes = X2Fix(facts.hResolution);
  d.vRes = X2Fix(facts.vResolution);
  d.dataSize = facts.dataSize;
  d.frameCount = 1;
  d.depth = facts.depth;
  // -1 says that no table follows, and GetImageDescriptionCTable tests for exactly that value.
  d.clutID = indexed ? 0 : -1;
  if (indexed) {
    // The table follows the 86-byte description, so it is not aligned for
    // its fields: it is written byte-wise.
    char* table = reinterpret_cast<char*>(*made) + sizeof(ImageDescription);
    // ctSize holds the last index, not the count: 16 colours store 15.
    const auto lastIndex = static_cast<int16_t>(entries - 1);
    std::memcpy(table + offsetof(ColorTable, ctSize), &lastIndex, sizeof lastIndex);
    for (size_t i = 0; i < entries; ++i) {
      const uint32_t colour = facts.palette[i];
      // Multiplying by 257 repeats the byte in both halves of the 16-bit component, so 0x80
      // becomes 0x8080 and 0xFF becomes the full 0xFFFF.
      const ColorSpec spec{static_cast<int16_t>(i),
                           RGBColor{static_cast<uint16_t>(((colour >> 16) & 0xFF) * 257),
                                    static_cast<uint16_t>(((colour >> 8) & 0xFF) * 257),
                                    static_cast<uint16_t>((colour & 0xFF) * 257)}};
      std::memcpy(table + offsetof(ColorTable, ctTable) + i * sizeof(ColorSpec), &spec, sizeof spec);
    }
  }
  *description = made;
  return 0;
}

// Copies the appended table into a new handle that the caller disposes of. The handle's size is
// compared in turn with the description, the table's header and its entries, each before the part
// is read; on failure the output is null.
OSErr GetImageDescriptionCTable(ImageDescriptionHandle description, CTabHandle* table) {
  if (table == nullptr) return paramErr;
  *table = nullptr;
  const Size size = GetHandleSize(reinterpret_cast<Handle>(description));
  if (size < static_cast<Size>(sizeof(ImageDescription)) || (**description).clutID == -1) return paramErr;
  // The table follows the 86-byte description unaligned: read byte-wise.
  const char* stored = reinterpret_cast<const char*>(*description) + sizeof(ImageDescription);
  if (size < static_cast<Size>(sizeof(ImageDescription) + offsetof(ColorTable, ctTable))) return paramErr;
  int16_t lastIndex = 0;
  std::memcpy(&lastIndex, stored + offsetof(ColorTable, ctSize), sizeof lastIndex);
  if (lastIndex < 0) return paramErr;
  // The last index is a 16-bit value, so there are at most 32768 entries and the size computed
  // below cannot overflow.
  const size_t entries = static_cast<size_t>(lastIndex) + 1;
  if (static_cast<size_t>(size) < sizeof(ImageDescription) + offsetof(ColorTable, ctTable) + entries * sizeof(ColorSpec)) {
    return paramErr;
  }
  CTabHandle made = HostNewColourTable(static_cast<int>(entries));
  if (made == nullptr) return memFullErr;
  // The stored header is copied too, so the new table's ctSize matches the entries that follow.
  std::memcpy(*made, stored, offsetof(ColorTable, ctTable) + entries * sizeof(ColorSpec));
  *table = made;
  return noErr;
}

ComponentResult GraphicsImportGetImageCount(GraphicsImportComponent importer, unsigned long* count) {
  if (ComponentResult error = Readable(importer)) return error;
  if (count == nullptr) return paramErr;
  *count = importer->importer.reader->facts().imageCount;
  return 0;
}

// Callers count images from 1 and the state from 0: with 3 images, 1 to 3 are accepted and kept as
// 0 to 2. Nothing is decoded until the next draw.
ComponentResult GraphicsImportSetImageIndex(GraphicsImportComponent importer, unsigned long index) {
  if (ComponentResult error = Readable(importer)) return error;
  if (index < 1 || index > importer->importer.reader->facts().imageCount) return paramErr;
  importer->importer.index = static_cast<uint32_t>(index - 1);
  return 0;
}

ComponentResult GraphicsImportGetDefaultMatrix(GraphicsImportComponent importer, MatrixRecord* matrix) {
  if (!IsImporter(importer)) return badComponentInstance;
  if (matrix == nullptr) return paramErr;
  SetIdentityMatrix(matrix);
  return 0;
}

// A null matrix means identity. No image is needed, and since Install leaves the matrix alone, it
// also applies to data set later.
ComponentResult GraphicsImportSetMatrix(GraphicsImportComponent importer, const MatrixRecord* matrix) {
  if (!IsImporter(importer)) return badComponentInstance;
  if (matrix == nullptr) {
    SetIdentityMatrix(&importer->importer.matrix);
  } else {
    importer->importer.matrix = *matrix;
  }
  return 0;
}

ComponentResult GraphicsImportGetMatrix(GraphicsImportComponent importer, MatrixRecord* matrix) {
  if (!IsImporter(importer)) return badComponentInstance;
  if (matrix == nullptr) return paramErr;
  *matrix = importer->importer.matrix;
  return 0;
}

// Replaces the matrix with the one that maps the natural bounds onto the given rectangle, so an
// earlier matrix is lost. Natural bounds of 640 by 480 and a rectangle of 320 by 240 at the origin
// give a scale of one half. It needs an image, unlike GraphicsImportSetMatrix.
ComponentResult GraphicsImportSetBoundsRect(GraphicsImportComponent importer, const Rect* bounds) {
  Rect natural;
  if (ComponentResult error = GraphicsImportGetNaturalBounds(importer, &natural)) return error;
  if (bounds == nullptr) return paramErr;
  RectMatrix(&importer->importer.matrix, &natural, bounds);
  return 0;
}

ComponentResult GraphicsImportSetGWorld(GraphicsImportComponent importer, CGrafPtr port, GDHandle) {
  if (!IsImporter(importer)) return badComponentInstance;
  // Only the pointer is kept, so the port must still exist when GraphicsImportDraw runs.
  importer->importer.destination = port;
  return 0;
}

// Walks the destination pixels and maps each back into the image through the inverse matrix, which
// leaves no gaps when the image is enlarged or rotated. The work happens in a buffer, so the port
// stays unchanged on each error return.
ComponentResult GraphicsImportDraw(GraphicsImportComponent importer) {
  if (ComponentResult error = Readable(importer)) return error;
  qthost::ImporterState& state = importer->importer;
  const BitMap* destination = GetPortBitMapForCopyBits(state.destination);
  if (destination == nullptr || destination->baseAddr == nullptr) return paramErr;
  qthost::Affine toSource;
  const qthost::Affine transform = qthost::AffineOfMatrix(state.matrix);
  // A matrix that flattens the image, such as one with a scale of 0, has no inverse; finding that
  // out first saves the decoding.
  if (!transform.Invert(toSource)) return paramErr;
  if (ComponentResult error = DecodeCurrent(state)) return error;
  const qthost::DecodedImage& image = state.decoded;
  Rect area{0, 0, static_cast<int16_t>(image.height), static_cast<int16_t>(image.width)};
  TransformRect(&state.matrix, &area);
  // Clipping to the port keeps the buffer no larger than the destination, however far the matrix
  // enlarges the image.
  area = Rect{std::max(area.top, destination->bounds.top), std::max(area.left, destination->bounds.left),
              std::min(area.bottom, destination->bounds.bottom), std::min(area.right, destination->bounds.right)};
  // An image wholly outside the port counts as drawn. This return also keeps negative differences
  // out of the buffer size below.
  if (EmptyRect(&area)) return 0;
  // The area as it is, with every pixel that the image covers replaced.
  std::vector<uint32_t> pixels(size_t(area.right - area.left) * size_t(area.bottom - area.top));
  PixMap buffer = PixMapOver(pixels, area);
  // Fills the buffer with what the port shows now, because the final copy writes the whole area
  // back, including pixels the image does not cover.
  CopyBits(destination, &buffer, &area, &area, srcCopy, nullptr);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    for (int32_t x = area.left; x < area.right; ++x) {
      // Pixel centres are mapped, not corners. At a scale of one half, destination column 0 has
      // its centre at 0.5, which maps to 1.0, an even mix of source columns 0 and 1.
      const double cx = x + 0.5, cy = y + 0.5;
      const double sx = cx * toSource.xx + cy * toSource.yx + toSource.tx;
      const double sy = cx * toSource.xy + cy * toSource.yy + toSource.ty;
      // Under a rotation the area is the box around the turned image, so its corners fall outside
      // the source and keep the port's pixels.
      if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height) continue;
      // The sample overwrites the buffered pixel, alpha included, and is not blended with what was
      // there.
      pixels[size_t(y - area.top) * size_t(area.right - area.left) + size_t(x - area.left)] = Sample(image, sx, sy);
    }
  }
  CopyBits(&buffer, destination, &area, &area, srcCopy, nullptr);
  return 0;
}
