// The Print Manager: print sessions with their page formats and print
// settings, the page setup and print dialogs, and printing pages.
//
// Printing makes a PDF document with CoreGraphics (CGPDFContext.h). Its
// destination is a file the user names, or a CUPS printer: the document
// then goes to `lp`, started with an argument vector (no shell). The
// printers are those `lpstat -e` lists; the one `lpstat -d` names as the
// system default comes first (the first listed when it names none).
//
// The dialogs are windows of ours. Application-modal dialogs run a modal
// loop and report whether the user accepted them. After PMSessionUseSheets
// they open as sheets on the window given: the call returns at once and
// the sheet-done procedure hears the outcome later, after the sheet has
// closed.
//
// Page formats, print settings and sessions are made with one reference;
// PMRetain adds one and PMRelease takes one away (the last frees the
// object: a session's open dialog is closed without a call back and its
// unfinished document abandoned). Objects that are not live give
// kPMInvalidParameter, never a crash. Main thread only.
#pragma once

#include <cstdint>

#include "CFString.h"
#include "CFURL.h"
#include "CGContext.h"
#include "MacTypes.h"
#include "MacWindows.h"
#include "QuickDraw.h"

using PMPrintSession = struct OpaquePMPrintSession*;
using PMPageFormat = struct OpaquePMPageFormat*;
using PMPrintSettings = struct OpaquePMPrintSettings*;
using PMObject = const void*;
using PMOrientation = std::uint16_t;
using PMDestinationType = std::uint16_t;
using PMSheetDoneUPP = void (*)(PMPrintSession session, WindowRef documentWindow, Boolean accepted);

// Dots per inch across and down.
struct PMResolution {
  double hRes;
  double vRes;
};

// Points from the page's top-left corner.
struct PMRect {
  double top;
  double left;
  double bottom;
  double right;
};

enum : PMOrientation { kPMPortrait = 1, kPMLandscape = 2, kPMReversePortrait = 3, kPMReverseLandscape = 4 };
enum : PMDestinationType { kPMDestinationInvalid = 0, kPMDestinationPrinter = 1, kPMDestinationFile = 2 };

enum : OSStatus {
  kPMNoError = 0,
  kPMCancel = 128,
  kPMInvalidParameter = paramErr,
  kPMGeneralError = -30870,
  kPMOutOfScope = -30871,
  kPMNoDefaultPrinter = -30872,
  kPMInvalidPageFormat = -30876,
  kPMValueOutOfRange = -30877,
};

// The paper sizes a page format knows, by index: A4, US Letter, US Legal, A5.
constexpr int kPMPaperCount = 4;

// Objects.
OSStatus PMCreateSession(PMPrintSession* outSession);
OSStatus PMCreatePageFormat(PMPageFormat* outFormat);
OSStatus PMCreatePrintSettings(PMPrintSettings* outSettings);
OSStatus PMRetain(PMObject object);
OSStatus PMRelease(PMObject object);
// The status of the session's last failed operation (0 when none failed).
OSStatus PMSessionError(PMPrintSession session);

// Defaults: A4 portrait at 100 % and 72 dots per inch; one copy to the
// default printer when there is one, else to a PDF file "Untitled.pdf"
// in the Documents folder.
OSStatus PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format);
OSStatus PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings);
// Brings the format's values within bounds (scale 25 to 400 %);
// `changed` (may be null) tells whether anything moved.
OSStatus PMSessionValidatePageFormat(PMPrintSession session, PMPageFormat format, Boolean* changed);

// Page formats. Resolutions must be above 0 and scales too
// (kPMValueOutOfRange). The lock flag of PMSetOrientation is not kept.
OSStatus PMGetResolution(PMPageFormat format, PMResolution* outResolution);
OSStatus PMSetResolution(PMPageFormat format, const PMResolution* resolution);
OSStatus PMGetOrientation(PMPageFormat format, PMOrientation* outOrientation);
OSStatus PMSetOrientation(PMPageFormat format, PMOrientation orientation, Boolean lock);
OSStatus PMGetScale(PMPageFormat format, double* outScale);  // percent
OSStatus PMSetScale(PMPageFormat format, double scale);
OSStatus PMGetPaperIndex(PMPageFormat format, int* outIndex);
OSStatus PMSetPaperIndex(PMPageFormat format, int index);
// The paper turned by the orientation, in the page's units (points over
// the scale); there are no margins, so the page and the paper are one.
OSStatus PMGetAdjustedPaperRect(PMPageFormat format, PMRect* outRect);
OSStatus PMGetAdjustedPageRect(PMPageFormat format, PMRect* outRect);

// Print settings.
OSStatus PMGetCopies(PMPrintSettings settings, std::uint32_t* outCopies);
OSStatus PMSetCopies(PMPrintSettings settings, std::uint32_t copies, Boolean lock);  // 1 to 999
// A file destination takes a file URL (the document's format must be null
// or "application/pdf"); a printer destination is the default printer
// (the location is not read; kPMNoDefaultPrinter when there is no printer).
// The print dialog can choose another printer.
OSStatus PMSessionSetDestination(PMPrintSession session, PMPrintSettings settings, PMDestinationType type,
                                 CFStringRef format, CFURLRef location);
OSStatus PMSessionGetDestinationType(PMPrintSession session, PMPrintSettings settings,
                                     PMDestinationType* outType);
// A new reference: the file's URL, or null for a printer.
OSStatus PMSessionCopyDestinationLocation(PMPrintSession session, PMPrintSettings settings, CFURLRef* outLocation);
// A new reference to the name of the printer chosen (empty for a file).
OSStatus PMSessionCopyDestinationPrinterName(PMPrintSession session, PMPrintSettings settings,
                                             CFStringRef* outName);

// Dialogs. The page setup dialog edits the paper, orientation and scale;
// the print dialog the destination (a printer, or a PDF file at a path
// the user types) and the copies. Accepting stores the choices in the
// format and settings; cancelling leaves them. kPMOutOfScope while the
// session already shows a dialog. PMSessionUseSheets with a null window
// makes the session's dialogs application-modal again; a window that is
// not live gives kPMInvalidParameter.
// Their controls carry these ids (signature kPMDialogControlSignature),
// for whoever drives them by script.
constexpr OSType kPMDialogControlSignature = 0x504D6467;  // "PMdg"
enum : std::int32_t {
  kPMDialogPaperPopup = 1,        // page setup: the paper sizes in the order above
  kPMDialogOrientationPopup = 2,  // page setup: portrait, landscape
  kPMDialogScaleField = 3,        // page setup: percent
  kPMDialogDestinationPopup = 4,  // print: the printers, then "Save as PDF"
  kPMDialogFileField = 5,         // print: the PDF's POSIX path ("~/" is the home folder;
                                  // a relative path lies in the default file's folder)
  kPMDialogCopiesField = 6,       // print: 1 to 999
  kPMDialogOKButton = 7,
  kPMDialogCancelButton = 8,
};
OSStatus PMSessionUseSheets(PMPrintSession session, WindowRef documentWindow, PMSheetDoneUPP sheetDone);
OSStatus PMSessionPageSetupDialog(PMPrintSession session, PMPageFormat format, Boolean* accepted);
OSStatus PMSessionPrintDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat constPageFormat,
                              Boolean* accepted);

// Printing. A document begins with the settings and format it will use;
// each page gives a CoreGraphics context (its origin at the page's
// bottom-left corner, y up, in the page's units) valid until the page
// ends. Ending the document writes the PDF: to a new file in the chosen
// file's folder, renamed over the chosen file only when complete; or to
// a private temporary file handed to `lp` and deleted after. Errors:
// kPMOutOfScope out of order; the file system's error (dirNFErr, permErr,
// ioErr, ...) when the file cannot be made or written; kPMGeneralError
// when `lp` cannot be started or fails.
OSStatus PMSessionBeginCGDocument(PMPrintSession session, PMPrintSettings settings, PMPageFormat format);
OSStatus PMSessionBeginPage(PMPrintSession session, PMPageFormat format, const PMRect* pageFrame);
OSStatus PMSessionGetCGGraphicsContext(PMPrintSession session, CGContextRef* outContext);
// The page as a QuickDraw port for programs that draw pixels: a white
// raster of the page at the page format's resolution (one pixel a dot,
// made on the first request of the page), placed over the whole page when
// the page ends. kPMOutOfScope outside a page; memFullErr when the raster
// cannot be made.
OSStatus PMSessionGetQuickDrawPort(PMPrintSession session, CGrafPtr* outPort);
OSStatus PMSessionEndPage(PMPrintSession session);
OSStatus PMSessionEndDocument(PMPrintSession session);
