// Message boxes as standard alerts of the window system.
#include <algorithm>
#include <cstring>

#include "COpenGLUtilities.h"
#include "CString.h"
#include "Dialogs.h"
#include "QDCursors.h"
#include "WinDialogs.h"

namespace {

constexpr UINT kIconBits = 0xF0;
constexpr UINT kButtonBits = 0x0F;
// The message is shown as at most this many bytes of the default encoding.
constexpr std::size_t kMaxMessageBytes = 255;

// One row of the buttons a type asks for: the three button texts (null: no
// such button), the button Escape presses (0: none) and what each answers.
struct ButtonRow {
  CFStringRef first;
  CFStringRef second;
  CFStringRef third;
  DialogItemIndex escapeButton;
  int results[3];
};

ButtonRow RowFor(UINT buttons) {
  switch (buttons) {
    case MB_OKCANCEL: return {kAlertDefaultOKText, kAlertDefaultCancelText, nullptr, 2, {IDOK, IDCANCEL, 0}};
    case MB_ABORTRETRYIGNORE:
      return {CFSTR("Abort"), CFSTR("Retry"), CFSTR("Ignore"), 3, {IDABORT, IDRETRY, IDIGNORE}};
    case MB_YESNOCANCEL: return {CFSTR("Yes"), CFSTR("No"), kAlertDefaultOtherText, 3, {IDYES, IDNO, IDCANCEL}};
    case MB_YESNO: return {CFSTR("Yes"), CFSTR("No"), nullptr, 2, {IDYES, IDNO, 0}};
    case MB_RETRYCANCEL: return {CFSTR("Retry"), kAlertDefaultCancelText, nullptr, 2, {IDRETRY, IDCANCEL, 0}};
    default: return {kAlertDefaultOKText, nullptr, nullptr, 0, {IDOK, 0, 0}};
  }
}

AlertType AlertKindFor(UINT icon) {
  if (icon == MB_ICONHAND) return kAlertStopAlert;
  if (icon == MB_ICONEXCLAMATION) return kAlertCautionAlert;
  return kAlertNoteAlert;
}

// The text as the alert shows it: cut to what a Pascal string of the default
// encoding holds.
CString AlertMessage(LPCWSTR text) {
  const CString whole(text != nullptr ? text : reinterpret_cast<const unsigned short*>(u""));
  const char* bytes = whole.GetNarrow();
  return CString(bytes, static_cast<long>(std::min(std::strlen(bytes), kMaxMessageBytes)));
}

// The button pressed (1 to 3), or 0 when the alert could not be shown.
DialogItemIndex RunAlert(AlertType kind, const CString& message, const ButtonRow& row) {
  AlertStdCFStringAlertParamRec param{};
  GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
  param.movable = true;
  param.defaultText = row.first;
  param.cancelText = row.second;
  param.otherText = row.third;
  param.defaultButton = kAlertStdAlertOKButton;
  param.cancelButton = row.escapeButton;
  param.position = kWindowDefaultPosition;
  DialogRef alert = nullptr;
  if (CreateStandardAlert(kind, message.GetCFString(), nullptr, &param, &alert) != noErr) return 0;
  COpenGLUtilities::SuspendOpenGL(nullptr);
  InitCursor();
  DialogItemIndex item = 0;
  const OSStatus shown = RunStandardAlert(alert, nullptr, &item);
  COpenGLUtilities::ResumeOpenGL();
  return shown == noErr ? item : 0;
}

}  // namespace

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR, UINT type) {
  const ButtonRow row = RowFor(type & kButtonBits);
  const DialogItemIndex item = RunAlert(AlertKindFor(type & kIconBits), AlertMessage(text), row);
  return item >= 1 && item <= 3 ? row.results[item - 1] : 0;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const CString wideText(text != nullptr ? text : "");
  const CString wideCaption(caption != nullptr ? caption : "");
  return MessageBoxW(owner, wideText.GetWide(), wideCaption.GetWide(), type);
}
