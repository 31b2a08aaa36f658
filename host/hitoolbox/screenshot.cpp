// Screenshots of the screen or of one window, as PNG files.
#include <memory>

#include "QuickTimeComponents.h"
#include "window_system_internal.h"

namespace {

// Writes the screen's or a window's pixels to a PNG file through a QuickTime graphics exporter.
// Both entry points bring the pixels up to date first, then ExportPng wraps them in a GWorld and
// exports that. The two deleters here release the exporter and the GWorld on every way out.
struct ExporterCloser {
  void operator()(ComponentInstance exporter) const { CloseComponent(exporter); }
};
struct WorldDisposer {
  void operator()(GWorldPtr world) const { DisposeGWorld(world); }
};

std::int32_t ExportPng(const std::uint32_t* pixels, int width, int height, std::size_t rowWords,
                       const std::string& posixPath) {
  if (width <= 0 || height <= 0) return paramErr;
  const Rect bounds{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
  GWorldPtr rawWorld = nullptr;
  // The GWorld uses the caller's pixels in place, so they must outlive the export. Its row length
  // is in bytes: 1024 words make 4096.
  if (QDErr error = NewGWorldFromPtr(&rawWorld, k32ARGBPixelFormat, &bounds, nullptr, nullptr, kNativeEndianPixMap,
                                     const_cast<std::uint32_t*>(pixels), static_cast<int32_t>(rowWords * 4))) {
    return error;
  }
  std::unique_ptr<OpaqueGrafPtr, WorldDisposer> world(rawWorld);
  ComponentInstance rawExporter = nullptr;
  if (int16_t error = OpenADefaultComponent(GraphicsExporterComponentType, kQTFileTypePNG, &rawExporter)) return error;
  // Declared after the world, so it is destroyed first and the exporter closes while its input
  // still exists.
  std::unique_ptr<OpaqueComponentInstance, ExporterCloser> exporter(rawExporter);
  GraphicsExportSetInputGWorld(rawExporter, rawWorld);
  GraphicsExportSetOutputFile(rawExporter, posixPath);
  GraphicsExportSetDepth(rawExporter, 24);
  return GraphicsExportDoExport(rawExporter, nullptr);
}

}  // namespace

std::int32_t wshost::SaveScreenPng(const std::string& posixPath) {
  // Pending damage is composited first, so the picture is current even while screen updates are
  // disabled.
  UpdateNow();
  const Rect bounds = ScreenBounds();
  return ExportPng(ScreenPixels(), bounds.right - bounds.left, bounds.bottom - bounds.top, ScreenRowWords(), posixPath);
}

std::int32_t wshost::SaveWindowPng(WindowRef window, const std::string& posixPath) {
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = WindowPixels(window, &width, &height);
  // Covers a window that is not live and one without pixels. A hidden window can be saved, as
  // WindowPixels draws it too.
  if (pixels.empty()) return errInvalidWindowPtr;
  return ExportPng(pixels.data(), width, height, static_cast<size_t>(width), posixPath);
}
