// Printing: the session's document calls, and the PDF file behind them.
#include "print_document.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

#include "CGImage.h"
#include "CGPDFContext.h"
#include "RegularFiles.h"

namespace printhost {
namespace {

// Writes a session's pages into a PDF through a CoreGraphics context and delivers the finished
// file. The PDF grows in a temporary file, which Deliver puts in place of the chosen file or hands
// to the printer, so a document that fails before delivery leaves the chosen file alone. Calls run
// Begin, then BeginPage and EndPage for each page, then Finish; the session owns the Document
// until it is ended or abandoned. An open page can be drawn through the PDF context or through a
// pixel port made on request, which PlacePagePort turns into an image on the page.
constexpr double kPointsPerInch = 72.0;
// The largest side a page raster may have (QuickDraw's coordinate range).
constexpr long kMostDots = 32767;

OSStatus StatusOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return dirNFErr;
    case EACCES:
    case EPERM:
    case EROFS: return permErr;
    case ENOSPC:
    case EDQUOT: return dskFulErr;
    default: return ioErr;
  }
}

// A new file beside the chosen one, made with the usual permissions; -1
// with errno set when it cannot be made.
int CreateBeside(const std::string& path, std::string* temporaryPath) {
  // Sharing the folder keeps both names on one file system, which a rename needs.
  const size_t slash = path.rfind('/');
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    // For /docs/a.pdf and the random value 0x1f the name is /docs/.a.pdf.0000001f. Cutting the
    // chosen name at 200 bytes keeps the whole at 210 or less (1 + 200 + 9), under the usual limit
    // of 255.
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
    *temporaryPath = path.substr(0, slash + 1) + "." + path.substr(slash + 1, 200) + suffix;
    const int fd = open(temporaryPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL makes open fail when the name is taken, and only that error is worth another suffix.
    // After 100 clashes errno still holds EEXIST for the caller.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A new private file in the temporary folder; -1 with errno set.
int CreatePrivateTemporary(std::string* temporaryPath) {
  const char* folder = std::getenv("TMPDIR");
  *temporaryPath = std::string(folder != nullptr && folder[0] == '/' ? folder : "/tmp") + "/print-XXXXXX.pdf";
  // Fills in the X's in place; 4 is the length of ".pdf", which has to stay behind them.
  return mkostemps(temporaryPath->data(), 4, O_CLOEXEC);
}

// The smallest rectangle holding every pixel of the port's raster that is
// not the paper's white; none when the raster is blank.
std::optional<Rect> InkedArea(const unsigned char* base, std::size_t rowBytes, int width, int height) {
  // The top byte of a pixel is not colour and may hold anything, so it is masked out before the
  // comparison with white.
  constexpr std::uint32_t kColourBits = 0x00FFFFFFu;
  // Starts inside out, so the first inked row sets all four sides and a blank raster ends with top
  // still not below bottom.
  int top = height, left = width, bottom = 0, right = 0;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(base + static_cast<std::size_t>(y) * rowBytes);
    int x = 0;
    while (x < width && (row[x] & kColourBits) == kColourBits) ++x;
    // Past this line the row has ink at x, so the scan from the right needs no bound of its own:
    // it stops at x at the latest.
    if (x == width) continue;
    int last = width - 1;
    while ((row[last] & kColourBits) == kColourBits) --last;
    top = std::min(top, y);
    // Bottom and right lie one past the last inked pixel: a single dot in row 5, column 3 gives
    // top 5, left 3, bottom 6, right 4.
    bottom = y + 1;
    left = std::min(left, x);
    right = std::max(right, last + 1);
  }
  if (top >= bottom) return std::nullopt;
  return Rect{static_cast<std::int16_t>(top), static_cast<std::int16_t>(left), static_cast<std::int16_t>(bottom),
              static_cast<std::int16_t>(right)};
}

CGRect MediaBox(const OpaquePMPageFormat& format) {
  double width = 0, height = 0;
  OrientedPaperSize(format, &width, &height);
  return CGRectMake(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height));
}

}  // namespace

std::unique_ptr<Document> Document::Begin(const OpaquePMPrintSettings& settings, const OpaquePMPageFormat& format,
                                          OSStatus* status) {
  std::unique_ptr<Document> document(new Document);
  // Copied, so later changes to the settings do not reach a document already begun.
  document->destination_ = settings.destination;
  document->filePath_ = settings.filePath;
  document->printer_ = settings.printer;
  document->copies_ = settings.copies;
  const bool toFile = settings.destination == kPMDestinationFile;
  if (toFile && (settings.filePath.empty() || settings.filePath.front() != '/' || settings.filePath.back() == '/')) {
    *status = kPMInvalidParameter;
    return nullptr;
  }
  document->fd_ = toFile ? CreateBeside(settings.filePath, &document->temporaryPath_)
                         : CreatePrivateTemporary(&document->temporaryPath_);
  if (document->fd_ < 0) {
    // The destructor unlinks whatever this names, and no file was made under it.
    document->temporaryPath_.clear();
    *status = StatusOfErrno(errno);
    return nullptr;
  }
  document->context_ = cghost::CreatePDFContext(document->fd_, MediaBox(format));
  *status = document->context_ != nullptr ? kPMNoError : kPMGeneralError;
  // Without a context the document is destroyed here, which closes and deletes the temporary file.
  return document->context_ != nullptr ? std::move(document) : nullptr;
}

Document::~Document() {
  if (pagePort_ != nullptr) DisposeGWorld(pagePort_);
  if (context_ != nullptr) CGContextRelease(context_);
  if (fd_ >= 0) close(fd_);
  // Deletes an unfinished document's file, and also the private file once it has been handed to
  // the printer. A saved PDF escapes because Deliver clears the path.
  if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
}

OSStatus Document::BeginPage(const OpaquePMPageFormat& format) {
  if (pageOpen_) return kPMOutOfScope;
  const CGRect box = MediaBox(format);
  CGContextBeginPage(context_, &box);
  const CGFloat scale = static_cast<CGFloat>(format.scale / 100);
  CGContextScaleCTM(context_, scale, scale);
  // The media box stays at paper size while the page's units shrink or grow. A 600 by 800 point
  // paper at 50 % gives a page of 1200 by 1600 units, and at 144 dots per inch a raster of 2400 by
  // 3200 dots.
  pageBox_ = CGRectMake(0, 0, box.size.width / scale, box.size.height / scale);
  dotsAcross_ = pageBox_.size.width * format.resolution.hRes / kPointsPerInch;
  dotsDown_ = pageBox_.size.height * format.resolution.vRes / kPointsPerInch;
  pageOpen_ = true;
  return kPMNoError;
}

OSStatus Document::PagePort(CGrafPtr* port) {
  if (!pageOpen_) return kPMOutOfScope;
  if (pagePort_ == nullptr) {
    // At least one dot, so the raster is not empty, and at most what a Rect's 16-bit sides hold.
    // PlacePagePort scales by the raster's real size, so a clamped one still covers the page.
    const auto across = static_cast<std::int16_t>(std::clamp(std::lround(dotsAcross_), 1L, kMostDots));
    const auto down = static_cast<std::int16_t>(std::clamp(std::lround(dotsDown_), 1L, kMostDots));
    const Rect bounds{0, 0, down, across};
    if (NewGWorld(&pagePort_, 32, &bounds, nullptr, nullptr, 0) != noErr || pagePort_ == nullptr) {
      pagePort_ = nullptr;
      return memFullErr;
    }
    CGrafPtr saved = nullptr;
    GDHandle savedDevice = nullptr;
    // The caller's current port and device are put back below, so asking for the page's port does
    // not redirect its drawing.
    GetGWorld(&saved, &savedDevice);
    SetGWorld(pagePort_, nullptr);
    // InkedArea takes white pixels for blank paper, so the raster has to start out white.
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&bounds);
    SetGWorld(saved, savedDevice);
  }
  *port = pagePort_;
  return kPMNoError;
}

CGContextRef Document::PageContext() {
  if (!pageOpen_) return nullptr;
  // What was drawn through the page's port goes on the page first, so that
  // what is drawn through the context next lies over it.
  PlacePagePort();
  return context_;
}

void Document::PlacePagePort() {
  if (pagePort_ == nullptr) return;
  const PixMapHandle pixels = GetGWorldPixMap(pagePort_);
  Rect bounds{};
  GetPixBounds(pixels, &bounds);
  const std::size_t rowBytes = GetPixRowBytes(pixels);
  const auto* base = static_cast<const unsigned char*>(static_cast<void*>(GetPixBaseAddr(pixels)));
  // Limiting the image to the inked rectangle keeps the raster's white from covering what the
  // context drew elsewhere on the page.
  const std::optional<Rect> inked = InkedArea(base, rowBytes, bounds.right - bounds.left, bounds.bottom - bounds.top);
  if (inked) {
    const std::size_t width = static_cast<std::size_t>(inked->right - inked->left);
    const std::size_t height = static_cast<std::size_t>(inked->bottom - inked->top);
    const unsigned char* first = base + static_cast<std::size_t>(inked->top) * rowBytes + inked->left * 4u;
    // The last row counts only up to the inked width. With 400 bytes a row, 3 rows and 10 pixels
    // across that is 400 * 2 + 40 = 840; three full rows from `first` could run past the raster's
    // end.
    const std::size_t bytes = rowBytes * (height - 1) + width * 4;
    // The provider points into the raster without copying it, so the port must not be disposed of
    // until the image is drawn and released.
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, first, bytes, nullptr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(width, height, 8, 32, rowBytes, space,
                                     kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host, provider, nullptr, false,
                                     kCGRenderingIntentDefault);
    if (image != nullptr) {
      // Dots to page units; the page's y runs up from its bottom.
      const CGFloat across = pageBox_.size.width / static_cast<CGFloat>(bounds.right - bounds.left);
      const CGFloat down = pageBox_.size.height / static_cast<CGFloat>(bounds.bottom - bounds.top);
      // Turns y over. On a page 100 units high with 200 dots down, ink from row 20 to row 60 lands
      // at y = 100 - 60 * 0.5 = 70 with a height of 20.
      const CGRect placed = CGRectMake(inked->left * across, pageBox_.size.height - inked->bottom * down,
                                       static_cast<CGFloat>(width) * across, static_cast<CGFloat>(height) * down);
      CGContextDrawImage(context_, placed, image);
      CGImageRelease(image);
    }
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
  }
  // A port handed out earlier is dead from here on; asking again on the same page makes a new
  // white one.
  DisposeGWorld(pagePort_);
  pagePort_ = nullptr;
}

OSStatus Document::EndPage() {
  if (!pageOpen_) return kPMOutOfScope;
  PlacePagePort();
  CGContextEndPage(context_);
  pageOpen_ = false;
  return kPMNoError;
}

OSStatus Document::Finish() {
  if (pageOpen_) PlacePagePort();
  pageOpen_ = false;
  // Closing the context comes before the sync, and the sync before delivery, so the file is
  // complete on disk when it takes its place. The first error is the one kept, but the descriptor
  // is closed either way.
  OSStatus status = cghost::ClosePDFContext(context_);
  CGContextRelease(context_);
  context_ = nullptr;
  if (status == noErr && fsync(fd_) != 0) status = StatusOfErrno(errno);
  if (close(fd_) != 0 && status == noErr) status = StatusOfErrno(errno);
  fd_ = -1;
  return status == noErr ? Deliver() : status;
}

OSStatus Document::Deliver() {
  if (destination_ == kPMDestinationFile) {
    switch (replaceRegularFile(temporaryPath_.c_str(), filePath_.c_str())) {
      case FileSave::kSaved: break;
      case FileSave::kNotARegularFile: return notAFileErr;
      case FileSave::kFailed: return StatusOfErrno(errno);
    }
    // The file now lives under its chosen name; clearing this stops the destructor from unlinking
    // the old one.
    temporaryPath_.clear();
    return kPMNoError;
  }
  return SendToPrinter(printer_, copies_, temporaryPath_) ? kPMNoError : kPMGeneralError;
}

void AbandonDocument(OpaquePMPrintSession& session) { session.document.reset(); }

}  // namespace printhost

using printhost::Live;

OSStatus PMSessionBeginCGDocument(PMPrintSession session, PMPrintSettings settings, PMPageFormat format) {
  if (Live(session) == nullptr || Live(settings) == nullptr || Live(format) == nullptr) return kPMInvalidParameter;
  if (session->document != nullptr) return printhost::Fail(session, kPMOutOfScope);
  OSStatus status = kPMNoError;
  session->document = printhost::Document::Begin(*settings, *format, &status);
  return printhost::Fail(session, status);
}

// The page's own format sets its size, orientation and scale, so pages of one document may differ.
// The frame is not read.
OSStatus PMSessionBeginPage(PMPrintSession session, PMPageFormat format, const PMRect*) {
  if (Live(session) == nullptr || Live(format) == nullptr) return kPMInvalidParameter;
  if (session->document == nullptr) return printhost::Fail(session, kPMOutOfScope);
  return printhost::Fail(session, session->document->BeginPage(*format));
}

OSStatus PMSessionGetCGGraphicsContext(PMPrintSession session, CGContextRef* outContext) {
  if (Live(session) == nullptr || outContext == nullptr) return kPMInvalidParameter;
  *outContext = session->document != nullptr ? session->document->PageContext() : nullptr;
  return *outContext != nullptr ? kPMNoError : printhost::Fail(session, kPMOutOfScope);
}

OSStatus PMSessionGetQuickDrawPort(PMPrintSession session, CGrafPtr* outPort) {
  if (Live(session) == nullptr || outPort == nullptr) return kPMInvalidParameter;
  *outPort = nullptr;
  if (session->document == nullptr) return printhost::Fail(session, kPMOutOfScope);
  return printhost::Fail(session, session->document->PagePort(outPort));
}

OSStatus PMSessionEndPage(PMPrintSession session) {
  if (Live(session) == nullptr) return kPMInvalidParameter;
  if (session->document == nullptr) return printhost::Fail(session, kPMOutOfScope);
  return printhost::Fail(session, session->document->EndPage());
}

OSStatus PMSessionEndDocument(PMPrintSession session) {
  if (Live(session) == nullptr) return kPMInvalidParameter;
  if (session->document == nullptr) return printhost::Fail(session, kPMOutOfScope);
  const OSStatus status = session->document->Finish();
  // Dropped even when Finish fails: its context and descriptor are gone by then, and the session
  // can begin another document.
  session->document.reset();
  return printhost::Fail(session, status);
}
