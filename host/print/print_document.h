// A document being printed: a PDF written page by page into a new file,
// which ends up as the chosen file or goes to a printer.
#pragma once

#include <string>

#include "print_internal.h"

namespace printhost {

class Document {
 public:
  // A new document for the settings' destination; null with the error in
  // `status` when its file cannot be made.
  static std::unique_ptr<Document> Begin(const OpaquePMPrintSettings& settings, const OpaquePMPageFormat& format,
                                         OSStatus* status);
  // Deletes the file unless the document was finished.
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  OSStatus BeginPage(const OpaquePMPageFormat& format);
  // The open page's context, in the page's points from its bottom-left
  // corner; what was drawn through the page's port is placed on the page
  // first, as an image of the part that is not blank.
  CGContextRef PageContext();
  // The open page's raster port (white, at the page format's resolution),
  // made on first request.
  OSStatus PagePort(CGrafPtr* port);
  OSStatus EndPage();
  // Writes the rest of the document and delivers it.
  OSStatus Finish();

 private:
  Document() = default;
  OSStatus Deliver();
  // Draws the raster's inked part on the page and disposes of the raster.
  void PlacePagePort();

  int fd_ = -1;
  std::string temporaryPath_;
  CGContextRef context_ = nullptr;
  bool pageOpen_ = false;
  CGRect pageBox_{};  // the page in the page context's units
  double dotsAcross_ = 0;
  double dotsDown_ = 0;
  GWorldPtr pagePort_ = nullptr;
  PMDestinationType destination_ = kPMDestinationFile;
  std::string filePath_;
  std::string printer_;
  std::uint32_t copies_ = 1;
};

}  // namespace printhost
