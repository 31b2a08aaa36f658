// The page setup and print dialogs over one Print Manager session. The
// session, page format and print settings are made on first need and kept,
// so that the user's choices last from one dialog to the next.
//
// With a parent window the dialogs open as sheets on it: DoPageSetup and
// DoPrint return at once, and "pdre" tells the listeners, with the result
// record, when the sheet has ended. A listener may ask to print from
// within that message: the print dialog then opens from the timer half a
// second later, once the message is over.
#pragma once

#include <cstdint>

#include "CMsgBroadcaster.h"
#include "CTimerTask.h"
#include "MacWindows.h"
#include "PMApplication.h"

// "pdre": a sheet dialog has ended; the parameter is the PrintDialogResult.
constexpr unsigned long kPrintDialogEndedMessage = 0x70647265;
// The parent window's property ("CWin", "PriD") holding the dialog's
// address while a sheet may run on it.
constexpr unsigned long kPrintDialogWindowProperty = 0x50726944;

enum PrintDialogType : std::uint32_t { kPrintDialogNone = 0, kPrintDialogPageSetup = 1, kPrintDialogPrint = 2 };

struct PrintDialogResult {
  std::uint32_t reserved = 0;  // stays 0
  PrintDialogType type = kPrintDialogNone;
  bool accepted = false;
};

class CPrintDialog : public CMsgBroadcaster, public CTimerTask {
 public:
  CPrintDialog() = default;
  // Releases the page format, the session and the settings, in that
  // order; a sheet still open closes without a message.
  ~CPrintDialog() override;

  // The window the dialogs open on as sheets; null (the default) for
  // application-modal dialogs.
  void SetParentWindow(WindowRef parent);
  WindowRef GetParentWindow() const { return mParentWindow; }

  PMPageFormat GetPageFormat() const { return mPageFormat; }
  PMPrintSession GetPrintSession() const { return mSession; }
  PMPrintSettings GetPrintSettings() const { return mSettings; }
  const PrintDialogResult& GetResult() const { return mResult; }
  bool IsBusy() const { return mBusy; }

  // The page format's resolution; zeros when there is none yet.
  PMResolution GetResolution() const;
  // Each makes the session first, then sets the value and validates the
  // page format; nothing happens when the session cannot be made.
  void SetOrientation(unsigned short orientation);
  void SetResolution(const PMResolution& resolution);
  void SetScale(double scale);

  // 0, userCanceledErr (-128) when the user cancels an application-modal
  // dialog, or the Print Manager's error.
  OSStatus DoPageSetup();
  OSStatus DoPrint();

  OSStatus CreateSession();
  OSStatus PrepareSession(PrintDialogType type);

  static void SheetDone(OpaquePMPrintSession* session, OpaqueWindowPtr* window, unsigned char accepted);
  // Opens the print dialog asked for during "pdre" once that has ended.
  void DoTask() override;

 private:
  OSStatus RunPrintDialog();
  // Ends an application-modal dialog: a refusal becomes userCanceledErr.
  OSStatus EndModal(OSStatus status, Boolean accepted);
  static CPrintDialog* DialogOfWindow(WindowRef window);

  WindowRef mParentWindow = nullptr;
  PrintDialogResult mResult;
  bool mBusy = false;
  PMPageFormat mPageFormat = nullptr;
  PMPrintSession mSession = nullptr;
  PMPrintSettings mSettings = nullptr;

  static PMSheetDoneUPP mSheetDone;
};
