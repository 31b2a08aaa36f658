// The alert that asks before the save dialog replaces a file: a modal
// window of its own with Cancel (the default) and Replace.
#include "nav_dialog.h"

namespace {

constexpr Rect kAlertContent{0, 0, 112, 420};
constexpr Rect kQuestion{16, 20, 64, 400};
constexpr Rect kKeepButton{76, 212, 98, 304};
constexpr Rect kReplaceButton{76, 312, 98, 404};
constexpr std::int16_t kDialogBrush = 49;

struct Answer {
  WindowRef alert = nullptr;
  bool replace = false;
};

OSStatus AnswerHit(EventHandlerCallRef, EventRef event, void* userData) {
  auto* answer = static_cast<Answer*>(userData);
  ControlRef button = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof button, nullptr, &button);
  ControlID id{};
  GetControlID(button, &id);
  answer->replace = id.id == navhost::kReplaceButtonID;
  QuitAppModalLoopForWindow(answer->alert);
  return noErr;
}

ControlRef AddButton(Answer& answer, const Rect& bounds, CFStringRef title, std::int32_t id) {
  ControlRef button = nullptr;
  if (CreatePushButtonControl(answer.alert, &bounds, title, &button) != noErr) return nullptr;
  const ControlID controlID{navhost::kControlSignature, id};
  SetControlID(button, &controlID);
  static const EventTypeSpec kHit[] = {{kEventClassControl, kEventControlHit}};
  InstallEventHandler(GetControlEventTarget(button), &AnswerHit, 1, kHit, &answer, nullptr);
  return button;
}

CFStringRef Question(const std::u16string& name) {
  return navhost::StringOfUnits(u"\u201C" + name + u"\u201D already exists. Do you want to replace it?");
}

}  // namespace

bool navhost::ConfirmReplace(NavDialogRef dialog, const std::u16string& name) {
  Answer answer;
  if (CreateNewWindow(kMovableModalWindowClass, kWindowCompositingAttribute, &kAlertContent, &answer.alert) != noErr) {
    return false;
  }
  SetThemeWindowBackground(answer.alert, kDialogBrush, false);
  CFStringRef question = Question(name);
  ControlRef text = nullptr;
  CreateStaticTextControl(answer.alert, &kQuestion, question, nullptr, &text);
  if (question != nullptr) CFRelease(question);
  ControlRef keep = AddButton(answer, kKeepButton, CFSTR("Cancel"), kKeepButtonID);
  AddButton(answer, kReplaceButton, CFSTR("Replace"), kReplaceButtonID);
  SetWindowDefaultButton(answer.alert, keep);
  SetWindowCancelButton(answer.alert, keep);
  RepositionWindow(answer.alert, nullptr, kWindowCenterOnMainScreen);
  ShowWindow(answer.alert);
  SelectWindow(answer.alert);
  RunAppModalLoopForWindow(answer.alert);
  DisposeWindow(answer.alert);
  if (IsLiveDialog(dialog)) SelectWindow(dialog->window);
  return answer.replace;
}
