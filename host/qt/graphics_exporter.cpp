// Graphics exporters: the input world's pixels written by the format's
// writer.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "QDTransfer.h"
#include "qt_internal.h"

namespace {

bool IsExporter(GraphicsExportComponent exporter) {
  return exporter != nullptr && exporter->type == GraphicsExporterComponentType;
}

// The world's pixels as working colours.
bool ReadWorld(GWorldPtr world, qthost::DecodedImage& image) {
  const BitMap* source = GetPortBitMapForCopyBits(world);
  if (source == nullptr || source->baseAddr == nullptr) return false;
  const Rect bounds = source->bounds;
  image.width = bounds.right - bounds.left;
  image.height = bounds.bottom - bounds.top;
  if (image.width <= 0 || image.height <= 0) return false;
  image.pixels.assign(size_t(image.width) * image.height, 0);
  PixMap destination;
  destination.baseAddr = image.pixels.data();
  destination.rowBytes = static_cast<uint32_t>(image.width) * 4;
  destination.bounds = bounds;
  destination.pixelFormat = k32ARGBPixelFormat;
  destination.pixelSize = 32;
  CopyBits(source, &destination, &bounds, &bounds, srcCopy, nullptr);
  return true;
}

bool Write(OSType type, std::FILE* file, const qthost::EncodeRequest& request) {
  switch (type) {
    case kQTFileTypePNG: return qthost::WritePng(file, request);
    case kQTFileTypeTIFF: return qthost::WriteTiff(file, request);
    case kQTFileTypeJPEG: return qthost::WriteJpeg(file, request);
    case kQTFileTypeBMP: return qthost::WriteBmp(file, request);
    default: return false;
  }
}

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

ComponentResult GraphicsExportSetInputGWorld(GraphicsExportComponent exporter, GWorldPtr world) {
  if (!IsExporter(exporter)) return badComponentInstance;
  exporter->exporter.input = world;
  return 0;
}

ComponentResult GraphicsExportSetOutputFile(GraphicsExportComponent exporter, std::string_view posixPath) {
  if (!IsExporter(exporter)) return badComponentInstance;
  exporter->exporter.outputPath = posixPath;
  return 0;
}

ComponentResult GraphicsExportSetDepth(GraphicsExportComponent exporter, int32_t depth) {
  if (!IsExporter(exporter)) return badComponentInstance;
  if (depth != 24 && depth != 32) return paramErr;
  exporter->exporter.depth = depth;
  return 0;
}

ComponentResult GraphicsExportSetCompressionMethod(GraphicsExportComponent exporter, int32_t method) {
  if (!IsExporter(exporter)) return badComponentInstance;
  if (method < 0) return paramErr;
  exporter->exporter.compressionMethod = method;
  return 0;
}

ComponentResult GraphicsExportSetCompressionQuality(GraphicsExportComponent exporter, CodecQ quality) {
  if (!IsExporter(exporter)) return badComponentInstance;
  exporter->exporter.quality = std::min<CodecQ>(quality, codecLosslessQuality);
  return 0;
}

ComponentResult GraphicsExportGetMetaData(GraphicsExportComponent exporter, UserData userData) {
  if (!IsExporter(exporter)) return badComponentInstance;
  if (!userData) return paramErr;
  const auto& items = exporter->exporter.metadata.items;
  userData->items.insert(userData->items.end(), items.begin(), items.end());
  return 0;
}

ComponentResult GraphicsExportSetMetaData(GraphicsExportComponent exporter, UserData userData) {
  if (!IsExporter(exporter)) return badComponentInstance;
  if (!userData) return paramErr;
  exporter->exporter.metadata = *userData;
  return 0;
}

ComponentResult GraphicsExportDoExport(GraphicsExportComponent exporter, unsigned long* bytesWritten) {
  if (!IsExporter(exporter)) return badComponentInstance;
  if (bytesWritten) *bytesWritten = 0;
  const qthost::ExporterState& state = exporter->exporter;
  qthost::DecodedImage image;
  if (!IsValidPort(state.input) || state.outputPath.empty() || !ReadWorld(state.input, image)) return paramErr;
  qthost::EncodeRequest request;
  request.image = &image;
  request.withAlpha = state.depth == 32;
  request.quality = state.quality;
  request.compressionMethod = state.compressionMethod;
  for (const auto& [type, text] : state.metadata.items) {
    if (type == kUserDataTextInformation) request.comments.push_back(text);
  }
  std::FILE* file = std::fopen(state.outputPath.c_str(), "wb");
  if (!file) return OpenError(errno);
  bool written = Write(exporter->subType, file, request);
  written = std::fclose(file) == 0 && written;
  if (!written) {
    std::remove(state.outputPath.c_str());
    return ioErr;
  }
  std::error_code error;
  const auto size = std::filesystem::file_size(state.outputPath, error);
  if (bytesWritten && !error) *bytesWritten = static_cast<unsigned long>(size);
  return 0;
}
