/*
 * Builds and runs an open or save dialog and reports its outcome. ChooseFile and ChooseSave fill
 * the options, create the dialog with this object as its user data and hand over to Run. NavEvent
 * rebroadcasts the dialog's events and passes a user action to HandleUserAction, which stores the
 * outcome in mResult, broadcasts it and disposes of the dialog. A sheet gets there only after Run
 * has returned, so this object has to outlive the call that opened it.
 */
#include "CFileDialog.h"

#include "CFileUtilities.h"
#include "CTextUtilities.h"

namespace {

// Keep the save-file extension while the user edits the name.
constexpr NavDialogOptionFlags kKeepSaveFileExtension = 0x20000;

}  // namespace

NavEventUPP CFileDialog::mNavEvent = &CFileDialog::NavEvent;
NavObjectFilterUPP CFileDialog::mNavFilter = &CFileDialog::NavFilter;

CFileDialog::CFileDialog() { mResult.dialog = this; }

CFileDialog::~CFileDialog() {
  // The event procedure must not reach this object once it is gone.
  if (mNavDialog != nullptr) NavDialogDispose(mNavDialog);
}

void CFileDialog::PrepareOptions(const CString& message, const CString& buttonLabel, const CStringList* formats,
                                 NavDialogCreationOptions& options, CFMutableArrayRef& formatArray) const {
  // Fills the whole record with defaults, so it has to come before the fields set below.
  NavGetDefaultDialogCreationOptions(&options);
  options.optionFlags |= kKeepSaveFileExtension;
  formatArray = nullptr;
  if (formats != nullptr && !formats->empty()) {
    formatArray = CTextUtilities::GetCFArrayFromCStringList(*formats);
    options.popupExtension = formatArray;
  }
  if (mParentWindow != nullptr) {
    options.modality = kWindowModalityWindowModal;
    options.parentWindow = mParentWindow;
  }
  if (!message.IsEmpty()) options.message = message.GetCFString();
  if (!buttonLabel.IsEmpty()) options.actionButtonLabel = buttonLabel.GetCFString();
}

UInt32 CFileDialog::ChooseFile(const CString& message, const CString& buttonLabel, const CStringList* formats,
                               FileDialogResult& result) {
  NavDialogCreationOptions options;
  CFMutableArrayRef formatArray = nullptr;
  PrepareOptions(message, buttonLabel, formats, options, formatArray);
  NavDialogRef created = nullptr;
  const OSStatus status =
      NavCreateGetFileDialog(&options, nullptr, mNavEvent, nullptr, mNavFilter, this, &created);
  // Balances the array made in PrepareOptions, also when the creation failed.
  if (formatArray != nullptr) CFRelease(formatArray);
  mNavDialog = status == noErr ? created : nullptr;
  const UInt32 action = Run(status);
  result = mResult;
  return action;
}

UInt32 CFileDialog::ChooseSave(const CString& message, const CString& buttonLabel, const CStringList* formats,
                               const CString& defaultName, unsigned long fileType, unsigned long creator,
                               FileDialogResult* result) {
  NavDialogCreationOptions options;
  CFMutableArrayRef formatArray = nullptr;
  PrepareOptions(message, buttonLabel, formats, options, formatArray);
  options.saveFileName = defaultName.GetCFString();
  NavDialogRef created = nullptr;
  // No filter procedure goes in here, so only ChooseFile leads to filter messages.
  const OSStatus status = NavCreatePutFileDialog(&options, static_cast<OSType>(fileType), static_cast<OSType>(creator),
                                                 mNavEvent, this, &created);
  if (formatArray != nullptr) CFRelease(formatArray);
  mNavDialog = status == noErr ? created : nullptr;
  const UInt32 action = Run(status);
  if (result != nullptr) *result = mResult;
  return action;
}

UInt32 CFileDialog::Run(OSStatus created) {
  if (created != noErr) {
    mResult.action = kNavUserActionCancel;
    return mResult.action;
  }
  if (mParentWindow != nullptr) SelectWindow(mParentWindow);
  // Reset before the run, because HandleUserAction sets it while an application-modal dialog runs;
  // for a sheet it is still 0 when the call returns.
  mResult.action = kNavUserActionNone;
  NavDialogRef running = mNavDialog;
  if (NavDialogRun(running) != noErr) mResult.action = kNavUserActionCancel;
  // An application-modal dialog has ended here; one the event procedure
  // did not dispose of (a failed run) is not left behind.
  if (mParentWindow == nullptr && mNavDialog != nullptr) {
    NavDialogDispose(mNavDialog);
    mNavDialog = nullptr;
  }
  return mResult.action;
}

void CFileDialog::NavEvent(long selector, NavCBRec* parameters, void* dialog) {
  auto* self = static_cast<CFileDialog*>(dialog);
  if (self == nullptr || parameters == nullptr || selector == kNavCBTerminate) return;
  if (selector == kNavCBUserAction && parameters->userAction == kNavUserActionNone) return;
  FileDialogNavEvent event{self, selector, parameters};
  self->BroadcastMessage(kFileDialogNavEventMessage, &event);
  if (selector == kNavCBUserAction) self->HandleUserAction(parameters);
}

void CFileDialog::HandleUserAction(NavCBRec* parameters) {
  mResult.action = parameters->userAction;
  // Covers the actions 2 to 5, for which the reply is read. Cancel is 1, so it goes straight to
  // the broadcast with mResult.file unchanged.
  if (mResult.action >= kNavUserActionOpen && mResult.action <= kNavUserActionNewFolder) {
    NavReplyRecord reply;
    if (NavDialogGetReply(parameters->context, &reply) == noErr) {
      CFile chosen;
      if (CFileUtilities::GetNavReplyFile(reply, chosen) == noErr) mResult.file = chosen;
      NavDisposeReply(&reply);
    }
  }
  // Cleared before the broadcast, because a listener may start the next dialog on this object and
  // its reference must not be overwritten afterwards. The null also tells Run and the destructor
  // that nothing is left to dispose of, which is why the disposal below takes the dialog from the
  // parameters.
  mNavDialog = nullptr;
  BroadcastMessage(kFileDialogResultMessage, &mResult);
  NavDialogDispose(parameters->context);
}

Boolean CFileDialog::NavFilter(AEDesc* item, void*, void* dialog, short mode) {
  auto* self = static_cast<CFileDialog*>(dialog);
  FileDialogFilterItem filtered{self, CFile(), mode, true};
  // Items refused here never reach the listeners. For the others show starts as true, so an item
  // appears unless a listener objects.
  if (self == nullptr || CFileUtilities::GetAEDescFile(item, filtered.file) != noErr || !filtered.file.Exists()) {
    return false;
  }
  self->BroadcastMessage(kFileDialogNavFilterMessage, &filtered);
  return filtered.show;
}
