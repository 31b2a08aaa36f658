// Print Manager objects: sessions, page formats and print settings, their
// defaults and their values.
#include <cstdlib>
#include <new>
#include <unordered_set>

#include "print_dialog.h"
#include "print_document.h"
#include "print_internal.h"
#include "url_object.h"

namespace printhost {
namespace {

// Keeps the objects behind the Print Manager's references and answers the calls that create,
// count, read and change them. An object's address enters one table when its base is constructed
// and leaves when its base is destroyed. The calls look references up there before touching a
// field, so a null or stale one gives kPMInvalidParameter. Setters check the value before storing
// it, so a refused call leaves the object as it was. The table has no lock: callers must not enter
// from several threads at once.
std::unordered_set<const void*>& LiveObjects() {
  static std::unordered_set<const void*> objects;
  return objects;
}

// An object is registered under its address as an Object, which is the
// address its reference carries: the opaque types derive from Object alone.
const void* Key(const Object* object) { return object; }

// The object starts with one reference, which the caller gives back through PMRelease. When its
// memory cannot be had, `*out` is null and the status is memFullErr.
template <typename T>
OSStatus Create(T** out) {
  if (out == nullptr) return kPMInvalidParameter;
  *out = new (std::nothrow) T;
  return *out == nullptr ? OSStatus{memFullErr} : OSStatus{kPMNoError};
}

// For calls that take any kind of object. The cast back from an untyped pointer is valid because
// the table holds addresses of the Object base.
Object* LiveObject(PMObject reference) {
  if (reference == nullptr || LiveObjects().count(reference) == 0) return nullptr;
  return const_cast<Object*>(static_cast<const Object*>(reference));
}

// Both ends belong to the range. NaN fails both comparisons and so lies in no range.
bool Within(double value, double low, double high) { return value >= low && value <= high; }

}  // namespace

// The position here is the index that page formats store, so a new order would change what stored
// indexes mean, and the default 0, which is A4.
const PaperSize kPapers[kPMPaperCount] = {
    {"A4", 595, 842}, {"US Letter", 612, 792}, {"US Legal", 612, 1008}, {"A5", 420, 595}};

Object::Object() { LiveObjects().insert(Key(this)); }
// Runs after the derived destructor, so a session still counts as live while it closes its dialog
// and abandons its document.
Object::~Object() { LiveObjects().erase(Key(this)); }

// Only compares the address and reads nothing through it, so it may be asked about an object
// already deleted.
bool IsLive(const void* reference) { return reference != nullptr && LiveObjects().count(reference) != 0; }

// A success is passed through without wiping an earlier error, and a session that is not live
// still gets its status returned.
OSStatus Fail(PMPrintSession session, OSStatus status) {
  if (status != noErr && IsLive(session)) session->lastError = status;
  return status;
}

// A4 is 595 by 842 in portrait and 842 by 595 in either landscape. The paper index is used
// unchecked; PMSetPaperIndex keeps it in range.
void OrientedPaperSize(const OpaquePMPageFormat& format, double* width, double* height) {
  const PaperSize& paper = kPapers[format.paper];
  const bool landscape = format.orientation == kPMLandscape || format.orientation == kPMReverseLandscape;
  *width = landscape ? paper.height : paper.width;
  *height = landscape ? paper.width : paper.height;
}

// An unset, empty or relative HOME gives "/tmp/Untitled.pdf"; "/home/u" gives
// "/home/u/Documents/Untitled.pdf". The folder is not created here.
std::string DefaultPdfPath() {
  const char* home = std::getenv("HOME");
  const std::string folder = home != nullptr && home[0] == '/' ? std::string(home) + "/Documents" : "/tmp";
  return folder + "/Untitled.pdf";
}

}  // namespace printhost

using printhost::Live;


// Defined here because destroying the unique_ptr members needs the complete Dialog and Document
// types, which the internal header only declares.
OpaquePMPrintSession::~OpaquePMPrintSession() {
  printhost::CloseDialogSilently(*this);
  printhost::AbandonDocument(*this);
}

OSStatus PMCreateSession(PMPrintSession* outSession) { return printhost::Create(outSession); }
OSStatus PMCreatePageFormat(PMPageFormat* outFormat) { return printhost::Create(outFormat); }
OSStatus PMCreatePrintSettings(PMPrintSettings* outSettings) { return printhost::Create(outSettings); }

OSStatus PMRetain(PMObject object) {
  printhost::Object* live = printhost::LiveObject(object);
  if (live == nullptr) return kPMInvalidParameter;
  ++live->references;
  return kPMNoError;
}

OSStatus PMRelease(PMObject object) {
  printhost::Object* live = printhost::LiveObject(object);
  if (live == nullptr) return kPMInvalidParameter;
  // At zero the virtual destructor also takes the address out of the table, so one release too
  // many finds nothing and is refused.
  if (--live->references == 0) delete live;
  return kPMNoError;
}

// Reading the error does not clear it.
OSStatus PMSessionError(PMPrintSession session) {
  return Live(session) != nullptr ? session->lastError : kPMInvalidParameter;
}

OSStatus PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format) {
  if (Live(session) == nullptr || Live(format) == nullptr) return kPMInvalidParameter;
  format->paper = 0;
  format->orientation = kPMPortrait;
  format->scale = 100;
  format->resolution = PMResolution{72, 72};
  return kPMNoError;
}

// The first printer listed is the system default when there is one. The file path is set even when
// a printer is chosen.
OSStatus PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings) {
  if (Live(session) == nullptr || Live(settings) == nullptr) return kPMInvalidParameter;
  const std::vector<std::string> printers = printhost::ListPrinters();
  settings->destination = printers.empty() ? kPMDestinationFile : kPMDestinationPrinter;
  settings->printer = printers.empty() ? std::string() : printers.front();
  settings->filePath = printhost::DefaultPdfPath();
  settings->copies = 1;
  return kPMNoError;
}

OSStatus PMSessionValidatePageFormat(PMPrintSession session, PMPageFormat format, Boolean* changed) {
  if (Live(session) == nullptr || Live(format) == nullptr) return kPMInvalidParameter;
  // Brings the scale into 25 to 400: 10 becomes 25 and 1000 becomes 400, both reported as changed.
  // PMSetScale accepts far more, so this is the step that narrows it.
  const double scale = format->scale < 25 ? 25 : format->scale > 400 ? 400 : format->scale;
  if (changed != nullptr) *changed = scale != format->scale;
  format->scale = scale;
  return kPMNoError;
}

OSStatus PMGetResolution(PMPageFormat format, PMResolution* outResolution) {
  if (Live(format) == nullptr || outResolution == nullptr) return kPMInvalidParameter;
  *outResolution = format->resolution;
  return kPMNoError;
}

OSStatus PMSetResolution(PMPageFormat format, const PMResolution* resolution) {
  if (Live(format) == nullptr || resolution == nullptr) return kPMInvalidParameter;
  // Written as negated comparisons so that NaN is refused along with zero and negative values.
  if (!(resolution->hRes > 0) || !(resolution->vRes > 0)) return kPMValueOutOfRange;
  format->resolution = *resolution;
  return kPMNoError;
}

OSStatus PMGetOrientation(PMPageFormat format, PMOrientation* outOrientation) {
  if (Live(format) == nullptr || outOrientation == nullptr) return kPMInvalidParameter;
  *outOrientation = format->orientation;
  return kPMNoError;
}

OSStatus PMSetOrientation(PMPageFormat format, PMOrientation orientation, Boolean) {
  if (Live(format) == nullptr) return kPMInvalidParameter;
  if (orientation < kPMPortrait || orientation > kPMReverseLandscape) return kPMValueOutOfRange;
  format->orientation = orientation;
  return kPMNoError;
}

OSStatus PMGetScale(PMPageFormat format, double* outScale) {
  if (Live(format) == nullptr || outScale == nullptr) return kPMInvalidParameter;
  *outScale = format->scale;
  return kPMNoError;
}

OSStatus PMSetScale(PMPageFormat format, double scale) {
  if (Live(format) == nullptr) return kPMInvalidParameter;
  // The lower limit keeps the scale above zero, since PMGetAdjustedPaperRect divides by it.
  if (!printhost::Within(scale, 1e-3, 1e6)) return kPMValueOutOfRange;
  format->scale = scale;
  return kPMNoError;
}

OSStatus PMGetPaperIndex(PMPageFormat format, int* outIndex) {
  if (Live(format) == nullptr || outIndex == nullptr) return kPMInvalidParameter;
  *outIndex = format->paper;
  return kPMNoError;
}

OSStatus PMSetPaperIndex(PMPageFormat format, int index) {
  if (Live(format) == nullptr) return kPMInvalidParameter;
  if (index < 0 || index >= kPMPaperCount) return kPMValueOutOfRange;
  format->paper = index;
  return kPMNoError;
}

OSStatus PMGetAdjustedPaperRect(PMPageFormat format, PMRect* outRect) {
  if (Live(format) == nullptr || outRect == nullptr) return kPMInvalidParameter;
  double width = 0, height = 0;
  printhost::OrientedPaperSize(*format, &width, &height);
  // A smaller scale leaves more room to draw in: at 50 the factor is 2, so portrait A4 becomes
  // 1190 wide and 1684 high, stored height first.
  const double units = 100 / format->scale;
  *outRect = PMRect{0, 0, height * units, width * units};
  return kPMNoError;
}

// The page is the whole paper; no margins are taken off.
OSStatus PMGetAdjustedPageRect(PMPageFormat format, PMRect* outRect) { return PMGetAdjustedPaperRect(format, outRect); }

OSStatus PMGetCopies(PMPrintSettings settings, std::uint32_t* outCopies) {
  if (Live(settings) == nullptr || outCopies == nullptr) return kPMInvalidParameter;
  *outCopies = settings->copies;
  return kPMNoError;
}

OSStatus PMSetCopies(PMPrintSettings settings, std::uint32_t copies, Boolean) {
  if (Live(settings) == nullptr) return kPMInvalidParameter;
  if (copies < 1 || copies > 999) return kPMValueOutOfRange;
  settings->copies = copies;
  return kPMNoError;
}

// A null format is accepted and any other must be PDF. A file destination needs a location, while
// a printer destination ignores it and takes the first printer listed, replacing one chosen
// earlier.
OSStatus PMSessionSetDestination(PMPrintSession session, PMPrintSettings settings, PMDestinationType type,
                                 CFStringRef format, CFURLRef location) {
  if (Live(session) == nullptr || Live(settings) == nullptr) return kPMInvalidParameter;
  if (format != nullptr && cfhost::StringToUtf8(format) != "application/pdf") return kPMInvalidParameter;
  if (type == kPMDestinationFile) {
    if (location == nullptr) return kPMInvalidParameter;
    settings->destination = kPMDestinationFile;
    settings->filePath = location->path;
    return kPMNoError;
  }
  if (type != kPMDestinationPrinter) return kPMInvalidParameter;
  const std::vector<std::string> printers = printhost::ListPrinters();
  // Unlike the parameter errors above, this one is also kept for PMSessionError. The settings
  // still hold their old destination.
  if (printers.empty()) return printhost::Fail(session, kPMNoDefaultPrinter);
  settings->destination = kPMDestinationPrinter;
  settings->printer = printers.front();
  return kPMNoError;
}

OSStatus PMSessionGetDestinationType(PMPrintSession session, PMPrintSettings settings, PMDestinationType* outType) {
  if (Live(session) == nullptr || Live(settings) == nullptr || outType == nullptr) return kPMInvalidParameter;
  *outType = settings->destination;
  return kPMNoError;
}

// A printer destination succeeds with a null location.
OSStatus PMSessionCopyDestinationLocation(PMPrintSession session, PMPrintSettings settings, CFURLRef* outLocation) {
  if (Live(session) == nullptr || Live(settings) == nullptr || outLocation == nullptr) return kPMInvalidParameter;
  *outLocation = settings->destination == kPMDestinationFile ? cfhost::NewFileURL(settings->filePath, "/", false)
                                                             : nullptr;
  return kPMNoError;
}

// A file destination gives an empty string rather than null, so null here can only mean that the
// conversion failed.
OSStatus PMSessionCopyDestinationPrinterName(PMPrintSession session, PMPrintSettings settings, CFStringRef* outName) {
  if (Live(session) == nullptr || Live(settings) == nullptr || outName == nullptr) return kPMInvalidParameter;
  const std::string name = settings->destination == kPMDestinationPrinter ? settings->printer : std::string();
  *outName = cfhost::Utf8ToString(name);
  return *outName != nullptr ? kPMNoError : kPMGeneralError;
}
