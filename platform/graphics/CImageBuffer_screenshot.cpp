// CImageBuffer::SaveScreenshot: the buffer as a PNG file on the Desktop.
#include <memory>
#include <new>
#include <string>

#include "CFileUtilities.h"
#include "Folders.h"
#include "QuickTimeComponents.h"
#include "ScreenshotExport.h"

namespace {

// These deleters let unique_ptr release the system objects on every early error return.
struct ExporterCloser {
  void operator()(ComponentInstance exporter) const { CloseComponent(exporter); }
};
struct WorldDisposer {
  void operator()(GWorldPtr world) const { DisposeGWorld(world); }
};
struct UserDataDisposer {
  void operator()(UserData list) const { DisposeUserData(list); }
};

// The comment joins the exporter's last information text on a line of its
// own, or becomes the first one, and goes back to the exporter with it.
int32_t AddComment(GraphicsExportComponent exporter, std::string_view comment) {
  UserData raw = nullptr;
  if (int16_t error = NewUserData(&raw)) return error;
  std::unique_ptr<OpaqueUserData, UserDataDisposer> metadata(raw);
  // The list starts from what the exporter already holds, because the whole list is handed back at
  // the end.
  if (int32_t error = GraphicsExportGetMetaData(exporter, raw)) return error;
  std::string text;
  // Items are numbered from 1, so the count is also the index of the last text.
  if (int16_t count = CountUserDataType(raw, kUserDataTextInformation); count > 0) {
    if (int16_t error = GetUserDataText(raw, &text, kUserDataTextInformation, count)) return error;
    text += '\n';
  }
  text += comment;
  if (int16_t error = AddUserDataText(raw, text, kUserDataTextInformation)) return error;
  return GraphicsExportSetMetaData(exporter, raw);
}

}  // namespace

// Returns 0 or the first error it checks for. A buffer without pixels counts as success and
// produces no file.
int32_t ExportScreenshotPng(const CImageBuffer& buffer, std::string_view posixPath, std::string_view comment) {
  uint32_t width = buffer.GetWidth();
  uint32_t height = buffer.GetHeight();
  if (width == 0 || height == 0) return 0;
  // Rect coordinates are signed 16-bit, hence 32767. RunFits also turns down a buffer without data
  // or with rows too short for its width.
  if (width > 32767 || height > 32767 || !buffer.RunFits(0, width)) return paramErr;
  std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[size_t{width} * height]);
  if (!pixels) return memFullErr;
  Rect bounds{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
  GWorldPtr rawWorld = nullptr;
  // The world uses the pixels array itself as its memory, with rows of width * 4 bytes and no
  // padding, so the rows converted below are what the exporter sees.
  if (QDErr error = NewGWorldFromPtr(&rawWorld, k32ARGBPixelFormat, &bounds, nullptr, nullptr, kNativeEndianPixMap,
                                     pixels.get(), static_cast<int32_t>(width * 4))) {
    return error;
  }
  // Locals are destroyed in reverse order: the exporter closes first, then the world goes, and the
  // pixels it uses are freed last. Keep the declarations in this order.
  std::unique_ptr<OpaqueGrafPtr, WorldDisposer> world(rawWorld);
  for (uint32_t y = 0; y < height; ++y) {
    CImageBuffer::GetPixels(buffer.GetPixelPtr(0, y), buffer.GetFormat(), width, &pixels[size_t{y} * width],
                            buffer.GetPaletteSize(), buffer.GetPalette());
  }
  ComponentInstance rawExporter = nullptr;
  if (int16_t error = OpenADefaultComponent(GraphicsExporterComponentType, kQTFileTypePNG, &rawExporter)) return error;
  std::unique_ptr<OpaqueComponentInstance, ExporterCloser> exporter(rawExporter);
  GraphicsExportSetInputGWorld(rawExporter, rawWorld);
  GraphicsExportSetOutputFile(rawExporter, posixPath);
  GraphicsExportSetDepth(rawExporter, 24);  // no alpha channel in screenshots
  // Without a comment the exporter's metadata is left untouched.
  if (!comment.empty()) {
    if (int32_t error = AddComment(rawExporter, comment)) return error;
  }
  return GraphicsExportDoExport(rawExporter, nullptr);
}

void CImageBuffer::SaveScreenshot(const CString& name, const CString& comment) const {
  // Leaving here keeps an empty buffer from creating the folder or looking for a free name.
  if (mWidth == 0 || mHeight == 0) return;
  CString fileName = name.IsEmpty() ? CString("Picture") : name;
  fileName += CString(".png");
  // The Mac always has a Desktop folder; here it is made when missing.
  CFile desktop = CFileUtilities::FindFolder(kOnSystemDisk, kDesktopFolderType, true, CString());
  CFile file = CFileUtilities::GenerateUniqueName(desktop, fileName, true, true);
  if (!file.IsSpecified()) return;
  // Temporaries made for the path and comment live until the call returns, so the string_view
  // parameters stay valid throughout it. The result is dropped, as failures are silent.
  ExportScreenshotPng(*this, file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8(), comment.GetUTF8());
}
