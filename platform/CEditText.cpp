/*
 * Wraps a system edit control and turns its key filter and validation procs into two callbacks.
 * SetCallback and SetInputDoneCallback both go through SetTarget, which records where notices go
 * and installs the procs. The static procs find the field again from the control reference, and
 * PostNotice queues an event that DoEvent later turns into the matching callback. mSingleLine
 * decides whether Return and Enter end the input or count as ordinary keys.
 */
#include "CEditText.h"

#include "CSystemUtilities.h"
#include "CTextUtilities.h"
#include "Controls.h"

namespace {

using UnicodeEditCreator = OSStatus (*)(WindowRef window, const Rect* bounds, CFStringRef text, bool isPassword,
                                        const ControlFontStyleRec* style, ControlRef* outControl);

// Looked up once; null when the system lacks it.
UnicodeEditCreator TheUnicodeEditCreator() {
  // The cast switches off the compiler's check, so the alias above must match the system
  // function's parameters exactly.
  static const auto creator = reinterpret_cast<UnicodeEditCreator>(
      CSystemUtilities::GetFrameworkFunction(CString("Carbon.framework"), CString("CreateEditUnicodeTextControl")));
  return creator;
}

}  // namespace

CEditText::CEditText(OpaqueWindowPtr* window, const CRect& bounds, const CString& text, UInt8 isPassword,
                     UInt8 useInlineInput, const ControlFontStyleRec* style, UInt8 singleLine)
    : mSingleLine(singleLine != 0) {
  ControlRef control = nullptr;
  if (UnicodeEditCreator create = TheUnicodeEditCreator()) {
    create(window, &bounds, text.GetCFString(), isPassword != 0, style, &control);
    ::SetControlData(control, 0, kControlEditTextSingleLineTag, 1, &singleLine);
  } else {
    // Only this creator takes useInlineInput; on the Unicode path the argument has no effect.
    CreateEditTextControl(window, &bounds, text.GetCFString(), isPassword != 0, useInlineInput != 0, style, &control);
  }
  SetControlRef(control);
}

CEditText::CEditText(OpaqueHIObjectRef* object) : CControl(object), mSingleLine(true) {
  const UInt8 on = 1;
  ::SetControlData(GetControlRef(), 0, kControlEditTextSingleLineTag, 1, &on);
}

void CEditText::SetTextValue(const CString& text) {
  const char* bytes = text.GetNarrow(CTextUtilities::GetDefaultTextEncoding());
  // A null result counts as length 0, which empties the field.
  const long length = bytes != nullptr ? static_cast<long>(std::char_traits<char>::length(bytes)) : 0;
  SetControlData(0, kControlEditTextTextTag, length, bytes);
  SetNeedsDisplay(nullptr, true, false);
}

CString CEditText::GetTextValue() const { return GetControlString(0, kControlEditTextCFStringTag); }

void CEditText::GetCurrentSelection(ControlEditTextSelectionRec& selection) {
  ControlEditTextSelectionRec read{};
  std::int32_t size = 0;
  // Reading into a local keeps a failed or odd-sized answer out of the caller's record. Callers
  // should preset that record, because nothing reports the failure.
  if (::GetControlData(GetControlRef(), 0, kControlEditTextSelectionTag, sizeof read, &read, &size) == noErr &&
      size == sizeof read) {
    selection = read;
  }
}

void CEditText::SetCurrentSelection(ControlEditTextSelectionRec* selection) {
  if (selection == nullptr) return;
  SetControlData(0, kControlEditTextSelectionTag, sizeof *selection, selection);
  SetNeedsDisplay(nullptr, true, false);
}

void CEditText::SetTarget(OpaqueEventTargetRef* target) {
  mTarget = target;
  // Function-local statics give all fields the same two procs, made at the first call and not
  // disposed here, so a control is not left with a dead one.
  static const ControlKeyFilterUPP filter = NewControlKeyFilterUPP(&KeyFilter);
  static const ControlEditTextValidationUPP validation = NewControlEditTextValidationUPP(&Validate);
  SetControlData(0, kControlEditTextKeyFilterTag, sizeof filter, &filter);
  SetControlData(0, kControlEditTextValidationProcTag, sizeof validation, &validation);
}

void CEditText::SetCallback(Callback callback, void* userData) {
  SetTarget(GetEventTarget());
  AddEvent(kEventClassPelloryControl, kEventPelloryTextModified);
  mTextChanged = callback;
  mTextChangedData = userData;
}

void CEditText::SetInputDoneCallback(Callback callback, void* userData) {
  // A multi-line field drops the callback unstored, since Return belongs to its text.
  if (!mSingleLine) return;
  SetTarget(GetEventTarget());
  AddEvent(kEventClassPelloryControl, kEventPelloryInputDone);
  mInputDone = callback;
  mInputDoneData = userData;
}

OSStatus CEditText::DoEvent(CCarbonEvent& event) {
  if (event.IsClass(kEventClassPelloryControl)) {
    if (event.IsKind(kEventPelloryTextModified) && mTextChanged != nullptr) {
      mTextChanged(this, mTextChangedData);
    } else if (event.IsKind(kEventPelloryInputDone) && mSingleLine && mInputDone != nullptr) {
      mInputDone(this, mInputDoneData);
    }
  }
  // Even a delivered notice is reported as not handled, so other handlers may still see it.
  return eventNotHandledErr;
}

void CEditText::PostNotice(OpaqueControlRef* control, UInt32 kind) {
  auto* field = dynamic_cast<CEditText*>(GetCControl(control));
  if (field == nullptr) return;
  CCarbonEvent notice(kEventClassPelloryControl, kind);
  notice.SetControlRef(control);
  notice.SetEventTarget(field->mTarget);
  notice.PostToQueue(GetMainEventQueue(), kEventPriorityStandard);
}

std::int16_t CEditText::KeyFilter(OpaqueControlRef* control, std::int16_t*, std::int16_t* charCode, std::uint16_t*) {
  constexpr std::int16_t kEnter = 3, kReturn = 13;
  auto* field = dynamic_cast<CEditText*>(GetCControl(control));
  if (field != nullptr && field->mSingleLine && (*charCode == kEnter || *charCode == kReturn)) {
    PostNotice(control, kEventPelloryInputDone);
    return kControlKeyFilterBlockKey;
  }
  // Return in a multi-line field comes here and is passed on like a letter. So do arrow keys, so
  // this notice means the text may have changed, not that it has.
  Validate(control);
  return kControlKeyFilterPassKey;
}

void CEditText::Validate(OpaqueControlRef* control) { PostNotice(control, kEventPelloryTextModified); }
