// What lies behind the Print Manager's references, shared by its parts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PMApplication.h"
#include "printers.h"

namespace printhost {

// Every Print Manager object: counted references, and a place in the
// table of live objects so that stale references are refused.
struct Object {
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  int references = 1;
};

struct PaperSize {
  const char* name;
  double width;  // points, portrait
  double height;
};
extern const PaperSize kPapers[kPMPaperCount];

}  // namespace printhost

struct OpaquePMPageFormat final : printhost::Object {
  int paper = 0;  // index into kPapers
  PMOrientation orientation = kPMPortrait;
  double scale = 100;
  PMResolution resolution{72, 72};
};

struct OpaquePMPrintSettings final : printhost::Object {
  PMDestinationType destination = kPMDestinationFile;
  std::string printer;   // for a printer destination
  std::string filePath;  // POSIX, for a file destination
  std::uint32_t copies = 1;
};

namespace printhost {

class Dialog;
class Document;

}  // namespace printhost

struct OpaquePMPrintSession final : printhost::Object {
  ~OpaquePMPrintSession() override;
  OSStatus lastError = noErr;
  WindowRef sheetParent = nullptr;  // with sheetDone: dialogs open as sheets
  PMSheetDoneUPP sheetDone = nullptr;
  std::unique_ptr<printhost::Dialog> dialog;      // the dialog it shows
  std::unique_ptr<printhost::Document> document;  // the document being printed
};

namespace printhost {

// The object when the reference is live, else null.
template <typename T>
T* Live(T* reference);
bool IsLive(const void* reference);

// Stores a failure as the session's last error and returns it.
OSStatus Fail(PMPrintSession session, OSStatus status);

// The page's size in points as the orientation turns the paper.
void OrientedPaperSize(const OpaquePMPageFormat& format, double* width, double* height);

// The default file of a new print settings: "Untitled.pdf" in the
// Documents folder.
std::string DefaultPdfPath();

// Ends the session's dialog, when one is open, without calling back.
void CloseDialogSilently(OpaquePMPrintSession& session);
// Abandons the session's document: its temporary file is deleted.
void AbandonDocument(OpaquePMPrintSession& session);

}  // namespace printhost

template <typename T>
T* printhost::Live(T* reference) {
  return IsLive(reference) ? reference : nullptr;
}
