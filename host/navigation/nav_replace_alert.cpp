// The alert that asks before the save dialog replaces a file: a standard
// caution alert with Cancel (the default) and Replace.
#include "Dialogs.h"
#include "nav_dialog.h"

namespace {

CFStringRef Question(const std::u16string& name) {
  return navhost::StringOfUnits(u"\u201C" + name + u"\u201D already exists. Do you want to replace it?");
}

// Names the alert's button of that number as the dialog's control `id`.
void Identify(DialogRef alert, DialogItemIndex item, std::int32_t id) {
  ControlRef button = nullptr;
  if (GetDialogItemAsControl(alert, item, &button) != noErr) return;
  const ControlID controlID{navhost::kControlSignature, id};
  SetControlID(button, &controlID);
}

}  // namespace

bool navhost::ConfirmReplace(NavDialogRef dialog, const std::u16string& name) {
  AlertStdCFStringAlertParamRec param{};
  GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
  param.movable = true;
  param.defaultText = CFSTR("Replace");
  param.cancelText = kAlertDefaultCancelText;
  param.defaultButton = kAlertStdAlertCancelButton;
  param.cancelButton = kAlertStdAlertCancelButton;
  CFStringRef question = Question(name);
  DialogRef alert = nullptr;
  const OSStatus created = CreateStandardAlert(kAlertCautionAlert, question, nullptr, &param, &alert);
  if (question != nullptr) CFRelease(question);
  if (created != noErr) return false;
  Identify(alert, kAlertStdAlertOKButton, kReplaceButtonID);
  Identify(alert, kAlertStdAlertCancelButton, kKeepButtonID);
  DialogItemIndex hit = 0;
  const bool answered = RunStandardAlert(alert, nullptr, &hit) == noErr;
  if (IsLiveDialog(dialog)) SelectWindow(dialog->window);
  return answered && hit == kAlertStdAlertOKButton;
}
