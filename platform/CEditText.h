// An edit field that reports changes to its text and, when single-line,
// Return or Enter, through callbacks. The notices are posted to the main
// event queue ("Pctl" "Ptfm" and "Ptfn") from the field's key filter and
// validation procs, so the callbacks run after the key was applied.
#pragma once

#include "CControl.h"

struct ControlEditTextSelectionRec;
struct ControlFontStyleRec;

// The library's control notices: class "Pctl", text modified and input
// done.
constexpr UInt32 kEventClassPelloryControl = 0x5063746C;  // "Pctl"
constexpr UInt32 kEventPelloryTextModified = 0x5074666D;  // "Ptfm"
constexpr UInt32 kEventPelloryInputDone = 0x5074666E;     // "Ptfn"

class CEditText : public CControl {
 public:
  using Callback = void (*)(CEditText* field, void* userData);

  CEditText(OpaqueWindowPtr* window, const CRect& bounds, const CString& text, UInt8 isPassword,
            UInt8 useInlineInput, const ControlFontStyleRec* style, UInt8 singleLine);
  // A field the system made; single-line.
  explicit CEditText(OpaqueHIObjectRef* object);

  // The text in the default text encoding as the control's bytes.
  void SetTextValue(const CString& text) override;
  CString GetTextValue() const override;
  // The notices, to the callbacks.
  OSStatus DoEvent(CCarbonEvent& event) override;

  virtual void SetEnabled(bool enabled) { CControl::SetEnabled(enabled); }
  // Fills the record only when the control answers with exactly 4 bytes.
  virtual void GetCurrentSelection(ControlEditTextSelectionRec& selection);
  // Null does nothing.
  virtual void SetCurrentSelection(ControlEditTextSelectionRec* selection);
  // Where the notices go; installs the key filter and validation procs.
  virtual void SetTarget(OpaqueEventTargetRef* target);
  virtual void SetCallback(Callback callback, void* userData);
  // Single-line fields only.
  virtual void SetInputDoneCallback(Callback callback, void* userData);

  bool IsSingleLine() const { return mSingleLine; }

 private:
  static std::int16_t KeyFilter(OpaqueControlRef* control, std::int16_t* keyCode, std::int16_t* charCode,
                                std::uint16_t* modifiers);
  static void Validate(OpaqueControlRef* control);
  static void PostNotice(OpaqueControlRef* control, UInt32 kind);

  OpaqueEventTargetRef* mTarget = nullptr;
  Callback mTextChanged = nullptr;
  void* mTextChangedData = nullptr;
  Callback mInputDone = nullptr;
  void* mInputDoneData = nullptr;
  bool mSingleLine = false;
};
