// The key-value binding of one Carbon control. Its store holds six keys
// that mirror the control: "value" (UInt32, or the text of text controls as
// a string), "minimum" and "maximum" (UInt32), "enabled" and "visible"
// (booleans) and "title" (a string). The control's events copy its state
// into the keys; setting a key through the store writes it to the control.
// Other keys are stored and touch the control not at all.
//
// Made with new: the binding deletes itself when its control is disposed.
// It reaches the control through the Control Manager installed with
// SetControlManager. Main thread only.
#pragma once

#include "CBControlManager.h"
#include "CBKeyValueBinding.h"
#include "CarbonEvents.h"

class CBControlBinding : public CBKeyValueBinding {
 public:
  // Attaches the control when one is given.
  explicit CBControlBinding(ControlRef control);
  // Detaches from the control first (removing the event handler).
  ~CBControlBinding() override;

  // The Control Manager that control bindings attached from now on use.
  static void SetControlManager(CBControlManager* manager) { smControlManager = manager; }
  static CBControlManager* GetControlManager() { return smControlManager; }

  // "[ControlRef 0x%.8lX, '%.4s', %ld]": the control and its id's signature
  // and number (zero without a control).
  CBString GetDebugInfo() const override;
  // Writes one of the six keys to the control (unless the binding is
  // copying from the control), then stores the value.
  void SetKeyValue(const CBString& key, const CBValue& value) override;

  // Detaches from the old control and attaches the new one (null: none):
  // notes whether it is an edit or static text, installs the event handler
  // on it and copies the six keys from it.
  void SetControl(ControlRef control);
  ControlRef GetControl() const { return mControl; }
  // Copies one key from the control into the store, telling the observers
  // when the value changed.
  void SyncValue(const CBString& key);

 private:
  static OSStatus HandleEvent(EventHandlerCallRef nextHandler, EventRef event, void* userData);
  void DoEventControl(EventRef event, UInt32 kind);
  OSStatus DoEventKeyboard(EventRef event, UInt32 kind);
  void SyncValueFieldChange();
  bool IsTextControl() const { return mIsEditText || mIsStaticText; }
  CBValue ReadFromControl(const CBString& key) const;
  void WriteToControl(const CBString& key, const CBValue& value);

  static inline CBControlManager* smControlManager = nullptr;

  ControlRef mControl = nullptr;  // not owned
  EventHandlerRef mHandler = nullptr;
  bool mIsEditText = false;
  bool mIsStaticText = false;
  // Set while values stored in the binding go to the control; cleared while
  // the binding copies from the control.
  bool mUpdate = true;
  // The Control Manager of the attached control.
  CBControlManager* mManager = nullptr;
};
