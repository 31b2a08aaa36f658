/*
 * Runs the page setup and print dialogs, either application-modal or as sheets. Both go through
 * PrepareSession, which makes the session objects if needed and, for a sheet, leaves the dialog's
 * address on the parent window. A modal run finishes in EndModal, while a sheet finishes in
 * SheetDone, which finds the dialog through that address and broadcasts the result. mBusy is set
 * during the broadcast, and a DoPrint made then is put off to the timer.
 */
#include "CPrintDialog.h"

#include "CMacWindow.h"

PMSheetDoneUPP CPrintDialog::mSheetDone = &CPrintDialog::SheetDone;

namespace {

constexpr double kRetrySeconds = 0.5;

}  // namespace

CPrintDialog::~CPrintDialog() {
  // A sheet that outlives the dialog must not find it through its window.
  if (mParentWindow != nullptr && DialogOfWindow(mParentWindow) == this) {
    RemoveWindowProperty(mParentWindow, kWindowPropertyCreator, kPrintDialogWindowProperty);
  }
  if (mPageFormat != nullptr) PMRelease(mPageFormat);
  if (mSession != nullptr) PMRelease(mSession);
  if (mSettings != nullptr) PMRelease(mSettings);
}

void CPrintDialog::SetParentWindow(WindowRef parent) {
  mParentWindow = parent;
  // The session outlives a single dialog, so one that was told to use sheets must be told to stop,
  // or it would keep the old window.
  if (parent == nullptr && mSession != nullptr) PMSessionUseSheets(mSession, nullptr, nullptr);
}

PMResolution CPrintDialog::GetResolution() const {
  PMResolution resolution{0, 0};
  if (PMGetResolution(mPageFormat, &resolution) != noErr) return PMResolution{0, 0};
  return resolution;
}

void CPrintDialog::SetOrientation(unsigned short orientation) {
  if (CreateSession() != noErr) return;
  PMSetOrientation(mPageFormat, orientation, false);
  PMSessionValidatePageFormat(mSession, mPageFormat, nullptr);
}

void CPrintDialog::SetResolution(const PMResolution& resolution) {
  if (CreateSession() != noErr) return;
  PMSetResolution(mPageFormat, &resolution);
  PMSessionValidatePageFormat(mSession, mPageFormat, nullptr);
}

void CPrintDialog::SetScale(double scale) {
  if (CreateSession() != noErr) return;
  PMSetScale(mPageFormat, scale);
  PMSessionValidatePageFormat(mSession, mPageFormat, nullptr);
}

// Makes only what is still null, the session first because the default format and settings are
// obtained through it. Later calls keep the user's choices and just validate the format again.
OSStatus CPrintDialog::CreateSession() {
  OSStatus status = noErr;
  if (mSession == nullptr && (status = PMCreateSession(&mSession)) != noErr) return status;
  if (mPageFormat == nullptr) {
    if ((status = PMCreatePageFormat(&mPageFormat)) != noErr) return status;
    if ((status = PMSessionDefaultPageFormat(mSession, mPageFormat)) != noErr) return status;
  }
  if (mSettings == nullptr) {
    if ((status = PMCreatePrintSettings(&mSettings)) != noErr) return status;
    if ((status = PMSessionDefaultPrintSettings(mSession, mSettings)) != noErr) return status;
  }
  PMSessionValidatePageFormat(mSession, mPageFormat, nullptr);
  return noErr;
}

OSStatus CPrintDialog::PrepareSession(PrintDialogType type) {
  const OSStatus status = CreateSession();
  if (status != noErr) return status;
  mResult.type = type;
  if (mParentWindow == nullptr) return noErr;
  SelectWindow(mParentWindow);
  CPrintDialog* self = this;
  // SheetDone is given the window but not the dialog, so this property is its way back to the
  // object.
  SetWindowProperty(mParentWindow, kWindowPropertyCreator, kPrintDialogWindowProperty, sizeof self, &self);
  return PMSessionUseSheets(mSession, mParentWindow, mSheetDone);
}

OSStatus CPrintDialog::EndModal(OSStatus status, Boolean accepted) {
  // With a parent window the sheet is still open at this point, so the type stays set until
  // SheetDone clears it.
  if (mParentWindow != nullptr) return status;
  if (status == noErr && !accepted) status = userCanceledErr;
  mResult.type = kPrintDialogNone;
  return status;
}

OSStatus CPrintDialog::DoPageSetup() {
  OSStatus status = PrepareSession(kPrintDialogPageSetup);
  if (status != noErr) return status;
  Boolean accepted = false;
  status = PMSessionPageSetupDialog(mSession, mPageFormat, &accepted);
  return EndModal(status, accepted);
}

OSStatus CPrintDialog::DoPrint() {
  if (mBusy) {
    // noErr here says only that the request was put off; the later dialog's own status does not
    // reach this caller.
    InstallTimer(kRetrySeconds, kRetrySeconds, GetCurrentEventLoop());
    return noErr;
  }
  return RunPrintDialog();
}

OSStatus CPrintDialog::RunPrintDialog() {
  OSStatus status = PrepareSession(kPrintDialogPrint);
  if (status != noErr) return status;
  Boolean accepted = false;
  status = PMSessionPrintDialog(mSession, mSettings, mPageFormat, &accepted);
  return EndModal(status, accepted);
}

// The timer repeats, so a tick that comes while mBusy is still set does nothing and the next one
// tries again. It is removed before the dialog opens, so one request does not open a second
// dialog.
void CPrintDialog::DoTask() {
  if (mBusy) return;
  RemoveTimer();
  RunPrintDialog();
}

CPrintDialog* CPrintDialog::DialogOfWindow(WindowRef window) {
  CPrintDialog* dialog = nullptr;
  if (GetWindowProperty(window, kWindowPropertyCreator, kPrintDialogWindowProperty, sizeof dialog, nullptr, &dialog) !=
      noErr) {
    return nullptr;
  }
  return dialog;
}

void CPrintDialog::SheetDone(OpaquePMPrintSession*, OpaqueWindowPtr* window, unsigned char accepted) {
  CPrintDialog* dialog = DialogOfWindow(window);
  if (dialog == nullptr) return;
  dialog->mBusy = true;
  dialog->mResult.accepted = accepted != 0;
  dialog->BroadcastMessage(kPrintDialogEndedMessage, &dialog->mResult);
  // A listener may have deleted the dialog, which takes its address off
  // the window.
  if (DialogOfWindow(window) != dialog) return;
  // Cleared only after the broadcast, because listeners receive a pointer to mResult itself and
  // read the type from it.
  dialog->mResult.type = kPrintDialogNone;
  dialog->mBusy = false;
}
