// The PNG graphics exporter, over libpng.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "qt_internal.h"

namespace {

// Writes an offscreen world to a PNG file through libpng. The setters only store the world, path,
// depth and metadata on the component; GraphicsExportDoExport then converts the pixels, attaches
// the texts and encodes, so the world and path must be set before it. PngImage owns the pixel
// bytes, while its rows point into them and its texts point into the component's metadata, so
// neither may change until EncodePng returns.
struct PngImage {
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 0;  // 3 or 4
  std::vector<uint8_t> bytes;
  std::vector<png_bytep> rows;
  std::vector<png_text> texts;
};

// Converts the world's ARGB words to R, G, B (and A) bytes, row by row.
bool ConvertWorld(GWorldPtr world, int channels, PngImage& image) {
  PixMapHandle pixMap = GetGWorldPixMap(world);
  if (!pixMap || (*pixMap)->pixelFormat != k32ARGBPixelFormat) return false;
  Rect bounds;
  GetPixBounds(pixMap, &bounds);
  image.width = static_cast<uint32_t>(bounds.right - bounds.left);
  image.height = static_cast<uint32_t>(bounds.bottom - bounds.top);
  image.channels = channels;
  image.bytes.resize(size_t{image.width} * image.height * channels);
  // Both vectors get their final size before row pointers are taken; growing the bytes later would
  // leave those pointers dangling.
  image.rows.resize(image.height);
  const auto* base = static_cast<const uint8_t*>(GetPixBaseAddr(pixMap));
  uint32_t rowBytes = GetPixRowBytes(pixMap);
  for (uint32_t y = 0; y < image.height; ++y) {
    uint8_t* out = &image.bytes[size_t{y} * image.width * channels];
    image.rows[y] = out;
    for (uint32_t x = 0; x < image.width; ++x) {
      uint32_t argb;
      // Rows are found by rowBytes, which may exceed width * 4. The shifts work on the word's
      // value, so 0x80112233 gives 11 22 33, followed by 80 when there are four channels.
      std::memcpy(&argb, base + size_t{y} * rowBytes + size_t{x} * 4, 4);
      *out++ = static_cast<uint8_t>(argb >> 16);
      *out++ = static_cast<uint8_t>(argb >> 8);
      *out++ = static_cast<uint8_t>(argb);
      if (channels == 4) *out++ = static_cast<uint8_t>(argb >> 24);
    }
  }
  return true;
}

// libpng reports errors by a long jump; nothing here owns resources that a
// jump would skip.
bool EncodePng(std::FILE* file, PngImage& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // An error in any libpng call below lands here a second time, with setjmp returning nonzero. The
  // same branch serves a failed info allocation, as png_destroy_write_struct accepts a null info.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image.width, image.height, 8, image.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!image.texts.empty()) png_set_text(png, info, image.texts.data(), static_cast<int>(image.texts.size()));
  // png_write_png takes header, texts and rows from the info struct, so all of them must be set
  // before it.
  png_set_rows(png, info, image.rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Turns the errno of a failed fopen into a file error: a missing directory gives fnfErr, a refused
// or read-only place permErr, and anything else ioErr.
int32_t OpenError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return fnfErr;
    case EACCES:
    case EPERM:
    case EROFS: return permErr;
    default: return ioErr;
  }
}

}  // namespace

int16_t OpenADefaultComponent(OSType componentType, OSType componentSubType, ComponentInstance* instance) {
  if (!instance) return paramErr;
  *instance = nullptr;
  if (componentType != GraphicsExporterComponentType || componentSubType != kQTFileTypePNG) {
    return static_cast<int16_t>(badComponentType);
  }
  *instance = new (std::nothrow) OpaqueComponentInstance;
  return *instance ? 0 : memFullErr;
}

int16_t CloseComponent(ComponentInstance instance) {
  delete instance;
  return 0;
}

// Keeps the pointer, not the pixels: the export writes what the world holds when
// GraphicsExportDoExport runs, and the port is checked there.
ComponentResult GraphicsExportSetInputGWorld(GraphicsExportComponent exporter, GWorldPtr world) {
  if (!exporter) return badComponentInstance;
  exporter->input = world;
  return 0;
}

ComponentResult GraphicsExportSetOutputFile(GraphicsExportComponent exporter, std::string_view posixPath) {
  if (!exporter) return badComponentInstance;
  exporter->outputPath = posixPath;
  return 0;
}

ComponentResult GraphicsExportSetDepth(GraphicsExportComponent exporter, int32_t depth) {
  if (!exporter) return badComponentInstance;
  // 24 leads to RGB output and 32 to RGBA; a refused depth leaves the former one in force.
  if (depth != 24 && depth != 32) return paramErr;
  exporter->depth = depth;
  return 0;
}

ComponentResult GraphicsExportGetMetaData(GraphicsExportComponent exporter, UserData userData) {
  if (!exporter) return badComponentInstance;
  if (!userData) return paramErr;
  // Appends, so items already in the caller's user data stay.
  userData->items.insert(userData->items.end(), exporter->metadata.items.begin(), exporter->metadata.items.end());
  return 0;
}

ComponentResult GraphicsExportSetMetaData(GraphicsExportComponent exporter, UserData userData) {
  if (!exporter) return badComponentInstance;
  if (!userData) return paramErr;
  // Replaces all earlier metadata instead of adding to it.
  exporter->metadata = *userData;
  return 0;
}

ComponentResult GraphicsExportDoExport(GraphicsExportComponent exporter, unsigned long* bytesWritten) {
  if (!exporter) return badComponentInstance;
  // Cleared first, so that a failed export reports 0 bytes.
  if (bytesWritten) *bytesWritten = 0;
  if (!IsValidPort(exporter->input) || exporter->outputPath.empty()) return paramErr;
  PngImage image;
  // Conversion comes before fopen, whose "wb" mode would empty an existing file even if the world
  // then proved unusable.
  if (!ConvertWorld(exporter->input, exporter->depth == 32 ? 4 : 3, image)) return paramErr;
  static char kComment[] = "Comment";
  // The items are bound by reference because each chunk keeps a pointer into its text; a copy
  // would be gone before encoding.
  for (auto& [type, text] : exporter->metadata.items) {
    if (type != kUserDataTextInformation) continue;
    png_text chunk{};
    chunk.compression = PNG_ITXT_COMPRESSION_NONE;
    chunk.key = kComment;
    chunk.text = text.data();
    chunk.itxt_length = text.size();
    image.texts.push_back(chunk);
  }
  std::FILE* file = std::fopen(exporter->outputPath.c_str(), "wb");
  if (!file) return OpenError(errno);
  bool written = EncodePng(file, image);
  long size = std::ftell(file);
  // fclose stands first so that the file is closed even after a failed encode, and its result
  // counts because buffered data may fail to reach the disk only now.
  written = std::fclose(file) == 0 && written;
  if (!written) {
    // A partly written file is not left behind.
    std::remove(exporter->outputPath.c_str());
    return ioErr;
  }
  if (bytesWritten && size > 0) *bytesWritten = static_cast<unsigned long>(size);
  return 0;
}
